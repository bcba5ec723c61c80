// The quick actions below the property sections: one button per editing command that
// the inspected objects allow, each running its command on the drawing's selection at
// once, as if the user had typed it and clicked in the drawing.
#include "UI/Inspector/anypropertiesinspector.h"

#include "UI/Inspector/flowlayout.h"
#include "commands/commands.h"
#include "commands/d_align.h"
#include "commands/d_attribute.h"
#include "commands/d_delete.h"
#include "commands/d_replace.h"
#include "commands/d_rotate.h"
#include "commands/d_value.h"
#include "controls/iconset.h"
#include "dialogs/widgets/foldwidget.h"
#include "editor/drawwindow.h"
#include "kelvoassert.h"
#include "model/o_any.h"
#include "model/o_drawin.h"
#include "model/o_instan.h"
#include "model/o_part.h"
#include "model/o_schema.h"
#include "routing/d_ripup.h"

#include <QIcon>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>

namespace {

// Rotating or mirroring several parts at once would turn each about its own origin,
// which is not what a user who picked parts on a sheet expects; those buttons are left
// out then.
bool QuickActionsSeeSeveralParts(oDrawing* drawing)
{
  // Without a drawing or a current schematic base there are no parts to count, so the answer is
  // false and no button is held back.
  oSchematicBase* base = drawing ? drawing->GetCurrentSchematicBase() : nullptr;
  if (!base)
    return false;
  int partsSelected = 0;
  for (cObjectListIterator it(const_cast<cObjectList&>(base->GetParts())); oAny* entry = it.Current(); it.Next()) {
    oPart* part = entry->ToPart();
    if (!part)
      continue;
    // A part counts once however many of its instances are selected, because the break ends the
    // search at its first hit. Two selected instances of one part give a count of 1 and false; one
    // instance each of two parts gives 2 and true at once. A selected child of an instance counts
    // like the instance itself.
    for (oInstance* instance : part->GetPlacedInstances())
      if (drawing->IsObjectSelected(instance) || drawing->IsObjectChildSelected(instance)) {
        if (++partsSelected > 1)
          return true;
        break;
      }
  }
  return false;
}

void AddQuickActionButton(cFlowLayout* flow, const QIcon& icon, const QString& toolTip, std::function<void()> action)
{
  // The flow must already sit in the container's layout here, since its parent widget becomes the
  // button's parent.
  auto* button = new QPushButton(flow->parentWidget());
  button->setIcon(icon);
  button->setToolTip(toolTip);
  // The button is also the context of the connection, so the stored action goes away together with
  // the button.
  QObject::connect(button, &QPushButton::clicked, button, [action = std::move(action)] { action(); });
  flow->addWidget(button);
}

} // namespace

