// The library cache of the installation: which of its libraries are installed over
// the records of earlier copies, what a failed store does to the result and the
// settings, and what the removal keeps.
#include "library/librarycache.h"

#include "application/version.h"
#include "files.h"
#include "kelvoopt.h"
#include "kelvorc.h"
#include "library/lbrtoc.h"
#include "library/u_lbr.h"
#include "UI/ControlPanel/u_panel.h"
#include "../application/window_cleanup.h"
#include "library_settings.h"
#include "message_answers.h"
#include "scoped_environment.h"
#include "scoped_setting.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QTemporaryDir>

#include "file_contents.h"

#include <gtest/gtest.h>

namespace LibraryCacheTest {

// A cache folder of its own, the library settings of the test and the two main
// settings keys put back afterwards.
class LibraryCache : public ::testing::Test {
protected:
  // Members are built before this body runs, so the temporary folder already exists when its path
  // is handed over.
  LibraryCache() { SetLibraryCacheDirectory(cache.path()); }
  ~LibraryCache() override
  {
    // The members outlive this body: the library cache stops pointing at the temporary folder
    // before that folder is deleted with the member `cache`.
    SetLibraryCacheDirectory(QString());
    for (const QString& urn : extraUrns)
      QDir(GetManagedLibraryDirectory() + QLatin1Char('/') + UrnToFolderName(urn)).removeRecursively();
  }

  // A cache entry with its library file.
  QJsonObject Entry(const QString& name, int version, bool hasUrns = false)
  {
    // The text carries the library's name, so a test can tell from the bytes of a managed copy
    // whether it came from the cache or from Record().
    WriteFileBytes(cache.filePath(name + QStringLiteral(".lbr")), "<kelvo cache=\"" + name.toUtf8() + "\"/>\n");
    // Tests spoil single fields of the returned object afterwards. The file written above keeps
    // the original name even when the "name" field is changed later.
    return QJsonObject{{QStringLiteral("id"), settings.Id(name)},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("author"), QStringLiteral("Ada")},
                       {QStringLiteral("hub_id"), 11},
                       {QStringLiteral("hub_name"), QStringLiteral("Bundled")},
                       {QStringLiteral("version"), version},
                       {QStringLiteral("has_urns"), hasUrns}};
  }
  // ASSERT_TRUE returns from the function it stands in. A failed write therefore marks the test as
  // failed, but the calling test goes on after this helper.
  void WriteList(const QJsonArray& entries)
  {
    ASSERT_TRUE(WriteFileBytes(cache.filePath(QStringLiteral("libraries.json")), QJsonDocument(entries).toJson()));
  }
  // The copy of an earlier installation or download.
  void Record(const QString& name, int version, bool hasUrns)
  {
    QString path;
    QString error;
    // The stored folder number is 5 where Entry() uses 11, so a test can see whether an
    // installation over this record kept its folder.
    ASSERT_TRUE(StoreDownloadedLibrary("<kelvo earlier/>\n", Urn(name), version, hasUrns, name, QStringLiteral("Ada"),
                                       QString(), path, 5, error))
      << error.toStdString();
  }
  QString Urn(const QString& name) const
  {
    // The process id keeps the libraries of two test runs at the same time apart: with process
    // 4242 the name "kept" gives urn:velm.kelvo:library:t4242-kept.
    return QStringLiteral("urn:velm.kelvo:library:t%1-%2").arg(QCoreApplication::applicationPid()).arg(name);
  }
  // A negative result means that there is no record for the name.
  int RecordOf(const QString& name) const { return FindManagedRecordIndex(Urn(name)); }
  QString Field(const QString& name, const char* field) const
  {
    // The marker text differs from the values the tests expect, so a missing record shows up as
    // such in a failed comparison instead of as an empty field.
    const int number = RecordOf(name);
    return number < 0 ? QStringLiteral("<no record>") : settings.Get(number, field);
  }
  QString CopyPath(const QString& name) const
  {
    return GetManagedLibraryDirectory() + QLatin1Char('/') + UrnToFolderName(Urn(name)) + QLatin1Char('/') + name +
           QStringLiteral(".lbr");
  }
  // The version string is part of the key, so a mark set by one program version says nothing about
  // another.
  static QString InstalledKey() { return QStringLiteral("Lbr.ManagedCacheInstalled.") + GetVersionString(); }

