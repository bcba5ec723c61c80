// Building a board from its schematic, and the packer that lays the new elements out
// in rows beside the board outline. The packer is general: it takes named rectangles,
// so that pasting can use it to put elements beside a board as well.
#pragma once

#include "geometry/gridsnap.h"

#include <QString>

#include <cstdint>
#include <map>
#include <vector>

class oBoard;
class oContact;
class oDrawing;
class oElement;
class oModInst;
class oSchematic;
class oSchematicBase;
class oVariantDef;

// No placement may reach beyond plus or minus this (2000 mm).
constexpr int32_t PlacementLimit = 640000000;

// The grid that the BOARD command hands to the next board creation. The arrangement
// uses it once when it is valid and clears the flag either way.
extern cGridSnap PendingBoardGrid;
extern bool PendingBoardGridValid;

// The grid of an arrangement: the pending board grid when valid, the default grid
// otherwise; the pending grid is used up.
cGridSnap TakeArrangementGrid();

class cPlacementRect {
public:
  cPlacementRect(const QString& name, int32_t left, int32_t bottom, int32_t right, int32_t top)
      : name(name), left(left), bottom(bottom), right(right), top(top)
  {
  }

  // Taller first, then wider, then by the natural order of the names.
  static bool IsBefore(const cPlacementRect& a, const cPlacementRect& b);

  QString name;
  int32_t left = 0;
  int32_t bottom = 0;
  int32_t right = 0;
  int32_t top = 0;
  int32_t offsetX = 0;
  int32_t offsetY = 0;
};

class cPlacementList {
public:
  cPlacementList() = default;
  cPlacementList(const cPlacementList&) = delete;
  cPlacementList& operator=(const cPlacementList&) = delete;
  ~cPlacementList() { Clear(); }

  void Add(const QString& name, int32_t left, int32_t bottom, int32_t right, int32_t top);
  void Clear();
  int Count() const { return int(rects.size()); }
  const cPlacementRect* At(int index) const { return rects[size_t(index)]; }

  // Direction 1: rows grow to the right and stack upwards; 2: to the left, upwards;
  // 3: to the left, downwards; 4: to the right, downwards. Any other value is 1. A row
  // width of 0 makes the packed area roughly square.
  void Arrange(int32_t x0, int32_t y0, int direction, const cGridSnap& grid, int32_t rowWidth);
  void Sort();
  void Pack(int32_t x0, int32_t y0, int direction, const cGridSnap& grid, int32_t rowWidth);
  // The offsets of the first rectangle of that name; both 0 when they lie beyond the
  // limit.
  bool FindPlacement(const QString& name, int32_t& offsetX, int32_t& offsetY) const;

  // The square root of the grid-rounded areas, at most the limit.
  static int32_t SquareRowWidth(const std::vector<const cPlacementRect*>& rects, const cGridSnap& grid);

private:
  std::vector<cPlacementRect*> rects;
  int cursor = 0;
};

// One module instance of the design while its elements are arranged: the elements
// that belong to it directly and the instances below it. Each vertex packs its own
// contents into a block, which its parent packs as one rectangle.
class cModVertex {
public:
  cModVertex(const QString& name, oModInst* instance, cModVertex* parent)
      : name(name), parent(parent), instance(instance)
  {
  }
  cModVertex(const cModVertex&) = delete;
  cModVertex& operator=(const cModVertex&) = delete;

  // Appended to the parent's children and to the list of all vertices, which owns it.
  static cModVertex* AddChild(std::vector<cModVertex*>& all, const QString& name, oModInst* instance,
                              cModVertex* parent);
  void Arrange(int32_t x0, int32_t y0, int direction, const cGridSnap& grid, int32_t rowWidth);
  // Moves the elements and, through them, the blocks below by the packed offsets.
  void SetCoordinates(int32_t x, int32_t y);
  // "A:B:" for an instance B inside A: the key of the block in its parent's list.
  QString GetPathName() const;
  // The element name under which board creation made the part of this instance.
  QString GetHierarchicalName(const QString& partName) const;

  QString name;
  cModVertex* parent = nullptr;
  std::vector<cModVertex*> children;
  std::vector<oElement*> elements;
  oModInst* instance = nullptr;
  cPlacementList placements;
  int32_t left = 0;
  int32_t bottom = 0;
  int32_t right = 0;
  int32_t top = 0;
  int32_t offsetX = 0;
  int32_t offsetY = 0;
};

// One run that builds the board of a schematic drawing in memory.
class cSch2Brd {
public:
  explicit cSch2Brd(oDrawing* schematicDrawing);

  // The new board drawing, not yet written; null when the user declined or the devices
  // do not fit a board. An existing file of that name is left as it is: writing the
  // new drawing replaces it.
  oDrawing* CreateBoard(const QString& fileName);

  bool CheckDevices();
  void CopyVariantDefs(oBoard* board);
  void CreateElements(oBoard* board);
  void ArrangeBoard(oBoard* board);
  void BuildModuleTree(std::vector<cModVertex*>& all, cModVertex* vertex, const oSchematicBase* container);
  // For designs without module instances.
  void ArrangeElements(oBoard* board);
  void ConnectPowerPins(oBoard* board, const oSchematicBase* container);
  void ConnectNets(oBoard* board);
  // The signal is made when missing (an existing one keeps its class); the pads of the
  // element follow in natural order, those of route mode "any" with the tag.
  static void AddContactRefs(oBoard* board, const QString& signalName, const QString& elementName,
                             const std::vector<oContact*>& pads, int routeMode, const QString& routeTag,
                             int netClass);

  const std::map<QString, oElement*>& GetElementMap() const { return m_elements; }
  // The grid of the last arrangement, which the new board takes.
  const cGridSnap& GetArrangementGrid() const { return m_grid; }

private:
  oDrawing* m_schematicDrawing = nullptr;
  oSchematic* m_schematic = nullptr;
  std::map<const oVariantDef*, oVariantDef*> m_variantDefs;
  std::map<QString, oElement*> m_elements;
  cGridSnap m_grid;
};
