// The sheet strip of the schematic editor's "Sheets" panel: its items and labels, the
// command texts of its actions, where a dragged sheet would go, and when the
// miniatures are rendered.
#include "../application/window_cleanup.h"
#include "Document/DocumentManager.h"
#include "UI/DocumentSheetsView.h"
#include "commands/commands.h"
#include "editor/displaydevice.h"
#include "editor/drawwindow.h"
#include "editor/editorwindows.h"
#include "editor/palettes.h"
#include "editor/thumbnails.h"
#include "file_contents.h"
#include "message_answers.h"
#include "model/o_drawin.h"
#include "model/o_module.h"
#include "model/o_schema.h"
#include "model/o_sheet.h"
#include "scoped_setting.h"
#include "screenshot.h"
#include "UI/ControlPanel/u_panel.h"

#include <QAction>
#include <QCoreApplication>
#include <QDropEvent>
#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace ThumbnailsTest {

// A schematic of main sheets and one module with sheets, shown on sheet 1, and the
// strip of its panel.
struct tStrip {
  tStrip(int mainSheets, const QString& moduleName, int moduleSheets)
  {
    cDocumentManager& manager = cDocumentManager::Instance();
    ManagedRef document = manager.CreateNewDocument(manager.FindTypeById("schematic"));
    oSchematic* schematic = document->GetDrawing()->GetSchematic();
    for (int i = schematic->GetSheetCount(); i < mainSheets; ++i)
      schematic->Add(new oSheet(nullptr));
    if (moduleSheets > 0) {
      auto* module = new oModule(schematic);
      module->SetName(moduleName);
      schematic->Add(module);
      for (int i = 0; i < moduleSheets; ++i)
        module->Add(new oSheet(nullptr));
    }
    window = new cSchematicEditorWindow(document, 1);
    ClearCommandQueue(window->GetQueue());
    window->resize(900, 700);
    auto* panel = qobject_cast<cDocumentSheetsView*>(window->FindDocumentPanel(QStringLiteral("Sheets")));
    strip = panel ? panel->GetThumbnails() : nullptr;
    if (strip) {
      QObject::connect(strip, &cThumbnails::Command, &context, [this](const QString& text) { told << text; });
      strip->resize(250, 700);
    }
  }
  ~tStrip() { CloseEditorWindowsAndPanel(); }

  QStringList Labels() const
  {
    QStringList labels;
    for (int i = 0; i < strip->count(); ++i)
      labels << strip->item(i)->text();
    return labels;
  }
  QStringList Commands()
  {
    QStringList texts;
    texts.swap(told);
    return texts;
  }
  // The entry of the context menu for a click at the row's item.
  QAction* MenuEntry(QMenu* menu, const QString& text) const
  {
    for (QAction* action : menu->actions())
      if (action->text() == text)
        return action;
    return nullptr;
  }
  QPoint ItemCentre(int row) const { return strip->visualItemRect(strip->item(row)).center(); }
  // Makes the row current without a command, then triggers the entry of its context
  // menu; false when the menu has no such entry or it is disabled.
  bool TriggerEntry(int row, const char* entry)
  {
    strip->blockSignals(true);
    strip->setCurrentRow(row);
    strip->blockSignals(false);
    std::unique_ptr<QMenu> menu(strip->CreateContextMenu(ItemCentre(row)));
    QAction* action = MenuEntry(menu.get(), QLatin1String(entry));
    if (!action || !action->isEnabled())
      return false;
    action->trigger();
    return true;
  }
  // Lets the zero-delay ticks render what waits.
  void RenderPending()
  {
    for (int i = 0; i < 100 && !cThumbnails::GetScheduledSheets().isEmpty(); ++i)
      QCoreApplication::processEvents();
  }

  cMessageAnswers answers;
  QPointer<cSchematicEditorWindow> window;
  cThumbnails* strip = nullptr;
  QStringList told;
  QObject context;
};

