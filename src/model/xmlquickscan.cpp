/*
 * Turns a narrow, well-formed subset of XML into QXmlStreamReader token types in one forward pass,
 * and gives up for good on anything outside it instead of saying what is wrong. Next() is a state
 * machine that chooses a scan by the next bytes. The scans move position through data and size,
 * which view either the caller's bytes or a buffer refilled from the stream. A token's name,
 * attributes and text stay in members that later tokens overwrite. The stack of open elements ties
 * end tags to their start tags and tells when the root has closed.
 */
#include "model/xmlquickscan.h"

#include "model/strictutf8.h"

#include <algorithm>
#include <cstring>

namespace {

// The bytes made readable at the start of each token, so that most tokens are scanned
// without a look at the end of the input, and the bytes read at a time. The buffer holds
// at most about both while a board's objects are made beside it: at the load's peak it
// is part of what the load holds.
constexpr size_t kLookahead = size_t(16) << 10;
constexpr size_t kPiece = size_t(64) << 10;

bool IsBlank(char c)
{
  return c == ' ' || c == '\n' || c == '\t' || c == '\r';
}

// Names are ASCII only. A byte from 0x80 up ends a name, and the scans then fail because no blank,
// '=', '/' or '>' follows it.
bool IsNameStart(unsigned char c)
{
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool IsNameChar(unsigned char c)
{
  return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

} // namespace

cXmlQuickScan::cXmlQuickScan(std::FILE* input) : stream(input) {}

// The bytes are not copied here: data points into the caller's array, which has to stay alive and
// unchanged while tokens are read. With ended set, Refill() has nothing to do.
cXmlQuickScan::cXmlQuickScan(const QByteArray& bytes)
  : data(bytes.constData()), size(size_t(bytes.size())), ended(true)
{
}

// Appends one piece behind the bytes already held. The resize can move the buffer, so a pointer
// into data taken before a call of Refill() or Have() is stale afterwards, while offsets such as
// position stay good.
bool cXmlQuickScan::Refill()
{
  if (ended || !stream)
    return false;
  const size_t old = buffer.size();
  buffer.resize(old + kPiece);
  const size_t got = std::fread(buffer.data() + old, 1, kPiece, stream);
  buffer.resize(old + got);
  // A short read marks the end. A file of exactly 65536 bytes fills the first piece, and only the
  // next call, which gets 0 bytes, sets ended.
  if (got < kPiece)
    ended = true;
  data = buffer.data();
  size = buffer.size();
  return got > 0;
}

// True when count bytes from position on can be read. On false the bytes that do exist are still
// loaded, which callers that ignore the result rely on.
bool cXmlQuickScan::Have(size_t count)
{
  while (size - position < count)
    if (!Refill())
      return false;
  return true;
}

void cXmlQuickScan::GiveUp()
{
  gaveUp = true;
  token = QXmlStreamReader::Invalid;
}

QXmlStreamReader::TokenType cXmlQuickScan::Fail()
{
  GiveUp();
  return token;
}

// Gives equal names one shared string, so a repeated tag or attribute name needs no new
// allocation. The length must be at least 1, since the first and last bytes are read. The
// reference is to a slot that a later call may overwrite, so it has to be copied at once.
const QString& cXmlQuickScan::SharedName(const char* at, int length)
{
  // The few names of a file differ in their length or in their first, middle or last
  // characters; the rest are told apart by the probes.
  uint32_t hash = uint32_t(length) ^ (uint32_t(uint8_t(at[0])) << 8) ^ (uint32_t(uint8_t(at[length / 2])) << 16) ^
                  uint32_t(uint8_t(at[length - 1])) * 31u;
  // The low 8 bits of the product depend only on the length and the last character; the upper half
  // mixes in the first and middle ones too.
  hash = (hash * 0x9E3779B1u) >> 16;
  for (int probe = 0; probe < 4; ++probe) {
    QString& kept = names[(hash + uint32_t(probe)) % NameSlots];
    // Slots are filled in probe order and not emptied again, so a free slot proves that the name
    // is not in a later one.
    if (kept.isNull()) {
      kept = QString::fromLatin1(at, length);
      return kept;
    }
    if (kept.size() != length)
      continue;
    const QChar* keptText = kept.constData();
    int same = 0;
    while (same < length && keptText[same].unicode() == uint8_t(at[same]))
      ++same;
    if (same == length)
      return kept;
  }
  // All four probes hold other names, so the first slot is replaced. Copies handed out earlier
  // keep their text through QString's sharing.
  QString& kept = names[hash % NameSlots];
  kept = QString::fromLatin1(at, length);
  return kept;
}

// Reaching the end of the input is no failure here, so callers check Have(1) before they look at
// the next byte.
void cXmlQuickScan::SkipBlanks()
{
  for (;;) {
    if (position == size && !Have(1))
      return;
    if (!IsBlank(data[position]))
      return;
    ++position;
  }
}

// Moves position only on success. A name that the input ends with is refused, which is why
// data[end] can be read after the loop.
bool cXmlQuickScan::ScanName(QString& into)
{
  if (position == size && !Have(1))
    return false;
  if (!IsNameStart(uint8_t(data[position])))
    return false;
  size_t end = position + 1;
  for (;;) {
    if (end == size && !Have(end - position + 1))
      return false;
    if (!IsNameChar(uint8_t(data[end])))
      break;
    ++end;
  }
  // Taken only now, because the loop's refills may have moved the buffer.
  const char* const at = data + position;
  const int length = int(end - position);
  // The names the format reserves, and prefixed ones, are the stream reader's.
  if (length >= 3 && (at[0] | 0x20) == 'x' && (at[1] | 0x20) == 'm' && (at[2] | 0x20) == 'l')
    return false;
  if (data[end] == ':')
    return false;
  into = SharedName(at, length);
  position = end;
  return true;
}

bool cXmlQuickScan::ScanMultiByte(QString& into)
{
  const int length = StrictUtf8SequenceLength(uint8_t(data[position]));
  if (length == 0 || !Have(size_t(length)))
    return false;
  // What the design files' own check refuses is left to the whole-text reading.
  const uint32_t code = DecodeStrictUtf8(reinterpret_cast<const unsigned char*>(data + position), length);
  // Zero can only mean a refusal, as the callers come here for bytes from 0x80 up and not for a
  // NUL.
  if (code == 0)
    return false;
  // The second block of control characters, U+0080 to U+009F.
  if (code <= 0x9F)
    decodedControl = true;
  // QString holds UTF-16, so this range needs a surrogate pair: U+1F600 leaves 0xF600, which gives
  // 0xD83D and 0xDE00.
  if (code >= 0x10000) {
    into.append(QChar(ushort(0xD800 + ((code - 0x10000) >> 10))));
    into.append(QChar(ushort(0xDC00 + ((code - 0x10000) & 0x3FF))));
  } else {
    into.append(QChar(ushort(code)));
  }
  position += size_t(length);
  return true;
}

bool cXmlQuickScan::ScanReference(QString& into)
{
  // "&#1114111;" is the longest reference taken.
  Have(12);
  // Near the end of the input fewer than 12 bytes may be there, so the search is bounded by size
  // as well.
  size_t end = position + 1;
  while (end < size && end - position < 12 && data[end] != ';')
    ++end;
  if (end >= size || data[end] != ';')
    return false;
  const char* const at = data + position + 1;
  const size_t length = end - position - 1;
  const auto is = [at, length](const char* word) {
    return std::strlen(word) == length && std::memcmp(at, word, length) == 0;
  };
  ushort code = 0;
  if (is("amp")) {
    code = '&';
  } else if (is("lt")) {
    code = '<';
  } else if (is("gt")) {
    code = '>';
  } else if (is("quot")) {
    code = '"';
  } else if (is("apos")) {
    code = '\'';
  } else if (length >= 2 && at[0] == '#') {
    // Only a small 'x' marks hexadecimal, as in XML; "&#X41;" fails at the 'X', which is no digit.
    const bool hex = at[1] == 'x';
    size_t i = hex ? 2 : 1;
    // Refuses "&#;" and "&#x;", and more than six digits, so that value cannot overflow.
    if (i == length || length - i > 6)
      return false;
    uint32_t value = 0;
    for (; i < length; ++i) {
      const char c = at[i];
      int digit;
      if (c >= '0' && c <= '9')
        digit = c - '0';
      else if (hex && c >= 'a' && c <= 'f')
        digit = c - 'a' + 10;
      else if (hex && c >= 'A' && c <= 'F')
        digit = c - 'A' + 10;
      else
        return false;
      // "&#x41;" gives 4, then 4 * 16 + 1 = 65, the letter 'A'.
      value = value * (hex ? 16 : 10) + uint32_t(digit);
    }
    // Characters of XML in the basic plane; others are left to the stream reader.
    if (!(value == 0x9 || value == 0xA || value == 0xD || (value >= 0x20 && value <= 0xD7FF) ||
          (value >= 0xE000 && value <= 0xFFFD)))
      return false;
    code = ushort(value);
    // Tab, line feed and carriage return count too when written as references; a plain tab or line
    // feed in text does not set the mark.
    if (value < 0x20 || (value >= 0x7F && value <= 0x9F))
      decodedControl = true;
  } else {
    return false;
  }
  into.append(QChar(code));
  position = end + 1;
  return true;
}

// Compares whole byte sequences, so a byte order mark, single quotes, other spacing or a missing
// declaration makes the scan give up. A mismatch leaves position alone for the next candidate.
bool cXmlQuickScan::ScanDeclaration()
{
  static const char* const kDeclarations[] = {"<?xml version=\"1.0\" encoding=\"utf-8\"?>",
                                              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>", "<?xml version=\"1.0\"?>"};
  for (const char* declaration : kDeclarations) {
    const size_t length = std::strlen(declaration);
    if (Have(length) && std::memcmp(data + position, declaration, length) == 0) {
      position += length;
      return true;
    }
  }
  return false;
}

// Takes only a name, SYSTEM and one quoted literal; PUBLIC or an internal subset fails. Name and
// literal are passed over, and the name is not compared with the root element.
bool cXmlQuickScan::ScanDoctype()
{
  static const char kStart[] = "<!DOCTYPE";
  // sizeof counts the terminating zero, so 10 bytes are asked for: the 9 of the word and the blank
  // that must follow.
  if (!Have(sizeof kStart) || std::memcmp(data + position, kStart, sizeof kStart - 1) != 0 ||
      !IsBlank(data[position + sizeof kStart - 1]))
    return false;
  position += sizeof kStart - 1;
  SkipBlanks();
  QString doctype;
  if (!ScanName(doctype) || !Have(1) || !IsBlank(data[position]))
    return false;
  SkipBlanks();
  static const char kSystem[] = "SYSTEM";
  if (!Have(sizeof kSystem) || std::memcmp(data + position, kSystem, sizeof kSystem - 1) != 0 ||
      !IsBlank(data[position + sizeof kSystem - 1]))
    return false;
  position += sizeof kSystem - 1;
  SkipBlanks();
  if (!Have(1) || (data[position] != '"' && data[position] != '\''))
    return false;
  const char quote = data[position++];
  for (;;) {
    if (!Have(1))
      return false;
    const char c = data[position++];
    if (c == quote)
      break;
    // The stream reader refuses a '<' and a '&' even inside the literal; the file then
    // goes to it.
    if (c < 0x20 || c > 0x7E || c == '<' || c == '&')
      return false;
  }
  SkipBlanks();
  if (!Have(1) || data[position] != '>')
    return false;
  ++position;
  return true;
}

bool cXmlQuickScan::ScanStartTag()
{
  ++position;  // '<'
  // Comments, CDATA sections and processing instructions that reach this point fail here, as '!'
  // and '?' start no name.
  if (!ScanName(name))
    return false;
  attributeCount = 0;
  for (;;) {
    if (!Have(1))
      return false;
    // Noted before the blanks are skipped, since an attribute needs one in front of it: a="1"b="2"
    // fails at the b.
    const bool blank = IsBlank(data[position]);
    SkipBlanks();
    if (!Have(1))
      return false;
    const char c = data[position];
    if (c == '>') {
      ++position;
      closePending = false;
      break;
    }
    if (c == '/') {
      if (!Have(2) || data[position + 1] != '>')
        return false;
      position += 2;
      // An empty element yields two tokens: StartElement now, and EndElement from the next call of
      // Next(), without reading further input.
      closePending = true;
      break;
    }
    if (!blank)
      return false;
    // The list only grows, and its strings are reused from tag to tag. Entries from attributeCount
    // on are leftovers of earlier tags and must not be read.
    if (size_t(attributeCount) == attributes.size())
      attributes.emplace_back();
    cAttribute& attribute = attributes[size_t(attributeCount)];
    if (!ScanName(attribute.name))
      return false;
    for (int i = 0; i < attributeCount; ++i)
      if (attributes[size_t(i)].name == attribute.name)
        return false;
    SkipBlanks();
    if (!Have(1) || data[position] != '=')
      return false;
    ++position;
    SkipBlanks();
    if (!Have(1) || (data[position] != '"' && data[position] != '\''))
      return false;
    const char quote = data[position++];
    QString& value = attribute.value;
    value.resize(0);
    for (;;) {
      if (position == size && !Have(1))
        return false;
      // The test picks out the bytes that the branches below must decide on. The rest is printable
      // ASCII, including the other kind of quote.
      if (AppendPlainRun(value, [quote](uint8_t b) {
            return b < 0x20 || b >= 0x7F || b == '<' || b == '&' || b == uint8_t(quote);
          }))
        continue;
      const uint8_t b = uint8_t(data[position]);
      if (b == uint8_t(quote)) {
        ++position;
        break;
      }
      if (b == '&') {
        if (!ScanReference(value))
          return false;
      } else if (b >= 0x80) {
        if (!ScanMultiByte(value))
          return false;
      } else {
        // Blanks that the reader normalises, control characters, '<' and DEL.
        return false;
      }
    }
    ++attributeCount;
  }
  open.push_back(name);
  return true;
}

// Next() has already seen both bytes of "</". The name must match the innermost open element, so
// "<a><b></a>" fails.
bool cXmlQuickScan::ScanEndTag()
{
  position += 2;  // "</"
  if (!ScanName(name))
    return false;
  SkipBlanks();
  if (!Have(1) || data[position] != '>')
    return false;
  ++position;
  if (open.empty() || open.back() != name)
    return false;
  open.pop_back();
  return true;
}

// Collects everything up to the next '<' into one token, across refills, and leaves the '<'
// unread. The input ending here is a failure, because an element is still open.
bool cXmlQuickScan::ScanText()
{
  text.resize(0);
  for (;;) {
    if (position == size && !Have(1))
      return false;
    if (AppendPlainRun(text, [](uint8_t b) {
          return (b < 0x20 && b != '\n' && b != '\t') || b >= 0x7F || b == '<' || b == '&' || b == ']';
        }))
      continue;
    const uint8_t b = uint8_t(data[position]);
    if (b == '<')
      return true;
    if (b == '&') {
      if (!ScanReference(text))
        return false;
    } else if (b == ']') {
      // XML forbids "]]>" in text. Brackets are taken one at a time, so "]]]>" is caught at its
      // second bracket while "a]]b" passes.
      if (Have(3) && data[position + 1] == ']' && data[position + 2] == '>')
        return false;
      text.append(QLatin1Char(']'));
      ++position;
    } else if (b >= 0x80) {
      if (!ScanMultiByte(text))
        return false;
    } else {
      // A carriage return (which the reader turns into a line feed), control characters, DEL.
      return false;
    }
  }
}

QXmlStreamReader::TokenType cXmlQuickScan::Next()
{
  if (gaveUp)
    return token;
  ++tokens;
  // Between tokens no scan holds a place in the buffer: the bytes read are let go of.
  if (stream && !ended && size - position < kLookahead) {
    // Fewer than kLookahead bytes remain at this point, so moving them to the front is cheap.
    buffer.erase(buffer.begin(), buffer.begin() + std::ptrdiff_t(position));
    position = 0;
    data = buffer.data();
    size = buffer.size();
    // The result does not matter: the input may hold less, and each scan checks for the bytes it
    // needs.
    Have(kLookahead);
  }
  switch (state) {
  case sStart:
    if (!ScanDeclaration())
      return Fail();
    state = sProlog;
    token = QXmlStreamReader::StartDocument;
    return token;
  case sProlog:
    SkipBlanks();
    if (!Have(2) || data[position] != '<')
      return Fail();
    if (data[position + 1] == '!') {
      // The last token is still StartDocument only if no DOCTYPE came yet, so a second one fails.
      if (token != QXmlStreamReader::StartDocument || !ScanDoctype())
        return Fail();
      token = QXmlStreamReader::DTD;
      return token;
    }
    if (!ScanStartTag())
      return Fail();
    state = sContent;
    token = QXmlStreamReader::StartElement;
    return token;
  case sContent:
    if (closePending) {
      closePending = false;
      // The start tag was pushed last, so the top of the stack is the element to close. For a root
      // such as "<a/>" this empties the stack and ends the content.
      name = open.back();
      open.pop_back();
      if (open.empty())
        state = sEpilog;
      token = QXmlStreamReader::EndElement;
      return token;
    }
    if (!Have(2))
      return Fail();
    if (data[position] != '<') {
      if (!ScanText())
        return Fail();
      token = QXmlStreamReader::Characters;
      return token;
    }
    if (data[position + 1] == '/') {
      if (!ScanEndTag())
        return Fail();
      if (open.empty())
        state = sEpilog;
      token = QXmlStreamReader::EndElement;
      return token;
    }
    if (!ScanStartTag())
      return Fail();
    token = QXmlStreamReader::StartElement;
    return token;
  case sEpilog:
    SkipBlanks();
    // Only blanks may follow the root element; a trailing comment makes the scan give up.
    if (position != size || Have(1))
      return Fail();
    state = sDone;
    token = QXmlStreamReader::EndDocument;
    return token;
  case sDone:
    break;
  }
  // Reached by asking for a token after EndDocument, which turns the finished scan into a given-up
  // one; callers should stop at EndDocument.
  return Fail();
}

// Copies the current start tag's attributes into Qt's own list, for code that expects one. The
// list keeps its strings when the next start tag overwrites the entries.
QXmlStreamAttributes cXmlQuickScan::StreamAttributes() const
{
  QXmlStreamAttributes list;
  const int count = AttributeCount();
  list.reserve(count);
  for (int i = 0; i < count; ++i)
    list.append(attributes[size_t(i)].name, attributes[size_t(i)].value);
  return list;
}
