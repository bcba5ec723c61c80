// The manual beside the executable, as the help system reads it: a page that names its
// command or window behind every help topic the command table and the windows ask
// for, examples that the command tokenizer reads and, where marked runnable, that run
// headless on the demonstration project, the user language's and the checks' pages
// against the interpreter's and the checks' own tables, and the help's find.
#include "install_data.h"

#include "application_sheet.h"
#include "screenshot.h"

#include "UI/Common/designmanagerfiltertab.h"
#include "cam_ui/camexportwidget.h"
#include "checks/drc.h"
#include "checks/drcerrors.h"
#include "checks/erc.h"
#include "commands/commands.h"
#include "editor/editorwindow.h"
#include "file_windows.h"
#include "spice_simulation/sim_ui/simulatedialog.h"
#include "../application/window_cleanup.h"
#include "drc_findings.h"
#include "file_contents.h"
#include "filelocation.h"
#include "model/drawfile.h"
#include "model/o_drawin.h"
#include "geometry/gridsnap.h"
#include "geometry/units.h"
#include "help.h"
#include "message_answers.h"
#include "process_runner.h"
#include "ulp/ul_sym.h"

#include <QApplication>
#include <climits>
#include <memory>
#include <QDir>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <map>

namespace manual {

QString ManualPath()
{
  return InstalledPath(QStringLiteral("kelvo.htm"));
}

// The HTML of every page by topic, cut at the anchors as the help system cuts it.
std::map<int, QString> RawPages()
{
  const QString text = QString::fromUtf8(ReadFileBytes(ManualPath()));
  static const QRegularExpression anchor(QStringLiteral("<a name=\"?(\\d+)\"?>"));
  std::map<int, QString> pages;
  int topic = 0, from = 0;
  for (auto it = anchor.globalMatch(text); it.hasNext();) {
    const QRegularExpressionMatch match = it.next();
    if (topic > 0)
      pages[topic] = text.mid(from, match.capturedStart() - from);
    topic = match.captured(1).toInt();
    from = match.capturedEnd();
  }
  if (topic > 0)
    pages[topic] = text.mid(from, text.indexOf(QLatin1String("</body>"), from) - from);
  return pages;
}

QString PlainText(const QString& html)
{
  QTextDocument document;
  document.setHtml(html);
  return document.toPlainText();
}

struct tExample {
  int topic;
  QString kind;  // "example", "run-brd" or "run-sch"
  QStringList lines;
};

std::vector<tExample> Examples(const std::map<int, QString>& pages)
{
  static const QRegularExpression block(QStringLiteral("<pre class=\"(example|run-brd|run-sch)\">(.*?)</pre>"),
                                        QRegularExpression::DotMatchesEverythingOption);
  std::vector<tExample> examples;
  for (const auto& page : pages)
    for (auto it = block.globalMatch(page.second); it.hasNext();) {
      const QRegularExpressionMatch match = it.next();
      QStringList lines;
      for (const QString& line : PlainText(QStringLiteral("<pre>") + match.captured(2) + QStringLiteral("</pre>"))
                                     .split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty())
          lines << line.trimmed();
      examples.push_back({page.first, match.captured(1), lines});
    }
  return examples;
}

// The command names of every help topic of the command table, in capitals.
std::map<int, QStringList> CommandTopics()
{
  std::map<int, QStringList> topics;
  for (const cCommandTableEntry* entry = CommandTable; entry->code != 0; ++entry)
    topics[int(entry->helpTopic)] << entry->GetName().toUpper();
  return topics;
}

// The help window, opened by a first topic and showing the installed manual; the help
// system must be there already.
cHelpWindow* OpenManualWindow()
{
  ShowHelp(1);
  cHelpWindow* window = GetHelpWindow();
  if (window)
    window->SetHelpFile(ManualPath());
  return window;
}

}  // namespace manual

using namespace manual;

