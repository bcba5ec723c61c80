// The parser of one output (or output item) of a JSON CAM job, the warning record the
// parsers hand up, and the keyed factories that make a parser for an "output_type".
#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <type_traits>
#include <vector>

class oDrawing;
class SymbolReplacer;

namespace CamExporter {
class ICamExporter;
}

namespace JSONParser {
struct CAMJobParserWarning {
  int32_t kind = 0;
  QString text;
};

// The kind of the warning that a Gerber output draws copper layers the board lacks:
// files of the job are left out, which the end of a run says once more.
constexpr int32_t WarningAbsentCopper = 1;

// Parsers never throw and show nothing: a failure is a text in GetErrors. The setters
// only store; Parse and CreateExporters need the symbol replacer.
class IOutputParser {
public:
  virtual ~IOutputParser() = default;
  virtual void SetJson(const QJsonObject& output) = 0;
  virtual bool Parse() = 0;
  // The result of the last Parse; false before the first.
  virtual bool IsValid() const = 0;
  virtual QStringList GetErrors() const = 0;
  virtual std::vector<CAMJobParserWarning> GetWarnings() const = 0;
  // The exporters of this output, in the order in which they must run; only after a
  // successful Parse.
  virtual std::vector<std::shared_ptr<CamExporter::ICamExporter>> CreateExporters() = 0;
  // Not owned; may be null.
  virtual void SetBoard(oDrawing* board) = 0;
  virtual void SetOutputDirectory(const QString& directory) = 0;
  // "imperial" or "metric", from the job's header.
  virtual void SetUnits(const QString& units) = 0;
  // The job's placeholder table, shared by the job and all its parsers.
  virtual void SetSymbolReplacer(std::shared_ptr<SymbolReplacer> replacer) = 0;
};

// Makes parsers by key; the map is sorted by plain text comparison and looked up
// exactly, case-sensitively.
using cOutputParserFactory = std::map<QString, std::function<IOutputParser*()>>;
}  // namespace JSONParser

namespace nsDetail {
// The creation function of one class of a keyed factory: each call makes a new,
// default-constructed Concrete, handed out as a Result owned by the caller.
template <typename Result, typename Base, typename Concrete, typename = void>
struct CreateFunction {
  static_assert(std::is_base_of<Base, Concrete>::value, "a factory makes classes of its base only");
  Result operator()() const { return static_cast<Base*>(new Concrete()); }
};
}  // namespace nsDetail

// A new parser for the key (owned by the caller), or null when the factory has no
// such key.
JSONParser::IOutputParser* CreateOutputParser(const JSONParser::cOutputParserFactory& factory, const QString& key);
