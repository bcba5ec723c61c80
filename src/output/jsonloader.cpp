/*
 * Parses JSON from a file or a text and accepts only a non-empty object as its root; LoadFile
 * hands its text to Parse, which sets the state that the getters return.
 */
#include "output/jsonloader.h"

#include "kelvoassert.h"

#include <QByteArray>
#include <QFileDevice>
#include <QIODevice>

#include <climits>
#include <cmath>

bool cJsonLoader::LoadFile(QFileDevice& file)
{
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
    errors.append(TR("Error opening file %1").arg(file.fileName()));
    valid = false;
    return false;
  }
  QByteArray bytes = file.readAll();
  // Whatever follows a zero byte is not part of the document.
  const int end = bytes.indexOf('\0');
  if (end >= 0)
    bytes.truncate(end);
  valid = Parse(QString::fromUtf8(bytes));
  file.close();
  return valid;
}

bool cJsonLoader::Parse(const QString& text)
{
  parseError = QJsonParseError{};
  document = QJsonDocument::fromJson(text.toUtf8(), &parseError);
  root = document.object();
  const bool failed = parseError.error != QJsonParseError::NoError;
  // The reader's own description; where it happened is not part of the message.
  if (failed)
    errors.append(parseError.errorString());
  valid = !failed && !document.isNull() && document.isObject() && !root.isEmpty();
  return valid;
}

int JsonNumberToInt(const QJsonValue& value)
{
  if (!value.isDouble())
    return 0;
  // Cuts towards zero, so 2.9 gives 2 and -2.9 gives -2. The limits are tested before the cast,
  // because converting a double outside the range of int is undefined; 3e9 ends at INT_MAX.
  const double number = std::trunc(value.toDouble());
  if (number >= double(INT_MAX))
    return INT_MAX;
  if (number <= double(INT_MIN))
    return INT_MIN;
  return int(number);
}
