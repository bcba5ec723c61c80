// The speed of a five-criterion filter over the seeded board of 2,000 elements, beside a
// plain loop that collects the same objects and reads the same properties itself,
// measured in the same run on the same board.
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
#include <QList>
#include <QString>

#include <gtest/gtest.h>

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
