/*
 * Fills the drop-down menus of command buttons with stored aliases, recent parameters or fixed
 * routing commands, and turns a chosen entry into command text for the editor window. An alias
 * popup lists its aliases first, then Last, a separator and New...; storing, name lookup and the
 * context menu stop at these marks, so the order matters. Entries are read from numbered settings
 * in Init, and later changes write the list back through Save. A history popup has neither Last
 * nor separator and keeps its newest entry on top.
 */
#include "u_ctrl/commandpopup.h"

#include "editor/basewindow.h"
#include "editor/editorwindow.h"
#include "kelvoassert.h"
#include "kelvorc.h"
#include "messages.h"
#include "texttools.h"
#include "commands/commands.h"
#include "dialogs/u_dialog.h"
#include "model/namecheck.h"

#include <QAction>
#include <QList>
#include <QStringList>
#include <QToolButton>
#include <QVariant>

cMenuCommandPopup::cMenuCommandPopup() = default;

cMenuCommandPopup::~cMenuCommandPopup() = default;

void cMenuCommandPopup::Init(cMenuCommandPopup* popup, cEditorWindow* window, const QString& settingsKey,
                             const QString& commandFormat, bool history, const char* const* optionKeywords,
                             bool noEdit)
{
  if (!KELVO_ASSERT(popup))
    return;
  popup->history = history;
  popup->settingsKey = settingsKey;
  popup->commandFormat = commandFormat;
  popup->optionKeywords = optionKeywords;
  popup->noEdit = noEdit;
  // The keys count from 1 without a gap, because the first empty value ends the list; Save numbers
  // them accordingly.
  for (int position = 1;; ++position) {
    const QString value = KelvoRc.GetString(settingsKey + QStringLiteral(".%1").arg(position));
    if (value.isEmpty())
      break;
    // Cut at the first ";": "Top;1 17" gives the label Top with the parameters "1 17". "Top;"
    // gives data that is valid but empty, which Action tells apart from an entry without data.
    const int separator = value.indexOf(QLatin1Char(';'));
    QAction* entry = popup->addAction(separator < 0 ? value : value.left(separator));
    if (separator >= 0)
      entry->setData(value.mid(separator + 1));
  }
  if (!history) {
    // Last goes in before New..., so that the separator AddAlias puts ahead of New... comes after
    // it. It stays disabled until RememberCommand has parameters for it.
    popup->lastEntry = popup->addAction(QStringLiteral("Last"));
    popup->lastEntry->setEnabled(false);
    popup->AddAlias(TR("New..."), QStringLiteral("= ?"), true);
  } else if (popup->actions().isEmpty()) {
    popup->placeholder = popup->addAction(TR("(empty)"));
    popup->placeholder->setEnabled(false);
  }
  Connect(popup, window);
}

// Each Init calls this once; a second call on the same popup would send its commands twice.
void cMenuCommandPopup::Connect(cMenuCommandPopup* popup, cEditorWindow* window)
{
  if (window) {
    connect(popup, &cMenuCommandPopup::Command, window, &cEditorWindow::slotCommand);
    connect(popup, &cMenuCommandPopup::CommandPrepend, window, &cEditorWindow::slotParametersPrepend);
  }
  popup->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(popup, &QWidget::customContextMenuRequested, popup, &cMenuCommandPopup::ActionContextMenu);
  connect(popup, &QMenu::triggered, popup, &cMenuCommandPopup::Action);
}

// Last and New... count as entries here, so a popup that Init set up without history never reads
// as empty.
bool cMenuCommandPopup::IsEmptyOfEntries() const
{
  for (const QAction* entry : actions())
    if (!entry->isSeparator() && entry != placeholder)
      return false;
  return true;
}

