// A board and a schematic of one design, "x.brd" and "x.sch", paired by a project that
// owns both, each with its board or sheet as the current edit object.
#pragma once

#include "checks/o_projec.h"
#include "model/o_drawin.h"

#include "message_answers.h"

namespace TestObjects {

// A project whose drawings count as one consistent design whatever they hold, for
// fixtures that pair a partial board and schematic.
class tConsistentProject : public oProject
{
protected:
  bool IsPairConsistent() override { return true; }
};

struct tDrawingPair {
  cMessageAnswers answers;
  tConsistentProject project;
  oDrawing* board = new oDrawing;
  oDrawing* schematic = new oDrawing;

  tDrawingPair()
  {
    board->InitNewDrawing(QStringLiteral("x"), emBoard);
    board->SetFilePath(QStringLiteral("x.brd"));
    schematic->InitNewDrawing(QStringLiteral("x"), emSchematic);
    schematic->SetFilePath(QStringLiteral("x.sch"));
    project.SetBoard(board);
    project.SetSchematic(schematic);
  }
  ~tDrawingPair()
  {
    delete project.SetBoard(nullptr);
    delete project.SetSchematic(nullptr);
  }
  tDrawingPair(const tDrawingPair&) = delete;
  tDrawingPair& operator=(const tDrawingPair&) = delete;
};

} // namespace TestObjects
