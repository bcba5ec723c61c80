// The drop-down menu of a command's tool button: named parameter sets of one command
// (aliases, with "Last" and "New...") or the names the command used most recently.
// Entries are kept in the settings store per editor kind, under
// "<prefix>CommandPopup.<name>.<n>" with the value "label;parameters".
//
// This is the part that commands rely on: loading, adding, removing, running an alias
// by name, remembering the last parameters and saving. The entries' own context menu
// and the route popup are not here yet.
#pragma once

#include <QMenu>
#include <QString>

class QAction;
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
  // Refuses, with a message, empty names, names that begin with a digit and option
  // keywords; history popups take every name.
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

private:
  bool IsEmptyOfEntries() const;

  bool history = false;
  QString settingsKey;
  QString commandFormat;
  QString previousParameters;
  QAction* lastEntry = nullptr;
  QAction* placeholder = nullptr;
  bool noEdit = false;
  const char* const* optionKeywords = nullptr;
};

// The alias popup of a command in the editor window (name as in the settings key:
// "Display", "Grid", "Window"), made and loaded on first use and kept with the window.
// The key prefix follows the window's kind: "Brd.", "Sch." or "Lbr.".
cMenuCommandPopup* FindCommandPopup(cEditorWindow* window, const QString& name, const QString& commandFormat,
                                    const char* const* optionKeywords, bool history = false);
