// Placement geometry shared by every design object: the rotation word, the integer
// box and the coordinate transformation, plus the few short text parsers that go
// with them. All of it is plain values without shared state, so the autorouter's
// worker threads may use it freely.
#pragma once

#include <QString>
#include <cstdint>

// A point in internal units.
struct tPoint {
  int32_t x = 0;
  int32_t y = 0;
  constexpr tPoint() = default;
  constexpr tPoint(int32_t px, int32_t py) : x(px), y(py) {}
  constexpr bool operator==(const tPoint& other) const { return x == other.x && y == other.y; }
  constexpr bool operator!=(const tPoint& other) const { return !(*this == other); }
};

// Half the side of the allowed drawing area (2000 mm in internal units).
constexpr int32_t DrawingAreaLimit = 640000000;

// (sqrt(2) - 1) / 2: the cut of an octagon's corner relative to its width.
constexpr double OctagonFactor = 0.20710678118654752;

// The 16-bit rotation word: 12 bits of angle in 1/4096 of a turn (counter-clockwise),
// then the mirror bit, an unused bit, the spin bit and another unused bit. The unused
// bits belong to other users of the word and survive every operation here.
class cRotation {
public:
  enum : uint16_t {
    AngleMask = 0x0FFF,
    MirrorBit = 0x1000,
    SpinBit = 0x4000,
    FlagMask = 0xF000,
    QuarterTurn = 1024,
    HalfTurn = 2048,
    FullTurn = 4096,
  };

  uint16_t word = 0;

  constexpr cRotation() = default;
  constexpr explicit cRotation(uint16_t value) : word(value) {}

  constexpr int GetAngle() const { return word & AngleMask; }
  void SetAngle(int angle) { word = uint16_t((word & FlagMask) | (angle & AngleMask)); }
  constexpr bool IsMirrored() const { return (word & MirrorBit) != 0; }
  constexpr bool IsSpin() const { return (word & SpinBit) != 0; }
  // Multiples of 90 degrees take exact integer paths everywhere.
  constexpr bool IsRightAngle() const { return (word & 0x03FF) == 0; }

  // Degrees rounded to a tenth, and the same in radians (with that rounding).
  double GetDegrees() const;
  double GetRadians() const;
  // The angle, or for a mirrored word the angle seen through the mirror.
  int GetEffectiveAngle() const;
  // Whether a text at this rotation reads upside down. The inclusive mode counts
  // 90 degrees as upside down and 270 not; the other mode the reverse.
  bool IsUpsideDown(bool skipSpinTexts, bool inclusive) const;
  // Negates the angle, keeps the flags and returns the previous word.
  cRotation Negate();

  // Applies the second rotation to this one.
  void Concatenate(cRotation second);
  static cRotation Concatenated(cRotation first, cRotation second);
  // Concatenation whose mirrored result, when asked, is folded into an unmirrored
  // word at the effective angle (for shapes that look the same mirrored).
  static cRotation ConcatenateFolding(cRotation first, cRotation second, bool fold);
  // The rotation that turns an object placed at the current rotation into the
  // requested one.
  static cRotation Combine(cRotation current, cRotation requested);

  constexpr bool operator==(const cRotation& other) const { return word == other.word; }
  constexpr bool operator!=(const cRotation& other) const { return word != other.word; }
};

// "R90", "MR45.5", "SMR0" and so on. Returns false and leaves the result unchanged for
// bad text.
bool ParseRotation(const QString& text, cRotation& result);
QString FormatRotation(cRotation rotation);

class cTransformation;

// Integer box; empty when right < left.
class cBox {
public:
  int32_t left = DrawingAreaLimit;
  int32_t bottom = DrawingAreaLimit;
  int32_t right = -DrawingAreaLimit;
  int32_t top = -DrawingAreaLimit;

  // A new box is the allowed drawing area turned inside out, so uniting it with any
  // box gives that box.
  constexpr cBox() = default;
  constexpr cBox(int32_t l, int32_t b, int32_t r, int32_t t) : left(l), bottom(b), right(r), top(t) {}

