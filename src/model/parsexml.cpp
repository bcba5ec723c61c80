#include "model/parsexml.h"

#include "model/o_any.h"
#include "model/o_list.h"
#include "model/xmlquickscan.h"

#include "cstools.h"
#include "kelvoassert.h"
#include "model/namecheck.h"
#include "model/o_contac.h"
#include "model/o_any.h"
#include "texttools.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>

namespace pxml {

// Internal units per millimetre.
constexpr double kUnitsPerMm = 320000.0;
constexpr int kMaxCoordinate = 640000000;
constexpr int kMaxRadius = 320000000;

// The digits of n/32 behind "0." for n from 1 to 31: the part of a coordinate finer
// than 0.0001 mm.
const char* const kThirtySecondDigits[32] = {
  "",      "03125", "0625", "09375", "125", "15625", "1875", "21875",
  "25",    "28125", "3125", "34375", "375", "40625", "4375", "46875",
  "5",     "53125", "5625", "59375", "625", "65625", "6875", "71875",
  "75",    "78125", "8125", "84375", "875", "90625", "9375", "96875",
};

// Writes the decimal text of a coordinate backwards so that it ends just before `end`;
// returns its first character. 17 characters always suffice.
char* WriteCoordinateBackwards(int value, char* end)
{
  char* p = end;
  const uint32_t magnitude = value < 0 ? 0u - uint32_t(value) : uint32_t(value);
  const char* fraction = kThirtySecondDigits[magnitude % 32];
  uint32_t n = magnitude / 32;
  bool written = false;
  if (*fraction) {
    const size_t length = std::strlen(fraction);
    p -= length;
    std::memcpy(p, fraction, length);
    written = true;
  }
  for (int i = 0; i < 4; ++i) {
    const int digit = int(n % 10);
    n /= 10;
    if (digit != 0 || written) {
      *--p = char('0' + digit);
      written = true;
    }
  }
  if (written)
    *--p = '.';
  do {
    *--p = char('0' + n % 10);
    n /= 10;
  } while (n);
  if (value < 0)
    *--p = '-';
  return p;
}

// Reads the plain decimals that design files are made of ("-12.7", "0.2032") without the
// locale-aware conversion, which is the larger part of reading a coordinate. Up to 15
// significant digits the digits form an exact integer and 10^k (k <= 22) is exact, so one
// division gives the correctly rounded double, the very value the full conversion gives.
// Anything else (exponents, signs other than a leading minus, blanks, long digit runs) is
// left to the full conversion.
double ToDouble(const QStringRef& text, bool* ok)
{
  static const double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  const QChar* p = text.unicode();
  const QChar* const end = p + text.size();
  const bool negative = p != end && *p == QLatin1Char('-');
  if (negative)
    ++p;
  uint64_t mantissa = 0;
  int digits = 0, intDigits = 0, fractionDigits = 0;
  bool point = false, plain = p != end;
  for (; p != end && plain; ++p) {
    const ushort c = p->unicode();
    if (c >= '0' && c <= '9') {
      mantissa = mantissa * 10 + (c - '0');
      if (mantissa != 0)
        ++digits;
      (point ? fractionDigits : intDigits) += 1;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      plain = false;
    }
  }
  if (plain && intDigits > 0 && (!point || fractionDigits > 0) && digits <= 15 && fractionDigits <= 22) {
    if (ok)
      *ok = true;
    const double value = double(mantissa) / kPowersOfTen[fractionDigits];
    return negative ? -value : value;
  }
  return text.toDouble(ok);
}

// Converts a length text in millimetres. The scaled number is checked in double
// precision first: only a finite number that fits 32 bits is rounded and stored, and
// the answer is whether it lies in [low, high].
bool ParseLength(const QString& value, int& result, double low, double high)
{
  bool ok = false;
  const double units = ToDouble(QStringRef(&value), &ok) * kUnitsPerMm;
  if (!ok || !std::isfinite(units) || units <= double(INT_MIN) - 0.5 ||
      units >= double(INT_MAX) + 0.5)
    return false;
  result = RoundToInt(units);
  return double(result) >= low && double(result) <= high;
}

bool IsXmlNameStart(char c)
{
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':';
}

bool IsXmlName(const char* name)
{
  if (!name || !IsXmlNameStart(*name))
    return false;
  for (const char* p = name + 1; *p; ++p) {
    if (!IsXmlNameStart(*p) && !(*p >= '0' && *p <= '9') && *p != '-' && *p != '.')
      return false;
  }
  return true;
}

// " name=\"", the value the fill writes, then the closing quote: the characters are
// written where they go, since a file's writers make hundreds of thousands of these.
template <class Fill>
QString MakeAttribute(const char* name, int valueLength, Fill fill)
{
  const int nameLength = int(std::strlen(name));
  QString text(nameLength + valueLength + 4, Qt::Uninitialized);
  QChar* out = text.data();
  *out++ = QLatin1Char(' ');
  for (int i = 0; i < nameLength; ++i)
    *out++ = QLatin1Char(name[i]);
  *out++ = QLatin1Char('=');
  *out++ = QLatin1Char('"');
  out = fill(out);
  *out = QLatin1Char('"');
  return text;
}

// The same for a keyword or a number, without a text made for the value first.
QString Attribute(const char* name, QLatin1String value)
{
  return MakeAttribute(name, value.size(), [&value](QChar* out) {
    for (const char c : value)
      *out++ = QLatin1Char(c);
    return out;
  });
}

QString Attribute(const char* name, const QString& value)
{
  return MakeAttribute(name, value.size(), [&value](QChar* out) {
    return std::copy(value.constData(), value.constData() + value.size(), out);
  });
}

void NoteDroppedCharacter(ushort code)
{
  std::fprintf(stderr, "XML write: dropping invalid character #%#x.\n", unsigned(code));
}

// One pass over the text for both escapings. Element content keeps tab, line feed and
// carriage return as they are; an attribute value would have them normalised to blanks
// by every reader, so there they become character references.
// Whether the text holds nothing that either escaping changes or drops.
bool IsPlain(const QString& text)
{
  const QChar* const first = text.constData();
  const QChar* const last = first + text.size();
  for (const QChar* at = first; at != last; ++at) {
    const ushort code = at->unicode();
    if (code < 0x40 && (code < 0x20 || code == '<' || code == '>' || code == '&' || code == '"'))
      return false;
  }
  return true;
}

QString Escape(const QString& text, bool attribute)
{
  // Most names and values hold nothing to escape or drop: they are written as they are.
  if (IsPlain(text))
    return text;
  QString out;
  out.reserve(text.size());
  for (const QChar ch : text) {
    const ushort code = ch.unicode();
    if (code >= 0x40) {
      out += ch;
      continue;
    }
    switch (code) {
    case '<':
      out += QLatin1String("&lt;");
      break;
    case '>':
      out += QLatin1String("&gt;");
      break;
    case '&':
      out += QLatin1String("&amp;");
      break;
    case '"':
      if (attribute)
        out += QLatin1String("&quot;");
      else
        out += ch;
      break;
    case '\t':
    case '\n':
    case '\r':
      if (attribute)
        out += QStringLiteral("&#%1;").arg(code);
      else
        out += ch;
      break;
    default:
      if (code < 0x20)
        NoteDroppedCharacter(code);
      else
        out += ch;
      break;
    }
  }
  return out;
}

QString StripRealZeros(QString text)
{
  // Only the fraction is trimmed: a text without a point (no decimals asked for) keeps
  // its zeros, so 100 stays 100.
  if (!text.contains(QLatin1Char('.')))
    return text;
  int end = text.size();
  while (end > 0 && text.at(end - 1) == QLatin1Char('0'))
    --end;
  if (end > 0 && text.at(end - 1) == QLatin1Char('.'))
    --end;
  text.truncate(end);
  return text;
}

}  // namespace pxml

