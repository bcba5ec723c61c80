// "cmake --install" of this build into a temporary prefix: the program folder laid out
// as the build lays it beside the executable (in <prefix>/lib/kelvo, the command
// <prefix>/bin/kelvo a link to it), the desktop entry, icon and file types under share,
// and the installed program run headless on the installed demonstration board, needing
// nothing of the build tree. The installation is made once for all the tests.
#include "board_sides.h"
#include "install_data.h"

#include "../output/gerbv_runner.h"

#include "file_contents.h"
#include "process_runner.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>

namespace CmakeInstallTest {

// The installed program folder, below the prefix.
const char* const ProgramFolder = "lib/kelvo";
// The demonstration project's board, in the program folder.
const char* const DemoBoard = "examples/projects/examples/led-driver/led-driver.brd";
// The CAM job the program ships for two-layer boards is the built-in template's text.
const char* const TwoLayerTemplate = ":/cam/job_templates/template_2_layer.cam";

// The build folder of the executable the tests run: its program folder's parent.
QString BuildFolder()
{
  return QDir::cleanPath(InstalledProgramFolder() + QStringLiteral("/.."));
}

// The cmake that configured this build, as its cache names it.
QString CMakeProgram()
{
  const QString cache = QString::fromUtf8(ReadFileBytes(BuildFolder() + QStringLiteral("/CMakeCache.txt")));
  const QRegularExpressionMatch match =
    QRegularExpression(QStringLiteral("^CMAKE_COMMAND:INTERNAL=(.*)$"), QRegularExpression::MultilineOption).match(cache);
  return match.hasMatch() ? match.captured(1).trimmed() : QStandardPaths::findExecutable(QStringLiteral("cmake"));
}

// The files and links below the folder, relative to it, sorted; a link to a folder is
// listed, not followed.
QStringList Below(const QString& folder)
{
  QStringList entries;
  QDirIterator walk(folder, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
  while (walk.hasNext()) {
    const QString path = walk.next();
    if (!walk.fileInfo().isDir() || walk.fileInfo().isSymLink())
      entries << QDir(folder).relativeFilePath(path);
  }
  entries.sort();
  return entries;
}

QStringList Names(const QString& folder)
{
  return QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

std::string Describe(const cProcessResult& run)
{
  return "exit " + std::to_string(run.exitCode) + (run.timedOut ? " (timed out)" : "") +
         "\nstdout: " + run.standardOutput.toStdString() + "\nstderr: " + run.standardError.toStdString();
}

// The keys of the [Desktop Entry] group of a desktop file.
QMap<QString, QString> DesktopEntry(const QString& path)
{
  QMap<QString, QString> keys;
  bool inEntry = false;
  for (const QString& line : QString::fromUtf8(ReadFileBytes(path)).split(QLatin1Char('\n'))) {
    if (line.startsWith(QLatin1Char('[')))
      inEntry = line == QLatin1String("[Desktop Entry]");
    else if (inEntry && line.contains(QLatin1Char('=')) && !line.startsWith(QLatin1Char('#')))
      keys.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1));
  }
  return keys;
}

class CmakeInstall : public testing::Test {
protected:
  static void SetUpTestSuite()
  {
    scratch = new QTemporaryDir;
    prefix = scratch->filePath(QStringLiteral("prefix"));
    cProcessOptions options;
    options.timeoutMs = 300000;
    install = new cProcessResult(
      RunProcess(CMakeProgram(), {QStringLiteral("--install"), BuildFolder(), QStringLiteral("--prefix"), prefix}, options));
  }
  static void TearDownTestSuite()
  {
    delete install;
    delete scratch;
  }
  void SetUp() override
  {
    ASSERT_TRUE(scratch->isValid());
    ASSERT_EQ(install->exitCode, 0) << Describe(*install);
  }

  static QString Prefixed(const QString& relative) { return prefix + QLatin1Char('/') + relative; }
  static QString Installed(const QString& relative)
  {
    return prefix + QLatin1Char('/') + QLatin1String(ProgramFolder) + QLatin1Char('/') + relative;
  }

