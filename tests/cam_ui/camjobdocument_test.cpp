// The job document of the CAM processor window: a job turned into the tree and back,
// its units, description and export type, what counts as a change, the stamp of saved
// and single exports, and what each request to the controller carries.
#include "camwindow_fixture.h"

#include "cam_ui/UI/gerberjobdetailswidget.h"
#include "cam_ui/UI/treewidgetitem/detail/twigerberjobdetail.h"
#include "cam_ui/descriptioneditor.h"
#include "dialog_driver.h"
#include "output/menuplot.h"
#include "u_ctrl/textbrowser.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>

#include <cstdlib>
#include <functional>

namespace CamJobDocumentTest {

using namespace CamWindowTest;

// Reads the output_type of each top-level group, in the order of the array. An element that is no
// object is not skipped but gives an empty string, so the list is as long as the array, and a
// comparison with it also counts the groups. A job without "outputs" gives an empty list.
QStringList GroupTypes(const QJsonObject& job)
{
  QStringList types;
  for (const QJsonValue& group : job.value(QLatin1String("outputs")).toArray())
    types << group.toObject().value(QLatin1String("output_type")).toString();
  return types;
}

// The order in which GetCamJob() writes the groups, whatever order the loaded job had. Comparing
// GroupTypes() with the whole list also shows that a group the job lacks is still written: the
// second job below has drill groups alone and comes back with four types. Code that picks a group
// by its index, such as [3] for the drawings, relies on this order.
const QStringList fixedOrder = {"gerber", "drill", "assembly", "drawing"};

// Loads jobs whose groups are out of order, doubled or unknown, and compares the drill group of
// the tree with the job that is written back. Drill is the group looked at because all three jobs
// have one.
TEST(CamJobRoundTrip, GroupsAsTheFileHasThem)
{
  struct tCase {
    const char* what;
    const char* job;
    QStringList drill; // tree texts of the drill group
    const char* drillPrefix;
  };
  // In the last job "Drill" is unknown because of its capital letter, and the 7 is no object at
  // all. Neither may keep the proper drill group after the first from being read, so the prefix
  // has to be "kept" and the group empty.
  const std::vector<tCase> cases = {
      {"drawing, gerber, drill",
       R"({"units": "metric", "outputs": [
           {"output_type": "drawing", "filename_prefix": "D", "outputs": [{"type": "DXF", "name": "Outline"}]},
           {"output_type": "gerber", "filename_prefix": "G", "outputs": [{"type": "gerber_layer", "name": "Top"}]},
           {"output_type": "drill", "filename_prefix": "X", "outputs": [{"type": "autodrills", "name": "Auto"}]}]})",
       {"Auto"},
       "X"},
      {"two drill groups: the second wins",
       R"({"outputs": [
           {"output_type": "drill", "filename_prefix": "first", "outputs": [{"type": "excellon", "name": "One"}]},
           {"output_type": "drill", "filename_prefix": "second", "outputs": [{"type": "autodrills", "name": "Two"}]}]})",
       {"Two"},
       "second"},
      {"an unknown group is dropped",
       R"({"outputs": [{"output_type": "Drill", "filename_prefix": "lost", "outputs": [{"type": "excellon"}]},
                       {"output_type": "drill", "filename_prefix": "kept", "outputs": []}, 7]})",
       {},
       "kept"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    cCamWindow window;
    window.Load(Json(c.job));
    EXPECT_EQ(window.Texts(CamItemDrillContainer), c.drill);
    EXPECT_EQ(window->GetDrillPrefix(), QLatin1String(c.drillPrefix));
    const QJsonObject written = window->GetCamJob();
    EXPECT_EQ(GroupTypes(written), fixedOrder);
    // The first job was loaded as drawing, gerber, drill and is written as gerber, drill,
    // assembly, drawing. That reordering must not count as a change, or a job would look modified
    // as soon as it is opened.
    EXPECT_FALSE(window->IsJobModified(written));
    // The text that later checks compare with is already without the dropped group. If it still
    // held "lost", the tree could never match it again.
    EXPECT_FALSE(window->GetSavedJobText().contains(QLatin1String("lost")));
  }
}

