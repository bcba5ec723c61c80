// Routes a board without a window on screen: loads it, marks its signals, sets a
// topological-router job up as the AUTO command does, runs the stages asked for, writes
// the wires back onto the board, recalculates its airwires and checks it.
#pragma once

#include "model/o_drawin.h"

#include <QString>

#include <cstdint>
#include <map>
#include <memory>

class QTemporaryDir;
class cAutoVoronoiMain;
class cDrawWindow;
class cMessageAnswers;

struct tHeadlessRouteStages {
  // The topological router's pass alone, straight on the prepared job.
  bool vorUdodad = true;
  // The whole pass sequence (the topological pass, then the classic passes the board's
  // autorouter parameters switch on), as a job runs it.
  bool classicPasses = false;
  // Whether the design rule check runs on the result.
  bool drc = true;
};

struct tHeadlessRouteResult {
  bool loaded = false;
  bool prepared = false;
  // What the pass or the job answered.
  bool routed = false;
  bool written = false;
  // From the job's statistics.
  int connections = 0;
  int openConnections = 0;
  // From the board after the airwires were recalculated.
  int airwires = 0;
  int vias = 0;
  int newWires = 0;
  // Of the job's new wires, in millimetres.
  double wireLength = 0;
  // Findings of the design rule check by kind.
  std::map<int, int> findings;
  // Wall-clock milliseconds of the routing stages and of the check.
  double routeMs = 0;
  double drcMs = 0;
  // Over the job's layout after routing: the new wires and vias of every signal.
  uint64_t layoutHash = 0;
  // Completion, airwires, vias and length in one line.
  QString summary;
  std::unique_ptr<oDrawing> drawing;
};

// The steps one by one, so that several jobs can run side by side in between: the set-up
// on construction, the routing on any thread, the rest on the constructing thread.
class cHeadlessRoute {
public:
  cHeadlessRoute(const QString& boardText, cAutoVoronoiMain& job);
  ~cHeadlessRoute();
  cHeadlessRoute(const cHeadlessRoute&) = delete;
  cHeadlessRoute& operator=(const cHeadlessRoute&) = delete;

  bool Ready() const { return result.prepared; }
  void Route(const tHeadlessRouteStages& stages);
  // The counts, the hash, the wires on the board, its airwires, the check and the summary.
  void Finish(const tHeadlessRouteStages& stages);

  tHeadlessRouteResult result;

private:
  cAutoVoronoiMain& m_job;
  std::unique_ptr<cMessageAnswers> m_answers;
  std::unique_ptr<cDrawWindow> m_window;
  std::unique_ptr<QTemporaryDir> m_folder;
};

// job: set up from the board; its other settings are the caller's. Prints the summary.
tHeadlessRouteResult RouteBoardHeadless(const QString& boardText, cAutoVoronoiMain& job,
                                        const tHeadlessRouteStages& stages = tHeadlessRouteStages());