// ---------------------------------------------------------------------------------
// Reading context

cXmlReadContext::cXmlReadContext(const QString& text) : QXmlStreamReader(text) {}

cXmlReadContext::cXmlReadContext(const QByteArray& data) : QXmlStreamReader(data) {}

cXmlReadContext::cXmlReadContext(QIODevice* device) : QXmlStreamReader(device) {}

cXmlReadContext::cXmlReadContext(std::unique_ptr<cXmlQuickScan> quickScan) : scan(std::move(quickScan)) {}

cXmlReadContext::~cXmlReadContext() = default;

namespace {
bool quickScanning = true;
} // namespace

void cXmlReadContext::SetQuickScanning(bool on)
{
  quickScanning = on;
}

bool cXmlReadContext::QuickScanning()
{
  return quickScanning;
}

bool cXmlReadContext::MayHaveReadControlCharacters() const
{
  return !scan || scan->DecodedControlCharacter();
}

bool cXmlReadContext::GaveUp() const
{
  return scan && scan->GaveUp();
}

void cXmlReadContext::GiveUpScan()
{
  scan->GiveUp();
}

cXmlReadContext::TokenType cXmlReadContext::readNext()
{
  return scan ? scan->Next() : QXmlStreamReader::readNext();
}

cXmlReadContext::TokenType cXmlReadContext::tokenType() const
{
  return scan ? scan->Token() : QXmlStreamReader::tokenType();
}

bool cXmlReadContext::atEnd() const
{
  return scan ? scan->AtEnd() : QXmlStreamReader::atEnd();
}

bool cXmlReadContext::hasError() const
{
  return scan ? scan->GaveUp() : QXmlStreamReader::hasError();
}

QStringRef cXmlReadContext::name() const
{
  return scan ? QStringRef(&scan->Name()) : QXmlStreamReader::name();
}

QStringRef cXmlReadContext::text() const
{
  return scan ? QStringRef(&scan->Text()) : QXmlStreamReader::text();
}

QXmlStreamAttributes cXmlReadContext::attributes() const
{
  return scan ? scan->StreamAttributes() : QXmlStreamReader::attributes();
}

void cXmlReadContext::skipCurrentElement()
{
  if (!scan) {
    QXmlStreamReader::skipCurrentElement();
    return;
  }
  // As the stream reader does it.
  int depth = 1;
  while (depth && readNext() != Invalid) {
    if (isEndElement())
      --depth;
    else if (isStartElement())
      ++depth;
  }
}

bool cXmlReadContext::readNextStartElement()
{
  while (readNext() != Invalid) {
    if (isEndElement())
      return false;
    if (isStartElement())
      return true;
  }
  return false;
}

qint64 cXmlReadContext::lineNumber() const
{
  // Only warnings name lines, and a quick scan gives up at the first.
  return scan ? 0 : QXmlStreamReader::lineNumber();
}

cXmlNameIndex::cXmlNameIndex() : seed(uint32_t(qGlobalQHashSeed())) {}

uint32_t cXmlNameIndex::Hash(const QString& name) const
{
  return qHash(name, seed);
}

int cXmlNameIndex::Find(const QString& name) const
{
  return buckets.empty() ? -1 : Find(name.unicode(), name.size(), Hash(name));
}

int cXmlNameIndex::Find(const QChar* text, int size, uint32_t hash) const
{
  const size_t mask = buckets.size() - 1;
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    const cBucket& bucket = buckets[i];
    if (bucket.index < 0)
      return -1;
    if (bucket.hash != hash)
      continue;
    const size_t start = starts[size_t(bucket.index)];
    if (starts[size_t(bucket.index) + 1] - start == size_t(size) && std::equal(text, text + size, &characters[start]))
      return bucket.index;
  }
}

