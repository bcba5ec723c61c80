/*
 * Repeats a picked object along a line or around a centre. The settings come either from words on
 * the command line or, when there are none, from a dialog that hands them to the command. The
 * clicks then run in a fixed order: pick the object, for a circle pick its centre, and place the
 * first item while the object hangs on the cursor. Placing works out all positions, refuses the
 * whole pattern if one is out of range, and otherwise makes the copies in one undo step. Gates of
 * parts with a device are copied with a new part, other objects directly.
 */
#include "commands/d_pattern.h"

#include "checks/o_projec.h"
#include "commands/d_copy.h"
#include "cstools.h"
#include "editor/drawwindow.h"
#include "editor/editorwindow.h"
#include "geometry/geomutils.h"
#include "geometry/gridsnap.h"
#include "geometry/primitiv.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/o_device.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_gate.h"
#include "model/o_grid.h"
#include "model/o_instan.h"
#include "model/o_librar.h"
#include "model/o_list.h"
#include "model/o_macro.h"
#include "model/o_modinst.h"
#include "model/o_multip.h"
#include "model/o_part.h"
#include "model/o_schema.h"
#include "model/o_segmen.h"
#include "model/o_sheet.h"
#include "model/o_wire.h"
#include "model/properties.h"
#include "model/writereq.h"
#include "ulp/ul_obj_geom.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLayout>
#include <QLayoutItem>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace PatternDetail {

// The owner that turns for an object: a polygon for one of its edge wires.
constexpr int TurningOwnerKind = 52;
// Any object, whatever properties it has.
constexpr int AnyObjectKind = 116;
// The copies a pattern makes, in the dialog and on the command line alike.
constexpr int MinimumCount = 1;
constexpr int MaximumCount = 999;
// The angle between copies of a circular pattern, in degrees, either way.
constexpr double MaximumAngle = 1000;
using WireKinds::UnroutedLayer;
// The largest coordinate a drawing holds, as the command line checks typed points.
constexpr int64_t CoordinateLimit = 640000000;

// Internal units per unit: mic, mm, mil, inch.
const double UnitFactors[] = {320.0, 320000.0, 8128.0, 8128000.0};
// The index of a word here is stored as the unit, so the order must match UnitFactors,
// FromInternal and the entries of cLengthUnitComboBox.
const char* const UnitWords[] = {"MIC", "MM", "MIL", "INCH"};

// Internal units in the unit: mic, mm, mil, inch.
double FromInternal(double value, int unit)
{
  // The inverse of UnitFactors: 0.003125 is 1/320. So 8128 internal units come out as 1 mil or
  // 0.0254 mm. A unit outside 0 to 3 gives 0.
  switch (unit) {
  case 0: return value * 0.003125;
  case 1: return value * 0.000003125;
  case 2: return value / 8128.0;
  case 3: return value / 8128000.0;
  default: return 0;
  }
}

// A step beyond what a coordinate holds keeps its sign; the range check refuses it.
int32_t ClampStep(int64_t value)
{
  // Needed because the dialog accepts up to 10000 of a unit: 10000 mm are 3200000000 internal
  // units, more than the 2147483647 that fit in 32 bits.
  return value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : int32_t(value);
}

// Rounded half away from zero, held in 64 bits.
int64_t RoundToLong(double value)
{
  // NaN fails the comparison with 0 and so comes out as the large positive value. Half the 64-bit
  // limit leaves room for later arithmetic.
  if (!std::isfinite(value))
    return value < 0 ? INT64_MIN / 2 : INT64_MAX / 2;
  // Converting a double that does not fit into int64_t is undefined, so the size is checked before
  // the cast below.
  if (std::fabs(value) >= 4.0e18)
    return value < 0 ? INT64_MIN / 2 : INT64_MAX / 2;
  // 2.5 gives floor(3.0) = 3 and -2.5 gives ceil(-3.0) = -3.
  return int64_t(value >= 0 ? std::floor(value + 0.5) : std::ceil(value - 0.5));
}

QString PatternText(const char* text)
{
  return Translate("d_pattern", text, nullptr);
}

QString FormText(const char* text)
{
  return Translate("cPatternDialog", text, nullptr);
}

// A number word as the command line gives it, truncated towards zero; false for a
// word that is no number.
bool WholeNumber(const QString& word, double& value)
{
  // "2.7" gives 2 and "-2.7" gives -2. On false the value is left alone, so the caller keeps the
  // setting it had.
  bool ok = false;
  const double number = word.toDouble(&ok);
  if (!ok || !std::isfinite(number))
    return false;
  value = std::trunc(number);
  return true;
}

std::vector<oAny*> Entries(const cObjectList& list)
{
  std::vector<oAny*> entries;
  for (cObjectListIterator it(const_cast<cObjectList&>(list)); oAny* object = it.Current(); it.Next())
    entries.push_back(object);
  return entries;
}

} // namespace PatternDetail


// ---------------------------------------------------------------------------------
// The command

