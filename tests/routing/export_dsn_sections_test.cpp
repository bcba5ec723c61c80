// The sections of the DSN file as the engine reads them, from small boards.
#include "export_dsn_fixture.h"

#include "model/o_elemen.h"
#include "model/o_signal.h"
#include "model/o_via.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <cmath>

using namespace DsnFixture;

namespace {

// A package of a pad and an SMD, both turned by the rotation given ("" for none).
QString TwoContactPackage(const QString& rotation = QString())
{
  // The attribute carries its own leading blank, so without a rotation the placeholder vanishes
  // and the tag stays well formed.
  const QString rot = rotation.isEmpty() ? QString() : QStringLiteral(" rot=\"%1\"").arg(rotation);
  // The placeholder stands in both contacts and one arg call fills both, so pad and SMD get the
  // same rotation. The pad is at x -2 and the SMD at x 2, which tells their pin lines apart.
  return Library(QStringLiteral("<package name=\"PS\">\n"
                                "<pad name=\"1\" x=\"-2\" y=\"0\" drill=\"0.4\" diameter=\"1\"%1/>\n"
                                "<smd name=\"2\" x=\"2\" y=\"0\" dx=\"1\" dy=\"0.5\" layer=\"1\"%1/>\n"
                                "</package>\n")
                   .arg(rot));
}

// Coordinates are passed as text and go into the XML as written, so no number formatting comes
// between a test and its board. The four values are filled in one pass, so a percent sign in a
// name is not taken for a placeholder.
QString Element(const QString& name, const QString& x, const QString& y, const QString& rotation = QString())
{
  return QStringLiteral("<element name=\"%1\" library=\"lib\" package=\"PS\" value=\"\" x=\"%2\" y=\"%3\"%4/>\n")
    .arg(name, x, y, rotation.isEmpty() ? QString() : QStringLiteral(" rot=\"%1\"").arg(rotation));
}

// The name goes into the XML unescaped, so a caller writes a quote as its entity. The contents are
// filled in last, after the other placeholders are gone, so a percent sign in them stays as it is.
QString Signal(const QString& name, const QString& contents, int netClass = 0)
{
  return QStringLiteral("<signal name=\"%1\" class=\"%2\">\n%3</signal>\n").arg(name).arg(netClass).arg(contents);
}

QString Layer(int number, const QString& name)
{
  return QStringLiteral("<layer number=\"%1\" name=\"%2\" color=\"1\" fill=\"1\" visible=\"yes\" active=\"yes\"/>\n")
    .arg(number)
    .arg(name);
}

// The text of the section from its opening line up to its closing line.
QByteArray Section(const QByteArray& text, const QByteArray& opening)
{
  // The two blanks before the parenthesis and the line end after the name tie the match to a
  // section's opening line, not to a deeper list or a longer name.
  const int start = text.indexOf("  (" + opening + "\n");
  // A missing section gives an empty array, so a comparison with its expected text fails rather
  // than looking at another part of the file.
  if (start < 0)
    return QByteArray();
  // A section closes on a line with exactly two blanks; inner lists close deeper and do not match.
  // The 5 added is the length of that closing text, so the piece includes the closing line and its
  // line end.
  return text.mid(start, text.indexOf("\n  )\n", start) + 5 - start);
}

} // namespace

TEST(DsnSections, HeaderAndFileEnd)
{
  tDsnBoard board(tParts{});
  const QByteArray text = board.Export().text;
  // The resolution equals the board's own 320000 units per mm, the fixture's kMm, while lengths in
  // the file are written in mm.
  EXPECT_TRUE(text.startsWith("(pcb \"t\"\n  (parser\n    (string_quote \")\n    (space_in_quoted_tokens on)\n"
                              "    (host_cad Velmonte_Kelvo)\n    (via_rotate_first on)\n  )\n"
                              "  (resolution mm 320000)\n  (unit mm)\n  (structure\n"));
  EXPECT_FALSE(text.contains("host_version"));
  // The last section's closing line is followed directly by the parenthesis of the whole
  // expression, with no line end after it.
  EXPECT_TRUE(text.endsWith("  )\n)")) << text.right(20).toStdString();
  EXPECT_FALSE(text.endsWith("\n"));
}

TEST(DsnSections, FileThatCannotBeOpenedWritesNothing)
{
  tDsnBoard board(tParts{});
  tDsnNameMap names;
  QTemporaryDir folder;
  // The subfolder is never created, so the file cannot be opened for writing. The export must
  // return without creating the folder or the file.
  const QString path = folder.filePath(QStringLiteral("missing/temp.dsn"));
  cDsnExport(board.Board(), path, 1, &names, {}, {}).Write();
  EXPECT_FALSE(QFile::exists(path));
  cDsnExport(board.Board(), QString(), 1, &names, {}, {}).Write();
  // Checked after both calls, so neither the missing folder nor the missing path may leave an
  // entry in the caller's name map.
  EXPECT_TRUE(names.empty());
}

