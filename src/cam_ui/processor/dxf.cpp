/*
 * Runs a DXF export from start to end: outline, copper and drills are added in turn to one
 * in-memory document, which is then turned into text and written to the target. The steps share
 * that document and the options, and the copper step, defined elsewhere in the class, can stop the
 * run before any file is opened. Write problems end in a message to the user, not in a return
 * value.
 */
#include "cam_ui/processor/dxf.h"

#include "cam_ui/processor/drillcollector.h"
#include "cam_ui/processor/dxffile.h"
#include "files.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/o_board.h"
#include "model/o_boardshape.h"
#include "model/o_drawin.h"
#include "model/o_via.h"
#include "webapi/googleanalytics.h"

#include <QByteArray>
#include <QFile>

#include <utility>

namespace {

cDxfWriteHook writeHook;

const QString AnalyticsCategory = QStringLiteral("cam");
const QString AnalyticsAction = QStringLiteral("DXF");

// The points of the contour's first ring, straight edges only.
cDxfPolyline RingPolyline(const QString& layer, const cContour& contour)
{
  cDxfPolyline polyline;
  polyline.layerName = layer;
  for (int32_t i = 0; i < contour.GetCount(); ++i) {
    const tPoint p = contour.GetPoint(i);
    polyline.points.emplace_back(p.x, p.y);
  }
  return polyline;
}

}  // namespace

cDxfWriteHook SetDxfWriteHook(cDxfWriteHook hook)
{
  // After the swap the by-value parameter holds the earlier hook, so a caller can put it back
  // later.
  std::swap(writeHook, hook);
  return hook;
}

cDxf::cDxf(oDrawing* drawing, cDxfOptions* options) : options(options), drawing(drawing), document(new cDxfFile)
{
  // A null argument becomes default options, so the other methods use the pointer without a check.
  if (!this->options)
    this->options.reset(new cDxfOptions);
  // Set before any copper is gathered, because the copper polylines' text is made in the
  // document's unit.
  document->SetUnit(this->options->unit);
  if (drawing)
    document->GetHeaderSection()->SetProjectName(drawing->GetName());
}

cDxf::~cDxf()
{
  // The options hold the device as a plain pointer; it is deleted here while they still exist,
  // since members go only after this body.
  delete options->device;
}

void cDxf::Export()
{
  GoogleAnalytics& analytics = GoogleAnalytics::Instance();
  analytics.SendEvent(AnalyticsCategory, AnalyticsAction, QStringLiteral("export_signalsOnIndividualLayers"),
                      options->signalsOnIndividualLayers ? 1 : 0);
  analytics.SendEvent(AnalyticsCategory, AnalyticsAction, QStringLiteral("export_unit"), options->unit != 0 ? 1 : 0);

  ExportOutline();
  if (!ExportCopper()) {
    // The calculation has told the user; a file without the pours would pass for a
    // complete one.
    document->GetEntitiesSection()->ClearEntities();
    // The target has not been opened yet, so an earlier file stays as it was.
    return;
  }
  ExportDrills();
  WriteDocument();
}

void cDxf::WriteDocument()
{
  const QString target = options->device ? options->device->fileName() : QString();
  if (target.isEmpty()) {
    ShowError(TR("Could not write to DXF output file."));
    return;
  }
  EnsureOutputDirectory(target);
  // Written beside the target, which it replaces only when the whole text got there.
  cFile output(target, "wbS");
  if (!output.stream) {
    ShowError(TR("Could not write to DXF output file."));
    return;
  }
  // Piece by piece: the copper's text is megabytes, made in runs.
  document->WriteTo([&output](const QString& piece) {
    const QByteArray bytes = piece.toUtf8();
    output.Write(bytes.constData(), 1, size_t(bytes.size()));
  });
  if (writeHook)
    writeHook(output);
  // Failures of the piecewise writes, whose results are not looked at above, are expected to
  // surface here.
  if (output.Close() != feNone)
    ShowError(TR("Could not write to DXF output file."));
}

QStringList cDxf::GetOutputFiles() const
{
  // One entry in every case, an empty text before SetOutputFileName has run.
  return {outputFileName};
}

void cDxf::SetOutputFileName()
{
  outputFileName = options->device ? options->device->fileName() : QString();
}

void cDxf::ExportOutline()
{
  oBoard* board = drawing ? drawing->GetBoard() : nullptr;
  const std::shared_ptr<oBoardShape> shape = board ? board->GetBoardShape() : nullptr;
  if (!shape)
    return;
  const oBoardShape::tContour outline = shape->GetOutline();
  if (!outline)
    return;
  cDxfEntitiesSection* entities = document->GetEntitiesSection();
  entities->AddPolyline(RingPolyline(QStringLiteral("outline"), *outline));
  for (const oBoardShape::tContour& cutout : shape->GetInnerContours())
    if (cutout)
      entities->AddPolyline(RingPolyline(QStringLiteral("holes"), *cutout));
}

void cDxf::ExportDrills()
{
  if (!drawing || !drawing->GetBoard())
    return;
  cDrillCollector collector(drawing);
  cDxfEntitiesSection* entities = document->GetEntitiesSection();
  // Tolerance -1 puts each hole in its own group and 255 matches any layer, so three equal holes
  // give three groups and three circles.
  for (const tDrillGroup& group : collector.GetDrillGroups(-1, {NPTH, PTH, VIA}, 255, 255)) {
    if (group.empty())
      continue;
    const tDrill& drill = group.front();
    // The layer follows the hole's kind: a via from 1 to 16 goes on drills_via_1_16.
    entities->AddCircle({drill.x, drill.y, DrillGroupName(drill), drill.diameter});
  }
}
