// The package groups of the exchange document: elements grouped by library, package,
// 3D package, type and extent, the ids the URNs carry, the hashed element lines with
// their thermal attributes, and the component hashes.
#include "cam_ui/processor/bxml.h"

#include "model/o_board.h"
#include "model/o_elemen.h"
#include "model/o_package3d.h"

#include "bxml_board.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace BxmlLibrariesTest {

using BxmlTest::Board;
using BxmlTest::Element;
using BxmlTest::Exporter;

// "lib" with the footprint URN, its 3D package, and packages without URN.
QString Library(const QString& libraryUrn = QString(), const QString& modelUrn = QStringLiteral("urn:k:package:77/3"))
{
  // The two-argument arg fills both markers in one pass, so text in one URN is not taken for a
  // marker by the other. An empty libraryUrn drops the whole attribute instead of writing an empty
  // one. The 3D package lists P2 and EMPTY as instances but not BARE, and EMPTY holds a silkscreen
  // wire and nothing on copper.
  return QStringLiteral(
             "<libraries>\n<library name=\"lib\"%1>\n<packages>\n"
             "<package name=\"P2\" urn=\"urn:k:footprint:12/4\">\n"
             "<pad name=\"1\" x=\"-1.27\" y=\"0\" drill=\"0.8\" diameter=\"1.6\"/>\n"
             "<pad name=\"2\" x=\"1.27\" y=\"0\" drill=\"0.8\" diameter=\"1.6\"/>\n"
             "</package>\n"
             "<package name=\"BARE\">\n<smd name=\"1\" x=\"0\" y=\"0\" dx=\"1\" dy=\"1\" layer=\"1\"/>\n</package>\n"
             "<package name=\"EMPTY\">\n<wire x1=\"-1\" y1=\"-1\" x2=\"1\" y2=\"1\" width=\"0.1\" layer=\"21\"/>\n</package>\n"
             "</packages>\n<packages3d>\n"
             "<package3d name=\"M\" urn=\"%2\" type=\"model\">\n<packageinstances>\n"
             "<packageinstance name=\"P2\"/>\n<packageinstance name=\"EMPTY\"/>\n</packageinstances>\n</package3d>\n"
             "</packages3d>\n</library>\n</libraries>\n")
      .arg(libraryUrn.isEmpty() ? QString() : QStringLiteral(" urn=\"%1\"").arg(libraryUrn), modelUrn);
}

// Gives an element a 3D package by putting the attribute in front of its rot attribute. An element
// text without " rot=" comes back unchanged, and a text of several elements gets the same URN in
// each.
QString WithModel(const QString& element, const QString& urn = QStringLiteral("urn:k:package:77/3"))
{
  QString text = element;
  text.replace(QLatin1String(" rot="), QStringLiteral(" package3d_urn=\"%1\" rot=").arg(urn));
  return text;
}

// The value is escaped so that quotes and angle brackets stay valid inside the attribute: 85<C> is
// written as 85&lt;C&gt;. The fixed ending, layer="27"/>, is what the display test below searches
// for to add its own attribute.
QString Thermal(const char* name, const char* value)
{
  return QStringLiteral("<attribute name=\"%1\" value=\"%2\" x=\"0\" y=\"0\" size=\"1\" layer=\"27\"/>\n")
      .arg(QLatin1String(name), QString::fromUtf8(value).toHtmlEscaped());
}

// Elements of a library with a URN name it too.
QString OfLibrary(QString elements, const QString& urn)
{
  // With a URN on the library, the elements have to carry the same one, so callers hand one string
  // to both this function and Library. An empty URN leaves the elements as they are.
  if (!urn.isEmpty())
    elements.replace(QLatin1String("library=\"lib\""), QStringLiteral("library=\"lib\" library_urn=\"%1\"").arg(urn));
  return elements;
}

// The written text together with the run that produced it. The run is kept because the tests go on
// to read the component hashes and write further parts from its data.
struct tWritten {
  QString section;
  std::unique_ptr<BxmlTest::tExport> run;
};

