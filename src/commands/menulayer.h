// The popup in which a command lets the user choose one layer among several.
#pragma once

#include "model/layerselect.h"

class cMenuLayer : public cLayerSelect
{
  Q_OBJECT
public:
  // preselectedLayer -1: the first listed layer.
  cMenuLayer(cEditorWindow* window, cLayerInfo* layerFlags, const cLayerSet& candidates, int preselectedLayer);

  // The layer of the current row when the popup was accepted.
  int GetChosenLayer() const { return GetCurrentLayer(); }

public slots:
  // Takes the current row's layer and accepts.
  void Ok() override;
};
