/*
 * Builds the widget tree of the CAM job window and gives it its texts. setupUi creates the
 * controls band by band, with the job file on top, outputs and details in the middle, board and
 * run at the bottom, and then calls retranslateUi, which writes texts, tool tips and shortcuts
 * through the pointers just filled. Small helpers translate texts, compose tool tips and create
 * named objects. The object names matter beyond lookup, since setupUi ends by connecting the
 * window's slots that are named after them. setupUi has to come first; retranslateUi can run again
 * later, for instance after a change of language.
 */
#include "cam_ui/ui_camexportwidget.h"

#include "kelvoassert.h"
#include "u_ctrl/textbrowser.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMetaObject>
#include <QPushButton>
#include <QSpacerItem>
#include <QStatusBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace CamExportWidgetForm {

// The texts of the form are translated under the form's own name.
QString Text(const char* text)
{
  return Translate("CAMExportWidget", text);
}

// A tool tip of a bold heading over its explanation.
QString Tip(const char* heading, const QString& body)
{
  // Both texts are inserted in one pass, so a place marker inside the heading is not mistaken for
  // the place of the body. Neither text is escaped: markup in the body works as markup, and an
  // angle bracket meant to be read has to come as an entity.
  return QStringLiteral(
             "<html><head/><body><p><span style=\" font-weight:600;\">%1</span></p><p>%2</p></body></html>")
      .arg(Text(heading), body);
}

// A string literal picks this overload, which translates the body. A body joined from several
// texts is a QString, picks the overload above and must already be translated.
QString Tip(const char* heading, const char* body)
{
  // Text returns a QString, so this calls the other overload and not itself.
  return Tip(heading, Text(body));
}

// The window becomes the action's parent and frees it. The action is not yet in any menu; it only
// exists under its name.
QAction* NewAction(QMainWindow* window, const char* objectName)
{
  auto* action = new QAction(window);
  action->setObjectName(QLatin1String(objectName));
  return action;
}

// 40 by 25 is an upper limit, not a fixed size. The caller still has to put the button into a
// layout, which also decides its place in the row.
QPushButton* NewSmallButton(QWidget* parent, const char* objectName)
{
  auto* button = new QPushButton(parent);
  button->setObjectName(QLatin1String(objectName));
  button->setMaximumSize(40, 25);
  return button;
}

} // namespace CamExportWidgetForm

