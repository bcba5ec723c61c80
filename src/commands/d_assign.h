// ASSIGN: binds function keys and Ctrl/Alt letter keys to command text in the editor's
// key table, from the command line (the key, then the command) or through the
// assignment list and its editor.
#pragma once

#include "commands/commands.h"
#include "dialogs/u_dialog.h"

#include <QString>
#include <QStringList>
#include <QTreeWidgetItem>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QTreeWidget;

class cCmdAssign : public cCommand
{
public:
  cCmdAssign();
  eCommandState Start() override;
  eCommandState WordParameter(const QString& text) override;
  // No key on the line: the assignment list.
  eCommandState AfterParameters() override;
  // The line's key and command join the window's assignments; no command unbinds it.
  void Finish() override;

private:
  // The key word as given and the command text of the further words.
  QString m_text1;
  QString m_text2;
  bool m_haveKey = false;
};

// One assignment of the list: the key text, right-aligned, and the command text.
class cAssignListItem : public QTreeWidgetItem
{
public:
  cAssignListItem(QTreeWidget* tree, const QString& key, const QString& command);
  QString GetKey() const { return key; }
  QString GetCommand() const { return command; }
  // Keys compare by the key name first and its modifiers second, in natural order, so
  // that Ctrl+F10 sorts among the F10 keys.
  bool operator<(const QTreeWidgetItem& other) const override;

private:
  QString key;
  QString command;
};

// The list of an editor's key assignments; built-in ones are kept but not shown.
class cMenuAssign : public cDialog
{
  Q_OBJECT
public:
  // pairs: key text and command text alternately.
  cMenuAssign(QWidget* parent, const QStringList& pairs);
  // Every pair, the hidden built-in ones included.
  QStringList GetPairs() const;
  bool IsModified() const { return modified; }
  QTreeWidget* GetTree() const { return tree; }

public slots:
  void New();
  void Change();
  void Delete();

private:
  // current: the key whose entry becomes current; the first entry when empty.
  void Fill(const QStringList& pairs, const QString& current);
  // Runs the editor on the current pair (none for a new one).
  void Edit(const cAssignListItem* item);

  QTreeWidget* tree = nullptr;
  bool modified = false;
};

// Edits one assignment, or makes a new one, against the pairs of all the others.
class cMenuChangeAssign : public cDialog
{
  Q_OBJECT
public:
  // key and command empty for a new assignment.
  cMenuChangeAssign(QWidget* parent, const QString& key, const QString& command, const QStringList& others);
  // The other pairs with the edited one appended, once accepted.
  QStringList GetPairs() const { return pairs; }
  QString GetKey() const { return keyText; }
  QComboBox* GetKeyBox() const { return keyBox; }
  QLineEdit* GetCommandEdit() const { return commandEdit; }
  QCheckBox* GetModifierBox(int index) const { return modifierBoxes[index]; }

public slots:
  void Ok() override;

private:
  QComboBox* keyBox = nullptr;
  // Shift, Ctrl, Alt and the hidden Meta.
  QCheckBox* modifierBoxes[4] = {};
  QLineEdit* commandEdit = nullptr;
  QStringList pairs;
  QString keyText;
};
