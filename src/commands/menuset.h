// The options dialog of SET without parameters, "Settings": colours and highlight,
// DRC display, drill symbols and the other options, on four tabs. Colours, fill
// styles and the highlight controls take effect at once and Cancel takes them back;
// everything else is applied by OK. The SET command writes the options to the
// settings when it ends.
#pragma once

#include "dialogs/u_dialog.h"
#include "output/drillsymbols.h"

#include <QString>
#include <QTreeWidgetItem>

class QLabel;
class QSlider;
class QTreeWidget;
class cCheckBox;
class cDrawWindow;
class cUnitEdit;
class oDrawing;

// One row of the drill list: the symbol number and the diameter it stands for.
class cDrillItem : public QTreeWidgetItem
{
public:
  using QTreeWidgetItem::QTreeWidgetItem;
  // By the list's sort column: numbers in column 0, real numbers in column 1.
  bool operator<(const QTreeWidgetItem& other) const override;
};

class cMenuSet : public cDialog
{
  Q_OBJECT
public:
  // The canvas is the dialog's parent and is redrawn after highlight changes.
  explicit cMenuSet(cDrawWindow* canvas);

  // Every bound control first; then the drill display and the edit copy go to the
  // options.
  bool AcceptItems(bool report) override;

  // The edit copy of the drill symbol table: the diameter of each symbol, 0 when the
  // symbol stands for no drill.
  int* GetDrills() { return drills; }
  QTreeWidget* GetDrillList() const { return drillList; }
  QSlider* GetIntensitySlider() const { return intensitySlider; }
  QSlider* GetHueSlider() const { return hueSlider; }
  QLabel* GetPercentLabel() const { return percentLabel; }
  cCheckBox* GetHighContrastBox() const { return highContrastBox; }

public slots:
  void reject() override;
  void done(int result) override;
  void SetHighContrast(bool on);
  void SetHighlight(int value);
  void SetHue(int value);
  // The highlight colours of all palettes again, saved, and the canvas redrawn.
  void HighlightOptionsChanged();
  void ResetHighlightValues();
  void DrillNew();
  void DrillChangeItem(QTreeWidgetItem* item);
  void DrillChange();
  void DrillDelete();
  void DrillAdd();
  void DrillSet();

public:
  // The drills of the board's packages, holes and vias go to free symbols; assign
  // first frees all symbols.
  void ExtractBoardDrills(bool assign);
  // False, after the message, when no symbol is free for a new diameter.
  bool AddDrillDiameter(int diameter);
  // Selects the row of the next assigned symbol after the index (the last one when
  // none follows); nothing for a negative index.
  void RefreshDrillList(int index);

private:
  QWidget* BuildColorsTab();
  QWidget* BuildDrcTab();
  QWidget* BuildDrillTab();
  QWidget* BuildMiscTab();
  // The list's current row as a symbol index; -1 without a usable row.
  int GetRowSymbol(const QTreeWidgetItem* item) const;
  void EditDrillSymbol(const QString& title, int index);

  cDrawWindow* canvas;
  oDrawing* drawing;
  bool isBoard;
  // What OK hands to the options.
  int drills[DrillSymbolCount];
  double catchPercent;
  double selectPercent;
  QString xrefLabelFormat;
  QString xrefPartFormat;
  bool displayDrills;
  // For Cancel.
  int savedHighlight;
  int savedHue;
  QTreeWidget* drillList = nullptr;
  QLabel* percentLabel = nullptr;
  QSlider* intensitySlider = nullptr;
  QSlider* hueSlider = nullptr;
  cCheckBox* highContrastBox = nullptr;
};

// Assigns a drill diameter to one of the drill symbols of the options dialog's edit
// copy: a new assignment (index -1) or a change of the symbol at the index.
class cMenuDrillSymbol : public cDialog
{
  Q_OBJECT
public:
  // index: in, the symbol changed or -1; out, the symbol chosen.
  cMenuDrillSymbol(QWidget* parent, const QString& title, int* drills, int* index, const oDrawing* drawing);

  QComboBox* GetSymbolBox() const { return symbolBox; }
  cUnitEdit* GetDiameterEdit() const { return diameterEdit; }

public slots:
  void Ok() override;

private:
  int diameter;
  int* drills;
  int* index;
  QComboBox* symbolBox = nullptr;
  cUnitEdit* diameterEdit = nullptr;
};
