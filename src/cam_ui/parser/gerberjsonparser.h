// The parser of a "gerber" output of a JSON CAM job: one Gerber X2 exporter for all
// its layer files and the job file.
#pragma once

#include "cam_ui/parser/outputparserbase.h"

namespace JSONParser {

// Every Parse and CreateExporters asks a builder of its own.
class GerberJsonParser : public cOutputParserBase {
public:
  // Its units stay empty until the job's are set.
  GerberJsonParser() : cOutputParserBase(QString()) {}

  bool Parse() override;
  // Computed anew on each call from the board's layer stack: a copper layer that no
  // item of the output draws is worth a warning, and so are the copper layers the
  // items draw that the board lacks, with the items that then write no file.
  std::vector<CAMJobParserWarning> GetWarnings() const override;
  // None when the build fails; its reasons are then among the errors.
  std::vector<std::shared_ptr<CamExporter::ICamExporter>> CreateExporters() override;
};

}  // namespace JSONParser
