// A bus follows its member nets through renames however the session got there: after
// the net it referred to left with its sheet, and after a net took a member's name, NAME
// rewrites the bus as it would after a save and a reload.
#include "file_contents.h"
#include "headless_run.h"
#include "process_runner.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace BusMemberTest {

// Two sheets: net D1 on the first; bus D[0..3] and a net ending on it on the second.
// With one sheet, the first is left out and the second's net is called X.
QByteArray BusSheets(bool withFirstSheet)
{
  const QByteArray first = R"(<sheet>
<nets>
<net name="D1" class="0">
<segment>
<wire x1="0" y1="0" x2="10" y2="0" width="0.1524" layer="91"/>
</segment>
</net>
</nets>
</sheet>
)";
  QByteArray text = R"(<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE kelvo SYSTEM "kelvo.dtd">
<kelvo version="9.6.2">
<drawing>
<grid distance="1" unitdist="mm" unit="mm" style="lines" multiple="1" display="no" altdistance="0.1" altunitdist="mm" altunit="mm"/>
<layers>
<layer number="91" name="Nets" color="2" fill="1" visible="yes" active="yes"/>
<layer number="92" name="Busses" color="1" fill="1" visible="yes" active="yes"/>
<layer number="94" name="Symbols" color="4" fill="1" visible="yes" active="yes"/>
</layers>
<schematic>
<sheets>
)";
  if (withFirstSheet)
    text += first;
  text += R"(<sheet>
<busses>
<bus name="D[0..3]">
<segment>
<wire x1="0" y1="30" x2="60" y2="30" width="0.762" layer="92"/>
</segment>
</bus>
</busses>
<nets>
<net name="@NAME@" class="0">
<segment>
<wire x1="20" y1="0" x2="20" y2="30" width="0.1524" layer="91"/>
</segment>
</net>
</nets>
</sheet>
</sheets>
</schematic>
</drawing>
</kelvo>
)";
  text.replace("@NAME@", withFirstSheet ? "D1" : "X");
  return text;
}

QStringList BusNames(const QString& path)
{
  QStringList names;
  const QString text = QString::fromUtf8(ReadFileBytes(path));
  QRegularExpressionMatchIterator it = QRegularExpression(QStringLiteral("<bus name=\"([^\"]*)\"")).globalMatch(text);
  while (it.hasNext())
    names << it.next().captured(1);
  return names;
}

} // namespace BusMemberTest

using namespace BusMemberTest;

TEST(BusMemberReferences, ABusFollowsItsMemberInTheSessionAsAfterAReload)
{
  const struct {
    const char* what;
    bool twoSheets;
    const char* before;  // the commands before the point a reload may come
    const char* after;
    const char* bus;
  } cases[] = {
      {"the referred net left with its sheet", true, "REMOVE .s1;", "NAME NEW2 (20 10);", "D0,D[2..3],NEW2"},
      {"a net took a member's name", false, "NAME D2 (20 10);", "NAME NEW3 (20 10);", "D[0..1],D3,NEW3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir home, work;
    const QString path = work.filePath(QStringLiteral("t.sch"));
    ASSERT_TRUE(WriteFileBytes(path, BusSheets(c.twoSheets)));
    cProcessOptions options = commands_test::HeadlessRunOptions(home.path());
    options.workingDirectory = work.path();
    const auto run = [&](const QString& file, const QString& commands) {
      const cProcessResult result = commands_test::ExpectRunEnded(RunKelvo(
        {QStringLiteral("-C"), QStringLiteral("SET CONFIRM YES; ") + commands + QStringLiteral(" SET CONFIRM NO; QUIT"),
         file},
        options));
      EXPECT_EQ(result.exitCode, 0) << result.standardError.constData();
    };
    // In one session, and with a save and a reload between.
    run(path, QLatin1String(c.before) + QLatin1String(c.after) + QStringLiteral(" WRITE 'session.sch';"));
    run(path, QLatin1String(c.before) + QStringLiteral(" WRITE 'middle.sch';"));
    run(work.filePath(QStringLiteral("middle.sch")), QLatin1String(c.after) + QStringLiteral(" WRITE 'reloaded.sch';"));
    EXPECT_EQ(BusNames(work.filePath(QStringLiteral("reloaded.sch"))), QStringList{QLatin1String(c.bus)});
    EXPECT_EQ(BusNames(work.filePath(QStringLiteral("session.sch"))), QStringList{QLatin1String(c.bus)});
  }
}
