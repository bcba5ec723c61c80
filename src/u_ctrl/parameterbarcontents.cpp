// What the parameter bar shows for each command after its head and layer box: the
// sections chosen by the command's code, and those selected by the bits of its
// parameter mask, in their fixed order.
#include "u_ctrl/parameterbar.h"

#include "commands/d_lock.h"
#include "routing/d_ripup.h"
#include "controls/iconset.h"
#include "editor/drawwindow.h"
#include "editor/editorwindow.h"
#include "geometry/primitiv.h"
#include "geometry/units.h"
#include "kelvoassert.h"
#include "model/o_any.h"
#include "model/o_drawin.h"
#include "model/o_text.h"
#include "settings.h"
#include "u_ctrl/commandbuttonmenu.h"
#include "u_ctrl/parameterbuttons.h"
#include "u_ctrl/parametercombobox.h"

#include <QString>

namespace ParameterBarContents {

// Bits of a command's parameter mask, by the section they select.
enum : uint32_t {
  // The names cover the bits tested below; 0x400, 0x02000000 and 0x10000000 to 0x40000000 have
  // none. The underlying type is unsigned because the move bit, 0x80000000, is the top bit of 32
  // and does not fit a signed int.
  pbBitAddLevel = 0x00000001,
  pbBitArc = 0x00000002,
  pbBitHole = 0x00000004,
  // This bit takes a control away instead of adding one: PopulateDrills leaves out the via's Layer
  // box when it is set. A mask of 0x2000 gives via shape, Layer, Drill and Diameter; 0x2008 gives
  // the same without Layer.
  pbBitNoViaLayers = 0x00000008,
  pbBitNetClass = 0x00000010,
  pbBitPinBreakout = 0x00000020,
  pbBitPad = 0x00000040,
  pbBitPin = 0x00000080,
  pbBitPolygon = 0x00000100,
  pbBitReplace = 0x00000200,
  pbBitSmd = 0x00000800,
  pbBitText = 0x00001000,
  pbBitVia = 0x00002000,
  pbBitBend = 0x00004000,
  pbBitWidth = 0x00008000,
  pbBitStyle = 0x00010000,
  pbBitSpin = 0x00020000,
  pbBitMirror = 0x00040000,
  pbBitRotation = 0x00080000,
  pbBitRadius = 0x00100000,
  pbBitFrame = 0x00200000,
  pbBitXref = 0x00400000,
  pbBitDimension = 0x00800000,
  pbBitPorts = 0x01000000,
  pbBitSlice = 0x04000000,
  pbBitFanout = 0x08000000,
  pbBitMove = 0x80000000,
};

// Drawing types.
enum : int { pbDtBoard = 1, pbDtSchematic = 2, pbDtSymbol = 8, pbDtPackage = 16, pbDtDeviceSet = 32 };

// Command codes the sections depend on.
enum : int {
  pbCodeAlign = 30,
  pbCodeLabel = 70,
  pbCodeLock = 74,
  pbCodeEdit3d = 76,
  pbCodeNetBreakout = 89,
  pbCodePadArray = 95,
  pbCodePinArray = 100,
  pbCodeReposition = 124,
  pbCodeRipup = 126,
  pbCodeRoute = 128,
  pbCodeRouteMulti = 130,
  pbCodeSmdArray = 141,
  pbCodeText = 150,
  pbCodeVProbe = 158,
  pbCodeVPProbe = 159,
};

// The keyword tables of the boxes of their own, closed by a null entry; never
// translated. The others are the option keywords of the settings and the model.
const char* const pbOffOn[] = {"off", "on", nullptr};
// The order is part of the code: PopulateCmdRepositionAttributes computes an index into this table
// from the stored value, so entries 1 to 3 must stay in step with the values 11 to 13.
const char* const pbRepositionAttributes[] = {"Restore Default", "Name", "Value", "Name & Value", nullptr};

bool pbIsRoutingCommand(int code)
{
  // The test relies on the three routing codes being consecutive, from pbCodeRoute to
  // pbCodeRouteMulti. The quick-route codes 112 to 115 are not routing commands in this sense,
  // although they get the same layers in the layer box.
  return code >= 128 && code <= 130;
}

QIcon pbIcon(const char* key)
{
  return GetSvgIcon(QLatin1String(key));
}

} // namespace ParameterBarContents

using namespace ParameterBarContents;

// A button of a group: label, icon, status tip (empty: the label, the "own" tip; null:
// the group's), value.
struct cParameterBar::tButton {
  const char* label;
  const char* icon;
  const char* statusTip;
  // The value belongs to the field the group edits, so it has to fit that field's size and, where
  // the group has a mask, lie within the masked bits.
  int value;
};

// The first button starts the run with field, size and mask, and the others inherit them through
// AddButton. With eachFirst every button starts a run and the mask argument is not used, since
// each button's value serves as its mask. The field comes as an untyped pointer, so the size
// passed must be that of the real member. When made is given, the buttons are appended in table
// order.
void cParameterBar::AddButtonGroup(bool exclusive, void* field, uint8_t size, int mask, const tButton* buttons,
                                   int count, bool eachFirst, std::vector<cParameterButton*>* made)
{
  NewButtonGroup(exclusive);
  for (int i = 0; i < count; ++i) {
    const tButton& b = buttons[i];
    const QString label = TR(b.label);
    cParameterButton* button = nullptr;
    if (i == 0 || eachFirst) {
      // A null tip on the first button takes whatever tip the previous run left behind. For that
      // reason a group with a shared tip names it in its first entry and leaves null in the rest.
      const QString tip = b.statusTip ? (*b.statusTip ? TR(b.statusTip) : label) : runStatusTip;
      button = AddFirstButton(pbIcon(b.icon), b.value, label, tip, size, field, eachFirst ? b.value : mask);
    } else if (!b.statusTip) {
      button = AddButton(pbIcon(b.icon), b.value, label, true);
    } else {
      button = AddButton(pbIcon(b.icon), b.value, label, *b.statusTip ? TR(b.statusTip) : label);
    }
    if (made)
      made->push_back(button);
  }
}

