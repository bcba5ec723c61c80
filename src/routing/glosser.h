// Glossing cleans up tracks after they were routed or pushed: it folds back wires that
// double back, merges collinear wires, straightens non-octilinear pairs, squares acute
// corners, mitres right angles, flattens top hats and moves short jogs, always within
// the clearance rules. One engine serves the whole process; it owns the shape passes,
// decides their order and how often they run, keeps the wires beyond a path's ends
// where they are, and fits the miters several passes cut. It changes the database only
// through cRoutePath::ReplaceSubPath, inside the caller's undo step.
#pragma once

#include "geometry/primitiv.h"
#include "kelvoassert.h"
#include "routing/violationdetector.h"

#include <QString>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

// Broken preconditions are reported in the words the routing engine's callers know,
// and the work goes on.
#define GLOSSER_ASSERT(condition, text) \
  ((condition) || !ReportAssertion(QStringLiteral(text), QString::fromLatin1(KELVO_SOURCE_FILE), __LINE__))

class cRoutePath;
class oAny;
class oSignal;
class oWire;

class Glosser {
public:
  virtual ~Glosser() = default;
  // True when a cycle changed the path.
  virtual bool GlossPath(cRoutePath& path, bool orthoBends, bool mergeAfter) = 0;
  virtual void GlossPaths(std::vector<cRoutePath*>& paths, bool orthoBends) = 0;
  virtual void MergeCollinearWires(cRoutePath& path) = 0;
  virtual bool HasViolations(const std::vector<oWire*>& objects) = 0;
  // The passes that cut a corner call this with the corner (a = b) or, for a top hat,
  // the ends of the removed middle wire. True when the new wires may replace the old
  // ones; the miter and its neighbours in the list may have been shortened.
  virtual bool FitMiter(tPoint a, tPoint b, oWire* miter, std::vector<oWire*>& newWires) = 0;
  // 0 route mode, 1 smooth mode.
  virtual void SetMode(int mode) = 0;
  virtual int GetMode() const = 0;
  virtual bool IsOrthoBendStyle() const = 0;
};

class IGlossingPass {
public:
  virtual ~IGlossingPass() = default;
  // True when the pass changed the path.
  virtual bool Apply(cRoutePath& path) = 0;
};

class GlossingEngine : public Glosser {
public:
  // Made on first use, never destroyed while the program runs.
  static GlossingEngine& Instance();

  GlossingEngine();
  ~GlossingEngine() override;
  GlossingEngine(const GlossingEngine&) = delete;
  GlossingEngine& operator=(const GlossingEngine&) = delete;

  bool GlossPath(cRoutePath& path, bool orthoBends, bool mergeAfter) override;
  void GlossPaths(std::vector<cRoutePath*>& paths, bool orthoBends) override;
  void MergeCollinearWires(cRoutePath& path) override;
  bool HasViolations(const std::vector<oWire*>& objects) override;
  bool FitMiter(tPoint a, tPoint b, oWire* miter, std::vector<oWire*>& newWires) override;
  void SetMode(int value) override { mode = value; }
  int GetMode() const override { return mode; }
  bool IsOrthoBendStyle() const override { return orthoBendStyle; }

  // The steps, public for the callers that need one of them alone.
  bool RunCycles(cRoutePath& path);
  bool RunCycle(cRoutePath& path);
  void FoldBackWires(cRoutePath& path);
  void AnchorNeighbours(cRoutePath& path, std::vector<oWire*>& anchored);
  static void ReleaseAnchors(std::vector<oWire*>& anchored);
  // The shapes that stand in the way of the miter, each grown for the miter's signal,
  // layer and width; only those whose boxes reach the box of the corner's points.
  static std::vector<std::vector<tPoint>> CollectMiterObstacles(tPoint a, tPoint b, const oWire* miter);
  // The intersection of the obstacles with the area the miter cuts off the corner.
  static std::vector<std::vector<tPoint>> ComputeMiterFit(const std::vector<std::vector<tPoint>>& obstacles,
                                                          tPoint a, tPoint b, const oWire* miter);
  static tPoint FarthestIntersectionPoint(const std::vector<std::vector<tPoint>>& intersection, const oWire* miter);
  // Where the miter's two neighbours end once it is moved off the obstacles in the
  // corner; false when it cannot be.
  bool FindMiterEnds(tPoint a, tPoint b, const oWire* miter, tPoint& S1, tPoint& S2);