// Runs the two collection steps and writes the section from their data. Several tests pass a
// temporary board that is gone once their statement ends, so what they read from the result later
// has to come from the collected data, not from the board.
tWritten Libraries(const BoardFileTest::tLoadedBoard& loaded)
{
  tWritten written;
  // An expectation instead of an assertion, because gtest's fatal assertions only work in
  // functions that return void.
  EXPECT_TRUE(loaded.Board()) << qPrintable(loaded.report);
  written.run = Exporter(loaded);
  written.run->exporter->CollectLibraries();
  written.run->exporter->CollectElements();
  written.section = written.run->Data().WriteLibraries();
  return written;
}

// Cuts one attribute's raw text out of a line, with entities left escaped. The space in front of
// the name keeps a short name from matching the end of a longer one: asking for "urn" does not
// find library_urn.
QString Attribute(const QString& line, const QString& name)
{
  const QString marker = QLatin1Char(' ') + name + QStringLiteral("=\"");
  const int at = line.indexOf(marker);
  // A missing attribute gives a text of its own, so a test that expects an empty string also
  // proves that the attribute was written.
  if (at < 0)
    return QStringLiteral("<none>");
  const int start = at + marker.size();
  return line.mid(start, line.indexOf(QLatin1Char('"'), start) - start);
}

// Finds the groups by the start of their line, which relies on the writer putting each opening tag
// on a line of its own with library as its first attribute.
QStringList GroupLines(const QString& section)
{
  QStringList groups;
  for (const QString& line : section.split(QLatin1Char('\n')))
    if (line.startsWith(QLatin1String("<g library=")))
      groups << line;
  return groups;
}

// Elements share the tag g with their groups and differ by their first attribute, name instead of
// library.
QStringList ElementLines(const QString& section)
{
  QStringList lines;
  for (const QString& line : section.split(QLatin1Char('\n')))
    if (line.startsWith(QLatin1String("<g name=")))
      lines << line;
  return lines;
}

TEST(BxmlLibraries, ElementsOfOneKeyShareAGroupInBoardOrder)
{
  // Z stands between R2 and R1 on the board, so R1 has to join a group that was opened before
  // another one came up. R2 also comes before R1 here, which shows that the lines keep board order
  // and are not sorted by name.
  const auto loaded = Board(OfLibrary(WithModel(Element("R2", "P2", 10, 0)) + Element("Z", "BARE", 0, 0) +
                                          WithModel(Element("R1", "P2", 20, 5.08, "MR90")),
                                      QStringLiteral("urn:k:library:abc")),
                            QString(), QString(), {}, Library(QStringLiteral("urn:k:library:abc")));
  const tWritten written = Libraries(loaded);
  const QStringList groups = GroupLines(written.section);
  ASSERT_EQ(groups.size(), 2);
  // Keys in text order: "lib|...|BARE|..." before "lib|...|P2|...".
  EXPECT_EQ(Attribute(groups[0], QStringLiteral("package")), QStringLiteral("BARE"));
  const QString& p2 = groups[1];
  EXPECT_EQ(Attribute(p2, QStringLiteral("library_urn")), QStringLiteral("urn:k:library:abc"));
  EXPECT_EQ(Attribute(p2, QStringLiteral("package_urn")), QStringLiteral("urn:k:footprint:12/4"));
  EXPECT_EQ(Attribute(p2, QStringLiteral("package3d_urn")), QStringLiteral("urn:k:package:77/3"));
  EXPECT_EQ(Attribute(p2, QStringLiteral("type")), QStringLiteral("model"));
  // The id joins the library name, the end of the library URN, the package name and the numbers of
  // footprint and 3D package, without their versions: 12/4 gives 12 and 77/3 gives 77.
  EXPECT_EQ(Attribute(p2, QStringLiteral("id")), QStringLiteral("lib|abc|P2|12|77"));
  // The version is that of the 3D package, 3 from 77/3, not the 4 of the footprint 12/4.
  EXPECT_EQ(Attribute(p2, QStringLiteral("version")), QStringLiteral("3"));
  // The pads' extent: 1.27 mm either side, the pads' radius of 0.8 mm and their stop
  // mask frame of 0.1016 mm.
  EXPECT_EQ(Attribute(p2, QStringLiteral("bounds")), QStringLiteral("-2.1716,-0.9016,2.1716,0.9016"));
  // BARE has neither a footprint URN nor a 3D package. Its attributes are still written, empty,
  // and its version falls back to 0.
  EXPECT_EQ(Attribute(groups[0], QStringLiteral("package_urn")), QString());
  EXPECT_EQ(Attribute(groups[0], QStringLiteral("type")), QString());
  EXPECT_EQ(Attribute(groups[0], QStringLiteral("version")), QStringLiteral("0"));

  const QStringList lines = written.section.split(QLatin1Char('\n'));
  const int at = lines.indexOf(p2);
  ASSERT_GE(at, 0);
  // The three lines after the group's opening are its two elements and the closing tag. Each id is
  // the hash of the element's own line up to and including rot, so the expected value is built
  // from that same text.
  EXPECT_EQ(lines.mid(at + 1, 3).join('\n').toStdString(),
            QStringLiteral("<g name=\"R2\" x=\"10\" y=\"0\" rot=\"R0\" id=\"%1\" />\n"
                           "<g name=\"R1\" x=\"20\" y=\"5.08\" rot=\"MR90\" id=\"%2\" />\n</g>")
                .arg(cBxmlBoard::HashText(QStringLiteral("<g name=\"R2\" x=\"10\" y=\"0\" rot=\"R0\"")))
                .arg(cBxmlBoard::HashText(QStringLiteral("<g name=\"R1\" x=\"20\" y=\"5.08\" rot=\"MR90\"")))
                .toStdString());
  // Each component hash is the list hash of its element ids, in line order.
  const tBxmlHashEntry& entry = written.run->Data().GetComponentHashes().at(QStringLiteral("lib|abc|P2|12|77"));
  EXPECT_EQ(entry.ids, (QStringList{Attribute(lines[at + 1], "id"), Attribute(lines[at + 2], "id")}));
  EXPECT_EQ(entry.hash, cBxmlBoard::HashIdList(entry.ids));
}