// The result only tells whether the code has a section of its own. Populate does not look at it
// and goes on to the mask sections in either case, so a command can have both.
bool cParameterBar::PopulateCommandSection(int code, cDrawingSettings& settings)
{
  switch (code) {
  case pbCodeAlign:
    PopulateCmdAlign(settings);
    return true;
  case pbCodeEdit3d:
    PopulateCmdEdit3d(settings);
    return true;
  case pbCodeLock:
    PopulateCmdLock(settings);
    return true;
  case pbCodeReposition:
    PopulateCmdRepositionAttributes(settings);
    return true;
  case pbCodeRipup:
    PopulateCmdRipup(settings);
    return true;
  default:
    return false;
  }
}

void cParameterBar::PopulateCmdAlign(cDrawingSettings& settings)
{
  // The table is in display order, while the values are what goes into alignMode; they do not run
  // in step. The second button stores 1, the third 5 and the fourth 3, so reordering the row must
  // not renumber the entries.
  static const tButton buttons[] = {
    {"Align To Grid", "AlignGrid", "", 0},
    {"Align Left Edges", "AlignLeft", "", 1},
    {"Align Centers Horizontally", "AlignHorizontal", "", 5},
    {"Align Right Edges", "AlignRight", "", 3},
    {"Align Top Edges", "AlignTop", "", 2},
    {"Align Centers Vertically", "AlignVertical", "", 6},
    {"Align Bottom Edges", "AlignBottom", "", 4},
    {"Distribute Horizontally", "DistributeHorizontal", "", 7},
    {"Distribute Vertically", "DistributeVertical", "", 8},
  };
  NewButtonGroup(true);
  // The run is set up by hand because AddPushButton goes through AddButton, which reads these
  // fields and does not set them. They must be assigned before the loop. The mask of -1 has all
  // bits set, so the value covers the whole field.
  runField = &settings.alignMode;
  runSize = sizeof(settings.alignMode);
  runMask = -1;
  // Edges and distribution need at least two objects to relate.
  const bool several = CountGroupMembers() > 1;
  // The buttons are not checkable, so none stays pressed. Whether they are enabled is settled at
  // build time: with one object in the group only value 0 is enabled, with two all nine are, and a
  // later change of the group shows at the next build.
  for (const tButton& b : buttons)
    AddPushButton(pbIcon(b.icon), b.value, TR(b.label), TR(b.label), false, b.value == 0 || several);
}

void cParameterBar::PopulateCmdEdit3d(cDrawingSettings& settings)
{
  static const tButton buttons[] = {
    {"Edit a 3D Package", "Package3dEdit", "", 0},
    {"Add a Custom 3d Package", "Package3dAdd", "", 1},
    {"Remove Custom 3D Package or Revert to 3D Package from Library", "Package3dDelete", "Remove Custom 3D Package",
     2},
  };
  // The buttons are collected so that the first can be clicked once the whole group exists. That
  // first one must remain the entry with value 0, or every build would start in another mode.
  std::vector<cParameterButton*> made;
  NewButtonGroup(true);
  for (const tButton& b : buttons)
    made.push_back(AddFirstButton(pbIcon(b.icon), b.value, TR(b.label), *b.statusTip ? TR(b.statusTip) : TR(b.label),
                                  sizeof(settings.package3dMode), &settings.package3dMode, -1));
  // Every build starts in the edit mode and says so.
  made.front()->click();
}

void cParameterBar::PopulateCmdLock(cDrawingSettings& settings)
{
  oDrawing* drawing = canvas ? canvas->GetDrawing() : nullptr;
  if (!drawing)
    return;
  const oAny* edited = drawing->GetCurrentObject();
  // Decides whether a drawing without a board still gets the buttons. It does when it has a
  // content library and the object being edited is neither a symbol nor a device set; no edited
  // object at all counts as a footprint too. A schematic with no content library passes neither
  // test and gets nothing.
  const bool footprint = drawing->GetContentLibrary() && !(edited && (edited->ToSymbol() || edited->ToDeviceSet()));
  if (!drawing->GetBoard() && !footprint)
    return;
  static const tButton buttons[] = {
    {"Lock All", "LockAll", "Lock All componenents", 0},
    {"Unlock All", "Unlock", "Unlock All components", 1},
    {"Lock current layer", "LockLayer", "", 2},
  };
  std::vector<cParameterButton*> made;
  AddButtonGroup(true, &settings.lockMode, sizeof(settings.lockMode), -1, buttons, 3, false, &made);
  cEditorWindow* window = GetWindow();
  for (cParameterButton* button : made) {
    // The buttons act once and show no state, so they lose the checkable property that a group
    // button would otherwise use to display the current value.
    button->setCheckable(false);
    const int mode = button->GetValue();
    // After the window took the value: the running LOCK acts on the whole drawing.
    cDrawingSettings* values = &settings;
    // The cast matters because the bar follows a command change only after a delay: a click in
    // between may find another command running, and then nothing is done. Mode 0 calls
    // LockAll(true), mode 1 LockAll(false), and mode 2 locks the layer that is current at the
    // click, not the one at build time.
    connect(button, &cParameterButton::ParameterChanged, this, [window, mode, values]() {
      cCmdLock* lock = window ? dynamic_cast<cCmdLock*>(window->GetCurrentCommand()) : nullptr;
      if (!lock)
        return;
      if (mode == 2)
        lock->LockAllOnLayer(values->GetCurrentLayer(), true);
      else
        lock->LockAll(mode == 0);
    });
  }
}

