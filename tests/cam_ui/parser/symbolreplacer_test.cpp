// File name placeholders of CAM jobs.
#include "cam_ui/parser/symbolreplacer.h"
#include "qt_print.h"
#include "scoped_environment.h"

#include <QDateTime>
#include <functional>
#include <memory>
#include <gtest/gtest.h>
#include <time.h>

// Fills a SymbolReplacer with placeholders and compares what Expand makes of a format string with
// the expected text. The first test walks a table in which each case has its own setup function
// and gets a fresh replacer, so no value leaks into the next case. The second checks the clock
// placeholders under a time zone that is set for the whole process and dropped again at the end.
TEST(SymbolReplacer, ExpandsFileNameFormats)
{
  using cSetup = std::function<void(SymbolReplacer&)>;
  const auto set = [](QStringList pairs) {
    return [pairs](SymbolReplacer& replacer) {
      // Pairs are set in list order, which the cases depend on: "%NAME" is set before "%N". An
      // empty list sets nothing.
      for (int i = 0; i + 1 < pairs.size(); i += 2)
        replacer.Set(pairs[i], pairs[i + 1]);
    };
  };
  // A doubled percent sign is used up first: in "%%%N" the first two give "%" and the remaining
  // "%N" gives "b". Keys are case-sensitive, and a key without a value stays as text.
  const struct {
    cSetup setup;
    QString format;
    QString expected;
  } cases[] = {
      {set({"%PREFIX", "CAMOutputs/GerberFiles"}), "%PREFIX/copper_top.gbr", "CAMOutputs/GerberFiles/copper_top.gbr"},
      {set({}), "100%%", "100%"},
      {set({"%N", "board"}), "%%N", "%N"},
      {set({"%N", "b"}), "%%%N", "%b"},
      {set({}), "a\tb", "a%b"},
      {set({"%NAME", "Top", "%N", "board"}), "%NAME_%N", "Top_board"},
      // "%NAME" stands for itself and then holds "%N".
      {set({"%N", "board"}), "%NAME", "boardAME"},
      {set({"%N", "board"}), "%name", "%name"},
      {set({"%N", "board"}), "%ASSEMBLYPREFIX/%N", "%ASSEMBLYPREFIX/board"},
      {set({"%ASSEMBLYPREFIX", "CAMOutputs/Assembly", "%N", "demo"}), "%ASSEMBLYPREFIX/PnP_%N_%BOARDSIDE",
       "CAMOutputs/Assembly/PnP_demo_%BOARDSIDE"},
      {set({}), "%PREFIX_%FF_%N.%E", "%PREFIX_%FF_%N.%E"},
      // Values are expanded again by the placeholders that come after theirs.
      {set({"%PREFIX", "out/%N", "%N", "b"}), "%PREFIX/x", "out/b/x"},
      {set({"%NAME", "%E", "%E", "brd"}), "%NAME", "brd"},
      {set({"%DRILLPREFIX", "d", "%PREFIX", "p", "%DRAWINGPREFIX", "w"}), "%DRILLPREFIX/%PREFIX/%DRAWINGPREFIX", "d/p/w"},
      {set({"%N", "one", "%N", "two"}), "%N", "two"},
      {set({"%X", "any key"}), "%X%Y", "any key%Y"},
      {[](SymbolReplacer& r) {
         // Each setter gets its own digit, so a value landing under the wrong placeholder shows up
         // in the result.
         r.SetName("1");
         r.SetExtension("2");
         r.SetBoardName("3");
         r.SetDrawingPrefix("4");
         r.SetDrillPrefix("5");
         r.SetPrefix("6");
         r.SetFileFunction("7");
         r.SetFrom("8");
         r.SetTo("9");
       },
       "%NAME|%E|%N|%DRAWINGPREFIX|%DRILLPREFIX|%PREFIX|%FF|%FROM|%TO|%BOARDSIDE", "1|2|3|4|5|6|7|8|9|%BOARDSIDE"},
      {[](SymbolReplacer& r) {
         // "%PREFIX" stays set, which shows that the three removals touch their own keys alone.
         r.SetFileFunction("copper_l1");
         r.SetFrom("1");
         r.SetTo("16");
         r.SetPrefix("p");
         r.RemoveFileFunction();
         r.RemoveFrom();
         r.RemoveTo();
       },
       "%PREFIX_%FF_%FROM_%TO", "p_%FF_%FROM_%TO"},
      {[](SymbolReplacer& r) {
         r.Set("%ASSEMBLYPREFIX", "a");
         r.Remove("%ASSEMBLYPREFIX");
         // Removing a key that was never set has to leave the table as it is.
         r.Remove("%NOTSET");
       },
       "%ASSEMBLYPREFIX", "%ASSEMBLYPREFIX"},
  };
  for (const auto& c : cases) {
    SymbolReplacer replacer;
    c.setup(replacer);
    EXPECT_EQ(replacer.Expand(c.format), c.expected) << c.format.toStdString();
    // Expanding changes nothing in the table.
    EXPECT_EQ(replacer.Expand(c.format), c.expected) << c.format.toStdString();
  }
}

TEST(SymbolReplacer, DateAndTimeAreThoseOfTheCallInLocalTimeAndInUtc)
{
  // Far enough from UTC that the local time always differs from it.
  auto zone = std::make_unique<cScopedEnvironment>("TZ", QStringLiteral("UTC-14"));
  // The C library takes up a changed TZ for certain only after tzset.
  tzset();
  // POSIX zone strings count westward, so "UTC-14" lies 14 hours ahead of UTC.
  ASSERT_EQ(QDateTime::currentDateTime().offsetFromUtc(), 14 * 3600);
  const QString format = QStringLiteral("%DATE-%TIME-%DATEUTC-%TIMEUTC");
  const auto expected = [](const QDateTime& local) {
    const QDateTime utc = local.toUTC();
    return local.toString(QStringLiteral("yyyyMMdd-HHmmss-")) + utc.toString(QStringLiteral("yyyyMMdd-HHmmss"));
  };
  SymbolReplacer replacer;
  // The clock may tick during Expand, so a reading on either side brackets it and matching one of
  // them is enough.
  const QString before = expected(QDateTime::currentDateTime());
  const QString expanded = replacer.Expand(format);
  const QString after = expected(QDateTime::currentDateTime());
  EXPECT_TRUE(expanded == before || expanded == after) << expanded.toStdString() << " " << before.toStdString();
  // A set value takes the place of the clock.
  replacer.Set(QStringLiteral("%DATE"), QStringLiteral("today"));
  EXPECT_EQ(replacer.Expand(QStringLiteral("%DATE")), QStringLiteral("today"));
  EXPECT_EQ(replacer.Expand(QStringLiteral("%DATEUTC")).size(), 8);
  // The variable has to change back before tzset reads it again.
  zone.reset();
  tzset();
}
