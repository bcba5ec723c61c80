// The declared context menu of the design manager lists: masks of the selected rows
// against the masks of the actions, selection-count ranges counted in ranges, hidden
// submenus, untracked plain menus, and what the chosen action reports.
#include "UI/BrdDesignManager/contextmenutreeview.h"

#include "UI/kelvobasemodel.h"
#include "popup_answer.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <QStandardItemModel>
#include <QTimer>

#include <functional>
#include <map>

namespace {

// Rows "r0".."r5" whose vertical header holds the row's item mask.
struct tMenuView {
  // The model is declared before the view, so it is destroyed after it and the view never outlives
  // the model it shows.
  QStandardItemModel model;
  ContextMenuTreeView view;

  explicit tMenuView(std::initializer_list<QVariant> masks)
  {
    int row = 0;
    // The row has to be appended before its header is set, because QStandardItemModel refuses
    // header data for a section beyond its row count. An invalid variant in the list leaves the
    // row without a mask.
    for (const QVariant& mask : masks) {
      model.appendRow(new QStandardItem(QStringLiteral("r%1").arg(row)));
      model.setHeaderData(row++, Qt::Vertical, mask, UserRole::ContextActionRole);
    }
    view.setModel(&model);
    view.setSelectionMode(QAbstractItemView::ExtendedSelection);
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    view.resize(300, 400);
    // The view is shown and its events are processed so that the rows are laid out. RowPoint
    // depends on real row rectangles.
    view.show();
    QApplication::processEvents();
  }
  QItemSelectionModel* Selection() { return view.selectionModel(); }
  // Single rows added one at a time, as Ctrl-clicks do: one range each.
  void Pick(std::initializer_list<int> rows)
  {
    // The old selection goes first, then each row adds its own range. Pick({0, 1}) therefore
    // yields two ranges although the rows touch, while PickBlock(0, 1) yields one.
    Selection()->clearSelection();
    for (int row : rows)
      Selection()->select(model.index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
  // A block of rows in one gesture (Shift-click, drag): one range.
  void PickBlock(int first, int last)
  {
    Selection()->select(QItemSelection(model.index(first, 0), model.index(last, 0)),
                        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  }
  // Right-clicks at the point of the viewport; while the menu is open the inspection
  // runs, then the entry of the text is chosen (none: the menu is dismissed).
  void RightClick(QPoint at, const std::function<void(QMenu*)>& inspect, const QString& choose = QString())
  {
    bool opened = false;
    // The callback runs while the menu is open, inside the sendEvent call further down, so
    // everything it captures by reference is still alive then.
    const QPointer<QTimer> watch = WhenPopupOpens([&opened, inspect, choose](QMenu* menu) {
      opened = true;
      if (inspect)
        inspect(menu);
      // Just the entries directly in the popup are compared, so an entry inside a submenu can't be
      // chosen by its text. An empty or unmatched text leaves this null and sends Escape instead
      // of Return.
      QAction* chosen = nullptr;
      for (QAction* action : menu->actions())
        if (!choose.isEmpty() && action->text() == choose)
          chosen = action;
      // Return triggers the active entry, so the wanted one has to be made active before the key
      // is sent.
      if (chosen)
        menu->setActiveAction(chosen);
      QKeyEvent key(QEvent::KeyPress, chosen ? Qt::Key_Return : Qt::Key_Escape, Qt::NoModifier);
      QApplication::sendEvent(menu, &key);
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, view.viewport()->mapToGlobal(at));
    QApplication::sendEvent(view.viewport(), &event);
    // Deleting the timer keeps a late popup from calling the lambda after its reference to the
    // local flag has ended. If the timer is already gone, the QPointer is null and the delete does
    // nothing.
    delete watch;
    EXPECT_TRUE(opened) << "no menu";
  }
  // visualRect answers in viewport coordinates, which is what RightClick expects.
  QPoint RowPoint(int row) { return view.visualRect(model.index(row, 0)).center(); }
};

// Visibility and enabling of the popup's entries by text.
std::map<QString, std::pair<bool, bool>> States(const QMenu* menu)
{
  // Entries are keyed by text, so two with the same text would share one slot. Separators are left
  // out because they have no state worth comparing.
  std::map<QString, std::pair<bool, bool>> states;
  for (QAction* action : menu->actions())
    if (!action->isSeparator())
      states[action->text()] = {action->isVisible(), action->isEnabled()};
  return states;
}

}  // namespace

TEST(ContextMenuTreeView, MasksOfTheSelectionDecideWhatIsShown)
{
  // Rows 0 to 3 carry the masks 1, 9, 8 and 0. Row 4 has none, and row 5 holds a text that is no
  // number.
  tMenuView t({1u, 1u | 8u, 8u, 0u, QVariant(), QStringLiteral("x")});
  ContextMenuTreeView::Menu* menu = t.view.GetMenu();
  ContextMenuTreeView::Action* always = menu->AddAction(QStringLiteral("always"));
  ContextMenuTreeView::Action* one = menu->AddAction(QStringLiteral("one"), 1u);
  ContextMenuTreeView::Action* eight = menu->AddAction(QStringLiteral("eight"), 8u);
  // An explicit mask of 0 is not the same as no mask: it shares no bit with anything and stays
  // hidden, while an action without a mask is shown for every selection.
  ContextMenuTreeView::Action* never = menu->AddAction(QStringLiteral("never"), 0u);
  // Masks may be stored as the registered action enumeration.
  ContextMenuTreeView::Action* enumerated =
      menu->AddAction(QStringLiteral("enum"), QVariant::fromValue(DesignManagerContextActions::ContactRef));

  const struct {
    const char* what;
    std::vector<int> rows;
    // The expected mask is the AND of all selected rows. Rows 0 and 1 give 1 & 9 = 1, and rows 0
    // and 2 give 1 & 8 = 0.
    uint32_t mask;
    bool one, eight, enumerated;
  } cases[] = {
      {"nothing selected", {}, 0, false, false, false},
      {"mask 1", {0}, 1, true, false, true},
      {"masks 1 and 1|8", {0, 1}, 1, true, false, true},
      {"mask 1|8", {1}, 9, true, true, true},
      {"disjoint masks 1 and 8", {0, 2}, 0, false, false, false},
      {"a row of mask 0", {1, 3}, 0, false, false, false},
      {"a row without mask", {1, 4}, 0, false, false, false},
      {"a mask that is no number", {5}, 0, false, false, false},
  };
  for (const auto& c : cases) {
    t.Selection()->clearSelection();
    for (int row : c.rows)
      t.Selection()->select(t.model.index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const QVariant mask = SelectionActionMask(&t.view);
    // The type is checked as well as the value, because an empty selection must still answer an
    // unsigned 0 and not an invalid variant.
    EXPECT_EQ(mask.userType(), int(QMetaType::UInt)) << c.what;
    EXPECT_EQ(mask.toUInt(), c.mask) << c.what;
    // Update applies the visibility that the following lines read, and it returns whether any
    // entry is shown.
    EXPECT_EQ(menu->Update(mask, t.view.ActionFilter()), true) << c.what;  // "always" has no mask
    EXPECT_TRUE(always->GetAction()->isVisible()) << c.what;
    EXPECT_EQ(one->GetAction()->isVisible(), c.one) << c.what;
    EXPECT_EQ(eight->GetAction()->isVisible(), c.eight) << c.what;
    EXPECT_EQ(enumerated->GetAction()->isVisible(), c.enumerated) << c.what;
    EXPECT_FALSE(never->GetAction()->isVisible()) << c.what;
  }
}

TEST(ContextMenuTreeView, SelectionCountRangesCountRangesNotRows)
{
  tMenuView t({1u, 1u, 1u, 1u});
  ContextMenuTreeView::Menu* menu = t.view.GetMenu();
  ContextMenuTreeView::Action* two = menu->AddAction(QStringLiteral("two"));
  // Both ends of the range are inclusive, so {2, 2} accepts exactly two ranges. The default {0, 0}
  // of the other action means no restriction.
  two->SetSelectionCountRange({2, 2});
  ContextMenuTreeView::Action* free = menu->AddAction(QStringLiteral("free"));
  EXPECT_EQ(two->SelectionCountRange(), qMakePair(2, 2));
  EXPECT_EQ(free->SelectionCountRange(), qMakePair(0, 0));

  // No context yet: a restricted action has no selection model to count.
  EXPECT_FALSE(two->IsEnabledForSelection());
  EXPECT_TRUE(free->IsEnabledForSelection());
  const struct {
    const char* what;
    std::function<void()> select;
    bool enabled;
  } cases[] = {
      {"two Ctrl-clicked rows", [&t]() { t.Pick({0, 2}); }, true},
      {"two adjacent Ctrl-clicked rows", [&t]() { t.Pick({0, 1}); }, true},
      {"a Shift range of two rows", [&t]() { t.PickBlock(1, 2); }, false},
      {"three Ctrl-clicked rows", [&t]() { t.Pick({0, 1, 3}); }, false},
      {"one row", [&t]() { t.Pick({3}); }, false},
  };
  for (const auto& c : cases) {
    c.select();
    // The context has to be set before Update, since the restricted action counts the ranges of
    // the context's selection model. An invalid index doesn't matter for that count.
    menu->SetContext(QModelIndex(), t.Selection());
    menu->Update(SelectionActionMask(&t.view), t.view.ActionFilter());
    EXPECT_EQ(two->GetAction()->isEnabled(), c.enabled) << c.what;
    EXPECT_TRUE(free->GetAction()->isEnabled()) << c.what;
  }
}

TEST(ContextMenuTreeView, SubmenusHideWithTheirLastEntryAndPlainMenusStay)
{
  tMenuView t({1u, 2u});
  ContextMenuTreeView::Menu* menu = t.view.GetMenu();
  // Row 0 has mask 1, which shares no bit with 4, 8 or 16. Everything in this submenu hides, and
  // the separator alone doesn't keep it visible.
  ContextMenuTreeView::Menu* masked = menu->AddMenu(QStringLiteral("Masked"));
  masked->AddAction(QStringLiteral("a"), 4u);
  masked->AddAction(QStringLiteral("b"), 8u);
  masked->AddSeparator();
  ContextMenuTreeView::Menu* nested = masked->AddMenu(QStringLiteral("Nested"));
  nested->AddAction(QStringLiteral("c"), 16u);
  // One entry without a mask is enough to keep this submenu, although its neighbour with mask 4 is
  // hidden.
  ContextMenuTreeView::Menu* mixed = menu->AddMenu(QStringLiteral("Mixed"));
  mixed->AddAction(QStringLiteral("d"), 4u);
  mixed->AddAction(QStringLiteral("e"));
  QMenu plain(QStringLiteral("Plain"));
  QAction* inside = plain.addAction(QStringLiteral("f"));
  // Adding an existing QMenu returns a bare QAction and not a wrapper, so there is no mask or
  // range that Update could apply to it.
  QAction* plainEntry = menu->AddMenu(&plain);
  ContextMenuTreeView::Action* separator = menu->AddSeparator();

  t.Pick({0});
  EXPECT_TRUE(menu->Update(SelectionActionMask(&t.view), t.view.ActionFilter()));
  EXPECT_FALSE(masked->MenuAction()->GetAction()->isVisible());
  EXPECT_FALSE(nested->MenuAction()->GetAction()->isVisible());
  EXPECT_TRUE(mixed->MenuAction()->GetAction()->isVisible());
  EXPECT_TRUE(plainEntry->isVisible() && plainEntry->isEnabled());
  EXPECT_TRUE(separator->GetAction()->isSeparator());

  // Bit 16 shows the nested entry, and the submenu that holds it.
  t.view.SetActionFilter([](const QVariant&, const QVariant& actionMask) { return VariantToMask(actionMask) == 16; });
  // The selection's mask is still 1, but this filter ignores its first argument and looks at the
  // action's mask alone. Entry \"c\" with 16 passes, where the default match of 1 & 16 = 0 had
  // hidden it.
  EXPECT_TRUE(menu->Update(SelectionActionMask(&t.view), t.view.ActionFilter()));
  EXPECT_TRUE(masked->MenuAction()->GetAction()->isVisible());
  EXPECT_TRUE(nested->MenuAction()->GetAction()->isVisible());
  // Actions() keeps the order of adding, so the first is \"a\" with mask 4, which the filter turns
  // down even though its submenu is now shown.
  EXPECT_FALSE(masked->Actions()[0]->GetAction()->isVisible());

  // Entries are found through the submenus; separators and plain entries are not tracked.
  EXPECT_EQ(menu->FindAction(nested->Actions()[0]->GetAction()), nested->Actions()[0]);
  EXPECT_EQ(menu->FindAction(inside), nullptr);
  EXPECT_EQ(menu->FindAction(separator->GetAction()), nullptr);
  EXPECT_EQ(menu->FindAction(nullptr), nullptr);
  // The top menu is no entry of another menu and so has no menu action of its own.
  EXPECT_EQ(menu->MenuAction(), nullptr);

  // A menu holding only masked entries answers that nothing is shown.
  tMenuView lone({1u});
  // The row's 1 and the action's 2 share no bit, so no entry is left and Update returns false.
  lone.view.GetMenu()->AddAction(QStringLiteral("g"), 2u);
  lone.Pick({0});
  EXPECT_FALSE(lone.view.GetMenu()->Update(SelectionActionMask(&lone.view), lone.view.ActionFilter()));
}

TEST(ContextMenuTreeView, RightClicksReportTheIndexAndTheChosenActionOnly)
{
  tMenuView t({1u, 1u, 2u});
  ContextMenuTreeView::Menu* menu = t.view.GetMenu();
  ContextMenuTreeView::Action* one = menu->AddAction(QStringLiteral("one"), 1u);
  ContextMenuTreeView::Action* two = menu->AddAction(QStringLiteral("two"), 2u);
  ContextMenuTreeView::Action* check = menu->AddAction(QStringLiteral("check"));
  // A checkable action reports twice when chosen, so it shows the order of Toggled and Triggered.
  check->GetAction()->setCheckable(true);
  std::vector<QModelIndex> requested;
  QObject::connect(&t.view, &ContextMenuTreeView::ContextMenuRequestedAtIndex,
                   [&requested](const QModelIndex& index) { requested.push_back(index); });
  QStringList fired;
  QModelIndex firedIndex;
  QItemSelectionModel* firedSelection = nullptr;
  for (ContextMenuTreeView::Action* action : {one, two, check}) {
    // The name is captured by value, because the loop variable ends with each pass while the
    // connected lambdas run later.
    const QString name = action->GetAction()->text();
    QObject::connect(action, &ContextMenuTreeView::Action::Triggered,
                     [&, name](const QModelIndex& index, QItemSelectionModel* selection, bool checked) {
                       // A \"+\" marks Triggered with the checked state on, and a \"~\" marks
                       // Toggled, so the list records which signal came and in which order.
                       fired << name + (checked ? QStringLiteral("+") : QString());
                       firedIndex = index;
                       firedSelection = selection;
                     });
    QObject::connect(action, &ContextMenuTreeView::Action::Toggled,
                     [&fired, name](const QModelIndex&, QItemSelectionModel*, bool) { fired << name + "~"; });
  }

  // Over empty space: an invalid index, the menu of the selection still shown.
  t.Pick({0, 1});
  // The point lies far below the three rows. Rows 0 and 1 are selected with mask 1 each, so
  // \"one\" passes with 1 & 1 and \"two\" fails with 1 & 2.
  t.RightClick(QPoint(150, 390), [](QMenu* popup) {
    const auto states = States(popup);
    EXPECT_TRUE(states.at("one").first);
    EXPECT_FALSE(states.at("two").first);
    EXPECT_TRUE(states.at("check").first);
  });
  ASSERT_EQ(requested.size(), 1u);
  EXPECT_FALSE(requested[0].isValid());
  EXPECT_TRUE(fired.isEmpty());  // dismissed: nothing emitted
  // The actions received their context although the menu was dismissed, so it is set before the
  // popup opens and not on choosing.
  EXPECT_FALSE(one->ContextIndex().isValid());
  EXPECT_EQ(one->ContextSelectionModel(), t.Selection());

  // Over row 2 with nothing selected: the masked entries hide, the clicked index travels.
  t.Selection()->clearSelection();
  // The event is a context menu event without a mouse press, so row 2 does not become selected.
  // The mask stays 0 and hides \"two\" although the clicked row itself carries 2.
  t.RightClick(t.RowPoint(2),
               [](QMenu* popup) {
                 const auto states = States(popup);
                 EXPECT_FALSE(states.at("one").first);
                 EXPECT_FALSE(states.at("two").first);
               },
               QStringLiteral("check"));
  ASSERT_EQ(requested.size(), 2u);
  EXPECT_EQ(requested[1].row(), 2);
  // QAction changes its checked state before it emits triggered, hence Toggled first and then
  // Triggered with the new state.
  EXPECT_EQ(fired, QStringList({"check~", "check+"}));
  EXPECT_EQ(firedIndex.row(), 2);
  EXPECT_EQ(firedSelection, t.Selection());
  EXPECT_EQ(check->ContextIndex().row(), 2);

  // Chosen programmatically too, and the wrapper's slots reach the entry.
  fired.clear();
  t.Pick({2});
  t.RightClick(t.RowPoint(2), nullptr, QStringLiteral("two"));
  EXPECT_EQ(fired, QStringList{"two"});
  two->SetVisible(false);
  two->SetEnabled(false);
  // Setting the state from code toggles without triggering, so the list below gains \"check~\" and
  // no further Triggered entry.
  check->SetChecked(false);
  EXPECT_FALSE(two->GetAction()->isVisible() || two->GetAction()->isEnabled() || check->GetAction()->isChecked());
  EXPECT_EQ(fired, QStringList({"two", "check~"}));
}

TEST(ContextMenuTreeView, ClearingFromAHandlerRebuildsTheMenu)
{
  tMenuView t({1u});
  ContextMenuTreeView::Menu* menu = t.view.GetMenu();
  // This pointer is kept for comparison alone: Clear replaces the popup, so it must not be used
  // after build has run.
  QMenu* first = menu->GetPopup();
  int rebuilt = 0;
  // A std::function is needed because the handler calls build again. It is captured by reference
  // and must live until the last click of the test.
  std::function<void()> build = [&]() {
    menu->Clear();
    ContextMenuTreeView::Action* again = menu->AddAction(QStringLiteral("again"));
    menu->AddMenu(QStringLiteral("Sub"))->AddAction(QStringLiteral("x"));
    QObject::connect(again, &ContextMenuTreeView::Action::Triggered, [&]() {
      // The count is raised before build clears the very action whose handler is running.
      ++rebuilt;
      build();
    });
  };
  build();
  EXPECT_NE(menu->GetPopup(), first);
  t.RightClick(t.RowPoint(0), nullptr, QStringLiteral("again"));
  QApplication::processEvents();
  // The first build was called directly and is not counted, so one click gives 1.
  EXPECT_EQ(rebuilt, 1);
  // Without a full Clear the old entries would add up to two actions and two submenus. The popup
  // holds two entries, the action and the submenu's own entry.
  ASSERT_EQ(menu->Actions().size(), 1);
  EXPECT_EQ(menu->Submenus().size(), 1);
  EXPECT_EQ(menu->GetPopup()->actions().size(), 2);
  // A second click shows that the rebuilt action is connected too, and not just the one from the
  // first build.
  t.RightClick(t.RowPoint(0), nullptr, QStringLiteral("again"));
  EXPECT_EQ(rebuilt, 2);
}

TEST(ContextMenuTreeView, MaskConversionsAndTheDefaultMatch)
{
  // 0x80000001 doesn't fit a signed int, so this row fails if the conversion goes through one.
  // Decimal text counts as a number, and other text falls back to 0.
  const struct {
    const char* what;
    QVariant value;
    uint32_t mask;
  } cases[] = {
      {"invalid", QVariant(), 0},
      {"null text", QVariant(QString()), 0},
      {"text of no number", QVariant(QStringLiteral("abc")), 0},
      {"text of a number", QVariant(QStringLiteral("12")), 12},
      {"unsigned", QVariant(0x80000001u), 0x80000001u},
      {"enumeration", QVariant::fromValue(DesignManagerContextActions::RouteSignal), 256},
  };
  for (const auto& c : cases)
    EXPECT_EQ(VariantToMask(c.value), c.mask) << c.what;
  // An action without a mask matches even a selection mask of 0, while a mask of 0 matches not
  // even all bits set. Otherwise one shared bit decides: 6 & 2 = 2 matches, 4 & 2 = 0 does not.
  EXPECT_TRUE(MatchActionMask(QVariant(0u), QVariant()));
  EXPECT_FALSE(MatchActionMask(QVariant(0xFFFFFFFFu), QVariant(0u)));
  EXPECT_TRUE(MatchActionMask(QVariant(6u), QVariant(2u)));
  EXPECT_FALSE(MatchActionMask(QVariant(4u), QVariant(2u)));

  // Items and columns read their masks from the cell and the horizontal header.
  tMenuView t({1u, 1u});
  // The cells give 3 & 6 = 2, while the row headers would give 1, so the result tells which source
  // was read.
  t.model.setData(t.model.index(0, 0), 3u, UserRole::ContextActionRole);
  t.model.setData(t.model.index(1, 0), 6u, UserRole::ContextActionRole);
  t.model.setHeaderData(0, Qt::Horizontal, 5u, UserRole::ContextActionRole);
  t.view.setSelectionBehavior(QAbstractItemView::SelectItems);
  t.Selection()->select(QItemSelection(t.model.index(0, 0), t.model.index(1, 0)), QItemSelectionModel::Select);
  EXPECT_EQ(SelectionActionMask(&t.view).toUInt(), 2u);
  // The selection stays as it is and just the behavior changes. The two cells fill column 0, so
  // its header mask of 5 now counts.
  t.view.setSelectionBehavior(QAbstractItemView::SelectColumns);
  EXPECT_EQ(SelectionActionMask(&t.view).toUInt(), 5u);
  EXPECT_EQ(SelectionActionMask(nullptr).toUInt(), 0u);
}
