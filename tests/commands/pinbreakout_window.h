// A schematic for the pin breakout tests, in a 2.54 mm grid (G): R5 (one gate) at
// (-20 20) steps with pin 1 on its left at (-22 20) and pin 2 on its right at (-18 20);
// R6 at (-20 -20); the two-gate part U1 (gate B added on request only, so that "U1"
// names gate A) with gate A at the origin and gate B at (30 0),
// each with CLK on the left (-3 1), Q on the right (3 1), VCC on top (0 3) and GND
// below (0 -3), relative to its gate. The Pins layer is hidden. No nets, no busses.
#pragma once

#include "model/dflayers.h"
#include "model/o_drawin.h"
#include "model/o_instan.h"
#include "model/o_label.h"
#include "model/o_net.h"
#include "model/o_segmen.h"
#include "model/o_wire.h"
#include "model/o_sheet.h"
#include "model/o_text.h"

#include "breakout_window.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <string>

namespace PinBreakoutTest {

using namespace BreakoutTest;

constexpr int PinsLayer = 93;

inline QString PinBreakoutFixture()
{
  return QStringLiteral(KELVO_TEST_DATA_DIR "/commands/data/pinbreakout.sch");
}

// A point in grid steps.
inline tPoint Steps(double x, double y)
{
  return tPoint(int32_t(x * G), int32_t(y * G));
}

// What a pin breakout must leave as it found it besides the breakout values: the Pins
// layer hidden.
struct tAllValues {
  tValues values;
  bool pinsShown = false;

  bool operator==(const tAllValues& other) const { return values == other.values && pinsShown == other.pinsShown; }
};

inline std::ostream& operator<<(std::ostream& stream, const tAllValues& v)
{
  return stream << v.values << " pins " << v.pinsShown;
}

class tPinBreakoutWindow : public tBreakoutWindow
{
public:
  tPinBreakoutWindow() : tBreakoutWindow(PinBreakoutFixture())
  {
    canvas().SetViewArea(-100 * PlacingTest::Mm, 100 * PlacingTest::Mm, -100 * PlacingTest::Mm,
                         100 * PlacingTest::Mm);
    // The fixture's Pins layer stays hidden, as a user may have it.
    cLayerInfo& table = settings().GetLayerInfo();
    table.flags[PinsLayer] &= uint8_t(~(lfDisplay | lfDisplay2));
    drawing()->UpdateLayersFromTable();
    answers.Clear();
  }
  bool PinsShown() { return settings().GetLayerInfo().IsShown(PinsLayer); }
  tAllValues All() { return {Values(), PinsShown()}; }
  // The width of a new text of the drawing, in grid steps.
  double StepsWide(const QString& text) { return double(MeasureNewTextWidth(*drawing(), text)) / G; }
  oInstance* Instance(const char* part, const char* gate)
  {
    return sheet()->FindInstanceByName(QString::fromLatin1(part), QString::fromLatin1(gate));
  }
  // Works the action off and ends the command, as starting another command would;
  // checks what every breakout must leave: the values as before, and a change made in
  // the steps given, which undo takes back and redo brings again.
  struct tRun {
    QStringList messages;
    int steps = 0;
    bool changed = false;
  };
  tRun Run(const std::function<void()>& action, const std::string& what, int steps = 1)
  {
    const tAllValues before = All();
    const QString xml = Xml();
    const int position = undo().GetUndoPosition();
    answers.Clear();
    action();
    window->EndCommand(true);
    tRun run;
    run.messages = answers.Texts();
    run.steps = undo().GetUndoPosition() - position;
    const QString after = Xml();
    run.changed = after != xml;
    EXPECT_EQ(All(), before) << what;
    if (!run.changed) {
      EXPECT_EQ(run.steps, 0) << what;
      return run;
    }
    EXPECT_EQ(run.steps, steps) << what;
    for (int i = 0; i < run.steps; ++i)
      undo().Undo(false);
    EXPECT_EQ(PlacingTest::FirstDifference(Xml(), xml), "") << "undone: " << what;
    for (int i = 0; i < run.steps; ++i)
      undo().Redo(false);
    EXPECT_EQ(PlacingTest::FirstDifference(Xml(), after), "") << "redone: " << what;
    return run;
  }
  tRun RunText(const QString& text, int steps = 1)
  {
    return Run([&] { Type(text); }, text.toStdString(), steps);
  }
  // Clicks at a point given in grid steps.
  void ClickAt(double x, double y) { Click(int32_t(x * G), int32_t(y * G)); }
  // "NAME: (x y)-(x y) R0 (x y) align n" per net segment, in grid steps: its wires,
  // then per label its rotation, its point and its alignment (0 bottom left, 2 bottom
  // right), "xref" for a cross-reference label.
  QStringList Nets()
  {
    const auto point = [](tPoint p) { return QStringLiteral("(%1 %2)").arg(double(p.x) / G).arg(double(p.y) / G); };
    QStringList nets;
    ForEachNetChild([&](const oAny* net, const oAny* child) {
      if (!child)
        nets << net->GetName() + QStringLiteral(":");
      else if (const oWire* wire = child->ToWire())
        nets.last() += QStringLiteral(" ") + point(wire->OneEnd()) + QStringLiteral("-") + point(wire->OtherEnd());
      else if (const oLabel* label = child->ToLabel())
        nets.last() += QStringLiteral(" %1 %2 align %3%4")
                         .arg(FormatRotation(label->GetRotation()), point(LabelPoint(label)))
                         .arg(label->GetAlignment())
                         .arg(label->IsXref() ? QStringLiteral(" xref") : QString());
    });
    return nets;
  }
};


} // namespace PinBreakoutTest