void cParameterBar::PopulateCmdRepositionAttributes(cDrawingSettings& settings)
{
  const int attribute = settings.nameValueDisplay;
  // Turns the stored value into an index of pbRepositionAttributes. Values 11 to 13 become 1 to 3,
  // so 12 selects "Value"; a value outside that range selects entry 0, "Restore Default".
  const int selected = attribute >= 11 && attribute <= 13 ? attribute - 10 : 0;
  AddLabelledWidget(TR("Reposition"),
                    new cParameterComboBox4Strings(this, &settings, ocNameValueDisplay, pbRepositionAttributes,
                                                   &selected, TR("Select Attribute")),
                    true);
  NewButtonGroup(true);
  AddLabelledWidget(TR("Angle"), new cParameterComboBoxRotation(this, &settings), true);
  // The values run row by row from 2: 2 + 3 * row + column, both counted from 0. Bottom-right is
  // row 2, column 2, which gives 10.
  static const tButton buttons[] = {
    {"Top-left", "PositionTopLeft", "Top left position", 2},
    {"Top-middle", "PositionTopMiddle", "Top middle position", 3},
    {"Top-right", "PositionTopRight", "Top right position", 4},
    {"Middle-left", "PositionMiddleLeft", "Middle left position", 5},
    {"Middle-center", "PositionMiddleCenter", "Middle center position", 6},
    {"Middle-right", "PositionMiddleRight", "Middle right position", 7},
    {"Bottom-left", "PositionBottomLeft", "Bottom left position", 8},
    {"Bottom-middle", "PositionBottomMiddle", "Bottom middle position", 9},
    {"Bottom-right", "PositionBottomRight", "Bottom right position", 10},
  };
  AddButtonGroup(true, &settings.repositionPosition, sizeof(settings.repositionPosition), -1, buttons, 9, false);
}

void cParameterBar::PopulateCmdRipup(cDrawingSettings& settings)
{
  // What a click does besides storing the mode. Hint removes the canvas's pseudo object and puts
  // the tip in the status line, Clear only removes the object, and the last two make the running
  // command act at once without a further click in the drawing.
  enum eExtra { Hint, Clear, AllSignals, Polygons };
  static const struct {
    tButton button;
    eExtra extra;
  } modes[] = {
    {{"Trace, via, or polygon", "RipupDefault",
      "Left-click to select trace, via, or polygon to ripup. Hold ctrl to ripup all connected copper or hold "
      "Ctrl+Alt to ripup the entire signal",
      0},
     Hint},
    {{"Connected copper", "RipupTracesVias",
      "Left-click to ripup traces and vias physically connected to the selection", 1},
     Hint},
    {{"Connected copper On Same Layer", "RipupConnectedCopperOnLayer",
      "Left-click to ripup traces physically connected to the selection on the same layer", 2},
     Hint},
    {{"Signal", "RipupSignal", "Left-click to select Signal to ripup", 3}, Hint},
    {{"Between components", "RipupElementToElement",
      "Left-click on the origin of two components to ripup any connections between them", 4},
     Clear},
    {{"All signal", "RipupAll", "", 5}, AllSignals},
    {{"All visible polygons", "RipupPolygons", "", 6}, Polygons},
  };
  cEditorWindow* window = GetWindow();
  cDrawWindow* target = canvas;
  NewButtonGroup(true);
  // The entry with value 0 starts the run, so it has to stay first in the table. If another came
  // before it, that button would be built with the field, size and mask left over from an earlier
  // run.
  for (const auto& mode : modes) {
    const tButton& b = mode.button;
    const QString tip = *b.statusTip ? TR(b.statusTip) : TR(b.label);
    cParameterButton* button =
      mode.button.value == 0
        ? AddFirstButton(pbIcon(b.icon), b.value, TR(b.label), tip, sizeof(settings.ripupMode), &settings.ripupMode, -1)
        : AddButton(pbIcon(b.icon), b.value, TR(b.label), tip);
    const eExtra extra = mode.extra;
    // The tip and the extra action are captured by copy because both are locals of one loop pass,
    // while the lambda lives as long as the button.
    connect(button, &cParameterButton::ParameterChanged, this, [window, target, extra, tip]() {
      if (extra == Hint || extra == Clear) {
        if (target)
          target->SetPseudoObject(nullptr, false, false, cTransformation(), false);
        if (extra == Hint && window)
          window->SetStatusDetail(tip);
        return;
      }
      // As with LOCK, the command may have changed before the bar was rebuilt; the cast then
      // yields null and the click has no effect beyond the stored mode.
      cCmdRipup* ripup = window ? dynamic_cast<cCmdRipup*>(window->GetCurrentCommand()) : nullptr;
      if (!ripup)
        return;
      if (extra == AllSignals)
        ripup->RipupAllSignals();
      else
        ripup->RipupVisiblePolygons();
    });
  }
}