void cXmlNameIndex::Place(uint32_t hash, int32_t index, std::vector<cBucket>& into)
{
  const size_t mask = into.size() - 1;
  size_t i = hash & mask;
  while (into[i].index >= 0)
    i = (i + 1) & mask;
  into[i].hash = hash;
  into[i].index = index;
}

int cXmlNameIndex::Add(const QString& name)
{
  const int index = Count();
  if (size_t(index + 1) * 4 > buckets.size() * 3)
    Grow();
  const uint32_t hash = Hash(name);
  characters.insert(characters.end(), name.unicode(), name.unicode() + name.size());
  starts.push_back(characters.size());
  Place(hash, index, buckets);
  return index;
}

void cXmlNameIndex::Grow()
{
  cBucket empty;
  empty.hash = 0;
  empty.index = -1;
  std::vector<cBucket> grown(std::max<size_t>(64, buckets.size() * 2), empty);
  for (const cBucket& bucket : buckets)
    if (bucket.index >= 0)
      Place(bucket.hash, bucket.index, grown);
  buckets.swap(grown);
}

cXmlElementTable::cXmlElementTable() : seed(uint32_t(qGlobalQHashSeed())) {}

size_t cXmlElementTable::RecordSize(size_t contactCount, size_t nameSize)
{
  // The entry, the hashes and the name, rounded up to the pointers that end it.
  const size_t head = sizeof(cXmlReadElement) + contactCount * sizeof(uint32_t) + nameSize * sizeof(QChar);
  return (head + 7) / 8 * 8 + contactCount * sizeof(oContact*);
}

const uint32_t* cXmlElementTable::HashesOf(const cXmlReadElement& record)
{
  return reinterpret_cast<const uint32_t*>(&record + 1);
}

const QChar* cXmlElementTable::NameOf(const cXmlReadElement& record)
{
  return reinterpret_cast<const QChar*>(HashesOf(record) + record.contactCount);
}

oContact* const* cXmlElementTable::ContactsOf(const cXmlReadElement& record)
{
  const size_t head = sizeof(cXmlReadElement) + record.contactCount * sizeof(uint32_t) + record.nameSize * sizeof(QChar);
  return reinterpret_cast<oContact* const*>(reinterpret_cast<const char*>(&record) + (head + 7) / 8 * 8);
}

void* cXmlElementTable::TakeRecordRoom(size_t size)
{
  if (size > BlockSize) {
    // A record larger than a block has one of its own, and the next record starts a new block.
    blocks.emplace_back(new uint64_t[size / 8]);
    blockUsed = BlockSize;
    return blocks.back().get();
  }
  if (BlockSize - blockUsed < size) {
    blocks.emplace_back(new uint64_t[BlockSize / 8]);
    blockUsed = 0;
  }
  void* room = reinterpret_cast<char*>(blocks.back().get()) + blockUsed;
  blockUsed += size;
  return room;
}

void cXmlElementTable::Grow()
{
  std::vector<cBucket> grown(std::max<size_t>(64, buckets.size() * 2), cBucket{0, nullptr});
  const size_t mask = grown.size() - 1;
  for (const cBucket& bucket : buckets)
    if (bucket.record) {
      size_t i = bucket.hash & mask;
      while (grown[i].record)
        i = (i + 1) & mask;
      grown[i] = bucket;
    }
  buckets.swap(grown);
}

void cXmlElementTable::Add(const QString& name, oElement* element, const std::vector<oAny*>& contacts, uint64_t stamp)
{
  if (size_t(count + 1) * 4 > buckets.size() * 3)
    Grow();
  const size_t contactCount = contacts.size(), nameSize = size_t(name.size());
  auto* record = new (TakeRecordRoom(RecordSize(contactCount, nameSize))) cXmlReadElement;
  record->element = element;
  record->stamp = stamp;
  record->contactCount = uint32_t(contactCount);
  record->nameSize = uint32_t(nameSize);
  auto* hashes = const_cast<uint32_t*>(HashesOf(*record));
  auto* pointers = const_cast<oContact**>(ContactsOf(*record));
  for (size_t i = 0; i < contactCount; ++i) {
    hashes[i] = qHash(contacts[i]->GetName(), seed);
    pointers[i] = contacts[i]->ToContact();
  }
  std::copy(name.unicode(), name.unicode() + nameSize, const_cast<QChar*>(NameOf(*record)));
  const uint32_t hash = qHash(name, seed);
  const size_t mask = buckets.size() - 1;
  size_t i = hash & mask;
  while (buckets[i].record)
    i = (i + 1) & mask;
  buckets[i] = cBucket{hash, record};
  ++count;
}

const cXmlReadElement* cXmlElementTable::Find(const QString& name) const
{
  if (buckets.empty())
    return nullptr;
  const uint32_t hash = qHash(name, seed);
  const size_t mask = buckets.size() - 1;
  const size_t size = size_t(name.size());
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    const cBucket& bucket = buckets[i];
    if (!bucket.record)
      return nullptr;
    if (bucket.hash != hash || bucket.record->nameSize != size)
      continue;
    const QChar* text = NameOf(*bucket.record);
    if (std::equal(text, text + size, name.unicode()))
      return bucket.record;
  }
}

void cXmlElementTable::Prefetch(const QString& name) const
{
  if (!buckets.empty())
    __builtin_prefetch(&buckets[qHash(name, seed) & (buckets.size() - 1)]);
}

