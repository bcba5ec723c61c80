// The command side that PADARRAY, SMDARRAY and PINARRAY share: the settings kept
// aside for the run, the option words of the command line, the dialog run, the
// script that draws the array as one undo step, the array hanging on the cursor
// until a left click puts it down, and the way back to the single contact command.
// Each array command fills in what its kind of contact needs through the hooks.
#pragma once

#include "commands/commands.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <cstdint>

class cCommandScriptBuilder;
class cUndoHandler;
class oAny;

class cCmdContactArray : public cCommand
{
public:
  eCommandState Start() override;
  eCommandState AfterParameters() override;
  eCommandState QuotedParameter(const QString& text) override;
  eCommandState WordParameter(const QString& text) override;
  eCommandState RightClick(int32_t x, int32_t y, uint32_t flags) override;
  eCommandState Release(int32_t x, int32_t y, uint32_t flags, cRotation rotation, int button) override;
  void DropInteraction() override;

  void SetApplyMode(bool on) { applyMode = on; }
  bool IsApplyMode() const { return applyMode; }
  bool IsCarryingGroup() const { return state == 1; }

  // The step of the undo log that the last array script of a kind opened, so that
  // taking the array back never takes back an edit of the user's in its place: the
  // log and the undo position at which the script's step was to begin.
  struct tGeneratedStep {
    const cUndoHandler* log = nullptr;
    int position = -1;
  };

protected:
  // A rectangle by its top left corner, y growing upwards.
  struct tArrayRect {
    int64_t left = 0;
    int64_t top = 0;
    int64_t width = 0;
    int64_t height = 0;
  };
  // Where the >NAME and >VALUE labels go and on which layers.
  struct tLabelPlaces {
    int nameLayer = 0;
    int64_t nameX = 0;
    int64_t nameY = 0;
    int valueLayer = 0;
    int64_t valueX = 0;
    int64_t valueY = 0;
  };

  // ---- Hooks of the kind of contact
  // The error when the drawing is no place for the array; empty when it is.
  virtual QString WrongPlace() const = 0;
  // Shows the layers and keeps aside the settings the run changes.
  virtual void PrepareRun() = 0;
  virtual int OptionWordCount() const = 0;
  virtual bool IsBackWord(const QString& text) const = 0;
  virtual QString BackWord() const = 0;
  // The single contact command to return to, and the array command itself.
  virtual int ContactCode() const = 0;
  virtual int ArrayCode() const = 0;
  // The undo step names of the deletion and of the new array.
  virtual QString DeleteStepName() const = 0;
  virtual QString AddStepName() const = 0;
  // A new dialog for the run, the command line's words read into it when there are
  // all of them.
  virtual bool OpenDialog() = 0;
  virtual bool HasDialog() const = 0;
  virtual bool ValidateDialog() = 0;
  virtual bool ExecuteDialog() = 0;
  virtual bool DeletesExisting() const = 0;
  virtual bool DrawsRectangle() const = 0;
  virtual bool IncludesName() const = 0;
  virtual bool IncludesValue() const = 0;
  virtual void DeleteExisting() = 0;
  virtual QVector<tPoint> GroupPoints() const = 0;
  // Adds the contacts to the script and selects the outline's layer; answers the
  // contacts' points.
  virtual QVector<tPoint> AddContacts(cCommandScriptBuilder& script) = 0;
  // Puts back the settings the run kept aside beyond layer and group default.
  virtual void RestoreSettings(cCommandScriptBuilder&) const {}
  virtual tArrayRect BorderRect() const = 0;
  virtual tLabelPlaces LabelPlaces() const = 0;
  virtual bool HasLabel(const QString& text) const = 0;
  virtual tGeneratedStep& GeneratedStep() const = 0;
  // The translated message text of the command.
  virtual QString ArrayText(const char* text) const = 0;

  // Keeps the group default and the current layer aside and selects the given layer.
  void SaveGroupAndLayer(int layer);
  void DropGroup();

  int savedLayer = 0;
  QStringList words;

private:
  eCommandState Generate();
  void AddBorder(cCommandScriptBuilder& script, QVector<tPoint>& groupPoints) const;
  void AddLabels(cCommandScriptBuilder& script, QVector<tPoint>& groupPoints) const;
  void ReturnToContact();
  void PlaceGroup(int32_t x, int32_t y);
  void UndoGenerated();

  oAny* carriedGroup = nullptr;
  bool savedGroupDefault = true;
  int32_t groupAnchorX = 0;
  int32_t groupAnchorY = 0;
  bool applyMode = false;
  bool dialogPending = false;
  bool fromCommandLine = false;
  bool backToContact = false;
  // The contact command was queued already: once per run is enough.
  bool returned = false;
  // 0 idle, 1 the group hangs on the cursor.
  int state = 0;
  bool placed = false;
};
