// PADARRAY and SMDARRAY: a row or double row of pads or SMDs of a footprint in one
// step, named from a base name and a running number, with an outline on tPlace and the
// >NAME and >VALUE labels when asked. The command draws nothing itself: its dialog
// works out the layout, and the command has it carried out by a script of ordinary
// commands at the front of the window's queue, one undo step. From the dialog the new
// array then hangs on the cursor until a left click puts it down.
#pragma once

#include "commands/commands.h"
#include "commands/contactarray.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <cstdint>

class QComboBox;
class QLineEdit;
class QListWidget;
class cCmdPadArrayDialog;
class cCommandScriptBuilder;
class cEditorWindow;

class cCmdPadArray : public cCmdContactArrayWith<cCmdPadArrayDialog>
{
public:
  // contactCode: PAD (94) or SMD (140), the command that draws each contact.
  explicit cCmdPadArray(int contactCode = cmdPad);

  int GetSingleCode() const { return kind; }
  bool IsPadKind() const { return kind == cmdPad; }
  // The name in messages and undo steps: "Padarray" or "Smdarray".
  QString GetKindName() const;

private:
  QString WrongPlace() const override;
  void PrepareRun() override;
  int OptionWordCount() const override { return 11; }
  bool IsBackWord(const QString& text) const override;
  QString BackWord() const override;
  int ContactCode() const override { return kind; }
  int ArrayCode() const override;
  QString DeleteStepName() const override;
  QString AddStepName() const override;
  cCmdPadArrayDialog* NewDialog() override;
  void WithoutOptionWords() override;
  oStructured* Owner() const override;
  bool IsContact(oAny* child) const override;
  QVector<tPoint> AddContacts(cCommandScriptBuilder& script) override;
  tArrayRect BorderRect() const override;
  tLabelPlaces LabelPlaces() const override;
  tGeneratedStep& GeneratedStep() const override;
  QString ArrayText(const char* text) const override;
  // The layer the contacts go on: Pads (17) or Top (1).
  int ContactLayer() const { return IsPadKind() ? 17 : 1; }

  int kind;
};

// The options of the array, the dialog that edits them, and the layout computed from
// them.
class cCmdPadArrayDialog : public cContactArrayDialog
{
  Q_OBJECT
public:
  cCmdPadArrayDialog(cEditorWindow* window, cCmdPadArray* command, int kind);

  // The eleven option words of the command line; every word that does not read is
  // reported, all in one message box.
  bool ParseOptions(const QStringList& words);
  void UnitFromGrid();
  // False, leaving the unit, for a word that is no unit name.
  bool SetUnitByName(const QString& word);
  void SetUnitFactor(int unit);
  void SetSpacing(const QString& dxText, const QString& dyText, bool* dxOk, bool* dyOk);
  void LoadControls();
  void ComputeLayout() override;
  int SidesFromList() const;
  void ShowSides();
  QString SidesText() const;

  // ---- The layout, read by the command after Validate
  QVector<tPoint> GetPositions() const { return GetContactPoints(); }
  int32_t GetOutlineLeft() const { return int32_t(boxLeft); }
  int32_t GetOutlineTop() const { return int32_t(boxTop); }
  int32_t GetOutlineWidth() const { return int32_t(boxWidth); }
  int32_t GetOutlineHeight() const { return int32_t(boxHeight); }
  cRotation GetRotation() const { return rotation; }

  // ---- The options as they stand
  int GetUnit() const { return unit; }
  int GetUnitFactor() const { return unitFactor; }
  int64_t GetStepX() const { return stepX; }
  int64_t GetStepY() const { return stepY; }
  int32_t GetGridStep() const { return gridStep; }

  // The unit names in index order: "mic", "mm", "mil", "inch".
  static const char* const UnitNames[];

private:
  void BuildControls();
  void ReadControls() override;
  const char* OptionsFailure() const override;
  tCheckTexts CheckTexts() const override;
  bool IsNameTaken(const oDrawing& drawing, const QString& name) const override;
  bool IsPointTaken(const oDrawing& drawing, int32_t x, int32_t y) const override;
  // A failed check leaves no layout behind.
  void ValidationFailed() override { ClearLayout(); }
  QString ArrayText(const char* text) const override;
  QString FormText(const char* text) const override;

  int kind;

  cRotation rotation;
  float dX = 0;
  float dY = 0;
  int64_t stepX = 0;
  int64_t stepY = 0;
  bool dxValid = true;
  bool dyValid = true;
  int unit = 0;
  int unitFactor = 320;

  QListWidget* sidesList = nullptr;
  QLineEdit* dxEdit = nullptr;
  QLineEdit* dyEdit = nullptr;
  QComboBox* unitsBox = nullptr;
};
