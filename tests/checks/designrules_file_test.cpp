/*
 * Checks how cDesignRules reads and writes rules files, by feeding small texts through
 * ReadDruFile, looking at the fields that result, and comparing the bytes WriteDruFile gives back.
 * The DruFiles fixture holds the two things the tests share: a temporary folder for the files and
 * a recorder of the messages raised on the way. A read that succeeds must leave the recorder
 * empty, while a failing one must leave exactly one text with the path and, for a parse error, the
 * line. Lengths are compared in internal units, of which 320000 make a millimetre and 8128 a mil.
 */
#include "checks/designrules.h"
#include "languages.h"

#include "file_contents.h"
#include "message_answers.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <climits>
#include <functional>

namespace designrules_file_test {

// Every entry of a rules file, each value off its default, in the form and order the
// writer gives them.
const char* const EveryEntry =
    "description[de] = Zwei\\nZeilen\n"
    "description[en] = Two\n"
    "layerSetup = (1*2*15*16)\n"
    "mtCopper = 0.01mm 0.02mm 0.03mm 0.04mm 0.05mm 0.06mm 0.07mm 0.08mm 0.09mm 0.1mm 0.11mm 0.12mm 0.13mm "
    "0.14mm 0.15mm 0.16mm\n"
    "mtIsolate = 0.101mm 0.102mm 0.103mm 0.104mm 0.105mm 0.106mm 0.107mm 0.108mm 0.109mm 0.11mm 0.111mm "
    "0.112mm 0.113mm 0.114mm 0.115mm\n"
    "mdWireWire = 7mil\n"
    "mdWirePad = 8mil\n"
    "mdWireVia = 9mil\n"
    "mdPadPad = 10mil\n"
    "mdPadVia = 11mil\n"
    "mdViaVia = 12mil\n"
    "mdSmdPad = 0mil\n"
    "mdSmdVia = 13mil\n"
    "mdSmdSmd = 14mil\n"
    "mdViaViaSameLayer = 15mil\n"
    "mnLayersViaInSmd = 3\n"
    "mdCopperDimension = 0.5mm\n"
    "mdDrill = 0.25mm\n"
    "mdSmdStop = 0.000003125mm\n"
    "msWidth = 0.13mm\n"
    "msDrill = 0.3mm\n"
    "msMicroVia = 0.1mm\n"
    "msBlindViaRatio = 0.750000\n"
    "rvPadTop = 0.300000\n"
    "rvPadInner = 0.200000\n"
    "rvPadBottom = 0.350000\n"
    "rvViaOuter = 0.150000\n"
    "rvViaInner = 0.125000\n"
    "rvMicroViaOuter = 0.400000\n"
    "rvMicroViaInner = 0.123456\n"
    "rlMinPadTop = 0.2mm\n"
    "rlMaxPadTop = 0.6mm\n"
    "rlMinPadInner = 0.21mm\n"
    "rlMaxPadInner = 0.61mm\n"
    "rlMinPadBottom = 0.22mm\n"
    "rlMaxPadBottom = 0.62mm\n"
    "rlMinViaOuter = 0.15mm\n"
    "rlMaxViaOuter = 0.55mm\n"
    "rlMinViaInner = 0.16mm\n"
    "rlMaxViaInner = 0.56mm\n"
    "rlMinMicroViaOuter = 0.05mm\n"
    "rlMaxMicroViaOuter = 0.45mm\n"
    "rlMinMicroViaInner = 0.06mm\n"
    "rlMaxMicroViaInner = 0.46mm\n"
    "psTop = 0\n"
    "psBottom = 2\n"
    "psFirst = 4\n"
    "psElongationLong = 80\n"
    "psElongationOffset = 255\n"
    "mvStopFrame = 0.500000\n"
    "mvCreamFrame = 0.100000\n"
    "mlMinStopFrame = 0.01mm\n"
    "mlMaxStopFrame = 0.1mm\n"
    "mlMinCreamFrame = 0.02mm\n"
    "mlMaxCreamFrame = 0.2mm\n"
    "mlViaStopLimit = 0.4mm\n"
    "srRoundness = 0.250000\n"
    "srMinRoundness = 0.03mm\n"
    "srMaxRoundness = 0.3mm\n"
    "slThermalIsolate = 0.35mm\n"
    "slThermalsForVias = 1\n"
    "dpMaxLengthDifference = 12.5mm\n"
    "dpGapFactor = 3.000000\n"
    "checkAngle = 1\n"
    "checkFont = 0\n"
    "checkRestrict = 0\n"
    "checkStop = 1\n"
    "checkValues = 1\n"
    "checkNames = 0\n"
    "checkWireStubs = 0\n"
    "checkPolygonWidth = 1\n"
    "useDiameter = 31\n"
    "maxErrors = 50\n";

// What reading a file without a known entry makes of default rules.
cDesignRules ReadWithoutEntries()
{
  // The result must match what reading "rules.dru" leaves behind when no line is known: the name
  // comes from the file name, the description is emptied even though default rules have one, and
  // the other values stay at their defaults.
  cDesignRules rules;
  rules.SetName(QStringLiteral("rules"));
  rules.SetDescription(QString());
  return rules;
}

// Google Test builds a new fixture for each test, so files and recorded messages do not carry over
// from one test to the next. Within a test they do, and a loop that expects messages has to clear
// them itself.
class DruFiles : public ::testing::Test
{
protected:
  // Stores the bytes as given, so a test decides on line ends and encoding itself. Calls that
  // leave out the name overwrite the same rules.dru, and the rules read from it are then named
  // "rules". The check is an EXPECT because the ASSERT macros cannot be used in a function that
  // returns a value.
  QString Write(const QByteArray& content, const char* name = "rules.dru")
  {
    const QString path = folder.filePath(QString::fromLatin1(name));
    EXPECT_TRUE(WriteFileBytes(path, content));
    return path;
  }

