#include "settings.h"

#include "Document/DocumentSelection.h"
#include "model/objecttypes.h"

cDrawingSettings::cDrawingSettings(int mode) : m_mode(mode)
{
  m_selectionFilter = QSharedPointer<cSelectionFilter>::create(GetDefaultSelectionTypes(), AllLayers);
}

cLayerSet cDrawingSettings::GetDefaultSelectionTypes() const
{
  const int E = cLayerSet::BSEND;
  if (m_mode & emBoard)
    return {otAttribute, otText,  otCircle, otRectangle, otDimension, otDevice, otFrame,       otVia,
            otWire,      otSpline, otLine,  otAirwire,   otHole,      otPolygonEdge, otGroup,   E};
  if (m_mode & emSchematic)
    return {otAttribute, otText,  otCircle,    otRectangle, otModuleInstance, otWire,   otLabel, otLine,
            otBusWire,   otFrame, otDimension, otInstance,  otJunction,       otProbe, otPolygonEdge, otGroup, E};
  if (m_mode & emFootprint)
    return {otAttribute, otText, otCircle,    otFrame, otRectangle, otWire,       otLine,
            otHole,      otDimension, otPad, otSmd,   otPolygonEdge, E};
  if (m_mode & emSymbol)
    return {otText, otCircle, otRectangle, otLine, otDimension, otPin, otPolygonEdge, otFrame, E};
  if (m_mode & emDeviceSet)
    return {otGate, E};
  return cLayerSet();
}

cLayerSet cDrawingSettings::GetGroupableTypes() const
{
  const int E = cLayerSet::BSEND;
  if (m_mode & emBoard)
    return {otText, otCircle, otRectangle, otDimension, otDevice, otFrame,       otVia,
            otWire, otLine,   otSpline,    otHole,      otPolygonEdge, otGroup, E};
  if (m_mode & emSchematic)
    return {otText,      otCircle, otRectangle, otModuleInstance, otWire,        otLabel, otLine, otBusWire,
            otFrame,     otDimension, otInstance, otJunction,     otPolygonEdge, otProbe, otGroup, E};
  return cLayerSet();
}
