/*
 * Checks what oText sends to a drawing device: the text itself, the marker at its origin, and the
 * font and position it uses. A fixture puts a text into a drawing, the test adjusts settings,
 * flags or device mode, and Draw writes its calls into a recording device that the test then reads
 * back. The tables mostly start from a plain case and change one condition per row, so a failing
 * row points at one rule. Some inputs are program-wide, namely the origin option, the lock
 * override count and the vector font setting, and the tests put them back so that later cases
 * start from the same state.
 */
#include "Document/DocumentSelection.h"
#include "editor/drawwindow.h"
#include "kelvorc.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_text.h"
#include "recording_device.h"
#include "settings.h"
#include "test_objects.h"

#include <gtest/gtest.h>

#include <QString>

#include <vector>

using TestObjects::tBox;
using TestObjects::tDrawCall;
using TestObjects::tRecordingDevice;
using TestObjects::tScopedValue;

namespace o_text_draw_test {

// The option is program-wide; every test leaves it as it found it.
struct tOriginOption : tScopedValue<bool> {
  explicit tOriginOption(bool on) : tScopedValue<bool>(CachedOptions.showTextOrigins, on) {}
};

// Packages are not modelled here yet; the stand-in only has to answer the cast.
class tPackage : public tBox
{
public:
  using tBox::tBox;
  const oPackage* ToPackage() const override { return reinterpret_cast<const oPackage*>(this); }
  oPackage* ToPackage() override { return reinterpret_cast<oPackage*>(this); }
};

// Texts on layer 21 at (100000, 200000): in the drawing's root, or in a package that
// an element places or one that stands on its own.
struct tTexts {
  // The declaration order of the members matters: element needs root, placed needs element, and
  // this body needs both drawing and root to be ready.
  tTexts()
  {
    drawing.InstallRootObject(root);
    // The selection filter of a board lets texts through.
    Settings()->SetMode(emBoard);
    Settings()->selectionFilter->SetTypes(Settings()->GetDefaultSelectionTypes());
  }
  oText* Add(int32_t size, oAny* owner = nullptr)
  {
    // An owner given here must really be a tBox, since the cast is unchecked; the packages and the
    // locked owner of these tests are. Without an owner the text goes into the root.
    tBox* list = owner ? static_cast<tBox*>(owner) : root;
    auto* text = new oText(list);
    list->children.InsertBefore(text, nullptr);
    text->Set(100000, 200000, size, 8, 0, cRotation(), 21, QStringLiteral("R1"), 0);
    return text;
  }
  // This is the drawing's own settings object, so a change made through it is seen by the Draw
  // call that gets the same pointer.
  cDrawingSettings* Settings() { return &drawing.GetSettings(); }

  oDrawing drawing;
  tBox* root = new tBox;
  oElement element{root};
  tPackage placed{QString(), &element};
  tPackage loose{QString(), root};
};

struct tSegment {
  int32_t x1, y1, x2, y2;
};

// Turns the recorded line calls into segments and checks width and layer on the way. The checks
// are EXPECT and not ASSERT because a fatal assertion cannot be used in a function that returns a
// value.
std::vector<tSegment> Lines(const tRecordingDevice& device, int layer)
{
  std::vector<tSegment> lines;
  for (const tDrawCall& call : device.Of(QStringLiteral("Line"))) {
    EXPECT_EQ(call.ratio, 0) << "width";
    EXPECT_EQ(call.layer, layer);
    lines.push_back({call.x, call.y, call.a, call.b});
  }
  return lines;
}

// Lives in the namespace of tSegment so that the comparison of two vectors finds it. The ends are
// compared in order: a segment drawn the other way round is not equal.
bool operator==(const tSegment& a, const tSegment& b)
{
  return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2;
}

// Lets a failed comparison print its segments as (x1,y1)-(x2,y2); it too must stay in the
// namespace of tSegment to be found.
std::ostream& operator<<(std::ostream& out, const tSegment& s)
{
  return out << "(" << s.x1 << "," << s.y1 << ")-(" << s.x2 << "," << s.y2 << ")";
}

} // namespace o_text_draw_test

