/*
 * Gathers the selected objects of the drawing's group into an arranger, then has it move them as
 * the drawing's align mode says. Start fills the arranger through CollectItems. A later parameter
 * change reaches TrackMouse, which copies the mode from the drawing's settings and hands over to
 * Arrange. The arranger is the state these steps share, so Arrange does nothing before it exists
 * or after a discarding Reset. AlignGroupOfDrawing runs the same path without the user, with a
 * command that lives just for the call.
 */
#include "commands/d_align.h"

#include "editor/drawwindow.h"
#include "editor/editorwindow.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/o_any.h"
#include "model/o_drawin.h"
#include "routing/arranger.h"
#include "settings.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QString>

#include <utility>

namespace {

cModifierQuery ModifierQueryHook;

Qt::KeyboardModifiers QueryModifiers()
{
  // An empty std::function tests false, so with no hook installed the window system is asked.
  if (ModifierQueryHook)
    return ModifierQueryHook();
  return QGuiApplication::queryKeyboardModifiers();
}

// The texts of the modes: the end of the undo step's name and the prompt afterwards.
// The spelling is the one users' scripts and the undo list have always shown.
const char* const ModeTexts[] = {
  "Aligned to Grid",
  "Aligned Left",
  "Aligned Top",
  "Aligned Right",
  "Aligned Bottom",
  "Aligned Centers X",
  "Aligned Centers Y",
  "Distributed Horizonatally",
  "Distribute Vertically",
};

} // namespace

cModifierQuery SetModifierQueryHook(cModifierQuery hook)
{
  // After the swap the parameter holds the former hook, which the caller can pass in again to
  // restore it. An empty hook brings back the real keyboard query.
  std::swap(ModifierQueryHook, hook);
  return hook;
}

cCmdAlign::cCmdAlign() = default;

cCmdAlign::~cCmdAlign() = default;

cCommand::eCommandState cCmdAlign::Start()
{
  mirrorOnMiddleClick = true;
  return CollectItems();
}

cCommand::eCommandState cCmdAlign::CollectItems()
{
  m_mode = amNone;
  ClearStatusMessage();
  if (!CheckGroup(false))
    return csError;
  oAny* group = GetDrawing()->GetGroup();
  m_arranger = std::make_unique<cItemArranger>();
  // Shift is read once here, so a key pressed or released during the walk can't make objects of
  // one group be judged differently.
  Collect(group, (QueryModifiers() & Qt::ShiftModifier) != 0);
  SetPrompt(QString::asprintf(TR("Aligning %d objects").toUtf8().constData(), m_arranger->Count()));
  return csContinue;
}

bool IsAlignableObject(const oAny* object, const oDrawing* drawing, bool withShift)
{
  if (!object)
    return false;
  const oAny* o = object;
  const oAny* edited = drawing ? drawing->GetCurrentObject() : nullptr;
  const bool package = edited && edited->ToPackage();
  const bool symbol = edited && edited->ToSymbol();
  return o->ToElement() || o->ToText() || o->ToVia() || o->ToHole() || o->ToInstance() ||
         (package && (o->ToPad() || o->ToSmd())) || (symbol && o->ToPin()) ||
         (withShift && (o->ToWire() || o->ToPart() || o->ToContactRef() || o->ToDesignblock() || o->ToDevice()));
}

bool IsAlignableObject(const oAny* object, const oDrawing* drawing)
{
  return IsAlignableObject(object, drawing, (QueryModifiers() & Qt::ShiftModifier) != 0);
}

void cCmdAlign::Collect(oAny* container, bool withShift)
{
  const oDrawing* drawing = GetDrawing();
  for (cObjectList* list : container->GetChildLists())
    for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next()) {
      // Objects that merely contain something selected pass too; without that flag a signal with
      // one selected wire would be skipped along with the wire.
      if (!(child->GetFlags() & (ofSelected | ofContainsSelected | ofGroupSelected)))
        continue;
      // A signal stands for its wires, vias and polygons, each arranged by itself.
      if (child->ToSignal()) {
        Collect(child, withShift);
        continue;
      }
      // A selected via within a signal is taken in any case, a selected wire there just with
      // Shift.
      if (IsAlignableObject(child, drawing, withShift))
        m_arranger->AddObject(child);
    }
}

