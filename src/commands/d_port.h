// PORT: give a hierarchical module ports, change a port's direction, delete ports. The
// module is named, or one of its instances is named or clicked; a port name is typed,
// taken from a clicked net or bus, or chosen; a click puts the port on the frame side
// nearest to it.
#pragma once

#include "commands/commands.h"
#include "dialogs/u_dialog.h"

#include <QString>

#include <cstdint>

class QLineEdit;
class QTreeWidgetItem;
class oModInst;
class oModule;
class oPort;

// The nets and busses of a module to name a port after, or a new name. Names that
// already have a port are shown but cannot be chosen.
class cMenuSelectNet : public cSelect
{
  Q_OBJECT
public:
  cMenuSelectNet(QWidget* parent, const oModule* module);

  QLineEdit* GetNewEdit() const { return m_newEdit; }
  // The New field, checked as a net or bus name (a refused text, after its message,
  // gives an empty name), or with an empty field the chosen entry.
  QString GetNetName() const;

public slots:
  void SelectionChanged(QTreeWidgetItem* current);
  void TextEdited();
  void done(int result) override;

private:
  QLineEdit* m_newEdit = nullptr;
};

class cCmdPort : public cCommand
{
public:
  cCmdPort();
  ~cCmdPort() override;

  eCommandState Start() override;
  eCommandState WordParameter(const QString& text) override;
  eCommandState QuotedParameter(const QString& text) override;
  eCommandState AfterParameters() override;
  eCommandState Click(int32_t x, int32_t y, uint32_t flags) override;
  eCommandState PlaceAttached(int32_t x, int32_t y, uint32_t flags, cRotation rotation) override;
  eCommandState RightClick(int32_t x, int32_t y, uint32_t flags) override;
  // The preview port moves along the frame with the cursor.
  bool RawMouseMove(tPoint point, uint32_t modifiers) override;
  void Reset(bool first, bool discard) override;
  void Finish() override;

  oModule* GetModule() const { return m_module; }
  oModInst* GetInstance() const { return m_instance; }
  const QString& GetPortName() const { return m_portName; }
  int GetPlacedCount() const { return m_placed; }

private:
  eCommandState NameParameter(const QString& text);
  void ResetToInstanceSelection();
  void PreparePort();
  void SetPortName(const QString& name);
  void ChooseInstance(oModInst* instance, oModule* module);
  // The frame side nearest to the point and the position along it, in the module's
  // own frame centred on the origin.
  void FindPortPlace(int32_t x, int32_t y, int& side, int32_t& position) const;
  // The drawing's direction as a port takes it: supply is none of a port's.
  int GetPortDirection() const;

  QString m_portName;
  oPort* m_preview = nullptr;
  oModInst* m_instance = nullptr;
  oModule* m_module = nullptr;
  int m_placed = 0;
  bool m_directionGiven = false;
};
