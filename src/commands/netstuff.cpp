/*
 * Connects a newly drawn piece of net, bus or signal to what it touches and settles the resulting
 * name and class. On a sheet, a running cNetEnd gathers points: FindAt describes a point, Combine
 * ranks the two names by kind and merges segments, and Materialize creates the net, segment and
 * references once they are needed. Bus wires go through ConnectBusWire and board signals through
 * ConnectSignals. Nets and signals share cCombineNetsDialog, whose preselection is also the answer
 * when the user is not asked. cPadPicker keeps its state between clicks: Pick starts a choice,
 * Next cycles through it, and another Pick or Reset ends it.
 */
#include "commands/netstuff.h"

#include "checks/designrules.h"
#include "commands/commands.h"
#include "dialogs/widgets/popupmenu.h"
#include "editor/drawwindow.h"
#include "geometry/busnames.h"
#include "geometry/gridsnap.h"
#include "geometry/overlap.h"
#include "kelvoassert.h"
#include "kelvorc.h"
#include "messages.h"
#include "model/dflayers.h"
#include "model/layerset.h"
#include "model/o_bend.h"
#include "model/o_board.h"
#include "model/o_bus.h"
#include "model/o_contac.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_instan.h"
#include "model/o_modinst.h"
#include "model/o_net.h"
#include "model/o_pad.h"
#include "model/o_pin.h"
#include "model/o_pinref.h"
#include "model/o_port.h"
#include "model/o_schema.h"
#include "model/o_segmen.h"
#include "model/o_sheet.h"
#include "model/o_signal.h"
#include "model/o_smd.h"
#include "model/o_wire.h"
#include "settings.h"
#include "geometry/primitiv.h"
#include "model/writereq.h"

#include <QButtonGroup>
#include <QLabel>
#include <QListWidget>
#include <QListWidgetItem>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace NetStuff {

// Names are ranked by these prefixes: FindAt gives "N$12" the kind nkGenerated and "CLK" the kind
// nkUser.
const QString GeneratedNetPrefix = QStringLiteral("N$");
const QString GeneratedBusPrefix = QStringLiteral("B$");
const QString GeneratedSignalPrefix = QStringLiteral("S$");

cLayerSet OneLayer(int layer)
{
  cLayerSet layers;
  layers.Insert(layer);
  return layers;
}

// The connection rules ask only while confirmations are not answered for the user.
bool MayAsk()
{
  // In the other modes the callers still build their dialog but do not execute it, and read the
  // preselected name and class from it.
  const int mode = GetConfirmMode();
  return mode == cmOff || mode == cmNo;
}

const oSchematicBase* SchematicOf(const oSheet* sheet)
{
  return sheet && sheet->Parent() ? sheet->Parent()->ToSchematicBase() : nullptr;
}

// Generated and user nets share the default word, so a question about them says just "net".
QString KindWord(int kind)
{
  switch (kind) {
  case cNetEnd::nkSupply:
    return TR("supply net");
  case cNetEnd::nkGiven:
    return TR("given net");
  case cNetEnd::nkBus:
    return TR("bus segment");
  default:
    return TR("net");
  }
}

cDesignRules* RulesOf(const oAny* object)
{
  const oDrawing* drawing = object ? object->GetOwnerDrawing() : nullptr;
  return drawing ? drawing->GetDesignRules() : nullptr;
}

// Empty when the object has no drawing or the drawing has no rules; cCombineNetsDialog then shows
// no class choice.
QVector<QSharedPointer<cNetClass>> AllClasses(const oAny* object)
{
  const cDesignRules* rules = RulesOf(object);
  return rules ? rules->GetNetClasses() : QVector<QSharedPointer<cNetClass>>();
}

} // namespace NetStuff


// ---------------------------------------------------------------------------------
// cNetEnd

cNetEnd::cNetEnd(oSheet* sheet)
{
  SetSheet(sheet);
  m_marking = true;
}

cNetEnd::cNetEnd(oSheet* sheet, const QString& name, bool bus)
{
  // The sheet must be set before GetSchematicClass, which reads both m_sheet and m_settings.
  SetSheet(sheet);
  m_name = name;
  m_kind = bus ? nkBus : nkGiven;
  m_netClass = GetSchematicClass(name);
}

cNetEnd::cNetEnd(oSheet* sheet, int32_t x, int32_t y)
{
  // m_marking stays false here, yet FindAt marks a segment it hits directly. The mark outlives
  // this object, because the destructor clears it only where marking is on.
  SetSheet(sheet);
  FindAt(x, y);
}

cNetEnd::~cNetEnd()
{
  if (m_marking && m_segment)
    m_segment->ClearFlags(NetEndMark);
}

