// Coordinates beyond the drawing area (2000 mm from the origin): every reader refuses
// them with a warning and keeps the attribute's default, elements and gate instances as
// much as the primitives, so that a file the program writes reads back as written and
// nothing placed relative to a refused position wraps round.
#include "file_contents.h"
#include "message_answers.h"
#include "model/drawfile.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"

#include <QString>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace DrawingAreaTest {

QString Fixture(const char* name)
{
  return QString::fromUtf8(ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/") + QLatin1String(name)));
}

// One reader of a coordinate: the fixture, the text it holds and that text with the
// value to read in place of "@".
struct tReader {
  const char* what;
  const char* fixture;
  const char* original;
  const char* probe;
};

const tReader Readers[] = {
    {"a plain wire", "design.brd", "<wire x1=\"0\" y1=\"0\" x2=\"50\" y2=\"0\" width=\"0\" layer=\"20\"/>",
     "<wire x1=\"0\" y1=\"0\" x2=\"@\" y2=\"0\" width=\"0\" layer=\"20\"/>"},
    {"a signal wire", "design.brd", "<wire x1=\"10.95\" y1=\"10\" x2=\"30\" y2=\"10\"",
     "<wire x1=\"10.95\" y1=\"10\" x2=\"@\" y2=\"10\""},
    {"a text", "design.brd", "<text x=\"2.54\" y=\"25.4\"", "<text x=\"@\" y=\"25.4\""},
    {"a circle", "design.brd", "<circle x=\"45\"", "<circle x=\"@\""},
    {"a rectangle", "design.brd", "<rectangle x1=\"40\"", "<rectangle x1=\"@\""},
    {"a hole", "design.brd", "<hole x=\"3\" y=\"3\"", "<hole x=\"@\" y=\"3\""},
    {"a frame", "design.brd", "</plain>",
     "<frame x1=\"1\" y1=\"1\" x2=\"@\" y2=\"20\" columns=\"4\" rows=\"3\" layer=\"21\"/>\n</plain>"},
    {"a dimension", "design.brd", "</plain>",
     "<dimension x1=\"0\" y1=\"0\" x2=\"@\" y2=\"0\" x3=\"5\" y3=\"5\" textsize=\"1.27\" layer=\"21\"/>\n</plain>"},
    {"a spline vertex", "design.brd", "</plain>",
     "<spline width=\"0.2\" layer=\"20\">\n<vertex x=\"1\" y=\"1\"/>\n<vertex x=\"@\" y=\"5\"/>\n"
     "<vertex x=\"10\" y=\"1\"/>\n<vertex x=\"15\" y=\"5\"/>\n</spline>\n</plain>"},
    {"a polygon vertex", "design.brd", "<vertex x=\"49\" y=\"1\"/>", "<vertex x=\"@\" y=\"1\"/>"},
    {"a via", "design.brd", "<via x=\"30\" y=\"5\"", "<via x=\"@\" y=\"5\""},
    {"a pad", "design.brd", "<pad name=\"1\" x=\"-1.27\"", "<pad name=\"1\" x=\"@\""},
    {"an SMD", "design.brd", "<smd name=\"1\" x=\"-0.95\"", "<smd name=\"1\" x=\"@\""},
    {"an element", "design.brd", "value=\"10k\" x=\"10\" y=\"10\" smashed=\"yes\"/>",
     "value=\"10k\" x=\"@\" y=\"10\" smashed=\"yes\"/>"},
    {"an element's attribute", "design.brd", "value=\"10k\" x=\"10\" y=\"10\" smashed=\"yes\"/>",
     "value=\"10k\" x=\"10\" y=\"10\" smashed=\"yes\">\n<attribute name=\"NAME\" x=\"@\" y=\"11\" size=\"1.27\" "
     "layer=\"25\"/>\n</element>"},
    {"a gate instance", "design.sch", "<instance part=\"R1\" gate=\"G$1\" x=\"12.7\"",
     "<instance part=\"R1\" gate=\"G$1\" x=\"@\""},
    {"a net wire", "design.sch", "<wire x1=\"17.78\" y1=\"25.4\" x2=\"30.48\" y2=\"25.4\" width=\"0.1524\" layer=\"91\"/>",
     "<wire x1=\"17.78\" y1=\"25.4\" x2=\"@\" y2=\"25.4\" width=\"0.1524\" layer=\"91\"/>"},
    {"a pin", "design.sch", "<pin name=\"1\" x=\"-5.08\"", "<pin name=\"1\" x=\"@\""},
    {"a sheet text", "design.sch", "<text x=\"2.54\" y=\"50.8\"", "<text x=\"@\" y=\"50.8\""},
};

} // namespace DrawingAreaTest

