/*
 * Checks that the autorouter's pass parameters keep their values through every form they take: the
 * list in memory, the text control file, the XML pass elements and the binary job block. Most
 * tests change a few values in a pass list, write it, read it into a second cArParams and compare
 * whole records byte by byte. Texts with defaults are spelled out by hand, so a change on the
 * writing and the reading side together still shows. The general values (grid, via shape,
 * directions) count in the first record alone, so comparisons copy that block over before looking
 * at later records. The PreparePass tests follow a pass from the list into the working record,
 * where costs are scaled to the grid and layers are put into router order.
 */
#include "autorouter/arparams.h"
#include "file_contents.h"
#include "files.h"
#include "message_answers.h"
#include "model/parsexml.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <vector>

namespace ArParamsTest {

// The control file of the three basic passes with every default, written out by hand
// without the extended keys: the outer layers' automatic direction reads "*".
QString DefaultControlFile()
{
  // The text is compared byte for byte, so blanks count: a key is padded to 16 characters before
  // the equals sign, and a number is right-aligned in four places after it.
  QString text = QStringLiteral("; Kelvo Autorouter Control File\n\n[Default]\n\n"
                                "  RoutingGrid     = 50mil\n\n"
                                "  ; Trace Parameters:\n\n"
                                "  tpViaShape      = round\n\n"
                                "  ; Preferred Directions:\n\n"
                                "  PrefDir.1       = *\n");
  // Layers are numbered from 1 in the file and from 0 in PrefDir. Two loops are needed because a
  // two-digit layer takes one blank less to keep the equals signs in one column.
  for (int layer = 2; layer <= 9; ++layer)
    text += QStringLiteral("  PrefDir.%1       = 0\n").arg(layer);
  for (int layer = 10; layer <= 15; ++layer)
    text += QStringLiteral("  PrefDir.%1      = 0\n").arg(layer);
  text += QStringLiteral("  PrefDir.16      = *\n\n"
                         "  Active          =    1\n"
                         "  ; Cost Factors:\n\n"
                         "  cfVia           =    8\n"
                         "  cfNonPref       =    5\n"
                         "  cfChangeDir     =    2\n"
                         "  cfOrthStep      =    2\n"
                         "  cfDiagStep      =    3\n"
                         "  cfExtdStep      =    0\n"
                         "  cfBonusStep     =    1\n"
                         "  cfMalusStep     =    1\n"
                         "  cfPadImpact     =    4\n"
                         "  cfSmdImpact     =    4\n"
                         "  cfBusImpact     =    0\n"
                         "  cfHugging       =    3\n"
                         "  cfAvoid         =    4\n"
                         "  cfPolygon       =   10\n\n"
                         "  cfBase.1        =    0\n");
  // The same split at layer 10 as for the directions. Inner layers cost 1 by default, the outer
  // layers 1 and 16 cost 0.
  for (int layer = 2; layer <= 9; ++layer)
    text += QStringLiteral("  cfBase.%1        =    1\n").arg(layer);
  for (int layer = 10; layer <= 15; ++layer)
    text += QStringLiteral("  cfBase.%1       =    1\n").arg(layer);
  // Default is written in full and the other sections give an include plus what differs from it.
  // Follow-me and Busses include Route, which stands further down, so the reader has to find
  // sections that come later in the file. Busses lists four values because those are the ones in
  // which its defaults differ from Route's.
  text += QStringLiteral("  cfBase.16       =    0\n\n"
                         "  ; Maximum Number of...:\n\n"
                         "  mnVias          =   20\n"
                         "  mnSegments      = 9999\n"
                         "  mnExtdSteps     = 9999\n"
                         "  mnRipupLevel    =   10\n"
                         "  mnRipupSteps    =  100\n"
                         "  mnRipupTotal    =  100\n\n"
                         "[Follow-me]\n\n  @Route\n\n  Active          =    1\n\n"
                         "[Busses]\n\n  @Route\n\n  Active          =    1\n"
                         "  cfNonPref       =    4\n"
                         "  cfBusImpact     =    4\n"
                         "  cfHugging       =    0\n"
                         "  mnVias          =    0\n\n"
                         "[Route]\n\n  @Default\n\n  Active          =    1\n\n");
  return text;
}

// Compares all bytes of the record, so index, Active and stamp count as well as the costs. A field
// added to the record is covered without a change here, but any padding bytes would be compared
// too.
bool SameRecord(const tArPassParams& a, const tArPassParams& b) { return std::memcmp(&a, &b, sizeof(a)) == 0; }

// Googletest builds a new fixture object for each test, so every test starts with an empty
// directory of its own, a count of 0 and no messages.
class ArParamsFiles : public ::testing::Test {
protected:
  // Stores the text as UTF-8 under a new name, "pass 1.ctl", "pass 2.ctl" and so on, and returns
  // the path. The path is needed afterwards because messages about the file begin with it.
  QString Write(const QString& text)
  {
    const QString path = dir.filePath(QStringLiteral("pass %1.ctl").arg(++count));
    EXPECT_TRUE(WriteFileBytes(path, text.toUtf8()));
    return path;
  }
  QTemporaryDir dir;
  int count = 0;
  // Collects the messages raised during the test. A test that reads several files has to clear it
  // in between, or an earlier file's message would count for the next one.
  cMessageAnswers messages;
};

} // namespace ArParamsTest

using namespace ArParamsTest;

