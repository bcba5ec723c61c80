// The speed of listing a filter's results over the seeded board of 2,000 elements,
// beside the filter's own run that finds them, measured in the same run on the same
// board; and of turning the rows of a long expression into text and back.
#include "UI/Common/designmanagerfiltertab.h"
#include "UI/Common/filtercomposer.h"
#include "UI/Common/filterresultsitemmodel.h"
#include "message_answers.h"
#include "model/drawfile.h"
#include "model/o_drawin.h"
#include "UI/QueryFilter/o_queryfilter.h"
#include "seeded_board.h"

#include <QList>
#include <QString>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

TEST(FilterResultsBenchmark, DISABLED_ListingEveryObjectOfTheSeededBoard)
{
  cMessageAnswers answers;
  QString report;
  const std::unique_ptr<oDrawing> drawing(
      LoadDrawingFromXml(QStringLiteral("seeded.brd"), MakeSeededBoardText(1, 2000, 8), &report));
  ASSERT_TRUE(drawing && drawing->GetBoard()) << report.toStdString();
  // The empty expression takes every candidate: the most rows a run can give.
  const QString expression;

  int found = 0;
  const double filterMs = BestOf(3, [&]() {
    oQueryFilter filter(drawing.get(), expression);
    QList<FilterResult> results;
    filter.Apply(results);
    found = results.size();
  });
  FilterResultsItemModel model(drawing.get());
  model.SetExpression(expression);
  const double modelMs = BestOf(3, [&]() { model.RunFilter(); });

  std::printf("filter run over the seeded board: %.2f ms, %d found\n", filterMs, found);
  std::printf("results list of the same run: %.2f ms, %d rows, %d columns; ratio %.2f\n", modelMs, model.rowCount(),
              model.columnCount(), filterMs > 0 ? modelMs / filterMs : 0.0);
  EXPECT_GT(model.rowCount(), 0);
  EXPECT_LE(model.rowCount(), found);
}

TEST(FilterResultsBenchmark, DISABLED_TwoHundredConditionsToRowsAndBack)
{
  cMessageAnswers answers;
  QString report;
  const std::unique_ptr<oDrawing> drawing(
      LoadDrawingFromXml(QStringLiteral("seeded.brd"), MakeSeededBoardText(1, 2000, 8), &report));
  ASSERT_TRUE(drawing) << report.toStdString();
  QString text = QStringLiteral("(Name = R0)");
  for (int i = 1; i < 200; ++i)
    text += (i % 3 ? QStringLiteral(" AND ((Name = R%1))") : QStringLiteral(" OR (Name = R%1)")).arg(i);
  DesignManagerFilterTab tab;
  tab.Initialise(drawing.get(), QString());

  // The reference: splitting the text into its conditions, which loading needs anyway.
  const double splitMs = BestOf(3, [&]() {
    QString skeleton;
    QList<FilterCondition> conditions;
    ExtractFilterConditions(text, skeleton, drawing.get(), conditions);
  });
  const double loadMs = BestOf(3, [&]() { tab.SetExpression(text); });
  QString composed;
  const double composeMs = BestOf(3, [&]() { composed = tab.GetComposer()->ComposeText(); });
  std::printf("splitting %d conditions: %.2f ms\n", tab.GetConditionRows().size(), splitMs);
  std::printf("rows from the text: %.2f ms, ratio %.2f; text from the rows: %.2f ms, ratio %.2f\n", loadMs,
              splitMs > 0 ? loadMs / splitMs : 0.0, composeMs, splitMs > 0 ? composeMs / splitMs : 0.0);
  EXPECT_EQ(tab.GetConditionRows().size(), 200);
  EXPECT_TRUE(IsValidFilterExpression(composed, drawing.get()));
}
