#include "commands/d_lock.h"

#include "kelvoassert.h"
#include "messages.h"
#include "model/o_any.h"
#include "model/o_drawin.h"
#include "model/o_multip.h"
#include "model/o_wire.h"
#include "texttools.h"

#include <QString>

namespace {

using WireKinds::UnroutedLayer;

// The name of the object's owner for the status line: "in net " before the name of a
// net or signal.
QString OwnerName(const oAny* object)
{
  const oAny* owner = object->Parent();
  if (!owner)
    return QString();
  if (owner->ToNet() || owner->ToSignal())
    return QStringLiteral("in net ") + owner->GetName();
  return owner->GetName();
}

} // namespace

cLockDecomposer::cLockDecomposer(bool lock, uint32_t kindMask, bool layerFilter, int layer)
  : m_lock(lock), m_kindMask(kindMask), m_layerFilter(layerFilter), m_layer(uint8_t(layer))
{
}

bool cLockDecomposer::Visit(oAny* object, const cTransformation&)
{
  if (!object)
    return false;
  const bool kindMatches = (m_kindMask & ~uint32_t(0xC00)) == 0 || (m_kindMask & object->GetPickMask()) != 0;
  if (kindMatches && (!m_layerFilter || object->IsOnLayer(m_layer)))
    object->SetLocked(m_lock);
  return !(object->ToText() || object->ToElement() || object->ToHole() || object->ToDimension() ||
           object->ToFrame() || object->ToPolygon());
}

cCmdLock::cCmdLock() = default;

void cCmdLock::SetLockPrompt(uint32_t modifiers)
{
  const bool shift = (modifiers & pmShift) != 0;
  const QString verb = shift ? TR("unlock") : TR("lock");
  const QString other = shift ? TR("lock") : TR("unlock");
  QString text = TR("Left-click to select part to ") + verb + TR(".");
  const oDrawing* drawing = GetDrawing();
  if (drawing && drawing->GetGroup())
    text += TR(" Ctrl+right-click to ") + verb + TR(" group.");
  text += TR(" Hold shift to ") + other + TR(".");
  SetPrompt(text);
}

cCommand::eCommandState cCmdLock::Start()
{
  SetLockPrompt(0);
  return csContinue;
}

cCommand::eCommandState cCmdLock::WordParameter(const QString& text)
{
  m_words << text;
  return csContinue;
}

cCommand::eCommandState cCmdLock::AfterParameters()
{
  m_parametersDone = true;
  if (m_words.isEmpty())
    return csContinue;
  QString last = m_words.last();
  bool lock = true;
  if (last.startsWith(QLatin1Char('-'))) {
    last.remove(0, 1);
    lock = false;
  }
  if (m_words.size() == 1) {
    if (last == QLatin1String("*"))
      LockAll(lock);
    else
      LockByName(last, lock);
  } else if (m_words.size() == 2 && m_words.first().compare(QLatin1String("layer"), Qt::CaseInsensitive) == 0) {
    if (const int layer = ParseLayer(last))
      LockAllOnLayer(layer, lock);
  } else {
    ShowError(TR("Invalid Lock command."));
  }
  m_words.clear();
  return csContinue;
}

void cCmdLock::Finish()
{
  if (!m_parametersDone)
    AfterParameters();
}

cCommand::eCommandState cCmdLock::Click(int32_t x, int32_t y, uint32_t flags)
{
  cLayerSet excluded;
  excluded.Insert(UnroutedLayer);
  oAny* object = PickObject(x, y, cLayerSet(), excluded, LockKindMask, 116, false);
  if (!object) {
    Beep();
    return csContinue;
  }
  if (object->ToWire()) {
    if (oAny* owner = object->Parent(); owner && owner->ToPolygon())
      object = owner;
    else if (object->GetLayer() == UnroutedLayer)
      return csContinue;
  }
  const bool lock = !(flags & pmShift);
  if (object->IsLocked() != lock) {
    LockObject(object, lock);
    FlashObject(object);
  }
  return csContinue;
}

