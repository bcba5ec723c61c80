// The key assignments of an editor window: the bindings its menu object holds, the
// keys that send their text, and what ASSIGN writes into the settings store.
#include "u_ctrl/pulldownmenu.h"

#include "commands/u_fkeys.h"
#include "control_windows.h"
#include "dialog_driver.h"
#include "editor/drawwindow.h"
#include "editor/editorwindow.h"
#include "kelvorc.h"
#include "message_answers.h"
#include "queued_text.h"
#include "scoped_prefix.h"
#include "u_ctrl/commandline.h"
#include "commands/commands.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QObject>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace PulldownKeysTest {

using namespace ControlWindows;

// The texts the menu object sends.
struct tSentTexts : QObject {
  // The connection takes this recorder as its context object, so Qt cuts it as soon as either side
  // is destroyed and a late signal can't write into a dead list.
  explicit tSentTexts(cPulldownMenu* menu)
  {
    connect(menu, &cPulldownMenu::Command, this, [this](const QString& text) { texts << text; });
  }
  // Hands over the texts and forgets them, so each check sees only what was sent since the last
  // Take. Comparing with a list of one therefore fails both for a missing text and for one sent
  // twice.
  QStringList Take()
  {
    QStringList taken = texts;
    texts.clear();
    return taken;
  }
  QStringList texts;
};

// The key events that reach a widget after every filter.
struct tKeyRecorder : QObject {
  // Qt runs filters installed on the application before those on the receiving object. A key
  // swallowed by the menu object's application-wide watch therefore never gets here, while false
  // lets whatever does arrive go on to the widget.
  bool eventFilter(QObject*, QEvent* event) override
  {
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride ||
        event->type() == QEvent::KeyRelease)
      types.push_back(event->type());
    return false;
  }
  std::vector<QEvent::Type> types;
};

// A key as Qt hands it over: the shortcut override first, then press and release.
// Answers whether the press was filtered before reaching the target.
bool PressThroughShortcutMap(QWidget* target, int key, Qt::KeyboardModifiers modifiers)
{
  QKeyEvent override(QEvent::ShortcutOverride, key, modifiers);
  // An event is born accepted. The flag is cleared so that only a receiver's own accept marks the
  // key as claimed.
  override.setAccepted(false);
  QApplication::sendEvent(target, &override);
  QKeyEvent press(QEvent::KeyPress, key, modifiers);
  const bool filtered = QApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, key, modifiers);
  // The release follows whatever became of the press, so a recorder may see a KeyRelease even for
  // a bound key.
  QApplication::sendEvent(target, &release);
  return filtered;
}

// The window as the active one: its menu object then watches the whole application.
struct tActive {
  explicit tActive(QWidget* window) : window(window)
  {
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(window, &activate);
  }
  // Locals die in reverse order, so this object has to be declared after its window: the
  // deactivation is then sent while the window still exists.
  ~tActive()
  {
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(window, &deactivate);
  }
  // Borrowed, never deleted here.
  QWidget* window;
};

// One prefix for each kind of editor window opened below. A test sets all three aside even if it
// opens one kind, because some checks ask that another kind's list stayed empty.
QStringList KeyPrefixes()
{
  return {QStringLiteral("Brd.Key."), QStringLiteral("Sch.Key."), QStringLiteral("Lbr.Key.")};
}

