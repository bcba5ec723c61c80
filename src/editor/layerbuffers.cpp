#include "editor/layerbuffers.h"

#include "editor/palettes.h"
#include "model/dflayers.h"
#include "threadwork.h"

#include <QBrush>
#include <QGuiApplication>
#include <QLineF>
#include <QPainter>
#include <QPen>
#include <QRgb>

#include <immintrin.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <system_error>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

namespace LayerBuffers {

// The scrap painter all devices share after an allocation failure.
struct cScrap {
  cScrap() : image(10, 10, QImage::Format_MonoLSB), painter(nullptr)
  {
    image.fill(0);
    painter = std::make_unique<cMatrixPainter>(&image);
  }
  QImage image;
  std::unique_ptr<cMatrixPainter> painter;
};

cScrap& Scrap()
{
  // Made once, thread-safely, on first use.
  static cScrap scrap;
  return scrap;
}

// t = colour x alpha + pixel x (255 - alpha), divided by 255 with rounding.
int Blend(int colour, int pixel, int alpha)
{
  const int t = colour * alpha + pixel * (255 - alpha);
  return (t + (t >> 8) + 0x80) >> 8;
}

// Bit k of entry b is bit 7 - k of b: a most-significant-first byte read in the order
// of a least-significant-first one.
const uint8_t* ReversedBits()
{
  static const auto table = [] {
    std::array<uint8_t, 256> reversed{};
    for (int b = 0; b < 256; ++b)
      for (int k = 0; k < 8; ++k)
        if (b & (1 << k))
          reversed[size_t(b)] = uint8_t(reversed[size_t(b)] | (0x80 >> k));
    return reversed;
  }();
  return table.data();
}

// Lanes picked from two vectors by constant indices. Clang and GCC from 12 on share
// __builtin_shufflevector; older GCC has only its own __builtin_shuffle.
#if defined(__clang__) || (defined(__GNUC__) && __GNUC__ >= 12)
#define KELVO_SHUFFLE(a, b, ...) __builtin_shufflevector(a, b, __VA_ARGS__)
#else
#define KELVO_SHUFFLE(a, b, ...) __builtin_shuffle(a, b, decltype(a){__VA_ARGS__})
#endif

// Four pixels of a picture at once.
typedef uint32_t cPixels __attribute__((vector_size(16)));

// For each byte b, least significant bit first, at 2 b eight pixels all ones where a bit
// is set and zero where it is clear, as two groups of four.
const cPixels* PixelsOfBits()
{
  static const auto table = [] {
    std::vector<cPixels> pixels(512);
    for (unsigned b = 0; b < 256; ++b)
      for (int i = 0; i < 8; ++i)
        pixels[2 * b + unsigned(i / 4)][i % 4] = (b >> i) & 1 ? 0xFFFFFFFFu : 0u;
    return pixels;
  }();
  return table.data();
}

// The blend of one colour over pixels, four at a time in sixteen-bit lanes, with the
// very integer steps of Blend: no lane overflows, since colour x alpha + pixel x
// (255 - alpha) is at most 255 x 255 and the rounding adds less than 400.
class cColourBlend
{
public:
  explicit cColourBlend(const QColor& colour)
      : m_red(colour.red()), m_green(colour.green()), m_blue(colour.blue()), m_alpha(colour.alpha())
  {
    const auto part = [this](int channel) { return uint16_t(channel * m_alpha); };
    // A pixel lies in memory as blue, green, red and alpha; the alpha lanes come out
    // opaque whatever they compute.
    m_keep = cWide{} + uint16_t(255 - m_alpha);
    m_colour = cWide{part(m_blue), part(m_green), part(m_red), 0, part(m_blue), part(m_green), part(m_red), 0};
    // Made once for the mask rather than for each of its rows.
    for (int i = 0; i < 16; ++i) {
      m_keepLanes[i] = m_keep[i % 8];
      m_colourLanes[i] = m_colour[i % 8];
    }
  }

  // Lays the colour over the eight pixels where the chosen lanes are all ones.
  void Eight(QRgb* run, const cPixels* chosen) const
  {
    for (int half = 0; half < 2; ++half) {
      cPixels pixels;
      std::memcpy(&pixels, run + 4 * half, sizeof pixels);
      const cPixels laid = pixels ^ ((Four(pixels) ^ pixels) & chosen[half]);
      std::memcpy(run + 4 * half, &laid, sizeof laid);
    }
  }

  // The lanes of two pixels: what each channel keeps of the pixel, and the colour's part.
  const uint16_t* KeepLanes() const { return m_keepLanes; }
  const uint16_t* ColourLanes() const { return m_colourLanes; }

  QRgb One(QRgb pixel) const
  {
    return qRgb(Blend(m_red, qRed(pixel), m_alpha), Blend(m_green, qGreen(pixel), m_alpha),
                Blend(m_blue, qBlue(pixel), m_alpha));
  }

private:
  typedef uint8_t cBytes __attribute__((vector_size(16)));
  typedef uint16_t cWide __attribute__((vector_size(16)));

  cPixels Four(cPixels pixels) const
  {
    const cBytes bytes = cBytes(pixels), zero{};
    const cBytes low = Two(KELVO_SHUFFLE(bytes, zero, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23));
    const cBytes high = Two(KELVO_SHUFFLE(bytes, zero, 8, 16, 9, 17, 10, 18, 11, 19, 12, 20, 13, 21, 14, 22, 15, 23));
    const cBytes narrowed = KELVO_SHUFFLE(low, high, 0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
    return cPixels(narrowed) | 0xFF000000u;
  }

  // Two pixels, each channel widened to a lane, blended.
  cBytes Two(cBytes widened) const
  {
    const cWide t = cWide(widened) * m_keep + m_colour;
    return cBytes((t + (t >> 8) + 0x80) >> 8);
  }

  int m_red, m_green, m_blue, m_alpha;
  cWide m_keep, m_colour;
  uint16_t m_keepLanes[16], m_colourLanes[16];
};

// x / y in 16.16 fixed point.
int FixedDivide(int x, int y)
{
  if (std::abs(x) > 0x7FFF)
    return int(int64_t(x) * (1 << 16) / y);
  return x * (1 << 16) / y;
}

// Brings both ends of a line into lo..hi along the axis u, moving them along the line
// in v; false when the line lies wholly outside.
bool ClipAxis(double& u1, double& v1, double& u2, double& v2, double lo, double hi)
{
  if (u1 < lo) {
    if (u2 <= lo)
      return false;
    v1 += (v2 - v1) / (u2 - u1) * (lo - u1);
    u1 = lo;
  } else if (u1 > hi) {
    if (u2 >= hi)
      return false;
    v1 += (v2 - v1) / (u2 - u1) * (hi - u1);
    u1 = hi;
  }
  if (u2 < lo) {
    v2 += (v2 - v1) / (u2 - u1) * (lo - u2);
    u2 = lo;
  } else if (u2 > hi) {
    v2 += (v2 - v1) / (u2 - u1) * (hi - u2);
    u2 = hi;
  }
  return true;
}

// Steps along the axis u of a line given in 26.6 fixed point, from its lower end to its
// upper one with half a pixel added at each, one pixel of u a step, v following in
// 16.16; hands each pixel to set as (u, v).
template <typename Set>
void StepLine(int u1, int v1, int u2, int v2, const Set& set)
{
  if (u1 > u2) {
    std::swap(u1, u2);
    std::swap(v1, v2);
  }
  const int step = FixedDivide(v2 - v1, u2 - u1);
  int v = v1 * (1 << 10) - (step >> 1);
  u1 -= 32;
  u2 += 32;
  int u = (u1 + 32) >> 6;
  const int end = (u2 + 32) >> 6;
  if (u == end)
    return;
  v += ((u * (1 << 6)) + (step > 0 ? 32 : 0) - u1) * step >> 6;
  do {
    set(u, v >> 16);
    v += step;
  } while (++u < end);
}

class cMaskBits
{
public:
  explicit cMaskBits(QImage& mask) : m_bits(mask.bits()), m_stride(mask.bytesPerLine()), m_width(mask.width()), m_height(mask.height()) {}
  cMaskBits(uchar* bits, int stride, int width, int height) : m_bits(bits), m_stride(stride), m_width(width), m_height(height) {}
  void Set(int x, int y)
  {
    if (x >= 0 && y >= 0 && x < m_width && y < m_height)
      m_bits[y * m_stride + (x >> 3)] |= uchar(1u << (x & 7));
  }
  // Pixels from and to, both included, of one row inside the mask.
  void SetRun(int y, int from, int to)
  {
    uchar* row = m_bits + y * m_stride;
    const int first = from >> 3, last = to >> 3;
    // A run within eight bytes of the row, as the rows of a wide line mostly are, at once.
    if (to - (first << 3) < 64 && first + 8 <= m_stride) {
      uint64_t word;
      std::memcpy(&word, row + first, sizeof word);
      word |= (~uint64_t(0) << (from & 7)) & (~uint64_t(0) >> (63 - (to - (first << 3))));
      std::memcpy(row + first, &word, sizeof word);
      return;
    }
    const uchar head = uchar(0xFFu << (from & 7)), tail = uchar(0xFFu >> (7 - (to & 7)));
    if (first == last) {
      row[first] |= head & tail;
      return;
    }
    row[first] |= head;
    if (last > first + 1)
      std::memset(row + first + 1, 0xFF, size_t(last - first - 1));
    row[last] |= tail;
  }
  int Width() const { return m_width; }
  int Height() const { return m_height; }

private:
  uchar* m_bits;
  int m_stride, m_width, m_height;
};


// The outline of a round-capped pen along one line, built as the raster engine's stroker
// builds it: the two sides, each end a half circle of two cubic curves, the curves
// flattened until they stray less than a quarter pixel. The same floating-point steps in
// the same order, since a last bit changes which 1/64 pixel a point rounds to.
class cWideLineOutline
{
public:
  explicit cWideLineOutline(std::vector<QPointF>& points) : m_points(points) { m_points.clear(); }

