// The search field: the filter it builds, its options popup, its history, the input
// debouncer, and the multi-column filter model it drives.
#include "analytics_recorder.h"
#include "UI/kelvobasemodel.h"
#include "dialog_driver.h"
#include "dialogs/widgets/inputdebouncer.h"
#include "dialogs/widgets/multicolumnfilterproxymodel.h"
#include "dialogs/widgets/searchbox.h"
#include "dialogs/widgets/searchwidget.h"
#include "dialogs/widgets/userrole.h"
#include "qt_print.h"
#include "screenshot.h"
#include "webapi/googleanalytics.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace SearchWidgetTest {
// Keeps the event loop running for the given time. Merely sleeping would keep the timers under
// test from firing. Each pass is limited to 10 ms so that the clock is looked at often.
void Wait(int ms)
{
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < ms)
    QApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Waits at least the minimum, then until the condition holds or the limit passed:
// busy machines run timers late.
void WaitFor(int minimumMs, const std::function<bool()>& done, int limitMs = 4000)
{
  QElapsedTimer timer;
  timer.start();
  // The minimum holds even if the condition is met early, which leaves time for an unwanted second
  // signal to show up. Reaching the limit is no failure here; the caller's expectations decide.
  // With 1300 and 4000, a condition met at 1000 ms returns at about 1300, and one never met at
  // about 4000.
  while (timer.elapsed() < minimumMs || (!done() && timer.elapsed() < limitMs))
    QApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Lists the entries from top to bottom, which for the search history means the newest first.
QStringList Items(const QComboBox& box)
{
  QStringList items;
  for (int i = 0; i < box.count(); ++i)
    items << box.itemText(i);
  return items;
}

// Types into the search box as the user would: every change goes out.
void Type(SearchWidget& widget, const QString& text)
{
  widget.GetSearchBox()->setEditText(text);
}
}  // namespace SearchWidgetTest

using namespace SearchWidgetTest;

TEST(SearchFilter, PlainTextWildcardWholeWordAndExpressions)
{
  // The samples are searched, not matched as a whole, so "R*7" also finds "xR7". A whole word
  // needs a non-word character or an end of the text on both sides: "gnd-1" passes because of the
  // '-', while "AGND" fails because of its 'A'. Only the expression case uses the text unchanged;
  // the others escape it and turn each '*' into ".*".
  const struct {
    const char* text;
    SearchWidget::Options options;
    QStringList matches;
    QStringList misses;
    const char* pattern;
  } cases[] = {
      {"R*7", SearchWidget::OptionNone, {"R17", "r27", "xR7"}, {"7R"}, "R.*7"},
      {"a.b", SearchWidget::OptionNone, {"a.b", "xa.by"}, {"axb"}, "a\\.b"},
      {"GND", SearchWidget::OptionWholeWord, {"GND", "AGND GND", "gnd-1"}, {"AGND", "GNDA"},
       "(?:^|\\W)GND(?:$|\\W)"},
      {"", SearchWidget::OptionWholeWord, {}, {}, ""},
      {"^R[0-9]$", SearchWidget::OptionRegExp, {"R1", "r9"}, {"R10", "AR1"}, "^R[0-9]$"},
      {"a*b*", SearchWidget::OptionNone, {"ab", "axxbyy"}, {"ba"}, "a.*b.*"},
  };
  for (const auto& c : cases) {
    SearchWidget widget;
    widget.SetOptions(c.options);
    QList<QRegExp> told;
    // Connected after the options are set, so the list holds only what typing sends out.
    QObject::connect(&widget, &SearchWidget::FilterChanged, [&](const QRegExp& r) { told << r; });
    Type(widget, c.text);
    const QRegExp filter = widget.FilterRegExp();
    EXPECT_EQ(filter.pattern(), QString::fromLatin1(c.pattern)) << c.text;
    EXPECT_EQ(filter.caseSensitivity(), Qt::CaseInsensitive);
    EXPECT_EQ(filter.patternSyntax(), QRegExp::RegExp2);
    // Typing an empty text into an empty field changes nothing, so no signal is demanded for that
    // case. For the others the list must not be empty before last() is called.
    if (*c.text) {
      ASSERT_FALSE(told.isEmpty()) << c.text;
      EXPECT_EQ(told.last().pattern(), filter.pattern());
    }
    // indexIn() gives the position of the first hit or -1, so 0 and above means found.
    for (const QString& text : c.matches)
      EXPECT_GE(filter.indexIn(text), 0) << c.text << " / " << text.toStdString();
    for (const QString& text : c.misses)
      EXPECT_LT(filter.indexIn(text), 0) << c.text << " / " << text.toStdString();
  }
}

