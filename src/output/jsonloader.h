// Reads a JSON document whose root must be a non-empty object (CAM jobs and their
// configuration), collecting what went wrong as texts.
#pragma once

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QString>
#include <QStringList>

class QFileDevice;

class cJsonLoader {
public:
  // Opens the file (not yet open) read-only as text and parses all of it.
  bool LoadFile(QFileDevice& file);
  // False when the text is no JSON, not an object, or an empty object. Only malformed
  // JSON leaves a text behind.
  bool Parse(const QString& text);
  bool IsValid() const { return valid; }
  // The texts of every failed attempt of this loader, oldest first.
  QStringList GetErrors() const { return errors; }
  // The root object of the last parse; empty when that root was no object.
  QJsonObject GetRootObject() const { return root; }

private:
  bool valid = false;
  QStringList errors;
  QJsonParseError parseError{};
  QJsonDocument document;
  QJsonObject root;
};

// A JSON number as an integer, as the CAM job readers take counts, layers and digits:
// the fraction is cut off and values beyond 32 bits end at the largest integer of
// their sign. Anything that is not a number gives 0.
int JsonNumberToInt(const QJsonValue& value);
