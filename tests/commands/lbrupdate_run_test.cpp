// The replacement run of UPDATE and REPLACE on a schematic with its board: pins that
// move take their wire ends and junctions along, footprints with other pads re-place
// the elements through the pad mapping, supply connections follow the new pins, values
// follow the device, and a run broken by an internal error leaves both drawings as they
// were. Every case types the command into the pair and reads what both would write.
#include "library/lbrupdate.h"

#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_connec.h"
#include "model/o_macro.h"
#include "model/o_signal.h"

#include "dialog_driver.h"
#include "headless_run.h"
#include "process_runner.h"
#include "update_pair.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

namespace LibraryUpdateRunTest {

using UpdateTest::tUpdatePair;

QString Fixture(const QString& name)
{
  return QString::fromUtf8(ReadFileBytes(UpdateTest::FixturePath(name)));
}

// The text with the first occurrence of every from replaced (the schematic's rcl comes
// before lib@2, which holds a symbol of the same text); a from that is not there fails
// the test, so that a fixture never silently stays as it was.
QString Edited(QString text, const std::vector<std::pair<QString, QString>>& edits)
{
  // The edits apply in order, each to the text the earlier ones left, so a later edit may match
  // text that an earlier one inserted.
  for (const auto& [from, to] : edits) {
    const int at = text.indexOf(from);
    // This is an EXPECT because a gtest ASSERT returns without a value, which a function returning
    // a QString cannot do. The check below then skips the missing edit and the remaining ones
    // still apply.
    EXPECT_GE(at, 0) << from.toStdString();
    if (at >= 0)
      text.replace(at, from.size(), to);
  }
  return text;
}

// The block of the tag (with its attributes) from its start to its end tag.
QString Block(const QString& text, const QString& start, const QString& end)
{
  // The end tag is searched from the start tag on, so an earlier block's end tag is not taken. If
  // either is absent the result is empty. With the start at 10, the end tag at 50 and 7 characters
  // long, the block is 50 + 7 - 10 = 47 characters.
  const int from = text.indexOf(start);
  const int to = from < 0 ? -1 : text.indexOf(end, from);
  return to < 0 ? QString() : text.mid(from, to + end.size() - from);
}

int Count(const QString& text, const QString& what)
{
  return text.count(what);
}

// The pair of the update fixtures after edits, opened in two windows, with rcl.lbr of
// the library folder edited as well.
struct tEditedPair : tUpdatePair {
  using tEdits = std::vector<std::pair<QString, QString>>;

