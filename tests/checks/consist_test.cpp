/*
 * Drives the board/schematic consistency checker and compares its verdict, its implicit power flag
 * and its list of findings with expected values. The first test builds small pairs object by
 * object. The others load one schematic text and one board text, most of them after replacing
 * exact snippets to plant a difference. A loaded pair owns both drawings and must outlive the
 * checkers, windows and projects that point to them. Findings are flattened to text lines, so that
 * a mismatch shows up as a readable difference. The last two tests go beyond the checker itself,
 * to a board created from the schematic and to the linking of a pair in a project.
 */
#include "checks/consist.h"

#include "checks/erc.h"
#include "checks/o_projec.h"
#include "checks/sch2brd.h"
#include "editor/drawwindow.h"
#include "kelvorc.h"
#include "model/drawfile.h"
#include "model/o_board.h"
#include "model/o_connec.h"
#include "model/o_contac.h"
#include "model/o_elemen.h"
#include "model/o_part.h"
#include "model/o_signal.h"

#include "../model/library_objects.h"
#include "../model/test_schematic.h"
#include "file_contents.h"
#include "message_answers.h"
#include "scoped_setting.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace {

// A schematic and a board side by side, with one library of footprints for both.
struct tPair {
  // Declared first, so it is constructed before the drawings and destroyed after them.
  cMessageAnswers answers;
  TestSchematic::tSchematicDrawing schematic;
  oDrawing board;
  oLibrary boardLibrary;
  oPackage* r0805 = nullptr;
  oPackage* r1206 = nullptr;
  // Gets no pad, unlike the two resistor packages. An element with it has no contacts and must not
  // be passed to Connect.
  oPackage* fiducial = nullptr;

  tPair()
  {
    board.InitNewDrawing(QStringLiteral("x"), emBoard);
    r0805 = LibraryObjects::AddPackage(boardLibrary, QStringLiteral("R0805"));
    // Both resistor packages get the same single pad "1" at the origin, so a part and an element
    // with different packages still agree in their pads and differ in the footprint alone.
    LibraryObjects::AddSmd(*r0805, QStringLiteral("1"), 0, 0);
    r1206 = LibraryObjects::AddPackage(boardLibrary, QStringLiteral("R1206"));
    LibraryObjects::AddSmd(*r1206, QStringLiteral("1"), 0, 0);
    fiducial = LibraryObjects::AddPackage(boardLibrary, QStringLiteral("FID"));
  }
  // A part whose device places the package (a copy of it, as the schematic's library
  // holds its own), or no package at all.
  oPart* AddPart(const QString& name, const oPackage* package)
  {
    // Each part gets a device of its own, such as "R1SET" for R1, so that assigning a package to
    // it leaves the devices of other parts alone.
    oDevice* device = schematic.AddDevice(name + QStringLiteral("SET"));
    if (package) {
      oLibrary* library = device->GetDeviceSet()->Parent()->ToLibrary();
      // The copy is added under a name that holds the part's name, such as "R0805R1", and only
      // then renamed to "R0805". Several parts can so use the same package without adding the same
      // name twice, while the checker still sees the footprint's plain name.
      oPackage* own = LibraryObjects::AddPackage(*library, package->GetName() + name);
      own->SetName(package->GetName());
      LibraryObjects::AddSmd(*own, QStringLiteral("1"), 0, 0);
      device->AssignPackage(own);
    }
    auto* part = new oPart(schematic.Schematic());
    part->SetName(name);
    part->SetDevice(device);
    schematic.Schematic()->Insert(part);
    return part;
  }
  // The element shows the value of the part of its name, as board creation gives it.
  oElement* AddElement(const QString& name, oPackage* package, bool inSignal)
  {
    // A part of the same name has to be added before the element, because its value is copied here
    // once. An element added first keeps the value it starts with.
    auto* element = new oElement(board.GetBoard());
    element->SetName(name);
    // Must come before Connect, which takes the first of the element's contacts.
    element->ApplyPackage(package);
    if (const oPart* part = schematic.Schematic()->FindPart(name))
      element->SetValue(part->GetValue());
    board.GetBoard()->Insert(element);
    if (inSignal)
      Connect(element);
    return element;
  }
  // The element's first contact in a signal of its own.
  void Connect(oElement* element)
  {
    // The signal is named after the element, "N$R8" for R8, so two connected elements don't end up
    // in one signal. The element needs at least one contact, as front() of an empty list is
    // undefined.
    auto* signal = new oSignal(board.GetBoard());
    signal->SetName(QStringLiteral("N$") + element->GetName());
    board.GetBoard()->Insert(signal);
    auto* reference = new oContactRef(signal);
    reference->Set(element, element->GetContacts().front()->ToContact());
    signal->Insert(reference);
  }
  // A new checker is made for each call, so one pair can be changed and checked again in steps.
  // Without a list only the verdict counts.
  bool Consistent() { return cConsistencyChecker(&board, &schematic.drawing, nullptr).RunConsistencyCheck(); }
};

} // namespace

