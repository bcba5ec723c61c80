// Shared main of every test executable: a widget application on whatever platform
// the environment names (test.sh chooses "offscreen"), then GoogleTest.
#include "platform_settings.h"

#include <QApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {
QString platformSettingsPath;
}

const QString& TestPlatformSettingsPath()
{
  return platformSettingsPath;
}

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
  // The platform's settings store is one file per user: test executables that CTest
  // runs side by side would read each other's panel states out of it.
  QTemporaryDir platformSettings;
  platformSettingsPath = platformSettings.path();
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, platformSettingsPath);
  return RUN_ALL_TESTS();
}