// HELP with a command name, F1 in a running command and the windows' Help menus open
// these topics: each has a page whose heading names every command (or the window) it
// stands for, with more than a heading, and every command page shows an example.
TEST(Manual, EveryHelpTopicOfTheCommandsAndWindowsHasAPageThatNamesIt)
{
  cHelpContent content(ManualPath(), nullptr);
  ASSERT_GT(content.GetPageCount(), 162) << qPrintable(ManualPath());
  const std::map<int, QString> raw = RawPages();
  std::map<int, QStringList> topics = CommandTopics();
  const struct {
    int topic;
    const char* window;
  } windows[] = {{13, "Control panel"},   {24, "Library editor"}, {26, "Board editor"},
                 {27, "Schematic editor"}, {28, "Text editor"},    {33, "Design managers"}};
  for (const auto& w : windows)
    topics[w.topic] << QString::fromLatin1(w.window);
  static const QRegularExpression example(QStringLiteral("<pre class=\"(example|run-brd|run-sch)\">"));
  for (const auto& topic : topics) {
    SCOPED_TRACE(topic.first);
    QTextDocument* page = content.GetPage(topic.first);
    ASSERT_NE(page, nullptr);
    const QString text = page->toPlainText();
    const QString heading = text.section(QLatin1Char('\n'), 0, 0);
    for (const QString& name : topic.second) {
      EXPECT_TRUE(heading.contains(name, Qt::CaseInsensitive))
          << "topic " << topic.first << " is headed '" << qPrintable(heading) << "', not " << qPrintable(name);
    }
    EXPECT_GT(text.size() - heading.size(), 200) << qPrintable(topic.second.join(QLatin1Char(' ')));
    if (topic.first >= 37) {
      EXPECT_TRUE(raw.count(topic.first) && example.match(raw.at(topic.first)).hasMatch())
          << "no example for " << qPrintable(topic.second.join(QLatin1Char(' ')));
    }
  }
}

// Every example is read by the command tokenizer without an error; the runnable ones
// run in a -C run on a copy of the demonstration project's board or schematic, end
// with exit code 0 and show no message.
TEST(Manual, TheExamplesAreCommandsAndTheRunnableOnesRunOnTheDemonstrationProject)
{
  const std::vector<tExample> examples = Examples(RawPages());
  ASSERT_FALSE(examples.empty());
  cGridSnap grid;
  grid.Set(unitMm, unitMm, 1.0, unitMm, unitMm, 0.1);
  for (const tExample& e : examples)
    for (const QString& line : e.lines) {
      cMessageAnswers answers;
      CommandQueue queue;
      cCommandTokenizer tokenizer;
      EXPECT_TRUE(TokenizeCommandLine(tokenizer, &grid, queue, line, true))
          << "topic " << e.topic << ": " << qPrintable(line);
      EXPECT_TRUE(answers.Texts().isEmpty()) << "topic " << e.topic << ": " << qPrintable(line) << ": "
                                             << qPrintable(answers.Texts().join(QLatin1Char('\n')));
      ClearCommandQueue(queue);
    }

  const QString project = InstalledPath(QStringLiteral("examples/projects/examples/led-driver"));
  static const QRegularExpression prompt(QStringLiteral("\\[[A-Za-z ]+\\]\\([a-z]\\):"));
  for (const tExample& e : examples) {
    if (e.kind == QLatin1String("example"))
      continue;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const char* name : {"kelvo.epf", "led-driver.brd", "led-driver.sch"}) {
      ASSERT_TRUE(
          QFile::copy(project + QLatin1Char('/') + QLatin1String(name), folder.filePath(QLatin1String(name))));
    }
    const QString drawing =
        folder.filePath(e.kind == QLatin1String("run-brd") ? QStringLiteral("led-driver.brd")
                                                           : QStringLiteral("led-driver.sch"));
    cProcessOptions options;
    options.workingDirectory = folder.path();
    options.environment.insert(QStringLiteral("KELVO_TEST_CLOSE_WINDOWS_MS"), QString());
    const QString command = e.lines.join(QStringLiteral("; ")) + QStringLiteral("; WRITE; QUIT");
    const cProcessResult run = RunKelvo({QStringLiteral("-C"), command, drawing}, options);
    EXPECT_EQ(run.exitCode, 0) << "topic " << e.topic << ": " << qPrintable(command) << "\n"
                               << run.standardError.constData();
    EXPECT_FALSE(prompt.match(QString::fromUtf8(run.standardError)).hasMatch())
        << "topic " << e.topic << ": " << qPrintable(command) << "\n" << run.standardError.constData();
  }
}

