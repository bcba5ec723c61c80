// MODULE in a hierarchical schematic: sizes, new and existing modules with their
// assembly variants, prefixes, instance names, offsets and orientations, one undo step
// per change; the refusals that change nothing; placing by clicks; the module chooser;
// and a run through kelvo -C.
#include "commands/d_module.h"
#include "dialogs/widgets/treewidget.h"
#include "model/o_modinst.h"
#include "model/o_module.h"

#include "dialog_driver.h"
#include "file_contents.h"
#include "headless_run.h"
#include "modules_window.h"
#include "process_runner.h"
#include "screenshot.h"

#include <QLabel>
#include <QLineEdit>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <gtest/gtest.h>

namespace ModuleTest {

using ModulesTest::ModuleTags;
using ModulesTest::ModuleXml;
using ModulesTest::tModulesWindow;
using ModulesTest::TopInstances;
using PlacingTest::Mm;
using PlacingTest::TypeAndCheckUndo;

// The instances written on the top sheet that were not there before.
QStringList NewInstances(const QStringList& before, const QStringList& after)
{
  // Tags are compared as whole text and kept in file order, so the expected lists fix the order as
  // well. A tag that vanished is not reported, and neither is a second copy of one that was
  // already there.
  QStringList added;
  for (const QString& tag : after)
    if (!before.contains(tag))
      added << tag;
  return added;
}

// A module whose size or prefix changed counts as new, because its opening tag then reads
// differently. That is how MODULE 40 AMP, which only resizes the existing AMP, shows up here with
// dx 40.
QStringList NewModules(const QStringList& before, const QStringList& after)
{
  return NewInstances(before, after);
}

TEST(ModuleCommand, LinesPlaceInstancesAndMakeModules)
{
  // Each instance costs one undo step, and so does making or changing a module: MODULE NEW (0 0)
  // is 1 + 1 = 2. A typed name and variant serve the first point only, so the second instance
  // after FILTER@AMP OUT1 is a plain AMP2. +100 is an offset, but +0 is taken as a name. X@NEW
  // names a module as a whole because there is no module NEW, and in 10 20 30 the third number is
  // the name.
  const struct {
    const char* line;
    int steps;
    QStringList instances;
    // Opening tags of modules that are new or whose attributes changed; empty where the line only
    // places instances.
    QStringList modules;
  } cases[] = {
    {"MODULE AMP (0 0) (10.16 0)",
     2,
     {"<moduleinst name=\"AMP2\" module=\"AMP\" x=\"0\" y=\"0\">",
      "<moduleinst name=\"AMP3\" module=\"AMP\" x=\"10.16\" y=\"0\">"},
     {}},
    {"MODULE AMP2 (0 0)", 1, {"<moduleinst name=\"AMP2-1\" module=\"AMP2\" x=\"0\" y=\"0\">"}, {}},
    {"MODULE FILTER@AMP OUT1 (0 0) (5.08 0)",
     2,
     {"<moduleinst name=\"OUT1\" module=\"AMP\" modulevariant=\"FILTER\" x=\"0\" y=\"0\">",
      "<moduleinst name=\"AMP2\" module=\"AMP\" x=\"5.08\" y=\"0\">"},
     {}},
    {"MODULE filter@amp (0 0)",
     1,
     {"<moduleinst name=\"AMP2\" module=\"AMP\" modulevariant=\"FILTER\" x=\"0\" y=\"0\">"},
     {}},
    {"MODULE AMP +100 R90 (0 0)",
     1,
     {"<moduleinst name=\"AMP2\" module=\"AMP\" x=\"0\" y=\"0\" offset=\"100\" rot=\"R90\">"},
     {}},
    {"MODULE AMP +0 (0 0)", 1, {"<moduleinst name=\"+0\" module=\"AMP\" x=\"0\" y=\"0\">"}, {}},
    {"MODULE AMP Q*", 1, {}, {"<module name=\"AMP\" prefix=\"Q\" dx=\"30.48\" dy=\"20.32\">"}},
    {"MODULE AMP Q* (0 0)",
     2,
     {"<moduleinst name=\"Q1\" module=\"AMP\" x=\"0\" y=\"0\">"},
     {"<module name=\"AMP\" prefix=\"Q\" dx=\"30.48\" dy=\"20.32\">"}},
    {"MODULE 40 AMP", 1, {}, {"<module name=\"AMP\" dx=\"40\" dy=\"20.32\">"}},
    {"MODULE 40 25.4 AMP", 1, {}, {"<module name=\"AMP\" dx=\"40\" dy=\"25.4\">"}},
    {"MODULE NEW (0 0)",
     2,
     {"<moduleinst name=\"NEW1\" module=\"NEW\" x=\"0\" y=\"0\">"},
     {"<module name=\"NEW\" dx=\"30.48\" dy=\"20.32\">"}},
    {"MODULE 1inch 0.5inch NEW", 1, {}, {"<module name=\"NEW\" dx=\"25.4\" dy=\"12.7\">"}},
    {"MODULE X@NEW", 1, {}, {"<module name=\"X@NEW\" dx=\"30.48\" dy=\"20.32\">"}},
    {"MODULE 10 20 30", 1, {}, {"<module name=\"30\" dx=\"10\" dy=\"20\">"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // A fresh window for each line keeps the numbering independent: one line may use up AMP2 and
    // AMP3, and the next expects AMP2 again.
    tModulesWindow w;
    const QString before = w.Xml();
    // The change must still be in the drawing after this call, since the XML read below is
    // compared with the state before it.
    TypeAndCheckUndo(w, QString::fromLatin1(c.line), c.steps);
    EXPECT_TRUE(w.answers.Texts().isEmpty()) << w.answers.Texts().join(QLatin1Char('|')).toStdString();
    const QString after = w.Xml();
    EXPECT_EQ(NewInstances(TopInstances(before), TopInstances(after)), c.instances);
    EXPECT_EQ(NewModules(ModuleTags(before), ModuleTags(after)), c.modules);
  }
}

TEST(ModuleCommand, APortLandingOnANetEndJoinsIt)
{
  // CLK of an instance at (0 -50.8) ends at (20.32 -48.26), where SIG starts.
  tModulesWindow w;
  // CLK lies (20.32 2.54) from the instance's origin, so an origin at (0 -50.8) puts it at y =
  // -50.8 + 2.54 = -48.26.
  TypeAndCheckUndo(w, QStringLiteral("MODULE AMP (0 -50.8)"), 1);
  QString sig;
  // The element text includes the children of the net, which is where the portref is looked for.
  // If no net SIG is found, the string stays empty and the check below fails.
  for (const QString& net : PlacingTest::Elements(w.Xml(), QStringLiteral("net")))
    if (net.startsWith(QStringLiteral("<net name=\"SIG\"")))
      sig = net;
  EXPECT_TRUE(sig.contains(QStringLiteral("<portref moduleinst=\"AMP2\" port=\"CLK\"/>"))) << sig.toStdString();
}

TEST(ModuleCommand, ANewModuleComesWithOneEmptySheet)
{
  tModulesWindow w;
  // The module and its first sheet together make a single undo step. With no point on the line,
  // the command keeps running and waits for a place to put the instance.
  TypeAndCheckUndo(w, QStringLiteral("MODULE NEW"), 1);
  oModule* module = w.module(QStringLiteral("NEW"));
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(module->GetSheetCount(), 1);
  EXPECT_TRUE(module->GetSheet(1)->Empty());
  // The cast gives null both when no command runs and when another one does, so the assertion
  // after it covers the two cases.
  auto* command = dynamic_cast<cCmdModule*>(w.running());
  ASSERT_NE(command, nullptr);
  EXPECT_EQ(command->GetModule(), module);
  EXPECT_NE(command->GetAttached(), nullptr) << "its frame follows the cursor";
}

TEST(ModuleCommand, InchSizesMakeTheFrame)
{
  tModulesWindow w;
  // Numbers without a unit are read in the grid's unit. With inches, the size 2 1.5 becomes 50.8
  // by 38.1 mm, and the points at x = 1 and x = 3 become 25.4 and 76.2 mm.
  w.drawing()->GetSettings().GetGridSnap().Set(unitInch, unitInch, 0.1, unitInch, unitInch, 0.01);
  const QString before = w.Xml();
  // Three steps: one for the new size of AMP and one for each of the two instances.
  TypeAndCheckUndo(w, QStringLiteral("MODULE 2 1.5 AMP (1 1) (3 1)"), 3);
  const QString after = w.Xml();
  EXPECT_EQ(NewModules(ModuleTags(before), ModuleTags(after)),
            QStringList{QStringLiteral("<module name=\"AMP\" dx=\"50.8\" dy=\"38.1\">")});
  EXPECT_EQ(NewInstances(TopInstances(before), TopInstances(after)),
            QStringList({QStringLiteral("<moduleinst name=\"AMP2\" module=\"AMP\" x=\"25.4\" y=\"25.4\">"),
                         QStringLiteral("<moduleinst name=\"AMP3\" module=\"AMP\" x=\"76.2\" y=\"25.4\">")}));
}

TEST(ModuleCommand, RefusedLinesChangeNothing)
{
  // The lines cover a size above the range, below it and with an unknown unit, a bad second size
  // after a good first one, an offset between two hundreds, a surplus word, and characters that
  // names may not hold. In 10 1000.1 the valid width must not be applied on its own, so that line
  // also expects no step. The prefix message quotes the prefix without its star.
  const struct {
    const char* line;
    const char* message;
  } cases[] = {
    {"MODULE X@AMP", "There is no assembly variant 'X' in module 'AMP'."},
    {"MODULE 1001mm AMP", "Invalid size: '1001mm'\n\n(valid range is 0..1000mm)"},
    {"MODULE -1 AMP", "Invalid size: '-1'\n\n(valid range is 0..1000mm)"},
    {"MODULE 5q AMP", "Invalid size: '5q'\n\n(valid range is 0..1000mm)"},
    {"MODULE 10 1000.1 AMP", "Invalid size: '1000.1'\n\n(valid range is 0..1000mm)"},
    {"MODULE AMP +150 (0 0)", "Offset must be a multiple of 100!"},
    {"MODULE AMP A B (0 0)", "Invalid parameter: B"},
    {"MODULE AMP A B* (0 0)", "Invalid parameter: B*"},
    {"MODULE 'A&B'", "Invalid or reserved character '&' in module name: 'A&B'"},
    {"MODULE AMP 'I 1' (0 0)", "Invalid or reserved character ' ' in module instance name: 'I 1'"},
    {"MODULE AMP 'Q&*' (0 0)", "Invalid or reserved character '&' in prefix: 'Q&'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    tModulesWindow w;
    TypeAndCheckUndo(w, QString::fromLatin1(c.line), 0);
    EXPECT_EQ(w.answers.Texts(), QStringList{QString::fromLatin1(c.message)});
    // A refusal ends the command, unlike a taken instance name, after which the command goes on.
    EXPECT_EQ(w.running(), nullptr);
  }
}

TEST(ModuleCommand, AModuleIsNeverPlacedInsideItself)
{
  // The middle case is the indirect one: USER already depends on AMP, so USER inside AMP would
  // close the ring although the two names differ.
  const struct {
    const char* shown;
    const char* line;
    const char* message;
  } cases[] = {
    {"AMP", "MODULE AMP (0 0)",
     "Can't create module instance of AMP in current module AMP.\nThis would lead to a cyclic dependency!"},
    {"AMP", "MODULE USER (0 0)",
     "Can't create module instance of USER in current module AMP.\nThis would lead to a cyclic dependency!"},
    {"USER", "MODULE USER (0 0)",
     "Can't create module instance of USER in current module USER.\nThis would lead to a cyclic dependency!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    tModulesWindow w;
    w.ShowSheet(1, QString::fromLatin1(c.shown));
    // Makes sure that the sheet being edited really belongs to the module; on a top sheet the same
    // lines would be no cycle.
    ASSERT_EQ(w.sheet()->Parent(), w.module(QString::fromLatin1(c.shown)));
    TypeAndCheckUndo(w, QString::fromLatin1(c.line), 0);
    EXPECT_EQ(w.answers.Texts(), QStringList{QString::fromLatin1(c.message)});
  }
}

TEST(ModuleCommand, AModuleItDoesNotDependOnIsPlacedInAModule)
{
  tModulesWindow w;
  w.ShowSheet(1, QStringLiteral("USER"));
  TypeAndCheckUndo(w, QStringLiteral("MODULE AMP2 (0 0)"), 1);
  EXPECT_TRUE(w.answers.Texts().isEmpty());
  // The instance is looked for in the XML of USER itself, because TopInstances covers the top
  // sheet only.
  EXPECT_TRUE(ModuleXml(w.Xml(), QStringLiteral("USER"))
                .contains(QStringLiteral("<moduleinst name=\"AMP2-1\" module=\"AMP2\" x=\"0\" y=\"0\">")));
}

TEST(ModuleCommand, ATakenNameIsDroppedAndTheInstanceNamedAnew)
{
  tModulesWindow w;
  w.ShowAllLayers();
  // The name clash also drops the point that follows on the line. Had (0 0) been used, AMP2 would
  // be taken and the click below would make AMP3.
  w.Type(QStringLiteral("MODULE AMP U1 (0 0)"));
  EXPECT_EQ(w.answers.Texts(), QStringList{QStringLiteral("Name 'U1' already exists!")});
  auto* command = dynamic_cast<cCmdModule*>(w.running());
  ASSERT_NE(command, nullptr) << "the command goes on";
  EXPECT_TRUE(command->GetInstanceName().isEmpty());
  // Taken after the typed line, so that only what the click places counts as new.
  const QStringList before = TopInstances(w.Xml());
  // Clicks are given in drawing units, so the millimetres are multiplied by Mm before the cast to
  // a whole number.
  w.Click(int32_t(25.4 * Mm), 0);
  EXPECT_EQ(NewInstances(before, TopInstances(w.Xml())),
            QStringList{QStringLiteral("<moduleinst name=\"AMP2\" module=\"AMP\" x=\"25.4\" y=\"0\">")});
}

TEST(ModuleCommand, AModuleMadeEarlierOnTheLineStaysWhenALaterCheckFails)
{
  tModulesWindow w;
  // NEW is made and A is accepted as the instance name before B is refused. The step therefore
  // stays at 1, whereas the same surplus word after the existing AMP leaves 0.
  TypeAndCheckUndo(w, QStringLiteral("MODULE NEW A B"), 1);
  EXPECT_EQ(w.answers.Texts(), QStringList{QStringLiteral("Invalid parameter: B")});
  EXPECT_NE(w.module(QStringLiteral("NEW")), nullptr);
}

TEST(ModuleCommand, ClicksPlaceOneInstanceEach)
{
  tModulesWindow w;
  w.ShowAllLayers();
  w.Type(QStringLiteral("MODULE AMP"));
  // Read after the command has started, so the difference below counts the clicks alone.
  const int position = w.undo().GetUndoPosition();
  const QStringList before = TopInstances(w.Xml());
  w.Click(int32_t(25.4 * Mm), 0);
  w.Click(int32_t(-25.4 * Mm), int32_t(50.8 * Mm));
  EXPECT_EQ(w.undo().GetUndoPosition() - position, 2);
  EXPECT_EQ(NewInstances(before, TopInstances(w.Xml())),
            QStringList({QStringLiteral("<moduleinst name=\"AMP2\" module=\"AMP\" x=\"25.4\" y=\"0\">"),
                         QStringLiteral("<moduleinst name=\"AMP3\" module=\"AMP\" x=\"-25.4\" y=\"50.8\">")}));
  // After the second click the command still carries a further instance, ready for a third.
  ASSERT_NE(w.running(), nullptr);
  EXPECT_NE(w.running()->GetAttached(), nullptr);
}

TEST(ModuleCommand, OnlySchematicsInTheDefaultVariantTakeModules)
{
  {
    // The block closes the board window before the schematic window is opened.
    PlacingTest::tPlacingWindow w(wkBoard, "board");
    w.Type(QStringLiteral("MODULE AMP"));
    EXPECT_EQ(w.answers.Texts(), QStringList{QStringLiteral("The Module command can only be used in a schematic!")});
    EXPECT_EQ(w.running(), nullptr);
  }
  tModulesWindow w;
  // The same line places an instance in the other tests; here the chosen variant alone makes it
  // fail.
  w.settings().currentVariant = QStringLiteral("FILTER");
  TypeAndCheckUndo(w, QStringLiteral("MODULE AMP (0 0)"), 0);
  EXPECT_EQ(w.answers.Texts(),
            QStringList{QStringLiteral("The Module command can only be used in the default assembly variant!")});
}

// ---------------------------------------------------------------------------------
// The chooser

QStringList Entries(const QTreeWidget* tree)
{
  // Rows are read from top to bottom, so comparing this list checks the order in the tree too.
  QStringList entries;
  for (int i = 0; i < tree->topLevelItemCount(); ++i)
    entries << tree->topLevelItem(i)->text(0);
  return entries;
}

TEST(ModuleChooser, ListsTheModulesAndOffersANewOne)
{
  tModulesWindow w;
  // The last choice outlives a single dialog and other tests change it. It is set here, before the
  // dialog is built, because the dialog preselects it.
  cMenuSelectModule::LastModule() = QStringLiteral("AMP2");
  cMenuSelectModule dialog(nullptr, w.schematic());
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Select"));
  EXPECT_EQ(dialog.GetDialogName(), QStringLiteral("Dialog.SelectModule"));
  EXPECT_EQ(dialog.GetTree()->headerItem()->text(0), QStringLiteral("Module"));
  EXPECT_EQ(Entries(dialog.GetTree()), QStringList({QStringLiteral("AMP"), QStringLiteral("AMP2"), QStringLiteral("USER")}));
  EXPECT_EQ(dialog.GetCurrentText(), QStringLiteral("AMP2")) << "the last chosen module";
  EXPECT_EQ(dialog.GetModuleName(), QStringLiteral("AMP2"));
  EXPECT_FALSE(dialog.GetPrefixEdit()->isEnabled());
  EXPECT_FALSE(dialog.GetPrefixLabel()->isEnabled());
  // A typed new name takes precedence over the list, where AMP2 is still selected, and it is what
  // enables the prefix field.
  dialog.GetNewEdit()->setText(QStringLiteral("FRESH"));
  EXPECT_TRUE(dialog.GetPrefixEdit()->isEnabled());
  EXPECT_TRUE(dialog.GetPrefixLabel()->isEnabled());
  EXPECT_EQ(dialog.GetModuleName(), QStringLiteral("FRESH"));
  dialog.GetPrefixEdit()->setText(QStringLiteral("F"));
  dialog.show();
  SaveScreenshot(&dialog, QStringLiteral("module_chooser"));
  // The prefix F was entered while a new name was present. Clearing that name must make GetPrefix
  // empty although nothing cleared the prefix field directly.
  dialog.GetNewEdit()->clear();
  EXPECT_EQ(dialog.GetPrefix(), QString()) << "a prefix belongs to a new module only";
}

TEST(ModuleChooser, ANewNameWithPrefixMakesTheModule)
{
  tModulesWindow w;
  cModalDriver driver;
  // The answer has to be queued before the command is typed, since the chooser is modal and holds
  // up the line until it closes. The cast relies on the chooser being the first dialog to open.
  driver.Queue([](QWidget* widget) {
    auto* dialog = static_cast<cMenuSelectModule*>(widget);
    // Name and prefix are typed in lower case on purpose: the module is expected as FRESH with
    // prefix F, and the remembered choice is in upper case as well.
    dialog->GetNewEdit()->setText(QStringLiteral("fresh"));
    dialog->GetPrefixEdit()->setText(QStringLiteral("f"));
    dialog->Ok();
  });
  TypeAndCheckUndo(w, QStringLiteral("MODULE"), 1);
  EXPECT_EQ(driver.Handled(), 1);
  EXPECT_TRUE(ModuleXml(w.Xml(), QStringLiteral("FRESH")).startsWith(QStringLiteral("<module name=\"FRESH\" prefix=\"F\"")));
  EXPECT_EQ(cMenuSelectModule::LastModule(), QStringLiteral("FRESH"));
  ASSERT_NE(w.running(), nullptr);
  EXPECT_NE(w.running()->GetAttached(), nullptr);
}

TEST(ModuleChooser, AListEntryIsPlacedAndCancelEnds)
{
  {
    tModulesWindow w;
    cModalDriver driver;
    driver.Queue([](QWidget* widget) {
      auto* dialog = static_cast<cMenuSelectModule*>(widget);
      // If the entry is missing, value(0) yields a null pointer rather than reading past the end
      // of the list.
      dialog->GetTree()->setCurrentItem(dialog->GetTree()->findItems(QStringLiteral("AMP2"), Qt::MatchExactly).value(0));
      dialog->Ok();
    });
    w.ShowAllLayers();
    const QStringList before = TopInstances(w.Xml());
    // The chooser only supplies the missing module name; the point after it on the line is still
    // used for the placement.
    w.Type(QStringLiteral("MODULE (0 0)"));
    EXPECT_EQ(driver.Handled(), 1);
    EXPECT_EQ(NewInstances(before, TopInstances(w.Xml())),
              QStringList{QStringLiteral("<moduleinst name=\"AMP2-1\" module=\"AMP2\" x=\"0\" y=\"0\">")});
  }
  tModulesWindow w;
  cModalDriver driver;
  // Cancelling must leave no trace: no undo step, no running command and no message.
  driver.Queue([](QWidget* widget) { static_cast<cMenuSelectModule*>(widget)->reject(); });
  TypeAndCheckUndo(w, QStringLiteral("MODULE"), 0);
  EXPECT_EQ(driver.Handled(), 1);
  EXPECT_EQ(w.running(), nullptr);
  EXPECT_TRUE(w.answers.Texts().isEmpty());
}

TEST(ModuleChooser, NoNameIsReported)
{
  PlacingTest::tPlacingWindow w(wkSchematic, "schematic");
  cModalDriver driver;
  // Ok is pressed with no new name typed, so the command gets an empty module name and reports it.
  driver.Queue([](QWidget* widget) { static_cast<cMenuSelectModule*>(widget)->Ok(); });
  w.Type(QStringLiteral("MODULE"));
  EXPECT_EQ(driver.Handled(), 1);
  EXPECT_EQ(w.answers.Texts(), QStringList{QStringLiteral("Module name missing!")});
  EXPECT_EQ(w.running(), nullptr);
}

TEST(ModuleCommand, TheProgramPlacesAModuleFromTheCommandLine)
{
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  const QString schematic = home.filePath(QStringLiteral("modules.sch"));
  // The program's WRITE saves over the file it opened, so it works on a copy and the fixture stays
  // as it is for the other tests.
  ASSERT_TRUE(WriteFileBytes(schematic, ReadFileBytes(ModulesTest::ModulesFixture())));
  const cProcessResult run = commands_test::ExpectRunEnded(
    RunKelvo({QStringLiteral("-C"), QStringLiteral("MODULE 2 1.5 AMP (1 1) (3 1); WRITE; QUIT"), schematic},
             commands_test::HeadlessRunOptions(home.path())));
  EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
  const QString saved = QString::fromUtf8(ReadFileBytes(schematic));
  // The grid here is in millimetres, so the width 2 is stored as 2 and not as 50.8. The height 1.5
  // is too small: CLK lies 2.54 from the origin, and a frame reaching that far to both sides is 2
  // * 2.54 = 5.08 high.
  EXPECT_TRUE(saved.contains(QStringLiteral("<module name=\"AMP\" dx=\"2\" dy=\"5.08\">"))) << "the port CLK needs the height"
    << saved.toStdString();
  EXPECT_TRUE(saved.contains(QStringLiteral("<moduleinst name=\"AMP2\" module=\"AMP\" x=\"1\" y=\"1\">")))
    << saved.toStdString();
  EXPECT_TRUE(saved.contains(QStringLiteral("<moduleinst name=\"AMP3\" module=\"AMP\" x=\"3\" y=\"1\">")))
    << saved.toStdString();
}

} // namespace ModuleTest
