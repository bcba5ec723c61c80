// The pictures of the icon set, as they lie in the source tree and beside the built
// program: the right names, drawings the renderer accepts, and pictures a user can
// tell apart.
#include "controls/iconset.h"
#include "controls/uiresources.h"
#include "u_ctrl/toolbar.h"
#include "file_contents.h"
#include "icon_sheet.h"
#include "process_runner.h"
#include "scoped_setting.h"
#include "screenshot.h"

#include <QAction>
#include <QApplication>
#include <QByteArray>
#include <QColor>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QWidget>
#include <QPainter>
#include <QRectF>
#include <QSet>
#include <QSize>
#include <QStringList>
#include <QSvgRenderer>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

namespace IconFilesTest {
// Every file of the set, written out rather than taken from the loader's table, so
// that a name misspelt in the table or in the folder shows here.
const char* const FileNames[] = {
    "Add.svg", "AlignBottom.svg", "AlignBottom_D.svg", "AlignGrid.svg", "AlignHorizontal.svg",
    "AlignHorizontal_D.svg", "AlignHorizontally.svg", "AlignLeft.svg", "AlignLeft_D.svg", "AlignRight.svg",
    "AlignRight_D.svg", "AlignTop.svg", "AlignTop_D.svg", "AlignVertical.svg", "AlignVertical_D.svg",
    "AlignVertically.svg", "Annotation.svg", "Annotation_A.svg", "Annotation_S.svg", "Arc.svg",
    "ArcDirectionCCW.svg", "ArcDirectionCW.svg", "Artboard.svg", "AttrOverwriteLbr.svg",
    "AttrOverwriteLbrEqual.svg", "AttrOverwritePart.svg", "AttrOverwritePartConst.svg", "Attribute.svg", "Auto.svg",
    "Back.svg", "Back_D.svg", "Bga.svg", "Brd.svg", "Bus.svg", "BusBreakout.svg", "BusFromSel.svg", "Cam.svg",
    "Change.svg", "Circle.svg", "ClearFind.svg", "Close.svg", "Collapse.svg", "ColumnMenu.svg", "Connect.svg",
    "ConnectRouteAll.svg", "ConnectRouteAny.svg", "ConsistencyError.svg", "Copy.svg", "Cut.svg", "Dbl.svg",
    "Delete.svg", "DeleteGray.svg", "DeleteLayer.svg", "DeleteSpice.svg", "DifferentialPairRoute.svg",
    "Dimension.svg", "DimensionAngle.svg", "DimensionDiameter.svg", "DimensionHorizontal.svg",
    "DimensionLeader.svg", "DimensionParallel.svg", "DimensionRadius.svg", "DimensionVertical.svg",
    "Disconnect.svg", "Display.svg", "DistributeHorizontal.svg", "DistributeHorizontal_D.svg",
    "DistributeHorizontally.svg", "DistributeVertical.svg", "DistributeVertical_D.svg", "DistributeVertically.svg",
    "Download.svg", "Drc.svg", "Dru.svg", "Edit.svg", "EditGray.svg", "Empty.svg", "EnableAttributeSelection.svg",
    "Epf.svg", "Erc.svg", "Error.svg", "Errors.svg", "Expand.svg", "ExpandDown.svg", "ExpandRight.svg",
    "Factory.svg", "Fanout.svg", "FanoutAllowViolations.svg", "FanoutAlternate.svg", "FanoutDevice.svg",
    "FanoutIn.svg", "FanoutOut.svg", "FanoutSignal.svg", "FileOpen.svg", "FileSave.svg", "Filter.svg",
    "FilterIndent.svg", "FilterMinus.svg", "FilterOutdent.svg", "FilterPlus.svg", "FolderClosed.svg",
    "FolderOpen.svg", "Forward.svg", "Forward_D.svg", "Frame.svg", "FrameBorderBottom.svg", "FrameBorderLeft.svg",
    "FrameBorderRight.svg", "FrameBorderTop.svg", "FreeDrag.svg", "Gateswap.svg", "Go.svg", "Go_D.svg", "Grid.svg",
    "Group.svg", "HalcynPcbFeature.svg", "HalcynSync.svg", "HasSupply.svg", "Help.svg", "HelpBookClosed.svg",
    "HelpBookOpen.svg", "HelpTopic.svg", "Hlp.svg", "Hole.svg", "Horizontal.svg", "IgnoreObstacles.svg", "Info.svg",
    "Invoke.svg", "Junction.svg", "KilnorDesign.svg", "KilnorFile.svg", "KilnorFolder.svg", "KilnorProject.svg",
    "Label.svg", "LabelXrefOff.svg", "LabelXrefOn.svg", "Lbr.svg", "LbrDevice.svg", "LbrOpen.svg", "LbrPackage.svg",
    "Lock.svg", "LockAll.svg", "LockLayer.svg", "LoopRemove.svg", "Managed.svg", "ManagedDraft.svg",
    "ManagedFolder.svg", "Mark.svg", "Meander.svg", "Mirror.svg", "MirrorHorizontal.svg", "MirrorVertical.svg",
    "Miter.svg", "MiterRound.svg", "MiterStraight.svg", "Modified.svg", "Modified_D.svg", "Module.svg",
    "MoreMenu.svg", "Move.svg", "MultiWireRoute.svg", "Name.svg", "Net.svg", "NetPinBreakout.svg", "Offline.svg",
    "Ok.svg", "Online.svg", "OpenDev.svg", "OpenPac.svg", "OpenSym.svg", "Optimize.svg", "Orientation0.svg",
    "Orientation180.svg", "Orientation270.svg", "Orientation90.svg", "OrientationMirror.svg",
    "OrientationNormal.svg", "Package.svg", "Package3d.svg", "Package3dAdd.svg", "Package3dDelete.svg",
    "Package3dEdit.svg", "Package3dOld.svg", "Pad.svg", "PadArray.svg", "Paintroller.svg", "Paste.svg",
    "PasteArray.svg", "PasteDbl.svg", "Pattern.svg", "PersistentGroup.svg", "PersistentGroupAddTo.svg",
    "PersistentGroupClear.svg", "PersistentGroupEdit.svg", "PersistentGroupLock.svg", "PersistentGroupNew.svg",
    "PersistentGroupRemoveFrom.svg", "PersistentGroupUngroup.svg", "Pin.svg", "PinFunctionClk.svg",
    "PinFunctionDot.svg", "PinFunctionDotClk.svg", "PinFunctionNone.svg", "PinLengthLong.svg",
    "PinLengthMiddle.svg", "PinLengthPoint.svg", "PinLengthShort.svg", "PinOrientation0.svg",
    "PinOrientation180.svg", "PinOrientation270.svg", "PinOrientation90.svg", "PinVisibleBoth.svg",
    "PinVisibleOff.svg", "PinVisiblePad.svg", "PinVisiblePin.svg", "Pinswap.svg", "PlacePins.svg", "Plus.svg",
    "PlusGray.svg", "Polygon.svg", "PolygonOrphansOff.svg", "PolygonOrphansOn.svg", "PolygonPourCutout.svg",
    "PolygonPourHatch.svg", "PolygonPourSolid.svg", "PolygonThermalsOff.svg", "PolygonThermalsOn.svg", "Port.svg",
    "PositionBottomLeft.svg", "PositionBottomMiddle.svg", "PositionBottomRight.svg", "PositionMiddleCenter.svg",
    "PositionMiddleLeft.svg", "PositionMiddleRight.svg", "PositionTopLeft.svg", "PositionTopMiddle.svg",
    "PositionTopRight.svg", "Prefix.svg", "PreserveAngle.svg", "Print.svg", "ProjectClosed.svg", "ProjectOpen.svg",
    "PushObstacles.svg", "QuickRouteAirwire.svg", "QuickRouteMultiAirwire.svg", "QuickRouteSignal.svg",
    "QuickRouteSmooth.svg", "Ratsnest.svg", "Rect.svg", "Redo.svg", "Redo_D.svg", "RegEx.svg", "Replace.svg",
    "Reroute.svg", "Ripup.svg", "RipupAll.svg", "RipupConnectedCopperOnLayer.svg", "RipupConnectedPath.svg",
    "RipupDefault.svg", "RipupElementToElement.svg", "RipupPolygons.svg", "RipupSignal.svg", "RipupTracesVias.svg",
    "Rotate.svg", "RotateOrigin.svg", "Route.svg", "Run.svg", "Sch.svg", "Scr.svg", "Script.svg", "Search.svg",
    "SelectOnBoard.svg", "Settings.svg", "ShapeLong.svg", "ShapeOctagon.svg", "ShapeOffset.svg", "ShapeRound.svg",
    "ShapeSquare.svg", "SheetNew.svg", "SheetNew_D.svg", "SheetRemove.svg", "SheetRemove_D.svg", "Show.svg",
    "Signal.svg", "SimAddModelGry.svg", "SimCurrentProbe.svg", "SimMakeSpiceGry.svg", "SimMaptoModelGry.svg",
    "SimOperatingPointAnalysisGry.svg", "SimSimulateGry.svg", "SimSourceAnalog.svg", "SimSourceDigital.svg",
    "SimSourceSetupGry.svg", "SimVoltagePhaseGry.svg", "SimVoltagePhaseProbeGry.svg", "SimVoltageProbeGry.svg",
    "SimceSourceSetupGry.svg", "SingleLayerOff.svg", "SingleLayerOn.svg", "Slice.svg", "SliceDefault.svg",
    "SliceLeft.svg", "SliceRight.svg", "Smash.svg", "Smd.svg", "SmdArray.svg", "Spline.svg", "Split.svg",
    "Stop.svg", "Stop_D.svg", "StyleEditor.svg", "Text.svg", "TextSpin0.svg", "TextSpin1.svg", "Txt.svg", "Ulp.svg",
    "Undo.svg", "UndoDelimiter.svg", "Undo_D.svg", "Unlock.svg", "Update.svg", "Use.svg", "UsedOff.svg",
    "UsedOn.svg", "UsedPrep.svg", "Value.svg", "Vertical.svg", "Via.svg", "ViaPatternAngleLeft.svg",
    "ViaPatternAngleRight.svg", "ViaPatternPerpendicular.svg", "ViaPatternStagger.svg", "VisIconHeader.svg",
    "WalkaroundObstacles.svg", "Warning.svg", "WholeWord.svg", "WillConnect.svg", "WindowBoard.svg",
    "WindowDevice.svg", "WindowPackage.svg", "WindowSchematic.svg", "WindowSymbol.svg", "Wire.svg", "WireBend0.svg",
    "WireBend1.svg", "WireBend2.svg", "WireBend3.svg", "WireBend4.svg", "WireBend5.svg", "WireBend6.svg",
    "WireBend7.svg", "WireBend8.svg", "WireBend9.svg", "WireCapFlat.svg", "WireCapRound.svg", "ZoomAll.svg",
    "ZoomFlip.svg", "ZoomIn.svg", "ZoomOut.svg", "ZoomRedraw.svg", "ZoomSelect.svg",
};

// Bare keys: the tests append "_D.svg" for the disabled picture and ".svg" for the normal one. A
// new disabled picture needs its key here as well as its file name in the list above.
const char* const DisabledKeys[] = {"AlignBottom", "AlignHorizontal", "AlignLeft", "AlignRight", "AlignTop",
                                    "AlignVertical", "Back", "DistributeHorizontal", "DistributeVertical",
                                    "Forward", "Go", "Modified", "Redo", "SheetNew", "SheetRemove", "Stop",
                                    "Undo"};

// The path ends in a slash, since callers append a file name to it directly.
QString SourceFolder()
{
  // Adjacent literals are joined at compile time, so the macro has to expand to a string literal;
  // a QString or a variable would not compile here.
  return QStringLiteral(KELVO_SOURCE_ROOT "/resources/icons/");
}

// The folder the program reads at start-up: "bin/icons" of its own directory.
QString BuiltFolder()
{
  // absolutePath drops the name of the program file and keeps its directory, so the result does
  // not depend on the working directory of the test run. A program at /x/prog gives /x/bin/icons/.
  return QFileInfo(KelvoBinary()).absolutePath() + QStringLiteral("/bin/icons/");
}

// Gives the names in the order of the array and builds a new list at each call. Duplicates in the
// array stay in it, which the count in the first test relies on.
QStringList ExpectedNames()
{
  QStringList names;
  for (const char* name : FileNames)
    names << QString::fromLatin1(name);
  return names;
}


// Pixels at least half covered.
std::vector<bool> OpaqueMask(const QImage& image)
{
  // Filled row by row, so pixel (x, y) lies at index y * width + x. Two masks can be compared
  // index by index only when their images have the same size.
  std::vector<bool> mask;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      mask.push_back(qAlpha(image.pixel(x, y)) >= 128);
  return mask;
}

// Saturation of the drawn pixels, each weighed by its coverage.
double MeanSaturation(const QImage& image)
{
  // A weighted mean: one opaque pure red pixel (saturation 1, weight 1) and one half covered grey
  // pixel (saturation 0, weight 0.5) give 1 / 1.5, about 0.67. Empty background has weight 0, so
  // the size of the drawing within its box does not pull the result down.
  double sum = 0;
  double weight = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      // fromRgba keeps the alpha, which the QColor constructor taking a QRgb ignores. Without it
      // every background pixel would count with full weight.
      const QColor colour = QColor::fromRgba(qUnpremultiply(image.pixel(x, y)));
      sum += colour.hsvSaturationF() * colour.alphaF();
      weight += colour.alphaF();
    }
  // A picture with no drawn pixel has weight 0. It yields 0 here, because 0 / 0 would be NaN and
  // make each comparison with it false.
  return weight > 0 ? sum / weight : 0;
}

