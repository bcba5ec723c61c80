/*
 * Checks the reading and writing of XML attribute values and the two classes that carry them,
 * cXmlReadContext and cXmlWriter. Many tests run a table of texts through a parser or formatter
 * and compare both the answer and what is left in the result, since a refused value may be stored,
 * zeroed or ignored depending on the parser. Lengths are whole units of 1/320000 mm, so exact
 * round trips can be demanded. Reader tests move a context from element to element and compare the
 * warnings and the error it gathered. Writer tests compare the exact text produced.
 */
#include "model/parsexml.h"
#include "model/namecheck.h"

#include "cstools.h"
#include "test_objects.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QXmlStreamReader>

#include <climits>
#include <vector>
#include <cstring>
#include <cmath>
#include <random>

namespace parsexml_test {

// A stored length and its text. One unit is 1/320000 mm = 0.000003125 mm, a finite decimal, so
// each value has an exact text: 33 units are 33 * 0.000003125 = 0.000103125.
struct CoordinateText {
  int value;
  const char* text;
};

// Both ends of the 32-bit range are included. INT_MIN needs care in a formatter, because its
// positive counterpart does not fit in an int.
const CoordinateText kCoordinateTexts[] = {
  {0, "0"},
  {1, "0.000003125"},
  {-3, "-0.000009375"},
  {31, "0.000096875"},
  {32, "0.0001"},
  {33, "0.000103125"},
  {8128, "0.0254"},
  {160000, "0.5"},
  {320000, "1"},
  {-320000, "-1"},
  {320032, "1.0001"},
  {3200000, "10"},
  {640000000, "2000"},
  {-640000000, "-2000"},
  {INT_MAX, "6710.886396875"},
  {INT_MIN, "-6710.8864"},
};

TEST(XmlCoordinateText, IsTheExactDecimalInMillimetres)
{
  for (const CoordinateText& c : kCoordinateTexts) {
    EXPECT_EQ(FormatXmlCoordinate(c.value), QLatin1String(c.text)) << c.value;
    // m2s wraps the same text as an attribute, with the leading space that lets attributes be
    // strung together behind a tag name.
    EXPECT_EQ(m2s("x", c.value), QStringLiteral(" x=\"%1\"").arg(QLatin1String(c.text))) << c.value;
  }
}

TEST(XmlCoordinateText, ReadsBackUnchanged)
{
  // The fixed seed gives the same values on each run, so a failure can be repeated. The range is
  // the one ParseXmlCoordinate accepts, 2000 mm to either side: 2000 * 320000 = 640000000.
  std::mt19937 random(12345);
  std::uniform_int_distribution<int> any(-640000000, 640000000);
  std::vector<int> values{0, 1, -1, 31, 32, -33, 8128, 640000000, -640000000};
  for (int i = 0; i < 2000; ++i)
    values.push_back(any(random));
  for (int value : values) {
    // Starts at a value that is not in the fixed list, so a parser that answers true without
    // storing anything is noticed.
    int read = 7;
    EXPECT_TRUE(ParseXmlCoordinate(FormatXmlCoordinate(value), read)) << value;
    EXPECT_EQ(read, value);
  }
}

TEST(XmlCoordinateText, AttributeOmittedAtItsDefault)
{
  // The last argument is the default. A value equal to it yields no attribute at all, so whoever
  // reads the file has to assume the same default.
  EXPECT_EQ(XmlCoordinateAttributeDefault("width", 0, 0), QString());
  EXPECT_EQ(XmlCoordinateAttributeDefault("width", 8128, 0), QStringLiteral(" width=\"0.0254\""));
}

TEST(XmlCoordinateText, UnwritableNameFailsTheWriteInsteadOfWritingAMarker)
{
  QString out;
  // m2s gets no writer as an argument, yet its failure must show in the status of this one, so the
  // writer has to exist before the calls below.
  cXmlWriter writer(&out);
  EXPECT_EQ(writer.status(), QTextStream::Ok);
  // An empty name, one with a space, one that starts with a digit and one with a quote: none is a
  // well-formed XML attribute name. The answer is then an empty text, so nothing half-formed gets
  // into the document.
  for (const char* bad : {"", "two words", "1x", "a\"b"}) {
    const QString text = m2s(bad, 320000);
    EXPECT_TRUE(text.isEmpty()) << bad;
  }
  EXPECT_EQ(writer.status(), QTextStream::WriteFailed);
  // The empty name came first in the loop, and the message still quotes it after three further
  // failures: the first error is the one kept.
  EXPECT_EQ(writer.GetFormatError(), QStringLiteral("cannot write attribute ''"));
  // A long name is no fault: nothing of it is cut.
  const QByteArray longName(200, 'n');
  // The failure of the first writer must not carry over to a second one made while the first still
  // exists.
  QString other;
  cXmlWriter second(&other);
  EXPECT_EQ(m2s(longName.constData(), 1), QStringLiteral(" %1=\"0.000003125\"").arg(QLatin1String(longName)));
  EXPECT_EQ(second.status(), QTextStream::Ok);
}

// One text for one of three length parsers, which differ in their range and in what they do with a
// refused value. The maximum also picks the parser, so a distance with the maximum 0 cannot be
// stated here; the table for distances further down has it.
struct LengthCase {
  const char* text;
  int maximum;  // 0: coordinate, -1: radius, else distance with that maximum
  bool valid;
  int stored;   // the value afterwards; the result starts at kUntouched
};

// None of the texts below converts to this number, so finding it afterwards proves that the parser
// stored nothing.
constexpr int kUntouched = 4711;

// A coordinate may reach 640000000 units to either side. One beyond that is still stored if it
// fits in 32 bits: 2000.0000031 * 320000 = 640000000.992 rounds to 640000001. What does not fit
// leaves the result alone. Distances and radii are refused below zero, a distance also above its
// own maximum and a radius above 320000000 units, which is 1000 mm.
const LengthCase kLengthCases[] = {
  {"1", 0, true, 320000},
  {"-1", 0, true, -320000},
  {"0.000003125", 0, true, 1},
  {"1e1", 0, true, 3200000},
  {"2000", 0, true, 640000000},
  {"-2000", 0, true, -640000000},
  {"2000.0000031", 0, false, 640000001},  // stored although out of range
  {"abc", 0, false, kUntouched},
  {"", 0, false, kUntouched},
  {"nan", 0, false, kUntouched},
  {"inf", 0, false, kUntouched},
  {"-inf", 0, false, kUntouched},
  {"1e30", 0, false, kUntouched},
  {"-1e30", 0, false, kUntouched},
  {"6710.886396875", 0, false, INT_MAX},
  {"6710.8864", 0, false, kUntouched},   // one past 32 bits
  {"1,5", 0, false, kUntouched},         // C locale only
  {"-0.0001", 320000, false, -32},
  {"1", 320000, true, 320000},
  {"1.0001", 320000, false, 320032},
  {"0", 320000, true, 0},
  {"1000", -1, true, 320000000},
  {"1000.0001", -1, false, 320000032},
  {"-0.0001", -1, false, -32},
  {"nan", -1, false, kUntouched},
  {"1e30", 5, false, INT_MIN},  // a distance is stored however far out it lies
};

TEST(XmlAttributeParsers, Lengths)
{
  for (const LengthCase& c : kLengthCases) {
    int result = kUntouched;
    bool valid;
    // The marker values 0 and -1 have to be sorted out before the general case, or they would be
    // passed on as maxima.
    if (c.maximum == 0)
      valid = ParseXmlCoordinate(QLatin1String(c.text), result);
    else if (c.maximum == -1)
      valid = ParseXmlRadius(QLatin1String(c.text), result);
    else
      valid = ParseXmlDistance(QLatin1String(c.text), result, c.maximum);
    EXPECT_EQ(valid, c.valid) << c.text << " max " << c.maximum;
    // Checked for refused texts as well, because a reader may go on with whatever is in the result
    // after a warning, as ReadPads below does.
    EXPECT_EQ(result, c.stored) << c.text << " max " << c.maximum;
  }
}

// A case for parsers that differ in the type of their result. The value is stated for refused
// texts too, since these parsers then store false or zero instead of leaving the result alone.
template <typename T>
struct ParserCase {
  const char* text;
  bool valid;
  T value;  // the result afterwards
};

// Runs a parser over a table; the result starts at `initial` for every case.
template <typename T, size_t N>
void ExpectParser(bool (*parse)(const QString&, T&), const ParserCase<T> (&cases)[N], T initial)
{
  for (const ParserCase<T>& c : cases) {
    // A fresh start for each case, so that a value left by the case before cannot pass for this
    // one's.
    T value = initial;
    EXPECT_EQ(parse(QLatin1String(c.text), value), c.valid) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
  }
}

TEST(XmlAttributeParsers, BooleansAreExactlyYesOrNo)
{
  const ParserCase<bool> cases[] = {{"yes", true, true}, {"no", true, false}, {"Yes", false, false},
                                    {"NO", false, false}, {"1", false, false}, {"", false, false},
                                    {" yes", false, false}};
  // ParseXmlBool is also called with a QStringRef further down; the parameter type of ExpectParser
  // settles on the form that takes a QString.
  ExpectParser(ParseXmlBool, cases, false);
}

TEST(XmlAttributeParsers, IntegersStoreZeroWhenInvalid)
{
  // 2147483648 is one past INT_MAX and is refused, not wrapped. An exponent, a hex prefix or a
  // fraction is refused even where the value would be whole, as in 1e3. The start value -1 shows
  // that the zero was really stored.
  const ParserCase<int> cases[] = {
    {"12", true, 12},          {"-5", true, -5},           {"+7", true, 7},
    {"2147483647", true, INT_MAX}, {"-2147483648", true, INT_MIN},
    {"2147483648", false, 0}, {"1e3", false, 0},         {"0x10", false, 0},
    {"1.5", false, 0},        {"", false, 0},            {"nan", false, 0}};
  ExpectParser(ParseXmlInt, cases, -1);
}

// The readers as the stream reader calls them: on a reference into its text, with the
// result starting at a value the reader must overwrite.
QStringRef RefOf(const QString& text)
{
  // A QStringRef points at the string and copies nothing, so the string has to outlive it. The
  // callers therefore keep their text in a local variable and pass no temporary.
  return QStringRef(&text);
}

TEST(XmlAttributeValueReaders, BooleansAreTheExactWords)
{
  const struct {
    const char* text;
    bool result;
    bool answer;
  } cases[] = {{"yes", true, true},   {"no", false, true},    {"Yes", false, false}, {"YES", false, false},
               {"true", false, false}, {"1", false, false},   {"", false, false}};
  for (const auto& c : cases) {
    const QString text = QLatin1String(c.text);
    // Each case runs through both forms of the parser. The second run starts from the opposite of
    // the expected result, so a result left unwritten cannot match by chance.
    bool result = true;
    EXPECT_EQ(ParseXmlBool(RefOf(text), result), c.answer) << c.text;
    EXPECT_EQ(result, c.result) << c.text;
    result = !c.result;
    EXPECT_EQ(ParseXmlBool(text, result), c.answer) << c.text;
    EXPECT_EQ(result, c.result) << c.text;
  }
}

TEST(XmlAttributeValueReaders, DistancesStoreTheRoundedLengthEvenWhenRefused)
{
  // The maximum 64000000 is 200 mm. 200.0000032 * 320000 = 64000001.024 is stored as 64000001 and
  // refused for being one over. A text that is no number stores 0, unlike a coordinate, which
  // keeps its old value, and a length beyond 32 bits stores INT_MIN.
  const struct {
    const char* text;
    int maximum;
    int result;
    bool answer;
  } cases[] = {
    {"1.27", 64000000, 406400, true},
    {"0.0254", 64000000, 8128, true},
    {"200", 64000000, 64000000, true},
    {"200.0000032", 64000000, 64000001, false},
    {"-0.1", 64000000, -32000, false},
    {"1e3", 64000000, 320000000, false},
    {"abc", 64000000, 0, false},
    {"0.0000015625", 64000000, 1, true},  // half a unit rounds away from zero
    {"6710.8864", INT_MAX, INT_MIN, false},  // 2147483648 units: one past 32 bits
    {"6710.886", INT_MAX, 2147483520, true},
    {"inf", INT_MAX, INT_MIN, false},
    {"0", 0, 0, true},
    {"0.000004", 0, 1, false},  // 1.28 units
  };
  for (const auto& c : cases) {
    const QString text = QLatin1String(c.text);
    int result = 4711;
    EXPECT_EQ(ParseXmlDistance(RefOf(text), result, c.maximum), c.answer) << c.text;
    EXPECT_EQ(result, c.result) << c.text;
    // Set back, or the second form could pass on what the first one stored.
    result = 4711;
    EXPECT_EQ(ParseXmlDistance(text, result, c.maximum), c.answer) << c.text;
    EXPECT_EQ(result, c.result) << c.text;
  }
}

TEST(XmlAttributeValueReaders, IntegersAreDecimalAndZeroWhenRefused)
{
  const struct {
    const char* text;
    int result;
    bool answer;
  } cases[] = {{"15", 15, true}, {"1.5", 0, false}, {"0x10", 0, false}, {"2147483648", 0, false}, {"-3", -3, true}};
  for (const auto& c : cases) {
    const QString text = QLatin1String(c.text);
    int result = 4711;
    EXPECT_EQ(ParseXmlInt(RefOf(text), result), c.answer) << c.text;
    EXPECT_EQ(result, c.result) << c.text;
  }
}

TEST(XmlAttributeValueReaders, TextsAreCopiedAsTheyStand)
{
  // Made from an empty literal, this string is empty but not null, and the copy has to keep that
  // difference.
  const QString empty = QLatin1String("");
  QString result = QStringLiteral("old");
  EXPECT_TRUE(XmlRefToString(RefOf(empty), result));
  EXPECT_TRUE(result.isEmpty());
  EXPECT_FALSE(result.isNull());  // present but empty, not missing

  // A reference into a longer text copies only its own part.
  const QString line = QStringLiteral("name=\"R 1&\"");
  // Position 6 is the first character after the opening quote, and 4 characters end just before
  // the closing one.
  EXPECT_TRUE(XmlRefToString(line.midRef(6, 4), result));
  EXPECT_EQ(result, QStringLiteral("R 1&"));
}

TEST(XmlAttributeValueReaders, KeepingReadersLeaveTheFieldOnARefusedValue)
{
  // ParseXmlBool and ParseXmlInt store false or 0 on a refusal, while these two write the field
  // only on success. A default set beforehand therefore survives a bad attribute.
  bool flag = true;
  EXPECT_FALSE(ParseXmlBoolKeeping(QStringLiteral("Yes"), flag));
  EXPECT_TRUE(flag);
  EXPECT_TRUE(ParseXmlBoolKeeping(QStringLiteral("no"), flag));
  EXPECT_FALSE(flag);
  int number = 7;
  EXPECT_FALSE(ParseXmlIntKeeping(QStringLiteral("0x10"), number));
  EXPECT_EQ(number, 7);
  EXPECT_TRUE(ParseXmlIntKeeping(QStringLiteral("-3"), number));
  EXPECT_EQ(number, -3);
}

TEST(XmlAttributeParsers, RealsStoreZeroWhenInvalid)
{
  // 1e999 has the form of a number but overflows a double to infinity, so it is refused like a
  // written inf. A comma is no decimal sign, hence 2,5 fails.
  const ParserCase<double> cases[] = {{"0.5", true, 0.5},  {"-12.25", true, -12.25}, {"1e3", true, 1000},
                                      {"x", false, 0},     {"nan", false, 0},        {"inf", false, 0},
                                      {"1e999", false, 0}, {"2,5", false, 0}};
  ExpectParser(ParseXmlReal, cases, 99.0);
}

// Numbers are read on a short path for plain decimals; whatever the text, the value must be
// the one the full conversion gives, bit for bit, and a text it refuses stays refused.
TEST(XmlAttributeParsers, RealsAndLengthsEqualTheFullConversion)
{
  // These lie around the places where a short conversion could go astray: a sign without digits, a
  // point at either end, leading zeros, an exponent, blanks, and numbers of 15 and 16 digits,
  // about as many as a double can carry.
  std::vector<QString> texts = {"0", "-0", "12.7", "-12.7", "0.1", "0.2032", "1.", ".5", "-", "", "+3", "1e3",
                                " 1", "1 ", "1.2.3", "0x10", "inf", "nan", "00012.500", "-640000000",
                                "123456789012345", "1234567890123456", "0.0000000000000000000001",
                                "0.00000000000000000000001", "2000.0000001", "99999999999999999999"};
  std::mt19937 random(7);
  for (int i = 0; i < 20000; ++i) {
    // About one text in three is negative, with 1 to 9 digits before the point and up to 13 after
    // it. Together that can be 22 digits, more than a double holds, so easy and hard roundings
    // both come up.
    QString text = random() % 3 == 0 ? QStringLiteral("-") : QString();
    const int whole = 1 + int(random() % 9), fraction = int(random() % 14);
    for (int d = 0; d < whole; ++d)
      text += QChar('0' + int(random() % 10));
    if (fraction > 0) {
      text += QLatin1Char('.');
      for (int d = 0; d < fraction; ++d)
        text += QChar('0' + int(random() % 10));
    }
    texts.push_back(text);
  }
  for (const QString& text : texts) {
    SCOPED_TRACE(text.toStdString());
    bool expectedOk = false;
    // The conversion of QString serves as the reference. It also takes the words inf and nan,
    // which ParseXmlReal must refuse, hence the isfinite in the comparison below.
    const double expected = text.toDouble(&expectedOk);
    double real = -1;
    const bool realOk = ParseXmlReal(text, real);
    EXPECT_EQ(realOk, expectedOk && std::isfinite(expected));
    if (realOk) {
      // Comparing the bytes tells -0 from 0, which == takes as equal, and leaves no room for a
      // difference in the last bit.
      EXPECT_EQ(std::memcmp(&real, &expected, sizeof real), 0) << real << " " << expected;
    }
    int length = 0;
    const bool lengthOk = ParseXmlPosition(text, length);
    if (!expectedOk) {
      EXPECT_FALSE(lengthOk);
    } else if (std::fabs(expected) < 1000) {
      // Below 1000 mm a length is under 320000000 units and surely fits in an int, so success and
      // value can both be demanded. Larger numbers get no length check, and neither does nan, for
      // which the comparison above is false.
      EXPECT_TRUE(lengthOk);
      EXPECT_EQ(length, RoundToInt(expected * 320000.0));
    }
  }
}

TEST(XmlAttributeParsers, KeywordsStringsAndText)
{
  // The table ends at the null pointer and the answer is the position in it, so moving a word
  // changes the number that it is read as.
  static const char* const kShapes[] = {"square", "round", "octagon", nullptr};
  int index = -1;
  EXPECT_TRUE(ParseXmlEnum(QStringLiteral("octagon"), kShapes, index));
  EXPECT_EQ(index, 2);
  EXPECT_TRUE(ParseXmlEnum(QStringLiteral("square"), kShapes, index));
  EXPECT_EQ(index, 0);
  // Set back to show that a refusal leaves the index alone. Another case, a part of a word and a
  // null string are all refused.
  index = -1;
  EXPECT_FALSE(ParseXmlEnum(QStringLiteral("Round"), kShapes, index));
  EXPECT_FALSE(ParseXmlEnum(QStringLiteral("roun"), kShapes, index));
  EXPECT_FALSE(ParseXmlEnum(QString(), kShapes, index));
  EXPECT_EQ(index, -1);

  QString text;
  // Free text is taken as it stands: the space and the semicolon that make a name invalid pass
  // here, and so does the line break in AssignXmlText.
  EXPECT_TRUE(ParseXmlString(QStringLiteral("a b;c"), text));
  EXPECT_EQ(text, QStringLiteral("a b;c"));
  EXPECT_TRUE(AssignXmlText(QStringLiteral("line1\nline2"), text));
  EXPECT_EQ(text, QStringLiteral("line1\nline2"));
}

TEST(XmlAttributeParsers, NamesAreUpperCasedAndCheckedInTheCallersMode)
{
  // The mode decides about some characters: a colon is refused in modes 1 and 5 but taken in 0 and
  // -1, an ampersand is refused in 2 but taken in 1. Letters beyond ASCII keep their case, so only
  // the b behind the umlaut changes. The literals are split after \xa4 because a b that followed
  // directly would be read as one more hex digit.
  struct Case {
    const char* text;
    int mode;
    const char* result;  // nullptr: invalid, result untouched
  } cases[] = {
    {"r1", 0, "R1"},          {"Gnd", 1, "GND"},        {"a:b", 0, "A:B"},
    {"a:b", 1, nullptr},      {"a&b", 1, "A&B"},        {"a&b", 2, nullptr},
    {"a b", 0, nullptr},      {"a;b", 0, nullptr},      {"", 0, nullptr},
    {"\xc3\xa4" "b", 0, "\xc3\xa4" "B"},
    // Upper case already, as most names of a file are.
    {"N$1", 0, "N$1"},        {"A B", 0, nullptr},      {"A;B", 2, nullptr},
    {"A:B", 0, "A:B"},        {"A:B", 1, nullptr},      {"A&B", 1, "A&B"},
    {"A&B", 2, nullptr},      {"A:B", 5, nullptr},      {"A:B", -1, "A:B"},
    {"\xc3\x84" "B", 0, "\xc3\x84" "B"},
    {"r\t1", 0, nullptr},     {"R\n1", 1, nullptr},
  };
  for (const Case& c : cases) {
    // A result that still reads "old" proves that a refusal wrote nothing.
    QString result = QStringLiteral("old");
    const QString text = QString::fromUtf8(c.text);
    EXPECT_EQ(ParseXmlName(text, result, c.mode), c.result != nullptr) << c.text << " mode " << c.mode;
    EXPECT_EQ(result, c.result ? QString::fromUtf8(c.result) : QStringLiteral("old")) << c.text;
  }
  // The name of an object the load renames keeps its control characters, for the
  // definition and the references to meet; the rest of the name is checked as any other.
  const Case objectCases[] = {
    {"r\t1", 0, "R\t1"},     {"R\n1", 1, "R\n1"},     {"\x7f", 0, "\x7f"},
    {"\xc2\x85" "a", 2, "\xc2\x85" "A"},
    {"a\t b", 0, nullptr},   {"a\n;b", 0, nullptr},   {"A\r:B", 1, nullptr},
    {"r1", 0, "R1"},          {"a&b", 2, nullptr},      {"", 0, nullptr},
  };
  for (const Case& c : objectCases) {
    QString result = QStringLiteral("old");
    const QString text = QString::fromUtf8(c.text);
    // Tab, line break, 0x7f and U+0085 are let through here, while ParseXmlName refuses r\t1. They
    // do not excuse the rest of the name: a\t b still fails for its space, and A\r:B for its colon
    // in mode 1.
    EXPECT_EQ(ParseXmlObjectName(text, result, c.mode), c.result != nullptr) << c.text << " mode " << c.mode;
    EXPECT_EQ(result, c.result ? QString::fromUtf8(c.result) : QStringLiteral("old")) << c.text;
  }
}

TEST(XmlFileVersion, AcceptsTwoOrThreeByteSizedNumbers)
{
  struct Case {
    const char* text;
    bool valid;
    int major, minor, patch;
  } cases[] = {
    {"9.6.2", true, 9, 6, 2},   {"7.7", true, 7, 7, 0},     {"255.255.255", true, 255, 255, 255},
    {"0.0", true, 0, 0, 0},     {"9.6.2.1", false, 0, 0, 0}, {"9", false, 0, 0, 0},
    {"256.1", false, 0, 0, 0},  {"9.6.256", false, 0, 0, 0}, {"9.300", false, 0, 0, 0},
    {"99999999999.1", false, 0, 0, 0}, {"9.x", false, 0, 0, 0}, {"", false, 0, 0, 0},
    {"9..6", false, 0, 0, 0},   {"-9.6", false, 0, 0, 0},    {" 9.6", false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // One context per case, because a refused version raises an error that stays with its reader.
    // The root tag is read first, as in ReadDocument, where the version is an attribute of the
    // root.
    cXmlReadContext context(QStringLiteral("<kelvo/>"));
    context.readNextStartElement();
    const QString text = QLatin1String(c.text);
    EXPECT_EQ(context.CheckXmlFileVersion(text), c.valid) << c.text;
    const cXmlFileVersion version = context.GetFileVersion();
    EXPECT_EQ(int(version.major), c.major) << c.text;
    EXPECT_EQ(int(version.minor), c.minor) << c.text;
    EXPECT_EQ(int(version.patch), c.patch) << c.text;
    EXPECT_EQ(context.hasError(), !c.valid) << c.text;
    if (!c.valid) {
      EXPECT_EQ(context.errorString(), QStringLiteral("invalid file version: %1").arg(text));
    }
  }
}

// A reader in the standard pattern: attributes from last to first, known ones parsed,
// children dispatched, everything else warned about and skipped.
void ReadPads(cXmlReadContext& context, QList<int>& widths)
{
  // The loop ends after the last child or once an error has been raised. A step may also stop at
  // something other than a start tag, which is passed over.
  while (context.ReadNextXmlChild()) {
    if (!context.isStartElement())
      continue;
    if (context.name() != QLatin1String("pad")) {
      // The skip takes in the whole element with its children. Without it the reader would still
      // stand inside the unexpected element at the next step.
      context.SkipUnexpectedXmlElement(true);
      continue;
    }
    // Set anew for each pad, so a pad without this attribute counts as 0 and does not inherit the
    // width of the one before.
    int width = 0;
    const QXmlStreamAttributes attributes = context.attributes();
    for (int i = attributes.size() - 1; i >= 0; --i) {
      const QString name = attributes[i].name().toString();
      const QString value = attributes[i].value().toString();
      if (name == QLatin1String("width")) {
        // A refused number has been stored all the same, so the reader goes on with it: -1 gives a
        // warning and the width -320000.
        if (!ParseXmlDistance(value, width, 320000))
          context.ReportXmlInvalidValue(name, value);
      } else if (name == QLatin1String("ref")) {
        if (value == QLatin1String("missing")) {
          context.ReportXmlUndefinedReference(name, value);
          // Returning before the append leaves this pad out of the list. The error just raised
          // tells the caller's report why reading ended.
          return;
        }
      } else {
        context.WarnXmlUnknownAttribute(name);
      }
    }
    widths.append(width);
    // Moves past the end of the pad, with a warning if there is a child inside, so that the next
    // step starts at the pad's sibling.
    context.SkipXmlElement();
  }
}

QString ReadDocument(const QString& xml, QList<int>* widthsOut = nullptr)
{
  cXmlReadContext context(xml);
  QList<int> widths;
  if (context.readNextStartElement()) {
    // A refused version has already raised its error, so the pads stay unread and the report holds
    // that error alone.
    if (context.CheckXmlFileVersion(context.attributes().value(QLatin1String("version")).toString()))
      ReadPads(context, widths);
  }
  if (widthsOut)
    *widthsOut = widths;
  // Warnings come first in the report and the error after them. A section with nothing in it is
  // left out together with its heading.
  return context.GetXmlReadReport();
}

TEST(XmlReadReport, EmptyWithoutWarningsOrError)
{
  QList<int> widths;
  EXPECT_EQ(ReadDocument(QStringLiteral("<kelvo version=\"9.6.2\">\n<pad width=\"0.5\"/>\n"
                                        "<pad width=\"1\"></pad>\n</kelvo>\n"),
                         &widths),
            QString());
  // 0.5 * 320000 = 160000. An empty tag and a pair of start and end tags read the same.
  EXPECT_EQ(widths, (QList<int>{160000, 320000}));
}

TEST(XmlReadReport, WarningsCarryTheirLinesAndReadingGoesOn)
{
  const QString xml = QStringLiteral(
    "<kelvo version=\"9.6\">\n"
    "<pad width=\"0.5\"/>\n"
    "<pad width=\"-1\"/>\n"      // line 3
    "<pad width=\"1\"/>\n"
    "<via/>\n"
    "<pad width=\"1\"/>\n"
    "<pad colour=\"red\">\n"     // line 7
    "  <x><y/></x>\n"
    "  <z/>\n"
    "</pad>\n"
    "</kelvo>\n");
  QList<int> widths;
  // One warning stands for all that is unexpected inside the last pad: neither the y nested in x
  // nor the z after it is named.
  EXPECT_EQ(ReadDocument(xml, &widths),
            QStringLiteral("Warning(s):\n\n"
                           "line 3: invalid value '-1' for attribute 'width' in tag <pad>\n"
                           "line 5: skipped unexpected tag <via>\n"
                           "line 7: unknown attribute 'colour' in tag <pad>\n"
                           "line 8: skipped unexpected tag <x>\n\n"));
  // The refused -1 stays in as -320000, the via adds nothing, and the pad with the unknown
  // attribute still counts, with width 0.
  EXPECT_EQ(widths, (QList<int>{160000, -320000, 320000, 320000, 0}));
}

TEST(XmlReadReport, FatalErrorStopsReadingAndShowsItsPosition)
{
  const QString xml = QStringLiteral("<kelvo version=\"9.6.2\">\n"
                                     "<pad width=\"x\"/>\n"
                                     "  <pad ref=\"missing\"/>\n"
                                     "<pad width=\"1\"/>\n"
                                     "</kelvo>\n");
  QList<int> widths;
  // The position is where the reader stands once the tag has been read: two blanks and the 20
  // characters of the pad tag make column 22.
  EXPECT_EQ(ReadDocument(xml, &widths),
            QStringLiteral("Warning(s):\n\n"
                           "line 2: invalid value 'x' for attribute 'width' in tag <pad>\n\n"
                           "Error:\n\n"
                           "line 3, column 22: attribute 'ref' references undefined object "
                           "'missing' in tag <pad>\n"));
  // The 0 comes from the text x, which is no number. The second pad returned before its append,
  // and the third was never reached.
  EXPECT_EQ(widths, (QList<int>{0}));
}

TEST(XmlReadReport, VersionAndSyntaxErrors)
{
  EXPECT_EQ(ReadDocument(QStringLiteral("<kelvo version=\"9.6.2.1\">\n</kelvo>\n")),
            QStringLiteral("Error:\n\nline 1, column 25: invalid file version: 9.6.2.1\n"));
  // The pad is still open when the end tag of the root comes in the third line. Column and wording
  // are left open here, since they come from Qt's own parser.
  const QString malformed = ReadDocument(QStringLiteral("<kelvo version=\"9.6\">\n<pad width=\"1\">\n</kelvo>\n"));
  EXPECT_TRUE(malformed.startsWith(QStringLiteral("Error:\n\nline 3, column ")));
  EXPECT_TRUE(malformed.endsWith(QLatin1Char('\n')));
  EXPECT_FALSE(malformed.contains(QStringLiteral("Warning(s):")));
}

TEST(XmlReadContext, FatalReportsAndWarningTexts)
{
  cXmlReadContext context(QStringLiteral("<a>\n\n<element one=\"1\" two=\"2\"/></a>"));
  // The second step goes down to the element in the third line, which is where each warning
  // without a line number of its own must point.
  context.readNextStartElement();
  context.readNextStartElement();
  ASSERT_EQ(context.name(), QLatin1String("element"));
  context.WarnXmlMissingAttribute(QStringLiteral("name"));
  context.WarnXmlIgnoredRedefinition(QStringLiteral("layer 1"));
  context.WarnXmlUndefinedReference(QStringLiteral("gate"), QStringLiteral("G1"));
  context.WarnXmlIgnoredAttribute(QStringLiteral("style"));
  // Each attribute of the current element gets a warning here, in the order in which they are
  // written and not from last to first as in ReadXmlAttributes.
  context.ReportXmlUnknownAttributes();
  // The flag decides whether the line is put in front, and a number given after it replaces the
  // reader's own line.
  context.AddXmlWarning(QStringLiteral("plain"), false);
  context.AddXmlWarning(QStringLiteral("at 9"), true, 9);
  EXPECT_EQ(context.GetWarnings(),
            (QStringList{
              QStringLiteral("line 3: missing attribute 'name' in tag <element>"),
              QStringLiteral("line 3: ignoring redefinition of layer 1 in tag <element>"),
              QStringLiteral("line 3: attribute 'gate' references undefined object 'G1' in tag <element>"),
              QStringLiteral("line 3: ignoring attribute style in tag <element>"),
              QStringLiteral("line 3: unknown attribute 'one' in tag <element>"),
              QStringLiteral("line 3: unknown attribute 'two' in tag <element>"),
              QStringLiteral("plain"),
              QStringLiteral("line 9: at 9"),
            }));

  // Each error is raised on a fresh reader, so none is hidden by one raised earlier. errorString
  // holds the message alone; line and column are added in the report.
  struct Fatal {
    std::function<void(cXmlReadContext&)> raise;
    const char* text;
  } fatals[] = {
    {[](cXmlReadContext& c) { c.ReportXmlInvalidAttribute(QStringLiteral("name")); },
     "invalid/missing attribute 'name' in tag <element>"},
    {[](cXmlReadContext& c) { c.ReportXmlRedefinition(QStringLiteral("R1")); },
     "redefinition of name 'R1' in tag <element>"},
    {[](cXmlReadContext& c) { c.ReportXmlUndefinedReference(QStringLiteral("package"), QStringLiteral("P")); },
     "attribute 'package' references undefined object 'P' in tag <element>"},
  };
  for (const Fatal& f : fatals) {
    cXmlReadContext reader(QStringLiteral("<element/>"));
    reader.readNextStartElement();
    f.raise(reader);
    EXPECT_TRUE(reader.hasError());
    EXPECT_EQ(reader.errorString(), QLatin1String(f.text));
    EXPECT_FALSE(reader.ReadNextXmlChild()) << "reading stops after a fatal error";
  }
}

TEST(XmlReadContext, AttributeWalkGoesFromLastToFirstAndReports)
{
  const QString xml = QStringLiteral("<e one=\"1\" two=\"x\" three=\"3\" four=\"4\"/>");
  QStringList visited;
  // "three" is unknown, "two" takes no letters; the others are fine.
  const auto take = [&visited](const QString& name, const QString& value, bool& valid) {
    // A taker answers two things: its return value says whether the name is known, and valid
    // whether the value could be used. The walk turns a no to the first into a warning of an
    // unknown attribute and a no to the second into one of an invalid value. Neither is an error,
    // so the walk goes on.
    visited << name + QLatin1Char('=') + value;
    if (name == QLatin1String("three"))
      return false;
    bool number = false;
    value.toInt(&number);
    valid = number;
    return true;
  };
  {
    cXmlReadContext reader(xml);
    reader.readNextStartElement();
    ReadXmlAttributes(reader, take);
    EXPECT_EQ(visited, (QStringList{QStringLiteral("four=4"), QStringLiteral("three=3"), QStringLiteral("two=x"),
                                    QStringLiteral("one=1")}));
    EXPECT_EQ(reader.GetWarnings(), (QStringList{QStringLiteral("line 1: unknown attribute 'three' in tag <e>"),
                                                 QStringLiteral("line 1: invalid value 'x' for attribute 'two' in tag <e>")}));
    EXPECT_FALSE(reader.hasError());
  }

  // A fatal error raised while taking an attribute ends the walk at once.
  visited.clear();
  {
    cXmlReadContext reader(xml);
    reader.readNextStartElement();
    ReadXmlAttributes(reader, [&](const QString& name, const QString& value, bool& valid) {
      // The shared taker runs first, so the attribute is recorded, and it still gets its warning
      // as unknown although the error is raised in the same call. The attributes two and one are
      // then not visited.
      const bool known = take(name, value, valid);
      if (name == QLatin1String("three"))
        reader.RaiseXmlError(QStringLiteral("stop"));
      return known;
    });
    EXPECT_EQ(visited, (QStringList{QStringLiteral("four=4"), QStringLiteral("three=3")}));
    EXPECT_EQ(reader.GetWarnings(), (QStringList{QStringLiteral("line 1: unknown attribute 'three' in tag <e>")}));
  }

  // An error the caller came in with does not cut the walk short.
  visited.clear();
  {
    cXmlReadContext reader(xml);
    reader.readNextStartElement();
    // The error is there before the walk begins, so the walk cannot simply stop whenever hasError
    // is true: it has to tell an old error from one raised by the taker.
    reader.RaiseXmlError(QStringLiteral("earlier"));
    ReadXmlAttributes(reader, take);
    EXPECT_EQ(visited.size(), 4);
    EXPECT_EQ(reader.GetWarnings().size(), 2);
  }
}

// The walk copies each value into one buffer it keeps from element to element; a taker
// that keeps a value, or walks the same attributes again, must still hold what it took.
TEST(XmlReadContext, AttributeValuesATakerKeepsStayAsTheyWere)
{
  cXmlReadContext reader(QStringLiteral("<d><e a=\"first value\" b=\"\" c=\"x\"/>"
                                        "<e a=\"a longer value than any before it\" b=\"yy\" c=\"\"/></d>"));
  reader.readNextStartElement();
  QStringList kept, inner;
  std::vector<bool> nulls;
  // Copies of a QString share their data, so a value kept here holds on to the block that the walk
  // would fill next. Whether it is null is noted separately, because a null string compares equal
  // to an empty one.
  const auto keep = [&](const QString&, const QString& value, bool&) {
    kept << value;
    nulls.push_back(value.isNull());
    return true;
  };
  for (int element = 0; element < 2; ++element) {
    ASSERT_TRUE(reader.readNextStartElement());
    ReadXmlAttributes(reader, [&](const QString& name, const QString& value, bool& valid) {
      // From within the attribute b the same element is walked again in full. The outer value is
      // kept only after that, so it shows whether the inner walk disturbed it.
      if (name == QLatin1String("b"))
        ReadXmlAttributes(reader, [&](const QString&, const QString& again, bool&) {
          inner << again;
          return true;
        });
      return keep(name, value, valid);
    });
    // Goes to the end of this element, so that the next readNextStartElement finds its sibling.
    reader.skipCurrentElement();
  }
  EXPECT_EQ(kept, (QStringList{QStringLiteral("x"), QString(), QStringLiteral("first value"), QString(),
                               QStringLiteral("yy"), QStringLiteral("a longer value than any before it")}));
  EXPECT_EQ(nulls, std::vector<bool>(6, false)) << "an empty value is a value, not a missing one";
  EXPECT_EQ(inner, (QStringList{QStringLiteral("x"), QString(), QStringLiteral("first value"), QString(),
                                QStringLiteral("yy"), QStringLiteral("a longer value than any before it")}));
  // target and kept[0] share one text at first. Assigning a missing reference has to make target
  // null without changing the shared data.
  QString target = kept[0];
  AssignXmlRef(target, QStringRef());
  EXPECT_TRUE(target.isNull());
  EXPECT_EQ(kept[0], QStringLiteral("x")) << "the text another holds stays";
}

// The walk hands each attribute's name out of a table of the names met so far. A file of
// more names than the table holds, met by turns, must still get each one's own name: the
// known ones read into their fields and every unknown one warned of under its name.
TEST(XmlReadContext, AttributeNamesStayTheirOwnPastAFullNameTable)
{
  // Together with x1, y1 and width this makes 603 different names. The attribute u17 has the value
  // 17 and its neighbours 18, 19 and 20, so a name handed out for the wrong attribute shows in the
  // values.
  constexpr int unknownNames = 600;
  QString xml = QStringLiteral("<d>");
  for (int i = 0; i < unknownNames; ++i)
    xml += QStringLiteral("<e u%1=\"%1\" x1=\"%2\" y1=\"%3\" width=\"%4\"/>").arg(i).arg(i + 1).arg(i + 2).arg(i + 3);
  xml += QStringLiteral("</d>");
  cXmlReadContext reader(xml);
  reader.readNextStartElement();
  QStringList unknown;
  int read = 0;
  for (int i = 0; i < unknownNames; ++i) {
    ASSERT_TRUE(reader.readNextStartElement());
    int x1 = -1, y1 = -1, width = -1;
    // An unknown name is recognised by the number in it being its value. The taker collects it and
    // answers that it is known, so the names can be compared afterwards without going through the
    // warnings.
    ReadXmlAttributes(reader, [&](const QString& name, const QString& value, bool& valid) {
      if (IsXmlName(name, "x1"))
        valid = ParseXmlInt(value, x1);
      else if (IsXmlName(name, "y1"))
        valid = ParseXmlInt(value, y1);
      else if (IsXmlName(name, "width"))
        valid = ParseXmlInt(value, width);
      else if (name.mid(1) == value)
        unknown << name;
      else
        ADD_FAILURE() << "attribute " << name.toStdString() << " came with the value " << value.toStdString();
      return true;
    });
    // The comparison adds 1 when all three fields are right, so the sum reaches 600 only if no
    // element was misread.
    read += x1 == i + 1 && y1 == i + 2 && width == i + 3;
    reader.skipCurrentElement();
  }
  EXPECT_EQ(read, unknownNames);
  // Has to end the test on a mismatch, because the loop below would index past the end of a
  // shorter list.
  ASSERT_EQ(unknown.size(), unknownNames);
  for (int i = 0; i < unknownNames; ++i)
    EXPECT_EQ(unknown[i], QStringLiteral("u%1").arg(i));
  EXPECT_FALSE(reader.hasError());
}

// The readers compare names of the file with words of the format: the whole text counts,
// by its exact characters.
TEST(XmlNames, AreTheWordOnlyWhenEveryCharacterMatches)
{
  // Besides shorter and longer words and another case there are two names of the right length with
  // one wrong character. One is beyond ASCII; the other is a null character, at which a comparison
  // of C strings would stop.
  const struct {
    QString name;
    bool isWidth;
  } cases[] = {
      {QStringLiteral("width"), true},   {QStringLiteral("widt"), false},   {QStringLiteral("widths"), false},
      {QStringLiteral("Width"), false},  {QStringLiteral("wid\u00F0h"), false}, {QStringLiteral("wi\u0000th"), false},
      {QString(), false},                {QStringLiteral(""), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsXmlName(c.name, "width"), c.isWidth) << c.name.toStdString();
    // As a reference the name lies between other characters, so the comparison has to go by its
    // length and cannot count on a terminator behind it.
    const QString holder = QStringLiteral("<") + c.name + QStringLiteral(">");
    EXPECT_EQ(IsXmlName(QStringRef(&holder, 1, c.name.size()), "width"), c.isWidth) << c.name.toStdString();
  }
  // Null and empty both match the empty word, since there is no character that could differ.
  EXPECT_TRUE(IsXmlName(QString(), ""));
  EXPECT_TRUE(IsXmlName(QStringRef(), ""));
  EXPECT_FALSE(IsXmlName(QStringLiteral("x"), ""));
}

// A value an object keeps from a reading buffer is the same text, null or empty as it
// was, in a block of its own size however much room the buffer had grown: a board keeps
// thousands of names and values.
TEST(XmlKeptText, IsTheSameTextInABlockOfItsOwnSize)
{
  // Reserving 200 characters before the append gives a string with far more room than its text
  // needs, like a buffer that is used again for many values.
  const auto grown = [](const QString& text) {
    QString buffer;
    buffer.reserve(200);
    buffer.append(text);
    return buffer;
  };
  const struct {
    const char* why;
    QString value;
  } cases[] = {
      {"a name in a grown buffer", grown(QStringLiteral("R12"))},
      {"a value in a grown buffer", grown(QStringLiteral("V1000"))},
      {"beyond Latin-1", grown(QStringLiteral("\u00c4\u4e2d"))},
      {"empty in a grown buffer", grown(QString())},
      {"exactly its size", QString(QStringLiteral("GND").constData(), 3)},
      {"null", QString()},
      {"empty and not null", QStringLiteral("")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // Both ways of keeping a text go through the same checks: KeptXmlText directly, and
    // ParseXmlString inside a lambda that is called on the spot.
    for (const auto& [how, kept] : {std::make_pair("kept", KeptXmlText(c.value)),
                                    std::make_pair("as a string", [&] {
                                      QString result;
                                      EXPECT_TRUE(ParseXmlString(c.value, result));
                                      return result;
                                    }())}) {
      SCOPED_TRACE(how);
      EXPECT_EQ(kept, c.value);
      // One character of slack is allowed. A plain copy of a grown buffer would fail here, because
      // a QString copy shares the block of its source with all the room in it.
      EXPECT_LE(kept.capacity(), kept.size() + 1);
      // The two ways differ on null: KeptXmlText passes it on, while ParseXmlString turns it into
      // an empty string that is not null.
      if (std::strcmp(how, "kept") == 0)
        EXPECT_EQ(kept.isNull(), c.value.isNull());
      else
        EXPECT_FALSE(kept.isNull()) << "a value read is never a missing one";
    }
    // ParseXmlName refuses an empty name, so only the filled cases go through it. They are in
    // upper case already and come out unchanged, but still need a block of their own size.
    if (!c.value.isEmpty()) {
      QString name;
      ASSERT_TRUE(ParseXmlName(c.value, name, ncmPlain));
      EXPECT_EQ(name, c.value.toUpper());
      EXPECT_LE(name.capacity(), name.size() + 1);
    }
  }
}

// The flat name table finds each name it was given, under its index, and no other:
// prefixes, case, the empty name and texts beyond Latin-1 included, past several growths.
TEST(XmlNameIndex, FindsEachNameAddedAndNoOther)
{
  cXmlNameIndex index;
  EXPECT_EQ(index.Find(QStringLiteral("E1")), -1) << "an empty table";
  EXPECT_EQ(index.Count(), 0);
  // The null string is a name like any other here and takes index 0.
  QStringList names = {QString(), QStringLiteral("E"), QStringLiteral("\u00c4\u4e2d"), QStringLiteral("GND")};
  std::mt19937 random(7);
  // Each number goes in either as itself or raised by 100000, so the names share their first
  // letter and many of their digits but differ in length.
  for (int i = 1; i <= 5000; ++i)
    names << QStringLiteral("E%1").arg(random() % 2 ? i : i + 100000);
  // Longer than a bucket holds, and ten letters long, the most it holds.
  for (int i = 1; i <= 300; ++i)
    names << QStringLiteral("SIGNAL_WITH_A_LONG_NAME_%1").arg(i)
          << QStringLiteral("TEN_LONG%1").arg(i % 100, 2, 10, QLatin1Char('0'));
  // The ten-letter names are numbered by i % 100 and so come up three times each. With the repeats
  // dropped, the place of a name in the list is the index that Add has to answer, counting up from
  // 0.
  names.removeDuplicates();
  for (int i = 0; i < names.size(); ++i)
    ASSERT_EQ(index.Add(names[i]), i);
  EXPECT_EQ(index.Count(), names.size());
  // Searched only after all have been added, so that a name lost or moved wrongly when the table
  // grew is noticed.
  for (int i = 0; i < names.size(); ++i)
    EXPECT_EQ(index.Find(names[i]), i) << names[i].toStdString();
  // Several of these aim at the limit of ten letters: SIGNAL_WIT is as much of a long name as a
  // bucket holds and must not be taken for the whole, and TEN_LONG001 begins like a stored name
  // but runs one letter past the limit.
  const struct {
    const char* name;
    const char* why;
  } absent[] = {{"e1", "case counts"},     {"E0", "never added"},       {"GN", "a prefix"},
                {"GNDX", "a longer name"}, {"E1000000", "never added"}, {" GND", "a leading space"},
                {"SIGNAL_WITH_A_LONG_NAME_0", "a long name never added"},
                {"SIGNAL_WITH_A_LONG_NAME_1 ", "a long name with one letter more"},
                {"SIGNAL_WIT", "the first ten letters of a long name"}, {"TEN_LONG1", "one letter less"},
                {"TEN_LONG001", "one letter more"}};
  for (const auto& c : absent)
    EXPECT_EQ(index.Find(QLatin1String(c.name)), -1) << c.name << ": " << c.why;
}

TEST(XmlReadContext, ElementTextAndNameTables)
{
  cXmlReadContext context(QStringLiteral("<d><description>a &amp; b</description><next/></d>"));
  context.readNextStartElement();
  context.readNextStartElement();
  // The entity comes back decoded. The reader is left on the end tag of the description, so the
  // next step goes on to the sibling.
  EXPECT_EQ(context.ReadXmlElementText(), QStringLiteral("a & b"));
  EXPECT_TRUE(context.isEndElement());
  context.readNextStartElement();
  EXPECT_EQ(context.name(), QLatin1String("next"));

  // Serves as a recognisable address: the test compares it and does not use it as an object.
  auto* marker = reinterpret_cast<oAny*>(&context);
  // GetNameTable gives access to the table itself and not to a copy, since the insert made through
  // one call is seen by the next.
  context.GetNameTable(xntNets).insert(QStringLiteral("GND"), marker);
  EXPECT_EQ(context.GetNameTable(xntNets).value(QStringLiteral("GND")), marker);
  for (int table = 0; table < xntCount; ++table) {
    const int expected = table == xntNets ? 1 : 0;
    EXPECT_EQ(context.GetNameTable(eXmlNameTable(table)).size(), expected) << table;
  }
}

TEST(XmlFormatters, NumbersBooleansAndKeywords)
{
  // A boolean is true for whatever is not 0, so 4 equals the default 1 and is left out. A default
  // of -1 matches neither a boolean nor a keyword index, so the attribute is written. Reals are
  // rounded to six decimals and lose zeros only after the point, so 100 stays 100. The default is
  // compared with the number and not with its text: 8.0000001 is written although it reads 8.
  static const char* const kStyles[] = {"continuous", "longdash", "shortdash", nullptr};
  struct Case {
    QString text;
    const char* expected;
  } cases[] = {
    {XmlIntAttribute("layer", -16), " layer=\"-16\""},
    {XmlIntAttributeDefault("layer", 1, 1), ""},
    {XmlIntAttributeDefault("layer", 2, 1), " layer=\"2\""},
    {XmlBoolAttribute("locked", 1, 0), " locked=\"yes\""},
    {XmlBoolAttribute("locked", 0, 0), ""},
    {XmlBoolAttribute("locked", 4, 1), ""},
    {XmlBoolAttribute("locked", 0, 1), " locked=\"no\""},
    {XmlBoolAttribute("locked", 0, -1), " locked=\"no\""},
    {XmlEnumAttributeFromTable("style", 1, kStyles, 0), " style=\"longdash\""},
    {XmlEnumAttributeFromTable("style", 0, kStyles, 0), ""},
    {XmlEnumAttributeFromTable("style", 0, kStyles, -1), " style=\"continuous\""},
    {XmlRealAttribute("curve", 50), " curve=\"50\""},
    {XmlRealAttribute("curve", 0.5), " curve=\"0.5\""},
    {XmlRealAttribute("curve", 0), " curve=\"0\""},
    {XmlRealAttribute("curve", -90.1234567), " curve=\"-90.123457\""},
    {XmlRealAttribute("curve", 100), " curve=\"100\""},
    {XmlRealAttributePrecision("v", 2.26, 1), " v=\"2.3\""},
    {XmlRealAttributePrecision("v", 100, 0), " v=\"100\""},
    {XmlRealAttributePrecision("v", 1.5, 3), " v=\"1.5\""},
    {XmlRealAttributeDefault("ratio", 8, 8), ""},
    {XmlRealAttributeDefault("ratio", 8.0000001, 8), " ratio=\"8\""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.text, QLatin1String(c.expected));
}

TEST(XmlFormatters, RotationTexts)
{
  // The low 12 bits are the angle in steps of 360/4096 degrees, so 1024 is 90 and 518 is 45.527,
  // written as 45.5. The bit 0x4000 gives an S and 0x1000 an M, in that order before the R. 0x2000
  // and 0x8000 are not written, so 0x2000 alone yields no attribute, while 0x1000 with the angle 0
  // still gives MR0.
  struct Case {
    uint16_t word;
    const char* text;
  } cases[] = {
    {0, ""},
    {0x2000, ""},
    {1024, " rot=\"R90\""},
    {0x1000 | 1024, " rot=\"MR90\""},
    {0x1000 | 2048, " rot=\"MR180\""},
    {0x1000, " rot=\"MR0\""},
    {0x4000 | 518, " rot=\"SR45.5\""},
    {0x5000 | 512, " rot=\"SMR45\""},
    {1, " rot=\"R0.1\""},
    {4095, " rot=\"R359.9\""},
    // Right angles with every combination of the written flags, and bits not written.
    {0x2000 | 3072, " rot=\"R270\""},
    {0x8000 | 0x1000 | 1024, " rot=\"MR90\""},
    {0x4000 | 2048, " rot=\"SR180\""},
    {0x4000, " rot=\"SR0\""},
    {0x5000 | 3072, " rot=\"SMR270\""},
    {0xA000 | 0x5000 | 1024, " rot=\"SMR90\""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(XmlRotationAttribute("rot", cRotation(c.word)), QLatin1String(c.text)) << c.word;
}

TEST(XmlFormatters, EveryRotationReadsBackWithTheShortestText)
{
  int widened = 0;
  // The four combinations of the two written flags, each with all 4096 angles. The bits 0x2000 and
  // 0x8000 have no place in the text and could not be read back.
  for (uint16_t flags : {0, 0x1000, 0x4000, 0x5000}) {
    for (int angle = 0; angle < 4096; ++angle) {
      const cRotation rotation(uint16_t(flags | angle));
      const QString attribute = XmlRotationAttribute("r", rotation);
      if (rotation.word == 0) {
        EXPECT_TRUE(attribute.isEmpty());
        continue;
      }
      ASSERT_TRUE(attribute.startsWith(QLatin1String(" r=\"")) && attribute.endsWith(QLatin1Char('"')))
        << qPrintable(attribute);
      // Takes off the four characters before the value and the closing quote, five in all.
      const QString text = attribute.mid(4, attribute.size() - 5);
      cRotation back;
      ASSERT_TRUE(ParseRotation(text, back)) << qPrintable(text);
      EXPECT_EQ(back.word, rotation.word) << qPrintable(text);
      // There are 4096 angles but only 3600 texts with one decimal: 4 steps are 0.3516 degrees and
      // 5 steps 0.4395, both 0.4 when rounded. Where the usual text reads back it has to be the
      // one written; elsewhere it needs more decimals.
      const QString usual = FormatRotation(rotation);
      cRotation usualBack;
      if (ParseRotation(usual, usualBack) && usualBack == rotation) {
        EXPECT_EQ(text, usual);
        continue;
      }
      ++widened;
      // One decimal fewer would read back as another angle.
      const int point = text.indexOf(QLatin1Char('.'));
      ASSERT_GT(point, 0) << qPrintable(text);
      const int decimals = text.size() - point - 1;
      ASSERT_GE(decimals, 2) << qPrintable(text);
      // Builds the same text with its flags and one decimal less. If that read back as the same
      // word, the text written would not have been the shortest.
      const QString shorter = text.left(text.indexOf(QLatin1Char('R')) + 1) +
                              QString::asprintf("%.*f", decimals - 1, angle * 360.0 / 4096);
      cRotation shorterBack;
      EXPECT_FALSE(ParseRotation(shorter, shorterBack) && shorterBack == rotation) << qPrintable(text);
    }
  }
  // Without this, a run in which no angle took the longer path would pass without having checked
  // it.
  EXPECT_GT(widened, 0) << "some angles need more than one decimal";
}

TEST(XmlFormatters, StringAttributesAndDefaults)
{
  // An empty default also covers a null value. With no default given, the attribute is written
  // even when it is empty.
  EXPECT_EQ(XmlStringAttribute("name", QString(), QStringLiteral("")), QString());
  EXPECT_EQ(XmlStringAttribute("name", QStringLiteral("")), QStringLiteral(" name=\"\""));
  EXPECT_EQ(XmlStringAttribute("name", QStringLiteral("R1"), QStringLiteral("R1")), QString());
  EXPECT_EQ(XmlStringAttribute("name", QStringLiteral("R2"), QStringLiteral("R1")),
            QStringLiteral(" name=\"R2\""));
  // The apostrophe can stay as it is, because the value stands between double quotes.
  EXPECT_EQ(XmlStringAttribute("value", QStringLiteral("a<b>&\"c\"'")),
            QStringLiteral(" value=\"a&lt;b&gt;&amp;&quot;c&quot;'\""));
}

// Writes the attribute into a document and reads it back as any XML reader would.
QString AttributeRoundTrip(const QString& value, QString* written = nullptr)
{
  const QString attribute = XmlStringAttribute("v", value);
  if (written)
    *written = attribute;
  QXmlStreamReader reader(QStringLiteral("<e%1/>").arg(attribute));
  // A parse error is returned as text, so the caller's comparison fails and shows the reason.
  if (!reader.readNextStartElement())
    return QStringLiteral("<not well-formed: %1>").arg(reader.errorString());
  return reader.attributes().value(QLatin1String("v")).toString();
}

TEST(XmlFormatters, AttributeValuesStayWellFormedAndRoundTrip)
{
  // Dropped characters are reported on stderr. The capture lasts until GetCapturedStderr below and
  // gathers the messages of all three round trips.
  testing::internal::CaptureStderr();
  QString written;
  // An XML reader turns a raw tab or line break inside an attribute value into a space, so these
  // are written as character references to come back unchanged.
  EXPECT_EQ(AttributeRoundTrip(QStringLiteral("a\tb\nc\rd"), &written), QStringLiteral("a\tb\nc\rd"));
  EXPECT_EQ(written, QStringLiteral(" v=\"a&#9;b&#10;c&#13;d\""));
  // XML 1.0 cannot hold these control characters, not even as references. One left in would make a
  // parser refuse the whole document, so they are dropped with a message.
  const QString controls = QStringLiteral("x") + QChar(0x01) + QStringLiteral("y") + QChar(0x1F) +
                           QChar(0x0B) + QStringLiteral("z") + QChar(0);
  EXPECT_EQ(AttributeRoundTrip(controls, &written), QStringLiteral("xyz"));
  EXPECT_EQ(written, QStringLiteral(" v=\"xyz\""));
  // 0x7F is a control character too, but XML allows it, so it has to come back with the rest.
  const QString mixed = QStringLiteral("<\"&'> äö € ") + QChar(0x7F);
  EXPECT_EQ(AttributeRoundTrip(mixed), mixed);
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find("XML write: dropping invalid character #0x1."), std::string::npos);
  EXPECT_NE(errors.find("XML write: dropping invalid character #0x1f."), std::string::npos);
  EXPECT_NE(errors.find("XML write: dropping invalid character #0."), std::string::npos);
}

TEST(XmlFormatters, ElementTextEscaping)
{
  testing::internal::CaptureStderr();
  const QString text = QStringLiteral("if a<b & c>d \"q\"") + QChar(0x01) +
                       QStringLiteral("\tx\ny\r@\u00e4");
  // In element text the quotes, tabs and line breaks stay as they are, unlike in an attribute. The
  // angle brackets and the ampersand are escaped in both.
  EXPECT_EQ(XmlEscapeText(text), QStringLiteral("if a&lt;b &amp; c&gt;d \"q\"\tx\ny\r@\u00e4"));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "XML write: dropping invalid character #0x1.\n");
  // Each entity is replaced once: what &amp;lt; turns into is not read again and does not end up
  // as a bracket.
  EXPECT_EQ(XmlUnescapeText(QStringLiteral("&lt;a&gt; &amp;lt; &amp;")), QStringLiteral("<a> &lt; &"));
}

TEST(XmlWriter, FlagsAliasesAndReset)
{
  QString out;
  cXmlWriter writer(&out, true);
  EXPECT_TRUE(writer.IsSelectionOnly());
  for (int i = 0; i < xoCount; ++i)
    EXPECT_FALSE(writer.Omits(eXmlOmit(i)));
  writer.SetOmit(xoSplines);
  EXPECT_TRUE(writer.Omits(xoSplines));
  EXPECT_FALSE(writer.Omits(xoSpice));
  writer.SetOmitAll();
  for (int i = 0; i < xoCount; ++i)
    EXPECT_TRUE(writer.Omits(eXmlOmit(i)));
  writer.SetUsed(xuLocked);
  EXPECT_TRUE(writer.WasUsed(xuLocked));
  EXPECT_FALSE(writer.WasUsed(xuSpice));

  // An alias belongs to a name and a urn together, so two libraries that are both called rcl can
  // each have their own.
  writer.SetLibraryAlias(QStringLiteral("rcl"), QStringLiteral("urn:a"), QStringLiteral("rcl"));
  writer.SetLibraryAlias(QStringLiteral("rcl"), QStringLiteral("urn:b"), QStringLiteral("rcl@1"));
  EXPECT_EQ(writer.GetLibraryAlias(QStringLiteral("rcl"), QStringLiteral("urn:b")), QStringLiteral("rcl@1"));
  EXPECT_TRUE(writer.GetLibraryAlias(QStringLiteral("rcl"), QStringLiteral("urn:c")).isNull());
  EXPECT_TRUE(writer.IsLibraryAliasTaken(QStringLiteral("rcl@1")));
  EXPECT_FALSE(writer.IsLibraryAliasTaken(QStringLiteral("rcl@2")));
  // Setting an alias for a pair that has one replaces it, and the old alias is free again.
  writer.SetLibraryAlias(QStringLiteral("rcl"), QStringLiteral("urn:b"), QStringLiteral("rcl@2"));
  EXPECT_FALSE(writer.IsLibraryAliasTaken(QStringLiteral("rcl@1")));

  // Clears the omissions, the uses and the aliases but not the selection mode, which was given to
  // the constructor. The writer can go on being used, as the lines below do.
  writer.Reset();
  EXPECT_TRUE(writer.IsSelectionOnly());
  EXPECT_FALSE(writer.Omits(xoSplines));
  EXPECT_FALSE(writer.WasUsed(xuLocked));
  EXPECT_FALSE(writer.IsLibraryAliasTaken(QStringLiteral("rcl@2")));

  // The formatters bring their own leading space, so nothing is put between the parts.
  writer << "<wire" << m2s("x1", 320000) << XmlIntAttribute("layer", 1) << "/>\n";
  writer.flush();
  EXPECT_EQ(out, QStringLiteral("<wire x1=\"1\" layer=\"1\"/>\n"));
}

TEST(XmlWriter, WritesToADevice)
{
  QBuffer buffer;
  buffer.open(QIODevice::ReadWrite);
  {
    // The inner block ends the life of the writer, whose destructor flushes what the stream still
    // holds. The buffer is complete only after that.
    cXmlWriter writer(&buffer);
    writer.setCodec("UTF-8");
    writer << "<t>" << XmlEscapeText(QStringLiteral("ä<")) << "</t>\n";
  }
  EXPECT_EQ(buffer.data(), QByteArray("<t>\xc3\xa4&lt;</t>\n"));
}

// A groupable leaf, and a group that the group references accept.
class tGroupMember : public TestObjects::tItem {
public:
  using tItem::tItem;
  bool IsGroupableType() const override { return true; }
};

class tGroup : public TestObjects::tItem {
public:
  using tItem::tItem;
  const oBaseGroup* ToBaseGroup() const override { return reinterpret_cast<const oBaseGroup*>(this); }
  oBaseGroup* ToBaseGroup() override { return reinterpret_cast<oBaseGroup*>(this); }
};

TEST(XmlFormatters, GroupReferences)
{
  tGroupMember member(QStringLiteral("R1"));
  EXPECT_EQ(XmlGroupRefsAttribute("grouprefs", QStringLiteral(" "), &member), QString());
  tGroup b(QStringLiteral("B")), a(QStringLiteral("A")), a10(QStringLiteral("A10")), a2(QStringLiteral("A2&"));
  // Inserted out of order to show that the names are written sorted, with the numbers in them
  // compared by value: A2 comes before A10.
  for (tGroup* group : {&b, &a10, &a, &a2})
    ASSERT_TRUE(member.InsertToGroupsList(group));
  EXPECT_EQ(XmlGroupRefsAttribute("grouprefs", QStringLiteral(" "), &member),
            QStringLiteral(" grouprefs=\"A A2&amp; A10 B\""));
  // Of the separator text only the first character goes between the names.
  EXPECT_EQ(XmlGroupRefsAttribute("g", QStringLiteral(",;"), &member), QStringLiteral(" g=\"A,A2&amp;,A10,B\""));
  member.TakeFromGroupsList(&a10);
  member.TakeFromGroupsList(&a2);
  member.TakeFromGroupsList(&b);
  EXPECT_EQ(XmlGroupRefsAttribute("grouprefs", QStringLiteral(" "), &member), QStringLiteral(" grouprefs=\"A\""));
}

TEST(XmlWriter, SelectionOnlyWritingSkipsUnselectedObjects)
{
  // For an object that is not placed, any one of the bits 0x1, 0x2, 0x8, 0x400 and 0x800 is enough
  // to be written. For a placed one 0x400 alone does not count, so 0xC00 gets through by its
  // 0x800.
  struct Case {
    uint32_t flags;
    bool skipped;        // not placed
    bool skippedPlaced;  // elements, part and module instances
  } cases[] = {
    {0x000, true, true},    {0x001, false, false}, {0x002, false, false}, {0x008, false, false},
    {0x010, true, true},    {0x0F0, true, true},   {0x100, true, true},   {0x200, true, true},
    {0x400, false, true},   {0x800, false, false}, {0x1000, true, true},  {0xC00, false, false},
  };
  QString out;
  cXmlWriter all(&out);
  cXmlWriter selection(&out, true);
  for (const Case& c : cases) {
    TestObjects::tItem item;
    item.SetFlags(c.flags);
    // A writer that is not limited to the selection skips none of them, whatever their flags.
    EXPECT_FALSE(XmlWriterSkipsObject(all, &item, false));
    EXPECT_FALSE(XmlWriterSkipsObject(all, &item, true));
    EXPECT_EQ(XmlWriterSkipsObject(selection, &item, false), c.skipped) << std::hex << c.flags;
    EXPECT_EQ(XmlWriterSkipsObject(selection, &item, true), c.skippedPlaced) << std::hex << c.flags;
  }
}

}  // namespace parsexml_test
