// The header pane of the Gerber group: the group shown without being written, each
// pick, click and keystroke written at once, the example of the format, and the format
// keys that only go into an existing "format_specifier" object.
#include "../camwindow_fixture.h"

#include "cam_ui/UI/jobheaderdetails.h"
#include "screenshot.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace JobHeaderPaneTest {
using namespace CamWindowTest;

class GerberHeaderPane : public ::testing::Test {
protected:
  // The Gerber group given this JSON and selected, which shows it in the pane.
  Job* Show(const char* group) { return window.ShowGroup(CamItemGerberContainer, group); }
  JobHeaderDetails* Pane() const { return window->GetJobHeaderPane(); }
  template <typename Control> Control* Find(const char* name) const { return FindIn<Control>(Pane(), name); }
  void Pick(const char* list, const char* text) { PickText(Find<QComboBox>(list), text); }
  QString Example() const { return Find<QLabel>("lblFormatPreview")->text(); }
  static QJsonObject Format(const Job* item) { return item->GetJson().value("format_specifier").toObject(); }

  cCamWindow window;
};

TEST_F(GerberHeaderPane, LoadingShowsTheGroupAndWritesNothing)
{
  struct tCase {
    const char* group;
    const char* outputType;
    const char* integer;
    const char* decimal;
    const char* example;
    bool jobFile;
    const char* prefix;
  };
  const tCase cases[] = {
      {R"({"output_type": "gerber", "version": "X2", "generate_job_file": true, "filename_prefix": "CAM/Gerber",
           "format_specifier": {"integer": 3, "decimal": 4}})",
       "Gerber X2", "3", "4", "Example: 123.1234", true, "CAM/Gerber"},
      {R"({"output_type": "gerber", "version": "RS274X_X2COMMENTS", "format_specifier": {"integer": 6, "decimal": 6}})",
       "Gerber RS-274X with comments", "6", "6", "Example: 123456.123456", false, ""},
      // No version shows RS-274X; a decimal count not offered shows no entry.
      {R"({"output_type": "gerber", "format_specifier": {"integer": 2, "decimal": 3}})", "Gerber RS-274X", "2", "",
       "Example: 12.", false, ""},
      // Numbers are truncated, texts count as missing, versions compare exactly.
      {R"({"output_type": "gerber", "version": "x2", "format_specifier": {"integer": "3", "decimal": 5.9}})",
       "Gerber RS-274X", "", "5", "Example: .12345", false, ""},
      {R"({"output_type": "gerber", "format_specifier": 34, "generate_job_file": "yes", "filename_prefix": 7})",
       "Gerber RS-274X", "", "", "Example: .", false, ""},
  };
  for (const tCase& c : cases) {
    Job* item = Show(c.group);
    const QString before = Compact(item->GetJson());
    EXPECT_EQ(Find<QComboBox>("cbOutputType")->currentText(), QLatin1String(c.outputType)) << c.group;
    EXPECT_EQ(Find<QComboBox>("cbInteger")->currentText(), QLatin1String(c.integer)) << c.group;
    EXPECT_EQ(Find<QComboBox>("cbDecimal")->currentText(), QLatin1String(c.decimal)) << c.group;
    EXPECT_EQ(Example(), QLatin1String(c.example)) << c.group;
    EXPECT_EQ(Find<QCheckBox>("cbJobFile")->isChecked(), c.jobFile) << c.group;
    EXPECT_EQ(Find<QLineEdit>("leFilePrefix")->text(), QLatin1String(c.prefix)) << c.group;
    // Loading again, as the window does on every selection, still writes nothing.
    window->SelectJobItem(item);
    EXPECT_EQ(Compact(item->GetJson()), before) << c.group;
  }
  // No version key appears until a pick.
  const Job* item = Show(cases[2].group);
  EXPECT_FALSE(item->GetJson().contains(QStringLiteral("version")));
}