// Adds the entry or, without history, gives an existing one of that name new parameters; names
// match regardless of case. Null parameters leave the entry without data, so that Action uses its
// label.
void cMenuCommandPopup::AddAlias(const QString& label, const QString& parameters, bool atEnd)
{
  if (label.isEmpty() || !IsValidAliasName(label))
    return;
  if (placeholder) {
    removeAction(placeholder);
    delete placeholder;
    placeholder = nullptr;
  }
  const bool wasEmpty = IsEmptyOfEntries();
  QAction* lastSeparator = nullptr;
  for (QAction* entry : actions()) {
    if (entry->isSeparator()) {
      lastSeparator = entry;
      continue;
    }
    if (entry->text().compare(label, Qt::CaseInsensitive) != 0)
      continue;
    // Updating in place keeps the entry's position and its pointer, which matters for Last:
    // RememberCommand comes through here to fill and enable it.
    if (!history) {
      entry->setEnabled(true);
      entry->setData(parameters);
      Save();
      return;
    }
    // In a history the old duplicate goes and the text comes back on top. The loop must end here,
    // having deleted the entry it stands on.
    removeAction(entry);
    delete entry;
    break;
  }
  QAction* before = nullptr;
  if (atEnd) {
    if (!lastSeparator)
      addSeparator();
  } else {
    // Aliases go above Last, where Save and the context menu reach them.
    before = lastEntry ? lastEntry : lastSeparator;
  }
  auto* entry = new QAction(label, this);
  if (!parameters.isNull())
    entry->setData(parameters);
  if (history && !wasEmpty) {
    const QList<QAction*> entries = actions();
    // With nine entries present the oldest, at the bottom, makes room, so the history stays at
    // nine.
    if (entries.size() >= 9) {
      removeAction(entries.last());
      delete entries.last();
    }
    // The list is empty here if its sole entry was the duplicate just removed.
    before = actions().isEmpty() ? nullptr : actions().first();
  }
  insertAction(before, entry);
  Save();
  if (wasEmpty)
    emit FilledChanged(true);
}

// Unlike AddAlias, this matches the label with its case. Last stays, as lastEntry must remain
// valid.
void cMenuCommandPopup::RemoveEntry(const QString& label)
{
  for (QAction* entry : actions()) {
    if (entry->isSeparator() || entry->text() != label)
      continue;
    if (entry == lastEntry)
      return;
    removeAction(entry);
    delete entry;
    Save();
    if (IsEmptyOfEntries())
      emit FilledChanged(false);
    return;
  }
}

// Not a silent test: a refused name also shows an error. History labels are command parameters,
// not names, and pass unchecked.
bool cMenuCommandPopup::IsValidAliasName(const QString& name) const
{
  if (history)
    return true;
  // A ";" would end the label in the stored form: after a restart the rest of the name
  // would run as parameters.
  if (name.isEmpty() || name.at(0).isDigit() || name.contains(QLatin1Char(';'))) {
    ShowError(TR("Invalid alias name '%1'!").arg(name));
    return false;
  }
  if (optionKeywords && FindStringInTable(optionKeywords, name) >= 0) {
    ShowError(TR("'%1' is an option keyword and can't be used as an alias name!").arg(name));
    return false;
  }
  return true;
}

// An exact match wins over an earlier abbreviation: with Topside above Top, "top" finds Top, while
// "to" finds Topside. True means that the name was found, even if it has no parameters and nothing
// is sent.
bool cMenuCommandPopup::ExecuteAlias(cMenuCommandPopup* popup, const QString& name)
{
  if (!popup || name.isEmpty())
    return false;
  QAction* found = nullptr;
  for (QAction* entry : popup->actions()) {
    if (entry->isSeparator())
      break;
    if (entry->text().compare(name, Qt::CaseInsensitive) == 0) {
      found = entry;
      break;
    }
    if (!found && entry->text().startsWith(name, Qt::CaseInsensitive))
      found = entry;
  }
  if (!found)
    return false;
  const QString parameters = found->data().toString();
  if (!parameters.isEmpty())
    emit popup->CommandPrepend(parameters);
  return true;
}

// Runs one command behind: after "A" and then "B", the popup offers A, and B waits in
// previousParameters for the next call.
void cMenuCommandPopup::RememberCommand(const QString& parameters)
{
  if (!previousParameters.isEmpty()) {
    if (history)
      AddAlias(previousParameters, QString());
    else
      AddAlias(QStringLiteral("Last"), previousParameters);
  }
  previousParameters = parameters;
}

bool cMenuCommandPopup::HandlesCommand(int) const
{
  return false;
}

// The old keys go first, or a shortened list would leave its former tail to be read again. A popup
// without a key, such as the routing one, stores nothing.
void cMenuCommandPopup::Save()
{
  if (settingsKey.isEmpty())
    return;
  KelvoRc.RemoveWithPrefix(settingsKey);
  int position = 0;
  for (const QAction* entry : actions()) {
    if (entry->isSeparator() || entry == lastEntry)
      break;
    if (entry == placeholder)
      continue;
    KelvoRc.Set(settingsKey + QStringLiteral(".%1").arg(++position),
                entry->text() + QLatin1Char(';') + entry->data().toString());
  }
}