// Keeps m_settings in step with m_sheet. Without a sheet the settings are null and GetDefaultClass
// falls back to 0.
void cNetEnd::SetSheet(oSheet* sheet)
{
  m_sheet = sheet;
  m_settings = sheet ? sheet->GetDrawingSettings() : nullptr;
}

void cNetEnd::Reset(oSheet* sheet)
{
  SetSheet(sheet);
  m_segment = nullptr;
  m_pin = nullptr;
  m_instance = nullptr;
  m_port = nullptr;
  m_modInst = nullptr;
  m_kind = nkNone;
  m_name.clear();
  m_netClass = -1;
  m_marking = false;
}

int cNetEnd::GetDefaultClass() const
{
  return m_settings ? m_settings->netClass : 0;
}

int cNetEnd::GetSchematicClass(const QString& name) const
{
  const oSchematicBase* schematic = NetStuff::SchematicOf(m_sheet);
  return schematic ? schematic->GetNetClass(name, GetDefaultClass()) : GetDefaultClass();
}

// Tries a wire first, then a pin, then a port. Name, kind and class are not cleared at the start,
// so a point that hits nothing, or a loose pin that is no supply pin, leaves them as they were.
void cNetEnd::FindAt(int32_t x, int32_t y)
{
  m_pin = nullptr;
  m_instance = nullptr;
  m_port = nullptr;
  m_modInst = nullptr;
  if (!m_sheet)
    return;
  m_segment = m_sheet->FindSegmentObjectAt(x, y, NetStuff::OneLayer(kNetLayer));
  if (m_segment) {
    m_segment->SetFlags(NetEndMark);
  } else {
    m_pin = m_sheet->FindPinAt(x, y, true, false, &m_instance);
    if (m_pin) {
      // A pin that a segment already refers to is represented by that segment. Dropping the pin
      // keeps m_pin for loose pins, the ones Materialize still has to reference.
      if ((m_segment = m_sheet->FindSegmentOfPinRef(m_instance, m_pin))) {
        m_pin = nullptr;
        m_instance = nullptr;
      }
    }
    // The same for ports, looked up only when neither a wire nor a pin was found.
    if (!m_segment && !m_pin) {
      m_port = m_sheet->FindPortAt(x, y, true, &m_modInst);
      if (m_port && (m_segment = m_sheet->FindSegmentOfPortRef(m_modInst, m_port))) {
        m_port = nullptr;
        m_modInst = nullptr;
      }
    }
  }

  if (m_segment) {
    m_name = m_segment->GetName();
    // The prefix gives a first kind that the tests below can raise. The bus test comes before the
    // supply test, so a segment that hangs on a bus containing its name is nkBus even if it also
    // holds a supply pin.
    m_kind = m_name.startsWith(NetStuff::GeneratedNetPrefix) ? nkGenerated : nkUser;
    int32_t endX = 0, endY = 0;
    const oSegment* bus = m_sheet->FindBusAtDanglingEnd(m_segment, endX, endY);
    if (bus && cBusName::ContainsNet(m_name, bus->GetName()))
      m_kind = nkBus;
    else if (m_segment->HasSupplyPin())
      m_kind = nkSupply;
  } else if (m_pin && m_pin->GetDirection() == pdSup) {
    // A loose supply pin brings its own name: a pin GND gives the name GND with kind nkSupply. Any
    // other loose pin adds no name or kind, so Combine has nothing to ask about it.
    m_name = m_pin->GetName();
    m_kind = nkSupply;
  }
  // Without a name the class is not looked up; a value of -1 means undecided, and Combine then
  // leaves the class of the net alone.
  if (!m_name.isEmpty())
    m_netClass = GetSchematicClass(m_name);
}

bool cNetEnd::ChooseBetweenEquals(const cNetEnd& other)
{
  const QStringList names = {m_name, other.m_name};
  const QVector<int> classes = {m_netClass, other.m_netClass};
  QVector<QSharedPointer<cNetClass>> offered;
  // Classes are offered only when they differ; otherwise the dialog has no buttons, its
  // GetNetClass gives -1, and m_netClass must keep its value.
  if (m_netClass != other.m_netClass)
    offered = NetStuff::AllClasses(m_sheet);
  cCombineNetsDialog dialog(nullptr, TR("Net Segments"), names, NetStuff::GeneratedNetPrefix, classes, offered);
  // When the user may not be asked, the dialog's preselection decides: of "N$3" and "N$7" the
  // first row, this object's own name, is kept.
  if (NetStuff::MayAsk() && !dialog.Execute())
    return false;
  m_name = dialog.GetName();
  if (!offered.isEmpty())
    m_netClass = dialog.GetNetClass();
  return true;
}

