/*
 * Turns the drawing calls of a plot into the command text of a file device. cBinaryString parses a
 * command template with its escapes, splits it into literals and printf conversions, and writes it
 * with values filled in. cPlotDevice takes a device description's entries, works out scale, page
 * fit and file names in Open, refuses names that would replace a file in use, and owns the output
 * file from OpenOutput to Close. DrawingDevice adds pen movement: its Raw methods break wide
 * lines, rings, arcs, boxes and octagons into pen-wide strokes, which end in GoTo and LineTo.
 * Those strokes share the tracked pen position, one stroke that may be held back, and shapeDepth,
 * so a method that writes commands directly has to settle the held stroke first.
 */
#include "output/p_device.h"

#include "UI/textwindow.h"
#include "cstools.h"
#include "files.h"
#include "geometry/contour.h"
#include "geometry/shapes.h"
#include "geometry/units.h"
#include "kelvoassert.h"
#include "kelvoopt.h"
#include "messages.h"
#include "output/outputfilecheck.h"
#include "UI/ControlPanel/u_panel.h"

#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

namespace PDevice {

// Records for the outlines the drawing device strokes.
constexpr int32_t OutlineRecords = 2048;
// Far outside any drawing: no stroke finds the pen at its start after an open.
constexpr int32_t FarAway = -640000000;
// The strokes that fill a box or an octagon overlap by what a round pen leaves
// between two passes at this share of its diameter.
constexpr double BoxStepFactor = 0.8535533905932726;

// Survives ExpandOutputName unchanged, because the drill span is not known until OpenOutput puts
// the layer digits in its place.
const QString SpanPlaceholder = QStringLiteral("%L");
// The stream buffer of a plot's output file.
constexpr size_t OutputBufferSize = size_t(1) << 20;

// The CAM options a plot device reads when it opens; without a command line the
// defaults of its options.
struct cCamSettings {
  bool positiveCoordinates = true;
  bool fillPads = true;
  bool quickPlot = false;
  bool optimize = true;
  bool mirror = false;
  bool rotate = false;
  bool upsideDown = false;
};

// The settings are read anew on each call and not kept, so an option changed between Open and
// FormatPlacementInfo shows up in the second but not in the plot.
cCamSettings ReadCamSettings()
{
  cCamSettings s;
  if (const cArgsKelvo* args = GetArgsKelvo()) {
    const cPlotParameters& p = args->plotParameters;
    args->GetOptionValue(&s.positiveCoordinates, &p.positiveCoordinates);
    args->GetOptionValue(&s.fillPads, &p.fillPads);
    args->GetOptionValue(&s.quickPlot, &p.quickPlot);
    args->GetOptionValue(&s.optimize, &p.optimizePenMovement);
    args->GetOptionValue(&s.mirror, &p.mirror);
    args->GetOptionValue(&s.rotate, &p.rotate90);
    args->GetOptionValue(&s.upsideDown, &p.upsideDown);
  }
  return s;
}

bool IsHexDigit(char c)
{
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Expects a character that IsHexDigit accepted. Setting bit 0x20 folds capitals onto small
// letters: 'F' is 0x46, becomes 0x66, and 0x66 - 0x61 + 10 gives 15.
int HexValue(char c)
{
  if (c <= '9')
    return c - '0';
  return (c | 0x20) - 'a' + 10;
}

// The first operand is widened before the subtraction, so the difference of two far apart
// coordinates, such as the scaled FarAway start position, cannot overflow an int.
double Distance(int x1, int y1, int x2, int y2)
{
  return std::hypot(double(x1) - x2, double(y1) - y2);
}

// Both distances are cut to whole units first, so 10.2 and 10.9 count as equal, and a tie keeps
// the line's own direction.
bool LineStartsAtItsEnd(int penX, int penY, int ax, int ay, int bx, int by)
{
  return std::trunc(Distance(penX, penY, bx, by)) < std::trunc(Distance(penX, penY, ax, ay));
}

// Unlike for lines, the distances are compared uncut: 10.2 against 10.9 already turns the arc
// round. An exact tie keeps its direction.
bool ArcStartsAtItsEnd(int penX, int penY, int ax, int ay, int bx, int by)
{
  return Distance(penX, penY, bx, by) < Distance(penX, penY, ax, ay);
}

// The text of a "%D{...}" or "%I{...}" group starting at position (the brace); the
// position moves past the group. A missing group leaves the position and answers null.
QString TakeBraceGroup(const QString& text, int& position)
{
  if (position >= text.size() || text[position] != QLatin1Char('{'))
    return QString();
  // An unclosed group counts as missing. ExpandOutputName then goes on at the brace, so "%D{abc"
  // puts "{abc" into the name as plain text.
  const int close = text.indexOf(QLatin1Char('}'), position + 1);
  if (close < 0)
    return QString();
  const QString group = text.mid(position + 1, close - position - 1);
  position = close + 1;
  // Null is reserved for a missing group, so "{}" has to answer an empty string that is not null.
  return group.isNull() ? QStringLiteral("") : group;
}

} // namespace PDevice

// The leading point is tested first: for a drawing "/p/board.brd" the name ".gbr" becomes
// "/p/board.gbr". A bare "top.gbr" goes to the drawing's folder, and a name that has a folder part
// stays as it is.
QString ResolveOutputName(const QString& drawingFileName, const QString& name)
{
  if (name.isEmpty())
    return name;
  if (name.startsWith(QLatin1Char('.')))
    return StripFileExtension(drawingFileName) + name;
  if (GetFileNamePart(name) == name)
    return ConcatPath(GetDirectoryPart(drawingFileName, true), name);
  return name;
}

QString InfoYesNo(bool value)
{
  return value ? QStringLiteral("yes") : QStringLiteral("no");
}

// ---------------------------------------------------------------------------------
// cBinaryString

cBinaryString::cBinaryString(int initialCapacity, int growthStep)
    : capacity(std::max(0, initialCapacity)), growth(std::max(1, growthStep))
{
  // One byte more than the capacity is reserved for the zero that Terminate writes behind the
  // content. If the allocation fails, the capacity drops to 0 and the next Append tries again
  // through realloc.
  data = static_cast<char*>(std::malloc(size_t(capacity) + 1));
  if (!data)
    capacity = 0;
}

// The text's length is just a first guess: escapes make the content shorter, and characters that
// take several UTF-8 bytes make it longer, in which case Append grows the block by 10 bytes at a
// time.
cBinaryString::cBinaryString(const QString& text) : cBinaryString(text.size(), 10)
{
  Parse(text);
}

cBinaryString::~cBinaryString()
{
  std::free(data);
}

// When the block cannot grow, realloc leaves the old one valid, so the string keeps its content
// and the caller gets false. The constructor holds the growth step at 1 or more, so one
// enlargement makes room for the byte.
bool cBinaryString::Append(char byte)
{
  // The split made by Pieces describes the old bytes; without this reset, Format would go on
  // writing the former template.
  piecesCurrent = false;
  if (!data || length >= capacity) {
    const int grown = capacity + growth;
    char* block = static_cast<char*>(std::realloc(data, size_t(grown) + 1));
    if (!block)
      return false;
    data = block;
    capacity = grown;
  }
  data[length++] = byte;
  return true;
}

// The zero goes into the spare byte and does not count in the length. The content may itself hold
// zeros from "\0", at which a reader of C strings stops early. A later Append can move the block
// and leave the returned pointer dangling.
const char* cBinaryString::Terminate()
{
  if (!data) {
    static const char empty[1] = {0};
    return empty;
  }
  data[length] = 0;
  return data;
}

// Replaces the content and reuses the block. A percent sign typed as such stays the start of a
// conversion, and a single backslash at the very end is dropped. On false the string holds what
// was stored before memory ran out, not its former content.
bool cBinaryString::Parse(const QString& text, bool bareLineFeed)
{
  piecesCurrent = false;
  length = 0;
  const QByteArray bytes = text.toUtf8();
  const int n = bytes.size();
  for (int i = 0; i < n; ++i) {
    const char c = bytes[i];
    if (c != '\\') {
      if (!Append(c))
        return false;
      continue;
    }
    if (++i >= n)
      break;
    bool stored = true;
    switch (bytes[i]) {
    case '0':
      stored = Append(0);
      break;
    case 'a':
      stored = Append(7);
      break;
    case 'b':
      stored = Append(8);
      break;
    case 'f':
      stored = Append(12);
      break;
    case 'n':
      // A line feed is written as carriage return and line feed unless the caller asks for the
      // bare form, so "\n" normally adds two bytes.
      stored = (bareLineFeed || Append(13)) && Append(10);
      break;
    case 'r':
      stored = Append(13);
      break;
    case 't':
      stored = Append(9);
      break;
    case 'v':
      stored = Append(11);
      break;
    case 'x': {
      // Two hexadecimal digits, or nothing: the characters examined are dropped.
      if (i + 1 >= n || !PDevice::IsHexDigit(bytes[i + 1])) {
        // "\xg5" loses the "g" and writes "5".
        if (i + 1 < n)
          ++i;
        break;
      }
      if (i + 2 >= n || !PDevice::IsHexDigit(bytes[i + 2])) {
        // "\x4g5" loses "4g" and writes "5". The limit n - 1 - i keeps a "\x4" at the end of the
        // text from stepping past the last byte.
        i += std::min(2, n - 1 - i);
        break;
      }
      // For "\x25" this is 2 * 16 + 5 = 37, the percent sign. It is stored twice below because
      // Pieces reads "%%" as one literal sign.
      const char byte = char(PDevice::HexValue(bytes[i + 1]) * 16 + PDevice::HexValue(bytes[i + 2]));
      i += 2;
      // A percent sign from an escape is written as itself.
      stored = Append(byte) && (byte != '%' || Append('%'));
      break;
    }
    default:
      stored = Append(bytes[i]);
      break;
    }
    if (!stored)
      return false;
  }
  return true;
}

namespace binary_string_format {

// The bytes of one command: on the stack while they fit, on the heap beyond, since
// plotting writes one short command for each point.
class cCommandBytes {
public:
  void Append(const char* bytes, size_t count)
  {
    if (!spilled && size + count <= sizeof(local)) {
      std::memcpy(local + size, bytes, count);
      size += count;
      return;
    }
    // The first append that does not fit moves everything collected so far to the heap, and from
    // then on all bytes go there. Data therefore has to be asked for again after an Append.
    if (!spilled) {
      heap.assign(local, size);
      spilled = true;
    }
    heap.append(bytes, count);
    size = heap.size();
  }
  const char* Data() const { return spilled ? heap.data() : local; }
  size_t Size() const { return size; }

private:
  char local[256];
  size_t size = 0;
  bool spilled = false;
  std::string heap;
};

// Whether the conversion writes a number's sign and digits and nothing else: a "d" or
// "i" with no width, no sign flag and a precision of at most one digit shown.
bool IsPlainInteger(const std::string& format)
{
  if (format.size() < 2 || (format.back() != 'd' && format.back() != 'i'))
    return false;
  size_t at = 1;
  if (format[at] == '0' || format[at] == '-')
    ++at;
  const size_t rest = format.size() - 1 - at;
  return rest == 0 || (rest == 2 && format[at] == '.' && format[at + 1] == '1');
}

} // namespace binary_string_format

// Each piece is a literal followed by at most one conversion, and the last piece has none.
// "X%dY%d;" gives "X" with %d, "Y" with %d, and ";" alone. The result is kept until Append or
// Parse changes the bytes, so a template is split once for all its points.
const std::vector<cBinaryString::tPiece>& cBinaryString::Pieces()
{
  if (piecesCurrent)
    return pieces;
  pieces.assign(1, tPiece());
  int i = 0;
  while (i < length) {
    // A percent sign in the last place can start no conversion and is taken as a literal.
    if (data[i] != '%' || i == length - 1) {
      // Everything up to the next conversion goes at once.
      int end = i + 1;
      while (end < length && data[end] != '%')
        ++end;
      pieces.back().literal.append(data + i, size_t(end - i));
      i = end;
      continue;
    }
    if (data[i + 1] == '%') {
      pieces.back().literal += '%';
      i += 2;
      continue;
    }
    // The conversion as printf takes it: one flag, a width, a precision and the conversion.
    std::string format(1, '%');
    bool starred = false;
    int j = i + 1;
    // The test for zero is needed because strchr also finds the end of its search string: a zero
    // byte in the template would otherwise count as a flag. The same holds for the conversion
    // letters below.
    if (j < length && data[j] != 0 && std::strchr("-+ #", data[j]))
      format += data[j++];
    const auto digits = [&] {
      if (j < length && data[j] == '*') {
        starred = true;
        format += data[j++];
        return;
      }
      while (j < length && data[j] >= '0' && data[j] <= '9')
        format += data[j++];
    };
    digits();
    if (j < length && data[j] == '.') {
      format += data[j++];
      digits();
    }
    const char conversion = j < length ? data[j] : 0;
    tPiece::Kind kind = tPiece::None;
    if (conversion != 0 && std::strchr("diouxXc", conversion))
      kind = tPiece::Integer;
    else if (conversion == 's')
      kind = tPiece::Text;
    else if (conversion != 0 && std::strchr("efgEG", conversion))
      kind = tPiece::Real;
    // Length modifiers are not among the known letters, so "%ld" ends here: the percent sign is
    // skipped and "ld" is written as text.
    if (kind == tPiece::None) {
      // Not a conversion: the percent sign goes, the rest is written as it stands.
      ++i;
      continue;
    }
    tPiece& piece = pieces.back();
    piece.kind = kind;
    piece.starred = starred;
    piece.format = format + conversion;
    piece.plainInteger = kind == tPiece::Integer && binary_string_format::IsPlainInteger(piece.format);
    // The next piece is opened at once, so text that follows has a literal to go to and the list
    // ends in a piece without a conversion.
    pieces.emplace_back();
    i = j + 1;
  }
  const auto plainNumber = [](const tPiece& piece) {
    return piece.kind == tPiece::Integer && piece.plainInteger && !piece.starred;
  };
  // Marks the usual move or draw command, two plain integers with short text around them. The
  // limit on the literals is what lets PointFormBytes fill a fixed array without checking for
  // room.
  pointForm = pieces.size() == 3 && plainNumber(pieces[0]) && plainNumber(pieces[1]) &&
              pieces[2].kind == tPiece::None &&
              pieces[0].literal.size() + pieces[1].literal.size() + pieces[2].literal.size() <= PointLiteralRoom;
  piecesCurrent = true;
  return pieces;
}

// Values are used up in the order of the conversions, and spare ones are ignored. The answer is
// the number of bytes or -1. An empty template answers 0 without calling write, so a command that
// the description leaves out counts as written.
int cBinaryString::Format(const std::function<bool(const char*, size_t)>& write, const cTemplateValue* values,
                          size_t valueCount, bool deviceBuffer)
{
  // One conversion may give a device at most 1024 characters, since snprintf also needs room for
  // its closing zero.
  constexpr int DeviceBufferSize = 1025;
  // The whole command is formatted first: a template that cannot be written leaves
  // nothing half written in the output.
  binary_string_format::cCommandBytes out;
  size_t next = 0;
  char buffer[DeviceBufferSize];
  std::vector<char> longBuffer;
  for (const tPiece& piece : Pieces()) {
    out.Append(piece.literal.data(), piece.literal.size());
    if (piece.kind == tPiece::None)
      continue;
    // A "*" would take a value the template cannot name; a template asking for more
    // values than the caller gave, or a text where a number belongs, cannot be written.
    if (piece.starred || next >= valueCount)
      return -1;
    const cTemplateValue& value = values[next++];
    const char* format = piece.format.c_str();
    char* target = buffer;
    size_t room = sizeof(buffer);
    int n = 0;
    // The first try tells how long the text is. If that does not fit and a file is the target, the
    // second try runs with a block of exactly that length plus the zero.
    for (int attempt = 0; attempt < 2; ++attempt) {
      switch (piece.kind) {
      case tPiece::Integer: {
        long long number = value.integer;
        // A real number loses its fraction towards zero: 3.9 becomes 3 and -3.9 becomes -3.
        // Infinite, undefined and too large values are refused first, because converting them to
        // an integer has no defined result.
        if (value.kind == cTemplateValue::Real) {
          if (!std::isfinite(value.real) || std::trunc(value.real) < double(INT_MIN) ||
              std::trunc(value.real) > double(INT_MAX))
            return -1;
          number = static_cast<long long>(std::trunc(value.real));
        } else if (value.kind == cTemplateValue::Text) {
          return -1;
        }
        if (piece.plainInteger) {
          // The form of nearly every coordinate: the digits alone, without printf.
          const std::to_chars_result written = std::to_chars(target, target + room, int32_t(number));
          n = int(written.ptr - target);
        } else {
          n = std::snprintf(target, room, format, int32_t(number));
        }
        break;
      }
      case tPiece::Real: {
        if (value.kind == cTemplateValue::Text)
          return -1;
        const double number = value.kind == cTemplateValue::Real ? value.real : double(value.integer);
        n = std::snprintf(target, room, format, number);
        break;
      }
      default: {
        QByteArray text = value.text;
        if (value.kind == cTemplateValue::Integer)
          text = QByteArray::number(value.integer);
        else if (value.kind == cTemplateValue::Real)
          text = QString::number(value.real, 'g', QLocale::FloatingPointShortest).toLatin1();
        n = std::snprintf(target, room, format, text.constData());
        break;
      }
      }
      if (n < 0)
        return -1;
      // An n equal to the room means that the last character was cut off for the closing zero, so
      // only a smaller n is complete.
      if (size_t(n) < room)
        break;
      // A device receives its conversions through a buffer of fixed size; a file takes
      // any length.
      if (deviceBuffer)
        return -1;
      longBuffer.resize(size_t(n) + 1);
      target = longBuffer.data();
      room = longBuffer.size();
    }
    out.Append(target, size_t(n));
  }
  if (out.Size() > 0 && !write(out.Data(), out.Size()))
    return -1;
  return int(out.Size());
}

int cBinaryString::FormatToDevice(QIODevice* device, const cTemplateValues& values)
{
  if (!device)
    return -1;
  return Format([device](const char* bytes,
                         size_t count) { return device->write(bytes, qint64(count)) == qint64(count); },
                values.data(), values.size(), true);
}

// The same formatting as for a device, but without the limit of 1024 characters for one
// conversion.
int cBinaryString::FormatToFile(cFile* file, const cTemplateValues& values)
{
  if (!file || !file->stream)
    return -1;
  return Format([file](const char* bytes, size_t count) { return file->Write(bytes, 1, count); }, values.data(),
                values.size(), false);
}

// Valid only while pointForm is set, and bytes must have room for PointLiteralRoom + 22
// characters: the longest int, -2147483648, takes 11. No zero is added. "X%dY%d" with 10 and -5
// gives the 6 bytes "X10Y-5".
size_t cBinaryString::PointFormBytes(char* bytes, int x, int y)
{
  char* const end = bytes + PointLiteralRoom + 2 * 11;
  char* at = bytes;
  const auto literal = [&at](const std::string& text) {
    std::memcpy(at, text.data(), text.size());
    at += text.size();
  };
  literal(pieces[0].literal);
  at = std::to_chars(at, end, int32_t(x)).ptr;
  literal(pieces[1].literal);
  at = std::to_chars(at, end, int32_t(y)).ptr;
  literal(pieces[2].literal);
  return size_t(at - bytes);
}

int cBinaryString::FormatPointToFile(cFile* file, int x, int y)
{
  if (!file || !file->stream)
    return -1;
  // Called for its side effect: it brings pointForm up to date, which would otherwise still
  // describe an earlier template.
  Pieces();
  if (pointForm) {
    // Plotting writes one such command for nearly every point: the bytes as Format
    // makes them, without going through its general conversions.
    char bytes[PointLiteralRoom + 2 * 11];
    const size_t size = PointFormBytes(bytes, x, y);
    // The device's stream is its drawing thread's alone: the bytes go into its buffer
    // without taking the stream's lock for each point.
    if (size > 0 && fwrite_unlocked(bytes, 1, size, file->stream) != size) {
      // This path goes round cFile::Write, so the failure has to be recorded in the file here.
      file->SetError(feWrite);
      return -1;
    }
    return int(size);
  }
  const cTemplateValue point[2] = {x, y};
  return Format([file](const char* bytes, size_t count) { return file->Write(bytes, 1, count); }, point, 2,
                false);
}

// The in-memory counterpart of FormatPointToFile. If the template cannot be written with two
// integers, the answer is false and the text has its former length.
bool cBinaryString::AppendPoint(std::string& text, int x, int y)
{
  Pieces();
  if (pointForm) {
    char bytes[PointLiteralRoom + 2 * 11];
    text.append(bytes, PointFormBytes(bytes, x, y));
    return true;
  }
  const cTemplateValue point[2] = {x, y};
  const size_t kept = text.size();
  if (Format(
          [&text](const char* bytes, size_t count) {
            text.append(bytes, count);
            return true;
          },
          point, 2, false) >= 0)
    return true;
  text.resize(kept);
  return false;
}

// The text is emptied first, so a template that cannot be written leaves it empty and not with its
// old content.
bool cBinaryString::FormatToText(QByteArray& text, const cTemplateValues& values)
{
  text.clear();
  return Format(
             [&text](const char* bytes, size_t count) {
               text.append(bytes, int(count));
               return true;
             },
             values.data(), values.size(), false) >= 0;
}

// Tries the pattern with 1 and 2 and demands two different results: "_%d" gives "_1" and "_2" and
// passes, while "_%%" gives "_%" twice and is refused. An empty pattern passes. A pattern that
// asks for a second value fails in Format. A refused pattern is emptied, so the caller does not
// keep it by accident.
bool ParseNumberingPattern(cBinaryString& pattern, const QString& text)
{
  if (!pattern.Parse(text))
    return false;
  if (pattern.IsEmpty())
    return true;
  QByteArray first, second;
  if (!pattern.FormatToText(first, {1}) || !pattern.FormatToText(second, {2}) || first == second) {
    pattern.Parse(QString());
    return false;
  }
  return true;
}

// ---------------------------------------------------------------------------------
// cPlotDevice

unsigned char* GetSharedPenTable()
{
  // One table for the whole process, copied from the defaults on first use. An entry changed
  // through the returned pointer is changed for all devices that share the table.
  static unsigned char pens[256];
  static const bool filled = [] {
    std::memcpy(pens, GetDefaultPenTable(), sizeof pens);
    return true;
  }();
  Q_UNUSED(filled);
  return pens;
}

namespace PDevice {
// The pens of the run live in the CAM option table, where the user's -P entries and
// the descriptions' COLOR entries meet; a device used without options keeps the
// shared table.
unsigned char* RunPenTable()
{
  cArgsKelvo* args = GetArgsKelvo();
  return args ? args->plotParameters.penTable : GetSharedPenTable();
}
} // namespace PDevice

// The pen table is chosen once, here. A device built before the options exist stays on the shared
// table, a case that ParseParameter looks for when it stores a COLOR entry.
cPlotDevice::cPlotDevice() : layerPens(PDevice::RunPenTable())
{
  // A file device is never the screen: what only the screen shows (names on pads and
  // tracks, origin crosses, outlines of pours not yet filled) must not reach a file.
  mode = 3;
  InitViaSpanTable(drillSpans);
  AddViaSpan(drillSpans, ThroughViaSpan, false);
}

cPlotDevice::~cPlotDevice() = default;

// The result is device units per internal unit. The resolution counts per inch and an inch has
// 1000 mils, so a resolution of 2540 with correction and scale 1 gives 2.54 device units per mil.
void cPlotDevice::GetScale(double& x, double& y)
{
  x = resolutionX * correctionX / 1000.0 * scale / double(InternalPerMil);
  y = resolutionY * correctionY / 1000.0 * scale / double(InternalPerMil);
}

// Answers false for a name it does not know as well as for a value it cannot read. A number or
// length that cannot be read leaves its member as it was.
bool cPlotDevice::ParseParameter(const QString& name, const QString& value, const QString& index)
{
  Q_UNUSED(index);
  cArgsKelvo* args = GetArgsKelvo();
  cPlotParameters* options = args ? &args->plotParameters : nullptr;
  // Reads the length before touching the member, then offers the same value as the default of the
  // matching CAM option, so that Open, which reads the options back, finds it there.
  const auto length = [&](int32_t& member, int* option) {
    const int parsed = ParseLengthWithUnit(value, unitInch);
    if (parsed == InvalidLength)
      return false;
    member = parsed;
    if (option)
      OfferCamOptionDefault(parsed, *option);
    return true;
  };
  bool ok = false;
  if (name == QLatin1String("OUTPUT")) {
    dataFileName = value;
    if (options)
      OfferCamOptionDefault(dataFileName, options->outputFile);
    return true;
  }
  if (name == QLatin1String("LONG")) {
    description = value;
    return true;
  }
  if (name == QLatin1String("INIT"))
    return initCommand.Parse(value);
  if (name == QLatin1String("RESET"))
    return resetCommand.Parse(value);
  if (name == QLatin1String("RESX") || name == QLatin1String("RESY")) {
    const int resolution = value.toInt(&ok);
    if (ok)
      (name == QLatin1String("RESX") ? resolutionX : resolutionY) = resolution;
    return ok;
  }
  if (name == QLatin1String("CORRECTX") || name == QLatin1String("CORRECTY")) {
    const double correction = value.toDouble(&ok);
    if (ok)
      (name == QLatin1String("CORRECTX") ? correctionX : correctionY) = correction;
    return ok;
  }
  if (name == QLatin1String("OFFSETX"))
    return length(offsetX, options ? &options->offsetX : nullptr);
  if (name == QLatin1String("OFFSETY"))
    return length(offsetY, options ? &options->offsetY : nullptr);
  if (name == QLatin1String("WIDTH"))
    return length(pageWidth, options ? &options->pageWidth : nullptr);
  if (name == QLatin1String("HEIGHT"))
    return length(pageHeight, options ? &options->pageHeight : nullptr);
  const int layer = ParseIndexedName(name, QStringLiteral("COLOR"), 255);
  if (layer >= 1) {
    const int pen = value.toInt(&ok);
    // The entry is a single byte, so a pen outside 0 to 255 is refused and not cut down to some
    // other pen.
    if (!ok || pen < 0 || pen > 255)
      return false;
    // Offered, not written: an entry a stronger source set for this layer stays.
    const unsigned char entry = uint8_t(pen);
    if (options)
      args->SetOptionValue(&entry, options->penTable, osDefault, layer);
    // Where the device works on the option table itself, the offer above has already decided the
    // entry, and writing here would override a stronger source. A separate table is not reached by
    // the offer and is written directly.
    if (!options || layerPens != options->penTable)
      layerPens[layer] = entry;
    return true;
  }
  return false;
}

bool cPlotDevice::WriteInit(const cTemplateValues& values)
{
  return initCommand.FormatToFile(outputFile.get(), values) >= 0;
}

bool cPlotDevice::WriteReset(const cTemplateValues& values)
{
  return resetCommand.FormatToFile(outputFile.get(), values) >= 0;
}

// Open calls this twice on one template: "%N.%D{gbr}%I{txt}" for a board.brd gives "board.gbr"
// with info off and "board.txt" with info on, placed in the drawing's folder. The name changes
// only on success; an unknown letter shows an error and leaves it alone.
bool cPlotDevice::ExpandOutputName(QString& name, const QString& drawingFileName, bool info)
{
  QString result;
  const QString source = name;
  int i = 0;
  while (i < source.size()) {
    const QChar c = source[i++];
    if (c != QLatin1Char('%')) {
      result += c;
      continue;
    }
    // A percent sign at the end gives a null code, which ends in the error branch like an unknown
    // letter.
    const QChar code = i < source.size() ? source[i++] : QChar();
    switch (code.unicode()) {
    case '%':
      result += QLatin1Char('%');
      break;
    case 'D':
    case 'I': {
      const QString group = PDevice::TakeBraceGroup(source, i);
      if ((code == QLatin1Char('D')) != info)
        result += group;
      break;
    }
    case 'E':
      result += GetFileExtension(drawingFileName).mid(1);
      break;
    case 'H':
      result += GetHomeFolder();
      break;
    case 'L':
      result += PDevice::SpanPlaceholder;
      break;
    case 'N':
      result += GetFileNamePart(StripFileExtension(drawingFileName));
      break;
    case 'P':
      result += GetDirectoryPart(drawingFileName);
      break;
    default:
      ShowError(
          TR("Unknown placeholder '%%1' in output filename").arg(code.isNull() ? QString() : QString(code)));
      return false;
    }
  }
  // Resolved after the expansion, because it takes the expanded text to see whether the name has a
  // folder part or begins with a point.
  name = ResolveOutputName(drawingFileName, result);
  return true;
}

// The strict check, for the name the user or the description gives: a forbidden suffix is refused
// with no exception, and the rest is left to CheckOutputFile.
bool cPlotDevice::CheckOutputFileName(const QString& name)
{
  if (!IsValidFileName(name)) {
    ShowError(TR("Invalid output filename: '%1'").arg(name));
    return false;
  }
  const QString suffix = OutputFileCheck::ForbiddenSuffix(name);
  if (!suffix.isEmpty()) {
    ShowError(TR("Invalid suffix for output filename: %1").arg(suffix));
    return false;
  }
  return CheckOutputFile(name);
}

// Relies on keptFiles, which Open fills before its first check. ownSuffix lets through the one
// otherwise forbidden suffix that an info file has by its nature. The message calls the output by
// its LONG text and falls back to the file name.
bool cPlotDevice::CheckOutputFile(const QString& name, const QString& ownSuffix)
{
  // The write replaces the file the name leads to: a link to the board is the board.
  const QString refusal =
      OutputFileCheck::Refusal(description.isEmpty() ? name : description, name, keptFiles, ownSuffix);
  if (refusal.isEmpty())
    return true;
  ShowError(refusal);
  return false;
}

// Runs in a fixed order: options, page and scale, names, checks, file, transformation. Each
// failure shows its reason and answers false, but members already read, such as the scale, keep
// their new values. The span table and the file count start over here.
bool cPlotDevice::Open(const QString& drawingFileName, void*, int left, int bottom, int right, int top)
{
  openedFlag = false;
  InitViaSpanTable(drillSpans);
  AddViaSpan(drillSpans, ThroughViaSpan, false);
  filesOpened = 0;

  cArgsKelvo* args = GetArgsKelvo();
  if (args) {
    const cPlotParameters& p = args->plotParameters;
    // The bits of optionMask tell which options a device accepts; without the bit, the value from
    // its description stands.
    if (optionMask & 1) {
      args->GetOptionValue(&offsetX, &p.offsetX);
      args->GetOptionValue(&offsetY, &p.offsetY);
    }
    if (optionMask & 0x1000) {
      args->GetOptionValue(&pageHeight, &p.pageHeight);
      args->GetOptionValue(&pageWidth, &p.pageWidth);
    }
    if (optionMask & 4)
      args->GetOptionValue(&scale, &p.scaleFactor);
  }
  const PDevice::cCamSettings cam = PDevice::ReadCamSettings();

  // The area is compared in square inches: 0.05 by 0.1 inch is 0.005 and is refused. This also
  // keeps a page side of zero out of the divisions in the page count below.
  if (double(pageWidth) / InternalPerInch * (double(pageHeight) / InternalPerInch) < 0.01) {
    ShowError(TR("Page size too small"));
    return false;
  }
  if (scale == 0) {
    ShowError(TR("Scale factor can't be 0"));
    return false;
  }
  const double w = double(right) - left;
  const double h = double(top) - bottom;
  // A negative scale is a page limit: -4 asks for the largest scale, up to 1, that needs no more
  // than 4 pages. -2.7 counts as 2, and -0.5 as 0, which is refused.
  if (scale < 0) {
    const double limit = std::trunc(-scale);
    if (limit < 1) {
      ShowError(TR("Page limit must be >= 1"));
      return false;
    }
    scale = 1;
    // A provisional transformation at scale 1, needed so that UnscaleX and UnscaleY can turn ten
    // device units into a margin in drawing units. The final one is set at the end of Open.
    SetTransformation(cTransformation(), cam.quickPlot, !cam.fillPads);
    const double mx = UnscaleX(10);
    const double my = UnscaleY(10);
    // The drawing's x extent lies along the page's height.
    const auto pages = [&](double s) {
      // Pages along one side times pages along the other. With no margin or offset, an extent of
      // 15 by 7 on a page 10 high and 8 wide takes 2 * 1 = 2 pages.
      return std::ceil((w * s + mx + offsetX) / pageHeight) * std::ceil((h * s + my + offsetY) / pageWidth);
    };
    if (pages(1) > limit) {
      // Bisection between a scale that fits and one that does not. The interval starts at 1 and is
      // below 0.001 after ten halvings, since 1/1024 is smaller; the count of 100 is a backstop.
      double fits = 0;
      double tooLarge = 1;
      for (int halvings = 0; halvings < 100 && tooLarge - fits >= 0.001; ++halvings) {
        const double tried = (fits + tooLarge) / 2;
        (pages(tried) <= limit ? fits : tooLarge) = tried;
      }
      // On the grid of 0.001, and never above a scale that was found to fit.
      scale = std::max(0.001, std::floor(fits * 1000) / 1000);
      if (keepMirroredText) {
        const QString question =
            TR("The output will be scaled by %1 to fit on %2 page(s).").arg(scale, 0, 'f', 4).arg(int(limit));
        if (ShowMessage(mkInfo | mbOk | mbCancel, question) == mbCancel)
          return false;
      }
    }
  }

  if (args)
    args->GetOptionValue(&dataFileName, &args->plotParameters.outputFile);
  if (dataFileName.isEmpty()) {
    ShowError(TR("No output specified!"));
    return false;
  }
  if (dataFileName.contains(PDevice::SpanPlaceholder)) {
    if (!isDrillDevice) {
      ShowError(TR("Use of '%1' is only allowed with drill devices").arg(PDevice::SpanPlaceholder));
      return false;
    }
    if (dataFileName.startsWith(PDevice::SpanPlaceholder)) {
      ShowError(TR("The output filename must not begin with '%1'").arg(PDevice::SpanPlaceholder));
      return false;
    }
  }
  QString dataName = dataFileName;
  QString infoName = dataFileName;
  if (!ExpandOutputName(dataName, drawingFileName, false) ||
      !ExpandOutputName(infoName, drawingFileName, true))
    return false;
  dataFileName = dataName;
  // The point goes together with the placeholder: "board.%L.txt" becomes "board.txt". Removing the
  // bare placeholder first would leave "board..txt".
  infoName.replace(QStringLiteral(".") + PDevice::SpanPlaceholder, QString());
  infoName.remove(PDevice::SpanPlaceholder);
  const bool infoNamedAfterData = infoName == dataFileName;
  if (infoNamedAfterData && !infoExtension.isEmpty()) {
    if (GetFileExtension(infoName).endsWith(QLatin1Char('#')))
      infoName[infoName.size() - 1] = QLatin1Char('i');
    else if (GetFileExtension(infoName).isEmpty())
      infoName += infoExtension;
    else
      infoName = ReplaceFileExtension(infoName, infoExtension);
  }
  infoFileName = ExpandPathVariables(infoName);
  writesInfoFile = !(infoNamedAfterData && IsStreamFile(dataFileName));
  // Has to be set before the checks that follow, which compare the output names with this list.
  keptFiles = OutputFileCheck::DrawingFiles(drawingFileName) + OutputFileCheck::OpenDrawingFiles();
  if (!CheckOutputFileName(dataFileName))
    return false;
  // The info file has the suffix its device gives it; where the data file is the one
  // file, it was checked as that.
  if (writesInfoFile && infoFileName != dataFileName && !CheckOutputFile(infoFileName, infoExtension))
    return false;
  // A drill device opens one file per span as it plots them.
  if (!isDrillDevice && !OpenOutput())
    return false;

  int shiftX = 0;
  int shiftY = 0;
  if (cam.positiveCoordinates) {
    // The shift depends on the combination: mirroring alone moves x by the width, upside down
    // alone moves x and y, and both together move only y by the height.
    if (cam.upsideDown != (cam.mirror || cam.rotate))
      shiftX = int(w);
    if (cam.upsideDown != (cam.mirror && cam.rotate))
      shiftY = int(h);
  }
  int angle = 0;
  if (cam.rotate)
    angle = cam.mirror ? 3 * cRotation::QuarterTurn : cRotation::QuarterTurn;
  if (cam.upsideDown)
    angle += cRotation::HalfTurn;
  cRotation rotation;
  // Mirrored, rotated and upside down adds up to five quarter turns, which the remainder brings
  // back to one.
  rotation.SetAngle(angle % cRotation::FullTurn);
  if (cam.mirror)
    rotation.word |= cRotation::MirrorBit;
  // The offset is a length on the plot, while the shift is applied before scaling. At scale 2 an
  // offset of 10 enters as 5 and comes out as 10 again. A scale of 0 was refused earlier, so the
  // division holds.
  const cTransformation plot(rotation, shiftX + int(std::trunc(offsetX / scale)),
                             shiftY + int(std::trunc(offsetY / scale)));
  SetTransformation(plot, cam.quickPlot, !cam.fillPads);
  return true;
}

// Clears away what an earlier run with other spans may have left, which a new run would not
// overwrite. For "board.%L.drd" it removes "board.0102.drd", "board.0116.drd" and "board.drd" in
// the output folder, but nothing in subfolders.
void cPlotDevice::DeleteStaleOutputs(const QString& name)
{
  QString pattern = GetFileNamePart(name);
  if (!pattern.contains(PDevice::SpanPlaceholder))
    pattern += QStringLiteral(".") + PDevice::SpanPlaceholder;
  // The name stands for itself; only the span takes any four digits.
  QStringList parts = pattern.split(PDevice::SpanPlaceholder);
  for (QString& part : parts)
    part = QRegularExpression::escape(part);
  // Anchored at both ends and with the fixed parts escaped, so a point matches only a point and
  // "myboard.0102.drd" is left alone.
  const QRegularExpression withSpan(
      QRegularExpression::anchoredPattern(parts.join(QStringLiteral("[0-9]{4}"))));
  QString withoutSpan = pattern;
  withoutSpan.replace(QStringLiteral(".") + PDevice::SpanPlaceholder, QString());
  withoutSpan.remove(PDevice::SpanPlaceholder);
  QString folder = GetDirectoryPart(name);
  if (folder.isEmpty())
    folder = QStringLiteral(".");
  const QDir dir(folder);
  for (const QString& file : dir.entryList(QDir::Files | QDir::Hidden)) {
    if (file == withoutSpan || withSpan.match(file).hasMatch())
      QFile::remove(dir.filePath(file));
  }
}

bool cPlotDevice::OpenOutput(QString* openedName)
{
  // Finishes the former file, with its reset command, before the next one is opened; a drill
  // device comes through here once for each span.
  Close();
  QString name = dataFileName;
  QString spanText;
  const QString spanSuffix = QStringLiteral(".") + PDevice::SpanPlaceholder;
  if (isDrillDevice && drillSpans.nonThrough) {
    if (!name.contains(PDevice::SpanPlaceholder))
      name += spanSuffix;
    if (name.endsWith(QLatin1Char('#')))
      name[name.size() - 1] = QLatin1Char('x');
    // Where ".%L" follows a "#", the mark is no longer the last character: "board.dr#.%L" has to
    // become "board.drx.%L".
    name.replace(QStringLiteral("#") + spanSuffix, QStringLiteral("x") + spanSuffix);
    // The low four bits hold the first layer and the high four the last, both counted from 0: 0xF0
    // gives "0116".
    spanText = QString::asprintf("%02d%02d", (drillSpanFilter & 0x0F) + 1, (drillSpanFilter >> 4) + 1);
  } else if (name.endsWith(QLatin1Char('#'))) {
    name[name.size() - 1] = QLatin1Char('x');
  }
  // Only before the run's first file. Later on, the files of spans already plotted match the
  // pattern too and would be deleted.
  if (isDrillDevice && filesOpened == 0)
    DeleteStaleOutputs(name);
  name.replace(PDevice::SpanPlaceholder, spanText);
  // A drill span's file is named only now; the name of the data file was checked.
  if (name != dataFileName && !CheckOutputFile(name))
    return false;
  if (openedName)
    *openedName = name;
  ++filesOpened;
  // Written under a temporary name that replaces the target when it is closed
  // without error.
  outputFile.reset(new cFile(name, "wbS"));
  if (!outputFile->stream) {
    outputFile.reset();
    return false;
  }
  // A plot is millions of short commands: written in large blocks, not a system call
  // for every few kilobytes.
  std::setvbuf(outputFile->stream, nullptr, _IOFBF, PDevice::OutputBufferSize);
  return true;
}

// May be called again without harm, since it does nothing when no file is open. The reset command
// has to go out before the file object is released.
void cPlotDevice::Close()
{
  if (!outputFile)
    return;
  WriteReset();
  outputFile.reset();
}

// A total of 0 leaves the last percentage standing instead of dividing by it.
void cPlotDevice::SetProgress(int done, int total)
{
  if (total != 0)
    progressPercent = done * 100 / total;
}

// With a single page the text stands alone. From two pages on, page 0 or less shows the number of
// pages, and a real page shows its place among them.
void cPlotDevice::ShowPageStatus(const QString& text, int page, int pages)
{
  QString status = text;
  if (pages >= 2)
    status = page <= 0 ? TR("%1 (%2 pages)").arg(text).arg(pages)
                       : TR("%1 page %2 of %3").arg(text).arg(page).arg(pages);
  ShowStatusMessage(status);
}

void cPlotDevice::ShowPenStatus(const QString& text, int pen)
{
  ShowStatusMessage(pen > 0 ? TR("%1 pen %2").arg(text).arg(pen) : text);
}

QString cPlotDevice::FormatPlacementInfo() const
{
  const PDevice::cCamSettings cam = PDevice::ReadCamSettings();
  QString text;
  text += QStringLiteral(" Rotate            : %1\n").arg(InfoYesNo(cam.rotate));
  text += QStringLiteral(" Mirror            : %1\n").arg(InfoYesNo(cam.mirror));
  text += QStringLiteral(" Optimize          : %1\n").arg(InfoYesNo(cam.optimize));
  text += QStringLiteral(" Auto fit          : %1\n").arg(InfoYesNo(cam.positiveCoordinates));
  text += QStringLiteral(" OffsetX           : %1\n").arg(FormatLengthAuto(offsetX, 0, true));
  text += QStringLiteral(" OffsetY           : %1\n").arg(FormatLengthAuto(offsetY, 0, true));
  return text;
}

// Does nothing when no separate info file was written or when there is no control panel.
void cPlotDevice::ShowInfoFile() const
{
  if (writesInfoFile && cControlPanel::Existing())
    OpenFileWindow(infoFileName, fwReadOnly, QString(), nullptr);
}

// ---------------------------------------------------------------------------------
// DrawingDevice

DrawingDevice::DrawingDevice()
{
  optionMask |= 0x300;
}

// The pen commands are taken here, and other names go on to the base class. A pen command whose
// text cannot be stored answers false and is not offered there.
bool DrawingDevice::ParseParameter(const QString& name, const QString& value, const QString& index)
{
  if (name == QLatin1String("PENDOWN"))
    return penDownCommand.Parse(value);
  if (name == QLatin1String("DRAW"))
    return drawCommand.Parse(value);
  if (name == QLatin1String("MOVE"))
    return moveCommand.Parse(value);
  if (name == QLatin1String("PENUP"))
    return penUpCommand.Parse(value);
  if (name == QLatin1String("AREABEGIN"))
    return areaBeginCommand.Parse(value);
  if (name == QLatin1String("AREAEND"))
    return areaEndCommand.Parse(value);
  return cPlotDevice::ParseParameter(name, value, index);
}

// The base class has to come first: it opens the file and sets the transformation that ScaleX,
// ScaleY and the recorder's box depend on.
bool DrawingDevice::Open(const QString& drawingFileName, void* unused, int left, int bottom, int right,
                         int top)
{
  if (!cPlotDevice::Open(drawingFileName, unused, left, bottom, right, top))
    return false;
  penX = lastStartX = lastEndX = ScaleX(PDevice::FarAway);
  penY = lastStartY = lastEndY = ScaleY(PDevice::FarAway);
  // The smallest int makes the reach that RawLine computes negative, so the first line cannot join
  // a previous one, although the pen and the last ends all lie on the same far point.
  lastWidth = currentWidth = INT32_MIN;
  penIsUp = true;
  joinWithPrevious = false;
  connectInShape = false;
  const bool optimize = PDevice::ReadCamSettings().optimize;
  // Strokes are held back one at a time just when the optimizer is off; with it on, a recorder is
  // installed instead.
  deferStrokes = !optimize;
  pendingStroke.pending = false;
  shapeDepth = 0;
  if (optimize) {
    int32_t x1, y1, x2, y2;
    transformation.TransformPoint(left, bottom, x1, y1);
    transformation.TransformPoint(right, top, x2, y2);
    // Rotation or mirroring can exchange the low and the high corner, so the box is sorted after
    // the transformation.
    InstallRecorder(cBox(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)));
  }
  return true;
}

