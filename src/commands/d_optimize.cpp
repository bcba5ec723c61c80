/*
 * Optimizes wires by calling Optimize on the segments of nets and busses, on signals, or on the
 * edited object, each run inside an undo step. Start switches the optimizing option on and arms
 * m_optimizeAllPending; a name, a click or a right-click disarms it through StopOptimizeAll.
 * Finish optimizes everything only when the flag is still armed. Names, the group and the final
 * run share OptimizeRun, while a click goes straight to the owner of the picked object.
 */
#include "commands/d_optimize.h"

#include "kelvoassert.h"
#include "kelvorc.h"
#include "messages.h"
#include "model/o_board.h"
#include "model/o_bus.h"
#include "model/o_drawin.h"
#include "model/o_group.h"
#include "model/o_net.h"
#include "model/o_sheet.h"
#include "model/o_signal.h"

#include <QString>

#include <vector>

namespace {

const QString OptimizingKey = QStringLiteral("Option.Optimizing");

// Whether the object belongs to the drawing's group, itself or through its children.
bool IsInTemporaryGroup(const oAny* object, const oAny* group)
{
  const oGroup* temporary = group ? const_cast<oAny*>(group)->ToGroup() : nullptr;
  if (!temporary)
    return false;
  return (object->GetFlags() & (temporary->GetMask() | ofContainsSelected)) != 0;
}

// Everything of the list, taken first: optimizing can remove emptied owners.
std::vector<oAny*> Members(const cObjectList& list)
{
  std::vector<oAny*> result;
  for (cObjectListIterator it(const_cast<cObjectList&>(list)); oAny* object = it.Current(); it.Next())
    result.push_back(object);
  return result;
}

} // namespace

cCmdOptimize::cCmdOptimize() = default;

cCmdOptimize::~cCmdOptimize()
{
  // Without a Start nothing was saved, and writing m_savedOption would force the option to its
  // default of on.
  if (m_started)
    KelvoRc.SetString(OptimizingKey, m_savedOption ? "1" : "0");
}

cCommand::eCommandState cCmdOptimize::Start()
{
  oDrawing* drawing = GetDrawing();
  // The user's value is read once only. A second Start would otherwise read the "1" written below,
  // and the destructor would keep the option on for good.
  if (!m_started) {
    m_savedOption = KelvoRc.GetInt(OptimizingKey, 1, true) != 0;
    m_started = true;
  }
  if (drawing && drawing->GetCurrentDeviceSet())
    return Error(TR("The Optimize command can't be used in a device set!"));
  if (drawing && drawing->GetCurrentSheet()) {
    m_text1 = TR("Left-click to select net or bus segment to optimize");
    m_text2 = TR("Unknown net or bus: %1");
  } else if (drawing && drawing->GetBoard()) {
    m_text1 = TR("Left-click to select signal to optimize");
    m_text2 = TR("Unknown signal: %1");
  } else {
    m_text1 = TR("Left-click to select polygon to optimize");
    m_text2 = TR("No object to optimize: %1");
  }
  KelvoRc.SetString(OptimizingKey, "1");
  m_optimizeAllPending = true;
  SetPrompt(m_text1 + TR(" or click GO to optimize all"));
  return csContinue;
}

// Even a click that hits nothing comes through here, so after any attempt at a choice the end of
// the command no longer optimizes the whole drawing.
void cCmdOptimize::StopOptimizeAll()
{
  m_optimizeAllPending = false;
  SetEndButtonEnabled(false);
  SetPrompt(m_text1);
}

cCommand::eCommandState cCmdOptimize::AfterParameters()
{
  SetEndButtonEnabled(m_optimizeAllPending);
  return csContinue;
}

cCommand::eCommandState cCmdOptimize::WordParameter(const QString& text)
{
  oDrawing* drawing = GetDrawing();
  if (!drawing)
    return csContinue;
  // This step encloses the one OptimizeRun opens, so each Begin here needs its End on every path,
  // also after the error for an unknown name.
  drawing->BeginUndoStep(GetCommandLine(QString()));
  StopOptimizeAll();
  // Names are compared exactly, so gnd has to become GND first. Only a to z are raised; the
  // message shows the text as it was typed.
  QString name = text;
  for (QChar& c : name)
    if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
      c = QChar(c.unicode() - 'a' + 'A');
  if (!OptimizeRun(false, name))
    Error(m_text2.arg(text));
  drawing->EndUndoStep(0);
  return csContinue;
}

cCommand::eCommandState cCmdOptimize::Click(int32_t x, int32_t y, uint32_t)
{
  StopOptimizeAll();
  oAny* picked = PickObject(x, y, cLayerSet(), cLayerSet(), 0x2, 0, false);
  // Nothing hit or a locked object only beeps. The undo step opens later, once there is an owner
  // to work on, so a missed click leaves no step behind.
  if (!picked || picked->IsLocked()) {
    Beep();
    return csContinue;
  }
  oAny* owner = picked->Parent();
  oDrawing* drawing = GetDrawing();
  if (!owner || !drawing)
    return csContinue;
  drawing->BeginUndoStep(GetCommandLine(QString()));
  owner->Optimize(AllLayers);
  drawing->EndUndoStep(0);
  FlashObject(owner);
  return csContinue;
}

cCommand::eCommandState cCmdOptimize::RightClick(int32_t, int32_t, uint32_t)
{
  OptimizeRun(true, QString());
  return csContinue;
}

void cCmdOptimize::Finish()
{
  if (m_optimizeAllPending)
    OptimizeRun(false, QString());
  ShowStatusMessageResetProgress(QString());
}

bool cCmdOptimize::OptimizeRun(bool groupOnly, const QString& name)
{
  StopOptimizeAll();
  oDrawing* drawing = GetDrawing();
  if (!drawing)
    return false;
  const oAny* group = drawing->GetGroup();
  drawing->BeginUndoStep(GetCommandLine(groupOnly ? QStringLiteral("Group") : QString()));
  int count = 0;
  if (oSheet* sheet = drawing->GetCurrentSheet()) {
    // On a sheet the group test applies to each segment, so a net that is partly in the group is
    // optimized only there. On a board the test and the call go to the signal as a whole.
    for (cObjectList* list : {&sheet->GetNets(), &sheet->GetBusses()})
      for (oAny* owner : Members(*list)) {
        if (!name.isEmpty() && owner->GetName() != name)
          continue;
        // Counted before the group test, so on a sheet the result tells only whether the name
        // matched, not whether a segment was optimized.
        ++count;
        for (cObjectList* children : owner->GetChildLists())
          for (oAny* segment : Members(*children))
            if (!groupOnly || IsInTemporaryGroup(segment, group))
              segment->Optimize(AllLayers);
      }
  } else if (oBoard* board = drawing->GetBoard()) {
    for (oAny* signal : Members(board->GetSignals())) {
      if (!name.isEmpty() && signal->GetName() != name)
        continue;
      if (groupOnly && !IsInTemporaryGroup(signal, group))
        continue;
      ++count;
      ShowStatusMessage(TR("Optimizing: %1").arg(signal->GetName()));
      signal->Optimize(AllLayers);
    }
  }
  // The edited object has no part in the count. With neither a sheet nor a board the result is
  // therefore false, and any name typed there ends in the message of WordParameter.
  if (name.isEmpty() && !groupOnly)
    if (oAny* editObject = drawing->GetCurrentObject())
      editObject->Optimize(AllLayers);
  drawing->EndUndoStep(0);
  return count > 0;
}
