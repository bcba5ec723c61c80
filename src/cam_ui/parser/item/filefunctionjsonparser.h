// The readers of the "config" object of a Gerber layer output: each reads the keys of
// one file function, makes its model object and names it for the "%FF" placeholder.
// The reader is chosen by the lower-cased "file_function" word through a keyed factory.
#pragma once

#include "cam_ui/processor/gerberx2filefunction.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <memory>

// A reader serves one Parse: it reads the config's keys in a fixed order and stops at
// the first fault, which becomes its one error text. The kind's row says which keys it
// reads, the texts it fails with and how it names the result.
class cFileFunctionJsonParser {
public:
  explicit cFileFunctionJsonParser(const tGerberX2FileFunctionRow& row) : row(row) {}
  cFileFunctionJsonParser(const cFileFunctionJsonParser&) = delete;
  cFileFunctionJsonParser& operator=(const cFileFunctionJsonParser&) = delete;

  // Always answers an object; the caller discards it when the reader is not valid.
  std::unique_ptr<GerberX2FileFunctionType> Parse(const QJsonObject& config);
  // Meaningless after a failed Parse.
  QString GetFileFunctionName() const { return name; }

  bool IsValid() const { return valid; }
  QStringList GetErrors() const { return errors; }

private:
  // Each step: false after recording the error text (translated here) and clearing
  // the valid flag.
  bool Fail(const char* text);
  bool Fail(const QString& filledText);
  bool ReadSide(const QJsonObject& config, bool innerAllowed, eGerberX2Side& side, const char* error);
  // A missing "index" is 0; a value that is no number fails.
  bool ReadIndex(const QJsonObject& config, uint8_t& index, const char* error);
  bool ReadDrillType(const QJsonObject& config, eGerberX2DrillType& type);
  bool ReadDrillLabel(const QJsonObject& config, eGerberX2DrillLabel& label, const char* error);
  bool ReadDescription(const QJsonObject& config, QString& description, const char* error);
  // A layer number of a copper layer or a span.
  bool ReadLayer(const QJsonObject& config, const char* key, bool aboveZero, uint8_t& layer,
                 const char* error);

  const tGerberX2FileFunctionRow& row;
  bool valid = false;
  QStringList errors;
  QString name;
};

// The kinds by lower-case "file_function" word; each user fills its own.
using cFileFunctionParserFactory = std::map<QString, const tGerberX2FileFunctionRow*>;
cFileFunctionParserFactory MakeFileFunctionParserFactory();
// A new reader for the key, or null for a word the factory does not know.
std::unique_ptr<cFileFunctionJsonParser> CreateFileFunctionParser(const cFileFunctionParserFactory& factory,
                                                                  const QString& key);

// The reader of one kind by its name; the factory makes the same reader from the kind's
// row. Via tenting has none: no CAM job chooses it.
template <eGerberX2FileFunction Kind> class cFileFunctionJsonParserOf : public cFileFunctionJsonParser {
public:
  cFileFunctionJsonParserOf() : cFileFunctionJsonParser(GerberX2FileFunctionRows()[size_t(Kind)]) {}
};

using cFileFunctionCopperJsonParser = cFileFunctionJsonParserOf<eGerberX2FileFunction::Copper>;
using cFileFunctionPlatedJsonParser = cFileFunctionJsonParserOf<eGerberX2FileFunction::Plated>;
using cFileFunctionNonPlatedJsonParser = cFileFunctionJsonParserOf<eGerberX2FileFunction::NonPlated>;
using cFileFunctionProfileJsonParser = cFileFunctionJsonParserOf<eGerberX2FileFunction::Profile>;
using cFileFunctionSoldermaskJsonParser = cFileFunctionJsonParserOf<eGerberX2FileFunction::Soldermask>;
using cFileFunctionLegendJsonParser = cFileFunctionJsonParserOf<eGerberX2FileFunction::Legend>;
using cFileFunctionGoldMaskJsonParser = cFileFunctionJsonParserOf<eGerberX2FileFunction::Goldmask>;
using cFileFunctionSilvermaskJsonParser = cFileFunctionJsonParserOf<eGerberX2FileFunction::Silvermask>;
using cFileFunctionTinmaskJsonParser = cFileFunctionJsonParserOf<eGerberX2FileFunction::Tinmask>;
using cFileFunctionCarbonmaskJsonParser = cFileFunctionJsonParserOf<eGerberX2FileFunction::Carbonmask>;
using cFileFunctionPeelableSoldermaskJsonParser = cFileFunctionJsonParserOf<eGerberX2FileFunction::PeelableSoldermask>;
using cFileFunctionHeatsinkmaskJsonParser = cFileFunctionJsonParserOf<eGerberX2FileFunction::Heatsinkmask>;
using cFileFunctionGlueJsonParser = cFileFunctionJsonParserOf<eGerberX2FileFunction::Glue>;
using cFileFunctionPasteJsonParser = cFileFunctionJsonParserOf<eGerberX2FileFunction::Paste>;
using cFileFunctionKeepOutJsonParser = cFileFunctionJsonParserOf<eGerberX2FileFunction::KeepOut>;
using cFileFunctionPadsJsonParser = cFileFunctionJsonParserOf<eGerberX2FileFunction::Pads>;
using cFileFunctionAssemblyDrawingJsonParser = cFileFunctionJsonParserOf<eGerberX2FileFunction::AssemblyDrawing>;
using cFileFunctionOtherJsonParser = cFileFunctionJsonParserOf<eGerberX2FileFunction::Other>;
using cFileFunctionOtherDrawingJsonParser = cFileFunctionJsonParserOf<eGerberX2FileFunction::OtherDrawing>;
using cFileFunctionArrayDrawingJsonParser = cFileFunctionJsonParserOf<eGerberX2FileFunction::ArrayDrawing>;
using cFileFunctionDrillMapJsonParser = cFileFunctionJsonParserOf<eGerberX2FileFunction::DrillMap>;
using cFileFunctionFabricationDrawingJsonParser = cFileFunctionJsonParserOf<eGerberX2FileFunction::FabricationDrawing>;
using cFileFunctionVcutJsonParser = cFileFunctionJsonParserOf<eGerberX2FileFunction::Vcut>;
using cFileFunctionViaFillJsonParser = cFileFunctionJsonParserOf<eGerberX2FileFunction::ViaFill>;