cCmdPattern::cCmdPattern() = default;

// The command may end while the object still hangs on the cursor, so it is let go first. Deleting
// a null dialog does nothing.
cCmdPattern::~cCmdPattern()
{
  if (attached)
    SetCurrentObject(nullptr, 0, 0, DefaultRotation, false, 0, false);
  delete dialog.data();
}

// A unit outside the table gives 0, which turns the step or spacing computed with it into 0
// instead of reading past the array.
double cCmdPattern::UnitFactor(int unit)
{
  return unit >= 0 && unit <= 3 ? PatternDetail::UnitFactors[unit] : 0;
}

// Count, angle, spacings and units are not touched here, so whatever the words or the dialog do
// not set keeps its value. dialogWanted holds until the first word arrives.
cCommand::eCommandState cCmdPattern::Start()
{
  wordNumber = 0;
  picked = nullptr;
  dialogWanted = true;
  rotateItems = false;
  SetPrompt(PatternDetail::PatternText("Left-click to select object to pattern"));
  return csContinue;
}

// Reads the words by position: type, count, then for a circle the angle and ROTATE, for a line the
// X spacing, its unit, the Y spacing and its unit. "LINEAR 5 10 MM 20 MIL" sets count 5, xSpacing
// 10 in unit 1 and ySpacing 20 in unit 2.
cCommand::eCommandState cCmdPattern::WordParameter(const QString& text)
{
  if (text.isNull())
    return csContinue;
  // The type word is counted too, which makes the count word 2 and the spacing or angle word 3.
  ++wordNumber;
  dialogWanted = false;
  if (text.compare(QLatin1String("CIRCULAR"), Qt::CaseInsensitive) == 0) {
    type = typeCircular;
    return csContinue;
  }
  if (text.compare(QLatin1String("LINEAR"), Qt::CaseInsensitive) == 0) {
    type = typeLinear;
    return csContinue;
  }
  double number = 0;
  if (wordNumber == 2) {
    bool ok = false;
    // A word that is no integer leaves the count as it was; an integer outside the range ends in
    // an error.
    const int value = text.toInt(&ok, 10);
    // The dialog's range: a typed count beyond it made copies until memory ran out.
    if (ok && (value < PatternDetail::MinimumCount || value > PatternDetail::MaximumCount))
      return Error(TR("Invalid option: %1").arg(text));
    if (ok)
      count = value;
  } else if (type == typeCircular) {
    // ROTATE is accepted from the third word on, so the angle can be left out: "CIRCULAR 6 ROTATE"
    // keeps the angle already set.
    if (wordNumber == 3 && PatternDetail::WholeNumber(text, number)) {
      // The dialog's range too: a huge angle overflowed on its way to radians and gave
      // the copies no place at all.
      if (std::fabs(number) > PatternDetail::MaximumAngle)
        return Error(TR("Invalid option: %1").arg(text));
      angle = number;
    }
    else if (wordNumber >= 3 && text.compare(QLatin1String("ROTATE"), Qt::CaseInsensitive) == 0)
      rotateItems = true;
  } else if (wordNumber == 3 || wordNumber == 5) {
    if (PatternDetail::WholeNumber(text, number))
      (wordNumber == 3 ? xSpacing : ySpacing) = number;
  } else if (wordNumber == 4 || wordNumber == 6) {
    // A word that names none of the units leaves the unit as it was.
    for (int unit = 0; unit < 4; ++unit)
      if (text.compare(QLatin1String(PatternDetail::UnitWords[unit]), Qt::CaseInsensitive) == 0)
        (wordNumber == 4 ? xUnit : yUnit) = unit;
  }
  return csContinue;
}

// Going on after the dialog is what lets the picking clicks follow. A dialog that returns false
// ends the command with csError, just as the end of a line with words does.
cCommand::eCommandState cCmdPattern::AfterParameters()
{
  // With words the clicks came on the same line; its end ends the command.
  if (dialogWanted && OpenDialog())
    return csContinue;
  return csError;
}

bool cCmdPattern::OpenDialog()
{
  // A dialog left from an earlier call is removed first, so that one exists at a time.
  delete dialog.data();
  dialog = new cCmdPatternDialog(editorWindow, this);
  dialog->show();
  // The size is frozen after show, when the layout has settled it; before that the window could be
  // fixed at a size its fields do not fit.
  dialog->setFixedSize(dialog->size());
  return dialog->Execute();
}

// Gives the spacings in whole internal units: 2.54 mm and 100 mil both become 812800. The result
// is 64 bits wide because the product may exceed 32 bits; PlaceAttached cuts it with ClampStep.
void cCmdPattern::GetSteps(int64_t& stepX, int64_t& stepY) const
{
  stepX = PatternDetail::RoundToLong(xSpacing * UnitFactor(xUnit));
  stepY = PatternDetail::RoundToLong(ySpacing * UnitFactor(yUnit));
}