// Together with DrawTo this writes pen commands only when the pen changes: move, draw, draw, move
// comes out as move, down, draw, draw, up, move. Without a MOVE command nothing is written and the
// pen state stays.
void DrawingDevice::MoveTo(int x, int y)
{
  if (moveCommand.IsEmpty())
    return;
  if (!penIsUp) {
    PenUp();
    penIsUp = true;
  }
  moveCommand.FormatPointToFile(outputFile.get(), x, y);
}

void DrawingDevice::DrawTo(int x, int y)
{
  if (drawCommand.IsEmpty())
    return;
  if (penIsUp) {
    PenDown();
    penIsUp = false;
  }
  drawCommand.FormatPointToFile(outputFile.get(), x, y);
}

void DrawingDevice::PenUp()
{
  penUpCommand.FormatToFile(outputFile.get());
}

void DrawingDevice::PenDown()
{
  penDownCommand.FormatToFile(outputFile.get());
}

// MoveTo and DrawTo write the command; GoTo and LineTo also keep penX and penY. Strokes should go
// through this pair, because the choice of direction and the joining of lines rest on the tracked
// position.
void DrawingDevice::GoTo(int x, int y)
{
  MoveTo(x, y);
  penX = x;
  penY = y;
}

void DrawingDevice::LineTo(int x, int y)
{
  DrawTo(x, y);
  penX = x;
  penY = y;
}

