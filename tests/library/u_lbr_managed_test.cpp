// Managed libraries: the records of the library settings, their downloaded copies, the
// migration of old records, and the managed-library list of the library service.
#include "library/u_lbr.h"

#include "dialog_driver.h"
#include "file_contents.h"
#include "files.h"
#include "kelvorc.h"
#include "library/lbrtoc.h"
#include "library_service_fake.h"
#include "library_settings.h"
#include "scoped_setting.h"
#include "webapi/webapi.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ManagedLibraryTest {

// Common start of the record keys; a number and a field name follow, as in Lbr.Managed.1.urn.
// Tests that want no record left at all ask the store for this prefix and expect an empty list.
const QString Lbr = QStringLiteral("Lbr.Managed.");

// Calls StoreDownloadedLibrary with version 3, the URN flag set and author Ada fixed, so a test
// varies only the URN, name, user, folder and content. On success path receives the file's place;
// on failure it keeps its value and error receives the text. The real function takes path before
// the folder number, the other way round from here.
bool Store(tLibrarySettings& settings, const QString& urn, const QString& name, const QString& userId, int folderId,
           QString& path, QString& error, const QByteArray& data = "<kelvo/>\n")
{
  // The argument is not read. Asking for it makes a caller hold a tLibrarySettings, through whose
  // store the tests then look at the records.
  Q_UNUSED(settings);
  return StoreDownloadedLibrary(data, urn, 3, true, name, QStringLiteral("Ada"), userId, path, folderId, error);
}

TEST(ManagedRecords, ADownloadIsWrittenAndRecorded)
{
  struct tCase {
    const char* name;
    const char* fileName;
  } cases[] = {{"Lib.LBR", "Lib.LBR"}, {"Lib", "Lib.lbr"}, {"my.lib", "my.lib.lbr"}};
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Made anew for each case, as each one expects its record under number 1 and no settings file
    // on disk.
    tLibrarySettings settings;
    const QString urn = settings.Urn(QStringLiteral("names"));
    QString path;
    QString error;
    ASSERT_TRUE(Store(settings, urn, QLatin1String(c.name), QStringLiteral("u7"), 12, path, error,
                      "<kelvo version=\"9.6.2\"/>\n"))
      << error.toStdString();
    // A copy lies in a folder of its own below the managed folder. UrnToFolderName drops the
    // leading urn: and turns the remaining colons into underscores, so a URN ending in library:41
    // gives a folder ending in library_41.
    EXPECT_EQ(path, GetManagedLibraryDirectory() + QLatin1Char('/') + UrnToFolderName(urn) + QLatin1Char('/') +
                      QLatin1String(c.fileName));
    EXPECT_EQ(ReadFileBytes(path), QByteArray("<kelvo version=\"9.6.2\"/>\n"));
    EXPECT_EQ(FindManagedRecordIndex(urn), 1);
    EXPECT_EQ(settings.Get(1, "urn"), urn);
    // The record keeps the name as it was given, without the extension the file may have gained:
    // Lib is recorded for a file called Lib.lbr.
    EXPECT_EQ(settings.Get(1, "name"), QLatin1String(c.name));
    EXPECT_EQ(settings.Get(1, "path"), path);
    EXPECT_EQ(settings.Get(1, "author"), QStringLiteral("Ada"));
    EXPECT_EQ(settings.Get(1, "user_id"), QStringLiteral("u7"));
    // This and the next two values come from Store: version 3 and the URN flag as 1, while a fresh
    // download always starts as unmodified.
    EXPECT_EQ(settings.Get(1, "version"), QStringLiteral("3"));
    EXPECT_EQ(settings.Get(1, "modified"), QStringLiteral("0"));
    EXPECT_EQ(settings.Get(1, "has_urns"), QStringLiteral("1"));
    EXPECT_EQ(settings.Get(1, "folder_id"), QStringLiteral("12"));
    // Storing leaves saving to its caller.
    EXPECT_FALSE(QFile::exists(settings.store.GetFileName()));
  }
}

// A download of a known URN goes back into its existing record. Content is replaced and the
// modified mark is cleared, but details the second call does not supply are kept from the first.
TEST(ManagedRecords, ASecondDownloadKeepsItsRecord)
{
  tLibrarySettings settings;
  const QString urn = settings.Urn(QStringLiteral("again"));
  QString path;
  QString error;
  ASSERT_TRUE(Store(settings, urn, QStringLiteral("Lib"), QStringLiteral("u7"), 12, path, error));
  // Marks the copy as edited by hand. Without this the 0 expected below would prove nothing, since
  // the first download has already written a 0.
  settings.store.Set(tLibrarySettings::Key(1, "modified"), QStringLiteral("1"));
  // An empty user id and folder 0 count as not given, so u7 and 12 from the first call must
  // survive.
  ASSERT_TRUE(Store(settings, urn, QStringLiteral("Lib"), QString(), 0, path, error, "<kelvo again/>\n"));
  EXPECT_EQ(FindManagedRecordIndex(urn), 1);
  // A record made in addition would have taken number 2.
  EXPECT_TRUE(settings.store.GetList(QStringLiteral("Lbr.Managed.2.")).isEmpty());
  EXPECT_EQ(settings.Get(1, "user_id"), QStringLiteral("u7"));
  EXPECT_EQ(settings.Get(1, "folder_id"), QStringLiteral("12"));
  EXPECT_EQ(settings.Get(1, "modified"), QStringLiteral("0"));
  EXPECT_EQ(ReadFileBytes(path), QByteArray("<kelvo again/>\n"));
}