TEST(PulldownKeys, DefaultKeysSendTheirTextOnceWhereverTheFocusIs)
{
  // Comes before the window, here and in the other tests. The menu then finds no stored keys and
  // falls back to its defaults, and the saved settings return only after the window is gone.
  cScopedPrefixes keys(KeyPrefixes());
  tIcons icons;
  tBoardWindow window;
  cPulldownMenu* menu = window->GetPulldownMenu();
  ASSERT_NE(menu, nullptr);
  tSentTexts sent(menu);
  tActive active(window.window.get());
  // Starts from an empty queue; it is emptied again after each key so that no bound command is
  // left for the window to run during a later case.
  ClearCommandQueue(window->GetQueue());

  const struct {
    int key;
    Qt::KeyboardModifiers modifiers;
    const char* text;
  } cases[] = {
    // The key joins the entry "Zoom to fit", which sends its own spelling.
    {Qt::Key_F2, Qt::AltModifier, "Window fit"},   {Qt::Key_F2, Qt::NoModifier, "Window;"},
    {Qt::Key_F3, Qt::NoModifier, "Window 2"},      {Qt::Key_F4, Qt::NoModifier, "Window 0.5"},
    {Qt::Key_F5, Qt::NoModifier, "Window (@);"},   {Qt::Key_F6, Qt::NoModifier, "Grid;"},
    {Qt::Key_L, Qt::ControlModifier, "SET TOGGLE_CLI;"},
  };
  // The canvas and the command line both have to give the key up, although the latter is a text
  // input with key handling of its own.
  QWidget* targets[] = {window->GetDrawWindow(), window->GetCommandLineBar()->GetCommandLine()};
  for (QWidget* target : targets) {
    for (const auto& c : cases) {
      tKeyRecorder reached;
      // A fresh recorder for each case, installed on the target itself, so its list covers exactly
      // one override, press and release.
      target->installEventFilter(&reached);
      EXPECT_TRUE(PressThroughShortcutMap(target, c.key, c.modifiers)) << c.text;
      target->removeEventFilter(&reached);
      EXPECT_EQ(sent.Take(), QStringList{QLatin1String(c.text)}) << target->objectName().toStdString();
      // Press and override stay with the menu object; the target never sees them.
      for (QEvent::Type type : reached.types)
        EXPECT_EQ(type, QEvent::KeyRelease) << c.text;
      ClearCommandQueue(window->GetQueue());
    }
  }
  // The defaults live in memory only until the first assignment.
  EXPECT_TRUE(KelvoRc.GetList(QStringLiteral("Brd.Key.")).isEmpty());
  // The binding is spelled "SET TOGGLE_CLI;", so finding it under this mixed spelling shows that
  // the lookup ignores case.
  EXPECT_EQ(menu->GetKeyTextOfCommand(QStringLiteral("Set Toggle_CLI;")), QStringLiteral("Ctrl+L"));
  // The command line names the key that toggles it, and that name has to follow the binding held
  // by the menu object.
  EXPECT_EQ(window->GetCommandLineBar()->GetCommandLine()->GetShortcutName(), QStringLiteral("Ctrl+L"));
}

// Redo answers both desktops' keys; a user's binding of Ctrl+Y comes first.
TEST(PulldownKeys, RedoAnswersCtrlYAsWellUntilTheUserBindsIt)
{
  cScopedPrefixes keys(KeyPrefixes());
  tIcons icons;
  tBoardWindow window;
  cPulldownMenu* menu = window->GetPulldownMenu();
  tSentTexts sent(menu);
  tActive active(window.window.get());
  QWidget* canvas = window->GetDrawWindow();
  // Taken from the command table, so the expected text follows the table's spelling rather than
  // one fixed here.
  const QString redo = FindCommandByCode(cmdRedo)->GetName();
  QAction* entry = nullptr;
  for (QAction* action : menu->GetMenu(cPulldownMenu::msEdit)->actions())
    if (action->text() == QLatin1String("Redo"))
      entry = action;
  // Stops the test here, since the lines below dereference the entry.
  ASSERT_NE(entry, nullptr);
  const QList<QKeySequence> shortcuts = entry->shortcuts();
  EXPECT_TRUE(shortcuts.contains(QKeySequence(Qt::CTRL | Qt::Key_Y)));
  EXPECT_TRUE(shortcuts.contains(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)));
  // The standard key differs by platform, so the first shortcut, the one a menu displays, is
  // compared with Qt's own answer and not with a fixed key.
  EXPECT_EQ(shortcuts.first(), QKeySequence(QKeySequence::Redo)) << "the menu shows the platform's key";
  // Triggering bypasses the keyboard, which checks the entry's text apart from its shortcuts.
  entry->trigger();
  EXPECT_EQ(sent.Take(), QStringList{redo});
  ClearCommandQueue(window->GetQueue());
  // A key code is the modifiers and the key joined by OR in one int. AssignKey changes this menu
  // object only; writing to the settings store is left to ApplyKeyAssignments.
  menu->AssignKey(Qt::ControlModifier | Qt::Key_Y, QStringLiteral("Show"));
  EXPECT_TRUE(PressThroughShortcutMap(canvas, Qt::Key_Y, Qt::ControlModifier));
  EXPECT_EQ(sent.Take(), QStringList{QStringLiteral("Show")});
  ClearCommandQueue(window->GetQueue());
}

