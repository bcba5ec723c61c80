// The flow layout: rows that wrap at the right edge, the height for a width, the
// spacing derived from the parent, and items taken out.
#include "UI/Inspector/flowlayout.h"

#include <QProxyStyle>
#include <QPushButton>
#include <QRect>
#include <QStyleOption>
#include <QVBoxLayout>
#include <QWidget>
#include <QWidgetItem>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Fixed metrics, so that the derived spacings are recognisable.
class cSpacingStyle : public QProxyStyle {
public:
  // Answers the two spacing metrics that a layout asks of its parent's style. 7 and 9 differ, so a
  // mix-up of the axes shows; other metrics go on to the base style.
  int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
  {
    if (metric == PM_LayoutHorizontalSpacing)
      return 7;
    if (metric == PM_LayoutVerticalSpacing)
      return 9;
    return QProxyStyle::pixelMetric(metric, option, widget);
  }
  // The gap between two neighbouring controls. 4 and 5 differ from the pixel metrics above, so the
  // number alone tells which source a layout used.
  int layoutSpacing(QSizePolicy::ControlType, QSizePolicy::ControlType, Qt::Orientation orientation,
                    const QStyleOption*, const QWidget*) const override
  {
    return orientation == Qt::Horizontal ? 4 : 5;
  }
};

// A container with a flow layout of fixed-size buttons.
struct FlowFixture {
  FlowFixture(int margin, int spacing, const std::vector<int>& widths)
  {
    layout = new cFlowLayout(&container, margin, spacing, spacing);
    for (int width : widths) {
      // The container is the parent of the buttons and of the layout and deletes them with itself,
      // so the raw pointers hold only while the fixture lives.
      auto* button = new QPushButton(&container);
      button->setFixedSize(width, 30);
      layout->addWidget(button);
      buttons.push_back(button);
    }
  }
  QWidget container;
  cFlowLayout* layout;
  std::vector<QPushButton*> buttons;
};

} // namespace

// Three buttons and two gaps take 30 + 6 + 30 + 6 + 30 = 102 pixels, yet at 102 the third still
// wraps: a row needs one pixel more than its items. Two rows are 30 + 6 + 30 = 66 high.
TEST(FlowLayout, WrapsWhenAnItemWouldCrossTheLastPixelColumn)
{
  const struct {
    int width;
    std::vector<QPoint> positions;
    int height;
  } cases[] = {
    {100, {{0, 0}, {36, 0}, {0, 36}}, 66},
    {102, {{0, 0}, {36, 0}, {0, 36}}, 66}, // the third would end on the last column
    {103, {{0, 0}, {36, 0}, {72, 0}}, 30},
  };
  for (const auto& c : cases) {
    // A new fixture for each width, so that no position is left over from the case before. The
    // height is asked before any geometry is set.
    FlowFixture flow(0, 6, {30, 30, 30});
    EXPECT_EQ(flow.layout->heightForWidth(c.width), c.height) << c.width;
    flow.layout->setGeometry(QRect(0, 0, c.width, 200));
    for (size_t n = 0; n < c.positions.size(); ++n) {
      EXPECT_EQ(flow.buttons[n]->geometry(), QRect(c.positions[n], QSize(30, 30))) << c.width << " button " << n;
    }
  }
}

TEST(FlowLayout, MarginsShiftTheRowsAndCountInTheHeight)
{
  FlowFixture flow(5, 6, {30, 30, 30});
  // 5 + 30 + 6 + 30 = 71 ends inside 80 - 5; the third would end at 107.
  EXPECT_EQ(flow.layout->heightForWidth(80), 5 + 30 + 6 + 30 + 5);
  // The rectangle's origin adds to the margin: 10 + 5 = 15 and 20 + 5 = 25. The second button
  // starts at 15 + 30 + 6 = 51, the second row at 25 + 30 + 6 = 61.
  flow.layout->setGeometry(QRect(10, 20, 80, 200));
  EXPECT_EQ(flow.buttons[0]->pos(), QPoint(15, 25));
  EXPECT_EQ(flow.buttons[1]->pos(), QPoint(51, 25));
  EXPECT_EQ(flow.buttons[2]->pos(), QPoint(15, 61));
}

TEST(FlowLayout, EmptyLayoutIsItsMargins)
{
  cFlowLayout layout(5, 6, 6);
  EXPECT_EQ(layout.count(), 0);
  EXPECT_EQ(layout.heightForWidth(50), 10);
  EXPECT_EQ(layout.minimumSize(), QSize(10, 10));
  EXPECT_EQ(layout.sizeHint(), QSize(10, 10));
  EXPECT_EQ(layout.itemAt(0), nullptr);
  EXPECT_EQ(layout.itemAt(-1), nullptr);
  EXPECT_EQ(layout.takeAt(0), nullptr);
  EXPECT_TRUE(layout.hasHeightForWidth());
  EXPECT_EQ(layout.expandingDirections(), Qt::Horizontal);
}

