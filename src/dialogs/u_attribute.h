// The attribute lists of design objects and drawings: rows with their origin, the
// change dialog with the name rule, and the origin description the inspector shares.
#pragma once

#include "dialogs/u_dialog.h"

#include <QColor>
#include <QIcon>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTreeWidgetItem>
#include <QValidator>

class cTreeWidget;
class QComboBox;
class QLineEdit;

// Origin flags of an attribute row.
enum : int {
  afDisplayMask = 0x000F,  // 0 off, 1 value, 2 name, 3 both
  afGlobal = 0x0010,
  afLibrary = 0x0020,
  afPart = 0x0040,
  afElement = 0x0080,
  afSchematic = 0x0100,
  afBoard = 0x0200,
  afInModule = 0x2000,
  afFixed = 0x4000,
};

// List modes.
enum : int {
  alGlobal = 16,
  alPart = 64,
  alElement = 128,
};

using cAttributeValues = QMap<QString, QString>;

// The origin text and icons of an attribute.
void GetAttributeOrigin(int flags, const QString& defaultValue, const QString& value, bool variable,
                        const QString& globalValue, QIcon& originIcon, QIcon& overwriteIcon, QString& originText);
// The same origin as the inspector's attribute table asks for it.
inline void GetAttributeOriginIndicator(int flags, const QString& libraryValue, const QString& value, bool variable,
                                        const QString& referenceValue, QIcon& baseIcon, QIcon& overlayIcon,
                                        QString& text)
{
  GetAttributeOrigin(flags, libraryValue, value, variable, referenceValue, baseIcon, overlayIcon, text);
}
// Letters, digits, "_", "-" and "#" up to code 126, not starting with "-"; an empty name
// passes. With report a failure is shown with a caret under the first bad character.
bool IsValidAttributeName(const QString& name, bool report);
// "The attribute '%1' is defined constant.\n\nForce overwrite?": true for Yes.
bool AskForceOverwrite(const QString& name);

// Upper-cases the name as it is typed and refuses characters the rule does not allow.
class cAttrNameValidator : public QValidator {
  Q_OBJECT
public:
  State validate(QString& text, int& position) const override;
};
// The one validator of the process.
cAttrNameValidator* GetAttrNameValidator();

class cAttrListItem : public QTreeWidgetItem {
public:
  // Columns: name, value, display mode, origin icon, overwrite icon.
  cAttrListItem(QTreeWidget* tree, int listMode, int flags, const QString& name, const QString& defaultValue,
                const QString& value, bool variable, const cAttributeValues* globalValues);
  ~cAttrListItem() override;

  QString GetName() const { return text(0); }
  QString GetValue() const { return text(1); }
  const QString& GetInitialName() const { return initialName; }
  const QString& GetInitialValue() const { return initialValue; }
  const QString& GetDefaultValue() const { return defaultValue; }
  int GetDisplayMode() const { return displayMode; }
  int GetFlags() const { return flags; }
  bool IsGlobalRow() const { return globalRow; }
  bool IsOwn() const { return own; }
  bool IsVariable() const { return variable; }
  bool IsValueEditable() const { return valueEditable; }
  bool IsDisplayEditable() const { return displayEditable; }
  bool IsFixed() const { return flags & afFixed; }
  // In a module, and inherited from the library, the part or a schematic.
  bool IsLocked() const;
  // Bit 1 name, bit 2 value, bit 4 display mode changed.
  int GetChanges() const;
  void SetTexts(const QString& name, const QString& value, int mode);

private:
  bool globalRow;
  bool variable;
  bool own;
  bool valueEditable = false;
  bool displayEditable = true;
  const cAttributeValues* globalValues;
  QString initialName;
  QString initialValue;
  QString defaultValue;
  int initialDisplayMode;
  int displayMode;
  int flags;
  QColor normal;
  QColor dimmed;
};

class cMenuAttributes : public cDialog {
  Q_OBJECT
public:
  // The object name "*" makes the global list.
  cMenuAttributes(QWidget* parent, const QString& objectName, int mode, const cAttributeValues* globalValues,
                  int flags = 0);

  void AddAttribute(int flags, const QString& name, const QString& defaultValue, const QString& value,
                    bool variable);
  // The one row of that name becomes current; otherwise a new row of that name.
  void SelectAttribute(const QString& name);
  cAttrListItem* GetItem(int index) const;
  cTreeWidget* GetTree() const { return tree; }
  QPushButton* GetNewButton() const { return newButton; }
  QPushButton* GetChangeButton() const { return changeButton; }
  QPushButton* GetDelButton() const { return delButton; }
  bool IsGlobalList() const { return globalList; }
  int GetMode() const { return mode; }

  // Read and written by the owner.
  QStringList deletedNames;
  bool modified = false;
  cAttributeValues boardNames;

public slots:
  void Ok() override;
  void New();
  void Change();
  void CurrentChanged(QTreeWidgetItem* Item);
  void Del();

private:
  void Edit(cAttrListItem* row, bool change);

  bool globalList;
  int mode;
  cTreeWidget* tree;
  QPushButton* newButton;
  QPushButton* changeButton;
  QPushButton* delButton;
  const cAttributeValues* globalValues;
};

class cMenuAttrChange : public cDialog {
  Q_OBJECT
public:
  cMenuAttrChange(cMenuAttributes* list, cAttrListItem* row, bool change, bool global, cAttributeValues* boardNames,
                  bool locked);

  QLineEdit* GetNameEdit() const { return nameEdit; }
  QLineEdit* GetValueEdit() const { return valueEdit; }
  QComboBox* GetDisplayBox() const { return displayBox; }
  QComboBox* GetUserBox() const { return userBox; }

public slots:
  void Ok() override;
  void UserDefined(int index);
  void ValueChanged(const QString& text);

private:
  cMenuAttributes* list;
  cAttrListItem* row;
  bool change;
  bool global;
  QLineEdit* nameEdit;
  QLineEdit* valueEdit;
  QComboBox* displayBox = nullptr;
  QComboBox* userBox = nullptr;
  cAttributeValues* boardNames;
  bool locked;
};
