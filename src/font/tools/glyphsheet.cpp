// kelvo_glyphsheet OUTPUT_FOLDER [--reference FONT_FILE ...] [FIRST-LAST ...]
// Renders every glyph of the vector font and of the compatibility font, labelled with its
// code, into PNG pages: vectorfont-N.png and compatibilityfont.png. The grey lines are the
// baseline and the capital height, the blue box the ink box of the metrics. Each range of
// hexadecimal codes given also goes to range-FIRST-LAST.png, drawn three times larger
// with the x-height and the descender line, for judging the shapes of one block. With a
// reference font, each range also goes to reference-FIRST-LAST.png: every glyph beside
// the same code point of that font at the same capital height, for comparing the
// letterforms at a glance (the reference is only looked at, never copied). Several
// reference fonts may be given: each code point is drawn from the first that has it.
#include "font/compatibilityfont.h"
#include "font/strokepen.h"
#include "font/vectorfont.h"
#include "font/vectorfontdata.h"

#include <QByteArray>
#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <vector>

namespace {

struct SheetStroke
{
  int kind;
  double x, y;
};

const int sheetColumns = 24;
const int sheetRows = 20;
const int sheetCell = 56;

void DrawGlyph(QPainter &p, const QRectF &cell, const QString &label, const std::vector<SheetStroke> &strokes,
               double capHeight, double advanceLeft, double width, double scale, double below = 14,
               const std::vector<double> &guides = {}, double pen = 1.6)
{
  p.setPen(QColor(200, 200, 200));
  p.drawRect(cell);
  p.setPen(QColor(120, 120, 120));
  p.drawText(cell.adjusted(2, 1, 0, 0), Qt::AlignLeft | Qt::AlignTop, label);
  const double baseY = cell.bottom() - below;
  const double originX = cell.left() + 6 + advanceLeft * scale;
  p.setPen(QColor(225, 225, 225));
  p.drawLine(QPointF(cell.left(), baseY), QPointF(cell.right(), baseY));
  p.drawLine(QPointF(cell.left(), baseY - capHeight * scale), QPointF(cell.right(), baseY - capHeight * scale));
  for (double y : guides)
    p.drawLine(QPointF(cell.left(), baseY - y * scale), QPointF(cell.right(), baseY - y * scale));
  p.setPen(QColor(170, 200, 255));
  p.drawRect(QRectF(originX, baseY - capHeight * scale, width * scale, capHeight * scale));
  p.setPen(QPen(Qt::black, pen, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  StrokePen::Walk(strokes, [&](const StrokePen::Segment &s) {
    p.drawLine(QPointF(originX + s.x0 * scale, baseY - s.y0 * scale), QPointF(originX + s.x1 * scale, baseY - s.y1 * scale));
  });
}

QImage NewPage(int rows, int cell = sheetCell, int columns = sheetColumns)
{
  QImage image(columns * cell + 1, rows * cell + 1, QImage::Format_RGB32);
  image.fill(Qt::white);
  return image;
}

std::vector<SheetStroke> VectorGlyphStrokes(unsigned code)
{
  const cGlyphStrokes s = cVectorFontGlyphs::GetStrokes(char16_t(code));
  std::vector<SheetStroke> strokes;
  for (int k = 0; k + 1 < s.length; k += 2) {
    int x, y;
    const StrokeCode c = DecodeStrokePair(s.bytes[k], s.bytes[k + 1], x, y);
    const int kind = c == StrokeCode::Move ? StrokePen::Move : c == StrokeCode::Line ? StrokePen::Line
                     : c == StrokeCode::Arc ? StrokePen::Arc : StrokePen::Direction;
    strokes.push_back({kind, double(x), double(y)});
  }
  return strokes;
}

bool ParseRange(const QString &range, unsigned &first, unsigned &last)
{
  bool okFirst = false, okLast = false;
  const QStringList ends = range.split('-');
  if (ends.size() != 2)
    return false;
  first = ends[0].toUInt(&okFirst, 16);
  last = ends[1].toUInt(&okLast, 16);
  return okFirst && okLast && last >= first;
}

// The glyph records of a range of hexadecimal codes "FIRST-LAST", in code order; false
// for a range that is no such text.
bool RecordsInRange(const QString &range, std::vector<const VectorFontData::GlyphRecord *> &records)
{
  unsigned first, last;
  if (!ParseRange(range, first, last))
    return false;
  for (int i = 0; i < VectorFontData::glyphRecordCount; ++i)
    if (VectorFontData::glyphRecords[i].code >= first && VectorFontData::glyphRecords[i].code <= last)
      records.push_back(&VectorFontData::glyphRecords[i]);
  return true;
}

// One block of codes, three times the size of the full pages, in code order.
bool WriteRangeSheet(const QString &folder, const QString &range, const QFont &labelFont)
{
  std::vector<const VectorFontData::GlyphRecord *> records;
  if (!RecordsInRange(range, records))
    return false;
  const int cell = sheetCell * 3, columns = 12;
  QImage image = NewPage(std::max<int>(1, int(records.size() + columns - 1) / columns), cell, columns);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QFont font = labelFont;
  font.setPixelSize(14);
  p.setFont(font);
  for (size_t i = 0; i < records.size(); ++i) {
    const VectorFontData::GlyphRecord &r = *records[i];
    const QRectF box((i % columns) * cell, (i / columns) * cell, cell, cell);
    const double scale = std::min(2.4, (cell - 12.0) / std::max(1, r.width + 2));
    DrawGlyph(p, box, QString::asprintf("%04X", r.code), VectorGlyphStrokes(r.code), 36, 0, r.width, scale,
              14 * 2.4, {24, -12}, 3);
  }
  p.end();
  return image.save(folder + QStringLiteral("/range-%1.png").arg(range.toUpper()));
}

// Each glyph of the range (left, black) beside the reference font's glyph of the same
// code (right, red), both on one baseline and at the font's capital height of 36 units.
// A reference font with its outlines at hand, so that the sheet can ask whether it has
// a code point before drawing it.
struct ReferenceFont
{
  QFont font;
  QRawFont raw;
};

bool WriteReferenceSheet(const QString &folder, const QString &range, const QFont &labelFont,
                         const std::vector<ReferenceFont> &references)
{
  std::vector<const VectorFontData::GlyphRecord *> records;
  if (!RecordsInRange(range, records))
    return false;
  const int cellWidth = sheetCell * 4, cellHeight = sheetCell * 2, columns = 8;
  const double scale = 1.9;
  const int rows = std::max<int>(1, int(records.size() + columns - 1) / columns);
  QImage image(columns * cellWidth + 1, rows * cellHeight + 1, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QFont label = labelFont;
  label.setPixelSize(12);
  // Each font is sized so that its capitals stand 36 units high, like the stroke font's.
  std::vector<QFont> refFonts;
  for (const ReferenceFont &reference : references) {
    QFont refFont = reference.font;
    refFont.setPixelSize(100);
    const double capPerPixel = QFontMetricsF(refFont).capHeight() / 100;
    refFont.setPixelSize(std::max(1, int(36 * scale / capPerPixel + 0.5)));
    refFonts.push_back(refFont);
  }
  for (size_t i = 0; i < records.size(); ++i) {
    const VectorFontData::GlyphRecord &r = *records[i];
    const QRectF box((i % columns) * cellWidth, (i / columns) * cellHeight, cellWidth, cellHeight);
    p.setFont(label);
    DrawGlyph(p, QRectF(box.left(), box.top(), cellWidth / 2.0, cellHeight), QString::asprintf("%04X", r.code),
              VectorGlyphStrokes(r.code), 36, 0, r.width, scale, 14 * scale, {24, -12}, 2.5);
    const QRectF right(box.left() + cellWidth / 2.0, box.top(), cellWidth / 2.0, cellHeight);
    const double baseY = right.bottom() - 14 * scale;
    p.setPen(QColor(225, 225, 225));
    p.drawRect(right);
    for (double y : {0.0, 24.0, 36.0, -12.0})
      p.drawLine(QPointF(right.left(), baseY - y * scale), QPointF(right.right(), baseY - y * scale));
    const char32_t code = char32_t(r.code);
    size_t which = 0;
    while (which + 1 < references.size() && !references[which].raw.supportsCharacter(uint(code)))
      ++which;
    p.setPen(QColor(190, 30, 30));
    p.setFont(refFonts[which]);
    p.drawText(QPointF(right.left() + 6, baseY), QString::fromUcs4(&code, 1));
  }
  p.end();
  return image.save(folder + QStringLiteral("/reference-%1.png").arg(range.toUpper()));
}

} // namespace

int main(int argc, char **argv)
{
  QGuiApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: kelvo_glyphsheet OUTPUT_FOLDER [FIRST-LAST ...]\n");
    return 2;
  }
  const QString folder = QString::fromLocal8Bit(argv[1]);
  QDir().mkpath(folder);
  QFont labelFont(QStringLiteral("Sans"));
  labelFont.setPixelSize(9);

  // Vector font: capitals 36 units, 0.8 pixels per unit.
  const int perPage = sheetColumns * sheetRows;
  const int count = VectorFontData::glyphRecordCount;
  for (int page = 0; page * perPage < count; ++page) {
    QImage image = NewPage(sheetRows);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(labelFont);
    for (int i = page * perPage; i < count && i < (page + 1) * perPage; ++i) {
      const VectorFontData::GlyphRecord &r = VectorFontData::glyphRecords[i];
      const std::vector<SheetStroke> strokes = VectorGlyphStrokes(r.code);
      const int slot = i - page * perPage;
      const QRectF cell((slot % sheetColumns) * sheetCell, (slot / sheetColumns) * sheetCell, sheetCell, sheetCell);
      const double scale = r.width + 12 > 60 ? 48.0 / (r.width + 12) : 0.8;
      DrawGlyph(p, cell, QString::asprintf("%04X", r.code), strokes, 36, 0, r.width, scale);
    }
    p.end();
    image.save(folder + QString::asprintf("/vectorfont-%d.png", page + 1));
  }

  // Compatibility font: capitals 7 units, 4 pixels per unit.
  const cCompatibilityFontInfo &font = CompatibilityFont();
  const int compatCount = font.lastCode - font.firstCode + 1;
  QImage image = NewPage((compatCount + sheetColumns - 1) / sheetColumns);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setFont(labelFont);
  for (int i = 0; i < compatCount; ++i) {
    const unsigned char *at = font.strokeData + (font.offsetTable[2 * i] | (font.offsetTable[2 * i + 1] << 8));
    std::vector<SheetStroke> strokes;
    for (; (at[0] & 0x80) || (at[1] & 0x80); at += 2) {
      const auto signed7 = [](unsigned char b) { int v = b & 0x7F; return (v & 0x40) ? v - 0x80 : v; };
      strokes.push_back({(at[1] & 0x80) && (at[0] & 0x80) ? StrokePen::Line : StrokePen::Move,
                         double(signed7(at[0])), double(signed7(at[1]))});
    }
    const QRectF cell((i % sheetColumns) * sheetCell, (i / sheetColumns) * sheetCell, sheetCell, sheetCell);
    DrawGlyph(p, cell, QString::number(font.firstCode + i), strokes, font.capitalHeight, 0,
              font.widthTable[i], 4);
  }
  p.end();
  image.save(folder + QStringLiteral("/compatibilityfont.png"));
  std::vector<ReferenceFont> references;
  QStringList ranges;
  for (int i = 2; i < argc; ++i) {
    if (QByteArray(argv[i]) == "--reference" && i + 1 < argc) {
      const QString file = QString::fromLocal8Bit(argv[++i]);
      const int id = QFontDatabase::addApplicationFont(file);
      const QStringList families = QFontDatabase::applicationFontFamilies(id);
      QRawFont raw(file, 100);
      if (families.isEmpty() || !raw.isValid()) {
        std::fprintf(stderr, "kelvo_glyphsheet: cannot load the reference font '%s'\n", argv[i]);
        return 1;
      }
      // Only this file's family, so that a code point it lacks is not drawn from
      // whatever the system would substitute.
      QFont font(families.first());
      font.setStyleStrategy(QFont::NoFontMerging);
      references.push_back({font, raw});
      continue;
    }
    ranges << QString::fromLocal8Bit(argv[i]);
  }
  for (const QString &range : ranges) {
    if (!references.empty() && !WriteReferenceSheet(folder, range, labelFont, references)) {
      std::fprintf(stderr, "kelvo_glyphsheet: bad range '%s' or the page cannot be written\n", qPrintable(range));
      return 1;
    }
    if (!WriteRangeSheet(folder, range, labelFont)) {
      std::fprintf(stderr, "kelvo_glyphsheet: bad range '%s' (hexadecimal FIRST-LAST) or the page cannot be written\n",
                   qPrintable(range));
      return 1;
    }
  }
  std::printf("glyph sheets written to %s\n", argv[1]);
  return 0;
}