namespace Ui {

// Widgets get their parent when created, nested layouts and spacers their owner when added to a
// layout, so the window frees them all and this class deletes nothing. The member pointers must
// not be used once the window is gone. Within a layout the order of the add calls is the order on
// screen.
void CAMExportWidget::setupUi(QMainWindow* window)
{
  using namespace CamExportWidgetForm;
  // A name the caller has already given the window is kept.
  if (window->objectName().isEmpty())
    window->setObjectName(QStringLiteral("CAMExportWidget"));
  // Blocks input to the application's other windows while this one is shown. Qt applies the
  // modality when a window is shown, so it is set here, ahead of that.
  window->setWindowModality(Qt::ApplicationModal);
  window->resize(813, 690);
  window->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

  // Each object name repeats the member's name, so a window slot such as
  // on_action2_Layer_Default_triggered finds its action by name.
  actionLoad_Create_CAM_Job = NewAction(window, "actionLoad_Create_CAM_Job");
  action1_Layer_Default = NewAction(window, "action1_Layer_Default");
  action2_Layer_Default = NewAction(window, "action2_Layer_Default");
  action4_Layer_Default = NewAction(window, "action4_Layer_Default");
  action6_Layer_Default = NewAction(window, "action6_Layer_Default");
  action8_Layer_Default = NewAction(window, "action8_Layer_Default");
  action10_Layer_Default = NewAction(window, "action10_Layer_Default");
  action12_Layer_Default = NewAction(window, "action12_Layer_Default");
  action14_Layer_Default = NewAction(window, "action14_Layer_Default");
  action16_Layer_Default = NewAction(window, "action16_Layer_Default");

  centralwidget = new QWidget(window);
  centralwidget->setObjectName(QStringLiteral("centralwidget"));
  // Passing the widget installs this as its layout. The layouts created without an argument below
  // belong to nothing until addLayout takes them.
  verticalLayout = new QVBoxLayout(centralwidget);
  verticalLayout->setObjectName(QStringLiteral("verticalLayout"));

  // The job file, its menus, the export switches and the units.
  vLayout_Cam_Processor = new QVBoxLayout();
  vLayout_Cam_Processor->setObjectName(QStringLiteral("vLayout_Cam_Processor"));
  // A margin of -1 leaves that side at the layout's default; only values from 0 up set it.
  vLayout_Cam_Processor->setContentsMargins(-1, -1, -1, 0);
  hLayout_Top = new QHBoxLayout();
  hLayout_Top->setObjectName(QStringLiteral("hLayout_Top"));
  horizontalLayout = new QHBoxLayout();
  horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
  horizontalLayout->setSpacing(0);
  horizontalLayout->setSizeConstraint(QLayout::SetFixedSize);
  leJobName = new QLineEdit(centralwidget);
  leJobName->setObjectName(QStringLiteral("leJobName"));
  // Keeps the field from growing with the window; the spare width of this row goes to the spacer
  // before the units.
  leJobName->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  leJobName->setMinimumSize(200, 22);
  leJobName->setAlignment(Qt::AlignLeading | Qt::AlignLeft | Qt::AlignVCenter);
  // The user cannot type here, but setText from code still works.
  leJobName->setReadOnly(true);
  horizontalLayout->addWidget(leJobName);
  btnJobs = new QToolButton(centralwidget);
  btnJobs->setObjectName(QStringLiteral("btnJobs"));
  btnJobs->setIcon(QIcon(QStringLiteral(":/cam/icons/FileOpen.svg")));
  // A press opens the button's menu at once, without a separate arrow or a delay. The menu itself
  // is not attached here.
  btnJobs->setPopupMode(QToolButton::InstantPopup);
  horizontalLayout->addWidget(btnJobs);
  btnSaveJob = new QToolButton(centralwidget);
  btnSaveJob->setObjectName(QStringLiteral("btnSaveJob"));
  btnSaveJob->setIcon(QIcon(QStringLiteral(":/cam/icons/FileSave.svg")));
  btnSaveJob->setPopupMode(QToolButton::InstantPopup);
  // A tool button with an icon shows only the icon by default, so without this the text set in
  // retranslateUi would stay hidden.
  btnSaveJob->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  horizontalLayout->addWidget(btnSaveJob);
  hLayout_Top->addLayout(horizontalLayout);
  cbExportAsZIP = new QCheckBox(centralwidget);
  cbExportAsZIP->setObjectName(QStringLiteral("cbExportAsZIP"));
  hLayout_Top->addWidget(cbExportAsZIP);
  cbExportToProjectDirectory = new QCheckBox(centralwidget);
  cbExportToProjectDirectory->setObjectName(QStringLiteral("cbExportToProjectDirectory"));
  cbExportToProjectDirectory->setTristate(false);
  hLayout_Top->addWidget(cbExportToProjectDirectory);
  // Takes the spare width of the row and so pushes the units to the right edge.
  horizontalSpacer_Top = new QSpacerItem(27, 13, QSizePolicy::Expanding, QSizePolicy::Minimum);
  hLayout_Top->addItem(horizontalSpacer_Top);
  lblUnits = new QLabel(centralwidget);
  lblUnits->setObjectName(QStringLiteral("lblUnits"));
  hLayout_Top->addWidget(lblUnits);
  cmbUnits = new QComboBox(centralwidget);
  cmbUnits->setObjectName(QStringLiteral("cmbUnits"));
  cmbUnits->setMinimumHeight(22);
  hLayout_Top->addWidget(cmbUnits);
  vLayout_Cam_Processor->addLayout(hLayout_Top);
  line_Top = new QFrame(centralwidget);
  line_Top->setObjectName(QStringLiteral("line_Top"));
  line_Top->setFrameShape(QFrame::HLine);
  line_Top->setFrameShadow(QFrame::Sunken);
  vLayout_Cam_Processor->addWidget(line_Top);
  verticalLayout->addLayout(vLayout_Cam_Processor);

  // The outputs tree with its buttons and the description on the left, the detail
  // panes on the right.
  widget_2 = new QWidget(centralwidget);
  widget_2->setObjectName(QStringLiteral("widget_2"));
  widget_2->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  horizontalLayout_5 = new QHBoxLayout(widget_2);
  horizontalLayout_5->setObjectName(QStringLiteral("horizontalLayout_5"));
  horizontalLayout_5->setContentsMargins(0, 0, 0, 0);
  widget_3 = new QWidget(widget_2);
  widget_3->setObjectName(QStringLiteral("widget_3"));
  widget_3->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
  // With a minimum of 250 and a maximum of 254 the left column stays practically the same width,
  // and widening the window benefits the detail panes. The tree's own minimum of 250 fits only
  // because the margins of this column are zero.
  widget_3->setMinimumWidth(250);
  widget_3->setMaximumWidth(254);
  verticalLayout_2 = new QVBoxLayout(widget_3);
  verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
  verticalLayout_2->setSpacing(0);
  verticalLayout_2->setContentsMargins(0, 0, 0, 0);
  vLayoutTreeWidget = new QVBoxLayout();
  vLayoutTreeWidget->setObjectName(QStringLiteral("vLayoutTreeWidget"));
  vLayoutTreeWidget->setSpacing(0);
  twJobs = new QTreeWidget(widget_3);
  twJobs->setObjectName(QStringLiteral("twJobs"));
  twJobs->setMinimumWidth(250);
  twJobs->setSelectionMode(QAbstractItemView::SingleSelection);
  twJobs->setAlternatingRowColors(true);
  twJobs->setIconSize(QSize(20, 20));
  // Rows may differ in height, so the view measures them one by one instead of taking the first
  // row's height for all.
  twJobs->setUniformRowHeights(false);
  vLayoutTreeWidget->addWidget(twJobs);
  hLayout_AddRemove_Buttons = new QHBoxLayout();
  hLayout_AddRemove_Buttons->setObjectName(QStringLiteral("hLayout_AddRemove_Buttons"));
  hLayout_AddRemove_Buttons->setSpacing(0);
  hLayout_AddRemove_Buttons->setContentsMargins(-1, -1, 0, -1);
  // A QToolButton, because QPushButton has no popup mode; hence it is not made by NewSmallButton
  // and repeats the same size limit.
  btnPlus = new QToolButton(widget_3);
  btnPlus->setObjectName(QStringLiteral("btnPlus"));
  btnPlus->setMaximumSize(40, 25);
  btnPlus->setPopupMode(QToolButton::InstantPopup);
  hLayout_AddRemove_Buttons->addWidget(btnPlus);
  btnMinus = NewSmallButton(widget_3, "btnMinus");
  hLayout_AddRemove_Buttons->addWidget(btnMinus);
  // Gets no text in retranslateUi. It fills the gap between the minus button and the up and down
  // buttons, up to 153 pixels wide.
  btnSpacerTree = new QPushButton(widget_3);
  btnSpacerTree->setObjectName(QStringLiteral("btnSpacerTree"));
  btnSpacerTree->setMaximumWidth(153);
  hLayout_AddRemove_Buttons->addWidget(btnSpacerTree);
  btnJobUp = NewSmallButton(widget_3, "btnJobUp");
  btnJobUp->setIcon(QIcon(QStringLiteral(":/cam/icons/up.svg")));
  hLayout_AddRemove_Buttons->addWidget(btnJobUp);
  btnJobDown = NewSmallButton(widget_3, "btnJobDown");
  btnJobDown->setIcon(QIcon(QStringLiteral(":/cam/icons/down.svg")));
  hLayout_AddRemove_Buttons->addWidget(btnJobDown);
  vLayoutTreeWidget->addLayout(hLayout_AddRemove_Buttons);
  vLayout_Description = new QVBoxLayout();
  vLayout_Description->setObjectName(QStringLiteral("vLayout_Description"));
  vLayout_Description->setSpacing(0);
  vLayout_Description->setSizeConstraint(QLayout::SetFixedSize);
  hLayout_Description = new QHBoxLayout();
  hLayout_Description->setObjectName(QStringLiteral("hLayout_Description"));
  // Only the top margin is set, leaving 10 pixels between the button row and the description.
  hLayout_Description->setContentsMargins(-1, 10, -1, -1);
  tbJobDescription = new cTextBrowser(widget_3);
  tbJobDescription->setObjectName(QStringLiteral("tbJobDescription"));
  tbJobDescription->setMinimumSize(100, 100);
  // The width limit equals that of the column, so the description can fill it.
  tbJobDescription->setMaximumSize(254, 200);
  tbJobDescription->setOpenExternalLinks(true);
  hLayout_Description->addWidget(tbJobDescription);
  vLayout_Description->addLayout(hLayout_Description);
  hLayout_EditDescription = new QHBoxLayout();
  hLayout_EditDescription->setObjectName(QStringLiteral("hLayout_EditDescription"));
  hLayout_EditDescription->setContentsMargins(-1, -1, 1, -1);
  btnEditDescription = new QPushButton(widget_3);
  btnEditDescription->setObjectName(QStringLiteral("btnEditDescription"));
  // Starts disabled, and neither method of this class enables it; that is left to the window.
  btnEditDescription->setEnabled(false);
  hLayout_EditDescription->addWidget(btnEditDescription);
  horizontalSpacer_Description = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
  hLayout_EditDescription->addItem(horizontalSpacer_Description);
  vLayout_Description->addLayout(hLayout_EditDescription);
  vLayoutTreeWidget->addLayout(vLayout_Description);
  // Weights by position: 0 is the tree, 1 the button row, 2 the description. At 250 to 1 to 1
  // nearly all extra height goes to the tree. Inserting an item above one of them would shift the
  // numbers.
  vLayoutTreeWidget->setStretch(0, 250);
  vLayoutTreeWidget->setStretch(1, 1);
  vLayoutTreeWidget->setStretch(2, 1);
  verticalLayout_2->addLayout(vLayoutTreeWidget);
  horizontalLayout_5->addWidget(widget_3);
  detailsWidget = new QWidget(widget_2);
  detailsWidget->setObjectName(QStringLiteral("detailsWidget"));
  detailsWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::MinimumExpanding);
  horizontalLayout_2 = new QHBoxLayout(detailsWidget);
  horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
  horizontalLayout_2->setContentsMargins(0, 0, 0, 0);
  // Stays empty here; it is the place for the detail panes.
  hLayout_JobDetails = new QHBoxLayout();
  hLayout_JobDetails->setObjectName(QStringLiteral("hLayout_JobDetails"));
  hLayout_JobDetails->setSpacing(0);
  hLayout_JobDetails->setContentsMargins(0, 0, 0, 0);
  horizontalLayout_2->addLayout(hLayout_JobDetails);
  horizontalLayout_5->addWidget(detailsWidget);
  // A weight, not a width. The left column claims space first but stops at its maximum of 254, and
  // the remainder falls to the details, whose weight is 0.
  horizontalLayout_5->setStretch(0, 254);
  verticalLayout->addWidget(widget_2);

