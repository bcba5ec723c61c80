// The schematic of the navigator tests (data/navigator.sch). Classes 0 "default",
// 1 "power", 3 "signal"; nets of class 2 have a class without name. Sheet 1: R1 (R, with
// the attribute displays NAME, VALUE, PARTNO), Q1 (four pins), the module instance MI1
// of M1 (ports A, B), net N1 of class 1 (one segment: two wires, a junction, a label, pin
// references R1.1 and Q1.1, a port reference MI1.A and a probe), N2 of class 1 (a wire
// and Q1.2), D0, D1, D3 of class 3, U of class 2 and the bus D[0..3]; a plain wire in
// group GA. Sheet 2: a frame of 4 x 3 cells over 100 x 80, R2, nets S25 (cell A1) and F
// (cells A..C, 1..3) of class 3, a text in group GB. Sheet 3: net P of class 1 and a
// circle in group GN (not selectable). Sheet 4: net P. Sheet 5: net S25 (no frame).
// Module M1: one sheet with RM, net MN of class 0 and a wire in group MG. Group GB is
// inside GA.
#pragma once

#include "model/drawfile.h"
#include "model/o_drawin.h"
#include "model/o_list.h"
#include "model/o_module.h"
#include "model/o_net.h"
#include "model/o_schema.h"
#include "model/o_schematicgroup.h"
#include "model/o_sheet.h"

#include "file_contents.h"
#include "message_answers.h"

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QItemSelectionModel>
#include <QModelIndex>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace NavigatorSchematic {

inline QString Path()
{
  return QStringLiteral(KELVO_TEST_DATA_DIR "/UI/SchDesignManager/data/navigator.sch");
}

inline QByteArray Text()
{
  return ReadFileBytes(Path());
}

inline std::vector<oAny*> ListEntries(const cObjectList& list)
{
  std::vector<oAny*> entries;
  for (cObjectListIterator it(const_cast<cObjectList&>(list)); oAny* entry = it.Current(); it.Next())
    entries.push_back(entry);
  return entries;
}

// Every object below the container, depth first, in list order.
inline void CollectBelow(oAny* container, std::vector<oAny*>& found)
{
  for (cObjectList* list : container->GetChildLists())
    for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next()) {
      found.push_back(child);
      CollectBelow(child, found);
    }
}

inline std::vector<oAny*> FindBelow(oAny* root, const std::function<bool(oAny*)>& test)
{
  std::vector<oAny*> all, matching;
  CollectBelow(root, all);
  for (oAny* object : all)
    if (test(object))
      matching.push_back(object);
  return matching;
}

struct tNavigatorSchematic {
  cMessageAnswers answers;
  std::unique_ptr<oDrawing> owned;
  oDrawing* drawing = nullptr;
  oSchematic* schematic = nullptr;

  // Loads the file on its own; a window's drawing is taken as it is.
  tNavigatorSchematic()
  {
    QString report;
    owned.reset(LoadDrawingFromXml(QStringLiteral("navigator.sch"), QString::fromUtf8(Text()), &report));
    drawing = owned.get();
    schematic = drawing ? drawing->GetSchematic() : nullptr;
    EXPECT_TRUE(schematic) << report.toStdString();
  }
  explicit tNavigatorSchematic(oDrawing* windowDrawing) : drawing(windowDrawing)
  {
    schematic = drawing ? drawing->GetSchematic() : nullptr;
    EXPECT_TRUE(schematic);
  }

  oSheet* Sheet(int number) const { return schematic->GetSheet(number); }
  oModule* Module() const { return ListEntries(schematic->GetModules()).front()->ToModule(); }
  oSheet* ModuleSheet() const { return Module()->GetSheet(1); }
  oNet* Net(int sheet, const char* name) const { return Sheet(sheet)->FindNet(QLatin1String(name)); }
  oSchematicGroup* Group(const char* name) const
  {
    for (oAny* group : FindBelow(schematic, [](oAny* o) { return o->ToSchematicGroup() != nullptr; }))
      if (group->GetName() == QLatin1String(name))
        return group->ToSchematicGroup();
    return nullptr;
  }
  oAny* Bus(int sheet) const { return ListEntries(Sheet(sheet)->GetBusses()).front(); }
  oAny* Placed(oSheet* sheet, const char* name) const
  {
    for (const cObjectList* list : {&sheet->GetInstances(), &sheet->GetModInsts()})
      for (oAny* entry : ListEntries(*list))
        if (entry->GetName() == QLatin1String(name))
          return entry;
    return nullptr;
  }
};

// Each top-level row's cells joined by "|".
inline QStringList Rows(const QAbstractItemModel& model, const QModelIndex& parent = QModelIndex())
{
  QStringList rows;
  for (int row = 0; row < model.rowCount(parent); ++row) {
    QStringList cells;
    for (int column = 0; column < model.columnCount(parent); ++column)
      cells << model.index(row, column, parent).data().toString();
    rows << cells.join(QLatin1Char('|'));
  }
  return rows;
}

// Every row of the tree, indented by depth, with the columns given.
inline QStringList Tree(const QAbstractItemModel& model, const std::vector<int>& columns,
                        const QModelIndex& parent = QModelIndex(), int depth = 0)
{
  QStringList lines;
  for (int row = 0; row < model.rowCount(parent); ++row) {
    QStringList cells;
    for (int column : columns)
      cells << model.index(row, column, parent).data().toString();
    lines << QString(depth * 2, QLatin1Char(' ')) + cells.join(QLatin1Char('|'));
    lines << Tree(model, columns, model.index(row, 0, parent), depth + 1);
  }
  return lines;
}

// Selects whole rows of the selection's model whose column-0 index passes the test,
// at every depth.
inline void SelectWhere(QItemSelectionModel& selection, const std::function<bool(const QModelIndex&)>& test,
                        const QModelIndex& parent = QModelIndex())
{
  const QAbstractItemModel* model = selection.model();
  for (int row = 0; row < model->rowCount(parent); ++row) {
    const QModelIndex index = model->index(row, 0, parent);
    if (test(index))
      selection.select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    SelectWhere(selection, test, index);
  }
}

inline std::function<bool(const QModelIndex&)> TextIs(const QString& text)
{
  return [text](const QModelIndex& index) { return index.data().toString() == text; };
}

}  // namespace NavigatorSchematic
