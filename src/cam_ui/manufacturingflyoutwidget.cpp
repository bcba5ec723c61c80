/*
 * Builds the manufacturing fly-out, a widget with preview, board and drill tabs, and joins its
 * controls to a set of actions. The form class creates the widgets and texts; the constructor then
 * wires them, swaps the plain preview view for a zoomable one and fills the two combo boxes.
 * Requests leave through action signals, virtual colour slots and PreviewImageSizeChanged, while
 * pictures, status texts and the background colour come in through setters. The accessors return
 * the form's own objects, which live as long as the widget. The form has to be set up first, and
 * the zoomable view before the zoom actions and the scene are attached.
 */
#include "cam_ui/manufacturingflyoutwidget.h"

#include "kelvoassert.h"
#include "cam_ui/UI/zoomablegraphicsview.h"

#include <QAbstractItemView>
#include <QAction>
#include <QBoxLayout>
#include <QBrush>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QDoubleValidator>
#include <QFrame>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QGroupBox>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QSize>
#include <QSizePolicy>
#include <QSpacerItem>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QTreeView>
#include <QVariant>

namespace Ui {

// Keeps pointers to what the form creates; the objects belong to the Qt object tree, not to this
// class. The members stay unset until setupUi assigns them. Object names repeat the member names,
// so that lookups by name and style sheets can find the widgets.
class ManufacturingFlyOutWidget {
public:
  QAction* actionCAM_Exporter;
  QAction* actionTop_Side;
  QAction* actionBottom_Side;
  QAction* actionDrills;
  QAction* actionExport_Screenshot;
  // The two unit actions have no button of their own: their texts fill drillUnitComboBox, and
  // IsToleranceMetric compares the box with them.
  QAction* actionToleranceMetric;
  QAction* actionToleranceImperial;
  QAction* actionUpdate_Drill_Table_Properties;
  QAction* actionExport_Drill_Table_Json;
  QAction* actionShow_Drills;
  QAction* actionPrevious_Drill;
  QAction* actionNext_Drill;
  QAction* actionZoom_In_Preview;
  QAction* actionZoom_Out_Preview;
  QAction* actionZoom_to_Fit_Preview;
  QAction* actionExport_DXF;
  QAction* actionExport_Drill_Table_Csv;
  QAction* actionSoldermask_Color;
  QAction* actionSilkscreen_Color;
  QAction* actionCopper_Color;
  QAction* actionBackground_Color;
  QAction* actionSubstrate_Color;
  QAction* actionDefault_Colors;
  QAction* actionHigh_Quality_Rendering;
  QAction* actionNormal_Rendering;
  QAction* actionFast_Rendering;

  QVBoxLayout* verticalLayout_2;
  QVBoxLayout* verticalLayout;
  QTabWidget* tabWidget;
  QWidget* tabPreview;
  QVBoxLayout* verticalLayout_3;
  QVBoxLayout* previewLayout;
  QHBoxLayout* horizontalLayout;
  QToolButton* btnZoomFit;
  QToolButton* btnZoomIn;
  QToolButton* btnZoomOut;
  QToolButton* btnPreviewOptions;
  QLabel* lblStatus;
  // A plain view while the form is built; SetupPreviewView later points this at the zoomable view
  // that takes its place.
  QGraphicsView* previewWidget;
  QHBoxLayout* previewLayoutComboBoxLayout;
  QComboBox* viewComboBox;
  QPushButton* btnDXF;
  QPushButton* btnScreenshot;
  QPushButton* btnCAM;
  QWidget* tabBoard;
  QVBoxLayout* verticalLayout_51;
  QVBoxLayout* boardTableLayout;
  QTreeView* boardTableView;
  QWidget* tabDrills;
  QVBoxLayout* verticalLayout_4;
  QVBoxLayout* drillsTabLayout;
  QTableView* drillsTableView;
  QHBoxLayout* horizontalLayout_3;
  QToolButton* btnDrillsTableShowDrills;
  QPushButton* btnDrillsTableShowDrillsPrevious;
  QPushButton* btnDrillsTableShowDrillsNext;
  QPushButton* btnExportDrillsCsv;
  QPushButton* btnExportDrillsJson;
  QFrame* line;
  QHBoxLayout* drillsTableOptionsLayout;
  QGroupBox* queryGroupBox;
  // A QHBoxLayout whatever its name suggests, so the tolerance controls stand side by side.
  QHBoxLayout* verticalLayout_5;
  QCheckBox* drillToleranceEnabled;
  QLineEdit* drillTolerance;
  QComboBox* drillUnitComboBox;
  QGroupBox* groupBox;
  QHBoxLayout* horizontalLayout_2;
  QCheckBox* drillGroupVias;
  QCheckBox* drillGroupPTH;
  QCheckBox* drillGroupHoles;
  QWidget* bottomWidget;
  QHBoxLayout* bottomButtonsLayout;
  QCheckBox* chkLiveUpdate;
  QLabel* lblStatusBoardData;
  QDialogButtonBox* btnPreviewClose;

