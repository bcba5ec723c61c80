// The library cache of a program folder as a start and the Library Manager meet it: a
// window start installs its libraries as managed copies, says what failed, and the
// manager's two buttons take the copies away and bring them back, leaving a copy the
// user edited as the user saved it.
//
// The control panel is built in this test program: the cache lies in "cache/lbr" of a
// temporary folder inside this program's folder, made of a library file of the tests'
// data and a list the test writes, and the cache folder is pointed there.
#include "install_data.h"

#include "../application/window_cleanup.h"
#include "application/version.h"
#include "application_sheet.h"
#include "controls/iconset.h"
#include "checks/erc.h"
#include "model/o_board.h"
#include "model/o_connec.h"
#include "model/o_contac.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_macro.h"
#include "model/o_schema.h"
#include "model/o_list.h"
#include "model/o_signal.h"
#include "editor/windowfiles.h"
#include "screenshot.h"
#include "dialogs/filedialog.h"
#include "editor/editorwindow.h"
#include "file_windows.h"
#include "files.h"
#include "kelvorc.h"
#include "library/lbrtoc.h"
#include "library/librarycache.h"
#include "library/librarydialogs.h"
#include "library/u_lbr.h"
#include "urns.h"
#include "library_settings.h"
#include "message_answers.h"
#include "messages.h"
#include "scoped_environment.h"
#include "scoped_setting.h"
#include "UI/ControlPanel/u_panel.h"
#include "UI/ControlPanel/u_panel_main.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "erc_list_reset.h"
#include "file_contents.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <QMap>
#include <memory>
#include <vector>
#include "editor/editorwindow.h"

namespace LibraryCacheInstallTest {

QByteArray FixtureLibrary()
{
  return ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/library/data/rcl.lbr"));
}

QString InstalledKey()
{
  return QStringLiteral("Lbr.ManagedCacheInstalled.") + GetVersionString();
}

QStringList ErrorsShown(const cMessageAnswers& answers)
{
  QStringList errors;
  for (const cMessageAnswers::Shown& shown : answers.Messages())
    if (shown.flags & mkError)
      errors << shown.text;
  return errors;
}

void CollectNames(const QTreeWidgetItem* item, QStringList& names)
{
  for (int i = 0; i < item->childCount(); ++i) {
    names << item->child(i)->text(0);
    CollectNames(item->child(i), names);
  }
}

// The window's drawing settles a moment after its layout; the picture is taken then.
QImage SettledScreenshot(QWidget* window, const QString& name)
{
  RunPast(300);
  return SaveScreenshot(window, name);
}

class LibraryCacheInstall : public ::testing::Test {
protected:
  static void SetUpTestSuite() { LoadSvgIcons(GetProgramFolder()); }
  void SetUp() override
  {
    CloseEditorWindowsAndPanel();
    ASSERT_TRUE(program.isValid());
    ASSERT_TRUE(IsInProgramFolder(program.path()));
    NewCache();
  }
  void TearDown() override
  {
    CloseEditorWindowsAndPanel();
    SetLibraryCacheDirectory(QString());
  }

