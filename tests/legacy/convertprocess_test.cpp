#include "conversioncheck.h"
#include "legacy/recordlayouts.h"
#include "drawingfixtures.h"

#include "legacy_devices.h"
#include "process_runner.h"
#include "../output/gerbv_runner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <functional>

namespace Update60Functions {
namespace {

using namespace drawingfixtures;

cLegacyFileWriter CleanBoardFile()
{
  return BoardFile(CleanBoard());
}

class ConvertProcessTest : public cConversionTest {
protected:
  // Runs the program on the file name with a command that writes the loaded drawing as
  // new<extension>; what it prints in output, the written text in written.
  // A home of its own in the test's folder, which is the working folder.
  cProcessOptions Options()
  {
    cProcessOptions options;
    options.home = dir.filePath(QStringLiteral("home"));
    QDir().mkpath(options.home);
    options.workingDirectory = dir.path();
    // The run ends with its QUIT, not when its windows are shown.
    options.environment.insert(QStringLiteral("KELVO_TEST_CLOSE_WINDOWS_MS"), QString());
    return options;
  }

  void RunConversion(const QString& name, const QString& extension, QString& output, QString& written)
  {
    const QString command = QStringLiteral("WRITE @new%1; QUIT").arg(extension);
    const cProcessResult run = RunKelvo({QStringLiteral("-C"), command, PathOf(name)}, Options());
    ASSERT_TRUE(run.started);
    EXPECT_FALSE(run.timedOut);
    EXPECT_FALSE(run.crashed);
    EXPECT_EQ(run.exitCode, 0) << run.standardError.constData();
    // Without a window the loader shows the report on the console.
    output = QString::fromLocal8Bit(run.standardOutput + run.standardError);
    const QString result = PathOf(QStringLiteral("new") + extension);
    QFile file(result);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << output.toStdString();
    written = QString::fromUtf8(file.readAll());
  }
};

TEST_F(ConvertProcessTest, TheProgramConvertsOlderDrawingsAndWritesThemAsDesigns)
{
  const struct {
    const char* kind;
    const char* name;
    const char* extension;
    std::function<cLegacyFileWriter()> file;
    // A line of the update report and a text of the written design.
    const char* reported;
    const char* written;
  } cases[] = {
    {"a board with a supply layer", "board.brd", ".brd",
     [] {
       tBoardSpec spec = BaseBoard();
       spec.layers.push_back({2, "$GND"});
       return BoardFile(spec);
     },
     "This drawing contains supply layer(s)\nGND\n", "<via x=\"30\" y=\"15\" extent=\"1-16\" drill=\"0.6\" diameter=\"1.2\"/>\n<polygon width=\"0.254\" layer=\"2\" "
     "orphans=\"yes\">\n<vertex x=\"0\" y=\"0\"/>"},
    {"a schematic", "plan.sch", ".sch", [] { return SchematicFile(BaseSchematic()); }, " ''   ->   'G$$1'",
     "<instance part=\"IC1\" gate=\"B\""},
    {"a library", "parts.lbr", ".lbr",
     [] {
       libraryfixtures::tLibrarySpec spec = PartsLibrary();
       spec.deviceSets[0].prefix = "IC 1";
       return libraryfixtures::LibraryFile(spec);
     },
     " 'IC 1'   ->   'IC_1'", "<deviceset name=\"74*00\" prefix=\"IC_1\">"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    const QString extension = QLatin1String(c.extension);
    QString output, written;
    ASSERT_TRUE(c.file().Write(PathOf(QLatin1String(c.name))));
    RunConversion(QLatin1String(c.name), extension, output, written);
    if (HasFatalFailure())
      return;
    const int report = output.indexOf(QLatin1String("\nKELVO update report\n\nDate: "));
    EXPECT_GE(report, 0) << output.toStdString();
    EXPECT_EQ(output.indexOf(QStringLiteral("File: %1\n\nUpdate from version 5.50\n\n").arg(PathOf(QLatin1String(c.name)))),
              output.indexOf(QLatin1String("File: "), report))
        << output.toStdString();
    EXPECT_TRUE(output.contains(QLatin1String(c.reported))) << output.toStdString();
    // The reader had nothing to say about the converted text.
    EXPECT_FALSE(output.contains(QLatin1String("intermediate XML"))) << output.toStdString();
    EXPECT_TRUE(written.contains(QLatin1String(c.written))) << written.mid(written.indexOf(QLatin1String("<signals")), 3000).toStdString();
    EXPECT_EQ(CheckDesign(written, QStringLiteral("new") + extension).toStdString(), "");
  }
}

TEST_F(ConvertProcessTest, ThePlotOfAConvertedBoardReadsInGerbvWithItsPads)
{
  const QString gerbv = QStandardPaths::findExecutable(QStringLiteral("gerbv"));
  ASSERT_FALSE(gerbv.isEmpty()) << "gerbv is missing: run scripts/install-deps.sh";
  ASSERT_TRUE(CleanBoardFile().Write(PathOf(QStringLiteral("board.brd"))));
  QFile devices(PathOf(QStringLiteral("kelvo.def")));
  ASSERT_TRUE(devices.open(QIODevice::WriteOnly));
  devices.write(kGerberRs274xDevice);
  devices.close();
  cProcessOptions options = Options();
  // A console run needs no window system.
  options.environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("no-such-platform"));
  const QStringList arguments{"-X", "-dGERBER_RS274X", "-c-", "-otop.gbr", "board.brd", "Top", "Pads", "Vias"};
  const cProcessResult run = RunKelvo(arguments, options);
  ASSERT_TRUE(run.started);
  ASSERT_EQ(run.exitCode, 0) << run.standardOutput.constData() << run.standardError.constData();
  QString messages;
  const output_test::tGerbvRead read = output_test::ReadGerbvExport(gerbv, PathOf(QStringLiteral("top.gbr")), &messages);
  EXPECT_TRUE(messages.isEmpty()) << messages.toStdString();
  // R1's smds, the test point's pad and the via, each flashed once where the board has
  // it (the plot's inch steps put them within a few micrometres).
  const double flashes[][2] = {{9, 10}, {11, 10}, {20, 10}, {30, 15}};
  EXPECT_EQ(read.flashes.size(), std::size(flashes));
  for (const auto& at : flashes) {
    const auto count = std::count_if(read.flashes.begin(), read.flashes.end(), [&](const output_test::tGerbvFlash& f) {
      return std::abs(f.x - at[0]) < 0.005 && std::abs(f.y - at[1]) < 0.005;
    });
    EXPECT_EQ(count, 1) << at[0] << " " << at[1] << " of " << [&] {
      std::string all;
      for (const auto& f : read.flashes)
        all += std::to_string(f.x) + "," + std::to_string(f.y) + " ";
      return all;
    }();
  }
}

// A schematic of R1 and R2 joined by N$1 (R1's pin 2, R2's pin 1) and the board of the
// same parts, packages and signal, with a supply layer.
void WritePair(const QString& schematicPath, const QString& boardPath)
{
  libraryfixtures::tLibrarySpec library = PartsLibrary();
  tSchematicSpec schematic;
  schematic.libraries.push_back(library);
  tSheetSpec sheet;
  sheet.parts.push_back({"R1", 2, 1, 0, "10k", {{1, 0xFFFF, 254000, 0, 0, false, {}}}});
  sheet.parts.push_back({"R2", 2, 1, 0, "10k", {{1, 0xFFFF, 508000, 0, 0, false, {}}}});
  sheet.nets.push_back({"N$1", 0, {{{{{1, 1, 2}}, {{2, 1, 1}}}, true}}});
  schematic.sheets.push_back(sheet);
  ASSERT_TRUE(SchematicFile(schematic).Write(schematicPath));

  tBoardSpec board = CleanBoard();
  board.libraries[0].name = library.name;
  board.libraries[0].packages = {library.packages[0]};
  board.definitions.clear();
  board.elements = {{"R1", "10k", 1, 100000, 100000, 0, 0, {}}, {"R2", "10k", 1, 200000, 100000, 0, 0, {}}};
  board.boardSignals = {{"N$1", {{{1, 2}}, {{2, 1}}}, {}}};
  // Something for the board's report: a supply layer of its own.
  board.layers.push_back({2, "$GND"});
  ASSERT_TRUE(BoardFile(board).Write(boardPath));
}

TEST_F(ConvertProcessTest, ABoardAndItsSchematicConvertAsAPair)
{
  WritePair(PathOf(QStringLiteral("pair.sch")), PathOf(QStringLiteral("pair.brd")));
  QString output, written;
  RunConversion(QStringLiteral("pair.sch"), QStringLiteral(".sch"), output, written);
  // Both are converted and reported, and the loader finds them consistent.
  for (const char* name : {"pair.sch", "pair.brd"}) {
    EXPECT_TRUE(output.contains(QStringLiteral("File: %1\n\nUpdate from version 5.50").arg(PathOf(QLatin1String(name)))))
        << output.toStdString();
  }
  EXPECT_FALSE(output.contains(QLatin1String("not consistent"))) << output.toStdString();
  EXPECT_FALSE(output.contains(QLatin1String("intermediate XML"))) << output.toStdString();
  EXPECT_TRUE(written.contains(QLatin1String("<pinref part=\"R2\" gate=\"G\" pin=\"1\"/>"))) << written.toStdString();
  EXPECT_EQ(CheckDesign(written, QStringLiteral("new.sch")).toStdString(), "");
}

TEST_F(ConvertProcessTest, ABoardOf454ConvertsThroughTheCommandLine)
{
  cLegacyFileWriter writer = BoardFile(CleanBoard());
  tDrawingRec(writer.Header()).SetVersion(0x0436);
  const QString path = PathOf(QStringLiteral("old.brd"));
  ASSERT_TRUE(writer.Write(path));
  const cProcessResult run = RunKelvo({QStringLiteral("-C"), QStringLiteral("WRITE @new.brd; QUIT"), path}, Options());
  ASSERT_TRUE(run.started);
  EXPECT_FALSE(run.timedOut);
  EXPECT_FALSE(run.crashed);
  const QString output = QString::fromLocal8Bit(run.standardOutput + run.standardError);
  EXPECT_FALSE(output.contains(QLatin1String("older binary format"))) << output.toStdString();
  const QString written = PathOf(QStringLiteral("new.brd"));
  ASSERT_TRUE(QFileInfo::exists(written)) << output.toStdString();
  QFile file(written);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(CheckDesign(QString::fromUtf8(file.readAll()), QStringLiteral("new.brd")).toStdString(), "");
}

} // namespace
} // namespace Update60Functions
