#include "cam_ui/parser/drilljsonparser.h"

#include "cam_ui/builder/camdrillsexporterbuilder.h"
#include "output/camjob.h"

namespace JSONParser {

bool cDrillJsonParser::Parse()
{
  errors.clear();
  warnings.clear();
  // The units convert the offsets, which are checked against the drawing area.
  cCamDrillsExporterBuilder builder;
  builder.SetUnits(units);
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
