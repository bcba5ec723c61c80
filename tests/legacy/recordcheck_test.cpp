/*
 * Writes small drawings of 3.40 record by record, loads them and runs the record tree check over
 * them, then compares the records, counts, messages and report lines that result. Records have to
 * be added in file order, and a run or section closed right after its last record, because the
 * count covers what has been added up to that call. The main fixture holds one drawing, which
 * tests with several cases clear before each load. The last fixture sends its drawings through the
 * update chain and the document writer too, and examines the text that comes out.
 */
#include "conversioncheck.h"
#include "legacy/legacyobjects.h"
#include "legacy/memorymanager.h"
#include "legacy/recordcheck.h"
#include "legacy/recordlayouts.h"
#include "legacy/updatechain.h"
#include "legacy/updatereport.h"
#include "legacy/xmldrawing.h"
#include "legacyloading.h"
#include "libraryfixtures.h"
#include "oldrecordwriter.h"

#include "message_answers.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <iterator>
#include <set>
#include <vector>

namespace Update60Functions {
namespace recordchecktests {
namespace {

using tSection = cLegacyFileWriter::tSection;

// The record after a part of the time that holds its value.
constexpr int PartValueType = 0x39;

// A drawing of 3.40 whose frame holds what the test adds: every record of it is
// walked as the drawing's own.
struct tFrameDrawing {
  tFrameDrawing() : old(w) {}
  // Record 0 is the drawing itself, so the frame starts at record 1 and takes in all that was
  // added. Call it once the last record is there; a later one would lie outside the count.
  void Close() { w.CountSection(0, tSection::Frame, 1); }

  // Has to stay above old, which is built from it: members are initialised in the order of their
  // declaration.
  cLegacyFileWriter w{3, 40};
  cOldRecords old;
};

// The names of an old library: one device set of devices given by the test, a symbol
// with two pins and a package with two pads.
struct tOldLibrary {
  tOldLibrary() : old(w) {}

  // Leaves the device list open, so that the test can add its devices next. The 0x81 in the name
  // must come out as 0xFC, which shows that library names pass through the DOS table.
  void Open()
  {
    library = old.Named(LibraryType, 16, "lib\x81");
    deviceList = old.List(DeviceLibraryType);
  }
  void Close(int devices)
  {
    // The device list has to be closed before the symbol and package lists are added, or their
    // records would be counted as devices.
    old.CloseList(deviceList, devices);
    w.CountSection(library, tSection::LibraryDeviceSets, deviceList);
    old.SymbolAndPackageLists(library, "gate", {"in", "out"}, "dil2", {"1", "2"});
  }

  cLegacyFileWriter w{3, 40};
  cOldRecords old;
  std::size_t library = 0;
  std::size_t deviceList = 0;
};

// Reads through the field class instead of the raw bytes, so a name that had to move into a long
// string comes back whole.
QByteArray FieldOf(const tPrimitive& r, int offset, int width)
{
  return tNameField{offset, width}.Read(r);
}

// Carries a written file through loading and checking and keeps what the check said. Messages
// gather in one place over the cases of a test, so a test that compares them exactly has to clear
// them between cases.
class RecordCheckTest : public ::testing::Test {
protected:
  bool Load(const cLegacyFileWriter& w, const char* name = "old.lbr")
  {
    return LoadWrittenDrawing(drawing, w, dir.filePath(QString::fromLatin1(name)));
  }
  // The whole check as the update chain runs it, with its messages and report lines.
  bool Check()
  {
    // The flag lives outside the fixture, so it is set anew for each run; a refusal in an earlier
    // case must not count against this one.
    SetConversionOk(true);
    cUpdateReport report;
    tUpdateProgress progress;
    const bool ok = CheckRecordTree(progress, drawing);
    // The report ends with this function, so its lines are copied out for the test.
    reportLines = report.lines;
    return ok;
  }
  tPrimitive& At(long index)
  {
    tPrimitive* r = drawing.LocateRecord(drawing.record, index);
    EXPECT_NE(r, nullptr);
    static tPrimitive none{};
    return r ? *r : none;
  }
  std::vector<int> Types()
  {
    std::vector<int> types;
    for (long i = 0; i < drawing.cMemoryManager::RecordCount(); ++i)
      types.push_back(At(i).Type());
    return types;
  }
  // The drawing record carries its own total. Comparing it with the store finds a record that was
  // removed or inserted without the total being adjusted.
  void ExpectTotalMatchesStore()
  {
    EXPECT_EQ(long(tDrawingRec(*drawing.record).TotalRecords()), drawing.cMemoryManager::RecordCount());
  }

