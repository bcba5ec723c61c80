// The device set editor's variant commands from the program's command line: a package
// variant made, its pins connected and its technologies set, written to the library
// file as the window writes them.
#include "device_window.h"
#include "file_contents.h"
#include "headless_run.h"
#include "process_runner.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Both tests type a command line into an in-process device window, keep the device-set XML it
// gives as the reference, then run that line through the program with -C on a writable copy of the
// fixture library. The device sets read back from the written copy must equal the reference. The
// second test adds one more command to the program's line only, and that command must leave no
// trace in the file.
TEST(LibraryVariantCommands, TheProgramWritesWhatTheWindowDoes)
{
  const QString lines = QStringLiteral("PACKAGE SO8 N; CONNECT G$1.1 1 G$1.2 '2 3'; TECHNOLOGY LS HC;");
  DeviceCommandTest::tDeviceWindow w(QStringLiteral("AMP"));
  const QString before = w.DeviceSets();
  w.Type(lines);
  ASSERT_TRUE(w.messages().isEmpty()) << w.messages().join('|').toStdString();
  EXPECT_EQ(w.steps(), 3) << "one step a command";
  // Taken before the undo loop, since this text is also what the program's file is compared with
  // at the end.
  const QString written = w.DeviceSets();
  // The quoted '2 3' stays one argument, so pin 2 gets a single connect with two pads. LS and HC
  // come out sorted after the unnamed technology, not in typed order.
  EXPECT_TRUE(
      written.contains(QLatin1String("<device name=\"N\" package=\"SO8\">\n<connects>\n"
                                     "<connect gate=\"G$1\" pin=\"1\" pad=\"1\"/>\n"
                                     "<connect gate=\"G$1\" pin=\"2\" pad=\"2 3\"/>\n</connects>\n"
                                     "<technologies>\n<technology name=\"\"/>\n<technology name=\"HC\"/>\n"
                                     "<technology name=\"LS\"/>\n</technologies>")))
      << written.toStdString();
  for (int step = 0; step < 3; ++step)
    w.undo().Undo(false);
  EXPECT_EQ(w.DeviceSets(), before);

  QTemporaryDir work, home;
  const QString copy = work.filePath(QStringLiteral("connect.lbr"));
  ASSERT_TRUE(QFile::copy(DeviceCommandTest::LibraryFixture(), copy));
  // QFile::copy carries the source's permissions over, so a read-only fixture would otherwise give
  // a copy that cannot be written.
  QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
  const cProcessResult run = commands_test::ExpectRunEnded(RunKelvo(
      {QStringLiteral("-C"), QStringLiteral("EDIT AMP.dev; ") + lines + QStringLiteral(" WRITE; QUIT"), copy},
      commands_test::HeadlessRunOptions(home.path())));
  EXPECT_EQ(run.exitCode, 0) << run.standardError.constData();
  EXPECT_EQ(DeviceCommandTest::DeviceSetsOf(ReadFileBytes(copy)), written) << run.standardError.constData();
}

TEST(LibraryVariantCommands, AFootprintWhosePadsNeedPairingIsKeptOutOfAHeadlessRun)
{
  // Pad 14 has no namesake on SO8: the pairing would be asked, and nobody can answer.
  const QString lines = QStringLiteral("PACKAGE DIL14 N; CONNECT A.I0 1 A.I1 2 P.GND 14;");
  DeviceCommandTest::tDeviceWindow w;
  w.Type(lines);
  ASSERT_TRUE(w.messages().isEmpty()) << w.messages().join('|').toStdString();
  // The window never gets the PACKAGE @N SO8 command, so this reference is the variant as it must
  // stay when the footprint change is rejected.
  const QString written = w.DeviceSets();

  QTemporaryDir work, home;
  const QString copy = work.filePath(QStringLiteral("connect.lbr"));
  ASSERT_TRUE(QFile::copy(DeviceCommandTest::LibraryFixture(), copy));
  QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
  const cProcessResult run = commands_test::ExpectRunEnded(
      RunKelvo({QStringLiteral("-C"),
                QStringLiteral("EDIT 74*00.dev; ") + lines + QStringLiteral(" PACKAGE @N SO8; WRITE; QUIT"), copy},
               commands_test::HeadlessRunOptions(home.path())));
  EXPECT_EQ(run.exitCode, 0) << run.standardError.constData();
  // The rejected dialog is reported exactly once and is no failure of the run: the exit code stays
  // 0, and the comparison below needs WRITE to have saved the earlier commands.
  EXPECT_EQ(run.standardError.count("\nDialog 'Map Pads of Footprint' rejected: no window can be shown.\n"), 1)
      << run.standardError.constData();
  EXPECT_EQ(DeviceCommandTest::DeviceSetsOf(ReadFileBytes(copy)), written)
      << "the variant keeps DIL14 and its connects\n"
      << run.standardError.constData();
}