  void Stroke(const QPointF& a, const QPointF& b, double width)
  {
    const double offset = width / 2;
    QLineF forward(a, b);
    QLineF normal = forward.normalVector();
    normal.setLength(offset);
    forward.translate(normal.dx(), normal.dy());
    QLineF backward(b, a);
    normal = backward.normalVector();
    normal.setLength(offset);
    backward.translate(normal.dx(), normal.dy());
    Add(forward.p1());
    Add(forward.p2());
    Cap(b, backward, offset);
    Add(backward.p2());
    Cap(a, forward, offset);
  }

private:
  void Add(const QPointF& p)
  {
    m_points.push_back(p);
    m_back2 = m_back1;
    m_back1 = p;
  }

  // Half a circle around the focal point from the end of the last side to the start of
  // the next one.
  void Cap(const QPointF& focal, const QLineF& next, double offset)
  {
    // The length of the control lines of a cubic quarter circle of radius 1.
    constexpr double Kappa = 0.5522847498;
    const QLineF previous(m_back2, m_back1);
    QLineF along = previous;
    along.translate(along.dx(), along.dy());
    along.setLength(Kappa * offset);
    QLineF across(focal, previous.p2());
    across.translate(-across.dy(), across.dx());
    across.setLength(Kappa * offset);
    Curve(along.p2(), across.p2(), across.p1());
    across = QLineF(across.x1(), across.y1(), across.x1() - across.dx(), across.y1() - across.dy());
    along.translate(next.x1() - along.x1(), next.y1() - along.y1());
    Curve(across.p2(), along.p2(), next.p1());
  }

  // Halves the curve until both control points lie near the chord, nine times at most,
  // and adds the end of each piece.
  void Curve(const QPointF& c1, const QPointF& c2, const QPointF& end)
  {
    constexpr double Threshold = 0.25;
    struct cBezier {
      double x1, y1, x2, y2, x3, y3, x4, y4;
    };
    cBezier stack[10];
    int levels[10];
    const QPointF start = m_points.back();
    stack[0] = {start.x(), start.y(), c1.x(), c1.y(), c2.x(), c2.y(), end.x(), end.y()};
    levels[0] = 9;
    for (int top = 0; top >= 0;) {
      cBezier& b = stack[top];
      const double dx = b.x4 - b.x1, dy = b.y4 - b.y1;
      double length = std::abs(dx) + std::abs(dy), deviation;
      if (length > 1.) {
        deviation = std::abs(dx * (b.y1 - b.y2) - dy * (b.x1 - b.x2)) + std::abs(dx * (b.y1 - b.y3) - dy * (b.x1 - b.x3));
      } else {
        deviation = std::abs(b.x1 - b.x2) + std::abs(b.y1 - b.y2) + std::abs(b.x1 - b.x3) + std::abs(b.y1 - b.y3);
        length = 1.;
      }
      if (deviation < Threshold * length || levels[top] == 0) {
        m_points.push_back(QPointF(b.x4, b.y4));
        --top;
        continue;
      }
      // The first half goes on top of the stack, the second takes the place of the whole.
      const cBezier whole = b;
      cBezier& first = stack[top + 1];
      cBezier& second = b;
      const auto split = [](double p1, double p2, double p3, double p4, double& f1, double& f2, double& f3,
                            double& f4, double& s1, double& s2, double& s3, double& s4) {
        const double middle = (p2 + p3) * .5;
        f2 = (p1 + p2) * .5;
        s3 = (p3 + p4) * .5;
        f1 = p1;
        s4 = p4;
        f3 = (f2 + middle) * .5;
        s2 = (s3 + middle) * .5;
        f4 = s1 = (f3 + s2) * .5;
      };
      split(whole.x1, whole.x2, whole.x3, whole.x4, first.x1, first.x2, first.x3, first.x4, second.x1, second.x2,
            second.x3, second.x4);
      split(whole.y1, whole.y2, whole.y3, whole.y4, first.y1, first.y2, first.y3, first.y4, second.y1, second.y2,
            second.y3, second.y4);
      levels[top + 1] = --levels[top];
      ++top;
    }
    m_back2 = c2;
    m_back1 = end;
  }

