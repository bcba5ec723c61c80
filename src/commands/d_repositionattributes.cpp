/*
 * Moves the NAME and VALUE texts of parts to one of nine grid positions around the part, or puts
 * them back to their defaults. A click, a typed name or a right click on the group ends in
 * ProcessPick, which takes position, selection and angle from the drawing's settings and calls
 * RunActions for the picked object or for the group's parts. RunActions looks the codes up in
 * m_actions: the selection's action first turns m_current into the text or part to work on, then
 * the position's action places it. Placement turns and aligns the texts, measures them and shifts
 * them by table rules.
 */
#include "commands/d_repositionattributes.h"

#include "editor/displaydevice.h"
#include "editor/drawwindow.h"
#include "kelvoassert.h"
#include "kelvorc.h"
#include "model/o_any.h"
#include "model/o_attribute.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_group.h"
#include "model/o_instan.h"
#include "model/o_modinst.h"
#include "model/o_multip.h"
#include "model/o_pin.h"
#include "model/o_schematicgroup.h"
#include "settings.h"
#include "texttools.h"

#include <QString>

#include <vector>

namespace RepositionDetail {

// Rows: grid positions. Columns: 0, 90, 180, 270 degrees, then the same mirrored.
const tAlignmentTable AlignmentTables = {{
  {0, 6, 8, 2, 2, 0, 6, 8},
  {1, 3, 7, 5, 1, 3, 7, 5},
  {2, 0, 6, 8, 0, 6, 8, 2},
  {5, 1, 3, 7, 3, 7, 5, 1},
  {1, 3, 7, 5, 1, 3, 7, 5},
  {3, 7, 5, 1, 5, 1, 3, 7},
  {6, 8, 2, 0, 8, 2, 0, 6},
  {7, 5, 1, 3, 7, 5, 1, 3},
  {8, 2, 0, 6, 6, 8, 2, 0},
}};

// For vertical texts SetPairAlignment swaps the grid position for these before it looks up the
// alignment, since name and value then stand side by side. In the centre, grid 4, the name takes
// row 3 (left) and the value row 5 (right).
const std::array<int, GridPositions> NameRemap = {8, 8, 6, 3, 3, 5, 2, 2, 8};
const std::array<int, GridPositions> ValueRemap = {8, 6, 6, 3, 5, 5, 2, 0, 8};

namespace {

using R = tEdgeRule;

// Puts the text's low edge, left or bottom, at the anchor on the part. beyond shifts that by so
// many sizes of the other text, which leaves room for it in between: 1 goes to the right or up, -1
// to the left or down.
constexpr tEdgeRule LowAt(int8_t anchor, int8_t beyond = 0)
{
  return {R::Low, anchor, beyond};
}
constexpr tEdgeRule HighAt(int8_t anchor, int8_t beyond = 0)
{
  return {R::High, anchor, beyond};
}
constexpr tEdgeRule CentredAtMiddle()
{
  return {R::Centred, R::AtMiddle, 0};
}

// One text alone.
const std::array<tTextRule, GridPositions> SingleRules = {{
  {LowAt(R::AtLow), LowAt(R::AtHigh)},
  {CentredAtMiddle(), LowAt(R::AtHigh)},
  {HighAt(R::AtHigh), LowAt(R::AtHigh)},
  {HighAt(R::AtLow), CentredAtMiddle()},
  {CentredAtMiddle(), CentredAtMiddle()},
  {LowAt(R::AtHigh), CentredAtMiddle()},
  {LowAt(R::AtLow), HighAt(R::AtLow)},
  {CentredAtMiddle(), HighAt(R::AtLow)},
  {HighAt(R::AtHigh), HighAt(R::AtLow)},
}};

// Horizontal pairs: above the part the value is next to it and the name beyond, below
// it the other way round; beside the part the name is above it and the value below.
const std::array<tPairRule, GridPositions> PairRules = {{
  {{LowAt(R::AtLow), LowAt(R::AtHigh)}, {LowAt(R::AtLow), LowAt(R::AtHigh, 1)}},
  {{CentredAtMiddle(), LowAt(R::AtHigh)}, {CentredAtMiddle(), LowAt(R::AtHigh, 1)}},
  {{HighAt(R::AtHigh), LowAt(R::AtHigh)}, {HighAt(R::AtHigh), LowAt(R::AtHigh, 1)}},
  {{LowAt(R::AtLow), HighAt(R::AtLow)}, {LowAt(R::AtLow), LowAt(R::AtHigh)}},
  {{CentredAtMiddle(), HighAt(R::AtLow)}, {CentredAtMiddle(), LowAt(R::AtHigh)}},
  {{HighAt(R::AtHigh), HighAt(R::AtLow)}, {HighAt(R::AtHigh), LowAt(R::AtHigh)}},
  {{LowAt(R::AtLow), HighAt(R::AtLow, -1)}, {LowAt(R::AtLow), HighAt(R::AtLow)}},
  {{CentredAtMiddle(), HighAt(R::AtLow, -1)}, {CentredAtMiddle(), HighAt(R::AtLow)}},
  {{HighAt(R::AtHigh), HighAt(R::AtLow, -1)}, {HighAt(R::AtHigh), HighAt(R::AtLow)}},
}};

// A part with two vertical pins (a standing resistor) keeps its texts off the pins'
// ends: left of it they end at its left edge, right of it they start at its right edge.
const tPairRule TwoPinLeftRule = {{HighAt(R::AtLow), HighAt(R::AtLow)}, {HighAt(R::AtLow), LowAt(R::AtHigh)}};
// In a pair the value's rule comes first and the name's second; within a rule x comes before y.
const tPairRule TwoPinRightRule = {{LowAt(R::AtHigh), HighAt(R::AtLow)}, {LowAt(R::AtHigh), LowAt(R::AtHigh)}};

// Vertical pairs: left of the part the value is next to it and the name beyond, right
// of it the other way round; in the centre column the name is left, the value right.
const std::array<tPairRule, GridPositions> VerticalPairRules = {{
  {{HighAt(R::AtLow), HighAt(R::AtHigh)}, {HighAt(R::AtLow, -1), HighAt(R::AtHigh)}},
  {{LowAt(R::AtHigh), HighAt(R::AtHigh)}, {HighAt(R::AtLow), HighAt(R::AtHigh)}},
  {{LowAt(R::AtHigh, 1), HighAt(R::AtHigh)}, {LowAt(R::AtHigh), HighAt(R::AtHigh)}},
  {{HighAt(R::AtLow), CentredAtMiddle()}, {HighAt(R::AtLow, -1), CentredAtMiddle()}},
  {{LowAt(R::AtHigh), CentredAtMiddle()}, {HighAt(R::AtLow), CentredAtMiddle()}},
  {{LowAt(R::AtHigh, 1), CentredAtMiddle()}, {LowAt(R::AtHigh), CentredAtMiddle()}},
  {{HighAt(R::AtLow), LowAt(R::AtLow)}, {HighAt(R::AtLow, -1), LowAt(R::AtLow)}},
  {{LowAt(R::AtHigh), LowAt(R::AtLow)}, {HighAt(R::AtLow), LowAt(R::AtLow)}},
  {{LowAt(R::AtHigh, 1), LowAt(R::AtLow)}, {LowAt(R::AtHigh), LowAt(R::AtLow)}},
}};

// The shift along one axis: part and text edges low and high, the other text's size.
int64_t AxisOffset(const tEdgeRule& rule, int64_t partLow, int64_t partHigh, int64_t textLow, int64_t textHigh,
                   int64_t otherSize)
{
  const int64_t anchor = rule.anchor == R::AtLow    ? partLow
                         : rule.anchor == R::AtHigh ? partHigh
                                                    : Half(partLow + partHigh);
  // With a part from 0 to 100, a text from 10 to 30 and another text of size 15, LowAt(AtHigh, 1)
  // gives the target 115 and the shift 105, so the text ends up from 115 to 135.
  const int64_t target = anchor + rule.beyond * otherSize;
  switch (rule.edge) {
  case R::Low:
    return target - textLow;
  case R::High:
    return target - textHigh;
  default:
    // Centring the same text on that part gives 50 - 10 - 10 = 30, which moves it to 40 to 60.
    return target - Half(textHigh - textLow) - textLow;
  }
}

constexpr uint32_t MarkBit = ofMarked;

const char* const PositionKey = "Brd.CommandRepositionAttr.Position";
const char* const SelectionKey = "Brd.CommandRepositionAttr.Selection";
const char* const AngleKey = "Brd.CommandRepositionAttr.RotationAngleRaw";

} // namespace

tPoint RuleOffset(const tTextRule& rule, const cBox& part, const cBox& text, const cBox& other)
{
  // Widened before the subtraction, so that two far-apart 32-bit edges can't overflow. An empty
  // box counts as size 0, which makes a rule's beyond part drop out for a text placed alone.
  const int64_t otherWidth = other.IsEmpty() ? 0 : int64_t(other.right) - other.left;
  const int64_t otherHeight = other.IsEmpty() ? 0 : int64_t(other.top) - other.bottom;
  return tPoint(int32_t(AxisOffset(rule.x, part.left, part.right, text.left, text.right, otherWidth)),
                int32_t(AxisOffset(rule.y, part.bottom, part.top, text.bottom, text.top, otherHeight)));
}

} // namespace RepositionDetail

