// The command interpreter: the command table with its lookup by abbreviated name, the
// entries of an editor window's command queue and the operations on such a queue, the
// tokenizer that cuts command text into entries, and the base of every command, which
// turns queue entries into calls of its operations.
#pragma once

#include "geometry/primitiv.h"
#include "model/layerset.h"
#include "model/picklist.h"

#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <deque>
#include <functional>

class QIcon;
class QMouseEvent;
class cDrawWindow;
class cEditorWindow;
class cGridSnap;
class cScriptReader;
class oAny;
class oDrawing;

// ---------------------------------------------------------------------------------
// Codes of queue entries and of commands. One numbering serves both: entries 5 to 26
// are what the window and the tokenizer queue, 20 and 28 to 162 are commands.

enum Events : int {
  evNone = 0,
  evMouse = 5,
  evParameterChanged = 7,
  evClose = 10,
  evQuit = 11,
  // The unparsed rest of a line after ";".
  evCommandText = 12,
  evScript = 13,
  evQueueHandedOver = 14,
  evStart = 15,
  evPoint = 16,
  evQuoted = 17,
  evWord = 18,
  evEndOfLine = 19,
  // ";": the end of a command, and the command that executes the line.
  evEndOfCommand = 20,
  evCancel = 21,
  evKey = 22,
  // Answers of a command: end it and go back to the idle GROUP command.
  evFinishToGroup = 23,
  evCancelToGroup = 24,
  // Markers around a generated sequence of commands that forms one undo step.
  evBeginUndoStep = 25,
  evEndUndoStep = 26,

  cmdAdd = 28,
  cmdMaptomodel,
  cmdAlign,
  cmdArc,
  cmdAssign,
  cmdAttribute,
  cmdAuto,
  cmdBoard,
  cmdBus,
  cmdBreakoutbus,
  cmdBreakoutsel,
  cmdBreakoutsng,
  cmdBusfromsel,
  cmdChange,
  cmdCircle,
  cmdClass,
  cmdClose,
  cmdConnect,
  cmdCopy,
  cmdCut,
  cmdDelete,
  cmdDescription,
  cmdDimension,
  cmdDisplay,
  cmdDrc,
  cmdEdit,
  cmdEditgroup,
  cmdErc,
  cmdErrors,
  cmdExport,
  cmdFanout,
  cmdFilter,
  cmdFrame,
  cmdGateswap,
  cmdExportstep,
  cmdGrid,
  cmdGroup,
  cmdHelp,
  cmdHole,
  cmdInfo,
  cmdInvoke,
  cmdJunction,
  cmdLabel,
  cmdLaunch,
  cmdLayer,
  cmdLine,
  cmdLock,
  cmdAddmodel,
  cmdEdit3d,
  cmdCustom3d,
  cmdOverrideremove,
  cmdMark,
  cmdMeander,
  cmdMenu,
  cmdManufacturing,
  cmdMirror,
  cmdMiter,
  cmdModule,
  cmdMove,
  cmdName,
  cmdNet,
  cmdNetbreakout,
  cmdNewgroup,
  cmdOpen,
  cmdOptimize,
  cmdPackage,
  cmdPad,
  cmdPadarray,
  cmdPaintroller,
  cmdPaste,
  cmdPattern,
  cmdPin,
  cmdPinarray,
  cmdPinbreakout,
  cmdPinswap,
  cmdPintobus,
  cmdPolygon,
  cmdPolygonize,
  cmdPolygonizeCopy,
  cmdPolygonizeReplace,
  cmdPort,
  cmdPrefix,
  cmdPrint,
  cmdHalcynteam,
  cmdQrouteairwire,
  cmdQroutesignal,
  cmdQroutemulti,
  cmdQroutesmooth,
  cmdQuit,
  cmdRatsnest,
  cmdRect,
  cmdRedo,
  cmdRemove,
  cmdRemovemodel,
  cmdRename,
  cmdReplace,
  cmdReposition,
  cmdReroute,
  cmdRipup,
  cmdRotate,
  cmdRoute,
  cmdRoutediff,
  cmdRoutemulti,
  cmdRun,
  cmdScript,
  cmdSet,
  cmdShow,
  cmdSignal,
  cmdSimulation,
  cmdSimoptoggle,
  cmdSlice,
  cmdSmash,
  cmdSmd,
  cmdSmdarray,
  cmdSnake,
  cmdDsourcesetup,
  cmdSourcesetup,
  cmdSpline,
  cmdSplit,
  cmdHalcynsync,
  cmdHalcynlink,
  cmdTechnology,
  cmdText,
  cmdUndo,
  cmdUngroup,
  cmdUpdate,
  cmdUse,
  cmdValue,
  cmdVariant,
  cmdVia,
  cmdVprobe,
  cmdVpprobe,
  cmdWindow,
  cmdWire,
  cmdWrite,
};

