// The DSN export's text conventions, layer setup, padstack registry and wire table.
#include "export_dsn_fixture.h"

#include "model/o_signal.h"
#include "model/o_via.h"
#include "model/o_wire.h"
#include "settings.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>

using namespace DsnFixture;

namespace {

// Coordinates come in millimetres and the curve in degrees, positive for counter-clockwise. They
// are rounded, not cut, to whole units: 1.03 times 320000 may land a hair under 329600, and
// truncating it would move the end by one unit. The caller owns the wire and has to keep it alive
// until the paths are written, because the exporter is handed only the bare pointer.
std::unique_ptr<oWire> Wire(double x1, double y1, double x2, double y2, double curve = 0, int layer = 1)
{
  auto wire = std::make_unique<oWire>();
  wire->SetWithCurve(int32_t(std::lround(x1 * kMm)), int32_t(std::lround(y1 * kMm)), int32_t(std::lround(x2 * kMm)),
                     int32_t(std::lround(y2 * kMm)), 0, layer, 0, curve, true);
  return wire;
}

// The numbers of a path line as millimetres.
std::vector<double> Numbers(const QByteArray& line)
{
  std::vector<double> numbers;
  // Takes an optional minus, digits and an optional fraction, but no exponent. It would also pick
  // up digits inside a quoted name, so the text passed in should hold coordinates only. Static, so
  // the pattern is compiled once.
  static const QRegularExpression number(QStringLiteral("-?\\d+(\\.\\d+)?"));
  for (auto it = number.globalMatch(QString::fromLatin1(line)); it.hasNext();)
    numbers.push_back(it.next().captured().toDouble());
  return numbers;
}

// The quoted name of a round through via as the padstack section names it.
QByteArray ViaName(const cDesignRules& rules, int32_t diameter, int32_t drill)
{
  // Mind the argument order: this helper takes the diameter first, GetViaDiameter the drill first.
  // Kind 1 gives the outer diameter and kind 2 the inner one, so the name carries what the rules
  // make of the diameter and not the value passed in. A drill of 112000 units starts the name as
  // Round$0.35OD. The quotes are included here, while MakeViaPadstackName returns the name without
  // them.
  return "\"Round$" + FormatDsnLength(drill) + "OD" + FormatDsnLength(rules.GetViaDiameter(1, drill, diameter, false)) +
         "ID" + FormatDsnLength(rules.GetViaDiameter(2, drill, diameter, false)) + "L1-16\"";
}

// The layer lines of the inner layers 2 and 15, which a new board drawing lacks.
QString InnerLayers()
{
  // The names Route2 and Route15 are what the shape expectations of the blind via and pad shape
  // tests look for, so a rename here has to be carried over there.
  return QStringLiteral("<layer number=\"2\" name=\"Route2\" color=\"1\" fill=\"1\" visible=\"yes\" active=\"yes\"/>\n"
                        "<layer number=\"15\" name=\"Route15\" color=\"1\" fill=\"1\" visible=\"yes\" "
                        "active=\"yes\"/>\n");
}

// An exporter over a board whose steps before the text have run.
struct tPrepared {
  // The order of the members matters: the exporter is built from the board and keeps the address
  // of the map, so both have to exist before it and outlive it. For the same reason an instance
  // should stay where it was built; a copied exporter would still write into the map of the first
  // one.
  tDsnBoard board;
  tDsnNameMap names;
  cDsnExport exporter;
  explicit tPrepared(const tParts& parts, const std::function<void(cDesignRules&)>& rules = {})
    : tPrepared(BoardText(parts), rules)
  {
  }
  // Takes finished board text, for tests that edit the text before it is loaded; the other
  // constructor ends up here as well.
  explicit tPrepared(const QString& text, const std::function<void(cDesignRules&)>& rules = {})
    : board(text), exporter(board.Board(), QString(), 1, &names, {}, {})
  {
    // The default is an empty std::function, and calling that would throw. The rules are changed
    // ahead of CopyDesignRules so that the exporter picks the changes up.
    if (rules)
      rules(board.Rules());
    // The three steps build on each other: the setup is parsed from the rules, and only then are
    // there setup layers to name.
    exporter.CopyDesignRules();
    exporter.ParseLayerSetup();
    exporter.NameSetupLayers();
  }
};

} // namespace

// ---------------------------------------------------------------------------------------
// Text conventions

TEST(DsnText, LengthsAreExactMillimetres)
{
  // One millimetre is 320000 units, so one unit is 0.000003125 mm and 330000 units are 330000 /
  // 320000 = 1.03125 mm. The decimals are written in full and without trailing zeros. INT_MIN is
  // in the table because its magnitude does not fit an int32_t, so code that simply negates it
  // fails here.
  const struct {
    int32_t units;
    const char* text;
  } cases[] = {{0, "0"},
               {1, "0.000003125"},
               {-160000, "-0.5"},
               {320000, "1"},
               {330000, "1.03125"},
               {3200000, "10"},
               {INT_MIN, "-6710.8864"},
               {INT_MAX, "6710.886396875"}};
  for (const auto& c : cases)
    EXPECT_EQ(FormatDsnLength(c.units), QByteArray(c.text)) << c.units;
  // Computed lengths are whole units first, truncated toward zero.
  EXPECT_EQ(FormatDsnLength(1.9), QByteArray("0.000003125"));
  // Rounding down instead of toward zero would give minus two units, -0.00000625.
  EXPECT_EQ(FormatDsnLength(-1.9), QByteArray("-0.000003125"));
  // A length beyond the int32_t range is held at INT_MAX; it does not wrap around to some other
  // length.
  EXPECT_EQ(FormatDsnLength(1e12), QByteArray("6710.886396875"));
  // Angles have six fixed decimals, unlike lengths, which drop their trailing zeros.
  EXPECT_EQ(FormatDsnAngle(90), QByteArray("90.000000"));
  EXPECT_EQ(FormatDsnAngle(22.5), QByteArray("22.500000"));
  EXPECT_EQ(FormatDsnInteger(-16), QByteArray("-16"));
}

