// The item model base of the design managers: rows built and kept current from design
// objects of a small board, headers with unit names, layer texts and the shown-layer
// test, the parents of an edit step and the selection mapped through proxies.
#include "UI/kelvobasemodel.h"

#include "dialogs/widgets/contextmenuheaderview.h"
#include "model/o_attribute.h"
#include "model/o_boardgroup.h"
#include "model/o_circle.h"
#include "model/o_connec.h"
#include "model/o_dimension.h"
#include "model/o_frame.h"
#include "model/o_hole.h"
#include "model/o_junction.h"
#include "model/o_instan.h"
#include "model/o_label.h"
#include "model/o_modinst.h"
#include "model/o_net.h"
#include "model/o_pinref.h"
#include "model/o_segmen.h"
#include "model/o_sheet.h"
#include "model/o_probe.h"
#include "model/o_rectangle.h"
#include "model/o_text.h"

#include "manager_board.h"

#include <gtest/gtest.h>

#include <QItemSelectionModel>
#include <QMetaEnum>
#include <QSortFilterProxyModel>
#include <QStandardItem>

#include <functional>

namespace {

using ManagerBoard::tBoard;

// Lists the objects the test offers: one row per object with its name and a second
// column with the number of fills the row got; every append and fill is logged.
class ProbeModel : public KelvoBaseModelClass {
public:
  // The headers are built in this constructor's body because a virtual call made while the base is
  // being constructed would not reach the override below.
  explicit ProbeModel(IDesignDocument* document) : KelvoBaseModelClass(document)
  {
    modelName = QStringLiteral("ProbeModel");
    UpdateHeaders();
  }

  // While this is empty, Accepts falls back to the base class, which goes by the collected
  // parents; see DefaultAcceptanceFollowsTheCollectedMasterSelection.
  std::function<bool(oAny*)> accepts;
  // While this is empty, Rebuild leaves the model without rows.
  std::function<void(ProbeModel&)> rebuild;
  // Appends are logged as "AppendWire S1" and fills as "FillWire 0", with the object's name in the
  // first and the row number in the second. Tests compare these texts, so their form must stay.
  QStringList log;

  bool Accepts(oAny* object) override { return accepts ? accepts(object) : KelvoBaseModelClass::Accepts(object); }
  void UpdateHeaders() override
  {
    ClearHeaderTexts();
    // Dropping to zero columns lets AddHeader start again at column 0. It also takes the cells of
    // rows already listed, so a filled model needs a Rebuild afterwards.
    setColumnCount(0);
    AddHeader(QStringLiteral("Name"));
    AddHeader(QStringLiteral("Pos. (%1)").arg(UnitName()));
  }
  void Rebuild(QItemSelectionModel*) override
  {
    // Without this a second Rebuild would add to the old rows. Clear also forgets the
    // object-to-row map and the collected parents.
    Clear();
    if (rebuild)
      rebuild(*this);
  }
  QItemSelection SelectionFor(oAny* object) override
  {
    // RowItemOf gives the item in column 0, so the range runs from there to the last column and
    // covers the whole row. An unlisted object gives an empty selection.
    QStandardItem* item = RowItemOf(object);
    return item ? QItemSelection(item->index(), index(item->row(), columnCount() - 1)) : QItemSelection();
  }
  ObjectTypeSet ShownTypes() const override { return {otDevice, otWire}; }

  // Shared by nearly all the appenders below. The row has to exist before it is registered, since
  // the index passed on is that of the last row. The "0" in column 1 is the starting fill count.
  void Append(oAny* object, const char* kind)
  {
    log << QStringLiteral("Append%1 %2").arg(QLatin1String(kind), object->GetName());
    appendRow({new QStandardItem(object->GetName()), new QStandardItem(QStringLiteral("0"))});
    RegisterRowObject(index(rowCount() - 1, 0), object);
  }
  // Counts in the cell itself, so the number belongs to the row: a row that is removed and
  // appended again starts at 0, which tells a refill in place from a replacement.
  void Fill(int row, oAny* object, const char* kind)
  {
    log << QStringLiteral("Fill%1 %2").arg(QLatin1String(kind)).arg(row);
    QStandardItem* fills = item(row, 1);
    fills->setText(QString::number(fills->text().toInt() + 1));
  }
  // The result -1 means the object has no row, while 0 means it is listed but was not filled since
  // it was appended.
  int Fills(oAny* object) const
  {
    QStandardItem* row = RowItemOf(object);
    return row ? item(row->row(), 1)->text().toInt() : -1;
  }
  int RowOf(oAny* object) const
  {
    QStandardItem* row = RowItemOf(object);
    return row ? row->row() : -1;
  }

