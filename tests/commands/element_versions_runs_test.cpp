// An element whose package a library update or REPLACE changed keeps the board's
// locator sound when the undo step that holds its other version is dropped: by the
// next edit after UNDO, or by a save under a new name. The boards have no origin
// layer, so the locator holds the pads without the elements. Closing the windows
// afterwards rebuilt the locator over the freed pads.
#include "run_folder.h"

#include <gtest/gtest.h>

namespace element_versions_runs_test {

using commands_test::tRunFolder;

TEST(ElementVersionsRuns, DroppedUndoStepsLeaveNoPadsInTheLocator)
{
  const struct {
    const char* what;
    const char* file;
    const char* commands;
  } cases[] = {
      {"UPDATE, UNDO and a net in the pair", "pair.sch", "UPDATE ./a/rcl.lbr; UNDO; NET (0 40) (10 40); WRITE; QUIT"},
      {"UPDATE, UNDO and a wire on the board alone", "pair.brd",
       "UPDATE ./a/rcl.lbr; UNDO; WIRE 1 (0 40) (10 40); WRITE; QUIT"},
      {"UPDATE, UNDO, REDO, UNDO and a wire", "pair.brd",
       "UPDATE ./a/rcl.lbr; UNDO; REDO; UNDO; WIRE 1 (0 40) (10 40); WRITE; QUIT"},
      {"REPLACE and a save under a new name", "pair.sch", "REPLACE R1 R-EU_0207/10@./a/rcl.lbr; WRITE '@x.sch'; QUIT"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tRunFolder folder;
    folder.Copy(QStringLiteral("commands/data/update/pair.sch"));
    folder.Copy(QStringLiteral("commands/data/update/pair.brd"));
    folder.Copy(QStringLiteral("commands/data/update/a"));
    QByteArray yes;
    for (int i = 0; i < 50; ++i)
      yes += "y\n";
    const cProcessResult run = folder.Run(QLatin1String(c.commands), QLatin1String(c.file), yes);
    EXPECT_FALSE(run.crashed) << folder.Output().toStdString();
    EXPECT_EQ(run.exitCode, 0) << folder.Output().toStdString();
    folder.ExpectDesignFilesRead();
  }
}

} // namespace element_versions_runs_test