// SetPassDefaults fills the working record, not the list. Index 0, the Default pass, gets the same
// values as index 4, Optimize1, not those of Route: cfVia 99 and mnRipupLevel 0 instead of 8 and
// 10. From index 5 on cfNonPref is 0, and cfChangeDir rises from 6 over 8 to 25.
TEST(ArPassRecord, DefaultsByIndexFollowTheTable)
{
  cArParams params;
  struct Case {
    int index;
    int cfVia, cfNonPref, cfChangeDir, cfExtdStep, cfHugging, cfPadImpact, cfBonusStep, cfBusImpact;
    uint32_t mnVias, mnExtdSteps, mnRipupLevel;
  } cases[] = {
      {1, 8, 5, 2, 0, 3, 4, 1, 0, 20, 9999, 10},  {2, 8, 4, 2, 0, 0, 4, 1, 4, 0, 9999, 10},
      {3, 8, 5, 2, 0, 3, 4, 1, 0, 20, 9999, 10},  {0, 99, 5, 2, 10, 1, 4, 1, 0, 20, 1, 0},
      {4, 99, 5, 2, 10, 1, 4, 1, 0, 20, 1, 0},    {5, 99, 0, 6, 0, 0, 2, 2, 0, 20, 1, 0},
      {6, 99, 0, 8, 0, 0, 0, 2, 0, 20, 1, 0},     {9, 99, 0, 25, 0, 0, 0, 2, 0, 20, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    params.WorkingRecord().RoutingGrid = 12345;
    params.SetPassDefaults(c.index);
    const tArPassParams& r = params.WorkingRecord();
    EXPECT_EQ(r.index, c.index);
    EXPECT_EQ(r.Active, 1);
    EXPECT_EQ(r.stamp, kArPassStamp);
    EXPECT_EQ(r.RoutingGrid, 12345) << "the general values are not pass defaults";
    EXPECT_EQ(r.cfVia, c.cfVia);
    EXPECT_EQ(r.cfNonPref, c.cfNonPref);
    EXPECT_EQ(r.cfChangeDir, c.cfChangeDir);
    EXPECT_EQ(r.cfExtdStep, c.cfExtdStep);
    EXPECT_EQ(r.cfHugging, c.cfHugging);
    EXPECT_EQ(r.cfPadImpact, c.cfPadImpact);
    // Pad and SMD impact have one column in the table, and so have bonus and malus step, because
    // their defaults are equal in each row.
    EXPECT_EQ(r.cfSmdImpact, c.cfPadImpact);
    EXPECT_EQ(r.cfBonusStep, c.cfBonusStep);
    EXPECT_EQ(r.cfMalusStep, c.cfBonusStep);
    EXPECT_EQ(r.cfBusImpact, c.cfBusImpact);
    EXPECT_EQ(r.mnVias, c.mnVias);
    EXPECT_EQ(r.mnExtdSteps, c.mnExtdSteps);
    EXPECT_EQ(r.mnRipupLevel, c.mnRipupLevel);
    EXPECT_EQ(r.PrefDir[0], ardAutomatic);
    EXPECT_EQ(r.PrefDir[7], ardNotRouted);
    EXPECT_EQ(r.cfBase[15], 0);
    EXPECT_EQ(r.cfBase[1], 1);
  }
}

// An optimize pass number is its index less 3, so index 41 is Optimize38, the last name accepted.
// Names are matched with their case, and a name outside the set gives -1.
TEST(ArPassRecord, NamesAndListBuilding)
{
  EXPECT_EQ(GetPassName(0), "Default");
  EXPECT_EQ(GetPassName(1), "Follow-me");
  EXPECT_EQ(GetPassName(2), "Busses");
  EXPECT_EQ(GetPassName(3), "Route");
  EXPECT_EQ(GetPassName(4), "Optimize1");
  EXPECT_EQ(GetPassName(41), "Optimize38");
  EXPECT_EQ(PassIndexOfName(QStringLiteral("Optimize38")), 41);
  EXPECT_EQ(PassIndexOfName(QStringLiteral("Optimize39")), -1);
  EXPECT_EQ(PassIndexOfName(QStringLiteral("route")), -1);

  cArParams params;
  // The argument chooses between the three basic passes (true) and those plus Optimize1 to
  // Optimize4 (false), which makes seven. Default has no record of its own in the list, so the
  // first record has index 1 and a position is one less than the index.
  params.InitPasses(false);
  ASSERT_EQ(params.GetPasses().size(), 7u);
  for (int i = 0; i < 7; ++i)
    EXPECT_EQ(params.GetPasses()[i].index, i + 1);
  params.InitPasses(false);
  EXPECT_EQ(params.GetPasses().size(), 7u) << "a list that has passes only gets the basic ones";

  // AddPass keeps the list sorted by index whatever the order of the calls, and it does not drop
  // duplicates: adding 5, 2, 3, 2 gives 2, 2, 3, 5.
  tArPassList list;
  params.AddPass(list, 5);
  params.AddPass(list, 2);
  params.AddPass(list, 3);
  params.AddPass(list, 2);
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[0].index, 2);
  EXPECT_EQ(list[1].index, 2);
  EXPECT_EQ(list[2].index, 3);
  EXPECT_EQ(list[3].index, 5);
}

// GetPass takes a pass index, not a position: index 3 is found at list[2]. The record it returns
// joins that pass's costs with the general block of list[0], so the grid of 1 set in list[2] must
// not come through.
TEST(ArPassRecord, GetPassOverlaysTheFirstRecordsGeneralBlock)
{
  cArParams params;
  params.InitPasses(true);
  tArPassList& list = params.Passes();
  list[0].RoutingGrid = 203200;
  list[0].PrefDir[3] = ardVertical;
  list[0].viaDrill = 77;
  list[2].RoutingGrid = 1;
  list[2].cfVia = 42;
  tArPassParams record;
  ASSERT_TRUE(params.GetPass(3, record));
  EXPECT_EQ(record.RoutingGrid, 203200);
  EXPECT_EQ(record.PrefDir[3], ardVertical);
  EXPECT_EQ(record.viaDrill, 77);
  EXPECT_EQ(record.cfVia, 42) << "the pass's own values stay";
  // The basic list ends at Route, so index 4 is not found and the result is false.
  EXPECT_FALSE(params.GetPass(4, record));
}

// One millimetre is 320000 units and one mil 8128, so 0.5mm gives 160000 and 10mil gives 81280. A
// bare number is in mil.
TEST(ArLengths, ParseAndFormat)
{
  struct Parse {
    // The result is a whole number of units while exact keeps the fraction: "0.01" is 81.28 units
    // and returns 81. A suffix counts only when it follows the number directly, so "10 mm" reads
    // as 10 mil. Negative lengths are parsed as well, so a range check is left to the caller.
    const char* text;
    int result;
    double exact;
  } parses[] = {
      {"0.5mm", 160000, 160000}, {"10", 81280, 81280},   {"10mil", 81280, 81280}, {" 1e1mil", 81280, 81280},
      {"10 mm", 81280, 81280},   {"0.01", 81, 81.28},    {"-1mm", -320000, -320000},
  };
  for (const Parse& p : parses) {
    SCOPED_TRACE(p.text);
    double exact = 0;
    EXPECT_EQ(ParseLength(QString::fromLatin1(p.text), &exact), p.result);
    EXPECT_DOUBLE_EQ(exact, p.exact);
  }
  // INT_MIN is the return value for text that is no length; 0 or -1 would not do, since both can
  // be real lengths.
  for (const char* bad : {"10mils", "5um", "1mmx", "abc", "1 mil"}) {
    SCOPED_TRACE(bad);
    // QByteArray compares the characters. Comparing the bare pointer with the literal would
    // compare addresses.
    if (QByteArray(bad) == "1 mil")
      EXPECT_EQ(ParseLength(QString::fromLatin1(bad), nullptr), 8128) << "a suffix after a blank is mil";
    else
      EXPECT_EQ(ParseLength(QString::fromLatin1(bad), nullptr), INT_MIN);
  }
  // The unit is picked by value, not remembered from the input: 406400 is written as 50mil
  // although it is also 1.27mm, and 320000 as 1mm because in mil it would be 39.37 and more
  // digits. Zero is written in mil.
  struct Format {
    double value;
    const char* text;
  } formats[] = {{406400, "50mil"}, {320000, "1mm"}, {6400, "0.02mm"}, {0, "0mil"}, {81.28, "0.01mil"}, {160000, "0.5mm"}};
  for (const Format& f : formats)
    EXPECT_EQ(FormatLengthMmMil(f.value), QString::fromLatin1(f.text)) << f.value;
}

// The seven characters and their codes are checked in both directions, since files hold the
// character and records hold the code.
TEST(ArLengths, DirectionCharacters)
{
  const struct {
    const char* text;
    int code;
  } directions[] = {{"-", 10}, {"|", 8}, {"/", 12}, {"\\", 14}, {"*", 0}, {"0", 2}, {"a", 16}};
  for (const auto& d : directions) {
    // The start value 99 is no direction code, so it shows whether ParseDirection wrote to its
    // result. On a refused text it must still be there, because a caller may pass a field that
    // already holds a valid direction.
    uint8_t code = 99;
    ASSERT_TRUE(ParseDirection(QString::fromLatin1(d.text), code)) << d.text;
    EXPECT_EQ(code, d.code);
    EXPECT_EQ(DirectionChar(code), d.text[0]);
  }
  for (const char* bad : {"", "x", "--", "A"}) {
    uint8_t code = 99;
    EXPECT_FALSE(ParseDirection(QString::fromLatin1(bad), code)) << bad;
    EXPECT_EQ(code, 99);
  }
  uint8_t code = 99;
  EXPECT_FALSE(ParseDirection(QString(QChar(0x2014)), code)) << "a character beyond Latin-1";
  // A code that has no character is written as '-', which the reader takes as horizontal.
  EXPECT_EQ(DirectionChar(3), '-') << "a code outside the table";
}