TEST(DsnText, ExportedNamesAndTheirMap)
{
  // The last column tells whether the name changed on export. In "Top (1)" the blank and both
  // brackets each become one underscore, which gives Top__1_.
  const struct {
    QString name;
    const char* exported;
    bool mapped;
  } cases[] = {
    {QStringLiteral("Top (1)"), "Top__1_", true},
    // Both bytes of a two-byte character.
    {QString::fromUtf8("R\xc3\xa4"), "R__", true},
    // A quote would end the quoted name early.
    {QStringLiteral("A\"B"), "A_B", true},
    {QStringLiteral("GND!"), "GND!", false},
  };
  // Each case gets a map and an exporter of its own, so the map can be compared as a whole and
  // entries of earlier names don't show up in it. Naming works without a board, hence the nullptr.
  for (const auto& c : cases) {
    tDsnNameMap names;
    cDsnExport exporter(nullptr, QString(), 1, &names, {}, {});
    EXPECT_EQ(exporter.ExportName(c.name), QByteArray(c.exported)) << c.name.toStdString();
    const tDsnNameMap expected =
      c.mapped ? tDsnNameMap{{QByteArray(c.exported), c.name.toUtf8()}} : tDsnNameMap{};
    // The map leads from the exported name back to the original UTF-8 bytes. A name that passes
    // unchanged, such as GND!, leaves no entry.
    EXPECT_EQ(names, expected) << c.name.toStdString();
  }
  // Names the file quotes as they are lose only the quote, and keep their UTF-8.
  EXPECT_EQ(MakeDsnQuotedName(QStringLiteral("R\"1 (x)")), QByteArray("R_1 (x)"));
  // The same two-byte letters that ExportName turns into two underscores pass through here
  // untouched.
  EXPECT_EQ(MakeDsnQuotedName(QString::fromUtf8("\xc3\x84")), QByteArray("\xc3\x84"));
}

// ---------------------------------------------------------------------------------------
// Layer setup

TEST(DsnLayerSetup, LayersAndViaSpansInTheirOrder)
{
  // The spans are compared in order. In the second setup the inner groups 2-3 and 14-15 come
  // before the group 1-16 that encloses them, as their brackets close first. The prefix "[2:" then
  // adds 1-2 and the suffix ":15]" adds 15-16, each reaching from the outer layer to the number
  // given. A single layer has nothing to connect and yields no span.
  const struct {
    const char* setup;
    std::vector<int> layers;
    std::vector<std::pair<int, int>> spans;
  } cases[] = {
    {"(1*16)", {1, 16}, {{1, 16}}},
    {"[2:(1+(2*3)+(14*15)+16):15]", {1, 2, 3, 14, 15, 16}, {{2, 3}, {14, 15}, {1, 16}, {1, 2}, {15, 16}}},
    // A group closed that was never opened is passed over.
    {")(1*16)", {1, 16}, {{1, 16}}},
    {"1", {1}, {}},
  };
  for (const auto& c : cases) {
    tParts parts;
    parts.layerSetup = QString::fromLatin1(c.setup);
    tPrepared prepared(parts);
    EXPECT_EQ(prepared.exporter.GetSetupLayers(), c.layers) << c.setup;
    EXPECT_EQ(prepared.exporter.GetViaPadstackSpans(), c.spans) << c.setup;
  }
}

