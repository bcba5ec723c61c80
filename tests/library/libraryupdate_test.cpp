// The transactions that move managed libraries between this computer and the library
// service: the check, download and installation of a managed library, and archiving
// the file a managed library was made from.
#include "library/libraryupdate.h"

#include "dialog_driver.h"
#include "library/lbrtoc.h"
#include "library/u_lbr.h"
#include "library_service_fake.h"
#include "library_settings.h"
#include "scoped_environment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QList>
#include <QMetaObject>
#include <QPair>
#include "wait_until.h"

#include <gtest/gtest.h>

namespace LibraryUpdateTest {

// What a transaction said, in order: "status:<text>", "step:<n>", "success", "fail:<text>",
// "canceled".
struct tTranscript {
  // Connect before starting the transaction, since signals sent earlier are lost. The lambdas
  // write into this object through `this`, so it has to stay in place while it listens.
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
  // Context object of the connections: when the transcript goes, Qt cuts them, so a transaction
  // that lives longer no longer calls into it. The tests declare the transaction first and the
  // transcript second, which gives that order.
  QObject receiver;
  QStringList events;
};

// True only if the whole content was accepted; a short write counts as failure. An existing file
// is truncated first.
bool WriteFile(const QString& path, const QByteArray& contents)
{
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
}

// The marker text makes a missing or locked file differ from an empty one, so a comparison fails
// with a readable message.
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
  // Has to stay below `home`: members are initialised in the order of declaration, and this one
  // needs the path of the finished temporary folder. It is also destroyed before that folder is
  // removed.
  cScopedEnvironment homeVariable{"KELVO_HOME", home.path()};
};

// A taken name gets a number before its suffix, counted from 2, and the first gap wins.
TEST_F(LibraryArchive, TheFileMovesUnderTheFirstFreeName)
{
  struct tCase {
    const char* file;
    QStringList present; // in the archive already
    const char* target;
  };
  // With Parts.lbr and Parts-2.lbr present the next name is Parts-3.lbr; with Parts.lbr and
  // Parts-3.lbr it is Parts-2.lbr, so the number is not the highest plus one. A name without
  // suffix gets the number at its end, and an archived "Parts" doesn't block "Parts.lbr", as only
  // the full file name counts.
  const tCase cases[] = {
    {"Parts.lbr", {}, "Parts.lbr"},
    {"Parts.lbr", {QStringLiteral("Parts.lbr"), QStringLiteral("Parts-2.lbr")}, "Parts-3.lbr"},
    {"Parts.lbr", {QStringLiteral("Parts.lbr"), QStringLiteral("Parts-3.lbr")}, "Parts-2.lbr"},
    {"Parts", {QStringLiteral("Parts")}, "Parts-2"},
    {"Parts.lbr", {QStringLiteral("Parts")}, "Parts.lbr"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.target);
    // Files left from the previous case would take names and shift the expected number, so each
    // case begins with an empty archive.
    QDir(Archive()).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(Archive()));
    for (const QString& name : c.present)
      ASSERT_TRUE(WriteFile(Archive() + QLatin1Char('/') + name, "older"));
    const QString source = Library(QString::fromLatin1(c.file));
    ASSERT_TRUE(WriteFile(source, "<kelvo/>"));

    cLibraryArchivate archivate(source, true);
    // The weight shows up in the first event: 0 gives "step:0" here, while the test without
    // archiving leaves the weight alone and expects "step:100".
    archivate.SetWeight(0);
    tTranscript transcript(archivate);
    archivate.Start();

    const QString target = Archive() + QLatin1Char('/') + QString::fromLatin1(c.target);
    EXPECT_EQ(transcript.events,
              (QStringList{QStringLiteral("step:0"), QStringLiteral("status:Archiving local library..."),
                           QStringLiteral("success")}));
    // Moved, not copied: the source is gone and its content stands under the target name.
    EXPECT_FALSE(QFileInfo::exists(source));
    EXPECT_EQ(ReadFile(target), QByteArray("<kelvo/>"));
    // The older files hold "older" and the moved one "<kelvo/>", so an overwritten file is noticed
    // by its content.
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
  // With false as second argument the transaction still succeeds and reports its step, but sends
  // no status, leaves the result text empty and doesn't even create the archive folder.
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
    // A failed move is told in the result text only. The transaction still ends in success, so an
    // archive problem doesn't show up as a failed transaction.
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
    // The folder has to go before a plain file can take its name; removing a folder that doesn't
    // exist also counts as success. With that file in place the archive path below it can't be
    // created.
    ASSERT_TRUE(QDir(home.filePath(QStringLiteral("KELVO"))).removeRecursively());
    ASSERT_TRUE(WriteFile(home.filePath(QStringLiteral("KELVO")), "in the way"));
    const QString source = Library(QStringLiteral("Parts.lbr"));
    ASSERT_TRUE(WriteFile(source, "<kelvo/>"));
    cLibraryArchivate archivate(source, true);
    tTranscript transcript(archivate);
    archivate.Start();
    EXPECT_EQ(transcript.events.last(), QStringLiteral("success"));
    EXPECT_TRUE(QFileInfo::exists(source));
    // Unlike the failed move above, a missing archive folder leaves the result empty.
    EXPECT_TRUE(archivate.GetResult().toString().isEmpty());
  }
}