TEST(Thumbnails, RowsStandForTheMainSheetsAndThenEachModulesSheets)
{
  tStrip s(2, QStringLiteral("MOD"), 3);
  ASSERT_TRUE(s.strip);
  EXPECT_EQ(s.Labels(), QStringList({"1", "2", "MOD: 1", "MOD: 2", "MOD: 3"}));
  struct tCase {
    int row;
    const char* sheet;
  };
  const tCase cases[] = {{0, ".s1"}, {1, ".s2"}, {2, "MOD.m1"}, {3, "MOD.m2"}, {4, "MOD.m3"}, {6, "MOD.m5"}};
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.row);
    EXPECT_EQ(s.strip->SheetOfRow(c.row).ToString(), QLatin1String(c.sheet));
    if (c.row < 5)
      EXPECT_EQ(s.strip->RowOfSheet(s.strip->SheetOfRow(c.row)), c.row);
  }
  EXPECT_EQ(s.strip->RowOfSheet(cSheetID(4, QStringLiteral("MOD"))), -1);
  // The sheet the editor shows is current.
  EXPECT_EQ(s.strip->currentRow(), 0);

  // A description gives the label its first line and the tooltip the whole text.
  oSheet* second = s.window->GetDrawing()->GetSchematic()->GetSheet(2);
  second->SetDescription(QStringLiteral("<b>Power</b>\nsupply"));
  s.window->EmitSheetOrganisation(SheetChanged, cSheetID(2, QString()), cSheetID());
  EXPECT_EQ(s.strip->item(1)->text(), QStringLiteral("2: Power"));
  EXPECT_EQ(s.strip->item(1)->toolTip(), QStringLiteral("<html><b>Power</b>\nsupply</html>"));
  EXPECT_TRUE(s.strip->item(0)->toolTip().isEmpty());

  // A sheet shown by the editor is selected without a command of the strip.
  s.Commands();
  ASSERT_TRUE(s.window->EditSheet(cSheetID(2, QStringLiteral("MOD")), false, true));
  EXPECT_EQ(s.strip->currentRow(), 3);
  EXPECT_TRUE(s.Commands().isEmpty());
}

TEST(Thumbnails, ActionsOfTheUserBecomeCommandTexts)
{
  tStrip s(3, QStringLiteral("O'K"), 2);
  ASSERT_TRUE(s.strip);
  struct tCase {
    int row;
    const char* entry;
    const char* command;
  };
  const tCase cases[] = {
    {0, "&New", "Edit .s999"},
    {3, "&New", "Edit O'K.m999"},
    {1, "&Remove", "Remove .s2"},
    {4, "&Remove", "Remove O'K.m2"},
    {0, "&Description", "Description"},
    // The module's name stays one word on the command line.
    {3, "Properties", "Info 'O''K.mod'"},
    {3, "Remove &Module", "Remove 'O''K.mod'"},
    {4, "Re&name Module", "Rename 'O''K.mod'"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.row).arg(QLatin1String(c.entry)).toStdString());
    ASSERT_TRUE(s.TriggerEntry(c.row, c.entry));
    EXPECT_EQ(s.Commands(), QStringList(QLatin1String(c.command)));
  }
  // Main sheets have no module entries.
  s.strip->blockSignals(true);
  s.strip->setCurrentRow(1);
  s.strip->blockSignals(false);
  std::unique_ptr<QMenu> menu(s.strip->CreateContextMenu(s.ItemCentre(1)));
  QStringList entries;
  for (QAction* action : menu->actions())
    entries << action->text();
  EXPECT_EQ(entries, QStringList({"&New", "&Remove", "&Description"}));

  // A click on another row switches sheets; the row the editor shows says nothing.
  s.strip->slotCurrentChanged(0);
  EXPECT_TRUE(s.Commands().isEmpty());
  s.strip->setCurrentRow(2);
  EXPECT_EQ(s.Commands(), QStringList("Edit .s3"));
}

// The words the window's queue holds up to the first end of line.
QStringList QueuedWords(cEditorWindow& window)
{
  QStringList words;
  CommandQueue& queue = window.GetQueue();
  for (int i = 0; i < queue.Count(); ++i) {
    const cEvent* entry = queue.At(i);
    if (entry->code == evEndOfLine || entry->code == evEndOfCommand) {
      words << QStringLiteral("<end>");
      break;
    }
    words << (entry->GetText().isNull() ? QString::number(entry->code) : entry->GetText());
  }
  return words;
}

TEST(Thumbnails, AStripCommandReachesTheWindowsQueueAsTyped)
{
  tStrip s(3, QStringLiteral("MOD"), 2);
  ASSERT_TRUE(s.strip);
  struct tCase {
    int row;
    const char* entry; // none: a click on the row
    QStringList words;
  };
  const tCase cases[] = {
    {2, nullptr, {"EDIT", ".s3", "<end>"}},
    {4, "&Remove", {"REMOVE", "MOD.m2", "<end>"}},
    {0, "&New", {"EDIT", ".s999", "<end>"}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.row);
    ClearCommandQueue(s.window->GetQueue());
    if (c.entry)
      ASSERT_TRUE(s.TriggerEntry(c.row, c.entry));
    else
      s.strip->setCurrentRow(c.row);
    // The command word is queued as its command code, the way the command line queues it.
    QStringList expected = c.words;
    const int code = GetCommandCode(expected[0]);
    ASSERT_NE(code, 0);
    expected[0] = QString::number(code);
    EXPECT_EQ(QueuedWords(*s.window), expected);
  }
  ClearCommandQueue(s.window->GetQueue());
}

