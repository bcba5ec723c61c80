// PINARRAY: a row of pins along one or more sides of a rectangular symbol body in one
// step, named from a base name and a running number, pointing outwards, one grid step
// apart, with the body outline on Symbols and the >NAME and >VALUE labels when asked.
// The command draws nothing itself: its dialog works out the layout, and the command
// has it carried out by a script of ordinary commands at the front of the window's
// queue, one undo step. From the dialog the new array then hangs on the cursor until a
// left click puts it down.
#pragma once

#include "commands/commands.h"
#include "commands/contactarray.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <cstdint>

class QCheckBox;
class cCmdPinArrayDialog;
class cCommandScriptBuilder;
class cEditorWindow;

class cCmdPinArray : public cCmdContactArrayWith<cCmdPinArrayDialog>
{
public:
  cCmdPinArray();

  // How far each pin's connection point lies outside the body: the current pin length.
  int32_t GetPinLength() const { return pinLength; }

  // Internal units of the pin lengths Point, Short, Middle and Long; 0 for any other.
  static int32_t PinLengthUnits(int lengthCode);

private:
  QString WrongPlace() const override;
  void PrepareRun() override;
  int OptionWordCount() const override { return 8; }
  bool IsBackWord(const QString& text) const override;
  QString BackWord() const override;
  int ContactCode() const override { return cmdPin; }
  int ArrayCode() const override { return cmdPinarray; }
  QString DeleteStepName() const override;
  QString AddStepName() const override;
  cCmdPinArrayDialog* NewDialog() override;
  oStructured* Owner() const override;
  bool IsContact(oAny* child) const override;
  bool LabelsBeforeLines() const override { return true; }
  QVector<tPoint> AddContacts(cCommandScriptBuilder& script) override;
  void RestoreSettings(cCommandScriptBuilder& script) const override;
  tArrayRect BorderRect() const override;
  tLabelPlaces LabelPlaces() const override;
  tGeneratedStep& GeneratedStep() const override;
  QString ArrayText(const char* text) const override;

  int savedBendStyle = 0;
  int32_t pinLength = 0;
};

// The options of the array, the dialog that edits them, and the layout computed from
// them.
class cCmdPinArrayDialog : public cContactArrayDialog
{
  Q_OBJECT
public:
  cCmdPinArrayDialog(cEditorWindow* window, cCmdPinArray* command);

  // The eight option words of the command line; every word that does not read is
  // reported, all in one message box. Fewer words leave the defaults.
  bool ParseOptions(const QStringList& words);
  void LoadControls();
  void ComputeLayout() override;
  void AddSidePins(int side, int k, int64_t& index, tLongPoint first, tLongPoint step);
  // The width of the text in the drawing's current text settings.
  int32_t MeasureName(const QString& text) const;
  // Also puts the body back at the origin with no size.
  void ClearLayout();

  // ---- The layout, read by the command after Validate
  QVector<tPoint> GetPinPoints() const { return GetContactPoints(); }
  const QStringList& GetRotations() const { return rotations; }
  int32_t GetOriginX() const { return int32_t(boxLeft); }
  int32_t GetOriginY() const { return int32_t(boxTop); }
  int32_t GetWidth() const { return int32_t(boxWidth); }
  int32_t GetHeight() const { return int32_t(boxHeight); }
  int32_t GetPitch() const { return gridStep; }

private:
  void BuildControls();
  // Every validation starts from an empty layout at the origin.
  void ReadControls() override;
  tCheckTexts CheckTexts() const override;
  bool IsNameTaken(const oDrawing& drawing, const QString& name) const override;
  bool IsPointTaken(const oDrawing& drawing, int32_t x, int32_t y) const override;
  int64_t OutwardLength() const;
  QString ArrayText(const char* text) const override;
  QString FormText(const char* text) const override;

  cCmdPinArray* command;

  QStringList rotations;

  QCheckBox* sideBoxes[4] = {nullptr, nullptr, nullptr, nullptr};
};
