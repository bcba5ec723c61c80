// ATTRIBUTE: defines, changes and deletes attributes: those of a part (values held by
// the part, texts shown at its placed gates), of a board element, of a persistent group,
// of the drawing as a whole ("global" attributes), and of the technologies of the device
// the device-set editor shows. A command line that ends without a value opens the
// attribute dialog of the chosen object; its result is written back in one undo step.
#pragma once

#include "commands/commands.h"

#include <QString>

class oAttribute;
class oBaseGroup;
class oDevice;
class oDrawing;
class oElement;
class oInstance;
class oPart;

class cCmdAttribute : public cCommand
{
public:
  // The option words, in this order.
  enum eOption : int {
    optNone = -1,
    optConstant = 0,
    optVariable = 1,
    optDelete = 2,
  };

  cCmdAttribute();
  // Gives the layer back when this command switched it, and drops an unplaced text.
  ~cCmdAttribute() override;

  void Finish() override;
  eCommandState Start() override;
  eCommandState AfterParameters() override;
  eCommandState QuotedParameter(const QString& text) override;
  eCommandState WordParameter(const QString& text) override;
  eCommandState Click(int32_t x, int32_t y, uint32_t flags) override;
  eCommandState PlaceAttached(int32_t x, int32_t y, uint32_t flags, cRotation rotation) override;
  eCommandState MiddleClick(int32_t x, int32_t y, uint32_t flags) override;
  void Reset(bool first, bool discard) override;
  void LayerChanged() override;
  cRotation GetAttachedRotation() override;

  // The inspector's attribute action: the dialog of the one selected object (an
  // attribute text stands for its owner and presets its name); nothing for none or
  // several.
  void RunDialogForSelection();

  oAny* GetTarget() const { return target; }
  const QString& GetAttributeName() const { return name; }
  const QString& GetAttributeValue() const { return value; }
  int GetOption() const { return option; }
  bool IsGlobal() const { return global; }
  // The text that hangs at the cursor while a new attribute is placed; null otherwise.
  oAttribute* GetPendingText() const { return pending; }

  // The layers the command starts on, kept for the whole program: each kind of editor
  // has its own.
  static int GetLastSchematicLayer();
  static int GetLastBoardLayer();

private:
  eCommandState ObjectWord(const QString& word);
  eCommandState NameWord(const QString& word);
  eCommandState OptionWord(const QString& word);
  eCommandState DeleteFromElement(oElement* element);
  eCommandState DeleteFromGate(oInstance* instance);
  // Clears object, name, value and option and asks for the next object.
  void ResetToSelection();
  // The new text follows the cursor.
  void PreparePlacement();
  void MakePendingAttribute(int32_t x, int32_t y);
  // The pending text goes to the target at the point, in one undo step.
  void PlacePending(int32_t x, int32_t y);
  void ShowTarget();
  void HideTarget();

  // ---- the dialog step ----
  eCommandState RunDialogStep();
  void EditGroupAttributes(oBaseGroup* group);
  void EditElementAttributes(oElement* element);
  void EditPartAttributes(oInstance* instance);
  // True when the user changed the global attributes.
  bool EditGlobalAttributes();
  // True when the user changed the device's attributes.
  bool EditDeviceAttributes();

  bool IsLibrary() const;
  // The device the device-set editor shows, and the technology it shows (the only one
  // when none is chosen).
  oDevice* GetCurrentDevice() const;
  QString GetCurrentTechnology() const;

  QString name;
  QString value;
  QString objectName;
  int option = optNone;
  bool global = false;
  oAttribute* pending = nullptr;
  oAny* target = nullptr;
};

// The attribute action of the property inspector for the drawing shown in an editor
// window.
void OpenAttributeDialog(oDrawing* drawing);
