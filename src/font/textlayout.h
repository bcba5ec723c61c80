// Text markup (line breaks, escapes, overbars) and the layout of one text in the vector
// font: spacing, stroke width, scaled strokes, overbar positions, and the measured width
// of texts for the three font kinds.
#pragma once

#include "font/vectorfont.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class QFontMetrics;
class cCompatibilityFontLayout;
class cVectorTextLayout;

// A text split into its lines and its plain and overlined runs.
struct cTextMarkup
{
  bool hasOverbar = false;
  // The text ends inside an overbar that nothing closed.
  bool overbarAtEnd = false;
  // Per line plain and overbar runs alternating, starting with a plain one; lines are
  // separated by an entry that is just a line feed. Empty without markup characters.
  QStringList segments;
  QString plainText;
  QString text;

  // Height of the overbar's centre line above the text origin.
  int GetVectorOverbarY(const cVectorTextLayout &layout) const;
  // Pairs (start x, end x) of the overbars, and (-1, 0) at each line break.
  QList<int> GetVectorOverbarSegments(const cVectorTextLayout &layout) const;
  // The same for a system font, in pixels with y growing downwards.
  int GetQtOverbarY(const QFontMetrics &metrics) const;
  QList<int> GetQtOverbarSegments(const QFontMetrics &metrics) const;

private:
  template <class WidthOf>
  QList<int> OverbarSegments(WidthOf widthOf) const;
};

cTextMarkup ParseTextMarkup(const QString &text);

class cVectorTextLayout
{
public:
  cVectorTextLayout(int size, int ratio, bool useLegacyFont, const QString &text);
  ~cVectorTextLayout();
  cVectorTextLayout(const cVectorTextLayout &) = delete;
  cVectorTextLayout &operator=(const cVectorTextLayout &) = delete;

  int GetGlyphMetrics(QChar c, bool hasLeftNeighbour, bool hasRightNeighbour, int &leftBearing,
                      int &width, int &rightBearing) const;
  int SegmentWidth(const QString &run, bool preceded, bool followed) const;
  int TextWidth(const QString &text) const;

  // -1 at the end of the text; otherwise 0, or with the old font the position of the
  // character's strokes in its block.
  int NextChar();
  QChar CurrentChar() const;
  int CurrentGlyphMetrics(int &leftBearing, int &width, int &rightBearing) const;
  // The next stroke of the current character, relative to the glyph origin.
  StrokeCode NextStroke(int &x, int &y);

  int strokePos = -1;
  int textWidth = 0;
  int size = 0;
  int strokeWidth = 0;
  int nominalStroke = 0;
  QString text;
  int charIndex = -1;
  char16_t glyph = 0;
  double metricScale = 0;
  double strokeScale = 0;
  std::unique_ptr<cCompatibilityFontLayout> legacySource;
};

// A width summed over a text, limited to the coordinate range: a long text in a large
// size passes 32 bits, so widths are summed wider and then clamped.
int ClampTextWidth(double width);

// Width of a text in internal units for a font kind (0 vector, 1 proportional, 2 fixed,
// others vector); results are cached.
int MeasureTextWidth(const QString &text, int size, int ratio, int fontKind, bool useLegacyFont);

// The width cache holds at most this many widths: a long session, a user program or a
// check over many distinct texts would otherwise grow it without end. When it is full it
// starts again empty; a width measured again is the same.
constexpr int TextWidthCacheLimit = 50000;
int GetTextWidthCacheSize();

// Measures every text in the vector font, as the command-line CAM processor does; a
// console-mode application object has the same effect.
void SetTextMeasuringForCamRun(bool camRun);
