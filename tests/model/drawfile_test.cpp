/*
 * Exercises the way of a drawing from text, bytes or a file into memory and back to disk, and
 * compares drawings, reports and messages with exact expectations. The format tests build a small
 * document with Document and pass it through ReadText, while the later fixtures go through real
 * files in a temporary folder with LoadDrawingFile, Save and CreateNewDrawing. The readers of root
 * elements sit in a table shared by the whole process, so a test that registers its own puts the
 * previous one back afterwards. Line and column numbers in the expected reports depend on the
 * layout that Document gives the text.
 */
#include "model/drawfile.h"
#include "checks/designrules.h"

#include "cstools.h"
#include "file_contents.h"
#include "file_size_limit.h"
#include "files.h"
#include "filelocation.h"
#include "message_answers.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_net.h"
#include "model/o_schema.h"
#include "model/o_sheet.h"
#include "model/o_signal.h"
#include "model/o_text.h"
#include "model/parsexml.h"
#include "process_runner.h"
#include "scoped_setting.h"
#include "std_streams.h"
#include "UI/textwindow.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <malloc.h>
#include <memory>

namespace drawfile_test {

// The macro is a string literal that the compiler joins with the rest of the path, so the folder
// is fixed when the tests are built.
QString DataPath(const char* name)
{
  return QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/") + QLatin1String(name);
}

const char* const kHeader = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE kelvo SYSTEM \"kelvo.dtd\">\n";

// A document around a drawing body; root holds the root element's attributes.
QString Document(const QString& root, const QString& body, const QString& after = QString())
{
  return QLatin1String(kHeader) + QStringLiteral("<kelvo%1>\n<drawing>\n").arg(root) + body +
         QStringLiteral("</drawing>\n") + after + QStringLiteral("</kelvo>\n");
}

const char* const kLayer = "<layers>\n<layer number=\"1\" name=\"Top\" color=\"4\" fill=\"1\"/>\n</layers>\n";

// The report that ReadXmlRoot made, with the drawing it read.
struct Loaded {
  // Null when the read failed; the report then ends with the error.
  std::unique_ptr<oDrawing> drawing;
  QString report;
};

// Reads from memory, so no file of that name has to exist. The name appears in the first line of a
// report, and without its extension it becomes the name of the drawing: t.brd gives t.
Loaded ReadText(const QString& text, const QString& name = QStringLiteral("t.brd"))
{
  Loaded result;
  cXmlReadContext reader(text);
  result.drawing.reset(ReadXmlRoot(reader, QStringLiteral("Loading"), name, cFileLocation(), &result.report));
  return result;
}

// Every line a single element (start, end or empty tag), as the fast scanners expect.
void ExpectOneElementPerLine(const QByteArray& bytes)
{
  // These ASSERT macros leave just this helper, not the test that called it.
  ASSERT_TRUE(bytes.endsWith('\n'));
  // The final line break is cut off before splitting, because it would otherwise give an empty
  // last line that matches no element.
  const QList<QByteArray> lines = bytes.left(bytes.size() - 1).split('\n');
  // One opening and one closing bracket with neither between them: a line with two tags, or with
  // text beside a tag, does not match.
  static const QRegularExpression element(QStringLiteral("^<[^<>]*>$"));
  for (const QByteArray& line : lines)
    EXPECT_TRUE(element.match(QString::fromUtf8(line)).hasMatch()) << line.constData();
}

// Registers a board reader that makes an empty board the root, for one scope.
class cScopedBoardReader {
public:
  cScopedBoardReader()
  {
    // Registering returns the reader that was in place, and the destructor registers that one
    // again, so nested scopes unwind correctly.
    previous = RegisterDrawingElementReader(QStringLiteral("board"), [](cXmlReadContext& reader, oDrawing* drawing,
                                                                        const cFileLocation&) {
      // The board becomes the root object before its content is skipped. SkipXmlElement then
      // consumes everything up to the end tag, so the caller continues behind the element.
      drawing->InstallRootObject(new oBoard);
      reader.SkipXmlElement();
    });
  }
  ~cScopedBoardReader() { RegisterDrawingElementReader(QStringLiteral("board"), previous); }

private:
  cDrawingElementReader previous;
};

TEST(DesignFileFormat, DrawingWithSettingsGridAndLayersRoundTripsByteForByte)
{
  const QByteArray fixture = ReadFileBytes(DataPath("plain.xml"));
  ASSERT_TRUE(fixture.startsWith("<?xml")) << "no byte-order mark";
  Loaded loaded = ReadText(QString::fromUtf8(fixture));
  ASSERT_TRUE(loaded.drawing) << loaded.report.toStdString();
  // A read without warnings leaves the report empty, without even the line that names the file.
  EXPECT_EQ(loaded.report, QString());
  oDrawing& drawing = *loaded.drawing;
  EXPECT_EQ(drawing.GetName(), QStringLiteral("t"));
  EXPECT_FALSE(drawing.IsFileNameUnconfirmed());
  EXPECT_TRUE(drawing.GetKeepOldVectorFont());
  EXPECT_EQ(drawing.GetVerticalText(), 1);
  // The name holds umlauts, an ampersand and quotation marks, so the comparison of bytes below
  // also covers encoding and escaping.
  ASSERT_TRUE(drawing.FindLayerByNumber(100));
  EXPECT_EQ(drawing.FindLayerByNumber(100)->GetName(), QStringLiteral("Maße & \"Ränder\""));

  EXPECT_EQ(drawing.WriteString().toUtf8(), fixture);

  QTemporaryDir folder;
  const QString target = folder.filePath(QStringLiteral("copy.brd"));
  QString error;
  // With false as its second argument Save writes a copy, and the drawing keeps its own path and
  // name.
  ASSERT_TRUE(drawing.Save(target, false, false, error, false, false)) << error.toStdString();
  const QByteArray saved = ReadFileBytes(target);
  EXPECT_EQ(saved, fixture);
  ExpectOneElementPerLine(saved);
  EXPECT_EQ(XmlLintErrors(target), QString());
}

TEST(DesignFileFormat, DefaultSettingsAndTheOldFormatWriteTheirOwnHeaderAndSettings)
{
  oDrawing drawing;
  QString current;
  {
    // The writer lives in a block of its own, so it is finished before the text is read.
    cXmlWriter writer(&current);
    drawing.WriteXmlDocument(writer, false);
  }
  const QString expected = QLatin1String(kHeader) +
                           QStringLiteral("<kelvo version=\"9.6.2\">\n<drawing>\n<settings>\n"
                                          "<setting alwaysvectorfont=\"no\"/>\n<setting verticaltext=\"up\"/>\n"
                                          "</settings>\n") +
                           QString();
  // Just the start and the end are compared; what stands between the settings and the layers is
  // left open.
  EXPECT_TRUE(current.startsWith(expected)) << current.toStdString();
  EXPECT_TRUE(current.endsWith(QStringLiteral("<layers>\n</layers>\n</drawing>\n</kelvo>\n")));

  // Set so that there is something for the old format to leave out. The drawing's own state is not
  // touched by that, as the last check shows.
  drawing.AssignKeepOldVectorFont(true);
  QTemporaryDir folder;
  const QString target = folder.filePath(QStringLiteral("old.sch"));
  QString error;
  // The fourth flag in order, after the error text, selects the old format: the version becomes
  // 7.7.0 and keepoldvectorfont is dropped.
  ASSERT_TRUE(drawing.Save(target, false, false, error, true, false));
  const QByteArray old = ReadFileBytes(target);
  EXPECT_TRUE(old.contains("<kelvo version=\"7.7.0\">\n<drawing>\n<settings>\n<setting alwaysvectorfont=\"no\"/>\n"
                           "<setting verticaltext=\"up\"/>\n"));
  EXPECT_FALSE(old.contains("keepoldvectorfont"));
  EXPECT_EQ(XmlLintErrors(target), QString());
  // The drawing itself keeps what the old format leaves out.
  EXPECT_TRUE(drawing.WriteString().contains(QStringLiteral("<setting keepoldvectorfont=\"yes\"/>\n")));
}

TEST(DesignFileFormat, CompatibilityNotesFollowTheUsedFeaturesInTheirFixedOrder)
{
  oDrawing drawing;
  QString text;
  {
    cXmlWriter writer(&text);
    // The features are marked in another order than the notes come out. The output order is fixed,
    // 6.3, 9.5 and 8.5 here, and follows neither the marking nor the version numbers.
    writer.SetUsed(xuLocked);
    writer.SetUsed(xuMultiLineText);
    writer.SetUsed(xuPersistentGroups);
    // The notes are chosen from the marks in the writer, so a feature has to be marked before this
    // call.
    drawing.WriteCompatibilityNotes(writer);
  }
  EXPECT_EQ(text,
            QStringLiteral(
              "<compatibility>\n"
              "<note version=\"6.3\" minversion=\"6.2.2\" severity=\"warning\">\n"
              "Since Version 6.2.2 text objects can contain more than one line,\n"
              "which will not be processed correctly with this version.\n"
              "</note>\n"
              "<note version=\"9.5\" severity=\"warning\">\n"
              "Since Version 9.5, KELVO supports persistent groups with\n"
              "schematics, and board files. Those persistent groups\n"
              "will not be understood (or retained) with this version.\n"
              "</note>\n"
              "<note version=\"8.5\" severity=\"warning\">\n"
              "Since Version 8.5, KELVO supports locking for holes, vias, wires and polygons. \n"
              "The locking property on all objects of these types will not be understood in this version. \n"
              "</note>\n"
              "</compatibility>\n"));

  QString none;
  {
    cXmlWriter writer(&none);
    // A used feature without a note gives no text at all, not even an empty compatibility element.
    writer.SetUsed(xuMcadTeamSpace);
    drawing.WriteCompatibilityNotes(writer);
  }
  EXPECT_EQ(none, QString()) << "the team-space element has no note";
}

// One document with its expected outcome. The report is compared as a whole, so an additional
// warning fails the case as much as an absent one.
struct ReportCase {
  const char* what;
  QString text;
  bool loads;
  QString report;
};

TEST(DesignFileFormat, ReadingReportsWarningsAndErrorsInTheirExactWords)
{
  const QString unknown = QString::fromUtf8(ReadFileBytes(DataPath("unknown.xml")));
  const ReportCase cases[] = {
    {"unknown elements and attributes", unknown, true,
     QStringLiteral("Loading t.brd ...\n\nWarning(s):\n\n"
                    "line 3: unknown attribute 'flavour' in tag <kelvo>\n"
                    "line 4: unknown attribute 'colour' in tag <drawing>\n"
                    "line 6: unknown attribute 'shiny' in tag <setting>\n"
                    "line 6: invalid value 'maybe' for attribute 'alwaysvectorfont' in tag <setting>\n"
                    "line 7: skipped unexpected tag <layer>\n"
                    "line 9: skipped unexpected tag <bogus>\n"
                    "line 14: skipped unexpected tag <extra>\n\n")},
    {"another root element", QLatin1String(kHeader) + QStringLiteral("<library/>\n"), false,
     QStringLiteral("Loading t.brd ...\n\nError:\n\nline 3, column 10: This is not an KELVO file.\n")},
    {"a version of letters", Document(QStringLiteral(" version=\"9.x\""), QString()), false,
     QStringLiteral("Loading t.brd ...\n\nError:\n\nline 3, column 21: invalid file version: 9.x\n")},
    {"no version", Document(QString(), QString()), false,
     QStringLiteral("Loading t.brd ...\n\nError:\n\nline 3, column 7: invalid/missing attribute 'version' in tag "
                    "<kelvo>\n")},
    {"a broken document", QLatin1String(kHeader) + QStringLiteral("<kelvo version=\"9.6.2\">\n<drawing>\n"), false,
     QStringLiteral("Loading t.brd ...\n\nError:\n\nline 5, column 0: Premature end of document.\n")},
    {"a query filter without a name",
     Document(QStringLiteral(" version=\"9.6.2\""), QStringLiteral("<board/>\n<filters>\n<filter/>\n</filters>\n")),
     false, QStringLiteral("Loading t.brd ...\n\nError:\n\nline 7, column 9: invalid/missing attribute 'name' in tag <filter>\n")},
    // The second root would replace the first while the first's objects still wait
    // for the end of the file to join their groups.
    {"a second board",
     Document(QStringLiteral(" version=\"9.6.2\""),
              QStringLiteral("<board>\n<plain>\n<wire x1=\"0\" y1=\"0\" x2=\"1\" y2=\"1\" width=\"0\" layer=\"1\" "
                             "grouprefs=\"G\"/>\n</plain>\n</board>\n<board/>\n")),
     false,
     QStringLiteral("Loading t.brd ...\n\nError:\n\nline 10, column 8: second root element <board> in <drawing>\n")},
    {"a library after a board",
     Document(QStringLiteral(" version=\"9.6.2\""), QStringLiteral("<board/>\n<library/>\n")), false,
     QStringLiteral("Loading t.brd ...\n\nError:\n\nline 6, column 10: second root element <library> in "
                    "<drawing>\n")},
  };
  // Warnings leave a usable drawing behind, while the first error ends the read without one.
  for (const ReportCase& c : cases) {
    SCOPED_TRACE(c.what);
    const Loaded loaded = ReadText(c.text);
    EXPECT_EQ(loaded.drawing != nullptr, c.loads);
    EXPECT_EQ(loaded.report.toStdString(), c.report.toStdString());
  }
}

TEST(DesignFileFormat, TextsBeyondThirtyTwoBitsKeepOrderedBoxesAroundTheirOrigin)
{
  // Eleven lines of 200 mm at the widest line distance stand 2.3 m high, sixty "W" of
  // 200 mm in the vector font 10 m wide: sizes past 32 bits of units, at origins at
  // the edges of the drawing area, turned every way.
  const QString tall = QStringLiteral("L\nL\nL\nL\nL\nL\nL\nL\nL\nL\nL");
  const QString wide = QString(60, QLatin1Char('W'));
  QString texts;
  int count = 0;
  // Two texts, three alignments, five rotations and three places make 90 text objects, whose
  // number is kept in count for the check at the end.
  for (const QString& value : {tall, wide})
    for (const char* align : {"bottom-left", "center", "top-right"})
      for (const char* rotation : {"R0", "R90", "R45", "R180", "MR270"})
        for (const char* place : {"x=\"2000\" y=\"2000\"", "x=\"-2000\" y=\"-2000\"", "x=\"0\" y=\"0\""}) {
          texts += QStringLiteral("<text %1 size=\"200\" layer=\"25\" font=\"vector\" distance=\"250\" "
                                  "align=\"%2\" rot=\"%3\">%4</text>\n")
                       .arg(QLatin1String(place), QLatin1String(align), QLatin1String(rotation), value);
          ++count;
        }
  const Loaded loaded =
      ReadText(Document(QStringLiteral(" version=\"9.6.2\""),
                        QStringLiteral("<board>\n<plain>\n") + texts + QStringLiteral("</plain>\n</board>\n")));
  ASSERT_TRUE(loaded.drawing) << loaded.report.toStdString();
  EXPECT_TRUE(loaded.report.isEmpty()) << loaded.report.toStdString();
  int checked = 0;
  // The iterator takes a list that is not const, hence the cast; the loop changes nothing.
  for (cObjectListIterator it(const_cast<cObjectList&>(loaded.drawing->GetBoard()->GetChildren()));
       oAny* child = it.Current(); it.Next()) {
    const oText* text = child->ToText();
    ASSERT_TRUE(text);
    int32_t x = 0, y = 0;
    text->GetCenter(x, y);
    SCOPED_TRACE(testing::Message() << "text " << checked << " at " << x << " " << y);
    // Had a side wrapped around in 32 bits, it would land on the wrong side of the origin. So the
    // box must contain the text's own point, whatever its alignment and rotation.
    const cBox box = text->GetBoundingBox();
    EXPECT_TRUE(box.left <= x && x <= box.right && box.bottom <= y && y <= box.top)
        << box.left << " " << box.bottom << " " << box.right << " " << box.top;
    // A millimetre has 320,000 units, since a mil has 8128, so 32 signed bits end at about 6.7 m
    // and a text 10 m wide goes beyond. The limit of 600,000,000 units is 1.875 m. The differences
    // are taken in 64 bits because the two sides can lie further apart than an int32_t can hold.
    const cBox extent = text->GetExtent();
    EXPECT_TRUE(extent.left <= extent.right && extent.bottom <= extent.top);
    // Larger than the drawing area, turned or not, just not endless.
    EXPECT_GT(std::max(int64_t(extent.right) - extent.left, int64_t(extent.top) - extent.bottom), 600000000);
    ++checked;
  }
  // Without this count a board that lost its texts would pass, as the loop would have nothing to
  // check.
  EXPECT_EQ(checked, count);
}

// The bytes the heap hands out at the moment; 0 where the allocator does not tell.
size_t HeapInUse()
{
  return mallinfo2().uordblks;
}

TEST(DesignFileFormat, AFloodOfUnexpectedElementsGivesABoundedReport)
{
  const int count = 200000;
  QString sameLine, ownLines;
  for (int i = 0; i < count; ++i) {
    sameLine += QStringLiteral("<x/>");
    ownLines += QStringLiteral("<x/>\n");
  }
  // Repeats of one text are counted; past 100 distinct texts the rest only add to
  // the number in the last line.
  const Loaded repeated = ReadText(Document(QStringLiteral(" version=\"9.6.2\""), sameLine + QStringLiteral("\n")));
  ASSERT_TRUE(repeated.drawing);
  EXPECT_EQ(repeated.report.toStdString(),
            "Loading t.brd ...\n\nWarning(s):\n\nline 5: skipped unexpected tag <x> (200000 times)\n\n");
  const Loaded distinct = ReadText(Document(QStringLiteral(" version=\"9.6.2\""), ownLines));
  ASSERT_TRUE(distinct.drawing);
  const QStringList lines = distinct.report.split(QLatin1Char('\n'));
  // Four lines of heading, 100 warnings, one line for the rest, and two empty pieces from the line
  // breaks at the end.
  ASSERT_EQ(lines.size(), 4 + 100 + 1 + 2);
  EXPECT_EQ(lines[4], QStringLiteral("line 5: skipped unexpected tag <x>"));
  EXPECT_EQ(lines[103], QStringLiteral("line 104: skipped unexpected tag <x>"));
  EXPECT_EQ(lines[104], QStringLiteral("... and 199900 more"));

  // What the reader keeps does not grow with the number of warnings.
  for (const QString* body : {&sameLine, &ownLines}) {
    cXmlReadContext reader(Document(QStringLiteral(" version=\"9.6.2\""), *body));
    // Steps into the root element and then into the drawing, so that the loop below meets the
    // unexpected elements as children.
    ASSERT_TRUE(reader.readNextStartElement() && reader.readNextStartElement());
    // Measured after the reader has the document, so the difference shows what the warnings add
    // and not the size of the text.
    const size_t before = HeapInUse();
    // The call also stops at items that are no start elements, and those have nothing to skip.
    while (reader.ReadNextXmlChild())
      if (reader.isStartElement())
        reader.SkipUnexpectedXmlElement(true);
    const size_t after = HeapInUse();
    // One million bytes is about five per element, too little for a stored text for each of the
    // 200,000 warnings.
    EXPECT_LT(after, before + 1000000) << (after - before) << " bytes more after the warnings";
    // At most 100 distinct warnings and one entry more.
    EXPECT_LE(reader.GetWarnings().size(), 101);
  }
}

// A document can load with a note that is not shown, so the two results are kept apart.
struct NoteCase {
  const char* notes;
  bool loads;
  bool shown;
};

TEST(DesignFileFormat, CompatibilityNotesOfNewerVersionsAreShownAndAnErrorNoteStopsTheRead)
{
  const QString intro = QStringLiteral(
    "This file uses a newer format than this version of KELVO can handle.\n"
    "Please read the following compatibility notes carefully!\n\n");
  // The program's own version is 9.6.2. A note for 9.6 is not newer and stays hidden, even as an
  // error. For 9.7 a minversion of 9.6.1 or 9.6.2 hides the note, because this version already has
  // what it tells about; 9.6.3 does not. Nor does 9.5.0, which belongs to another series than 9.6.
  // An error note of blanks alone counts as no note.
  const NoteCase cases[] = {
    {"<note version=\"9.7\" severity=\"warning\">Beware</note>", true, true},
    {"<note version=\"9.7\" minversion=\"9.6.1\" severity=\"warning\">Beware</note>", true, false},
    {"<note version=\"9.7\" minversion=\"9.6.2\">Beware</note>", true, false},
    {"<note version=\"9.7\" minversion=\"9.6.3\">Beware</note>", true, true},
    {"<note version=\"9.7\" minversion=\"9.5.0\">Beware</note>", true, true},
    {"<note version=\"9.6\" severity=\"error\">Beware</note>", true, false},
    {"<note version=\"9.7\" severity=\"error\">   </note>", true, false},
  };
  for (const NoteCase& c : cases) {
    SCOPED_TRACE(c.notes);
    // The notes stand behind the drawing, so the drawing has been read by the time they are
    // judged.
    const QString text = Document(QStringLiteral(" version=\"9.6.2\""), QLatin1String(kLayer),
                                  QStringLiteral("<compatibility>\n%1\n</compatibility>\n").arg(c.notes));
    const Loaded loaded = ReadText(text);
    EXPECT_EQ(loaded.drawing != nullptr, c.loads);
    // A note without a severity is reported as info, which is what the search for the word warning
    // stands for here.
    if (c.shown)
      EXPECT_EQ(loaded.report, QStringLiteral("Loading t.brd ...\n\n") + intro +
                                 QStringLiteral("Compatibility note, version 9.7 (%1):\nBeware\n\n")
                                   .arg(QString::fromLatin1(c.notes).contains(QLatin1String("warning"))
                                          ? QStringLiteral("warning")
                                          : QStringLiteral("info")));
    else
      EXPECT_EQ(loaded.report, QString());
  }

  // An error note drops the notes before it and ends the read.
  const Loaded failed = ReadText(
    Document(QStringLiteral(" version=\"10.0\""), QLatin1String(kLayer),
             QStringLiteral("<compatibility>\n<note version=\"9.8\" severity=\"warning\">Earlier</note>\n"
                            "<note version=\"10.0\" severity=\"error\">\n  Fatal change\n</note>\n"
                            "<note version=\"10.1\">Later</note>\n</compatibility>\n")));
  EXPECT_FALSE(failed.drawing);
  EXPECT_EQ(failed.report.toStdString(), (QStringLiteral("Loading t.brd ...\n\n") + intro +
                             QStringLiteral("Compatibility note, version 10.0 (error):\nFatal change\n\n"
                                            "Error:\n\nline 13, column 7: Can't handle file format!\n")).toStdString());

  // A version needs at least two numbers; a bare 9 is an error for the file as a whole and not
  // just a note to be skipped.
  const Loaded malformed = ReadText(Document(QStringLiteral(" version=\"9.6.2\""), QString(),
                                             QStringLiteral("<compatibility><note version=\"9\">x</note>"
                                                            "</compatibility>\n")));
  EXPECT_FALSE(malformed.drawing);
  EXPECT_TRUE(malformed.report.endsWith(QStringLiteral(": invalid version number\n"))) << malformed.report.toStdString();
}

TEST(DesignFileFormat, NetNamesOfFilesBeforeVersion7LoseTheColon)
{
  // A schematic reader that puts each <net> on one sheet.
  const cDrawingElementReader previous = RegisterDrawingElementReader(
    QStringLiteral("schematic"), [](cXmlReadContext& reader, oDrawing* drawing, const cFileLocation&) {
      auto* schematic = new oSchematic;
      // The schematic is made the root before sheets and nets go into it.
      drawing->InstallRootObject(schematic);
      auto* sheet = new oSheet(schematic);
      schematic->Insert(sheet);
      while (reader.ReadNextXmlChild()) {
        // The loop also sees items between the elements, which carry no name attribute.
        if (!reader.isStartElement())
          continue;
        auto* net = new oNet(sheet);
        // The attributes belong to the reader's current element, so they are read before
        // SkipXmlElement moves on.
        net->SetName(reader.attributes().value(QLatin1String("name")).toString());
        sheet->Insert(net);
        reader.SkipXmlElement();
      }
    });
  const QString body = QStringLiteral("<schematic>\n<net name=\"N:1\"/>\n<net name=\"A&amp;B\"/>\n"
                                      "<net name=\"X::Y\"/>\n</schematic>\n");
  // The fix ends at 6.50, not at 7.0: 6.49 still gets it. Each colon is replaced on its own, so
  // X::Y becomes X__Y, and an ampersand is allowed in a net name.
  const char* const versions[][2] = {{"6.4", "N_1 A&B X__Y"}, {"6.49", "N_1 A&B X__Y"}, {"6.50", "N:1 A&B X::Y"},
                                     {"7.0", "N:1 A&B X::Y"}};
  for (const auto& version : versions) {
    SCOPED_TRACE(version[0]);
    const Loaded loaded =
      ReadText(Document(QStringLiteral(" version=\"%1\"").arg(QLatin1String(version[0])), body), QStringLiteral("s.sch"));
    ASSERT_TRUE(loaded.drawing) << loaded.report.toStdString();
    QStringList names;
    oAny* sheet = loaded.drawing->GetSchematic()->GetSheets().First();
    // The nets lie in one of the sheet's child lists, so the loop goes through the lists and
    // collects names from each.
    for (cObjectList* list : sheet->GetChildLists())
      for (cObjectListIterator it(*list); oAny* net = it.Current(); it.Next())
        names << net->GetName();
    EXPECT_EQ(names.join(QLatin1Char(' ')), QLatin1String(version[1]));
    const bool fixed = QLatin1String(version[1]).startsWith(QLatin1String("N_1"));
    // The report lists just the names that changed; A&B does not appear in it.
    EXPECT_EQ(loaded.report.toStdString(),
              fixed ? std::string("Loading s.sch ...\n\nWarning(s):\n\nFollowing net names contained reserved characters "
                                  "that have been replaced by '_':\n\n 'N:1' -> 'N_1'\n 'X::Y' -> 'X__Y'\n\n")
                    : std::string());
  }
  // The reader table outlives this test, so the previous schematic reader goes back for the ones
  // that follow.
  RegisterDrawingElementReader(QStringLiteral("schematic"), previous);
}

TEST(DesignFileFormat, ElementAndSignalNamesOfFilesBeforeVersion7LoseTheirReservedCharacters)
{
  // A board reader that puts each <element> and <signal> on the board.
  const cDrawingElementReader previous = RegisterDrawingElementReader(
    QStringLiteral("board"), [](cXmlReadContext& reader, oDrawing* drawing, const cFileLocation&) {
      auto* board = new oBoard;
      drawing->InstallRootObject(board);
      while (reader.ReadNextXmlChild()) {
        if (!reader.isStartElement())
          continue;
        const QString name = reader.attributes().value(QLatin1String("name")).toString();
        oAny* object = nullptr;
        // Anything that is no element becomes a signal, which suffices because the body holds just
        // these two.
        if (reader.name() == QLatin1String("element"))
          object = new oElement;
        else
          object = new oSignal;
        object->SetName(name);
        board->Add(object);
        reader.SkipXmlElement();
      }
    });
  const QString body = QStringLiteral(
    "<board>\n<element name=\"R:1\"/>\n<element name=\"A&amp;B\"/>\n<element name=\"C1\"/>\n"
    "<signal name=\"N:1\"/>\n<signal name=\"P&amp;Q\"/>\n</board>\n");
  // Element names lose the colon and the ampersand, signal names just the colon: A&B becomes A_B,
  // while P&Q stays. Names without such a character, like C1, are not reported.
  const struct {
    const char* version;
    const char* names;
    const char* report;
  } cases[] = {
      {"6.4", "R_1 A_B C1 N_1 P&Q",
       "Loading t.brd ...\n\nWarning(s):\n\n"
       "Following element names contained reserved characters that have been replaced by '_':\n\n"
       " 'R:1' -> 'R_1'\n 'A&B' -> 'A_B'\n"
       "Following signal names contained reserved characters that have been replaced by '_':\n\n"
       " 'N:1' -> 'N_1'\n\n"},
      {"7.0", "R:1 A&B C1 N:1 P&Q", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    const Loaded loaded = ReadText(Document(QStringLiteral(" version=\"%1\"").arg(QLatin1String(c.version)), body));
    ASSERT_TRUE(loaded.drawing) << loaded.report.toStdString();
    QStringList names;
    // The expected text lists elements before signals, in the order of the board's child lists.
    for (cObjectList* list : loaded.drawing->GetBoard()->GetChildLists())
      for (cObjectListIterator it(*list); oAny* object = it.Current(); it.Next())
        names << object->GetName();
    EXPECT_EQ(names.join(QLatin1Char(' ')), QLatin1String(c.names));
    EXPECT_EQ(loaded.report.toStdString(), std::string(c.report));
  }
  RegisterDrawingElementReader(QStringLiteral("board"), previous);
}

// Files before version 7 whose fixed names meet names already taken: the fixed name is
// made unique with the "@" counter, the report names the name given, and the file the
// drawing writes opens again.
TEST(DesignFileFormat, FixedOldNamesThatAreTakenAlreadyBecomeUnique)
{
  cMessageAnswers answers;
  // Rewrites the version to 6.4, since the names of a 9.6.2 file would be left as they are.
  const auto fixture = [](const char* name) {
    QString text =
        QString::fromUtf8(ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/") + QLatin1String(name)));
    return text.replace(QStringLiteral("<kelvo version=\"9.6.2\">"), QStringLiteral("<kelvo version=\"6.4\">"));
  };
  // A:1 would become A_1, but the former Q1 already has that name, so it becomes A_1@1. The
  // references by element name are changed along with the names, or they would point nowhere. The
  // signals GND:1 and GND_1 collide in the same way.
  QString board = fixture("design.brd");
  board.replace(QStringLiteral("element name=\"R1\""), QStringLiteral("element name=\"A:1\""))
      .replace(QStringLiteral("element name=\"Q1\""), QStringLiteral("element name=\"A_1\""))
      .replace(QStringLiteral("element=\"R1\""), QStringLiteral("element=\"A:1\""))
      .replace(QStringLiteral("element=\"Q1\""), QStringLiteral("element=\"A_1\""))
      .replace(QStringLiteral("signal name=\"GND\""), QStringLiteral("signal name=\"GND:1\""))
      .replace(QStringLiteral("signal name=\"N$1\""), QStringLiteral("signal name=\"GND_1\""));
  // Nets VCC:1 on both sheets and VCC_1 beside it on the first.
  QString schematic = fixture("design.sch");
  schematic.replace(QStringLiteral("net name=\"N$1\""), QStringLiteral("net name=\"VCC:1\""))
      .replace(QStringLiteral("net name=\"GND\""), QStringLiteral("net name=\"VCC_1\""))
      .replace(QStringLiteral("</sheet>\n</sheets>"),
               QStringLiteral("</sheet>\n<sheet>\n<nets>\n<net name=\"VCC:1\" class=\"0\">\n<segment>\n<wire x1=\"0\" "
                              "y1=\"0\" x2=\"10\" y2=\"0\" width=\"0.1524\" layer=\"91\"/>\n</segment>\n</net>\n"
                              "</nets>\n</sheet>\n</sheets>"));
  // Without a collision the fix is the plain one.
  QString plain = fixture("design.brd");
  plain.replace(QStringLiteral("element name=\"R1\""), QStringLiteral("element name=\"A:1\""))
      .replace(QStringLiteral("element=\"R1\""), QStringLiteral("element=\"A:1\""));
  // reported holds the lines that the report must contain, written the pieces of text that must
  // appear when the drawing is saved again.
  const struct {
    const char* what;
    QString text;
    const char* name;
    QStringList reported;
    QStringList written;
  } cases[] = {
      {"elements and signals", board, "t.brd", {" 'A:1' -> 'A_1@1'", " 'GND:1' -> 'GND_1@1'"},
       {"<element name=\"A_1@1\"", "<element name=\"A_1\"", "<contactref element=\"A_1@1\" pad=\"1\"/>",
        "<signal name=\"GND_1@1\"", "<signal name=\"GND_1\""}},
      {"nets on two sheets", schematic, "t.sch", {" 'VCC:1' -> 'VCC_1@1'"},
       {"<net name=\"VCC_1\"", "<net name=\"VCC_1@1\""}},
      {"a name without a collision", plain, "t.brd", {" 'A:1' -> 'A_1'"}, {"<element name=\"A_1\""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QString report;
    // Goes through the real readers of boards and schematics, not the small ones that other tests
    // register.
    const std::unique_ptr<oDrawing> first(LoadDrawingFromXml(QLatin1String(c.name), c.text, &report));
    ASSERT_TRUE(first) << report.toStdString();
    for (const QString& line : c.reported)
      EXPECT_TRUE(report.contains(line + QLatin1Char('\n'))) << report.toStdString();
    // Counts the arrows so that no further renaming goes unnoticed. VCC:1 stands on two sheets and
    // is still reported once.
    EXPECT_EQ(report.count(QStringLiteral(" -> ")), c.reported.size()) << report.toStdString();
    const QString written = first->WriteString();
    for (const QString& text : c.written)
      EXPECT_TRUE(written.contains(text)) << text.toStdString();
    QString again;
    // The written text has to load again and write the same text, so the fixed names are not fixed
    // a second time and the references still resolve.
    const std::unique_ptr<oDrawing> second(LoadDrawingFromXml(QLatin1String(c.name), written, &again));
    ASSERT_TRUE(second) << again.toStdString();
    EXPECT_EQ(second->WriteString(), written);
  }
  // The net of one name on both sheets stays one net: both sheets hold VCC_1@1.
  QString report;
  const std::unique_ptr<oDrawing> nets(LoadDrawingFromXml(QStringLiteral("t.sch"), schematic, &report));
  ASSERT_TRUE(nets);
  EXPECT_EQ(nets->WriteString().count(QStringLiteral("<net name=\"VCC_1@1\"")), 2);
}

// A part's variant entries bind by the upper-case name: a second entry of the same
// definition under another spelling is left out with a warning, not written twice.
TEST(DesignFileFormat, ASecondVariantEntryOfADefinitionIsLeftOut)
{
  cMessageAnswers answers;
  QString text =
      QString::fromUtf8(ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/checks/data/consist-base.sch")));
  // Guards the replacement below, which would do nothing without a word if the text were not
  // there.
  ASSERT_TRUE(text.contains(QStringLiteral("<variant name=\"FULL\" populate=\"no\"/>\n")));
  text.replace(QStringLiteral("<variant name=\"FULL\" populate=\"no\"/>\n"),
               QStringLiteral("<variant name=\"FULL\" populate=\"no\"/>\n<variant name=\"full\"/>\n"));
  QString report;
  const std::unique_ptr<oDrawing> first(LoadDrawingFromXml(QStringLiteral("t.sch"), text, &report));
  ASSERT_TRUE(first) << report.toStdString();
  EXPECT_TRUE(report.contains(QStringLiteral("redefinition of name 'full' in tag <variant>"))) << report.toStdString();
  const QString written = first->WriteString();
  // The first entry wins: there is one FULL, and it still has populate="no", which the second
  // entry does not carry.
  EXPECT_EQ(written.count(QStringLiteral("<variant name=\"FULL\"")), 1);
  EXPECT_TRUE(written.contains(QStringLiteral("<variant name=\"FULL\" populate=\"no\"/>")));
  QString again;
  const std::unique_ptr<oDrawing> second(LoadDrawingFromXml(QStringLiteral("t.sch"), written, &again));
  EXPECT_TRUE(second) << again.toStdString();
}

struct VersionCase {
  const char* version;
  const char* settings;
  bool keepOldVectorFont;
  // The version the warning about newer files names; null when there is none.
  const char* newerWarning;
};

TEST(DesignFileFormat, FileVersionDecidesTheOldFontAndTheWarningForNewerFiles)
{
  // Before 8.3 the old font is kept whatever the file says, as 8.2.9 with an explicit no shows.
  // From 8.3 on the setting decides, and without it the answer is no. Files count as newer from
  // 9.6.3 on, and the warning fills the version up to three numbers: 9.7 is shown as 9.7.0.
  const VersionCase cases[] = {
    {"8.2", "", true, nullptr},
    {"8.2.9", "<setting keepoldvectorfont=\"no\"/>\n", true, nullptr},
    {"8.3", "", false, nullptr},
    {"8.3", "<setting keepoldvectorfont=\"yes\"/>\n", true, nullptr},
    {"9.6.2", "", false, nullptr},
    {"9.6.3", "", false, "9.6.3"},
    {"9.7", "", false, "9.7.0"},
    {"10.0", "", false, "10.0.0"},
  };
  for (const VersionCase& c : cases) {
    SCOPED_TRACE(c.version);
    const Loaded loaded = ReadText(Document(QStringLiteral(" version=\"%1\"").arg(QLatin1String(c.version)),
                                            QStringLiteral("<settings>\n%1</settings>\n").arg(QLatin1String(c.settings))));
    ASSERT_TRUE(loaded.drawing) << loaded.report.toStdString();
    EXPECT_EQ(loaded.drawing->GetKeepOldVectorFont(), c.keepOldVectorFont);
    // The text is built for every case. Where newerWarning is null, QLatin1String gives an empty
    // string, and the comparison below does not use the result.
    const QString warning = QStringLiteral(
                              "Loading t.brd ...\n\nWarning(s):\n\nThis file was written by a newer version of KELVO "
                              "(%1).\nSaving it with this version may drop what this version does not know.\n\n")
                              .arg(QLatin1String(c.newerWarning));
    EXPECT_EQ(loaded.report, c.newerWarning ? warning : QString());
  }
}

TEST(DesignFileFormat, LoadingFromTextTakesTheUsersFontAndTextDirection)
{
  // The document asks for no vector font, yet the drawing ends up with it: LoadDrawingFromXml
  // applies the user's settings over those of the file, which ReadXmlRoot alone does not do.
  const cScopedSetting vector("Interface.VectorFont", "1");
  const cScopedSetting vertical("Interface.VerticalText", "1");
  QString report;
  std::unique_ptr<oDrawing> drawing(LoadDrawingFromXml(
    QStringLiteral("/x/y.sch"),
    Document(QStringLiteral(" version=\"9.6.2\""),
             QStringLiteral("<settings>\n<setting alwaysvectorfont=\"no\" verticaltext=\"up\"/>\n</settings>\n")),
    &report));
  ASSERT_TRUE(drawing);
  EXPECT_EQ(report, QString());
  EXPECT_TRUE(drawing->GetAlwaysVectorFont());
  EXPECT_EQ(drawing->GetVerticalText(), 1);
  // The path does not have to exist. It supplies the file path and, without folder and extension,
  // the name y.
  EXPECT_EQ(drawing->GetName(), QStringLiteral("y"));
  EXPECT_EQ(drawing->GetFilePath(), QStringLiteral("/x/y.sch"));
}

// ---------------------------------------------------------------------------------
// Opening files

class OpeningDesignFiles : public ::testing::Test {
protected:
  // EXPECT and not ASSERT, because an ASSERT macro can be used just in functions that return void.
  QString Put(const QString& name, const QByteArray& bytes)
  {
    const QString path = folder.filePath(name);
    EXPECT_TRUE(WriteFileBytes(path, bytes));
    return path;
  }
  // A complete document with one layer and an empty board. The tests that open it register a
  // reader that installs a board without looking at its content.
  static QByteArray BoardDocument()
  {
    return Document(QStringLiteral(" version=\"9.6.2\""), QLatin1String(kLayer) + QStringLiteral("<board/>\n"))
      .toUtf8();
  }

  QTemporaryDir folder;
  cMessageAnswers answers;
};

TEST_F(OpeningDesignFiles, FilesThatCannotBeReadGiveNullWithTheirMessage)
{
  // A file that does not exist and a folder both give null without a message; the empty file below
  // exists and gets one.
  EXPECT_EQ(LoadDrawingFile(folder.filePath(QStringLiteral("missing.brd")), cFileLocation(), false, false), nullptr);
  EXPECT_EQ(LoadDrawingFile(folder.path(), cFileLocation(), false, false), nullptr);
  EXPECT_TRUE(answers.Texts().isEmpty()) << answers.Texts().join(QLatin1Char('|')).toStdString();

  const QString empty = Put(QStringLiteral("empty.brd"), ReadFileBytes(DataPath("empty.brd")));
  EXPECT_EQ(LoadDrawingFile(empty, cFileLocation(), false, false), nullptr);
  EXPECT_EQ(answers.Texts(), QStringList{QStringLiteral("Error reading file %1!").arg(empty)});

  // The first byte decides the format, whatever the extension says: ten bytes of the
  // older format go to its reader, which finds no whole header record in them.
  answers.Clear();
  const QString legacy = Put(QStringLiteral("old.sch"), ReadFileBytes(DataPath("legacy.sch")));
  EXPECT_EQ(LoadDrawingFile(legacy, cFileLocation(), true, false), nullptr);
  EXPECT_EQ(answers.Texts(), QStringList{QStringLiteral("Error reading file %1!").arg(legacy)});
}

struct ExtensionCase {
  const char* fileName;
  bool accepted;
  const char* kind;
};

TEST_F(OpeningDesignFiles, ContentMustMatchTheExtension)
{
  // Stays registered until the end of the test, for every file opened in it.
  const cScopedBoardReader boards;
  const ExtensionCase cases[] = {
    {"b.brd", true, nullptr},
    {"B.BRD", true, nullptr},
    {"b.sch", false, "Board"},
    {"b.lbr", false, "Board"},
    {"b.dbl", false, "Board"},
  };
  for (const ExtensionCase& c : cases) {
    SCOPED_TRACE(c.fileName);
    answers.Clear();
    // Each case writes the same board under another name, so just the extension differs. It is
    // compared without regard to case.
    const QString path = Put(QLatin1String(c.fileName), BoardDocument());
    std::unique_ptr<oDrawing> drawing(LoadDrawingFile(path, cFileLocation(), false, false));
    EXPECT_EQ(drawing != nullptr, c.accepted);
    if (c.accepted) {
      EXPECT_TRUE(answers.Texts().isEmpty());
      EXPECT_TRUE(drawing->GetBoard());
      EXPECT_EQ(drawing->GetFilePath(), path);
    } else {
      EXPECT_EQ(answers.Texts(),
                QStringList{QStringLiteral("The file %1\ncontains %2 data, which doesn't match the filename extension!")
                              .arg(path, QLatin1String(c.kind))});
    }
  }

  // A drawing without board, schematic or library is of no known kind.
  answers.Clear();
  // This fixture holds settings, a grid and layers but no root object, so the message calls its
  // content unknown.
  const QString plain = Put(QStringLiteral("plain.brd"), ReadFileBytes(DataPath("plain.xml")));
  EXPECT_EQ(LoadDrawingFile(plain, cFileLocation(), false, false), nullptr);
  EXPECT_EQ(answers.Texts(),
            QStringList{QStringLiteral("The file %1\ncontains unknown data, which doesn't match the filename extension!")
                          .arg(plain)});
}

TEST_F(OpeningDesignFiles, TheReportGoesToAWindowNamedAfterTheFileUnlessQuiet)
{
  const cScopedBoardReader boards;
  const QString path = Put(QStringLiteral("warned.brd"),
                           Document(QStringLiteral(" version=\"9.6.2\""),
                                    QStringLiteral("<odd/>\n<board/>\n")).toUtf8());
  // The report window is found by the full path with .rpt appended.
  const QString reportName = path + QStringLiteral(".rpt");
  // The last argument is the quiet flag: the drawing loads in spite of the warning, and no window
  // appears.
  std::unique_ptr<oDrawing> quiet(LoadDrawingFile(path, cFileLocation(), false, true));
  ASSERT_TRUE(quiet);
  EXPECT_EQ(FindTextWindow(reportName), nullptr);

  std::unique_ptr<oDrawing> shown(LoadDrawingFile(path, cFileLocation(), false, false));
  ASSERT_TRUE(shown);
  QWidget* window = FindTextWindow(reportName);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(IsTextWindowReadOnly(window));
  EXPECT_EQ(GetTextWindowText(window),
            QStringLiteral("Loading %1 ...\n\nWarning(s):\n\nline 5: skipped unexpected tag <odd>\n\n").arg(path));

  // Opening the file again first closes the old report.
  WriteFileBytes(path, BoardDocument());
  // The file has been replaced by one without faults, so nothing new is reported, and the window
  // of the earlier read has to be gone.
  std::unique_ptr<oDrawing> again(LoadDrawingFile(path, cFileLocation(), false, false));
  ASSERT_TRUE(again);
  EXPECT_EQ(FindTextWindow(reportName), nullptr);
}

// The offscreen platform of the tests is a run without a display: nobody sees the
// window, so the report is on standard error as well, where such a run's messages go.
TEST_F(OpeningDesignFiles, WithoutADisplayTheReportIsOnStandardErrorToo)
{
  // The expectations below hold just for a run without a display, so the test stops here
  // otherwise.
  ASSERT_FALSE(CanShowWindows());
  const cScopedBoardReader boards;
  const QString version = QStringLiteral(" version=\"9.6.2\"");
  const struct {
    const char* name;
    QString document;
    bool loads;
    const char* report;
  } cases[] = {
    {"warned.brd", Document(version, QStringLiteral("<odd/>\n<board/>\n")), true,
     "Warning(s):\n\nline 5: skipped unexpected tag <odd>\n\n"},
    {"broken.brd", Document(version, QStringLiteral("<board>\n")).remove(QStringLiteral("</drawing>\n</kelvo>\n")),
     false, "Error:\n\nline 6, column 0: Premature end of document.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = Put(QLatin1String(c.name), c.document.toUtf8());
    const QString expected = QStringLiteral("Loading %1 ...\n\n").arg(path) + QLatin1String(c.report);
    {
      // The first capture ends with its block, so the second one starts empty and catches just the
      // read that is not quiet.
      cStderrCapture errors;
      std::unique_ptr<oDrawing> quiet(LoadDrawingFile(path, cFileLocation(), false, true));
      EXPECT_EQ(bool(quiet), c.loads);
      EXPECT_EQ(errors.Text(), QByteArray());
    }
    cStderrCapture errors;
    std::unique_ptr<oDrawing> shown(LoadDrawingFile(path, cFileLocation(), false, false));
    EXPECT_EQ(bool(shown), c.loads);
    // The window system's own notes may come first.
    const QString written = QString::fromLocal8Bit(errors.Text());
    // The report is framed by a line break before and after. Only the end of the output is
    // compared, so that other text may precede it.
    EXPECT_TRUE(written.endsWith(QLatin1Char('\n') + expected + QLatin1Char('\n'))) << written.toStdString();
    // A failed read opens the window as well; it is the one place where the reason can be read on
    // screen.
    QWidget* window = FindTextWindow(path + QStringLiteral(".rpt"));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(GetTextWindowText(window), expected);
  }
}

TEST_F(OpeningDesignFiles, AJobFileIsReadUnderTheNameOfItsBoard)
{
  // A number after the underscore is dropped along with it: design_12.job belongs to design.brd.
  // The suffix _x is no number and stays part of the name.
  const char* const names[][2] = {
    {"design_12.job", "design.brd"},
    {"design.job", "design.brd"},
    {"design_x.job", "design_x.brd"},
  };
  const cScopedBoardReader boards;
  for (const auto& name : names) {
    SCOPED_TRACE(name[0]);
    const QString path = Put(QLatin1String(name[0]), BoardDocument());
    cFile file(path, "rt");
    // The length -1 reads to the end of the file.
    std::unique_ptr<oDrawing> drawing(ReadDrawingFile(file, cFileLocation(), -1, true));
    ASSERT_TRUE(drawing);
    // The path of the drawing is that of the board, although no file of that name is in the
    // folder.
    EXPECT_EQ(drawing->GetFilePath(), folder.filePath(QLatin1String(name[1])));
  }

  // A length reads exactly that part of the file.
  const QByteArray document = BoardDocument();
  const QString path = Put(QStringLiteral("embedded.job"), QByteArray("JOB") + document + QByteArray("TRAILER"));
  cFile file(path, "rt");
  // Skips the three bytes of JOB, since reading starts at the current position of the file.
  ASSERT_TRUE(file.Seek(3, SEEK_SET));
  // The length keeps TRAILER out. Text behind the root element would make the document ill-formed.
  std::unique_ptr<oDrawing> drawing(ReadDrawingFile(file, cFileLocation(), document.size(), true));
  EXPECT_TRUE(drawing);
}

TEST(IntermediateFiles, NeverReplaceAFileThatIsNotAnEarlierIntermediate)
{
  // The .rpt goes in front of the extension, which keeps its spelling, so the file can still be
  // opened as a board or a library.
  EXPECT_EQ(GetIntermediateFileName(QStringLiteral("/d/board.brd")), QStringLiteral("/d/board.rpt.brd"));
  EXPECT_EQ(GetIntermediateFileName(QStringLiteral("/d/parts.LBR")), QStringLiteral("/d/parts.rpt.LBR"));

  QTemporaryDir folder;
  const QString name = folder.filePath(QStringLiteral("board.rpt.brd"));
  const QString xml = QLatin1String(kHeader) + QStringLiteral("<kelvo version=\"6.49\">\n</kelvo>\n");
  EXPECT_TRUE(WriteIntermediateFile(name, xml));
  EXPECT_EQ(ReadFileBytes(name), xml.toUtf8());
  // Longer than the first text, so the comparison shows that the whole content was replaced.
  const QString newer = xml + QStringLiteral("<!-- again -->\n");
  EXPECT_TRUE(WriteIntermediateFile(name, newer)) << "an earlier intermediate is replaced";
  EXPECT_EQ(ReadFileBytes(name), newer.toUtf8());

  // What decides is the content, not the name: a plain text and a 9.6.2 document under the
  // intermediate's name both stay, while the 6.49 document above gave way.
  const QByteArray own[] = {"the user's own report\n",
                            Document(QStringLiteral(" version=\"9.6.2\""), QString()).toUtf8()};
  for (const QByteArray& content : own) {
    ASSERT_TRUE(WriteFileBytes(name, content));
    EXPECT_FALSE(WriteIntermediateFile(name, xml));
    EXPECT_EQ(ReadFileBytes(name), content);
  }
}

// ---------------------------------------------------------------------------------
// Saving

class SavingDesignFiles : public ::testing::Test {
protected:
  void SetUp() override
  {
    path = folder.filePath(QStringLiteral("board.brd"));
    // The content on disk differs from the drawing loaded below, so a test can tell from the bytes
    // whether the file was replaced.
    WriteFileBytes(path, "old content\n");
    QString report;
    drawing.reset(LoadDrawingFromXml(path, QString::fromUtf8(ReadFileBytes(DataPath("plain.xml"))), &report));
    // A fatal failure in SetUp keeps the test body from running, so the tests can use the drawing
    // without checking it.
    ASSERT_TRUE(drawing);
  }
  QStringList FolderEntries() const
  {
    // Hidden files are included because lock files start with a dot. Sorting by name makes the
    // list comparable.
    return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
  }

  QTemporaryDir folder;
  QString path;
  std::unique_ptr<oDrawing> drawing;
  cMessageAnswers answers;
};

TEST_F(SavingDesignFiles, SavingTheOwnFileKeepsABackupOnlyWhenChangedSinceTheLast)
{
  const cScopedSetting backups("Option.MaxBackupLevel", "3");
  // Both flags are set by hand, as the drawing was only loaded and not edited.
  drawing->SetChangedSinceBackup(true);
  drawing->SetChangedSinceSave(true);
  QString error;
  // The third argument asks for the backup: the bytes replaced on disk move to board.b#1. Both
  // flags are cleared by the successful save.
  ASSERT_TRUE(drawing->Save(path, false, true, error, false, false));
  EXPECT_EQ(ReadFileBytes(path), drawing->WriteString().toUtf8());
  EXPECT_EQ(ReadFileBytes(folder.filePath(QStringLiteral("board.b#1"))), QByteArray("old content\n"));
  EXPECT_FALSE(drawing->IsChangedSinceBackup());
  EXPECT_FALSE(drawing->IsChangedSinceSave());

  // Unchanged since that backup: written again without a further copy.
  ASSERT_TRUE(drawing->Save(path, false, true, error, false, false));
  // Three backup levels are allowed, so the absence of board.b#2 comes from the cleared flag and
  // not from the limit.
  EXPECT_EQ(FolderEntries(), (QStringList{QStringLiteral("board.b#1"), QStringLiteral("board.brd")}));
  EXPECT_TRUE(answers.Texts().isEmpty());
  EXPECT_EQ(XmlLintErrors(path), QString());
}

TEST_F(SavingDesignFiles, AWriteFailureKeepsTheOldFileAndTheDrawingAsTheyWere)
{
  drawing->SetChangedSinceSave(true);
  drawing->SetFileNameUnconfirmed(true);
  QString error;
  bool saved = true;
  {
    // No file can grow beyond 64 bytes inside this block, so the write fails in the middle. The
    // limit ends with the block, before the checks read and compare files.
    const cScopedFileSizeLimit limit(64);
    // The second argument would confirm the file name after success, so the flag checked below
    // shows that a failure changes nothing in the drawing.
    saved = drawing->Save(path, true, true, error, false, false);
  }
  EXPECT_FALSE(saved);
  EXPECT_EQ(ReadFileBytes(path), QByteArray("old content\n"));
  EXPECT_EQ(answers.Texts(), QStringList{QStringLiteral("Write error on file '%1' (disk full?)").arg(path)});
  // Nothing half written is left beside the old file, not even a hidden one.
  EXPECT_EQ(FolderEntries(), QStringList{QStringLiteral("board.brd")});
  EXPECT_TRUE(drawing->IsChangedSinceSave());
  EXPECT_TRUE(drawing->IsFileNameUnconfirmed());
  EXPECT_EQ(drawing->GetFilePath(), path);
}

TEST_F(SavingDesignFiles, ACopyLeavesTheDrawingWhereItIsAndSaveAsMovesIt)
{
  const QString copy = folder.filePath(QStringLiteral("copy.brd"));
  drawing->SetFileNameUnconfirmed(true);
  QString error;
  // With false as the second argument the path, the name and the unconfirmed flag stay as they
  // are; with true, as below, all three follow the new file.
  ASSERT_TRUE(drawing->Save(copy, false, false, error, false, false));
  EXPECT_EQ(drawing->GetFilePath(), path);
  EXPECT_EQ(drawing->GetName(), QStringLiteral("board"));
  EXPECT_TRUE(drawing->IsFileNameUnconfirmed());

  const QString moved = folder.filePath(QStringLiteral("sub.brd"));
  ASSERT_TRUE(drawing->Save(moved, true, false, error, false, false));
  EXPECT_EQ(drawing->GetFilePath(), moved);
  EXPECT_EQ(drawing->GetName(), QStringLiteral("sub"));
  EXPECT_FALSE(drawing->IsFileNameUnconfirmed());
  // The name of the file is not part of its content, so the same drawing gives the same bytes
  // under both names.
  EXPECT_EQ(ReadFileBytes(moved), ReadFileBytes(copy));
}

TEST_F(SavingDesignFiles, AnotherProcessesLockRefusesTheSaveAndTouchesNothing)
{
  // The lock of a file lies beside it, with a dot in front of its name and .lck behind it.
  const QString lock = folder.filePath(QStringLiteral(".board.brd.lck"));
  WriteFileBytes(lock, "someone\nelsewhere\n2026-01-01 00:00\n");
  QString error;
  EXPECT_FALSE(drawing->Save(path, false, true, error, false, false));
  // The refusal is told through the error text, and neither the drawing's file nor the foreign
  // lock is touched.
  EXPECT_FALSE(error.isEmpty());
  EXPECT_EQ(ReadFileBytes(path), QByteArray("old content\n"));
  EXPECT_EQ(ReadFileBytes(lock), QByteArray("someone\nelsewhere\n2026-01-01 00:00\n"));
}

// A save through a link replaces the file the link leads to: that file's lock counts,
// another user's there refuses the save, and the drawing's own lock there is its own
// whichever of the names the save is given.
TEST_F(SavingDesignFiles, TheLockOfTheFileALinkLeadsToCounts)
{
  const QString link = folder.filePath(QStringLiteral("l.brd"));
  // The target is given without a folder, so it is resolved relative to the folder of the link.
  ASSERT_TRUE(QFile::link(QStringLiteral("board.brd"), link));
  const QString lock = folder.filePath(QStringLiteral(".board.brd.lck"));
  drawing->SetFilePath(link);
  // The lock stands beside board.brd and not beside l.brd. The second line is the host, which the
  // error message quotes.
  ASSERT_TRUE(WriteFileBytes(lock, "someone\nelsewhere\n2026-01-01 00:00\n"));
  QString error;
  EXPECT_FALSE(drawing->Save(link, false, false, error, false, false));
  EXPECT_TRUE(error.contains(QStringLiteral("is locked on host 'elsewhere'"))) << error.toStdString();
  EXPECT_EQ(ReadFileBytes(path), QByteArray("old content\n"));
  EXPECT_EQ(ReadFileBytes(lock), QByteArray("someone\nelsewhere\n2026-01-01 00:00\n"));
  // Saving must not put a plain file in place of the link.
  EXPECT_TRUE(QFileInfo(link).isSymLink());

  ASSERT_TRUE(QFile::remove(lock));
  // Locking is switched on before the drawing takes a lock of its own.
  const cScopedSetting locking("Option.FileLocking", "1");
  int status = -1;
  QString message;
  // The drawing's path is the link, yet the lock appears beside the file it leads to.
  ASSERT_TRUE(drawing->GetLockFile()->Lock(status, message)) << message.toStdString();
  ASSERT_TRUE(QFileInfo::exists(lock));
  EXPECT_TRUE(drawing->HoldsLockOf(path));
  EXPECT_FALSE(drawing->HoldsLockOf(folder.filePath(QStringLiteral("copy.brd"))));
  error.clear();
  // Three saves under the drawing's own lock: by the link, by the real name, and by the real name
  // as the new path. None of them may mistake that lock for another user's.
  ASSERT_TRUE(drawing->Save(link, false, false, error, false, false)) << error.toStdString();
  ASSERT_TRUE(drawing->Save(path, false, false, error, false, false)) << error.toStdString();
  ASSERT_TRUE(drawing->Save(path, true, false, error, false, false)) << error.toStdString();
  EXPECT_EQ(drawing->GetFilePath(), path);
  EXPECT_TRUE(QFileInfo(link).isSymLink());
  EXPECT_EQ(ReadFileBytes(path), drawing->WriteString().toUtf8());
  EXPECT_TRUE(QFileInfo::exists(lock)) << "the lock stays while the drawing is open";
  drawing->ReleaseLockFile();
  EXPECT_FALSE(QFileInfo::exists(lock));
}

TEST_F(SavingDesignFiles, WrittenFilesAreTold)
{
  QStringList told;
  // The listener refers to the local list, so it has to be removed before the list goes out of
  // scope.
  const int id = AddFileChangeListener([&](int kind, const QString& file) {
    told << QStringLiteral("%1 %2").arg(kind).arg(GetFileNamePart(file));
  });
  QString error;
  EXPECT_TRUE(drawing->Save(path, false, false, error, false, false));
  EXPECT_TRUE(drawing->Save(folder.filePath(QStringLiteral("parts.lbr")), false, false, error, false, false));
  RemoveFileChangeListener(id);
  // A board gives one call of kind 0. A library gives two, kind 1 before kind 0.
  EXPECT_EQ(told, (QStringList{QStringLiteral("0 board.brd"), QStringLiteral("1 parts.lbr"),
                               QStringLiteral("0 parts.lbr")}));
}

// ---------------------------------------------------------------------------------
// New drawings

class NewDrawings : public ::testing::Test {
protected:
  QTemporaryDir folder;
  QTemporaryDir rules;
  cMessageAnswers answers;
};

TEST_F(NewDrawings, AnExistingFileIsReplacedOnlyWhenAsked)
{
  // The rules folder is empty, so no default.dru from elsewhere takes part.
  const cScopedSetting folders("Directories.Dru", rules.path());
  const QString path = folder.filePath(QStringLiteral("fresh.brd"));
  std::unique_ptr<oDrawing> created(CreateNewDrawing(path, dkBoard, false));
  ASSERT_TRUE(created);
  EXPECT_TRUE(created->GetBoard());
  EXPECT_EQ(created->GetName(), QStringLiteral("fresh"));
  EXPECT_EQ(created->GetFilePath(), path);
  EXPECT_FALSE(created->IsFileNameUnconfirmed());
  EXPECT_FALSE(QFileInfo::exists(path)) << "nothing is written before the first save";

  WriteFileBytes(path, "taken\n");
  // Without the flag for replacing, an existing file gives null and a message, whatever kind of
  // drawing is asked for.
  EXPECT_EQ(CreateNewDrawing(path, dkSchematic, false), nullptr);
  EXPECT_EQ(answers.Texts(), QStringList{QStringLiteral("File exists. Can't create a new drawing with name %1").arg(path)});
  // With the flag the drawing is made, but the file keeps its content until the first save.
  std::unique_ptr<oDrawing> replacing(CreateNewDrawing(path, dkSchematic, true));
  ASSERT_TRUE(replacing);
  EXPECT_TRUE(replacing->GetSchematic());
  EXPECT_TRUE(replacing->IsFileNameUnconfirmed()) << "confirmed when first written";
  EXPECT_EQ(ReadFileBytes(path), QByteArray("taken\n"));
}

TEST_F(NewDrawings, DefaultDesignRulesComeFromTheFirstRulesFolder)
{
  // The folders are separated by a semicolon, and the first one is searched. Without a default.dru
  // there, the rules equal those of a fresh cDesignRules.
  const cScopedSetting folders("Directories.Dru", rules.path() + QStringLiteral(";/nowhere"));
  std::unique_ptr<oDrawing> without(CreateNewDrawing(folder.filePath(QStringLiteral("a.brd")), dkBoard, false));
  ASSERT_TRUE(without);
  EXPECT_EQ(without->GetDesignRules()->GetName(), QStringLiteral("default"));
  EXPECT_FALSE(without->GetDesignRules()->Differs(cDesignRules()));

  // The ä is given as its two UTF-8 bytes. The backslash and n of the description are two
  // characters in the file and are read as a line break; the real line breaks separate the
  // entries.
  ASSERT_TRUE(WriteFileBytes(QDir(rules.path()).filePath(QStringLiteral("default.dru")),
                             "description[en] = Our \xc3\xa4rules\\nsecond\nlayerSetup = (1+16)\nmdWireWire = 8mil\n"));
  std::unique_ptr<oDrawing> with(CreateNewDrawing(folder.filePath(QStringLiteral("b.brd")), dkBoard, false));
  ASSERT_TRUE(with);
  // The language in brackets turns into a pair of language tags around the text.
  EXPECT_EQ(with->GetDesignRules()->GetDescription(), QStringLiteral("<language en>Our \u00e4rules\nsecond</language en>"));
  EXPECT_EQ(with->GetDesignRules()->GetLayerSetup(), QStringLiteral("(1+16)"));
  EXPECT_EQ(with->GetDesignRules()->GetName(), QStringLiteral("default"));
  // A mil is 8128 units, so 8mil is read as 65024. A distance that the file does not name, such as
  // mdWirePad, keeps its default.
  EXPECT_EQ(with->GetDesignRules()->mdWireWire, 8 * 8128);
  EXPECT_EQ(with->GetDesignRules()->mdWirePad, cDesignRules().mdWirePad);
  EXPECT_EQ(with->GetDesignRules()->GetNetClassConst(0)->GetName(), QStringLiteral("default"));
  EXPECT_TRUE(answers.Texts().isEmpty());
}

}  // namespace drawfile_test

namespace drawfile_test {

// The text of a file as it was always decoded before the reader took bytes: the whole
// file through a text stream, UTF-8 unless a byte order mark names another form.
QString DecodedAsAWhole(const QByteArray& bytes)
{
  QBuffer buffer;
  // QBuffer ignores setData once it is open, so the bytes are set first.
  buffer.setData(bytes);
  EXPECT_TRUE(buffer.open(QIODevice::ReadOnly));
  QTextStream stream(&buffer);
  stream.setCodec("utf-8");
  // A byte order mark takes precedence over the codec set above.
  stream.setAutoDetectUnicode(true);
  return stream.readAll();
}

// Whichever way the reader takes a file's bytes, what it reads, reports and writes
// again is what the whole decoded text gives.
TEST(DesignFileFormat, TheBytesOfAFileReadAsItsDecodedText)
{
  cMessageAnswers answers;
  const QByteArray board = ReadFileBytes(DataPath("design.brd"));
  const QByteArray declaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";
  ASSERT_TRUE(board.startsWith(declaration));
  // The rest starts with the line break behind the declaration, which is why the case without a
  // declaration drops one more byte.
  const QByteArray body = board.mid(declaration.size());
  // Puts bytes into the middle of a text in the board, so each case differs from the good file in
  // one place.
  const auto withText = [&board](const QByteArray& text) {
    QByteArray changed = board;
    changed.replace("Kelvo &amp; friends", text);
    return changed;
  };
  const auto declaring = [&body](const QByteArray& head) { return head + body; };
  // The length is given because the bytes are no text. The mark and the units appended below are
  // in little-endian order.
  QByteArray utf16 = QByteArray("\xff\xfe", 2);
  {
    const QString text = QString::fromUtf8(withText("caf\xc3\xa9"));
    utf16.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
  }
  // streamed says whether the bytes may go to the stream reader directly. Where it is false the
  // text must first be decoded as a whole, because the stream reader could take it differently: by
  // the declared encoding, for instance, or by stopping at a bad byte.
  const struct {
    const char* what;
    QByteArray bytes;
    bool streamed;
  } cases[] = {
      {"as written", board, true},
      {"two-, three- and four-byte characters", withText("caf\xc3\xa9 \xe4\xb8\xad \xf0\x9f\x98\x80"), true},
      {"no declaration", body.mid(1), true},
      {"a declaration without encoding", declaring("<?xml version=\"1.0\"?>"), true},
      {"the encoding in single quotes and capitals", declaring("<?xml version='1.0' encoding = 'UTF-8'?>"), true},
      {"Latin-1 declared, UTF-8 written", declaring("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>").replace(
                                             "Kelvo &amp; friends", "caf\xc3\xa9"),
       false},
      {"UTF-16 declared", declaring("<?xml version=\"1.0\" encoding=\"utf-16\"?>"), false},
      {"a byte that is no UTF-8", withText("caf\xe9 \xff"), false},
      {"an overlong form", withText("a\xc0\xafz"), false},
      {"an encoded surrogate", withText("a\xed\xa0\x80z"), false},
      {"a character cut short at the end", board + "\xe4\xb8", false},
      {"a noncharacter", withText("a\xef\xbf\xbfz"), false},
      {"a null character", withText(QByteArray("a\0z", 3)), false},
      {"a UTF-8 byte order mark", QByteArray("\xef\xbb\xbf") + board, false},
      {"UTF-16 with its byte order mark", utf16, false},
      {"a second declaration inside", withText("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>caf\xe9"), false},
      {"a declaration as the last bytes", board + "<?xml", false},
      {"a declaration cut short by the end", board + "<?xm", true},
      {"question marks that open no declaration", withText("why? &lt;?xm? ?? ?xml"), true},
      {"cut off in the middle", board.left(board.size() / 2), true},
      {"a tag closed by the wrong name", withText("x</plain>"), true},
  };
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("t.brd"));
  // A file is checked piece by piece and read by the stream reader from the file itself;
  // wherever the pieces end, the answer is the one for its bytes as a whole.
  const auto readFromFile = [&path](const QByteArray& bytes, bool streamed) {
    EXPECT_TRUE(WriteFileBytes(path, bytes));
    // Small pieces cut through the declaration and through characters of several bytes; the
    // largest takes far more at once. The answer must not depend on the size.
    for (const size_t piece : {size_t(1), size_t(2), size_t(3), size_t(5), size_t(7), size_t(4096), size_t(1) << 20}) {
      std::FILE* stream = std::fopen(path.toLocal8Bit().constData(), "rb");
      EXPECT_TRUE(stream);
      if (!stream)
        continue;
      EXPECT_EQ(CanStreamDesignFile(stream, piece), streamed) << "in pieces of " << piece << " bytes";
      std::fclose(stream);
    }
    // Opened anew after the checks have closed their own stream, so the read starts at the first
    // byte.
    cFile file(path, "rt");
    return std::unique_ptr<oDrawing>(ReadDrawingFile(file, cFileLocation(path), -1, true));
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(CanStreamDesignFileBytes(c.bytes), c.streamed);
    QString report, expectedReport;
    const std::unique_ptr<oDrawing> drawing(LoadDrawingFromBytes(QStringLiteral("t.brd"), c.bytes, &report));
    // The reference: the same bytes decoded in one go and read as text.
    const std::unique_ptr<oDrawing> expected(
        LoadDrawingFromXml(QStringLiteral("t.brd"), DecodedAsAWhole(c.bytes), &expectedReport));
    EXPECT_EQ(report.toStdString(), expectedReport.toStdString());
    // Some cases do not load at all. Then both ways must fail, and the reports compared above must
    // agree.
    ASSERT_EQ(bool(drawing), bool(expected));
    if (drawing)
      EXPECT_TRUE(drawing->WriteString() == expected->WriteString()) << "the drawings write differently";
    // The third way, through a real file, has to end like the other two.
    const std::unique_ptr<oDrawing> fromFile = readFromFile(c.bytes, c.streamed);
    ASSERT_EQ(bool(fromFile), bool(expected));
    if (fromFile)
      EXPECT_TRUE(fromFile->WriteString() == expected->WriteString()) << "the file reads differently";
  }
  {
    // A declaration longer than the start a piecewise check keeps: the file is read
    // whole, with the same result.
    SCOPED_TRACE("a declaration of 5,000 bytes");
    const QByteArray bytes = declaring("<?xml version=\"1.0\"" + QByteArray(5000, ' ') + "?>");
    // With all bytes at hand the declaration can be judged. From a file the answer is false for
    // every piece size, even the one larger than the declaration.
    EXPECT_TRUE(CanStreamDesignFileBytes(bytes));
    const std::unique_ptr<oDrawing> fromFile = readFromFile(bytes, false);
    const std::unique_ptr<oDrawing> expected(LoadDrawingFromXml(QStringLiteral("t.brd"), DecodedAsAWhole(bytes), nullptr));
    ASSERT_TRUE(fromFile && expected);
    EXPECT_TRUE(fromFile->WriteString() == expected->WriteString());
  }
  // The read of a well-formed file says nothing; a broken one says where it broke.
  QString report;
  const std::unique_ptr<oDrawing> whole(LoadDrawingFromBytes(QStringLiteral("t.brd"), board, &report));
  ASSERT_TRUE(whole);
  EXPECT_EQ(report, QString());
  EXPECT_EQ(whole->WriteString().toUtf8(), board);
  // Half of the file gives null, and the report names the place where the document ends too early.
  EXPECT_EQ(LoadDrawingFromBytes(QStringLiteral("t.brd"), board.left(board.size() / 2), &report), nullptr);
  EXPECT_TRUE(report.contains(QLatin1String("Premature end of document."))) << report.toStdString();
}

}  // namespace drawfile_test