// Without a drawing or root object the answer is false, and the dialog then leaves the choice of
// turning the copies enabled.
bool cCmdPattern::IsSchematic() const
{
  const oDrawing* drawing = GetDrawing();
  const oAny* root = drawing ? drawing->GetRootObject() : nullptr;
  return root && root->ToSchematic();
}

// For a circle, stage steps from 0 (pick the object) to 1 (pick the centre) to 2 (object on the
// cursor). A line needs no stage, since the object is carried right after the pick and
// PlaceAttached takes the next point.
cCommand::eCommandState cCmdPattern::Click(int32_t x, int32_t y, uint32_t flags)
{
  oDrawing* drawing = GetDrawing();
  if (!drawing)
    return csContinue;
  if (type == typeLinear || stage == 0) {
    // Objects on the unrouted layer are kept out of the pick, so a click near one finds what else
    // lies there.
    cLayerSet excluded;
    excluded.Insert(PatternDetail::UnroutedLayer);
    oAny* object = PickObject(x, y, cLayerSet(), excluded, 0, PatternDetail::AnyObjectKind, false);
    // Cleared before the result is looked at, so that a click on nothing does not leave the object
    // or gate of an earlier click in use.
    picked = nullptr;
    pickedGate = nullptr;
    if (!object)
      return csContinue;
    if (oAny* owner = object->GetPropertyOwner(PatternDetail::TurningOwnerKind, false))
      object = owner;
    object->ClearFlagsRecursive(ofPointMarks);
    picked = object;
    // A typed point is where the user wants it, as the typed place of the first copy is.
    const tPoint snapped = typedPoint ? tPoint(x, y) : SnapPoint(x, y, flags, snapGrid);
    // The reference point is the spot of the original that lands on each computed position; Carry,
    // CopyGate and CopyObject all measure from it.
    referenceX = snapped.x;
    referenceY = snapped.y;
    carryFlags = flags;
    // With Ctrl the object is held by its centre instead of the clicked point. The centre need not
    // lie on the grid, so the carry flags are marked as unsnapped.
    if (flags & pmControl) {
      picked->GetCenter(referenceX, referenceY);
      carryFlags |= pmUnsnapped;
    }
    // pickedGate also decides the way of copying: set, each copy gets a part of its own through
    // CopyGate; null, the object goes through CopyObject.
    oInstance* instance = picked->ToInstance();
    if (instance && instance->GetPart() && instance->GetPart()->GetDevice())
      pickedGate = instance->GetGate();
    if (type == typeLinear) {
      SetPrompt(PatternDetail::PatternText("Left-click to place the first item of the pattern"));
      Carry();
      return csContinue;
    }
    // Kept apart from picked so that the click on the centre, which picks nothing, can take the
    // object up again.
    chosen = picked;
    stage = 1;
    SetPrompt(PatternDetail::PatternText("Left-click to select center of the circle."));
    return csContinue;
  }
  if (stage == 1) {
    centreX = x;
    centreY = y;
    picked = chosen;
    Carry();
    stage = 2;
    SetPrompt(PatternDetail::PatternText("Left-click to place the first item of the pattern"));
    return csContinue;
  }
  // A circular pattern that already has its centre takes no further pick here; with picked null,
  // PlaceAttached does nothing.
  picked = nullptr;
  return csContinue;
}

// Hangs the picked object on the cursor by its reference point. PlaceAttached also calls this to
// put the object back when it refuses a position.
void cCmdPattern::Carry()
{
  if (!picked)
    return;
  oInstance* instance = picked->ToInstance();
  oDevice* device = instance && pickedGate && instance->GetPart() ? instance->GetPart()->GetDevice() : nullptr;
  if (!device) {
    SetCurrentObject(picked, referenceX, referenceY, DefaultRotation, false, carryFlags, false);
    return;
  }
  // The device is drawn about its own origin: hold it at the point of the device that
  // lies under the reference point of the instance.
  int32_t instanceX = 0, instanceY = 0, gateX = 0, gateY = 0;
  // The offset from instance to reference point is turned back into the device's own directions.
  // With the instance at (100, 50), turned by 90 degrees, and the reference at (100, 60), the
  // offset (0, 10) becomes (10, 0) and is added to the gate's centre.
  instance->GetCenter(instanceX, instanceY);
  pickedGate->GetCenter(gateX, gateY);
  cTransformation back(instance->GetRotation(), 0, 0);
  back.Invert();
  int32_t dx = 0, dy = 0;
  back.TransformPoint(referenceX - instanceX, referenceY - instanceY, dx, dy);
  // The instance's rotation has to go along, because the device itself is drawn unturned; other
  // objects are carried with DefaultRotation since they already have their own.
  SetCurrentObject(device, gateX + dx, gateY + dy, instance->GetRotation(), true, carryFlags, false);
}

