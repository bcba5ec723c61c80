/*
 * Copies chosen properties of one object onto others of the same kind. The first click on a
 * paintable object makes it the source and settles the selection, an array of 27 flags set by
 * keywords, by the dialog, or by what the dialog includes on its own. Each later click reads the
 * target's record and, if its kind matches the source's, applies the selected values in one undo
 * step. PaintKind chooses the changes that suit the kind and hands points and rotation to
 * PaintPlacement, which joins them into one placement. Start resets the source and the keywords
 * but not the flags.
 */
#include "commands/d_paint.h"

#include "editor/drawwindow.h"
#include "editor/editorwindow.h"
#include "kelvoassert.h"
#include "model/o_any.h"
#include "model/o_circle.h"
#include "model/o_device.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_instan.h"
#include "model/o_part.h"
#include "model/o_text.h"
#include "model/properties.h"
#include "texttools.h"
#include "u_ctrl/paintproperties.h"

#include <QString>
#include <QStringList>

namespace {

// The selection indexes.
enum : int {
  // These values index m_selection and are also passed to the dialog's IsIncluded, so they must
  // run from 0 to SelectionCount - 1 without gaps. A new property needs a larger SelectionCount as
  // well.
  sAlign = 0,
  sAngle = 1,
  sCap = 2,
  sCurve = 3,
  sPackage3d = 4,
  sDiameter = 5,
  sDisplay = 6,
  sDrill = 7,
  sFont = 8,
  sLayer = 9,
  sLength = 10,
  sLineDistance = 11,
  sFromX = 12,
  sFromY = 13,
  sToX = 14,
  sToY = 15,
  sRadius = 16,
  sRatio = 17,
  sRotation = 18,
  sRoundness = 19,
  sShape = 20,
  sSize = 21,
  sSmdSize = 22,
  sStyle = 23,
  sViaLength = 24,
  sWidth = 25,
  sWireCurve = 26,
};

// Several words may share an index: FROMX, POS1X and POSITIONX all select 12. sPackage3d has no
// word here, so only the dialog can switch it on.
const struct {
  const char* word;
  int index;
} Keywords[] = {
  {"ALIGN", sAlign},
  {"ANGLE", sAngle},
  {"CAP", sCap},
  {"CURVE", sCurve},
  {"DIAMETER", sDiameter},
  {"DISPLAY", sDisplay},
  {"DRILL", sDrill},
  {"FONT", sFont},
  {"LAYER", sLayer},
  {"LENGTH", sLength},
  {"LINEDISTANCE", sLineDistance},
  {"FROMX", sFromX},
  {"POS1X", sFromX},
  {"POSITIONX", sFromX},
  {"FROMY", sFromY},
  {"POS1Y", sFromY},
  {"POSITIONY", sFromY},
  {"TOX", sToX},
  {"POS2X", sToX},
  {"TOY", sToY},
  {"POS2Y", sToY},
  {"RADIUS", sRadius},
  {"RATIO", sRatio},
  {"ROTATION", sRotation},
  {"ROUNDNESS", sRoundness},
  {"SHAPE", sShape},
  {"SIZE", sSize},
  {"SMDSIZE", sSmdSize},
  {"STYLE", sStyle},
  {"VIALENGTH", sViaLength},
  {"WIDTH", sWidth},
  {"WIRECURVE", sWireCurve},
};

// Although the type is a layer set, PaintPlacement keeps property kinds in it. The test simply
// probes the numbers 0 to 255.
bool IsEmpty(const cLayerSet& set)
{
  for (int n = 0; n < 256; ++n)
    if (set.Contains(n))
      return false;
  return true;
}

} // namespace

cCmdPaint::cCmdPaint() = default;

int cCmdPaint::FindKeyword(const QString& word)
{
  // The comparison is case-sensitive and takes whole words only, which is why WordParameter
  // converts its text to upper case first.
  for (const auto& keyword : Keywords)
    if (word == QLatin1String(keyword.word))
      return keyword.index;
  return -1;
}

