// The search's patterns: a user's words as name and description expressions, the
// attribute pairs, and the tests a device, a description or a 3D package must pass.
#include "library/lbrtocmatch.h"

#include "library/devicetreeview.h"
#include "library/lbrtoc.h"

#include "add_dialog_libraries.h"
#include "dialog_driver.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QLabel>
#include <QRegularExpression>
#include <QString>

#include <algorithm>
#include <cstdio>

#include <gtest/gtest.h>

namespace LbrTocMatchTest {

// Of the characters tried here only ? and * are translated: ? becomes one non-blank, * a run of
// them that may be empty. The bar is passed on unescaped, so it keeps its meaning as an
// alternative in the finished expression, which the name test below relies on.
TEST(SearchWordPattern, EscapesTheExpressionCharactersAndTurnsTheWildcardsIntoNonBlankRuns)
{
  // The C++ literals double each backslash: "74\\S*" is the expression 74\S*, and the word "x\\y"
  // is x\y with a single backslash, which comes back as two so that it stands for itself.
  const struct {
    const char* word;
    const char* pattern;
  } cases[] = {
    {"R?", "R\\S"},
    {"74*", "74\\S*"},
    {"a.b", "a\\.b"},
    {"^x$", "\\^x\\$"},
    {"[a](b){c}+", "\\[a\\]\\(b\\)\\{c\\}\\+"},
    {"x\\y", "x\\\\y"},
    {"a|b", "a|b"},
    {"5%", "5%"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SearchWordPattern(QString::fromUtf8(c.word)), QString::fromUtf8(c.pattern)) << c.word;
}

// A name pattern is tied to both ends of the name, so a longer name fails in either direction:
// 74LS00 finds neither 74LS00N nor X74LS00. One ? asks for exactly one further character, so
// 74LS00? misses 74LS00 itself, while 74LS00* accepts it with nothing after it.
TEST(SearchPatterns, AWordMatchesAWholeNameInAnyCase)
{
  const struct {
    const char* word;
    const char* name;
    bool matches;
  } cases[] = {
    {"74LS00", "74LS00", true},
    {"74ls00", "74LS00", true},
    {"74LS00", "74LS00N", false},
    {"74LS00", "X74LS00", false},
    {"74LS00?", "74LS00N", true},
    {"74LS00?", "74LS00", false},
    {"74LS00*", "74LS00", true},
    {"74LS00*", "74LS00N-DIL", true},
    {"R?", "R1", true},
    {"R?", "R10", false},
    {"R?", "R ", false},
    {"*", "ANYTHING", true},
    {"a.b", "A.B", true},
    {"a.b", "AXB", false},
    // "|" splits the whole expression: a name that begins with x or ends with y.
    {"x|y", "XENON", true},
    {"x|y", "ONY", true},
    {"x|y", "ZZZ", false},
  };
  for (const auto& c : cases) {
    const tSearchPatterns patterns = CompileSearchPatterns(QString::fromUtf8(c.word), QString());
    // One word has to give one name pattern. The check ends the test here because first() may not
    // be called on an empty list.
    ASSERT_EQ(patterns.names.size(), 1);
    EXPECT_EQ(ContainsPattern(QString::fromUtf8(c.name), patterns.names.first()), c.matches)
        << c.word << " against " << c.name;
  }
}

TEST(SearchPatterns, OnlyBlanksSeparateWords)
{
  // Blanks at the start, at the end and in a row must not produce empty words: this text has six
  // blanks but two words, and each word gives one pattern for the name and one for the
  // description.
  const tSearchPatterns patterns = CompileSearchPatterns(QStringLiteral("  74*   nand "), QString());
  EXPECT_EQ(patterns.names.size(), 2);
  EXPECT_EQ(patterns.descriptions.size(), 2);
  EXPECT_TRUE(patterns.attributes.isEmpty());
  EXPECT_EQ(CompileSearchPatterns(QStringLiteral("a\tb"), QString()).names.size(), 1) << "a tab is no separator";
  EXPECT_TRUE(CompileSearchPatterns(QStringLiteral("   "), QString()).names.isEmpty());
}

// The result is a code and not a plain yes or no: -1 when each word is found, 0 when two or more
// are missing, otherwise the place of the single missing word counted from 1. So "74* nand" gives
// 1 and "nand 74*" gives 2, while "74* nand 00" gives 0 because both 74* and 00 are missing. No
// words at all count as all found.
TEST(FindUnmatchedWord, TellsAllFoundTheOneMissingWordOrMoreThanOneMissing)
{
  // The markup is left in the text on purpose of the third word: TTL is still found, because the
  // angle brackets around it are not word characters and so end the word like a blank does.
  const QString description = QStringLiteral("Quad 2-input NAND gate, <b>TTL</b>");
  const struct {
    const char* words;
    int result;
  } cases[] = {
    {"nand", -1},
    {"NAND gate ttl", -1},
    {"74* nand", 1},
    {"nand 74*", 2},
    {"74* nand 00", 0},
    {"74* 00", 0},
    {"nan", 1},  // a part of a word is not the word
    {"2-input", -1},
    {"", -1},
  };
  for (const auto& c : cases) {
    const tSearchPatterns patterns = CompileSearchPatterns(QString::fromUtf8(c.words), QString());
    EXPECT_EQ(FindUnmatchedWord(description, patterns.descriptions), c.result) << c.words;
  }
}

// What stands next to the value decides: a letter or digit on either side spoils the match, as the
// 1 in 15% or the x in 5%x, while a bracket, a blank or the end of the text does not. Testing for
// a mere substring would find 5% inside 15%.
TEST(ContainsWord, TheValueMustStandAsAWord)
{
  const struct {
    const char* text;
    const char* value;
    bool contains;
  } cases[] = {
    {"5%", "5%", true},
    {"1% 5%", "5%", true},
    {"15%", "5%", false},
    {"5%x", "5%", false},
    {"(5%)", "5%", true},
    {"10k", "10", false},
    {"10K", "10k", true},
    {"", "5%", false},
  };
  for (const auto& c : cases) {
    // The pattern is compiled without anchors, since ContainsWord itself has to see to the word's
    // limits. The option for case is set here by the caller, and without it 10k would not be found
    // in 10K.
    const QRegularExpression value(SearchWordPattern(QString::fromUtf8(c.value)),
                                   QRegularExpression::CaseInsensitiveOption);
    EXPECT_EQ(ContainsWord(QString::fromUtf8(c.text), value), c.contains) << c.value << " in " << c.text;
  }
}

// Name and value have to hold for the same attribute: value=5% fails although TOLERANCE has the
// value 5%. An empty side of the equals sign accepts anything, so "=" is met by any attribute. A
// word without the sign may be a whole value or a whole attribute name, and several words must all
// be met, which is why "10k nosuch" fails.
TEST(AttributesMatch, NameValuePairsEachNeedAnAttributeOfTheirOwn)
{
  // The third entry has 5% as its name and no value, so the bare word 5% can be met from both
  // sides, by this name and by the value of TOLERANCE.
  const QHash<QString, QString> attributes{{QStringLiteral("TOLERANCE"), QStringLiteral("5%")},
                                           {QStringLiteral("VALUE"), QStringLiteral("10k")},
                                           {QStringLiteral("5%"), QString()}};
  const struct {
    const char* pattern;
    bool matches;
  } cases[] = {
    {"tolerance=5%", true},
    {"=5%", true},
    {"tolerance=", true},
    {"=", true},
    {"5%", true},
    {"value=5%", false},
    {"tol=5%", false},  // the name is whole
    {"tolerance=10", false},
    {"10k 5%", true},
    {"10k nosuch", false},
    {"VALUE", true},  // a bare word that is a whole attribute name
    {"VAL", false},
    {"", true},
  };
  for (const auto& c : cases) {
    const tSearchPatterns patterns = CompileSearchPatterns(QString(), QString::fromUtf8(c.pattern));
    // The list takes two entries for each pair, also for a bare word, so an odd size would mean a
    // name without its value and shift all pairs after it.
    EXPECT_EQ(patterns.attributes.size() % 2, 0);
    EXPECT_EQ(AttributesMatch(attributes, patterns.attributes), c.matches) << c.pattern;
  }
  // An open value still asks that the attribute exists. This differs from an empty pattern text,
  // which sets no condition and matches in the table above.
  const tSearchPatterns any = CompileSearchPatterns(QString(), QStringLiteral("tolerance="));
  EXPECT_FALSE(AttributesMatch({}, any.attributes)) << "a device without attributes meets no pair";
}

TEST(DeviceHasPadsOrSmds, ComeFromThePackageAndAreFalseWithoutOne)
{
  // The device merely points to its package, so exchanging the pointer must change both answers at
  // once. The first two checks run before a package is set and cover the null pointer.
  tTocPackage pads;
  pads.hasPads = true;
  tTocPackage smds;
  smds.hasSmds = true;
  tTocDevice device;
  EXPECT_FALSE(DeviceHasPads(device));
  EXPECT_FALSE(DeviceHasSmds(device));
  device.package = &pads;
  EXPECT_TRUE(DeviceHasPads(device));
  EXPECT_FALSE(DeviceHasSmds(device));
  device.package = &smds;
  EXPECT_FALSE(DeviceHasPads(device));
  EXPECT_TRUE(DeviceHasSmds(device));
}

// The version after the slash counts only if the filter names one: package 1234 accepts version 3,
// but 1234/2 does not. A filter that is no urn must be the whole name in any case, so R060 does
// not find R0603. An empty filter matches nothing here, yet FindMatches called with an empty
// filter does find rows, so that case has to be decided before this test is asked.
TEST(Package3dMatchesFilter, AUrnNamesAssetAndVersionAnyOtherFilterTheName)
{
  const QString urn = QStringLiteral("urn:adsk.eagle:package:1234/3");
  const struct {
    const char* filter;
    bool matches;
  } cases[] = {
    {"urn:adsk.eagle:package:1234/3", true},
    {"urn:adsk.eagle:package:1234/2", false},
    {"urn:adsk.eagle:package:1235/3", false},
    {"urn:adsk.eagle:package:1234", true},
    {"R0603", true},
    {"r0603", true},
    {"R060", false},
    {"", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Package3dMatchesFilter(QString::fromUtf8(c.filter), QStringLiteral("R0603"), urn), c.matches)
        << c.filter;
}

// ---------------------------------------------------------------------------------
// The matcher over the table

class FindMatches : public cAddDialogLibraries
{
};

// The counts can be traced by the set 74*00, which has two technologies, LS and HC, in two
// variants: 74HC00, 74HC00D, 74LS00 and 74LS00D make 4 rows. Without pads the two D devices
// remain, and without descriptions nothing does, because no name contains nand. Words and
// attributes must both be met, so C with tolerance=5% finds nothing although each finds rows
// alone.
TEST_F(FindMatches, CountsTheLeafRowsOfTheObjectsThatMatch)
{
  enum eMode { Devices, Packages, Symbols, Packages3d };
  const struct {
    const char* words;
    const char* attributes;
    eMode mode;
    bool description;
    bool pads;
    // Compares the words with the name of the device set, where the star is an ordinary character.
    // 74*00 then finds all 4 devices of that set, also 74HC00D, which the same text as a wildcard
    // would miss. 74LS00 finds none, being the name of a device and not of a set.
    bool exact;
    // Limits the result by 3D package, by urn or by name. For the package SO8 it also changes the
    // rows: without a filter the first leaf is the 3D package R-A, with r-b it is SO8 itself.
    const char* filter;
    int count;
    const char* firstLeaf;
  } cases[] = {
    {"74* nand", "", Devices, true, true, false, "", 4, "74HC00"},
    {"74* nand", "", Devices, false, true, false, "", 0, nullptr},
    {"74* nand", "", Devices, true, false, false, "", 2, "74HC00D"},
    {"nand gate", "", Devices, true, true, false, "", 4, "74HC00"},
    {"74LS00", "", Devices, true, true, false, "", 1, "74LS00"},
    {"74LS00?", "", Devices, true, true, false, "", 1, "74LS00D"},
    {"74LS00*", "", Devices, true, true, false, "", 2, "74LS00"},
    {"R?", "", Devices, true, true, false, "", 2, "R2"},
    {"", "tolerance=5%", Devices, true, true, false, "", 2, "R"},
    {"", "=5%", Devices, true, true, false, "", 2, "R"},
    {"", "tolerance=", Devices, true, true, false, "", 3, "C"},
    {"", "5%", Devices, true, true, false, "", 2, "R"},
    {"", "5%", Devices, false, true, false, "", 2, "R"},
    {"C", "tolerance=5%", Devices, true, true, false, "", 0, nullptr},
    {"", "tolerance=5%", Packages, false, true, false, "", 0, nullptr},
    {"74*00", "", Devices, true, true, true, "", 4, "74HC00"},
    {"74LS00", "", Devices, true, true, true, "", 0, nullptr},
    {"R", "", Devices, true, true, false, "urn:velm.kelvo:package:21/2", 1, "R"},
    {"R", "", Devices, true, true, false, "urn:velm.kelvo:package:21/1", 0, nullptr},
    {"R", "", Devices, true, true, false, "urn:velm.kelvo:package:21", 1, "R"},
    {"R", "", Devices, true, true, false, "r-b", 1, "R"},
    {"SO8", "", Packages, true, true, false, "", 2, "R-A"},
    {"so*", "", Packages, false, true, false, "", 2, "R-A"},
    {"DIL14", "", Packages, false, true, false, "", 1, "DIL14"},
    {"*", "", Packages, false, false, false, "", 2, "R-A"},
    {"SO8", "", Packages, true, true, false, "r-b", 1, "SO8"},
    {"gate", "", Symbols, true, true, false, "", 1, "NAND"},
    {"gate", "", Symbols, false, true, false, "", 0, nullptr},
    {"R-?", "", Packages3d, false, true, false, "", 2, "R-A"},
    {"LOOSE", "", Packages3d, false, true, false, "", 0, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.words) + " / " + c.attributes + " / " + c.filter);
    // Each case gets a tree of its own, so that the leaf and the library rows checked below come
    // from this search alone.
    cDeviceTreeView tree(nullptr, QString(), true);
    // Symbols have no flag of their own: they are searched when the flags for devices, packages
    // and 3D packages are all false.
    const int count = cLbrToc::Instance().FindMatches(
      QString::fromUtf8(c.words), QString::fromUtf8(c.attributes), c.pads, true, c.description, &tree,
      c.mode == Devices, c.mode == Packages, c.exact, false, QString::fromUtf8(c.filter), c.mode == Packages3d);
    EXPECT_EQ(count, c.count);
    const QTreeWidgetItem* leaf = FirstLeaf(tree);
    // A null firstLeaf becomes a null string and so equals the answer for a tree without leaves,
    // which lets the cases that find nothing share this check.
    EXPECT_EQ(leaf ? leaf->text(0) : QString(), QString::fromUtf8(c.firstLeaf));
    EXPECT_EQ(tree.topLevelItemCount(), c.count ? 1 : 0) << "one row for the library in use, none for rcl";
    EXPECT_TRUE(tree.isSortingEnabled());
  }
}

TEST_F(FindMatches, WithoutTechnologiesAttributePatternsFindNothing)
{
  // The setting is changed first and the table then cleared and started again, because the records
  // made before still hold the technologies.
  ListTechnologies() = false;
  cLbrToc::Instance().Clear();
  StartLibraryTable();
  cDeviceTreeView tree(nullptr, QString(), true);
  EXPECT_EQ(cLbrToc::Instance().FindMatches(QString(), QStringLiteral("tolerance=5%"), true, true, true, &tree, true,
                                            false, false, false, QString()),
            0);
  // The same word finds 4 devices with technologies listed: two variants times two technologies.
  // Without them the factor of the technologies drops out and 2 remain.
  EXPECT_EQ(cLbrToc::Instance().FindMatches(QStringLiteral("74*"), QString(), true, true, true, &tree, true, false,
                                            false, false, QString()),
            2)
      << "one record for each variant";
}

TEST_F(FindMatches, GraysTheVariantRowsWhenAsked)
{
  cDeviceTreeView tree(nullptr, QString(), true);
  cLbrToc::Instance().FindMatches(QStringLiteral("*"), QString(), true, true, false, &tree, true, false, false, true,
                                  QString());
  // Searches below the library rows as well. The name must be in the tree, since value(0) gives a
  // null pointer for an empty result and the row is used at once.
  const auto color = [&](const char* name) {
    return tree.findItems(QLatin1String(name), Qt::MatchExactly | Qt::MatchRecursive).value(0)->foreground(0).color();
  };
  EXPECT_EQ(color("74LS00"), QColor(Qt::gray));
  const QTreeWidgetItem* r = tree.findItems(QStringLiteral("R"), Qt::MatchExactly | Qt::MatchRecursive).value(0);
  // R is the name of the device set and of a device in it. Two children prove that the set's row
  // was found, and make child(0) below valid.
  ASSERT_EQ(r->childCount(), 2);
  EXPECT_EQ(r->child(0)->foreground(0).color(), QColor(Qt::gray));
  EXPECT_NE(r->foreground(0).color(), QColor(Qt::gray));
  EXPECT_NE(color("74*00"), QColor(Qt::gray));
}

TEST_F(FindMatches, ARestrictionServesOneRunAndReachesALibraryOutOfUse)
{
  cLbrToc& toc = cLbrToc::Instance();
  // The answer 1 means that one library was selected. Both rcl and ttl have a package DIL14, so
  // the two equal searches below show by the library's name alone where they looked.
  ASSERT_EQ(toc.RestrictToLibrary(QStringLiteral("rcl"), true), 1);
  cDeviceTreeView tree(nullptr, QString(), false);
  EXPECT_EQ(toc.FindMatches(QStringLiteral("DIL14"), QString(), true, true, false, &tree, false, true, false, false,
                            QString()),
            1);
  EXPECT_EQ(Outline(tree), QStringLiteral("rcl(DIL14)"));
  tree.clear();
  EXPECT_EQ(toc.FindMatches(QStringLiteral("DIL14"), QString(), true, true, false, &tree, false, true, false, false,
                            QString()),
            1);
  EXPECT_EQ(Outline(tree), QStringLiteral("ttl(DIL14)")) << "the next run walks the libraries in use again";
}

TEST_F(FindMatches, RestrictingToALibraryAnswersNoneOneOrTheUsersChoice)
{
  cLbrToc& toc = cLbrToc::Instance();
  // Kept as the reference: the two failing calls must leave the number of entries as it is, and
  // the file outside the folder must add exactly one.
  const int entries = toc.GetLibraries().size();
  EXPECT_EQ(toc.RestrictToLibrary(QStringLiteral("nosuch"), true), 0);
  EXPECT_EQ(toc.RestrictToLibrary(home.filePath(QStringLiteral("nowhere/x.lbr")), true), 0);
  EXPECT_EQ(toc.GetLibraries().size(), entries) << "no empty entry for a file that is not there";
  EXPECT_EQ(toc.GetRestriction(), nullptr);
  // A file outside the library folder joins the table.
  ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("other")));
  const QString other = home.filePath(QStringLiteral("other/ttl.lbr"));
  ASSERT_TRUE(QFile::copy(Path(QStringLiteral("ttl.lbr")), other));
  ASSERT_EQ(toc.RestrictToLibrary(other, true), 1);
  ASSERT_TRUE(toc.GetRestriction());
  EXPECT_EQ(toc.GetRestriction()->GetLocalPath(), other);
  EXPECT_EQ(toc.GetLibraries().size(), entries + 1);
  // Two libraries named ttl now: the user picks, or cancels.
  cModalDriver driver;
  QString title;
  QString text;
  // The action is queued before the call because the dialog is modal and RestrictToLibrary does
  // not return until it is closed. Title and text are copied out here, as the dialog may be gone
  // when they are checked.
  driver.Queue([&](QWidget* dialog) {
    title = dialog->windowTitle();
    for (const QLabel* label : dialog->findChildren<QLabel*>())
      text += label->text();
    ClickButton(dialog, QStringLiteral("Cancel"));
  });
  EXPECT_EQ(toc.RestrictToLibrary(QStringLiteral("ttl"), true), -1);
  EXPECT_EQ(title, QStringLiteral("Select Library"));
  EXPECT_TRUE(text.contains(QStringLiteral("There are multiple libraries named ttl!\nPick one."))) << text.toStdString();
}

