/*
 * Brings an old drawing forward by running update steps in a fixed order, each chosen by comparing
 * a threshold with the version in the drawing's own record. UpdateLegacyDrawing drives the chain.
 * Steps called through its check helper can fail and end it early, while those called through run
 * cannot. The steps defined here adjust the design rules, working on a copy that goes back through
 * SetDesignRules; the other steps come from the included headers. An optional list, shared by all
 * updates, collects the names of the steps as they are called.
 */
#include "legacy/updatechain.h"

#include "cstools.h"
#include "legacy/autorouterpasses.h"
#include "legacy/layerupdates.h"
#include "legacy/legacyobjects.h"
#include "legacy/legacyrules.h"
#include "legacy/libraryconsistency.h"
#include "legacy/objectupdates.h"
#include "legacy/padholes.h"
#include "legacy/recordrewrites.h"
#include "legacy/updatereport.h"
#include "model/layerset.h"

#include <cmath>

namespace Update60Functions {

namespace {

// Not owned here: a list handed to SetUpdateStepLog must outlive the updates that follow, or be
// replaced by null, which turns logging off.
QStringList* updateStepLog = nullptr;

// Called before the step itself, so when a check fails its name is the last one in the log.
void LogUpdateStep(const char* name)
{
  if (updateStepLog)
    updateStepLog->append(QString::fromLatin1(name));
}

// The rules are changed on a copy that is stored back whole; only the reload stores
// the net classes too.
template <class Change>
void ChangeDrawingRules(DrawingObject& drawing, Change change)
{
  tDesignRules working = drawing.DesignRules();
  change(working);
  SetDesignRules(drawing.DesignRules(), working);
}

// Stops at the first match in any signal; a board without signals gives false.
bool SignalHasChildOfType(BoardObject& board, int type)
{
  SignalObject signal;
  for (bool found = board.FirstSignal(signal); found; found = signal.Next()) {
    PlainObject probe;
    if (signal.FirstChild(type, probe))
      return true;
  }
  return false;
}

} // namespace

void SetUpdateStepLog(QStringList* log)
{
  updateStepLog = log;
}

// Order matters: the defaults are loaded before the working copy is taken, the control file then
// overrides them in that copy, and the fixed adjustments come last so that neither source can undo
// them. Drawings that are neither board nor schematic are left alone.
void ReloadRulesForOldDrawing(tUpdateProgress& progress, DrawingObject& drawing)
{
  BoardObject* board = drawing.GetBoard();
  if (!board && !drawing.GetSchematic())
    return;
  LoadDefaultDru(drawing);
  tDesignRules working = drawing.DesignRules();
  ReadControlFile(drawing.path, &working);
  if (progress.forOutput) {
    working.SetReal(tDesignRules::rvPadTop, 0.0);
    working.SetReal(tDesignRules::rvPadBottom, 0.0);
    working.SetReal(tDesignRules::rvViaOuter, 0.0);
    working.SetInt(tDesignRules::rlMinPadTop, 0);
    working.SetInt(tDesignRules::rlMinPadBottom, 0);
    working.SetInt(tDesignRules::rlMinViaOuter, 0);
  }
  // Or-ing sets these bits and keeps the others. SetCheckOptions later adds 0x0D the same way, so
  // a drawing that passes through both ends up with at least 0x1F.
  working.SetByte(tDesignRules::useDiameter, working.Byte(tDesignRules::useDiameter) | 0x12u);
  if ((board = drawing.GetBoard()) && SignalHasChildOfType(*board, PolygonType))
    working.SetReal(tDesignRules::mdCopperDimension, 0.0);
  SetDesignRules(drawing.DesignRules(), working);
  for (int i = 0; i < tNetClass::Classes; ++i)
    drawing.DesignRules().netClasses[i] = working.netClasses[i];
}

void SetCheckOptions(tUpdateProgress&, DrawingObject& drawing)
{
  ChangeDrawingRules(drawing, [](tDesignRules& rules) {
    rules.SetByte(tDesignRules::checkFont, 1);
    rules.SetByte(tDesignRules::checkRestrict, 1);
    rules.SetByte(tDesignRules::useDiameter, rules.Byte(tDesignRules::useDiameter) | 0x0Du);
  });
}

void SetElongations(tUpdateProgress&, DrawingObject& drawing)
{
  if (!drawing.GetBoard())
    return;
  ChangeDrawingRules(drawing, [](tDesignRules& rules) {
    rules.SetByte(tDesignRules::psElongationLong, 100);
    rules.SetByte(tDesignRules::psElongationOffset, 100);
  });
}

// Derives the layer setup string and the isolation values from the copper layers in use. A layer
// counts when the drawing defines it and either a signal has a wire on it or the first autorouter
// pass does not exclude it; without a pass, wires alone decide.
void BuildLayerSetup(tUpdateProgress&, DrawingObject& drawing)
{
  BoardObject* board = drawing.GetBoard();
  if (!board)
    return;
  bool wired[tDesignRules::CopperLayers + 1] = {};
  SignalObject signal;
  for (bool found = board->FirstSignal(signal); found; found = signal.Next()) {
    WireObject wire;
    for (bool more = signal.FirstChild(WireType, wire); more; more = wire.Next())
      if (wire.GetLayer() >= 1 && wire.GetLayer() <= tDesignRules::CopperLayers)
        wired[wire.GetLayer()] = true;
  }
  bool present[tDesignRules::CopperLayers + 1] = {};
  LayerObject layer;
  for (bool found = drawing.FirstLayer(layer); found; found = layer.Next())
    if (layer.ordinal >= 1 && layer.ordinal <= tDesignRules::CopperLayers)
      present[layer.ordinal] = true;
  const tAutorouterPass* pass = PassList();
  cLayerSet taken;
  int n = 0;
  for (int l = 1; l <= tDesignRules::CopperLayers; ++l) {
    // A preferred direction of 2 is the one a control file writes as "0": not used.
    if (present[l] && (wired[l] || (pass && pass->prefDir[l - 1] != 2))) {
      taken += l;
      ++n;
    }
  }
  // With nothing in use the board is treated as two-layered, first and last copper layer, whether
  // or not the drawing defines them. This also keeps the setup string from being empty.
  if (n == 0) {
    taken += 1;
    taken += tDesignRules::CopperLayers;
    n = 2;
  }
  QString setup;
  static const char separators[] = "*+";
  // Separators alternate, and starting from the parity of n makes the last one always '*'. Layers
  // 1, 2, 15, 16 give (1*2+15*16); layers 1, 2, 16 start with '+' and give (1+2*16). A single
  // layer gets neither separator nor brackets.
  int next = n & 1;
  bool first = true;
  for (int l = 1; l <= tDesignRules::CopperLayers; ++l) {
    if (!taken.Contains(l))
      continue;
    if (!first) {
      setup += QLatin1Char(separators[next]);
      next ^= 1;
    }
    first = false;
    setup += QString::number(l);
  }
  if (n > 1)
    setup = QLatin1Char('(') + setup + QLatin1Char(')');
  // Shares 1.5 among the n - 1 gaps, rounded down to a multiple of 0.05, then scales by 10000: two
  // layers give 15000, four give 5000, and five give 3500 because 7.5 is cut to 7. The test for n
  // <= 1 avoids dividing by zero.
  const std::int32_t isolation = n <= 1 ? 15000 : RoundToInt(std::trunc(1.5 * 20 / (n - 1)) / 20 * 10000);
  ChangeDrawingRules(drawing, [&setup, isolation](tDesignRules& rules) {
    rules.layerSetup = setup;
    for (int i = 0; i < tDesignRules::IsolateLayers; ++i)
      rules.SetInt(tDesignRules::mtIsolate + 4 * i, isolation);
  });
}

// False means there is no drawing record or a check failed; steps that ran before the failure are
// not undone here. True is also returned when no step was needed.
bool UpdateLegacyDrawing(tUpdateProgress& progress, DrawingObject& drawing)
{
  if (!drawing.record)
    return false;
  // Read once, so every threshold is compared with the version found at the start, whatever the
  // steps do to the record.
  const std::uint16_t version = tDrawingRec(*drawing.record).Version();
  const auto older = [&progress, version](std::uint16_t threshold) {
    return NeedsUpdate(progress, version, threshold);
  };
  // Each step runs under its guard and is named in the step log when it runs.
  const auto run = [&progress, &drawing](const char* name, void (*step)(tUpdateProgress&, DrawingObject&)) {
    LogUpdateStep(name);
    step(progress, drawing);
  };
  const auto check = [&progress, &drawing](const char* name, bool (*step)(tUpdateProgress&, DrawingObject&)) {
    LogUpdateStep(name);
    return step(progress, drawing);
  };

  if (older(0x0321))
    run("WidenSectionCounts", WidenSectionCounts);
  if (older(0x025B) && !check("ResolveLayerNameConflicts", ResolveLayerNameConflicts))
    return false;
  if (older(0x0302))
    run("ReencodeArcs", ReencodeArcs);
  if (older(0x031C))
    run("ShiftEmptyNameRecords", ShiftEmptyNameRecords);
  if (older(0x031F))
    run("SwapLayerFillAndColour", SwapLayerFillAndColour);
  if (older(0x0322))
    run("ClearPointPinVisibility", ClearPointPinVisibility);
  if (older(0x0337))
    run("PairLayers51And52", PairLayers51And52);
  if (older(0x043A))
    run("MoveSchematicCounts", MoveSchematicCounts);
  if (older(0x043C))
    run("ConvertInstancePlacement", ConvertInstancePlacement);
  // Thresholds do not rise steadily down the chain, so the steps must not be sorted by them: those
  // for 0x043A and 0x043C come first, and CheckRecordTree sees their results.
  if (older(0x033E)) {
    if (!check("CheckRecordTree", CheckRecordTree))
      return false;
    if (drawing.GetBoard() || drawing.GetSchematic())
      run("ReloadRulesForOldDrawing", ReloadRulesForOldDrawing);
    if (!check("ReplaceBadPadsAndVias", ReplaceBadPadsAndVias))
      return false;
    run("RemoveEmptyLibraries", RemoveEmptyLibraries);
  }
  if (older(0x035C))
    run("SetDefaultTechnology", SetDefaultTechnology);
  if (older(0x0402)) {
    run("SetCheckOptions", SetCheckOptions);
    // Drawings from before 0x0400 get the check options but skip this test.
    if (version >= 0x0400 && !check("CheckAnnularRing", CheckAnnularRing))
      return false;
  }
  if (older(0x040A)) {
    run("ConvertGridRecord", ConvertGridRecord);
    run("UnifyWiresAndArcs", UnifyWiresAndArcs);
    if (BoardObject* board = drawing.GetBoard()) {
      LogUpdateStep("RemoveUnusedPackages");
      RemoveUnusedPackages(*board);
    }
    run("ConvertOffsetPads", ConvertOffsetPads);
    // This step and BuildLayerSetup return at once without a board, yet are still logged: a name
    // in the log shows that a step was called, not that it changed anything.
    run("SetElongations", SetElongations);
    run("BuildLayerSetup", BuildLayerSetup);
    run("SmashPlaceholders", SmashPlaceholders);
    run("SetViaExtents", SetViaExtents);
  }
  if (older(0x040C))
    run("FixPackageIndices", FixPackageIndices);
  if (older(0x0435))
    run("MarkSmashedObjects", MarkSmashedObjects);
  if (older(0x0437))
    run("ConvertNameSyntax", ConvertNameSyntax);
  if (older(0x0439))
    run("MarkPolygonWires", MarkPolygonWires);
  // The last two compare the version themselves and never announce the update.
  if (version < 0x0504) {
    run("RemoveEmptyAttributeDefinitions", RemoveEmptyAttributeDefinitions);
    if (drawing.GetSchematic() || drawing.GetLibrary()) {
      LogUpdateStep("AddNewLayers");
      AddNewLayers(drawing);
    }
  }
  if (version < 0x0532)
    run("ReportPackagePolygons", ReportPackagePolygons);
  return true;
}

} // namespace Update60Functions
