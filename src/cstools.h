// Small tool functions shared by the whole program.
#pragma once

#include <QCursor>
#include <QList>
#include <QString>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>

// Rounds to the nearest integer, halves away from zero. NaN, infinity and values
// outside 32 bits give INT_MIN, the error value of the unit parsers, instead of
// undefined behaviour.
inline int RoundToInt(double value)
{
  if (!std::isfinite(value))
    return INT_MIN;
  const double rounded = value >= 0 ? std::floor(value + 0.5) : std::ceil(value - 0.5);
  if (rounded < double(INT_MIN) || rounded > double(INT_MAX))
    return INT_MIN;
  return int(rounded);
}

// Cuts towards zero; values beyond 32 bits take the nearest end of the range and NaN
// gives 0. For bounds typed by the user: a bound beyond every stored value must stay
// beyond it, not wrap round to the other end.
inline int ClampToInt(double value)
{
  if (std::isnan(value))
    return 0;
  if (value <= double(INT_MIN))
    return INT_MIN;
  if (value >= double(INT_MAX))
    return INT_MAX;
  return int(value);
}

// Rounds as RoundToInt does inside the range and clamps as ClampToInt outside it.
inline int RoundToIntClamped(double value)
{
  if (std::isnan(value))
    return 0;
  return ClampToInt(value >= 0 ? std::floor(value + 0.5) : std::ceil(value - 0.5));
}

// True when a Qt application object exists and it can show windows; false in the
// console run and when hosted without one.
bool IsGuiApplication();
// True when a user can see the windows: a widget application on a platform that shows
// them. The offscreen and minimal platforms draw into memory only, where a message box
// would wait for ever for an answer nobody can give.
bool CanShowWindows();
// The program itself runs where nobody sees its windows (set at start-up): modal
// dialogs are refused at once and a command-line run ends when its commands are
// done. Test programs on the offscreen platform drive their dialogs and windows
// themselves and leave it off.
void SetUnattendedRun(bool on);
bool IsUnattendedRun();
// A step of an unattended run that failed for a reason it reported (a file that could
// not be written): the run's exit code then says it failed, though its commands went on.
void NoteUnattendedRunFailure();
bool UnattendedRunFailed();
// How many failures were noted: a step that noted one is told from one that did not.
int UnattendedRunFailureCount();

// The scope of a busy section. Busy scopes show the wait cursor and nest; a normal
// scope shows the normal cursor inside a busy section (around message boxes) and gives
// the wait cursor back when it ends. The scope ends when the object is destroyed.
class cBusyCursor {
public:
  explicit cBusyCursor(bool busy = true);
  ~cBusyCursor();
  cBusyCursor(const cBusyCursor&) = delete;
  cBusyCursor& operator=(const cBusyCursor&) = delete;

private:
  friend void SetBusyCursor(cBusyCursor& scope, bool busy);
  friend void RestoreBusyCursor(cBusyCursor& scope);

  QList<QCursor> saved;            // taken off the override stack, top one first
  // The top override cursor when the scope began (Qt gives cursors no lasting
  // identity, so a copy is kept and compared by shape).
  bool hadPrevious = false;
  QCursor previousCursor;
  bool ownCursor = false;
  bool counted = false;
  bool active = false;
};

void SetBusyCursor(cBusyCursor& scope, bool busy);
void RestoreBusyCursor(cBusyCursor& scope);

// count characters drawn from the first min(alphabetSize, 62) of
// "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ".
QString MakeRandomText(int count, int alphabetSize = 62);

// Local date and time in the system's short format; 0 is now, negative counts as 0.
QString FormatDateTime(qint64 secondsSince1970);
// The file's last modification time in that format, "not saved!" without the file.
QString FormatFileTime(const QString& path);

// Decimals of value written with maxDecimals, up to the last non-zero one.
int CountDecimals(double value, int maxDecimals);
// "1.500" gives "1.5", "2.000" gives "2".
QString StripTrailingZeros(const QString& text);

QString ToBackslashes(const QString& text);
QString ToSlashes(const QString& text);

void SetEnvironmentValue(const QString& name, const QString& value);
// The user folders "Personal" (documents) and "AppData" (configuration); empty for
// other names or when the platform has no such folder.
QString GetShellFolder(const QString& name);

void SleepSeconds(int seconds);
// A monotonic millisecond counter as a 32-bit value (wraps after about 49 days).
int GetTickMilliseconds();
// Makes the stream's written data reach the file system; -1 when its descriptor
// can't be duplicated, else 0.
int CommitFile(std::FILE* stream);
// "A".."F" and "a".."f" give 10..15, digits their value; other characters are not
// checked.
int HexDigitValue(char c);
