// The two ways an undo reaches a board in an editor window: the user's UNDO, and the
// window's undo log stepped back directly, as a command does with a step it refuses.
#pragma once

#include "../../commands/edit_board.h"

#include <QString>

#include <functional>
#include <vector>

namespace InspectorUndo {

struct tUndoWay {
  const char* how;
  std::function<void(EditBoard::tEditBoard&)> undo;
};

inline std::vector<tUndoWay> UndoWays()
{
  return {{"the UNDO command", [](EditBoard::tEditBoard& b) { b.Type(QStringLiteral("UNDO;")); }},
          {"the undo log", [](EditBoard::tEditBoard& b) { b.canvas().GetUndoHandler().Undo(false); }}};
}

} // namespace InspectorUndo