  std::vector<QPointF>& m_points;
  QPointF m_back1, m_back2;
};

// One edge of an outline over the pixel rows it crosses: its x at the first row's centre
// plus half a pixel, and its step per row, in 16.16 fixed point.
struct cScanEdge {
  int top, bottom, x, step, winding;
};

// Sets the pixels of the closed outline with the nonzero rule the way the raster engine's
// scan converter does without antialiasing: points rounded to 26.6 fixed point, a row
// wherever its centre lies below an edge's upper end and not below its lower one, and a
// pixel wherever its centre lies right of a crossing where the winding turns nonzero and
// not right of the one where it ends.
void FillOutline(cMaskBits& bits, const std::vector<QPointF>& outline, std::vector<cScanEdge>& edges)
{
  edges.clear();
  const size_t count = outline.size();
  if (count < 3)
    return;
  const auto fixed = [](const QPointF& p) { return QPoint(qRound(p.x() * 64), qRound(p.y() * 64)); };
  int minY = fixed(outline[0]).y(), maxY = minY;
  QPoint from = fixed(outline[0]);
  const QPoint first = from;
  for (size_t i = 1; i <= count; ++i) {
    // The last point joins the first.
    const QPoint to = i < count ? fixed(outline[i]) : first;
    QPoint a = from, b = to;
    from = to;
    minY = std::min(minY, b.y());
    maxY = std::max(maxY, b.y());
    int winding = 1;
    if (a.y() > b.y()) {
      std::swap(a, b);
      winding = -1;
    }
    const int top = std::max(0, (a.y() + 32) >> 6);
    const int bottom = std::min(bits.Height() - 1, (b.y() - 32) >> 6);
    if (top > bottom)
      continue;
    const int x = (1 << 15) + a.x() * (1 << 10);
    if (b.x() == a.x()) {
      edges.push_back({top, bottom, x, 0, winding});
      continue;
    }
    const int step = int((b.x() - a.x()) / double(b.y() - a.y()) * 65536.);
    const int64_t rise = int64_t(top) * 65536 + 32768 - int64_t(a.y()) * 1024;
    edges.push_back({top, bottom, x + int((int64_t(step) * rise) >> 16), step, winding});
  }
  const int topRow = std::max(0, (minY + 32) >> 6), bottomRow = std::min(bits.Height() - 1, (maxY - 32) >> 6);
  if (topRow > bottomRow || edges.empty())
    return;
  std::sort(edges.begin(), edges.end(), [](const cScanEdge& l, const cScanEdge& r) { return l.top < r.top; });
  // The edges crossing the row, ordered by their x there: an outline of one line has two
  // most of the time, and their order changes seldom from one row to the next.
  struct cCrossing {
    int x, step, bottom, winding;
  };
  static thread_local std::vector<cCrossing> crossings;
  crossings.resize(edges.size());
  cCrossing* const active = crossings.data();
  const auto order = [active](int live) {
    for (int i = 1; i < live; ++i)
      for (int j = i; j > 0 && active[j].x < active[j - 1].x; --j)
        std::swap(active[j], active[j - 1]);
  };
  int live = 0;
  size_t next = 0;
  for (int y = edges.front().top; y <= bottomRow; ++y) {
    if (live == 0) {
      if (next == edges.size())
        break;
      y = std::max(y, edges[next].top);
      if (y > bottomRow)
        break;
    }
    for (; next < edges.size() && edges[next].top == y; ++next)
      active[live++] = {edges[next].x, edges[next].step, edges[next].bottom, edges[next].winding};
    order(live);
    int winding = 0, left = 0;
    for (int i = 0; i < live; ++i) {
      const int x = active[i].x >> 16;
      if (winding != 0) {
        const int l = std::max(left, 0), r = std::min(x, bits.Width());
        if (l < r)
          bits.SetRun(y, l, r - 1);
      }
      left = x;
      winding += active[i].winding;
    }
    // Each edge moves on to the next row, or leaves after its last.
    int kept = 0;
    for (int i = 0; i < live; ++i) {
      if (active[i].bottom == y)
        continue;
      cCrossing moved = active[i];
      moved.x += moved.step;
      active[kept++] = moved;
    }
    live = kept;
    if (live != 2)
      continue;
    // Along the sides of a line two edges go on for many rows with nothing between them
    // beginning or ending: each row is filled from the one to the other. The last of
    // those rows is left to the steps above.
    int last = std::min({active[0].bottom, active[1].bottom, bottomRow});
    if (next < edges.size())
      last = std::min(last, edges[next].top);
    int x0 = active[0].x, x1 = active[1].x;
    const int step0 = active[0].step, step1 = active[1].step;
    for (++y; y < last; ++y) {
      const int l = std::max(std::min(x0, x1) >> 16, 0), r = std::min(std::max(x0, x1) >> 16, bits.Width());
      if (l < r) {
        bits.SetRun(y, l, r - 1);
      } else {
        // A long shallow line passes beside the mask for many rows: those where both
        // edges stay left of its first column, or both right of its last, are stepped
        // over with nothing else done.
        constexpr int One = 1 << 16;
        const int64_t right = int64_t(bits.Width()) * One;
        if (std::max(x0, x1) < One)
          for (; y + 1 < last && std::max(x0 + step0, x1 + step1) < One; ++y) {
            x0 += step0;
            x1 += step1;
          }
        else if (int64_t(std::min(x0, x1)) >= right)
          for (; y + 1 < last && int64_t(std::min(x0 + step0, x1 + step1)) >= right; ++y) {
            x0 += step0;
            x1 += step1;
          }
      }
      x0 += step0;
      x1 += step1;
    }
    active[0].x = x0;
    active[1].x = x1;
    --y;
  }
}

} // namespace LayerBuffers

cLayerBuffers::cLayerBuffers() = default;

cLayerBuffers::~cLayerBuffers()
{
  Free();
}

void cLayerBuffers::Free()
{
  SettleWrites();
  for (auto& painter : painters)
    painter.reset();
  KeepSpare(std::move(images[0]));
  for (auto& image : images)
    image.reset();
}

void cLayerBuffers::KeepSpare(std::unique_ptr<cImage> image)
{
  if (image && image->format() == QImage::Format_ARGB32)
    m_spare = std::move(image);
}

const std::vector<QRect>& cLayerBuffers::GetUsedBands(const QImage& image)
{
  // The key changes with every change of the pixels, and no two images share one.
  const qint64 key = image.cacheKey();
  if (key != m_bandsKey) {
    if (key == m_reach.key && m_reach.known) {
      m_bands.clear();
      for (const QRect& rect : m_reach.rects)
        if (const QRect inside = rect & image.rect(); !inside.isEmpty())
          m_bands.push_back(inside);
      m_bands = GatherIntoBands(std::move(m_bands));
    } else {
      m_bands = FindUsedBands(image);
      m_reach = {key, true, m_bands};
    }
    m_bandsKey = key;
  }
  return m_bands;
}

void cLayerBuffers::AddTextReach(const QRect& reach)
{
  m_textReachFollows = false;
  if (m_reach.known && images[0] && images[0]->cacheKey() == m_reach.key)
    m_reach.rects.push_back(reach);
}

std::vector<QRect> GatherIntoBands(std::vector<QRect> rects)
{
  std::sort(rects.begin(), rects.end(), [](const QRect& a, const QRect& b) { return a.top() < b.top(); });
  std::vector<QRect> bands;
  for (const QRect& rect : rects) {
    if (rect.isEmpty())
      continue;
    if (!bands.empty() && rect.top() <= bands.back().bottom() + 1)
      bands.back() |= rect;
    else
      bands.push_back(rect);
  }
  return bands;
}

std::vector<QRect> FindUsedBands(const QImage& image)
{
  std::vector<QRect> bands;
  if (image.depth() != 32)
    return {QRect(QPoint(0, 0), image.size())};
  const int width = image.width();
  // Clear stretches of a row are passed over thirty-two pixels at a time.
  const auto clear = [](const uchar* from, int pixels) {
    uint64_t any = 0;
    for (int i = 0; i < pixels / 2; ++i) {
      uint64_t word;
      std::memcpy(&word, from + 8 * i, sizeof word);
      any |= word;
    }
    return any == 0;
  };
  QRect band;
  for (int y = 0; y < image.height(); ++y) {
    const uchar* bytes = image.constScanLine(y);
    const QRgb* row = reinterpret_cast<const QRgb*>(bytes);
    int first = 0;
    while (first + 32 <= width && clear(bytes + 4 * first, 32))
      first += 32;
    while (first < width && row[first] == 0)
      ++first;
    if (first == width) {
      if (!band.isNull())
        bands.push_back(band);
      band = QRect();
      continue;
    }
    int last = width;
    while (last - 32 > first && clear(bytes + 4 * (last - 32), 32))
      last -= 32;
    while (row[last - 1] == 0)
      --last;
    const QRect line(first, y, last - first, 1);
    band = band.isNull() ? line : band | line;
  }
  if (!band.isNull())
    bands.push_back(band);
  return bands;
}

void cLayerBuffers::Setup(int w, int h, const cLayerInfo* layerTables, const QMatrix& matrix, bool highRes)
{
  Free();
  width = w;
  height = h;
  tables = layerTables;
  viewMatrix = matrix;
  highResolution = highRes;
}

void cLayerBuffers::Resize(int w, int h)
{
  Free();
  width = w;
  height = h;
}

void cLayerBuffers::EndPainters()
{
  SettleWrites();
  for (auto& painter : painters)
    painter.reset();
}

void cLayerBuffers::SetOrigin(int x, int y)
{
  originX = x;
  originY = y;
}

bool cLayerBuffers::IsScrapPainter(const cMatrixPainter* painter)
{
  return painter == LayerBuffers::Scrap().painter.get();
}

cMatrixPainter* cLayerBuffers::GetLayerPainter(int layer, bool draws)
{
  if (layer < 0 || layer > 255)
    layer = 0;
  // Drawing on layer 0 that does not tell where it falls.
  const bool untold = layer == 0 && draws && !m_textReachFollows;
  if (untold)
    m_reach.known = false;
  if (draws)
    m_textReachFollows = false;
  if (painters[layer])
    return painters[layer].get();
  if (!valid)
    return LayerBuffers::Scrap().painter.get();
  // Whether layer 0's image is known to be clear, or else whether what is known of it
  // holds while its new painter begins, which changes its key.
  bool cleared = false;
  const bool kept = layer == 0 && images[0] && m_reach.known && images[0]->cacheKey() == m_reach.key;
  if (!images[layer] && layer == 0 && m_spare) {
    // The kept picture, when it has the size a new one would have, cleared where it
    // holds anything.
    const double ratio = highResolution && qApp ? qApp->devicePixelRatio() : 1.0;
    std::unique_ptr<cImage> spare = std::move(m_spare);
    if (width > 0 && height > 0 && spare->GetPixelRatio() == ratio &&
        spare->size() == QSize(int(width * ratio), int(height * ratio))) {
      for (const QRect& band : GetUsedBands(*spare))
        for (int y = band.top(); y <= band.bottom(); ++y)
          std::memset(reinterpret_cast<QRgb*>(spare->scanLine(y)) + band.left(), 0, size_t(band.width()) * sizeof(QRgb));
      images[0] = std::move(spare);
      cleared = true;
    }
  }
  if (!images[layer]) {
    auto image = std::make_unique<cImage>(width, height, layer == 0 ? QImage::Format_ARGB32 : QImage::Format_MonoLSB,
                                          highResolution);
    if (image->isNull() || width <= 0 || height <= 0) {
      // Too large for the memory: the view stays empty rather than half drawn.
      valid = false;
      return LayerBuffers::Scrap().painter.get();
    }
    if (layer != 0)
      // Bit 1 is white: a white pen sets the layer's pixels.
      image->setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    image->fill(0);
    images[layer] = std::move(image);
    cleared = layer == 0;
  }
  auto painter = std::make_unique<cMatrixPainter>(images[layer].get());
  QPainter& qt = painter->Painter();
  qt.setPen(QPen(QBrush(Qt::white), 0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  if (layer == 0)
    qt.setCompositionMode(QPainter::CompositionMode_Source);
  static const cLayerInfo defaults;
  const int fill = (tables ? tables : &defaults)->fill[layer];
  // Painters on one-bit images start with a solid brush.
  if (fill == 0)
    qt.setBrush(Qt::NoBrush);
  else if (fill == 1)
    qt.setBrush(QBrush(Qt::white));
  else
    qt.setBrush(QBrush(Qt::white, MakeFillPattern(fill, false, 1)));
  painter->SetMatrix(viewMatrix * QMatrix(1, 0, 0, 1, -originX, -originY), false);
  qt.setBrushOrigin(-originX, -originY);
  painter->SetMirrored(mirrored);
  if (layer != 0)
    painter->SetBeforeDrawing(&cLayerBuffers::BeforePainterDraws, this, layer);
  painters[layer] = std::move(painter);
  ++painterSerials[layer];
  m_writeAtOnce[size_t(layer)] = false;
  if (cleared)
    m_reach = {images[0]->cacheKey(), !untold, {}};
  else if (kept)
    m_reach.key = images[0]->cacheKey();
  return painters[layer].get();
}

const std::vector<cLayerBuffers::cRun>& cLayerBuffers::GetCircleRuns(int size, const QPen& pen, const QBrush& brush)
{
  const bool filled = brush.style() != Qt::NoBrush;
  const std::tuple<int, bool, int> key(size, filled, int(pen.capStyle()));
  const auto known = m_circles.find(key);
  if (known != m_circles.end())
    return known->second;
  std::vector<cRun>& runs = m_circles[key];
  // Drawn once on a mask with room for the outline on every side.
  const int margin = 2;
  QImage stamp(size + 2 * margin + 1, size + 2 * margin + 1, QImage::Format_MonoLSB);
  stamp.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
  stamp.fill(0);
  {
    QPainter painter(&stamp);
    painter.setPen(pen);
    painter.setBrush(brush);
    painter.drawEllipse(QRect(margin, margin, size, size));
  }
  for (int y = 0; y < stamp.height(); ++y) {
    const uchar* bits = stamp.constScanLine(y);
    for (int x = 0; x < stamp.width(); ++x) {
      if (!((bits[x >> 3] >> (x & 7)) & 1))
        continue;
      const int from = x;
      while (x + 1 < stamp.width() && ((bits[(x + 1) >> 3] >> ((x + 1) & 7)) & 1))
        ++x;
      runs.push_back({y - margin, from - margin, x - margin});
    }
  }
  return runs;
}

namespace LayerBuffers {

// The next byte of a mask row that has any bit set, from byte up to end, read eight at a
// time so that clear stretches are passed over without looking at their bits; end when
// there is none.
inline __attribute__((always_inline)) int NextSetByte(const uchar* bits, int byte, int end)
{
  while (byte < end) {
    if (bits[byte] != 0)
      return byte;
    if ((byte & 7) == 0 && byte + 8 <= end) {
      uint64_t word;
      std::memcpy(&word, bits + byte, sizeof word);
      if (word == 0) {
        byte += 8;
        continue;
      }
    }
    ++byte;
  }
  return end;
}

// The bytes of a mask row from first up to end, whose eight pixels all land on the
// target, laid over the target row, which starts at the pixel of the first byte.
void BlendWholeBytesNarrow(QRgb* row, const uchar* bits, int first, int end, bool lsbFirst, const cColourBlend& blend)
{
  const uint8_t* const reversed = ReversedBits();
  const cPixels* const pixelsOfBits = PixelsOfBits();
  for (int byte = NextSetByte(bits, first, end); byte < end; byte = NextSetByte(bits, byte + 1, end))
    blend.Eight(row + 8 * (byte - first), pixelsOfBits + 2 * (lsbFirst ? bits[byte] : reversed[bits[byte]]));
}

// The lanes of one colour's blend in the wide registers.
struct cWideLanes {
  __m256i keep, colour, rounding, opaque, zero, bitOfLane;
};

// The same steps as cColourBlend::Eight for the eight pixels at the run, eight at a time
// in the sixteen-bit lanes of the wide registers: the lanes are widened and narrowed
// within each half, which keeps the pixels in order. Bit k of the set picks pixel k.
__attribute__((target("avx2"), always_inline)) inline void BlendEightWide(QRgb* run, unsigned set,
                                                                           const cWideLanes& lanes)
{
  __m256i* const at = reinterpret_cast<__m256i*>(run);
  const __m256i pixels = _mm256_loadu_si256(at);
  __m256i low = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(pixels, lanes.zero), lanes.keep),
                                 lanes.colour);
  __m256i high = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(pixels, lanes.zero), lanes.keep),
                                  lanes.colour);
  low = _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(low, _mm256_srli_epi16(low, 8)), lanes.rounding), 8);
  high = _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(high, _mm256_srli_epi16(high, 8)), lanes.rounding), 8);
  const __m256i laid = _mm256_or_si256(_mm256_packus_epi16(low, high), lanes.opaque);
  // Each pixel's lane all ones where its bit is set: computed rather than looked up, as
  // a table read after each store may have to wait for the store.
  const __m256i chosen =
    _mm256_cmpeq_epi32(_mm256_and_si256(_mm256_set1_epi32(int(set)), lanes.bitOfLane), lanes.bitOfLane);
  _mm256_storeu_si256(at, _mm256_blendv_epi8(pixels, laid, chosen));
}