// Stops at the first position out of range, reports it and returns false, so one bad copy refuses
// the whole pattern with a single message.
bool cCmdPattern::PositionsInRange(const std::vector<tPoint>& positions) const
{
  for (const tPoint& point : positions) {
    // Widened to 64 bits before taking the absolute value, because that of INT32_MIN does not fit
    // in 32 bits. The limit of 640000000 units is 2000 mm.
    if (std::llabs(int64_t(point.x)) <= PatternDetail::CoordinateLimit && std::llabs(int64_t(point.y)) <= PatternDetail::CoordinateLimit)
      continue;
    // Numbers are shown in the unit of the drawing's grid; without a drawing the bare internal
    // values are shown and no unit.
    const oDrawing* drawing = GetDrawing();
    const cGridSnap* grid = drawing ? &drawing->GetSettings().GetGridSnap() : nullptr;
    const QString shown = grid ? QStringLiteral("(%1 %2)").arg(grid->FormatUnitValue(point.x),
                                                                grid->FormatUnitValue(point.y))
                               : QStringLiteral("(%1 %2)").arg(point.x).arg(point.y);
    const QString limit = grid ? grid->FormatUnitValue(int32_t(PatternDetail::CoordinateLimit)) : QString::number(PatternDetail::CoordinateLimit);
    const QString unitName = grid ? QString::fromLatin1(grid->GetUnitName()) : QString();
    ShowError(PatternDetail::PatternText("Coordinates %1 are out of range!\n\nMaximum allowed range is +/-%2 %3")
                .arg(shown, limit, unitName));
    return false;
  }
  return true;
}

// Makes the pattern with its first item at the given point. Every check comes before the undo step
// is opened, so a refusal leaves the drawing unchanged and the object on the cursor.
cCommand::eCommandState cCmdPattern::PlaceAttached(int32_t x, int32_t y, uint32_t, cRotation)
{
  oDrawing* drawing = GetDrawing();
  if (!drawing || !picked)
    return csContinue;
  // The turn the copies get: what the carried object was turned by while it hung on
  // the cursor.
  const cRotation turn = cRotation::Combine(picked->GetRotation(), drawing->GetSettings().rotation);

  // The two calculators take different arguments in SetAll, so each is set up through its own
  // type; after that only GetX and GetY of the base are needed.
  std::unique_ptr<cPatternCalculator> calculator;
  if (type == typeLinear) {
    int64_t stepX = 0, stepY = 0;
    GetSteps(stepX, stepY);
    auto* linear = new cLinearPatternCalculator;
    linear->SetAll(x, y, PatternDetail::ClampStep(stepX), PatternDetail::ClampStep(stepY));
    calculator.reset(linear);
  } else {
    auto* circular = new cCircularPatternCalculator;
    circular->SetAll(x, y, centreX, centreY, angle * M_PI / 180.0);
    calculator.reset(circular);
  }
  std::vector<tPoint> positions;
  // All positions are worked out before the first copy, so the range check covers the complete
  // pattern.
  for (int i = 0; i < count; ++i)
    positions.emplace_back(calculator->GetX(i), calculator->GetY(i));
  // Refused before anything is made; the object stays on the cursor.
  if (!PositionsInRange(positions)) {
    Carry();
    return csContinue;
  }
  // An element with contacts needs the consent of RefuseBackAnnotation, where true means go on.
  // Elements without contacts are not asked about.
  if (oElement* element = picked->ToElement())
    if (element->GetPackage() && element->GetPackage()->HasContacts() && !RefuseBackAnnotation(drawing)) {
      Carry();
      return csContinue;
    }

  // One step holds all copies, so a single undo removes the pattern. The loop below has no early
  // return that would leave the step open.
  drawing->BeginUndoStep(GetCommandLine(QString()));
  oInstance* instance = pickedGate ? picked->ToInstance() : nullptr;
  for (const tPoint& position : positions) {
    if (instance) {
      CopyGate(instance, position.x, position.y, turn);
      continue;
    }
    // Started afresh from turn for each copy, so the facing of one copy does not add up into the
    // next.
    cRotation rotation = turn;
    if (type == typeCircular && rotateItems) {
      // Each copy faces the centre.
      const double degrees =
        AngleOfDirection(position, tPoint(centreX, centreY)) * 180.0 / M_PI;
      // Half a turn is 2048 angle units, so 90 degrees become 1024. The mask brings a negative
      // angle back into the range of one turn.
      const cRotation facing(uint16_t(int(std::trunc(degrees / 180.0 * 2048.0)) & cRotation::AngleMask));
      rotation = cRotation::Concatenated(turn, facing);
    }
    CopyObject(position.x, position.y, rotation);
  }
  drawing->EndUndoStep();
  SetPrompt(QString());
  return csFinished;
}