int cCmdPaint::GetKind(const oAny* object)
{
  // The first conversion that succeeds decides the kind, so the order matters for an object that
  // answers to more than one. A null object and a kind without a branch both give knNone, which
  // neither becomes a working source nor gets painted.
  if (!object)
    return knNone;
  if (object->ToText())
    return knText;
  if (object->ToWire())
    return knWire;
  if (object->ToVia())
    return knVia;
  if (object->ToHole())
    return knHole;
  if (object->ToCircle())
    return knCircle;
  if (object->ToElement())
    return knElement;
  if (object->ToInstance())
    return knInstance;
  if (object->ToRectangle())
    return knRectangle;
  if (object->ToPad())
    return knPad;
  if (object->ToSmd())
    return knSmd;
  return knNone;
}

cCommand::eCommandState cCmdPaint::Start()
{
  m_ask = true;
  m_newSource = true;
  m_sourceKind = knNone;
  m_source = nullptr;
  m_target = nullptr;
  m_restartKeywords = false;
  m_keywords.clear();
  return csContinue;
}

cCommand::eCommandState cCmdPaint::AfterParameters()
{
  SetPrompt(TR("Click source object to copy attributes, then click additional objects of the same type to apply "
               "them."));
  // The words of the finished line stay in force for the clicks that follow. The next word typed
  // then starts a new list instead of adding to the old one: after "WIDTH LAYER" and a line end,
  // "DRILL" selects the drill alone.
  m_restartKeywords = true;
  return csContinue;
}

cCommand::eCommandState cCmdPaint::QuotedParameter(const QString& text)
{
  return WordParameter(text);
}

cCommand::eCommandState cCmdPaint::WordParameter(const QString& text)
{
  if (m_restartKeywords) {
    m_keywords.clear();
    m_restartKeywords = false;
  }
  m_keywords << ToUpperAscii(text);
  m_ask = false;
  // The flags are rebuilt from the whole list at each word, so earlier words of the same line keep
  // counting. A word without a keyword stays in the list but selects nothing and raises no error.
  m_selection.fill(false);
  for (const QString& word : m_keywords) {
    const int index = FindKeyword(word);
    if (index >= 0)
      m_selection[size_t(index)] = true;
  }
  return csContinue;
}

void cCmdPaint::SetPoint(int32_t x, int32_t y, uint32_t flags)
{
  // A point typed as text comes from a script or the command line: no dialog.
  m_ask = false;
  cCommand::SetPoint(x, y, flags);
}

void cCmdPaint::Finish()
{
  m_keywords.clear();
}

cCommand::eCommandState cCmdPaint::Click(int32_t x, int32_t y, uint32_t)
{
  oAny* object = PickObject(x, y, cLayerSet(), cLayerSet(), 0xC00, pkSelf, false);
  if (!object)
    return csContinue;
  // With a source in place every hit paints. m_newSource turns false only at the end of this
  // method, so a source that cannot be used, or a cancelled dialog, does not count as one and the
  // next click picks afresh.
  if (!m_newSource && m_source) {
    Paint(object);
    return csContinue;
  }
  m_source = object;
  // A fresh record keeps values and marks of an earlier source from surviving where the new object
  // does not supply them.
  m_sourceProperties = PrimitiveAttributeValues();
  object->GetProperties(m_sourceProperties);
  m_sourceKind = GetKind(object);
  FlashObject(object);
  if (m_sourceKind == knNone)
    return csContinue;
  // The dialog is built even when it is not shown, because its initial choice for this object
  // serves as the selection when no keyword has set a flag.
  cDlgPaintProperties dialog(editorWindow, object);
  if (m_ask) {
    if (!dialog.Execute())
      return csError;
    for (int i = 0; i < SelectionCount; ++i)
      m_selection[size_t(i)] = dialog.IsIncluded(i);
  } else {
    bool any = false;
    for (bool selected : m_selection)
      any = any || selected;
    if (!any)
      for (int i = 0; i < SelectionCount; ++i)
        m_selection[size_t(i)] = dialog.IsIncluded(i);
  }
  m_newSource = false;
  return csContinue;
}

