// DRC: the design rules of a board and their check. Without parameters the rules
// dialog opens in check mode; "*" opens it only to edit the rules; CLEAR, LOAD, MERGE
// and SAVE work on the findings or on rule files; ";" or two points check the board or
// the area between the points.
#pragma once

#include "commands/commands.h"

#include <QString>

#include <cstdint>
#include <memory>

class cDesignRules;
class oRectangle;

class cCmdDrc : public cCommand
{
public:
  cCmdDrc();
  // Lowers the canvas's rubber-band counter when it raised it.
  ~cCmdDrc() override;

  eCommandState Start() override;
  eCommandState AfterParameters() override;
  eCommandState WordParameter(const QString& text) override;
  // The first point is the first corner of the area; the one after it the second.
  eCommandState Click(int32_t x, int32_t y, uint32_t flags) override;
  // A release away from the first corner, after a drag, is the second corner.
  eCommandState Release(int32_t x, int32_t y, uint32_t flags, cRotation rotation, int button) override;
  bool DragMove(int32_t x, int32_t y, uint32_t flags) override;
  bool RawMouseMove(tPoint point, uint32_t modifiers) override;
  // The area rectangle is only shown: points are corners, not places to put it.
  bool IsCarrying() override { return false; }
  void Finish() override;

  // The check area; the whole plane until an area was given.
  void GetCheckArea(int32_t& left, int32_t& bottom, int32_t& right, int32_t& top) const;
  const QString& GetFileName() const { return m_fileName; }
  bool IsLoadRequested() const { return m_load != 0; }
  bool IsSaveRequested() const { return m_save != 0; }
  bool IsMergeRequested() const { return m_merge != 0; }
  oRectangle* GetAreaRectangle() const { return m_areaRectangle.get(); }

private:
  eCommandState NextClick(int32_t x, int32_t y);
  bool IsDragging(int32_t x, int32_t y) const;
  void LoadOrSave();
  void RunCheck();
  // The rules into the board's drawing as one undo step.
  void ApplyRules(const cDesignRules& rules);

  uint8_t m_dialog = 0;
  uint8_t m_load = 0;
  uint8_t m_save = 0;
  uint8_t m_merge = 0;
  uint8_t m_confirmed = 0;
  QString m_fileName;
  std::unique_ptr<oRectangle> m_areaRectangle;
  int32_t m_pressX = 0;
  int32_t m_pressY = 0;
  int32_t m_left = 0;
  int32_t m_bottom = 0;
  int32_t m_right = 0;
  int32_t m_top = 0;
  uint8_t m_counterRaised = 0;
};
