/*
 * Places a gate of a part that has no instance yet, or shows the instance of one that has. The
 * pair m_part and m_gate holds the progress: no part, part chosen, gate chosen. Words, clicks and
 * the gate dialog move it forward through ChoosePart and ChooseGate, PlaceAttached turns the
 * chosen gate into an oInstance, and Clear goes back to the first stage. The dialog returns its
 * choice as the text of its current row, which the command looks up again in the device set.
 */
#include "commands/d_invoke.h"

#include "commands/d_net.h"
#include "commands/undo.h"
#include "dialogs/widgets/treewidgetitemalnum.h"
#include "editor/drawwindow.h"
#include "editor/editorwindow.h"
#include "geometry/primitiv.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/o_device.h"
#include "model/o_drawin.h"
#include "model/o_gate.h"
#include "model/o_instan.h"
#include "model/o_list.h"
#include "model/o_part.h"
#include "model/o_schema.h"
#include "model/o_sheet.h"
#include "model/o_symbol.h"
#include "settings.h"
#include "texttools.h"

#include <QBrush>
#include <QHash>
#include <QHeaderView>
#include <QPalette>
#include <QPushButton>
#include <QScrollBar>
#include <QString>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

namespace InvokeCommand {

// The order must match the header labels and the texts handed to the row's constructor, which fill
// the first three columns; columnCount stays last so that it equals the number of columns.
enum : int { colGate = 0, colSymbol, colAdd, colSwap, colSheet, columnCount };

QString StartPrompt()
{
  return TR("Left-click to select part to invoke from");
}

QString AddLevelName(int level)
{
  // The index is the add level itself, so 2 gives "next"; a level outside 0 to 4 is shown as its
  // number, so 7 gives "7".
  static const char* const names[] = {"must", "can", "next", "request", "always"};
  return level >= 0 && level < 5 ? QString::fromLatin1(names[level]) : QString::number(level);
}

} // namespace InvokeCommand

using namespace InvokeCommand;

// ---------------------------------------------------------------------------------
// The gate dialog

cInvokeMenu::cInvokeMenu(QWidget* parent, const oPart* part)
    : cDialog(parent, TR("Invoke: ") + (part ? part->GetName() : QString()) + QStringLiteral("  (") +
                        (part && part->GetDevice() ? part->GetDevice()->GetName() : QString()) + QStringLiteral(")"))
{
  m_tree = new QTreeWidget(this);
  m_tree->setColumnCount(columnCount);
  m_tree->setHeaderLabels({QStringLiteral("Gate"), QStringLiteral("Symbol"), QStringLiteral("Add"),
                           QStringLiteral("Swap"), QStringLiteral("Sheet")});
  m_tree->setAlternatingRowColors(true);
  m_tree->setRootIsDecorated(false);
  // A null part or one without a device set leaves the list empty; GetGateName then returns an
  // empty string.
  const oDeviceSet* set = part ? part->GetDeviceSet() : nullptr;
  const QHash<const oAny*, oInstance*> placed = part ? part->GetInstancesByGate() : QHash<const oAny*, oInstance*>();
  if (set) {
    for (cObjectListIterator it(const_cast<cObjectList&>(set->GetGates())); oAny* object = it.Current(); it.Next()) {
      const oGate* gate = object->ToGate();
      if (!gate)
        continue;
      // The lookup gives null for a gate without an instance. It is shown as sheet 0, and the
      // button text and the command both read that 0 as not placed.
      const oInstance* instance = placed.value(gate);
      const int sheet = instance ? instance->GetSheetNumber() : 0;
      auto* item = new cTreeWidgetItemAlnum(m_tree, gate->GetName(),
                                            gate->GetSymbol() ? gate->GetSymbol()->GetName() : QString(),
                                            AddLevelName(gate->GetAddLevel()));
      item->setText(colSwap, QString::number(gate->GetSwapLevel()));
      item->setText(colSheet, QString::number(sheet));
      item->setTextAlignment(colSwap, Qt::AlignRight | Qt::AlignVCenter);
      item->setTextAlignment(colSheet, Qt::AlignRight | Qt::AlignVCenter);
      // A placed gate is only greyed, not disabled, because choosing it is the way to have its
      // instance shown.
      if (sheet > 0)
        for (int column = 0; column < columnCount; ++column)
          item->setForeground(column, QBrush(palette().color(QPalette::Disabled, QPalette::Text)));
    }
  }
  // Sorting is switched on after the rows are filled, so that no row moves while its texts are
  // still being set.
  m_tree->sortItems(colGate, Qt::AscendingOrder);
  m_tree->setSortingEnabled(true);
  m_tree->header()->setStretchLastSection(false);
  // Both frame edges and the scroll bar are added to the columns: with a frame of 1, a scroll bar
  // of 15 and five columns of 60 the minimum is 2 + 15 + 300 = 317.
  int width = 2 * m_tree->frameWidth() + m_tree->verticalScrollBar()->sizeHint().width();
  for (int column = 0; column < columnCount; ++column) {
    m_tree->resizeColumnToContents(column);
    width += m_tree->columnWidth(column);
  }
  // Without a saved size the dialog opens wide enough for every column.
  m_tree->setMinimumWidth(width);
  if (GetContentLayout())
    GetContentLayout()->addWidget(m_tree);
  // Connected before the first row is made current below, so that this row sets the optional
  // button as well.
  connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) { CurrentItemChanged(item); });
  connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) { SelectItem(item); });
  connect(m_tree, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) { SelectItem(item); });
  if (m_tree->topLevelItemCount() > 0)
    m_tree->setCurrentItem(m_tree->topLevelItem(0));
  SetDialogName(QStringLiteral("Invoke"), QSize());
}

