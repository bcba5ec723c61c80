// Module instances: a hierarchical module placed on a sheet under a name, shown as the
// module's frame with its ports and one NAME attribute.
#pragma once

#include "model/o_multip.h"

#include <QString>

class cXmlReadContext;
struct cFrameCollector;

// Flags of a module instance grabbed for a move: an edge (the module is resized) or a
// port (it slides along the frame). All four move bits move the whole instance.
enum : uint32_t {
  ofGrabbedWidthEdge = 0x10,
  ofGrabbedHeightEdge = 0x20,
  ofGrabbedPort = 0x80,
};

class oModInst : public oBounded
{
public:
  // The frame box reaches this far beyond the frame, room for the port names.
  static constexpr int32_t kFrameMargin = 2576576;

  explicit oModInst(oAny* owner = nullptr) : oBounded(owner) {}
  oModInst(const oModInst& other) = default;

  KELVO_OBJECT_CAST(ModInst)

  // A new instance as the MODULE command places it, with its default NAME attribute.
  void Set(int32_t x, int32_t y, cRotation rotation, const QString& name, oModule* module, oVariantDef* variant);
  oModule* GetModule() const { return m_module; }
  void SetModule(oModule* module) { m_module = module; }
  // Added to the numbers of the part names inside the instance; above 0 the names are
  // offset rather than prefixed with the instance name.
  int GetOffset() const { return m_offset; }
  void SetOffset(int offset) { m_offset = offset; }
  // The assembly variant of the module the instance uses; null for the module's own.
  oVariantDef* GetVariantDef() const { return m_variantDef; }
  void SetVariantDef(oVariantDef* variant) { m_variantDef = variant; }
  QString GetModuleVariantName() const;
  void SetPlacement(int32_t x, int32_t y, cRotation rotation)
  {
    m_x = x;
    m_y = y;
    m_rotation = rotation;
  }
  void SetX(int32_t x) { m_x = x; }
  void SetY(int32_t y) { m_y = y; }
  void SetRotation(cRotation rotation) { m_rotation = rotation; }

  // The name a part or net name inside the module has on the level of the instance.
  QString DerivePartName(const QString& name) const;
  // The first attribute child of exactly that name; with skipEmpty an empty name finds
  // nothing.
  oAttribute* FindAttribute(const QString& name, bool skipEmpty) const;
  // Adds the default NAME attribute at the instance's origin.
  void AddNameAttribute();
  // The NAME attribute's text follows the instance's name, under undo.
  void SyncNameAttribute();
  // Undoable changes that tell the project: a rename or a new offset (event 12), a new
  // module variant (event 13). None checks the value.
  void ChangeOffset(int offset);
  void ChangeModuleVariant(oVariantDef* variant);
  // The schematic or module that owns the instance's sheet.
  oSchematicBase* GetContainingSchematic() const;
  // Leaves every group whose name is not listed; joins none.
  void SetGroupsByName(const QStringList& names);

  // ---- Geometry ----
  int32_t GetHalfWidth() const;
  int32_t GetHalfHeight() const;
  int32_t GetLeft() const { return m_x - GetHalfWidth(); }
  int32_t GetRight() const { return m_x + GetHalfWidth(); }
  int32_t GetBottom() const { return m_y - GetHalfHeight(); }
  int32_t GetTop() const { return m_y + GetHalfHeight(); }
  // The frame turned with the instance and grown by the margin.
  cBox GetFrameBox() const;
  // What the point grabs: 0 the middle of the frame, 0x10 and 0x20 (or both) the
  // vertical and horizontal edges, 0x80 the port it leaves as the hit port.
  int HitTestPorts(tPoint point);
  // The port whose placed connection point is exactly the point; null when none.
  oPort* FindPortAt(int32_t x, int32_t y) const;
  oPort* GetHitPort() const { return m_hitPort; }
  // Stores the port and sets flag 0x80 with it, or clears both.
  void SetHitPort(oPort* port);
  // A port not yet in the module, drawn on the frame where the next click would put it
  // while PORT places it. Null removes it.
  void SetPreviewPort(oPort* port) { m_previewPort = port; }
  oPort* GetPreviewPort() const { return m_previewPort; }
  // Draws the instance, or with a collector hands its frame wires and attribute texts
  // over as new objects.
  void DrawOrCollect(cFrameCollector* collector, AnyPlotDevice* device, const cDrawingSettings* settings,
                     const cTransformation& transformation);
  // The placement of the instance applied inside the transformation.
  void ApplyPlacement(cTransformation& transformation) const;

