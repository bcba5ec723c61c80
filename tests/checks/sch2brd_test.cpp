// Boards made from hand-written schematics: elements, their arrangement, signals from
// nets and power pins, contact references, classes and variants, and what happens to a
// board file that is already there.
#include "checks/sch2brd.h"

#include "checks/designrules.h"
#include "geometry/units.h"
#include "model/o_board.h"
#include "model/o_connec.h"
#include "model/o_contac.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_macro.h"
#include "model/o_part.h"
#include "model/o_schema.h"
#include "model/o_signal.h"
#include "model/o_wire.h"

#include "../model/test_schematic.h"
#include "message_answers.h"
#include "sch2brd_fixture.h"
#include "status_texts.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace {

using namespace Sch2BrdFixture;

// Reports a failed load with EXPECT, as ASSERT cannot be used in a function that returns a value.
// The callers therefore test the pointer themselves before they go on. Any design with a part Q1
// also gets the unplaced Q3; the module design has no Q1 and stays as it was read.
std::unique_ptr<oDrawing> Load(const QString& text)
{
  QString report;
  std::unique_ptr<oDrawing> drawing = TestSchematic::LoadSchematicText(text, &report);
  EXPECT_TRUE(drawing && drawing->GetSchematic()) << report.toStdString();
  oSchematic* schematic = drawing ? drawing->GetSchematic() : nullptr;
  // A part that no sheet shows is not kept by the reader: it is added here.
  if (const oPart* q1 = schematic ? schematic->FindPart(QStringLiteral("Q1")) : nullptr) {
    auto* q3 = new oPart(schematic);
    q3->SetName(QStringLiteral("Q3"));
    q3->SetDevice(q1->GetDevice());
    schematic->Insert(q3);
  }
  return drawing;
}

// "element.pad/tag" for every contact reference of the signal, in signal order.
QStringList Contacts(const oSignal* signal)
{
  // Children that are no contact references are skipped. A reference without a route tag ends in a
  // bare slash, as in "R1.1/", while one with a tag reads "Q1.2/A.1". The const_cast is there
  // because the iterator takes a non-const list; nothing is changed.
  QStringList result;
  for (cObjectListIterator it(const_cast<cObjectList&>(signal->GetChildren())); oAny* child = it.Current();
       it.Next())
    if (const oContactRef* reference = child->ToContactRef())
      result << reference->GetElement()->GetName() + QLatin1Char('.') + reference->GetContact()->GetName() +
                    QLatin1Char('/') + reference->GetRouteTag();
  return result;
}

// Keeps the order of the list. For the elements of a board that is plain text order, with R10
// before R2, not the natural order used for pads and for the arrangement.
QStringList Names(const cObjectList& list)
{
  QStringList names;
  for (cObjectListIterator it(const_cast<cObjectList&>(list)); oAny* object = it.Current(); it.Next())
    names << object->GetName();
  return names;
}

// Looks through all child lists of the board and counts the wires that are both on layer 20 and of
// width 0, so a wider wire on that layer would make the count fall short of four.
int OutlineWires(oBoard* board)
{
  int count = 0;
  for (cObjectList* list : board->GetChildLists())
    for (cObjectListIterator it(*list); oAny* object = it.Current(); it.Next())
      if (const oWire* wire = object->ToWire())
        count += wire->GetLayer() == 20 && wire->width == 0 ? 1 : 0;
  return count;
}

// The box of the outline wires on layer 20.
cBox OutlineBox(oBoard* board)
{
  // Width plays no part here, unlike in OutlineWires: any wire on layer 20 extends the box.
  cBox box;
  for (cObjectList* list : board->GetChildLists())
    for (cObjectListIterator it(*list); oAny* object = it.Current(); it.Next())
      if (const oWire* wire = object->ToWire(); wire && wire->GetLayer() == 20)
        box.Unite(wire->GetBoundingBox());
  return box;
}

// Each test gets its own object and so its own empty temporary folder, which means that t.brd does
// not exist until a test writes it. Tests that need replies or run several cases make a further
// cMessageAnswers in their loop, so that each case counts its own messages.
struct Sch2BrdTest : ::testing::Test {
  cMessageAnswers answers;
  QTemporaryDir folder;
  QString BoardFile() const { return QDir(folder.path()).filePath(QStringLiteral("t.brd")); }
};