  // Works from the outside in: the actions, the outer layouts and the tab widget, then the tabs,
  // which need tabWidget to exist, then the bottom row, and the texts at the end. Widgets get
  // their parent when created and nested layouts when they are added, so none of these pointers
  // has to be deleted by hand.
  void setupUi(QWidget* form)
  {
    if (form->objectName().isEmpty())
      form->setObjectName(QStringLiteral("ManufacturingFlyOutWidget"));
    form->resize(480, 480);
    form->setMinimumSize(QSize(480, 480));

    actionCAM_Exporter = Action(form, "actionCAM_Exporter");
    actionTop_Side = Action(form, "actionTop_Side");
    actionBottom_Side = Action(form, "actionBottom_Side");
    actionDrills = Action(form, "actionDrills");
    actionExport_Screenshot = Action(form, "actionExport_Screenshot");
    actionToleranceMetric = Action(form, "actionToleranceMetric");
    actionToleranceImperial = Action(form, "actionToleranceImperial");
    actionUpdate_Drill_Table_Properties = Action(form, "actionUpdate_Drill_Table_Properties");
    actionExport_Drill_Table_Json = Action(form, "actionExport_Drill_Table_Json");
    actionShow_Drills = Action(form, "actionShow_Drills", ":/cam/icons/Show.svg");
    // The action holds the checked state; btnDrillsTableShowDrills mirrors it once the constructor
    // makes this its default action.
    actionShow_Drills->setCheckable(true);
    actionPrevious_Drill = Action(form, "actionPrevious_Drill");
    actionNext_Drill = Action(form, "actionNext_Drill");
    actionZoom_In_Preview = Action(form, "actionZoom_In_Preview", ":/cam/icons/ZoomIn.svg");
    actionZoom_Out_Preview = Action(form, "actionZoom_Out_Preview", ":/cam/icons/ZoomOut.svg");
    actionZoom_to_Fit_Preview = Action(form, "actionZoom_to_Fit_Preview", ":/cam/icons/ZoomAll.svg");
    actionExport_DXF = Action(form, "actionExport_DXF");
    actionExport_Drill_Table_Csv = Action(form, "actionExport_Drill_Table_Csv");
    actionSoldermask_Color = Action(form, "actionSoldermask_Color");
    actionSilkscreen_Color = Action(form, "actionSilkscreen_Color");
    actionCopper_Color = Action(form, "actionCopper_Color");
    actionBackground_Color = Action(form, "actionBackground_Color");
    actionSubstrate_Color = Action(form, "actionSubstrate_Color");
    actionDefault_Colors = Action(form, "actionDefault_Colors");
    actionHigh_Quality_Rendering = Action(form, "actionHigh_Quality_Rendering");
    actionNormal_Rendering = Action(form, "actionNormal_Rendering");
    actionFast_Rendering = Action(form, "actionFast_Rendering");

    verticalLayout_2 = new QVBoxLayout(form);
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    verticalLayout_2->setContentsMargins(0, 0, 0, 0);
    // Created without a parent, since a widget takes only one top-level layout and
    // verticalLayout_2 already has that place; addLayout adopts this one further down.
    verticalLayout = new QVBoxLayout();
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    tabWidget = new QTabWidget(form);
    tabWidget->setObjectName(QStringLiteral("tabWidget"));

    // The order of these calls is the tab order: Preview gets index 0, Board 1 and Drills 2. The
    // constructor opens index 0, so moving a call changes the tab shown first.
    SetupPreviewTab();
    SetupBoardTab();
    SetupDrillsTab();
    verticalLayout->addWidget(tabWidget);

    // Sits below the tabs instead of inside one, so live update, the board status and Close stay
    // in reach whichever tab is open.
    bottomWidget = new QWidget(form);
    bottomWidget->setObjectName(QStringLiteral("bottomWidget"));
    bottomButtonsLayout = new QHBoxLayout(bottomWidget);
    bottomButtonsLayout->setObjectName(QStringLiteral("bottomButtonsLayout"));
    chkLiveUpdate = new QCheckBox(bottomWidget);
    chkLiveUpdate->setObjectName(QStringLiteral("chkLiveUpdate"));
    chkLiveUpdate->setChecked(true);
    bottomButtonsLayout->addWidget(chkLiveUpdate);
    lblStatusBoardData = new QLabel(bottomWidget);
    lblStatusBoardData->setObjectName(QStringLiteral("lblStatusBoardData"));
    bottomButtonsLayout->addWidget(lblStatusBoardData);
    btnPreviewClose = new QDialogButtonBox(bottomWidget);
    btnPreviewClose->setObjectName(QStringLiteral("btnPreviewClose"));
    btnPreviewClose->setEnabled(true);
    btnPreviewClose->setStandardButtons(QDialogButtonBox::Close);
    bottomButtonsLayout->addWidget(btnPreviewClose);
    verticalLayout->addWidget(bottomWidget);
    verticalLayout_2->addLayout(verticalLayout);

    retranslateUi(form);
  }

