// The editing parameters of one drawing: the settings block that every drawing holds
// by value and that any object finds through oAny::GetDrawingSettings.
#pragma once

#include "model/dflayers.h"
#include "model/layerset.h"

#include <QSharedPointer>

#include <cstdint>

class cSelectionFilter;

// Editor modes: one bit per kind of drawing being edited; 0 is not yet known.
enum : int {
  emBoard = 1,
  emSchematic = 2,
  emLibrary = 4,
  emSymbol = 8,
  emFootprint = 16,
  emDeviceSet = 32,
};

class cDrawingSettings
{
public:
  explicit cDrawingSettings(int mode = 0);

  int GetMode() const { return m_mode; }
  void SetMode(int mode) { m_mode = mode; }

  // The object type codes the selection filter allows by default in this mode.
  cLayerSet GetDefaultSelectionTypes() const;
  // The object type codes that may join persistent groups in this mode.
  cLayerSet GetGroupableTypes() const;

  // Shared with the drawings that took over this block's editing parameters.
  const QSharedPointer<cSelectionFilter>& GetSelectionFilter() const { return m_selectionFilter; }

  // While the single-layer restriction is on, only objects on its layer can be picked.
  bool IsSingleLayerMode() const { return m_singleLayerMode; }
  void SetSingleLayerMode(bool on) { m_singleLayerMode = on; }
  int GetCurrentLayer() const { return m_currentLayer; }
  void SetCurrentLayer(int layer) { m_currentLayer = layer; }

  // The layer table of the drawing.
  const cLayerInfo& GetLayerInfo() const { return m_layerInfo; }
  cLayerInfo& GetLayerInfo() { return m_layerInfo; }

private:
  int m_mode = 0;
  int m_currentLayer = 16;
  bool m_singleLayerMode = false;
  cLayerInfo m_layerInfo;
  QSharedPointer<cSelectionFilter> m_selectionFilter;
};
