// Speed record of the design manager's item model base on the seeded board: an edit
// step applied row by row (a tenth of the devices changed, a tenth inserted again, a
// tenth removed) beside a full rebuild of the device list in the same run. Disabled in
// normal runs.
#include "UI/kelvobasemodel.h"

#include "message_answers.h"
#include "model/drawfile.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "seeded_board.h"

#include "manager_board.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QStandardItem>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

// Every device of the board: name, value and position columns.
class DeviceListModel : public KelvoBaseModelClass {
public:
  explicit DeviceListModel(IDesignDocument* document) : KelvoBaseModelClass(document) { UpdateHeaders(); }

  bool Accepts(oAny* object) override { return object && object->ToElement(); }
  void UpdateHeaders() override
  {
    ClearHeaderTexts();
    setColumnCount(0);
    AddHeader(QStringLiteral("Name"));
    AddHeader(QStringLiteral("Value"));
    AddHeader(QStringLiteral("Pos. (%1)").arg(UnitName()));
  }
  void Rebuild(QItemSelectionModel*) override
  {
    Clear();
    if (const oDrawing* drawing = GetDrawing())
      for (oAny* entry : ManagerBoard::Entries(drawing->GetBoard()->GetElements()))
        AddObjectRows(entry);
  }
  void AppendElementRow(oElement* element) override
  {
    appendRow({new QStandardItem, new QStandardItem, new QStandardItem});
    RegisterRowObject(index(rowCount() - 1, 0), element);
    FillElementRow(rowCount() - 1, element);
  }
  void FillElementRow(int row, oElement* element) override
  {
    item(row, 0)->setText(element->GetName());
    item(row, 1)->setText(element->GetValue());
    item(row, 2)->setData(ObjectValue(element), Qt::DisplayRole);
  }
};

}  // namespace

TEST(KelvoBaseModelBenchmark, DISABLED_EditStepRowByRowAgainstARebuild)
{
  cMessageAnswers answers;
  QString report;
  std::unique_ptr<oDrawing> drawing(
      LoadDrawingFromXml(QStringLiteral("seeded.brd"), MakeSeededBoardText(1, 2000, 8), &report));
  ASSERT_TRUE(drawing && drawing->GetBoard()) << report.toStdString();
  const std::vector<oAny*> elements = ManagerBoard::Entries(drawing->GetBoard()->GetElements());
  ASSERT_GE(elements.size(), 2000u);

  DeviceListModel model(drawing.get());
  const double rebuild = BestOf(3, [&]() { model.SetDrawing(drawing.get()); });
  ASSERT_EQ(model.rowCount(), int(elements.size()));

  KelvoBaseModelClass::ObjectSet changed, removed;
  for (size_t i = 0; i < elements.size(); i += 10)
    changed.insert(elements[i]);
  for (size_t i = 5; i < elements.size(); i += 10)
    removed.insert(elements[i]);
  const double update = BestOf(3, [&]() { model.ApplyPartialUpdate(changed, {}, changed, {}); });
  // Removal searches the top-level rows; the removed devices come back for the next round.
  double removal = -1;
  for (int round = 0; round < 3; ++round) {
    QElapsedTimer timer;
    timer.start();
    model.ApplyPartialUpdate({}, removed, {}, {});
    const double ms = timer.nsecsElapsed() / 1e6;
    removal = removal < 0 ? ms : std::min(removal, ms);
    EXPECT_EQ(model.rowCount(), int(elements.size() - removed.size()));
    model.ApplyPartialUpdate(removed, {}, {}, {});
    ASSERT_EQ(model.rowCount(), int(elements.size()));
  }
  std::printf("[ bench    ] %zu devices: rebuild %.2f ms; a step changing %zu: %.3f ms (%.3f of the rebuild); "
              "removing %zu: %.3f ms (%.3f of the rebuild)\n",
              elements.size(), rebuild, changed.size(), update, update / rebuild, removed.size(), removal,
              removal / rebuild);
}
