/*
 * Tests the rules for object and alias names, the validators that correct text while it is typed,
 * and the choice of check mode for a renamed object. Checks report in one of three ways: silently,
 * into a string of the caller, or through a message box, which a recorder created in the test
 * collects. The validators change text and cursor in place and return a state as well. The last
 * part builds a paired board and schematic beside a lone board, because the mode depends on
 * whether an object has a partner.
 */
#include "model/namecheck.h"

#include "message_answers.h"

#include <gtest/gtest.h>

namespace namecheck_test {

// The modes differ in two characters: 0 lets ':' and '&' pass, 1 refuses ':', and 2 refuses both.
// A space, a semicolon, a control character or an empty name fails in all three.
TEST(ObjectNameCheck, ReservedCharactersByMode)
{
  struct Case {
    const char* name;
    bool valid[3];  // modes 0, 1, 2
  } cases[] = {
    {"R1", {true, true, true}},
    {"R 1", {false, false, false}},
    {"R1;2", {false, false, false}},
    {"A:B", {true, false, false}},
    {"A&B", {true, true, false}},
    {"", {false, false, false}},
    {"\xc3\xa4\xe2\x82\xac", {true, true, true}},
    // A line break or another control character would split every line the name goes
    // into: refused in every mode.
    {"N$1\nB1", {false, false, false}},
    {"R1\r", {false, false, false}},
    {"A\tB", {false, false, false}},
    {"\x7f", {false, false, false}},
    {"X\xc2\x85Y", {false, false, false}},
  };
  cMessageAnswers answers;
  for (const Case& c : cases) {
    for (int mode = 0; mode < 3; ++mode) {
      EXPECT_EQ(IsValidObjectName(QString::fromUtf8(c.name), QString(), nullptr, mode), c.valid[mode])
        << c.name << " mode " << mode;
    }
  }
  EXPECT_TRUE(answers.Messages().isEmpty()) << "an empty kind word checks silently";
}

// First means first in the order of checking, not in the name: 'A;B C' is reported for its space
// although the semicolon stands earlier, and 'A&B:C' for its colon. A control character is shown
// by its code in the quoted character, while the name that follows keeps it unchanged. An empty
// name gets a shorter message, as there is no character to report.
TEST(ObjectNameCheck, MessagesNameTheFirstReservedCharacter)
{
  struct Case {
    const char* name;
    const char* kind;
    int mode;
    const char* message;
  } cases[] = {
    {"R1;2", "name", 0, "Invalid or reserved character ';' in name: 'R1;2'"},
    {"A;B C", "signal", 0, "Invalid or reserved character ' ' in signal: 'A;B C'"},
    {"A&B:C", "part", 2, "Invalid or reserved character ':' in part: 'A&B:C'"},
    {"A&B", "module", 2, "Invalid or reserved character '&' in module: 'A&B'"},
    {"", "net", 1, "Invalid net: ''"},
    {"N$1\nB1", "net", 1, "Invalid or reserved character 'U+000A' in net: 'N$1\nB1'"},
  };
  cMessageAnswers answers;
  for (const Case& c : cases) {
    QString message;
    EXPECT_FALSE(IsValidObjectName(QLatin1String(c.name), QLatin1String(c.kind), &message, c.mode));
    EXPECT_EQ(message, QLatin1String(c.message));
  }
  EXPECT_TRUE(answers.Messages().isEmpty()) << "messages went to the caller";

  // Without a message output the error box shows it.
  EXPECT_FALSE(IsValidObjectName(QStringLiteral("X;Y"), QStringLiteral("name")));
  // ASSERT stops the test here if no message came; the lines below index the first one.
  ASSERT_EQ(answers.Messages().size(), 1);
  EXPECT_EQ(answers.Messages()[0].text, QStringLiteral("Invalid or reserved character ';' in name: 'X;Y'"));
  EXPECT_EQ(answers.Messages()[0].flags & mkError, mkError);

  // On success the output string is left alone, so a caller must go by the return value and not by
  // an empty message.
  QString untouched = QStringLiteral("keep");
  EXPECT_TRUE(IsValidObjectName(QStringLiteral("OK"), QStringLiteral("name"), &untouched));
  EXPECT_EQ(untouched, QStringLiteral("keep"));
}

// Unprintable characters are cut at both ends and become a space in between, while real spaces
// stay. The cursor moves left by what was cut before it and is then held inside the text: in the
// fourth case 4 becomes 2, the new length. Positions count UTF-16 units, so a character outside
// the basic plane takes two.
TEST(NormalizePrintable, ReplacesAndCutsUnprintableCharacters)
{
  struct Case {
    QString text;
    int cursor;
    QString result;
    int resultCursor;
  } cases[] = {
    {QStringLiteral("\tAB "), 4, QStringLiteral("AB "), 3},
    {QStringLiteral("\tAB "), 0, QStringLiteral("AB "), 0},
    {QStringLiteral(" A\tB "), 5, QStringLiteral(" A B "), 5},
    {QStringLiteral("AB\t\n"), 4, QStringLiteral("AB"), 2},
    {QStringLiteral("\t\n"), 2, QString(), 0},
    {QStringLiteral("\x01\x02X\x03Y\x04"), 3, QStringLiteral("X Y"), 1},
    {QString(), 0, QString(), 0},
    // A character outside the basic plane is one printable character, not two halves.
    {QString::fromUtf8("\xf0\x9f\x98\x80x"), 3, QString::fromUtf8("\xf0\x9f\x98\x80x"), 3},
    {QStringLiteral("\t") + QString::fromUtf8("\xf0\x9f\x98\x80"), 3, QString::fromUtf8("\xf0\x9f\x98\x80"), 2},
  };
  for (const Case& c : cases) {
    QString text = c.text;
    int cursor = c.cursor;
    NormalizePrintable(text, cursor);
    EXPECT_EQ(text, c.result) << qPrintable(c.text);
    EXPECT_EQ(cursor, c.resultCursor) << qPrintable(c.text);
  }
}

// Typed spaces are removed and letters raised to upper case, and the cursor keeps its place among
// the remaining characters: after '  r' it stands at 3, and after the two blanks are gone at 1. A
// tab ends up as a space that is not removed, which makes the text invalid. Text is rewritten even
// when the answer is Invalid.
TEST(NameValidators, ObjectNames)
{
  struct Case {
    QString typed;
    int cursor;
    QValidator::State state;
    QString text;
    int resultCursor;
  } cases[] = {
    {QStringLiteral("  r 1 "), 6, QValidator::Acceptable, QStringLiteral("R1"), 2},
    {QStringLiteral("  r 1 "), 3, QValidator::Acceptable, QStringLiteral("R1"), 1},
    {QStringLiteral("a\tb"), 3, QValidator::Invalid, QStringLiteral("A B"), 3},
    {QStringLiteral("x;y"), 3, QValidator::Invalid, QStringLiteral("X;Y"), 3},
    {QStringLiteral("gnd:1&2"), 7, QValidator::Acceptable, QStringLiteral("GND:1&2"), 7},
    {QString::fromUtf8("\xc3\xa4x"), 2, QValidator::Acceptable, QString::fromUtf8("\xc3\xa4X"), 2},
    {QStringLiteral("   "), 3, QValidator::Intermediate, QString(), 0},
    {QString(), 0, QValidator::Intermediate, QString(), 0},
  };
  for (const Case& c : cases) {
    QString text = c.typed;
    int cursor = c.cursor;
    EXPECT_EQ(cObjectNameValidator::Instance()->validate(text, cursor), c.state) << qPrintable(c.typed);
    EXPECT_EQ(text, c.text) << qPrintable(c.typed);
    EXPECT_EQ(cursor, c.resultCursor) << qPrintable(c.typed);
  }
  // Both calls return the same object, so the validator is shared and must keep no state between
  // fields.
  EXPECT_EQ(cObjectNameValidator::Instance(), cObjectNameValidator::Instance());
}

// An alias starts with a letter or an underscore and goes on with letters, digits or underscores.
// Empty text is Intermediate for the validator, since typing may go on, but CheckAliasName refuses
// it with a message.
TEST(NameValidators, AliasNamesAndPrintableText)
{
  struct Case {
    const char* text;
    QValidator::State state;
  } cases[] = {
    {"_x1", QValidator::Acceptable}, {"Top2", QValidator::Acceptable},
    {"\xc3\xa4rger", QValidator::Acceptable}, {"2top", QValidator::Invalid},
    {"a-b", QValidator::Invalid},    {"a b", QValidator::Invalid},
    {"", QValidator::Intermediate},
  };
  for (const Case& c : cases) {
    QString text = QString::fromUtf8(c.text);
    int cursor = text.size();
    EXPECT_EQ(cAliasNameValidator::Instance()->validate(text, cursor), c.state) << c.text;
    EXPECT_EQ(text, QString::fromUtf8(c.text)) << "the alias validator never changes the text";
  }

  cMessageAnswers answers;
  EXPECT_TRUE(CheckAliasName(QStringLiteral("Top2")));
  EXPECT_FALSE(CheckAliasName(QString()));
  EXPECT_FALSE(CheckAliasName(QStringLiteral("a-b")));
  EXPECT_EQ(answers.Texts(), (QStringList{QStringLiteral("Invalid alias name: ''"),
                                          QStringLiteral("Invalid alias name: 'a-b'")}));

  QString text = QStringLiteral("\tfree text\n");
  // The cursor stands at the end of 11 characters; without the tab and the line break 9 are left.
  int cursor = 11;
  EXPECT_EQ(cStringPrintableValidator::Instance()->validate(text, cursor), QValidator::Acceptable);
  EXPECT_EQ(text, QStringLiteral("free text"));
  EXPECT_EQ(cursor, 9);
}

}  // namespace namecheck_test

