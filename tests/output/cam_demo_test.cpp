// The CAM demonstration board and its schematic hold what the output tests and the
// later CAM tests rely on.
#include "cam_demo.h"

#include "../model/recording_device.h"

#include "cam_ui/processor/drillcollector.h"
#include "message_answers.h"
#include "model/o_board.h"
#include "model/o_boardshape.h"
#include "model/o_elemen.h"
#include "model/o_part.h"
#include "model/o_schema.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>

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

// With its legend layers in use, the board shows on the screen J1's name and value where
// its package's placeholders stand, turned with it: J1 is not smashed, so reading built
// them from the placeholders. R1 and C10 are smashed: they show what their stored
// attributes show, which is nothing (a hidden part number each).
TEST(CamDemoFixture, TheScreenShowsTheHeadersNameAndValueAndOfTheSmashedPartsWhatTheyStore)
{
  cMessageAnswers answers;
  QString text = output_test::CamDemoText();
  for (const char* layer : {"tPlace", "tNames", "bNames", "tValues", "bValues"})
    text.replace(QStringLiteral("name=\"%1\" color=\"7\" fill=\"1\" visible=\"yes\" active=\"no\"").arg(layer),
                 QStringLiteral("name=\"%1\" color=\"7\" fill=\"1\" visible=\"yes\" active=\"yes\"").arg(layer));
  QString report;
  const std::unique_ptr<oDrawing> drawing = output_test::LoadBoardText(text, &report);
  ASSERT_TRUE(drawing && drawing->GetBoard()) << report.toStdString();

  constexpr int32_t mm = 320000;
  TestObjects::tRecordingDevice device;
  device.mode = 0;
  device.visibleBox = cBox(-mm, -mm, 101 * mm, 81 * mm);
  drawing->GetBoard()->Draw(device, &drawing->GetSettings(), IdentityTransformation);

  const struct {
    const char* text;
    int layer;
    double x, y;  // mm
    uint16_t rotation;
  } shown[] = {
      // The package's (-3.81, 1.905) and (-3.81, -3.175), turned by 90 degrees about (60, 40).
      {"J1", 25, 58.095, 36.19, cRotation::QuarterTurn},
      {"HDR3", 27, 63.175, 36.19, cRotation::QuarterTurn},
      {"KELVO CAM DEMO", 21, 30, 72, 0},
  };
  const std::vector<TestObjects::tDrawCall> texts = device.Of(QStringLiteral("Text"));
  QStringList drawn;
  for (const TestObjects::tDrawCall& call : texts)
    drawn << QStringLiteral("%1@%2").arg(call.text).arg(call.layer);
  for (const auto& s : shown) {
    const auto match = std::count_if(texts.begin(), texts.end(), [&](const TestObjects::tDrawCall& call) {
      return call.text == QLatin1String(s.text) && call.layer == s.layer && call.rotation == s.rotation &&
             std::abs(call.x - s.x * mm) <= 2 && std::abs(call.y - s.y * mm) <= 2;
    });
    EXPECT_EQ(match, 1) << s.text << " among " << qPrintable(drawn.join(QStringLiteral(", ")));
  }
  // Nothing else: no placeholder shown as it is written, no name or value of R1 or C10,
  // no part number.
  EXPECT_EQ(texts.size(), std::size(shown)) << qPrintable(drawn.join(QStringLiteral(", ")));
}

}  // namespace