using namespace RepositionDetail;

cCmdRepositionAttributes::cCmdRepositionAttributes()
    : m_nameText(QStringLiteral("NAME")), m_valueText(QStringLiteral("VALUE"))
{
}

// Start fills m_actions only after its checks have passed, just before it loads the settings, so a
// filled map also tells that there are loaded values to write back.
cCmdRepositionAttributes::~cCmdRepositionAttributes()
{
  // A command that never started has nothing of the user's to keep: writing its zeros
  // would wipe the stored choice.
  if (!m_actions.empty())
    SaveRepositionSettings();
}

cCommand::eCommandState cCmdRepositionAttributes::Start()
{
  oDrawing* drawing = GetDrawing();
  if (!drawing) {
    ReportAssertion(QStringLiteral("DrawWindow->Drawing() != nullptr"), QString::fromLatin1(KELVO_SOURCE_FILE),
                    __LINE__);
    return Error(QString());
  }
  const oAny* root = drawing->GetRootObject();
  if (!(root && root->ToBoard()) && !drawing->GetCurrentSheet())
    return Error(TR("Reposition attributes command can only be used in a board or schematic!"));
  QString prompt = TR("Left-click to select part to reposition attribute. (Ctrl+left-click to cycle position)");
  if (drawing->GetGroup())
    prompt += TR(" (Ctrl+right-click to reposition group's attributes)");
  SetPrompt(prompt);

  m_alignment = AlignmentTables;
  m_nameRemap = NameRemap;
  m_valueRemap = ValueRemap;
  m_singleRules = SingleRules;
  m_pairRules = PairRules;
  m_verticalPairRules = VerticalPairRules;
  // The map has to be complete before LoadRepositionSettings runs, because a stored code without
  // an action is read as 0. The actions hold this pointer, so they are valid only for this command
  // object, and they take button by value because the loop variable is gone when they run.
  m_actions.clear();
  m_actions[selRestoreDefault] = [this] { RestoreDefault(); };
  for (int button = FirstPosition; button <= LastPosition; ++button)
    m_actions[button] = [this, button] { ApplyPosition(button); };
  m_actions[selName] = [this] { SelectName(); };
  m_actions[selValue] = [this] { SelectValue(); };
  m_actions[selNameAndValue] = [this] { SelectPart(); };

  LoadRepositionSettings();
  return csContinue;
}

