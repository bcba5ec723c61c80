// The DXF pane of the CAM window: an output loaded into its controls without writing,
// the layer organisation picked and stored, the name and template edits.
#include "../camwindow_fixture.h"

#include "cam_ui/UI/dxfjobdetailswidget.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QValidator>

namespace DxfPaneTest {
using namespace CamWindowTest;

// Runs the DXF pane inside a real window: an output is added and selected, which loads it into the
// pane, and the controls are then worked by object name. User actions are imitated by sending the
// signals that Qt sends for them. Each test compares the JSON of the output with what the controls
// show, and watches the window for requests to resolve the file name.
class DxfPane : public ::testing::Test {
protected:
  Job* Show(const QJsonObject& output)
  {
    Job* item = window->AddDxfOutput(output);
    EXPECT_NE(item, nullptr);
    window->SelectJobItem(item);
    return item;
  }
  template <typename Control> Control* Find(const char* name) const
  {
    Control* control = window->GetDxfPane()->findChild<Control*>(QLatin1String(name));
    // An EXPECT is used because ASSERT macros need a function that returns void; a missing control
    // is reported here, but null is still returned.
    EXPECT_NE(control, nullptr) << name;
    return control;
  }
  void Pick(int index)
  {
    auto* box = Find<QComboBox>("cbOrganizeBy");
    box->setCurrentIndex(index);
    // setCurrentIndex does not send activated, which Qt keeps for choices by the user, so the
    // signal is sent by hand after the index has changed.
    emit box->activated(index);
  }

