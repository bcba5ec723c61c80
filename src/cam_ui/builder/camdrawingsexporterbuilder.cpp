/*
 * Checks the elements of "outputs" and makes one cDxf exporter for each DXF element. Validate and
 * Build both start with an emptied error list and test the elements on their own, so Build does
 * not rely on an earlier Validate. Build takes each accepted element through FileName and
 * CamOutputPath::ResolveBelow, and an empty path refuses the element just as a failed test does.
 * Units and symbol replacer have to be set before Build. The verdict of Build is kept in valid,
 * while that of Validate is only returned.
 */
#include "cam_ui/builder/camdrawingsexporterbuilder.h"

#include "cam_ui/builder/camoutputpath.h"
#include "cam_ui/parser/symbolreplacer.h"
#include "cam_ui/processor/dxf.h"
#include "kelvoassert.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonValue>
#include <QLatin1String>

#include <cstdint>
#include <map>

namespace DrawingsBuilderKeys {
const QLatin1String Outputs("outputs");
const QLatin1String FilenamePrefix("filename_prefix");
const QLatin1String Type("type");
const QLatin1String Dxf("DXF");
const QLatin1String Name("name");
const QLatin1String FilenameFormat("filename_format");
const QLatin1String SignalsOnIndividualLayers("signals_on_individual_layers");

// Text without an entry gets 0, the code of "metric". The lookup is case-sensitive, so "Imperial"
// gives 0 as well.
int32_t UnitCode(const QString& units)
{
  static const std::map<QString, int32_t> codes{{QStringLiteral("imperial"), 1},
                                                {QStringLiteral("metric"), 0}};
  const auto found = codes.find(units);
  return found != codes.end() ? found->second : 0;
}
} // namespace DrawingsBuilderKeys

bool cCamDrawingsExporterBuilder::Validate(const QJsonObject& section)
{
  using namespace DrawingsBuilderKeys;
  errors.clear();
  const QJsonValue outputs = section.value(Outputs);
  bool good = outputs.isArray();
  if (!good)
    errors << TR("Drawings section is missing outputs array");
  bool elementsGood = true;
  // toArray() of a value that is no array is empty: the loop then has no turns, and good alone
  // makes the result false.
  for (const QJsonValue& element : outputs.toArray()) {
    const QJsonObject output = element.toObject();
    const QJsonValue type = output.value(Type);
    if (!type.isString() || type.toString() != Dxf) {
      // A type that is no string passes both tests and adds two errors, while a string such as
      // "PDF" adds only the second.
      if (!type.isString())
        errors << TR("Type of drawings output is not defined");
      if (type.toString() != Dxf)
        errors << TR("Only DXF drawings are supported");
      elementsGood = false;
    } else if (!output.value(FilenameFormat).isString()) {
      errors << TR("filename_format of DXF output is not defined");
      elementsGood = false;
    } else if (!output.value(Name).isString()) {
      errors << TR("Name of DXF output is not defined");
      elementsGood = false;
    }
    if (!elementsGood)
      break;
  }
  return good && elementsGood;
}

std::vector<std::shared_ptr<CamExporter::ICamExporter>>
cCamDrawingsExporterBuilder::Build(const QJsonObject& section, const QString& outputDirectory,
                                   oDrawing* board)
{
  using namespace DrawingsBuilderKeys;
  errors.clear();
  valid = true;
  std::vector<std::shared_ptr<CamExporter::ICamExporter>> exporters;
  const QString prefix = section.value(FilenamePrefix).toString();
  const QJsonValue outputs = section.value(Outputs);
  if (!outputs.isArray()) {
    errors << TR("Drawings section is missing outputs array");
    valid = false;
    return exporters;
  }
  for (const QJsonValue& element : outputs.toArray()) {
    const QJsonObject output = element.toObject();
    // The first failing test fills refusal and the chain skips the others, so an element adds one
    // error at most.
    QString refusal;
    if (!element.isObject())
      refusal = TR("Drawings section contains an invalid output (not a JSON object)");
    else if (!output.value(Type).isString())
      refusal = TR("Type of drawings output is not defined");
    else if (output.value(Type).toString() != Dxf)
      refusal = TR("Only DXF drawings are supported");
    else if (!output.value(FilenameFormat).isString())
      refusal = TR("filename_format of DXF output is not defined");
    else if (!output.value(Name).isString())
      refusal = TR("Name of DXF output is not defined");
    else if (!output.value(SignalsOnIndividualLayers).isBool())
      refusal = TR("Dxf signals_on_individual_layers attribute should be a boolean");
    QString path;
    // FileName runs only for an element that passed the tests above, so its name and format are
    // strings by then.
    if (refusal.isEmpty()) {
      const QString fileName = FileName(output, prefix, board);
      path = CamOutputPath::ResolveBelow(outputDirectory, fileName);
      if (path.isEmpty())
        refusal = CamOutputPath::RefuseName(output.value(Name).toString(), fileName);
    }
    // The exporters made so far stay in the result: when the third element is refused, the caller
    // gets two and learns of the refusal from IsValid().
    if (!refusal.isEmpty()) {
      errors << refusal;
      valid = false;
      break;
    }
    auto* options = new cDxfOptions;
    options->unit = UnitCode(units);
    options->signalsOnIndividualLayers = output.value(SignalsOnIndividualLayers).toBool();
    // Constructing a QFile only notes the path; nothing is opened or created on disk here.
    options->device = new QFile(path);
    exporters.push_back(std::make_shared<cDxf>(board, options));
  }
  return exporters;
}

QString cCamDrawingsExporterBuilder::FileName(const QJsonObject& output, const QString& prefix,
                                              oDrawing* board) const
{
  using namespace DrawingsBuilderKeys;
  const QString format = output.value(FilenameFormat).toString();
  const QString name = output.value(Name).toString();
  QString fileName;
  // An empty format is still a string and passes the checks. The name "top" then gives "top.dxf",
  // without the prefix.
  if (format.isEmpty()) {
    fileName = QStringLiteral("%1.dxf").arg(name);
  } else if (symbolReplacer) {
    // The replacer is shared, so the values of this element have to be in place before Expand
    // reads the format.
    symbolReplacer->SetName(name);
    CamOutputPath::SetBoardSymbols(*symbolReplacer, board);
    symbolReplacer->SetDrawingPrefix(prefix);
    fileName = symbolReplacer->Expand(format);
  } else {
    fileName = format;
  }
  return fileName;
}
