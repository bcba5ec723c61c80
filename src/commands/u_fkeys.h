// Key descriptions of key assignments ("Ctrl+Shift+F5", "CF5", "Alt+X") turned into
// one key code with the modifier bits of Qt's key sequences.
#pragma once

class QString;
class QStringList;

// The key code plus its modifier bits, or 0 when the text names no key that can be
// assigned. With report the reasons are shown, and a digit with Shift is refused;
// allowPlain lets a letter or digit stand without Ctrl or Alt.
int ParseFunctionKey(const QString& text, bool report, bool allowPlain);

// The key code as text: modifiers in the order Shift, Ctrl, Alt, long ("Shift+Ctrl+F7")
// or short ("SC+F7"), then the key's name, its character when printable, else "?".
// Meta is never written.
QString FormatKeyModifiers(int key, bool shortForm);
// The names offered for a key: F1 to F12, BS, then 0 to 9 and A to Z.
QStringList GetKeyNames();
