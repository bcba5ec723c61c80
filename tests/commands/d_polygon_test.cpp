// POLYGON typed and clicked: the outline it closes, the polygons that are refused, the
// signal on copper, Escape taking back corners, and the outline the canvas shows.
#include "commands/d_polygon.h"
#include "dialog_driver.h"
#include "dialogs/u_dialog.h"
#include "draw_window.h"
#include "model/o_bend.h"
#include "model/o_board.h"
#include "model/o_device.h"
#include "model/o_list.h"
#include "model/o_polygo.h"
#include "model/o_signal.h"
#include "model/o_wire.h"
#include "settings.h"

#include <QLabel>
#include <QLineEdit>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

using namespace DrawCommandTest;

namespace {

// The first polygon directly below the object.
const oPolygon* PolygonIn(const oAny* owner)
{
  // A null owner and an object without children both give null here, so callers can hand over a
  // lookup result unchecked and assert on the polygon alone.
  const oBounded* bounded = owner ? owner->ToBounded() : nullptr;
  if (!bounded)
    return nullptr;
  // The iterator takes a non-const list, hence the cast; nothing is changed through it. The search
  // doesn't descend, so a polygon inside a signal isn't found by asking the board.
  for (cObjectListIterator it(const_cast<cObjectList&>(bounded->GetChildren())); oAny* child = it.Current(); it.Next())
    if (const oPolygon* polygon = child->ToPolygon())
      return polygon;
  return nullptr;
}

// Flattens the polygon's child lists into one vector and keeps their order, so front() and back()
// are the first and last edge of the outline.
std::vector<const oWire*> EdgesOf(const oPolygon* polygon)
{
  std::vector<const oWire*> edges;
  for (cObjectList* list : const_cast<oPolygon*>(polygon)->GetChildLists())
    for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next())
      if (const oWire* wire = child->ToWire())
        edges.push_back(wire);
  return edges;
}

} // namespace

TEST(PolygonCommand, ClosedOutlinesBecomeOnePolygonInOneStep)
{
  // Each pair of neighbouring points gives one edge: four points with the start repeated make
  // three. In the second line the last point repeats (5 8), so the third edge is the closing one
  // from there back to (0 0).
  const struct {
    const char* line;
    size_t edges;
    // Expected curve of every edge in degrees, 0 for a straight one. The +180 stays in force for
    // the whole line, so the way out and the way back both carry it.
    double curve;
  } cases[] = {
    {"POLYGON 0.2 (0 0) (10 0) (5 8) (0 0)", 3, 0},
    // A repeated point closes the outline like a double click.
    {"POLYGON 0.2 (0 0) (10 0) (5 8) (5 8)", 3, 0},
    // Two corners and two half circles.
    {"POLYGON 0.2 +180 (0 0) (10 0) (0 0)", 2, 180},
  };
  for (const auto& c : cases) {
    // A new window for each line keeps the step count and the first polygon found free of what the
    // line before drew.
    tDrawWindow w(edPackage);
    w.settings().SetCurrentLayer(21);
    w.settings().wireBend = 2;
    RunAndUndo(w, {QString::fromLatin1(c.line)}, 1, c.line);
    EXPECT_TRUE(w.messages().isEmpty()) << c.line << ": " << w.messages().join(QLatin1Char('|')).toStdString();
    const oPolygon* polygon = PolygonIn(w.editObject());
    // An ASSERT, because the polygon is dereferenced below; a failure leaves the whole test, not
    // just this round of the loop.
    ASSERT_NE(polygon, nullptr) << c.line;
    EXPECT_EQ(polygon->GetLayer(), 21);
    EXPECT_EQ(polygon->rank, 0);
    const std::vector<const oWire*> edges = EdgesOf(polygon);
    // The count has to hold before front() and back() are used, as both are undefined on an empty
    // vector.
    ASSERT_EQ(edges.size(), c.edges) << c.line;
    // The outline must begin and end at the first point, also where the line never returns there
    // itself.
    EXPECT_EQ(edges.front()->OneEnd(), tPoint(0, 0)) << c.line;
    EXPECT_EQ(edges.back()->OtherEnd(), tPoint(0, 0)) << c.line;
    for (const oWire* edge : edges) {
      EXPECT_NEAR(edge->GetCurve(), c.curve, 1e-6) << c.line;
      EXPECT_EQ(edge->style, 0) << c.line;
    }
  }
}