TEST_F(ArParamsFiles, ReadControlFileCases)
{
  struct Case {
    const char* name;
    QString text;
    bool extended;
    int badLine; // 0: the read succeeds
    // Left null for texts that must be refused; the loop below calls it for accepted texts alone,
    // as calling an empty std::function throws.
    std::function<void(const tArPassList&)> check;
  };
  const QString head = QStringLiteral("[Default]\n  RoutingGrid = 50mil\n  cfVia = 30\n");
  // The number cases sit on both sides of the field limits: 2147483647 is the largest cfVia,
  // 4294967295 the largest mnVias, 99 the largest cfBase. The values beyond are chosen for what
  // wrapping to 32 bits would make of them: 4294967295 would become -1, 4294967296 would become 0,
  // and -4294967295 would become 1 and look like a valid cost.
  const std::vector<Case> cases = {
      {"only Default", QStringLiteral("[Default]\n  cfVia = 30\n  PrefDir.3 = |\n"), false, 0,
       [](const tArPassList& list) {
         // An ASSERT inside a check leaves just the lambda. It still protects the indexing below
         // it, and the loop goes on with the next case.
         ASSERT_EQ(list.size(), 3u);
         EXPECT_EQ(list[0].cfVia, 8);
         EXPECT_EQ(list[1].cfBusImpact, 4);
         EXPECT_EQ(list[2].cfVia, 8) << "Default is read only through @Default";
         // The direction in [Default] is lost for the same reason as its cfVia: no section
         // includes it, so layer 3 stays not routed.
         EXPECT_EQ(list[0].PrefDir[2], ardNotRouted);
       }},
      {"Optimize1 and Optimize3", head + QStringLiteral("[Route]\n@Default\n[Optimize1]\n@Route\n[Optimize3]\n@Route\n"),
       false, 0,
       [](const tArPassList& list) {
         // The list ends with Optimize1: the text has no Optimize2, and the Optimize3 after that
         // gap gets no record.
         ASSERT_EQ(list.size(), 4u);
         EXPECT_EQ(list[3].index, 4);
         EXPECT_EQ(list[2].cfVia, 30);
         // The 30 arrives in two steps: Optimize1 includes Route, which includes Default. Without
         // the include it would have its own default, 99.
         EXPECT_EQ(list[3].cfVia, 30);
       }},
      {"Active 0", QStringLiteral("[Follow-me]\nActive = 0\n[Busses]\nActive = 0\n[Route]\nActive = 0\n[Optimize1]\nActive=0\n"),
       false, 0,
       [](const tArPassList& list) {
         ASSERT_EQ(list.size(), 4u);
         // Active = 0 takes effect for Busses and Optimize1, while Follow-me and Route stay active
         // whatever their sections say.
         EXPECT_EQ(list[0].Active, 1);
         EXPECT_EQ(list[1].Active, 0);
         EXPECT_EQ(list[2].Active, 1);
         EXPECT_EQ(list[3].Active, 0);
       }},
      {"PrefDir a without extended", QStringLiteral("[Route]\n  PrefDir.1 = a\n"), false, 2, nullptr},
      {"PrefDir a with extended", QStringLiteral("[Route]\n  PrefDir.1 = a\n  PrefDir.2 = -\n"), true, 0,
       [](const tArPassList& list) {
         EXPECT_EQ(list[0].PrefDir[0], ardAutomatic);
         EXPECT_EQ(list[0].PrefDir[1], ardHorizontal) << "the Route section's general block goes to the first record";
       }},
      {"PrefDir.17", QStringLiteral("[Route]\n  PrefDir.17 = -\n"), true, 2, nullptr},
      {"PrefDir.0", QStringLiteral("[Busses]\n\n  PrefDir.0 = -\n"), true, 3, nullptr},
      {"cfBase 99", QStringLiteral("[Route]\n  cfBase.4 = 99\n"), false, 0,
       [](const tArPassList& list) { EXPECT_EQ(list[2].cfBase[3], 99); }},
      {"cfBase 100", QStringLiteral("[Route]\n  cfBase.4 = 100\n"), false, 2, nullptr},
      {"cfVia -1", QStringLiteral("[Route]\n  cfVia = -1\n"), false, 2, nullptr},
      // A number beyond its field would be stored wrapped: refused like a negative one.
      {"cfVia 2147483647", QStringLiteral("[Route]\n  cfVia = 2147483647\n"), false, 0,
       [](const tArPassList& list) { EXPECT_EQ(list[2].cfVia, 2147483647); }},
      {"cfVia 2147483648", QStringLiteral("[Route]\n  cfVia = 2147483648\n"), false, 2, nullptr},
      {"cfVia 4294967295", QStringLiteral("[Route]\n\n  cfVia = 4294967295\n"), false, 3, nullptr},
      {"cfVia 99999999999", QStringLiteral("[Route]\n  cfVia = 99999999999\n"), false, 2, nullptr},
      {"cfVia beyond 64 bits", QStringLiteral("[Route]\n  cfVia = 99999999999999999999999\n"), false, 2, nullptr},
      {"mnVias 4294967295", QStringLiteral("[Route]\n  mnVias = 4294967295\n"), false, 0,
       [](const tArPassList& list) { EXPECT_EQ(list[2].mnVias, 4294967295u); }},
      {"mnVias 4294967296", QStringLiteral("[Route]\n  mnVias = 4294967296\n"), false, 2, nullptr},
      {"Active 4294967296", QStringLiteral("[Busses]\n  Active = 4294967296\n"), false, 2, nullptr},
      {"AutoGrid 2147483648", QStringLiteral("[Route]\n  AutoGrid = 2147483648\n"), true, 2, nullptr},
      {"cfBase -4294967295", QStringLiteral("[Route]\n  cfBase.4 = -4294967295\n"), false, 2, nullptr},
      {"cfVia x", QStringLiteral("[Route]\n  cfVia = x\n"), false, 0,
       [](const tArPassList& list) { EXPECT_EQ(list[2].cfVia, 0); }},
      {"tpViaShape r", QStringLiteral("[Route]\n  tpViaShape = r\n"), false, 0,
       [](const tArPassList& list) { EXPECT_EQ(list[0].tpViaShape, arvRound); }},
      {"tpViaShape Oct", QStringLiteral("[Route]\n  tpViaShape = Oct\n"), false, 0,
       [](const tArPassList& list) { EXPECT_EQ(list[0].tpViaShape, arvOctagon); }},
      {"tpViaShape square", QStringLiteral("[Route]\n  tpViaShape = square\n"), false, 2, nullptr},
      {"RoutingGrid 0.5mm", QStringLiteral("[Route]\n  RoutingGrid = 0.5mm\n"), false, 0,
       [](const tArPassList& list) { EXPECT_EQ(list[0].RoutingGrid, 160000); }},
      {"RoutingGrid 10", QStringLiteral("[Route]\n  RoutingGrid = 10\n"), false, 0,
       [](const tArPassList& list) { EXPECT_EQ(list[0].RoutingGrid, 81280); }},
      {"RoutingGrid 10mils", QStringLiteral("[Route]\n  RoutingGrid = 10mils\n"), false, 2, nullptr},
      {"RoutingGrid 5um", QStringLiteral("[Route]\n  RoutingGrid = 5um\n"), false, 2, nullptr},
      {"AutoGrid without extended", QStringLiteral("[Route]\n  AutoGrid = 0\n"), false, 2, nullptr},
      {"AutoGrid with extended", QStringLiteral("[Route]\n  AutoGrid = 0\n  Efforts = 3\n"), true, 0,
       [](const tArPassList& list) {
         // AutoGrid, Efforts and VorUdodadVariant are the extended keys. The same AutoGrid line
         // without the extended flag is refused, as the case before this one shows.
         EXPECT_EQ(list[0].AutoGrid, 0);
         EXPECT_EQ(list[0].Efforts, 3);
         EXPECT_EQ(list[0].VorUdodadVariant, 7) << "a value no line set comes from the list replaced";
       }},
      {"legacy keys", QStringLiteral("[Route]\n  mdWireWire = 8mil\n  tpViaDiameter = 1mm\n"), false, 0,
       [](const tArPassList& list) { EXPECT_EQ(list.size(), 3u); }},
      {"unknown key", QStringLiteral("[Route]\n  cfWhatever = 1\n"), false, 2, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share the one fixture object, so messages of the last case have to go before the
    // next read.
    messages.Clear();
    cArParams params;
    params.InitPasses(true);
    tArPassList list = params.GetPasses();
    // Two marker values that are not defaults. The 7 shows that an accepted file leaves a general
    // value alone when no line sets it; the 55 shows that a refused file leaves the whole list
    // alone.
    list[0].VorUdodadVariant = 7;
    list[0].cfAvoid = 55;
    const tArPassList before = list;
    const QString path = Write(c.text);
    const bool ok = params.ReadControlFile(path, list, nullptr, c.extended);
    // A failed ASSERT here ends the whole test, so later cases are not run until this one is
    // mended.
    if (c.badLine == 0) {
      ASSERT_TRUE(ok) << messages.Texts().join(QLatin1Char('|')).toStdString();
      EXPECT_TRUE(messages.Messages().isEmpty());
      c.check(list);
    } else {
      EXPECT_FALSE(ok);
      EXPECT_TRUE(messages.Contains(QStringLiteral("%1(%2): Unknown parameter or invalid value").arg(path).arg(c.badLine)))
          << messages.Texts().join(QLatin1Char('|')).toStdString();
      ASSERT_EQ(list.size(), before.size());
      EXPECT_EQ(list[0].cfAvoid, 55) << "the old list stays";
    }
  }
}

// Follow-me, Busses and Route all include Default, which includes a section the file
// lacks: the reading passes that include three times and tells of the label once, with
// the file and the line of the include.
TEST_F(ArParamsFiles, AnUnknownLabelIsToldOnceWithItsLine)
{
  const QString path = Write(QStringLiteral("[Default]\n  cfVia = 30\n  @Missing\n"
                                            "[Follow-me]\n@Route\n[Busses]\n@Route\n[Route]\n@Default\n"));
  cArParams params;
  params.InitPasses(true);
  tArPassList list = params.GetPasses();
  // An unknown label counts as a message and not as an error: the read returns true and the passes
  // are built from what could be read.
  EXPECT_TRUE(params.ReadControlFile(path, list, nullptr, false));
  EXPECT_EQ(messages.Texts(), QStringList{QStringLiteral("%1(3): Unknown label: Missing").arg(path)});
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[2].cfVia, 30) << "what the section set before the include stays";
}

