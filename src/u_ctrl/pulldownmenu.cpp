/*
 * Keeps one record per menu entry or key binding of an editor window, joining a command text, a
 * key and, for menu entries, the menu's action. Choosing an entry and pressing a bound key end in
 * the same Command signal: Send finds the record by its action, eventFilter by its key. A change
 * of drawing type or managed state discards the records, rebuilds the menus and then lays the
 * stored or default bindings over them, in that order, because a binding prefers an existing menu
 * entry. A marker closing a record's text tells a key that came with the menu from one assigned
 * later.
 */
#include "u_ctrl/pulldownmenu.h"

#include "commands/commands.h"
#include "commands/u_fkeys.h"
#include "editor/editorwindow.h"
#include "kelvoassert.h"
#include "kelvorc.h"

#include <QAction>
#include <QEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>

#include <algorithm>

namespace PulldownMenuDetail {

QString WithoutMarker(const QString& text)
{
  return text.endsWith(cPulldownMenu::ShortcutMarker) ? text.left(text.length() - 1) : text;
}

// Ignores case and the marker on either side, so a binding to "window fit" finds the menu entry
// "Window Fit" whether or not that entry has a key of its own.
bool SameCommand(const QString& stored, const QString& text)
{
  return WithoutMarker(stored).compare(WithoutMarker(text), Qt::CaseInsensitive) == 0;
}

const char* const ToggleCommandLineText = "SET TOGGLE_CLI;";

} // namespace PulldownMenuDetail

using namespace PulldownMenuDetail;

// Compares the whole value, not single bits: 1 and 2 have their own prefix, and every other value,
// 0 included, shares "Lbr.".
QString EditorSettingsPrefix(int drawingType)
{
  return drawingType == 1 ? QStringLiteral("Brd.") : drawingType == 2 ? QStringLiteral("Sch.") : QStringLiteral("Lbr.");
}

cPulldownMenu::cPulldownMenu(cEditorWindow* window, int drawingType) : QObject(window), window(window)
{
  if (window) {
    if (drawingType & 1)
      window->AddHelpEntry(TR("&Board Editor"), 26);
    else if (drawingType & 2)
      window->AddHelpEntry(TR("&Schematic Editor"), 27);
    else if (drawingType & 4)
      window->AddHelpEntry(TR("&Library Editor"), 24);
  }
  // Builds the first set of menus directly, as the window's signal is not connected yet. Without a
  // window the records are still made, but no menus and no connections.
  ChangeDrawingType(drawingType);
  if (!window)
    return;
  connect(window, &cEditorWindow::DrawingTypeChanged, this, &cPulldownMenu::ChangeDrawingType);
  connect(window, QOverload<bool, bool, bool>::of(&cEditorWindow::IsManagedChanged), this,
          &cPulldownMenu::ChangeIsManaged);
  connect(this, &cPulldownMenu::Command, window, &cEditorWindow::slotCommand);
  window->installEventFilter(this);
}

// The actions belong to their menus; only the records are ours.
cPulldownMenu::~cPulldownMenu() = default;

void cPulldownMenu::ChangeDrawingType(int DrawingType)
{
  requestedType = DrawingType;
  ValidateDrawingType();
}

void cPulldownMenu::ChangeIsManaged(bool IsManaged, bool IsLocallyModified, bool IsReadOnly)
{
  Q_UNUSED(IsLocallyModified);
  isManaged = IsManaged;
  isReadOnly = IsReadOnly;
  ValidateDrawingType();
}

void cPulldownMenu::ValidateDrawingType()
{
  // The read-only flag alone waits for the next rebuild.
  if (builtType == requestedType && builtManaged == isManaged)
    return;
  // The separator belongs to the View menu and dies when that menu is cleared, so the pointer must
  // not outlive the rebuild.
  viewSeparator = nullptr;
  // Set before BuildMenus, because the command entries are filtered by the built type.
  builtType = requestedType;
  builtManaged = isManaged;
  // Goes before BuildMenus: clearing a menu deletes the actions it owns, and the records hold
  // plain pointers to them. Bindings vanish here too and come back through SetAssignedKeys.
  entries.clear();
  BuildMenus();
  SetAssignedKeys();
}

void cPulldownMenu::BeginMenu(const QString& title, eMenuSlot slot)
{
  entriesSinceSeparator = 0;
  if (menus[slot]) {
    // A known menu is emptied and reused, keeping its title, its place and its one connection to
    // Send; connecting again would send each command twice.
    menus[slot]->clear();
  } else if (window) {
    menus[slot] = window->InsertMenu(title);
    // The menu's own signal, not the menu bar's: it also comes when an entry is
    // triggered through its shortcut or from a sub-menu, once either way.
    connect(menus[slot], &QMenu::triggered, this, &cPulldownMenu::Send);
  }
  currentMenu = menus[slot];
}