// Works in three stages: settle the name, take over the other's segment, pin or port, then bring
// the segment's net into line with the name and class. The name has to be settled first, because
// the merge is told which side won and a new net is created under it.
bool cNetEnd::Combine(cNetEnd& other)
{
  // A side without a kind has no claim, and equal names need no decision even when their kinds
  // differ.
  if (m_kind > nkNone && other.m_kind > nkNone && m_name != other.m_name) {
    if (m_kind == other.m_kind) {
      if (m_kind == nkBus) {
        ShowError(TR("Cannot connect bus segments '%1' and '%2'").arg(m_name, other.m_name));
        return false;
      }
      if (m_kind == nkGiven) {
        if (m_segment) {
          ShowError(TR("Net name already set to: %1").arg(m_name));
          // Setting the kind to nkNone makes the other side win the comparison below, 4 against 0,
          // so its name and class are copied without a question.
          return false;
        }
        // Before any wire the new name simply replaces the old one.
        m_kind = nkNone;
      } else if (!ChooseBetweenEquals(other)) {
        return false;
      }
    } else {
      // The higher kind wins: user net "CLK" (2) meeting supply net "GND" (3) asks whether to
      // merge CLK into GND, whichever side holds which. This question does not depend on MayAsk.
      const cNetEnd& winner = m_kind > other.m_kind ? *this : other;
      const cNetEnd& loser = m_kind > other.m_kind ? other : *this;
      const QString question = TR("Merge net segment '%2' into %3 '%1'?")
                                   .arg(winner.m_name, loser.m_name, NetStuff::KindWord(winner.m_kind));
      if (ShowMessage(mkWarning | mbYes | mbNo, question) != mbYes)
        return false;
    }
  }

  // Strictly greater, so between equal kinds this side's values stay; ChooseBetweenEquals has
  // already written the user's choice into them.
  const bool otherWins = other.m_kind > m_kind;
  if (otherWins) {
    m_kind = other.m_kind;
    m_name = other.m_name;
    m_netClass = other.m_netClass;
  }

  // An object without a sheet adopts that of the other; if both have none, the merging below is
  // skipped.
  if (!m_sheet)
    SetSheet(other.m_sheet);
  if (m_sheet) {
    if (other.m_segment) {
      if (!m_segment) {
        m_segment = other.m_segment;
      } else if (m_segment != other.m_segment) {
        oSegment* survivor = m_sheet->MergeSegments(m_segment, other.m_segment, otherWins);
        // Without a survivor nothing further is done, although name, kind and class may already
        // have been taken from the other side.
        if (!survivor)
          return false;
        // Either segment may have been the one absorbed, so both objects are pointed at the
        // survivor.
        m_segment = survivor;
        other.m_segment = survivor;
      }
    } else if (other.m_pin) {
      // There is room for one pin only, so a held one must become a reference before it is
      // overwritten. For a wire from pin A to pin B, the first Combine just stores A; the second
      // creates the net and segment with A, then adds B to the same segment.
      if (m_pin && !Materialize())
        return false;
      m_pin = other.m_pin;
      m_instance = other.m_instance;
      if (m_segment && !Materialize())
        return false;
    } else if (other.m_port) {
      // Ports follow the same pattern. A held pin need not be converted first, since pin and port
      // have separate fields and Materialize handles both.
      if (m_port && !Materialize())
        return false;
      m_port = other.m_port;
      m_modInst = other.m_modInst;
      if (m_segment && !Materialize())
        return false;
    }
  }

  if (m_segment) {
    // A segment without a competing name lends its own; otherwise it moves to the net of the
    // settled name.
    if (m_name.isEmpty())
      m_name = m_segment->GetName();
    else if (m_name != m_segment->GetName())
      m_sheet->MoveSegmentToNet(m_segment, m_name);
    // Looked up only after the move above, so that the class goes to the net the segment now
    // belongs to.
    if (m_netClass >= 0)
      if (oNet* net = m_sheet->FindNet(m_name))
        if (net->GetNetClass() != m_netClass)
          net->ChangeNetClass(m_netClass);
    // Done again after each merge, since segments taken over may bring wires that do not carry the
    // mark yet.
    if (m_marking)
      m_segment->SetFlagsRecursive(NetEndMark, true);
  }
  return true;
}

