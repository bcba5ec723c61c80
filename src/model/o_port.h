// Ports of a hierarchical module: the named connection points on its frame. A port
// stands for the module's net of its name, or, in the bus form D[0..7], for the nets
// D0 to D7.
#pragma once

#include "model/o_any.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class cXmlReadContext;
class oText;
class oWire;

// The frame sides a port sits on.
enum ePortSide : int { psBottom = 0, psRight = 1, psTop = 2, psLeft = 3 };
extern const char* const PortSideWords[];

// What the collecting form of drawing hands back: new wires and texts, owned by the
// collector.
struct cFrameCollector {
  std::vector<std::unique_ptr<oWire>> wires;
  std::vector<std::unique_ptr<oText>> texts;
};

class oPort : public oAny
{
public:
  // The connection point lies this far outside the frame (5.08 mm).
  static constexpr int32_t kStubLength = 1625600;

  explicit oPort(oAny* owner = nullptr) : oAny(owner) {}
  oPort(const oPort& other) = default;

  KELVO_OBJECT_CAST(Port)

  int GetSide() const { return m_side; }
  int32_t GetCoord() const { return m_coord; }
  int GetDirection() const { return m_direction; }
  void SetDirection(int direction) { m_direction = direction; }
  // Plain setter of side and coordinate, for readers and copies.
  void AssignPlacement(int side, int32_t coord)
  {
    m_side = side;
    m_coord = coord;
  }
  // Moves the port along the frame under undo; the wire ends at the port on every
  // instance of the module follow.
  void SetPlacement(int side, int32_t coord);

  // The member names with their indexes; empty for a net port.
  const QHash<QString, QString>& GetMembers() const { return m_members; }
  bool IsBusPort() const { return !m_members.isEmpty(); }
  // The port name itself for a net port, one of the members for a bus port.
  bool IsBusMember(const QString& name) const;
  // Re-derives the members from the name.
  void UpdateBusMembers();
  // The name the member takes in the outer bus the port connects to; empty when the
  // member is none of this port's or the bus is not of the port's range.
  QString MapMemberToBus(const QString& member, const QString& busName) const;
  bool IsCompatibleBus(const QString& busName) const;
  // The member names in the order of their indexes; empty for a net port.
  QStringList GetMemberNames() const;
  // Adds the member names missing from the list, keeping its order.
  void AppendMemberNames(QStringList& list) const;
  // A bus port, or a net port whose name holds none of ",", "[" and "]".
  bool HasValidName() const;
  static bool IsValidPortName(const QString& name);

  // The point on the frame and the connection point, in module coordinates.
  tPoint GetFramePoint() const;
  // The connection point through the transformation and the side it then faces; the
  // side is -1 for a rotation that is not a multiple of 90 degrees.
  tPoint GetConnection(const cTransformation& transformation, int& side) const;
  // The unit vector of a side, and its perpendicular (turned by +90 degrees).
  static tPoint SideVector(int side);
  static tPoint SidePerpendicular(int side);

  // Draws the port of one module instance placed by the transformation, or, with a
  // collector, hands its stub, arrows and name over as new objects.
  void DrawOrCollect(cFrameCollector* collector, AnyPlotDevice* device, const cDrawingSettings* settings,
                     const cTransformation& transformation) const;

  // ---- oAny ----
  QString GetName() const override { return m_name; }
  // Assigns the name and derives the members from it.
  void SetName(const QString& name) override;
  // The port's texts read from the frame side inward.
  cRotation GetRotation() const override;
  bool CanChangeProperty(int kind) const override;
  void ChangeDirection(int value) override;
  void ChangeName(const QString& name) override;
  bool ApplyPaintRoller(PrimitiveAttributeValues& record) override;
  void Draw(AnyPlotDevice& device, const cDrawingSettings* settings, const cTransformation& transformation) override;
  oAny* Duplicate() const override { return new oPort(*this); }
  bool Equals(const oAny* other) const override;
  void Exchange(oAny* other) override;
  QString GetInfoText() override;
  void GetProperties(PrimitiveAttributeValues& record, bool brief = false) const override;
  // Every instance of the module is told.
  void NotifyChanged(oAny* object) override;
  int GetLayer() const override { return 90; }
  QString GetTypeName() const override { return QStringLiteral("Port"); }
  // The connection point.
  void GetCenter(int32_t& x, int32_t& y) const override;
  cLayerSet GetSupportedProperties() const override;
  void WriteXml(cXmlWriter& writer) const override;

private:
  oModule* GetModule() const;

  int m_side = psRight;
  int32_t m_coord = 0;
  QString m_name;
  int m_direction = 3;
  QHash<QString, QString> m_members;
};

// Every reference to the port in the net and bus segments of the sheets that hold
// instances of the module; each sheet is searched once.
QList<oPortRef*> CollectPortReferences(const oModule* module, const oPort* port);

// Reads <port> into the module's port list.
void ReadXmlPort(cXmlReadContext& reader, oAny* module);
