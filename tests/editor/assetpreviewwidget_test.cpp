/*
 * Exercises the preview pane for library assets against a small library parsed from an XML string
 * held in the code. Each test loads its own drawing, hands one of its objects to the pane, and
 * then reads back the pane's viewers, variant list and text browser. The drawing owns the library
 * and the objects shown, so it is declared before the pane and is destroyed after it.
 */
#include "editor/assetpreviewwidget.h"
#include "editor/objectviewer.h"
#include "controls/iconset.h"
#include "model/drawfile.h"
#include "model/o_device.h"
#include "model/o_drawin.h"
#include "model/o_librar.h"
#include "model/o_macro.h"
#include "model/o_package3d.h"
#include "screenshot.h"
#include "u_ctrl/textbrowser.h"

#include <gtest/gtest.h>

#include <QIcon>
#include <QString>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <memory>

namespace AssetPreviewTest {

// A device set with two variants: "-A" on package P with a 3D model and a 3D box,
// "-B" on package Q without 3D packages.
const char* const Library = R"(<?xml version="1.0" encoding="utf-8"?>
<kelvo version="9.6.2">
<drawing>
<layers>
<layer number="1" name="Top" color="4" fill="1" visible="yes" active="yes"/>
<layer number="21" name="tPlace" color="7" fill="1" visible="yes" active="yes"/>
<layer number="94" name="Symbols" color="4" fill="1" visible="yes" active="yes"/>
</layers>
<library>
<packages>
<package name="P" urn="urn:t:pkg:1">
<description>Package &lt;b&gt;P&lt;/b&gt;</description>
<smd name="1" x="-1" y="0" dx="1" dy="1.5" layer="1"/>
<smd name="2" x="1" y="0" dx="1" dy="1.5" layer="1"/>
<wire x1="-2" y1="1" x2="2" y2="1" width="0.2" layer="21"/>
</package>
<package name="Q">
<pad name="1" x="-1.27" y="0" drill="0.8"/>
<pad name="2" x="1.27" y="0" drill="0.8"/>
</package>
</packages>
<packages3d>
<package3d name="MODEL" urn="urn:t:3d:1" type="model">
<description>A model</description>
</package3d>
<package3d name="BOX" urn="urn:t:3d:2" type="box"/>
</packages3d>
<symbols>
<symbol name="S">
<wire x1="-2.54" y1="-1" x2="2.54" y2="-1" width="0.254" layer="94"/>
<wire x1="2.54" y1="-1" x2="2.54" y2="1" width="0.254" layer="94"/>
<wire x1="2.54" y1="1" x2="-2.54" y2="1" width="0.254" layer="94"/>
<wire x1="-2.54" y1="1" x2="-2.54" y2="-1" width="0.254" layer="94"/>
<pin name="1" x="-5.08" y="0" length="short"/>
</symbol>
</symbols>
<devicesets>
<deviceset name="D">
<description>Two variants</description>
<gates>
<gate name="G$1" symbol="S" x="0" y="0"/>
</gates>
<devices>
<device name="-A" package="P">
<package3dinstances>
<package3dinstance package3d_urn="urn:t:3d:1"/>
<package3dinstance package3d_urn="urn:t:3d:2"/>
</package3dinstances>
</device>
<device name="-B" package="Q"/>
</devices>
</deviceset>
</devicesets>
</library>
</drawing>
</kelvo>
)";

// The check here is an EXPECT because gtest's ASSERT macros return without a value and cannot be
// used in a function that returns one. A failed load therefore still returns, and each caller
// asserts the result again before using it.
std::unique_ptr<oDrawing> LoadLibrary()
{
  QString report;
  std::unique_ptr<oDrawing> drawing(LoadDrawingFromXml(QStringLiteral("t.lbr"), QString::fromUtf8(Library), &report));
  EXPECT_TRUE(drawing && drawing->GetLibrary()) << qPrintable(report);
  return drawing;
}