TEST(Thumbnails, ANullDocumentEmptiesTheStrip)
{
  tStrip s(3, QStringLiteral("MOD"), 2);
  ASSERT_TRUE(s.strip);
  ASSERT_EQ(s.strip->count(), 5);
  auto* panel = qobject_cast<cDocumentSheetsView*>(s.window->FindDocumentPanel(QStringLiteral("Sheets")));
  ASSERT_TRUE(panel);
  IDesignDocument* document = panel->GetDocument();
  ASSERT_TRUE(document);
  panel->SetDocument(nullptr);
  EXPECT_EQ(s.strip->count(), 0);
  EXPECT_EQ(s.strip->GetDrawing(), nullptr);
  // Nothing is left to render, and a palette change finds no drawing to restyle.
  s.RenderPending();
  EXPECT_TRUE(cThumbnails::GetScheduledSheets().isEmpty());
  s.window->EmitSheetOrganisation(SheetChanged, cSheetID(1, QString()), cSheetID());
  EXPECT_EQ(s.strip->count(), 0);
  // The document comes back with all its sheets.
  panel->SetDocument(document);
  EXPECT_EQ(s.strip->count(), 5);
}

TEST(Thumbnails, ASingleSheetCannotBeRemoved)
{
  tStrip s(1, QString(), 0);
  ASSERT_TRUE(s.strip);
  ASSERT_EQ(s.strip->count(), 1);
  std::unique_ptr<QMenu> menu(s.strip->CreateContextMenu(s.ItemCentre(0)));
  ASSERT_TRUE(s.MenuEntry(menu.get(), QStringLiteral("&Remove")));
  EXPECT_FALSE(s.MenuEntry(menu.get(), QStringLiteral("&Remove"))->isEnabled());
  // Besides the items there is nothing to remove either.
  tStrip two(2, QString(), 0);
  ASSERT_TRUE(two.strip);
  menu.reset(two.strip->CreateContextMenu(QPoint(-5, -5)));
  ASSERT_TRUE(two.MenuEntry(menu.get(), QStringLiteral("&Remove")));
  EXPECT_FALSE(two.MenuEntry(menu.get(), QStringLiteral("&Remove"))->isEnabled());
  EXPECT_EQ(two.strip->currentRow(), -1);
  // The menu goes before the strips that own it.
  menu.reset();
}

