// The seeded 2,000-element board of the autorouter's speed records, shown in a window
// with every signal marked for routing; the set-up's questions are answered yes.
#pragma once

#include "autorouter/armain.h"
#include "editor/drawwindow.h"

#include "../model/board_file.h"
#include "message_answers.h"
#include "seeded_board.h"

struct tArSeededBoard {
  BoardFileTest::tLoadedBoard loaded = BoardFileTest::LoadBoard(MakeSeededBoardText(1, 2000, 8));
  cMessageAnswers answers;
  cDrawWindow window;

  tArSeededBoard()
  {
    for (int i = 0; i < 8; ++i)
      answers.Answer(0x4000);
    window.SetDrawing(loaded.drawing.get());
    cAutoMain::MarkAllSignals(loaded.drawing.get(), true);
  }
  ~tArSeededBoard() { window.SetDrawing(nullptr); }
};