// A gate belongs to a part, so repeating it needs a new part of the same device with a free name.
// Without a sheet, schematic or device set no copy is made.
void cCmdPattern::CopyGate(oInstance* instance, int32_t x, int32_t y, cRotation turn)
{
  oPart* part = instance->GetPart();
  oSheet* sheet = instance->Parent() ? instance->Parent()->ToSheet() : nullptr;
  oSchematicBase* schematic = part && part->Parent() ? part->Parent()->ToSchematicBase() : nullptr;
  const oDeviceSet* set = part && part->GetDevice() ? part->GetDevice()->GetDeviceSet() : nullptr;
  if (!sheet || !schematic || !set)
    return;
  oPart* fresh = part->DuplicateBare();
  fresh->SetOwner(nullptr);
  fresh->SetName(schematic->GetNextFreeName(fresh, part->GetName().remove(QLatin1Char('&')), QString()));
  // The part is named and belongs to the schematic before the instance below is tied to it.
  schematic->Add(fresh);

  cTransformation placement;
  // The transformation takes the reference point to (x, y) and turns the copy about it.
  placement.Init(turn, x, y, referenceX, referenceY);
  oInstance* copied = instance->CopyTo(placement)->ToInstance();
  copied->SetOwner(nullptr);
  // The copy comes from an instance of the original part; this ties it to the new one, with the
  // same gate.
  copied->SetPartAndGate(fresh, pickedGate);
  // The copy is not added to the sheet here; it is handed over together with the sheet and the
  // device set.
  PlaceGatesOfCopiedPart(sheet, copied, pickedGate, fresh, set);
  if (oDrawing* drawing = GetDrawing())
    if (drawing->GetPartner())
      if (oProject* project = fresh->GetProject()) {
        // When the drawing has a partner, the elements that belong to the new part are given its
        // attributes, so that both sides agree. This follows the placing of the gates.
        const QHash<QString, QString> attributes = fresh->GetAllAttributes(false, nullptr);
        for (oElement* element : project->GetElementsOfPart(fresh))
          for (auto it = attributes.constBegin(); it != attributes.constEnd(); ++it)
            element->SetAttribute(it.key(), it.value());
      }
}

// Copies one object into the owner of the original, moved and turned by the placement. An object
// without an owner is passed over.
void cCmdPattern::CopyObject(int32_t x, int32_t y, cRotation rotation)
{
  oDrawing* drawing = GetDrawing();
  oAny* owner = picked->Parent();
  if (!drawing || !owner)
    return;
  cTransformation placement;
  placement.Init(rotation, x, y, referenceX, referenceY);
  oAny* copy = picked->CopyTo(placement);
  copy->SetOwner(nullptr);
  oModInst* module = copy->ToModInst();
  if (module)
    module->SetOffset(0);
  // The copy starts with the original's name, which would then occur twice. MakeUniqueName
  // supplies another; if it returns an empty name, the copy keeps what it has.
  if (copy->GetSupportedProperties().Contains(pkName))
    if (oAny* editing = drawing->GetCurrentObject()) {
      const QString name = editing->MakeUniqueName(copy, picked->GetName());
      if (!name.isEmpty())
        copy->SetName(name);
    }
  oWire* wire = copy->ToWire();
  if (oSegment* segment = wire ? owner->ToSegment() : nullptr) {
    const oAny* net = segment->Parent();
    if (net && (net->ToNet() || net->ToBus())) {
      // An end touches the segment when the nearest point on its wires is the end itself. A copy
      // of the wire (0, 0)-(10, 0) placed at (0, 20)-(10, 20) has (0, 0) as the nearest point to
      // its first end, so that end does not touch.
      const auto touches = [&](bool second) {
        const tPoint end = wire->GetEndPoint(second);
        return segment->GetNearestWirePoint(end) == end;
      };
      // A wire that touches at neither end is no connected piece of the segment. It gets a new
      // segment in the same net or bus, which keeps the signal but does not claim a connection.
      if (!touches(false) && !touches(true)) {
        auto* fresh = new oSegment(nullptr);
        segment->Parent()->Add(fresh);
        owner = fresh;
      }
    }
  }
  owner->Add(copy);
  // Done after the module has its place in the owner, as its connections concern what surrounds
  // it.
  if (module)
    copy->ApplyConnections(nullptr);
  copy->Redraw(IdentityTransformation, nullptr);
  if (wire)
    if (oStructured* structured = owner->ToStructured()) {
      // Wires on the same layer are split where the new wire's ends meet them, so that a joint
      // lies at both ends.
      cLayerSet layers;
      layers.Insert(wire->GetLayer());
      for (const tPoint end : {wire->GetEndPoint(false), wire->GetEndPoint(true)})
        structured->SplitWiresAt(layers, end.x, end.y, 0);
    }
}

// ---------------------------------------------------------------------------------
// The widgets of the dialog

cLengthUnitComboBox::cLengthUnitComboBox(QWidget* parent) : QComboBox(parent)
{
  // The index in the box is used directly as the unit, so the order must be that of UnitFactors.
  for (const char* name : {"mic", "mm", "mil", "inch"})
    addItem(QIcon(), QString::fromLatin1(name));
}