TEST(PolygonCommand, RefusedOutlinesAndNamesLeaveNothing)
{
  // With straight edges (0 0) (10 0) (0 0) has just two different corners and encloses nothing.
  // The same points are accepted above when the edges are half circles.
  const struct {
    eEditor editor;
    const char* line;
    const char* message;
  } cases[] = {
    {edPackage, "POLYGON (0 0) (10 0) (0 0)", "You must enter at least 3 points to define a valid polygon!"},
    {edPackage, "POLYGON GND (0 0) (10 0) (5 8) (0 0)", "Only polygons in boards can belong to signals!"},
    {edBoard, "POLYGON GND VCC (0 0) (10 0) (5 8) (0 0)", "Signal already set to GND"},
  };
  for (const auto& c : cases) {
    tDrawWindow w(c.editor);
    w.settings().SetCurrentLayer(c.editor == edBoard ? 1 : 21);
    w.settings().wireBend = 2;
    // Taken after the settings are made, so a difference can come from the command alone.
    const QString xml = w.Xml();
    w.Type(QString::fromLatin1(c.line));
    // Comparing the whole list also rules out a second message after the refusal.
    EXPECT_EQ(w.messages(), QStringList{QString::fromLatin1(c.message)}) << c.line;
    EXPECT_EQ(w.Xml(), xml) << c.line;
  }
  tDrawWindow w(edPackage);
  // In a device set the bare command is refused at its start, before a point is given.
  w.EditDeviceSet();
  w.Type(QStringLiteral("POLYGON"));
  EXPECT_EQ(w.messages(), QStringList{"The Polygon command can't be used in a device set!"});
}

TEST(PolygonCommand, ANamedPolygonOnCopperGoesIntoItsSignal)
{
  tDrawWindow w(edBoard);
  w.settings().SetCurrentLayer(1);
  w.settings().wireBend = 2;
  // A rank other than 0 shows whether the setting was used. It stays at 3 for the plain polygon
  // further down, which must still get 0.
  w.settings().polygonRank = 3;
  RunAndUndo(w, {QStringLiteral("POLYGON gnd (0 0) (10 0) (5 8) (0 0)")}, 1, "named");
  EXPECT_TRUE(w.messages().isEmpty()) << w.messages().join(QLatin1Char('|')).toStdString();
  // The name was typed in small letters; the signal is found in capitals.
  oSignal* gnd = w.drawing()->GetBoard()->FindSignal(QStringLiteral("GND"));
  ASSERT_NE(gnd, nullptr);
  const oPolygon* polygon = PolygonIn(gnd);
  ASSERT_NE(polygon, nullptr);
  EXPECT_EQ(polygon->rank, 3) << "the rank counts on copper";
  for (const oWire* edge : EdgesOf(polygon))
    EXPECT_EQ(edge->style, 15) << "edges of a signal polygon";

  // Off copper the board's plain objects take it, with rank 0.
  w.settings().SetCurrentLayer(21);
  w.Type(QStringLiteral("POLYGON (20 0) (30 0) (25 8) (20 0)"));
  const oPolygon* plain = PolygonIn(w.drawing()->GetBoard());
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->rank, 0);
}

TEST(PolygonCommand, CutoutIsResetOffCopper)
{
  tDrawWindow w(edPackage);
  w.settings().SetCurrentLayer(21);
  w.settings().polygonPour = 2;
  // Starting the command on this layer is enough to reset the setting; no corner is needed.
  w.Type(QStringLiteral("POLYGON"));
  EXPECT_EQ(w.settings().polygonPour, 0);
}

TEST(PolygonCommand, EscapeTakesBackOneCornerAtATime)
{
  tDrawWindow w(edPackage);
  w.settings().SetCurrentLayer(21);
  w.settings().wireBend = 2;
  w.Type(QStringLiteral("POLYGON 0.2"));
  // The same command object is used to the end of the test: closing a polygon doesn't end the
  // command.
  auto* command = dynamic_cast<cCmdPolygon*>(w.command());
  ASSERT_NE(command, nullptr);
  EXPECT_EQ(w.window().GetStatusDetail(), QStringLiteral("Left-click to start polygon"));
  w.Click(0, 0);
  EXPECT_EQ(w.window().GetStatusDetail(), QStringLiteral("Left-click to draw polygon edges (double-click closes polygon)"));
  w.Click(10 * mm, 0);
  w.Click(10 * mm, 10 * mm);
  w.Click(0, 10 * mm);
  ASSERT_EQ(command->GetTempPolygon()->Vertices().size(), 4u);
  EXPECT_EQ(w.canvas().GetHighlightObject(), command->GetTempPolygon());
  // Removes the corner at (0 10), the last one clicked, and leaves three.
  w.Escape();
  EXPECT_EQ(command->GetTempPolygon()->Vertices().size(), 3u);
  EXPECT_EQ(command->GetStart(), tPoint(10 * mm, 10 * mm)) << "the next edge starts at the third corner";
  EXPECT_EQ(command->GetAttached(), command->GetBend());
  w.Click(5 * mm, 15 * mm);
  // A click on the first corner closes the outline. Its corners are now (0 0), (10 0), (10 10) and
  // (5 15), hence four edges.
  w.Click(0, 0);
  const oPolygon* polygon = PolygonIn(w.editObject());
  ASSERT_NE(polygon, nullptr);
  EXPECT_EQ(EdgesOf(polygon).size(), 4u);
  EXPECT_EQ(command->GetTempPolygon()->Vertices().size(), 0u);
  EXPECT_EQ(w.canvas().GetHighlightObject(), nullptr);
  // Neither the clicks nor the Escape leave steps of their own; the finished polygon is the single
  // one.
  EXPECT_EQ(w.undo().GetStepCount(), 1);
}

