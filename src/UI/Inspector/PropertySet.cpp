/*
 * Stores, compares and releases the property values of one design object. Setters write a field
 * and mark its kind as present, while Take removes the mark and leaves the value in its field.
 * TakeChanges replaces the record by a newer one and derives from the differences which kinds to
 * apply and how far each point moved. Presence and value are thus separate: a field's content
 * means something only while its kind is in the present set.
 */
#include "UI/Inspector/PropertySet.h"

#include "model/properties.h"

QString PrimitiveAttributeValues::GetName() const
{
  // The field may still hold text after Take has removed the kind, so presence decides and not the
  // text.
  return Has(pkName) ? name : QString();
}

bool PrimitiveAttributeValues::Take(int kind)
{
  // Someone applying the record can take a kind and act only on true, so a second Take of the same
  // kind does nothing. The changeable and toChange sets are not touched.
  if (!present.Contains(kind))
    return false;
  present.Remove(kind);
  return true;
}

cPropertyPoint PrimitiveAttributeValues::GetPoint(int point) const
{
  // Any number other than 2 and 3 stands for the first point, here and in SetPoint, so the two
  // agree on what they read and write.
  switch (point) {
  case 2:
    return {x2, y2, dx2, dy2};
  case 3:
    return {x3, y3, dx3, dy3};
  default:
    return {x1, y1, dx1, dy1};
  }
}

void PrimitiveAttributeValues::SetPoint(int point, const cPropertyPoint& value)
{
  // Only the coordinates and offsets are stored. Unlike the setters below, this marks no kind, so
  // marking the position kinds is left to the caller.
  switch (point) {
  case 2:
    x2 = value.x, y2 = value.y, dx2 = value.dx, dy2 = value.dy;
    break;
  case 3:
    x3 = value.x, y3 = value.y, dx3 = value.dx, dy3 = value.dy;
    break;
  default:
    x1 = value.x, y1 = value.y, dx1 = value.dx, dy1 = value.dy;
    break;
  }
}

void PrimitiveAttributeValues::SetFirst(bool on)
{
  first = on;
  Mark(pkFirst);
}

void PrimitiveAttributeValues::SetWidthText(const QString& text)
{
  rectWidth = text;
  Mark(pkWidthText);
}

void PrimitiveAttributeValues::SetHeightText(const QString& text)
{
  rectHeight = text;
  Mark(pkHeightText);
}

namespace {

// The text field of an information kind, or null for a kind without one.
template <typename Record, typename Text>
Text* InfoField(Record& record, int kind)
{
  // Being a template over the record and text types, this one table serves both the setter, with a
  // plain record, and the getter, with a const one. A kind added here becomes readable and
  // writable together.
  switch (kind) {
  case pkDeviceName: return &record.device;
  case pkDeviceSetUrn: return &record.deviceSetUrn;
  case pkDeviceSetVersion: return &record.deviceSetVersion;
  case pkGateName: return &record.gate;
  case pkLibraryName: return &record.library;
  case pkLibraryUrn: return &record.libraryUrn;
  case pkLibraryVersion: return &record.libraryVersion;
  case pkPackageName: return &record.package;
  case pkPackageUrn: return &record.packageUrn;
  case pkPackageVersion: return &record.packageVersion;
  case pkPackage3dName: return &record.package3d;
  case pkPackage3dUrn: return &record.package3dUrn;
  case pkPackage3dVersion: return &record.package3dVersion;
  case pkOverridden3dPackage: return &record.libraryPackage3d;
  case pkCustom3dPackage: return &record.customPackage3d;
  case pkSymbolName: return &record.symbol;
  case pkSymbolUrn: return &record.symbolUrn;
  case pkSymbolVersion: return &record.symbolVersion;
  // The partner part shares this kind but cannot be reached through it; SetHierarchy stores both
  // texts.
  case pkModuleLocation: return &record.partnerLocation;
  default: return nullptr;
  }
}

} // namespace

void PrimitiveAttributeValues::SetInfoText(int kind, const QString& text)
{
  // A kind without a text field is ignored: nothing is stored and, just as important, nothing is
  // marked as present.
  if (QString* field = InfoField<PrimitiveAttributeValues, QString>(*this, kind)) {
    *field = text;
    Mark(kind);
  }
}

QString PrimitiveAttributeValues::GetInfoText(int kind) const
{
  // Presence is not checked here, so unlike GetName this still returns a text whose kind has been
  // taken out.
  const QString* field = InfoField<const PrimitiveAttributeValues, const QString>(*this, kind);
  return field ? *field : QString();
}

void PrimitiveAttributeValues::SetOffset(int value)
{
  moduleOffset = value;
  Mark(pkOffset);
}

void PrimitiveAttributeValues::SetModuleVariantIndex(int index)
{
  moduleVariant = index;
  Mark(pkModuleVariant);
}

void PrimitiveAttributeValues::SetHierarchy(const QString& partName, const QString& modulePath)
{
  // Both texts travel under the one kind marked below, so they are set together.
  partnerPart = partName;
  partnerLocation = modulePath;
  Mark(pkModuleLocation);
}