constexpr int FirstCommandCode = cmdAdd;
constexpr int LastCommandCode = cmdWrite;

// ---------------------------------------------------------------------------------
// The command table.

// Editors in which a command is offered.
enum : uint16_t {
  emaskBoard = 0x01,
  emaskSchematic = 0x02,
  emaskLibrary = 0x04,
  emaskSymbol = 0x08,
  emaskFootprint = 0x10,
  emaskDevice = 0x20,
};

// How the command machinery treats a command.
enum : uint16_t {
  // Starting it suspends the running command instead of ending it.
  rfNests = 0x01,
  // When it starts nested, it takes over the canvas from the suspended command.
  rfTakesCanvas = 0x02,
  // Keeps the object on the cursor while another command runs nested.
  rfKeepsAttached = 0x04,
  // Opens a dialog when given no parameters.
  rfDialog = 0x08,
  // Needs a sheet, footprint, symbol, device set or board to edit.
  rfNeedsEditObject = 0x10,
  // Works on the board and schematic of a project together.
  rfDesignPair = 0x20,
  // The object context menu offers to apply it to the group.
  rfGroupInContextMenu = 0x40,
};

struct cCommandTableEntry {
  uint32_t code;
  // Filled in from the icon set at start-up; null where the command has none.
  QIcon* icon;
  const char* name;
  const char* description;
  uint32_t barFlags;
  uint16_t editorMask;
  uint32_t helpTopic;
  uint16_t runFlags;

  QString GetName() const { return QString::fromLatin1(name); }
  // Translated.
  QString GetDescription() const;
  bool HasIcon() const;
};

// ";" first, then the codes 28 to 162 in code order, then a closing record with code 0.
extern cCommandTableEntry CommandTable[];
constexpr int CommandTableSize = 136;

// The first record whose name begins with the text, compared with the text's first
// letter upper-cased and the rest lower-cased; null for an empty text and for texts
// longer than 15 characters.
const cCommandTableEntry* FindCommandByName(const char* latin1);
// 0 when the name is no command.
int GetCommandCode(const QString& name);
// Null for codes without a record. A record that does not carry the code asked for
// means a broken table and ends the program.
const cCommandTableEntry* FindCommandByCode(int code, const cCommandTableEntry* table = CommandTable);
// A null string for codes without a record.
QString GetCommandName(int code);
QString GetCommandDescription(int code);
// 0 for codes without a record.
int GetCommandHelpTopic(int code);
// "Board", "Schematic", "Library", "Symbol", "Footprint", "Device" for the set bits.
QStringList GetEditorKindNames(int mask);

// ---------------------------------------------------------------------------------
// Queue entries.

// Modifier letters of a typed point; A, C and S are the keyboard modifier bits of a
// click.
enum : uint32_t {
  pmRightClick = 0x80000002,
  pmRightButton = 0x00000002,
  pmUnsnapped = 0x80000000,
  pmCursor = 0x40000000,
  pmRelative = 0x20000000,
  pmPolar = 0x10000000,
  pmAlt = 0x08000000,
  pmControl = 0x04000000,
  pmShift = 0x02000000,
};

// One entry of a command queue. It owns its payload: a copy of the mouse event for
// mouse entries, the script reader for script entries, a text or nothing for the rest.
class cEvent
{
public:
  cEvent() = default;
  explicit cEvent(int code) : code(code) {}
  cEvent(int code, const QString& text);
  // A point, or a key with its code in extra.
  cEvent(int code, int32_t x, int32_t y, uint32_t flags, int extra = 0);
  // A mouse entry at canvas pixels, with a copy of the event.
  cEvent(const QMouseEvent& event, int32_t x, int32_t y);
  // A script entry; the entry owns the reader.
  explicit cEvent(cScriptReader* reader);
  ~cEvent();
  cEvent(const cEvent&) = delete;
  cEvent& operator=(const cEvent&) = delete;

