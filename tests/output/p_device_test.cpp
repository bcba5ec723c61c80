// Command templates, the file plot device and the drawing device, writing real files
// into a temporary folder.
#include "output/p_device.h"

#include "cfgparser.h"
#include "files.h"
#include "geometry/contour.h"
#include "geometry/plotitemgrid.h"
#include "kelvoopt.h"
#include "message_answers.h"
#include "qt_print.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace p_device_test {

// Gives the text "<missing>" for a file that cannot be opened, so that a comparison tells an
// absent file from an empty one: a test expecting QByteArray() also proves that the file is there.
QByteArray ReadAll(const QString& path)
{
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return QByteArray("<missing>");
  return file.readAll();
}

// Creates the file, or empties an existing one, with three bytes in it. gtest allows ASSERT_TRUE
// just in functions returning void, and a failure here leaves this helper, not the calling test.
void Touch(const QString& path)
{
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << qPrintable(path);
  file.write("old");
}

// ---------------------------------------------------------------------------------
// Templates

struct tTemplateCase {
  const char* name;
  const char* text;
  cTemplateValues values;
  // With -1 the contents of expected are not compared, so those cases make no statement about
  // bytes written before the failure.
  int result;          // bytes written, or -1
  QByteArray expected; // when written
};

// A stored template is not yet the output. An escaped percent, "\x25", is stored as "%%" because
// the text is read for conversions later and "%%" is what then yields one literal "%".
TEST(BinaryString, ParsesEscapesIntoBytes)
{
  // The odd escapes in short: an unknown one gives its letter, a backslash at the end gives
  // nothing, and a hex escape needs two digits. In "\x4Z1" the Z ends the escape and is swallowed
  // with it, so just "1" remains; "\x4" at the end of the text leaves nothing at all.
  const struct {
    const char* text;
    bool bareLineFeed;
    // Values holding a zero byte need their length given, as in QByteArray("a\0b", 3); built from
    // the bare text they would end before the zero.
    QByteArray stored;
  } cases[] = {
      {"\\x1B", false, QByteArray("\x1B", 1)},
      {"\\x1b[H", false, QByteArray("\x1B[H")},
      {"\\x25d", false, QByteArray("%%d")},
      {"\\n", false, QByteArray("\r\n")},
      {"\\n", true, QByteArray("\n")},
      {"a\\0b", false, QByteArray("a\0b", 3)},
      {"\\a\\b\\f\\r\\t\\v", false, QByteArray("\a\b\f\r\t\v")},
      {"\\q\\\\", false, QByteArray("q\\")},
      {"ab\\", false, QByteArray("ab")},
      {"\\xZ1", false, QByteArray("1")},
      {"\\x4Z1", false, QByteArray("1")},
      {"\\x4", false, QByteArray()},
      {"", false, QByteArray()},
  };
  for (const auto& c : cases) {
    cBinaryString command(10, 20);
    ASSERT_TRUE(command.Parse(QString::fromLatin1(c.text), c.bareLineFeed)) << c.text;
    EXPECT_EQ(command.GetLength(), c.stored.size()) << c.text;
    // Compared by length and not as a C string, since "a\0b" holds a zero byte in its middle.
    EXPECT_EQ(QByteArray(command.Terminate(), command.GetLength()), c.stored) << c.text;
    // The zero that Terminate puts behind the bytes is not part of GetLength, so a caller that
    // treats the template as a C string and one that uses the length can share it.
    EXPECT_EQ(command.Terminate()[command.GetLength()], 0) << c.text;
  }
  // The text constructor parses too, and growing keeps what was stored.
  cBinaryString fromText(QStringLiteral("X\\x41"));
  // Forty digits are added to the two bytes "XA", which takes the string well past the length it
  // was built with. The text must come out complete and in order.
  for (char c : QByteArray("0123456789012345678901234567890123456789"))
    ASSERT_TRUE(fromText.Append(c));
  EXPECT_EQ(QByteArray(fromText.Terminate()), QByteArray("XA0123456789012345678901234567890123456789"));
}

// Sends every case through both outputs, a QIODevice and a cFile, and expects the same count and
// the same bytes from each, so a change to one formatting path cannot drift from the other
// unnoticed.
TEST(BinaryString, WritesTemplatesWithTypedValues)
{
  // The result is the number of bytes after formatting. For "%+5.1f|%-4d|%04x|%c" that is 5 + 1 +
  // 4 + 1 + 4 + 1 + 1 = 17. Numbers convert to the kind the conversion asks for: 2.7 for %d is cut
  // to 2, and 2^32 + 5 keeps its low 32 bits, which is 5. A text is not turned into a number; that
  // fails, as do missing values and a "*" for width or precision.
  const tTemplateCase cases[] = {
      {"two values in order", "X%dY%d", {10, 20}, 6, "X10Y20"},
      {"values beyond the conversions stay unread", "X%dY%d", {10, 20, 30}, 6, "X10Y20"},
      {"escape byte", "\\x1B", {}, 1, QByteArray("\x1B")},
      {"escaped percent is literal", "\\x25d", {}, 2, "%d"},
      {"percent at the end", "abc%", {}, 4, "abc%"},
      {"line feed", "\\n", {}, 2, "\r\n"},
      {"empty template", "", {}, 0, ""},
      {"NUL bytes are written", "a\\0b", {}, 3, QByteArray("a\0b", 3)},
      {"double percent", "100%%", {}, 4, "100%"},
      {"no conversion drops the percent", "%q%-z", {}, 3, "q-z"},
      {"number for a text", "%s", {12}, 2, "12"},
      {"real for a text", "[%s]", {2.5}, 5, "[2.5]"},
      {"real for an integer", "%d", {2.7}, 1, "2"},
      {"integer for a real", "%.2f", {3}, 4, "3.00"},
      {"flags, width and precision", "%+5.1f|%-4d|%04x|%c", {3.14159, 7, 255, 65}, 17, " +3.1|7   |00ff|A"},
      {"plotter coordinates", "X%0.1dY%0.1dD01*", {-25400, 0}, 13, "X-25400Y0D01*"},
      {"bare integers at their ends", "%d|%i|%-d|%.1i", {INT_MIN, INT_MAX, -1, 0}, 27,
       "-2147483648|2147483647|-1|0"},
      {"an integer held in 32 bits", "%d", {(1LL << 32) + 5}, 1, "5"},
      {"a zero without digits", "[%.0d]", {0}, 2, "[]"},
      {"signs, widths and precisions of integers", "%+d|% d|%05d|%.3d|%-3d|%3d", {4, 4, -42, 7, 1, 9}, 23,
       "+4| 4|-0042|007|1  |  9"},
      {"text", "G%s*", {"04"}, 4, "G04*"},
      {"text for an integer", "%d", {"12"}, -1, ""},
      {"text for a real", "%f", {"1.0"}, -1, ""},
      {"more conversions than values", "%d,%d,%d", {1, 2}, -1, ""},
      {"no values at all", "X%d", {}, -1, ""},
      {"star width", "%*d", {5, 3}, -1, ""},
      {"star precision", "%.*f", {2, 1.0}, -1, ""},
  };
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  int fileNumber = 0;
  for (const tTemplateCase& c : cases) {
    cBinaryString command(10, 20);
    ASSERT_TRUE(command.Parse(QString::fromLatin1(c.text))) << c.name;

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_EQ(command.FormatToDevice(&buffer, c.values), c.result) << c.name;
    // For a failing template the bytes in the buffer are left open: "%d,%d,%d" with two values
    // must return -1, but nothing is said here about a part already written.
    if (c.result >= 0) {
      EXPECT_EQ(buffer.data(), c.expected) << c.name;
    }

    const QString path = folder.filePath(QStringLiteral("t%1.out").arg(++fileNumber));
    {
      // The block ends the life of the cFile before the file is read again, so that bytes still
      // held by the stream have reached the disk.
      cFile file(path, "wb");
      ASSERT_NE(file.stream, nullptr);
      EXPECT_EQ(command.FormatToFile(&file, c.values), c.result) << c.name;
    }
    if (c.result >= 0) {
      EXPECT_EQ(ReadAll(path), c.expected) << c.name;
    }
  }
}

