/*
 * Tests the lookup, loading and use of the icon objects with flat coloured squares in place of
 * real drawings, so that one pixel tells which file an icon drew. The loading test writes a whole
 * folder of such squares, records through a hook what the loader hands on, and then reads colours
 * back from the shared icon objects. Those objects, the hook and the count of missing files belong
 * to the whole process, so a test that changes one affects those after it. The remaining tests
 * compare command records with the icon objects and the built folder with the source tree.
 */
#include "controls/iconset.h"
#include "commands/commands.h"
#include "file_contents.h"
#include "log_capture.h"
#include "process_runner.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

namespace IconSetTest {
// A square of one colour, so that a test sees which file an icon drew.
QByteArray Square(const char* colour)
{
  // The first piece is a QByteArray so that + joins bytes; two bare char pointers could not be
  // added. The colour goes in unchanged and must be a valid SVG colour such as "#FF0000".
  return QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\">"
                    "<rect width=\"16\" height=\"16\" fill=\"") +
         colour + "\"/></svg>";
}

// Every file of the set, normal pictures blue and the others red.
std::vector<QString> AllFileNames()
{
  // The names are grouped by kind, not sorted, so a sorted order seen later in the loading test
  // comes from the loader and not from here.
  std::vector<QString> names;
  for (const QString& key : GetSvgIconKeys())
    names.push_back(key + QStringLiteral(".svg"));
  for (const char* key : {"AlignBottom", "AlignHorizontal", "AlignLeft", "AlignRight", "AlignTop", "AlignVertical",
                          "Back", "DistributeHorizontal", "DistributeVertical", "Forward", "Go", "Modified", "Redo",
                          "SheetNew", "SheetRemove", "Stop", "Undo"})
    names.push_back(QString::fromLatin1(key) + QStringLiteral("_D.svg"));
  names.push_back(QStringLiteral("Annotation_A.svg"));
  names.push_back(QStringLiteral("Annotation_S.svg"));
  return names;
}

// Writes the whole set except one file. The folder must end in a slash, since the names are
// appended directly. It returns void because the ASSERT macros leave the function with a bare
// return.
void WriteIconFolder(const QString& folder, const QString& except)
{
  ASSERT_TRUE(QDir().mkpath(folder));
  for (const QString& name : AllFileNames())
    if (name != except) {
      // Only the variants have an underscore in their names: Undo.svg becomes blue and Undo_D.svg
      // red.
      ASSERT_TRUE(WriteFileBytes(folder + name, Square(name.contains(QLatin1Char('_')) ? "#FF0000" : "#0000FF")));
    }
}

// Reads the middle of a 16 by 16 picture, well away from blended edges. An icon that yields no
// picture gives an invalid colour, which equals none of the expected ones.
QColor Centre(const QIcon& icon, QIcon::Mode mode)
{
  const QImage image = icon.pixmap(QSize(16, 16), mode).toImage();
  return image.isNull() ? QColor() : image.pixelColor(8, 8);
}
}  // namespace IconSetTest

using namespace IconSetTest;

TEST(SvgIconSet, OneObjectPerKeyInTheByteOrderOfTheFileNames)
{
  const QStringList keys = GetSvgIconKeys();
  ASSERT_EQ(keys.size(), SvgIconKeyCount);
  // The names are compared as bytes, so capitals sort before small letters: PinVisiblePin.svg
  // comes before Pinswap.svg, as 'V' is 0x56 and 's' is 0x73. A locale-aware sort could order them
  // differently.
  for (int i = 1; i < keys.size(); ++i)
    EXPECT_LT((keys[i - 1] + QStringLiteral(".svg")).toLatin1(), (keys[i] + QStringLiteral(".svg")).toLatin1())
        << keys[i].toStdString();
  EXPECT_EQ(std::set<QString>(keys.begin(), keys.end()).size(), keys.size());
  // Two keys sharing one object would make this set smaller than the list. A single null would not
  // change the size, which is why null is looked for separately.
  std::set<const QIcon*> objects;
  for (const QString& key : keys)
    objects.insert(FindSvgIcon(key));
  EXPECT_EQ(objects.size(), keys.size());
  EXPECT_EQ(objects.count(nullptr), 0u);

  EXPECT_EQ(FindSvgIcon(QStringLiteral("ZoomSelect")), &SvgIcons::ZoomSelect);
  EXPECT_EQ(&GetSvgIcon(QStringLiteral("FileOpen")), &SvgIcons::FileOpen);
  // Names that are no keys: the old file names of the text window among them.
  for (const char* text : {"Open", "Save", "zoomselect", "Undo_D", ""}) {
    // For an unknown name the one lookup returns a null pointer, the other a reference to an empty
    // icon. Case counts, and a file name such as Undo_D is not a key.
    EXPECT_EQ(FindSvgIcon(QString::fromLatin1(text)), nullptr) << text;
    EXPECT_TRUE(GetSvgIcon(QString::fromLatin1(text)).isNull()) << text;
  }
}

