/*
 * Start accepts only a drawing with a board at its root; Finish creates the game with the editor
 * window as parent and keeps no pointer to it.
 */
#include "commands/d_snake.h"

#include "dialogs/games/snake.h"
#include "kelvoassert.h"
#include "model/o_drawin.h"

cCmdSnake::cCmdSnake()
{
}

cCommand::eCommandState cCmdSnake::Start()
{
  oDrawing* drawing = GetDrawing();
  oAny* root = drawing ? drawing->GetRootObject() : nullptr;
  if (root && root->ToBoard())
    return csFinished;
  return Error(TR("Snake can only be started from the board editor!"));
}

void cCmdSnake::Finish()
{
  auto* game = new KelvoGames::Snake(GetEditorWindow());
  game->ResetGame();
}