  tLibrarySettings settings;
  QTemporaryDir cache;
  QStringList extraUrns;
  // The mark starts at "0", so a test that finds the cache installed knows that its own call set
  // it. The scoped members restore their settings when the fixture is destroyed.
  cScopedSetting installed{InstalledKey(), QStringLiteral("0")};
  cScopedSetting automatic{"Lbr.ManagedInstallAutomatically", "1"};
  cScopedEnvironment production{"KELVODEVENVIRONMENT", QString()};
};

TEST_F(LibraryCache, AnEntryIsInstalledOverAnOlderRecordOrOneWithoutUrns)
{
  struct tCase {
    const char* name;
    int recordVersion; // -1: no record
    bool recordHasUrns;
    bool cacheHasUrns;
    bool installed;
  };
  // The cache holds version 5 throughout. Version decides first: 4 is replaced even though that
  // record has URNs and the cache has none, and 6 stays although the cache has URNs. At an equal 5
  // the cache wins in one case, when it has URNs and the record does not.
  const tCase cases[] = {
    {"none", -1, false, false, true},
    {"older", 4, true, false, true},
    {"newer", 6, false, true, false},
    {"sameplain", 5, false, true, true},
    {"samebothurns", 5, true, true, false},
    {"samenourns", 5, false, false, false},
  };
  QJsonArray entries;
  for (const tCase& c : cases) {
    settings.Urn(QString::fromLatin1(c.name));
    if (c.recordVersion >= 0)
      Record(QString::fromLatin1(c.name), c.recordVersion, c.recordHasUrns);
    entries.append(Entry(QString::fromLatin1(c.name), 5, c.cacheHasUrns));
  }
  WriteList(entries);
  int code = -1;
  QString message;
  // Three of the six entries are left as they were, and the result is still true: keeping an
  // existing record does not count as a failure.
  EXPECT_TRUE(InstallLibraryCache(code, message));
  EXPECT_TRUE(message.isEmpty());
  for (const tCase& c : cases) {
    const QString name = QString::fromLatin1(c.name);
    SCOPED_TRACE(c.name);
    const QByteArray expected = c.installed ? "<kelvo cache=\"" + name.toUtf8() + "\"/>\n" : QByteArray("<kelvo earlier/>\n");
    EXPECT_EQ(ReadFileBytes(CopyPath(name)), expected);
    // The -1 of "none" is not compared here, since that case is installed and expects 5.
    EXPECT_EQ(Field(name, "version"),
              QString::number(c.installed ? 5 : c.recordVersion));
    if (c.installed) {
      // The flag follows the cache in both directions: "older" goes from 1 to 0 and "sameplain"
      // from 0 to 1.
      EXPECT_EQ(Field(name, "has_urns"), QString::number(c.cacheHasUrns ? 1 : 0));
      // A record keeps its own folder; a new one takes the cache's.
      EXPECT_EQ(Field(name, "folder_id"), QString::number(c.recordVersion >= 0 ? 5 : 11));
    }
  }
  // The name of folder 11 comes from the "hub_name" of the entries.
  EXPECT_EQ(settings.store.GetString(QStringLiteral("Lbr.Folder.11.name")), QStringLiteral("Bundled"));
  EXPECT_TRUE(IsLibraryCacheInstalled());
  EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Lbr.ManagedInstallAutomatically")), QStringLiteral("1"));
}