void DrawingDevice::GetPenPosition(int& x, int& y)
{
  x = UnscaleX(penX);
  y = UnscaleY(penY);
}

// Draws the held stroke now that its successor is known: next holds that stroke's two ends, or is
// null when none follows. With (0,0)-(10,0) held and (0,0)-(0,5) next, it draws from (10,0) to
// (0,0), and the next stroke goes on with the pen down. If no end is shared, it begins at the end
// nearer to the pen.
void DrawingDevice::SettlePendingStroke(const int32_t* next)
{
  if (!pendingStroke.pending)
    return;
  pendingStroke.pending = false;
  const int32_t x1 = pendingStroke.x1, y1 = pendingStroke.y1, x2 = pendingStroke.x2, y2 = pendingStroke.y2;
  const auto meets = [next](int32_t x, int32_t y) {
    return (next[0] == x && next[1] == y) || (next[2] == x && next[3] == y);
  };
  if (next && (meets(x1, y1) || meets(x2, y2))) {
    // End where the next stroke begins.
    if (meets(x2, y2)) {
      GoTo(x1, y1);
      LineTo(x2, y2);
    } else {
      GoTo(x2, y2);
      LineTo(x1, y1);
    }
    return;
  }
  if (PDevice::Distance(penX, penY, x2, y2) < PDevice::Distance(penX, penY, x1, y1)) {
    GoTo(x2, y2);
    LineTo(x1, y1);
  } else {
    GoTo(x1, y1);
    LineTo(x2, y2);
  }
}