  // ---- oAny ----
  int GetDisplayLayer() const override { return 90; }
  QString GetName() const override { return m_name; }
  void SetName(const QString& name) override { m_name = name; }
  cRotation GetRotation() const override { return m_rotation; }
  void GetTransformation(cTransformation& transformation) const override;
  bool CanChangeProperty(int kind) const override;
  void ChangeGroupRefs(const QStringList& names) override { SetGroupsByName(names); }
  void ChangeName(const QString& name) override;
  bool ApplyPaintRoller(PrimitiveAttributeValues& record) override;
  // The last child never takes the instance with it.
  void RemoveChild(oAny* child, bool keepEmptyOwner = false) override;
  // The children are visited only when the visitor asks to go into the instance.
  bool Accept(cDecomposer& visitor, const cTransformation& transformation) override;
  void Draw(AnyPlotDevice& device, const cDrawingSettings* settings, const cTransformation& transformation) override;
  oAny* Duplicate() const override { return new oModInst(*this); }
  bool Empty() const override { return false; }
  bool Equals(const oAny* other) const override;
  void Exchange(oAny* other) override;
  cBox GetBoundingBox() const override;
  QString GetInfoText() override;
  // The column and row of the sheet frame's cell that holds the origin; 0 and 0 when
  // the sheet has no frame.
  void GetFramePosition(int& column, int& row) const;
  // NAME is the instance's name; nothing else is known here.
  QString GetTextVariable(const QString& name, int* mode, bool option) const override;
  QString GetAttributeValue(const QString& name, bool skipOwnAttributes) const override;
  void GetProperties(PrimitiveAttributeValues& record, bool brief = false) const override;
  int GetLayer() const override { return 90; }
  // Selected when the origin lies in the area; contains a selection when a child does.
  uint32_t SelectInPolygon(int32_t x1, int32_t x2, int32_t y1, int32_t y2, const cContour* polygon,
                           const uint8_t* layerFlags, bool keep) override;
  void TransformUndoable(const cTransformation& transformation, bool flag) override;
  // A marked instance takes its whole module into a write of marked objects, with its
  // own attributes.
  void SelectContents() override;
  QString GetTypeName() const override { return QStringLiteral("ModInst"); }
  void GetCenter(int32_t& x, int32_t& y) const override
  {
    x = m_x;
    y = m_y;
  }
  cLayerSet GetSupportedProperties() const override;
  cLayerSet GetContextCommands() const override;
  bool MarkAtPoint(int32_t x, int32_t y, const cLayerSet& layers, bool selectedOnly, int options,
                   uint8_t& outFlag) override;
  void CollectHits(int32_t x, int32_t y, cPickList& picks) override;
  uint32_t GetPickMask() const override { return 129; }
  void DrawWithSettings(AnyPlotDevice& device, const cTransformation& transformation) override;
  // Replaces the NAME attribute by a fresh default one.
  bool Smash();
  // The NAME text made anew at the instance's origin (Smash).
  bool RepositionAttributes() override { return Smash(); }
  bool Transform(const cTransformation* transformation) override;
  void WriteXml(cXmlWriter& writer) const override;

private:
  // Some, but not all, of the four move bits: an edge or a port is dragged.
  bool IsPartlyMarked() const;
  // The project learns of the change, with the instance as it was.
  void SendChangeEvent(int type, const oModInst& before);

  QString m_name;
  oModule* m_module = nullptr;
  oVariantDef* m_variantDef = nullptr;
  int m_offset = 0;
  int32_t m_x = 0;
  int32_t m_y = 0;
  cRotation m_rotation;
  oPort* m_hitPort = nullptr;
  oPort* m_previewPort = nullptr;
};

// Reads <moduleinst> into the sheet, bound by name to its module.
void ReadXmlModuleInstance(cXmlReadContext& reader, oAny* sheet);