cNumItemSpinBox::cNumItemSpinBox(QWidget* parent) : QSpinBox(parent)
{
  setRange(PatternDetail::MinimumCount, PatternDetail::MaximumCount);
  setMinimumHeight(22);
}

// A number outside the range is refused while it is being typed, for example the last key of 1000.
// Text that is no number, such as an emptied field, is left to QSpinBox, so the field can be
// cleared to type a new value.
QValidator::State cNumItemSpinBox::validate(QString& text, int& position) const
{
  bool ok = false;
  const int value = text.toInt(&ok, displayIntegerBase());
  if (ok)
    return value < minimum() || value > maximum() ? QValidator::Invalid : QValidator::Acceptable;
  return QSpinBox::validate(text, position);
}

// ---------------------------------------------------------------------------------
// The dialog

cCmdPatternDialog::cCmdPatternDialog(cEditorWindow* window, cCmdPattern* command)
    : cDialog(window, PatternDetail::FormText("Pattern"), DialogNoOk | DialogNoCancel, false), window(window), command(command)
{
  // BuildForm and Refresh create the widgets that the connections below need, the count box
  // included, so they must run first.
  BuildForm();
  Refresh();
  if (countSpin)
    countSpin->setFocus();
  // The two radio buttons exclude each other, so a change either way toggles this one; connecting
  // both would rebuild the fields twice.
  connect(circularRadio, &QRadioButton::toggled, this, &cCmdPatternDialog::PatternTypeChanged);
  connect(cancelButton, &QPushButton::released, this, &cCmdPatternDialog::CancelBtn);
  connect(okButton, &QPushButton::released, this, &cCmdPatternDialog::OkBtn);
  connect(countSpin, QOverload<int>::of(&QSpinBox::valueChanged), this, [this](int value) { count = value; });
  connect(textIncrementSpin, QOverload<int>::of(&QSpinBox::valueChanged), this,
          [this](int value) { textIncrement = value; });
}

// Builds the parts that stay for the life of the dialog. The count row and the grid for the type's
// fields are left open here and filled by Refresh.
void cCmdPatternDialog::BuildForm()
{
  resize(300, 220);
  setMinimumSize(300, 220);
  auto* outer = new QVBoxLayout(this);

  itemCountLayout = new QHBoxLayout;
  itemCountLayout->setObjectName(QStringLiteral("itemCountLayout"));
  itemCountLayout->setSpacing(6);
  auto* countLabel = new QLabel(PatternDetail::FormText("Item Count"), this);
  countLabel->setObjectName(QStringLiteral("labelItemCount"));
  countLabel->setMinimumHeight(22);
  itemCountLayout->addWidget(countLabel);
  outer->addLayout(itemCountLayout);

  auto* incrementRow = new QHBoxLayout;
  incrementRow->setObjectName(QStringLiteral("horizontalLayout_5"));
  textIncrementLabel = new QLabel(PatternDetail::FormText("Text Increment"), this);
  textIncrementLabel->setObjectName(QStringLiteral("labelTextIncrement"));
  textIncrementSpin = new QSpinBox(this);
  textIncrementSpin->setObjectName(QStringLiteral("numTextIncrement"));
  textIncrementSpin->setMinimum(1);
  incrementRow->addWidget(textIncrementLabel);
  incrementRow->addWidget(textIncrementSpin);
  outer->addLayout(incrementRow);

  const auto addLine = [&](const char* name) {
    auto* line = new QFrame(this);
    line->setObjectName(QString::fromLatin1(name));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    outer->addWidget(line);
  };
  addLine("line");

  auto* typeRow = new QHBoxLayout;
  typeRow->setObjectName(QStringLiteral("horizontalLayout_2"));
  auto* typeLabel = new QLabel(PatternDetail::FormText("Type"), this);
  typeLabel->setObjectName(QStringLiteral("labelType"));
  circularRadio = new QRadioButton(PatternDetail::FormText("Circular"), this);
  circularRadio->setObjectName(QStringLiteral("radioTypeCircular"));
  // Makes circular the first choice. It is set before the toggled signal is connected, so it does
  // not start a rebuild.
  circularRadio->setChecked(true);
  linearRadio = new QRadioButton(PatternDetail::FormText("Linear"), this);
  linearRadio->setObjectName(QStringLiteral("radioTypeLinear"));
  typeRow->addWidget(typeLabel);
  typeRow->addWidget(circularRadio);
  typeRow->addWidget(linearRadio);
  outer->addLayout(typeRow);

  addLine("line_2");

  typeDetailsLayout = new QGridLayout;
  typeDetailsLayout->setObjectName(QStringLiteral("typeDetailsLayout"));
  outer->addLayout(typeDetailsLayout);

  auto* buttons = new QHBoxLayout;
  buttons->setObjectName(QStringLiteral("horizontalLayout_4"));
  okButton = new QPushButton(PatternDetail::FormText("Ok"), this);
  okButton->setObjectName(QStringLiteral("btn_ok"));
  okButton->setDefault(true);
  cancelButton = new QPushButton(PatternDetail::FormText("Cancel"), this);
  cancelButton->setObjectName(QStringLiteral("btn_cancel"));
  // Otherwise Cancel would take over as the default button, and with it the Enter key, when it
  // gets the focus.
  cancelButton->setAutoDefault(false);
  buttons->addWidget(okButton);
  buttons->addWidget(cancelButton);
  outer->addLayout(buttons);
}