// May be called repeatedly: once the segment exists and no pin or port is held, it changes
// nothing.
bool cNetEnd::Materialize()
{
  if (!m_sheet)
    return false;
  // A sheet net of this name receives an additional segment; a net is created only when there is
  // none.
  if (!m_segment) {
    oNet* net = m_name.isEmpty() ? nullptr : m_sheet->FindNet(m_name);
    if (!net) {
      net = new oNet(m_sheet);
      // The name must be found before the class, because both class look-ups below go by name.
      if (m_name.isEmpty())
        m_name = m_sheet->MakeUniqueName(net, QString());
      // A board partner decides the class of a top-level net by its signal.
      int netClass = GetSchematicClass(m_name);
      const oDrawing* drawing = m_sheet->GetOwnerDrawing();
      const oDrawing* partner = drawing ? drawing->GetPartner() : nullptr;
      // Nets inside a module keep the class found through GetSchematicClass, even when there is a
      // board.
      const bool inModule = m_sheet->Parent() && m_sheet->Parent()->ToModule();
      if (partner && partner->GetBoard() && !inModule)
        netClass = partner->GetBoard()->GetSignalNetClass(m_name, GetDefaultClass());
      // Name and class are set before Add, so the net enters the sheet complete.
      net->SetNameAndClass(m_name, uint8_t(netClass));
      m_sheet->Add(net);
    }
    m_segment = new oSegment(net);
    net->Add(m_segment);
    if (m_marking)
      m_segment->SetFlags(NetEndMark);
  }
  if (m_pin) {
    // Touching the same pin twice must not produce a second reference in the segment.
    if (!m_segment->FindPinRef(m_instance, m_pin)) {
      auto* reference = new oPinRef(m_segment);
      reference->Set(m_instance, m_pin);
      m_segment->Add(reference);
    }
    // Cleared in either case, so that the next call does not handle the pin again.
    m_pin = nullptr;
    m_instance = nullptr;
  }
  if (m_port) {
    // A bus port gets no reference in a net segment, but it is let go below like any other port.
    if (!m_port->IsBusPort() && !m_segment->FindPortRef(m_modInst, m_port)) {
      auto* reference = new oPortRef(m_segment);
      reference->Set(m_modInst, m_port);
      m_segment->Add(reference);
    }
    m_port = nullptr;
    m_modInst = nullptr;
  }
  return true;
}

bool cNetEnd::InsertWires(oBend* bend)
{
  // The bend is tested first, so that a null one does not leave an empty net behind.
  if (!bend || !Materialize())
    return false;
  return m_segment->InsertBendWires(bend);
}

bool cNetEnd::AddObject(oAny* object)
{
  if (!object || !Materialize())
    return false;
  m_segment->Add(object);
  return true;
}

bool cNetEnd::UpdateJunction(int32_t x, int32_t y)
{
  if (!m_segment)
    return true;
  // Results other than 1 all give false, so the caller cannot tell a plain corner from a junction
  // here.
  return m_segment->UpdateJunctionAt(x, y, 1, false) == 1;
}

int cNetEnd::GetLayer() const
{
  if (!m_segment || !m_segment->Parent())
    return 0;
  if (m_segment->Parent()->ToNet())
    return kNetLayer;
  return m_segment->Parent()->ToBus() ? kBusLayer : 0;
}

QString cNetEnd::Describe() const
{
  if (m_name.isEmpty())
    return QString();
  QString text = TR("Net: ") + m_name;
  const oNet* net = m_segment && m_segment->Parent() ? m_segment->Parent()->ToNet() : nullptr;
  if (net) {
    const cDesignRules* rules = NetStuff::RulesOf(net);
    const int netClass = net->GetNetClass();
    // A class number beyond the table gives an empty class name; the number itself is still shown.
    const QString className =
        rules && netClass < rules->GetNetClassCount() ? rules->GetNetClassConst(netClass)->GetName() : QString();
    text += TR(", Class: %1 %2").arg(netClass).arg(className);
  }
  return text;
}

// ---------------------------------------------------------------------------------
// Bus wires

bool ChoosePreferredName(QString& result, const QString& first, const QString& second, const QString& prefix)
{
  // Set at once, so that the first name also stands in the result when the function returns false.
  result = first;
  // With the prefix "B$", "DATA" and "B$2" give DATA and true, while "DATA" and "ADDR" give false
  // and leave the choice to the caller.
  if (!first.startsWith(prefix))
    return first == second || second.startsWith(prefix);
  // Two generated names compare as text, not by number: of "B$2" and "B$10" the result is "B$10".
  if (!second.startsWith(prefix) || second < first)
    result = second;
  return true;
}

bool ChooseBusName(QString& result, const QString& first, const QString& second)
{
  return ChoosePreferredName(result, first, second, NetStuff::GeneratedBusPrefix);
}

