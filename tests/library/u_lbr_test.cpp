// The ADD dialog's lookup by name over the libraries of the library folder, its
// selection getters, the shared instances, and libraries read again after a change.
#include "library/u_lbr.h"

#include "library/lbrtoc.h"
#include "dialogs/u_dialog.h"
#include "filelocation.h"
#include "UI/ControlPanel/u_panel.h"
#include "kelvorc.h"
#include "../application/window_cleanup.h"

#include "model/o_device.h"
#include "model/o_drawin.h"
#include "model/o_librar.h"
#include "model/o_macro.h"
#include "model/o_package3d.h"

#include "dialog_driver.h"
#include "file_contents.h"
#include "message_answers.h"
#include "scoped_environment.h"
#include "scoped_setting.h"
#include "library_table.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace DeviceDialogTest {

// Each test gets a library folder of its own in a temporary directory, with lib.lbr in it, and the
// settings point there. The counts the tests expect therefore depend only on what Install put in.
class DeviceDialog : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // A fatal failure in SetUp keeps the test body from running.
    ASSERT_TRUE(home.isValid());
    ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("libs")));
    Install(QStringLiteral("lib.lbr"));
  }
  QString Folder() const { return home.filePath(QStringLiteral("libs")); }
  void Install(const QString& name)
  {
    const QString target = Folder() + QLatin1Char('/') + name;
    ASSERT_TRUE(QFile::copy(QStringLiteral(KELVO_TEST_DATA_DIR "/commands/data/lib.lbr"), target));
    // A copied file takes over the permissions of its source, which may be read-only, and one test
    // rewrites the library.
    QFile(target).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    // Follows each copy, so that a library added in the middle of a test is known too.
    StartLibraryTable();
  }

  // Must stay the first member: the settings below use its path in their initialisers, and members
  // are initialised in the order they are declared.
  QTemporaryDir home;
  cScopedEnvironment kelvoHome{"KELVO_HOME", home.path()};
  cScopedSetting folders{QStringLiteral("Directories.Lbr"), home.filePath(QStringLiteral("libs"))};
  cScopedSetting system{"Directories.UseSystemDirs", "0"};
  cMessageAnswers answers;
};

TEST_F(DeviceDialog, LooksDevicesUpByPatternLibraryAndThreeDPackage)
{
  // The cases share one dialog and run in order. The one with an empty pattern relies on the case
  // two lines above the comment's next search: R@lib with a 3D package finds nothing and leaves R
  // in the search field, so @lib then finds R.
  const struct {
    const char* what;
    QString name;
    const char* package3d;
    int found;
    const char* device;  // the selection's full name when exactly one matched
    const char* selected3d;
  } cases[] = {
    // The only 3D package of a device shares its row and comes with it.
    {"the name in the library named by its base name", QStringLiteral("7400@lib"), "", 1, "7400", "X"},
    {"letters in any case", QStringLiteral("r@LIB"), "", 1, "R", ""},
    {"the library by its file name", QStringLiteral("NOPKG@lib.lbr"), "", 1, "NOPKG", ""},
    {"the library by its path", QStringLiteral("7400@") + QStringLiteral("%1/lib.lbr"), "", 1, "7400", "X"},
    {"no library of that name", QStringLiteral("7400@other"), "", 0, nullptr, nullptr},
    {"no device of that name", QStringLiteral("7401@lib"), "", 0, nullptr, nullptr},
    {"a name is whole, not a prefix", QStringLiteral("740@lib"), "", 0, nullptr, nullptr},
    {"a wildcard for one match", QStringLiteral("74*@lib"), "", 1, "7400", "X"},
    {"a wildcard for every device", QStringLiteral("*@lib"), "", 5, nullptr, nullptr},
    {"one letter wildcard", QStringLiteral("?@lib"), "", 1, "R", ""},
    {"with a 3D package of the device, in any case", QStringLiteral("7400@lib"), "x", 1, "7400", "X"},
    {"with a 3D package the device lacks", QStringLiteral("R@lib"), "X", 0, nullptr, nullptr},
    // A search of several or no matches leaves its pattern in the search field.
    {"an empty pattern takes the search field's", QStringLiteral("@lib"), "", 1, "R", ""},
    {"a library of no such name", QStringLiteral("7400@nosuch"), "", 0, nullptr, nullptr},
  };
  cDeviceDialog dialog(QStringLiteral("ADD"), true, true, false, true, false);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Only the case that names the library by its path has the marker. Calling arg on a text
    // without one would give a warning.
    const QString name = c.name.contains(QLatin1String("%1")) ? c.name.arg(Folder()) : c.name;
    EXPECT_EQ(dialog.SearchFor(name, false, QLatin1String(c.package3d)), c.found);
    // A value no device has, so the empty text expected later can only come from the getter.
    QString technology = QStringLiteral("unset");
    oPackage3d* package3d = nullptr;
    oDevice* device = dialog.GetSelectedDevice(&technology, &package3d);
    // With no match or several matches there is no selection, and the getter gives a null pointer.
    if (!c.device) {
      EXPECT_EQ(device, nullptr);
      continue;
    }
    ASSERT_TRUE(device);
    EXPECT_EQ(device->GetFullName(technology, false), QLatin1String(c.device));
    EXPECT_EQ(technology, QString());
    // A device without a 3D package gives a null pointer, which is compared as an empty name.
    EXPECT_EQ(package3d ? package3d->GetName() : QString(), QLatin1String(c.selected3d));
    EXPECT_EQ(dialog.GetSelectedPackage(nullptr), nullptr) << "a device dialog selects no footprints";
  }
}

