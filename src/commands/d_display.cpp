#include "commands/d_display.h"

#include "dialogs/u_dialog.h"
#include "editor/drawwindow.h"
#include "editor/editorwindow.h"
#include "kelvoassert.h"
#include "kelvorc.h"
#include "messages.h"
#include "model/layerset.h"
#include "model/namecheck.h"
#include "model/o_drawin.h"
#include "model/o_list.h"
#include "texttools.h"
#include "u_ctrl/commandpopup.h"

#include <QStringList>

#include <cstring>

namespace DisplayCommandDetail {

// The definition of the layer set stored under the prefix with that name (any case);
// a null text when there is none.
QString FindStoredLayerSet(const QString& keyPrefix, const QString& name)
{
  for (const QString& rest : KelvoRc.GetList(keyPrefix)) {
    const QString value = KelvoRc.GetString(keyPrefix + rest);
    const int separator = value.indexOf(QLatin1Char(';'));
    if (separator >= 0 && value.left(separator).compare(name, Qt::CaseInsensitive) == 0)
      return value.mid(separator + 1);
  }
  return QString();
}

void Resolve(const oDrawing* drawing, const QString& definition, cLayerSet& layers, const QString& keyPrefix,
             QStringList& resolving)
{
  for (const QString& word : definition.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    bool number = false;
    const int layer = word.toInt(&number, 10);
    if (number) {
      if (layer >= 0)
        layers.Insert(layer);
      else
        layers.Remove(-layer);
    } else if (word.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0) {
      layers = cLayerSet();
    } else if (const oLayer* named = drawing ? drawing->FindLayerByName(word, false) : nullptr) {
      layers.Insert(named->GetLayer());
    } else if (!resolving.contains(word.toLower())) {
      // A set that names itself, directly or through others, is read once.
      const QString stored = FindStoredLayerSet(keyPrefix, word);
      if (!stored.isNull()) {
        resolving.append(word.toLower());
        Resolve(drawing, stored, layers, keyPrefix, resolving);
        resolving.removeLast();
      }
    }
  }
}

bool SameTable(const cLayerInfo& a, const cLayerInfo& b)
{
  return std::memcmp(a.flags, b.flags, sizeof a.flags) == 0 && std::memcmp(a.mirror, b.mirror, sizeof a.mirror) == 0 &&
         std::memcmp(a.colour, b.colour, sizeof a.colour) == 0 && std::memcmp(a.fill, b.fill, sizeof a.fill) == 0;
}

// The table's layer data, leaving the target's save levels alone.
void CopyTable(cLayerInfo& target, const cLayerInfo& source)
{
  std::memcpy(target.flags, source.flags, sizeof target.flags);
  std::memcpy(target.mirror, source.mirror, sizeof target.mirror);
  std::memcpy(target.colour, source.colour, sizeof target.colour);
  std::memcpy(target.fill, source.fill, sizeof target.fill);
}

void SetShown(cLayerInfo& table, int layer, bool show)
{
  if (show)
    table.flags[layer] |= lfDisplay | lfDisplay2;
  else
    table.flags[layer] &= uint8_t(~(lfDisplay | lfDisplay2));
}

// Layers 1 to 16 must also be active in this editor; the others need only be usable.
bool IsLayerAvailable(const cLayerInfo& table, int layer)
{
  const uint8_t flags = table.flags[layer & 0xFF];
  return layer >= 1 && layer <= 16 ? (flags & 0x03) == 0x03 : (flags & 0x01) != 0;
}

}  // namespace DisplayCommandDetail

using namespace DisplayCommandDetail;

namespace DisplayLayers {

QString EditorPrefix = QStringLiteral("Brd.");
QStringList DeferredRemovals;
QMap<QString, QString> DeferredCreations;

QString ShownLayersText(const oDrawing* drawing, const cLayerInfo& table)
{
  QString text = QStringLiteral("None");
  if (!drawing)
    return text;
  for (cObjectListIterator it(const_cast<cObjectList&>(drawing->GetLayers())); oAny* object = it.Current();
       it.Next())
    if (const oLayer* layer = object->ToLayer())
      if (table.IsShown(layer->GetLayer()))
        text += QLatin1Char(' ') + QString::number(layer->GetLayer());
  return text;
}

bool ApplyLayerTable(oDrawing* drawing, const cLayerInfo& table, const cLayerInfo& reference, bool boardSide)
{
  if (!drawing || SameTable(table, reference))
    return false;
  CopyTable(drawing->GetSettings().GetLayerInfo(), table);
  // The layers of the other kind of editor keep what their own editor gave them.
  const int ownFirst = boardSide ? 88 : 1;
  const int ownLast = boardSide ? 99 : 80;
  for (cObjectListIterator it(const_cast<cObjectList&>(drawing->GetLayers())); oAny* object = it.Current();
       it.Next())
    if (oLayer* layer = object->ToLayer()) {
      if (layer->GetLayer() >= ownFirst && layer->GetLayer() <= ownLast)
        continue;
      layer->UpdateFromTable();
      layer->UpdateTable();
    }
  if (cDrawWindow* canvas = drawing->GetWindow())
    canvas->InvalidateAll(false);
  return true;
}

int FallbackCurrentLayer(const oDrawing* drawing)
{
  if (!drawing || drawing->GetBoard())
    return 16;
  const cLayerInfo& table = drawing->GetSettings().GetLayerInfo();
  if (drawing->FindLayer(16) && IsLayerAvailable(table, 16))
    return 16;
  for (cObjectListIterator it(const_cast<cObjectList&>(drawing->GetLayers())); oAny* object = it.Current();
       it.Next())
    if (const oLayer* layer = object->ToLayer())
      if (IsLayerAvailable(table, layer->GetLayer()))
        return layer->GetLayer();
  return 16;
}

}  // namespace DisplayLayers

