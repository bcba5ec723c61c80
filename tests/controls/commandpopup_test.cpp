/*
 * Exercises the command popups of a board editor window through their observable effects: the menu
 * entries, the stored settings, the messages and the lines queued for the window. tPopups writes
 * entries to KelvoRc, then builds the window on them and empties its queue, so a test sees just
 * what its own actions cause. The tests act through the popup's methods or, for the context menu,
 * through RightClick, which drives the nested menu from a timer. Entries and Queued turn the
 * results into string lists that can be compared whole.
 */
#include "u_ctrl/commandpopup.h"

#include "commands/commands.h"
#include "dialog_driver.h"
#include "editor/editorwindow.h"
#include "kelvorc.h"
#include "message_answers.h"
#include "popup_keys.h"
#include "queued_text.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace {

// The window's numbering of its popups.
enum : int { Add = 0, Value = 5, Display = 6, Grid = 7, Window = 8, Bus = 9, Route = 10 };

// Board windows built on a store of popup entries that the test wrote.
struct tPopups {
  // The entries must be in KelvoRc before the window is built, because the tests expect the popups
  // to show them from the start. Each pair is a full key and its value, such as
  // "Brd.CommandPopup.Grid.1" and "kf;inch 10", which becomes an entry kf with the parameters
  // "inch 10".
  explicit tPopups(std::vector<std::pair<const char*, const char*>> stored = {})
  {
    for (const auto& entry : stored)
      KelvoRc.Set(QLatin1String(entry.first), QLatin1String(entry.second));
    window = std::make_unique<cEditorWindow>(wkBoard);
    // Drops whatever building the window queued. Otherwise those lines would show up in the first
    // Queued() and break the comparison with a case's expected lines.
    ClearCommandQueue(window->GetQueue());
  }
  cMenuCommandPopup* operator()(int index) const { return window->GetCommandPopup(index); }
  QStringList Queued() { return TakeQueuedLines(*window); }

  // Members are constructed in this order and destroyed in reverse: the key scope and the message
  // answers exist before the constructor body writes settings and builds the window, and they
  // outlive the window. Keep window last.
  cScopedPopupKeys keys;
  cMessageAnswers answers;
  std::unique_ptr<cEditorWindow> window;
};

// The entries as the menu shows them: "-" a separator, "~" before a disabled entry.
QStringList Entries(const cMenuCommandPopup* popup)
{
  QStringList texts;
  // A disabled entry gets its mark from the enabled state alone, so Last reads "~Last" until it
  // has parameters and "Last" afterwards.
  for (const QAction* entry : popup->actions())
    texts << (entry->isSeparator() ? QStringLiteral("-") : (entry->isEnabled() ? QString() : QStringLiteral("~")) + entry->text());
  return texts;
}

QAction* Entry(const cMenuCommandPopup* popup, const QString& label)
{
  // The match is exact, including case, and the first entry with the label wins.
  for (QAction* entry : popup->actions())
    if (entry->text() == label)
      return entry;
  // ADD_FAILURE marks the test as failed but lets it run on, so a caller receives null here.
  // RightClick then opens nothing and returns an empty list.
  ADD_FAILURE() << "no entry " << label.toStdString();
  return nullptr;
}

// Right-clicks the entry and answers the entries of the context menu that opened, or
// nothing. With a choice, that entry is chosen; otherwise the menu is dismissed.
QStringList RightClick(cMenuCommandPopup* popup, QAction* entry, const QString& choice = QString())
{
  QStringList shown;
  QTimer poll;
  poll.setInterval(10);
  // The timer fires only while an event loop runs, which here is the one that the open context
  // menu keeps going inside ActionContextMenu. The lambda captures by reference, which holds
  // because poll is a local that ends with this function.
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    // Keeps polling until a menu other than the command popup itself is active.
    if (!menu || menu == popup)
      return;
    // Stopped before anything is triggered: an entry such as Rename opens a dialog with its own
    // event loop, in which the timer would otherwise fire again.
    poll.stop();
    QAction* chosen = nullptr;
    for (QAction* action : menu->actions()) {
      shown << action->text();
      if (action->text() == choice)
        chosen = action;
    }
    // Closes the menu first and triggers the choice afterwards, so that a dialog opened by the
    // entry does not run beneath a menu that is still up.
    menu->close();
    if (chosen)
      chosen->trigger();
  });
  poll.start();
  if (entry)
    popup->ActionContextMenu(popup->actionGeometry(entry).center());
  // If no context menu opened, the lambda never got past its first check and the list is still
  // empty. Tests rely on that to tell "no menu" from a menu with entries.
  return shown;
}

}  // namespace