void cPulldownMenu::AddSeparator()
{
  // Nothing is added at the top of a menu or directly after another separator, so a group that
  // turned out empty leaves no double line.
  if (entriesSinceSeparator && currentMenu)
    currentMenu->addSeparator();
  entriesSinceSeparator = 0;
}

QAction* cPulldownMenu::AddEntry(const QString& label, const QString& text, const QKeySequence& shortcut,
                                 const QString& statusTip, int code, const char* windowSlot, const QIcon* icon,
                                 Qt::ConnectionType type)
{
  auto* action = new QAction(label, currentMenu);
  if (windowSlot && window)
    connect(action, SIGNAL(triggered()), window, windowSlot, type);
  // Keeps Qt on macOS from moving an entry to the application menu because of its wording.
  action->setMenuRole(QAction::NoRole);
  action->setStatusTip(statusTip);
  action->setShortcut(shortcut);
  if (icon)
    action->setIcon(*icon);
  if (currentMenu)
    currentMenu->addAction(action);
  auto entry = std::make_unique<cPulldownMenuEntry>();
  entry->text = text;
  // The record holds the first key of the sequence, 0 standing for no key.
  entry->key = shortcut.isEmpty() ? 0 : shortcut[0];
  entry->action = action;
  entry->code = code;
  // Marks the key as built in: RemoveUserKeys then leaves it alone and ApplyKeyAssignments does
  // not store it.
  if (entry->key && !entry->text.endsWith(ShortcutMarker))
    entry->text += ShortcutMarker;
  entries.push_back(std::move(entry));
  ++entriesSinceSeparator;
  return action;
}

QAction* cPulldownMenu::AddEntry(const QString& label, const QString& text, const QKeySequence& shortcut,
                                 const QString& statusTip, const QIcon* icon)
{
  return AddEntry(label, text, shortcut, statusTip, 0, nullptr, icon);
}

QAction* cPulldownMenu::AddEntry(const QString& label, const QString& text, const QIcon* icon)
{
  return AddEntry(label, text, QKeySequence(), QString(), 0, nullptr, icon);
}

QAction* cPulldownMenu::AddCommandEntry(const QString& label, int commandCode, const QKeySequence& shortcut)
{
  const cCommandTableEntry* record = FindCommandByCode(commandCode);
  // Yields null for an unknown command or one the current editor type does not offer, so callers
  // must check before using the action.
  if (!record || !(record->editorMask & builtType))
    return nullptr;
  return AddEntry(label, record->GetName(), shortcut, record->GetDescription(), commandCode, nullptr,
                  record->HasIcon() ? record->icon : nullptr);
}

QAction* cPulldownMenu::AddNamedCommandEntry(char mnemonic, int commandCode, const QKeySequence& shortcut,
                                             const QString& statusTip)
{
  const cCommandTableEntry* record = FindCommandByCode(commandCode);
  if (!record || !(record->editorMask & builtType))
    return nullptr;
  QString label = record->GetName();
  if (mnemonic) {
    const QChar letter = QChar(QLatin1Char(mnemonic)).toUpper();
    // Marks the first matching letter in either case: "Move" with 'v' becomes "Mo&ve". Without a
    // match the label stays as it is.
    for (int i = 0; i < label.length(); ++i)
      if (label.at(i).toUpper() == letter) {
        label.insert(i, QLatin1Char('&'));
        break;
      }
  }
  // The dots go into the label alone; the text that is sent remains the bare command name.
  if (record->runFlags & 8)
    label += QLatin1String("...");
  return AddEntry(label, record->GetName(), shortcut, statusTip.isEmpty() ? record->GetDescription() : statusTip,
                  commandCode, nullptr, record->HasIcon() ? record->icon : nullptr);
}

// These actions get no record, so Send finds nothing for them and sends no command; their own
// connections do the work.
void cPulldownMenu::AddViewAction(QAction* action)
{
  QMenu* view = menus[msView];
  // A panel may offer its toggle again each time it applies; it is listed once.
  if (!action || !view || view->actions().contains(action))
    return;
  if (!viewSeparator)
    viewSeparator = view->addSeparator();
  view->addAction(action);
}

int cPulldownMenu::FindKeyOfCommand(const QString& text) const
{
  // The first match decides, so 0 can mean an unknown command as well as a first match without a
  // key.
  for (const auto& entry : entries)
    if (SameCommand(entry->text, text))
      return entry->key;
  return 0;
}

