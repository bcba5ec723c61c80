/*
 * Answers questions about the running application, keeps the state of an unattended run and of the
 * busy cursor, and offers small helpers for text, time, files and the environment. The unattended
 * switch gates the failure notes, which nothing here clears again. Busy scopes share one nesting
 * count and work on Qt's stack of override cursors, so they have to end in reverse order of their
 * start. The remaining helpers keep no state that a caller has to set up.
 */
#include "cstools.h"

#include "kelvoassert.h"

#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QPixmap>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cstdlib>
#include <ctime>
#include <mutex>
#include <random>
#include <thread>
#include <unistd.h>

bool IsGuiApplication()
{
  return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

bool CanShowWindows()
{
  if (!IsGuiApplication())
    return false;
  const QString platform = QGuiApplication::platformName();
  return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

namespace UnattendedRunState {
bool on = false;
bool failed = false;
int failures = 0;
}  // namespace UnattendedRunState

void SetUnattendedRun(bool on)
{
  UnattendedRunState::on = on;
}

bool IsUnattendedRun()
{
  return UnattendedRunState::on;
}

void NoteUnattendedRunFailure()
{
  // Failures that come before SetUnattendedRun(true) are not counted.
  if (!UnattendedRunState::on)
    return;
  UnattendedRunState::failed = true;
  ++UnattendedRunState::failures;
}

int UnattendedRunFailureCount()
{
  return UnattendedRunState::failures;
}

bool UnattendedRunFailed()
{
  return UnattendedRunState::failed;
}

namespace BusyCursorState {
int nesting = 0;

bool SameCursor(const QCursor& a, const QCursor& b)
{
  if (a.shape() != b.shape())
    return false;
  // All bitmap cursors have the same shape value, so their pixmaps decide; copies of one pixmap
  // share its cache key.
  return a.shape() != Qt::BitmapCursor || a.pixmap().cacheKey() == b.pixmap().cacheKey();
}
}  // namespace BusyCursorState

cBusyCursor::cBusyCursor(bool busy)
{
  SetBusyCursor(*this, busy);
}

cBusyCursor::~cBusyCursor()
{
  RestoreBusyCursor(*this);
}

void SetBusyCursor(cBusyCursor& scope, bool busy)
{
  // A scope that is set again first undoes its earlier effect; otherwise its cursor would stay on
  // the stack and the nesting count would end one too high.
  if (scope.active)
    RestoreBusyCursor(scope);
  scope.saved.clear();
  scope.active = true;
  scope.counted = false;
  scope.ownCursor = false;
  if (!IsGuiApplication())
    return;
  ++BusyCursorState::nesting;
  scope.counted = true;
  const QCursor* top = QGuiApplication::overrideCursor();
  scope.hadPrevious = top != nullptr;
  if (top)
    scope.previousCursor = *top;
  if (busy) {
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    scope.ownCursor = true;
  } else {
    // Each cursor is copied before it is popped, since the pointer is no longer valid afterwards.
    // Within two busy scopes this takes off two wait cursors, and the empty stack shows the normal
    // cursor.
    while (const QCursor* top = QGuiApplication::overrideCursor()) {
      scope.saved.append(*top);
      QGuiApplication::restoreOverrideCursor();
    }
  }
}

void RestoreBusyCursor(cBusyCursor& scope)
{
  if (!scope.active)
    return;
  scope.active = false;
  if (scope.counted && IsGuiApplication()) {
    // The list has the top cursor first, so it is pushed back from its end: A below B was saved as
    // B, A and returns as A, then B.
    if (scope.ownCursor)
      QGuiApplication::restoreOverrideCursor();
    else
      for (int i = scope.saved.size() - 1; i >= 0; --i)
        QGuiApplication::setOverrideCursor(scope.saved[i]);
    // Only the end of the outermost scope may clear the stack, since cursors of the surrounding
    // scopes are still in use at the end of an inner one. A cursor is left over when there was
    // none at the start or when it differs from the one noted then.
    const bool outermost = BusyCursorState::nesting == 1;
    --BusyCursorState::nesting;
    const QCursor* top = QGuiApplication::overrideCursor();
    const bool leftover = top && (!scope.hadPrevious || !BusyCursorState::SameCursor(*top, scope.previousCursor));
    if (outermost && leftover) {
      std::fputs("leftover override cursor!\n", stderr);
      while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
    }
  }
  scope.counted = false;
  scope.ownCursor = false;
  scope.saved.clear();
}

QString MakeRandomText(int count, int alphabetSize)
{
  static const char alphabet[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  static std::once_flag created;
  static std::mt19937_64* generator = nullptr;
  static std::uniform_int_distribution<int>* distribution = nullptr;
  std::call_once(created, [] {
    std::random_device device;
    generator = new std::mt19937_64(device());
    distribution = new std::uniform_int_distribution<int>(0, 61);
  });
  const int size = std::max(1, std::min(alphabetSize, 62));
  QString text;
  text.reserve(std::max(count, 0));
  for (int i = 0; i < count; ++i)
    text += QLatin1Char(alphabet[(*distribution)(*generator) % size]);
  return text;
}

QString FormatDateTime(qint64 secondsSince1970)
{
  QDateTime when = secondsSince1970 == 0 ? QDateTime::currentDateTime()
                                         : QDateTime::fromSecsSinceEpoch(std::max<qint64>(secondsSince1970, 0));
  return QLocale::system().toString(when.toLocalTime(), QLocale::ShortFormat);
}

QString FormatFileTime(const QString& path)
{
  const QFileInfo info(path);
  if (!info.exists())
    return TR("not saved!");
  return QLocale::system().toString(info.lastModified(), QLocale::ShortFormat);
}

int CountDecimals(double value, int maxDecimals)
{
  const QString text = QString::number(value, 'f', std::max(maxDecimals, 0));
  const int point = text.indexOf(QLatin1Char('.'));
  if (point < 0)
    return 0;
  // 1.5 with three decimals is "1.500": the point is at index 1, last stops at the 5 at index 2,
  // and the result is 1. In "2.000" last runs back to the point, which gives 0.
  int last = text.size() - 1;
  while (last > point && text[last] == QLatin1Char('0'))
    --last;
  return last - point;
}

QString StripTrailingZeros(const QString& text)
{
  static const QRegularExpression trailing(QStringLiteral("\\.?0+$"));
  QString result = text;
  const QRegularExpressionMatch match = trailing.match(result);
  if (match.hasMatch())
    result.remove(match.capturedStart(), match.capturedLength());
  return result;
}

QString ToBackslashes(const QString& text)
{
  QString result = text;
  return result.replace(QLatin1Char('/'), QLatin1Char('\\'));
}

QString ToSlashes(const QString& text)
{
  QString result = text;
  return result.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

void SetEnvironmentValue(const QString& name, const QString& value)
{
  qputenv(name.toLocal8Bit().constData(), value.toLocal8Bit());
}

QString GetShellFolder(const QString& name)
{
  if (name == QLatin1String("Personal"))
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (name == QLatin1String("AppData"))
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  return QString();
}

void SleepSeconds(int seconds)
{
  if (seconds > 0)
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
}

int GetTickMilliseconds()
{
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  // Cut to 32 bits, the value turns negative after 2^31 ms, about 24.8 days. An unsigned 32-bit
  // difference of two readings stays right across that point and across the wrap.
  const uint64_t ms = uint64_t(now.tv_sec) * 1000u + uint64_t(now.tv_nsec) / 1000000u;
  return int(uint32_t(ms));
}

int CommitFile(std::FILE* stream)
{
  if (!stream)
    return -1;
  std::fflush(stream);
  // The flush comes first because fsync knows nothing of data still in the stream's own buffer.
  // Working on a duplicate leaves the stream's descriptor open after the close.
  const int duplicate = dup(fileno(stream));
  if (duplicate < 0)
    return -1;
  const ssize_t written = write(duplicate, "", 0);
  Q_UNUSED(written);
  fsync(duplicate);
  close(duplicate);
  return 0;
}

int HexDigitValue(char c)
{
  // "f" becomes "F" with code 70, and 70 - 55 is 15; "7" has code 55, and 55 - 48 is 7.
  const int code = std::toupper(static_cast<unsigned char>(c));
  return code > '@' ? code - 55 : code - 48;
}
