/*
 * Checks a drawing output with a builder that lives for one Parse, and leaves making the exporters
 * to BuildExporters with the same builder type.
 */
#include "cam_ui/parser/drawingjsonparser.h"

#include "cam_ui/builder/camdrawingsexporterbuilder.h"
#include "output/camjob.h"

namespace JSONParser {

bool cDrawingJsonParser::Parse()
{
  errors.clear();
  cCamDrawingsExporterBuilder builder;
  builder.SetUnits(units);
  valid = builder.Validate(element);
  errors << builder.GetErrors();
  return valid;
}

std::vector<std::shared_ptr<CamExporter::ICamExporter>> cDrawingJsonParser::CreateExporters()
{
  return BuildExporters<cCamDrawingsExporterBuilder>();
}

}  // namespace JSONParser