TEST(PulldownKeys, UnboundKeysAndAltAloneAreLeftAloneOrKeptFromTheMenuBar)
{
  cScopedPrefixes keys(KeyPrefixes());
  tIcons icons;
  tBoardWindow window;
  tSentTexts sent(window->GetPulldownMenu());
  tActive active(window.window.get());
  QWidget* canvas = window->GetDrawWindow();

  tKeyRecorder reached;
  canvas->installEventFilter(&reached);
  // F9 has no default binding, so its press must travel on to the canvas and send nothing.
  PressThroughShortcutMap(canvas, Qt::Key_F9, Qt::NoModifier);
  EXPECT_NE(std::find(reached.types.begin(), reached.types.end(), QEvent::KeyPress), reached.types.end());
  EXPECT_TRUE(sent.Take().isEmpty());

  // Drops the events of F9, which would otherwise fail the check for an empty list below.
  reached.types.clear();
  QKeyEvent override(QEvent::ShortcutOverride, Qt::Key_Alt, Qt::AltModifier);
  // Cleared because the flag is read after sending: accepted then means that the menu object
  // claimed Alt.
  override.setAccepted(false);
  QApplication::sendEvent(canvas, &override);
  EXPECT_TRUE(override.isAccepted());
  // Carries no modifier, as Alt is already up when its release is reported.
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
  QApplication::sendEvent(canvas, &release);
  canvas->removeEventFilter(&reached);
  EXPECT_TRUE(reached.types.empty()) << "the menu bar would take the focus on Alt's release";
  EXPECT_FALSE(window->menuBar()->hasFocus());
  EXPECT_TRUE(sent.Take().isEmpty());
}

// The save entries of a window's File menu.
struct tFileMenu {
  // A fatal gtest assertion can't be used in a constructor, so a missing entry is only recorded
  // and its pointer stays null. Callers have to test the pointers before using them.
  explicit tFileMenu(cPulldownMenu* menu)
  {
    QMenu* file = menu->GetMenu(cPulldownMenu::msFile);
    EXPECT_NE(file, nullptr);
    if (!file)
      return;
    for (QAction* action : file->actions()) {
      // The text is compared with its mnemonic mark, so moving the "&" in the menu breaks the
      // match just as renaming the entry would.
      if (action->text() == QLatin1String("&Save"))
        save = action;
      if (action->text() == QLatin1String("Save a&ll"))
        saveAll = action;
    }
    EXPECT_NE(save, nullptr);
    EXPECT_NE(saveAll, nullptr);
  }
  QAction* save = nullptr;
  QAction* saveAll = nullptr;
};

// The bindings that are not the menus' own.
QStringList UserBindings(const cPulldownMenu* menu)
{
  // The list is flat: key, text, key, text. The loop steps by two and stops before a key without a
  // text. From "Ctrl+S", marked "Write", "Ctrl+L", "SET TOGGLE_CLI;" only the last two remain.
  const QStringList all = menu->ListAssignedKeys();
  QStringList user;
  for (int i = 0; i + 1 < all.size(); i += 2)
    if (!all.at(i + 1).endsWith(cPulldownMenu::ShortcutMarker))
      user << all.at(i) << all.at(i + 1);
  return user;
}