TEST(CamJobRoundTrip, GroupHeadersSurviveAJobWithoutThem)
{
  // One window takes both jobs, because the point is what the second load leaves behind. The
  // assembly prefix was set by the first job and stays, while its BOM output goes. The other three
  // prefixes were set by neither job, so they show the window's defaults.
  cCamWindow window;
  window.Load(Json(R"({"outputs": [{"output_type": "assembly", "filename_prefix": "Out/Asm",
                                    "outputs": [{"type": "bom", "name": "BOM"}]}]})"));
  window.Load(Template(QStringLiteral("template_empty.cam")));
  EXPECT_EQ(window->GetAssemblyPrefix(), QStringLiteral("Out/Asm"));
  EXPECT_TRUE(window.Children(CamItemAssemblyContainer).isEmpty());
  EXPECT_EQ(window->GetGerberPrefix(), QStringLiteral("CAMOutputs/GerberFiles"));
  EXPECT_EQ(window->GetDrillPrefix(), QStringLiteral("CAMOutputs/DrillFiles"));
  EXPECT_EQ(window->GetDrawingPrefix(), QStringLiteral("CAMOutputs/DrawingFiles"));
}

TEST(CamJobRoundTrip, OutputsTheEditorDoesNotKnowAreNamedWhenLeftOut)
{
  cCamWindow window;
  window.Load(Json(R"({"outputs": [{"output_type": "assembly",
      "outputs": [{"type": "bom", "name": "BOM"}, {"type": "netlist", "name": "Nets"}, {"name": "untyped"}]}]})"));
  // The known output is kept although its neighbours are refused, so one bad entry does not cost
  // the group. The refused ones are reported in file order, joined by "; ", and an output without
  // a type shows as empty parentheses.
  EXPECT_EQ(window.Texts(CamItemAssemblyContainer), QStringList{"BOM"});
  EXPECT_EQ(window->statusBar()->currentMessage(),
            QStringLiteral("Invalid output type (netlist); Invalid output type ()"));
  // The next job that leaves nothing out says nothing of it.
  window.Load(Template(QStringLiteral("template_2_layer.cam")));
  EXPECT_EQ(window->statusBar()->currentMessage(), QStringLiteral("Ready"));
}

// The header is compared with its letter case: "Metric" and "mm" match no entry, so the box stays
// on imperial and the converter is not asked.
TEST(CamJobDocument, UnitsOfTheJobChooseTheEntryOnlyWhenTheyMatchIt)
{
  struct tCase {
    const char* units;
    const char* shown;
    const char* current;
    int requests;
  };
  const std::vector<tCase> cases = {
      {"metric", "metric", "metric", 1},
      {"imperial", "imperial", "imperial", 1},
      {"Metric", "imperial", "imperial", 0},
      {"mm", "imperial", "imperial", 0},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.units);
    cCamWindow window;
    // The spy is set before the load, since the request counted here is made while the job is
    // loaded.
    auto requests = Spy(window.window, &CAMExportWidget::RequestUnitConverter);
    QJsonObject job = Json(R"({"outputs": [{"output_type": "gerber", "outputs": [
        {"type": "gerber_layer", "name": "Top", "advanced_options": {"offset_x": 25.4}}]}]})");
    job.insert(QStringLiteral("units"), QLatin1String(c.units));
    window.Load(job);
    EXPECT_EQ(window.Form().cmbUnits->currentData().toString(), QLatin1String(c.shown));
    EXPECT_EQ(window->GetCurrentUnits(), QLatin1String(c.current));
    ASSERT_EQ(int(requests->size()), c.requests);
    // The request names the same unit twice, as source and as target, so the converter has nothing
    // to change.
    if (c.requests)
      EXPECT_EQ(std::get<0>(requests->back()), std::get<1>(requests->back()));
    // Loading converts nothing, and the header keeps the units as loaded.
    auto* top = dynamic_cast<TWIGerberJobDetail*>(window.Children(CamItemGerberContainer).at(0));
    // A conversion would show at once: 25.4 mm is 1 inch, so a load that converted would not leave
    // 25.4 in place.
    EXPECT_DOUBLE_EQ(top->GetOffsetX(), 25.4);
    // A header that matches no entry is written back as it was read. The job with "mm" therefore
    // keeps "mm" although the box shows imperial.
    EXPECT_EQ(window->GetCamJob().value(QLatin1String("units")).toString(), QLatin1String(c.units));
  }
}

