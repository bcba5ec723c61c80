// The page of one selected object: the groups of the object and its owners with their
// titles, the kinds and angles it allows, its edits as one undo step each (or together
// in the Properties dialog), joining a group by name and the quick actions its commands
// give.
#include "UI/Inspector/singleanypropertiesinspector.h"

#include "Document/DocumentSelection.h"
#include "commands/d_busdialog.h"

#include "commands/commands.h"
#include "controls/iconset.h"
#include "comboboxsetups/comboboxsetups.h"
#include "dialogs/u_dialog.h"
#include "dialogs/widgets/foldwidget.h"
#include "files.h"
#include "model/o_any.h"
#include "model/o_attribute.h"
#include "model/o_board.h"
#include "model/o_bus.h"
#include "model/o_elemen.h"
#include "model/o_label.h"
#include "model/o_librar.h"
#include "model/o_modinst.h"
#include "model/o_net.h"
#include "model/o_part.h"
#include "model/o_macro.h"
#include "model/o_schema.h"
#include "model/o_segmen.h"
#include "model/o_sheet.h"
#include "model/o_wire.h"
#include "model/objecttypes.h"
#include "model/properties.h"

#include "inspector_fixture.h"
#include "message_answers.h"
#include "screenshot.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>

namespace singleanypropertiesinspector_test {

using namespace InspectorFixture;

// The fixture board with two persistent groups and a wire on a placement layer.
QString SingleBoardText()
{
  QString text = BoardText();
  text.replace(QStringLiteral("<elements>\n"),
               QStringLiteral("<groups>\n<board_group name=\"G1\"/>\n<board_group name=\"G2\"/>\n</groups>\n"
                              "<elements>\n"));
  text.replace(QStringLiteral("</plain>\n"),
               QStringLiteral("<wire x1=\"0\" y1=\"5\" x2=\"10\" y2=\"5\" width=\"0.254\" layer=\"21\"/>\n</plain>\n"));
  return text;
}

// The fixture schematic with its layers, a module M placed once as M1, on the sheet a
// bus B:D0,D1, a net N1 with a label, a net D0 that ends on the bus and a text, and a
// persistent group.
QString SingleSchematicText()
{
  QString text = SchematicText();
  QString layers;
  for (const auto& [number, name] : {std::pair{91, "Nets"}, std::pair{92, "Busses"}, std::pair{94, "Symbols"},
                                     std::pair{95, "Names"}, std::pair{97, "Info"}})
    layers += QStringLiteral("<layer number=\"%1\" name=\"%2\" color=\"4\" fill=\"1\" visible=\"yes\" "
                             "active=\"yes\"/>\n")
                  .arg(number)
                  .arg(QLatin1String(name));
  text.replace(QStringLiteral("<drawing>\n<schematic>"),
               QStringLiteral("<drawing>\n<layers>\n") + layers + QStringLiteral("</layers>\n<schematic>"));
  text.replace(QStringLiteral("</libraries>\n"),
               QStringLiteral("</libraries>\n<groups>\n<schematic_group name=\"SG\"/>\n</groups>\n"
                              "<modules>\n<module name=\"M\" prefix=\"M\" dx=\"30.48\" dy=\"20.32\">\n"
                              "<ports>\n<port name=\"IN\" side=\"left\" coord=\"2.54\" direction=\"in\"/>\n</ports>\n"
                              "<sheets>\n<sheet>\n</sheet>\n</sheets>\n</module>\n</modules>\n"));
  text.replace(QStringLiteral("<sheet>\n<instances>"),
               QStringLiteral("<sheet>\n<plain>\n<text x=\"1\" y=\"2\" size=\"1.778\" layer=\"97\">NOTE</text>\n"
                              "</plain>\n<moduleinsts>\n<moduleinst name=\"M1\" module=\"M\" x=\"60.96\" y=\"60.96\"/>\n"
                              "</moduleinsts>\n<instances>"));
  text.replace(QStringLiteral("</instances>\n"),
               QStringLiteral("</instances>\n<busses>\n<bus name=\"B:D0,D1\">\n<segment>\n"
                              "<wire x1=\"0\" y1=\"30.48\" x2=\"20.32\" y2=\"30.48\" width=\"0.762\" layer=\"92\"/>\n"
                              "</segment>\n</bus>\n</busses>\n<nets>\n<net name=\"N1\" class=\"0\">\n<segment>\n"
                              "<wire x1=\"0\" y1=\"40.64\" x2=\"20.32\" y2=\"40.64\" width=\"0.1524\" layer=\"91\"/>\n"
                              "<label x=\"5.08\" y=\"40.64\" size=\"1.778\" layer=\"95\"/>\n"
                              "</segment>\n</net>\n<net name=\"D0\" class=\"0\">\n<segment>\n"
                              "<wire x1=\"10.16\" y1=\"30.48\" x2=\"10.16\" y2=\"35.56\" width=\"0.1524\" "
                              "layer=\"91\"/>\n</segment>\n</net>\n</nets>\n"));
  return text;
}

struct tSingleBoard : tInspectedBoard {
  tSingleBoard() : tInspectedBoard(SingleBoardText()) {}
  oAny* PlainWire() const
  {
    for (oAny* entry : InspectedEntries(Board()->GetChildren()))
      if (entry->ToWire())
        return entry;
    return nullptr;
  }
  oAny* Attribute() const
  {
    for (oAny* entry : InspectedEntries(Element("E2")->GetChildren()))
      if (entry->ToAttribute())
        return entry;
    return nullptr;
  }
  oAny* Pad() const
  {
    for (oAny* entry : InspectedEntries(Element("E1")->GetPackage()->GetChildren()))
      if (entry->GetTypeId() == otPad)
        return entry;
    return nullptr;
  }
};

// A library with the package FP of one pad, edited as a footprint.
struct tSingleLibrary : tInspectedDrawing {
  tSingleLibrary()
      : tInspectedDrawing(QStringLiteral("inspector.lbr"),
                          QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<kelvo version=\"9.6.2\">\n"
                                         "<drawing>\n<library>\n<packages>\n<package name=\"FP\">\n"
                                         "<pad name=\"1\" x=\"0\" y=\"0\" drill=\"0.8\"/>\n</package>\n"
                                         "</packages>\n</library>\n</drawing>\n</kelvo>\n"))
  {
    drawing->SetCurrentObject(Package());
  }
  oPackage* Package() const { return drawing->GetLibrary()->FindPackage(QStringLiteral("FP")); }
  oAny* Pad() const
  {
    for (oAny* entry : InspectedEntries(Package()->GetChildren()))
      return entry;
    return nullptr;
  }
};