QString cInvokeMenu::GetGateName() const
{
  const QTreeWidgetItem* item = m_tree->currentItem();
  return item ? item->text(colGate) : QString();
}

int cInvokeMenu::GetSheetNumber() const
{
  const QTreeWidgetItem* item = m_tree->currentItem();
  return item ? item->text(colSheet).toInt() : 0;
}

void cInvokeMenu::CurrentItemChanged(QTreeWidgetItem* item)
{
  const bool placed = item && item->text(colSheet).toInt() > 0;
  SetOptionalButtonText(placed ? TR("Show") : QString());
}

void cInvokeMenu::SelectItem(QTreeWidgetItem* item)
{
  if (!item)
    return;
  // The row is made current first, because the command reads the gate and sheet from the current
  // row after the dialog has closed.
  m_tree->setCurrentItem(item);
  Ok();
}

// ---------------------------------------------------------------------------------
// The command

cCmdInvoke::cCmdInvoke() = default;

cCmdInvoke::~cCmdInvoke()
{
  // The highlighted instance and the symbol on the mouse are not owned by the command, so they are
  // let go and not deleted.
  if (drawWindow)
    drawWindow->SetPseudoObject(nullptr, false, false, IdentityTransformation, false);
  if (attached)
    SetCurrentObject(nullptr, 0, 0, DefaultRotation, false, 0, false);
}

cCommand::eCommandState cCmdInvoke::Start()
{
  m_part = nullptr;
  m_gate = nullptr;
  if (!EditShownSheet(editorWindow, GetDrawing()))
    return Error(TR("The Invoke command can only be used in a schematic!"));
  mirrorOnMiddleClick = true;
  SetPrompt(InvokeCommand::StartPrompt());
  return csContinue;
}

void cCmdInvoke::Clear()
{
  if (attached)
    SetCurrentObject(nullptr, 0, 0, DefaultRotation, false, 0, false);
  m_part = nullptr;
  m_gate = nullptr;
}

// Refuses a part with no device set or fewer than two gates, since it has no further gate to
// invoke. m_part then stays null, which makes a following RunGateDialog return at once. The
// highlight of a gate shown earlier is removed in either case.
void cCmdInvoke::ChoosePart(oPart* part)
{
  if (drawWindow)
    drawWindow->SetPseudoObject(nullptr, false, false, IdentityTransformation, false);
  m_part = nullptr;
  const oDeviceSet* set = part ? part->GetDeviceSet() : nullptr;
  if (!set || set->GetGateCount() < 2) {
    Error(TR("Part has only 1 gate: %1").arg(part ? part->GetName() : QString()));
    return;
  }
  m_part = part;
}

void cCmdInvoke::ChooseGate(oGate* gate)
{
  oDrawing* drawing = GetDrawing();
  // Catches a gate typed by name that already has an instance; the dialog sends only rows with
  // sheet 0 here. The sheet number joins the message only when the instance is not on the current
  // sheet.
  const oInstance* placed = m_part ? m_part->GetInstancesByGate().value(gate) : nullptr;
  if (placed) {
    QString text = TR("gate already invoked: %1").arg(gate->GetName());
    if (drawing && placed->GetSheet() != drawing->GetCurrentSheet())
      text += TR(" (sheet %1)").arg(placed->GetSheetNumber());
    Clear();
    Error(text);
    return;
  }
  m_gate = gate;
  if (gate->GetSymbol())
    SetCurrentObject(gate->GetSymbol(), 0, 0, drawing ? drawing->GetSettings().rotation : DefaultRotation, false, 0,
                     true);
  SetPrompt(TR("Left-click to place gate '%1' (%2)")
              .arg(gate->GetName(), m_part && m_part->GetDevice() ? m_part->GetDevice()->GetName() : QString()));
}

