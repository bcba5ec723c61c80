/*
 * Parses overbar markup, lays out text in a stroke font and measures text widths through a cache.
 * A vector layout computes its scales and width in the constructor, then hands out strokes through
 * NextChar followed by repeated NextStroke calls; with the legacy font it passes that work to a
 * compatibility layout that shares its character index. Overbar positions come from one template
 * that takes a width function, so vector and Qt text follow the same rules. MeasureTextWidth picks
 * a system font or a vector layout and remembers the result by text, font, size and ratio.
 */
#include "font/textlayout.h"

#include "application/kelvoapp.h"
#include "controls/uiresources.h"
#include "cstools.h"
#include "font/compatibilityfont.h"

#include <QFont>
#include <QFontMetrics>
#include <QHash>

#include <algorithm>
#include <cmath>

// ---------------------------------------------------------------------------------------
// Markup

cTextMarkup ParseTextMarkup(const QString &text)
{
  // Splits the text into runs that alternate between plain and overbarred, starting plain on every
  // line, with "\n" as an entry of its own. "A!B!C" gives A, B, C with the bar over B; "!RST!"
  // gives an empty run, RST and another empty run. Text without special characters returns early
  // with no segments.
  cTextMarkup markup;
  markup.text = text;
  markup.plainText = text;
  const QString specials = QStringLiteral("\\!\r\n");
  int first = -1;
  for (int i = 0; i < text.size(); ++i) {
    if (specials.contains(text[i])) {
      first = i;
      break;
    }
  }
  if (first < 0)
    return markup;

  QString segment = text.left(first);
  bool overbar = false;
  // Ends the current run and flips the state. Empty runs are stored too, because OverbarSegments
  // tells barred runs from plain ones only by their alternation.
  auto close = [&]() {
    if (overbar)
      markup.hasOverbar = true;
    overbar = !overbar;
    markup.segments.append(segment);
    segment.clear();
  };
  for (int i = first; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == QLatin1Char('\n')) {
      close();
      markup.segments.append(QStringLiteral("\n"));
      // close() has just flipped the state, so it is reset here; a bar never continues onto the
      // next line.
      overbar = false;
    } else if (c == QLatin1Char('\r')) {
      // dropped
    } else if (c == QLatin1Char('\\')) {
      // The escaped character is taken literally, so "\!" yields a plain exclamation mark. A
      // backslash at the very end is dropped.
      if (i + 1 < text.size())
        segment.append(text[++i]);
    } else if (c == QLatin1Char('!')) {
      if (overbar) {
        close();
      } else {
        const bool last = i + 1 == text.size();
        const QChar next = last ? QChar() : text[i + 1];
        // An exclamation mark opens a bar only when something other than these characters follows.
        // "Stop!" and "!!" therefore keep their marks as text.
        if (last || QStringLiteral(" !\"')]}").contains(next))
          segment.append(c);
        else
          close();
      }
    } else if ((c == QLatin1Char(' ') || c == QLatin1Char(',')) && overbar) {
      // A space or comma ends an open bar without a closing mark and itself belongs to the plain
      // run that follows.
      close();
      segment.append(c);
    } else {
      segment.append(c);
    }
  }
  // Must be read before the final close(), which flips overbar.
  markup.overbarAtEnd = overbar;
  close();
  markup.plainText = markup.segments.join(QString());
  return markup;
}

int cTextMarkup::GetVectorOverbarY(const cVectorTextLayout &layout) const
{
  return layout.size + (3 * layout.strokeWidth) / 2;
}

template <class WidthOf>
QList<int> cTextMarkup::OverbarSegments(WidthOf widthOf) const
{
  // The result is a flat list of start and end pairs, with the pair -1, 0 for each line feed. Runs
  // A, B, C of widths 10, 20 and 30 with the bar over B give 10, 30.
  QList<int> result;
  if (!hasOverbar)
    return result;
  const QString lineFeed = QStringLiteral("\n");
  qint64 x = 0;
  bool on = false;
  bool preceded = false;
  for (int i = 0; i < segments.size(); ++i) {
    const QString &entry = segments[i];
    if (entry == lineFeed) {
      result << -1 << 0;
      x = 0;
      on = false;
      preceded = false;
      continue;
    }
    if (on)
      result << ClampTextWidth(double(x));
    const bool followed = i + 1 < segments.size() && segments[i + 1] != lineFeed;
    x += widthOf(entry, preceded, followed);
    if (on)
      result << ClampTextWidth(double(x));
    on = !on;
    // An empty run puts no ink before the next one, so that run still begins at the line's edge.
    if (!entry.isEmpty())
      preceded = true;
  }
  return result;
}