TEST_F(GerberHeaderPane, PicksAndClicksWriteTheGroupAtOnce)
{
  struct tCase {
    const char* group;
    const char* list;
    const char* pick;
    const char* key;
    const char* stored; // the key's JSON after the pick; none when still absent
    const char* example;
  };
  const tCase cases[] = {
      {R"({"output_type": "gerber"})", "cbOutputType", "Gerber X2", "version", R"("X2")", "Example: ."},
      // Picking the entry already shown writes it too.
      {R"({"output_type": "gerber"})", "cbOutputType", "Gerber RS-274X", "version", R"("RS274X")", "Example: ."},
      {R"({"version": "X2"})", "cbOutputType", "Gerber RS-274X with comments", "version", R"("RS274X_X2COMMENTS")",
       "Example: ."},
      {R"({"format_specifier": {"integer": 3, "decimal": 4}})", "cbInteger", "5", "format_specifier",
       R"({"integer": 5, "decimal": 4})", "Example: 12345.1234"},
      {R"({"format_specifier": {"integer": 3, "decimal": 4, "x": 1}})", "cbDecimal", "6", "format_specifier",
       R"({"integer": 3, "decimal": 6, "x": 1})", "Example: 123.123456"},
      // Without a format object a pick only changes the example.
      {R"({"output_type": "gerber"})", "cbInteger", "2", "format_specifier", nullptr, "Example: 12."},
      {R"({"format_specifier": [3, 4]})", "cbDecimal", "4", "format_specifier", "[3, 4]", "Example: .1234"},
  };
  for (const tCase& c : cases) {
    const Job* item = Show(c.group);
    Pick(c.list, c.pick);
    if (c.stored) {
      const QJsonValue expected = Json((std::string(R"({"v": )") + c.stored + "}").c_str()).value("v");
      EXPECT_EQ(item->GetJson().value(QLatin1String(c.key)), expected) << c.group << " " << c.pick;
    } else {
      EXPECT_FALSE(item->GetJson().contains(QLatin1String(c.key))) << c.group << " " << c.pick;
    }
    EXPECT_EQ(Example(), QLatin1String(c.example)) << c.group << " " << c.pick;
  }

  // An absent job file flag shows unchecked; two clicks leave false behind.
  const Job* item = Show(R"({"output_type": "gerber"})");
  auto* jobFile = Find<QCheckBox>("cbJobFile");
  EXPECT_FALSE(jobFile->isChecked());
  jobFile->click();
  EXPECT_EQ(item->GetJson().value("generate_job_file"), QJsonValue(true));
  jobFile->click();
  EXPECT_EQ(item->GetJson().value("generate_job_file"), QJsonValue(false));
}

TEST_F(GerberHeaderPane, ThePrefixTakesSlashesButNoColonOrBackslash)
{
  const Job* item = Show(R"({"output_type": "gerber", "filename_prefix": "old"})");
  auto* prefix = Find<QLineEdit>("leFilePrefix");
  prefix->clear();
  // Clearing from the program writes nothing; typing does.
  EXPECT_EQ(item->GetJson().value("filename_prefix").toString(), QStringLiteral("old"));
  TypeInto(prefix, QStringLiteral("CAM/Ger:b\\er%"));
  EXPECT_EQ(prefix->text(), QStringLiteral("CAM/Gerber"));
  EXPECT_EQ(item->GetJson().value("filename_prefix").toString(), QStringLiteral("CAM/Gerber"));
  EXPECT_TRUE(prefix->toolTip().contains(QStringLiteral("%PREFIX")));
  EXPECT_TRUE(prefix->toolTip().contains(QStringLiteral("Gerber job filename")));
  // Emptied by the user, the prefix is stored empty.
  for (int i = 0; i < 10; ++i)
    EraseLastCharacter(prefix);
  EXPECT_EQ(item->GetJson().value("filename_prefix"), QJsonValue(QString()));
}

TEST_F(GerberHeaderPane, WithoutAGroupPicksOnlyChangeTheExample)
{
  JobHeaderDetails pane;
  pane.LoadFromJob();
  auto* integer = pane.findChild<QComboBox*>(QStringLiteral("cbInteger"));
  auto* decimal = pane.findChild<QComboBox*>(QStringLiteral("cbDecimal"));
  ASSERT_NE(integer, nullptr);
  ASSERT_NE(decimal, nullptr);
  EXPECT_EQ(integer->count(), 6);
  EXPECT_EQ(decimal->count(), 3);
  EXPECT_EQ(decimal->itemText(0), QStringLiteral("4"));
  EXPECT_EQ(pane.findChild<QComboBox*>(QStringLiteral("cbOutputType"))->currentText(),
            QStringLiteral("Gerber RS-274X"));
  PickEntry(integer, 3);
  PickEntry(decimal, 0);
  EXPECT_EQ(pane.findChild<QLabel*>(QStringLiteral("lblFormatPreview"))->text(), QStringLiteral("Example: 1234.1234"));
  pane.findChild<QCheckBox*>(QStringLiteral("cbJobFile"))->click();
  TypeInto(pane.findChild<QLineEdit*>(QStringLiteral("leFilePrefix")), QStringLiteral("x"));
  EXPECT_EQ(pane.GetJob(), nullptr);
}

TEST_F(GerberHeaderPane, Screenshot)
{
  window.Load(Template(QStringLiteral("template_2_layer.cam")));
  Job* group = window.Group(CamItemGerberContainer);
  ASSERT_NE(group, nullptr);
  window->SelectJobItem(group);
  EXPECT_FALSE(Pane()->isHidden());
  EXPECT_EQ(Find<QLineEdit>("leFilePrefix")->text(), GroupOf(window->GetCamJob(), "gerber").value("filename_prefix").toString());
  Pane()->resize(550, 460);
  EXPECT_FALSE(SaveScreenshot(Pane(), QStringLiteral("cam_gerber_group_pane")).isNull());
}

}  // namespace JobHeaderPaneTest