TEST(Thumbnails, ADraggedSheetMovesOnlyWhereItsPlaceChanges)
{
  tStrip s(3, QStringLiteral("MOD"), 2);
  ASSERT_TRUE(s.strip);
  struct tCase {
    int from;
    int row;
    bool after;
    const char* move;
  };
  const tCase cases[] = {
    {0, 2, true, "Edit .s1 .s4"},
    {0, 1, false, nullptr},
    {0, 0, true, nullptr},
    {0, 0, false, nullptr},
    {0, 1, true, "Edit .s1 .s3"},
    {1, 0, true, nullptr},
    {1, 0, false, "Edit .s2 .s1"},
    {0, 3, true, "Edit .s1 MOD.m2"},
    {2, 3, false, "Edit .s3 MOD.m1"},
    // Behind the last item.
    {0, 999, false, "Edit .s1 MOD.m997"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(QStringLiteral("%1 to %2%3").arg(c.from).arg(c.row).arg(c.after ? " after" : "").toStdString());
    s.strip->blockSignals(true);
    s.strip->setCurrentRow(c.from);
    s.strip->blockSignals(false);
    cSheetID source, target;
    const bool moves = s.strip->ComputeDropTarget(c.row, c.after, source, target);
    EXPECT_EQ(moves, c.move != nullptr);
    if (c.move)
      EXPECT_EQ(QStringLiteral("Edit %1 %2").arg(source.ToString(), target.ToString()), QLatin1String(c.move));
  }
  // A drop that did not start in the strip is refused and says nothing.
  QMimeData data;
  data.setData(QLatin1String(cThumbnails::DragMimeType), QByteArray(4, 0));
  QDropEvent drop(s.ItemCentre(2), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(s.strip->viewport(), &drop);
  EXPECT_FALSE(drop.isAccepted());
  EXPECT_TRUE(s.Commands().isEmpty());
  EXPECT_EQ(QString::fromLatin1(cThumbnails::DragMimeType), QStringLiteral("image/x-sheet"));
}

TEST(Thumbnails, ChangesWithinASecondAreRenderedOnce)
{
  tStrip s(2, QStringLiteral("MOD"), 1);
  ASSERT_TRUE(s.strip);
  s.window->show();
  s.RenderPending();
  QTimer& timer = cThumbnails::UpdateTimer();
  timer.stop();
  const int before = s.strip->GetRenderCount();
  oSheet* sheet = s.window->GetDrawing()->GetSchematic()->GetSheet(2);
  cThumbnails::ScheduleUpdate(sheet);
  ASSERT_TRUE(timer.isActive());
  EXPECT_EQ(timer.interval(), 1000);
  const int first = timer.remainingTime();
  cThumbnails::ScheduleUpdate(sheet);
  cThumbnails::ScheduleUpdate(sheet);
  // Later changes do not put the rendering off.
  EXPECT_LE(timer.remainingTime(), first);
  EXPECT_EQ(cThumbnails::GetScheduledSheets().size(), 1);
  // The timer's tick.
  timer.stop();
  s.strip->slotUpdateTimeout();
  EXPECT_EQ(s.strip->GetRenderCount(), before + 1);
  EXPECT_TRUE(cThumbnails::GetScheduledSheets().isEmpty());
  EXPECT_FALSE(timer.isActive());
}

TEST(Thumbnails, APaletteChangeRestylesAndRendersEverySheet)
{
  tStrip s(2, QStringLiteral("MOD"), 3);
  ASSERT_TRUE(s.strip);
  s.window->show();
  s.RenderPending();
  const int before = s.strip->GetRenderCount();
  cScopedSetting palette("Sch.Palette", "0");
  s.window->slotAdjustUserInterface();
  ASSERT_EQ(s.window->GetDrawWindow()->GetDisplayDevice()->GetPaletteType(), 0);
  const QColor background = PaletteColor(0, 0, false);
  const QColor text = PaletteColor(0, 15, false);
  EXPECT_EQ(s.strip->styleSheet(), QStringLiteral("cThumbnails, cThumbnails::item { background: rgb(%1,%2,%3); "
                                                  "color: rgb(%4,%5,%6); }")
                                     .arg(background.red())
                                     .arg(background.green())
                                     .arg(background.blue())
                                     .arg(text.red())
                                     .arg(text.green())
                                     .arg(text.blue()));
  EXPECT_EQ(cThumbnails::GetScheduledSheets().size(), 5);
  s.RenderPending();
  EXPECT_EQ(s.strip->GetRenderCount(), before + 5);
  // The miniature is the sheet in the palette's colours, not the white of a new item.
  const QImage miniature = s.strip->item(0)->icon().pixmap(s.strip->iconSize()).toImage();
  ASSERT_FALSE(miniature.isNull());
  EXPECT_NE(miniature.pixelColor(miniature.width() / 2, miniature.height() / 2), QColor(Qt::white));

}

TEST(Thumbnails, TheSheetsPanelShowsTheFixturesMiniatures)
{
  cMessageAnswers answers;
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("modules.sch"));
  ASSERT_TRUE(WriteFileBytes(path, ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/modules.sch"))));
  auto* window = qobject_cast<cSchematicEditorWindow*>(
    OpenFileWindow(cControlPanel::Instance(), path, 0, true));
  ASSERT_TRUE(window);
  ClearCommandQueue(window->GetQueue());
  window->resize(900, 1100);
  auto* panel = qobject_cast<cDocumentSheetsView*>(window->FindDocumentPanel(QStringLiteral("Sheets")));
  ASSERT_TRUE(panel);
  panel->show();
  panel->raise();
  for (int i = 0; i < 200 && !cThumbnails::GetScheduledSheets().isEmpty(); ++i)
    QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  cThumbnails* strip = panel->GetThumbnails();
  const oSchematic* schematic = window->GetDrawing()->GetSchematic();
  ASSERT_EQ(strip->count(), schematic->GetTotalSheetCount());
  EXPECT_GE(strip->GetRenderCount(), strip->count());
  // A taller strip stacks its miniatures.
  EXPECT_EQ(strip->flow(), strip->width() < strip->height() ? QListView::TopToBottom : QListView::LeftToRight);
  const QImage picture = SaveScreenshot(panel, QStringLiteral("thumbnails-sheets-panel"));
  ASSERT_FALSE(picture.isNull());
  // Each miniature shows the drawing of its sheet: more than the background.
  for (int row = 0; row < strip->count(); ++row) {
    SCOPED_TRACE(row);
    const QImage miniature = strip->item(row)->icon().pixmap(QSize(250, 187)).toImage();
    ASSERT_FALSE(miniature.isNull());
    const QColor background = miniature.pixelColor(0, 0);
    int drawn = 0;
    for (int y = 0; y < miniature.height(); y += 2)
      for (int x = 0; x < miniature.width(); x += 2)
        drawn += miniature.pixelColor(x, y) != background;
    EXPECT_GT(drawn, 20);
  }
  CloseEditorWindowsAndPanel();
}

} // namespace ThumbnailsTest
