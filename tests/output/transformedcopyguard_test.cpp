// The transformed copy guard: what the caller's pointer leads to inside and after the
// guard's scope, and that the drawing is left as it was.
#include "output/transformedcopyguard.h"

#include "cam_demo.h"
#include "message_answers.h"
#include "model/o_board.h"
#include "model/o_signal.h"
#include "model/o_wire.h"

#include <gtest/gtest.h>

namespace {

// Each test gets a freshly loaded board. The signal and track pointers lead into the drawing, so
// they are valid only as long as it lives.
struct TransformedCopyGuard : ::testing::Test {
  void SetUp() override
  {
    QString report;
    drawing = output_test::LoadBoardText(output_test::CamDemoText(), &report);
    ASSERT_TRUE(drawing && drawing->GetBoard()) << report.toStdString();
    signal = drawing->GetBoard()->FindSignal(QStringLiteral("SIG"));
    ASSERT_NE(signal, nullptr);
    // Stops at the signal's first wire. Without one, track ends up null and the assertion below
    // reports it.
    for (cObjectListIterator it(const_cast<cObjectList&>(signal->GetChildren())); oAny* child = it.Current(); it.Next())
      if ((track = child->ToWire()))
        break;
    ASSERT_NE(track, nullptr);
    // Taken from the loaded drawing rather than from the input text, so later comparisons show
    // only what a guard changed and not how the writer formats.
    written = drawing->WriteString();
  }

  // The serial number the next design object gets: equal before and after a scope when
  // the scope made no object.
  static int32_t NextObjectSerial() { return oWire().GetSerial(); }

  cMessageAnswers answers;
  std::unique_ptr<oDrawing> drawing;
  oSignal* signal = nullptr;
  oWire* track = nullptr;
  QString written;
};

TEST_F(TransformedCopyGuard, TheIdentityKeepsTheSourceAndMakesNothing)
{
  oAny* place = track;
  // The probe uses up a serial number itself: if it reads 41 here, the one after the scope must
  // read 42, and an object made in between would push it to 43.
  const int32_t before = NextObjectSerial();
  {
    cTransformedCopyGuard guard(&place, IdentityTransformation);
    EXPECT_EQ(place, track);
    EXPECT_EQ(guard.GetDuplicate(), nullptr);
    EXPECT_EQ(guard.GetSource(), track);
  }
  EXPECT_EQ(NextObjectSerial(), before + 1) << "an object was made for the identity";
  EXPECT_EQ(place, track);
}

TEST_F(TransformedCopyGuard, AMirroringTransformationShowsAMirroredDuplicateForTheScope)
{
  const tPoint one = track->OneEnd(), other = track->OtherEnd();
  const int layer = track->GetLayer();
  oAny* place = track;
  {
    // With no offset, mirroring only negates x: an end at (1000, 2000) is expected at (-1000,
    // 2000).
    cTransformedCopyGuard guard(&place, cTransformation(cRotation(cRotation::MirrorBit), 0, 0));
    ASSERT_NE(place, track);
    ASSERT_EQ(place, guard.GetDuplicate());
    const oWire* mirrored = place->ToWire();
    ASSERT_NE(mirrored, nullptr);
    EXPECT_EQ(mirrored->OneEnd(), tPoint(-one.x, one.y));
    EXPECT_EQ(mirrored->OtherEnd(), tPoint(-other.x, other.y));
    // Checks the premise of the next line, as 16 is the expected mirror layer only for a track on
    // layer 1.
    EXPECT_EQ(layer, 1);
    EXPECT_EQ(mirrored->GetLayer(), 16) << "the top layer mirrors to the bottom";
    EXPECT_EQ(track->OneEnd(), one) << "the source is left alone";
  }
  EXPECT_EQ(place, track);
  EXPECT_EQ(track->GetLayer(), layer);
  EXPECT_EQ(drawing->WriteString(), written);
  EXPECT_TRUE(answers.Messages().isEmpty());
}

TEST_F(TransformedCopyGuard, AnObjectThatCannotBeTransformedStays)
{
  oAny* place = signal;
  const int32_t before = NextObjectSerial();
  {
    // Both the turn and the offset differ from the identity, so the signal stays because of what
    // it is and not because there was nothing to do.
    cTransformedCopyGuard guard(&place, cTransformation(cRotation(cRotation::QuarterTurn), 1000, 2000));
    EXPECT_EQ(place, signal);
    EXPECT_EQ(guard.GetDuplicate(), nullptr);
  }
  EXPECT_EQ(NextObjectSerial(), before + 1);
  EXPECT_EQ(place, signal);
  EXPECT_EQ(drawing->WriteString(), written);
}

TEST_F(TransformedCopyGuard, AnEmptyPlaceIsLeftEmpty)
{
  oAny* place = nullptr;
  {
    cTransformedCopyGuard guard(&place, cTransformation(cRotation(cRotation::QuarterTurn), 0, 0));
    EXPECT_EQ(place, nullptr);
  }
  EXPECT_EQ(place, nullptr);
}

}  // namespace