// BlendWholeBytesNarrow in the wide registers. The mask is read eight bytes at a time,
// which passes over clear stretches and reads the set bytes with one load rather than
// one each.
__attribute__((target("avx2"))) void BlendWholeBytesWide(QRgb* row, const uchar* bits, int first, int end,
                                                         bool lsbFirst, const cColourBlend& blend)
{
  const uint8_t* const reversed = ReversedBits();
  cWideLanes lanes;
  lanes.keep = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(blend.KeepLanes()));
  lanes.colour = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(blend.ColourLanes()));
  lanes.rounding = _mm256_set1_epi16(0x80);
  lanes.opaque = _mm256_set1_epi32(int(0xFF000000u));
  lanes.zero = _mm256_setzero_si256();
  lanes.bitOfLane = _mm256_setr_epi32(1, 2, 4, 8, 16, 32, 64, 128);
  int byte = first;
  // Up to the first byte that starts a word of the row, and after the last whole word.
  const int words = std::max(first, std::min(end, (first + 7) & ~7));
  for (; byte < words; ++byte)
    if (const unsigned value = bits[byte])
      BlendEightWide(row + 8 * (byte - first), lsbFirst ? value : reversed[value], lanes);
  for (; byte + 8 <= end; byte += 8) {
    uint64_t word;
    std::memcpy(&word, bits + byte, sizeof word);
    for (int k = 0; word != 0; ++k, word >>= 8)
      if (const unsigned value = unsigned(word & 0xFF))
        BlendEightWide(row + 8 * (byte + k - first), lsbFirst ? value : reversed[value], lanes);
  }
  for (; byte < end; ++byte)
    if (const unsigned value = bits[byte])
      BlendEightWide(row + 8 * (byte - first), lsbFirst ? value : reversed[value], lanes);
}