  void AppendElementRow(oElement* object) override { Append(object, "Element"); }
  void AppendWireRow(oWire* object) override { Append(object, "Wire"); }
  void AppendViaRow(oVia* object) override { Append(object, "Via"); }
  void AppendSignalRow(oSignal* object) override { Append(object, "Signal"); }
  void AppendContactRow(oContact* object) override { Append(object, "Contact"); }
  void AppendContactRefRow(oContactRef* object) override { Append(object, "ContactRef"); }
  void AppendTextRow(oText* object) override { Append(object, "Text"); }
  void AppendCircleRow(oCircle* object) override { Append(object, "Circle"); }
  void AppendRectangleRow(oRectangle* object) override { Append(object, "Rectangle"); }
  void AppendHoleRow(oHole* object) override { Append(object, "Hole"); }
  void AppendFrameRow(oFrame* object) override { Append(object, "Frame"); }
  void AppendDimensionRow(oDimension* object) override { Append(object, "Dimension"); }
  void AppendAttributeRow(oAttribute* object) override { Append(object, "Attribute"); }
  void AppendLabelRow(oLabel* object) override { Append(object, "Label"); }
  void AppendProbeRow(oProbe* object) override { Append(object, "Probe"); }
  void AppendJunctionRow(oJunction* object) override { Append(object, "Junction"); }
  void AppendGroupRow(oBoardGroup* object) override { Append(object, "Group"); }
  void FillAttributeRow(int row, oAttribute* object) override { Fill(row, object, "Attribute"); }
  void FillLabelRow(int row, oLabel* object) override { Fill(row, object, "Label"); }
  void FillProbeRow(int row, oProbe* object) override { Fill(row, object, "Probe"); }
  void FillJunctionRow(int row, oJunction* object) override { Fill(row, object, "Junction"); }
  void FillGroupRow(int row, oBoardGroup* object) override { Fill(row, object, "Group"); }
  void AppendNetRow(oNet* object) override { Append(object, "Net"); }
  void AppendInstanceRow(oInstance* object) override { Append(object, "Instance"); }
  void AppendModInstRow(oModInst* object) override { Append(object, "ModInst"); }
  // Adds no row and registers nothing. The log entry shows which owners the base class found and
  // passed on.
  void AppendPinRefRow(oSheet* sheet, oPinRef* object, oNet* net) override
  {
    log << QStringLiteral("AppendPinRef %1 %2").arg(sheet ? "sheet" : "-", net ? "net" : "-");
  }
  void AppendPortRefRow(oSheet* sheet, oPortRef* object, oAny* owner) override
  {
    // The owner counts just when it is a module instance; a null or other owner is logged as "-".
    log << QStringLiteral("AppendPortRef %1 %2").arg(sheet ? "sheet" : "-", owner && owner->ToModInst() ? "instance" : "-");
  }
  void FillElementRow(int row, oElement* object) override { Fill(row, object, "Element"); }
  void FillWireRow(int row, oWire* object) override { Fill(row, object, "Wire"); }
  void FillViaRow(int row, oVia* object) override { Fill(row, object, "Via"); }
  void FillSignalRow(int row, oSignal* object) override { Fill(row, object, "Signal"); }
  void FillContactRow(int row, oContact* object) override { Fill(row, object, "Contact"); }
  void FillContactRefRow(int row, oContactRef* object) override { Fill(row, object, "ContactRef"); }
  // The fill functions are overridden for kinds that are not refilled as well, so an unwanted
  // refill would show up as a count of 1 instead of passing unseen.
  void FillTextRow(int row, oText* object) override { Fill(row, object, "Text"); }
  void FillCircleRow(int row, oCircle* object) override { Fill(row, object, "Circle"); }
  void FillRectangleRow(int row, oRectangle* object) override { Fill(row, object, "Rectangle"); }
  void FillHoleRow(int row, oHole* object) override { Fill(row, object, "Hole"); }
  void FillFrameRow(int row, oFrame* object) override { Fill(row, object, "Frame"); }
  void FillDimensionRow(int row, oDimension* object) override { Fill(row, object, "Dimension"); }
};

// The board's top-side devices, as a device list shows them.
void ListTopDevices(ProbeModel& model, const tBoard& b)
{
  // The object is dereferenced at once, so a model set up this way must not be asked about a null
  // object.
  model.accepts = [](oAny* object) { return object->ToElement() && !object->GetRotation().IsMirrored(); };
  // The board is captured by reference and must outlive the model's last Rebuild. Accepts is asked
  // here because AddObjectRows does not filter: other tests list objects through it that Accepts
  // would turn down.
  model.rebuild = [&b](ProbeModel& m) {
    for (oAny* entry : ManagerBoard::Entries(b.board->GetElements()))
      if (m.Accepts(entry))
        m.AddObjectRows(entry);
  };
  // The model got its document in the constructor, so the list is filled directly instead of
  // through SetDrawing.
  model.Rebuild(nullptr);
}

QStringList Names(const QAbstractItemModel& model)
{
  QStringList names;
  for (int row = 0; row < model.rowCount(); ++row)
    names << model.index(row, 0).data().toString();
  return names;
}

}  // namespace

