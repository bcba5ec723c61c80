// Shared main of every test executable: a widget application on whatever platform
// the environment names (test.sh chooses "offscreen"), then GoogleTest.
#include <QApplication>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char* argv[])
{
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  ::testing::InitGoogleTest(&argc, argv);
  // Death tests fork; the re-executing style is the safe one with Qt's threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Kelvo"));
  QStandardPaths::setTestModeEnabled(true);
  return RUN_ALL_TESTS();
}
