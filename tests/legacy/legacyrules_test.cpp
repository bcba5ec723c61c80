/*
 * Checks how the design rules and net class blocks of older boards are decoded, how the rules
 * become XML parameter lines, and what is reported about damaged data. Some tests give bytes
 * straight to the block readers, others send a whole file through ReadLegacyFile(), and a few set
 * up a DrawingObject by hand. Fields are mostly compared as XML text through RuleValue(), so one
 * comparison covers the place in the block, the decoding and the unit. Lengths are 32-bit integers
 * in steps of 0.0001 mm: 2540 is 10mil and 6000 is 0.6mm.
 */
#include "legacy/legacyobjects.h"
#include "legacy/legacyreader.h"
#include "legacy/legacyrules.h"
#include "legacy/updatereport.h"
#include "legacyblocks.h"
#include "legacyfixtures.h"

#include "message_answers.h"
#include "scoped_setting.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace Update60Functions {
namespace {

using legacyblocks::cBlockBytes;

// Builds the complete line, so that looking it up in a list compares name and value exactly and
// does not take 0.25 for 0.2.
QString RuleLine(const char* name, const QString& value)
{
  return QStringLiteral("<param name=\"%1\" value=\"%2\"/>").arg(QLatin1String(name), value);
}

// The parameter lines of rules, one per entry.
QStringList RuleLines(const tDesignRules& rules)
{
  // A description with line breaks is spread over several entries, so not every entry is a
  // parameter.
  return WriteDesignRuleParams(rules).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The value the XML gives the parameter name, null when there is no such line.
QString RuleValue(const tDesignRules& rules, const char* name)
{
  const QString start = QStringLiteral("<param name=\"%1\" value=\"").arg(QLatin1String(name));
  // What is left after the start and the three closing characters is the value. The start includes
  // the quote after the name, so a name that is the beginning of a longer one does not match the
  // longer one.
  for (const QString& line : RuleLines(rules))
    if (line.startsWith(start))
      return line.mid(start.size(), line.size() - start.size() - 3);
  return QString();
}

// A value put at a block's offset and the text the XML gives its field.
enum tPlacedKind { AWord, AReal, AByte };
// One row describes both sides of a check: where and how the value goes into the block, and the
// text it must give in the end. The same table can thus fill the bytes and drive the comparison.
struct tPlacedValue {
  int offset;
  tPlacedKind kind;
  // A double holds every 32-bit integer exactly, so this one field serves words, reals and bytes.
  double raw;
  const char* name;
  const char* text;
};

// Writes the rows into bytes in their order. The array is taken by reference so that its length
// comes from the type and cannot disagree with the table.
template <std::size_t N>
void PlaceValues(cBlockBytes& bytes, const tPlacedValue (&values)[N])
{
  for (const tPlacedValue& v : values) {
    // The step through a 64-bit integer keeps the conversion defined for negative numbers: -2.0
    // becomes 0xFFFFFFFE, while a direct conversion of a negative double to an unsigned type is
    // undefined.
    if (v.kind == AWord)
      bytes.Word(v.offset, std::uint32_t(std::int64_t(v.raw)));
    else if (v.kind == AReal)
      bytes.Real(v.offset, v.raw);
    else
      bytes.Byte(v.offset, unsigned(v.raw));
  }
}

class LegacyRulesTest : public ::testing::Test {
protected:
  // The fixture board with blocks added after its own, read into drawing with report
  // active; the result of the reading.
  bool Read(const std::function<void(cLegacyFileWriter&)>& blocks, DrawingObject& drawing)
  {
    cLegacyFileWriter writer = legacyfixtures::BoardFile();
    blocks(writer);
    const QString path = dir.filePath(QStringLiteral("old.brd"));
    if (!writer.Write(path))
      return false;
    return ReadLegacyFile(drawing, path, false);
  }

  // Counts complete report lines equal to line, so a text that is only part of a longer entry does
  // not count.
  int Count(const QString& line) const { return int(report.lines.count(line)); }

  QTemporaryDir dir;
  cMessageAnswers messages;
  cUpdateReport report;
};

// These texts are compared with whole report lines, so they have to agree with the reported
// wording letter by letter.
const char* const invalidRules = "Invalid data in design rules block - using default design rules";
const char* const invalidClass = "Invalid data in net class block - using default net class";

TEST(LegacyDesignRules, TheBuiltInRulesWriteTheirDefaults)
{
  const tDesignRules rules;
  const QStringList lines = RuleLines(rules);
  // The filter leaves out the lines of the description, which come before the parameters.
  EXPECT_EQ(lines.filter(QStringLiteral("<param ")).size(), 65);
  EXPECT_EQ(lines.first(), QStringLiteral("<description language=\"en\">&lt;b&gt;Kelvo Design Rules&lt;/b&gt;"));
  struct Case {
    const char* name;
    const char* value;
  };
  // The two lists differ in length because sixteen copper layers have only fifteen isolations
  // between them.
  const Case cases[] = {
      {"layerSetup", "(1*16)"},
      {"mtCopper", "0.035mm 0.035mm 0.035mm 0.035mm 0.035mm 0.035mm 0.035mm 0.035mm 0.035mm 0.035mm 0.035mm 0.035mm "
                   "0.035mm 0.035mm 0.035mm 0.035mm"},
      {"mtIsolate", "0.15mm 0.15mm 0.2mm 0.15mm 0.2mm 0.15mm 0.2mm 0.15mm 0.2mm 0.15mm 0.2mm 0.15mm 0.2mm 0.15mm 0.2mm"},
      {"mdWireWire", "8mil"},
      {"mdCopperDimension", "40mil"},
      {"mnLayersViaInSmd", "2"},
      {"msDrill", "0.6mm"},
      {"msMicroVia", "9.99mm"},
      {"msBlindViaRatio", "0.5"},
      {"rvPadTop", "0.25"},
      {"rlMaxPadTop", "20mil"},
      {"rlMinMicroViaOuter", "4mil"},
      {"psTop", "-1"},
      {"psElongationLong", "100"},
      {"mvStopFrame", "1"},
      {"mvCreamFrame", "0"},
      {"mlMinCreamFrame", "0mil"},
      {"slThermalIsolate", "10mil"},
      {"checkFont", "1"},
      {"checkGrid", "0"},
      {"useDiameter", "13"},
      {"maxErrors", "999999"},
  };
  for (const Case& c : cases)
    EXPECT_TRUE(lines.contains(RuleLine(c.name, QLatin1String(c.value)))) << c.name;
  EXPECT_EQ(rules.name, QStringLiteral("default"));
  EXPECT_EQ(rules.netClasses[0].name, QStringLiteral("default"));
  // Only class 0 has a name from the start. The other classes exist but stay nameless until a
  // block fills them.
  EXPECT_TRUE(rules.netClasses[7].name.isEmpty());
}

TEST(LegacyDesignRules, DescriptionsAreWrittenByLanguage)
{
  struct Case {
    const char* what;
    const char* description;
    QStringList lines;
  };
  // Text without language tags counts as English. In the last case the output is ordered by
  // language code, so de comes before en although the file has them the other way round. The
  // doubled backslash puts a backslash and an n into the description, and these two characters
  // become a real line break in the output.
  const Case cases[] = {
      {"empty", "", {"<description language=\"en\"></description>"}},
      {"plain text is English", "a & b", {"<description language=\"en\">a &amp; b</description>"}},
      {"codes in order, one line break after the tag dropped",
       "<language en>\nEnglish</language en><language de>\"Deutsch\"\\nzwei</language de>",
       {"<description language=\"de\">&quot;Deutsch&quot;", "zwei</description>",
        "<description language=\"en\">English</description>"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tDesignRules rules;
    rules.description = QString::fromUtf8(c.description);
    // Keeps the line that opens a description and the lines that do not begin with an angle
    // bracket, which are its continuation. The parameter lines drop out.
    EXPECT_EQ(RuleLines(rules).filter(QRegularExpression(QStringLiteral("^<description|^[^<]"))), c.lines);
  }
}

TEST(LegacyDesignRules, LengthsTakeTheUnitWithFewerDecimals)
{
  struct Case {
    std::int32_t value;
    int minDecimals;
    bool inch;
    const char* text;
  };
  // A mil is 254 units, a millimetre 10000 and an inch 254000. 2032 is 8mil but 0.2032mm, so mil
  // wins; 6000 is 0.6mm but about 23.62mil, so mm wins. Zero needs no decimals either way and
  // comes out in mil. A minimum of 2 decimals turns 1mil into 1.00mil. With inch set, 254000 gives
  // 1inch, while 10000 is still shorter as 1mm.
  const Case cases[] = {
      {2032, 0, false, "8mil"},    {6000, 0, false, "0.6mm"},  {350, 0, false, "0.035mm"},
      {1500, 0, false, "0.15mm"},  {99900, 0, false, "9.99mm"}, {0, 0, false, "0mil"},
      {-2540, 0, false, "-10mil"}, {254, 2, false, "1.00mil"}, {254000, 0, true, "1inch"},
      {10000, 0, true, "1mm"},     {127, 0, false, "0.5mil"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatRuleLength(c.value, c.minDecimals, c.inch), QLatin1String(c.text)) << c.value;
}

TEST(LegacyDesignRules, EveryFieldIsReadFromItsPlaceInTheBlock)
{
  // Offsets as the file holds them; each field a value no other field shares.
  const tPlacedValue cases[] = {
      {4, AWord, 2540, "mdWireWire", "10mil"},
      {24, AWord, 3000, "mdViaVia", "0.3mm"},
      {40, AWord, 508, "mdViaViaSameLayer", "2mil"},
      {44, AWord, 3, "mnLayersViaInSmd", "3"},
      {48, AWord, 5080, "mdCopperDimension", "20mil"},
      {56, AWord, 4000, "mdDrill", "0.4mm"},
      {64, AWord, 1000, "mdSmdStop", "0.1mm"},
      {76, AWord, 5000, "msMicroVia", "0.5mm"},
      {80, AReal, 0.75, "msBlindViaRatio", "0.75"},
      {88, AReal, 0.3, "rvPadTop", "0.3"},
      {136, AReal, 0.125, "rvMicroViaInner", "0.125"},
      {144, AWord, 3810, "rlMinPadTop", "15mil"},
      {196, AWord, 7000, "rlMaxMicroViaInner", "0.7mm"},
      {200, AWord, std::uint32_t(-2), "psTop", "-2"},
      {208, AWord, 4, "psFirst", "4"},
      {212, AReal, 2.5, "mvStopFrame", "2.5"},
      {220, AReal, 1.0 / 3, "mvCreamFrame", "0.333333"},
      {228, AWord, 762, "mlMinStopFrame", "3mil"},
      {244, AWord, 254, "mlViaStopLimit", "1mil"},
      {248, AReal, 0.5, "srRoundness", "0.5"},
      {260, AWord, 10000, "srMaxRoundness", "1mm"},
      {284, AWord, 5080, "slThermalIsolate", "20mil"},
      {290, AByte, 1, "slThermalsForVias", "1"},
      {292, AByte, 1, "checkAngle", "1"},
      {293, AWord, 12345, "maxErrors", "12345"},
      {298, AByte, 1, "checkRestrict", "1"},
      {299, AByte, 7, "useDiameter", "7"},
      {300, AByte, 200, "psElongationLong", "200"},
      {301, AByte, 25, "psElongationOffset", "25"},
  };
  // The parameters take 430 bytes, with the start marker at 0 to 3 and the end marker at 426 to
  // 429. They are packed without gaps for alignment: maxErrors, for example, is a word at the odd
  // offset 293.
  cBlockBytes params(tDesignRules::ParamsSize);
  params.Word(0, DesignRulesStartMarker).Word(426, DesignRulesEndMarker);
  PlaceValues(params, cases);
  // The sixteen copper words run from 302 to 302 + 15 * 4 = 362, and the fifteen isolation words
  // from 366 to 366 + 14 * 4 = 422, right up to the end marker. Setting the first and last of each
  // list checks both its start and its length.
  params.Word(302, 700).Word(362, 1400).Word(366, 2000).Word(422, 2540);
  const QByteArray block = legacyblocks::DesignRulesBlock("mine", "text", "(1+2*15+16)", params.bytes);
  tDesignRules rules;
  ASSERT_TRUE(ReadDesignRulesBlock(rules, block.constData(), std::size_t(block.size())));
  EXPECT_EQ(rules.name, QStringLiteral("mine"));
  EXPECT_EQ(rules.description, QStringLiteral("text"));
  EXPECT_EQ(rules.layerSetup, QStringLiteral("(1+2*15+16)"));
  for (const tPlacedValue& c : cases)
    EXPECT_EQ(RuleValue(rules, c.name), QLatin1String(c.text)) << c.name;
  const QStringList copper = RuleValue(rules, "mtCopper").split(' ');
  const QStringList isolate = RuleValue(rules, "mtIsolate").split(' ');
  ASSERT_EQ(copper.size(), 16);
  ASSERT_EQ(isolate.size(), 15);
  // The second layer was not placed in the block. Its 0mil shows that a valid block overwrites the
  // default of 0.035mm even with a zero.
  EXPECT_EQ(copper.first() + ' ' + copper[1] + ' ' + copper.last(), QStringLiteral("0.07mm 0mil 0.14mm"));
  EXPECT_EQ(isolate.first() + ' ' + isolate.last(), QStringLiteral("0.2mm 10mil"));
}

TEST(LegacyDesignRules, TheOlderLayoutFillsWhatItHasOverTheDefaults)
{
  // The older layout has no micro via or blind via fields, so later fields move forward step by
  // step. rvPadTop stands at 76 and not 88, because a word and a real are missing before it (4 + 8
  // = 12). rlMinPadTop stands at 116 and not 144, because two more reals are missing (12 + 16 =
  // 28). checkFont is placed as 0 since its default is 1, which shows that a zero is taken from
  // the block too.
  const tPlacedValue cases[] = {
      {4, AWord, 2540, "mdWireWire", "10mil"},
      {72, AWord, 8000, "msDrill", "0.8mm"},
      {76, AReal, 0.3, "rvPadTop", "0.3"},
      {108, AReal, 0.4, "rvViaInner", "0.4"},
      {116, AWord, 3000, "rlMinPadTop", "0.3mm"},
      {152, AWord, 6000, "rlMaxViaInner", "0.6mm"},
      {156, AWord, 1, "psTop", "1"},
      {168, AReal, 0.5, "mvStopFrame", "0.5"},
      {240, AWord, 5080, "slThermalIsolate", "20mil"},
      {247, AByte, 1, "checkGrid", "1"},
      {249, AWord, 77, "maxErrors", "77"},
      {287, AByte, 0, "checkFont", "0"},
      {289, AByte, 5, "useDiameter", "5"},
      {291, AByte, 30, "psElongationOffset", "30"},
  };
  cBlockBytes old = legacyblocks::OldRulesParams();
  // Offsets of the older layout.
  PlaceValues(old, cases);
  // Bytes the older layout does not use.
  old.Word(260, 99999).Word(300, 99999);
  const QByteArray block = legacyblocks::OldDesignRulesBlock("old", "", old.bytes);
  tDesignRules rules;
  ASSERT_TRUE(ReadDesignRulesBlock(rules, block.constData(), std::size_t(block.size())));
  for (const tPlacedValue& c : cases)
    EXPECT_EQ(RuleValue(rules, c.name), QLatin1String(c.text)) << c.name;
  // Fields the older layout does not have must keep the built-in values instead of becoming 0 or
  // picking up neighbouring bytes.
  const tDesignRules defaults;
  for (const char* name : {"layerSetup", "msMicroVia", "msBlindViaRatio", "rvMicroViaOuter", "rvMicroViaInner",
                           "rlMinMicroViaOuter", "rlMaxMicroViaInner", "mtCopper", "mtIsolate"})
    EXPECT_EQ(RuleValue(rules, name), RuleValue(defaults, name)) << name;
  EXPECT_EQ(rules.name, QStringLiteral("old"));
}

// A block in the other byte order has to be turned field by field, since words, reals and single
// bytes differ in width. One swap wrongly placed would also disturb the fields next to it.
TEST(LegacyDesignRules, SwappingReversesEachFieldByItsWidth)
{
  tDesignRules rules;
  rules.SetInt(tDesignRules::maxErrors, 0x01020304);
  rules.SetReal(tDesignRules::rvPadTop, 0.25);
  rules.SetByte(tDesignRules::checkFont, 0x5A);
  tDesignRules swapped = rules;
  SwapDesignRules(swapped.params);
  EXPECT_EQ(swapped.Int(tDesignRules::maxErrors), 0x04030201);
  // A real is reversed over all eight bytes, not as two separate words.
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(swapped.params[tDesignRules::rvPadTop + i], rules.params[tDesignRules::rvPadTop + 7 - i]);
  EXPECT_EQ(swapped.Byte(tDesignRules::checkFont), 0x5Au);
  EXPECT_EQ(std::uint32_t(swapped.Int(tDesignRules::endMarker)), 0x98BADCFEu);
  // This is the third isolation, 0.2mm by default: 2000 is 0x000007D0, and its bytes reversed give
  // 0xD0070000. It shows that the lists near the end of the block are swapped as well.
  EXPECT_EQ(swapped.Int(tDesignRules::mtIsolate + 8), std::int32_t(0xD0070000u));
  // A second swap must give back the first state in every byte.
  SwapDesignRules(swapped.params);
  EXPECT_EQ(std::memcmp(swapped.params, rules.params, sizeof rules.params), 0);
}

TEST_F(LegacyRulesTest, DamagedDesignRulesBlocksAreReportedAndLeaveTheRules)
{
  const QByteArray good = legacyblocks::DesignRulesBlock(tDesignRules());
  // The parameters are the last part of a block, after the name, the description and the layer
  // setup, so they can be cut off from the right whatever the length of the texts.
  const QByteArray tail = good.right(tDesignRules::ParamsSize);
  // Gives a block that is sound except for one word at offset. The name bad would show up in the
  // rules if a refused block were taken over in part.
  const auto withWord = [&tail](int offset, std::uint32_t value) {
    cBlockBytes bytes(0);
    bytes.bytes = tail;
    return legacyblocks::DesignRulesBlock("bad", "d", "(1*16)", bytes.Word(offset, value).bytes);
  };
  const auto oldWithWord = [](int offset, std::uint32_t value) {
    return legacyblocks::OldDesignRulesBlock("bad", "d", legacyblocks::OldRulesParams().Word(offset, value).bytes);
  };
  struct Case {
    const char* what;
    QByteArray data;
  };
  // The lengths are given explicitly because a QByteArray made from a plain literal would end at
  // the first zero byte. With length 4, bad includes its terminator and nothing after it; with
  // length 8, the description text has lost its terminator. 430 bytes of x fill the place of the
  // parameters but contain no zero that could end the layer setup.
  const Case cases[] = {
      {"a name without its end", "bad"},
      {"nothing after the name", QByteArray("bad", 4)},
      {"a description without its end", QByteArray("bad\0text", 8)},
      {"nothing after the layer setup", QByteArray("bad\0d\0(1*16)", 13)},
      {"a layer setup without its end", QByteArray("bad\0d\0", 6) + QByteArray(430, 'x')},
      {"429 bytes of parameters", legacyblocks::DesignRulesBlock("bad", "d", "(1*16)", tail.left(429))},
      {"431 bytes of parameters", legacyblocks::DesignRulesBlock("bad", "d", "(1*16)", tail + 'x')},
      {"a wrong start marker", withWord(0, 0x12345679u)},
      {"a wrong end marker", withWord(426, 0)},
      {"an older block with a wrong start marker", oldWithWord(0, 0)},
      {"an older block with a wrong end marker", oldWithWord(319, 0xFEDCBA99u)},
  };
  const QString defaults = WriteDesignRuleParams(tDesignRules());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    report.lines.clear();
    DrawingObject drawing;
    // Bad content in a block with a right checksum does not fail the file. It is reported, and the
    // reading goes on.
    ASSERT_TRUE(Read([&](cLegacyFileWriter& w) { w.AddBlock(DesignRulesBlockTag, c.data); }, drawing));
    EXPECT_EQ(Count(QLatin1String(invalidRules)), 1);
    EXPECT_EQ(drawing.DesignRules().name, QStringLiteral("default"));
    EXPECT_EQ(WriteDesignRuleParams(drawing.DesignRules()), defaults);
  }
}

TEST_F(LegacyRulesTest, EachValidBlockReplacesTheRulesAndEveryDamagedOneIsReported)
{
  tDesignRules first;
  first.name = QStringLiteral("first");
  first.SetInt(tDesignRules::mdWireWire, 2540);
  tDesignRules second;
  second.name = QStringLiteral("second");
  second.layerSetup = QStringLiteral("(1+16)");
  second.SetInt(tDesignRules::mdPadPad, 5080);
  DrawingObject drawing;
  ASSERT_TRUE(Read(
      [&](cLegacyFileWriter& w) {
        // The net class stands before the rules blocks, so it would be lost if a rules block
        // replaced the whole of tDesignRules.
        w.AddBlock(NetClassBlockTag,
                   legacyblocks::NetClassBlock("wide", 1, legacyblocks::NetClassPayload(5000, 8000, {0, 100})));
        w.AddBlock(DesignRulesBlockTag, legacyblocks::DesignRulesBlock(first));
        w.AddBlock(DesignRulesBlockTag, "damaged");
        w.AddBlock(DesignRulesBlockTag, legacyblocks::DesignRulesBlock(second));
        w.AddBlock(DesignRulesBlockTag, "damaged");
      },
      drawing));
  // Each damaged block adds a line of its own, the last one included, which follows a valid block
  // and must not undo it.
  EXPECT_EQ(Count(QLatin1String(invalidRules)), 2);
  const tDesignRules& rules = drawing.DesignRules();
  EXPECT_EQ(rules.name, QStringLiteral("second"));
  EXPECT_EQ(rules.layerSetup, QStringLiteral("(1+16)"));
  // The first block had set 10mil. The second replaces all parameters instead of merging, so its
  // own built-in 8mil counts.
  EXPECT_EQ(RuleValue(rules, "mdWireWire"), QStringLiteral("8mil"));
  EXPECT_EQ(RuleValue(rules, "mdPadPad"), QStringLiteral("20mil"));
  // The rules' blocks leave the net classes alone.
  EXPECT_EQ(rules.netClasses[1].name, QStringLiteral("wide"));
  EXPECT_EQ(rules.netClasses[0].name, QStringLiteral("default"));
  // Damaged blocks go into the report only; a message is for files that cannot be read.
  EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join('|').toStdString();
}

// Here the block itself is broken, not just its content. The reader can no longer trust where the
// next block begins, so the whole file is refused with one message.
TEST_F(LegacyRulesTest, ABlockThatCannotBeReadFailsTheFile)
{
  struct Case {
    const char* what;
    std::function<void(cLegacyFileWriter&)> blocks;
  };
  const Case cases[] = {
      {"a wrong checksum",
       [](cLegacyFileWriter& w) { w.AddBlock(DesignRulesBlockTag, legacyblocks::DesignRulesBlock(tDesignRules()), false); }},
      {"a length of 0", [](cLegacyFileWriter& w) { w.AddBlock(DesignRulesBlockTag, QByteArray()); }},
      // Nothing is asked of the allocator for a length that the file cannot hold.
      {"a length far beyond the file",
       [](cLegacyFileWriter& w) {
         // Without the end marker the hand-made bytes are the last thing in the file, as the case
         // needs.
         w.SetEndMarker(false);
         // The eight bytes are the tag and the length, and the length claims almost 4 GB while
         // only five bytes follow.
         cBlockBytes header(8);
         w.AppendTrailer(header.Word(0, DesignRulesBlockTag).Word(4, 0xFFFFFFF0u).bytes + "short");
       }},
      {"a file that ends inside a block",
       [](cLegacyFileWriter& w) {
         w.SetEndMarker(false);
         // Ten bytes reach just past the tag and the length, so the file stops within the block.
         w.AppendTrailer(cLegacyFileWriter::Block(NetClassBlockTag, "x").left(10));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    messages.Clear();
    DrawingObject drawing;
    EXPECT_FALSE(Read(c.blocks, drawing));
    EXPECT_EQ(messages.Texts(), QStringList{QStringLiteral("Error while reading file %1!")
                                                .arg(dir.filePath(QStringLiteral("old.brd")))});
  }
}

TEST(LegacyNetClasses, EachFormOfTheBlockGivesTheClass)
{
  using legacyblocks::NetClassBlock;
  struct Case {
    const char* what;
    QByteArray data;
    // The class number is also the result of the reader, with -1 for a block that is refused.
    int number;
    std::int32_t width, drill;
    std::vector<std::int32_t> clearances;
  };
  // The sizes count what follows the name and the number. The full form has twelve words: start
  // marker, width, drill, eight clearances and end marker. The short forms of five or six words
  // hold one clearance, which goes to the entry of the class's own number, so class 7 gets its 30
  // at index 7. In the six-word form the 999 before the end marker is ignored. Numbers outside 0
  // to 7 are refused.
  const Case cases[] = {
      {"48 bytes", NetClassBlock("power", 3, legacyblocks::NetClassPayload(4000, 6000, {1, 2, 3, 4, 5, 6, 7, 8})), 3,
       4000, 6000, {1, 2, 3, 4, 5, 6, 7, 8}},
      {"24 bytes: the clearance to its own class", NetClassBlock("b", 2, {NetClassStartMarker, 300, 400, 2540, 999,
                                                                          NetClassEndMarker}),
       2, 300, 400, {0, 0, 2540, 0, 0, 0, 0, 0}},
      {"20 bytes", NetClassBlock("c", 7, {NetClassStartMarker, 10, 20, 30, NetClassEndMarker}), 7, 10, 20,
       {0, 0, 0, 0, 0, 0, 0, 30}},
      {"class 0", NetClassBlock("", 0, {NetClassStartMarker, 1, 2, 3, NetClassEndMarker}), 0, 1, 2,
       {3, 0, 0, 0, 0, 0, 0, 0}},
      {"class 8", NetClassBlock("x", 8, legacyblocks::NetClassPayload(1, 1, {})), -1, 0, 0, {}},
      {"class -1", NetClassBlock("x", -1, legacyblocks::NetClassPayload(1, 1, {})), -1, 0, 0, {}},
      {"no payload", NetClassBlock("x", 1, {}), -1, 0, 0, {}},
      {"no number", QByteArray("x\0\1\0\0", 5), -1, 0, 0, {}},
      {"49 bytes", NetClassBlock("x", 1, legacyblocks::NetClassPayload(1, 1, {})) + 'x', -1, 0, 0, {}},
      {"44 bytes", NetClassBlock("x", 1, legacyblocks::NetClassPayload(1, 1, {})).chopped(4), -1, 0, 0, {}},
      {"a wrong start marker", NetClassBlock("x", 1, {0, 1, 2, 3, NetClassEndMarker}), -1, 0, 0, {}},
      {"a wrong end marker", NetClassBlock("x", 1, {NetClassStartMarker, 1, 2, 3, 4, 5}), -1, 0, 0, {}},
      {"a name without its end", "name", -1, 0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tNetClass netClass;
    EXPECT_EQ(ReadNetClassBlock(netClass, c.data.constData(), std::size_t(c.data.size())), c.number);
    // After a refusal only the result counts; what netClass holds then is not checked.
    if (c.number < 0)
      continue;
    // The block begins with the name and its terminating zero, so its data can be compared as an
    // ordinary C string.
    EXPECT_EQ(netClass.name, QString::fromLatin1(c.data.constData()));
    EXPECT_EQ(netClass.width, c.width);
    EXPECT_EQ(netClass.drill, c.drill);
    EXPECT_EQ(std::vector<std::int32_t>(std::begin(netClass.clearance), std::end(netClass.clearance)), c.clearances);
  }
}

TEST_F(LegacyRulesTest, DamagedNetClassBlocksAreReportedOncePerFile)
{
  using legacyblocks::NetClassBlock;
  using legacyblocks::NetClassPayload;
  DrawingObject drawing;
  // Three of the six blocks are damaged: one has the number 8, one a byte too many and one no
  // payload. The last two name class 2, which must keep what the first block gave it. Valid blocks
  // after the damage are still taken, and of the two for class 5 the later one wins.
  ASSERT_TRUE(Read(
      [](cLegacyFileWriter& w) {
        w.AddBlock(NetClassBlockTag, NetClassBlock("first", 2, NetClassPayload(100, 200, {0, 0, 300})));
        w.AddBlock(NetClassBlockTag, NetClassBlock("eight", 8, NetClassPayload(1, 1, {})));
        w.AddBlock(NetClassBlockTag, NetClassBlock("long", 2, NetClassPayload(1, 1, {})) + 'x');
        w.AddBlock(NetClassBlockTag, NetClassBlock("empty", 2, {}));
        w.AddBlock(NetClassBlockTag, NetClassBlock("later", 5, NetClassPayload(7, 8, {9})));
        w.AddBlock(NetClassBlockTag, NetClassBlock("again", 5, NetClassPayload(17, 18, {19})));
      },
      drawing));
  // Unlike damaged rules blocks, which are reported one by one, three damaged net classes give a
  // single line.
  EXPECT_EQ(Count(QLatin1String(invalidClass)), 1);
  const tDesignRules& rules = drawing.DesignRules();
  EXPECT_EQ(rules.netClasses[2].name, QStringLiteral("first"));
  EXPECT_EQ(rules.netClasses[2].clearance[2], 300);
  EXPECT_EQ(rules.netClasses[5].name, QStringLiteral("again"));
  EXPECT_EQ(rules.netClasses[5].width, 17);
  EXPECT_EQ(rules.netClasses[0].name, QStringLiteral("default"));
}

TEST_F(LegacyRulesTest, ABoardWithoutBlocksHasTheBuiltInRulesAndNoMessage)
{
  DrawingObject drawing;
  ASSERT_TRUE(Read([](cLegacyFileWriter&) {}, drawing));
  // Missing blocks are a normal state of an older file, so nothing may be reported about them.
  EXPECT_TRUE(report.lines.isEmpty()) << report.lines.join('|').toStdString();
  EXPECT_EQ(WriteDesignRuleParams(drawing.DesignRules()), WriteDesignRuleParams(tDesignRules()));
}

TEST_F(LegacyRulesTest, ZeroAnnularRingsAreSetToTheirDefaults)
{
  struct Case {
    const char* what;
    double padTop, padBottom;
    std::int32_t minPadTop, minPadBottom;
    double viaOuter;
    std::int32_t minViaOuter;
    const char* subject; // null: nothing reported
  };
  // A group counts as zero only if its ratios and its minimum values are all 0. In the third case
  // a ratio of 0.1 for the top pads is enough to leave the pads alone, and in the last a minimum
  // of 100 units at the bottom does the same, while the vias have values of their own.
  const Case cases[] = {
      {"pads", 0, 0, 0, 0, 0.3, 0, "pads"},
      {"pads and vias", 0, 0, 0, 0, 0, 0, "pads and vias"},
      {"vias", 0.1, 0, 0, 0, 0, 0, "vias"},
      {"a pad ring of its own", 0, 0, 0, 100, 0.2, 300, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    report.lines.clear();
    DrawingObject drawing;
    // A reference into the drawing, so the values set here are the ones CheckAnnularRing() works
    // on. No file is needed for this.
    tDesignRules& rules = drawing.DesignRules();
    rules.SetReal(tDesignRules::rvPadTop, c.padTop);
    rules.SetReal(tDesignRules::rvPadBottom, c.padBottom);
    rules.SetInt(tDesignRules::rlMinPadTop, c.minPadTop);
    rules.SetInt(tDesignRules::rlMinPadBottom, c.minPadBottom);
    rules.SetReal(tDesignRules::rvViaOuter, c.viaOuter);
    rules.SetInt(tDesignRules::rlMinViaOuter, c.minViaOuter);
    const tDesignRules before = rules;
    tUpdateProgress progress;
    // The result is true whether or not something had to be changed; only the report and the rules
    // tell the cases apart.
    EXPECT_TRUE(CheckAnnularRing(progress, drawing));
    if (!c.subject) {
      EXPECT_TRUE(report.lines.isEmpty());
      EXPECT_EQ(WriteDesignRuleParams(rules), WriteDesignRuleParams(before));
      continue;
    }
    const QString subject = QLatin1String(c.subject);
    ASSERT_EQ(report.lines.size(), 1);
    EXPECT_TRUE(report.lines[0].startsWith(QStringLiteral("The annular ring parameters for %1 in the Design Rules of\n"
                                                          "this file are 0")
                                             .arg(subject)));
    EXPECT_TRUE(report.lines[0].endsWith(QStringLiteral("as recommended.\nThe annular ring parameters for %1 have "
                                                        "been set to their default values.\nPLEASE RUN A DESIGN "
                                                        "RULE CHECK TO VERIFY THEM!")
                                           .arg(subject)));
    // The subject pads and vias begins with the one word and ends with the other, so both flags
    // are set for it. A group that is not named must keep the values given in the table.
    const bool pads = subject.startsWith(QLatin1String("pads"));
    const bool vias = subject.endsWith(QLatin1String("vias"));
    EXPECT_EQ(RuleValue(rules, "rvPadTop"), pads ? QStringLiteral("0.25") : QStringLiteral("0.1"));
    EXPECT_EQ(RuleValue(rules, "rlMinPadBottom"), pads ? QStringLiteral("10mil") : QStringLiteral("0mil"));
    EXPECT_EQ(RuleValue(rules, "rvViaOuter"), vias ? QStringLiteral("0.25") : QStringLiteral("0.3"));
    EXPECT_EQ(RuleValue(rules, "rlMinViaOuter"), vias ? QStringLiteral("8mil") : QStringLiteral("0mil"));
  }
}

TEST_F(LegacyRulesTest, TheDefaultRulesFileReplacesTheRulesOverTheBuiltInOnes)
{
  // The setting takes several folders separated by semicolons; the file has to be found in the
  // first one.
  const cScopedSetting folders("Directories.Dru", dir.path() + QStringLiteral(";/nowhere"));
  const QString path = dir.filePath(QStringLiteral("default.dru"));
  struct Case {
    const char* what;
    QByteArray text; // null: no file
    bool applied;
    const char* message; // with %1 for the path
  };
  // Six good lines come before the bad one. None of their values may reach the rules, so the file
  // has to be read completely before anything is replaced.
  QByteArray badLine7 = legacyblocks::DruText({{"mdWireWire", "10mil"},
                                               {"mdPadPad", "12mil"},
                                               {"mdPadVia", "12mil"},
                                               {"mdViaVia", "12mil"},
                                               {"mdSmdPad", "12mil"},
                                               {"mdSmdVia", "12mil"},
                                               {"mdSmdSmd", "twelve"}});
  const Case cases[] = {
      {"no file", QByteArray(), false, nullptr},
      {"a file", legacyblocks::DruText({{"mdWireWire", "10mil"}, {"description[de]", "Regeln"}}), true, nullptr},
      {"a bad line 7", badLine7, false, "Parse error in design rules file\n%1, line 7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    report.lines.clear();
    // Removes the file of the previous case, which the case without a file would otherwise find.
    QFile::remove(path);
    if (!c.text.isNull()) {
      QFile file(path);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(c.text);
    }
    DrawingObject drawing;
    tDesignRules& rules = drawing.DesignRules();
    // Values that differ from the built-in ones show three outcomes apart: kept from before, reset
    // to the default, or taken from the file. 7620 is 30mil, while the default is 8mil.
    rules.name = QStringLiteral("before");
    rules.SetInt(tDesignRules::mdPadPad, 7620);
    rules.netClasses[3].name = QStringLiteral("kept");
    EXPECT_EQ(LoadDefaultDru(drawing), c.applied);
    EXPECT_EQ(rules.name, c.applied ? QStringLiteral("default") : QStringLiteral("before"));
    EXPECT_EQ(RuleValue(rules, "mdWireWire"), c.applied ? QStringLiteral("10mil") : QStringLiteral("8mil"));
    // Fields the file leaves out take the built-in value, not the one before.
    EXPECT_EQ(RuleValue(rules, "mdPadPad"), c.applied ? QStringLiteral("8mil") : QStringLiteral("30mil"));
    // A rules file says nothing about net classes, so they survive whether or not it is applied.
    EXPECT_EQ(rules.netClasses[3].name, QStringLiteral("kept"));
    EXPECT_EQ(report.lines, c.message ? QStringList{QString(c.message).arg(path)} : QStringList());
  }
}

TEST_F(LegacyRulesTest, OnlyALibraryTakesTheDefaultRulesFileWhenRead)
{
  const cScopedSetting folders("Directories.Dru", dir.path());
  QFile file(dir.filePath(QStringLiteral("default.dru")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(legacyblocks::DruText({{"mdWireWire", "12mil"}}));
  // The object lives until the end of the test, so the file is closed by hand to have its text on
  // disk before the drawings are read.
  file.close();
  struct Case {
    const char* what;
    cLegacyFileWriter writer;
    const char* name;
    const char* wireWire;
  };
  // The same rules file is in reach for all three drawings. Its 12mil may appear only in the
  // library; the board and the schematic keep the built-in 8mil.
  const Case cases[] = {
      {"a library", legacyfixtures::LibraryFile(), "demo.lbr", "12mil"},
      {"a board", legacyfixtures::BoardFile(), "old.brd", "8mil"},
      {"a schematic", legacyfixtures::SchematicFile(), "demo.sch", "8mil"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString path = dir.filePath(QLatin1String(c.name));
    ASSERT_TRUE(c.writer.Write(path));
    DrawingObject drawing;
    ASSERT_TRUE(ReadLegacyFile(drawing, path, false));
    EXPECT_EQ(RuleValue(drawing.DesignRules(), "mdWireWire"), QLatin1String(c.wireWire));
  }
  EXPECT_TRUE(report.lines.isEmpty()) << report.lines.join('|').toStdString();
}

} // namespace
} // namespace Update60Functions