// Library files of generated content in the folder: 40 device sets each (every
// fourth a 74 NAND gate), two variants in three technologies.
void WriteGeneratedLibraries(const QString& folder, int libraries)
{
  // The content is built once and written to each file unchanged, so the libraries differ in their
  // file names alone.
  QByteArray body = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<kelvo version=\"9.6.2\">\n<drawing>\n<library>\n"
                    "<packages>\n<package name=\"DIL14\">\n<pad name=\"1\" x=\"0\" y=\"0\" drill=\"0.8\"/>\n</package>\n"
                    "<package name=\"SO14\">\n<smd name=\"1\" x=\"0\" y=\"0\" dx=\"1\" dy=\"1\" layer=\"1\"/>\n</package>\n"
                    "</packages>\n<devicesets>\n";
  for (int s = 0; s < 40; ++s) {
    // Odd numbers give 74 sets and even ones 40 sets, so set 5 is 74*05. The remainder 1 of a
    // division by 4 occurs with odd numbers only, which makes the 10 NAND sets of a library all 74
    // types.
    body += QStringLiteral("<deviceset name=\"%1*%2\">\n<description>%3</description>\n<devices>\n")
              .arg(s % 2 ? 74 : 40)
              .arg(s, 2, 10, QLatin1Char('0'))
              .arg(s % 4 == 1 ? QStringLiteral("Quad NAND gate") : QStringLiteral("Counter with reset"))
              .toUtf8();
    for (const char* variant : {"N", "D"}) {
      body += QByteArray("<device name=\"") + variant + "\" package=\"" + (*variant == 'N' ? "DIL14" : "SO14") +
              "\">\n<technologies>\n";
      for (const char* technology : {"LS", "HC", "HCT"})
        body += QByteArray("<technology name=\"") + technology + "\">\n<attribute name=\"POPULARITY\" value=\"" +
                QByteArray::number(s) + "\"/>\n</technology>\n";
      body += "</technologies>\n</device>\n";
    }
    body += "</devices>\n</deviceset>\n";
  }
  body += "</devicesets>\n</library>\n</drawing>\n</kelvo>\n";
  for (int l = 0; l < libraries; ++l) {
    QFile file(folder + QStringLiteral("/gen%1.lbr").arg(l));
    // An ASSERT ends just this function, which must return void for it; the caller goes on and
    // notices missing files by its count of the libraries.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(body);
  }
}

