// The keyed factory of CAM output parsers.
#include "cam_ui/parser/ioutputparser.h"
#include "cam_ui/parser/symbolreplacer.h"
#include "output/camjob.h"
#include "qt_print.h"

#include <QJsonObject>
#include <gtest/gtest.h>
#include <memory>

namespace OutputParserTest {
// Stores what it is given; the kind says which class the factory made.
class cStoringParser : public JSONParser::IOutputParser {
public:
  // Only stores the object. The verdict stays as it was until Parse runs.
  void SetJson(const QJsonObject& output) override { json = output; }
  // The presence of the key decides, not its value: {"ok": false} passes, {} fails. Errors are
  // appended and not cleared, so a second failing Parse leaves "not ok" twice.
  bool Parse() override
  {
    valid = json.contains(QStringLiteral("ok"));
    if (!valid)
      errors << QStringLiteral("not ok");
    return valid;
  }
  bool IsValid() const override { return valid; }
  QStringList GetErrors() const override { return errors; }
  // Carries the class and the units out through the interface, so the test can read both from a
  // base pointer without a cast. Kind is virtual, so a cOtherParser reports 2 here.
  std::vector<JSONParser::CAMJobParserWarning> GetWarnings() const override { return {{Kind(), units}}; }
  std::vector<std::shared_ptr<CamExporter::ICamExporter>> CreateExporters() override { return {}; }
  void SetBoard(oDrawing* board) override { this->board = board; }
  void SetOutputDirectory(const QString& directory) override { this->directory = directory; }
  void SetUnits(const QString& units) override { this->units = units; }
  void SetSymbolReplacer(std::shared_ptr<SymbolReplacer> replacer) override { this->replacer = std::move(replacer); }
  virtual int Kind() const { return 1; }

  QJsonObject json;
  bool valid = false;
  QStringList errors;
  oDrawing* board = nullptr;
  QString directory;
  QString units = QStringLiteral("metric");
  std::shared_ptr<SymbolReplacer> replacer;
};

class cOtherParser : public cStoringParser {
public:
  int Kind() const override { return 2; }
};

template <typename Parser>
using cCreate = nsDetail::CreateFunction<JSONParser::IOutputParser*, JSONParser::IOutputParser, Parser, void>;
}  // namespace OutputParserTest
using namespace OutputParserTest;

TEST(OutputParserFactory, MakesANewParserOnlyForAnExactKey)
{
  // Both entries build through the same template and differ only in the class, which is what lets
  // Kind prove that the key chose the right one.
  const JSONParser::cOutputParserFactory factory{{"gerber", cCreate<cStoringParser>()},
                                                 {"drill", cCreate<cOtherParser>()}};
  const struct {
    const char* key;
    int kind;  // 0: no parser
  } cases[] = {
      {"gerber", 1}, {"drill", 2}, {"Gerber", 0}, {"gerber ", 0}, {"DRILL", 0}, {"", 0}, {"assembly", 0},
  };
  for (const auto& c : cases) {
    // The factory hands back a raw owning pointer, so each result goes straight into a unique_ptr.
    std::unique_ptr<JSONParser::IOutputParser> first(CreateOutputParser(factory, QString::fromLatin1(c.key)));
    std::unique_ptr<JSONParser::IOutputParser> second(CreateOutputParser(factory, QString::fromLatin1(c.key)));
    // A key without a parser ends here, since the checks below dereference the pointer.
    if (!c.kind) {
      EXPECT_EQ(first.get(), nullptr) << c.key;
      continue;
    }
    ASSERT_NE(first.get(), nullptr) << c.key;
    // Every call makes a fresh, default-constructed parser.
    EXPECT_NE(first.get(), second.get()) << c.key;
    EXPECT_FALSE(first->IsValid()) << c.key;
    // Asserted, not expected: the two lines below index element 0.
    ASSERT_EQ(first->GetWarnings().size(), 1u);
    EXPECT_EQ(first->GetWarnings()[0].kind, c.kind) << c.key;
    EXPECT_EQ(first->GetWarnings()[0].text, QStringLiteral("metric")) << c.key;
  }
}
