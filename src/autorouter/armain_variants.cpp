/*
 * Turns the parameters of the setup dialog into the jobs of one run. CreateJobs empties both
 * lists, then makes either the BGA jobs or an optional VorUdodad job followed by the classic ones,
 * one for each combination of grid and directions. Classic and VorUdodad jobs get their own copy
 * of the pass list and are varied only there, so the dialog's parameters stay unchanged for the
 * next job. SetUpVariantJob and WriteVariantJobFile then work on one job at a time, the first
 * filling its board data, the second storing and releasing it.
 */
#include "autorouter/armain_variants.h"

#include "autorouter/arbga.h"
#include "autorouter/arbga_settings.h"
#include "autorouter/arjob.h"
#include "autorouter/armain.h"
#include "autorouter/arparams.h"
#include "autorouter/arstat.h"
#include "autorouter/arstore.h"
#include "autorouter/arvoronoi.h"
#include "autorouter/d_autodialogs.h"
#include "checks/designrules.h"
#include "editor/editorwindow.h"
#include "model/layerset.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_list.h"
#include "model/o_signal.h"

#include <QSet>

#include <utility>
#include <vector>

bool autoBgaDialogFlag = false;

namespace {

// Grids of the automatic grid choice: 25 mil, or 0.5 mm for a drawing in metric units.
constexpr int kVariantGridImperial = 203200;
constexpr int kVariantGridMetric = 160000;

void DeleteVariantJobs(QList<cAutoMain*>& jobs, QList<cAutoBGAMain*>& bgaJobs)
{
  QSet<cAutoMain*> owned;
  for (cAutoMain* job : jobs)
    owned.insert(job);
  for (cAutoBGAMain* job : bgaJobs)
    owned.insert(job);
  // The lists are emptied before the deletion, so neither holds a pointer to a deleted job while
  // the destructors run.
  jobs.clear();
  bgaJobs.clear();
  qDeleteAll(owned);
}

// The BGA run: one escape job per declared element, the layers the jobs may use opened.
bool CreateBgaVariantJobs(cEditorWindow* editor, QList<cAutoMain*>& jobs, QList<cAutoBGAMain*>& bgaJobs)
{
  oDrawing* drawing = editor->GetDrawing();
  oBoard* board = drawing ? drawing->GetBoard() : nullptr;
  if (autoBgaDialogFlag) {
    tBgaSettingsMap settings;
    cBgaDialog dialog(editor, board, &settings);
    if (!dialog.Execute())
      return false;
    ApplyBgaSettings(board, settings);
  }
  // Runs after ApplyBgaSettings, so that the chosen settings are on the board when the jobs are
  // made.
  CreateBgaJobs(editor->GetDrawWindow(), bgaJobs);
  const cLayerInfo* layerTable = drawing ? &drawing->GetSettings().GetLayerInfo() : nullptr;
  for (cAutoBGAMain* job : bgaJobs) {
    jobs.append(job);
    if (layerTable == nullptr || job->Passes().empty())
      continue;
    tArPassParams& head = job->Passes().front();
    // Layer numbers count from 1 and PrefDir from 0, so layer 16 is PrefDir[15]. Only layers the
    // first pass leaves unrouted are opened; a direction already set is kept.
    for (int layer = 1; layer <= 16; ++layer)
      if ((layerTable->flags[layer] & 3) == 3 && SignalLayers.Contains(layer) &&
          head.PrefDir[layer - 1] == ardNotRouted)
        head.PrefDir[layer - 1] = ardAny;
  }
  return true;
}

// (clearance + width) / d of net class 0, d = 4 when some signal has another class.
double VorUdodadGrid(const oDrawing* drawing)
{
  const cDesignRules* rules = drawing ? drawing->GetDesignRules() : nullptr;
  const oBoard* board = drawing ? drawing->GetBoard() : nullptr;
  if (rules == nullptr)
    return 0;
  int divisor = 2;
  if (board)
    ForEachObject(board->GetSignals(), [&](oAny* object) {
      if (static_cast<oSignal*>(object)->GetNetClass() != 0)
        divisor = 4;
    });
  const int clearance = rules->GetNetClassClearance(rules->mdWireWire, 0, 0);
  const int width = rules->GetMinWidth(0);
  // The division is done in integers and truncates before the conversion: clearance 5 and width 4
  // over 2 give 4.0, not 4.5.
  return double((clearance + width) / divisor);
}

// The VorUdodad variant routes in any direction on every used layer and ends with twice
// n optimizing copies of its Route pass, the later n without step and impact costs.
void SetUpVorUdodadJob(cAutoMain& job, const oDrawing* drawing, int effort)
{
  tArPassList& passes = job.Passes();
  if (passes.empty())
    return;
  tArPassParams& head = passes.front();
  for (uint8_t& code : head.PrefDir)
    if (code != ardNotRouted)
      code = ardAny;
  head.RoutingGrid = VorUdodadGrid(drawing);

  // Cuts the list at the first pass numbered 4 or more, so that the copies made below are the only
  // passes behind Route.
  for (size_t i = 0; i < passes.size(); ++i)
    if (passes[i].index >= 4) {
      passes.erase(passes.begin() + long(i), passes.end());
      break;
    }
  size_t route = passes.size();
  for (size_t i = 0; i < passes.size(); ++i)
    if (passes[i].index == 3) {
      route = i;
      break;
    }
  if (route == passes.size())
    return;
  // Set before the copies are taken; each copy then replaces it with 99.
  passes[route].cfVia = 90;
  const int n = effort == 0 ? 2 : effort == 1 ? 4 : 6;
  // Both rounds insert directly behind the Route pass, so the second round pushes the copies of
  // the first one back. With effort 1, n is 4: the passes 4 to 7 keep their costs and 8 to 11,
  // made in the first round, have them at zero.
  for (int round = 0; round < 2; ++round)
    for (int i = 0; i < n; ++i) {
      tArPassParams& copy = InsertPassCopy(passes, route + size_t(i), passes[route]);
      copy.cfVia = 99;
      if (round == 0) {
        copy.cfExtdStep = 0;
        copy.cfBonusStep = 0;
        copy.cfMalusStep = 0;
        copy.cfPadImpact = 0;
        copy.cfSmdImpact = 0;
        copy.cfHugging = 0;
      }
    }
}

// The auto layers by index 0 to 15: the top, then the bottom, then the inner ones.
std::vector<int> CollectAutoLayers(const tArPassParams& head)
{
  // The order matters: AddDirectionVariants pairs directions on the first two entries and gives
  // the remaining ones ardAny.
  std::vector<int> layers;
  if (head.PrefDir[0] == ardAutomatic)
    layers.push_back(0);
  if (head.PrefDir[15] == ardAutomatic)
    layers.push_back(15);
  for (int i = 1; i <= 14; ++i)
    if (head.PrefDir[i] == ardAutomatic)
      layers.push_back(i);
  return layers;
}

using tLayerCodes = std::vector<std::pair<int, uint8_t>>;

// Collects the direction choices as lists of layer index and code, then makes one job for each
// list. With two or more auto layers that is 2, 3 or 7 jobs for effort 0, 1 or 2.
void AddDirectionVariants(const cMainMenuAuto& dialog, QList<cAutoMain*>& jobs, const std::vector<int>& autoLayers,
                          double grid)
{
  const tArPassParams& head = dialog.params.front();
  const int effort = VariantEffort(dialog);
  std::vector<tLayerCodes> variants;
  if (autoLayers.empty()) {
    // No auto layer: one empty list still yields one job, which differs only in its grid.
    variants.emplace_back();
  } else if (autoLayers.size() == 1) {
    const int p = autoLayers[0];
    // q is the layer compared with p: top and bottom look at each other, an inner layer at the
    // next index. A direction that q already has is left out, so with the bottom vertical an auto
    // top gets horizontal but not vertical.
    const int q = p == 15 ? 0 : p == 0 ? 15 : p + 1;
    if (head.PrefDir[q] != ardVertical)
      variants.push_back({{p, ardVertical}});
    if (head.PrefDir[q] != ardHorizontal)
      variants.push_back({{p, ardHorizontal}});
    if (effort >= 1)
      variants.push_back({{p, ardAny}});
    if (effort >= 2) {
      variants.push_back({{p, ardDiagonalRising}});
      variants.push_back({{p, ardDiagonalFalling}});
    }
  } else {
    const int a = autoLayers[0];
    const int b = autoLayers[1];
    std::vector<std::pair<uint8_t, uint8_t>> pairs = {{ardVertical, ardHorizontal}, {ardHorizontal, ardVertical}};
    if (effort >= 1)
      pairs.emplace_back(ardAny, ardAny);
    if (effort >= 2)
      for (const auto& pair : {std::make_pair(ardVertical, ardAny), std::make_pair(ardHorizontal, ardAny),
                               std::make_pair(ardAny, ardVertical), std::make_pair(ardAny, ardHorizontal)})
        pairs.emplace_back(uint8_t(pair.first), uint8_t(pair.second));
    for (const auto& pair : pairs) {
      tLayerCodes codes = {{a, pair.first}, {b, pair.second}};
      for (size_t i = 2; i < autoLayers.size(); ++i)
        codes.emplace_back(autoLayers[i], ardAny);
      variants.push_back(codes);
    }
  }
  for (const tLayerCodes& codes : variants) {
    cAutoMain* job = CreateVariantJob(dialog, jobs);
    tArPassParams& jobHead = job->Passes().front();
    jobHead.RoutingGrid = grid;
    for (const auto& code : codes)
      jobHead.PrefDir[code.first] = code.second;
  }
}

} // namespace

