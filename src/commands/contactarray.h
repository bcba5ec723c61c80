// The command side that PADARRAY, SMDARRAY and PINARRAY share: the settings kept
// aside for the run, the option words of the command line, the dialog run, the
// script that draws the array as one undo step, the array hanging on the cursor
// until a left click puts it down, and the way back to the single contact command.
// Each array command fills in what its kind of contact needs through the hooks.
#pragma once

#include "commands/commands.h"
#include "dialogs/u_dialog.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <cstdint>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class cCommandScriptBuilder;
class cEditorWindow;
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

// What the dialogs of the array commands share: the layout's points and names, the
// search for a free place to the right, the range check of the layout, the side
// letters and the buttons. Lengths are internal units, computed in 64 bits, so that
// a layout too large for the drawing is reported instead of wrapping round.
class cContactArrayDialog : public cDialog
{
  Q_OBJECT
public:
  struct tLongPoint {
    int64_t x = 0;
    int64_t y = 0;
  };

  // Side bits.
  enum : int {
    sideLeft = 1,
    sideRight = 2,
    sideTop = 4,
    sideBottom = 8,
  };

  // Reads the controls back, checks them, computes the layout and looks for a free
  // place; the first failing check is shown and answers false.
  virtual bool Validate() = 0;
  bool FindFreePlace();
  virtual bool IsPlaceFree() const = 0;
  void ShiftRight();
  void ClearLayout();
  // The side bits of the letters L, R, T and B in the word, whatever else it holds.
  static int ParseSides(const QString& word);

  QVector<tPoint> GetGroupPoints() const;
  const QStringList& GetNames() const { return names; }
  bool IsDeleteExisting() const { return deleteExisting; }
  bool IsDrawRectangle() const { return drawRectangle; }
  bool IsIncludeName() const { return includeName; }
  bool IsIncludeValue() const { return includeValue; }

public slots:
  void ApplyBtn();
  void CancelBtn();
  void OkBtn();
  void ChangeName(const QString& text);

protected:
  cContactArrayDialog(cEditorWindow* window, cCmdContactArray* command, const QString& title);

  static bool InCoordinateRange(int64_t x, int64_t y);
  // Shows the coordinate message for the first point of the layout beyond the range
  // the drawing can hold; true when there is none.
  bool LayoutInRange() const;
  // How far ShiftRight moves the layout.
  virtual int64_t ShiftStep() const = 0;
  virtual void ValidationFailed() {}
  // The translated message text of the command.
  virtual QString ArrayText(const char* text) const = 0;
  // The translated text of the dialog's controls.
  virtual QString FormText(const char* text) const = 0;
  // Connects the buttons and the name once, however often the controls are loaded.
  void ConnectControls();
  // Adds Apply below the options on the left, the picture over Cancel and Ok on the
  // right, and sets the tab order.
  void FinishControls(QVBoxLayout* left);
  void LoadPicture(const QString& file);
  // The four ON/OFF words from words[first] on: rectangle, name, value and deletion.
  // Every word that does not read adds its message to errors.
  void ReadSwitches(const QStringList& words, int first, const char* deleteMessage, QString& errors);
  void ShowSwitches();
  void ReadSwitchBoxes();

  cEditorWindow* window;
  cCmdContactArray* arrayCommand;

  std::vector<tLongPoint> groupPoints;
  std::vector<tLongPoint> contactPoints;
  QStringList names;
  // The body or outline: top left corner and size.
  int64_t boxLeft = 0;
  int64_t boxTop = 0;
  int64_t boxWidth = 0;
  int64_t boxHeight = 0;

  bool deleteExisting = false;
  bool drawRectangle = false;
  bool includeName = false;
  bool includeValue = false;

  QLineEdit* nameEdit = nullptr;
  QLineEdit* countEdit = nullptr;
  QLineEdit* startEdit = nullptr;
  QCheckBox* deleteBox = nullptr;
  QCheckBox* rectangleBox = nullptr;
  QCheckBox* nameBox = nullptr;
  QCheckBox* valueBox = nullptr;
  QLabel* picture = nullptr;
  QPushButton* applyButton = nullptr;
  QPushButton* cancelButton = nullptr;
  QPushButton* okButton = nullptr;

private:
  bool controlsConnected = false;
};
