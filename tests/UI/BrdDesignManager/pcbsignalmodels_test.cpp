// The net-class, signal and signal-item lists over a small board: named classes only,
// class updates applied in place, the lengths and counts of a signal, the class
// numbers the signal list cannot choose, and the rows and actions of the items.
#include "UI/BrdDesignManager/pcbsignalmodels.h"

#include "checks/designrules.h"
#include "dialogs/widgets/contextmenuheaderview.h"
#include "model/o_wire.h"

#include "board_models_fixture.h"

#include <gtest/gtest.h>

#include <QItemSelectionModel>
#include <QStandardItemModel>

#include <algorithm>
#include <cmath>

namespace {

using BoardModels::ColumnTexts;
using BoardModels::SelectRows;
using BoardModels::tLoaded;
using BoardModels::tParts;

// Lengths, widths and clearances are expected in model units, 320000 to the millimetre, so a width
// of 0.5 mm in the XML is looked for as 160000 and a clearance of 0.3 mm as 96000.
constexpr double SignalTestMillimetre = 320000.0;

// Class 1 has no name. GND (class 2) has two contact references, a straight 10 mm
// trace, a quarter arc of radius 10 mm, a via and a polygon; AIR (class 3) only
// airwires of 3 and 4 mm; N0 (class 0) one trace.
tParts SignalParts()
{
  tParts parts;
  // Both elements name package P, and GND's contact references name pad 1 of E1 and E2. Package,
  // elements and signals have to agree on these names for the pin count of 2 and the two pad rows
  // to come out.
  parts.packages = BoardModels::TwoContactPackage();
  parts.elements = QStringLiteral(
      "<element name=\"E1\" library=\"fix\" package=\"P\" value=\"1\" x=\"10\" y=\"10\"/>\n"
      "<element name=\"E2\" library=\"fix\" package=\"P\" value=\"2\" x=\"20\" y=\"10\"/>\n");
  // The numbers leave a gap at 1 so that row and class number differ: "power" is row 1 but class
  // 2. It also has two clearance entries, 0.3 to itself and 0.1 to class 0, so a model that picks
  // the wrong one shows 32000 instead of 96000. "fast" has none.
  parts.classes = QStringLiteral(
      "<class number=\"0\" name=\"default\" width=\"0\" drill=\"0\"/>\n"
      "<class number=\"2\" name=\"power\" width=\"0.5\" drill=\"0.4\">\n"
      "<clearance class=\"2\" value=\"0.3\"/>\n<clearance class=\"0\" value=\"0.1\"/>\n</class>\n"
      "<class number=\"3\" name=\"fast\" width=\"0.2\" drill=\"0.3\"/>\n");
  // The curved wire runs from (20,10) to (30,20) over 90 degrees. Its chord is 10 times the square
  // root of 2, which gives a radius of 10 mm and a length of pi/2 * 10, about 15.708 mm. N0 names
  // no class and is expected under class 0.
  parts.signalList = QStringLiteral(
      "<signal name=\"GND\" class=\"2\">\n<contactref element=\"E1\" pad=\"1\"/>\n"
      "<contactref element=\"E2\" pad=\"1\"/>\n"
      "<wire x1=\"10\" y1=\"10\" x2=\"20\" y2=\"10\" width=\"0.25\" layer=\"1\"/>\n"
      "<wire x1=\"20\" y1=\"10\" x2=\"30\" y2=\"20\" width=\"0.25\" layer=\"1\" curve=\"90\"/>\n"
      "<via x=\"15\" y=\"12\" extent=\"1-16\" drill=\"0.4\"/>\n"
      "<polygon width=\"0.2\" layer=\"16\">\n<vertex x=\"1\" y=\"21\"/>\n<vertex x=\"8\" y=\"21\"/>\n"
      "<vertex x=\"8\" y=\"28\"/>\n</polygon>\n</signal>\n"
      "<signal name=\"AIR\" class=\"3\">\n"
      "<wire x1=\"0\" y1=\"0\" x2=\"3\" y2=\"0\" width=\"0\" layer=\"19\"/>\n"
      "<wire x1=\"3\" y1=\"0\" x2=\"3\" y2=\"4\" width=\"0\" layer=\"19\"/>\n</signal>\n"
      "<signal name=\"N0\">\n<wire x1=\"0\" y1=\"40\" x2=\"5\" y2=\"40\" width=\"0.2\" layer=\"16\"/>\n</signal>\n");
  return parts;
}

// Holds the three lists as a chain: the selection in the class list decides the signals, and the
// selection in the signal list decides the items. Members are built in the order they are
// declared, so the board comes first and each selection model follows the list it points to.
// Moving one up would hand out a pointer to something not yet built.
struct tSignalChain {
  // Owns the drawing that the lists below receive as a plain pointer. Being first, it is destroyed
  // last, after every model that refers to it.
  tLoaded board{SignalParts()};
  PcbNetClassCollectionModel classes{board.drawing.get(), nullptr};
  QItemSelectionModel classSelection{&classes};
  PcbNetClassModel signalRows{board.drawing.get(), nullptr, nullptr};
  QItemSelectionModel signalSelection{&signalRows};
  PcbNetItemsModel items{board.drawing.get(), nullptr, nullptr};

