// ADDMODEL: make parts ready for SPICE simulation. Every chosen placed gate gets a
// SPICE element type (its SPICEPREFIX), ground symbols may become the ground node 0,
// and a table lets the user check the types, edit values and start MAPTOMODEL per row
// until every row is done. In the library editor the one row is the device set, whose
// SPICE pin mapping then holds the type and the model.
#pragma once

#include "commands/commands.h"
#include "dialogs/u_dialog.h"

#include <QHash>
#include <QList>
#include <QModelIndex>
#include <QPointer>
#include <QString>
#include <QVector>

class QComboBox;
class QEvent;
class QGridLayout;
class QLabel;
class QPushButton;
class QSignalMapper;
class QSpacerItem;
class QStandardItem;
class QStandardItemModel;
class QTableView;
class QVBoxLayout;
class QWidget;
class cCmdMakeSpiceDialog;
class oDevice;
class oDeviceSet;
class oDrawing;
class oGate;
class oInstance;
class oPart;

class cCmdMakeSpice : public cCommand
{
public:
  cCmdMakeSpice();
  ~cCmdMakeSpice() override;

  eCommandState Start() override;
  eCommandState AfterParameters() override;
  eCommandState WordParameter(const QString& text) override;
  eCommandState Click(int32_t x, int32_t y, uint32_t flags) override;

  // Gives the rows' parts their prefixes and opens the dialog; false when a part could
  // not be prepared.
  bool PrepareAndOpen(oAny* rowObject);
  void OpenDialog();
  // Selected instances whose gate has no pin have nothing to simulate.
  void DropPinlessInstances();
  // After a cancel: prefixes that a library mapping gives anyway go again.
  void RestorePrefixes();

  cCmdMakeSpiceDialog* GetDialog() const { return dialog; }
  bool IsLibraryMode() const { return libraryMode; }
  oDeviceSet* GetDeviceSet() const { return deviceSet; }
  oDrawing* GetCommandDrawing() const { return drawing; }
  // The instances the rows show, in row order (schematic mode).
  const QList<oInstance*>& GetRowInstances() const { return rowInstances; }
  // The gate of the one row in library mode.
  oGate* GetLibraryGate() const;

  bool HasSavedPrefix(oPart* part) const { return savedPrefixes.contains(part); }
  QString GetSavedPrefix(oPart* part) const { return savedPrefixes.value(part); }
  void SavePrefix(oPart* part, const QString& prefix) { savedPrefixes.insert(part, prefix); }
  void DropSavedPrefix(oPart* part) { savedPrefixes.remove(part); }

  void BeginUndoStep();
  void EndUndoStep();

private:
  oDrawing* drawing = nullptr;
  QString undoDescription;
  QPointer<cCmdMakeSpiceDialog> dialog;
  oAny* singleObject = nullptr;
  oInstance* pickedInstance = nullptr;
  bool libraryMode = false;
  oDeviceSet* deviceSet = nullptr;
  int32_t selectionCount = 0;
  QList<oInstance*> rowInstances;
  QHash<oPart*, QString> savedPrefixes;
};

namespace Ui {

// The controls of the ADDMODEL dialog with their names, texts and sizes.
class cMakeSpiceDialog
{
public:
  void setupUi(QWidget* form);

  QGridLayout* gridLayout = nullptr;
  QWidget* widget = nullptr;
  QVBoxLayout* verticalLayout = nullptr;
  QLabel* infoLabel = nullptr;
  QTableView* mapTable = nullptr;
  QPushButton* doneBtn = nullptr;
};

} // namespace Ui

// A supply symbol whose one symbol and pin are named GND while the part is not: it is
// the ground as it stands and needs no prefix.
bool IsNamedGroundSupply(const oDevice* device, const oPart* part);

class cCmdMakeSpiceDialog : public cDialog
{
  Q_OBJECT
public:
  enum : int {
    // Schematic mode.
    ColumnDone = 0,
    ColumnPart = 1,
    ColumnGate = 2,
    ColumnType = 3,
    ColumnValue = 4,
    ColumnUnit = 5,
    ColumnModel = 6,
    ColumnMap = 7,
    // Library mode.
    LibraryColumnType = 1,
    LibraryColumnModel = 2,
    LibraryColumnMap = 3,
  };

  cCmdMakeSpiceDialog(cCmdMakeSpice* command, cEditorWindow* window);

  void Init();
  void Refresh();
  void FillTable(bool first);
  void SetColumnWidths();
  bool CheckAllMapped();

  const Ui::cMakeSpiceDialog& Form() const { return form; }
  QStandardItemModel* GetTableModel() const { return tableModel; }
  QComboBox* GetTypeCombo(int row) const;
  QPushButton* GetMapButton(int row) const;
  bool IsRowDone(int row) const { return row >= 0 && row < doneFlags.size() && doneFlags[row]; }

public slots:
  void DoneMapping();
  void onDeviceTypeChanged(const QString& Selection);
  void onItemChanged(QStandardItem* Item);
  void onItemChangedHelper(QStandardItem* Item, QModelIndex Index);
  void onButtonPushed(int Index);

protected:
  bool eventFilter(QObject* object, QEvent* event) override;

private:
  // The combo's row takes the chosen type.
  void TypeChanged(QComboBox* combo, const QString& Selection);
  int TypeColumn() const;
  int MapColumn() const;
  oInstance* RowInstance(int row) const;
  QStringList BuildTypeList(const oDevice* device, const oPart* part, int pins) const;
  void UpdateDoneCell(int row, oPart* part, const oDevice* device);
  void GuessPrefix(int row, QComboBox* combo, oPart* part, const oDevice* device, bool groundRow);
  void WritePrefix(oPart* part, QComboBox* combo);
  void DropSavedPrefix(oPart* part);
  // Runs MAPTOMODEL on the object; true when it did not end cancelled.
  bool RunMapToModel(oAny* object);
  void SetCell(int row, int column, const QString& text, int role);

  QStandardItemModel* tableModel = nullptr;
  QSignalMapper* mapper = nullptr;
  QVector<bool> doneFlags;
  bool filled = false;
  // A fill in progress sets cells and combos itself; their signals are not the user's.
  bool filling = false;
  cCmdMakeSpice* command;
  cEditorWindow* window;
  Ui::cMakeSpiceDialog form;
};
