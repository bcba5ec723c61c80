// A board's group DELETE and MOVE typed as a user does, on boards of elements joined to
// tracks and vias: a deletion takes each object straight out of the board's lists and
// UNDO brings the board back as it was; the track ends at the contacts of a moved element
// follow it.
#include "edit_board.h"

#include "Document/Observer.h"
#include "model/o_board.h"
#include "model/o_elemen.h"
#include "model/o_list.h"
#include "model/o_wire.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>

using namespace EditBoard;

namespace GroupBoardEditsTest {

QByteArray Mmt(double value)
{
  return QByteArray::number(value, 'f', 2);
}

// The fixture's board with the elements and signals replaced.
QByteArray BoardWith(const QByteArray& elements, const QByteArray& signalText)
{
  QByteArray text(BoardText());
  const auto replace = [&text](const QByteArray& open, const QByteArray& close, const QByteArray& inner) {
    const int from = text.indexOf(open) + open.size();
    text.replace(from, text.indexOf(close) - from, "\n" + inner);
  };
  replace("<elements>", "</elements>", elements);
  replace("<signals>", "</signals>", signalText);
  return text;
}

// `count` resistors in rows of eight, each with a signal from its first pad: a track on
// the top, a via and a track on the bottom.
QByteArray BoardOfUnits(int count)
{
  QByteArray elements, signalText;
  for (int i = 0; i < count; ++i) {
    const QByteArray name = "R" + QByteArray::number(i + 1);
    const double x = 4 + 6.0 * (i % 8), y = 4 + 6.0 * (i / 8);
    elements += "<element name=\"" + name + "\" library=\"fix\" package=\"R0805\" smashed=\"yes\" value=\"1k\" x=\"" +
                Mmt(x) + "\" y=\"" + Mmt(y) + "\"/>\n";
    signalText += "<signal name=\"S" + QByteArray::number(i + 1) + "\">\n<contactref element=\"" + name +
                  "\" pad=\"1\"/>\n<wire x1=\"" + Mmt(x - 1) + "\" y1=\"" + Mmt(y) + "\" x2=\"" + Mmt(x - 1) +
                  "\" y2=\"" + Mmt(y - 2) + "\" width=\"0.254\" layer=\"1\"/>\n<via x=\"" + Mmt(x - 1) + "\" y=\"" +
                  Mmt(y - 2) + "\" extent=\"1-16\" drill=\"0.6\"/>\n<wire x1=\"" + Mmt(x - 1) + "\" y1=\"" +
                  Mmt(y - 2) + "\" x2=\"" + Mmt(x + 2) + "\" y2=\"" + Mmt(y - 2) +
                  "\" width=\"0.254\" layer=\"16\"/>\n</signal>\n";
  }
  return BoardWith(elements, signalText);
}

// What the board's element and signal lists hold as holes whenever an object leaves.
class tHoleRecorder : public cObserver
{
public:
  explicit tHoleRecorder(const oBoard* board) : cObserver(okRatsnest), board(board) {}
  void OnObjectRemoved(oAny* object) override
  {
    ++removed;
    mostHoles = std::max({mostHoles, board->GetElements().Holes(), board->GetSignals().Holes()});
  }
  const oBoard* board;
  int removed = 0;
  int mostHoles = 0;
};

// The end points of the signal's wires.
std::set<std::pair<int32_t, int32_t>> WireEnds(oAny* signal)
{
  std::set<std::pair<int32_t, int32_t>> ends;
  if (!signal)
    return ends;
  for (cObjectList* list : signal->GetChildLists())
    for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next())
      if (const oWire* wire = child->ToWire()) {
        ends.insert({wire->x1, wire->y1});
        ends.insert({wire->x2, wire->y2});
      }
  return ends;
}

} // namespace GroupBoardEditsTest

using namespace GroupBoardEditsTest;