  // Needs the widgets created and the tabs added, because it finds the tabs by indexOf, which
  // gives -1 for a page that is not in the tab widget yet. The zoom and show-drills buttons are
  // absent, as they take text and tool tip from their default actions.
  void retranslateUi(QWidget* form)
  {
    const auto tr = [](const char* text) { return Translate("ManufacturingFlyOutWidget", text); };
    form->setWindowTitle(tr("Manufacturing Preview"));
    const QString camTip = tr("<html><head/><body><p><span style=\" font-weight:600;\">Launch CAM...</span></p><p>"
                              "Opens the CAM processor to generate Gerber, Excellon and related files.</p></body></html>");
    // One row for each action that needs just a text and perhaps a tip. The rows hold untranslated
    // literals, which the loop below passes through tr.
    const struct {
      QAction* action;
      const char* text;
      const char* tip;
    } actions[] = {
        {actionTop_Side, "Top Side", "Top PCB View"},
        {actionBottom_Side, "Bottom Side", "Bottom PCB View"},
        {actionDrills, "Drills", "Drill holes"},
        {actionExport_Screenshot, "Export Image",
         "<html><head/><body><p><span style=\" font-weight:600;\">Export Image</span></p><p>Export the preview image "
         "to file (PNG/JPG).</p></body></html>"},
        {actionToleranceMetric, "mm", "metric (mm)"},
        {actionToleranceImperial, "mil", "mil"},
        {actionUpdate_Drill_Table_Properties, "Update Drill Table Properties", nullptr},
        {actionExport_Drill_Table_Json, "JSON", "Export Drill Table to a JSON File"},
        {actionShow_Drills, "Show Drills", "Highlight Drills in Design"},
        {actionPrevious_Drill, "Highlight Previous", "Highlight Previous Drill"},
        {actionNext_Drill, "Highlight Next", "Highlight Next Drill"},
        {actionZoom_In_Preview, "Zoom In", "Zoom In"},
        {actionZoom_Out_Preview, "Zoom Out", "Zoom Out"},
        {actionZoom_to_Fit_Preview, "Zoom to Fit", "Zoom to Fit"},
        {actionExport_DXF, "Export DXF",
         "<html><head/><body><p><span style=\" font-weight:600;\">Export DXF</span></p><p>Exports the PCB design as "
         "a DXF drawing.</p></body></html>"},
        {actionExport_Drill_Table_Csv, "CSV", "Export Drill Table to a CSV File"},
        {actionSoldermask_Color, "Soldermask Color", "Change soldermask color"},
        {actionSilkscreen_Color, "Silkscreen Color", "Change silkscreen color"},
        {actionCopper_Color, "Copper Color", "Change copper color"},
        {actionBackground_Color, "Background Color", "Change background and holes color"},
        {actionSubstrate_Color, "Substrate Color", "Change substrate color"},
        {actionDefault_Colors, "Default Colors", "Set Preview to default colors"},
        {actionHigh_Quality_Rendering, "High Quality Rendering", nullptr},
        {actionNormal_Rendering, "Normal Rendering", nullptr},
        {actionFast_Rendering, "Fast Rendering", nullptr},
    };
    // Set apart from the table because its tip is already translated and is used again for btnCAM.
    actionCAM_Exporter->setText(tr("Launch CAM..."));
    actionCAM_Exporter->setToolTip(camTip);
    for (const auto& a : actions) {
      a.action->setText(tr(a.text));
      // A null tip is not set at all, so Qt falls back on a tool tip made from the action's text.
      if (a.tip)
        a.action->setToolTip(tr(a.tip));
    }

    tabWidget->setTabText(tabWidget->indexOf(tabPreview), tr("Preview"));
    tabWidget->setTabToolTip(tabWidget->indexOf(tabPreview), tr("PCB Preview"));
    tabWidget->setTabText(tabWidget->indexOf(tabBoard), tr("Board"));
    tabWidget->setTabToolTip(tabWidget->indexOf(tabBoard), tr("PCB Properties"));
    tabWidget->setTabText(tabWidget->indexOf(tabDrills), tr("Drills"));
    tabWidget->setTabToolTip(tabWidget->indexOf(tabDrills), tr("Drill Map"));

    btnPreviewOptions->setText(tr("..."));
    btnPreviewOptions->setToolTip(tr("Configure Preview"));
    btnDXF->setText(tr("Export DXF"));
    btnDXF->setToolTip(tr("<html><head/><body><p><span style=\" font-weight:600;\">Export DXF</span></p><p>Exports "
                          "the PCB as a DXF drawing.</p></body></html>"));
    btnScreenshot->setText(tr("Export Image"));
    btnScreenshot->setToolTip(tr("<html><head/><body><p><span style=\" font-weight:600;\">Export Image</span></p><p>"
                                 "Exports the preview image to file (PNG or JPG). </p></body></html>"));
    btnCAM->setText(tr("CAM..."));
    btnCAM->setToolTip(camTip);

    btnDrillsTableShowDrillsPrevious->setText(tr("Previous"));
    btnDrillsTableShowDrillsPrevious->setToolTip(tr("Show Previous Drill"));
    btnDrillsTableShowDrillsNext->setText(tr("Next"));
    btnDrillsTableShowDrillsNext->setToolTip(tr("Show Next Drill"));
    btnExportDrillsCsv->setText(tr("CSV"));
    btnExportDrillsCsv->setToolTip(tr("<html><head/><body><p>Exports the drill table to a CSV file.</p></body></html>"));
    btnExportDrillsJson->setText(tr("JSON"));
    btnExportDrillsJson->setToolTip(
        tr("<html><head/><body><p>Exports the drill table to a JSON file.</p></body></html>"));
    queryGroupBox->setTitle(tr("Merge similar drill sizes"));
    drillToleranceEnabled->setText(tr("Tolerance"));
    drillToleranceEnabled->setToolTip(tr("Toggle Merging Similar Drill Sizes On/Off"));
    // This is a starting value and not a caption, so a second call of this method would also put
    // the tolerance back to 0. Setting the text from code does not emit editingFinished.
    drillTolerance->setText(QStringLiteral("0"));
    drillUnitComboBox->setToolTip(tr("Select Tolerance Unit"));
    groupBox->setTitle(tr("Group"));
    drillGroupVias->setText(tr("Vias"));
    drillGroupVias->setToolTip(tr("Vias"));
    drillGroupPTH->setText(tr("PTH"));
    drillGroupPTH->setToolTip(tr("Plated Holes (Pads)"));
    drillGroupHoles->setText(tr("Holes"));
    drillGroupHoles->setToolTip(tr("Non-plated Holes (NPTH)"));
    chkLiveUpdate->setText(tr("Live Update"));
  }

private:
  // Makes an action owned by the form, with an icon only if a resource path is given. Its text
  // comes later, from retranslateUi.
  static QAction* Action(QWidget* form, const char* name, const char* icon = nullptr)
  {
    auto* action = new QAction(form);
    action->setObjectName(QLatin1String(name));
    if (icon) {
      QIcon image;
      image.addFile(QLatin1String(icon), QSize(), QIcon::Normal, QIcon::Off);
      action->setIcon(image);
    }
    return action;
  }

