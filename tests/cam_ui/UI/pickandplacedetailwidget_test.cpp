// The pick-and-place pane of the CAM window: an output loaded without writing, the file
// type picked and stored, the side names built from the resolution, the name edit.
#include "../camwindow_fixture.h"

#include "cam_ui/UI/pickandplacedetailwidget.h"
#include "cam_ui/UI/treewidgetitem/detail/twipickandplacejobdetail.h"
#include "screenshot.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace PickAndPlacePaneTest {
using namespace CamWindowTest;

// Follows the file name of a pick-and-place output on its way through the window. Loading an
// output, picking a type or editing the template sends the template out with
// RequestFileNameResolution; the tests play the resolver and answer by emitting
// FileNameResolutionSolved, from which the pane builds the front and back names. Show adds an
// output and selects it, which loads the pane, and each test has a window of its own.
class PickAndPlacePane : public ::testing::Test {
protected:
  Job* Show(const QJsonObject& output)
  {
    Job* item = window->AddPickAndPlaceOutput(output);
    EXPECT_NE(item, nullptr);
    window->SelectJobItem(item);
    return item;
  }
  template <typename Control> Control* Find(const char* name) const
  {
    Control* control = window->GetPickAndPlacePane()->findChild<Control*>(QLatin1String(name));
    EXPECT_NE(control, nullptr) << name;
    return control;
  }
  QString Shown(const char* name) const { return Find<QLineEdit>(name)->text(); }

  cCamWindow window;
};

TEST_F(PickAndPlacePane, LoadingShowsTheOutputWritesNothingAndTheTypePickStores)
{
  struct tCase {
    const char* output;
    bool csvChecked;
    bool textChecked;
    // The last case clicks the button that is already checked, which must store the format and ask
    // for the names just as a change does.
    const char* click;  // the radio button then clicked
    const char* stored; // "output_format" after the click
    const char* extension;
  };
  // The pane is fresh for the first case only, where an unknown format must check nothing.
  const tCase cases[] = {
      // An unknown format selects nothing and names get ".txt" until a pick.
      {R"({"name": "p", "type": "pick_and_place", "output_format": "xml", "filename_format": "p"})", false, false,
       "rdbCSV", "csv", ".csv"},
      {R"({"name": "Pick and Place", "type": "pick_and_place", "output_format": "txt",
           "filename_format": "%ASSEMBLYPREFIX/PnP_%N_%BOARDSIDE"})",
       false, true, "rdbCSV", "csv", ".csv"},
      {R"({"name": "p", "type": "pick_and_place", "output_format": "CSV", "filename_format": "p"})", true, false,
       "rdbText", "txt", ".txt"},
      // Without a template the field stays empty and the key stays missing.
      {R"({"name": "p", "type": "pick_and_place", "output_format": "txt"})", false, true, "rdbText", "txt", ".txt"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.output);
    const QJsonObject output = Json(c.output);
    // Connected before Show, because the load itself has to send the template for resolution.
    auto names = Spy(window.window, &CAMExportWidget::RequestFileNameResolution);
    Job* item = Show(output);
    EXPECT_EQ(Find<QRadioButton>("rdbCSV")->isChecked(), c.csvChecked);
    EXPECT_EQ(Find<QRadioButton>("rdbText")->isChecked(), c.textChecked);
    EXPECT_EQ(Shown("leName"), output.value("name").toString());
    // A missing key reads as an empty string, so the case without a template expects an empty
    // field and, below, a request with an empty template.
    EXPECT_EQ(Shown("leFilename"), output.value("filename_format").toString());
    ASSERT_FALSE(names->empty());
    EXPECT_EQ(std::get<0>(names->back()), output.value("filename_format").toString());
    // The format "CSV" checks the button but must stay in capitals in the item; only a pick
    // replaces it with the pane's own spelling.
    EXPECT_EQ(Compact(item->GetJson()), Compact(output));

    // The answer still holds %BOARDSIDE, since filling in the side is the pane's part.
    emit window->FileNameResolutionSolved(QStringLiteral("out/PnP_demo_%BOARDSIDE"));
    // This is the extension before the click. The unknown "xml" checks neither button and falls
    // under ".txt".
    EXPECT_TRUE(Shown("leFrontFilename").endsWith(c.csvChecked ? "_front.csv" : "_front.txt"));

    // Drops the requests of the load, so that the size checked below is that of the click alone.
    names->clear();
    Find<QRadioButton>(c.click)->click();
    EXPECT_EQ(item->GetJson().value("output_format").toString(), QLatin1String(c.stored));
    ASSERT_EQ(names->size(), 1u);
    EXPECT_EQ(std::get<0>(names->back()), output.value("filename_format").toString());
    emit window->FileNameResolutionSolved(QStringLiteral("out/PnP_demo_%BOARDSIDE"));
    EXPECT_EQ(Shown("leFrontFilename"), QStringLiteral("out/PnP_demo_front") + c.extension);
    EXPECT_EQ(Shown("leBackFilename"), QStringLiteral("out/PnP_demo_back") + c.extension);
    // Neither the load nor the pick may create the template key in an output that came without it.
    EXPECT_EQ(item->GetJson().contains("filename_format"), output.contains("filename_format"));
  }
}