// The name is both input and output: ConnectBusWire calls this for the start and then for the end
// of a wire, and a name filled in at the start is the one the end is checked against.
bool FindBusSegmentForName(oSheet* sheet, oSegment*& segment, QString& name, int32_t x, int32_t y)
{
  segment = sheet ? sheet->FindSegmentObjectAt(x, y, NetStuff::OneLayer(kBusLayer)) : nullptr;
  if (segment) {
    const QString busName = segment->GetName();
    if (name.isEmpty()) {
      name = busName;
      return true;
    }
    if (name == busName)
      return true;
    if (!cBusName::IsNested(name, busName)) {
      ShowError(TR("%1 can't be connected with %2").arg(name, busName));
      segment = nullptr;
      return false;
    }
    // The wire only touches a bus of other members.
    segment = nullptr;
    return true;
  }
  if (name.isEmpty() && sheet) {
    // The probe only tells MakeUniqueName what kind of object needs a name; it is never added to
    // the sheet.
    oBus probe(sheet);
    name = sheet->MakeUniqueName(&probe, QString());
  }
  return true;
}

oSegment* MergeBusSegments(oSegment* first, oSegment* second, QString& name)
{
  if (!first || !second)
    return nullptr;
  // Copied before the join, because the names are still needed afterwards to decide which segment
  // survives.
  const QString firstName = first->GetName();
  const QString secondName = second->GetName();
  if (firstName != secondName &&
      ShowMessage(mkWarning | mbYes | mbNo, TR("Connect %1 and %2?").arg(firstName, secondName)) != mbYes)
    return nullptr;
  QString result;
  // Fails only for two different names without the prefix. Equal names pass straight through, so
  // joining segments of one bus asks nothing at all.
  if (!ChooseBusName(result, firstName, secondName)) {
    const QString entries[] = {firstName, secondName, QString()};
    cPopupMenu menu(entries, TR("New Bus Name:"));
    if (!menu.Execute())
      return nullptr;
    result = menu.GetText();
  }
  name = result;
  // The segment that already bears the chosen name has to be the survivor. With "B$1" first and
  // "DATA" second the result is DATA, so the two are swapped and DATA's segment absorbs the other.
  if (firstName != secondName && result == secondName)
    std::swap(first, second);
  // Both are redrawn while they are still separate; after the join only the survivor can be.
  first->Redraw(IdentityTransformation, nullptr);
  second->Redraw(IdentityTransformation, nullptr);
  // Given the same segment twice, there is nothing to absorb and it is returned as it is.
  if (first != second && !first->Absorb(second))
    return nullptr;
  first->Redraw(IdentityTransformation, nullptr);
  return first;
}

bool ConnectBusWire(oSheet* sheet, oBend* bend, QString& name, oSegment** segment, bool forceNew, oBus** newBus)
{
  const oWire* wire = bend ? bend->GetMainWire() : nullptr;
  if (!sheet || !wire)
    return false;
  // The end points are copied because they are needed for the port search, after the bend's wires
  // have gone into the segment.
  const int32_t x1 = wire->x1, y1 = wire->y1, x2 = wire->x2, y2 = wire->y2;
  // A segment passed in replaces the look-up at the start; the end of the wire is examined in any
  // case.
  oSegment* first = segment ? *segment : nullptr;
  if (!first && !FindBusSegmentForName(sheet, first, name, x1, y1))
    return false;
  oSegment* second = nullptr;
  if (!FindBusSegmentForName(sheet, second, name, x2, y2))
    return false;

  oSegment* target = nullptr;
  // Two different busses are merged, a single hit is extended, and without a hit a new segment is
  // made. A wire that merely touches a nested bus counts as no hit and so ends up in a segment of
  // its own.
  if (first && second && first != second) {
    target = MergeBusSegments(first, second, name);
    if (!target)
      return false;
  } else if (first || second) {
    target = first ? first : second;
  } else {
    oBus* bus = sheet->FindBusByName(name, nullptr);
    if (!bus || forceNew) {
      bus = new oBus(sheet);
      bus->SetName(name);
      sheet->Add(bus);
      // Set only when a bus was really created; a new segment in an existing bus leaves the
      // caller's pointer untouched.
      if (newBus)
        *newBus = bus;
    }
    target = new oSegment(bus);
    bus->Add(target);
  }

  target->InsertBendWires(bend);
  // Both ends are checked, and a port already referenced is passed over, so that drawing to it
  // again adds no duplicate.
  for (const tPoint end : {tPoint(x1, y1), tPoint(x2, y2)}) {
    oModInst* modInst = nullptr;
    oPort* port = sheet->FindPortAt(end.x, end.y, false, &modInst);
    if (port && port->IsBusPort() && !target->FindPortRef(modInst, port)) {
      auto* reference = new oPortRef(target);
      reference->Set(modInst, port);
      target->Add(reference);
    }
  }
  // Handed back so that the caller can pass the same segment in for the next wire.
  if (segment)
    *segment = target;
  return true;
}