  // The base is built without opening its own windows, since the edited files must be on disk
  // before a window reads them. Without a board, boardEdits is not used and no board file is
  // written. Clearing the answers last drops whatever the opening reported, so a test sees only
  // the messages of its own command.
  tEditedPair(const tEdits& schematicEdits, const tEdits& boardEdits, const tEdits& libraryEdits, bool withBoard = true)
      : tUpdatePair(false, false)
  {
    WriteFileBytes(Path(QStringLiteral("a/rcl.lbr")), Edited(Fixture(QStringLiteral("a/rcl.lbr")), libraryEdits).toUtf8());
    if (withBoard) {
      WriteFileBytes(Path(QStringLiteral("pair.brd")), Edited(Fixture(QStringLiteral("pair.brd")), boardEdits).toUtf8());
      boardWindow = OpenFileEditorWindow(Path(QStringLiteral("pair.brd")));
    }
    WriteFileBytes(Path(QStringLiteral("pair.sch")), Edited(Fixture(QStringLiteral("pair.sch")), schematicEdits).toUtf8());
    schematicWindow = OpenFileEditorWindow(Path(QStringLiteral("pair.sch")));
    answers.Clear();
  }
};

// ---- the library's new symbol and footprint ----

const QString OldPin2 = QStringLiteral("<pin name=\"2\" x=\"5.08\" y=\"0\" visible=\"off\" length=\"short\" direction=\"pas\" rot=\"R180\"/>");
const QString NewLibrarySymbolPin2 = OldPin2;
// Pin 2 of the new symbol R, 2.54 mm further out.
const std::pair<QString, QString> MovedPin2{OldPin2, QStringLiteral("<pin name=\"2\" x=\"7.62\" y=\"0\" visible=\"off\" length=\"short\" direction=\"pas\" rot=\"R180\"/>")};
// The new footprint R0805 names its pads A and B; R connects pin 1 to A and pin 2 to B.
const std::vector<std::pair<QString, QString>> RenamedPads{
  {QStringLiteral("<smd name=\"1\" x=\"-0.95\" y=\"0\" dx=\"1.4\""), QStringLiteral("<smd name=\"A\" x=\"-0.95\" y=\"0\" dx=\"1.4\"")},
  {QStringLiteral("<smd name=\"2\" x=\"0.95\" y=\"0\" dx=\"1.4\""), QStringLiteral("<smd name=\"B\" x=\"0.95\" y=\"0\" dx=\"1.4\"")},
  {QStringLiteral("<description>Resistor, new</description>\n<gates>\n<gate name=\"G$1\" symbol=\"R\" x=\"0\" y=\"0\"/>\n</gates>\n<devices>\n<device name=\"\" package=\"R0805\">\n<connects>\n<connect gate=\"G$1\" pin=\"1\" pad=\"1\"/>\n<connect gate=\"G$1\" pin=\"2\" pad=\"2\"/>"),
   QStringLiteral("<description>Resistor, new</description>\n<gates>\n<gate name=\"G$1\" symbol=\"R\" x=\"0\" y=\"0\"/>\n</gates>\n<devices>\n<device name=\"\" package=\"R0805\">\n<connects>\n<connect gate=\"G$1\" pin=\"1\" pad=\"A\"/>\n<connect gate=\"G$1\" pin=\"2\" pad=\"B\"/>")},
  {QStringLiteral("<connect gate=\"A\" pin=\"1\" pad=\"1\"/>\n<connect gate=\"A\" pin=\"2\" pad=\"2\"/>"),
   QStringLiteral("<connect gate=\"A\" pin=\"1\" pad=\"A\"/>\n<connect gate=\"A\" pin=\"2\" pad=\"B\"/>")},
};

const char* const Reminder = "The library update has modified the board.\n\nPlease run a Design Rule Check (DRC).";
const char* const Failed = "The library update has failed!\n\nYour drawing may be seriously damaged.\nPlease revert to a backup!";

using tEdits = std::vector<std::pair<QString, QString>>;

// Inserts the text in front of the first occurrence of the anchor.
std::pair<QString, QString> Before(const char* anchor, const QString& text)
{
  // Edited replaces the anchor, so the replacement has to end with the anchor again or the closing
  // tag would be lost. Two insertions at one anchor end up in the order given: the second lands
  // between the first and the anchor.
  return {QLatin1String(anchor), text + QLatin1String(anchor)};
}

// GND is the only pin with direction pwr; IN is passive and needs a drawn wire. SupplyLibrary
// derives the new symbol from this text by replacing the two name attributes, so their spelling
// here must stay as it searches for them.
const QString GndSymbol = QStringLiteral(
  "<symbol name=\"U\">\n<pin name=\"IN\" x=\"-5.08\" y=\"0\" visible=\"off\" length=\"short\" direction=\"pas\"/>\n"
  "<pin name=\"GND\" x=\"0\" y=\"-5.08\" visible=\"off\" length=\"short\" direction=\"pwr\" rot=\"R90\"/>\n</symbol>\n");
// USet connects the supply pin to pad 2 and the input pin to pad 1; the signals in SupplyBoard
// follow the same assignment.
const QString U2 = QStringLiteral("<package name=\"U2\">\n<smd name=\"1\" x=\"-1\" y=\"0\" dx=\"0.6\" dy=\"0.6\" layer=\"1\"/>\n"
                                  "<smd name=\"2\" x=\"1\" y=\"0\" dx=\"0.6\" dy=\"0.6\" layer=\"1\"/>\n</package>\n");
// Builds the device set U with the supply pin as %1 on pad 2 and the input pin as %2 on pad 1.
// Drawing and library both use it, so the two sets differ only in the pin names.
QString USet(const char* supplyPin, const char* inputPin = "IN")
{
  return QStringLiteral("<deviceset name=\"U\" prefix=\"U\">\n<gates>\n<gate name=\"G$1\" symbol=\"U\" x=\"0\" y=\"0\"/>\n</gates>\n"
                        "<devices>\n<device name=\"\" package=\"U2\">\n<connects>\n<connect gate=\"G$1\" pin=\"%1\" pad=\"2\"/>\n"
                        "<connect gate=\"G$1\" pin=\"%2\" pad=\"1\"/>\n</connects>\n<technologies>\n<technology name=\"\"/>\n"
                        "</technologies>\n</device>\n</devices>\n</deviceset>\n")
    .arg(QLatin1String(supplyPin), QLatin1String(inputPin));
}
// Schematic and board both receive this class, so number 1 means the same in each when a signal
// takes over the class of a net.
const QString PowerClass = QStringLiteral("<class number=\"1\" name=\"power\" width=\"0.4\" drill=\"0\">\n</class>\n");

// U1 (device set U, footprint U2) whose power pin GND joins the supply GND by name, its
// pin IN wired to net N$2; the board has pad 2 in signal GND and pad 1 in N$2. The
// schematic has a net VCC of class 1 that no pin is wired to.
tEdits SupplySchematic()
{
  // U1 stands at (30.48, 20.32) and its pin IN at x = -5.08 in the symbol, so the pin lies at
  // (25.4, 20.32), exactly where the wire of N$2 starts. The pin GND gets no pinref: it belongs to
  // the supply by its name alone. Moving the instance means moving the wire too.
  return {Before("</packages>", U2),
          Before("</symbols>", GndSymbol),
          Before("</devicesets>", USet("GND")),
          Before("</classes>", PowerClass),
          Before("</parts>", QStringLiteral("<part name=\"U1\" library=\"rcl\" deviceset=\"U\" device=\"\"/>\n")),
          Before("</instances>", QStringLiteral("<instance part=\"U1\" gate=\"G$1\" x=\"30.48\" y=\"20.32\"/>\n")),
          Before("</nets>", QStringLiteral("<net name=\"VCC\" class=\"1\">\n<segment>\n<wire x1=\"50.8\" y1=\"0\" x2=\"55.88\" "
                                          "y2=\"0\" width=\"0.1524\" layer=\"91\"/>\n</segment>\n</net>\n"
                                          "<net name=\"N$2\" class=\"0\">\n<segment>\n<pinref part=\"U1\" gate=\"G$1\" pin=\"IN\"/>\n"
                                          "<wire x1=\"25.4\" y1=\"20.32\" x2=\"20.32\" y2=\"20.32\" width=\"0.1524\" layer=\"91\"/>\n"
                                          "</segment>\n</net>\n"))};
}
tEdits SupplyBoard()
{
  // The contacts must agree with the schematic through USet: pad 2 is the pin GND, pad 1 the pin
  // IN. Otherwise the pair would not be consistent when it is opened, and the tests require a
  // linked pair.
  return {Before("</packages>", U2),
          Before("</classes>", PowerClass),
          Before("</elements>", QStringLiteral("<element name=\"U1\" library=\"rcl\" package=\"U2\" value=\"U\" x=\"20\" y=\"5\"/>\n")),
          Before("</signals>", QStringLiteral("<signal name=\"GND\">\n<contactref element=\"U1\" pad=\"2\"/>\n</signal>\n"
                                              "<signal name=\"N$2\">\n<contactref element=\"U1\" pad=\"1\"/>\n</signal>\n"))};
}
// The new U: its power pin in the same place, named as given, and IN renamed IN2, so
// that the pins pair by their places.
tEdits SupplyLibrary(const char* supplyPin)
{
  // Works on a copy, so GndSymbol stays the old symbol for SupplySchematic. For "GND" the first
  // replacement changes nothing, and only the renamed input pin sets the new symbol apart.
  QString symbol = GndSymbol;
  symbol.replace(QStringLiteral("name=\"GND\""), QStringLiteral("name=\"%1\"").arg(QLatin1String(supplyPin)));
  symbol.replace(QStringLiteral("name=\"IN\""), QStringLiteral("name=\"IN2\""));
  return {Before("</packages>", U2), Before("</symbols>", symbol), Before("</devicesets>", USet(supplyPin, "IN2"))};
}

// The first list is taken by value, so shared constants such as RenamedPads stay unchanged. The
// edits of a come before those of b, which is the order in which Edited applies them.
std::vector<std::pair<QString, QString>> Joined(std::vector<std::pair<QString, QString>> a,
                                                const std::vector<std::pair<QString, QString>>& b)
{
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

} // namespace LibraryUpdateRunTest

using namespace LibraryUpdateRunTest;

// Each case updates a fresh pair from a library with a moved pin, renamed pads or both, then
// compares the written XML of both drawings. A moved pin shows at the wire of R1 in the schematic,
// a renamed pad at R1's contact on the board, and the combined case must show both.
TEST(LibraryUpdateRun, MovedPinsTakeTheirWireEndsAndRenamedPadsTheirConnections)
{
  const struct {
    const char* name;
    std::vector<std::pair<QString, QString>> library;
    // Pin 2 moves from x = 5.08 to 5.08 + 2.54 = 7.62, and the wire's start moves with it. The far
    // end at 15.24 stays in every case, so the wire is stretched and not shifted.
    const char* wire;     // the net wire of R1 pin 2 afterwards
    const char* contact;  // R1's connection on the board afterwards
    const char* status;
  } cases[] = {
    {"a moved pin", {MovedPin2}, "<wire x1=\"7.62\" y1=\"0\" x2=\"15.24\" y2=\"0\"", "<contactref element=\"R1\" pad=\"2\"/>",
     "finished - schematic and board modified!"},
    {"renamed pads", RenamedPads, "<wire x1=\"5.08\" y1=\"0\" x2=\"15.24\" y2=\"0\"",
     "<contactref element=\"R1\" pad=\"B\"/>", "finished - schematic and board modified!"},
    {"both", Joined({MovedPin2}, RenamedPads), "<wire x1=\"7.62\" y1=\"0\" x2=\"15.24\" y2=\"0\"",
     "<contactref element=\"R1\" pad=\"B\"/>", "finished - schematic and board modified!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tEditedPair pair({}, {}, c.library);
    ASSERT_TRUE(pair.IsLinked());
    // The state is taken as the program writes it after loading, not from the fixture text, so the
    // comparison after the undo does not depend on how the fixture was formatted.
    const QString schematicBefore = pair.SchematicXml();
    const QString boardBefore = pair.BoardXml();
    pair.TypeInSchematic(QStringLiteral("UPDATE rcl"));
    EXPECT_EQ(pair.Messages(), QString::fromLatin1(Reminder));
    ASSERT_FALSE(pair.status.texts.isEmpty());
    EXPECT_EQ(pair.status.texts.last(), QString::fromLatin1(c.status));
    const QString schematic = pair.SchematicXml();
    const QString board = pair.BoardXml();
    EXPECT_TRUE(schematic.contains(QString::fromLatin1(c.wire))) << Block(schematic, "<nets>", "</nets>").toStdString();
    EXPECT_TRUE(schematic.contains(QStringLiteral("<pinref part=\"R1\" gate=\"G$1\" pin=\"2\"/>")));
    EXPECT_TRUE(board.contains(QString::fromLatin1(c.contact))) << Block(board, "<signals>", "</signals>").toStdString();
    EXPECT_EQ(Count(board, QStringLiteral("<contactref ")), 2) << "no connection is lost or doubled";
    EXPECT_EQ(Count(schematic, QStringLiteral("<deviceset name=\"R\" ")), 1);
    EXPECT_EQ(Count(schematic, QStringLiteral("<symbol name=\"R")), 2) << "rcl's R and lib@2's R, no renamed leftover";
    // An old object that something still needs stays under a name ending in @1, as the symbol R
    // does for L in a later test. Nothing needs the old ones here, so no such name may remain.
    EXPECT_FALSE(schematic.contains(QStringLiteral("@1\""))) << "nothing renamed out of the way is left";
    // One undo in the schematic's log has to bring back the board as well, so the whole run must
    // be a single step covering both drawings.
    pair.Log(pair.schematicWindow).Undo(false);
    EXPECT_EQ(pair.SchematicXml(), schematicBefore);
    EXPECT_EQ(pair.BoardXml(), boardBefore);
  }
}

// The run is made to fail at R2, after R1 has already been changed, so there is something to take
// back in both drawings. Unlike the lost consistency tested further down, this error must leave no
// change behind.
TEST(LibraryUpdateRun, AnInternalErrorInThePartUpdateLeavesBothDrawingsAsTheyWere)
{
  tEditedPair pair({}, {}, Joined({MovedPin2}, RenamedPads));
  ASSERT_TRUE(pair.IsLinked());
  // The board shows its airwires, as the run's step recalculates them for the signals
  // it touched.
  pair.TypeInBoard(QStringLiteral("RATSNEST"));
  // Without airwires in the starting state, the comparison of the boards at the end would not show
  // whether they are restored too.
  ASSERT_TRUE(pair.BoardXml().contains(QStringLiteral("layer=\"19\"")));
  // Counted before the command, as the limit for what the failed run may leave in the log.
  const int steps = pair.Log(pair.schematicWindow).GetStepCount();
  const QString schematicBefore = pair.SchematicXml();
  const QString boardBefore = pair.BoardXml();
  // R1 passes, R2 fails: R1's part and element were already changed when the error came.
  LibraryUpdateHooks::Get().failPartUpdate = QStringLiteral("R2");
  pair.TypeInSchematic(QStringLiteral("UPDATE rcl"));
  // The hook is reached through Get() and does not belong to the pair, so it would outlive this
  // test. It is cleared right after the command, before any ASSERT can leave the function, or
  // later updates with an R2 would fail as well.
  LibraryUpdateHooks::Get().failPartUpdate.clear();
  const QStringList messages = pair.answers.Texts();
  // An ASSERT, because the checks below index the first two messages.
  ASSERT_EQ(messages.size(), 2) << pair.Messages().toStdString();
  EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Library update failed (error code "))) << messages[0].toStdString();
  EXPECT_TRUE(messages[0].contains(QStringLiteral("-1857)")));
  EXPECT_EQ(messages[1], QString::fromLatin1(Failed));
  EXPECT_EQ(pair.SchematicXml(), schematicBefore);
  EXPECT_EQ(pair.BoardXml(), boardBefore);
  EXPECT_FALSE(pair.Log(pair.schematicWindow).CanRedo()) << "nothing half done is left to redo";
  // The failed run may leave one step more than before or none, but not a series of partial steps.
  EXPECT_LE(pair.Log(pair.schematicWindow).GetStepCount(), steps + 1);
}

// U1's power pin is joined to its supply by name, with no wire that could lead the update to the
// right signal. The library renames IN to IN2 in both cases and GND to VCC in the second, so the
// board must follow the new pin name for pad 2 while pad 1 stays in N$2.
TEST(LibraryUpdateRun, SupplyConnectionsFollowTheNewPowerPins)
{
  const struct {
    const char* name;
    const char* newPin;
    QStringList expected;  // the board's GND and VCC signals afterwards
  } cases[] = {
    {"GND stays GND", "GND",
     {QStringLiteral("<signal name=\"GND\">\n<contactref element=\"U1\" pad=\"2\"/>\n</signal>")}},
    // VCC is new to the board: its signal comes with the schematic net's class.
    {"GND becomes VCC", "VCC",
     {QStringLiteral("<signal name=\"GND\">\n</signal>"),
      QStringLiteral("<signal name=\"VCC\" class=\"1\">\n<contactref element=\"U1\" pad=\"2\"/>\n</signal>")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tEditedPair pair(SupplySchematic(), SupplyBoard(), SupplyLibrary(c.newPin));
    ASSERT_TRUE(pair.IsLinked());
    const QString schematicBefore = pair.SchematicXml();
    const QString boardBefore = pair.BoardXml();
    pair.TypeInSchematic(QStringLiteral("UPDATE rcl"));
    EXPECT_EQ(pair.Messages(), QString::fromLatin1(Reminder));
    // Calling value() with the index -1 on an empty list gives an empty string, so a run that
    // reported no status fails the comparison; last() must not be called on an empty list.
    EXPECT_EQ(pair.status.texts.value(pair.status.texts.size() - 1), QStringLiteral("finished - schematic and board modified!"));
    const QString board = pair.BoardXml();
    // Limiting the search to the signals keeps equal names elsewhere in the board, such as in its
    // libraries, out of the checks.
    const QString wiring = Block(board, QStringLiteral("<signals>"), QStringLiteral("</signals>"));
    // When GND becomes VCC, the list also asks for an empty GND signal: pad 2 leaves it, but the
    // signal itself stays on the board.
    for (const QString& signal : c.expected)
      EXPECT_TRUE(wiring.contains(signal)) << wiring.toStdString();
    // U1 has two pads, so two contacts in all. If pad 2 were added to VCC without leaving GND,
    // there would be three.
    EXPECT_EQ(Count(wiring, QStringLiteral("<contactref element=\"U1\"")), 2) << "no pad is connected twice";
    EXPECT_TRUE(wiring.contains(QStringLiteral("<signal name=\"N$2\">\n<contactref element=\"U1\" pad=\"1\"/>")));
    EXPECT_TRUE(pair.SchematicXml().contains(QStringLiteral("<pinref part=\"U1\" gate=\"G$1\" pin=\"IN2\"/>")));
    // The signal VCC may exist only in the case that asks for it. Wrapping the pointer in a
    // QByteArray compares the characters; comparing two const char pointers would compare
    // addresses.
    EXPECT_EQ(wiring.contains(QStringLiteral("name=\"VCC\"")), QByteArray(c.newPin) == "VCC");
    // The embedded symbol must carry the new pin name at the old place, which shows that the
    // definition was replaced and not just the connection.
    EXPECT_TRUE(pair.SchematicXml().contains(QStringLiteral("<pin name=\"%1\" x=\"0\" y=\"-5.08\"").arg(QLatin1String(c.newPin))));
    pair.Log(pair.schematicWindow).Undo(false);
    EXPECT_EQ(pair.SchematicXml(), schematicBefore);
    EXPECT_EQ(pair.BoardXml(), boardBefore);
  }
}

// H1 starts as a part without a footprint and so has no element on the board. The new library
// gives its device the package HOLE, and the update must create the element, place it beside the
// board and copy the footprint into the board's library.
TEST(LibraryUpdateRun, APartWhoseDeviceHadNoFootprintGetsAnElementLeftOfTheBoard)
{
  // The symbol has no pins, so the device needs no connects although the new footprint has a pad.
  const QString symbol = QStringLiteral("<symbol name=\"H\">\n<circle x=\"0\" y=\"0\" radius=\"1.27\" width=\"0.254\" layer=\"94\"/>\n</symbol>\n");
  // The argument is a whole attribute with its leading space, or empty. Given " package="HOLE""
  // the tag becomes a device with that package; given an empty string it stays a device without
  // one.
  const auto set = [](const char* package) {
    return QStringLiteral("<deviceset name=\"H\" prefix=\"H\">\n<gates>\n<gate name=\"G$1\" symbol=\"H\" x=\"0\" y=\"0\"/>\n"
                          "</gates>\n<devices>\n<device name=\"\"%1>\n<technologies>\n<technology name=\"\"/>\n</technologies>\n"
                          "</device>\n</devices>\n</deviceset>\n")
      .arg(QLatin1String(package));
  };
  tEditedPair pair(
    {Before("</symbols>", symbol), Before("</devicesets>", set("")),
     Before("</parts>", QStringLiteral("<part name=\"H1\" library=\"rcl\" deviceset=\"H\" device=\"\"/>\n")),
     Before("</instances>", QStringLiteral("<instance part=\"H1\" gate=\"G$1\" x=\"30.48\" y=\"10.16\"/>\n"))},
    {},
    {Before("</packages>", QStringLiteral("<package name=\"HOLE\">\n<pad name=\"1\" x=\"0\" y=\"0\" drill=\"1\" diameter=\"2\"/>\n</package>\n")),
     Before("</symbols>", symbol), Before("</devicesets>", set(" package=\"HOLE\""))});
  ASSERT_TRUE(pair.IsLinked());
  const QString boardBefore = pair.BoardXml();
  ASSERT_FALSE(boardBefore.contains(QStringLiteral("name=\"H1\"")));
  // Read before the update, because the new element itself would widen the board's bounding box to
  // the left.
  const int32_t left = pair.board()->GetBoard()->GetBoundingBox().left;
  pair.TypeInSchematic(QStringLiteral("UPDATE rcl"));
  EXPECT_EQ(pair.Messages(), QString::fromLatin1(Reminder));
  const QString board = pair.BoardXml();
  const oElement* element = pair.board()->GetBoard()->FindElement(QStringLiteral("H1"));
  ASSERT_NE(element, nullptr) << Block(board, QStringLiteral("<elements>"), QStringLiteral("</elements>")).toStdString();
  ASSERT_NE(element->GetPackage(), nullptr);
  // The element's right edge meets the board's left edge.
  int32_t x = 0, y = 0;
  element->GetCenter(x, y);
  // The element's origin lies as far left of the board as the footprint reaches right of its
  // origin. With the board's edge at 0 and a footprint reaching 1 to the right, x is 0 - 1 = -1.
  EXPECT_EQ(x, left - element->GetPackage()->GetBoundingBox().right);
  EXPECT_LT(x, left);
  EXPECT_EQ(y, 0);
  EXPECT_TRUE(board.contains(QStringLiteral("<element name=\"H1\" library=\"rcl\" package=\"HOLE\" value=\"H\" x=\"")));
  EXPECT_EQ(Count(board, QStringLiteral("<package name=\"HOLE\">")), 1) << "the board's library holds the footprint";
  EXPECT_EQ(Count(board, QStringLiteral("<element name=\"H1\"")), 1);
  pair.Log(pair.schematicWindow).Undo(false);
  EXPECT_EQ(pair.BoardXml(), boardBefore);
}

// Each case sets up a value for R1 and checks it in both drawings after UPDATE. A VALUE attribute
// of the new device replaces whatever the part had; without one the value stays, whether or not
// the set allows user values. The last part uses REPLACE for a value that is only the name of the
// device.
TEST(LibraryUpdateRun, ValuesFollowTheDeviceUnlessTheUserGaveThem)
{
  const QString resistorSet = QStringLiteral("<deviceset name=\"R\" prefix=\"R\">");
  const QString userValueSet = QStringLiteral("<deviceset name=\"R\" prefix=\"R\" uservalue=\"yes\">");
  // The bare technology tag occurs in many devices. Running the text on to the start of the set
  // R-EU_ ties the edit to the device in front of it, the one of R, and puts VALUE nowhere else.
  const QString technology = QStringLiteral("<technology name=\"\"/>\n</technologies>\n</device>\n</devices>\n</deviceset>\n<deviceset name=\"R-EU_\"");
  const QString valueTechnology = QStringLiteral("<technology name=\"\">\n<attribute name=\"VALUE\" value=\"10k\"/>\n</technology>\n</technologies>\n</device>\n</devices>\n</deviceset>\n<deviceset name=\"R-EU_\"");
  // Assembly variant V1 shows R1's value, V2 a value of its own.
  const auto definitions = Before("</variantdefs>", QStringLiteral("<variantdef name=\"V1\"/>\n<variantdef name=\"V2\"/>\n"));
  // V1 carries no value and so shows the part's; V2 has 5k of its own. Both variants need the
  // definitions inserted above, which the board receives as well.
  const std::pair<QString, QString> entries{
    QStringLiteral("<part name=\"R1\" library=\"rcl\" deviceset=\"R\" device=\"\" value=\"1k\"/>"),
    QStringLiteral("<part name=\"R1\" library=\"rcl\" deviceset=\"R\" device=\"\" value=\"1k\">\n<variant name=\"V1\" populate=\"no\"/>\n"
                   "<variant name=\"V2\" value=\"5k\"/>\n</part>")};
  const struct {
    const char* name;
    tEdits schematic;
    tEdits board;
    tEdits library;
    const char* value;     // of R1 in both drawings afterwards
    // A null pointer skips this check in the cases without assembly variants.
    const char* variants;  // R1's entries afterwards
  } cases[] = {
    {"a typed value of a set without user values", {}, {}, {}, "1k", nullptr},
    {"a user value stays", {{resistorSet, userValueSet}}, {}, {{resistorSet, userValueSet}}, "1k", nullptr},
    {"the new device's VALUE wins over a user value", {{resistorSet, userValueSet}}, {},
     {{resistorSet, userValueSet}, {technology, valueTechnology}}, "10k", nullptr},
    {"the new device's VALUE wins over a typed value", {}, {}, {{technology, valueTechnology}}, "10k", nullptr},
    // V1 follows the part (and so is written without a value of its own); V2 keeps 5k.
    {"assembly variants", {definitions, entries}, {definitions}, {{technology, valueTechnology}}, "10k",
     "<variant name=\"V1\" populate=\"no\"/>\n<variant name=\"V2\" value=\"5k\"/>\n</part>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tEditedPair pair(c.schematic, c.board, c.library);
    ASSERT_TRUE(pair.IsLinked());
    pair.TypeInSchematic(QStringLiteral("UPDATE rcl"));
    const QString schematic = pair.SchematicXml();
    const QString board = pair.BoardXml();
    // The pattern stops after the value attribute, so it fits both a part that closes at once and
    // one with variant entries inside.
    EXPECT_TRUE(schematic.contains(QStringLiteral("<part name=\"R1\" library=\"rcl\" deviceset=\"R\" device=\"\" value=\"%1\"").arg(QLatin1String(c.value))))
      << Block(schematic, QStringLiteral("<parts>"), QStringLiteral("</parts>")).toStdString();
    EXPECT_TRUE(board.contains(QStringLiteral("<element name=\"R1\" library=\"rcl\" package=\"R0805\" value=\"%1\"").arg(QLatin1String(c.value))))
      << Block(board, QStringLiteral("<elements>"), QStringLiteral("</elements>")).toStdString();
    if (c.variants)
      EXPECT_TRUE(schematic.contains(QString::fromLatin1(c.variants)))
        << Block(schematic, QStringLiteral("<parts>"), QStringLiteral("</parts>")).toStdString();
    // The reminder is expected in the first two cases as well, where the value stays 1k: the run
    // modifies the board even then.
    EXPECT_EQ(pair.Messages(), QString::fromLatin1(Reminder));
  }

  // The device's full name as value follows the part onto another device.
  tEditedPair pair({{QStringLiteral("value=\"1k\""), QStringLiteral("value=\"R\"")}},
                   {{QStringLiteral("value=\"1k\""), QStringLiteral("value=\"R\"")}}, {});
  // The value R is the full name of the old device, the set R with an empty device name. After the
  // replacement it has to be the full name of the new one, R-EU_ followed by 0207/10, and not stay
  // as if the user had typed it.
  pair.TypeInSchematic(QStringLiteral("REPLACE R1 R-EU_0207/10"));
  // REPLACE must end without a message here, so the DRC reminder that follows UPDATE does not
  // appear.
  EXPECT_EQ(pair.Messages(), QString());
  EXPECT_TRUE(pair.SchematicXml().contains(QStringLiteral("<part name=\"R1\" library=\"rcl\" deviceset=\"R-EU_\" device=\"0207/10\" value=\"R-EU_0207/10\"/>")));
  EXPECT_TRUE(pair.BoardXml().contains(QStringLiteral("<element name=\"R1\" library=\"rcl\" package=\"0207/10\" value=\"R-EU_0207/10\"")));
  EXPECT_TRUE(pair.SchematicXml().contains(QStringLiteral("<deviceset name=\"R\" "))) << "R2 keeps the old set";
}

// The set L is in the drawing but not in the new library, yet it shares the symbol R with the set
// being updated. Both versions of the symbol must therefore exist afterwards. The run is repeated
// without a board, where the schematic must come out the same but the status and messages differ.
TEST(LibraryUpdateRun, WhatTheDrawingsLibraryKeepsAndTheLayersItGains)
{
  // L uses the symbol R too, and the new library has no L: the old R steps aside for the
  // new one and stays with L.
  const QString lSet = QStringLiteral("<deviceset name=\"L\" prefix=\"L\">\n<gates>\n<gate name=\"G$1\" symbol=\"R\" x=\"0\" y=\"0\"/>\n"
                                      "</gates>\n<devices>\n<device name=\"\">\n<technologies>\n<technology name=\"\"/>\n"
                                      "</technologies>\n</device>\n</devices>\n</deviceset>\n");
  // The layer is only in the library's file, so finding it in the schematic afterwards shows that
  // the update brought it along.
  const auto extraLayer =
    Before("</layers>", QStringLiteral("<layer number=\"200\" name=\"Extra\" color=\"7\" fill=\"1\" visible=\"yes\" active=\"yes\"/>\n"));
  for (const bool withBoard : {true, false}) {
    SCOPED_TRACE(withBoard ? "with the board" : "a schematic alone");
    tEditedPair pair({Before("</devicesets>", lSet)}, {}, Joined({MovedPin2, extraLayer}, RenamedPads), withBoard);
    const QString boardBefore = pair.BoardXml();
    pair.TypeInSchematic(QStringLiteral("UPDATE rcl"));
    // UPDATE names L as missing in the new library; without a board nothing reminds of a
    // DRC.
    QStringList messages = pair.answers.Texts();
    ASSERT_FALSE(messages.isEmpty());
    // Taking the message about L off the list leaves only what the run itself reported, which can
    // then be compared as a whole.
    EXPECT_TRUE(messages.takeFirst().contains(QStringLiteral("rcl: L.")));
    EXPECT_EQ(messages, withBoard ? QStringList{QString::fromLatin1(Reminder)} : QStringList());
    EXPECT_EQ(pair.status.texts.value(pair.status.texts.size() - 1),
              withBoard ? QStringLiteral("finished - schematic and board modified!") : QStringLiteral("finished - schematic modified!"));
    const QString schematic = pair.SchematicXml();
    // Another library of the schematic has a symbol R too, so the names are checked inside the rcl
    // block only.
    const QString rcl = Block(schematic, QStringLiteral("<library name=\"rcl\">"), QStringLiteral("</library>"));
    EXPECT_TRUE(rcl.contains(QStringLiteral("<symbol name=\"R\">")));
    // The old symbol is kept as R@1 and the new one takes the name R. The gate checked next
    // belongs to L and must follow the old symbol to its new name.
    EXPECT_TRUE(rcl.contains(QStringLiteral("<symbol name=\"R@1\">"))) << rcl.toStdString();
    EXPECT_TRUE(rcl.contains(QStringLiteral("<gate name=\"G$1\" symbol=\"R@1\"")));
    EXPECT_TRUE(schematic.contains(QStringLiteral("<layer number=\"200\" name=\"Extra\"")));
    // The wire at 7.62 shows that R1 took the new symbol with the moved pin and did not stay with
    // R@1.
    EXPECT_TRUE(schematic.contains(QStringLiteral("<wire x1=\"7.62\" y1=\"0\" x2=\"15.24\" y2=\"0\"")));
    if (withBoard) {
      EXPECT_TRUE(pair.BoardXml().contains(QStringLiteral("<contactref element=\"R1\" pad=\"B\"/>")));
      EXPECT_FALSE(pair.BoardXml().contains(QStringLiteral("@1\""))) << "the board's library renames nothing it lacks";
    }
  }
}

// Runs the program as a process of its own and reads the files it saved. An update must reach both
// files; a cancelled one must save the same as a run without UPDATE.
TEST(LibraryUpdateRun, TheProgramUpdatesThePairAndACancelledQuestionLeavesBothFiles)
{
  // Pins 1 and 2 trade places: by names and by places both pair every pin, so the run
  // asks which way, and the answer is Cancel.
  const std::pair<QString, QString> swappedPins{
    QStringLiteral("<pin name=\"1\" x=\"-5.08\" y=\"0\" visible=\"off\" length=\"short\" direction=\"pas\"/>\n") + OldPin2,
    QStringLiteral("<pin name=\"2\" x=\"-5.08\" y=\"0\" visible=\"off\" length=\"short\" direction=\"pas\"/>\n"
                   "<pin name=\"1\" x=\"5.08\" y=\"0\" visible=\"off\" length=\"short\" direction=\"pas\" rot=\"R180\"/>")};
  const struct {
    const char* name;
    std::vector<std::pair<QString, QString>> library;
    const char* line;
    bool changed;
  } cases[] = {
    {"moved pin and renamed pads", Joined({MovedPin2}, RenamedPads), "BOARD; UPDATE rcl; WRITE; QUIT", true},
    {"nothing to write without the update", Joined({MovedPin2}, RenamedPads), "BOARD; WRITE; QUIT", false},
    {"a cancelled question", {swappedPins}, "BOARD; UPDATE rcl; WRITE; QUIT", false},
  };
  // Filled by the first case that expects no change, the run without UPDATE, so that case has to
  // stand before the cancelled question. Comparing with the fixture instead would also report mere
  // differences in how the program writes a file.
  QString unchangedSchematic, unchangedBoard;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tUpdatePair pair(false, false);
    const QString schematic = pair.Copy(QStringLiteral("pair.sch"));
    const QString board = pair.Copy(QStringLiteral("pair.brd"));
    cProcessOptions options = pair.RunOptions();
    // The process looks for its libraries in its own home folder, so the edited library goes there
    // and not into the folder that the windows of the other tests use.
    WriteFileBytes(options.home + QStringLiteral("/KELVO/libraries/rcl.lbr"),
                   Edited(Fixture(QStringLiteral("a/rcl.lbr")), c.library).toUtf8());
    const cProcessResult run =
      commands_test::ExpectRunEnded(RunKelvo({QStringLiteral("-C"), QString::fromLatin1(c.line), schematic}, options));
    // The question comes, and a run without windows rejects it.
    EXPECT_EQ(run.standardError.contains("Dialog 'Update Library' rejected"), QByteArray(c.name) == "a cancelled question")
      << run.standardError.toStdString();
    // A cancelled question is no failure: that run must end with 0 as well.
    EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    const QString savedSchematic = QString::fromUtf8(ReadFileBytes(schematic));
    const QString savedBoard = QString::fromUtf8(ReadFileBytes(board));
    if (!c.changed) {
      // What the program writes of the pair as it read it.
      if (unchangedSchematic.isEmpty()) {
        unchangedSchematic = savedSchematic;
        unchangedBoard = savedBoard;
      }
      EXPECT_EQ(savedSchematic, unchangedSchematic);
      EXPECT_EQ(savedBoard, unchangedBoard);
      // The reference run is compared only with itself above, so this check makes sure that the
      // reference does not already hold the renamed pad.
      EXPECT_FALSE(savedBoard.contains(QStringLiteral("pad=\"B\"")));
      continue;
    }
    // Schematic and board each embed the footprint, so both files must hold the new pad and
    // neither the old one, with its other width.
    for (const QString& saved : {savedSchematic, savedBoard}) {
      EXPECT_TRUE(saved.contains(QStringLiteral("<package name=\"R0805\">\n<smd name=\"A\" x=\"-0.95\" y=\"0\" dx=\"1.4\"")));
      EXPECT_FALSE(saved.contains(QStringLiteral("<smd name=\"1\" x=\"-0.95\" y=\"0\" dx=\"1.3\"")));
    }
    EXPECT_TRUE(savedSchematic.contains(QStringLiteral("<pin name=\"2\" x=\"7.62\" y=\"0\"")));
    EXPECT_TRUE(savedSchematic.contains(QStringLiteral("<pinref part=\"R1\" gate=\"G$1\" pin=\"2\"/>")));
    EXPECT_TRUE(savedSchematic.contains(QStringLiteral("<wire x1=\"7.62\" y1=\"0\" x2=\"15.24\" y2=\"0\"")));
    EXPECT_TRUE(savedBoard.contains(QStringLiteral("<contactref element=\"R1\" pad=\"B\"/>")));
  }
}

namespace UpdateCommandTest {
void WriteLargePair(const QString& schematicPath, const QString& boardPath, int count);
}

// A record, not a check: UPDATE of a pair of 2,000 parts against a library that moves
// the symbol's pin and renames the footprint's pads, beside loading and writing the
// same two files.
TEST(LibraryUpdateRun, DISABLED_UpdatingALargePairWithMovedPinsAndRenamedPadsTakes)
{
  tUpdatePair pair(false, false);
  // The changed library must be in place before the clock starts, so that preparing it counts in
  // neither measurement.
  WriteFileBytes(pair.Path(QStringLiteral("a/rcl.lbr")),
                 Edited(Fixture(QStringLiteral("a/rcl.lbr")), Joined({MovedPin2}, RenamedPads)).toUtf8());
  const QString schematic = pair.Path(QStringLiteral("large.sch"));
  const QString board = pair.Path(QStringLiteral("large.brd"));
  UpdateCommandTest::WriteLargePair(schematic, board, 2000);
  QElapsedTimer clock;
  clock.start();
  pair.boardWindow = OpenFileEditorWindow(board);
  pair.schematicWindow = OpenFileEditorWindow(schematic);
  ASSERT_TRUE(pair.IsLinked());
  // Writing both drawings belongs to the reference time, so this call has to stand before the
  // clock is read; the size is only a by-product for the report.
  const qint64 written = pair.BothXml().size();
  const qint64 reference = clock.elapsed();
  clock.restart();
  pair.Type(pair.schematicWindow, QStringLiteral("UPDATE rcl"));
  const qint64 update = clock.elapsed();
  EXPECT_EQ(pair.status.texts.value(pair.status.texts.size() - 1), QStringLiteral("finished - schematic and board modified!"));
  EXPECT_EQ(pair.BoardXml().count(QStringLiteral("<contactref element=\"R1\" pad=\"B\"/>")), 1);
  // With a reference of 0 ms the ratio is printed as 0.00 to avoid dividing by zero. An update of
  // 3000 ms against a reference of 1500 ms gives 2.00.
  std::printf("UPDATE of 2000 parts with moved pins and renamed pads: %lld ms; loading and writing the pair (%lld "
              "characters): %lld ms; ratio %.2f\n",
              static_cast<long long>(update), static_cast<long long>(written), static_cast<long long>(reference),
              reference > 0 ? double(update) / double(reference) : 0.0);
}

// A part inside a module stands for one element per placed instance of that module. Module M holds
// H9 once and is placed as MX and MY, so giving H a footprint must create two elements, not one.
TEST(LibraryUpdateRun, AModulePartWithoutFootprintGetsAnElementPerInstance)
{
  const QString symbol = QStringLiteral("<symbol name=\"H\">\n<circle x=\"0\" y=\"0\" radius=\"1.27\" width=\"0.254\" layer=\"94\"/>\n</symbol>\n");
  // As in the test of the single part, the argument is a complete package attribute or empty, so
  // the set in the schematic and the one in the library differ only in the footprint.
  const auto set = [](const char* package) {
    return QStringLiteral("<deviceset name=\"H\" prefix=\"H\">\n<gates>\n<gate name=\"G$1\" symbol=\"H\" x=\"0\" y=\"0\"/>\n"
                          "</gates>\n<devices>\n<device name=\"\"%1>\n<technologies>\n<technology name=\"\"/>\n</technologies>\n"
                          "</device>\n</devices>\n</deviceset>\n")
      .arg(QLatin1String(package));
  };
  // The plain pair serves for its folder and helpers; this test opens hier.sch in place of the
  // usual schematic.
  tUpdatePair pair(false, false);
  WriteFileBytes(pair.Path(QStringLiteral("a/rcl.lbr")),
                 Edited(Fixture(QStringLiteral("a/rcl.lbr")),
                        {Before("</packages>", QStringLiteral("<package name=\"HOLE\">\n<pad name=\"1\" x=\"0\" y=\"0\" drill=\"1\" diameter=\"2\"/>\n</package>\n")),
                         Before("</symbols>", symbol), Before("</devicesets>", set(" package=\"HOLE\""))})
                   .toUtf8());
  // Module M holds H9 beside R9 and is placed twice.
  WriteFileBytes(pair.Path(QStringLiteral("hier.sch")),
                 Edited(Fixture(QStringLiteral("hier.sch")),
                        {Before("</symbols>", symbol), Before("</devicesets>", set("")),
                         Before("</parts>", QStringLiteral("<part name=\"H9\" library=\"rcl\" deviceset=\"H\" device=\"\"/>\n")),
                         Before("</instances>", QStringLiteral("<instance part=\"H9\" gate=\"G$1\" x=\"10.16\" y=\"0\"/>\n")),
                         Before("</moduleinsts>", QStringLiteral("<moduleinst name=\"MY\" module=\"M\" x=\"50.8\" y=\"10.16\">\n</moduleinst>\n"))})
                   .toUtf8());
  pair.schematicWindow = OpenFileEditorWindow(pair.Path(QStringLiteral("hier.sch")));
  ASSERT_NE(pair.schematicWindow, nullptr);
  pair.TypeInSchematic(QStringLiteral("BOARD"));
  // The board window was opened by the BOARD command and not by the test, so it has to be fetched
  // from the schematic's window before anything asks for the board.
  pair.boardWindow = pair.schematicWindow->GetPartnerWindow();
  ASSERT_TRUE(pair.IsLinked());
  // Captures element names that end in H9, whatever stands in front for the module instance. The
  // minus sign and y = 0 also demand the place left of the board that the single part gets.
  const QRegularExpression hole(QStringLiteral("<element name=\"([^\"]*H9)\" library=\"rcl\" package=\"HOLE\" value=\"H\" x=\"-[0-9.]+\" y=\"0\""));
  // No such element exists before the update, so every match found later was made by it.
  ASSERT_FALSE(hole.match(pair.BoardXml()).hasMatch());
  const QString before = pair.BothXml();
  pair.TypeInSchematic(QStringLiteral("UPDATE rcl"));
  EXPECT_EQ(pair.Messages(), QString::fromLatin1(Reminder));
  QStringList names;
  for (auto it = hole.globalMatch(pair.BoardXml()); it.hasNext();)
    names << it.next().captured(1);
  names.sort();
  EXPECT_EQ(names.size(), 2) << Block(pair.BoardXml(), QStringLiteral("<elements>"), QStringLiteral("</elements>")).toStdString();
  // Two names alone could both belong to one instance; the two filters require one element for
  // each.
  EXPECT_EQ(names.filter(QStringLiteral("MX")).size(), 1) << names.join(' ').toStdString();
  EXPECT_EQ(names.filter(QStringLiteral("MY")).size(), 1) << names.join(' ').toStdString();
  pair.Log(pair.schematicWindow).Undo(false);
  EXPECT_EQ(pair.BothXml(), before);
}

// ADD of a set that the schematic holds in an older form leads to an update of that set. Yes must
// update both drawings, No must leave them alone.
TEST(LibraryUpdateRun, AddingOneChangedDeviceSetAsksFirstAndRemindsOfTheDrcOnce)
{
  const QString question = QStringLiteral("A different version of device set R is already present in this file and needs to be "
                                          "updated.<p><br><br>Ok to update with new version?");
  for (const bool yes : {true, false}) {
    SCOPED_TRACE(yes ? "updated" : "declined");
    tEditedPair pair({}, {}, RenamedPads);
    ASSERT_TRUE(pair.IsLinked());
    const QString before = pair.BothXml();
    // ADD brings the schematic's older R up to date before the first part is placed; the
    // run itself reminds of the DRC, for it was started for this one device set.
    pair.answers.Answer(yes ? mbYes : mbNo);
    // The answer has to be queued before this line, because the question comes up while the
    // command runs.
    TypeCommandLine(pair.schematicWindow, QStringLiteral("ADD R@rcl"));
    // The whole list is compared, so the question must come first and the reminder exactly once
    // after it, or not at all when the update was declined.
    const QStringList expected = yes ? QStringList{question, QString::fromLatin1(Reminder)} : QStringList{question};
    EXPECT_EQ(pair.answers.Texts(), expected);
    // One check for each drawing: R1's contact on the board and the pad assignment in the
    // schematic's device set must change together or not at all.
    EXPECT_EQ(pair.BoardXml().contains(QStringLiteral("<contactref element=\"R1\" pad=\"B\"/>")), yes);
    EXPECT_EQ(pair.SchematicXml().contains(QStringLiteral("<connect gate=\"G$1\" pin=\"2\" pad=\"B\"/>")), yes);
    if (!yes)
      EXPECT_EQ(pair.BothXml(), before);
  }
}

// The two drawings are pulled apart before the update starts. The run itself then succeeds and
// only the check after it fails, so the changes stay, the failure is reported and the link between
// the drawings ends.
TEST(LibraryUpdateRun, ALostConsistencyAfterACompleteRunKeepsTheChangesAndEndsAnnotation)
{
  tEditedPair pair({}, {}, RenamedPads);
  ASSERT_TRUE(pair.IsLinked());
  // The board lost C1's connection while annotation did not look (as a board edited
  // apart from its schematic would): the run completes, and the check afterwards finds
  // the pair apart.
  oSignal* signal = pair.board()->GetBoard()->FindSignal(QStringLiteral("N$1"));
  ASSERT_NE(signal, nullptr);
  // The iterator needs a list that is not const, while the signal hands out a const one, hence the
  // cast.
  for (cObjectListIterator it(const_cast<cObjectList&>(signal->GetChildren())); oAny* child = it.Current(); it.Next())
    if (child->ToContactRef() && child->ToContactRef()->GetElement()->GetName() == QLatin1String("C1")) {
      // Take removes the contact from the signal without deleting it, so it is deleted here. The
      // loop has to end at once, since the iterator still stands on the object that is gone.
      delete signal->Take(child);
      break;
    }
  pair.TypeInSchematic(QStringLiteral("UPDATE rcl"));
  const QStringList messages = pair.answers.Texts();
  // The list is searched for the text instead of compared as a whole, so this test sets neither
  // the order nor the number of the messages.
  EXPECT_TRUE(messages.contains(QStringLiteral("Consistency lost during library update!\nNo forward-/backannotation will "
                                               "be performed!\n\nPlease contact Velmonte.")))
    << messages.join('|').toStdString();
  EXPECT_TRUE(messages.contains(QString::fromLatin1(Failed)));
  EXPECT_FALSE(messages.contains(QString::fromLatin1(Reminder))) << "a failed update reminds of no DRC";
  // The changes stay in both drawings, which no longer follow each other.
  EXPECT_TRUE(pair.SchematicXml().contains(QStringLiteral("<connect gate=\"G$1\" pin=\"2\" pad=\"B\"/>")));
  EXPECT_TRUE(pair.BoardXml().contains(QStringLiteral("<contactref element=\"R1\" pad=\"B\"/>")));
  // The pair was linked before the command, so it is the failed check that ended the link.
  EXPECT_FALSE(pair.IsLinked());
}