struct tSingleSchematic : tInspectedSchematic {
  // The sheet is the one edited, as when the user opened it.
  tSingleSchematic() : tInspectedSchematic(SingleSchematicText()) { drawing->SetCurrentObject(Sheet()); }
  oSheet* Sheet() const { return drawing->GetSchematic()->GetSheet(1); }
  oAny* ModuleInstance() const { return Sheet()->FindModInst(QStringLiteral("M1")); }
  oAny* Text() const
  {
    for (oAny* entry : InspectedEntries(Sheet()->GetChildren()))
      if (entry->ToText())
        return entry;
    return nullptr;
  }
  // The first child of the type found in the first segment of the sheet's list.
  static oAny* InFirstSegment(cObjectList& list, int type)
  {
    for (oAny* owner : InspectedEntries(list))
      for (oAny* segment : InspectedEntries(static_cast<oStructured*>(owner)->GetChildren()))
        for (oAny* entry : InspectedEntries(segment->ToSegment()->GetChildren()))
          if (entry->GetTypeId() == type)
            return entry;
    return nullptr;
  }
  oAny* BusWire() const { return InFirstSegment(Sheet()->GetBusses(), otBusWire); }
  oAny* NetWire() const { return InFirstSegment(Sheet()->GetNets(), otWire); }
  oAny* Label() const { return InFirstSegment(Sheet()->GetNets(), otLabel); }
};

// One board and one schematic, fresh for each case of a table; the case picks its object
// and the drawing it lies in is the one whose steps count.
struct tSingleDrawings {
  tSingleBoard board;
  tSingleSchematic schematic;
  tInspectedDrawing& Holding(const oAny* object)
  {
    return object && object->GetOwnerDrawing() == schematic.drawing.get() ? static_cast<tInspectedDrawing&>(schematic)
                                                                          : board;
  }
};
using tPickObject = std::function<oAny*(tSingleDrawings&)>;

