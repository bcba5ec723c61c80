// MODULE: create a hierarchical module and place instances of it on the current sheet.
// Sizes, the module (optionally with an assembly variant, "FILTER@AMP"), its prefix
// ("PREFIX*"), the next instance's name, offset ("+100") and orientation may be typed;
// every point places one instance and the module's frame follows the cursor again.
#pragma once

#include "commands/commands.h"
#include "dialogs/u_dialog.h"

#include <QString>

#include <cstdint>

class QLabel;
class QLineEdit;
class oModInst;
class oModule;
class oSchematic;
class oSchematicBase;
class oVariantDef;

// The module chooser: every module of the schematic, or the name and prefix of a new
// one.
class cMenuSelectModule : public cSelect
{
  Q_OBJECT
public:
  cMenuSelectModule(QWidget* parent, const oSchematic* schematic);

  // The New field when it holds a name, else the chosen list entry. Accepting the
  // dialog remembers it as the last chosen module.
  QString GetModuleName() const;
  QString GetPrefix() const;
  QLineEdit* GetNewEdit() const { return m_newEdit; }
  QLineEdit* GetPrefixEdit() const { return m_prefixEdit; }
  QLabel* GetPrefixLabel() const { return m_prefixLabel; }

  // The module chosen last in any chooser of the program; it is preselected.
  static QString& LastModule();

public slots:
  void AdjustMode();
  void done(int result) override;

private:
  QLineEdit* m_newEdit = nullptr;
  QLineEdit* m_prefixEdit = nullptr;
  QLabel* m_prefixLabel = nullptr;
};

class cCmdModule : public cCommand
{
public:
  cCmdModule();
  ~cCmdModule() override;

  eCommandState Start() override;
  eCommandState WordParameter(const QString& text) override;
  eCommandState QuotedParameter(const QString& text) override;
  eCommandState AfterParameters() override;
  eCommandState Click(int32_t x, int32_t y, uint32_t flags) override;
  eCommandState PlaceAttached(int32_t x, int32_t y, uint32_t flags, cRotation rotation) override;

  // Chooses the module named by the text ("VARIANT@MODULE" picks an assembly variant of
  // an existing module), making it with one sheet when it does not exist yet; false,
  // after the message, when it cannot be used here.
  bool SelectModule(const QString& text, const QString& prefix);
  void StartPlacing();
  // The new instance on the current sheet, added in the open undo step; null without
  // a module or sheet.
  oModInst* CreateInstance(int32_t x, int32_t y, cRotation placing);

  oModule* GetModule() const { return m_module; }
  oVariantDef* GetModuleVariant() const { return m_variant; }
  const QString& GetInstanceName() const { return m_instanceName; }
  int GetOffset() const { return m_offset; }
  int32_t GetWidth() const { return m_width; }
  int32_t GetHeight() const { return m_height; }

private:
  eCommandState SizeParameter(const QString& text);
  eCommandState NameParameter(const QString& text);
  oSchematicBase* GetContainer() const;

  QString m_instanceName;
  oModInst* m_preview = nullptr;
  oModule* m_module = nullptr;
  oVariantDef* m_variant = nullptr;
  int32_t m_width = 9753600;
  int32_t m_height = 6502400;
  int m_offset = 0;
  int m_sizeCount = 0;
};