// Each block starts from an empty pair and grows it step by step. A change of the verdict is
// therefore due to the one step before it.
TEST(ConsistencyCheck, PartsAndElementsMustMatchByNameAndFootprint)
{
  {
    tPair pair;
    EXPECT_TRUE(pair.Consistent()) << "two empty sides";
    pair.AddPart(QStringLiteral("R1"), pair.r0805);
    EXPECT_FALSE(pair.Consistent()) << "a part with a footprint and no element";
    oElement* element = pair.AddElement(QStringLiteral("R1"), pair.r0805, false);
    EXPECT_TRUE(pair.Consistent());
    // Name, footprint and value still match here, so the new signal alone turns the verdict.
    pair.Connect(element);
    EXPECT_FALSE(pair.Consistent()) << "a pad in a signal that no net of the schematic gives";
  }
  {
    tPair pair;
    pair.AddPart(QStringLiteral("R1"), pair.r0805);
    pair.AddElement(QStringLiteral("R1"), pair.r1206, false);
    EXPECT_FALSE(pair.Consistent()) << "another footprint";
    // The same pair is checked twice, with the setting as the only change between the two answers.
    // It holds to the end of this block.
    cScopedSetting ignore("Cmd.Replace.IgnoreSchematicInBoard", "1");
    EXPECT_TRUE(pair.Consistent());
  }
  {
    tPair pair;
    // A null package leaves the device without a footprint, which is what frees the part from
    // needing an element.
    pair.AddPart(QStringLiteral("GND"), nullptr);
    EXPECT_TRUE(pair.Consistent()) << "a supply symbol needs no element";
    pair.AddElement(QStringLiteral("GND"), pair.r0805, false);
    EXPECT_FALSE(pair.Consistent()) << "but its element may not have contacts";
  }
  {
    tPair pair;
    // The two elements are tolerated together: FID1 has no contact at all, and R9 has one that is
    // in no signal.
    pair.AddElement(QStringLiteral("FID1"), pair.fiducial, false);
    pair.AddElement(QStringLiteral("R9"), pair.r0805, false);
    EXPECT_TRUE(pair.Consistent()) << "elements of no part that no signal uses";
    pair.AddElement(QStringLiteral("R8"), pair.r0805, true);
    EXPECT_FALSE(pair.Consistent()) << "an element of no part that a signal uses";
  }
  tPair pair;
  // The board is passed in both places, so the second drawing has no schematic to compare with.
  EXPECT_FALSE(cConsistencyChecker(&pair.board, &pair.board, nullptr).RunConsistencyCheck()) << "no schematic";
}

// ---- The fixture pair: a board and its schematic as files ----
//
// consist-base.sch and consist-base.brd describe one design: two sheets, the dual
// amplifier IC1 (gates A and B placed, its supply gate P on request and unplaced, so
// that its pins VCC and GND join their nets implicitly), the supply symbol SUPPLY1, R3
// whose pin 1 joins the pads 1 and 3 in mode "any", the net class "power" on VCC, the
// assembly variant LITE selected on both sides, and the module DIV placed twice as M1
// and M2. Each further pair is the base with differences planted into its text.

