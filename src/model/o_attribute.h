// Attributes: the named values of elements, placed gates, module instances and groups,
// shown as texts that move on their own ("smashed"), and the plain name/value lists of
// schematics, boards, parts and design blocks.
#pragma once

#include "model/o_text.h"

#include <QHash>
#include <QString>

#include <vector>

class cXmlReadContext;
class oDrawing;
class oPart;

// Display modes of a shown attribute: nothing, the value, the name, or both.
enum eAttributeDisplay : int { adOff = 0, adValue = 1, adName = 2, adBoth = 3 };
extern const char* const AttributeDisplayNames[];

// A plain attribute list: name to value; a value may be null.
using cAttributeList = QHash<QString, QString>;

class oAttribute : public oText
{
public:
  explicit oAttribute(oAny* owner = nullptr) : oText(owner) {}
  oAttribute(const oAttribute& other) = default;
  oAttribute& operator=(const oAttribute& other) = default;

  KELVO_OBJECT_CAST(Attribute)

  // Sets the text part with the value as its text, then display, name and alignment.
  void Set(int32_t ax, int32_t ay, int32_t aSize, int aRatio, int aFont, cRotation aRotation, int aLayer,
           int aDisplay, const QString& aName, const QString& aValue, int aAlignment);
  int GetDisplay() const { return display; }
  void SetDisplay(int value) { display = value; }
  // The own value: null when the owner's value is shown.
  const QString& GetOwnValue() const { return GetText(); }
  // The own value, else what the owner answers for the name; null without either.
  QString GetEffectiveValue() const;
  // The change of name and value that a CHANGE of the value and the annotation between
  // board and schematic make; an empty name keeps the name.
  void SetNameAndValue(const QString& newName, const QString& value);
  // The change the ATTRIBUTE command makes; false, recording nothing, when all three are
  // as they are.
  bool Modify(const QString& newName, const QString& value, int newDisplay);

  // ---- oAny ----
  QString GetName() const override { return name; }
  QString GetValue() const override;
  void SetName(const QString& text) override { name = text; }
  bool CanChangeProperty(int kind) const override;
  void ChangeDisplay(int value) override;
  void ChangeName(const QString& text) override;
  bool ApplyPaintRoller(PrimitiveAttributeValues& record) override;
  void ChangeText(const QString&) override {}
  void ChangeValue(const QString& text) override { SetNameAndValue(QString(), text); }
  void Draw(AnyPlotDevice& device, const cDrawingSettings* settings,
            const cTransformation& transformation) override;
  oAny* Duplicate() const override { return new oAttribute(*this); }
  void Exchange(oAny* other) override;
  cBox GetBoundingBox() const override;
  QString GetInfoText() override;
  void GetProperties(PrimitiveAttributeValues& record, bool brief = false) const override;
  uint32_t SelectInPolygon(int32_t x1, int32_t x2, int32_t y1, int32_t y2, const cContour* polygon,
                           const uint8_t* layerFlags, bool keep) override;
  QString GetTypeName() const override { return QStringLiteral("Attribute"); }
  cLayerSet GetSupportedProperties() const override;
  cLayerSet GetContextCommands() const override;
  bool MarkAtPoint(int32_t px, int32_t py, const cLayerSet& layers, bool selectedOnly, int options,
                   uint8_t& outFlag) override;
  uint32_t GetPickMask() const override { return 448; }
  void WriteXml(cXmlWriter& writer) const override;

private:
  // Whether the line to the owner is shown: the attribute is dragged without its owner.
  bool ShowsReferenceLine(const cDrawingSettings* settings) const;
  // Tells the board-schematic pair of the new value.
  void RaiseValueEvent(const QString& value);
  // The part of the placed gate that owns this attribute, if it is one.
  oPart* GetGatePart() const;

  QString name;
  int display = adValue;
};

// Every attribute child of the owner with exactly that name, in list order.
std::vector<oAttribute*> FindAttributeChildren(oAny* owner, const QString& name);
// A new attribute of the owner in the drawing's text settings (size, ratio, font,
// alignment); not yet added to the owner.
oAttribute* MakeAttributeInTextSettings(const oDrawing* drawing, oAny* owner, int32_t x, int32_t y,
                                        cRotation rotation, int layer, int display, const QString& name,
                                        const QString& value);

// The text an attribute shows in a display mode: nothing, the value, the name, or
// "name = value".
QString FormatAttributeText(const QString& name, int display, const QString& value);
// The names the program computes itself (NAME, VALUE, SHEET, ...), compared exactly.
bool IsReservedAttributeName(const QString& name);
// The display mode the last character of a placeholder name selects ("!" off, " " value,
// "~" name, "=" both; anything else value), and the name without that marker.
int SplitTrailingMarker(const QString& name, QString& baseName);

// A text of the form ">NAME" among a container's children, with the name it stands for
// (upper-cased in A to Z, without its display marker) and that marker's display mode.
struct tPlaceholderText {
  oText* text;
  QString name;
  int display;
};
// The placeholder texts among the children of the container, attributes left out.
std::vector<tPlaceholderText> CollectPlaceholderTexts(oAny* container);

// Reads one <attribute> element into a new attribute of the owner.
void ReadXmlAttribute(cXmlReadContext& reader, oAny* owner);
// Reads one <attribute> element of a plain list; a repeated name refuses the file.
void ReadXmlAttributeList(cXmlReadContext& reader, cAttributeList& list);
// Writes the list as <attribute> elements, sorted by name.
void WriteXmlAttributeList(cXmlWriter& writer, const cAttributeList& list);

// A placeholder text (">NAME~") of a package or group, with the attribute name it stands
// for and the display mode its marker selects.
struct tAttributePlaceholder {
  const oText* text;
  QString name;
  int display;
};
// The placeholder texts among the children of a container, in list order.
std::vector<tAttributePlaceholder> CollectAttributePlaceholders(oAny* container);
bool HasAttributePlaceholder(const std::vector<tAttributePlaceholder>& placeholders, const QString& name);
// A new attribute at the placeholder as the placement puts it, on the placeholder's layer,
// or its mirror partner when mirrored.
oAttribute* MakeAttributeAtPlaceholder(const oText* placeholder, const cTransformation& placement, bool mirrored,
                                       const oAny* context, int display, const QString& name, const QString& value);
// The first attribute child of the owner with the name; a reserved name finds none when
// skipReserved is set.
oAttribute* FindAttributeChild(const oAny* owner, const QString& name, bool skipReserved);
// Removes every attribute child with a reserved name, with its area repainted.
void RemoveReservedAttributeChildren(oAny* owner);
