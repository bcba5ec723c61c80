// The exporter of one Gerber output of a CAM job: one Gerber file per layer entry, all
// drawn in a single walk of the board, and the Gerber job file beside them.
#pragma once

#include "geometry/decomposer.h"
#include "output/camjob.h"
#include "output/p_gerberx2plotdevice.h"
#include "settings.h"

#include <QStringList>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class cPourBatch;
class oAny;
class oBoard;
class oDrawing;

class cGerberX2Export : public cDecomposer, public CamExporter::ICamExporter {
public:
  // Takes the layer configurations over; the output files are named at once.
  cGerberX2Export(oDrawing& drawing, const cGerberX2ConfigHeader& header,
                  std::vector<cGerberX2LayerConfig> layerConfigs);
  ~cGerberX2Export() override;
  cGerberX2Export(const cGerberX2Export&) = delete;
  cGerberX2Export& operator=(const cGerberX2Export&) = delete;

  // Writes every layer file and then the job file when the header asks for one. When
  // the board's polygons cannot be calculated nothing is written: copper files without
  // their pours would look like a good result.
  void Export() override;
  QStringList GetOutputFiles() const override;
  // The job file first (when one is written), then the layer files in entry order.
  void SetOutputFileName() override;

  // Draws a plottable object on every device with that device's layers and does not
  // descend into it; other objects are entered unless they ask not to be.
  bool Visit(oAny* object, const cTransformation& transformation) override;

  void WriteJobFile();

  // Whether an export draws what needs no pour while the pours are calculated, and the
  // pours after; on unless a test turns it off to compare.
  static void SetDrawingWhilePoursCompute(bool on);

  const std::vector<std::unique_ptr<GerberX2PlotDevice>>& GetDevices() const { return devices; }
  const std::vector<cGerberX2LayerConfig>& GetLayerConfigs() const { return layerConfigs; }

private:
  // Begins the areas of the signals' pours for the devices that will draw them; while
  // the pours' batch finishes, those of the fills it has stored alone.
  void BeginPourAreas(const cPourBatch* finishing = nullptr);
  // Which objects a walk draws.
  enum class tWalkPart { Whole, AllButPours, PoursOnly };
  void Draw(tWalkPart part);
  // Whether the pours of the board add nothing to the devices but regions, so that
  // drawing them after everything else gives the same files.
  bool PoursAddRegionsAlone(const oBoard& board) const;
  tWalkPart walkPart = tWalkPart::Whole;
  // Notes the texts each device will be asked to draw and hands them to helpers.
  void BeginTextsOnHelpers();
  // Lets go of the texts not drawn, once the walk is done.
  void EndTextsOnHelpers();
  // Visit's drawing; with textsOnly every object but a text is passed over.
  bool DrawObject(oAny* object, const cTransformation& transformation, bool textsOnly);
  friend class cGerberTextCollector;

  // Declared before the devices, which take from it while they live.
  std::unique_ptr<cEarlyPourAreas> earlyAreas;
  std::vector<std::unique_ptr<GerberX2PlotDevice>> devices;
  oDrawing& drawing;
  cGerberX2ConfigHeader header;
  // Never resized after construction: the devices keep references to the entries.
  const std::vector<cGerberX2LayerConfig> layerConfigs;
  cDrawingSettings drawSettings;
  QStringList outputFiles;
  // The layer flags of each device's drawing, by layer.
  std::vector<std::array<uint8_t, 256>> deviceLayerFlags;
  // Declared after the devices: it ends first, waiting for the texts its helpers took.
  std::unique_ptr<cCamWorkQueue> textWork;
};