TEST(SearchFilter, OptionsExcludeEachOtherAndRebuildTheFilter)
{
  SearchWidget widget;
  // The open bracket tells the modes apart: it is ordinary text that gets escaped as a plain or
  // whole word search, but an unclosed group once it is read as an expression.
  Type(widget, "a(");
  SearchOptionsPopup* popup = widget.GetPopup();
  popup->GetWholeWordButton()->click();
  EXPECT_EQ(widget.GetOptions(), SearchWidget::OptionWholeWord);
  EXPECT_TRUE(widget.GetWholeWordIndicator()->isVisible());
  EXPECT_EQ(widget.FilterRegExp().pattern(), QStringLiteral("(?:^|\\W)a\\((?:$|\\W)"));
  SearchBox* box = widget.GetSearchBox();
  popup->GetRegExpButton()->click();
  // Switching the expressions on judges the text already typed.
  EXPECT_FALSE(box->lineEdit()->hasAcceptableInput());
  // The box repeats the state of its line edit as a property, because a style sheet can select on
  // properties. The two have to agree after every switch.
  EXPECT_EQ(box->property("acceptableInput").toBool(), box->lineEdit()->hasAcceptableInput());
  EXPECT_FALSE(popup->GetWholeWordButton()->isChecked());
  EXPECT_EQ(widget.GetOptions(), SearchWidget::OptionRegExp);
  EXPECT_FALSE(widget.GetWholeWordIndicator()->isVisible());
  EXPECT_TRUE(widget.GetRegExpIndicator()->isVisible());
  // An invalid expression still goes out; the style sheet learns of it.
  EXPECT_EQ(widget.FilterRegExp().pattern(), QStringLiteral("a("));
  EXPECT_FALSE(widget.FilterRegExp().isValid());
  // The group is still unclosed, so typing on does not clear the refusal; only the closing bracket
  // further down does.
  Type(widget, "a(b");
  EXPECT_FALSE(widget.GetSearchBox()->property("acceptableInput").toBool());
  // Switching them off again accepts any text; switching them on refuses it again.
  popup->GetRegExpButton()->click();
  EXPECT_TRUE(box->lineEdit()->hasAcceptableInput());
  EXPECT_EQ(box->property("acceptableInput").toBool(), box->lineEdit()->hasAcceptableInput());
  popup->GetRegExpButton()->click();
  EXPECT_FALSE(box->lineEdit()->hasAcceptableInput());
  EXPECT_EQ(box->property("acceptableInput").toBool(), box->lineEdit()->hasAcceptableInput());
  Type(widget, "a(b)");
  EXPECT_TRUE(widget.GetSearchBox()->property("acceptableInput").toBool());
  // Restricting the offered options switches both off.
  widget.SetEnabledOptions(SearchWidget::OptionWholeWord);
  EXPECT_EQ(widget.GetOptions(), SearchWidget::OptionNone);
  // The popup is not open, so isVisible() would be false for both buttons. isVisibleTo() tells
  // whether they would show once it is.
  EXPECT_FALSE(popup->GetRegExpButton()->isVisibleTo(popup));
  EXPECT_TRUE(popup->GetWholeWordButton()->isVisibleTo(popup));
  // The filter was rebuilt without new typing: the same "a(b)" is plain text again, and its
  // brackets are escaped.
  EXPECT_EQ(widget.FilterRegExp().pattern(), QStringLiteral("a\\(b\\)"));
}

