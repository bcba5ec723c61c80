/*
 * Reads a simulation settings file in two steps: Load fills either the JSON object or the list of
 * older text lines, and Apply copies whichever is there into the shared SimulationParameters. For
 * missing entries ApplyJson empties the text field, while ApplyLines keeps the old value except
 * for NumPoints and MaxLimit, which get defaults. Both ways then pass through ClearUnsafeSettings
 * and the validation. Apply needs a successful Load before it; otherwise it adds an error and
 * changes no parameter.
 */
#include "spice_simulation/spicesimconfigloader.h"

#include "kelvoassert.h"
#include "messages.h"
#include "model/o_simparams.h"
#include "output/jsonloader.h"
#include "spice_simulation/jsonsimparser.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

bool SpiceSimConfigLoader::Load(const QString& path)
{
  // The earlier file's data is dropped first, so Apply cannot use it after a failed Load. The
  // errors list is not emptied here and keeps gathering messages.
  loaded = false;
  object = QJsonObject();
  lines.clear();
  if (!QFileInfo::exists(path)) {
    errors << TR("File '%1' does not exist").arg(path);
    return false;
  }
  // One reading serves both formats: the JSON document first, else the older lines.
  QFile file(path);
  // Text mode turns CR LF into LF, so the split into lines below leaves no carriage return at the
  // end of a field.
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
    errors << TR("Error opening file '%1'").arg(path);
    return false;
  }
  const QString text = QString::fromUtf8(file.readAll());
  // Closed here because the same path may be renamed below, which Windows refuses while the file
  // is open.
  file.close();
  const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
  if (document.isObject()) {
    object = document.object();
    JsonSimParser parser;
    loaded = parser.Parse(object);
    if (!loaded)
      errors << parser.GetErrors();
    return loaded;
  }
  cJsonLoader reader;
  reader.Parse(text);
  // These messages do not stop the load: the older format returns true even when the reader
  // reported something.
  errors << reader.GetErrors();
  lines = text.split(QLatin1Char('\n'));
  const QString question = TR("The simulation configuration was saved in a new JSON format and this new file "
                              "format will be used from now "
                              "on.") +
                           QStringLiteral("\n\n") +
                           TR("Do you want to keep the old \".simcfg\" file as \".simcfg.sav\" ?");
  // A rename that fails (a ".sav" is there already) leaves the file; nothing is said.
  if (ShowMessage(mkWarning | mbOk | mbCancel, question) == mbOk)
    QFile::rename(path, path + QStringLiteral(".sav"));
  loaded = true;
  return true;
}

void SpiceSimConfigLoader::ApplyJson()
{
  tSimulationParameters& p = SimulationParameters;
  // A missing section, a missing key or a value that is no JSON string gives an empty text, so the
  // field is overwritten rather than kept. A bare number such as 500 counts as no string.
  const auto text = [this](const char* section, const char* key) {
    return object.value(QLatin1String(section)).toObject().value(QLatin1String(key)).toString();
  };
  p.SimulationType = object.value(QLatin1String("simulation type")).toString().toUpper();
  p.Temperature = float(object.value(QLatin1String("temperature")).toDouble());
  p.DcSource = text("dc parameters", "dc source");
  p.DcStartValue = text("dc parameters", "dc start value");
  p.DcEndValue = text("dc parameters", "dc end value");
  p.AcSweepType = text("ac parameters", "ac sweep type");
  p.AcStartValue = text("ac parameters", "ac start value");
  p.AcEndValue = text("ac parameters", "ac end value");
  p.TranStartValue = text("tran parameters", "tran start value");
  p.TranStopValue = text("tran parameters", "tran stop value");
  p.TranTmax = text("tran parameters", "tran tmax");
  for (int i = 0; i < tSimulationParameters::SolverSettingCount; ++i)
    p.SolverSettings[i] = text("settings", tSimulationParameters::SolverSettingKeys[i]);
}