cCommand::eCommandState cCmdAlign::Click(int32_t, int32_t, uint32_t)
{
  ClearStatusMessage();
  return csContinue;
}

void cCmdAlign::Reset(bool first, bool discard)
{
  // Without an arranger a later parameter change ends at Arrange's first check.
  if (discard) {
    m_arranger.reset();
    return;
  }
  // Back from a command that ran in between: the group may have changed meanwhile.
  if (!first)
    CollectItems();
}

void cCmdAlign::LayerChanged()
{
  TrackMouse();
}

void cCmdAlign::TrackMouse()
{
  const oDrawing* drawing = GetDrawing();
  if (!drawing)
    return;
  m_mode = drawing->GetSettings().alignMode;
  Arrange();
}

void cCmdAlign::Arrange()
{
  oDrawing* drawing = GetDrawing();
  if (!drawing || !m_arranger)
    return;
  // The mode indexes ModeTexts below, so it must lie within 0 to 8. The idle value amNone is 9 and
  // stops here.
  if (m_mode < amGrid || m_mode > amDistributeVertically) {
    m_mode = amNone;
    SetPrompt(TR("Unexpected Align Mode!"));
    return;
  }
  const char* text = ModeTexts[m_mode];
  // Two objects have a single gap between them, so there is nothing to equalise; the check comes
  // before the undo step is opened, and no empty step results.
  if ((m_mode == amDistributeHorizontally || m_mode == amDistributeVertically) && m_arranger->Count() < 3) {
    SetPrompt(m_mode == amDistributeHorizontally ? TR("Distribute Horizonatally Not Available.")
                                                 : TR("Distribute Vertically Not Available."));
    return;
  }
  drawing->BeginUndoStep(GetCommandLine(QString::fromLatin1(text)));
  bool done = false;
  switch (m_mode) {
  case amGrid:
    done = m_arranger->AlignToGrid(drawing->GetSettings().GetGridSnap());
    break;
  case amLeft:
    done = m_arranger->AlignLeft();
    break;
  case amTop:
    done = m_arranger->AlignTop();
    break;
  case amRight:
    done = m_arranger->AlignRight();
    break;
  case amBottom:
    done = m_arranger->AlignBottom();
    break;
  case amCentersX:
    done = m_arranger->AlignCentersX();
    break;
  case amCentersY:
    done = m_arranger->AlignCentersY();
    break;
  case amDistributeHorizontally:
    done = m_arranger->DistributeHorizontally();
    break;
  // The range check above leaves amDistributeVertically as the one mode that gets here.
  default:
    done = m_arranger->DistributeVertically();
    break;
  }
  // A move the mover refused leaves no half-done arrangement behind.
  if (!done)
    m_arranger->UndoLastMoves();
  drawing->EndUndoStep();
  SetPrompt(Translate(KELVO_SOURCE_FILE, text, nullptr));
}

void AlignGroupOfDrawing(oDrawing* drawing, int mode)
{
  cDrawWindow* canvas = drawing ? drawing->GetWindow() : nullptr;
  cEditorWindow* window = canvas ? canvas->GetEditorWindow() : nullptr;
  if (!window)
    return;
  cDrawingSettings& settings = drawing->GetSettings();
  const int saved = settings.alignMode;
  // TrackMouse takes its mode from these settings and not from an argument, so the wanted mode has
  // to be in place before the command runs.
  settings.alignMode = mode;
  {
    // The inner block destroys the command before the saved mode is put back.
    cCmdAlign command;
    command.Link(window, canvas, &window->GetQueue(), FindCommandByCode(cmdAlign));
    if (command.Start() == cCommand::csContinue)
      command.TrackMouse();
  }
  settings.alignMode = saved;
}