TEST_F(LibraryArchive, CancelEndsOnceAndALaterStartDoesNothing)
{
  const QString source = Library(QStringLiteral("Parts.lbr"));
  ASSERT_TRUE(WriteFile(source, "<kelvo/>"));
  cLibraryArchivate archivate(source, true);
  tTranscript transcript(archivate);
  // The second Cancel and the Start after it must add no event, and the file must not move: once
  // ended, the transaction stays ended.
  archivate.Cancel();
  archivate.Cancel();
  archivate.Start();
  EXPECT_EQ(transcript.events, QStringList{QStringLiteral("canceled")});
  EXPECT_TRUE(QFileInfo::exists(source));
}

// ---- The library's metadata, download and installation ----

class LibraryUpdate : public ::testing::Test {
protected:
  // The table is one instance for the whole process. Entries from another test would otherwise be
  // found here, and tests that expect a new entry depend on an empty table.
  void SetUp() override { cLbrToc::Instance().Clear(); }
  void TearDown() override { cLbrToc::Instance().Clear(); }

  // Lets the update run until it ended or offered a version.
  struct tRun {
    explicit tRun(cLibraryUpdate& update) : transcript(update)
    {
      QObject::connect(&update, &cLibraryUpdate::UpdateAvailable, &transcript.receiver,
                       [this](int version) { transcript.events << QStringLiteral("available:%1").arg(version); });
      // The download is not written to the events; tests wait until `downloaded` is no longer
      // empty. The export served by the fake therefore needs at least one byte.
      QObject::connect(&update, &cLibraryUpdate::LibraryDownloaded, &transcript.receiver,
                       [this](const QByteArray& data) { downloaded = data; });
    }
    // Looks through all events so far, not just the last. An event from an earlier start satisfies
    // it too, so a second start of the same update needs a new tRun.
    bool WaitFor(const QString& prefix)
    {
      return ProcessEventsUntil([&] {
        for (const QString& event : transcript.events)
          if (event.startsWith(prefix))
            return true;
        return false;
      });
    }
    tTranscript transcript;
    QByteArray downloaded;
  };

  // The last match is taken because the fake's list keeps growing while a test loops over several
  // updates. Without any export the result is empty.
  QString ExportRequest() const
  {
    const QStringList found = fake.Requests().filter(QStringLiteral("/export?"));
    return found.isEmpty() ? QString() : found.last();
  }

  tLibrarySettings settings;
  tLibraryServiceFake fake;
  // Needs `settings`, so it has to be declared after it.
  QString id = settings.Id(QStringLiteral("update"));
};

