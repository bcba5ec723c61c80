// Walks that keep what they collect, over a board holding a spline on the Dimension
// layer and polygons whose outlines have a spline edge: every object they keep is one
// the board holds (the straight pieces a spline hands a plotting walk live for the
// walk only), and the board opens in a run of the program.
#include "checks/drc.h"
#include "commands/d_lock.h"
#include "file_contents.h"
#include "geometry/decomposer.h"
#include "message_answers.h"
#include "model/drawfile.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_spline.h"
#include "UI/QueryFilter/o_queryfilter.h"
#include "process_runner.h"

#include <QDir>
#include <QSet>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace SplineWalksTest {

// The board fixture with a spline on layer 20 in <plain>, a polygon on layer 21 beside
// it and one in signal GND, each with a spline edge in the form the polygon writes.
QString SplineBoard()
{
  QString text = QString::fromUtf8(ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/design.brd")));
  const QString plain = QStringLiteral(
      "<spline width=\"0.2\" layer=\"20\">\n<vertex x=\"1\" y=\"1\"/>\n<vertex x=\"5\" y=\"5\"/>\n"
      "<vertex x=\"10\" y=\"1\"/>\n<vertex x=\"15\" y=\"5\"/>\n</spline>\n"
      "<polygon width=\"0.254\" layer=\"21\">\n<vertex x=\"20\" y=\"20\" splinepnt=\"1\"/>\n"
      "<vertex x=\"22\" y=\"24\" splinepnt=\"2\"/>\n<vertex x=\"26\" y=\"24\" splinepnt=\"3\"/>\n"
      "<vertex x=\"28\" y=\"20\" splinepnt=\"4\"/>\n<vertex x=\"24\" y=\"16\"/>\n</polygon>\n");
  text.replace(QStringLiteral("</plain>"), plain + QStringLiteral("</plain>"));
  const QString signal = QStringLiteral(
      "<signal name=\"SPLINED\">\n<polygon width=\"0.254\" layer=\"16\">\n<vertex x=\"30\" y=\"20\" splinepnt=\"1\"/>\n"
      "<vertex x=\"32\" y=\"24\" splinepnt=\"2\"/>\n<vertex x=\"36\" y=\"24\" splinepnt=\"3\"/>\n"
      "<vertex x=\"38\" y=\"20\" splinepnt=\"4\"/>\n<vertex x=\"34\" y=\"16\"/>\n</polygon>\n</signal>\n");
  text.replace(QStringLiteral("</signals>"), signal + QStringLiteral("</signals>"));
  return text;
}

// Every object the board holds, its elements' library packages and placed packages
// included.
QSet<const oAny*> HeldObjects(oAny* object)
{
  QSet<const oAny*> held{object};
  if (oElement* element = object->ToElement())
    for (oPackage* package : {element->GetPackage(), element->GetPlacedPackage()})
      if (package)
        held += HeldObjects(package);
  for (cObjectList* list : object->GetChildLists())
    for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next())
      held += HeldObjects(child);
  return held;
}

int SplinesAmong(const std::vector<oAny*>& objects, const QSet<const oAny*>& held)
{
  int splines = 0;
  for (const oAny* object : objects)
    splines += held.contains(object) && object->ToSpline();
  return splines;
}

// The DRC's walk with what it takes recorded.
class tTakenByDrc : public cDrcCollectingWalk
{
public:
  std::vector<oAny*> taken;

private:
  void Take(oAny* object) override { taken.push_back(object); }
};

struct tSplineBoard {
  cMessageAnswers answers;
  QString report;
  std::unique_ptr<oDrawing> drawing;
  tSplineBoard() : drawing(LoadDrawingFromXml(QStringLiteral("s.brd"), SplineBoard(), &report)) {}
  oBoard* Board() const { return drawing ? drawing->GetBoard() : nullptr; }
};

} // namespace SplineWalksTest

using namespace SplineWalksTest;