TEST(DsnSections, BoundaryOfOutlineAndOfBoardBox)
{
  {
    tParts parts;
    // Four wires on layer 20 join end to end to a closed outline of 50 by 40 mm.
    parts.plain = QStringLiteral("<wire x1=\"0\" y1=\"0\" x2=\"50\" y2=\"0\" width=\"0\" layer=\"20\"/>\n"
                                 "<wire x1=\"50\" y1=\"0\" x2=\"50\" y2=\"40\" width=\"0\" layer=\"20\"/>\n"
                                 "<wire x1=\"50\" y1=\"40\" x2=\"0\" y2=\"40\" width=\"0\" layer=\"20\"/>\n"
                                 "<wire x1=\"0\" y1=\"40\" x2=\"0\" y2=\"0\" width=\"0\" layer=\"20\"/>\n");
    tDsnBoard board(parts);
    // 128000 units are 0.4 mm. The boundary path is drawn along the outline with twice that as its
    // width, 0.8 mm, so it reaches 0.4 mm to the inside.
    board.Rules().mdCopperDimension = 128000;
    const QByteArray text = board.Export().text;
    // The rectangle is the outline's box grown by 10 mm on each side, from 0 0 50 40 to -10 -10 60
    // 50.
    EXPECT_TRUE(text.contains("    (boundary\n      (rect pcb -10 -10 60 50))\n")) << text.toStdString();
    const QByteArrayList path = LinesWith(text, "(path signal ");
    ASSERT_EQ(path.size(), 1);
    // The four corners, each once, in the outline's order.
    static const QRegularExpression corners(
      QStringLiteral("^      \\(path signal 0.8( (0|50) (0|40)){4}\\)$"));
    // The pattern accepts four corner points in any order and from any start; that they differ is
    // left to the set comparison below.
    EXPECT_TRUE(corners.match(QString::fromLatin1(path[0])).hasMatch()) << path[0].toStdString();
    // 23 is the length of the text before the first coordinate, six blanks and the path's head
    // with its width. The 24 taken off the length is that text plus the closing parenthesis.
    const QByteArrayList numbers = path[0].mid(23, path[0].size() - 24).split(' ');
    ASSERT_EQ(numbers.size(), 8) << path[0].toStdString();
    QSet<QByteArray> points;
    for (int i = 0; i < 8; i += 2)
      points.insert(numbers[i] + " " + numbers[i + 1]);
    // A corner written twice would leave fewer than four points in the set, so equality means that
    // each corner occurs once.
    EXPECT_EQ(points, QSet<QByteArray>({"0 0", "50 0", "50 40", "0 40"})) << path[0].toStdString();
  }
  {
    // No outline: the board's box, grown by 10 mm, and a path through its own corners.
    tParts parts;
    // Layer 21 is not the dimension layer, so the board has contents but no outline.
    parts.plain = QStringLiteral("<wire x1=\"5\" y1=\"5\" x2=\"25\" y2=\"15\" width=\"0\" layer=\"21\"/>\n");
    tDsnBoard board(parts);
    // The box is taken from the board, so the expected text follows the board's own measure of its
    // contents.
    const cBox box = board.Board()->GetBoundingBox();
    const QByteArray text = board.Export().text;
    auto L = [](int32_t value) { return FormatDsnLength(value); };
    EXPECT_TRUE(text.contains("    (boundary\n      (rect pcb " + L(box.left - 10 * kMm) + " " + L(box.bottom - 10 * kMm) +
                              " " + L(box.right + 10 * kMm) + " " + L(box.top + 10 * kMm) + "))\n"));
    // The path runs through the ungrown box from bottom left to bottom right, top right and top
    // left, without returning to the first corner. Its width is twice the copper clearance here
    // too.
    EXPECT_TRUE(text.contains("      (path signal " + FormatDsnLength(2.0 * board.Rules().mdCopperDimension) + " " +
                              L(box.left) + " " + L(box.bottom) + " " + L(box.right) + " " + L(box.bottom) + " " +
                              L(box.right) + " " + L(box.top) + " " + L(box.left) + " " + L(box.top) + ")\n    )\n"))
      << text.toStdString();
  }
}

