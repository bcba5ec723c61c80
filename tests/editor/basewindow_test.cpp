// The main-window base: kinds and their settings prefix, menus, help requests and the
// saved layout.
#include "editor/basewindow.h"
#include "file_contents.h"
#include "help.h"
#include "kelvorc.h"
#include "message_answers.h"

#include <QApplication>
#include <QMenuBar>
#include <QPointer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(BaseWindow, KindsNameTheirSettings)
{
  const struct {
    int kind;
    const char* name;
  } cases[] = {{wkBoard, "Brd"},   {wkCam, "Cam"},       {wkControlPanel, "Epf"}, {wkHelp, "Hlp"},
               {wkLibrary, "Lbr"}, {wkSchematic, "Sch"}, {wkScript, "Scr"},       {wkText, "Txt"},
               {wkUlp, "Ulp"},     {9, ""},              {-1, ""}};
  for (const auto& c : cases)
    EXPECT_EQ(GetWindowKindName(c.kind), QString::fromLatin1(c.name)) << c.kind;
  QPointer<cBaseWindow> window = new cBaseWindow(wkSchematic, QIcon(), 0);
  EXPECT_EQ(window->GetSettingsPrefix(), QStringLiteral("Window.Sch."));
  EXPECT_TRUE(window->testAttribute(Qt::WA_DeleteOnClose));
  window->close();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(window.isNull());
}

TEST(BaseWindow, MenusGoInFrontOfWindowAndAHelpTopicAddsHelp)
{
  const struct {
    int topic;
    QStringList menus;
  } cases[] = {{0, {"&File", "&Edit", "&Window"}}, {12, {"&File", "&Edit", "&Window", "&Help"}}};
  for (const auto& c : cases) {
    cBaseWindow window(wkBoard, QIcon(), c.topic);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.AddMenu(QStringLiteral("&File"));
    window.AddMenu(QStringLiteral("&Edit"));
    QStringList titles;
    for (QAction* action : window.menuBar()->actions())
      titles << action->text();
    EXPECT_EQ(titles, c.menus) << c.topic;
  }
}

TEST(BaseWindow, HelpRequestsGoToTheManualWithTheWindowsOwnTopicForZero)
{
  cHelpSystem helpSystem;
  cMessageAnswers answers;
  QTemporaryDir folder;
  const QString manual = folder.filePath(QStringLiteral("kelvo.htm"));
  QByteArray text = "<body>\n";
  for (int page = 1; page <= 5; ++page)
    text += "<a name=\"" + QByteArray::number(page) + "\">\npage\n";
  ASSERT_TRUE(WriteFileBytes(manual, text + "</body>\n"));
  ShowHelp(0);
  ASSERT_NE(GetHelpWindow(), nullptr);
  GetHelpWindow()->SetHelpFile(manual);

  cBaseWindow window(wkBoard, QIcon(), 4);
  window.setAttribute(Qt::WA_DeleteOnClose, false);
  const struct {
    int context;
    int page;
  } cases[] = {{2, 2}, {-1, 2}, {0, 4}, {5, 5}, {-3, 5}};
  for (const auto& c : cases) {
    window.Help(c.context);
    ASSERT_NE(GetHelpWindow(), nullptr);
    EXPECT_EQ(GetHelpWindow()->GetContent()->GetCurrentPage(), c.page) << c.context;
  }
  delete GetHelpWindow();
  EXPECT_TRUE(answers.Messages().isEmpty());
}

TEST(BaseWindow, LayoutIsSavedUnderTheKindAndShownMaximisedWhenLeftSo)
{
  KelvoRc.RemoveWithPrefix(QStringLiteral("Window.Txt."));
  {
    cBaseWindow window(wkText, QIcon(), 0);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.resize(333, 222);
    window.showMaximized();
    window.SaveLayout();
  }
  EXPECT_FALSE(KelvoRc.GetString(QStringLiteral("Window.Txt.Layout")).isEmpty());
  EXPECT_FALSE(KelvoRc.GetString(QStringLiteral("Window.Txt.Position")).isEmpty());
  cBaseWindow again(wkText, QIcon(), 0);
  again.setAttribute(Qt::WA_DeleteOnClose, false);
  again.RestoreLayout();
  again.ShowRestored();
  EXPECT_TRUE(again.isMaximized());
  cBaseWindow other(wkLibrary, QIcon(), 0);
  other.setAttribute(Qt::WA_DeleteOnClose, false);
  other.RestoreLayout();
  other.ShowRestored();
  EXPECT_FALSE(other.isMaximized());
}