TEST_F(LibraryCache, EntriesOfTheWrongTypesAreSkippedWithoutFailing)
{
  settings.Urn(QStringLiteral("good"));
  QJsonObject stringHub = Entry(QStringLiteral("stringhub"), 2);
  stringHub[QStringLiteral("hub_id")] = QStringLiteral("11");
  QJsonObject noName = Entry(QStringLiteral("noname"), 2);
  noName.remove(QStringLiteral("name"));
  QJsonObject textVersion = Entry(QStringLiteral("textversion"), 2);
  textVersion[QStringLiteral("version")] = QStringLiteral("2");
  // A number as id names the library by its decimal text.
  QJsonObject numeric = Entry(QStringLiteral("numeric"), 2);
  // A double holds a whole number of this size exactly, so the id survives the trip through JSON.
  // Process 4242 gives 900004242 and a URN ending in that text.
  const qint64 id = 900000000 + QCoreApplication::applicationPid();
  numeric[QStringLiteral("id")] = double(id);
  // This URN does not follow the pattern of Urn(), so it is noted before the installation and the
  // destructor removes its folder even when an expectation fails.
  extraUrns << QStringLiteral("urn:velm.kelvo:library:%1").arg(id);
  // A name that would lead out of the cache folder.
  QJsonObject outside = Entry(QStringLiteral("outside"), 2);
  outside[QStringLiteral("name")] = QStringLiteral("../outside");
  // The good entry stands between bad ones, so a loop that stopped at the first bad entry would
  // miss it. The last element is a plain string, not an object.
  WriteList({stringHub, noName, textVersion, Entry(QStringLiteral("good"), 2), numeric, outside, QStringLiteral("x")});

  for (const QJsonObject& bad : {stringHub, noName, textVersion})
    EXPECT_FALSE(IsValidCacheEntry(bad));
  int code = -1;
  QString message;
  EXPECT_TRUE(InstallLibraryCache(code, message));
  EXPECT_EQ(Field(QStringLiteral("good"), "version"), QStringLiteral("2"));
  EXPECT_GT(FindManagedRecordIndex(extraUrns.first()), 0);
  for (const char* name : {"stringhub", "noname", "textversion", "outside"})
    EXPECT_LT(RecordOf(QString::fromLatin1(name)), 0) << name;
  // Joined to a library's own folder, "../outside.lbr" would end up directly in the managed
  // folder, which is the path looked at here.
  EXPECT_FALSE(QFileInfo::exists(GetManagedLibraryDirectory() + QStringLiteral("/outside.lbr")));
}

TEST_F(LibraryCache, OneLibraryThatCannotBeStoredGivesCodeTwoAndStoresTheOthers)
{
  for (const char* name : {"first", "blocked", "third"})
    settings.Urn(QString::fromLatin1(name));
  // The blocked library stands in the middle, so a record for "third" proves that the loop went on
  // after the failure.
  WriteList({Entry(QStringLiteral("first"), 3), Entry(QStringLiteral("blocked"), 3), Entry(QStringLiteral("third"), 3)});
  // A folder where the library file belongs.
  ASSERT_TRUE(QDir().mkpath(CopyPath(QStringLiteral("blocked"))));
  int code = -1;
  // The old text shows that the call clears the message even when it returns false; a failed store
  // is reported through the code alone.
  QString message = QStringLiteral("stale");
  EXPECT_FALSE(InstallLibraryCache(code, message));
  EXPECT_EQ(code, lcStoreFailed);
  EXPECT_TRUE(message.isEmpty());
  EXPECT_EQ(Field(QStringLiteral("first"), "version"), QStringLiteral("3"));
  EXPECT_EQ(Field(QStringLiteral("third"), "version"), QStringLiteral("3"));
  EXPECT_LT(RecordOf(QStringLiteral("blocked")), 0);
  // Both keys stay as the fixture set them, so a partly stored cache does not pass for an
  // installed one and the automatic installation remains on.
  EXPECT_FALSE(IsLibraryCacheInstalled());
  EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Lbr.ManagedInstallAutomatically")), QStringLiteral("1"));
  // The records were saved for the next start.
  cSettingsStore reread(true);
  // A second store reads the file itself, so the check does not rest on values that exist just in
  // the memory of the first one.
  ASSERT_TRUE(reread.Read(settings.store.GetFileName()));
  EXPECT_EQ(reread.GetString(tLibrarySettings::Key(RecordOf(QStringLiteral("third")), "urn")), Urn(QStringLiteral("third")));
}

