// The header pane of the drill group: the Excellon format shown without being written,
// a pick writing both numbers, the example with its default notes, the drill prefix and
// the stackup warning strip.
#include "../camwindow_fixture.h"

#include "cam_ui/UI/drillheaderdetails.h"
#include "screenshot.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace DrillHeaderPaneTest {
using namespace CamWindowTest;

// Checks the drill group's header pane inside a real window. A group is shown from JSON text, the
// controls are read or operated by their object names, and the JSON of the group is compared
// afterwards. The format lists, the example label and the stored numbers have to agree after each
// step. The warning strip is worked separately, through a signal of the window.
class DrillHeaderPane : public ::testing::Test {
protected:
  Job* Show(const char* group) { return window.ShowGroup(CamItemDrillContainer, group); }
  DrillHeaderDetails* Pane() const { return window->GetDrillHeaderPane(); }
  template <typename Control> Control* Find(const char* name) const { return FindIn<Control>(Pane(), name); }
  void Pick(const char* list, const char* text) { PickText(Find<QComboBox>(list), text); }
  QString Example() const { return Find<QLabel>("lblFormatPreview")->text(); }

  // One window serves all rows of a test, so each Show also checks that nothing is left over from
  // the row before.
  cCamWindow window;
};

TEST_F(DrillHeaderPane, LoadingShowsTheFormatAndWritesNothing)
{
  struct tCase {
    const char* format;
    const char* integer;
    const char* decimal;
    const char* example;
  };
  // The example has as many digits as the numbers say: 4 and 5 give 1234.12345. A note follows for
  // 2.4 and 3.3; other formats end in a blank, which the comparison includes. A fraction is cut,
  // so 2.9 shows as 2.
  const tCase cases[] = {
      {R"({"integer": 2, "decimal": 4})", "2", "4", "Example: 12.1234 (imperial default)"},
      {R"({"integer": 3, "decimal": 3})", "3", "3", "Example: 123.123 (metric default)"},
      {R"({"integer": 4, "decimal": 5})", "4", "5", "Example: 1234.12345 "},
      {R"({"integer": 2.9, "decimal": 2})", "2", "2", "Example: 12.12 "},
      // Values not offered and texts show the metric default and stay stored.
      {R"({"integer": "2", "decimal": 6})", "3", "3", "Example: 123.123 (metric default)"},
      {R"({"integer": 5, "decimal": null})", "3", "3", "Example: 123.123 (metric default)"},
      {R"("24")", "3", "3", "Example: 123.123 (metric default)"},
      {nullptr, "3", "3", "Example: 123.123 (metric default)"},
  };
  for (const tCase& c : cases) {
    // A null format leaves the key out altogether, which is a different case from a format of the
    // wrong type.
    const std::string group = std::string(R"({"output_type": "drill", "filename_prefix": "CAMOutputs/DrillFiles")") +
                              (c.format ? std::string(R"(, "format_specifier": )") + c.format : std::string()) + "}";
    Job* item = Show(group.c_str());
    const QString before = Compact(item->GetJson());
    EXPECT_EQ(Find<QComboBox>("cbInteger")->currentText(), QLatin1String(c.integer)) << group;
    EXPECT_EQ(Find<QComboBox>("cbDecimal")->currentText(), QLatin1String(c.decimal)) << group;
    EXPECT_EQ(Example(), QLatin1String(c.example)) << group;
    EXPECT_EQ(Find<QLineEdit>("leFilePrefix")->text(), QStringLiteral("CAMOutputs/DrillFiles"));
    // Selecting the group again loads the pane once more, and this must leave the JSON as it was.
    window->SelectJobItem(item);
    EXPECT_EQ(Compact(item->GetJson()), before) << group;
  }
}

TEST_F(DrillHeaderPane, APickWritesBothNumbersAndDropsOtherKeys)
{
  struct tCase {
    const char* group;
    const char* list;
    const char* pick;
    int integer, decimal;
    const char* example;
  };
  // The first row has no stored format, so the pick of 5 decimals joins the default 3. The second
  // picks the value already shown and still rewrites the object, dropping "zeros". In the third, 6
  // decimals are not offered, so 3 is written with the picked 4.
  const tCase cases[] = {
      {R"({"output_type": "drill"})", "cbDecimal", "5", 3, 5, "Example: 123.12345 "},
      {R"({"format_specifier": {"integer": 2, "decimal": 4, "zeros": "lead"}})", "cbInteger", "2", 2, 4,
       "Example: 12.1234 (imperial default)"},
      {R"({"format_specifier": {"integer": 2, "decimal": 6}})", "cbInteger", "4", 4, 3, "Example: 1234.123 "},
  };
  for (const tCase& c : cases) {
    const Job* item = Show(c.group);
    Pick(c.list, c.pick);
    const QJsonObject format = item->GetJson().value("format_specifier").toObject();
    // Compares the whole object, so a leftover key fails as well as a wrong number.
    EXPECT_EQ(format, (QJsonObject{{"integer", c.integer}, {"decimal", c.decimal}})) << c.group;
    EXPECT_EQ(Example(), QLatin1String(c.example)) << c.group;
  }
}