// Compares two lists as sets and returns one line for each name found on one side only; an empty
// result means the same names. Expected {A, B} against found {B, C} gives "missing A" and "extra
// C". Neither order nor repetition is noticed, so a caller that cares about either must check it
// separately.
QStringList Differences(const QStringList& expected, const QStringList& found)
{
  // The sets only answer the lookups. The loops run over the lists themselves, so the lines come
  // out in list order and a failure message reads the same from run to run.
  const QSet<QString> want(expected.begin(), expected.end());
  const QSet<QString> have(found.begin(), found.end());
  QStringList lines;
  for (const QString& name : expected)
    if (!have.contains(name))
      lines << QStringLiteral("missing ") + name;
  for (const QString& name : found)
    if (!want.contains(name))
      lines << QStringLiteral("extra ") + name;
  return lines;
}
}  // namespace IconFilesTest

using namespace IconFilesTest;

// Rebuilds the file names from the loader's keys plus the suffixed variants, then compares them
// with the written list in both directions.
TEST(IconFiles, TheListAgreesWithTheLoadersKeys)
{
  QStringList fromKeys;
  for (const QString& key : GetSvgIconKeys())
    fromKeys << key + QStringLiteral(".svg");
  for (const char* key : DisabledKeys)
    fromKeys << QString::fromLatin1(key) + QStringLiteral("_D.svg");
  // These two suffixes occur with this one key only, so they are added by hand rather than through
  // a table like the one for "_D".
  fromKeys << QStringLiteral("Annotation_A.svg") << QStringLiteral("Annotation_S.svg");
  // The count is checked on its own because Differences works on sets: a name entered twice in the
  // list would pass there but makes the size one too large here.
  EXPECT_EQ(ExpectedNames().size(), SvgIconFileCount);
  const QStringList differences = Differences(ExpectedNames(), fromKeys);
  EXPECT_TRUE(differences.isEmpty()) << "the loader's table and the list differ:\n"
                                     << differences.join(QLatin1Char('\n')).toStdString();
}

