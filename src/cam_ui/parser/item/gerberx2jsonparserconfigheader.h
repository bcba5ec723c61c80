// The settings that hold for every file of one Gerber output of a JSON CAM job:
// version, unit, coordinate format, file attributes, job file and the polygon
// technique, read and checked from the output object.
#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>

class IUnitConverter;
struct cGerberX2ConfigHeader;

class cGerberX2ConfigHeaderParser {
public:
  cGerberX2ConfigHeaderParser();
  ~cGerberX2ConfigHeaderParser();

  // The job's unit word: the unit of an output without "unit", and the unit of the
  // converter.
  void SetDefaultUnit(const QString& word) { defaultUnit = word; }
  // The settings, or null after the first failing check, whose text is added to the
  // errors.
  std::unique_ptr<cGerberX2ConfigHeader> Parse(const QJsonObject& output);
  bool IsValid() const { return valid; }
  // Every error of every Parse of this parser.
  QStringList GetErrors() const { return errors; }
  // For the job's unit word, whatever unit the output names; null after a failed
  // Parse or for a word that has no converter.
  std::unique_ptr<IUnitConverter> CreateUnitConverter() const;

private:
  bool CheckOutputType(const QJsonObject& output);
  bool ReadUnit(const QJsonObject& output, cGerberX2ConfigHeader& header);
  bool ReadVersion(const QJsonObject& output, cGerberX2ConfigHeader& header);
  bool ReadExportFileAttributes(const QJsonObject& output, cGerberX2ConfigHeader& header);
  bool ReadFormatSpecifier(const QJsonObject& output, cGerberX2ConfigHeader& header);
  bool ReadKeepOldTechnique(const QJsonObject& output, cGerberX2ConfigHeader& header);
  bool ReadGenerateJobFile(const QJsonObject& output, cGerberX2ConfigHeader& header);

  QStringList errors;
  bool valid = false;
  QString defaultUnit = QStringLiteral("metric");
  std::map<QString, std::function<IUnitConverter*()>> unitConverterFactories;
};