  // The board and the run.
  hLayout_Bottom = new QHBoxLayout();
  hLayout_Bottom->setObjectName(QStringLiteral("hLayout_Bottom"));
  hLayout_Bottom->setSizeConstraint(QLayout::SetMinimumSize);
  btnSelectBoard = new QPushButton(centralwidget);
  btnSelectBoard->setObjectName(QStringLiteral("btnSelectBoard"));
  hLayout_Bottom->addWidget(btnSelectBoard);
  // Holds the board button at the left and Cancel and Process Job at the right.
  horizontalSpacer_Bottom = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
  hLayout_Bottom->addItem(horizontalSpacer_Bottom);
  btnCancel = new QPushButton(centralwidget);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  hLayout_Bottom->addWidget(btnCancel);
  btnProcess_Job = new QPushButton(centralwidget);
  btnProcess_Job->setObjectName(QStringLiteral("btnProcess_Job"));
  // Starts disabled, which also keeps its Return shortcut from firing until the window enables it.
  btnProcess_Job->setEnabled(false);
  btnProcess_Job->setAutoDefault(true);
  // Qt lets a default button answer Enter from anywhere only in a QDialog. In this main window the
  // key reaches the button through the shortcut set in retranslateUi.
  btnProcess_Job->setDefault(true);
  hLayout_Bottom->addWidget(btnProcess_Job);
  verticalLayout->addLayout(hLayout_Bottom);