  // An empty cache folder of the program folder, and library settings with no record.
  void NewCache()
  {
    CloseEditorWindowsAndPanel();
    settings.reset();
    settings = std::make_unique<tLibrarySettings>();
    QDir(program.filePath(QStringLiteral("cache"))).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(Cache()));
    SetLibraryCacheDirectory(Cache());
    KelvoRc.Set(InstalledKey(), QString());
    KelvoRc.Set(QStringLiteral("Lbr.ManagedInstallAutomatically"), QString());
  }
  QString Cache() const { return program.path() + QStringLiteral("/cache/lbr"); }
  // An entry of the list as the cache's generator writes it, with its library file.
  QJsonObject Entry(const QString& name, int version = 1)
  {
    EXPECT_TRUE(WriteFileBytes(Cache() + QLatin1Char('/') + name + QStringLiteral(".lbr"), FixtureLibrary()));
    return QJsonObject{{QStringLiteral("id"), settings->Id(name)},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("author"), QStringLiteral("Kelvo")},
                       {QStringLiteral("hub_id"), 7},
                       {QStringLiteral("hub_name"), QStringLiteral("Kelvo Starter Libraries")},
                       {QStringLiteral("version"), version},
                       {QStringLiteral("has_urns"), true}};
  }
  void WriteList(const QJsonArray& entries)
  {
    ASSERT_TRUE(WriteFileBytes(Cache() + QStringLiteral("/libraries.json"), QJsonDocument(entries).toJson()));
  }
  QString Urn(const QString& name) const
  {
    return QStringLiteral("urn:velm.kelvo:library:t%1-%2").arg(QCoreApplication::applicationPid()).arg(name);
  }
  QString CopyPath(const QString& name) const
  {
    return GetManagedLibraryDirectory() + QLatin1Char('/') + UrnToFolderName(Urn(name)) + QLatin1Char('/') + name +
           QStringLiteral(".lbr");
  }
  QString Field(const QString& name, const char* field) const
  {
    const int number = FindManagedRecordIndex(Urn(name));
    return number < 0 ? QStringLiteral("<no record>") : settings->Get(number, field);
  }
  // A window start: the control panel as the start opens it.
  cControlPanel* Start()
  {
    CloseEditorWindowsAndPanel();
    cControlPanel* panel = cControlPanel::Instance();
    panel->resize(1100, 700);
    panel->show();
    QApplication::processEvents();
    return panel;
  }
  // The names of the rows below the Libraries entry of the panel along the path of
  // row names given, each row opened on the way.
  static QStringList LibrariesEntry(cControlPanel* panel, const QStringList& path)
  {
    QTreeWidget* tree = panel->GetMain()->GetTree();
    QTreeWidgetItem* item = nullptr;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
      if (tree->topLevelItem(i)->text(0) == QLatin1String("Libraries"))
        item = tree->topLevelItem(i);
    for (const QString& step : path) {
      if (!item)
        break;
      item->setExpanded(true);
      QTreeWidgetItem* next = nullptr;
      for (int i = 0; i < item->childCount(); ++i)
        if (item->child(i)->text(0) == step)
          next = item->child(i);
      if (!next) {
        QStringList names;
        CollectNames(item, names);
        return {QStringLiteral("<no %1 in %2>").arg(step, names.join(QLatin1Char(',')))};
      }
      item = next;
    }
    if (!item)
      return {QStringLiteral("<no Libraries entry>")};
    item->setExpanded(true);
    QStringList names;
    for (int i = 0; i < item->childCount(); ++i)
      names << item->child(i)->text(0);
    return names;
  }

  QTemporaryDir home;
  cScopedEnvironment homeVariable{"KELVO_HOME", home.path()};
  cScopedEnvironment production{"KELVODEVENVIRONMENT", QString()};
  cScopedSetting installed{InstalledKey(), QString()};
  cScopedSetting automatic{"Lbr.ManagedInstallAutomatically", nullptr};
  QTemporaryDir program{GetProgramFolder() + QStringLiteral("/library-cache-XXXXXX")};
  std::unique_ptr<tLibrarySettings> settings;
};