QString cMenuCommandPopup::GetParameters(const QString& label) const
{
  for (const QAction* entry : actions())
    if (!entry->isSeparator() && entry->text() == label)
      return entry->data().isValid() ? entry->data().toString() : QString();
  return QString();
}

QStringList cMenuCommandPopup::GetLabels() const
{
  QStringList labels;
  for (const QAction* entry : actions()) {
    if (entry->isSeparator())
      break;
    labels << entry->text();
  }
  return labels;
}

// With the format "DISPLAY %1", the parameters "= ?" send "DISPLAY = ?". Parameters that begin
// with ";" are a complete command: ";ROUTE" sends "ROUTE" and bypasses the format.
void cMenuCommandPopup::Action(QAction* action)
{
  if (!action || action == placeholder)
    return;
  const QVariant data = action->data();
  const QString parameters = data.toString();
  QString text;
  if (parameters.startsWith(QLatin1Char(';'))) {
    text = parameters.mid(1);
  } else {
    // History entries read back from the settings carry empty data instead of none, so for them
    // empty also means the label.
    const bool useLabel = !data.isValid() || (history && parameters.isEmpty());
    text = QString(commandFormat).replace(QLatin1String("%1"), useLabel ? action->text() : parameters);
  }
  emit Command(text);
}

QAction* cMenuCommandPopup::AddCommandEntry(cMenuCommandPopup* popup, const QIcon& icon, const QString& label,
                                            const QString& parameters)
{
  if (!KELVO_ASSERT(popup))
    return nullptr;
  QAction* entry = popup->addAction(icon, label);
  entry->setData(parameters);
  return entry;
}

QAction* cMenuCommandPopup::EntryAt(const QPoint& position) const
{
  for (QAction* entry : actions())
    if (entry->isVisible() && actionGeometry(entry).contains(position))
      return entry;
  return nullptr;
}

// The walk from the top refuses whatever lies below Last or a separator, so New... cannot be
// edited. Asking about a preset layer group shows a message.
bool cMenuCommandPopup::OffersContextMenu(QAction* entry) const
{
  if (!entry || history || entry == lastEntry)
    return false;
  for (const QAction* walked : actions()) {
    if (walked == entry)
      break;
    if (walked == lastEntry || walked->isSeparator())
      return false;
  }
  if (entry->isSeparator() || !actions().contains(entry))
    return false;
  if (settingsKey.contains(QLatin1String("CommandPopup.Display"))) {
    const QString label = entry->text();
    if (label == QLatin1String("Preset_Top") || label == QLatin1String("Preset_Bottom") ||
        label == QLatin1String("Preset_Standard")) {
      // Defined by the start-up script, which would bring them back anyway.
      ShowError(TR("Please edit or remove preset layer groups in kelvo.scr"));
      return false;
    }
  }
  return !noEdit;
}

void cMenuCommandPopup::ActionContextMenu(const QPoint& position)
{
  contextEntry = EntryAt(position);
  if (!OffersContextMenu(contextEntry)) {
    contextEntry = nullptr;
    return;
  }
  // exec blocks until the menu closes, and the chosen slot runs within it; contextEntry must
  // therefore stay set until exec returns.
  QMenu menu;
  connect(menu.addAction(TR("Edit")), &QAction::triggered, this, &cMenuCommandPopup::EditCurrentAction);
  connect(menu.addAction(TR("Rename")), &QAction::triggered, this, &cMenuCommandPopup::RenameCurrentAction);
  connect(menu.addAction(TR("Delete")), &QAction::triggered, this, &cMenuCommandPopup::DeleteCurrentAction);
  menu.exec(mapToGlobal(position));
  contextEntry = nullptr;
}

void cMenuCommandPopup::EditCurrentAction()
{
  if (!contextEntry)
    return;
  cStringDialog dialog(this, TR("Edit alias"), TR("New alias parameters:"), contextEntry->data().toString());
  if (!dialog.Execute())
    return;
  contextEntry->setData(dialog.GetText());
  Save();
}

// Asks again after a refused name, offering that name for correction. The entry itself is left out
// of the clash test, so a change of case alone, top to Top, is accepted.
void cMenuCommandPopup::RenameCurrentAction()
{
  if (!contextEntry)
    return;
  QString name = contextEntry->text();
  for (;;) {
    cStringDialog dialog(this, TR("Rename alias"), TR("New alias name:"), name, -1, cAliasNameValidator::Instance());
    if (!dialog.Execute())
      return;
    name = dialog.GetText();
    if (!IsValidAliasName(name))
      continue;
    const QAction* clash = nullptr;
    for (const QAction* entry : actions())
      if (entry != contextEntry && !entry->isSeparator() && entry->text().compare(name, Qt::CaseInsensitive) == 0) {
        clash = entry;
        break;
      }
    if (clash) {
      ShowError(TR("Alias name '%1' already exists!").arg(clash->text()));
      continue;
    }
    contextEntry->setText(name);
    Save();
    return;
  }
}

