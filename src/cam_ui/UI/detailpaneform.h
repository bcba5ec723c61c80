// The rows the detail panes of the CAM job editor are built from: a labelled text
// field, a check box and the export button, each with its object name and its text
// translated under the pane's form name.
#pragma once

#include <QString>
#include <QWidget>

class QCheckBox;
class QFormLayout;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace CamDetailPaneForm {

// The pane's vertical layout and, inside it, the form layout its rows go to.
QFormLayout* AddRows(QWidget* pane, const char* formName);
QLineEdit* AddLine(QFormLayout* rows, const char* context, const char* label, const char* objectName);
QCheckBox* AddCheck(QFormLayout* rows, const char* context, const char* text, const char* objectName);
// Below a stretch, right-aligned; disabled until the pane shows an output.
QPushButton* AddExportButton(QWidget* pane, const char* context, const char* text = "Export File");

// The widget or layout, given its object name.
template <typename Object> Object* Named(Object* object, const char* objectName)
{
  object->setObjectName(QLatin1String(objectName));
  return object;
}

} // namespace CamDetailPaneForm

class Job;
class JsonJobContainer;

// What the header panes of the output groups share for now: the group they show and
// its file prefix.
class CamGroupHeaderPane : public QWidget {
  Q_OBJECT
public:
  // Anything but a group of the JSON job detaches the pane.
  void SetJob(Job* item);
  JsonJobContainer* GetJob() const { return group; }
  // Shows the group's prefix; without a group nothing changes.
  void LoadFromJob();

protected:
  // A pane whose binding also loads it says so.
  CamGroupHeaderPane(QWidget* parent, const char* formName, const char* prefixLabel, bool loadWhenSet);

  QFormLayout* rows = nullptr;
  QLineEdit* leFilePrefix = nullptr;

private:
  JsonJobContainer* group = nullptr;
  bool loadWhenSet;
};
