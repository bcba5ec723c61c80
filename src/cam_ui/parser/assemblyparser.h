// The parser of an "assembly" output of a JSON CAM job: an item parser for each of its
// "outputs", by the item's "type".
#pragma once

#include "cam_ui/parser/outputparserbase.h"

namespace JSONParser {

class AssemblyParser : public cOutputParserBase {
public:
  AssemblyParser();

  bool Parse() override;
  // The exporters of every accepted item, in item order; none when an item fails.
  std::vector<std::shared_ptr<CamExporter::ICamExporter>> CreateExporters() override;

private:
  // Sets "%ASSEMBLYPREFIX" and parses the items up to the first that fails; an item
  // of an unknown type is recorded and skipped.
  bool ParseItems();

  cOutputParserFactory itemFactory;
  std::vector<std::shared_ptr<IOutputParser>> items;
};

}  // namespace JSONParser