// Refresh runs again after each change of type; the check keeps the one box and the connections
// the constructor made to it.
void cCmdPatternDialog::AddCountSpinBox()
{
  if (countSpin)
    return;
  countSpin = new cNumItemSpinBox(this);
  countSpin->setObjectName(QStringLiteral("numItemCount"));
  itemCountLayout->addWidget(countSpin);
}

// Builds the fields of the chosen type and fills them from the dialog's values. The fields of the
// other type must be gone already, as BuildTypeFields only adds.
void cCmdPatternDialog::Refresh()
{
  AddCountSpinBox();
  countSpin->setValue(count);
  textIncrementSpin->setValue(textIncrement);
  BuildTypeFields();
  if (linearRadio->isChecked()) {
    const oDrawing* drawing = window ? window->GetDrawing() : nullptr;
    if (drawing) {
      const oGrid& grid = drawing->GetGrid();
      const int distanceUnit = grid.GetUnitDist();
      // Each change to linear starts from the grid distance, converted from the grid's distance
      // unit to its display unit: 50 mil are 406400 internal units and appear as 1.27 when the
      // grid shows mm.
      const double distance = double(PatternDetail::RoundToLong(grid.GetDistance() * cCmdPattern::UnitFactor(distanceUnit)));
      const int shown = grid.GetUnit();
      const double value = PatternDetail::FromInternal(distance, shown);
      if (shown >= 0 && shown <= 3)
        xUnit = yUnit = shown;
      xSpacing = ySpacing = value;
    }
    xSpin->setValue(xSpacing);
    ySpin->setValue(ySpacing);
    xUnitBox->setCurrentIndex(xUnit);
    yUnitBox->setCurrentIndex(yUnit);
    // The units are handed over here and on each change of a unit box, because OkBtn passes only
    // the numbers.
    if (command) {
      command->SetXUnit(xUnit);
      command->SetYUnit(yUnit);
      command->SetType(cCmdPattern::typeLinear);
    }
  } else {
    if (command && command->IsSchematic()) {
      // Turning the copies towards the centre is for drawings whose objects turn freely.
      for (QWidget* widget : {static_cast<QWidget*>(rotateBox), static_cast<QWidget*>(rotateLabel)}) {
        widget->setEnabled(false);
        widget->setStyleSheet(QStringLiteral("color:rgb(211, 211, 211)"));
      }
    }
    rotateBox->setChecked(rotateItems);
    angleSpin->setValue(angle);
    if (command)
      command->SetType(cCmdPattern::typeCircular);
  }
  textIncrementLabel->hide();
  textIncrementSpin->hide();
}