TEST(CommandPopup, StoredFormAliasesHistoryAndWhatTheEntriesSend)
{
  using Stored = std::vector<std::pair<const char*, const char*>>;
  // One row of the table: the store to start from, the popup to fetch, an optional action, and the
  // state expected after it. A null act checks the popup just as it was loaded.
  struct Case {
    const char* name;
    Stored stored;
    int popup;
    std::function<void(tPopups&, cMenuCommandPopup*)> act;
    QStringList entries;  // afterwards
    QStringList keys;     // stored endings afterwards
    QStringList queued;   // what reached the window
  };
  const Case cases[] = {
      {"a fresh alias popup", {}, Grid, nullptr, {"~Last", "-", "New..."}, {}, {}},
      {"a fresh history popup", {}, Add, nullptr, {"~(empty)"}, {}, {}},
      {"a stored value splits at its first semicolon",
       {{"Brd.CommandPopup.Grid.1", "kf;inch 10;x"}},
       Grid,
       [](tPopups&, cMenuCommandPopup* p) { EXPECT_EQ(p->GetParameters(QStringLiteral("kf")), "inch 10;x"); },
       {"kf", "~Last", "-", "New..."},
       {".1"},
       {}},
      {"a value without a semicolon sends its label",
       {{"Brd.CommandPopup.Grid.1", "kf"}},
       Grid,
       [](tPopups&, cMenuCommandPopup* p) { p->Action(Entry(p, QStringLiteral("kf"))); },
       {"kf", "~Last", "-", "New..."},
       {".1"},
       {"Grid kf"}},
      {"an alias sends grid and its parameters, New... asks for one",
       {{"Brd.CommandPopup.Grid.1", "kf;inch 10"}},
       Grid,
       [](tPopups&, cMenuCommandPopup* p) {
         // Action puts the popup's command in front: kf gives "Grid inch 10". New... has no
         // parameters of its own and gives "Grid = ?".
         p->Action(Entry(p, QStringLiteral("kf")));
         p->Action(Entry(p, QStringLiteral("New...")));
       },
       {"kf", "~Last", "-", "New..."},
       {".1"},
       {"Grid inch 10", "Grid = ?"}},
      {"entries behind a gap are not loaded and go at the next save",
       {{"Brd.CommandPopup.Grid.1", "ka;1"}, {"Brd.CommandPopup.Grid.3", "kc;3"}},
       Grid,
       [](tPopups&, cMenuCommandPopup* p) { p->Save(); },
       {"ka", "~Last", "-", "New..."},
       {".1"},
       {}},
      {"a new alias goes above Last and is stored",
       {{"Brd.CommandPopup.Grid.1", "ka;1"}},
       Grid,
       [](tPopups&, cMenuCommandPopup* p) { p->AddAlias(QStringLiteral("kb"), QStringLiteral("2")); },
       {"ka", "kb", "~Last", "-", "New..."},
       {".1", ".2"},
       {}},
      {"an alias of the same name in another case is redefined",
       {{"Brd.CommandPopup.Grid.1", "ka;1"}},
       Grid,
       [](tPopups&, cMenuCommandPopup* p) {
         // The lookup ignores case, so "KA" finds ka. Just the parameters change: the entry keeps
         // its old label and its place, and the stored value goes from "ka;1" to "ka;2".
         p->AddAlias(QStringLiteral("KA"), QStringLiteral("2"));
         EXPECT_EQ(p->GetParameters(QStringLiteral("ka")), "2");
         EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Brd.CommandPopup.Grid.1")), "ka;2");
       },
       {"ka", "~Last", "-", "New..."},
       {".1"},
       {}},
      {"a name with a semicolon is refused, so no restart can cut it",
       {},
       Grid,
       [](tPopups& t, cMenuCommandPopup* p) {
         // The stored form separates label and parameters at the first semicolon. "k;x" with "mm
         // 1" would be stored as "k;x;mm 1" and read back as an alias k with the parameters "x;mm
         // 1".
         p->AddAlias(QStringLiteral("k;x"), QStringLiteral("mm 1"));
         EXPECT_EQ(t.answers.Texts(), QStringList{"Invalid alias name 'k;x'!"});
       },
       {"~Last", "-", "New..."},
       {},
       {}},
      {"Last takes parameters in any case and is never stored",
       {},
       Grid,
       [](tPopups&, cMenuCommandPopup* p) {
         // "lAsT" fills the existing Last entry, which becomes enabled and keeps its label.
         // ExecuteAlias then queues the bare parameters "mm 1", whereas Action would put "Grid" in
         // front of them.
         p->AddAlias(QStringLiteral("lAsT"), QStringLiteral("mm 1"));
         EXPECT_TRUE(cMenuCommandPopup::ExecuteAlias(p, QStringLiteral("LAST")));
       },
       {"Last", "-", "New..."},
       {},
       {"mm 1"}},
      {"RemoveEntry leaves Last and a label in another case",
       {{"Brd.CommandPopup.Grid.1", "ka;1"}, {"Brd.CommandPopup.Grid.2", "kb;2"}},
       Grid,
       [](tPopups&, cMenuCommandPopup* p) {
         // RemoveEntry compares labels with case, unlike AddAlias. Of the three calls just the one
         // for kb takes effect, and the stored entries shrink to ".1".
         p->RemoveEntry(QStringLiteral("Last"));
         p->RemoveEntry(QStringLiteral("KA"));
         p->RemoveEntry(QStringLiteral("kb"));
       },
       {"ka", "~Last", "-", "New..."},
       {".1"},
       {}},
      {"RememberCommand hands the previous parameters to Last",
       {},
       Window,
       [](tPopups&, cMenuCommandPopup* p) {
         // Last lags one step behind: after "fit" it has nothing to repeat, and after "2" it holds
         // "fit". Choosing it therefore sends "Window fit", not "Window 2".
         p->RememberCommand(QStringLiteral("fit"));
         p->RememberCommand(QStringLiteral("2"));
         p->Action(Entry(p, QStringLiteral("Last")));
       },
       {"Last", "-", "New..."},
       {},
       {"Window fit"}},
      {"the tenth history name drops the oldest",
       {},
       Add,
       [](tPopups&, cMenuCommandPopup* p) {
         // History popups put the newest name on top and keep nine. Adding h10 to h9 through h1
         // pushes h1 out, leaving the endings .1 to .9.
         for (int i = 1; i <= 10; ++i)
           p->AddAlias(QStringLiteral("h%1").arg(i), QString());
       },
       {"h10", "h9", "h8", "h7", "h6", "h5", "h4", "h3", "h2"},
       {".1", ".2", ".3", ".4", ".5", ".6", ".7", ".8", ".9"},
       {}},
      {"a name in another case moves to the top",
       {{"Brd.CommandPopup.Add.1", "h3;"}, {"Brd.CommandPopup.Add.2", "h2;"}, {"Brd.CommandPopup.Add.3", "h1;"}},
       Add,
       [](tPopups&, cMenuCommandPopup* p) { p->AddAlias(QStringLiteral("H1"), QString()); },
       {"H1", "h3", "h2"},
       {".1", ".2", ".3"},
       {}},
      {"a history entry without parameters sends its label",
       {{"Brd.CommandPopup.Add.1", "R-US_*@rcl"}},
       Add,
       [](tPopups&, cMenuCommandPopup* p) { p->Action(Entry(p, QStringLiteral("R-US_*@rcl"))); },
       {"R-US_*@rcl"},
       {".1"},
       {"Add R-US_*@rcl"}},
      {"the placeholder does not come back",
       {},
       Value,
       [](tPopups&, cMenuCommandPopup* p) {
         // A fresh history popup shows "(empty)". Adding 10k replaces that placeholder, and
         // removing 10k again leaves a menu with no entries at all.
         p->AddAlias(QStringLiteral("10k"), QString());
         p->RemoveEntry(QStringLiteral("10k"));
       },
       {},
       {},
       {}},
      {"two abbreviations: the upper one runs",
       {{"Brd.CommandPopup.Grid.1", "kfa;mm 1"}, {"Brd.CommandPopup.Grid.2", "kfb;mm 2"}},
       Grid,
       [](tPopups& t, cMenuCommandPopup* p) {
         // The grid command is queued first, yet the expected line is "mm 1 Grid": the alias's
         // text goes ahead of what already waits. "KF" abbreviates both kfa and kfb, and the upper
         // entry, kfa with "mm 1", is taken.
         t.window->slotCommand(QStringLiteral("grid"));
         EXPECT_TRUE(cMenuCommandPopup::ExecuteAlias(p, QStringLiteral("KF")));
       },
       {"kfa", "kfb", "~Last", "-", "New..."},
       {".1", ".2"},
       {"mm 1 Grid"}},
      {"the full name wins over an abbreviation above it",
       {{"Brd.CommandPopup.Grid.1", "kfa;mm 1"}, {"Brd.CommandPopup.Grid.2", "kf;mm 2"}},
       Grid,
       [](tPopups&, cMenuCommandPopup* p) { EXPECT_TRUE(cMenuCommandPopup::ExecuteAlias(p, QStringLiteral("kf"))); },
       {"kfa", "kf", "~Last", "-", "New..."},
       {".1", ".2"},
       {"mm 2"}},
      {"Last without parameters matches and sends nothing",
       {},
       Grid,
       [](tPopups&, cMenuCommandPopup* p) {
         // "la" abbreviates Last. The match alone makes the result true, even though Last is
         // disabled and has nothing to send. The search ends at the separator, so "new" finds
         // nothing.
         EXPECT_TRUE(cMenuCommandPopup::ExecuteAlias(p, QStringLiteral("la")));
         EXPECT_FALSE(cMenuCommandPopup::ExecuteAlias(p, QStringLiteral("new")))
             << "New... lies below the separator";
       },
       {"~Last", "-", "New..."},
       {},
       {}},
      {"Route Airwire sends Route",
       {},
       Route,
       [](tPopups&, cMenuCommandPopup* p) {
         // These entries send a fixed command that need not resemble the label: "Route Airwire"
         // gives "Route" and "Quick Route Signal" gives "Qroutesignal".
         p->Action(Entry(p, QStringLiteral("Route Airwire")));
         p->Action(Entry(p, QStringLiteral("Quick Route Signal")));
       },
       {"Route Airwire", "Route Multiple Airwires", "Route a Differential Pair", "-", "Quick Route Airwire",
        "Quick Route Signal", "Quick Route Multiple Airwires", "-", "Reroute a device or signal",
        "Smooth Selected Signal"},
       {},
       {"Route", "Qroutesignal"}},
  };
  // Indexed by the popup numbers of the enum, so position matters: Grid is 7 and picks the eighth
  // string. A new popup number needs its string at the matching index.
  static const char* const Keys[] = {"Brd.CommandPopup.Add",    "", "", "", "", "Brd.CommandPopup.Value",
                                     "Brd.CommandPopup.Display", "Brd.CommandPopup.Grid",
                                     "Brd.CommandPopup.Window", "Brd.CommandPopup.Bus", ""};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh store and window for each case, so that aliases and history of one case cannot leak
    // into the next.
    tPopups t(c.stored);
    cMenuCommandPopup* popup = t(c.popup);
    ASSERT_NE(popup, nullptr);
    if (c.act)
      c.act(t, popup);
    EXPECT_EQ(Entries(popup), c.entries);
    // Popups without a key prefix in the table skip this check, and their keys column is not
    // looked at.
    if (*Keys[c.popup])
      EXPECT_EQ(cScopedPopupKeys::Stored(QLatin1String(Keys[c.popup])), c.keys);
    EXPECT_EQ(t.Queued(), c.queued);
  }
}

