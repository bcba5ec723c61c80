/*
 * Checks the small helpers for rounding, number and path texts, random texts, dates and system
 * calls, mostly through tables of input and expected result. The busy cursor tests at the end work
 * on Qt's stack of override cursors, which the whole process shares. Each of them therefore
 * expects that stack to be empty when it finishes.
 */
#include "cstools.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <climits>
#include <limits>

TEST(RoundToInt, HalvesAwayFromZeroAndErrorValueOutside32Bits)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // The range is judged after rounding: 2147483647.4 still gives INT_MAX, while 2147483647.5 would
  // round to 2147483648 and gives the error value. INT_MIN is both the error value and the proper
  // result for -2147483648.0, so a caller cannot tell these apart.
  const struct {
    double value;
    int expected;
  } cases[] = {
      {2.5, 3}, {-2.5, -3}, {2.4999, 2}, {-2.4999, -2}, {0.5, 1}, {-0.5, -1}, {0.0, 0}, {-0.4, 0},
      {2147483647.0, INT_MAX}, {2147483647.4, INT_MAX}, {-2147483648.0, INT_MIN},
      {2147483647.5, INT_MIN}, {-2147483648.6, INT_MIN}, {1e20, INT_MIN}, {-1e20, INT_MIN},
      {nan, INT_MIN}, {inf, INT_MIN}, {-inf, INT_MIN},
  };
  for (const auto& c : cases)
    EXPECT_EQ(RoundToInt(c.value), c.expected) << c.value;
}

TEST(NumberTexts, DecimalsZerosAndHexDigits)
{
  EXPECT_EQ(CountDecimals(1.25, 4), 2);
  EXPECT_EQ(CountDecimals(3.0, 4), 0);
  EXPECT_EQ(CountDecimals(0.1, 6), 1);
  // The second argument caps the count: five decimals are present, three are reported.
  EXPECT_EQ(CountDecimals(1.23456, 3), 3);
  EXPECT_EQ(CountDecimals(7.0, 0), 0);
  // Only zeros at the end of the fraction go, and the point goes with them when nothing is left
  // behind it. Zeros before the point stay, as in 100.25.
  const struct {
    const char* in;
    const char* out;
  } zeros[] = {{"1.500", "1.5"}, {"2.000", "2"}, {"R90.0", "R90"}, {"10.10", "10.1"}, {"0.0", "0"}, {"100.25", "100.25"}};
  for (const auto& z : zeros)
    EXPECT_EQ(StripTrailingZeros(QString::fromLatin1(z.in)), QString::fromLatin1(z.out)) << z.in;
  const struct {
    char c;
    int value;
  } hex[] = {{'a', 10}, {'A', 10}, {'f', 15}, {'F', 15}, {'0', 0}, {'9', 9}};
  for (const auto& h : hex)
    EXPECT_EQ(HexDigitValue(h.c), h.value) << h.c;
  EXPECT_EQ(ToBackslashes(QStringLiteral("a/b\\c/")), QStringLiteral("a\\b\\c\\"));
  EXPECT_EQ(ToSlashes(QStringLiteral("C:\\a/b\\c")), QStringLiteral("C:/a/b/c"));
}

TEST(RandomText, DrawsFromTheRequestedAlphabet)
{
  // The alphabet size takes the first characters of 0-9, a-z, A-Z in that order, so 16 gives lower
  // case hex digits and 1 gives nothing but zeros. A size of 200 is held to the 62 that exist.
  const struct {
    int count;
    int alphabet;
    const char* pattern;
  } cases[] = {{8, 62, "^[0-9a-zA-Z]{8}$"}, {5, 10, "^[0-9]{5}$"}, {100, 200, "^[0-9a-zA-Z]{100}$"},
               {40, 1, "^0{40}$"}, {0, 62, "^$"}, {30, 16, "^[0-9a-f]{30}$"}};
  for (const auto& c : cases) {
    const QRegularExpression pattern(QString::fromLatin1(c.pattern));
    for (int round = 0; round < 20; ++round)
      EXPECT_TRUE(pattern.match(MakeRandomText(c.count, c.alphabet)).hasMatch()) << c.pattern;
  }
  // With 62 to the power of 32 possible texts, two equal draws by chance can be ruled out in
  // practice.
  EXPECT_NE(MakeRandomText(32, 62), MakeRandomText(32, 62));
}