  // Soaks up the spare width of a row and so pushes what follows it to the right edge. The layout
  // that receives it through addItem owns it.
  static QSpacerItem* Spacer() { return new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum); }

  // Names a layout and returns it as its own type, so that creating and naming fit into one
  // expression. A layout constructed with a widget becomes that widget's layout; one constructed
  // without gets its parent from addLayout.
  template <typename Layout>
  static Layout* Named(Layout* layout, const char* name)
  {
    layout->setObjectName(QLatin1String(name));
    return layout;
  }

  // Creates a widget of the requested type with parent as its owner and returns it as that type,
  // so callers need no cast.
  template <typename Widget>
  static Widget* Make(QWidget* parent, const char* name)
  {
    auto* widget = new Widget(parent);
    widget->setObjectName(QLatin1String(name));
    return widget;
  }

  // Stacks three rows: the zoom and option buttons with the status label, the view, and the view
  // selector with the export buttons. The controls have no effect yet; the constructor ties them
  // to the actions.
  void SetupPreviewTab()
  {
    tabPreview = Make<QWidget>(tabWidget, "tabPreview");
    verticalLayout_3 = Named(new QVBoxLayout(tabPreview), "verticalLayout_3");
    previewLayout = Named(new QVBoxLayout(), "previewLayout");

    horizontalLayout = Named(new QHBoxLayout(), "horizontalLayout");
    btnZoomFit = Make<QToolButton>(tabPreview, "btnZoomFit");
    btnZoomIn = Make<QToolButton>(tabPreview, "btnZoomIn");
    btnZoomOut = Make<QToolButton>(tabPreview, "btnZoomOut");
    btnPreviewOptions = Make<QToolButton>(tabPreview, "btnPreviewOptions");
    QIcon options;
    options.addFile(QStringLiteral(":/cam/icons/SimSourceSetupGry.svg"), QSize(), QIcon::Normal, QIcon::Off);
    btnPreviewOptions->setIcon(options);
    // A press opens the list of the actions added to the button, which the constructor supplies;
    // the button triggers nothing of its own.
    btnPreviewOptions->setPopupMode(QToolButton::InstantPopup);
    lblStatus = Make<QLabel>(tabPreview, "lblStatus");
    horizontalLayout->addWidget(btnZoomFit);
    horizontalLayout->addWidget(btnZoomIn);
    horizontalLayout->addWidget(btnZoomOut);
    horizontalLayout->addWidget(btnPreviewOptions);
    horizontalLayout->addItem(Spacer());
    horizontalLayout->addWidget(lblStatus);
    previewLayout->addLayout(horizontalLayout);

    // Holds the place in the layout until SetupPreviewView swaps it for the zoomable view.
    // Position and name carry over but the settings made here do not, so whatever the lasting view
    // needs has to be set there.
    previewWidget = Make<QGraphicsView>(tabPreview, "previewWidget");
    previewWidget->setFocusPolicy(Qt::WheelFocus);
    // Qt 5.15 calls the high-quality hint obsolete; the form still asks for it.
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    previewWidget->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                                  QPainter::SmoothPixmapTransform | QPainter::HighQualityAntialiasing);
    QT_WARNING_POP
    previewLayout->addWidget(previewWidget);

