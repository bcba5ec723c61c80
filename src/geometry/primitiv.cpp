/*
 * Turns, places and measures design geometry in integer units, and reads the short texts for
 * rotations, switches, pad shapes and sheet numbers. A cRotation word supplies angle and flags,
 * cTransformation maps points by it, and cBox::Transform sends its corners through that mapping.
 * Quarter turns only swap and negate coordinates, while other angles go through degrees rounded to
 * a tenth and a cached sine and cosine. That cache has to be refreshed with UpdateSinCos after the
 * angle changes and before the next point is mapped.
 */
#include "geometry/primitiv.h"

#include "cstools.h"
#include "kelvoassert.h"
#include "texttools.h"

#include <climits>
#include <cmath>

namespace primitiv_impl {

// Truncates toward zero into 32 bits. Coordinates stay inside the drawing area, so
// the clamp only keeps a wild value from becoming undefined behaviour.
inline int32_t Truncate(double value)
{
  // The test is written negated so that a NaN, which fails both comparisons, also ends up as
  // INT_MIN. The open bounds admit 2147483647.9, which still truncates into range.
  if (!(value > double(INT_MIN) - 1.0 && value < double(INT_MAX) + 1.0))
    return INT_MIN;
  return int32_t(value);
}

// Keeps the low 32 bits, so an out-of-range result wraps around here, whereas Truncate replaces it
// with INT_MIN.
inline int32_t Wrap(int64_t value)
{
  return int32_t(uint32_t(uint64_t(value)));
}

// Exact turn by a multiple of 90 degrees, then the offset.
template <class T>
void TurnByQuarters(int angle, T offX, T offY, T x, T y, T& rx, T& ry)
{
  // The angle must already be a multiple of 1024 steps; the default branch is then the 270 degree
  // turn.
  switch (angle) {
  case 0:
    rx = offX + x;
    ry = offY + y;
    break;
  case cRotation::QuarterTurn:
    rx = offX - y;
    ry = offY + x;
    break;
  case cRotation::HalfTurn:
    rx = offX - x;
    ry = offY - y;
    break;
  default:
    rx = offX + y;
    ry = offY - x;
    break;
  }
}

} // namespace primitiv_impl

using namespace primitiv_impl;

// ----------------------------------------------------------------------------------
// Rotation word

double cRotation::GetDegrees() const
{
  // The angle is never negative, so adding 0.5 before truncating rounds to the nearest tenth. One
  // step (0.088 degrees) gives 0.1, and the largest angle, 4095, gives 359.9 and never 360.
  return std::trunc(GetAngle() / 4096.0 * 360.0 * 10.0 + 0.5) * 0.1;
}

double cRotation::GetRadians() const
{
  return GetDegrees() * M_PI / 180.0;
}

// For a mirrored word this is half a turn minus the angle, wrapped by the mask: 512 gives 1536,
// and 3072 gives -1024, which wraps back to 3072.
int cRotation::GetEffectiveAngle() const
{
  return IsMirrored() ? (HalfTurn - GetAngle()) & AngleMask : GetAngle();
}

bool cRotation::IsUpsideDown(bool skipSpinTexts, bool inclusive) const
{
  if (skipSpinTexts && IsSpin())
    return false;
  // Only the stored angle counts; the mirror bit has no influence here.
  const int angle = GetAngle();
  if (inclusive)
    return angle >= 1024 && angle <= 3071;
  return angle >= 1025 && angle <= 3072;
}

cRotation cRotation::Negate()
{
  const cRotation previous = *this;
  SetAngle(-GetAngle());
  return previous;
}

// Both flags combine by exclusive or, so two mirrored words give an unmirrored one. The two unused
// bits are taken from this word alone.
void cRotation::Concatenate(cRotation second)
{
  // A turn applied after a mirror runs the other way in the stored angle. The parameter is a copy,
  // so the caller's word keeps its angle.
  if (IsMirrored())
    second.SetAngle(-second.GetAngle());
  const uint16_t flags = uint16_t((word & FlagMask) ^ (second.word & (MirrorBit | SpinBit)));
  int angle;
  if (IsRightAngle() && second.IsRightAngle()) {
    angle = (GetAngle() + second.GetAngle()) & AngleMask;
  } else {
    // The sum is formed from degrees rounded to tenths, so it can differ from adding the steps: 2
    // and 2 steps are 0.2 degrees each, and 0.4 degrees is 4.55 steps, which rounds to 5.
    const double degrees = second.GetDegrees() + GetDegrees();
    const double steps = degrees * 4096.0 / 360.0;
    const int64_t rounded = int64_t(degrees >= 0 ? steps + 0.5 : steps - 0.5);
    // Two angles can add up to nearly two turns; the remainder brings the sum back to 0 to 4095.
    angle = int(((rounded % FullTurn) + FullTurn) % FullTurn);
  }
  word = uint16_t(flags | angle);
}

