#include "cam_ui/processor/gerberjobfile.h"

#include "application/version.h"
#include "cam_ui/processor/drillcollector.h"
#include "checks/designrules.h"
#include "files.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/o_drawin.h"
#include "output/camjob.h"
#include "output/p_gerberx2plotdevice.h"
#include "webapi/usersession.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>

#include <cmath>
#include <memory>

QString GetGerberJobFilePath(const QString& outputDirectory, const QString& filenamePrefix)
{
  QString prefix = filenamePrefix.trimmed();
  if (prefix.startsWith(QLatin1Char('/')))
    prefix.remove(0, 1);
  const QString name = prefix.isEmpty() ? QStringLiteral("gerber_job.gbrjob")
                                        : QStringLiteral("%1/gerber_job.gbrjob").arg(prefix);
  if (outputDirectory.isEmpty())
    return name;
  return QDir(outputDirectory).filePath(name);
}

double GerberJobMillimetres(int64_t internalUnits)
{
  // One internal unit is 3.125e-6 mm: units * 3.125 is exact, so only the final
  // rounding at the sixth decimal rounds.
  return std::round(double(internalUnits) * 3.125) / 1e6;
}

bool HasBuiltInStack(oDrawing& drawing)
{
  const cDesignRules* rules = drawing.GetDesignRules();
  if (!rules)
    return true;
  cLayerStack stack(rules->GetLayerSetup());
  stack.ParseSetup();
  return rules->HasBuiltInThicknesses(stack);
}

cGerberJobFile::cGerberJobFile(oDrawing& drawing, const cGerberX2ConfigHeader& header,
                               const std::vector<cGerberX2LayerConfig>& layerConfigs)
    : drawing(drawing), header(header), layerConfigs(layerConfigs)
{
}

QJsonObject cGerberJobFile::BuildDocument() const
{
  cDrillCollector statistics(&drawing);

  // The header's part kind is not used: the file always describes a single board.
  QJsonObject software;
  software.insert(QStringLiteral("Vendor"), QStringLiteral("Velmonte"));
  software.insert(QStringLiteral("Application"), QStringLiteral("KELVO"));
  software.insert(QStringLiteral("Version"), GetVersionString());
  QJsonObject head;
  head.insert(QStringLiteral("Part"), QStringLiteral("Single"));
  head.insert(QStringLiteral("GenerationSoftware"), software);
  head.insert(QStringLiteral("CreationDate"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
  head.insert(QStringLiteral("Comment"), QStringLiteral("All values are metric (mm)"));

  QJsonObject overall;
  overall.insert(QStringLiteral("LayerNumber"), int(statistics.GetCopperLayerCount()));
  // The built-in thicknesses stand for no board anybody makes (two copper layers on
  // 0.15 mm give 0.22 mm): a board house is better told nothing than that.
  if (header.jobBoardThickness && !HasBuiltInStack(drawing))
    overall.insert(QStringLiteral("BoardThickness"), GerberJobMillimetres(statistics.GetBoardThickness()));
  if (statistics.HasBoardOutline()) {
    const cBox box = statistics.GetBoundingBox();
    QJsonObject size;
    size.insert(QStringLiteral("X"), GerberJobMillimetres(int64_t(box.right) - box.left));
    size.insert(QStringLiteral("Y"), GerberJobMillimetres(int64_t(box.top) - box.bottom));
    overall.insert(QStringLiteral("Size"), size);
  }
  // Without a signed-in user there is nobody to name.
  const cUserSession& account = cUserSession::Instance();
  if (header.jobOwner && account.IsSignedIn()) {
    overall.insert(QStringLiteral("Owner"), QStringLiteral("%1 <%2>").arg(account.GetFullName(), account.GetEmail()));
  }
  if (header.jobProjectId) {
    QJsonObject name;
    name.insert(QStringLiteral("ProjectId"), drawing.GetName());
    overall.insert(QStringLiteral("Name"), name);
  }

  QJsonObject document;
  document.insert(QStringLiteral("Header"), head);
  document.insert(QStringLiteral("Overall"), overall);
  return document;
}

bool cGerberJobFile::Write() const
{
  const QByteArray text = QJsonDocument(BuildDocument()).toJson(QJsonDocument::Indented);
  const QString target = header.jobFile ? header.jobFile->fileName() : QString();
  if (!target.isEmpty())
    EnsureOutputDirectory(target);
  // A file beside the target replaces it only when it was written completely, so a
  // failed write keeps the job file of an earlier run.
  std::unique_ptr<cFile> output(target.isEmpty() ? nullptr : new cFile(target, "wbS"));
  const bool written = output && output->stream && output->Write(text.constData(), 1, size_t(text.size())) &&
                       output->Close() == feNone;
  if (!written) {
    if (output)
      output->Close();
    ShowError(TR("Cannot write Gerber Job output."));
  }
  return written;
}

QStringList cGerberJobFile::GetOutputFiles() const
{
  if (!header.jobFile)
    return QStringList();
  return QStringList{header.jobFile->fileName()};
}
