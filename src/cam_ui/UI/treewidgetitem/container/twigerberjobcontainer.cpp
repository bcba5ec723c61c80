/*
 * Adds typed access to the Gerber group's own keys, which are read from and written straight into
 * the JSON kept by the base class. The defaults reach only a group created from an empty object; a
 * loaded group is not completed, so the getters must cope with missing keys.
 */
#include "cam_ui/UI/treewidgetitem/container/twigerberjobcontainer.h"
#include "output/jsonloader.h"

#include "cam_ui/parser/gerberjsonparser.h"

#include <QIcon>
#include <QJsonValue>
#include <QLatin1String>

namespace {
const QLatin1String GerberFormatKey("format_specifier");

QJsonObject GerberDefaults()
{
  return QJsonObject{{QStringLiteral("output_type"), QStringLiteral("gerber")},
                     {QStringLiteral("version"), QStringLiteral("RS274X")},
                     {GerberFormatKey, QJsonObject{{QStringLiteral("integer"), 2}, {QStringLiteral("decimal"), 6}}}};
}
} // namespace

TWIGerberJobContainer::TWIGerberJobContainer(const QJsonObject& group, QTreeWidget* view)
    : JsonJobContainer(CamItemGerberContainer, view, GerberDefaults())
{
  Initialise(group, QStringLiteral("Gerber"));
  setToolTip(0, QString());
  Job::SetIconWidget(QIcon(CamSourceSetupIconPath()), 15);
}

std::unique_ptr<JSONParser::IOutputParser> TWIGerberJobContainer::CreateParser() const
{
  return std::make_unique<JSONParser::GerberJsonParser>();
}

// Only the children are converted; the digit counts of the group stay the same.
void TWIGerberJobContainer::ConvertUnits(const UnitConverterPair& converter)
{
  ConvertChildren(converter);
}

// Shared by both digit getters; the key is "integer" or "decimal".
int TWIGerberJobContainer::GetDigits(const QString& key) const
{
  const QJsonValue format = json.value(GerberFormatKey);
  if (!format.isObject())
    return 0;
  const QJsonValue digits = format.toObject().value(key);
  return JsonNumberToInt(digits);
}

void TWIGerberJobContainer::SetDigits(const QString& key, int digits)
{
  const QJsonValue format = json.value(GerberFormatKey);
  if (!format.isObject())
    return;
  // toObject returns a copy, so the changed object has to be inserted again. With the defaults,
  // setting "decimal" to 5 turns 2 and 6 into 2 and 5; the other key is kept.
  QJsonObject specifier = format.toObject();
  specifier.insert(key, double(digits));
  json.insert(GerberFormatKey, specifier);
}

int TWIGerberJobContainer::GetIntegerDigits() const
{
  return GetDigits(QStringLiteral("integer"));
}

int TWIGerberJobContainer::GetDecimalDigits() const
{
  return GetDigits(QStringLiteral("decimal"));
}

void TWIGerberJobContainer::SetIntegerDigits(int digits)
{
  SetDigits(QStringLiteral("integer"), digits);
}

void TWIGerberJobContainer::SetDecimalDigits(int digits)
{
  SetDigits(QStringLiteral("decimal"), digits);
}

// The defaults have no such key, so a new group answers false until SetGenerateJobFile is called.
bool TWIGerberJobContainer::GetGenerateJobFile() const
{
  return json.value(QLatin1String("generate_job_file")).toBool();
}

void TWIGerberJobContainer::SetGenerateJobFile(bool generate)
{
  json.insert(QLatin1String("generate_job_file"), generate);
}

// Empty when the key is missing or not a string.
QString TWIGerberJobContainer::GetVersion() const
{
  return json.value(QLatin1String("version")).toString();
}

void TWIGerberJobContainer::SetVersion(const QString& version)
{
  json.insert(QLatin1String("version"), version);
}