// ---- The mode a renamed object is checked with ----

#include "checks/o_projec.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_net.h"
#include "model/o_schema.h"
#include "model/o_sheet.h"
#include "model/o_signal.h"
#include "settings.h"

namespace namecheck_mode_test {

// Puts one board and one schematic into a project and keeps a second board outside it. The objects
// on the lone board carry the names GND and R1 like their paired counterparts, so a different mode
// comes from the missing partner and not from the name. VCC is the paired signal for which the
// schematic has no net.
struct NameCheckModePair : ::testing::Test {
  oProject project;
  oDrawing* board = new oDrawing;
  oDrawing* schematic = new oDrawing;
  oDrawing lone;
  oSignal* pairedGnd = new oSignal;
  oSignal* pairedVcc = new oSignal;
  oElement* pairedElement = new oElement;
  oSignal* loneSignal = new oSignal;
  oElement* loneElement = new oElement;
  oNet* net = new oNet;

  NameCheckModePair()
  {
    // InitNewDrawing comes first because the objects are added to the board and the schematic it
    // sets up.
    board->InitNewDrawing(QStringLiteral("x"), emBoard);
    schematic->InitNewDrawing(QStringLiteral("x"), emSchematic);
    lone.InitNewDrawing(QStringLiteral("y"), emBoard);
    project.SetBoard(board);
    project.SetSchematic(schematic);

    oSheet* sheet = new oSheet;
    schematic->GetSchematic()->Add(sheet);
    net->SetName(QStringLiteral("GND"));
    sheet->Add(net);

    pairedGnd->SetName(QStringLiteral("GND"));
    pairedVcc->SetName(QStringLiteral("VCC"));
    pairedElement->SetName(QStringLiteral("R1"));
    board->GetBoard()->Add(pairedGnd);
    board->GetBoard()->Add(pairedVcc);
    board->GetBoard()->Add(pairedElement);

    loneSignal->SetName(QStringLiteral("GND"));
    loneElement->SetName(QStringLiteral("R1"));
    lone.GetBoard()->Add(loneSignal);
    lone.GetBoard()->Add(loneElement);
  }
  ~NameCheckModePair() override
  {
    // SetBoard and SetSchematic return the drawing they replace, so passing null takes each one
    // out of the project before it is deleted.
    delete project.SetBoard(nullptr);
    delete project.SetSchematic(nullptr);
  }
};

}  // namespace namecheck_mode_test