QString cPulldownMenu::GetKeyTextOfCommand(const QString& text) const
{
  const int key = FindKeyOfCommand(text);
  return key ? FormatKeyModifiers(key, false) : QString();
}

// Key 0 would match the first entry without a key, which is why eventFilter turns such events away
// beforehand.
cPulldownMenuEntry* cPulldownMenu::FindEntryOfKey(int key) const
{
  for (const auto& entry : entries)
    if (entry->key == key)
      return entry.get();
  return nullptr;
}

bool cPulldownMenu::IsKeyAssigned(int key) const
{
  return FindEntryOfKey(key) != nullptr;
}

// A flat list of key, text, key, text. The texts keep their marker so that the reader can tell
// built-in keys.
QStringList cPulldownMenu::ListAssignedKeys() const
{
  QStringList pairs;
  for (const auto& entry : entries)
    if (entry->key)
      pairs << FormatKeyModifiers(entry->key, false) << entry->text;
  return pairs;
}

// Record and action change together: eventFilter looks at the record, while the menu shows the
// action's shortcut.
void cPulldownMenu::GiveKey(cPulldownMenuEntry* entry, int key)
{
  entry->key = key;
  if (entry->action)
    entry->action->setShortcut(key ? QKeySequence(key) : QKeySequence());
}

// Releases the key from its present holder, then binds it to the text; an empty text stops after
// the release. Suppose a menu entry "Window Fit" has Alt+F2 and a key-only record binds F7 to the
// same text. Giving Alt+F2 to "Grid;" moves F7 onto the menu entry and erases the key-only record.
void cPulldownMenu::AssignKey(int key, const QString& text)
{
  if (key) {
    auto found = std::find_if(entries.begin(), entries.end(), [key](const auto& entry) { return entry->key == key; });
    if (found != entries.end()) {
      cPulldownMenuEntry* freed = found->get();
      if (freed->action) {
        GiveKey(freed, 0);
        // A key the user had bound to the same text moves back onto the menu entry.
        auto keyOnly = std::find_if(entries.begin(), entries.end(), [freed](const auto& entry) {
          return !entry->action && SameCommand(entry->text, freed->text);
        });
        if (keyOnly != entries.end()) {
          GiveKey(freed, (*keyOnly)->key);
          entries.erase(keyOnly);
        }
      } else {
        entries.erase(found);
      }
    }
  }
  if (text.isEmpty())
    return;
  // A menu entry without a shortcut is preferred, since the key then shows in the menu; otherwise
  // a key-only record is added.
  for (const auto& entry : entries)
    if (entry->action && entry->action->shortcut().isEmpty() && SameCommand(entry->text, text)) {
      GiveKey(entry.get(), key);
      return;
    }
  auto entry = std::make_unique<cPulldownMenuEntry>();
  entry->text = text;
  entry->key = key;
  entries.push_back(std::move(entry));
}

// True means the command has a key, possibly a different one from before; false means another
// command holds this key.
bool cPulldownMenu::AssignKeyIfFree(int key, const QString& text)
{
  if (FindKeyOfCommand(text))
    return true;
  if (IsKeyAssigned(key))
    return false;
  AssignKey(key, text);
  return true;
}

void cPulldownMenu::RemoveUserKeys()
{
  // Menu entries lose an assigned key but stay listed; key-only records go entirely.
  for (auto it = entries.begin(); it != entries.end();) {
    cPulldownMenuEntry* entry = it->get();
    if (!entry->key || entry->text.endsWith(ShortcutMarker)) {
      ++it;
    } else if (entry->action) {
      GiveKey(entry, 0);
      ++it;
    } else {
      it = entries.erase(it);
    }
  }
}

void cPulldownMenu::SetAssignedKeys()
{
  const QString prefix = EditorSettingsPrefix(builtType) + QLatin1String("Key.");
  const QStringList names = KelvoRc.GetList(prefix);
  // The defaults count only while nothing is stored for this editor type. A single stored key
  // switches all of them off.
  if (names.isEmpty()) {
    static const struct {
      int key;
      const char* text;
    } Defaults[] = {
      {Qt::AltModifier | Qt::Key_F2, "Window Fit"}, {Qt::Key_F2, "Window;"},     {Qt::Key_F3, "Window 2"},
      {Qt::Key_F4, "Window 0.5"},                   {Qt::Key_F5, "Window (@);"}, {Qt::Key_F6, "Grid;"},
    };
    for (const auto& binding : Defaults)
      AssignKey(binding.key, QLatin1String(binding.text));
  } else {
    for (const QString& name : names) {
      // Reads the form that FormatKeyModifiers writes with true; the shown form, written with
      // false, is parsed with true as its last argument.
      const int key = ParseFunctionKey(name, false, false);
      // A stored name that is no key binds nothing.
      if (key)
        AssignKey(key, KelvoRc.GetStringWithDefault(prefix + name, ""));
    }
  }
  // Comes last so that it yields to a binding already using Ctrl+L or already giving this command
  // a key.
  AssignKeyIfFree(Qt::ControlModifier | Qt::Key_L, QLatin1String(ToggleCommandLineText));
}