TEST(IconFiles, SourceAndBuiltFoldersHoldExactlyTheFilesOfTheSet)
{
  // The same check runs on both folders, so a failure tells whether a file is wrong in the source
  // tree or was not carried over by the build.
  for (const QString& folder : {SourceFolder(), BuiltFolder()}) {
    // Stops the test at once, since a folder that is absent would otherwise be reported as every
    // single file missing.
    ASSERT_TRUE(QFileInfo(folder).isDir()) << folder.toStdString();
    // Hidden files are included so that a stray dot file also shows up as extra. Subfolders are
    // not listed, and so not reported.
    const QStringList found = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    const QStringList differences = Differences(ExpectedNames(), found);
    EXPECT_TRUE(differences.isEmpty()) << folder.toStdString() << "\n"
                                       << differences.join(QLatin1Char('\n')).toStdString();
  }
  // The copy beside the program is the drawing of the source tree, not an older one.
  for (const QString& name : ExpectedNames())
    if (QFileInfo::exists(SourceFolder() + name)) {
      // Names absent from the source tree are skipped, having been reported by the loop above. The
      // comparison sits inside EXPECT_TRUE because EXPECT_EQ would print the whole contents of
      // both files on a mismatch.
      EXPECT_TRUE(ReadFileBytes(BuiltFolder() + name) == ReadFileBytes(SourceFolder() + name))
          << name.toStdString() << " differs beside the program";
    }
}

