// The undo and redo log of a drawing: steps of recorded events, the recording level,
// the position that separates done from undone steps, the change count behind the
// modified state, and the partner log of a linked board and schematic.
#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <vector>

class cDrawWindow;
class oAny;
class oDrawing;

// Whether polygon recalculation and wire optimising after changes wait: 0 they run at
// once; -1 they wait and nothing is pending; 1 they wait and work is pending. A dialog
// that edits an object through several steps sets it and resets it when it closes.
extern int DeferredObjectUpdate;

// One recorded change. Applying it performs the reverse of what it describes and
// rewrites it into the reverse of that, so one operation serves undo and redo.
class cUndoEvent
{
public:
  enum eKind : int32_t {
    Inserted = 0,
    ApprovalChanged = 1,
    Removed = 2,
    Changed = 3,
    Reordered = 4,
    MovedBefore = 5,
    MovedToEnd = 6,
    PartnerPlaceholder = 7,
    RepaintAfter = 8,
    RepaintBefore = 9,
    ShowSheet = 10,
    SheetOrganisationChange = 11,
    VariantSwitch = 12,
    ProjectLinked = 13,
    ProjectLinkUndone = 14,
    // The library editor shows the first object (the library itself when null); the
    // second is the one it showed.
    ShowLibraryObject = 15,
    // Objects moved one after the other (cUndoMoveRun): each as MovedBefore or
    // MovedToEnd would record it.
    MovedRun = 16,
  };

  cUndoEvent(int32_t kind, oAny* first, oAny* second);
  cUndoEvent(const cUndoEvent&) = delete;
  cUndoEvent& operator=(const cUndoEvent&) = delete;
  // Deletes the object it owns: the first object of kinds 1, 2 and 3.
  virtual ~cUndoEvent();

  // window: the canvas of the log the event belongs to, or null.
  void Apply(cDrawWindow* window);

  bool OwnsFirst() const { return kind == ApprovalChanged || kind == Removed || kind == Changed; }
  // Kinds 0 to 6 and runs of moves count as changes of the drawing.
  bool IsChange() const { return (kind >= Inserted && kind <= MovedToEnd) || kind == MovedRun; }

  oAny* first;
  oAny* second;
  int32_t kind;

protected:
  // Moves the object of a MovedBefore or MovedToEnd record back and rewrites the
  // record into the move that takes it forward again.
  static void MoveBack(cDrawWindow* window, oAny* object, oAny*& second, int32_t& kind);

private:
  // Tells the editor window showing the drawing which sheets the event changes.
  void AnnounceSheetOrganisation(cDrawWindow* window) const;
  // Makes the variant that was current before the switch current again, without
  // recording, in the drawing and its partner.
  void SwitchVariantBack(cDrawWindow* window);
};

// A long run of moves, of the piece cut off a net segment, as one record: applying it
// applies each move's record in turn, the last first, exactly as the records of the
// moves one by one would be applied.
class cUndoMoveRun : public cUndoEvent
{
public:
  struct tMove {
    oAny* object;
    // As the move's own record holds them: its successor (MovedBefore) or the owner it
    // left (MovedToEnd).
    oAny* second;
    int32_t kind;
  };
  explicit cUndoMoveRun(std::vector<tMove> moves);
  // The move as AddMoveEvent records it.
  static tMove Move(oAny* object, oAny* successor, oAny* oldOwner);

  void ApplyRun(cDrawWindow* window);

private:
  // In the order the next Apply takes them from the back.
  std::vector<tMove> m_moves;
};

// What one UNDO or REDO reverses or repeats.
class cUndoStep
{
public:
  cUndoStep() = default;
  explicit cUndoStep(const QString& text) : text(text) {}
  cUndoStep(const cUndoStep&) = delete;
  cUndoStep& operator=(const cUndoStep&) = delete;
  ~cUndoStep();

  // Deletes events from the end until boundary + 1 remain; all of them for a negative
  // boundary. The events are not applied.
  void DropEventsAfter(int boundary);

  std::vector<cUndoEvent*> events;
  // Seconds since 1970 UTC, the description and the document mark, joined by tabs.
  QString text;
  // The names of what the step changed (parts, elements, nets, signals, library
  // objects), set when the step ends; empty when nothing it changed has a name.
  QString subject;
};

class cUndoHandler : public QObject
{
  Q_OBJECT

public:
  // window: the canvas that owns the log; null for the log of drawings in no window,
  // which never records.
  explicit cUndoHandler(cDrawWindow* window = nullptr);
  ~cUndoHandler() override;

  cDrawWindow* GetWindow() const { return m_window; }

  // ---- Pairing ----
  // Pairs both logs (and unpairs the ones they had); null unpairs both sides.
  void SetPartner(cUndoHandler* partner);
  cUndoHandler* GetPartner() const { return m_partner; }
  // The pair ends for good (one log goes, or one drawing leaves the pair): each log
  // forgets the steps that hold nothing but the other's placeholders, which neither can
  // undo any more, and the two are unpaired.
  void LeavePartner();
  // The mark of the top-level object of the window's drawing: 'B', 'S', 'L' or 'X'.
  void SetDocumentMark(const oAny* root);
  char GetDocumentMark() const { return m_documentMark; }

  // ---- Recording ----
  bool IsRecording() const { return m_recordingLevel > 0; }
  int32_t GetRecordingLevel() const { return m_recordingLevel; }
  void BeginStep(const QString& description, bool inPartnerToo);
  void JoinStep(const QString& description, bool inPartnerToo);
  void EndStep(bool inPartnerToo);
  // Takes the event; an event that cannot be recorded is deleted.
  void AddEvent(cUndoEvent* event, bool onlyHere);