TEST(ManagedRecords, RecordNumbersAreNotReusedWithinARun)
{
  tLibrarySettings settings;
  // These records go straight into the store and not through StoreDownloadedLibrary. The numbering
  // must still notice them, so the first library stored afterwards gets 4.
  for (int number = 1; number <= 3; ++number)
    settings.store.Set(tLibrarySettings::Key(number, "urn"), QStringLiteral("urn:velm.kelvo:library:old%1").arg(number));
  // A number 0 written by hand is never found.
  settings.store.Set(tLibrarySettings::Key(0, "urn"), QStringLiteral("urn:velm.kelvo:library:zero"));
  // The answer for a URN without a record is -1, and real numbers begin at 1, so callers can test
  // for a value above 0.
  EXPECT_EQ(FindManagedRecordIndex(QStringLiteral("urn:velm.kelvo:library:zero")), -1);
  EXPECT_EQ(FindManagedRecordIndex(QStringLiteral("urn:velm.kelvo:library:old2")), 2);
  QString path;
  QString error;
  const QString a = settings.Urn(QStringLiteral("a"));
  const QString b = settings.Urn(QStringLiteral("b"));
  const QString c = settings.Urn(QStringLiteral("c"));
  ASSERT_TRUE(Store(settings, a, QStringLiteral("A"), QString(), 0, path, error));
  ASSERT_TRUE(Store(settings, b, QStringLiteral("B"), QString(), 0, path, error));
  EXPECT_EQ(FindManagedRecordIndex(a), 4);
  EXPECT_EQ(FindManagedRecordIndex(b), 5);
  // Opens a gap at 4 below b's 5. The next library takes 6 and does not fill the gap. The dot at
  // the end of the prefix matters: without it the numbers 40 to 49 would match too.
  settings.store.RemoveWithPrefix(QStringLiteral("Lbr.Managed.4."));
  ASSERT_TRUE(Store(settings, c, QStringLiteral("C"), QString(), 0, path, error));
  EXPECT_EQ(FindManagedRecordIndex(c), 6);
  EXPECT_EQ(settings.Get(1, "urn"), QStringLiteral("urn:velm.kelvo:library:old1")) << "the old records stay";
}

// The URN becomes a folder name and the library's name becomes a file name, so dots and slashes in
// either could lead elsewhere. Each case must be refused with its exact error text and leave
// neither a file nor a record behind.
TEST(ManagedRecords, NamesFromTheServiceStayInsideTheManagedFolder)
{
  tLibrarySettings settings;
  const QString root = GetManagedLibraryDirectory();
  // The process number keeps the names of this run apart from those of other runs, so a file left
  // by another process cannot upset the check that nothing was created.
  const QString marker = QStringLiteral("kelvo-escape-%1").arg(QCoreApplication::applicationPid());
  // The member outside is a path that must not exist afterwards. In the second case a/../../../
  // first cancels the library's own folder and then climbs two levels above the root. In the
  // third, ../x leaves the library's folder but not the root, giving root/x.lbr, and that is
  // refused as well.
  struct tCase {
    QString urn;
    QString name;
    QString error;
    QString outside;
  } cases[] = {
    {QStringLiteral("urn:velm.kelvo:library:../x"), QStringLiteral("Lib"),
     QStringLiteral("Error creating sub-directory velm.kelvo_library_../x in %1").arg(root), root + "/x"},
    {QStringLiteral("urn:velm.kelvo:library:a/../../../") + marker, QStringLiteral("Lib"),
     QStringLiteral("Error creating sub-directory velm.kelvo_library_a/../../../%1 in %2").arg(marker, root),
     QDir::cleanPath(root + "/../../" + marker)},
    {settings.Urn(QStringLiteral("name1")), QStringLiteral("../x"), QStringLiteral("Error creating download file ../x.lbr"),
     root + "/x.lbr"},
    {settings.Urn(QStringLiteral("name2")), QStringLiteral("../../") + marker,
     QStringLiteral("Error creating download file ../../%1.lbr").arg(marker), QDir::cleanPath(root + "/../" + marker + ".lbr")},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.urn.toStdString() + " " + c.name.toStdString());
    // A value no call would produce, to show that a failed call does not write to path.
    QString path = QStringLiteral("unchanged");
    QString error;
    EXPECT_FALSE(Store(settings, c.urn, c.name, QString(), 0, path, error));
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(path, QStringLiteral("unchanged"));
    EXPECT_FALSE(QFileInfo::exists(c.outside));
    EXPECT_EQ(FindManagedRecordIndex(c.urn), -1);
  }
  // Asks for all records at once, so a half-written one without its URN, which the lookup by URN
  // in the loop would miss, is found here.
  EXPECT_TRUE(settings.store.GetList(Lbr).isEmpty());
}