// Normally the general values no line sets are carried over from the list that is replaced. An
// empty list has no first record to take them from, so the defaults 1, 0 and 1 apply.
TEST_F(ArParamsFiles, ReadIntoAnEmptyListTakesTheGeneralDefaults)
{
  cArParams params;
  tArPassList list;
  ASSERT_TRUE(params.ReadControlFile(Write(QStringLiteral("[Route]\n  cfVia = 5\n")), list, nullptr, true));
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].AutoGrid, 1);
  EXPECT_EQ(list[0].Efforts, 0);
  EXPECT_EQ(list[0].VorUdodadVariant, 1);
  EXPECT_EQ(list[2].cfVia, 5);
}

// A file that cannot be opened gives false without a message, unlike a bad line, so a caller can
// tell the two apart by the messages. Writing a list that has no Route pass also gives false and
// must not leave an empty file behind.
TEST_F(ArParamsFiles, MissingFileChangesNothing)
{
  cArParams params;
  params.InitPasses(true);
  tArPassList list = params.GetPasses();
  EXPECT_FALSE(params.ReadControlFile(dir.filePath(QStringLiteral("none.ctl")), list, nullptr, false));
  EXPECT_EQ(list.size(), 3u);
  EXPECT_TRUE(messages.Messages().isEmpty());
  EXPECT_FALSE(WriteControlFile(dir.filePath(QStringLiteral("no route.ctl")), tArPassList(), false));
  EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("no route.ctl"))));
}

TEST_F(ArParamsFiles, WritingTheDefaultListGivesTheExactText)
{
  cArParams params;
  params.InitPasses(true);
  const QString path = dir.filePath(QStringLiteral("default.ctl"));
  ASSERT_TRUE(WriteControlFile(path, params.GetPasses(), false));
  // The bytes are compared without translation, so the line ends have to be plain newlines on
  // every platform.
  EXPECT_EQ(QString::fromUtf8(ReadFileBytes(path)), DefaultControlFile());
}

TEST_F(ArParamsFiles, WriteThenReadGivesTheSameList)
{
  // Without the extended flag three general values are left out of the file, so the round trip is
  // checked once for each form with different expectations.
  for (bool extended : {false, true}) {
    SCOPED_TRACE(extended);
    cArParams params;
    params.InitPasses(false);
    tArPassList& list = params.Passes();
    list[0].RoutingGrid = 160000;
    list[0].tpViaShape = arvOctagon;
    list[0].PrefDir[4] = ardDiagonalFalling;
    list[0].PrefDir[0] = ardVertical;
    // Without the extended values a file can hold no automatic direction.
    list[0].PrefDir[15] = extended ? ardAutomatic : ardAny;
    list[0].AutoGrid = 0;
    list[0].Efforts = 2;
    list[0].VorUdodadVariant = 3;
    list[1].cfAvoid = 9;
    // Busses and Optimize4 are the passes switched off here. Follow-me or Route would not come
    // back inactive from a control file.
    list[1].Active = 0;
    list[2].cfBase[4] = 17;
    list[3].mnRipupTotal = 4000;
    list[5].cfPolygon = 0;
    list[6].Active = 0;
    const QString path = dir.filePath(QStringLiteral("round %1.ctl").arg(extended));
    ASSERT_TRUE(WriteControlFile(path, list, extended));
    cArParams reader;
    reader.InitPasses(true);
    tArPassList read = reader.GetPasses();
    // These differ both from the defaults and from the values written. After an extended read they
    // must be gone, replaced by the file's 0, 2 and 3; after a plain read they must still be
    // there.
    read[0].AutoGrid = 5;
    read[0].Efforts = 6;
    read[0].VorUdodadVariant = 7;
    ASSERT_TRUE(reader.ReadControlFile(path, read, nullptr, extended)) << messages.Texts().join('|').toStdString();
    ASSERT_EQ(read.size(), list.size());
    for (size_t i = 0; i < list.size(); ++i) {
      SCOPED_TRACE(i);
      tArPassParams expected = list[i];
      // A plain file says nothing about these three, so the reader keeps its own 5, 6 and 7.
      if (!extended && i == 0) {
        expected.AutoGrid = 5;
        expected.Efforts = 6;
        expected.VorUdodadVariant = 7;
      }
      if (i > 0)
        // Only the first record's general block counts; the others carry what the
        // reader had in its working record.
        CopyGeneralBlock(read[i], expected);
      EXPECT_TRUE(SameRecord(read[i], expected));
    }
  }
}

