// The services that BUS and its dialog share: checking a typed bus name, naming a bus
// or moving a segment within the scope of the schematic, and the predefined busses of
// the settings store with their lookups, the built-in set and removal.
#include "commands/bustools.h"
#include "commands/undo.h"
#include "messages.h"
#include "model/o_bus.h"
#include "model/o_segmen.h"
#include "model/o_sheet.h"

#include "bus_window.h"
#include "message_answers.h"
#include "placing_window.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace BusTest {

using PlacingTest::FirstDifference;

// A valid text is rewritten in place: letters go to upper case, empty members drop out and the
// members are sorted, so "d[0..3],a" becomes "A,D[0..3]" while a name before the colon stays in
// front. A refused text keeps its value, and quiet silences the message without changing the
// verdict.
TEST(BusSpecification, ValidationNormalisesOrSaysWhy)
{
  const struct {
    const char* text;
    // Both rows that set this are still refused: an empty text, and "DATA:" with nothing after the
    // colon.
    bool membersOptional;
    bool quiet;
    bool valid;
    const char* after;
    // Null means that no message may appear.
    const char* message;
  } cases[] = {
    {"d[0..3],a", false, false, true, "A,D[0..3]", nullptr},
    {"A,,B", false, false, true, "A,B", nullptr},
    {"data:b,a", false, false, true, "DATA:A,B", nullptr},
    {"", false, false, false, "", "Bus specification cannot be empty"},
    {"", true, false, false, "", "Bus specification cannot be empty"},
    {"", false, true, false, "", nullptr},
    {"A;B", false, false, false, "A;B", "Semicolon (;) character not allowed in bus specification."},
    {"A;B", false, true, false, "A;B", nullptr},
    {"D[3..1]", false, false, false, "D[3..1]", "Low index must not be larger than high index"},
    {"DATA:", true, false, false, "DATA:", "Bus name is empty!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    cMessageAnswers answers;
    QString text = QString::fromLatin1(c.text);
    EXPECT_EQ(ValidateBusSpecification(text, c.membersOptional, c.quiet), c.valid);
    EXPECT_EQ(text, QString::fromLatin1(c.after));
    // The whole list is compared, so a second message for the same text would fail the row too.
    EXPECT_EQ(answers.Texts(), c.message ? QStringList{QString::fromLatin1(c.message)} : QStringList());
  }
}

// With a null segment the bus itself takes the new name. It keeps its place in the sheet's list,
// and a single undo must bring back the identical XML.
TEST(BusSpecification, ANameFreeInScopeRenamesTheBusInOneStep)
{
  tBusWindow w;
  const QString before = w.Xml();
  const int position = w.undo().GetUndoPosition();
  ASSERT_TRUE(ApplyBusName(w.drawing(), w.Bus(QStringLiteral("D[0..7]")), nullptr, QStringLiteral("Bus"),
                           QStringLiteral("Q[0..3]"), true, false));
  EXPECT_TRUE(w.answers.Texts().isEmpty());
  EXPECT_EQ(w.BusNames(), QStringList({QStringLiteral("Q[0..3]"), QStringLiteral("DATA:D0,D1")}));
  // An assertion, because the undo below would otherwise take back some earlier step when the
  // rename recorded none.
  ASSERT_EQ(w.undo().GetUndoPosition(), position + 1);
  w.undo().Undo(false);
  EXPECT_EQ(FirstDifference(w.Xml(), before), "");
}

// DATA already stands for D0,D1, so giving it the members Q0,Q1 is refused. The ask flag only
// decides whether the user is told; the result is false either way.
TEST(BusSpecification, AnAliasOfOtherMembersIsRefusedAndChangesNothing)
{
  for (const bool ask : {true, false}) {
    SCOPED_TRACE(ask);
    tBusWindow w;
    const QString before = w.Xml();
    const int position = w.undo().GetUndoPosition();
    EXPECT_FALSE(ApplyBusName(w.drawing(), w.Bus(QStringLiteral("D[0..7]")), nullptr, QStringLiteral("Bus"),
                              QStringLiteral("DATA:Q0,Q1"), ask, false));
    EXPECT_EQ(w.answers.Texts().size(), ask ? 1 : 0);
    if (ask)
      EXPECT_TRUE(w.answers.Texts()[0].startsWith(QStringLiteral("Error: Bus alias already exists. ")))
        << w.answers.Texts()[0].toStdString();
    EXPECT_EQ(w.undo().GetUndoPosition(), position);
    // The undo position alone would miss a change made without recording a step, so the written
    // drawing is compared as well.
    EXPECT_EQ(FirstDifference(w.Xml(), before), "");
  }
}

// The typed name matches an existing bus in alias and members, so the segment moves from D[0..7]
// to that bus instead of D[0..7] being renamed.
TEST(BusSpecification, ANewInstanceOfABusInScopeIsAskedForAndTakesTheSegment)
{
  const QString question = QStringLiteral(
    "You are introducing a new instance of the bus DATA:D0,D1 which already exists in the current scope. Any changes "
    "you make to this bus will affect all existing buses of the same alias. Continue?");
  const struct {
    int answer;
    bool ask;
    bool keepSegment;
    // The return value is separate from the move: with keepSegment the call succeeds after the
    // question is confirmed, yet the segment stays on its bus and no undo step is made.
    bool applied;
    bool moved;
  } cases[] = {
    {mbOk, true, false, true, true},
    {mbCancel, true, false, false, false},
    // Not asked: taken as it is.
    {mbCancel, false, false, true, true},
    {mbOk, true, true, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.answer << " " << c.ask << " " << c.keepSegment);
    tBusWindow w;
    const QString before = w.Xml();
    const int position = w.undo().GetUndoPosition();
    oBus* bus = w.Bus(QStringLiteral("D[0..7]"));
    auto* segment = bus->GetChildren().First()->ToSegment();
    // Set before the call, which asks while it runs. In the row that does not ask, the waiting
    // Cancel shows that no question was consulted.
    w.answers.Answer(c.answer);
    EXPECT_EQ(ApplyBusName(w.drawing(), bus, segment, QStringLiteral("Bus"), QStringLiteral("DATA:D0,D1"), c.ask,
                           c.keepSegment),
              c.applied);
    EXPECT_EQ(w.answers.Texts(), c.ask ? QStringList{question} : QStringList());
    // The segment pointer is still used after the call: the same object changes its owner.
    EXPECT_EQ(segment->GetBus() == w.Bus(QStringLiteral("DATA:D0,D1")), c.moved);
    EXPECT_EQ(w.undo().GetUndoPosition() - position, c.moved ? 1 : 0);
    if (c.moved) {
      // Two segments: the one DATA:D0,D1 had already and the one moved to it.
      EXPECT_EQ(BusXml(w.Xml(), QStringLiteral("DATA:D0,D1")).count(QStringLiteral("<segment>")), 2);
      w.undo().Undo(false);
    }
    // Holds for each row, either because the move was undone or because nothing changed.
    EXPECT_EQ(FirstDifference(w.Xml(), before), "");
  }
}

// Starting from an empty store, the listing writes the three defaults as numbered entries. The
// listed texts have sorted members (CAN_H,CAN_L), while the stored ones keep their own order
// (CAN_L,CAN_H).
TEST(PredefinedBusses, TheFirstListingStoresTheBuiltInSetInAliasOrder)
{
  tPredefinedBusses store;
  const QVector<tPredefinedBus> listed = ListPredefinedBuses(nullptr);
  QStringList texts;
  for (const tPredefinedBus& bus : listed)
    texts << bus.alias + QLatin1Char('=') + bus.busText;
  EXPECT_EQ(texts, QStringList({QStringLiteral("CAN=CAN:CAN_H,CAN_L"), QStringLiteral("I2C=I2C:SCL,SDA"),
                                QStringLiteral("SPI=SPI:CLK,CS,MISO,MOSI")}));
  EXPECT_EQ(tPredefinedBusses::Entries(),
            QStringList({QStringLiteral("1=CAN;CAN:CAN_L,CAN_H"), QStringLiteral("2=I2C;I2C:SDA,SCL"),
                         QStringLiteral("3=SPI;SPI:MISO,MOSI,CLK,CS")}));
  // A second listing stores nothing more.
  ListPredefinedBuses(nullptr);
  EXPECT_EQ(tPredefinedBusses::Entries().size(), 3);
}

// The first I2C entry wins over the fourth, "broken" has no semicolon and is passed over, and
// "data:d1,d0" is listed normalised as DATA:D0,D1. I2C is present, so only CAN and SPI are added.
TEST(PredefinedBusses, StoredEntriesComeFirstOncePerAliasAndTheMissingDefaultsFollow)
{
  tPredefinedBusses store;
  tPredefinedBusses::Store({QStringLiteral("I2C;I2C:SDA2,SCL2"), QStringLiteral("broken"),
                            QStringLiteral("DATA;data:d1,d0"), QStringLiteral("I2C;I2C:X")});
  QStringList texts;
  for (const tPredefinedBus& bus : ListPredefinedBuses(nullptr))
    texts << bus.alias + QLatin1Char('=') + bus.busText;
  EXPECT_EQ(texts, QStringList({QStringLiteral("I2C=I2C:SCL2,SDA2"), QStringLiteral("DATA=DATA:D0,D1"),
                                QStringLiteral("CAN=CAN:CAN_H,CAN_L"), QStringLiteral("SPI=SPI:CLK,CS,MISO,MOSI")}));
  // Skipped and duplicate entries keep their numbers, so the four stored ones push the added
  // defaults to 5 and 6.
  EXPECT_EQ(tPredefinedBusses::Entries().mid(4),
            QStringList({QStringLiteral("5=CAN;CAN:CAN_L,CAN_H"), QStringLiteral("6=SPI;SPI:MISO,MOSI,CLK,CS")}));
}

TEST(PredefinedBusses, LookupsByAliasSkipMalformedEntries)
{
  tPredefinedBusses store;
  tPredefinedBusses::Store({QStringLiteral("SPI"), QStringLiteral("SPI;SPI:MISO,MOSI"), QStringLiteral("X;Y:A,B")});
  const struct {
    const char* alias;
    const char* spec;
    // The entry's number counted from 1, or one past the last when nothing matches: with three
    // entries, 4. Case counts, so "spi" does not find SPI.
    int index;
  } cases[] = {
    {"SPI", "SPI:MISO,MOSI", 2},
    // The bus text is found by the alias written before ";", the index by the synonym.
    {"X", "Y:A,B", 4},
    {"Y", "-", 3},
    {"spi", "-", 4},
    {"CAN", "-", 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.alias);
    // The second argument is the fallback that comes back when no entry has the alias.
    EXPECT_EQ(FindPredefinedBusSpec(QString::fromLatin1(c.alias), QStringLiteral("-")), QString::fromLatin1(c.spec));
    EXPECT_EQ(FindPredefinedBusIndex(QString::fromLatin1(c.alias)), c.index);
  }
  // Unlike a listing, a lookup does not add the missing defaults.
  EXPECT_EQ(tPredefinedBusses::Entries().size(), 3) << "no lookup writes";
}

// Numbers stay contiguous from 1: removing B at 2 moves C from 3 to 2 and D from 4 to 3. A number
// found before a removal may therefore name another entry afterwards.
TEST(PredefinedBusses, RemovingAnEntryMovesTheOnesAboveDownAndANewOneTakesTheNextNumber)
{
  tPredefinedBusses store;
  tPredefinedBusses::Store({QStringLiteral("A;A:A0"), QStringLiteral("B;B:B0"), QStringLiteral("C;C:C0"),
                            QStringLiteral("D;D:D0")});
  EXPECT_FALSE(RemovePredefinedBus(0));
  // One past the four entries, which is also what the index lookup gives for an unknown alias.
  EXPECT_FALSE(RemovePredefinedBus(5));
  ASSERT_TRUE(RemovePredefinedBus(FindPredefinedBusIndex(QStringLiteral("B"))));
  EXPECT_EQ(tPredefinedBusses::Entries(), QStringList({QStringLiteral("1=A;A:A0"), QStringLiteral("2=C;C:C0"),
                                                       QStringLiteral("3=D;D:D0")}));
  EXPECT_EQ(FindPredefinedBusIndex(QStringLiteral("D")), 3);
  // E is not stored, so the lookup yields the next free number, which can be passed straight on to
  // store it.
  const int number = FindPredefinedBusIndex(QStringLiteral("E"));
  EXPECT_EQ(number, 4);
  StorePredefinedBus(number, QStringLiteral("E"), QStringLiteral("E:E0"));
  EXPECT_EQ(tPredefinedBusses::Entries(),
            QStringList({QStringLiteral("1=A;A:A0"), QStringLiteral("2=C;C:C0"), QStringLiteral("3=D;D:D0"),
                         QStringLiteral("4=E;E:E0")}));
}

} // namespace BusTest