// LoadManagedLibraries turns each record into a table entry. The three records differ in their
// folder: the first has none, the second has folder 5 with a stored name, and the third has folder
// 6 without one.
TEST(ManagedRecords, RecordsBecomeEntriesInUse)
{
  tLibrarySettings settings;
  settings.store.Set(tLibrarySettings::Key(1, "urn"), QStringLiteral("urn:velm.kelvo:library:1"));
  settings.store.Set(tLibrarySettings::Key(1, "name"), QStringLiteral("one"));
  settings.store.Set(tLibrarySettings::Key(1, "path"), QStringLiteral("/cache/one.lbr"));
  settings.store.Set(tLibrarySettings::Key(2, "urn"), QStringLiteral("urn:velm.kelvo:library:2"));
  settings.store.Set(tLibrarySettings::Key(2, "folder_id"), QStringLiteral("5"));
  settings.store.Set(tLibrarySettings::Key(2, "version"), QStringLiteral("4"));
  settings.store.Set(tLibrarySettings::Key(3, "urn"), QStringLiteral("urn:velm.kelvo:library:3"));
  settings.store.Set(tLibrarySettings::Key(3, "folder_id"), QStringLiteral("6"));
  settings.store.Set(QStringLiteral("Lbr.Folder.5.name"), QStringLiteral("Team"));
  cLbrToc& toc = cLbrToc::Instance();
  // The table is one instance for the whole process, so entries left by earlier tests must go
  // before the entries are counted.
  toc.Clear();
  toc.LoadManagedLibraries();
  ASSERT_EQ(toc.GetLibraries().size(), 3);
  const cLbrTocLibrary* one = toc.GetLibraries()[0];
  EXPECT_TRUE(one->IsDownloaded());
  EXPECT_TRUE(one->inUse);
  EXPECT_EQ(one->GetName(), QStringLiteral("one"));
  EXPECT_EQ(one->GetLocalPath(), QStringLiteral("/cache/one.lbr"));
  // The record has no version, which is read as -1 and not as 0, because 0 is a version the
  // service can really give.
  EXPECT_EQ(one->location.number, -1);
  // The number -2 stands for no known folder and is shown as Unknown Managed Folder. Record 3 gets
  // the same text for another reason: it has folder number 6, but no Lbr.Folder.6.name exists.
  EXPECT_EQ(one->GetFolderId(), -2);
  EXPECT_EQ(one->GetFolderName(), QStringLiteral("Unknown Managed Folder"));
  EXPECT_EQ(toc.GetLibraries()[1]->GetFolderName(), QStringLiteral("Team"));
  EXPECT_EQ(toc.GetLibraries()[1]->location.number, 4);
  EXPECT_EQ(toc.GetLibraries()[2]->GetFolderName(), QStringLiteral("Unknown Managed Folder"));
  // Reading writes the defaults, except the folder's.
  EXPECT_EQ(settings.Get(1, "version"), QStringLiteral("-1"));
  EXPECT_EQ(settings.Get(1, "modified"), QStringLiteral("0"));
  EXPECT_EQ(settings.Get(1, "has_urns"), QStringLiteral("0"));
  // The key is still absent. A record without a folder is what the table asks the service about on
  // sign-in, so writing -2 here would hide that the folder is yet to be found.
  EXPECT_EQ(settings.Get(1, "folder_id"), QStringLiteral("<none>"));
  // Once more: the entries are refreshed, not repeated.
  toc.LoadManagedLibraries();
  EXPECT_EQ(toc.GetLibraries().size(), 3);
}

// Follows one library through its life: listed by the service, installed as a local copy, marked
// as modified, and dropped once its file is gone. At each stage the table entry and the record in
// the settings must agree.
TEST(ManagedRecords, AnInstalledDownloadTurnsTheEntryIntoALocalCopy)
{
  tLibrarySettings settings;
  cLbrToc& toc = cLbrToc::Instance();
  toc.Clear();
  const QString id = settings.Id(QStringLiteral("install"));
  // Takes the bare id, from which the table makes the full URN. The entry then describes a library
  // with version 5 in folder 9, but has no file yet.
  toc.AddOrUpdateManagedLibrary(id, 5, QStringLiteral("Parts"), QStringLiteral("Ada"), QStringLiteral("u7"),
                                QStringLiteral("sum"), QStringLiteral("text"), QStringLiteral("Team"), 9);
  // value(0) gives a null pointer for an empty list, so the check below can report it where an
  // index would end the test run.
  cLbrTocLibrary* library = toc.GetLibraries().value(0);
  ASSERT_NE(library, nullptr);
  EXPECT_FALSE(library->inUse) << "service data is not in use";
  EXPECT_FALSE(library->IsAvailable());
  QString error;
  // The same entry object becomes the local copy, so the pointer stays usable. Unlike
  // StoreDownloadedLibrary, which leaves saving to its caller, this call also writes the settings
  // file.
  ASSERT_TRUE(library->InstallDownload("<kelvo version=\"9.6.2\"/>\n", 5, true, false, QStringLiteral("Parts"),
                                       QStringLiteral("Ada"), QStringLiteral("u7"), QStringLiteral("described"), 9,
                                       error))
    << error.toStdString();
  EXPECT_TRUE(library->IsDownloaded());
  EXPECT_TRUE(QFile::exists(library->GetLocalPath()));
  EXPECT_EQ(library->location.number, 5);
  EXPECT_EQ(library->description, QStringLiteral("described"));
  EXPECT_TRUE(QFile::exists(settings.store.GetFileName())) << "the library settings are saved";
  const int number = FindManagedRecordIndex(library->location.GetUrn());
  ASSERT_GT(number, 0);
  EXPECT_EQ(settings.Get(number, "folder_id"), QStringLiteral("9"));

  // The library is named only by its path. The mark must reach both places: the flag of the
  // entry's location and the modified value of the record.
  MarkManagedLibraryModified(library->GetLocalPath());
  EXPECT_EQ(library->location.flag, 1);
  EXPECT_EQ(settings.Get(number, "modified"), QStringLiteral("1"));
  // A copy that went is removed with its record.
  ASSERT_TRUE(QFile::remove(library->GetLocalPath()));
  // The result is the number of entries dropped. The pointer library is not used after this, since
  // its entry is no longer in the table.
  EXPECT_EQ(toc.RemoveMissingLibraries(), 1);
  EXPECT_TRUE(toc.GetLibraries().isEmpty());
  EXPECT_TRUE(settings.store.GetList(Lbr).isEmpty());
}

