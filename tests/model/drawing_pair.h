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

// Two new drawings, "x.brd" and "x.sch", for a project of the given kind; the project
// owns them once paired.
template <typename tProject>
struct tProjectPair {
  cMessageAnswers answers;
  tProject project;
  oDrawing* board = new oDrawing;
  oDrawing* schematic = new oDrawing;

  tProjectPair()
  {
    board->InitNewDrawing(QStringLiteral("x"), emBoard);
    board->SetFilePath(QStringLiteral("x.brd"));
    schematic->InitNewDrawing(QStringLiteral("x"), emSchematic);
    schematic->SetFilePath(QStringLiteral("x.sch"));
  }
  ~tProjectPair()
  {
    delete project.SetBoard(nullptr);
    delete project.SetSchematic(nullptr);
  }
  tProjectPair(const tProjectPair&) = delete;
  tProjectPair& operator=(const tProjectPair&) = delete;

  void Pair()
  {
    project.SetBoard(board);
    project.SetSchematic(schematic);
  }
};

struct tDrawingPair : tProjectPair<tConsistentProject> {
  tDrawingPair() { Pair(); }
};

} // namespace TestObjects
