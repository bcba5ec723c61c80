// Reads a JSON document whose root must be a non-empty object (CAM jobs and their
// configuration), collecting what went wrong as texts.
#pragma once

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

class QIODevice;

class cJsonLoader {
public:
  // Opens the device read-only as text and parses all of it.
  bool LoadFile(QIODevice& device);
  // False when the text is no JSON, not an object, or an empty object.
  bool Parse(const QByteArray& text);
  bool IsValid() const { return valid; }
  const QStringList& GetErrors() const { return errors; }
  QJsonObject GetRootObject() const { return root; }

private:
  QStringList errors;
  QJsonDocument document;
  QJsonObject root;
  bool valid = false;
};