// The cases go from cheapest to dearest: the pen stands on one end and draws on, it bridges a gap
// hidden under the line's width, the stroke is held back, or the pen is lifted. A held stroke
// writes nothing and leaves the pen position as it was.
void DrawingDevice::DrawDeviceLine(int x1, int y1, int x2, int y2)
{
  const int32_t ends[4] = {x1, y1, x2, y2};
  SettlePendingStroke(ends);
  if (!PenAt(x1, y1)) {
    // The pen is at the far end, so the line is drawn backwards and needs no move.
    if (PenAt(x2, y2)) {
      std::swap(x1, x2);
      std::swap(y1, y2);
    } else if (joinWithPrevious && PDevice::Distance(penX, penY, x1, y1) <=
                                       (double(std::min(lastWidth, currentWidth)) - penDiameter) / 2) {
      // The gap lies under the line's own width.
      LineTo(x1, y1);
    } else if (deferStrokes) {
      pendingStroke.pending = true;
      pendingStroke.x1 = x1;
      pendingStroke.y1 = y1;
      pendingStroke.x2 = x2;
      pendingStroke.y2 = y2;
      return;
    } else if (shapeDepth > 0) {
      // Inside a shape the given direction is kept, because the shape's next stroke starts from
      // this one's second end.
      GoTo(x1, y1);
    } else if (PDevice::LineStartsAtItsEnd(penX, penY, x1, y1, x2, y2)) {
      GoTo(x2, y2);
      std::swap(x1, x2);
      std::swap(y1, y2);
    } else {
      GoTo(x1, y1);
    }
  }
  LineTo(x2, y2);
}