  void Set(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  void GetCorners(int32_t& l, int32_t& b, int32_t& r, int32_t& t) const;
  int32_t GetCenterX() const { return int32_t((int64_t(right) + left) / 2); }
  int32_t GetCenterY() const { return int32_t((int64_t(top) + bottom) / 2); }
  bool IsEmpty() const { return right < left; }
  bool Contains(int32_t x, int32_t y) const;
  bool Overlaps(const cBox& other) const;
  int32_t DistanceTo(int32_t x, int32_t y) const;

  void Unite(const cBox& other);
  void Inflate(int32_t margin);
  void InflateX(int32_t margin);
  void InflateY(int32_t margin);
  void IncludeCircle(int32_t x, int32_t y, int32_t radius);
  void Move(int32_t dx, int32_t dy);
  void CenterAt(int32_t x, int32_t y);
  void Scale(double factor);
  void Transform(const cTransformation& transformation);

  cBox United(const cBox& other) const;
  cBox Inflated(int32_t margin) const;
  cBox IncludingCircle(int32_t x, int32_t y, int32_t radius) const;
  cBox Transformed(const cTransformation& transformation) const;
  cBox UniteTransformed(const cTransformation& transformation) const;

  bool operator==(const cBox& other) const
  {
    return left == other.left && bottom == other.bottom && right == other.right && top == other.top;
  }
  bool operator!=(const cBox& other) const { return !(*this == other); }
};

// The inside-out box that collects nothing yet.
constexpr cBox EmptyBox{};
// The whole allowed drawing area.
constexpr cBox DrawingArea{-DrawingAreaLimit, -DrawingAreaLimit, DrawingAreaLimit, DrawingAreaLimit};

// Maps an object's own coordinates into the drawing: shift by minus the origin (when
// the flag is set), rotate, add the offset, then mirror about the offset's x.
// Multiples of 90 degrees are exact; other angles truncate toward zero.
class cTransformation {
public:
  cRotation rotation;
  int32_t offsetX = 0;
  int32_t offsetY = 0;
  int32_t originX = 0;
  int32_t originY = 0;
  // Cached for angles that are not multiples of 90 degrees, both 0 otherwise.
  double sine = 0;
  double cosine = 0;
  bool hasOrigin = false;

  cTransformation() = default;
  // Rotation and offset only.
  cTransformation(cRotation rot, int32_t offX, int32_t offY);

  // Stores everything, turns about the origin and refreshes sine and cosine.
  void Init(cRotation rot, int32_t offX, int32_t offY, int32_t origX, int32_t origY);
  // Must follow every change of the rotation word.
  void UpdateSinCos();

  void TransformPoint(int32_t x, int32_t y, int32_t& xOut, int32_t& yOut) const;
  void TransformPoint(int32_t& x, int32_t& y) const { TransformPoint(x, y, x, y); }
  tPoint TransformPoint(tPoint p) const;
  void TransformPointF(double x, double y, double& xOut, double& yOut) const;

  // Places a child at (x, y) with the given rotation inside this transformation; the
  // rotation word receives the combined rotation, which this transformation takes.
  void Move(cRotation& childRotation, int32_t x, int32_t y);
  // Turns a transformation without origin into its inverse.
  void Invert();
};

// The identity that objects are drawn and walked with in drawing coordinates.
extern const cTransformation IdentityTransformation;

// Rotation by a floating angle in degrees, rounding to the nearest integer; used by
// dimension texts.
class cAngleTransformation {
public:
  int32_t offsetX = 0;
  int32_t offsetY = 0;
  double angle = 0;
  double sine = 0;
  double cosine = 1;

  void UpdateSinCos();
  void TransformPoint(int32_t x, int32_t y, int32_t& xOut, int32_t& yOut) const;
  void TransformPointF(double x, double y, double& xOut, double& yOut) const;
  void Move(double degrees, int32_t x, int32_t y);
};

// The nine text alignments in their stored order.
enum eAlignment : int {
  alBottomLeft = 0,
  alBottomCenter,
  alBottomRight,
  alCenterLeft,
  alCenter,
  alCenterRight,
  alTopLeft,
  alTopCenter,
  alTopRight,
};

// The anchor's offset inside a width x height box; unknown codes leave the outputs alone.
void GetAlignmentOffset(int alignment, int32_t width, int32_t height, int32_t& dx, int32_t& dy);
// 0 left, 1 centre, 2 right.
int GetHorizontalAlignment(int alignment);
// 0 bottom, 1 centre, 2 top.
int GetVerticalAlignment(int alignment);

double VectorLength(double dx, double dy);
int32_t VectorLengthInt(double dx, double dy);
int Sign(double value);

// "on" or "off", whole words in any case.
bool ParseOnOff(const QString& text, bool& result);
// Pad shape codes 0 square, 1 round, 2 octagon, 3 long, 4 offset, by abbreviation.
bool ParsePadShape(const QString& text, int& shape);
// ".s5" gives 5 (at most 1000); ".m5" too when the caller asks for the module flag.
// Anything else gives 0.
int ParseSheetNumber(const QString& text, bool* isModule = nullptr);
bool IsSheetReference(const QString& text, bool* isModule = nullptr);