// "A first design" as typed: its library, schematic and board blocks, run one after the
// other in a fresh home, make a board whose every connection is routed and that passes
// the design rule check, from the user's own library.
TEST(Manual, TheFirstDesignTypedMakesABoardThatPassesTheChecks)
{
  const std::map<int, QString> pages = RawPages();
  ASSERT_TRUE(pages.count(3));
  const QString page = pages.at(3);
  const auto block = [&page](const char* kind) {
    const QRegularExpression pre(QStringLiteral("<pre class=\"%1\">(.*?)</pre>").arg(QLatin1String(kind)),
                                 QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = pre.match(page);
    return match.hasMatch() ? PlainText(QStringLiteral("<pre>") + match.captured(1) + QStringLiteral("</pre>"))
                            : QString();
  };
  // Each step of the walk is named with its menu entry and its command.
  for (const char* step : {"Add Footprint...", "Add Symbol...", "Add Device...", "Connect", "Edit/Add...",
                           "Draw/Net", "Tools/ERC", "File/Switch to board", "Edit/Route", "Tools/Autorouter...",
                           "Draw/Polygon", "Tools/Ratsnest", "Tools/DRC...", "File/CAM Processor..."})
    EXPECT_TRUE(PlainText(page).contains(QLatin1String(step))) << step;
  const QString library = block("first-lbr");
  const QString schematic = block("first-sch");
  const QString board = block("first-brd");
  ASSERT_FALSE(library.isEmpty());
  ASSERT_FALSE(schematic.isEmpty());
  ASSERT_FALSE(board.isEmpty());
  EXPECT_FALSE(page.contains(QLatin1String("demonstration project only")));

  QTemporaryDir work;
  ASSERT_TRUE(work.isValid());
  const QString home = work.filePath(QStringLiteral("home"));
  const QString project = work.filePath(QStringLiteral("project"));
  ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("/KELVO/libraries")));
  ASSERT_TRUE(QDir().mkpath(project));
  const QString libraryFile = home + QStringLiteral("/KELVO/libraries/mylib.lbr");
  const QStringList scripts{QStringLiteral("lib.scr"), QStringLiteral("sch.scr"), QStringLiteral("brd.scr")};
  ASSERT_TRUE(WriteFileBytes(work.filePath(scripts[0]), library.toUtf8()));
  // The board is made from the schematic as File/Switch to board with "Yes" does.
  ASSERT_TRUE(WriteFileBytes(work.filePath(scripts[1]), (schematic + QStringLiteral("\nSET CONFIRM YES;\nBOARD;\n")).toUtf8()));
  ASSERT_TRUE(WriteFileBytes(work.filePath(scripts[2]), board.toUtf8()));
  const QString boardFile = project + QStringLiteral("/first.brd");
  const QString command = QStringLiteral("SCRIPT '%1'; EDIT '%2'; SCRIPT '%3'; SCRIPT '%4'; QUIT")
                              .arg(work.filePath(scripts[0]), project + QStringLiteral("/first.sch"),
                                   work.filePath(scripts[1]), work.filePath(scripts[2]));
  cProcessOptions options;
  options.home = home;
  options.timeoutMs = 120000;
  options.environment.insert(QStringLiteral("KELVO_HOME"), home);
  options.environment.insert(QStringLiteral("KELVO_TEST_CLOSE_WINDOWS_MS"), QString());
  const cProcessResult run = RunKelvo({QStringLiteral("-C"), command, libraryFile}, options);
  ASSERT_TRUE(run.started);
  ASSERT_FALSE(run.timedOut) << SaidByRun(run).toStdString();
  EXPECT_FALSE(run.crashed);
  // Nothing said but the bell of the completed route.
  EXPECT_EQ(SaidByRun(run).remove(QLatin1Char('\a')).trimmed(), QString());
  ASSERT_TRUE(QFileInfo::exists(libraryFile));
  ASSERT_TRUE(QFileInfo::exists(boardFile)) << SaidByRun(run).toStdString();

  std::unique_ptr<oDrawing> drawing(LoadDrawingFile(boardFile, cFileLocation(boardFile), false, true));
  ASSERT_NE(drawing, nullptr);
  const QByteArray text = ReadFileBytes(boardFile);
  for (const char* element : {"<element name=\"R1\"", "<element name=\"R2\""})
    EXPECT_TRUE(text.contains(QByteArray(element) + " library=\"mylib\"")) << element;
  EXPECT_EQ(text.count("<polygon "), 1);
  EXPECT_EQ(text.count("<via "), 2);
  EXPECT_EQ(DrcFindings(*drawing, *drawing->GetDesignRules()), QStringList());
  // ROUTE laid N1 as typed; AUTO joined each GND pad to its via.
  EXPECT_TRUE(text.contains("<wire x1=\"10.95\" y1=\"10\" x2=\"19.05\" y2=\"10\" width=\"0.3\" layer=\"1\"/>"));
  const int gnd = text.indexOf("<signal name=\"GND\"");
  ASSERT_GE(gnd, 0);
  EXPECT_GE(text.mid(gnd, text.indexOf("</signal>", gnd) - gnd).count("<wire "), 2);
  // Every connection is made: the board as written keeps no airwire.
  EXPECT_EQ(text.count("layer=\"19\""), 0);

  // The CAM job from a shell, in the folder of the board, as the page writes it: only
  // the line that names the program folder names this build's, and the command kelvo
  // is this build's program.
  const QStringList shell = block("first-shell").split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  ASSERT_FALSE(shell.isEmpty());
  ASSERT_TRUE(shell[0].startsWith(QLatin1String("examples="))) << qPrintable(shell[0]);
  QString script = QStringLiteral("set -e\nexamples='%1'\n").arg(InstalledPath(QStringLiteral("examples")));
  for (const QString& line : shell.mid(1))
    script += line + QLatin1Char('\n');
  EXPECT_TRUE(script.contains(QLatin1String("-j \"$examples/cam/examples/template_2_layer.cam\" -o output first.brd")))
      << qPrintable(script);
  ASSERT_TRUE(QFileInfo::exists(InstalledPath(QStringLiteral("examples/cam/examples/template_2_layer.cam"))));
  ASSERT_TRUE(WriteFileBytes(work.filePath(QStringLiteral("cam.sh")), script.toUtf8()));
  cProcessOptions shellOptions;
  shellOptions.home = home;
  shellOptions.workingDirectory = project;
  shellOptions.environment.insert(QStringLiteral("KELVO_HOME"), home);
  shellOptions.environment.insert(QStringLiteral("KELVO_TEST_CLOSE_WINDOWS_MS"), QString());
  shellOptions.environment.insert(QStringLiteral("PATH"),
                                  InstalledProgramFolder() + QLatin1Char(':') + QString::fromLocal8Bit(qgetenv("PATH")));
  const cProcessResult cam = RunProcess(QStringLiteral("/bin/bash"), {work.filePath(QStringLiteral("cam.sh"))}, shellOptions);
  ASSERT_TRUE(cam.started);
  EXPECT_FALSE(cam.timedOut);
  EXPECT_EQ(cam.exitCode, 0) << cam.standardError.constData() << "\n" << qPrintable(script);
  for (const char* file : {"GerberFiles/copper_top.gbr", "GerberFiles/copper_bottom.gbr", "GerberFiles/profile.gbr",
                           "DrillFiles/drill_1_16.xln"}) {
    const QString path = project + QStringLiteral("/output/CAMOutputs/") + QLatin1String(file);
    EXPECT_GT(QFileInfo(path).size(), 0) << file << "\n" << cam.standardOutput.constData();
  }
  // The vias' drills reach the drill file.
  EXPECT_TRUE(ReadFileBytes(project + QStringLiteral("/output/CAMOutputs/DrillFiles/drill_1_16.xln")).contains("T1C"));
}