  // Rebuilds only the signal list. The item list is not rebuilt here, so a test that wants it to
  // follow calls ChooseSignals or rebuilds it itself. An empty list of names chooses no class and
  // leaves no signals.
  void ChooseClasses(const QStringList& names)
  {
    SelectRows(classSelection, names);
    signalRows.Rebuild(&classSelection);
  }
  // The names are matched against the rows the signal list has now, so ChooseClasses has to run
  // first with the classes of the wanted signals.
  void ChooseSignals(const QStringList& names)
  {
    SelectRows(signalSelection, names);
    items.Rebuild(&signalSelection);
  }
  // Gives the rules of the loaded board itself, so a name changed through it is what the class
  // list reads next. The pointer is dereferenced unchecked, which is why the tests assert the
  // board before they use it.
  cDesignRules& Rules() { return *board.drawing->GetDesignRules(); }
};

// Takes the class number from the role on column 0, not from the row. A row without that role
// would read as 0, the same as the default class, so the names are compared beside the numbers.
QList<int> ClassIndexes(const QStandardItemModel& model)
{
  QList<int> indexes;
  for (int row = 0; row < model.rowCount(); ++row)
    indexes << model.index(row, 0).data(UserRole::NetClassIndexRole).toInt();
  return indexes;
}

}  // namespace