TEST_F(ArParamsFiles, EveryDirectionWrittenReadsBackWithTheSameKeys)
{
  // Saved without the extended keys, an automatic direction must still give a file that
  // the same reader accepts; it routes in any direction then.
  const uint8_t codes[] = {ardHorizontal, ardVertical, ardDiagonalRising, ardDiagonalFalling,
                           ardAny,        ardNotRouted, ardAutomatic};
  for (bool extended : {false, true})
    for (uint8_t code : codes) {
      // The cast is needed because a uint8_t goes to a stream as a character, not as a number.
      SCOPED_TRACE(testing::Message() << "extended " << extended << ", code " << int(code));
      cArParams params;
      params.InitPasses(true);
      tArPassList list = params.GetPasses();
      list[0].PrefDir[0] = code;
      // Layer 1 is automatic by default and layer 8 is not routed, so each code is written once
      // over either default.
      list[0].PrefDir[7] = code;
      // Layer 16 gets a fixed direction. Its default is automatic, which a plain file cannot hold
      // and which would come back as any direction, so the check on this layer would depend on the
      // flag.
      list[0].PrefDir[15] = ardVertical;
      const QString path = dir.filePath(QStringLiteral("direction %1 %2.ctl").arg(extended).arg(code));
      ASSERT_TRUE(WriteControlFile(path, list, extended));
      cArParams reader;
      reader.InitPasses(true);
      tArPassList read = reader.GetPasses();
      ASSERT_TRUE(reader.ReadControlFile(path, read, nullptr, extended)) << messages.Texts().join('|').toStdString();
      const uint8_t expected = code == ardAutomatic && !extended ? ardAny : code;
      EXPECT_EQ(read[0].PrefDir[0], expected);
      EXPECT_EQ(read[0].PrefDir[7], expected);
      EXPECT_EQ(read[0].PrefDir[15], ardVertical);
      EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join('|').toStdString();
    }
}

TEST_F(ArParamsFiles, TheBasicListKeepsTheValuesOfThePassesThatIncludeTheLastSection)
{
  // Route is the last section here and the passes before it include it: their own
  // lines come after the include and must still be read.
  cArParams params;
  params.InitPasses(true);
  tArPassList& list = params.Passes();
  // The test makes sense only while Route is the last record, so a change to what InitPasses
  // builds stops it here.
  ASSERT_EQ(list.size(), 3u);
  ASSERT_EQ(list.back().index, 3);
  list[0].cfAvoid = 7;
  // Costs and limits are changed in Follow-me and Busses as well as in Route. Each change makes a
  // pass differ from the section it includes, so it has to be written as a line of its own.
  list[0].mnRipupLevel = 3;
  list[1].cfAvoid = 2;
  list[1].cfBase[2] = 11;
  list[2].mnRipupTotal = 1234;
  const QString path = dir.filePath(QStringLiteral("basic.ctl"));
  ASSERT_TRUE(WriteControlFile(path, list, true));
  cArParams reader;
  reader.InitPasses(true);
  tArPassList read = reader.GetPasses();
  ASSERT_TRUE(reader.ReadControlFile(path, read, nullptr, true)) << messages.Texts().join('|').toStdString();
  ASSERT_EQ(read.size(), list.size());
  for (size_t i = 0; i < list.size(); ++i) {
    SCOPED_TRACE(i);
    tArPassParams expected = list[i];
    if (i > 0)
      CopyGeneralBlock(read[i], expected);
    EXPECT_TRUE(SameRecord(read[i], expected));
  }
  EXPECT_EQ(read[0].cfAvoid, 7);
  EXPECT_EQ(read[1].cfBase[2], 11);
}

// The grid may lie between 6400 and 812800 units, 0.02mm to 100mil, both ends included. Via, pad
// and SMD costs are stated for 50mil and grow as the grid gets finer. The expected numbers fit
// cost times the square root of 406400 / grid, rounded: at 203200 cfVia is 8 * 1.414 = 11.3, so
// 11, and at 812800 it is 8 * 0.707 = 5.7, so 6.
TEST(ArPreparePass, RoutingGridLimitsAndScaling)
{
  struct Case {
    double grid;
    bool ok;
    int cfVia, cfPadImpact;
  } cases[] = {{6400, true, 64, 32}, {812800, true, 6, 3}, {6399, false, 0, 0}, {812801, false, 0, 0},
               {203200, true, 11, 6}, {406400, true, 8, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.grid);
    cMessageAnswers messages;
    cArParams params;
    params.InitPasses(true);
    params.Passes()[0].RoutingGrid = c.grid;
    EXPECT_EQ(params.PreparePass(3, false, 0), c.ok);
    if (c.ok) {
      EXPECT_TRUE(messages.Messages().isEmpty());
      EXPECT_EQ(params.WorkingRecord().cfVia, c.cfVia);
      EXPECT_EQ(params.WorkingRecord().cfPadImpact, c.cfPadImpact);
      EXPECT_EQ(params.WorkingRecord().cfSmdImpact, c.cfPadImpact);
      EXPECT_EQ(params.IntegerGrid(), int(c.grid));
      // The half grid is whole units, rounded down by the integer division.
      EXPECT_EQ(params.HalfGrid(), int(c.grid) / 2);
    } else {
      EXPECT_TRUE(messages.Contains(QStringLiteral("Error in parameters!\n\nCheck RoutingGrid!")));
    }
  }
  cMessageAnswers messages;
  cArParams params;
  params.InitPasses(true);
  // A third argument of 0 means the grid of the list. Any other value here takes its place for
  // this pass, and the costs are scaled to it: 203200 gives cfVia 11 as in the table above.
  EXPECT_TRUE(params.PreparePass(3, false, 203200)) << "an override replaces the grid";
  EXPECT_EQ(params.WorkingRecord().cfVia, 11);
  params.Passes()[1].Active = 0;
  // An inactive pass is refused unless the second argument is true. That argument overrides Active
  // alone; the pass must still be in the list.
  EXPECT_FALSE(params.PreparePass(2, false, 0));
  EXPECT_TRUE(params.PreparePass(2, true, 0));
  EXPECT_FALSE(params.PreparePass(5, true, 0)) << "a pass not in the list";
}

