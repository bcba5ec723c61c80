/*
 * Decides whether a text may serve as an object name and tidies texts typed into input fields.
 * IsValidObjectName is the central test: it looks for an empty name, then control characters, then
 * the reserved characters of the mode, and reports the first failure. GetNameCheckMode picks that
 * mode from the object's type, the new name and the partner drawing. The validators work on text
 * and cursor in place; the one for object names reshapes its text first and then runs the central
 * test silently.
 */
#include "model/namecheck.h"

#include "model/o_drawin.h"
#include "model/o_schema.h"

#include "kelvoassert.h"
#include "messages.h"
#include "texttools.h"

namespace namecheck {

// Reserved characters by mode, in the order they are looked for.
const char* const kReservedByMode[] = {" ;", " ;:", " ;:&"};

}  // namespace namecheck

bool HasControlCharacter(const QString& text)
{
  for (const QChar c : text)
    if (c.category() == QChar::Other_Control)
      return true;
  return false;
}

QString ReplaceControlCharacters(const QString& text, QChar replacement)
{
  QString result = text;
  for (QChar& c : result)
    if (c.category() == QChar::Other_Control)
      c = replacement;
  return result;
}

// A line feed (code 10) comes out as "<U+000A>"; toUpper is there for the hexadecimal digits,
// which arg() writes in lower case.
QString ShowControlCharacters(const QString& text)
{
  QString result;
  result.reserve(text.size());
  for (const QChar c : text) {
    if (c.category() == QChar::Other_Control)
      result += QStringLiteral("<U+%1>").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
    else
      result += c;
  }
  return result;
}

bool IsValidObjectName(const QString& name, const QString& kind, QString* message, int mode)
{
  QString text;
  if (name.isEmpty()) {
    if (!kind.isEmpty())
      text = TR("Invalid %1: ''").arg(kind);
  } else if (HasControlCharacter(name)) {
    // A line break or another control character would split the line or the row of
    // every text the name goes into: scripts, netlists, lists, decks.
    if (!kind.isEmpty()) {
      QChar control;
      for (const QChar c : name)
        if (c.category() == QChar::Other_Control) {
          control = c;
          break;
        }
      // The character is named by its code: shown as it is, it could not be seen.
      const QString code = QStringLiteral("U+%1").arg(control.unicode(), 4, 16, QLatin1Char('0')).toUpper();
      text = TR("Invalid or reserved character '%1' in %2: '%3'").arg(code, kind, name);
    }
  } else {
    // The mode is clamped to the table, so a mode of 7 is checked like 2 and a negative one like
    // 0.
    const char* reserved = namecheck::kReservedByMode[qBound(0, mode, 2)];
    bool found = false;
    // The search follows the table, not the name: in mode 1 "a:b;c" is reported for its ";",
    // although the ":" comes first.
    for (const char* c = reserved; *c && !found; ++c) {
      if (!name.contains(QLatin1Char(*c)))
        continue;
      found = true;
      if (!kind.isEmpty()) {
        text = TR("Invalid or reserved character '%1' in %2: '%3'")
                 .arg(QString(QLatin1Char(*c)), kind, name);
      }
    }
    if (!found)
      return true;
  }
  // The text is still empty here when no kind was given, so a silent check neither writes to the
  // message nor opens a box.
  if (!text.isEmpty()) {
    if (message)
      *message = text;
    else
      ShowError(text);
  }
  return false;
}

void NormalizePrintable(QString& text, int& position)
{
  // Index of the first and last printable code unit; -1 means none was found. A blank counts as
  // printable, so typed blanks at the ends stay.
  int first = -1;
  int last = -1;
  for (int i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    uint code = c.unicode();
    int width = 1;
    // A character outside the basic plane is judged as a whole, not by its halves.
    if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
      code = QChar::surrogateToUcs4(c, text.at(i + 1));
      width = 2;
    }
    if (QChar::isPrint(code)) {
      if (first < 0)
        first = i;
      last = i + width - 1;
    } else {
      // One blank per code unit keeps the length unchanged, so the indices gathered so far stay
      // valid.
      for (int k = 0; k < width; ++k)
        text[i + k] = QLatin1Char(' ');
    }
    i += width - 1;
  }
  if (last < 0) {
    text.clear();
    position = 0;
    return;
  }
  // The tail goes first because last counts from the uncut start. A tab, "ab" and a tab with the
  // cursor at 3 give first 1 and last 2; the result is "ab" with the cursor at 2.
  text.truncate(last + 1);
  if (position > text.size())
    position = text.size();
  if (first > 0) {
    text.remove(0, first);
    position = qMax(0, position - first);
  }
}