void PrimitiveAttributeValues::TakeChanges(const PrimitiveAttributeValues& newer, bool includeTexts)
{
  // All comparisons must come before the assignment further down, which overwrites this record
  // with the newer one; from then on both names would show the same values.
  const PrimitiveAttributeValues& o = *this;
  const PrimitiveAttributeValues& n = newer;
  cLayerSet changed;
  // It only inserts and never removes, so a kind found changed stays changed whatever is compared
  // later.
  const auto mark = [&changed](bool differs, int kind) {
    if (differs)
      changed.Insert(kind);
  };
  mark(o.align != n.align, pkAlign);
  mark(o.layer != n.layer, pkLayer);
  mark(o.width != n.width, pkWidth);
  mark(o.style != n.style, pkStyle);
  mark(o.cap != n.cap, pkCap);
  mark(o.diameter != n.diameter, pkDiameter);
  mark(o.drill != n.drill, pkDrill);
  mark(o.shape != n.shape, pkShape);
  // Where several fields share a kind, a difference in one of them is enough to mark it: a pad
  // going from 10 by 20 to 10 by 25 marks the whole size.
  mark(o.smdWidth != n.smdWidth || o.smdHeight != n.smdHeight, pkSmd);
  mark(o.spacing != n.spacing, pkSpacing);
  mark(o.isolate != n.isolate, pkIsolate);
  mark(o.pour != n.pour, pkPour);
  mark(o.rank != n.rank, pkRank);
  mark(o.thermals != n.thermals, pkThermals);
  mark(o.orphans != n.orphans, pkOrphans);
  mark(o.populate != n.populate, pkPopulate);
  mark(o.cream != n.cream, pkCream);
  mark(o.stop != n.stop, pkStop);
  mark(o.first != n.first, pkFirst);
  mark(o.locked != n.locked, pkLocked);
  mark(o.textSize != n.textSize, pkSize);
  mark(o.radius != n.radius, pkRadius);
  mark(o.ratio != n.ratio, pkRatio);
  mark(o.lineDistance != n.lineDistance, pkLineDistance);
  mark(o.font != n.font, pkFont);
  mark(o.roundness != n.roundness, pkRoundness);
  mark(o.direction != n.direction, pkDirection);
  mark(o.function != n.function, pkFunction);
  mark(o.length != n.length, pkLength);
  mark(o.visible != n.visible, pkVisible);
  mark(o.swapLevel != n.swapLevel, pkSwapLevel);
  mark(o.addLevel != n.addLevel, pkAddLevel);
  mark(o.netClass != n.netClass, pkClass);
  mark(o.name != n.name, pkName);
  mark(o.titleSize != n.titleSize, pkTitleSize);
  mark(o.titleFont != n.titleFont, pkTitleFont);
  mark(o.groupLayer != n.groupLayer, pkGroupLayer);

  // Copied out because the old coordinates are needed again after the assignment, to restore the
  // points and work out the offsets.
  const int32_t oldPoints[6] = {o.x1, o.y1, o.x2, o.y2, o.x3, o.y3};
  const int32_t newPoints[6] = {n.x1, n.y1, n.x2, n.y2, n.x3, n.y3};
  const int coordinateKinds[6] = {pkX, pkY, pkX2, pkY2, pkX3, pkY3};
  const int pointKinds[3] = {pkPosition, pkPosition2, pkPosition3};
  for (int c = 0; c < 6; ++c)
    if (oldPoints[c] != newPoints[c]) {
      // Two coordinates belong to one point, so c / 2 finds it: a changed y2 is c = 3, which marks
      // pkPosition2 here and pkY2 below. An unchanged x2 leaves pkX2 unmarked.
      changed.Insert(pointKinds[c / 2]);
      changed.Insert(coordinateKinds[c]);
    }

  mark(o.viaSpan != n.viaSpan, pkVia);
  mark(o.columns != n.columns, pkColumns);
  mark(o.rows != n.rows, pkRows);
  mark(o.border != n.border, pkBorder);
  mark(o.dimensionType != n.dimensionType, pkDtype);
  // The four dimension measures form a single kind, so changing one of them means all four are
  // applied.
  mark(o.dimensionWidth != n.dimensionWidth || o.dimensionExtWidth != n.dimensionExtWidth ||
           o.dimensionExtLength != n.dimensionExtLength || o.dimensionExtOffset != n.dimensionExtOffset,
       pkDline);
  mark(o.dimensionUnit != n.dimensionUnit || o.dimensionVisible != n.dimensionVisible ||
           o.dimensionPrecision != n.dimensionPrecision,
       pkDunit);
  mark(o.xref != n.xref, pkXref);
  mark(o.value != n.value, pkValue);
  mark(o.display != n.display, pkDisplay);
  mark(o.airwiresHidden != n.airwiresHidden, pkAirwiresHidden);
  mark(o.rotation != n.rotation, pkRotation);
  // Written as "not equal" would let two NaN curves pass as the same.
  mark(!(o.curve == n.curve), pkCurve);
  mark(o.moduleName != n.moduleName || o.modulePrefix != n.modulePrefix || o.moduleDx != n.moduleDx ||
           o.moduleDy != n.moduleDy,
       pkModule);
  mark(o.moduleOffset != n.moduleOffset, pkOffset);
  mark(o.moduleVariant != n.moduleVariant, pkModuleVariant);
  mark(o.showAnnotations != n.showAnnotations, pkShowAnnotations);
  mark(o.selectable != n.selectable, pkGroupSelectable);
  // The lists are compared in order, so the same groups in another sequence count as a change.
  mark(o.groups != n.groups, pkGroupRefs);

  // These texts describe the object or its library origin. Without the flag a difference in them
  // is dropped from the changes, though the newer texts are still taken over below.
  if (includeTexts) {
    mark(o.description != n.description, pkDescription);
    mark(o.wireLength != n.wireLength, pkWireLength);
    mark(o.wireAngle != n.wireAngle, pkWireDirection);
    mark(o.arcStartAngle != n.arcStartAngle || o.arcEndAngle != n.arcEndAngle, pkArc);
    mark(o.device != n.device, pkDeviceName);
    mark(o.deviceSetUrn != n.deviceSetUrn, pkDeviceSetUrn);
    mark(o.deviceSetVersion != n.deviceSetVersion, pkDeviceSetVersion);
    mark(o.gate != n.gate, pkGateName);
    mark(o.package != n.package, pkPackageName);
    mark(o.packageUrn != n.packageUrn, pkPackageUrn);
    mark(o.packageVersion != n.packageVersion, pkPackageVersion);
    mark(o.package3d != n.package3d, pkPackage3dName);
    mark(o.package3dUrn != n.package3dUrn, pkPackage3dUrn);
    mark(o.package3dVersion != n.package3dVersion, pkPackage3dVersion);
    mark(o.library != n.library, pkLibraryName);
    mark(o.libraryUrn != n.libraryUrn, pkLibraryUrn);
    mark(o.libraryVersion != n.libraryVersion, pkLibraryVersion);
    mark(o.symbol != n.symbol, pkSymbolName);
    mark(o.symbolUrn != n.symbolUrn, pkSymbolUrn);
    mark(o.symbolVersion != n.symbolVersion, pkSymbolVersion);
    mark(o.viaOuterDiameter != n.viaOuterDiameter || o.viaInnerDiameter != n.viaInnerDiameter, pkViaDiameters);
    mark(o.rectWidth != n.rectWidth, pkWidthText);
    mark(o.rectHeight != n.rectHeight, pkHeightText);
    mark(o.partnerPart != n.partnerPart || o.partnerLocation != n.partnerLocation, pkModuleLocation);
  }

  *this = newer;
  // Has to follow the assignment, which has just brought in the newer record's own set.
  toChange = changed;
  // The points stay where they were; the offsets carry the movement.
  int32_t* points[6] = {&x1, &y1, &x2, &y2, &x3, &y3};
  // An old x1 of 1000 and a newer one of 1500 leave x1 at 1000 and dx1 at 500, and NewX gives 1500
  // again. Offsets the newer record carried are overwritten. The subtraction runs in 64 bits
  // because two far apart 32-bit coordinates could overflow it; the narrowed offset wraps, and
  // NewX wraps back to the right sum.
  int32_t* deltas[6] = {&dx1, &dy1, &dx2, &dy2, &dx3, &dy3};
  for (int c = 0; c < 6; ++c) {
    *deltas[c] = int32_t(int64_t(newPoints[c]) - oldPoints[c]);
    *points[c] = oldPoints[c];
  }
}

