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

// A script's PINBREAKOUT that joins new stubs to nets of their names asks as the
// window does; SET CONFIRM answers it.
TEST(CommandLineRuns, PinBreakoutInAScriptAsksBeforeItJoinsNets)
{
  const struct {
    const char* what;
    const char* confirm;
    bool asked;
    bool brokenOut;
  } cases[] = {
      {"asked, and the end of input declines", "", true, false},
      {"answered by SET CONFIRM YES", "SET CONFIRM YES; ", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tRunFolder folder;
    folder.Copy(QStringLiteral("commands/data/pinbreakout.sch"));
    ASSERT_TRUE(folder.Write(QStringLiteral("x.scr"),
                             "NET CLK (50.8 50.8) (60.96 50.8) (60.96 50.8);\nPINBREAKOUT U1 2;\n"));
    folder.Run(QStringLiteral("%1SCRIPT '%2'; WRITE 'out.sch'; QUIT").arg(QLatin1String(c.confirm), folder.Path(QStringLiteral("x.scr"))),
               QStringLiteral("pinbreakout.sch"));
    EXPECT_EQ(folder.Output().contains(QStringLiteral("will create duplicate names")), c.asked)
        << folder.Output().toStdString();
    const int nets = folder.Text(QStringLiteral("out.sch")).count(QStringLiteral("<net name="));
    if (c.brokenOut)
      EXPECT_GT(nets, 1);
    else
      EXPECT_EQ(nets, 1) << "only the script's own net";
    folder.ExpectDesignFilesRead();
  }
}

TEST(CommandLineRuns, ARunThatEndsWithoutQuitNamesTheDrawingsItDrops)
{
  tRunFolder folder;
  folder.Copy(QStringLiteral("commands/data/update/pair.sch"));
  const QByteArray board = ReadFileBytes(folder.Copy(QStringLiteral("commands/data/update/pair.brd")));
  folder.Run(QStringLiteral("EDIT .brd; WIRE 1 (0 40) (10 40); EDIT .sch; CLOSE"), QStringLiteral("pair.sch"));
  EXPECT_EQ(folder.last.exitCode, 1);
  EXPECT_TRUE(folder.Output().contains(QDir::toNativeSeparators(folder.Path(QStringLiteral("pair.brd"))) +
                                       QStringLiteral(" not saved")))
      << folder.Output().toStdString();
  EXPECT_EQ(ReadFileBytes(folder.Path(QStringLiteral("pair.brd"))), board);
}

// Points that no coordinate holds are refused as they were typed, on standard error,
// and the board stays as it was. A point the tokenizer refuses stops the line, so the
// run ends without its QUIT; a command refused on a point ends, and fails the run,
// which names it and goes on.
TEST(CommandLineRuns, PointsBeyondWhatACoordinateHoldsAreRefusedAsTyped)
{
  const QString range =
    QStringLiteral("Coordinates %1 are out of range!\n\nMaximum allowed range is +/-2000 mm");
  const struct {
    const char* commands;
    QString message;
    bool commandFailed;
  } cases[] = {
    {"WIRE 'N1' (P 10 nan) (1 1); WRITE; QUIT", QStringLiteral("Invalid point: (P 10 nan) (1 1);..."), false},
    {"WIRE 'N1' (P 10 1e308) (1 1); WRITE; QUIT", QStringLiteral("Invalid point: (P 10 1e308) (1 1..."), false},
    {"WIRE 'N1' (1 1) (P 10 -1e300); WRITE; QUIT", QStringLiteral("Invalid point: (P 10 -1e300); WR..."), false},
    {"GRID MM; MARK (1999 0); WIRE 'N1' (1 0) (R 6700 0)", range.arg(QLatin1String("(8699 0)")), true},
    {"GRID MM; MARK (1999 0); WIRE 'N1' (1 0) (R 6700 0); WRITE; QUIT",
     range.arg(QLatin1String("(8699 0)")), true},
    {"GRID MM; MARK (-1999 -1999); WIRE 'N1' (1 0) (R P 6700 225); WRITE; QUIT",
     range.arg(QLatin1String("(-6736.615434375 -6736.615434375)")), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.commands);
    tRunFolder folder;
    const QByteArray board =
      ReadFileBytes(folder.Copy(QStringLiteral("model/data/design.brd"), QStringLiteral("board.brd")));
    folder.Run(QLatin1String(c.commands), QStringLiteral("board.brd"));
    const QString errors = QString::fromLocal8Bit(folder.last.standardError);
    EXPECT_TRUE(errors.contains(QLatin1Char('\n') + c.message + QLatin1Char('\n'))) << errors.toStdString();
    EXPECT_FALSE(errors.contains(QStringLiteral("-6710.8864"))) << "a wrapped coordinate";
    EXPECT_TRUE(folder.last.standardOutput.isEmpty()) << folder.last.standardOutput.constData();
    EXPECT_EQ(folder.last.exitCode, 1);
    EXPECT_EQ(errors.contains(QStringLiteral("\nThe WIRE command failed\n")), c.commandFailed) << errors.toStdString();
    EXPECT_EQ(ReadFileBytes(folder.Path(QStringLiteral("board.brd"))), board);
  }
}

// A new schematic works on the grid it is saved with: 0.1 inch, the grid its parts'
// pins lie on. A typed point counts in that grid's unit, so that a net from (1 0) to
// (2 0) runs from 1 inch to 2 inch, and the file keeps the grid it was drawn on.
TEST(CommandLineRuns, ANewSchematicDrawsOnTheGridItSaves)
{
  tRunFolder folder;
  folder.Run(QStringLiteral("NET (1 0) (2 0); WRITE; QUIT"), QStringLiteral("new.sch"));
  const QString text = folder.Text(QStringLiteral("new.sch"));
  EXPECT_TRUE(text.contains(QStringLiteral("<grid distance=\"0.1\" unitdist=\"inch\" unit=\"inch\"")))
      << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("<wire x1=\"25.4\" y1=\"0\" x2=\"50.8\" y2=\"0\"")))
      << folder.Output().toStdString() << text.toStdString();
}

// A supply's name starts like a number: POLYGON takes a word for its width only when it
// is a length, so that "+3V3" names the signal (it gave "Invalid wire width: '+3V3'"),
// while "0.4" and "0.5mm" stay widths.
TEST(CommandLineRuns, APolygonTakesASupplyNameThatStartsLikeANumber)
{
  const struct {
    const char* words;
    const char* signal;
    const char* width;
  } cases[] = {
      {"+3V3 0.3", "+3V3", "0.3"},
      {"-12V 0.4", "-12V", "0.4"},
      {"0.5mm 5V", "5V", "0.5"},
      {"'+3V3' 0.3", "+3V3", "0.3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words);
    tRunFolder folder;
    folder.Copy(QStringLiteral("commands/data/signal.brd"));
    folder.Run(QStringLiteral("GRID MM; LAYER 1; POLYGON %1 (0 0) (10 0) (10 10) (0 0); WRITE; QUIT")
                   .arg(QLatin1String(c.words)),
               QStringLiteral("signal.brd"));
    const QString said = folder.Output();
    EXPECT_FALSE(said.contains(QStringLiteral("Invalid wire width"))) << said.toStdString();
    const QString text = folder.Text(QStringLiteral("signal.brd"));
    EXPECT_TRUE(text.contains(QStringLiteral("<signal name=\"%1\">\n<polygon width=\"%2\" layer=\"1\">")
                                  .arg(QLatin1String(c.signal), QLatin1String(c.width))))
        << said.toStdString() << text.toStdString();
  }
}

} // namespace command_line_runs_test
