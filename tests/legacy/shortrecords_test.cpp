/*
 * Checks the conversion of 12-byte record files into 24-byte records, byte by byte. A test
 * composes a file with cShortRecordWriter, ConvertWritten runs it through ConvertShortRecordFile,
 * and the resulting records, messages and report lines come back in a tConverted for ExpectFields
 * and NameAt to compare. The converted file starts with a drawing record and two more of type 17,
 * so the first record a test adds turns up at index 3. The last tests go through the reader and
 * the whole drawing conversion instead, and watch what becomes of the temporary copy.
 */
#include "legacy/shortrecords.h"
#include "shortrecordwriter.h"

#include "files.h"
#include "legacy/legacyconv.h"
#include "legacy/memorymanager.h"
#include "legacy/updatereport.h"
#include "message_answers.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTextStream>

#include <csignal>
#include <sys/resource.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace Update60Functions {
namespace {

// If the input cannot be written, ok stays false and all the lists stay empty.
struct tConverted {
  bool ok = false;
  std::vector<tPrimitive> records;
  QStringList messages;
  QStringList report;
};

// The file through the conversion into a temporary file, as the header check runs it,
// with what it showed and reported; the records are those the temporary file holds.
tConverted ConvertWritten(const cShortRecordWriter& writer, const QString& path)
{
  tConverted result;
  if (!writer.Write(path))
    return result;
  // Has to exist before the conversion starts, so that the messages are collected here.
  cMessageAnswers messages;
  cUpdateReport report;
  // The flag outlives a single conversion. Without this reset, a failure in an earlier one would
  // still be standing when a test asks ConversionOk.
  SetConversionOk(true);
  cFile output(QString(), "w+b");
  result.ok = ConvertShortRecordFile(path, output);
  tPrimitive record;
  // Reads on from where the conversion left the stream, without seeking, so ConvertShortRecordFile
  // has to hand the file back at its start. An incomplete record at the end stops the loop and is
  // not kept.
  while (output.stream && std::fread(record.bytes, 1, sizeof record.bytes, output.stream) == sizeof record.bytes)
    result.records.push_back(record);
  result.messages = messages.Texts();
  result.report = report.lines;
  return result;
}

unsigned At8(const tPrimitive& record, int offset)
{
  return record.bytes[offset];
}

// Low byte first, and without a sign: a stored -1024 comes back as 0xFC00.
unsigned At16(const tPrimitive& record, int offset)
{
  return record.bytes[offset] | (record.bytes[offset + 1] << 8);
}

// Assembled unsigned, so that a byte can be shifted into the top bit, and given its sign only at
// the end. The bytes C8 9C FF FF give 0xFFFF9CC8, which is -25400, or -100 mil.
std::int32_t At32(const tPrimitive& record, int offset)
{
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i)
    value |= std::uint32_t(record.bytes[offset + i]) << (8 * i);
  return std::int32_t(value);
}

// A name that fills its field has no terminating zero and is returned in full width. What follows
// a zero is dropped, so leftover bytes there go unnoticed.
QByteArray NameAt(const tPrimitive& record, int offset, int width)
{
  QByteArray name(reinterpret_cast<const char*>(record.bytes + offset), width);
  const int end = name.indexOf('\0');
  return end < 0 ? name : name.left(end);
}

// One field of a written record: its offset, width in bytes (1, 2 or 4) and value.
struct tField {
  int offset;
  int width;
  std::int64_t value;
};

// Two-byte values are masked, so an expectation may be written as negative. One-byte values are
// not masked and have to be given as 0 to 255. Any width other than 1 or 2 is compared as four
// bytes.
void ExpectFields(const tPrimitive& record, const std::vector<tField>& fields)
{
  for (const tField& f : fields) {
    SCOPED_TRACE(testing::Message() << "field at " << f.offset);
    if (f.width == 1)
      EXPECT_EQ(At8(record, f.offset), std::uint64_t(f.value));
    else if (f.width == 2)
      EXPECT_EQ(At16(record, f.offset), std::uint64_t(f.value & 0xFFFF));
    else
      EXPECT_EQ(At32(record, f.offset), std::int32_t(f.value));
  }
}

// Each test gets its own directory, in which every input is called old.brd; a second Convert in a
// test writes to the same path. Expected messages are built with PathOf for that reason.
class ShortRecordConversion : public ::testing::Test {
protected:
  QString PathOf(const QString& name) const { return dir.filePath(name); }
  tConverted Convert(const cShortRecordWriter& writer) { return ConvertWritten(writer, PathOf("old.brd")); }
  // A file whose frame holds what add adds.
  tConverted ConvertFrame(const std::function<void(cShortRecordWriter&)>& add)
  {
    cShortRecordWriter writer;
    add(writer);
    writer.EndFrame();
    return Convert(writer);
  }
  // A file with a board whose package library holds one package with what add adds.
  tConverted ConvertInPackage(const std::function<void(cShortRecordWriter&)>& add)
  {
    // Index 3 of the result is the board, 4 the list, 5 the package, and what add writes begins at
    // 6.
    cShortRecordWriter writer;
    writer.EndFrame();
    const std::size_t board = writer.Open(12);
    const std::size_t list = writer.Open(11, "LIB");
    const std::size_t package = writer.Open(8, "PKG");
    add(writer);
    writer.Close(package);
    // The list counts its packages, here one, whereas the board's count at 4 covers all records
    // after it: the list, the package and its contents.
    writer.Put16(list, 2, 1);
    writer.CountFrom(board, 4, board + 1);
    return Convert(writer);
  }

  QTemporaryDir dir;
};

// The smallest useful file shows the fixed part of each result. At 2 the drawing counts the three
// records of its frame (two of type 17 and the layer), at 4 all four records of the file. The
// bytes 8 to 11 give 2.90 twice, whatever version the input had.
TEST_F(ShortRecordConversion, AFrameOfOneLayerBecomesFourRecordsOfVersion290)
{
  const tConverted c = ConvertFrame([](cShortRecordWriter& w) { w.AddLayer(1, "Top"); });
  ASSERT_TRUE(c.ok) << c.messages.join("|").toStdString();
  ASSERT_EQ(c.records.size(), 4u);
  ExpectFields(c.records[0], {{0, 1, 16}, {2, 2, 3}, {4, 4, 4}, {8, 1, 2}, {9, 1, 90}, {10, 1, 2}, {11, 1, 90}});
  EXPECT_EQ(c.records[1].Type(), 17);
  EXPECT_EQ(c.records[2].Type(), 17);
  EXPECT_EQ(c.records[3].Type(), 19);
  EXPECT_TRUE(c.messages.isEmpty());
  EXPECT_TRUE(c.report.isEmpty());
}