// The user language's pages name every keyword and built-in function, object type,
// member and constant of the interpreter's own tables.
TEST(Manual, TheUserLanguagePagesNameEveryBuiltInName)
{
  const std::map<int, QString> raw = RawPages();
  QString text;
  for (int topic = 170; topic <= 179; ++topic)
    if (raw.count(topic))
      text += PlainText(raw.at(topic)) + QLatin1Char('\n');
  ASSERT_FALSE(text.isEmpty());
  cUlpSymbolTable table;
  const struct {
    uint8_t symbolClass;
    const char* what;
  } classes[] = {{usKeyword, "keyword or function"},
                 {usObjectType, "object type"},
                 {usMember, "member"},
                 {usConstant, "constant"}};
  for (const auto& c : classes) {
    const QStringList names = table.GetBuiltInNames(c.symbolClass);
    EXPECT_FALSE(names.isEmpty()) << c.what;
    for (const QString& name : names) {
      const QRegularExpression word(QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(name)));
      EXPECT_TRUE(word.match(text).hasMatch()) << c.what << " " << qPrintable(name);
    }
  }
}

// The findings pages name every kind of DRC finding and every ERC and consistency
// message (the fixed part of its text).
TEST(Manual, TheFindingsPagesNameEveryKindOfFinding)
{
  const std::map<int, QString> raw = RawPages();
  ASSERT_TRUE(raw.count(182) && raw.count(183));
  const QString drc = PlainText(raw.at(182)).simplified();
  const QString erc = PlainText(raw.at(183)).simplified();
  for (int kind = 1; kind <= 23; ++kind) {
    const QString name = cDrcPolygon::GetKindName(kind);
    ASSERT_FALSE(name.isEmpty()) << kind;
    EXPECT_TRUE(drc.contains(name)) << qPrintable(name);
  }
  static const QRegularExpression placeholder(QStringLiteral("%[1-6]"));
  int messages = 0;
  for (int first : {101, 201, 301})
    for (int code = first; cErcError::GetTableRow(code) != 0; ++code) {
      ++messages;
      QString longest;
      for (const QString& piece : cErcError::GetTableText(cErcError::GetTableRow(code)).split(placeholder))
        if (piece.trimmed().size() > longest.size())
          longest = piece.trimmed();
      EXPECT_TRUE(erc.contains(longest.simplified())) << code << ": " << qPrintable(longest);
    }
  EXPECT_GT(messages, 40);
}