// Checks the form that takes two integers directly. In "%+06d|%x" the sign counts in the width:
// -1270 becomes "-01270", then "|" and the eight hex digits of INT_MAX, 15 bytes in all. A
// template with one conversion uses x and leaves y unread.
TEST(BinaryString, APointIsWrittenAsItsTwoCoordinates)
{
  const struct {
    const char* text;
    int result;
    QByteArray expected;
  } cases[] = {
      {"X%0.1dY%0.1dD02*\\n", 23, "X-1270Y2147483647D02*\r\n"},
      {"%+06d|%x", 15, "-01270|7fffffff"},
      {"[%s]", 7, "[-1270]"},
      {"%d,%d,%d", -1, ""},
      {"G04*", 4, "G04*"},
  };
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  int fileNumber = 0;
  for (const auto& c : cases) {
    cBinaryString command(QString::fromLatin1(c.text));
    const QString path = folder.filePath(QStringLiteral("p%1.out").arg(++fileNumber));
    {
      cFile file(path, "wb");
      ASSERT_NE(file.stream, nullptr);
      EXPECT_EQ(command.FormatPointToFile(&file, -1270, INT_MAX), c.result) << c.text;
    }
    // Compared for the failing template as well: with three conversions for two coordinates, not
    // even the first two may reach the file.
    EXPECT_EQ(ReadAll(path), c.expected) << c.text;
  }
  cBinaryString command(QStringLiteral("X%dY%d"));
  EXPECT_EQ(command.FormatPointToFile(nullptr, 1, 2), -1);
}

// A point that does not reach the file fails and leaves the file marked, in the form
// written without the general formatting as in the other.
TEST(BinaryString, APointThatCannotBeWrittenFailsAndMarksTheFile)
{
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString path = folder.filePath(QStringLiteral("read-only.out"));
  {
    // The file has to exist before the loop, because opening with "rb" does not create it. It
    // stays empty, which the last check of the test relies on.
    cFile made(path, "wb");
    ASSERT_NE(made.stream, nullptr);
  }
  for (const char* text : {"X%0.1dY%0.1dD01*\\n", "%+06d|%x"}) {
    cBinaryString command(QString::fromLatin1(text));
    // A stream opened for reading refuses every write, which gives a write failure without needing
    // a full disk.
    cFile file(path, "rb");
    ASSERT_NE(file.stream, nullptr);
    EXPECT_EQ(command.FormatPointToFile(&file, 10, 20), -1) << text;
    // The return value alone is not enough: the error must also stay in the file object, where
    // code that ignored the -1 can still find it at the end.
    EXPECT_EQ(file.error, feWrite) << text;
    // The file's close reports the error itself.
    file.error = feNone;
  }
  EXPECT_EQ(ReadAll(path), QByteArray());
}

// Points are written for nearly every plotted line, partly without the general
// conversions: whatever the template, a point gives the bytes and the count that the
// same two values give through the general form, also where the file takes nothing.
TEST(BinaryString, APointGivesTheBytesOfTheGeneralFormForEveryTemplate)
{
  // Sets up the last two templates. Their fixed bytes are "<", "|", the run of "a" and ">": with
  // 197 letters that makes 200, with all 198 it makes 201, one on each side of the limit. Change
  // the 200 here if that limit moves.
  const QString room(200 - 2, QLatin1Char('a'));
  // A mix of plain %d and %i pairs with flags, widths, other kinds, too many and too few
  // conversions. The "\n" here is a real line feed, not the two-character escape used in the tests
  // above. The expected bytes are not spelled out, since the general form supplies them.
  const QString templates[] = {
      QStringLiteral("X%0.1dY%0.1dD01*\n"),
      QStringLiteral("X%dY%iD03*"),
      QStringLiteral("%d%d"),
      QStringLiteral("%-dx%0d;"),
      QStringLiteral("100%%X%dY%d%%"),
      QStringLiteral("X%5dY%d"),
      QStringLiteral("X%+dY%d"),
      QStringLiteral("X%dY%x"),
      QStringLiteral("X%*dY%d"),
      QStringLiteral("X%dY%dZ%d"),
      QStringLiteral("X%d"),
      QStringLiteral("X%sY%d"),
      QStringLiteral("X%dY%.2d"),
      // The bytes around the numbers just within and just beyond what fits beside them.
      QStringLiteral("<%d|%d") + room.left(room.size() - 1) + QLatin1Char('>'),
      QStringLiteral("<%d|%d") + room + QLatin1Char('>'),
  };
  // INT_MIN and INT_MAX give the longest numbers, 11 and 10 characters, and INT_MIN is also the
  // value whose sign cannot simply be turned around in an int.
  const int points[][2] = {{0, 0}, {-1, 1}, {INT_MIN, INT_MAX}, {1270, -254000}};
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString readOnly = folder.filePath(QStringLiteral("read-only.out"));
  Touch(readOnly);
  int fileNumber = 0;
  for (const QString& text : templates) {
    for (const auto& point : points) {
      const std::string what = text.toStdString() + " with " + std::to_string(point[0]) + "," + std::to_string(point[1]);
      cBinaryString command(text);
      // Both arrays are indexed by the bool of the loop below: 0 is the point form, 1 the general
      // form.
      QByteArray written[2];
      int results[2] = {0, 0};
      for (const bool general : {false, true}) {
        const QString path = folder.filePath(QStringLiteral("g%1.out").arg(++fileNumber));
        {
          cFile file(path, "wb");
          ASSERT_NE(file.stream, nullptr);
          results[general] = general ? command.FormatToFile(&file, {point[0], point[1]})
                                     : command.FormatPointToFile(&file, point[0], point[1]);
        }
        written[general] = ReadAll(path);
      }
      EXPECT_EQ(results[0], results[1]) << what;
      EXPECT_EQ(written[0], written[1]) << what;
      // The same comparison where each write fails. A template that fails in itself and one that
      // fails because of the file must look alike in both forms.
      cFile file(readOnly, "rb");
      ASSERT_NE(file.stream, nullptr);
      EXPECT_EQ(command.FormatPointToFile(&file, point[0], point[1]), command.FormatToFile(&file, {point[0], point[1]}))
          << what << " into a file that takes nothing";
    }
  }
}

// A template is read apart once for all its writes: a new text or an added byte is
// what the next write follows.
TEST(BinaryString, AChangedTemplateWritesItsNewForm)
{
  const struct {
    const char* name;
    const char* first;
    const char* second;
    const char* appended;
    QByteArray expected;
  } cases[] = {
      {"parsed again", "X%dY%d", "G%s|%x*", "", "G-1270|7fffffff*"},
      {"a conversion completed by an added byte", "X%dY%", "", "d", "X-1270Y2147483647"},
      {"a percent added at the end", "A%dB", "", "%", "A-1270B%"},
      {"parsed empty", "X%dY%d", "", "", ""},
  };
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  int fileNumber = 0;
  for (const auto& c : cases) {
    cBinaryString command(QString::fromLatin1(c.first));
    QByteArray before;
    // The write before the change matters: it makes the command read its first template apart, so
    // that a result kept from it would show up in the second write. Its text is not checked.
    ASSERT_TRUE(command.FormatToText(before, {1, 2})) << c.name;
    // Parse is skipped when a case has just bytes to append. When both texts are empty it does
    // run, which is the case of a template replaced by an empty one.
    if (*c.second || !*c.appended)
      ASSERT_TRUE(command.Parse(QString::fromLatin1(c.second))) << c.name;
    for (const char* byte = c.appended; *byte; ++byte)
      ASSERT_TRUE(command.Append(*byte)) << c.name;
    const QString path = folder.filePath(QStringLiteral("c%1.out").arg(++fileNumber));
    {
      cFile file(path, "wb");
      ASSERT_NE(file.stream, nullptr);
      // In the second case "X%dY%" first ends in a literal percent; the added "d" turns that
      // percent into a conversion, so y appears where "%" stood before.
      EXPECT_EQ(command.FormatPointToFile(&file, -1270, INT_MAX), c.expected.size()) << c.name;
    }
    EXPECT_EQ(ReadAll(path), c.expected) << c.name;
  }
}

