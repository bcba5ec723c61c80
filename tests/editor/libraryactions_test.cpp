// The actions of the library rows: their menus, removal of several device sets,
// duplicating, the buttons below the lists and editing a description.
#include "Document/DocumentManager.h"
#include "dialog_driver.h"
#include "dialogs/u_dialog.h"
#include "editor/editorwindowcore.h"
#include "editor/liblistwidget.h"
#include "editor/libraryitems.h"
#include "managed_folder_rights.h"
#include "library_service_fake.h"
#include "library_window.h"
#include "message_answers.h"
#include "qt_print.h"
#include "model/o_device.h"
#include "model/o_macro.h"
#include "model/o_package3d.h"
#include "operations/async/libraryassets.h"
#include "operations/async/transactionmanager.h"
#include "wait_until.h"
#include "model/o_symbol.h"
#include "url_catcher.h"

#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStringList>
#include <QTextEdit>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

namespace LibraryActionsTest {

// The values are passed to both GetList and GetListButton of the window core, so they are indexes
// rather than free labels and must keep the order of the lists there.
enum { DeviceSets = 0, Footprints = 1, Packages3d = 2, Symbols = 3 };

cLibListWidget* List(const tLibraryWindow& lbr, int kind)
{
  return lbr.window->GetCore()->GetList(kind);
}

// Compares the whole text of the first column, including the " *" that some rows carry: "SO8"
// finds nothing where the row reads "SO8 *". The first match wins. The result is null when no row
// matches or the item is no cListItemBase, so callers check it or depend on the row being there.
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
  // The texts are taken with their mnemonic "&", so a moved shortcut changes the result as much as
  // a new wording does.
  QStringList lines;
  for (const QAction* action : menu->actions()) {
    if (action->isSeparator()) {
      lines << QStringLiteral("|");
      continue;
    }
    const QString state = action->isEnabled() ? QStringLiteral(" +") : QStringLiteral(" -");
    if (const QMenu* sub = action->menu()) {
      lines << QStringLiteral("> ") + action->text() + state;
      // Goes one level deep and leaves out the state of the entries: a disabled entry inside a
      // submenu reads the same as an enabled one.
      for (const QAction* entry : sub->actions())
        lines << QStringLiteral("  ") + entry->text();
    } else {
      lines << action->text() + state;
    }
  }
  return lines;
}

// Looks at the entries of this one menu and does not descend. An entry inside a submenu takes two
// calls: one for the submenu's title, one on its menu(). The text must include the "&".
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
  // With A, B and C selected, the submenus list R0603 and A1, though B alone also has SO8 and A2.
  // They follow the row the menu is built from, not the whole selection, and so the order of the
  // names in a case matters.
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
    // The cases share one window. Without this, SO8 would still be selected when the menu of R0603
    // is built, and the row would see a selection of two.
    list->clearSelection();
    for (const QString& text : c.selected) {
      cListItemBase* row = Row(lbr, c.kind, text);
      ASSERT_TRUE(row) << text.toStdString();
      row->setSelected(true);
    }
    // The row whose menu is built must be one of the selected ones; the others count through their
    // selected state in the list.
    cListItemBase* current = Row(lbr, c.kind, c.selected.first());
    // The caller owns the menu, here and in the tests below.
    std::unique_ptr<QMenu> menu(current->BuildContextMenu());
    EXPECT_EQ(Describe(menu.get()), c.menu) << Describe(menu.get()).join(QLatin1Char('\n')).toStdString();
  }
}

// The web 3D package editor refuses P, whose footprint SO8 has local edits, with this
// message; the viewer shows P without one. So the message tells which of them opened.
const char* const EditorRefusal = "references a footprint with local edits";

// The library of the window made a managed one that the user may edit or not.
struct tManagedContents {
  // Keeps the present location for the destructor, then gives the library a managed location with
  // the same file path. The rights are registered for that same location, and 79 is the library
  // number within urn, so the two must be changed together.
  tManagedContents(const tLibraryWindow& lbr, bool editable) : library(lbr.library())
  {
    old = library->GetFileLocation();
    cFileLocation location(lbr.drawing()->GetFilePath());
    location.kind = cFileLocation::flManagedItem;
    // urn already has its value here: its member initialiser runs before the constructor's body.
    location.urn = urn;
    location.displayName = QStringLiteral("contents");
    library->SetFileLocation(location);
    rights = std::make_unique<tManagedLibraryRights>(location, lbr.drawing()->GetFilePath(), 79, editable);
  }
  // Drops the rights while the library still has the managed location, then puts the old one back.
  // The library must still exist at this point, so an object of this type has to go before its
  // window.
  ~tManagedContents()
  {
    rights.reset();
    library->SetFileLocation(old);
  }
  // Not owned; it belongs to the drawing of the window given to the constructor.
  oLibrary* library;
  cFileLocation old;
  const QString urn = QStringLiteral("urn:velm.kelvo:library:79/1");
  std::unique_ptr<tManagedLibraryRights> rights;
};