// The page of the object a case picks, over fresh drawings, with the hooks a dock hands
// in and the text of the drawing that holds the object before anything was done.
struct tPickedPage {
  explicit tPickedPage(const tPickObject& pick, bool dialogMode = false)
      : object(pick(drawings)), shown(drawings.Holding(object)), before(shown.Xml()),
        page(nullptr, object, cInspectorViewState(), dialogMode)
  {
    hooks.Install(page);
  }

  tSingleDrawings drawings;
  oAny* object;
  tInspectedDrawing& shown;
  const QString before;
  cSingleAnyPropertiesInspector page;
  tInspectorHooks hooks;
};

QStringList GroupTitles(cSingleAnyPropertiesInspector& page)
{
  QStringList titles;
  for (const cPropertyGroup& group : page.GetPropertyGroups())
    titles << group.title;
  return titles;
}

// The tooltips of the quick action buttons, in their order; none without the section.
QStringList QuickActionTips(const cSingleAnyPropertiesInspector& page)
{
  QStringList tips;
  for (const cFoldWidget* fold : page.findChildren<cFoldWidget*>())
    if (fold->GetTitleLabel() && fold->GetTitleLabel()->text() == QLatin1String("<b>Quick Actions</b>"))
      for (const QPushButton* button : fold->findChildren<QPushButton*>())
        if (!button->toolTip().isEmpty())
          tips << button->toolTip();
  return tips;
}


template <class Editor> Editor* EditorOf(const cAnyPropertiesInspector& page, int kind)
{
  const auto found = page.GetRowRegistry().find(kind);
  if (found == page.GetRowRegistry().end() || found->second.empty())
    return nullptr;
  return dynamic_cast<Editor*>(found->second.front());
}

// The groups of one object and what the page allows it, object by object: its owners
// follow it up to the drawing (a module instance goes on with its module), a gate
// instance is titled by its part, free angles on boards and in packages only, and the
// line distance only for texts of several lines.
TEST(SingleObjectInspector, GroupsAndKindsFollowTheObjectAndItsOwners)
{
  cMessageAnswers answers;
  tSingleBoard board;
  tSingleSchematic schematic;
  tSingleLibrary library;
  struct tCase {
    const char* name;
    oAny* object;
    QStringList titles;
    bool lineDistance;
    bool freeAngles;
    bool inBoard;
    int ownerType;
  };
  const tCase cases[] = {
      {"board text", board.Text(), {"Text", "Board", "Drawing"}, true, true, true, otBoard},
      {"attribute of an element", board.Attribute(), {"Attribute", "Device", "Board", "Drawing"}, false, true, true,
       otDevice},
      {"signal wire", board.Wire(), {"Wire", "Signal", "Board", "Drawing"}, false, true, true, otSignal},
      {"pad of a placed package", board.Pad(), {"Pad", "None", "None", "Board", "Drawing"}, false, true, true,
       otNone},
      {"pad of an edited package", library.Pad(), {"Pad", "None", "None", "Drawing"}, false, true, false, otNone},
      {"gate instance", schematic.Instance("R1"), {"Part", "Sheet", "Schematic", "Drawing"}, false, false, false,
       otSheet},
      {"module instance", schematic.ModuleInstance(), {"Module Instance", "Module", "Schematic", "Drawing"}, false,
       false, false, otSheet},
      {"sheet text", schematic.Text(), {"Text", "Sheet", "Schematic", "Drawing"}, true, false, false, otSheet},
      {"label of a net", schematic.Label(), {"Label", "None", "Net", "Sheet", "Schematic", "Drawing"}, false, false,
       false, otNone},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(c.object, nullptr);
    cSingleAnyPropertiesInspector page(nullptr, c.object, cInspectorViewState(), false);
    EXPECT_EQ(GroupTitles(page), c.titles);
    EXPECT_EQ(page.GetPropertiesFold()->GetTitleLabel()->text(),
              QStringLiteral("<b>Properties</b><b> of %1</b>").arg(c.titles.first()));
    // Every text holds a line distance; only the shown ones offer it.
    if (c.object->ToText())
      EXPECT_TRUE(page.GetProperties().present.Contains(pkLineDistance));
    EXPECT_EQ(page.GetRowRegistry().count(pkLineDistance) == 1, c.lineDistance);
    EXPECT_EQ(page.AllowsFreeAngles(), c.freeAngles);
    EXPECT_EQ(page.IsInBoard(), c.inBoard);
    EXPECT_EQ(page.GetOwnerType(), c.ownerType);
    EXPECT_EQ(page.GetObjectType(), c.object->GetTypeId());
    EXPECT_EQ(page.GetDrawing(), c.object->GetOwnerDrawing());
    EXPECT_EQ(page.GetObjects(), QList<oAny*>{c.object});
    EXPECT_TRUE(page.HasNoCurrentVariant());
  }
  EXPECT_TRUE(answers.Texts().isEmpty()) << answers.Texts().join('|').toStdString();
}

