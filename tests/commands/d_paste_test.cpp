// CUT and PASTE through an editor window and the clipboard: the reference line that
// CUT writes, PASTE's options and refusals, a pasted group that keeps its signal's
// contact references, the array paste, and the whole paste undone and redone byte for
// byte.
#include "draw_window.h"
#include "edit_board.h"
#include "screenshot.h"
#include "written_design_file.h"

#include "checks/designrules.h"
#include "commands/cutpaste.h"
#include "commands/d_paste.h"
#include "commands/undo.h"
#include "geometry/nametable.h"
#include "model/o_connec.h"
#include "model/o_contac.h"
#include "model/o_instan.h"
#include "model/o_part.h"
#include "model/o_pinref.h"
#include "model/o_sheet.h"
#include "model/o_wire.h"

#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QRegularExpression>
#include <QString>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

using namespace EditBoard;

namespace PasteTest {

// The group text on the clipboard, empty when there is none.
QString ClipboardText()
{
  // mimeData can return null, hence the check. The group is stored under its own MIME type, apart
  // from the plain text that other tests place on the clipboard, so plain text alone does not
  // count as a group here.
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  return data ? QString::fromUtf8(data->data(QString::fromLatin1(DrawingMimeType))) : QString();
}

// The reference line's three values as written.
struct tReference {
  // Kept as text, so that the tests can check how a number is written as well as its value.
  QString x, y, m;
};

tReference ReferenceOf(const QString& text)
{
  // The pattern is anchored at the start and ends with the line break, so the reference has to be
  // the first line of the text and hold nothing else. Without a match the three values are null
  // strings, which the callers' comparisons then report.
  static const QRegularExpression line(QStringLiteral("^<reference x=\"([^\"]*)\" y=\"([^\"]*)\" m=\"([^\"]*)\">\n"));
  const QRegularExpressionMatch match = line.match(text);
  return match.hasMatch() ? tReference{match.captured(1), match.captured(2), match.captured(3)} : tReference();
}

// R1 at (10 20) and R2 at (30 20) both lie inside this rectangle; the repeated first point closes
// the outline.
const char* const GroupBoth = "GROUP (5 15) (35 15) (35 25) (5 25) (5 15);";

// The contact references of a signal as "element.pad", in their order.
QStringList ContactsOf(const oSignal* signal)
{
  QStringList contacts;
  // The iterator takes a list that is not const, hence the cast; the loop only reads. A reference
  // without an element or a contact still gives an entry, with that half left empty, so it shows
  // up in a comparison and is not passed over.
  for (cObjectListIterator it(const_cast<cObjectList&>(signal->GetChildren())); oAny* child = it.Current(); it.Next())
    if (const oContactRef* reference = child->ToContactRef())
      contacts << QStringLiteral("%1.%2").arg(reference->GetElement() ? reference->GetElement()->GetName() : QString(),
                                             reference->GetContact() ? reference->GetContact()->GetName() : QString());
  return contacts;
}

int ElementCount(tEditBoard& fixture)
{
  int count = 0;
  for (cObjectListIterator it(const_cast<cObjectList&>(fixture.board()->GetElements())); it.Current(); it.Next())
    ++count;
  return count;
}

// Undo of the last step gives the text before, redo the text after.
void ExpectUndoRedo(tEditBoard& fixture, const QString& before, const QString& after)
{
  // Both directions are checked on the full text of the board. The fixture is left in the redone
  // state. A caller may pass BoardXml() itself as the text after, since arguments are evaluated
  // before the undo here runs.
  cUndoHandler& log = fixture.canvas().GetUndoHandler();
  log.Undo(false);
  EXPECT_EQ(fixture.BoardXml(), before);
  log.Redo(false);
  EXPECT_EQ(fixture.BoardXml(), after);
}

} // namespace PasteTest

using namespace PasteTest;

TEST(CutCommand, WritesTheGroupWithTheReferenceItWasGiven)
{
  const struct {
    const char* line;
    const char* x;
    const char* y;
    // The bits expected out of the right button and control; the test masks out other bits of the
    // word.
    uint32_t mBits;
  } cases[] = {
      {"CUT (-3.5 4);", "-3.5", "4", 0},
      // A right click: its point is snapped and its word carries the button.
      {"CUT (>3.2 4);", "3", "4", pmRightButton},
      {"CUT (C 7 -2.25);", "7", "-2.25", pmControl},
  };
  for (const auto& c : cases) {
    tEditBoard fixture(false);
    fixture.Type(QString::fromLatin1(GroupBoth));
    // Emptied so that a CUT that writes nothing can't pass on the text left by the case before.
    QGuiApplication::clipboard()->clear();
    const QString before = fixture.BoardXml();
    fixture.Type(QString::fromLatin1(c.line));
    const tReference reference = ReferenceOf(ClipboardText());
    EXPECT_EQ(reference.x, QLatin1String(c.x)) << c.line;
    EXPECT_EQ(reference.y, QLatin1String(c.y)) << c.line;
    bool isNumber = false;
    // toUInt refuses a minus sign, so a word written as a signed negative number fails at the next
    // check.
    const uint32_t m = reference.m.toUInt(&isNumber);
    EXPECT_TRUE(isNumber) << c.line << ": m is written unsigned, got " << reference.m.toStdString();
    EXPECT_EQ(m & (pmRightButton | pmControl), c.mBits) << c.line;
    EXPECT_EQ(fixture.BoardXml(), before) << c.line << ": CUT removes nothing";
    EXPECT_EQ(fixture.UndoSteps(), 0) << c.line;
  }
}