// The first two sets of ApplyPartialUpdate are the inserted and the removed objects. An edit step
// may name objects the list already has or never had, and neither may disturb the rows.
TEST(KelvoBaseModel, InsertedTwiceListedOnceAndRemovalOfUnlistedChangesNothing)
{
  tBoard b;
  ASSERT_TRUE(b.board);
  ProbeModel model(b.drawing.get());
  ListTopDevices(model, b);
  ASSERT_EQ(Names(model), QStringList({"E1", "E2"}));
  oElement* e1 = b.Element("E1");
  oElement* e3 = b.Element("E3");

  // E1 already has its row; E3 is on the bottom and not accepted.
  model.ApplyPartialUpdate({e1, e3}, {}, {}, {});
  // Repeats the insertion in a step of its own, so the existing row has to be found again and not
  // just within one set.
  model.ApplyPartialUpdate({e1}, {}, {}, {});
  EXPECT_EQ(Names(model), QStringList({"E1", "E2"}));
  // The device was turned down by Accepts and the wire was never offered, so neither has a row to
  // lose.
  model.ApplyPartialUpdate({}, {e3, b.Wire("S1")}, {}, {});
  EXPECT_EQ(Names(model), QStringList({"E1", "E2"}));
  EXPECT_EQ(model.RowOf(e1), 0);

  // A removed listed object loses its row and its map entry.
  model.ApplyPartialUpdate({}, {e1}, {}, {});
  EXPECT_EQ(Names(model), QStringList({"E2"}));
  // An entry left behind would point to a deleted row and make the next insertion look like a
  // duplicate.
  EXPECT_EQ(model.RowItemOf(e1), nullptr);
  // Inserted again after it went, it is listed again.
  model.ApplyPartialUpdate({e1}, {}, {}, {});
  // A new row goes to the end, not back to its old place: E1 was row 0 and is now row 1, behind
  // E2.
  EXPECT_EQ(Names(model), QStringList({"E2", "E1"}));
  EXPECT_EQ(model.RowOf(e1), 1);
}

// A changed object can arrive in the third set of ApplyPartialUpdate or through UpdateObject. Both
// routes are used here, and the acceptance test is applied again because a change can move a
// device off the list.
TEST(KelvoBaseModel, ChangedDeviceIsRefilledInPlaceOrLosesItsRowWhenNoLongerAccepted)
{
  tBoard b;
  ASSERT_TRUE(b.board);
  ProbeModel model(b.drawing.get());
  ListTopDevices(model, b);
  oElement* e1 = b.Element("E1");
  oElement* e2 = b.Element("E2");

  // Moved, still on top: the same row, filled again.
  e1->SetPosition(1000, 2000);
  model.ApplyPartialUpdate({}, {}, {e1}, {});
  EXPECT_EQ(model.RowOf(e1), 0);
  // One fill on the original row gives 1. Removing and appending the row again would give 0, and
  // losing it -1.
  EXPECT_EQ(model.Fills(e1), 1);
  EXPECT_EQ(model.log.last(), QStringLiteral("FillElement 0"));

  // Mirrored to the bottom side while the list shows the top side.
  e1->SetRotation(cRotation(cRotation::MirrorBit));
  model.UpdateObject(e1);
  EXPECT_EQ(Names(model), QStringList({"E2"}));
  EXPECT_EQ(model.RowItemOf(e1), nullptr);
  // E2 moves up from row 1 to row 0. RowOf sees this because it asks the item for its row and does
  // not rely on a stored number.
  EXPECT_EQ(model.RowOf(e2), 0);
  // Without a row nothing is refilled any more.
  const int logged = model.log.size();
  // The log length is compared because Fills would give -1 here whether or not a fill had been
  // tried.
  model.UpdateObject(e1);
  EXPECT_EQ(model.log.size(), logged);
}