TEST(SvgIconSet, AddingAFileGivesThatModeItsPicture)
{
  QTemporaryDir folder;
  const QString normal = folder.filePath(QStringLiteral("n.svg"));
  const QString other = folder.filePath(QStringLiteral("o.svg"));
  ASSERT_TRUE(WriteFileBytes(normal, Square("#0000FF")));
  ASSERT_TRUE(WriteFileBytes(other, Square("#FF0000")));
  // The count covers the whole run, so the test compares it with its value at the start rather
  // than with 0.
  const int missing = GetMissingSvgIconCount();
  struct Case {
    int mode;
  };
  for (const Case c : {Case{QIcon::Disabled}, Case{QIcon::Active}, Case{QIcon::Selected}}) {
    QIcon icon;
    cLogCapture log;
    // Mode 0 is QIcon::Normal. The checks below show that adding the second file neither replaces
    // this picture nor is ignored.
    AddSvgIconFile(icon, normal, 0);
    AddSvgIconFile(icon, other, c.mode);
    EXPECT_TRUE(log.Warnings().isEmpty());
    EXPECT_EQ(Centre(icon, QIcon::Normal), QColor(0, 0, 255)) << c.mode;
    EXPECT_EQ(Centre(icon, QIcon::Mode(c.mode)), QColor(255, 0, 0)) << c.mode;
    // Any size: the picture scales.
    EXPECT_EQ(icon.pixmap(QSize(48, 48)).size(), QSize(48, 48));
  }
  EXPECT_EQ(GetMissingSvgIconCount(), missing);
}

// The only test of this program that meets a missing file, so the run's count starts
// at 0 here.
TEST(SvgIconSet, LoadsAllFilesInByteOrderAndAMissingDisabledPictureIsDerived)
{
  ASSERT_EQ(GetMissingSvgIconCount(), 0);
  QTemporaryDir program;
  // Spelled just as the loader builds it, since the warning and the paths handed to the hook are
  // compared as text.
  const QString folder = program.path() + QStringLiteral("/bin/icons/");
  WriteIconFolder(folder, QStringLiteral("Undo_D.svg"));

  std::vector<std::pair<QString, int>> handed;
  // The lambda holds a reference to the local vector, so the previous hook is put back straight
  // after loading, before any check can leave the test.
  const cSvgIconFileHook previous =
    SetSvgIconFileHook([&handed](const QString& path, int mode) { handed.emplace_back(path, mode); });
  cLogCapture log;
  const bool complete = LoadSvgIcons(program.path());
  SetSvgIconFileHook(previous);

  EXPECT_FALSE(complete);
  EXPECT_EQ(GetMissingSvgIconCount(), 1);
  EXPECT_EQ(log.Warnings(), QStringList{QStringLiteral("Missing SVG icon: ") + folder + QStringLiteral("Undo_D.svg")});

  // The hook is called for the absent file too: the count is that of the full set although one
  // file was never written.
  ASSERT_EQ(handed.size(), size_t(SvgIconFileCount));
  // Indexed by QIcon::Mode: Normal 0, Disabled 1, Active 2, Selected 3. The range is asserted
  // before each use as an index.
  int modes[4] = {};
  for (size_t i = 0; i < handed.size(); ++i) {
    EXPECT_TRUE(handed[i].first.startsWith(folder));
    if (i > 0) {
      EXPECT_LT(handed[i - 1].first.toLatin1(), handed[i].first.toLatin1()) << handed[i].first.toStdString();
    }
    ASSERT_GE(handed[i].second, 0);
    ASSERT_LE(handed[i].second, 3);
    ++modes[handed[i].second];
  }
  EXPECT_EQ(modes[QIcon::Normal], SvgIconKeyCount);
  // Includes the missing Undo_D.svg, since it was handed over like the rest.
  EXPECT_EQ(modes[QIcon::Disabled], 17);
  EXPECT_EQ(modes[QIcon::Active], 1);
  EXPECT_EQ(modes[QIcon::Selected], 1);
  const auto position = [&](const char* name) {
    for (size_t i = 0; i < handed.size(); ++i)
      if (handed[i].first == folder + QString::fromLatin1(name))
        return int(i);
    return -1;
  };
  // '_' is 0x5F and 'D' is 0x44, so Undo_D.svg follows UndoDelimiter.svg; '.' is 0x2E, which puts
  // Undo.svg before both.
  EXPECT_GT(position("Undo_D.svg"), position("UndoDelimiter.svg"));
  EXPECT_EQ(position("UndoDelimiter.svg"), position("Undo.svg") + 1);
  EXPECT_EQ(handed[size_t(position("Annotation_A.svg"))].second, int(QIcon::Active));
  EXPECT_EQ(handed[size_t(position("Annotation_S.svg"))].second, int(QIcon::Selected));

  // Undo draws its own picture and a disabled look made from it; Redo has its own.
  EXPECT_EQ(Centre(SvgIcons::Undo, QIcon::Normal), QColor(0, 0, 255));
  // With no file for this mode, QIcon makes the disabled look from the normal picture. The exact
  // colour depends on the style, so the test only asks for a valid one that is neither the blue of
  // the file nor the red of a "_D" file.
  const QColor derived = Centre(SvgIcons::Undo, QIcon::Disabled);
  EXPECT_TRUE(derived.isValid());
  EXPECT_NE(derived, QColor(0, 0, 255));
  EXPECT_NE(derived, QColor(255, 0, 0));
  EXPECT_EQ(Centre(SvgIcons::Redo, QIcon::Disabled), QColor(255, 0, 0));
  EXPECT_EQ(Centre(SvgIcons::Annotation, QIcon::Selected), QColor(255, 0, 0));
  EXPECT_EQ(Centre(SvgIcons::ZoomSelect, QIcon::Normal), QColor(0, 0, 255));
  EXPECT_EQ(Centre(GetSvgIcon(QStringLiteral("ZoomSelect")), QIcon::Normal), QColor(0, 0, 255));
}