// Rows are packed while class numbers keep their gap, so a row number must not be used as a class
// number: row 1 here is class 2.
TEST(PcbNetClassCollection, NamedClassesOnlyKeepingTheirIndexWithTheirRuleValues)
{
  tSignalChain chain;
  ASSERT_TRUE(chain.board.board);
  EXPECT_EQ(ColumnTexts(chain.classes), QStringList({"default", "power", "fast"}));
  EXPECT_EQ(ClassIndexes(chain.classes), QList<int>({0, 2, 3}));
  const auto cell = [&](int column) { return chain.classes.index(1, column).data(); };
  EXPECT_EQ(cell(1).toInt(), 160000) << "0.5 mm";
  EXPECT_EQ(cell(2).toInt(), 128000) << "0.4 mm";
  EXPECT_EQ(cell(3).toInt(), 96000) << "the clearance to the class itself, 0.3 mm";
  EXPECT_EQ(chain.classes.index(2, 3).data().toInt(), 0) << "no clearance entry";
  // The row carries the address of the rules' own class object, so the pointers are compared and
  // not just the contents.
  EXPECT_EQ(chain.classes.index(1, 0).data(UserRole::NetClassObjectRole).value<const cNetClass*>(),
            chain.Rules().GetNetClassConst(2));
  EXPECT_EQ(chain.classes.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Min Width \n (mm)"));
  EXPECT_EQ(chain.classes.headerData(3, Qt::Horizontal).toString(), QStringLiteral("Clearance \n (mm)"));
  EXPECT_FALSE(chain.classes.headerData(1, Qt::Horizontal, UserRole::SortRole).isValid());
  EXPECT_EQ(chain.classes.headerData(1, Qt::Horizontal, UserRole::DelegateTypeRole).toInt(),
            int(DelegateType::GridUnits));

  // The rows of a signal's class; none for other objects.
  const QItemSelection forGnd = chain.classes.SelectionFor(chain.board.Signal("GND"));
  // One range covers the whole row: row 1 for class 2, from column 0 to the clearance column 3.
  ASSERT_EQ(forGnd.size(), 1);
  EXPECT_EQ(forGnd.first().top(), 1);
  EXPECT_EQ(forGnd.first().right(), 3);
  EXPECT_TRUE(chain.classes.SelectionFor(chain.board.Element("E1")).isEmpty());
}

// Each case starts from a new board with the rows 0, 2 and 3, so no case depends on the one
// before.
TEST(PcbNetClassCollection, ClassUpdatesApplyInPlace)
{
  // Removing classes 2 and 3 together needs care with positions: once row 1 is gone, class 3 has
  // moved from row 2 to row 1. An unnamed class that is reported as added does get a row, with an
  // empty text, although the first filling leaves unnamed classes out.
  const struct {
    const char* what;
    bool startEmpty;
    std::vector<int> added, removed, changed;
    QStringList names;
    QList<int> indexes;
  } cases[] = {
      {"two removed at once", false, {}, {2, 3}, {}, {"default"}, {0}},
      {"the earlier of two removed", false, {}, {0}, {}, {"power", "fast"}, {2, 3}},
      {"changed and an unnamed one added", false, {5}, {}, {2}, {"default", "mains", "fast", ""}, {0, 2, 3, 5}},
      {"an empty list lists all", true, {}, {3}, {}, {"default", "mains", "fast"}, {0, 2, 3}},
      {"an index outside the rules is not added", false, {20}, {}, {}, {"default", "power", "fast"}, {0, 2, 3}},
  };
  for (const auto& c : cases) {
    tSignalChain chain;
    ASSERT_TRUE(chain.board.board);
    // The new name is set in the rules only. It shows in the list where class 2 is reported as
    // changed or where an empty list is filled anew; in the last case, which reports neither, the
    // row still says "power".
    chain.Rules().GetNetClass(2)->SetName(QStringLiteral("mains"));
    // With no rows the update fills the list from the rules instead of applying the differences.
    // Class 3 is therefore listed although the same call reports it as removed, because the rules
    // still hold it.
    if (c.startEmpty)
      chain.classes.Clear();
    chain.classes.ApplyNetClassesUpdate(c.added, c.removed, c.changed);
    EXPECT_EQ(ColumnTexts(chain.classes), c.names) << c.what;
    EXPECT_EQ(ClassIndexes(chain.classes), c.indexes) << c.what;
  }
}

TEST(PcbNetClass, SignalsOfTheChosenClassesWithTheirLengthsAndCounts)
{
  tSignalChain chain;
  ASSERT_TRUE(chain.board.board);
  EXPECT_EQ(chain.signalRows.rowCount(), 0) << "no selection model";
  chain.ChooseClasses({"power", "fast"});
  ASSERT_EQ(ColumnTexts(chain.signalRows), QStringList({"GND", "AIR"}));
  const auto cell = [&](int row, int column) { return chain.signalRows.index(row, column).data(); };
  const double arc = M_PI / 2 * 10 * SignalTestMillimetre;
  // GND's routed length is the straight 10 mm plus the arc's 15.708 mm, about 8226548 units. AIR's
  // wires of 3 and 4 mm add up to 2240000 units in the airwire column and leave the routed one at
  // 0. The tolerance of 2 units allows for rounding.
  const struct {
    int row;
    int pins;
    double routed, airwire;
    int vias;
  } rows[] = {
      {0, 2, 10 * SignalTestMillimetre + arc, 0, 1},
      {1, 0, 0, 7 * SignalTestMillimetre, 0},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(cell(r.row, 1).toInt(), r.pins) << r.row;
    EXPECT_NEAR(cell(r.row, 2).toDouble(), r.routed, 2.0) << r.row;
    EXPECT_NEAR(cell(r.row, 3).toDouble(), r.airwire, 2.0) << r.row;
    EXPECT_EQ(cell(r.row, 4).toInt(), r.vias) << r.row;
    EXPECT_EQ(chain.signalRows.headerData(r.row, Qt::Vertical, UserRole::ContextActionRole).toInt(),
              int(DesignManagerContextActions::RouteSignal));
  }
  EXPECT_EQ(chain.signalRows.headerData(2, Qt::Horizontal).toString(), QStringLiteral("Trace (mm)"));
  EXPECT_EQ(chain.signalRows.SelectionFor(chain.board.Signal("AIR")).first().top(), 1);

  // Choosing no class empties the signal list and, through it, the item list.
  chain.ChooseSignals({"GND"});
  EXPECT_GT(chain.items.rowCount(), 0);
  chain.ChooseClasses({});
  EXPECT_EQ(chain.signalRows.rowCount(), 0);
  // The same selection model is passed again: with the signal list emptied, it has no chosen
  // signal left to give, so the items go too.
  chain.items.Rebuild(&chain.signalSelection);
  EXPECT_EQ(chain.items.rowCount(), 0);

  // A signal that moves into a chosen class is listed by a partial update.
  chain.ChooseClasses({"default"});
  EXPECT_EQ(ColumnTexts(chain.signalRows), QStringList({"N0"}));
  chain.signalRows.ApplyPartialUpdate({chain.board.Signal("GND")}, {}, {}, {});
  EXPECT_EQ(ColumnTexts(chain.signalRows), QStringList({"N0"})) << "GND is of another class";
}

// N0 is moved to class 20 and the master list offers 20 as well, so a plain comparison of numbers
// would list it. The empty result shows that the range is checked before the match.
TEST(PcbNetClass, AClassNumberBeyondTheTableIsNeverChosenNorListed)
{
  tSignalChain chain;
  ASSERT_TRUE(chain.board.board);
  oSignal* n0 = chain.board.Signal("N0");
  n0->ChangeNetClass(20);
  // If the board changed the number on the way in, the rest of the test would say nothing about
  // numbers beyond the table.
  ASSERT_EQ(n0->GetNetClass(), 20);

  // A master list that offers class numbers outside the table.
  QStandardItemModel master;
  // A plain item model can take the place of the class list because the number is read through the
  // role. It offers 0 and 15 beside numbers past the end and a negative one, and none of them may
  // bring in a signal.
  for (int number : {0, 15, 16, 20, 255, -1}) {
    auto* item = new QStandardItem(QString::number(number));
    item->setData(number, UserRole::NetClassIndexRole);
    master.appendRow(item);
  }
  QItemSelectionModel selection(&master);
  for (int row = 0; row < master.rowCount(); ++row)
    selection.select(master.index(row, 0), QItemSelectionModel::Select);
  chain.signalRows.Rebuild(&selection);
  EXPECT_EQ(ColumnTexts(chain.signalRows), QStringList()) << "GND, AIR are 2 and 3; N0 is 20";
  // The rebuild is not the only way into the list: the test for a single signal, the partial
  // update and the search for a signal's class row have to refuse the number too.
  EXPECT_FALSE(chain.signalRows.Accepts(n0));
  chain.signalRows.ApplyPartialUpdate({n0}, {}, {}, {});
  EXPECT_EQ(chain.signalRows.rowCount(), 0);
  EXPECT_TRUE(chain.classes.SelectionFor(n0).isEmpty());
}

TEST(PcbNetItems, RowsOfTheChosenSignalsWithTheirActions)
{
  tSignalChain chain;
  ASSERT_TRUE(chain.board.board);
  chain.ChooseClasses({"power", "fast"});
  chain.ChooseSignals({"GND"});
  // Contact references, then vias, then wires; the polygon gets no row.
  EXPECT_EQ(ColumnTexts(chain.items, 0, Qt::ToolTipRole), QStringList({"Pad", "Pad", "Via", "Wire", "Wire"}));
  // Only contact references belong to an element, so the via and wire rows leave this column
  // empty.
  EXPECT_EQ(ColumnTexts(chain.items, 1), QStringList({"E1", "E2", "", "", ""}));
  EXPECT_EQ(ColumnTexts(chain.items, 2).mid(0, 2), QStringList({"1", "1"}));
  EXPECT_EQ(ColumnTexts(chain.items, 3), QStringList(QStringList() << "GND" << "GND" << "GND" << "GND" << "GND"));
  // Row 2 is the via; its extent 1-16 is shown as layer names and not as numbers.
  EXPECT_EQ(chain.items.index(2, 4).data().toString(), QStringLiteral("Top-Bottom"));
  EXPECT_NEAR(chain.items.index(4, 8).data().toDouble(), M_PI / 2 * 10 * SignalTestMillimetre, 2.0) << "the arc";
  // A contact has no length, and its cell holds no value at all rather than 0.
  EXPECT_FALSE(chain.items.index(0, 8).data().isValid());

  chain.ChooseSignals({"AIR"});
  EXPECT_EQ(ColumnTexts(chain.items, 0, Qt::ToolTipRole), QStringList({"Airwire", "Airwire"}));
  const auto actions = [&](int row) {
    return chain.items.headerData(row, Qt::Vertical, UserRole::ContextActionRole).toInt();
  };
  EXPECT_EQ(actions(0), 144) << "an airwire";
  chain.ChooseSignals({"GND"});
  const struct {
    int row;
    int actions;
  } expected[] = {{0, 1}, {1, 1}, {2, 24}, {3, 24}};
  for (const auto& e : expected)
    EXPECT_EQ(actions(e.row), e.actions) << e.row;

  // Headers: "Type" untranslated and icon-only, "Signal" hidden automatically.
  EXPECT_EQ(chain.items.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Type"));
  // The heading names the role the column is sorted by, since its cells show an icon and no text
  // that could be compared.
  EXPECT_EQ(chain.items.headerData(0, Qt::Horizontal, UserRole::SortRole).toInt(), int(UserRole::SortRole));
  EXPECT_EQ(chain.items.headerData(3, Qt::Horizontal, UserRole::HideableRole).toInt(), int(HideableType::AutoHide));
  EXPECT_EQ(chain.items.headerData(1, Qt::Horizontal, UserRole::HideableRole).toInt(), int(HideableType::Hideable));

  // A via is listed only while layer 18 is shown, or with every layer shown.
  chain.board.SetLayerShown(18, false);
  // The list is built again after each switch of visibility, as the rows are chosen while it is
  // being built.
  chain.items.Rebuild(&chain.signalSelection);
  EXPECT_EQ(ColumnTexts(chain.items, 0, Qt::ToolTipRole), QStringList({"Pad", "Pad", "Wire", "Wire"}));
  chain.items.SetShowAllLayers(true);
  chain.items.Rebuild(&chain.signalSelection);
  EXPECT_EQ(ColumnTexts(chain.items, 0, Qt::ToolTipRole), QStringList({"Pad", "Pad", "Via", "Wire", "Wire"}));
}

// The chosen signals are kept as a set whose order follows the pointers' hash, new for
// every board read. The item list shows each signal's rows as one block, the blocks in
// the order the signal list shows the signals, the board's order, whatever the order
// they were chosen in. The names are out of name order, so that neither names nor
// pointers give that order.
TEST(PcbNetItems, TheSignalsBlocksFollowTheSignalListOnEveryRead)
{
  // The order is neither rising nor falling, so sorting by name in either direction fails the
  // comparison.
  const QStringList names = {"K", "D", "Q", "B", "M", "H", "T", "C", "P", "F"};
  tParts parts;
  parts.classes = QStringLiteral("<class number=\"0\" name=\"default\" width=\"0\" drill=\"0\"/>\n");
  // Signal number k lies at x = 2k, K at 0 and F at 18, so the signals stay apart. None names a
  // class, which puts them all under "default".
  for (int k = 0; k < names.size(); ++k)
    parts.signalList +=
        QStringLiteral("<signal name=\"%1\">\n"
                       "<wire x1=\"%2\" y1=\"0\" x2=\"%2\" y2=\"5\" width=\"0.2\" layer=\"1\"/>\n"
                       "<via x=\"%2\" y=\"5\" extent=\"1-16\" drill=\"0.4\"/>\n</signal>\n")
            .arg(names[k])
            .arg(2 * k);
  // Chosen backwards, so an item list that followed the order of choosing would start with F
  // instead of K.
  QStringList chosen = names;
  std::reverse(chosen.begin(), chosen.end());
  // Each block keeps its own order: the via, then the wire.
  QStringList blocks, types;
  for (const QString& name : names) {
    blocks << name << name;
    types << QStringLiteral("Via") << QStringLiteral("Wire");
  }

  // The board is local to the loop, so each pass reads it anew and gets other objects. An order
  // that came from their addresses could pass once by luck but hardly three times.
  for (int read = 0; read < 3; ++read) {
    SCOPED_TRACE(read);
    tLoaded board(parts);
    ASSERT_TRUE(board.board);
    PcbNetClassCollectionModel classes(board.drawing.get(), nullptr);
    QItemSelectionModel classSelection(&classes);
    PcbNetClassModel signalRows(board.drawing.get(), nullptr, nullptr);
    QItemSelectionModel signalSelection(&signalRows);
    PcbNetItemsModel items(board.drawing.get(), nullptr, nullptr);
    SelectRows(classSelection, {"default"});
    signalRows.Rebuild(&classSelection);
    // The blocks are compared with the signal list's order, so the test stops here if that list is
    // not in the board's order itself.
    ASSERT_EQ(ColumnTexts(signalRows), names);
    SelectRows(signalSelection, chosen);
    // The second build starts from a filled list and has to replace its rows: 20 again, two for
    // each of ten signals, not 40.
    for (int build = 0; build < 2; ++build) {
      SCOPED_TRACE(build);
      items.Rebuild(&signalSelection);
      EXPECT_EQ(ColumnTexts(items, 3), blocks);
      EXPECT_EQ(ColumnTexts(items, 0, Qt::ToolTipRole), types);
    }
  }
}