TEST(CommandPopup, GridAliasNames)
{
  struct Case {
    const char* name;
    bool valid;
    const char* message;
  };
  // Two kinds of refusal with different messages: a malformed name (empty, leading digit,
  // semicolon) and a grid option keyword in any case. "Do" passes, since merely beginning like
  // "dots" does not make it a keyword.
  const Case cases[] = {
      {"", false, "Invalid alias name ''!"},
      {"1x", false, "Invalid alias name '1x'!"},
      {"dots", false, "'dots' is an option keyword and can't be used as an alias name!"},
      {"FINEST", false, "'FINEST' is an option keyword and can't be used as an alias name!"},
      {"A;B", false, "Invalid alias name 'A;B'!"},
      {"Do", true, nullptr},
      {"x1", true, nullptr},
  };
  tPopups t;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one window and one message recorder, so earlier messages must go before the
    // next name is checked.
    t.answers.Clear();
    EXPECT_EQ(t(Grid)->IsValidAliasName(QLatin1String(c.name)), c.valid);
    EXPECT_EQ(t.answers.Texts(), c.message ? QStringList{QLatin1String(c.message)} : QStringList());
  }
  EXPECT_TRUE(t(Add)->IsValidAliasName(QStringLiteral("1;x"))) << "history popups take every name";
}

