// The rows the detail panes of the CAM job editor are built from: a labelled text
// field, a check box, the export button and the advanced row of the drill panes, each
// with its object name and its text translated under the pane's form name; and the
// base of the output groups' header panes.
#pragma once

#include <QSize>
#include <QString>
#include <QWidget>

class AdvancedOptionsJobDetail;
class QBoxLayout;
class QCheckBox;
class QFormLayout;
class QGraphicsScene;
class QPixmap;
class cZoomableGraphicsView;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class QWidget;
class UnitsViewerWidget;

namespace CamDetailPaneForm {

// The pane's vertical layout and, inside it, the form layout its rows go to.
QFormLayout* AddRows(QWidget* pane, const char* formName);
QLineEdit* AddLine(QFormLayout* rows, const char* context, const char* label, const char* objectName);
QCheckBox* AddCheck(QFormLayout* rows, const char* context, const char* text, const char* objectName);
// Below a stretch, right-aligned; disabled until the pane shows an output.
QPushButton* AddExportButton(QWidget* pane, const char* context, const char* text = "Export File");

// A tool tip of a pane: its heading in bold above the text, both translated.
QString HeadedToolTip(const char* context, const char* heading, const char* text);

// The advanced row of the drill panes: the "Advanced" toggle and, below it, the mirror
// and rotate buttons and the two offset editors, which the toggle shows and hides
// together (the row itself stays).
struct tAdvancedOptions {
  QToolButton* tbtnAdvancedOptions = nullptr;
  QWidget* wAdvanceOptionsContainer = nullptr;
  QToolButton* cbMirrorHorizontal = nullptr;
  QToolButton* cbMirrorVertical = nullptr;
  QToolButton* cbRotate = nullptr;
  UnitsViewerWidget* offsetX = nullptr;
  UnitsViewerWidget* offsetY = nullptr;

  void Show(bool show) const;
  bool IsShown() const;
  // Mirror Horizontally stands for mirror without upside-down, Mirror Vertically for
  // upside-down (stored with mirror), both for upside-down alone.
  void Load(const AdvancedOptionsJobDetail& item) const;
  // Writes all five values, whichever control changed.
  void Store(AdvancedOptionsJobDetail& item) const;
};
// The tool tips of the mirror and rotate buttons, untranslated.
struct tAdvancedToolTips {
  const char* mirrorHorizontal;
  const char* mirrorVertical;
  const char* rotate;
};
extern const tAdvancedToolTips ExcellonAdvancedToolTips;
extern const tAdvancedToolTips GerberAdvancedToolTips;
// Appended to the column; the button tool tips are wrapped as HTML paragraphs when
// asked. The offset labels come translated by the pane.
tAdvancedOptions AddAdvancedOptions(QWidget* pane, QBoxLayout* column, const char* context, bool htmlToolTips,
                                    const QString& offsetXLabel, const QString& offsetYLabel,
                                    const tAdvancedToolTips& toolTips = ExcellonAdvancedToolTips);

// Empties the scene and, for a picture, shows it alone fitted into the view.
void ShowPreviewPicture(QGraphicsScene* scene, cZoomableGraphicsView* view, const QPixmap& picture);

// The widget or layout, given its object name.
template <typename Object> Object* Named(Object* object, const char* objectName)
{
  object->setObjectName(QLatin1String(objectName));
  return object;
}

} // namespace CamDetailPaneForm

class Job;
class JsonJobContainer;

// What the header panes of the output groups share: the group they edit and the file
// prefix field that only the user's typing writes back.
class CamGroupHeaderPane : public QWidget {
  Q_OBJECT
public:
  // Anything but a group of the JSON job detaches the pane.
  void SetJob(Job* item);
  JsonJobContainer* GetJob() const { return group; }
  // Shows the group's prefix; without a group nothing changes.
  virtual void LoadFromJob();

protected:
  // A pane whose binding also loads it says so. The derived form makes leFilePrefix.
  CamGroupHeaderPane(QWidget* parent, bool loadWhenSet);

  QLineEdit* leFilePrefix = nullptr;

protected slots:
  void on_leFilePrefix_textEdited(QString Text);

private:
  JsonJobContainer* group = nullptr;
  bool loadWhenSet;
};

// The header panes of the drawing and the assembly group: one prefix row that takes any
// text, then a stretch.
class CamPrefixHeaderPane : public CamGroupHeaderPane {
  Q_OBJECT
protected:
  CamPrefixHeaderPane(QWidget* parent, const char* formName, QSize size, const char* labelName,
                      const char* labelText, bool loadWhenSet);
};
