// Board signals: the owners of tracks, airwires, vias, polygons and contact references.
#pragma once

#include "model/o_multip.h"

#include <QString>

#include <memory>

class cConnectivityGraph;
class cXmlReadContext;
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
  bool CanChangeProperty(int kind) const override;
  // Undoable, and told to the project.
  void ChangeName(const QString& text) override;
  void ChangeNetClass(int value) override;
  void SetAirwiresHidden(bool on);
  bool ApplyPaintRoller(cPropertySet& record) override;
  oAny* Duplicate() const override;
  // Copies with children of their own get a graph of their own.
  oAny* DuplicateTree() const override;
  oAny* CopyTo(const cTransformation& transformation) const override;
  // The visitor sees the signal first and decides whether to enter it.
  bool Accept(cDecomposer& visitor, const cTransformation& transformation) override;
  bool Equals(const oAny* other) const override;
  void Exchange(oAny* other) override;
  QString GetInfoText() override;
  void GetProperties(cPropertySet& record) const override;
  cLayerSet GetSupportedProperties() const override;
  cLayerSet GetContextCommands() const override;
  void Insert(oAny* object, oAny* before = nullptr) override;
  oAny* Take(oAny* object) override;
  // Polygons are marked through their own edges only when asked directly.
  bool MarkAtPoint(int32_t x, int32_t y, const cLayerSet& layers, bool selectedOnly, int options,
                   uint8_t& outFlag) override;
  void WriteXml(cXmlWriter& writer) const override;

  // Moves every child of the other signal into this one and removes the emptied other;
  // false for the signal itself.
  virtual bool MergeFrom(oSignal* other);

  // The contacts of the signal's references point back at them while the signal is in
  // a board.
  void LinkContactRefs();
  void UnlinkContactRefs();
  bool HasContactRefs() const;
  // 1-based position in the board's signal list; 0 outside one.
  int GetIndex() const;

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
  // Empties the graph and enters every child again, in list order.
  void RebuildGraph();

  // Reads one <signal> into the board; errors are raised on the reader.
  static oSignal* ReadXmlSignal(cXmlReadContext& reader, oAny* board);

  QString name;
  uint8_t netClass = 0;
  bool airwiresHidden = false;

private:
  std::shared_ptr<cConnectivityGraph> m_graph;
};