QList<int> cTextMarkup::GetVectorOverbarSegments(const cVectorTextLayout &layout) const
{
  return OverbarSegments([&layout](const QString &run, bool preceded, bool followed) {
    return layout.SegmentWidth(run, preceded, followed);
  });
}

int cTextMarkup::GetQtOverbarY(const QFontMetrics &metrics) const
{
  // Qt's y grows downwards from the baseline and top() is negative for M, so subtracting lifts the
  // bar above the capitals.
  return metrics.boundingRect(QLatin1Char('M')).top() - (3 * metrics.lineWidth()) / 2 + 1;
}

QList<int> cTextMarkup::GetQtOverbarSegments(const QFontMetrics &metrics) const
{
  return OverbarSegments([&metrics](const QString &run, bool, bool) {
    return metrics.horizontalAdvance(run);
  });
}

// ---------------------------------------------------------------------------------------
// Layout

namespace {
const int textLayoutUnitsPerMm = 320000;
}

cVectorTextLayout::cVectorTextLayout(int size, int ratio, bool useLegacyFont, const QString &text)
  : size(size), text(text)
{
  const int w = std::min(64000000, RoundToInt(size * (ratio / 100.0)));
  // The stroke width is a multiple of 8128: size 320000 at ratio 8 gives 25600, which becomes 3 *
  // 8128 = 24384.
  strokeWidth = RoundToInt(w / 8128.0) * 8128;
  // The compatibility layout reads size and strokeWidth in its constructor, so it can be created
  // only now.
  if (useLegacyFont)
    legacySource.reset(new cCompatibilityFontLayout(this));
  nominalStroke = int(qint64(size) * cVectorFontGlyphs::nominalStrokePercent / 100);
  const double sizeMm = double(size) / textLayoutUnitsPerMm;
  // Spacing is loosened for small text: the factor is 1.2 up to 1.5 mm, 1.1 at 2.5 mm and 1.0 from
  // 3.5 mm.
  const double t = std::max(0.0, std::min(1.0, (sizeMm - 1.5) / 2));
  metricScale = double(size - nominalStroke) / cVectorFontGlyphs::capHeight * (1.2 - 0.2 * t);
  strokeScale = strokeWidth < size ? double(size - strokeWidth) / cVectorFontGlyphs::capHeight
                                   : double(size) / cVectorFontGlyphs::capHeight;
  // Comes last because TextWidth uses legacySource, strokeWidth, nominalStroke and both scales.
  textWidth = TextWidth(text);
}

cVectorTextLayout::~cVectorTextLayout() = default;

int cVectorTextLayout::GetGlyphMetrics(QChar c, bool hasLeftNeighbour, bool hasRightNeighbour,
                                       int &leftBearing, int &width, int &rightBearing) const
{
  const cGlyphMetrics m = cVectorFontGlyphs::GetMetrics(c.unicode());
  width = int(strokeScale * m.width);
  // Glyphs are drawn with strokeScale but spaced with metricScale. The difference in width goes
  // into the two bearings, so spacing does not depend only on the actual stroke width.
  const int extra = int(metricScale * m.width - width);
  const int l = int(metricScale * m.leftBearing - nominalStroke / 2);
  const int r = int(metricScale * m.rightBearing - nominalStroke / 2);
  double share = 0.5;
  const auto sign = [](int v) { return (v > 0) - (v < 0); };
  // True only when at least one side is positive and neither is negative, so the divisor is above
  // zero and share stays within 0 to 1. With l 3 and r 1, the left side takes three quarters of
  // extra.
  if (sign(l) + sign(r) > 0)
    share = double(l) / double(l + r);
  // At the edge of a line the bearing is just half the stroke width, which leaves room for the
  // pen's thickness.
  leftBearing = hasLeftNeighbour ? int(metricScale * m.leftBearing + extra * share) : strokeWidth / 2;
  rightBearing = hasRightNeighbour ? int(metricScale * m.rightBearing + extra * (1 - share)) : strokeWidth / 2;
  return leftBearing + width + rightBearing;
}

