// Board signals: the owners of tracks, airwires, vias, polygons and contact references.
#pragma once

#include "checks/dfvias.h"
#include "model/o_multip.h"

#include <QString>

#include <memory>
#include <unordered_map>
#include <vector>

class cConnectivityGraph;
class cPointTable;
class cXmlReadContext;
class oContact;
class oElement;
class oVia;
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
  bool ApplyPaintRoller(PrimitiveAttributeValues& record) override;
  oAny* Duplicate() const override;
  // Copies with children of their own get a graph of their own.
  oAny* DuplicateTree() const override;
  oAny* CopyTo(const cTransformation& transformation) const override;
  // The visitor sees the signal first and decides whether to enter it.
  bool Accept(cDecomposer& visitor, const cTransformation& transformation) override;
  bool Equals(const oAny* other) const override;
  void Exchange(oAny* other) override;
  QString GetInfoText() override;
  void GetProperties(PrimitiveAttributeValues& record, bool brief = false) const override;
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

  // ---- Deleting children ----
  // 1 deleted or ripped up in its place, -1 refused with a message, -2 cancelled.
  int DeleteChild(oAny* child, int single = 1, bool wholePart = false) override;
  int CheckDeleteChild(oAny* child, bool single);
  // CheckDeleteChild for several children at once: all go (or are ripped up) before
  // the signal joins its wires and splits once.
  int DeleteChildren(const std::vector<oAny*>& children, bool single);
  // The connected clusters of the signal's connection points on the copper layers and
  // the airwire layer that hold something besides polygons.
  int CountConnectedPieces();

  // ---- Attaching to a moved contact ----
  // Wire ends and vias closer than 160 units to the point move onto it: layer 17 means
  // every copper layer; other layers pull the vias on them as well.
  void SnapToPoint(int layer, int32_t x, int32_t y);
  void SnapWireEnds(oWire* wire, uint8_t span, int32_t x, int32_t y);
  // Removes the airwires; whether there were any.
  bool RemoveAirwires();

  // ---- Queries at a point ----
  bool IsPointLocked(int32_t x, int32_t y, int layer, bool ignoreContacts);
  // The first contact of the signal's references lying exactly at the point: a pad on
  // any layer, an SMD on one of the layers, anything when the layers hold 19.
  oContact* FindContactAt(int32_t x, int32_t y, const cLayerSet& layers) const;
  // The first wire on the layers with the point on its straight segment, or via at the
  // point spanning one of them.
  oAny* FindRouteObjectAt(int32_t x, int32_t y, const cLayerSet& layers) const;
  bool HasConnectionAt(int32_t x, int32_t y, int layer, int flag) const override;
  cLayerSet GetLayersAt(int32_t x, int32_t y) const;
  // Marks the table's entries at the signal's connection points.
  void MarkConnectionPoints(cPointTable& table, const cLayerSet& layers) const;
  // Wires stay apart at vias and contacts: a via or pad in the middle of a joined wire
  // would connect nothing.
  void CollectOptimizeEnds(cPointTable& table, const cLayerSet& layers) override { MarkConnectionPoints(table, layers); }
  // Enters the signal's connection points: wire ends on the layers, vias on layer 18
  // with their span, contact references at their centre and at the ends of their
  // contact's wires.
  void CollectConnectionPoints(cPointTable& table, const cLayerSet& layers);

  // ---- Airwires ----
  void CollectAirwiresAt(int32_t x, int32_t y, std::vector<oWire*>& airwires) const;
  bool HasAirwireAt(int32_t x, int32_t y) const;
  bool HasAirwires() const;
  int CountAirwires() const;
  oWire* FindNearestAirwire(int32_t x, int32_t y) const;
  // The airwire that a route from the object would replace; null for an airwire.
  oWire* FindAirwireFor(const oAny* object) const;
  bool IsAirwireNeeded(const oWire* wire) const;

  int GetNetClass() const { return netClass; }
  // Counted in the signal's own object list.
  int CountContactRefs() const;
  int CountVias() const;

  // ---- Lengths, in internal units ----
  double GetRoutedLength() const;
  double GetAirwireLength() const;
  // The routed length through the wire up to the contacts on either side; 0 with an
  // error for anything but a wire.
  double MeasureSegment(oAny* object);
  double MeasureFrom(int32_t x, int32_t y, const cLayerSet& layers);

  // The other signal of a differential pair (NAME_P and NAME_N in one net class).
  oSignal* GetDiffPairPartner() const;

  // Drops the fills of the signal's polygons and, with calculate, pours them again,
  // cutouts aside. With a flag mask only a signal whose flags share a bit with it is
  // taken, or with recalculateExisting the polygons that hold a fill. False, after
  // "Error while processing polygons!", at the first polygon that gets no fill.
  bool CalculatePolygons(bool calculate, uint32_t flagMask, bool recalculateExisting,
                         const cTransformation& context, bool redraw);

  // The contacts of the signal's references point back at them while the signal is in
  // a board.
  void LinkContactRefs();
  void UnlinkContactRefs();
  // A walk of the children up to the first reference: a signal of tracks alone is
  // walked whole. While a cContactRefsMemo lives on the thread, each signal is walked
  // once: a check asks for every shape of the signal's objects.
  bool HasContactRefs() const;
  // Keeps the answers of HasContactRefs on its thread while it lives, inside an outer
  // one too; nothing may add or take a signal's children meanwhile.
  class cContactRefsMemo
  {
  public:
    cContactRefsMemo();
    ~cContactRefsMemo();
    cContactRefsMemo(const cContactRefsMemo&) = delete;
    cContactRefsMemo& operator=(const cContactRefsMemo&) = delete;

  private:
    friend class oSignal;
    std::unordered_map<const oSignal*, bool> m_answers;
    cContactRefsMemo* m_outer;
  };
  // The signal's reference to that contact of the element, or null.
  oAny* FindContactRef(const oElement* element, const oContact* contact) const;
  // 1-based position in the board's signal list; 0 outside one.
  int GetIndex() const;
  bool IsInBoard() const;

  // Whether one of the signal's airwires ends at the point.
  bool HasAirwireEndAt(int32_t x, int32_t y) const;
  // A wire of the signal changed; the connection data follow it. The answer is the
  // connectivity update's.
  int WireChanged(oWire* wire);

  // Where the signal's objects meet. The graph follows the child list: insertion adds,
  // taking out removes, and the drawing takes a changed object out and puts it back.
  // A signal read from a file builds its graph at the first question instead.
  const cConnectivityGraph& GetConnectivityGraph() const { return Graph(); }
  void AddToGraph(const oAny* object);
  // Whether the graph held the object.
  bool RemoveFromGraph(const oAny* object);
  // Empties the graph and enters every child again, in list order.
  void RebuildConnectivityGraph();
  // The object mover keeps the graph at the unmoved state while it carries objects.
  void SetConnectivityGraphFrozen(bool frozen);

  // ---- Automatic vias ----
  // The via change a wire end at the point on the layer asks for: the span of the vias
  // to remove there and the span of the via to place (both invalid for none), and
  // whether the via sits in an SMD. False when no via can serve.
  bool FindViaSpan(int32_t x, int32_t y, int layer, cViaSpan& oldSpan, cViaSpan& newSpan, bool& viaInPad);
  // Removes the vias at the point that share a layer with the old span, then places one
  // of the new span (drill 0: the first via drill of the settings) and splits the wires
  // passing through the point there. The new via, or null; a locked via among those to
  // remove leaves everything as it is.
  oVia* CreateVia(int32_t x, int32_t y, cViaSpan oldSpan, cViaSpan newSpan, bool viaInPad, int32_t drill);
  // Places or removes vias at both ends of a wire that was added or moved, then joins
  // the signal's wires.
  virtual void PlaceViasAtWireEnds(oAny* object);
  // A child placed or moved in the signal passes this up: a wire gets the vias its
  // ends ask for. Then the board is asked as well.
  bool ApplyConnections(oAny* object) override;

  // Reads one <signal> into the board; errors are raised on the reader.
  static oSignal* ReadXmlSignal(cXmlReadContext& reader, oAny* board);

private:
  // No graph yet: the children were appended while the file was read, and entering
  // them in list order later gives the graph that entering them one by one would have.
  // (Before the public fields, with them in the room the base object leaves at its end:
  // a board has a signal for nearly every net.)
  mutable bool m_graphPending = false;

public:
  uint8_t netClass = 0;
  bool airwiresHidden = false;
  QString name;

private:
  std::vector<oWire*> Airwires() const;
  // A signal whose graph waits for its children to be read.
  struct cGraphPending {};
  oSignal(oAny* owner, cGraphPending);
  // The graph, built from the children in list order first if it waits for that.
  cConnectivityGraph& Graph() const;

  mutable std::shared_ptr<cConnectivityGraph> m_graph;
};

// |dx| + |dy|.
int64_t ManhattanDistance(tPoint a, tPoint b);
// The first layer of a via span, or with last its last layer.
int GetViaSpanLayer(uint8_t span, bool last);