// The help window's find, with and without wildcards, finds a command's page by the
// command's name.
TEST(Manual, TheHelpFindFindsACommandsPageByItsName)
{
  cHelpContent content(ManualPath(), nullptr);
  const struct {
    const char* search;
    int topic;
  } cases[] = {{"MOVE", 94}, {"mit?r", 92}, {"POLYGONIZE*", 110}, {"RIPUP", 128}};
  for (const auto& c : cases) {
    const QMap<int, bool> hits = content.Search(QLatin1String(c.search));
    EXPECT_TRUE(hits.contains(c.topic)) << c.search;
  }
}

// The help window on the manual: its tree lists every command's page below "Commands",
// and a command's topic shows that command's page.
TEST(Manual, TheHelpWindowShowsTheTreeAndACommandsPage)
{
  tApplicationSheet sheet;
  cMessageAnswers answers;
  cHelpSystem helpSystem;
  cHelpWindow* window = OpenManualWindow();
  ASSERT_NE(window, nullptr);
  window->resize(1100, 750);
  window->show();
  ShowHelp(94);
  QApplication::processEvents();
  EXPECT_TRUE(window->GetBrowser()->toPlainText().startsWith(QStringLiteral("MOVE")));
  const QTreeWidget* tree = window->GetTree();
  const QTreeWidgetItem* commands = nullptr;
  for (int i = 0; i < tree->topLevelItemCount(); ++i)
    if (tree->topLevelItem(i)->text(0) == QLatin1String("Commands"))
      commands = tree->topLevelItem(i);
  ASSERT_NE(commands, nullptr);
  EXPECT_EQ(commands->childCount(), int(CommandTopics().size()));
  SaveScreenshot(window, QStringLiteral("manual_move"));
  delete window;
}