TEST(SearchPopup, TheLastCheckedColumnIsLockedAndIncludeChecksAll)
{
  SearchWidget widget;
  QList<QPair<int, bool>> told;
  // Connected before the columns are added. The list compared after the first click holds that
  // click alone, so adding columns reports nothing.
  QObject::connect(&widget, &SearchWidget::FilterColumnChanged, [&](int i, bool e) { told.append({i, e}); });
  widget.AddFilterColumn(0, true, "Name");
  widget.AddFilterColumn(1, false, "Value");
  widget.AddFilterColumn(2, false, "Package");
  SearchOptionsPopup* popup = widget.GetPopup();
  QList<QAbstractButton*> boxes = popup->GetIncludeGroup()->buttons();
  ASSERT_EQ(boxes.size(), 3);
  EXPECT_TRUE(popup->GetIncludeBox()->isVisibleTo(popup));
  // "Name" is the only checked column. Its box is locked so that at least one column stays
  // searched, and it is freed as soon as a second one is checked.
  EXPECT_FALSE(boxes[0]->isEnabled());
  boxes[1]->click();
  EXPECT_TRUE(boxes[0]->isEnabled());
  EXPECT_TRUE(boxes[2]->isEnabled());
  EXPECT_EQ(told, (QList<QPair<int, bool>>{{1, true}}));
  // The title cannot be unchecked; checking it checks every column.
  popup->GetIncludeBox()->setChecked(false);
  EXPECT_TRUE(popup->GetIncludeBox()->isChecked());
  // The attempt to uncheck the title also left the columns as they were.
  EXPECT_FALSE(boxes[2]->isChecked());
  told.clear();
  popup->IncludeAll(true);
  EXPECT_TRUE(boxes[2]->isChecked());
  // Only columns whose state changes are reported: 0 and 1 were already checked, so 2 is the
  // single entry.
  EXPECT_EQ(told, (QList<QPair<int, bool>>{{2, true}}));
  EXPECT_TRUE(popup->GetIncludeBox()->isChecked());
  // Enabled states set from outside do not last.
  boxes[2]->setEnabled(false);
  EXPECT_TRUE(boxes[2]->isEnabled());
  widget.ClearFilterColumns();
  // This test runs no event loop, so objects released with deleteLater() would still be in the
  // group. Delivering the deferred deletions here removes them before the group is looked at.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(popup->GetIncludeGroup()->buttons().isEmpty());
  widget.AddFilterColumn(0, true, "Name");
  // With a single column there is nothing to choose, so the whole group stays hidden. Its box is
  // not locked either, unlike the only checked one of three above.
  EXPECT_FALSE(popup->GetIncludeBox()->isVisibleTo(popup));
  EXPECT_TRUE(popup->GetIncludeGroup()->buttons()[0]->isEnabled());
}

TEST(InputDebouncer, OneOutputAfterTheLastInput)
{
  // The output is due 1000 ms after the last input. The inputs below are about 300 ms apart, so
  // each one starts the wait again before it has run out.
  InputDebouncer debouncer(1000, nullptr);
  QStringList outputs;
  QElapsedTimer clock;
  qint64 at = 0;
  QObject::connect(&debouncer, &InputDebouncer::Output, [&](const QString& s) {
    outputs << s;
    at = clock.elapsed();
  });
  clock.start();
  debouncer.Input("a");
  Wait(300);
  debouncer.Input("ab");
  Wait(300);
  debouncer.Input("abc");
  // Measured from the last input: the waits before it may end a little early.
  const qint64 lastInput = clock.elapsed();
  // Runs for the full 1300 ms even when the output comes earlier, so a second output would be
  // caught in the list.
  WaitFor(1300, [&]() { return !outputs.isEmpty(); });
  EXPECT_EQ(outputs, QStringList{"abc"});
  // The bounds tell from which input the pause is counted. Counted from the first, the output
  // would come only about 1000 - 600 = 400 ms after the last. The lower bound leaves 10 ms for
  // timer rounding.
  EXPECT_GE(at - lastInput, 990);
  EXPECT_LT(at - lastInput, 1400);
  outputs.clear();
  debouncer.Input("x");
  // An empty input drops the pending "x" and sends nothing itself; 1200 ms is longer than the
  // pause, so an output would have come by then.
  debouncer.Input("");
  Wait(1200);
  EXPECT_TRUE(outputs.isEmpty());
}