  // The text of words, quoted strings, command text and undo-step markers; a null
  // string for every other kind.
  QString GetText() const;
  QMouseEvent* GetMouseEvent() const;
  cScriptReader* GetScriptReader() const;

  int code = 0;
  void* payload = nullptr;
  int32_t x = 0;
  int32_t y = 0;
  // Point modifier bits or keyboard modifiers.
  uint32_t flags = 0;
  // The key code of a key entry.
  int extra = 0;
};

// A mouse move with no button, the left button alone, or the right button without the
// middle one: a move that commands follow. A move with the middle button pans.
bool IsPlainMouseMove(const cEvent& entry);

// The pending entries of an editor window, or a scratch list of entries. It owns them:
// whatever is still queued is destroyed with the queue.
class CommandQueue
{
public:
  CommandQueue() = default;
  ~CommandQueue();
  CommandQueue(const CommandQueue&) = delete;
  CommandQueue& operator=(const CommandQueue&) = delete;

  bool IsEmpty() const { return entries.empty(); }
  int Count() const { return int(entries.size()); }
  cEvent* At(int index) const { return entries[size_t(index)]; }

  std::deque<cEvent*> entries;
};

void InitEmptyList(CommandQueue& queue);
// A null entry is ignored.
void QueueCommand(CommandQueue& queue, cEvent* entry, bool front);
// Moves the list's entries, in their order, ahead of or behind the queue's.
void QueueCommandsFirst(CommandQueue& queue, CommandQueue& list);
void QueueCommandsLast(CommandQueue& queue, CommandQueue& list);
// With take the caller owns the entry.
cEvent* GetFirstQueued(CommandQueue& queue, bool take);
cEvent* GetLastQueued(const CommandQueue& queue);
// Takes the entry out without destroying it.
void RemoveQueued(CommandQueue& queue, cEvent* entry);
// The reader of the first script entry, or null.
cScriptReader* FindQueuedScript(const CommandQueue& queue);
// True while a script runs, else while the first entry is no end of line.
bool HasMoreParameters(const CommandQueue& queue);
// Discards entries up to and including the next end of line or ";", whose code it
// answers; stops before undo-step markers and answers 0 there and for an empty queue.
int SkipToEndOfCommand(CommandQueue& queue);
// Discards entries up to the next end-of-undo-step marker, which stays.
void DropQueuedCommands(CommandQueue& queue);
// Empties the list altogether.
void ClearCommandQueue(CommandQueue& queue);

// ---------------------------------------------------------------------------------
// The tokenizer.

class cCommandTokenizer
{
public:
  // Emits the pending word: a command code when it is the first word of a command and
  // names one, a word entry otherwise; then moves past the current character.
  void EmitWord();
  // From the character after the opening quote.
  void ParseQuotedString();
  // From the character after "("; false for an invalid point.
  bool ParsePoint();
  // A length in the grid's unit, or an angle in degrees; false when the token is
  // empty, no length, or an angle too large to name a direction.
  bool ParseNumber(int32_t& value, bool angle, double& number);

  QString text;
  int wordStart = 0;
  int position = 0;
  int end = 0;
  const cGridSnap* gridParameters = nullptr;
  CommandQueue* queue = nullptr;
  bool atCommandName = true;
};

// Appends the entries of the text to the queue. A "#" starts a comment only where
// comments are allowed. Answers false, after showing the error, at an invalid point;
// the entries before it stay queued. With commandFirst off the text holds only the
// parameters of the running command (an alias's words): its first word names no
// command, and a ";" ends the words without starting a command line of its own.
bool TokenizeCommandLine(cCommandTokenizer& tokenizer, const cGridSnap* grid, CommandQueue& queue,
                         const QString& text, bool comments, bool commandFirst = true);

// ---------------------------------------------------------------------------------
// The follow-up that one command leaves for the next (BUS and NAME start LABEL, GROUP
// starts MOVE, the window's Delete and copy keys their commands). Program-wide.