using namespace o_text_draw_test;

TEST(TextOrigin, CrossOrLockedXSizedByTheText)
{
  struct Case {
    int32_t size;
    bool locked;
    std::vector<tSegment> expected;
  };
  const int32_t x = 100000, y = 200000;
  // An arm is half the text size, at most 162560: 200000 gives 100000, 325120 gives exactly
  // 162560, and 1000000 would give 500000 but is limited. The X of a locked text reaches two
  // thirds of that along both axes, rounded down: 100000 becomes 66666 and 162560 becomes 108373.
  const Case cases[] = {
    {200000, false, {{x - 100000, y, x + 100000, y}, {x, y - 100000, x, y + 100000}}},
    {325120, false, {{x - 162560, y, x + 162560, y}, {x, y - 162560, x, y + 162560}}},
    {1000000, false, {{x - 162560, y, x + 162560, y}, {x, y - 162560, x, y + 162560}}}, // limited
    {200000, true, {{x - 66666, y - 66666, x + 66666, y + 66666}, {x - 66666, y + 66666, x + 66666, y - 66666}}},
    {1000000, true, {{x - 108373, y - 108373, x + 108373, y + 108373}, {x - 108373, y + 108373, x + 108373, y - 108373}}},
  };
  tOriginOption option(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.size << (c.locked ? " locked" : ""));
    tTexts texts;
    oText* text = texts.Add(c.size);
    text->SetLockedFlag(c.locked);
    tRecordingDevice device;
    text->Draw(device, texts.Settings(), IdentityTransformation);
    // Since the order of lines and of their ends counts, this also fixes that the horizontal arm,
    // or the rising diagonal of the X, comes first.
    EXPECT_EQ(Lines(device, 21), c.expected);
    // The marker comes before the text.
    ASSERT_EQ(device.Kinds(), (QStringList{"Line@21", "Line@21", "Text@21"}));
  }
}

TEST(TextOrigin, FollowsTheTransformationAndTheMirroredLayer)
{
  tOriginOption option(true);
  tTexts texts;
  oText* text = texts.Add(200000);
  tRecordingDevice device;
  text->Draw(device, texts.Settings(), cTransformation(cRotation(cRotation::MirrorBit), 1000000, 0));
  // x = 1000000 - 100000 after the mirror; layer 21 mirrors to 22.
  const std::vector<tSegment> expected{{800000, 200000, 1000000, 200000}, {900000, 100000, 900000, 300000}};
  // The horizontal arm still runs from the smaller x to the larger. Mirroring its ends would have
  // given 1000000 to 800000, so the arms are laid out around the origin after it has been
  // transformed.
  EXPECT_EQ(Lines(device, 22), expected);
}

TEST(TextDraw, PlotDevicesInPlottingModeAnchorTheTextAtItsOwnOrigin)
{
  tOriginOption option(false);
  tTexts texts;
  oText* text = texts.Add(200000);
  // Turned by 512, half a quarter turn, so that the text's own angle and the 1024 of the
  // transformation can be told apart in the sum of 1536.
  text->Set(100000, 200000, 200000, 8, 0, cRotation(512), 21, QStringLiteral("R1"), 0);
  // A quarter turn and a shift: the origin (100000, 200000) goes to (800000, 100000).
  const cTransformation turned(cRotation(1024), 1000000, 0);
  const struct {
    int mode;
    int32_t x, y;
  } cases[] = {{0, 800000, 100000}, {1, 800000, 100000}, {3, 100000, 200000}};
  for (const auto& c : cases) {
    tRecordingDevice device;
    device.mode = c.mode;
    // The quarter turn takes (x, y) to (-y, x), here (-200000, 100000), and the shift adds 1000000
    // to x. Mode 3 reports the origin as it was before both, although it gets the same
    // transformation.
    text->Draw(device, texts.Settings(), turned);
    const std::vector<tDrawCall> drawn = device.Of(QStringLiteral("Text"));
    ASSERT_EQ(drawn.size(), 1u) << c.mode;
    EXPECT_EQ(drawn[0].x, c.x) << c.mode;
    EXPECT_EQ(drawn[0].y, c.y) << c.mode;
    // The turn is the text's own and the transformation's in every mode.
    EXPECT_EQ(drawn[0].rotation, 1536) << c.mode;
  }
}