void cCmdPaint::Paint(oAny* target)
{
  m_target = target;
  m_targetProperties = PrimitiveAttributeValues();
  target->GetProperties(m_targetProperties);
  m_targetKind = GetKind(target);
  // Checked before the undo step opens, so a click on an object of another kind leaves no empty
  // step behind.
  if (m_targetKind != m_sourceKind || m_targetKind == knNone)
    return;
  oDrawing* drawing = GetDrawing();
  if (!drawing)
    return;
  drawing->BeginUndoStep(QStringLiteral("PaintRoller"));
  PaintKind(target);
  drawing->EndUndoStep();
}

void cCmdPaint::PaintPlacement(oAny* target, bool first, bool second, bool rotation)
{
  // At least one part must be asked for. The point arguments cover both coordinates together;
  // which of the two really moves is decided below by the flags.
  if (!first && !second && !rotation)
    return;
  const PrimitiveAttributeValues& source = m_sourceProperties;
  PrimitiveAttributeValues wanted = m_targetProperties;
  if (first) {
    // A coordinate that is not selected keeps the target's own value, since a point is applied as
    // a whole. With the source at (100, 200), the target at (500, 700) and only FROMX selected,
    // the wanted point is (100, 700).
    wanted.x1 = IsSelected(sFromX) ? source.x1 : m_targetProperties.x1;
    wanted.y1 = IsSelected(sFromY) ? source.y1 : m_targetProperties.y1;
    wanted.dx1 = wanted.dy1 = 0;
    for (int kind : {pkX, pkY, pkPosition})
      wanted.Mark(kind);
  }
  if (second) {
    wanted.x2 = IsSelected(sToX) ? source.x2 : m_targetProperties.x2;
    wanted.y2 = IsSelected(sToY) ? source.y2 : m_targetProperties.y2;
    wanted.dx2 = wanted.dy2 = 0;
    for (int kind : {pkX2, pkY2, pkPosition2})
      wanted.Mark(kind);
  }
  if (rotation) {
    wanted.rotation = source.rotation;
    wanted.Mark(pkRotation);
  }
  PrimitiveAttributeValues record = m_targetProperties;
  record.TakeChanges(wanted, false);
  cLayerSet apply;
  // Only a part that was asked for and that TakeChanges has entered as a change is applied. If
  // none remains, the target is not touched.
  for (int kind : {pkPosition, pkPosition2, pkRotation})
    if (record.toChange.Contains(kind) && wanted.Has(kind))
      apply.Insert(kind);
  if (IsEmpty(apply))
    return;
  // This narrows the record to the joined point and rotation kinds, leaving out the target's other
  // properties it was copied with.
  record.present = apply;
  target->ApplyPaintRoller(record);
}