TEST(KelvoBaseModel, OnlyKindsWithChangingValuesAreRefilled)
{
  tBoard b;
  ASSERT_TRUE(b.board);
  ProbeModel model(b.drawing.get());
  // Accepting everything keeps the rows in place, so the fill count depends on the kind alone.
  model.accepts = [](oAny* object) { return object != nullptr; };
  const struct {
    const char* kind;
    std::function<bool(oAny*)> take;
    const char* signal;
    bool refilled;
  } cases[] = {
      {"text", [](oAny* o) { return o->ToText() != nullptr; }, nullptr, false},
      {"circle", [](oAny* o) { return o->ToCircle() != nullptr; }, nullptr, false},
      {"rectangle", [](oAny* o) { return o->ToRectangle() != nullptr; }, nullptr, false},
      {"hole", [](oAny* o) { return o->ToHole() != nullptr; }, nullptr, false},
      {"frame", [](oAny* o) { return o->ToFrame() != nullptr; }, nullptr, false},
      {"dimension", [](oAny* o) { return o->ToDimension() != nullptr; }, nullptr, false},
      {"wire", [](oAny* o) { return o->ToWire() != nullptr; }, "S1", true},
      {"via", [](oAny* o) { return o->ToVia() != nullptr; }, "S1", true},
      {"contact reference", [](oAny* o) { return o->ToContactRef() != nullptr; }, "S1", true},
  };
  for (const auto& c : cases) {
    oAny* object = b.Find(c.signal, c.take);
    ASSERT_TRUE(object) << c.kind;
    model.AddObjectRows(object);
    // Checked before the update so that an object that was never listed is reported as such and
    // not as a wrong count of -1.
    ASSERT_GE(model.RowOf(object), 0) << c.kind;
    model.ApplyPartialUpdate({}, {}, {object}, {});
    // For the first six kinds the row exists and must still show 0 after the step; a wire, a via
    // and a contact reference go from 0 to 1.
    EXPECT_EQ(model.Fills(object), c.refilled ? 1 : 0) << c.kind;
  }
  // A signal and a device are refilled as well.
  for (oAny* object : std::initializer_list<oAny*>{b.Signal("S1"), b.Element("E1"), b.Contact("E1", "2")}) {
    model.AddObjectRows(object);
    model.UpdateObject(object);
    EXPECT_EQ(model.Fills(object), 1) << object->GetName().toStdString();
  }
}

TEST(KelvoBaseModel, KindsGoToTheirOwnAppendersAndOnlySomeAreRefilled)
{
  // Attributes, labels and probes are texts too; each goes to its own appender.
  oAttribute attribute;
  oLabel label;
  oProbe probe;
  oText text;
  oJunction junction;
  oBoardGroup group;
  // There is no document behind this model: sorting objects to their appenders needs the object
  // alone. It is declared after the objects it lists, so it is destroyed before them.
  ProbeModel model(nullptr);
  model.accepts = [](oAny* object) { return object != nullptr; };
  const struct {
    oAny* object;
    const char* kind;
    bool refilled;
  } cases[] = {
      {&attribute, "Attribute", true}, {&label, "Label", true},        {&probe, "Probe", false},
      {&text, "Text", false},          {&junction, "Junction", false}, {&group, "Group", false},
  };
  for (const auto& c : cases) {
    // Clearing the log for each case makes entry 0 belong to this object. A size of exactly 1 then
    // shows that an attribute, for example, did not reach the text appender as well.
    model.log.clear();
    model.AddObjectRows(c.object);
    ASSERT_EQ(model.log.size(), 1) << c.kind;
    // The space after the kind ends the match, so a longer kind name that starts the same way
    // would not pass.
    EXPECT_TRUE(model.log[0].startsWith(QStringLiteral("Append%1 ").arg(c.kind))) << model.log[0].toStdString();
    model.UpdateObject(c.object);
    EXPECT_EQ(model.Fills(c.object), c.refilled ? 1 : 0) << c.kind;
  }
  model.log.clear();
  // A null object is ignored: nothing is logged and the count stays at the six rows added above.
  model.AddObjectRows(nullptr);
  EXPECT_TRUE(model.log.isEmpty());
  EXPECT_EQ(model.rowCount(), 6);
  model.SetShowAllLayers(true);
  EXPECT_TRUE(model.GetShowAllLayers());
  EXPECT_EQ(model.rowCount(), 6);  // the flag waits for the next rebuild
}