void cCmdPatternDialog::BuildTypeFields()
{
  // After a change of type the old widgets are deleted. Null pointers keep OkBtn and
  // ConvertSpacing from using them and show which set of fields exists.
  xSpin = ySpin = angleSpin = nullptr;
  xUnitBox = yUnitBox = nullptr;
  rotateBox = nullptr;
  rotateLabel = nullptr;
  // The grid layout is reused, so the stretch set for the circular fields would otherwise stay on
  // under the linear ones.
  typeDetailsLayout->setColumnStretch(0, 0);
  typeDetailsLayout->setColumnStretch(1, 0);
  if (linearRadio->isChecked()) {
    const auto addRow = [&](int row, const char* text, const char* name, QDoubleSpinBox*& spin,
                            cLengthUnitComboBox*& units) {
      auto* label = new QLabel(PatternDetail::FormText(text), this);
      label->setObjectName(QString::fromLatin1(name));
      label->setMinimumHeight(22);
      spin = new QDoubleSpinBox(this);
      spin->setDecimals(3);
      // A negative spacing runs the pattern the other way.
      spin->setRange(-10000, 10000);
      spin->setMinimumHeight(22);
      units = new cLengthUnitComboBox(this);
      units->setMinimumHeight(20);
      typeDetailsLayout->addWidget(label, row, 0);
      typeDetailsLayout->addWidget(spin, row, 1);
      typeDetailsLayout->addWidget(units, row, 2);
    };
    addRow(0, "X Spacing", "XSpacing", xSpin, xUnitBox);
    addRow(1, "Y Spacing", "YSpacing", ySpin, yUnitBox);
    xSpin->setObjectName(QStringLiteral("xSpacingSpinBox"));
    ySpin->setObjectName(QStringLiteral("ySpacingSpinBox"));
    xUnitBox->setObjectName(QStringLiteral("xUnitComboBox"));
    yUnitBox->setObjectName(QStringLiteral("yUnitComboBox"));
    // activated comes only from a choice by the user, unlike currentIndexChanged. Refresh can
    // therefore set the index without having the spacing converted.
    connect(xUnitBox, QOverload<int>::of(&QComboBox::activated), this, &cCmdPatternDialog::LengthXUnitChanged);
    connect(yUnitBox, QOverload<int>::of(&QComboBox::activated), this, &cCmdPatternDialog::LengthYUnitChanged);
    connect(xSpin, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            [this](double value) { xSpacing = value; });
    connect(ySpin, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            [this](double value) { ySpacing = value; });
    return;
  }
  typeDetailsLayout->setColumnStretch(0, 1);
  typeDetailsLayout->setColumnStretch(1, 2);
  auto* label = new QLabel(PatternDetail::FormText("Spacing in Degrees"), this);
  label->setObjectName(QStringLiteral("CircularSpacing"));
  label->setMinimumHeight(22);
  angleSpin = new QDoubleSpinBox(this);
  angleSpin->setObjectName(QStringLiteral("angleSpinBox"));
  angleSpin->setRange(-PatternDetail::MaximumAngle, PatternDetail::MaximumAngle);
  angleSpin->setDecimals(2);
  angleSpin->setMinimumHeight(22);
  rotateBox = new QCheckBox(this);
  rotateBox->setObjectName(QStringLiteral("rotateCheckBox"));
  rotateBox->setMinimumHeight(22);
  rotateLabel = new QLabel(PatternDetail::FormText("Rotate Item"), this);
  rotateLabel->setObjectName(QStringLiteral("RotateItem"));
  rotateLabel->setMinimumHeight(22);
  typeDetailsLayout->addWidget(label, 0, 0);
  typeDetailsLayout->addWidget(angleSpin, 0, 1);
  typeDetailsLayout->addWidget(rotateBox, 1, 0, Qt::AlignRight);
  typeDetailsLayout->addWidget(rotateLabel, 1, 1);
  connect(angleSpin, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
          [this](double value) { angle = value; });
  connect(rotateBox, &QCheckBox::stateChanged, this, [this](int state) { rotateItems = state != Qt::Unchecked; });
}

void cCmdPatternDialog::ClearLayoutItems(QLayout* layout)
{
  if (!layout)
    return;
  // Taking an item closes the gap, so index 0 is the next one until none is left.
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QLayout* nested = item->layout()) {
      ClearLayoutItems(nested);
      // A nested layout is itself the item that was taken; deleting the item as well would free it
      // twice.
      delete nested;
      continue;
    }
    // A layout item does not own its widget, so both are deleted; for a spacer the widget is null.
    delete item->widget();
    delete item;
  }
}

void cCmdPatternDialog::PatternTypeChanged()
{
  // The old fields go before Refresh, or the new ones would be laid over them in the same cells.
  ClearLayoutItems(typeDetailsLayout);
  if (command)
    command->SetType(linearRadio->isChecked() ? cCmdPattern::typeLinear : cCmdPattern::typeCircular);
  Refresh();
}

// Keeps the length and changes the number when the unit of one axis changes: 100 mil become 812800
// internal units and then 2.54 mm. Choosing the same unit again changes nothing.
void cCmdPatternDialog::ConvertSpacing(int unit, int axis)
{
  int& current = axis == 0 ? xUnit : yUnit;
  double& value = axis == 0 ? xSpacing : ySpacing;
  if (unit == current)
    return;
  // When the old unit is unknown there is no length to convert, so the number stays and only the
  // unit is taken over.
  if (current >= 0 && current <= 3)
    value = PatternDetail::FromInternal(double(PatternDetail::RoundToLong(value * cCmdPattern::UnitFactor(current))), unit);
  current = unit;
  // The box holds three decimals and writes a changed value back through valueChanged, so the
  // stored spacing is then rounded as well.
  if (QDoubleSpinBox* spin = axis == 0 ? xSpin : ySpin)
    spin->setValue(value);
}

void cCmdPatternDialog::LengthXUnitChanged(int index)
{
  ConvertSpacing(index, 0);
  if (command)
    command->SetXUnit(index);
}

void cCmdPatternDialog::LengthYUnitChanged(int index)
{
  ConvertSpacing(index, 1);
  if (command)
    command->SetYUnit(index);
}

void cCmdPatternDialog::OkBtn()
{
  // Count, spacing, angle and turning reach the command here only; type and units were passed on
  // when they were chosen. The values are read before accept closes the dialog.
  if (command) {
    command->SetCount(countSpin->value());
    if (linearRadio->isChecked() && xSpin && ySpin) {
      command->SetSpacing(xSpin->value(), ySpin->value());
    } else if (circularRadio->isChecked() && angleSpin && rotateBox) {
      command->SetAngle(angleSpin->value());
      command->SetRotateItems(rotateBox->isChecked());
    }
  }
  accept();
}

void cCmdPatternDialog::CancelBtn()
{
  reject();
}
