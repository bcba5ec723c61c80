/*
 * Builds the simulation dialog's widgets in code and gives them their texts and starting values.
 * setupUi creates the four tab pages through the small helpers above it, which make a named widget
 * either for a layout or at a fixed position, and then calls retranslateUi. That second step needs
 * the finished tree, because it finds the tab pages by pointer. It sets field values as well as
 * captions, so calling it again puts the fields and lists back to their defaults. The widgets
 * belong to their Qt parents; the form just keeps pointers to them.
 */
#include "spice_simulation/sim_ui/ui_simulatedialog.h"

#include "kelvoassert.h"

#include <QComboBox>
#include <QDialog>
#include <QFont>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSize>
#include <QSizePolicy>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWidget>

namespace SimulateDialogForm {

// The context is the one the dialog's Reset buttons translate in, so a default comes out the same
// from both.
QString Text(const char* text)
{
  return Translate("cSimulateDialog", text);
}

// Starts from the application's font, so the family follows it while size and weight are fixed
// here.
QFont PointFont(int points)
{
  QFont font;
  font.setPointSize(points);
  font.setBold(false);
  font.setWeight(QFont::Normal);
  return font;
}

// The parent owns the widget. The tab pages are made with a null parent and have no owner until
// addTab takes them over.
template <class Widget>
Widget* Make(QWidget* parent, const char* name)
{
  auto* widget = new Widget(parent);
  widget->setObjectName(QLatin1String(name));
  return widget;
}

// A widget of the fixed-position group boxes, placed at x, y with its size.
template <class Widget>
Widget* Place(QWidget* parent, const char* name, int x, int y, int width, int height)
{
  Widget* widget = Make<Widget>(parent, name);
  // The position is relative to the parent, and no layout manages these widgets, so they neither
  // move nor grow with the dialog or with a larger font.
  widget->setGeometry(x, y, width, height);
  return widget;
}

// The rule is drawn halfway down its 16 pixels: line_2 at y 70 shows at about 78, between the OP
// button, which ends at 60, and the DC button, which starts at 88.
QFrame* Line(QWidget* parent, const char* name, int y)
{
  auto* line = Place<QFrame>(parent, name, 10, y, 491, 16);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  return line;
}

QLabel* FontLabel(QWidget* parent, const char* name)
{
  auto* label = Make<QLabel>(parent, name);
  label->setFont(PointFont(14));
  return label;
}

QPushButton* ResetButton(QWidget* parent, const char* name, int x, int y)
{
  auto* button = Place<QPushButton>(parent, name, x, y, 61, 21);
  // Push buttons in a dialog are auto-default unless told otherwise, and Enter would then press a
  // focused Reset.
  button->setAutoDefault(false);
  button->setFlat(false);
  return button;
}

QPushButton* SimulateButton(QWidget* parent, const char* name)
{
  auto* button = Make<QPushButton>(parent, name);
  // Fixed keeps the button at its size hint, which leaves the spare width of the row to the
  // progress bar.
  button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  button->setIconSize(QSize(16, 10));
  button->setAutoDefault(true);
  button->setDefault(true);
  return button;
}

QLabel* StatusLabel(QWidget* parent, const char* name)
{
  auto* label = FontLabel(parent, name);
  label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  return label;
}

} // namespace SimulateDialogForm