// A setup layer that the drawing's layer list lacks is named by its number, or by its
// number and a count where a name of the board has that already: the file names every
// layer, also in the via padstacks' shapes, and the reader finds each one again.
TEST(DsnLayerSetup, SetupLayerTheDrawingLacksIsNamedByItsNumber)
{
  struct tCase {
    const char* signal;
    const char* name;
  };
  // The second case has a signal that is itself called 3, so the plain number is taken and the
  // layer becomes 3_2.
  const tCase cases[] = {{"N1", "3"}, {"3", "3_2"}};
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.signal);
    tParts parts;
    parts.layerSetup = QStringLiteral("(1*3*16)");
    parts.nets = QStringLiteral("<signal name=\"%1\">\n</signal>\n").arg(QLatin1String(c.signal));
    QString text = BoardText(parts);
    // Takes the line of layer 3 out of the drawing while the setup still uses that layer. The
    // assertion on FindLayer below guards this step: if the pattern missed the line, the layer
    // would keep its listed name and the test would check nothing of interest.
    text.remove(QRegularExpression(QStringLiteral("<layer number=\"3\"[^>]*>\n")));
    tPrepared prepared(text);
    ASSERT_FALSE(prepared.board.Drawing()->FindLayer(3));
    const QByteArray quoted = '"' + QByteArray(c.name) + '"';
    // GetLayerName returns the name with its quotes, ready to be put into the text.
    EXPECT_EQ(prepared.exporter.GetLayerName(3), quoted);
    EXPECT_TRUE(prepared.exporter.WriteStructure().startsWith("  (structure\n    (layer \"Top\" (type signal))\n"
                                                               "    (layer " +
                                                               quoted + " (type signal))\n"
                                                                        "    (layer \"Bottom\" (type signal))\n"));
    // Reading undoes both forms: "3" and "3_2" each lead back to layer 3, the count being dropped.
    EXPECT_EQ(ReadUnnamedDsnLayer(c.name), 3);
    // The whole file, read back by the test reader, which names every fault.
    const tExport exported = prepared.board.Export();
    // An empty layer name would show up as two blanks after the keyword, which is what these two
    // searches look for.
    EXPECT_FALSE(exported.text.contains("(layer  ")) << exported.text.toStdString();
    EXPECT_FALSE(exported.text.contains("(circle  ")) << exported.text.toStdString();
    EXPECT_TRUE(exported.text.contains("(circle " + quoted + " ")) << exported.text.toStdString();
    EXPECT_TRUE(exported.text.contains("(net \"" + QByteArray(c.signal) + "\"")) << "the signal keeps its own name";
  }
  // Zero stands for "not such a name", so it can't be a layer number either. Refused are an empty
  // or ordinary name, numbers outside the layers such as 17 and 1234, and a number with a
  // malformed tail: the underscore needs digits on both sides.
  for (const char* other : {"", "Top", "3x", "3_", "_3", "17", "0", "3_x", "1234"})
    EXPECT_EQ(ReadUnnamedDsnLayer(other), 0) << other;
}

