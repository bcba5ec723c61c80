/*
 * Rewrites overbar notation in a drawing's names from a backslash behind the barred part to an
 * exclamation mark in front of it, and escapes backslashes and exclamation marks in its texts.
 * ConvertNameSyntax walks the schematic, board or library and changes the objects in place; bus
 * names are parsed, converted member by member and formatted again. The conversion must run once
 * only: a second pass would take the new marks for ordinary characters and turn "!RESET" into
 * "\!RESET".
 */
#include "legacy/namesyntax.h"

#include "legacy/legacyobjects.h"
#include "legacy/memorymanager.h"
#include "legacy/recordlayouts.h"
#include "legacy/updatechain.h"

#include <QStringList>

#include <limits>

namespace Update60Functions {

namespace {

// A "!" that was an ordinary character, kept apart until the overbars are placed.
const QChar plainExclamation(0x0001);

// Whether "!" followed by next starts an overbar in a text: not before a blank, another
// "!", a quote or a closing bracket, where it reads as punctuation.
bool StartsTextOverbar(QChar next)
{
  return !QStringLiteral(" !\"')]}").contains(next);
}

// The name is taken apart first because an overbar reaches back within one member only: "A,B\" has
// to give "A,!B", while ConvertNameText on the whole text would give "!A,B". A name that does not
// parse stays as it is.
void ConvertBusName(AnyObject& bus)
{
  const QString name = bus.GetName();
  tBusName parsed;
  if (!ParseBusName(name, parsed))
    return;
  for (tBusMember& member : parsed.members)
    member.base = ConvertNameText(member.base);
  // Formatting also normalises, so "A,,B" comes back as "A,B" and is set even without an overbar.
  const QString converted = FormatBusName(parsed);
  if (converted != name)
    bus.SetName(converted);
}

// Getter, List and Item have to belong together; the getter takes any AnyObject, so the compiler
// does not catch a wrong pairing.
template <class List, class Item>
void EscapeListItems(LibraryObject& library, bool (LibraryObject::*getList)(AnyObject&))
{
  List list;
  if (!(library.*getList)(list))
    return;
  Item item;
  for (bool found = list.FirstItem(item); found; found = item.Next())
    EscapeTextSyntax(item);
}

void EscapeLibraryTexts(LibraryObject& library)
{
  EscapeListItems<MacroLibraryObject, MacroObject>(library, &LibraryObject::GetPackageLibrary);
  EscapeListItems<SymbolLibraryObject, SymbolObject>(library, &LibraryObject::GetSymbolLibrary);
}

// Appends digit to number; false when the number leaves 32 bits.
bool AppendDigit(std::int64_t& number, int digit)
{
  // Checked after each digit, so the 64-bit number itself cannot overflow.
  number = number * 10 + digit;
  return number <= std::numeric_limits<std::int32_t>::max();
}

} // namespace

// Each backslash ends a bar: "RESET\" gives "!RESET", "RD\/WR" gives "!RD!/WR" and "A/B\" gives
// "A/!B". Only before a slash is a closing "!" written.
QString ConvertNameText(const QString& text)
{
  QString result = text;
  result.replace(QLatin1Char('!'), plainExclamation);
  // Every pass takes out one backslash and puts none in, so the loop ends.
  for (int e = result.indexOf(QLatin1Char('\\')); e >= 0; e = result.indexOf(QLatin1Char('\\'))) {
    if (e == result.size() - 1)
      result.remove(e, 1);
    else if (result.at(e + 1) == QLatin1Char('/'))
      result[e] = QLatin1Char('!');
    else
      result.remove(e, 1);
    // The overbar reaches back to the name's start or to the slash before it.
    const int slash = e > 0 ? result.lastIndexOf(QLatin1Char('/'), e - 1) : -1;
    // At e = 0 the search is skipped, since lastIndexOf takes a start of -1 as the last character
    // and could find a slash behind the bar.
    result.insert(slash >= 0 ? slash + 1 : 0, QLatin1Char('!'));
  }
  // Has to come after the loop, which would otherwise consume these backslashes as overbar marks.
  result.replace(plainExclamation, QStringLiteral("\\!"));
  return result;
}

void ConvertObjectName(AnyObject& object)
{
  const QString name = object.GetName();
  const QString converted = ConvertNameText(name);
  if (converted != name)
    object.SetName(converted);
}

void ConvertObjectValue(AnyObject& object)
{
  const QString value = object.GetValue();
  const QString converted = ConvertNameText(value);
  if (converted != value)
    object.SetValue(converted);
}

// Pins carry names and get the overbar conversion; texts are only escaped, so that they keep
// reading as they did.
void EscapeTextSyntax(AnyObject& container)
{
  PinObject pin;
  for (bool found = container.FirstChild(PinType, pin); found; found = pin.Next())
    ConvertObjectName(pin);
  TextObject text;
  for (bool found = container.FirstChild(TextType, text); found; found = text.Next()) {
    const tTextRec record(*text.record);
    const QString old = QString::fromLatin1(record.Text());
    if (!old.contains(QLatin1Char('\\')) && !old.contains(QLatin1Char('!')))
      continue;
    QString doubled = old;
    // Doubled before the exclamation marks are escaped, or the backslashes added there would be
    // doubled too.
    doubled.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    QString escaped;
    escaped.reserve(doubled.size() + 8);
    for (int i = 0; i < doubled.size(); ++i) {
      const QChar c = doubled.at(i);
      if (c == QLatin1Char('!') && i + 1 < doubled.size() && StartsTextOverbar(doubled.at(i + 1))) {
        escaped += QLatin1Char('\\');
        escaped += c;
        // The following character can be copied unexamined: StartsTextOverbar has ruled out
        // another "!". Thus "!!A" becomes "!\!A", and "Stop!" stays.
        escaped += doubled.at(++i);
      } else {
        escaped += c;
      }
    }
    record.SetText(escaped.toLatin1());
  }
}

// Expects the brackets included and skips the first and last character unchecked. The outputs are
// meaningful only when the answer is true.
bool ParseBusRange(const QString& text, std::int32_t& first, std::int32_t& last)
{
  if (text.size() < 3)
    return false;
  // 0 is before the first number, 1 in it, 2 after one dot, 3 after two dots and in the second
  // number; "[0..7]" ends in 3 with numbers[1] = 0 and numbers[3] = 7.
  int state = 0;
  std::int64_t numbers[4] = {0, 0, 0, 0};
  for (int i = 1; i < text.size() - 1; ++i) {
    const QChar c = text.at(i);
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
      if (state == 2)
        return false;
      if (state == 0)
        state = 1;
      if (!AppendDigit(numbers[state], c.unicode() - '0'))
        return false;
    } else if (c == QLatin1Char('.')) {
      // Refuses a leading dot and a third one.
      if (state == 0 || ++state > 3)
        return false;
    } else {
      return false;
    }
  }
  if (state == 1) {
    first = last = std::int32_t(numbers[1]);
    return true;
  }
  if (state == 3) {
    first = std::int32_t(numbers[1]);
    last = std::int32_t(numbers[3]);
    // Descending ranges such as "[7..0]" are refused.
    return first <= last;
  }
  return false;
}