  cCamWindow window;
};

TEST_F(DxfPane, LoadingShowsTheOutputAndPicksStoreTheFlag)
{
  struct tCase {
    const char* output;
    const char* shown;
    int pick;
    bool stored;
  };
  // The flag true stands for the second entry. In the third row the pick repeats the entry already
  // shown and still writes the missing flag as false. In the last, the text "yes" is no boolean
  // and shows as off until the pick replaces it with true.
  const tCase cases[] = {
      {R"({"name": "dxf", "signals_on_individual_layers": false, "filename_format": "%DRAWINGPREFIX/%N.dxf", "type": "DXF"})",
       "Layers", 1, true},
      {R"({"name": "d", "signals_on_individual_layers": true, "filename_format": "d.dxf", "type": "DXF"})",
       "Signals And Layers", 0, false},
      {R"({"name": "d", "filename_format": "d.dxf", "type": "DXF"})", "Layers", 0, false},
      {R"({"name": "d", "signals_on_individual_layers": "yes", "filename_format": "d.dxf", "type": "DXF"})",
       "Layers", 1, true},
  };
  for (const tCase& c : cases) {
    const QJsonObject output = Json(c.output);
    // Watching starts before the output is shown, so the request made by loading is caught.
    auto names = Spy(window.window, &CAMExportWidget::RequestFileNameResolution);
    Job* item = Show(output);
    EXPECT_EQ(Find<QComboBox>("cbOrganizeBy")->currentText(), QLatin1String(c.shown)) << c.output;
    EXPECT_EQ(Find<QLineEdit>("leName")->text(), output.value("name").toString());
    EXPECT_EQ(Find<QLineEdit>("leFilename")->text(), output.value("filename_format").toString());
    ASSERT_FALSE(names->empty());
    EXPECT_EQ(std::get<0>(names->back()), output.value("filename_format").toString());
    // Loading writes nothing, not even a missing or odd flag.
    EXPECT_EQ(Compact(item->GetJson()), Compact(output)) << c.output;
    Pick(c.pick);
    EXPECT_EQ(item->GetJson().value("signals_on_individual_layers"), QJsonValue(c.stored)) << c.output;
    // Loads the pane anew from the JSON, so the index proves that the stored flag reads back.
    window->SelectJobItem(item);
    EXPECT_EQ(Find<QComboBox>("cbOrganizeBy")->currentIndex(), c.stored ? 1 : 0);
  }
  // Both sides are parsed first, so spacing and key order do not count. The first row must stay
  // equal to the pane's default output.
  EXPECT_EQ(Compact(Json(DxfJobDetailsWidget::DefaultJson().toUtf8().constData())), Compact(Json(cases[0].output)));
}

TEST_F(DxfPane, EditsWriteAndOnlyTheTemplateResolvesAgain)
{
  Job* item = Show(Json(DxfJobDetailsWidget::DefaultJson().toUtf8().constData()));
  // Started after the output is shown, so requests made by loading are not counted.
  auto names = Spy(window.window, &CAMExportWidget::RequestFileNameResolution);
  emit Find<QLineEdit>("leName")->textEdited(QStringLiteral("Outline"));
  EXPECT_EQ(item->GetJson().value("name").toString(), QStringLiteral("Outline"));
  EXPECT_EQ(item->text(0).contains(QStringLiteral("Outline")), true);
  // In this pane a new name does not ask for the file name again; an edit of the template below
  // does.
  EXPECT_TRUE(names->empty());
  emit Find<QLineEdit>("leFilename")->textEdited(QStringLiteral("%NAME.dxf"));
  EXPECT_EQ(item->GetJson().value("filename_format").toString(), QStringLiteral("%NAME.dxf"));
  ASSERT_EQ(names->size(), 1u);
  EXPECT_EQ(std::get<0>(names->back()), QStringLiteral("%NAME.dxf"));
  // An empty name is complete and stored as it is.
  QString empty;
  // validate takes its text and position by reference and may change them, so both have to be
  // variables.
  int position = 0;
  EXPECT_EQ(Find<QLineEdit>("leName")->validator()->validate(empty, position), QValidator::Acceptable);
  QString slash = QStringLiteral("a/b");
  EXPECT_EQ(Find<QLineEdit>("leName")->validator()->validate(slash, position), QValidator::Invalid);
  emit Find<QLineEdit>("leName")->textEdited(QString());
  // The key stays with an empty text; it is not removed.
  EXPECT_EQ(item->GetJson().value("name"), QJsonValue(QString()));
}

TEST_F(DxfPane, ClearingKeepsTheLastResolutionAndDetachedEditsChangeNothing)
{
  Job* item = Show(Json(DxfJobDetailsWidget::DefaultJson().toUtf8().constData()));
  EXPECT_TRUE(Find<QPushButton>("btnExportFile")->isEnabled());
  // The answer of the window fills the resolution field, so there is something to keep when the
  // job is cleared.
  emit window->FileNameResolutionSolved(QStringLiteral("CAMOutputs/Drawings/demo.dxf"));
  window->GetDxfPane()->ClearJob();
  EXPECT_TRUE(Find<QLineEdit>("leName")->text().isEmpty());
  EXPECT_TRUE(Find<QLineEdit>("leFilename")->text().isEmpty());
  EXPECT_EQ(Find<QComboBox>("cbOrganizeBy")->currentText(), QStringLiteral("Layers"));
  EXPECT_FALSE(Find<QPushButton>("btnExportFile")->isEnabled());
  // ClearJob empties the name and the template, resets the list and disables the export button,
  // but leaves the last resolved path on view.
  EXPECT_EQ(Find<QLineEdit>("leFilePathResolution")->text(), QStringLiteral("CAMOutputs/Drawings/demo.dxf"));
  // Taken after clearing; the pick and both edits that follow must not reach the output that was
  // shown before.
  const QString before = Compact(item->GetJson());
  Pick(1);
  emit Find<QLineEdit>("leName")->textEdited(QStringLiteral("x"));
  emit Find<QLineEdit>("leFilename")->textEdited(QStringLiteral("x.dxf"));
  EXPECT_EQ(Compact(item->GetJson()), before);
}

}  // namespace DxfPaneTest
