// The attribute table of a device in the device-set editor: one row per technology, one
// column per attribute name, each cell a value that is constant or variable. Values
// travel as prefixed texts: 'C' constant, 'V' variable (any other first character,
// '_' in the table, is variable as well), then the value. Nothing reaches the device
// before ApplyToDevice.
#pragma once

#include "dialogs/u_dialog.h"

#include <QPoint>
#include <QString>
#include <QTableWidgetItem>

class QComboBox;
class QLineEdit;
class QTableWidget;
class oDevice;

// One cell of the table; the user cannot edit it in place.
class cDevAttrItem : public QTableWidgetItem
{
public:
  explicit cDevAttrItem(const QString& prefixedValue);

  bool IsVariable() const { return variable; }
  // 'V' or 'C', then the text.
  QString GetPrefixedValue() const;
  void SetPrefixedValue(const QString& prefixedValue);

private:
  bool variable = true;
};

class cMenuDevAttributes : public cDialog
{
  Q_OBJECT
public:
  cMenuDevAttributes(QWidget* parent, const QString& deviceSetName, oDevice* device);

  // Makes the cell of the attribute in the row of the technology (shown form, '' for the
  // empty one) current and opens its change dialog once the table shows; a name the
  // device lacks gets a column that goes again when that dialog is cancelled. Nothing
  // for an empty name.
  void SelectAttribute(const QString& name, const QString& technology);
  // Every technology of the device takes its row: one attribute per column.
  void ApplyToDevice();
  bool IsModified() const { return modified; }

  // A column headed by the name with an empty variable cell in every row; its index.
  int AddColumn(const QString& name);
  void FitColumns();
  QTableWidget* GetTable() const { return table; }
  QPushButton* GetChangeButton() const { return changeButton; }
  QPushButton* GetDelButton() const { return delButton; }
  cDevAttrItem* GetCell(int row, int column) const;

public slots:
  void Ok() override;
  // Row -99: the current cell; a negative row: a new attribute for the current row.
  void ChangeAttribute(int Row, int Column);
  void ContextMenu(const QPoint& Pos);
  void New();
  void Change();
  // Column -99: the current column.
  void Del(int Column);
  void Del();
  void UpdateButton();

private:
  // The column (from 1) whose header is the name, other than the one left out; -1.
  int FindColumn(const QString& name, int except) const;
  void SetCell(int row, int column, const QString& prefixedValue);

  bool modified = false;
  int provisionalColumn = 0;
  QTableWidget* table = nullptr;
  oDevice* device = nullptr;
  QPushButton* changeButton = nullptr;
  QPushButton* delButton = nullptr;
};

// One new or changed attribute of the table: name, value, kind and the rows it goes to.
class cMenuDevAttrChange : public cDialog
{
  Q_OBJECT
public:
  enum eScope : int {
    scopeCurrent = 0,
    scopeSameValue = 1,
    scopeAll = 2,
  };

  cMenuDevAttrChange(QWidget* parent, const QString& name, const QString& prefixedValue, bool changing,
                     const QString& technology);

  // Upper-cased.
  QString GetName() const;
  QString GetPrefixedValue() const;
  // The index of the scope entry: a new attribute offers no "same value" entry, so
  // there its second entry means all rows.
  int GetScope() const;

  QLineEdit* GetNameEdit() const { return nameEdit; }
  QLineEdit* GetValueEdit() const { return valueEdit; }
  QComboBox* GetKindBox() const { return kindBox; }
  QComboBox* GetScopeBox() const { return scopeBox; }

public slots:
  void Ok() override;

private:
  bool changing;
  QLineEdit* nameEdit = nullptr;
  QLineEdit* valueEdit = nullptr;
  QComboBox* kindBox = nullptr;
  QComboBox* scopeBox = nullptr;
};
