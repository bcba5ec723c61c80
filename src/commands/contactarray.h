// The command side that PADARRAY, SMDARRAY and PINARRAY share: the settings kept
// aside for the run, the option words of the command line, the dialog run, the
// script that draws the array as one undo step, the array hanging on the cursor
// until a left click puts it down, and the way back to the single contact command.
// Each array command fills in what its kind of contact needs through the hooks.
#pragma once

#include "commands/commands.h"
#include "dialogs/u_dialog.h"

#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVector>

#include <cstdint>
#include <vector>

class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class cCommandScriptBuilder;
class cContactArrayDialog;
class cEditorWindow;
class cUndoHandler;
class oAny;
class oDrawing;
class oStructured;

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
  // The dialog of the present run; null before the first one.
  virtual cContactArrayDialog* ArrayDialog() const = 0;
  // The footprint or symbol that the array goes into.
  virtual oStructured* Owner() const = 0;
  // Whether the child is a contact of the kind, which Delete existing takes first.
  virtual bool IsContact(oAny* child) const = 0;
  // Delete existing takes the labels before the lines.
  virtual bool LabelsBeforeLines() const { return false; }
  // Adds the contacts to the script and selects the outline's layer; answers the
  // contacts' points.
  virtual QVector<tPoint> AddContacts(cCommandScriptBuilder& script) = 0;
  // Puts back the settings the run kept aside beyond layer and group default.
  virtual void RestoreSettings(cCommandScriptBuilder&) const {}
  virtual tArrayRect BorderRect() const = 0;
  virtual tLabelPlaces LabelPlaces() const = 0;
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
  void DeleteExisting();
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

// What the dialogs of the array commands share: the options every array has, the
// grid step, the layout's points and names, the checks of the options and the layout,
// the search for a free place to the right, the side letters, the controls of the
// options every array has and the buttons. Lengths are internal units, computed in 64
// bits, so that a layout too large for the drawing is reported instead of wrapping
// round.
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
  bool Validate();
  bool NamesAreFree() const;
  bool FindFreePlace();
  bool IsPlaceFree() const;
  void ShiftRight();
  void ClearLayout();
  // The side bits of the letters L, R, T and B in the word, whatever else it holds.
  static int ParseSides(const QString& word);

  QVector<tPoint> GetContactPoints() const;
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
  // Takes the grid step of the window's drawing.
  cContactArrayDialog(cEditorWindow* window, cCmdContactArray* command, const QString& title);

  // The messages of the checks that name the kind of contact.
  struct tCheckTexts {
    const char* countFailure;
    const char* namesTaken;
    const char* noPlace;
  };

  // ---- Hooks of the kind of contact
  // Reads the sides and the kind's other controls back, after the base name, start
  // index, count and the four options.
  virtual void ReadControls() = 0;
  // The check of the kind's own options, made after the sides; null when they pass.
  virtual const char* OptionsFailure() const { return nullptr; }
  virtual tCheckTexts CheckTexts() const = 0;
  virtual void ComputeLayout() = 0;
  // Whether a contact of the drawing's footprint or symbol has the name, or lies at
  // the point; false while there is none.
  virtual bool IsNameTaken(const oDrawing& drawing, const QString& name) const = 0;
  virtual bool IsPointTaken(const oDrawing& drawing, int32_t x, int32_t y) const = 0;
  virtual void ValidationFailed() {}
  // The translated message text of the command.
  virtual QString ArrayText(const char* text) const = 0;
  // The translated text of the dialog's controls.
  virtual QString FormText(const char* text) const = 0;

  // Internal units per unit of the grid: micron, millimetre, mil and inch, else micron.
  static double UnitFactor(int unit);
  static bool InCoordinateRange(int64_t x, int64_t y);
  // Shows the coordinate message for the first point of the layout beyond the range
  // the drawing can hold; true when there is none.
  bool LayoutInRange() const;
  // Adds contacts of one side from (x, y) on, step by step, named on from the index, up
  // to n as long as the array's count is not reached; answers how many.
  int AddSideContacts(int n, int64_t& index, int64_t x, int64_t y, int64_t stepX, int64_t stepY);
  // Connects the buttons and the name once, however often the controls are loaded.
  void ConnectControls();
  // Fixes the dialog's size and starts the grid of the options: the base name in the
  // first row, the label of the sides below it, the name's tip given.
  QGridLayout* StartControls(const QSize& size, int verticalSpacing, const QString& nameTip);
  // The count and the start index in the third and fourth rows, with the name's tip.
  void AddCountRows(QGridLayout* grid, const QString& nameTip, const QString& countLabel, const char* countName);
  // The four option boxes from the row on; the tips of the first two name the
  // contacts. A fitted box is no higher than its text.
  void AddSwitchBoxes(QGridLayout* grid, int row, const char* deleteTip, const char* rectangleTip, bool fitted);
  // Puts the grid on the left, with the given spacing unless it is negative, and
  // Apply below it; the picture over Cancel and Ok on the right; and sets the tab
  // order.
  void FinishControls(QGridLayout* grid, int leftSpacing);
  void LoadPicture(const QString& file);
  // The four ON/OFF words from words[first] on: rectangle, name, value and deletion,
  // the last of the option words. Every word that does not read adds its message to
  // the errors of those before; true when there are none, else they are shown, all in
  // one message box.
  bool ReadSwitches(const QStringList& words, int first, const char* deleteMessage, QString errors);
  void ShowSwitches();
  void ReadSwitchBoxes();

  cEditorWindow* window;
  cCmdContactArray* arrayCommand;

  int gridUnit = 0;
  // How far ShiftRight moves the layout, and the pins' pitch.
  int32_t gridStep = 0;

  QString baseName;
  int startIndex = 0;
  int count = 1;
  int sideMask = 0;
  bool startValid = true;
  bool countValid = true;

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

// An array command with its own kind of dialog, which it makes anew for every run and
// owns.
template <class tDialog>
class cCmdContactArrayWith : public cCmdContactArray
{
public:
  ~cCmdContactArrayWith() override
  {
    DropGroup();
    delete dialog.data();
  }

  // The dialog of the present run; null before the first one.
  tDialog* GetDialog() const { return dialog; }

protected:
  virtual tDialog* NewDialog() = 0;
  // Prepares the new dialog when the command line did not give all the option words.
  virtual void WithoutOptionWords() {}

  QPointer<tDialog> dialog;

private:
  bool OpenDialog() override
  {
    delete dialog.data();
    dialog = NewDialog();
    dialog->ClearLayout();
    if (words.size() == OptionWordCount()) {
      if (!dialog->ParseOptions(words))
        return false;
    } else {
      WithoutOptionWords();
    }
    dialog->LoadControls();
    return true;
  }
  cContactArrayDialog* ArrayDialog() const override { return dialog; }
};
