// AUTO BGA on a board with a real ball-grid array: the escape job runs on the pool while
// the variants dialog waits for it, its escapes reach the board in the command's undo
// step, and the board keeps its design rules.
#include "autorouter/jobfiles.h"
#include "checks/calcrat.h"
#include "model/o_list.h"
#include "model/o_via.h"

#include "ar_drc_findings.h"
#include "ar_run_board.h"
#include "ar_thread_limits.h"
#include "bga_board.h"
#include "message_answers.h"
#include "screenshot.h"
#include "status_texts.h"

#include <QRegularExpression>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <map>

using namespace ArRunBoard;

namespace {

// The generated BGA board with U1 declared a BGA by its attribute.
QString DeclaredBgaBoardText(const tBgaBoardShape& shape, const QString& settings)
{
  QString text = MakeBgaBoardText(shape);
  const QRegularExpression u1(QStringLiteral("(<element name=\"U1\"[^>]*)/>\n"));
  text.replace(u1, QStringLiteral("\\1>\n<attribute name=\"BGA\" value=\"%1\" x=\"0\" y=\"0\" size=\"1\" "
                                  "layer=\"27\" display=\"off\"/>\n</element>\n")
                       .arg(settings));
  return text;
}

struct tBoardCopper {
  int wires = 0;
  int vias = 0;
  int airwires = 0;
};

tBoardCopper CountCopper(oBoard& board)
{
  tBoardCopper copper;
  ForEachObject(board.GetSignals(), [&](oAny* object) {
    if (const oSignal* signal = object->ToSignal())
      for (cObjectListIterator it(const_cast<cObjectList&>(signal->GetChildren())); oAny* child = it.Current();
           it.Next()) {
        if (const oWire* wire = child->ToWire()) {
          copper.airwires += wire->IsAirWire();
          copper.wires += !wire->IsAirWire() && wire->GetLayer() >= 1 && wire->GetLayer() <= 16;
        }
        copper.vias += child->ToVia() != nullptr;
      }
  });
  return copper;
}

} // namespace

TEST(ArJobRunBga, AutoBgaEscapesTheDeclaredBgaOntoTheBoardInOneUndoStep)
{
  ArThreadLimits limits;
  QThreadPool* pool = QThreadPool::globalInstance();
  initialMaxThreads = 3;
  pool->setMaxThreadCount(3);
  tArRunBoard board(DeclaredBgaBoardText(tBgaBoardShape{6, 3}, QString()), QStringLiteral("bga.brd"), 0);
  ASSERT_NE(board.board(), nullptr);
  // The field of balls in the middle of the 26 mm board.
  board.canvas().SetViewArea(8 * 320000, 18 * 320000, 8 * 320000, 18 * 320000);
  // The airwires drawn before as after, so that the pictures differ by the escapes.
  CalculateRatsnest(board.board(), nullptr, nullptr);
  cMessageAnswers answers;
  cStatusTexts status;
  const QString before = board.Text();
  const tBoardCopper copperBefore = CountCopper(*board.board());
  const std::map<int, int> findingsBefore = ArDrcFindingsByKind(*board.drawing());
  const QImage pictureBefore = SaveScreenshot(&board.canvas(), QStringLiteral("autorouter-bga-before-auto"));

  board.Type(QStringLiteral("AUTO BGA;"));
  EXPECT_EQ(board.window->GetCurrentCommand(), nullptr);
  EXPECT_TRUE(answers.Texts().isEmpty()) << answers.Texts().join('|').toStdString();
  EXPECT_FALSE(status.texts.contains(QStringLiteral("terminated"))) << status.texts.join('|').toStdString();
  EXPECT_EQ(pool->maxThreadCount(), 3) << "the one-thread limit of the escape run is lifted";
  EXPECT_TRUE(ListJobFiles(board.path).isEmpty());
  EXPECT_TRUE(ListJobFiles(board.path, QStringLiteral(".bga")).isEmpty());

  EXPECT_FALSE(status.texts.filter(QStringLiteral("% finished")).isEmpty()) << status.texts.join('|').toStdString();
  EXPECT_EQ(board.Files(), (QStringList{QStringLiteral("bga.brd"), QStringLiteral("bga.pro")}))
      << "neither the run's job file nor the escape job's first file is left";

  const tBoardCopper copperAfter = CountCopper(*board.board());
  EXPECT_GT(copperAfter.wires, copperBefore.wires) << "the escapes are on the board";
  EXPECT_GT(copperBefore.airwires, 0);
  EXPECT_LE(copperAfter.airwires, copperBefore.airwires) << "an escape adds no connection to make";
  const std::map<int, int> findings = ArDrcFindingsByKind(*board.drawing());
  EXPECT_EQ(findings.count(cDrcPolygon::kindClearance), 0u);
  for (const auto& finding : findings)
    if (finding.first != cDrcPolygon::kindAirwire)
      EXPECT_LE(finding.second, findingsBefore.count(finding.first) ? findingsBefore.at(finding.first) : 0)
          << "finding kind " << finding.first;
  const QImage pictureAfter = SaveScreenshot(&board.canvas(), QStringLiteral("autorouter-bga-after-auto"));
  EXPECT_GT(CountInk(pictureAfter), CountInk(pictureBefore)) << "the escape wires are drawn";

  board.Type(QStringLiteral("UNDO;"));
  EXPECT_EQ(board.Text(), before) << "one undo step takes the whole run back";
}