// The sections are independent tests, not alternatives, so a mask with several bits gets all their
// sections in the order written here. Some bits count in more than one place: the dimension bit
// brings both the type buttons and the text sizes, and the pin bit brings pin buttons, Direction
// and, in the library editors, Swaplevel.
void cParameterBar::PopulateMaskSections(int code, uint32_t mask, cDrawingSettings& settings)
{
  oDrawing* drawing = canvas ? canvas->GetDrawing() : nullptr;
  const bool routing = pbIsRoutingCommand(code);
  // 1. Wire bend.
  if (mask & pbBitBend)
    PopulateWireBend(code, settings);
  // 2. Dimension type.
  if (mask & pbBitDimension) {
    static const tButton buttons[] = {
      {"Parallel", "DimensionParallel", "Parallel dimension", 0},
      {"Horizontal", "DimensionHorizontal", "Horizontal dimension", 1},
      {"Vertical", "DimensionVertical", "Vertical dimension", 2},
      {"Radius", "DimensionRadius", "Radius dimension", 3},
      {"Diameter", "DimensionDiameter", "Diameter dimension", 4},
      {"Angle", "DimensionAngle", "Angle dimension", 5},
      {"Leader", "DimensionLeader", "Leader dimension", 6},
    };
    AddButtonGroup(true, &settings.dimensionType, sizeof(settings.dimensionType), -1, buttons, 7, false);
  }
  // 3. Fanout.
  if (mask & pbBitFanout) {
    static const tButton targets[] = {
      {"Fanout Device", "FanoutDevice", "Automatically Fanout Pins of Selected Device", 0},
      {"Fanout Signal", "FanoutSignal", "Automatically Fanout Pins of Selected Signal", 1},
      {"BGA Autorouter", "Bga", "Auto-breakout BGA Devices", 2},
    };
    // Target and placement are two groups on two fields. Each is exclusive in itself, so choosing
    // a placement leaves the chosen target pressed.
    AddButtonGroup(true, &settings.fanoutTarget, sizeof(settings.fanoutTarget), -1, targets, 3, false);
    static const tButton placements[] = {
      {"Fanout Out", "FanoutOut", "Fanout Vias outside of SMD device", 0},
      {"Fanout In", "FanoutIn", "Fanout Vias inside of SMD device", 1},
      {"Fanout Alternate", "FanoutAlternate", "Fanout Vias alternatiing outside and inside SMD device", 2},
    };
    AddButtonGroup(true, &settings.fanoutViaPlacement, sizeof(settings.fanoutViaPlacement), -1, placements, 3,
                   false);
    // The group stays empty, because AddToggleButton joins none. The call is here for its
    // separator, and it leaves the toggle free to be switched off again, which an exclusive group
    // would prevent.
    NewButtonGroup(true);
    AddToggleButton(pbIcon("FanoutAllowViolations"), TR("Allow Violations"), TR("Allow Design Rule Violations"),
                    &settings.allowViolations);
  }
  // 4. Frame.
  if (mask & pbBitFrame) {
    // Columns and rows are signed: the size is the count and the sign the direction of numbering,
    // so 8 and -8 give the same number of columns numbered in opposite directions.
    AddLabelledWidget(TR("Columns"),
                      new cParameterComboBox4Numbers(
                        this, &settings, ocColumns, -127, 127, &settings.frameColumns,
                        TR("Select or enter number of columns"),
                        TR("Select or enter number of columns (sign defines numbering direction)"), nullptr, 1),
                      true);
    AddLabelledWidget(TR("Rows"),
                      new cParameterComboBox4Numbers(
                        this, &settings, ocRows, -26, 26, &settings.frameRows, TR("Select or enter number of rows"),
                        TR("Select or enter number of rows (sign defines numbering direction)"), nullptr, 1),
                      true);
    // Each border button toggles its own bit.
    static const tButton borders[] = {
      {"Left", "FrameBorderLeft", "Display left frame border", 8},
      {"Top", "FrameBorderTop", "Display top frame border", 4},
      {"Right", "FrameBorderRight", "Display right frame border", 2},
      {"Bottom", "FrameBorderBottom", "Display bottom frame border", 1},
    };
    // The group is not exclusive, and each button's mask is its own value, so the 0 passed as mask
    // is not used. With all borders on the field is 15; switching Top off removes 4 and leaves 11,
    // which is Left, Right and Bottom.
    AddButtonGroup(false, &settings.frameBorder, sizeof(settings.frameBorder), 0, borders, 4, true);
  }
  // 5. Label cross-reference.
  if (mask & pbBitXref) {
    // The group below is told a size of 1 through an untyped pointer. The assertion stops the
    // build if the member ever changes its size, instead of letting the buttons edit only a part
    // of it. The other assertions on one-byte flags in these sections serve the same end.
    static_assert(sizeof(settings.xref) == 1, "the cross-reference flag is one byte");
    static const tButton buttons[] = {
      {"Xref Off", "LabelXrefOff", "Plain label", 0},
      {"Xref On", "LabelXrefOn", "Cross-reference label", 1},
    };
    AddButtonGroup(true, &settings.xref, 1, -1, buttons, 2, false);
  }
  // 6. Width.
  if (mask & pbBitWidth)
    AddLabelledWidget(TR("Width"),
                      new cParameterComboBox4Sizes(this, &settings, ocWidth, &settings.wireWidth,
                                                   TR("Select or enter width")),
                      true);
  // 7. Style.
  if (mask & pbBitStyle)
    AddLabelledWidget(TR("Style"),
                      new cParameterComboBox4Strings(this, &settings, ocStyle, WireStyleWords, &settings.wireStyle,
                                                     TR("Select style")),
                      true);
  // 8. Arc direction and caps.
  if (mask & pbBitArc) {
    static const tButton directions[] = {
      {"Clockwise", "ArcDirectionCW", "Arc direction clockwise", 0},
      {"Counterclockwise", "ArcDirectionCCW", "Arc direction counterclockwise", 1},
    };
    AddButtonGroup(true, &settings.arcDirection, sizeof(settings.arcDirection), -1, directions, 2, false);
    static const tButton caps[] = {
      {"Flat arc caps", "WireCapFlat", "", 0},
      {"Round arc caps", "WireCapRound", "", 1},
    };
    AddButtonGroup(true, &settings.wireCap, sizeof(settings.wireCap), -1, caps, 2, false);
  }
  // 9. Pad, via and hole.
  if (mask & (pbBitPad | pbBitVia | pbBitHole))
    PopulateDrills(code, mask, settings);
  // 10. Smd.
  if (mask & pbBitSmd) {
    NewButtonGroup(true);
    AddCommandButton(pbIcon("SmdArray"), Events(pbCodeSmdArray), TR("Smd Array"), TR("Smd Array"),
                     QStringLiteral("SMDARRAY 'BackToSmd'"));
    AddLabelledWidget(TR("Size"),
                      new cParameterComboBox4Sizes2(this, &settings, ocSmd, &settings.smdSize,
                                                    TR("Select or enter size")),
                      true);
    AddLabelledWidget(TR("Roundness"),
                      new cParameterComboBox4Numbers(this, &settings, ocRoundness, 0, 100, &settings.roundness,
                                                     TR("Select or enter roundness"), TR("Select or enter roundness"),
                                                     "%", 1),
                      true);
  }
  // 11. Rotation.
  if ((mask & (pbBitRotation | pbBitSpin | pbBitMirror)) && drawingType != pbDtDeviceSet)
    PopulateRotation(mask, settings);
  // 12. Text and dimension sizes.
  if (mask & (pbBitText | pbBitDimension))
    PopulateTextSizes(mask, settings);
  // 13. Text font and layout.
  if ((mask & pbBitText) && code != pbCodeVProbe && code != pbCodeVPProbe) {
    // The two probe commands keep the text size and ratio of section 12 but get none of these
    // boxes. TEXT (150) gets Font, Align and Line Distance, LABEL (70) Font alone, and other text
    // commands Font and Align.
    AddLabelledWidget(TR("Font"),
                      new cParameterComboBox4Strings(this, &settings, ocFont, TextFontWords, &settings.textFont,
                                                     TR("Select font")),
                      true);
    if (code != pbCodeLabel)
      AddLabelledWidget(TR("Align"),
                        new cParameterComboBox4Strings(this, &settings, ocAlign, TextAlignNames, &settings.textAlign,
                                                       TR("Select text alignment")),
                        true);
    if (code == pbCodeText)
      AddLabelledWidget(TR("Line Distance"),
                        new cParameterComboBox4Numbers(this, &settings, ocLineDistance, 0, 250,
                                                       &settings.lineDistance, TR("Select or enter line distance"),
                                                       TR("Line distance as percentage of text size"), "%", 1),
                        true);
  }
  // 14. Pin.
  if (mask & pbBitPin)
    PopulatePin(settings);
  // 15. Direction.
  if (mask & (pbBitPin | pbBitPorts)) {
    // Ports know no supply direction.
    AddLabelledWidget(TR("Direction"),
                      new cParameterComboBox4Strings(this, &settings, ocDirection, PinDirectionWords,
                                                     &settings.pinDirection, TR("Select direction"),
                                                     (mask & pbBitPorts) ? 8 : -1),
                      true);
  }
  // 16. Levels, in the library editors.
  if (!(drawingType & (pbDtBoard | pbDtSchematic))) {
    if (mask & pbBitAddLevel)
      AddLabelledWidget(TR("Addlevel"),
                        new cParameterComboBox4Strings(this, &settings, ocAddLevel, AddLevelWords, &settings.addLevel,
                                                       TR("Select addlevel")),
                        true);
    // The pin bit is enough here, while Addlevel needs its own bit. A mask with the pin bit and
    // without the addlevel bit therefore shows Swaplevel alone. The upper limit is the largest
    // 32-bit signed integer.
    if (mask & (pbBitAddLevel | pbBitPin))
      AddLabelledWidget(TR("Swaplevel"),
                        new cParameterSpinBox(this, ocSwapLevel, 0, 2147483647, &settings.swapLevel,
                                              TR("Select or enter swaplevel")),
                        true);
  }
  // 17. Polygon.
  if (mask & pbBitPolygon)
    PopulatePolygon(settings);
  // 18. Replace mode, in boards.
  if ((mask & pbBitReplace) && drawingType == pbDtBoard)
    AddLabelledWidget(TR("Replace pads with same"),
                      new cParameterComboBox4Strings(this, &settings, ocReplaceMode, ReplaceModeWords,
                                                     &settings.replaceMode, TR("Select replace mode")),
                      true);
  // 19. Net class.
  if (mask & pbBitNetClass)
    AddLabelledWidget(TR("Net class"),
                      new cParameterComboBox4NetClasses(this, &settings, drawing ? drawing->GetDesignRules() : nullptr,
                                                        ocClass, TR("Select net class")),
                      true);
  // 20. Pin breakout.
  if (mask & pbBitPinBreakout) {
    NewButtonGroup(true);
    AddCommandButton(pbIcon("NetPinBreakout"), Events(pbCodeNetBreakout), TR("Pin Breakout"), TR("Pin Breakout"),
                     QString());
  }
  // 21. Radius: one separator before the box.
  if (mask & pbBitRadius) {
    NewButtonGroup(true);
    // NewButtonGroup has just added a separator and cleared the flag. Setting it again tells
    // AddLabelledWidget that the stretch is already open; without this line two separators would
    // stand side by side.
    separatorAdded = true;
    // Routing commands have a corner radius with a list of its own, separate from the miter radius
    // of the other commands, and get no choice between straight and round miters.
    if (routing) {
      AddLabelledWidget(TR("Radius"),
                        new cParameterComboBox4Sizes(this, &settings, ocRouteRadius, &settings.routeRadius,
                                                     TR("Select or enter corner radius")),
                        true);
    } else {
      AddLabelledWidget(TR("Radius"),
                        new cParameterComboBox4Sizes(this, &settings, ocMiterRadius, &settings.miterRadius,
                                                     TR("Select or enter miter radius")),
                        true);
      static_assert(sizeof(settings.miterSign) == 1, "the miter style is one byte");
      // The straight miter comes first on the bar but stores 1, and the round one stores 0, so
      // position and value must not be confused.
      static const tButton buttons[] = {
        {"Straight miter wire", "MiterStraight", "", 1},
        {"Round miter wire", "MiterRound", "", 0},
      };
      AddButtonGroup(true, &settings.miterSign, 1, -1, buttons, 2, false);
    }
  }
  // 22. Slice.
  if (mask & pbBitSlice) {
    static const tButton buttons[] = {
      {"Slice without ripup", "SliceDefault", "", 0},
      {"Slice with left segment ripup", "SliceLeft", "", 1},
      {"Slice with right segment ripup", "SliceRight", "", 2},
    };
    AddButtonGroup(true, &settings.sliceMode, sizeof(settings.sliceMode), -1, buttons, 3, false);
  }
  // 23. Move, in boards.
  if ((mask & pbBitMove) && drawing && drawing->GetBoard()) {
    // This section asks the drawing itself for a board, unlike the replace mode above, which goes
    // by the bar's drawing type. A missing drawing skips it.
    static const tButton buttons[] = {
      {"Preserve Angles", "PreserveAngle", "", 0},
      {"Free", "FreeDrag", "", 1},
      {"Disconnect", "Disconnect", "", 2},
    };
    AddButtonGroup(true, &settings.moveMode, sizeof(settings.moveMode), -1, buttons, 3, false);
  }
}

