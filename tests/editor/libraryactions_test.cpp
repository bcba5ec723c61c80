// The actions of the library rows: their menus, removal of several device sets,
// duplicating, the buttons below the lists and editing a description.
#include "Document/DocumentManager.h"
#include "dialog_driver.h"
#include "dialogs/u_dialog.h"
#include "editor/editorwindowcore.h"
#include "editor/liblistwidget.h"
#include "editor/libraryitems.h"
#include "library_window.h"
#include "message_answers.h"
#include "model/o_device.h"
#include "model/o_macro.h"
#include "model/o_symbol.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStringList>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <memory>

namespace LibraryActionsTest {

enum { DeviceSets = 0, Footprints = 1, Packages3d = 2, Symbols = 3 };

cLibListWidget* List(const tLibraryWindow& lbr, int kind)
{
  return lbr.window->GetCore()->GetList(kind);
}

cListItemBase* Row(const tLibraryWindow& lbr, int kind, const QString& text)
{
  cLibListWidget* list = List(lbr, kind);
  for (int i = 0; i < list->topLevelItemCount(); ++i)
    if (list->topLevelItem(i)->text(0) == text)
      return dynamic_cast<cListItemBase*>(list->topLevelItem(i));
  return nullptr;
}

// The menu as lines: "text +" enabled, "text -" disabled, "|" a separator; a submenu
// is "> title" followed by its entries as "  name".
QStringList Describe(const QMenu* menu)
{
  QStringList lines;
  for (const QAction* action : menu->actions()) {
    if (action->isSeparator()) {
      lines << QStringLiteral("|");
      continue;
    }
    const QString state = action->isEnabled() ? QStringLiteral(" +") : QStringLiteral(" -");
    if (const QMenu* sub = action->menu()) {
      lines << QStringLiteral("> ") + action->text() + state;
      for (const QAction* entry : sub->actions())
        lines << QStringLiteral("  ") + entry->text();
    } else {
      lines << action->text() + state;
    }
  }
  return lines;
}

QAction* FindAction(const QMenu* menu, const QString& text)
{
  for (QAction* action : menu->actions())
    if (action->text() == text)
      return action;
  return nullptr;
}


TEST(LibraryActions, MenusOfTheRows)
{
  tLibraryWindow lbr;
  struct tCase {
    const char* what;
    int kind;
    QStringList selected;  // the first is the current row
    QStringList menu;
  };
  const tCase cases[] = {
    {"device set B",
     DeviceSets,
     {"B"},
     {"&Edit +", "&Update to latest version -", "&Duplicate +", "&Rename +", "Re&move +", "Edit De&scription +", "|",
      "> Used &Footprints +", "  R0603", "  SO8", "> Used 3D Packages +", "  P", "> Used S&ymbols +", "  A2", "|",
      "Add to Schematic -"}},
    {"three device sets",
     DeviceSets,
     {"A", "B", "C"},
     {"&Edit -", "&Update to latest version -", "&Duplicate -", "&Rename -", "Re&move All +", "Edit De&scription -",
      "|", "> Used &Footprints -", "  R0603", "> Used S&ymbols -", "  A1", "|", "Add to Schematic -"}},
    {"managed footprint SO8 of a local library",
     Footprints,
     {"SO8 *"},
     {"&Edit +", "&Update to latest version -", "&Update footprints from library +", "&Duplicate +", "&Rename +",
      "Re&move +", "Edit De&scription +", "|", "Copy URN +", "|", "> Using De&viceSets +", "  B",
      "> Using 3D Packages +", "  P", "|", "Add to Board -"}},
    {"local footprint R0603", Footprints, {"R0603"},
     {"&Edit +", "&Update to latest version -", "&Update footprints from library +", "&Duplicate +", "&Rename +",
      "Re&move +", "Edit De&scription +", "|", "Copy URN -", "|", "> Using De&viceSets +", "  A", "  B", "|",
      "Add to Board -"}},
    {"unused footprint R0805", Footprints, {"R0805"},
     {"&Edit +", "&Update to latest version -", "&Update footprints from library +", "&Duplicate +", "&Rename +",
      "Re&move +", "Edit De&scription +", "|", "Copy URN -", "|", "Add to Board -"}},
    {"3D package P", Packages3d, {"P"},
     {"&Edit +", "&Update to latest version -", "Re&move +", "|", "&Copy URN +", "&View on Web +", "|",
      "> Using De&viceSets +", "  B", "> Used &Footprints +", "  QFN", "  SO8"}},
    {"symbol A2", Symbols, {"A2"},
     {"&Edit +", "&Update to latest version -", "&Duplicate +", "&Rename +", "Re&move +", "Edit De&scription +", "|",
      "> Using De&viceSets +", "  B", "  C"}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    cLibListWidget* list = List(lbr, c.kind);
    list->clearSelection();
    for (const QString& text : c.selected) {
      cListItemBase* row = Row(lbr, c.kind, text);
      ASSERT_TRUE(row) << text.toStdString();
      row->setSelected(true);
    }
    cListItemBase* current = Row(lbr, c.kind, c.selected.first());
    std::unique_ptr<QMenu> menu(current->BuildContextMenu());
    EXPECT_EQ(Describe(menu.get()), c.menu) << Describe(menu.get()).join(QLatin1Char('\n')).toStdString();
  }
}

TEST(LibraryActions, UpdateEntryFollowsTheOfferedVersion)
{
  struct tCase {
    const char* urn;
    int latest;
    bool enabled;
  };
  const tCase cases[] = {
    {"urn:velm.kelvo:symbol:9/3", -1, false},
    {"urn:velm.kelvo:symbol:9/3", 3, false},
    {"urn:velm.kelvo:symbol:9/3", 4, true},
    {"", 1, true},
  };
  tLibraryWindow lbr;
  oSymbol* symbol = lbr.library()->FindSymbol(QStringLiteral("X"));
  ASSERT_TRUE(symbol);
  for (const tCase& c : cases) {
    SCOPED_TRACE(std::string(c.urn) + " latest " + std::to_string(c.latest));
    symbol->SetUrn(QLatin1String(c.urn));
    symbol->SetLatestVersion(c.latest);
    cListItemSymbol row(nullptr, symbol, lbr.library(), lbr.window->GetCore());
    std::unique_ptr<QMenu> menu(row.BuildContextMenu());
    QAction* update = FindAction(menu.get(), QStringLiteral("&Update to latest version"));
    ASSERT_TRUE(update);
    EXPECT_EQ(update->isEnabled(), c.enabled);
  }
}

TEST(LibraryActions, RemoveAllRemovesTheSelectedDeviceSetsAfterOneQuestion)
{
  tLibraryWindow lbr;
  cMessageAnswers answers;
  answers.Answer(mbYes);
  lbr.library()->FindDeviceSet(QStringLiteral("B"))->SetUrn(QStringLiteral("urn:velm.kelvo:component:5/1"));
  lbr.library()->FindDeviceSet(QStringLiteral("B"))->SetLocallyModified(true);
  lbr.window->GetCore()->FillLibraryLists(lbr.library());
  for (const char* text : {"A", "B *", "C"})
    Row(lbr, DeviceSets, QLatin1String(text))->setSelected(true);
  std::unique_ptr<QMenu> menu(Row(lbr, DeviceSets, QStringLiteral("A"))->BuildContextMenu());
  QAction* removeAll = FindAction(menu.get(), QStringLiteral("Re&move All"));
  ASSERT_TRUE(removeAll);
  removeAll->trigger();
  ASSERT_EQ(answers.Messages().size(), 1);
  EXPECT_EQ(answers.Messages().first().text, QStringLiteral("Remove all the selected devices?"));
  EXPECT_TRUE(lbr.library()->GetDeviceSets().isEmpty());
  EXPECT_EQ(List(lbr, DeviceSets)->topLevelItemCount(), 0);
  // A removal cannot be undone: the log is cleared with it.
  EXPECT_EQ(lbr.undoSteps(), 0);
}

TEST(LibraryActions, DuplicateQueuesCopyAndEdit)
{
  struct tCase {
    const char* typed;  // empty: cancelled
    QStringList queued;
    const char* message;
  };
  const tCase cases[] = {
    {"r0805x", {"COPY", "R0805.fpt@", "R0805X", ";", "EDIT", ";"}, nullptr},
    {"R0603", {}, "Footprint 'R0603' already exists!"},
    {"", {}, nullptr},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.typed);
    tLibraryWindow lbr;
    cMessageAnswers answers;
    cModalDriver driver;
    const QString typed = QLatin1String(c.typed);
    driver.Queue([typed](QWidget* dialog) {
      auto* prompt = qobject_cast<cDialog*>(dialog);
      ASSERT_TRUE(prompt);
      EXPECT_EQ(prompt->windowTitle(), QStringLiteral("Duplicate footprint"));
      auto* edit = prompt->findChild<QLineEdit*>();
      ASSERT_TRUE(edit);
      EXPECT_EQ(edit->text(), QStringLiteral("R0805"));
      if (typed.isEmpty()) {
        prompt->GetCancelButton()->click();
        return;
      }
      edit->clear();
      TypeText(edit, typed);
      prompt->GetOkButton()->click();
    });
    auto* row = dynamic_cast<cListItemPackage*>(Row(lbr, Footprints, QStringLiteral("R0805")));
    ASSERT_TRUE(row);
    row->Duplicate();
    EXPECT_EQ(driver.Handled(), 1);
    EXPECT_EQ(QueueTexts(lbr.window->GetQueue()), c.queued);
    if (c.message) {
      ASSERT_EQ(answers.Messages().size(), 1);
      EXPECT_EQ(answers.Messages().first().text, QLatin1String(c.message));
    } else {
      EXPECT_TRUE(answers.Messages().isEmpty());
    }
  }
}

TEST(LibraryActions, ButtonsAndRowEntriesQueueCommands)
{
  tLibraryWindow lbr;
  cEditorWindowCore* core = lbr.window->GetCore();
  struct tCase {
    const char* what;
    std::function<void()> act;
    QStringList queued;
  };
  const tCase cases[] = {
    {"Add Device...", [&] { core->GetListButton(DeviceSets)->click(); }, {"EDIT", "*.dev+", "EOL"}},
    {"Add Footprint...", [&] { core->GetListButton(Footprints)->click(); }, {"EDIT", "*.fpt+", "EOL"}},
    {"Add Symbol...", [&] { core->GetListButton(Symbols)->click(); }, {"EDIT", "*.sym+", "EOL"}},
    {"Rename of SO8", [&] { dynamic_cast<cListItemPackage*>(Row(lbr, Footprints, QStringLiteral("SO8 *")))->Rename(); },
     {"RENAME", "SO8.fpt", "EOL"}},
    {"Edit of symbol A10", [&] { dynamic_cast<cListItemSymbol*>(Row(lbr, Symbols, QStringLiteral("A10")))->OpenInLibrary(); },
     {"EDIT", "A10.sym", "EOL"}},
    {"a used footprint of device set B",
     [&] {
       std::unique_ptr<QMenu> menu(Row(lbr, DeviceSets, QStringLiteral("B"))->BuildContextMenu());
       QAction* used = FindAction(menu.get(), QStringLiteral("Used &Footprints"));
       ASSERT_TRUE(used && used->menu());
       FindAction(used->menu(), QStringLiteral("SO8"))->trigger();
     },
     {"EDIT", "SO8.fpt", "EOL"}},
    {"the folder selection of a 3D package",
     [&] { core->ShowManagedFolderSelectionFrom3dPackage(QStringLiteral("package3d-generator"), QStringLiteral("7")); },
     {"LAUNCH", "package3d-generator", "", "7", "EOL"}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    ClearCommandQueue(lbr.window->GetQueue());
    c.act();
    EXPECT_EQ(QueueTexts(lbr.window->GetQueue()), c.queued);
  }
}

TEST(LibraryActions, DescriptionChangesAreOneUndoStep)
{
  struct tCase {
    const char* what;
    const char* text;  // null: the editor's text stays
    int steps;
    const char* description;
  };
  const tCase cases[] = {
    {"changed", "  <b>Small</b> resistor  ", 1, "<b>Small</b> resistor"},
    {"unchanged", nullptr, 0, "Chip resistor <b>0805</b>"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    tLibraryWindow lbr;
    cModalDriver driver;
    const QString text = c.text ? QLatin1String(c.text) : QString();
    driver.Queue([text](QWidget* dialog) {
      auto* editor = qobject_cast<cHtmlEditor*>(dialog);
      ASSERT_TRUE(editor);
      EXPECT_EQ(editor->windowTitle(), QStringLiteral("Description of R0805"));
      EXPECT_EQ(editor->GetEdit()->toPlainText(), QStringLiteral("Chip resistor <b>0805</b>\n"));
      if (!text.isNull())
        editor->GetEdit()->setPlainText(text);
      editor->GetOkButton()->click();
    });
    dynamic_cast<cListItemPackage*>(Row(lbr, Footprints, QStringLiteral("R0805")))->Description();
    EXPECT_EQ(driver.Handled(), 1);
    EXPECT_EQ(lbr.undoSteps(), c.steps);
    EXPECT_EQ(lbr.library()->FindPackage(QStringLiteral("R0805"))->GetDescription(), QLatin1String(c.description));
  }
}

TEST(LibraryActions, AddingToABoardOrASchematicNamesTheLibrary)
{
  tLibraryWindow lbr;
  struct tCase {
    const char* what;
    const char* type;
    int kind;
    const char* row;
    QString word;
  };
  const tCase cases[] = {
    {"footprint to a board", "board", wkBoard, "R0805", QStringLiteral("R0805@") + ContentsLibraryPath()},
    {"device set to a schematic", "schematic", wkSchematic, "B", QChar(0x0001) + QStringLiteral("B@") + ContentsLibraryPath()},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    cDocumentManager& manager = cDocumentManager::Instance();
    const ManagedRef document = manager.CreateNewDocument(manager.FindTypeById(c.type));
    ASSERT_TRUE(document);
    cEditorWindow target(c.kind);
    target.SetDocument(document);
    ClearCommandQueue(target.GetQueue());
    const int list = c.kind == wkBoard ? Footprints : DeviceSets;
    std::unique_ptr<QMenu> menu(Row(lbr, list, QLatin1String(c.row))->BuildContextMenu());
    QAction* add = FindAction(menu.get(), c.kind == wkBoard ? QStringLiteral("Add to Board") : QStringLiteral("Add to Schematic"));
    ASSERT_TRUE(add);
    EXPECT_TRUE(add->isEnabled());
    add->trigger();
    EXPECT_EQ(QueueTexts(target.GetQueue()), (QStringList{"ADD", c.word, "EOL"}));
    EXPECT_TRUE(QueueTexts(lbr.window->GetQueue()).isEmpty());
    ClearCommandQueue(target.GetQueue());
  }
}

} // namespace LibraryActionsTest