  static QTemporaryDir* scratch;
  static QString prefix;
  static cProcessResult* install;
};

QTemporaryDir* CmakeInstall::scratch = nullptr;
QString CmakeInstall::prefix;
cProcessResult* CmakeInstall::install = nullptr;

}  // namespace CmakeInstallTest

using namespace CmakeInstallTest;

// The program folder holds what the build lays beside the executable, the same bytes,
// and nothing else: the program and its library, the manual, the devices of the legacy
// CAM processor, the icons, every file of the installation's data and the links of the
// simulator folder. The command links to the program relatively, so that the
// installation can be moved; the prefix holds nothing of the build's own (tests,
// build files).
TEST_F(CmakeInstall, TheProgramFolderHoldsWhatTheBuildLaysBesideTheExecutable)
{
  QStringList expected{QStringLiteral("kelvo"), QStringLiteral("libkelvocore.so"), QStringLiteral("kelvo.htm"),
                       QStringLiteral("kelvo.def"), QStringLiteral("bin/pcb-service.svg"),
                       QStringLiteral("bin/manage-library-image.png"), QStringLiteral("bin/halcyn-pcb.png")};
  for (const QString& icon : QDir(QStringLiteral(KELVO_SOURCE_ROOT "/resources/icons")).entryList({"*.svg"}, QDir::Files))
    expected << QStringLiteral("bin/icons/") + icon;
  expected << Below(InstallDataSource());
  const bool simulator = !QStandardPaths::findExecutable(QStringLiteral("ngspice")).isEmpty();
  if (simulator)
    expected << QStringLiteral("ngspice/bin/ngspice") << QStringLiteral("ngspice/lib/ngspice")
             << QStringLiteral("ngspice/share/ngspice");
  expected.sort();
  const QStringList installed = Below(Installed(QString()));
  EXPECT_EQ(installed, expected);

  // The same bytes as beside the built program, but for the two whose run path the
  // install step changes.
  for (const QString& entry : expected) {
    if (entry.startsWith(QLatin1String("ngspice/")) || entry == QLatin1String("kelvo") ||
        entry == QLatin1String("libkelvocore.so"))
      continue;
    EXPECT_EQ(ReadFileBytes(Installed(entry)), ReadFileBytes(InstalledPath(entry))) << qPrintable(entry);
  }
  EXPECT_TRUE(QFileInfo(Installed(QStringLiteral("kelvo"))).isExecutable());
  EXPECT_FALSE(QFileInfo(Installed(QStringLiteral("kelvo"))).isSymLink());

  const QFileInfo command(Prefixed(QStringLiteral("bin/kelvo")));
  ASSERT_TRUE(command.isSymLink());
  EXPECT_EQ(command.canonicalFilePath(), QFileInfo(Installed(QStringLiteral("kelvo"))).canonicalFilePath());
  const cProcessResult target = RunProcess(QStringLiteral("readlink"), {command.filePath()});
  EXPECT_EQ(target.standardOutput.trimmed(), QByteArray("../lib/kelvo/kelvo"));

  EXPECT_EQ(Names(prefix), (QStringList{"bin", "lib", "share"}));
  EXPECT_EQ(Names(Prefixed(QStringLiteral("bin"))), QStringList{"kelvo"});
  EXPECT_EQ(Names(Prefixed(QStringLiteral("lib"))), QStringList{"kelvo"});
  EXPECT_EQ(Below(Prefixed(QStringLiteral("share"))),
            (QStringList{"applications/kelvo.desktop", "icons/hicolor/scalable/apps/kelvo.svg",
                         "mime/packages/kelvo.xml"}));

  // The splash picture loads from the installed folder as the built one does.
  const QImage splash(Installed(QStringLiteral("bin/splash.jpg")));
  EXPECT_EQ(splash.size(), QSize(600, 360));
}