// The held stroke was drawn before the items still waiting, so it has to reach the file ahead of
// them.
bool DrawingDevice::FlushItems()
{
  SettlePendingStroke(nullptr);
  return cPlotDevice::FlushItems();
}

void DrawingDevice::Text(int size, uint8_t ratio, int font, const cTransformation& textTransformation,
                         const QString& text, uint16_t layer, int alignment, int pitch, const QBrush&)
{
  // Strokes of glyphs are held back so that each can start where the next one ends.
  const bool deferred = deferStrokes;
  deferStrokes = true;
  cPlotDevice::Text(size, ratio, font, textTransformation, text, layer, alignment, pitch, QBrush());
  // The last stroke of the text has no successor. It is drawn before the former setting returns,
  // so it cannot be held on into whatever follows.
  SettlePendingStroke(nullptr);
  deferStrokes = deferred;
}

// Used only with an AREABEGIN command and a pen of no width; otherwise the base class does the
// filling. The points go to GoTo and LineTo unscaled, so the contour has to be in device units.
void DrawingDevice::FillPolygon(const cContour* contours)
{
  if (areaBeginCommand.IsEmpty() || penDiameter != 0) {
    cPlotDevice::FillPolygon(contours);
    return;
  }
  // The device fills the outline itself.
  SettlePendingStroke(nullptr);
  areaBeginCommand.FormatToFile(outputFile.get());
  const int32_t n = contours->GetCount();
  for (int32_t i = 0; i < n; ++i) {
    const tPoint p = contours->GetPoint(i);
    if (i == 0)
      GoTo(p.x, p.y);
    else
      LineTo(p.x, p.y);
  }
  areaEndCommand.FormatToFile(outputFile.get());
}