tArPassParams& InsertPassCopy(tArPassList& passes, size_t position, const tArPassParams& source)
{
  // The copy is taken first because source may be an element of passes itself, as in
  // SetUpVorUdodadJob, and the insertion can move the elements. For the same reason the returned
  // reference holds only until the list next changes.
  tArPassParams copy = source;
  copy.index = passes[position].index + 1;
  passes.insert(passes.begin() + long(position) + 1, copy);
  for (size_t i = position + 2; i < passes.size(); ++i)
    ++passes[i].index;
  return passes[position + 1];
}

int VariantEffort(const cMainMenuAuto& dialog)
{
  return dialog.effort >= 0 && dialog.effort <= 2 ? dialog.effort : 0;
}

cAutoMain* CreateVariantJob(const cMainMenuAuto& dialog, QList<cAutoMain*>& jobs)
{
  // The list takes ownership: DeleteVariantJobs deletes the job when the next set is made.
  auto* job = new cAutoMain;
  jobs.append(job);
  CopyPassList(dialog.params, job->Passes());
  return job;
}

bool CreateJobs(cEditorWindow* editor, QList<cAutoMain*>& jobs, QList<cAutoBGAMain*>& bgaJobs,
                const cMainMenuAuto& dialog, bool bgaMode)
{
  cAutoMain::ResetJobCounter();
  DeleteVariantJobs(jobs, bgaJobs);
  if (editor == nullptr)
    return true;
  if (bgaMode)
    return CreateBgaVariantJobs(editor, jobs, bgaJobs);
  // The code below takes the first pass of the list, so an empty list ends here, with no jobs and
  // without counting as a failure.
  if (dialog.params.empty())
    return true;

  const oDrawing* drawing = editor->GetDrawing();
  // Made before the classic jobs, so it comes first in the list. The value 2 asks for this job
  // alone; any other value except 0 adds the classic ones behind it.
  if (dialog.vorUdodadVariant != 0) {
    auto* job = new cAutoVoronoiMain;
    jobs.append(job);
    CopyPassList(dialog.params, job->Passes());
    SetUpVorUdodadJob(*job, drawing, VariantEffort(dialog));
    if (dialog.vorUdodadVariant == 2)
      return true;
  }

  const tArPassParams& head = dialog.params.front();
  const std::vector<int> autoLayers = CollectAutoLayers(head);
  // Each grid gets the full set of directions. In imperial units that is 203200 and 101600, from
  // effort 1 on also 50800; two auto layers at effort 2 thus make 3 times 7, or 21 jobs.
  if (dialog.autoGrid) {
    const double base = ArDialogUnitFactor(drawing) == kArUnitsPerMil ? kVariantGridImperial : kVariantGridMetric;
    AddDirectionVariants(dialog, jobs, autoLayers, base);
    AddDirectionVariants(dialog, jobs, autoLayers, base / 2);
    if (VariantEffort(dialog) >= 1)
      AddDirectionVariants(dialog, jobs, autoLayers, base / 4);
  } else {
    AddDirectionVariants(dialog, jobs, autoLayers, head.RoutingGrid);
  }
  return true;
}

bool SetUpVariantJob(cAutoMain& job, cDrawWindow* window, bool route)
{
  // The order counts: InitStatistics runs only after PrepareJob has succeeded, and job.statistics
  // is used right below.
  if (!PrepareJob(job, window, route, 0.0, false) || !InitStatistics(job, false))
    return false;
  job.statistics->jobStart = StatisticsNow();
  if (job.layout)
    CountConnections(job, *job.layout);
  UpdateProgress(job);
  return true;
}

bool WriteVariantJobFile(cAutoMain& job, oBoard& board)
{
  cArParams& boardParams = board.GetAutorouterParams();
  // A copy by value, since SetPasses replaces the board's list on the next line.
  const tArPassList own = boardParams.GetPasses();
  boardParams.SetPasses(job.GetPasses());
  // The result is kept rather than returned at once, so that a failed write also releases the
  // job's data and gives the board its own passes back.
  const bool written = CreateJobFile(job, cAutoMain::WriteJobBoard);
  ReleaseJobState(job);
  boardParams.SetPasses(own);
  return written;
}
