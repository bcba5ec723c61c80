// REPOSITION and SMASH: separate name/value from part. A click places the name and
// value texts of a part in one of nine positions around the part's box (three rows
// above, beside and below it; three columns left, centre and right), turned to the
// chosen angle and aligned to suit the position, or restores the part's default
// attribute texts.
#pragma once

#include "commands/commands.h"
#include "geometry/primitiv.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <map>

class oAny;

namespace RepositionDetail {

// Grid positions: 0 above left, 1 above centre, 2 above right, 3 left of the part,
// 4 centre, 5 right of the part, 6 below left, 7 below centre, 8 below right.
constexpr int GridPositions = 9;

// The text alignment of each grid position, by the text's angle (0, 90, 180, 270
// degrees) and, in the second half, for a mirrored part.
using tAlignmentTable = std::array<std::array<int, 8>, GridPositions>;
extern const tAlignmentTable AlignmentTables;
// Vertical pairs: the grid position whose alignment the name and the value take.
extern const std::array<int, GridPositions> NameRemap;
extern const std::array<int, GridPositions> ValueRemap;

// Where one edge of a text goes, along one axis: which of its edges (low: left or
// bottom; high: right or top; centred: the low edge half the text's size before the
// anchor), to which point of the part's box (its low or high edge or its middle),
// optionally beyond the other text of the pair by that text's size.
struct tEdgeRule {
  enum : int8_t { Low, High, Centred };
  enum : int8_t { AtLow, AtHigh, AtMiddle };
  int8_t edge;
  int8_t anchor;
  // +1 the other text's size further, -1 that much back, 0 none.
  int8_t beyond;
};
struct tTextRule {
  tEdgeRule x, y;
};
struct tPairRule {
  tTextRule value, name;
};

// Half of the value, truncated toward zero (-3 gives -1).
constexpr int64_t Half(int64_t value)
{
  return value / 2;
}

// The shift that brings the text's box to where the rule puts it next to the part's box;
// other is the size of the other text of a pair along each axis.
tPoint RuleOffset(const tTextRule& rule, const cBox& part, const cBox& text, const cBox& other);

} // namespace RepositionDetail

class cCmdRepositionAttributes : public cCommand
{
public:
  // Selection codes.
  enum : int {
    selRestoreDefault = 0,
    selName = 11,
    selValue = 12,
    selNameAndValue = 13,
  };
  // Button codes of the positions, top-left to bottom-right.
  enum : int {
    FirstPosition = 2,
    LastPosition = 10,
  };

  cCmdRepositionAttributes();
  // Writes the settings the command last worked with.
  ~cCmdRepositionAttributes() override;

  eCommandState Start() override;
  eCommandState WordParameter(const QString& text) override;
  eCommandState Click(int32_t x, int32_t y, uint32_t flags) override;
  eCommandState RightClick(int32_t x, int32_t y, uint32_t flags) override;

  void LoadRepositionSettings();
  void SaveRepositionSettings();
  // The drawing's position moves on to the next button, after the last to the first.
  void CyclePosition();
  // The object, or each part-like member of the drawing's group, gets the current
  // choice; shift restores the default texts instead.
  void ProcessPick(oAny* picked, bool shift);
  void RunActions();
  void RestoreDefault();
  void SelectName();
  void SelectValue();
  void SelectPart();
  void ApplyPosition(int button);
  // An element, a placed gate, a module instance, a sheet group or a board group.
  static bool IsPartLike(const oAny* object);
  // The grid position a button stands for; a mirrored view swaps left and right.
  static int GridPositionOfButton(int button, bool mirroredView);

  // ---- The placement ----
  static oAny* FindAttributeText(oAny* object, const QString& name);
  static bool IsTextMovable(const oAny* text);
  static cBox GetPartBox(const oAny* part);
  static bool HasTwoVerticalPins(const oAny* part);
  void RotateText(oAny* text, bool mirrored);
  void PlaceSingleText(oAny* text, int grid);
  void PlaceNameAndValue(oAny* part, int grid);
  void SetTextAlignment(oAny* text, int grid, bool mirrored);
  void SetPairAlignment(oAny* name, oAny* value, int grid, bool mirrored);

  int GetPosition() const { return m_position; }
  int GetSelection() const { return m_selection; }
  cRotation GetAngle() const { return m_angle; }
  oAny* GetPickedObject() const { return m_picked; }

private:
  using tAction = std::function<void()>;
  // Texts at 90 or 270 degrees.
  bool IsVertical() const;
  // Shifts the text by the offset, keeping its rotation.
  static void MoveText(oAny* text, const cBox& box, tPoint offset);
  bool IsMirroredView() const;

  oAny* m_picked = nullptr;
  oAny* m_current = nullptr;
  int m_position = 0;
  int m_selection = 0;
  cRotation m_angle;
  const QString m_nameText;
  const QString m_valueText;
  std::map<int, tAction> m_actions;
  RepositionDetail::tAlignmentTable m_alignment{};
  std::array<int, RepositionDetail::GridPositions> m_nameRemap{};
  std::array<int, RepositionDetail::GridPositions> m_valueRemap{};
  std::array<RepositionDetail::tTextRule, RepositionDetail::GridPositions> m_singleRules{};
  std::array<RepositionDetail::tPairRule, RepositionDetail::GridPositions> m_pairRules{};
  std::array<RepositionDetail::tPairRule, RepositionDetail::GridPositions> m_verticalPairRules{};
};
