// The selection model of a view: what its operations leave selected and what each
// observer is told, in which order relative to the change.
#include "UI/Inspector/DocumentSelectionModel.h"
#include "Document/DesignDocument.h"
#include "model/o_wire.h"

#include <gtest/gtest.h>

#include <QSet>

#include <memory>
#include <vector>

namespace {

// Runs operations on a selection model and checks the resulting selection, what each observer is
// told and the state it sees at that moment. Recorders registered with the model copy every
// notification into a list, together with the model's selection during the call. The table-driven
// test fills a fresh model, registers two recorders, runs one case and compares both lists with
// the expected reports. The other tests cover the empty start, the identity of the held selection,
// the removal of an observer and the document pointer.
struct SelectionReport {
  bool cleared = false;
  cSelectionSet selected;
  cSelectionSet deselected;
  cSelectionSet heldDuringCall;  // what the model held while this observer was told
};

class SelectionRecorder : public iDocumentSelectionModel::Observer
{
public:
  explicit SelectionRecorder(const cDocumentSelectionModel& model) : model(model) {}
  void OnSelectionChanged(const iDocumentSelection& selected, const iDocumentSelection& deselected) override
  {
    // Reads the model inside the call, so the report shows whether the change was already in
    // place; reading it after the operation would hide a wrong order.
    reports.push_back({false, selected.CopyObjects(), deselected.CopyObjects(), model.GetSelection().CopyObjects()});
  }
  void OnSelectionCleared() override { reports.push_back({true, {}, {}, model.GetSelection().CopyObjects()}); }

  const cDocumentSelectionModel& model;
  std::vector<SelectionReport> reports;
};

struct SelectionObjects {
  SelectionObjects()
  {
    for (auto& wire : wires)
      wire = std::make_unique<oWire>();
  }
  // The pointers are valid only as long as this object, which owns the wires; the index must be 0
  // to 2 and is not checked.
  oAny* operator[](int i) const { return wires[i].get(); }
  std::unique_ptr<oWire> wires[3];
};

cDocumentSelection MakeSelection(std::initializer_list<oAny*> objects)
{
  cDocumentSelection selection;
  for (oAny* object : objects)
    selection.Add(object);
  return selection;
}

}  // namespace

TEST(DocumentSelectionModel, StartsEmptyWithoutDocument)
{
  cDocumentSelectionModel model;
  EXPECT_TRUE(model.IsEmpty());
  EXPECT_EQ(model.GetDocument(), nullptr);
  EXPECT_EQ(model.GetSelection().GetCount(), 0);
}

