// A look at the whole icon set at once, for a reviewer of its pictures.
#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

// The cell of one key on the contact sheet: its picture at 24 pixels, centred at the
// top, and its name under it.
struct cIconSheetLayout {
  static constexpr int columns = 12;
  static constexpr int cellWidth = 150;
  static constexpr int cellHeight = 52;
  static constexpr int iconSize = 24;
  static constexpr int iconTop = 4;
};

// Draws each key's "<key>.svg" of the folder in a grid, row by row in the order given,
// with the key's name under its picture; a key without a file keeps an empty cell
// with its name. Saved with SaveScreenshot under the given name.
QImage SaveIconContactSheet(const QString& iconFolder, const QStringList& keys,
                            const QString& name = QStringLiteral("icon-contact-sheet"));

// The picture of one SVG file as a widget would get it at that size, on a transparent
// ground.
QImage RenderSvgFile(const QString& path, int size);