TEST(SearchHistory, QuietTypingReturnAndChoosing)
{
  SearchBox box;
  QStringList changes;
  QObject::connect(&box, &SearchBox::textChanged, [&](const QString& t) { changes << t; });
  box.setEditText("ab");
  Wait(300);
  box.setEditText("abc");
  // An entry is recorded only after a pause in typing. "ab" was replaced after 300 ms and leaves
  // no entry, although textChanged reported both texts.
  WaitFor(1300, [&]() { return box.count() > 0; });
  EXPECT_EQ(Items(box), QStringList{"abc"});
  EXPECT_EQ(changes, QStringList({"ab", "abc"}));
  // Return on an empty field records nothing and keeps the focus there.
  box.setEditText("");
  // Called directly, so the result does not depend on which widget of the test has the keyboard
  // focus.
  box.onReturnPressed();
  EXPECT_EQ(Items(box), QStringList{"abc"});
  EXPECT_TRUE(box.focusWidget() == &box || box.focusWidget() == box.lineEdit());

  SearchBox history;
  for (const char* text : {"vcc", "gnd", "net"}) {
    history.setEditText(text);
    history.onReturnPressed();
  }
  EXPECT_EQ(Items(history), QStringList({"net", "gnd", "vcc"}));
  // Entries are compared without regard to case: "GND" replaces the older "gnd" and moves to the
  // top in its new spelling. Entering it once more changes nothing.
  history.setEditText("GND");
  history.onReturnPressed();
  EXPECT_EQ(Items(history), QStringList({"GND", "net", "vcc"}));
  history.setEditText("GND");
  history.onReturnPressed();
  EXPECT_EQ(Items(history), QStringList({"GND", "net", "vcc"}));
  QStringList told;
  QObject::connect(&history, &SearchBox::textChanged, [&](const QString& t) { told << t; });
  // Index 2 is "vcc". Choosing it moves it to the top, so the current index has to become 0 to
  // stay on the same entry.
  history.setCurrentIndex(2);
  EXPECT_EQ(Items(history), QStringList({"vcc", "GND", "net"}));
  EXPECT_EQ(history.currentIndex(), 0);
  EXPECT_EQ(told.last(), QStringLiteral("vcc"));
}

TEST(SearchHistory, TheIconReportsWhereAPopupOpens)
{
  SearchBox box;
  box.resize(200, 26);
  // The box has to be shown and laid out before the icon's global position means anything.
  box.show();
  QApplication::processEvents();
  QList<QPoint> reported;
  QObject::connect(&box, &SearchBox::searchIconTriggered, [&](QPoint p) { reported << p; });
  SearchIcon* icon = box.GetIcon();
  const QPoint inside = icon->mapToGlobal(QPoint(3, 4));
  // click() carries no mouse position, so the pointer itself is moved first. Over the icon, the
  // pointer's place is reported; away from it, the centre of the icon.
  QCursor::setPos(inside);
  icon->click();
  QCursor::setPos(QPoint(790, 590));
  icon->click();
  ASSERT_EQ(reported.size(), 2);
  EXPECT_EQ(reported[0], inside);
  EXPECT_EQ(reported[1], QRect(icon->mapToGlobal(icon->rect().topLeft()),
                               icon->mapToGlobal(icon->rect().bottomRight())).center());
  EXPECT_TRUE(box.IconHasMenu() == false);
}