  // While one path is glossed only its own signal's copper changes, and the cycles try
  // the same wires and corners again and again against the same copper of the others.
  // The answers are kept from BeginSearchMemo to EndSearchMemo for the wires of the
  // path's signal, and forgotten for good as soon as the glossing is seen to change,
  // or to reach, an object of another signal. A clear wire was compared with every
  // neighbour, and a miter's fit looked at every obstacle of its box, so their shapes
  // are all in the polygon map already and the answer stands; a wire in the way is
  // searched again, passing over only the neighbours it was tested with.
  void BeginSearchMemo(const cRoutePath& path);
  void EndSearchMemo();
  // A list of paths is glossed in sweeps that ask the same again for each path, and
  // a sweep mostly changes nothing: the answers of each signal are kept from one path
  // to the next (PauseSearchMemo, then ResumeSearchMemo with the next path) and those
  // of every other signal are dropped as soon as one signal's copper is replaced.
  void ResumeSearchMemo(const cRoutePath& path);
  void PauseSearchMemo();
  // Called with what the glossing replaces, adds or finds beside the path's ends.
  void NoteTouched(const oAny* object);
  // Called with what the glossing replaces or adds.
  void NoteReplaced(const oAny* object);
  // Every change of a path goes through ReplaceGlossedRun, which counts the runs it
  // replaces.
  void CountReplacedRun() { ++replacedRuns; }
  uint64_t GetReplacedRuns() const { return replacedRuns; }
  bool IsSearchMemoActive() const { return memoSignal != nullptr; }
  bool IsKeepingSearches() const { return !memos.empty(); }
  // On by default; off, every question is searched afresh, which is what the kept
  // answers must give.
  void AllowSearchMemo(bool allowed) { memoAllowed = allowed; }

private:
  struct tMiterFit {
    bool fits = false;
    tPoint S1, S2;
  };
  using tWireKey = std::array<int64_t, 8>;
  using tMiterKey = std::array<int64_t, 12>;
  struct tSearchMemo {
    std::set<tWireKey> clearWires;
    // For a wire found in the way: the search goes again, in its order, but the
    // neighbours already tested are not tested again.
    std::map<tWireKey, tKnownNeighbours> blockedWires;
    std::map<tMiterKey, tMiterFit> fits;
  };
  bool IsMemoWire(const oWire* wire) const;
  static tWireKey WireKey(const oWire* wire);

  std::vector<std::unique_ptr<IGlossingPass>> passes;
  // The kept answers of each signal, and those of the signal being glossed.
  std::map<const oSignal*, tSearchMemo> memos;
  const oSignal* memoSignal = nullptr;
  tSearchMemo* memo = nullptr;
  bool memoAllowed = true;
  uint64_t replacedRuns = 0;
  int mode = 1;
  bool orthoBendStyle = false;
};

// Merges collinear neighbours of a path, and the path with the wires that continue it
// unless they carry a route anchor mark.
class CollinearWireGlossingPass : public IGlossingPass {
public:
  bool Apply(cRoutePath& path) override;
};

// Merges w2 into w1 when the two run on one line, have one width and nothing else
// meets their junction.
bool MergeCollinearPair(cRoutePath& path, oWire* w1, oWire* w2, bool updateEnds);
bool IsJunctionFree(const oWire* w1, const oWire* w2);

class NonOrthoWireGlossingPass : public IGlossingPass {
public:
  bool Apply(cRoutePath& path) override;
};
class AcuteAngleGlossingPass : public IGlossingPass {
public:
  bool Apply(cRoutePath& path) override;
};
class OrthoCornerGlossingPass : public IGlossingPass {
public:
  bool Apply(cRoutePath& path) override;
};
class TopHatGlossingPass : public IGlossingPass {
public:
  bool Apply(cRoutePath& path) override;
};
class ShortWireGlossingPass : public IGlossingPass {
public:
  bool Apply(cRoutePath& path) override;
};

// Puts the new objects in place of the old run of the path (inside the caller's undo
// step) when accept is set, else deletes them; returns accept.
bool ReplaceGlossedRun(cRoutePath& path, const std::vector<oAny*>& added, const std::vector<oAny*>& old,
                       bool updateEnds, bool accept = true);

// The steps of the passes on the pair (or window) they work on; true when accepted.
bool StraightenNonOrthoPair(cRoutePath& path, oWire* w1, oWire* w2);
bool SquareAcuteCorner(cRoutePath& path, oWire* w1, oWire* w2);
bool MiterOrthoCorner(cRoutePath& path, oWire* w1, oWire* w2);
bool FlattenTopHat(cRoutePath& window, cRoutePath& path);
bool GlossShortWire(cRoutePath& path, oWire* s, int index, bool& forwardMove);