TEST(CutCommand, WithoutAPointTheGroupCentreOnTheGridIsTheReference)
{
  tEditBoard fixture(false);
  fixture.Type(QString::fromLatin1(GroupBoth));
  // Taken before CUT runs, as the box that the reference is measured against.
  const cBox box = fixture.drawing()->GetGroup()->GetBoundingBox();
  fixture.Type(QStringLiteral("CUT;"));
  const tReference reference = ReferenceOf(ClipboardText());
  EXPECT_EQ(reference.m, QStringLiteral("0"));
  bool okX = false, okY = false;
  const double x = reference.x.toDouble(&okX), y = reference.y.toDouble(&okY);
  ASSERT_TRUE(okX && okY) << ClipboardText().left(80).toStdString();
  // On the millimetre grid, within half a step of the box's centre.
  EXPECT_DOUBLE_EQ(x, std::round(x));
  EXPECT_DOUBLE_EQ(y, std::round(y));
  // The box is in internal units, 320000 to the millimetre. Converting the first edge to double
  // makes the sum and the halving floating point, so nothing overflows or is cut off. A centre at
  // 20.3 mm rounds to 20, which is 0.3 away; rounding to whole millimetres is never off by more
  // than 0.5.
  EXPECT_LE(std::abs(x - (double(box.left) + box.right) / 2 / 320000), 0.5);
  EXPECT_LE(std::abs(y - (double(box.bottom) + box.top) / 2 / 320000), 0.5);
}

TEST(CutCommand, WithoutAGroupNothingIsWritten)
{
  tEditBoard fixture(false);
  // A marker text: if it is still there afterwards, the CUT without a group left the clipboard
  // alone.
  QGuiApplication::clipboard()->setText(QStringLiteral("untouched"));
  fixture.Type(QStringLiteral("CUT (1 1);"));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("untouched"));
}

TEST(PasteCommand, AnEmptyClipboardIsReportedAndChangesNothing)
{
  tEditBoard fixture(false);
  QGuiApplication::clipboard()->clear();
  const QString before = fixture.BoardXml();
  fixture.Type(QStringLiteral("PASTE (10 10);"));
  EXPECT_TRUE(fixture.answers.Contains(QStringLiteral("Clipboard buffer is empty!")))
      << fixture.answers.Texts().join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(fixture.BoardXml(), before);
  EXPECT_EQ(fixture.UndoSteps(), 0);
}

TEST(PasteCommand, TheGroupComesBackAtThePointWithItsSignalConnected)
{
  tEditBoard fixture(false);
  fixture.Type(QString::fromLatin1(GroupBoth));
  fixture.Type(QStringLiteral("CUT (20 20);"));
  // Taken after CUT, so the undo below is measured against the board as the paste found it.
  const QString before = fixture.BoardXml();
  // From the reference (20 20) to (20 40) is a shift of 20 mm upward, so R1 at (10 20) should be
  // copied to (10 40) and R2 at (30 20) to (30 40).
  fixture.Type(QStringLiteral("PASTE (20 40);"));
  EXPECT_TRUE(fixture.answers.Messages().isEmpty()) << fixture.answers.Texts().join(QLatin1Char('\n')).toStdString();
  // The copies of R1 and R2 lie 20 mm above them under new names.
  oElement* first = nullptr;
  oElement* second = nullptr;
  // The copies are looked up by place because their new names are not known beforehand. The
  // coordinates are whole internal units, so they can be compared exactly.
  for (cObjectListIterator it(const_cast<cObjectList&>(fixture.board()->GetElements())); oAny* entry = it.Current();
       it.Next()) {
    int32_t x = 0, y = 0;
    entry->GetCenter(x, y);
    if (x == Mm(10) && y == Mm(40))
      first = entry->ToElement();
    if (x == Mm(30) && y == Mm(40))
      second = entry->ToElement();
  }
  ASSERT_TRUE(first && second) << fixture.BoardXml().toStdString();
  EXPECT_NE(first->GetName(), QStringLiteral("R1"));
  EXPECT_NE(second->GetName(), QStringLiteral("R2"));
  EXPECT_EQ(first->GetValue(), QStringLiteral("10k"));
  // The pasted wire's signal leads to the pasted elements' pads.
  oWire* wire = fixture.WireFrom(11, 40);
  // The wire was found by the place of its start, and its parent is used below; going on without
  // it would read through a null pointer.
  ASSERT_TRUE(wire);
  const oSignal* signal = wire->Parent()->ToSignal();
  ASSERT_TRUE(signal);
  // A signal of its own: the pasted wire must not be added to S1, or the copy would be connected
  // to the original.
  EXPECT_NE(signal->GetName(), QStringLiteral("S1"));
  EXPECT_EQ(ContactsOf(signal), (QStringList{first->GetName() + QStringLiteral(".2"),
                                             second->GetName() + QStringLiteral(".1")}));
  // The original signal keeps exactly its own two references, so none was moved to the copies or
  // added by them.
  EXPECT_EQ(ContactsOf(fixture.Signal("S1")), (QStringList{QStringLiteral("R1.2"), QStringLiteral("R2.1")}));
  EXPECT_EQ(fixture.UndoSteps(), 1);
  ExpectUndoRedo(fixture, before, fixture.BoardXml());
}

