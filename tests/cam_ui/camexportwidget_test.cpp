// The CAM processor window itself: its form, its declared signals and slots, the
// wiring of its controls, the states of the export switches and of processing, the
// keys, and pictures of the window with a job.
#include "camwindow_fixture.h"

#include "cam_ui/UI/gerberjobdetailswidget.h"
#include "cam_ui/UI/treewidgetitem/detail/twigerberjobdetail.h"
#include "application_sheet.h"
#include "dialog_driver.h"
#include "screenshot.h"
#include "popup_answer.h"
#include "u_ctrl/textbrowser.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMetaMethod>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>

#include <functional>

// Qt's own way of handing a key to the shortcut map before the widgets see it.
bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
                                  const QString& text = QString(), bool autorep = false, ushort count = 1);

namespace CamExportWidgetTest {

using namespace CamWindowTest;

// A key as the keyboard gives it to the active window: shortcuts first, then the
// focus widget.
void PressKeyOnWindow(QWidget* window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
  // focusWidget() is null while no child of the window has taken the focus. The window itself then
  // receives the key, so there is always a target.
  QWidget* target = window->focusWidget() ? window->focusWidget() : window;
  // A true result means that a shortcut took the key, so the press is not sent as well and one
  // stroke cannot act twice. Handing the press straight to the widget would go past the shortcut
  // map, and neither Return on btnProcess_Job nor Ctrl+S would be tried.
  if (!qt_sendShortcutOverrideEvent(target, 0, key, modifiers))
    PressKey(target, key, modifiers);
}

// Shortcuts with window scope are matched only in the active window, so tests that press keys call
// this first. The ASSERT leaves only this helper when it fails; the calling test runs on.
void Activate(CAMExportWidget* window)
{
  // Activation arrives through events and needs a shown window, hence showing first, then asking,
  // then waiting until Qt reports the window as active.
  window->show();
  QApplication::setActiveWindow(window);
  ASSERT_TRUE(ProcessEventsUntil([window]() { return QApplication::activeWindow() == window; }));
}

TEST(CamWindowForm, ControlsStartAsTheFormHasThem)
{
  cCamWindow window;
  Ui::CAMExportWidget& form = window.Form();
  EXPECT_EQ(window->objectName(), QStringLiteral("CAMExportWidget"));
  EXPECT_EQ(window->windowTitle(), QStringLiteral("CAM Processor"));
  EXPECT_EQ(window->windowModality(), Qt::ApplicationModal);
  EXPECT_EQ(window->size(), QSize(800, 690));
  EXPECT_EQ(window->statusBar()->currentMessage(), QStringLiteral("Ready"));

  // One row for each control. A null tipHeading does not skip the tooltip check: it demands an
  // empty tooltip.
  struct tCase {
    QWidget* control;
    const char* name;
    QString text;
    bool enabled;
    const char* tipHeading;
  };
  // Only buttons and labels give a text here. The line edit, combo box and text browser give an
  // empty QString, so their rows compare empty with empty and say nothing about their contents.
  const auto text = [](QWidget* w) -> QString {
    if (auto* button = qobject_cast<QAbstractButton*>(w))
      return button->text();
    if (auto* label = qobject_cast<QLabel*>(w))
      return label->text();
    return QString();
  };
  // The two disabled rows, btnEditDescription and btnProcess_Job, belong to a window with neither
  // a job nor a board. Every other control can be used from the start.
  const std::vector<tCase> cases = {
      {form.leJobName, "leJobName", QString(), true, "CAM Job Name"},
      {form.btnJobs, "btnJobs", QString(), true, "Load job file"},
      {form.btnSaveJob, "btnSaveJob", "Save Job...", true, "Save Job"},
      {form.cbExportAsZIP, "cbExportAsZIP", "Export as ZIP", true, "Export as ZIP"},
      {form.cbExportToProjectDirectory, "cbExportToProjectDirectory", "Export to Project Directory", true,
       "Export to Project Directory"},
      {form.lblUnits, "lblUnits", "Units:", true, nullptr},
      {form.cmbUnits, "cmbUnits", QString(), true, "Job units"},
      {form.btnPlus, "btnPlus", "+", true, "Add output file to job"},
      {form.btnMinus, "btnMinus", "-", true, "Remove output file or section from job"},
      {form.btnJobUp, "btnJobUp", QString(), true, nullptr},
      {form.btnJobDown, "btnJobDown", QString(), true, nullptr},
      {form.tbJobDescription, "tbJobDescription", QString(), true, "Job description"},
      {form.btnEditDescription, "btnEditDescription", "Edit Description...", false, nullptr},
      {form.btnSelectBoard, "btnSelectBoard", "Select Board...", true, "Select Board"},
      {form.btnCancel, "btnCancel", "Cancel", true, nullptr},
      {form.btnProcess_Job, "btnProcess_Job", "Process Job", false, "Process Job"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.control->objectName(), QLatin1String(c.name));
    // The lookup by name must lead to the very widget the form holds. A second child with the same
    // name that findChild() reached first would fail here.
    EXPECT_EQ(window->findChild<QWidget*>(QLatin1String(c.name)), c.control);
    EXPECT_EQ(text(c.control), c.text);
    EXPECT_EQ(c.control->isEnabled(), c.enabled);
    // The heading only has to occur somewhere in the tooltip, so markup or more text around it
    // does not matter.
    if (c.tipHeading)
      EXPECT_TRUE(c.control->toolTip().contains(QLatin1String(c.tipHeading)))
          << qPrintable(c.control->toolTip());
    else
      EXPECT_TRUE(c.control->toolTip().isEmpty()) << qPrintable(c.control->toolTip());
  }
  EXPECT_TRUE(form.leJobName->isReadOnly());
  EXPECT_FALSE(form.cbExportAsZIP->isChecked());
  EXPECT_FALSE(form.cbExportToProjectDirectory->isChecked());
  // InstantPopup opens the menu as soon as the button is pressed, so these three buttons have no
  // click action apart from their menus.
  EXPECT_EQ(form.btnJobs->popupMode(), QToolButton::InstantPopup);
  EXPECT_EQ(form.btnSaveJob->popupMode(), QToolButton::InstantPopup);
  EXPECT_EQ(form.btnPlus->popupMode(), QToolButton::InstantPopup);
  EXPECT_EQ(form.btnSaveJob->menu(), window->GetSaveMenu());
  EXPECT_EQ(form.btnPlus->menu(), window->GetAddOutputMenu());
  EXPECT_EQ(form.btnJobs->menu(), window->GetJobsMenu());
  EXPECT_TRUE(form.btnProcess_Job->isDefault());
  EXPECT_EQ(form.btnProcess_Job->shortcut(), QKeySequence(Qt::Key_Return));
  EXPECT_EQ(form.btnCancel->shortcut(), QKeySequence(Qt::Key_Escape));
  EXPECT_EQ(form.cmbUnits->count(), 2);
  EXPECT_EQ(form.cmbUnits->itemText(0), QStringLiteral("Imperial"));
  // The lower-case item data is the unit name that goes into the job header and the
  // RequestUnitConverter arguments; the item text is only for display. Changing the data changes
  // what is stored in a job.
  EXPECT_EQ(form.cmbUnits->itemData(0).toString(), QStringLiteral("imperial"));
  EXPECT_EQ(form.cmbUnits->itemText(1), QStringLiteral("Metric"));
  EXPECT_EQ(form.cmbUnits->itemData(1).toString(), QStringLiteral("metric"));
  EXPECT_EQ(window->GetCurrentUnits(), QStringLiteral("imperial"));

  // The tree holds the five groups, selectable, and nothing else; no pane shows.
  EXPECT_EQ(form.twJobs->headerItem()->text(0), QStringLiteral("Output Files"));
  EXPECT_EQ(form.twJobs->selectionMode(), QAbstractItemView::SingleSelection);
  EXPECT_EQ(form.twJobs->contextMenuPolicy(), Qt::CustomContextMenu);
  QStringList groups;
  for (int i = 0; i < form.twJobs->topLevelItemCount(); ++i) {
    groups << form.twJobs->topLevelItem(i)->text(0);
    EXPECT_EQ(form.twJobs->topLevelItem(i)->childCount(), 0);
    // The flags are compared as a whole, so a group row that could also be dragged, edited or
    // checked would fail.
    EXPECT_EQ(form.twJobs->topLevelItem(i)->flags(), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
  }
  EXPECT_EQ(groups, (QStringList{"Gerber", "Drill", "Assembly", "Drawings", "Legacy"}));
  EXPECT_EQ(window.VisiblePanes(), QStringList());
  EXPECT_EQ(window->GetPanes().size(), 11);
  // All the panes sit in the details layout from the start, although none is visible. indexOf()
  // gives -1 for a widget that is not in the layout.
  for (QWidget* pane : window->GetPanes())
    EXPECT_EQ(form.hLayout_JobDetails->indexOf(pane) >= 0, true) << qPrintable(pane->objectName());

  // Processing waits for a board.
  EXPECT_FALSE(window->GetExportAction()->isEnabled());
  EXPECT_FALSE(window->GetExportAction()->isVisible());
  EXPECT_FALSE(window->GetGenerateDrillsAction()->isEnabled());

  // The bottom row ends with Cancel, after Process Job.
  QStringList bottom;
  // widget() is null for a layout item that holds no widget, such as a stretch, and the list
  // records that as "spacer".
  for (int i = 0; i < form.hLayout_Bottom->count(); ++i) {
    QWidget* widget = form.hLayout_Bottom->itemAt(i)->widget();
    bottom << (widget ? widget->objectName() : QStringLiteral("spacer"));
  }
  EXPECT_EQ(bottom, (QStringList{"btnSelectBoard", "spacer", "btnProcess_Job", "btnCancel"}));
}

TEST(CamWindowForm, OpensCentredOnTheScreenUnderTheCursor)
{
  // screenAt() gives null when the cursor lies on no screen; the primary screen then stands in.
  QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
  if (!screen)
    screen = QGuiApplication::primaryScreen();
  ASSERT_NE(screen, nullptr);
  cCamWindow window;
  // The offset is half of the 800 by 690 start size. On a screen of 1920 by 1080 at the origin,
  // center() is (959, 539), so the window belongs at (559, 194). A new start size needs a new
  // offset here.
  EXPECT_EQ(window->pos(), screen->geometry().center() - QPoint(400, 345));
}

// The signatures a controller connects by, in the order they are declared.
QStringList Declared(QMetaMethod::MethodType kind)
{
  // Each entry is the signature, a space, then the parameter names joined by commas. A method
  // without parameters therefore ends in a space, as in "ItemsUpgraded() ", and the expected lists
  // must keep that space.
  QStringList found;
  const QMetaObject& meta = CAMExportWidget::staticMetaObject;
  // Starting at methodOffset() leaves out what the window inherits from its Qt base classes. The
  // index order is the one moc wrote, which follows the declarations within one kind of method.
  for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
    const QMetaMethod method = meta.method(i);
    if (method.methodType() != kind)
      continue;
    QStringList names;
    for (const QByteArray& name : method.parameterNames())
      names << QString::fromLatin1(name);
    // methodSignature() is normalized: a const reference parameter reads like one passed by value,
    // so these lists cannot tell the two apart.
    found << QString::fromLatin1(method.methodSignature()) + QLatin1Char(' ') + names.join(QLatin1Char(','));
  }
  return found;
}

TEST(CamWindowForm, SignalsAndSlotsAsDeclared)
{
  // The comparison covers names, parameter types, parameter names and order. Adding, renaming or
  // moving a signal in the class means changing this list too.
  EXPECT_EQ(Declared(QMetaMethod::Signal),
            (QStringList{
                "ItemsUpgraded() ",
                "NewBoardLoaded() ",
                "OldCamWidgetLoaded(QWidget*) OldWidget",
                "OnRequestSelectOldCamTab(size_t) Index",
                "RequestLayersWindow(std::vector<uint>) LayersNumber",
                "RequestLoadBoardFile() ",
                "RequestLoadCamFile() ",
                "RequestLoadCamFromFile(QString) CamFile",
                "RequestOldImplementation() ",
                "RequestProcessJob(QJsonObject,bool,bool,bool) Job,CreateZIP,ExportLegacy,ExportToProjectDir",
                "RequestRemoveDetailJob(QTreeWidgetItem*) ItemToDelete",
                "RequestSaveJsonAsToFile(QJsonObject) Work",
                "RequestSaveJsonFile(QJsonObject) Work",
                "RequestUnitConverter(QString,QString) FromUnit,ToUnit",
                "RequestUpdatePreview(std::vector<uint>,bool,bool,const Job*) "
                "layerList,IncludeBoardShape,IncludeMillingInfo,Item",
                "RequestRemoveAllOldCamSections() ",
                "ExportToProjectDirectoryClicked(bool) Value",
                "RequestExportGerberPreviewImage(QPixmap) Image",
                "RequestShowJobWarnings(std::vector<JSONParser::CAMJobParserWarning>) Warnings",
                "RequestCheckJobWarnings() ",
                "RequestFileNameResolution(QString) FormatedName",
                "FileNameResolutionSolved(QString) ResolvedName",
                "RequestUpdateDrillPreview(uint,uint,const Job*) LayerFrom,LayerTo,CurrentJob",
                "RequestGenerateAutoDrillFileList() ",
                "AutoDrillInfoByLayersSolved(std::vector<FileNameByLayerInfo>) AutoDrillFileInfoList",
                "RequestCheckWarningDetail(JSONParser::IOutputParser&,QJsonObject) ObjectParser,object",
            }));
  // The three CreateNewExcellonJobDetail entries stand apart because the meta-object has one entry
  // for each number of arguments a slot can be called with.
  EXPECT_EQ(Declared(QMetaMethod::Slot),
            (QStringList{
                "OnbtnEditLayerClicked(std::vector<uint>) LayersNumber",
                "OnCustomContextMenuRequested(QPoint) Point",
                "OnEditDescriptionClicked() ",
                "OnExportAsZIPClicked(bool) Clicked",
                "OnNewBoardLoaded() ",
                "OnNewJobDescription(QString,QJsonObject) SelectedLanguage,NewDescriptionJson",
                "OnProcessJobClicked() ",
                "OnRecentCAMJobsMenuActivated(QAction*) MenuAction",
                "OnRequestClearContainer() ",
                "OnRequestDeleteItem() ",
                "OnRequestDuplicateItem() ",
                "OnRequestOpenOldCamWindow() ",
                "OnRequestProcessJob() ",
                "OnRequestProcessJobDetails() ",
                "OnRequestSaveJobAsToFile() ",
                "OnRequestUpgradeAllItems() ",
                "OnRequestUpgradeItem() ",
                "OnRequestUpgradeItem(QTreeWidgetItem*,int) Item,Column",
                "OnSaveJobClicked() ",
                "OnSelectBoardClicked() ",
                "OnSelectedUnit(int) CurrentIndex",
                "OnSelectLoadCamJob() ",
                "UpdateExportToProjectDirectoryState() ",
                "OnRequestShowJobWarnings(std::vector<JSONParser::CAMJobParserWarning>) Warnings",
                "CreateNewBOMULPJobDetail() ",
                "CreateNewPickAndPlaceJobDetail() ",
                "CreateNewDXFJobDetail() ",
                "CreateNewAutoExcellonJobDetail() ",
                "CreateNewGerberJobDetail() ",
                "CreateNewExcellonJobDetail(int,int) FromLayer,ToLayer",
                "CreateNewExcellonJobDetail(int) FromLayer",
                "CreateNewExcellonJobDetail() ",
                "on_btnJobDown_clicked(bool) Clicked",
                "on_btnJobUp_clicked(bool) Clicked",
                "OnDeleteButtonClick(bool) Clicked",
                "OnOldCamWidgetLoaded(QWidget*) OldWidget",
                "OnSelectJobDetail(QTreeWidgetItem*,QTreeWidgetItem*) Item,PreviousItem",
                "OnRequestCheckModifications() ",
                "OnCAMJobFileNameChanged(QString) NewFileName",
            }));
}

TEST(CamWindowWiring, ControlsAndActionsReachTheirRequests)
{
  cCamWindow window;
  Ui::CAMExportWidget& form = window.Form();
  // The spies are connected before any control is touched, so each count starts at zero. Every
  // record is a tuple of the signal's arguments, read with std::get.
  auto boards = Spy(window.window, &CAMExportWidget::RequestLoadBoardFile);
  auto jobs = Spy(window.window, &CAMExportWidget::RequestLoadCamFile);
  auto files = Spy(window.window, &CAMExportWidget::RequestLoadCamFromFile);
  auto project = Spy(window.window, &CAMExportWidget::ExportToProjectDirectoryClicked);
  auto legacy = Spy(window.window, &CAMExportWidget::RequestOldImplementation);
  auto unitRequests = Spy(window.window, &CAMExportWidget::RequestUnitConverter);
  auto layers = Spy(window.window, &CAMExportWidget::RequestLayersWindow);

  form.btnSelectBoard->click();
  EXPECT_EQ(boards->size(), 1u);
  form.cbExportToProjectDirectory->click();
  ASSERT_EQ(project->size(), 1u);
  EXPECT_TRUE(std::get<0>(project->back()));
  // The choice is the controller's to store; the box shows what it hands back.
  form.cbExportAsZIP->click();
  // This second click turns ZIP off again. No controller answered ExportToProjectDirectoryClicked
  // through SetExportToProjectDirectory(), so the box comes back unchecked although the user's
  // click had checked it.
  form.cbExportAsZIP->click();
  EXPECT_FALSE(form.cbExportToProjectDirectory->isChecked());

  QAction* open = window->findChild<QAction*>(QStringLiteral("actionOpenCamFile"));
  ASSERT_NE(open, nullptr);
  // The position counts as well as the action: Open is second in the menu, and the recent jobs
  // submenu is expected right after it, at index 2.
  EXPECT_EQ(window->GetJobsMenu()->actions().at(1), open);
  open->trigger();
  EXPECT_EQ(jobs->size(), 1u);
  window->findChild<QAction*>(QStringLiteral("actionOpenLegacy"))->trigger();
  EXPECT_EQ(legacy->size(), 1u);

  // Each action is paired with the file name that must follow the resource prefix. A new template
  // action needs its own row to be covered.
  const std::vector<std::pair<QAction*, const char*>> templates = {
      {form.actionLoad_Create_CAM_Job, "template_empty.cam"},
      {form.action1_Layer_Default, "template_1_layer.cam"},
      {form.action2_Layer_Default, "template_2_layer.cam"},
      {form.action4_Layer_Default, "template_4_layer.cam"},
      {form.action6_Layer_Default, "template_6_layer.cam"},
      {form.action8_Layer_Default, "template_8_layer.cam"},
      {form.action10_Layer_Default, "template_10_layer.cam"},
      {form.action12_Layer_Default, "template_12_layer.cam"},
      {form.action14_Layer_Default, "template_14_layer.cam"},
      {form.action16_Layer_Default, "template_16_layer.cam"},
  };
  for (const auto& entry : templates) {
    SCOPED_TRACE(entry.second);
    // Clearing before each trigger makes a count of one mean that this action, and not an earlier
    // one, sent the request.
    files->clear();
    entry.first->trigger();
    ASSERT_EQ(files->size(), 1u);
    EXPECT_EQ(std::get<0>(files->back()),
              QStringLiteral(":/cam/job_templates/") + QLatin1String(entry.second));
  }
  EXPECT_EQ(form.action8_Layer_Default->text(), QStringLiteral("8-layer Default"));
  EXPECT_EQ(form.action8_Layer_Default->toolTip(),
            QStringLiteral("Load default settings for an 8 layer PCB"));

  // A unit the user picks, also the one shown already.
  for (int index : {1, 1, 0}) {
    // setCurrentIndex() does not emit activated(), which Qt keeps for a choice by the user, so the
    // signal is emitted by hand after the index changes.
    form.cmbUnits->setCurrentIndex(index);
    emit form.cmbUnits->activated(index);
  }
  ASSERT_EQ(unitRequests->size(), 3u);
  // From the starting imperial, the picks 1, 1, 0 give imperial to metric, metric to metric and
  // metric to imperial. The window must therefore remember the new unit after each request, and
  // picking the shown unit still sends one.
  EXPECT_EQ(unitRequests->at(0), std::make_tuple(QStringLiteral("imperial"), QStringLiteral("metric")));
  EXPECT_EQ(unitRequests->at(1), std::make_tuple(QStringLiteral("metric"), QStringLiteral("metric")));
  EXPECT_EQ(unitRequests->at(2), std::make_tuple(QStringLiteral("metric"), QStringLiteral("imperial")));
  EXPECT_EQ(window->GetJobHeader().value(QLatin1String("units")).toString(), QStringLiteral("imperial"));

  // The Gerber pane's layer button asks the window, which asks for the layer dialog.
  window->CreateNewGerberJobDetail();
  // Emitting the pane's signal stands in for its button. The layer numbers must come through the
  // window unchanged.
  emit window->GetGerberPane()->NewEditLayerWindow({1, 16});
  ASSERT_EQ(layers->size(), 1u);
  EXPECT_EQ(std::get<0>(layers->back()), (std::vector<uint>{1, 16}));

  // Cancel closes the window, which goes with its closing.
  window->show();
  // This has to be the last step, since the window is destroyed by it. The deletion may come only
  // with later events, so the test waits for the fixture's pointer to turn null.
  form.btnCancel->click();
  EXPECT_TRUE(ProcessEventsUntil([&window]() { return window.window.isNull(); }));
}

TEST(CamWindowWiring, RecentJobsNameTheirTemplatesAndLoadTheirPath)
{
  cCamWindow window;
  auto files = Spy(window.window, &CAMExportWidget::RequestLoadCamFromFile);
  QMenu* recent = window->GetJobsMenu()->actions().at(2)->menu();
  ASSERT_NE(recent, nullptr);
  EXPECT_EQ(window->GetJobsMenu()->actions().at(2)->text(), QStringLiteral("Recent CAM jobs"));
  ASSERT_EQ(recent->actions().size(), 1);
  EXPECT_EQ(recent->actions().at(0)->text(), QStringLiteral("empty"));
  // With no recent job, a disabled "empty" entry fills the submenu. Even when triggered from code
  // it must not ask for a file.
  EXPECT_FALSE(recent->actions().at(0)->isEnabled());
  recent->actions().at(0)->trigger();
  EXPECT_TRUE(files->empty());

  window->AddRecentJob(QStringLiteral("/jobs/a.cam"));
  window->AddRecentJob(QStringLiteral(":/cam/job_templates/template_8_layer.cam"));
  window->AddRecentJob(QStringLiteral("/jobs/a.cam"));
  QStringList texts;
  for (QAction* action : recent->actions())
    texts << action->text();
  // Three additions leave two entries: the repeated path is listed once and the "empty" entry is
  // gone. An ordinary file shows its full path, a built-in template just its file name with a
  // mark.
  EXPECT_EQ(texts, (QStringList{"/jobs/a.cam", "template_8_layer.cam (template)"}));
  recent->actions().at(1)->trigger();
  ASSERT_EQ(files->size(), 1u);
  // The request carries the full resource path, not the shortened text of the entry, which could
  // not be loaded.
  EXPECT_EQ(std::get<0>(files->back()), QStringLiteral(":/cam/job_templates/template_8_layer.cam"));
}

TEST(CamWindowStates, ZipExportTakesTheProjectDirectorySwitchAway)
{
  // The flag is what SetExportToProjectDirectory() stores. clickedBeforeZip changes just the box,
  // because no controller here passes the click back into the flag.
  struct tCase {
    const char* what;
    bool flag;
    bool clickedBeforeZip;
  };
  const std::vector<tCase> cases = {
      {"flag set", true, false},
      {"flag clear, box clicked on", false, true},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A new window for each row keeps the switches of one case out of the next.
    cCamWindow window;
    Ui::CAMExportWidget& form = window.Form();
    window->SetExportToProjectDirectory(c.flag);
    EXPECT_EQ(form.cbExportToProjectDirectory->isChecked(), c.flag);
    if (c.clickedBeforeZip)
      form.cbExportToProjectDirectory->click();
    form.cbExportAsZIP->click();
    EXPECT_FALSE(form.cbExportToProjectDirectory->isEnabled());
    EXPECT_FALSE(form.cbExportToProjectDirectory->isChecked());
    EXPECT_EQ(window->GetJobHeader().value(QLatin1String("output_type")).toString(), QStringLiteral("zip"));
    // Unchecking restores the box from the flag, not from what it showed last.
    form.cbExportAsZIP->click();
    EXPECT_TRUE(form.cbExportToProjectDirectory->isEnabled());
    // The second row is the telling one: the flag is false and the box was clicked on, so a box
    // restored from its last look would be checked here, but it must be clear.
    EXPECT_EQ(form.cbExportToProjectDirectory->isChecked(), c.flag);
    EXPECT_EQ(window->GetJobHeader().value(QLatin1String("output_type")).toString(),
              QStringLiteral("directory"));
  }
}

TEST(CamWindowStates, ReturnProcessesTheJobOnlyOnceABoardIsLoaded)
{
  cCamWindow window;
  // Setting the flag beforehand makes the last argument of the request true, which a default of
  // false would not show to be passed on.
  window->SetExportToProjectDirectory(true);
  window.Load(Template(QStringLiteral("template_2_layer.cam")));
  auto runs = Spy(window.window, &CAMExportWidget::RequestProcessJob);
  Activate(window.window);
  // A disabled button does not take its shortcut, so Return goes on to the focus widget as an
  // ordinary key press. That must not start processing either.
  PressKeyOnWindow(window.window, Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_TRUE(runs->empty());
  EXPECT_FALSE(window.Form().btnProcess_Job->isEnabled());

  // Emitting the window's own signal stands in for loading a board, and its connected slots then
  // enable the button and the actions.
  emit window->NewBoardLoaded();
  EXPECT_TRUE(window.Form().btnProcess_Job->isEnabled());
  EXPECT_TRUE(window->GetExportAction()->isEnabled());
  EXPECT_TRUE(window->GetExportAction()->isVisible());
  EXPECT_TRUE(window->GetGenerateDrillsAction()->isEnabled());
  PressKeyOnWindow(window.window, Qt::Key_Return);
  // A button's shortcut plays an animated click, and the real click follows after a short delay.
  // The test therefore waits for the request instead of reading it at once.
  ASSERT_TRUE(ProcessEventsUntil([&runs]() { return !runs->empty(); }));
  ASSERT_EQ(runs->size(), 1u);
  // The names bind by position to Job, CreateZIP, ExportLegacy and ExportToProjectDir. The three
  // bools would swap without a compile error if the signal's order changed.
  const auto& [job, zip, legacy, projectDirectory] = runs->back();
  EXPECT_EQ(job, window->GetCamJob());
  EXPECT_FALSE(zip);
  EXPECT_TRUE(legacy);
  EXPECT_TRUE(projectDirectory);
}

TEST(CamWindowStates, CtrlSOpensTheSaveMenu)
{
  cCamWindow window;
  Activate(window.window);
  QShortcut* shortcut = window->findChild<QShortcut*>(QStringLiteral("saveShortcut"));
  ASSERT_NE(shortcut, nullptr);
  EXPECT_EQ(shortcut->key(), QKeySequence(QStringLiteral("Ctrl+S")));
  QWidget* opened = nullptr;
  // An open menu can hold its caller in an event loop of its own until it closes. The watcher must
  // be in place before the key is pressed, and it closes the menu so that the key press can
  // return.
  const QPointer<QTimer> watch = WhenPopupOpens([&opened](QMenu* menu) {
    opened = menu;
    menu->close();
  });
  PressKeyOnWindow(window.window, Qt::Key_S, Qt::ControlModifier);
  // The QPointer is null if the timer has already gone, and deleting null does nothing. Otherwise
  // this stops the watch before the captured local goes out of scope.
  delete watch;
  EXPECT_EQ(opened, window->GetSaveMenu());
  QStringList entries;
  for (QAction* action : window->GetSaveMenu()->actions())
    entries << action->text();
  EXPECT_EQ(entries, (QStringList{"Save Job File", "Save Job File As ..."}));
}

TEST(CamWindowScreenshots, TheFourLayerTemplateWithAGerberOutputSelected)
{
  // Declared before the window, the sheet is there when the window is built and is destroyed after
  // it.
  tApplicationSheet sheet;
  cCamWindow window;
  window.Load(Template(QStringLiteral("template_4_layer.cam")),
              QStringLiteral(":/cam/job_templates/template_4_layer.cam"));
  Job* gerber = window.Group(CamItemGerberContainer);
  ASSERT_NE(gerber, nullptr);
  // The test selects child(1), the second output, so the group needs at least two.
  ASSERT_GT(gerber->childCount(), 1);
  window->SelectJobItem(gerber->child(1));
  window->show();
  // Replaced item marks go at the next turn of the event loop.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(gerber->isExpanded());
  EXPECT_EQ(window.VisiblePanes(), QStringList{"GerberJobDetailsWidget"});
  EXPECT_EQ(window.Form().leJobName->text(), QStringLiteral("template_4_layer.cam"));
  EXPECT_FALSE(window.Form().tbJobDescription->toPlainText().isEmpty());
  const QImage picture = SaveScreenshot(window.window, QStringLiteral("cam_window_4_layer_template"));
  // The picture is measured in device pixels. At a ratio of 1.5, a window of 800 by 690 gives 1200
  // by 1035.
  EXPECT_EQ(picture.size(), window->size() * window->devicePixelRatioF());
}


// Every output with a checker gets a label over its name, the warning icon or an empty
// one; the program's style sheet gives widgets a background, which must not hide it.
TEST(CamWindowScreenshots, OutputNamesShowUnderTheProgramsStyleSheet)
{
  tApplicationSheet sheet;
  cCamWindow window;
  window.Load(Template(QStringLiteral("template_2_layer.cam")), QStringLiteral(":/cam/job_templates/template_2_layer.cam"));
  window->RefreshOutputWarnings();
  // One output with the warning icon: its name shows beside it.
  Job* gerber = window.Group(CamItemGerberContainer);
  ASSERT_NE(gerber, nullptr);
  ASSERT_GT(gerber->childCount(), 2);
  // This comes after RefreshOutputWarnings(), so the row is pictured with the warning set here.
  // The remaining children keep whatever the refresh gave them.
  dynamic_cast<Job*>(gerber->child(1))->SetErrors({QStringLiteral("a warning")});
  window->resize(1000, 800);
  window->show();
  // Objects given to deleteLater() are not removed by a plain processEvents() call in a test
  // without a running event loop. They are flushed here so that replaced labels cannot appear in
  // the picture.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
  QTreeWidget* tree = window.Tree();
  // The viewport is grabbed, not the whole tree, because visualItemRect() counts from the
  // viewport's corner. With the header in the picture, every row would be measured too high.
  const QImage rows = tree->viewport()->grab().toImage();
  SaveScreenshot(window.window, QStringLiteral("cam_window_styled_outputs"));
  std::vector<QTreeWidgetItem*> items{gerber, window.Group(CamItemDrillContainer)};
  for (int i = 0; i < gerber->childCount(); ++i)
    items.push_back(gerber->child(i));
  for (QTreeWidgetItem* item : items) {
    ASSERT_NE(item, nullptr);
    // Without a label over the row there is nothing that could hide the name, and the pixel check
    // would pass without testing anything.
    ASSERT_NE(tree->itemWidget(item, 0), nullptr) << item->text(0).toStdString();
    QRect name = tree->visualItemRect(item);
    // The rectangle keeps its left edge and gets the width of the name column, so the dark pixels
    // are counted in the area where the name is drawn.
    name.setWidth(tree->columnWidth(0));
    // A readable name leaves well over ten dark pixels, while one covered by the label's
    // background leaves hardly any. The limit tells text from no text and does not check the
    // wording.
    EXPECT_GT(DarkPixels(rows, name), 10) << item->text(0).toStdString();
  }
}

} // namespace CamExportWidgetTest