bool WideBlendAvailable()
{
  static const bool available = __builtin_cpu_supports("avx2");
  return available;
}

bool& WideBlendWanted()
{
  static bool wanted = true;
  return wanted;
}

} // namespace LayerBuffers

bool SetWideBlend(bool on)
{
  LayerBuffers::WideBlendWanted() = on;
  return on && LayerBuffers::WideBlendAvailable();
}

namespace LayerBuffers {

// One mask ready to be laid: where its rows and columns land on the target, and its
// colour's blend.
struct cLaidMask {
  cLaidMask(const QImage& image, const QPoint& origin, const QSize& target, const QColor& colour)
      : bits(image.constBits()), stride(int(image.bytesPerLine())), lsbFirst(image.format() == QImage::Format_MonoLSB),
        blend(colour)
  {
    from = std::max(0, -origin.x());
    to = std::min(image.width(), target.width() - origin.x());
    firstRow = std::max(0, -origin.y());
    lastRow = std::min(image.height(), target.height() - origin.y());
  }
  bool Lands() const { return from < to && firstRow < lastRow; }

  const uchar* bits;
  int stride;
  bool lsbFirst;
  cColourBlend blend;
  int from = 0, to = 0, firstRow = 0, lastRow = 0;
};

// The mask's row y laid onto the target row, which holds the pixel of the mask's
// column 0.
void LayRow(const cLaidMask& laid, int y, QRgb* row)
{
  const uint8_t* const reversed = ReversedBits();
  const auto blendWhole = WideBlendWanted() && WideBlendAvailable() ? BlendWholeBytesWide : BlendWholeBytesNarrow;
  const uchar* bits = laid.bits + size_t(y) * size_t(laid.stride);
  const int from = laid.from, to = laid.to;
  // The bytes that land on the target, and those whose eight pixels all do.
  const int firstByte = from >> 3, lastByte = (to - 1) >> 3;
  const int firstWhole = (from + 7) >> 3, endWhole = to >> 3;
  // Columns outside the target are left out of a first and a last byte that only
  // partly land on it.
  const auto part = [&](int byte) {
    const unsigned set = laid.lsbFirst ? bits[byte] : reversed[bits[byte]];
    const int base = byte << 3;
    for (int x = std::max(base, from); x < std::min(base + 8, to); ++x)
      if ((set >> (x - base)) & 1)
        row[x] = laid.blend.One(row[x]);
  };
  if (firstByte < firstWhole)
    part(firstByte);
  if (firstWhole < endWhole)
    blendWhole(row + 8 * firstWhole, bits, firstWhole, endWhole, laid.lsbFirst, laid.blend);
  // A byte partly on the target at both ends has been laid above.
  if (lastByte >= endWhole && !(lastByte == firstByte && firstByte < firstWhole))
    part(lastByte);
}

std::atomic<int>& BlendThreadLimit()
{
  static std::atomic<int> limit{0};
  return limit;
}

std::atomic<int>& BlendThreadsStartedCount()
{
  static std::atomic<int> started{0};
  return started;
}

// The threads that lay the bands of BlendMasks, kept from one picture to the next: a
// screen's picture takes about a millisecond, of which starting and joining threads
// took a good part.
class cBlendCrew
{
public:
  static cBlendCrew& Get()
  {
    static cBlendCrew crew;
    return crew;
  }

  ~cBlendCrew()
  {
    {
      const std::lock_guard<std::mutex> guard(m_lock);
      m_stopping = true;
    }
    m_wake.notify_all();
    for (std::thread& thread : m_threads)
      thread.join();
  }

  // Calls the task for every index below the count on up to the given number of
  // threads, the calling one among them. A call while another runs, from another
  // thread, starts threads of its own.
  void Run(int count, int threads, const std::function<void(size_t)>& task)
  {
    std::unique_lock<std::mutex> use(m_use, std::try_to_lock);
    if (!use.owns_lock()) {
      RunOnThreads(size_t(count), size_t(threads), task);
      return;
    }
    {
      std::lock_guard<std::mutex> guard(m_lock);
      while (int(m_threads.size()) < threads - 1) {
        try {
          m_threads.emplace_back([this] { Work(); });
        } catch (const std::system_error&) {
          // The threads there are do the work.
          break;
        }
        ++BlendThreadsStartedCount();
      }
      m_task = &task;
      m_count = count;
      m_next = 0;
      m_joining = threads - 1;
      ++m_round;
    }
    m_wake.notify_all();
    Share(task);
    std::unique_lock<std::mutex> guard(m_lock);
    // Helpers that have not woken yet stay out of this round.
    m_joining = 0;
    m_done.wait(guard, [this] { return m_busy == 0; });
    m_task = nullptr;
  }

private:
  cBlendCrew() = default;

  void Share(const std::function<void(size_t)>& task)
  {
    for (int index = m_next++; index < m_count; index = m_next++)
      task(size_t(index));
  }

  void Work()
  {
    std::unique_lock<std::mutex> guard(m_lock);
    uint64_t seen = m_round;
    for (;;) {
      m_wake.wait(guard, [&] { return m_stopping || (m_round != seen && m_joining > 0); });
      if (m_stopping)
        return;
      seen = m_round;
      --m_joining;
      ++m_busy;
      const std::function<void(size_t)>& task = *m_task;
      guard.unlock();
      Share(task);
      guard.lock();
      if (--m_busy == 0)
        m_done.notify_all();
    }
  }