TEST(SearchUsage, OneEventPerPauseOnlyWhileAnalyticsIsOn)
{
  tAnalyticsRecorder& analytics = AnalyticsRecorder();
  // The recorder is shared by the whole test program, so its state is kept for the end, and hits
  // left over from earlier tests are dropped before counting starts.
  const bool wasOn = analytics.IsEnabled();
  analytics.TakePendingHits();
  const struct {
    bool on;
    SearchWidget::Options options;
    const char* label;
  } cases[] = {{true, SearchWidget::OptionNone, "no_options"},
               {true, SearchWidget::OptionRegExp, "regexp"},
               {true, SearchWidget::OptionWholeWord, "whole_word"},
               {false, SearchWidget::OptionNone, nullptr}};
  for (const auto& c : cases) {
    analytics.SetEnabled(c.on);
    SearchWidget widget;
    widget.SetOptions(c.options);
    Type(widget, "g");
    // The gap is shorter than the pause that triggers an event, so "g" and "gn" together have to
    // give one hit.
    Wait(200);
    Type(widget, "gn");
    // While analytics is off the condition holds at once, but the minimum of 1300 ms still passes,
    // so an event sent by mistake would have time to appear. The extra wait after it serves to
    // catch a second hit.
    WaitFor(1300, [&]() { return !c.on || !analytics.PendingHits().isEmpty(); });
    Wait(100);
    const QStringList hits = analytics.TakePendingHits();
    // A null label marks the case where nothing may be recorded.
    if (!c.label) {
      EXPECT_TRUE(hits.isEmpty());
      continue;
    }
    ASSERT_EQ(hits.size(), 1) << c.label;
    EXPECT_TRUE(hits[0].contains("designmanager") && hits[0].contains("search") && hits[0].contains(c.label))
        << hits[0].toStdString();
    // The typed text must not be part of the hit. The '&' that would end a parameter is included
    // because "gn" alone also occurs in "designmanager".
    EXPECT_FALSE(hits[0].contains("gn&")) << hits[0].toStdString();
  }
  analytics.SetEnabled(wasOn);
}

namespace FilterModelTest {
// Three top-level rows; the second has a child with a grandchild named "deep".
std::unique_ptr<KelvoBaseModelClass> MakeModel()
{
  auto model = std::make_unique<KelvoBaseModelClass>();
  model->setColumnCount(2);
  // The second column repeats the name with a "v" in front, so a pattern with "v" can only be
  // found there. The names mix case and digits to suit the sorting tests.
  for (const char* name : {"C10", "C2", "c3"}) {
    QList<QStandardItem*> row{new QStandardItem(name), new QStandardItem(QStringLiteral("v") + name)};
    model->appendRow(row);
  }
  auto* child = new QStandardItem("child");
  child->appendRow(new QStandardItem("deep"));
  // Row 1 is "C2". The model takes ownership of the items, so nothing has to be deleted by hand.
  model->item(1)->appendRow(child);
  return model;
}

// Reads the top-level rows only, in proxy order. A row kept for the sake of a descendant appears,
// the descendant itself does not.
QStringList Shown(const QSortFilterProxyModel& proxy, int column = 0)
{
  QStringList rows;
  for (int i = 0; i < proxy.rowCount(); ++i)
    rows << proxy.index(i, column).data().toString();
  return rows;
}
}  // namespace FilterModelTest

TEST(MultiColumnFilter, ColumnsDescendantsAndFlags)
{
  using namespace FilterModelTest;
  auto model = MakeModel();
  MultiColumnFilterProxyModel proxy;
  proxy.setSourceModel(model.get());
  EXPECT_EQ(Shown(proxy).size(), 3);
  // Only "vC10" in column 1 contains this, so the row is kept for its second column, with the case
  // ignored.
  proxy.setFilterRegExp(QRegExp("vc1", Qt::CaseInsensitive));
  EXPECT_EQ(Shown(proxy), QStringList{"C10"});
  // The text sits two levels below "C2", and the match keeps that top-level row visible.
  proxy.setFilterRegExp(QRegExp("deep"));
  EXPECT_EQ(Shown(proxy), QStringList{"C2"});
  // Without column 0 the children are not searched.
  proxy.FilterSetColumnEnabled(0, false);
  EXPECT_TRUE(Shown(proxy).isEmpty());
  proxy.FilterSetColumnEnabled(1, false);
  // With both columns off the filter has nothing to look at and lets every row through, although
  // the pattern is still "deep".
  EXPECT_EQ(Shown(proxy).size(), 3);
  // Neither -1 nor 2 is a column of this model. Were one of them counted as enabled, "deep" would
  // be looked for in it and the rows would vanish.
  proxy.FilterSetColumnEnabled(-1, true);
  proxy.FilterSetColumnEnabled(2, true);
  EXPECT_EQ(Shown(proxy).size(), 3);
  proxy.FilterSetColumnEnabled(0, true);
  proxy.setFilterRegExp(QRegExp());
  EXPECT_EQ(Shown(proxy).size(), 3);
}