// SetupLayers packs the routed layers into router order without gaps, and PreparePass then moves
// directions and base costs to those positions. It must therefore be called before PreparePass,
// and again when a direction changes.
TEST(ArPreparePass, LayersMoveIntoRouterOrder)
{
  cMessageAnswers messages;
  cArParams params;
  params.InitPasses(true);
  tArPassParams& general = params.Passes()[0];
  std::fill(std::begin(general.PrefDir), std::end(general.PrefDir), uint8_t(ardNotRouted));
  // PrefDir is indexed from 0, so these are the layers 2, 5 and 16.
  general.PrefDir[1] = ardVertical;
  general.PrefDir[4] = ardHorizontal;
  general.PrefDir[15] = ardAny;
  params.Passes()[2].cfBase[4] = 7;
  params.Passes()[2].cfBase[15] = 9;
  ASSERT_TRUE(params.SetupLayers(general));
  // The index of the last router layer, not their number: three layers give 2.
  EXPECT_EQ(params.LastRouterLayer(), 2);
  EXPECT_EQ(params.LayerOrder()[0], 2);
  EXPECT_EQ(params.LayerOrder()[1], 5);
  EXPECT_EQ(params.LayerOrder()[2], 16);
  // LayerOrder leads from a router index to a layer number counted from 1, and 255 marks the end.
  EXPECT_EQ(params.LayerOrder()[3], 255);
  EXPECT_EQ(params.LayerMap()[0], 255);
  EXPECT_EQ(params.LayerMap()[1], 255);
  // LayerMap is the way back and is indexed by the layer number: layer 5 is router layer 1. Layers
  // that are not routed, and the unused entry 0, hold 255.
  EXPECT_EQ(params.LayerMap()[5], 1);
  ASSERT_TRUE(params.PreparePass(3, false, 0));
  const tArPassParams& work = params.WorkingRecord();
  EXPECT_EQ(work.PrefDir[0], ardVertical);
  EXPECT_EQ(work.PrefDir[1], ardHorizontal);
  EXPECT_EQ(work.PrefDir[2], ardAny);
  // The 7 was set in cfBase[4], for layer 5, and is now at router index 1. Were the costs left in
  // place, they would be charged to other layers than the directions next to them.
  EXPECT_EQ(work.cfBase[1], 7);
  EXPECT_EQ(work.cfBase[2], 9);

  // With no layer left to route on, SetupLayers gives false and a message, so no pass should be
  // prepared after it.
  std::fill(std::begin(general.PrefDir), std::end(general.PrefDir), uint8_t(ardNotRouted));
  EXPECT_FALSE(params.SetupLayers(general));
  EXPECT_TRUE(messages.Contains(QStringLiteral("Error in parameters!\n\nNo routing layers defined!")));
}

TEST(ArPreparePass, FindLayerWithDirectionWalksByRisingCost)
{
  cArParams params;
  params.InitPasses(true);
  tArPassParams& general = params.Passes()[0];
  std::fill(std::begin(general.PrefDir), std::end(general.PrefDir), uint8_t(ardNotRouted));
  for (int layer : {0, 1, 2, 3})
    general.PrefDir[layer] = layer == 1 ? ardHorizontal : ardVertical;
  int costs[] = {3, 5, 1, 1};
  // Four costs are copied; the remaining entries keep their defaults and belong to layers that are
  // not routed.
  std::copy(std::begin(costs), std::end(costs), params.Passes()[2].cfBase);
  ASSERT_TRUE(params.SetupLayers(general));
  ASSERT_TRUE(params.PreparePass(3, false, 0));
  // Router order: vertical 3, horizontal 5, vertical 1, vertical 1.
  uint8_t cursor = 0xC8;
  std::vector<int> walk;
  // The cursor goes in and comes out. It starts as 0xC0 plus the direction code, here 8 for
  // vertical, and after each find holds the router layer, from which the next call goes on. The
  // vertical layers cost 3, 1 and 1 at indexes 0, 2 and 3, so the walk is 2, 3, 0: cheapest first,
  // equal costs by rising index.
  while (params.FindLayerWithDirection(cursor))
    walk.push_back(cursor);
  EXPECT_EQ(walk, (std::vector<int>{2, 3, 0}));
  // 0xC0 plus 10 asks for horizontal, which layer 1 alone has, so the second call finds nothing
  // more.
  cursor = 0xCA;
  ASSERT_TRUE(params.FindLayerWithDirection(cursor));
  EXPECT_EQ(cursor, 1);
  EXPECT_FALSE(params.FindLayerWithDirection(cursor));
  // 0xC0 plus 12 asks for the rising diagonal. No layer has it, and the first call already fails.
  cursor = 0xCC;
  EXPECT_FALSE(params.FindLayerWithDirection(cursor));
}

TEST(ArParamsJobBlock, SaveLoadRoundTripAndShortFile)
{
  cMessageAnswers messages;
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("job block"));
  cArParams params;
  params.InitPasses(false);
  params.Passes()[4].cfAvoid = 31;
  // Preparing an inactive or active pass with a grid of its own fills the working record and the
  // derived grid values, so that the block saved differs from a fresh object in more than the
  // list.
  ASSERT_TRUE(params.PreparePass(4, true, 203200));
  {
    // The braces end the file's life before its size is read; Close is checked too, because
    // buffered data may fail to reach the disk only then.
    cFile file(path, "wb");
    ASSERT_TRUE(params.Save(file));
    ASSERT_EQ(file.Close(), feNone);
  }
  // The size is fixed at 6190 bytes for seven passes. The working record of 221 bytes starts at 16
  // and the pass count of 4 bytes follows it at 237; after it come the seven records. A change to
  // the record's layout shows up here.
  EXPECT_EQ(ReadFileBytes(path).size(), 16 + 221 + 4 + 7 * 221 + 16 + 17 + 16 + 4353);
  cArParams loaded;
  {
    cFile file(path, "rb");
    ASSERT_TRUE(loaded.Load(file));
  }
  ASSERT_EQ(loaded.GetPasses().size(), 7u);
  EXPECT_EQ(loaded.GetPasses()[4].cfAvoid, 31);
  EXPECT_TRUE(SameRecord(loaded.WorkingRecord(), params.WorkingRecord()));
  EXPECT_EQ(loaded.IntegerGrid(), 203200);

  QByteArray bytes = ReadFileBytes(path);
  // One byte less than the block needs must make Load fail, even though all the passes are
  // complete at that point.
  ASSERT_TRUE(WriteFileBytes(path, bytes.left(bytes.size() - 1)));
  cFile file(path, "rb");
  EXPECT_FALSE(cArParams().Load(file));
  // The full block again, with the count at offset 237 set to 2147483647 in little-endian order.
  // Load has to stop when the records run out and must not trust the count for the amount to read.
  bytes.replace(16 + 221, 4, QByteArray("\xff\xff\xff\x7f", 4));
  ASSERT_TRUE(WriteFileBytes(path, bytes));
  cFile huge(path, "rb");
  EXPECT_FALSE(cArParams().Load(huge)) << "a damaged count ends at the end of the file";
}