// Outside a drawing the page still answers: no owner is type 37 and no drawing. A null
// object is a caller's fault that is reported once and leaves an empty page.
TEST(SingleObjectInspector, AnObjectWithoutOwnerAndANullObject)
{
  cMessageAnswers answers;
  oWire loose;
  cSingleAnyPropertiesInspector alone(nullptr, &loose, cInspectorViewState(), true);
  EXPECT_EQ(alone.GetOwnerType(), otNone);
  EXPECT_EQ(alone.GetDrawing(), nullptr);
  EXPECT_EQ(GroupTitles(alone), QStringList{QStringLiteral("Line")});
  EXPECT_FALSE(alone.AddToGroup(QStringLiteral("G1")));
  EXPECT_TRUE(answers.Texts().isEmpty()) << answers.Texts().join('|').toStdString();

  std::unique_ptr<cInspector> made(cInspector::CreateForObject(nullptr, cInspectorViewState(), false));
  auto* page = dynamic_cast<cSingleAnyPropertiesInspector*>(made.get());
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(answers.Texts().size(), 1) << answers.Texts().join('|').toStdString();
  EXPECT_TRUE(answers.Texts().first().contains(QLatin1String("singleanypropertiesinspector")))
      << answers.Texts().first().toStdString();
  EXPECT_TRUE(page->GetObjects().isEmpty());
  EXPECT_EQ(page->GetObjectType(), otNone);
  EXPECT_EQ(page->GetOwnerType(), otNone);
  EXPECT_EQ(page->GetDrawing(), nullptr);
  EXPECT_TRUE(page->GetPropertyGroups().isEmpty());
  EXPECT_TRUE(page->GetRowRegistry().empty());
  EXPECT_FALSE(page->ApplyProperty(pkWidth));
  EXPECT_FALSE(page->AddToGroup(QStringLiteral("G1")));
}

