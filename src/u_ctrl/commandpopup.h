// The drop-down menu of a command's tool button: named parameter sets of one command
// (aliases, with "Last" and "New...") or the names the command used most recently.
// Entries are kept in the settings store per editor kind, under
// "<prefix>CommandPopup.<name>.<n>" with the value "label;parameters".
// The aliases above "Last" have a context menu to edit, rename and delete them.
#pragma once

#include <QIcon>
#include <QMenu>
#include <QPoint>
#include <QString>
#include <QVector>

#include <cstdint>

class QAction;
class QToolButton;
class cEditorWindow;

class cMenuCommandPopup : public QMenu
{
  Q_OBJECT
public:
  cMenuCommandPopup();
  ~cMenuCommandPopup() override;

  // Configures the popup, loads its stored entries and, with a window, sends its
  // command text to that window. The keyword table (closed by a null pointer) is
  // shared with the command that owns it.
  static void Init(cMenuCommandPopup* popup, cEditorWindow* window, const QString& settingsKey,
                   const QString& commandFormat, bool history, const char* const* optionKeywords, bool noEdit);

  // Adds an entry, or for an alias popup gives an entry of that label (any case) the
  // new parameters; then saves. Refused labels change nothing.
  void AddAlias(const QString& label, const QString& parameters, bool atEnd = false);
  // Removes the entry of exactly that label (never "Last") and saves.
  void RemoveEntry(const QString& label);
  // Refuses, with a message, empty names, names that begin with a digit, names with a
  // ";" (which the stored form takes for the end of the label) and option keywords;
  // history popups take every name.
  bool IsValidAliasName(const QString& name) const;
  // Finds the alias of that name, or the first that begins with it (any case), among
  // the entries above the separator, and sends its parameters ahead of the queued
  // commands. True when an entry was found, whether or not it had parameters.
  static bool ExecuteAlias(cMenuCommandPopup* popup, const QString& name);
  // The parameters remembered before become "Last" (or a history entry); these are
  // remembered in their place.
  void RememberCommand(const QString& parameters);
  virtual bool HandlesCommand(int code) const;
  // Rewrites the stored form from the entries above the separator, "Last" excluded.
  void Save();
  // Appends an entry with an icon.
  static QAction* AddCommandEntry(cMenuCommandPopup* popup, const QIcon& icon, const QString& label,
                                  const QString& parameters);
  // The entry whose area holds the point of the popup, or null.
  QAction* EntryAt(const QPoint& position) const;
  // Whether an entry has the context menu: an alias above "Last" of a popup that allows
  // editing; a preset layer group of the Display popup is refused with a message.
  bool OffersContextMenu(QAction* entry) const;
  QAction* GetContextEntry() const { return contextEntry; }
  bool IsNoEdit() const { return noEdit; }

  const QString& GetSettingsKey() const { return settingsKey; }
  bool IsHistory() const { return history; }
  QAction* GetLastEntry() const { return lastEntry; }
  // The parameter text of the entry of exactly that label; a null text when there is
  // none or it has no parameters.
  QString GetParameters(const QString& label) const;
  // The labels of the entries above the separator, in menu order.
  QStringList GetLabels() const;

signals:
  void Command(const QString& text);
  void CommandPrepend(const QString& text);
  void FilledChanged(bool filled);

public slots:
  void Action(QAction* action);
  void ActionContextMenu(const QPoint& position);
  void DeleteCurrentAction();
  void EditCurrentAction();
  void RenameCurrentAction();

protected:
  // Connects the popup's own signals and, with a window, its command text to the window.
  static void Connect(cMenuCommandPopup* popup, cEditorWindow* window);
  bool noEdit = false;

private:
  bool IsEmptyOfEntries() const;

  bool history = false;
  QString settingsKey;
  QString commandFormat;
  QString previousParameters;
  QAction* lastEntry = nullptr;
  QAction* placeholder = nullptr;
  QAction* contextEntry = nullptr;
  const char* const* optionKeywords = nullptr;
};

// The routing commands of the ROUTE button. Choosing one starts it; a running routing
// command makes the button that carries this popup its own.
class cRouteMenuCommandPopup : public cMenuCommandPopup
{
  Q_OBJECT
public:
  cRouteMenuCommandPopup() = default;

  // No editing; the entries come from the command table.
  static void Init(cRouteMenuCommandPopup* popup, cEditorWindow* window);
  // One entry per code of the list, 0 a separator; each sends ";" and the name.
  void FillFromCommands();
  bool HandlesCommand(int code) const override;

  // In display order; 0 stands for a separator.
  static const QVector<int32_t>& GetCodes();
};

// The popup drops down from the button's arrow, and a right-click on the button opens it
// as well.
void AttachPopupToButton(QToolButton* button, QMenu* popup);

// Asks for the name of a new alias ("= ?" of a command) until the popup takes it (any
// name without a popup); false when the user cancels. The label says what the alias
// keeps.
bool AskNewAliasName(QWidget* parent, cMenuCommandPopup* popup, const QString& label, QString& name);

// The alias popup of a command in the editor window (name as in the settings key:
// "Display", "Grid", "Window"), made and loaded on first use and kept with the window.
// The key prefix follows the window's kind: "Brd.", "Sch." or "Lbr.".
cMenuCommandPopup* FindCommandPopup(cEditorWindow* window, const QString& name, const QString& commandFormat,
                                    const char* const* optionKeywords, bool history = false);
