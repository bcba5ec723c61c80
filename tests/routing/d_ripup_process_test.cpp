// RIPUP run by kelvo itself from its command line, on the ripup board written to a
// file: the board it writes is the one the same lines leave in the editor here.
#include "ripup_board.h"

#include "command_line_run.h"
#include "message_answers.h"

#include <gtest/gtest.h>

#include <QString>

TEST(RipupProcess, CommandLineRunsWriteTheBoardTheEditorMakes)
{
  const struct {
    const char* commands; // given to kelvo -C, then "; WRITE; QUIT"
    const char* typed;    // typed in the editor here
    bool answerYes;
  } cases[] = {
      {"RIPUP GND", "RIPUP GND;", false},
      {"SET CONFIRM YES; RIPUP", "RIPUP;", true},
      // A part's connections.
      {"RIPUP R1", "RIPUP R1;", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.commands);
    const CommandLineRun::tResult run =
        CommandLineRun::Run(RipupBoard::Text(), QStringLiteral("ripup.brd"), QLatin1String(c.commands));
    EXPECT_FALSE(run.process.timedOut);
    EXPECT_EQ(run.process.exitCode, 0) << run.process.standardError.constData();

    RipupBoard::tRipupBoard b;
    cMessageAnswers answers;
    if (c.answerYes)
      answers.Answer(mbYes);
    const QString untouched = b.BoardXml();
    b.Type(QLatin1String(c.typed));
    const QString expected = b.BoardXml();
    EXPECT_NE(expected, untouched) << "the ripup changed the board";
    EXPECT_EQ(run.board.toStdString(), expected.trimmed().toStdString());
    // The file reads back as the board the editor holds.
    RipupBoard::tRipupBoard read(run.written);
    for (const char* signal : {"GND", "VCC", "D0", "D1"})
      EXPECT_EQ(read.Copper(signal), b.Copper(signal)) << signal;
  }
}
