// The autosave of a drawing (board.b##, written by the editor's timer) in kelvo -C runs
// as a user meets it: opening a design whose autosave is newer than the file offers it,
// answered from standard input either way, and a session whose change is discarded at
// its end (QUIT, Save? No) leaves no autosave behind to be offered again.
#include "run_folder.h"

#include <QDateTime>
#include <QFile>
#include <QFileDevice>

#include <gtest/gtest.h>

namespace autosave_runs_test {

using commands_test::tRunFolder;

const char* const Question = "Open the autosave instead of the file?";

// signal.brd, and beside it an autosave in which R1 has become 22k, written after the
// file (or before it: older).
struct tAutosavedBoard {
  explicit tAutosavedBoard(bool newer = true)
  {
    board = folder.Copy(QStringLiteral("commands/data/signal.brd"));
    autosave = folder.Path(QStringLiteral("signal.b##"));
    saved = ReadFileBytes(board);
    autosaved = saved;
    autosaved.replace("name=\"R1\" library=\"fix\" package=\"R0805\" value=\"10k\"",
                      "name=\"R1\" library=\"fix\" package=\"R0805\" value=\"22k\"");
    EXPECT_NE(autosaved, saved);
    EXPECT_TRUE(WriteFileBytes(autosave, autosaved));
    const QDateTime now = QDateTime::currentDateTime();
    SetTime(board, now.addSecs(newer ? -3600 : -60));
    SetTime(autosave, now.addSecs(newer ? -60 : -3600));
  }
  static void SetTime(const QString& path, const QDateTime& time)
  {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadWrite) && file.setFileTime(time, QFileDevice::FileModificationTime));
  }
  QByteArray Board() const { return ReadFileBytes(board); }

  tRunFolder folder;
  QString board;
  QString autosave;
  QByteArray saved;
  QByteArray autosaved;
};

TEST(AutosaveRuns, ANewerAutosaveIsOfferedAndTheAnswerDecidesWhatOpens)
{
  const struct {
    const char* name;
    const char* commands;
    const char* input;
    bool newer;
    bool asked;
    bool restored;
    bool autosaveKept;
  } cases[] = {
      // Yes opens the autosave as the board's drawing: WRITE writes it into the board.
      {"yes, then WRITE", "WRITE; QUIT", "y\n", true, true, true, false},
      // Declined, the autosave stays where it was until the drawing is saved: nothing of
      // it is lost. WRITE of the unchanged file writes nothing, and so keeps it too.
      {"no, then QUIT", "QUIT", "n\n", true, true, false, true},
      {"no, then WRITE", "WRITE; QUIT", "n\n", true, true, false, true},
      {"no, then a change and WRITE", "CHANGE WIDTH 0.5; WIRE (0 0) (5 0); WRITE; QUIT", "n\n", true, true, false,
       false},
      // Without an answer the file opens, and the autosave stays.
      {"no answer", "QUIT", "", true, true, false, true},
      // What came from the autosave is unsaved: QUIT asks, and No discards it with its
      // autosave, which would otherwise be offered again.
      {"yes, then QUIT and No", "QUIT", "y\nn\n", true, true, false, false},
      {"an autosave older than the file", "QUIT", "y\n", false, false, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tAutosavedBoard design(c.newer);
    const cProcessResult run =
        design.folder.Run(QLatin1String(c.commands), QStringLiteral("signal.brd"), QByteArray(c.input));
    const QString said = design.folder.Output();
    EXPECT_EQ(said.contains(QLatin1String(Question)), c.asked) << said.toStdString();
    if (c.asked)
      EXPECT_TRUE(said.contains(QStringLiteral("signal.b##"))) << said.toStdString();
    const QByteArray board = design.Board();
    EXPECT_EQ(board.contains("value=\"22k\""), c.restored) << said.toStdString();
    EXPECT_EQ(board.contains("name=\"R1\" library=\"fix\" package=\"R0805\" value=\"10k\""), !c.restored);
    EXPECT_EQ(QFile::exists(design.autosave), c.autosaveKept) << said.toStdString();
    if (QLatin1String(c.name) == QLatin1String("yes, then QUIT and No")) {
      EXPECT_TRUE(said.contains(QStringLiteral("not saved!"))) << said.toStdString();
      EXPECT_EQ(board, design.saved) << "the discarded change is in no file";
    }
  }
}

}  // namespace autosave_runs_test