cCommand::eCommandState cCmdInvoke::WordParameter(const QString& text)
{
  oDrawing* drawing = GetDrawing();
  oSheet* sheet = drawing ? drawing->GetCurrentSheet() : nullptr;
  if (!sheet)
    return Error(QString());
  const QString name = ToUpperAscii(text);
  // What a word means depends on the progress. With the words IC1, B and a rotation, the first
  // finds the part, the second its gate, and the third is parsed as the rotation for placing it.
  // After a refused part m_part is still null, so the next word is again taken as a part name.
  if (!m_part) {
    const oSchematicBase* schematic = sheet->Parent() ? sheet->Parent()->ToSchematicBase() : nullptr;
    oPart* part = schematic ? schematic->FindPart(name) : nullptr;
    if (!part)
      return Error(TR("Unknown part: %1").arg(name));
    ChoosePart(part);
    return csContinue;
  }
  if (m_gate) {
    if (!ParseOrthogonalRotation(drawing->GetSettings(), text))
      return Error(TR("Invalid option: %1").arg(text));
    QueueEvent(evParameterChanged);
    return csContinue;
  }
  oDeviceSet* set = m_part->GetDeviceSet();
  oGate* gate = set ? set->FindGate(name) : nullptr;
  if (!gate) {
    // An unknown gate name drops the part too, so the part has to be named or clicked again.
    m_part = nullptr;
    return Error(TR("Unknown gate: %1").arg(name));
  }
  ChooseGate(gate);
  return csContinue;
}

cCommand::eCommandState cCmdInvoke::AfterParameters()
{
  // Opens the dialog when the line named a part but no gate. With no part, or with the gate
  // already chosen, the call does nothing.
  RunGateDialog();
  return csContinue;
}

void cCmdInvoke::RunGateDialog()
{
  if (!m_part || m_gate)
    return;
  cInvokeMenu dialog(editorWindow, m_part);
  oDeviceSet* set = m_part->GetDeviceSet();
  oGate* gate = nullptr;
  int sheetNumber = 0;
  if (dialog.Execute()) {
    gate = set ? set->FindGate(dialog.GetGateName()) : nullptr;
    sheetNumber = dialog.GetSheetNumber();
  }
  // Reached with no gate both after a cancelled dialog and when FindGate does not know the name;
  // either way the command is back to choosing a part.
  if (!gate) {
    m_part = nullptr;
    return;
  }
  if (sheetNumber <= 0) {
    ChooseGate(gate);
    return;
  }
  oDrawing* drawing = GetDrawing();
  oInstance* placed = m_part->GetInstancesByGate().value(gate);
  oSheet* target = placed ? placed->GetSheet() : nullptr;
  if (drawing && target && target != drawing->GetCurrentSheet() && editorWindow)
    editorWindow->EditSheet(target->GetSheetID());
  // The current sheet is read again because EditSheet may have changed it. Searching that sheet,
  // and not reusing the earlier instance, means that nothing is zoomed or highlighted if the
  // switch did not take place.
  oSheet* sheet = drawing ? drawing->GetCurrentSheet() : nullptr;
  oInstance* shown = sheet ? sheet->FindInstanceOfGate(m_part, gate) : nullptr;
  if (shown && drawWindow) {
    drawWindow->ZoomToObjects(shown, {}, 0.5);
    drawWindow->SetPseudoObject(shown, false, false, IdentityTransformation, false);
  }
  // The highlight outlives the choice: it stays until ChoosePart or the destructor removes it.
  m_part = nullptr;
}

cCommand::eCommandState cCmdInvoke::Click(int32_t x, int32_t y, uint32_t)
{
  // A part already chosen is kept; another can be picked only after the gate was placed or the
  // choice was dropped.
  if (m_part)
    return csContinue;
  oAny* picked = PickObject(x, y, cLayerSet(), cLayerSet(), 0, 116, false);
  if (picked && picked->ToInstance()) {
    ChoosePart(picked->ToInstance()->GetPart());
    RunGateDialog();
  }
  return csContinue;
}

cCommand::eCommandState cCmdInvoke::PlaceAttached(int32_t x, int32_t y, uint32_t, cRotation placing)
{
  oDrawing* drawing = GetDrawing();
  oSheet* sheet = drawing ? drawing->GetCurrentSheet() : nullptr;
  if (!sheet || !m_part || !m_gate) {
    Clear();
    return csContinue;
  }
  drawing->BeginUndoStep(GetCommandLine(QString()));
  auto* instance = new oInstance(sheet);
  instance->Set(x, y, placing, m_part, m_gate);
  sheet->Add(instance);
  const bool joined = sheet->ApplyConnections(instance);
  // The step is closed before the result is tested, so that the undo below takes back the instance
  // together with whatever ApplyConnections changed.
  drawing->EndUndoStep();
  eCommandState state = csContinue;
  if (!joined) {
    // The gate cannot stand where it was put: the step that placed it goes back.
    if (drawWindow)
      drawWindow->GetUndoHandler().Undo(false);
    state = Error(QString());
  } else {
    // Only a joined instance is redrawn; after the undo the pointer must not be used any more.
    instance->Redraw(IdentityTransformation, nullptr);
  }
  Clear();
  SetPrompt(InvokeCommand::StartPrompt());
  return state;
}

void cCmdInvoke::Reset(bool first, bool discard)
{
  // Both flags must be set to drop the chosen part and gate; any other call leaves them as they
  // are.
  if (!(first && discard))
    return;
  Clear();
  SetPrompt(InvokeCommand::StartPrompt());
}