    previewLayoutComboBoxLayout = Named(new QHBoxLayout(), "previewLayoutComboBoxLayout");
    // Stays empty here: the constructor adds the entries, because their texts come from actions
    // that retranslateUi has to name first.
    viewComboBox = Make<QComboBox>(tabPreview, "viewComboBox");
    viewComboBox->setSizePolicy(QSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed));
    viewComboBox->setMinimumSize(QSize(0, 0));
    viewComboBox->setBaseSize(QSize(0, 0));
    btnDXF = Make<QPushButton>(tabPreview, "btnDXF");
    btnScreenshot = Make<QPushButton>(tabPreview, "btnScreenshot");
    btnCAM = Make<QPushButton>(tabPreview, "btnCAM");
    previewLayoutComboBoxLayout->addWidget(viewComboBox);
    previewLayoutComboBoxLayout->addItem(Spacer());
    previewLayoutComboBoxLayout->addWidget(btnDXF);
    previewLayoutComboBoxLayout->addWidget(btnScreenshot);
    previewLayoutComboBoxLayout->addWidget(btnCAM);
    previewLayout->addLayout(previewLayoutComboBoxLayout);

    verticalLayout_3->addLayout(previewLayout);
    // The title stays blank until retranslateUi looks the page up by its pointer.
    tabWidget->addTab(tabPreview, QString());
  }

  // A single tree view fills this tab. No model is set here; BoardTableView gives callers the
  // view.
  void SetupBoardTab()
  {
    tabBoard = Make<QWidget>(tabWidget, "tabBoard");
    verticalLayout_51 = Named(new QVBoxLayout(tabBoard), "verticalLayout_51");
    boardTableLayout = Named(new QVBoxLayout(), "boardTableLayout");
    boardTableView = Make<QTreeView>(tabBoard, "boardTableView");
    boardTableView->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    boardTableView->header()->setStretchLastSection(true);
    boardTableLayout->addWidget(boardTableView);
    verticalLayout_51->addLayout(boardTableLayout);
    tabWidget->addTab(tabBoard, QString());
  }

  // Puts the table on top, then the navigation and export buttons, a dividing line, and the
  // options for merging and grouping drills.
  void SetupDrillsTab()
  {
    tabDrills = Make<QWidget>(tabWidget, "tabDrills");
    verticalLayout_4 = Named(new QVBoxLayout(tabDrills), "verticalLayout_4");
    drillsTabLayout = Named(new QVBoxLayout(), "drillsTabLayout");

    drillsTableView = Make<QTableView>(tabDrills, "drillsTableView");
    // The table is for reading: cells cannot be edited, a click selects one whole row, and header
    // clicks do not sort, so the rows keep the order of the model.
    drillsTableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    drillsTableView->setAlternatingRowColors(true);
    drillsTableView->setSelectionMode(QAbstractItemView::SingleSelection);
    drillsTableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    drillsTableView->setSortingEnabled(false);
    drillsTableView->horizontalHeader()->setStretchLastSection(true);
    drillsTabLayout->addWidget(drillsTableView);

    horizontalLayout_3 = Named(new QHBoxLayout(), "horizontalLayout_3");
    btnDrillsTableShowDrills = Make<QToolButton>(tabDrills, "btnDrillsTableShowDrills");
    btnDrillsTableShowDrills->setEnabled(true);
    btnDrillsTableShowDrills->setCheckable(true);
    btnDrillsTableShowDrillsPrevious = Make<QPushButton>(tabDrills, "btnDrillsTableShowDrillsPrevious");
    btnDrillsTableShowDrillsPrevious->setEnabled(true);
    btnDrillsTableShowDrillsNext = Make<QPushButton>(tabDrills, "btnDrillsTableShowDrillsNext");
    btnDrillsTableShowDrillsNext->setEnabled(true);
    btnExportDrillsCsv = Make<QPushButton>(tabDrills, "btnExportDrillsCsv");
    btnExportDrillsJson = Make<QPushButton>(tabDrills, "btnExportDrillsJson");
    horizontalLayout_3->addWidget(btnDrillsTableShowDrills);
    horizontalLayout_3->addWidget(btnDrillsTableShowDrillsPrevious);
    horizontalLayout_3->addWidget(btnDrillsTableShowDrillsNext);
    horizontalLayout_3->addItem(Spacer());
    horizontalLayout_3->addWidget(btnExportDrillsCsv);
    horizontalLayout_3->addWidget(btnExportDrillsJson);
    drillsTabLayout->addLayout(horizontalLayout_3);

    line = Make<QFrame>(tabDrills, "line");
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    drillsTabLayout->addWidget(line);

    drillsTableOptionsLayout = Named(new QHBoxLayout(), "drillsTableOptionsLayout");
    drillsTableOptionsLayout->setSizeConstraint(QLayout::SetMinimumSize);
    queryGroupBox = Make<QGroupBox>(tabDrills, "queryGroupBox");
    queryGroupBox->setMinimumSize(QSize(0, 0));
    verticalLayout_5 = Named(new QHBoxLayout(queryGroupBox), "verticalLayout_5");
    drillToleranceEnabled = Make<QCheckBox>(queryGroupBox, "drillToleranceEnabled");
    // Checked while nothing is connected yet, so neither this nor the group boxes in the loop
    // below trigger a table update.
    drillToleranceEnabled->setChecked(true);
    drillTolerance = Make<QLineEdit>(queryGroupBox, "drillTolerance");
    drillTolerance->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    drillUnitComboBox = Make<QComboBox>(queryGroupBox, "drillUnitComboBox");
    drillUnitComboBox->setEnabled(true);
    drillUnitComboBox->setSizePolicy(QSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed));
    drillUnitComboBox->setMinimumSize(QSize(60, 0));
    verticalLayout_5->addWidget(drillToleranceEnabled);
    verticalLayout_5->addWidget(drillTolerance);
    verticalLayout_5->addWidget(drillUnitComboBox);
    drillsTableOptionsLayout->addWidget(queryGroupBox);

    groupBox = Make<QGroupBox>(tabDrills, "groupBox");
    horizontalLayout_2 = Named(new QHBoxLayout(groupBox), "horizontalLayout_2");
    drillGroupVias = Make<QCheckBox>(groupBox, "drillGroupVias");
    drillGroupPTH = Make<QCheckBox>(groupBox, "drillGroupPTH");
    drillGroupHoles = Make<QCheckBox>(groupBox, "drillGroupHoles");
    for (QCheckBox* box : {drillGroupVias, drillGroupPTH, drillGroupHoles}) {
      box->setChecked(true);
      horizontalLayout_2->addWidget(box);
    }
    drillsTableOptionsLayout->addWidget(groupBox);
    drillsTableOptionsLayout->addItem(Spacer());
    drillsTableOptionsLayout->addItem(Spacer());
    drillsTabLayout->addLayout(drillsTableOptionsLayout);

    verticalLayout_4->addLayout(drillsTabLayout);
    tabWidget->addTab(tabDrills, QString());
  }
};

} // namespace Ui

namespace {

// The picture sizes of the rendering presets: the normal 3000 x 2000 doubled and halved.
const QSize HighQualitySize(6000, 4000);
// Equals the size that cFlyOutsInterface starts with, so both have to change together if this
// preset is to remain the starting one.
const QSize NormalSize(3000, 2000);
// The three presets share the ratio 3:2, so switching between them changes sharpness and cost but
// not the framing. In pixels they are 24, 6 and 1.5 million, each step a factor of four.
const QSize FastSize(1500, 1000);

} // namespace

