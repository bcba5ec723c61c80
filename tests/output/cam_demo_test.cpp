// The CAM demonstration board and its schematic hold what the output tests and the
// later CAM tests rely on.
#include "cam_demo.h"

#include "cam_ui/processor/drillcollector.h"
#include "message_answers.h"
#include "model/o_board.h"
#include "model/o_boardshape.h"
#include "model/o_elemen.h"
#include "model/o_part.h"
#include "model/o_schema.h"

#include <gtest/gtest.h>

namespace {

// The parts on both the board and the schematic, with their values and part numbers.
const struct {
  const char* name;
  const char* value;
  const char* mpn;
} DemoParts[] = {{"R1", "10k", "RC0805-10K"}, {"C10", "100n", "CC0805-100N"}, {"J1", "HDR3", ""}};

TEST(CamDemoFixture, TheBoardHoldsWhatTheTestsUse)
{
  cMessageAnswers answers;
  QString report;
  const std::unique_ptr<oDrawing> drawing = output_test::LoadBoardText(output_test::CamDemoText(), &report);
  ASSERT_TRUE(drawing && drawing->GetBoard()) << report.toStdString();
  EXPECT_TRUE(report.trimmed().isEmpty()) << report.toStdString();
  oBoard* board = drawing->GetBoard();

  cDrillCollector statistics(drawing.get());
  ASSERT_TRUE(statistics.HasBoardOutline());
  const cBox box = statistics.GetBoundingBox();
  EXPECT_EQ(box.right - box.left, 32000000) << "100 mm";
  EXPECT_EQ(box.top - box.bottom, 25600000) << "80 mm";
  EXPECT_EQ(statistics.GetCopperLayerCount(), 2);
  EXPECT_EQ(statistics.GetBoardThickness(), 512000) << "1.6 mm";
  EXPECT_EQ(board->GetBoardShape()->GetInnerContours().size(), 2u) << "the milled cut-out and the mounting hole";
  EXPECT_EQ(statistics.CountDrills(PTH), 3);
  EXPECT_EQ(statistics.CountDrills(NPTH), 1);
  EXPECT_EQ(statistics.CountDrills(VIA), 1);
  EXPECT_EQ(statistics.GetTopSmdComponentCount(), 1u);
  EXPECT_EQ(statistics.GetBottomSmdComponentCount(), 1u);

  for (const auto& p : DemoParts) {
    const oElement* element = board->FindElement(QLatin1String(p.name));
    ASSERT_NE(element, nullptr) << p.name;
    EXPECT_EQ(element->GetValue(), QLatin1String(p.value)) << p.name;
    EXPECT_EQ(element->GetAttributeValue(QStringLiteral("MPN"), false), QLatin1String(p.mpn)) << p.name;
  }
  EXPECT_EQ(board->FindElement(QStringLiteral("J1"))->GetRotation().word, cRotation::QuarterTurn);
  EXPECT_TRUE(answers.Texts().isEmpty()) << qPrintable(answers.Texts().join('|'));
}

TEST(CamDemoFixture, TheSchematicHoldsTheSameParts)
{
  cMessageAnswers answers;
  QString report;
  const QString path = QStringLiteral(KELVO_TEST_DATA_DIR "/output/data/cam-demo.sch");
  const std::unique_ptr<oDrawing> drawing(
      LoadDrawingFromXml(QStringLiteral("cam-demo.sch"), QString::fromUtf8(ReadFileBytes(path)), &report));
  ASSERT_TRUE(drawing && drawing->GetSchematic()) << report.toStdString();
  EXPECT_TRUE(report.trimmed().isEmpty()) << report.toStdString();
  const oSchematic* schematic = drawing->GetSchematic();
  EXPECT_EQ(schematic->GetParts().Count(), 3);
  for (const auto& p : DemoParts) {
    const oPart* part = schematic->FindPart(QLatin1String(p.name));
    ASSERT_NE(part, nullptr) << p.name;
    EXPECT_EQ(part->GetValue(), QLatin1String(p.value)) << p.name;
    EXPECT_EQ(part->GetAttribute(QStringLiteral("MPN"), true), QLatin1String(p.mpn)) << p.name;
  }
  EXPECT_TRUE(answers.Texts().isEmpty()) << qPrintable(answers.Texts().join('|'));
}

}  // namespace
