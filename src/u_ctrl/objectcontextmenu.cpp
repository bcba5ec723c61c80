#include "u_ctrl/objectcontextmenu.h"

#include "commands/commands.h"
#include "kelvoassert.h"
#include "model/o_any.h"

#include <QAction>
#include <QVariant>

namespace ObjectMenuDetail {
constexpr int ModifierMask = 0x0E000000;
} // namespace ObjectMenuDetail

cObjectContextMenu::cObjectContextMenu(QWidget* parent, oAny* object, const cCommandTableEntry* running,
                                       bool groupNotEmpty, bool severalCandidates, bool boardEditor)
    : QMenu(parent), m_object(object)
{
  Q_UNUSED(boardEditor);
  if (severalCandidates) {
    addAction(TR("Ne&xt"))->setData(int(rcNextObject));
    addSeparator();
  }
  if (object) {
    // Every command the object offers, in the order of the command table.
    for (int code = FirstCommandCode; code <= LastCommandCode; ++code)
      if (code != cmdChange)
        AddCommandEntry(code, GetCommandName(code));
  }
  if (running && (running->runFlags & rfGroupInContextMenu)) {
    QAction* group = addAction(TR("%1: Group").arg(running->GetName()));
    group->setData(int(rcGroup));
    group->setEnabled(groupNotEmpty);
    addSeparator();
  }
  if (object) {
    addSeparator();
    addAction(TR("Properties"))->setData(int(cmdChange));
  }
  connect(this, &QMenu::triggered, this, &cObjectContextMenu::Action);
}

void cObjectContextMenu::AddCommandEntry(int code, const QString& label, int modifiers)
{
  if (!m_object || !m_object->GetContextCommands().Contains(code) || !FindCommandByCode(code))
    return;
  addAction(label)->setData(code | modifiers);
}

void cObjectContextMenu::Action(QAction* action)
{
  const QVariant data = action ? action->data() : QVariant();
  if (data.type() == QVariant::String) {
    m_resultCode = rcCommandText;
    m_resultText = data.toString();
    return;
  }
  const int value = data.toInt();
  m_resultCode = value & ~ObjectMenuDetail::ModifierMask;
  m_resultModifiers = value & ObjectMenuDetail::ModifierMask;
}