// A pin reference is listed when both a net and a sheet are found above it, a port reference when
// its module instance lies on a sheet. If a link is missing, the appender is not called at all.
TEST(KelvoBaseModel, SchematicReferencesNeedTheirNetAndSheet)
{
  oSheet sheet;
  // The constructor argument is the owner. The full chain for the pin runs from pin to segment to
  // net to sheet.
  oNet net(&sheet);
  oSegment segment(&net);
  oPinRef pin(&segment);
  oPinRef loosePin;
  // The sheet can be reached from this segment but no net can, so its pin shows that the sheet
  // alone is not enough.
  oSegment busSegment(&sheet);  // owned by no net
  oPinRef busPin(&busSegment);
  oModInst module(&sheet);
  oPortRef port(&module);
  oInstance gate;
  // This instance has no sheet, so its port has an owner but still may not be listed. The port
  // after it lacks even the owner.
  oModInst looseModule;
  oPortRef loosePort(&looseModule);
  oPortRef ownerless;
  const struct {
    oAny* object;
    // Null means that nothing may be appended for the object.
    const char* logged;
  } cases[] = {
      {&pin, "AppendPinRef sheet net"},
      {&loosePin, nullptr},
      {&busPin, nullptr},
      {&port, "AppendPortRef sheet instance"},
      {&loosePort, nullptr},
      {&ownerless, nullptr},
      {&net, "AppendNet "},
      {&gate, "AppendInstance "},
      {&module, "AppendModInst "},
  };
  // Nothing is set in accepts and no parents are collected, so these results come from
  // AddObjectRows alone.
  ProbeModel model(nullptr);
  for (const auto& c : cases) {
    model.log.clear();
    model.AddObjectRows(c.object);
    if (c.logged) {
      ASSERT_EQ(model.log.size(), 1) << c.logged;
      EXPECT_TRUE(model.log[0].startsWith(QLatin1String(c.logged))) << model.log[0].toStdString();
    } else {
      EXPECT_TRUE(model.log.isEmpty()) << model.log.join(QStringLiteral("; ")).toStdString();
    }
  }
}

TEST(KelvoBaseModel, ParentsOfAStepAreRefreshedAndRemovedObjectsAreNoParents)
{
  tBoard b;
  ASSERT_TRUE(b.board);
  ProbeModel model(b.drawing.get());
  ListTopDevices(model, b);
  oElement* e1 = b.Element("E1");
  oContact* pad = b.Contact("E1", "1");
  ASSERT_TRUE(pad);
  EXPECT_EQ(KelvoBaseModelClass::ParentObjectOf(pad), e1);
  EXPECT_EQ(KelvoBaseModelClass::OwningElementOf(pad), e1);
  // A device does not count as its own owner, so callers get null for the device itself.
  EXPECT_EQ(KelvoBaseModelClass::OwningElementOf(e1), nullptr);
  EXPECT_EQ(KelvoBaseModelClass::ParentObjectOf(b.Wire("S1")), b.Signal("S1"));
  EXPECT_EQ(KelvoBaseModelClass::ParentObjectOf(nullptr), nullptr);

  KelvoBaseModelClass::ParentSet parents;
  // The second set holds the removed objects, the third the changed ones. The pad leads to E1 and
  // the removed signal to the board. The wire leads to S2, which is left out because it is going
  // away itself, so two parents remain.
  model.CollectChangedParents({}, {b.Signal("S2")}, {pad, b.Wire("S2")}, parents);
  // The wire's parent S2 is itself removed in the step.
  EXPECT_EQ(parents, KelvoBaseModelClass::ParentSet({e1, b.board}));
  // The parents go in as the fourth set. E1 has a row and is filled once; the board has none and
  // is passed over.
  model.ApplyPartialUpdate({}, {}, {}, parents);
  EXPECT_EQ(model.Fills(e1), 1);
  EXPECT_EQ(model.Fills(b.Element("E2")), 0);
}

