#include "cam_ui/parser/drilljsonparser.h"

#include "cam_ui/builder/camdrillsexporterbuilder.h"
#include "output/camjob.h"

namespace JSONParser {

bool cDrillJsonParser::Parse()
{
  errors.clear();
  warnings.clear();
  // Checking needs no units: they only convert the offsets of a build.
  cCamDrillsExporterBuilder builder;
  builder.SetSymbolReplacer(symbolReplacer);
  valid = builder.Validate(element, board);
  errors << builder.GetErrors();
  warnings = builder.GetWarnings();
  return valid;
}

std::vector<std::shared_ptr<CamExporter::ICamExporter>> cDrillJsonParser::CreateExporters()
{
  return BuildExporters<cCamDrillsExporterBuilder>();
}

}  // namespace JSONParser