void cCmdRepositionAttributes::LoadRepositionSettings()
{
  // A stored code counts only when an action answers to it.
  const auto readCode = [this](const char* key) {
    bool number = false;
    const int value = KelvoRc.GetString(QString::fromLatin1(key)).toInt(&number);
    return number && m_actions.count(value) ? value : 0;
  };
  m_position = readCode(PositionKey);
  m_selection = readCode(SelectionKey);
  bool number = false;
  const int angle = KelvoRc.GetString(QString::fromLatin1(AngleKey)).toInt(&number);
  m_angle = cRotation(uint16_t(number ? angle & cRotation::AngleMask : 0));
  // ProcessPick takes its values from the drawing's settings, so the loaded ones must be put there
  // too, or the next pick would replace them with whatever the drawing held.
  if (oDrawing* drawing = GetDrawing()) {
    cDrawingSettings& settings = drawing->GetSettings();
    settings.repositionPosition = m_position;
    settings.nameValueDisplay = m_selection;
    settings.rotation = m_angle;
  }
}

void cCmdRepositionAttributes::SaveRepositionSettings()
{
  KelvoRc.Set(QString::fromLatin1(PositionKey), QString::number(m_position));
  KelvoRc.Set(QString::fromLatin1(SelectionKey), QString::number(m_selection));
  KelvoRc.Set(QString::fromLatin1(AngleKey), QString::number(m_angle.GetAngle()));
}