oContact* cXmlElementTable::FindContact(const cXmlReadElement& element, const QString& name) const
{
  const uint32_t hash = qHash(name, seed);
  const uint32_t* hashes = HashesOf(element);
  for (uint32_t i = 0; i < element.contactCount; ++i) {
    if (hashes[i] != hash)
      continue;
    oContact* contact = ContactsOf(element)[i];
    if (contact && contact->GetNameText() == name)
      return contact;
  }
  return nullptr;
}

void cXmlReadContext::AddElement(const QString& name, oElement* element, const std::vector<oAny*>& contacts,
                                 uint64_t stamp)
{
  elements.Add(name, element, contacts, stamp);
}

void cXmlReadContext::ReleaseBoardTables()
{
  elements = cXmlElementTable();
  signalNames = cXmlNameIndex();
}

void cXmlReadContext::RaiseXmlError(const QString& text)
{
  if (scan) {
    GiveUpScan();
    return;
  }
  raiseError(text);
}

void cXmlReadContext::ReportXmlInvalidAttribute(const QString& attribute)
{
  RaiseXmlError(TR("invalid/missing attribute '%1' in tag <%2>").arg(attribute, CurrentTag()));
}

void cXmlReadContext::ReportXmlRedefinition(const QString& name)
{
  RaiseXmlError(TR("redefinition of name '%1' in tag <%2>").arg(name, CurrentTag()));
}

void cXmlReadContext::ReportXmlUndefinedReference(const QString& attribute, const QString& name)
{
  RaiseXmlError(TR("attribute '%1' references undefined object '%2' in tag <%3>")
                  .arg(attribute, name, CurrentTag()));
}

void cXmlReadContext::AddXmlWarning(const QString& text, bool withLine, qint64 line)
{
  if (scan) {
    GiveUpScan();
    return;
  }
  if (withLine && line == 0)
    line = lineNumber();
  const QString warning = withLine ? TR("line %1: %2").arg(line).arg(text) : text;
  const auto known = warningIndex.constFind(warning);
  if (known != warningIndex.constEnd()) {
    ++warningCounts[known.value()];
  } else if (warnings.size() < MaxXmlWarnings) {
    warningIndex.insert(warning, warnings.size());
    warnings.append(warning);
    warningCounts.append(1);
  } else {
    ++moreWarnings;
  }
}

QStringList cXmlReadContext::GetWarnings() const
{
  QStringList list;
  for (int i = 0; i < warnings.size(); ++i)
    list << (warningCounts[i] == 1 ? warnings[i] : TR("%1 (%2 times)").arg(warnings[i]).arg(warningCounts[i]));
  if (moreWarnings > 0)
    list << TR("... and %1 more").arg(moreWarnings);
  return list;
}

void cXmlReadContext::ReportXmlInvalidValue(const QString& attribute, const QString& value)
{
  AddXmlWarning(TR("invalid value '%3' for attribute '%1' in tag <%2>")
                  .arg(attribute, CurrentTag(), value));
}

void cXmlReadContext::WarnXmlMissingAttribute(const QString& attribute)
{
  AddXmlWarning(TR("missing attribute '%1' in tag <%2>").arg(attribute, CurrentTag()));
}

void cXmlReadContext::WarnXmlUnknownAttribute(const QString& attribute)
{
  AddXmlWarning(TR("unknown attribute '%1' in tag <%2>").arg(attribute, CurrentTag()));
}

void cXmlReadContext::WarnXmlIgnoredRedefinition(const QString& what)
{
  AddXmlWarning(TR("ignoring redefinition of %1 in tag <%2>").arg(what, CurrentTag()));
}

void cXmlReadContext::WarnXmlUndefinedReference(const QString& attribute, const QString& name)
{
  AddXmlWarning(TR("attribute '%1' references undefined object '%2' in tag <%3>")
                  .arg(attribute, name, CurrentTag()));
}

void cXmlReadContext::WarnXmlIgnoredAttribute(const QString& attribute)
{
  AddXmlWarning(TR("ignoring attribute %1 in tag <%2>").arg(attribute, CurrentTag()));
}

void cXmlReadContext::ReportXmlUnknownAttributes()
{
  const QXmlStreamAttributes all = attributes();
  for (const QXmlStreamAttribute& attribute : all)
    WarnXmlUnknownAttribute(attribute.qualifiedName().toString());
}

QVector<QPair<qint64, oAny*>> cXmlReadContext::GetUnplacedParts() const
{
  QVector<QPair<qint64, oAny*>> parts;
  for (auto it = unplacedParts.cbegin(); it != unplacedParts.cend(); ++it)
    parts.append(qMakePair(it.value(), it.key()));
  std::sort(parts.begin(), parts.end(),
            [](const QPair<qint64, oAny*>& a, const QPair<qint64, oAny*>& b) { return a.first < b.first; });
  return parts;
}

void ReadXmlListElement(cXmlReadContext& reader, const QString& childTag, const std::function<void()>& readChild)
{
  reader.ReportXmlUnknownAttributes();
  while (reader.ReadNextXmlChild()) {
    if (!reader.isStartElement())
      continue;
    if (reader.name() == childTag)
      readChild();
    else
      reader.SkipUnexpectedXmlElement(true);
  }
}

cXmlChildReader cXmlChildReaders::Register(const QString& tag, cXmlChildReader reader)
{
  cXmlChildReader previous = readers.value(tag);
  if (reader)
    readers.insert(tag, std::move(reader));
  else
    readers.remove(tag);
  return previous;
}

void cXmlChildReaders::Read(cXmlReadContext& reader, oAny* owner) const
{
  const QString tag = reader.XmlNameText(reader.name());
  const cXmlChildReader childReader = readers.value(tag);
  if (!childReader) {
    reader.RaiseXmlError(TR("can't read <%1> elements with this version").arg(tag));
    return;
  }
  childReader(reader, owner);
}

