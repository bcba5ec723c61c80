// The analysis of a schematic's library update looks into the partner board's library
// too: a footprint the schematic holds unchanged but the board holds in another form is
// recorded without an old object, and nothing in either drawing changes.
#include "library/lbrupdate.h"

#include "model/drawfile.h"
#include "model/o_board.h"
#include "model/o_librar.h"
#include "model/o_macro.h"
#include "model/o_schema.h"
#include "model/o_smd.h"
#include "u_ctrl/commandtext.h"

#include "update_pair.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

#include <memory>

namespace UpdateTest {

// The analysis runs twice on one pair. In the first pass the board's R0805 equals the incoming
// one; in the second the board's copy has an extra pad, so that pad alone explains the one
// recorded footprint update.
TEST(LibraryUpdatePartner, AFootprintThatDiffersOnlyInTheBoardIsRecordedWithoutOldObject)
{
  tUpdatePair pair;
  ASSERT_TRUE(pair.IsLinked());
  oSchematic* schematic = pair.schematic()->GetSchematic();
  const cLibraryRef rcl(QStringLiteral("rcl"), QString());
  oLibrary* embedded = schematic->FindLibrary(rcl);
  ASSERT_NE(embedded, nullptr);

  // The new library: the schematic's rcl as it is.
  QFile file(FixturePath(QStringLiteral("pair.sch")));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(file.readAll());
  // The lazy match with dot matching newlines takes the block only as far as the first closing
  // library tag; a greedy one would run on to the last library of the schematic.
  const QRegularExpressionMatch block =
    QRegularExpression(QStringLiteral("<library name=\"rcl\">.*?</library>\n"),
                       QRegularExpression::DotMatchesEverythingOption)
      .match(text);
  ASSERT_TRUE(block.hasMatch());
  // The text in front of the schematic element supplies the file header and drawing settings, so
  // header, library block and the two closing tags together form a loadable library drawing.
  const int drawingEnd = text.indexOf(QStringLiteral("<schematic>"));
  const QString libraryText = text.left(drawingEnd) + block.captured(0) + QStringLiteral("</drawing>\n</kelvo>\n");
  QString report;
  std::unique_ptr<oDrawing> libraryDrawing(LoadDrawingFromXml(QStringLiteral("rcl.lbr"), libraryText, &report));
  ASSERT_TRUE(libraryDrawing) << report.toStdString();
  oLibrary* incoming = libraryDrawing->GetLibrary();
  // The incoming library gets the same reference as the embedded one, under which the board's
  // library is looked up too.
  incoming->SetLibraryRef(rcl);

  oLibrary* boardLibrary = pair.board()->GetBoard()->FindLibrary(rcl);
  ASSERT_NE(boardLibrary, nullptr);
  oPackage* boardPackage = boardLibrary->FindPackage(QStringLiteral("R0805"));
  ASSERT_NE(boardPackage, nullptr);

  // The order matters: the pad inserted for true is never taken out again, so the case of equal
  // footprints has to come first.
  for (const bool boardDiffers : {false, true}) {
    SCOPED_TRACE(boardDiffers ? "the board's footprint differs" : "both alike");
    if (boardDiffers) {
      // The board's copy of the footprint gets a third pad.
      auto* extra = new oSmd(boardPackage);
      extra->Set(0, 1000000, 100000, 100000, 1, 0, cRotation(), QStringLiteral("3"), true, true, true);
      boardPackage->Insert(extra);
    }
    // Taken after the pad went in, so that the comparison at the end measures the analysis alone.
    const QString start = pair.BothXml();
    tLibraryUpdateContext context(schematic, embedded, incoming, false);
    ASSERT_TRUE(context.IsValid());
    // Starting at -1 makes the expected 0 a value that Prepare has to write.
    int word = -1;
    EXPECT_TRUE(context.Prepare(embedded->FindDeviceSet(QStringLiteral("R")), incoming->FindDeviceSet(QStringLiteral("R")),
                                &word));
    EXPECT_EQ(word, 0);
    ASSERT_EQ(context.packageUpdates.Size(), boardDiffers ? 1 : 0);
    if (boardDiffers) {
      EXPECT_EQ(context.packageUpdates.At(0)->oldObject, nullptr);
      EXPECT_EQ(context.packageUpdates.At(0)->newObject, incoming->FindPackage(QStringLiteral("R0805")));
      EXPECT_TRUE(start.contains(QStringLiteral("<smd name=\"3\"")));
    }
    EXPECT_EQ(context.symbolUpdates.Size(), 0);
    EXPECT_EQ(context.package3dUpdates.Size(), 0);
    // The device set is recorded in both passes and marked identical even when the board's
    // footprint differs.
    ASSERT_EQ(context.deviceSetUpdates.Size(), 1);
    EXPECT_TRUE(context.deviceSetUpdates.At(0)->identical);
    EXPECT_EQ(pair.BothXml(), start) << "the analysis changes neither drawing";
    EXPECT_TRUE(pair.answers.Texts().isEmpty()) << pair.answers.Texts().join('|').toStdString();
  }
}

} // namespace UpdateTest