// The combo boxes are connected before they are filled, and the first entry added to an empty box
// becomes current at once, so the top view and the update action are already triggered in here. No
// outside listener can be connected at that time; callers have to read the initial settings
// instead of waiting for a signal.
ManufacturingFlyOutWidget::ManufacturingFlyOutWidget(QWidget* parent)
    : QWidget(parent), ui(new Ui::ManufacturingFlyOutWidget)
{
  ui->setupUi(this);
  // Changes of tolerance, unit and grouping all end in this one action, so a listener connects
  // once and then reads the current settings through the getters.
  QAction* update = ui->actionUpdate_Drill_Table_Properties;
  connect(ui->actionToleranceImperial, &QAction::triggered, update, &QAction::trigger);
  connect(ui->actionToleranceMetric, &QAction::triggered, update, &QAction::trigger);
  for (QCheckBox* box : {ui->drillGroupPTH, ui->drillGroupHoles, ui->drillToleranceEnabled, ui->drillGroupVias})
    connect(box, &QCheckBox::stateChanged, update, &QAction::trigger);
  // Fires on Return or when the focus leaves the field, not for each key, and with the validator
  // set below only for acceptable text. Typing 0.12 and pressing Return gives one update instead
  // of four.
  connect(ui->drillTolerance, &QLineEdit::editingFinished, update, &QAction::trigger);
  connect(ui->drillUnitComboBox, &QComboBox::currentTextChanged, update, &QAction::trigger);
  ui->tabWidget->setCurrentIndex(0);

  // Each entry carries its action as item data, so a further view needs only a further entry.
  // Index -1, when nothing is selected, gives an invalid variant, hence a null action, and is
  // ignored. The link runs one way: triggering a view action elsewhere leaves the box as it was.
  connect(ui->viewComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int index) {
    if (auto* action = qvariant_cast<QAction*>(ui->viewComboBox->itemData(index, Qt::UserRole)))
      action->trigger();
  });
  // The Close button has the reject role in QDialogButtonBox, so its click arrives as rejected and
  // not as accepted.
  connect(ui->btnPreviewClose, &QDialogButtonBox::rejected, this, &ManufacturingFlyOutWidget::Accepted);
  // With a default action the button takes over text, icon, checked and enabled state, and a click
  // triggers the action. The zoom buttons below work the same way.
  ui->btnDrillsTableShowDrills->setDefaultAction(ui->actionShow_Drills);
  // Connects signal to signal: a click emits the action's triggered without calling trigger.
  // Listeners of the action hear both sources alike, but the enabled state of the button, not that
  // of the action, decides whether a click counts. The other push buttons are joined in the same
  // way.
  connect(ui->btnCAM, &QPushButton::clicked, ui->actionCAM_Exporter, &QAction::triggered);
  connect(ui->btnScreenshot, &QPushButton::clicked, ui->actionExport_Screenshot, &QAction::triggered);
  connect(ui->btnDXF, &QPushButton::clicked, ui->actionExport_DXF, &QAction::triggered);
  for (QAction* view : {ui->actionTop_Side, ui->actionBottom_Side, ui->actionDrills})
    ui->viewComboBox->addItem(view->text(), QVariant::fromValue(view));
  ui->btnZoomFit->setDefaultAction(ui->actionZoom_to_Fit_Preview);
  ui->btnZoomIn->setDefaultAction(ui->actionZoom_In_Preview);
  ui->btnZoomOut->setDefaultAction(ui->actionZoom_Out_Preview);
  connect(ui->btnExportDrillsCsv, &QPushButton::clicked, ui->actionExport_Drill_Table_Csv, &QAction::triggered);
  connect(ui->btnExportDrillsJson, &QPushButton::clicked, ui->actionExport_Drill_Table_Json, &QAction::triggered);
  connect(ui->btnDrillsTableShowDrillsNext, &QPushButton::clicked, ui->actionNext_Drill, &QAction::triggered);
  connect(ui->btnDrillsTableShowDrillsPrevious, &QPushButton::clicked, ui->actionPrevious_Drill, &QAction::triggered);

  // Accepts 0 to 10000 with at most three decimals, the same bounds for mm and mil. Where the
  // locale uses a decimal point, 0.125 passes while 0.1255 does not, and standard notation rules
  // out 1e2. The line edit is the parent because setValidator takes no ownership.
  auto* validator = new QDoubleValidator(0, 10000, 3, ui->drillTolerance);
  validator->setNotation(QDoubleValidator::StandardNotation);
  ui->drillTolerance->setValidator(validator);
  // Added first, so millimetres are the starting unit. The text is copied from the action, which
  // IsToleranceMetric depends on.
  ui->drillUnitComboBox->addItem(ui->actionToleranceMetric->text());
  ui->drillUnitComboBox->addItem(ui->actionToleranceImperial->text());

  // Creates previewView, so it has to run before the zoom actions and the scene are attached to
  // the view.
  SetupPreviewView();
  cZoomableGraphicsView* view = previewView;
  connect(ui->actionZoom_to_Fit_Preview, &QAction::triggered, view, &cZoomableGraphicsView::ZoomFit);
  connect(ui->actionZoom_In_Preview, &QAction::triggered, view, &cZoomableGraphicsView::ZoomIn);
  connect(ui->actionZoom_Out_Preview, &QAction::triggered, view, &cZoomableGraphicsView::ZoomOut);
  // Owned by this widget, since setScene leaves ownership with the caller.
  scene = new QGraphicsScene(this);
  view->setScene(scene);

  // Without a menu of its own, a tool button pops up the actions added to it. The separator sets
  // the reset to default colours apart from the single colours.
  auto* separator = new QAction(ui->btnPreviewOptions);
  separator->setSeparator(true);
  ui->btnPreviewOptions->addActions({ui->actionBackground_Color, ui->actionCopper_Color, ui->actionSilkscreen_Color,
                                     ui->actionSoldermask_Color, ui->actionSubstrate_Color, separator,
                                     ui->actionDefault_Colors});

  // Through the virtual slots, so that the concrete fly-out's run.
  connect(ui->actionSoldermask_Color, &QAction::triggered, this, &ManufacturingFlyOutWidget::ChooseSoldermaskColor);
  connect(ui->actionSilkscreen_Color, &QAction::triggered, this, &ManufacturingFlyOutWidget::ChooseSilkscreenColor);
  connect(ui->actionBackground_Color, &QAction::triggered, this, &ManufacturingFlyOutWidget::ChooseBackgroundColor);
  connect(ui->actionCopper_Color, &QAction::triggered, this, &ManufacturingFlyOutWidget::ChooseCopperColor);
  connect(ui->actionSubstrate_Color, &QAction::triggered, this, &ManufacturingFlyOutWidget::ChooseSubstrateColor);
  connect(ui->actionDefault_Colors, &QAction::triggered, this, &ManufacturingFlyOutWidget::SetColorsDefault);

  // The presets only announce a size. The picture on show is not rescaled; it changes when a new
  // pixmap arrives through SetPreviewPixmap.
  connect(ui->actionHigh_Quality_Rendering, &QAction::triggered, this,
          [this]() { emit PreviewImageSizeChanged(HighQualitySize); });
  connect(ui->actionNormal_Rendering, &QAction::triggered, this, [this]() { emit PreviewImageSizeChanged(NormalSize); });
  connect(ui->actionFast_Rendering, &QAction::triggered, this, [this]() { emit PreviewImageSizeChanged(FastSize); });
}

