// Speed record of the board design manager on the seeded board: one edit step that
// changes a wire, with the panel's lists patched through the dock's observer, beside
// the same step with the observer switched off and beside listing every signal's
// items anew, all in the same run. Disabled in normal runs.
#include "panel_board.h"

#include "UI/SchDesignManager/designmanagerobserver.h"
#include "seeded_board.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <cstdio>

namespace {

TEST(BrdDesignManagerSpeed, DISABLED_AStepPatchesTheListsBesideARefresh)
{
  const QByteArray text = MakeSeededBoardText(20240611, 2000, 0).toUtf8();
  PanelBoard::tPanelBoard b(text);
  // Every signal and its items listed, so that the step has rows to patch.
  b.panel->SetView(BrdDesignManager::PCBNets);
  b.ChooseAllClasses();
  b.form().sectionNet->TreeView()->selectAll();
  PanelBoard::tPanelBoard::Settle();
  oWire* wire = nullptr;
  for (cObjectListIterator it(const_cast<cObjectList&>(b.board()->GetSignals())); oAny* signal = it.Current(); it.Next()) {
    for (cObjectListIterator child(const_cast<cObjectList&>(signal->ToSignal()->GetChildren()));
         oAny* object = child.Current(); child.Next())
      if (oWire* found = object->ToWire(); found && !found->IsAirWire()) {
        wire = found;
        break;
      }
    if (wire)
      break;
  }
  ASSERT_TRUE(wire);
  const int rows = b.form().sectionNetItem->TreeView()->model()->rowCount();
  int32_t width = wire->width;
  const double step = BestOf(5, [&] {
    b.drawing()->BeginUndoStep(QStringLiteral("width"));
    b.drawing()->ModifyObject(wire, [&] { wire->width = (width += 3200); });
    b.drawing()->EndUndoStep();
  });
  b.dock->GetObserver()->Disable();
  const double bare = BestOf(5, [&] {
    b.drawing()->BeginUndoStep(QStringLiteral("width"));
    b.drawing()->ModifyObject(wire, [&] { wire->width = (width += 3200); });
    b.drawing()->EndUndoStep();
  });
  b.dock->GetObserver()->Enable();
  QAbstractItemView* signalView = b.form().sectionNet->TreeView();
  const double rebuild = BestOf(5, [&] {
    signalView->clearSelection();
    signalView->selectAll();
  });
  std::printf("[ SPEED    ] board design manager, %d item rows: step %.3f ms, without the panel %.3f ms (ratio "
              "%.3f), items listed anew %.3f ms (patch/rebuild %.3f)\n",
              rows, step, bare, bare > 0 ? step / bare : 0.0, rebuild, rebuild > 0 ? (step - bare) / rebuild : 0.0);
  EXPECT_GT(rows, 0);
}

} // namespace