int cVectorTextLayout::SegmentWidth(const QString &run, bool preceded, bool followed) const
{
  // The legacy font has fixed advances, so neighbours play no part.
  if (legacySource)
    return legacySource->GetLineWidth(run);
  qint64 sum = 0;
  int l, w, r;
  for (int i = 0; i < run.size(); ++i)
    sum += GetGlyphMetrics(run[i], preceded || i > 0, followed || i + 1 < run.size(), l, w, r);
  return ClampTextWidth(double(sum));
}

int ClampTextWidth(double width)
{
  // Written as a negation so that NaN also ends here. Converting a double outside the int range
  // would be undefined behaviour.
  if (!(width < 2147483647.0))
    return 2147483647;
  return width > -2147483648.0 ? int(width) : -2147483647 - 1;
}

int cVectorTextLayout::TextWidth(const QString &text) const
{
  if (legacySource)
    return legacySource->GetLineWidth(text);
  qint64 widest = 0, line = 0;
  int l, w, r;
  for (int i = 0; i < text.size(); ++i) {
    if (text[i] == QLatin1Char('\n')) {
      widest = std::max(widest, line);
      line = 0;
      continue;
    }
    // A line feed does not count as a neighbour, so each line gets its own edge bearings.
    const bool left = i > 0 && text[i - 1] != QLatin1Char('\n');
    const bool right = i + 1 < text.size() && text[i + 1] != QLatin1Char('\n');
    line += GetGlyphMetrics(text[i], left, right, l, w, r);
  }
  return ClampTextWidth(double(std::max(widest, line)));
}

int cVectorTextLayout::NextChar()
{
  if (legacySource) {
    const int position = legacySource->NextChar();
    // The legacy 0 also stands for a character without a glyph, so -1 does not by itself mean the
    // end of the text with that font.
    return position == 0 ? -1 : position;
  }
  strokePos = -1;
  charIndex = charIndex < 0 ? 0 : charIndex + 1;
  if (charIndex < text.size()) {
    glyph = GetGlyphChar(text[charIndex].unicode());
    strokePos = 0;
  }
  return strokePos;
}

QChar cVectorTextLayout::CurrentChar() const
{
  if (legacySource)
    return QChar(legacySource->CurrentChar());
  return QChar(glyph);
}

int cVectorTextLayout::CurrentGlyphMetrics(int &leftBearing, int &width, int &rightBearing) const
{
  const bool left = charIndex > 0 && charIndex <= text.size() && text[charIndex - 1] != QLatin1Char('\n');
  if (legacySource) {
    const int a = legacySource->GetCharWidth();
    leftBearing = left ? 0 : strokeWidth / 2;
    // The legacy advance is split into two thirds width and one third right bearing: 100 becomes
    // 67 and 33. Taking the width as the remainder keeps the sum exact.
    rightBearing = a / 3;
    width = a - a / 3;
    return leftBearing + width + rightBearing;
  }
  if (charIndex < 0 || charIndex >= text.size()) {
    leftBearing = width = rightBearing = 0;
    return 0;
  }
  const bool right = charIndex + 1 < text.size() && text[charIndex + 1] != QLatin1Char('\n');
  return GetGlyphMetrics(text[charIndex], left, right, leftBearing, width, rightBearing);
}