// Runs one record of each simple kind through an otherwise empty frame. Coordinates are stored in
// tenths of a micrometre, so 1 mil becomes 254. Widths, drills, diameters and text sizes are
// stored as halves, so 1 mil becomes 127.
TEST_F(ShortRecordConversion, LeafRecordsTakeTheirNewLayouts)
{
  struct Case {
    const char* what;
    std::function<void(cShortRecordWriter&)> add;
    int type;
    std::vector<tField> fields;
    // An empty but not null name is compared too, as for the label; a null one skips the
    // comparison.
    QByteArray name; // expected at nameOffset when not null
    int nameOffset;
  };
  const Case cases[] = {
      {"layer 1 with its partner 16, colour 4, fill 1", [](cShortRecordWriter& w) { w.AddLayer(1, "Top", 0x0E); }, 19,
       {{2, 1, 0x0E}, {3, 1, 1}, {4, 1, 16}, {5, 1, 4}, {6, 1, 1}}, "Top", 15},
      {"layer 29: partner 30, colour 7, fill 3", [](cShortRecordWriter& w) { w.AddLayer(29, "tStop"); }, 19,
       {{3, 1, 29}, {4, 1, 30}, {5, 1, 7}, {6, 1, 3}}, "tStop", 15},
      {"layer 94 keeps itself as its partner", [](cShortRecordWriter& w) { w.AddLayer(94, "Symbols"); }, 19,
       {{3, 1, 94}, {4, 1, 94}, {5, 1, 4}, {6, 1, 1}}, "Symbols", 15},
      {"a wire in mil becomes tenths of a micrometre, its width halved",
       [](cShortRecordWriter& w) { w.AddWire(-100, 200, 300, -32768, 10, 16); }, 34,
       {{3, 1, 16}, {4, 4, -100 * 254}, {8, 4, 200 * 254}, {12, 4, 300 * 254}, {16, 4, -32768 * 254}, {20, 2, 10 * 127}}, {}, 0},
      {"a circle's radius twice", [](cShortRecordWriter& w) {
         // A circle has no record call of its own in the writer. A wire is added, its type changed
         // to 7 and the end point's x at 6 replaced by the radius. 25 mil gives 6350 at both 12
         // and 16.
         const std::size_t i = w.AddWire(50, 60, 0, 0, 8, 21);
         w.Put8(i, 0, 7);
         w.Put16(i, 6, 25);
       },
       37, {{3, 1, 21}, {4, 4, 50 * 254}, {8, 4, 60 * 254}, {12, 4, 25 * 254}, {16, 4, 25 * 254}, {20, 2, 8 * 127}}, {}, 0},
      {"a grid", [](cShortRecordWriter& w) { w.Add(13); }, 18, {{3, 1, 0xAA}, {4, 4, 1}}, {}, 0},
      {"a rectangle gets its corners ordered", [](cShortRecordWriter& w) {
         // Each axis is ordered on its own: (300 -10) and (100 40) become (100 -10) and (300 40).
         const std::size_t i = w.AddWire(300, -10, 100, 40, 0, 0);
         w.Put8(i, 0, 14);
         w.Put8(i, 10, 21);
       },
       38, {{3, 1, 21}, {4, 4, 100 * 254}, {8, 4, -10 * 254}, {12, 4, 300 * 254}, {16, 4, 40 * 254}, {20, 2, 0}}, {}, 0},
      {"a contact reference", [](cShortRecordWriter& w) {
         const std::size_t i = w.Add(15);
         // 65535 has to survive as an unsigned number.
         w.Put16(i, 2, 3);
         w.Put16(i, 4, 65535);
       },
       62, {{4, 2, 3}, {6, 2, 65535}}, {}, 0},
      {"a pin reference", [](cShortRecordWriter& w) {
         const std::size_t i = w.Add(34);
         w.Put16(i, 2, 1);
         w.Put16(i, 4, 2);
         w.Put16(i, 6, 7);
       },
       61, {{4, 2, 1}, {6, 2, 2}, {8, 2, 7}}, {}, 0},
      {"a label: size and ratio in one value, the rotation in quarter turns",
       [](cShortRecordWriter& w) { w.AddPlaceholder(36, 10, 20, 70, 8, 1, 95); }, 51,
       {{2, 1, 0}, {3, 1, 95}, {4, 4, 10 * 254}, {8, 4, 20 * 254}, {12, 4, (70 * 127) | (8 << 18)}, {16, 2, 1024}}, "", 18},
      {"a name text turned back a quarter", [](cShortRecordWriter& w) { w.AddPlaceholder(43, 0, 0, 1023, 31, -1, 25); }, 52,
       {{3, 1, 25}, {12, 4, (1023 * 127) | (31 << 18)}, {16, 2, 0xFC00}}, {}, 0},
      {"a value text", [](cShortRecordWriter& w) { w.AddPlaceholder(44, 0, 0, 50, 0, 2, 27); }, 53,
       {{3, 1, 27}, {12, 4, 50 * 127}, {16, 2, 2048}}, {}, 0},
      {"a junction", [](cShortRecordWriter& w) {
         // The old record gives only a place and, at 6, the layer. The 5080 expected at 12 is
         // therefore a constant of the conversion, not a converted value.
         const std::size_t i = w.AddWire(5, 6, 0, 0, 0, 0);
         w.Put8(i, 0, 42);
         w.Put8(i, 6, 91);
       },
       39, {{3, 1, 91}, {4, 4, 5 * 254}, {8, 4, 6 * 254}, {12, 4, 5080}}, {}, 0},
      {"a round via", [](cShortRecordWriter& w) { w.AddVia(-7, 8, 60, 30, 1); }, 41,
       {{2, 1, 1}, {4, 4, -7 * 254}, {8, 4, 8 * 254}, {12, 2, 30 * 127}, {14, 2, 60 * 127}, {16, 1, 0xF0}, {17, 1, 0}}, {}, 0},
      {"a hole", [](cShortRecordWriter& w) {
         const std::size_t i = w.AddWire(1, 2, 0, 0, 0, 0);
         // The drill stands at 6 in a single byte; 35 mil is stored as half, 35 * 127 = 4445.
         w.Put8(i, 0, 46);
         w.Put8(i, 6, 35);
       },
       40, {{4, 4, 254}, {8, 4, 2 * 254}, {12, 2, 35 * 127}}, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const tConverted result = ConvertFrame(c.add);
    ASSERT_TRUE(result.ok) << result.messages.join("|").toStdString();
    // Exactly one record comes out for each case, so anything extra the conversion wrote would
    // show here.
    ASSERT_EQ(result.records.size(), 4u);
    const tPrimitive& record = result.records[3];
    EXPECT_EQ(record.Type(), c.type);
    // Byte 1 is zero for these simple records, while boards, packages, symbols, sheets and signals
    // carry 0x80 there.
    EXPECT_EQ(At8(record, 1), 0u);
    ExpectFields(record, c.fields);
    if (!c.name.isNull()) {
      // Each name field checked here runs to the end of the 24-byte record, so its width follows
      // from its offset: 9 characters for a layer, from 15.
      EXPECT_EQ(NameAt(record, c.nameOffset, 24 - c.nameOffset), c.name);
    }
  }
}

// Both long shapes become shape 2 and leave a line in the report, since the via looks different
// afterwards. The diameter is halved in whole mils before it is scaled: 51 / 2 = 25, stored as 25
// * 127 = 3175, whereas the drill of 20 keeps its full accuracy as 20 * 127.
TEST_F(ShortRecordConversion, OctagonViasOfTheLongShapes)
{
  for (int shape : {3, 4}) {
    SCOPED_TRACE(shape);
    const tConverted c = ConvertFrame([shape](cShortRecordWriter& w) { w.AddVia(-12, 34, 51, 20, shape); });
    ASSERT_TRUE(c.ok);
    ASSERT_EQ(c.records.size(), 4u);
    ExpectFields(c.records[3], {{2, 1, 2}, {12, 2, 20 * 127}, {14, 2, 25 * 127}});
    EXPECT_EQ(c.report, QStringList{"X/YLongOct via at (-12 34) changed to Octagon!"});
  }
}

// Up to six characters fit between 18 and the end of the text record. A longer text moves out
// completely, so seven characters leave the inline field empty and all go to one continuation,
// from 2 on, with 22 in each.
TEST_F(ShortRecordConversion, TextsKeepSixCharactersInlineAndContinueInRecordsOf22)
{
  struct Case {
    QByteArray text;
    std::vector<QByteArray> continuations;
  };
  // 45 characters split into 22, 22 and 1, so the last record holds a single character.
  const QByteArray long45 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrs";
  const Case cases[] = {
      {"", {}},
      {"ABCDEF", {}},
      {"ABCDEFG", {"ABCDEFG"}},
      {long45, {long45.mid(0, 22), long45.mid(22, 22), long45.mid(44)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.constData());
    const tConverted result = ConvertFrame([&](cShortRecordWriter& w) { w.AddText(10, -20, 50, 10, 94, c.text); });
    ASSERT_TRUE(result.ok) << result.messages.join("|").toStdString();
    ASSERT_EQ(result.records.size(), 4 + c.continuations.size());
    const tPrimitive& text = result.records[3];
    // Size and ratio share the value at 12. The size takes the low 18 bits, which is enough for
    // the largest one used here, 1023 * 127 = 129921 below 262144; the ratio stands above them.
    ExpectFields(text, {{0, 1, 49}, {2, 1, std::int64_t(c.continuations.size())}, {3, 1, 94}, {4, 4, 10 * 254},
                        {8, 4, -20 * 254}, {12, 4, (50 * 127) | (10 << 18)}});
    EXPECT_EQ(NameAt(text, 18, 6), c.continuations.empty() ? c.text : QByteArray());
    for (std::size_t i = 0; i < c.continuations.size(); ++i) {
      EXPECT_EQ(result.records[4 + i].Type(), 50);
      EXPECT_EQ(NameAt(result.records[4 + i], 2, 22), c.continuations[i]);
    }
    // The frame counts the continuations.
    EXPECT_EQ(At16(result.records[0], 2), 3 + c.continuations.size());
  }
}

// A pad or smd is kept only within a package. The name record that follows it in the old file is
// merged into the new record at 16, so two objects give two records and not four.
TEST_F(ShortRecordConversion, PadsAndSmdsInsideAPackageOutsideOnesSkipped)
{
  const tConverted inside = ConvertInPackage([](cShortRecordWriter& w) {
    w.AddPad(100, -200, 60, 32, 2, "1");
    w.AddSmd(-50, 70, 40, 20, 16, "A12");
  });
  ASSERT_TRUE(inside.ok) << inside.messages.join("|").toStdString();
  // Frame, board, library list, package, pad, smd.
  ASSERT_EQ(inside.records.size(), 8u);
  const tPrimitive& pad = inside.records[6];
  ExpectFields(pad, {{0, 1, 42}, {2, 1, 2}, {4, 4, 100 * 254}, {8, 4, -200 * 254}, {12, 2, 32 * 127}, {14, 2, 60 * 127}});
  EXPECT_EQ(NameAt(pad, 16, 8), "1");
  const tPrimitive& smd = inside.records[7];
  ExpectFields(smd, {{0, 1, 43}, {3, 1, 16}, {4, 4, -50 * 254}, {8, 4, 70 * 254}, {12, 2, 40 * 127}, {14, 2, 20 * 127}});
  EXPECT_EQ(NameAt(smd, 16, 8), "A12");
  const tPrimitive& package = inside.records[5];
  ExpectFields(package, {{0, 1, 30}, {1, 1, 0x80}, {2, 2, 2}});
  EXPECT_EQ(NameAt(package, 16, 8), "PKG");
  const tPrimitive& list = inside.records[4];
  // At 4 the list counts the records below it (package, pad and smd), at 8 its packages. The
  // board's count at 12 includes the list itself and is 4.
  ExpectFields(list, {{0, 1, 25}, {4, 4, 3}, {8, 2, 1}});
  EXPECT_EQ(NameAt(list, 16, 8), "LIB");
  ExpectFields(inside.records[3], {{0, 1, 27}, {1, 1, 0x80}, {12, 2, 4}, {2, 2, 0}});
  ExpectFields(inside.records[0], {{2, 2, 2}, {4, 4, 8}});
  EXPECT_TRUE(inside.report.isEmpty());

  // The same pad and smd straight in the frame, each with its name record, which goes
  // silently.
  const tConverted outside = ConvertFrame([](cShortRecordWriter& w) {
    // The layer comes last to show that the conversion finds its place again after leaving out the
    // pad, the smd and their names.
    w.AddPad(100, -200, 60, 32, 2, "1");
    w.AddSmd(-50, 70, 40, 20, 16, "A12");
    w.AddLayer(1, "Top");
  });
  ASSERT_TRUE(outside.ok) << outside.messages.join("|").toStdString();
  ASSERT_EQ(outside.records.size(), 4u);
  EXPECT_EQ(outside.records[3].Type(), 19);
  // A blank line separates the two entries.
  EXPECT_EQ(outside.report, (QStringList{"Skipped pad outside of package at (100 -200)!", "",
                                         "Skipped smd outside of package at (-50 70)!"}));
  EXPECT_TRUE(outside.messages.isEmpty());
}

// Pad B follows the end of the inner package but still belongs to the outer one. A plain yes-or-no
// mark, cleared when INNER ends, would drop B and report it, so the nesting has to be remembered.
TEST_F(ShortRecordConversion, APackageInsideAPackageLeavesTheOuterOnesPadsInside)
{
  const tConverted c = ConvertInPackage([](cShortRecordWriter& w) {
    const std::size_t inner = w.Open(8, "INNER");
    w.AddPad(1, 1, 60, 32, 1, "A");
    w.Close(inner);
    w.AddPad(2, 2, 60, 32, 1, "B");
  });
  ASSERT_TRUE(c.ok) << c.messages.join("|").toStdString();
  ASSERT_EQ(c.records.size(), 9u);
  EXPECT_EQ(c.records[7].Type(), 42);
  EXPECT_EQ(c.records[8].Type(), 42);
  EXPECT_EQ(NameAt(c.records[8], 16, 8), "B");
  EXPECT_TRUE(c.report.isEmpty());
}

// A missing name is fatal for pads and smds alike and shows one message. Only the pad also gets a
// report line, with its place, package and library.
TEST_F(ShortRecordConversion, AnUnnamedPadIsReportedAndRefusesTheFile)
{
  const tConverted pad = ConvertInPackage([](cShortRecordWriter& w) { w.AddPad(10, 20, 60, 32, 1, QByteArray()); });
  EXPECT_FALSE(pad.ok);
  EXPECT_EQ(pad.report, QStringList{"Pad at (10 20) in package PKG of library LIB has no name!"});
  ASSERT_EQ(pad.messages.size(), 1);
  EXPECT_TRUE(pad.messages[0].endsWith("): inconsistent data!"));

  const tConverted smd = ConvertInPackage([](cShortRecordWriter& w) { w.AddSmd(10, 20, 60, 32, 1, QByteArray()); });
  EXPECT_FALSE(smd.ok);
  EXPECT_TRUE(smd.report.isEmpty());
  EXPECT_EQ(smd.messages.size(), 1);
}

// The bus record takes the first member and each continuation up to two more, so there are members
// / 2 continuations, rounded down. Three members need one, four need two.
TEST_F(ShortRecordConversion, BusMembersPairedIntoContinuations)
{
  struct Case {
    const char* what;
    QByteArray prefix;
    std::vector<cShortRecordWriter::tBusMember> members;
    int continuations;
  };
  const Case cases[] = {
      {"one member", {}, {{"D", 0, 7}}, 0},
      {"prefix and three members", "DATA", {{"D", 0, 7}, {"A", 255, 255}, {"B", 1, 2}}, 1},
      {"prefix and four members: the last pair half empty", "DATA", {{"D", 0, 7}, {"A", 255, 255}, {"B", 1, 2}, {"C", 3, 4}}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cShortRecordWriter writer;
    writer.EndFrame();
    const std::size_t schematic = writer.Open(24);
    const std::size_t sheet = writer.Open(25);
    const std::size_t bus = writer.OpenBus(c.prefix, c.members);
    writer.Close(bus);
    writer.CountFrom(sheet, 6, sheet + 1);
    writer.CountFrom(schematic, 4, schematic + 1);
    const tConverted result = Convert(writer);
    ASSERT_TRUE(result.ok) << result.messages.join("|").toStdString();
    ASSERT_EQ(result.records.size(), std::size_t(6 + c.continuations));
    const tPrimitive& b = result.records[5];
    ExpectFields(b, {{0, 1, 58}, {2, 2, c.continuations}, {4, 1, c.continuations}, {5, 1, 0}, {14, 1, c.members[0].start},
                     {15, 1, c.members[0].end}});
    EXPECT_EQ(NameAt(b, 6, 8), c.prefix);
    EXPECT_EQ(NameAt(b, 16, 8), c.members[0].name);
    for (int i = 0; i < c.continuations; ++i) {
      const tPrimitive& more = result.records[std::size_t(6 + i)];
      EXPECT_EQ(more.Type(), 59);
      // Continuation 0 holds members 1 and 2, continuation 1 members 3 and 4. With four members
      // there is no member 4, and the second half must be marked unused.
      const auto& first = c.members[std::size_t(1 + 2 * i)];
      ExpectFields(more, {{4, 1, first.start}, {5, 1, first.end}});
      EXPECT_EQ(NameAt(more, 6, 8), first.name);
      const std::size_t second = std::size_t(2 + 2 * i);
      if (second < c.members.size()) {
        ExpectFields(more, {{14, 1, c.members[second].start}, {15, 1, c.members[second].end}});
        EXPECT_EQ(NameAt(more, 16, 8), c.members[second].name);
      } else {
        ExpectFields(more, {{14, 1, 255}, {15, 1, 255}});
        EXPECT_EQ(NameAt(more, 16, 8), QByteArray());
      }
    }
    // Sheet and schematic count the bus with its continuations.
    ExpectFields(result.records[4], {{0, 1, 26}, {1, 1, 0x80}, {14, 2, 1 + c.continuations}});
    // The schematic's count covers the sheet record, the bus and its continuations, one more than
    // the sheet's own.
    ExpectFields(result.records[3], {{0, 1, 20}, {8, 4, 2 + c.continuations}});
  }
}

// An old arc gives its start, its centre and a point that only fixes the direction of the end. The
// end is put on that ray at the start's distance from the centre. For the ray point (130 40)
// around (100 0), the offset (30 40) has length 50 and the radius is 100, so it doubles to (60 80)
// and the end is (160 80).
TEST_F(ShortRecordConversion, ArcsEndOnTheirRayAtTheStartsDistance)
{
  struct Case {
    const char* what;
    int x1, y1, rayX, rayY, cx, cy, direction;
    std::int32_t x2, y2; // converted
    int kind;
    int flags;
  };
  const Case cases[] = {
      {"a quarter from (0 0) around (100 0) to the ray through (100 100)", 0, 0, 100, 100, 100, 0, 0, 25400, 25400, 2, 0x10},
      {"the ray point far out is pulled in to the radius", 0, 0, 100, 1000, 100, 0, 0, 25400, 25400, 2, 0x10},
      {"a ray point on the centre: the half circle, clockwise", 0, 0, 100, 0, 100, 0, 1, 50800, 0, 8, 0x30},
      {"a general arc: (30 40) from the centre scaled to the radius 100", 0, 0, 130, 40, 100, 0, 0, 160 * 254, 80 * 254, 0, 0x10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const tConverted result = ConvertFrame([&](cShortRecordWriter& w) {
      w.AddArc(c.x1, c.y1, c.rayX, c.rayY, c.cx, c.cy, 10, 21, c.direction);
    });
    ASSERT_TRUE(result.ok) << result.messages.join("|").toStdString();
    ASSERT_EQ(result.records.size(), 4u);
    // The expected bytes come from SetArcGeometry itself, fed with the end point worked out by
    // hand. This test is therefore about the end point; the geometry rules have their own test
    // below.
    tPrimitive expected;
    std::memset(expected.bytes, 0, sizeof expected.bytes);
    SetArcGeometry(expected, c.x1 * 254, c.y1 * 254, c.x2, c.y2, c.cx * 254, c.cy * 254, std::uint8_t(c.flags), true);
    const tPrimitive& arc = result.records[3];
    // The kind is compared with a literal number, so that it does not depend on the same function.
    ExpectFields(arc, {{0, 1, 36}, {3, 1, 21}, {20, 2, 10 * 127}, {23, 1, c.kind}, {22, 1, At8(expected, 22)}});
    EXPECT_EQ(std::memcmp(arc.bytes + 4, expected.bytes + 4, 16), 0);
  }
}

// Calls SetArcGeometry directly. The special kinds stand for quarter and half circles whose centre
// follows from the end points and the kind, so they keep plain coordinates. Kind 0 cannot do that
// and has to hide one centre coordinate in the record.
TEST(ShortRecordArcs, KindsAndTheCentreInsideGeneralArcs)
{
  struct Case {
    const char* what;
    std::int32_t x1, y1, x2, y2, cx, cy;
    int flags;
    bool classify;
    int kind;
    int flagsAfter;
    std::int32_t stored[4]; // the values at 4, 8, 12 and 16 of a classified arc
  };
  const Case cases[] = {
      {"start on the centre", 5, 5, 9, 9, 5, 5, 0x10, true, 9, 0x10, {5, 5, 9, 9}},
      {"kind 1: up from the centre's column to its row", 0, 10, 10, 0, 0, 0, 0x10, true, 1, 0x10, {0, 10, 10, 0}},
      {"kind 4: the same clockwise from below", 0, -10, 10, 0, 0, 0, 0x30, true, 4, 0x30, {0, -10, 10, 0}},
      {"the start column kind with the wrong turn is general", 0, 10, 10, 0, 0, 0, 0x30, true, 0, 0x30,
       {0 | (0 << 24), 10, 10, 0}},
      {"kind 5: a half circle in the centre's column", 0, 10, 0, -10, 0, 0, 0x00, true, 5, 0x00, {0, 10, 0, -10}},
      {"kind 6 when the upper start turns clockwise", 0, 10, 0, -10, 0, 0, 0x20, true, 6, 0x20, {0, 10, 0, -10}},
      {"kind 2: from the centre's row up to its column", -10, 0, 0, 10, 0, 0, 0x10, true, 2, 0x10, {-10, 0, 0, 10}},
      {"kind 3: down, clockwise", -10, 0, 0, -10, 0, 0, 0x30, true, 3, 0x30, {-10, 0, 0, -10}},
      {"kind 7 and 8: half circles in the centre's row", -10, 0, 10, 0, 0, 0, 0x00, true, 7, 0x00, {-10, 0, 10, 0}},
      {"a start right of the end swaps them and turns the other way", 10, 0, -10, 0, 0, 0, 0x20, true, 8, 0x00,
       {-10, 0, 10, 0}},
      {"unclassified: general", 0, 10, 10, 0, 0, 0, 0x10, false, 0, 0x10, {0, 10, 10, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tPrimitive record;
    std::memset(record.bytes, 0, sizeof record.bytes);
    SetArcGeometry(record, c.x1, c.y1, c.x2, c.y2, c.cx, c.cy, std::uint8_t(c.flags), c.classify);
    EXPECT_EQ(At8(record, 23), unsigned(c.kind));
    EXPECT_EQ(At8(record, 22), unsigned(c.flagsAfter));
    // General arcs are left out because their top bytes also carry parts of the centre, so plain
    // coordinates would not match.
    if (c.kind != 0) {
      for (int i = 0; i < 4; ++i)
        EXPECT_EQ(At32(record, 4 + 4 * i), c.stored[i]) << i;
    }
  }
  // A general arc keeps each value's low 24 bits and one byte of the hidden centre
  // coordinate in each top byte: the centre's y when the chord runs wider than high.
  tPrimitive wide;
  std::memset(wide.bytes, 0, sizeof wide.bytes);
  // Four different bytes show the order of storage. The chord is 1000 wide and 100 high, so y is
  // hidden: 0x78 goes above the value at 4, then 0x56, 0x34 and 0x12.
  const std::int32_t cy = 0x12345678;
  SetArcGeometry(wide, 100, 200, 1100, 300, 555, cy, 0x10, true);
  EXPECT_EQ(At8(wide, 23), 0u);
  const std::uint32_t expected[] = {100 | 0x78000000u, 200 | 0x56000000u, 1100 | 0x34000000u, 300 | 0x12000000u};
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(std::uint32_t(At32(wide, 4 + 4 * i)), expected[i]) << i;
  tPrimitive high;
  std::memset(high.bytes, 0, sizeof high.bytes);
  // Here the chord is 100 wide and 5000 high, so the centre's x, 0x7F, is hidden. The start's -100
  // keeps its low 24 bits, 0xFFFF9C, and the value at 4 becomes 0x7FFFFF9C. The next top byte is
  // zero because x has no higher bytes.
  SetArcGeometry(high, -100, 0, 0, 5000, 0x7F, 1, 0x10, true);
  EXPECT_EQ(std::uint32_t(At32(high, 4)), (std::uint32_t(-100) & 0xFFFFFF) | 0x7F000000u);
  EXPECT_EQ(std::uint32_t(At32(high, 8)) >> 24, 0u);
}

// Elements get one record of type 47 that holds both name and value. Parts keep their name at 16
// in their own record and get a record of type 57 only for a value, so the counts above a part
// depend on it.
TEST_F(ShortRecordConversion, ElementsPartsAndInstancesWithTheirNameRecords)
{
  cShortRecordWriter writer;
  writer.EndFrame();
  const std::size_t board = writer.Open(12);
  const std::size_t element = writer.OpenElement("R1", "10k", 100, 200, 1);
  // The byte at 9 moves to 12 and the number at 10 moves to 14.
  writer.Put8(element, 9, 3);
  writer.Put16(element, 10, 2);
  writer.AddPlaceholder(43, 110, 210, 50, 0, 0, 25);
  writer.Close(element);
  writer.CountFrom(board, 6, element);
  const tConverted c = Convert(writer);
  ASSERT_TRUE(c.ok) << c.messages.join("|").toStdString();
  ASSERT_EQ(c.records.size(), 7u);
  ExpectFields(c.records[4], {{0, 1, 46}, {2, 2, 2}, {4, 4, 100 * 254}, {8, 4, 200 * 254}, {12, 2, 3}, {14, 2, 2},
                              {16, 2, 1024}, {18, 2, 0}});
  EXPECT_EQ(c.records[5].Type(), 47);
  EXPECT_EQ(NameAt(c.records[5], 2, 8), "R1");
  EXPECT_EQ(NameAt(c.records[5], 10, 14), "10k");
  EXPECT_EQ(c.records[6].Type(), 52);
  // The element, its name record and the placeholder make three; the element's own count at 2
  // leaves itself out and is 2.
  ExpectFields(c.records[3], {{14, 2, 3}});

  struct PartCase {
    const char* what;
    QByteArray value;
  };
  for (const PartCase& p : {PartCase{"a part with its value", "4k7"}, PartCase{"a part without", QByteArray()}}) {
    SCOPED_TRACE(p.what);
    cShortRecordWriter sch;
    sch.EndFrame();
    const std::size_t schematic = sch.Open(24);
    // An arbitrary number, to see it arrive at 2 of the new record.
    sch.Put16(schematic, 6, 9);
    const std::size_t sheet = sch.Open(25);
    const std::size_t part = sch.OpenPart("R7", p.value, 4, 0x1234);
    const std::size_t instance = sch.Add(32);
    sch.Put16(instance, 4, -30);
    sch.Put16(instance, 6, 40);
    sch.Put8(instance, 8, 2);
    sch.Put8(instance, 9, 5);
    sch.Put16(instance, 10, 0x4321);
    sch.Close(instance);
    sch.Close(part);
    sch.CountFrom(sheet, 4, part);
    sch.CountFrom(schematic, 4, sheet);
    const tConverted r = Convert(sch);
    ASSERT_TRUE(r.ok) << r.messages.join("|").toStdString();
    // Null, not empty, is what tells the writer that there is no value.
    const bool hasValue = !p.value.isNull();
    ASSERT_EQ(r.records.size(), std::size_t(hasValue ? 8 : 7));
    // Sheet, part, value record and instance make 4, or 3 without the value.
    ExpectFields(r.records[3], {{0, 1, 20}, {2, 2, 9}, {4, 4, 0}, {8, 4, hasValue ? 4 : 3}});
    ExpectFields(r.records[4], {{12, 2, hasValue ? 3 : 2}});
    const tPrimitive& converted = r.records[5];
    ExpectFields(converted, {{0, 1, 56}, {2, 2, hasValue ? 2 : 1}, {10, 1, hasValue ? 1 : 0}, {12, 2, 4}, {14, 2, 0x1234}});
    EXPECT_EQ(NameAt(converted, 16, 8), "R7");
    if (hasValue) {
      EXPECT_EQ(r.records[6].Type(), 57);
      EXPECT_EQ(NameAt(r.records[6], 10, 14), p.value);
    }
    // The instance is last in the file in both cases, whereas its index depends on the value
    // record. Its rotation of 2 quarter turns becomes 2 * 1024 = 2048.
    ExpectFields(r.records.back(), {{0, 1, 48}, {2, 2, 0}, {4, 4, -30 * 254}, {8, 4, 40 * 254}, {13, 1, 5},
                                    {14, 2, 0x4321}, {16, 2, 2048}});
  }
}

// Covers the records found only in libraries. Contact numbers of a gate go into tables of ten, pin
// attributes are unpacked from the old flag byte and packed anew, and each list count has to
// include the tables this creates.
TEST_F(ShortRecordConversion, LibrariesWithDevicesGatesPinsAndPadTables)
{
  cShortRecordWriter writer;
  writer.EndFrame();
  const std::size_t library = writer.Open(18);
  const std::size_t devices = writer.Open(20, "DEVLIB");
  const std::size_t device = writer.OpenDevice("NE555", "IC", 2);
  writer.Put16(device, 6, 2);
  writer.Put8(device, 11, 1);
  // Twelve contacts: ten in the first pad table, two and zeros in the second.
  writer.AddGate("A", 10, 20, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
  // A gate without contacts gets no table at all, so its count at 2 is zero.
  writer.AddGate("B", 0, 0, {});
  writer.Close(device);
  writer.Put16(devices, 2, 1);
  writer.CountFrom(library, 4, devices);
  const std::size_t symbols = writer.Open(19, "SYMLIB");
  const std::size_t symbol = writer.Open(21, "555");
  writer.AddPin(100, 0, 0x20 | 0x84 | 0x08 | 0x01, 3, 1, "TRIG");
  writer.AddPin(0, 100, 0x60 | 0x04 | 0x10 | 0x03, 9, 0, "Q");
  writer.AddPin(0, 0, 0x40 | 0x18, 8, 0, "GND");
  writer.Close(symbol);
  writer.Put16(symbols, 2, 1);
  // The same sum CountFrom makes: all records from the symbol list on, the list included.
  writer.Put16(library, 2, int(writer.Mark() - symbols));
  const tConverted c = Convert(writer);
  ASSERT_TRUE(c.ok) << c.messages.join("|").toStdString();
  // Frame, library, device list, device, gate A and its two tables, gate B, symbol
  // list, symbol, three pins.
  ASSERT_EQ(c.records.size(), 15u);
  const tPrimitive& lib = c.records[3];
  // Six records for the devices (list, device, gate A, two tables, gate B), five for the symbols
  // (list, symbol, three pins) and none for packages.
  ExpectFields(lib, {{0, 1, 21}, {4, 4, 6}, {8, 4, 5}, {12, 4, 0}});
  // The library is named after the last list converted inside it.
  EXPECT_EQ(NameAt(lib, 16, 8), "SYMLIB");
  ExpectFields(c.records[4], {{0, 1, 23}, {4, 4, 5}, {8, 2, 1}});
  const tPrimitive& dev = c.records[5];
  ExpectFields(dev, {{0, 1, 54}, {2, 2, 4}, {4, 4, 0}, {8, 2, 2}, {10, 1, 3}});
  EXPECT_EQ(NameAt(dev, 11, 3), "IC");
  EXPECT_EQ(NameAt(dev, 14, 10), "NE555");
  ExpectFields(c.records[6], {{0, 1, 45}, {2, 2, 2}, {4, 4, 10 * 254}, {8, 4, 20 * 254}});
  EXPECT_EQ(NameAt(c.records[6], 16, 8), "A");
  for (int i = 0; i < 10; ++i)
    ExpectFields(c.records[7], {{4 + 2 * i, 2, 1 + i}});
  // Contacts 11 and 12 open the second table; the last entry, at 22, is checked to see that the
  // rest is zero.
  ExpectFields(c.records[8], {{0, 1, 60}, {4, 2, 11}, {6, 2, 12}, {8, 2, 0}, {22, 2, 0}});
  ExpectFields(c.records[9], {{0, 1, 45}, {2, 2, 0}});
  ExpectFields(c.records[10], {{0, 1, 24}, {4, 4, 4}, {8, 2, 1}});
  ExpectFields(c.records[11], {{0, 1, 29}, {1, 1, 0x80}, {2, 2, 3}});
  struct Pin {
    int function, visibility, direction, length, rotation, swap;
    QByteArray name;
  };
  // The values are recoded, not just moved. The length bits 0x08, 0x10 and 0x18 become 1, 3 and 0,
  // the visibility bits 0x84, 0x04 and 0 become 3, 0 and 1, and direction 9 becomes 0 while 3 and
  // 8 stay.
  const Pin pins[] = {{1, 3, 3, 1, 1, 1, "TRIG"}, {3, 0, 0, 3, 3, 0, "Q"}, {2, 1, 8, 0, 0, 0, "GND"}};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(pins[i].name.constData());
    const Pin& p = pins[i];
    const tPrimitive& pin = c.records[std::size_t(12 + i)];
    // For TRIG this means 1 + 64 * 3 = 193 at 2 and 3 + 16 * 1 + 64 * 1 = 83 at 12.
    ExpectFields(pin, {{0, 1, 44}, {2, 1, p.function + 64 * p.visibility}, {12, 1, p.direction + 16 * p.length + 64 * p.rotation},
                       {13, 1, p.swap}});
    EXPECT_EQ(NameAt(pin, 14, 10), p.name);
  }
}

// The order of the groups in the file differs from the order of their counts in the record. Each
// count has to be used for the right group and move to its new offset, which the different types
// and counts make visible.
TEST_F(ShortRecordConversion, BoardGroupsInTheirOldOrder)
{
  cShortRecordWriter writer;
  writer.AddLayer(1, "Top");
  writer.Add(13);
  writer.EndFrame();
  const std::size_t board = writer.Open(12);
  // The package libraries come first in the file, counted at 4; then the board's
  // own primitives (2), elements (6) and signals (8).
  const std::size_t list = writer.Open(11, "L");
  writer.Put16(list, 2, 0);
  writer.CountFrom(board, 4, list);
  const std::size_t wires = writer.Mark();
  writer.AddWire(0, 0, 10, 10, 8, 20);
  writer.AddWire(0, 0, 10, 10, 8, 20);
  writer.CountFrom(board, 2, wires);
  const std::size_t element = writer.OpenElement("E", "", 0, 0, 0);
  writer.Close(element);
  writer.CountFrom(board, 6, element);
  const std::size_t signal = writer.Open(10, "GND");
  writer.AddWire(0, 0, 10, 0, 8, 1);
  const std::size_t ref = writer.Add(15);
  writer.Put16(ref, 2, 1);
  writer.Put16(ref, 4, 1);
  writer.Close(signal);
  writer.CountFrom(board, 8, signal);
  const tConverted c = Convert(writer);
  ASSERT_TRUE(c.ok) << c.messages.join("|").toStdString();
  ASSERT_EQ(c.records.size(), 14u);
  ExpectFields(c.records[0], {{2, 2, 4}, {4, 4, 14}});
  // One library record, two wires, the element with its name record, and the signal with its wire
  // and contact reference.
  ExpectFields(c.records[5], {{0, 1, 27}, {1, 1, 0x80}, {12, 2, 1}, {2, 2, 2}, {14, 2, 2}, {16, 2, 3}});
  const int types[] = {16, 17, 17, 19, 18, 27, 25, 34, 34, 46, 47, 28, 34, 62};
  for (std::size_t i = 0; i < c.records.size(); ++i)
    EXPECT_EQ(c.records[i].Type(), types[i]) << i;
  ExpectFields(c.records[11], {{1, 1, 0x80}, {2, 2, 2}});
  EXPECT_EQ(NameAt(c.records[11], 16, 8), "GND");
}

// Each case breaks one rule of the record sequence. The number in the message is the record's
// place in the file counted from 1; the drawing record is 1, so the first record a case adds is 2.
TEST_F(ShortRecordConversion, DataErrorsRefuseTheFile)
{
  struct Case {
    const char* what;
    std::function<void(cShortRecordWriter&)> add;
    QString message; // %1 the path
  };
  const Case cases[] = {
      {"type 0", [](cShortRecordWriter& w) { w.Add(0); }, "%1(2): unknown data!"},
      {"type 48", [](cShortRecordWriter& w) { w.AddLayer(1, "x"); w.Add(48); }, "%1(3): unknown data!"},
      {"a device name on its own", [](cShortRecordWriter& w) { w.AddName(23, "X"); }, "%1(2): inconsistent data!"},
      {"an arc detail on its own", [](cShortRecordWriter& w) { w.Add(41); }, "%1(2): inconsistent data!"},
      {"a second drawing record", [](cShortRecordWriter& w) { w.Add(16); }, "%1(2): inconsistent data!"},
      {"an arc without its detail", [](cShortRecordWriter& w) { w.AddWire(0, 0, 1, 1, 1, 1); w.Put8(1, 0, 40); },
       "%1(2): inconsistent data!"},
      {"a pin without the name record it needs",
       [](cShortRecordWriter& w) { const std::size_t p = w.AddPin(0, 0, 0, 0, 0, "LONGNAME"); w.Put8(p + 1, 0, 6); },
       "%1(3): inconsistent data!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const tConverted result = ConvertFrame(c.add);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.messages, QStringList{c.message.arg(PathOf("old.brd"))});
  }
}

TEST_F(ShortRecordConversion, OneMismatchMessagePerReading)
{
  // Two texts whose pieces are of the wrong type: the first shows the message, the
  // second does not, and the reading fails even though the conversion went on.
  const tConverted c = ConvertFrame([](cShortRecordWriter& w) {
    // The text is record 2 and its first piece record 3, the number the message shows. The second
    // text is damaged in its second piece.
    w.Put8(w.AddText(0, 0, 50, 0, 94, "ABCDEFGHIJKL") + 1, 0, 47);
    w.Put8(w.AddText(0, 0, 50, 0, 94, "MNOPQRSTUVWXY") + 2, 0, 47);
  });
  EXPECT_EQ(c.messages, QStringList{QStringLiteral("%1(3): inconsistent data!").arg(PathOf("old.brd"))});
  // The failure is read from the flag, since this kind of mismatch does not stop the conversion
  // where it occurs.
  EXPECT_FALSE(ConversionOk());
}

// 2.60 is the oldest version accepted, so 2.59 is the nearest one refused; WiredBoard below uses
// 2.60 itself. The remaining files have counts or a nesting that cannot be followed.
TEST_F(ShortRecordConversion, VersionsBelow260AndBrokenTreesAreRefused)
{
  cShortRecordWriter old(2, 59);
  old.EndFrame();
  const tConverted tooOld = Convert(old);
  EXPECT_FALSE(tooOld.ok);
  EXPECT_EQ(tooOld.messages, QStringList{PathOf("old.brd") + ": please update to Kelvo version 2.6"});

  // 21 levels of packages inside packages do not fit the count stack.
  cShortRecordWriter deep;
  deep.EndFrame();
  std::vector<std::size_t> open;
  for (int i = 0; i < 21; ++i)
    open.push_back(deep.Open(8, "P"));
  for (auto it = open.rbegin(); it != open.rend(); ++it)
    deep.Close(*it);
  const tConverted tooDeep = Convert(deep);
  EXPECT_FALSE(tooDeep.ok);
  ASSERT_EQ(tooDeep.messages.size(), 1);
  EXPECT_TRUE(tooDeep.messages[0].endsWith("): inconsistent data!"));

  // Lists hold their members without a level: nested deeply they are refused too.
  cShortRecordWriter lists;
  lists.EndFrame();
  for (int i = 0; i < 100; ++i)
    lists.Put16(lists.Open(11, "L"), 2, 1);
  EXPECT_FALSE(Convert(lists).ok);

  // A file that ends before its counts do.
  cShortRecordWriter cut;
  const std::size_t layer = cut.AddLayer(1, "Top");
  cut.EndFrame();
  // The drawing record now promises five more records than the file has. Its low count byte is
  // enough to read here because the frame holds a single layer.
  cut.Put16(0, 2, cut.Record(0)[2] + 5);
  (void)layer;
  const tConverted cutOff = Convert(cut);
  EXPECT_FALSE(cutOff.ok);
  EXPECT_EQ(cutOff.messages.size(), 1);
}

// Points the temporary files at a folder of the test's own while it lives.
class cTempFolderOfTest {
public:
  // The old value is saved by the member's initializer, before the body replaces it. Objects are
  // declared after their QTemporaryDir, so the variable is put back before the folder is removed.
  explicit cTempFolderOfTest(const QString& folder) : previous(qgetenv("TMP")) { qputenv("TMP", folder.toLocal8Bit()); }
  ~cTempFolderOfTest() { qputenv("TMP", previous); }
  // A copy would put the variable back a second time, possibly too early.
  cTempFolderOfTest(const cTempFolderOfTest&) = delete;
  cTempFolderOfTest& operator=(const cTempFolderOfTest&) = delete;

private:
  QByteArray previous;
};

QStringList TemporaryFiles(const QString& folder)
{
  return QDir(folder).entryList({"*.tmp"}, QDir::Files);
}

// A board of 12-byte records with many wires: its converted copy is about twice its
// size.
cShortRecordWriter WiredBoard(int wires)
{
  cShortRecordWriter writer(2, 60);
  writer.AddLayer(1, "Top");
  writer.EndFrame();
  const std::size_t board = writer.Open(12);
  for (int i = 0; i < wires; ++i)
    writer.AddWire(i, 0, i, 100, 10, 1);
  writer.CountFrom(board, 2, board + 1);
  return writer;
}

// Goes through ReadLegacyRecords, which has to notice the old format and load the copy in place of
// the input. The version 2.90 in the first record shows that the store holds converted data.
TEST_F(ShortRecordConversion, TheReaderLoadsTheConvertedCopyWhichIsThenDeleted)
{
  QTemporaryDir temp;
  cTempFolderOfTest folder(temp.path());
  const QString path = PathOf("old.brd");
  ASSERT_TRUE(WiredBoard(3).Write(path));
  cMessageAnswers messages;
  cUpdateReport report;
  tUpdateProgress progress;
  {
    cMemoryManager store;
    ASSERT_TRUE(ReadLegacyRecords(store, path, progress)) << messages.Texts().join("|").toStdString();
    // Drawing, two skipped records, the layer, the board and its three wires.
    EXPECT_EQ(store.RecordCount(), 8);
    const tPrimitive& first = *store.FirstRecord();
    EXPECT_EQ(At8(first, 8), 2u);
    EXPECT_EQ(At8(first, 9), 90u);
  }
  EXPECT_TRUE(progress.announced);
  EXPECT_TRUE(messages.Messages().isEmpty()) << messages.Texts().join("|").toStdString();
  EXPECT_TRUE(TemporaryFiles(temp.path()).isEmpty());
}

// Files grow no larger than a limit while it lives; writes past it fail instead of
// ending the process.
class cFileSizeLimit {
public:
  explicit cFileSizeLimit(rlim_t bytes)
  {
    // Crossing the limit raises SIGXFSZ, which ends the process by default. Ignored, it leaves the
    // write to fail with an error, so this comes before the limit is lowered.
    previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &previous);
    rlimit limited = previous;
    // Only the soft limit is lowered. The hard one stays, so the destructor may raise the soft
    // limit again without special rights.
    limited.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limited);
  }
  ~cFileSizeLimit()
  {
    // The reverse order of the constructor: the signal stays ignored until the limit is back.
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);
  }
  cFileSizeLimit(const cFileSizeLimit&) = delete;
  cFileSizeLimit& operator=(const cFileSizeLimit&) = delete;

private:
  rlimit previous{};
  void (*previousHandler)(int) = nullptr;
};

// Forces a full-disk kind of failure while the copy is written. The conversion has to return
// false, leave text and report untouched, show one message and remove the partial copy.
TEST_F(ShortRecordConversion, AFailedWriteOfTheConvertedCopyRefusesTheFile)
{
  QTemporaryDir temp;
  cTempFolderOfTest folder(temp.path());
  const QString path = PathOf("old.brd");
  // Large enough to matter: the copy takes 2005 * 24 = 48120 bytes, about twice the limit set
  // below.
  const cShortRecordWriter writer = WiredBoard(2000);
  ASSERT_TRUE(writer.Write(path));
  const QByteArray input = writer.Bytes();
  cMessageAnswers messages;
  QString text;
  QTextStream stream(&text);
  QString report;
  // Starts as true, so that only the call itself can make it false.
  bool converted = true;
  {
    // The input is read whole; its copy, twice as large, cannot be written whole.
    cFileSizeLimit limit(rlim_t(input.size()));
    converted = ConvertLegacyDrawing(stream, path, report, false);
  }
  EXPECT_FALSE(converted);
  stream.flush();
  EXPECT_TRUE(text.isEmpty());
  EXPECT_TRUE(report.isNull());
  ASSERT_EQ(messages.Messages().size(), 1) << messages.Texts().join("|").toStdString();
  const QString shown = messages.Texts().front();
  // Stream output is buffered, so the failure may surface in a write or only when a seek empties
  // the buffer. The name ending in .tmp shows that the copy is meant and not the input.
  EXPECT_TRUE(shown.startsWith("Seek error on file '") || shown.startsWith("Write error on file '")) << shown.toStdString();
  EXPECT_TRUE(shown.contains(".tmp'"));
  EXPECT_TRUE(TemporaryFiles(temp.path()).isEmpty());
  // The same file converts once the copy fits.
  messages.Clear();
  // Convert collects messages in an object of its own, so the failure above cannot mix with this
  // result.
  tConverted whole = Convert(writer);
  EXPECT_TRUE(whole.ok) << whole.messages.join("|").toStdString();
  // 2000 wires and the five records around them.
  EXPECT_EQ(whole.records.size(), 2005u);
}

} // namespace
} // namespace Update60Functions