// Two things decide between Edit and Inspect. A library that may not be edited gives Inspect even
// to the owner of the folder. Otherwise a known folder asks for an owner or a member, while an
// unknown folder does not restrict: the first case has all flags false and still reads "&Edit +".
TEST(LibraryActions, AThreeDPackageIsInspectedWhereItsFolderOrItsLibraryMayNotBeChanged)
{
  struct tCase {
    const char* what;
    bool known, owner, member;
    int library;  // 0 local, 1 managed and editable, 2 managed and not editable
    const char* first;
  } cases[] = {
    {"folder unknown, local library", false, false, false, 0, "&Edit +"},
    {"folder unknown, editable managed library", false, false, false, 1, "&Edit +"},
    {"folder unknown, managed library not editable", false, false, false, 2, "&Inspect +"},
    {"neither owner nor member", true, false, false, 0, "&Inspect +"},
    {"owner", true, true, false, 0, "&Edit +"},
    {"member", true, false, true, 1, "&Edit +"},
    {"owner, but the library may not be edited", true, true, false, 2, "&Inspect +"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    tLibraryWindow lbr;
    // Null for a local library; 1 passes true for editable and 2 passes false. Declared after the
    // window, so it is destroyed first and can still reach the library to restore its location.
    std::unique_ptr<tManagedContents> managed(c.library ? new tManagedContents(lbr, c.library == 1) : nullptr);
    auto* row = dynamic_cast<cListItemPackage3d*>(Row(lbr, Packages3d, QStringLiteral("P")));
    ASSERT_TRUE(row);
    oPackage3d* package3d = row->GetPackage3d();
    oPackage3d::tManagedFolder folder;
    folder.userIsOwner = c.owner;
    folder.userIsMember = c.member;
    // This flag alone separates "folder unknown" from "neither owner nor member", since both cases
    // leave the other two false.
    folder.present = c.known;
    package3d->SetManagedFolder(folder);
    List(lbr, Packages3d)->clearSelection();
    row->setSelected(true);
    // Built after the folder is set, as the entry's wording depends on it.
    std::unique_ptr<QMenu> menu(row->BuildContextMenu());
    // value(0) gives an empty string for an empty menu, so that case fails the comparison instead
    // of reading past the end.
    EXPECT_EQ(Describe(menu.get()).value(0), QLatin1String(c.first));
  }
}

// Each case opens the package twice. The first call registers a request and opens nothing until it
// has ended; then the viewer or the editor follows from the folder received. The second call shows
// whether the answer was kept. A failed request or a record without folder data leaves the folder
// unknown, which leads to the editor.
TEST(LibraryActions, OpeningAThreeDPackageOfAnUnknownFolderAsksTheServiceOnce)
{
  using tFolder = tLibraryServiceFake::tFolder;
  struct tCase {
    const char* what;
    bool folder;  // the record carries folder data
    // Number and name, then the flags for owner, member and deleted. The deleted flag outweighs
    // the others: with all three set the package still goes to the viewer.
    tFolder data;
    bool fails;
    bool viewer;  // else the editor
    bool known;
  } cases[] = {
    {"neither owner nor member", true, {5, "Team", false, false, false}, false, true, true},
    {"owner", true, {5, "Team", true, false, false}, false, false, true},
    {"member", true, {5, "Team", false, true, false}, false, false, true},
    {"owner of a deleted folder", true, {5, "Team", true, true, true}, false, true, true},
    {"no folder data", false, {}, false, false, false},
    {"the request fails", true, {5, "Team", true, false, false}, true, false, false},
  };
  // Requests are registered under this name, so the number of its entries tells how many are
  // running.
  const QString name = QLatin1String(cListItemPackage3d::Package3dRequestName);
  cTransactionManager& transactions = cTransactionManager::Instance();
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    tLibraryServiceFake service;
    // Record and failure are set before the window is made, because the library's monitor sends
    // requests of its own. The number 800 is the one the row asks for on behalf of P.
    service.SetAsset(QStringLiteral("packages"), QStringLiteral("800"), QStringLiteral("P"), 1,
                     c.folder ? c.data : tFolder());
    if (c.fails)
      service.SetFailure(QStringLiteral("/content/actions/multiResource"), 500);
    tLibraryWindow lbr;
    cMessageAnswers answers;
    // The viewer's page opens as a dialog without buttons, which the page would close.
    cModalDriver driver;
    QStringList viewerPages;
    // One handler for each of the two openings. Cases that end in the editor queue none, and their
    // list of pages must stay empty.
    for (int run = 0; c.viewer && run < 2; ++run)
      driver.Queue([&viewerPages](QWidget* dialog) {
        viewerPages << QString::fromLatin1(dialog->metaObject()->className());
        static_cast<QDialog*>(dialog)->reject();
      });
    auto* row = dynamic_cast<cListItemPackage3d*>(Row(lbr, Packages3d, QStringLiteral("P")));
    ASSERT_TRUE(row);
    // The manager is shared by the whole program, so a request left over from earlier would spoil
    // the counts below.
    ASSERT_EQ(transactions.GetEntries(name).size(), 0);
    row->SetupPackageView();
    EXPECT_EQ(transactions.GetEntries(name).size(), 1) << "the request is registered";
    EXPECT_TRUE(answers.Messages().isEmpty()) << "nothing opens before the answer";
    // The entry goes away when the request has ended, whether it succeeded or failed, so this wait
    // serves both outcomes.
    ASSERT_TRUE(ProcessEventsUntil([&] { return transactions.GetEntries(name).isEmpty(); }, 5000));
    // The library's own asset monitor asks for its assets as well; the row asks once.
    const QString ownRequest = QStringLiteral("/content/actions/multiResource?packages:800&");
    EXPECT_EQ(service.CountRequests(ownRequest), 1);
    EXPECT_EQ(answers.Contains(QLatin1String(EditorRefusal)), !c.viewer) << answers.Texts().join('|').toStdString();
    EXPECT_EQ(row->GetPackage3d()->GetManagedFolder().present, c.known);
    if (c.known)
      EXPECT_EQ(row->GetPackage3d()->GetManagedFolder().id, 5) << "the folder of the record";
    EXPECT_EQ(row->GetPackage3d()->IsInspectOnly(), c.viewer);
    // Known once, the folder is not asked for again.
    answers.Clear();
    row->SetupPackageView();
    // The call either finds the folder known and opens at once, or registers a new request. After
    // a failure nothing was stored, so the service is asked again and the total below becomes 2
    // instead of 1.
    EXPECT_EQ(transactions.GetEntries(name).size(), c.known ? 0 : 1);
    ProcessEventsUntil([&] { return transactions.GetEntries(name).isEmpty(); }, 5000);
    EXPECT_EQ(service.CountRequests(ownRequest), c.known ? 1 : 2);
    EXPECT_EQ(viewerPages, c.viewer ? (QStringList{QStringLiteral("cMenuPackageWeb"), QStringLiteral("cMenuPackageWeb")}) : QStringList());
  }

  // While another row's request runs, the package opens at once, as one of an unknown
  // folder: in the editor.
  tLibraryServiceFake service;
  // Answers are held back, so the request registered below is still running when the row is
  // opened.
  service.HoldAll(true);
  tLibraryWindow lbr;
  cMessageAnswers answers;
  // Asks for package 801, not for P's 800, but is registered under the same name. That the name is
  // taken is enough for the row to send nothing itself.
  auto* running = new cDownloadAssetList(QStringLiteral("packages"), QStringList{QStringLiteral("801")});
  transactions.Register(name, running, cListItemPackage3d::Package3dRequestTimeoutMs);
  auto* row = dynamic_cast<cListItemPackage3d*>(Row(lbr, Packages3d, QStringLiteral("P")));
  ASSERT_TRUE(row);
  row->SetupPackageView();
  EXPECT_TRUE(answers.Contains(QLatin1String(EditorRefusal)));
  // Still the one entry registered above; the row has added none.
  EXPECT_EQ(transactions.GetEntries(name).size(), 1);
  // Gives a late request time to reach the service, so that the zero below means that none was
  // sent.
  RunPast(50);
  EXPECT_EQ(service.CountRequests(QStringLiteral("/content/actions/multiResource?packages:800&")), 0);
  // Cancelling removes the entry from the shared manager, so later tests find it empty.
  running->Cancel();
  EXPECT_TRUE(transactions.GetEntries(name).isEmpty());
}

