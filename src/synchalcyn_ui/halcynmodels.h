// What a board keeps of its link with the mechanical CAD product: the link state and
// the publish state in the cloud workspace. Both live as long as the board and its
// undo copies, which share them.
#pragma once

#include "model/o_any.h"

class oHalcynSyncModel : public oAnyPseudo
{
public:
  explicit oHalcynSyncModel(oAny* owner) : oAnyPseudo(owner) {}

  QString GetTypeName() const override { return QStringLiteral("HalcynSyncModel"); }
  // A board that was never linked writes nothing.
  void WriteXml(cXmlWriter& writer) const override {}
};

class oHalcynTeamModel : public oAnyPseudo
{
public:
  explicit oHalcynTeamModel(oAny* owner) : oAnyPseudo(owner) {}

  QString GetTypeName() const override { return QStringLiteral("HalcynTeamModel"); }
  // Only a published design writes its state.
  void WriteXml(cXmlWriter& writer) const override {}
};
