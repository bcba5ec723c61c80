// The board editor's manufacturing fly-out: what the board's manufacturing outputs
// will hold (copper layers, holes, outline), next to the board.
#pragma once

#include <QFrame>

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

private:
  QLabel* summary = nullptr;
};