TEST_F(PickAndPlacePane, SideNamesReplaceOnlyTheExactPlaceholder)
{
  struct tCase {
    const char* resolved;
    const char* front;
    const char* back;
  };
  // The placeholder is matched with its case and replaced wherever it occurs, so
  // "%BOARDSIDE/%BOARDSIDE" gives "front/front.txt". Without it both sides get the same name, and
  // an empty answer leaves just the extension.
  const tCase cases[] = {
      {"CAMOutputs/Assembly/PnP_demo_%BOARDSIDE", "CAMOutputs/Assembly/PnP_demo_front.txt",
       "CAMOutputs/Assembly/PnP_demo_back.txt"},
      {"CAMOutputs/Assembly/placement", "CAMOutputs/Assembly/placement.txt", "CAMOutputs/Assembly/placement.txt"},
      {"p_%boardside", "p_%boardside.txt", "p_%boardside.txt"},
      {"%BOARDSIDE/%BOARDSIDE", "front/front.txt", "back/back.txt"},
      {"", ".txt", ".txt"},
  };
  Show(Json(PickAndPlaceDetailWidget::DefaultJobJson().toUtf8().constData()));
  for (const tCase& c : cases) {
    // The answer alone fills both fields; no edit or new selection is needed between the cases.
    emit window->FileNameResolutionSolved(QLatin1String(c.resolved));
    EXPECT_EQ(Shown("leFrontFilename"), QLatin1String(c.front)) << c.resolved;
    EXPECT_EQ(Shown("leBackFilename"), QLatin1String(c.back)) << c.resolved;
  }
  // Without an item the extension is that of text.
  window->GetPickAndPlacePane()->ClearJob();
  emit window->FileNameResolutionSolved(QStringLiteral("x"));
  EXPECT_EQ(Shown("leFrontFilename"), QStringLiteral("x.txt"));
}

