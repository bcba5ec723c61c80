// AUTO on the seeded routing boards with pours, each beside the same board without its
// polygons: the job finishes every connection the board without them finishes, and the
// design rule check finds nothing there that it does not find without them. A hatched
// pour joins only the copper that crosses a hatch line, so a via dropped into one of its
// openings reaches nothing; and an island that another signal's track is laid across
// draws back from that track, so a wire of GND that ended there must not be left ending
// on nothing.
#include "checks/drc.h"

#include "ar_auto_outcome.h"
#include "seeded_board.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <map>

namespace {

QString WithoutPolygons(QString text)
{
  text.remove(QRegularExpression(QStringLiteral("<polygon[^>]*>.*?</polygon>\n?"),
                                 QRegularExpression::DotMatchesEverythingOption));
  return text;
}

double FinishedPercent(const QString& finished)
{
  static const QRegularExpression percent(QStringLiteral("(\\d+(\\.\\d+)?)% finished"));
  const QRegularExpressionMatch match = percent.match(finished);
  return match.hasMatch() ? match.captured(1).toDouble() : -1;
}

} // namespace

TEST(ArPourSeeded, TheSeededPourBoardsFinishAndCheckAsWellAsWithoutTheirPours)
{
  using F = tRoutingBoardForm;
  const struct {
    const char* label;
    QString text;
  } cases[] = {
      // The router once took all of a hatched pour for its own signal's copper.
      {"two layers, hatched GND pour over the bottom",
       MakeSeededRoutingBoardText(5, 120, F{false, F::pourWholeLayer, 16, false, 0, true})},
      // Tracks of N25, N28 and N30 laid across GND islands once left GND wire ends
      // beside them on nothing, in the gap the islands keep from those tracks.
      {"two layers, GND islands on the bottom between the channels",
       MakeSeededRoutingBoardText(1, 100, F{false, F::pourUnderElements, 16, false})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const QString& text = c.text;
    const tArAutoOutcome without = ArRunAuto(WithoutPolygons(text), 0, true);
    const tArAutoOutcome with = ArRunAuto(text, 0, true);
    ASSERT_FALSE(without.finished.isEmpty());
    ASSERT_FALSE(with.finished.isEmpty());
    EXPECT_GE(FinishedPercent(with.finished), FinishedPercent(without.finished)) << qPrintable(with.finished);
    EXPECT_FALSE(with.finished.contains(QStringLiteral("fallen apart"))) << qPrintable(with.finished);
    const auto stubs = with.findings.find(dkWireStub);
    EXPECT_EQ(stubs == with.findings.end() ? 0 : stubs->second, 0) << "wire ends on nothing";
    for (const auto& [kind, count] : with.findings) {
      const auto other = without.findings.find(kind);
      EXPECT_LE(count, other == without.findings.end() ? 0 : other->second) << "findings of kind " << kind;
    }
  }
}