void AssignXmlRef(QString& target, const QStringRef& value)
{
  // As QStringRef::toString: null only without a string behind it.
  if (!value.string()) {
    target = QString();
    return;
  }
  // Resizing a text another holds gives this one a block of its own.
  target.resize(value.size());
  std::copy(value.unicode(), value.unicode() + value.size(), target.data());
}

void ReadXmlAttributes(cXmlReadContext& reader, cXmlAttributeTaker take)
{
  // Only an error raised by one of these attributes ends the walk, not one the caller
  // came in with.
  const bool failedBefore = reader.hasError();
  if (cXmlQuickScan* const scan = reader.scan.get()) {
    // The scan keeps its attributes until the next token, which no taker reads.
    const uint64_t token = scan->TokenCount();
    for (int i = scan->AttributeCount() - 1; i >= 0; --i) {
      const cXmlQuickScan::cAttribute& attribute = scan->Attribute(i);
      bool valid = true;
      if (!take(attribute.name, attribute.value, valid))
        reader.WarnXmlUnknownAttribute(attribute.name);
      else if (!valid)
        reader.ReportXmlInvalidValue(attribute.name, attribute.value);
      if (scan->TokenCount() != token)
        reader.GiveUpScan();
      if (!failedBefore && reader.hasError())
        break;
    }
    return;
  }
  const QXmlStreamAttributes attributes = reader.attributes();
  // A walk started from inside a taker finds the buffer taken and makes its own.
  QString value;
  value.swap(reader.attributeValue);
  for (int i = attributes.size() - 1; i >= 0; --i) {
    const QString name = reader.XmlNameText(attributes.at(i).qualifiedName());
    AssignXmlRef(value, attributes.at(i).value());
    bool valid = true;
    if (!take(name, value, valid))
      reader.WarnXmlUnknownAttribute(name);
    else if (!valid)
      reader.ReportXmlInvalidValue(name, value);
    if (!failedBefore && reader.hasError())
      break;
  }
  reader.attributeValue.swap(value);
}

bool cXmlReadContext::ReadNextXmlChild()
{
  if (atEnd())
    return false;
  const TokenType token = readNext();
  return token != EndElement && token != EndDocument && token != Invalid;
}

void cXmlReadContext::SkipUnexpectedXmlElement(bool warn)
{
  if (warn)
    AddXmlWarning(TR("skipped unexpected tag <%1>").arg(CurrentTag()));
  skipCurrentElement();
}

void cXmlReadContext::SkipXmlElement()
{
  bool warned = false;
  while (ReadNextXmlChild()) {
    if (!isStartElement())
      continue;
    SkipUnexpectedXmlElement(!warned);
    warned = true;
  }
}

QString cXmlReadContext::ReadXmlElementText()
{
  if (!scan)
    return readElementText();
  // As the stream reader reads an element's text, which refuses a child element.
  if (!isStartElement())
    return QString();
  QString result;
  for (;;) {
    switch (readNext()) {
    case Characters:
      result += text();
      break;
    case EndElement:
      return result;
    default:
      GiveUpScan();
      return result;
    }
  }
}

QString cXmlReadContext::ReadXmlElementRaw(bool outer)
{
  QString text;
  const auto startTag = [this, &text] {
    text += QLatin1Char('<') + name().toString();
    for (const QXmlStreamAttribute& attribute : attributes())
      text += QLatin1Char(' ') + attribute.qualifiedName().toString() + QStringLiteral("=\"") +
              XmlEscapeAttribute(attribute.value().toString()) + QLatin1Char('"');
  };
  const QString outerName = name().toString();
  if (outer)
    startTag();
  // A start tag stays open until the next token tells whether the element is empty.
  bool open = outer;
  int depth = 0;
  while (!atEnd()) {
    const TokenType token = readNext();
    if (token == EndElement && open) {
      text += QStringLiteral("/>");
      open = false;
      if (depth-- == 0)
        return text;
      continue;
    }
    if (open) {
      text += QLatin1Char('>');
      open = false;
    }
    if (token == StartElement) {
      startTag();
      open = true;
      ++depth;
    } else if (token == EndElement) {
      if (depth-- == 0) {
        if (outer)
          text += QStringLiteral("</") + outerName + QLatin1Char('>');
        return text;
      }
      text += QStringLiteral("</") + name().toString() + QLatin1Char('>');
    } else if (token == Characters) {
      text += XmlEscapeText(this->text().toString());
    } else if (token == Comment) {
      text += QStringLiteral("<!--") + this->text().toString() + QStringLiteral("-->");
    } else if (token == Invalid) {
      break;
    }
  }
  return text;
}

bool cXmlReadContext::CheckXmlFileVersion(const QString& text)
{
  static const QRegularExpression threePart(QStringLiteral("^([0-9]+)\\.([0-9]+)\\.([0-9]+)$"));
  static const QRegularExpression twoPart(QStringLiteral("^([0-9]+)\\.([0-9]+)$"));
  const bool three = text.count(QLatin1Char('.')) == 2;
  const QRegularExpressionMatch match = (three ? threePart : twoPart).match(text);
  uint numbers[3] = {0, 0, 0};
  bool valid = match.hasMatch();
  for (int i = 0; valid && i < (three ? 3 : 2); ++i) {
    bool ok = false;
    numbers[i] = match.captured(i + 1).toUInt(&ok);
    // Each part is one byte; a larger number is no version we know, never a wrapped one.
    valid = ok && numbers[i] <= 255;
  }
  if (!valid) {
    RaiseXmlError(TR("invalid file version: %1").arg(text));
    return false;
  }
  version.major = uint8_t(numbers[0]);
  version.minor = uint8_t(numbers[1]);
  version.patch = uint8_t(numbers[2]);
  return true;
}