void cCmdRepositionAttributes::CyclePosition()
{
  oDrawing* drawing = GetDrawing();
  if (!drawing)
    return;
  // A reference, so the step goes straight into the drawing's settings; m_position follows at the
  // next pick without Shift. After LastPosition the count starts again at FirstPosition.
  int& position = drawing->GetSettings().repositionPosition;
  // From no position at all the first Ctrl+click goes to the first button, so that it
  // always places something.
  ++position;
  if (position < FirstPosition || position > LastPosition)
    position = FirstPosition;
  QueueEvent(evParameterChanged);
}

cCommand::eCommandState cCmdRepositionAttributes::Click(int32_t x, int32_t y, uint32_t flags)
{
  if (drawWindow)
    drawWindow->SetPseudoObject(nullptr, false, false, IdentityTransformation, false);
  // The position moves on before the pick, so that ProcessPick already reads the new one. It moves
  // on even when the click hits nothing.
  if (flags & pmControl)
    CyclePosition();
  m_picked = PickObject(x, y, cLayerSet(), cLayerSet(), 0x41, 116, false);
  if (m_picked)
    ProcessPick(m_picked, (flags & pmShift) != 0);
  if (drawWindow)
    drawWindow->Redraw(false);
  return csContinue;
}

cCommand::eCommandState cCmdRepositionAttributes::WordParameter(const QString& text)
{
  oDrawing* drawing = GetDrawing();
  oAny* edited = drawing ? drawing->GetCurrentObject() : nullptr;
  oEditable* editable = edited ? edited->ToEditable() : nullptr;
  if (!editable)
    return csContinue;
  QString message;
  oAny* found = editable->FindObjectByName(ToUpperAscii(text), message);
  if (!found) {
    // The rest of the line goes; the command waits for the next click.
    Error(message);
    return csContinue;
  }
  m_picked = found;
  ProcessPick(m_picked, false);
  return csContinue;
}

cCommand::eCommandState cCmdRepositionAttributes::RightClick(int32_t, int32_t, uint32_t)
{
  if (!CheckGroup(false))
    return csContinue;
  m_picked = GetDrawing()->GetGroup();
  ProcessPick(m_picked, false);
  return csContinue;
}

void cCmdRepositionAttributes::ProcessPick(oAny* picked, bool shift)
{
  // Shift restores the defaults for this one pick only: the user's selection is put back at the
  // end, and so it is also what the destructor saves.
  const int remembered = m_selection;
  if (shift) {
    m_selection = selRestoreDefault;
  } else if (const oDrawing* drawing = GetDrawing()) {
    const cDrawingSettings& settings = drawing->GetSettings();
    m_position = settings.repositionPosition;
    m_selection = settings.nameValueDisplay;
    m_angle = settings.rotation;
  }
  if (oGroup* group = picked ? picked->ToGroup() : nullptr) {
    // The members are taken first: restoring a part's texts changes what the walk sees.
    std::vector<oAny*> parts;
    for (cGroupIterator it(*group); oAny* member = it.Current(); it.Next())
      if (IsPartLike(member))
        parts.push_back(member);
    for (oAny* part : parts) {
      m_current = part;
      RunActions();
    }
  } else {
    m_current = picked;
    RunActions();
  }
  m_current = nullptr;
  if (shift)
    m_selection = remembered;
}

