/*
 * Fills a menu from a null-terminated array, storing each position as its action's data, and keeps
 * the picked action so that index and text can be read after Execute returns. Each Execute
 * overwrites the previous choice.
 */
#include "dialogs/widgets/popupmenu.h"

#include "cstools.h"
#include "kelvoassert.h"
#include "messages.h"

#include <QAction>
#include <QCursor>

cPopupMenu::cPopupMenu(const char* const* entries, const char* title)
{
  if (title) {
    addAction(QString::fromUtf8(title))->setEnabled(false);
    addSeparator();
  }
  for (int i = 0; entries && entries[i]; ++i)
    AddEntry(QString::fromUtf8(entries[i]), i);
}

cPopupMenu::cPopupMenu(const QString* entries, const QString& title)
{
  // Only a null title is left out; an empty one still adds its greyed line. Likewise an empty
  // entry is listed, and only a null one ends the array.
  if (!title.isNull()) {
    addAction(title)->setEnabled(false);
    addSeparator();
  }
  for (int i = 0; entries && !entries[i].isNull(); ++i)
    AddEntry(entries[i], i);
}

void cPopupMenu::AddEntry(const QString& text, int index)
{
  addAction(text)->setData(index);
}

bool cPopupMenu::Execute()
{
  // A menu nobody sees would wait for ever: nothing is chosen.
  if (IsUnattendedRun()) {
    chosen = nullptr;
    WriteOnConsole(TR("Menu rejected: no window can be shown."));
    return false;
  }
  chosen = exec(QCursor::pos());
  return chosen != nullptr;
}

int cPopupMenu::GetIndex() const
{
  return chosen ? chosen->data().toInt() : -1;
}

QString cPopupMenu::GetText() const
{
  return chosen ? chosen->text() : QString();
}

// The title and separators carry no data, and an invalid QVariant converts to 0. Without the
// isValid test, index 0 would also switch the title.
void SetMenuEntryEnabled(QMenu* menu, int index, bool enabled)
{
  for (QAction* action : menu->actions())
    if (action->data().isValid() && action->data().toInt() == index)
      action->setEnabled(enabled);
}