// ---------------------------------------------------------------------------------
// Board signals

bool ConnectSignals(oBoard* board, const QString& names, QString& name, bool forced, bool askForAbsent)
{
  if (!board)
    return false;
  // Repeated blanks yield no empty names, so the size below is the true number of names.
  const QStringList listed = names.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  oDrawing* drawing = board->GetOwnerDrawing();
  const oDrawing* partner = drawing ? drawing->GetPartner() : nullptr;
  const oSchematic* schematic = partner ? partner->GetSchematic() : nullptr;

  QString hierarchical;
  if (schematic) {
    // Counts the names the partner schematic knows. "A S$1" with only A known there passes with a
    // count of 1; with "A B" both known, the second one refuses the whole call.
    int counted = 0;
    for (int i = 0; i < listed.size(); ++i) {
      const QString& listedName = listed.at(i);
      if (schematic->HasHierarchicalName(listedName)) {
        // With forced, this also replaces the caller's name, and the hierarchical name becomes the
        // target further down. It must then be the first in the list.
        name = listedName;
        hierarchical = listedName;
        if (forced && i != 0)
          return false;
      } else if (!schematic->FindNet(listedName)) {
        continue;
      }
      // Joining two nets of the schematic is the schematic's business.
      if (++counted == 2) {
        RefuseBackAnnotation(drawing);
        return false;
      }
    }
  }

  if (listed.size() == 2) {
    oSignal* first = board->FindSignal(listed.at(0));
    oSignal* second = board->FindSignal(listed.at(1));
    // With a hierarchical name involved, both signals must already be on the board; the plain
    // renaming below is not open to it.
    if (!hierarchical.isEmpty() && (!first || !second))
      return RefuseBackAnnotation(drawing);
    if (!first && !second)
      return false;
    // A name given for copper drawn onto another signal's is asked for as one that
    // exists would be.
    if (!first && !askForAbsent) {
      second->ChangeName(listed.at(0));
      name = listed.at(0);
      return true;
    }
    // When forced, a missing second signal is no reason to rename the first: the target is then
    // the given name, and the rename loop passes over the absent one.
    if (!second && !forced && !askForAbsent) {
      first->ChangeName(listed.at(1));
      name = listed.at(1);
      return true;
    }
  }

  QString target;
  int netClass = -1;
  if (forced) {
    target = name;
  } else if (hierarchical.isEmpty()) {
    QVector<int> classes;
    bool differ = false;
    for (const QString& listedName : listed) {
      classes << board->GetSignalNetClass(listedName, 0);
      // Comparing neighbours is enough to detect a difference anywhere: classes 0, 0, 1 set the
      // flag at the third name.
      differ = differ || (classes.size() > 1 && classes.back() != classes.at(classes.size() - 2));
    }
    QVector<QSharedPointer<cNetClass>> offered;
    if (differ)
      offered = NetStuff::AllClasses(board);
    // If the classes agree, none are offered and GetNetClass gives -1, which leaves the signal's
    // class unchanged below.
    cCombineNetsDialog dialog(nullptr, TR("Signals"), listed, NetStuff::GeneratedSignalPrefix, classes, offered);
    if (NetStuff::MayAsk() && !dialog.Execute())
      return false;
    target = dialog.GetName();
    netClass = dialog.GetNetClass();
  } else {
    // Asked whatever the confirmation mode is, unlike the dialog above.
    if (ShowMessage(mkInfo | mbOk | mbCancel,
                    TR("OK to add signal(s) to hierarchical signal '%1' ?").arg(hierarchical)) != mbOk)
      return false;
    target = hierarchical;
  }
  if (target.isEmpty())
    return false;

  // Each listed signal is renamed into the target, or absorbed when it exists.
  for (const QString& listedName : listed)
    if (listedName != target && board->FindSignal(listedName) && !board->RenameSignal(listedName, target))
      return false;

  // Looked up only after the renaming, which may have just brought the target signal into being.
  oSignal* signal = board->FindSignal(target);
  if (!signal)
    return false;
  name = target;
  if (netClass >= 0)
    signal->ChangeNetClass(netClass);
  // Counts as switched on when the option is not set, since the default is 1.
  if (KelvoRc.GetInt(QStringLiteral("Option.PolygonRatsnest"), 1, true) != 0)
    signal->CalculatePolygons(true, 0, false, IdentityTransformation, true);
  return true;
}

// ---------------------------------------------------------------------------------
// cCombineNetsDialog