TEST_F(LibraryCache, RefusalsCarryTheirCodeAndTextAndInstallNothing)
{
  settings.Urn(QStringLiteral("any"));
  struct tCase {
    const char* environment; // null: production
    const char* list;        // null: no file
    int code;
    const char* message;
  };
  // The first list would parse, so that refusal comes from the environment alone. The third is
  // valid JSON but an object instead of an array, and the last is cut off in the middle.
  const tCase cases[] = {
    {"STAGING", "[]", lcDevelopmentBackEnd, "Bundled libraries can be installed in production environment."},
    {nullptr, nullptr, lcListNotLoaded, "Bundled library JSON can not be loaded."},
    {nullptr, "{\"id\": 1}", lcListNotLoaded, "Bundled library JSON can not be loaded."},
    {nullptr, "[{\"id\": 1,", lcListNotLoaded, "Bundled library JSON can not be loaded."},
  };
  // This call is made for the library file it writes; the returned entry goes into no list.
  Entry(QStringLiteral("any"), 1);
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.message);
    // The list of the round before has to go, or the case without a file would find one.
    QFile::remove(cache.filePath(QStringLiteral("libraries.json")));
    if (c.list)
      ASSERT_TRUE(WriteFileBytes(cache.filePath(QStringLiteral("libraries.json")), c.list));
    // This lives for one round and covers the fixture's own value of the same variable meanwhile.
    cScopedEnvironment environment("KELVODEVENVIRONMENT", c.environment ? QString::fromLatin1(c.environment) : QString());
    int code = -1;
    QString message;
    EXPECT_FALSE(InstallLibraryCache(code, message));
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(message, QString::fromLatin1(c.message));
    EXPECT_FALSE(IsLibraryCacheInstalled());
  }
  EXPECT_LT(RecordOf(QStringLiteral("any")), 0);
}

TEST_F(LibraryCache, TheDescriptionIsCopiedBesideTheManagedLibraries)
{
  settings.Urn(QStringLiteral("described"));
  const QString target = GetManagedLibraryDirectory() + QStringLiteral("/DESCRIPTION");
  // The target lies in the managed folder and not in the temporary cache, so its content is kept
  // here and written back at the end.
  const QByteArray before = QFileInfo::exists(target) ? ReadFileBytes(target) : QByteArray();
  WriteList({Entry(QStringLiteral("described"), 1)});
  ASSERT_TRUE(WriteFileBytes(cache.filePath(QStringLiteral("DESCRIPTION")), "Libraries of the installation\n"));
  int code = -1;
  QString message;
  EXPECT_TRUE(InstallLibraryCache(code, message));
  EXPECT_EQ(ReadFileBytes(target), QByteArray("Libraries of the installation\n"));
  if (before.isEmpty())
    QFile::remove(target);
  else
    WriteFileBytes(target, before);
}