TEST(DateTexts, NowEpochAndMissingFiles)
{
  const QString epoch = QLocale::system().toString(QDateTime::fromSecsSinceEpoch(0), QLocale::ShortFormat);
  // Zero stands for the current time, as checked below, so the epoch's own text is reached here
  // through a negative value.
  EXPECT_EQ(FormatDateTime(-5), epoch);
  EXPECT_EQ(FormatDateTime(86400 * 365), QLocale::system().toString(QDateTime::fromSecsSinceEpoch(86400 * 365), QLocale::ShortFormat));
  // The clock is read on both sides of the call, because the displayed time may move on in
  // between; the result must match one of the two.
  const QString before = QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat);
  const QString now = FormatDateTime(0);
  const QString after = QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat);
  EXPECT_TRUE(now == before || now == after) << now.toStdString();
  QTemporaryDir folder;
  EXPECT_EQ(FormatFileTime(folder.filePath(QStringLiteral("none.brd"))), QStringLiteral("not saved!"));
  QFile file(folder.filePath(QStringLiteral("a.brd")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  EXPECT_EQ(FormatFileTime(file.fileName()), QLocale::system().toString(QFileInfo(file).lastModified(), QLocale::ShortFormat));
}

TEST(SystemWrappers, EnvironmentShellFoldersTicksAndCommit)
{
  // The letter outside ASCII shows that the value survives the conversion both ways.
  SetEnvironmentValue(QStringLiteral("KELVO_TOOL_TEST"), QStringLiteral("w\u00e4rt"));
  EXPECT_EQ(qEnvironmentVariable("KELVO_TOOL_TEST"), QStringLiteral("w\u00e4rt"));
  qunsetenv("KELVO_TOOL_TEST");
  EXPECT_FALSE(GetShellFolder(QStringLiteral("Personal")).isEmpty());
  EXPECT_FALSE(GetShellFolder(QStringLiteral("AppData")).isEmpty());
  EXPECT_TRUE(GetShellFolder(QStringLiteral("Desktop")).isEmpty());
  const int first = GetTickMilliseconds();
  SleepSeconds(0);
  const int second = GetTickMilliseconds();
  // Subtracting as unsigned keeps the difference right when the tick count wraps: from INT_MAX to
  // INT_MIN it is 1.
  EXPECT_LT(unsigned(second) - unsigned(first), 5000u);
  std::FILE* stream = std::tmpfile();
  ASSERT_NE(stream, nullptr);
  // Leaves data in the stream's buffer, so the commit has something to write.
  std::fputs("record", stream);
  EXPECT_EQ(CommitFile(stream), 0);
  std::fclose(stream);
  EXPECT_EQ(CommitFile(nullptr), -1);
}

namespace {
// Gives LastCursor when no override is set, so a failed expectation reports a shape instead of
// reading through a null pointer.
Qt::CursorShape TopCursor()
{
  const QCursor* top = QGuiApplication::overrideCursor();
  return top ? top->shape() : Qt::LastCursor;
}
}  // namespace

TEST(BusyCursor, NestsAndGivesTheWaitCursorBack)
{
  ASSERT_TRUE(IsGuiApplication());
  ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
  {
    cBusyCursor outer;
    EXPECT_EQ(TopCursor(), Qt::WaitCursor);
    {
      cBusyCursor inner;
      EXPECT_EQ(TopCursor(), Qt::WaitCursor);
    }
    EXPECT_EQ(TopCursor(), Qt::WaitCursor);
    {
      // Passing false hides the busy cursors for the length of the scope, and its end brings back
      // the outer one.
      cBusyCursor normal(false);
      EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    }
    EXPECT_EQ(TopCursor(), Qt::WaitCursor);
  }
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(BusyCursor, ANormalScopeRestoresTheWholeStack)
{
  // Two different shapes are stacked so that the checks after the scope can see both the number
  // and the order of the restored cursors.
  QGuiApplication::setOverrideCursor(QCursor(Qt::CrossCursor));
  QGuiApplication::setOverrideCursor(QCursor(Qt::IBeamCursor));
  testing::internal::CaptureStderr();
  {
    cBusyCursor normal(false);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  }
  // Cursors set before the scope began do not count as leftovers, so nothing may be reported.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(TopCursor(), Qt::IBeamCursor);
  QGuiApplication::restoreOverrideCursor();
  EXPECT_EQ(TopCursor(), Qt::CrossCursor);
  QGuiApplication::restoreOverrideCursor();
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(BusyCursor, LeftoverOverrideCursorIsReportedAndRemoved)
{
  testing::internal::CaptureStderr();
  {
    cBusyCursor outer;
    {
      cBusyCursor inner;
      // Left on the stack on purpose. Although two scopes end after it, the message must appear
      // exactly once and the stack must end up empty.
      QGuiApplication::setOverrideCursor(QCursor(Qt::CrossCursor));
    }
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "leftover override cursor!\n");
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}