TEST(MultiColumnFilter, NaturalOrderPinnedTextsAndColumnRoles)
{
  using namespace FilterModelTest;
  auto model = MakeModel();
  for (const char* name : {"All", "Zero", "None", "Unrouted"})
    model->appendRow(new QStandardItem(name));
  // The flag picks the end: false pins a text to the top, true to the bottom.
  model->AddPinnedText("Zero", false);
  model->AddPinnedText("None", false);
  model->AddPinnedText("All", true);
  MultiColumnFilterProxyModel proxy;
  proxy.setSourceModel(model.get());
  proxy.setSortCaseSensitivity(Qt::CaseInsensitive);
  proxy.sort(0, Qt::AscendingOrder);
  // The pinned texts at the top are sorted among themselves, not kept in the order they were
  // pinned. Between the ends, numbers count by value and case is ignored: C2, c3, C10. "Unrouted"
  // is not pinned and sorts as ordinary text.
  EXPECT_EQ(Shown(proxy), QStringList({"None", "Zero", "C2", "c3", "C10", "Unrouted", "All"}));
  // A column whose header names role 5 sorts and filters by it.
  for (int row = 0; row < model->rowCount(); ++row)
    model->setData(model->index(row, 1), QString::number(100 - row), 5);
  model->setHeaderData(1, Qt::Horizontal, 5, UserRole::SortRole);
  EXPECT_EQ(proxy.ColumnRole(1), 5);
  // Without a role in its header a column reports -1, and the proxy's general filter role is used
  // for it.
  EXPECT_EQ(proxy.ColumnRole(0), -1);
  EXPECT_EQ(proxy.SortRoleForColumn(1), 5);
  EXPECT_EQ(proxy.FilterRoleForColumn(0), proxy.filterRole());
  proxy.sort(1, Qt::AscendingOrder);
  // The seven rows hold 100 down to 94. Compared by value 94 comes first; compared character by
  // character "100" would.
  EXPECT_EQ(proxy.index(0, 1).data(5).toString(), QStringLiteral("94"));
  proxy.FilterSetColumnEnabled(0, false);
  proxy.setFilterRegExp(QRegExp("^99$"));
  // Row 1 holds 100 - 1 = 99 and is "C2". Column 0 is off, so the hit can only come from role 5 of
  // column 1.
  EXPECT_EQ(Shown(proxy), QStringList{"C2"});
  // Qt::UserRole is 256, so these are the first and the tenth number after it. Inserting a role
  // between them would shift the second and fail here.
  EXPECT_EQ(static_cast<int>(UserRole::AnyObjectRole), 257);
  EXPECT_EQ(static_cast<int>(UserRole::TreeHierarchyStringRole), 266);
}

// The collator is kept between comparisons but follows the default locale at the next
// sort: Swedish puts "ä" after "z", English beside "a".
TEST(MultiColumnFilter, TheNextSortFollowsAChangeOfTheDefaultLocale)
{
  // The default locale belongs to the whole process, so it is put back at the end for the tests
  // that follow.
  const QLocale before;
  auto model = std::make_unique<KelvoBaseModelClass>();
  model->setColumnCount(1);
  for (const QString& name : {QStringLiteral("zeta"), QString::fromUtf8("\xc3\xa4pple"), QStringLiteral("apa")})
    model->appendRow(new QStandardItem(name));
  MultiColumnFilterProxyModel proxy;
  proxy.setSourceModel(model.get());
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  proxy.sort(0, Qt::AscendingOrder);
  const QStringList english{QStringLiteral("apa"), QString::fromUtf8("\xc3\xa4pple"), QStringLiteral("zeta")};
  EXPECT_EQ(FilterModelTest::Shown(proxy), english);
  QLocale::setDefault(QLocale(QLocale::Swedish, QLocale::Sweden));
  // With dynamic sorting on, a proxy ignores a sort by the column and order it already has. Going
  // through the descending order makes the ascending one a real sort under the new locale.
  proxy.sort(0, Qt::DescendingOrder);
  proxy.sort(0, Qt::AscendingOrder);
  const QStringList swedish{QStringLiteral("apa"), QStringLiteral("zeta"), QString::fromUtf8("\xc3\xa4pple")};
  EXPECT_EQ(FilterModelTest::Shown(proxy), swedish);
  // A row added meanwhile takes its place among them by the same rules.
  proxy.setDynamicSortFilter(true);
  model->appendRow(new QStandardItem(QStringLiteral("beta")));
  EXPECT_EQ(FilterModelTest::Shown(proxy),
            QStringList({QStringLiteral("apa"), QStringLiteral("beta"), QStringLiteral("zeta"),
                         QString::fromUtf8("\xc3\xa4pple")}));
  QLocale::setDefault(before);
}

