// The board document: elements, signals, persistent groups and its own plain objects.
#pragma once

#include "model/o_multip.h"

class oBoard : public oEditable
{
public:
  explicit oBoard(oAny* owner = nullptr) : oEditable(owner) {}
  oBoard(const oBoard& other) = default;

  KELVO_OBJECT_CAST(Board)

  QString GetTypeName() const override { return QStringLiteral("Board"); }
  oAny* Duplicate() const override { return new oBoard(*this); }
  void WriteXml(cXmlWriter& writer) const override {}
  // A signal name not used on the board; a generated one for an empty proposal.
  QString MakeUniqueName(const oAny* object, const QString& proposed) const override;

  // Brings the signals at the contacts of an element that stands at an angle that is
  // not a multiple of 90 degrees up to date.
  virtual void UpdateElementAtAngle(oElement* element) {}
};
