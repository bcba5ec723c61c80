/*
 * Checks the text helpers declared in texttools.h with GoogleTest, mostly by running tables of
 * inputs and expected results through them. Functions that undo each other share a table, so each
 * row is checked in both directions. The tests build their own data and can run in any order. The
 * one process-wide state they change is the default QLocale, which a small scope object puts back
 * to the C locale. Failure messages usually carry the input, since one assertion serves many rows.
 */
#include "texttools.h"

#include <QLocale>
#include <gtest/gtest.h>
#include <cstring>

namespace {
// Texts of single bytes given in hexadecimal, for the decoder cases.
QString TextTestBytes(std::initializer_list<int> bytes)
{
  // Each byte becomes one character from U+0000 to U+00FF, so {0xC3, 0xA4} gives a text of two
  // characters, not one decoded letter. toLatin1() can therefore turn the text back into the same
  // bytes.
  QString text;
  for (int b : bytes)
    text += QChar(ushort(b));
  return text;
}

// Sets the default locale for as long as the object lives. The destructor sets the C locale, not
// the one that was active before, so nested objects would not restore each other.
struct TextTestLocale {
  explicit TextTestLocale(const QLocale& locale) { QLocale::setDefault(locale); }
  ~TextTestLocale() { QLocale::setDefault(QLocale::c()); }
};
}  // namespace