using namespace DrawingAreaTest;

TEST(DrawingArea, EveryReaderKeepsTheDefaultOfACoordinateBeyondTheArea)
{
  cMessageAnswers answers;
  for (const tReader& reader : Readers) {
    for (const char* value : {"2000.001", "2010", "6710.8", "-6710.8"}) {
      SCOPED_TRACE(std::string(reader.what) + " at " + value);
      QString text = Fixture(reader.fixture);
      ASSERT_TRUE(text.contains(QLatin1String(reader.original)));
      text.replace(QLatin1String(reader.original), QString::fromLatin1(reader.probe).replace(QLatin1Char('@'), QLatin1String(value)));
      const QString name = QStringLiteral("t.") + QString::fromLatin1(reader.fixture).section(QLatin1Char('.'), 1);
      QString report;
      const std::unique_ptr<oDrawing> first(LoadDrawingFromXml(name, text, &report));
      ASSERT_TRUE(first) << report.toStdString();
      EXPECT_TRUE(report.contains(QStringLiteral("invalid value '%1' for attribute").arg(QLatin1String(value))))
          << report.toStdString();
      // What the drawing writes holds no such coordinate, reads back without a word and
      // writes the same again.
      const QString written = first->WriteString();
      EXPECT_FALSE(written.contains(QStringLiteral("=\"%1\"").arg(QLatin1String(value))));
      QString again;
      const std::unique_ptr<oDrawing> second(LoadDrawingFromXml(name, written, &again));
      ASSERT_TRUE(second) << again.toStdString();
      EXPECT_FALSE(again.contains(QStringLiteral("Warning"))) << again.toStdString();
      EXPECT_EQ(second->WriteString(), written);
    }
    // The edge of the area is inside it.
    SCOPED_TRACE(std::string(reader.what) + " at 2000");
    QString text = Fixture(reader.fixture);
    text.replace(QLatin1String(reader.original), QString::fromLatin1(reader.probe).replace(QLatin1Char('@'), QStringLiteral("2000")));
    QString report;
    const std::unique_ptr<oDrawing> edge(
        LoadDrawingFromXml(QStringLiteral("t.") + QString::fromLatin1(reader.fixture).section(QLatin1Char('.'), 1), text, &report));
    ASSERT_TRUE(edge) << report.toStdString();
    EXPECT_FALSE(report.contains(QStringLiteral("invalid value"))) << report.toStdString();
    EXPECT_TRUE(edge->WriteString().contains(QStringLiteral("=\"2000\"")));
  }
}

// R1 placed 6710.8 mm out, joined to Q1 by two signals: its pads (and the airwires to
// them) would lie beyond 32 bits.
TEST(DrawingArea, NothingPlacedAtARefusedPositionWrapsRound)
{
  cMessageAnswers answers;
  QString text = Fixture("design.brd");
  text.replace(QStringLiteral("value=\"10k\" x=\"10\" y=\"10\""), QStringLiteral("value=\"10k\" x=\"6710.8\" y=\"10\""));
  QString report;
  const std::unique_ptr<oDrawing> drawing(LoadDrawingFromXml(QStringLiteral("t.brd"), text, &report));
  ASSERT_TRUE(drawing) << report.toStdString();
  const oElement* element = drawing->GetBoard()->FindElement(QStringLiteral("R1"));
  ASSERT_TRUE(element);
  int32_t ex = -1, ey = -1;
  element->GetCenter(ex, ey);
  EXPECT_EQ(ex, 0);
  for (oAny* contact : element->GetContacts()) {
    int32_t x = 0, y = 0;
    contact->GetCenter(x, y);
    EXPECT_LT(std::abs(int64_t(x)), int64_t(640000000)) << x;
  }
}
