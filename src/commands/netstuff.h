// The rules by which a new piece of a net, a bus or a board signal joins, or renames
// itself into, what it touches: the standing of names, who is asked and how, and how
// segments, pin references and port references come about. Every change happens in
// the undo step that the caller has opened; nothing here opens or closes one.
#pragma once

#include "dialogs/u_dialog.h"

#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVector>

#include <cstdint>
#include <vector>

class CommandQueue;
class QButtonGroup;
class QListWidget;
class QListWidgetItem;
class cDrawWindow;
class cDrawingSettings;
class cNetClass;
class oAny;
class oBend;
class oBoard;
class oBus;
class oContact;
class oElement;
class oInstance;
class oModInst;
class oPin;
class oPort;
class oSegment;
class oSheet;

// The marking of the segments taken into the net being drawn: later look-ups of points
// pass over them, so that a wire back onto its own net is no new connection.
constexpr uint32_t NetEndMark = 0x1000;

// What one point of a new net wire touches, and at the same time the running identity
// (name, class, segment) of the net a command builds.
class cNetEnd
{
public:
  // The standing of a name; the higher one wins.
  enum eKind : int {
    nkNone = 0,
    // A net whose name starts with "N$".
    nkGenerated = 1,
    nkUser = 2,
    // Holds or is a supply pin.
    nkSupply = 3,
    // Given explicitly in the command.
    nkGiven = 4,
    // Dictated by a bus.
    nkBus = 5,
  };

  // Nothing known yet; marks what it combines.
  explicit cNetEnd(oSheet* sheet);
  // A name given in the command, or a member chosen from a bus.
  cNetEnd(oSheet* sheet, const QString& name, bool bus);
  // What lies at the point.
  cNetEnd(oSheet* sheet, int32_t x, int32_t y);
  // Takes the mark off the segment held when marking is on.
  ~cNetEnd();
  cNetEnd(const cNetEnd&) = delete;
  cNetEnd& operator=(const cNetEnd&) = delete;

  // Starts a new net on the sheet; marking off.
  void Reset(oSheet* sheet);
  // Looks up the net segment, loose pin or loose port at the point and describes it:
  // name, kind and class.
  void FindAt(int32_t x, int32_t y);
  // Merges the other description (usually of a touched point) into this one, asking
  // where names of equal or different standing meet. False when the user declines or a
  // rule forbids it; what was changed before the refusal stays.
  bool Combine(cNetEnd& other);
  // Makes sure a net and a segment exist and turns a held pin or port into a reference
  // in the segment; false without a sheet.
  bool Materialize();
  // Materializes, then puts the bend's wires into the segment.
  bool InsertWires(oBend* bend);
  // Materializes, then adds the object (a junction, say) to the segment.
  bool AddObject(oAny* object);
  // True without a segment, or when the point is a loose end of it: one connection ends
  // there and no junction sits there. Adds a junction where three connections meet.
  bool UpdateJunction(int32_t x, int32_t y);
  // 91 for a net segment, 92 for a bus segment, 0 without one.
  int GetLayer() const;
  // "Net: " and the name, with the class of a net segment; empty without a name.
  QString Describe() const;
  QString GetName() const { return m_name; }

  int GetKind() const { return m_kind; }
  int GetNetClass() const { return m_netClass; }
  oSheet* GetSheet() const { return m_sheet; }
  oSegment* GetSegment() const { return m_segment; }
  oPin* GetPin() const { return m_pin; }
  oInstance* GetInstance() const { return m_instance; }
  oPort* GetPort() const { return m_port; }
  oModInst* GetModInst() const { return m_modInst; }
  bool IsMarking() const { return m_marking; }
  void SetMarking(bool on) { m_marking = on; }

private:
  void SetSheet(oSheet* sheet);
  // The drawing's current class, or 0 outside a drawing.
  int GetDefaultClass() const;
  // The class of the schematic's net of the name, else the default class.
  int GetSchematicClass(const QString& name) const;
  // Asks the user where two names of equal standing meet; false on Cancel.
  bool ChooseBetweenEquals(const cNetEnd& other);

  int m_kind = nkNone;
  QString m_name;
  bool m_marking = false;
  oSheet* m_sheet = nullptr;
  int m_netClass = -1;
  oSegment* m_segment = nullptr;
  oPin* m_pin = nullptr;
  oInstance* m_instance = nullptr;
  oPort* m_port = nullptr;
  oModInst* m_modInst = nullptr;
  cDrawingSettings* m_settings = nullptr;
};

// ---- Bus wires