TEST(TextTools, ScriptQuoting)
{
  // Inner quotes are doubled and one pair is put around the result: two quotes become four, and
  // six with the outer pair.
  const struct {
    QString plain, quoted;
  } cases[] = {
      {QStringLiteral(""), QStringLiteral("''")},
      {QStringLiteral("a'b"), QStringLiteral("'a''b'")},
      {QStringLiteral("R1"), QStringLiteral("'R1'")},
      {QStringLiteral("''"), QStringLiteral("''''''")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(QuoteForScript(c.plain), c.quoted) << c.plain.toStdString();
    EXPECT_EQ(UnquoteScriptString(c.quoted), c.plain) << c.quoted.toStdString();
  }
  // A lone quote cannot serve as both the opening and the closing one; the result is empty.
  // QString's == treats null and empty as equal, so the next line needs isNull() to tell that ''
  // gives an empty text that is not null.
  EXPECT_EQ(UnquoteScriptString(QStringLiteral("'")), QString());
  EXPECT_FALSE(UnquoteScriptString(QStringLiteral("''")).isNull());
  // With a quote on one side only, the text counts as unquoted and comes back unchanged, quote
  // included.
  EXPECT_EQ(UnquoteScriptString(QStringLiteral("'abc")), QStringLiteral("'abc"));
  EXPECT_EQ(UnquoteScriptString(QStringLiteral("abc'")), QStringLiteral("abc'"));
}

// The written form of a text for TEXT and DESCRIPTION and what it reads back as: every
// text comes back as it was, paths keep their single backslashes, and only the
// backslashes before an "n" or a line break are doubled.
TEST(TextTools, ScriptLineBreaksReadBackAsWritten)
{
  // C++ escaping doubles every backslash here. The row for "end", a backslash, a line break and
  // "next" is written as "end", three backslashes, "nnext": two for the doubled backslash, then
  // one with the "n" for the break.
  const struct {
    QString text, written;
  } cases[] = {
      {QStringLiteral("plain"), QStringLiteral("plain")},
      {QStringLiteral("two\nlines"), QStringLiteral("two\\nlines")},
      {QStringLiteral("C:\\new"), QStringLiteral("C:\\\\new")},
      {QStringLiteral("C:\\new\\nets"), QStringLiteral("C:\\\\new\\\\nets")},
      {QStringLiteral("C:\\dir\\sub"), QStringLiteral("C:\\dir\\sub")},
      {QStringLiteral("a \\\\ pair"), QStringLiteral("a \\\\ pair")},
      {QStringLiteral("\\\\n"), QStringLiteral("\\\\\\\\n")},
      {QStringLiteral("end\\\nnext"), QStringLiteral("end\\\\\\nnext")},
      {QStringLiteral("end\\\\\n"), QStringLiteral("end\\\\\\\\\\n")},
      {QStringLiteral("\n\n\\"), QStringLiteral("\\n\\n\\")},
      {QStringLiteral("\\"), QStringLiteral("\\")},
      {QStringLiteral("N\\N"), QStringLiteral("N\\N")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EscapeScriptLineBreaks(c.text), c.written) << c.text.toStdString();
    EXPECT_EQ(UnescapeScriptLineBreaks(c.written), c.text) << c.written.toStdString();
    // The continuation after each line break is the script's to remove.
    QString continued = EscapeScriptLineBreaks(c.text, QStringLiteral("\\\n"));
    // Escaping leaves no real line break in the text, so the only ones in it come from the
    // continuation, and remove() takes out nothing else. "two\nlines" loses just the backslash and
    // line break inserted after the written break.
    EXPECT_EQ(UnescapeScriptLineBreaks(continued.remove(QStringLiteral("\\\n"))), c.text) << c.text.toStdString();
  }
  // As typed: one backslash and an "n" is a line break, two are a backslash and an "n",
  // three a backslash and a line break.
  EXPECT_EQ(UnescapeScriptLineBreaks(QStringLiteral("A\\nB")), QStringLiteral("A\nB"));
  EXPECT_EQ(UnescapeScriptLineBreaks(QStringLiteral("A\\\\nB")), QStringLiteral("A\\nB"));
  EXPECT_EQ(UnescapeScriptLineBreaks(QStringLiteral("A\\\\\\nB")), QStringLiteral("A\\\nB"));
}

TEST(TextTools, HtmlTexts)
{
  EXPECT_EQ(EscapeHtml(QStringLiteral("a<b & \"c\">")), QStringLiteral("a&lt;b &amp; &quot;c&quot;&gt;"));
  EXPECT_EQ(StripHtmlTags(QStringLiteral("<b>bold</b> and <a href=x>link</a>")), QStringLiteral("bold and link"));
  // A "<" with no ">" after it is not a tag and stays.
  EXPECT_EQ(StripHtmlTags(QStringLiteral("a < b")), QStringLiteral("a < b"));
  EXPECT_EQ(StripHtmlTags(QStringLiteral("<B>x</B>")), QStringLiteral("x"));

  // Decoding is a single pass: "&amp;lt;" gives "&lt;" and not "<". Names are case-sensitive, so
  // "&AUML;" stays as it is, and so does a numeric reference such as "&#228;". Some symbols turn
  // into plain ASCII, for example "&deg;" into "o".
  const struct {
    const char* in;
    QString out;
  } entities[] = {
      {"&amp;amp;", QStringLiteral("&amp;")},
      {"&amp;lt;", QStringLiteral("&lt;")},
      {"&AUML;", QStringLiteral("&AUML;")},
      {"&#228;", QStringLiteral("&#228;")},
      {"&auml;&Auml;&ouml;&Ouml;&uuml;&Uuml;&szlig;", QStringLiteral("\u00e4\u00c4\u00f6\u00d6\u00fc\u00dc\u00df")},
      {"a&nbsp;b", QStringLiteral("a b")},
      {"&lt;b&gt;", QStringLiteral("<b>")},
      {"&copy; 5&deg; 3&micro;m &plusmn;1", QStringLiteral("(c) 5o 3um +/-1")},
      {"&quot;q&quot;", QStringLiteral("\"q\"")},
  };
  for (const auto& c : entities)
    EXPECT_EQ(DecodeHtmlEntities(QString::fromLatin1(c.in)), c.out) << c.in;
}

TEST(TextTools, FirstPlainTextLine)
{
  // The order of steps shows in the results. Lines are split before tags are removed, so a tag
  // broken over two lines leaves "<b". Entities are decoded after tag removal, so "&lt;b&gt;"
  // survives as "<b>". Lines with nothing left but white space are skipped.
  const struct {
    QString rich, first;
  } cases[] = {
      {QStringLiteral("<h1></h1>\n<b>Amplifier</b> board\nsecond"), QStringLiteral("Amplifier board")},
      {QStringLiteral("<p>\n&lt;b&gt; kept"), QStringLiteral("<b> kept")},
      {QStringLiteral("  \r\n\t<br>  \n  text\r"), QStringLiteral("text")},
      {QStringLiteral("<b\n>x"), QStringLiteral("<b")},
  };
  for (const auto& c : cases)
    EXPECT_EQ(GetFirstPlainTextLine(c.rich), c.first) << c.rich.toStdString();
  // When no line has any text the result is empty but not null, which callers can tell apart only
  // through isNull().
  const QString none = GetFirstPlainTextLine(QStringLiteral("<p> </p>\n  <br/>\n"));
  EXPECT_TRUE(none.isEmpty());
  EXPECT_FALSE(none.isNull());
}

TEST(TextTools, NaturalSortKeys)
{
  EXPECT_EQ(MakeNaturalSortKey(QStringLiteral("abc")), QStringLiteral("abc"));
  // Each run of digits is padded to ten places so that plain text order matches number order.
  // After a character 1 follows one letter per run for its original length, A for one digit, B for
  // two. That keeps "R2" and "R02" apart although both pad to the same digits. A text without
  // digits gets no suffix.
  EXPECT_EQ(MakeNaturalSortKey(QStringLiteral("R2")), QStringLiteral("R0000000002") + QChar(1) + QLatin1Char('A'));
  EXPECT_EQ(MakeNaturalSortKey(QStringLiteral("a12b345")),
            QStringLiteral("a0000000012b0000000345") + QChar(1) + QStringLiteral("BC"));
  // Ten digits and more are copied without zeros; never shortened.
  EXPECT_EQ(MakeNaturalSortKey(QStringLiteral("x12345678901")),
            QStringLiteral("x12345678901") + QChar(1) + QLatin1Char('K'));

  // Equal numbers are ordered by their written length, "R2" before "R02". Letters compare by
  // character code, so "a" comes after "B".
  const struct {
    const char *a, *b;
    int sign;
  } order[] = {
      {"R2", "R10", -1}, {"R2", "R02", -1}, {"R10", "R9", 1}, {"Pad.9", "Pad.10", -1},
      {"a", "a", 0},     {"a", "B", 1},     {"x1y2", "x1y10", -1},
  };
  for (const auto& c : order) {
    const int result = CompareNatural(QString::fromLatin1(c.a), QString::fromLatin1(c.b));
    // Only the sign of the result is checked; its size is left open.
    EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.a << " vs " << c.b;
  }
}

TEST(TextTools, NaturalSorting)
{
  const QStringList input{QStringLiteral("x10"), QStringLiteral("x9"), QStringLiteral("x9")};
  EXPECT_EQ(SortNaturally(input), (QStringList{QStringLiteral("x9"), QStringLiteral("x9"), QStringLiteral("x10")}));
  EXPECT_EQ(SortNaturallyUnique(input), (QStringList{QStringLiteral("x9"), QStringLiteral("x10")}));
  EXPECT_TRUE(SortNaturally(QStringList()).isEmpty());

  const QStringList pads{QStringLiteral("Pad.10"), QStringLiteral("Pad.9"), QStringLiteral("Pad.1"),
                         QStringLiteral("Pad.10")};
  EXPECT_EQ(SortNaturally(pads), (QStringList{QStringLiteral("Pad.1"), QStringLiteral("Pad.9"),
                                             QStringLiteral("Pad.10"), QStringLiteral("Pad.10")}));
}

TEST(TextTools, NameCountersAndShortLists)
{
  // Only a whole number after the last "@" is counted up: "A@1@9" gives "A@1@10", while "A@x" gets
  // a new "@1". Spaces around the number are accepted and dropped. A name must stand before the
  // "@", hence "@3@1". The last row steps past the largest 32-bit int without wrapping.
  const struct {
    const char *in, *out;
  } suffix[] = {
      {"A", "A@1"}, {"A@1", "A@2"}, {"A@x", "A@x@1"}, {"@3", "@3@1"}, {"A@", "A@@1"},
      {"A@ 7 ", "A@8"}, {"A@-2", "A@-1"}, {"A@1@9", "A@1@10"}, {"A@2147483647", "A@2147483648"},
  };
  for (const auto& c : suffix)
    EXPECT_EQ(MakeUniqueNameSuffix(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;

  // Leading zeros are lost, so "R007" plus 1 is "R8". Without digits at the end the number counts
  // as 0: "C1x" plus 2 gives "C1x2", with the inner 1 untouched.
  const struct {
    const char* in;
    int delta;
    const char* out;
  } trailing[] = {
      {"R007", 1, "R8"}, {"R", 1, "R1"}, {"R9", -10, "R-1"}, {"12", 3, "15"}, {"", 0, "0"}, {"C1x", 2, "C1x2"},
  };
  for (const auto& c : trailing)
    EXPECT_EQ(AddToTrailingNumber(QString::fromLatin1(c.in), c.delta), QString::fromLatin1(c.out)) << c.in;

  const QStringList abc{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
  // The limit counts the entries shown, and the dots appear only if some are left out: limit 2 of
  // three entries gives "a, b, ...", limit 3 gives all. A negative limit means no limit.
  const struct {
    int limit;
    const char* out;
  } lists[] = {{2, "a, b, ..."}, {0, "..."}, {1, "a, ..."}, {3, "a, b, c"}, {7, "a, b, c"}, {-1, "a, b, c"}};
  for (const auto& c : lists)
    EXPECT_EQ(FormatStringListShort(abc, c.limit), QString::fromLatin1(c.out)) << c.limit;
  EXPECT_EQ(FormatStringListShort(QStringList(), 0), QString());
}

TEST(TextTools, KeywordTables)
{
  // Tables end with a null pointer, and their order matters: a prefix search returns the first
  // entry that starts with the text. "l" is therefore 2 as an exact match but 0 as a prefix,
  // because "LAYER" comes first. An empty text is a prefix of the first entry.
  static const char* const table[] = {"LAYER", "LABEL", "L", "\xc4nderung", nullptr};
  static const char* const empty[] = {nullptr};
  const struct {
    const char* text;
    int exact, prefix;
  } cases[] = {
      {"LA", -1, 0},       {"la", -1, 0},     {"lab", -1, 1},   {"label", 1, 1}, {"LABELS", -1, -1},
      {"l", 2, 0},         {"", -1, 0},       {"x", -1, -1},    {"layer", 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FindStringInTable(table, QString::fromLatin1(c.text)), c.exact) << c.text;
    EXPECT_EQ(FindStringInTablePrefix(table, QString::fromLatin1(c.text)), c.prefix) << c.text;
  }
  // Entries are Latin-1 and compared with Unicode upper case.
  EXPECT_EQ(FindStringInTable(table, QStringLiteral("\u00e4NDERUNG")), 3);
  // Even the empty text finds nothing when the terminator is the first element.
  EXPECT_EQ(FindStringInTablePrefix(empty, QString()), -1);
  EXPECT_EQ(FindStringInTable(empty, QStringLiteral("x")), -1);
}

TEST(TextTools, ParseDoubleTriesDecimalPointThenDefaultLocale)
{
  const struct {
    QLocale locale;
    const char* text;
    double value;
    bool ok;
  } cases[] = {
      {QLocale::c(), "1.5", 1.5, true},
      {QLocale::c(), " 2.25 ", 2.25, true},
      {QLocale::c(), "1,5", 0.0, false},
      {QLocale::c(), "abc", 0.0, false},
      {QLocale(QLocale::German, QLocale::Germany), "1.5", 1.5, true},
      {QLocale(QLocale::German, QLocale::Germany), "1,5", 1.5, true},
      {QLocale(QLocale::German, QLocale::Germany), "x", 0.0, false},
  };
  for (const auto& c : cases) {
    // Must stay alive over both calls below, since ParseDouble reads the default locale.
    TextTestLocale locale(c.locale);
    // Starts with the opposite of the expected value, so the check fails if ParseDouble does not
    // write to it.
    bool ok = !c.ok;
    EXPECT_DOUBLE_EQ(ParseDouble(QString::fromLatin1(c.text), &ok), c.value) << c.text;
    EXPECT_EQ(ok, c.ok) << c.text;
    EXPECT_DOUBLE_EQ(ParseDouble(QString::fromLatin1(c.text)), c.value) << c.text;
  }
}

TEST(TextTools, UpperCaseAscii)
{
  // Only a to z change; other letters keep their case.
  EXPECT_EQ(ToUpperAscii(QStringLiteral("\u00e4b")), QStringLiteral("\u00e4B"));
  EXPECT_EQ(ToUpperAscii(QStringLiteral("gnd-1z")), QStringLiteral("GND-1Z"));
  // The whole length is processed; a zero character inside does not end the text.
  const QString withNul = QStringLiteral("ab") + QChar(0) + QStringLiteral("cd");
  EXPECT_EQ(ToUpperAscii(withNul), QStringLiteral("AB") + QChar(0) + QStringLiteral("cd"));
  // Nothing to change: the same shared text comes back, not a copy.
  const QString upper = QStringLiteral("ABC\u00e4");
  EXPECT_EQ(ToUpperAscii(upper).constData(), upper.constData());
}

TEST(TextTools, MixedUtf8Repair)
{
  // Valid sequences are decoded and stray bytes become the character of the same code. A byte that
  // breaks a sequence is not tried as the start of a new one: C3 C3 A4 stays three characters. C0
  // 80 has the form of a sequence but is not valid UTF-8, so it gives replacement characters.
  const struct {
    QString bytes, text;
  } cases[] = {
      {TextTestBytes({0xC3, 0xA4}), QStringLiteral("\u00e4")},
      {TextTestBytes({0xC3, 0x41}), QStringLiteral("\u00c3A")},
      {TextTestBytes({0x61, 0xC3}), QStringLiteral("a\u00c3")},
      {TextTestBytes({0xE2, 0x82, 0xAC}), QStringLiteral("\u20ac")},
      {TextTestBytes({0x80}), QStringLiteral("\u0080")},
      {TextTestBytes({0xC3, 0xC3, 0xA4}), QStringLiteral("\u00c3\u00c3\u00a4")},
      {TextTestBytes({0xF0, 0x9F, 0x98, 0x80}), QString::fromUtf8("\xF0\x9F\x98\x80")},
      {TextTestBytes({0xE2, 0x82}), QStringLiteral("\u00e2\u0082")},
      {TextTestBytes({0xFF, 0x41}), QStringLiteral("\u00ffA")},
      {TextTestBytes({0xC0, 0x80}), QString(QChar::ReplacementCharacter) + QChar(QChar::ReplacementCharacter)},
      {QStringLiteral("plain"), QStringLiteral("plain")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DecodeMixedUtf8(c.bytes), c.text) << c.bytes.toStdString();
    // The same bytes again through the char pointer overload; no row holds a zero byte that would
    // end them early.
    const QByteArray raw = c.bytes.toLatin1();
    EXPECT_EQ(DecodeMixedUtf8(raw.constData()), c.text);
  }

  // A byte-order mark is dropped as by the standard decoder, or kept when asked for a
  // text that is written back.
  const QString marked = TextTestBytes({0x61, 0xEF, 0xBB, 0xBF, 0x62, 0xEF, 0xBB});
  EXPECT_EQ(DecodeMixedUtf8(marked), QStringLiteral("ab\u00ef\u00bb"));
  EXPECT_EQ(DecodeMixedUtf8(marked, true), QStringLiteral("a\ufeffb\u00ef\u00bb"));

  // PutByte returns a null text while a sequence is incomplete. Flush hands out the waiting bytes
  // as single characters and clears them, so a second call gives nothing and the next byte starts
  // afresh.
  Utf8ByteDecoder decoder;
  EXPECT_TRUE(decoder.PutByte(0xE2).isNull());
  EXPECT_TRUE(decoder.PutByte(0x82).isNull());
  EXPECT_EQ(decoder.Flush(), QStringLiteral("\u00e2\u0082"));
  EXPECT_EQ(decoder.Flush(), QString());
  EXPECT_EQ(decoder.PutByte('x'), QStringLiteral("x"));
}

TEST(TextTools, CStringHelpers)
{
  // The buffer carries over from step to step, so the order of the calls below matters.
  char buffer[32];
  std::strcpy(buffer, "abc \t  ");
  // Only spaces are trimmed; the tab stops it, and the space before the tab stays.
  TrimTrailingSpaces(buffer);
  EXPECT_STREQ(buffer, "abc \t");

  std::strcpy(buffer, "ab");
  AppendCharToCString(buffer, 'c');
  EXPECT_STREQ(buffer, "abc");
  AppendCharToCString(buffer, '\0');
  EXPECT_STREQ(buffer, "abc");

  // The returned pointer is at the terminator, where a further append could go on without
  // searching for the end.
  char* end = AppendCString(buffer, "de");
  EXPECT_STREQ(buffer, "abcde");
  EXPECT_EQ(end, buffer + 5);
  EXPECT_EQ(*end, '\0');

  end = CopyCString(buffer, "xy");
  EXPECT_STREQ(buffer, "xy");
  EXPECT_EQ(end, buffer + 2);

  // The filler shows how far the bounded copy writes. The size 4 includes the terminator: three
  // letters, a zero at index 3, and index 4 untouched. Unlike CopyCString, it returns the start of
  // the buffer.
  std::memset(buffer, 'z', sizeof buffer);
  EXPECT_EQ(CopyCStringBounded(buffer, "hello", 4), buffer);
  EXPECT_STREQ(buffer, "hel");
  EXPECT_EQ(buffer[4], 'z');
  // Size 1 leaves room for the terminator only.
  CopyCStringBounded(buffer, "hello", 1);
  EXPECT_STREQ(buffer, "");
  CopyCStringBounded(buffer, "hi", 10);
  EXPECT_STREQ(buffer, "hi");
}
