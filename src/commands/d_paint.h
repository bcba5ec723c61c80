// PAINTROLLER: paint object properties.
#pragma once

#include "UI/Inspector/PropertySet.h"
#include "commands/commands.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

class oAny;

class cCmdPaint : public cCommand
{
public:
  // The properties that can be selected, in keyword order.
  enum : int { SelectionCount = 27 };
  // The kinds of objects that take part; 0 for any other object.
  enum eKind : int {
    knNone = 0,
    knCircle = 1,
    knElement = 2,
    knInstance = 3,
    knRectangle = 4,
    knText = 5,
    knWire = 6,
    knVia = 7,
    knHole = 8,
    knPad = 9,
    knSmd = 10,
  };

  cCmdPaint();
  void Finish() override;
  eCommandState Start() override;
  eCommandState AfterParameters() override;
  eCommandState QuotedParameter(const QString& text) override;
  eCommandState WordParameter(const QString& text) override;
  eCommandState Click(int32_t x, int32_t y, uint32_t flags) override;
  void SetPoint(int32_t x, int32_t y, uint32_t flags) override;

  static int GetKind(const oAny* object);
  // The selection index of a keyword (upper case), or -1.
  static int FindKeyword(const QString& word);
  bool IsSelected(int index) const { return index >= 0 && index < SelectionCount && m_selection[size_t(index)]; }
  oAny* GetSource() const { return m_source; }

private:
  void Paint(oAny* target);
  void PaintKind(oAny* target);
  // The first point (and with second the second point) of the target moved to the
  // selected coordinates of the source, and with rotation the source's rotation, in
  // one placement through the target's record.
  void PaintPlacement(oAny* target, bool first, bool second, bool rotation);

  oAny* m_source = nullptr;
  oAny* m_target = nullptr;
  PrimitiveAttributeValues m_sourceProperties;
  PrimitiveAttributeValues m_targetProperties;
  int m_sourceKind = 0;
  int m_targetKind = 0;
  std::array<bool, SelectionCount> m_selection{};
  QStringList m_keywords;
  bool m_restartKeywords = false;
  bool m_ask = true;
  bool m_newSource = true;
};
