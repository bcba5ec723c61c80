// The base of the item delegates that show lengths in the unit of a drawing's grid:
// the grid (borrowed; its unit is read at every call, so a change of unit shows at
// the next repaint) and the decimals shown for millimetres and inches.
#pragma once

#include <QString>
#include <QStyledItemDelegate>

class oGrid;

class AbstractGridDelegate : public QStyledItemDelegate {
  Q_OBJECT
public:
  explicit AbstractGridDelegate(QObject* parent = nullptr);
  ~AbstractGridDelegate() override;

  const oGrid* GetGrid() const { return grid; }
  int GetPrecision() const { return precision; }
  void SetPrecision(int decimals) { precision = decimals; }
  // A length in internal units in the grid's unit, without a unit name; micrometres
  // and mils as whole numbers, millimetres and inches (and any unknown unit, taken as
  // inches) with the precision's decimals. Empty without a grid.
  QString FormatValue(double value) const;
  QString GridValueText(double value) const { return FormatValue(value); }

public slots:
  // Nothing is repainted.
  void SetGrid(const oGrid* grid);

private:
  const oGrid* grid = nullptr;
  int precision = 3;
};
