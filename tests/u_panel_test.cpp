// The control panel's services to the rest of the program and its timers: the file
// question asked before a file is touched, the backup timer and what goes with the
// panel.
#include "application/window_cleanup.h"
#include "dialogs/u_text.h"
#include "file_contents.h"
#include "files.h"
#include "message_answers.h"
#include "messages.h"
#include "scoped_setting.h"
#include "u_panel.h"
#include "UI/textwindow.h"
#include "webapi/googleanalytics.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPointer>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QVariantList>

#include <gtest/gtest.h>

namespace {

class PanelServices : public ::testing::Test {
protected:
  void SetUp() override
  {
    CloseEditorWindowsAndPanel();
    ASSERT_TRUE(folder.isValid());
    file = folder.filePath(QStringLiteral("notes.txt"));
    ASSERT_TRUE(WriteFileBytes(file, "first\n"));
  }
  void TearDown() override
  {
    if (window) {
      window->GetEditor()->document()->setModified(false);
      delete window.data();
    }
    CloseEditorWindowsAndPanel();
  }
  // A text window on the file with an unsaved change.
  void OpenModified()
  {
    window = qobject_cast<cTextWindow*>(OpenFileWindow(file, 0, QStringLiteral("first\n"), nullptr));
    ASSERT_TRUE(window);
    window->GetEditor()->append(QStringLiteral("second"));
    ASSERT_TRUE(window->GetEditor()->document()->isModified());
  }

  QTemporaryDir folder;
  QString file;
  QPointer<cTextWindow> window;
  cMessageAnswers answers;
};

TEST_F(PanelServices, WithoutAPanelAFileMayBeUsedWithoutAQuestion)
{
  OpenModified();
  ASSERT_EQ(cControlPanel::Existing(), nullptr);
  EXPECT_TRUE(ConfirmCloseFile(file));
  EXPECT_TRUE(answers.Messages().isEmpty());
}

TEST_F(PanelServices, AModifiedTextWindowIsAskedAndCancelKeepsItOpenAndModified)
{
  ASSERT_NE(cControlPanel::Instance(), nullptr);
  OpenModified();
  answers.Answer(mbCancel);
  EXPECT_FALSE(ConfirmCloseFile(file));
  ASSERT_EQ(answers.Messages().size(), 1);
  EXPECT_TRUE(answers.Contains(QStringLiteral("not saved!"))) << answers.Texts().join(QLatin1Char('|')).toStdString();
  ASSERT_TRUE(window);
  EXPECT_TRUE(window->GetEditor()->document()->isModified());
  EXPECT_EQ(ReadFileBytes(file), QByteArray("first\n")) << "nothing was saved";

  // Answered No the file may be used, and the window still stays.
  answers.Answer(mbNo);
  EXPECT_TRUE(ConfirmCloseFile(file));
  EXPECT_TRUE(window);
  // A file no window shows asks nothing.
  answers.Clear();
  EXPECT_TRUE(ConfirmCloseFile(folder.filePath(QStringLiteral("other.txt"))));
  EXPECT_TRUE(answers.Messages().isEmpty());
}

TEST(PanelBackupTimer, RunsAtTheStoredIntervalAndStopsForZero)
{
  const struct {
    const char* stored;
    bool active;
    int interval;
  } cases[] = {
      {"7", true, 7 * 60000},
      {"0", false, 0},
      {nullptr, true, 5 * 60000},
  };
  for (const auto& c : cases) {
    CloseEditorWindowsAndPanel();
    const cScopedSetting interval{"Option.AutoBackupInterval", c.stored};
    cControlPanel* panel = cControlPanel::Instance();
    QTimer* timer = panel->GetBackupTimer();
    EXPECT_EQ(timer->isActive(), c.active) << (c.stored ? c.stored : "missing");
    if (c.active)
      EXPECT_EQ(timer->interval(), c.interval) << (c.stored ? c.stored : "missing");
    if (!c.stored)
      EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Option.AutoBackupInterval")), QStringLiteral("5"))
        << "the default is stored";
    panel->SetAutoBackupInterval(0);
    EXPECT_FALSE(timer->isActive());
    panel->SetAutoBackupInterval(2);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 2 * 60000);
  }
  CloseEditorWindowsAndPanel();
}

TEST(PanelLifetime, ThePrivateTemporaryFolderGoesWithThePanel)
{
  CloseEditorWindowsAndPanel();
  ASSERT_NE(cControlPanel::Instance(), nullptr);
  const QString root = cTempFolder::Instance().GetRoot();
  ASSERT_TRUE(WriteFileBytes(root + QStringLiteral("/left.txt"), "x"));
  ASSERT_TRUE(QFileInfo(root).isDir());
  CloseEditorWindowsAndPanel();
  EXPECT_FALSE(QFileInfo::exists(root));
  // The next use makes a new one.
  const QString next = cTempFolder::Instance().GetRoot();
  EXPECT_TRUE(QFileInfo(next).isDir());
}

QAction* FindAction(const QWidget* window, const QString& text)
{
  for (QAction* action : window->findChildren<QAction*>())
    if (action->text() == text)
      return action;
  return nullptr;
}

