// The board/schematic consistency check: whether a board and a schematic still describe
// the same design, so that annotation may link them and design blocks may hold them.
#pragma once

#include <QHash>
#include <QString>

#include <cstdint>

class oDrawing;
class oBoard;
class oElement;
class oPart;
class oSchematic;

class cConsistencyChecker
{
public:
  // Flag bits of the table entries.
  enum : uint32_t {
    Missing = 0x0001,
    PackageDiffers = 0x0002,
    HasContacts = 0x0004,
    InSignal = 0x0020,
    Matched = 0x8000,
  };

  struct tPartEntry {
    uint32_t flags = 0;
    oPart* part = nullptr;
  };
  struct tElementEntry {
    uint32_t flags = 0;
    oElement* element = nullptr;
  };

  // Nothing is read yet; a drawing without a board or a schematic is never consistent.
  cConsistencyChecker(oDrawing* boardDrawing, oDrawing* schematicDrawing);

  // True when board and schematic are consistent. Run once per checker.
  bool RunConsistencyCheck();

  const QHash<QString, tPartEntry>& GetSchParts() const { return schParts; }
  const QHash<QString, tElementEntry>& GetBrdElements() const { return brdElements; }

private:
  void CollectParts();
  void CollectElements();
  void MatchParts();

  QHash<QString, tPartEntry> schParts;
  QHash<QString, tElementEntry> brdElements;
  oBoard* board = nullptr;
  oSchematic* schematic = nullptr;
};
