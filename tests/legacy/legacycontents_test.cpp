/*
 * Builds small older libraries, boards and schematics in a temporary directory and reads them back
 * through the table-of-contents reader. A library specification is turned into a file, Put()
 * writes it, and ReadLegacyLibraryContents() or ScanLibraryFile() fills a library entry, which the
 * tests flatten into text to compare. The reading must stay silent, so the fixture's message
 * collector is checked for being empty. Whether technologies are listed is a setting shared by the
 * whole process, which the fixture puts back after each test.
 */
#include "legacy/legacyconv.h"
#include "legacy/recordlayouts.h"
#include "legacy/updatereport.h"
#include "drawingfixtures.h"
#include "legacyfixtures.h"
#include "libraryfixtures.h"

#include "library/lbrtoc.h"
#include "message_answers.h"
#include "model/scanfile.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace Update60Functions {
namespace {

using namespace libraryfixtures;

// Packages DIL8 (pads), SO8 (smds), MIX (both) and BARE (neither); device set OP*
// with the devices N (DIL8; technologies '' and L with the attributes MF and TOL) and
// D (SO8, named '', without technologies), and device set LED with one device without
// a package.
tLibrarySpec ContentsLibrary()
{
  tLibrarySpec spec;
  spec.name = "amps";
  spec.description = "Amplifiers";
  // Devices refer to packages by position starting at 1, so the order of these four matters: 1 is
  // DIL8 and 2 is SO8.
  spec.packages.push_back({"DIL8", "Dual in line", [](cLegacyFileWriter& w) { AddPad(w, "1"); }});
  spec.packages.push_back({"SO8", "", [](cLegacyFileWriter& w) { AddSmd(w, "1"); }});
  spec.packages.push_back({"MIX", "", [](cLegacyFileWriter& w) {
                             AddSmd(w, "1");
                             AddPad(w, "2");
                           }});
  spec.packages.push_back({"BARE", "", {}});
  spec.symbols.push_back(SymbolOfPins("OPAMP", 3));
  tDeviceSetSpec set;
  set.name = "OP*";
  set.description = "Amplifier";
  set.gates = {{"A", 1, 0, 0, 0, 0}};
  // The names after \x01 are matched in order by the values that follow each \x04 and its
  // technology name, so '' gets MF=TI, TOL=5% and L gets MF=NS, TOL=1%. The literals are split
  // before the digits because a hex escape takes in every hex digit behind it: "\x025" would be
  // one character.
  set.devices.push_back({"N", 1, QByteArray("\x01MF\x01TOL\x04\x03TI\x02" "5%\x04L\x03NS\x02" "1%"), {0x11}, 0});
  set.devices.push_back({"''", 2, QByteArray(), {0x11}, 0});
  spec.deviceSets.push_back(set);
  tDeviceSetSpec led;
  led.name = "LED";
  led.gates = {{"G", 1, 0, 0, 0, 0}};
  // Package number 0 stands for no package; Devices() shows it as "-".
  led.devices.push_back({"", 0, QByteArray(), {}, 0});
  spec.deviceSets.push_back(led);
  return spec;
}

// An entry of a private table, with technologies listed as asked and the option put
// back afterwards.
class LegacyContentsTest : public ::testing::Test {
protected:
  // The setting is written through a returned reference and outlives the test, so a case that
  // switched it off would change what later tests read.
  void TearDown() override { ListTechnologies() = true; }

  // Writes the file and returns its path. A failed write is recorded with EXPECT because ASSERT
  // cannot be used in a function that returns a value; the path is returned all the same.
  QString Put(const char* name, const cLegacyFileWriter& writer)
  {
    const QString path = dir.filePath(QLatin1String(name));
    EXPECT_TRUE(writer.Write(path));
    return path;
  }

  // "set/device@package:technology{attributes}" of every device entry, in order.
  static QStringList Devices(const cLbrTocLibrary& library)
  {
    QStringList list;
    for (const tTocDeviceSet* set : library.deviceSets)
      for (const tTocDevice* device : set->devices) {
        QStringList attributes;
        for (auto it = device->attributes.constBegin(); it != device->attributes.constEnd(); ++it)
          attributes << it.key() + QLatin1Char('=') + it.value();
        // Sorted so that the text does not depend on the order in which the container hands out
        // its attributes.
        attributes.sort();
        // A null technology is spelled out because it would otherwise look the same as an empty
        // one. All five values go into one arg() call, so a percent sign in a value such as "5%"
        // is not taken for a placeholder.
        list << QStringLiteral("%1/%2@%3:%4{%5}")
                    .arg(set->name, device->variantName, device->package ? device->package->name : QStringLiteral("-"),
                         device->technology.isNull() ? QStringLiteral("null") : device->technology,
                         attributes.join(QLatin1Char(',')));
      }
    return list;
  }