  std::mutex m_use, m_lock;
  std::condition_variable m_wake, m_done;
  std::vector<std::thread> m_threads;
  const std::function<void(size_t)>* m_task = nullptr;
  std::atomic<int> m_next{0};
  int m_count = 0;
  int m_joining = 0;
  int m_busy = 0;
  uint64_t m_round = 0;
  bool m_stopping = false;
};

} // namespace LayerBuffers

int SetBlendThreads(int count)
{
  return LayerBuffers::BlendThreadLimit().exchange(std::max(0, count));
}

namespace LayerBuffers {

// The most masks laid at once by looking up what they make of the ground together: two
// to the power of it colours.
constexpr int MostLookedUp = 4;

// One row of the looked-up masks written over the ground, from the whole byte first on
// for the given count of bytes: each pixel takes the colour of the set of masks that
// cover it, found from its bit in each. The ground itself is never read.
void LookUpBytesNarrow(QRgb* row, const uchar* const* bits, const bool* lsbFirst, int masks, int first, int count,
                       const QRgb* colours)
{
  const uint8_t* const reversed = ReversedBits();
  for (int byte = 0; byte < count; ++byte) {
    unsigned set[MostLookedUp] = {};
    unsigned any = 0;
    for (int m = 0; m < masks; ++m) {
      const unsigned value = bits[m][first + byte];
      set[m] = lsbFirst[m] ? value : reversed[value];
      any |= set[m];
    }
    QRgb* const eight = row + 8 * byte;
    if (any == 0) {
      std::fill(eight, eight + 8, colours[0]);
      continue;
    }
    for (int k = 0; k < 8; ++k) {
      unsigned index = 0;
      for (int m = 0; m < masks; ++m)
        index |= ((set[m] >> k) & 1u) << m;
      eight[k] = colours[index];
    }
  }
}

// The eight pixels of one word of LookUpBytesWide.
__attribute__((target("avx2"), always_inline)) inline void LookUpEightWide(QRgb* at, uint32_t word, int masks,
                                                                            const __m256i& lower, const __m256i& upper,
                                                                            const __m256i& ground)
{
  if (word == 0) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), ground);
    return;
  }
  const __m256i spread = _mm256_and_si256(
    _mm256_srlv_epi32(_mm256_set1_epi32(int(word)), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7)),
    _mm256_set1_epi32(0x01010101));
  const __m256i index = _mm256_srli_epi32(_mm256_mullo_epi32(spread, _mm256_set1_epi32(0x01020408)), 24);
  __m256i pixels = _mm256_permutevar8x32_epi32(lower, index);
  if (masks > 3)
    pixels = _mm256_blendv_epi8(pixels, _mm256_permutevar8x32_epi32(upper, index),
                                _mm256_cmpgt_epi32(index, _mm256_set1_epi32(7)));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), pixels);
}

// LookUpBytesNarrow in the wide registers. The masks' bytes for eight pixels go into one
// word, a byte each; every lane shifts its pixel's bits down, and a multiplication
// gathers the four bits into the set's number, which picks the lane's colour. Eight
// bytes of every mask are read at once, so that clear stretches cost one store a byte.
__attribute__((target("avx2"))) void LookUpBytesWide(QRgb* row, const uchar* const* bits, const bool* lsbFirst,
                                                     int masks, int first, int count, const QRgb* colours)
{
  const uint8_t* const reversed = ReversedBits();
  const __m256i lower = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(colours));
  const __m256i upper = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(colours + 8));
  const __m256i ground = _mm256_set1_epi32(int(colours[0]));
  bool allLsb = true;
  for (int m = 0; m < masks; ++m)
    allLsb = allLsb && lsbFirst[m];
  int byte = 0;
  if (allLsb) {
    for (; byte + 8 <= count; byte += 8) {
      uint64_t words[MostLookedUp] = {};
      uint64_t any = 0;
      for (int m = 0; m < masks; ++m) {
        std::memcpy(&words[m], bits[m] + first + byte, sizeof words[m]);
        any |= words[m];
      }
      if (any == 0) {
        for (int k = 0; k < 8; ++k)
          _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + 8 * (byte + k)), ground);
        continue;
      }
      for (int k = 0; k < 8; ++k) {
        uint32_t word = 0;
        for (int m = 0; m < masks; ++m)
          word |= uint32_t((words[m] >> (8 * k)) & 0xFF) << (8 * m);
        LookUpEightWide(row + 8 * (byte + k), word, masks, lower, upper, ground);
      }
    }
  }
  for (; byte < count; ++byte) {
    uint32_t word = 0;
    for (int m = 0; m < masks; ++m) {
      const unsigned value = bits[m][first + byte];
      word |= uint32_t(lsbFirst[m] ? value : reversed[value]) << (8 * m);
    }
    LookUpEightWide(row + 8 * byte, word, masks, lower, upper, ground);
  }
}

// Lays the masks onto the target at the origin one after the other; with a ground, the
// area first takes the ground's colour, as though filled before.
void LayMasks(QImage& target, const std::vector<cMaskColour>& masks, const QPoint& origin, const QRect& filled,
              QRgb ground)
{
  const QRect grounded = filled & target.rect();
  if (masks.empty() && grounded.isEmpty())
    return;
  if (target.format() != QImage::Format_RGB32 && target.format() != QImage::Format_ARGB32)
    target = target.convertToFormat(QImage::Format_ARGB32);
  std::vector<cLaidMask> laid;
  laid.reserve(masks.size());
  int top = target.height(), bottom = 0;
  if (!grounded.isEmpty()) {
    top = grounded.top();
    bottom = grounded.bottom() + 1;
  }
  for (const cMaskColour& mask : masks) {
    cLaidMask one(*mask.mask, origin, target.size(), mask.colour);
    if (!one.Lands())
      continue;
    top = std::min(top, one.firstRow + origin.y());
    bottom = std::max(bottom, one.lastRow + origin.y());
    laid.push_back(one);
  }
  if (laid.empty() && grounded.isEmpty())
    return;
  // The first masks that cover the whole ground go over it together: each of their sets
  // gives one colour, worked out once with the blends of one pixel, in the masks' order.
  size_t lookedUp = 0;
  if (!grounded.isEmpty()) {
    const auto covers = [&](const cLaidMask& mask) {
      return mask.from + origin.x() == grounded.left() && mask.to + origin.x() == grounded.right() + 1 &&
             mask.firstRow + origin.y() == grounded.top() && mask.lastRow + origin.y() == grounded.bottom() + 1;
    };
    while (lookedUp < laid.size() && lookedUp < size_t(MostLookedUp) && covers(laid[lookedUp]))
      ++lookedUp;
  }
  QRgb colours[1 << MostLookedUp];
  colours[0] = ground;
  for (size_t m = 0; m < lookedUp; ++m) {
    const size_t before = size_t(1) << m;
    for (size_t set = 0; set < before; ++set)
      colours[before + set] = laid[m].blend.One(colours[set]);
  }
  std::fill(colours + (size_t(1) << lookedUp), std::end(colours), ground);
  bool lookedUpLsb[MostLookedUp] = {};
  for (size_t m = 0; m < lookedUp; ++m)
    lookedUpLsb[m] = laid[m].lsbFirst;
  // The looked-up masks' first column, and the pixels of the ground laid a byte at a time.
  const int column = grounded.left() - origin.x();
  const int wholeFrom = (column + 7) & ~7;
  const int wholeBytes = std::max(0, (grounded.right() - origin.x() + 1 - wholeFrom) >> 3);
  const auto lookUpBytes = WideBlendWanted() && WideBlendAvailable() ? LookUpBytesWide : LookUpBytesNarrow;
  const auto lookUpRow = [&](int y, QRgb* row) {
    const int maskRow = y - origin.y();
    // Each thread's own: the bands' rows are laid on several.
    const uchar* lookedUpRows[MostLookedUp] = {};
    for (size_t m = 0; m < lookedUp; ++m)
      lookedUpRows[m] = laid[m].bits + size_t(maskRow) * size_t(laid[m].stride);
    const auto one = [&](int x) {
      unsigned index = 0;
      for (size_t m = 0; m < lookedUp; ++m) {
        const unsigned value = lookedUpRows[m][x >> 3];
        const unsigned bit = lookedUpLsb[m] ? (value >> (x & 7)) & 1u : (value >> (7 - (x & 7))) & 1u;
        index |= bit << m;
      }
      row[x] = colours[index];
    };
    const int end = grounded.right() - origin.x() + 1, wholeEnd = wholeFrom + 8 * wholeBytes;
    for (int x = column; x < std::min(end, wholeFrom); ++x)
      one(x);
    if (wholeBytes > 0)
      lookUpBytes(row + wholeFrom, lookedUpRows, lookedUpLsb, int(lookedUp), wholeFrom >> 3, wholeBytes, colours);
    for (int x = std::max(column, wholeEnd); x < end; ++x)
      one(x);
  };
  // Taken once here: on the threads below the picture must not be detached.
  uchar* const pixels = target.bits();
  const size_t stride = size_t(target.bytesPerLine());
  // The rows are laid in bands, each band with every mask in turn while its rows stay in
  // the cache; a pixel meets the masks in their order whichever thread lays its band.
  constexpr int BandRows = 8;
  const int bands = (bottom - top + BandRows - 1) / BandRows;
  const auto layBand = [&](int band) {
    const int first = top + band * BandRows, end = std::min(bottom, first + BandRows);
    if (!grounded.isEmpty())
      for (int y = std::max(first, grounded.top()); y < std::min(end, grounded.bottom() + 1); ++y)
        lookUpRow(y, reinterpret_cast<QRgb*>(pixels + size_t(y) * stride) + origin.x());
    for (size_t m = lookedUp; m < laid.size(); ++m) {
      const cLaidMask& mask = laid[m];
      const int from = std::max(first, mask.firstRow + origin.y()), to = std::min(end, mask.lastRow + origin.y());
      for (int y = from; y < to; ++y)
        LayRow(mask, y - origin.y(), reinterpret_cast<QRgb*>(pixels + size_t(y) * stride) + origin.x());
    }
  };
  // Other threads only for pictures large enough to repay starting them.
  constexpr qint64 PixelsPerThread = 200000;
  const int limit = BlendThreadLimit().load();
  const qint64 area = qint64(bottom - top) * target.width() * qint64(std::max<size_t>(1, laid.size()));
  int threads = int(std::min<qint64>({limit > 0 ? limit : ProcessorsForThisProgram(), area / PixelsPerThread,
                                      qint64(bands), 8}));
  if (threads <= 1) {
    for (int band = 0; band < bands; ++band)
      layBand(band);
    return;
  }
  cBlendCrew::Get().Run(bands, threads, [&](size_t band) { layBand(int(band)); });
}

} // namespace LayerBuffers

