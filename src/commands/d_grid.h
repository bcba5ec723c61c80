// GRID: change the grid settings of the drawing by words, by named settings of the
// window's GRID popup, by the grid dialog, or live through the grid panel.
#pragma once

#include "commands/commands.h"
#include "dialogs/u_dialog.h"
#include "model/o_grid.h"

#include <QComboBox>
#include <QPushButton>
#include <QString>
#include <QWidget>

class QLabel;
class cDrawWindow;
class cMenuCommandPopup;
class oDrawing;

namespace GridSettings {

// The grid a drawing of this kind goes back to: the board default for boards and
// footprints, the schematic default for everything else.
oGrid DefaultGridFor(const oDrawing* drawing);
// Whether the schematic default applies to the drawing.
bool IsSchematicKind(const oDrawing* drawing);
// The parameters that give every field back: "mil 50 1 Lines Off mil alt mil 5 mil".
QString AliasText(const oGrid& grid);
// The seven values, the style and the display, leaving the object part alone.
void CopyValues(oGrid& target, const oGrid& source);
// One step in internal units; whether it is at least one unit (finite).
bool IsUsableStep(double distance, int unit);
// The drawing takes the grid: the canvas repaints when what it shows changed, and the
// snapping follows. True when a change is one the coordinate display must hear of.
bool ApplyToDrawing(oDrawing* drawing, const oGrid& grid);
// The GRID popup of the window.
cMenuCommandPopup* FindPopup(QWidget* window);

} // namespace GridSettings

class cCmdGrid : public cCommand
{
  Q_OBJECT
public:
  cCmdGrid();
  eCommandState Start() override;
  eCommandState WordParameter(const QString& text) override;
  eCommandState AfterParameters() override;
  void Finish() override;

  // The grid the command builds before it hands it to the drawing.
  const oGrid& GetGrid() const { return m_grid; }

  // The words that are options, not alias names, in the order that decides
  // abbreviations; closed by a null pointer and shared with the command's popup.
  static const char* const OptionKeywords[];

signals:
  void GridChanged();

private:
  enum eKeyword : int { kwOn, kwOff, kwDots, kwLines, kwFinest, kwDefault, kwAlt, kwMic, kwMm, kwMil, kwInch };
  eCommandState AliasWord(const QString& word);
  eCommandState Keyword(int keyword, const QString& word);
  eCommandState Number(const QString& word);
  cMenuCommandPopup* GetPopup() const;

  oGrid m_grid;
  oGrid* m_oldGrid = nullptr;
  bool m_sizeGiven = false;
  bool m_multipleGiven = false;
  bool m_altMode = false;
  bool m_anyParameter = false;
  bool m_aliasMode = false;
  QString m_text1;  // the alias name
  QString m_text2;  // the alias value
};

// The four unit words in unit-code order; the current index is the unit code.
class cGridUnitComboBox : public QComboBox
{
  Q_OBJECT
public:
  explicit cGridUnitComboBox(QWidget* parent = nullptr);
};

// The grid's fields as controls. In dialog mode it edits a grid for the dialog's owner;
// live, every change goes straight into the drawing.
class cGridSettingsWidget : public QWidget, public cDialogItem
{
  Q_OBJECT
public:
  // target: the grid written back to (the drawing's own grid when live).
  cGridSettingsWidget(QWidget* parent, cDrawWindow* window, oGrid* target, bool dialogMode);

  const oGrid& GetGrid() const { return m_grid; }
  // Takes the grid's values and shows them.
  void SetGrid(const oGrid& grid);
  const oGrid& GetDefaultGrid() const { return m_default; }
  // Reads the controls into the widget's grid; false, with nothing read, when one of
  // them refuses its text.
  bool ReadControls();
  // Shows the widget's grid.
  void ShowGrid();

  cRealEdit* GetSizeEdit() const { return m_sizeEdit; }
  cRealEdit* GetAltEdit() const { return m_altEdit; }
  cIntEdit* GetMultipleEdit() const { return m_multipleEdit; }
  cGridUnitComboBox* GetUnitBox() const { return m_unitBox; }
  cGridUnitComboBox* GetAltUnitBox() const { return m_altUnitBox; }
  cButtonGroup* GetDisplayGroup() const { return m_displayGroup; }
  cButtonGroup* GetStyleGroup() const { return m_styleGroup; }
  QPushButton* GetFinestButton() const { return m_finestButton; }
  QPushButton* GetAltFinestButton() const { return m_altFinestButton; }
  // Null for the board side, which gets no hint.
  QLabel* GetHint() const { return m_hint; }

signals:
  void GridChanged();

public slots:
  void Units(int index);
  void Finest();
  void FinestAlt();
  void Changed();
  void Refresh() override;

private:
  // The step, when live, that the drawing may take: too small a step keeps the old one.
  void KeepUsableSteps(oGrid& grid) const;

  oGrid m_grid;
  oGrid* m_target;
  oGrid m_default;
  cDrawWindow* m_window;
  bool m_dialogMode;
  bool m_refreshing = false;
  cButtonGroup* m_displayGroup = nullptr;
  cButtonGroup* m_styleGroup = nullptr;
  cRealEdit* m_sizeEdit = nullptr;
  cGridUnitComboBox* m_unitBox = nullptr;
  QPushButton* m_finestButton = nullptr;
  cIntEdit* m_multipleEdit = nullptr;
  QLabel* m_hint = nullptr;
  cRealEdit* m_altEdit = nullptr;
  cGridUnitComboBox* m_altUnitBox = nullptr;
  QPushButton* m_altFinestButton = nullptr;
};

// The grid dialog of GRID: the settings widget, OK, Cancel and Default.
class cMenuGrid : public cDialog
{
  Q_OBJECT
public:
  // grid: the command's working grid, which OK fills.
  cMenuGrid(QWidget* parent, cDrawWindow* window, oGrid* grid);

  cGridSettingsWidget* GetSettings() const { return m_settings; }
  QPushButton* GetDefaultButton() const { return m_defaultButton; }

public slots:
  void Ok() override;
  void Default();

private:
  oGrid* m_result;
  cGridSettingsWidget* m_settings;
  QPushButton* m_defaultButton;
};