// The installed program and its library find each other in the program folder, not in
// the build: their run path is the folder of the file itself, and the dynamic loader
// takes the installed library.
TEST_F(CmakeInstall, TheInstalledProgramNeedsNothingOfTheBuildTree)
{
  const QString readelf = QStandardPaths::findExecutable(QStringLiteral("readelf"));
  ASSERT_FALSE(readelf.isEmpty());
  for (const char* file : {"kelvo", "libkelvocore.so"}) {
    SCOPED_TRACE(file);
    const cProcessResult dynamic = RunProcess(readelf, {QStringLiteral("-d"), Installed(QLatin1String(file))});
    ASSERT_EQ(dynamic.exitCode, 0) << Describe(dynamic);
    QStringList paths;
    for (const QByteArray& line : dynamic.standardOutput.split('\n'))
      if (line.contains("(RUNPATH)") || line.contains("(RPATH)"))
        paths << QString::fromUtf8(line.mid(line.indexOf('[') + 1, line.lastIndexOf(']') - line.indexOf('[') - 1));
    EXPECT_EQ(paths, QStringList{QStringLiteral("$ORIGIN")});
  }

  // ldd takes the folder of the path it is given for the run path's origin, where the
  // system takes the executable's own (the command's link resolved): it is given the
  // executable; the run through the command is the CAM job's below.
  cProcessOptions options;
  options.environment.insert(QStringLiteral("LD_LIBRARY_PATH"), QString());
  const cProcessResult loaded = RunProcess(QStringLiteral("ldd"), {Installed(QStringLiteral("kelvo"))}, options);
  ASSERT_EQ(loaded.exitCode, 0) << Describe(loaded);
  const QString libraries = QString::fromUtf8(loaded.standardOutput);
  EXPECT_TRUE(libraries.contains(QStringLiteral("libkelvocore.so => ") + Installed(QStringLiteral("libkelvocore.so"))))
    << qPrintable(libraries);
  EXPECT_FALSE(libraries.contains(QStringLiteral("not found"))) << qPrintable(libraries);
  EXPECT_FALSE(libraries.contains(BuildFolder())) << qPrintable(libraries);

  // No installed text names the build folder.
  for (const QString& entry : Below(prefix)) {
    if (entry.startsWith(QLatin1String(ProgramFolder) + QStringLiteral("/ngspice/")) ||
        entry.endsWith(QLatin1String(".so")) || entry.endsWith(QLatin1String(".png")) ||
        entry.endsWith(QLatin1String(".jpg")))
      continue;
    EXPECT_FALSE(ReadFileBytes(Prefixed(entry)).contains(BuildFolder().toUtf8())) << qPrintable(entry);
  }
}

// The simulator folder of the installed program links to the system's ngspice and its
// folders, as the build's does.
TEST_F(CmakeInstall, TheInstalledSimulatorFolderReachesTheSystemNgspice)
{
  const QString ngspice = QStandardPaths::findExecutable(QStringLiteral("ngspice"));
  ASSERT_FALSE(ngspice.isEmpty()) << "ngspice is missing: run scripts/install-deps.sh";
  const QFileInfo program(Installed(QStringLiteral("ngspice/bin/ngspice")));
  ASSERT_TRUE(program.isSymLink());
  EXPECT_EQ(program.canonicalFilePath(), QFileInfo(ngspice).canonicalFilePath());
  EXPECT_TRUE(QFileInfo(Installed(QStringLiteral("ngspice/share/ngspice/scripts/spinit"))).isFile());
  // The code models' folder, never the system's whole library folder.
  EXPECT_FALSE(QFileInfo(Installed(QStringLiteral("ngspice/lib"))).isSymLink());
  EXPECT_TRUE(QFileInfo(Installed(QStringLiteral("ngspice/lib/ngspice/spice2poly.cm"))).isFile());
}

