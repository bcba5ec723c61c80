// Legacy plot runs of the CAM processor: a loaded board or schematic sheet drawn on one
// device of the device description file, for a job section or the command line.
#pragma once

#include "geometry/decomposer.h"
#include "geometry/primitiv.h"
#include "model/layerset.h"

#include <QString>

#include <cstdint>
#include <cstdio>
#include <memory>

class cDesignRules;
class cJobHandler;
class cPlotDevice;
class oAny;
class oBoard;
class oDrawing;

// The layers of a span packed in one byte: from (low four bits + 1) to (high four
// bits + 1); 0xF0 gives layers 1 to 16.
cLayerSet GetLayerSpanSet(uint8_t span);

// Looks for "kelvo.def" in the program's places and makes it the description file of
// the run; shows "Can't locate file 'kelvo.def'" when there is none.
bool FindDeviceDescriptionFile();
// The description file found last; empty before.
QString GetDeviceDescriptionFile();

// The device of the description file's section labelled name (in any case), of the
// class its first parameter "Type" names and filled from the rest of the section.
// Values the section gives to CAM options stay behind those set at the source level
// given or above. Null when the file cannot be read; every other failure is shown.
std::unique_ptr<cPlotDevice> CreatePlotDevice(const QString& descriptionFile, const QString& name, int level);

// With the command line's device "?": prints "Available CAM device drivers:", an empty
// line and one line per device of "kelvo.def" (name in 16 columns, its long
// description), sorted by name; true, and the program ends. Otherwise false without
// output.
bool ListPlotDevices();
// Runs the command line's device on its drawing file and layers: 0 when the output
// was written, 2 on any failure (reported here or by whoever failed).
int RunLegacyDevice();

// The large-polygon question of a plot is asked until the user answers Yes to all; the
// program arms it at its start and the CAM window at the start of each run.
void ArmLargePolygonQuestion();
bool IsLargePolygonQuestionArmed();

// The drawing of a plot run: the run's own copy of a board or schematic file, with its
// design rules and the layers to plot.
class cPlotContext {
public:
  cPlotContext();
  ~cPlotContext();
  cPlotContext(const cPlotContext&) = delete;
  cPlotContext& operator=(const cPlotContext&) = delete;

  // Loads the drawing, keeps a copy of its design rules and attaches the device.
  bool Load(const QString& path, cPlotDevice* device);
  // ".brd" a board, ".sch" a schematic's first sheet, ".sN" its sheet N.
  bool LoadDrawing(const QString& path);
  // The device takes the drawing's text settings; the drawing gets its rules back.
  void AttachDevice(cPlotDevice* device);
  // Sheet n (from 1) of a schematic becomes current.
  bool SelectSheet(int number, bool report);
  int GetSheetCount() const;
  // A board must be set to the variant already; a schematic is set to it.
  bool SetVariant(const QString& name);
  // Chooses the layers to plot: from the set, the command line (without a job) or the
  // drawing's visible layers (a job without a file).
  bool SelectLayers(cLayerSet& set, const cJobHandler* job);
  // Whether the file still has the time it had when it was loaded.
  bool IsFileUnchanged(const QString& path) const;

  oDrawing* GetDrawing() const { return drawing.get(); }
  cPlotDevice* GetDevice() const { return device; }
  const cLayerSet& GetLayers() const { return layers; }
  bool IsBoard() const { return isBoard; }

private:
  uint32_t fileTime = 0;
  std::unique_ptr<cDesignRules> rules;
  cPlotDevice* device = nullptr;
  std::unique_ptr<oDrawing> drawing;
  cLayerSet layers;
  bool isBoard = false;
  bool layersFromDrawing = false;
};

// Draws the context's drawing on a device, page by page.
class cPlotHandler : public cDecomposer {
public:
  cPlotHandler(cPlotContext& context, cPlotDevice* device, int unused = 0);
  ~cPlotHandler() override;

  // False when the device refused, the user stopped or the plot was cut short.
  bool Plot();
  // Objects that draw themselves do so as a transformed copy; the walk enters the
  // others unless they keep it out.
  bool Visit(oAny* object, const cTransformation& transformation) override;
  // A mark at every pad and at every via of a visible signal layer, for a device that
  // draws holes.
  void DrawDrillMarks(oBoard* board, const cTransformation& transformation);

private:
  oDrawing* drawing;
  oAny* topObject;
  cLayerSet layers;
  cPlotDevice* device;
};