TEST(TextOrigin, OnlyWhereOriginsAreWanted)
{
  struct Case {
    const char* what;
    bool option;
    int mode;
    bool suppressed;
    int owner; // 0 the drawing, 1 a placed package, 2 a package on its own
    uint8_t layerFlags;
    bool textsSelectable;
    bool marker;
  };
  const Case cases[] = {
    {"shown", true, 0, false, 0, 0x0F, true, true},
    {"option off", false, 0, false, 0, 0x0F, true, false},
    {"pixmap output", true, 1, false, 0, 0x0F, true, false},
    {"plot device", true, 3, false, 0, 0x0F, true, false},
    {"settings suppress origins", true, 0, true, 0, 0x0F, true, false},
    {"package placed by an element", true, 0, false, 1, 0x0F, true, false},
    {"package of its own", true, 0, false, 2, 0x0F, true, true},
    {"layer shown but objects not visible", true, 0, false, 0, 0x07, true, false},
    {"texts filtered out", true, 0, false, 0, 0x0F, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tOriginOption option(c.option);
    tTexts texts;
    // Built anew for each case because the packages belong to this case's fixture. The order must
    // match the owner numbers in the table.
    oAny* owners[] = {nullptr, &texts.placed, &texts.loose};
    oText* text = texts.Add(200000, owners[c.owner]);
    texts.Settings()->suppressTextOrigins = c.suppressed;
    // Compared with 0x0F, the value 0x07 lacks the bit 0x08: the marker goes, but the text is
    // still drawn.
    texts.Settings()->layerInfo.flags[21] = c.layerFlags;
    if (!c.textsSelectable)
      texts.Settings()->selectionFilter->SetTypes(cLayerSet());
    tRecordingDevice device;
    device.mode = c.mode;
    text->Draw(device, texts.Settings(), IdentityTransformation);
    EXPECT_EQ(device.Of(QStringLiteral("Line")).size(), c.marker ? 2u : 0u);
    // None of the conditions may take the text away with its marker.
    EXPECT_EQ(device.Of(QStringLiteral("Text")).size(), 1u);
  }
}

TEST(TextDraw, ScreenSkipsTextsOutsideTheClipRectangle)
{
  tOriginOption option(false);
  struct Case {
    int mode;
    cBox visible;
    bool drawn;
  };
  // The text's origin is at x = 100000, so the room reaches left to 100000 - 162560 = -62560. A
  // clip rectangle ending at -62000 still touches it, one ending at -63000 does not. The room is
  // the full limit although the option is off and a text of size 200000 would have arms of just
  // 100000. Mode 3 draws without regard to the rectangle.
  const Case cases[] = {
    {0, cBox(5000000, 5000000, 6000000, 6000000), false},
    {3, cBox(5000000, 5000000, 6000000, 6000000), true},
    {0, cBox(0, 0, 6000000, 6000000), true},
    // The origin marker's room counts: 162560 around the origin.
    {0, cBox(-300000, 0, -62000, 6000000), true},
    {0, cBox(-300000, 0, -63000, 6000000), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mode << " " << c.visible.left << " " << c.visible.right);
    tTexts texts;
    oText* text = texts.Add(200000);
    tRecordingDevice device;
    device.mode = c.mode;
    device.visibleBox = c.visible;
    text->Draw(device, texts.Settings(), IdentityTransformation);
    EXPECT_EQ(device.Of(QStringLiteral("Text")).size(), c.drawn ? 1u : 0u);
  }
}

TEST(TextHidden, ReferenceLayersAndOddAnglesByFilter)
{
  struct Case {
    bool filters[4];
    int layer;
    uint16_t rotation;
    bool hidden;
  };
  // With no filter set, layers 81, 94 and 100 hide a text while 1, 21 and 80 show it. The first
  // filter reverses this for 94, 88 and 21, and the third lets 99 through but not 100. The second
  // and fourth pass a text whose angle is no multiple of 1024, so 512 and 100 pass and 1024 does
  // not.
  const Case cases[] = {
    {{false, false, false, false}, 21, 0, false},
    {{false, false, false, false}, 1, 0, false},
    {{false, false, false, false}, 80, 0, false},
    {{false, false, false, false}, 81, 0, true},
    {{false, false, false, false}, 94, 0, true},
    {{true, false, false, false}, 94, 0, false},
    {{true, false, false, false}, 88, 0, false},
    {{false, false, true, false}, 99, 0, false},
    {{false, false, true, false}, 100, 0, true},
    {{true, false, false, false}, 21, 0, true},
    // Off the reference layers, only a text at an odd angle may pass.
    {{false, true, false, false}, 94, 0, true},
    {{false, true, false, false}, 94, 512, false},
    {{false, false, false, true}, 94, 512, false},
    {{false, false, false, true}, 94, 1024, true},
    {{false, false, false, true}, 94, 0x1000 | 2048, true},
    {{true, true, false, false}, 21, 100, false},
    {{false, false, false, false}, 94, 512, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.filters[0] << c.filters[1] << c.filters[2] << c.filters[3] << " layer "
                                    << c.layer << " rotation " << c.rotation);
    oText text;
    text.Set(0, 0, 100000, 8, 0, cRotation(c.rotation), c.layer, QStringLiteral("T"), 0);
    // A fresh device per case is needed: IsHidden sets unfilteredObjectMet on it when a text
    // passes, and an old mark would hide a missing one.
    tRecordingDevice device;
    for (int i = 0; i < 4; ++i)
      device.objectFilter[i] = c.filters[i];
    EXPECT_EQ(text.IsHidden(device), c.hidden);
    EXPECT_EQ(device.unfilteredObjectMet, !c.hidden);
  }
}

namespace o_text_draw_test {

// A locked owner, like an element whose texts follow it only when it may move.
class tLockedOwner : public tBox
{
public:
  using tBox::tBox;
  bool IsLocked() const override { return true; }
};

} // namespace o_text_draw_test

TEST(TextDraw, LockedTextOfALockedSelectedOwnerStaysWhileTheSelectionIsDragged)
{
  tOriginOption option(false);
  struct Case {
    const char* what;
    bool ownerSelected, textLocked, textMarked;
    int overrides;
    bool moves;
  };
  // The text is held when its locked owner is selected, it is locked itself, it is not marked and
  // no override runs. The other rows each break one of these conditions and let it follow the drag
  // from 100000 to 600000.
  const Case cases[] = {
    {"held by its owner", true, true, false, 0, false},
    {"owner not selected", false, true, false, 0, true},
    {"text not locked", true, false, false, 0, true},
    {"text marked for the operation", true, true, true, 0, true},
    {"copy or paste running", true, true, false, 1, true},
  };
  const cTransformation drag(cRotation(), 500000, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tTexts texts;
    auto* owner = new tLockedOwner(QString(), texts.root);
    texts.root->children.InsertBefore(owner, nullptr);
    oText* text = texts.Add(200000, owner);
    text->SetLockedFlag(c.textLocked);
    if (c.ownerSelected)
      owner->SetFlags(ofSelected);
    if (c.textMarked)
      text->SetFlags(ofMarked);
    LockOverrideCount += c.overrides;
    tRecordingDevice device;
    text->Draw(device, texts.Settings(), drag);
    // Taken back before the assertions, because a failing ASSERT leaves the test at once and would
    // carry the raised count into later tests.
    LockOverrideCount -= c.overrides;
    const auto drawn = device.Of(QStringLiteral("Text"));
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].x, c.moves ? 600000 : 100000);
  }
}