// A row that is still empty takes an item of any width. Wrapping here would only put an empty row
// and its gap above the button.
TEST(FlowLayout, AnItemWiderThanTheRectangleStaysInTheFirstRow)
{
  FlowFixture flow(0, 6, {150});
  EXPECT_EQ(flow.layout->heightForWidth(100), 30);
  flow.layout->setGeometry(QRect(0, 0, 100, 100));
  EXPECT_EQ(flow.buttons[0]->geometry(), QRect(0, 0, 150, 30));
}

TEST(FlowLayout, MinimumSizeIsTheLargestItemPlusMargins)
{
  // The widest item gives 50, and the margin of 3 counts on both sides. The gaps of 6 play no
  // part, as each item can have a row to itself.
  FlowFixture flow(3, 6, {30, 50, 20});
  EXPECT_EQ(flow.layout->minimumSize(), QSize(50 + 6, 30 + 6));
}

TEST(FlowLayout, NegativeSpacingComesFromTheParent)
{
  // A widget does not own the style set on it, so the style is declared outside the block and
  // outlives the parent.
  cSpacingStyle style;
  {
    QWidget parent;
    parent.setStyle(&style);
    auto* layout = new cFlowLayout(&parent, 0, -1, -1);
    EXPECT_EQ(layout->GetHorizontalSpacing(), 7);
    EXPECT_EQ(layout->GetVerticalSpacing(), 9);
    // The layout's own spacing setting is not consulted.
    layout->setSpacing(20);
    EXPECT_EQ(layout->GetHorizontalSpacing(), 7);
  }
  {
    QWidget parent;
    auto* outer = new QVBoxLayout(&parent);
    outer->setSpacing(11);
    // Made without a parent and given one only by addLayout, so the 11 cannot have been fixed in
    // the constructor.
    auto* inner = new cFlowLayout(-1, -1, -1);
    outer->addLayout(inner);
    EXPECT_EQ(inner->GetHorizontalSpacing(), 11);
    EXPECT_EQ(inner->GetVerticalSpacing(), 11);
  }
  // With no parent to ask, -1 comes back unchanged, while the other axis keeps its explicit 3:
  // each axis is resolved by itself.
  cFlowLayout alone(0, -1, 3);
  EXPECT_EQ(alone.GetHorizontalSpacing(), -1);
  EXPECT_EQ(alone.GetVerticalSpacing(), 3);
}

TEST(FlowLayout, WithoutAnySpacingTheItemsStyleGivesTheGaps)
{
  // The order of these locals matters, as they go in reverse: the layout with its items, the
  // buttons before their parent would delete them, and last the style they use.
  cSpacingStyle style;
  QWidget owner;
  std::vector<std::unique_ptr<QPushButton>> buttons;
  cFlowLayout layout(0, -1, -1);
  for (int n = 0; n < 3; ++n) {
    buttons.emplace_back(new QPushButton(&owner));
    buttons.back()->setStyle(&style);
    buttons.back()->setFixedSize(30, 30);
    layout.addItem(new QWidgetItem(buttons.back().get()));
  }
  // Two buttons take 30 + 4 + 30 = 64 of the 66 pixels; the third would start at 68 and goes down
  // to 30 + 5 = 35.
  layout.setGeometry(QRect(0, 0, 66, 100));
  EXPECT_EQ(buttons[1]->pos(), QPoint(34, 0));
  EXPECT_EQ(buttons[2]->pos(), QPoint(0, 35));
}

TEST(FlowLayout, TakeAtClosesTheGapAndHandsTheItemOver)
{
  FlowFixture flow(0, 6, {30, 30, 30});
  std::unique_ptr<QLayoutItem> taken(flow.layout->takeAt(1));
  ASSERT_NE(taken, nullptr);
  EXPECT_EQ(taken->widget(), flow.buttons[1]);
  EXPECT_EQ(flow.layout->count(), 2);
  EXPECT_EQ(flow.layout->takeAt(2), nullptr);
  // With three buttons the last one stood in a second row at this width; now it moves up to 30 + 6
  // = 36.
  flow.layout->setGeometry(QRect(0, 0, 100, 100));
  EXPECT_EQ(flow.buttons[2]->pos(), QPoint(36, 0));
  EXPECT_EQ(flow.layout->heightForWidth(100), 30);
  // The layout deletes only the items it still holds: deleting the taken one after it
  // must not free it twice.
  delete flow.layout;
  // A widget item does not own its widget, so the button stays for the container to delete.
  taken.reset();
}
