// What the controls handed to an editor window through slotCommand and
// slotCommandPrepend, read back from the window's queue before the window works it off.
#pragma once

#include "commands/commands.h"
#include "editor/editorwindow.h"

#include <QString>
#include <QStringList>

// One line per end of line in the queue, its tokens joined by blanks: command names as
// the command table spells them, words and quoted strings as given. The queue is
// emptied, so that nothing of it runs later.
inline QStringList TakeQueuedLines(cEditorWindow& window)
{
  CommandQueue& queue = window.GetQueue();
  QStringList lines;
  QStringList tokens;
  for (int i = 0; i < queue.Count(); ++i) {
    const cEvent* entry = queue.At(i);
    if (entry->code == evEndOfLine) {
      lines << tokens.join(QLatin1Char(' '));
      tokens.clear();
    } else if (entry->code == evEndOfCommand) {
      tokens << QStringLiteral(";");
    } else if (entry->code == evWord || entry->code == evQuoted) {
      tokens << entry->GetText();
    } else if (!GetCommandName(entry->code).isNull()) {
      tokens << GetCommandName(entry->code);
    } else {
      tokens << QStringLiteral("#%1").arg(entry->code);
    }
  }
  if (!tokens.isEmpty())
    lines << tokens.join(QLatin1Char(' '));
  ClearCommandQueue(queue);
  return lines;
}
