// Pins: the points of a symbol where nets connect, drawn as a short line into the
// symbol body with their name, the pad names of the current device and, in the symbol
// editor, their direction and swap level.
#pragma once

#include "model/o_any.h"

#include <QString>

class cXmlReadContext;

// Stored values of the pin's keyword fields; the tables are the settings' pin words.
enum ePinVisible : int { pvOff = 0, pvPad = 1, pvPin = 2, pvBoth = 3 };
enum ePinLength : int { plPoint = 0, plShort = 1, plMiddle = 2, plLong = 3 };
enum ePinDirection : int { pdNc = 0, pdIn, pdOut, pdIo, pdOc, pdPwr, pdPas, pdHiz, pdSup };
enum ePinFunction : int { pfNone = 0, pfDot = 1, pfClock = 2, pfDotClock = 3 };

class oPin : public oAny
{
public:
  explicit oPin(oAny* owner = nullptr) : oAny(owner) {}
  oPin(const oPin& other) = default;
  oPin& operator=(const oPin& other) = default;

  KELVO_OBJECT_CAST(Pin)

  // The line length of a length keyword.
  static int32_t LineLength(int length);

  // ---- oAny ----
  // Pins are picked and selected only while their symbol is edited.
  bool IsVisible(const uint8_t* layerFlags) const override;
  int GetDisplayLayer() const override { return 94; }
  QString GetName() const override { return m_name; }
  cRotation GetRotation() const override { return m_rotation; }
  void SetName(const QString& name) override { m_name = name; }
  bool IsIncludedInCopy(cGroupBuffer& buffer) const override;
  bool CanChangeProperty(int kind) const override;
  void ChangeDirection(int value) override;
  void ChangeFunction(int value) override;
  // The inner end of the pin line stays where it is; the connection point moves.
  void ChangeLength(int value) override;
  void ChangeName(const QString& name) override;
  bool ApplyPaintRoller(PrimitiveAttributeValues& record) override;
  void ChangeSwapLevel(int value) override;
  void ChangeVisible(int value) override;
  bool Accept(cDecomposer& visitor, const cTransformation& transformation) override;
  void Draw(AnyPlotDevice& device, const cDrawingSettings* settings, const cTransformation& transformation) override;
  oAny* Duplicate() const override { return new oPin(*this); }
  bool Equals(const oAny* other) const override;
  void Exchange(oAny* other) override;
  cBox GetBoundingBox() const override;
  cBox GetExtent() const override;
  // Where the pin's name is written, in the symbol's coordinates; empty when the name
  // is not shown.
  cBox GetNameBox() const;
  QString GetInfoText() override;
  void GetProperties(PrimitiveAttributeValues& record, bool brief = false) const override;
  uint32_t SelectInPolygon(int32_t x1, int32_t x2, int32_t y1, int32_t y2, const cContour* polygon,
                           const uint8_t* layerFlags, bool keep) override;
  // A pin lies on the layers Pins, Symbols and Names.
  bool ContainsObject(const oAny* object, bool direct) const override;
  void TransformUndoable(const cTransformation& transformation, bool flag) override;
  QString GetTypeName() const override { return QStringLiteral("Pin"); }
  void GetCenter(int32_t& x, int32_t& y) const override { x = m_x, y = m_y; }
  bool IsHidden(AnyPlotDevice& device) const override;
  cLayerSet GetSupportedProperties() const override;
  cLayerSet GetContextCommands() const override;
  void CollectHits(int32_t x, int32_t y, cPickList& picks) override;
  uint32_t GetPickMask() const override { return 384; }
  // The origin moves; the direction turns by right angles only and is never mirrored.
  bool Transform(const cTransformation* transformation) override;
  void WriteXml(cXmlWriter& writer) const override;

  // Moves the transformation into the pin's frame: its origin and rotation.
  void ApplyPlacement(cTransformation& transformation) const;
  // Turns the pin by a multiple of 90 degrees; a mirror flips a horizontal pin.
  void Rotate(cRotation rotation);
  void Set(int32_t x, int32_t y, int direction, int length, cRotation rotation, int function, int visible,
           int swapLevel, const QString& name);
  // The name cut before its first "@" where the drawing shows it so.
  QString GetDisplayName() const;
  // The box of the pin line.
  cBox GetLineBox() const;

  void SetPosition(int32_t x, int32_t y) { m_x = x, m_y = y; }
  void SetRotation(cRotation rotation) { m_rotation = rotation; }
  int GetSwapLevel() const { return m_swapLevel; }
  void SetSwapLevel(int value) { m_swapLevel = value; }
  int GetVisible() const { return m_visible; }
  void SetVisible(int value) { m_visible = value; }
  int GetLength() const { return m_length; }
  void SetLength(int value) { m_length = value; }
  int GetDirection() const { return m_direction; }
  void SetDirection(int value) { m_direction = value; }
  int GetFunction() const { return m_function; }
  void SetFunction(int value) { m_function = value; }

private:
  // The transformation of the pin's frame inside the given one.
  cTransformation Frame(const cTransformation& outer) const;
  // The pad names the device of the draw context connects to this pin; empty without.
  QString PadSummary(const cDrawingSettings* settings) const;
  // Width of a pin text in the font the drawing draws its texts in.
  int32_t TextWidth(const QString& text) const;

  QString m_name;
  int32_t m_x = 0;
  int32_t m_y = 0;
  cRotation m_rotation;
  int m_swapLevel = 0;
  int m_visible = pvBoth;
  int m_length = plLong;
  int m_direction = pdIo;
  int m_function = pfNone;
};

// The frame of a pin's pad-name text at (a, b) of the pin's frame, turned so that it
// reads from left to right or from bottom to top whichever way the pin points.
cTransformation PlacePinPadNameText(const cTransformation& frame, int32_t a, int32_t b, bool verticalDown);


// Whether a net segment on the current sheet of the window's drawing refers to that pin
// of the gate instance.
bool IsPinConnectedOnSheet(const oInstance* instance, const oPin* pin, const cDrawWindow* window);

// Reads one <pin> element into the symbol.
void ReadXmlPin(cXmlReadContext& reader, oAny* symbol);