  // The window takes ownership, and would delete a central widget it already had.
  window->setCentralWidget(centralwidget);
  statusbar = new QStatusBar(window);
  statusbar->setObjectName(QStringLiteral("statusbar"));
  window->setStatusBar(statusbar);

  // Comes after the last control is created, because retranslateUi uses the pointers without
  // testing them.
  retranslateUi(window);
  // close goes through the window's close event, so the window can still refuse it.
  QObject::connect(btnCancel, &QPushButton::clicked, window, &QMainWindow::close);
  // Has to stay behind the creation of the controls, since it searches the window's existing
  // children by object name. A slot on_btnSaveJob_clicked is tied to the object named btnSaveJob;
  // renaming either one alone loses the connection.
  QMetaObject::connectSlotsByName(window);
}

// Writes only texts, tips and shortcuts, so a repeated call leaves the job name, check boxes,
// selections and enabled states as they are.
void CAMExportWidget::retranslateUi(QMainWindow* window)
{
  using namespace CamExportWidgetForm;
  window->setWindowTitle(Text("CAM Processor"));

  actionLoad_Create_CAM_Job->setText(Text("New CAM Job"));
  actionLoad_Create_CAM_Job->setToolTip(Tip("New CAM Job", "Create a new CAM job from scratch."));
  // One row per job template. A new template needs a member, its NewAction call in setupUi and a
  // row here; without the row its action has neither text nor tip.
  const struct {
    QAction* action;
    const char* text;
    const char* tip;
  } templates[] = {
      {action1_Layer_Default, "Single Layer Default", "Load default settings for a single layer PCB"},
      {action2_Layer_Default, "2-layer Default", "Load default settings for a 2 layer PCB"},
      {action4_Layer_Default, "4-layer Default", "Load default settings for a 4 layer PCB"},
      {action6_Layer_Default, "6-layer Default", "Load default settings for a 6 layer PCB"},
      {action8_Layer_Default, "8-layer Default", "Load default settings for an 8 layer PCB"},
      {action10_Layer_Default, "10-layer Default", "Load default settings for a 10 layer PCB"},
      {action12_Layer_Default, "12-layer Default", "Load default settings for a 12 layer PCB"},
      {action14_Layer_Default, "14-layer Default", "Load default settings for a 14 layer PCB"},
      {action16_Layer_Default, "16-layer Default", "Load default settings for a 16 layer PCB"},
  };
  for (const auto& entry : templates) {
    entry.action->setText(Text(entry.text));
    // Plain text without the bold heading that Tip would add.
    entry.action->setToolTip(Text(entry.tip));
  }

  leJobName->setToolTip(Tip("CAM Job Name", "Shows the name of the current CAM job."));
  btnJobs->setToolTip(
      Tip("Load job file",
          "Use this menu to open a custom CAM job or a predefined one supplied by Velmonte or one of "
          "our partners. Opening a CAM job replaces the current job."));
  btnSaveJob->setText(Text("Save Job..."));
  btnSaveJob->setToolTip(Tip("Save Job", "Saves the current CAM job to file."));
  cbExportAsZIP->setText(Text("Export as ZIP"));
  cbExportAsZIP->setToolTip(
      Tip("Export as ZIP", "Select to combine all output files into a single ZIP archive."));
  cbExportToProjectDirectory->setText(Text("Export to Project Directory"));
  // The two sentences are translated separately and then joined, which makes the body a QString.
  // The blank at the end of the first keeps them apart.
  cbExportToProjectDirectory->setToolTip(
      Tip("Export to Project Directory",
          Text("Saves files automatically to the directory containing the board file. ") +
              Text("Tip: forward slashes in the file names create subfolders for the CAM data, for example "
                   "drillfiles/drills.xln or gerber/top_layer.gbr.")));
  lblUnits->setText(Text("Units:"));
  // The line break is markup and stays outside the translated texts.
  cmbUnits->setToolTip(
      Tip("Job units", Text("Select the unit system output for all files in this job.") +
                           QStringLiteral("<br/>") +
                           Text("Note: legacy CAM sections use the units defined in the Kelvo "
                                "def file.")));
  twJobs->headerItem()->setText(0, Text("Output Files"));
  btnPlus->setText(QStringLiteral("+"));
  btnPlus->setToolTip(
      Tip("Add output file to job",
          "Use this button to add an output file of a specific type (Gerber, Excellon, DXF...) to the "
          "job. The new output file will be added to the relevant output type and can then be "
          "configured."));
  btnMinus->setText(QStringLiteral("-"));
  btnMinus->setToolTip(
      Tip("Remove output file or section from job",
          "Removes output files from the job. If an output type is selected instead of a single "
          "file, all files of that type will be removed from the job."));
  // The tags are written as entities so that the tip shows them; as real tags they would format
  // the tip instead.
  tbJobDescription->setToolTip(Tip(
      "Job description", "This field contains a description of the job in multiple languages and supports "
                         "basic HTML tags (&lt;b&gt;, &lt;i&gt;...)."));
  btnEditDescription->setText(Text("Edit Description..."));
  btnSelectBoard->setText(Text("Select Board..."));
  btnSelectBoard->setToolTip(Tip("Select Board", "Loads a board design (.brd) from a file."));
  btnCancel->setText(Text("Cancel"));
  // Must follow setText, which replaces a button's shortcut with the one its text defines, or
  // clears it when the text has none.
  btnCancel->setShortcut(QKeySequence(QStringLiteral("Esc")));
  btnProcess_Job->setText(Text("Process Job"));
  btnProcess_Job->setToolTip(Tip("Process Job", "Generates all output files in this CAM job."));
  // Set after the text for the same reason as Esc. Return is the main key; the Enter key of the
  // number pad is a different key to Qt.
  btnProcess_Job->setShortcut(QKeySequence(QStringLiteral("Return")));
}

} // namespace Ui
