/*
 * Builds a JSON object from the global simulation parameters, has the settings parser check it,
 * and writes it to the given path. Each refusal on the way (a write-protected file, an object the
 * parser rejects, a file that will not open) adds to the error list and ends the save with false.
 * The parameters themselves are only read.
 */
#include "spice_simulation/spicesimconfigwriter.h"

#include "kelvoassert.h"
#include "model/o_simparams.h"
#include "spice_simulation/jsonsimparser.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

namespace SimConfigWriter {

// The temperature as the shortest decimal that reads back to the same float, so that
// 27.5 is written 27.5 and 25.1 not as 25.100000381469727.
double ShortestDecimal(float value)
{
  // Six digits give 25.1 back at once; a float that needs more gets up to nine, which are enough
  // to tell any two floats apart. So the return after the loop is left for NaN, which compares
  // equal to nothing.
  for (int digits = 6; digits < 10; ++digits) {
    const double candidate = QString::number(double(value), 'g', digits).toDouble();
    if (float(candidate) == value)
      return candidate;
  }
  return double(value);
}

} // namespace SimConfigWriter

bool SpiceSimConfigWriter::Save(const QString& path)
{
  saved = false;
  object = QJsonObject();
  const QFileInfo info(path);
  // A file with no write permission at all counts as read-only for every user, also
  // for one whom the system would let write anyway.
  const QFile::Permissions writable = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
  if (info.exists() && (!info.isWritable() || !(info.permissions() & writable))) {
    errors << TR("Can't write '%1' (access denied)").arg(QDir::toNativeSeparators(path));
    return false;
  }
  const tSimulationParameters& p = SimulationParameters;
  const auto section = [](const char* const* keys, const QStringList& values) {
    QJsonObject part;
    // Keys and values are paired by position, so the order of each value list must follow its key
    // table.
    for (int i = 0; i < values.size(); ++i)
      part.insert(QLatin1String(keys[i]), values[i]);
    return part;
  };
  object.insert(QStringLiteral("simulation type"), p.SimulationType.toUpper());
  object.insert(QStringLiteral("temperature"), SimConfigWriter::ShortestDecimal(p.Temperature));
  object.insert(QStringLiteral("dc parameters"),
                section(SimConfigKeys::Dc, {p.DcSource, p.DcStartValue, p.DcEndValue}));
  object.insert(QStringLiteral("ac parameters"),
                section(SimConfigKeys::Ac, {p.AcSweepType, p.AcStartValue, p.AcEndValue}));
  object.insert(QStringLiteral("tran parameters"),
                section(SimConfigKeys::Tran, {p.TranStartValue, p.TranStopValue, p.TranTmax}));
  QStringList settings;
  for (const QString& setting : p.SolverSettings)
    settings << setting;
  object.insert(QStringLiteral("settings"), section(tSimulationParameters::SolverSettingKeys, settings));
  // The check has to come before the file is opened: opening truncates it, so a rejected object
  // would otherwise cost the user the old settings.
  JsonSimParser parser;
  if (!parser.Parse(object)) {
    errors << parser.GetErrors();
    return false;
  }
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
    errors << TR("Can't open file '%1' for writing").arg(QDir::toNativeSeparators(path));
    return false;
  }
  file.write(QJsonDocument(object).toJson(QJsonDocument::Indented));
  file.flush();
  file.close();
  saved = true;
  return true;
}
