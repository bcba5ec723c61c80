// Gates: one named, positioned placement of a symbol in a device set. The add level
// decides which gates placing a part brings, the swap level which gates may change
// places.
#pragma once

#include "model/o_any.h"

#include <QString>

#include <functional>

class cXmlReadContext;

// Stored add levels; the keywords are the settings' add-level words.
enum eAddLevel : int { addMust = 0, addCan = 1, addNext = 2, addRequest = 3, addAlways = 4 };

class oGate : public oAny
{
public:
  using tSymbolComparison = std::function<bool(const oSymbol*, const oSymbol*)>;

  explicit oGate(oAny* owner = nullptr) : oAny(owner) {}
  oGate(const oGate& other) = default;
  oGate& operator=(const oGate& other) = default;

  KELVO_OBJECT_CAST(Gate)

  // ---- oAny ----
  // Gates are picked and selected only while their device set is edited.
  bool IsVisible(const uint8_t* layerFlags) const override;
  int GetDisplayLayer() const override { return 94; }
  QString GetName() const override { return m_name; }
  void SetName(const QString& name) override { m_name = name; }
  bool CanChangeProperty(int kind) const override;
  void ChangeAddLevel(int value) override;
  void ChangeName(const QString& name) override;
  bool ApplyPaintRoller(PrimitiveAttributeValues& record) override;
  void ChangeSwapLevel(int value) override;
  // The visitor sees the gate, then its symbol.
  bool Accept(cDecomposer& visitor, const cTransformation& transformation) override;
  void Draw(AnyPlotDevice& device, const cDrawingSettings* settings, const cTransformation& transformation) override;
  oAny* Duplicate() const override { return new oGate(*this); }
  // Equal fields and equal symbols.
  bool Equals(const oAny* other) const override;
  void Exchange(oAny* other) override;
  // The placed symbol's box with room for the level texts above it.
  cBox GetBoundingBox() const override;
  QString GetInfoText() override;
  // NAME and GATE give the gate's name.
  QString GetTextVariable(const QString& name, int* mode, bool option) const override;
  void GetProperties(PrimitiveAttributeValues& record, bool brief = false) const override;
  uint32_t SelectInPolygon(int32_t x1, int32_t x2, int32_t y1, int32_t y2, const cContour* polygon,
                           const uint8_t* layerFlags, bool keep) override;
  void TransformUndoable(const cTransformation& transformation, bool flag) override;
  QString GetTypeName() const override { return QStringLiteral("Gate"); }
  void GetCenter(int32_t& x, int32_t& y) const override { x = m_x, y = m_y; }
  cLayerSet GetSupportedProperties() const override;
  cLayerSet GetContextCommands() const override;
  void CollectHits(int32_t x, int32_t y, cPickList& picks) override;
  uint32_t GetPickMask() const override { return 128; }
  // Moves the position; a gate has no rotation.
  bool Transform(const cTransformation* transformation) override;
  void WriteXml(cXmlWriter& writer) const override;

  // Same name, position and levels, and symbols the comparison calls alike.
  virtual bool CompareWith(const oAny* other, tSymbolComparison symbolsAlike) const;

  // Moves the transformation to the gate's position, without rotation.
  void ApplyPlacement(cTransformation& transformation) const;
  void Set(int32_t x, int32_t y, int swapLevel, int addLevel, const QString& name, oSymbol* symbol);
  // The gate of that name in the device set, or a copy of this gate there whose symbol
  // is the one the set's library holds (an equal one, or a new copy).
  oGate* CopyIntoDeviceSet(oDeviceSet* deviceSet) const;
  bool HasXrefText() const;
  // Makes a write of marked objects carry the gate and its symbol.
  void PropagateMarks();

  oSymbol* GetSymbol() const { return m_symbol; }
  void SetSymbol(oSymbol* symbol) { m_symbol = symbol; }
  void SetPosition(int32_t x, int32_t y) { m_x = x, m_y = y; }
  int GetSwapLevel() const { return m_swapLevel; }
  void SetSwapLevel(int value) { m_swapLevel = value; }
  int GetAddLevel() const { return m_addLevel; }
  void SetAddLevel(int value) { m_addLevel = value; }

private:
  QString m_name;
  oSymbol* m_symbol = nullptr;
  int32_t m_x = 0;
  int32_t m_y = 0;
  int m_swapLevel = 0;
  int m_addLevel = addNext;
};

// Reads one <gate> element into the device set; its symbol must have been read.
void ReadXmlGate(cXmlReadContext& reader, oAny* deviceSet);