TEST(PasteCommand, NumberAndRotationWordsAreOptions)
{
  tEditBoard fixture(false);
  fixture.Type(QString::fromLatin1(GroupBoth));
  fixture.Type(QStringLiteral("CUT (20 20);"));
  const QString before = fixture.BoardXml();
  // The 12 is added to the numbers in the names: R1 becomes R13 and R2 becomes R14. R2 lay 10 mm
  // right of the reference, so after the quarter turn it lies 10 mm above the paste point, at (10
  // 20).
  fixture.Type(QStringLiteral("PASTE 12 R90 (10 10);"));
  EXPECT_TRUE(fixture.answers.Messages().isEmpty()) << fixture.answers.Texts().join(QLatin1Char('\n')).toStdString();
  // R1 lay 10 mm left of the reference: turned by 90 degrees it lies 10 mm below.
  const struct {
    const char* name;
    double x, y;
  } placed[] = {{"R13", 10, 0}, {"R14", 10, 20}};
  for (const auto& p : placed) {
    oElement* element = fixture.Element(p.name);
    ASSERT_TRUE(element) << p.name << "\n" << fixture.BoardXml().toStdString();
    int32_t x = 0, y = 0;
    element->GetCenter(x, y);
    EXPECT_EQ(x, Mm(p.x)) << p.name;
    EXPECT_EQ(y, Mm(p.y)) << p.name;
    EXPECT_EQ(element->GetRotation().GetAngle(), cRotation::QuarterTurn) << p.name;
  }
  ExpectUndoRedo(fixture, before, fixture.BoardXml());
}

TEST(PasteCommand, BadOptionsAreReportedAndPasteNothing)
{
  // The message names the word that was refused. In the second case that is x and not @ARRAY@, so
  // the keyword is accepted in capitals. The step of 700000000 units, about 2187 mm, would still
  // fit in 32 bits but is refused, while four steps of 2000000000 would not fit at all. In the
  // last case 100 by 101 makes 10100 copies, and the second factor is the one named.
  const struct {
    const char* line;
    const char* message;
  } cases[] = {
      {"PASTE -3 (10 10);", "Invalid option: -3"},
      {"PASTE @ARRAY@ x (10 10);", "Invalid option: x"},
      {"PASTE @array@ 2 1 y (10 10);", "Invalid option: y"},
      // Copies whose offsets would leave the drawing area.
      {"PASTE @array@ 2 1 700000000 0 (10 10);", "Invalid option: 700000000"},
      {"PASTE @array@ 1 5 0 2000000000 (10 10);", "Invalid option: 2000000000"},
      // More copies than memory holds, refused before the first is made.
      {"PASTE @array@ 100000 100000 0 0 (60 60);", "Invalid option: 100000"},
      {"PASTE @array@ 100 101 0 0 (60 60);", "Invalid option: 101"},
  };
  for (const auto& c : cases) {
    tEditBoard fixture(false);
    fixture.Type(QString::fromLatin1(GroupBoth));
    fixture.Type(QStringLiteral("CUT (20 20);"));
    const QString before = fixture.BoardXml();
    // Counted after GROUP and CUT, so the comparison at the end of the loop sees only what the
    // refused paste added.
    const int steps = fixture.UndoSteps();
    fixture.Type(QString::fromLatin1(c.line));
    EXPECT_TRUE(fixture.answers.Contains(QString::fromLatin1(c.message)))
        << c.line << ": " << fixture.answers.Texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(fixture.BoardXml(), before) << c.line;
    EXPECT_EQ(fixture.UndoSteps(), steps) << c.line;
  }
}