// Each way the cache can be met at a start: what the start shows, what the installation
// itself answers (its code and message), what lands in the managed-library folder and
// what the settings say afterwards.
TEST_F(LibraryCacheInstall, AStartInstallsTheCacheOrShowsWhyNot)
{
  enum tLayout { lyComplete, lyNoList, lyBrokenList, lyListNoArray, lyOneBlocked, lyDevelopment };
  struct tCase {
    const char* name;
    tLayout layout;
    int code;             // of the installation run after the start; -1 for success
    const char* message;  // shown as an error at the start, and the installation's message
    QStringList copied;   // libraries whose copies the start made
    const char* mark;     // the installed mark of this version afterwards
  };
  const QString passives = QStringLiteral("passives");
  const QString headers = QStringLiteral("headers");
  const tCase cases[] = {
      {"complete", lyComplete, -1, "", {passives, headers}, "1"},
      {"no list", lyNoList, lcListNotLoaded, "Bundled library JSON can not be loaded.", {}, "0"},
      {"broken list", lyBrokenList, lcListNotLoaded, "Bundled library JSON can not be loaded.", {}, "0"},
      {"list of no array", lyListNoArray, lcListNotLoaded, "Bundled library JSON can not be loaded.", {}, "0"},
      {"one not stored", lyOneBlocked, lcStoreFailed, "", {passives}, "0"},
      {"development back end", lyDevelopment, lcDevelopmentBackEnd,
       "Bundled libraries can be installed in production environment.", {}, "0"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    NewCache();
    std::unique_ptr<cScopedEnvironment> development;
    const QJsonArray entries{Entry(passives), Entry(headers)};
    ASSERT_TRUE(WriteFileBytes(Cache() + QStringLiteral("/DESCRIPTION"), "The starter libraries.\n"));
    switch (c.layout) {
    case lyNoList:
      break;
    case lyBrokenList:
      ASSERT_TRUE(WriteFileBytes(Cache() + QStringLiteral("/libraries.json"), "[{\"id\": 1, \"name\": "));
      break;
    case lyListNoArray:
      ASSERT_TRUE(WriteFileBytes(Cache() + QStringLiteral("/libraries.json"),
                             QJsonDocument(entries.first().toObject()).toJson()));
      break;
    case lyOneBlocked:
      WriteList(entries);
      // A folder where the second library's copy belongs: it cannot be stored.
      ASSERT_TRUE(QDir().mkpath(CopyPath(headers)));
      break;
    case lyDevelopment:
      WriteList(entries);
      development = std::make_unique<cScopedEnvironment>("KELVODEVENVIRONMENT", QStringLiteral("STAGING"));
      break;
    case lyComplete:
      WriteList(entries);
      break;
    }
    cMessageAnswers answers;
    Start();
    const QStringList errors = ErrorsShown(answers);
    if (*c.message)
      EXPECT_EQ(errors, QStringList{QLatin1String(c.message)});
    else
      EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('|')).toStdString();
    for (const QString& name : {passives, headers}) {
      SCOPED_TRACE(name.toStdString());
      const bool copied = c.copied.contains(name);
      EXPECT_EQ(QFileInfo(CopyPath(name)).isFile(), copied);
      if (copied) {
        EXPECT_EQ(ReadFileBytes(CopyPath(name)), FixtureLibrary());
        EXPECT_EQ(Field(name, "version"), QStringLiteral("1"));
        EXPECT_EQ(Field(name, "has_urns"), QStringLiteral("1"));
        EXPECT_EQ(Field(name, "modified"), QStringLiteral("0"));
        EXPECT_EQ(Field(name, "folder_id"), QStringLiteral("7"));
      } else {
        EXPECT_EQ(Field(name, "version"), QStringLiteral("<no record>"));
      }
    }
    EXPECT_EQ(KelvoRc.GetString(InstalledKey(), QStringLiteral("0")), QLatin1String(c.mark));
    EXPECT_EQ(IsLibraryCacheInstalled(), QLatin1String(c.mark) == QLatin1String("1"));
    // The start stored the automatic installation's default; only a removal turns it off.
    EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Lbr.ManagedInstallAutomatically")), QStringLiteral("1"));
    if (!c.copied.isEmpty()) {
      EXPECT_EQ(ReadFileBytes(GetManagedLibraryDirectory() + QStringLiteral("/DESCRIPTION")),
                QByteArray("The starter libraries.\n"));
    }

    int code = -1;
    QString message;
    EXPECT_EQ(InstallLibraryCache(code, message), c.code < 0);
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(message, QLatin1String(c.message));
    CloseEditorWindowsAndPanel();
  }
}

// A start with automatic installation off leaves the cache alone, even with no list.
TEST_F(LibraryCacheInstall, AStartWithAutomaticInstallationOffInstallsNothing)
{
  for (const bool list : {true, false}) {
    SCOPED_TRACE(list);
    NewCache();
    const QJsonObject entry = Entry(QStringLiteral("passives"));
    if (list)
      WriteList({entry});
    KelvoRc.SetInt(QStringLiteral("Lbr.ManagedInstallAutomatically"), 0);
    cMessageAnswers answers;
    Start();
    EXPECT_TRUE(ErrorsShown(answers).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(CopyPath(QStringLiteral("passives"))));
    EXPECT_FALSE(IsLibraryCacheInstalled());
  }
}