  void AddInsertEvent(oAny* object);
  void AddApprovalChangeEvent(oAny* schematicOrBoard);
  void AddRemoveEvent(oAny* object, oAny* successor);
  void AddChangeEvent(oAny* object, oAny* copy);
  void AddOrderEvent(oAny* object);
  void AddMoveEvent(oAny* object, oAny* successor, oAny* oldOwner);
  // The moves recorded as one run instead of AddMoveEvent for each in turn; each made
  // by cUndoMoveRun::Move.
  void AddMoveRunEvent(std::vector<cUndoMoveRun::tMove> moves);
  void AddMarker9(oAny* object);
  void AddMarker8(oAny* object);
  void AddShowSheetEvent(oAny* object);
  void AddSheetChangeEvent(oAny* first, oAny* second);
  void AddVariantChangeEvent(oAny* newVariant, oAny* oldVariant, bool force);
  void AddProjectLinkEvent(oDrawing* drawing);
  // The open step switched the library editor from showing the first object (null: the
  // library) to the second; undo shows the first again, redo the second.
  void AddLibraryObjectSwitchEvent(oAny* shown, oAny* opened);

  // ---- Undo and redo ----
  QString Undo(bool onlyHere);
  QString Redo(bool onlyHere);
  // The events of the open step so far; 0 while nothing records.
  int GetOpenEventCount() const;
  // Takes back, in this log alone, the events the open step recorded after the first
  // count and forgets them; the step stays open. False when nothing was taken back.
  bool UndoOpenEventsAfter(int count);
  void UndoRedo(int count);
  QStringList GetStepList(int& currentIndex) const;
  // With the mark, a subject given follows the description.
  QString DescribeStep(const QString& stepText, bool withMark, const QString& subject = QString()) const;
  // The names of what the events change, a few of them, in the order first changed.
  static QString DescribeSubjects(const std::vector<cUndoEvent*>& events);
  static QString FormatStepAge(int64_t stepSeconds, int64_t nowSeconds);

  // ---- State ----
  // mode 0 reports only a change, 1 always, 2 always and then the partner with 1.
  void UpdateUndoState(int mode);
  bool CanUndo() const;
  bool CanRedo() const { return m_undoPosition < int32_t(m_steps.size()); }
  bool IsModified() const { return m_savedMark != int64_t(m_changeCount); }
  uint32_t GetChangeCount() const { return m_changeCount; }
  // The drawing was written to its own file.
  void SetSavedPosition() { m_savedMark = int64_t(m_changeCount); }
  // Modified whatever undo and redo do, until the next save.
  void SetUnsavedPosition() { m_savedMark = -1; }
  int32_t GetUndoPosition() const { return m_undoPosition; }
  int GetStepCount() const { return int(m_steps.size()); }
  const cUndoStep* GetStep(int index) const { return m_steps[size_t(index)]; }
  const cUndoStep* GetCurrentStep() const { return m_currentStep; }

  void Clear(bool onlyHere);
  // Forgets the steps stored so far, done and undone, in this log alone; the open step
  // stays and is stored when it ends.
  void ForgetStoredSteps();
  void DropRedoSteps();
  void SetEnabled(bool on, bool onlyHere, bool clearWhenOff);
  bool IsActive() const { return m_active; }
  void SetLocked(bool on) { m_locked = on; }
  bool IsLocked() const { return m_locked; }

  // Recording is counted: a suspension pauses it until the matching resume.
  int GetActiveCount() const { return m_recordEnabled; }
  void Suspend() { --m_recordEnabled; }
  void Resume() { ++m_recordEnabled; }

  // The log of drawings shown in no window; it records nothing.
  static cUndoHandler& Dummy();

signals:
  void StateChanged(bool Undo, bool Redo, bool Modified);

private:
  void BeginOwnStep(const QString& description, char mark);
  void JoinOwnStep(const QString& description, char mark);
  void EndOwnStep();
  void AddOwnEvent(cUndoEvent* event);
  bool CanRecord();
  int PopSubStepEnd();
  QString UndoHere();
  QString RedoHere();
  void RefreshAfterUndo();
  void DropStepsFrom(int index);
  void DropPartnerOnlySteps();
  void DropOpenEvents(int boundary);
  // The drawing's observers forget the objects that the events own before they go.
  void ForgetOwnedObjects(const std::vector<cUndoEvent*>& events);
  void ForgetOwnedObjects(const std::vector<cUndoStep*>& steps);
  oDrawing* GetDrawing() const;

  bool m_active;
  std::vector<cUndoStep*> m_steps;
  std::map<int32_t, std::vector<int32_t>> m_subStepEnds;
  int32_t m_undoPosition = 0;
  int32_t m_recordingLevel = 0;
  bool m_lastStepEmpty = false;
  cUndoStep* m_currentStep = nullptr;
  // Whether the open step was continued from the stored ones rather than begun.
  bool m_currentStepStored = false;
  uint32_t m_changeCount = 0;
  int64_t m_savedMark = 0;
  int32_t m_recordEnabled;
  bool m_reportedUndo = false;
  bool m_reportedRedo = false;
  bool m_reportedModified = false;
  cDrawWindow* m_window;
  cUndoHandler* m_partner = nullptr;
  char m_documentMark = 'X';
  bool m_locked = false;
};

// The opening (before) or closing marker around a change of what the object shows, in
// the undo log of the object's window; nothing without one.
void AddRedrawMarker(oAny* object, bool before);