TEST_F(DeviceDialog, LooksFootprintsUpInABoardDialog)
{
  // With false as the second argument the dialog is one for boards and looks up footprints. The
  // device name 7400 therefore finds nothing here, although it does in a schematic's dialog.
  cDeviceDialog dialog(QStringLiteral("ADD"), false, true, false, true, false);
  const struct {
    const char* name;
    const char* package3d;
    int found;
    const char* selected3d;
  } cases[] = {
    {"DIL14@lib", "", 1, "X"},  // its only 3D package shares its row
    {"dil14@lib", "X", 1, "X"},
    {"LOGO@lib", "X", 0, nullptr},
    {"*@lib", "", 2, nullptr},
    {"7400@lib", "", 0, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(dialog.SearchFor(QLatin1String(c.name), false, QLatin1String(c.package3d)), c.found);
    oPackage3d* package3d = nullptr;
    const oPackage* package = dialog.GetSelectedPackage(&package3d);
    // A footprint is selected only for exactly one match; the two found by the wildcard select
    // none.
    EXPECT_EQ(package != nullptr, c.found == 1);
    if (package)
      EXPECT_EQ(package3d ? package3d->GetName() : QString(), QLatin1String(c.selected3d));
    EXPECT_EQ(dialog.GetSelectedDevice(nullptr, nullptr), nullptr);
  }
}

TEST_F(DeviceDialog, OkTakesADeviceRowAndRefusesALibraryRow)
{
  cDeviceDialog dialog(QStringLiteral("ADD"), true, true, false, true, false);
  cModalDriver driver;
  bool openAfterRefusal = false;
  QStringList libraries;
  // Exec does not return while the dialog is open, so the steps are queued beforehand and run once
  // it is shown.
  driver.Queue([&](QWidget* shown) {
    QTreeWidget* tree = dialog.GetTree();
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
      libraries << tree->topLevelItem(i)->text(0);
    // The top rows are libraries. OK on such a row gives a message and leaves the dialog open.
    tree->setCurrentItem(tree->topLevelItem(0));
    ClickButton(shown, QStringLiteral("OK"));
    openAfterRefusal = shown->isVisible();
    // Devices lie below their library's row, so the search has to be recursive.
    tree->setCurrentItem(tree->findItems(QStringLiteral("NOPKG"), Qt::MatchExactly | Qt::MatchRecursive).value(0));
    ClickButton(shown, QStringLiteral("OK"));
  });
  EXPECT_TRUE(dialog.Exec());
  EXPECT_EQ(libraries, QStringList(QStringLiteral("lib")));
  EXPECT_TRUE(openAfterRefusal);
  // Only one message is expected, that of the first OK; the second one closes the dialog.
  EXPECT_EQ(answers.Texts(), QStringList(QStringLiteral("No valid assets have been selected. Footprints required.")));
  const oDevice* device = dialog.GetSelectedDevice(nullptr, nullptr);
  ASSERT_TRUE(device);
  EXPECT_EQ(device->GetDeviceSet()->GetName(), QStringLiteral("NOPKG"));
}

TEST_F(DeviceDialog, TheSameDeviceInTwoLibrariesMatchesTwice)
{
  Install(QStringLiteral("other.lbr"));
  cDeviceDialog dialog(QStringLiteral("ADD"), true, true, false, true, false);
  // Without a library after an @, all libraries are searched, and both copies hold a 7400.
  EXPECT_EQ(dialog.SearchFor(QStringLiteral("7400"), false, QString()), 2);
  EXPECT_EQ(dialog.GetSelectedDevice(nullptr, nullptr), nullptr) << "several matches select nothing";
  EXPECT_EQ(dialog.SearchFor(QStringLiteral("7400@other"), false, QString()), 1);
  const oDevice* device = dialog.GetSelectedDevice(nullptr, nullptr);
  ASSERT_TRUE(device);
  // The two devices have equal names, so only the file of the drawing tells which library was
  // taken.
  EXPECT_TRUE(device->GetOwnerDrawing()->GetFilePath().endsWith(QLatin1String("/other.lbr")));
}

TEST_F(DeviceDialog, ALibraryChangedOnDiskIsReadAgain)
{
  const QString path = Folder() + QStringLiteral("/lib.lbr");
  cDeviceDialog dialog(QStringLiteral("ADD"), true, true, false, true, false);
  // This search makes the dialog read the library, so the change that follows concerns data
  // already loaded.
  ASSERT_EQ(dialog.SearchFor(QStringLiteral("NOPKG@lib"), false, QString()), 1);
  ASSERT_TRUE(dialog.GetSelectedDevice(nullptr, nullptr));
  QString text = QString::fromUtf8(ReadFileBytes(path));
  text.replace(QStringLiteral("<deviceset name=\"NOPKG\">"), QStringLiteral("<deviceset name=\"NOPKG2\">"));
  ASSERT_TRUE(WriteFileBytes(path, text.toUtf8()));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  // The time is set ten seconds ahead, so that the change shows even where file times are coarse
  // and the test is fast. The file has to be open for this.
  ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(10), QFileDevice::FileModificationTime));
  file.close();
  EXPECT_EQ(dialog.SearchFor(QStringLiteral("NOPKG@lib"), false, QString()), 0);
  EXPECT_EQ(dialog.SearchFor(QStringLiteral("NOPKG2@lib"), false, QString()), 1);
  const oDevice* after = dialog.GetSelectedDevice(nullptr, nullptr);
  ASSERT_TRUE(after);
  EXPECT_EQ(after->GetDeviceSet()->GetName(), QStringLiteral("NOPKG2")) << "taken from the library as it is now";
}