TEST(KelvoBaseModel, DefaultAcceptanceFollowsTheCollectedMasterSelection)
{
  tBoard b;
  ASSERT_TRUE(b.board);
  ProbeModel master(b.drawing.get());
  ListTopDevices(master, b);
  // Plays the part of the selection in a master list whose chosen rows decide what the second
  // model shows.
  QItemSelectionModel selection(&master);
  ProbeModel items(b.drawing.get());
  // Offers the pads 1 and 2 of both devices and leaves the choice to Accepts, which looks for the
  // pad's owner among the collected parents.
  const auto listContacts = [&b, &items]() {
    for (const char* element : {"E1", "E2"})
      for (const char* contact : {"1", "2"})
        if (items.Accepts(b.Contact(element, contact)))
          items.AddObjectRows(b.Contact(element, contact));
  };

  selection.select(master.index(0, 0), QItemSelectionModel::Select);
  items.CollectSelection(&selection);
  selection.select(master.index(1, 1), QItemSelectionModel::ClearAndSelect);  // column 1 carries no object
  // The new selection yields no object, yet E1 stays: collecting adds to the set and does not
  // replace it.
  items.CollectSelection(&selection);
  EXPECT_EQ(items.GetParentSet(), KelvoBaseModelClass::ParentSet({b.Element("E1")}));
  listContacts();
  EXPECT_EQ(Names(items), QStringList({"1", "2"}));
  // Both selections are kept until Clear.
  selection.select(master.index(1, 0), QItemSelectionModel::ClearAndSelect);
  items.CollectSelection(&selection);
  // Without a selection model nothing is added and nothing is lost.
  items.CollectSelection(nullptr);
  EXPECT_EQ(items.GetParentSet(), KelvoBaseModelClass::ParentSet({b.Element("E1"), b.Element("E2")}));
  // Empties the collected parents along with the rows. The selection model still has E2 chosen, so
  // collecting once more gives E2 alone and just its two pads are listed.
  items.Clear();
  items.CollectSelection(&selection);
  listContacts();
  EXPECT_EQ(items.rowCount(), 2);
  EXPECT_EQ(items.RowItemOf(b.Contact("E1", "1")), nullptr);
  EXPECT_NE(items.RowItemOf(b.Contact("E2", "1")), nullptr);
  EXPECT_FALSE(items.Accepts(nullptr));
  EXPECT_FALSE(items.Accepts(b.board));  // no owner
  // The wire belongs to signal S1, which is not among the collected parents.
  EXPECT_FALSE(items.Accepts(b.Wire("S1")));
  items.Clear();
  EXPECT_TRUE(items.GetParentSet().empty());
  EXPECT_EQ(items.rowCount(), 0);
  EXPECT_EQ(items.RowItemOf(b.Contact("E2", "1")), nullptr);
}

TEST(KelvoBaseModel, HeadersCarryTheGridUnitAndGrowOneByOne)
{
  tBoard b;
  ASSERT_TRUE(b.board);
  // Without a document there is no grid to ask, so the unit name is empty and the brackets in the
  // header stay empty too.
  ProbeModel model(nullptr);
  EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Pos. ()"));
  EXPECT_EQ(model.UnitName(), QString());

  const struct {
    int unit;
    // The value 7 lies outside the named units and gets the same name as 3.
    const char* name;
  } units[] = {{0, "mic"}, {1, "mm"}, {2, "mil"}, {3, "inch"}, {7, "inch"}};
  model.SetDrawing(b.drawing.get());
  for (const auto& u : units) {
    b.drawing->GetGrid().Set(1, 1, 1, u.unit, 1, 1, 1);
    // The unit is written into the header text at the moment UpdateHeaders runs, so it has to be
    // called again after the grid's unit changed.
    model.UpdateHeaders();
    EXPECT_EQ(model.UnitName(), QLatin1String(u.name)) << u.unit;
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Pos. (%1)").arg(u.name));
  }
  // Unlike a change of the grid, a change of the document renews the headers by itself.
  model.SetDrawing(nullptr);
  EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Pos. ()"));

  // More headers than columns: the count grows with each; only column 0 stays shown.
  ASSERT_EQ(model.columnCount(), 2);
  for (int extra = 0; extra < 3; ++extra) {
    model.AddHeader(QStringLiteral("X%1").arg(extra));
    // Starting from two columns, the three extra headers lead to 3, 4 and 5.
    EXPECT_EQ(model.columnCount(), 3 + extra);
  }
  for (int column = 0; column < model.columnCount(); ++column) {
    EXPECT_EQ(model.headerData(column, Qt::Horizontal, UserRole::HideableRole).toInt(),
              column == 0 ? HideableType::AlwaysShow : HideableType::Hideable);
    EXPECT_EQ(model.headerData(column, Qt::Horizontal, UserRole::DelegateTypeRole).toInt(), DelegateType::None);
  }
  // Sections 0 and 1 are the model's own headers, so X0, X1 and X2 stand at 2, 3 and 4.
  EXPECT_EQ(model.headerData(4, Qt::Horizontal).toString(), QStringLiteral("X2"));
}