void cMenuCommandPopup::DeleteCurrentAction()
{
  if (!contextEntry)
    return;
  QAction* entry = contextEntry;
  // Cleared before the delete, so that no pointer to the deleted entry remains.
  contextEntry = nullptr;
  removeAction(entry);
  delete entry;
  Save();
}

// ---------------------------------------------------------------------------------

const QVector<int32_t>& cRouteMenuCommandPopup::GetCodes()
{
  // A 0 stands for a separator, not for a command.
  static const QVector<int32_t> codes = {cmdRoute, cmdRoutemulti, cmdRoutediff, 0, cmdQrouteairwire,
                                         cmdQroutesignal, cmdQroutemulti, 0, cmdReroute, cmdQroutesmooth};
  return codes;
}

void cRouteMenuCommandPopup::Init(cRouteMenuCommandPopup* popup, cEditorWindow* window)
{
  if (!KELVO_ASSERT(popup))
    return;
  // Without this the entries above the first separator would offer Edit, Rename and Delete.
  popup->noEdit = true;
  popup->FillFromCommands();
  Connect(popup, window);
}

void cRouteMenuCommandPopup::FillFromCommands()
{
  for (const int32_t code : GetCodes()) {
    if (code == 0) {
      addSeparator();
      continue;
    }
    const cCommandTableEntry* record = FindCommandByCode(code);
    if (!record) {
      ReportAssertion(QStringLiteral("Cmd"), QString::fromLatin1(KELVO_SOURCE_FILE), __LINE__);
      continue;
    }
    // The leading ";" makes Action send the bare command name; this popup has no command format.
    AddCommandEntry(this, record->icon ? *record->icon : QIcon(), record->GetDescription(),
                    QLatin1Char(';') + record->GetName());
  }
}

bool cRouteMenuCommandPopup::HandlesCommand(int code) const
{
  // Without the test for 0 the separator marks in the list would count as a handled command.
  return code != 0 && GetCodes().contains(code);
}

// The button keeps its own click; its arrow or a right click opens the popup.
void AttachPopupToButton(QToolButton* button, QMenu* popup)
{
  if (!button || !popup)
    return;
  button->setMenu(popup);
  button->setPopupMode(QToolButton::MenuButtonPopup);
  button->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(button, &QWidget::customContextMenuRequested, button, &QToolButton::showMenu);
}

// On entry name is the suggestion. After a cancel it may hold a refused name, so callers must go
// by the result.
bool AskNewAliasName(QWidget* parent, cMenuCommandPopup* popup, const QString& label, QString& name)
{
  for (;;) {
    cStringDialog prompt(parent, TR("New alias"), label, name, -1, cAliasNameValidator::Instance());
    if (!prompt.Execute())
      return false;
    name = prompt.GetText();
    if (!popup || popup->IsValidAliasName(name))
      return true;
  }
}

// ---------------------------------------------------------------------------------

cMenuCommandPopup* FindCommandPopup(cEditorWindow* window, const QString& name, const QString& commandFormat,
                                    const char* const* optionKeywords, bool history)
{
  if (!window)
    return nullptr;
  const int kind = window->GetWindowKind();
  const QString prefix = kind == wkBoard       ? QStringLiteral("Brd.")
                         : kind == wkSchematic ? QStringLiteral("Sch.")
                                               : QStringLiteral("Lbr.");
  // One key serves as object name and settings key, for example "Brd.CommandPopup.Display", so
  // each kind of window has its own entries.
  const QString key = prefix + QStringLiteral("CommandPopup.") + name;
  // A popup that exists already is returned as it was set up; the format, keywords and history
  // flag passed now have no effect on it.
  if (auto* popup = window->findChild<cMenuCommandPopup*>(key, Qt::FindDirectChildrenOnly))
    return popup;
  auto* popup = new cMenuCommandPopup;
  // The window becomes the owner. The flags are passed along because setParent with a parent alone
  // resets them, and the menu would no longer be a popup window.
  popup->setParent(window, popup->windowFlags());
  popup->setObjectName(key);
  cMenuCommandPopup::Init(popup, window, key, commandFormat, history, optionKeywords, false);
  return popup;
}
