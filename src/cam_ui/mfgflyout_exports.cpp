// What the manufacturing fly-out writes for the user: the drill table as CSV and JSON,
// the board as DXF and the preview as a picture; and the board pictures for uploads.
#include "cam_ui/mfgflyout.h"

#include "application/version.h"
#include "cam_ui/flyoutsinterface.h"
#include "cam_ui/processor/drillcollector.h"
#include "cam_ui/processor/dxf.h"
#include "dialogs/filedialog.h"
#include "editor/editorwindow.h"
#include "files.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/o_drawin.h"
#include "webapi/googleanalytics.h"

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardItemModel>

namespace MfgFlyOutExportsDetail {

void SendExportEvent(const char* label, int value)
{
  GoogleAnalytics::Instance().SendEvent(QStringLiteral("mfg_flyout"), QStringLiteral("export"),
                                        QLatin1String(label), value);
}

} // namespace MfgFlyOutExportsDetail

// Without a drawing the proposal is an empty string; otherwise the extension, dot included, takes
// the place of the one in the drawing's name.
QString cManufacturingFlyOut::ProposedFileName(const char* extension) const
{
  const oDrawing* drawing = editorWindow->GetDrawing();
  return drawing ? ReplaceFileExtension(drawing->GetName(), QLatin1String(extension)) : QString();
}

// Both table exports come here with finished bytes. An empty name ends the call silently and a
// failed write shows an error; neither outcome reaches the caller, which returns its content
// regardless.
void cManufacturingFlyOut::SaveDrillTable(const QByteArray& content, const char* extension,
                                          const QString& filter)
{
  const QString name = AskOneFile(TR("Save Drill Table To File"), ProposedFileName(extension), filter, true);
  if (name.isEmpty())
    return;
  // QFile buffers, so write() can accept all bytes although the disk has no room; the flush()
  // below forces them out while a failure can still be reported. On the early return the
  // destructor closes the file.
  QFile file(name);
  // A file that takes only part of the table has not been saved either.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size() ||
      !file.flush()) {
    ShowError(TR("Could not save drill table to file."));
    return;
  }
  file.close();
}

QByteArray cManufacturingFlyOut::ExportDrillTableCsv(bool NoFileDialog)
{
  // Sent before any dialog, so a cancelled save and a call without a dialog count too. CSV and
  // JSON share the label and differ in the value, 1 here and 0 there.
  MfgFlyOutExportsDetail::SendExportEvent("drill", 1);
  // join() puts line breaks between rows only, so the last row ends without one.
  const QByteArray content =
      WriteDrillTableCsv(GetTableDrillGroups(), QLatin1Char(',')).join(QLatin1Char('\n')).toUtf8();
  if (!NoFileDialog)
    SaveDrillTable(content, ".csv", TR("Drill Table CSV (*.csv)"));
  return content;
}

QByteArray cManufacturingFlyOut::ExportDrillTableJson(bool NoFileDialog)
{
  MfgFlyOutExportsDetail::SendExportEvent("drill", 0);
  QJsonObject document;
  // QJsonObject keeps its keys sorted, so the file lists KELVO_version, drill_data, timestamp
  // whatever the order of these inserts.
  document.insert(QStringLiteral("drill_data"), DrillGroupsToJson(GetTableDrillGroups()));
  document.insert(QStringLiteral("KELVO_version"), GetVersionString());
  document.insert(QStringLiteral("timestamp"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
  const QByteArray content = QJsonDocument(document).toJson(QJsonDocument::Indented);
  if (!NoFileDialog)
    SaveDrillTable(content, ".json", TR("Drill Table JSON (*.json *.txt)"));
  return content;
}

void cManufacturingFlyOut::ExportDxf()
{
  const QString name = AskOneFile(TR("Save DXF To File"), ProposedFileName(".dxf"), TR("DXF (*.dxf)"), true);
  if (name.isEmpty())
    return;
  auto* options = new cDxfOptions;
  options->unit = 0;
  options->signalsOnIndividualLayers = false;
  options->exportElements = true;
  options->device = new QFile(name);
  cDxf exporter(editorWindow->GetDrawing(), options);
  exporter.Export();
  // Unlike the drill exports, this is counted only after a name was chosen and Export() has
  // returned.
  MfgFlyOutExportsDetail::SendExportEvent("dxf", 0);
}

void cManufacturingFlyOut::ExportImage()
{
  // Rendered before the dialog opens, so the saved picture shows the preview as it was at the
  // command.
  const QPixmap picture = flyOutsInterface->RenderPreview(true);
  const QString name =
      AskOneFile(TR("Export Board Image To File"), ProposedFileName(".png"), TR("Image (*.png *.jpg)"), true);
  if (name.isEmpty())
    return;
  // The format follows the name; a picture that cannot be saved is not reported.
  picture.save(name);
  MfgFlyOutExportsDetail::SendExportEvent("render", 0);
}

void cManufacturingFlyOut::GetBoardImages(QPixmap& top, QPixmap& bottom)
{
  // The first argument picks the side, 0 for top and 1 for bottom; the second, true in
  // GetSilkscreenImages, asks for the silkscreen alone.
  top = flyOutsInterface->RenderBoardImage(0, false);
  bottom = flyOutsInterface->RenderBoardImage(1, false);
}

void cManufacturingFlyOut::GetSilkscreenImages(QPixmap& top, QPixmap& bottom)
{
  top = flyOutsInterface->RenderBoardImage(0, true);
  bottom = flyOutsInterface->RenderBoardImage(1, true);
}