// The prefix in the name makes GoogleTest skip this test unless disabled tests are asked for. It
// measures and prints a ratio but sets no limit on it; what can fail is the number of rows.
TEST_F(FindMatches, DISABLED_SpeedOfADescriptionSearchOverThreeHundredLibraries)
{
  const QString folder = home.filePath(QStringLiteral("generated"));
  ASSERT_TRUE(QDir().mkpath(folder));
  WriteGeneratedLibraries(folder, 300);
  // A table of its own instead of the shared instance, so that the 300 generated files are its
  // only entries.
  cLbrToc toc;
  toc.UpdateLibraries(true, cLibraryUniqueIdentifier(folder), false);
  ASSERT_EQ(toc.GetLibraries().size(), 300);
  const QString words = QStringLiteral("7* nand");
  {
    // The first run scans the files; the records are what both sides walk.
    cDeviceTreeView first(nullptr, QString(), true);
    toc.FindMatches(words, QString(), true, true, true, &first, true, false, false, false, QString());
  }
  // The reference: a plain walk that tests every device's name and its set's
  // description once, with expressions made beforehand.
  QElapsedTimer timer;
  timer.start();
  const QRegularExpression name(QStringLiteral("^7\\S*$"), QRegularExpression::CaseInsensitiveOption);
  const QRegularExpression nand(QStringLiteral("\\Wnand\\W"), QRegularExpression::CaseInsensitiveOption);
  int walked = 0;
  // The expression for nand needs a character on both sides, so the description is padded with
  // blanks to let a word at either end match. With 10 NAND sets of 6 devices in each of 300
  // libraries, the walk should count 18000.
  for (const cLbrTocLibrary* library : toc.GetLibraries())
    for (const tTocDeviceSet* set : library->deviceSets)
      if (nand.match(QLatin1Char(' ') + set->description + QLatin1Char(' ')).hasMatch())
        for (const tTocDevice* device : set->devices)
          walked += name.match(device->fullName).hasMatch() ? 1 : 0;
  // At least 1, because the ratio printed at the end divides by it.
  const qint64 reference = std::max<qint64>(1, timer.nsecsElapsed());
  cDeviceTreeView tree(nullptr, QString(), true);
  timer.restart();
  const int found = toc.FindMatches(words, QString(), true, true, true, &tree, true, false, false, false, QString());
  const qint64 search = timer.nsecsElapsed();
  EXPECT_GT(walked, 0);
  EXPECT_EQ(found, walked);
  std::printf("FindMatches \"7* nand\" over 300 libraries: %d rows in %.1f ms, plain walk %.2f ms, ratio %.1f\n", found,
              search / 1e6, reference / 1e6, double(search) / double(reference));
}

} // namespace LbrTocMatchTest