// The limit belongs to the QIODevice path: a number padded to 1024 characters still passes, one
// padded to 2000 does not. The file path has no such limit here and writes 2000 characters plus
// the two brackets, 2002 bytes.
TEST(BinaryString, AConversionLongerThanTheDeviceBufferFails)
{
  cBinaryString command(QStringLiteral("<%2000d>"));
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  EXPECT_EQ(command.FormatToDevice(&buffer, {1}), -1);
  cBinaryString fits(QStringLiteral("%1024d"));
  EXPECT_EQ(fits.FormatToDevice(&buffer, {1}), 1024);
  // A file takes it whole.
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("long.out"));
  {
    cFile file(path, "wb");
    EXPECT_EQ(command.FormatToFile(&file, {1}), 2002);
  }
  EXPECT_EQ(ReadAll(path).size(), 2002);
  // Without an open output nothing can be written.
  EXPECT_EQ(command.FormatToFile(nullptr, {1}), -1);
  EXPECT_EQ(command.FormatToDevice(nullptr, {1}), -1);
}

// ---------------------------------------------------------------------------------
// The file plot device

// A command line of its own for every test, and a drawing in a folder "x" of a
// temporary folder.
class PlotDeviceTest : public testing::Test {
protected:
  // The shared pen table outlives the single test, and COLOR keys are written into it when no
  // option set is registered. Its 256 bytes are therefore saved here and put back in TearDown.
  void SetUp() override
  {
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("x")));
    drawing = folder.filePath(QStringLiteral("x/demo.brd"));
    std::memcpy(savedPens, GetSharedPenTable(), sizeof savedPens);
  }
  void TearDown() override
  {
    // The registered pointer does not own the option set; args does. It has to be withdrawn before
    // the fixture and its args are destroyed, or the next test would begin with a dangling
    // pointer.
    SetArgsKelvo(nullptr);
    std::memcpy(GetSharedPenTable(), savedPens, sizeof savedPens);
  }
  // Parses a new command line and registers it as the current one. The program name goes in front,
  // as in argv. The previous option set is destroyed by the reset, so pointers and references into
  // it end here. If Parse fails, the ASSERT leaves this helper and the calling test runs on.
  void UseOptions(QStringList options)
  {
    options.prepend(QStringLiteral("kelvo"));
    args.reset(new cArgsKelvo(QString(), QStringLiteral("kelvo"), options, QString(),
                              QStringLiteral("KELVO_PLOT_DEVICE_TEST_UNSET")));
    ASSERT_TRUE(args->Parse());
    SetArgsKelvo(args.get());
  }
  QString InFolder(const QString& name) const { return folder.filePath(QStringLiteral("x/") + name); }

  QTemporaryDir folder;
  QString drawing;
  std::unique_ptr<cArgsKelvo> args;
  unsigned char savedPens[256];
};

// Its strokes go nowhere, so what such a device writes comes from the init and reset templates
// alone. That keeps these tests to opening, naming, scaling and closing.
class cFileDevice : public cPlotDevice {
public:
  void DrawDeviceLine(int, int, int, int) override {}
};

// A 2 x 1 inch drawing.
constexpr int Inch = 8128000;

TEST_F(PlotDeviceTest, PageSizeScaleAndOutputNameAreChecked)
{
  // Page sizes are in inches, and 0.1 is the smallest accepted for either side. A negative -s is
  // not a scale but a limit on the number of pages, so -0.5 asks for less than one page and is
  // refused.
  const struct {
    const char* name;
    QStringList options;
    const char* width;
    const char* height;
    const char* message; // empty: opens
  } cases[] = {
      {"page too small", {"-oout.cmp"}, "0.09", "0.1", "Page size too small"},
      {"smallest page", {"-oout.cmp"}, "0.1", "0.1", ""},
      {"scale 0", {"-oout.cmp", "-s0"}, "8", "12", "Scale factor can't be 0"},
      {"page limit below one", {"-oout.cmp", "-s", "-0.5"}, "8", "12", "Page limit must be >= 1"},
      {"no output", {}, "8", "12", "No output specified!"},
      {"unknown placeholder", {"-o%Qname"}, "8", "12", "Unknown placeholder '%Q' in output filename"},
      {"board suffix", {"-odemo.brd"}, "8", "12", "Invalid suffix for output filename: .brd"},
      {"program suffix", {"-odemo.exe"}, "8", "12", "Invalid suffix for output filename: .exe"},
      {"span on a plain device",
       {"-o%N.%L.drd"},
       "8",
       "12",
       "Use of '%L' is only allowed with drill devices"},
  };
  for (const auto& c : cases) {
    UseOptions(c.options);
    cFileDevice device;
    ASSERT_TRUE(device.ParseParameter(QStringLiteral("WIDTH"), QString::fromLatin1(c.width), QString()));
    ASSERT_TRUE(device.ParseParameter(QStringLiteral("HEIGHT"), QString::fromLatin1(c.height), QString()));
    cMessageAnswers answers;
    const bool opened = device.Open(drawing, nullptr, 0, 0, 2 * Inch, Inch);
    // A refused Open must report exactly one message and leave no output open. A successful one
    // must report nothing.
    if (*c.message) {
      EXPECT_FALSE(opened) << c.name;
      EXPECT_EQ(answers.Texts(), QStringList{QString::fromLatin1(c.message)}) << c.name;
      EXPECT_EQ(device.outputFile.get(), nullptr) << c.name;
    } else {
      EXPECT_TRUE(opened) << c.name;
      EXPECT_TRUE(answers.Texts().isEmpty()) << c.name << qPrintable(answers.Texts().join('|'));
      device.Close();
    }
  }
}

// Every name is resolved against the folder of the drawing, here "x". A bare suffix such as ".cmp"
// gets the drawing's name in front. The text in %D{...} goes into the data name alone and that in
// %I{...} into the info name alone, so one option can name both files.
TEST_F(PlotDeviceTest, OutputNamesExpandTheirPlaceholders)
{
  const struct {
    const char* output;
    const char* infoExtension;
    QString data;
    QString info;
  } cases[] = {
      {"%N.cmp", "", "x/demo.cmp", "x/demo.cmp"},
      {".cmp", "", "x/demo.cmp", "x/demo.cmp"},
      {"plain.cmp", "", "x/plain.cmp", "x/plain.cmp"},
      {"%P/%N%D{.top}%I{.inf}", "", "x/demo.top", "x/demo.inf"},
      {"%P/%N_%E%%.gbr", "", "x/demo_brd%.gbr", "x/demo_brd%.gbr"},
      {"%P/%N%D.sol", "", "x/demo.sol", "x/demo.sol"},
      {"%N.gbr", ".gpi", "x/demo.gbr", "x/demo.gpi"},
      {"%N.ph#", ".gpi", "x/demo.ph#", "x/demo.phi"},
      {"%N", ".gpi", "x/demo", "x/demo.gpi"},
  };
  for (const auto& c : cases) {
    UseOptions({QStringLiteral("-o") + QString::fromLatin1(c.output)});
    cFileDevice device;
    // With an info extension set, the info name is the data name with that extension in place of
    // its own. Where the data name ends in "#", its stem stays and "i" replaces the "#": demo.ph#
    // gives demo.phi.
    device.infoExtension = QString::fromLatin1(c.infoExtension);
    cMessageAnswers answers;
    ASSERT_TRUE(device.Open(drawing, nullptr, 0, 0, Inch, Inch))
        << c.output << qPrintable(answers.Texts().join('|'));
    // The name kept in the device still has its "#"; the replacement by "x" shows up in the file
    // on disk, which is why the expected name is worked out again after Close.
    EXPECT_EQ(device.dataFileName, folder.filePath(c.data)) << c.output;
    EXPECT_EQ(device.infoFileName, folder.filePath(c.info)) << c.output;
    device.Close();
    // A "#" at the end of the data name becomes "x".
    const QString written =
        c.data.endsWith(QLatin1Char('#')) ? c.data.left(c.data.size() - 1) + QLatin1Char('x') : c.data;
    EXPECT_TRUE(QFile::exists(folder.filePath(written))) << c.output;
  }
  // "%H" is the program's home folder of the user.
  UseOptions({QStringLiteral("-o%H/home.cmp")});
  cFileDevice device;
  cMessageAnswers answers;
  // Also keeps the test out of the real home folder: a plain device would open its output there.
  device.isDrillDevice = true; // opens nothing yet
  ASSERT_TRUE(device.Open(drawing, nullptr, 0, 0, Inch, Inch));
  EXPECT_EQ(device.dataFileName, GetHomeFolder() + QStringLiteral("/home.cmp"));
}