TEST(PasteCommand, ABadArrayValueUndoesTheStepThatIsOpen)
{
  tEditBoard fixture(false);
  fixture.Type(QString::fromLatin1(GroupBoth));
  fixture.Type(QStringLiteral("CUT (20 20);"));
  const QString before = fixture.BoardXml();
  const int steps = fixture.UndoSteps();
  // A user program's step, with a change in it, that the array paste was to close.
  fixture.drawing()->BeginUndoStep(QStringLiteral("Run"));
  fixture.Type(QStringLiteral("DELETE R1;"));
  // Makes sure that the open step really holds a change; otherwise the comparison of the board
  // below would prove nothing.
  ASSERT_EQ(fixture.Element("R1"), nullptr);
  // The bad word comes where the number of columns belongs, so the command fails before any
  // content is placed.
  fixture.Type(QStringLiteral("PASTE @array@ q;"));
  EXPECT_TRUE(fixture.answers.Contains(QStringLiteral("Invalid option: q")));
  EXPECT_FALSE(fixture.canvas().GetUndoHandler().IsRecording());
  // R1 is back: the failed paste has undone the deletion made earlier in the same step, and has
  // not merely closed the step with that change in it.
  EXPECT_EQ(fixture.BoardXml(), before);
  EXPECT_EQ(fixture.UndoSteps(), steps);
}

TEST(PasteCommand, AnArrayRepeatsTheContentInColumnsAndRows)
{
  // R1 and R2 at (10 20) and (30 20) stay; the content, taken at (20 20), is pasted at
  // (20 40). The positions are those of all elements, in millimetres.
  const QStringList kept = {"10 20", "30 20"};
  const struct {
    const char* line;
    // The two elements that stay plus two for each copy, so a 2 by 2 array gives 2 + 2 * 4 = 10.
    int elements;
    QStringList positions;
  } cases[] = {
      // Two columns 5 mm apart to the right, two rows 3 mm apart downward.
      {"PASTE @array@ 2 2 1600000 960000 (20 40);", 2 + 2 * 4,
       kept + QStringList{"10 37", "10 40", "15 37", "15 40", "30 37", "30 40", "35 37", "35 40"}},
      // Negative steps go the other ways: to the left and upward.
      {"PASTE @array@ 2 2 -1600000 -960000 (20 40);", 2 + 2 * 4,
       kept + QStringList{"10 40", "10 43", "30 40", "30 43", "5 40", "5 43", "25 40", "25 43"}},
      // The flags turn the signed steps round once more.
      {"PASTE @array@ 2 2 -1600000 -960000 1 1 (20 40);", 2 + 2 * 4,
       kept + QStringList{"10 37", "10 40", "15 37", "15 40", "30 37", "30 40", "35 37", "35 40"}},
      {"PASTE @array@ 1 1 0 0 (20 40);", 2 + 2, kept + QStringList{"10 40", "30 40"}},
      // No rows: nothing is left of the content.
      {"PASTE @array@ 3 0 0 0 (20 40);", 2, kept},
  };
  for (const auto& c : cases) {
    tEditBoard fixture(false);
    fixture.Type(QString::fromLatin1(GroupBoth));
    fixture.Type(QStringLiteral("CUT (20 20);"));
    // Taken before the array is pasted, for the undo at the end of the loop.
    const QString before = fixture.BoardXml();
    const int steps = fixture.UndoSteps();
    fixture.Type(QString::fromLatin1(c.line));
    EXPECT_EQ(ElementCount(fixture), c.elements) << c.line;
    QStringList positions;
    for (cObjectListIterator it(const_cast<cObjectList&>(fixture.board()->GetElements())); oAny* entry = it.Current();
         it.Next()) {
      int32_t x = 0, y = 0;
      entry->GetCenter(x, y);
      // Mm(1) turns internal units back into millimetres. Whole values print without decimals,
      // giving texts such as "10 37" that match the table.
      positions << QStringLiteral("%1 %2").arg(x / double(Mm(1))).arg(y / double(Mm(1)));
    }
    // Both lists are sorted as text, where "5 40" comes after "30 43". That order means nothing in
    // itself; it only frees the table from the order in which the copies are made.
    positions.sort();
    QStringList expected = c.positions;
    expected.sort();
    EXPECT_EQ(positions, expected) << c.line;
    // An empty array changes nothing, and its step goes with nothing in it.
    EXPECT_EQ(fixture.UndoSteps(), steps + (c.elements > 2 ? 1 : 0)) << c.line;
    // The whole array goes and comes back with one undo and one redo. For the array without rows
    // the texts before and after are the same, so this only shows that undo and redo leave the
    // board alone.
    ExpectUndoRedo(fixture, before, fixture.BoardXml());
  }
}