TEST_F(PickAndPlacePane, EditsGoToTheItemAtOnceAndExportAsksForThisOutput)
{
  Job* item = Show(Json(PickAndPlaceDetailWidget::DefaultJobJson().toUtf8().constData()));
  auto names = Spy(window.window, &CAMExportWidget::RequestFileNameResolution);
  Find<QLineEdit>("leName")->setFocus();
  // Qt sends textEdited for typing and not for setText, so the test emits it. This passes the new
  // name to the pane without changing the field's own text.
  emit Find<QLineEdit>("leName")->textEdited(QStringLiteral("Placement"));
  EXPECT_EQ(item->GetJson().value("name").toString(), QStringLiteral("Placement"));
  // The tree row must follow the name at once, without a new selection.
  EXPECT_EQ(item->text(0), QStringLiteral("Placement"));
  EXPECT_TRUE(names->empty());

  // The template is stored keystroke by keystroke and resolved each time.
  Find<QLineEdit>("leFilename")->setText(QStringLiteral("%ASSEMBLYPREFIX/pp_%BOARDSIDE"));
  EXPECT_EQ(item->GetJson().value("filename_format").toString(), QStringLiteral("%ASSEMBLYPREFIX/pp_%BOARDSIDE"));
  ASSERT_FALSE(names->empty());
  EXPECT_EQ(std::get<0>(names->back()), QStringLiteral("%ASSEMBLYPREFIX/pp_%BOARDSIDE"));

  int exports = 0;
  QObject::connect(window->GetPickAndPlacePane(), &PickAndPlaceDetailWidget::RequestProcessJobDetails,
                   [&exports] { ++exports; });
  Find<QPushButton>("btnExportFile")->click();
  EXPECT_EQ(exports, 1);

  // Edits with no item bound are stored nowhere.
  const QString before = Compact(item->GetJson());
  // Unbinds the pane, but the item stays in the window and is bound again below.
  window->GetPickAndPlacePane()->ClearJob();
  emit Find<QLineEdit>("leName")->textEdited(QStringLiteral("Lost"));
  Find<QRadioButton>("rdbCSV")->click();
  EXPECT_EQ(Compact(item->GetJson()), before);
  EXPECT_EQ(item->text(0), QStringLiteral("Placement"));

  // Binding directly loads the item.
  window->GetPickAndPlacePane()->SetJobItem(dynamic_cast<TWIPickAndPlaceJobDetail*>(item));
  EXPECT_EQ(Shown("leName"), QStringLiteral("Placement"));
}

TEST_F(PickAndPlacePane, FormMatchesTheDesign)
{
  Show(Json(PickAndPlaceDetailWidget::DefaultJobJson().toUtf8().constData()));
  PickAndPlaceDetailWidget* pane = window->GetPickAndPlacePane();
  EXPECT_TRUE(Find<QLineEdit>("leFrontFilename")->isReadOnly());
  EXPECT_TRUE(Find<QLineEdit>("leBackFilename")->isReadOnly());
  EXPECT_FALSE(Find<QLineEdit>("leFilename")->isReadOnly());
  EXPECT_FALSE(Find<QLineEdit>("leName")->isReadOnly());
  EXPECT_EQ(Find<QRadioButton>("rdbCSV")->toolTip(),
            QStringLiteral("Character Separated Value list uses semicolon as the delimiter"));
  EXPECT_EQ(Find<QRadioButton>("rdbText")->toolTip(), QStringLiteral("Tab separated list"));
  const QString tip = Find<QLineEdit>("leFilename")->toolTip();
  // Matched character by character, with the spaces inside the markup, so even a change that
  // renders the same fails here.
  EXPECT_TRUE(tip.startsWith("<html><head / ><body><p><span style = \" font-weight:600;\">Filename</span>")) << qPrintable(tip);
  EXPECT_TRUE(tip.contains("%ASSEMBLYPREFIX: The prefix as specified in the assembly output section<br/>%BOARDSIDE: "
                           "Front/Back side<br/>"));
  for (const char* label : {"lblName", "label_2", "label", "label_3"})
    EXPECT_NE(pane->findChild<QWidget*>(QLatin1String(label)), nullptr) << label;
  // Found as a plain QWidget, which has no title function, so the title is read as a property.
  EXPECT_EQ(pane->findChild<QWidget*>("gbOutput")->property("title").toString(), QStringLiteral("Ouput Type"));
  // Fills both side names first, so that the picture shows them as in use.
  emit window->FileNameResolutionSolved(QStringLiteral("CAMOutputs/Assembly/PnP_cam-demo_%BOARDSIDE"));
  pane->resize(772, 465);
  const QImage shot = SaveScreenshot(pane, QStringLiteral("cam_pick_and_place_pane"));
  EXPECT_FALSE(shot.isNull());
}

}  // namespace PickAndPlacePaneTest