// The manager's buttons, clicked as the user does: "Delete Bundled Libraries" takes the
// cache's copies away and turns the automatic installation off, so that the next start
// does not bring them back; "Install Bundled Libraries" brings them back and turns it
// on. A library the user edited and saved in the library editor stays as saved through
// both, and through the next starts.
TEST_F(LibraryCacheInstall, TheManagerButtonsActOnTheCacheAndKeepAUsersEdit)
{
  const QString edited = QStringLiteral("passives");
  const QString plain = QStringLiteral("headers");
  WriteList({Entry(edited), Entry(plain)});
  cMessageAnswers answers;
  Start();
  ASSERT_TRUE(QFileInfo(CopyPath(edited)).isFile());
  ASSERT_TRUE(QFileInfo(CopyPath(plain)).isFile());

  // The user's edit: a new package in the installed library, saved from the editor.
  // The installed copy belongs to the cache's folder, which the user may not change:
  // the window edits a copy, and saving it asks where to, in the user's own folder.
  QStringList dialogs;
  QString savedAs;
  const cFileDialogHook previousHook =
      SetFileDialogHook([&](const QString& caption, const QString& folder, const QString& pattern) {
        dialogs << caption;
        savedAs = QDir(folder).filePath(GetFileNamePart(pattern));
        return savedAs;
      });
  cEditorWindow* editor = OpenFileEditorWindow(CopyPath(edited));
  ASSERT_NE(editor, nullptr);
  TypeCommandLine(editor, QStringLiteral("EDIT USER_EDIT.pac; LAYER 21; WIRE 0.01 (0 0) (0.1 0.1);"));
  editor->EndCommand(true);
  TypeCommandLine(editor, QStringLiteral("WRITE;"));
  SetFileDialogHook(previousHook);
  delete editor;
  QApplication::processEvents();
  EXPECT_EQ(dialogs, QStringList{QStringLiteral("Save as")});
  ASSERT_FALSE(savedAs.isEmpty());
  EXPECT_FALSE(IsInManagedLibraryDirectory(savedAs)) << savedAs.toStdString();
  EXPECT_FALSE(cControlPanel::IsInProgramDirectories(savedAs)) << savedAs.toStdString();
  const QByteArray saved = ReadFileBytes(savedAs);
  ASSERT_TRUE(saved.contains("<package name=\"USER_EDIT\"")) << saved.toStdString();
  EXPECT_EQ(ReadFileBytes(CopyPath(edited)), FixtureLibrary()) << "the installed copy is as the cache has it";

  // A copy edited in place and saved (a library of a folder the user may change counts
  // so once the program hears of the save; here the cache's other library): its record
  // says so.
  QByteArray inPlace = FixtureLibrary();
  inPlace.replace("Passives kept out of use", "Passives the user changed");
  ASSERT_TRUE(WriteFileBytes(CopyPath(plain), inPlace));
  MarkManagedLibraryModified(CopyPath(plain));
  ASSERT_EQ(Field(plain, "modified"), QStringLiteral("1"));

  auto manager = std::make_unique<cManageLibrariesDialog>();
  QMetaObject::invokeMethod(manager.get(), "LoadLibraryList");
  ASSERT_TRUE(manager->GetDeleteBundledButton()->isEnabled());
  EXPECT_FALSE(manager->GetInstallBundledButton()->isEnabled());
  manager->GetDeleteBundledButton()->click();
  EXPECT_EQ(manager->GetStatusLabel()->text(), QStringLiteral("Bundled libraries removed."));
  EXPECT_FALSE(QFileInfo::exists(CopyPath(edited)));
  EXPECT_EQ(Field(edited, "version"), QStringLiteral("<no record>"));
  EXPECT_EQ(ReadFileBytes(CopyPath(plain)), inPlace);
  EXPECT_EQ(Field(plain, "modified"), QStringLiteral("1"));
  EXPECT_EQ(ReadFileBytes(savedAs), saved);
  EXPECT_FALSE(IsLibraryCacheInstalled());
  EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Lbr.ManagedInstallAutomatically")), QStringLiteral("0"));
  EXPECT_TRUE(manager->GetInstallBundledButton()->isEnabled());
  EXPECT_FALSE(manager->GetDeleteBundledButton()->isEnabled());
  manager.reset();

  // With the automatic installation off the next start brings nothing back.
  Start();
  EXPECT_FALSE(QFileInfo::exists(CopyPath(edited)));

  manager = std::make_unique<cManageLibrariesDialog>();
  QMetaObject::invokeMethod(manager.get(), "LoadLibraryList");
  ASSERT_TRUE(manager->GetInstallBundledButton()->isEnabled());
  manager->GetInstallBundledButton()->click();
  EXPECT_EQ(manager->GetStatusLabel()->text(), QStringLiteral("Bundled libraries installed."));
  EXPECT_EQ(ReadFileBytes(CopyPath(edited)), FixtureLibrary());
  EXPECT_EQ(ReadFileBytes(CopyPath(plain)), inPlace);
  EXPECT_EQ(ReadFileBytes(savedAs), saved);
  EXPECT_TRUE(IsLibraryCacheInstalled());
  EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Lbr.ManagedInstallAutomatically")), QStringLiteral("1"));
  EXPECT_FALSE(manager->GetInstallBundledButton()->isEnabled());
  EXPECT_TRUE(manager->GetDeleteBundledButton()->isEnabled());
  manager.reset();

  // A newer cache replaces the unedited copy at the next start, never the edited one.
  WriteList({Entry(edited, 2), Entry(plain, 2)});
  Start();
  EXPECT_EQ(Field(edited, "version"), QStringLiteral("2"));
  EXPECT_EQ(Field(plain, "version"), QStringLiteral("1"));
  EXPECT_EQ(ReadFileBytes(CopyPath(plain)), inPlace);
  EXPECT_EQ(ReadFileBytes(savedAs), saved);
  EXPECT_TRUE(ErrorsShown(answers).isEmpty()) << ErrorsShown(answers).join(QLatin1Char('|')).toStdString();
}