TEST(DocumentSelectionModel, EachOperationChangesFirstThenReports)
{
  SelectionObjects o;
  oAny* a = o[0];
  oAny* b = o[1];
  oAny* c = o[2];
  using Op = void (*)(cDocumentSelectionModel&, oAny*, oAny*, oAny*);
  struct Case {
    const char* what;
    std::vector<oAny*> before;
    // A plain function pointer, so the table's lambdas can capture nothing and get the three
    // objects as arguments.
    Op op;
    std::vector<oAny*> after;
    // Setting a selection reports only real differences: going from {a,b} to {b,c} leaves b out of
    // both sets, so selected is {c} and deselected is {a}. Select and Deselect name their object
    // even when nothing changed.
    std::vector<SelectionReport> expected;  // heldDuringCall is checked against `after`
  } cases[] = {
    {"select twice keeps one and reports twice", {},
     [](cDocumentSelectionModel& m, oAny* a, oAny*, oAny*) { m.Select(a); m.Select(a); }, {a},
     {{false, {a}, {}, {}}, {false, {a}, {}, {}}}},
    {"deselect of an unselected object still reports it", {b},
     [](cDocumentSelectionModel& m, oAny* a, oAny*, oAny*) { m.Deselect(a); }, {b},
     {{false, {}, {a}, {}}}},
    {"toggle on empty selects", {},
     [](cDocumentSelectionModel& m, oAny* a, oAny*, oAny*) { m.ToggleSelection(a); }, {a},
     {{false, {a}, {}, {}}}},
    {"toggle of a selected object deselects", {a, b},
     [](cDocumentSelectionModel& m, oAny* a, oAny*, oAny*) { m.ToggleSelection(a); }, {b},
     {{false, {}, {a}, {}}}},
    {"set from {a,b} to {b,c}", {a, b},
     [](cDocumentSelectionModel& m, oAny*, oAny* b, oAny* c) { m.SetSelection(MakeSelection({b, c})); }, {b, c},
     {{false, {c}, {a}, {}}}},
    {"set to the same content reports two empty sets", {a, b},
     [](cDocumentSelectionModel& m, oAny* a, oAny* b, oAny*) { m.SetSelection(MakeSelection({a, b})); }, {a, b},
     {{false, {}, {}, {}}}},
    {"clear reports cleared and never a change", {a, c},
     [](cDocumentSelectionModel& m, oAny*, oAny*, oAny*) { m.ClearSelection(); }, {},
     {{true, {}, {}, {}}}},
    {"clear of an empty selection still reports", {},
     [](cDocumentSelectionModel& m, oAny*, oAny*, oAny*) { m.ClearSelection(); }, {},
     {{true, {}, {}, {}}}},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.what);
    cDocumentSelectionModel model;
    // Filled before any observer is registered, so these calls leave no reports to count.
    for (oAny* object : tc.before)
      model.Select(object);
    SelectionRecorder first(model);
    SelectionRecorder second(model);
    model.AddObserver(&first);
    model.AddObserver(&second);
    // If this second registration counted, first would collect twice the expected reports and the
    // size check below would fail.
    model.AddObserver(&first);  // held once
    tc.op(model, a, b, c);
    const cSelectionSet after(tc.after.begin(), tc.after.end());
    EXPECT_EQ(model.GetSelection().GetObjects(), after);
    EXPECT_EQ(model.IsEmpty(), after.isEmpty());
    for (oAny* object : {a, b, c})
      EXPECT_EQ(model.IsSelected(object), after.contains(object));
    for (const SelectionRecorder* observer : {&first, &second}) {
      // Stops the test on a mismatch, because the loop below indexes the reports up to the
      // expected count.
      ASSERT_EQ(observer->reports.size(), tc.expected.size());
      for (size_t i = 0; i < tc.expected.size(); ++i) {
        EXPECT_EQ(observer->reports[i].cleared, tc.expected[i].cleared) << i;
        EXPECT_EQ(observer->reports[i].selected, tc.expected[i].selected) << i;
        EXPECT_EQ(observer->reports[i].deselected, tc.expected[i].deselected) << i;
      }
      if (!observer->reports.empty())
        EXPECT_EQ(observer->reports.back().heldDuringCall, after) << "observers see the new state";
    }
  }
}

TEST(DocumentSelectionModel, SelectionIsHeldNotCopiedAndDocumentIsKept)
{
  SelectionObjects o;
  cDocumentSelectionModel model;
  // Taken before the selection is set: the counts 2 and then 1, read through this same reference,
  // show that the model changes its selection in place.
  const iDocumentSelection& held = model.GetSelection();
  cDocumentSelection given = MakeSelection({o[0], o[1]});
  model.SetSelection(given);
  EXPECT_EQ(given.GetCount(), 2) << "the given selection is copied, not taken over";
  EXPECT_EQ(held.GetCount(), 2) << "the held selection itself is handed out";
  model.Deselect(o[0]);
  EXPECT_EQ(held.GetCount(), 1);

  SelectionRecorder removed(model);
  model.AddObserver(&removed);
  model.RemoveObserver(&removed);
  model.Select(o[2]);
  EXPECT_TRUE(removed.reports.empty());

  DesignDocument document;
  model.SetDocument(&document);
  EXPECT_EQ(model.GetDocument(), &document);
}