void cPulldownMenu::Send(QAction* Action)
{
  for (const auto& entry : entries)
    if (entry->action == Action) {
      if (!entry->text.isEmpty())
        emit Command(WithoutMarker(entry->text));
      // A receiver may rebuild the menus while the signal runs and so clear the records; the loop
      // must not go on after it.
      return;
    }
}

void cPulldownMenu::SetEnabled(Events CommandCode, bool Enable)
{
  // Entries made from a plain text carry code 0, so this code would hit an unrelated one.
  if (!CommandCode)
    return;
  for (const auto& entry : entries)
    if (entry->action && entry->code == CommandCode) {
      entry->action->setEnabled(Enable);
      return;
    }
}

bool cPulldownMenu::eventFilter(QObject* watched, QEvent* event)
{
  const QEvent::Type type = event->type();
  if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
    return QObject::eventFilter(watched, event);
  auto* keyEvent = static_cast<QKeyEvent*>(event);
  // Alt alone would hand the focus to the menu bar.
  if ((type == QEvent::KeyRelease || type == QEvent::ShortcutOverride) && keyEvent->key() == Qt::Key_Alt) {
    event->accept();
    return true;
  }
  if (type == QEvent::KeyRelease || !keyEvent->key())
    return QObject::eventFilter(watched, event);
  // Other modifiers, such as the keypad flag, are dropped, so a keypad 5 matches a binding to the
  // plain 5.
  const int modifiers =
    int(keyEvent->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier));
  const cPulldownMenuEntry* entry = FindEntryOfKey(keyEvent->key() | modifiers);
  if (!entry)
    return QObject::eventFilter(watched, event);
  event->accept();
  // The override is accepted so that the action's own shortcut stays silent: the key
  // sends its text once, on the press.
  if (type == QEvent::KeyPress && !entry->text.isEmpty())
    emit Command(WithoutMarker(entry->text));
  return true;
}

// Takes pairs in the layout of ListAssignedKeys and changes settings and menu alike. With add the
// pairs join the present bindings, without it they replace them. A last key without a text is
// ignored.
void ApplyKeyAssignments(cPulldownMenu* menu, const QString& editorPrefix, const QStringList& pairs, bool add)
{
  if (!menu)
    return;
  const QString prefix = editorPrefix + QLatin1String("Key.");
  if (add && KelvoRc.GetList(prefix).isEmpty()) {
    // The bindings in force so far, the built-in defaults among them, become stored
    // ones; otherwise the first assignment would make them vanish at the next start.
    const QStringList current = menu->ListAssignedKeys();
    for (int i = 0; i + 1 < current.size(); i += 2) {
      if (current.at(i + 1).endsWith(cPulldownMenu::ShortcutMarker))
        continue;
      const int key = ParseFunctionKey(current.at(i), false, true);
      if (key)
        KelvoRc.Set(prefix + FormatKeyModifiers(key, true), current.at(i + 1));
    }
  }
  if (!add) {
    menu->RemoveUserKeys();
    KelvoRc.RemoveWithPrefix(prefix);
  }
  for (int i = 0; i + 1 < pairs.size(); i += 2) {
    const QString& text = pairs.at(i + 1);
    // A built-in key returns with every build of the menus and must not turn into a stored one.
    if (text.endsWith(cPulldownMenu::ShortcutMarker))
      continue;
    const int key = ParseFunctionKey(pairs.at(i), false, true);
    if (!key)
      continue;
    // No text at all takes the key's setting away; an empty one is kept and unbinds the
    // key at every start.
    KelvoRc.Set(prefix + FormatKeyModifiers(key, true), text);
    menu->AssignKey(key, text);
  }
  // Clearing the assigned keys may have removed this binding too, so it is offered again once the
  // pairs have had their choice.
  menu->AssignKeyIfFree(Qt::ControlModifier | Qt::Key_L, QLatin1String(ToggleCommandLineText));
}