cRotation cRotation::Concatenated(cRotation first, cRotation second)
{
  first.Concatenate(second);
  return first;
}

cRotation cRotation::ConcatenateFolding(cRotation first, cRotation second, bool fold)
{
  cRotation result = Concatenated(first, second);
  if (fold && result.IsMirrored()) {
    // Read the effective angle before clearing the mirror bit, because GetEffectiveAngle depends
    // on that bit.
    const int effective = result.GetEffectiveAngle();
    result.word &= uint16_t(~MirrorBit);
    result.SetAngle(effective);
  }
  return result;
}

// Solves Concatenated(current, x) = requested for x, exactly so for right angles. From 1024 to
// 2048, both unmirrored, the current angle is negated to 3072 and the sum 5120 wraps to 1024.
cRotation cRotation::Combine(cRotation current, cRotation requested)
{
  // These sign changes allow for the one Concatenate makes itself when its first word is mirrored;
  // the three must be changed together.
  if (current.IsMirrored())
    requested.SetAngle(-requested.GetAngle());
  cRotation applied = current;
  if (current.IsMirrored() == requested.IsMirrored())
    applied.SetAngle(-current.GetAngle());
  requested.Concatenate(applied);
  return requested;
}

bool ParseRotation(const QString& text, cRotation& result)
{
  const int length = text.size();
  if (length < 2)
    return false;
  uint16_t flags = 0;
  int i = 0;
  // Flag letters may come in either order and may repeat, since a repeated letter only sets its
  // bit again. The first R ends them.
  for (;; ++i) {
    if (i >= length)
      return false;
    const QChar c = text[i].toUpper();
    if (c == QLatin1Char('R'))
      break;
    if (c == QLatin1Char('M'))
      flags |= cRotation::MirrorBit;
    else if (c == QLatin1Char('S'))
      flags |= cRotation::SpinBit;
    else
      return false;
    // A flag letter must be followed by at least the R and one more character.
    if (length - i - 1 < 2)
      return false;
  }
  bool ok = false;
  double value = ParseDouble(text.mid(i + 1), &ok);
  // A turn is a turn: reducing once keeps huge values from looping or overflowing,
  // and a value that is not finite names no angle at all.
  if (!ok || !std::isfinite(value))
    return false;
  if (value < 0 || value >= 360.0) {
    value = std::fmod(value, 360.0);
    if (value < 0)
      value += 360.0;
  }
  // Rounding can reach a full turn, which the mask folds to 0: 359.99 degrees becomes 4096 steps,
  // then 0. A value of -90 arrives here as 270 and gives 3072.
  const int angle = int(std::trunc(value * 4096.0 / 360.0 + 0.5)) & cRotation::AngleMask;
  result.word = uint16_t(flags | angle);
  return true;
}

QString FormatRotation(cRotation rotation)
{
  // The spin letter is written before the mirror letter; ParseRotation accepts both orders.
  QString text;
  if (rotation.IsSpin())
    text += QLatin1Char('S');
  if (rotation.IsMirrored())
    text += QLatin1Char('M');
  text += QLatin1Char('R');
  text += StripTrailingZeros(QString::asprintf("%.1f", rotation.GetDegrees()));
  return text;
}

// ----------------------------------------------------------------------------------
// Box

void cBox::Set(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
  // The corners may be given in any order, so the box is never empty afterwards.
  left = std::min(x1, x2);
  right = std::max(x1, x2);
  bottom = std::min(y1, y2);
  top = std::max(y1, y2);
}

void cBox::GetCorners(int32_t& l, int32_t& b, int32_t& r, int32_t& t) const
{
  l = left;
  b = bottom;
  r = right;
  t = top;
}

bool cBox::Contains(int32_t x, int32_t y) const
{
  // All four edges belong to the box.
  return left <= x && x <= right && bottom <= y && y <= top;
}

bool cBox::Overlaps(const cBox& other) const
{
  // Boxes that share just an edge or a corner overlap.
  return !(other.left > right || other.right < left || other.bottom > top || other.top < bottom);
}