TEST(BxmlLibraries, TheTypeIsEmptyForBarePackagesAndModelForOverrides)
{
  // The first case is the telling one: its 3D package has the type "model", yet a package with
  // nothing on copper and no URN is reported as "empty". In the second case the override URN alone
  // makes the same package a "model" and takes the place of the footprint URN.
  const struct {
    const char* name;
    QString element;
    const char* type;
    const char* packageUrn;
  } cases[] = {
      {"nothing on copper, no URN, with a 3D package", WithModel(Element("E", "EMPTY", 0, 0)), "empty", ""},
      {"an override URN", Element("E", "EMPTY", 0, 0, "R0", QStringLiteral(" override_package_urn=\"urn:k:footprint:9/1\"")),
       "model", "urn:k:footprint:9/1"},
      {"copper without URN or 3D package", Element("E", "BARE", 0, 0), "", ""},
      {"the 3D package's own type", WithModel(Element("E", "P2", 0, 0)), "model", "urn:k:footprint:12/4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const tWritten written = Libraries(Board(c.element, QString(), QString(), {}, Library()));
    const QStringList groups = GroupLines(written.section);
    ASSERT_EQ(groups.size(), 1);
    EXPECT_EQ(Attribute(groups[0], QStringLiteral("type")), QString::fromLatin1(c.type));
    EXPECT_EQ(Attribute(groups[0], QStringLiteral("package_urn")), QString::fromLatin1(c.packageUrn));
  }
}

TEST(BxmlLibraries, IdsAndVersionsAreCutFromTheUrns)
{
  // The version follows a slash or "?version=" and is 0 without either. A URN that ends before its
  // last part leaves its place in the id empty, but the separators stay: lib||P2|12|. With
  // "library:" twice in the URN the id takes the text between the two, so
  // urn:k:library:A:library:B gives "A:".
  const struct {
    const char* library;
    const char* model;
    const char* id;
    const char* version;
  } cases[] = {
      {"urn:k:library:L1", "urn:k:package:77/3", "lib|L1|P2|12|77", "3"},
      {"", "urn:a:b:abc", "lib||P2|12|abc", "0"},
      {"", "urn:a:b:xyz?version=5", "lib||P2|12|xyz", "5"},
      {"urn:k:library", "urn:k:package", "lib||P2|12|", "0"},
      {"urn:k:library:A:library:B", "urn:k:package:9", "lib|A:|P2|12|9", "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model);
    // The same pair of URNs goes into the element and into the library, so the element still
    // matches its library and 3D package in each case.
    const tWritten written =
        Libraries(Board(OfLibrary(WithModel(Element("E", "P2", 0, 0), QString::fromLatin1(c.model)),
                                  QString::fromLatin1(c.library)),
                        QString(), QString(), {},
                        Library(QString::fromLatin1(c.library), QString::fromLatin1(c.model))));
    const QStringList groups = GroupLines(written.section);
    ASSERT_EQ(groups.size(), 1);
    EXPECT_EQ(Attribute(groups[0], QStringLiteral("id")).toStdString(), c.id);
    EXPECT_EQ(Attribute(groups[0], QStringLiteral("version")).toStdString(), c.version);
  }
}

TEST(BxmlLibraries, ThermalAttributesFollowTheIdInNameOrderEscaped)
{
  // Given in the order THERMALLOSS, MAXTEMP, OTHER; the line below expects the first two in name
  // order and the third left out.
  const QString inside = Thermal("THERMALLOSS", "0.5 \"W\"") + Thermal("MAXTEMP", "85<C>") + Thermal("OTHER", "x");
  const tWritten written = Libraries(Board(Element("A", "P2", 0, 0, "R0", QString(), inside) + Element("B", "P2", 5, 0),
                                           QString(), QString(), {}, Library()));
  const QStringList lines = ElementLines(written.section);
  ASSERT_EQ(lines.size(), 2);
  // The hashed text ends at rot, so the thermal attributes do not change an element's id.
  const QString idA = QString::number(cBxmlBoard::HashText(QStringLiteral("<g name=\"A\" x=\"0\" y=\"0\" rot=\"R0\"")));
  EXPECT_EQ(lines[0].toStdString(), QStringLiteral("<g name=\"A\" x=\"0\" y=\"0\" rot=\"R0\" id=\"%1\" "
                                                   "MAXTEMP=\"85&lt;C&gt;\" THERMALLOSS=\"0.5 &quot;W&quot;\" />")
                                        .arg(idA)
                                        .toStdString());
  // B has no thermal attributes, so its line closes right after the id.
  EXPECT_TRUE(lines[1].endsWith(QLatin1String("\" />")));
  // The whole document stays readable, the values as they were.
  written.run->Data().SetOutlineDetected(true);
  QString error;
  const QList<BxmlTest::tXmlElement> elements = BxmlTest::ParseDocument(written.run->Data().WriteDocument().toUtf8(), &error);
  EXPECT_EQ(error, QString());
  // Without this flag the test would pass if the parsed document held no element named A, as the
  // checks in the loop would not run.
  bool seen = false;
  for (const BxmlTest::tXmlElement& element : elements)
    if (element.attributes.value(QStringLiteral("name")) == QLatin1String("A")) {
      // The reader has undone the escaping, so the value is compared with its plain quotes.
      EXPECT_EQ(element.attributes.value(QStringLiteral("THERMALLOSS")), QStringLiteral("0.5 \"W\""));
      EXPECT_FALSE(element.attributes.contains(QStringLiteral("OTHER")));
      seen = true;
    }
  EXPECT_TRUE(seen);
}

// The MCAD side gets the thermal values themselves, whatever text the board shows for
// them: hidden, the name alone, or "NAME = value".
TEST(BxmlLibraries, HiddenAndNamedThermalAttributesSendTheirValues)
{
  for (const char* display : {"off", "value", "name", "both"}) {
    SCOPED_TRACE(display);
    QString inside = Thermal("THERMALLOSS", "0.5 \"W\"") + Thermal("MAXTEMP", "85<C>");
    // Both attributes end in the same text, so one replace gives them both the display mode under
    // test.
    inside.replace(QStringLiteral("layer=\"27\"/>"), QStringLiteral("layer=\"27\" display=\"%1\"/>").arg(QLatin1String(display)));
    const tWritten written = Libraries(Board(Element("A", "P2", 0, 0, "R0", QString(), inside), QString(), QString(), {},
                                             Library()));
    const QStringList lines = ElementLines(written.section);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].endsWith(QLatin1String("MAXTEMP=\"85&lt;C&gt;\" THERMALLOSS=\"0.5 &quot;W&quot;\" />")))
        << lines[0].toStdString();
  }
}

