#include "cam_ui/parser/item/assemblyitemparsers.h"

#include "cam_ui/builder/camoutputpath.h"
#include "cam_ui/parser/symbolreplacer.h"
#include "cam_ui/processor/bomengine.h"
#include "cam_ui/processor/pickandplaceprocessor.h"
#include "cam_ui/validator/bomulpenginevalidator.h"
#include "cam_ui/validator/pickandplacevalidator.h"
#include "kelvoassert.h"
#include "model/o_drawin.h"

namespace JSONParser {

bool cAssemblyItemParser::Parse()
{
  // A second parse (the pick-and-place list parses again before it builds) warns once.
  warnings.clear();
  QStringList messages;
  const bool verdict = ValidateItem(messages);
  if (!verdict)
    errors = messages;
  if (board && !board->GetSettings().currentVariant.isEmpty())
    warnings.push_back({0, VariantWarning()});
  valid = verdict;
  return valid;
}

QString cAssemblyItemParser::ExpandedFileName(const QString& format) const
{
  KELVO_ASSERT(symbolReplacer);
  if (!symbolReplacer)
    return format;
  // The board's name as every builder sets it when it names a file: the outputs
  // checked since the job parsed (a Gerber output, checked without its board) have
  // left "%N" as they needed it.
  CamOutputPath::SetBoardSymbols(*symbolReplacer, board);
  return symbolReplacer->Expand(format);
}

bool cAssemblyItemParser::NamesFileInside(const QString& fileName, const QString& format)
{
  const QString file = fileName + QLatin1Char('.') + format;
  if (!CamOutputPath::ResolveBelow(outputDirectory, file).isEmpty())
    return true;
  errors << CamOutputPath::RefuseName(element.value(QLatin1String("name")).toString(), file);
  return false;
}

bool cBOMULPJsonParser::ValidateItem(QStringList& messages) const
{
  cBOMULPEngineValidator validator;
  validator.SetJson(element);
  const bool verdict = validator.Validate();
  messages = validator.GetErrors();
  return verdict;
}

QString cBOMULPJsonParser::VariantWarning() const
{
  return TR("Outputting all objects to BOM, regardless of current variant setting");
}

std::vector<std::shared_ptr<CamExporter::ICamExporter>> cBOMULPJsonParser::CreateExporters()
{
  cBOMULPEngineValidator reader;
  reader.SetJson(element);
  const QString fileName = ExpandedFileName(reader.GetFilenameFormat());
  // The validator takes these words in any case: the engine and its program know
  // them in lower case only.
  const QString format = reader.GetOutputFormat().toLower();
  if (!NamesFileInside(fileName, format))
    return {};
  auto engine = std::make_shared<cBOMEngine>(board);
  engine->SetName(fileName);
  engine->SetOutputFormat(format);
  engine->SetListType(reader.GetListType().toLower());
  engine->SetListAttributes(reader.GetListAttribute());
  engine->SetOutputFolder(outputDirectory);
  return {engine};
}

bool cPickAndPlaceJsonParser::ValidateItem(QStringList& messages) const
{
  cPickAndPlaceValidator validator;
  validator.SetJson(element);
  const bool verdict = validator.Validate();
  messages = validator.GetErrors();
  return verdict;
}

QString cPickAndPlaceJsonParser::VariantWarning() const
{
  return TR("Outputting all objects to PnP, regardless of current variant setting");
}

std::vector<std::shared_ptr<CamExporter::ICamExporter>> cPickAndPlaceJsonParser::CreateExporters()
{
  if (!Parse())
    return {};
  cPickAndPlaceValidator reader;
  reader.SetJson(element);
  // "%BOARDSIDE" stays in the name: "front" or "back" for it takes no file elsewhere.
  const QString fileName = ExpandedFileName(reader.GetFilenameFormat());
  const QString format = reader.GetOutputFormat().toLower();
  if (!NamesFileInside(fileName, format))
    return {};
  auto processor = std::make_shared<cPickAndPlaceProcessor>(board);
  processor->SetName(fileName);
  processor->SetOutputFormat(format);
  processor->SetOutputFolder(outputDirectory);
  return {processor};
}

}  // namespace JSONParser