TEST(KelvoBaseModel, LayerTextsAndTheShownLayerTest)
{
  tBoard b;
  ASSERT_TRUE(b.board);
  oVia* via = b.Via();
  ASSERT_TRUE(via);
  EXPECT_EQ(KelvoBaseModelClass::LayerText(via), QStringLiteral("Top-Bottom"));
  EXPECT_EQ(KelvoBaseModelClass::LayerText(b.Element("E1")), QStringLiteral("Top"));
  EXPECT_EQ(KelvoBaseModelClass::LayerText(b.Wire("S2")), QStringLiteral("Bottom"));
  EXPECT_TRUE(KelvoBaseModelClass::LayerText(nullptr).isNull());
  // Span positions count from 0: position 0 is layer 1, named Top, and position 1 is layer 2. A
  // layer without a name leaves its side of the hyphen empty.
  via->SetSpan(MakeViaSpan(0, 1));
  EXPECT_EQ(KelvoBaseModelClass::LayerText(via), QStringLiteral("Top-"));  // the board has no layer 2

  ProbeModel model(b.drawing.get());
  ProbeModel detached(nullptr);
  // Without a drawing there are no layers to look up, so the object counts as not shown. The same
  // answer is given for a null object.
  EXPECT_FALSE(detached.IsOnShownLayer(via));
  EXPECT_FALSE(model.IsOnShownLayer(nullptr));
  const struct {
    // The value 0 matches none of the three layers set in the loop, so the first case shows them
    // all.
    int hidden;
    bool via, element, bottomWire;
  } cases[] = {
      {0, true, true, true},
      {18, false, true, true},  // the via's own layer, whatever its span
      {1, true, false, true},   // devices by the top layer, even a bottom one
      {16, true, true, false},
  };
  for (const auto& c : cases) {
    // Sets the three layers anew in each round, which brings back the one hidden by the round
    // before.
    for (int layer : {1, 16, 18})
      b.SetLayerShown(layer, layer != c.hidden);
    EXPECT_EQ(model.IsOnShownLayer(via), c.via) << c.hidden;
    EXPECT_EQ(model.IsOnShownLayer(b.Element("E3")), c.element) << c.hidden;
    EXPECT_EQ(model.IsOnShownLayer(b.Wire("S2")), c.bottomWire) << c.hidden;
  }
}

TEST(KelvoBaseModel, RemovalSearchesTopLevelRowsOnlyAndFixedRowsHaveNoObject)
{
  tBoard b;
  ASSERT_TRUE(b.board);
  ProbeModel model(b.drawing.get());
  // Takes row 0, so the signal added next is row 1. The item(1) calls below rely on that.
  model.AppendFixedRow(QStringLiteral("[Ungrouped]"));
  oSignal* s1 = b.Signal("S1");
  oWire* wire = b.Wire("S1");
  model.AddObjectRows(s1);
  // The wire shown only below its signal's row.
  auto* child = new QStandardItem(QStringLiteral("wire"));
  // The child has to be in the model before it is registered, because an item outside a model has
  // no valid index.
  model.item(1)->appendRow(child);
  model.RegisterRowObject(child->index(), wire);
  EXPECT_EQ(AnyObjectFromVariant(child->data(UserRole::AnyObjectRole)), wire);

  // The wire has no row of its own at the top level, so the child stays and its map entry with it.
  model.RemoveObjectRow(wire);
  EXPECT_EQ(model.item(1)->rowCount(), 1);
  EXPECT_EQ(model.RowItemOf(wire), child);
  // The child goes with its signal's row, so its pointer is not used after this.
  model.RemoveObjectRow(s1);
  EXPECT_EQ(Names(model), QStringList{"[Ungrouped]"});
  EXPECT_EQ(model.RowItemOf(s1), nullptr);
  // The role was never set on the fixed row. An invalid value lets readers tell it from a row that
  // stands for an object.
  EXPECT_FALSE(model.index(0, 0).data(UserRole::AnyObjectRole).isValid());
  model.RemoveObjectRow(nullptr);
  EXPECT_EQ(model.rowCount(), 1);
}

TEST(KelvoBaseModel, NoCellIsEditableAndTheDocumentRebuildsInOneReset)
{
  tBoard b;
  ASSERT_TRUE(b.board);
  // Starts without a document so that SetDrawing is a real change. The rebuild function is set
  // before that call because the call runs it.
  ProbeModel model(nullptr);
  model.rebuild = [&b](ProbeModel& m) {
    // Lists nothing without a drawing, so taking the document away has to leave the model empty.
    if (m.GetDrawing())
      m.AddObjectRows(b.Element("E1"));
  };
  int resets = 0, inserts = 0;
  QObject::connect(&model, &QAbstractItemModel::modelReset, [&resets]() { ++resets; });
  QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&inserts]() { ++inserts; });
  model.SetDrawing(b.drawing.get());
  EXPECT_EQ(resets, 1);
  // The row for E1 is added inside the reset and must not be announced separately. An attached
  // view then refreshes once, however many rows a rebuild adds.
  EXPECT_EQ(inserts, 0);
  EXPECT_EQ(Names(model), QStringList{"E1"});
  EXPECT_EQ(model.GetPropertyTable().GetDrawing(), b.drawing.get());
  EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Pos. (mm)"));
  for (int column = 0; column < 2; ++column) {
    EXPECT_FALSE(model.flags(model.index(0, column)) & Qt::ItemIsEditable);
    EXPECT_TRUE(model.flags(model.index(0, column)) & Qt::ItemIsSelectable);
  }
  model.SetDrawing(nullptr);
  EXPECT_EQ(model.rowCount(), 0);
  // Counts both document changes: one reset for setting the drawing and one for taking it away.
  EXPECT_EQ(resets, 2);
}

