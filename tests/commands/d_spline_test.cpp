// SPLINE in a board: typed and clicked control points, the double click that ends a
// spline early, Escape taking back the last point, empty splines and the editors that
// refuse it.
#include "commands/d_spline.h"
#include "draw_window.h"
#include "model/o_spline.h"
#include "settings.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

using namespace DrawCommandTest;

TEST(SplineCommand, TypedPointsPlaceOneSplineOnTheDimensionLayer)
{
  // The written vertices are the curve's control points; where the fit through the
  // points gives thirds, only the ends are compared (empty texts).
  const struct {
    const char* line;
    int steps;
    QStringList vertices;
  } cases[] = {
    // The fourth point places the spline at once.
    {"SPLINE 0.5 (0 0) (10 0) (10 10) (0 0)", 1,
     {"x=\"0\" y=\"0\"", "x=\"15\" y=\"-15\"", "x=\"15\" y=\"30\"", "x=\"0\" y=\"0\""}},
    // The same point twice is a double click: a spline through two points.
    {"SPLINE 0.5 (0 0) (9 0) (9 0)", 1, {"x=\"0\" y=\"0\"", "", "", "x=\"9\" y=\"0\""}},
    // 0.9 mm beside the last point of a 0.5 mm wide spline is still the double click.
    {"SPLINE 0.5 (0 0) (9 0) (9.9 0.9)", 1, {"x=\"0\" y=\"0\"", "", "", "x=\"9\" y=\"0\""}},
    {"SPLINE 0.5 (0 0) (3 0) (3 3)", 0, {}},
    // A start point alone makes an empty spline, which is dropped.
    {"SPLINE 0.5 (0 0) (0.9 0.9)", 0, {}},
    // Five points: the fifth starts the next spline, which the line leaves unfinished.
    {"SPLINE 0.5 (0 0) (10 0) (10 10) (0 0) (20 20)", 1,
     {"x=\"0\" y=\"0\"", "x=\"15\" y=\"-15\"", "x=\"15\" y=\"30\"", "x=\"0\" y=\"0\""}},
  };
  for (const auto& c : cases) {
    tDrawWindow w(edBoard);
    w.settings().SetCurrentLayer(1);
    const QString inserted = RunAndUndo(w, {QString::fromLatin1(c.line)}, c.steps, c.line);
    EXPECT_TRUE(w.messages().isEmpty()) << c.line;
    ASSERT_NE(dynamic_cast<cCmdSpline*>(w.command()), nullptr) << c.line;
    EXPECT_EQ(w.settings().GetCurrentLayer(), 20) << c.line << ": the spline's layer becomes current";
    if (c.vertices.isEmpty()) {
      EXPECT_EQ(inserted, QString()) << c.line;
      continue;
    }
    const QStringList lines = inserted.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 6) << c.line << "\n" << inserted.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("<spline width=\"0.5\" layer=\"20\">")) << c.line;
    for (int i = 0; i < 4; ++i) {
      EXPECT_TRUE(lines[i + 1].startsWith(QStringLiteral("<vertex "))) << c.line;
      if (!c.vertices[i].isEmpty()) {
        EXPECT_EQ(lines[i + 1], QStringLiteral("<vertex %1/>").arg(c.vertices[i])) << c.line;
      }
    }
    EXPECT_EQ(lines[5], QStringLiteral("</spline>")) << c.line;
  }
}

TEST(SplineCommand, OnlyBoardsTakeSplinesAndOnlyWidthsAreOptions)
{
  for (eEditor editor : {edSheet, edPackage}) {
    tDrawWindow w(editor);
    const QString xml = w.Xml();
    w.Type(QStringLiteral("SPLINE (0 0) (10 0) (10 10) (0 10)"));
    EXPECT_EQ(w.messages(), QStringList{"The Spline command can only be used in a board!"}) << EditorName(editor);
    EXPECT_EQ(w.command(), nullptr);
    EXPECT_EQ(w.Xml(), xml);
  }
  tDrawWindow w(edBoard);
  const QString xml = w.Xml();
  w.Type(QStringLiteral("SPLINE round (0 0) (10 0) (10 10) (0 10)"));
  ASSERT_EQ(w.messages().size(), 1);
  EXPECT_TRUE(w.messages()[0].startsWith(QStringLiteral("Invalid wire width: 'round'"))) << w.messages()[0].toStdString();
  EXPECT_EQ(w.command(), nullptr);
  EXPECT_EQ(w.Xml(), xml);
}

