// Labels: texts beside the wiring of a net or bus segment that show its name, or,
// as simulation-value labels, a simulated value that is never stored.
#pragma once

#include "model/o_text.h"

class oLabel : public oText
{
public:
  explicit oLabel(oAny* owner = nullptr) : oText(owner) {}
  oLabel(const oLabel& other) = default;

  KELVO_OBJECT_CAST(Label)

  bool IsXref() const { return m_xref; }
  void SetXref(bool on) { m_xref = on; }
  bool IsSimulationLabel() const { return m_simulation; }
  // Makes the label show the text instead of the name of its net or bus.
  void SetSimulationText(const QString& text)
  {
    m_simulation = true;
    m_simulationText = text;
  }

  oAny* Duplicate() const override { return new oLabel(*this); }
  void Exchange(oAny* other) override;
  QString GetTypeName() const override { return QStringLiteral("Label"); }
  void WriteXml(cXmlWriter& writer) const override {}

private:
  bool m_xref = false;
  bool m_simulation = false;
  QString m_simulationText;
};