TEST_F(DrillHeaderPane, ThePrefixTakesSlashesAndMayBeEmpty)
{
  const Job* item = Show(R"({"output_type": "drill", "filename_prefix": "a"})");
  auto* prefix = Find<QLineEdit>("leFilePrefix");
  EraseLastCharacter(prefix);
  // The erased prefix is stored as an empty text. If the key were removed the value would be
  // undefined and not equal to this.
  EXPECT_EQ(item->GetJson().value("filename_prefix"), QJsonValue(QString()));
  TypeInto(prefix, QStringLiteral("CAMOutputs/Drill%Files:"));
  // The percent sign and the colon are refused while the slash and the rest go in, unlike the
  // drawing and assembly prefixes, which take any character.
  EXPECT_EQ(item->GetJson().value("filename_prefix").toString(), QStringLiteral("CAMOutputs/DrillFiles"));
  // Text set by the program sends no textEdited, so the stored prefix stays.
  prefix->setText(QStringLiteral("program"));
  EXPECT_EQ(item->GetJson().value("filename_prefix").toString(), QStringLiteral("CAMOutputs/DrillFiles"));
}

TEST_F(DrillHeaderPane, ANewPaneShowsTheFirstEntriesAndWritesNothingUnbound)
{
  // Built outside the window and never bound. Before any load the lists stand at their first
  // entries and the example is empty.
  DrillHeaderDetails pane;
  auto* integer = pane.findChild<QComboBox*>(QStringLiteral("cbInteger"));
  auto* decimal = pane.findChild<QComboBox*>(QStringLiteral("cbDecimal"));
  ASSERT_NE(integer, nullptr);
  ASSERT_NE(decimal, nullptr);
  EXPECT_EQ(integer->currentText(), QStringLiteral("2"));
  EXPECT_EQ(decimal->currentText(), QStringLiteral("2"));
  EXPECT_EQ(integer->count(), 3);
  EXPECT_EQ(decimal->count(), 4);
  EXPECT_TRUE(pane.findChild<QLabel*>(QStringLiteral("lblFormatPreview"))->text().isEmpty());
  EXPECT_FALSE(pane.IsStackupWarningShown());
  // Unbound, loading still resets the lists; a pick writes nowhere.
  pane.LoadFromJob();
  // Loading without a group goes to the metric default, 3, instead of leaving the first entry.
  EXPECT_EQ(integer->currentText(), QStringLiteral("3"));
  PickEntry(decimal, 3);
  EXPECT_EQ(pane.GetJob(), nullptr);
}

TEST_F(DrillHeaderPane, TheJobCheckShowsAndHidesTheStackupWarning)
{
  Show(R"({"output_type": "drill"})");
  EXPECT_FALSE(Pane()->IsStackupWarningShown());
  struct tCase {
    std::vector<JSONParser::CAMJobParserWarning> warnings;
    bool shown;
  };
  // A warning with an empty text is the sign for the stackup strip. One such entry in the list is
  // enough, while a warning that has a text does not raise it. The rows run on the same pane, so
  // the second also proves that an empty list hides the strip again.
  const tCase cases[] = {
      {{{0, QString()}}, true},
      {{}, false},
      {{{0, QStringLiteral("Layer 17 is not used")}}, false},
      {{{0, QStringLiteral("x")}, {0, QString()}}, true},
  };
  for (const tCase& c : cases) {
    emit window->RequestShowJobWarnings(c.warnings);
    EXPECT_EQ(Pane()->IsStackupWarningShown(), c.shown) << c.warnings.size();
  }
  auto* text = Find<QLabel>("label");
  EXPECT_TRUE(text->wordWrap());
  EXPECT_TRUE(text->text().contains(QStringLiteral("Generate Excellon outputs based on PCB stackup")));
  EXPECT_TRUE(text->text().contains(QStringLiteral("font-weight:600;\">Drill</span>")));
  auto* icon = Find<QLabel>("label_2");
  EXPECT_EQ(icon->size(), QSize(20, 20));
  // The overload with ReturnByValue gives a copy of the pixmap, which is null when no picture was
  // set.
  EXPECT_FALSE(icon->pixmap(Qt::ReturnByValue).isNull());
}

TEST_F(DrillHeaderPane, ScreenshotWithTheStackupWarning)
{
  window.Load(Template(QStringLiteral("template_2_layer.cam")));
  Job* group = window.Group(CamItemDrillContainer);
  ASSERT_NE(group, nullptr);
  window->SelectJobItem(group);
  // Sent after the group is selected, so the strip is up when the picture is taken.
  emit window->RequestShowJobWarnings({{0, QString()}});
  EXPECT_TRUE(Pane()->IsStackupWarningShown());
  // A fixed size keeps the picture independent of the window's layout.
  Pane()->resize(550, 300);
  EXPECT_FALSE(SaveScreenshot(Pane(), QStringLiteral("cam_drill_group_pane_warning")).isNull());
}

}  // namespace DrillHeaderPaneTest
