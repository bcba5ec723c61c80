// Command lines of the drawing editors as a user types them in a kelvo -C run, on
// copies of the tests' boards and schematics; every design file written is read again.
#include "run_folder.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace command_line_runs_test {

using commands_test::tRunFolder;

// The numbers of the layers the board file shows.
QStringList VisibleLayers(const QString& xml)
{
  QStringList layers;
  const QRegularExpression layer(QStringLiteral("<layer number=\"(\\d+)\"[^>]* visible=\"yes\""));
  for (auto it = layer.globalMatch(xml); it.hasNext();)
    layers << it.next().captured(1);
  return layers;
}

TEST(CommandLineRuns, AnAliasWhoseFirstWordNamesACommandDoesNotRunIt)
{
  // Each alias names WRITE: run as a command line it saved the board with layer 200.
  for (const char* commands : {"GRID = g1 wr; LAYER 200 x; GRID g1; DISPLAY NONE; QUIT",
                               "WINDOW = w1 wr; LAYER 200 x; WINDOW w1; DISPLAY NONE; QUIT",
                               "DISPLAY = d1 wr; LAYER 200 x; DISPLAY d1; DISPLAY NONE; QUIT"}) {
    SCOPED_TRACE(commands);
    tRunFolder folder;
    const QByteArray board = ReadFileBytes(folder.Copy(QStringLiteral("checks/drc/width.brd")));
    folder.Run(QLatin1String(commands), QStringLiteral("width.brd"));
    EXPECT_EQ(ReadFileBytes(folder.Path(QStringLiteral("width.brd"))), board) << folder.Output().toStdString();
  }
}

TEST(CommandLineRuns, ADisplayPresetShowsItsLayers)
{
  tRunFolder folder;
  folder.Copy(QStringLiteral("checks/drc/width.brd"));
  folder.Run(QStringLiteral("DISPLAY = outl Dimension Top; DISPLAY NONE; DISPLAY outl; WRITE 'out.brd'; QUIT"),
             QStringLiteral("width.brd"));
  EXPECT_FALSE(folder.Output().contains(QStringLiteral("Invalid option"))) << folder.Output().toStdString();
  EXPECT_EQ(VisibleLayers(folder.Text(QStringLiteral("out.brd"))), QStringList({"1", "20"}));
  folder.ExpectDesignFilesRead();
}

} // namespace command_line_runs_test