void BlendMasks(QImage& target, const std::vector<cMaskColour>& masks, const QPoint& origin)
{
  LayerBuffers::LayMasks(target, masks, origin, QRect(), 0);
}

void BlendMasksOnGround(QImage& target, const std::vector<cMaskColour>& masks, const QPoint& origin,
                        const QSize& size, const QColor& ground)
{
  QColor opaque = ground;
  opaque.setAlpha(255);
  LayerBuffers::LayMasks(target, masks, origin, QRect(origin, size), opaque.rgba());
}

int BlendThreadsStarted()
{
  return LayerBuffers::BlendThreadsStartedCount().load();
}

void BlendMask(QImage& target, const QImage& mask, const QPoint& origin, const QColor& colour)
{
  if (target.format() != QImage::Format_RGB32 && target.format() != QImage::Format_ARGB32)
    target = target.convertToFormat(QImage::Format_ARGB32);
  const LayerBuffers::cLaidMask laid(mask, origin, target.size(), colour);
  if (!laid.Lands())
    return;
  for (int y = laid.firstRow; y < laid.lastRow; ++y)
    LayerBuffers::LayRow(laid, y, reinterpret_cast<QRgb*>(target.scanLine(y + origin.y())) + origin.x());
}

namespace LayerBuffers {

void MaskLine(cMaskBits& bits, const QPoint& a, const QPoint& b)
{
  // Clipped in floating point to one pixel beyond the mask on each side, in this order
  // of the axes and with these very operations, so that the steps below land on the
  // pixels of the raster engine's own line.
  const double xmin = -1, xmax = bits.Width() + 1, ymin = -1, ymax = bits.Height() + 1;
  double x1 = a.x(), y1 = a.y(), x2 = b.x(), y2 = b.y();
  if (!ClipAxis(x1, y1, x2, y2, xmin, xmax) || !ClipAxis(y1, x1, y2, x2, ymin, ymax))
    return;
  // 26.6 fixed point from here, the running coordinate in 16.16.
  const int fx1 = int(x1 * 64.), fy1 = int(y1 * 64.), fx2 = int(x2 * 64.), fy2 = int(y2 * 64.);
  const auto set = [&bits](int x, int y) { bits.Set(x, y); };
  if (std::abs(fx2 - fx1) < std::abs(fy2 - fy1))
    StepLine(fy1, fx1, fy2, fx2, [&set](int y, int x) { set(x, y); });
  else if (fx1 != fx2)
    StepLine(fx1, fy1, fx2, fy2, set);
}

void MaskBlock(cMaskBits& bits, const QRect& block, bool filled)
{
  const QRect inside = block & QRect(0, 0, bits.Width(), bits.Height());
  if (inside.isEmpty())
    return;
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    if (filled || y == block.top() || y == block.bottom()) {
      bits.SetRun(y, inside.left(), inside.right());
      continue;
    }
    if (block.left() == inside.left())
      bits.Set(block.left(), y);
    if (block.right() == inside.right())
      bits.Set(block.right(), y);
  }
}

void MaskRuns(cMaskBits& bits, const std::vector<cLayerBuffers::cRun>& runs, const QPoint& offset)
{
  for (const cLayerBuffers::cRun& run : runs)
    bits.SetRun(run.y + offset.y(), run.from + offset.x(), run.to + offset.x());
}

void MaskWideLine(cMaskBits& bits, const QPoint& a, const QPoint& b, int width)
{
  static thread_local std::vector<QPointF> outline;
  static thread_local std::vector<cScanEdge> edges;
  cWideLineOutline(outline).Stroke(QPointF(a), QPointF(b), width);
  FillOutline(bits, outline, edges);
}

using cMaskWrite = cLayerBuffers::cMaskWrite;

void RunMaskWrite(cMaskBits& bits, const cMaskWrite& write)
{
  switch (write.kind) {
  case cMaskWrite::ThinLine:
    MaskLine(bits, write.a, write.b);
    break;
  case cMaskWrite::WideLine:
    MaskWideLine(bits, write.a, write.b, write.width);
    break;
  case cMaskWrite::Block:
  case cMaskWrite::FilledBlock:
    MaskBlock(bits, QRect(write.a, write.b), write.kind == cMaskWrite::FilledBlock);
    break;
  case cMaskWrite::Runs:
    MaskRuns(bits, *write.runs, write.a);
    break;
  }
}

void RunMaskWrites(cMaskBits& bits, const std::vector<cMaskWrite>& writes)
{
  for (const cMaskWrite& write : writes)
    RunMaskWrite(bits, write);
}

} // namespace LayerBuffers

void DrawMaskLine(QImage& mask, const QPoint& a, const QPoint& b)
{
  LayerBuffers::cMaskBits bits(mask);
  LayerBuffers::MaskLine(bits, a, b);
}

void DrawMaskBlock(QImage& mask, const QRect& block, bool filled)
{
  LayerBuffers::cMaskBits bits(mask);
  LayerBuffers::MaskBlock(bits, block, filled);
}

