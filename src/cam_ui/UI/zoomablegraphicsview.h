// A graphics view for pictures of boards: the user zooms with the wheel, a pinch or the
// slots between the fitted picture and five times that, and drags it with the hand.
#pragma once

#include <QGraphicsView>

class QContextMenuEvent;
class QEvent;

class cZoomableGraphicsView : public QGraphicsView {
  Q_OBJECT
public:
  // Takes the place of a form's placeholder view and carries over its dynamic
  // properties; the caller swaps the two in the layout and deletes the placeholder.
  explicit cZoomableGraphicsView(QGraphicsView* placeholder);
  explicit cZoomableGraphicsView(QWidget* parent = nullptr);

  // The scale relative to the fitted picture, 1 to 5.
  float GetZoomLevel() const { return zoomLevel; }
  float GetZoomInOutFactor() const { return zoomStep; }

signals:
  // Instead of a context menu: the owners show their own.
  void ContextMenuEvent(QContextMenuEvent* Event);

public slots:
  void ZoomFit();
  void ZoomIn();
  void ZoomOut();
  // Scales by the factor, kept within the limits of the zoom level.
  void Zoom(float ZoomLevel);
  // The step of ZoomIn and ZoomOut; a negative step is reported and used as it is.
  void SetZoomInOutFactor(float ZoomFactor);
  void SetZoomInOutFactor();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool event(QEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

private:
  void SetUp();

  float zoomLevel = 1.0f;
  float zoomStep = 0.1f;
};