TEST_F(Sch2BrdTest, DesignGivesElementsSignalsAndContactRefs)
{
  std::unique_ptr<oDrawing> schematic = Load(Design());
  ASSERT_TRUE(schematic);
  cSch2Brd run(schematic.get());
  // CreateBoard returns a plain pointer that the caller owns, or null when no board is made.
  std::unique_ptr<oDrawing> drawing(run.CreateBoard(BoardFile()));
  ASSERT_TRUE(drawing);
  // The supply S1 and the external X1 have no package either, but the device check passes over
  // them; an ordinary part without package is reported, as R2 is in the device check test further
  // down.
  EXPECT_TRUE(answers.Messages().isEmpty()) << answers.Texts().join(QLatin1Char('|')).toStdString();
  oBoard* board = drawing->GetBoard();
  ASSERT_TRUE(board);
  // The name is the file name without folder and suffix, and the path is set although CreateBoard
  // has not written the file.
  EXPECT_EQ(drawing->GetName(), QStringLiteral("t"));
  EXPECT_EQ(drawing->GetFilePath(), BoardFile());
  EXPECT_FALSE(drawing->IsFileNameUnconfirmed());
  // Supply and external parts get no element.
  EXPECT_EQ(Names(board->GetElements()), (QStringList{"Q1", "Q3", "Q4", "R1", "R10", "R2"}));
  struct Expected {
    const char* signal;
    int netClass;
    QStringList contacts;
  };
  // Within a signal the references follow the order of the net's pin references. Q1's gate P is
  // not placed on a sheet, yet its pad 4 gets a signal because another gate of Q1 is placed. That
  // gate's sheet decides which supply net is used: +5V on sheet 1, none on sheet 2.
  const Expected expected[] = {
      // Pin 1 of Q1 maps to three pads in mode "any": one tag, pads in natural order.
      {"N1", 0, {"R1.1/", "R2.1/", "Q1.1/A.1", "Q1.2/A.1", "Q1.10/A.1"}},
      {"N2", 1, {"R1.2/", "R10.1/"}},
      // The power pin of Q1's unplaced gate joins the net of the supply on Q1's sheet.
      {"+5V", 0, {"Q1.4/"}},
      // Q4's sheet has no supply: the signal is named like the pin.
      {"VCC", 0, {"Q4.4/"}},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.signal);
    const oSignal* signal = board->FindSignal(QString::fromLatin1(e.signal));
    ASSERT_TRUE(signal);
    EXPECT_EQ(signal->netClass, e.netClass);
    EXPECT_EQ(Contacts(signal), e.contacts);
  }
  // Only the padless pin of X1 is in N3; Q3 has no placed gate, so no pin of it joins.
  EXPECT_FALSE(board->FindSignal(QStringLiteral("N3")));
  // With N1, N2, +5V and VCC found above, a count of four rules out any further signal, such as
  // one for a pin of Q3.
  EXPECT_EQ(Names(board->GetSignals()).size(), 4);
  // The outline is four wires on layer 20.
  EXPECT_EQ(OutlineWires(board), 4);
  // The net classes are the schematic's.
  ASSERT_GE(drawing->GetDesignRules()->GetNetClassCount(), 2);
  EXPECT_EQ(drawing->GetDesignRules()->GetNetClass(1)->GetName(), QStringLiteral("power"));
  // So are the variants and the current one.
  EXPECT_EQ(board->GetVariantNames(), (QStringList{"LOW", "HIGH"}));
  // The schematic's own setting is checked first, so that the next line compares the board with a
  // value known to have been read from the file.
  EXPECT_EQ(schematic->GetSettings().currentVariant, QStringLiteral("HIGH"));
  EXPECT_EQ(drawing->GetSettings().currentVariant, QStringLiteral("HIGH"));
}