// Returns 0 for a point inside or on the edge. Straight distances stay exact integers; only the
// diagonal case takes a root and truncates it, so offsets 1 and 1 give 1.
int32_t cBox::DistanceTo(int32_t x, int32_t y) const
{
  int64_t dx = 0;
  if (x < left)
    dx = int64_t(left) - x;
  else if (x > right)
    dx = int64_t(x) - right;
  int64_t dy = 0;
  if (y < bottom)
    dy = int64_t(bottom) - y;
  else if (y > top)
    dy = int64_t(y) - top;
  if (dx == 0)
    return Wrap(dy);
  if (dy == 0)
    return Wrap(dx);
  return Truncate(std::sqrt(double(dx) * double(dx) + double(dy) * double(dy)));
}

void cBox::Unite(const cBox& other)
{
  left = std::min(left, other.left);
  bottom = std::min(bottom, other.bottom);
  right = std::max(right, other.right);
  top = std::max(top, other.top);
}

void cBox::Inflate(int32_t margin)
{
  InflateX(margin);
  InflateY(margin);
}

void cBox::InflateX(int32_t margin)
{
  // Zero and negative margins are ignored, so inflating cannot shrink a box.
  if (margin <= 0)
    return;
  left -= margin;
  right += margin;
}

void cBox::InflateY(int32_t margin)
{
  if (margin <= 0)
    return;
  bottom -= margin;
  top += margin;
}

// With radius 0 this adds a single point, which is how Transform uses it.
void cBox::IncludeCircle(int32_t x, int32_t y, int32_t radius)
{
  left = std::min(left, x - radius);
  bottom = std::min(bottom, y - radius);
  right = std::max(right, x + radius);
  top = std::max(top, y + radius);
}

void cBox::Move(int32_t dx, int32_t dy)
{
  left += dx;
  right += dx;
  bottom += dy;
  top += dy;
}

void cBox::CenterAt(int32_t x, int32_t y)
{
  // Shifts by the difference between centres, so the size stays the same.
  Move(x - GetCenterX(), y - GetCenterY());
}

void cBox::Scale(double factor)
{
  const int32_t cx = GetCenterX();
  const int32_t cy = GetCenterY();
  // The half sizes are truncated and laid out evenly about the rounded centre, so an odd size
  // loses a unit: 0 to 5 at factor 1 becomes 0 to 4.
  const int32_t halfX = Truncate((double(right) - left) * factor * 0.5);
  const int32_t halfY = Truncate((double(top) - bottom) * factor * 0.5);
  left = cx - halfX;
  right = cx + halfX;
  bottom = cy - halfY;
  top = cy + halfY;
}

void cBox::Transform(const cTransformation& transformation)
{
  if (IsEmpty())
    ReportAssertion(QStringLiteral("!Empty()"), QString::fromLatin1(KELVO_SOURCE_FILE), __LINE__);
  // Set overwrites the edges, and the later corners still need the old ones.
  const cBox original = *this;
  int32_t x1, y1, x2, y2;
  transformation.TransformPoint(original.left, original.bottom, x1, y1);
  transformation.TransformPoint(original.right, original.top, x2, y2);
  Set(x1, y1, x2, y2);
  // Two opposite corners are enough for quarter turns only. A box from 0 to 10 turned by 45
  // degrees sends them to (0, 0) and (0, 14); the other two, at x -7 and 7, give it its width.
  if (!transformation.rotation.IsRightAngle()) {
    transformation.TransformPoint(original.left, original.top, x1, y1);
    IncludeCircle(x1, y1, 0);
    transformation.TransformPoint(original.right, original.bottom, x1, y1);
    IncludeCircle(x1, y1, 0);
  }
}

cBox cBox::United(const cBox& other) const
{
  cBox result = *this;
  result.Unite(other);
  return result;
}

cBox cBox::Inflated(int32_t margin) const
{
  cBox result = *this;
  result.Inflate(margin);
  return result;
}

cBox cBox::IncludingCircle(int32_t x, int32_t y, int32_t radius) const
{
  cBox result = *this;
  result.IncludeCircle(x, y, radius);
  return result;
}

cBox cBox::Transformed(const cTransformation& transformation) const
{
  if (IsEmpty())
    ReportAssertion(QStringLiteral("!Empty()"), QString::fromLatin1(KELVO_SOURCE_FILE), __LINE__);
  cBox result = *this;
  result.Transform(transformation);
  return result;
}

cBox cBox::UniteTransformed(const cTransformation& transformation) const
{
  // Both parts come from this box: the result spans its place before and after the transformation.
  return United(Transformed(transformation));
}

// ----------------------------------------------------------------------------------
// Transformation