QString cXmlReadContext::XmlNameText(const QStringRef& name)
{
  const QChar* const text = name.unicode();
  const int size = name.size();
  // The few names of a file differ in their length or in their first, middle or last
  // character; the rest are told apart by the probes.
  uint32_t hash = uint32_t(size);
  if (size > 0)
    hash ^= (uint32_t(text[0].unicode()) << 8) ^ (uint32_t(text[size / 2].unicode()) << 16) ^
            uint32_t(text[size - 1].unicode()) * 31u;
  hash = (hash * 0x9E3779B1u) >> 16;
  for (int probe = 0; probe < NameProbes; ++probe) {
    QString& kept = attributeNames[(hash + uint32_t(probe)) % NameSlots];
    if (kept.isNull()) {
      kept = name.toString();
      return kept;
    }
    if (kept.size() != size)
      continue;
    const QChar* keptText = kept.unicode();
    int same = 0;
    while (same < size && keptText[same] == text[same])
      ++same;
    if (same == size)
      return kept;
  }
  // A file of more names than the table holds near this hash: the newest takes the
  // first place.
  QString& kept = attributeNames[hash % NameSlots];
  kept = name.toString();
  return kept;
}

QString cXmlReadContext::GetXmlReadReport() const
{
  QString report;
  if (!warnings.isEmpty())
    report += TR("Warning(s):\n\n") + GetWarnings().join(QLatin1Char('\n')) + QLatin1String("\n\n");
  if (hasError()) {
    report += TR("Error:\n\n") +
              TR("line %1, column %2: %3").arg(lineNumber()).arg(columnNumber()).arg(errorString()) +
              QLatin1Char('\n');
  }
  return report;
}

// ---------------------------------------------------------------------------------
// Attribute parsers

bool ParseXmlBool(const QStringRef& value, bool& result)
{
  // The words are compared exactly: "Yes" is no word of the file format.
  result = value == QLatin1String("yes");
  return result || value == QLatin1String("no");
}

bool ParseXmlBool(const QString& value, bool& result)
{
  return ParseXmlBool(QStringRef(&value), result);
}

bool ParseXmlInt(const QStringRef& value, int& result)
{
  bool ok = false;
  result = value.toInt(&ok, 10);
  return ok;
}

bool ParseXmlInt(const QString& value, int& result)
{
  return ParseXmlInt(QStringRef(&value), result);
}

bool ParseXmlBoolKeeping(const QString& value, bool& field)
{
  bool parsed = false;
  if (!ParseXmlBool(value, parsed))
    return false;
  field = parsed;
  return true;
}

bool ParseXmlIntKeeping(const QString& value, int& field)
{
  int parsed = 0;
  if (!ParseXmlInt(value, parsed))
    return false;
  field = parsed;
  return true;
}

bool XmlRefToString(const QStringRef& value, QString& result)
{
  // An empty value is a value all the same: it must not read as a missing one.
  result = value.isEmpty() ? QString(QLatin1String("")) : value.toString();
  return true;
}

bool XmlRefToString(const QString& value, QString& result)
{
  return XmlRefToString(QStringRef(&value), result);
}

bool ParseXmlReal(const QString& value, double& result)
{
  bool ok = false;
  result = pxml::ToDouble(QStringRef(&value), &ok);
  if (!ok || !std::isfinite(result)) {
    result = 0;
    ok = false;
  }
  return ok;
}

bool ParseXmlCoordinate(const QString& value, int& result)
{
  return pxml::ParseLength(value, result, -pxml::kMaxCoordinate, pxml::kMaxCoordinate);
}

bool ParseXmlDistance(const QStringRef& value, int& result, int maximum)
{
  bool ok = false;
  const double units = pxml::ToDouble(value, &ok) * pxml::kUnitsPerMm;
  // A length beyond 32 bits (an infinite one too) rounds to the one value no length
  // can have, which no maximum lets through.
  result = RoundToInt(units);
  return ok && result >= 0 && result <= maximum;
}

bool ParseXmlDistance(const QString& value, int& result, int maximum)
{
  return ParseXmlDistance(QStringRef(&value), result, maximum);
}

bool ParseXmlSize(const QString& value, int& result, int maximum)
{
  int parsed = result;
  if (!ParseXmlDistance(value, parsed, maximum))
    return false;
  result = parsed;
  return true;
}

bool ParseXmlPosition(const QString& value, int& result)
{
  int parsed = result;
  if (!ParseXmlCoordinate(value, parsed))
    return false;
  result = parsed;
  return true;
}

bool ParseXmlRadius(const QString& value, int& result)
{
  return pxml::ParseLength(value, result, 0, pxml::kMaxRadius);
}

bool ParseXmlEnum(const QString& value, const char* const table[], int& result)
{
  for (int i = 0; table[i]; ++i) {
    if (value == QLatin1String(table[i])) {
      result = i;
      return true;
    }
  }
  return false;
}

QString KeptXmlText(const QString& value)
{
  if (value.capacity() <= value.size() + 1)
    return value;
  return QString(value.constData(), value.size());
}

