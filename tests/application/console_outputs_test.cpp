// Where the console run of a legacy device may write its plot besides a plain file: a
// FIFO, a pseudo-terminal and the run's own standard output (a pipe) get the plot in
// place and stay what they are; a folder deeper than a Windows path and a name that
// nearly fills a name of the system take the plot too. gerbv reads back what arrived.
#include "file_contents.h"
#include "process_runner.h"
#include "stream_target.h"

#include "../output/cam_demo.h"
#include "../output/gerbv_runner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace ConsoleOutputsTest {

std::string DescribePlot(const QStringList& arguments, const cProcessResult& run)
{
  return arguments.join(QLatin1Char(' ')).toStdString() + " -> exit " + std::to_string(run.exitCode) +
         "\nstdout: " + run.standardOutput.left(2000).toStdString() + "\nstderr: " + run.standardError.toStdString();
}

class ConsoleOutputs : public testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(work.isValid());
    root = QDir(QFileInfo(work.path()).canonicalFilePath());
    ASSERT_TRUE(QFile::copy(output_test::CamDemoPath(), root.filePath(QStringLiteral("board.brd"))));
    gerbv = QStandardPaths::findExecutable(QStringLiteral("gerbv"));
    ASSERT_FALSE(gerbv.isEmpty()) << "gerbv is missing: run scripts/install-deps.sh";
  }

  // The program's own device description file, the top copper layer.
  cProcessResult Plot(const QString& output, const QString& board)
  {
    arguments = QStringList{"-X", "-dGERBER_RS274X", "-o" + output, board, "1"};
    cProcessOptions options;
    options.workingDirectory = root.path();
    options.timeoutMs = 60000;
    options.environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("no-such-platform"));
    const cProcessResult run = RunKelvo(arguments, options);
    EXPECT_TRUE(run.started);
    EXPECT_FALSE(run.timedOut) << ConsoleOutputsTest::DescribePlot(arguments, run);
    return run;
  }

  // gerbv reads the plot of the top copper: its tracks and its pour.
  void ExpectGerbvReads(const QByteArray& plot, const QString& name)
  {
    ASSERT_TRUE(plot.contains("%FSLAX")) << plot.left(400).constData();
    EXPECT_TRUE(plot.endsWith("M02*\r\n")) << plot.right(200).constData();
    const QString file = root.filePath(name);
    ASSERT_TRUE(WriteFileBytes(file, plot));
    QString messages;
    const output_test::tGerbvRead read = output_test::ReadGerbvExport(gerbv, file, &messages);
    EXPECT_FALSE(messages.contains(QStringLiteral("rror"), Qt::CaseInsensitive)) << messages.toStdString();
    EXPECT_GT(read.strokes.size(), 5u) << messages.toStdString();
  }

  QTemporaryDir work;
  QDir root;
  QString gerbv;
  QStringList arguments;
};

bool IsKind(const QString& path, mode_t kind)
{
  struct stat info;
  return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && (info.st_mode & S_IFMT) == kind;
}

}  // namespace ConsoleOutputsTest

using ConsoleOutputsTest::ConsoleOutputs;

// A FIFO and a pseudo-terminal get the plot as it is written, as the shell's ">" would
// write it, and are a FIFO and a terminal afterwards: no file is renamed into their
// place, and no temporary or info file is made for them.
TEST_F(ConsoleOutputs, AFifoAndATerminalGetThePlotInPlace)
{
  for (const bool terminal : {false, true}) {
    SCOPED_TRACE(terminal ? "a terminal" : "a FIFO");
    cStreamTarget target;
    ASSERT_TRUE(terminal ? cStreamTarget::MakeTerminal(target)
                         : cStreamTarget::MakeFifo(target, root.filePath(QStringLiteral("fifo.gbr"))));
    const cProcessResult run = Plot(target.Name(), QStringLiteral("board.brd"));
    // While the terminal is open: it goes when the test closes it.
    EXPECT_TRUE(ConsoleOutputsTest::IsKind(target.Name(), terminal ? S_IFCHR : S_IFIFO));
    const QByteArray plot = target.Finish();
    EXPECT_EQ(run.exitCode, 0) << ConsoleOutputsTest::DescribePlot(arguments, run);
    EXPECT_TRUE(run.standardOutput.contains("finished.")) << ConsoleOutputsTest::DescribePlot(arguments, run);
    EXPECT_EQ(FilesBelow(root.path()), QStringList{QStringLiteral("board.brd")});
    ExpectGerbvReads(plot, QStringLiteral("got.gbr"));
    QFile::remove(root.filePath(QStringLiteral("got.gbr")));
    QFile::remove(root.filePath(QStringLiteral("got.gbr.round.gbr")));
    QFile::remove(root.filePath(QStringLiteral("fifo.gbr")));
  }
}

// Standard output, a pipe here, named as the run's own descriptor: the plot comes out
// there.
TEST_F(ConsoleOutputs, ThePlotGoesToStandardOutputWhenItIsAPipe)
{
  const cProcessResult run = Plot(QStringLiteral("/proc/self/fd/1"), QStringLiteral("board.brd"));
  EXPECT_EQ(run.exitCode, 0) << ConsoleOutputsTest::DescribePlot(arguments, run);
  // Between the run's own lines: the plot from its first comment to its end of program.
  const int begin = run.standardOutput.indexOf("G04 ");
  const int end = run.standardOutput.indexOf("M02*\r\n");
  ASSERT_GE(begin, 0) << ConsoleOutputsTest::DescribePlot(arguments, run);
  ASSERT_GT(end, begin) << ConsoleOutputsTest::DescribePlot(arguments, run);
  ExpectGerbvReads(run.standardOutput.mid(begin, end + 6 - begin), QStringLiteral("got.gbr"));
  for (const QString& left : FilesBelow(root.path()))
    EXPECT_TRUE(left == QLatin1String("board.brd") || left.startsWith(QLatin1String("got.gbr"))) << left.toStdString();
}

// A folder whose path is far longer than 260 characters holds the board and its plot,
// and a plot's name may nearly fill a name of the system: its temporary file's name is
// shortened to fit.
TEST_F(ConsoleOutputs, LongFoldersAndLongNamesTakeThePlot)
{
  QString deep;
  for (int i = 1; i <= 12; ++i)
    deep += QStringLiteral("folder_%1_abcdefghij/").arg(i, 2, 10, QLatin1Char('0'));
  ASSERT_TRUE(root.mkpath(deep));
  const QString deepBoard = root.filePath(deep + QStringLiteral("b.brd"));
  ASSERT_TRUE(QFile::copy(output_test::CamDemoPath(), deepBoard));
  ASSERT_GT(deepBoard.size(), 260);
  const struct {
    QString output;
    QString board;
  } cases[] = {
      {root.filePath(deep + QStringLiteral("x.gbr")), deepBoard},
      {root.filePath(QString(246, QLatin1Char('g')) + QStringLiteral(".gbr")),
       root.filePath(QStringLiteral("board.brd"))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.output.toStdString());
    const cProcessResult run = Plot(c.output, c.board);
    EXPECT_EQ(run.exitCode, 0) << ConsoleOutputsTest::DescribePlot(arguments, run);
    EXPECT_TRUE(run.standardOutput.contains("finished.")) << ConsoleOutputsTest::DescribePlot(arguments, run);
    ExpectGerbvReads(ReadFileBytes(c.output), QStringLiteral("read.gbr"));
    for (const QString& left : FilesBelow(root.path()))
      EXPECT_FALSE(left.endsWith(QLatin1String(".~~~"))) << left.toStdString();
  }
}