TEST_F(LibraryUpdate, TheNewestSavedVersionIsOfferedAndTheEntryMade)
{
  fake.SetLibraryMetadata(id, QStringLiteral("Parts"), {1, 2, 3}, tLibraryServiceFolder{9, QStringLiteral("Team")});
  cLibraryUpdate update(id);
  tRun run(update);
  update.Start();
  ASSERT_TRUE(run.WaitFor(QStringLiteral("available:")));
  // Of the saved versions 1, 2 and 3 the highest is offered. Unchained, the run stops there: the
  // request check below allows the metadata request alone, without an export.
  EXPECT_EQ(run.transcript.events,
            (QStringList{QStringLiteral("status:Downloading managed library..."), QStringLiteral("available:3")}));
  EXPECT_EQ(fake.Requests().filter(QStringLiteral("/content/libraries/")),
            QStringList{QStringLiteral("/content/libraries/") + id});
  cLbrTocLibrary* entry = update.GetEntry();
  ASSERT_NE(entry, nullptr) << "a library the table did not hold gets its entry";
  // Looking the library up by its location must return the very same object, which shows that the
  // entry is in the table and not a loose copy.
  EXPECT_EQ(cLbrToc::Instance().FindLibrary(entry->location), entry);
  EXPECT_EQ(entry->GetName(), QStringLiteral("Parts"));
  EXPECT_EQ(entry->location.number, 3);
  EXPECT_EQ(update.GetDescription(), QStringLiteral("Parts of Ada\nResistors and more"));
  EXPECT_EQ(update.GetFolderId(), 9);
  EXPECT_EQ(update.GetFolderName(), QStringLiteral("Team"));
  EXPECT_EQ(update.GetAuthor(), QStringLiteral("Ada Byron"));
  EXPECT_EQ(update.GetOwnerId(), QStringLiteral("7"));
}

TEST_F(LibraryUpdate, MetadataWithoutAUsableSavedVersionFails)
{
  // In the first body version 4 belongs to a draft and version "5" is a string instead of a
  // number, so neither counts. The others have no list of versions, no object at the top, or no
  // JSON. All end with the same message and leave no entry behind.
  const QByteArray bodies[] = {
    R"({"id": "x", "name": "Parts", "save_points": [{"type": "draft", "version": 4}, {"type": "savedSnapshot", "version": "5"}]})",
    R"({"id": "x", "name": "Parts"})",
    R"(["not", "an", "object"])",
    "not JSON at all",
  };
  for (const QByteArray& body : bodies) {
    SCOPED_TRACE(body.constData());
    fake.SetLibraryMetadataBody(id, body);
    cLibraryUpdate update(id);
    tRun run(update);
    update.Start();
    ASSERT_TRUE(run.WaitFor(QStringLiteral("fail:")));
    EXPECT_EQ(run.transcript.events.last(), QStringLiteral("fail:No library version available."));
    EXPECT_EQ(run.transcript.events.filter(QStringLiteral("available:")).size(), 0);
    EXPECT_EQ(update.GetEntry(), nullptr);
  }
}

TEST_F(LibraryUpdate, TheExportAsksForTheVersionUnlessTheNewest)
{
  fake.SetExport(QStringLiteral("libraries"), id, "<kelvo/>");
  // -1 stands for the newest version and leaves the version parameter out; 4 must appear as
  // "&version=4" at the end of the request.
  for (const int version : {4, -1}) {
    SCOPED_TRACE(version);
    cLibraryUpdate update(id);
    tRun run(update);
    // Works without a preceding Start: no metadata is fetched in this test.
    update.DownloadUpdate(version);
    ASSERT_TRUE(ProcessEventsUntil([&] { return !run.downloaded.isEmpty(); }));
    const QString request = ExportRequest();
    EXPECT_TRUE(request.startsWith(QStringLiteral("/content/libraries/%1/export?type=kelvo&datamodel_version=").arg(id)))
      << request.toStdString();
    // The ampersand matters: "version=" alone would also match inside "datamodel_version=" and be
    // found in every request.
    EXPECT_EQ(request.contains(QLatin1String("&version=")), version != -1) << request.toStdString();
    if (version != -1)
      EXPECT_TRUE(request.endsWith(QLatin1String("&version=4")));
    EXPECT_EQ(run.downloaded, QByteArray("<kelvo/>"));
  }
}