namespace PasteTest {

// The fixture's board with net classes (number, name, width in mm) and S1 in the
// class given; no elements and signals when bare.
QByteArray BoardWithClasses(const std::vector<std::tuple<int, const char*, double>>& classes, int signalClass,
                            bool bare)
{
  // The variants are made by replacing text in the fixture's board. QByteArray::replace does
  // nothing when its pattern is missing, so BoardText has to keep these exact tags or the tests
  // would run on an unchanged board without notice.
  QByteArray text(BoardText());
  QByteArray list("<classes>\n");
  for (const auto& [number, name, width] : classes)
    list += QStringLiteral("<class number=\"%1\" name=\"%2\" width=\"%3\" drill=\"0\">\n</class>\n")
                .arg(number)
                .arg(QLatin1String(name))
                .arg(width)
                .toUtf8();
  list += "</classes>\n";
  text.replace("</plain>\n", "</plain>\n" + list);
  // Has no effect on a bare board, whose signals are removed again just below.
  text.replace("<signal name=\"S1\">", QStringLiteral("<signal name=\"S1\" class=\"%1\">").arg(signalClass).toUtf8());
  if (bare) {
    const int from = text.indexOf("<elements>");
    // indexOf gives the start of the closing tag, so its length is added to take the tag in.
    // Everything from the elements to the end of the signals is then replaced by two empty lists.
    const int to = text.indexOf("</signals>") + int(strlen("</signals>"));
    text.replace(from, to - from, "<elements>\n</elements>\n<signals>\n</signals>");
  }
  return text;
}

QString ClassName(tEditBoard& fixture, int number)
{
  // A number without a class in the board gives an empty name; the case of the conflicting number
  // relies on that when it looks at class 2.
  return fixture.drawing()->GetDesignRules()->GetNetClass(number)->GetName();
}

} // namespace PasteTest

TEST(PasteCommand, AGroupPastedIntoAnotherBoardWritesAlike)
{
  tEditBoard source(false);
  // Without elements and signals, the names R1, R2 and S1 are not in use in the target, so the
  // pasted objects can keep theirs.
  const QByteArray bare = BoardWithClasses({{0, "default", 0}}, 0, true);
  tEditBoard target(false, bare.constData());
  // Names that earlier pastes took are free again in this board.
  ResetLookupTables();
  source.Type(QString::fromLatin1(GroupBoth));
  source.Type(QStringLiteral("CUT (20 20);"));
  // The point equals the reference of the CUT, so nothing is moved and the XML of both boards can
  // be compared as it stands.
  target.Type(QStringLiteral("PASTE (20 20);"));
  EXPECT_TRUE(target.answers.Messages().isEmpty()) << target.answers.Texts().join(QLatin1Char('\n')).toStdString();
  for (const char* name : {"R1", "R2"}) {
    ASSERT_TRUE(target.Element(name)) << name << "\n" << target.BoardXml().toStdString();
    EXPECT_EQ(XmlOf(target.Element(name)), XmlOf(source.Element(name))) << name;
  }
  ASSERT_TRUE(target.Signal("S1"));
  EXPECT_EQ(XmlOf(target.Signal("S1")), XmlOf(source.Signal("S1")));
}

TEST(PasteCommand, NetClassesOfTheBufferAreSettledBeforeThePaste)
{
  // The source has S1 in class 2, POWER, with a width of 0.3; the cases differ in what the target
  // has under that number or name. An answer of 0 means that none is prepared, a null error that
  // no message is checked, and classTwo is the name that number 2 has in the target afterwards.
  const struct {
    const char* what;
    std::vector<std::tuple<int, const char*, double>> target;
    int answer;
    bool asked;
    const char* error;
    bool pasted;
    const char* classTwo;
  } cases[] = {
      {"a name of another number", {{0, "default", 0}, {5, "power", 0}}, 0, false,
       "Can't paste due to conflicting net class numbers/names!", false, ""},
      {"an unnamed slot", {{0, "default", 0}}, 0, false, nullptr, true, "POWER"},
      {"equal but for case", {{0, "default", 0}, {2, "Power", 0.3}}, 0, false, nullptr, true, "Power"},
      {"kept", {{0, "default", 0}, {2, "slow", 0}}, mbNo, true, nullptr, true, "slow"},
      {"overwritten", {{0, "default", 0}, {2, "slow", 0}}, mbYes, true, nullptr, true, "POWER"},
      {"cancelled", {{0, "default", 0}, {2, "slow", 0}}, mbCancel, true, nullptr, false, "slow"},
  };
  for (const auto& c : cases) {
    const QByteArray sourceText = BoardWithClasses({{0, "default", 0}, {2, "POWER", 0.3}}, 2, false);
    tEditBoard source(false, sourceText.constData());
    const QByteArray targetText = BoardWithClasses(c.target, 0, true);
    tEditBoard target(false, targetText.constData());
    source.Type(QString::fromLatin1(GroupBoth));
    source.Type(QStringLiteral("CUT (20 20);"));
    const QString before = target.BoardXml();
    // The answer has to be waiting before PASTE is typed, since the question comes up while the
    // command runs.
    if (c.answer)
      target.answers.Answer(c.answer);
    target.Type(QStringLiteral("PASTE (20 20);"));
    EXPECT_EQ(target.answers.Contains(QStringLiteral("Overwrite net class in drawing")), c.asked) << c.what;
    if (c.error) {
      EXPECT_TRUE(target.answers.Contains(QString::fromLatin1(c.error)))
          << c.what << ": " << target.answers.Texts().join(QLatin1Char('\n')).toStdString();
    }
    // The target starts without elements, so a single one is proof that the group was pasted.
    EXPECT_EQ(ElementCount(target) > 0, c.pasted)
        << c.what << ": " << target.answers.Texts().join(QLatin1Char('\n')).toStdString() << "\n"
        << target.BoardXml().mid(target.BoardXml().indexOf(QLatin1String("<elements>"))).toStdString();
    // When the names differ only in case there is no question and the target's spelling stays:
    // Power, not POWER.
    EXPECT_EQ(ClassName(target, 2), QLatin1String(c.classTwo)) << c.what;
    if (!c.pasted) {
      // A refused or cancelled paste must leave no trace, the net classes included.
      EXPECT_EQ(target.BoardXml(), before) << c.what;
    }
  }
}

