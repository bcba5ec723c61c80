// The bill-of-materials pane of the CAM window: an output loaded into its controls without
// writing, the list type, attribute and format picks stored, the resolution with the
// format's extension, and the export that needs the schematic.
#include "../camwindow_fixture.h"

#include "cam_ui/UI/bomulpdetailwidget.h"
#include "cam_ui/UI/outputpanedefaults.h"
#include "cam_ui/UI/treewidgetitem/detail/twibomjobulpdetail.h"
#include "screenshot.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace BomPaneTest {
using namespace CamWindowTest;

// Outputs are loaded by selecting their item, changed through the controls and checked in the JSON
// of the item. Each test starts with a window of its own.
class BomPane : public ::testing::Test {
protected:
  Job* Show(const QJsonObject& output)
  {
    Job* item = window->AddBomOutput(output);
    EXPECT_NE(item, nullptr);
    window->SelectJobItem(item);
    return item;
  }
  // findChild also accepts derived classes, so asking for QAbstractButton finds radio buttons and
  // check boxes alike. On() and the table of clicks rely on that.
  template <typename Control> Control* Find(const char* name) const
  {
    Control* control = window->GetBomPane()->findChild<Control*>(QLatin1String(name));
    EXPECT_NE(control, nullptr) << name;
    return control;
  }
  bool On(const char* name) const { return Find<QAbstractButton>(name)->isChecked(); }
  QString Resolution() const { return Find<QLineEdit>("leFilenameResolution")->text(); }

  cCamWindow window;
};

TEST_F(BomPane, LoadingShowsTheOutputWritesNothingAndClicksStore)
{
  struct tCase {
    const char* output;
    const char* listOn;   // rdbParts or rdbValues
    const char* formatOn; // rdbHTML, rdbCSV or rdbText
    bool attributes;
    const char* extension; // of the resolution after loading
    const char* click;     // then clicked
    const char* key;       // the key it writes
    QJsonValue written;
  };
  // The first case shows that an upper-case TXT is recognised. In the second, HTML is already
  // checked, yet clicking it must still write "html". In the third, a click on the attribute box
  // also rewrites "Values" in lower case, because both list keys are stored together.
  const tCase cases[] = {
      {R"({"name": "b", "type": "bom", "list_type": "parts", "output_format": "TXT", "filename_format": "b",
           "list_attribute": false})",
       "rdbParts", "rdbText", false, ".txt", "rdbCSV", "output_format", "csv"},
      // Without a format HTML shows, while the resolution keeps the text extension.
      {R"({"name": "b", "type": "bom", "list_type": "values", "filename_format": "b", "list_attribute": true})",
       "rdbValues", "rdbHTML", true, ".txt", "rdbHTML", "output_format", "html"},
      {R"({"name": "b", "type": "bom", "list_type": "Values", "output_format": "csv", "filename_format": "b"})",
       "rdbValues", "rdbCSV", false, ".csv", "cbListAttributes", "list_type", "values"},
      // A missing list type shows Values; the attribute click writes both keys.
      {R"({"name": "b", "type": "bom", "output_format": "html", "filename_format": "b"})", "rdbValues", "rdbHTML",
       false, ".html", "cbListAttributes", "list_attribute", true},
      {R"({"name": "b", "type": "bom", "list_type": "values", "output_format": "csv", "filename_format": "b"})",
       "rdbValues", "rdbCSV", false, ".csv", "rdbParts", "list_type", "parts"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.output);
    const QJsonObject output = Json(c.output);
    // Has to exist before the output is shown, since loading itself asks for the file name to be
    // resolved.
    auto names = Spy(window.window, &CAMExportWidget::RequestFileNameResolution);
    Job* item = Show(output);
    EXPECT_TRUE(On(c.listOn));
    EXPECT_TRUE(On(c.formatOn));
    EXPECT_EQ(On("cbListAttributes"), c.attributes);
    EXPECT_EQ(Find<QLineEdit>("leName")->text(), output.value("name").toString());
    EXPECT_EQ(Find<QLineEdit>("leFilename")->text(), output.value("filename_format").toString());
    ASSERT_FALSE(names->empty());
    EXPECT_EQ(std::get<0>(names->back()), output.value("filename_format").toString());
    // The answer comes without an extension, and the pane appends the one that belongs to the
    // format.
    emit window->FileNameResolutionSolved(QStringLiteral("CAMOutputs/Assembly/b"));
    EXPECT_EQ(Resolution(), QStringLiteral("CAMOutputs/Assembly/b") + c.extension);
    // Up to here the output must be unchanged, including its missing keys and the case of its
    // values; only the click below may write.
    EXPECT_EQ(Compact(item->GetJson()), Compact(output));

    Find<QAbstractButton>(c.click)->click();
    EXPECT_EQ(item->GetJson().value(c.key), c.written);
    if (QLatin1String(c.key) != QLatin1String("output_format")) {
      // A list click writes both of its keys.
      EXPECT_TRUE(item->GetJson().value("list_type").isString());
      EXPECT_TRUE(item->GetJson().value("list_attribute").isBool());
    }
  }
}