// There is one shared dialog for boards and one for schematics. A further request gives the same
// dialog with the new title and the new parent, and a dialog that was deleted is made again when
// next asked for.
TEST_F(DeviceDialog, SharedInstancesKeepTheirKindAndFollowTheirWindow)
{
  auto first = std::make_unique<QWidget>();
  auto second = std::make_unique<QWidget>();
  // A QPointer turns null when its object is deleted, which lets the test see the end of the
  // dialog.
  QPointer<cDeviceDialog> board = GetBoardDeviceDialog(first.get(), QStringLiteral("ADD"));
  ASSERT_TRUE(board);
  EXPECT_FALSE(board->IsSchematic());
  // Changes the title, to show that the next request sets it again.
  board->setWindowTitle(QStringLiteral("REPLACE"));
  EXPECT_EQ(GetBoardDeviceDialog(second.get(), QStringLiteral("ADD")), board.data());
  EXPECT_EQ(board->windowTitle(), QStringLiteral("ADD"));
  EXPECT_EQ(board->parentWidget(), second.get());
  cDeviceDialog* schematic = GetSchematicDeviceDialog(first.get(), QStringLiteral("ADD"));
  EXPECT_NE(schematic, board.data());
  EXPECT_TRUE(schematic->IsSchematic());
  // The window the board dialog was last given takes it along when it goes.
  second.reset();
  EXPECT_TRUE(board.isNull());
  QPointer<cDeviceDialog> again = GetBoardDeviceDialog(first.get(), QStringLiteral("ADD"));
  EXPECT_TRUE(again);
  DeleteSharedDeviceDialogs();
  EXPECT_TRUE(again.isNull());
}