TEST_F(LibraryUpdate, TheDownloadedFileNamesTheLibraryOnlyAsAnAttachment)
{
  struct tCase {
    QByteArray header; // empty: none
    const char* name;
  };
  // From an attachment the name is percent-decoded, then stripped of folders and suffix:
  // "deep%2Fdown%2FOther.lbr" becomes "deep/down/Other.lbr" and then "Other". An inline header or
  // none leaves the name from the metadata, "Parts".
  const tCase cases[] = {
    {"", "Parts"},
    {"attachment; filename=My%20Parts.lbr", "My Parts"},
    {"attachment; filename=deep%2Fdown%2FOther.lbr", "Other"},
    {"inline; filename=Other.lbr", "Parts"},
  };
  fake.SetLibraryMetadata(id, QStringLiteral("Parts"), {2});
  fake.SetExport(QStringLiteral("libraries"), id, "<kelvo/>");
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.header.constData());
    fake.SetExportDisposition(QStringLiteral("libraries"), id, c.header);
    cLibraryUpdate update(id);
    tRun run(update);
    // The check has to run first, as it brings the name that remains when the header gives none.
    update.Start();
    ASSERT_TRUE(run.WaitFor(QStringLiteral("available:")));
    update.DownloadUpdate(2);
    ASSERT_TRUE(ProcessEventsUntil([&] { return !run.downloaded.isEmpty(); }));
    EXPECT_EQ(update.GetLibraryName(), QString::fromLatin1(c.name));
  }
}

TEST_F(LibraryUpdate, ChainedItChecksDownloadsAndInstallsTheNewestVersion)
{
  fake.SetLibraryMetadata(id, QStringLiteral("Parts"), {1, 6}, tLibraryServiceFolder{9, QStringLiteral("Team")});
  fake.SetExport(QStringLiteral("libraries"), id, "<kelvo version=\"9.6.2\"/>\n");
  cLibraryUpdate update(id);
  // Set before the start: chained, the one Start below goes on from the check to the download and
  // the installation, without a call to DownloadUpdate or InstallLibrary.
  cLibraryUpdate::SetChained(&update, true);
  tRun run(update);
  update.Start();
  ASSERT_TRUE(run.WaitFor(QStringLiteral("success")));
  EXPECT_TRUE(ExportRequest().endsWith(QLatin1String("&version=6")));
  cLbrTocLibrary* entry = update.GetEntry();
  ASSERT_NE(entry, nullptr);
  // The result carries the entry as an untyped pointer, so a reader has to ask for void* and cast
  // it back.
  EXPECT_EQ(update.GetResult().value<void*>(), static_cast<void*>(entry));
  EXPECT_TRUE(entry->IsDownloaded());
  EXPECT_EQ(ReadFile(entry->GetLocalPath()), QByteArray("<kelvo version=\"9.6.2\"/>\n"));
  const int number = FindManagedRecordIndex(entry->location.GetUrn());
  // The settings below are read by this number, so the test stops here if no record was found.
  ASSERT_GT(number, 0);
  EXPECT_EQ(settings.Get(number, "version"), QStringLiteral("6"));
  EXPECT_EQ(settings.Get(number, "has_urns"), QStringLiteral("1"));
  EXPECT_EQ(settings.Get(number, "modified"), QStringLiteral("0"));
  EXPECT_EQ(settings.Get(number, "folder_id"), QStringLiteral("9"));

  // Unchained, a start only asks for the metadata.
  cLibraryUpdate::SetChained(&update, false);
  const int exports = fake.Requests().filter(QStringLiteral("/export?")).size();
  // The first run has already recorded its events; a new transcript sees those of the second start
  // alone.
  tRun again(update);
  update.Start();
  ASSERT_TRUE(again.WaitFor(QStringLiteral("available:")));
  // The offer arrives before an export could follow it, so some time has to pass before an
  // unchanged count proves that none was requested.
  RunPast(50);
  EXPECT_EQ(fake.Requests().filter(QStringLiteral("/export?")).size(), exports);
}