// The page address is the package number, a hyphen and the name as one path segment.
TEST(LibraryActions, ViewOnWebOpensThePackagePageOfTheLibrarySite)
{
  tLibraryServiceFake service;
  tLibraryWindow lbr;
  tUrlCatcher browser;
  auto* row = dynamic_cast<cListItemPackage3d*>(Row(lbr, Packages3d, QStringLiteral("P")));
  ASSERT_TRUE(row);
  struct tCase {
    const char* name;
    // The name has to be percent-encoded: "SO 8/x#1" becomes "SO%208%2Fx%231". A bare "/" would
    // split the path and a bare "#" would start a fragment, so the page would get a cut name.
    const char* page;
  } cases[] = {{"P", "/packages/800-P"}, {"SO 8/x#1", "/packages/800-SO%208%2Fx%231"}};
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    browser.opened.clear();
    row->GetPackage3d()->SetName(QLatin1String(c.name));
    row->ViewOnWeb();
    ASSERT_EQ(browser.opened.size(), 1);
    // FullyEncoded is needed for the comparison, as the default form of toString shows an encoded
    // blank as a blank.
    EXPECT_EQ(browser.opened[0].toString(QUrl::FullyEncoded), service.Url() + QLatin1String(c.page));
    EXPECT_EQ(service.CountRequests(QStringLiteral("/packages")), 0) << "a page of the browser, no request of the program";
  }
}

