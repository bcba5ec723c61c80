// The header checks of a JSON CAM job: the top-level keys of the job object, its
// units and its description.
#include "kelvoassert.h"
#include "languages.h"
#include "output/camjob.h"

#include <QJsonValue>
#include <QStringList>
#include <map>

namespace {
using cWordTable = std::map<QString, QString>;

// Maps each accepted word to the spelling that is stored; keys are lower case because the callers
// lower the input first.
const cWordTable& UnitsTable()
{
  static const cWordTable table{{QStringLiteral("imperial"), QStringLiteral("imperial")},
                                {QStringLiteral("metric"), QStringLiteral("metric")}};
  return table;
}

const cWordTable& OutputDestinationTable()
{
  static const cWordTable table{{QStringLiteral("directory"), QStringLiteral("directory")},
                                {QStringLiteral("zip"), QStringLiteral("zip")}};
  return table;
}

// The list follows the map's sorted order, so the words in a message do not depend on how the
// table is written.
QString JoinTableWords(const cWordTable& table)
{
  QStringList words;
  for (const auto& entry : table)
    words << entry.first;
  return words.join(QStringLiteral(", "));
}
}  // namespace

// Runs the checks until one returns false. Type, timestamp, description and outputs only record an
// error and let the chain go on; units, output type and author end it. So headerValid can be true
// while headerErrors is not empty, and a job lacking "type" with units "mil" collects two errors
// and fails.
bool cCamJob::ParseHeader()
{
  headerErrors.clear();
  headerValid = CheckStringValue("type", QT_TR_NOOP("Invalid %1 should be a string")) &&
                CheckStringValue("timestamp", QT_TR_NOOP("Invalid %1 should be a string with format "
                                                         "2017-08-23T23:51:48.607Z")) &&
                CheckDescription() && CheckUnits() && CheckOutputType() && CheckAuthor() && CheckOutputs();
  return headerValid;
}

// The value is never compared: any string passes, and a bad one is only recorded.
bool cCamJob::CheckStringValue(const char* key, const char* message)
{
  // The message arrives as an untranslated literal marked by QT_TR_NOOP; it is translated here and
  // the key is filled in afterwards.
  if (!headerObject.value(QLatin1String(key)).isString())
    headerErrors.append(Translate(KELVO_SOURCE_FILE, message, nullptr).arg(QLatin1String(key)));
  return true;
}

bool cCamJob::CheckDescription()
{
  // Only the kind of value matters: an empty object passes, and a wrong one is recorded without
  // ending the header check.
  if (!headerObject.value(QLatin1String("description")).isObject())
    headerErrors.append(TR("Invalid %1 should be an Object description").arg(QStringLiteral("description")));
  return true;
}

bool cCamJob::CheckUnits()
{
  // A missing or non-string value reads as empty and misses the table. "Metric" is stored as
  // "metric"; on failure units keeps its former value.
  const auto found = UnitsTable().find(headerObject.value(QLatin1String("units")).toString().toLower());
  if (found != UnitsTable().end()) {
    units = found->second;
    return true;
  }
  const QString message = QStringLiteral("Invalid %1 option should be a string (%2)")
                              .arg(QStringLiteral("units"), JoinTableWords(UnitsTable()));
  // The words are already filled in when TR gets the text, and the temporary bytes live until the
  // whole statement ends.
  headerErrors.append(TR(message.toUtf8().constData()));
  return false;
}

bool cCamJob::CheckOutputType()
{
  // The word is checked but not stored, in contrast to the units.
  const QString word = headerObject.value(QLatin1String("output_type")).toString().toLower();
  if (OutputDestinationTable().count(word))
    return true;
  const QString message = QStringLiteral("Invalid %1 option should be a string (%2)")
                              .arg(QStringLiteral("output_type"), JoinTableWords(OutputDestinationTable()));
  headerErrors.append(TR(message.toUtf8().constData()));
  return false;
}

// A job without an author object fails without saying why.
bool cCamJob::CheckAuthor()
{
  const QJsonValue author = headerObject.value(QLatin1String("author"));
  if (!author.isObject())
    return false;
  const QJsonObject fields = author.toObject();
  if (!fields.value(QLatin1String("name")).isString()) {
    const QString message = QStringLiteral("%1 Invalid must be a string").arg(QStringLiteral("name"));
    headerErrors.append(TR(message.toUtf8().constData()));
    return false;
  }
  // The address is optional: a missing, non-string or empty one passes. Otherwise an "@" anywhere
  // is enough.
  const QString email = fields.value(QLatin1String("email")).toString();
  if (!email.isEmpty() && !email.contains(QLatin1Char('@'))) {
    const QString message = QStringLiteral("%1 Invalid must be an email address").arg(QStringLiteral("email"));
    headerErrors.append(TR(message.toUtf8().constData()));
    return false;
  }
  return true;
}

// A job without outputs makes nothing, which is no reason to refuse it.
bool cCamJob::CheckOutputs()
{
  if (!headerObject.value(QLatin1String("outputs")).isArray())
    headerErrors.append(TR("Invalid %1 should be an array").arg(QStringLiteral("outputs")));
  return true;
}

QJsonArray cCamJob::GetOutputsArray() const
{
  // Anything but an array gives an empty one, so a job that CheckOutputs let through without
  // outputs simply yields nothing to loop over.
  return headerObject.value(QLatin1String("outputs")).toArray();
}

QString cCamJob::GetDescription() const
{
  const QJsonObject description = headerObject.value(QLatin1String("description")).toObject();
  // Language keys are upper case, so "de" looks up "DE". A missing or empty text falls back to
  // "EN"; without that the result is empty.
  QString text = description.value(GetUiLanguage().toUpper()).toString();
  if (text.isEmpty() && description.contains(QLatin1String("EN")))
    text = description.value(QLatin1String("EN")).toString();
  return text;
}
