// Text helpers shared by the whole program: script quoting, HTML texts, natural
// order of names, name counters, keyword tables, tolerant numbers and the repair of
// texts that mix UTF-8 and Latin-1 bytes.
#pragma once

#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>

QString QuoteForScript(const QString& text);
QString UnquoteScriptString(const QString& text);
// The line breaks of a text given to TEXT or DESCRIPTION: a backslash and an "n" make a
// line break. A run of backslashes right before an "n" stands for half as many
// backslashes, an odd run's last one making the line break with the "n"; backslashes
// anywhere else are kept as they are, so that paths such as C:\dir need no doubling.
QString UnescapeScriptLineBreaks(const QString& text);
// The form that UnescapeScriptLineBreaks reads back as the text: every line break as a
// backslash and an "n", followed by continuation, and the backslashes that stand right
// before an "n" or a line break doubled.
QString EscapeScriptLineBreaks(const QString& text, const QString& continuation = QString());

// The decimal digits of a number without its sign, at least 1: the integer digits a
// coordinate format of an output file must hold.
int DecimalDigitCount(int64_t value);

QString EscapeHtml(const QString& text);
QString StripHtmlTags(const QString& text);
QString DecodeHtmlEntities(const QString& text);
// The first line that still holds text once tags are stripped and entities decoded;
// an empty, non-null text when there is none.
QString GetFirstPlainTextLine(const QString& richText);

// Keys compare with plain string comparison such that R2 < R10 < R010.
QString MakeNaturalSortKey(const QString& text);
int CompareNatural(const QString& a, const QString& b);
QStringList SortNaturally(const QStringList& list);
QStringList SortNaturallyUnique(const QStringList& list);

QString MakeUniqueNameSuffix(const QString& name);
QString AddToTrailingNumber(const QString& text, int delta);
QString FormatStringListShort(const QStringList& list, int limit);

// Keyword tables: arrays of Latin-1 C strings closed by a null pointer. Lookups ignore
// case and return the index of the first match, -1 when none matches.
int FindStringInTable(const char* const* table, const QString& text);
int FindStringInTablePrefix(const char* const* table, const QString& text);

// Decimal point first, then the process's default locale (a decimal comma, say).
double ParseDouble(const QString& text, bool* ok = nullptr);
QString ToUpperAscii(const QString& text);

// Feeds bytes one at a time and hands back text as soon as a character is complete:
// valid UTF-8 sequences of 2 to 4 bytes become one character, every other byte is
// taken as Latin-1. The standard decoder drops a byte-order mark (U+FEFF) as the
// header of what it decodes, and so does this one unless told to keep the character.
class Utf8ByteDecoder {
public:
  explicit Utf8ByteDecoder(bool keepByteOrderMarks = false) : keepMarks(keepByteOrderMarks) {}
  // The text completed by this byte, or a null text while a sequence is still open.
  QString PutByte(uint8_t byte);
  // The bytes of an unfinished sequence as Latin-1; empty when none is open.
  QString Flush();

private:
  char buffer[8] = {};
  int32_t count = 0;
  int32_t expected = 0;
  bool keepMarks = false;
};

// The argument's characters are bytes (U+0000..U+00FF). A text that is edited and
// written back keeps its byte-order marks as the characters they are.
QString DecodeMixedUtf8(const QString& bytes, bool keepByteOrderMarks = false);
QString DecodeMixedUtf8(const char* bytes);

// In-place helpers for 8-bit C strings in caller-owned buffers that are large enough.
void TrimTrailingSpaces(char* text);
void AppendCharToCString(char* text, char c);
char* AppendCString(char* text, const char* tail);
char* CopyCString(char* destination, const char* source);
// size counts the terminating NUL and must be at least 1.
char* CopyCStringBounded(char* destination, const char* source, size_t size);
