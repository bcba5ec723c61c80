// ERC: the electrical rule check of a schematic. The command takes the schematic of its
// window (or, in a board editor, the open schematic of the board's name) and runs every
// pass at once when its command line ends; the program's ERC list takes the findings.
#pragma once

#include "checks/erc.h"
#include "commands/commands.h"

#include <QHash>

#include <cstdint>

class oDrawing;
class oInstance;
class oPart;
class oModInst;
class oModule;
class oPin;
class oSchematic;
class oSchematicBase;
class SheetSupplyList;

// Where two segments A = (a, b)-(c, d) and B = (h, o)-(m, l) touch: 0 nowhere, 1 at A's
// start, 2 at its end, 3 at both ends of a point A, 7 at both ends (the point is A's
// middle), 4 (plus what the ends gave) where collinear axis-parallel segments overlap,
// 8 where an axis-parallel B crosses an axis-parallel A. The point comes back in x, y.
int GetSegmentContact(int32_t a, int32_t b, int32_t c, int32_t d, int32_t h, int32_t o, int32_t m, int32_t l,
                      int32_t& x, int32_t& y);

class cCmdErc : public cCommand
{
public:
  // The gate placement of one schematic or module: part to gate to placed instance.
  using tGateTable = QHash<const oAny*, oInstance*>;
  using tPartTable = QHash<const oPart*, tGateTable>;

  cCmdErc();
  ~cCmdErc() override;
  eCommandState Start() override;
  eCommandState AfterParameters() override;
  // The run: every pass in its fixed order, then the program's list takes the findings.
  void Finish() override;

  // The schematic being checked; null before Start found one.
  oSchematic* GetSchematic() const;
  // Fills the gate placement table for the schematic or module, and for a schematic
  // also for each of its modules.
  void CollectGateInstances(const oSchematicBase* base);
  // The instance that places the part's gate on the base's sheets, or null.
  oInstance* FindGateInstance(const oSchematicBase* base, const oPart* part, const oAny* gate) const;
  // The run's findings in the order found; empty again once the program's list took them.
  cErcErrorList& GetErrors() { return findings; }
  // The schematic stores the approvals that survived the run; a different set marks it
  // changed in an undo step, the same set in another order changes nothing.
  void KeepApprovalsOfRun(oSchematic* schematic, const QStringList& kept);

  // Open pins of gates of one or two pins (101).
  void CheckUnconnectedPins(const oSchematicBase* base);
  // Supply symbols whose net carries another name (102), and supply names tied on one
  // sheet to more than one signal (201).
  void CheckSupplyPins(const oSchematicBase* base);
  // The direction rules for every pin of every gate of every part, placed or not
  // (203, 202, 114, 205, 104, 204, 103).
  void CheckPinDirections(const oSchematicBase* base, SheetSupplyList& supplies);
  // Every net name judged as a whole over the sheets of the base: mixed simulation
  // models (217), port directions (213), drivers (206 to 209) and connections (106, 105,
  // 117).
  void CheckNets(const oSchematicBase* base, SheetSupplyList& supplies);
  // One finding of the code at every pin and port reference of the net whose direction
  // is one of the two (any, when the first is negative).
  void ReportNetPins(int code, const oSchematicBase* base, const QString& name, int direction1, int direction2);
  // Finding 117 at the first supply pin of exactly that name; false when there is none.
  bool CheckSupplyPinWithoutNet(const oSchematicBase* base, const QString& name);
  // Whether pins or ports of the direction inside a module conflict with a port of the
  // module of the port direction.
  static bool DirectionConflicts(int portDirection, int direction);

  // Gates of add level "must" that are not placed (210).
  void CheckMustGates(const oSchematicBase* base);
  // Parts that need a value of their own and have none (113).
  void CheckValues(const oSchematicBase* base);

  // Port names of placed modules that are neither a net name nor a bus range (215), and
  // ports on busses whose range they do not end with (214).
  void CheckBusses(const oSchematicBase* base);
  // Net wires ending on a bus that does not hold the net (211).
  void CheckNetsFromBusses(const oSchematicBase* base);
  // Ports of placed modules without a net or bus of their name inside (119), and input
  // ports that a module instance leaves open (216).
  void CheckPorts(const oSchematicBase* base);
  // Module nets and busses that a port names but that carry no label (118).
  void CheckLabeling();
  // Whether the net or bus the port names exists in the module with no label on any of
  // its segments; the location is then that of the first segment found.
  bool IsPortNetUnlabeled(const oModule* module, const QString& portName, bool busPort, cSheetID& sheet,
                          cErcLocation& area) const;
  // Compares the schematic with its open board of the same name, lists the differences
  // and links the pair for annotation, or drops the link.
  void CheckConsistency(oDrawing* schematicDrawing);

  // The drawn geometry, sheet by sheet, the top schematic's sheets first, then those of
  // each module. Junction dots touching another net's wire (107) and points where three
  // connections of a net meet without a dot (108).
  void CheckJunctions(const oSchematicBase* base);
  // Wire ends close to a wire they do not connect to: of the same net (109), of
  // another (110).
  void CheckWires(const oSchematicBase* base);
  // Net wires on the line of a pin they do not belong to (111), pins of different placed
  // gates whose lines touch (112).
  void CheckPinOverlaps(const oSchematicBase* base);
  // Bus (120) and net (121) wires on the line of a module instance's port that they do
  // not belong to.
  void CheckPortOverlaps(const oSchematicBase* base);
  // Segments of nets of several segments that show nothing tying them to the others: no
  // label, no free wire end on a bus, no supply pin (115). One name table for the
  // schematic, one for each module.
  void CheckImplicitNetConnectivity(const oSchematicBase* base);
  // Every piece of a segment whose wires fell apart, except the largest (212).
  void CheckSegmentConnectivity(const oSchematicBase* base);
  // Pin and port references that no wire, junction or other pin of the segment reaches
  // (116).
  void CheckInvisiblyConnectedPins(const oSchematicBase* base);

private:
  // The steps of a run that need the run's supply list.
  void CheckPins(const oSchematicBase* base);
  void CheckNetsOfRun(const oSchematicBase* base);
  void CheckLabelingOfRun(const oSchematicBase* base);
  void CheckConsistencyOfRun(const oSchematicBase* base);
  // Pin overlaps, then port overlaps: one step of the run.
  void CheckOverlaps(const oSchematicBase* base);

  oDrawing* drawing = nullptr;
  SheetSupplyList* runSupplies = nullptr;
  QHash<const oSchematicBase*, tPartTable> gateInstances;
  cErcErrorList findings;
};
