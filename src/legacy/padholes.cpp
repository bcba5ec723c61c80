#include "legacy/padholes.h"

#include "cstools.h"
#include "kelvoassert.h"
#include "legacy/connecttables.h"
#include "legacy/legacyobjects.h"
#include "legacy/legacyrules.h"
#include "legacy/libraryconsistency.h"
#include "legacy/updatereport.h"

#include <algorithm>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

namespace Update60Functions {

namespace {

// The board-wide state of one run of the step.
struct tBoardPadScan {
  const tDesignRules& rules;
  bool forOutput = false;
  std::vector<std::pair<int, int>> placements;
  // Connected pads without a ring listed so far.
  int reported = 0;
  bool ringWarned = false;
  bool outOfMemory = false;
};

// Pads and vias share the places of their drill and diameter, both stored halved.
bool HasNoRing(const tPrimitive& record)
{
  return RecordU16(record, 14) <= RecordU16(record, 12);
}

// Report columns are padded, never cut.
QString HoleColumn(const QString& text, int width)
{
  return text.leftJustified(width, QLatin1Char(' '), false);
}

// The drill with the ring the rules give it on both sides on an outer layer (in 64
// bits: the rules of a damaged file may hold anything).
std::int64_t RingedDrill(const tDesignRules& rules, std::int32_t drill, int ratio, int minimum, int maximum)
{
  const std::int64_t ring = std::min<std::int64_t>(
      std::max<std::int64_t>(RoundToIntClamped(drill * rules.Real(ratio)), rules.Int(minimum)),
      rules.Int(maximum));
  return drill + 2 * ring;
}

// A pad that the rules will make larger on the top or bottom layer than its own
// diameter on the pads layer, as version 3.5 drew it. Whether the rules let the own
// diameter count does not matter: it only ever makes a pad larger.
bool RulesWidenPad(const tDesignRules& rules, tPrimitive& pad)
{
  const tPadRec rec(pad);
  const std::int32_t drill = rec.Drill();
  return rec.Diameter() < RingedDrill(rules, drill, tDesignRules::rvPadTop, tDesignRules::rlMinPadTop,
                                      tDesignRules::rlMaxPadTop) ||
         rec.Diameter() < RingedDrill(rules, drill, tDesignRules::rvPadBottom, tDesignRules::rlMinPadBottom,
                                      tDesignRules::rlMaxPadBottom);
}

void CheckPadRing(tBoardPadScan& scan, tPrimitive& pad)
{
  if (scan.forOutput || scan.ringWarned || !RulesWidenPad(scan.rules, pad))
    return;
  scan.ringWarned = true;
  AddReportMessage(QString(),
                   TR("THIS BOARD CONTAINS PADS THAT HAVE AN ANNULAR RING THAT IS SMALLER THAN\nTHE VALUE "
                      "THAT WILL RESULT FROM THE DESIGN RULES (THESE PADS WILL BE\nLARGER THAN IN VERSION "
                      "3.5). PLEASE CHECK IF THIS IS OK AND ADJUST\nYOUR DESIGN RULES IF NECESSARY!"));
}

// The hole that takes the place of a pad or via: its place and drill, nothing else.
void FillHole(NewHoleObject& hole, const tPrimitive& from)
{
  tPrimitive& record = hole.OwnRecord();
  SetRecordU32(record, 4, RecordU32(from, 4));
  SetRecordU32(record, 8, RecordU32(from, 8));
  SetRecordU16(record, 12, RecordU16(from, 12));
}

QString ReplacedPadsHeading()
{
  return TR(
      "The following pads had a diameter that was smaller than their drill\nand thus have been replaced with "
      "'holes':\n\n   Library      Package      Pad");
}

QString ReplacedPadLine(const QString& library, const QString& package, const QString& pad)
{
  return QStringLiteral("   %1 %2 %3").arg(HoleColumn(library, 12), HoleColumn(package, 12), pad);
}

// The package library and package each element is placed from, by element number
// (from 1); the step never changes them.
using tPlacements = std::vector<std::pair<int, int>>;

tPlacements ElementPlacements(BoardObject& board)
{
  tPlacements placements(1, {0, 0});
  ElementObject element;
  for (bool found = board.FirstElement(element); found; found = element.Next()) {
    const tElementRec rec(*element.record);
    placements.emplace_back(rec.Library(), rec.Package());
  }
  return placements;
}

bool PlacedFrom(const tPlacements& placements, int element, int library, int package)
{
  return element >= 1 && std::size_t(element) < placements.size() &&
         placements[std::size_t(element)] == std::make_pair(library, package);
}

// (package library, package, contact) -> the signal (by its place, from 1) and the
// element of the first connect record naming that contact of an element placed from
// that package.
using tContactKey = std::tuple<int, int, int>;
using tConnections = std::map<tContactKey, std::pair<int, int>>;

tConnections FirstConnections(BoardObject& board, const tPlacements& placements)
{
  tConnections connections;
  SignalObject signal;
  int number = 0;
  for (bool found = board.FirstSignal(signal); found; found = signal.Next()) {
    ++number;
    ConnectObject connect;
    for (bool more = signal.FirstChild(ConnectType, connect); more; more = connect.Next()) {
      const tConnectRec rec(*connect.record);
      const int element = rec.Element();
      if (element >= 1 && std::size_t(element) < placements.size()) {
        const auto& placed = placements[std::size_t(element)];
        connections.emplace(tContactKey(placed.first, placed.second, rec.Contact()),
                            std::make_pair(number, element));
      }
    }
  }
  return connections;
}

// The contacts behind a removed one move down in every connect record of an element
// placed from its package.
void RenumberBoardContacts(BoardObject& board, const tPlacements& placements, int library, int package,
                           int contact)
{
  SignalObject signal;
  for (bool found = board.FirstSignal(signal); found; found = signal.Next()) {
    ConnectObject connect;
    for (bool more = signal.FirstChild(ConnectType, connect); more; more = connect.Next()) {
      const tConnectRec rec(*connect.record);
      if (rec.Contact() <= contact || !PlacedFrom(placements, rec.Element(), library, package))
        continue;
      rec.SetContact(rec.Contact() - 1u);
      connect.ChildRecordsChanged(connect, 0, false);
    }
  }
}

QString ConnectedPadLine(BoardObject& board, const QString& library, const QString& package,
                         const QString& pad, const std::pair<int, int>& connection)
{
  SignalObject signal;
  bool found = board.FirstSignal(signal);
  for (int n = 1; found && n < connection.first; ++n)
    found = signal.Next();
  ElementObject element;
  const QString elementName =
      board.ElementByOrdinal(element, connection.second) ? element.GetName() : QString();
  return QStringLiteral("   %1 %2 %3 %4 %5")
      .arg(HoleColumn(library, 12), HoleColumn(package, 12), HoleColumn(pad, 8), HoleColumn(elementName, 8),
           found ? signal.GetName() : QString());
}

// One pass over the board's package pads; true when it replaced one. Each connected
// pad is met again in every pass in the same order, so only those beyond the ones
// listed in earlier passes are listed.
bool ReplaceOneBoardPad(BoardObject& board, tBoardPadScan& scan)
{
  const tConnections connections = FirstConnections(board, scan.placements);
  int seen = 0;
  MacroLibraryObject list;
  for (bool l = board.FirstLibrary(list); l; l = list.Next()) {
    MacroObject package;
    for (bool p = list.FirstItem(package); p; p = package.Next()) {
      PadObject contact;
      for (bool c = package.FirstContact(contact); c; c = contact.Next()) {
        if (contact.RecordType() != PadType)
          continue;
        if (!HasNoRing(*contact.record)) {
          CheckPadRing(scan, *contact.record);
          continue;
        }
        const auto connection = connections.find(tContactKey(list.ordinal, package.ordinal, contact.ordinal));
        if (connection != connections.end()) {
          if (seen++ >= scan.reported) {
            ++scan.reported;
            AddReportMessage(
                TR("The following pads have a diameter that is smaller than their drill\nand should be "
                   "replaced with 'holes'. However, since these pads are\nconnected to signals this "
                   "can't be done automatically:\n\n   Library      Package      Pad      Element  "
                   "Signal"),
                ConnectedPadLine(board, list.GetName(), package.GetName(), contact.GetName(),
                                 connection->second));
          }
          continue;
        }
        // The hole comes first: without room for it the pad stays as it is.
        NewHoleObject hole;
        FillHole(hole, *contact.record);
        if (!package.AddChild(hole, nullptr)) {
          scan.outOfMemory = true;
          return false;
        }
        if (contact.ordinal < package.ContactCount())
          RenumberBoardContacts(board, scan.placements, list.ordinal, package.ordinal, contact.ordinal);
        AddReportMessage(ReplacedPadsHeading(),
                         ReplacedPadLine(list.GetName(), package.GetName(), contact.GetName()));
        package.DeleteChild(contact, true, nullptr);
        return true;
      }
    }
  }
  return false;
}

bool FirstViaWithoutRing(BoardObject& board, SignalObject& signal, ViaObject& via)
{
  for (bool found = board.FirstSignal(signal); found; found = signal.Next())
    for (bool more = signal.FirstChild(ViaType, via); more; more = via.Next())
      if (HasNoRing(*via.record))
        return true;
  return false;
}

void ReplaceBoardPadsAndVias(BoardObject& board, tBoardPadScan& scan)
{
  while (ReplaceOneBoardPad(board, scan)) {
  }
  if (scan.outOfMemory)
    return;
  SignalObject signal;
  ViaObject via;
  while (FirstViaWithoutRing(board, signal, via)) {
    const tViaRec rec(*via.record);
    const QString line = QStringLiteral("   %1 (%2 %3)")
                             .arg(HoleColumn(signal.GetName(), 8), FormatRuleLength(rec.X(), 0, false),
                                  FormatRuleLength(rec.Y(), 0, false));
    NewHoleObject hole;
    FillHole(hole, *via.record);
    // The hole goes among the board's own primitives, before the signals: the via is
    // found again behind it and only then deleted, so a board without room for the
    // hole keeps its via.
    if (!board.AddChild(hole, nullptr) || !FirstViaWithoutRing(board, signal, via))
      return;
    AddReportMessage(
        TR("The following vias had a diameter that was smaller than their drill\nand thus have been "
           "replaced with 'holes':\n\n   Signal   Position"),
        line);
    signal.DeleteChild(via, true, nullptr);
  }
}

// The name of the first device set with a device on the package whose table connects
// the contact to a gate.
bool FindPadPin(LibraryObject& library, int package, int contact, QString& deviceSet)
{
  return !ForEachLibraryDevice(library, [&](DeviceSetObject& set, DeviceObject& device) {
    cContactMap map;
    int gate = 0, pin = 0;
    if (tDeviceRec(*device.record).Package() != package || !ReadConnectTable(device, map) ||
        !map.Get(contact, gate, pin))
      return true;
    deviceSet = set.GetName();
    return false;
  });
}

// The tables of the devices on the package, which lost a contact, written again in
// the narrowest width and with no more records than they need.
void RewriteTablesOfPackage(LibraryObject& library, int package)
{
  ForEachLibraryDevice(library, [package](DeviceSetObject& set, DeviceObject& device) {
    cContactMap map;
    if (tDeviceRec(*device.record).Package() == package && ReadConnectTable(device, map)) {
      set.scratch = device.ordinal;
      EncodeConnectTable(set, map, false);
      set.scratch = 0;
    }
    return true;
  });
}

bool ReplaceOneLibraryPad(LibraryObject& library, MacroLibraryObject& packages, int& reported)
{
  int seen = 0;
  MacroObject package;
  for (bool p = packages.FirstItem(package); p; p = package.Next()) {
    PadObject contact;
    for (bool c = package.FirstContact(contact); c; c = contact.Next()) {
      if (contact.RecordType() != PadType || !HasNoRing(*contact.record))
        continue;
      QString deviceSet;
      if (FindPadPin(library, package.ordinal, contact.ordinal, deviceSet)) {
        if (seen++ >= reported) {
          ++reported;
          AddReportMessage(
              TR("The following pads have a diameter that is smaller than their drill\nand should be "
                 "replaced with 'holes'. However, since these pads are\nconnected to pins this can't be "
                 "done automatically:\n\n   Library      Device       Package  Pad"),
              QStringLiteral("   %1 %2 %3 %4")
                  .arg(HoleColumn(library.GetName(), 12), HoleColumn(deviceSet, 12),
                       HoleColumn(package.GetName(), 8), contact.GetName()));
        }
        continue;
      }
      NewHoleObject hole;
      FillHole(hole, *contact.record);
      if (!package.AddChild(hole, nullptr))
        return false;
      AddReportMessage(ReplacedPadsHeading(),
                       ReplacedPadLine(packages.GetName(), package.GetName(), contact.GetName()));
      // Deleting the pad takes its contact out of the table of every device on the
      // package, the contacts behind it moving down; the tables are only packed anew.
      const int number = package.ordinal;
      package.DeleteChild(contact, true, nullptr);
      RewriteTablesOfPackage(library, number);
      return true;
    }
  }
  return false;
}

} // namespace

bool ReplaceBadLibraryPads(tUpdateProgress&, LibraryObject& library)
{
  MacroLibraryObject packages;
  if (!library.GetPackageLibrary(packages))
    return true;
  int reported = 0;
  while (ReplaceOneLibraryPad(library, packages, reported)) {
  }
  return true;
}

bool ReplaceBadPadsAndVias(tUpdateProgress& progress, DrawingObject& drawing)
{
  if (BoardObject* board = drawing.GetBoard()) {
    tBoardPadScan scan{drawing.DesignRules(), progress.forOutput, ElementPlacements(*board)};
    ReplaceBoardPadsAndVias(*board, scan);
  } else if (SchematicObject* schematic = drawing.GetSchematic()) {
    // Library numbers are counted in 8 bits.
    for (int n = 1; n <= 255; ++n) {
      LibraryObject library;
      if (!schematic->LibraryByOrdinal(library, n))
        break;
      ReplaceBadLibraryPads(progress, library);
    }
  } else if (LibraryObject* library = drawing.GetLibrary()) {
    ReplaceBadLibraryPads(progress, *library);
  }
  return true;
}

} // namespace Update60Functions
