// The panel of the manufacturing fly-out: the board's picture in a zoomable view, its
// properties and its drill table with the options for merging drill sizes. It builds
// the widgets, turns buttons into actions and actions into signals and shows what it is
// given; the concrete fly-out renders the pictures, fills the tables and answers the
// actions.
#pragma once

#include <QPixmap>
#include <QWidget>

class QAction;
class QCheckBox;
class QColor;
class QGraphicsScene;
class QResizeEvent;
class QSize;
class QString;
class QTableView;
class QTreeView;
class cZoomableGraphicsView;

namespace Ui {
class ManufacturingFlyOutWidget;
}

class ManufacturingFlyOutWidget : public QWidget {
  Q_OBJECT
public:
  explicit ManufacturingFlyOutWidget(QWidget* parent = nullptr);
  ~ManufacturingFlyOutWidget() override;

  // A picture of the size shown before keeps the user's zoom; another size is shown
  // whole. A null pixmap empties the view.
  void SetPreviewPixmap(const QPixmap& pixmap);
  void SetStatusText(const QString& text);
  void SetOutOfDateText(const QString& text);
  // The previous and next drill buttons, together.
  void SetDrillNavigationEnabled(bool enabled);

  bool IsGroupViasChecked() const;
  bool IsGroupPthChecked() const;
  bool IsGroupHolesChecked() const;
  bool IsToleranceEnabled() const;
  // As typed; the reader converts it in the unit of IsToleranceMetric.
  QString ToleranceText() const;
  // Millimetres when the unit box shows "mm", else mils.
  bool IsToleranceMetric() const;

  QAction* TopSideAction() const;
  QAction* BottomSideAction() const;
  QAction* DrillsAction() const;
  QAction* CamExporterAction() const;
  QAction* ExportImageAction() const;
  QAction* ExportDxfAction() const;
  QAction* ExportDrillTableCsvAction() const;
  QAction* ExportDrillTableJsonAction() const;
  QAction* ShowDrillsAction() const;
  QAction* NextDrillAction() const;
  QAction* PreviousDrillAction() const;
  QAction* UpdateDrillTablePropertiesAction() const;
  QAction* ZoomInAction() const;
  QAction* ZoomOutAction() const;
  QAction* ZoomToFitAction() const;
  QTreeView* BoardTableView() const;
  QTableView* DrillsTableView() const;
  QCheckBox* LiveUpdateCheckBox() const;

signals:
  // The Close button: the editor hides the fly-out.
  void Accepted();
  void SoldermaskColorChanged(QColor Color);
  void SilkscreenColorChanged(QColor Color);
  void BackgroundColorChanged(QColor Color);
  void CopperColorChanged(QColor Color);
  void SubstrateColorChanged(QColor Color);
  // The size in pixels to render the picture in from now on.
  void PreviewImageSizeChanged(QSize Size);

public slots:
  // Each asks the user for a colour and emits its colour signal when one was chosen;
  // the defaults emit all five once the user agrees.
  virtual void ChooseSoldermaskColor() = 0;
  virtual void ChooseSilkscreenColor() = 0;
  virtual void ChooseBackgroundColor() = 0;
  virtual void ChooseCopperColor() = 0;
  virtual void ChooseSubstrateColor() = 0;
  virtual void SetColorsDefault() = 0;
  void SetPreviewBackgroundColor(QColor Color);

protected slots:
  // The whole picture stays in sight after every resize.
  void resizeEvent(QResizeEvent* event) override;

private:
  void SetupPreviewView();

  Ui::ManufacturingFlyOutWidget* ui = nullptr;
  QPixmap previewPixmap;
  QGraphicsScene* scene = nullptr;
  // The form's preview view, replaced by the zoomable one.
  cZoomableGraphicsView* previewView = nullptr;
};