void cParameterBar::PopulateWireBend(int code, cDrawingSettings& settings)
{
  if (pbIsRoutingCommand(code)) {
    static const tButton buttons[] = {
      {"Ignore Obstacles", "IgnoreObstacles", "", 0},
      {"Walkaround Obstacles", "WalkaroundObstacles", "", 1},
      {"Push Obstacles", "PushObstacles", "", 2},
    };
    AddButtonGroup(true, &settings.obstacleMode, sizeof(settings.obstacleMode), -1, buttons, 3, false);
    // Of the three routing commands only ROUTE gets the loop toggle. It follows an empty group for
    // the sake of the separator, as the fanout toggle does.
    if (code == pbCodeRoute) {
      NewButtonGroup(true);
      static_assert(sizeof(settings.removeLoops) == 1, "the loop flag is one byte");
      AddToggleButton(pbIcon("LoopRemove"), TR("Loop Remove"), TR("Loop Remove"),
                      reinterpret_cast<uint8_t*>(&settings.removeLoops));
    }
  }
  // This box comes for every command with the bend bit, after the obstacle buttons if there are
  // any. It has no label, so its window title is empty as well. The table of shapes is fetched
  // from the settings at each build.
  AddLabelledWidget(QString(),
                    new cParameterComboBox4WireBendShapes(this, &settings, TR("Select Wire Bend"),
                                                          settings.GetWireBendTable()),
                    false);
}