TEST(PanelViewMenu, TheChosenSortOrderIsStoredAndCheckedAgainAtTheNextStart)
{
  CloseEditorWindowsAndPanel();
  const cScopedSetting sort{"ControlPanel.View.Sort", "0"};
  cControlPanel* panel = cControlPanel::Instance();
  QAction* byName = FindAction(panel, QStringLiteral("by &name"));
  QAction* byType = FindAction(panel, QStringLiteral("by &type"));
  ASSERT_TRUE(byName && byType);
  EXPECT_TRUE(byName->isChecked());
  int sorted = 0;
  QObject::connect(panel, &cControlPanel::SortTree, [&] { ++sorted; });
  byType->trigger();
  EXPECT_EQ(sorted, 1);
  EXPECT_EQ(KelvoRc.GetString(QStringLiteral("ControlPanel.View.Sort")), QStringLiteral("1"));
  EXPECT_FALSE(byName->isChecked()) << "one order at a time";
  CloseEditorWindowsAndPanel();

  panel = cControlPanel::Instance();
  int again = 0;
  QObject::connect(panel, &cControlPanel::SortTree, [&] { ++again; });
  EXPECT_TRUE(FindAction(panel, QStringLiteral("by &type"))->isChecked());
  panel->slotCheckState(nullptr);
  EXPECT_EQ(again, 0) << "checking the stored order sorts nothing";
  EXPECT_EQ(KelvoRc.GetString(QStringLiteral("ControlPanel.View.Sort")), QStringLiteral("1"));
  CloseEditorWindowsAndPanel();
}

TEST(PanelViewMenu, RefreshAndExtendedModeReachTheTreeThroughItsOneChannel)
{
  CloseEditorWindowsAndPanel();
  const cScopedSetting extended{"ControlPanel.View.Extended", "1"};
  cControlPanel* panel = cControlPanel::Instance();
  QList<QVariantList> tree;
  QObject::connect(panel, &cControlPanel::UpdateTree,
                   [&](const QString& path, const QString& second, bool a, bool b, bool c) {
                     tree.append(QVariantList{path, second, a, b, c});
                   });
  FindAction(panel, QStringLiteral("&Refresh"))->trigger();
  QAction* mode = FindAction(panel, QStringLiteral("&Extended mode"));
  ASSERT_TRUE(mode);
  EXPECT_TRUE(mode->isChecked());
  mode->trigger();
  EXPECT_EQ(KelvoRc.GetString(QStringLiteral("ControlPanel.View.Extended")), QStringLiteral("0"));
  ASSERT_EQ(tree.size(), 2);
  EXPECT_EQ(tree[0], (QVariantList{QString(), QString(), false, true, false}));
  EXPECT_EQ(tree[1], (QVariantList{QStringLiteral("*"), QString(), false, false, false}));
  CloseEditorWindowsAndPanel();
}

// The sender of the analytics hits never takes the closing one here.
TEST(PanelClosing, AClosingHitThatNeverCompletesDelaysTheCloseOnlyBriefly)
{
  CloseEditorWindowsAndPanel();
  GoogleAnalytics& analytics = GoogleAnalytics::Instance();
  analytics.TakePendingHits();
  analytics.SetEnabled(true);
  QPointer<cControlPanel> panel = cControlPanel::Instance();
  const QStringList opening = analytics.TakePendingHits();
  QElapsedTimer clock;
  clock.start();
  panel->close();
  const qint64 took = clock.elapsed();
  const QStringList hits = analytics.TakePendingHits();
  analytics.SetEnabled(false);
  CloseEditorWindowsAndPanel();
  EXPECT_LT(took, 10000) << "the wait is bounded";
  EXPECT_EQ(opening, (QStringList{QStringLiteral("t=pageview&dp=controlpanel&sc=start"),
                                  QStringLiteral("t=screenview&cd=controlpanel")}));
  EXPECT_TRUE(hits.contains(QStringLiteral("t=pageview&dp=controlpanel&sc=end"))) << hits.join(' ').toStdString();
  EXPECT_FALSE(hits.contains(QStringLiteral("t=pageview&dp=controlpanel&sc=start"))) << "sent once";
}

TEST(PanelClosing, ATakenHitCompletesAndAnalyticsOffCompletesAtOnce)
{
  GoogleAnalytics& analytics = GoogleAnalytics::Instance();
  analytics.TakePendingHits();
  int done = 0;
  analytics.PageViewWithCallback(QStringLiteral("p"), GoogleAnalytics::scNone, [&] { ++done; });
  EXPECT_EQ(done, 1) << "off: at once";
  EXPECT_TRUE(analytics.PendingHits().isEmpty()) << "off: nothing queued";
  analytics.SetEnabled(true);
  analytics.PageViewWithCallback(QStringLiteral("a b"), GoogleAnalytics::scNone, [&] { ++done; });
  EXPECT_EQ(done, 1) << "on: waits for the sender";
  EXPECT_EQ(analytics.TakePendingHits(), QStringList{QStringLiteral("t=pageview&dp=a%20b")});
  EXPECT_EQ(done, 2);
  analytics.TakePendingHits();
  EXPECT_EQ(done, 2) << "a completion runs once";
  analytics.SetEnabled(false);
}

}  // namespace
