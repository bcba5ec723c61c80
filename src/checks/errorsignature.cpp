/*
 * Turns a signature into text and back, parsing into locals first so that a rejected text changes
 * no member.
 */
#include "checks/errorsignature.h"

#include <QStringList>

QString cErrorSignature::ToString() const
{
  if (text.isEmpty())
    text = QStringLiteral("%1,%2,%3").arg(kind).arg(uint(layer)).arg(qulonglong(hash), 16, 16, QLatin1Char('0'));
  return text;
}

bool cErrorSignature::FromString(const QString& value)
{
  const QStringList fields = value.split(QLatin1Char(','));
  if (fields.size() != 3)
    return false;
  bool kindOk = false, layerOk = false, hashOk = false;
  const int newKind = fields[0].toInt(&kindOk);
  const uint newLayer = fields[1].toUInt(&layerOk);
  const qulonglong newHash = fields[2].toULongLong(&hashOk, 16);
  // The range is tested before the narrowing to uint8_t below, where 256 would turn into 0 and
  // pass for another layer.
  if (!kindOk || !layerOk || !hashOk || newLayer > 255)
    return false;
  kind = newKind;
  layer = uint8_t(newLayer);
  hash = newHash;
  // Written back as it was read, so that a board keeps its file's form.
  text = value;
  return true;
}