// A fresh home and a window start: no error, and the Libraries entry lists the cache's
// libraries in their managed folder, each by its file name.
TEST_F(LibraryCacheInstall, AFreshStartListsTheCachesLibraries)
{
  WriteList({Entry(QStringLiteral("passives")), Entry(QStringLiteral("headers"))});
  cMessageAnswers answers;
  cControlPanel* panel = Start();
  EXPECT_TRUE(ErrorsShown(answers).isEmpty()) << ErrorsShown(answers).join(QLatin1Char('|')).toStdString();
  QStringList names =
      LibrariesEntry(panel, {QStringLiteral("Managed Libraries"), QStringLiteral("Kelvo Starter Libraries")});
  names.sort();
  EXPECT_EQ(names, (QStringList{QStringLiteral("headers.lbr"), QStringLiteral("passives.lbr")}));
}

// A part to place from the cache: the device as ADD names it, the footprint its board
// element must show, and where it goes on the sheet.
struct tPlacement {
  const char* add;
  const char* name;
  const char* package;
};

// A new schematic of a fresh home places the parts by ADD from the libraries the start
// installed; BOARD makes the board of it, whose elements are the parts' footprints.
// Pictures of both windows, under the program's style sheet.
void PlaceAndMakeBoard(const QString& folder, const std::vector<tPlacement>& parts, const QString& shots)
{
  const tApplicationSheet sheet;
  FileDialogContextHandler contexts;
  cMessageAnswers answers;
  const QString schematicPath = folder + QStringLiteral("/first.sch");
  cEditorWindow* schematic = OpenFileEditorWindow(schematicPath);
  ASSERT_NE(schematic, nullptr);
  schematic->resize(1000, 700);
  schematic->show();
  TypeCommandLine(schematic, QStringLiteral("GRID INCH 0.1;"));
  double x = 1;
  for (const tPlacement& part : parts) {
    TypeCommandLine(schematic, QStringLiteral("ADD %1 '%2' (%3 2);").arg(QLatin1String(part.add), QLatin1String(part.name)).arg(x));
    schematic->EndCommand(true);
    x += 1;
  }
  EXPECT_TRUE(ErrorsShown(answers).isEmpty()) << ErrorsShown(answers).join(QLatin1Char('|')).toStdString();
  const oSchematic* drawn = schematic->GetDrawing()->GetSchematic();
  ASSERT_NE(drawn, nullptr);
  QStringList placed;
  for (cObjectListIterator it(const_cast<cObjectList&>(drawn->GetParts())); oAny* object = it.Current(); it.Next())
    placed << object->GetName();
  placed.sort();
  QStringList wanted;
  for (const tPlacement& part : parts)
    wanted << QLatin1String(part.name);
  wanted.sort();
  EXPECT_EQ(placed, wanted);
  TypeCommandLine(schematic, QStringLiteral("WINDOW FIT;"));
  const QImage schematicShot = SettledScreenshot(schematic, shots + QStringLiteral("_schematic"));
  EXPECT_GT(CountInk(schematicShot), 0);

  answers.Clear();
  TypeCommandLine(schematic, QStringLiteral("BOARD;"));
  auto* board = qobject_cast<cEditorWindow*>(FindWindowForFile(folder + QStringLiteral("/first.brd"), false));
  ASSERT_NE(board, nullptr) << answers.Texts().join(QLatin1Char('|')).toStdString();
  EXPECT_TRUE(ErrorsShown(answers).isEmpty()) << ErrorsShown(answers).join(QLatin1Char('|')).toStdString();
  const oBoard* made = board->GetDrawing()->GetBoard();
  ASSERT_NE(made, nullptr);
  QMap<QString, QString> packages;
  for (cObjectListIterator it(const_cast<cObjectList&>(made->GetElements())); oAny* object = it.Current(); it.Next()) {
    const auto* element = static_cast<const oElement*>(object);
    packages.insert(element->GetName(), element->GetPackage() ? element->GetPackage()->GetName() : QString());
  }
  QMap<QString, QString> expected;
  for (const tPlacement& part : parts)
    expected.insert(QLatin1String(part.name), QLatin1String(part.package));
  EXPECT_EQ(packages, expected);
  board->resize(1000, 700);
  board->show();
  // On the board in a row, for the picture.
  TypeCommandLine(board, QStringLiteral("GRID MM;"));
  double at = 10;
  for (const tPlacement& part : parts) {
    TypeCommandLine(board, QStringLiteral("MOVE %1 (%2 20);").arg(QLatin1String(part.name)).arg(at));
    board->EndCommand(true);
    at += 15;
  }
  TypeCommandLine(board, QStringLiteral("WINDOW (0 5) (%1 35);").arg(at));
  const QImage boardShot = SettledScreenshot(board, shots + QStringLiteral("_board"));
  EXPECT_GT(CountInk(boardShot), 0);
}