// The help window opens on "Getting started" and its first design, and its tree shows the
// titles as the reader sees them.
TEST(Manual, TheHelpWindowShowsTheFirstDesignAndTheTitlesAsRead)
{
  tApplicationSheet sheet;
  cMessageAnswers answers;
  cHelpSystem helpSystem;
  cHelpWindow* window = OpenManualWindow();
  ASSERT_NE(window, nullptr);
  window->resize(1100, 750);
  window->show();
  ShowHelp(1);
  QApplication::processEvents();
  const QString start = window->GetBrowser()->toPlainText();
  EXPECT_TRUE(start.startsWith(QStringLiteral("Getting started")));
  EXPECT_FALSE(start.contains(QStringLiteral("first edition"))) << qPrintable(start);
  ShowHelp(3);
  QApplication::processEvents();
  EXPECT_TRUE(window->GetBrowser()->toPlainText().startsWith(QStringLiteral("A first design\n")));
  QStringList titles;
  for (QTreeWidgetItemIterator it(window->GetTree()); *it; ++it)
    titles << (*it)->text(0);
  EXPECT_TRUE(titles.contains(QStringLiteral("; (end of a command)")));
  EXPECT_TRUE(titles.contains(QStringLiteral("Settings & files")));
  EXPECT_TRUE(titles.filter(QStringLiteral("&#")).isEmpty()) << qPrintable(titles.filter(QStringLiteral("&#")).join(QLatin1Char(',')));
  SaveScreenshot(window, QStringLiteral("manual_first_design"));
  ShowHelp(130);
  QApplication::processEvents();
  EXPECT_TRUE(window->GetBrowser()->toPlainText().contains(QStringLiteral("ROUTE [width] ['signal_name'] [SwapEnd] [Complete] [point ..]")));
  delete window;
}

// F1 opens the page of the windows that have no Help menu: the CAM Processor, the
// simulation dialog and the help window itself.
TEST(Manual, FOneOpensThePageOfTheWindowsWithoutAHelpMenu)
{
  tApplicationSheet sheet;
  cMessageAnswers answers;
  cHelpSystem helpSystem;
  cHelpWindow* help = OpenManualWindow();
  ASSERT_NE(help, nullptr);
  const auto pressF1 = [](QWidget* window) {
    window->show();
    QApplication::setActiveWindow(window);
    QApplication::processEvents();
    QTest::keyClick(window, Qt::Key_F1);
    QApplication::processEvents();
  };

  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString project = InstalledPath(QStringLiteral("examples/projects/examples/led-driver"));
  for (const char* name : {"kelvo.epf", "led-driver.brd", "led-driver.sch"}) {
    ASSERT_TRUE(QFile::copy(project + QLatin1Char('/') + QLatin1String(name), folder.filePath(QLatin1String(name))));
  }
  cEditorWindow* schematic = OpenFileEditorWindow(folder.filePath(QStringLiteral("led-driver.sch")));
  ASSERT_NE(schematic, nullptr);
  {
    cSimulateDialog simulation(schematic, 0);
    pressF1(&simulation);
    EXPECT_EQ(help->GetContent()->GetCurrentPage(), 16);
  }
  auto* cam = new CAMExportWidget;
  pressF1(cam);
  EXPECT_EQ(help->GetContent()->GetCurrentPage(), 14);
  delete cam;
  pressF1(help);
  EXPECT_EQ(help->GetContent()->GetCurrentPage(), 11);
  for (int topic : {11, 14, 16})
    EXPECT_TRUE(help->GetContent()->GetPage(topic) && !help->GetContent()->GetPage(topic)->isEmpty()) << topic;
  delete help;
  CloseEditorWindowsAndPanel();
}

// The "?" of a design manager's Filter tab opens the manual's page about the filters.
TEST(Manual, TheFilterTabsHelpOpensThePageOfTheFilters)
{
  cMessageAnswers answers;
  cHelpSystem helpSystem;
  cHelpWindow* help = OpenManualWindow();
  ASSERT_NE(help, nullptr);
  DesignManagerFilterTab tab;
  tab.SlotBtnFilterHelpClicked();
  QApplication::processEvents();
  EXPECT_EQ(help->GetContent()->GetCurrentPage(), 34);
  EXPECT_TRUE(help->GetBrowser()->toPlainText().startsWith(QStringLiteral("Filters of the design managers")))
      << qPrintable(help->GetBrowser()->toPlainText().left(80));
  delete help;
}
