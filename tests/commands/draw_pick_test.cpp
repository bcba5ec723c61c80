// Picking what a drawing command drew: a point exactly on a visible wire finds the
// wire, through the command's look-up and through a click of DELETE. A library drawing
// picks in a package only once the package is edited in the footprint editor's mode,
// whose selection filter admits wires; the library's own mode admits nothing.
#include "draw_window.h"
#include "Document/DocumentSelection.h"
#include "model/layerset.h"
#include "model/o_wire.h"
#include "settings.h"

#include <QString>

#include <gtest/gtest.h>

using namespace DrawCommandTest;

TEST(DrawPick, APointOnAVisibleWireFindsTheWire)
{
  const struct {
    eEditor editor;
    bool footprintMode;
    int32_t x, y;
    bool found;
  } cases[] = {
      {edBoard, false, 5 * mm, 0, true},
      {edBoard, false, 10 * mm, 0, true},
      {edPackage, true, 5 * mm, 0, true},
      {edPackage, true, 0, 0, true},
      {edPackage, false, 5 * mm, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << EditorName(c.editor) << (c.footprintMode ? " in footprint mode" : "") << " ("
                                    << c.x << " " << c.y << ")");
    tDrawWindow w(c.editor);
    if (c.footprintMode) {
      // What opening a package for editing stores in the drawing's settings.
      w.settings().SetMode(emFootprint);
      w.settings().GetSelectionFilter()->SetTypes(w.settings().GetDefaultSelectionTypes());
    }
    w.settings().SetCurrentLayer(21);
    w.Type(QStringLiteral("LINE 0.2 (0 0) (10 0);"));
    const QString drawn = w.Xml();
    ASSERT_TRUE(drawn.contains(QStringLiteral("layer=\"21\"/>"))) << drawn.toStdString();

    w.Type(QStringLiteral("DELETE"));
    ASSERT_NE(w.command(), nullptr);
    // As DIMENSION looks for what to snap to: objects of every kind, pick code 116.
    oAny* found = w.command()->FindObjectAt(c.x, c.y, cLayerSet(), cLayerSet(), 0x2000, 116);
    EXPECT_EQ(found && found->ToWire(), c.found);
    w.Click(c.x, c.y);
    EXPECT_EQ(w.Xml().contains(QStringLiteral("layer=\"21\"/>")), !c.found) << "DELETE took the wire";
  }
}
