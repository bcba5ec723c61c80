// RIPUP run by kelvo itself from its command line, on the ripup board written to a
// file: the board it writes is the one the same lines leave in the editor here.
#include "ripup_board.h"

#include "message_answers.h"
#include "process_runner.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace RipupProcessTest {

QByteArray ReadAll(const QString& path)
{
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace RipupProcessTest


TEST(RipupProcess, CommandLineRunsWriteTheBoardTheEditorMakes)
{
  const struct {
    const char* commands; // given to kelvo -C, then "; WRITE; QUIT"
    const char* typed;    // typed in the editor here
    bool answerYes;
  } cases[] = {
      {"RIPUP GND", "RIPUP GND;", false},
      {"SET CONFIRM YES; RIPUP", "RIPUP;", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.commands);
    QTemporaryDir home;
    const QString file = QDir(home.path()).filePath(QStringLiteral("ripup.brd"));
    {
      QFile out(file);
      ASSERT_TRUE(out.open(QIODevice::WriteOnly));
      out.write(RipupBoard::Text());
    }
    cProcessOptions options;
    options.home = home.path();
    options.workingDirectory = home.path();
    options.environment[QStringLiteral("KELVO_TEST_CLOSE_WINDOWS_MS")] = QString();
    const cProcessResult run =
        RunKelvo({QStringLiteral("-C"), QLatin1String(c.commands) + QStringLiteral("; WRITE; QUIT"), file}, options);
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 0) << run.standardError.constData();
    const QByteArray written = RipupProcessTest::ReadAll(file);

    RipupBoard::tRipupBoard b;
    cMessageAnswers answers;
    if (c.answerYes)
      answers.Answer(mbYes);
    const QString untouched = b.BoardXml();
    b.Type(QLatin1String(c.typed));
    const QString expected = b.BoardXml();
    EXPECT_NE(expected, untouched) << "the ripup changed the board";
    const QString text = QString::fromUtf8(written);
    const int from = text.indexOf(QStringLiteral("<board>"));
    const int to = text.indexOf(QStringLiteral("</board>"));
    ASSERT_TRUE(from >= 0 && to > from) << text.toStdString();
    EXPECT_EQ(text.mid(from, to + 8 - from).toStdString(), expected.trimmed().toStdString());
  }
}