TEST(BxmlLibraries, ElementsWhoseAssetsAreNotInTheirLibraryAreLeftOut)
{
  const auto loaded = Board(WithModel(Element("A", "P2", 0, 0)) + WithModel(Element("B", "P2", 5, 0)), QString(),
                            QString(), {}, Library());
  ASSERT_TRUE(loaded.Board());
  // B's 3D package is one of its own, not the library's.
  oPackage3d stray;
  // The stray 3D package belongs to no library, and only B is linked to it. A keeps the one from
  // the file and shows that the rest of the group is still written.
  stray.SetName(QStringLiteral("STRAY"));
  loaded.Board()->FindElement(QStringLiteral("B"))->SetPackage3dLink(&stray);
  const tWritten written = Libraries(loaded);
  const QStringList lines = ElementLines(written.section);
  ASSERT_EQ(lines.size(), 1);
  EXPECT_TRUE(lines[0].startsWith(QLatin1String("<g name=\"A\"")));
  // The stray package is declared after the board and is destroyed before it, so the link is
  // cleared while both still exist.
  loaded.Board()->FindElement(QStringLiteral("B"))->SetPackage3dLink(nullptr);
}

TEST(BxmlLibraries, KeysWithOneGroupIdGiveTwoGroupsAndTheLaterComponentEntry)
{
  // Two versions of one footprint: two keys, one group id.
  const auto loaded = Board(WithModel(Element("A", "P2", 0, 0)) +
                                WithModel(Element("B", "P2", 5, 0, "R0",
                                                  QStringLiteral(" override_package_urn=\"urn:k:footprint:12/5\""))),
                            QString(), QString(), {}, Library());
  // A uses the library's footprint 12/4 and B overrides it with 12/5. The full URN is part of the
  // key, so there are two groups, but the id keeps only the 12 and comes out the same for both.
  tWritten written = Libraries(loaded);
  const QStringList groups = GroupLines(written.section);
  ASSERT_EQ(groups.size(), 2) << qPrintable(written.section);
  EXPECT_EQ(Attribute(groups[0], "id"), QStringLiteral("lib||P2|12|77"));
  EXPECT_EQ(Attribute(groups[1], "id"), Attribute(groups[0], "id"));
  EXPECT_EQ(Attribute(groups[1], "package_urn"), QStringLiteral("urn:k:footprint:12/5"));
  const QStringList lines = ElementLines(written.section);
  ASSERT_EQ(lines.size(), 2);
  // The hashes are stored by group id, so both groups land on one entry. The later group replaces
  // the ids of the earlier one instead of adding to them, which leaves B's id alone.
  const std::map<QString, tBxmlHashEntry>& components = written.run->Data().GetComponentHashes();
  ASSERT_EQ(components.size(), 1u);
  EXPECT_EQ(components.begin()->second.ids, QStringList{Attribute(lines[1], "id")});
  const QStringList hashes = written.run->Data().WriteHashes().split(QLatin1Char('\n'));
  EXPECT_EQ(hashes.filter(QStringLiteral("<g component=")).size(), 1);
  // value(0) gives an empty string for an empty list, so a missing line shows up as a failed
  // comparison, not as an access out of range.
  EXPECT_EQ(hashes.filter(QStringLiteral("<g component=")).value(0),
            QStringLiteral("<g component=\"lib||P2|12|77\" hash=\"%1\">")
                .arg(cBxmlBoard::HashIdList({Attribute(lines[1], "id")})));
}

TEST(BxmlLibraries, ABoardWithoutElementsHasAnEmptySection)
{
  // The library has packages, but groups come from placed elements, so only the opening and
  // closing tags remain.
  const tWritten written = Libraries(Board(QString(), QString(), QString(), {}, Library()));
  EXPECT_EQ(written.section, QStringLiteral("<libraries>\n</libraries>"));
  EXPECT_TRUE(written.run->Data().GetComponentHashes().empty());
}

} // namespace BxmlLibrariesTest