TEST(TextDraw, SettingsCanLeaveTextsOut)
{
  tTexts texts;
  oText* text = texts.Add(200000);
  texts.Settings()->suppressTexts = true;
  tRecordingDevice device;
  text->Draw(device, texts.Settings(), IdentityTransformation);
  // No call of any kind may be recorded, so the origin marker has to stay away as well.
  EXPECT_TRUE(device.calls.empty());
}

TEST(TextDraw, ALockedOwnerKeepsItsTextsUnlessTheLockIsOverridden)
{
  tTexts texts;
  auto* owner = new tLockedOwner(QString(), texts.root);
  texts.root->children.InsertBefore(owner, nullptr);
  owner->SetFlags(ofSelected);
  oText* text = texts.Add(200000, owner);
  const cTransformation move(cRotation(), 500000, 0);
  int32_t x, y;
  // The text has been given no lock of its own; for this move the lock of the selected owner is
  // enough to hold it.
  text->TransformUndoable(move, false);
  text->GetCenter(x, y);
  EXPECT_EQ(x, 100000);
  {
    // The override lasts as long as this object, so the count is back at 0 after the closing
    // brace, as checked at the end.
    cLockOverride copying;
    text->TransformUndoable(move, false);
  }
  text->GetCenter(x, y);
  EXPECT_EQ(x, 600000);
  EXPECT_EQ(LockOverrideCount, 0);
}

