// The replacement run of UPDATE and REPLACE on a schematic with its board: pins that
// move take their wire ends and junctions along, footprints with other pads re-place
// the elements through the pad mapping, supply connections follow the new pins, values
// follow the device, and a run broken by an internal error leaves both drawings as they
// were. Every case types the command into the pair and reads what both would write.
#include "lbrupdate.h"

#include "model/o_drawin.h"

#include "dialog_driver.h"
#include "headless_run.h"
#include "process_runner.h"
#include "update_pair.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>

namespace LibraryUpdateRunTest {

using UpdateTest::FixturePath;
using UpdateTest::tUpdatePair;

QString Fixture(const QString& name)
{
  return QString::fromUtf8(ReadFileBytes(FixturePath(name)));
}

// The text with every (from, to) replaced; a from that is not there fails the test, so
// that a fixture never silently stays as it was.
QString Edited(QString text, const std::vector<std::pair<QString, QString>>& edits)
{
  for (const auto& [from, to] : edits) {
    EXPECT_TRUE(text.contains(from)) << from.toStdString();
    text.replace(from, to);
  }
  return text;
}

// The block of the tag (with its attributes) from its start to its end tag.
QString Block(const QString& text, const QString& start, const QString& end)
{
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

std::vector<std::pair<QString, QString>> Joined(std::vector<std::pair<QString, QString>> a,
                                                const std::vector<std::pair<QString, QString>>& b)
{
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

} // namespace LibraryUpdateRunTest

using namespace LibraryUpdateRunTest;

TEST(LibraryUpdateRun, MovedPinsTakeTheirWireEndsAndRenamedPadsTheirConnections)
{
  const struct {
    const char* name;
    std::vector<std::pair<QString, QString>> library;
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
    EXPECT_FALSE(schematic.contains(QStringLiteral("@1\""))) << "nothing renamed out of the way is left";
    pair.Log(pair.schematicWindow).Undo(false);
    EXPECT_EQ(pair.SchematicXml(), schematicBefore);
    EXPECT_EQ(pair.BoardXml(), boardBefore);
  }
}

TEST(LibraryUpdateRun, AnInternalErrorInThePartUpdateLeavesBothDrawingsAsTheyWere)
{
  tEditedPair pair({}, {}, Joined({MovedPin2}, RenamedPads));
  ASSERT_TRUE(pair.IsLinked());
  // The board shows its airwires, as the run's step recalculates them for the signals
  // it touched.
  pair.TypeInBoard(QStringLiteral("RATSNEST"));
  ASSERT_TRUE(pair.BoardXml().contains(QStringLiteral("layer=\"19\"")));
  const int steps = pair.Log(pair.schematicWindow).GetStepCount();
  const QString schematicBefore = pair.SchematicXml();
  const QString boardBefore = pair.BoardXml();
  // R1 passes, R2 fails: R1's part and element were already changed when the error came.
  LibraryUpdateHooks::Get().failPartUpdate = QStringLiteral("R2");
  pair.TypeInSchematic(QStringLiteral("UPDATE rcl"));
  LibraryUpdateHooks::Get().failPartUpdate.clear();
  const QStringList messages = pair.answers.Texts();
  ASSERT_EQ(messages.size(), 2) << pair.Messages().toStdString();
  EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Library update failed (error code "))) << messages[0].toStdString();
  EXPECT_TRUE(messages[0].contains(QStringLiteral("-1857)")));
  EXPECT_EQ(messages[1], QString::fromLatin1(Failed));
  EXPECT_EQ(pair.SchematicXml(), schematicBefore);
  EXPECT_EQ(pair.BoardXml(), boardBefore);
  EXPECT_FALSE(pair.Log(pair.schematicWindow).CanRedo()) << "nothing half done is left to redo";
  EXPECT_LE(pair.Log(pair.schematicWindow).GetStepCount(), steps + 1);
}