void cParameterBar::PopulateDrills(int code, uint32_t mask, cDrawingSettings& settings)
{
  const bool routing = pbIsRoutingCommand(code);
  // The routing commands place vias: their shape buttons say so.
  const QString prefix = routing ? QStringLiteral("Via ") : QString();
  // The hole's drill is the default and stands when neither the pad nor the via bit is set. In
  // that case the Drill box is all this section shows, since shape and diameter belong to pads and
  // vias.
  ePrimitiveAttributes drillCode = ocHoleDrill;
  cParameterList* drills = &settings.holeDrill;
  if (mask & pbBitPad) {
    NewButtonGroup(true);
    AddCommandButton(pbIcon("PadArray"), Events(pbCodePadArray), TR("Pad Array"), TR("Pad Array"),
                     QStringLiteral("PADARRAY 'BackToPad'"));
    NewButtonGroup(true);
    // Starts the run on padShape that the next four buttons rely on, so it has to come first. The
    // array button before it belongs to an earlier group and edits no field.
    AddFirstButton(pbIcon("ShapeSquare"), 0, prefix + TR("Square"),
                   routing ? TR("Square via shape") : TR("Square shape"), sizeof(settings.padShape),
                   &settings.padShape, -1);
    AddButton(pbIcon("ShapeRound"), 1, prefix + TR("Round"), routing ? TR("Round via shape") : TR("Round shape"));
    AddButton(pbIcon("ShapeOctagon"), 2, prefix + TR("Octagon"),
              routing ? TR("Octagonal via shape") : TR("Octagonal shape"));
    AddButton(pbIcon("ShapeLong"), 3, TR("Long"), TR("Long shape"));
    AddButton(pbIcon("ShapeOffset"), 4, TR("Offset"), TR("Offset shape"));
    drillCode = ocPadDrill;
    drills = &settings.padDrill;
  } else if (mask & pbBitVia) {
    AddLabelledWidget(QString(), new cParameterComboBox4ViaShapes(this, &settings, TR("Select Via Shape")), false);
    drillCode = ocViaDrill;
    drills = &settings.viaDrill;
  }
  // Tested apart from the chain above. If both the pad and the via bit are set, the pad wins for
  // shape, drill and diameter, but the via's Layer box is still shown.
  if ((mask & pbBitVia) && !(mask & pbBitNoViaLayers))
    AddLabelledWidget(TR("Layer"), new cParameterComboBox4ViaLength(this, &settings), true);
  AddLabelledWidget(TR("Drill"),
                    new cParameterComboBox4Sizes(this, &settings, drillCode, drills,
                                                 routing ? TR("Select or enter via drill") : TR("Select or enter drill")),
                    true);
  // The choice of list puts the pad bit first, as the chain above does, so Drill and Diameter
  // always describe the same kind of object.
  if (mask & (pbBitPad | pbBitVia))
    AddLabelledWidget(TR("Diameter"),
                      new cParameterComboBox4Sizes(this, &settings, ocDiameter,
                                                   (mask & pbBitPad) ? &settings.padDiameter : &settings.viaDiameter,
                                                   routing ? TR("Select or enter via diameter")
                                                           : TR("Select or enter diameter")),
                      true);
  if ((mask & pbBitVia) && code == pbCodeRouteMulti)
    AddLabelledWidget(QString(), new cParameterComboBox4ViaPattern(this, &settings, TR("Select Via Pattern")), false);
}