const cTransformation IdentityTransformation;

cTransformation::cTransformation(cRotation rot, int32_t offX, int32_t offY)
    : rotation(rot), offsetX(offX), offsetY(offY)
{
  UpdateSinCos();
}

void cTransformation::Init(cRotation rot, int32_t offX, int32_t offY, int32_t origX, int32_t origY)
{
  rotation = rot;
  offsetX = offX;
  offsetY = offY;
  originX = origX;
  originY = origY;
  // Set even for an origin of (0, 0), so the origin branches are taken from here on.
  hasOrigin = true;
  UpdateSinCos();
}

void cTransformation::UpdateSinCos()
{
  // The point functions don't read these values for quarter turns. Other angles use the degrees
  // rounded to a tenth, so one step turns by 0.1 degrees.
  if (rotation.IsRightAngle()) {
    sine = 0;
    cosine = 0;
  } else {
    const double radians = rotation.GetRadians();
    sine = std::sin(radians);
    cosine = std::cos(radians);
  }
}

void cTransformation::TransformPoint(int32_t x, int32_t y, int32_t& xOut, int32_t& yOut) const
{
  int64_t px = x;
  int64_t py = y;
  if (hasOrigin) {
    px -= originX;
    py -= originY;
  }
  int64_t rx, ry;
  if (!rotation.IsRightAngle()) {
    const double dx = double(px);
    const double dy = double(py);
    // The offset (or origin) is added before truncating, so results are cut in
    // drawing coordinates.
    if (hasOrigin) {
      rx = int64_t(Truncate((dx * cosine + originX) - dy * sine)) + offsetX - originX;
      ry = int64_t(Truncate((dx * sine + originY) + dy * cosine)) + offsetY - originY;
    } else {
      // A turned x of 7.07 with offset -10 gives -2.93 and is cut to -2; cutting before adding the
      // offset would give -3.
      rx = Truncate((dx * cosine + offsetX) - dy * sine);
      ry = Truncate((dx * sine + offsetY) + dy * cosine);
    }
  } else {
    TurnByQuarters<int64_t>(rotation.GetAngle(), offsetX, offsetY, px, py, rx, ry);
  }
  // The mirror comes after turn and offset, about the vertical line through offsetX: with offset
  // 100, x 130 becomes 70.
  if (rotation.IsMirrored())
    rx = 2 * int64_t(offsetX) - rx;
  xOut = Wrap(rx);
  yOut = Wrap(ry);
}

tPoint cTransformation::TransformPoint(tPoint p) const
{
  tPoint result;
  TransformPoint(p.x, p.y, result.x, result.y);
  return result;
}

// Follows the same steps as TransformPoint but neither truncates nor wraps the result.
void cTransformation::TransformPointF(double x, double y, double& xOut, double& yOut) const
{
  if (hasOrigin) {
    x -= originX;
    y -= originY;
  }
  double rx, ry;
  if (!rotation.IsRightAngle()) {
    if (hasOrigin) {
      rx = (x * cosine + originX) - y * sine + offsetX - originX;
      ry = (x * sine + originY) + y * cosine + offsetY - originY;
    } else {
      rx = (x * cosine + offsetX) - y * sine;
      ry = (x * sine + offsetY) + y * cosine;
    }
  } else {
    TurnByQuarters<double>(rotation.GetAngle(), offsetX, offsetY, x, y, rx, ry);
  }
  if (rotation.IsMirrored())
    rx = 2.0 * offsetX - rx;
  xOut = rx;
  yOut = ry;
}

void cTransformation::Move(cRotation& childRotation, int32_t x, int32_t y)
{
  int32_t newX, newY;
  // The child's position has to be mapped while the old rotation, offset and cached values are
  // still in place.
  TransformPoint(x, y, newX, newY);
  offsetX = newX;
  offsetY = newY;
  // The child's rotation comes first and this one is applied to it; swapping them gives another
  // result when one is mirrored.
  childRotation.Concatenate(rotation);
  rotation = childRotation;
  UpdateSinCos();
}

// Negates the offset and turns it by the inverse rotation. A quarter turn with offset (10, 0)
// becomes 3072 with offset (0, 10), which takes (10, 0) back to (0, 0).
void cTransformation::Invert()
{
  cTransformation turn;
  int32_t x = offsetX;
  int32_t y = offsetY;
  if (rotation.IsMirrored()) {
    // A mirrored rotation is its own inverse.
    turn.rotation.SetAngle(-rotation.GetAngle());
    // Only y changes sign here, because the mirror has already reversed x.
    y = -y;
  } else {
    rotation.Negate();
    turn.rotation.SetAngle(rotation.GetAngle());
    x = -x;
    y = -y;
  }
  turn.UpdateSinCos();
  turn.TransformPoint(x, y, offsetX, offsetY);
  UpdateSinCos();
}

