// The platform choice of run.sh: without a display a window run is told that its
// window is invisible, while console runs and runs with a display say nothing.
#include "process_runner.h"

#include <QMap>
#include <gtest/gtest.h>

TEST(RunScript, AWindowRunWithoutADisplaySaysItIsInvisible)
{
  const QString script = QStringLiteral(KELVO_TEST_DATA_DIR "/../scripts/platform.sh");
  // With no display variable, "board.brd -Nq" gets offscreen and the message; a -X argument, alone
  // or with text attached as in "-Xoutput.gbr", keeps offscreen but stays silent. An empty
  // platform stands for a variable left unset or empty.
  const struct {
    QStringList arguments;
    QMap<QString, QString> environment;
    const char* platform;
    bool told;
  } cases[] = {
      {{}, {}, "offscreen", true},
      {{"board.brd", "-Nq"}, {}, "offscreen", true},
      {{"-X", "-dCAMJOB", "board.brd"}, {}, "offscreen", false},
      {{"-Xoutput.gbr"}, {}, "offscreen", false},
      {{}, {{"DISPLAY", ":7"}}, "", false},
      {{}, {{"WAYLAND_DISPLAY", "wayland-1"}}, "", false},
      {{}, {{"QT_QPA_PLATFORM", "xcb"}}, "xcb", false},
  };
  for (const auto& c : cases) {
    cProcessOptions options;
    options.timeoutMs = 10000;
    // The three names get their entries before the case's own, because a second insert of a key
    // replaces the first. With the loops swapped, DISPLAY ":7" would be blanked again.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
      options.environment.insert(QString::fromLatin1(name), QString());
    for (auto it = c.environment.cbegin(); it != c.environment.cend(); ++it)
      options.environment.insert(it.key(), it.value());
    // After the command string bash takes the next word as $0 and the script path as $1; the shift
    // drops that path, so the function sees just the case's arguments. The ":-" in the echo keeps
    // "set -u" from ending the shell when the variable is unset.
    const QStringList arguments =
        QStringList{"-c", "set -euo pipefail; source \"$1\"; shift; kelvo_choose_platform \"$@\"; "
                          "echo \"${QT_QPA_PLATFORM:-}\"",
                    "bash", script} +
        c.arguments;
    const cProcessResult run = RunProcess(QStringLiteral("/bin/bash"), arguments, options);
    const std::string shown = c.arguments.join(QLatin1Char(' ')).toStdString();
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.exitCode, 0) << shown << run.standardError.constData();
    EXPECT_EQ(run.standardOutput, QByteArray(c.platform) + "\n") << shown;
    if (c.told) {
      // One line that names the cause and the ways out.
      EXPECT_EQ(run.standardError.count('\n'), 1) << shown;
      for (const char* part : {"offscreen", "invisible", "Xvfb", "-X", "Ctrl-C"})
        EXPECT_TRUE(run.standardError.contains(part)) << part << ": " << run.standardError.constData();
    } else {
      EXPECT_EQ(run.standardError, QByteArray()) << shown;
    }
  }
}