TEST(TextDraw, TheCanvasOrTheDrawingCanAskForTheVectorFont)
{
  struct Case {
    const char* what;
    bool alwaysVector;
    bool canvas;
    int mode;
    int setting;
    int expected;
    // The setting changes after the canvas was made, and the canvas is told or not.
    bool late = false;
    bool told = false;
  };
  const Case cases[] = {
      {"stored font", false, true, 0, 0, tfFixed},
      {"drawing forces the vector font", true, false, 0, 0, tfVector},
      {"canvas on the user's request", false, true, 0, 1, tfVector},
      {"user's request in no window", false, false, 0, 1, tfFixed},
      {"canvas plotting", false, true, 3, 0, tfVector},
      {"canvas in another mode", false, true, 1, 0, tfFixed},
      {"request after the canvas was made", false, true, 0, 1, tfFixed, true, false},
      {"request the canvas was told of", false, true, 0, 1, tfVector, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tTexts texts;
    oText* text = texts.Add(320000);
    text->Set(100000, 200000, 320000, 8, tfFixed, cRotation(), 21, QStringLiteral("R1"), 0);
    texts.drawing.AssignAlwaysVectorFont(c.alwaysVector);
    // The device reads the setting when it is constructed, so it must be written before the canvas
    // exists. The late cases write it afterwards, and there it takes effect only through
    // ReadInterfaceSettings.
    if (!c.late)
      KelvoRc.SetInt(QStringLiteral("Interface.VectorFont"), c.setting);
    tRecordingDevice canvas;
    canvas.mode = c.mode;
    if (c.late) {
      KelvoRc.SetInt(QStringLiteral("Interface.VectorFont"), c.setting);
      if (c.told)
        canvas.ReadInterfaceSettings();
    }
    // A canvas is always a display device: without one the drawing is in no window.
    cDrawWindow window;
    if (c.canvas) {
      window.SetDrawing(&texts.drawing);
      window.SetDisplayDevice(&canvas);
    }
    EXPECT_EQ(text->GetEffectiveFont(true), c.expected);
    // With false the font stored in the text is returned, whatever the canvas or drawing asks for.
    EXPECT_EQ(text->GetEffectiveFont(false), tfFixed);
    // The text is drawn, and decomposed, in the font it shows.
    tRecordingDevice device;
    text->Draw(device, texts.Settings(), IdentityTransformation);
    ASSERT_EQ(device.Of(QStringLiteral("Text")).size(), 1u);
    EXPECT_EQ(device.Of(QStringLiteral("Text"))[0].font, c.expected);
    window.SetDrawing(nullptr);
    // The key must be gone before the next case, or a late canvas would already find the setting
    // when it is constructed.
    KelvoRc.Remove(QStringLiteral("Interface.VectorFont"));
  }
}