TEST_F(LibraryCache, RemovalKeepsALibraryUpdatedSinceAndTurnsTheKeysOff)
{
  for (const char* name : {"kept", "updated"})
    settings.Urn(QString::fromLatin1(name));
  WriteList({Entry(QStringLiteral("kept"), 3), Entry(QStringLiteral("updated"), 3)});
  int code = -1;
  QString message;
  ASSERT_TRUE(InstallLibraryCache(code, message));
  // The table is loaded while both libraries are installed, so the removal has an existing entry
  // to change and the lookup below can find it.
  cLbrToc::Instance().LoadManagedLibraries();
  // Updated from the service since.
  Record(QStringLiteral("updated"), 4, true);
  // This proves that the file was there, so its absence further down is the work of the removal.
  // The record of "updated" is now at 4 against 3 in the cache, which is why it stays.
  ASSERT_TRUE(QFileInfo::exists(CopyPath(QStringLiteral("kept"))));

  EXPECT_TRUE(RemoveLibraryCache(message));
  EXPECT_LT(RecordOf(QStringLiteral("kept")), 0);
  EXPECT_FALSE(QFileInfo::exists(CopyPath(QStringLiteral("kept"))));
  EXPECT_TRUE(QFileInfo::exists(GetManagedLibraryDirectory())) << "the managed-library folder itself stays";
  EXPECT_EQ(Field(QStringLiteral("updated"), "version"), QStringLiteral("4"));
  EXPECT_EQ(ReadFileBytes(CopyPath(QStringLiteral("updated"))), QByteArray("<kelvo earlier/>\n"));
  const cLbrTocLibrary* kept =
    cLbrToc::Instance().FindLibrary(cLibraryUniqueIdentifier(Urn(QStringLiteral("kept")), 3, 0, QStringLiteral("kept")));
  ASSERT_NE(kept, nullptr) << "the entry stays, no longer downloaded";
  EXPECT_FALSE(kept->IsDownloaded());
  EXPECT_FALSE(kept->inUse);
  EXPECT_FALSE(IsLibraryCacheInstalled());
  // An installation leaves this key at "1", but the removal has to turn it off: the control panel
  // would otherwise install the cache again at its next start.
  EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Lbr.ManagedInstallAutomatically")), QStringLiteral("0"));

  // Without a list nothing is removed.
  QFile::remove(cache.filePath(QStringLiteral("libraries.json")));
  // The list tells the removal which libraries belong to the cache, so without it the call fails
  // and leaves the records alone.
  EXPECT_FALSE(RemoveLibraryCache(message));
  EXPECT_EQ(message, QStringLiteral("Bundled library JSON can not be loaded."));
  EXPECT_EQ(Field(QStringLiteral("updated"), "version"), QStringLiteral("4"));
}

// A copy the user edited holds work that neither a newer cache nor a removal may take:
// the install leaves it and its record, the removal keeps it while it takes the rest.
TEST_F(LibraryCache, ACopyTheUserEditedIsNeitherReplacedNorRemoved)
{
  // These bytes differ from both the cache text and the text of Record(), so an overwrite from
  // either side would be seen.
  const QByteArray edits = "<kelvo edited-by-user/>\n";
  // An edited copy is made of two parts, the "modified" flag in the record and the changed file.
  // The record must exist before the call, because its number goes into the key.
  auto markEdited = [&](const QString& name) {
    settings.store.SetInt(tLibrarySettings::Key(RecordOf(name), "modified"), 1);
    ASSERT_TRUE(WriteFileBytes(CopyPath(name), edits));
  };
  for (const char* name : {"edited", "plain", "kept", "taken"})
    settings.Urn(QString::fromLatin1(name));
  // "edited" and "plain" have the same versions and URN flags, 4 in the record and 5 in the cache.
  // The edit is the one difference, so it must be the reason for the different outcomes.
  Record(QStringLiteral("edited"), 4, true);
  markEdited(QStringLiteral("edited"));
  Record(QStringLiteral("plain"), 4, true);
  WriteList({Entry(QStringLiteral("edited"), 5, true), Entry(QStringLiteral("plain"), 5, true)});
  int code = -1;
  QString message;
  EXPECT_TRUE(InstallLibraryCache(code, message));
  EXPECT_EQ(ReadFileBytes(CopyPath(QStringLiteral("edited"))), edits);
  EXPECT_EQ(Field(QStringLiteral("edited"), "modified"), QStringLiteral("1"));
  EXPECT_EQ(Field(QStringLiteral("edited"), "version"), QStringLiteral("4")) << "its update is the update dialog's";
  EXPECT_EQ(ReadFileBytes(CopyPath(QStringLiteral("plain"))), QByteArray("<kelvo cache=\"plain\"/>\n"));

  // The new list replaces the first one, so the removal below is about "kept" and "taken" and not
  // about the earlier pair.
  WriteList({Entry(QStringLiteral("kept"), 3, true), Entry(QStringLiteral("taken"), 3, true)});
  // The mark left by the first installation does not stop this one: "kept" gets its record at
  // version 3 here.
  ASSERT_TRUE(InstallLibraryCache(code, message));
  // The edit comes after the installation, which creates the record, and before the removal, which
  // has to notice it.
  markEdited(QStringLiteral("kept"));
  cLbrToc::Instance().LoadManagedLibraries();
  EXPECT_TRUE(RemoveLibraryCache(message));
  EXPECT_EQ(ReadFileBytes(CopyPath(QStringLiteral("kept"))), edits);
  EXPECT_EQ(Field(QStringLiteral("kept"), "version"), QStringLiteral("3"));
  EXPECT_FALSE(QFileInfo::exists(CopyPath(QStringLiteral("taken"))));
  EXPECT_LT(RecordOf(QStringLiteral("taken")), 0);
}

