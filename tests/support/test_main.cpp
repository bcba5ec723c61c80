// Shared main of every test executable: a widget application on whatever platform
// the environment names (test.sh chooses "offscreen"), then GoogleTest.
#include "file_dialog_contexts.h"
#include "local_http_server.h"
#include "platform_settings.h"

#include "dialogs/filedialog.h"
#include "directories.h"
#include "files.h"
#include "webapi/endpoints.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QJsonObject>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {
QString platformSettingsPath;
FileDialogContextHandler* fileDialogContexts = nullptr;
}  // namespace

void DropTestFileDialogContexts()
{
  delete fileDialogContexts;
  fileDialogContexts = nullptr;
}

const QString& TestPlatformSettingsPath()
{
  return platformSettingsPath;
}

int main(int argc, char* argv[])
{
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  // Secrets that tests store must never reach the desktop's keyring: only a test that
  // runs on a private bus of its own (and says so) keeps the bus it was given.
  if (qEnvironmentVariableIsEmpty("KELVO_TEST_PRIVATE_BUS"))
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/kelvo-test-bus");
  // A suite that looks through every file the program wrote (for secrets, say) runs
  // with a home folder of its own: the program's data and settings folders lie below it.
  QTemporaryDir privateHome;
  if (!qEnvironmentVariableIsEmpty("KELVO_TEST_PRIVATE_HOME"))
    qputenv("HOME", privateHome.path().toLocal8Bit());
  ::testing::InitGoogleTest(&argc, argv);
  // Death tests fork; the re-executing style is the safe one with Qt's threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // A test of the console and hosted modes runs its program again without a GUI
  // application.
  const bool console = !qEnvironmentVariableIsEmpty("KELVO_TEST_CORE_APPLICATION");
  std::unique_ptr<QCoreApplication> application;
  if (console)
    application = std::make_unique<QCoreApplication>(argc, argv);
  else
    application = std::make_unique<QApplication>(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Kelvo"));
  QStandardPaths::setTestModeEnabled(true);
  // Every control panel that a test builds checks its start page with the news service
  // when the connection changes: no test may reach the real one, so it lies where
  // nothing listens unless a test puts its own there.
  {
    QJsonObject table = GetDeploymentTable();
    QJsonObject news = table.value(QStringLiteral("newsServer")).toObject();
    const QString nowhere = QStringLiteral("http://127.0.0.1:%1").arg(UnusedLocalPort());
    for (const QString& slot : news.keys())
      news.insert(slot, nowhere);
    news.insert(QStringLiteral("production"), nowhere);
    table.insert(QStringLiteral("newsServer"), news);
    SetDeploymentTable(table);
  }
  // The platform's settings store is one file per user: test executables that CTest
  // runs side by side would read each other's panel states out of it.
  QTemporaryDir platformSettings;
  platformSettingsPath = platformSettings.path();
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, platformSettingsPath);
  // The control panel makes the user's folders it lists when they are missing: a test
  // program gets a home of its own unless the environment names one.
  QTemporaryDir home;
  if (qEnvironmentVariableIsEmpty("KELVO_HOME"))
    qputenv("KELVO_HOME", home.path().toLocal8Bit());
  // Made missing, the script and design-rule folders would offer their start-up file in
  // a file dialog; the tests that want that question ask for it.
  for (const QString& list : {GetScriptDirectories(), GetDesignRulesDirectories()})
    for (const QString& folder : list.split(QLatin1Char(';'), Qt::SkipEmptyParts))
      if (!IsInProgramFolder(folder))
        QDir().mkpath(folder);
  if (!console)
    fileDialogContexts = new FileDialogContextHandler;
  const int result = RUN_ALL_TESTS();
  DropTestFileDialogContexts();
  return result;
}
