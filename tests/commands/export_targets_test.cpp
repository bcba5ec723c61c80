// EXPORT from a -C run onto what is no plain new file: standard output when it is a
// pipe, a FIFO and a pseudo-terminal get the list in place; a hard link of the open
// design (or of its pair) is the design itself and is refused as in use.
#include "file_contents.h"
#include "headless_run.h"
#include "process_runner.h"
#include "stream_target.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace ExportTargetsTest {

QString Fixture(const char* path)
{
  return QStringLiteral(KELVO_TEST_DATA_DIR "/") + QLatin1String(path);
}

class ExportTargets : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(work.isValid() && home.isValid());
    root = QDir(QFileInfo(work.path()).canonicalFilePath());
    for (const auto& [source, target] : {std::pair{"output/data/cam-demo.brd", "h.brd"},
                                         std::pair{"output/data/cam-demo.sch", "h.sch"},
                                         std::pair{"data/expnet/demo.lbr", "demo.lbr"}})
      ASSERT_TRUE(WriteFileBytes(root.filePath(QLatin1String(target)), ReadFileBytes(Fixture(source))));
  }
  cProcessResult Run(const QString& commands, const QString& design)
  {
    cProcessOptions options = commands_test::HeadlessRunOptions(home.path());
    options.workingDirectory = root.path();
    return commands_test::ExpectRunEnded(
        RunKelvo({QStringLiteral("-C"), commands, root.filePath(design)}, options));
  }
  QMap<QString, QByteArray> Contents() const
  {
    QMap<QString, QByteArray> files;
    for (const QString& file : FilesBelow(root.path()))
      files[file] = ReadFileBytes(root.filePath(file));
    return files;
  }

  QTemporaryDir work;
  QTemporaryDir home;
  QDir root;
};

bool IsKind(const QString& path, mode_t kind)
{
  struct stat info;
  return ::stat(QFile::encodeName(path).constData(), &info) == 0 && (info.st_mode & S_IFMT) == kind;
}

} // namespace ExportTargetsTest

using ExportTargetsTest::ExportTargets;

// The netlist goes where the name leads, as the shell's ">" would put it: no length
// is cut from a pipe or a terminal, and the FIFO and the terminal stay what they are.
TEST_F(ExportTargets, APipeAFifoAndATerminalGetTheListInPlace)
{
  for (const char* kind : {"standard output", "a FIFO", "a terminal"}) {
    SCOPED_TRACE(kind);
    cStreamTarget target;
    QString name = QStringLiteral("/dev/stdout");
    mode_t type = 0;
    if (QLatin1String(kind) == QLatin1String("a FIFO")) {
      ASSERT_TRUE(cStreamTarget::MakeFifo(target, root.filePath(QStringLiteral("fifo.txt"))));
      type = S_IFIFO;
    } else if (QLatin1String(kind) == QLatin1String("a terminal")) {
      ASSERT_TRUE(cStreamTarget::MakeTerminal(target));
      type = S_IFCHR;
    }
    if (type)
      name = target.Name();
    const QMap<QString, QByteArray> before = Contents();
    const cProcessResult run = Run(QStringLiteral("EXPORT NETLIST '%1'; QUIT").arg(name), QStringLiteral("h.brd"));
    // While the terminal is open: it goes when the test closes it.
    if (type)
      EXPECT_TRUE(ExportTargetsTest::IsKind(name, type));
    const QByteArray list = type ? target.Finish() : run.standardOutput;
    EXPECT_EQ(run.exitCode, 0) << run.standardError.constData();
    EXPECT_TRUE(list.contains("Netlist\n\nExported from h.brd at ")) << list.left(400).constData() << "\n"
                                                                    << run.standardError.constData();
    EXPECT_TRUE(list.contains("\nNet ")) << list.left(400).constData();
    EXPECT_TRUE(Contents() == before);
    QFile::remove(root.filePath(QStringLiteral("fifo.txt")));
  }
}

// A hard link is the design's own file under another name: each kind of EXPORT to a
// hard link of the open board, of its schematic or of the open library is refused as
// in use, the run fails, and every file keeps its bytes.
TEST_F(ExportTargets, AHardLinkOfAnOpenDesignIsRefusedAsInUse)
{
  const struct {
    const char* what;
    const char* design;
    const char* linked;
    const char* name;
    const char* command; // %1: the quoted absolute name
    const char* output;
  } cases[] = {
      {"a netlist", "h.brd", "h.brd", "hl.txt", "EXPORT NETLIST %1", "Netlist"},
      {"a netlist over the pair", "h.brd", "h.sch", "hl.txt", "EXPORT NETLIST %1", "Netlist"},
      {"a part list", "h.brd", "h.brd", "hl.txt", "EXPORT PARTLIST %1", "Partlist"},
      {"a pin list", "h.brd", "h.brd", "hl.txt", "EXPORT PINLIST %1", "Pinlist"},
      {"an image", "h.brd", "h.brd", "hl.png", "EXPORT IMAGE %1 50", "Image"},
      {"a library script", "demo.lbr", "demo.lbr", "hl.scr", "EXPORT SCRIPT %1", "Script"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QString name = root.filePath(QLatin1String(c.name));
    ASSERT_EQ(::link(QFile::encodeName(root.filePath(QLatin1String(c.linked))).constData(),
                     QFile::encodeName(name).constData()),
              0);
    const QMap<QString, QByteArray> before = Contents();
    const cProcessResult run =
        Run(QString::fromLatin1(c.command).arg(QStringLiteral("'%1'").arg(name)) + QStringLiteral("; QUIT"),
            QLatin1String(c.design));
    EXPECT_EQ(run.exitCode, 1) << run.standardError.constData();
    const QString message =
        QStringLiteral("The output '%1' names the file '%2', which is in use and which no output may replace.")
            .arg(QLatin1String(c.output), QDir::toNativeSeparators(name));
    EXPECT_TRUE(run.standardError.contains(message.toUtf8())) << message.toStdString() << "\n"
                                                              << run.standardError.constData();
    EXPECT_TRUE(Contents() == before);
    ASSERT_TRUE(QFile::remove(name));
  }
}