// Draws a line of the given width with a thinner pen: outline first, then parallel passes inside.
// A line that shares an end with the previous one is reached under that line's ink, without
// lifting the pen.
void DrawingDevice::RawLine(int x1, int y1, int x2, int y2, int width, uint16_t)
{
  x1 = ScaleX(x1);
  y1 = ScaleY(y1);
  x2 = ScaleX(x2);
  y2 = ScaleY(y2);
  const int w = ScaleX(width);
  const auto isLastEnd = [this](int x, int y) {
    return (x == lastStartX && y == lastStartY) || (x == lastEndX && y == lastEndY);
  };
  // How far the pen's centre may lie from the end of the last line and still be covered by it: a
  // width of 10 and a pen of 2 give 4.
  const double reach = (double(lastWidth) - penDiameter) / 2;
  const bool penNearLast = PDevice::Distance(penX, penY, lastStartX, lastStartY) <= reach ||
                           PDevice::Distance(penX, penY, lastEndX, lastEndY) <= reach;
  const bool join =
      penDiameter > 0 && !pendingStroke.pending && penNearLast && (isLastEnd(x1, y1) || isLastEnd(x2, y2));
  joinWithPrevious = join;
  currentWidth = w;
  if (quickPlot || penDiameter >= w) {
    DrawDeviceLine(x1, y1, x2, y2);
  } else {
    ++shapeDepth;
    if (join) {
      // The stroke starts where the pen is and leads to the shared end, so it stays under the
      // previous line.
      if (isLastEnd(x1, y1))
        DrawDeviceLine(penX, penY, x1, y1);
      else
        DrawDeviceLine(penX, penY, x2, y2);
    }
    // Everything starts at the end the pen stands nearer to.
    int ax = x1, ay = y1, bx = x2, by = y2;
    if (PDevice::Distance(penX, penY, bx, by) < PDevice::Distance(penX, penY, ax, ay)) {
      std::swap(ax, bx);
      std::swap(ay, by);
    }
    // The pen's outer edge runs along the line's outline (which begins at the round end
    // of its second point) ...
    const double g = w - penDiameter;
    tContourList outline(NewContour(PDevice::OutlineRecords));
    if (outline) {
      outline->flags = 0;
      outline->SetRoundedLine(bx, by, ax, ay, int(g), tmFine);
      if (!outline->IsTerminator())
        DrawPolyline(outline.get());
    }
    // ... and parallel strokes fill the inside, zig-zag, reaching into the round ends.
    SettlePendingStroke(nullptr);
    // A step of at least one unit keeps the number of passes finite when the overlap eats up the
    // pen's width.
    const double s = std::max(1.0, penDiameter - minOverlap);
    const int n = int(std::ceil(g / s));
    const double length = PDevice::Distance(ax, ay, bx, by);
    // A line of no length has no direction, so x is taken, and the shape becomes a round dot.
    const double dx = length > 0 ? (bx - ax) / length : 1;
    const double dy = length > 0 ? (by - ay) / length : 0;
    bool forward = true;
    // The outline already covers k = 0 and k = n. With width 10, pen 2 and no overlap, g is 8 and
    // n is 4, which leaves passes at -2, 0 and 2.
    for (int k = 1; k < n; ++k) {
      const double o = -g / 2 + k * g / n;
      // How far a pass reaches into the round end: with g = 8 it is 4 in the middle and about 3.46
      // at an offset of 2. The lower limit of 0 keeps rounding from producing the root of a
      // negative number.
      const double e = std::sqrt(std::max(0.0, g * g / 4 - o * o));
      int sx = RoundToInt(ax - dx * e - dy * o), sy = RoundToInt(ay - dy * e + dx * o);
      int ex = RoundToInt(bx + dx * e - dy * o), ey = RoundToInt(by + dy * e + dx * o);
      if (!forward) {
        std::swap(sx, ex);
        std::swap(sy, ey);
      }
      LineTo(sx, sy);
      LineTo(ex, ey);
      forward = !forward;
    }
    --shapeDepth;
  }
  // The ends are kept in the caller's order, not the order drawn, since the next call looks for
  // either of them.
  lastStartX = x1;
  lastStartY = y1;
  lastEndX = x2;
  lastEndY = y2;
  lastWidth = w;
  // Holds for this line alone; left set, strokes of other shapes would be joined across gaps
  // judged by this line's width.
  joinWithPrevious = false;
}

