#include "editor/palettes.h"

#include <QBrush>
#include <QPainter>

void LoadPalettes()
{
  // The editors' palette tables and their settings come with the editor windows.
}

const cPalette& GetDefaultPalette()
{
  // Background, then the sixteen standard layer colours.
  static const cPalette palette = {
    QColor(255, 255, 255), QColor(0, 0, 0),       QColor(0, 0, 180),   QColor(0, 180, 0),
    QColor(0, 180, 180),   QColor(180, 0, 0),     QColor(180, 0, 180), QColor(180, 180, 0),
    QColor(180, 180, 180), QColor(80, 80, 80),    QColor(0, 0, 255),   QColor(0, 255, 0),
    QColor(0, 255, 255),   QColor(255, 0, 0),     QColor(255, 0, 255), QColor(255, 255, 0),
    QColor(120, 120, 120)};
  return palette;
}

QBrush MakePatternBrush(int fillIndex, const QColor& colour)
{
  static const Qt::BrushStyle patterns[] = {Qt::NoBrush,          Qt::SolidPattern,    Qt::HorPattern,
                                            Qt::VerPattern,       Qt::BDiagPattern,    Qt::FDiagPattern,
                                            Qt::CrossPattern,     Qt::DiagCrossPattern, Qt::Dense4Pattern,
                                            Qt::Dense5Pattern,    Qt::Dense6Pattern,   Qt::Dense7Pattern};
  const int patternCount = int(sizeof(patterns) / sizeof(patterns[0]));
  const Qt::BrushStyle style = fillIndex >= 0 && fillIndex < patternCount ? patterns[fillIndex] : Qt::Dense4Pattern;
  return QBrush(colour, style);
}

QPixmap MakeLayerSwatch(int size, int colourIndex, int fillIndex, const cPalette& palette)
{
  QPixmap swatch(size, size);
  swatch.fill(palette.isEmpty() ? QColor(Qt::white) : palette.front());
  const QColor colour = colourIndex > 0 && colourIndex < palette.size() ? palette[colourIndex] : QColor(Qt::black);
  QPainter painter(&swatch);
  painter.fillRect(swatch.rect(), MakePatternBrush(fillIndex, colour));
  return swatch;
}