TEST(SearchScreenshot, TheWidgetWithItsPopupOpen)
{
  SearchWidget widget;
  widget.AddFilterColumn(0, true, "Name");
  widget.AddFilterColumn(1, false, "Value");
  widget.AddFilterColumn(2, false, "Package");
  EXPECT_EQ(widget.size(), QSize(400, 26));
  EXPECT_EQ(widget.objectName(), QStringLiteral("SearchWidget"));
  widget.show();
  QApplication::processEvents();
  widget.GetPopup()->ShowAt(widget.mapToGlobal(QPoint(10, 20)));
  QApplication::processEvents();
  EXPECT_TRUE(widget.GetPopup()->isVisible());
  EXPECT_EQ(SaveScreenshot(&widget, "search_widget").size(), widget.size());
  // The popup is a window of its own and is not in the picture of the widget, so it is saved
  // separately.
  SaveScreenshot(widget.GetPopup(), "search_popup");
  EXPECT_FALSE(widget.GetPopup()->GetIncludeGroup()->buttons()[0]->isEnabled());
  widget.GetPopup()->close();
}

// The DISABLED_ prefix makes the test framework skip this test unless disabled tests are asked
// for, so the large model does not slow down normal runs.
TEST(MultiColumnFilter, DISABLED_SpeedAgainstThePlainProxy)
{
  // 100,000 rows: 1,000 top-level rows of 10 children with 9 grandchildren each.
  QStandardItemModel model;
  model.setColumnCount(2);
  for (int top = 0; top < 1000; ++top) {
    auto* parent = new QStandardItem(QStringLiteral("R%1").arg(top));
    for (int child = 0; child < 10; ++child) {
      auto* middle = new QStandardItem(QStringLiteral("C%1.%2").arg(top).arg(child));
      for (int leaf = 0; leaf < 9; ++leaf)
        middle->appendRow(new QStandardItem(QStringLiteral("N%1_%2_%3").arg(top).arg(child).arg(leaf)));
      parent->appendRow(middle);
    }
    model.appendRow({parent, new QStandardItem(QString::number(top % 97))});
  }
  const auto measure = [&](QSortFilterProxyModel& proxy) {
    QElapsedTimer timer;
    timer.start();
    proxy.setSourceModel(&model);
    // The plain proxy looks at descendants only when told to. The other one does so by itself, so
    // the setting stays off for it.
    proxy.setRecursiveFilteringEnabled(qobject_cast<MultiColumnFilterProxyModel*>(&proxy) == nullptr);
    // Fits leaf 7 of child 3 below the rows R500 to R599, so 100 top-level rows should remain. The
    // time covers attaching the model, filtering and sorting.
    proxy.setFilterRegExp(QRegExp("N5.._3_7", Qt::CaseInsensitive));
    proxy.sort(0);
    const int rows = proxy.rowCount();
    return std::make_pair(timer.elapsed(), rows);
  };
  MultiColumnFilterProxyModel ours;
  QSortFilterProxyModel plain;
  const auto mine = measure(ours);
  const auto reference = measure(plain);
  std::printf("multi-column filter: %lld ms (%d rows), plain recursive proxy: %lld ms (%d rows), ratio %.2f\n",
              static_cast<long long>(mine.first), mine.second, static_cast<long long>(reference.first),
              reference.second, reference.first ? double(mine.first) / reference.first : 0.0);
  // Only the row counts are compared; the times depend on the machine and are just printed.
  EXPECT_EQ(mine.second, reference.second);
}