void cCmdRepositionAttributes::RunActions()
{
  const auto run = [this](int code) {
    const auto action = m_actions.find(code);
    if (action != m_actions.end())
      action->second();
  };
  // The order matters, as the first action sets the target of the second. With selName a clicked
  // part becomes its NAME text, and ApplyPosition then places that text alone; with
  // selNameAndValue a clicked text becomes its part, and both texts are placed. After a restore no
  // position is run, since it would move the texts away from their defaults again.
  run(m_selection);
  if (m_selection != selRestoreDefault)
    run(m_position);
}

void cCmdRepositionAttributes::RestoreDefault()
{
  oDrawing* drawing = GetDrawing();
  // Works on parts only: a text picked directly is left as it is.
  if (!m_current || !drawing || m_current->ToAttribute() || !IsPartLike(m_current))
    return;
  drawing->BeginUndoStep(GetCommandLine(QString()));
  m_current->RepositionAttributes();
  drawing->EndUndoStep();
}

void cCmdRepositionAttributes::SelectName()
{
  if (!m_current)
    return;
  // A click on the VALUE text also leads to the NAME text, by way of their common parent. When
  // there is no such text m_current stays the part, and PlaceNameAndValue then declines it because
  // of the selection.
  if (oAny* text = FindAttributeText(m_current, m_nameText))
    m_current = text;
}

void cCmdRepositionAttributes::SelectValue()
{
  if (!m_current)
    return;
  if (oAny* text = FindAttributeText(m_current, m_valueText))
    m_current = text;
}

void cCmdRepositionAttributes::SelectPart()
{
  if (!m_current)
    return;
  // A text stands for the part it belongs to; for a text of a schematic group that is the group's
  // sheet group. Anything else that is not a part becomes null, so that ApplyPosition does
  // nothing.
  if (m_current->ToAttribute()) {
    m_current = m_current->Parent();
    if (oSchematicGroup* group = m_current ? m_current->ToSchematicGroup() : nullptr)
      m_current = group->GetSheetGroup();
  }
  if (m_current && !IsPartLike(m_current))
    m_current = nullptr;
}

void cCmdRepositionAttributes::ApplyPosition(int button)
{
  if (!m_current)
    return;
  const int grid = GridPositionOfButton(button, IsMirroredView());
  if (m_current->ToAttribute())
    PlaceSingleText(m_current, grid);
  else if (IsPartLike(m_current))
    PlaceNameAndValue(m_current, grid);
}

bool cCmdRepositionAttributes::IsPartLike(const oAny* object)
{
  return object && (object->ToElement() || object->ToInstance() || object->ToModInst() || object->ToSheetGroup() ||
                    object->ToBoardGroup());
}

int cCmdRepositionAttributes::GridPositionOfButton(int button, bool mirroredView)
{
  // The grid counts row by row from the top left, three to a row. In a mirrored view grid 5, the
  // right of the middle row, becomes 5 / 3 * 3 + (2 - 2) = 3, its left, while the middle column
  // keeps its number. The -1 for other buttons is turned away by the placing methods.
  const int grid = button - FirstPosition;
  if (grid < 0 || grid >= GridPositions)
    return -1;
  // The user sees the left and right columns swapped in a mirrored view.
  return mirroredView ? grid / 3 * 3 + (2 - grid % 3) : grid;
}

bool cCmdRepositionAttributes::IsMirroredView() const
{
  cDisplayDevice* device = drawWindow ? drawWindow->GetDisplayDevice() : nullptr;
  return device && device->IsMirrored();
}

bool cCmdRepositionAttributes::IsVertical() const
{
  // This is the angle the user asked for, not a text's present one, so the answer holds before the
  // texts are turned as well as after.
  const int angle = m_angle.GetAngle();
  return angle == cRotation::QuarterTurn || angle == 3 * cRotation::QuarterTurn;
}

// ---- The placement ----