// Goes through the entries in an order that matters: first the one already shown, then imperial,
// then back to metric. 25.4 mm becomes 1 in and -12.7 mm becomes -0.5 in, and the way back has to
// give the first values again, so an error that adds up over two conversions would show.
TEST(CamJobDocument, ChoosingUnitsConvertsEveryOutputAndRefreshesThePanes)
{
  cCamWindow window;
  window.Load(Json(R"({"units": "metric", "outputs": [{"output_type": "gerber", "outputs": [
      {"type": "gerber_layer", "name": "Top", "advanced_options": {"offset_x": 25.4, "offset_y": -12.7}}]}]})"));
  auto* top = dynamic_cast<TWIGerberJobDetail*>(window.Children(CamItemGerberContainer).at(0));
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->GetUnit(), QStringLiteral("mm"));
  QComboBox* units = window.Form().cmbUnits;
  struct tStep {
    int entry;
    const char* header;
    double x, y;
    const char* unit;
  };
  // The entry shown already converts nothing.
  const std::vector<tStep> steps = {
      {1, "metric", 25.4, -12.7, "mm"}, {0, "imperial", 1, -0.5, "in"}, {1, "metric", 25.4, -12.7, "mm"}};
  for (const tStep& step : steps) {
    SCOPED_TRACE(step.header);
    units->setCurrentIndex(step.entry);
    // QComboBox emits activated() only when a user chooses an entry, not on setCurrentIndex(). The
    // test sends it by hand, after the index is set, so that a slot reading the box finds the new
    // entry.
    emit units->activated(step.entry);
    EXPECT_EQ(window->GetCamJob().value(QLatin1String("units")).toString(), QLatin1String(step.header));
    EXPECT_NEAR(top->GetOffsetX(), step.x, 1e-9);
    EXPECT_NEAR(top->GetOffsetY(), step.y, 1e-9);
    EXPECT_EQ(top->GetUnit(), QLatin1String(step.unit));
    // The pane of the current output shows it again.
    EXPECT_EQ(window->GetGerberPane()->GetJob(), top);
    EXPECT_FALSE(window->GetGerberPane()->isHidden());
  }
}

TEST(CamJobDocument, AZipJobChecksTheBoxAndAsksForAnArchive)
{
  cCamWindow window;
  window.Load(Json(R"({"output_type": "ZIP", "outputs": []})"));
  EXPECT_TRUE(window.Form().cbExportAsZIP->isChecked());
  // An archive and an export to the project folder exclude each other here, so loading a ZIP job
  // also switches the other box off.
  EXPECT_FALSE(window.Form().cbExportToProjectDirectory->isEnabled());
  auto runs = Spy(window.window, &CAMExportWidget::RequestProcessJob);
  // The board is announced before the button is used, since click() does nothing on a disabled
  // button and no request would be seen.
  emit window->NewBoardLoaded();
  window.Form().btnProcess_Job->click();
  ASSERT_EQ(runs->size(), 1u);
  // The second value of the request is the archive flag. It has to agree with the output_type in
  // the job beside it, which is "ZIP" here and "directory" once the box has been clicked.
  EXPECT_TRUE(std::get<1>(runs->back()));
  EXPECT_EQ(std::get<0>(runs->back()).value(QLatin1String("output_type")).toString(), QStringLiteral("ZIP"));
  // Only a click rewrites the header.
  window.Form().cbExportAsZIP->click();
  window.Form().btnProcess_Job->click();
  ASSERT_EQ(runs->size(), 2u);
  EXPECT_FALSE(std::get<1>(runs->back()));
  EXPECT_EQ(std::get<0>(runs->back()).value(QLatin1String("output_type")).toString(),
            QStringLiteral("directory"));

  // Any other export type leaves the box as the reset left it.
  window.Load(Json(R"({"output_type": "directory", "outputs": []})"));
  EXPECT_FALSE(window.Form().cbExportAsZIP->isChecked());
}