TEST(CommandPopup, OnlyAliasesAboveLastHaveAContextMenu)
{
  // All entries are stored up front because the single window loads them when it is built.
  // "KB;KB:A,B" splits at the semicolon into the label KB and the parameters "KB:A,B".
  tPopups t({{"Brd.CommandPopup.Grid.1", "kf;mm 1"},
             {"Brd.CommandPopup.Add.1", "h1;"},
             {"Brd.CommandPopup.Bus.1", "KB;KB:A,B"},
             {"Brd.CommandPopup.Display.1", "Preset_Top;1 16"},
             {"Brd.CommandPopup.Display.2", "kd;1"}});
  struct Case {
    int popup;
    const char* entry;
    QStringList menu;
    const char* message;
  };
  const Case cases[] = {
      {Grid, "kf", {"Edit", "Rename", "Delete"}, nullptr},
      {Grid, "Last", {}, nullptr},
      {Grid, "New...", {}, nullptr},
      {Add, "h1", {}, nullptr},
      {Bus, "KB", {}, nullptr},
      {Route, "Route Airwire", {}, nullptr},
      {Display, "Preset_Top", {}, "Please edit or remove preset layer groups in kelvo.scr"},
      {Display, "kd", {"Edit", "Rename", "Delete"}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    t.answers.Clear();
    cMenuCommandPopup* popup = t(c.popup);
    // An empty list is expected both for entries that ignore the click and for the preset, which
    // answers with a message instead of a menu.
    EXPECT_EQ(RightClick(popup, Entry(popup, QLatin1String(c.entry))), c.menu);
    EXPECT_EQ(t.answers.Texts(), c.message ? QStringList{QLatin1String(c.message)} : QStringList());
    // Whether or not a menu opened, the popup must not keep pointing at the clicked entry, which
    // may be deleted later.
    EXPECT_EQ(popup->GetContextEntry(), nullptr);
  }
}

TEST(CommandPopup, ContextMenuEditsRenamesAndDeletesAnAlias)
{
  tPopups t({{"Brd.CommandPopup.Grid.1", "ka;mm 1"}, {"Brd.CommandPopup.Grid.2", "kb;mm 2"}});
  cMenuCommandPopup* grid = t(Grid);
  cModalDriver driver;
  // The returned handler runs later, when a dialog is open, so it captures copies of text and
  // button. References to the parameters would dangle by then.
  auto answer = [](const QString& text, const QString& button) {
    return [text, button](QWidget* dialog) {
      dialog->findChild<QLineEdit*>()->setText(text);
      ClickButton(dialog, button);
    };
  };
  // A name that another alias has in another case, then one of the keywords: the dialog
  // comes back each time, until it is given up.
  driver.Queue(answer(QStringLiteral("KB"), QStringLiteral("OK")));
  // The answers are queued before the click because RightClick returns only after the whole chain
  // of dialogs has ended.
  driver.Queue(answer(QStringLiteral("lines"), QStringLiteral("OK")));
  driver.Queue(answer(QStringLiteral("kz"), QStringLiteral("Cancel")));
  RightClick(grid, Entry(grid, QStringLiteral("ka")), QStringLiteral("Rename"));
  EXPECT_EQ(driver.Handled(), 3);
  // The first message quotes the existing alias kb, not the typed "KB". Cancel on the third dialog
  // adds no message, and the name "kz" is not taken over.
  EXPECT_EQ(t.answers.Texts(), (QStringList{"Alias name 'kb' already exists!",
                                            "'lines' is an option keyword and can't be used as an alias name!"}));
  EXPECT_EQ(Entries(grid), (QStringList{"ka", "kb", "~Last", "-", "New..."}));

  // Rename changes the label and keeps parameters and place, so "ka;mm 1" becomes "kc;mm 1". Edit
  // does the reverse for kb, whose "mm 2" becomes "inch 5".
  driver.Queue(answer(QStringLiteral("kc"), QStringLiteral("OK")));
  RightClick(grid, Entry(grid, QStringLiteral("ka")), QStringLiteral("Rename"));
  driver.Queue(answer(QStringLiteral("inch 5"), QStringLiteral("OK")));
  RightClick(grid, Entry(grid, QStringLiteral("kb")), QStringLiteral("Edit"));
  EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Brd.CommandPopup.Grid.1")), "kc;mm 1");
  EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Brd.CommandPopup.Grid.2")), "kb;inch 5");

  RightClick(grid, Entry(grid, QStringLiteral("kc")), QStringLiteral("Delete"));
  EXPECT_EQ(Entries(grid), (QStringList{"kb", "~Last", "-", "New..."}));
  // Endings are renumbered without a gap: with kc gone, kb moves from .2 to .1. A gap would cut
  // off the entries behind it at the next load.
  EXPECT_EQ(cScopedPopupKeys::Stored(QStringLiteral("Brd.CommandPopup.Grid")), QStringList{".1"});
  EXPECT_EQ(driver.TimedOut(), 0);
}