TEST_F(PlotDeviceTest, DrillDevicesMayNotBeginWithTheSpan)
{
  UseOptions({QStringLiteral("-o%L.drd")});
  cFileDevice device;
  device.isDrillDevice = true;
  cMessageAnswers answers;
  EXPECT_FALSE(device.Open(drawing, nullptr, 0, 0, Inch, Inch));
  EXPECT_EQ(answers.Texts(), QStringList{QStringLiteral("The output filename must not begin with '%L'")});
  // The same device is opened again with other options. The name expected below comes from the new
  // option set, so the output name is taken from the options at Open and not when the device is
  // built.
  UseOptions({QStringLiteral("-o%N.%L")});
  answers.Clear();
  EXPECT_TRUE(device.Open(drawing, nullptr, 0, 0, Inch, Inch));
  EXPECT_TRUE(answers.Texts().isEmpty());
  // The placeholder stays in the name for now, because which span is to be written is not known
  // until an output is opened for it.
  EXPECT_EQ(device.dataFileName, InFolder(QStringLiteral("demo.%L")));
  // Drill devices open their files per span later.
  EXPECT_EQ(device.outputFile.get(), nullptr);
}

TEST_F(PlotDeviceTest, APageLimitScalesTheDrawingDown)
{
  // 20 x 10 inch on pages of 8 x 12 inch: the x extent lies along the page height.
  const int left = -3 * Inch, bottom = 5 * Inch;
  const int right = left + 20 * Inch, top = bottom + 10 * Inch;
  // Works out the page count independently of the device. For two pages the 10 inch side decides:
  // at 0.799 it needs 7.99 + 0.01 = 8 inches, one page, while the other side needs 15.99 of 12,
  // two pages. Slightly above that the short side needs two pages as well, four in all.
  const auto pages = [](double s) {
    const double margin = 0.01; // ten device units at 1000 per inch
    return std::ceil((20 * s + margin) / 12) * std::ceil((10 * s + margin) / 8);
  };
  for (const bool accept : {true, false}) {
    UseOptions({QStringLiteral("-oscaled.plt"), QStringLiteral("-s"), QStringLiteral("-2")});
    cFileDevice device;
    device.keepMirroredText = true; // a board is plotted: the user is asked
    cMessageAnswers answers;
    // The answer has to be set before Open, which asks the question while it runs. With mbCancel,
    // Open returns false although the scale has already been worked out.
    answers.Answer(accept ? mbOk : mbCancel);
    EXPECT_EQ(device.Open(drawing, nullptr, left, bottom, right, top), accept);
    const double scale = device.scale;
    // The scale is a whole number of thousandths. That is why the check two lines on uses a step
    // of 0.002: it goes safely past the next possible value.
    EXPECT_NEAR(scale * 1000, std::round(scale * 1000), 1e-6) << scale;
    EXPECT_LE(pages(scale), 2) << scale;
    EXPECT_GT(pages(scale + 0.002), 2) << scale;
    ASSERT_EQ(answers.Messages().size(), 1);
    EXPECT_EQ(answers.Messages()[0].text,
              QStringLiteral("The output will be scaled by %1 to fit on 2 page(s).").arg(scale, 0, 'f', 4));
    EXPECT_EQ(answers.Messages()[0].flags, mkInfo | mbOk | mbCancel);
    EXPECT_EQ(device.outputFile.get() != nullptr, accept);
    double x, y;
    device.GetScale(x, y);
    // At the default 1000 device units per inch and 8128000 internal units per inch, one internal
    // unit is 1/8128 device unit before scaling.
    EXPECT_DOUBLE_EQ(x, scale / 8128);
    device.Close();
  }
  // A drawing that fits keeps scale 1, and a schematic is scaled without a question.
  UseOptions({QStringLiteral("-oscaled.plt"), QStringLiteral("-s-2")});
  cFileDevice fits;
  cMessageAnswers answers;
  ASSERT_TRUE(fits.Open(drawing, nullptr, 0, 0, 5 * Inch, 5 * Inch));
  // The page limit is an upper bound: five inches fit on a single page, and the drawing is not
  // enlarged to use the second one.
  EXPECT_EQ(fits.scale, 1.0);
  cFileDevice sheet;
  ASSERT_TRUE(sheet.Open(drawing, nullptr, left, bottom, right, top));
  EXPECT_LT(sheet.scale, 1.0);
  EXPECT_TRUE(answers.Texts().isEmpty());
}

TEST_F(PlotDeviceTest, PlotTransformationFollowsRotationMirrorAndUpsideDown)
{
  const int w = 3 * Inch, h = 2 * Inch;
  // The low twelve bits of the word are the angle, 4096 to a full turn, and 0x1000 is the mirror
  // flag. -r adds 1024 and -u adds 2048. With -m the quarter turn runs the other way and is 3072;
  // adding -u gives 5120, which wraps to 1024. The option -c- drops the shift by the drawing's
  // size and leaves the angle. Offsets are divided by the scale: -x1 with -s4 moves by Inch / 4.
  const struct {
    const char* options;
    int shiftX, shiftY;
    uint16_t word;
  } cases[] = {
      {"", 0, 0, 0},
      {"-r", w, 0, 1024},
      {"-m", w, 0, 0x1000},
      {"-r -m", w, h, 3072 | 0x1000},
      {"-u", w, h, 2048},
      {"-r -u", 0, h, 3072},
      {"-m -u", 0, h, 2048 | 0x1000},
      {"-r -m -u", 0, 0, 1024 | 0x1000},
      {"-c- -r -m", 0, 0, 3072 | 0x1000},
      {"-c- -u", 0, 0, 2048},
      {"-x1 -y0.5 -s2", Inch / 2, Inch / 4, 0},
      {"-x1 -r -s4", w + Inch / 4, 0, 1024},
  };
  for (const auto& c : cases) {
    // Without SkipEmptyParts the first case would pass one empty argument to the parser instead of
    // none.
    QStringList options = QString::fromLatin1(c.options).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    options << QStringLiteral("-oout.plt");
    UseOptions(options);
    cFileDevice device;
    cMessageAnswers answers;
    // The drawing begins at (Inch, Inch), yet the first case expects no shift: the transformation
    // does not include the drawing's own origin.
    ASSERT_TRUE(device.Open(drawing, nullptr, Inch, Inch, Inch + w, Inch + h)) << c.options;
    EXPECT_EQ(device.transformation.offsetX, c.shiftX) << c.options;
    EXPECT_EQ(device.transformation.offsetY, c.shiftY) << c.options;
    EXPECT_EQ(device.transformation.rotation.word, c.word) << c.options;
    device.Close();
  }
}