// Starts and ends at the leftmost point, where StrokeRing steps from one circle to the next. A
// radius of 0 or less becomes a line of one unit, so that a dot still shows.
void DrawingDevice::StrokeCircle(int x, int y, int radius)
{
  SettlePendingStroke(nullptr);
  if (radius <= 0) {
    DrawDeviceLine(x, y, x + 1, y);
    return;
  }
  if (!PenAt(x - radius, y))
    GoTo(x - radius, y);
  DrawEllipseOutline(x, y, radius, radius);
  penX = x - radius;
  penY = y;
}

// radius is that of the ring's middle line. Radius 50 and width 20 give an outer diameter of 120
// and an inner one of 80. Circles are drawn from the outside in, linked by short strokes at their
// left.
void DrawingDevice::StrokeRing(int x, int y, int radius, int width)
{
  const int d = 2 * radius;
  const int outer = d + width;
  double inner = d - width;
  if (outer < 1) {
    DrawDeviceLine(x, y, x + 1, y);
    return;
  }
  ++shapeDepth;
  const double pen = penDiameter;
  // The outermost circle lies half a pen inside the edge: an outer diameter of 120 and a pen of 4
  // give 58.
  const double m = outer / 2.0 - pen / 2;
  const double s = std::max(1.0, 0.95 * pen - minOverlap);
  const int outerX = x - RoundToInt(m);
  if (pen > 0) {
    if (d == width) {
      // A disc: the stroke from the centre covers its middle.
      DrawDeviceLine(x, y, outerX, y);
      // The dab at the centre covers a disc as wide as the pen, so the circles have to fill only
      // down to that diameter.
      inner = pen;
    } else if (width > pen) {
      const int innerX = std::max(RoundToInt(x - inner / 2 - pen / 2), RoundToInt(x - outer / 2.0 + 1));
      DrawDeviceLine(innerX, y, outerX, y);
    }
  }
  int previous = RoundToInt(m);
  StrokeCircle(x, y, previous);
  if (pen > 0) {
    // The way from the outermost circle to the innermost. With 120, 80 and a pen of 4 it is 16, so
    // the last circle has radius 42 and its inner edge lies at 40.
    const double t = (outer - inner) / 2 - pen;
    if (t > 0) {
      const int n = int(std::ceil(t / s));
      for (int i = 1; i <= n; ++i) {
        const int next = RoundToInt(m - i * t / n);
        if (next <= 0)
          break;
        DrawDeviceLine(x - previous, y, x - next, y);
        StrokeCircle(x, y, next);
        previous = next;
      }
    }
  }
  --shapeDepth;
}

void DrawingDevice::RawCircle(int x, int y, int radius, int width, uint16_t)
{
  StrokeRing(ScaleX(x), ScaleY(y), ScaleX(radius), ScaleX(width));
}

void DrawingDevice::RawPie(int x, int y, int diameter, uint16_t)
{
  // A quarter of the diameter as radius and twice that as width make StrokeRing's disc case: 80
  // gives radius 20, width 40 and an outer diameter of 80.
  const int radius = ScaleX(diameter / 4);
  StrokeRing(ScaleX(x), ScaleY(y), radius, 2 * radius);
}

// StrokeArc reports the rounded ends here, in the arc's own order, before it chooses a direction
// or moves the pen.
void DrawingDevice::ArcEndsFound(int, int, int, int) {}

// Angles are in radians. The arc is drawn from the end nearer to the pen, and the pen is then
// recorded at the opposite one. With connectInShape set, the way to the start is drawn instead of
// moved.
void DrawingDevice::StrokeArc(int x, int y, int radius, double start, double sweep)
{
  SettlePendingStroke(nullptr);
  const int ax = RoundToInt(x + radius * std::cos(start)), ay = RoundToInt(y + radius * std::sin(start));
  const int bx = RoundToInt(x + radius * std::cos(start + sweep)),
            by = RoundToInt(y + radius * std::sin(start + sweep));
  ArcEndsFound(ax, ay, bx, by);
  const bool reverse = PDevice::ArcStartsAtItsEnd(penX, penY, ax, ay, bx, by);
  const int sx = reverse ? bx : ax, sy = reverse ? by : ay;
  if (!PenAt(sx, sy)) {
    if (connectInShape)
      LineTo(sx, sy);
    else
      GoTo(sx, sy);
  }
  DrawArcOutline(x, y, radius, radius, start, sweep, reverse);
  penX = reverse ? ax : bx;
  penY = reverse ? ay : by;
}

