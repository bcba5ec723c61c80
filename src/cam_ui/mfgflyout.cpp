#include "cam_ui/mfgflyout.h"

#include "cam_ui/processor/drillcollector.h"
#include "kelvoassert.h"

#include <QLabel>
#include <QPoint>
#include <QVBoxLayout>

cManufacturingFlyOut::cManufacturingFlyOut(QWidget* parent) : QFrame(parent, Qt::Tool | Qt::FramelessWindowHint)
{
  setObjectName(QStringLiteral("ManufacturingFlyOut"));
  setFrameShape(QFrame::StyledPanel);
  auto* layout = new QVBoxLayout(this);
  auto* title = new QLabel(TR("Manufacturing"), this);
  QFont bold = title->font();
  bold.setBold(true);
  title->setFont(bold);
  layout->addWidget(title);
  summary = new QLabel(this);
  summary->setObjectName(QStringLiteral("summary"));
  layout->addWidget(summary);
}

void cManufacturingFlyOut::SetBoard(oDrawing* board)
{
  if (!board) {
    summary->clear();
    return;
  }
  cDrillCollector collector(board);
  summary->setText(TR("Copper layers: %1\nDrills: %2\nBoard outline: %3")
                     .arg(collector.GetCopperLayerCount())
                     .arg(collector.GetDrillCount())
                     .arg(collector.HasBoardOutline() ? TR("yes") : TR("no")));
}

QString cManufacturingFlyOut::GetSummary() const
{
  return summary->text();
}

void cManufacturingFlyOut::Place()
{
  if (!anchor)
    return;
  // A hidden fly-out takes the size of its content before it is placed.
  if (!isVisible())
    adjustSize();
  const QPoint corner = anchor->mapToGlobal(QPoint(0, 0));
  move(corner.x() - frameGeometry().width(), corner.y() + 5);
}
