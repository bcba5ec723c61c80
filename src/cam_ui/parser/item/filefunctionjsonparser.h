// The readers of the "config" object of a Gerber layer output: each reads the keys of
// one file function, makes its model object and names it for the "%FF" placeholder.
// The reader is chosen by the lower-cased "file_function" word through a keyed factory.
#pragma once

#include "cam_ui/processor/gerberx2filefunction.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

// A reader serves one Parse: it reads the config's keys in a fixed order and stops at
// the first fault, which becomes its one error text.
class cFileFunctionJsonParser {
public:
  cFileFunctionJsonParser() = default;
  cFileFunctionJsonParser(const cFileFunctionJsonParser&) = delete;
  cFileFunctionJsonParser& operator=(const cFileFunctionJsonParser&) = delete;
  virtual ~cFileFunctionJsonParser() = default;

  // Always answers an object; the caller discards it when the reader is not valid.
  virtual std::unique_ptr<GerberX2FileFunctionType> Parse(const QJsonObject& config) = 0;
  // Meaningless after a failed Parse.
  virtual QString GetFileFunctionName() const = 0;

  bool IsValid() const { return valid; }
  QStringList GetErrors() const { return errors; }

protected:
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

  bool valid = false;
  QStringList errors;
};

class cFileFunctionCopperJsonParser : public cFileFunctionJsonParser {
public:
  std::unique_ptr<GerberX2FileFunctionType> Parse(const QJsonObject& config) override;
  QString GetFileFunctionName() const override { return name; }

private:
  QString name;
};

class cFileFunctionPlatedJsonParser : public cFileFunctionJsonParser {
public:
  std::unique_ptr<GerberX2FileFunctionType> Parse(const QJsonObject& config) override;
  QString GetFileFunctionName() const override { return name; }

private:
  QString name;
};

class cFileFunctionNonPlatedJsonParser : public cFileFunctionJsonParser {
public:
  std::unique_ptr<GerberX2FileFunctionType> Parse(const QJsonObject& config) override;
  QString GetFileFunctionName() const override { return name; }

private:
  QString name;
};

class cFileFunctionProfileJsonParser : public cFileFunctionJsonParser {
public:
  std::unique_ptr<GerberX2FileFunctionType> Parse(const QJsonObject& config) override;
  QString GetFileFunctionName() const override { return name; }

private:
  QString name;
};

// The readers of the two-sided kinds ("layer_type" top or bottom), with or without an
// optional "index": they differ only in their words, texts and model class.
class cSidedFileFunctionJsonParser : public cFileFunctionJsonParser {
public:
  std::unique_ptr<GerberX2FileFunctionType> Parse(const QJsonObject& config) override;
  QString GetFileFunctionName() const override { return name; }

protected:
  using tMake = std::function<std::unique_ptr<GerberX2FileFunctionType>(eGerberX2Side side, uint8_t index)>;
  // Without an index error text the kind has no index.
  cSidedFileFunctionJsonParser(const char* namePrefix, const char* sideError, const char* indexError,
                               tMake make);

private:
  const char* namePrefix;
  const char* sideError;
  const char* indexError;
  tMake make;
  QString name;
};

class cFileFunctionSoldermaskJsonParser : public cSidedFileFunctionJsonParser {
public:
  cFileFunctionSoldermaskJsonParser();
};

class cFileFunctionLegendJsonParser : public cSidedFileFunctionJsonParser {
public:
  cFileFunctionLegendJsonParser();
};

class cFileFunctionGoldMaskJsonParser : public cSidedFileFunctionJsonParser {
public:
  cFileFunctionGoldMaskJsonParser();
};

class cFileFunctionSilvermaskJsonParser : public cSidedFileFunctionJsonParser {
public:
  cFileFunctionSilvermaskJsonParser();
};

class cFileFunctionTinmaskJsonParser : public cSidedFileFunctionJsonParser {
public:
  cFileFunctionTinmaskJsonParser();
};