TEST_F(Sch2BrdTest, ArrangementPutsElementsLeftOfTheOutlineOnTheGrid)
{
  std::unique_ptr<oDrawing> schematic = Load(Design());
  ASSERT_TRUE(schematic);
  // The grid has to be pending before the run starts, since the run takes it and clears the flag.
  // Without it the default grid would be used, as the placement tests show.
  PendingBoardGrid.Set(unitMil, unitMil, 50, unitMil, unitMil, 10);
  PendingBoardGridValid = true;
  cSch2Brd run(schematic.get());
  std::unique_ptr<oDrawing> drawing(run.CreateBoard(BoardFile()));
  ASSERT_TRUE(drawing);
  EXPECT_FALSE(PendingBoardGridValid);
  const int32_t step = 50 * 8128;
  EXPECT_DOUBLE_EQ(run.GetArrangementGrid().GetStep(0), step);
  // The new board's grid, and the snapping of its window, are the arrangement's.
  cGridSnap boardGrid;
  boardGrid.SetFromGrid(drawing->GetGrid());
  EXPECT_DOUBLE_EQ(boardGrid.GetStep(0), step);
  EXPECT_DOUBLE_EQ(drawing->GetSettings().GetGridSnap().GetStep(0), step);
  for (cObjectListIterator it(const_cast<cObjectList&>(drawing->GetBoard()->GetElements()));
       oAny* object = it.Current(); it.Next()) {
    const oElement* element = object->ToElement();
    SCOPED_TRACE(element->GetName().toStdString());
    int32_t x = 0, y = 0;
    element->GetCenter(x, y);
    // The elements lie at negative x. The remainder of a negative number is negative or 0 in C++,
    // and it is 0 just for exact multiples, so the check holds on both sides of the origin.
    EXPECT_EQ(x % step, 0);
    EXPECT_EQ(y % step, 0);
    const cBox box = element->GetBoundingBox();
    // The arrangement starts 12.7 mm left of the outline's left edge at x 0 and grows to the left
    // and up. The start is itself on this grid: 4064000 is ten steps of 406400.
    EXPECT_LE(box.right, -4064000);
    EXPECT_GE(box.bottom, 0);
    // The placed package moved with the element.
    for (oAny* contact : element->GetContacts()) {
      // The contacts have coordinates of their own on the board. If the package had stayed behind
      // when the element was moved, their centres would not keep to the element's limits.
      int32_t cx = 0, cy = 0;
      contact->GetCenter(cx, cy);
      EXPECT_LE(cx, -4064000);
      EXPECT_GE(cy, 0);
    }
  }
}

// An empty schematic is no failure: a drawing is returned, and the outline is made without any
// element to size it by.
TEST_F(Sch2BrdTest, SchematicWithoutPartsGivesTheOutlineOnly)
{
  std::unique_ptr<oDrawing> schematic =
      Load(SchematicText(QString(), QString(), Sheet(QString(), QString())));
  ASSERT_TRUE(schematic);
  cSch2Brd run(schematic.get());
  std::unique_ptr<oDrawing> drawing(run.CreateBoard(BoardFile()));
  ASSERT_TRUE(drawing);
  EXPECT_EQ(drawing->GetBoard()->GetElements().Count(), 0);
  EXPECT_EQ(drawing->GetBoard()->GetSignals().Count(), 0);
  EXPECT_EQ(OutlineWires(drawing->GetBoard()), 4);
}

