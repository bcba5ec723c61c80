// The common base of the commands that draw a track under the user's hand (ROUTE,
// ROUTEDIFF, ROUTEMULTI). Views that follow the board hold back their expensive
// refreshes while one of them runs, since every move of the track edits the board.
#pragma once

#include "commands/commands.h"

class cCmdInteractiveRoute : public cCommand {
protected:
  cCmdInteractiveRoute() = default;
};
