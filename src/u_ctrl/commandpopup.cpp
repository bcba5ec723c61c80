#include "u_ctrl/commandpopup.h"

#include "editor/basewindow.h"
#include "editor/editorwindow.h"
#include "kelvoassert.h"
#include "kelvorc.h"
#include "messages.h"
#include "texttools.h"

#include <QAction>
#include <QList>
#include <QStringList>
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
  for (int position = 1;; ++position) {
    const QString value = KelvoRc.GetString(settingsKey + QStringLiteral(".%1").arg(position));
    if (value.isEmpty())
      break;
    const int separator = value.indexOf(QLatin1Char(';'));
    QAction* entry = popup->addAction(separator < 0 ? value : value.left(separator));
    if (separator >= 0)
      entry->setData(value.mid(separator + 1));
  }
  if (!history) {
    popup->lastEntry = popup->addAction(QStringLiteral("Last"));
    popup->lastEntry->setEnabled(false);
    popup->AddAlias(TR("New..."), QStringLiteral("= ?"), true);
  } else if (popup->actions().isEmpty()) {
    popup->placeholder = popup->addAction(TR("(empty)"));
    popup->placeholder->setEnabled(false);
  }
  if (window) {
    connect(popup, &cMenuCommandPopup::Command, window, &cEditorWindow::slotCommand);
    connect(popup, &cMenuCommandPopup::CommandPrepend, window, &cEditorWindow::slotCommandPrepend);
  }
  connect(popup, &QMenu::triggered, popup, &cMenuCommandPopup::Action);
}

bool cMenuCommandPopup::IsEmptyOfEntries() const
{
  for (const QAction* entry : actions())
    if (!entry->isSeparator() && entry != placeholder)
      return false;
  return true;
}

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
    if (!history) {
      entry->setEnabled(true);
      entry->setData(parameters);
      Save();
      return;
    }
    removeAction(entry);
    delete entry;
    break;
  }
  QAction* before = nullptr;
  if (atEnd) {
    if (!lastSeparator)
      addSeparator();
  } else {
    before = lastEntry ? lastEntry : lastSeparator;
  }
  auto* entry = new QAction(label, this);
  if (!parameters.isNull())
    entry->setData(parameters);
  if (history && !wasEmpty) {
    const QList<QAction*> entries = actions();
    if (entries.size() >= 9) {
      removeAction(entries.last());
      delete entries.last();
    }
    before = actions().isEmpty() ? nullptr : actions().first();
  }
  insertAction(before, entry);
  Save();
  if (wasEmpty)
    emit FilledChanged(true);
}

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

bool cMenuCommandPopup::IsValidAliasName(const QString& name) const
{
  if (history)
    return true;
  if (name.isEmpty() || name.at(0).isDigit()) {
    ShowError(TR("Invalid alias name '%1'!").arg(name));
    return false;
  }
  if (optionKeywords && FindStringInTable(optionKeywords, name) >= 0) {
    ShowError(TR("'%1' is an option keyword and can't be used as an alias name!").arg(name));
    return false;
  }
  return true;
}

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
    const bool useLabel = !data.isValid() || (history && parameters.isEmpty());
    text = QString(commandFormat).replace(QLatin1String("%1"), useLabel ? action->text() : parameters);
  }
  emit Command(text);
}

cMenuCommandPopup* FindCommandPopup(cEditorWindow* window, const QString& name, const QString& commandFormat,
                                    const char* const* optionKeywords, bool history)
{
  if (!window)
    return nullptr;
  const int kind = window->GetWindowKind();
  const QString prefix = kind == wkBoard       ? QStringLiteral("Brd.")
                         : kind == wkSchematic ? QStringLiteral("Sch.")
                                               : QStringLiteral("Lbr.");
  const QString key = prefix + QStringLiteral("CommandPopup.") + name;
  if (auto* popup = window->findChild<cMenuCommandPopup*>(key, Qt::FindDirectChildrenOnly))
    return popup;
  auto* popup = new cMenuCommandPopup;
  popup->setParent(window, popup->windowFlags());
  popup->setObjectName(key);
  cMenuCommandPopup::Init(popup, window, key, commandFormat, history, optionKeywords, false);
  return popup;
}
