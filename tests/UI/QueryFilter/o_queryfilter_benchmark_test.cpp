// The speed of a five-criterion filter over the seeded board of 2,000 elements, beside a
// plain loop that collects the same objects and reads the same properties itself,
// measured in the same run on the same board; and the reading of long filters beside one
// search of their text.
#include "UI/QueryFilter/o_queryfilter.h"

#include "message_answers.h"
#include "model/drawfile.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/objecttypes.h"
#include "model/properties.h"
#include "UI/Inspector/PropertySet.h"
#include "geometry/primitiv.h"
#include "seeded_board.h"

#include <QElapsedTimer>
#include <QRegExp>
#include <QList>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <memory>

TEST(QueryFilterBenchmark, DISABLED_FiveCriteriaOverTheSeededBoard)
{
  cMessageAnswers answers;
  QString report;
  const std::unique_ptr<oDrawing> drawing(
    LoadDrawingFromXml(QStringLiteral("seeded.brd"), MakeSeededBoardText(1, 2000, 8), &report));
  ASSERT_TRUE(drawing && drawing->GetBoard()) << report.toStdString();
  const QString expression = QStringLiteral(
    "(ObjectType = Wire) AND (Width > 0.2mm) OR (Name = R1*) AND (PadCount >= 2) OR (OnLayer Bottom)");

  QElapsedTimer timer;
  timer.start();
  oQueryFilter filter(drawing.get(), expression);
  QList<FilterResult> results;
  filter.Apply(results);
  const qint64 filterNs = timer.nsecsElapsed();

  // The same collection and the same five answers, compared directly.
  timer.restart();
  QueryFilterDecomposer visitor(drawing.get());
  drawing->GetBoard()->Accept(visitor, IdentityTransformation);
  const int32_t bound = 64000;  // 0.2 mm
  int plainCount = 0;
  for (const FilterResult& entry : visitor.collected) {
    oAny* object = entry.object;
    PrimitiveAttributeValues record;
    object->GetProperties(record);
    const bool wire = object->GetTypeId() == otWire;
    const bool wide = record.Has(pkWidth) && record.width > bound;
    const QString name = object->GetName().isEmpty() && object->Parent() ? object->Parent()->GetName() : object->GetName();
    const bool named = record.Has(pkName) && name.startsWith(QLatin1String("R1"), Qt::CaseInsensitive);
    const oElement* element = object->ToElement();
    const bool pads = element && element->GetPackage() && element->GetPackage()->CountContacts() >= 2;
    const oLayer* layer = record.Has(pkLayer) ? drawing->FindLayer(record.layer) : nullptr;
    const bool bottom = layer && layer->GetName().compare(QLatin1String("Bottom"), Qt::CaseInsensitive) == 0;
    plainCount += ((wire && wide) || (named && pads) || bottom) ? 1 : 0;
  }
  const qint64 plainNs = timer.nsecsElapsed();

  std::printf("filter of five criteria over %d collected objects: %.2f ms, %d found\n", int(visitor.collected.size()),
              filterNs / 1e6, int(results.size()));
  std::printf("plain loop reading the same properties: %.2f ms, %d found; ratio %.2f\n", plainNs / 1e6, plainCount,
              plainNs > 0 ? double(filterNs) / double(plainNs) : 0.0);
  EXPECT_EQ(int(results.size()), plainCount);
  EXPECT_GT(plainCount, 0);
}

// Reading a filter of a chain of "!" before one condition, and one of terms joined by AND
// and OR, of 20,000 and of 200,000: the time per character beside one search of the same
// text by a pattern of the language that finds nothing (measured in this run), and how
// that time per character grows from the short text to the long one (1 when the reading
// is linear). The terms are refused, as more conditions than an expression may have.
TEST(QueryFilterBenchmark, DISABLED_ReadingLongFiltersGrowsWithTheirLength)
{
  cMessageAnswers answers;
  QString report;
  const std::unique_ptr<oDrawing> drawing(
    LoadDrawingFromXml(QStringLiteral("seeded.brd"), MakeSeededBoardText(1, 20, 8), &report));
  ASSERT_TRUE(drawing && drawing->GetBoard()) << report.toStdString();
  const auto timeOf = [](const auto& work) {
    qint64 best = LLONG_MAX;
    for (int round = 0; round < 3; ++round) {
      QElapsedTimer timer;
      timer.start();
      work();
      best = std::min(best, timer.nsecsElapsed());
    }
    return best;
  };
  const auto text = [](bool chain, int count) {
    if (chain)
      return QString(count, QLatin1Char('!')) + QStringLiteral("(IsLocked)");
    QStringList terms;
    for (int i = 0; i < count / 2; ++i)
      terms << QStringLiteral("(IsLocked) AND (Width > 1)");
    return terms.join(QStringLiteral(" OR "));
  };
  for (const bool chain : {true, false}) {
    double perCharacter[2] = {0, 0};
    for (const int count : {20000, 200000}) {
      const QString filter = text(chain, count);
      bool valid = false;
      const qint64 parse = timeOf([&] { valid = oQueryFilter::IsValidExpression(filter, drawing.get()); });
      EXPECT_EQ(valid, chain);
      QRegExp nothing(QStringLiteral("([\\!][\\s]*)?([\\(][\\s]*([\\w]+[\\s]*)[\\)])#"));
      const qint64 search = timeOf([&] { EXPECT_LT(nothing.indexIn(filter), 0); });
      perCharacter[count == 200000] = double(parse) / filter.size();
      std::printf("%s of %d (%d characters): reading %.2f ms, one search %.2f ms, ratio %.2f\n",
                  chain ? "chain of !" : "terms", count, int(filter.size()), parse / 1e6, search / 1e6,
                  search > 0 ? double(parse) / double(search) : 0.0);
    }
    std::printf("%s: time per character from 20,000 to 200,000 grows %.2f times\n", chain ? "chain of !" : "terms",
                perCharacter[0] > 0 ? perCharacter[1] / perCharacter[0] : 0.0);
  }
}
