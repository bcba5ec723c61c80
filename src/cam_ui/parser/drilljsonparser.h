// The parser of a "drill" output of a JSON CAM job: one Excellon exporter per file.
#pragma once

#include "cam_ui/parser/outputparserbase.h"

namespace JSONParser {

// Every Parse and CreateExporters asks a builder of its own; the warnings are those of
// the last Parse.
class cDrillJsonParser : public cOutputParserBase {
public:
  cDrillJsonParser() : cOutputParserBase(QStringLiteral("metric")) {}

  bool Parse() override;
  // What the builder made, also when it refused the output; its reasons are then
  // among the errors.
  std::vector<std::shared_ptr<CamExporter::ICamExporter>> CreateExporters() override;
};

}  // namespace JSONParser