// The outline's inner contours are keepouts of every layer, grown by the outline's
// clearance as the boundary path is: the boundary alone is the outer contour, and an
// engine would route through them. The cases: the route fixture's cut-out, once as the
// dimension rectangle it is and once as four dimension wires, which the outline takes
// as an inner contour; and a milled circle, which the outline takes as a ring of points.
TEST(DsnSections, CutOutsOfTheOutlineAreKeepoutsOfEveryLayer)
{
  QFile file(QStringLiteral(KELVO_TEST_DATA_DIR "/routing/data/route.brd"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString route = QString::fromUtf8(file.readAll());
  const QString rectangle = QStringLiteral("<rectangle x1=\"32.5\" y1=\"1\" x2=\"44.5\" y2=\"13\" layer=\"20\"/>\n");
  // The two variants are made by replacing this exact line. If the fixture no longer held it, the
  // replacements would do nothing and all three cases would export the same board.
  ASSERT_TRUE(route.contains(rectangle));
  QString wires = route;
  // The wires follow the rectangle's edges end to end, so they close to the same shape as the
  // rectangle they replace.
  wires.replace(rectangle, QStringLiteral("<wire x1=\"32.5\" y1=\"1\" x2=\"44.5\" y2=\"1\" width=\"0\" layer=\"20\"/>\n"
                                          "<wire x1=\"44.5\" y1=\"1\" x2=\"44.5\" y2=\"13\" width=\"0\" layer=\"20\"/>\n"
                                          "<wire x1=\"44.5\" y1=\"13\" x2=\"32.5\" y2=\"13\" width=\"0\" layer=\"20\"/>\n"
                                          "<wire x1=\"32.5\" y1=\"13\" x2=\"32.5\" y2=\"1\" width=\"0\" layer=\"20\"/>\n"));
  QString circle = route;
  circle.replace(rectangle, QStringLiteral("<circle x=\"39\" y=\"7\" radius=\"3\" width=\"0\" layer=\"20\"/>\n"));
  struct tCase {
    const char* name;
    QString text;
    // The keepout's corners lie this far from (39, 7) in x and y (a rectangle), or at
    // this distance from it (a circle).
    double half;
    bool round;
  };
  const tCase cases[] = {
      {"the dimension rectangle", route, 6, false},
      {"four dimension wires", wires, 6, false},
      {"a dimension circle", circle, 3, true},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    tDsnBoard board(c.text);
    // A quarter of a millimetre on either side of the contour gives the keepout polygon its width
    // of 0.5.
    board.Rules().mdCopperDimension = kMm / 4;
    const QByteArray structure = Section(board.Export().text, "structure");
    // The search is limited to the structure section and to this width, so a keepout that lost the
    // clearance would not be found and the count of one below would fail.
    const QByteArrayList keepouts = LinesWith(structure, "    (keepout (polygon signal 0.5 ");
    ASSERT_EQ(keepouts.size(), 1) << structure.toStdString();
    QByteArray numbers = keepouts.front().mid(int(qstrlen("    (keepout (polygon signal 0.5 ")));
    // Takes off the two closing parentheses, of the polygon and of the keepout, so that what is
    // left splits into plain numbers.
    numbers.chop(2);
    const QByteArrayList values = numbers.split(' ');
    ASSERT_EQ(values.size() % 2, 0);
    // Two numbers make a point: a contour of wires or a rectangle needs at least four points, and
    // the circle must be divided into at least 16.
    ASSERT_GE(values.size(), c.round ? 32 : 8);
    for (int i = 0; i + 1 < values.size(); i += 2) {
      const double dx = values[i].toDouble() - 39, dy = values[i + 1].toDouble() - 7;
      if (c.round)
        EXPECT_NEAR(std::hypot(dx, dy), c.half, 0.01) << values[i].toStdString() << " " << values[i + 1].toStdString();
      else
        EXPECT_TRUE(std::abs(std::abs(dx) - c.half) < 1e-9 || std::abs(std::abs(dy) - c.half) < 1e-9);
    }
  }
}

TEST(DsnSections, KeepoutsOfTheBoardByLayer)
{
  // The numbers above 100 are user layers, whose names choose the keyword, and they apply to all
  // signal layers. A name that declares both restrictions gives the via keepout. Layers 40 and 41
  // belong to one side and are written with that side's layer name.
  const struct {
    int layer;
    const char* name;
    const char* keyword;
    const char* layerText;
  } cases[] = {
    {115, "via_restrict_layer", "via_keepout", "signal"},
    {116, "my_wire_restrict_layer", "wire_keepout", "signal"},
    {117, "wire_restrict_layer+via_restrict_layer", "via_keepout", "signal"},
    {41, "tRestrict", "wire_keepout", "\"Top\""},
    {40, "bKeepout", "place_keepout", "\"Bottom\""},
    {43, "vRestrict", "via_keepout", "signal"},
  };
  for (const auto& c : cases) {
    tParts parts;
    // The user layers are added to the document under the name being tested; the low numbers are
    // used without adding a layer.
    if (c.layer > 100)
      parts.layers = Layer(c.layer, QString::fromLatin1(c.name));
    // One shape of each kind on the layer under test, plus a hole, which lies on no layer. The
    // circle's radius of 1 appears in the file as a diameter of 2, and the curve of the polygon's
    // middle corner leaves no extra points.
    parts.plain = QStringLiteral("<wire x1=\"1\" y1=\"1\" x2=\"5\" y2=\"1\" width=\"0.2\" layer=\"%1\"/>\n"
                                 "<wire x1=\"5\" y1=\"3\" x2=\"5\" y2=\"1\" width=\"0.2\" layer=\"%1\"/>\n"
                                 "<circle x=\"10\" y=\"10\" radius=\"1\" width=\"0.3\" layer=\"%1\"/>\n"
                                 "<rectangle x1=\"1\" y1=\"2\" x2=\"3\" y2=\"4\" layer=\"%1\" rot=\"R30\"/>\n"
                                 "<polygon width=\"0.2\" layer=\"%1\">\n<vertex x=\"0\" y=\"0\"/>\n"
                                 "<vertex x=\"5\" y=\"0\" curve=\"30\"/>\n<vertex x=\"5\" y=\"5\"/>\n</polygon>\n"
                                 "<hole x=\"20\" y=\"20\" drill=\"1.5\"/>\n")
                   .arg(c.layer);
    tDsnBoard board(parts);
    const QByteArray text = board.Export().text;
    const QByteArray head = QByteArray("    (") + c.keyword;
    // The two wires chain across the layer, the second reversed; the circle's width and
    // the rectangle's rotation are not used; the polygon by its corners.
    EXPECT_EQ(LinesWith(text, QByteArray("(") + c.keyword + "("),
              QByteArrayList({head + "(path " + c.layerText + " 0 1 1 5 1  5 3))",
                              head + "(circle " + c.layerText + " 2 10 10))",
                              head + "(rect " + c.layerText + " 1 2 3 4))",
                              head + "(polygon " + c.layerText + " 0.2 0 0 5 0 5 5))"}))
      << c.layer;
    // The hole gives the same general keepout in each case, whichever layer holds the shapes. The
    // blank after the keyword in the search text leaves out the typed keepouts, whose keywords are
    // followed directly by a parenthesis.
    EXPECT_EQ(LinesWith(text, "(keepout "), QByteArrayList({"    (keepout (circle signal 1.5 20 20))"})) << c.layer;
  }
  // A user layer whose name declares nothing, and one outside 110 to 120, give none.
  for (int number : {112, 121}) {
    tParts parts;
    parts.layers = Layer(number, number == 112 ? QStringLiteral("mechanical") : QStringLiteral("via_restrict_layer"));
    parts.plain = QStringLiteral("<wire x1=\"1\" y1=\"1\" x2=\"5\" y2=\"1\" width=\"0.2\" layer=\"%1\"/>\n").arg(number);
    tDsnBoard board(parts);
    // The underscore makes one search cover the via, wire and place keepouts together.
    EXPECT_FALSE(board.Export().text.contains("_keepout")) << number;
  }
}

TEST(DsnSections, TypedClearancesOfTheRules)
{
  tDsnBoard board(tParts{});
  cDesignRules& rules = board.Rules();
  // The values are in board units: 32000 is 0.1 mm, 64000 is 0.2, 96000 is 0.3, 128000 is 0.4 and
  // 160000 is 0.5.
  rules.msWidth = 64000;
  rules.mdWireWire = 96000;
  // Equal to the wire distance, so the general clearance covers it and no typed line is expected.
  // The via to via and SMD to SMD distances below are the same case.
  rules.mdWirePad = 96000;
  rules.mdWireVia = 128000;
  // A distance of zero gives no typed clearance line, although it differs from the wire distance.
  rules.mdPadPad = 0;
  rules.mdPadVia = 160000;
  rules.mdViaVia = 96000;
  // Smaller than the wire distance and still written: a typed clearance may lower the general one
  // as well as raise it.
  rules.mdSmdPad = 32000;
  // Written even when it equals the wire distance, unlike its neighbours.
  rules.mdSmdVia = 96000;
  rules.mdSmdSmd = 96000;
  const QByteArray text = board.Export().text;
  // The whole rule is compared as one piece, so a typed line too many fails the test as surely as
  // one that is missing.
  EXPECT_TRUE(text.contains("    (rule (width 0.2)\n      (clearance 0.3)\n"
                            "      (clearance 0.4 (type wire_via))\n"
                            "      (clearance 0.5 (type pin_via))\n"
                            "      (clearance 0.1 (type smd_pin_same_net))\n"
                            "      (clearance 0.3 (type smd_via_same_net))\n"
                            "    )\n  )\n"))
    << text.toStdString();
  EXPECT_TRUE(text.contains("    (control\n      (via_at_smd on)\n    )\n"));
}

TEST(DsnSections, PlacementSidesAndAngles)
{
  tParts parts;
  parts.libraries = TwoContactPackage();
  // The board order E10, E2, E1 is neither the natural order nor its plain text counterpart, in
  // which E10 would come before E2. The mirrored element must come out on the back with its angle
  // of 90 kept.
  parts.elements = Element(QStringLiteral("E10"), QStringLiteral("20"), QStringLiteral("5"), QStringLiteral("MR90")) +
                   Element(QStringLiteral("E2"), QStringLiteral("-1.5"), QStringLiteral("2"), QStringLiteral("R22.5")) +
                   Element(QStringLiteral("E1"), QStringLiteral("0"), QStringLiteral("0"));
  tDsnBoard board(parts);
  const QByteArray text = board.Export().text;
  // Natural order, one block per element also where they share an image.
  EXPECT_EQ(Section(text, "placement"),
            QByteArray("  (placement\n    (place_control (flip_style rotate_first))\n"
                       "    (component \"PS$lib\"\n      (place \"E1\" 0 0 front 0.000000)\n    )\n"
                       "    (component \"PS$lib\"\n      (place \"E2\" -1.5 2 front 22.500000)\n    )\n"
                       "    (component \"PS$lib\"\n      (place \"E10\" 20 5 back 90.000000)\n    )\n  )\n"));
  // Unsorted, the board's own order.
  const QByteArray unsorted = board.Export({}, {}, 0).text;
  // The two comparisons together require the order E10, E2, E1 in which the elements were given,
  // so the sorting flag alone decides between the two results.
  EXPECT_LT(unsorted.indexOf("\"E10\""), unsorted.indexOf("\"E2\""));
  EXPECT_LT(unsorted.indexOf("\"E2\""), unsorted.indexOf("\"E1\""));
}

TEST(DsnSections, ImagePinLinesOfRotatedContacts)
{
  // The rotation stands between the padstack and the pin name, with different blanks for a pad and
  // an SMD. The comparison is by bytes, so the blanks count. An unrotated contact has no rotate
  // list at all.
  const struct {
    const char* rotation;
    const char* pad;
    const char* smd;
  } cases[] = {
    {"R45", "      (pin \"Round1\"(rotate 45.000000)  \"1\" -2 0)\n",
     "      (pin \"SMD_1\" (rotate 45.000000) \"2\" 2 0)\n"},
    {"", "      (pin \"Round1\" \"1\" -2 0)\n", "      (pin \"SMD_1\" \"2\" 2 0)\n"},
  };
  for (const auto& c : cases) {
    tParts parts;
    // No element is placed in this board: the images are written from the library's packages, used
    // or not.
    parts.libraries = TwoContactPackage(QString::fromLatin1(c.rotation));
    tDsnBoard board(parts);
    const QByteArray text = board.Export().text;
    EXPECT_TRUE(text.contains(QByteArray("    (image \"PS$lib\"\n") + c.pad + c.smd + "    )\n"))
      << c.rotation << "\n"
      << Section(text, "library").toStdString();
  }
}

TEST(DsnSections, ImageGeometryAndHoles)
{
  tParts parts;
  // The shapes on layers 21, 39, 41 and 43 show what an image takes from each of them. The two
  // wires on layer 41 share the point 1 0, which on a board would join them to one path.
  parts.libraries = Library(QStringLiteral(
    "<package name=\"G\">\n"
    "<wire x1=\"-1\" y1=\"-1\" x2=\"1\" y2=\"-1\" width=\"0.1\" layer=\"21\"/>\n"
    "<circle x=\"0\" y=\"0\" radius=\"0.5\" width=\"0.1\" layer=\"21\"/>\n"
    "<wire x1=\"0\" y1=\"0\" x2=\"1\" y2=\"0\" width=\"0.1\" layer=\"41\"/>\n"
    "<wire x1=\"1\" y1=\"0\" x2=\"1\" y2=\"1\" width=\"0.1\" layer=\"41\"/>\n"
    "<rectangle x1=\"-1\" y1=\"-2\" x2=\"1\" y2=\"2\" layer=\"39\"/>\n"
    "<polygon width=\"0.1\" layer=\"43\">\n<vertex x=\"0\" y=\"0\"/>\n<vertex x=\"1\" y=\"0\"/>\n"
    "<vertex x=\"1\" y=\"1\"/>\n</polygon>\n"
    "<hole x=\"3\" y=\"0\" drill=\"1\"/>\n"
    "</package>\n"));
  tDsnBoard board(parts);
  // 0.4 mm of clearance on either side enlarges the package's hole of 1 mm to the keepout of 1.8.
  board.Rules().mdCopperDimension = 128000;
  const QByteArray text = board.Export().text;
  // Outline shapes on layer 21 but no outline wires; package wires are one path each;
  // polygons start with four blanks; the hole line ends in six blanks.
  EXPECT_TRUE(text.contains("    (image \"G$lib\"\n"
                            "      (outline(circle signal 1 0 0))\n"
                            "      (place_keepout(rect \"Top\" -1 -2 1 2))\n"
                            "      (wire_keepout(path \"Top\" 0 0 0  1 0))\n"
                            "      (wire_keepout(path \"Top\" 0 1 0  1 1))\n"
                            "    (via_keepout(polygon signal 0 0 0 1 0 1 1))\n"
                            "      (keepout (circle signal 1.8 3 0))      \n"
                            "    )\n"))
    << Section(text, "library").toStdString();
}

TEST(DsnSections, VirtualPinsAsOneComponentEach)
{
  tParts parts;
  parts.nets = Signal(QStringLiteral("S"), QStringLiteral("<wire x1=\"0\" y1=\"0\" x2=\"12.7\" y2=\"3.81\" width=\"0.2\" "
                                                          "layer=\"1\"/>\n")) +
               Signal(QStringLiteral("T"), QStringLiteral("<wire x1=\"0\" y1=\"5\" x2=\"5\" y2=\"5\" width=\"0.2\" "
                                                          "layer=\"1\"/>\n"));
  tDsnBoard board(parts);
  const QByteArray plain = board.Export().text;
  // Without virtual pins the file must hold neither the helper component nor its image and
  // padstack, whose names share this beginning.
  EXPECT_FALSE(plain.contains("$Virtual"));

  VirtualPin pin;
  pin.name = QStringLiteral("V1_12.7_3.81");
  // 12.7 mm times 320000 is 4064000 units, and 3.81 mm is 1219200, the end of the wire of S. The
  // pin's name is free text to the export; the position comes from these fields.
  pin.x = 4064000;
  pin.y = 1219200;
  // The pin refers to the signal object of this board, and through it the export knows which net
  // lists the pin. The board has to live until the export is done.
  pin.signal = board.Board()->FindSignal(QStringLiteral("S"));
  const QByteArray text = board.Export({}, {pin}).text;
  EXPECT_TRUE(text.contains("    (component \"$VirtualSinglePinPackage$$VirtualLib\"\n"
                            "      (place \"V1_12.7_3.81\" 12.7 3.81 front 0.000000)\n    )\n  )\n"));
  // The image has its single pin at its origin, so the position in the place line is the pin's own
  // position and one image can serve any number of virtual pins.
  EXPECT_TRUE(text.contains("    (image \"$VirtualSinglePinPackage$$VirtualLib\"\n"
                            "      (pin \"$VirtualPadStack\" \"1\" 0 0)\n    )\n"));
  // The padstack has a small circle on both outer layers, so the pin can be reached from either
  // side.
  EXPECT_TRUE(text.contains("    (padstack \"$VirtualPadStack\"\n      (shape (circle \"Top\" 0.1 0 0))\n"
                            "      (shape (circle \"Bottom\" 0.1 0 0))\n          )\n"));
  EXPECT_TRUE(text.contains("    (net \"S\"\n      (pins \"V1_12.7_3.81\"-\"1\")\n    )\n"));
  // T has a wire but no contact, so its list of pins stays empty: the virtual pin must go to its
  // own signal and to no other.
  EXPECT_TRUE(text.contains("    (net \"T\"\n      (pins)\n    )\n"));
  // Once in the place line and once in the net's pins.
  EXPECT_EQ(text.count("V1_12.7_3.81"), 2);
}

TEST(DsnSections, NetsWithTheirPins)
{
  tParts parts;
  parts.libraries = TwoContactPackage();
  parts.elements = Element(QStringLiteral("E1"), QStringLiteral("0"), QStringLiteral("0")) +
                   Element(QStringLiteral("E2"), QStringLiteral("10"), QStringLiteral("0"));
  // The contacts of N10 name E2 before E1, so an export that sorted the pins as well as the nets
  // would be noticed.
  parts.nets = Signal(QStringLiteral("N10"), QStringLiteral("<contactref element=\"E2\" pad=\"2\"/>\n"
                                                            "<contactref element=\"E1\" pad=\"1\"/>\n")) +
               Signal(QStringLiteral("N2"), QStringLiteral("<contactref element=\"E1\" pad=\"2\"/>\n"
                                                           "<contactref element=\"E2\" pad=\"1\"/>\n")) +
               Signal(QStringLiteral("EMPTY"), QStringLiteral("<wire x1=\"0\" y1=\"5\" x2=\"5\" y2=\"5\" "
                                                              "width=\"0.2\" layer=\"16\"/>\n"));
  tDsnBoard board(parts);
  const QByteArray network = Section(board.Export().text, "network");
  // Natural order of the nets, the signal's own order of its pins.
  EXPECT_TRUE(network.startsWith("  (network\n"
                                 "    (net \"EMPTY\"\n      (pins)\n    )\n"
                                 "    (net \"N2\"\n      (pins \"E1\"-\"2\" \"E2\"-\"1\")\n    )\n"
                                 "    (net \"N10\"\n      (pins \"E2\"-\"2\" \"E1\"-\"1\")\n    )\n"))
    << network.toStdString();
}

TEST(DsnSections, DifferentialPairsWithinOneClass)
{
  // The second column says whether a pair is expected: CLK_P is in class 0, so putting CLK_N into
  // class 1 must undo the pair although the names still match.
  const struct {
    int classOfN;
    bool pair;
  } cases[] = {{0, true}, {1, false}};
  for (const auto& c : cases) {
    tParts parts;
    const QString wire = QStringLiteral("<wire x1=\"0\" y1=\"0\" x2=\"5\" y2=\"0\" width=\"0.2\" layer=\"1\"/>\n");
    // CLK_P stands first on the board, so a pair that begins with CLK_N shows that the sorted
    // order is used. DATA has no partner and must not appear in a pair.
    parts.nets = Signal(QStringLiteral("CLK_P"), wire) + Signal(QStringLiteral("CLK_N"), wire, c.classOfN) +
                 Signal(QStringLiteral("DATA"), wire);
    tDsnBoard board(parts);
    const QByteArray text = board.Export().text;
    // The pair names the net met first: with sorted names the _N one.
    EXPECT_EQ(LinesWith(text, "(pair "),
              c.pair ? QByteArrayList({"    (pair (nets \"CLK_N\" \"CLK_P\"))"}) : QByteArrayList())
      << c.classOfN;
  }
}

TEST(DsnSections, NetClassesWithRulesAndVias)
{
  tParts parts;
  const QString wire = QStringLiteral("<wire x1=\"0\" y1=\"0\" x2=\"5\" y2=\"0\" width=\"0.2\" layer=\"1\"/>\n");
  // Classes 1, 2 and 3 each get a net, class 1 two of them, with a net of class 2 between. E stays
  // in class 0, which is given no values of its own below.
  parts.nets = Signal(QStringLiteral("A"), wire, 1) + Signal(QStringLiteral("B"), wire, 2) +
               Signal(QStringLiteral("C"), wire, 1) + Signal(QStringLiteral("D"), wire, 3) +
               Signal(QStringLiteral("E"), wire, 0);
  tDsnBoard board(parts);
  cDesignRules& rules = board.Rules();
  // In mm the rules ask for a width of 0.2, a wire distance of 0.3 and a drill of 0.35, and the
  // smallest outer via ring is 0.2.
  rules.msWidth = 64000;
  rules.mdWireWire = 96000;
  rules.msDrill = 112000;
  rules.rlMinViaOuter = 64000;
  // Below the rules' width and distance.
  rules.GetNetClass(1)->SetName(QStringLiteral("thin"));
  // 0.1 mm of width and 0.05 mm of own clearance are both below the rules, so the class is written
  // with the rules' 0.2 and 0.3 instead.
  rules.GetNetClass(1)->SetWidth(32000);
  rules.GetNetClass(1)->SetClearance(1, 16000);
  // Only a drill.
  rules.GetNetClass(2)->SetName(QStringLiteral("drilled"));
  // The class's drill of 0.5 mm lies above the rules' 0.35. With no width or clearance set, the
  // class still gets a rule list, but an empty one, followed by the via it must use.
  rules.GetNetClass(2)->SetDrill(160000);
  // Above them; a clearance to another class is not its own.
  rules.GetNetClass(3)->SetName(QStringLiteral("wide\"r"));
  rules.GetNetClass(3)->SetWidth(160000);
  // The first argument is the other class: this 1 mm holds between classes 3 and 1. It must not
  // appear as the clearance of class 3, whose rule has its width of 0.5 and nothing else.
  rules.GetNetClass(3)->SetClearance(1, 320000);
  const QByteArray text = board.Export().text;
  // The via's name is built from its drill and its diameters on an outer and an inner layer.
  // 288000 is the drill of 160000 plus twice the ring of 64000; the rules then turn it into the
  // diameter for either layer.
  const QByteArray classVia = "\"Round$0.5OD" + FormatDsnLength(rules.GetViaDiameter(1, 160000, 288000, false)) +
                              "ID" + FormatDsnLength(rules.GetViaDiameter(2, 160000, 288000, false)) + "L1-16\"";
  // The text runs on to the closing line of the section, so no further class may follow. The quote
  // in the name of class 3 is replaced as in the other names.
  EXPECT_TRUE(text.contains("    (class \"thin\"\n       \"A\" \"C\"\n      (rule\n        (width 0.2)\n"
                            "        (clearance 0.3)\n      )\n    )\n"
                            "    (class \"drilled\"\n       \"B\"\n      (rule\n      )\n"
                            "      (circuit (use_via " +
                            classVia +
                            "))\n    )\n"
                            "    (class \"wide_r\"\n       \"D\"\n      (rule\n        (width 0.5)\n      )\n    )\n  )\n"))
    << Section(text, "network").toStdString();
  // A class without width, drill and own clearance is not written.
  EXPECT_FALSE(text.contains("(class \"default\""));
  // The class may refer to the via by name because the structure section lists it too, although no
  // via on the board has this size.
  EXPECT_TRUE(Section(text, "structure").contains("      " + classVia + "\n"));
}

TEST(DsnSections, WiringOfWiresAndVias)
{
  // A short dashed wire is written as protected, so the engine must leave it in place. The other
  // two styles add nothing.
  const struct {
    const char* style;
    const char* type;
  } cases[] = {{"shortdash", " (type protect)"}, {"continuous", ""}, {"longdash", ""}};
  for (const auto& c : cases) {
    tParts parts;
    // Layers 1 and 16 are copper; the wires on 19 and 21 must not be written. The via stands
    // before the last wire in the document but must come after it in the file.
    parts.nets = Signal(QStringLiteral("S"),
                        QStringLiteral("<wire x1=\"0\" y1=\"0\" x2=\"10\" y2=\"0\" width=\"0.2\" layer=\"1\" "
                                       "style=\"%1\"/>\n"
                                       "<wire x1=\"10\" y1=\"0\" x2=\"10\" y2=\"5\" width=\"0\" layer=\"19\"/>\n"
                                       "<wire x1=\"0\" y1=\"1\" x2=\"5\" y2=\"1\" width=\"0.2\" layer=\"21\"/>\n"
                                       "<via x=\"10\" y=\"0\" extent=\"1-16\" drill=\"0.4\"/>\n"
                                       "<wire x1=\"10\" y1=\"0\" x2=\"20\" y2=\"0\" width=\"0.25\" layer=\"16\"/>\n")
                          .arg(QString::fromLatin1(c.style)));
    tDsnBoard board(parts);
    const QByteArray wiring = Section(board.Export().text, "wiring");
    const oVia* via = nullptr;
    ForEachObject(board.Board()->FindSignal(QStringLiteral("S"))->GetChildren(), [&](oAny* object) {
      // Keeps the first via met: once the pointer is set, later objects leave it unchanged.
      via = via ? via : object->ToVia();
    });
    ASSERT_TRUE(via);
    const cDesignRules& rules = board.Rules();
    const int32_t diameter = via->GetDiameter(1);
    // The diameters are asked of the rules from the via's own diameter on layer 1, so the test
    // does not fix the default ring sizes. The drill of 128000 units is the 0.4 in the name.
    const QByteArray viaName = "\"Round$0.4OD" + FormatDsnLength(rules.GetViaDiameter(1, 128000, diameter, false)) +
                               "ID" + FormatDsnLength(rules.GetViaDiameter(2, 128000, diameter, false)) + "L1-16\"";
    // The copper wires one path each, then the vias; airwires and other layers not.
    EXPECT_EQ(wiring, QByteArray("  (wiring\n"
                                 "    (wire\n      (path \"Top\" 0.2 0 0  10 0) \n      (net \"S\")") +
                        c.type +
                        "\n    )\n"
                        "    (wire\n      (path \"Bottom\" 0.25 10 0  20 0) \n      (net \"S\")\n    )\n"
                        "    (via\n      " +
                        viaName + " 10 0\n      (net \"S\")\n    )\n  )\n")
      << c.style;
  }
}

TEST(DsnSections, ArcWiresAndBlindViasInTheWiring)
{
  tParts parts;
  // The blind via from layer 1 to 2 needs a stack of four copper layers; the setup names 1, 2, 15
  // and 16, and the two inner ones are added to the drawing.
  parts.layerSetup = QStringLiteral("[2:(1+(2*15)+16):15]");
  parts.layers = Layer(2, QStringLiteral("Route2")) + Layer(15, QStringLiteral("Route15"));
  parts.nets = Signal(QStringLiteral("S"),
                      QStringLiteral("<wire x1=\"1\" y1=\"0\" x2=\"0\" y2=\"1\" width=\"0.2\" layer=\"1\" curve=\"90\"/>\n"
                                     "<via x=\"0\" y=\"1\" extent=\"1-2\" drill=\"0.2\"/>\n"));
  tDsnBoard board(parts);
  const QByteArray text = board.Export().text;
  const QByteArrayList paths = LinesWith(text, "(path \"Top\" 0.2 ");
  ASSERT_EQ(paths.size(), 1);
  // Start, the eight inner points of a quarter of radius 1 mm, end.
  static const QRegularExpression arc(
    QStringLiteral("^      \\(path \"Top\" 0.2 1 0 (-?[0-9.]+ -?[0-9.]+ ){8} 0 1\\) $"));
  EXPECT_TRUE(arc.match(QString::fromLatin1(paths[0])).hasMatch()) << paths[0].toStdString();
  // The same via name can also stand in the via list and the library, so the search is limited to
  // the wiring.
  const QByteArrayList vias = LinesWith(Section(text, "wiring"), "\"Round$0.2OD");
  ASSERT_EQ(vias.size(), 1);
  // The name ends in the layers the via really spans, 1 to 2, not the full stack, and the via's
  // position follows it.
  EXPECT_TRUE(vias[0].endsWith("L1-2\" 0 1")) << vias[0].toStdString();
}

TEST(DsnSections, QuotesInNamesCannotEndAQuotedName)
{
  tParts parts;
  parts.libraries = TwoContactPackage();
  parts.elements = Element(QStringLiteral("E1"), QStringLiteral("0"), QStringLiteral("0"));
  // If its quote were written as it is, this name would end after the A and read as the second
  // net, which is really called A.
  parts.nets = Signal(QStringLiteral("A&quot;B"), QStringLiteral("<contactref element=\"E1\" pad=\"1\"/>\n"
                                                                 "<contactref element=\"E1\" pad=\"2\"/>\n"
                                                                 "<wire x1=\"-2\" y1=\"0\" x2=\"2\" y2=\"0\" "
                                                                 "width=\"0.2\" layer=\"1\"/>\n")) +
               Signal(QStringLiteral("A"), QStringLiteral("<wire x1=\"0\" y1=\"5\" x2=\"5\" y2=\"5\" width=\"0.2\" "
                                                          "layer=\"1\"/>\n"));
  tDsnBoard board(parts);
  // Makes sure that the loaded name holds a real quote; without it the rest of the test would show
  // nothing.
  ASSERT_TRUE(board.Board()->FindSignal(QStringLiteral("A\"B")));
  oElement* element = board.Board()->FindElement(QStringLiteral("E1"));
  ASSERT_TRUE(element);
  // The name is set on the loaded element and not in the document. It is an A with diaeresis, two
  // bytes in UTF-8, then a quote and a 1.
  element->SetName(QString::fromUtf8("\xc3\x84\"1"));
  const tExport exported = board.Export();
  const QByteArray& text = exported.text;
  // The net keeps one name of its own, mapped back to the signal; the element's name
  // loses only its quote and keeps its UTF-8.
  EXPECT_TRUE(text.contains("    (net \"A_B\"\n      (pins \"\xc3\x84_1\"-\"1\" \"\xc3\x84_1\"-\"2\")\n    )\n"))
    << Section(text, "network").toStdString();
  EXPECT_TRUE(text.contains("      (place \"\xc3\x84_1\" 0 0 front 0.000000)\n"));
  // The map leads from the name in the file to the signal's own name, the direction needed to
  // bring a result back to the board.
  EXPECT_EQ(exported.names.at("A_B"), QByteArray("A\"B"));
  // The search text stops after the A, so it finds the lines of both nets, and both must still be
  // there under separate names.
  EXPECT_EQ(LinesWith(Section(text, "wiring"), "(net \"A"),
            QByteArrayList({"      (net \"A\")", "      (net \"A_B\")"}));
  EXPECT_FALSE(text.contains("A\"B"));
}

// Names that sanitise alike, or that differ only in letter case, stay apart: a name that
// sanitising leaves alone keeps it, the others take a count, the name map records what
// changed, and every net, image and layer of the file maps back to its own object.
TEST(DsnSections, NamesThatSanitiseAlikeStayApart)
{
  tParts parts;
  // The parentheses of the first package are replaced by underscores, which makes its name equal
  // to the second's. The package whose name needs no change comes second, so the order of the
  // library must not decide who keeps it.
  parts.libraries = Library(QStringLiteral("<package name=\"R0805(A)\">\n<smd name=\"1\" x=\"0\" y=\"0\" dx=\"1\" "
                                           "dy=\"1\" layer=\"1\"/>\n</package>\n"
                                           "<package name=\"R0805_A_\">\n<smd name=\"1\" x=\"0\" y=\"0\" dx=\"1\" "
                                           "dy=\"1\" layer=\"1\"/>\n</package>\n"));
  parts.elements = QStringLiteral("<element name=\"E1\" library=\"lib\" package=\"R0805(A)\" value=\"\" x=\"0\" "
                                  "y=\"0\"/>\n<element name=\"E2\" library=\"lib\" package=\"R0805_A_\" value=\"\" "
                                  "x=\"5\" y=\"0\"/>\n");
  parts.nets = Signal(QStringLiteral("A(1)"), QStringLiteral("<contactref element=\"E1\" pad=\"1\"/>\n")) +
               Signal(QStringLiteral("A_1_"), QStringLiteral("<contactref element=\"E2\" pad=\"1\"/>\n")) +
               Signal(QStringLiteral("CLK_P"), QString()) + Signal(QStringLiteral("LCLKP"), QString()) +
               Signal(QStringLiteral("TOP__1_"), QString());
  // Layer 2 has to be part of the layer setup to be written as a signal layer in the structure
  // section.
  parts.layerSetup = QStringLiteral("(1*2*16)");
  tDsnBoard board(parts);
  // The blank and the parentheses become underscores, giving Top__1_. That differs from the signal
  // TOP__1_ in letter case alone, so the layer must take a count.
  board.Drawing()->FindLayer(2)->SetName(QStringLiteral("Top (1)"));
  // A board file's names are read in upper case; a signal renamed later is not.
  board.Board()->FindSignal(QStringLiteral("LCLKP"))->SetName(QStringLiteral("clk_p"));
  const tExport exported = board.Export();
  const QByteArray& text = exported.text;
  struct tName {
    const char* exported;
    const char* original;
  };
  // A(1) finds A_1_ taken and gets the count 2, which makes A_1__2. In the same way clk_p gives
  // way to CLK_P, although the two differ only in case.
  const tName nets[] = {{"A_1_", "A_1_"}, {"A_1__2", "A(1)"}, {"CLK_P", "CLK_P"},
                        {"clk_p_2", "clk_p"}, {"TOP__1_", "TOP__1_"}};
  const QByteArray network = Section(text, "network");
  for (const tName& net : nets) {
    SCOPED_TRACE(net.original);
    EXPECT_TRUE(network.contains("(net \"" + QByteArray(net.exported) + "\"\n")) << network.toStdString();
    const auto found = exported.names.find(net.exported);
    // A name that is not in the map was written unchanged and stands for itself, so looking it up
    // needs this fallback.
    const QByteArray back = found == exported.names.end() ? QByteArray(net.exported) : found->second;
    EXPECT_EQ(back.toStdString(), net.original);
  }
  // With the five names found above, the count rules out a sixth net or one written twice.
  EXPECT_EQ(LinesWith(network, "(net \"").size(), std::size(nets));
  // The two images, and the components placed with them.
  EXPECT_TRUE(text.contains("    (image \"R0805_A_$lib\"\n"));
  EXPECT_TRUE(text.contains("    (image \"R0805_A__2$lib\"\n"));
  // The map holds the package's name alone; the library's name joined to it in the image line is
  // not part of the key.
  EXPECT_EQ(exported.names.at("R0805_A__2"), QByteArray("R0805(A)"));
  // E1 uses the package with the parentheses, so its component must carry the counted name. A swap
  // of the two images would place the wrong package without any name missing.
  EXPECT_TRUE(text.contains("(component \"R0805_A__2$lib\"\n      (place \"E1\" "));
  EXPECT_TRUE(text.contains("(component \"R0805_A_$lib\"\n      (place \"E2\" "));
  // The layer Top (1) does not take the signal's name.
  EXPECT_TRUE(text.contains("    (layer \"Top__1__2\" (type signal))\n")) << Section(text, "structure").toStdString();
  EXPECT_EQ(exported.names.at("Top__1__2"), QByteArray("Top (1)"));
}
