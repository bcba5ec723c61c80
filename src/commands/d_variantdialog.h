// The assembly variants dialog of the VARIANT command: every part of the schematic (or of
// the module being edited) against every assembly variant in one table, with the
// variants' titles in a strip above it that can be clicked, moved and renamed. Nothing
// changes in the design until the command applies the dialog.
#pragma once

#include "dialogs/u_dialog.h"

#include <QComboBox>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTableWidget>
#include <QTableWidgetItem>

class QLineEdit;
class oBoard;
class oDrawing;
class oPart;
class oSchematic;
class oSchematicBase;
class oVariantDef;

// A table cell that sorts its text in natural order (R2 before R10).
class cTableWidgetItemAlnum : public QTableWidgetItem {
public:
  explicit cTableWidgetItemAlnum(const QString& text = QString());
  bool operator<(const QTableWidgetItem& other) const override;
};

// A table used only for its horizontal header: "Parts" over the fixed columns, then one
// section per variant. The first section stays first and cannot be selected.
class cVariantHeader : public QTableWidget {
  Q_OBJECT
public:
  explicit cVariantHeader(QWidget* parent = nullptr);

  // The logical section shown bold; -1 for none.
  int GetSelected() const { return selected; }
  void ResetSelection() { selected = -1; }

signals:
  void VariantMoved(int from, int to);

public slots:
  void ProcessHeaderMove(int section, int from, int to);
  void SetSelected(int section);

private:
  int selected = -1;
  bool undoingMove = false;
};

// The technology chooser that opens in a Technology cell.
class cTechnologySelector : public QComboBox {
  Q_OBJECT
public:
  cTechnologySelector(QTableWidgetItem* cell, const QStringList& technologies, const QString& selected,
                      QWidget* parent = nullptr);
  QTableWidgetItem* GetCell() const { return cell; }

signals:
  void StoreTechnology(QTableWidgetItem* cell, const QString& technology);

public slots:
  void StoreSelection(int index);

private:
  QTableWidgetItem* cell;
};

class cMenuVariantsNew : public cDialog {
  Q_OBJECT
public:
  cMenuVariantsNew(QWidget* parent, const QStringList& variants);
  bool AcceptItems(bool report) override;
  QString GetName() const { return name; }
  // Empty when none was chosen.
  QString GetCopyFrom() const;
  QLineEdit* GetNameEdit() const { return nameEdit; }
  QComboBox* GetCopyBox() const { return copyBox; }

private:
  QStringList variants;
  QString name;
  QLineEdit* nameEdit;
  QComboBox* copyBox = nullptr;
};

class cMenuVariantsRename : public cDialog {
  Q_OBJECT
public:
  // others: the names of the dialog's other variants.
  cMenuVariantsRename(QWidget* parent, const QString& oldName, const QStringList& others);
  bool AcceptItems(bool report) override;
  QString GetName() const { return name; }
  QLineEdit* GetNameEdit() const { return nameEdit; }

private:
  QString oldName;
  QStringList others;
  QString name;
  QLineEdit* nameEdit;
};

class cMenuVariants : public cDialog {
  Q_OBJECT
public:
  cMenuVariants(QWidget* parent, oDrawing* drawing, bool moduleVariants);

  // Writes the dialog's state into the design, inside the caller's undo step.
  void Apply();

  cVariantHeader* GetHeader() const { return header; }
  QTableWidget* GetTable() const { return table; }
  // The variant names in the header's order.
  QStringList GetVariantNames() const;
  // The table row of the part; -1 when it has none.
  int FindRow(const QString& partName) const;
  // The cell of the variant's group: 0 populate, 1 Value, 2 Technology.
  QTableWidgetItem* GetCell(const QString& partName, const QString& variant, int place) const;
  int GetFixedColumns() const { return fixedColumns; }

public slots:
  void NewVariant();
  void RenameVariant();
  void DeleteVariant();
  void StartEditor(int row, int column);
  void EndEditor();
  void SetTechnology(QTableWidgetItem* cell, const QString& text);
  void MoveVariant(int from, int to);

private:
  // The cells start as the copied variant's, else as the definition's entries, else
  // populated and empty.
  void AddVariantColumns(const QString& name, const QString& copyFrom, const oVariantDef* definition);
  void AlignHeader();
  void ResizeListHeader(int section, int oldSize, int newSize);
  void StoreCellValues();
  // The logical group of the header section of that name; -1 when none.
  int FindGroup(const QString& name) const;
  int GroupColumn(int group, int place) const { return fixedColumns + group * columnsPerVariant + place; }
  oPart* PartOfRow(int row) const;

  oDrawing* drawing;
  oSchematicBase* schematicBase = nullptr;
  oSchematic* schematic = nullptr;
  oBoard* board = nullptr;
  cVariantHeader* header;
  QTableWidget* table;
  int fixedColumns;
  int columnsPerVariant;
  QHash<QString, QString> renames;
  QSet<QString> deleted;
  QTableWidgetItem* editingCell = nullptr;
  int alignmentGuard = 0;
};