TEST(LibraryActions, UpdateEntryFollowsTheOfferedVersion)
{
  struct tCase {
    const char* urn;
    // The entry is enabled when this is above the version at the end of the URN: for "9/3", 4
    // enables it, while 3 and -1 do not. A symbol without a URN is offered version 1.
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
    // A row of its own, outside any list, made anew for each case after the symbol has its values.
    // The menu is declared later and so is destroyed before the row.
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
  // B becomes a managed set with local edits, to show that such a set is removed along with the
  // others and raises no question of its own.
  lbr.library()->FindDeviceSet(QStringLiteral("B"))->SetUrn(QStringLiteral("urn:velm.kelvo:component:5/1"));
  lbr.library()->FindDeviceSet(QStringLiteral("B"))->SetLocallyModified(true);
  // Fills the rows again, so that B now reads "B *"; the loop below looks for that text.
  lbr.window->GetCore()->FillLibraryLists(lbr.library());
  for (const char* text : {"A", "B *", "C"})
    Row(lbr, DeviceSets, QLatin1String(text))->setSelected(true);
  std::unique_ptr<QMenu> menu(Row(lbr, DeviceSets, QStringLiteral("A"))->BuildContextMenu());
  QAction* removeAll = FindAction(menu.get(), QStringLiteral("Re&move All"));
  ASSERT_TRUE(removeAll);
  removeAll->trigger();
  // One question for three device sets, not one for each.
  ASSERT_EQ(answers.Messages().size(), 1);
  EXPECT_EQ(answers.Messages().first().text, QStringLiteral("Remove all the selected devices?"));
  EXPECT_TRUE(lbr.library()->GetDeviceSets().isEmpty());
  EXPECT_EQ(List(lbr, DeviceSets)->topLevelItemCount(), 0);
  // A removal cannot be undone: the log is cleared with it.
  EXPECT_EQ(lbr.undoSteps(), 0);
}

// The typed name is taken in upper case: "r0805x" is queued as "R0805X". A name already in use
// gives a message, a cancelled prompt gives none, and neither queues anything.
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
    // The handler is queued before Duplicate is called, because that call returns only after the
    // prompt has closed.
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
      // The prompt starts with the name of the footprint being copied; without clearing it, the
      // typed text would join that name.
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
    // The actions refer to the window and its core by reference, so the table may not outlive
    // them.
    std::function<void()> act;
    // Commands name the object without the row's mark: renaming the row "SO8 *" queues "SO8.fpt".
    // Empty words count as well, as in the folder selection, which has one between the generator's
    // name and "7".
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
       // A failed assertion leaves just this lambda, not the test. The queue is then empty and the
       // comparison in the loop fails too.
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
    // QueueTexts reads the queue without emptying it, so the commands of the case before would
    // otherwise be compared again.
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
    // Blanks around the text are dropped before it is stored, while the markup stays as typed.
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
    // A null string, unlike an empty one, tells the handler to leave the text alone.
    const QString text = c.text ? QLatin1String(c.text) : QString();
    driver.Queue([text](QWidget* dialog) {
      auto* editor = qobject_cast<cHtmlEditor*>(dialog);
      ASSERT_TRUE(editor);
      EXPECT_EQ(editor->windowTitle(), QStringLiteral("Description of R0805"));
      // The editor shows the markup itself, with a line end that the stored description does not
      // have. Pressing OK on it unchanged must give no undo step, so that line end may not count
      // as a change.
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
    // The name, "@" and the path of the library file, so that the other window can find the part.
    // The word for a device set has the character 0x0001 in front; the one for a footprint has
    // not.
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
    // Must exist before the menu is built: with the library window alone, the same entries are
    // disabled, as the menus in the first test show. It ends with each pass, so the schematic case
    // does not meet the board's window.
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
    // The command goes to the board or schematic window, and the library's own queue stays empty.
    EXPECT_TRUE(QueueTexts(lbr.window->GetQueue()).isEmpty());
    // Drops the ADD before the window is destroyed, so that it is not left waiting there.
    ClearCommandQueue(target.GetQueue());
  }
}

} // namespace LibraryActionsTest