// The mechanics on the small cache of the tests' data.
TEST_F(LibraryCacheInstall, AddPlacesTheCachesPartsAndBoardTheirPackages)
{
  ASSERT_TRUE(WriteFileBytes(Cache() + QStringLiteral("/design.lbr"),
                         ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/design.lbr"))));
  QJsonObject entry = Entry(QStringLiteral("design"));
  QFile::remove(Cache() + QStringLiteral("/design.lbr"));
  ASSERT_TRUE(WriteFileBytes(Cache() + QStringLiteral("/design.lbr"),
                         ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/design.lbr"))));
  WriteList({entry});
  cMessageAnswers answers;
  Start();
  ASSERT_TRUE(ErrorsShown(answers).isEmpty());
  QTemporaryDir work;
  PlaceAndMakeBoard(work.path(), {{"R0805@design", "R1", "R0805"}, {"BC547@design", "Q1", "TO92"}},
                    QStringLiteral("library_cache_small"));
}

// The cache the installation brings, beside the executable.
class InstalledLibraryCache : public LibraryCacheInstall {
protected:
  void SetUp() override
  {
    LibraryCacheInstall::SetUp();
    SetLibraryCacheDirectory(InstalledPath(QStringLiteral("cache/lbr")));
    const QJsonDocument list = LoadLibraryCacheList();
    ASSERT_TRUE(list.isArray()) << "no library cache beside the executable";
    for (const QJsonValue& value : list.array())
      entries << value.toObject();
    // Their copies go with the test's own.
    for (const QJsonObject& entry : entries)
      settings->urns << MakeLibraryUrn(entry.value(QStringLiteral("id")).toString());
  }
  QList<QJsonObject> entries;
};

// A fresh home and a window start: no error, every library of the installation's cache
// is a managed copy as the cache has it, and the Libraries entry lists each in the
// cache's managed folder.
TEST_F(InstalledLibraryCache, AFreshStartInstallsAndListsEveryLibrary)
{
  ASSERT_FALSE(entries.isEmpty());
  cMessageAnswers answers;
  cControlPanel* panel = Start();
  EXPECT_TRUE(ErrorsShown(answers).isEmpty()) << ErrorsShown(answers).join(QLatin1Char('|')).toStdString();
  EXPECT_TRUE(IsLibraryCacheInstalled());
  QMap<QString, QStringList> byFolder;
  for (const QJsonObject& entry : entries) {
    ASSERT_TRUE(IsValidCacheEntry(entry));
    const QString name = entry.value(QStringLiteral("name")).toString();
    SCOPED_TRACE(name.toStdString());
    const QString urn = MakeLibraryUrn(entry.value(QStringLiteral("id")).toString());
    const int number = FindManagedRecordIndex(urn);
    ASSERT_GT(number, 0);
    EXPECT_EQ(settings->Get(number, "version"), QString::number(entry.value(QStringLiteral("version")).toInt()));
    EXPECT_EQ(ReadFileBytes(settings->Get(number, "path")),
              ReadFileBytes(InstalledPath(QStringLiteral("cache/lbr/%1.lbr").arg(name))));
    byFolder[entry.value(QStringLiteral("hub_name")).toString()] << name + QStringLiteral(".lbr");
  }
  EXPECT_EQ(ReadFileBytes(GetManagedLibraryDirectory() + QStringLiteral("/DESCRIPTION")),
            ReadFileBytes(InstalledPath(QStringLiteral("cache/lbr/DESCRIPTION"))));
  for (auto folder = byFolder.begin(); folder != byFolder.end(); ++folder) {
    QStringList shown = LibrariesEntry(panel, {QStringLiteral("Managed Libraries"), folder.key()});
    shown.sort(Qt::CaseInsensitive);
    folder.value().sort(Qt::CaseInsensitive);
    EXPECT_EQ(shown, folder.value());
  }
  const tApplicationSheet sheet;
  const QImage shot = SettledScreenshot(panel, QStringLiteral("library_cache_control_panel_libraries"));
  EXPECT_GT(CountInk(shot), 0);
}

// What a new user's first design takes from the cache: a resistor, an LED, a SOIC-8
// op-amp and a pin header, by the names the cache's libraries give them, and the
// footprints the board then holds.
const std::vector<tPlacement> starterParts = {
    {"RR0805@kelvo-passives", "R1", "R0805"},
    {"LEDLED0805@kelvo-discretes", "LED1", "LED0805"},
    {"LM358SOIC-8@kelvo-ics", "IC1", "SOIC-8"},
    {"HEADER-1X04-2.54@kelvo-connectors", "J1", "HDR1X04-2.54"},
};

TEST_F(InstalledLibraryCache, AddAndBoardPlaceTheStarterParts)
{
  cMessageAnswers answers;
  Start();
  ASSERT_TRUE(ErrorsShown(answers).isEmpty()) << ErrorsShown(answers).join(QLatin1Char('|')).toStdString();
  QTemporaryDir work;
  PlaceAndMakeBoard(work.path(), starterParts, QStringLiteral("library_cache_first_design"));
}

// The op-amp's supply gate is added on request only. Left off the sheet, its power pins
// are fed by the supply symbols of their names from the cache's own supply library: the
// ERC finds no power pin without a supply, and the board ties pin 8 to VCC and pin 4 to
// VEE.
TEST_F(InstalledLibraryCache, AnOpAmpWithoutItsSupplyGateIsFedByTheSupplySymbols)
{
  tErcListReset reset;
  cMessageAnswers answers;
  Start();
  ASSERT_TRUE(ErrorsShown(answers).isEmpty()) << ErrorsShown(answers).join(QLatin1Char('|')).toStdString();
  QTemporaryDir work;
  FileDialogContextHandler contexts;
  cEditorWindow* schematic = OpenFileEditorWindow(work.path() + QStringLiteral("/opamp.sch"));
  ASSERT_NE(schematic, nullptr);
  TypeCommandLine(schematic, QStringLiteral("GRID INCH 0.1;"));
  // The two amplifiers, then one supply symbol of each name.
  for (const char* add : {"ADD LM358SOIC-8@kelvo-ics 'IC1' (1 2) (1 3);", "ADD VCC@kelvo-supply (3 2);",
                          "ADD VEE@kelvo-supply (3 1);"}) {
    TypeCommandLine(schematic, QLatin1String(add));
    schematic->EndCommand(true);
  }
  EXPECT_TRUE(ErrorsShown(answers).isEmpty()) << ErrorsShown(answers).join(QLatin1Char('|')).toStdString();
  TypeCommandLine(schematic, QStringLiteral("ERC;"));
  schematic->ProcessEvents();
  const cErcErrorHandler& list = cErcErrorHandler::Instance();
  QStringList power;
  const int findings = list.GetErrorCount(false);
  for (int i = 0; i < findings; ++i) {
    int code = 0, location = 0;
    const QString text = list.GetError(i)->GetText(code, location);
    if (text.contains(QLatin1String("POWER")))
      power << text;
  }
  EXPECT_GT(findings, 0) << "the ERC ran: the amplifiers' inputs are open";
  EXPECT_EQ(power, QStringList());

  answers.Clear();
  TypeCommandLine(schematic, QStringLiteral("BOARD;"));
  auto* board = qobject_cast<cEditorWindow*>(FindWindowForFile(work.path() + QStringLiteral("/opamp.brd"), false));
  ASSERT_NE(board, nullptr) << answers.Texts().join(QLatin1Char('|')).toStdString();
  // Each contact of the board's signals as "element.contact signal".
  QStringList ties;
  ForEachObject(board->GetDrawing()->GetBoard()->GetSignals(), [&](oAny* object) {
    const oSignal* signal = object->ToSignal();
    if (!signal)
      return;
    for (cObjectListIterator it(const_cast<cObjectList&>(signal->GetChildren())); oAny* child = it.Current(); it.Next())
      if (const oContactRef* ref = child->ToContactRef())
        ties << QStringLiteral("%1.%2 %3").arg(ref->GetElement()->GetName(), ref->GetContact()->GetName(), signal->GetName());
  });
  ties.sort();
  const QStringList fed = {QStringLiteral("IC1.4 VEE"), QStringLiteral("IC1.8 VCC")};
  EXPECT_EQ(ties, fed);
}

// The program itself, started from a copy of the installation with a cache of its own
// in a fresh home: the start installs the cache, or says that its list does not load,
// as the user sees it.
TEST(LibraryCacheStart, AWindowStartOfTheProgramInstallsTheCacheBesideIt)
{
  for (const bool list : {true, false}) {
    SCOPED_TRACE(list);
    QTemporaryDir program;
    ASSERT_TRUE(program.isValid());
    const cProcessResult copy =
        RunProcess(QStringLiteral("cp"), {QStringLiteral("-a"), InstalledProgramFolder() + QStringLiteral("/."), program.path()});
    ASSERT_EQ(copy.exitCode, 0) << copy.standardError.toStdString();
    const QString cache = program.path() + QStringLiteral("/cache/lbr");
    QDir(program.path() + QStringLiteral("/cache")).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(cache));
    ASSERT_TRUE(WriteFileBytes(cache + QStringLiteral("/starter.lbr"), FixtureLibrary()));
    ASSERT_TRUE(WriteFileBytes(cache + QStringLiteral("/DESCRIPTION"), "The starter libraries.\n"));
    if (list) {
      ASSERT_TRUE(WriteFileBytes(cache + QStringLiteral("/libraries.json"),
                             "[{\"id\": \"start-1\", \"name\": \"starter\", \"author\": \"Kelvo\", \"hub_id\": 7, "
                             "\"hub_name\": \"Kelvo Starter Libraries\", \"version\": 1, \"has_urns\": true}]"));
    }
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    cProcessOptions options;
    options.home = home.path();
    options.environment.insert(QStringLiteral("KELVODEVENVIRONMENT"), QString());
    const cProcessResult run = RunProcess(program.path() + QStringLiteral("/kelvo"), {}, [&] {
      options.environment.insert(QStringLiteral("KELVO_TEST_CLOSE_WINDOWS_MS"), QStringLiteral("0"));
      return options;
    }());
    ASSERT_TRUE(run.started);
    EXPECT_FALSE(run.timedOut);
    EXPECT_FALSE(run.crashed);
    EXPECT_EQ(run.exitCode, 0);
    const QString said = SaidByRun(run);
    EXPECT_EQ(said.contains(QStringLiteral("Bundled library JSON can not be loaded.")), !list) << said.toStdString();
    const QString managed = home.path() + QStringLiteral("/data/Kelvo/lbr");
    EXPECT_EQ(ReadFileBytes(managed + QStringLiteral("/velm.kelvo_library_start-1/starter.lbr")),
              list ? FixtureLibrary() : QByteArray("<missing>"));
    const QByteArray records = ReadFileBytes(managed + QStringLiteral("/libraries.rc"));
    EXPECT_EQ(records.contains("Lbr.Managed.1.urn = \"urn:velm.kelvo:library:start-1\""), list) << records.toStdString();
    const QByteArray settings =
        ReadFileBytes(home.path() + QStringLiteral("/data/Kelvo/settings/") + GetVersionString() + QStringLiteral("/kelvorc"));
    EXPECT_EQ(settings.contains(QStringLiteral("Lbr.ManagedCacheInstalled.%1 = \"1\"").arg(GetVersionString()).toUtf8()), list)
        << settings.toStdString();
  }
}

// The program as built, a window start in a fresh home: nothing said but the window it
// opened, and every library of the installation's cache a managed copy in the home.
TEST(InstalledLibraryCacheStart, AWindowStartInAFreshHomeSaysNothingAndInstallsTheCache)
{
  const QJsonDocument list =
      QJsonDocument::fromJson(ReadFileBytes(InstalledPath(QStringLiteral("cache/lbr/libraries.json"))));
  ASSERT_TRUE(list.isArray() && !list.array().isEmpty());
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  cProcessOptions options;
  options.home = home.path();
  options.environment.insert(QStringLiteral("KELVODEVENVIRONMENT"), QString());
  const cProcessResult run = RunKelvo({}, options);
  ASSERT_TRUE(run.started);
  EXPECT_FALSE(run.timedOut);
  EXPECT_FALSE(run.crashed);
  EXPECT_EQ(run.exitCode, 0);
  const QString said = SaidByRun(run);
  EXPECT_FALSE(said.contains(QStringLiteral("Bundled"))) << said.toStdString();
  EXPECT_FALSE(said.contains(QStringLiteral("[Ok]"))) << "a message box: " << said.toStdString();
  const QString managed = home.path() + QStringLiteral("/data/Kelvo/lbr/");
  for (const QJsonValue& value : list.array()) {
    const QJsonObject entry = value.toObject();
    const QString name = entry.value(QStringLiteral("name")).toString();
    SCOPED_TRACE(name.toStdString());
    const QString urn = MakeLibraryUrn(entry.value(QStringLiteral("id")).toString());
    EXPECT_EQ(ReadFileBytes(managed + UrnToFolderName(urn) + QLatin1Char('/') + name + QStringLiteral(".lbr")),
              ReadFileBytes(InstalledPath(QStringLiteral("cache/lbr/%1.lbr").arg(name))));
  }
}

}  // namespace LibraryCacheInstallTest
