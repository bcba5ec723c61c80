// Writes the simulation parameters into a schematic's settings file as one JSON
// document: every member, keys ascending, four blanks per level, UTF-8.
#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

class SpiceSimConfigWriter {
public:
  bool Save(const QString& path);
  QStringList GetErrors() const { return errors; }

private:
  bool saved = false;
  QJsonObject object;
  QStringList errors;
};