TEST_F(DeviceDialog, ThePanelTakesTheSharedInstancesAlongWhenItGoes)
{
  // Closes a panel left by earlier tests, so that Instance gives one this test may delete.
  CloseEditorWindowsAndPanel();
  cSettingsStore& librarySettings = GetDefaultSettingsStore();
  // Remembered and put back at the end, so that later tests keep the settings file they had before
  // the panel was made.
  const QString oldFile = librarySettings.GetFileName();
  cControlPanel* panel = cControlPanel::Instance();
  QPointer<cDeviceDialog> board = GetBoardDeviceDialog(panel, QStringLiteral("ADD"));
  auto owner = std::make_unique<QWidget>();
  // Parented elsewhere, so only the panel's own clean-up can delete it.
  QPointer<cDeviceDialog> schematic = GetSchematicDeviceDialog(owner.get(), QStringLiteral("ADD"));
  ASSERT_TRUE(board && schematic);
  delete panel;
  EXPECT_TRUE(board.isNull());
  EXPECT_TRUE(schematic.isNull());
  EXPECT_NE(GetSchematicDeviceDialog(owner.get(), QStringLiteral("ADD")), nullptr) << "made anew on the next use";
  DeleteSharedDeviceDialogs();
  librarySettings.SetFileName(oldFile);
}

TEST(SearchHelpText, OnlyTheDeviceTextTellsOfAttributes)
{
  const QString devices = SearchHelpText(true);
  const QString packages = SearchHelpText(false);
  EXPECT_TRUE(devices.contains(QStringLiteral("device names and descriptions")));
  EXPECT_TRUE(devices.contains(QStringLiteral("tolerance=5%")));
  EXPECT_TRUE(packages.contains(QStringLiteral("package names and descriptions")));
  EXPECT_FALSE(packages.contains(QStringLiteral("attribute"))) << "a board's dialog has no attribute field";
  // Stricter than the line before: the text for footprints may not mention devices anywhere.
  EXPECT_FALSE(packages.contains(QStringLiteral("device")));
}

TEST(PickLibrary, TakesTheOnlyLocationOrTheOnePickedFromBaseNamesAndIdentifiers)
{
  const cLibraryUniqueIdentifier first(QStringLiteral("/a/rcl.lbr"));
  // Has the same base name as the first, so only the identifier in brackets tells the two lines of
  // the list apart.
  const cLibraryUniqueIdentifier second(QStringLiteral("urn:adsk.eagle:library:7"), 3, 0, QStringLiteral("rcl"));
  // The result is 1 for a library chosen, 0 when there was nothing to choose from and -1 when the
  // user cancelled. In the last two cases chosen stays without an id.
  const struct {
    const char* what;
    QList<cLibraryUniqueIdentifier> locations;
    int pick;  // the line the user picks, -1 to cancel; unused without a list
    int result;
    QString chosen;
  } cases[] = {
    {"no location", {}, 0, 0, QString()},
    {"a single location without asking", {second}, 0, 1, second.GetId()},
    {"the second of two", {first, second}, 1, 1, second.GetId()},
    {"the first of two", {first, second}, 0, 1, first.GetId()},
    {"cancelled", {first, second}, -1, -1, QString()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    cModalDriver driver;
    QStringList lines;
    QString title, text;
    // A dialog is expected only for two or more locations. The count of handled dialogs below
    // confirms that none appeared for the others.
    if (c.locations.size() > 1) {
      driver.Queue([&](QWidget* modal) {
        auto* dialog = qobject_cast<cPromptListDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        title = dialog->windowTitle();
        auto* list = dialog->findChild<QListWidget*>();
        ASSERT_NE(list, nullptr);
        for (int i = 0; i < list->count(); ++i)
          lines << list->item(i)->text();
        if (c.pick < 0) {
          dialog->GetCancelButton()->click();
        } else {
          list->setCurrentRow(c.pick);
          dialog->GetOkButton()->click();
        }
      });
    }
    cLibraryUniqueIdentifier chosen;
    EXPECT_EQ(PickLibrary(c.locations, nullptr, QStringLiteral("Select Library"), QStringLiteral("Pick one."), chosen),
              c.result);
    EXPECT_EQ(chosen.GetId(), c.chosen);
    EXPECT_EQ(driver.Handled(), c.locations.size() > 1 ? 1 : 0);
    if (c.locations.size() > 1) {
      EXPECT_EQ(title, QStringLiteral("Select Library"));
      EXPECT_EQ(lines, (QStringList{QStringLiteral("rcl (/a/rcl.lbr)"), QStringLiteral("rcl (urn:adsk.eagle:library:7)")}));
    }
  }
}

} // namespace DeviceDialogTest
