// A schematic for the bus breakout and PINTOBUS tests, in a 2.54 mm grid: the bus
// D[0..7] with a horizontal segment (0 50.8 to 50.8 50.8), a vertical one (-25.4 0 to
// -25.4 40.64) and a vertical one beside the part U1 (-20.32 -60.96 to -20.32 -30.48);
// the empty bus B$1 (0 76.2 to 25.4 76.2) and the diagonal bus X[0..1]; U1 at (0 -50.8)
// with the pins D0 to D3 on its left (x -7.62, y -43.18 down to -50.8) facing that bus,
// U2 at (-40.64 -50.8) facing away from it, and U3 there turned by 180 degrees, its pins
// (x -33.02, y -58.42 up to -50.8) facing the bus from the left. No nets.
#pragma once

#include "commands/undo.h"
#include "kelvorc.h"
#include "model/o_bus.h"
#include "model/o_drawin.h"
#include "model/o_label.h"
#include "model/o_list.h"
#include "model/o_net.h"
#include "model/o_schema.h"
#include "model/o_segmen.h"
#include "model/o_sheet.h"
#include "model/o_wire.h"
#include "settings.h"

#include "placing_window.h"
#include "scoped_setting.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace BreakoutTest {

using PlacingTest::Mm;

// 2.54 mm in internal units.
constexpr int32_t G = 812800;

inline QString BreakoutFixture()
{
  return QStringLiteral(KELVO_TEST_DATA_DIR "/commands/data/breakout.sch");
}

// What a breakout must leave as it found it: the drawing values and the options.
struct tValues {
  int wireBend = 0;
  int textAlign = 0;
  bool xref = false;
  QString optimizing;
  QString autoEndNet;
  QString groupDefault;

  bool operator==(const tValues& other) const
  {
    return wireBend == other.wireBend && textAlign == other.textAlign && xref == other.xref &&
           optimizing == other.optimizing && autoEndNet == other.autoEndNet && groupDefault == other.groupDefault;
  }
};

inline std::ostream& operator<<(std::ostream& stream, const tValues& v)
{
  return stream << "bend " << v.wireBend << " align " << v.textAlign << " xref " << v.xref << " optimizing '"
                << v.optimizing.toStdString() << "' autoend '" << v.autoEndNet.toStdString() << "' group '"
                << v.groupDefault.toStdString() << "'";
}

// The stored options that a run changes, kept for a test's scope; a base of the
// window, so that they come back only after the window's command has ended.
struct tScopedOptions {
  cScopedSetting optimizing{"Option.Optimizing", "1"};
  cScopedSetting autoEndNet{"Option.AutoEndNet", "1"};
  cScopedSetting groupDefault{"Option.GroupDefault", "0"};
};

template <class T>
cObjectList& Children(T* object)
{
  return const_cast<cObjectList&>(object->GetChildren());
}

inline tPoint LabelPoint(const oLabel* label)
{
  tPoint point;
  label->GetCenter(point.x, point.y);
  return point;
}

class tBreakoutWindow : private tScopedOptions, public PlacingTest::tPlacingWindow
{
public:
  explicit tBreakoutWindow(const QString& fixture = BreakoutFixture()) : tPlacingWindow(wkSchematic, fixture)
  {
    cObjectListIterator it(const_cast<cObjectList&>(drawing()->GetSchematic()->GetSheets()));
    if (oAny* sheet = it.Current())
      window->EditSheet(sheet->ToSheet()->GetSheetID());
    // -60 to 140 mm both ways.
    canvas().SetViewArea(-60 * Mm, 140 * Mm, -60 * Mm, 140 * Mm);
    ShowAllLayers();
    answers.Clear();
    // A follow-up that an earlier window's command left for the next one is no part of
    // these tests.
    GroupAction = cGroupAction();
    ClearHandedOverObject();
  }
  oSheet* sheet() { return drawing()->GetCurrentSheet(); }
  tValues Values()
  {
    const cDrawingSettings& s = settings();
    return {s.wireBend,
            s.textAlign,
            s.xref,
            KelvoRc.GetString(QStringLiteral("Option.Optimizing")),
            KelvoRc.GetString(QStringLiteral("Option.AutoEndNet")),
            KelvoRc.GetString(QStringLiteral("Option.GroupDefault"))};
  }
  // The bus wire of the bus whose ends are these, or null.
  oWire* BusWire(tPoint a, tPoint b)
  {
    for (cObjectListIterator bi(sheet()->GetBusses()); oAny* bus = bi.Current(); bi.Next())
      for (cObjectListIterator si(Children(bus->ToBus())); oAny* segment = si.Current(); si.Next())
        for (cObjectListIterator wi(Children(segment->ToSegment())); oAny* child = wi.Current(); wi.Next())
          if (oWire* wire = child->ToWire(); wire && wire->OneEnd() == a && wire->OtherEnd() == b)
            return wire;
    return nullptr;
  }
  // "NAME: (x y)-(x y) (x y)-(x y) label (x y)" for each net segment, coordinates in
  // grid steps, in the order of the sheet's nets.
  QStringList Stubs()
  {
    QStringList stubs;
    const auto point = [](tPoint p) {
      return QStringLiteral("(%1 %2)").arg(double(p.x) / G).arg(double(p.y) / G);
    };
    ForEachNetChild([&](const oAny* net, const oAny* child) {
      if (!child)
        stubs << net->GetName() + QStringLiteral(":");
      else if (const oWire* wire = child->ToWire())
        stubs.last() += QStringLiteral(" ") + point(wire->OneEnd()) + QStringLiteral("-") + point(wire->OtherEnd());
      else if (const oLabel* label = child->ToLabel()) {
        stubs.last() += QStringLiteral(" label ") + point(LabelPoint(label));
        if (label->GetAlignment() != 0)
          stubs.last() += QStringLiteral(" align %1").arg(label->GetAlignment());
      }
    });
    return stubs;
  }
  // For every net segment of the sheet, in the order of the sheet's nets: the visitor
  // with its net and no child first, then with each child of the segment in turn.
  void ForEachNetChild(const std::function<void(const oAny* net, const oAny* child)>& visit)
  {
    for (cObjectListIterator ni(sheet()->GetNets()); oAny* net = ni.Current(); ni.Next())
      for (cObjectListIterator si(Children(net->ToNet())); oAny* segment = si.Current(); si.Next()) {
        visit(net, nullptr);
        for (cObjectListIterator ci(Children(segment->ToSegment())); oAny* child = ci.Current(); ci.Next())
          visit(net, child);
      }
  }
};

} // namespace BreakoutTest