ManufacturingFlyOutWidget::~ManufacturingFlyOutWidget()
{
  // Deletes just the struct of pointers. The widgets, actions and scene are children and are
  // deleted by the base class destructors that run next.
  delete ui;
}

// Puts the zoomable view into the layout where the form's plain view was, hands it the name and
// the ui pointer, and gives it a context menu. Called once, from the constructor, before a scene
// or a connection is attached to the old view.
void ManufacturingFlyOutWidget::SetupPreviewView()
{
  QGraphicsView* placeholder = ui->previewWidget;
  // Starts out as a child of the placeholder. replaceWidget moves it under the tab page, so
  // deleting the placeholder does not take it along.
  auto* view = new cZoomableGraphicsView(placeholder);
  view->setObjectName(QStringLiteral("previewWidget"));
  // replaceWidget returns the old layout item, which then belongs to the caller. Deleting the item
  // frees the slot's bookkeeping and leaves the placeholder widget alive for the lines below.
  delete ui->previewLayout->replaceWidget(placeholder, view);
  // deleteLater takes effect only once control is back in the event loop. Until then the old view
  // must neither answer a search for its name nor show up on the tab, hence the cleared name and
  // the hide.
  placeholder->setObjectName(QString());
  placeholder->hide();
  placeholder->deleteLater();
  ui->previewWidget = view;
  previewView = view;
  // setRenderHints replaces the whole set, so this is the only hint the view has afterwards.
  // Smooth scaling of the picture does not rest on it: SetPreviewPixmap asks for that on the item.
  QT_WARNING_PUSH
  QT_WARNING_DISABLE_DEPRECATED
  view->setRenderHints(QPainter::HighQualityAntialiasing);
  QT_WARNING_POP

  auto* menu = new QMenu(view);
  QMenu* colours = menu->addMenu(TR("Color"));
  // These are the same action objects that the options button lists, so both places share their
  // texts and connections.
  colours->addActions({ui->actionBackground_Color, ui->actionCopper_Color, ui->actionSilkscreen_Color,
                       ui->actionSoldermask_Color, ui->actionSubstrate_Color, ui->actionDefault_Colors});
  QMenu* rendering = menu->addMenu(TR("Rendering"));
  rendering->addActions({ui->actionHigh_Quality_Rendering, ui->actionNormal_Rendering, ui->actionFast_Rendering});
  menu->addAction(ui->actionZoom_to_Fit_Preview);
  // exec runs its own event loop until the menu closes, so the position is taken from the event
  // beforehand. It has to be the global one, as menus open in screen coordinates. The menu is a
  // child of the view and the context of this connection, so both end with the view.
  connect(view, &cZoomableGraphicsView::ContextMenuEvent, menu,
          [menu](QContextMenuEvent* event) { menu->exec(event->globalPos()); });
}

// Shows a new picture and keeps the user's zoom unless the picture size changed. A copy stays in
// previewPixmap. A null pixmap empties the scene and leaves its rectangle alone, so a later
// picture of the former size still appears at the old zoom.
void ManufacturingFlyOutWidget::SetPreviewPixmap(const QPixmap& pixmap)
{
  previewPixmap = pixmap;
  // Deletes the previous picture item; a scene rectangle that was set explicitly survives this and
  // serves as the record of the last size.
  scene->clear();
  if (pixmap.isNull())
    return;
  // Must be read before addPixmap. Until a rectangle is set, the scene derives it from its items,
  // so reading it afterwards would make the first picture match itself and never be fitted.
  const QRectF shown = scene->sceneRect();
  const bool resized = pixmap.width() != shown.width() || pixmap.height() != shown.height();
  QGraphicsPixmapItem* item = scene->addPixmap(pixmap);
  // Uses the plain rectangle as the item's shape, which spares Qt from deriving an outline out of
  // the picture's transparency mask.
  item->setShapeMode(QGraphicsPixmapItem::BoundingRectShape);
  item->setTransformationMode(Qt::SmoothTransformation);
  // After a 3000 x 2000 picture another one of that size skips this block, while one of 1500 x
  // 1000 sets a new rectangle and is fitted. The first picture is fitted too, as the empty scene
  // reports a size of 0 x 0.
  if (resized) {
    scene->setSceneRect(0, 0, pixmap.width(), pixmap.height());
    previewView->ZoomFit();
  }
}

// Writes to the label above the picture, so the text is visible only while the preview tab is
// open.
void ManufacturingFlyOutWidget::SetStatusText(const QString& text)
{
  ui->lblStatus->setText(text);
}