namespace {

bool ParseName(const QString& value, QString& result, int mode, bool keepControls)
{
  // Most names of a file are upper case already and hold nothing reserved: one look at
  // each character settles those, and the name is taken as it stands.
  bool plain = !value.isEmpty();
  for (const QChar* c = value.constData(), *end = c + value.size(); plain && c != end; ++c) {
    const ushort code = c->unicode();
    plain = !(code >= 'a' && code <= 'z') && code >= 0x20 && !(code >= 0x7f && code <= 0x9f) && code != ' ' &&
            code != ';' &&
            !(mode >= ncmNoColon && code == ':') && !(mode >= ncmNoAmpersand && code == '&');
  }
  if (plain) {
    result = KeptXmlText(value);
    return true;
  }
  const QString name = ToUpperAscii(value);
  // The control characters are kept for the load to replace; the rest of the name is
  // checked as any other.
  const bool kept = keepControls && HasControlCharacter(name);
  if (!IsValidObjectName(kept ? ReplaceControlCharacters(name, QLatin1Char('_')) : name, QString(), nullptr, mode))
    return false;
  result = name;
  return true;
}

} // namespace

bool ParseXmlName(const QString& value, QString& result, int mode)
{
  return ParseName(value, result, mode, false);
}

bool ParseXmlObjectName(const QString& value, QString& result, int mode)
{
  // The definition and every reference of the name must still meet while the file is
  // read: the control characters stand until the whole drawing is there.
  return ParseName(value, result, mode, true);
}

bool ParseXmlString(const QString& value, QString& result)
{
  // An empty value is a value all the same: it must not read as a missing one.
  result = value.isNull() ? QString(QLatin1String("")) : KeptXmlText(value);
  return true;
}

bool AssignXmlText(const QString& text, QString& result)
{
  result = text;
  return true;
}

bool ParseXmlLayerOf(const oAny* object, const QString& value, int& layer)
{
  int number = 0;
  if (!ParseXmlInt(value, number) || number <= 0 || !object->GetAllowedLayers().Contains(number))
    return false;
  layer = number;
  return true;
}

void InsertXmlLayerObject(cXmlReadContext& reader, oAny* owner, oAny* object, const QString& groupRefs)
{
  if (object->GetLayer() == 0) {
    reader.ReportXmlInvalidAttribute(QStringLiteral("layer"));
    delete object;
    return;
  }
  object->SetGroupRefsFromNamesAfterLoad(groupRefs);
  owner->Insert(object);
}

// ---------------------------------------------------------------------------------
// Writer

cXmlWriter* cXmlWriter::current = nullptr;

cXmlWriter::cXmlWriter(FILE* file, bool selectionOnly)
  : QTextStream(file, QIODevice::ReadWrite), selectionOnly(selectionOnly)
{
  Register();
}

cXmlWriter::cXmlWriter(QIODevice* device, bool selectionOnly)
  : QTextStream(device), selectionOnly(selectionOnly)
{
  Register();
}

cXmlWriter::cXmlWriter(QString* text, bool selectionOnly)
  : QTextStream(text, QIODevice::ReadWrite), selectionOnly(selectionOnly)
{
  Register();
}

cXmlWriter::~cXmlWriter()
{
  if (current == this)
    current = previous;
}

void cXmlWriter::Register()
{
  Reset();
  previous = current;
  current = this;
}

void cXmlWriter::Reset()
{
  std::memset(omits, 0, sizeof omits);
  std::memset(used, 0, sizeof used);
  libraryAliases.clear();
}

void cXmlWriter::SetOmitAll(bool omit)
{
  std::memset(omits, omit ? 1 : 0, sizeof omits);
}

void cXmlWriter::SetLibraryAlias(const QString& library, const QString& urn,
                                 const QString& writtenName)
{
  libraryAliases.insert(qMakePair(library, urn), writtenName);
}

bool cXmlWriter::IsLibraryAliasTaken(const QString& writtenName) const
{
  for (auto it = libraryAliases.cbegin(); it != libraryAliases.cend(); ++it) {
    if (it.value() == writtenName)
      return true;
  }
  return false;
}

QString cXmlWriter::GetLibraryAlias(const QString& library, const QString& urn) const
{
  return libraryAliases.value(qMakePair(library, urn));
}

void cXmlWriter::SetFormatError(const QString& text)
{
  if (formatError.isEmpty())
    formatError = text;
  setStatus(QTextStream::WriteFailed);
}

// ---------------------------------------------------------------------------------
// Formatters

QString FormatXmlCoordinate(int value)
{
  char buffer[24];
  char* const end = buffer + sizeof buffer;
  const char* start = pxml::WriteCoordinateBackwards(value, end);
  return QString::fromLatin1(start, int(end - start));
}

QString m2s(const char* name, int coordinate)
{
  if (!pxml::IsXmlName(name)) {
    // Nothing is written that would break the file; the write as a whole fails.
    const QString text = TR("cannot write attribute '%1'").arg(QString::fromLatin1(name ? name : ""));
    if (cXmlWriter* writer = cXmlWriter::Current())
      writer->SetFormatError(text);
    else
      std::fprintf(stderr, "XML write: %s\n", text.toLocal8Bit().constData());
    return QString();
  }
  if (cXmlWriter* writer = cXmlWriter::Current())
    writer->NoteCoordinate(name, coordinate);
  char buffer[24];
  char* const end = buffer + sizeof buffer;
  const char* const start = pxml::WriteCoordinateBackwards(coordinate, end);
  return pxml::Attribute(name, QLatin1String(start, int(end - start)));
}

QString XmlCoordinateAttributeDefault(const char* name, int coordinate, int defaultValue)
{
  return coordinate == defaultValue ? QString() : m2s(name, coordinate);
}

QString XmlIntAttribute(const char* name, int value)
{
  char digits[16];
  const int length = std::snprintf(digits, sizeof digits, "%d", value);
  return pxml::Attribute(name, QLatin1String(digits, length));
}

QString XmlIntAttributeDefault(const char* name, int value, int defaultValue)
{
  return value == defaultValue ? QString() : XmlIntAttribute(name, value);
}