using namespace namecheck_mode_test;

TEST_F(NameCheckModePair, ModeFollowsTheObjectAndItsPartner)
{
  ASSERT_EQ(schematic->GetSchematic()->FindNet(QStringLiteral("GND")), net);
  EXPECT_EQ(schematic->GetSchematic()->FindNet(QStringLiteral("gnd")), nullptr) << "net names match exactly";

  struct Case {
    const char* what;
    oAny* object;
    const char* name;
    int mode;
  };
  // Both the object and the new name count. A signal is looked up by its present name: GND has a
  // net in the partner, so even N1 gets the strict mode. A new name that already holds the
  // character the strict mode refuses, such as 'A:N1' for the net or 'R&2' for the element, gets
  // the plain mode.
  const Case cases[] = {
      {"net", net, "N1", ncmNoColon},
      {"net given a qualified name", net, "A:N1", ncmPlain},
      {"signal whose net the partner has", pairedGnd, "N1", ncmNoColon},
      {"signal without a net in the partner", pairedVcc, "N1", ncmPlain},
      {"signal of a board without partner", loneSignal, "N1", ncmPlain},
      {"element of a paired board", pairedElement, "R2", ncmNoAmpersand},
      {"element of a paired board, name with &", pairedElement, "R&2", ncmPlain},
      {"element of a paired board, qualified name", pairedElement, "M:R2", ncmPlain},
      {"element of a board without partner", loneElement, "R2", ncmPlain},
      {"sheet", schematic->GetSchematic()->GetSheets().First(), "S", ncmPlain},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GetNameCheckMode(c.object, QString::fromUtf8(c.name)), c.mode) << c.what;
}

// The mode is asked for with R1 and not with the name under test. Asked with 'R&1' itself, the
// paired element would get the plain mode and the name would pass; the same holds for the net and
// a name with a colon.
TEST_F(NameCheckModePair, ModeDecidesWhichNamesPass)
{
  // The element of a paired board addresses gates with "&"; the lone one does not.
  const QString name = QStringLiteral("R:1");
  EXPECT_TRUE(IsValidObjectName(QStringLiteral("R&1"), QString(), nullptr,
                                GetNameCheckMode(loneElement, QStringLiteral("R1"))));
  EXPECT_FALSE(IsValidObjectName(QStringLiteral("R&1"), QString(), nullptr,
                                 GetNameCheckMode(pairedElement, QStringLiteral("R1"))));
  EXPECT_FALSE(IsValidObjectName(name, QString(), nullptr, GetNameCheckMode(net, QStringLiteral("R1"))));
}
