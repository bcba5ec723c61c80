// DISPLAY: show/hide/edit layers.
#pragma once

#include "commands/commands.h"
#include "model/dflayers.h"

#include <QString>

class cLayerSet;
class oDrawing;

class cCmdDisplay : public cCommand
{
public:
  cCmdDisplay();
  eCommandState Start() override;

private:
  cLayerInfo m_layers;
  cLayerInfo m_savedLayers;
  QString m_text1;
  QString m_text2;
};

// Turns a layer-set definition (the DISPLAY parameters of a stored layer preset) into
// layer numbers: with startWithAll the set first holds 0 to 255; then each word in
// turn: a number adds that layer, a negative one removes it, "none" empties the set,
// a layer name of the drawing adds its layer, the name of a layer set stored under
// the key prefix (values "name;definition") applies that set's definition. Other
// words change nothing.
void ResolveLayerSetDefinition(const oDrawing* drawing, const QString& definition, cLayerSet& layers,
                               const QString& keyPrefix, bool startWithAll);