// Fills the band with concentric arcs: a cap, the inner arc, the other cap, then passes from the
// outer radius inwards. When the pen is as wide as the band, or has no width, one stroke along the
// middle is all.
void DrawingDevice::RawArc(int x, int y, int radius, int width, double start, double sweep, uint8_t cap,
                           uint16_t)
{
  const int cx = ScaleX(x), cy = ScaleY(y);
  const int r = ScaleX(radius), w = ScaleX(width);
  // The band is the same whichever way the arc turns.
  if (sweep < 0) {
    // A start of 90 degrees with a sweep of -90 becomes a start of 0 with a sweep of 90, so the
    // code below can count on a sweep that is not negative.
    start += sweep;
    sweep = -sweep;
  }
  if (quickPlot || penDiameter <= 0 || penDiameter >= w) {
    StrokeArc(cx, cy, r, start, sweep);
    return;
  }
  ++shapeDepth;
  const double p = penDiameter / 2;
  // With radius 100, width 20 and a pen of 4 the pen's centre runs at 108 outside and 92 inside,
  // and its edges at 110 and 90. The inner radius stays at 1 or more because the trim below
  // divides by it.
  const int ro = RoundToInt(r + w / 2.0 - p);
  const int ri = std::max(1, RoundToInt(r - w / 2.0 + p));
  int s = RoundToInt(0.95 * penDiameter) - minOverlap;
  if (s < 2)
    s = 1;
  // At a flat end the pen's centre stops half a pen early, so that its edge meets the end. No more
  // than half the sweep is taken off at either end, so a short arc does not turn backwards.
  const double trimOuter = std::min(sweep / 2, p / ro);
  const double trimInner = std::min(sweep / 2, p / ri);
  const bool roundCaps = cap == 1;
  const int capRadius = RoundToInt(w / 2.0 - p);
  const double end = start + sweep;
  const auto onCircle = [&](double radiusAt, double angle, int& px, int& py) {
    px = RoundToInt(cx + radiusAt * std::cos(angle));
    py = RoundToInt(cy + radiusAt * std::sin(angle));
  };
  int px, py;
  if (roundCaps) {
    onCircle(r, start, px, py);
    StrokeArc(px, py, capRadius, start + M_PI, M_PI);
  } else {
    SettlePendingStroke(nullptr);
    onCircle(ro, start + trimOuter, px, py);
    GoTo(px, py);
    onCircle(ri, start + trimInner, px, py);
    LineTo(px, py);
  }
  StrokeArc(cx, cy, ri, start + trimInner, sweep - 2 * trimInner);
  // From here the strokes follow each other with the pen down. It has to be cleared at the end, or
  // the next arc would be joined to this one by a line.
  connectInShape = true;
  if (roundCaps) {
    onCircle(r, end, px, py);
    StrokeArc(px, py, capRadius, end, M_PI);
  } else {
    onCircle(ro, end - trimOuter, px, py);
    LineTo(px, py);
  }
  // The inner radius is already drawn and is left out: 108 to 92 in steps of 4 gives passes at
  // 108, 104, 100 and 96. The step is at least 1, so the loop ends.
  for (int d = ro; d > ri; d -= s) {
    double passStart = start;
    double passSweep = sweep;
    if (roundCaps) {
      const double dd = d;
      // Where the pass's circle crosses the round cap, measured along the line through the cap's
      // centre; xx is the square of the distance to the side. For d = 100 between 92 and 108, yy
      // is 99.68 and the pass reaches about 0.08 radians beyond the end.
      const double yy = (dd * dd + double(ri) * ro) / (double(ri) + ro);
      const double xx = (yy - ri) * (ro - yy);
      if (xx > 0) {
        const double reach = std::asin(std::min(1.0, std::sqrt(xx) / dd));
        passStart -= reach;
        passSweep += 2 * reach;
      }
    }
    // Takes half a pen off both ends, so that the pen's edge and not its centre reaches the limit.
    // A pass too short for that keeps its sweep.
    if (passSweep > 2 * p / d) {
      passStart += p / d;
      passSweep -= 2 * p / d;
    }
    StrokeArc(cx, cy, d, passStart, passSweep);
  }
  connectInShape = false;
  --shapeDepth;
}

// Handles the upright plain box itself. A fully rounded square is a disc, and other rounded or
// slanted boxes go to the base class.
void DrawingDevice::RawRectangle(int x, int y, int width, int height, uint16_t layer, uint8_t roundness,
                                 const cTransformation& rotationOnly)
{
  if (width == height && roundness == 100) {
    RawPie(x, y, width, layer);
    return;
  }
  if (!rotationOnly.rotation.IsRightAngle() || roundness != 0) {
    cPlotDevice::RawRectangle(x, y, width, height, layer, roundness, rotationOnly);
    return;
  }
  int32_t ex, ey;
  // Half the size is turned without any shift, and the signs are dropped: 100 by 40 turned a
  // quarter gives half sides of 20 and 50.
  cTransformation(rotationOnly.rotation, 0, 0).TransformPoint(width / 2, height / 2, ex, ey);
  ex = std::abs(ex);
  ey = std::abs(ey);
  const int left = ScaleX(x - ex), right = ScaleX(x + ex);
  const int bottom = ScaleY(y - ey), top = ScaleY(y + ey);
  // A side under one device unit collapses: one such side leaves a line, two leave nothing.
  const bool flat = top - bottom < 1;
  const bool thin = right - left < 1;
  if (flat && thin)
    return;
  if (flat) {
    DrawDeviceLine(left, top, right, top);
    return;
  }
  if (thin) {
    DrawDeviceLine(left, top, left, bottom);
    return;
  }
  ++shapeDepth;
  const double p = penDiameter / 2;
  int il = RoundToInt(left + p), ir = RoundToInt(right - p);
  int ib = RoundToInt(bottom + p), it = RoundToInt(top - p);
  // A box narrower than the pen is its centre line.
  if (il > ir)
    il = ir = (left + right) / 2;
  if (ib > it)
    ib = it = (bottom + top) / 2;
  // The pen enters half a pen inside the top left corner, but not beyond the middle, so the mark
  // it makes on landing lies within the box.
  const int startX = std::max((il + ir) / 2, RoundToInt(il + p));
  const int startY = std::min((ib + it) / 2, RoundToInt(it - p));
  DrawDeviceLine(startX, startY, il, it);
  DrawDeviceLine(il, it, ir, it);
  DrawDeviceLine(ir, it, ir, ib);
  DrawDeviceLine(ir, ib, il, ib);
  DrawDeviceLine(il, ib, il, it);
  if (penDiameter > 0) {
    SettlePendingStroke(nullptr);
    const double s = std::max(1.0, PDevice::BoxStepFactor * penDiameter - minOverlap);
    // The filling passes run along the longer side, which takes fewer of them.
    const bool horizontal = right - left >= top - bottom;
    const double span = (horizontal ? top - bottom : right - left) - penDiameter;
    // The outline counts as the first and the last pass. A height of 40 with a pen of 10 leaves a
    // span of 30; at a step of about 8.5 that is 4 gaps of 7.5, so three passes go in between.
    const int n = span > 0 ? int(std::ceil(span / s)) : 0;
    bool forward = true;
    for (int k = 1; k < n; ++k) {
      int ax, ay, bx, by;
      if (horizontal) {
        ay = by = RoundToInt(it - k * span / n);
        // The pass ends half a pen short of the outline's stroke, whose ink covers the rest.
        ax = RoundToInt(il + p);
        bx = RoundToInt(ir - p);
      } else {
        ax = bx = RoundToInt(il + k * span / n);
        ay = RoundToInt(it - p);
        by = RoundToInt(ib + p);
      }
      if (!forward) {
        std::swap(ax, bx);
        std::swap(ay, by);
      }
      LineTo(ax, ay);
      LineTo(bx, by);
      forward = !forward;
    }
  }
  --shapeDepth;
}

void DrawingDevice::RawOctagon(int x, int y, int diameter, uint16_t, const cTransformation& rotationOnly)
{
  const int cx = ScaleX(x), cy = ScaleY(y);
  const int d = ScaleX(diameter);
  // The outline is that of the pen's centre, so it is smaller by one pen. When nothing is left, a
  // line of one unit marks the spot.
  const int size = RoundToInt(d - penDiameter);
  if (diameter <= 0 || size <= 0) {
    DrawDeviceLine(cx, cy, cx + 1, cy);
    return;
  }
  ++shapeDepth;
  tContourList outline(NewContour(64));
  // All outlines are built in the same contour, one after the other, so a point needed later has
  // to be copied out before the next call.
  const auto build = [&](int outlineSize) {
    outline->flags = 0;
    outline->SetPadShape(cx, cy, outlineSize, 0, rotationOnly.rotation, tmFine);
    return !outline->IsTerminator();
  };
  if (outline && build(size)) {
    tPoint first = outline->GetPoint(0);
    if (penDiameter > 0) {
      // Entered from inside, half a pen towards the centre.
      const double reach = PDevice::Distance(first.x, first.y, cx, cy);
      // As a share of the way to the centre, at most all of it; an outline point on the centre
      // would otherwise divide by zero.
      const double inward = reach > 0 ? std::min(penDiameter / 2, reach) / reach : 0;
      DrawDeviceLine(RoundToInt(first.x + (cx - first.x) * inward),
                     RoundToInt(first.y + (cy - first.y) * inward), first.x, first.y);
    }
    DrawPolyline(outline.get());
    if (penDiameter > 0) {
      const double s = std::max(1.0, PDevice::BoxStepFactor * penDiameter - minOverlap);
      const double rest = d / 2.0 - penDiameter;
      if (rest > 0) {
        const int n = int(std::ceil(rest / s));
        for (int i = 1; i <= n; ++i) {
          // The sizes shrink evenly until the last equals the pen's diameter. For a diameter of
          // 100 and a pen of 10 with no overlap, they go from 90 over 74, 58, 42 and 26 to 10.
          const int next = RoundToInt(size - 2 * i * rest / n);
          if (next <= 0 || !build(next))
            break;
          const tPoint entry = outline->GetPoint(0);
          DrawDeviceLine(first.x, first.y, entry.x, entry.y);
          DrawPolyline(outline.get());
          first = entry;
        }
        // Across what the last outline leaves in the middle.
        DrawDeviceLine(first.x, first.y, 2 * cx - first.x, 2 * cy - first.y);
      }
    }
  }
  --shapeDepth;
}