namespace {

// The <autorouter> text of the three basic passes with every default, by hand.
QString DefaultXmlText()
{
  auto param = [](const QString& name, const QString& value) {
    return QStringLiteral("<param name=\"%1\" value=\"%2\"/>\n").arg(name, value);
  };
  // The Default element carries the general values as well as the Route pass, and the extended
  // ones are part of it without any flag.
  QString text = QStringLiteral("<pass name=\"Default\">\n") + param("RoutingGrid", "50mil") + param("AutoGrid", "1") +
                 param("Efforts", "0") + param("VorUdodadVariant", "1") + param("tpViaShape", "round");
  // Here an automatic direction is written as "a", not as "*" as in a control file without the
  // extended keys.
  for (int layer = 1; layer <= 16; ++layer)
    text += param(QStringLiteral("PrefDir.%1").arg(layer), layer == 1 || layer == 16 ? "a" : "0");
  const char* costs[][2] = {{"cfVia", "8"},       {"cfNonPref", "5"},   {"cfChangeDir", "2"}, {"cfOrthStep", "2"},
                            {"cfDiagStep", "3"},  {"cfExtdStep", "0"},  {"cfBonusStep", "1"}, {"cfMalusStep", "1"},
                            {"cfPadImpact", "4"}, {"cfSmdImpact", "4"}, {"cfBusImpact", "0"}, {"cfHugging", "3"},
                            {"cfAvoid", "4"},     {"cfPolygon", "10"}};
  for (const auto& cost : costs)
    text += param(cost[0], cost[1]);
  for (int layer = 1; layer <= 16; ++layer)
    text += param(QStringLiteral("cfBase.%1").arg(layer), layer == 1 || layer == 16 ? "0" : "1");
  text += param("mnVias", "20") + param("mnSegments", "9999") + param("mnExtdSteps", "9999") +
          param("mnRipupLevel", "10") + param("mnRipupSteps", "100") + param("mnRipupTotal", "100") +
          "</pass>\n";
  // The basic passes refer to Default and not to Route, as they do in a control file: a refer must
  // name a pass already known when the element is read, and Default comes first. Without
  // differences the element is empty.
  text += "<pass name=\"Follow-me\" refer=\"Default\" active=\"yes\">\n</pass>\n";
  text += "<pass name=\"Busses\" refer=\"Default\" active=\"yes\">\n" + param("cfNonPref", "4") +
          param("cfBusImpact", "4") + param("cfHugging", "0") + param("mnVias", "0") + "</pass>\n";
  text += "<pass name=\"Route\" refer=\"Default\" active=\"yes\">\n</pass>\n";
  return text;
}

// Reads the pass elements of an <autorouter> element as the board reader does.
struct cXmlRead {
  // Reading starts from the three basic passes with their defaults, so elements change or add to
  // that list, and a text with a single element still gives at least three passes. ReadPassElement
  // is called while the reader stands on the start of a pass. An error ends the loop, a warning
  // does not.
  explicit cXmlRead(const QString& passes) : reader(QStringLiteral("<autorouter>") + passes + QStringLiteral("</autorouter>"))
  {
    params.ClearPasses();
    params.InitPasses(true);
    while (!reader.atEnd() && !reader.hasError()) {
      reader.readNext();
      if (reader.isStartElement() && reader.name() == QLatin1String("pass"))
        params.ReadPassElement(reader, nullptr, params.Passes());
    }
  }
  QString Warnings() const { return reader.GetWarnings().join(QLatin1Char('|')); }
  // The reader lives as long as the object because tests look at its warnings and its error after
  // the constructor has finished.
  cXmlReadContext reader;
  cArParams params;
};

} // namespace

TEST(ArParamsXml, DefaultListText)
{
  cArParams params;
  params.InitPasses(true);
  EXPECT_EQ(params.XmlText(), DefaultXmlText());
  // Removes Route, the third record. The other passes are written as differences from it, so
  // without it there is nothing to build the text on.
  params.Passes().erase(params.Passes().begin() + 2);
  EXPECT_EQ(params.XmlText(), QString()) << "no text without a Route pass";
}

TEST(ArParamsXml, WrittenTextReadsBackTheSameList)
{
  cArParams params;
  params.InitPasses(false);
  tArPassList& list = params.Passes();
  list[0].RoutingGrid = 160000;
  list[0].tpViaShape = arvOctagon;
  list[0].PrefDir[2] = ardDiagonalRising;
  list[0].Efforts = 2;
  list[1].Active = 0;
  list[2].cfBase[7] = 12;
  list[4].mnVias = 3;
  // Optimize3 and Optimize4 get the same cfVia. An element lists just what differs from the pass
  // it refers to, so Optimize4 must come out with cfChangeDir alone, 25 against 8.
  list[5].cfVia = 1;
  list[6].cfVia = 1;
  const QString text = params.XmlText();
  EXPECT_TRUE(text.contains(QLatin1String("<param name=\"RoutingGrid\" value=\"0.5mm\"/>")));
  EXPECT_TRUE(text.contains(QLatin1String("<pass name=\"Optimize4\" refer=\"Optimize3\" active=\"yes\">\n"
                                          "<param name=\"cfChangeDir\" value=\"25\"/>\n</pass>\n")))
      << text.toStdString();
  cXmlRead read(text);
  EXPECT_FALSE(read.reader.hasError());
  EXPECT_EQ(read.Warnings(), QString());
  ASSERT_EQ(read.params.GetPasses().size(), list.size());
  for (size_t i = 0; i < list.size(); ++i) {
    SCOPED_TRACE(i);
    tArPassParams expected = list[i];
    if (i > 0)
      CopyGeneralBlock(read.params.GetPasses()[i], expected);
    EXPECT_TRUE(SameRecord(read.params.GetPasses()[i], expected));
  }
  // Writing what was read gives the same text again, so saving a board repeatedly does not alter
  // the section.
  EXPECT_EQ(read.params.XmlText(), text);
}

