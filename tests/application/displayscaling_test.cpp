// The switches that must be set before the Qt application exists: the web engine's
// command-line flags and the two high-DPI switches of the per-version settings file.
#include "application/kelvoapp_private.h"
#include "file_contents.h"
#include "platform_settings.h"
#include "scoped_environment.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(WebEngineFlags, AddsTheGpuSwitchesUnlessTheUserChoseOtherwise)
{
  // A "=false" holds back only its own switch; the other is still appended. Unset and empty give
  // the same result, including the leading space, because each switch is added with a space before
  // it.
  const struct {
    QString before;  // null: unset
    QString after;
  } cases[] = {
      {QString(), " --supports-dual-gpus=true --ignore-gpu-blacklist"},
      {"", " --supports-dual-gpus=true --ignore-gpu-blacklist"},
      {"--ignore-gpu-blacklist=false", "--ignore-gpu-blacklist=false --supports-dual-gpus=true"},
      {"--supports-dual-gpus=false", "--supports-dual-gpus=false --ignore-gpu-blacklist"},
      {"--supports-dual-gpus=true --ignore-gpu-blacklist=false", "--supports-dual-gpus=true --ignore-gpu-blacklist=false"},
      // The test is case-sensitive.
      {"--SUPPORTS-DUAL-GPUS=false", "--SUPPORTS-DUAL-GPUS=false --supports-dual-gpus=true --ignore-gpu-blacklist"},
      // Already there without "=false": added once more, as the rule says.
      {"--ignore-gpu-blacklist", "--ignore-gpu-blacklist --supports-dual-gpus=true --ignore-gpu-blacklist"},
  };
  for (const auto& c : cases) {
    // Set anew for each row, since AddWebEngineFlags extends whatever the variable already holds.
    cScopedEnvironment flags("QTWEBENGINE_CHROMIUM_FLAGS", c.before);
    Application::AddWebEngineFlags();
    EXPECT_EQ(qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS"), c.after) << c.before.toStdString();
  }
}

// Redirects the user's settings to a temporary folder, so the tests can write, remove and read a
// settings file of their own. The path, the attribute and the environment variable are all
// process-wide, which is why each test starts from a known state.
class HighDpiSwitches : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(folder.isValid());
    // Only settings objects created after this call use the new path, so it has to run before the
    // code under test opens its file.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.path());
    ASSERT_TRUE(QDir().mkpath(folder.filePath(QStringLiteral("Velmonte"))));
  }
  void TearDown() override
  {
    // Later tests in the same process would otherwise look for their settings in a folder that is
    // deleted with this fixture.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, TestPlatformSettingsPath());
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, false);
  }
  QString FilePath() const { return folder.filePath(QStringLiteral("Velmonte/KELVO 9.6.2.conf")); }
  QTemporaryDir folder;
  cScopedEnvironment factorVariable{"QT_AUTO_SCREEN_SCALE_FACTOR", QString()};
};

TEST_F(HighDpiSwitches, OnlyTheExactTextTrueSwitchesOnAndAbsentMeansTrue)
{
  // "True" and "1" both count as off, while a missing key counts as on: the last row names only
  // the scaling and still expects the factor to be true.
  const struct {
    const char* file;  // null: no file
    bool scaling;
    bool factor;
  } cases[] = {
      {nullptr, true, true},
      {"[General]\nEnableHDPIScaling=true\nAutoScreenScaleFactor=false\n", true, false},
      {"[General]\nEnableHDPIScaling=True\nAutoScreenScaleFactor=1\n", false, false},
      {"[General]\nAutoScreenScaleFactor=true\n", true, true},
      {"[General]\nEnableHDPIScaling=false\n", false, true},
  };
  for (const auto& c : cases) {
    QFile::remove(FilePath());
    if (c.file) {
      ASSERT_TRUE(WriteFileBytes(FilePath(), c.file));
    }
    // Clears what the previous row left behind. The first row sets the variable to "1" and the
    // second expects it unset, so a leftover would give a wrong result.
    qunsetenv("QT_AUTO_SCREEN_SCALE_FACTOR");
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, false);
    // Both start as the opposite of what is expected, so an output that is never assigned fails
    // the check.
    bool scaling = !c.scaling;
    bool factor = !c.factor;
    Application::ReadHighDpiSwitches(scaling, factor);
    const char* name = c.file ? c.file : "no file";
    EXPECT_EQ(scaling, c.scaling) << name;
    EXPECT_EQ(factor, c.factor) << name;
    EXPECT_EQ(QCoreApplication::testAttribute(Qt::AA_EnableHighDpiScaling), c.scaling) << name;
    EXPECT_EQ(qEnvironmentVariable("QT_AUTO_SCREEN_SCALE_FACTOR"), c.factor ? QStringLiteral("1") : QString()) << name;
  }
}

TEST_F(HighDpiSwitches, AreWrittenBackAsTrueOrFalse)
{
  // "True" is read as false and the missing factor as true, so both variables below must change
  // before they are written back.
  ASSERT_TRUE(WriteFileBytes(FilePath(), "[General]\nEnableHDPIScaling=True\n"));
  bool scaling = true;
  bool factor = false;
  Application::ReadHighDpiSwitches(scaling, factor);
  Application::WriteHighDpiSwitches(scaling, factor);
  // Reads the raw text to check the exact lower-case spelling. The values must therefore be on
  // disk by the time WriteHighDpiSwitches returns.
  const QByteArray text = ReadFileBytes(FilePath());
  EXPECT_TRUE(text.contains("EnableHDPIScaling=false\n")) << text.constData();
  EXPECT_TRUE(text.contains("AutoScreenScaleFactor=true\n")) << text.constData();
}