cCombineNetsDialog::cCombineNetsDialog(QWidget* parent, const QString& subject, const QStringList& names,
                                       const QString& prefix, const QVector<int>& classes,
                                       const QVector<QSharedPointer<cNetClass>>& offered)
    : cDialog(parent, TR("Connect %1?").arg(subject)), m_classes(classes)
{
  QVBoxLayout* layout = GetContentLayout();
  layout->addWidget(new QLabel(TR("<b>Connect %1?</b><br>").arg(subject), this));
  auto* nameLabel = new QLabel(TR("Resulting &name:"), this);
  layout->addWidget(nameLabel);
  m_names = new QListWidget(this);
  m_names->addItems(names);
  nameLabel->setBuddy(m_names);
  layout->addWidget(m_names);
  // Gives every row a class entry; when fewer classes than names are passed, the missing ones
  // become 0.
  m_classes.resize(names.size());

  if (!offered.isEmpty()) {
    auto* classLabel = new QLabel(TR("Resulting net &class:"), this);
    layout->addWidget(classLabel);
    m_classButtons = new QButtonGroup(this);
    QVector<QSharedPointer<cNetClass>> sorted = offered;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const QSharedPointer<cNetClass>& a, const QSharedPointer<cNetClass>& b) {
                       return a->GetNumber() < b->GetNumber();
                     });
    for (const QSharedPointer<cNetClass>& netClass : sorted) {
      // Only classes that one of the names has are offered: for names of classes 0 and 2, a
      // drawing with five classes still gets two buttons.
      if (!netClass || !m_classes.contains(netClass->GetNumber()))
        continue;
      auto* button = new QRadioButton(QStringLiteral("%1 %2").arg(netClass->GetNumber()).arg(netClass->GetName()), this);
      // The class number serves as button id, so checkedId returns the class directly.
      m_classButtons->addButton(button, netClass->GetNumber());
      layout->addWidget(button);
      if (!classLabel->buddy())
        classLabel->setBuddy(button);
    }
  }

  // Preselects the first name without the generated prefix, else the first row: for "N$3" and
  // "CLK" that is row 1. This is also the result when the dialog is never executed.
  int initial = 0;
  for (int row = 0; row < names.size(); ++row)
    if (!names.at(row).contains(prefix)) {
      initial = row;
      break;
    }
  if (QListWidgetItem* item = m_names->item(initial)) {
    m_names->setCurrentItem(item);
    m_names->scrollToItem(item);
    // Called directly, because setting the current item in code does not emit itemClicked.
    SetNetClass(item);
  }
  m_names->setFocus();
  // A click only suggests the row's class, and another can still be checked afterwards; activating
  // a row closes the dialog.
  connect(m_names, &QListWidget::itemClicked, this, &cCombineNetsDialog::SetNetClass);
  connect(m_names, &QListWidget::itemActivated, this, &cCombineNetsDialog::AcceptNetName);
}

QString cCombineNetsDialog::GetName() const
{
  const QListWidgetItem* item = m_names->currentItem();
  return item ? item->text() : QString();
}

int cCombineNetsDialog::GetNetClass() const
{
  return m_classButtons ? m_classButtons->checkedId() : -1;
}

void cCombineNetsDialog::SetNetClass(QListWidgetItem* item)
{
  const int row = item ? m_names->row(item) : -1;
  if (!m_classButtons || row < 0 || row >= m_classes.size())
    return;
  // A class without a button leaves the present check mark as it is.
  if (QAbstractButton* button = m_classButtons->button(m_classes.at(row)))
    button->setChecked(true);
}

void cCombineNetsDialog::AcceptNetName(QListWidgetItem* item)
{
  // The row's class is checked once more before closing, which replaces a class picked by hand.
  SetNetClass(item);
  done(QDialog::Accepted);
}

// ---------------------------------------------------------------------------------
// cPadPicker

void cPadPicker::Init(oBoard* board, cDrawWindow* canvas, CommandQueue* pending)
{
  m_board = board;
  m_canvas = canvas;
  m_pending = pending;
  // -1 means no choice is in progress; otherwise the value is an index into m_candidates.
  m_index = -1;
}

void cPadPicker::RemoveHighlight()
{
  if (m_canvas)
    m_canvas->SetHighlightObject(nullptr, 0);
}

void cPadPicker::Reset()
{
  // Highlight and status line are cleared only if a choice had put something there, so calling
  // this at other times leaves foreign messages alone.
  if (m_index >= 0) {
    RemoveHighlight();
    ShowStatusMessage(QString());
  }
  m_index = -1;
  m_candidates.clear();
}

