/*
 * Runs the managed folder update against a fake service and checks what it leaves behind. Each row
 * seeds the default settings store, answers the folder request with a chosen body or status, and
 * then compares the signals, the stored settings, the transaction's result and the settings file.
 * A good list changes the settings, writes the file and is announced once by the content server,
 * while a bad reply leaves all three alone. The store and the content server are shared by the
 * process, so each row puts back the file name and drops its listener at the end.
 */
#include "operations/async/updatemanagedfoldersinformation.h"

#include "kelvorc.h"
#include "webapi/contentserver.h"

#include "file_contents.h"
#include "library_service_fake.h"
#include "qt_print.h"
#include "wait_until.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantMap>

#include <gtest/gtest.h>

namespace ManagedFoldersTest {

using tSettings = QMap<QString, QString>;

// The list yields the part of each name after the prefix, so the prefix is put back to read the
// value. The map's keys look like "7.name", the form used in the table below.
tSettings FolderSettings()
{
  cSettingsStore& store = GetDefaultSettingsStore();
  tSettings settings;
  for (const QString& rest : store.GetList(QStringLiteral("Lbr.Folder.")))
    settings.insert(rest, store.GetString(QStringLiteral("Lbr.Folder.") + rest));
  return settings;
}

// The folder list's reply written into the default settings store, and how the
// transaction ends.
TEST(ManagedFolders, TheListBecomesTheFolderSettings)
{
  struct tCase {
    const char* what;
    tSettings before;
    QByteArray body; // the list's body
    int status;      // 200: the body is answered
    QString ending;  // "Success", or the start of the failure text
    bool extended;   // FailExtended came too
    tSettings after; // null map: as before
    QStringList result;
  };
  const tSettings known{{"7.name", "Old"}, {"7.user_is_owner", "1"}, {"7.user_is_member", "0"}};
  const tCase cases[] = {
      {"owner and member: owner only",
       {},
       "{\"hubs\": [{\"id\": 5, \"name\": \"Team\", \"isOwner\": true, \"isMember\": true}]}",
       200,
       "Success",
       false,
       {{"5.name", "Team"}, {"5.user_is_owner", "1"}, {"5.user_is_member", "0"}},
       {"5=Team"}},
      // The owner pass knows only folder 7, so the new member gets no owner entry.
      {"a member, and a known folder no longer listed",
       known,
       "{\"hubs\": [{\"id\": 9, \"name\": \"Shared\", \"isMember\": true}]}",
       200,
       "Success",
       false,
       {{"7.name", "Old"},
        {"7.user_is_owner", "0"},
        {"7.user_is_member", "0"},
        {"9.name", "Shared"},
        {"9.user_is_member", "1"}},
       {"9=Shared"}},
      {"no role: recorded only in the result",
       {},
       "{\"hubs\": [{\"id\": 4, \"name\": \"Seen\", \"isOwner\": false, \"isMember\": false}, \"odd\"]}",
       200,
       "Success",
       false,
       {},
       {"0=", "4=Seen"}},
      {"an empty list clears every role",
       known,
       "{\"hubs\": []}",
       200,
       "Success",
       false,
       {{"7.name", "Old"}, {"7.user_is_owner", "0"}, {"7.user_is_member", "0"}},
       {}},
      {"hubs not an array", known, "{\"hubs\": {\"id\": 5}}", 200,
       "Invalid managed folders list received from server", false, tSettings(), {}},
      {"not JSON", known, "<html></html>", 200, "Invalid managed folders list received from server", false,
       tSettings(), {}},
      {"a server error", known, "", 500, "Transaction Update Managed Folder Information failed: ", true, tSettings(),
       {}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    cSettingsStore& store = GetDefaultSettingsStore();
    const QString oldFile = store.GetFileName();
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("folders.rc"));
    store.RemoveWithPrefix(QStringLiteral("Lbr.Folder."));
    for (auto it = c.before.begin(); it != c.before.end(); ++it)
      store.Set(QStringLiteral("Lbr.Folder.") + it.key(), it.value());
    // The path lies in a new temporary folder and names no file yet, so whether the file exists
    // afterwards tells if the update saved the settings.
    store.SetFileName(file);

    tLibraryServiceFake service;
    service.SetFoldersBody(c.body);
    if (c.status != 200)
      service.SetFailure(tLibraryServiceFake::FoldersPath(), c.status);
    cUpdateManagedFolderInformation update;
    QStringList said;
    int announced = 0;
    QObject::connect(&update, &cTransaction::Success, [&] { said << "Success"; });
    QObject::connect(&update, &cTransaction::Fail, [&](const QString& text) { said << text; });
    // Adds the numeric error code behind the failure text. The checks below rely on that order:
    // the text comes first and the code last.
    QObject::connect(&update, &cNetworkTransaction::FailExtended,
                     [&](QNetworkReply::NetworkError code, const QString&) { said << QString::number(code); });
    // The sender lives on after this row, while the lambda refers to a local counter, so the
    // connection is kept to be cut before the counter goes away.
    const QMetaObject::Connection listener = QObject::connect(
        &cContentServer::Instance(), &cContentServer::ManagedFolderInformationUpdated, [&] { ++announced; });
    update.SendRequest();
    ASSERT_TRUE(ProcessEventsUntil([&] { return !said.isEmpty(); }, 5000));
    // The wait ends at the first signal. Running on a little lets a second ending or a late
    // announcement arrive, so that the counts below would catch it.
    RunPast(20);
    QObject::disconnect(listener);

    EXPECT_EQ(service.RequestsOf("GET"), QStringList{tLibraryServiceFake::FoldersPath()});
    ASSERT_FALSE(said.isEmpty());
    EXPECT_TRUE(said.first().startsWith(c.ending)) << said.first().toStdString();
    EXPECT_EQ(said.size(), c.extended ? 2 : 1) << said.join('|').toStdString();
    if (c.extended)
      EXPECT_EQ(said.last(), QString::number(QNetworkReply::InternalServerError));
    const bool success = c.ending == QLatin1String("Success");
    EXPECT_EQ(announced, success ? 1 : 0);
    EXPECT_EQ(FolderSettings(), success ? c.after : c.before);
    QStringList result;
    // A result that is no map converts to an empty one, which is what the failing rows expect. The
    // map iterates in key order, so the list is stable: the entry "odd", which is no object, comes
    // out as "0=" ahead of "4=Seen".
    const QVariantMap folders = update.GetResult().toMap();
    for (auto it = folders.begin(); it != folders.end(); ++it)
      result << it.key() + QLatin1Char('=') + it.value().toString();
    EXPECT_EQ(result, c.result);
    // The settings reach their file only from a good list.
    EXPECT_EQ(QFile::exists(file), success);
    if (success)
      for (auto it = c.after.begin(); it != c.after.end(); ++it)
        EXPECT_TRUE(ReadFileBytes(file).contains(QStringLiteral("Lbr.Folder.%1 = \"%2\"\n").arg(it.key(), it.value()).toUtf8()))
            << it.key().toStdString() << "\n" << ReadFileBytes(file).constData();

    // The test's entries leave the store before the former file name returns, so they are not in
    // it when it is tied to that file again.
    store.RemoveWithPrefix(QStringLiteral("Lbr.Folder."));
    store.SetFileName(oldFile);
  }
}

} // namespace ManagedFoldersTest
