// The control panel's Directories and Backup / Locking dialogs, driven through their
// controls: the folder lists shown and stored, Browse into the last focused field, the
// SPICE models fallback, the backup timer and file locking of the open windows.
#include "../../application/window_cleanup.h"
#include "Document/Document.h"
#include "Document/DocumentManager.h"
#include "commands/commands.h"
#include "dialog_driver.h"
#include "filelocation.h"
#include "files.h"
#include "kelvorc.h"
#include "message_answers.h"
#include "screenshot.h"
#include "UI/ControlPanel/u_panel.h"
#include "UI/ControlPanel/u_panel_options.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

// These are the endings of the "Directories." keys and also the names by which GetField finds a
// field. SetUp saves and clears one key for each entry, so a kind missing here would carry its
// stored value from one test into the next and spoil the checks for defaults.
const char* const PathKinds[] = {"Lbr", "Dbl", "Dru", "Ulp", "Scr", "Cam", "Epf", "Sim", "SimModels"};

// Keeps the keys of both dialogs as they were and starts each test without them.
class PanelOptionDialogs : public ::testing::Test {
protected:
  void SetUp() override
  {
    // Closing comes before the keys are cleared and the panel is fetched, so each test begins with
    // the panel it gets here and with none of the listed settings stored.
    CloseEditorWindowsAndPanel();
    QStringList keys = {QStringLiteral("Directories.UseSystemDirs"), QStringLiteral("Option.MaxBackupLevel"),
                        QStringLiteral("Option.AutoBackupInterval"), QStringLiteral("Option.FileLocking")};
    for (const char* kind : PathKinds)
      keys << QStringLiteral("Directories.") + QLatin1String(kind);
    for (const QString& key : keys) {
      // The value is read before the key is removed. The had flag is stored beside it because a
      // missing key and a key holding an empty text must be told apart: TearDown removes the one
      // and writes the other back.
      saved.append({key, KelvoRc.Contains(key), KelvoRc.GetString(key)});
      KelvoRc.Remove(key);
    }
    panel = cControlPanel::Instance();
  }
  void TearDown() override
  {
    // The chooser is set through a static function, so it outlasts the dialog. The Browse tests
    // install lambdas that refer to their own local variables, and those are gone by now.
    cOptionsDirectories::SetFolderChooser(nullptr);
    CloseEditorWindowsAndPanel();
    // The settings are put back after the windows are closed, so a value written during closing
    // cannot replace the saved one.
    for (const tSaved& entry : saved)
      if (entry.had)
        KelvoRc.Set(entry.key, entry.value);
      else
        KelvoRc.Remove(entry.key);
  }
  // The fields show paths with the platform's separators while the keys hold "/". Texts put into
  // or compared with a field go through here; texts compared with KelvoRc do not. On Linux both
  // forms are the same.
  static QString Native(const QString& text) { return QDir::toNativeSeparators(text); }
  // The focus as the keyboard would give it, whether or not the window is active.
  static void Focus(QWidget* field)
  {
    // Qt delivers a FocusIn event from setFocus only when the window is active, which a test run
    // does not guarantee, so the event is also sent by hand. In an active window the field can
    // therefore receive it twice. sendEvent is synchronous, so the field has handled it when this
    // returns.
    field->setFocus(Qt::TabFocusReason);
    QFocusEvent event(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(field, &event);
  }

  struct tSaved {
    QString key;
    bool had;
    QString value;
  };
  QList<tSaved> saved;
  cControlPanel* panel = nullptr;
  cMessageAnswers answers;
};

TEST_F(PanelOptionDialogs, EmptySettingsShowTheDefaultsAndStoreOnlyTheExamplesSwitch)
{
  const struct {
    const char* kind;
    const char* shown;
  } defaults[] = {
      {"Lbr", "$HOME/KELVO/libraries"}, {"Dbl", "$HOME/KELVO/design blocks"}, {"Dru", "$HOME/KELVO/design rules"},
      {"Ulp", "$HOME/KELVO/ulps"},      {"Scr", "$HOME/KELVO/scripts"},       {"Cam", "$HOME/KELVO/cam"},
      {"Epf", "$HOME/KELVO/projects"},  {"Sim", "$ZAZEREDA/ngspice/bin"},     {"SimModels", "$HOME/KELVO/spice"},
  };
  cModalDriver driver;
  // The handler is queued before the slot is called because the slot opens the dialog modally and
  // comes back only once it is closed. The handler therefore has to end with a click on a closing
  // button. The check of Handled() afterwards proves that the dialog appeared and these
  // expectations ran.
  driver.Queue([&defaults](QWidget* widget) {
    auto* dialog = qobject_cast<cOptionsDirectories*>(widget);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Directories"));
    for (const auto& entry : defaults)
      EXPECT_EQ(dialog->GetField(QLatin1String(entry.kind))->text(), Native(QLatin1String(entry.shown))) << entry.kind;
    EXPECT_TRUE(dialog->GetExamplesBox()->isChecked());
    // The first field has the focus from the start, so Browse has a target even when the user has
    // not entered a field yet.
    EXPECT_EQ(cFocusedLineEdit::LastFocused(), dialog->GetField(QStringLiteral("Lbr")));
    ClickButton(dialog, QStringLiteral("Cancel"));
  });
  panel->slotOptionsDirectories();
  EXPECT_EQ(driver.Handled(), 1);
  // SetUp removed this key and the dialog was left with Cancel, yet it is stored as "1": opening
  // the dialog is enough to write the switch, while the folder lists wait for OK.
  EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Directories.UseSystemDirs")), QStringLiteral("1"));
  for (const char* kind : PathKinds)
    EXPECT_FALSE(KelvoRc.Contains(QStringLiteral("Directories.") + QLatin1String(kind))) << kind;
}

TEST_F(PanelOptionDialogs, BrowseAddsToTheLastFocusedField)
{
  // The choices are built from the expanded home folder, because a folder dialog returns real
  // paths. Browse has to turn them back: home + "/programs" becomes "$HOME/programs", but home +
  // "x/cam" stays whole, since the match would end in the middle of a folder name.
  const QString home = ExpandPathVariables(QStringLiteral("$HOME"));
  const struct {
    const char* name;
    const char* kind;
    QString before;
    QString chosen;
    QString after;
    // When true, the Browse button takes the focus before the click, as it does when the user tabs
    // to it. The path must still go to the field that was focused before, so the widget with the
    // current focus is not the one to ask.
    bool focusMovesOn;
  } cases[] = {
      {"already listed once unexpanded", "Lbr", "$HOME/KELVO/libraries", home + "/KELVO/libraries",
       "$HOME/KELVO/libraries", false},
      {"the simulator's folder is replaced", "Sim", "$ZAZEREDA/ngspice/bin", "/opt/ngspice/bin", "/opt/ngspice/bin",
       false},
      {"appended after the focus went to a button", "Scr", "$HOME/KELVO/scripts", "/srv/scripts",
       "$HOME/KELVO/scripts;/srv/scripts", true},
      {"an empty field takes the path alone", "Ulp", "", home + "/programs", "$HOME/programs", false},
      {"a longer name beside the home is no home", "Cam", "", home + "x/cam", home + "x/cam", false},
      {"cancelled", "Dru", "$HOME/KELVO/design rules", QString(), "$HOME/KELVO/design rules", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QString start;
    // A new chooser is installed each round because the lambda refers to this round's start and c.
    cOptionsDirectories::SetFolderChooser([&](QWidget*, const QString&, const QString& folder) {
      start = folder;
      // The null text of the "cancelled" case stands for a folder dialog that was dismissed, and
      // the field must then keep its text.
      return c.chosen;
    });
    cModalDriver driver;
    driver.Queue([&c](QWidget* widget) {
      auto* dialog = qobject_cast<cOptionsDirectories*>(widget);
      ASSERT_TRUE(dialog);
      cFocusedLineEdit* field = dialog->GetField(QLatin1String(c.kind));
      field->setText(Native(c.before));
      Focus(field);
      QPushButton* browse = nullptr;
      for (QPushButton* button : dialog->findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("&Browse..."))
          browse = button;
      ASSERT_TRUE(browse);
      if (c.focusMovesOn)
        browse->setFocus(Qt::TabFocusReason);
      // Clicking the button, instead of calling Browse(), also tests its connection. The chooser
      // returns at once without showing a window, so the field has its new text on the next line.
      browse->click();
      EXPECT_EQ(field->text(), Native(c.after));
      ClickButton(dialog, QStringLiteral("Cancel"));
    });
    panel->slotOptionsDirectories();
    EXPECT_EQ(driver.Handled(), 1);
    // Browsing begins in the same expanded folder for every case, whatever the field holds, even
    // for the simulator's folder outside it and for an empty field.
    EXPECT_EQ(start, home + QStringLiteral("/KELVO"));
  }
}

TEST_F(PanelOptionDialogs, BrowseNamesTheFieldItAddsTo)
{
  QString caption;
  // The title must carry the label of the focused field, "SPICE Models", and not its key
  // "SimModels". Returning an empty text ends the browsing as a cancel would, so only the title
  // matters here.
  cOptionsDirectories::SetFolderChooser([&caption](QWidget*, const QString& title, const QString&) {
    caption = title;
    return QString();
  });
  cModalDriver driver;
  driver.Queue([](QWidget* widget) {
    auto* dialog = qobject_cast<cOptionsDirectories*>(widget);
    ASSERT_TRUE(dialog);
    Focus(dialog->GetField(QStringLiteral("SimModels")));
    dialog->Browse();
    ClickButton(dialog, QStringLiteral("Cancel"));
  });
  panel->slotOptionsDirectories();
  EXPECT_EQ(caption, QStringLiteral("Add directory for SPICE Models"));
}

TEST_F(PanelOptionDialogs, SetToDefaultsThenCancelLeavesTheKeys)
{
  // A value that differs from the default is needed; otherwise neither the reset of the field nor
  // the survival of the key would show.
  KelvoRc.Set(QStringLiteral("Directories.Lbr"), QStringLiteral("/mine/libraries"));
  cModalDriver driver;
  driver.Queue([](QWidget* widget) {
    auto* dialog = qobject_cast<cOptionsDirectories*>(widget);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->GetField(QStringLiteral("Lbr"))->text(), Native(QStringLiteral("/mine/libraries")));
    ClickButton(dialog, QStringLiteral("&Set to defaults"));
    // The button changes only the texts in the fields. Nothing is stored until OK, so the key
    // below still holds the user's folder and the key for "Dbl" is still missing.
    EXPECT_EQ(dialog->GetField(QStringLiteral("Lbr"))->text(), Native(QStringLiteral("$HOME/KELVO/libraries")));
    ClickButton(dialog, QStringLiteral("Cancel"));
  });
  panel->slotOptionsDirectories();
  EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Directories.Lbr")), QStringLiteral("/mine/libraries"));
  EXPECT_FALSE(KelvoRc.Contains(QStringLiteral("Directories.Dbl")));
}

// OK stores every field in "/" form, one models folder that exists or the user's own,
// and makes the tree rebuild its top-level entries.
TEST_F(PanelOptionDialogs, OkStoresTheListsAndFallsBackToTheUsersModelsFolder)
{
  QTemporaryDir models;
  ASSERT_TRUE(models.isValid());
  // The "two folders" case names the same existing folder twice. Each part would pass on its own,
  // so the fallback shows that the field accepts a single folder and no list.
  const struct {
    const char* name;
    QString field;
    QString stored;
  } cases[] = {
      {"an existing folder", models.path(), models.path()},
      {"a missing folder", models.path() + QStringLiteral("/gone"), QStringLiteral("$HOME/KELVO/spice")},
      {"two folders", models.path() + QLatin1Char(';') + models.path(), QStringLiteral("$HOME/KELVO/spice")},
      {"nothing", QString(), QStringLiteral("$HOME/KELVO/spice")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int rebuilt = 0;
    // Only the path "*" counts, as other paths ask for less than a rebuild of the whole tree. The
    // connection is cut after the slot returns because rebuilt lives for one round, while the
    // panel lives on.
    const QMetaObject::Connection tree = QObject::connect(
        panel, &cControlPanel::UpdateTree, panel,
        [&rebuilt](const QString& path) { rebuilt += path == QLatin1String("*") ? 1 : 0; });
    cModalDriver driver;
    driver.Queue([&c](QWidget* widget) {
      auto* dialog = qobject_cast<cOptionsDirectories*>(widget);
      ASSERT_TRUE(dialog);
      dialog->GetField(QStringLiteral("SimModels"))->setText(Native(c.field));
      dialog->GetField(QStringLiteral("Scr"))->setText(Native(QStringLiteral("/a/scripts;$HOME/more scripts")));
      dialog->GetExamplesBox()->click();
      ClickButton(dialog, QStringLiteral("OK"));
    });
    panel->slotOptionsDirectories();
    QObject::disconnect(tree);
    EXPECT_EQ(rebuilt, 1);
    EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Directories.SimModels")), c.stored);
    EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Directories.Scr")), QStringLiteral("/a/scripts;$HOME/more scripts"));
    EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Directories.Epf")), QStringLiteral("$HOME/KELVO/projects"));
    EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Directories.UseSystemDirs")), QStringLiteral("0"));
    // The click in the handler toggles the box, so each round relies on the box starting checked.
    // If "0" stayed stored, the next round would open unchecked and the click would store "1".
    KelvoRc.Remove(QStringLiteral("Directories.UseSystemDirs"));
  }
}

// The timer restarts only for an interval other than the one the dialog opened with.
TEST_F(PanelOptionDialogs, TheBackupTimerFollowsOnlyAChangedInterval)
{
  // The dialog opens with 5 minutes because the key is removed in each round. Typing 0 and then 5
  // ends at the opening value, so the stopped timer stays stopped, although the value changed on
  // the way. Typing 12 differs and starts the timer with 12 * 60000 = 720000 ms.
  const struct {
    const char* name;
    QList<int> typed;
    int level;
    bool activeAfter;
    int periodAfter;
    const char* stored;
  } cases[] = {
      {"off", {0}, 9, false, 0, "0"},
      {"changed and back", {0, 5}, 9, false, 0, "5"},
      {"longer", {12}, 9, true, 12 * 60000, "12"},
      {"only the level", {}, 3, false, 0, "5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KelvoRc.Remove(QStringLiteral("Option.AutoBackupInterval"));
    KelvoRc.Remove(QStringLiteral("Option.MaxBackupLevel"));
    // Stopped, so that a restart shows.
    panel->GetBackupTimer()->stop();
    cModalDriver driver;
    QString offText;
    driver.Queue([&c, &offText](QWidget* widget) {
      auto* dialog = qobject_cast<cBackupDialog*>(widget);
      ASSERT_TRUE(dialog);
      EXPECT_EQ(dialog->GetIntervalBox()->value(), 5);
      for (int minutes : c.typed) {
        dialog->GetIntervalBox()->setValue(minutes);
        // The text for zero has to be read at this moment: in the "changed and back" case the next
        // value replaces it, and after OK the dialog is gone.
        if (minutes == 0)
          offText = dialog->GetIntervalBox()->text();
      }
      dialog->GetLevelBox()->setValue(c.level);
      ClickButton(dialog, QStringLiteral("OK"));
    });
    panel->slotOptionsBackup();
    EXPECT_EQ(driver.Handled(), 1);
    if (c.typed.contains(0))
      EXPECT_EQ(offText, QStringLiteral("off"));
    EXPECT_EQ(panel->GetBackupTimer()->isActive(), c.activeAfter);
    if (c.activeAfter)
      EXPECT_EQ(panel->GetBackupTimer()->interval(), c.periodAfter);
    // The interval is written on OK even when it was not changed: the key was removed before the
    // dialog opened, and "5" is there afterwards.
    EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Option.AutoBackupInterval")), QLatin1String(c.stored));
    EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Option.MaxBackupLevel")), QString::number(c.level));
    EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Option.FileLocking")), QStringLiteral("0"));
  }
}

TEST_F(PanelOptionDialogs, TheSamePeriodDoesNotRestartARunningTimer)
{
  QTimer* timer = panel->GetBackupTimer();
  panel->SetAutoBackupInterval(5);
  ASSERT_TRUE(timer->isActive());
  // The timer starts at 300000 ms. Waiting until less than 299960 ms remain makes a restart
  // visible, because it would lift the remaining time above the value read next.
  ProcessEventsUntil([timer] { return timer->remainingTime() < 5 * 60000 - 40; }, 2000);
  const int before = timer->remainingTime();
  ASSERT_LT(before, 5 * 60000 - 40);
  panel->SetAutoBackupInterval(5);
  EXPECT_LE(timer->remainingTime(), before);
  // Six minutes are 360000 ms, so more than 300000 ms remaining can only come from a timer started
  // with the new period.
  panel->SetAutoBackupInterval(6);
  EXPECT_GT(timer->remainingTime(), 5 * 60000);
}

TEST_F(PanelOptionDialogs, TheProjectFlagIsEditedInPlaceAndCancelKeepsIt)
{
  for (const bool accept : {false, true}) {
    SCOPED_TRACE(accept ? "OK" : "Cancel");
    // The flag is set again in each round so that the click always turns it from true to false.
    // With Cancel it stays true and with OK it becomes false, which is why the expected value is
    // !accept.
    panel->SetAutoSaveProject(true);
    cModalDriver driver;
    driver.Queue([accept](QWidget* widget) {
      auto* dialog = qobject_cast<cBackupDialog*>(widget);
      ASSERT_TRUE(dialog);
      EXPECT_TRUE(dialog->GetProjectBox()->isChecked());
      dialog->GetProjectBox()->click();
      ClickButton(dialog, accept ? QStringLiteral("OK") : QStringLiteral("Cancel"));
    });
    panel->slotOptionsBackup();
    EXPECT_EQ(panel->IsAutoSaveProject(), !accept);
  }
}

TEST_F(PanelOptionDialogs, LockingSwitchedOnReachesEveryOpenWindow)
{
  // The folder is declared before the windows, so it is removed after them even when an assertion
  // ends the test early.
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  std::vector<std::unique_ptr<cEditorWindow>> windows;
  QStringList locks;
  for (const char* name : {"first.brd", "second.brd"}) {
    const QString path = folder.filePath(QLatin1String(name));
    ASSERT_TRUE(QFile::copy(QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/design.brd"), path));
    const ManagedRef document =
        cDocumentManager::Instance().OpenDocument(path.toStdString(), cFileLocation(), odEditorMode);
    ASSERT_TRUE(document);
    windows.push_back(std::make_unique<cEditorWindow>(wkBoard));
    windows.back()->SetDocument(document);
    ClearCommandQueue(windows.back()->GetQueue());
    // The lock file lies beside the drawing, with a dot in front and ".lck" behind the full name:
    // "first.brd" gives ".first.brd.lck".
    locks << folder.filePath(QStringLiteral(".%1.lck").arg(QLatin1String(name)));
  }
  // Opening with locking off must leave no lock files, or finding them later would not prove that
  // the dialog made them.
  for (const QString& lock : locks)
    ASSERT_FALSE(QFileInfo::exists(lock));
  cModalDriver driver;
  // The files are looked for inside the handler, right after the click on OK and before the slot
  // has returned. This shows that accepting the dialog itself locks the windows, and not some step
  // that follows it.
  bool lockedBeforeAcceptEnded = false;
  driver.Queue([&](QWidget* widget) {
    auto* dialog = qobject_cast<cBackupDialog*>(widget);
    ASSERT_TRUE(dialog);
    dialog->GetLockingBox()->click();
    ClickButton(dialog, QStringLiteral("OK"));
    lockedBeforeAcceptEnded = QFileInfo::exists(locks[0]) && QFileInfo::exists(locks[1]);
  });
  panel->slotOptionsBackup();
  EXPECT_TRUE(lockedBeforeAcceptEnded);
  EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Option.FileLocking")), QStringLiteral("1"));
  // And off again: the windows give their locks up.
  driver.Queue([](QWidget* widget) {
    auto* dialog = qobject_cast<cBackupDialog*>(widget);
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->GetLockingBox()->isChecked());
    dialog->GetLockingBox()->click();
    ClickButton(dialog, QStringLiteral("OK"));
  });
  panel->slotOptionsBackup();
  EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Option.FileLocking")), QStringLiteral("0"));
  for (const QString& lock : locks)
    EXPECT_FALSE(QFileInfo::exists(lock)) << lock.toStdString();
  EXPECT_TRUE(answers.Messages().isEmpty()) << answers.Texts().join('|').toStdString();
  windows.clear();
  KelvoRc.Set(QStringLiteral("Option.FileLocking"), QStringLiteral("0"));
}

TEST_F(PanelOptionDialogs, Screenshots)
{
  {
    cOptionsDirectories dialog(panel);
    EXPECT_GT(CountInk(SaveScreenshot(&dialog, QStringLiteral("options_directories"))), 1000);
  }
  // The dialog gets a pointer to this flag and edits it in place, so the flag is declared first
  // and outlives the dialog.
  bool project = true;
  cBackupDialog dialog(panel, &project);
  EXPECT_GT(CountInk(SaveScreenshot(&dialog, QStringLiteral("options_backup"))), 500);
}

}  // namespace