// Meant to run once for a dialog that has no layout yet; a second call would build another tree
// and overwrite the pointers to the first.
void Ui_cSimulateDialog::setupUi(QDialog* dialog)
{
  using namespace SimulateDialogForm;
  // A name the caller has already given is kept.
  if (dialog->objectName().isEmpty())
    dialog->setObjectName(QStringLiteral("cSimulateDialog"));
  dialog->resize(938, 582);
  // The starting size is also the smallest one, since the group boxes sit at fixed positions and
  // could not close up in a smaller window.
  dialog->setMinimumSize(938, 582);
  dialog->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  gridLayout_6 = new QGridLayout(dialog);
  gridLayout_6->setObjectName(QStringLiteral("gridLayout_6"));
  gridLayout_6->setContentsMargins(0, 0, 0, 0);
  widget = Make<QWidget>(dialog, "widget");
  widget->setMinimumSize(938, 582);
  gridLayout_5 = new QGridLayout(widget);
  gridLayout_5->setObjectName(QStringLiteral("gridLayout_5"));
  tabWidget = Make<QTabWidget>(widget, "tabWidget");
  tabWidget->setMinimumSize(914, 568);

  // ---- Configuration ----
  cfgTab = Make<QWidget>(nullptr, "cfgTab");
  gridLayout = new QGridLayout(cfgTab);
  gridLayout->setObjectName(QStringLiteral("gridLayout"));
  widget_2 = Make<QWidget>(cfgTab, "widget_2");
  // widget_2 has no layout, so its group boxes claim no room of their own and this minimum does it
  // for them. The lowest of them ends at 421, inside the 435.
  widget_2->setMinimumSize(810, 435);

  groupBox_3 = Place<QGroupBox>(widget_2, "groupBox_3", 0, 0, 515, 421);
  groupBox_3->setFont(PointFont(14));
  QWidget* g = groupBox_3;
  simTypeOP = Place<QRadioButton>(g, "simTypeOP", 10, 40, 201, 20);
  // The four type buttons exclude one another because they share this group box as parent; one
  // moved to another parent would drop out of the group. Starting with OP means a type is selected
  // from the outset.
  simTypeOP->setChecked(true);
  // The sections repeat every 70 pixels: rules at 70, 140, 210 and 280, type buttons 18 below the
  // first three, at 88, 158 and 228. A section that is moved has to take its labels and fields
  // along.
  line_2 = Line(g, "line_2", 70);
  simTypeDC = Place<QRadioButton>(g, "simTypeDC", 10, 88, 111, 20);
  label_1 = Place<QLabel>(g, "label_1", 130, 90, 61, 17);
  label_2 = Place<QLabel>(g, "label_2", 292, 90, 81, 17);
  label_3 = Place<QLabel>(g, "label_3", 403, 90, 81, 17);
  // The list is 26 high and the fields 21, so the list starts 2 pixels higher to centre both at
  // about y 123. The AC row does the same.
  simDcSrcDrop = Place<QComboBox>(g, "simDcSrcDrop", 130, 110, 141, 26);
  simDcStart = Place<QLineEdit>(g, "simDcStart", 292, 112, 83, 21);
  simDcEnd = Place<QLineEdit>(g, "simDcEnd", 403, 112, 83, 21);
  line_3 = Line(g, "line_3", 140);
  simTypeAC = Place<QRadioButton>(g, "simTypeAC", 10, 158, 111, 20);
  label_6 = Place<QLabel>(g, "label_6", 130, 160, 61, 17);
  label_4 = Place<QLabel>(g, "label_4", 292, 160, 81, 17);
  label_5 = Place<QLabel>(g, "label_5", 403, 160, 81, 17);
  simAcType = Place<QComboBox>(g, "simAcType", 130, 180, 141, 26);
  simAcStart = Place<QLineEdit>(g, "simAcStart", 292, 182, 83, 21);
  simAcEnd = Place<QLineEdit>(g, "simAcEnd", 403, 182, 83, 21);
  line_4 = Line(g, "line_4", 210);
  simTypeTRAN = Place<QRadioButton>(g, "simTypeTRAN", 10, 228, 111, 20);
  label_9 = Place<QLabel>(g, "label_9", 189, 230, 81, 17);
  label_7 = Place<QLabel>(g, "label_7", 292, 230, 81, 17);
  label_8 = Place<QLabel>(g, "label_8", 403, 230, 81, 17);
  // This row has three fields and no list, so the start time takes an extra column at 189 and the
  // stop time sits at 292, where the rows above have their start values.
  simTranStart = Place<QLineEdit>(g, "simTranStart", 189, 252, 83, 21);
  simTranEnd = Place<QLineEdit>(g, "simTranEnd", 292, 252, 83, 21);
  simTranTmax = Place<QLineEdit>(g, "simTranTmax", 403, 252, 83, 21);
  line_5 = Line(g, "line_5", 280);
  // A fixed rectangle with a grid inside: the place is set by hand, the widths of the six cells by
  // the layout.
  layoutWidget = Place<QWidget>(g, "layoutWidget", 10, 300, 481, 32);
  gridLayout_3 = new QGridLayout(layoutWidget);
  gridLayout_3->setObjectName(QStringLiteral("gridLayout_3"));
  gridLayout_3->setContentsMargins(0, 0, 0, 0);
  label_24 = Make<QLabel>(layoutWidget, "label_24");
  simNumPoints = Make<QLineEdit>(layoutWidget, "simNumPoints");
  label_25 = Make<QLabel>(layoutWidget, "label_25");
  simMaxLimit = Make<QLineEdit>(layoutWidget, "simMaxLimit");
  label_temp = Make<QLabel>(layoutWidget, "label_temp");
  simTemp = Make<QLineEdit>(layoutWidget, "simTemp");
  int column = 0;
  // Labels and fields alternate over columns 0 to 5. The casts give the braced list a single
  // element type, which it needs to be looped over.
  for (QWidget* cell : {static_cast<QWidget*>(label_24), static_cast<QWidget*>(simNumPoints),
                        static_cast<QWidget*>(label_25), static_cast<QWidget*>(simMaxLimit),
                        static_cast<QWidget*>(label_temp), static_cast<QWidget*>(simTemp)})
    gridLayout_3->addWidget(cell, 0, column++);
  disclaimerLabel = Place<QLabel>(g, "disclaimerLabel", 10, 330, 491, 41);
  disclaimerLabel->setFont(PointFont(12));
  // Labels do not wrap by default, and the text is too long for one line of 491 pixels.
  disclaimerLabel->setWordWrap(true);
  resetOptions = ResetButton(g, "resetOptions", 420, 390);

  // The right-hand column starts 5 pixels beyond the first box, which ends at 515. Its second box
  // starts at 240 and is 181 high, so it ends at 421 like the first.
  groupBox = Place<QGroupBox>(widget_2, "groupBox", 520, 0, 311, 231);
  groupBox->setFont(PointFont(14));
  layoutWidget_2 = Place<QWidget>(groupBox, "layoutWidget_2", 10, 30, 271, 163);
  gridLayout_2 = new QGridLayout(layoutWidget_2);
  gridLayout_2->setObjectName(QStringLiteral("gridLayout_2"));
  gridLayout_2->setContentsMargins(0, 0, 0, 0);
  QWidget* d = layoutWidget_2;
  label_10 = Make<QLabel>(d, "label_10");
  label_11 = Make<QLabel>(d, "label_11");
  label_12 = Make<QLabel>(d, "label_12");
  // Qt's Tab key order follows the order of creation, so rearranging these lines changes how the
  // user steps through the fields.
  simCfgABSTOL = Make<QLineEdit>(d, "simCfgABSTOL");
  simCfgGMIN = Make<QLineEdit>(d, "simCfgGMIN");
  simCfgPIVREL = Make<QLineEdit>(d, "simCfgPIVREL");
  label_20 = Make<QLabel>(d, "label_20");
  label_21 = Make<QLabel>(d, "label_21");
  label_13 = Make<QLabel>(d, "label_13");
  simCfgITL1 = Make<QLineEdit>(d, "simCfgITL1");
  simCfgITL2 = Make<QLineEdit>(d, "simCfgITL2");
  simCfgPIVTOL = Make<QLineEdit>(d, "simCfgPIVTOL");
  label_14 = Make<QLabel>(d, "label_14");
  label_15 = Make<QLabel>(d, "label_15");
  label_16 = Make<QLabel>(d, "label_16");
  simCfgRELTOL = Make<QLineEdit>(d, "simCfgRELTOL");
  simCfgVNTOL = Make<QLineEdit>(d, "simCfgVNTOL");
  simCfgRSHUNT = Make<QComboBox>(d, "simCfgRSHUNT");
  // Rows of captions and rows of fields alternate: label_12 in row 0, column 2 stands above
  // simCfgPIVREL in row 1, column 2. The table points to const widgets, hence the cast where
  // addWidget wants a plain pointer.
  const QWidget* const dcRows[6][3] = {
      {label_10, label_11, label_12},           {simCfgABSTOL, simCfgGMIN, simCfgPIVREL},
      {label_20, label_21, label_13},           {simCfgITL1, simCfgITL2, simCfgPIVTOL},
      {label_14, label_15, label_16},           {simCfgRELTOL, simCfgVNTOL, simCfgRSHUNT}};
  for (int row = 0; row < 6; ++row)
    for (int col = 0; col < 3; ++col)
      gridLayout_2->addWidget(const_cast<QWidget*>(dcRows[row][col]), row, col);
  // A child of the group box and not of layoutWidget_2, so it stays below the grid at its own
  // position.
  resetDCOptions = ResetButton(groupBox, "resetDCOptions", 210, 200);

  groupBox_2 = Place<QGroupBox>(widget_2, "groupBox_2", 520, 240, 311, 181);
  groupBox_2->setFont(PointFont(14));
  layoutWidget_3 = Place<QWidget>(groupBox_2, "layoutWidget_3", 10, 30, 271, 111);
  gridLayout_4 = new QGridLayout(layoutWidget_3);
  gridLayout_4->setObjectName(QStringLiteral("gridLayout_4"));
  gridLayout_4->setContentsMargins(0, 0, 0, 0);
  QWidget* t = layoutWidget_3;
  label_17 = Make<QLabel>(t, "label_17");
  label_22 = Make<QLabel>(t, "label_22");
  simCfgCHGTOL = Make<QLineEdit>(t, "simCfgCHGTOL");
  simCfgITL4 = Make<QLineEdit>(t, "simCfgITL4");
  label_19 = Make<QLabel>(t, "label_19");
  label_23 = Make<QLabel>(t, "label_23");
  label_18 = Make<QLabel>(t, "label_18");
  simCfgMETHOD = Make<QComboBox>(t, "simCfgMETHOD");
  simCfgSRCSTEPS = Make<QLineEdit>(t, "simCfgSRCSTEPS");
  simCfgTRTOL = Make<QLineEdit>(t, "simCfgTRTOL");
  // The same pairing of captions over fields, but with two in the upper pair and three in the
  // lower, so column 2 is empty in rows 0 and 1.
  gridLayout_4->addWidget(label_17, 0, 0);
  gridLayout_4->addWidget(label_22, 0, 1);
  gridLayout_4->addWidget(simCfgCHGTOL, 1, 0);
  gridLayout_4->addWidget(simCfgITL4, 1, 1);
  gridLayout_4->addWidget(label_19, 2, 0);
  gridLayout_4->addWidget(label_23, 2, 1);
  gridLayout_4->addWidget(label_18, 2, 2);
  gridLayout_4->addWidget(simCfgMETHOD, 3, 0);
  gridLayout_4->addWidget(simCfgSRCSTEPS, 3, 1);
  gridLayout_4->addWidget(simCfgTRTOL, 3, 2);
  resetTranOptions = ResetButton(groupBox_2, "resetTranOptions", 210, 150);

  // Every label of the page in the page's point size.
  for (QGroupBox* box : {groupBox_3, groupBox, groupBox_2})
    for (QWidget* child : box->findChildren<QWidget*>())
      if (qobject_cast<QLabel*>(child) || qobject_cast<QRadioButton*>(child))
        if (child != disclaimerLabel)
          child->setFont(PointFont(14));

  gridLayout->addWidget(widget_2, 0, 0);
  // Has no owner until addLayout below hands it to the page's grid.
  horizontalLayout_2 = new QHBoxLayout;
  horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
  // Negative values leave a side at its default; the top alone is set.
  horizontalLayout_2->setContentsMargins(-1, 5, -1, -1);
  simProgressBar = Make<QProgressBar>(cfgTab, "simProgressBar");
  // The bar keeps Qt's default range of 0 to 100, which the percentages written by a run rely on.
  // A run begins by setting it to 0.
  simProgressBar->setValue(24);
  updateNetlistButton = Make<QPushButton>(cfgTab, "updateNetlistButton");
  updateNetlistButton->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
  updateNetlistButton->setMaximumHeight(32);
  updateNetlistButton->setIconSize(QSize(16, 10));
  // Keeps Enter from pressing this button when it has the focus.
  updateNetlistButton->setAutoDefault(false);
  simulateBtn1 = SimulateButton(cfgTab, "simulateBtn1");
  horizontalLayout_2->addWidget(simProgressBar);
  horizontalLayout_2->addWidget(updateNetlistButton);
  horizontalLayout_2->addWidget(simulateBtn1);
  gridLayout->addLayout(horizontalLayout_2, 1, 0);
  simStatusLabel = StatusLabel(cfgTab, "simStatusLabel");
  gridLayout->addWidget(simStatusLabel, 2, 0);
  // The title stays empty until retranslateUi sets it. The order of the addTab calls fixes the
  // page numbers, and RunAndPlot selects pages 2 and 3 by number, so a page inserted before them
  // would send it to the wrong one.
  tabWidget->addTab(cfgTab, QString());

  // ---- Netlist ----
  netlistTab = Make<QWidget>(nullptr, "netlistTab");
  verticalLayout_2 = new QVBoxLayout(netlistTab);
  verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
  netlistTextEdit = Make<QPlainTextEdit>(netlistTab, "netlistTextEdit");
  verticalLayout_2->addWidget(netlistTextEdit);
  horizontalLayout_3 = new QHBoxLayout;
  horizontalLayout_3->setObjectName(QStringLiteral("horizontalLayout_3"));
  // The bar, button and status label of the first page exist here a second time; the run updates
  // both sets together, so progress shows on either page.
  simProgressBar2 = Make<QProgressBar>(netlistTab, "simProgressBar2");
  simProgressBar2->setValue(24);
  simulateBtn2 = SimulateButton(netlistTab, "simulateBtn2");
  horizontalLayout_3->addWidget(simProgressBar2);
  horizontalLayout_3->addWidget(simulateBtn2);
  verticalLayout_2->addLayout(horizontalLayout_3);
  simStatusLabel2 = FontLabel(netlistTab, "simStatusLabel2");
  verticalLayout_2->addWidget(simStatusLabel2);
  tabWidget->addTab(netlistTab, QString());

  // ---- Output ----
  simResTab = Make<QWidget>(nullptr, "simResTab");
  verticalLayout_3 = new QVBoxLayout(simResTab);
  verticalLayout_3->setObjectName(QStringLiteral("verticalLayout_3"));
  simResultsTextEdit = Make<QPlainTextEdit>(simResTab, "simResultsTextEdit");
  // Holds the simulator's output, which a finished run replaces as a whole; the netlist's editor
  // above stays writable.
  simResultsTextEdit->setReadOnly(true);
  verticalLayout_3->addWidget(simResultsTextEdit);
  tabWidget->addTab(simResTab, QString());

  // ---- Plot ----
  plotTab = Make<QWidget>(nullptr, "plotTab");
  // Left empty here: ShowPlot adds the web view to this layout when the first plot is made.
  verticalLayout_5 = new QVBoxLayout(plotTab);
  verticalLayout_5->setObjectName(QStringLiteral("verticalLayout_5"));
  tabWidget->addTab(plotTab, QString());

  gridLayout_5->addWidget(tabWidget, 0, 0);
  gridLayout_6->addWidget(widget, 0, 0);

  // Comes after the last addTab, because a page not yet in the tab widget has no index and its
  // title would be lost.
  retranslateUi(dialog);
  tabWidget->setCurrentIndex(0);
}