void cParameterBar::PopulateRotation(uint32_t mask, cDrawingSettings& settings)
{
  // Angle, mirror flag and spin flag share this one 16-bit word, so each group below works under
  // its own mask. The size of 2 passed with it is the size of the word.
  uint16_t* word = &settings.rotation.word;
  if (drawingType & (pbDtSchematic | pbDtSymbol)) {
    // Right angles only; the mirror and spin bits stay.
    static const tButton buttons[] = {
      {"No rotation", "Orientation0", "Orientation", 0},
      {"Rotation by 90 degrees", "Orientation90", nullptr, 1024},
      {"Rotation by 180 degrees", "Orientation180", nullptr, 2048},
      {"Rotation by 270 degrees", "Orientation270", nullptr, 3072},
    };
    // A quarter turn is 1024, so a full turn would be 4096, which is already the mirror bit
    // 0x1000. A mirrored object at 90 degrees has 0x1400; choosing 180 degrees changes only the
    // angle part and gives 0x1800.
    AddButtonGroup(true, word, 2, cRotation::AngleMask, buttons, 4, false);
  } else {
    // The angle control is shown for any of the three bits that lead here, even if only spin or
    // mirror was asked for. The spin buttons exist in this branch alone, so schematics and symbols
    // show none even when the mask has the spin bit.
    AddLabelledWidget(TR("Angle"), new cParameterComboBoxRotation(this, &settings), true);
    if (mask & pbBitSpin) {
      static const tButton buttons[] = {
        {"Without spin flag", "TextSpin0", "Align rotated text to make it better readable", 0},
        {"With spin flag", "TextSpin1", "Apply plain rotation to text (no readability alignment)", 0x4000},
      };
      AddButtonGroup(true, word, 2, cRotation::SpinBit, buttons, 2, false);
    }
  }
  // Stands outside the branches because both kinds of angle control can be combined with
  // mirroring.
  if (mask & pbBitMirror) {
    static const tButton buttons[] = {
      {"Unmirrored", "OrientationNormal", "Orientation", 0},
      {"Mirrored", "OrientationMirror", nullptr, 0x1000},
    };
    AddButtonGroup(true, word, 2, cRotation::MirrorBit, buttons, 2, false);
  }
}

void cParameterBar::PopulateTextSizes(uint32_t mask, cDrawingSettings& settings)
{
  AddLabelledWidget(TR("Size"),
                    new cParameterComboBox4Sizes(this, &settings, ocSize, &settings.textSize,
                                                 TR("Select or enter text size")),
                    true);
  AddLabelledWidget(TR("Ratio"),
                    new cParameterComboBox4Numbers(this, &settings, ocRatio, 0, 31, &settings.textRatio,
                                                   TR("Select text ratio"),
                                                   TR("Ratio: Text thickness as percentage of text size"), "%", 1),
                    true);
  // Plain text commands end here with size and ratio; everything after this belongs to dimensions.
  if (!(mask & pbBitDimension))
    return;
  AddLabelledWidget(TR("Unit"),
                    new cParameterComboBox4Strings(this, &settings, ocDunit, UnitNames, &settings.dimensionUnit,
                                                   TR("Select unit")),
                    true);
  // The Unit, Precision and Show boxes carry the same option code, ocDunit. What tells them apart
  // is the value and the word table or range each one is given.
  AddLabelledWidget(TR("Precision"),
                    new cParameterComboBox4Numbers(this, &settings, ocDunit, 0, 6, &settings.dimensionPrecision,
                                                   TR("Select or enter precision (max. number of digits)"), QString(),
                                                   nullptr, 1),
                    true);
  const int shown = settings.dimensionUnitShown ? 1 : 0;
  AddLabelledWidget(TR("Show"),
                    new cParameterComboBox4Strings(this, &settings, ocDunit, pbOffOn, &shown, TR("Show unit")), true);
  // Unlike the button tables this one must not be static: it holds addresses inside the settings
  // passed in, and a static table would keep those of the first call for every later drawing.
  const struct {
    ePrimitiveAttributes code;
    cParameterList* list;
    const char* toolTip;
    const char* label;
  } lines[] = {
    {ocDimensionLineWidth, &settings.dimensionLineWidth, "Select or enter line width", "Width"},
    {ocExtensionLineWidth, &settings.extensionLineWidth, "Select or enter extension line width", "Ext. Width"},
    {ocExtensionLineLength, &settings.extensionLineLength, "Select or enter extension line length", "Ext. Length"},
    {ocExtensionLineOffset, &settings.extensionLineOffset, "Select or enter extension line offset", "Ext. Offset"},
  };
  for (const auto& line : lines)
    AddLabelledWidget(TR(line.label), new cParameterComboBox4Sizes(this, &settings, line.code, line.list, TR(line.toolTip)),
                      true);
}