TEST(PulldownKeys, AssigningAKeyOfAMenuEntryMovesItAndAnEmptyTextFreesIt)
{
  cScopedPrefixes keys(KeyPrefixes());
  tIcons icons;
  tBoardWindow window;
  cPulldownMenu* menu = window->GetPulldownMenu();
  tFileMenu file(menu);
  ASSERT_TRUE(file.save && file.saveAll);
  tSentTexts sent(menu);
  tActive active(window.window.get());
  QWidget* canvas = window->GetDrawWindow();
  const int ctrlS = Qt::ControlModifier | Qt::Key_S;

  // The menu's own shortcut is marked, and the marker is never sent.
  const QStringList assigned = menu->ListAssignedKeys();
  // Gives -1 when the key is missing, which the next line turns into a stop before the index is
  // used.
  const int at = assigned.indexOf(QStringLiteral("Ctrl+S"));
  ASSERT_GE(at, 0);
  EXPECT_EQ(assigned.value(at + 1), QStringLiteral("Write") + cPulldownMenu::ShortcutMarker);
  file.save->trigger();
  EXPECT_EQ(sent.Take(), QStringList{QStringLiteral("Write")});
  file.saveAll->trigger();
  EXPECT_TRUE(sent.Take().isEmpty()) << "an entry without text sends nothing";

  // The key changes hands: Save loses its shortcut at once, so one press can't send both "Write"
  // and "Info".
  menu->AssignKey(ctrlS, QStringLiteral("Info"));
  EXPECT_TRUE(file.save->shortcut().isEmpty());
  PressThroughShortcutMap(canvas, Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(sent.Take(), QStringList{QStringLiteral("Info")});

  // A null text frees the key. It doesn't hand Ctrl+S back to Save, so the press below sends
  // nothing at all.
  menu->AssignKey(ctrlS, QString());
  EXPECT_FALSE(menu->IsKeyAssigned(ctrlS));
  EXPECT_TRUE(file.save->shortcut().isEmpty()) << "the shortcut comes back only with a rebuild";
  PressThroughShortcutMap(canvas, Qt::Key_S, Qt::ControlModifier);
  EXPECT_TRUE(sent.Take().isEmpty());

  // "WRITE" equals the entry's text apart from case, so F7 becomes the shortcut of Save instead of
  // a separate binding. What is sent is therefore the entry's own "Write".
  menu->AssignKey(Qt::Key_F7, QStringLiteral("WRITE"));
  EXPECT_EQ(file.save->shortcut(), QKeySequence(Qt::Key_F7));
  PressThroughShortcutMap(canvas, Qt::Key_F7, Qt::NoModifier);
  EXPECT_EQ(sent.Take(), QStringList{QStringLiteral("Write")});

  // Ctrl+L is taken by another text: the command line is left without its key.
  EXPECT_FALSE(menu->AssignKeyIfFree(Qt::ControlModifier | Qt::Key_L, QStringLiteral("Show")));
  // With true the pairs are added to the existing bindings; with false, as used further down, they
  // replace the user's whole set.
  window->ApplyKeyAssignments({QStringLiteral("Ctrl+L"), QStringLiteral("Ratsnest")}, true);
  // Zero stands for no key. Ctrl+L was the only one for this text, so the command line loses its
  // shortcut name too.
  EXPECT_EQ(menu->FindKeyOfCommand(QStringLiteral("set toggle_cli;")), 0);
  EXPECT_EQ(window->GetCommandLineBar()->GetCommandLine()->GetShortcutName(), QString());
  PressThroughShortcutMap(canvas, Qt::Key_L, Qt::ControlModifier);
  EXPECT_EQ(sent.Take(), QStringList{QStringLiteral("Ratsnest")});
}

TEST(PulldownKeys, TheFirstAssignmentStoresTheDefaultsAndAReplaceDropsEveryUserBinding)
{
  cScopedPrefixes keys(KeyPrefixes());
  tIcons icons;
  tBoardWindow window;
  cPulldownMenu* menu = window->GetPulldownMenu();
  tFileMenu file(menu);

  window->ApplyKeyAssignments({QStringLiteral("SC+F7"), QStringLiteral("Grid mm")}, true);
  // Eight entries: the seven defaults and the new one. Storing only the new one would lose the
  // defaults for the next window, which reads the stored set. The store writes modifiers as
  // letters, A, C and S, before a plus sign.
  EXPECT_EQ(cScopedPrefixes::Stored(QStringLiteral("Brd.Key.")),
            (QStringList{QStringLiteral("A+F2=Window fit"), QStringLiteral("C+L=SET TOGGLE_CLI;"),
                         QStringLiteral("F2=Window;"), QStringLiteral("F3=Window 2"), QStringLiteral("F4=Window 0.5"),
                         QStringLiteral("F5=Window (@);"), QStringLiteral("F6=Grid;"),
                         QStringLiteral("SC+F7=Grid mm")}));
  EXPECT_TRUE(KelvoRc.GetList(QStringLiteral("Sch.Key.")).isEmpty()) << "other editor kinds keep their own";
  // Found despite the different case, and with the modifiers of "SC+F7" decoded to Shift and Ctrl.
  EXPECT_EQ(menu->FindKeyOfCommand(QStringLiteral("grid MM")), int(Qt::SHIFT | Qt::CTRL | Qt::Key_F7));

  // A second assignment adds only itself; an empty text unbinds and stays so, no text
  // at all takes the setting away.
  window->ApplyKeyAssignments({QStringLiteral("F3"), QStringLiteral("")}, true);
  // An empty value and a missing key read the same here, so the Contains check below is what
  // proves that F3 is stored as unbound.
  EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Brd.Key.F3")), QString());
  EXPECT_TRUE(KelvoRc.Contains(QStringLiteral("Brd.Key.F3")));
  EXPECT_FALSE(menu->IsKeyAssigned(Qt::Key_F3));
  // QString() is null, whereas the literal "" for F3 is empty but not null. That difference alone
  // decides between removing the setting and storing an empty one, so the two must not be swapped.
  window->ApplyKeyAssignments({QStringLiteral("F4"), QString()}, true);
  EXPECT_FALSE(KelvoRc.Contains(QStringLiteral("Brd.Key.F4")));
  EXPECT_FALSE(menu->IsKeyAssigned(Qt::Key_F4));

  // The dialog's OK with an empty list.
  menu->AssignKey(Qt::ControlModifier | Qt::Key_L, QStringLiteral("Show"));
  // Replacing with nothing empties the store and rebuilds the bindings from the built-in ones.
  window->ApplyKeyAssignments({}, false);
  EXPECT_TRUE(KelvoRc.GetList(QStringLiteral("Brd.Key.")).isEmpty());
  // Ctrl+L is back on its built-in text in place of "Show", and it is the only unmarked default to
  // return; F2 to F6 stay unbound.
  EXPECT_EQ(UserBindings(menu), (QStringList{QStringLiteral("Ctrl+L"), QStringLiteral("SET TOGGLE_CLI;")}));
  ASSERT_NE(file.save, nullptr);
  EXPECT_EQ(file.save->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
  // The defaults that had joined menu entries are gone from them too.
  EXPECT_EQ(menu->FindKeyOfCommand(QStringLiteral("Window;")), 0);
  EXPECT_EQ(window->GetCommandLineBar()->GetCommandLine()->GetShortcutName(), QStringLiteral("Ctrl+L"));

  // Marked pairs of a full list are the menus' own and are never stored.
  window->ApplyKeyAssignments({QStringLiteral("Ctrl+S"), QStringLiteral("Write") + cPulldownMenu::ShortcutMarker,
                               QStringLiteral("Alt+X"), QStringLiteral("Exit")},
                              false);
  // Of the two pairs the marked "Write" is skipped, and "Alt+X" is stored in the short form "A+X".
  EXPECT_EQ(cScopedPrefixes::Stored(QStringLiteral("Brd.Key.")), QStringList{QStringLiteral("A+X=Exit")});
}

TEST(PulldownKeys, AssignThroughTheQueueBindsForGoodAndRefusesPlainKeys)
{
  cScopedPrefixes keys(KeyPrefixes());
  tIcons icons;
  {
    tSchematicWindow window;
    // slotCommand only queues the line; the binding exists once ProcessEvents has worked the queue
    // off, so every check has to come after that call.
    window->slotCommand(QStringLiteral("ASSIGN F7 'Grid mm';"));
    window->ProcessEvents();
    EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Sch.Key.F7")), QStringLiteral("Grid mm"));
    // Also covers the looser spelling: a modifier letter without a plus sign, and a text of two
    // words without quotes.
    window->slotCommand(QStringLiteral("ASSIGN CF5 Grid inch;"));
    window->ProcessEvents();
    EXPECT_EQ(window->GetPulldownMenu()->FindKeyOfCommand(QStringLiteral("Grid inch")),
              int(Qt::CTRL | Qt::Key_F5));
    EXPECT_TRUE(KelvoRc.GetList(QStringLiteral("Brd.Key.")).isEmpty());

    // Has to exist before the refused command runs, as it collects the message that the refusal
    // raises.
    cMessageAnswers answers;
    window->slotCommand(QStringLiteral("ASSIGN X 'Grid';"));
    window->ProcessEvents();
    // Exactly one message: the two valid assignments above raised none, being run before the
    // collector existed, and the refusal must not report twice.
    ASSERT_EQ(answers.Texts().size(), 1);
    EXPECT_TRUE(answers.Contains(QStringLiteral("only possible together with"))) << answers.Texts().join('|').toStdString();
    EXPECT_FALSE(KelvoRc.Contains(QStringLiteral("Sch.Key.X")));
  }
  // A new window of the kind reads the binding back.
  tSchematicWindow reopened;
  // The first window was destroyed with its block, so these bindings can only come from the
  // settings store.
  cPulldownMenu* menu = reopened->GetPulldownMenu();
  EXPECT_EQ(menu->FindKeyOfCommand(QStringLiteral("Grid mm")), int(Qt::Key_F7));
  EXPECT_EQ(menu->FindKeyOfCommand(QStringLiteral("Window;")), int(Qt::Key_F2)) << "the stored defaults";
  tSentTexts sent(menu);
  tActive active(reopened.window.get());
  PressThroughShortcutMap(reopened->GetDrawWindow(), Qt::Key_F7, Qt::NoModifier);
  EXPECT_EQ(sent.Take(), QStringList{QStringLiteral("Grid mm")});
}

TEST(PulldownKeys, AMenuRebuildDropsBindingsThatWereNeverStored)
{
  cScopedPrefixes keys(KeyPrefixes());
  tIcons icons;
  tLibraryWindow window;
  cPulldownMenu* menu = window->GetPulldownMenu();
  // F9 goes through the window and is stored, while F8 below is given to the menu object alone.
  // The rebuild has to tell the two apart.
  window->ApplyKeyAssignments({QStringLiteral("F9"), QStringLiteral("Ratsnest")}, true);
  menu->AssignKey(Qt::Key_F8, QStringLiteral("Mark"));
  // Changing the drawing type rebuilds the menus and reads the stored keys again, which is why F9
  // survives and F8 doesn't.
  menu->ChangeDrawingType(8);
  EXPECT_FALSE(menu->IsKeyAssigned(Qt::Key_F8));
  EXPECT_EQ(menu->FindKeyOfCommand(QStringLiteral("Ratsnest")), int(Qt::Key_F9));
  // The first assignment stored the library window's defaults as well, so the list is narrowed to
  // F9. The filter matches anywhere in an entry and would also let through a stored "C+F9=".
  EXPECT_EQ(cScopedPrefixes::Stored(QStringLiteral("Lbr.Key.")).filter(QStringLiteral("F9=")),
            QStringList{QStringLiteral("F9=Ratsnest")});
}

}  // namespace PulldownKeysTest