// Looks at each file twice: through the SVG renderer for validity and size, then as raw text for
// constructs the renderer may well accept but the set does not allow.
TEST(IconFiles, EveryFileIsAScalableDrawingOnTheTwentyFourUnitBox)
{
  // Files that draw differently elsewhere: text needs a font the machine may lack, and
  // a reference leaves the file for something that may not be there.
  const char* const forbidden[] = {"<text", "<image", "<style", "href=", "url(", "font-family", "<filter", "<mask"};
  for (const QString& name : ExpectedNames()) {
    const QString path = BuiltFolder() + name;
    QSvgRenderer renderer(path);
    // An invalid drawing ends the test here, since its view box and size would say nothing.
    ASSERT_TRUE(renderer.isValid()) << name.toStdString();
    EXPECT_EQ(renderer.viewBoxF(), QRectF(0, 0, 24, 24)) << name.toStdString();
    // The view box and the nominal size are separate attributes. A drawing with the right view box
    // but a width and height of 48 passes the line above and is caught here.
    EXPECT_EQ(renderer.defaultSize(), QSize(24, 24)) << name.toStdString();
    // A plain, case-sensitive search of the bytes, so a forbidden word fails the file even inside
    // an XML comment. The element names have no closing bracket, which lets them match tags with
    // attributes; "href=" also matches "xlink:href=", and "url(" rules out gradients defined in
    // the same file.
    const QByteArray text = ReadFileBytes(path);
    for (const char* word : forbidden)
      EXPECT_FALSE(text.contains(word)) << name.toStdString() << " holds " << word;
  }
}

