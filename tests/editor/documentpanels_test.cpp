// The document panels of the editor windows: the closed state kept in the platform's
// store from one window to the next, and floating panels following the focus.
#include "../application/window_cleanup.h"
#include "Document/DocumentManager.h"
#include "Document/DocumentView.h"
#include "commands/commands.h"
#include "editor/documentpanels.h"
#include "editor/editorwindows.h"
#include "message_answers.h"
#include "model/o_drawin.h"
#include "u_ctrl/pulldownmenu.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QPointer>
#include <QSettings>
#include <QString>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

namespace DocumentPanelsTest {

cEditorWindow* NewWindow(const char* type)
{
  cDocumentManager& manager = cDocumentManager::Instance();
  ManagedRef document = manager.CreateNewDocument(manager.FindTypeById(type));
  cEditorWindow* window = nullptr;
  if (QLatin1String(type) == QLatin1String("board"))
    window = new cBoardEditorWindow(document);
  else
    window = new cSchematicEditorWindow(document, 1);
  ClearCommandQueue(window->GetQueue());
  window->show();
  QCoreApplication::processEvents();
  return window;
}

class PanelStates : public ::testing::Test
{
protected:
  void SetUp() override { OpenPanelStateStore()->clear(); }
  void TearDown() override
  {
    CloseEditorWindowsAndPanel();
    OpenPanelStateStore()->clear();
  }
  cMessageAnswers answers;
};

TEST_F(PanelStates, APanelClosedInOneBoardEditorStaysClosedInTheNext)
{
  QPointer<cEditorWindow> first = NewWindow("board");
  DocumentPanelView* filter = first->FindDocumentPanel(QStringLiteral("Selection Filter"));
  ASSERT_TRUE(filter);
  EXPECT_EQ(filter->GetWindowKind(), int(wkBoard));
  EXPECT_FALSE(filter->IsClosed());
  // The close button of its title bar.
  filter->DockClose();
  EXPECT_TRUE(filter->IsClosed());
  delete first.data();
  const QString key = QStringLiteral("Window.Brd.Dock.Selection Filter.");
  EXPECT_EQ(OpenPanelStateStore()->value(key).toString(), QStringLiteral("true"));

  cEditorWindow* next = NewWindow("board");
  filter = next->FindDocumentPanel(QStringLiteral("Selection Filter"));
  ASSERT_TRUE(filter);
  EXPECT_TRUE(filter->IsClosed());
  EXPECT_FALSE(filter->isVisible());
  // The View menu offers the panel's toggle, which shows it again.
  const QList<QAction*> entries = next->GetPulldownMenu()->GetMenu(cPulldownMenu::msView)->actions();
  ASSERT_TRUE(entries.contains(filter->toggleViewAction()));
  filter->toggleViewAction()->trigger();
  QCoreApplication::processEvents();
  EXPECT_TRUE(filter->isVisible());
  EXPECT_FALSE(filter->IsClosed());
  // The other panels were never closed.
  ASSERT_TRUE(next->FindDocumentPanel(QStringLiteral("Inspector")));
  EXPECT_FALSE(next->FindDocumentPanel(QStringLiteral("Inspector"))->IsClosed());
  EXPECT_EQ(next->FindDocumentPanel(QStringLiteral("No such panel")), nullptr);
}

TEST_F(PanelStates, FloatingPanelsFollowTheFocusBetweenWindowsOfTheirKind)
{
  cEditorWindow* board = NewWindow("board");
  cEditorWindow* schematic = NewWindow("schematic");
  ASSERT_FALSE(board->GetDocumentPanels().isEmpty());
  DocumentPanelView* floating = board->GetDocumentPanels().first();
  DocumentPanelView* docked = board->FindDocumentPanel(QStringLiteral("Inspector"));
  ASSERT_TRUE(docked);
  ASSERT_NE(floating, docked);
  floating->setFloating(true);
  floating->show();
  docked->show();
  QCoreApplication::processEvents();
  ASSERT_TRUE(floating->isVisible());
  ASSERT_TRUE(docked->isVisible());

  struct tStep {
    const char* title;
    bool floatingShown;
  };
  const tStep steps[] = {
    {"1 Schematic - amp.sch - KELVO", false},
    {"A dialog", false},
    {"2 Board - amp.brd - KELVO", true},
    {"Control Panel - KELVO", false},
    // A board named after its schematic is still a board.
    {"2 Board - Schematic copy.brd - KELVO", true},
    {"Options", true},
    {"3 Library - parts.lbr - KELVO", false},
    {"", false},
  };
  QWindow focus;
  for (const tStep& step : steps) {
    SCOPED_TRACE(step.title);
    focus.setTitle(QLatin1String(step.title));
    // Every editor window hears of each focus change.
    board->OrganizeDockWindows(&focus);
    schematic->OrganizeDockWindows(&focus);
    QCoreApplication::processEvents();
    EXPECT_EQ(floating->isVisible(), step.floatingShown);
    EXPECT_TRUE(docked->isVisible());
  }
  // The schematic's own docked panels stay with their window whoever has the focus.
  for (DocumentPanelView* panel : schematic->GetDocumentPanels())
    EXPECT_EQ(panel->GetWindowKind(), int(wkSchematic));
  focus.setTitle(QStringLiteral("2 Board - amp.brd - KELVO"));
  board->OrganizeDockWindows(&focus);
  EXPECT_TRUE(floating->isVisible());
  EXPECT_EQ(GetFocusKindOfTitle(QStringLiteral("Board Schematic")), int(wkBoard));
  EXPECT_EQ(GetFocusKindOfTitle(QStringLiteral("board")), -1);
}

} // namespace DocumentPanelsTest