StrokeCode cVectorTextLayout::NextStroke(int &x, int &y)
{
  if (legacySource)
    return StrokeCode(legacySource->NextStroke(x, y));
  if (strokePos < 0)
    return StrokeCode::End;
  const cGlyphStrokes strokes = cVectorFontGlyphs::GetStrokes(glyph);
  // A stroke needs two bytes. strokePos is not moved at the end, so repeated calls keep returning
  // End.
  if (strokePos + 1 >= strokes.length)
    return StrokeCode::End;
  int fx, fy;
  const StrokeCode code = DecodeStrokePair(strokes.bytes[strokePos], strokes.bytes[strokePos + 1], fx, fy);
  strokePos += 2;
  x = int(strokeScale * fx);
  y = int(strokeScale * fy);
  return code;
}

// ---------------------------------------------------------------------------------------
// Measuring

namespace {

bool &TextMeasuringCamRun()
{
  static bool camRun = false;
  return camRun;
}

QHash<QString, int> &TextWidthCache()
{
  // A function-local static exists from its first use, so measuring works even during static
  // initialisation.
  static QHash<QString, int> cache;
  return cache;
}

struct cMeasuringFont
{
  explicit cMeasuringFont(const QString &family) : font(family), metrics(font) {}
  void SetFont(const QFont &f)
  {
    font = f;
    // QFontMetrics does not follow later changes to the font it was made from, so each change to
    // font must rebuild it.
    metrics = QFontMetrics(font);
  }
  void SetPixelSize(int pixels)
  {
    if (font.pixelSize() == pixels)
      return;
    font.setPixelSize(pixels);
    metrics = QFontMetrics(font);
  }
  QFont font;
  QFontMetrics metrics;
};

// The start-up order: glyph tables, compatibility font, then the empty width cache.
const bool textLayoutTablesReady = (FillVectorFontTables(), InitCompatibilityFont(), TextWidthCache().clear(), true);

} // namespace

void SetTextMeasuringForCamRun(bool camRun)
{
  TextMeasuringCamRun() = camRun;
}

int MeasureTextWidth(const QString &text, int size, int ratio, int fontKind, bool useLegacyFont)
{
  QChar letter = useLegacyFont ? QLatin1Char('O') : QLatin1Char('V');
  cMeasuringFont *systemFont = nullptr;
  const Application::cKelvoApp *app = Application::GetApplicationObject();
  const bool camRun = TextMeasuringCamRun() || (app && app->IsConsoleMode());
  if (!camRun) {
    // The system fonts need the GUI application, which a CAM run does not have.
    if (fontKind == 1) {
      static cMeasuringFont proportional(QStringLiteral("Helvetica"));
      // Measured as the screen and the printouts draw proportional text: in the CAM
      // preview font.
      proportional.SetFont(*cUiResourcesTools::Instance().GetCamFont());
      systemFont = &proportional;
      letter = QLatin1Char('P');
    } else if (fontKind == 2) {
      static cMeasuringFont fixed(QStringLiteral("Courier"));
      systemFont = &fixed;
      letter = QLatin1Char('F');
    }
  }
  // The letter separates the text from the size, so text ending in digits cannot collide with
  // another key. "A1" at size 10 and ratio 8 in the vector font gives "A1V10r8".
  const QString key = text + letter + QString::number(size) + QLatin1Char('r') + QString::number(ratio);
  const auto found = TextWidthCache().constFind(key);
  if (found != TextWidthCache().constEnd())
    return found.value();
  int width;
  if (systemFont) {
    // Size 320000 gives 160 + 1 = 161 pixels. The added 1 keeps the pixel size above zero for tiny
    // text.
    const int pixels = int(1.4142135623731 * size / 2828) + 1;
    systemFont->SetPixelSize(pixels);
    // Scales pixels back to layout units in 64 bits and then adds one percent: an advance of 100
    // gives 282800 + 2828 = 285628.
    const qint64 product = qint64(systemFont->metrics.horizontalAdvance(text)) * 2828;
    width = ClampTextWidth(double(product + product / 100));
  } else {
    width = cVectorTextLayout(size, ratio, useLegacyFont, text).textWidth;
  }
  QHash<QString, int> &cache = TextWidthCache();
  // A full cache is emptied as a whole; no order of use is kept.
  if (cache.size() >= TextWidthCacheLimit)
    cache.clear();
  cache.insert(key, width);
  return width;
}

int GetTextWidthCacheSize()
{
  return TextWidthCache().size();
}
