// The reader of one Gerber output item of a JSON CAM job (one layer file): checks its
// keys in a fixed order, stops at the first that fails, and makes the layer
// configuration the Gerber X2 exporter works from, its file named through the job's
// placeholders.
#pragma once

#include <QDir>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <memory>

class IUnitConverter;
class oDrawing;
class SymbolReplacer;
struct cGerberX2LayerConfig;

// One reader serves one Gerber output, item after item.
class cGerberItemReader {
public:
  cGerberItemReader(const QString& outputDirectory, const QString& filenamePrefix, oDrawing* board);

  // Not owned; without one the offsets of "advanced_options" are checked and stay 0.
  void SetUnitConverter(const IUnitConverter* converter) { unitConverter = converter; }
  void SetSymbolReplacer(std::shared_ptr<SymbolReplacer> replacer) { symbolReplacer = std::move(replacer); }

  // Null when the item is refused; the errors then hold the texts of the failing step.
  std::unique_ptr<cGerberX2LayerConfig> ReadItem(const QJsonObject& item);
  bool IsValid() const { return valid; }
  QStringList GetErrors() const { return errors; }

  // The file name a format expands to, below the output directory; "%FF" is set only
  // while expanding.
  QString ExpandFilename(const QString& format, const QString& itemName);

private:
  bool ReadPolarity(const QJsonObject& item, cGerberX2LayerConfig& config);
  bool ReadLayers(const QJsonObject& item, cGerberX2LayerConfig& config);
  bool ReadConfig(const QJsonObject& item, cGerberX2LayerConfig& config);
  bool ReadFilenameFormat(const QJsonObject& item, cGerberX2LayerConfig& config);
  bool ReadBool(const QJsonObject& item, const QString& key, bool& value, bool required);
  bool ReadName(const QJsonObject& item, cGerberX2LayerConfig& config);
  bool ReadAdvancedOptions(const QJsonObject& item, cGerberX2LayerConfig& config);

  bool valid = false;
  QStringList errors;
  QDir outputDirectory;
  QString filenamePrefix;
  // The "%FF" of the item being read.
  QString fileFunctionName;
  const IUnitConverter* unitConverter = nullptr;
  oDrawing* board = nullptr;
  std::shared_ptr<SymbolReplacer> symbolReplacer;
};