TEST(SvgIconSet, CommandsReferToTheIconObjects)
{
  struct Case {
    const char* command;
    const QIcon* icon;
  };
  const Case cases[] = {
    {"Line", &SvgIcons::Wire},       {"Wire", &SvgIcons::Wire},       {"Reposition", &SvgIcons::Smash},
    {"Smash", &SvgIcons::Smash},     {"Align", &SvgIcons::AlignLeft}, {"Miter", &SvgIcons::MiterStraight},
    {"Vprobe", &SvgIcons::SimVoltageProbeGry}, {"Undo", &SvgIcons::Undo}, {"Assign", nullptr},
    {"Open", nullptr},               {"Write", nullptr},              {"Halcynlink", nullptr},
  };
  for (const Case& c : cases) {
    // Goes from name to code to record; the name is then compared, so that a code leading to
    // another command's record does not pass.
    const cCommandTableEntry* record = FindCommandByCode(GetCommandCode(QString::fromLatin1(c.command)));
    ASSERT_NE(record, nullptr) << c.command;
    ASSERT_EQ(record->GetName(), QString::fromLatin1(c.command));
    // Compares addresses, not pictures, so it holds whether or not icons have been loaded. Several
    // commands may share one object, as Line and Wire do.
    EXPECT_EQ(record->icon, c.icon) << c.command;
    EXPECT_EQ(record->HasIcon(), c.icon != nullptr) << c.command;
  }
  EXPECT_FALSE(CommandTable[0].HasIcon()) << "the record of ;";
  int withIcon = 0;
  int records = 0;
  // The table ends with a record whose name is null, and CommandTableSize does not count that one.
  for (const cCommandTableEntry* record = CommandTable; record->name; ++record, ++records)
    withIcon += record->HasIcon() ? 1 : 0;
  EXPECT_EQ(records, CommandTableSize);
  // A fixed total: giving a command an icon, or taking one away, means changing this number too.
  EXPECT_EQ(withIcon, 104);
}

TEST(SvgIconSet, TheBuildPutsTheIconFolderBesideTheProgram)
{
  const QString folder = QFileInfo(KelvoBinary()).absolutePath() + QStringLiteral("/bin/icons/");
  EXPECT_TRUE(QFileInfo(folder).isDir()) << folder.toStdString();
  const QStringList sources =
    QDir(QStringLiteral(KELVO_SOURCE_ROOT "/resources/icons")).entryList({QStringLiteral("*.svg")}, QDir::Files);
  // Runs from the source tree to the built folder only, so an extra file beside the program is not
  // reported here.
  for (const QString& name : sources)
    EXPECT_EQ(ReadFileBytes(folder + name),
              ReadFileBytes(QStringLiteral(KELVO_SOURCE_ROOT "/resources/icons/") + name))
        << name.toStdString();
}