void SpiceSimConfigLoader::ApplyLines()
{
  tSimulationParameters& p = SimulationParameters;
  // Lines are numbered from 1; a missing line keeps its field.
  const auto line = [this](int number, QString& field) {
    if (number <= lines.size())
      field = lines[number - 1];
  };
  if (!lines.isEmpty()) {
    bool whole = false;
    const int code = lines[0].toInt(&whole, 10);
    static const char* const types[] = {"OP", "DC", "AC", "TRAN"};
    // Text that is no whole number counts as 0: "3" gives TRAN, "x" gives OP, and "7" gives an
    // empty type.
    const int type = whole ? code : 0;
    p.SimulationType = type >= 0 && type <= 3 ? QString::fromLatin1(types[type]) : QString();
  }
  if (lines.size() >= 2) {
    bool number = false;
    const double temperature = lines[1].toDouble(&number);
    p.Temperature = number ? float(temperature) : 0.0f;
  }
  line(3, p.DcSource);
  line(4, p.DcStartValue);
  line(5, p.DcEndValue);
  if (lines.size() >= 6) {
    bool whole = false;
    const int code = lines[5].toInt(&whole, 10);
    // Both 0 and text that is no whole number give Lin; any other whole number gives Dec.
    p.AcSweepType = !whole || code == 0 ? QStringLiteral("Lin") : QStringLiteral("Dec");
  }
  line(7, p.AcStartValue);
  line(8, p.AcEndValue);
  line(9, p.TranStartValue);
  line(10, p.TranStopValue);
  for (int i = 0; i < 14; ++i)
    line(12 + i, p.SolverSettings[i]);
  QString& points = p.SolverSettings[tSimulationParameters::NumPoints];
  QString& limit = p.SolverSettings[tSimulationParameters::MaxLimit];
  points = lines.size() >= 26 && !lines[25].isEmpty() ? lines[25] : QStringLiteral("500");
  limit = lines.size() >= 27 && !lines[26].isEmpty() ? lines[26] : QStringLiteral("2000");
  // No line supplies TranTmax: it is emptied when there is an eleventh line and keeps its value in
  // a shorter file.
  if (lines.size() > 10)
    p.TranTmax.clear();
}

void SpiceSimConfigLoader::ClearUnsafeSettings()
{
  // A settings file travels with its schematic: a solver setting that is no single word
  // could add lines of its own to the deck (a control block that runs shell commands),
  // so it is cleared and said so, while the other settings of the file stay.
  tSimulationParameters& p = SimulationParameters;
  QStringList cleared;
  for (int i = 0; i < tSimulationParameters::SolverSettingCount; ++i) {
    QString& setting = p.SolverSettings[i];
    if (setting.isEmpty() || IsSpiceValueWord(setting))
      continue;
    setting.clear();
    cleared << QString::fromLatin1(tSimulationParameters::SolverSettingKeys[i]).toUpper();
  }
  if (!p.DcSource.isEmpty() && !IsSpiceElementName(p.DcSource)) {
    p.DcSource.clear();
    cleared << QStringLiteral("DC SOURCE");
  }
  if (cleared.isEmpty())
    return;
  const QString message = TR("The simulation settings file holds values that are no single number or word (%1); "
                             "they were cleared.")
                              .arg(cleared.join(QStringLiteral(", ")));
  errors << message;
  ShowError(message);
}

bool SpiceSimConfigLoader::Apply()
{
  if (loaded && !object.isEmpty()) {
    ApplyJson();
  } else if (loaded && !lines.isEmpty()) {
    ApplyLines();
  } else {
    errors << TR("Failed to set configuration data from JSON");
    return false;
  }
  // Runs after either format and before the validation, which then sees the cleared fields.
  ClearUnsafeSettings();
  // The parameters are already written at this point, so a false result does not mean that they
  // are unchanged.
  return ValidateSimulationParameters(true);
}