bool ParseBusMember(const QString& text, tBusName& bus)
{
  const int bracket = text.indexOf(QLatin1Char('['));
  // Without a bracket, or with one in front, the whole text is the base. The range -1 cannot clash
  // with a parsed one, as ParseBusRange accepts no sign.
  if (bracket <= 0) {
    bus.members.append(tBusMember{text, -1, -1});
    return true;
  }
  const QString base = text.left(bracket);
  const QString rest = text.mid(bracket);
  const int close = rest.indexOf(QLatin1Char(']'));
  if (close <= 0 || close != rest.size() - 1)
    return false;
  // A name ending in a digit would read as a member of its own range.
  if (base.back() >= QLatin1Char('0') && base.back() <= QLatin1Char('9'))
    return false;
  tBusMember member{base, -1, -1};
  if (!ParseBusRange(rest, member.first, member.last))
    return false;
  bus.members.append(member);
  return true;
}

bool ParseBusMemberList(const QString& text, tBusName& bus)
{
  // Empty parts are skipped, so an empty text succeeds with no members.
  for (const QString& part : text.split(QLatin1Char(','))) {
    if (!part.isEmpty() && !ParseBusMember(part, bus))
      return false;
  }
  return true;
}

// The result is reset first, but a failure can leave it partly filled.
bool ParseBusName(const QString& text, tBusName& bus)
{
  bus = tBusName();
  bus.name = text;
  const QStringList parts = text.split(QLatin1Char(':'));
  if (parts.size() > 2)
    return false;
  if (parts.size() == 2)
    bus.prefix = parts.front();
  return ParseBusMemberList(parts.back(), bus);
}

QString FormatBusMember(const tBusMember& member)
{
  if (member.first == -1)
    return member.base;
  // A range of one comes out short: "D[3..3]" becomes "D[3]".
  if (member.first == member.last)
    return QStringLiteral("%1[%2]").arg(member.base).arg(member.first);
  return QStringLiteral("%1[%2..%3]").arg(member.base).arg(member.first).arg(member.last);
}

QString FormatBusName(const tBusName& bus)
{
  QStringList members;
  for (const tBusMember& member : bus.members)
    members << FormatBusMember(member);
  const QString list = members.join(QLatin1Char(','));
  return bus.prefix.isEmpty() ? list : bus.prefix + QLatin1Char(':') + list;
}

// The first of schematic, board and library that the drawing has decides; the others are not
// looked at.
void ConvertNameSyntax(tUpdateProgress&, DrawingObject& drawing)
{
  const cSuspendedLongStrings suspended;
  if (SchematicObject* schematic = drawing.GetSchematic()) {
    LibraryObject library;
    for (bool found = schematic->FirstLibrary(library); found; found = library.Next())
      EscapeLibraryTexts(library);
    SheetObject sheet;
    for (bool found = schematic->FirstSheet(sheet); found; found = sheet.Next()) {
      EscapeTextSyntax(sheet);
      PartObject part;
      for (bool more = sheet.FirstPart(part); more; more = part.Next()) {
        ConvertObjectName(part);
        ConvertObjectValue(part);
      }
      NetObject net;
      for (bool more = sheet.FirstNet(net); more; more = net.Next())
        ConvertObjectName(net);
      BusObject bus;
      for (bool more = sheet.FirstBus(bus); more; more = bus.Next())
        ConvertBusName(bus);
    }
  } else if (BoardObject* board = drawing.GetBoard()) {
    EscapeTextSyntax(*board);
    MacroLibraryObject list;
    // A board's libraries are package lists themselves, so there is no symbol list to visit here.
    for (bool found = board->FirstLibrary(list); found; found = list.Next()) {
      MacroObject package;
      for (bool more = list.FirstItem(package); more; more = package.Next())
        EscapeTextSyntax(package);
    }
    ElementObject element;
    for (bool found = board->FirstElement(element); found; found = element.Next()) {
      ConvertObjectName(element);
      ConvertObjectValue(element);
    }
    SignalObject signal;
    for (bool found = board->FirstSignal(signal); found; found = signal.Next())
      ConvertObjectName(signal);
  } else if (LibraryObject* library = drawing.GetLibrary()) {
    EscapeLibraryTexts(*library);
  }
}

} // namespace Update60Functions