TEST(IconFiles, EveryKeyDrawsAPictureOfItsOwnAtTwentyPixels)
{
  // Maps the hash of a picture to the first key that drew it, so that a repeat can name both keys.
  std::map<QByteArray, QString> byPicture;
  for (const QString& key : GetSvgIconKeys()) {
    const QImage image = RenderSvgFile(BuiltFolder() + key + QStringLiteral(".svg"), 20);
    const std::vector<bool> mask = OpaqueMask(image);
    // Counts pixels of at least half cover, so a picture made of nothing but faint pixels fails as
    // empty too.
    EXPECT_GT(std::count(mask.begin(), mask.end(), true), 0) << key.toStdString() << " draws nothing";
    // The hash is taken over the pixel values, not the file, so two files with different text but
    // the same result count as equal. One differing pixel is enough to make two pictures distinct.
    const QByteArray hash = QCryptographicHash::hash(
      QByteArray(reinterpret_cast<const char*>(image.constBits()), int(image.sizeInBytes())),
      QCryptographicHash::Sha1);
    // emplace does not overwrite: for a hash already present it returns the existing entry and
    // false. If Copy and Paste drew alike, Copy would be stored first and the failure would read
    // "Paste draws the same picture as Copy".
    const auto [where, fresh] = byPicture.emplace(hash, key);
    EXPECT_TRUE(fresh) << key.toStdString() << " draws the same picture as " << where->second.toStdString();
  }
}