// The language of the user interface is tried first, then English. An empty text counts as none:
// with "DE" empty the window shows the English text and takes EN as the language to edit.
TEST(CamJobDocument, TheDescriptionInTheLanguageOfTheUserInterfaceElseInEnglish)
{
  struct tCase {
    const char* what;
    const char* description;
    const char* shown;
    const char* language;
  };
  const std::vector<tCase> cases = {
      {"German and English", R"({"EN": "<b>English</b>", "DE": "<b>Deutsch</b>"})", "Deutsch", "DE"},
      {"English only", R"({"EN": "<b>English</b>"})", "English", "EN"},
      {"an empty German text", R"({"DE": "", "EN": "English"})", "English", "EN"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    cCamWindow window;
    // Set before the load, because the load chooses the text and its language. Changing the
    // setting later does not touch a description that is already shown.
    window->SetUiLanguage(QStringLiteral("DE"));
    QJsonObject job = Json(R"({"outputs": []})");
    job.insert(QStringLiteral("description"), Json(c.description));
    window.Load(job);
    EXPECT_EQ(window.Form().tbJobDescription->toPlainText(), QLatin1String(c.shown));
    EXPECT_EQ(window->GetDescriptionLanguage(), QLatin1String(c.language));
    EXPECT_TRUE(window.Form().btnEditDescription->isEnabled());

    // The editor opens on that language and hands the whole object back.
    cModalDriver driver;
    // Queued before the click, because the dialog is modal and the click returns only after it has
    // closed. An ASSERT in here leaves the handler alone, not the test.
    driver.Queue([&c](QWidget* dialog) {
      auto* editor = qobject_cast<DescriptionEditor*>(dialog);
      ASSERT_NE(editor, nullptr);
      EXPECT_EQ(editor->windowTitle(), QStringLiteral("Edit Description"));
      auto* languages = editor->findChild<QComboBox*>(QStringLiteral("cbLanguage"));
      auto* input = editor->findChild<QTextEdit*>(QStringLiteral("teDescriptionInput"));
      ASSERT_NE(languages, nullptr);
      ASSERT_NE(input, nullptr);
      EXPECT_EQ(languages->currentData().toString(), QLatin1String(c.language));
      EXPECT_TRUE(input->toPlainText().contains(QLatin1String(c.shown)));
      // The text is typed as HTML source. It has to reach the job with its tags, while the window
      // shows it rendered, as "Neu" without them.
      input->setPlainText(QStringLiteral("<i>Neu</i>"));
      ClickButton(dialog, QStringLiteral("OK"));
    });
    window.Form().btnEditDescription->click();
    EXPECT_EQ(driver.Handled(), 1);
    const QJsonObject description = window->GetCamJob().value(QLatin1String("description")).toObject();
    EXPECT_EQ(description.value(QLatin1String(c.language)).toString(), QStringLiteral("<i>Neu</i>"));
    // The count shows that no other language was lost or added: two for the first job, one for the
    // second, and still two for the third, whose empty German entry stays.
    EXPECT_EQ(description.size(), Json(c.description).size());
    EXPECT_EQ(window.Form().tbJobDescription->toPlainText(), QStringLiteral("Neu"));
  }
}

// A job someone hands over may name any file as a picture of its description, or as
// its style sheet: the job window and the description editor's preview read a file
// beyond the bound no more than the program's other text browsers do, and show the text.
TEST(CamJobDocument, TheDescriptionsPicturesAreReadOnlyFromBoundedFiles)
{
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString large = folder.filePath(QStringLiteral("large.png"));
  {
    QFile file(large);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // resize() makes a file of 20 MiB (20971520 bytes) without writing data. The enclosing block
    // closes it before anything tries to read it.
    ASSERT_TRUE(file.resize(20 * 1024 * 1024));
  }
  // arg() replaces both places of %1, so the same file is named as style sheet and as picture, and
  // one document tests both kinds of resource.
  const QString html = QStringLiteral("<html><head><link rel=\"stylesheet\" type=\"text/css\" href=\"%1\"></head>"
                                      "<body><b>Job</b> <img src=\"%1\"></body></html>")
                         .arg(large);
  cCamWindow window;
  window->SetUiLanguage(QStringLiteral("EN"));
  QJsonObject job = Json(R"({"outputs": []})");
  job.insert(QStringLiteral("description"), QJsonObject{{QStringLiteral("EN"), html}});
  window.Load(job);
  DescriptionEditor editor;
  editor.SetDescription(QStringLiteral("EN"), QJsonObject{{QStringLiteral("EN"), html}});
  // The job window and the editor each have a text browser of their own, so the bound has to hold
  // in both.
  QTextBrowser* const shown[] = {window.Form().tbJobDescription,
                                 editor.findChild<QTextBrowser*>(QStringLiteral("tbDescriptionOutput"))};
  for (QTextBrowser* browser : shown) {
    ASSERT_NE(browser, nullptr);
    SCOPED_TRACE(browser->objectName().toStdString());
    // A refused file must not cost the text: the description is still laid out and begins with its
    // bold word.
    EXPECT_TRUE(browser->toPlainText().startsWith(QStringLiteral("Job"))) << browser->toPlainText().toStdString();
    for (const int type : {int(QTextDocument::ImageResource), int(QTextDocument::StyleSheetResource)})
      EXPECT_EQ(browser->document()->resource(type, QUrl::fromLocalFile(large)).toByteArray().size(), 0) << type;
  }
}

TEST(CamJobDocument, ADescriptionThatIsNoObjectShowsNothingAndKeepsTheLanguage)
{
  cCamWindow window;
  window->SetUiLanguage(QStringLiteral("EN"));
  window.Load(Json(R"({"description": {"EN": "first"}, "outputs": []})"));
  // The user interface changes to German between the loads. The language still has to be EN
  // afterwards, which shows that neither the new setting nor a description without languages
  // replaces the one of the job before.
  window->SetUiLanguage(QStringLiteral("DE"));
  window.Load(Json(R"({"description": "plain", "outputs": []})"));
  EXPECT_TRUE(window.Form().tbJobDescription->toPlainText().isEmpty());
  EXPECT_EQ(window->GetDescriptionLanguage(), QStringLiteral("EN"));
  // The button stays usable, so a description can be written for a job that has no readable one.
  EXPECT_TRUE(window.Form().btnEditDescription->isEnabled());
}

// Runs one modification check as the timer does.
void Check(cCamWindow& window)
{
  // The slot is called by its name through the meta-object, on the same thread, so the check is
  // done when this returns and no test has to wait for the timer.
  QMetaObject::invokeMethod(window.window, "OnRequestCheckModifications");
}

// Changes an output in the tree, runs one check and looks at the button and the actions. Two
// questions are kept apart: whether the job differs from the saved one, and whether the place it
// came from may be written. Both a template and a system example can be modified, yet only "save
// as" is offered for them.
TEST(CamJobDocument, ChangesCountWithoutLetterCaseAndSaveOnlyWhereTheJobMayBeWritten)
{
  struct tCase {
    const char* what;
    const char* path;
    const char* newName;
    bool modified;
    bool saveEnabled;
  };
  // Read from a window made for this one line; the string is kept after that window is gone.
  const QString examples = cCamWindow()->GetExamplesDirectory();
  const std::vector<tCase> cases = {
      {"unchanged", "/jobs/job.cam", "Top Copper", false, false},
      {"letter case only", "/jobs/job.cam", "TOP COPPER", false, false},
      {"a letter", "/jobs/job.cam", "Top Coppex", true, true},
      {"a built-in template", ":/cam/job_templates/template_2_layer.cam", "Top Coppex", true, false},
      {"a system example", nullptr, "Top Coppex", true, false},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    cCamWindow window;
    // A case without a path stands for the examples directory. The file is put one folder deeper,
    // so that folders below it count as examples as well.
    const QString path = c.path ? QString::fromLatin1(c.path) : examples + QStringLiteral("/sub/job.cam");
    window.Load(Template(QStringLiteral("template_2_layer.cam")), path);
    Job* top = window.Children(CamItemGerberContainer).at(0);
    ASSERT_EQ(top->text(0), QStringLiteral("Top Copper"));
    QJsonObject output = top->GetJson();
    output.insert(QStringLiteral("name"), QLatin1String(c.newName));
    // The edit goes straight into the tree item and past the panes, so only the comparison of the
    // written job with the saved one can find it.
    top->SetJson(output);
    Check(window);
    EXPECT_EQ(window->IsJobModified(window->GetCamJob()), c.modified);
    // The colour follows the change alone. It also appears for the template and the example, where
    // the save action stays disabled.
    EXPECT_EQ(window.Form().btnSaveJob->styleSheet(),
              c.modified ? QStringLiteral("background-color:#CDEAF8;") : QString());
    EXPECT_EQ(window->GetSaveJobAction()->isEnabled(), c.saveEnabled);
    EXPECT_TRUE(window->GetSaveJobAsAction()->isEnabled());
  }
}

TEST(CamJobDocument, TheTimerChecksEveryHalfSecondAndValidatesOnlyAChangedJob)
{
  cCamWindow window;
  int checked = 0;
  QObject::connect(window.window, &CAMExportWidget::RequestCheckWarningDetail, window.window,
                   [&checked](JSONParser::IOutputParser&, const QJsonObject&) { ++checked; });
  window.Load(Template(QStringLiteral("template_2_layer.cam")));
  // A load validates each output once, and the signals counted so far give the size of one run.
  // All later numbers are multiples of it: one run from the load, a second from the first tick, a
  // third after the change.
  const int perRun = checked;
  ASSERT_GT(perRun, 0);
  // The first tick always validates; later ones only after a change.
  ASSERT_TRUE(ProcessEventsUntil([&]() { return checked == 2 * perRun; }));
  Job* top = window.Children(CamItemGerberContainer).at(0);
  QJsonObject output = top->GetJson();
  output.insert(QStringLiteral("name"), QStringLiteral("Changed"));
  top->SetJson(output);
  // Waits for the button to be coloured, since that is the work of the tick that finds the change.
  // Ticks without a change may come before it and must add nothing, so the count is then exactly
  // three runs.
  ASSERT_TRUE(ProcessEventsUntil([&]() { return !window.Form().btnSaveJob->styleSheet().isEmpty(); }));
  EXPECT_EQ(checked, 3 * perRun);
  // Stopped, the timer checks nothing.
  window->StopModificationCheck();
  top->SetJson(QJsonObject{{"type", "gerber_layer"}, {"name", "Again"}});
  // The condition never holds, so events run for the whole 700 ms, longer than the half second
  // between two ticks. A timer still running would have found the new name by then.
  ProcessEventsUntil([]() { return false; }, 700);
  EXPECT_EQ(checked, 3 * perRun);
}

// The form is checked first, down to the seconds and without a zone, and then the time itself.
// Without a zone it is read as local time, and a difference of less than a minute either way
// passes, so a slow test does not fail.
bool IsFreshStamp(const QJsonObject& job)
{
  const QString stamp = job.value(QLatin1String("timestamp")).toString();
  if (!QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d$"))
           .match(stamp)
           .hasMatch())
    return false;
  const QDateTime when = QDateTime::fromString(stamp, Qt::ISODate);
  return std::abs(when.secsTo(QDateTime::currentDateTime())) < 60;
}

TEST(CamJobDocument, RequestsCarryTheJobTheyAreFor)
{
  cCamWindow window;
  window->SetAuthorName(QStringLiteral("Ada Lovelace"));
  window->SetAuthorEmail(QStringLiteral("ada@example.org"));
  window.Load(Template(QStringLiteral("template_2_layer.cam")));
  emit window->NewBoardLoaded();
  auto runs = Spy(window.window, &CAMExportWidget::RequestProcessJob);
  auto saves = Spy(window.window, &CAMExportWidget::RequestSaveJsonFile);
  auto savesAs = Spy(window.window, &CAMExportWidget::RequestSaveJsonAsToFile);
  const QJsonObject loaded = Template(QStringLiteral("template_2_layer.cam"));
  // The author as the window has to write it, built from the two settings above. The template
  // brings an author of its own, which is why the two cases can be told apart.
  const QJsonObject author{{"email", "ada@example.org"}, {"name", "Ada Lovelace"}};

  // The whole job as loaded, with its own stamp and author.
  window.Form().btnProcess_Job->click();
  ASSERT_EQ(runs->size(), 1u);
  // Processing hands on the stamp that was loaded. Saving and single exports put a new one in, so
  // the same tree gives different headers depending on the request.
  EXPECT_EQ(std::get<0>(runs->back()).value(QLatin1String("timestamp")),
            loaded.value(QLatin1String("timestamp")));
  EXPECT_EQ(std::get<0>(runs->back()).value(QLatin1String("author")), loaded.value(QLatin1String("author")));
  EXPECT_EQ(std::get<2>(runs->back()), true);

  // Saves: the whole job, freshly stamped.
  window->GetSaveJobAction()->trigger();
  window->GetSaveJobAsAction()->trigger();
  for (const QJsonObject& saved : {std::get<0>(saves->back()), std::get<0>(savesAs->back())}) {
    EXPECT_TRUE(IsFreshStamp(saved)) << qPrintable(saved.value(QLatin1String("timestamp")).toString());
    EXPECT_EQ(saved.value(QLatin1String("author")).toObject(), author);
    // A save has all four groups, unlike the export of a single output below, which has one.
    EXPECT_EQ(GroupTypes(saved), fixedOrder);
  }

  // Export of one output or group: that alone, stamped, no archive, no legacy, no
  // project folder.
  struct tCase {
    const char* what;
    // The item is looked up when the case runs. Each call asks the tree again, so the table holds
    // no item pointers.
    std::function<QTreeWidgetItem*()> item;
    const char* group;
  };
  const std::vector<tCase> cases = {
      {"a Gerber output", [&]() { return window.Children(CamItemGerberContainer).at(2); }, "gerber"},
      {"the Gerber group", [&]() { return window.Group(CamItemGerberContainer); }, "gerber"},
      {"a pick-and-place output", [&]() { return window.Children(CamItemAssemblyContainer).at(1); },
       "assembly"},
      {"the drill group", [&]() { return window.Group(CamItemDrillContainer); }, "drill"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Emptied for each case, so that the count of one below is the request of this case.
    runs->clear();
    QTreeWidgetItem* item = c.item();
    window->SelectJobItem(item);
    window->GetExportAction()->trigger();
    ASSERT_EQ(runs->size(), 1u);
    const auto& [job, zip, legacy, projectDirectory] = runs->back();
    EXPECT_FALSE(zip || legacy || projectDirectory);
    EXPECT_TRUE(IsFreshStamp(job));
    EXPECT_EQ(job.value(QLatin1String("author")).toObject(), author);
    EXPECT_EQ(GroupTypes(job), QStringList{QLatin1String(c.group)});
    const QJsonArray outputs =
        job.value(QLatin1String("outputs")).toArray()[0].toObject().value(QLatin1String("outputs")).toArray();
    // An item with a parent is an output, and the job must hold just that one. A group has no
    // parent, and the job must hold its whole list.
    if (item->parent())
      EXPECT_EQ(outputs, QJsonArray{static_cast<Job*>(item)->GetJson()});
    else
      EXPECT_EQ(outputs, static_cast<Job*>(item)->GetJson().value(QLatin1String("outputs")).toArray());
    // Keeps the comparison above from passing with two empty lists.
    EXPECT_FALSE(outputs.isEmpty());
  }
  // A legacy section exports nothing of the JSON job.
  cPlotSectionInfo section;
  section.name = QStringLiteral("Top");
  section.device = QStringLiteral("GERBER_RS274X");
  window->SetLegacySections({section});
  Job* legacyGroup = window->RebuildLegacyGroup();
  window->SelectJobItem(legacyGroup->child(0));
  runs->clear();
  window->GetExportAction()->trigger();
  ASSERT_EQ(runs->size(), 1u);
  // The request is still made once for a legacy section, but its job has no outputs: sections are
  // not part of the JSON job.
  EXPECT_TRUE(std::get<0>(runs->back()).value(QLatin1String("outputs")).toArray().isEmpty());
}

TEST(CamJobDocument, WithoutASavedAuthorTheWindowsOwnIsWritten)
{
  cCamWindow window;
  // The job already has an author with a name and no address. The stamp replaces the whole object
  // instead of filling it up, and this window was given no author settings, so its built-in ones
  // appear.
  const QJsonObject stamped = window->StampJob(QJsonObject{{"author", QJsonObject{{"name", "Someone"}}}});
  EXPECT_EQ(stamped.value(QLatin1String("author")).toObject(),
            (QJsonObject{{"email", "support@velmonte.com"}, {"name", "Velmonte Kelvo"}}));
  EXPECT_TRUE(IsFreshStamp(stamped));
}

} // namespace CamJobDocumentTest