void cParameterBar::PopulatePin(cDrawingSettings& settings)
{
  NewButtonGroup(true);
  AddCommandButton(pbIcon("PlacePins"), Events(pbCodePinArray), TR("Pin Array"), TR("Pin Array"),
                   QStringLiteral("PINARRAY 'BackToPin'"));
  static const tButton orientations[] = {
    {"No rotation", "PinOrientation0", "Orientation", 0},
    {"Rotation by 90 degrees", "PinOrientation90", nullptr, 1024},
    {"Rotation by 180 degrees", "PinOrientation180", nullptr, 2048},
    {"Rotation by 270 degrees", "PinOrientation270", nullptr, 3072},
  };
  // The mask is -1, so an orientation chosen here sets the whole rotation word. PopulateRotation,
  // by contrast, confines its buttons to the angle bits.
  AddButtonGroup(true, &settings.rotation.word, 2, -1, orientations, 4, false);
  // The value 3 is the sum of dot (1) and clock (2). The visibility table further down is built
  // alike, with 3 for pad name (1) and pin name (2) together. Each combination still has its own
  // button, so both groups are exclusive and use the whole field.
  static const tButton functions[] = {
    {"None", "PinFunctionNone", "Function", 0},
    {"Dot (inverter symbol)", "PinFunctionDot", nullptr, 1},
    {"Clk (clock symbol)", "PinFunctionClk", nullptr, 2},
    {"DotClk (inverted clock symbol)", "PinFunctionDotClk", nullptr, 3},
  };
  AddButtonGroup(true, &settings.pinFunction, sizeof(settings.pinFunction), -1, functions, 4, false);
  static const tButton lengths[] = {
    {"Point", "PinLengthPoint", "Length", 0},
    {"Short", "PinLengthShort", nullptr, 1},
    {"Middle", "PinLengthMiddle", nullptr, 2},
    {"Long", "PinLengthLong", nullptr, 3},
  };
  AddButtonGroup(true, &settings.pinLength, sizeof(settings.pinLength), -1, lengths, 4, false);
  static const tButton visibilities[] = {
    {"Name visibility off", "PinVisibleOff", "Name visibility", 0},
    {"Display pad name", "PinVisiblePad", nullptr, 1},
    {"Display pin name", "PinVisiblePin", nullptr, 2},
    {"Display both names", "PinVisibleBoth", nullptr, 3},
  };
  AddButtonGroup(true, &settings.pinVisible, sizeof(settings.pinVisible), -1, visibilities, 4, false);
}

void cParameterBar::PopulatePolygon(cDrawingSettings& settings)
{
  const bool board = drawingType == pbDtBoard;
  // Cutout has to remain the last entry: drawing types other than board and package leave it out
  // by passing a count of 2 for this same table.
  static const tButton pours[] = {
    {"Solid", "PolygonPourSolid", "Solid polygon pour", 0},
    {"Hatched", "PolygonPourHatch", "Hatched polygon pour", 1},
    {"Cutout", "PolygonPourCutout", "Cutout polygon", 2},
  };
  // Cutouts only where copper is poured.
  AddButtonGroup(true, &settings.polygonPour, sizeof(settings.polygonPour), -1, pours,
                 (drawingType & (pbDtBoard | pbDtPackage)) ? 3 : 2, false);
  // Thermals, orphans and the isolate distance are offered in boards only. Other drawing types go
  // straight from the pour buttons to Spacing.
  if (board) {
    static_assert(sizeof(settings.thermals) == 1 && sizeof(settings.polygonOrphans) == 1, "flags are one byte");
    static const tButton thermals[] = {
      {"Thermals off", "PolygonThermalsOff", "Generation of thermals in polygon calculation on/off", 0},
      {"Thermals on", "PolygonThermalsOn", nullptr, 1},
    };
    AddButtonGroup(true, &settings.thermals, 1, -1, thermals, 2, false);
    static const tButton orphans[] = {
      {"Drop orphans", "PolygonOrphansOff", "Keep/drop orphaned pieces after polygon calculation", 0},
      {"Keep orphans", "PolygonOrphansOn", nullptr, 1},
    };
    AddButtonGroup(true, &settings.polygonOrphans, 1, -1, orphans, 2, false);
    AddLabelledWidget(TR("Isolate"),
                      new cParameterComboBox4Sizes(this, &settings, ocIsolate, &settings.polygonIsolate,
                                                   TR("Select or enter isolate distance")),
                      true);
  }
  AddLabelledWidget(TR("Spacing"),
                    new cParameterComboBox4Sizes(this, &settings, ocSpacing, &settings.polygonSpacing,
                                                 TR("Select or enter spacing (for hatched polygons)")),
                    true);
  // The board is tested a second time only to keep the order on the bar: Isolate, Spacing, Rank,
  // with Spacing between them shown for every drawing type.
  if (board)
    AddLabelledWidget(TR("Rank"),
                      new cParameterComboBox4Numbers(this, &settings, ocRank, 1, 6, &settings.polygonRank,
                                                     TR("Select or enter rank"),
                                                     TR("Select or enter rank (order of polygon calculation)"),
                                                     nullptr, 1),
                      true);
}
