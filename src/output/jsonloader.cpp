#include "output/jsonloader.h"

#include "kelvoassert.h"

#include <QFileDevice>
#include <QIODevice>
#include <QJsonParseError>

bool cJsonLoader::LoadFile(QIODevice& device)
{
  valid = false;
  if (!device.isOpen() && !device.open(QIODevice::ReadOnly | QIODevice::Text)) {
    const auto* file = qobject_cast<QFileDevice*>(&device);
    errors.append(TR("Error opening file %1").arg(file ? file->fileName() : QString()));
    return false;
  }
  return Parse(device.readAll());
}

bool cJsonLoader::Parse(const QByteArray& text)
{
  valid = false;
  QJsonParseError error{};
  document = QJsonDocument::fromJson(text, &error);
  if (error.error != QJsonParseError::NoError) {
    errors.append(TR("%1 at offset %2").arg(error.errorString()).arg(error.offset));
    return false;
  }
  if (document.isNull() || !document.isObject()) {
    errors.append(TR("The JSON document is no object."));
    return false;
  }
  root = document.object();
  if (root.isEmpty()) {
    errors.append(TR("The JSON object is empty."));
    return false;
  }
  valid = true;
  return true;
}