// Two measures together: the colour must be weaker, while the shape, taken as the mask of covered
// pixels, must stay nearly the same.
TEST(IconFiles, DisabledPicturesAreTheNormalDrawingInPaleGrey)
{
  // Anti-aliased edges may fall either side of half cover where the colours differ.
  const int tolerance = 6;
  for (const char* key : DisabledKeys) {
    const QString normalPath = BuiltFolder() + QString::fromLatin1(key) + QStringLiteral(".svg");
    const QImage normal = RenderSvgFile(normalPath, 20);
    const QImage disabled = RenderSvgFile(BuiltFolder() + QString::fromLatin1(key) + QStringLiteral("_D.svg"), 20);
    // The comparison is strict, so a normal picture that is wholly grey fails as well: its
    // saturation of 0 leaves nothing lower for the disabled one.
    EXPECT_LT(MeanSaturation(disabled), MeanSaturation(normal)) << key;
    const std::vector<bool> a = OpaqueMask(normal);
    const std::vector<bool> b = OpaqueMask(disabled);
    int differing = 0;
    // Both pictures are rendered at size 20, so one index means the same pixel in either mask. At
    // most 6 of the 400 pixels of a 20 by 20 picture may disagree.
    for (size_t i = 0; i < a.size(); ++i)
      differing += a[i] != b[i] ? 1 : 0;
    EXPECT_LE(differing, tolerance) << key << ": the outline differs from the normal picture";
  }
}

TEST(IconFiles, AnnotationHasActiveAndSelectedLooksOfItsOwn)
{
  const QImage normal = RenderSvgFile(BuiltFolder() + QStringLiteral("Annotation.svg"), 20);
  const QImage active = RenderSvgFile(BuiltFolder() + QStringLiteral("Annotation_A.svg"), 20);
  const QImage selected = RenderSvgFile(BuiltFolder() + QStringLiteral("Annotation_S.svg"), 20);
  // QImage compares pixels, so files that differ in text alone would fail. All three pairs are
  // needed: that both looks differ from the normal picture does not show that they differ from
  // each other.
  EXPECT_NE(active, normal);
  EXPECT_NE(selected, normal);
  EXPECT_NE(selected, active);
  // Both looks are highlights: more colour than the plain picture.
  EXPECT_GT(MeanSaturation(active), MeanSaturation(normal));
  EXPECT_GT(MeanSaturation(selected), MeanSaturation(normal));
}

TEST(IconFiles, ContactSheetShowsEveryKeyInItsCell)
{
  const QStringList keys = GetSvgIconKeys();
  const QImage sheet = SaveIconContactSheet(BuiltFolder(), keys);
  using L = cIconSheetLayout;
  // Adding columns - 1 before the integer division rounds the number of rows up: with 10 columns,
  // 23 keys would give (23 + 9) / 10 = 3 rows. The size is asserted because the pixel reads below
  // depend on it.
  ASSERT_EQ(sheet.size(), QSize(L::columns * L::cellWidth, (keys.size() + L::columns - 1) / L::columns * L::cellHeight));
  for (int i = 0; i < keys.size(); ++i) {
    // The remainder picks the column and the rest centres the icon: in a cell 100 wide, an icon of
    // 20 would start 40 from the cell's left edge.
    const int left = (i % L::columns) * L::cellWidth + (L::cellWidth - L::iconSize) / 2;
    // The quotient picks the row; iconTop is the icon's distance from the top of its cell, so
    // vertically it is placed, not centred.
    const int top = (i / L::columns) * L::cellHeight + L::iconTop;
    int drawn = 0;
    // Only the icon's own square is scanned, so anything else in the cell cannot make an empty
    // icon look drawn.
    for (int y = top; y < top + L::iconSize; ++y)
      for (int x = left; x < left + L::iconSize; ++x)
        drawn += sheet.pixel(x, y) != qRgb(255, 255, 255) ? 1 : 0;
    EXPECT_GT(drawn, 0) << keys[i].toStdString() << " has an empty cell";
  }
}

