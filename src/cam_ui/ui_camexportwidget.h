// The form of the CAM processor window: its controls, layouts and the actions of the
// job templates, with their object names, texts and tool tips. The window builds its
// menus and panes on top of it.
#pragma once

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMainWindow;
class QPushButton;
class QSpacerItem;
class QStatusBar;
class cTextBrowser;
class QToolButton;
class QTreeWidget;
class QVBoxLayout;
class QWidget;

namespace Ui {

class CAMExportWidget {
public:
  // Builds every control as a child of the window and connects the slots named after
  // them.
  void setupUi(QMainWindow* window);
  void retranslateUi(QMainWindow* window);

  QAction* actionLoad_Create_CAM_Job = nullptr;
  QAction* action1_Layer_Default = nullptr;
  QAction* action2_Layer_Default = nullptr;
  QAction* action4_Layer_Default = nullptr;
  QAction* action6_Layer_Default = nullptr;
  QAction* action8_Layer_Default = nullptr;
  QAction* action10_Layer_Default = nullptr;
  QAction* action12_Layer_Default = nullptr;
  QAction* action14_Layer_Default = nullptr;
  QAction* action16_Layer_Default = nullptr;

  QWidget* centralwidget = nullptr;
  QVBoxLayout* verticalLayout = nullptr;
  QVBoxLayout* vLayout_Cam_Processor = nullptr;
  QHBoxLayout* hLayout_Top = nullptr;
  QHBoxLayout* horizontalLayout = nullptr;
  QLineEdit* leJobName = nullptr;
  QToolButton* btnJobs = nullptr;
  QToolButton* btnSaveJob = nullptr;
  QCheckBox* cbExportAsZIP = nullptr;
  QCheckBox* cbExportToProjectDirectory = nullptr;
  QSpacerItem* horizontalSpacer_Top = nullptr;
  QLabel* lblUnits = nullptr;
  QComboBox* cmbUnits = nullptr;
  QFrame* line_Top = nullptr;

  QWidget* widget_2 = nullptr;
  QHBoxLayout* horizontalLayout_5 = nullptr;
  QWidget* widget_3 = nullptr;
  QVBoxLayout* verticalLayout_2 = nullptr;
  QVBoxLayout* vLayoutTreeWidget = nullptr;
  QTreeWidget* twJobs = nullptr;
  QHBoxLayout* hLayout_AddRemove_Buttons = nullptr;
  QToolButton* btnPlus = nullptr;
  QPushButton* btnMinus = nullptr;
  QPushButton* btnSpacerTree = nullptr;
  QPushButton* btnJobUp = nullptr;
  QPushButton* btnJobDown = nullptr;
  QVBoxLayout* vLayout_Description = nullptr;
  QHBoxLayout* hLayout_Description = nullptr;
  cTextBrowser* tbJobDescription = nullptr;
  QHBoxLayout* hLayout_EditDescription = nullptr;
  QPushButton* btnEditDescription = nullptr;
  QSpacerItem* horizontalSpacer_Description = nullptr;
  QWidget* detailsWidget = nullptr;
  QHBoxLayout* horizontalLayout_2 = nullptr;
  QHBoxLayout* hLayout_JobDetails = nullptr;

  QHBoxLayout* hLayout_Bottom = nullptr;
  QPushButton* btnSelectBoard = nullptr;
  QSpacerItem* horizontalSpacer_Bottom = nullptr;
  QPushButton* btnCancel = nullptr;
  QPushButton* btnProcess_Job = nullptr;
  QStatusBar* statusbar = nullptr;
};

} // namespace Ui
