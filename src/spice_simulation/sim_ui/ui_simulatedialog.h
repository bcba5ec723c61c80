// The form of the simulation dialog: four pages (Configuration, Netlist, Output, Plot)
// with the analysis set-up, the option groups, the netlist editor and the simulator's
// output. Every widget has its object name; texts are translated under the form's name.
#pragma once

// Forward declarations are enough because the form holds pointers only; code that uses a widget
// has to include that widget's Qt header itself.
class QComboBox;
class QDialog;
class QFrame;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QVBoxLayout;
class QWidget;

// The pointers are null until setupUi has run. The widgets belong to the dialog through Qt's
// parent ownership, so the form deletes nothing, and its pointers must not be used once the dialog
// is gone.
class Ui_cSimulateDialog {
public:
  // Builds every widget as a child of the dialog; connects nothing.
  void setupUi(QDialog* dialog);
  void retranslateUi(QDialog* dialog);

  QGridLayout* gridLayout_6 = nullptr;
  QWidget* widget = nullptr;
  QGridLayout* gridLayout_5 = nullptr;
  QTabWidget* tabWidget = nullptr;

  // Configuration page.
  QWidget* cfgTab = nullptr;
  QGridLayout* gridLayout = nullptr;
  QWidget* widget_2 = nullptr;
  QGroupBox* groupBox_3 = nullptr;
  // Qt makes radio buttons exclusive by default only among those with the same parent, so
  // simTypeOP, simTypeDC, simTypeAC and simTypeTRAN need one common parent or button group for a
  // single analysis to be chosen.
  QRadioButton* simTypeOP = nullptr;
  QFrame* line_2 = nullptr;
  QRadioButton* simTypeDC = nullptr;
  QLabel* label_1 = nullptr;
  QLabel* label_2 = nullptr;
  QLabel* label_3 = nullptr;
  QComboBox* simDcSrcDrop = nullptr;
  // A line edit holds plain text, so a value can carry a SPICE suffix such as 10k or 1meg; code
  // that reads it has to expect more than digits.
  QLineEdit* simDcStart = nullptr;
  QLineEdit* simDcEnd = nullptr;
  QFrame* line_3 = nullptr;
  QRadioButton* simTypeAC = nullptr;
  QLabel* label_6 = nullptr;
  QLabel* label_4 = nullptr;
  QLabel* label_5 = nullptr;
  QComboBox* simAcType = nullptr;
  QLineEdit* simAcStart = nullptr;
  QLineEdit* simAcEnd = nullptr;
  QFrame* line_4 = nullptr;
  QRadioButton* simTypeTRAN = nullptr;
  QLabel* label_9 = nullptr;
  QLabel* label_7 = nullptr;
  QLabel* label_8 = nullptr;
  QLineEdit* simTranStart = nullptr;
  QLineEdit* simTranEnd = nullptr;
  QLineEdit* simTranTmax = nullptr;
  QFrame* line_5 = nullptr;
  QWidget* layoutWidget = nullptr;
  QGridLayout* gridLayout_3 = nullptr;
  QLabel* label_24 = nullptr;
  QLineEdit* simNumPoints = nullptr;
  QLabel* label_25 = nullptr;
  QLineEdit* simMaxLimit = nullptr;
  QLabel* label_temp = nullptr;
  QLineEdit* simTemp = nullptr;
  QLabel* disclaimerLabel = nullptr;
  QPushButton* resetOptions = nullptr;

  QGroupBox* groupBox = nullptr;
  QWidget* layoutWidget_2 = nullptr;
  QGridLayout* gridLayout_2 = nullptr;
  QLabel* label_10 = nullptr;
  QLabel* label_11 = nullptr;
  QLabel* label_12 = nullptr;
  // The part after simCfg is a SPICE .options keyword. ABSTOL and VNTOL bound the absolute error
  // of currents and voltages, RELTOL the relative error, and ITL1 and ITL2 the iterations of the
  // DC solution.
  QLineEdit* simCfgABSTOL = nullptr;
  QLineEdit* simCfgGMIN = nullptr;
  QLineEdit* simCfgPIVREL = nullptr;
  QLabel* label_20 = nullptr;
  QLabel* label_21 = nullptr;
  QLabel* label_13 = nullptr;
  QLineEdit* simCfgITL1 = nullptr;
  QLineEdit* simCfgITL2 = nullptr;
  QLineEdit* simCfgPIVTOL = nullptr;
  QLabel* label_14 = nullptr;
  QLabel* label_15 = nullptr;
  QLabel* label_16 = nullptr;
  QLineEdit* simCfgRELTOL = nullptr;
  QLineEdit* simCfgVNTOL = nullptr;
  QComboBox* simCfgRSHUNT = nullptr;
  QPushButton* resetDCOptions = nullptr;

  QGroupBox* groupBox_2 = nullptr;
  QWidget* layoutWidget_3 = nullptr;
  QGridLayout* gridLayout_4 = nullptr;
  QLabel* label_17 = nullptr;
  QLabel* label_22 = nullptr;
  QLineEdit* simCfgCHGTOL = nullptr;
  // ITL4 limits the iterations at one transient time point, unlike ITL1 and ITL2, which belong to
  // the DC solution.
  QLineEdit* simCfgITL4 = nullptr;
  QLabel* label_19 = nullptr;
  QLabel* label_23 = nullptr;
  QLabel* label_18 = nullptr;
  QComboBox* simCfgMETHOD = nullptr;
  QLineEdit* simCfgSRCSTEPS = nullptr;
  QLineEdit* simCfgTRTOL = nullptr;
  QPushButton* resetTranOptions = nullptr;

  QHBoxLayout* horizontalLayout_2 = nullptr;
  QProgressBar* simProgressBar = nullptr;
  QPushButton* updateNetlistButton = nullptr;
  QPushButton* simulateBtn1 = nullptr;
  QLabel* simStatusLabel = nullptr;

  // Netlist page.
  QWidget* netlistTab = nullptr;
  QVBoxLayout* verticalLayout_2 = nullptr;
  QPlainTextEdit* netlistTextEdit = nullptr;
  QHBoxLayout* horizontalLayout_3 = nullptr;
  // This page repeats the progress bar, simulate button and status label of the Configuration
  // page, so code that shows the state of a run has to update both sets to keep the pages in step.
  QProgressBar* simProgressBar2 = nullptr;
  QPushButton* simulateBtn2 = nullptr;
  QLabel* simStatusLabel2 = nullptr;

  // Output page.
  QWidget* simResTab = nullptr;
  QVBoxLayout* verticalLayout_3 = nullptr;
  QPlainTextEdit* simResultsTextEdit = nullptr;

  // Plot page: its view comes with the first plot.
  QWidget* plotTab = nullptr;
  QVBoxLayout* verticalLayout_5 = nullptr;
};
