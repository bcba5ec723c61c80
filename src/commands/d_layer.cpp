#include "commands/d_layer.h"

#include "commands/d_display.h"
#include "cstools.h"
#include "kelvoassert.h"
#include "model/dflayers.h"
#include "model/layerset.h"
#include "model/namecheck.h"
#include "model/o_drawin.h"
#include "settings.h"

#include <QRegularExpression>

#include <cstdlib>

namespace LayerCommandDetail {

// Layers 1 to 16 must also be active in this editor; the others need only be usable.
bool IsAvailable(const oDrawing* drawing, int layer)
{
  const uint8_t flags = drawing->GetSettings().GetLayerInfo().flags[layer & 0xFF];
  return layer >= 1 && layer <= 16 ? (flags & 0x03) == 0x03 : (flags & 0x01) != 0;
}

bool HasWhiteSpace(const QString& text)
{
  static const QRegularExpression space(QStringLiteral("\\s"));
  return text.contains(space);
}

}  // namespace LayerCommandDetail

using namespace LayerCommandDetail;

cCmdLayer::cCmdLayer() = default;

cCommand::eCommandState cCmdLayer::Start()
{
  m_number = 0;
  m_name.clear();
  m_ignoreErrors = false;
  m_chosen = false;
  return csContinue;
}

cCommand::eCommandState cCmdLayer::WordParameter(const QString& word)
{
  if (word == QLatin1String("??")) {
    m_ignoreErrors = true;
  } else if (m_number != 0) {
    m_name = word;
  } else {
    bool isNumber = false;
    const int number = word.toInt(&isNumber, 10);
    if (!isNumber) {
      if (!m_name.isEmpty())
        return Error(TR("Missing layer number!"));
      m_name = word;
    } else {
      m_number = number;
      if (std::abs(number) < 1 || std::abs(number) > 255)
        return Error(TR("Invalid layer number: %1").arg(word));
    }
  }
  // The design file reader refuses a layer name with a control character (a delete
  // included) as it refuses a blank.
  if (HasWhiteSpace(m_name) || HasControlCharacter(m_name))
    return Error(TR("Invalid layer name: '%1'").arg(m_name));
  return csNotForMe;
}

cCommand::eCommandState cCmdLayer::AfterParameters()
{
  if (!ChooseLayer(GetLayerSet(), -1))
    return csError;
  m_chosen = true;
  return csFinished;
}

void cCmdLayer::Finish()
{
  oDrawing* drawing = GetDrawing();
  if (m_chosen || !drawing)
    return;
  drawing->BeginUndoStep(GetCommandLine(QString()));
  oLayer* layer = nullptr;
  bool found = true;
  if (m_number > 0 && !m_name.isEmpty())
    found = DefineLayer(layer);
  else if (m_number != 0 || m_name.isEmpty())
    layer = drawing->FindLayer(std::abs(m_number));
  else
    layer = drawing->FindLayerByName(m_name, true);
  if (found) {
    if (layer) {
      if (!IsAvailable(drawing, layer->GetLayer()))
        Report(TR("Layer %1:%2 is not available!").arg(QString::number(layer->GetLayer()), layer->GetName()));
      else if (m_number < 0)
        DeleteLayer(layer);
      else
        SelectLayer(layer);
    } else {
      Report(TR("Unknown layer: %1").arg(m_number != 0 ? QString::number(std::abs(m_number)) : m_name));
    }
  }
  drawing->EndUndoStep(0);
}

bool cCmdLayer::DefineLayer(oLayer*& layer)
{
  oDrawing* drawing = GetDrawing();
  oLayer* existing = drawing->FindLayer(m_number);
  const oLayer* named = drawing->FindLayerByName(m_name, false);
  if (named && named != existing) {
    Error(TR("Duplicate layer name: %1").arg(m_name));
    return false;
  }
  if (existing) {
    if (!named)
      existing->ChangeName(m_name);
    layer = existing;
    return true;
  }
  auto* created = new oLayer(drawing);
  created->Set(m_number, m_name, lfUsable | lfActive | lfDisplay | lfDisplay2, 1, 7);
  drawing->AddObject(created, drawing, nullptr);
  // What the interrupted command prepared may rest on the old layer list.
  DeleteOuterCommand(false);
  created->UpdateTable();
  drawing->GetSettings().GetLayerInfo().flags[m_number] |= lfUsable | lfActive;
  layer = created;
  return true;
}

void cCmdLayer::DeleteLayer(oLayer* layer)
{
  oDrawing* drawing = GetDrawing();
  const int number = layer->GetLayer();
  bool holdsObjects = false;
  {
    cBusyCursor busy;
    holdsObjects = drawing->LayerHoldsObjects(number);
  }
  if (holdsObjects) {
    Report(TR("Layer %1:%2 is not empty!").arg(QString::number(number), layer->GetName()));
    return;
  }
  const bool wasCurrent = drawing->GetSettings().GetCurrentLayer() == number;
  drawing->RemoveObject(layer, true);
  DeleteOuterCommand(false);
  if (wasCurrent)
    SetCurrentLayer(DisplayLayers::FallbackCurrentLayer(drawing), false);
}

void cCmdLayer::SelectLayer(oLayer* layer)
{
  const int number = layer->GetLayer();
  // A command that names no layers of its own accepts them all.
  if (const cCommand* outer = GetOuterCommand())
    if (!outer->GetLayerSet().IsEmpty() && !outer->GetLayerSet().Contains(number)) {
      Error(TR("Layer %1:%2 not allowed for this command!").arg(QString::number(number), layer->GetName()));
      return;
    }
  // Through layer 0, so that the change is announced even for the current layer.
  GetDrawing()->GetSettings().SetCurrentLayer(0);
  SetCurrentLayer(number, true);
}

void cCmdLayer::Report(const QString& text)
{
  if (!m_ignoreErrors)
    Error(text);
}