oAny* cCmdRepositionAttributes::FindAttributeText(oAny* object, const QString& name)
{
  if (!object)
    return nullptr;
  if (const oInstance* instance = object->ToInstance())
    return instance->FindAttribute(name, false);
  if (const oElement* element = object->ToElement())
    return element->FindAttribute(name, false);
  if (const oModInst* module = object->ToModInst())
    return module->FindAttribute(name, false);
  // A text of the wanted name is the answer itself; from any other text the search goes on at its
  // parent. The recursion ends there or at null, as each call climbs one level.
  if (object->ToAttribute()) {
    if (object->GetName() == name)
      return object;
    return FindAttributeText(object->Parent(), name);
  }
  return nullptr;
}

bool cCmdRepositionAttributes::IsTextMovable(const oAny* text)
{
  return text && !text->GetValue().isEmpty() && !text->IsLocked();
}

cBox cCmdRepositionAttributes::GetPartBox(const oAny* part)
{
  // The rules measure from this box: the symbol's body for a gate, the frame for a module
  // instance, the full extent for the rest. part must not be null.
  if (const oInstance* instance = part->ToInstance())
    return instance->GetSymbolBodyBox();
  if (const oModInst* module = part->ToModInst())
    return module->GetFrameBox();
  return part->GetExtent();
}

bool cCmdRepositionAttributes::HasTwoVerticalPins(const oAny* part)
{
  const oInstance* instance = part ? part->ToInstance() : nullptr;
  if (!instance)
    return false;
  const std::vector<oPin*> pins = instance->GetPins();
  if (pins.size() != 2)
    return false;
  for (const oPin* pin : pins) {
    // What counts is the direction on the sheet, so the pin's own rotation is combined with the
    // gate's: pins lying flat in the symbol are vertical once the gate is turned by 90 degrees.
    const int angle = cRotation::Concatenated(pin->GetRotation(), instance->GetRotation()).GetAngle();
    if (angle != cRotation::QuarterTurn && angle != 3 * cRotation::QuarterTurn)
      return false;
  }
  return true;
}

void cCmdRepositionAttributes::RotateText(oAny* text, bool mirrored)
{
  // The text takes the mirroring of its owner along with the requested angle. Its centre is the
  // reference point and the offset is zero, so that it turns on the spot.
  cRotation requested(uint16_t(m_angle.GetAngle() | (mirrored ? cRotation::MirrorBit : 0)));
  int32_t x = 0, y = 0;
  text->GetCenter(x, y);
  text->PlaceTransformed(requested, x, y, 0, 0, false, nullptr);
}

void cCmdRepositionAttributes::MoveText(oAny* text, const cBox& box, tPoint offset)
{
  cRotation own = text->GetRotation();
  text->PlaceTransformed(own, box.left, box.bottom, offset.x, offset.y, false, nullptr);
}

void cCmdRepositionAttributes::SetTextAlignment(oAny* text, int grid, bool mirrored)
{
  if (grid < 0 || grid >= GridPositions)
    return;
  const int angle = text->GetRotation().GetAngle();
  // Only the four right angles have an alignment of their own; any other keeps it.
  if (angle % cRotation::QuarterTurn != 0)
    return;
  // The first four columns are for plain owners, the last four for mirrored ones. Grid 0 at 90
  // degrees reads column 1, which holds 6; with a mirrored owner it reads column 1 + 4 = 5, which
  // holds 0.
  text->ChangeAlign(m_alignment[size_t(grid)][size_t(angle / cRotation::QuarterTurn + (mirrored ? 4 : 0))]);
}

void cCmdRepositionAttributes::SetPairAlignment(oAny* name, oAny* value, int grid, bool mirrored)
{
  int nameGrid = grid, valueGrid = grid;
  if (IsVertical()) {
    nameGrid = m_nameRemap[size_t(grid)];
    valueGrid = m_valueRemap[size_t(grid)];
  } else if (grid == 3 || grid == 5) {
    // Beside the part, the texts line up on the edge where the pair rules put them. At grid 3 they
    // normally start at the part's left edge, so rows 0 and 6 apply; with two vertical pins they
    // end there instead, which calls for rows 2 and 8. Grid 5 is the reverse. The condition has to
    // agree with the choice of TwoPinLeftRule and TwoPinRightRule in PlaceNameAndValue.
    const bool leftSide = (grid == 3) != HasTwoVerticalPins(name->Parent());
    nameGrid = leftSide ? 0 : 2;
    valueGrid = leftSide ? 6 : 8;
  } else if (grid == 4) {
    nameGrid = 1;
    valueGrid = 7;
  }
  SetTextAlignment(name, nameGrid, mirrored);
  SetTextAlignment(value, valueGrid, mirrored);
}