TEST_F(PlotDeviceTest, DescriptionKeysAndTheirCamOptionDefaults)
{
  UseOptions({});
  cFileDevice device;
  // Order matters: a refused value follows an accepted one for the same key, such as "fine" after
  // 2540 for RESX, and the checks below expect the earlier value to have survived. Lengths without
  // a unit are inches. COLOR takes a layer from 1 to 255, and a pen value of 300 is refused.
  const struct {
    const char* name;
    const char* value;
    bool accepted;
  } keys[] = {
      {"OUTPUT", "%N.out", true},  {"LONG", "A test device", true}, {"INIT", "IN;\\n", true},
      {"RESET", "END\\x1B", true}, {"RESX", "2540", true},          {"RESY", "1270", true},
      {"RESX", "fine", false},     {"CORRECTX", "1.5", true},       {"CORRECTY", "0.5", true},
      {"CORRECTY", "x", false},    {"OFFSETX", "2", true},          {"OFFSETY", "25.4mm", true},
      {"WIDTH", "10", true},       {"HEIGHT", "500mil", true},      {"HEIGHT", "tall", false},
      {"COLOR.21", "7", true},     {"COLOR.255", "3", true},        {"COLOR.0", "1", false},
      {"COLOR.256", "1", false},   {"COLOR", "1", false},           {"COLOUR.21", "1", false},
      {"COLOR.21", "x", false},    {"COLOR.22", "300", false},      {"SPEED", "1", false},
  };
  for (const auto& k : keys)
    EXPECT_EQ(device.ParseParameter(QString::fromLatin1(k.name), QString::fromLatin1(k.value), QString()),
              k.accepted)
        << k.name << " " << k.value;
  EXPECT_EQ(device.dataFileName, QStringLiteral("%N.out"));
  EXPECT_EQ(device.description, QStringLiteral("A test device"));
  EXPECT_EQ(QByteArray(device.initCommand.Terminate()), QByteArray("IN;\r\n"));
  EXPECT_EQ(QByteArray(device.resetCommand.Terminate()), QByteArray("END\x1B"));
  EXPECT_EQ(device.resolutionX, 2540);
  EXPECT_EQ(device.resolutionY, 1270);
  EXPECT_EQ(device.correctionX, 1.5);
  EXPECT_EQ(device.correctionY, 0.5);
  EXPECT_EQ(device.offsetX, 2 * Inch);
  EXPECT_EQ(device.offsetY, Inch);
  EXPECT_EQ(device.pageWidth, 10 * Inch);
  EXPECT_EQ(device.pageHeight, Inch / 2);
  // The pens go into the CAM option table, which every device of the run uses.
  const cPlotParameters& p = args->plotParameters;
  // Compares the pointers, not the contents: the device holds no copy of the table, so a pen set
  // through one device is seen by the others of the run.
  EXPECT_EQ(device.layerPens, p.penTable);
  EXPECT_EQ(p.penTable[21], 7);
  EXPECT_EQ(p.penTable[255], 3);
  cFileDevice later;
  EXPECT_EQ(later.layerPens[21], 7);
  EXPECT_EQ(p.outputFile, QStringLiteral("%N.out"));
  EXPECT_EQ(p.offsetX, 2 * Inch);
  EXPECT_EQ(p.pageWidth, 10 * Inch);
  // Device units per internal unit.
  double x, y;
  device.GetScale(x, y);
  // The resolution is per inch, so it is divided by 1000 and then by the 8128 internal units in a
  // thousandth of an inch. The correction factor multiplies the resolution of its own axis.
  EXPECT_DOUBLE_EQ(x, 2540 * 1.5 / 1000 / 8128);
  EXPECT_DOUBLE_EQ(y, 1270 * 0.5 / 1000 / 8128);

  // A value the user gave keeps its place.
  SetArgsKelvo(nullptr);
  // This replaces the option set that p refers to and that holds the pen table of the devices
  // above, so neither p nor those pens may be used from here on.
  UseOptions({QStringLiteral("-ogiven.out")});
  args->SetProtectionLevel(3);
  cFileDevice described;
  // The key is still accepted and returns true, although the option given on the command line
  // keeps its value. A true result does not mean that the default was taken over.
  EXPECT_TRUE(described.ParseParameter(QStringLiteral("OUTPUT"), QStringLiteral("%N.out"), QString()));
  EXPECT_EQ(args->plotParameters.outputFile, QStringLiteral("given.out"));

  // Without an option set the devices share a table of their own.
  SetArgsKelvo(nullptr);
  cFileDevice alone;
  EXPECT_EQ(alone.layerPens, GetSharedPenTable());
  EXPECT_TRUE(alone.ParseParameter(QStringLiteral("COLOR.30"), QStringLiteral("9"), QString()));
  cFileDevice laterAlone;
  EXPECT_EQ(laterAlone.layerPens[30], 9);
}

TEST_F(PlotDeviceTest, InitAndResetFrameTheOutputWhichAppearsOnlyWhenClosed)
{
  UseOptions({QStringLiteral("-o%N.plt")});
  cFileDevice device;
  ASSERT_TRUE(device.ParseParameter(QStringLiteral("INIT"), QStringLiteral("IN%d;"), QString()));
  ASSERT_TRUE(device.ParseParameter(QStringLiteral("RESET"), QStringLiteral("END"), QString()));
  cMessageAnswers answers;
  ASSERT_TRUE(device.Open(drawing, nullptr, 0, 0, Inch, Inch));
  EXPECT_TRUE(device.WriteInit({3}));
  // A template that lacks its value fails without leaving a trace: the file read below holds
  // "IN3;" once and no second "IN".
  EXPECT_FALSE(device.WriteInit({}));
  const QString target = InFolder(QStringLiteral("demo.plt"));
  // Until Close there is nothing under the final name, so an interrupted plot cannot be mistaken
  // for a finished one.
  EXPECT_FALSE(QFile::exists(target));
  device.Close();
  EXPECT_EQ(ReadAll(target), QByteArray("IN3;END"));
  EXPECT_EQ(device.outputFile.get(), nullptr);
  // Closing again changes nothing.
  device.Close();
  EXPECT_EQ(ReadAll(target), QByteArray("IN3;END"));
  // Lists the whole folder to show that nothing used while writing is left beside the finished
  // file.
  EXPECT_EQ(QDir(InFolder(QString())).entryList(QDir::Files), QStringList{QStringLiteral("demo.plt")});
}

TEST_F(PlotDeviceTest, StatusTextsAndProgress)
{
  cFileDevice device;
  device.SetProgress(3, 4);
  EXPECT_EQ(device.progressPercent, 75);
  // A total of 0 leaves the last percentage in place, since it cannot be divided by.
  device.SetProgress(1, 0);
  EXPECT_EQ(device.progressPercent, 75);
  // Without a main window the status texts are only kept; they must not fail.
  device.ShowPageStatus(QStringLiteral("Plotting"), 1, 3);
  device.ShowPenStatus(QStringLiteral("Plotting"), 2);
}

// ---------------------------------------------------------------------------------
// Output per drill span

TEST_F(PlotDeviceTest, DrillOutputsAreNamedPerSpanAndStaleOnesGo)
{
  const QString x = InFolder(QString());
  // The first two names are outputs of an earlier plot and have to go. The others look similar and
  // must stay: one has "X" where the dots belong, one a suffix that is no number and one just
  // three digits.
  for (const char* name :
       {"drills.drd.0304", "drills.drd", "drillsXdrdX0304", "drills.drd.txt", "drills.drd.030"})
    Touch(x + QString::fromLatin1(name));
  cFileDevice device;
  device.isDrillDevice = true;
  device.dataFileName = x + QStringLiteral("drills.drd");
  // A span holds its two layers in the halves of one byte, counted from 0, while file names count
  // from 1 with two digits each. 0x10 is layers 0 and 1, hence "0102"; 0xFE is 14 and 15, hence
  // "1516".
  for (const cViaSpan span : {cViaSpan(0x10), ThroughViaSpan, cViaSpan(0xFE)})
    ASSERT_TRUE(AddViaSpan(device.drillSpans, span, false));
  // Selects the span for which the next OpenOutput opens a file; it is set again before each
  // further span.
  device.drillSpanFilter = 0x10;
  QString opened;
  ASSERT_TRUE(device.OpenOutput(&opened));
  EXPECT_EQ(opened, x + QStringLiteral("drills.drd.0102"));
  EXPECT_EQ(device.filesOpened, 1);
  // Only names of this output with a span of four digits, or without a span, are stale.
  QStringList left = QDir(x).entryList(QDir::Files);
  // Keeps names made of a stem and lower-case suffixes. The span file just opened is not expected
  // in the list, because it gets its final name when it is finished.
  left = left.filter(QRegularExpression(QStringLiteral("^[^.]*(\\.[a-z0-9]+)*$")));
  EXPECT_EQ(left, (QStringList{QStringLiteral("drills.drd.030"), QStringLiteral("drills.drd.txt"),
                               QStringLiteral("drillsXdrdX0304")}));
  // The next span does not delete what this plot wrote.
  device.drillSpanFilter = 0xFE;
  ASSERT_TRUE(device.OpenOutput(&opened));
  EXPECT_EQ(opened, x + QStringLiteral("drills.drd.1516"));
  device.Close();
  // One Close ends the plot, but both files must exist: opening the second span has to finish the
  // first one.
  EXPECT_TRUE(QFile::exists(x + QStringLiteral("drills.drd.0102")));
  EXPECT_TRUE(QFile::exists(x + QStringLiteral("drills.drd.1516")));
  EXPECT_EQ(device.filesOpened, 2);

  // "#" before the span becomes "x"; a device without spans uses the name itself.
  cFileDevice hashed;
  hashed.isDrillDevice = true;
  hashed.dataFileName = x + QStringLiteral("holes#");
  ASSERT_TRUE(AddViaSpan(hashed.drillSpans, 0x10, false));
  hashed.drillSpanFilter = 0x10;
  ASSERT_TRUE(hashed.OpenOutput(&opened));
  EXPECT_EQ(opened, x + QStringLiteral("holesx.0102"));
  hashed.Close();
  cFileDevice through;
  through.isDrillDevice = true;
  through.dataFileName = x + QStringLiteral("all.dr#");
  ASSERT_TRUE(through.OpenOutput(&opened));
  EXPECT_EQ(opened, x + QStringLiteral("all.drx"));
}