void InitPrimitiveAttributeValues(PrimitiveAttributeValues& record)
{
  // Assigning a fresh record applies the default member initialisers, so a new field needs its
  // starting value only in the struct.
  record = PrimitiveAttributeValues();
}

void FreePrimitiveAttributeValues(PrimitiveAttributeValues& record)
{
  record.groups.clear();
  // The texts are listed by hand, so a text field added to the struct has to be added here to be
  // released. Numbers, flags and points keep their values.
  for (QString* text : {&record.name, &record.value, &record.attributeName, &record.attributeValue, &record.moduleName,
                        &record.modulePrefix, &record.description, &record.wireLength, &record.wireAngle,
                        &record.arcStartAngle, &record.arcEndAngle, &record.device, &record.deviceSetUrn,
                        &record.deviceSetVersion, &record.gate, &record.package, &record.packageUrn,
                        &record.packageVersion, &record.package3d, &record.package3dUrn, &record.package3dVersion,
                        &record.libraryPackage3d, &record.customPackage3d, &record.library, &record.libraryUrn,
                        &record.libraryVersion, &record.symbol, &record.symbolUrn, &record.symbolVersion,
                        &record.viaOuterDiameter, &record.viaInnerDiameter, &record.rectWidth, &record.rectHeight, &record.partnerPart, &record.partnerLocation})
    *text = QString();
  // With the sets empty no kind counts as present, so the values left behind are no longer
  // reported by Has or GetName.
  record.present = record.changeable = record.toChange = cLayerSet();
}