class cFileFunctionCarbonmaskJsonParser : public cSidedFileFunctionJsonParser {
public:
  cFileFunctionCarbonmaskJsonParser();
};

class cFileFunctionPeelableSoldermaskJsonParser : public cSidedFileFunctionJsonParser {
public:
  cFileFunctionPeelableSoldermaskJsonParser();
};

class cFileFunctionHeatsinkmaskJsonParser : public cSidedFileFunctionJsonParser {
public:
  cFileFunctionHeatsinkmaskJsonParser();
};

class cFileFunctionGlueJsonParser : public cSidedFileFunctionJsonParser {
public:
  cFileFunctionGlueJsonParser();
};

class cFileFunctionPasteJsonParser : public cSidedFileFunctionJsonParser {
public:
  cFileFunctionPasteJsonParser();
};

class cFileFunctionKeepOutJsonParser : public cSidedFileFunctionJsonParser {
public:
  cFileFunctionKeepOutJsonParser();
};

class cFileFunctionPadsJsonParser : public cSidedFileFunctionJsonParser {
public:
  cFileFunctionPadsJsonParser();
};

class cFileFunctionAssemblyDrawingJsonParser : public cSidedFileFunctionJsonParser {
public:
  cFileFunctionAssemblyDrawingJsonParser();
};

class cFileFunctionOtherJsonParser : public cFileFunctionJsonParser {
public:
  std::unique_ptr<GerberX2FileFunctionType> Parse(const QJsonObject& config) override;
  QString GetFileFunctionName() const override { return QStringLiteral("Other"); }
};

class cFileFunctionOtherDrawingJsonParser : public cFileFunctionJsonParser {
public:
  std::unique_ptr<GerberX2FileFunctionType> Parse(const QJsonObject& config) override;
  QString GetFileFunctionName() const override { return QStringLiteral("OtherDrawing"); }
};

// The kinds without keys: always valid, with a fixed name.

class cFileFunctionArrayDrawingJsonParser : public cFileFunctionJsonParser {
public:
  std::unique_ptr<GerberX2FileFunctionType> Parse(const QJsonObject& config) override;
  QString GetFileFunctionName() const override { return QStringLiteral("ArrayDrawing"); }
};

class cFileFunctionDrillMapJsonParser : public cFileFunctionJsonParser {
public:
  std::unique_ptr<GerberX2FileFunctionType> Parse(const QJsonObject& config) override;
  QString GetFileFunctionName() const override { return QStringLiteral("drillmap"); }
};

class cFileFunctionFabricationDrawingJsonParser : public cFileFunctionJsonParser {
public:
  std::unique_ptr<GerberX2FileFunctionType> Parse(const QJsonObject& config) override;
  QString GetFileFunctionName() const override { return QStringLiteral("FabricationDrawing"); }
};

class cFileFunctionVcutJsonParser : public cFileFunctionJsonParser {
public:
  std::unique_ptr<GerberX2FileFunctionType> Parse(const QJsonObject& config) override;
  QString GetFileFunctionName() const override { return QStringLiteral("Vcut"); }
};

class cFileFunctionViaFillJsonParser : public cFileFunctionJsonParser {
public:
  std::unique_ptr<GerberX2FileFunctionType> Parse(const QJsonObject& config) override;
  QString GetFileFunctionName() const override { return QStringLiteral("ViaFill"); }
};

// The readers by lower-case "file_function" word; each user fills its own.
using cFileFunctionParserFactory = std::map<QString, std::function<cFileFunctionJsonParser*()>>;
cFileFunctionParserFactory MakeFileFunctionParserFactory();
// A new reader for the key, or null for a word the factory does not know.
std::unique_ptr<cFileFunctionJsonParser> CreateFileFunctionParser(const cFileFunctionParserFactory& factory,
                                                                  const QString& key);