// Puts the wires of the bend into the bus segment they belong to: the given segment
// (may be null), else the one at the start of the main wire; a bus hit at the end is
// merged in. Without either, the sheet's bus of the name takes a new segment, or a new
// bus is made (always with forceNew) and reported through newBus. Bus ports of module
// instances at the ends are referenced. The name may be filled in or changed; the
// segment receives the one used. False when a rule or the user refuses.
bool ConnectBusWire(oSheet* sheet, oBend* bend, QString& name, oSegment** segment, bool forceNew, oBus** newBus);
// The bus segment at the point for a wire of the name: the hit itself when the names
// agree, null when the wire only touches a bus of other members that nest with the
// name. An empty name takes the hit bus's name, or a free "B$" name when nothing is
// hit. False, after the error, when the two bus names cannot be connected.
bool FindBusSegmentForName(oSheet* sheet, oSegment*& segment, QString& name, int32_t x, int32_t y);
// Joins two bus segments under one name, asking first when their busses differ and
// letting the user pick between two names given by users. The survivor, or null when
// the user declined.
oSegment* MergeBusSegments(oSegment* first, oSegment* second, QString& name);
// Of two names the one to keep: a name without the prefix wins over one with it, of
// two with it the one that sorts first. False, with the first name, for two different
// names without the prefix.
bool ChoosePreferredName(QString& result, const QString& first, const QString& second, const QString& prefix);
bool ChooseBusName(QString& result, const QString& first, const QString& second);

// ---- Board signals

// Joins the signals named in the blank-separated list under one name. forced: under
// the name `name` holds on entry, without asking. Otherwise the user chooses the name
// and class where names of equal standing meet, or confirms joining into a
// hierarchical name of the partner schematic; two schematic nets are not joined from
// the board. `name` receives the name the signals ended under. False when refused, and
// when none of the named signals exists (the board is left unchanged then). Two names
// of which only one exists rename that signal without asking, unless askForAbsent:
// then the absent name is offered like one that exists (a new signal named for the
// copper the user draws onto another one's).
bool ConnectSignals(oBoard* board, const QString& names, QString& name, bool forced, bool askForAbsent = false);

// ---- The dialog of names of equal standing

class cCombineNetsDialog : public cDialog
{
  Q_OBJECT
public:
  // subject: "Net Segments" or "Signals"; prefix: that of generated names; classes: the
  // class of each name; offered: the classes to choose from, none for no choice.
  cCombineNetsDialog(QWidget* parent, const QString& subject, const QStringList& names, const QString& prefix,
                     const QVector<int>& classes, const QVector<QSharedPointer<cNetClass>>& offered);

  // The name of the current row.
  QString GetName() const;
  // The checked class, -1 without a class choice.
  int GetNetClass() const;

  QListWidget* GetNameList() const { return m_names; }
  // Null without a class choice.
  QButtonGroup* GetClassButtons() const { return m_classButtons; }

public slots:
  // Checks the button of the row's class.
  void SetNetClass(QListWidgetItem* item);
  // Checks the row's class and accepts the dialog.
  void AcceptNetName(QListWidgetItem* item);

private:
  QListWidget* m_names = nullptr;
  QButtonGroup* m_classButtons = nullptr;
  QVector<int> m_classes;
};

// ---- Picking one pad of an element

struct tPadCandidate {
  oElement* element = nullptr;
  oContact* pad = nullptr;
  // From the click to the pad's centre, internal units.
  int distance = 0;
  // Half the pad's diameter, half the smaller side of an SMD.
  int radius = 0;
};

// The pad under the mouse, with the choice among pads that lie equally near cycled
// through by right clicks.
class cPadPicker
{
public:
  enum ePick : int {
    ppNothing = 0,
    ppChoosing = 1,
    ppPicked = 2,
  };

  void Init(oBoard* board, cDrawWindow* canvas, CommandQueue* pending);
  // ppNothing after "No object selected!"; ppChoosing while the user is to choose
  // among several pads; ppPicked with the outputs set. A pick while choosing takes the
  // highlighted candidate.
  int Pick(oElement*& element, oContact*& pad, int32_t x, int32_t y);
  // Highlights the next candidate and names it in the status line; false without
  // candidates.
  bool Next();
  // Ends a choice in progress.
  void Reset();

  bool IsChoosing() const { return m_index >= 0; }
  const std::vector<tPadCandidate>& GetCandidates() const { return m_candidates; }
  oContact* GetCurrentPad() const { return m_index >= 0 ? m_candidates[size_t(m_index)].pad : nullptr; }

private:
  void RemoveHighlight();

  std::vector<tPadCandidate> m_candidates;
  oBoard* m_board = nullptr;
  cDrawWindow* m_canvas = nullptr;
  CommandQueue* m_pending = nullptr;
  int m_index = -1;
};