// The desktop entry starts the command of the prefix's bin folder by name, shows the
// program's icon and offers the program for its drawing files and projects, the types
// the installed type file defines; desktop-file-validate, where installed, finds nothing
// to say.
TEST_F(CmakeInstall, TheDesktopEntryStartsTheProgramForItsFiles)
{
  const QString path = Prefixed(QStringLiteral("share/applications/kelvo.desktop"));
  const QString validate = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
  if (!validate.isEmpty()) {
    const cProcessResult run = RunProcess(validate, {path});
    EXPECT_EQ(run.exitCode, 0) << Describe(run);
    EXPECT_EQ(run.standardOutput + run.standardError, QByteArray()) << Describe(run);
  }
  const QMap<QString, QString> entry = DesktopEntry(path);
  EXPECT_EQ(entry.value(QStringLiteral("Type")), QStringLiteral("Application"));
  EXPECT_EQ(entry.value(QStringLiteral("Name")), QStringLiteral("Kelvo"));
  EXPECT_EQ(entry.value(QStringLiteral("Terminal")), QStringLiteral("false"));
  // The command by name, from the PATH, wherever the prefix is; the files opened with it.
  const QStringList exec = entry.value(QStringLiteral("Exec")).split(QLatin1Char(' '));
  ASSERT_EQ(exec.size(), 2) << qPrintable(entry.value(QStringLiteral("Exec")));
  EXPECT_EQ(exec.at(0), QStringLiteral("kelvo"));
  EXPECT_EQ(exec.at(1), QStringLiteral("%F"));
  EXPECT_TRUE(QFileInfo(Prefixed(QStringLiteral("bin/") + exec.at(0))).isExecutable());
  // The icon by name, found in the theme the prefix holds, a picture that renders.
  EXPECT_EQ(entry.value(QStringLiteral("Icon")), QStringLiteral("kelvo"));
  QSvgRenderer icon(Prefixed(QStringLiteral("share/icons/hicolor/scalable/apps/kelvo.svg")));
  EXPECT_TRUE(icon.isValid());
  EXPECT_EQ(icon.defaultSize(), QSize(64, 64));

  QStringList offered = entry.value(QStringLiteral("MimeType")).split(QLatin1Char(';'), Qt::SkipEmptyParts);
  offered.sort();
  QDomDocument types;
  ASSERT_TRUE(types.setContent(ReadFileBytes(Prefixed(QStringLiteral("share/mime/packages/kelvo.xml")))));
  QStringList defined;
  const QDomNodeList elements = types.documentElement().elementsByTagName(QStringLiteral("mime-type"));
  for (int i = 0; i < elements.size(); ++i)
    defined << elements.at(i).toElement().attribute(QStringLiteral("type"));
  defined.sort();
  EXPECT_EQ(offered, defined);
  EXPECT_EQ(offered, (QStringList{"application/x-kelvo-board", "application/x-kelvo-library",
                                  "application/x-kelvo-project", "application/x-kelvo-schematic"}));
}

// The type file is well-formed XML that update-mime-database compiles: the file name
// patterns it gives map the program's extensions to its types, and nothing else.
TEST_F(CmakeInstall, TheFileTypesMapTheProgramsExtensions)
{
  const QString path = Prefixed(QStringLiteral("share/mime/packages/kelvo.xml"));
  EXPECT_EQ(XmlLintErrors(path), QString());
  const QString update = QStandardPaths::findExecutable(QStringLiteral("update-mime-database"));
  ASSERT_FALSE(update.isEmpty()) << "update-mime-database is missing: run scripts/install-deps.sh";
  // Compiled in a copy, so that the installation stays as installed.
  QTemporaryDir mime;
  ASSERT_TRUE(QDir(mime.path()).mkpath(QStringLiteral("packages")));
  ASSERT_TRUE(QFile::copy(path, mime.filePath(QStringLiteral("packages/kelvo.xml"))));
  const cProcessResult run = RunProcess(update, {QStringLiteral("-V"), mime.path()});
  EXPECT_EQ(run.exitCode, 0) << Describe(run);
  EXPECT_FALSE(run.standardError.contains("rror")) << Describe(run);
  EXPECT_FALSE(run.standardError.contains("arning")) << Describe(run);
  QStringList globs;
  for (const QString& line : QString::fromUtf8(ReadFileBytes(mime.filePath(QStringLiteral("globs2")))).split('\n'))
    if (!line.isEmpty() && !line.startsWith(QLatin1Char('#')))
      globs << line.section(QLatin1Char(':'), 1);
  globs.sort();
  EXPECT_EQ(globs, (QStringList{"application/x-kelvo-board:*.brd", "application/x-kelvo-library:*.lbr",
                                "application/x-kelvo-project:*.epf", "application/x-kelvo-schematic:*.sch"}));
  // The drawings are XML files to anything that knows no more of them.
  const QString subclasses = QString::fromUtf8(ReadFileBytes(mime.filePath(QStringLiteral("subclasses"))));
  for (const char* type : {"schematic", "board", "library"})
    EXPECT_TRUE(subclasses.contains(QStringLiteral("application/x-kelvo-%1 application/xml").arg(QLatin1String(type))))
      << qPrintable(subclasses);
}