// Records once kept in the main settings move to libraries.rc in the managed folder. The existence
// of that file decides whether a start is the first one, so the two blocks must run in this order.
TEST(ManagedRecords, TheFirstStartMovesTheRecordsOfTheMainSettings)
{
  tLibrarySettings settings;
  const QString file = GetManagedLibraryDirectory() + QStringLiteral("/libraries.rc");
  // A file left here by another test would make the first call below look like a second start, and
  // nothing would be moved.
  QFile::remove(file);
  {
    cScopedSetting record{QStringLiteral("Lbr.Managed.1.urn"), QStringLiteral("urn:velm.kelvo:library:1")};
    cScopedSetting name{QStringLiteral("Lbr.Managed.1.name"), QStringLiteral("moved")};
    cScopedSetting folder{QStringLiteral("Lbr.Folder.3.name"), QStringLiteral("Team")};
    MigrateManagedLibrarySettings();
    // The migration also makes libraries.rc the file of the store, so records saved later go there
    // too.
    EXPECT_EQ(settings.store.GetFileName(), file);
    EXPECT_EQ(settings.Get(1, "name"), QStringLiteral("moved"));
    EXPECT_TRUE(KelvoRc.GetList(Lbr).isEmpty()) << "moved, not copied";
    EXPECT_FALSE(settings.store.Contains(QStringLiteral("Lbr.Folder.3.name"))) << "folder names stay behind";
    // The file must be on disk at once and not only at the next save, because the following start
    // recognises by it that the move is done.
    EXPECT_TRUE(ReadFileBytes(file).contains("Lbr.Managed.1.name")) << ReadFileBytes(file).toStdString();
  }
  {
    // The second start finds the file and moves nothing.
    settings.Clean();
    // A record that appears in the main settings after the move stays where it is: it neither
    // reaches the store nor is removed from KelvoRc.
    cScopedSetting record{QStringLiteral("Lbr.Managed.2.urn"), QStringLiteral("urn:velm.kelvo:library:2")};
    MigrateManagedLibrarySettings();
    EXPECT_EQ(settings.Get(1, "name"), QStringLiteral("moved")) << "read from the file";
    EXPECT_EQ(settings.Get(2, "urn"), QStringLiteral("<none>"));
    EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Lbr.Managed.2.urn")), QStringLiteral("urn:velm.kelvo:library:2"));
  }
  // The managed folder is shared with the other tests, which must not find this file there.
  QFile::remove(file);
}

TEST(ManagedRecords, ThePathTestIgnoresCaseAndSeparators)
{
  // None of the files named below is created, so the answers cannot depend on a file being there.
  const QString root = GetManagedLibraryDirectory();
  // The root in capitals, followed by backslashes, must still count as inside, whatever the
  // platform's own rules for paths are.
  EXPECT_TRUE(IsInManagedLibraryDirectory(root.toUpper() + QStringLiteral("\\x\\a.lbr")));
  EXPECT_TRUE(IsInManagedLibraryDirectory(root + QStringLiteral("/x/a.lbr")));
  EXPECT_FALSE(IsInManagedLibraryDirectory(QStringLiteral("/elsewhere/a.lbr")));
}

// --------------------------------------------------------------------------------
// The list of the library service

QJsonObject LibraryObject(const QJsonValue& id, const QString& name, const QJsonArray& savePoints)
{
  // A library as the service describes it. The id is a JSON value since the service may send a
  // number or a text. The keys hub and hub_name are left out; tests that need a folder insert
  // them.
  return QJsonObject{{QStringLiteral("id"), id},
                     {QStringLiteral("name"), name},
                     {QStringLiteral("user_name"), QStringLiteral("Ada")},
                     {QStringLiteral("user_id"), QStringLiteral("u7")},
                     {QStringLiteral("summary"), QStringLiteral("Short")},
                     {QStringLiteral("description"), QStringLiteral("Long")},
                     {QStringLiteral("save_points"), savePoints}};
}

QJsonArray Snapshot(int version)
{
  // Only an item of type savedSnapshot counts as a version of the library.
  return QJsonArray{QJsonObject{{QStringLiteral("type"), QStringLiteral("savedSnapshot")},
                                {QStringLiteral("version"), version}}};
}

QByteArray Page(int start, int rows, int total, const QJsonArray& results)
{
  // start, rows and total are taken as given and need not fit the length of results. The download
  // reckons with these numbers, so a page can claim 25 rows and carry a single library.
  return QJsonDocument(QJsonObject{{QStringLiteral("results"), results},
                                   {QStringLiteral("start"), start},
                                   {QStringLiteral("rows"), rows},
                                   {QStringLiteral("numberOfResults"), total}})
    .toJson();
}

