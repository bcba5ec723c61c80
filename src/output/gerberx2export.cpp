#include "output/gerberx2export.h"

#include "cam_ui/processor/gerberjobfile.h"
#include "cam_ui/processor/gerberx2filefunction.h"
#include "kelvoopt.h"
#include "model/dflayers.h"
#include "model/o_any.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_polygo.h"
#include "model/o_signal.h"
#include "model/polygoncalc.h"
#include "model/outputdevicescope.h"
#include "output/transformedcopyguard.h"

#include <QFile>

#include <algorithm>
#include <cstring>

namespace {

// Elements hand their packages on with their output layer tables in this mode.
constexpr int OutputVisitMode = 3;

bool drawingWhilePoursCompute = true;

// Each device puts its body file in as the CAM option "Output filename" and, when it
// finishes, puts back what it found; with several devices alive at once the last one
// finished would leave the first one's deleted body file there. The option the export
// found is put back when the export ends.
class cOutputNameScope {
public:
  cOutputNameScope() : args(GetArgsKelvo())
  {
    if (args)
      outputName = args->plotParameters.outputFile;
  }
  ~cOutputNameScope()
  {
    if (args && args->plotParameters.outputFile != outputName)
      args->SetOptionValue(&outputName, &args->plotParameters.outputFile, osDefault);
  }
  cOutputNameScope(const cOutputNameScope&) = delete;
  cOutputNameScope& operator=(const cOutputNameScope&) = delete;

private:
  cArgsKelvo* args;
  QString outputName;
};

// A file of the output whose function is plated and that draws the milling routes the
// plated slots; the other files that draw the milling then leave them out, so that no
// board house mills them as non-plated cut-outs.
std::vector<cGerberX2LayerConfig> MarkRoutedSlots(std::vector<cGerberX2LayerConfig> configs)
{
  const auto routes = [](const cGerberX2LayerConfig& config) {
    return config.drawCutOuts && IsPlatedFileFunction(config.fileFunction.get());
  };
  const bool routed = std::any_of(configs.begin(), configs.end(), routes);
  for (cGerberX2LayerConfig& config : configs)
    config.platedSlotsRoutedElsewhere = routed && config.drawCutOuts && !routes(config);
  return configs;
}
}  // namespace

// Walks the drawing as the export does, drawing its texts alone.
class cGerberTextCollector : public cDecomposer {
public:
  explicit cGerberTextCollector(cGerberX2Export& exporter) : exporter(exporter) { mode = OutputVisitMode; }
  bool Visit(oAny* object, const cTransformation& transformation) override
  {
    return exporter.DrawObject(object, transformation, true);
  }

private:
  cGerberX2Export& exporter;
};

cGerberX2Export::cGerberX2Export(oDrawing& drawing, const cGerberX2ConfigHeader& header,
                                 std::vector<cGerberX2LayerConfig> layerConfigs)
    : drawing(drawing), header(header), layerConfigs(MarkRoutedSlots(std::move(layerConfigs))), drawSettings(drawing.GetSettings())
{
  mode = OutputVisitMode;
  SetOutputFileName();
  // Each device draws with its own layers shown.
  deviceLayerFlags.assign(this->layerConfigs.size(), {});
  for (size_t i = 0; i < this->layerConfigs.size(); ++i)
    for (uint32_t layer : this->layerConfigs[i].layers)
      if (layer < 256)
        deviceLayerFlags[i][layer] |= 0x07;
}

cGerberX2Export::~cGerberX2Export() = default;

QStringList cGerberX2Export::GetOutputFiles() const
{
  return outputFiles;
}

void cGerberX2Export::SetOutputFileName()
{
  outputFiles.clear();
  if (header.generateJobFile && header.jobFile)
    outputFiles << header.jobFile->fileName();
  for (const cGerberX2LayerConfig& config : layerConfigs)
    outputFiles << (config.output ? config.output->fileName() : QString());
}

void cGerberX2Export::Export()
{
  const cOutputNameScope outputName;
  devices.clear();
  earlyAreas.reset();
  for (const cGerberX2LayerConfig& config : layerConfigs)
    devices.emplace_back(new GerberX2PlotDevice(drawing, header, config));

  bool calculated = true;
  // Pads, tracks, texts and the rest are drawn while the calculating thread would wait
  // for the pours' helpers; the pours are drawn once they are there.
  std::unique_ptr<cWhilePoursCompute> drawnBefore;
  if (oBoard* board = drawing.GetBoard()) {
    if (drawingWhilePoursCompute && PoursAddRegionsAlone(*board)) {
      BeginTextsOnHelpers();
      // The areas of the fills already there keep the helpers busy while the rest is
      // drawn; on its own they would begin only once the last pour is in.
      drawnBefore = std::make_unique<cWhilePoursCompute>([this] {
        if (const cPourBatch* batch = cPourBatch::Current())
          BeginPourAreas(batch);
        Draw(tWalkPart::AllButPours);
      });
    }
    AnyPlotDevice* first = devices.empty() ? drawing.GetOutputDevice() : devices.front().get();
    cOutputDeviceScope scope(drawing, first);
    calculated = board->CalculatePolygons(true, 0, false, IdentityTransformation);
  }
  if (!calculated) {
    // Cancelled or stopped: the calculation has said so, and a device left unfinished
    // writes nothing.
    drawnBefore.reset();
    EndTextsOnHelpers();
    devices.clear();
    return;
  }

  BeginPourAreas();
  if (drawnBefore) {
    drawnBefore->Run();
    drawnBefore.reset();
    Draw(tWalkPart::PoursOnly);
  } else {
    BeginTextsOnHelpers();
    Draw(tWalkPart::Whole);
  }
  EndTextsOnHelpers();
  for (const auto& device : devices)
    device->Finish();
  for (const auto& device : devices)
    device->SetEarlyPourAreas(nullptr);
  earlyAreas.reset();
  if (header.generateJobFile)
    WriteJobFile();
}