// The installed program, started by its command and run headless as a user would, runs
// the shipped two-layer CAM job on the installed demonstration board: the board is named
// by the program folder's placeholder, which the program expands to the installed folder
// it finds through the link. Every Gerber and drill file the job names is written and
// read by gerbv without a message; nothing is written into the installation.
TEST_F(CmakeInstall, TheInstalledProgramRunsTheShippedCamJobOnTheDemonstrationBoard)
{
  // The shipped job of the built-in template's text.
  const QByteArray templateText = ReadFileBytes(QLatin1String(TwoLayerTemplate));
  ASSERT_FALSE(templateText.isEmpty());
  QString jobPath;
  for (const QString& entry : Below(Installed(QStringLiteral("examples/cam/examples"))))
    if (ReadFileBytes(Installed(QStringLiteral("examples/cam/examples/") + entry)) == templateText)
      jobPath = Installed(QStringLiteral("examples/cam/examples/") + entry);
  ASSERT_FALSE(jobPath.isEmpty()) << "no installed CAM job holds the two-layer template";
  ASSERT_TRUE(QFileInfo(Installed(QLatin1String(DemoBoard))).isFile());
  const QStringList before = Below(Installed(QString()));

  QTemporaryDir work;
  ASSERT_TRUE(work.isValid());
  const QString out = work.filePath(QStringLiteral("out"));
  ASSERT_TRUE(QDir().mkpath(out));
  cProcessOptions options;
  options.workingDirectory = work.path();
  options.timeoutMs = 180000;
  // A console run needs no window system; the library is the installed one.
  options.environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("no-such-platform"));
  options.environment.insert(QStringLiteral("LD_LIBRARY_PATH"), QString());
  const QStringList arguments{QStringLiteral("-X"), QStringLiteral("-dCAMJOB"), QStringLiteral("-j"), jobPath,
                              QStringLiteral("-o"), out,
                              QStringLiteral("$ZAZEREDA/") + QLatin1String(DemoBoard)};
  const cProcessResult run = RunProcess(Prefixed(QStringLiteral("bin/kelvo")), arguments, options);
  ASSERT_EQ(run.exitCode, 0) << qPrintable(arguments.join(' ')) << Describe(run);
  EXPECT_EQ(run.standardError, QByteArray()) << Describe(run);

  // Each Gerber item of the job, by its file name.
  const QJsonObject job = QJsonDocument::fromJson(templateText).object();
  QStringList gerbers;
  for (const QJsonValue& section : job.value(QStringLiteral("outputs")).toArray()) {
    const QJsonObject object = section.toObject();
    if (object.value(QStringLiteral("output_type")).toString() != QLatin1String("gerber"))
      continue;
    for (const QJsonValue& item : object.value(QStringLiteral("outputs")).toArray())
      gerbers << item.toObject()
                   .value(QStringLiteral("filename_format"))
                   .toString()
                   .replace(QStringLiteral("%PREFIX"), object.value(QStringLiteral("filename_prefix")).toString());
  }
  ASSERT_GE(gerbers.size(), 8);
  const QStringList written = Below(out);
  const QString gerbv = QStandardPaths::findExecutable(QStringLiteral("gerbv"));
  ASSERT_FALSE(gerbv.isEmpty()) << "gerbv is missing: run scripts/install-deps.sh";
  const tBoardSides sides = SidesOfBoard(Installed(QLatin1String(DemoBoard)));
  ASSERT_TRUE(sides.readable);
  // A side without parts has no paste and no legend: its files hold no drawing
  // operation, but they define an aperture, so that gerbv reads them as RS-274X (not
  // "Most likely found a RS-274D file") like every other file.
  const QRegularExpression operation(QStringLiteral("D0[123]\\*$"), QRegularExpression::MultilineOption);
  for (const QString& file : gerbers) {
    SCOPED_TRACE(qPrintable(file));
    ASSERT_TRUE(written.contains(file)) << qPrintable(written.join('\n'));
    const QString path = out + QLatin1Char('/') + file;
    const QString text = QString::fromLatin1(ReadFileBytes(path));
    EXPECT_TRUE(text.endsWith(QLatin1String("M02*\n"))) << "not ended";
    if (!text.contains(operation)) {
      // gerbv draws the empty layer without a word (its RS-274X export of an empty
      // image fails in gerbv itself).
      const QString png = path + QStringLiteral(".png");
      EXPECT_EQ(output_test::RunGerbv(gerbv, {QStringLiteral("-x"), QStringLiteral("png"), QStringLiteral("-o"), png, path}),
                QString());
      QFile::remove(png);
      if (file.endsWith(QLatin1String("plated_slots.gbr"))) {
        EXPECT_EQ(sides.platedSlots, 0) << "the plated slot file of a board without plated slots is empty";
        continue;
      }
      const bool top = file.contains(QLatin1String("_top"));
      const QString side = top ? QStringLiteral("front") : QStringLiteral("back");
      EXPECT_TRUE(file.contains(QLatin1String("solderpaste_")) || file.contains(QLatin1String("silkscreen_")))
        << "the board has content on each layer but paste and legend";
      if (file.contains(QLatin1String("solderpaste_")))
        EXPECT_FALSE(top ? sides.pasteAbove : sides.pasteBelow) << "a land of the " << qPrintable(side) << " takes paste";
      else
        EXPECT_EQ(ReadFileBytes(out + QStringLiteral("/CAMOutputs/Assembly/PnP_led-driver_%1.txt").arg(side)).count('\n'), 1)
          << "the " << qPrintable(side) << " carries parts, but its legend is empty";
      continue;
    }
    QString messages;
    const output_test::tGerbvRead read = output_test::ReadGerbvExport(gerbv, path, &messages);
    EXPECT_EQ(messages, QString());
    EXPECT_FALSE(read.flashes.empty() && read.strokes.empty()) << "gerbv read nothing";
  }
  QStringList drills;
  for (const QString& file : written)
    if (file.endsWith(QLatin1String(".xln")))
      drills << file;
  ASSERT_EQ(drills, (QStringList{"CAMOutputs/DrillFiles/drill_1_16.xln", "CAMOutputs/DrillFiles/drill_1_16_npth.xln"}))
      << qPrintable(written.join('\n'));
  // The plated holes and vias in the one file, the non-plated holes in the other.
  for (const QString& file : drills) {
    SCOPED_TRACE(qPrintable(file));
    QString messages;
    const output_test::tGerbvRead read = output_test::ReadGerbvExport(gerbv, out + QLatin1Char('/') + file, &messages);
    const int holes = file.endsWith(QLatin1String("_npth.xln")) ? sides.nonPlatedHoles : sides.platedHoles;
    if (holes > 0)
      EXPECT_EQ(messages, QString());
    EXPECT_EQ(int(read.flashes.size()), holes);
  }
  EXPECT_GT(sides.platedHoles, 0);
  // Nothing went into the program folder, nor beside the board.
  EXPECT_EQ(Below(Installed(QString())), before);
  EXPECT_EQ(Names(work.path()), QStringList{"out"});
}