// Each deleted object leaves the board's lists at once: kept as a hole while the deletion
// walks on, every hole was closed again over the whole list before the next object, so
// that a group deletion took the square of the board.
TEST(GroupBoardEdits, AGroupDeleteTakesEachObjectStraightOutAndUndoBringsTheBoardBack)
{
  const QByteArray text = BoardOfUnits(24);
  tEditBoard fixture(false, text.constData());
  ASSERT_EQ(fixture.board()->GetElements().Count(), 24);
  const QString before = fixture.BoardXml();
  tHoleRecorder recorder(fixture.board());
  fixture.drawing()->AddObserver(&recorder);

  fixture.Type(QStringLiteral("GROUP ALL;"));
  fixture.Type(QStringLiteral("DELETE (>0 0);"));

  EXPECT_EQ(fixture.board()->GetElements().Count(), 0);
  EXPECT_EQ(fixture.board()->GetSignals().Count(), 0);
  EXPECT_GE(recorder.removed, 24 * 2);
  EXPECT_EQ(recorder.mostHoles, 0) << "a deleted object stayed in a list as a hole";

  fixture.Type(QStringLiteral("UNDO;"));
  EXPECT_EQ(fixture.board()->GetElements().Count(), 24);
  EXPECT_EQ(fixture.BoardXml(), before);
  fixture.drawing()->RemoveObserver(&recorder);
}

// Only the element is grouped; the track end on its second pad follows it, found through
// the contact, and the far end stays.
TEST(GroupBoardEdits, TheTrackEndAtAMovedElementsContactFollowsIt)
{
  const QByteArray elements = "<element name=\"R1\" library=\"fix\" package=\"R0805\" smashed=\"yes\" value=\"10k\" "
                              "x=\"10\" y=\"20\"/>\n<element name=\"R2\" library=\"fix\" package=\"R0805\" "
                              "smashed=\"yes\" value=\"22k\" x=\"30\" y=\"20\"/>\n";
  const QByteArray first = "<signal name=\"S1\">\n<contactref element=\"R1\" pad=\"2\"/>\n<contactref element=\"R2\" "
                           "pad=\"1\"/>\n<wire x1=\"11\" y1=\"20\" x2=\"29\" y2=\"20\" width=\"0.254\" layer=\"1\"/>\n"
                           "</signal>\n";
  const struct {
    const char* what;
    QByteArray signalText;
    // The far end of each signal's wire, which stays.
    std::vector<std::pair<const char*, tPoint>> wires;
  } cases[] = {
      {"one signal", first, {{"S1", {Mm(29), Mm(20)}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QByteArray text = BoardWith(elements, c.signalText);
    tEditBoard fixture(false, text.constData());
    ASSERT_NE(fixture.Element("R1"), nullptr);
    const QString before = fixture.BoardXml();
    // Round R1's origin only: neither pad nor wire end lies in the area.
    fixture.Type(QStringLiteral("GROUP (9.5 19.5) (10.5 19.5) (10.5 20.5) (9.5 20.5 >);"));
    fixture.Type(QStringLiteral("MOVE (>0 0) (1 1);"));
    int32_t x = 0, y = 0;
    fixture.Element("R1")->GetCenter(x, y);
    EXPECT_EQ(tPoint(x, y), tPoint(Mm(11), Mm(21)));
    for (const auto& [name, far] : c.wires) {
      SCOPED_TRACE(name);
      // The move may bend the track; its ends are what count.
      const std::set<std::pair<int32_t, int32_t>> ends = WireEnds(fixture.Signal(name));
      EXPECT_TRUE(ends.count({Mm(12), Mm(21)})) << fixture.BoardXml().toStdString();
      EXPECT_FALSE(ends.count({Mm(11), Mm(20)})) << "an end stayed where the pad was";
      EXPECT_TRUE(ends.count({far.x, far.y})) << "the far end stays";
    }
    fixture.Type(QStringLiteral("UNDO;"));
    EXPECT_EQ(fixture.BoardXml(), before);
  }
}
