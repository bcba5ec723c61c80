// The parsers of the items of an "assembly" output of a JSON CAM job: a bill of
// materials ("bom") and a pick-and-place list ("pick_and_place"), each making one
// exporter.
#pragma once

#include "cam_ui/parser/outputparserbase.h"

namespace JSONParser {

// Checks the item with its validator and warns when the board has a current assembly
// variant, which the assembly outputs do not follow.
class cAssemblyItemParser : public cOutputParserBase {
public:
  cAssemblyItemParser() : cOutputParserBase(QStringLiteral("metric")) {}

  // The errors become the validator's messages only when the item is refused.
  bool Parse() override;

protected:
  // Validates the item; on false, messages holds why.
  virtual bool ValidateItem(QStringList& messages) const = 0;
  virtual QString VariantWarning() const = 0;
  // The item's "filename_format" with the job's placeholders replaced.
  QString ExpandedFileName(const QString& format) const;
  // Whether the file of the name and format lies in the output directory; when not,
  // the error says so.
  bool NamesFileInside(const QString& fileName, const QString& format);
};

class cBOMULPJsonParser : public cAssemblyItemParser {
public:
  // One exporter, refused item or not: it is not checked again; none for a file outside
  // the output directory. The words it accepts in any case are handed on in lower case.
  std::vector<std::shared_ptr<CamExporter::ICamExporter>> CreateExporters() override;

protected:
  bool ValidateItem(QStringList& messages) const override;
  QString VariantWarning() const override;
};

class cPickAndPlaceJsonParser : public cAssemblyItemParser {
public:
  // Parses again first: a refused item makes none, nor one whose file lies outside the
  // output directory.
  std::vector<std::shared_ptr<CamExporter::ICamExporter>> CreateExporters() override;

protected:
  bool ValidateItem(QStringList& messages) const override;
  QString VariantWarning() const override;
};

}  // namespace JSONParser