TEST(PolygonCommand, AnUnnamedPolygonOnBoardCopperAsksForItsSignal)
{
  // Cancelling the prompt doesn't drop the polygon: it goes into a new signal, just as when the
  // question is skipped.
  const struct {
    const char* what;
    int confirm;
    const char* typed;  // nullptr: the prompt is cancelled
    const char* signal;  // empty: a new signal of a generated name
  } cases[] = {
    {"a typed name", cmOff, "vcc", "VCC"},
    {"the name of an existing signal", cmOff, "gnd", "GND"},
    {"cancelled", cmOff, nullptr, ""},
    {"confirmed without asking", cmYes, nullptr, ""},
  };
  for (const auto& c : cases) {
    tDrawWindow w(edBoard);
    w.settings().SetCurrentLayer(1);
    w.settings().wireBend = 2;
    // GND exists already, with a wire.
    w.Type(QStringLiteral("WIRE 'GND' 0.2 (0 30) (10 30);"));
    oBoard* board = w.drawing()->GetBoard();
    const int signalsBefore = board->GetSignals().Count();
    // The mode outlives the window, so it is set back after the command. An ASSERT inside the
    // queued function leaves that function alone and can't skip the reset.
    SetConfirmMode(c.confirm);
    cModalDriver driver;
    QString title, label;
    // Queued before the command runs, because the modal prompt holds up the typed line until it is
    // answered. The captured title and label are checked after the dialog has closed.
    driver.Queue([&](QWidget* modal) {
      auto* prompt = qobject_cast<cStringDialog*>(modal);
      ASSERT_NE(prompt, nullptr) << c.what;
      title = prompt->windowTitle();
      for (QLabel* text : prompt->findChildren<QLabel*>())
        if (!text->text().isEmpty())
          label = text->text();
      if (!c.typed) {
        static_cast<QDialog*>(modal)->reject();
        return;
      }
      QLineEdit* edit = prompt->findChild<QLineEdit*>();
      ASSERT_NE(edit, nullptr);
      edit->setFocus();
      TypeText(edit, QString::fromLatin1(c.typed));
      prompt->Ok();
    });
    RunAndUndo(w, {QStringLiteral("POLYGON (0 0) (10 0) (5 8) (0 0)")}, 1, c.what);
    SetConfirmMode(cmOff);
    // With cmYes the prompt never opens, so the queued answer stays unused and title and label
    // remain empty.
    EXPECT_EQ(driver.Handled(), c.confirm == cmYes ? 0 : 1) << c.what;
    if (c.confirm != cmYes) {
      EXPECT_EQ(title, QStringLiteral("Signal")) << c.what;
      EXPECT_EQ(label, QStringLiteral("Signal Name:")) << c.what;
    }
    EXPECT_TRUE(w.messages().isEmpty()) << c.what << ": " << w.messages().join(QLatin1Char('|')).toStdString();
    const QString name = QString::fromLatin1(c.signal);
    oSignal* signal = nullptr;
    if (!name.isEmpty()) {
      signal = board->FindSignal(name);
      // GND is there already and must be reused, so the count stays; VCC is new and adds one.
      EXPECT_EQ(board->GetSignals().Count(), signalsBefore + (name == QLatin1String("GND") ? 0 : 1)) << c.what;
    } else {
      // The generated name isn't known here, so the new signal is recognised by the count and by
      // not being GND.
      ASSERT_EQ(board->GetSignals().Count(), signalsBefore + 1) << c.what;
      for (cObjectListIterator it(const_cast<cObjectList&>(board->GetSignals())); oAny* entry = it.Current(); it.Next())
        if (entry->GetName() != QLatin1String("GND"))
          signal = entry->ToSignal();
      ASSERT_NE(signal, nullptr) << c.what;
      EXPECT_FALSE(signal->GetName().isEmpty()) << c.what;
    }
    ASSERT_NE(signal, nullptr) << c.what;
    EXPECT_NE(PolygonIn(signal), nullptr) << c.what;
  }
}
