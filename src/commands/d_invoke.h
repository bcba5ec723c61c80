// INVOKE: activate another gate from a device. A part is picked by one of its placed
// gates or named; its gate is named or chosen in a list of all gates of the device set
// with where they are placed. An unplaced gate then follows the cursor and a click
// places it; a placed one is shown.
#pragma once

#include "commands/commands.h"
#include "dialogs/u_dialog.h"

#include <QString>

class QTreeWidget;
class QTreeWidgetItem;
class oGate;
class oPart;

// The gates of a part's device set: name, symbol, add level, swap level and the sheet of
// the part's instance of it (0 when not placed), placed ones in grey.
class cInvokeMenu : public cDialog
{
  Q_OBJECT
public:
  cInvokeMenu(QWidget* parent, const oPart* part);

  QTreeWidget* GetTree() const { return m_tree; }
  // The gate name of the current row; empty without one.
  QString GetGateName() const;
  // The sheet number of the current row; 0 for a gate that is not placed.
  int GetSheetNumber() const;

public slots:
  void CurrentItemChanged(QTreeWidgetItem* item);
  void SelectItem(QTreeWidgetItem* item);

private:
  QTreeWidget* m_tree = nullptr;
};

class cCmdInvoke : public cCommand
{
public:
  cCmdInvoke();
  ~cCmdInvoke() override;

  eCommandState Start() override;
  eCommandState WordParameter(const QString& text) override;
  eCommandState AfterParameters() override;
  eCommandState Click(int32_t x, int32_t y, uint32_t flags) override;
  eCommandState PlaceAttached(int32_t x, int32_t y, uint32_t flags, cRotation rotation) override;
  void Reset(bool first, bool discard) override;

  oPart* GetPart() const { return m_part; }
  oGate* GetGate() const { return m_gate; }

private:
  void ChoosePart(oPart* part);
  void ChooseGate(oGate* gate);
  void RunGateDialog();
  void Clear();

  oPart* m_part = nullptr;
  oGate* m_gate = nullptr;
};