// A run of a start command (-C) installs the cache but leaves the main settings file as
// it found it; the same installation in any other run saves the mark into it.
TEST_F(LibraryCache, ARunOfAStartCommandInstallsWithoutSavingTheMainSettings)
{
  const QString oldFile = KelvoRc.GetFileName();
  QTemporaryDir folder;
  const QString file = folder.filePath(QStringLiteral("kelvorc"));
  cArgsKelvo* oldArguments = GetArgsKelvo();
  for (const bool startCommand : {true, false}) {
    SCOPED_TRACE(startCommand);
    // The first round sets the mark in memory, so it is put back to "0" for the second.
    KelvoRc.Set(InstalledKey(), QStringLiteral("0"));
    // The file starts with a text of known bytes, so comparing them afterwards shows whether the
    // settings were saved over it.
    ASSERT_TRUE(WriteFileBytes(file, "Project.Dir = \"/the/users\"\n"));
    KelvoRc.SetFileName(file);
    QStringList line{QStringLiteral("kelvo")};
    if (startCommand)
      line << QStringLiteral("-C") << QStringLiteral("grid mm");
    cArgsKelvo arguments(QString(), QStringLiteral("kelvo"), line, QString(),
                         QStringLiteral("KELVO_LIBRARYCACHE_TEST_UNSET"));
    ASSERT_TRUE(arguments.Parse());
    // Without -C the command stays null, which tells the two kinds of run apart.
    ASSERT_EQ(arguments.command.isNull(), !startCommand);
    SetArgsKelvo(&arguments);
    // The rounds use different names. With one name the second round would meet the record of the
    // first at the same version and install nothing.
    WriteList({Entry(QString::fromLatin1(startCommand ? "run" : "window"), 1, true)});
    int code = -1;
    QString message;
    // The result is kept instead of checked at once, so that the arguments and the file name are
    // restored first.
    const bool installed = InstallLibraryCache(code, message);
    // The global pointer refers to a local object of this round and must be put back before that
    // object is destroyed.
    SetArgsKelvo(oldArguments);
    KelvoRc.SetFileName(oldFile);
    EXPECT_TRUE(installed) << message.toStdString();
    EXPECT_TRUE(QFileInfo::exists(CopyPath(QString::fromLatin1(startCommand ? "run" : "window"))));
    EXPECT_TRUE(IsLibraryCacheInstalled());
    const QByteArray saved = ReadFileBytes(file);
    // One comparison covers both rounds: the bytes must be unchanged with a start command and
    // changed without one.
    EXPECT_EQ(saved == "Project.Dir = \"/the/users\"\n", startCommand) << saved.toStdString();
    EXPECT_EQ(saved.contains(InstalledKey().toUtf8() + " = \"1\""), !startCommand) << saved.toStdString();
  }
}