TEST(AssetPreview, VariantRowsOfADeviceSet)
{
  auto drawing = LoadLibrary();
  ASSERT_TRUE(drawing && drawing->GetLibrary());
  oLibrary* library = drawing->GetLibrary();
  oDeviceSet* set = library->FindDeviceSet(QStringLiteral("D"));
  ASSERT_TRUE(set);
  // The marker is the program's 3D package icon, loaded at start-up in the program.
  if (SvgIcons::Package3d.isNull())
    AddSvgIconFile(SvgIcons::Package3d, QStringLiteral(KELVO_TEST_DATA_DIR "/../resources/icons/Package3d.svg"), 0);
  // A null icon has the cache key 0, just as a row without an icon does. Without this check the
  // marker comparison in the loop below could hold with no icon loaded at all.
  ASSERT_FALSE(SvgIcons::Package3d.isNull());
  cAssetPreviewWidget pane(nullptr);
  pane.resize(400, 600);
  pane.show();
  QTreeWidget* list = pane.GetVariantList();
  EXPECT_EQ(list->headerItem()->text(0), QStringLiteral("Package"));
  EXPECT_EQ(list->headerItem()->text(1), QString());
  EXPECT_EQ(list->headerItem()->text(2), QStringLiteral("Variant"));
  pane.FillPackageVariants(set);

  // The table below calls child() on the first row while it is being built, so a short list has to
  // stop the test here instead of dereferencing null.
  ASSERT_EQ(list->topLevelItemCount(), 2);
  // Expected rows in display order. A variant row names its package and has no 3D package; a 3D
  // row below it still answers with the package of its variant. The marker belongs to MODEL, whose
  // type is "model", and not to BOX, which is a 3D package too.
  const struct {
    QTreeWidgetItem* item;
    QStringList texts;
    const char* package;
    const char* package3d;
    int children;
    bool marker;
  } rows[] = {
      {list->topLevelItem(0), {"P", "", "-A"}, "P", nullptr, 2, false},
      {list->topLevelItem(0)->child(0), {"MODEL", "", ""}, "P", "MODEL", 0, true},
      {list->topLevelItem(0)->child(1), {"BOX", "", ""}, "P", "BOX", 0, false},
      {list->topLevelItem(1), {"Q", "", "-B"}, "Q", nullptr, 0, false},
  };
  for (const auto& r : rows) {
    ASSERT_TRUE(r.item);
    SCOPED_TRACE(r.item->text(0).toStdString());
    auto* row = dynamic_cast<cPackageVariantItem*>(r.item);
    ASSERT_TRUE(row);
    for (int column = 0; column < 3; ++column)
      EXPECT_EQ(row->text(column), r.texts.value(column));
    ASSERT_TRUE(row->GetPackage());
    EXPECT_EQ(row->GetPackage()->GetName(), QString::fromLatin1(r.package));
    // A null name in the table becomes a null QString, which compares equal to the empty one used
    // for a row without a 3D package.
    EXPECT_EQ(row->GetPackage3d() ? row->GetPackage3d()->GetName() : QString(), QString::fromLatin1(r.package3d));
    // A 3D row reports the variant it hangs under. Both child rows belong to the first variant, so
    // "-A" is expected three times and "-B" once, for the second top-level row.
    EXPECT_EQ(row->GetName(), r.item->parent() || r.item == list->topLevelItem(0) ? QStringLiteral("-A")
                                                                                   : QStringLiteral("-B"));
    EXPECT_EQ(row->childCount(), r.children);
    // QIcon has no comparison operator, but copies of an icon share its cache key, so equal keys
    // mean the same icon.
    EXPECT_EQ(row->icon(1).cacheKey() == SvgIcons::Package3d.cacheKey(), r.marker);
    if (!r.marker) {
      EXPECT_TRUE(row->icon(1).isNull());
    }
  }
  EXPECT_EQ(list->currentItem(), list->topLevelItem(0));
  EXPECT_EQ(pane.GetSymbolViewer()->GetObject(), set);
  EXPECT_TRUE(pane.GetBrowser()->toPlainText().contains(QStringLiteral("Two variants")));
  SaveScreenshot(&pane, QStringLiteral("asset_preview_device_set"));
}