// Joining a group by its name is one step "Edit Group" that one UNDO takes back; a name
// that no group of the object's board or schematic has changes nothing and opens no
// step.
TEST(SingleObjectInspector, AddToGroupJoinsTheNamedGroupInOneStep)
{
  cMessageAnswers answers;
  const struct {
    const char* name;
    tPickObject object;
    const char* group;
    bool joins;
  } cases[] = {
      {"a signal wire to a board group", [](tSingleDrawings& d) { return d.board.Wire(); }, "G2", true},
      {"a board group's name unknown", [](tSingleDrawings& d) { return d.board.Wire(); }, "SG", false},
      {"a gate instance to a schematic group", [](tSingleDrawings& d) { return d.schematic.Instance("R1"); }, "SG",
       true},
      {"a schematic group's name unknown", [](tSingleDrawings& d) { return d.schematic.Instance("R1"); }, "G1",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tPickedPage picked(c.object);
    ASSERT_NE(picked.object, nullptr);
    tInspectedDrawing* shown = &picked.shown;
    const QString& before = picked.before;
    cSingleAnyPropertiesInspector& page = picked.page;
    EXPECT_EQ(page.AddToGroup(QString::fromLatin1(c.group)), c.joins);
    const QString after = shown->Xml();
    if (!c.joins) {
      EXPECT_EQ(after, before);
      EXPECT_TRUE(shown->StepNames().isEmpty()) << shown->StepNames().join('|').toStdString();
      continue;
    }
    EXPECT_EQ(shown->StepNames(), QStringList{QStringLiteral("Edit Group")});
    const QString written = QStringLiteral("grouprefs=\"%1\"").arg(QLatin1String(c.group));
    EXPECT_EQ(after.count(written), before.count(written) + 1) << NewLines(before, after);
    shown->Log().Undo(true);
    EXPECT_EQ(shown->Xml(), before);
  }
  EXPECT_TRUE(answers.Texts().isEmpty()) << answers.Texts().join('|').toStdString();
}

// An edit through a row of the page is one step "Changing Properties" on the object
// that one UNDO takes back to the bytes; the row shows the value the object took.
TEST(SingleObjectInspector, AnEditThroughThePageIsOneStepThatOneUndoTakesBack)
{
  cMessageAnswers answers;
  const struct {
    const char* name;
    tPickObject object;
    int kind;
    const char* entry;
    const char* written;
  } cases[] = {
      {"the width of a signal wire", [](tSingleDrawings& d) { return d.board.Wire(); }, pkWidth, "0.4064",
       "width=\"0.4064\""},
      {"the layer of a board text", [](tSingleDrawings& d) { return d.board.Text(); }, pkLayer, " 22 bPlace",
       "layer=\"22\""},
      {"the layer of a sheet text", [](tSingleDrawings& d) { return d.schematic.Text(); }, pkLayer, " 94 Symbols",
       "layer=\"94\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tPickedPage picked(c.object);
    ASSERT_NE(picked.object, nullptr);
    tInspectedDrawing* shown = &picked.shown;
    const QString& before = picked.before;
    cSingleAnyPropertiesInspector& page = picked.page;
    const tInspectorHooks& hooks = picked.hooks;
    auto* combo = EditorOf<QComboBox>(page, c.kind);
    ChooseInRow(combo, QString::fromLatin1(c.entry));
    const QString after = shown->Xml();
    EXPECT_EQ(shown->StepNames(), QStringList{QStringLiteral("Changing Properties")});
    EXPECT_EQ(hooks.suspended, 1);
    EXPECT_EQ(hooks.resumed, 1);
    const QString written = QString::fromLatin1(c.written);
    EXPECT_EQ(after.count(written), before.count(written) + 1) << NewLines(before, after);
    EXPECT_EQ(combo->currentText(), QString::fromLatin1(c.entry));
    shown->Log().Undo(true);
    EXPECT_EQ(shown->Xml(), before);
  }
  EXPECT_TRUE(answers.Texts().isEmpty()) << answers.Texts().join('|').toStdString();
}

// A refused edit leaves the object and the undo log as they were and the row shows what
// the object kept, not what was typed.
TEST(SingleObjectInspector, ARefusedEditReloadsTheRow)
{
  const struct {
    const char* name;
    tPickObject object;
    const char* typed;
    const char* kept;
    const char* message;
  } cases[] = {
      {"an element renamed to a taken name", [](tSingleDrawings& d) { return d.board.Element("E1"); }, "E2", "E1",
       "Element name 'E2' already exists!"},
      {"a part renamed to a taken name", [](tSingleDrawings& d) { return d.schematic.Instance("R1"); }, "R2", "R1",
       "Name 'R2' already exists!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    cMessageAnswers answers;
    tPickedPage picked(c.object);
    ASSERT_NE(picked.object, nullptr);
    auto* name = EditorOf<cStringEdit>(picked.page, pkName);
    ASSERT_NE(name, nullptr);
    name->setText(QString::fromLatin1(c.typed));
    name->Accept(nullptr, true);
    EXPECT_EQ(answers.Texts(), QStringList{QString::fromLatin1(c.message)});
    EXPECT_EQ(picked.object->GetName(), QString::fromLatin1(c.kept));
    EXPECT_EQ(name->text(), QString::fromLatin1(c.kept));
    EXPECT_EQ(picked.shown.Xml(), picked.before);
    EXPECT_EQ(picked.hooks.suspended, 1);
    EXPECT_EQ(picked.hooks.resumed, 1);
  }
}

// The bus editor of a bus wire's page names the bus in one step; a text that is no bus
// leaves the bus and puts its name back into the editor, which also follows an undo. A
// wire of a net has no bus editor and nothing to commit.
TEST(SingleObjectInspector, TheBusEditorOfABusWireCommitsAndIsPutBack)
{
  const struct {
    const char* name;
    const char* typed;
    const char* busName;
    bool refused;
  } cases[] = {
      {"a bus text the bus takes", "B:D0,D1,D2", "B:D0,D1,D2", false},
      // The net D0 ends on the bus: the bus must keep it among its members.
      {"a bus text without a net that ends on the bus", "B:Q0,Q1", "B:D0,D1", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    cMessageAnswers answers;
    tPickedPage picked([](tSingleDrawings& d) { return d.schematic.BusWire(); });
    ASSERT_NE(picked.object, nullptr);
    oAny* bus = picked.object->Parent()->Parent();
    cDocumentSelection* selection = picked.shown.drawing->GetSelection();
    ASSERT_NE(selection, nullptr);
    selection->GetObjects().insert(picked.object);
    auto* editor = picked.page.GetPropertiesWidget()->findChild<cCmdBusDialog*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->Form().line_name->text(), QStringLiteral("B:D0,D1"));
    editor->Form().line_name->setText(QString::fromLatin1(c.typed));
    emit editor->Form().line_name->editingFinished();
    EXPECT_EQ(bus->GetName(), QString::fromLatin1(c.busName));
    EXPECT_EQ(editor->Form().line_name->text(), QString::fromLatin1(c.busName));
    EXPECT_EQ(editor->GetSpecification(), QString::fromLatin1(c.busName));
    EXPECT_EQ(!answers.Texts().isEmpty(), c.refused) << answers.Texts().join('|').toStdString();
    if (c.refused) {
      EXPECT_EQ(picked.shown.Xml(), picked.before);
      continue;
    }
    EXPECT_EQ(picked.shown.StepNames(), QStringList{QStringLiteral("Changing Properties")});
    picked.shown.Log().Undo(true);
    EXPECT_EQ(picked.shown.Xml(), picked.before);
    EXPECT_EQ(editor->Form().line_name->text(), QStringLiteral("B:D0,D1"));
  }

  cMessageAnswers answers;
  tPickedPage net([](tSingleDrawings& d) { return d.schematic.NetWire(); });
  ASSERT_NE(net.object, nullptr);
  EXPECT_EQ(net.page.GetPropertiesWidget()->findChild<cCmdBusDialog*>(), nullptr);
  ASSERT_NE(EditorOf<cStringEdit>(net.page, pkName), nullptr) << "a net's name is a line";
  net.page.ApplyNameChange();
  EXPECT_EQ(net.shown.Xml(), net.before);
  EXPECT_TRUE(answers.Texts().isEmpty()) << answers.Texts().join('|').toStdString();
}

class SingleObjectInspectorOfAPair : public tInspectedPair {};

// Switched off, the value row of an element that the schematic has no part for keeps
// its text and is locked (on frees it); a part on its sheet shows its own device's full
// name. Nothing is applied.
TEST_F(SingleObjectInspectorOfAPair, SwitchedOffTheValueRowShowsThePartsDeviceNameWhereThereIsOne)
{
  // The box itself, on an element whose part has one, is the name rows' test.
  const QString boardBefore = Drawing()->WriteString();
  Element("R1")->SetName(QStringLiteral("R9"));
  {
    cSingleAnyPropertiesInspector page(nullptr, Element("R9"), cInspectorViewState(), false);
    auto* value = EditorOf<cStringEdit>(page, pkValue);
    ASSERT_NE(value, nullptr);
    page.OverwritesDeviceNameSlot(false);
    EXPECT_EQ(value->text(), QStringLiteral("10k"));
    EXPECT_FALSE(value->isEnabled());
    page.OverwritesDeviceNameSlot(true);
    EXPECT_EQ(value->text(), QStringLiteral("10k"));
    EXPECT_TRUE(value->isEnabled());
  }
  Element("R9")->SetName(QStringLiteral("R1"));
  EXPECT_EQ(Drawing()->WriteString(), boardBefore);

  oSchematic* sheets = schematic->GetDrawing()->GetSchematic();
  oPart* part = sheets->FindPart(QStringLiteral("R1"), true);
  ASSERT_NE(part, nullptr);
  ASSERT_FALSE(part->GetPlacedInstances().empty());
  cSingleAnyPropertiesInspector page(nullptr, part->GetPlacedInstances().front(), cInspectorViewState(), false);
  auto* value = EditorOf<cStringEdit>(page, pkValue);
  // A drawing in an editor window has an owner of its own; the groups end at the drawing.
  EXPECT_EQ(GroupTitles(page), (QStringList{"Part", "Sheet", "Schematic", "Drawing"}));
  ASSERT_NE(value, nullptr);
  value->setText(QStringLiteral("typed"));
  page.OverwritesDeviceNameSlot(false);
  EXPECT_EQ(value->text(), QStringLiteral("R0805"));
  EXPECT_FALSE(value->isEnabled());
  EXPECT_TRUE(answers.Texts().isEmpty()) << answers.Texts().join('|').toStdString();
}

// In the Properties dialog the page holds its edits until the dialog applies them, all
// in one step "Change properties"; the dialog may then close.
TEST(SingleObjectInspector, InTheDialogTheEditsWaitForApply)
{
  cMessageAnswers answers;
  tSingleBoard board;
  const QString before = board.Xml();
  cSingleAnyPropertiesInspector page(nullptr, board.Wire(), cInspectorViewState(), true);
  EXPECT_EQ(page.GetPropertiesFold(), nullptr);
  EXPECT_TRUE(QuickActionTips(page).isEmpty());
  ChooseInRow(EditorOf<QComboBox>(page, pkWidth), QStringLiteral("0.4064"));
  ChooseInRow(EditorOf<QComboBox>(page, pkLayer), QStringLiteral(" 16 Bottom"));
  EXPECT_EQ(board.Xml(), before);
  EXPECT_TRUE(page.Apply());
  const QString after = board.Xml();
  EXPECT_EQ(board.StepNames(), QStringList{QStringLiteral("Change properties")});
  EXPECT_EQ(after.count(QStringLiteral("width=\"0.4064\" layer=\"16\"")), 1) << NewLines(before, after);
  board.Log().Undo(true);
  EXPECT_EQ(board.Xml(), before);
  EXPECT_TRUE(answers.Texts().isEmpty()) << answers.Texts().join('|').toStdString();
}

// The quick actions follow the object's own commands: a copper wire of a signal offers
// the rip-ups of one object, a line on a placement layer has no rip-up among them.
TEST(SingleObjectInspector, TheQuickActionsOfOneObjectIncludeTheRipUpsItsCommandsGive)
{
  cMessageAnswers answers;
  tSingleBoard board;
  const QStringList ripups = {"Trace, via, or polygon", "Connected copper", "Connected copper On Same Layer",
                              "Signal"};
  const struct {
    const char* name;
    oAny* object;
    bool ripup;
  } cases[] = {
      {"signal wire", board.Wire(), true},
      {"line on tPlace", board.PlainWire(), false},
      {"element", board.Element("E1"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(c.object, nullptr);
    cSingleAnyPropertiesInspector page(nullptr, c.object, cInspectorViewState(), false);
    EXPECT_EQ(page.GetCommandCodes().Contains(cmdRipup), c.ripup);
    const QStringList tips = QuickActionTips(page);
    EXPECT_TRUE(tips.contains(GetCommandDescription(cmdDelete))) << tips.join('|').toStdString();
    for (const QString& ripup : ripups)
      EXPECT_EQ(tips.contains(ripup), c.ripup) << ripup.toStdString() << " in " << tips.join('|').toStdString();
  }
  EXPECT_TRUE(answers.Texts().isEmpty()) << answers.Texts().join('|').toStdString();
}

// Pictures of the page: one board wire, one element with its quick actions, one part
// on a sheet.
TEST(SingleObjectInspector, Screenshots)
{
  cMessageAnswers answers;
  LoadSvgIcons(GetProgramFolder());
  tSingleBoard board;
  tSingleSchematic schematic;
  const struct {
    const char* file;
    oAny* object;
  } cases[] = {
      {"single_inspector_board_wire", board.Wire()},
      {"single_inspector_element", board.Element("E1")},
      {"single_inspector_schematic_part", schematic.Instance("R1")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    ASSERT_NE(c.object, nullptr);
    cSingleAnyPropertiesInspector page(nullptr, c.object, cInspectorViewState(), false);
    page.resize(320, 600);
    EXPECT_GT(CountInk(SaveScreenshot(&page, QString::fromLatin1(c.file))), 0);
  }
}

} // namespace singleanypropertiesinspector_test