TEST_F(LibraryCache, TheControlPanelInstallsTheCacheAtItsStartWhileAutomatic)
{
  // The panel reads and writes the library settings of the user's folder: they are put
  // back as they were.
  const QString userRecords = GetManagedLibraryDirectory() + QStringLiteral("/libraries.rc");
  // Whether the file existed is kept apart from its content, so an empty file is written back and
  // a missing one is removed again.
  const bool hadRecords = QFileInfo::exists(userRecords);
  const QByteArray records = hadRecords ? ReadFileBytes(userRecords) : QByteArray();
  struct tCase {
    const char* label;
    const char* automatic;
    const char* list; // null: no cache folder at all
    bool installed;
    const char* error;
  };
  // "good" is a marker for the loop, which then writes a proper list; other texts go into the file
  // as they are. A broken list gives a message, while a missing cache folder is passed over
  // silently.
  const tCase cases[] = {
    {"automatic", "1", "good", true, nullptr},
    {"switched off", "0", "good", false, nullptr},
    {"broken list", "1", "[{", false, "Bundled library JSON can not be loaded."},
    {"no cache", "1", nullptr, false, nullptr},
  };
  settings.Urn(QStringLiteral("startup"));
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.label);
    QDir(cache.path()).removeRecursively();
    if (c.list) {
      QDir().mkpath(cache.path());
      if (QLatin1String(c.list) == QLatin1String("good"))
        WriteList({Entry(QStringLiteral("startup"), 1)});
      else
        ASSERT_TRUE(WriteFileBytes(cache.filePath(QStringLiteral("libraries.json")), c.list));
    }
    cScopedSetting automaticInstall{"Lbr.ManagedInstallAutomatically", c.automatic};
    // The table is emptied, so an entry found below was put there by the start of the panel in
    // this round.
    cLbrToc::Instance().Clear();
    // This must exist before the panel starts, as the start itself may show the message that is
    // compared below.
    cMessageAnswers answers;
    ASSERT_NE(cControlPanel::Instance(), nullptr);
    const cLbrTocLibrary* entry = cLbrToc::Instance().FindLibrary(
      cLibraryUniqueIdentifier(Urn(QStringLiteral("startup")), 1, 0, QStringLiteral("startup")));
    EXPECT_EQ(RecordOf(QStringLiteral("startup")) > 0, c.installed);
    // A missing entry counts as not downloaded, so the rounds without an installation pass whether
    // the table has no entry or one that is not downloaded.
    EXPECT_EQ(entry && entry->IsDownloaded(), c.installed) << "the table is built after the installation";
    EXPECT_EQ(answers.Texts(), c.error ? QStringList{QString::fromLatin1(c.error)} : QStringList());
    // The panel is closed so that the next round can start it again. The record and the folder go
    // too, or "switched off" would find what "automatic" installed.
    CloseEditorWindowsAndPanel();
    RemoveManagedRecord(Urn(QStringLiteral("startup")));
    QDir(GetManagedLibraryDirectory() + QLatin1Char('/') + UrnToFolderName(Urn(QStringLiteral("startup"))))
      .removeRecursively();
  }
  if (hadRecords)
    WriteFileBytes(userRecords, records);
  else
    QFile::remove(userRecords);
  // The store is pointed back to the file in the test's own folder before the cleanup, so that a
  // later save does not reach the user's file just restored.
  settings.store.SetFileName(settings.dir.filePath(QStringLiteral("libraries.rc")));
  settings.Clean();
}

} // namespace LibraryCacheTest