// ----------------------------------------------------------------------------------
// Floating-angle transformation

void cAngleTransformation::UpdateSinCos()
{
  // Call this after setting the angle directly; the point functions read only the sine and cosine.
  sine = std::sin(angle / 57.29577951308232);
  cosine = std::cos(angle / 57.29577951308232);
}

void cAngleTransformation::TransformPoint(int32_t x, int32_t y, int32_t& xOut, int32_t& yOut) const
{
  double fx, fy;
  TransformPointF(x, y, fx, fy);
  xOut = RoundToInt(fx);
  yOut = RoundToInt(fy);
}

void cAngleTransformation::TransformPointF(double x, double y, double& xOut, double& yOut) const
{
  xOut = x * cosine + offsetX - y * sine;
  yOut = offsetY + x * sine + y * cosine;
}

void cAngleTransformation::Move(double degrees, int32_t x, int32_t y)
{
  int32_t newX, newY;
  // Maps the new offset with the old angle, before the turn is added.
  TransformPoint(x, y, newX, newY);
  offsetX = newX;
  offsetY = newY;
  angle += degrees;
  // Takes off at most one turn: 350 plus 20 is kept as 10, while exactly 360 stays 360.
  if (angle > 360.0)
    angle -= 360.0;
  UpdateSinCos();
}

// ----------------------------------------------------------------------------------
// Alignments and small helpers

void GetAlignmentOffset(int alignment, int32_t width, int32_t height, int32_t& dx, int32_t& dy)
{
  if (alignment < alBottomLeft || alignment > alTopRight)
    return;
  // Codes count along a row of three, then upward: 5 is column 2, row 1, giving the full width and
  // half the height.
  const int column = alignment % 3;
  const int row = alignment / 3;
  dx = column == 0 ? 0 : column == 1 ? width / 2 : width;
  dy = row == 0 ? 0 : row == 1 ? height / 2 : height;
}

int GetHorizontalAlignment(int alignment)
{
  return alignment % 3;
}

int GetVerticalAlignment(int alignment)
{
  return alignment / 3;
}

double VectorLength(double dx, double dy)
{
  return std::sqrt(dx * dx + dy * dy);
}

int32_t VectorLengthInt(double dx, double dy)
{
  // The fraction is dropped, and a length beyond 32 bits comes out as INT_MIN.
  return Truncate(VectorLength(dx, dy));
}

int Sign(double value)
{
  return value > 0 ? 1 : value < 0 ? -1 : 0;
}

bool ParseOnOff(const QString& text, bool& result)
{
  // The position in the table is the answer, so the order matters; the null pointer ends the list.
  static const char* const words[] = {"off", "on", nullptr};
  const int index = FindStringInTable(words, text);
  if (index < 0)
    return false;
  result = index == 1;
  return true;
}

bool ParsePadShape(const QString& text, int& shape)
{
  // The position is the shape code handed to the caller, so a new name must not shift the existing
  // ones.
  static const char* const shapes[] = {"square", "round", "octagon", "long", "offset", nullptr};
  const int index = FindStringInTablePrefix(shapes, text);
  if (index < 0)
    return false;
  shape = index;
  return true;
}

int ParseSheetNumber(const QString& text, bool* isModule)
{
  if (isModule)
    *isModule = false;
  if (text.size() < 3 || text[0] != QLatin1Char('.'))
    return 0;
  const QChar kind = text[1].toLower();
  const bool module = kind == QLatin1Char('m');
  if (!(kind == QLatin1Char('s') || (module && isModule)))
    return 0;
  const QString digits = text.mid(2);
  // toULongLong would also take a plus sign or leading spaces, so each character is checked first.
  // After that it can fail only on overflow, which counts as 1000.
  for (const QChar c : digits) {
    if (c < QLatin1Char('0') || c > QLatin1Char('9'))
      return 0;
  }
  bool ok = false;
  const qulonglong number = digits.toULongLong(&ok);
  const int sheet = (!ok || number > 1000) ? 1000 : int(number);
  if (module)
    *isModule = true;
  return sheet;
}

bool IsSheetReference(const QString& text, bool* isModule)
{
  // Since 0 doubles as the failure value, ".s0" is not a reference.
  return ParseSheetNumber(text, isModule) != 0;
}