TEST(SplineWalks, WalksThatKeepWhatTheyCollectKeepOnlyWhatTheBoardHolds)
{
  tSplineBoard fixture;
  oBoard* board = fixture.Board();
  ASSERT_TRUE(board) << fixture.report.toStdString();
  EXPECT_TRUE(fixture.report.isEmpty()) << fixture.report.toStdString();
  const QSet<const oAny*> held = HeldObjects(board);

  // Each walk, and how many splines it is to keep: which walks stop at a polygon is
  // theirs to say, but what they keep of a spline is the spline.
  const struct {
    const char* walk;
    std::function<std::vector<oAny*>()> collect;
    int splines;
  } cases[] = {
      {"the selectable objects",
       [&] {
         std::vector<oAny*> objects;
         board->GetAllSelectableObjects(objects);
         return objects;
       },
       3},
      {"the ungrouped objects",
       [&] {
         cObjectSet set;
         board->GetUngroupedObjects(set);
         return std::vector<oAny*>(set.begin(), set.end());
       },
       3},
      {"the wires of the Dimension layer",
       [&] {
         cWiresCollector collector(20);
         board->Accept(collector, IdentityTransformation);
         return std::vector<oAny*>(collector.GetWires().begin(), collector.GetWires().end());
       },
       1},
      {"the objects of a query filter",
       [&] {
         oQueryFilter filter(fixture.drawing.get(), QString());
         QList<FilterResult> results;
         filter.Apply(results);
         std::vector<oAny*> objects;
         for (const FilterResult& result : results)
           objects.push_back(result.object);
         return objects;
       },
       2},
      {"the objects a design-rule check takes",
       [&] {
         tTakenByDrc walk;
         board->Accept(walk, IdentityTransformation);
         return walk.taken;
       },
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.walk);
    const std::vector<oAny*> kept = c.collect();
    ASSERT_FALSE(kept.empty());
    for (const oAny* object : kept)
      EXPECT_TRUE(held.contains(object)) << "kept an object the board does not hold: " << object->GetTypeName().toStdString();
    EXPECT_EQ(SplinesAmong(kept, held), c.splines);
  }
}

TEST(SplineWalks, LockingAWholeBoardLocksItsSpline)
{
  tSplineBoard fixture;
  ASSERT_TRUE(fixture.Board());
  oSpline* spline = nullptr;
  for (cObjectList* list : fixture.Board()->GetChildLists())
    for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next())
      if (child->ToSpline())
        spline = child->ToSpline();
  ASSERT_TRUE(spline);
  ASSERT_FALSE(spline->IsLocked());
  cLockDecomposer lock(true, cCmdLock::LockKindMask, false, 0);
  fixture.Board()->Accept(lock, IdentityTransformation);
  EXPECT_TRUE(spline->IsLocked());
}

// The runs of the program: a spline drawn and written, and the board with a spline
// edge in a plain and a signal polygon, each opened again; every run ends by itself.
TEST(SplineWalks, BoardsWithSplinesOpenInARunOfTheProgram)
{
  QTemporaryDir folder;
  const QString drawn = folder.filePath(QStringLiteral("design.brd"));
  ASSERT_TRUE(WriteFileBytes(drawn, ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/design.brd"))));
  const QString edged = folder.filePath(QStringLiteral("edged.brd"));
  ASSERT_TRUE(WriteFileBytes(edged, SplineBoard().toUtf8()));
  cProcessOptions options;
  options.workingDirectory = folder.path();
  options.timeoutMs = 30000;
  // The commands run before the window closes.
  options.environment[QStringLiteral("KELVO_TEST_CLOSE_WINDOWS_MS")] = QString();
  const cProcessResult made = RunKelvo(
      {QStringLiteral("-C"),
       QStringLiteral("GRID MM; LAYER 21; SPLINE 0.2 (1 1) (5 5) (10 1) (15 5); WRITE @mk.brd; QUIT"), drawn},
      options);
  ASSERT_FALSE(made.timedOut);
  ASSERT_EQ(made.exitCode, 0) << made.standardError.toStdString();
  ASSERT_TRUE(ReadFileBytes(folder.filePath(QStringLiteral("mk.brd"))).contains("<spline width=\"0.2\" layer=\"20\">"))
      << QDir(folder.path()).entryList().join(QLatin1Char(' ')).toStdString() << made.standardError.toStdString();
  for (const QString& file : {folder.filePath(QStringLiteral("mk.brd")), edged}) {
    SCOPED_TRACE(file.toStdString());
    const cProcessResult opened = RunKelvo({QStringLiteral("-C"), QStringLiteral("QUIT"), file}, options);
    EXPECT_FALSE(opened.timedOut);
    EXPECT_FALSE(opened.crashed);
    EXPECT_EQ(opened.exitCode, 0) << opened.standardError.toStdString();
  }
}