// R1 has a pin without pad and R2 has no package. OK lets the check go on to the next part, so
// that one run shows all errors, and Cancel ends it at the first. In both cases no board is made.
TEST_F(Sch2BrdTest, DeviceCheckReportsEveryPartAfterOkAndStops)
{
  struct Case {
    const char* what;
    std::vector<int> buttons;
    QStringList messages;
  };
  const QString unconnected = QStringLiteral("ERROR: R1 has unconnected pin (G$1/2)!");
  const QString noPackage = QStringLiteral("ERROR: R2 has no package!");
  const Case cases[] = {
      {"OK goes on", {mbOk, mbOk}, {unconnected, noPackage}},
      {"Cancel stops", {mbCancel}, {unconnected}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<oDrawing> schematic =
        Load(SchematicText(QString(), Part("R1", "R", "-U") + Part("R2", "R", "-N") + Part("R3", "R", "-T"),
                           Sheet(Instance("R1", "G$1", 0) + Instance("R2", "G$1", 20), QString())));
    ASSERT_TRUE(schematic);
    // The file exists before the run so that the test can also show that a failed check leaves its
    // contents as they were.
    QFile existing(BoardFile());
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("old board");
    existing.close();
    cMessageAnswers local;
    // Answers are used up in the order in which they are given: Yes goes to the question about the
    // file, which comes before the device check, and the others go to one error each.
    local.Answer(mbYes);
    for (int button : c.buttons)
      local.Answer(button);
    cSch2Brd run(schematic.get());
    EXPECT_EQ(run.CreateBoard(BoardFile()), nullptr);
    QStringList errors = local.Texts();
    ASSERT_FALSE(errors.isEmpty());
    errors.removeFirst(); // the question about the existing file
    EXPECT_EQ(errors, c.messages);
    ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
    EXPECT_EQ(existing.readAll(), QByteArray("old board"));
    existing.close();
  }
}

// Compares the whole list of status texts, so an additional, absent or reordered step fails the
// case. A successful run ends with an empty text that clears the status line, while a failed check
// leaves "Stopped!" standing. Declining to overwrite gives no text at all, because the question
// comes before the first step.
TEST_F(Sch2BrdTest, StatusTextsTellEachStepAndStopsAtAFailure)
{
  struct Case {
    const char* what;
    QString schematic;
    bool existingFile;
    std::vector<int> buttons;
    bool created;
    QStringList texts;
  };
  const QString creating = QStringLiteral("Creating board %1...").arg(BoardFile());
  const QStringList steps{QStringLiteral("Checking devices..."), creating,
                          QStringLiteral("Processing elements..."), QStringLiteral("Processing power pins..."),
                          QStringLiteral("Processing nets..."), QStringLiteral("Processing signals..."),
                          QString()};
  // Index 4 is the place of "Processing nets...", so the second pass over the power pins goes in
  // after the first and before the nets.
  QStringList moduleSteps = steps;
  // The module's power pins are a second pass.
  moduleSteps.insert(4, QStringLiteral("Processing power pins..."));
  const QString unconnected =
      SchematicText(QString(), Part("R1", "R", "-U"), Sheet(Instance("R1", "G$1", 0), QString()));
  const Case cases[] = {
      {"a plain design", Design(), false, {}, true, steps},
      {"modules", ModuleDesign(), false, {}, true, moduleSteps},
      {"overwriting", Design(), true, {mbYes}, true, steps},
      {"declined overwriting", Design(), true, {mbNo}, false, {}},
      {"a failed device check", unconnected, false, {mbOk}, false,
       {QStringLiteral("Checking devices..."), QStringLiteral("Stopped!")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<oDrawing> schematic = Load(c.schematic);
    ASSERT_TRUE(schematic);
    // A file written for an earlier case is still there after its run, and would raise the
    // question in a case that has no answer ready for it.
    QFile::remove(BoardFile());
    if (c.existingFile) {
      // The inner block ends before the run, which closes the file and flushes its contents.
      QFile existing(BoardFile());
      ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
      existing.write("old board");
    }
    cMessageAnswers local;
    for (int button : c.buttons)
      local.Answer(button);
    // Made after the schematic is loaded, so that the list holds the texts of the run alone.
    cStatusTexts status;
    cSch2Brd run(schematic.get());
    std::unique_ptr<oDrawing> drawing(run.CreateBoard(BoardFile()));
    EXPECT_EQ(drawing != nullptr, c.created);
    EXPECT_EQ(status.texts, c.texts);
  }
}

TEST_F(Sch2BrdTest, ExistingBoardFileIsLeftAlone)
{
  std::unique_ptr<oDrawing> schematic = Load(Design());
  ASSERT_TRUE(schematic);
  QFile existing(BoardFile());
  ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
  existing.write("old board");
  existing.close();
  // Both answers are tried on the same schematic and file, each with a new cSch2Brd, which also
  // shows that a run leaves the schematic fit for another one.
  for (int answer : {mbNo, mbYes}) {
    SCOPED_TRACE(answer);
    cMessageAnswers local;
    local.Answer(answer);
    cSch2Brd run(schematic.get());
    std::unique_ptr<oDrawing> drawing(run.CreateBoard(BoardFile()));
    EXPECT_EQ(drawing != nullptr, answer == mbYes);
    // The question is asked once, and Design gives no device error that would add a message.
    ASSERT_EQ(local.Messages().size(), 1);
    EXPECT_EQ(local.Messages().first().text,
              QStringLiteral("File '%1' already exists.\n\nOverwrite?").arg(BoardFile()));
    EXPECT_TRUE(local.Messages().first().flags & mkSecondIsDefault);
    // Even after Yes the old file stays until the new board is written.
    ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
    EXPECT_EQ(existing.readAll(), QByteArray("old board"));
    existing.close();
  }
}

// Calls the static AddContactRefs directly on a finished board. The cases run one after the other
// on that board and use the same pads, so each signal is checked right after its own call.
TEST_F(Sch2BrdTest, AddContactRefsKeepsTheFirstClassAndSortsPadsNaturally)
{
  std::unique_ptr<oDrawing> schematic = Load(Design());
  ASSERT_TRUE(schematic);
  cSch2Brd run(schematic.get());
  std::unique_ptr<oDrawing> drawing(run.CreateBoard(BoardFile()));
  ASSERT_TRUE(drawing);
  oBoard* board = drawing->GetBoard();
  // Q3 suits this test because it has an element with a package, but none of its pads was put in a
  // signal by CreateBoard.
  oElement* q3 = board->FindElement(QStringLiteral("Q3"));
  ASSERT_TRUE(q3);
  std::vector<oContact*> pads;
  // Given out of order on purpose: sorted as text they would come out as 1, 10, 2, and the
  // expected order is 1, 2, 10.
  for (const char* name : {"10", "1", "2"})
    pads.push_back(q3->GetPackage()->FindContact(QString::fromLatin1(name)));
  struct Case {
    const char* signal;
    int route;
    int netClass;
    int expectedClass;
    QStringList contacts;
  };
  // The tag "A.1" is passed in all three cases but is stored just with route 1; with route 0 the
  // references have an empty tag. NEW and ANY are created with the class passed in. For N2 the
  // class 5 is ignored, and the new references are appended after the two it already had.
  const Case cases[] = {
      {"NEW", 0, 3, 3, {"Q3.1/", "Q3.2/", "Q3.10/"}},
      {"ANY", 1, 2, 2, {"Q3.1/A.1", "Q3.2/A.1", "Q3.10/A.1"}},
      // N2 exists with class 1 and keeps it.
      {"N2", 0, 5, 1, {"R1.2/", "R10.1/", "Q3.1/", "Q3.2/", "Q3.10/"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.signal);
    cSch2Brd::AddContactRefs(board, QString::fromLatin1(c.signal), QStringLiteral("Q3"), pads, c.route,
                             QStringLiteral("A.1"), c.netClass);
    const oSignal* signal = board->FindSignal(QString::fromLatin1(c.signal));
    ASSERT_TRUE(signal);
    EXPECT_EQ(signal->netClass, c.expectedClass);
    EXPECT_EQ(Contacts(signal), c.contacts);
  }
  // An element the board lacks: the signal is made, without references.
  cSch2Brd::AddContactRefs(board, QStringLiteral("LOST"), QStringLiteral("Q9"), pads, 0, QString(), 0);
  ASSERT_TRUE(board->FindSignal(QStringLiteral("LOST")));
  EXPECT_TRUE(Contacts(board->FindSignal(QStringLiteral("LOST"))).isEmpty());
}

// Two instances of M with two parts each, plus R5, make five elements. The test does not fix the
// full names of the module elements; it relies just on the instance name in front and the part
// name at the end.
TEST_F(Sch2BrdTest, ModuleInstancesGiveElementsPerPartInBlocks)
{
  std::unique_ptr<oDrawing> schematic = Load(ModuleDesign());
  ASSERT_TRUE(schematic);
  cSch2Brd run(schematic.get());
  std::unique_ptr<oDrawing> drawing(run.CreateBoard(BoardFile()));
  ASSERT_TRUE(drawing);
  oBoard* board = drawing->GetBoard();
  EXPECT_EQ(board->GetElements().Count(), 5);
  EXPECT_EQ(run.GetElementMap().size(), 5u);
  const QStringList names = Names(board->GetElements());
  ASSERT_TRUE(names.contains(QStringLiteral("R5")));
  // Each instance's two elements share the signal of L; the instances' signals differ.
  QStringList moduleElements = names;
  // R5 is in no net, so the signal lookup below would find nothing for it.
  moduleElements.removeAll(QStringLiteral("R5"));
  ASSERT_EQ(moduleElements.size(), 4);
  QStringList signalNames;
  for (const QString& name : moduleElements) {
    // Pad 1 is the one that net L joins in the module, on both R1 and R2.
    const oSignal* signal = board->FindSignalOfContact(board->FindElement(name), QStringLiteral("1"));
    ASSERT_TRUE(signal) << name.toStdString();
    EXPECT_EQ(Contacts(signal).size(), 2) << name.toStdString();
    signalNames << signal->GetName();
  }
  // Four elements give four names, each appearing twice. One name left would mean that the
  // instances are joined, four that L was split up.
  signalNames.removeDuplicates();
  EXPECT_EQ(signalNames.size(), 2);
  // The two blocks are packed alike: R2 lies in the same place relative to R1 in both.
  const auto position = [&](const QString& prefix, const char* part) {
    // A name that is not found is reported as a failure and yields 0, 0, so that the comparisons
    // below still run.
    for (const QString& name : moduleElements)
      if (name.startsWith(prefix) && name.endsWith(QLatin1String(part))) {
        int32_t x = 0, y = 0;
        board->FindElement(name)->GetCenter(x, y);
        return std::make_pair(x, y);
      }
    ADD_FAILURE() << prefix.toStdString() << part;
    return std::make_pair(0, 0);
  };
  const auto a1 = position(QStringLiteral("A"), "R1"), a2 = position(QStringLiteral("A"), "R2");
  const auto b1 = position(QStringLiteral("B"), "R1"), b2 = position(QStringLiteral("B"), "R2");
  // Differences are compared, not positions, because the blocks themselves lie in different
  // places, which the last of these three checks confirms.
  EXPECT_EQ(a2.first - a1.first, b2.first - b1.first);
  EXPECT_EQ(a2.second - a1.second, b2.second - b1.second);
  EXPECT_NE(a1, b1);
  for (cObjectListIterator it(const_cast<cObjectList&>(board->GetElements())); oAny* object = it.Current();
       it.Next()) {
    const cBox box = object->ToElement()->GetBoundingBox();
    EXPECT_LE(box.right, -4064000) << object->GetName().toStdString();
    EXPECT_GE(box.bottom, 0) << object->GetName().toStdString();
  }
}

} // namespace

// The outline of a new board is sized by its parts, 5 by 4 in steps of 5 by 4 mm, with
// room for them twice over; without parts it is 100 by 80 mm.
TEST_F(Sch2BrdTest, TheNewOutlineIsSizedByTheParts)
{
  // 40 by 32 mm is eight steps of 5 by 4 mm. The six parts are the elements of Design, with the Q3
  // that Load adds among them.
  const struct {
    const char* what;
    QString schematic;
    double width, height;
  } cases[] = {
      {"six small parts", Design(), 40, 32},
      {"no parts", SchematicText(QString(), QString(), Sheet(QString(), QString())), 100, 80},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<oDrawing> schematic = Load(c.schematic);
    ASSERT_TRUE(schematic);
    cSch2Brd run(schematic.get());
    std::unique_ptr<oDrawing> drawing(run.CreateBoard(BoardFile()));
    ASSERT_TRUE(drawing);
    const cBox outline = OutlineBox(drawing->GetBoard());
    EXPECT_EQ(outline.left, 0);
    EXPECT_EQ(outline.bottom, 0);
    // There are 320000 internal units to the millimetre. As left and bottom are 0, right and top
    // are the width and the height.
    EXPECT_DOUBLE_EQ(outline.right / 320000.0, c.width);
    EXPECT_DOUBLE_EQ(outline.top / 320000.0, c.height);
    // Areas are summed as double because they do not fit in 32 bits: 40 mm is already 12800000
    // units, and its square is about 1.6e14.
    double area = 0;
    for (cObjectListIterator it(const_cast<cObjectList&>(drawing->GetBoard()->GetElements())); oAny* e = it.Current();
         it.Next()) {
      const cBox box = e->GetBoundingBox();
      // Besides the total area, each box has to fit within the outline by itself, or a long narrow
      // part could stick out of a board that is large enough by area.
      EXPECT_LE(double(box.right) - box.left, outline.right) << e->GetName().toStdString();
      EXPECT_LE(double(box.top) - box.bottom, outline.top) << e->GetName().toStdString();
      area += (double(box.right) - box.left) * (double(box.top) - box.bottom);
    }
    // The outline has 1280 square mm in the first case, so the boxes may cover 640 at most.
    // Without parts the sum is 0 and the check holds for any outline.
    EXPECT_GE(double(outline.right) * outline.top, 2 * area);
  }
}
