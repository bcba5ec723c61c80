/*
 * Tests pads as part of a package: how one pad changes the package's classification, which copper
 * counts as attached to a pad, and how pads and holes survive a round trip through XML. The first
 * two tests build their geometry in code. The last one needs a drawing of library type, because
 * the reader puts the package it reads into that drawing's library.
 */
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_hole.h"
#include "model/o_macro.h"
#include "model/o_pad.h"
#include "model/o_polygo.h"
#include "model/parsexml.h"

#include "library_objects.h"
#include "test_objects.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

using namespace LibraryObjects;

TEST(PadPackage, APadAmongSmdsIsNoBallGridArray)
{
  for (bool withPad : {false, true}) {
    oLibrary library;
    oPackage* package = AddPackage(library, QStringLiteral("BGA"));
    for (int i = 0; i < 36; ++i) {
      const QString name = QString::number(i + 1);
      // Six columns by six rows: i = 7 gives column 1 and row 1, an inner place of the grid, so
      // one pad there must be enough to change both answers.
      const int32_t x = (i % 6) * 320000, y = (i / 6) * 320000;
      if (withPad && i == 7)
        AddPad(*package, name, x, y);
      else
        AddSmd(*package, name, x, y);
    }
    EXPECT_EQ(package->IsBga(), !withPad);
    EXPECT_EQ(package->HasOnlySmds(), !withPad);
  }
}

TEST(PadPackage, CopperOnAnyLayerTouchingAPadBelongsToIt)
{
  oBoard board;
  auto* library = new oLibrary(&board);
  library->SetLibraryRef(cLibraryRef(QStringLiteral("lib"), QString()));
  board.Insert(library);
  auto* package = new oPackage;
  package->SetName(QStringLiteral("P"));
  oPad* pad = AddPad(*package, QStringLiteral("1"), 0, 0);
  // The wire starts at the pad's centre on layer 16, while the polygon below surrounds that centre
  // on layer 1.
  AddWire(*package, 0, 0, 500000, 0, 16);
  auto* polygon = new oPolygon(package);
  polygon->layer = 1;
  AddWire(*polygon, -100000, -100000, 100000, -100000);
  AddWire(*polygon, 100000, -100000, 100000, 100000);
  AddWire(*polygon, 100000, 100000, -100000, 100000);
  AddWire(*polygon, -100000, 100000, -100000, -100000);
  package->Insert(polygon);
  library->Add(package);
  ASSERT_NE(pad->GetAttachedWires(), nullptr);
  QStringList kinds;
  for (const oAny* object : pad->GetAttachedWires()->GetItems())
    kinds << object->GetTypeName();
  // Sorted because the order of the attached objects is not under test.
  kinds.sort();
  EXPECT_EQ(kinds, (QStringList{"Polygon", "Wire"}));
}

TEST(PadPackage, PackagesReadAndWriteTheirPadsAndHoles)
{
  oDrawing drawing;
  drawing.InitNewDrawing(QStringLiteral("l"), emLibrary);
  oLibrary& library = *drawing.GetLibrary();
  // This is already in the writer's form, with its attribute order, line breaks and omitted
  // defaults, because the output must contain the text unchanged.
  const QString children = QStringLiteral("<pad name=\"1\" x=\"0\" y=\"0\" drill=\"0.8\" shape=\"square\" first=\"yes\"/>\n"
                                          "<pad name=\"2\" x=\"2.54\" y=\"0\" drill=\"0.8\"/>\n"
                                          "<hole x=\"1.27\" y=\"2\" drill=\"3.2\"/>\n");
  cXmlReadContext reader(QStringLiteral("<package name=\"P\">\n") + children + QStringLiteral("</package>"));
  // Moves the reader onto the package start tag, where ReadXmlPackage takes over.
  reader.readNextStartElement();
  ReadXmlPackage(reader, &library);
  ASSERT_FALSE(reader.hasError()) << reader.errorString().toStdString();
  EXPECT_TRUE(reader.GetWarnings().isEmpty()) << reader.GetWarnings().join('\n').toStdString();
  ASSERT_EQ(library.GetPackages().size(), 1);
  const oPackage* package = library.FindPackage(QStringLiteral("P"));
  ASSERT_NE(package, nullptr);
  EXPECT_NE(package->FindContact(QStringLiteral("2")), nullptr);
  const QString written = TestObjects::WrittenXml(*package);
  EXPECT_TRUE(written.contains(children)) << written.toStdString();
}