struct cGroupAction {
  // 0 none, 1 requested, 2 taken up by the command that acts on the group.
  int state = 0;
  // The follow-up command and the command that set it.
  int command = 0;
  int origin = 0;
};
extern cGroupAction GroupAction;

// The last cursor position in drawing units, shared by all commands.
extern tPoint LastCursorPosition;

// The rotation that objects get when nothing else is asked: none.
extern const cRotation DefaultRotation;

// True when Option.GroupDefault is on and no script runs.
bool IsGroupDefaultOn();

// The object that one command hands to the next (the context menu's object, a finished
// bus for the label that follows): the next pick takes it instead of searching.
// Constructing a command drops it unless it was kept, so a kept object survives
// exactly one construction. Program-wide.
void HandOverObject(oAny* object);
oAny* GetHandedOverObject();
void KeepHandedOverObject();
void ClearHandedOverObject();

// ---------------------------------------------------------------------------------
// The base of every command.

class cCommand : public QObject
{
  Q_OBJECT
public:
  enum eCommandState : int {
    csError = 0,
    csContinue = 1,
    csNotForMe = 2,
    csFinished = 3,
    csFinishedToIdle = 4,
    csCancelledToIdle = 5,
  };
  enum eShowErrorWindow : int {
    sewHide = -1,
    sewRefresh = 0,
    sewErc = 1,
    sewDrc = 2,
  };
  // Bits of the snap mode of SnapPoint.
  enum : int {
    snapGrid = 0x1,
    snapMoveHook = 0x2,
    snapAttachedHook = 0x4,
  };

  cCommand();
  // Clears the prompt, drops a pending choice and deletes an outer command that is
  // still linked.
  ~cCommand() override;

  // ---- Set by the factory
  void Link(cEditorWindow* window, cDrawWindow* canvas, CommandQueue* commandQueue, const cCommandTableEntry* record);
  const cCommandTableEntry* GetEntry() const { return entry; }
  int GetCode() const { return entry ? int(entry->code) : 0; }
  cCommand* GetOuterCommand() const { return outerCommand; }
  void SetOuterCommand(cCommand* outer) { outerCommand = outer; }
  // Unlinks the outer command and hands it over.
  cCommand* TakeOuterCommand();

  // ---- Dispatch: the code the window acts on.
  int HandleEvent(cEvent* entry);

  // ---- Virtual operations
  virtual bool TakesRightClick(int32_t x, int32_t y);
  virtual void Finish();
  virtual bool WantsRawMouse(const cEvent& entry);
  virtual eCommandState Start();
  virtual eCommandState AfterParameters();
  // True while the command has nothing to work on and asks the user for it at the end
  // of its line: a line ended by ";" with nothing after it then asks as well, instead of
  // ending the command unasked.
  virtual bool AsksAtEndOfCommand();
  virtual eCommandState QuotedParameter(const QString& text);
  virtual eCommandState WordParameter(const QString& text);
  virtual eCommandState Click(int32_t x, int32_t y, uint32_t flags);
  virtual eCommandState PlaceAttached(int32_t x, int32_t y, uint32_t flags, cRotation rotation);
  virtual eCommandState MiddleClick(int32_t x, int32_t y, uint32_t flags);
  virtual eCommandState RightClick(int32_t x, int32_t y, uint32_t flags);
  virtual eCommandState Release(int32_t x, int32_t y, uint32_t flags, cRotation rotation, int button);
  virtual bool DragMove(int32_t x, int32_t y, uint32_t flags);
  virtual void Suspend(bool takesCanvas);
  virtual void DropInteraction();
  virtual void Reset(bool first, bool discard);
  virtual void SnapHookMove(int32_t rawX, int32_t rawY, int32_t snappedX, int32_t snappedY, uint32_t modifiers);
  virtual void SnapHookAttached(int32_t rawX, int32_t rawY, int32_t snappedX, int32_t snappedY, uint32_t modifiers);
  virtual void SetPoint(int32_t x, int32_t y, uint32_t flags);
  virtual bool RawLeftPress(tPoint point, uint32_t modifiers);
  virtual bool RawMouseMove(tPoint point, uint32_t modifiers);
  virtual bool RawMiddleRelease(tPoint point, uint32_t modifiers);
  virtual bool RawRightPress(tPoint point, uint32_t modifiers);
  virtual bool RawRightRelease(tPoint point, uint32_t modifiers);
  virtual void KeyPress(int key, uint32_t modifiers);
  virtual void LayerChanged();
  virtual bool IsEmptyHanded();
  virtual bool IsCarrying();
  virtual void PromptObjectChoice(oAny* object);
  virtual cRotation GetAttachedRotation();
  virtual void DeleteOuterCommand(bool force);
  virtual void CancelObjectChoice();
  virtual bool IsChoosingObject();
  virtual void Resume();