// ---------------------------------------------------------------------------------
// The drawing device

// One device unit per internal unit; opening writes the init template.
class cPenDevice : public DrawingDevice {
public:
  cPenDevice()
  {
    // 8128000 units per inch make one device unit equal one internal unit, so the coordinates in
    // the output can be compared directly with those drawn. The page of 200 inches is 1625600000
    // units; from 265 inches on, the product would overflow a 32-bit int.
    resolutionX = resolutionY = 8128000;
    pageWidth = pageHeight = 200 * 8128000;
  }
  bool Open(const QString& drawingFileName, void* unused, int left, int bottom, int right, int top) override
  {
    // The init text is written just after a successful open, and its failure becomes the failure
    // of Open. An INIT template that needs a value therefore makes this device refuse to open.
    return DrawingDevice::Open(drawingFileName, unused, left, bottom, right, top) && WriteInit();
  }
  void FillPolygon(const cContour* contours) override
  {
    // Counts and passes on, so a test can tell a shape filled as a polygon from one the device
    // strokes itself, which the output alone does not show clearly.
    ++fills;
    DrawingDevice::FillPolygon(contours);
  }
  int fills = 0;
};

struct tPenCommand {
  char kind; // M move, D draw, U pen up, P pen down, B area begin, E area end
  int x = 0, y = 0;
};

// The commands of a file written with the templates of PenDeviceTest.
std::vector<tPenCommand> ParseCommands(const QByteArray& text)
{
  std::vector<tPenCommand> commands;
  for (const QByteArray& item : text.split(';')) {
    if (item.isEmpty())
      continue;
    tPenCommand command{item[0]};
    const QList<QByteArray> numbers = item.mid(1).split(',');
    // Commands without a coordinate pair, such as "P", keep x and y at 0. Tests that look at
    // places should go through Positions, or a pen command would pass for a point at the origin.
    if (numbers.size() == 2) {
      command.x = numbers[0].toInt();
      command.y = numbers[1].toInt();
    }
    commands.push_back(command);
  }
  return commands;
}

// The moves and draws alone.
std::vector<tPenCommand> Positions(const std::vector<tPenCommand>& commands)
{
  std::vector<tPenCommand> positions;
  for (const tPenCommand& c : commands)
    if (c.kind == 'M' || c.kind == 'D')
      positions.push_back(c);
  return positions;
}

int CountKind(const std::vector<tPenCommand>& commands, char kind)
{
  int n = 0;
  for (const tPenCommand& c : commands)
    n += c.kind == kind;
  return n;
}

class PenDeviceTest : public PlotDeviceTest {
protected:
  // Opens a pen device with MOVE, DRAW, PENUP and PENDOWN templates (the given ones
  // when not null) and lets the test draw.
  void Plot(const std::function<void(cPenDevice&)>& draw, bool optimize = true, const char* move = "M%d,%d;",
            const char* drawTemplate = "D%d,%d;", double pen = 0)
  {
    QStringList options{QStringLiteral("-o%N.plt")};
    if (!optimize)
      options << QStringLiteral("-O-");
    UseOptions(options);
    cPenDevice device;
    ASSERT_TRUE(device.ParseParameter(QStringLiteral("MOVE"), QString::fromLatin1(move), QString()));
    ASSERT_TRUE(device.ParseParameter(QStringLiteral("DRAW"), QString::fromLatin1(drawTemplate), QString()));
    ASSERT_TRUE(device.ParseParameter(QStringLiteral("PENUP"), QStringLiteral("U;"), QString()));
    ASSERT_TRUE(device.ParseParameter(QStringLiteral("PENDOWN"), QStringLiteral("P;"), QString()));
    ASSERT_TRUE(device.ParseParameter(QStringLiteral("AREABEGIN"), QStringLiteral("B;"), QString()));
    ASSERT_TRUE(device.ParseParameter(QStringLiteral("AREAEND"), QStringLiteral("E;"), QString()));
    cMessageAnswers answers;
    ASSERT_TRUE(device.Open(drawing, nullptr, 0, 0, 1000000, 1000000))
        << qPrintable(answers.Texts().join('|'));
    // The two ways to save pen movement exclude each other: with optimisation the items are
    // recorded, and with -O- there is no recorder and strokes are held back instead.
    EXPECT_EQ(device.GetRecorder() != nullptr, optimize);
    EXPECT_EQ(device.deferStrokes, !optimize);
    // Set after Open and before drawing. The default of 0 means that no pen width is taken into
    // account, which changes how wide shapes are filled.
    device.penDiameter = pen;
    draw(device);
    // Ends the pass and must come before Close: a recorded item or a held-back stroke is still
    // waiting until then.
    device.FlushItems();
    fills = device.fills;
    device.Close();
    // Read after Close, since the file does not appear earlier. Each Plot replaces output,
    // commands and fills; if an ASSERT leaves it early, they still hold the results of the run
    // before.
    output = ReadAll(InFolder(QStringLiteral("demo.plt")));
    commands = ParseCommands(output);
  }

  QByteArray output;
  std::vector<tPenCommand> commands;
  int fills = 0;
};

TEST_F(PenDeviceTest, StrokesSharingAnEndAreOnePenDownSequence)
{
  Plot([](cPenDevice& d) {
    d.DrawDeviceLine(0, 0, 10, 0);
    d.DrawDeviceLine(10, 0, 10, 10);
  });
  // No "U" before the first move or after the last stroke: the pen is lifted just where two
  // sequences have to be separated.
  EXPECT_EQ(output, QByteArray("M0,0;P;D10,0;D10,10;"));
}

TEST_F(PenDeviceTest, AStrokeStartsAtItsEndNearerToThePen)
{
  Plot([](cPenDevice& d) {
    d.DrawDeviceLine(0, 0, 10, 0);
    d.DrawDeviceLine(500, 500, 12, 0);    // its far end is next to the pen
    d.DrawDeviceLine(400, 500, 600, 500); // both ends equally near: from its start
  });
  // The pen stands at (10,0), 2 units from (12,0), so the second stroke is drawn backwards and
  // ends at (500,500). Both ends of the third are 100 units from there, and the tie goes to its
  // start.
  EXPECT_EQ(output, QByteArray("M0,0;P;D10,0;U;M12,0;P;D500,500;U;M400,500;P;D600,500;"));
}

TEST_F(PenDeviceTest, HeldBackStrokesChainThroughSharedEnds)
{
  // With optimisation on the second stroke starts over: the pen stands at the far end
  // of the first.
  Plot([](cPenDevice& d) {
    d.DrawDeviceLine(0, 0, 100, 0);
    d.DrawDeviceLine(0, 0, 0, 100);
  });
  EXPECT_EQ(output, QByteArray("M0,0;P;D100,0;U;M0,0;P;D0,100;"));
  // Off, the first stroke waits and is drawn towards the second.
  Plot(
      [](cPenDevice& d) {
        d.DrawDeviceLine(0, 0, 100, 0);
        d.DrawDeviceLine(0, 0, 0, 100);
        d.DrawDeviceLine(50, 50, 60, 60); // waits for the end of the pass
      },
      false);
  // The first stroke is turned round once the second is known to start at (0,0), which saves a
  // lift. The third shares no end with the second, so it needs a lift and a move.
  EXPECT_EQ(output, QByteArray("M100,0;P;D0,0;D0,100;U;M50,50;P;D60,60;"));
}

TEST_F(PenDeviceTest, TextStrokesAreChainedWithoutOptimisation)
{
  // The strokes of one "L" form a single path.
  for (const bool optimize : {false, true}) {
    Plot([](cPenDevice& d) { d.Text(100000, 10, 0, cTransformation(), QStringLiteral("L"), 21, 0, 150000); },
         optimize, "M%d,%d;", "D%d,%d;", 20000);
    EXPECT_GE(CountKind(commands, 'D'), 2) << optimize;
    // With optimisation the number of moves is left open, as the order of the recorded strokes may
    // change; that the letter is drawn at all is checked in both modes.
    if (!optimize) {
      EXPECT_EQ(CountKind(commands, 'M'), 1) << output.constData();
    }
  }
}