TEST(IconFiles, ToolBarOfTwentyIconsUnderTheApplicationSheet)
{
  // Declared before the bar, so it is in place when the bar is built and is destroyed after it, as
  // locals go in reverse order.
  cScopedSetting size("Interface.IconSize", nullptr);
  // instance() returns the core type, and style sheets belong to QApplication. The cast gives null
  // when the tests run under a plain core application.
  auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
  ASSERT_NE(application, nullptr);
  // The sheet applies to the whole process, so it is kept here and put back at the end for the
  // tests that follow.
  const QString previousSheet = application->styleSheet();
  ApplyApplicationStyleSheet(application);

  cToolBar bar(QStringLiteral("Action"), QStringLiteral("Brd.ToolBar.Action"));
  ASSERT_EQ(bar.iconSize(), QSize(20, 20));
  const char* const keys[] = {"FileOpen", "FileSave", "Print", "Cam", "Brd", "Sch", "Undo", "Redo",
                              "Stop", "Go", "ZoomAll", "ZoomIn", "ZoomOut", "ZoomSelect", "Move", "Copy",
                              "Rotate", "Delete", "Wire", "Help"};
  // Undo and Redo stand disabled, each with its own pale picture.
  std::vector<QIcon> icons(sizeof keys / sizeof keys[0]);
  // Undo, Redo, Stop and Go have a "_D" file and so get a second picture; the other keys get the
  // normal one only. Stop and Go stay enabled all the same.
  for (size_t i = 0; i < icons.size(); ++i) {
    const QString key = QString::fromLatin1(keys[i]);
    AddSvgIconFile(icons[i], BuiltFolder() + key + QStringLiteral(".svg"), QIcon::Normal);
    if (QFileInfo::exists(BuiltFolder() + key + QStringLiteral("_D.svg")))
      AddSvgIconFile(icons[i], BuiltFolder() + key + QStringLiteral("_D.svg"), QIcon::Disabled);
    // The key doubles as the action's text, which the checks below print to tell which button
    // failed.
    QAction* action = bar.addAction(icons[i], key);
    action->setEnabled(key != QLatin1String("Undo") && key != QLatin1String("Redo"));
  }
  // The order matters: polishing applies the style sheet, which can change margins and button
  // sizes, so it comes before the size hint is read. The bar then has its final size when it is
  // shown.
  bar.ensurePolished();
  bar.resize(bar.sizeHint());
  bar.show();
  // Lets the pending show and layout events run, so that the buttons have their real positions
  // before the picture and the checks.
  QCoreApplication::processEvents();
  const QImage shot = SaveScreenshot(&bar, QStringLiteral("icon-toolbar"));
  // Every icon has its button on the bar, none folded into the extension menu.
  for (QAction* action : bar.actions()) {
    // The tool bar makes a button for each action, and this lookup returns null where there is
    // none.
    const QWidget* button = bar.widgetForAction(action);
    ASSERT_NE(button, nullptr) << action->text().toStdString();
    // A button that does not fit is hidden by the tool bar's layout, so visibility shows whether
    // the size hint left room for all twenty.
    EXPECT_TRUE(button->isVisible()) << action->text().toStdString();
    // geometry() is given in the coordinates of the parent, here the bar, and so can be compared
    // with the bar's own rect().
    EXPECT_TRUE(bar.rect().contains(button->geometry())) << action->text().toStdString();
  }
  bar.hide();
  application->setStyleSheet(previousSheet);

  // The disabled buttons show the drawn pale picture, not one the style derives.
  const QImage pale = RenderSvgFile(BuiltFolder() + QStringLiteral("Undo_D.svg"), 20);
  // Index 6 is Undo in the list of keys above. The format is converted first because QImage treats
  // images of different formats as unequal even when they look the same.
  EXPECT_EQ(icons[6].pixmap(QSize(20, 20), QIcon::Disabled).toImage().convertToFormat(pale.format()), pale);
  // Hiding the bar leaves its size as it was, so the comparison still holds here.
  EXPECT_EQ(shot.size(), bar.size());
}