namespace {

// A replacement in the text of one of the two files: 's' the schematic, 'b' the board.
struct tPlant {
  // Only 'b' selects the board. Any other character falls to the schematic.
  char file;
  // Matched literally, line breaks included, so a change of layout in the data files can break a
  // plant. An empty replacement deletes the snippet.
  const char* from;
  const char* to;
};

struct tFixture {
  // Comes before the drawings so that it exists while they are loaded and until after they are
  // destroyed.
  cMessageAnswers answers;
  std::unique_ptr<oDrawing> board;
  std::unique_ptr<oDrawing> schematic;
  // The loader's messages for both files, the schematic's first. The tests print it when a drawing
  // fails to load.
  QString report;
};

QString FixtureText(const char* name)
{
  // The path is joined from adjacent string literals at compile time, so KELVO_TEST_DATA_DIR has
  // to be defined as a string literal.
  return QString::fromUtf8(ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/checks/data/") + QLatin1String(name)));
}

// The base pair with the plants; each plant's text must be in its file exactly once.
std::unique_ptr<tFixture> LoadFixture(const std::vector<tPlant>& plants)
{
  QString texts[2] = {FixtureText("consist-base.sch"), FixtureText("consist-base.brd")};
  // The plants are applied in turn, each to the text the ones before it have left. The count is
  // taken on that changed text, so the order within a list matters.
  for (const tPlant& plant : plants) {
    QString& text = texts[plant.file == 'b' ? 1 : 0];
    const QString from = QString::fromUtf8(plant.from);
    // A wrong count is reported but doesn't stop the load: the replacement then changes every
    // occurrence, or none. A fatal assertion can't be used here, as it needs a function returning
    // void.
    EXPECT_EQ(text.count(from), 1) << plant.from;
    text.replace(from, QString::fromUtf8(plant.to));
  }
  auto fixture = std::make_unique<tFixture>();
  QString report;
  // The result may be null. The callers assert both drawings before they use them.
  fixture->schematic.reset(LoadDrawingFromXml(QStringLiteral("consist.sch"), texts[0], &report));
  fixture->report += report;
  // Emptied between the loads, so that the schematic's messages can't be taken over a second time
  // with the board's.
  report.clear();
  fixture->board.reset(LoadDrawingFromXml(QStringLiteral("consist.brd"), texts[1], &report));
  fixture->report += report;
  return fixture;
}

// Passed to RunCheck by reference, because the checker fills the list in place.
struct tRun {
  bool result = false;
  bool mismatch = false;
  cErcErrorList findings;
};

void RunCheck(tFixture& fixture, tRun& run, bool withList)
{
  // Without a list the checker gets a null pointer and run.findings stays empty. The flag for
  // implicit power pins is a member of the checker, so it is read after the run and before the
  // checker goes out of scope.
  cConsistencyChecker checker(fixture.board.get(), fixture.schematic.get(), withList ? &run.findings : nullptr);
  run.result = checker.RunConsistencyCheck();
  run.mismatch = checker.implicitPowerMismatch;
}

// A finding as one line: code, s1 to s6, the sheet, and whether each area is there
// ("S" schematic, "B" board, "-" absent).
QString FindingLine(const cErcError* finding)
{
  // Gives ten fields. In "301|R1||1|1|VCC|GND|.s1|S|B" the code is 301, s1 is R1, s2 is empty, s3
  // and s4 are both 1, s5 and s6 are the nets VCC and GND, the sheet is .s1, and both areas are
  // there.
  QStringList fields{QString::number(finding->GetCode())};
  for (int i = 1; i <= 6; ++i)
    fields << finding->GetTextField(i);
  fields << finding->GetSheet().ToString();
  // Only receives the coordinates. The expected lines depend on whether there is an area and not
  // on where it lies.
  int32_t l, b, r, t;
  fields << (finding->GetSchematicArea(l, b, r, t) ? QStringLiteral("S") : QStringLiteral("-"));
  fields << (finding->GetBoardArea(l, b, r, t) ? QStringLiteral("B") : QStringLiteral("-"));
  return fields.join(QLatin1Char('|'));
}

QStringList FindingLines(const cErcErrorList& findings)
{
  // Keeps the list's order, which makes the order of findings part of what is tested.
  QStringList lines;
  for (const cErcError* finding : findings)
    lines << FindingLine(finding);
  return lines;
}

struct tFindingCase {
  const char* what;
  std::vector<tPlant> plants;
  // Result and mismatch are separate, as a case can pass with mismatch set: an implicit supply pin
  // on another net gives a finding, yet the pair counts as consistent.
  bool result;
  bool mismatch;
  QStringList findings;
  const char* ignoreSetting;  // Cmd.Replace.IgnoreSchematicInBoard, or null for the default
};

// The deletion has to come before the insertion. The other way round the reference would be in the
// text twice when the deletion looks for it, so the count would be 2 and both would be removed.
const tPlant kMoveR1Pad1ToGnd[] = {
  {'b', "<contactref element=\"R1\" pad=\"1\"/>\n", ""},
  {'b', "<signal name=\"GND\">\n", "<signal name=\"GND\">\n<contactref element=\"R1\" pad=\"1\"/>\n"},
};

std::vector<tFindingCase> FindingCases()
{
  // The opening tag of R1, which ends in ">" and not "/>" because the element has content. Each
  // replacement for it has to leave the tag open too.
  const char* r1 = "<element name=\"R1\" library=\"fix\" package=\"R0805\" value=\"10k\" x=\"10\" y=\"30\">";
  // Some rows differ in a detail only. R2 renamed to R9 gives a 305 because a signal still refers
  // to R9, while R1 renamed to R7 gives none, as both its references are deleted. With a third net
  // class added, no 303 is expected. Pad 8 of IC1 moved to GND passes with mismatch set, but the
  // same pad in no signal fails without it. In the widths, 0.4064 mm reads as 16.0mil, since
  // 0.4064 / 0.0254 = 16.
  return {
    {"the base pair", {}, true, false, {}, nullptr},
    {"a pad on GND in the board and on VCC in the schematic",
     {kMoveR1Pad1ToGnd[0], kMoveR1Pad1ToGnd[1]},
     false,
     false,
     {"301|R1||1|1|VCC|GND|.s1|S|B"},
     nullptr},
    {"route \"all\" against \"any\", on another net too",
     {{'b', "<contactref element=\"R3\" pad=\"1\" route=\"any\" routetag=\"G$1.1\"/>\n", ""},
      {'b', "<signal name=\"OUT\">\n", "<signal name=\"OUT\">\n<contactref element=\"R3\" pad=\"1\"/>\n"}},
     false,
     false,
     {"302|R3||1|1|any|all|.s2|S|B"},
     nullptr},
    {"a pad only the board connects",
     {{'b', "<contactref element=\"IC1\" pad=\"6\"/>\n",
       "<contactref element=\"IC1\" pad=\"6\"/>\n<contactref element=\"IC1\" pad=\"2\"/>\n"}},
     false,
     false,
     {"301|IC1|A|I2|2|none|N$1|.s1|-|B"},
     nullptr},
    {"an implicit supply pin on another net",
     {{'b', "<contactref element=\"IC1\" pad=\"8\"/>\n", ""},
      {'b', "<signal name=\"GND\">\n", "<signal name=\"GND\">\n<contactref element=\"IC1\" pad=\"8\"/>\n"}},
     true,
     true,
     {"301|IC1|P|VCC|8|VCC|GND|.s1|-|B"},
     nullptr},
    {"an implicit supply pin's pad in no signal",
     {{'b', "<contactref element=\"IC1\" pad=\"8\"/>\n", ""}},
     false,
     false,
     {"301|IC1|P|VCC|8|VCC|none|.s1|-|B"},
     nullptr},
    {"net classes whose names differ in case only",
     {{'b', "name=\"power\"", "name=\"POWER\""}},
     true,
     false,
     {},
     nullptr},
    {"net classes of other names and widths",
     {{'b', "<class number=\"1\" name=\"power\" width=\"0.4064\"", "<class number=\"1\" name=\"heavy\" width=\"0.5\""}},
     false,
     false,
     {"303|1|Name|power|heavy|||.s0|-|-", "303|1|Width|16.0mil|0.5mm|||.s0|-|-"},
     nullptr},
    {"a different count of net classes, with an element missing and one too many",
     {{'b', "</classes>", "<class number=\"2\" name=\"extra\" width=\"0\" drill=\"0\">\n</class>\n</classes>"},
      {'b', "<element name=\"R2\" library=\"fix\" package=\"R0805\" value=\"4k7\" x=\"10\" y=\"20\"/>\n",
       "<element name=\"R9\" library=\"fix\" package=\"R0805\" value=\"4k7\" x=\"10\" y=\"20\"/>\n"},
      {'b', "<contactref element=\"R2\" pad=\"2\"/>\n", "<contactref element=\"R9\" pad=\"2\"/>\n"},
      {'b', "<contactref element=\"R2\" pad=\"1\"/>\n", ""}},
     false,
     false,
     {"304|R2||||||.s1|S|-", "305|R9||||||.s0|-|B"},
     nullptr},
    {"an element missing",
     {{'b', r1, "<element name=\"R7\" library=\"fix\" package=\"R0805\" value=\"10k\" x=\"10\" y=\"30\">"},
      {'b', "<contactref element=\"R1\" pad=\"1\"/>\n", ""},
      {'b', "<contactref element=\"R1\" pad=\"2\"/>\n", ""}},
     false,
     false,
     {"304|R1||||||.s1|S|-"},
     nullptr},
    {"an element of no part in a signal",
     {{'b', "</elements>", "<element name=\"R9\" library=\"fix\" package=\"R0805\" value=\"\" x=\"5\" y=\"5\"/>\n</elements>"},
      {'b', "<signal name=\"SIG\">\n", "<signal name=\"SIG\">\n<contactref element=\"R9\" pad=\"1\"/>\n"}},
     false,
     false,
     {"305|R9||||||.s0|-|B"},
     nullptr},
    {"an element of no part in no signal",
     {{'b', "</elements>", "<element name=\"R9\" library=\"fix\" package=\"R0805\" value=\"\" x=\"5\" y=\"5\"/>\n</elements>"}},
     true,
     false,
     {},
     nullptr},
    {"another package",
     {{'b', r1, "<element name=\"R1\" library=\"fix\" package=\"R3\" value=\"10k\" x=\"10\" y=\"30\">"}},
     false,
     false,
     {"306|R1|R0805|fix.lbr|R3|fix.lbr||.s1|S|B"},
     nullptr},
    {"another package, told to ignore packages",
     {{'b', r1, "<element name=\"R1\" library=\"fix\" package=\"R3\" value=\"10k\" x=\"10\" y=\"30\">"}},
     true,
     false,
     {},
     "1"},
    {"pads for a device without package, told to ignore packages",
     {{'b', "</elements>",
       "<element name=\"SUPPLY1\" library=\"fix\" package=\"R0805\" value=\"GND\" x=\"5\" y=\"5\"/>\n</elements>"}},
     false,
     false,
     {"306|SUPPLY1|''|''|R0805|fix.lbr||.s1|S|B"},
     "1"},
    {"a 3D package on the board only",
     {{'b', "</packages>\n</library>",
       "</packages>\n<packages3d>\n<package3d name=\"R-3D\" urn=\"urn:velm.kelvo:package:77/1\" type=\"model\">\n"
       "<packageinstances>\n<packageinstance name=\"R0805\"/>\n</packageinstances>\n</package3d>\n</packages3d>\n"
       "</library>"},
      {'b', r1,
       "<element name=\"R1\" library=\"fix\" package=\"R0805\" package3d_urn=\"urn:velm.kelvo:package:77/1\" "
       "value=\"10k\" x=\"10\" y=\"30\">"}},
     false,
     false,
     {"313|R1|''|''|R-3D|fix.lbr||.s1|S|B"},
     nullptr},
    {"an override on the board only",
     {{'b', r1,
       "<element name=\"R1\" library=\"fix\" package=\"R0805\" override_package_urn=\"urn:velm.kelvo:package:9/2\" "
       "value=\"10k\" x=\"10\" y=\"30\">"}},
     false,
     false,
     {"314|R1||||urn:velm.kelvo:package:9/2||.s1|S|B"},
     nullptr},
    {"another value",
     {{'b', r1, "<element name=\"R1\" library=\"fix\" package=\"R0805\" value=\"22k\" x=\"10\" y=\"30\">"}},
     false,
     false,
     {"307|R1|10k|22k||||.s1|S|B"},
     nullptr},
    {"not populated on the board",
     {{'b', r1, "<element name=\"R1\" library=\"fix\" package=\"R0805\" value=\"10k\" x=\"10\" y=\"30\" populate=\"no\">"}},
     false,
     false,
     {"308|R1|1|0||||.s1|S|B"},
     nullptr},
    {"a module part's attribute missing on one of its elements",
     {{'b', "<attribute name=\"TOL\" value=\"1%\" x=\"50\" y=\"30\" size=\"1.27\" layer=\"27\" display=\"off\"/>\n", ""}},
     false,
     false,
     {"311|TOL|R5|||||DIV.m1|S|B"},
     nullptr},
    {"an attribute of another value",
     {{'b', "<attribute name=\"TOL\" value=\"5%\"", "<attribute name=\"TOL\" value=\"10%\""}},
     false,
     false,
     {"312|TOL|R1|5%|10%|||.s1|S|B"},
     nullptr},
    {"a signal of another class",
     {{'b', "<signal name=\"SIG\">", "<signal name=\"SIG\" class=\"1\">"}},
     false,
     false,
     {"309|SIG|0|1||||.s1|S|-"},
     nullptr},
    {"another assembly variant selected on the board",
     {{'b', "<variantdef name=\"LITE\" current=\"yes\"/>\n<variantdef name=\"FULL\"/>",
       "<variantdef name=\"LITE\"/>\n<variantdef name=\"FULL\" current=\"yes\"/>"}},
     false,
     false,
     {"310|LITE|FULL|||||.s0|-|-"},
     nullptr},
    {"another footprint and another value: no connection is compared",
     {{'b', r1, "<element name=\"R1\" library=\"fix\" package=\"R3\" value=\"22k\" x=\"10\" y=\"30\">"},
      kMoveR1Pad1ToGnd[0],
      kMoveR1Pad1ToGnd[1]},
     false,
     false,
     {"306|R1|R0805|fix.lbr|R3|fix.lbr||.s1|S|B", "307|R1|10k|22k||||.s1|S|B"},
     nullptr},
  };
}

} // namespace

// Each case is checked twice on the same loaded pair, with a list and without. Verdict and flag
// must agree both times, so the first check may not leave anything behind that alters the second.
TEST(ConsistencyCheck, FixturePairsGiveTheirFindingsAndResults)
{
  for (const tFindingCase& c : FindingCases()) {
    SCOPED_TRACE(c.what);
    // A null in the table is turned into an explicit "0", so that the outcome doesn't hang on a
    // value set elsewhere.
    cScopedSetting ignore("Cmd.Replace.IgnoreSchematicInBoard", c.ignoreSetting ? c.ignoreSetting : "0");
    std::unique_ptr<tFixture> fixture = LoadFixture(c.plants);
    // Fatal, because the checks below make no sense without both drawings. It ends the whole test,
    // so later cases are not run.
    ASSERT_TRUE(fixture->board && fixture->board->GetBoard()) << fixture->report.toStdString();
    ASSERT_TRUE(fixture->schematic && fixture->schematic->GetSchematic()) << fixture->report.toStdString();
    tRun listed;
    RunCheck(*fixture, listed, true);
    EXPECT_EQ(listed.result, c.result);
    EXPECT_EQ(listed.mismatch, c.mismatch);
    // Comparing the joined lines covers number, order and content at once, and a failure prints
    // both lists in full.
    EXPECT_EQ(FindingLines(listed.findings).join(QLatin1Char('\n')).toStdString(),
              c.findings.join(QLatin1Char('\n')).toStdString());
    // The list only decides whether findings are made.
    tRun bare;
    RunCheck(*fixture, bare, false);
    EXPECT_EQ(bare.result, c.result);
    EXPECT_EQ(bare.mismatch, c.mismatch);
  }
}

// Shows that a check can change the board: it rewrites the tag of a contact reference, even when
// no list is given.
TEST(ConsistencyCheck, AStaleAnyTagIsBroughtIntoFormWithoutAListAndOnce)
{
  // Only pad 3 of R3 loses its tag; the reference at pad 1 keeps "G$1.1" and shows which tag the
  // two have to share.
  std::unique_ptr<tFixture> fixture =
      LoadFixture({{'b', "<contactref element=\"R3\" pad=\"3\" route=\"any\" routetag=\"G$1.1\"/>",
                    "<contactref element=\"R3\" pad=\"3\" route=\"any\"/>"}});
  ASSERT_TRUE(fixture->board && fixture->board->GetBoard()) << fixture->report.toStdString();
  oBoard* board = fixture->board->GetBoard();
  // Points into the loaded board and is read again after each check, so the test relies on the
  // check altering this reference in place.
  const oContactRef* stale = nullptr;
  // The iterator takes a list that isn't const, though this loop only reads it. Signal N$1 must
  // exist, as the result of FindSignal is used unchecked.
  for (cObjectListIterator it(const_cast<cObjectList&>(board->FindSignal(QStringLiteral("N$1"))->GetChildren()));
       oAny* child = it.Current(); it.Next())
    if (const oContactRef* reference = child->ToContactRef())
      if (reference->GetElement()->GetName() == QLatin1String("R3") && reference->GetContact()->GetName() == "3")
        stale = reference;
  ASSERT_TRUE(stale);
  // The tag is neither the right one nor empty after loading. Without these two assertions the
  // test could pass with nothing to repair.
  ASSERT_NE(stale->GetRouteTag(), QStringLiteral("G$1.1")) << "the reader marks a missing tag";
  ASSERT_FALSE(stale->GetRouteTag().isEmpty());

  tRun first;
  RunCheck(*fixture, first, false);
  EXPECT_TRUE(first.result);
  EXPECT_EQ(stale->GetRouteTag(), QStringLiteral("G$1.1"));
  // The second check has a list and must find nothing, which shows that the first one has already
  // settled the tag.
  tRun second;
  RunCheck(*fixture, second, true);
  EXPECT_TRUE(second.result);
  EXPECT_TRUE(second.findings.empty()) << FindingLines(second.findings).join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(stale->GetRouteTag(), QStringLiteral("G$1.1"));
}

TEST(ConsistencyCheck, TheIgnoreSettingIsStoredWhenMissing)
{
  std::unique_ptr<tFixture> fixture = LoadFixture({});
  // A null value takes the setting away, as the next line asserts. This is done after loading, so
  // only the check can put it back.
  cScopedSetting missing("Cmd.Replace.IgnoreSchematicInBoard", nullptr);
  ASSERT_FALSE(KelvoRc.Contains(QStringLiteral("Cmd.Replace.IgnoreSchematicInBoard")));
  tRun run;
  RunCheck(*fixture, run, false);
  EXPECT_TRUE(run.result);
  // The check itself has written the default, "0".
  EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Cmd.Replace.IgnoreSchematicInBoard")), QStringLiteral("0"));
}

TEST(ConsistencyCheck, WithoutABoardOrASchematicThePairIsInconsistentAndNothingIsReported)
{
  std::unique_ptr<tFixture> fixture = LoadFixture({});
  // The same drawing is passed in both places: first the board, so that the schematic is lacking,
  // then the schematic, so that the board is.
  for (bool boardFirst : {true, false}) {
    oDrawing* drawing = boardFirst ? fixture->board.get() : fixture->schematic.get();
    cErcErrorList findings;
    cConsistencyChecker checker(drawing, drawing, &findings);
    EXPECT_FALSE(checker.RunConsistencyCheck());
    EXPECT_FALSE(checker.implicitPowerMismatch);
    EXPECT_TRUE(findings.empty());
  }
}

TEST(ConsistencyCheck, ABoardMadeFromTheFixtureSchematicIsConsistentWithIt)
{
  std::unique_ptr<tFixture> fixture = LoadFixture({});
  ASSERT_TRUE(fixture->schematic && fixture->schematic->GetSchematic()) << fixture->report.toStdString();
  // The board's path lies in a temporary folder, which is removed at the end of the test.
  QTemporaryDir folder;
  cSch2Brd run(fixture->schematic.get());
  // The test owns the created board. It is declared after the object that made it and is therefore
  // destroyed first.
  std::unique_ptr<oDrawing> created(run.CreateBoard(QDir(folder.path()).filePath(QStringLiteral("consist.brd"))));
  ASSERT_TRUE(created && created->GetBoard());
  cErcErrorList findings;
  cConsistencyChecker checker(created.get(), fixture->schematic.get(), &findings);
  EXPECT_TRUE(checker.RunConsistencyCheck());
  EXPECT_FALSE(checker.implicitPowerMismatch);
  EXPECT_TRUE(findings.empty()) << FindingLines(findings).join(QLatin1Char('\n')).toStdString();
}

TEST(ConsistencyCheck, LinkingTheFixturePairPairsOnlyAConsistentPair)
{
  // Compared word for word with the message shown, so a change of its wording has to be made here
  // too.
  const QString warning = QStringLiteral(
      "Board and schematic are not consistent!\n\nNo forward-/backannotation will be performed!\n\n"
      "Use the ERC command to get a detailed error report.");
  for (bool planted : {false, true}) {
    SCOPED_TRACE(planted ? "a pad on another signal" : "the base pair");
    std::unique_ptr<tFixture> fixture =
        planted ? LoadFixture({kMoveR1Pad1ToGnd[0], kMoveR1Pad1ToGnd[1]}) : LoadFixture({});
    ASSERT_TRUE(fixture->board && fixture->schematic) << fixture->report.toStdString();
    // Both files get the same folder and base name, differing only in the suffix.
    fixture->board->SetFilePath(QStringLiteral("/p/consist.brd"));
    fixture->schematic->SetFilePath(QStringLiteral("/p/consist.sch"));
    cDrawWindow boardWindow;
    cDrawWindow schematicWindow;
    boardWindow.SetDrawing(fixture->board.get());
    schematicWindow.SetDrawing(fixture->schematic.get());
    {
      // The project has a block of its own, so it ends while the windows and the drawings still
      // exist.
      oProject project;
      project.SetSchematic(fixture->schematic.get());
      project.SetBoard(fixture->board.get());
      EXPECT_EQ(project.IsActive(), !planted);
      // The consistent pair must link without a message, and the planted one must give this
      // warning once and nothing else.
      EXPECT_EQ(fixture->answers.Texts().join(QLatin1Char('|')).toStdString(),
                planted ? warning.toStdString() : std::string());
      // Both drawings are taken out before the project is destroyed, because the fixture owns them
      // and deletes them itself.
      project.SetBoard(nullptr);
      project.SetSchematic(nullptr);
    }
  }
}
