// The exchange exporter: the order of the collection steps, the per-layer worker passes
// of the copper, and the small steps (drills, colours, rules, libraries, elements).
#include "cam_ui/processor/bxml.h"

#include "cam_ui/mfgpreviewcolors.h"
#include "cam_ui/processor/drillcollector.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "webapi/googleanalytics.h"

#include <atomic>
#include <thread>

namespace BxmlExport {

// The workers of one pass alive at once at most: one per worker layer.
constexpr size_t WorkerSlots = 20;

// Shared by all exporters of the process and read once at the start of a pass, so a change during
// a pass takes effect with the next one.
std::atomic<bool> serialWorkers{false};

using tWorker = void (*)(int, const oDrawing*, cBxmlBoard*, const tBxmlConfig*, const cBxml*);

// Returns only when every layer's worker has finished, in either mode, so a caller may rely on the
// results of one pass before it starts the next.
void RunPass(tWorker worker, const std::vector<int>& layers, const oDrawing* drawing, cBxmlBoard* board,
             const tBxmlConfig* configuration, const cBxml* exporter)
{
  if (serialWorkers) {
    for (const int layer : layers)
      worker(layer, drawing, board, configuration, exporter);
    return;
  }
  std::vector<std::thread> threads;
  threads.reserve(WorkerSlots);
  // Starting a thread can throw std::system_error, and destroying a thread that is still joinable
  // would terminate the program.
  try {
    for (const int layer : layers)
      threads.emplace_back(worker, layer, drawing, board, configuration, exporter);
  } catch (...) {
    // Every worker that did start is joined before the failure leaves the export.
    for (std::thread& thread : threads)
      thread.join();
    throw;
  }
  for (std::thread& thread : threads)
    thread.join();
}

} // namespace BxmlExport

// Neither the drawing nor the configuration is copied or owned, so both must outlive the exporter.
// A null configuration is replaced by static defaults, which lets the other methods use the
// pointer unchecked.
cBxml::cBxml(oDrawing* drawing, const tBxmlConfig* configuration, const QString& latestRevisionId)
    : configuration(configuration), drawing(drawing), board(new cBxmlBoard(latestRevisionId))
{
  if (!this->configuration) {
    static const tBxmlConfig Defaults;
    this->configuration = &Defaults;
  }
  board->SetName(drawing ? drawing->GetName() : QString());
}

cBxml::~cBxml() = default;

void cBxml::SetSerialCopperWorkers(bool serial)
{
  BxmlExport::serialWorkers = serial;
}

// The board only borrows the design rules, libraries and elements, so the drawing must stay
// unchanged and alive until the text is written. Use an exporter for one document: the steps add
// to the same board, and a second call would append the drills again.
void cBxml::BuildDocument(QByteArray& document)
{
  GoogleAnalytics& analytics = GoogleAnalytics::Instance();
  analytics.SendEvent(QStringLiteral("cam"), QStringLiteral("BXML"), QStringLiteral("export_signalsOnIndividualLayers"),
                      configuration->signalsOnIndividualLayers ? 1 : 0);
  analytics.SendEvent(QStringLiteral("cam"), QStringLiteral("BXML"), QStringLiteral("export_unit"),
                      configuration->unit != 0 ? 1 : 0);
  CollectOutline();
  CollectCopper();
  CollectDrills();
  CollectColors();
  CollectDesignRules();
  CollectLibraries();
  CollectElements();
  document = board->WriteDocument().toUtf8();
}

// The six fixed layers are always there, even without a drawing; inner layers 2 to 15 follow only
// when active. With all 14 inner layers active that makes 20 workers, the number RunPass reserves
// room for.
std::vector<int> cBxml::GetCopperLayers() const
{
  std::vector<int> layers{1, 16, 17, 18, 29, 30};
  if (drawing)
    ForEachObject(drawing->GetLayers(), [&](oAny* object) {
      const oLayer* layer = object->ToLayer();
      if (layer && layer->GetLayer() >= 2 && layer->GetLayer() <= 15 && layer->IsActive())
        layers.push_back(layer->GetLayer());
    });
  return layers;
}

void cBxml::CollectCopper()
{
  const std::vector<int> layers = GetCopperLayers();
  oBoard* pcb = (drawing ? drawing->GetBoard() : nullptr);
  if (!pcb)
    return;
  // The pours must be there before the workers read them; whatever the check tells
  // the user, the export goes on.
  pcb->CalculatePolygons(true, 0, false, IdentityTransformation);
  BxmlExport::RunPass(&CollectUnconnectedCopper, layers, drawing, board.get(), configuration, this);
  // Starts after the last worker of the first pass has been joined, so copper of the two passes is
  // never collected at the same time.
  BxmlExport::RunPass(&CollectSignalCopper, layers, drawing, board.get(), configuration, this);
}

void cBxml::CollectDrills()
{
  if (!(drawing ? drawing->GetBoard() : nullptr))
    return;
  cDrillCollector collector(drawing);
  // Each group gives one circle, taken from its first drill. The check for an empty group is
  // needed because front() on an empty container is undefined.
  for (const tDrillGroup& group : collector.GetDrillGroups(-1, {NPTH, PTH, VIA}, 255, 255))
    if (!group.empty()) {
      const tDrill& drill = group.front();
      board->AddCircle({drill.x, drill.y, DrillGroupName(drill), drill.diameter});
    }
}

// Without a board or preview colours nothing is set, and the document gets the defaults from the
// cBxmlBoard constructor.
void cBxml::CollectColors()
{
  const oBoard* pcb = (drawing ? drawing->GetBoard() : nullptr);
  const cMfgPreviewColors* colours = pcb ? pcb->GetPreviewColors() : nullptr;
  if (!colours)
    return;
  board->SetColors({colours->GetSoldermaskColor(), colours->GetSilkscreenColor(), colours->GetBackgroundColor(),
                    colours->GetCopperColor(), colours->GetSubstrateColor()});
}

// A null pointer is passed on as well; the writer then leaves the layer setup and thickness
// attributes empty.
void cBxml::CollectDesignRules()
{
  board->SetDesignRules(drawing ? drawing->GetDesignRules() : nullptr);
}

void cBxml::CollectLibraries()
{
  if (const oBoard* pcb = (drawing ? drawing->GetBoard() : nullptr))
    board->SetLibraries(&pcb->GetLibraries());
}

void cBxml::CollectElements()
{
  if (const oBoard* pcb = (drawing ? drawing->GetBoard() : nullptr))
    board->CollectElements(&pcb->GetElements());
}