TEST(PasteCommand, ThePastedBoardsLibraryUpdatesTheTargetsPackages)
{
  // The width of the smd tells the packages apart: the target has 1.3 and a changed source 2.2.
  // Only a library of the same name with other content modifies the target; one named other leaves
  // the target's fix as it is.
  const struct {
    const char* what;
    const char* sourceLibrary;
    const char* sourceSmd;
    bool warned;
    const char* targetSmd;
  } cases[] = {
      {"the same package", "fix", "dx=\"1.3\"", false, "dx=\"1.3\""},
      {"a changed package", "fix", "dx=\"2.2\"", true, "dx=\"2.2\""},
      {"a library of another name", "other", "dx=\"2.2\"", false, "dx=\"1.3\""},
  };
  for (const auto& c : cases) {
    QByteArray sourceText(BoardText());
    sourceText.replace("<library name=\"fix\">", QStringLiteral("<library name=\"%1\">").arg(QLatin1String(c.sourceLibrary)).toUtf8());
    // The elements name their library, so this has to change together with the library's own name,
    // or they would refer to one that the source board does not have.
    sourceText.replace("library=\"fix\"", QStringLiteral("library=\"%1\"").arg(QLatin1String(c.sourceLibrary)).toUtf8());
    sourceText.replace("dx=\"1.3\"", c.sourceSmd);
    tEditBoard source(false, sourceText.constData());
    tEditBoard target(false);
    source.Type(QString::fromLatin1(GroupBoth));
    source.Type(QStringLiteral("CUT (20 20);"));
    const QString before = target.BoardXml();
    target.Type(QStringLiteral("PASTE (20 40);"));
    EXPECT_EQ(target.answers.Contains(QStringLiteral("The library update from the pasted drawing has modified the board.")),
              c.warned)
        << c.what << ": " << target.answers.Texts().join(QLatin1Char('\n')).toStdString();
    // The target's own R1 uses its library's package, which the update may replace.
    const QString library = target.BoardXml().section(QStringLiteral("<library name=\"fix\">"), 1).section(QStringLiteral("</library>"), 0, 0);
    // The text was cut down to the library fix, so a width of 2.2 in a second library pasted
    // beside it can't be mistaken for an update.
    EXPECT_TRUE(library.contains(QLatin1String(c.targetSmd))) << c.what << "\n" << library.toStdString();
    // The update and the paste are one step.
    target.canvas().GetUndoHandler().Undo(false);
    EXPECT_EQ(target.BoardXml(), before) << c.what;
  }
}

TEST(PasteCommand, TheContentFollowsTheMouseUntilTheClick)
{
  tEditBoard fixture(false);
  fixture.Type(QString::fromLatin1(GroupBoth));
  fixture.Type(QStringLiteral("CUT (20 20);"));
  const QString before = fixture.BoardXml();
  // No point is given, so the command keeps running and waits for the mouse.
  fixture.Type(QStringLiteral("PASTE"));
  // Gives null both when no command is running and when it is another one, so the next check
  // covers both.
  auto* paste = dynamic_cast<cCmdPaste*>(fixture.running());
  ASSERT_TRUE(paste);
  ASSERT_TRUE(paste->GetContentObject());
  fixture.MoveTo(20, 40);
  // The canvas tracks the very object that the command holds, not a copy of it.
  EXPECT_EQ(fixture.canvas().GetTrackedObject(), paste->GetContentObject());
  // The reference point is drawn under the cursor; nothing is inserted yet.
  EXPECT_EQ(fixture.canvas().GetTrackedPlacement().TransformPoint(tPoint(Mm(20), Mm(20))), tPoint(Mm(20), Mm(40)));
  EXPECT_EQ(fixture.BoardXml(), before);
  SaveScreenshot(&fixture.canvas(), QStringLiteral("paste_carrying_group"));
  // The click is at the place the mouse was last moved to; it inserts the content and ends the
  // command, and the canvas must let go of the tracked object.
  fixture.ClickAt(20, 40);
  EXPECT_EQ(fixture.running(), nullptr);
  EXPECT_NE(fixture.BoardXml(), before);
  EXPECT_EQ(fixture.canvas().GetTrackedObject(), nullptr);
}

