// The board editor's manufacturing fly-out: what the board's manufacturing outputs
// will hold (copper layers, holes, outline), next to the board.
#pragma once

#include <QFrame>
#include <QPointer>

class QLabel;
class oDrawing;

class cManufacturingFlyOut : public QFrame
{
  Q_OBJECT
public:
  explicit cManufacturingFlyOut(QWidget* parent = nullptr);

  // Collects the board's figures afresh.
  void SetBoard(oDrawing* board);
  QString GetSummary() const;
  // The side tool bar the fly-out hangs from.
  void SetAnchor(QWidget* toolBar) { anchor = toolBar; }

signals:
  // The user is done with the fly-out; the editor hides it.
  void Accepted();

public slots:
  // Hangs to the left of the side tool bar, its top 5 pixels below the bar's.
  void Place();

private:
  QPointer<QWidget> anchor;
  QLabel* summary = nullptr;
};