TEST_F(PenDeviceTest, EmptyTemplatesWriteNothingButThePenFollows)
{
  int x = 0, y = 0;
  Plot(
      [&](cPenDevice& d) {
        d.DrawDeviceLine(0, 0, 10, 0);
        d.DrawDeviceLine(30, 40, 10, 0);
        // Read before the flush, so the strokes have already been followed. The second is drawn
        // backwards, because its end (10,0) is where the pen stands, and leaves the pen at
        // (30,40).
        d.GetPenPosition(x, y);
      },
      true, "", "");
  EXPECT_EQ(output, QByteArray());
  EXPECT_EQ(x, 30);
  EXPECT_EQ(y, 40);
}

TEST_F(PenDeviceTest, ThinLinesAreOneStrokeAndWideOnesAreFilled)
{
  // As wide as the pen: its centre line.
  Plot([](cPenDevice& d) { d.RawLine(0, 0, 1000, 0, 10, 1); }, true, "M%d,%d;", "D%d,%d;", 10);
  EXPECT_EQ(output, QByteArray("M0,0;P;D1000,0;"));
  // Wider: the outline the pen's edge follows, then strokes across, without a lift.
  Plot([](cPenDevice& d) { d.RawLine(0, 0, 1000, 0, 50, 1); }, true, "M%d,%d;", "D%d,%d;", 10);
  EXPECT_EQ(CountKind(commands, 'M'), 1);
  EXPECT_EQ(CountKind(commands, 'U'), 0);
  std::vector<int> strokeRows;
  for (size_t i = 1; i < commands.size(); ++i) {
    const tPenCommand& a = commands[i - 1];
    const tPenCommand& b = commands[i];
    if (b.kind != 'D')
      continue;
    // Every pen position keeps the pen inside the line: within 20 of the centre line.
    const int along = std::max(0, std::min(1000, b.x));
    EXPECT_LE(std::hypot(b.x - along, b.y), 22) << b.x << "," << b.y;
    // Tells fill strokes from the outline. The straight sides of the outline are 1000 long, while
    // a stroke at y = 10 reaches sqrt(20*20 - 10*10) = 17 past both ends and is 1034 long.
    if (a.kind == 'D' && a.y == b.y && std::abs(a.x - b.x) > 1025)
      strokeRows.push_back(b.y);
  }
  // Three strokes across at -10, 0 and 10, reaching into the round ends (the outline's
  // straight edges are shorter).
  EXPECT_EQ(strokeRows, (std::vector<int>{-10, 0, 10}));
}

TEST_F(PenDeviceTest, ThickLinesSharingAnEndJoinWithoutLifting)
{
  Plot(
      [](cPenDevice& d) {
        d.RawLine(0, 0, 1000, 0, 50, 1);
        d.RawLine(1000, 0, 1000, 1000, 50, 1);
      },
      true, "M%d,%d;", "D%d,%d;", 10);
  // The pen goes on from the first line's last stroke to the shared end, and the second
  // line starts there.
  const QByteArray join = output.mid(output.indexOf("D1017,10;"));
  EXPECT_TRUE(join.startsWith("D1017,10;D1000,0;")) << output.constData();
  for (const tPenCommand& c : ParseCommands(join))
    if (c.kind == 'M') {
      // A lift is still tolerated here, but each move must land within 25 units of the shared end,
      // half the width of the lines.
      EXPECT_LE(std::hypot(c.x - 1000, c.y), 25) << output.constData();
    }
}

TEST_F(PenDeviceTest, DiscsRingsAndDots)
{
  // A pie of diameter 0 is a one-unit dot.
  Plot([](cPenDevice& d) { d.RawPie(5000, 6000, 0, 1); });
  // A move alone would leave no mark, so a shape without size is drawn one unit long.
  EXPECT_EQ(output, QByteArray("M5000,6000;P;D5001,6000;"));
  // A thin circle is one pass, entered at its leftmost point.
  Plot([](cPenDevice& d) { d.RawCircle(0, 0, 100, 0, 1); });
  ASSERT_FALSE(commands.empty());
  EXPECT_EQ(commands[0].kind, 'M');
  EXPECT_EQ(commands[0].x, -100);
  EXPECT_EQ(commands[0].y, 0);
  EXPECT_EQ(CountKind(commands, 'M'), 1);
  EXPECT_EQ(commands.back().x, -100);
  // A disc with a pen: concentric passes from the outside in, all within the disc,
  // joined without lifting.
  Plot([](cPenDevice& d) { d.RawPie(0, 0, 400, 1); }, true, "M%d,%d;", "D%d,%d;", 20);
  EXPECT_EQ(CountKind(commands, 'M'), 1);
  double outermost = 0, innermost = 1e9;
  // Points on the negative x axis serve as a gauge, since each pass crosses it: -x is then the
  // radius of that pass. Were no such point found, innermost would stay at 1e9 and fail its check.
  for (const tPenCommand& c : commands)
    if (c.kind == 'D' && c.x < 0 && c.y == 0) {
      outermost = std::max(outermost, -double(c.x));
      innermost = std::min(innermost, -double(c.x));
    }
  // The radius of 200 less half the pen, 10, gives 190 for the outer pass. The innermost has to
  // come within 30 of the middle so that no hole stays open.
  EXPECT_NEAR(outermost, 190, 1);
  EXPECT_LE(innermost, 30);
  for (const tPenCommand& c : Positions(commands))
    EXPECT_LE(std::hypot(c.x, c.y), 192) << c.x << "," << c.y;
}

TEST_F(PenDeviceTest, BoxesAreStrokedDiscsOrFilledPolygons)
{
  // A square with full roundness is the disc of its width.
  Plot([](cPenDevice& d) { d.RawPie(0, 0, 400, 1); }, true, "M%d,%d;", "D%d,%d;", 20);
  // Copied because the next Plot overwrites output.
  const QByteArray disc = output;
  Plot([](cPenDevice& d) { d.RawRectangle(0, 0, 400, 400, 1, 100, cTransformation()); }, true, "M%d,%d;",
       "D%d,%d;", 20);
  EXPECT_EQ(output, disc);
  EXPECT_EQ(fills, 0);
  // Turned by 45 degrees: the polygon fill.
  Plot([](cPenDevice& d) { d.RawRectangle(0, 0, 400, 200, 1, 0, cTransformation(cRotation(512), 0, 0)); },
       true, "M%d,%d;", "D%d,%d;", 20);
  EXPECT_EQ(fills, 1);
  // Upright: the pen runs inside the box, the fill zig-zags without lifting.
  Plot([](cPenDevice& d) { d.RawRectangle(0, 0, 400, 200, 1, 0, cTransformation(cRotation(1024), 0, 0)); },
       true, "M%d,%d;", "D%d,%d;", 20);
  EXPECT_EQ(fills, 0);
  EXPECT_EQ(CountKind(commands, 'M'), 1);
  EXPECT_GT(CountKind(commands, 'D'), 8);
  for (const tPenCommand& c : Positions(commands)) {
    // The quarter turn swaps the sides: half of 200 less half the pen is 90 across, half of 400
    // less half the pen is 190 upwards.
    EXPECT_LE(std::abs(c.x), 90) << c.x << "," << c.y; // turned: 200 wide, 400 high
    EXPECT_LE(std::abs(c.y), 190) << c.x << "," << c.y;
  }
  // Less than one unit high: one line along the top.
  Plot([](cPenDevice& d) { d.RawRectangle(0, 0, 400, 0, 1, 0, cTransformation()); });
  EXPECT_EQ(output, QByteArray("M-200,0;P;D200,0;"));
}

