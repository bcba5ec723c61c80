#include "texttools.h"

#include <QLocale>
#include <QRegularExpression>
#include <cstring>
#include <map>

QString QuoteForScript(const QString& text)
{
  QString quoted = text;
  quoted.replace(QLatin1Char('\''), QLatin1String("''"));
  return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString UnquoteScriptString(const QString& text)
{
  if (!text.startsWith(QLatin1Char('\'')) || !text.endsWith(QLatin1Char('\'')))
    return text;
  // A lone quote is both the opening and the closing one.
  QString inner = text.length() < 2 ? QString() : text.mid(1, text.length() - 2);
  inner.replace(QLatin1String("''"), QLatin1String("'"));
  return inner.isNull() ? QStringLiteral("") : inner;
}

QString UnescapeScriptLineBreaks(const QString& text)
{
  QString result;
  result.reserve(text.size());
  for (int i = 0; i < text.size();) {
    if (text.at(i) != QLatin1Char('\\')) {
      result += text.at(i++);
      continue;
    }
    int end = i;
    while (end < text.size() && text.at(end) == QLatin1Char('\\'))
      ++end;
    const int run = end - i;
    if (end < text.size() && text.at(end) == QLatin1Char('n')) {
      result += QString(run / 2, QLatin1Char('\\'));
      result += run % 2 ? QLatin1Char('\n') : QLatin1Char('n');
      ++end;
    } else {
      result += text.midRef(i, run);
    }
    i = end;
  }
  return result;
}

QString EscapeScriptLineBreaks(const QString& text, const QString& continuation)
{
  QString result;
  result.reserve(text.size() + 8);
  for (int i = 0; i < text.size();) {
    const QChar c = text.at(i);
    if (c == QLatin1Char('\n')) {
      result += QLatin1String("\\n");
      result += continuation;
      ++i;
    } else if (c == QLatin1Char('\\')) {
      int end = i;
      while (end < text.size() && text.at(end) == QLatin1Char('\\'))
        ++end;
      const bool beforeN =
          end < text.size() && (text.at(end) == QLatin1Char('n') || text.at(end) == QLatin1Char('\n'));
      result += QString((end - i) * (beforeN ? 2 : 1), QLatin1Char('\\'));
      i = end;
    } else {
      result += c;
      ++i;
    }
  }
  return result;
}

QString EscapeHtml(const QString& text)
{
  return text.toHtmlEscaped();
}

QString StripHtmlTags(const QString& text)
{
  static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
  QString plain = text;
  return plain.remove(tag);
}

QString DecodeHtmlEntities(const QString& text)
{
  // Order matters: "&amp;" last, so that "&amp;lt;" ends as "&lt;".
  static const struct {
    const char* entity;
    const char16_t* replacement;
  } entities[] = {
      {"&auml;", u"\u00e4"}, {"&Auml;", u"\u00c4"}, {"&ouml;", u"\u00f6"}, {"&Ouml;", u"\u00d6"},
      {"&uuml;", u"\u00fc"}, {"&Uuml;", u"\u00dc"}, {"&szlig;", u"\u00df"}, {"&nbsp;", u" "},
      {"&lt;", u"<"},        {"&gt;", u">"},        {"&copy;", u"(c)"},    {"&deg;", u"o"},
      {"&micro;", u"u"},     {"&plusmn;", u"+/-"},  {"&quot;", u"\""},     {"&amp;", u"&"},
  };
  QString decoded = text;
  for (const auto& e : entities)
    decoded.replace(QLatin1String(e.entity), QString::fromUtf16(e.replacement));
  return decoded;
}

QString GetFirstPlainTextLine(const QString& richText)
{
  for (const QString& line : richText.split(QLatin1Char('\n'))) {
    const QString plain = DecodeHtmlEntities(StripHtmlTags(line)).trimmed();
    if (!plain.isEmpty())
      return plain;
  }
  return QStringLiteral("");
}

QString MakeNaturalSortKey(const QString& text)
{
  QString key;
  QString runLengths;
  key.reserve(text.length() + 16);
  for (int i = 0; i < text.length();) {
    if (!text[i].isDigit()) {
      key += text[i++];
      continue;
    }
    int end = i;
    while (end < text.length() && text[end].isDigit())
      ++end;
    const int length = end - i;
    // Zeros in front make runs of up to ten digits compare by value; the lengths at
    // the end make a shorter original (R2) sort before a zero-padded one (R02).
    if (length < 10)
      key += QString(10 - length, QLatin1Char('0'));
    key += text.midRef(i, length);
    runLengths += QChar(ushort(0x40 + length));
    i = end;
  }
  if (!runLengths.isEmpty())
    key += QChar(ushort(1)) + runLengths;
  return key;
}

int CompareNatural(const QString& a, const QString& b)
{
  return QString::compare(MakeNaturalSortKey(a), MakeNaturalSortKey(b), Qt::CaseSensitive);
}

namespace TextTools {
template <class Map>
QStringList ValuesInKeyOrder(const Map& sorted)
{
  QStringList result;
  result.reserve(int(sorted.size()));
  for (const auto& item : sorted)
    result << item.second;
  return result;
}
}  // namespace TextTools

QStringList SortNaturally(const QStringList& list)
{
  std::multimap<QString, QString> sorted;
  for (const QString& entry : list) {
    const QString key = MakeNaturalSortKey(entry);
    // Equal keys: the entry that came later goes first.
    sorted.emplace_hint(sorted.lower_bound(key), key, entry);
  }
  return TextTools::ValuesInKeyOrder(sorted);
}

QStringList SortNaturallyUnique(const QStringList& list)
{
  std::map<QString, QString> sorted;
  for (const QString& entry : list)
    sorted[MakeNaturalSortKey(entry)] = entry;
  return TextTools::ValuesInKeyOrder(sorted);
}

QString MakeUniqueNameSuffix(const QString& name)
{
  const int at = name.lastIndexOf(QLatin1Char('@'));
  if (at > 0) {
    bool ok = false;
    const qlonglong counter = name.mid(at + 1).toLongLong(&ok);
    if (ok)
      return name.left(at + 1) + QString::number(counter + 1);
  }
  return name + QLatin1String("@1");
}

QString AddToTrailingNumber(const QString& text, int delta)
{
  int start = text.length();
  while (start > 0 && text[start - 1].isDigit())
    --start;
  // A run that does not convert (too long, say) counts as 0.
  const qlonglong number = text.midRef(start).toLongLong();
  return text.left(start) + QString::number(qlonglong(delta) + number);
}

QString FormatStringListShort(const QStringList& list, int limit)
{
  QString result;
  for (int i = 0; i < list.size(); ++i) {
    if (i > 0)
      result += QLatin1String(", ");
    if (i == limit) {
      result += QLatin1String("...");
      break;
    }
    result += list[i];
  }
  return result;
}

namespace TextTools {
// Compares the first length characters of a Latin-1 entry and a text, ignoring case.
bool EntryMatches(const char* entry, const QString& text, int length)
{
  for (int i = 0; i < length; ++i)
    if (QChar(QLatin1Char(entry[i])).toUpper() != text[i].toUpper())
      return false;
  return true;
}
}  // namespace TextTools

int FindStringInTable(const char* const* table, const QString& text)
{
  for (int i = 0; table && table[i]; ++i)
    if (int(std::strlen(table[i])) == text.length() && TextTools::EntryMatches(table[i], text, text.length()))
      return i;
  return -1;
}

int FindStringInTablePrefix(const char* const* table, const QString& text)
{
  for (int i = 0; table && table[i]; ++i)
    if (int(std::strlen(table[i])) >= text.length() && TextTools::EntryMatches(table[i], text, text.length()))
      return i;
  return -1;
}

double ParseDouble(const QString& text, bool* ok)
{
  bool converted = false;
  double value = text.toDouble(&converted);
  if (!converted)
    value = QLocale().toDouble(text.trimmed(), &converted);
  if (ok)
    *ok = converted;
  return converted ? value : 0.0;
}

QString ToUpperAscii(const QString& text)
{
  const int end = text.indexOf(QChar(ushort(0)));
  const int length = end < 0 ? text.length() : end;
  int first = 0;
  while (first < length && !(text[first] >= QLatin1Char('a') && text[first] <= QLatin1Char('z')))
    ++first;
  if (first == length)
    return text;  // unchanged: the caller gets the same shared data back
  QString upper = text;
  for (int i = first; i < length; ++i)
    if (upper[i] >= QLatin1Char('a') && upper[i] <= QLatin1Char('z'))
      upper[i] = QChar(ushort(upper[i].unicode() - 32));
  return upper;
}

QString Utf8ByteDecoder::PutByte(uint8_t byte)
{
  if (expected != 0) {
    buffer[count++] = char(byte);
    if ((byte & 0xC0) == 0x80) {
      if (--expected > 0)
        return QString();
      if (keepMarks && count == 3 && uint8_t(buffer[0]) == 0xEF && uint8_t(buffer[1]) == 0xBB &&
          uint8_t(buffer[2]) == 0xBF) {
        count = 0;
        return QString(QChar(0xFEFF));
      }
      const QString text = QString::fromUtf8(buffer, count);
      count = 0;
      return text;
    }
    // A broken sequence: all its bytes, this one included, are Latin-1 characters.
    const QString text = QString::fromLatin1(buffer, count);
    count = 0;
    expected = 0;
    return text;
  }
  int leadingOnes = 0;
  while (leadingOnes < 8 && (byte & (0x80 >> leadingOnes)))
    ++leadingOnes;
  if (leadingOnes >= 2 && leadingOnes <= 4) {
    buffer[0] = char(byte);
    count = 1;
    expected = leadingOnes - 1;
    return QString();
  }
  return QString(QChar(ushort(byte)));
}

QString Utf8ByteDecoder::Flush()
{
  const QString text = QString::fromLatin1(buffer, count);
  count = 0;
  expected = 0;
  return text;
}

QString DecodeMixedUtf8(const QString& bytes, bool keepByteOrderMarks)
{
  Utf8ByteDecoder decoder(keepByteOrderMarks);
  QString text;
  text.reserve(bytes.length());
  for (const QChar c : bytes)
    text += decoder.PutByte(uint8_t(c.unicode() & 0xFF));
  return text + decoder.Flush();
}

QString DecodeMixedUtf8(const char* bytes)
{
  Utf8ByteDecoder decoder;
  QString text;
  for (const char* p = bytes; p && *p; ++p)
    text += decoder.PutByte(uint8_t(*p));
  return text + decoder.Flush();
}

void TrimTrailingSpaces(char* text)
{
  size_t length = std::strlen(text);
  while (length > 0 && text[length - 1] == ' ')
    text[--length] = '\0';
}

void AppendCharToCString(char* text, char c)
{
  const size_t length = std::strlen(text);
  text[length] = c;
  if (c != '\0')
    text[length + 1] = '\0';
}

char* AppendCString(char* text, const char* tail)
{
  return CopyCString(text + std::strlen(text), tail);
}

char* CopyCString(char* destination, const char* source)
{
  while ((*destination = *source++) != '\0')
    ++destination;
  return destination;
}

char* CopyCStringBounded(char* destination, const char* source, size_t size)
{
  size_t i = 0;
  for (; i + 1 < size && source[i] != '\0'; ++i)
    destination[i] = source[i];
  destination[i] = '\0';
  return destination;
}

int DecimalDigitCount(int64_t value)
{
  uint64_t magnitude = value < 0 ? 0 - uint64_t(value) : uint64_t(value);
  int digits = 1;
  for (; magnitude >= 10; magnitude /= 10)
    ++digits;
  return digits;
}