  // ---- Services for the command classes
  // Clears the prompt and, unless the parameters were complete, discards the rest of
  // the command; a non-empty text is shown as an error. Answers the error state.
  eCommandState Error(const QString& text);
  // A null text shows the stored prompt again.
  void SetPrompt(const QString& text);
  const QString& GetPrompt() const { return prompt; }
  // After a nested command ended.
  void RestorePrompt();
  void SetEndButtonEnabled(bool enabled);
  bool IsEndButtonEnabled() const { return endButtonEnabled; }
  // The command's name, and the text after a blank when there is one.
  QString GetCommandLine(const QString& text) const;
  // The new entry is handled next.
  void QueueEvent(int code);
  void QueueEntryFirst(cEvent* entry);
  void SetCurrentLayer(int layer, bool show);
  bool SetLayerSet(const cLayerSet& set, bool show);
  cLayerSet GetLayerSet() const { return layers; }
  // Lets the user choose among the usable layers of the set (all layers when it is
  // empty); false when none was chosen.
  bool ChooseLayer(const cLayerSet& set, int preferredLayer);
  bool CheckGroup(bool quiet);
  bool CheckDefaultVariant(bool report);
  // Counts an alias expansion; true, after the error, when there were too many.
  bool CheckAliasNesting();
  // True within plus or minus 2000 mm. Wider than a coordinate, so that a point summed
  // beyond 32 bits is refused as the point it is.
  bool CheckCoordinateRange(int64_t x, int64_t y);
  // Farther than 20 pixels from where the button went down.
  bool IsDrag(int32_t x, int32_t y) const;
  void FlashObject(oAny* object);
  // The object's Properties dialog, with the object shown on the canvas while it is
  // open (not a port; a group only when it is selectable).
  void ShowObjectInfo(oAny* object);
  oDrawing* GetDrawing() const;
  // No script runs and the user is the next to say something.
  bool IsInteractive() const;
  // The snapped point; null drawing parameters are reported and leave the point.
  tPoint SnapPoint(int32_t x, int32_t y, uint32_t modifiers, int mode);
  tPoint SnapPointAt(tPoint point, uint32_t modifiers, int mode) { return SnapPoint(point.x, point.y, modifiers, mode); }
  // Attaches the object to the cursor, or detaches with null.
  void SetCurrentObject(oAny* object, int32_t anchorX, int32_t anchorY, cRotation rotation, bool fixed,
                        uint32_t flags, bool track);
  void SelectObject(oAny* object, bool track);
  void ShowAttachedObject();
  void FollowCursor();
  void ResetOuterCommand();
  // The object under the point: a handed-over or chosen object, else the best
  // candidate. Null while a choice among several candidates waits for the user, who
  // is then shown the pending candidate.
  oAny* PickObject(int32_t x, int32_t y, const cLayerSet& selectable, const cLayerSet& excluded, uint32_t filter,
                   int typeMask, bool quiet, oAny** pending = nullptr);
  // The best candidate, without a prompt and without touching the command's own
  // candidates.
  oAny* FindObjectAt(int32_t x, int32_t y, const cLayerSet& selectable, const cLayerSet& excluded, uint32_t filter,
                     int typeMask);
  // The selection radius and the catch radius at the canvas's present zoom.
  void GetPickRadii(int32_t& selectRadius, int32_t& catchRadius) const;

