// What a board keeps of its link with the mechanical CAD product. It lives as long as
// the board and its undo copies, which share it.
#pragma once

#include "model/o_any.h"

class oHalcynSyncModel : public oAnyPseudo
{
public:
  explicit oHalcynSyncModel(oAny* owner) : oAnyPseudo(owner) {}

  QString GetTypeName() const override { return QStringLiteral("HalcynSyncModel"); }
  // The <halcynsync> element as read; a board that was never linked writes nothing.
  void WriteXml(cXmlWriter& writer) const override;
  void SetXmlText(const QString& text) { m_xmlText = text; }

private:
  QString m_xmlText;
};
