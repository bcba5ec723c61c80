// The stacked page widget of the CAM section page.
#include "dialogs/widgets/stackedwidget.h"

#include <QCoreApplication>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

TEST(StackedWidget, ThePlaceholderIsAddedOnce)
{
  cStackedWidget stack;
  // Once added, the page belongs to the stack, which deletes it, so the test does not.
  QWidget* page = new QWidget;
  stack.addWidget(page);
  EXPECT_EQ(stack.GetSizeMode(), 1);
  stack.SetCurrent(nullptr);
  // Two means the page plus one placeholder; the count must still be two after the second null
  // call below, with the same pointer current.
  ASSERT_EQ(stack.count(), 2);
  QWidget* placeholder = stack.currentWidget();
  EXPECT_NE(placeholder, page);
  stack.SetCurrent(page);
  EXPECT_EQ(stack.currentWidget(), page);
  stack.SetCurrent(nullptr);
  EXPECT_EQ(stack.count(), 2);
  EXPECT_EQ(stack.currentWidget(), placeholder);
}

TEST(StackedWidget, SizeModeZeroFollowsTheShownPage)
{
  for (int mode : {0, 1}) {
    SCOPED_TRACE(mode);
    QWidget window;
    QVBoxLayout* layout = new QVBoxLayout(&window);
    cStackedWidget* stack = new cStackedWidget;
    stack->SetSizeMode(mode);
    EXPECT_EQ(stack->GetSizeMode(), mode);
    layout->addWidget(stack);
    QWidget* tall = new QWidget;
    QWidget* content = new QWidget;
    // The 300 reaches the stack through the layout of the page, and lies far enough from the limit
    // of 100 below to leave room for margins.
    content->setMinimumSize(50, 300);
    (new QVBoxLayout(tall))->addWidget(content);
    stack->addWidget(tall);
    stack->SetCurrent(tall);
    layout->activate();
    EXPECT_GE(layout->minimumSize().height(), 300);
    EXPECT_GE(stack->sizeHint().height(), 300);

    stack->SetCurrent(nullptr);
    // Size changes reach a layout as posted events, so they are delivered before the minimum is
    // read again.
    QCoreApplication::processEvents();
    layout->activate();
    if (mode == 0) {
      EXPECT_LT(layout->minimumSize().height(), 100);
      EXPECT_LT(stack->minimumSizeHint().height(), 100);
    } else {
      // In mode 1 the hidden tall page still sets the minimum.
      EXPECT_GE(layout->minimumSize().height(), 300);
    }
  }
}