  bool IsActive() const { return active; }
  bool IsParametersComplete() const { return parametersComplete; }
  bool IsEndPending() const { return endPending; }
  int GetSuspendCount() const { return suspendCount; }
  oAny* GetAttached() const { return attached; }
  oAny* GetChosenObject() const { return chosenObject; }
  cDrawWindow* GetDrawWindow() const { return drawWindow; }
  cEditorWindow* GetEditorWindow() const { return editorWindow; }
  CommandQueue* GetQueue() const { return queue; }
  tPoint GetCursor() const { return tPoint(cursorX, cursorY); }
  tPoint GetPressPoint() const { return tPoint(pressX, pressY); }

signals:
  void EnableButton(Events code, bool enabled);
  void RequestHelp(int topic);
  void RefreshEditorWindowCore(bool clear);
  void RefreshEditorWindowCoreLists();
  void ShowErrorWindow(cCommand::eShowErrorWindow show);

protected:
  // The start of a command whose work is not built yet: an error that names it.
  eCommandState NotAvailable();
  // Canvas pixels in drawing units.
  tPoint ToDrawing(int32_t x, int32_t y) const;
  // The preview of the attached object is about to change.
  void RefreshPreview();
  // Where the window's dialogs and popups go: at the pointer.
  QPoint GetPopupPosition() const;

  cCommand* outerCommand = nullptr;
  bool active = true;
  bool parametersComplete = false;
  bool endPending = false;
  bool movesAttached = false;
  bool snapClicks = false;
  bool dragPlacing = false;
  bool endButtonEnabled = false;
  bool typedPoint = false;
  bool fixedAnchor = false;
  bool mirrorOnMiddleClick = false;
  bool forceRedraw = false;
  int32_t aliasDepth = 0;
  int32_t pressX = 0;
  int32_t pressY = 0;
  cRotation rotation;
  uint32_t attachFlags = 0;
  oAny* attached = nullptr;
  oAny* savedAttached = nullptr;
  oAny* chosenObject = nullptr;
  cPickList pickList;
  bool savedCanvasFlag = false;
  cLayerSet layers;
  QString prompt;
  int32_t anchorX = 0;
  int32_t anchorY = 0;
  int32_t cursorX = 0;
  int32_t cursorY = 0;
  cDrawWindow* drawWindow = nullptr;
  cEditorWindow* editorWindow = nullptr;
  CommandQueue* queue = nullptr;
  int32_t suspendCount = 0;
  bool useDefaultRotation = false;
  const cCommandTableEntry* entry = nullptr;

private:
  eCommandState HandleMouseEntry(cEvent* entry);
  bool HandleRawMouse(cEvent* entry);
  eCommandState HandleTextToken(cEvent* entry);
  eCommandState EndOfParameters();
  eCommandState HandleCancel();
  eCommandState HandlePoint(cEvent* entry, bool fromMouse, int32_t x, int32_t y);
  eCommandState HandlePlainPoint(cEvent* entry, bool fromMouse, int32_t x, int32_t y);
  eCommandState HandlePlacePoint(cEvent* entry, bool fromMouse, int32_t x, int32_t y);
  eCommandState HandleMouseMove(cEvent* entry);
  eCommandState HandleRightButton(cEvent* entry, bool middle);
  void AcceptPendingChoice();
  // A click that edited the drawing leaves the status line with the information text of
  // the object as it was picked; this shows the object under that point as it is now.
  void RefreshShownPick(uint32_t changesBefore);
  uint32_t DrawingChangeCount() const;
  eCommandState RunContextMenu(cEvent* entry, tPoint point);
  // The base form, which the destructor runs whatever a class made of it.
  void CancelBaseObjectChoice();
  // The drawing's layer that can hold objects.
  bool IsLayerUsable(int layer) const;

  // How the object whose information the status line shows was found.
  struct tShownPick {
    bool valid = false;
    QString text;
    unsigned serial = 0;
    int32_t x = 0;
    int32_t y = 0;
    cLayerSet selectable;
    cLayerSet excluded;
    uint32_t filter = 0;
    int typeMask = 0;
  };
  tShownPick shownPick;
};

Q_DECLARE_METATYPE(Events)

// ---------------------------------------------------------------------------------
// The command factory.

// Builds the command of a code, or null; a test may build its own commands this way.
using cCommandBuilder = std::function<cCommand*(int code)>;
cCommandBuilder SetCommandBuilderHook(cCommandBuilder hook);

// Builds the command of the code and links it to the window. The running command is
// suspended and becomes the new one's outer command when the new one nests (and is
// another command); otherwise it is deleted, also when the code builds nothing. The
// new command's start entry is queued first.
cCommand* CreateCommand(CommandQueue* queue, int code, cEditorWindow* window, cCommand* running);
