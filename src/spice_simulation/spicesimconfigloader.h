// Reads a schematic's simulation settings file (the schematic's name with ".simcfg")
// into the simulation parameters: the JSON document, or the older format of one value
// per line, after which the user may keep the old file under a ".sav" name.
#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

class SpiceSimConfigLoader {
public:
  // Reads and keeps what it read; the parameters are not touched.
  bool Load(const QString& path);
  // Writes what was loaded into the parameters and runs their check with messages.
  bool Apply();
  QStringList GetErrors() const { return errors; }

private:
  void ApplyJson();
  void ApplyLines();
  // Empties each value that could not stand as one value in the deck, with a message.
  void ClearUnsafeSettings();

  bool loaded = false;
  QJsonObject object;
  QStringList errors;
  QStringList lines;
};
