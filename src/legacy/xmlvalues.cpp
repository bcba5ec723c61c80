/*
 * Formats the values of drawing records as XML attribute texts. The public formatters turn a value
 * into plain text and hand it to Attribute, which does no escaping, so free text passes
 * CarriedText and then Escaped first. Two file-level variables carry findings from call to call:
 * the table of replaced texts, which nothing here empties, and the first out-of-range value, which
 * stays until ResetValueOutOfRange. A caller therefore reads both after an output to learn what
 * was altered or had no word.
 */
#include "legacy/xmlvalues.h"

#include "cstools.h"

#include <cmath>
#include <cstdlib>
#include <iterator>

namespace Update60Functions {

namespace {

// A word's position in its list is the record value it stands for, so entries must not be
// reordered: cap 1 is "round".
const char* const lineStyleWordList[] = {"continuous", "longdash", "shortdash", "dashdot"};
const char* const capWordList[] = {"flat", "round"};
const char* const fontWordList[] = {"vector", "proportional", "fixed"};
const char* const pourWordList[] = {"solid", "hatch"};
const char* const displayWordList[] = {"off", "value", "name", "both"};
const char* const pinVisibleWordList[] = {"off", "pad", "pin", "both"};
const char* const pinLengthWordList[] = {"point", "short", "middle", "long"};
const char* const addLevelWordList[] = {"must", "can", "next", "request", "always"};
const char* const pinDirectionWordList[] = {"nc", "in", "out", "io", "oc", "pwr", "pas", "hiz", "sup"};
const char* const pinFunctionWordList[] = {"none", "dot", "clk", "dotclk"};
const char* const padShapeWordList[] = {"square", "round", "octagon", "long", "offset"};
const char* const gridUnitWordList[] = {"mic", "mm", "mil", "inch"};
const char* const gridStyleWordList[] = {"lines", "dots"};

// The format's attribute texts were built in a buffer of this many bytes, the
// terminating zero included; a longer one was never written.
constexpr int lengthTextLimit = 100;

std::map<QString, QString> replacedNameTable;
QString valueOutOfRangeText;

// Judges a single UTF-16 unit. Surrogates pass here, because the caller has to look at the
// neighbouring unit to judge them.
bool XmlCarries(char16_t c)
{
  if (c < 0x20)
    return c == '\t' || c == '\n' || c == '\r';
  return c != 0xFFFE && c != 0xFFFF;
}

// Characters XML 1.0 cannot hold (controls, non-characters, a surrogate without its
// partner) would make the whole document unreadable; they become "_".
QString CarriedText(const QString& text, bool blanksToo)
{
  QString result = text;
  for (int i = 0; i < result.size(); ++i) {
    const char16_t c = result[i].unicode();
    // A complete pair is stepped over as a whole, so that its second half is not taken for a lone
    // surrogate.
    if (QChar::isHighSurrogate(c) && i + 1 < result.size() && QChar::isLowSurrogate(result[i + 1].unicode())) {
      ++i;
      continue;
    }
    const bool lone = QChar::isSurrogate(c);
    const bool blank = blanksToo && (c == 0x20 || c == 0xA0);
    if (lone || blank || !XmlCarries(c))
      result[i] = QLatin1Char('_');
  }
  // The key is the text before repair, and a later repair of the same text overwrites the entry.
  // With blanksToo, "A B" is listed as "A_B"; without it, nothing is listed.
  if (result != text)
    replacedNameTable[text] = result;
  return result;
}

// A single pass over the source keeps the "&" of a new entity from being escaped again. An
// apostrophe may stay, since Attribute uses double quotes.
QString Escaped(const QString& text)
{
  QString result;
  result.reserve(text.size());
  for (const QChar c : text) {
    switch (c.unicode()) {
    case '&':
      result += QLatin1String("&amp;");
      break;
    case '<':
      result += QLatin1String("&lt;");
      break;
    case '>':
      result += QLatin1String("&gt;");
      break;
    case '"':
      result += QLatin1String("&quot;");
      break;
    default:
      result += c;
    }
  }
  return result;
}

QString Attribute(const char* name, const QString& value)
{
  return QLatin1Char(' ') + QLatin1String(name) + QLatin1String("=\"") + value + QLatin1Char('"');
}

} // namespace

// The counts come from the arrays themselves, so a word added to a list also widens the range
// WordAttribute accepts.
const tValueWords LineStyleWords{"line style", lineStyleWordList, int(std::size(lineStyleWordList))};
const tValueWords CapWords{"cap", capWordList, int(std::size(capWordList))};
const tValueWords FontWords{"font", fontWordList, int(std::size(fontWordList))};
const tValueWords PourWords{"pour", pourWordList, int(std::size(pourWordList))};
const tValueWords DisplayWords{"display", displayWordList, int(std::size(displayWordList))};
const tValueWords PinVisibleWords{"pin visibility", pinVisibleWordList, int(std::size(pinVisibleWordList))};
const tValueWords PinLengthWords{"pin length", pinLengthWordList, int(std::size(pinLengthWordList))};
const tValueWords AddLevelWords{"add level", addLevelWordList, int(std::size(addLevelWordList))};
const tValueWords PinDirectionWords{"pin direction", pinDirectionWordList, int(std::size(pinDirectionWordList))};
const tValueWords PinFunctionWords{"pin function", pinFunctionWordList, int(std::size(pinFunctionWordList))};
const tValueWords PadShapeWords{"pad shape", padShapeWordList, int(std::size(padShapeWordList))};
const tValueWords GridUnitWords{"grid unit", gridUnitWordList, int(std::size(gridUnitWordList))};
const tValueWords GridStyleWords{"grid style", gridStyleWordList, int(std::size(gridStyleWordList))};

QString m2s(const char* name, std::int32_t value)
{
  // 64 bits, so that the most negative length has an absolute value too.
  const long long magnitude = std::llabs(static_cast<long long>(value));
  // 10000 units make a millimetre: 254000 gives "25.4".
  QString digits = QString::number(magnitude / 10000);
  const int fraction = int(magnitude % 10000);
  if (fraction != 0) {
    // The padding keeps the place value: a fraction of 50 becomes "0050", then "005", so the
    // result is 0.005 and not 0.5.
    QString decimals = QString::number(fraction).rightJustified(4, QLatin1Char('0'));
    while (decimals.endsWith(QLatin1Char('0')))
      decimals.chop(1);
    digits += QLatin1Char('.') + decimals;
  }
  // The sign goes on last, because the whole part of -5000 is 0 and could not carry it: the result
  // is "-0.5".
  if (value < 0)
    digits.prepend(QLatin1Char('-'));
  const QString text = Attribute(name, digits);
  // The added 1 is the terminating zero, so 99 bytes still pass. The marker replaces the whole
  // attribute, name included.
  if (text.toUtf8().size() + 1 > lengthTextLimit)
    return QStringLiteral("OVERFLOW in m2s()");
  return text;
}

QString IntAttribute(const char* name, long long value)
{
  return Attribute(name, QString::number(value));
}

QString RealAttribute(const char* name, double value)
{
  return Attribute(name, QString::number(value, 'f', 6));
}

QString BoolAttribute(const char* name, unsigned value)
{
  // 0x100 gives "no", as its low byte is zero.
  return Attribute(name, QLatin1String((value & 0xFF) ? "yes" : "no"));
}

QString WordAttribute(const char* name, const tValueWords& words, int index)
{
  if (index < 0 || index >= words.count) {
    // Later misses do not overwrite the first one, which reads like "cap 5".
    if (valueOutOfRangeText.isEmpty())
      valueOutOfRangeText = QStringLiteral("%1 %2").arg(QLatin1String(words.table)).arg(index);
    return Attribute(name, QString());
  }
  return Attribute(name, QLatin1String(words.words[index]));
}

QString RotationAttribute(const char* name, std::uint16_t rotation)
{
  return Attribute(name, RotationText(rotation));
}

QString TextAttribute(const char* name, const QString& text)
{
  // Repair comes before escaping, so that ReplacedNames lists texts without entities.
  return Attribute(name, Escaped(CarriedText(text, false)));
}

QString NameAttribute(const char* name, const QString& text)
{
  return Attribute(name, Escaped(CarriedText(text, true)));
}

QString GateNameAttribute(const char* name, const QString& text)
{
  if (!text.isEmpty())
    return NameAttribute(name, text);
  // NameAttribute would write an empty value here and list nothing; the replacement is listed
  // under the empty name.
  const QString unnamed = QStringLiteral("G$$1");
  replacedNameTable[QString()] = unnamed;
  return Attribute(name, unnamed);
}

double RotationAngle(std::uint16_t rotation)
{
  // The low 12 bits are a fraction of a full turn: 0x400 is a quarter, 900.5 tenths cut to 900,
  // hence 90 degrees. The largest, 0xFFF, gives 359.9, so 360 is not reached.
  const double tenths = (rotation & 0xFFF) * std::ldexp(1.0, -12) * 360 * 10 + 0.5;
  return std::trunc(tenths) * 0.1;
}

QString RotationText(std::uint16_t rotation)
{
  QString text;
  // The flags lie above the 12 angle bits: 0x5400 gives "SMR90".
  if (rotation & 0x4000)
    text += QLatin1Char('S');
  if (rotation & 0x1000)
    text += QLatin1Char('M');
  text += QLatin1Char('R');
  return text + StripTrailingZeros(QString::number(RotationAngle(rotation), 'f', 1));
}

QString LayerRangeText(std::uint8_t range)
{
  // Each half byte holds a layer number less one, the first layer in the low half: 0xF0 gives
  // "1-16".
  return QStringLiteral("%1-%2").arg((range & 0x0F) + 1).arg((range >> 4) + 1);
}

QString ContentText(const QString& text)
{
  QString result = Escaped(CarriedText(text, false));
  // Runs last, which works because neither repair nor escaping touches a backslash or an "n".
  result.replace(QLatin1String("\\n"), QLatin1String("\n"));
  return result;
}

std::map<QString, QString>& ReplacedNames()
{
  return replacedNameTable;
}

const QString& ValueOutOfRange()
{
  return valueOutOfRangeText;
}

void ResetValueOutOfRange()
{
  valueOutOfRangeText.clear();
}

} // namespace Update60Functions
