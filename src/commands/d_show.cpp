#include "commands/d_show.h"

#include "editor/drawwindow.h"
#include "geometry/primitiv.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/o_any.h"
#include "model/o_basegroup.h"
#include "model/o_drawin.h"
#include "model/o_schematicgroup.h"
#include "model/properties.h"
#include "texttools.h"

#include <QSet>
#include <QString>

#include <algorithm>

namespace {

// The Ctrl bit of a click's flags: the clicked object joins or leaves what is shown.
constexpr uint32_t kShowToggleFlag = 0x4000000;

// The sheet an object lies on, or null.
oAny* SheetOf(oAny* object)
{
  for (oAny* each = object; each; each = each->Parent())
    if (each->ToSheet())
      return each;
  return nullptr;
}

// Groups are shown through what they hold: each group in the container gives way to
// its members that are no groups, those of its sub-groups included; a group on one
// sheet gives only the members on that sheet.
void ExpandGroups(oContainer& container)
{
  const std::vector<oAny*> items = container.GetItems();
  for (oAny* item : items) {
    QSet<oAny*> members;
    if (oBaseGroup* group = item->ToBaseGroup()) {
      members = group->GetObjectsRecursive();
    } else if (oSheetGroup* sheetGroup = item->ToSheetGroup()) {
      for (oAny* member : sheetGroup->GetGroup()->GetObjectsRecursive())
        if (SheetOf(member) == sheetGroup->Parent())
          members.insert(member);
    } else {
      continue;
    }
    container.RemoveFirst(item);
    for (oAny* member : members)
      if (!container.Contains(member))
        container.Add(member);
  }
}

} // namespace

cCmdShow::cCmdShow() = default;

cCmdShow::~cCmdShow()
{
  ResetShown();
}

cCommand::eCommandState cCmdShow::Start()
{
  m_picked = nullptr;
  SetPrompt(TR("Left-click to select object to show (or type object name)"));
  return csContinue;
}

cCommand::eCommandState cCmdShow::WordParameter(const QString& text)
{
  if (text == QLatin1String("@")) {
    m_zoom = true;
    return csContinue;
  }
  return NameParameter(text);
}

cCommand::eCommandState cCmdShow::NameParameter(const QString& text)
{
  if (m_resultShown)
    ResetShown();
  const QString name = ToUpperAscii(text);
  m_names << name;
  oDrawing* drawing = GetDrawing();
  oAny* current = drawing ? drawing->GetCurrentObject() : nullptr;
  oEditable* editable = current ? current->ToEditable() : nullptr;
  const QString summary = editable ? editable->FindObjectsByPattern(name, &m_objects) : QString();
  ExpandGroups(m_objects);
  if (!summary.isEmpty()) {
    const bool first = m_found.isEmpty();
    m_found += QLatin1Char(' ') + name;
    m_status = first ? summary : m_found;
  } else {
    m_notFound += QLatin1Char(' ') + name;
  }
  return csContinue;
}

cCommand::eCommandState cCmdShow::AfterParameters()
{
  DisplayResult();
  return csContinue;
}

void cCmdShow::DisplayResult()
{
  m_resultShown = true;
  if (!m_found.isEmpty()) {
    if (drawWindow) {
      drawWindow->SetPseudoObject(&m_objects, true, false, IdentityTransformation, false);
      if (m_zoom && !m_objects.Empty()) {
        const cBox box = m_objects.GetBoundingBox();
        drawWindow->SetViewArea(box.left, box.right, box.bottom, box.top);
      }
    }
    ShowStatusMessage(m_status);
  }
  if (!m_notFound.isEmpty())
    ShowMessage(mkError | mbOk, TR("Not found: %1").arg(m_notFound));
}

cCommand::eCommandState cCmdShow::Click(int32_t x, int32_t y, uint32_t flags)
{
  if (!(flags & kShowToggleFlag))
    ResetShown();
  oAny* picked = PickObject(x, y, cLayerSet(), cLayerSet(), 0, 116, false);
  if (!picked)
    return csContinue;
  m_picked = picked;
  // A wire shows its signal, net or bus: the nearest owner with a name.
  oAny* object = picked->GetPropertyOwner(pkName, false);
  if (object->ToBus() || object->ToSheetGroup()) {
    NameParameter(object->GetName());
    DisplayResult();
    return csContinue;
  }
  if (m_objects.Remove(object))
    m_status = object->GetInfoText();
  else
    m_status.clear();
  m_found = QStringLiteral("Container");
  DisplayResult();
  if (m_status.isEmpty())
    ShowStatusMessage(QString());
  return csContinue;
}

void cCmdShow::ResetShown()
{
  if (drawWindow && drawWindow->GetPseudoObject() == &m_objects)
    drawWindow->SetPseudoObject(nullptr, true, false, IdentityTransformation, false);
  m_picked = nullptr;
  m_objects.Clear();
  m_names.clear();
  m_found.clear();
  m_notFound.clear();
  m_status.clear();
  m_resultShown = false;
  m_groupContainers.clear();
}