void cGerberX2Export::BeginPourAreas(const cPourBatch* finishing)
{
  oBoard* board = drawing.GetBoard();
  if (!board)
    return;
  // A second call begins what the first left out; what it began stays.
  if (!earlyAreas) {
    earlyAreas = std::make_unique<cEarlyPourAreas>();
    for (const auto& device : devices)
      device->SetEarlyPourAreas(earlyAreas.get());
  }
  // The solid pours of the signals, as the walk will draw them on the devices of their
  // layers; what the walk meets otherwise each device finds by itself.
  ForEachObject(board->GetSignals(), [&](oAny* object) {
    const oSignal* signal = object->ToSignal();
    if (!signal)
      return;
    ForEachObject(signal->GetChildren(), [&](oAny* child) {
      const oPolygon* polygon = child->ToPolygon();
      // A pour still in flight shows its outline until its fill is stored.
      if (!polygon || (finishing && !finishing->HasStored(polygon)))
        return;
      const cContour* fill = polygon->GetCalculatedData();
      if (!fill || fill->IsTerminator() || polygon->pour != ppSolid)
        return;
      ClipperLib::Paths rings;
      for (size_t i = 0; i < devices.size(); ++i) {
        const std::vector<uint32_t>& layers = layerConfigs[i].layers;
        if (!devices[i]->TakesRegions() ||
            std::find(layers.begin(), layers.end(), uint32_t(polygon->layer)) == layers.end())
          continue;
        if (rings.empty())
          rings = FillRings(fill);
        devices[i]->BeginEarlyPourArea(fill, rings, polygon->width, polygon->spacing, polygon->pour);
      }
    });
  });
}

void cGerberX2Export::Draw(tWalkPart part)
{
  walkPart = part;
  drawing.Accept(*this, IdentityTransformation);
  walkPart = tWalkPart::Whole;
}

bool cGerberX2Export::PoursAddRegionsAlone(const oBoard& board) const
{
  // A solid pour on a device that takes regions is one region among the others, which
  // are ordered by their boxes alone; anything else a pour draws goes between the
  // board's other lines. Cut-outs draw nothing in a file.
  if (header.keepOldTechnique)
    return false;
  bool alone = true;
  ForEachObject(board.GetSignals(), [&](oAny* object) {
    if (const oSignal* signal = object->ToSignal())
      ForEachObject(signal->GetChildren(), [&](oAny* child) {
        if (const oPolygon* polygon = child->ToPolygon())
          alone = alone && (polygon->pour == ppSolid || polygon->pour == ppCutout);
      });
  });
  return alone;
}

void cGerberX2Export::SetDrawingWhilePoursCompute(bool on)
{
  drawingWhilePoursCompute = on;
}

void cGerberX2Export::BeginTextsOnHelpers()
{
  // On one thread every text is drawn where the walk meets it.
  if (CamWorkerThreads() <= 1 || !drawing.GetBoard())
    return;
  textWork = std::make_unique<cCamWorkQueue>();
  for (const auto& device : devices)
    device->BeginTextCollection();
  // The walk the devices will draw, drawing its texts alone: what each device is then
  // asked for, in its order.
  cGerberTextCollector collector(*this);
  drawing.Accept(collector, IdentityTransformation);
  for (const auto& device : devices)
    device->EndTextCollection(*textWork);
}

void cGerberX2Export::EndTextsOnHelpers()
{
  for (const auto& device : devices)
    device->DropTextPrograms();
  textWork.reset();
}

void cGerberX2Export::WriteJobFile()
{
  cGerberJobFile(drawing, header, layerConfigs).Write();
}

bool cGerberX2Export::Visit(oAny* object, const cTransformation& transformation)
{
  return DrawObject(object, transformation, false);
}

bool cGerberX2Export::DrawObject(oAny* object, const cTransformation& transformation, bool textsOnly)
{
  const uint32_t pickMask = object->GetPickMask();
  if (!(pickMask & 0x100))
    return !(pickMask & 0x200);
  if (walkPart != tWalkPart::Whole) {
    const oPolygon* polygon = object->ToPolygon();
    if ((polygon && polygon->BelongsToSignal()) != (walkPart == tWalkPart::PoursOnly))
      return false;
  }
  if (textsOnly && !object->ToText())
    return false;

  oAny* drawn = object;
  cTransformedCopyGuard guard(&drawn, transformation);
  // The copy shows the pour that was calculated where the polygon stands.
  if (guard.GetDuplicate())
    if (oPolygon* clone = drawn->ToPolygon())
      clone->BorrowCalculatedData(object->ToPolygon());

  uint8_t* flags = drawSettings.GetLayerInfo().flags;
  for (size_t i = 0; i < devices.size(); ++i) {
    cOutputDeviceScope scope(drawing, devices[i].get());
    std::memcpy(flags, deviceLayerFlags[i].data(), 256);
    drawn->Draw(*devices[i], &drawSettings, IdentityTransformation);
  }
  return false;
}
