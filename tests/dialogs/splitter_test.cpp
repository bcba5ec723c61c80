// The splitter that keeps its pane sizes in the settings.
#include "dialogs/widgets/splitter.h"
#include "kelvorc.h"

#include <QApplication>
#include <QLabel>
#include <gtest/gtest.h>

TEST(Splitter, TakesItsSizesFromTheSettingsAndGivesThemBack)
{
  KelvoRc.Set(QStringLiteral("Test.Splitter.Sizes"), QStringLiteral("120 280"));
  auto* splitter = new cSplitter(Qt::Horizontal, nullptr, QStringLiteral("Test.Splitter"));
  EXPECT_EQ(splitter->objectName(), QStringLiteral("Test.Splitter"));
  EXPECT_FALSE(splitter->childrenCollapsible());
  EXPECT_TRUE(splitter->opaqueResize());
  auto* left = new QLabel(QStringLiteral("left"));
  splitter->addWidget(left);
  splitter->addWidget(new QLabel(QStringLiteral("right")));
  splitter->resize(400 + splitter->handleWidth(), 100);
  splitter->show();
  QApplication::processEvents();
  EXPECT_EQ(splitter->sizes(), QList<int>({120, 280}));
  // Panes without a minimum size get one.
  EXPECT_EQ(left->minimumWidth(), 20);
  splitter->setSizes({150, 250});
  delete splitter;
  EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Test.Splitter.Sizes")), QStringLiteral("150 250"));
}

TEST(Splitter, IgnoresSizesThatDoNotFitItsPanes)
{
  KelvoRc.Set(QStringLiteral("Test.Odd.Sizes"), QStringLiteral("50"));
  cSplitter splitter(Qt::Horizontal, nullptr, QStringLiteral("Test.Odd"));
  splitter.addWidget(new QLabel(QStringLiteral("a")));
  splitter.addWidget(new QLabel(QStringLiteral("b")));
  splitter.resize(300, 50);
  splitter.show();
  QApplication::processEvents();
  const QList<int> sizes = splitter.sizes();
  ASSERT_EQ(sizes.size(), 2);
  EXPECT_GT(sizes[0], 50);
}