bool cPadPicker::Next()
{
  if (m_candidates.empty())
    return false;
  if (m_index >= 0)
    RemoveHighlight();
  // Starts at the first candidate, since -1 + 1 is 0, and wraps around: with three pads the order
  // is 0, 1, 2, 0.
  m_index = (m_index + 1) % int(m_candidates.size());
  const tPadCandidate& candidate = m_candidates[size_t(m_index)];
  if (m_canvas)
    m_canvas->SetHighlightObject(candidate.pad, 1);
  ShowStatusMessage(TR("Select 'Element: %1, %2'? (left=yes, right=next, ESC=cancel)")
                        .arg(candidate.element->GetName(), candidate.pad->GetInfoText()));
  return true;
}

int cPadPicker::Pick(oElement*& element, oContact*& pad, int32_t x, int32_t y)
{
  // While choosing, the click position plays no part. The candidate is copied by value because
  // Reset empties the vector it comes from.
  if (m_index >= 0) {
    const tPadCandidate chosen = m_candidates[size_t(m_index)];
    Reset();
    element = chosen.element;
    pad = chosen.pad;
    return ppPicked;
  }
  m_candidates.clear();
  if (!m_board)
    return ppNothing;
  const cDrawingSettings* settings = m_board->GetDrawingSettings();
  // Distance to the nearest pad so far, starting at a limit far out. Being 64 bits wide, it also
  // keeps the sums with coordinates below from overflowing.
  int64_t best = 1280000000;
  oElement* bestElement = nullptr;
  oContact* bestPad = nullptr;
  for (cObjectListIterator it(const_cast<cObjectList&>(m_board->GetElements())); oAny* object = it.Current();
       it.Next()) {
    oElement* candidateElement = object->ToElement();
    if (!candidateElement)
      continue;
    // Skips elements whose box lies farther off than the best pad so far, which saves looking at
    // their contacts. The y axis points upwards, so top is the larger value.
    const cBox box = candidateElement->GetBoundingBox();
    if (box.right < x - best || box.left > x + best || box.top < y - best || box.bottom > y + best)
      continue;
    for (oAny* contactObject : candidateElement->GetContacts()) {
      oContact* contact = contactObject->ToContact();
      if (!contact)
        continue;
      const int layer = contact->GetLayer();
      // Contacts on hidden layers cannot be picked; one that reports layer 0 is exempt from this
      // test.
      if (layer != 0 && settings && !settings->GetLayerInfo().IsShown(layer))
        continue;
      int32_t cx = 0, cy = 0;
      contact->GetCenter(cx, cy);
      // Computed in double, because the squares of the coordinate differences could exceed an int.
      const int distance = int(std::hypot(double(x) - cx, double(y) - cy));
      int radius = 0;
      if (const oPad* throughHole = contact->ToPad())
        radius = throughHole->GetDiameter(1) / 2;
      else if (const oSmd* smd = contact->ToSmd())
        radius = std::min(smd->GetDx(), smd->GetDy()) / 2;
      // A pad still competes while its centre is no farther than the best distance plus its own
      // radius: with a best of 100, a pad at 140 stays in with radius 50 and drops out with radius
      // 30.
      if (distance > best + radius)
        continue;
      m_candidates.push_back({candidateElement, contact, distance, radius});
      if (distance <= best) {
        // A new nearest pad tightens the field by its own radius. With pads at 100 and 140 listed,
        // one at 80 with radius 40 sets the limit to 120: the pad at 140 goes, the one at 100
        // stays, and the user has to choose.
        const int64_t limit = int64_t(distance) + radius;
        m_candidates.erase(std::remove_if(m_candidates.begin(), m_candidates.end(),
                                          [limit](const tPadCandidate& c) { return c.distance > limit; }),
                           m_candidates.end());
      }
      if (distance < best) {
        best = distance;
        bestElement = candidateElement;
        bestPad = contact;
      }
    }
  }
  if (m_candidates.size() > 1) {
    // With commands still pending, the ambiguity is also reported as an error naming the point, in
    // grid format when there is a drawing; the choice starts all the same.
    if (m_pending && !m_pending->IsEmpty()) {
      const oDrawing* drawing = m_board->GetOwnerDrawing();
      const QString point = drawing ? drawing->GetSettings().GetGridSnap().FormatPoint(x, y, 0)
                                    : QStringLiteral("(%1 %2)").arg(x).arg(y);
      ShowError(TR("Pad selection at %1 is ambiguous!").arg(point));
    }
    Next();
    return ppChoosing;
  }
  if (!bestPad) {
    m_candidates.clear();
    ShowError(TR("No object selected!"));
    return ppNothing;
  }
  // The outputs are written only where ppPicked is returned; the caller's pointers stay untouched
  // otherwise.
  element = bestElement;
  pad = bestPad;
  Reset();
  return ppPicked;
}