void DrawMaskRuns(QImage& mask, const std::vector<cLayerBuffers::cRun>& runs, const QPoint& offset)
{
  LayerBuffers::cMaskBits bits(mask);
  LayerBuffers::MaskRuns(bits, runs, offset);
}

bool WideLineFitsMask(const QPoint& a, const QPoint& b, int width)
{
  // The raster engine clips outlines reaching far out before it fills them, and 16.16
  // fixed point holds no more.
  constexpr int Reach = 16000;
  const auto near = [width](int coordinate) { return std::abs(coordinate) <= Reach - width; };
  return width >= 2 && width <= Reach && near(a.x()) && near(a.y()) && near(b.x()) && near(b.y());
}

bool DrawMaskWideLine(QImage& mask, const QPoint& a, const QPoint& b, int width)
{
  if (!WideLineFitsMask(a, b, width))
    return false;
  LayerBuffers::cMaskBits bits(mask);
  LayerBuffers::MaskWideLine(bits, a, b, width);
  return true;
}

// ---- writes into the masks on a thread of their own

// Writes handed to the helper thread: those of one layer, into the pixels of its mask.
struct cLayerBuffers::cWriteBatch {
  int layer;
  uchar* bits;
  int stride, width, height;
  std::vector<cMaskWrite> writes;
};

class cLayerBuffers::cWriter
{
public:
  cWriter() : m_thread([this] { Work(); }) {}
  ~cWriter()
  {
    {
      const std::lock_guard<std::mutex> guard(m_lock);
      m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
  }
  void Add(cWriteBatch batch)
  {
    {
      const std::lock_guard<std::mutex> guard(m_lock);
      ++m_unfinished[size_t(batch.layer)];
      ++m_total;
      m_batches.push_back(std::move(batch));
    }
    m_wake.notify_all();
  }
  // Writes batches of the layer, or of any layer (-1), on the calling thread too, and
  // returns once every batch of it is written.
  void Finish(int layer)
  {
    std::unique_lock<std::mutex> guard(m_lock);
    const auto done = [&] { return layer < 0 ? m_total == 0 : m_unfinished[size_t(layer)] == 0; };
    while (!done()) {
      if (!RunOne(guard, layer))
        m_done.wait(guard);
    }
  }

private:
  // With the lock held: writes the first batch of the layer (or of any layer) whose
  // mask no other thread is writing; false when there is none.
  bool RunOne(std::unique_lock<std::mutex>& guard, int layer)
  {
    const auto free = std::find_if(m_batches.begin(), m_batches.end(), [&](const cWriteBatch& batch) {
      return (layer < 0 || batch.layer == layer) && !m_writing[size_t(batch.layer)];
    });
    if (free == m_batches.end())
      return false;
    cWriteBatch batch = std::move(*free);
    m_batches.erase(free);
    m_writing[size_t(batch.layer)] = true;
    guard.unlock();
    LayerBuffers::cMaskBits bits(batch.bits, batch.stride, batch.width, batch.height);
    LayerBuffers::RunMaskWrites(bits, batch.writes);
    guard.lock();
    m_writing[size_t(batch.layer)] = false;
    --m_unfinished[size_t(batch.layer)];
    --m_total;
    m_done.notify_all();
    // A batch of the same mask may have waited for this one.
    m_wake.notify_all();
    return true;
  }

  void Work()
  {
    std::unique_lock<std::mutex> guard(m_lock);
    while (!m_stopping) {
      if (!RunOne(guard, -1))
        m_wake.wait(guard);
    }
  }

  std::mutex m_lock;
  std::condition_variable m_wake, m_done;
  std::deque<cWriteBatch> m_batches;
  std::array<int, 256> m_unfinished{};
  // A mask is written by one thread at a time.
  std::array<bool, 256> m_writing{};
  int m_total = 0;
  bool m_stopping = false;
  std::thread m_thread;
};

namespace LayerBuffers {

std::atomic<bool>& MaskWriterWanted()
{
  static std::atomic<bool> wanted{true};
  return wanted;
}

// What a write costs beside a thin line, for the size of a batch.
int WriteCost(const cMaskWrite& write)
{
  return write.kind == cMaskWrite::WideLine ? 32 : write.kind == cMaskWrite::Runs ? 4 : 1;
}

} // namespace LayerBuffers

bool SetMaskWriter(bool on)
{
  return LayerBuffers::MaskWriterWanted().exchange(on);
}

void cLayerBuffers::WriteMask(int layer, const cMaskWrite& write)
{
  cImage& mask = *images[size_t(layer)];
  // Small buffers, a single processor, and a layer whose painter went to others, write
  // at once.
  constexpr int LargeBuffer = 512 * 512;
  // Asked once: the processors the program may run on seldom change while it runs.
  static const bool severalProcessors = ProcessorsForThisProgram() > 1;
  if (width * height < LargeBuffer || m_writeAtOnce[size_t(layer)] || !LayerBuffers::MaskWriterWanted() ||
      !severalProcessors) {
    LayerBuffers::cMaskBits bits(mask);
    LayerBuffers::RunMaskWrite(bits, write);
    return;
  }
  m_waiting[size_t(layer)].push_back(write);
  m_waitingCost[size_t(layer)] += LayerBuffers::WriteCost(write);
  // Enough for a hand-over to be worth its locking.
  constexpr int Batch = 1024;
  if (m_waitingCost[size_t(layer)] >= Batch)
    HandOver(layer);
}

void cLayerBuffers::HandOver(int layer)
{
  std::vector<cMaskWrite>& waiting = m_waiting[size_t(layer)];
  m_waitingCost[size_t(layer)] = 0;
  if (waiting.empty())
    return;
  if (!m_writer) {
    try {
      m_writer = std::make_unique<cWriter>();
    } catch (const std::system_error&) {
      // No thread can start (its stack finds no room when memory runs short): the
      // writes are made here, as for a small buffer, rather than ending the program in
      // the middle of a paint.
    }
  }
  cImage& mask = *images[size_t(layer)];
  if (!m_writer) {
    LayerBuffers::cMaskBits bits(mask);
    for (const cMaskWrite& write : waiting)
      LayerBuffers::RunMaskWrite(bits, write);
    waiting.clear();
    return;
  }
  cWriteBatch batch{layer, mask.bits(), int(mask.bytesPerLine()), mask.width(), mask.height(), {}};
  batch.writes.swap(waiting);
  m_writer->Add(std::move(batch));
}

void cLayerBuffers::SettleWrites(int layer)
{
  const bool all = layer < 0 || layer > 255;
  const auto settle = [this](size_t one) {
    std::vector<cMaskWrite>& waiting = m_waiting[one];
    m_waitingCost[one] = 0;
    if (waiting.empty() || !images[one])
      return;
    LayerBuffers::cMaskBits bits(*images[one]);
    LayerBuffers::RunMaskWrites(bits, waiting);
    waiting.clear();
  };
  if (!m_writer) {
    if (!all)
      settle(size_t(layer));
    else
      for (size_t one = 0; one < m_waiting.size(); ++one)
        settle(one);
    return;
  }
  if (!all) {
    m_writer->Finish(layer);
    settle(size_t(layer));
    return;
  }
  // Every mask at once: the helper and this thread share what waits.
  for (size_t one = 0; one < m_waiting.size(); ++one)
    if (images[one])
      HandOver(int(one));
  m_writer->Finish(-1);
}

void cLayerBuffers::WriteAtOnce(int layer)
{
  SettleWrites(layer);
  m_writeAtOnce[size_t(layer)] = true;
}

void cLayerBuffers::BeforePainterDraws(void* buffers, int layer)
{
  static_cast<cLayerBuffers*>(buffers)->SettleWrites(layer);
}
