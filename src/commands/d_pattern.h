// PATTERN: copies one picked object several times at once, along a straight line with a
// fixed step or round a centre with a fixed angle, in one undo step. The options come
// from the pattern dialog or from words on the command line.
#pragma once

#include "commands/commands.h"
#include "dialogs/u_dialog.h"

#include <QComboBox>
#include <QPointer>
#include <QSpinBox>
#include <QString>
#include <QValidator>

#include <cstdint>
#include <vector>

class QCheckBox;
class QDoubleSpinBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLayout;
class QPushButton;
class QRadioButton;
class cCmdPatternDialog;
class cEditorWindow;
class oAny;
class oDevice;
class oGate;
class oInstance;

class cCmdPattern : public cCommand
{
public:
  enum : int { typeLinear = 0, typeCircular = 1 };

  cCmdPattern();
  ~cCmdPattern() override;

  eCommandState Start() override;
  eCommandState AfterParameters() override;
  eCommandState WordParameter(const QString& text) override;
  eCommandState Click(int32_t x, int32_t y, uint32_t flags) override;
  eCommandState PlaceAttached(int32_t x, int32_t y, uint32_t flags, cRotation rotation) override;

  bool OpenDialog();
  // The linear steps in internal units, each spacing times the factor of its unit.
  void GetSteps(int64_t& stepX, int64_t& stepY) const;
  // The drawing is a schematic.
  bool IsSchematic() const;

  // ---- What the dialog and the words set
  void SetCount(int value) { count = value; }
  int GetCount() const { return count; }
  void SetType(int value) { type = value; }
  int GetType() const { return type; }
  void SetSpacing(double x, double y) { xSpacing = x, ySpacing = y; }
  double GetXSpacing() const { return xSpacing; }
  double GetYSpacing() const { return ySpacing; }
  void SetXUnit(int unit) { xUnit = unit; }
  void SetYUnit(int unit) { yUnit = unit; }
  int GetXUnit() const { return xUnit; }
  int GetYUnit() const { return yUnit; }
  void SetAngle(double degrees) { angle = degrees; }
  double GetAngle() const { return angle; }
  void SetRotateItems(bool on) { rotateItems = on; }
  bool IsRotateItems() const { return rotateItems; }
  int GetStage() const { return stage; }
  oAny* GetPicked() const { return picked; }
  cCmdPatternDialog* GetDialog() const { return dialog; }

  // Internal units per unit: mic, mm, mil, inch; 0 for an unknown unit.
  static double UnitFactor(int unit);

private:
  // Hangs the picked object on the cursor at the reference point; a gate instance as
  // its part's device, so that the whole device is seen.
  void Carry();
  // Shows the coordinate message for the first position beyond the drawing area;
  // true when there is none.
  bool PositionsInRange(const std::vector<tPoint>& positions) const;
  void CopyGate(oInstance* instance, int32_t x, int32_t y, cRotation turn);
  void CopyObject(int32_t x, int32_t y, cRotation turn);

  bool dialogWanted = true;
  oAny* picked = nullptr;
  QPointer<cCmdPatternDialog> dialog;
  int count = 4;
  int wordNumber = 0;
  double xSpacing = 10.0;
  double ySpacing = 10.0;
  double angle = 45.0;
  bool rotateItems = false;
  int32_t referenceX = 0;
  int32_t referenceY = 0;
  int type = typeCircular;
  int xUnit = 2;
  int yUnit = 2;
  // Circular: 0 nothing chosen, 1 the object chosen, 2 the centre chosen.
  int stage = 0;
  oAny* chosen = nullptr;
  int32_t centreX = 0;
  int32_t centreY = 0;
  // The gate of a picked gate instance; null for any other object.
  oGate* pickedGate = nullptr;
  uint32_t carryFlags = 0;
};

// A combo box of the four length units, the item index being the unit number.
class cLengthUnitComboBox : public QComboBox
{
  Q_OBJECT
public:
  explicit cLengthUnitComboBox(QWidget* parent = nullptr);
};

// The item count: typed numbers outside the range are refused while they are typed.
class cNumItemSpinBox : public QSpinBox
{
  Q_OBJECT
public:
  explicit cNumItemSpinBox(QWidget* parent = nullptr);
  QValidator::State validate(QString& text, int& position) const override;
};

class cCmdPatternDialog : public cDialog
{
  Q_OBJECT
public:
  cCmdPatternDialog(cEditorWindow* window, cCmdPattern* command);

  void Refresh();
  void BuildTypeFields();
  void AddCountSpinBox();
  // Converts the spacing of the axis (0 x, 1 y) into the new unit through internal
  // units.
  void ConvertSpacing(int unit, int axis);
  // Takes every item out of the layout and deletes it, nested layouts and widgets
  // included.
  static void ClearLayoutItems(QLayout* layout);

  int GetCount() const { return count; }
  double GetXSpacing() const { return xSpacing; }
  double GetYSpacing() const { return ySpacing; }
  int GetXUnit() const { return xUnit; }
  int GetYUnit() const { return yUnit; }
  double GetAngle() const { return angle; }
  bool IsRotateItems() const { return rotateItems; }

public slots:
  void PatternTypeChanged();
  void LengthXUnitChanged(int index);
  void LengthYUnitChanged(int index);
  void OkBtn();
  void CancelBtn();

private:
  void BuildForm();

  cEditorWindow* window;
  cCmdPattern* command;
  int count = 4;
  int textIncrement = 1;
  double xSpacing = 10.0;
  double ySpacing = 10.0;
  double angle = 45.0;
  bool rotateItems = false;
  int xUnit = 2;
  int yUnit = 2;

  QHBoxLayout* itemCountLayout = nullptr;
  cNumItemSpinBox* countSpin = nullptr;
  QLabel* textIncrementLabel = nullptr;
  QSpinBox* textIncrementSpin = nullptr;
  QRadioButton* circularRadio = nullptr;
  QRadioButton* linearRadio = nullptr;
  QGridLayout* typeDetailsLayout = nullptr;
  QPushButton* okButton = nullptr;
  QPushButton* cancelButton = nullptr;
  // The type fields of the present type; null when that type is not shown.
  QDoubleSpinBox* xSpin = nullptr;
  QDoubleSpinBox* ySpin = nullptr;
  cLengthUnitComboBox* xUnitBox = nullptr;
  cLengthUnitComboBox* yUnitBox = nullptr;
  QDoubleSpinBox* angleSpin = nullptr;
  QCheckBox* rotateBox = nullptr;
  QLabel* rotateLabel = nullptr;
};