cCommand::eCommandState cCmdLock::RightClick(int32_t, int32_t, uint32_t flags)
{
  if (CheckGroup(false))
    LockObject(GetDrawing()->GetGroup(), !(flags & pmShift));
  return csContinue;
}

void cCmdLock::LockObject(oAny* object, bool lock)
{
  oDrawing* drawing = GetDrawing();
  if (!drawing || !object)
    return;
  const bool group = object == drawing->GetGroup();
  drawing->BeginUndoStep(GetCommandLine(group ? QStringLiteral("Group") : QString()));
  const bool result = object->SetLocked(lock);
  const QString state = lock ? TR("locked") : TR("unlocked");
  QString text;
  if (group)
    text = result ? TR("Parts in group %1").arg(state) : TR("Lock: No parts in group");
  else if (object->ToElement())
    text = QStringLiteral("Element %1 %2.").arg(object->GetName(), state);
  else if (object->ToWire())
    text = QStringLiteral("Wire %1 %2.").arg(OwnerName(object), state);
  else if (object->ToVia())
    text = QStringLiteral("Via %1 %2.").arg(OwnerName(object), state);
  else if (object->ToPolygon())
    text = QStringLiteral("Polygon %1 %2.").arg(OwnerName(object), state);
  else if (object->ToHole())
    text = QStringLiteral("Hole %1.").arg(state);
  else if (object->ToBoardGroup())
    text = QStringLiteral("Group %1 %2.").arg(object->GetName(), state);
  else
    text = state;
  drawing->EndUndoStep();
  ShowStatusMessage(text);
}

void cCmdLock::LockAll(bool lock)
{
  LockAllOnLayer(0, lock);
}

void cCmdLock::LockAllOnLayer(int layer, bool lock)
{
  oDrawing* drawing = GetDrawing();
  if (!drawing)
    return;
  drawing->BeginUndoStep(GetCommandLine(QStringLiteral("All")));
  cLockDecomposer walker(lock, LockKindMask, layer != 0, layer);
  // A library shows one footprint at a time: the others are not "everything" here.
  oAny* root = drawing->GetBoard() ? static_cast<oAny*>(drawing) : drawing->GetCurrentObject();
  if (root)
    root->Accept(walker, IdentityTransformation);
  drawing->EndUndoStep();
  ShowStatusMessage(QStringLiteral("%1 all.").arg(lock ? TR("Locked") : TR("Unlocked")));
}

void cCmdLock::LockCurrentLayer()
{
  if (const oDrawing* drawing = GetDrawing())
    LockAllOnLayer(drawing->GetSettings().GetCurrentLayer(), true);
}

void cCmdLock::LockByName(const QString& name, bool lock)
{
  oDrawing* drawing = GetDrawing();
  oAny* edited = drawing ? drawing->GetCurrentObject() : nullptr;
  oEditable* editable = edited ? edited->ToEditable() : nullptr;
  if (!editable)
    return;
  QString message;
  if (oAny* object = editable->FindObjectByName(ToUpperAscii(name), message))
    LockObject(object, lock);
  else
    ShowError(Translate(KELVO_SOURCE_FILE, message.toUtf8().constData(), nullptr));
}

int cCmdLock::ParseLayer(const QString& text)
{
  if (text.isEmpty()) {
    ShowError(TR("Missing layer!"));
    return 0;
  }
  bool number = false;
  const int value = text.toInt(&number);
  if (number)
    return value >= 1 && value <= 255 ? value : 0;
  const oDrawing* drawing = GetDrawing();
  if (const oLayer* layer = drawing ? drawing->FindLayerByName(text, false) : nullptr)
    return layer->GetLayer();
  ShowError(TR("Unknown layer: %1").arg(text));
  return 0;
}
