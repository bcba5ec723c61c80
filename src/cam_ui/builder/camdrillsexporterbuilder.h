// Turns the "drill" output of a JSON CAM job into its Excellon exporters: checks the
// section and its elements, warns when the files asked for leave drill spans of the
// board's layer setup or holes of the board uncovered, and makes one cExcellon per
// file: "autodrills" one per span of the layer setup and of the board's holes, of all
// kinds of holes or of those its "drills" names.
#pragma once

#include "cam_ui/parser/ioutputparser.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class IUnitConverter;
class oDrawing;
class SymbolReplacer;
struct ExcellonSettings;

namespace CamExporter {
class ICamExporter;
}

// Lives for one check or one build of its parser; the exporters it makes own their
// settings and files and outlive it.
class cCamDrillsExporterBuilder {
public:
  cCamDrillsExporterBuilder();
  ~cCamDrillsExporterBuilder();
  cCamDrillsExporterBuilder(const cCamDrillsExporterBuilder&) = delete;
  cCamDrillsExporterBuilder& operator=(const cCamDrillsExporterBuilder&) = delete;

  // "metric" or "imperial"; another text leaves no converter, and offsets become 0.
  void SetUnits(const QString& units);
  void SetSymbolReplacer(std::shared_ptr<SymbolReplacer> replacer) { symbolReplacer = std::move(replacer); }

  // With a board, also warns about uncovered drill spans and, for a good section, holes.
  bool Validate(const QJsonObject& section, oDrawing* board);
  // The exporters are made even when the section is refused: whatever a failed check
  // rejected falls back to the defaults. A file name outside the output directory
  // gets no exporter.
  std::vector<std::shared_ptr<CamExporter::ICamExporter>>
  Build(const QJsonObject& section, const QString& outputDirectory, oDrawing* board);

  bool IsValid() const { return valid; }
  QStringList GetErrors() const { return errors; }
  const std::vector<JSONParser::CAMJobParserWarning>& GetWarnings() const { return warnings; }

private:
  bool CheckSection(const QJsonObject& section);
  bool CheckOutputs(const QJsonArray& outputs);
  bool CheckExcellon(const QJsonObject& output);
  bool CheckAutodrills(const QJsonObject& output);
  // "NPTH", "PTH" and "VIA" of a "drills" object, each a bool.
  bool CheckDrillKinds(const QJsonObject& kinds);
  bool CheckAdvancedOptions(const QJsonObject& output);
  void CheckSpans(oDrawing* board, const QJsonArray& outputs);
  // Warns of the holes of the board that no element of the section takes.
  void CheckHoles(oDrawing* board, const QJsonArray& outputs);
  static std::vector<std::pair<int32_t, int32_t>> AutodrillSpans(oDrawing* board);
  // The kinds of holes an "autodrills" element writes: all three unless it names them.
  struct tAutodrillKinds {
    bool vias = true, nonPlated = true, plated = true;
  };
  static tAutodrillKinds AutodrillKinds(const QJsonObject& output);

  ExcellonSettings* CreateSettings(const QJsonObject& section, const QJsonObject& output);
  void ReadAdvancedOptions(const QJsonObject& output, ExcellonSettings& settings);
  // The file below the output directory; empty, with the error, when the expanded name
  // would lie outside it.
  QString FilePath(const QString& format, const QString& name, const QString& type, oDrawing* board,
                   const QString& outputDirectory, int32_t from, int32_t to, const QString& prefix);

  QStringList errors;
  std::vector<JSONParser::CAMJobParserWarning> warnings;
  bool valid = false;
  // The last element checked was a good "autodrills" element, which covers every span.
  bool autodrillsSeen = false;
  QString units;
  std::shared_ptr<SymbolReplacer> symbolReplacer;
  std::unique_ptr<IUnitConverter> converter;
  std::vector<std::pair<int32_t, int32_t>> excellonSpans;
  std::map<QString, std::function<IUnitConverter*()>> converterFactory;
};