TEST(PasteCommand, EscapeWhileCarryingInsertsNothing)
{
  tEditBoard fixture(false);
  fixture.Type(QString::fromLatin1(GroupBoth));
  fixture.Type(QStringLiteral("CUT (20 20);"));
  const QString before = fixture.BoardXml();
  const int steps = fixture.UndoSteps();
  fixture.Type(QStringLiteral("PASTE"));
  fixture.MoveTo(20, 40);
  // The cancel event goes through the window's queue and takes effect only when ProcessEvents
  // runs.
  QueueCommand(fixture.window->GetQueue(), new cEvent(evCancel), false);
  fixture.window->ProcessEvents();
  EXPECT_EQ(fixture.running(), nullptr);
  EXPECT_EQ(fixture.BoardXml(), before);
  // The abandoned paste must not leave a step behind, not even an empty one.
  EXPECT_EQ(fixture.UndoSteps(), steps);
}

TEST(PasteCommand, CutAndPasteAreRefusedInADeviceSet)
{
  for (const char* line : {"CUT (1 1);", "PASTE (1 1);"}) {
    DrawCommandTest::tDrawWindow w(DrawCommandTest::edPackage);
    w.EditDeviceSet();
    // Set anew for each line, so the marker shows that the refused CUT wrote nothing and that the
    // refused PASTE left the clipboard as it was.
    QGuiApplication::clipboard()->setText(QStringLiteral("untouched"));
    w.Type(QString::fromLatin1(line));
    EXPECT_EQ(w.messages(), QStringList{QStringLiteral("Can't Cut/Paste devices!")}) << line;
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("untouched")) << line;
  }
}

TEST(PasteCommand, WiresMeetThePadsOfElementsPastedAtAnOddAngle)
{
  tEditBoard fixture(false);
  fixture.Type(QString::fromLatin1(GroupBoth));
  fixture.Type(QStringLiteral("CUT (20 20);"));
  // At 45 degrees the positions are no longer whole numbers: a point 10 mm from the reference ends
  // up about 7.071 mm away along each axis and has to be rounded. A wire end and a pad that are
  // rounded by different ways can end up a unit apart.
  fixture.Type(QStringLiteral("PASTE R45 (20 40);"));
  oWire* wire = nullptr;
  // S1 is the board's own signal, so a wire under any other name belongs to the paste.
  for (cObjectListIterator it(const_cast<cObjectList&>(fixture.board()->GetSignals())); oAny* entry = it.Current();
       it.Next())
    if (entry->GetName() != QLatin1String("S1"))
      for (cObjectListIterator children(const_cast<cObjectList&>(entry->ToSignal()->GetChildren()));
           oAny* child = children.Current(); children.Next())
        if (child->ToWire())
          wire = child->ToWire();
  ASSERT_TRUE(wire) << fixture.BoardXml().toStdString();
  const oSignal* signal = wire->Parent()->ToSignal();
  QVector<tPoint> contacts;
  for (cObjectListIterator it(const_cast<cObjectList&>(signal->GetChildren())); oAny* child = it.Current(); it.Next())
    if (const oContactRef* reference = child->ToContactRef()) {
      int32_t x = 0, y = 0;
      reference->GetCenter(x, y);
      contacts.append(tPoint(x, y));
    }
  // The pasted signal should lead to two pads, one at each end of the wire.
  ASSERT_EQ(contacts.size(), 2);
  // Compared exactly, without a tolerance: an end that misses its pad by a single internal unit
  // fails.
  EXPECT_TRUE(contacts.contains(wire->GetEndPoint(false))) << wire->x1 << " " << wire->y1;
  EXPECT_TRUE(contacts.contains(wire->GetEndPoint(true))) << wire->x2 << " " << wire->y2;
}

