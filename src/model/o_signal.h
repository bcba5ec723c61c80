// Board signals: the owners of tracks, airwires, vias, polygons and contact references.
#pragma once

#include "model/o_multip.h"

#include <QString>

#include <memory>

class cConnectivityGraph;
class oWire;

class oSignal : public oBounded
{
public:
  explicit oSignal(oAny* owner = nullptr);
  // Shares the connectivity graph with the source, as it shares the children.
  oSignal(const oSignal& other) = default;
  ~oSignal() override;

  KELVO_OBJECT_CAST(Signal)

  QString GetName() const override { return name; }
  void SetName(const QString& text) override { name = text; }
  QString GetTypeName() const override { return QStringLiteral("Signal"); }
  oAny* Duplicate() const override;
  // Copies with children of their own get a graph of their own.
  oAny* DuplicateTree() const override;
  oAny* CopyTo(const cTransformation& transformation) const override;
  void Insert(oAny* object, oAny* before = nullptr) override;
  oAny* Take(oAny* object) override;
  void WriteXml(cXmlWriter& writer) const override {}

  // Whether one of the signal's airwires ends at the point.
  bool HasAirwireEndAt(int32_t x, int32_t y) const;
  // A wire of the signal changed; the connection data follow it. The answer is the
  // connectivity update's.
  int WireChanged(oWire* wire);

  // Where the signal's objects meet. The graph follows the child list: insertion adds,
  // taking out removes, and the drawing takes a changed object out and puts it back.
  const cConnectivityGraph& GetConnectivityGraph() const { return *m_graph; }
  void AddToGraph(const oAny* object);
  // Whether the graph held the object.
  bool RemoveFromGraph(const oAny* object);

  QString name;
  uint8_t netClass = 0;
  bool airwiresHidden = false;

private:
  std::shared_ptr<cConnectivityGraph> m_graph;
};
