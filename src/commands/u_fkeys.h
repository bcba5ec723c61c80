// Key descriptions of key assignments ("Ctrl+Shift+F5", "CF5", "Alt+X") turned into
// one key code with the modifier bits of Qt's key sequences.
#pragma once

class QString;

// The key code plus its modifier bits, or 0 when the text names no key that can be
// assigned. With report the reasons are shown, and a digit with Shift is refused;
// allowPlain lets a letter or digit stand without Ctrl or Alt.
int ParseFunctionKey(const QString& text, bool report, bool allowPlain);