namespace PasteTest {

// Where each pin reference of the schematic's nets meets its segment: "joined" when its
// connection point is an end of one of the segment's wires, else the reference's part
// and pin. Counted over all sheets.
struct tNetJoins {
  int references = 0;
  QStringList loose;
};

// A null drawing, or one without a schematic, gives no references and nothing loose. A test must
// therefore check the count as well, since an empty list of loose pins alone proves nothing.
tNetJoins JoinsOf(const oDrawing* drawing)
{
  tNetJoins joins;
  const oSchematic* schematic = drawing ? drawing->GetSchematic() : nullptr;
  if (!schematic)
    return joins;
  for (cObjectListIterator sheets(const_cast<cObjectList&>(schematic->GetSheets())); oAny* sheet = sheets.Current();
       sheets.Next())
    for (cObjectListIterator nets(sheet->ToSheet()->GetNets()); oAny* net = nets.Current(); nets.Next())
      for (cObjectList* segments : net->GetChildLists())
        for (cObjectListIterator it(*segments); oAny* segment = it.Current(); it.Next()) {
          // The wire ends of a segment are gathered in full before a reference is judged, because
          // a reference may come before the wire it meets.
          QList<QPoint> ends;
          std::vector<const oPinRef*> references;
          for (cObjectList* children : segment->GetChildLists())
            for (cObjectListIterator child(*children); oAny* object = child.Current(); child.Next()) {
              if (const oWire* wire = object->ToWire())
                ends << QPoint(wire->x1, wire->y1) << QPoint(wire->x2, wire->y2);
              if (const oPinRef* reference = object->ToPinRef())
                references.push_back(reference);
            }
          for (const oPinRef* reference : references) {
            ++joins.references;
            int32_t x = 0, y = 0;
            if (reference->GetInstance())
              reference->GetCenter(x, y);
            // A reference without an instance has no position, so it counts as loose at once;
            // otherwise its x and y of 0 could match a wire that happens to end at the origin.
            if (!reference->GetInstance() || !ends.contains(QPoint(x, y)))
              joins.loose << QStringLiteral("%1 of %2").arg(
                                 reference->GetPin() ? reference->GetPin()->GetName() : QStringLiteral("?"),
                                 reference->GetInstance() && reference->GetInstance()->GetPart()
                                     ? reference->GetInstance()->GetPart()->GetName()
                                     : QStringLiteral("no instance"));
          }
        }
  return joins;
}

int InstanceCount(const oDrawing* drawing)
{
  // Needs a drawing that has a schematic. The test below calls this only after JoinsOf has found
  // references in the open drawing, or after the written file has been read.
  int count = 0;
  for (cObjectListIterator sheets(const_cast<cObjectList&>(drawing->GetSchematic()->GetSheets()));
       oAny* sheet = sheets.Current(); sheets.Next())
    for (cObjectListIterator it(sheet->ToSheet()->GetInstances()); it.Current(); it.Next())
      ++count;
  return count;
}

} // namespace PasteTest

// The array on a sheet: the fixture schematic's three parts, joined by the nets N$1 (R1
// to Q1) and GND (R2), pasted as rows and columns beside themselves. Each copy's net
// segments lead to that copy's pins, in the drawing and in the file it writes.
TEST(PasteCommand, AnArrayOnASheetJoinsEachCopysNetsToItsOwnPins)
{
  // The steps are in internal units: 10 is a tiny fraction of a millimetre, 1600000 is 5 mm,
  // -3200000 is 10 mm the other way and 8000000 is 25 mm. With a step of 10 the copies almost
  // cover each other, so only exact positions tell whose pin a net belongs to.
  const char* const lines[] = {
      // The parts' copies 10 units apart: their pins do not touch.
      "PASTE @array@ 2 1 10 0 (60 60);",
      "PASTE @array@ 2 2 1600000 -3200000 (60 60);",
      "PASTE @array@ 1 3 0 8000000 (60 60);",
  };
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("design.sch"));
    // Works on a copy in a temporary folder, because WRITE below saves over the file that was
    // opened.
    ASSERT_TRUE(QFile::copy(QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/design.sch"), path));
    DrawCommandTest::tDrawWindow window(DrawCommandTest::edSheet, path);
    window.Type(QStringLiteral("GRID MM 1; GROUP ALL; COPY;"));
    const tNetJoins before = JoinsOf(window.drawing());
    // Three pin references, two on N$1 and one on GND, are the base for the counts below.
    ASSERT_EQ(before.references, 3);
    window.Type(QString::fromLatin1(line));
    int columns = 0, rows = 0;
    // The numbers of columns and rows are read from the command itself, so the expected counts
    // can't drift away from the lines above.
    ASSERT_EQ(std::sscanf(line, "PASTE @array@ %d %d", &columns, &rows), 2);
    const int copies = columns * rows;
    // The three original parts stay and each copy adds three: the 2 by 2 array has 4 copies and
    // gives 3 + 3 * 4 = 15.
    EXPECT_EQ(InstanceCount(window.drawing()), 3 + 3 * copies);
    const tNetJoins pasted = JoinsOf(window.drawing());
    EXPECT_EQ(pasted.references, 3 + 3 * copies);
    EXPECT_EQ(pasted.loose, QStringList());

    window.Type(QStringLiteral("WRITE;"));
    QString report;
    // The written file is loaded as a separate drawing, so the checks below see what was saved and
    // not what the window holds in memory. A connection that is right in the window but lost in
    // writing fails here.
    const std::unique_ptr<oDrawing> read(LoadDrawingFromBytes(path, ReadFileBytes(path), &report));
    ASSERT_TRUE(read) << report.toStdString();
    EXPECT_EQ(InstanceCount(read.get()), 3 + 3 * copies);
    const tNetJoins written = JoinsOf(read.get());
    EXPECT_EQ(written.references, 3 + 3 * copies);
    // An empty list means that the pins still meet their wires after the coordinates went through
    // the file's text, even with the step of 10 units.
    EXPECT_EQ(written.loose, QStringList());
  }
}