  QTemporaryDir dir;
  cMessageAnswers messages;
  // Declared before entry, which is given its address: members are built in this order and
  // destroyed in reverse.
  cLbrToc toc;
  cLbrTocLibrary entry{&toc, cLibraryUniqueIdentifier(QStringLiteral("/libs/amps.lbr")), false};
};

// The same file is read with the option off and on. Off, each device gives one entry with a null
// technology and no attributes, three in all; on, N splits into '' and L, which makes four.
TEST_F(LegacyContentsTest, TheTableOfContentsOfAnOlderLibrary)
{
  const QString path = Put("amps.lbr", LibraryFile(ContentsLibrary()));
  const struct {
    const char* kind;
    bool listTechnologies;
    QStringList devices;
  } cases[] = {
    {"technologies not listed", false, {"OP*/N@DIL8:null{}", "OP*/@SO8:null{}", "LED/@-:null{}"}},
    {"technologies listed",
     true,
     {"OP*/N@DIL8:{MF=TI,TOL=5%}", "OP*/N@DIL8:L{MF=NS,TOL=1%}", "OP*/@SO8:{}", "LED/@-:{}"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    // A new entry for each case, so that nothing read in the first pass is counted in the second.
    cLbrTocLibrary library(&toc, cLibraryUniqueIdentifier(path), false);
    ListTechnologies() = c.listTechnologies;
    ASSERT_TRUE(ReadLegacyLibraryContents(path, library));
    EXPECT_EQ(library.description, QStringLiteral("Amplifiers"));
    EXPECT_EQ(Devices(library).join(QLatin1Char(' ')).toStdString(), c.devices.join(QLatin1Char(' ')).toStdString());
    ASSERT_EQ(library.packages.size(), 4);
    // The two flags are independent: MIX sets both and BARE neither.
    const struct {
      const char* name;
      bool pads, smds;
    } packages[] = {{"DIL8", true, false}, {"SO8", false, true}, {"MIX", true, true}, {"BARE", false, false}};
    for (const auto& p : packages) {
      const tTocPackage* package = library.FindPackageRecord(QLatin1String(p.name));
      ASSERT_NE(package, nullptr) << p.name;
      EXPECT_EQ(package->hasPads, p.pads) << p.name;
      EXPECT_EQ(package->hasSmds, p.smds) << p.name;
    }
    EXPECT_EQ(library.FindPackageRecord(QStringLiteral("DIL8"))->description, QStringLiteral("Dual in line"));
    ASSERT_EQ(library.deviceSets.size(), 2);
    EXPECT_EQ(library.deviceSets[0]->description, QStringLiteral("Amplifier"));
    // Device names and technologies: '' is the empty text, never the null one.
    EXPECT_FALSE(library.deviceSets[0]->devices.back()->variantName.isNull());
  }
  EXPECT_TRUE(messages.Texts().isEmpty());
}

TEST_F(LegacyContentsTest, DescriptionsAndWhatIsNotALibrary)
{
  tLibrarySpec undescribed = ContentsLibrary();
  undescribed.description.clear();
  tLibrarySpec withoutPackages = ContentsLibrary();
  // The device sets go as well, because their devices would otherwise number packages that are not
  // there.
  withoutPackages.packageList = false;
  withoutPackages.deviceSets.clear();
  cLegacyFileWriter damaged = LibraryFile(ContentsLibrary());
  // The count in the header is changed after the records were laid down, so it disagrees with
  // them.
  damaged.SetHeaderCount(3);
  const struct {
    const char* kind;
    const char* name;
    std::function<cLegacyFileWriter()> file;
    bool read;
    // Null here means that no description may be found, which differs from the empty text of a
    // library that has none.
    const char* description;
  } cases[] = {
    {"a described library", "amps.lbr", [] { return LibraryFile(ContentsLibrary()); }, true, "Amplifiers"},
    {"a package list without description", "bare.lbr", [&] { return LibraryFile(undescribed); }, true, ""},
    {"a library without a package list", "nopackages.lbr", [&] { return LibraryFile(withoutPackages); }, true, ""},
    {"a damaged library", "damaged.lbr", [&] { return damaged; }, false, nullptr},
    {"a board", "board.brd", [] { return legacyfixtures::BoardFile(); }, false, nullptr},
    {"a schematic", "plan.sch", [] { return legacyfixtures::SchematicFile(); }, false, nullptr},
    {"a board named as a library", "board.lbr", [] { return legacyfixtures::BoardFile(); }, false, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    const QString path = Put(c.name, c.file());
    const QString description = GetLegacyDrawingDescription(path);
    // Null and empty have to be told apart with isNull(), since Qt compares a null string equal to
    // an empty one.
    if (c.description) {
      EXPECT_FALSE(description.isNull());
      EXPECT_EQ(description, QLatin1String(c.description));
    } else {
      EXPECT_TRUE(description.isNull()) << description.toStdString();
    }
    cLbrTocLibrary library(&toc, cLibraryUniqueIdentifier(path), false);
    EXPECT_EQ(ReadLegacyLibraryContents(path, library), c.read);
    // A refused file must leave the entry empty, also when it is a damaged library and not another
    // kind of drawing.
    if (!c.read) {
      EXPECT_TRUE(library.packages.isEmpty());
      EXPECT_TRUE(library.deviceSets.isEmpty());
    }
    // No update report runs: nothing is shown.
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(ActiveUpdateReport(), nullptr);
  }
}

TEST_F(LegacyContentsTest, TheControlPanelAndTheLibraryManagerLookIntoOlderLibraries)
{
  tLibrarySpec spec = ContentsLibrary();
  // The description is stored with an entity, and ReadFileDescription() must return it as plain
  // text: "&amp;" becomes "&".
  spec.description = "Amplifiers &amp; more";
  const QString path = Put("amps.lbr", LibraryFile(spec));
  EXPECT_EQ(ReadFileDescription(path), QStringLiteral("Amplifiers & more"));
  // The entry was made for another path, so this also shows that the file read is the one passed
  // in.
  ASSERT_TRUE(ScanLibraryFile(path, entry));
  EXPECT_EQ(entry.packages.size(), 4);
  // Four because technologies are listed here: N twice, the '' device and LED.
  EXPECT_EQ(Devices(entry).size(), 4);
  // A file that cannot be opened is the file layer's to report.
  EXPECT_FALSE(ScanLibraryFile(dir.filePath(QStringLiteral("missing.lbr")), entry));
  EXPECT_TRUE(ReadFileDescription(dir.filePath(QStringLiteral("missing.lbr"))).isEmpty());
}

} // namespace
} // namespace Update60Functions