// Writes to the label in the bottom row, which stays visible on all three tabs.
void ManufacturingFlyOutWidget::SetOutOfDateText(const QString& text)
{
  ui->lblStatusBoardData->setText(text);
}

// Switches the two buttons only. NextDrillAction and PreviousDrillAction stay enabled and can
// still be triggered from code.
void ManufacturingFlyOutWidget::SetDrillNavigationEnabled(bool enabled)
{
  ui->btnDrillsTableShowDrillsPrevious->setEnabled(enabled);
  ui->btnDrillsTableShowDrillsNext->setEnabled(enabled);
}

// The three group getters read the boxes live, so after the update action fires they already give
// the new state. All three start checked.
bool ManufacturingFlyOutWidget::IsGroupViasChecked() const
{
  return ui->drillGroupVias->isChecked();
}

bool ManufacturingFlyOutWidget::IsGroupPthChecked() const
{
  return ui->drillGroupPTH->isChecked();
}

bool ManufacturingFlyOutWidget::IsGroupHolesChecked() const
{
  return ui->drillGroupHoles->isChecked();
}

// ToleranceText returns the field's content whatever this box says, so the two have to be read
// together.
bool ManufacturingFlyOutWidget::IsToleranceEnabled() const
{
  return ui->drillToleranceEnabled->isChecked();
}

// The raw text in the unit chosen in the box, unconverted. While the user is typing it can be
// empty or incomplete, and its decimal sign follows the locale, so the caller has to handle a
// failed conversion.
QString ManufacturingFlyOutWidget::ToleranceText() const
{
  return ui->drillTolerance->text();
}

// Compares the chosen entry with the action's text instead of an index, so the order of the
// entries does not matter. It holds as long as both texts are the same, so a change to the
// action's text has to reach the box as well.
bool ManufacturingFlyOutWidget::IsToleranceMetric() const
{
  return ui->drillUnitComboBox->currentText() == ui->actionToleranceMetric->text();
}

// Choosing an entry in the view selector triggers this action or one of the next two; their
// triggered signals are where a listener learns of a change of view.
QAction* ManufacturingFlyOutWidget::TopSideAction() const
{
  return ui->actionTop_Side;
}

QAction* ManufacturingFlyOutWidget::BottomSideAction() const
{
  return ui->actionBottom_Side;
}

QAction* ManufacturingFlyOutWidget::DrillsAction() const
{
  return ui->actionDrills;
}

// Its triggered signal is also emitted by a click on btnCAM, so one connection serves both. The
// export actions and the drill navigation actions have their push buttons joined likewise.
QAction* ManufacturingFlyOutWidget::CamExporterAction() const
{
  return ui->actionCAM_Exporter;
}

QAction* ManufacturingFlyOutWidget::ExportImageAction() const
{
  return ui->actionExport_Screenshot;
}

QAction* ManufacturingFlyOutWidget::ExportDxfAction() const
{
  return ui->actionExport_DXF;
}

QAction* ManufacturingFlyOutWidget::ExportDrillTableCsvAction() const
{
  return ui->actionExport_Drill_Table_Csv;
}

QAction* ManufacturingFlyOutWidget::ExportDrillTableJsonAction() const
{
  return ui->actionExport_Drill_Table_Json;
}

// Checkable, so its triggered signal carries the new state. The button on the drills tab follows
// it in both directions through its default action.
QAction* ManufacturingFlyOutWidget::ShowDrillsAction() const
{
  return ui->actionShow_Drills;
}

QAction* ManufacturingFlyOutWidget::NextDrillAction() const
{
  return ui->actionNext_Drill;
}

QAction* ManufacturingFlyOutWidget::PreviousDrillAction() const
{
  return ui->actionPrevious_Drill;
}

// Stands for a change of any drill table setting and carries no details; read the tolerance, unit
// and group getters when it fires.
QAction* ManufacturingFlyOutWidget::UpdateDrillTablePropertiesAction() const
{
  return ui->actionUpdate_Drill_Table_Properties;
}

// Already connected to the view, like the other two zoom actions, so triggering it zooms without
// further wiring.
QAction* ManufacturingFlyOutWidget::ZoomInAction() const
{
  return ui->actionZoom_In_Preview;
}

QAction* ManufacturingFlyOutWidget::ZoomOutAction() const
{
  return ui->actionZoom_Out_Preview;
}

QAction* ManufacturingFlyOutWidget::ZoomToFitAction() const
{
  return ui->actionZoom_to_Fit_Preview;
}

QTreeView* ManufacturingFlyOutWidget::BoardTableView() const
{
  return ui->boardTableView;
}

// Handed out without a model. Selection works by single rows, and cells cannot be edited through
// the view.
QTableView* ManufacturingFlyOutWidget::DrillsTableView() const
{
  return ui->drillsTableView;
}

// Starts checked. Nothing is connected to it here, so callers have to read or watch its state
// themselves.
QCheckBox* ManufacturingFlyOutWidget::LiveUpdateCheckBox() const
{
  return ui->chkLiveUpdate;
}

// Colours the view behind the scene, so it shows around the picture and through its transparent
// parts; the stored pixmap is not altered. ui->previewWidget is the zoomable view by the time
// callers can get here.
void ManufacturingFlyOutWidget::SetPreviewBackgroundColor(QColor Color)
{
  ui->previewWidget->setBackgroundBrush(QBrush(Color));
}

// Fits the picture again at each change of size, which gives up a zoom the user had chosen.
// previewView is set by then, because Qt holds back the resize event of a hidden widget until it
// is shown, and that is after the constructor.
void ManufacturingFlyOutWidget::resizeEvent(QResizeEvent* event)
{
  QWidget::resizeEvent(event);
  previewView->ZoomFit();
}