void cCmdRepositionAttributes::PlaceSingleText(oAny* text, int grid)
{
  oDrawing* drawing = GetDrawing();
  if (!drawing || grid < 0 || grid >= GridPositions || !IsTextMovable(text) || !text->Parent())
    return;
  oAny* owner = text->Parent();
  drawing->BeginUndoStep(GetCommandLine(QString()));
  text->ClearFlags(MarkBit);
  const bool mirrored = owner->GetRotation().IsMirrored();
  RotateText(text, mirrored);
  owner->SetFlags(MarkBit);
  SetTextAlignment(text, grid, mirrored);
  const cBox part = GetPartBox(owner);
  // Measured after the turn and the new alignment, since both can change the box and the offset is
  // worked out from its edges.
  const cBox box = text->GetExtent();
  MoveText(text, box, RuleOffset(m_singleRules[size_t(grid)], part, box, EmptyBox));
  owner->ClearFlags(MarkBit);
  text->SetFlags(MarkBit);
  drawing->EndUndoStep();
}

void cCmdRepositionAttributes::PlaceNameAndValue(oAny* part, int grid)
{
  // The part itself also arrives here when SelectName or SelectValue found no text. Placing both
  // texts then would move one the user did not select.
  if (m_selection != selNameAndValue)
    return;
  if (!part) {
    ReportAssertion(QStringLiteral("ParentComponent != nullptr"), QString::fromLatin1(KELVO_SOURCE_FILE), __LINE__);
    return;
  }
  oDrawing* drawing = GetDrawing();
  if (!drawing || grid < 0 || grid >= GridPositions)
    return;
  oAny* name = FindAttributeText(part, m_nameText);
  oAny* value = FindAttributeText(part, m_valueText);
  const bool nameMovable = IsTextMovable(name), valueMovable = IsTextMovable(value);
  // With just one text to move there is no pair to arrange, so it is placed by the rules for a
  // single text and leaves no gap for the other.
  if (nameMovable != valueMovable) {
    PlaceSingleText(nameMovable ? name : value, grid);
    return;
  }
  if (!nameMovable)
    return;
  drawing->BeginUndoStep(GetCommandLine(QString()));
  const bool mirrored = part->GetRotation().IsMirrored();
  name->ClearFlags(MarkBit);
  RotateText(name, mirrored);
  value->ClearFlags(MarkBit);
  RotateText(value, mirrored);
  part->SetFlags(MarkBit);
  SetPairAlignment(name, value, grid, mirrored);
  // Both texts are turned and aligned by now, and the boxes are taken before either one moves. The
  // offsets use only the size of the other text, not its place, so the order of the two moves
  // below makes no difference.
  const cBox partBox = GetPartBox(part);
  const cBox nameBox = name->GetExtent();
  const cBox valueBox = value->GetExtent();
  // At grid 1, with a part whose top is at 100 and a value 20 high, the value's bottom goes to 100
  // and the name's to 100 + 1 * 20 = 120, right above the value.
  tPairRule rule = m_pairRules[size_t(grid)];
  // Vertical texts come first: the special rules for two vertical pins apply to horizontal texts
  // beside the part only.
  if (IsVertical())
    rule = m_verticalPairRules[size_t(grid)];
  else if ((grid == 3 || grid == 5) && HasTwoVerticalPins(name->Parent()))
    rule = grid == 3 ? TwoPinLeftRule : TwoPinRightRule;
  MoveText(value, valueBox, RuleOffset(rule.value, partBox, valueBox, nameBox));
  MoveText(name, nameBox, RuleOffset(rule.name, partBox, nameBox, valueBox));
  part->ClearFlags(MarkBit);
  // Both texts end up marked and the part unmarked, whatever their state was before.
  value->SetFlags(MarkBit);
  name->SetFlags(MarkBit);
  drawing->EndUndoStep();
}