void Ui_cSimulateDialog::retranslateUi(QDialog* dialog)
{
  using SimulateDialogForm::Text;
  dialog->setWindowTitle(Text("Simulation Results"));
  groupBox_3->setTitle(Text("Simulation Type"));
  simTypeOP->setText(Text("Operating Point"));
  simTypeDC->setText(Text("DC Sweep"));
  label_1->setText(Text("Source"));
  label_2->setText(Text("Start Value"));
  label_3->setText(Text("End Value"));
  // Clearing also drops the sources FillDcSources has added, so that has to run again after a
  // repeated call. The blank entry carries no data, which is why FillDcSources leaves it in place
  // and SaveSettings reads an empty source from it.
  simDcSrcDrop->clear();
  simDcSrcDrop->addItem(QString());
  simDcSrcDrop->setCurrentIndex(0);
  simDcStart->setText(QString());
  simDcEnd->setText(QString());
  simTypeAC->setText(Text("AC Sweep"));
  label_6->setText(Text("Type"));
  label_4->setText(Text("Start Freq"));
  label_5->setText(Text("End Freq"));
  simAcType->clear();
  simAcType->addItem(Text("Lin"));
  simAcType->addItem(Text("Dec"));
  // The list is not editable, so the text must equal an entry; passing both through the same
  // translation keeps them equal. SaveSettings stores the sweep type as the text shown here.
  simAcType->setCurrentText(Text("Dec"));
  simAcStart->setText(Text("1"));
  simAcEnd->setText(QString());
  simTypeTRAN->setText(Text("Transient"));
  label_9->setText(Text("Start Time"));
  label_7->setText(Text("Stop Time"));
  label_8->setText(Text("(TMAX)"));
  simTranStart->setText(QString());
  simTranEnd->setText(QString());
  simTranTmax->setText(QString());
  label_24->setText(Text("# Points"));
  // The point counts match what ResetGenOptions sets for a drawing without digital parts.
  simNumPoints->setText(Text("500"));
  label_25->setText(Text("Max # Points"));
  simMaxLimit->setText(Text("2000"));
  label_temp->setText(Text("Temperature (C)"));
  simTemp->setText(Text("25"));
  disclaimerLabel->setText(Text("Multipliers (f,p,n,u,m,K,Meg,G,T) and units (V,A,H,F,Hz,s) may be used along with "
                                "scientific notation (e.g., 1e-10V or 2.4KHz)."));
  resetOptions->setText(Text("Reset"));

  groupBox->setTitle(Text("DC Sim Options"));
  label_10->setText(Text("ABSTOL"));
  label_11->setText(Text("GMIN"));
  label_12->setText(Text("PIVREL"));
  // ResetDcOptions repeats this group's values and ResetTranOptions those of the transient group;
  // they have to be kept in step by hand.
  simCfgABSTOL->setText(Text("1e-12"));
  simCfgGMIN->setText(Text("1e-12"));
  simCfgPIVREL->setText(Text("1e-3"));
  label_20->setText(Text("ITL1"));
  label_21->setText(Text("ITL2"));
  label_13->setText(Text("PIVTOL"));
  simCfgITL1->setText(Text("100"));
  simCfgITL2->setText(Text("50"));
  simCfgPIVTOL->setText(Text("1e-13"));
  label_14->setText(Text("RELTOL"));
  label_15->setText(Text("VNTOL"));
  label_16->setText(Text("RSHUNT"));
  simCfgRELTOL->setText(Text("1e-3"));
  simCfgVNTOL->setText(Text("1e-6"));
  // Without the clearing, a repeated call would list the entries twice.
  simCfgRSHUNT->clear();
  simCfgRSHUNT->addItem(Text("ON"));
  simCfgRSHUNT->addItem(Text("OFF"));
  simCfgRSHUNT->setCurrentText(Text("OFF"));
  resetDCOptions->setText(Text("Reset"));

  groupBox_2->setTitle(Text("Transient Sim Options"));
  label_17->setText(Text("CHGTOL"));
  label_22->setText(Text("ITL4"));
  simCfgCHGTOL->setText(Text("1e-15"));
  simCfgITL4->setText(Text("10"));
  label_19->setText(Text("METHOD"));
  label_23->setText(Text("SRCSTEPS"));
  label_18->setText(Text("TRTOL"));
  simCfgMETHOD->clear();
  simCfgMETHOD->addItem(Text("TRAP"));
  simCfgMETHOD->addItem(Text("GEAR"));
  simCfgMETHOD->setCurrentText(Text("TRAP"));
  simCfgSRCSTEPS->setText(Text("0"));
  simCfgTRTOL->setText(Text("7"));
  resetTranOptions->setText(Text("Reset"));

  updateNetlistButton->setText(Text("Update Netlist"));
  simulateBtn1->setText(Text("Simulate"));
  simStatusLabel->setText(QString());
  simulateBtn2->setText(Text("Simulate"));
  simStatusLabel2->setText(QString());

  // The pages are looked up by pointer, so the titles stay right even if the tabs are reordered.
  tabWidget->setTabText(tabWidget->indexOf(cfgTab), Text("Configuration"));
  tabWidget->setTabText(tabWidget->indexOf(netlistTab), Text("Netlist"));
  tabWidget->setTabText(tabWidget->indexOf(simResTab), Text("Output"));
  tabWidget->setTabText(tabWidget->indexOf(plotTab), Text("Plot"));
}