TEST(KelvoBaseModel, SelectionInAViewFollowsItsProxies)
{
  tBoard b;
  ASSERT_TRUE(b.board);
  ProbeModel model(b.drawing.get());
  ListTopDevices(model, b);
  // The chain runs from the model through inner to outer. A view would show outer, so a selection
  // has to be carried through both proxies in that order.
  QSortFilterProxyModel inner, outer;
  inner.setSourceModel(&model);
  outer.setSourceModel(&inner);
  outer.sort(0, Qt::DescendingOrder);
  oElement* e1 = b.Element("E1");

  // When the view shows the model itself, nothing needs mapping and E1 keeps its source row 0.
  const QItemSelection direct = model.SelectionForInView(e1, &model);
  ASSERT_EQ(direct.size(), 1);
  EXPECT_EQ(direct.first().top(), 0);
  const QItemSelection mapped = model.SelectionForInView(e1, &outer);
  const QModelIndexList cells = mapped.indexes();
  ASSERT_EQ(cells.size(), 2);  // the whole row
  for (const QModelIndex& cell : cells) {
    // A view's selection model works with indexes of the view's own model, so those of the source
    // or of the inner proxy would be of no use to it.
    EXPECT_EQ(cell.model(), &outer);
    EXPECT_EQ(cell.row(), 1);  // E2 sorts before E1 descending
  }
  ProbeModel other(b.drawing.get());
  // This model is not built on the first one, so there is no path to map along and the selection
  // stays empty.
  EXPECT_TRUE(model.SelectionForInView(e1, &other).isEmpty());
  // The third device is on the bottom and has no row in the list, so there is nothing to map even
  // though the proxies fit.
  EXPECT_TRUE(model.SelectionForInView(b.Element("E3"), &outer).isEmpty());
}

TEST(KelvoBaseModel, ObjectsTravelAsRegisteredTypesAndEnumsAreNamed)
{
  tBoard b;
  ASSERT_TRUE(b.board);
  // Looking a type up by name works once it has been registered, and the name has to lead to the
  // same id as the C++ type.
  EXPECT_EQ(QMetaType::type("oAny *"), qMetaTypeId<oAny*>());
  EXPECT_NE(QMetaType::type("std::vector<oAny *>"), int(QMetaType::UnknownType));
  oAny* e1 = b.Element("E1");
  EXPECT_EQ(AnyObjectFromVariant(KelvoBaseModelClass::ObjectValue(e1)), e1);
  // A value of another type gives null, even a string that matches a device's name: the variant
  // has to hold the object pointer itself.
  EXPECT_EQ(AnyObjectFromVariant(QVariant(QStringLiteral("E1"))), nullptr);
  EXPECT_EQ(AnyObjectFromVariant(QVariant(42)), nullptr);
  EXPECT_EQ(AnyObjectFromVariant(QVariant()), nullptr);
  const std::vector<oAny*> several{e1, b.Element("E2")};
  EXPECT_EQ(QVariant::fromValue(several).value<std::vector<oAny*>>(), several);

  EXPECT_EQ(KelvoBaseModelClass::ObjectName(e1), QStringLiteral("E1"));
  EXPECT_TRUE(KelvoBaseModelClass::ObjectName(nullptr).isNull());
  EXPECT_EQ(KelvoBaseModelClass::SignalNameOf(b.Via()), QStringLiteral("S1"));
  // A device belongs to no signal, so the string is null, whereas the via gets the name of the
  // signal it is part of.
  EXPECT_TRUE(KelvoBaseModelClass::SignalNameOf(e1).isNull());

  EXPECT_STREQ(QMetaEnum::fromType<DelegateType::Type>().valueToKey(DelegateType::Rotation), "Rotation");
  EXPECT_STREQ(QMetaEnum::fromType<HideableType::Type>().valueToKey(HideableType::AutoHide), "AutoHide");
  // Flag keys joined by a bar are combined bit by bit: 64 | 256 gives 320. An unknown key would
  // make the result -1.
  EXPECT_EQ(QMetaEnum::fromType<DesignManagerContextActions::Actions>().keysToValue("Delete|RouteSignal"), 64 | 256);
  EXPECT_STREQ(QMetaEnum::fromType<UserRole::Role>().valueToKey(UserRole::ContextActionRole), "ContextActionRole");
}