// Builds the section in a container of its own and attaches it to the page only when at least one
// button came about. The command set is one condition among several: the number of selected parts,
// free angles, the board and the object count can each hold a button back. Buttons appear in the
// order of the tests below.
cFoldWidget* cAnyPropertiesInspector::AddQuickActions(QVBoxLayout* layout, const cLayerSet& commands)
{
  if (!layout) {
    KELVO_ASSERT(layout);
    return nullptr;
  }
  oDrawing* drawing = GetDrawing();
  // Worked out once while the section is built, not on a click, so a changed selection shows its
  // effect only after the section is built again.
  const bool severalParts = QuickActionsSeeSeveralParts(drawing);

  auto* container = new QWidget();
  auto* column = new QVBoxLayout(container);
  column->setContentsMargins(0, 0, 0, 0);
  auto* flow = new cFlowLayout(6, 6, 6);
  column->addLayout(flow);
  const auto add = [flow](const QIcon& icon, const QString& toolTip, std::function<void()> action) {
    AddQuickActionButton(flow, icon, toolTip, std::move(action));
  };

  if (commands.Contains(cmdDelete))
    add(SvgIcons::Delete, GetCommandDescription(cmdDelete), [drawing] { DeleteGroupOfDrawing(drawing); });
  if (commands.Contains(cmdAttribute))
    add(SvgIcons::Attribute, GetCommandDescription(cmdAttribute), [drawing] {
      OpenAttributeDialog(drawing);
      // The window is looked up at click time, after the dialog call has returned; without a
      // drawing or a window the redraw is left out.
      if (cDrawWindow* canvas = drawing ? drawing->GetWindow() : nullptr)
        canvas->Redraw(false);
    });
  if (commands.Contains(cmdValue))
    add(SvgIcons::Value, GetCommandDescription(cmdValue), [drawing] { EditValueOfSelection(drawing); });
  // Several parts also hold back replace and the alignments, not only the two turning commands.
  // Delete, attribute and value above stay available for any number of parts.
  if (!severalParts) {
    if (commands.Contains(cmdReplace))
      add(SvgIcons::Replace, GetCommandDescription(cmdReplace), [drawing] { RunReplaceOnSelection(drawing); });
    if (commands.Contains(cmdRotate))
      add(SvgIcons::RotateOrigin, TR("Rotate around origin"), [drawing] { RotateSelectionOfDrawing(drawing); });
    if (commands.Contains(cmdMirror))
      add(SvgIcons::Mirror, GetCommandDescription(cmdMirror), [drawing] { MirrorSelectionOfDrawing(drawing); });
    if (commands.Contains(cmdAlign) && AllowsFreeAngles()) {
      // The rows stand in button order, which differs from the order of the mode numbers: right
      // edges come second with mode 3, top edges third with mode 2. A row may move, but its number
      // must stay with its text.
      const struct {
        const QIcon& icon;
        const char* toolTip;
        int mode;
      } alignments[] = {
          {SvgIcons::AlignLeft, QT_TR_NOOP("Align Left Edges"), 1},
          {SvgIcons::AlignRight, QT_TR_NOOP("Align Right Edges"), 3},
          {SvgIcons::AlignTop, QT_TR_NOOP("Align Top Edges"), 2},
          {SvgIcons::AlignBottom, QT_TR_NOOP("Align Bottom Edges"), 4},
          {SvgIcons::AlignHorizontal, QT_TR_NOOP("Align Centers Horizontally"), 5},
          {SvgIcons::AlignVertical, QT_TR_NOOP("Align Centers Vertically"), 6},
          {SvgIcons::AlignGrid, QT_TR_NOOP("Align To Grid"), 0},
          {SvgIcons::DistributeHorizontal, QT_TR_NOOP("Distribute Horizontally"), 7},
          {SvgIcons::DistributeVertical, QT_TR_NOOP("Distribute Vertically"), 8},
      };
      for (const auto& alignment : alignments) {
        // The action outlives this table, so it captures a copy of the mode and no reference to
        // the row.
        const int mode = alignment.mode;
        add(alignment.icon, TR(alignment.toolTip), [drawing, mode] { AlignGroupOfDrawing(drawing, mode); });
      }
    }
  }
  if (commands.Contains(cmdRipup) && IsInBoard()) {
    add(SvgIcons::RipupDefault, QStringLiteral("Trace, via, or polygon"),
        [drawing] { cCmdRipup::QuickRipupObjects(drawing); });
    // The two connected copper actions start from one object and differ only in the flag, which is
    // true for the same-layer variant.
    if (GetObjectCount() == 1) {
      add(SvgIcons::RipupTracesVias, QStringLiteral("Connected copper"),
          [drawing] { cCmdRipup::QuickRipupConnectedCopper(drawing, false); });
      add(SvgIcons::RipupConnectedCopperOnLayer, QStringLiteral("Connected copper On Same Layer"),
          [drawing] { cCmdRipup::QuickRipupConnectedCopper(drawing, true); });
    }
    add(SvgIcons::RipupSignal, QStringLiteral("Signal"), [drawing] { cCmdRipup::QuickRipupSignals(drawing); });
  }
  // Type 8: elements, whose type name is "Device".
  if (GetObjectType() == 8 && GetObjectCount() == 2)
    add(SvgIcons::RipupElementToElement, QStringLiteral("Between components"),
        [drawing] { cCmdRipup::QuickRipupBetweenComponents(drawing); });

  // Without a button the container never got a parent, so it has to be deleted here; its layouts
  // go with it.
  if (flow->count() == 0) {
    delete container;
    return nullptr;
  }
  // The fold starts in the state the view state holds for this section, and each toggle goes to
  // SaveFoldStates.
  auto* fold = new cFoldWidget(QStringLiteral("<b>Quick Actions</b>"), container,
                               viewState.IsFolded(cInspectorViewState::sectionQuickActions), this);
  connect(fold, &cFoldWidget::Toggled, this, &cAnyPropertiesInspector::SaveFoldStates);
  layout->addWidget(fold);
  return fold;
}