TEST(AssetPreview, MakingARowCurrentShowsItsPackageAndThumbnail)
{
  auto drawing = LoadLibrary();
  ASSERT_TRUE(drawing && drawing->GetLibrary());
  cAssetPreviewWidget pane(nullptr);
  pane.resize(400, 600);
  pane.show();
  pane.FillPackageVariants(drawing->GetLibrary()->FindDeviceSet(QStringLiteral("D")));
  QTreeWidget* list = pane.GetVariantList();
  // Filling the list leaves its first row current, so each step here moves to a different row and
  // causes a real change. The thumbnail goes from shown to hidden and back, which also catches a
  // viewer that is not brought back.
  const struct {
    QTreeWidgetItem* row;
    const char* package;
    const char* thumbnail;
  } cases[] = {
      {list->topLevelItem(0)->child(0), "P", "urn:t:3d:1"},
      {list->topLevelItem(1), "Q", nullptr},
      {list->topLevelItem(0)->child(1), "P", "urn:t:3d:2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row->text(0).toStdString());
    list->setCurrentItem(c.row);
    ASSERT_TRUE(pane.GetPackageViewer()->GetObject());
    EXPECT_EQ(pane.GetPackageViewer()->GetObject(), static_cast<cPackageVariantItem*>(c.row)->GetPackage());
    EXPECT_FALSE(pane.GetPackageViewer()->isHidden());
    // isHidden() tells whether the viewer itself was hidden, whatever the state of its parents.
    // BOX expects a thumbnail as well, although its row has no marker icon.
    EXPECT_EQ(!pane.GetThumbnailViewer()->isHidden(), c.thumbnail != nullptr);
    if (c.thumbnail) {
      EXPECT_EQ(pane.GetThumbnailViewer()->GetAddress(), QString::fromLatin1(c.thumbnail));
    }
  }
}

TEST(AssetPreview, ShowingOneKindHidesTheOthers)
{
  auto drawing = LoadLibrary();
  ASSERT_TRUE(drawing && drawing->GetLibrary());
  oLibrary* library = drawing->GetLibrary();
  // One pane goes through all the kinds in turn, so every step has to clear away what the step
  // before it left behind.
  cAssetPreviewWidget pane(nullptr);
  pane.show();
  pane.FillPackageVariants(library->FindDeviceSet(QStringLiteral("D")));
  pane.ShowPackage(library->FindPackage(QStringLiteral("P")), true);
  EXPECT_TRUE(pane.GetSymbolViewer()->isHidden());
  EXPECT_TRUE(pane.GetVariantList()->isHidden());
  EXPECT_EQ(pane.GetVariantList()->topLevelItemCount(), 0) << "cleared";
  // The description is stored as "Package <b>P</b>". The plain text reads "Package P" because the
  // browser takes the tags as formatting.
  EXPECT_TRUE(pane.GetBrowser()->toPlainText().contains(QStringLiteral("Package P")));
  pane.ShowSymbol(library->FindSymbol(QStringLiteral("S")), true);
  EXPECT_TRUE(pane.GetPackageColumn()->isHidden());
  EXPECT_FALSE(pane.GetSymbolViewer()->isHidden());
  // A null 3D package is accepted: the symbol shown before it goes away and the thumbnail viewer
  // stays hidden.
  pane.ShowPackage3d(nullptr, true);
  EXPECT_TRUE(pane.GetThumbnailViewer()->isHidden()) << "nothing to show";
  EXPECT_TRUE(pane.GetSymbolViewer()->isHidden());
}

} // namespace AssetPreviewTest