QString XmlBoolAttribute(const char* name, int value, int defaultValue)
{
  if (defaultValue != -1 && (value != 0) == (defaultValue != 0))
    return QString();
  return pxml::Attribute(name, value ? QStringLiteral("yes") : QStringLiteral("no"));
}

QString XmlEnumAttributeFromTable(const char* name, int index, const char* const table[],
                                  int defaultIndex)
{
  if (defaultIndex != -1 && index == defaultIndex)
    return QString();
  // The tables end with a null entry; a value past it has no keyword, and the
  // attribute is left out as at the default.
  if (index < 0)
    return QString();
  for (int i = 0; i <= index; ++i)
    if (!table[i])
      return QString();
  return pxml::Attribute(name, QLatin1String(table[index]));
}

QString FormatXmlRealPrecision(double value, int decimals)
{
  return pxml::StripRealZeros(QString::asprintf("%.*f", decimals, value));
}

QString FormatXmlReal(double value)
{
  return FormatXmlRealPrecision(value, 6);
}

QString XmlRealAttribute(const char* name, double value)
{
  return pxml::Attribute(name, FormatXmlReal(value));
}

QString XmlRealAttributePrecision(const char* name, double value, int decimals)
{
  return pxml::Attribute(name, FormatXmlRealPrecision(value, decimals));
}

QString XmlRealAttributeDefault(const char* name, double value, double defaultValue)
{
  return value == defaultValue ? QString() : XmlRealAttribute(name, value);
}

namespace {
// The text of the angle, mirror and spin bits of a rotation word (nothing else set):
// the usual tenth of a degree, or as many decimals as it takes to read back.
QString WrittenRotationText(uint16_t written)
{
  const cRotation rotation(written);
  const auto readsBack = [written](const QString& text) {
    cRotation back;
    return ParseRotation(text, back) && back.word == written;
  };
  QString text = FormatRotation(rotation);
  if (!readsBack(text)) {
    // A tenth of a degree is coarser than the angle step; the exact angle has at most
    // nine decimals, so one of these reads back.
    const QString prefix = text.left(text.indexOf(QLatin1Char('R')) + 1);
    const double degrees = rotation.GetAngle() * 360.0 / cRotation::FullTurn;
    for (int decimals = 2; decimals <= 9; ++decimals) {
      const QString candidate = prefix + FormatXmlRealPrecision(degrees, decimals);
      if (readsBack(candidate)) {
        text = candidate;
        break;
      }
    }
  }
  return text;
}
} // namespace

QString XmlRotationAttribute(const char* name, cRotation rotation)
{
  // Only the angle, mirror and spin bits are written; the others are not the file's.
  const uint16_t written = rotation.word & (cRotation::AngleMask | cRotation::MirrorBit |
                                            cRotation::SpinBit);
  if (written == 0)
    return QString();
  if (cRotation(written).IsRightAngle()) {
    // Nearly every element, pad and text of a board stands at a right angle: each of
    // their sixteen texts is made once, not formatted and read back for every object.
    static const std::array<QString, 16> RightAngles = [] {
      std::array<QString, 16> texts;
      for (int i = 0; i < 16; ++i)
        texts[size_t(i)] = WrittenRotationText(uint16_t((i & 3) * cRotation::QuarterTurn |
                                                        (i & 4 ? cRotation::MirrorBit : 0) |
                                                        (i & 8 ? cRotation::SpinBit : 0)));
      return texts;
    }();
    const int index = rotation.GetAngle() / cRotation::QuarterTurn | (rotation.IsMirrored() ? 4 : 0) |
                      (rotation.IsSpin() ? 8 : 0);
    return pxml::Attribute(name, RightAngles[size_t(index)]);
  }
  return pxml::Attribute(name, WrittenRotationText(written));
}

QString XmlStringAttribute(const char* name, const QString& text, const QString& defaultText)
{
  if (!defaultText.isNull() && text == defaultText)
    return QString();
  // A plain text is copied into the attribute straight: a copy of the text itself would
  // count a reference in its block, a name's far in memory.
  if (pxml::IsPlain(text))
    return pxml::Attribute(name, text);
  return pxml::Attribute(name, XmlEscapeAttribute(text));
}

QString XmlGroupRefsAttribute(const char* name, const QString& separator, const oAny* object)
{
  QStringList names = object->GetGroupRefNames();
  if (names.isEmpty())
    return QString();
  // The references are kept unordered; sorted names keep the file the same from one
  // save to the next.
  names = SortNaturally(names);
  const QString joiner = separator.isEmpty() ? QString() : QString(separator.at(0));
  return XmlStringAttribute(name, names.join(joiner));
}

bool XmlWriterSkipsObject(const cXmlWriter& writer, const oAny* object, bool placed)
{
  if (!writer.IsSelectionOnly())
    return false;
  return (object->GetFlags() & (placed ? ofSelectionTest : ofAllSelection)) == 0;
}

QString XmlEscapeAttribute(const QString& text)
{
  return pxml::Escape(text, true);
}

QString XmlEscapeText(const QString& text)
{
  return pxml::Escape(text, false);
}

QString XmlUnescapeText(const QString& text)
{
  QString out = text;
  out.replace(QLatin1String("&lt;"), QLatin1String("<"));
  out.replace(QLatin1String("&gt;"), QLatin1String(">"));
  out.replace(QLatin1String("&amp;"), QLatin1String("&"));
  return out;
}

void WriteXmlObjectList(cXmlWriter& writer, const char* tag, const cObjectList& list)
{
  writer << '<' << tag << ">\n";
  for (cObjectListIterator it(const_cast<cObjectList&>(list)); oAny* object = it.Current(); it.Next())
    object->WriteXml(writer);
  writer << "</" << tag << ">\n";
}