TEST(SplineCommand, ClicksDoubleClickAndEscape)
{
  tDrawWindow w(edBoard);
  w.Type(QStringLiteral("SPLINE 0.5"));
  auto* command = dynamic_cast<cCmdSpline*>(w.command());
  ASSERT_NE(command, nullptr);
  EXPECT_EQ(w.window().GetStatusDetail(), QStringLiteral("Left-click to define spline start point"));
  const QString controlPrompt = QStringLiteral("Left-click to define spline control point. Left-click twice to terminate.");

  w.Click(0, 0);
  oSpline* spline = command->GetSpline();
  ASSERT_NE(spline, nullptr);
  EXPECT_EQ(command->GetAttached(), spline);
  EXPECT_EQ(w.window().GetStatusDetail(), controlPrompt);
  w.Move(9 * mm, 0);
  EXPECT_EQ(spline->GetControlPoint(3), tPoint(9 * mm, 0)) << "the next point follows the cursor";
  // Within twice the width of the last point the cursor moves nothing.
  w.Move(mm / 2, mm / 2);
  EXPECT_EQ(spline->GetControlPoint(3), tPoint(9 * mm, 0));

  w.Click(10 * mm, 0);
  w.Click(10 * mm, 10 * mm);
  EXPECT_EQ(command->GetPointCount(), 3);
  EXPECT_EQ(w.window().GetStatusDetail(), QStringLiteral("Left-click to define spline termination point"));

  // Escape takes back the third point; the spline stays on the cursor with two.
  w.Escape();
  EXPECT_EQ(w.command(), command);
  EXPECT_EQ(command->GetPointCount(), 2);
  EXPECT_EQ(command->GetAttached(), spline);
  tPoint last;
  EXPECT_TRUE(spline->GetThroughPoint(1, last));
  EXPECT_EQ(last, tPoint(10 * mm, 0));
  EXPECT_FALSE(spline->GetThroughPoint(2, last));

  // The next click gives the third point again, a double click there ends the spline.
  w.Click(10 * mm, 10 * mm);
  EXPECT_EQ(command->GetPointCount(), 3);
  const QString before = w.Xml();
  w.Mouse(QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton, 10 * mm, 10 * mm);
  w.Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, 10 * mm, 10 * mm);
  EXPECT_EQ(command->GetAttached(), nullptr);
  EXPECT_EQ(w.window().GetStatusDetail(), QStringLiteral("Left-click to define spline start point"));
  const QString inserted = InsertedLines(before, w.Xml());
  EXPECT_TRUE(inserted.startsWith(QStringLiteral("<spline width=\"0.5\" layer=\"20\">"))) << inserted.toStdString();
  EXPECT_TRUE(inserted.endsWith(QStringLiteral("<vertex x=\"10\" y=\"10\"/>\n</spline>"))) << inserted.toStdString();
  EXPECT_EQ(w.undo().GetStepCount(), 1);
  EXPECT_TRUE(w.undo().Undo(false).startsWith(QStringLiteral("Spline")));
  EXPECT_EQ(w.Xml(), before);

  // The middle button chooses among the command's layers, which are Dimension alone.
  w.Click(30 * mm, 30 * mm);
  w.settings().SetCurrentLayer(1);
  w.Click(30 * mm, 30 * mm, Qt::MiddleButton);
  EXPECT_EQ(w.settings().GetCurrentLayer(), 20);
  EXPECT_EQ(command->GetSpline()->GetLayer(), 20);

  // Escape with the start point only drops the spline from the cursor.
  w.Escape();
  EXPECT_EQ(command->GetAttached(), nullptr);
  EXPECT_EQ(w.Xml(), before);
}
