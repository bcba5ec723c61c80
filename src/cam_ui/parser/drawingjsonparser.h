// The parser of a "drawing" output of a JSON CAM job: one DXF exporter per element.
#pragma once

#include "cam_ui/parser/outputparserbase.h"

namespace JSONParser {

// Every Parse and CreateExporters asks a builder of its own. It never warns.
class cDrawingJsonParser : public cOutputParserBase {
public:
  cDrawingJsonParser() : cOutputParserBase(QStringLiteral("metric")) {}

  bool Parse() override;
  // What the builder made, also when it stopped at a refused element; its reasons are
  // then among the errors.
  std::vector<std::shared_ptr<CamExporter::ICamExporter>> CreateExporters() override;
};

}  // namespace JSONParser
