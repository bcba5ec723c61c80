/*
 * Checks the small helpers that turn stored names and references into command text: quoting of
 * empty names, the second text of a library reference, the device prefix and the asset reference
 * texts. The asset tests need an element and a part without a bound 3D package; one comes from an
 * edited board text that is loaded, the other is set up directly.
 */
#include "u_ctrl/commandtext.h"

#include "model/drawfile.h"
#include "model/o_board.h"
#include "model/o_device.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_part.h"

#include <QString>

#include <gtest/gtest.h>

#include <memory>

TEST(CommandText, EmptyNamesAreWrittenAsTwoApostrophesAndOnlyThatIsReadBack)
{
  struct Case {
    const char* text;
    const char* quoted;
    const char* unquoted;
  };
  // Both results are computed from the text itself, not from each other. Just the exact text ''
  // changes when unquoted, to the empty name; a single or triple apostrophe and a leading blank
  // stay as they are.
  const Case cases[] = {
    {"", "''", ""},
    {" ", " ", " "},
    {"''", "''", ""},
    {"'''", "'''", "'''"},
    {" ''", " ''", " ''"},
    {"'", "'", "'"},
    {"R1", "R1", "R1"},
  };
  for (const Case& c : cases) {
    const QString text = QString::fromLatin1(c.text);
    EXPECT_EQ(QuoteEmptyText(text), QString::fromLatin1(c.quoted)) << '"' << c.text << '"';
    const QString unquoted = UnquoteEmptyText(text);
    EXPECT_EQ(unquoted, QString::fromLatin1(c.unquoted)) << '"' << c.text << '"';
  }
  // Quoting and unquoting give back every name, the empty one included.
  for (const char* name : {"", " ", "GND", "'"})
    EXPECT_EQ(UnquoteEmptyText(QuoteEmptyText(QString::fromLatin1(name))), QString::fromLatin1(name)) << name;
}

TEST(CommandText, PairAndDevicePrefixAreCopiesOfTheStoredTexts)
{
  const cLibraryRef reference(QStringLiteral("rcl"), QStringLiteral("urn:adsk.eagle:library:88"));
  EXPECT_EQ(GetPairSecond(reference), QStringLiteral("rcl"));
  // The second text of the pair is the constructor's first argument, the library name. Without a
  // name the result is empty and does not fall back to the urn.
  EXPECT_EQ(GetPairSecond(cLibraryRef(QString(), QStringLiteral("urn:x"))), QString());

  oDeviceSet set;
  EXPECT_EQ(GetDevicePrefix(&set), QString());
  set.SetPrefix(QStringLiteral("IC"));
  EXPECT_EQ(GetDevicePrefix(&set), QStringLiteral("IC"));
}

namespace CommandTextTest {
// A board whose element names a 3D package that the library does not hold, so that
// nothing binds to it.
QString BoardWithUnboundPackage3d(const QString& overrideUrn)
{
  oDrawing drawing;
  drawing.InitNewDrawing(QStringLiteral("b"), emBoard);
  QString text = drawing.WriteString();
  // The replacement needs the exact text that WriteString produces for an empty section. If that
  // layout changes, nothing is replaced, and the test notices when R1 is not found.
  text.replace(QLatin1String("<libraries>\n</libraries>\n"),
               QLatin1String("<libraries>\n<library name=\"lib\">\n<packages>\n<package name=\"P\">\n"
                             "</package>\n</packages>\n</library>\n</libraries>\n"));
  text.replace(QLatin1String("<elements>\n</elements>\n"),
               QStringLiteral("<elements>\n<element name=\"R1\" library=\"lib\" package=\"P\" x=\"0\" y=\"0\" "
                              "override_package3d_urn=\"%1\"/>\n</elements>\n")
                 .arg(overrideUrn));
  return text;
}
}  // namespace CommandTextTest

TEST(CommandText, AssetReferenceTextsStayWithoutABound3dPackage)
{
  const QString urn = QStringLiteral("urn:adsk.eagle:package:1234/2");
  QString report;
  std::unique_ptr<oDrawing> loaded(
    LoadDrawingFromXml(QStringLiteral("t.brd"), CommandTextTest::BoardWithUnboundPackage3d(urn), &report));
  ASSERT_TRUE(loaded) << report.toStdString();
  const oElement* element = loaded->GetBoard()->FindElement(QStringLiteral("R1"));
  ASSERT_TRUE(element);
  // Guards the premise: with a bound package the text could come from elsewhere and the next check
  // would prove nothing about the stored override.
  ASSERT_EQ(element->GetPackage3d(), nullptr);
  EXPECT_EQ(GetAssetRefPrimaryText(element), urn);

  // The schematic reader hands a part its stored texts this way before it binds.
  oPart part;
  // The first argument is the package urn, the second the footprint urn. They differ so that the
  // check shows which one the secondary text returns.
  part.SetOverrides(urn, QStringLiteral("urn:adsk.eagle:footprint:9/1"), false);
  ASSERT_EQ(part.GetPackage3d(), nullptr);
  EXPECT_EQ(GetAssetRefSecondaryText(&part), urn);
  oPart plain;
  EXPECT_EQ(GetAssetRefSecondaryText(&plain), QString());
}