  QTemporaryDir dir;
  DrawingObject drawing;
  cMessageAnswers messages;
  QStringList reportLines;
};

TEST(RecordCheckNames, TheDosTableIsAPermutationThatKeepsAsciiAndMovesTheMissingCharactersIntoTheControlRange)
{
  std::set<int> seen;
  // A set drops duplicates, so 256 entries mean that no two codes share a target and no name loses
  // the difference between two characters.
  for (int code = 0; code < 256; ++code)
    seen.insert(Cp850ToLatin1(std::uint8_t(code)));
  EXPECT_EQ(seen.size(), 256u);
  for (int code = 0; code < 128; ++code)
    EXPECT_EQ(Cp850ToLatin1(std::uint8_t(code)), code);
  // Characters Latin-1 has: at their Latin-1 codes; those it lacks: at 128 to 159.
  const std::pair<int, int> rows[] = {{129, 0xFC}, {130, 0xE9}, {142, 0xC4}, {225, 0xDF},
                                      {156, 0xA3}, {255, 0xA0}, {159, 159},  {176, 128},
                                      {185, 148},  {213, 142},  {242, 143},  {254, 158}};
  for (const auto& row : rows)
    EXPECT_EQ(Cp850ToLatin1(std::uint8_t(row.first)), row.second) << row.first;
  // ASCII maps to itself and no target occurs twice, so the upper half has to stay in the upper
  // half. What lands below 160 must therefore lie in 128 to 159, as 176 does at 128, while 255
  // goes to 160 and is not looked at here.
  for (int code = 128; code < 256; ++code) {
    const int latin = Cp850ToLatin1(std::uint8_t(code));
    if (latin < 160)
      EXPECT_GE(latin, 128) << code;
  }
}

TEST_F(RecordCheckTest, NamesAreReStoredThroughTheDosTableUpperCasedWhereTheRecordTypeSaysSo)
{
  struct tCase {
    const char* what;
    int type;
    int offset;
    int width;
    QByteArray raw;
    QByteArray stored;
  };
  // The table comes first and the upper case second. For the net name, 0x82 becomes 0xE9, a small
  // e with acute, and then 0xC9, its capital; the library name stops at 0xE9. The two literals of
  // the 0x7F case are split because a and b are hex digits and would be read as part of the
  // escape.
  const tCase cases[] = {
      {"layer keeps case", LayerType, 15, 9, "Top\x81", "Top\xFC"},
      {"library keeps case", LibraryType, 16, 8, "lin\x82", "lin\xE9"},
      {"package list keeps case", MacroLibraryType, 16, 8, "demo", "demo"},
      {"signal upper", SignalType, 16, 8, "gnd", "GND"},
      {"net upper, accented", NetType, 16, 8, "a\x82", "A\xC9"},
      {"symbol upper, full field", SymbolType, 16, 8, "abcdefgh", "ABCDEFGH"},
      {"pin upper, ten wide", PinType, 14, 10, "clk_in\x84", "CLK_IN\xC4"},
      {"element name upper", ElementExtType, 2, 8, "r1", "R1"},
      {"element value keeps case", ElementExtType, 10, 14, "10k\xE6", "10k\xB5"},
      // Characters whose upper case Latin-1 lacks stay as they are.
      {"sharp s and y diaeresis", SignalType, 16, 8, "\xE1x\x98", "\xDFX\xFF"},
      // A leading 0x7F is a character of the name; kept, it needs a long string.
      {"leading 0x7F", SignalType, 16, 8,
       "\x7F"
       "ab",
       "\x7F"
       "AB"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A new writer per case, so that the record under test is record 1 each time.
    tFrameDrawing f;
    f.old.Named(c.type, c.offset, c.raw);
    f.Close();
    drawing.Clear();
    ASSERT_TRUE(Load(f.w));
    ASSERT_TRUE(Check()) << messages.Texts().join('\n').toStdString();
    EXPECT_EQ(FieldOf(At(1), c.offset, c.width), c.stored);
  }
}

TEST_F(RecordCheckTest, PadsSmdsPackagesAndPartsAreRebuiltInTheirNewLayouts)
{
  tFrameDrawing f;
  const std::size_t package = f.old.Named(MacroType, 16, "so8wide");
  // Byte 1 and bytes 4 to 12 are filled with values that must not survive: the new layout wants
  // 0x80 in the first and zeros in the others, and leftovers of the old layout would show up
  // there.
  f.old.Raw(package).bytes[1] = 0x01;
  f.old.Bytes(package, 4, "\x11\x22\x33\x44\x55\x66\x77\x88\x99");
  f.old.Pad(3, 1000, -2000, 120, 101, "a1");
  f.old.Pad(1, 3000, 4000, 120, 101,
            "\x82"
            "xtralon");
  f.old.Smd(16, -500, 600, 700, 800, "s");
  f.w.CountRun(package);
  const std::size_t part = f.old.Named(PartType, 16, "ic1");
  SetRecordU16(f.old.Raw(part), 12, 2);
  SetRecordU16(f.old.Raw(part), 14, 3);
  // Bit 0 says that a value record follows the part. The whole byte must still read 0x03 after the
  // check, although that record is gone by then.
  f.old.Raw(part).bytes[10] = 0x03;
  f.old.Named(PartValueType, 10, "Low Noise");
  f.w.Add(InstanceType);
  // Counts two records, the value and the instance. Joining the value has to bring this down to
  // one.
  f.w.CountRun(part);
  const std::size_t plain = f.old.Named(PartType, 16, "r2");
  f.w.Add(InstanceType);
  f.w.CountRun(plain);
  f.Close();
  ASSERT_TRUE(Load(f.w));
  ASSERT_TRUE(Check()) << messages.Texts().join('\n').toStdString();

  // The indexes from here on are those after the check. Up to the first part they equal the
  // written ones; behind it they are one lower, since the value record has been taken out.
  const tPrimitive& rebuiltPackage = At(1);
  EXPECT_EQ(rebuiltPackage.Type(), MacroType);
  EXPECT_EQ(rebuiltPackage.bytes[1], 0x80);
  EXPECT_EQ(tMacroRec(At(1)).SubRecords(), 3);
  EXPECT_EQ(tMacroRec(At(1)).Name(), "SO8WIDE");
  EXPECT_EQ(tMacroRec(At(1)).Description(), "");
  for (int i = 4; i <= 12; ++i)
    EXPECT_EQ(rebuiltPackage.bytes[i], 0) << i;

  struct tPadCase {
    long index;
    int shape;
    std::int32_t x, y;
    int drillField, diameterField;
    QByteArray name;
  };
  // Long pads (shape 3) held their diameter unhalved.
  const tPadCase pads[] = {{2, 3, 1000, -2000, 120, 50, "A1"}, {3, 1, 3000, 4000, 120, 101, "\xC9XTRALON"}};
  // Both pads were written with a diameter of 101. Shape 3 is halved in whole numbers to 50, while
  // shape 1 keeps its 101; the drill of 120 stays in both.
  for (const tPadCase& c : pads) {
    SCOPED_TRACE(c.index);
    const tPrimitive& r = At(c.index);
    const tPadRec pad(At(c.index));
    EXPECT_EQ(r.Type(), PadType);
    EXPECT_EQ(r.bytes[1], 0);
    EXPECT_EQ(pad.Shape(), c.shape);
    EXPECT_EQ(r.bytes[3], 0);
    EXPECT_EQ(pad.X(), c.x);
    EXPECT_EQ(pad.Y(), c.y);
    EXPECT_EQ(RecordU16(r, 12), c.drillField);
    EXPECT_EQ(RecordU16(r, 14), c.diameterField);
    EXPECT_EQ(pad.Rotation(), 0);
    EXPECT_EQ(pad.PadFlags(), 0);
    EXPECT_EQ(pad.Name(), c.name);
  }
  const tSmdRec smd(At(4));
  EXPECT_EQ(smd.Roundness(), 0);
  EXPECT_EQ(smd.Layer(), 16);
  EXPECT_EQ(smd.X(), -500);
  EXPECT_EQ(smd.Y(), 600);
  // Unlike the diameter of a long pad, the two sizes of an smd are taken over unchanged.
  EXPECT_EQ(RecordU16(At(4), 12), 700);
  EXPECT_EQ(RecordU16(At(4), 14), 800);
  EXPECT_EQ(smd.Rotation(), 0);
  EXPECT_EQ(smd.SmdFlags(), 0);
  EXPECT_EQ(smd.Name(), "S");

  // The value record is gone and the part's count with it.
  const tPartRec withValue(At(5));
  EXPECT_EQ(withValue.SubRecords(), 1);
  EXPECT_EQ(withValue.Library(), 2);
  EXPECT_EQ(withValue.DeviceSet(), 3);
  // The old part names a library and a device set only. As an old device turns into a set with a
  // single device, the part is pointed at the first device and first technology.
  EXPECT_EQ(withValue.Device(), 1);
  EXPECT_EQ(withValue.Technology(), 1);
  EXPECT_EQ(At(5).bytes[10], 0x03);
  EXPECT_EQ(withValue.Name(), "IC1");
  EXPECT_EQ(withValue.Value(), "Low Noise");
  EXPECT_EQ(At(6).Type(), InstanceType);
  const tPartRec withoutValue(At(7));
  EXPECT_EQ(withoutValue.Name(), "R2");
  EXPECT_EQ(withoutValue.Value(), "");
  EXPECT_EQ(withoutValue.SubRecords(), 1);
  EXPECT_EQ(Types(), (std::vector<int>{DrawingType, MacroType, PadType, PadType, SmdType, PartType,
                                       InstanceType, PartType, InstanceType}));
  // Nine records were written behind the drawing, and the joined value is the one that is missing.
  EXPECT_EQ(tDrawingRec(*drawing.record).FrameRecords(), 8);
  ExpectTotalMatchesStore();
}

TEST_F(RecordCheckTest, TextContinuationsAreJoinedIntoOneNameAndFontsFollowTheLayer)
{
  tFrameDrawing f;
  const std::size_t symbol = f.old.Named(SymbolType, 16, "s");
  // Two pieces of 22 and 4 characters make a name of 26, too long for the record itself, so the
  // joined text must end up as a long string.
  f.old.Text(94, {"ABCDEFGHIJKLMNOPQRSTUV", "WXYZ"});
  f.w.Add(WireType);
  // Counts four records: the text, its two continuations and the wire.
  f.w.CountRun(symbol);
  struct tFont {
    int type;
    int layer;
    int font;
  };
  // Among texts, layers 16, 41, 42 and 1 give font 0 and layer 17 gives font 1. The labels get
  // font 1 on layer 1 as well, where a text gets 0, so the type of the record matters and not the
  // layer alone.
  const tFont fonts[] = {{TextType, 16, 0},   {TextType, 41, 0}, {TextType, 42, 0},
                         {TextType, 1, 0},    {TextType, 17, 1}, {RelNamType, 1, 0},
                         {RelValType, 95, 1}, {LabelType, 1, 1}, {LabelType, 91, 1}};
  for (const tFont& font : fonts) {
    const std::size_t text = f.old.Named(font.type, 18, "t\x81");
    // Byte 2 is the number of continuations in a text only. The 2 in the other types has to be
    // ignored: taken as a count, it would swallow the next two records or refuse the drawing.
    f.old.Raw(text).bytes[2] = font.type == TextType ? 0 : 2;
    f.old.Raw(text).bytes[3] = std::uint8_t(font.layer);
  }
  f.Close();
  ASSERT_TRUE(Load(f.w));
  ASSERT_TRUE(Check()) << messages.Texts().join('\n').toStdString();

  // The two continuations are gone: the symbol holds the text and the wire.
  EXPECT_EQ(tSymbolRec(At(1)).SubRecords(), 2);
  const tTextRec joined(At(2));
  EXPECT_EQ(joined.Text(), "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  EXPECT_TRUE(tTextRec::TextField().IsLong(At(2)));
  EXPECT_EQ(joined.Font(), 1);
  EXPECT_EQ(At(3).Type(), WireType);
  for (std::size_t i = 0; i < std::size(fonts); ++i) {
    SCOPED_TRACE(i);
    // Records 0 to 3 are the drawing, the symbol, the joined text and the wire, so the fonts start
    // at 4.
    const tTextRec text(At(4 + long(i)));
    EXPECT_EQ(text.Type(), fonts[i].type);
    EXPECT_EQ(text.Font(), fonts[i].font);
    if (fonts[i].type == TextType)
      EXPECT_EQ(text.Text(), "t\xFC");
  }
  EXPECT_EQ(long(tDrawingRec(*drawing.record).FrameRecords()), 3 + long(std::size(fonts)));
  ExpectTotalMatchesStore();
}

TEST_F(RecordCheckTest, BusContinuationsBecomeOneNameWithThePrefix)
{
  struct tMemberSpec {
    int first, last;
    QByteArray name;
  };
  struct tContinuation {
    tMemberSpec a;
    tMemberSpec b; // empty name: no second member
  };
  struct tCase {
    const char* what;
    QByteArray prefix;
    tMemberSpec own;
    std::vector<tContinuation> continuations;
    QByteArray name;
  };
  // The prefix is upper-cased and set off by a colon, which is left out when there is no prefix;
  // member names keep their case. A last index of 255 stands for a member without a range, with a
  // first of 0 as well as of 255, whereas equal bounds such as 5 and 5 are still written out as
  // [5..5].
  const tCase cases[] = {
      {"prefix, range, member without range",
       "data",
       {0, 7, "d"},
       {{{255, 255, "a"}, {0, 0, ""}}},
       "DATA:d[0..7],a"},
      {"two members in one continuation",
       "",
       {1, 3, "x"},
       {{{255, 255, "a"}, {2, 4, "b\x81"}}},
       "x[1..3],a,b\xFC[2..4]"},
      {"no own member",
       "",
       {255, 255, ""},
       {{{0, 1, "q"}, {0, 0, ""}}, {{5, 5, "r"}, {0, 0, ""}}},
       "q[0..1],r[5..5]"},
      {"no continuations", "ctl", {0, 255, "clk"}, {}, "CTL:clk"},
      {"long name",
       "address",
       {0, 15, "addr"},
       {{{0, 7, "data"}, {0, 0, ""}}},
       "ADDRESS:addr[0..15],data[0..7]"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    tFrameDrawing f;
    const std::size_t bus = f.old.Named(BusType, 6, c.prefix);
    // Byte 4 tells the check how many of the records behind the bus are continuations. It has to
    // match the number added below.
    f.old.Raw(bus).bytes[4] = std::uint8_t(c.continuations.size());
    f.old.Member(bus, 14, c.own.first, c.own.last, c.own.name);
    for (const tContinuation& more : c.continuations) {
      const std::size_t record = f.w.Add(BusContinuationType);
      // A continuation has room for two members, at offsets 4 and 14. The bus record has its
      // prefix at 6 and room for one member, at 14.
      f.old.Member(record, 4, more.a.first, more.a.last, more.a.name);
      if (!more.b.name.isEmpty())
        f.old.Member(record, 14, more.b.first, more.b.last, more.b.name);
    }
    const std::size_t segment = f.w.Add(SegmentType);
    f.w.Add(WireType);
    f.w.CountRun(segment);
    // Takes in the continuations, the segment and its wire. After joining, two records are left
    // whatever the number of continuations was.
    f.w.CountRun(bus);
    // Lies outside the bus, to show that joining stops at the last continuation and leaves the
    // next record alone.
    f.w.Add(JunctionType);
    f.Close();
    drawing.Clear();
    ASSERT_TRUE(Load(f.w, "old.sch"));
    ASSERT_TRUE(Check()) << messages.Texts().join('\n').toStdString();
    EXPECT_EQ(tBusRec(At(1)).Name(), c.name);
    EXPECT_EQ(tBusRec(At(1)).SubRecords(), 2);
    EXPECT_EQ(Types(), (std::vector<int>{DrawingType, BusType, SegmentType, WireType, JunctionType}));
    ExpectTotalMatchesStore();
  }
}

TEST_F(RecordCheckTest, RecordsThatCannotStandWhereTheyAreRefuseTheDrawingWithTheirMessage)
{
  using tBuild = std::function<void(cOldRecords&, cLegacyFileWriter&)>;
  // The type is captured by value because the returned function runs long after this call has
  // ended.
  const auto alone = [](int type) -> tBuild {
    return [type](cOldRecords&, cLegacyFileWriter& w) { w.Add(type); };
  };
  struct tCase {
    const char* what;
    tBuild build;
    QString message;
  };
  const tCase cases[] = {
      {"text continuation of another type",
       [](cOldRecords& old, cLegacyFileWriter& w) {
         // Announces two continuations, of which the first is sound. The refusal has to come from
         // the second, so the type must be tested on each one and not just on the first.
         old.Raw(w.Add(TextType)).bytes[2] = 2;
         old.Named(TextContinuationType, 2, "ok");
         w.Add(BusContinuationType);
       },
       "Inconsistent text primitive in file %1!"},
      {"bus continuation of another type",
       [](cOldRecords& old, cLegacyFileWriter& w) {
         const std::size_t bus = w.Add(BusType);
         old.Raw(bus).bytes[4] = 1;
         w.Add(TextContinuationType);
         w.CountRun(bus);
       },
       "Inconsistent bus primitive in file %1!"},
      {"bus counting fewer records than its continuations",
       [](cOldRecords& old, cLegacyFileWriter& w) {
         const std::size_t bus = w.Add(BusType);
         old.Raw(bus).bytes[4] = 2;
         w.Add(BusContinuationType);
         // Closed before the second continuation is added: the bus counts one record but announces
         // two. The second is there and of the right type, yet it does not belong to the bus.
         w.CountRun(bus);
         w.Add(BusContinuationType);
       },
       "Inconsistent bus primitive in file %1!"},
      {"gate at the top of a library's device list",
       [](cOldRecords& old, cLegacyFileWriter& w) {
         const std::size_t library = old.Named(LibraryType, 16, "lib");
         const std::size_t list = old.List(DeviceLibraryType);
         // A gate is a known type, but it may only stand inside a device. The same record is
         // accepted there in the device tests, so the refusal depends on the place.
         old.Gate("a", 1);
         old.CloseList(list, 1);
         w.CountSection(library, tSection::LibraryDeviceSets, list);
       },
       "Unknown primitive #45 in file %1!"},
      {"pad table outside a device", alone(PadRefType), "Unknown primitive #60 in file %1!"},
      {"text continuation alone", alone(TextContinuationType), "Unknown primitive #50 in file %1!"},
      {"type 22", alone(22), "Unknown primitive #22 in file %1!"},
      {"type 35", alone(35), "Unknown primitive #35 in file %1!"},
      {"type 57", alone(57), "Unknown primitive #57 in file %1!"},
      {"below 16", alone(15), "Unknown primitive #15 in file %1!"},
      {"above 62", alone(63), "Unknown primitive #63 in file %1!"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    tFrameDrawing f;
    c.build(f.old, f.w);
    f.Close();
    drawing.Clear();
    messages.Clear();
    ASSERT_TRUE(Load(f.w));
    EXPECT_FALSE(Check());
    // Comparing the whole list demands exactly one message, so a refusal must not be reported
    // again on the way up through the enclosing records.
    EXPECT_EQ(messages.Texts(), QStringList{c.message.arg(drawing.path)});
    // Resumed on the way out of the failure too.
    EXPECT_EQ(LongStringHandler().SuspendCount(), 0);
  }
}

TEST_F(RecordCheckTest, CountsThatReachPastTheRecordsOrNestTooDeepAreInconsistentData)
{
  struct tCase {
    const char* what;
    std::function<void(cOldRecords&, cLegacyFileWriter&)> build;
  };
  const tCase cases[] = {
      {"package",
       [](cOldRecords& old, cLegacyFileWriter& w) { SetRecordU16(old.Raw(w.Add(MacroType)), 2, 3); }},
      {"device",
       [](cOldRecords& old, cLegacyFileWriter& w) { SetRecordU16(old.Raw(w.Add(DeviceType)), 2, 3); }},
      {"text continuations",
       [](cOldRecords& old, cLegacyFileWriter& w) { old.Raw(w.Add(TextType)).bytes[2] = 4; }},
      {"part value", [](cOldRecords& old, cLegacyFileWriter& w) { old.Raw(w.Add(PartType)).bytes[10] = 1; }},
      {"symbols nested in one another",
       [](cOldRecords&, cLegacyFileWriter& w) {
         // Each symbol counts everything behind it: the outermost 40 records, the innermost only
         // the wire. All these counts fit the store, so it is the depth alone that has to be
         // refused.
         std::vector<std::size_t> nested;
         for (int i = 0; i < 40; ++i)
           nested.push_back(w.Add(SymbolType));
         w.Add(WireType);
         for (std::size_t index : nested)
           w.CountRun(index);
       }},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    tFrameDrawing f;
    c.build(f.old, f.w);
    f.Close();
    drawing.Clear();
    messages.Clear();
    ASSERT_TRUE(Load(f.w));
    EXPECT_FALSE(Check());
    // The text names neither type nor position; all five cases must end in this one message,
    // without reading past the last record.
    EXPECT_EQ(messages.Texts(),
              QStringList{QStringLiteral("Inconsistent data in file %1!").arg(drawing.path)});
    EXPECT_EQ(LongStringHandler().SuspendCount(), 0);
  }
}

TEST_F(RecordCheckTest, DevicesBecomeDeviceSetsWithOneDeviceAndTheirGatesAndCollectTheirPadTables)
{
  tOldLibrary l;
  l.Open();
  const std::size_t device = l.old.Device("ic", "timer\x81", 1, 0x01);
  l.old.Gate("a", 1);
  // An entry is the contact of the pin at that position, and 0 leaves the pin unconnected: pin 1
  // goes to contact 1, pin 2 to none, pin 3 to contact 2. A record covers ten pins, so the 3 in
  // the next table belongs to pin 11.
  l.old.PadTable({1, 0, 2});
  l.old.PadTable({3});
  l.old.Gate("b", 1);
  // Contact 5 twice, then contact 1 again: one line for the device, first kept.
  l.old.PadTable({5, 5, 1});
  // A wire cannot stand in a device. It has to be dropped with a report line, and the drawing
  // still accepted.
  l.w.Add(WireType);
  l.w.CountRun(device);
  const std::size_t second = l.old.Device("r", "res", 1, 0);
  l.old.Gate("g", 1);
  // Crosses the pins over, so a map that confused contact and pin would fail: contact 1 has pin 2
  // and contact 2 has pin 1.
  l.old.PadTable({2, 1});
  l.w.CountRun(second);
  l.Close(2);
  ASSERT_TRUE(Load(l.w));
  const QString timerName = QString::fromLatin1("TIMER\xDC");

  // Uses the checker directly and not Check(), because the contact maps are members of it and
  // would be gone once the whole check returned.
  cRecordTreeCheck check(drawing);
  long size = 0;
  long delta = 0;
  {
    SetConversionOk(true);
    cUpdateReport report;
    ASSERT_NE(check.CheckRecord(drawing.record, size, delta), nullptr)
        << messages.Texts().join('\n').toStdString();
    reportLines = report.lines;
  }
  const QStringList lines{
      QStringLiteral(
          "Skipping inconsistent pin connections to the same pad in device '%1'!\nPlease use the CONNECT "
          "command to fix this!")
          .arg(timerName),
      "",
      QStringLiteral("Skipping inconsistent primitive #34 in device '%1' (devices can contain only gates)!")
          .arg(timerName),
  };
  // Both faults at contacts 5 and 1 share a single line, and the empty entry separates it from the
  // next message.
  EXPECT_EQ(reportLines.join('|'), lines.join('|'));

  // Library, device list, set, device, two gates, set, device, gate, the lists.
  EXPECT_EQ(Types(),
            (std::vector<int>{DrawingType, LibraryType, DeviceLibraryType, DeviceSetType, DeviceType,
                              GateType, GateType, DeviceSetType, DeviceType, GateType, SymbolLibraryType,
                              SymbolType, PinType, PinType, MacroLibraryType, MacroType, PadType, PadType}));
  // The set is a new record in front of the old device, followed by its one device and then the
  // gates. The pad tables and the wire are gone, and their content lives on in the contact maps
  // only.
  const tDeviceSetRec set(At(3));
  EXPECT_EQ(set.GateRecords(), 2);
  EXPECT_EQ(set.DeviceRecords(), 1);
  EXPECT_EQ(set.SetFlags(), 0x01);
  EXPECT_EQ(set.PadTableFormat(), 0);
  EXPECT_EQ(set.Prefix(), "IC");
  EXPECT_EQ(set.Description(), "");
  EXPECT_EQ(set.Name(), timerName.toLatin1());
  const tDeviceRec newDevice(At(4));
  EXPECT_EQ(newDevice.SubRecords(), 0);
  EXPECT_EQ(newDevice.Package(), 1);
  // Two apostrophes stand for the empty device name; the converted document shows it as an empty
  // attribute.
  EXPECT_EQ(newDevice.Name(), "''");
  for (int i = 6; i <= 18; ++i)
    EXPECT_EQ(At(4).bytes[i], 0) << i;
  EXPECT_EQ(tGateRec(At(5)).Name(), "A");
  EXPECT_EQ(RecordU16(At(5), 2), 0);
  EXPECT_EQ(tGateRec(At(6)).Name(), "B");
  EXPECT_EQ(tDeviceSetRec(At(7)).Name(), "RES");
  EXPECT_EQ(tDeviceSetRec(At(7)).GateRecords(), 1);

  // The list, the library and the drawing count what is left.
  EXPECT_EQ(tListRec(At(2)).ItemRecords(), 7u);
  EXPECT_EQ(tLibraryRec(At(1)).DeviceLibraryRecords(), 8u);
  EXPECT_EQ(tLibraryRec(At(1)).Name(), "lib\xFC");
  ExpectTotalMatchesStore();

  ASSERT_EQ(check.deviceContactMaps.size(), 2u);
  struct tContact {
    int contact, gate, pin;
  };
  // Worked out from the tables above. Contact 5 is claimed by pins 1 and 2 of gate 2 and keeps pin
  // 1; contact 1 is claimed again by gate 2 but stays with gate 1.
  const std::vector<tContact> timerContacts{{1, 1, 1}, {2, 1, 3}, {3, 1, 11}, {5, 2, 1}};
  const std::vector<tContact> resistorContacts{{1, 1, 2}, {2, 1, 1}};
  const std::vector<tContact>* expected[] = {&timerContacts, &resistorContacts};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const tDeviceContactMap& entry = check.deviceContactMaps[std::size_t(i)];
    EXPECT_EQ(entry.library, 1);
    EXPECT_EQ(entry.deviceSet, i + 1);
    std::vector<std::array<int, 3>> held;
    // Contacts count from 1 and the map may have gaps: nothing uses contact 4 of the timer, so Get
    // fails there and the contact is passed over.
    for (int contact = 1; contact <= entry.map.Count(); ++contact) {
      int gate = 0, pin = 0;
      if (entry.map.Get(contact, gate, pin))
        held.push_back({{contact, gate, pin}});
    }
    std::vector<std::array<int, 3>> want;
    for (const tContact& c : *expected[i])
      want.push_back({{c.contact, c.gate, c.pin}});
    EXPECT_EQ(held, want);
  }
}

TEST_F(RecordCheckTest, PolygonsTakeTheRankOfWhereTheyLie)
{
  // A board of its time: libraries (a package with a polygon), primitives, elements,
  // signalRuns (a polygon).
  cLegacyFileWriter w{3, 40};
  cOldRecords old(w);
  const std::size_t board = w.Add(BoardType);
  const std::size_t libraries = w.Mark();
  const std::size_t library = old.Named(MacroLibraryType, 16, "lib");
  const std::size_t package = old.Named(MacroType, 16, "p");
  const std::size_t packagePolygon = w.Add(PolygonType);
  old.Raw(packagePolygon).bytes[19] = 0x81;
  w.Add(WireType);
  w.CountRun(packagePolygon);
  // Has to come after the run of the polygon it contains, and counts both the polygon and its
  // wire.
  w.CountRun(package);
  tListRec(w.Record(library)).SetItemCount(1);
  w.CountSection(library, tSection::ListItems, library + 1);
  w.CountSection(board, tSection::BoardLibraries, libraries);
  const std::size_t primitives = w.Mark();
  const std::size_t boardPolygon = w.Add(PolygonType);
  old.Raw(boardPolygon).bytes[19] = 0x00;
  w.CountSection(board, tSection::BoardPrimitives, primitives);
  // A section that starts at the current mark is empty. The board has no elements, but the section
  // is still given its place between primitives and signals.
  w.CountSection(board, tSection::BoardElements, w.Mark());
  const std::size_t signalRuns = w.Mark();
  const std::size_t signal = old.Named(SignalType, 16, "gnd");
  const std::size_t signalPolygon = w.Add(PolygonType);
  old.Raw(signalPolygon).bytes[19] = 0xFF;
  w.CountRun(signalPolygon);
  w.CountRun(signal);
  w.CountSection(board, tSection::BoardSignals, signalRuns);
  ASSERT_TRUE(Load(w, "old.brd"));
  ASSERT_TRUE(Check()) << messages.Texts().join('\n').toStdString();
  // Bits 1 to 3 the rank, the others kept; primitives keep the packages' rank.
  EXPECT_EQ(At(long(packagePolygon)).bytes[19], 0x81 | (7 << 1));
  EXPECT_EQ(At(long(boardPolygon)).bytes[19], 7 << 1);
  EXPECT_EQ(At(long(signalPolygon)).bytes[19], 0xF1 | (1 << 1));
  EXPECT_EQ(tSignalRec(At(long(signal))).Name(), "GND");
  EXPECT_EQ(LongStringHandler().SuspendCount(), 0);
}

TEST_F(RecordCheckTest, PartsWithoutValueTakeTheirDeviceNameUpToItsFirstAt)
{
  struct tCase {
    const char* what;
    QByteArray deviceSet;
    int flags; // of the old device: bit 0 a user value
    QByteArray value;
    QByteArray result;
  };
  // The star drops out, with nothing put in its place, and the name ends before the first at sign.
  // A value of the part's own wins and keeps its case. With bit 0 set on the device, an empty
  // value is meant to be empty and must not be filled in.
  const tCase cases[] = {
      {"technology mark, empty variant", "74*00", 0, "", "7400"},
      {"cut at @", "r@1", 0, "", "R"},
      {"own value kept", "c", 0, "100n", "100n"},
      {"user value left empty", "pot", 0x01, "", ""},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    cLegacyFileWriter w{3, 40};
    cOldRecords old(w);
    const std::size_t schematic = w.Add(SchematicType);
    const std::size_t libraries = w.Mark();
    const std::size_t library = old.Named(LibraryType, 16, "lib");
    const std::size_t deviceList = old.List(DeviceLibraryType);
    const std::size_t device = old.Device("u", c.deviceSet, 1, c.flags);
    old.Gate("", 1);
    old.PadTable({1, 2});
    w.CountRun(device);
    old.CloseList(deviceList, 1);
    w.CountSection(library, tSection::LibraryDeviceSets, deviceList);
    old.SymbolAndPackageLists(library, "g", {"a", "b"}, "p", {"1", "2"});
    w.CountSection(schematic, tSection::SchematicLibraries, libraries);
    const std::size_t sheets = w.Mark();
    const std::size_t sheet = w.Add(SheetType);
    const std::size_t parts = w.Mark();
    const std::size_t part = old.Named(PartType, 16, "u1");
    // Library and device set are numbers counted from 1 and not names, so the name for the value
    // has to be looked up in the converted library.
    SetRecordU16(old.Raw(part), 12, 1);
    SetRecordU16(old.Raw(part), 14, 1);
    if (!c.value.isEmpty()) {
      old.Raw(part).bytes[10] = 0x01;
      old.Named(PartValueType, 10, c.value);
    }
    w.CountRun(part);
    w.CountSection(sheet, tSection::SheetParts, parts);
    // The sheet section starts at the sheet record and takes in its parts, so it can only be
    // closed after them.
    w.CountSection(schematic, tSection::SchematicSheets, sheets);
    drawing.Clear();
    ASSERT_TRUE(Load(w, "old.sch"));
    ASSERT_TRUE(Check()) << messages.Texts().join('\n').toStdString();
    PartObject found;
    SheetObject onSheet;
    // Goes through the schematic and its sheet instead of an index, since the new device set and
    // the joined value shift the records in front of the part.
    ASSERT_TRUE(drawing.GetSchematic() && drawing.GetSchematic()->FirstSheet(onSheet) &&
                onSheet.FirstPart(found));
    EXPECT_EQ(tPartRec(*found.record).Value(), c.result);
    ExpectTotalMatchesStore();
  }
}

TEST_F(RecordCheckTest, TheWholeCheckLeavesTheLongStringHandlerAsItFoundIt)
{
  tFrameDrawing f;
  f.old.Text(1, {"ABCDEFGHIJKLMNOPQRSTUV"});
  f.Close();
  ASSERT_TRUE(Load(f.w));
  // Suspended once before the check begins, so the count must come back to 1. A check that resumed
  // once too often, or simply reset the count to 0, would fail here.
  LongStringHandler().Suspend();
  EXPECT_TRUE(Check());
  EXPECT_EQ(LongStringHandler().SuspendCount(), 1);
  LongStringHandler().Resume();
  EXPECT_EQ(LongStringHandler().SuspendCount(), 0);
  EXPECT_EQ(tTextRec(At(1)).Text(), "ABCDEFGHIJKLMNOPQRSTUV");
}

// Drawings of 3.40 through the whole update chain: what the check builds is what the
// later steps and the writers take, and the current readers read it without a word.
class RecordCheckChainTest : public cConversionTest {
protected:
  // Returns a null string as soon as loading, updating or writing fails. Callers have to ask for
  // null and not for empty, and will find the reason in the messages.
  QString ConvertThroughChain(const cLegacyFileWriter& w, const QString& name)
  {
    DrawingObject drawing;
    if (!LoadWrittenDrawing(drawing, w, PathOf(name)))
      return QString();
    SetConversionOk(true);
    cUpdateReport update;
    tUpdateProgress progress;
    if (!UpdateLegacyDrawing(progress, drawing))
      return QString();
    drawing.SetRecordFlags(0, 0xFF);
    QString text;
    return WriteConvertedDocument(drawing, text) ? text : QString();
  }
};

TEST_F(RecordCheckChainTest, AnOldLibraryAndSchematicConvertIntoDesignsTheReadersTake)
{
  // Both drawings need the layers their records refer to before the library or schematic starts,
  // so this is called on a writer that has no other content yet.
  const auto addFrame = [](cLegacyFileWriter& w) {
    w.AddFrame({1, 16, 21, 25, 27, 29, 51, 91, 94, 95, 96});
    libraryfixtures::DressFrame(w);
  };
  tOldLibrary l;
  addFrame(l.w);
  l.Open();
  const std::size_t device = l.old.Device("ic", "nand!", 1, 0);
  l.old.Gate("a", 1);
  l.old.PadTable({1, 2});
  l.old.Gate("b", 1);
  // Leaves both pins of the second gate unconnected. Such a gate must pass through the chain and
  // the readers without a complaint.
  l.old.PadTable({0, 0});
  l.w.CountRun(device);
  l.Close(1);
  const QString library = ConvertThroughChain(l.w, "old.lbr");
  ASSERT_FALSE(library.isNull()) << messages.Texts().join('\n').toStdString();
  EXPECT_EQ(CheckDesign(library, "old.lbr").toStdString(), "");
  EXPECT_TRUE(library.contains("<deviceset name=\"NAND!\" prefix=\"IC\"")) << library.toStdString();
  EXPECT_TRUE(library.contains("<device name=\"\" package=\"DIL2\">")) << library.toStdString();
  // Pin and contact numbers have become names by now: the first pin of the symbol is IN and
  // contact 1 is the pad named 1 in the package.
  EXPECT_TRUE(library.contains("<connect gate=\"A\" pin=\"IN\" pad=\"1\"/>")) << library.toStdString();
  EXPECT_TRUE(library.contains("<connect gate=\"A\" pin=\"OUT\" pad=\"2\"/>")) << library.toStdString();

  // The same library in a schematic whose part has no value of its own.
  cLegacyFileWriter w{3, 40};
  cOldRecords old(w);
  addFrame(w);
  const std::size_t schematic = w.Add(SchematicType);
  const std::size_t libraries = w.Mark();
  const std::size_t lib = old.Named(LibraryType, 16, "lib");
  const std::size_t deviceList = old.List(DeviceLibraryType);
  // The part further down has no value record, so the chain has to form its value from this name.
  const std::size_t set = old.Device("ic", "74*00", 1, 0);
  old.Gate("a", 1);
  old.PadTable({1, 2});
  w.CountRun(set);
  old.CloseList(deviceList, 1);
  w.CountSection(lib, tSection::LibraryDeviceSets, deviceList);
  old.SymbolAndPackageLists(lib, "gate", {"in", "out"}, "dil2", {"1", "2"});
  w.CountSection(schematic, tSection::SchematicLibraries, libraries);
  const std::size_t sheets = w.Mark();
  const std::size_t sheet = w.Add(SheetType);
  const std::size_t parts = w.Mark();
  const std::size_t part = old.Named(PartType, 16, "ic1");
  SetRecordU16(old.Raw(part), 12, 1);
  SetRecordU16(old.Raw(part), 14, 1);
  const std::size_t instance = w.Add(InstanceType);
  // Placed on the sheet that lists the part, as the files of the time mark it.
  SetRecordU16(old.Raw(instance), 12, 0x0100);
  SetRecordU16(old.Raw(instance), 14, 1);
  w.CountRun(part);
  w.CountSection(sheet, tSection::SheetParts, parts);
  w.CountSection(schematic, tSection::SchematicSheets, sheets);
  const QString converted = ConvertThroughChain(w, "old.sch");
  ASSERT_FALSE(converted.isNull()) << messages.Texts().join('\n').toStdString();
  EXPECT_EQ(CheckDesign(converted, "old.sch").toStdString(), "");
  // The star stays in the name of the device set; only the value made from it loses the star.
  EXPECT_TRUE(converted.contains("<part name=\"IC1\" library=\"lib\" deviceset=\"74*00\" device=\"\""))
      << converted.toStdString();
  EXPECT_TRUE(converted.contains("<instance part=\"IC1\" gate=\"A\"")) << converted.toStdString();
  // Covers both conversions, since the messages have not been cleared between them.
  EXPECT_TRUE(messages.Messages().isEmpty()) << messages.Texts().join('\n').toStdString();
}

} // namespace
} // namespace recordchecktests
} // namespace Update60Functions