  // Builds the whole expected message, so that both the path and the line number are compared.
  // Lines count from 1.
  QString ParseError(const QString& path, int line)
  {
    return QStringLiteral("Parse error in design rules file\n%1, line %2").arg(path).arg(line);
  }

  // The folder and its contents are deleted together with the fixture.
  QTemporaryDir folder;
  // Has to exist while the rules are read or written, since the tests take from it the texts of
  // the messages raised in that time.
  cMessageAnswers answers;
};

TEST_F(DruFiles, EveryEntryIsReadAndWrittenBackAsItWas)
{
  // The name becomes "every": the folder and the suffix are dropped.
  const QString path = Write(EveryEntry, "every.dru");
  cDesignRules rules;
  ASSERT_TRUE(rules.ReadDruFile(path));
  EXPECT_TRUE(rules.Differs(cDesignRules()));
  EXPECT_EQ(rules.GetName(), QStringLiteral("every"));
  // Each description[xx] line becomes one language section, and the two characters \n in the file
  // become a real line break.
  EXPECT_EQ(rules.GetDescription(), QStringLiteral("<language de>Zwei\nZeilen</language de><language en>Two</language en>"));
  EXPECT_EQ(rules.GetLayerSetup(), QStringLiteral("(1*2*15*16)"));
  // Lengths turn into whole units: 0.01mm * 320000 = 3200 for the first layer and 0.16mm * 320000
  // = 51200 for the sixteenth.
  EXPECT_EQ(rules.mtCopper[0], 3200);
  EXPECT_EQ(rules.mtCopper[15], 51200);
  // There is one isolation fewer than there are copper layers, so index 14 is the last: 0.115mm *
  // 320000 = 36800.
  EXPECT_EQ(rules.mtIsolate[14], 36800);
  EXPECT_EQ(rules.mdWireWire, 7 * 8128);
  // The smallest length that can be told from zero: 0.000003125mm * 320000 = 1. The writer needs
  // all nine decimals to bring it back.
  EXPECT_EQ(rules.mdSmdStop, 1);
  EXPECT_EQ(rules.mnLayersViaInSmd, 3);
  EXPECT_DOUBLE_EQ(rules.rvMicroViaInner, 0.123456);
  EXPECT_EQ(rules.psFirst, 4);
  // 255 has to come through as a positive number, which a signed 8-bit field could not hold.
  EXPECT_EQ(rules.psElongationOffset, 255);
  EXPECT_TRUE(rules.slThermalsForVias);
  EXPECT_FALSE(rules.checkFont);
  EXPECT_EQ(rules.useDiameter, 31);
  EXPECT_EQ(rules.maxErrors, 50);
  EXPECT_EQ(rules.mdRestrict, 0) << "no entry sets it";

  // The second dot shows that only the last suffix is cut off, leaving "my.copy".
  const QString copyPath = folder.filePath(QStringLiteral("my.copy.dru"));
  ASSERT_TRUE(rules.WriteDruFile(copyPath));
  EXPECT_EQ(rules.GetName(), QStringLiteral("my.copy")) << "the rules take the file's name";
  // A comparison byte by byte, so the order of the entries, the unit chosen for each length and
  // the number of decimals all count. A new entry in the writer has to be added to EveryEntry at
  // the same place.
  EXPECT_EQ(ReadFileBytes(copyPath), QByteArray(EveryEntry));
  cDesignRules again;
  ASSERT_TRUE(again.ReadDruFile(copyPath));
  // Writing renamed the first rules to "my.copy" and reading gave the second the same name, so a
  // difference in names cannot show up here.
  EXPECT_FALSE(again.Differs(rules));
  EXPECT_TRUE(answers.Texts().isEmpty());
}

TEST_F(DruFiles, DefaultRulesWriteTheirKnownLines)
{
  cDesignRules rules;
  const QString path = folder.filePath(QStringLiteral("default.dru"));
  ASSERT_TRUE(rules.WriteDruFile(path));
  // Splitting at line breaks makes the search below compare whole lines, so a value with something
  // extra behind it is not accepted. The description stays in one piece because its breaks are
  // written as a backslash and an n.
  const QList<QByteArray> lines = ReadFileBytes(path).split('\n');
  for (const char* line :
       {"layerSetup = (1*16)",
        "mtCopper = 0.035mm 0.035mm 0.035mm 0.035mm 0.035mm 0.035mm 0.035mm 0.035mm 0.035mm 0.035mm 0.035mm "
        "0.035mm 0.035mm 0.035mm 0.035mm 0.035mm",
        "mdWireWire = 6mil", "mnLayersViaInSmd = 2", "mdCopperDimension = 40mil", "msDrill = 0.35mm",
        "msBlindViaRatio = 0.500000", "rlMinViaOuter = 8mil", "psTop = -1", "psElongationLong = 100",
        "dpMaxLengthDifference = 10mm", "checkAngle = 0", "useDiameter = 13", "maxErrors = 999999",
        "description[en] = <b>Kelvo Design Rules</b>\\n<p>\\nThe default Design Rules have been set to cover\\na "
        "wide range of applications. Your particular design\\nmay have different requirements, so please make "
        "the\\nnecessary adjustments and save your customized\\ndesign rules under a new name.\\n"})
    EXPECT_TRUE(lines.contains(QByteArray(line))) << line;

  // Read back, the description stays put from then on.
  cDesignRules read;
  ASSERT_TRUE(read.ReadDruFile(path));
  read.SetName(rules.GetName());
  // Only the English text is compared, which leaves open how the language sections around it are
  // arranged.
  EXPECT_EQ(SelectLanguageText(read.GetDescription(), QStringLiteral("en")),
            SelectLanguageText(rules.GetDescription(), QStringLiteral("en")));
  const QString second = folder.filePath(QStringLiteral("second.dru"));
  ASSERT_TRUE(read.WriteDruFile(second));
  // The two files have different names but equal bytes, because the name of the rules is not
  // stored inside the file.
  EXPECT_EQ(ReadFileBytes(second), ReadFileBytes(path));
}

TEST_F(DruFiles, ValuesOfEachKind)
{
  // A case with errorLine 0 must read without a message. Any other number is the line the parse
  // error must name. The predicate may be null, and it is also applied after a failed read if
  // there is one.
  struct Case {
    const char* what;
    QByteArray content;
    int errorLine;
    std::function<bool(const cDesignRules&)> holds;
  };
  const Case cases[] = {
      {"a bare number is in inches", "mdWireWire = 8\n", 0, [](const cDesignRules& r) { return r.mdWireWire == 8 * 8128000; }},
      {"unit letters in any case", "mdWireWire = 8MIL\n", 0, [](const cDesignRules& r) { return r.mdWireWire == 8 * 8128; }},
      {"millimetres", "mdWireWire = 0.2mm\n", 0, [](const cDesignRules& r) { return r.mdWireWire == 64000; }},
      {"a unit prefix of two units", "mdWireWire = 8mi\n", 1, nullptr},
      {"... of three units", "mdWireWire = 8m\n", 1, nullptr},
      {"no number", "msDrill = abc\n", 1, nullptr},
      {"a flag of 2 is on", "checkAngle = 2\n", 0, [](const cDesignRules& r) { return r.checkAngle; }},
      {"a flag of 0 is off", "checkFont = 0\n", 0, [](const cDesignRules& r) { return !r.checkFont; }},
      {"a flag is a number", "checkAngle = yes\n", 1, nullptr},
      {"a small integer wraps", "useDiameter = 256\n", 0, [](const cDesignRules& r) { return r.useDiameter == 0; }},
      {"a negative integer", "psTop = -1\n", 0, [](const cDesignRules& r) { return r.psTop == -1; }},
      {"an integer with a fraction", "maxErrors = 1.5\n", 1, nullptr},
      {"a real", "rvPadTop = 0.3\n", 0, [](const cDesignRules& r) { return r.rvPadTop == 0.3; }},
      {"a real that is no number", "rvPadTop = nan\n", 1, nullptr},
      {"no blanks around the sign", "mdDrill=1mil\r\n", 0, [](const cDesignRules& r) { return r.mdDrill == 8128; }},
      {"a language suffix on another key", "mdDrill[de] = 1mil\n", 0, [](const cDesignRules& r) { return r.mdDrill == 8128; }},
      {"a value holding =", "layerSetup = a=b\n", 0, [](const cDesignRules& r) { return r.GetLayerSetup() == QLatin1String("a=b"); }},
      {"line breaks in the layer set-up", "layerSetup = (1*\\n16)\n", 0,
       [](const cDesignRules& r) { return r.GetLayerSetup() == QLatin1String("(1*\n16)"); }},
      {"unknown and obsolete keys", "checkGrid = 1\nviaSetup = x\nfoo = 1\n#x = 1\n", 0,
       [](const cDesignRules& r) { return !r.Differs(ReadWithoutEntries()); }},
      {"a blank line", "mdDrill = 1mil\n\nmdWireWire = 1mil\n", 2,
       [](const cDesignRules& r) { return r.mdDrill == 8128 && r.mdWireWire == 48768; }},
      {"a comment without =", "# rules\n", 1, nullptr},
      {"= first", "= 1mil\n", 1, nullptr},
      {"no key", "  = 1mil\n", 1, nullptr},
      {"no value", "mdDrill =  \n", 1, nullptr},
      {"a last line without its break", "mdDrill = 1mil", 0, [](const cDesignRules& r) { return r.mdDrill == 8128; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Texts from an earlier failing case would otherwise be counted against this one.
    answers.Clear();
    const QString path = Write(c.content);
    // New rules for every case, since reading leaves values without an entry as they were and an
    // earlier case would show through.
    cDesignRules rules;
    EXPECT_EQ(rules.ReadDruFile(path), c.errorLine == 0);
    // Compares the complete list, so a second message for the same error would fail as well.
    EXPECT_EQ(answers.Texts(), c.errorLine ? QStringList{ParseError(path, c.errorLine)} : QStringList());
    if (c.holds) {
      EXPECT_TRUE(c.holds(rules));
    }
  }
}

TEST_F(DruFiles, ThicknessLists)
{
  cDesignRules rules;
  // The copper list is shorter than its array and the isolation list has 16 parts for 15 places.
  // Neither is an error.
  ASSERT_TRUE(rules.ReadDruFile(Write("mtCopper = 1mm 2mm\nmtIsolate = 1mm 2mm 3mm 4mm 5mm 6mm 7mm 8mm 9mm 10mm 11mm 12mm "
                                      "13mm 14mm 15mm 16mm\n")));
  EXPECT_EQ(rules.mtCopper[0], 320000);
  EXPECT_EQ(rules.mtCopper[1], 640000);
  // No third part was given, so the default stays: 0.035mm * 320000 = 11200.
  EXPECT_EQ(rules.mtCopper[2], 11200);
  EXPECT_EQ(rules.mtIsolate[14], 15 * 320000) << "a part beyond the list is ignored";

  // A bad part ends its line; the rest of the file is read, then the file fails.
  const QString path = Write("mtCopper = 1mm x 2mm\nmdWireWire = 10mil\n");
  cDesignRules broken;
  EXPECT_FALSE(broken.ReadDruFile(path));
  EXPECT_EQ(answers.Texts(), QStringList{ParseError(path, 2)});
  EXPECT_EQ(broken.mtCopper[0], 320000);
  // The part that is no number leaves INT_MIN in its own place. The 2mm behind it is not looked
  // at, so index 2 still has its default.
  EXPECT_EQ(broken.mtCopper[1], INT_MIN);
  EXPECT_EQ(broken.mtCopper[2], 11200);
  EXPECT_EQ(broken.mdWireWire, 81280);
}

TEST_F(DruFiles, DescriptionsPerLanguage)
{
  cDesignRules rules;
  ASSERT_TRUE(rules.ReadDruFile(Write("description[de] = Erste\\nZweite\ndescription [fr] = x\n")));
  // The blank before [fr] makes that key an unknown one. It is skipped without a message, and no
  // French section appears.
  EXPECT_EQ(rules.GetDescription(), QStringLiteral("<language de>Erste\nZweite</language de>"));

  // Without a suffix the text is that of the user's language; a later line of the
  // same language replaces the earlier one. UTF-8 bytes become their characters.
  ASSERT_TRUE(rules.ReadDruFile(Write("description = first\ndescription = \xe2\x82\xac and \xe4\n")));
  // The three bytes e2 82 ac form one euro sign. The single byte e4 is no valid UTF-8 and is taken
  // as the ISO 8859-1 character instead, so both encodings can meet in one value.
  EXPECT_EQ(SelectLanguageText(rules.GetDescription(), GetUiLanguage()), QStringLiteral("\u20ac and \u00e4"));
  EXPECT_FALSE(rules.GetDescription().contains(QStringLiteral("first")));

  // Reading empties the description of rules that had one.
  ASSERT_TRUE(rules.ReadDruFile(Write("mdDrill = 1mil\n")));
  EXPECT_TRUE(rules.GetDescription().isEmpty());

  // A description without language sections and an empty one both read back.
  rules.SetDescription(QStringLiteral("plain\ntext \u20ac"));
  const QString plain = folder.filePath(QStringLiteral("plain.dru"));
  ASSERT_TRUE(rules.WriteDruFile(plain));
  // A text without sections is written under the plain key, without a language suffix. The euro
  // sign goes out as UTF-8, and layerSetup follows directly.
  EXPECT_TRUE(ReadFileBytes(plain).startsWith("description = plain\\ntext \xe2\x82\xac\nlayerSetup = (1*16)\n"));
  cDesignRules read;
  ASSERT_TRUE(read.ReadDruFile(plain));
  EXPECT_EQ(SelectLanguageText(read.GetDescription(), GetUiLanguage()), QStringLiteral("plain\ntext \u20ac"));
  rules.SetDescription(QString());
  ASSERT_TRUE(rules.WriteDruFile(plain));
  // An empty description gets no line at all, so layerSetup comes first.
  EXPECT_TRUE(ReadFileBytes(plain).startsWith("layerSetup = (1*16)\n"));
  // These rules still hold the text of the previous read, so an empty result shows that reading
  // cleared it.
  ASSERT_TRUE(read.ReadDruFile(plain));
  EXPECT_TRUE(read.GetDescription().isEmpty());
  EXPECT_TRUE(answers.Texts().isEmpty());
}

// The last byte of a description's UTF-8 may read as white space of ISO 8859-1 (0xA0
// no-break space, 0x85 next line); only the file's own blanks are trimmed, so the
// character stays whole.
TEST_F(DruFiles, ADescriptionEndingInAnyCharacterReadsBackTheSame)
{
  // The UTF-8 forms end in c3 a0 and c3 85, and the dagger in the third text has a0 as its last
  // byte. That text also ends in a real blank, which is lost on reading, hence the trimmed() in
  // the comparison.
  for (const QString& text : {QStringLiteral("Ma\u00df \u00e0"), QStringLiteral("\u00c5"), QStringLiteral("x \u2020 \u00e0 ")}) {
    cDesignRules rules;
    rules.SetDescription(text);
    const QString path = folder.filePath(QStringLiteral("utf.dru"));
    ASSERT_TRUE(rules.WriteDruFile(path));
    cDesignRules read;
    ASSERT_TRUE(read.ReadDruFile(path)) << text.toStdString();
    EXPECT_EQ(SelectLanguageText(read.GetDescription(), GetUiLanguage()).toStdString(), text.trimmed().toStdString());
  }
  // Blanks, tabs and carriage returns around the value are the file's, not the text's.
  cDesignRules rules;
  // The value ends in the byte a0 followed by a blank, a tab and a carriage return. Trimming has
  // to stop right at the a0.
  ASSERT_TRUE(rules.ReadDruFile(Write("description = \t x\xc3\xa0 \t\r\nmdDrill =\t1mil \n")));
  EXPECT_EQ(SelectLanguageText(rules.GetDescription(), GetUiLanguage()), QStringLiteral("x\u00e0"));
  EXPECT_EQ(rules.mdDrill, 8128);
  EXPECT_TRUE(answers.Texts().isEmpty());
}

// A backslash before an "n" is part of the text, not a line break: a path such as
// C:\new\nets comes back as it went, in the file's own form as well as in the one a
// reader of the old form would have given a line break.
TEST_F(DruFiles, BackslashesBeforeAnNReadBackAsTheyWent)
{
  // Backslashes standing directly before an n or a line break are doubled when written, others
  // stay single. Read back, a run before an n is halved and an odd one left over makes the line
  // break: three backslashes and an n give one backslash and a break, four give two backslashes
  // and the letter n.
  const struct {
    const char* text;
    const char* line;
  } cases[] = {
      {"C:\\new\\nets", "description = C:\\\\new\\\\nets\n"},
      {"a\\\\nb", "description = a\\\\\\\\nb\n"},
      {"two\nlines", "description = two\\nlines\n"},
      {"end\\\nnext", "description = end\\\\\\nnext\n"},
      {"C:\\dir \\ and \\\\ pairs", "description = C:\\dir \\ and \\\\ pairs\n"},
  };
  for (const auto& c : cases) {
    const QString text = QString::fromLatin1(c.text);
    cDesignRules rules;
    rules.SetDescription(text);
    const QString path = folder.filePath(QStringLiteral("r.dru"));
    ASSERT_TRUE(rules.WriteDruFile(path));
    // The form in the file is checked apart from the round trip, since a writer and a reader with
    // the same mistake would still agree with each other.
    EXPECT_TRUE(ReadFileBytes(path).startsWith(c.line)) << c.text << "\n" << ReadFileBytes(path).constData();
    cDesignRules read;
    ASSERT_TRUE(read.ReadDruFile(path)) << c.text;
    EXPECT_EQ(SelectLanguageText(read.GetDescription(), GetUiLanguage()).toStdString(), text.toStdString());
  }
  // A file of the old form without such a pair reads as it always did.
  cDesignRules rules;
  // The backslashes before d, s and the blank stand for themselves, and the single one before the
  // n is a line break.
  ASSERT_TRUE(rules.ReadDruFile(Write("description = C:\\dir\\sub\\nsecond \\ line\n")));
  EXPECT_EQ(SelectLanguageText(rules.GetDescription(), GetUiLanguage()), QStringLiteral("C:\\dir\\sub\nsecond \\ line"));
  EXPECT_TRUE(answers.Texts().isEmpty());
}

TEST_F(DruFiles, AnEmptyFileNamesTheRulesAndKeepsTheRest)
{
  cDesignRules rules;
  // A value that is not the default shows that reading does not reset the rules first. It only
  // replaces what the file mentions, besides the name and the description.
  rules.mdWireWire = 1;
  ASSERT_TRUE(rules.ReadDruFile(Write("", "my.rules.dru")));
  EXPECT_EQ(rules.GetName(), QStringLiteral("my.rules"));
  EXPECT_TRUE(rules.GetDescription().isEmpty());
  EXPECT_EQ(rules.mdWireWire, 1);
  EXPECT_TRUE(answers.Texts().isEmpty());
}

TEST_F(DruFiles, ReadingKeepsTheNetClasses)
{
  cDesignRules rules;
  // Net classes have no entry in the file, so even a file with every known entry must leave their
  // names and clearances alone.
  rules.GetNetClass(3)->SetName(QStringLiteral("Power"));
  rules.GetNetClass(3)->SetClearance(3, 1000);
  ASSERT_TRUE(rules.ReadDruFile(Write(EveryEntry)));
  EXPECT_EQ(rules.GetNetClassConst(3)->GetName(), QStringLiteral("Power"));
  EXPECT_EQ(rules.GetNetClassConst(3)->GetClearance(3), 1000);
  EXPECT_EQ(rules.GetNetClassConst(0)->GetName(), QStringLiteral("default"));
}

TEST_F(DruFiles, FilesThatCannotBeOpened)
{
  const QString missing = folder.filePath(QStringLiteral("none.dru"));
  cDesignRules rules;
  rules.mdDrill = 5;
  // The file is opened before anything is changed, so the name, which a successful read would set
  // to "none", and the drill value both stay.
  EXPECT_FALSE(rules.ReadDruFile(missing));
  EXPECT_EQ(answers.Texts(), QStringList{QStringLiteral("Can't open %1").arg(missing)});
  EXPECT_EQ(rules.GetName(), QStringLiteral("default"));
  EXPECT_EQ(rules.mdDrill, 5);

  answers.Clear();
  // The parent folder does not exist and is not created. Only the number of messages is checked
  // here, not the wording.
  EXPECT_FALSE(rules.WriteDruFile(folder.filePath(QStringLiteral("no/folder/x.dru"))));
  EXPECT_EQ(answers.Texts().size(), 1);
  EXPECT_EQ(rules.GetName(), QStringLiteral("default")) << "a file not written names nothing";
}

}  // namespace designrules_file_test
