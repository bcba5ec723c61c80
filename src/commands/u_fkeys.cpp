/*
 * Translates key assignments between text and a single integer that holds a key code and Qt
 * modifier bits. Parsing first takes out modifier words wherever they stand, and reads single
 * modifier letters only if it found no word; what remains must be one letter or digit, or a named
 * key. The table of named keys is shared by parsing, formatting and the list of names.
 */
#include "commands/u_fkeys.h"

#include "kelvoassert.h"
#include "messages.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <Qt>

namespace FunctionKeyDetail {

struct tModifierWord {
  const char* word;
  int bit;
};

// Searched in this order; the first word found is taken out before the next search.
const tModifierWord ModifierWords[] = {
  {"shift", Qt::ShiftModifier},
  {"ctrl", Qt::ControlModifier},
  {"alt", Qt::AltModifier},
};

struct tNamedKey {
  const char* name;
  int code;
};

// The order here is the order in which GetKeyNames offers the names.
const tNamedKey NamedKeys[] = {
  {"F1", Qt::Key_F1},   {"F2", Qt::Key_F2},   {"F3", Qt::Key_F3},   {"F4", Qt::Key_F4},
  {"F5", Qt::Key_F5},   {"F6", Qt::Key_F6},   {"F7", Qt::Key_F7},   {"F8", Qt::Key_F8},
  {"F9", Qt::Key_F9},   {"F10", Qt::Key_F10}, {"F11", Qt::Key_F11}, {"F12", Qt::Key_F12},
  {"BS", Qt::Key_Backspace},
};

int Refuse(bool report, const QString& message)
{
  if (report)
    ShowError(message);
  return 0;
}

} // namespace FunctionKeyDetail

using namespace FunctionKeyDetail;

int ParseFunctionKey(const QString& text, bool report, bool allowPlain)
{
  QString key = text;
  // Combined with OR: a modifier named twice is still that one modifier.
  int modifiers = 0;
  bool wordFound = false;
  // The search starts over after each removal, until no word is left: "Ctrl+Shift+F5" becomes
  // "Ctrl+F5", then "F5".
  for (bool again = true; again;) {
    again = false;
    for (const tModifierWord& modifier : ModifierWords) {
      const QString word = QLatin1String(modifier.word);
      const int at = key.indexOf(word, 0, Qt::CaseInsensitive);
      if (at < 0)
        continue;
      int length = word.length();
      // The plus sign behind the word goes with it, and may be absent: "CtrlF5" reads like
      // "Ctrl+F5".
      if (at + length < key.length() && key.at(at + length) == QLatin1Char('+'))
        ++length;
      key.remove(at, length);
      modifiers |= modifier.bit;
      wordFound = again = true;
      break;
    }
  }

  if (!wordFound) {
    int keyStart = key.lastIndexOf(QLatin1Char('+')) + 1;
    // Without a plus sign the letters before a function key are the modifiers. In "CF12" the
    // pattern matches "F1" at 1, so "C" is the modifier and "F12" the key; one digit is enough to
    // find the start.
    if (keyStart == 0) {
      static const QRegularExpression functionKey(QStringLiteral("[Ff][1-9]"));
      const QRegularExpressionMatch match = functionKey.match(key);
      keyStart = match.hasMatch() ? match.capturedStart() : 0;
    }
    for (int i = 0; i < keyStart; ++i) {
      switch (key.at(i).toUpper().unicode()) {
      case '+':
        break;
      case 'A':
        modifiers |= Qt::AltModifier;
        break;
      case 'C':
        modifiers |= Qt::ControlModifier;
        break;
      case 'S':
        modifiers |= Qt::ShiftModifier;
        break;
      default:
        return Refuse(report, TR("Unknown modifier '%1' in '%2'").arg(key.at(i)).arg(text));
      }
    }
    key = key.mid(keyStart);
  }

  // Reached with nothing left when the text holds modifiers alone, such as "Ctrl+".
  if (key.isEmpty())
    return Refuse(report, TR("Unknown key: '%1'").arg(text));
  if (key.length() == 1) {
    const QChar character = key.at(0);
    if (!character.isLetter() && !character.isDigit())
      return Refuse(report, TR("Unknown key: '%1'").arg(text));
    // Shift alone does not count here: "Shift+A" is refused unless allowPlain is set.
    if (!allowPlain && !(modifiers & (Qt::ControlModifier | Qt::AltModifier)))
      return Refuse(report,
                    TR("Assignment for standard keys ('0-9' or 'A-Z') is only possible together with %1Ctrl or Alt!")
                      .arg(QString()));
    if (report && character.isDigit() && (modifiers & Qt::ShiftModifier))
      return Refuse(report, TR("Assignment for numeric keys together with Shift is not supported!"));
    // The modifier bits lie above every key code used here, so adding equals combining them. The
    // upper case form is Qt's code for a letter key: "Ctrl+a" gives 0x04000000 + 0x41.
    return modifiers + character.toUpper().unicode();
  }
  if (key.startsWith(QLatin1String("backspace"), Qt::CaseInsensitive))
    key = QStringLiteral("BS");
  for (const tNamedKey& named : NamedKeys)
    if (key.compare(QLatin1String(named.name), Qt::CaseInsensitive) == 0)
      return modifiers + named.code;
  return Refuse(report, TR("Unknown key: '%1'").arg(text));
}

QString FormatKeyModifiers(int key, bool shortForm)
{
  static const struct {
    int bit;
    const char* longWord;
    char letter;
  } Modifiers[] = {
    {Qt::ShiftModifier, "Shift+", 'S'},
    {Qt::ControlModifier, "Ctrl+", 'C'},
    {Qt::AltModifier, "Alt+", 'A'},
  };
  QString text;
  for (const auto& modifier : Modifiers) {
    if (!(key & modifier.bit))
      continue;
    if (shortForm)
      text += QLatin1Char(modifier.letter);
    else
      text += QLatin1String(modifier.longWord);
  }
  // The long words bring their own plus signs, while the letters share one behind the last:
  // "SC+F7". ParseFunctionKey reads both forms back to the same code.
  if (shortForm && !text.isEmpty())
    text += QLatin1Char('+');
  // Meta is masked out as well, since a bit left in the code would keep it from matching the
  // table.
  const int code = key & ~int(Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  for (const tNamedKey& named : NamedKeys)
    if (named.code == code)
      return text + QLatin1String(named.name);
  // Qt's codes for special keys lie above the 16-bit range, so one that is not in the table, such
  // as F13, ends as "?", and so does code 0.
  const QChar character = code > 0 && code < 0x10000 ? QChar(code) : QChar();
  return text + (character.isPrint() && !character.isNull() ? QString(character) : QStringLiteral("?"));
}

QStringList GetKeyNames()
{
  QStringList names;
  for (const tNamedKey& named : NamedKeys)
    names << QLatin1String(named.name);
  for (char c = '0'; c <= '9'; ++c)
    names << QString(QLatin1Char(c));
  for (char c = 'A'; c <= 'Z'; ++c)
    names << QString(QLatin1Char(c));
  return names;
}