void ResolveLayerSetDefinition(const oDrawing* drawing, const QString& definition, cLayerSet& layers,
                               const QString& keyPrefix, bool startWithAll)
{
  if (startWithAll)
    layers.InsertRange(0, 255);
  QStringList resolving;
  DisplayCommandDetail::Resolve(drawing, definition, layers, keyPrefix, resolving);
}

// ---------------------------------------------------------------------------------
// The command

const char* const cCmdDisplay::OptionKeywords[] = {"NONE", "ALL", nullptr};

cCmdDisplay::cCmdDisplay() = default;

QString cCmdDisplay::SetEditorPrefix()
{
  DisplayLayers::EditorPrefix = IsBoardSide() ? QStringLiteral("Brd.") : QStringLiteral("Sch.");
  return DisplayLayers::EditorPrefix;
}

bool cCmdDisplay::IsBoardSide() const
{
  const oDrawing* drawing = GetDrawing();
  return drawing && (drawing->GetBoard() || drawing->GetCurrentPackage());
}

cMenuCommandPopup* cCmdDisplay::GetPopup() const
{
  return FindCommandPopup(editorWindow, QStringLiteral("Display"), QStringLiteral("display %1"), OptionKeywords);
}

cCommand::eCommandState cCmdDisplay::Start()
{
  const oDrawing* drawing = GetDrawing();
  if (!drawing)
    return csError;
  CopyTable(m_layers, drawing->GetSettings().GetLayerInfo());
  CopyTable(m_startLayers, m_layers);
  m_apply = true;
  m_askOnError = false;
  m_ignoreErrors = false;
  m_defineMode = false;
  m_changed = false;
  return csContinue;
}

cCommand::eCommandState cCmdDisplay::WordParameter(const QString& word)
{
  SetEditorPrefix();
  if (m_defineMode)
    return DefineWord(word);
  const bool all = word.compare(QLatin1String("ALL"), Qt::CaseInsensitive) == 0;
  if (all || word.compare(QLatin1String("NONE"), Qt::CaseInsensitive) == 0) {
    m_changed = true;
    for (int layer = 1; layer <= 255; ++layer)
      if (m_layers.flags[layer] & lfUsable)
        SetShown(m_layers, layer, all);
    return csNotForMe;
  }
  if (cMenuCommandPopup::ExecuteAlias(GetPopup(), word)) {
    // The set's words now wait ahead of the rest of the line.
    if (CheckAliasNesting())
      return csError;
    m_changed = true;
    return csNotForMe;
  }
  if (word == QLatin1String("=")) {
    m_defineMode = true;
    return csContinue;
  }
  if (word == QLatin1String("?")) {
    m_askOnError = true;
    return csNotForMe;
  }
  if (word == QLatin1String("??")) {
    m_ignoreErrors = true;
    return csNotForMe;
  }
  bool isNumber = false;
  const int number = word.toInt(&isNumber, 10);
  if (isNumber)
    return ShowNumber(number);
  return ShowName(word);
}

cCommand::eCommandState cCmdDisplay::ShowNumber(int number)
{
  m_changed = true;
  const int layer = std::abs(number);
  const oDrawing* drawing = GetDrawing();
  // Layers the drawing does not have change nothing and are no error.
  if (layer < 1 || layer > 255 || !drawing || !drawing->FindLayer(layer))
    return csNotForMe;
  if (!(m_layers.flags[layer] & lfUsable))
    return BadLayer(TR("Unavailable layer: %1").arg(layer));
  SetShown(m_layers, layer, number > 0);
  return csNotForMe;
}

