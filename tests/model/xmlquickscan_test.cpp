// The quick scan of design files: where it reads a file to its end it gives the stream
// reader's tokens, and a load with it gives the stream reader's drawing and report;
// where it does not, the stream reader reads the file.
#include "message_answers.h"
#include "quick_scan_check.h"

#include "model/drawfile.h"
#include "model/o_drawin.h"
#include "model/parsexml.h"
#include "model/xmlquickscan.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace xmlquickscan_test {

// A file that cannot be opened gives the same empty array as an empty file, so a caller has to
// notice the difference itself.
QByteArray ReadAll(const QString& path)
{
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// These are 38 bytes, so the left(38) in Board compares the whole declaration.
const QByteArray kHead = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";

// The board of the fixtures with more in its plain section.
QByteArray Board(const QByteArray& inner)
{
  // The added text becomes the last content of the plain section, so a case has the complete
  // fixture around it.
  QByteArray board = ReadAll(QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/design.brd"));
  // Without the closing tag the replacement would change nothing, and a case would quietly test
  // the bare fixture.
  EXPECT_TRUE(board.startsWith(kHead.left(38)) && board.contains("</plain>"));
  return board.replace("</plain>", inner + "\n</plain>");
}

// Files of the plain kind the scan reads, and the things at which it leaves a file to
// the stream reader: the well-formed ones it does not take and the broken ones alike.
TEST(QuickScan, ReadsWhatItTakesAsTheStreamReaderAndLeavesTheRest)
{
  cMessageAnswers answers;
  // Some pairs of cases differ only in spelling. A tab written as &#9; in a value is taken, a raw
  // tab is not: XML has readers turn a raw tab or line feed in an attribute into a blank but keep
  // one given as a reference. In the same way a carriage return with line feed in text becomes a
  // single line feed. The character U+1F600 is taken as four raw bytes but left to the stream
  // reader as a reference.
  const struct {
    // Shown as the trace of a failing case, so it should tell the cases apart.
    const char* what;
    // Cases about content go through Board; those about the declaration, the DOCTYPE or what
    // stands around the root are documents of their own, since Board adds only inside the plain
    // section. A letter after a hex escape has to be one that is no hex digit, like the z in these
    // texts, or it would be read as part of the escape.
    QByteArray bytes;
    // True when the scan itself gets to the end. This concerns the form of the XML, not its
    // meaning: a wire with x1="a" or without a width is scanned in full, and refusing it is left
    // to the load.
    bool scanned;
  } cases[] = {
      {"plain", Board("<wire x1=\"0\" y1=\"0\" x2=\"1.27\" y2=\"0\" width=\"0.254\" layer=\"21\"/>"), true},
      {"no DOCTYPE", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<kelvo version=\"9.6.2\"><drawing/></kelvo>", true},
      {"capital UTF-8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><kelvo version=\"9.6.2\"/>", true},
      {"no encoding", "<?xml version=\"1.0\"?>\n<kelvo version=\"9.6.2\"/>\n\n", true},
      {"predefined entities and character references",
       Board("<text x=\"0\" y=\"0\" size=\"1\" layer=\"21\">a&amp;b&lt;c&gt;d&quot;e&apos;f&#65;&#x42;&#x3a9;&#9;"
             "g</text>"),
       true},
      {"references in an attribute, the blanks among them",
       Board("<text x=\"0\" y=\"0\" size=\"1\" layer=\"21\" font=\"a&#9;b&#10;c&#13;d&amp;&quot;&#x20AC;\">t</text>"),
       true},
      {"single quotes and blanks around the equals sign",
       Board("<wire x1 = '0' y1='0'\n x2=\"1\"\ty2='0' width='0.1' layer='21' />"), true},
      {"two-, three- and four-byte characters",
       Board("<text x=\"0\" y=\"0\" size=\"1\" layer=\"21\" font=\"\xc3\xa9\">caf\xc3\xa9 \xe4\xb8\xad \xf0\x9f\x98\x80</text>"),
       true},
      {"a lone bracket and a greater sign", Board("<text x=\"0\" y=\"0\" size=\"1\" layer=\"21\">a]b]]c>d</text>"), true},
      {"an end tag with blanks", Board("<wire x1=\"0\" y1=\"0\" x2=\"1\" y2=\"0\" width=\"0.1\" layer=\"21\"></wire  >"), true},
      {"unknown tags and attributes", Board("<wire x1=\"0\" y1=\"0\" x2=\"1\" y2=\"0\" width=\"0.1\" layer=\"21\" w=\"1\"/>"), true},
      {"a missing attribute", Board("<wire x1=\"0\" y1=\"0\" x2=\"1\" y2=\"0\" layer=\"21\"/>"), true},
      {"a value that is refused", Board("<wire x1=\"a\" y1=\"0\" x2=\"1\" y2=\"0\" width=\"0.1\" layer=\"21\"/>"), true},
      {"an empty value", Board("<text x=\"0\" y=\"0\" size=\"1\" layer=\"21\" font=\"\"></text>"), true},
      // Left to the stream reader.
      {"a comment", Board("<!-- a comment -->"), false},
      {"CDATA", Board("<text x=\"0\" y=\"0\" size=\"1\" layer=\"21\"><![CDATA[a<b]]></text>"), false},
      {"a processing instruction", Board("<?keep this?>"), false},
      {"a DOCTYPE with an inner subset",
       "<?xml version=\"1.0\"?>\n<!DOCTYPE kelvo [<!ENTITY a \"b\">]>\n<kelvo version=\"9.6.2\"/>", false},
      {"entity expansion",
       "<?xml version=\"1.0\"?>\n<!DOCTYPE kelvo [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;\">]>\n"
       "<kelvo version=\"&b;\"/>",
       false},
      {"a PUBLIC DOCTYPE", "<?xml version=\"1.0\"?>\n<!DOCTYPE kelvo PUBLIC \"x\" \"y\">\n<kelvo version=\"9.6.2\"/>", false},
      {"an ampersand in the DOCTYPE's system literal",
       "<?xml version=\"1.0\"?>\n<!DOCTYPE kelvo SYSTEM \"kelvo.d&td\">\n<kelvo version=\"9.6.2\"/>", false},
      {"an ampersand in a system literal in single quotes",
       "<?xml version=\"1.0\"?>\n<!DOCTYPE kelvo SYSTEM 'a&b'>\n<kelvo version=\"9.6.2\"/>", false},
      {"an undeclared entity", Board("<text x=\"0\" y=\"0\" size=\"1\" layer=\"21\">&nbsp;</text>"), false},
      {"a character reference to a control character", Board("<text x=\"0\" y=\"0\" size=\"1\" layer=\"21\">&#1;</text>"), false},
      {"a character reference beyond the basic plane", Board("<text x=\"0\" y=\"0\" size=\"1\" layer=\"21\">&#x1F600;</text>"), false},
      {"a capital X in a reference", Board("<text x=\"0\" y=\"0\" size=\"1\" layer=\"21\">&#X41;</text>"), false},
      {"a carriage return in text", Board("<text x=\"0\" y=\"0\" size=\"1\" layer=\"21\">a\r\nb</text>"), false},
      {"a line feed in a value", Board("<text x=\"0\" y=\"0\" size=\"1\" layer=\"21\" font=\"a\nb\">t</text>"), false},
      {"a tab in a value", Board("<text x=\"0\" y=\"0\" size=\"1\" layer=\"21\" font=\"a\tb\">t</text>"), false},
      {"a control character", Board("<text x=\"0\" y=\"0\" size=\"1\" layer=\"21\">a\x01z</text>"), false},
      {"a less-than sign in a value", Board("<text x=\"0\" y=\"0\" size=\"1\" layer=\"21\" font=\"a<b\">t</text>"), false},
      {"the end of a CDATA section in text", Board("<text x=\"0\" y=\"0\" size=\"1\" layer=\"21\">a]]>b</text>"), false},
      {"an attribute given twice", Board("<wire x1=\"0\" x1=\"0\" y1=\"0\" x2=\"1\" y2=\"0\" width=\"0.1\" layer=\"21\"/>"), false},
      {"attributes without a blank between", Board("<wire x1=\"0\"y1=\"0\" x2=\"1\" y2=\"0\" width=\"0.1\" layer=\"21\"/>"), false},
      {"a value without quotes", Board("<wire x1=0 y1=\"0\" x2=\"1\" y2=\"0\" width=\"0.1\" layer=\"21\"/>"), false},
      {"a prefixed name", Board("<wire x:x1=\"0\" y1=\"0\" x2=\"1\" y2=\"0\" width=\"0.1\" layer=\"21\"/>"), false},
      {"a namespace declaration", Board("<wire xmlns=\"urn:x\" x1=\"0\" y1=\"0\" x2=\"1\" y2=\"0\" width=\"0.1\" layer=\"21\"/>"), false},
      {"a name of other characters", Board("<w\xc3\xa9re/>"), false},
      {"a tag closed by the wrong name", Board("<text x=\"0\" y=\"0\" size=\"1\" layer=\"21\">t</texts>"), false},
      {"cut off in the middle", Board("<wire x1=\"0\"/>").left(120), false},
      {"a second root", "<?xml version=\"1.0\"?><kelvo version=\"9.6.2\"/><kelvo version=\"9.6.2\"/>", false},
      {"text after the root", "<?xml version=\"1.0\"?><kelvo version=\"9.6.2\"/>x", false},
      {"text before the root", "<?xml version=\"1.0\"?>x<kelvo version=\"9.6.2\"/>", false},
      {"no declaration", "<kelvo version=\"9.6.2\"/>", false},
      {"a byte order mark", "\xef\xbb\xbf<?xml version=\"1.0\"?><kelvo version=\"9.6.2\"/>", false},
      {"a declaration in single quotes", "<?xml version='1.0'?><kelvo version=\"9.6.2\"/>", false},
      {"a standalone declaration", "<?xml version=\"1.0\" standalone=\"yes\"?><kelvo version=\"9.6.2\"/>", false},
      {"version 1.1", "<?xml version=\"1.1\"?><kelvo version=\"9.6.2\"/>", false},
      {"an overlong form", Board("<text x=\"0\" y=\"0\" size=\"1\" layer=\"21\">a\xc0\xafz</text>"), false},
      {"a noncharacter", Board("<text x=\"0\" y=\"0\" size=\"1\" layer=\"21\">a\xef\xbf\xbfz</text>"), false},
      {"an overlong form of three bytes", Board("<text x=\"0\" y=\"0\" size=\"1\" layer=\"21\">a\xe0\x80\xafz</text>"), false},
      {"an overlong form of four bytes", Board("<text x=\"0\" y=\"0\" size=\"1\" layer=\"21\">a\xf0\x80\x80\xafz</text>"), false},
      {"a surrogate", Board("<text x=\"0\" y=\"0\" size=\"1\" layer=\"21\">a\xed\xa0\x80z</text>"), false},
      {"a character beyond U+10FFFF", Board("<text x=\"0\" y=\"0\" size=\"1\" layer=\"21\">a\xf4\x90\x80\x80z</text>"), false},
      {"a lone trail byte", Board("<text x=\"0\" y=\"0\" size=\"1\" layer=\"21\">a\x80z</text>"), false},
      {"a sequence cut off by markup", Board("<text x=\"0\" y=\"0\" size=\"1\" layer=\"21\">a\xe4\xb8</text>"), false},
      {"a byte order mark inside text", Board("<text x=\"0\" y=\"0\" size=\"1\" layer=\"21\">a\xef\xbb\xbfz</text>"), false},
      {"a noncharacter of the middle block", Board("<text x=\"0\" y=\"0\" size=\"1\" layer=\"21\">a\xef\xb7\x90z</text>"), false},
      {"an element name starting with xml", Board("<xmlwire/>"), false},
      {"nothing", QByteArray(), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Set by the token comparison; false beforehand, so a comparison that did not set it would
    // fail the cases that expect a full scan.
    bool scanned = false;
    // The comparison describes a difference in words and gives an empty text when there is none,
    // so a failure prints what differs.
    EXPECT_EQ(CompareQuickScanTokens(c.bytes, &scanned).toStdString(), "");
    // A scan that gave up on everything would still agree with the stream reader wherever it read;
    // this check is what notices it.
    EXPECT_EQ(scanned, c.scanned);
    // Runs for the cases the scan leaves as well: a load that starts with the scan and changes
    // over to the stream reader must end with the same drawing or the same refusal.
    EXPECT_EQ(CompareQuickScanLoad(c.bytes).toStdString(), "");
  }
}

// Every design file fixture of the tests and every input kept for the design file fuzz
// target: the same tokens where the scan reads to the end, the same drawing or the
// same refusal in a load.
TEST(QuickScan, EveryFixtureAndCorpusInputLoadsAsWithTheStreamReader)
{
  cMessageAnswers answers;
  QStringList paths;
  // The iterator promises no particular order. Nothing here depends on one, as each failure names
  // its path.
  for (QDirIterator it(QStringLiteral(KELVO_TEST_DATA_DIR), {QStringLiteral("*.brd"), QStringLiteral("*.sch"), QStringLiteral("*.lbr")},
                       QDir::Files, QDirIterator::Subdirectories);
       it.hasNext();)
    paths << it.next();
  // Paths before this index are fixtures, those from it on are corpus inputs; the counts below
  // rely on this split.
  const int fixtures = paths.size();
  const QDir corpus(QStringLiteral(KELVO_TEST_DATA_DIR "/fuzz/corpus/designfile"));
  // Corpus inputs are taken whatever their extension, but only from the folder itself. If the
  // folder were absent the list would be empty, and the last check would fail with a count of 0.
  for (const QString& name : corpus.entryList(QDir::Files, QDir::Name))
    paths << corpus.filePath(name);
  // A wrong data folder would leave nothing to compare and let the loop pass without a check, so
  // the test stops here.
  ASSERT_GT(paths.size(), 1000);
  int scanned = 0, fixturesScanned = 0;
  for (int i = 0; i < paths.size(); ++i) {
    SCOPED_TRACE(paths[i].toStdString());
    const QByteArray bytes = ReadAll(paths[i]);
    // Fresh for each path, so the result of one file cannot be counted for the next.
    bool read = false;
    EXPECT_EQ(CompareQuickScanTokens(bytes, &read).toStdString(), "");
    scanned += read;
    // Adds 1 only when the file was read to its end and is a fixture; the comparison binds before
    // the &&, and both before the addition.
    fixturesScanned += read && i < fixtures;
    EXPECT_EQ(CompareQuickScanLoad(bytes).toStdString(), "");
  }
  // Nearly all fixtures are of the plain kind, and some of the corpus, which the fuzzer
  // made mostly of broken files: the comparison is not an empty one.
  EXPECT_GT(fixturesScanned, fixtures * 9 / 10) << fixturesScanned << " of " << fixtures;
  // The difference is the number of corpus inputs read to the end, which must be 21 or more.
  EXPECT_GT(scanned - fixturesScanned, 20) << scanned - fixturesScanned << " of " << paths.size() - fixtures;
}

// A file read from the disk by the quick scan in its pieces reads as its bytes do,
// wherever a piece ends in a token; one the scan gives up on is read again from its start.
TEST(QuickScan, AFileReadInPiecesReadsAsItsBytes)
{
  cMessageAnswers answers;
  QByteArray inner;
  // The numbers vary in length, x1 from 0.27 to 96.27 and y2 from 0 to 11999, so the tokens do not
  // repeat at a fixed distance and the ends of pieces fall at different places in them. The text
  // adds characters of two and four bytes and a reference that an end can split.
  for (int i = 0; i < 12000; ++i)
    inner += "<wire x1=\"" + QByteArray::number(i % 97) + ".27\" y1=\"0\" x2=\"1\" y2=\"" + QByteArray::number(i) +
             "\" width=\"0.254\" layer=\"21\"/>\n<text x=\"0\" y=\"0\" size=\"1\" layer=\"21\">caf\xc3\xa9 &amp; "
             "\xf0\x9f\x98\x80</text>\n";
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("t.brd"));
  // The second version holds a comment after all the wires and texts, so the scan gives up only
  // after reading nearly the whole file.
  for (const QByteArray& bytes : {Board(inner), Board(inner + "<!-- at the end -->")}) {
    // 1 << 20 is 1048576 bytes; a shorter file might fit into so few pieces that the test shows
    // little.
    ASSERT_GT(bytes.size(), 1 << 20);
    // The QFile lives only inside the lambda, so it is flushed and closed before the file is
    // opened again for reading.
    ASSERT_TRUE([&] {
      QFile file(path);
      return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }());
    bool scanned = false;
    EXPECT_EQ(CompareQuickScanTokens(bytes, &scanned).toStdString(), "");
    EXPECT_EQ(scanned, !bytes.contains("<!--"));
    // Binary mode keeps the bytes as they are on platforms that translate line ends, so both scans
    // see the same input.
    std::FILE* stream = std::fopen(QFile::encodeName(path).constData(), "rb");
    ASSERT_TRUE(stream);
    // The stream stays open for as long as this scan reads from it; the test closes it itself
    // further down.
    cXmlQuickScan fromFile(stream);
    cXmlQuickScan fromBytes(bytes);
    int tokens = 0;
    // Both scans advance by one token per round, led by the one that has all its bytes in memory.
    // The checks are assertions because after one mismatch the two would be out of step and every
    // later token would differ too.
    while (!fromBytes.AtEnd()) {
      const auto token = fromBytes.Next();
      ASSERT_EQ(fromFile.Next(), token) << "token " << tokens;
      ASSERT_TRUE(fromFile.Name() == fromBytes.Name() && fromFile.Text() == fromBytes.Text() &&
                  fromFile.AttributeCount() == fromBytes.AttributeCount())
          << "token " << tokens;
      for (int i = 0; i < fromBytes.AttributeCount(); ++i)
        ASSERT_TRUE(fromFile.Attribute(i).name == fromBytes.Attribute(i).name &&
                    fromFile.Attribute(i).value == fromBytes.Attribute(i).value);
      ++tokens;
    }
    // The loop ends with the bytes; this shows that the file has no tokens left over.
    EXPECT_EQ(fromFile.AtEnd(), true);
    // For the version with the comment both must have given up, for the other neither.
    EXPECT_EQ(fromFile.GaveUp(), fromBytes.GaveUp());
    std::fclose(stream);

    QString report;
    // The first load runs with the quick scan switched on. For the version with the comment it has
    // to begin again with the stream reader, and no object read before that may appear twice.
    std::unique_ptr<oDrawing> loaded(LoadDrawingFile(path, cFileLocation(path), false, true));
    ASSERT_TRUE(loaded);
    // The switch is static and so holds for every later read, not just this one. It is set back
    // directly after the load and before the next assertion, which could leave the test early and
    // keep it off for the tests that follow.
    cXmlReadContext::SetQuickScanning(false);
    std::unique_ptr<oDrawing> streamed(LoadDrawingFile(path, cFileLocation(path), false, true));
    cXmlReadContext::SetQuickScanning(true);
    ASSERT_TRUE(streamed);
    // The written text stands for the whole drawing. Comparing to a bool keeps a mismatch from
    // printing both long texts.
    EXPECT_TRUE(loaded->WriteString() == streamed->WriteString());
  }
}

}  // namespace xmlquickscan_test