// A Default element without refer holds the Route pass as the text form's [Default]
// section does: what it does not say is Route's default, what it says overrides that;
// the passes around it read as they would without it.
TEST(ArParamsXml, ADefaultElementWithoutReferStartsFromTheRoutePass)
{
  cArParams defaults;
  // All seven passes with their defaults serve as the reference, so that the optimize passes in
  // the cases find their counterpart.
  defaults.InitPasses(false);
  const tArPassList& expected = defaults.GetPasses();
  ASSERT_EQ(expected.size(), 7u);
  const struct {
    const char* name;
    const char* xml;
    std::vector<int> indexes;
  } cases[] = {
      {"Default alone",
       "<pass name=\"Default\"><param name=\"RoutingGrid\" value=\"0.25mm\"/></pass>",
       {1, 2, 3}},
      {"an optimize pass after it that refers to Default",
       "<pass name=\"Default\"><param name=\"RoutingGrid\" value=\"0.25mm\"/></pass>"
       "<pass name=\"Optimize1\" refer=\"Default\"/>",
       {1, 2, 3, 4}},
      {"an optimize pass of its own defaults after it",
       "<pass name=\"Default\"><param name=\"RoutingGrid\" value=\"0.25mm\"/></pass><pass "
       "name=\"Optimize2\"/>",
       {1, 2, 3, 5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    cXmlRead read(QString::fromLatin1(c.xml));
    EXPECT_FALSE(read.reader.hasError());
    EXPECT_EQ(read.Warnings(), QString());
    const tArPassList& list = read.params.GetPasses();
    ASSERT_EQ(list.size(), c.indexes.size());
    // 0.25mm is 80000 units. The grid is checked here because the record comparison below leaves
    // out the general block.
    EXPECT_EQ(list.front().RoutingGrid, 0.25 * 320000);
    for (size_t i = 0; i < list.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "pass " << list[i].index);
      EXPECT_EQ(list[i].index, c.indexes[i]);
      // Optimize1 refers to the Route pass and so is a copy of it.
      const int like = list[i].index == 4 ? 3 : list[i].index;
      tArPassParams want = *FindPass(expected, like);
      want.index = list[i].index;
      // Takes the general block from the record under test, so the comparison covers the pass's
      // own values alone.
      CopyGeneralBlock(list[i], want);
      EXPECT_TRUE(SameRecord(list[i], want));
    }
    const tArPassParams* route = FindPass(list, 3);
    ASSERT_TRUE(route);
    EXPECT_EQ(route->cfVia, 8);
    EXPECT_EQ(route->cfExtdStep, 0);
    EXPECT_EQ(route->cfHugging, 3);
    EXPECT_EQ(route->mnExtdSteps, 9999u);
    EXPECT_EQ(route->mnRipupLevel, 10u);
  }
  // What a Default element says overrides Route's defaults, a cost and a limit alike.
  cXmlRead read(QStringLiteral("<pass name=\"Default\"><param name=\"cfVia\" value=\"30\"/>"
                               "<param name=\"mnRipupLevel\" value=\"2\"/></pass>"));
  const tArPassParams* route = FindPass(read.params.GetPasses(), 3);
  ASSERT_TRUE(route);
  EXPECT_EQ(route->cfVia, 30);
  EXPECT_EQ(route->mnRipupLevel, 2u);
  EXPECT_EQ(route->cfHugging, 3);
}

TEST(ArParamsXml, ReadingCases)
{
  {
    cXmlRead read(QStringLiteral("<pass name=\"Default\"><param name=\"cfAvoid\" value=\"6\"/>"
                                 "<param name=\"RoutingGrid\" value=\"1.27mm\"/></pass>"));
    // 1.27mm is 406400 units, the same as 50mil, and is written back in mil because the unit of
    // the input is not kept.
    EXPECT_TRUE(read.params.XmlText().contains(QLatin1String("<param name=\"RoutingGrid\" value=\"50mil\"/>")));
    const tArPassParams* route = FindPass(read.params.GetPasses(), 3);
    ASSERT_TRUE(route);
    EXPECT_EQ(read.params.GetPasses().size(), 3u);
    EXPECT_EQ(route->cfVia, 8) << "Default without refer starts from the Route pass's defaults";
    EXPECT_EQ(route->cfExtdStep, 0);
    EXPECT_EQ(route->cfHugging, 3);
    EXPECT_EQ(route->mnExtdSteps, 9999u);
    EXPECT_EQ(route->mnRipupLevel, 10u);
    EXPECT_EQ(route->cfAvoid, 6);
  }
  {
    cXmlRead read(QStringLiteral("<pass name=\"Busses\" active=\"no\"/><pass name=\"Route\" active=\"maybe\"/>"
                                 "<pass name=\"Optimize2\" refer=\"Busses\"><param name=\"cfVia\" value=\"-3\"/>"
                                 "<param name=\"cfPolygon\" value=\"x\"/><param name=\"cfBase.2\" value=\"100\"/>"
                                 "<param name=\"RoutingGrid\" value=\"10mil\"/><odd/></pass>"));
    // Wrong values in an XML section give warnings and the read goes on, where a control file
    // would be refused as a whole.
    EXPECT_FALSE(read.reader.hasError());
    const tArPassList& list = read.params.GetPasses();
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[1].Active, 0);
    // Unlike in a control file, Route can be made inactive here.
    EXPECT_EQ(list[2].Active, 0) << "an invalid active value counts as no";
    EXPECT_EQ(list[3].index, 5);
    EXPECT_EQ(list[3].cfBusImpact, 4) << "refer copies the referred pass";
    // The 8 comes from Busses, to which the pass refers; Optimize2's own default would be 99.
    EXPECT_EQ(list[3].cfVia, 8) << "a negative number is not stored";
    EXPECT_EQ(list[3].cfPolygon, 0) << "no number stores 0";
    EXPECT_EQ(list[3].cfBase[1], 1);
    EXPECT_EQ(list[0].RoutingGrid, 406400) << "lengths belong to the Default element";
    const QString warnings = read.Warnings();
    for (const char* warning : {"invalid value 'maybe' for attribute 'active' in tag <pass>",
                                "invalid value '-3' for attribute 'value' in tag <param>",
                                "invalid value 'x' for attribute 'value' in tag <param>",
                                "invalid value '100' for attribute 'value' in tag <param>",
                                "invalid value 'ROUTINGGRID' for attribute 'name' in tag <param>", "<odd>"})
      EXPECT_TRUE(warnings.contains(QLatin1String(warning))) << warning << " in " << warnings.toStdString();
  }
  {
    // Beyond the field: reported and not stored, never wrapped.
    cXmlRead read(QStringLiteral("<pass name=\"Optimize1\" refer=\"Default\">"
                                 "<param name=\"cfHugging\" value=\"4294967295\"/>"
                                 "<param name=\"cfVia\" value=\"99999999999\"/>"
                                 "<param name=\"mnVias\" value=\"4294967296\"/>"
                                 "<param name=\"mnSegments\" value=\"4294967295\"/>"
                                 "<param name=\"cfAvoid\" value=\"2147483647\"/></pass>"));
    EXPECT_FALSE(read.reader.hasError());
    const tArPassParams* pass = FindPass(read.params.GetPasses(), 4);
    ASSERT_TRUE(pass);
    const tArPassParams* route = FindPass(read.params.GetPasses(), 3);
    ASSERT_TRUE(route);
    // Expected values are taken from Route, which Default stands for, since a refused number must
    // leave the referred pass's value. Wrapped to 32 bits, 4294967295 would be -1, but 99999999999
    // would be 1215752191, so a test for a negative result after the conversion would not catch
    // it.
    EXPECT_EQ(pass->cfHugging, route->cfHugging);
    EXPECT_EQ(pass->cfVia, route->cfVia);
    EXPECT_EQ(pass->mnVias, route->mnVias);
    // The largest values the unsigned and the signed fields can hold are still accepted.
    EXPECT_EQ(pass->mnSegments, 4294967295u);
    EXPECT_EQ(pass->cfAvoid, 2147483647);
    const QString warnings = read.Warnings();
    for (const char* warning : {"invalid value '4294967295' for attribute 'value' in tag <param>",
                                "invalid value '99999999999' for attribute 'value' in tag <param>",
                                "invalid value '4294967296' for attribute 'value' in tag <param>"})
      EXPECT_TRUE(warnings.contains(QLatin1String(warning))) << warning << " in " << warnings.toStdString();
    // Exactly three warnings, so the two numbers at the limit were taken without one.
    EXPECT_EQ(warnings.count(QLatin1String("invalid value")), 3) << warnings.toStdString();
  }
  // Without a valid pass name, a known pass to refer to or a parameter name there is no place to
  // store anything, so these stop the reader with an error instead of a warning. Optimize2 is an
  // allowed name but is not in the list when Optimize1 refers to it.
  const struct {
    const char* xml;
    const char* error;
  } errors[] = {
      {"<pass name=\"Optimize39\"/>", "invalid/missing attribute 'name' in tag <pass>"},
      {"<pass/>", "invalid/missing attribute 'name' in tag <pass>"},
      {"<pass name=\"Optimize1\" refer=\"Optimize2\"/>", "invalid/missing attribute 'refer' in tag <pass>"},
      {"<pass name=\"Route\"><param value=\"1\"/></pass>", "invalid/missing attribute 'name' in tag <param>"},
  };
  for (const auto& e : errors) {
    SCOPED_TRACE(e.xml);
    cXmlRead read(QString::fromLatin1(e.xml));
    EXPECT_TRUE(read.reader.hasError());
    EXPECT_TRUE(read.reader.errorString().contains(QLatin1String(e.error))) << read.reader.errorString().toStdString();
  }
}
