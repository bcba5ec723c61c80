/*
 * Turns lengths in internal units into text by dividing them by the factor of the grid's current
 * unit.
 */
#include "UI/BrdDesignManager/abstractgriddelegate.h"

#include "geometry/units.h"
#include "model/o_grid.h"

AbstractGridDelegate::AbstractGridDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

AbstractGridDelegate::~AbstractGridDelegate() = default;

void AbstractGridDelegate::SetGrid(const oGrid* newGrid)
{
  grid = newGrid;
}

QString AbstractGridDelegate::FormatValue(double value) const
{
  if (!grid)
    return QString();
  switch (grid->GetUnit()) {
  case unitMic:
    return QString::number(value / InternalPerMic, 'f', 0);
  case unitMm:
    // With a precision of 3, a length of 2.5 mm reads 2.500; trailing zeros stay.
    return QString::number(value / InternalPerMm, 'f', precision);
  case unitMil:
    return QString::number(value / InternalPerMil, 'f', 0);
  default:
    return QString::number(value / InternalPerInch, 'f', precision);
  }
}