void cCmdPaint::PaintKind(oAny* target)
{
  const PrimitiveAttributeValues& s = m_sourceProperties;
  // A lock holds back placement only; width, layer and similar changes below do not look at it.
  const bool locked = target->IsLocked();
  const bool position = IsSelected(sFromX) || IsSelected(sFromY);
  const bool second = IsSelected(sToX) || IsSelected(sToY);
  switch (m_targetKind) {
  case knCircle:
    if (IsSelected(sRadius))
      if (oCircle* circle = target->ToCircle())
        circle->SetRadius(s.radius);
    if (IsSelected(sWidth))
      target->ChangeWidth(s.width);
    if (IsSelected(sLayer))
      target->ChangeLayer(s.layer);
    if (!locked)
      PaintPlacement(target, position, false, false);
    break;
  case knElement: {
    if (!locked)
      PaintPlacement(target, position, false, IsSelected(sRotation));
    oElement* source = m_source->ToElement();
    oElement* element = target->ToElement();
    // The 3D package is copied only between elements of the same package. If the target element
    // has a partner part, the values are written there and not to the element.
    if (IsSelected(sPackage3d) && source && element && source->GetPackage() == element->GetPackage()) {
      if (oPart* part = element->FindPartnerPart()) {
        part->SetOverridePackage3dUrn(source->GetOverridePackage3dUrn());
        part->SetOverridePackageUrn(source->GetOverridePackageUrn());
        part->SetOverrideLocallyModified(source->IsOverrideLocallyModified());
      } else {
        element->SetOverridePackage3dUrn(source->GetOverridePackage3dUrn());
        element->SetOverridePackageUrn(source->GetOverridePackageUrn());
        element->SetOverrideLocallyModified(source->IsOverrideLocallyModified());
      }
    }
    break;
  }
  case knInstance: {
    // The lock is applied to the point alone here, so the rotation is still passed on.
    PaintPlacement(target, position && !locked, false, IsSelected(sRotation));
    const oPart* from = m_source->ToInstance() ? m_source->ToInstance()->GetPart() : nullptr;
    oPart* to = target->ToInstance() ? target->ToInstance()->GetPart() : nullptr;
    if (IsSelected(sPackage3d) && from && to && from->GetDevice() && to->GetDevice() &&
        from->GetDevice()->GetPackage() == to->GetDevice()->GetPackage()) {
      to->SetOverridePackage3dUrn(from->GetOverridePackage3dUrn());
      to->SetOverridePackageUrn(from->GetOverridePackageUrn());
      to->SetOverrideLocallyModified(from->IsOverrideLocallyModified());
    }
    break;
  }
  case knRectangle:
    if (IsSelected(sLayer))
      target->ChangeLayer(s.layer);
    PaintPlacement(target, position && !locked, second && !locked, IsSelected(sRotation));
    break;
  case knText:
    if (IsSelected(sRotation) && !locked)
      PaintPlacement(target, false, false, true);
    if (IsSelected(sAlign))
      target->ChangeAlign(s.align);
    // The font comes from the source text itself as its effective font, not from the property
    // record.
    if (IsSelected(sFont))
      if (const oText* text = m_source->ToText())
        target->ChangeFont(text->GetEffectiveFont(false));
    if (IsSelected(sLineDistance))
      target->ChangeLineDistance(s.lineDistance);
    if (IsSelected(sLayer))
      target->ChangeLayer(s.layer);
    if (!locked)
      PaintPlacement(target, position, false, false);
    if (IsSelected(sRatio))
      target->ChangeRatio(s.ratio);
    if (IsSelected(sSize))
      target->ChangeSize(s.textSize);
    // The display setting is taken over only when the source text is an attribute.
    if (IsSelected(sDisplay) && m_source->ToAttribute())
      target->ChangeDisplay(s.display);
    break;
  case knWire:
    if (IsSelected(sWireCurve)) {
      // The curve goes in through a record of its own with one mark, so that nothing else of the
      // source travels with it, and before the ends are moved.
      PrimitiveAttributeValues curve;
      curve.curve = s.curve;
      curve.Mark(pkCurve);
      target->ApplyPaintRoller(curve);
    }
    if (IsSelected(sCap))
      target->ChangeCap(s.cap);
    if (IsSelected(sLayer))
      target->ChangeLayer(s.layer);
    if (!locked)
      PaintPlacement(target, position, second, false);
    if (IsSelected(sStyle))
      target->ChangeStyle(s.style);
    if (IsSelected(sWidth))
      target->ChangeWidth(s.width);
    break;
  case knVia:
    if (IsSelected(sDiameter))
      target->ChangeDiameter(s.diameter);
    if (IsSelected(sDrill))
      target->ChangeDrill(s.drill);
    if (IsSelected(sViaLength))
      target->ChangeViaLength(s.viaSpan);
    if (!locked)
      PaintPlacement(target, position, false, false);
    if (IsSelected(sShape))
      target->ChangeShape(s.shape);
    break;
  case knHole:
    if (IsSelected(sDrill))
      target->ChangeDrill(s.drill);
    if (!locked)
      PaintPlacement(target, position, false, false);
    break;
  case knPad:
  case knSmd: {
    {
      // A contact is painted in place whatever its locked property says.
      cLockOverride override;
      PaintPlacement(target, position, false, IsSelected(sRotation));
    }
    if (m_targetKind == knPad) {
      if (IsSelected(sDiameter))
        target->ChangeDiameter(s.diameter);
      if (IsSelected(sDrill))
        target->ChangeDrill(s.drill);
      if (IsSelected(sShape))
        target->ChangeShape(s.shape);
    } else {
      if (IsSelected(sSmdSize))
        target->ChangeSmdSize(s.smdWidth, s.smdHeight);
      if (IsSelected(sLayer))
        target->ChangeLayer(s.layer);
      if (IsSelected(sRoundness))
        target->ChangeRoundness(s.roundness);
    }
    break;
  }
  default:
    break;
  }
}