TEST_F(PenDeviceTest, ArcBandsAndOctagonsStayInsideTheirShape)
{
  Plot([](cPenDevice& d) { d.RawArc(0, 0, 1000, 200, 0, M_PI / 2, 0, 1); }, true, "M%d,%d;", "D%d,%d;", 20);
  EXPECT_GT(CountKind(commands, 'D'), 20);
  for (const tPenCommand& c : Positions(commands)) {
    const double r = std::hypot(c.x, c.y);
    // The band is 200 wide around radius 1000, from 900 to 1100. The pen's centre keeps 10 away
    // from both edges, 910 to 1090, and 2 units are allowed for rounding.
    EXPECT_GE(r, 908) << c.x << "," << c.y;
    EXPECT_LE(r, 1092) << c.x << "," << c.y;
    // The arc covers the first quarter, so no pen position may have a negative coordinate beyond
    // one unit of rounding.
    EXPECT_GE(c.x, -1) << c.x << "," << c.y;
    EXPECT_GE(c.y, -1) << c.x << "," << c.y;
  }
  // A thin arc, or one no wider than the pen, is its centre line.
  Plot([](cPenDevice& d) { d.RawArc(0, 0, 1000, 20, 0, M_PI / 2, 1, 1); }, true, "M%d,%d;", "D%d,%d;", 20);
  ASSERT_FALSE(commands.empty());
  EXPECT_EQ(CountKind(commands, 'M'), 1);
  for (const tPenCommand& c : Positions(commands))
    EXPECT_NEAR(std::hypot(c.x, c.y), 1000, 1.5);

  Plot([](cPenDevice& d) { d.RawOctagon(0, 0, 400, 1, cTransformation()); }, true, "M%d,%d;", "D%d,%d;", 20);
  EXPECT_EQ(CountKind(commands, 'M'), 1);
  EXPECT_GT(CountKind(commands, 'D'), 16);
  // The pen's centre keeps half a pen from the flat sides.
  for (const tPenCommand& c : Positions(commands)) {
    EXPECT_LE(std::max(std::abs(c.x), std::abs(c.y)), 191) << c.x << "," << c.y;
    // The corners lie further out than the sides: with the sides at 190, a corner is at 190 /
    // cos(22.5 degrees), about 205.7.
    EXPECT_LE(std::hypot(c.x, c.y), 207) << c.x << "," << c.y;
  }
  Plot([](cPenDevice& d) { d.RawOctagon(70, 80, 0, 1, cTransformation()); });
  EXPECT_EQ(output, QByteArray("M70,80;P;D71,80;"));
}

TEST_F(PenDeviceTest, AreasWithoutAPenAreFilledByTheDevice)
{
  // The list owns the contour and get() merely lends it, so square has to outlive both plots.
  tContourList square(NewContour(6));
  square->SetRectangle(0, 0, 100, 50);
  Plot([&](cPenDevice& d) { d.FillPolygon(square.get()); });
  // Four sides give four draws, the last one back to the start, all between the area templates.
  // The coordinates are left open, so the outline may begin at any corner.
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^B;M(-?\\d+,-?\\d+);P;(D-?\\d+,-?\\d+;){4}E;$"))
                  .match(QString::fromLatin1(output))
                  .hasMatch())
      << output.constData();
  // The outline is closed.
  EXPECT_EQ(commands[1].x, commands[commands.size() - 2].x);
  EXPECT_EQ(commands[1].y, commands[commands.size() - 2].y);
  // With a pen the area is filled by strokes.
  Plot([&](cPenDevice& d) { d.FillPolygon(square.get()); }, true, "M%d,%d;", "D%d,%d;", 10);
  EXPECT_FALSE(output.contains("B;"));
  EXPECT_GT(CountKind(commands, 'D'), 4);
}

TEST_F(PenDeviceTest, AFailedInitFailsTheOpen)
{
  UseOptions({QStringLiteral("-o%N.plt")});
  cPenDevice device;
  ASSERT_TRUE(device.ParseParameter(QStringLiteral("INIT"), QStringLiteral("IN%d;"), QString()));
  cMessageAnswers answers;
  EXPECT_FALSE(device.Open(drawing, nullptr, 0, 0, 1000, 1000));
}

TEST_F(PenDeviceTest, AnEmptyRecordingFlushesNothing)
{
  Plot([](cPenDevice& d) {
    // Called twice here and once more by Plot itself, so flushing must also be harmless right
    // after another flush.
    EXPECT_TRUE(d.FlushItems());
    EXPECT_TRUE(d.FlushItems());
  });
  EXPECT_EQ(output, QByteArray());
}

// A device read from a description section plots a drawing into its file.
TEST_F(PenDeviceTest, ADescribedDevicePlotsADrawing)
{
  const QString description = folder.filePath(QStringLiteral("devices.def"));
  {
    QFile file(description);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The first section has to be skipped by the label search. A doubled backslash before "n" puts
    // the escape itself into the file, for the template to turn into CR LF; a single one ends the
    // line of the file. OUTPUT is a bare suffix, so the plot becomes demo.plt.
    file.write("[OTHER]\n"
               "Type = \"unused\"\n"
               "\n"
               "[TESTPLOT]\n"
               "; one unit per internal unit\n"
               "LONG = \"Test pen plotter\"\n"
               "RESX = 8128000\n"
               "RESY = 8128000\n"
               "WIDTH = 100\n"
               "HEIGHT = 100\n"
               "OUTPUT = \".plt\"\n"
               "INIT = \"IN;\\n\"\n"
               "RESET = \"END\\n\"\n"
               "MOVE = \"M%d,%d;\"\n"
               "DRAW = \"D%d,%d;\"\n"
               "PENUP = \"U;\"\n"
               "PENDOWN = \"P;\"\n"
               "COLOR.21 = 5\n");
  }
  UseOptions({});
  std::FILE* stream = OpenStream(description, "rb");
  ASSERT_NE(stream, nullptr);
  cCfgParser reader(stream, description);
  // Searched in lower case although the section is written in capitals.
  ASSERT_TRUE(reader.SeekLabel(QStringLiteral("testplot"), true));
  cPenDevice device;
  cMessageAnswers answers;
  ASSERT_TRUE(device.ReadParameters(&reader)) << qPrintable(answers.Texts().join('|'));
  EXPECT_EQ(device.description, QStringLiteral("Test pen plotter"));
  EXPECT_EQ(device.layerPens[21], 5);
  EXPECT_EQ(args->plotParameters.penTable[21], 5);

  ASSERT_TRUE(device.Open(drawing, nullptr, 0, 0, 400000, 400000)) << qPrintable(answers.Texts().join('|'));
  device.Line(0, 0, 100000, 0, 0, 21);
  device.Line(100000, 0, 100000, 100000, 0, 21);
  device.Circle(200000, 200000, 50000, 0, 21);
  device.Text(50000, 0, 0, cTransformation(cRotation(), 0, 300000), QStringLiteral("T"), 21, 0, 75000);
  // Recorded until the end of the pass.
  ASSERT_NE(device.GetRecorder(), nullptr);
  // Two lines and a circle make three items, so more than three shows that the text was recorded
  // too.
  EXPECT_GT(device.GetRecorder()->GetCount(), 3);
  EXPECT_TRUE(device.FlushItems());
  device.Close();
  // The test opened this stream and closes it itself, after the last use of the reader that works
  // on it.
  std::fclose(stream);
  EXPECT_TRUE(answers.Texts().isEmpty()) << qPrintable(answers.Texts().join('|'));

  const QByteArray written = ReadAll(InFolder(QStringLiteral("demo.plt")));
  ASSERT_TRUE(written.startsWith("IN;\r\n")) << written.constData();
  ASSERT_TRUE(written.endsWith("END\r\n")) << written.constData();
  // Cuts off the five bytes of "IN;" with its line end and the five of "END" with its own. Left
  // in, the CR LF would become the first letter of the first move.
  const std::vector<tPenCommand> plotted = ParseCommands(written.mid(5, written.size() - 10));
  // The two lines share an end and are drawn in one go from the origin.
  ASSERT_GE(plotted.size(), 4u);
  EXPECT_EQ(plotted[0].kind, 'M');
  EXPECT_EQ(plotted[0].x, 0);
  EXPECT_EQ(plotted[0].y, 0);
  EXPECT_EQ(plotted[2].kind, 'D');
  EXPECT_EQ(plotted[2].x, 100000);
  EXPECT_EQ(plotted[3].kind, 'D');
  EXPECT_EQ(plotted[3].y, 100000);
  // The circle passes through its leftmost point; the text lies above it.
  bool circle = false, text = false;
  for (const tPenCommand& c : plotted) {
    // Centre 200000 less radius 50000 gives x = 150000 at the height of the centre.
    circle = circle || (c.x == 150000 && c.y == 200000);
    // The lines end at y = 100000 and the circle at 250000, so a draw above 300000 can belong to
    // nothing but the text, which was shifted up by that much.
    text = text || (c.kind == 'D' && c.y > 300000);
  }
  EXPECT_TRUE(circle);
  EXPECT_TRUE(text);
}

} // namespace p_device_test