TEST_F(BomPane, AFormatPickResolvesAgainWithItsExtension)
{
  Job* item = Show(Json(BOMULPDetailWidget::DefaultJson().toUtf8().constData()));
  EXPECT_TRUE(On("rdbText"));
  EXPECT_TRUE(On("rdbValues"));
  EXPECT_TRUE(On("cbListAttributes"));
  // The window answers every request with the template as resolved.
  QObject::connect(window.window, &CAMExportWidget::RequestFileNameResolution, window.window,
                   [this](const QString& format) {
                     // The lambda runs directly inside the request, so the resolution is already
                     // updated when click() returns. It replaces only the prefix, which is why %N
                     // stays in the expected names, and it works on a copy because the argument is
                     // const.
                     emit window->FileNameResolutionSolved(QString(format).replace("%ASSEMBLYPREFIX", "asm"));
                   });
  struct tCase {
    const char* click;
    const char* stored;
    const char* shown;
  };
  // Text is checked at the start, so it is picked last, where the click is a real change. That
  // also leaves .txt as the extension for the check with the empty template.
  const tCase cases[] = {
      {"rdbCSV", "csv", "asm/BOM_%N.csv"},
      {"rdbHTML", "html", "asm/BOM_%N.html"},
      {"rdbText", "txt", "asm/BOM_%N.txt"},
  };
  for (const tCase& c : cases) {
    Find<QRadioButton>(c.click)->click();
    EXPECT_EQ(item->GetJson().value("output_format").toString(), QLatin1String(c.stored)) << c.click;
    EXPECT_EQ(Resolution(), QLatin1String(c.shown)) << c.click;
  }
  // An emptied template is stored and shows the dot and the extension alone.
  Find<QLineEdit>("leFilename")->clear();
  EXPECT_EQ(item->GetJson().value("filename_format"), QJsonValue(QString()));
  EXPECT_EQ(Resolution(), QStringLiteral(".txt"));
  // The name edit renames the tree item at once.
  emit Find<QLineEdit>("leName")->textEdited(QStringLiteral("Parts list"));
  EXPECT_EQ(item->GetJson().value("name").toString(), QStringLiteral("Parts list"));
  EXPECT_EQ(item->text(0), QStringLiteral("Parts list"));
}

TEST_F(BomPane, ExportFollowsTheSchematicAndAsksForThisOutput)
{
  Job* item = Show(Json(BOMULPDetailWidget::DefaultJson().toUtf8().constData()));
  auto* bom = dynamic_cast<TWIBOMULPJobDetail*>(item);
  ASSERT_NE(bom, nullptr);
  EXPECT_FALSE(Find<QPushButton>("btnExportFile")->isEnabled());
  // The flag is set on the item, not on the pane. The item is selected again before the button is
  // expected to be enabled.
  bom->SetSchematicAvailable(true);
  window->SelectJobItem(item);
  EXPECT_TRUE(Find<QPushButton>("btnExportFile")->isEnabled());
  int exports = 0;
  QObject::connect(window->GetBomPane(), &BOMULPDetailWidget::RequestProcessJobDetails, [&exports] { ++exports; });
  Find<QPushButton>("btnExportFile")->click();
  EXPECT_EQ(exports, 1);
  EXPECT_EQ(Find<QRadioButton>("rdbParts")->toolTip(), CamOutputPaneDefaults::BomPartsToolTip());
  EXPECT_EQ(Find<QRadioButton>("rdbCSV")->toolTip(),
            QStringLiteral("Character Separated Value list uses semicolon as the delimiter"));
  // Fills in a resolved name, and the fixed size below keeps the picture independent of the
  // window's layout.
  emit window->FileNameResolutionSolved(QStringLiteral("CAMOutputs/Assembly/BOM_cam-demo"));
  QWidget* pane = window->GetBomPane();
  pane->resize(772, 465);
  EXPECT_FALSE(SaveScreenshot(pane, QStringLiteral("cam_bom_pane")).isNull());
}

}  // namespace BomPaneTest