// The route fixture lists layers 1 and 16 only; a setup of four layers leaves the two
// inner ones to their numbers, one name each, in the structure and in every via
// padstack's shapes.
TEST(DsnLayerSetup, TwoInnerSetupLayersTheRouteBoardLacksGetANameEach)
{
  QFile file(QStringLiteral(KELVO_TEST_DATA_DIR "/routing/data/route.brd"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QString text = QString::fromUtf8(file.readAll());
  const QString setup = QStringLiteral("<param name=\"layerSetup\" value=\"(1*16)\"/>");
  // QString::replace does nothing when the text is absent, so without this check a changed fixture
  // would be exported with its old two-layer setup.
  ASSERT_TRUE(text.contains(setup));
  text.replace(setup, QStringLiteral("<param name=\"layerSetup\" value=\"(1+2*15+16)\"/>"));
  tDsnBoard board(text);
  ASSERT_TRUE(board.Board());
  // Both layers have to be absent from the drawing, or the export would use their listed names and
  // not their numbers.
  ASSERT_FALSE(board.Drawing()->FindLayer(2));
  ASSERT_FALSE(board.Drawing()->FindLayer(15));
  const tExport exported = board.Export();
  // Cut at the start of the structure section so that startsWith pins the first layer line too,
  // and with it the order 1, 2, 15, 16 with nothing in between.
  const QByteArray structure = exported.text.mid(exported.text.indexOf("  (structure\n"));
  EXPECT_TRUE(structure.startsWith("  (structure\n    (layer \"Top\" (type signal))\n"
                                   "    (layer \"2\" (type signal))\n    (layer \"15\" (type signal))\n"
                                   "    (layer \"Bottom\" (type signal))\n"))
    << structure.left(300).toStdString();
  EXPECT_FALSE(exported.text.contains("(layer  ")) << exported.text.toStdString();
  EXPECT_FALSE(exported.text.contains("(circle  ")) << exported.text.toStdString();
  EXPECT_TRUE(exported.text.contains("(circle \"2\" ")) << exported.text.toStdString();
  EXPECT_TRUE(exported.text.contains("(circle \"15\" ")) << exported.text.toStdString();
}

TEST(DsnLayerSetup, SetupLayersCarryTheirExportedNames)
{
  tParts parts;
  parts.layerSetup = QStringLiteral("(1*2*16)");
  tPrepared prepared(parts, [](cDesignRules&) {});
  // The constructor has already named the setup layers, so after this rename NameSetupLayers has
  // to run once more; the exporter would otherwise still hold the earlier name.
  prepared.board.Drawing()->FindLayer(2)->SetName(QStringLiteral("Inner (2)"));
  prepared.exporter.NameSetupLayers();
  EXPECT_EQ(prepared.exporter.GetLayerName(1), QByteArray("\"Top\""));
  EXPECT_EQ(prepared.exporter.GetLayerName(2), QByteArray("\"Inner__2_\""));
  // The map's key is the bare exported name, without the quotes GetLayerName puts round it. A
  // missing entry makes at() throw, which fails the test as well.
  EXPECT_EQ(prepared.names.at("Inner__2_"), QByteArray("Inner (2)"));
  // Not in the setup.
  EXPECT_EQ(prepared.exporter.GetLayerName(5), QByteArray("signal"));
}

// ---------------------------------------------------------------------------------------
// Padstack registry

TEST(DsnPadstacks, PadNamesCountPerShapeAndRepeatForEqualKeys)
{
  // Shape 1 is round, 0 square and 2 octagon, and each shape has its own counter: Square1 follows
  // Round1, and the next round pad is Round2. The drill is part of the key, so 128000 and 160000
  // units at the same diameter give two padstacks. Asking again for an equal key returns the name
  // already given and uses up no number.
  tDsnNameMap names;
  cDsnExport exporter(nullptr, QString(), 1, &names, {}, {});
  EXPECT_EQ(exporter.GetPadPadstack(1, kMm, 128000, 0), QByteArray("\"Round1\""));
  EXPECT_EQ(exporter.GetPadPadstack(0, kMm, 128000, 0), QByteArray("\"Square1\""));
  EXPECT_EQ(exporter.GetPadPadstack(1, kMm, 160000, 0), QByteArray("\"Round2\""));
  EXPECT_EQ(exporter.GetPadPadstack(1, kMm, 128000, 0), QByteArray("\"Round1\""));
  EXPECT_EQ(exporter.GetPadPadstack(2, kMm, 128000, 0), QByteArray("\"Octagon1\""));
  // For SMDs the layer is part of the key: the same square of 1 mm is SMD_1 on layer 16 and SMD_2
  // on layer 1.
  EXPECT_EQ(exporter.GetSmdPadstack(0, kMm, kMm, 16), QByteArray("\"SMD_1\""));
  EXPECT_EQ(exporter.GetSmdPadstack(0, kMm, kMm, 1), QByteArray("\"SMD_2\""));
  EXPECT_EQ(exporter.GetSmdPadstack(0, kMm, kMm, 16), QByteArray("\"SMD_1\""));
}

TEST(DsnPadstacks, BoardPadsInPreparationOrder)
{
  tParts parts;
  // Pads 1 and 10 have the same shape and diameter and differ only in the drill, 0.4 against 0.5
  // mm, so they have to end up as Round1 and Round2.
  parts.libraries = Library(QStringLiteral("<package name=\"P\">\n"
                                           "<pad name=\"1\" x=\"0\" y=\"0\" drill=\"0.4\" diameter=\"1.2\"/>\n"
                                           "<pad name=\"2\" x=\"2\" y=\"0\" drill=\"0.4\" diameter=\"1.2\" "
                                           "shape=\"square\"/>\n"
                                           "<pad name=\"10\" x=\"4\" y=\"0\" drill=\"0.5\" diameter=\"1.2\"/>\n"
                                           "<smd name=\"S\" x=\"6\" y=\"0\" dx=\"1\" dy=\"0.5\" layer=\"16\"/>\n"
                                           "</package>\n"));
  tDsnBoard board(parts);
  const QByteArray text = board.Export().text;
  // The via padstacks come first; then the SMDs and the pads, each in registration order.
  QByteArrayList padstacks = LinesWith(text, "(padstack \"");
  // Via padstack names carry a dollar sign, as in Round$0.3OD, and the pad and SMD names expected
  // here don't, so dropping the lines that have one leaves the pads and SMDs.
  padstacks.erase(std::remove_if(padstacks.begin(), padstacks.end(),
                                 [](const QByteArray& line) { return line.contains("$"); }),
                  padstacks.end());
  EXPECT_EQ(padstacks, QByteArrayList({"    (padstack \"SMD_1\"", "    (padstack \"Round1\"",
                                       "    (padstack \"Square1\"", "    (padstack \"Round2\""}));
  // The image lists its pins the other way round from the padstack section: the pads first, in
  // package order, then the SMD.
  const QByteArrayList pins = LinesWith(text, "(pin ");
  EXPECT_EQ(pins, QByteArrayList({"      (pin \"Round1\" \"1\" 0 0)", "      (pin \"Square1\" \"2\" 2 0)",
                                  "      (pin \"Round2\" \"10\" 4 0)", "      (pin \"SMD_1\" \"S\" 6 0)"}));
  // The SMD lies on the bottom, whatever its number.
  EXPECT_TRUE(text.contains("    (padstack \"SMD_1\"\n      (shape (rect \"Bottom\" -0.5 -0.25 0.5 0.25))\n"));
}

TEST(DsnPadstacks, LongAndOffsetPadsTakeTheRulesElongations)
{
  // The pad is 1 mm wide and drawn as a path with a round aperture of that width, so the path
  // length is only what the elongation adds. At 100 percent the long pad runs from -0.5 to 0.5, at
  // 70 percent from -0.35 to 0.35. The offset pad starts at the drill and grows to one side: 1 mm
  // at 100 percent, 0.9 mm at 90.
  const struct {
    int elongationLong, elongationOffset;
    const char *oblongPath, *offsetPath;
  } cases[] = {
    {100, 100, "(path \"Top\" 1 -0.5 0 0.5 0 (aperture_type round))",
     "(path \"Top\" 1 0 0 1 0 (aperture_type round))"},
    {70, 90, "(path \"Top\" 1 -0.35 0 0.35 0 (aperture_type round))",
     "(path \"Top\" 1 0 0 0.9 0 (aperture_type round))"},
  };
  for (const auto& c : cases) {
    tParts parts;
    parts.libraries = Library(QStringLiteral("<package name=\"P\">\n"
                                             "<pad name=\"1\" x=\"0\" y=\"0\" drill=\"0.3\" diameter=\"1\" "
                                             "shape=\"long\"/>\n"
                                             "<pad name=\"2\" x=\"3\" y=\"0\" drill=\"0.3\" diameter=\"1\" "
                                             "shape=\"offset\"/>\n</package>\n"));
    tDsnBoard board(parts);
    // Set on the board's own rules before Export, which reads them from there. The two values
    // differ in the second case so that a mix-up of the two would be noticed.
    board.Rules().psElongationLong = uint8_t(c.elongationLong);
    board.Rules().psElongationOffset = uint8_t(c.elongationOffset);
    const QByteArray text = board.Export().text;
    const int oblong = text.indexOf("    (padstack \"Oblong1\"\n");
    const int offset = text.indexOf("    (padstack \"Offset1\"\n");
    ASSERT_GE(oblong, 0) << c.elongationLong;
    ASSERT_GE(offset, 0) << c.elongationOffset;
    const QByteArray bottom = QByteArray(c.oblongPath).replace("\"Top\"", "\"Bottom\"");
    // Compares everything from Oblong1 up to the start of Offset1, so a third shape or a padstack
    // slipped in between would fail too. This relies on Oblong1 being registered first.
    EXPECT_EQ(text.mid(oblong, offset - oblong), QByteArray("    (padstack \"Oblong1\"\n      (shape ") + c.oblongPath +
                                                   ")\n      (shape " + bottom + ")\n          )\n");
    EXPECT_TRUE(text.mid(offset).startsWith(QByteArray("    (padstack \"Offset1\"\n      (shape ") + c.offsetPath))
      << c.elongationOffset;
  }
}

TEST(DsnPadstacks, ImagePinTakesTheLargerShapeOfBothSides)
{
  // The rules make every bottom pad an octagon: the preparation registered the pad as
  // round, its image pin asks for the octagon; both padstacks are written.
  tParts parts;
  parts.libraries = Library(QStringLiteral("<package name=\"P\">\n<pad name=\"1\" x=\"0\" y=\"0\" drill=\"0.4\" "
                                           "diameter=\"1.2\"/>\n</package>\n"));
  tDsnBoard board(parts);
  // The value 2 is the same octagon code that GetPadPadstack takes. Only the bottom is changed, so
  // the two sides of the pad now differ while the pin can name just one padstack.
  board.Rules().psBottom = 2;
  const QByteArray text = board.Export().text;
  EXPECT_EQ(LinesWith(text, "(pin "), QByteArrayList({"      (pin \"Octagon1\" \"1\" 0 0)"}));
  EXPECT_TRUE(text.contains("    (padstack \"Round1\"\n")) << text.toStdString();
  EXPECT_TRUE(text.contains("    (padstack \"Octagon1\"\n")) << text.toStdString();
}

TEST(DsnPadstacks, ViaNamesAndTheViaList)
{
  tParts parts;
  // In units this via has a drill of 96000, which is below the minimum of 112000 set next.
  parts.nets = QStringLiteral("<signal name=\"S\">\n<via x=\"5\" y=\"5\" extent=\"1-16\" drill=\"0.3\" "
                                 "diameter=\"0.7\"/>\n</signal>\n");
  tDsnBoard board(parts);
  cDesignRules& rules = board.Rules();
  // 112000 units are a drill of 0.35 mm, 64000 a ring of 0.2 mm.
  rules.msDrill = 112000;
  rules.rlMinViaOuter = 64000;
  // The drawing's own via values: round, 0.7 mm over a drill of 0.4 mm.
  cDrawingSettings& settings = board.Drawing()->GetSettings();
  settings.viaShape = 1;
  ASSERT_TRUE(settings.viaDrill.Add(128000, false));
  // A ring of 64000 on both sides of the 128000 drill gives 256000 units, 0.8 mm. Add has to
  // succeed, otherwise the drawing's via expected further down would be a different one.
  ASSERT_TRUE(settings.viaDiameter.Add(2 * 64000 + 128000, false));
  // Class 1 asks for the same via; class 2 for a drill below the rules' minimum.
  rules.GetNetClass(1)->SetName(QStringLiteral("same"));
  rules.GetNetClass(1)->SetDrill(128000);
  rules.GetNetClass(2)->SetName(QStringLiteral("small"));
  // 64000 units are less than the 112000 of msDrill, so the via of this class is expected with a
  // drill of 0.35 mm.
  rules.GetNetClass(2)->SetDrill(64000);
  const int32_t outer = rules.GetViaDiameter(1, 112000, 224000, false);
  const int32_t inner = rules.GetViaDiameter(2, 112000, 224000, false);
  const QByteArray expected = "Round$0.35OD" + FormatDsnLength(outer) + "ID" + FormatDsnLength(inner) + "L1-16";
  {
    tDsnNameMap names;
    cDsnExport exporter(board.Board(), QString(), 1, &names, {}, {});
    // The diameters in a via name come out of the rules, so they have to be copied before the
    // first name is made.
    exporter.CopyDesignRules();
    EXPECT_EQ(exporter.MakeViaPadstackName(1, 224000, 112000, 1, 16), expected);
    // The own diameter is no part of the name.
    EXPECT_EQ(exporter.MakeViaPadstackName(1, 100, 112000, 1, 16), exporter.MakeViaPadstackName(1, 0, 112000, 1, 16));
    // Only the nine characters up to the first digit of the drill are compared; the point is that
    // shape 2 changes the prefix.
    EXPECT_EQ(exporter.MakeViaPadstackName(2, 224000, 112000, 2, 15).left(9), QByteArray("Octagon$0"));
  }
  const QByteArray text = board.Export().text;
  // A via placed in the wiring starts with the same line, so this relies on the list in the
  // structure section being the first match. The cut ends at the list's closing bracket.
  const int list = text.indexOf("    (via\n");
  const QByteArray viaList = text.mid(list, text.indexOf("    )\n", list) - list);
  // The setup span (also the class via of class 2, whose drill is raised to the rules'
  // minimum), the signal's via and the drawing's via (also the class via of class 1):
  // equal keys are listed once.
  const QByteArray drawingVia = ViaName(rules, 256000, 128000);
  // The raised drill plus a ring on both sides: 112000 + 2 * 64000 = 240000 units, 0.75 mm.
  const QByteArray smallVia = ViaName(rules, 2 * 64000 + 112000, 112000);
  const oVia* via = board.Board()->FindSignal(QStringLiteral("S"))->GetChildren().First()->ToVia();
  ASSERT_TRUE(via);
  // Unlike the class drill, the drill of a via that exists on the board is not raised: the name is
  // expected with its own 96000 units, 0.3 mm.
  const QByteArray signalVia = ViaName(rules, via->GetDiameter(1), 96000);
  EXPECT_EQ(LinesWith(viaList, "\""),
            QByteArrayList({"      " + smallVia, "      " + signalVia, "      " + drawingVia}));
  // Each class circuit names its via exactly as the list does. Were the two names built
  // differently, a class would refer to a padstack that the list lacks.
  EXPECT_TRUE(text.contains("      (circuit (use_via " + drawingVia + "))\n"));
  EXPECT_TRUE(text.contains("      (circuit (use_via " + smallVia + "))\n"));
}

TEST(DsnPadstacks, BlindViaShapesByPositionInTheSetup)
{
  tParts parts;
  // The prefix "[2:" is what allows the blind span from layer 1 to layer 2 that the signal's via
  // uses.
  parts.layerSetup = QStringLiteral("[2:(1+(2*15)+16):15]");
  parts.layers = InnerLayers();
  parts.nets = QStringLiteral("<signal name=\"S\">\n<via x=\"5\" y=\"5\" extent=\"1-2\" drill=\"0.3\"/>\n</signal>\n");
  tDsnBoard board(parts);
  const QByteArray text = board.Export().text;
  // The via is given without a diameter, so the expected sizes are taken from the loaded object
  // and passed through the rules, with 96000 units for the 0.3 mm drill.
  const oVia* via = board.Board()->GetSignals().First()->ToSignal()->GetChildren().First()->ToVia();
  ASSERT_TRUE(via);
  const cDesignRules& rules = board.Rules();
  const int32_t diameter = via->GetDiameter(1);
  const QByteArray name = "Round$0.3OD" + FormatDsnLength(rules.GetViaDiameter(1, 96000, diameter, false)) + "ID" +
                          FormatDsnLength(rules.GetViaDiameter(2, 96000, diameter, false)) + "L1-2";
  // The outer shape on the first setup layer, the inner diameter on layer 2.
  EXPECT_TRUE(text.contains("    (padstack \"" + name + "\"\n      (shape (circle \"Top\" " +
                            FormatDsnLength(rules.GetViaDiameter(1, 96000, diameter, false)) +
                            " 0 0))\n      (shape (circle \"Route2\" " +
                            FormatDsnLength(rules.GetViaDiameter(2, 96000, diameter, false)) + " 0 0))\n          )\n"))
    << text.toStdString();
  // The placed via refers to the padstack by the same name, followed by its position in
  // millimetres and its net.
  EXPECT_TRUE(text.contains("    (via\n      \"" + name + "\" 5 5\n      (net \"S\")\n    )\n"));
}

TEST(DsnPadstacks, PadShapesPerSetupLayer)
{
  // The pad is square, but only on the first and last layer of the setup; inner layers get a
  // circle. With a setup of one layer there is a single shape and no bottom.
  const struct {
    const char* setup;
    QByteArrayList shapes;
  } cases[] = {
    {"(1*16)", {"(rect \"Top\"", "(rect \"Bottom\""}},
    {"1", {"(rect \"Top\""}},
    {"(1*2*15*16)", {"(rect \"Top\"", "(circle \"Route2\"", "(circle \"Route15\"", "(rect \"Bottom\""}},
  };
  for (const auto& c : cases) {
    tParts parts;
    parts.libraries = Library(QStringLiteral("<package name=\"P\">\n<pad name=\"1\" x=\"0\" y=\"0\" drill=\"0.4\" "
                                             "shape=\"square\"/>\n</package>\n"));
    parts.layers = InnerLayers();
    tDsnBoard board(parts);
    // The setup is replaced on the loaded rules and not in the board text, and it has to happen
    // before Export.
    board.Rules().SetLayerSetup(QString::fromLatin1(c.setup));
    const QByteArray text = board.Export().text;
    const int start = text.indexOf("    (padstack \"Square1\"\n");
    ASSERT_GE(start, 0) << c.setup;
    const QByteArray block = text.mid(start, text.indexOf("          )\n", start) - start);
    QByteArrayList shapes;
    // Reduces a line to its shape word and layer name: everything after the second quote is cut,
    // then the 13 characters of indent and "(shape " are dropped. What remains is, for example,
    // (rect "Top".
    for (const QByteArray& line : LinesWith(block, "(shape ("))
      shapes << line.left(line.indexOf('"', line.indexOf('"') + 1) + 1).mid(13);
    EXPECT_EQ(shapes, c.shapes) << c.setup;
  }
}

TEST(DsnPadstacks, OctagonPointsTruncatedTowardZero)
{
  // A bare exporter would not do here: writing the shapes needs the setup layers and their names.
  tPrepared prepared(tParts{});
  EXPECT_EQ(prepared.exporter.GetPadPadstack(2, kMm, 100000, 0), QByteArray("\"Octagon1\""));
  // With 320000 units across, half the width is 160000 and half a side is 160000 * tan(22.5°) =
  // 66274.17, cut to 66274 units or 0.20710625 mm. The half width is written as 159999 units,
  // 0.499996875 mm, because the computed value falls just short of the whole unit; rounding would
  // give 0.5.
  const QByteArray text = prepared.exporter.WritePadstacks();
  EXPECT_TRUE(text.contains(
    "    (padstack \"Octagon1\"\n      (shape (polygon \"Top\" 0  0.499996875 0.20710625 0.20710625 0.499996875 "
    "-0.20710625 0.499996875 -0.499996875 0.20710625 -0.499996875 -0.20710625 -0.20710625 -0.499996875 "
    "0.20710625 -0.499996875 0.499996875 -0.20710625))\n"))
    << text.toStdString();
}

// ---------------------------------------------------------------------------------------
// Wire table

TEST(DsnWireTable, ChainsGrowAtTheirOpenEnd)
{
  using tLine = std::array<double, 4>;
  // A path is written with its last point set off by two blanks. The table pins down that a chain
  // grows only at its end, so a wire touching its start opens a new path, and that the order of
  // adding can change the result. Ends join up to a limit between 0.03 and 0.04 mm, and the joint
  // is then written once, with the position of the wire that was taken on. Among several
  // candidates the nearest wins, even if added later: 1.01 before 1.02.
  const struct {
    const char* what;
    std::vector<tLine> wires;
    const char* paths;
  } cases[] = {
    {"the second wire reversed", {{0, 0, 1, 0}, {1, 1, 1, 0}}, "<0 0 1 0  1 1>\n"},
    {"a wire ending at the chain's start", {{0, 0, 1, 0}, {1, 1, 0, 0}}, "<0 0  1 0>\n<1 1  0 0>\n"},
    {"the same wires the other way round", {{1, 1, 0, 0}, {0, 0, 1, 0}}, "<1 1 0 0  1 0>\n"},
    {"ends 0.03 mm apart", {{0, 0, 1, 0}, {1.03, 0, 2, 0}}, "<0 0 1.03 0  2 0>\n"},
    {"ends 0.04 mm apart", {{0, 0, 1, 0}, {1.04, 0, 2, 0}}, "<0 0  1 0>\n<1.04 0  2 0>\n"},
    {"the nearer end", {{0, 0, 1, 0}, {1.02, 0, 3, 0}, {1.01, 0, 2, 0}}, "<0 0 1.01 0  2 0>\n<1.02 0  3 0>\n"},
    {"an exact end before a near one", {{0, 0, 1, 0}, {1.01, 0, 3, 0}, {1, 0, 2, 0}}, "<0 0 1 0  2 0>\n<1.01 0  3 0>\n"},
    {"three out of order", {{0, 0, 1, 0}, {2, 0, 3, 0}, {1, 0, 2, 0}}, "<0 0 1 0 2 0  3 0>\n"},
  };
  for (const auto& c : cases) {
    cDsnExport exporter(nullptr, QString(), 1, nullptr, {}, {});
    // Holds the wires until the paths are written. The vector may move its pointers as it grows,
    // but the wires themselves stay in place, so the addresses given to the exporter remain good.
    std::vector<std::unique_ptr<oWire>> wires;
    for (const tLine& line : c.wires) {
      wires.push_back(Wire(line[0], line[1], line[2], line[3]));
      exporter.AddWire(wires.back().get(), 1);
    }
    // Has to run between adding and writing, as this is the step that joins the wires.
    exporter.ChainWires();
    EXPECT_EQ(exporter.WritePaths("<", ">\n"), QByteArray(c.paths)) << c.what;
  }
}

namespace {

// The angles in degrees of the inner points of the one path in the text, about the
// centre, and the path's two ends.
struct tArcPath {
  // The angles run from -180 to 180 degrees as atan2 gives them, so the arcs tested must not cross
  // the half turn, or the values would jump.
  std::vector<double> angles;
  std::vector<double> first, last;
};

// leadingPoints counts the points up to and including the arc's first end: 1 for a lone arc, 2
// when a straight wire comes before it.
tArcPath ReadArcPath(const QByteArray& text, double cx, double cy, size_t leadingPoints = 1)
{
  tArcPath path;
  const std::vector<double> numbers = Numbers(text);
  // Without at least one point beyond the leading ones there is no arc to read; the empty result
  // then fails the caller's comparison of the ends, and nothing is read out of bounds.
  if (numbers.size() < 2 * leadingPoints + 2)
    return path;
  path.first = {numbers[2 * leadingPoints - 2], numbers[2 * leadingPoints - 1]};
  path.last = {numbers[numbers.size() - 2], numbers[numbers.size() - 1]};
  // Starts behind the arc's first end and stops before the last pair of numbers, so neither end
  // counts as an inner point.
  for (size_t i = 2 * leadingPoints; i + 2 < numbers.size(); i += 2)
    path.angles.push_back(std::atan2(numbers[i + 1] - cy, numbers[i] - cx) * 180 / M_PI);
  return path;
}

} // namespace

TEST(DsnWireTable, ArcPointsStepAlongTheArc)
{
  // A quarter of 90 degrees holds 90 / 10.182 = 8.8 steps, so 8 inner points, and the rest is a
  // shorter last piece. For a radius of 100 mm the step would be 1.013 degrees and the half circle
  // 178 pieces; the limit of 128 widens the step to 1.40625 degrees and leaves 127 inner points.
  // Below a radius of 0.03125 mm the sine would exceed 1, and the arc is written as its two ends.
  const struct {
    const char* what;
    std::array<double, 4> ends;
    double curve;
    size_t points;
    double step;
  } cases[] = {
    // asin(sqrt(0.03125 mm / 1 mm)) = 10.18 degrees.
    {"a quarter of radius 1 mm", {1, 0, 0, 1}, 90, 8, 10.182},
    // 180 / 1.013 degrees would be more than 128 steps.
    {"a half circle of radius 100 mm", {100, 0, -100, 0}, 180, 127, 180.0 / 128},
    {"a radius below 0.03125 mm", {0.03, 0, 0, 0.03}, 90, 0, 0},
    // Clockwise from the first end: the points run from it, downward in angle.
    {"a clockwise quarter", {0, 1, 1, 0}, -90, 8, -10.182},
  };
  for (const auto& c : cases) {
    cDsnExport exporter(nullptr, QString(), 1, nullptr, {}, {});
    const std::unique_ptr<oWire> wire = Wire(c.ends[0], c.ends[1], c.ends[2], c.ends[3], c.curve);
    exporter.AddWireUnchained(wire.get());
    const tArcPath path = ReadArcPath(exporter.WritePaths("<", ">"), 0, 0);
    EXPECT_EQ(path.first, std::vector<double>({c.ends[0], c.ends[1]})) << c.what;
    EXPECT_EQ(path.last, std::vector<double>({c.ends[2], c.ends[3]})) << c.what;
    // An assertion, so that the loop below does not compare angles after the count has already
    // gone wrong.
    ASSERT_EQ(path.angles.size(), c.points) << c.what;
    // The first end is not among the inner points, so point i lies i + 1 steps away from it. The
    // tolerance of 0.01 degrees covers the rounded step in the table and the cut to whole units.
    const double start = std::atan2(c.ends[1], c.ends[0]) * 180 / M_PI;
    for (size_t i = 0; i < path.angles.size(); ++i)
      EXPECT_NEAR(path.angles[i], start + (i + 1) * c.step, 0.01) << c.what << " point " << i;
  }
}

TEST(DsnWireTable, ReversedArcWritesItsPointsDownward)
{
  cDsnExport exporter(nullptr, QString(), 1, nullptr, {}, {});
  // The straight wire ends where the counter-clockwise arc ends, so the chain takes the
  // arc reversed: from (0, 1) back to (1, 0).
  const std::unique_ptr<oWire> straight = Wire(0, 2, 0, 1);
  const std::unique_ptr<oWire> arc = Wire(1, 0, 0, 1, 90);
  exporter.AddWire(straight.get(), 1);
  exporter.AddWire(arc.get(), 1);
  exporter.ChainWires();
  const QByteArray text = exporter.WritePaths("<", ">");
  ASSERT_TRUE(text.startsWith("<0 2 0 1 ")) << text.toStdString();
  // Two leading points: the start of the straight wire and the joint at (0, 1), which is written
  // once and serves as the arc's first end.
  const tArcPath path = ReadArcPath(text, 0, 0, 2);
  EXPECT_EQ(path.first, std::vector<double>({0, 1}));
  EXPECT_EQ(path.last, std::vector<double>({1, 0}));
  ASSERT_EQ(path.angles.size(), 8u);
  // The steps are counted from the end where the path enters the arc, so the points are not those
  // of the forward arc in reverse. The first lies at 90 - 10.182 = 79.8 degrees, whereas the
  // forward arc has its last one at 81.5.
  for (size_t i = 0; i < path.angles.size(); ++i)
    EXPECT_NEAR(path.angles[i], 90 - (i + 1) * 10.182, 0.01) << i;
}

TEST(DsnWireTable, TableStartsAgainAfterWriting)
{
  cDsnExport exporter(nullptr, QString(), 1, nullptr, {}, {});
  const std::unique_ptr<oWire> first = Wire(0, 0, 1, 0);
  const std::unique_ptr<oWire> second = Wire(5, 0, 6, 0);
  // Layer 21 differs from the layer 1 passed to AddWire below.
  const std::unique_ptr<oWire> silk = Wire(7, 0, 8, 0, 0, 21);
  exporter.AddWire(first.get(), 1);
  exporter.ChainWires();
  EXPECT_EQ(exporter.WritePaths("<", ">"), QByteArray("<0 0  1 0>"));
  // A wire on another layer is not added; the new table holds only the new wire.
  exporter.AddWire(silk.get(), 1);
  exporter.AddWire(second.get(), 1);
  exporter.ChainWires();
  EXPECT_EQ(exporter.WritePaths("<", ">"), QByteArray("<5 0  6 0>"));
  // Writing empties the table, so a second call without new wires returns nothing.
  EXPECT_EQ(exporter.WritePaths("<", ">"), QByteArray());
  // Unchained entries are added whatever their layer, each a path of its own.
  exporter.AddWireUnchained(silk.get());
  // The entries come out in the order they were added, and ChainWires isn't needed for them.
  exporter.AddWireUnchained(first.get());
  EXPECT_EQ(exporter.WritePaths("<", ">"), QByteArray("<7 0  8 0><0 0  1 0>"));
}
