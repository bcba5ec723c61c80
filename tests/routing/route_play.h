// Rows of route-command input played two ways: typed as one command line, as a script
// gives it, and as the mouse and key events a user makes on the canvas. A point "(x y)"
// is a click there (or, right after a click at the same point, the second click of a
// double click), "(x y >)" a right click there (typed, the point with the right-button
// mark), "~(x y)" a move alone; "<SPACE>", "<BACKSPACE>", "<RETURN>", "<RIGHT>" and
// "<CTRLRIGHT>" are key presses and right clicks where the mouse is. Text between them
// is typed as it stands.
#pragma once

#include "route_command_fixture.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace RoutePlay {

using RouteCommand::tRouteCommandBoard;
using RouteCommand::tSpot;

// How a row's input reaches the window.
enum class eWay { Typed, Events };

// Whether the input can be typed as one command line: keys and bare moves cannot.
inline bool IsTypable(const char* input)
{
  static const QRegularExpression untypable(QStringLiteral("[<~]"));
  return !QString::fromUtf8(input).contains(untypable);
}
// Whether the input has points or keys, which the canvas gets as events.
inline bool HasEvents(const char* input)
{
  static const QRegularExpression events(QStringLiteral("[<(]"));
  return QString::fromUtf8(input).contains(events);
}

inline void Play(tRouteCommandBoard& b, const char* input, eWay way)
{
  const QString text = QString::fromUtf8(input);
  if (way == eWay::Typed) {
    b.Run(text);
    return;
  }
  static const QRegularExpression token(
      QStringLiteral("(~?)\\((-?[0-9.]+) (-?[0-9.]+)( >)?\\)|<([A-Z]+)>"));
  int done = 0;
  // The last click, for a double click, and where the mouse is, for the right button.
  tSpot last{NAN, NAN};
  tSpot cursor{0, 0};
  const auto typeUpTo = [&](int end) {
    const QString part = text.mid(done, end - done).trimmed();
    if (!part.isEmpty())
      b.Run(part);
  };
  for (QRegularExpressionMatchIterator it = token.globalMatch(text); it.hasNext();) {
    const QRegularExpressionMatch match = it.next();
    typeUpTo(match.capturedStart());
    done = match.capturedEnd();
    if (match.captured(5).isEmpty()) {
      const tSpot spot{match.captured(2).toDouble(), match.captured(3).toDouble()};
      cursor = spot;
      const bool moveOnly = !match.captured(1).isEmpty();
      if (!match.captured(4).isEmpty()) {
        b.Move(spot.x, spot.y);
        b.RightClick(spot.x, spot.y);
      } else if (moveOnly) {
        b.Move(spot.x, spot.y);
      } else if (spot.x == last.x && spot.y == last.y) {
        b.Mouse(QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton, b.PX(spot.x), b.PY(spot.y));
        b.Release(spot.x, spot.y);
      } else {
        b.Click(spot.x, spot.y);
      }
      last = moveOnly || !match.captured(4).isEmpty() ? tSpot{NAN, NAN} : spot;
      continue;
    }
    const QString key = match.captured(5);
    if (key == QLatin1String("SPACE"))
      b.Key(Qt::Key_Space);
    else if (key == QLatin1String("BACKSPACE"))
      b.Key(Qt::Key_Backspace);
    else if (key == QLatin1String("RETURN"))
      b.Key(Qt::Key_Return);
    else if (key == QLatin1String("RIGHT") || key == QLatin1String("CTRLRIGHT"))
      b.RightClick(cursor.x, cursor.y, key == QLatin1String("RIGHT") ? Qt::NoModifier : Qt::ControlModifier);
    else
      ADD_FAILURE() << "no such key in a row: " << key.toStdString();
    last = tSpot{NAN, NAN};
  }
  typeUpTo(text.size());
}

// Where two texts first differ, by line: empty when they are equal.
inline std::string FirstDifference(const QString& now, const QString& before)
{
  if (now == before)
    return std::string();
  const QStringList a = now.split(QLatin1Char('\n')), b = before.split(QLatin1Char('\n'));
  int line = 0;
  while (line < a.size() && line < b.size() && a[line] == b[line])
    ++line;
  return QStringLiteral("line %1: \"%2\" where it was \"%3\"")
      .arg(line + 1)
      .arg(a.value(line), b.value(line))
      .toStdString();
}

// The messages a row showed: the one that starts with the text, or none for an empty one.
inline void ExpectMessage(const QStringList& messages, const char* start)
{
  if (*start) {
    EXPECT_EQ(messages.size(), 1) << messages.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(!messages.isEmpty() && messages[0].startsWith(QString::fromUtf8(start)))
        << messages.join(QStringLiteral(" | ")).toStdString();
  } else {
    EXPECT_EQ(messages.join(QStringLiteral(" | ")).toStdString(), "");
  }
}

// One row played on a board, from the board's text and undo position before its input.
class tRowRun
{
public:
  explicit tRowRun(tRouteCommandBoard& board) : b(board), before(board.BoardXml()), stepsBefore(board.Steps()) {}

  // However the command ends, the routes it left end with it: nothing stays marked, no
  // wire of no length is left and the findings, when asked for, are none. The row left
  // the steps (unless negative), and undoing them gives the board back byte for byte.
  // Answers the board as the row left it.
  QString End(int steps, const std::function<QString()>& findings)
  {
    b.EndCommand();
    EXPECT_EQ(b.MarksLeft().join(QStringLiteral("; ")).toStdString(), "");
    EXPECT_EQ(b.ZeroLengthWires(), 0);
    if (findings)
      EXPECT_EQ(findings().toStdString(), "");
    const QString written = b.BoardXml();
    if (steps >= 0)
      EXPECT_EQ(b.Steps() - stepsBefore, steps);
    b.Undo(b.Steps() - stepsBefore);
    EXPECT_EQ(FirstDifference(b.BoardXml(), before), "") << "undone";
    return written;
  }

private:
  tRouteCommandBoard& b;
  const QString before;
  const int stepsBefore;
};

} // namespace RoutePlay
