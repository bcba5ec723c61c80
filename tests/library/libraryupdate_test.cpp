// The transactions that move managed libraries between this computer and the library
// service: archiving the file a managed library was made from.
#include "library/libraryupdate.h"

#include "scoped_environment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace LibraryUpdateTest {

// What a transaction said, in order: "status:<text>", "step:<n>", "success", "fail:<text>",
// "canceled".
struct tTranscript {
  explicit tTranscript(cTransaction& transaction)
  {
    QObject::connect(&transaction, &cTransaction::Status, &receiver, [this](const QString& text) {
      events << QStringLiteral("status:") + text;
    });
    QObject::connect(&transaction, &cTransaction::Step, &receiver,
                     [this](int size) { events << QStringLiteral("step:%1").arg(size); });
    QObject::connect(&transaction, &cTransaction::Success, &receiver, [this] { events << QStringLiteral("success"); });
    QObject::connect(&transaction, &cTransaction::Fail, &receiver,
                     [this](const QString& text) { events << QStringLiteral("fail:") + text; });
    QObject::connect(&transaction, &cTransaction::Canceled, &receiver, [this] { events << QStringLiteral("canceled"); });
  }
  QObject receiver;
  QStringList events;
};

bool WriteFile(const QString& path, const QByteArray& contents)
{
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
}

QByteArray ReadFile(const QString& path)
{
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// A home of its own, so that the archive folder lies in a temporary folder.
class LibraryArchive : public ::testing::Test {
protected:
  QString Archive() const { return home.filePath(QStringLiteral("KELVO/archive/libraries")); }
  QString Library(const QString& name) const { return work.filePath(name); }

  QTemporaryDir home;
  QTemporaryDir work;
  cScopedEnvironment homeVariable{"KELVO_HOME", home.path()};
};

TEST_F(LibraryArchive, TheFileMovesUnderTheFirstFreeName)
{
  struct tCase {
    const char* file;
    QStringList present; // in the archive already
    const char* target;
  };
  const tCase cases[] = {
    {"Parts.lbr", {}, "Parts.lbr"},
    {"Parts.lbr", {QStringLiteral("Parts.lbr"), QStringLiteral("Parts-2.lbr")}, "Parts-3.lbr"},
    {"Parts.lbr", {QStringLiteral("Parts.lbr"), QStringLiteral("Parts-3.lbr")}, "Parts-2.lbr"},
    {"Parts", {QStringLiteral("Parts")}, "Parts-2"},
    {"Parts.lbr", {QStringLiteral("Parts")}, "Parts.lbr"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.target);
    QDir(Archive()).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(Archive()));
    for (const QString& name : c.present)
      ASSERT_TRUE(WriteFile(Archive() + QLatin1Char('/') + name, "older"));
    const QString source = Library(QString::fromLatin1(c.file));
    ASSERT_TRUE(WriteFile(source, "<kelvo/>"));

    cLibraryArchivate archivate(source, true);
    archivate.SetWeight(0);
    tTranscript transcript(archivate);
    archivate.Start();

    const QString target = Archive() + QLatin1Char('/') + QString::fromLatin1(c.target);
    EXPECT_EQ(transcript.events,
              (QStringList{QStringLiteral("step:0"), QStringLiteral("status:Archiving local library..."),
                           QStringLiteral("success")}));
    EXPECT_FALSE(QFileInfo::exists(source));
    EXPECT_EQ(ReadFile(target), QByteArray("<kelvo/>"));
    for (const QString& name : c.present)
      EXPECT_EQ(ReadFile(Archive() + QLatin1Char('/') + name), QByteArray("older")) << "an archived file was replaced";
    EXPECT_EQ(archivate.GetResult().toString(),
              QStringLiteral("Your original library file can now be found in <i>%1</i>").arg(target));
  }
}

TEST_F(LibraryArchive, WithoutArchivingTheFileStaysAndNothingIsSaid)
{
  const QString source = Library(QStringLiteral("Parts.lbr"));
  ASSERT_TRUE(WriteFile(source, "<kelvo/>"));
  cLibraryArchivate archivate(source, false);
  tTranscript transcript(archivate);
  archivate.Start();
  EXPECT_EQ(transcript.events, (QStringList{QStringLiteral("step:100"), QStringLiteral("success")}));
  EXPECT_TRUE(QFileInfo::exists(source));
  EXPECT_FALSE(QFileInfo::exists(Archive()));
  EXPECT_TRUE(archivate.GetResult().toString().isEmpty());
}

TEST_F(LibraryArchive, FailuresToArchiveAreToldButEndInSuccess)
{
  // A file that cannot be moved: it is not there.
  {
    cLibraryArchivate archivate(Library(QStringLiteral("Missing.lbr")), true);
    tTranscript transcript(archivate);
    archivate.Start();
    EXPECT_EQ(transcript.events.last(), QStringLiteral("success"));
    EXPECT_FALSE(transcript.events.join(QLatin1Char(' ')).contains(QLatin1String("fail")));
    EXPECT_EQ(archivate.GetResult().toString(),
              QStringLiteral("Your original library file couldn't be archived and remains at its original location."));
  }
  // An archive folder that cannot be made: a file stands where it belongs.
  {
    ASSERT_TRUE(WriteFile(home.filePath(QStringLiteral("KELVO")), "in the way"));
    const QString source = Library(QStringLiteral("Parts.lbr"));
    ASSERT_TRUE(WriteFile(source, "<kelvo/>"));
    cLibraryArchivate archivate(source, true);
    tTranscript transcript(archivate);
    archivate.Start();
    EXPECT_EQ(transcript.events.last(), QStringLiteral("success"));
    EXPECT_TRUE(QFileInfo::exists(source));
    EXPECT_TRUE(archivate.GetResult().toString().isEmpty());
  }
}

TEST_F(LibraryArchive, CancelEndsOnceAndALaterStartDoesNothing)
{
  const QString source = Library(QStringLiteral("Parts.lbr"));
  ASSERT_TRUE(WriteFile(source, "<kelvo/>"));
  cLibraryArchivate archivate(source, true);
  tTranscript transcript(archivate);
  archivate.Cancel();
  archivate.Cancel();
  archivate.Start();
  EXPECT_EQ(transcript.events, QStringList{QStringLiteral("canceled")});
  EXPECT_TRUE(QFileInfo::exists(source));
}

} // namespace LibraryUpdateTest
