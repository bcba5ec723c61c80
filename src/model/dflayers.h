// The per-drawing layer table (flags, mirror partner, colour and fill of every layer
// number) and the order in which layers are painted.
#pragma once

#include <QString>

#include <cstdint>

class cLayerSet;

// Per-layer flag bits of the layer table.
enum : uint8_t {
  lfUsable = 0x01,    // the layer belongs to this kind of drawing
  lfActive = 0x02,    // the layer is in use
  lfDisplay = 0x04,   // the two display bits, both set for a visible layer
  lfDisplay2 = 0x08,
  lfBottom = 0x10,    // the layer lies on the bottom side
};

class cLayerInfo {
public:
  cLayerInfo() { Init(); }

  void Init();
  // Save and Restore bracket temporary changes of the flags; two levels nest.
  void Save();
  void Restore();
  int GetSaveDepth() const { return depth; }

  // Usable, active and displayed: the layer is shown.
  bool IsShown(int layer) const { return (flags[layer & 0xFF] & 0x07) == 0x07; }
  // All of bits 0 to 3: objects on the layer are visible.
  bool IsVisible(int layer) const { return (flags[layer & 0xFF] & 0x0F) == 0x0F; }

  uint8_t flags[256];
  uint8_t mirror[256];
  uint8_t colour[256];
  uint8_t fill[256];

private:
  uint8_t saved[2][256];
  int32_t depth = 0;
};

// For every layer of the set whose flags hold all bits of `condition`: the bits of
// `mask` are cleared and those of `bits` set.
void UpdateLayerFlags(uint8_t* flags, const cLayerSet& layers, uint8_t bits, uint8_t mask,
                      uint8_t condition);
// The set becomes the layers whose flags hold all bits of the mask (0: every number
// 0..255).
void SetFromFlagTable(const uint8_t* flags, cLayerSet& layers, uint8_t mask);
// Makes exactly the board and schematic layers of the set usable; the other layers
// keep their usable bit.
void SetUsableLayers(uint8_t* flags, const cLayerSet& layers);
void SetLayerFlagBits(uint8_t* flags, int layer, uint8_t bits, bool on);

// The layer sequence: layer numbers from the top seen from above down to the bottom,
// entries marked "t" count only when walking backwards, "b" only when walking forwards.
enum : int {
  lsTopOnly = 0x100,
  lsBottomOnly = 0x200,
  lsMaxEntries = 511,
};

// Refills the program-wide sequence table from a sequence text, leaving out entries
// equal to `excluded`. A faulty text is reported and the default sequence used.
void ParseLayerSequence(const QString& text, int excluded);
// The table: entry 0 is 0, the entries follow, a 0 ends them.
const int16_t* GetLayerSequenceTable();

// Hands out every layer 0..255 once per walk, in drawing order.
class cLayerSequence {
public:
  // From the current Option.LayerSequence setting.
  cLayerSequence(bool forward, bool includeLayer0, int excluded = 0);
  // From the given sequence text.
  cLayerSequence(const QString& sequence, bool forward, bool includeLayer0, int excluded = 0);

  void Reset();
  // The next layer, or -1 when all have been handed out.
  int Next();

private:
  int32_t direction;
  int32_t layer0Mode;
  int32_t position = 0;
  int32_t nextLeftover = 1;
  int32_t excluded;
  bool visited[256];
};