TEST(ManagedList, LibraryObjectsAreRead)
{
  // Both decoys are higher than the expected version 4: this one has version 9 but is a draft, and
  // the next is a saved snapshot whose version 8 is a text and not a number.
  const QJsonObject other{{QStringLiteral("type"), QStringLiteral("draft")}, {QStringLiteral("version"), 9}};
  const QJsonObject textVersion{{QStringLiteral("type"), QStringLiteral("savedSnapshot")},
                                {QStringLiteral("version"), QStringLiteral("8")}};
  // version is the return value of ParseManagedLibraryJson. It is -1 for a library without a saved
  // snapshot, which differs from version 0, a valid one.
  struct tCase {
    const char* what;
    QJsonObject object;
    int version;
    const char* id;
    int folderId;
    const char* folderName;
  } cases[] = {
    {"a number id", LibraryObject(123, "L", Snapshot(2)), 2, "123", -2, "Unknown Managed Folder"},
    {"a text id", LibraryObject(QStringLiteral("123"), "L", Snapshot(2)), 2, "123", -2, "Unknown Managed Folder"},
    {"the newest saved snapshot counts", LibraryObject(1, "L", QJsonArray{Snapshot(4)[0], other, textVersion}), 4,
     "1", -2, "Unknown Managed Folder"},
    {"version 0 is one", LibraryObject(1, "L", Snapshot(0)), 0, "1", -2, "Unknown Managed Folder"},
    {"no snapshot", LibraryObject(1, "L", QJsonArray{other}), -1, "1", -2, "Unknown Managed Folder"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    QString id, name, userName, userId, summary, description, folderName;
    // Begins with a number no case expects, so that -2 can only have been written by the call.
    int folderId = 0;
    EXPECT_EQ(ParseManagedLibraryJson(c.object, id, name, userName, userId, summary, description, folderName, folderId),
              c.version);
    EXPECT_EQ(id, QLatin1String(c.id));
    EXPECT_EQ(folderId, c.folderId);
    EXPECT_EQ(folderName, QLatin1String(c.folderName));
  }
  // The folder is sent as hub, either as a number or as a text such as 18. Without a hub_name the
  // number itself serves as the name, so 17 becomes the name 17.
  struct tHubCase {
    QJsonValue hub;
    bool withName;
    int folderId;
    const char* folderName;
  } hubs[] = {{QJsonValue(), false, -2, "Unknown Managed Folder"},
              {17, false, 17, "17"},
              {17, true, 17, "Team"},
              {QStringLiteral("18"), true, 18, "Team"}};
  for (const tHubCase& c : hubs) {
    QJsonObject object = LibraryObject(1, "L", Snapshot(1));
    // For the first case this puts in a key holding null, which must be read like the missing key
    // in the cases above.
    object.insert(QStringLiteral("hub"), c.hub);
    if (c.withName)
      object.insert(QStringLiteral("hub_name"), QStringLiteral("Team"));
    QString id, name, userName, userId, summary, description, folderName;
    int folderId = 0;
    ParseManagedLibraryJson(object, id, name, userName, userId, summary, description, folderName, folderId);
    EXPECT_EQ(folderId, c.folderId) << c.folderName;
    EXPECT_EQ(folderName, QLatin1String(c.folderName));
  }
}

// The signals of one list download.
struct tListDownload {
  // All four signals are connected before the download starts, so even one sent during the start
  // is seen. The lambdas keep a pointer to this object, so it has to stay in place while the
  // download runs.
  explicit tListDownload(cLbrToc& toc)
  {
    QObject::connect(&toc, &cLbrToc::DownloadLibraryListProgress, &receiver,
                     [this](qint64 received, qint64 total) { progress << QStringLiteral("%1/%2").arg(received).arg(total); });
    QObject::connect(&toc, &cLbrToc::DownloadLibraryListFail, &receiver, [this](const QString& text) {
      failure = text;
      ended = true;
    });
    QObject::connect(&toc, &cLbrToc::DownloadLibraryListSuccess, &receiver, [this] { ended = succeeded = true; });
    QObject::connect(&toc, &cLbrToc::DownloadLibraryListRemovedUrn, &receiver,
                     [this](const QList<QString>& list) { removed = list; });
    toc.StartLibraryListDownload();
  }
  // Both endings set ended, so this is true for a failed download as well; succeeded and failure
  // tell the two apart.
  bool Wait() { return ProcessEventsUntil([this] { return ended; }); }

  // The context object of the connections. They end when it is destroyed, so a late signal of the
  // shared table cannot write into a tListDownload that is gone.
  QObject receiver;
  QStringList progress;
  QString failure;
  QStringList removed;
  bool ended = false;
  bool succeeded = false;
};

// Each test gets its own settings and its own fake service, but the table is one for the whole
// process. That is why it is emptied both before and after a test.
class ManagedListDownload : public ::testing::Test {
protected:
  void SetUp() override { toc.Clear(); }
  void TearDown() override { toc.Clear(); }
  // Keeps the order in which the requests arrived and leaves out those for other paths, so tests
  // can compare the exact sequence of pages.
  QStringList ListRequests() const
  {
    QStringList requests;
    for (const QString& request : fake.Requests())
      if (request.startsWith(QLatin1String("/content/libraries")))
        requests << request;
    return requests;
  }
  tLibrarySettings settings;
  tLibraryServiceFake fake;
  cLbrToc& toc = cLbrToc::Instance();
};

TEST_F(ManagedListDownload, PagesAreRequestedUntilTheListIsComplete)
{
  // The next start is the page's start plus its rows: 0 + 25 = 25, then 25 + 25 = 50, and 50 + 10
  // = 60 reaches the total and ends the download. That each page carries one library plays no part
  // in this.
  fake.SetLibraryListPage(0, Page(0, 25, 60, {LibraryObject(1, "one", Snapshot(1))}));
  fake.SetLibraryListPage(25, Page(25, 25, 60, {LibraryObject(QStringLiteral("2"), "two", Snapshot(3))}));
  fake.SetLibraryListPage(50, Page(50, 10, 60, {LibraryObject(3, "draft", QJsonArray())}));
  tListDownload download(toc);
  ASSERT_TRUE(download.Wait());
  EXPECT_TRUE(download.succeeded) << download.failure.toStdString();
  // One step is reported for each page, as the rows reached so far out of the total.
  EXPECT_EQ(download.progress, (QStringList{"25/60", "50/60", "60/60"}));
  EXPECT_EQ(ListRequests(), (QStringList{"/content/libraries?start=0", "/content/libraries?start=25",
                                         "/content/libraries?start=50"}));
  // The one without a saved snapshot is skipped.
  ASSERT_EQ(toc.GetLibraries().size(), 2);
  const cLbrTocLibrary* two = toc.GetLibraries()[1];
  EXPECT_EQ(two->location.GetUrn(), QStringLiteral("urn:velm.kelvo:library:2"));
  EXPECT_EQ(two->location.number, 3);
  EXPECT_EQ(two->GetName(), QStringLiteral("two"));
  // The entry joins the summary and the description of the service with a line break.
  EXPECT_EQ(two->description, QStringLiteral("Short\nLong"));
  EXPECT_EQ(two->author, QStringLiteral("Ada"));
  EXPECT_FALSE(two->inUse);
  EXPECT_EQ(two->GetFolderName(), QStringLiteral("Unknown Managed Folder"));
  EXPECT_TRUE(settings.store.GetList(QStringLiteral("Lbr.Folder.")).isEmpty()) << "no folder, no name";
  // The draft is missing from the list of what the service offers as well, not just from the
  // entries.
  EXPECT_EQ(toc.GetServerLibraries().size(), 2u);
}

// Three entries go in and the service lists only the third. The first is marked as downloaded and
// must stay; the second has no copy and goes.
TEST_F(ManagedListDownload, LibrariesTheServiceNoLongerListsAreDroppedUnlessDownloaded)
{
  toc.AddOrUpdateManagedLibrary(QStringLiteral("1"), 3, QStringLiteral("kept"), QString(), QString(), QString(),
                                QString(), QStringLiteral("F"), 4);
  toc.AddOrUpdateManagedLibrary(QStringLiteral("2"), 3, QStringLiteral("gone"), QString(), QString(), QString(),
                                QString(), QStringLiteral("F"), 4);
  toc.AddOrUpdateManagedLibrary(QStringLiteral("3"), 3, QStringLiteral("listed"), QString(), QString(), QString(),
                                QString(), QStringLiteral("F"), 4);
  // Adding an entry also stores the name of its folder under the folder's number, where records
  // that hold only the number find it.
  EXPECT_EQ(settings.store.GetString(QStringLiteral("Lbr.Folder.4.name")), QStringLiteral("F"));
  // The pointer is compared again at the end, to show that the entry itself stayed and was not
  // replaced by an equal one.
  cLbrTocLibrary* kept = toc.GetLibraries()[0];
  kept->downloaded = true;
  // This mark must be cleared by the download: a library the service no longer lists has no newer
  // version to fetch.
  kept->updateAvailable = true;
  fake.SetLibraryListPage(0, Page(0, 1, 1, {LibraryObject(3, "listed", Snapshot(3))}));
  tListDownload download(toc);
  ASSERT_TRUE(download.Wait());
  EXPECT_TRUE(download.succeeded);
  // Each dropped library is reported by its name with the URN in brackets. The kept one is not
  // reported.
  EXPECT_EQ(download.removed, QStringList{QStringLiteral("gone (urn:velm.kelvo:library:2)")});
  ASSERT_EQ(toc.GetLibraries().size(), 2);
  EXPECT_EQ(toc.GetLibraries()[0], kept);
  EXPECT_FALSE(kept->updateAvailable);
}

TEST_F(ManagedListDownload, ANewerVersionOrACopyWithoutUrnsWantsAnUpdate)
{
  // The local copy has version 3. Version 5 at the service asks for an update and version 3 does
  // not, unless the copy lacks URNs, in which case even the same version is wanted again.
  struct tCase {
    int serverVersion;
    bool hasUrns;
    bool updateAvailable;
  } cases[] = {{5, true, true}, {3, true, false}, {3, false, true}};
  for (const tCase& c : cases) {
    toc.Clear();
    toc.AddOrUpdateManagedLibrary(QStringLiteral("1"), 3, QStringLiteral("mine"), QString(), QString(), QString(),
                                  QString(), QString(), -2);
    cLbrTocLibrary* library = toc.GetLibraries()[0];
    // Setting the member is enough here; no file or record is needed to make the entry count as
    // downloaded.
    library->downloaded = true;
    library->hasUrns = c.hasUrns;
    // Differs from the name the service sends, so an overwritten name would show.
    library->name = QStringLiteral("local name");
    toc.UpdateManagedLibraryFromJson(LibraryObject(1, "service name", Snapshot(c.serverVersion)), true);
    EXPECT_EQ(library->updateAvailable, c.updateAvailable) << c.serverVersion << " " << c.hasUrns;
    EXPECT_EQ(library->location.number, 3) << "a downloaded copy keeps its own data";
    EXPECT_EQ(library->GetName(), QStringLiteral("local name"));
  }
}

// An empty page is no error in itself. The first one claims 25 rows and the download goes on to
// start 25.
TEST_F(ManagedListDownload, APageWithoutRowsBeforeTheEndEndsTheDownload)
{
  fake.SetLibraryListPage(0, Page(0, 25, 60, {}));
  // With 0 rows the next start would be 25 + 0 = 25 again, still short of 60, so going on would
  // request this page without end. The download has to fail instead.
  fake.SetLibraryListPage(25, Page(25, 0, 60, {}));
  tListDownload download(toc);
  ASSERT_TRUE(download.Wait());
  EXPECT_EQ(download.failure, QStringLiteral("Invalid content"));
  EXPECT_EQ(ListRequests(), (QStringList{"/content/libraries?start=0", "/content/libraries?start=25"}));
}

TEST_F(ManagedListDownload, MalformedPagesAndFailedRequestsEndTheDownload)
{
  // The three pages fail at different stages: the first cannot be parsed, the second lacks the
  // results, and the third has a start that is a text and not a number.
  struct tCase {
    const char* what;
    QByteArray page;
    const char* failure;
  } cases[] = {
    {"not JSON", "results", "Invalid content"},
    {"no results", "{\"start\": 0}", "Invalid content"},
    {"no numbers", "{\"results\": [], \"start\": \"0\", \"rows\": 1, \"numberOfResults\": 1}", "Invalid content"},
  };
  for (const tCase& c : cases) {
    fake.SetLibraryListPage(0, c.page);
    // Made inside the loop, so each case has fresh results and the connections of the previous
    // case are gone.
    tListDownload download(toc);
    ASSERT_TRUE(download.Wait()) << c.what;
    EXPECT_EQ(download.failure, QLatin1String(c.failure)) << c.what;
  }
  // A connection dropped without an answer ends it with the reply's own text.
  fake.DropConnections(QStringLiteral("/content/libraries"));
  tListDownload download(toc);
  ASSERT_TRUE(download.Wait());
  EXPECT_FALSE(download.succeeded);
  EXPECT_FALSE(download.failure.isEmpty());
  // Tells a broken connection apart from an answer that arrived but could not be read.
  EXPECT_NE(download.failure, QStringLiteral("Invalid content"));
  EXPECT_TRUE(download.failure.contains(QStringLiteral("closed"), Qt::CaseInsensitive)) << download.failure.toStdString();
}

TEST_F(ManagedListDownload, RecordsWithoutFolderAskTheServiceOnSignIn)
{
  // Library 41 has no folder_id and has to be asked about; 42 already has folder 3 and must be
  // left alone.
  settings.store.Set(tLibrarySettings::Key(1, "urn"), QStringLiteral("urn:velm.kelvo:library:41"));
  settings.store.Set(tLibrarySettings::Key(2, "urn"), QStringLiteral("urn:velm.kelvo:library:42"));
  settings.store.Set(tLibrarySettings::Key(2, "folder_id"), QStringLiteral("3"));
  QJsonObject record = LibraryObject(41, "asked", Snapshot(2));
  record.insert(QStringLiteral("hub"), 9);
  record.insert(QStringLiteral("hub_name"), QStringLiteral("Nine"));
  fake.SetAssetRecord(QStringLiteral("libraries"), QStringLiteral("41"), record);
  // Stands in for a sign-in, which the table learns about through this signal.
  emit cWebAPI::Instance().ConnectionChanged();
  // The answer comes later through the event loop, so the wait is for its effect, the folder
  // number in the record.
  ASSERT_TRUE(ProcessEventsUntil([this] { return settings.Get(1, "folder_id") == QLatin1String("9"); }));
  EXPECT_EQ(settings.store.GetString(QStringLiteral("Lbr.Folder.9.name")), QStringLiteral("Nine"));
  // The first count covers requests for library 41 alone and the second all requests to that path.
  // Being equal, they show that 42 was never included. The folder found above proves that they are
  // not both zero.
  EXPECT_EQ(fake.CountRequests(tLibraryServiceFake::MultiResourcePath({{QStringLiteral("libraries"), QStringLiteral("41")}})),
            fake.CountRequests(QStringLiteral("/content/actions/multiResource")))
    << "only the record without folder is asked for";
  // The answer also adds an entry to the table. It counts as service data and is not in use, as
  // this test has not loaded the records.
  ASSERT_EQ(toc.GetLibraries().size(), 1);
  EXPECT_FALSE(toc.GetLibraries()[0]->inUse);
}

// ---- Deleting managed libraries ----

// A downloaded library whose record (a file the user may edit) names path; the table
// of contents holds it as the records make it.
cLbrTocLibrary* RecordedCopy(tLibrarySettings& settings, const QString& urn, const QString& path)
{
  // The number is not 1, so code that took a record's number for its place in the table would
  // fail.
  const int number = 7;
  settings.store.Set(tLibrarySettings::Key(number, "urn"), urn);
  settings.store.Set(tLibrarySettings::Key(number, "name"), QStringLiteral("Parts"));
  // Written exactly as given, dots included, because the deleter has to cope with a path in that
  // form.
  settings.store.Set(tLibrarySettings::Key(number, "path"), path);
  cLbrToc& toc = cLbrToc::Instance();
  toc.Clear();
  toc.LoadManagedLibraries();
  return toc.GetLibraries().value(0);
}

bool WriteFile(const QString& path)
{
  // Creates the missing folders first, as opening a file for writing does not. The file is closed
  // when the function returns.
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write("<kelvo/>\n") > 0;
}

// Deleting a copy removes the folder that holds it, but only if that folder lies below the managed
// folder and is not the managed folder itself. The record goes in each case, and other libraries
// stay untouched.
TEST(ManagedLibraryDeletion, OnlyACopysOwnFolderInsideTheManagedFolderIsRemoved)
{
  const QString managed = GetManagedLibraryDirectory();
  QTemporaryDir outside;
  struct tCase {
    const char* name;
    QString path; // of the copy; its folder is what could go
    bool folderGoes;
  };
  const QString pid = QString::number(QCoreApplication::applicationPid());
  // The middle cases are the subtle ones. Directly in the managed folder, the folder to remove
  // would be the one holding all copies. The sibling has the managed folder's path with a 2 added,
  // so it passes a plain comparison of beginnings. The climbing path also begins inside, but its
  // dots lead to a folder next to the managed one.
  const tCase cases[] = {
    {"own folder inside", managed + QStringLiteral("/t%1-own/Parts.lbr").arg(pid), true},
    {"directly in the managed folder", managed + QStringLiteral("/t%1-Parts.lbr").arg(pid), false},
    {"a sibling beginning like it", managed + QStringLiteral("2/t%1/Parts.lbr").arg(pid), false},
    {"climbing out of it", managed + QStringLiteral("/t%1-up/../../t%1-out/Parts.lbr").arg(pid), false},
    {"outside", outside.filePath(QStringLiteral("kept/Parts.lbr")), false},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    tLibrarySettings settings;
    const QString urn = settings.Urn(QStringLiteral("delete"));
    // The file is written and checked under the resolved path, while the record keeps the path
    // with its dots.
    const QString file = QDir::cleanPath(c.path);
    // Something of every other library that must stay: the records' file beside the
    // copies and another library's folder.
    const QString neighbour = managed + QStringLiteral("/t%1-neighbour/Other.lbr").arg(pid);
    ASSERT_TRUE(WriteFile(neighbour));
    ASSERT_TRUE(WriteFile(file));
    cLbrTocLibrary* entry = RecordedCopy(settings, urn, c.path);
    ASSERT_NE(entry, nullptr);
    ASSERT_GT(FindManagedRecordIndex(urn), 0);

    // Needs neither the service nor the event loop: the results are checked directly after the
    // call.
    cManagedLibraryDeleter(entry->location).DeleteLocalCopy();

    EXPECT_EQ(FindManagedRecordIndex(urn), -1) << "the record always goes";
    EXPECT_TRUE(settings.store.GetList(Lbr).isEmpty());
    EXPECT_TRUE(QFile::exists(neighbour)) << "another library's copy went";
    EXPECT_TRUE(QDir(managed).exists());
    // The file must be gone exactly when its folder was allowed to go.
    EXPECT_EQ(QFile::exists(file), !c.folderGoes);
    cLbrTocLibrary* after = cLbrToc::Instance().FindLibrary(entry->location);
    ASSERT_NE(after, nullptr) << "the entry stays in the table";
    // An entry whose folder was removed is a mere listing again. Where the folder was kept, the
    // file is still there and the entry still counts as downloaded, though its record is gone.
    EXPECT_EQ(after->IsDownloaded(), !c.folderGoes);
    QDir(QFileInfo(neighbour).absolutePath()).removeRecursively();
    // Files that were kept are removed here by hand. Those in the temporary directory go with it.
    if (!c.folderGoes && !file.startsWith(outside.path()))
      QFile::remove(file);
  }
  // The sibling folder was made by the third case and lies outside the managed folder.
  QDir(managed + QStringLiteral("2")).removeRecursively();
}

TEST(ManagedLibraryDeletion, ALibraryWithoutRecordKeepsItsFiles)
{
  tLibrarySettings settings;
  const QString urn = settings.Urn(QStringLiteral("norecord"));
  QString path, error;
  ASSERT_TRUE(Store(settings, urn, QStringLiteral("Parts"), QStringLiteral("u7"), 3, path, error));
  cLbrToc::Instance().Clear();
  cLbrToc::Instance().LoadManagedLibraries();
  // Copied while the entry and its record are there, as the deleter is given a location and not an
  // entry.
  const cLibraryUniqueIdentifier location = cLbrToc::Instance().GetLibraries().value(0)->location;
  // Takes the record away but leaves the file. With no record to name a path, the deleter must not
  // remove anything.
  settings.Clean();
  cManagedLibraryDeleter(location).DeleteLocalCopy();
  EXPECT_TRUE(QFile::exists(path));
}

// Each test begins with a library that exists in three places: as a file, as a record and as a
// table entry. A test can then check that all three go together or all stay.
class ManagedLibraryServerDeletion : public ::testing::Test {
protected:
  void SetUp() override
  {
    urn = settings.Urn(QStringLiteral("server"));
    QString error;
    // A failed assertion in SetUp keeps the test body from running with half a library.
    ASSERT_TRUE(Store(settings, urn, QStringLiteral("Parts"), QStringLiteral("u7"), 3, path, error));
    cLbrToc::Instance().Clear();
    cLbrToc::Instance().LoadManagedLibraries();
    ASSERT_FALSE(cLbrToc::Instance().GetLibraries().isEmpty());
    // Kept as a copy, so it can still be used for a lookup after the entry has left the table.
    location = cLbrToc::Instance().GetLibraries()[0]->location;
  }
  // The deleter's ending: "deleted" or "failed: <text>".
  QString Delete()
  {
    // Lives only during this call, so its connections, which write to the local outcome, end with
    // it. Both are made before the deletion starts.
    cManagedLibraryDeleter deleter(location);
    QString outcome;
    QObject::connect(&deleter, &cManagedLibraryDeleter::LibraryDeleted, [&] { outcome = QStringLiteral("deleted"); });
    QObject::connect(&deleter, &cManagedLibraryDeleter::LibraryDeleteFailed,
                     [&](const QString& text) { outcome = QStringLiteral("failed: ") + text; });
    deleter.DeleteFromServer();
    // The result of the wait is not used. If neither signal comes, outcome stays empty and the
    // comparison in the test fails.
    ProcessEventsUntil([&] { return !outcome.isEmpty(); });
    return outcome;
  }
  QStringList Deletes() const { return fake.RequestsOf("DELETE"); }
  tLibrarySettings settings;
  tLibraryServiceFake fake;
  QString urn;
  QString path;
  cLibraryUniqueIdentifier location;
};

TEST_F(ManagedLibraryServerDeletion, TheServiceDeletesTheLibraryThenTheCopyGoes)
{
  EXPECT_EQ(Delete(), QStringLiteral("deleted"));
  // The prefix urn:velm.kelvo:library: has 23 characters, so mid(23) leaves the bare id the
  // service expects in the path. Exactly one DELETE request may be sent.
  EXPECT_EQ(Deletes(), QStringList{QStringLiteral("/content/libraries/") + urn.mid(23)});
  EXPECT_FALSE(QFile::exists(path));
  EXPECT_EQ(FindManagedRecordIndex(urn), -1);
  EXPECT_EQ(cLbrToc::Instance().FindLibrary(location), nullptr) << "the entry leaves the table";
}

// The service comes first and the local copy only after its success. A refused request must
// therefore leave the file, the record and the entry as they were.
TEST_F(ManagedLibraryServerDeletion, AFailedRequestChangesNothingHere)
{
  fake.SetFailure(QStringLiteral("/content/libraries/"), 500);
  const QString outcome = Delete();
  EXPECT_TRUE(outcome.startsWith(QLatin1String("failed: "))) << outcome.toStdString();
  // The text "failed: " alone has 8 characters, so anything longer carries a message.
  EXPECT_GT(outcome.size(), 8) << "the reply's error text is given";
  EXPECT_TRUE(QFile::exists(path));
  EXPECT_GT(FindManagedRecordIndex(urn), 0);
  EXPECT_NE(cLbrToc::Instance().FindLibrary(location), nullptr);
}

} // namespace ManagedLibraryTest