bool CheckAliasName(const QString& name)
{
  // The validator takes its text by reference, so it gets a copy and the error box quotes the name
  // as given. An empty name is only Intermediate and fails too.
  QString text = name;
  int position = 0;
  if (cAliasNameValidator::Instance()->validate(text, position) == QValidator::Acceptable)
    return true;
  ShowError(TR("Invalid alias name: '%1'").arg(name));
  return false;
}

cObjectNameValidator* cObjectNameValidator::Instance()
{
  // Created on the first call and never deleted, so the pointer stays good until the program ends.
  static cObjectNameValidator* instance = new cObjectNameValidator;
  return instance;
}

QValidator::State cObjectNameValidator::validate(QString& text, int& position) const
{
  QString kept;
  kept.reserve(text.size());
  // Counts the blanks dropped in front of the cursor: "a b c" with the cursor at 4 loses two, and
  // the cursor lands at 2, still before the "c".
  int removedBeforeCursor = 0;
  for (int i = 0; i < text.size(); ++i) {
    if (text.at(i) == QLatin1Char(' ')) {
      if (i < position)
        ++removedBeforeCursor;
      continue;
    }
    kept += text.at(i);
  }
  position -= removedBeforeCursor;
  text = ToUpperAscii(kept);
  // This runs after the blanks were dropped, so a tab inside the text becomes a blank that the
  // check below rejects.
  NormalizePrintable(text, position);
  if (text.isEmpty())
    return Intermediate;
  return IsValidObjectName(text, QString(), nullptr, ncmPlain) ? Acceptable : Invalid;
}

cAliasNameValidator* cAliasNameValidator::Instance()
{
  static cAliasNameValidator* instance = new cAliasNameValidator;
  return instance;
}

QValidator::State cAliasNameValidator::validate(QString& text, int& position) const
{
  if (text.isEmpty())
    return Intermediate;
  // A digit is accepted anywhere but in front: "A1" passes, "1A" does not.
  for (int i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    if (c.isLetter() || c == QLatin1Char('_') || (i > 0 && c.isDigit()))
      continue;
    return Invalid;
  }
  return Acceptable;
}

cStringPrintableValidator* cStringPrintableValidator::Instance()
{
  static cStringPrintableValidator* instance = new cStringPrintableValidator;
  return instance;
}

QValidator::State cStringPrintableValidator::validate(QString& text, int& position) const
{
  NormalizePrintable(text, position);
  return Acceptable;
}

int GetNameCheckMode(oAny* object, const QString& newName)
{
  if (object->ToModule())
    return ncmNoAmpersand;
  // Tested after modules but before the other types, so a qualified name is not refused for its
  // own ":".
  if (newName.contains(QLatin1Char(':')))
    return ncmPlain;
  oDrawing* partner = object->GetPartnerDrawing(object);
  const bool pairedElement = object->ToElement() && partner;
  // A name that holds "&" skips this case and is judged by the tests below.
  if ((object->ToPart() || object->ToModInst() || pairedElement) && !newName.contains(QLatin1Char('&')))
    return ncmNoAmpersand;
  if (object->ToNet())
    return ncmNoColon;
  if (object->ToSignal() && partner) {
    const oSchematic* schematic = partner->GetSchematic();
    // The net is looked up by the object's present name, not by the new one.
    return schematic && schematic->FindNet(object->GetName()) ? ncmNoColon : ncmPlain;
  }
  return ncmPlain;
}