cCommand::eCommandState cCmdDisplay::ShowName(const QString& word)
{
  m_changed = true;
  QString name = word;
  const bool hide = name.startsWith(QLatin1Char('-'));
  bool setFound = false;
  if (hide) {
    name.remove(0, 1);
    // Hiding by name also hides what the stored sets of exactly that name list; those
    // sets are not run.
    const QString prefix = DisplayLayers::EditorPrefix + QStringLiteral("CommandPopup.Display");
    for (const QString& rest : KelvoRc.GetList(prefix)) {
      const QString value = KelvoRc.GetString(prefix + rest);
      const int separator = value.indexOf(QLatin1Char(';'));
      if (separator < 0 || value.left(separator) != name)
        continue;
      setFound = true;
      for (const QString& piece : value.mid(separator + 1).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const int layer = piece.toInt(nullptr, 10);
        if (layer >= 1 && layer <= 255)
          SetShown(m_layers, layer, false);
      }
    }
  }
  const oDrawing* drawing = GetDrawing();
  const oLayer* layer = drawing && !name.isEmpty() ? drawing->FindLayerByName(name, true) : nullptr;
  if (layer) {
    const int number = layer->GetLayer();
    if (!(m_layers.flags[number] & lfUsable))
      return BadLayer(TR("Unavailable layer: %1").arg(name));
    SetShown(m_layers, number, !hide);
    return csNotForMe;
  }
  if (setFound)
    return csNotForMe;
  return BadLayer(TR("Unknown layer: %1").arg(name));
}

cCommand::eCommandState cCmdDisplay::BadLayer(const QString& text)
{
  if (m_ignoreErrors)
    return csNotForMe;
  if (m_askOnError) {
    if (ShowMessage(mkWarning | mbOk | mbCancel, text) == mbOk)
      return csNotForMe;
    return Error(QString());
  }
  return Error(text);
}

cCommand::eCommandState cCmdDisplay::DefineWord(const QString& word)
{
  if (m_aliasName.isEmpty()) {
    if (word == QLatin1String("?")) {
      cMenuCommandPopup* popup = GetPopup();
      QString name;
      for (;;) {
        cStringDialog prompt(editorWindow, TR("New Layer Preset"), TR("Name for current layer selection:"),
                             name, -1, cAliasNameValidator::Instance());
        if (!prompt.Execute())
          return Error(QString());
        name = prompt.GetText();
        if (!popup || popup->IsValidAliasName(name))
          break;
      }
      m_aliasName = name.toLower();
      const QString prefix = DisplayLayers::EditorPrefix + QStringLiteral("CommandPopup.Display");
      const int count = KelvoRc.GetList(prefix).size();
      for (int number = 1; number <= count; ++number) {
        const QString value = KelvoRc.GetString(prefix + QStringLiteral(".%1").arg(number));
        if (value.section(QLatin1Char(';'), 0, 0).compare(m_aliasName, Qt::CaseInsensitive) == 0) {
          ShowError(TR("Layer preset name '%1' already exists!").arg(m_aliasName));
          break;
        }
      }
      m_aliasDefinition = QStringLiteral("@");
      return csFinished;
    }
    if (!CheckAliasName(word))
      return Error(QString());
    m_aliasName = word;
    return csContinue;
  }
  if (word == QLatin1String("@")) {
    m_aliasDefinition = QStringLiteral("@");
    return csFinished;
  }
  m_aliasDefinition += QLatin1Char(' ') + word;
  return csContinue;
}

cCommand::eCommandState cCmdDisplay::AfterParameters()
{
  m_apply = false;
  return NotAvailable();
}

void cCmdDisplay::Finish()
{
  SetEditorPrefix();
  oDrawing* drawing = GetDrawing();
  cMenuCommandPopup* popup = GetPopup();
  if (m_defineMode && !m_aliasName.isEmpty()) {
    if (!popup)
      return;
    if (m_aliasDefinition.isEmpty()) {
      popup->RemoveEntry(m_aliasName);
    } else {
      if (m_aliasDefinition == QLatin1String("@"))
        m_aliasDefinition = DisplayLayers::ShownLayersText(drawing, m_layers);
      popup->AddAlias(m_aliasName, m_aliasDefinition);
    }
    return;
  }
  if (!drawing)
    return;
  if (m_apply)
    DisplayLayers::ApplyLayerTable(drawing, m_layers, drawing->GetSettings().GetLayerInfo(), IsBoardSide());
  else
    CopyTable(m_layers, drawing->GetSettings().GetLayerInfo());
  if (!SameTable(m_layers, m_startLayers)) {
    for (int layer = 0; layer <= 255 && !m_changed; ++layer)
      if (m_layers.IsShown(layer) != m_startLayers.IsShown(layer))
        m_changed = true;
    if (editorWindow)
      emit editorWindow->LayerVisibilityChanged();
  }
  if (!popup)
    return;
  if (m_changed)
    popup->AddAlias(QStringLiteral("Last"), DisplayLayers::ShownLayersText(drawing, m_startLayers));
  for (const QString& name : DisplayLayers::DeferredRemovals)
    popup->RemoveEntry(name);
  for (auto it = DisplayLayers::DeferredCreations.cbegin(); it != DisplayLayers::DeferredCreations.cend(); ++it)
    popup->AddAlias(it.key(), it.value());
  DisplayLayers::DeferredRemovals.clear();
  DisplayLayers::DeferredCreations.clear();
}