TEST_F(LibraryUpdate, AMergedInstallationIsMarkedLocallyModified)
{
  fake.SetLibraryMetadata(id, QStringLiteral("Parts"), {2});
  cLibraryUpdate update(id);
  tRun run(update);
  update.Start();
  ASSERT_TRUE(run.WaitFor(QStringLiteral("available:")));
  // Installs given content directly, without a download; the check before it supplies the entry.
  // True marks the library as modified, where the chained installation above stores "0". Success
  // is expected by the time the call returns, so nothing waits for it.
  update.InstallLibrary("<kelvo/>\n", true);
  EXPECT_EQ(run.transcript.events.last(), QStringLiteral("success"));
  const int number = FindManagedRecordIndex(update.GetEntry()->location.GetUrn());
  EXPECT_EQ(settings.Get(number, "modified"), QStringLiteral("1"));
  EXPECT_EQ(settings.Get(number, "has_urns"), QStringLiteral("1"));
}

TEST_F(LibraryUpdate, ProgressMapsBothDownloadsOntoOneScale)
{
  struct tCase {
    const char* slot;
    qlonglong received, total;
    qlonglong mappedReceived, mappedTotal;
  };
  // The metadata fills 0 to 20 of the scale and the library 20 to 100: half of the first gives 50
  // * 20 / 100 = 10, half of the second 20 + 50 * 80 / 100 = 60. An unknown total of -1 passes
  // through unchanged. A total of 0 counts as the end of its part, 20 or 100. The last case has
  // byte counts beyond 32 bits.
  const tCase cases[] = {
    {"GetLibraryMetadataProgress", 5, -1, 5, -1},  {"GetLibraryMetadataProgress", 0, 0, 20, 100},
    {"GetLibraryMetadataProgress", 50, 100, 10, 100}, {"GetLibraryXmlProgress", 7, -1, 7, -1},
    {"GetLibraryXmlProgress", 0, 0, 100, 100},     {"GetLibraryXmlProgress", 50, 100, 60, 100},
    {"GetLibraryXmlProgress", 3000000000LL, 6000000000LL, 60, 100},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(QStringLiteral("%1 %2/%3").arg(QLatin1String(c.slot)).arg(c.received).arg(c.total).toStdString());
    cLibraryUpdate update(id);
    QList<QPair<qlonglong, qlonglong>> reported;
    QObject::connect(&update, &cLibraryUpdate::Progress,
                     [&](qlonglong received, qlonglong total) { reported << qMakePair(received, total); });
    // The slots are called by name, so renaming one or changing its argument types makes this fail
    // at run time, not at compile time. Within one thread the call is direct, and the report is
    // there when it returns.
    ASSERT_TRUE(QMetaObject::invokeMethod(&update, c.slot, Q_ARG(qlonglong, c.received), Q_ARG(qlonglong, c.total)));
    EXPECT_EQ(reported, (QList<QPair<qlonglong, qlonglong>>{qMakePair(c.mappedReceived, c.mappedTotal)}));
  }
}

TEST_F(LibraryUpdate, ADroppedConnectionFailsAndCancelEndsAsCanceled)
{
  {
    fake.DropConnections(QStringLiteral("/content/libraries/"));
    cLibraryUpdate update(id);
    tRun run(update);
    update.Start();
    ASSERT_TRUE(run.WaitFor(QStringLiteral("fail:")));
    // The two spaces are part of the expected text. What follows the colon is left open.
    EXPECT_TRUE(run.transcript.events.last().startsWith(QLatin1String("fail:Transaction  failed: ")));
    // Both blocks share one fake, so connections have to work again before the cancel case.
    fake.DropConnections(QStringLiteral("/content/libraries/"), false);
  }
  {
    fake.HoldAll(true);
    cLibraryUpdate update(id);
    tRun run(update);
    update.Start();
    // Waits until the request has reached the fake and is held there, so that Cancel hits a
    // running request and not one still to be sent.
    ASSERT_TRUE(ProcessEventsUntil([&] { return fake.HeldCount() == 1; }));
    update.Cancel();
    ASSERT_TRUE(run.WaitFor(QStringLiteral("canceled")));
    // Breaking off the request must not be reported as a failure as well.
    EXPECT_EQ(run.transcript.events.filter(QStringLiteral("fail:")).size(), 0);
    fake.Release();
  }
}

} // namespace LibraryUpdateTest
