// NETBREAKOUT: one click per pin gives that unconnected pin a straight net stub with a
// label, in the format chosen once (by words or in the dialog). Each click's stub is
// drawn by a script of ordinary commands as one undo step; the script ends by starting
// NETBREAKOUT again with the same options, so that the user clicks on pin after pin.
#pragma once

#include "commands/commands.h"
#include "commands/d_pinbreakout.h"
#include "dialogs/u_dialog.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class QCheckBox;
class QFrame;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;
class cDrawWindow;
class cNetEnd;

// The options of a NETBREAKOUT run.
struct tNetBreakoutOptions {
  // The pin names or unique format, or a custom label; empty until the first click
  // makes it the unique format.
  QString format;
  bool autoIncrement = false;
  bool minLengthOn = false;
  // Grid steps, 3 to 50 when on.
  int minLength = 0;
};

// The label's trailing number raised by one, written without leading zeros (NET09 to
// NET10, A007 to A8); a label without one, or with one too long for an integer, as it
// is.
QString IncrementLabelNumber(const QString& label);
// The label as it is measured for the stub: with auto-increment a trailing number of
// fewer than four digits counts as "0000", leaving room for the labels that follow.
QString BreakoutMeasuredLabel(const QString& label, bool autoIncrement);
// A whole number of 3 to 50 grid steps, digits only.
bool ParseBreakoutLength(const QString& text, int& length);

// The controls of the options dialog, in one column.
class cAnyPinDialog
{
public:
  void SetupUi(QWidget* dialog, QVBoxLayout* layout);

  QRadioButton* radioPinNames = nullptr;
  QRadioButton* radioUnique = nullptr;
  QRadioButton* radioCustom = nullptr;
  QLineEdit* customValue = nullptr;
  QCheckBox* autoIncCheckBox = nullptr;
  QFrame* line = nullptr;
  QCheckBox* wireLenCheckBox = nullptr;
  QLineEdit* numGrids = nullptr;
  QWidget* backPane = nullptr;
  QPushButton* btn_ok = nullptr;
  QPushButton* btn_cancel = nullptr;
};

// "Breakout Pins": the label format, auto-increment and minimum length. OK checks a
// custom label with the check given (a net name that may join the command's net) and
// writes into the options only what passes.
class cCmdNetPinBreakoutDialog : public cDialog
{
  Q_OBJECT
public:
  cCmdNetPinBreakoutDialog(cDrawWindow* parent, tNetBreakoutOptions* options,
                           std::function<bool(const QString&)> checkLabel);

  const cAnyPinDialog& Form() const { return form; }

public slots:
  void RadioChanged();
  void NumGridsChanged(const QString& text);
  void MinLengthCheckboxChanged(int state);
  void OkBtn();
  void CancelBtn();

private:
  cAnyPinDialog form;
  tNetBreakoutOptions* options;
  std::function<bool(const QString&)> checkLabel;
};

class cCmdNetPinBreakout : public cCommand
{
public:
  cCmdNetPinBreakout();
  // Puts Optimizing and the Pins layer back, and the wire bend and alignment when no
  // script took that over.
  ~cCmdNetPinBreakout() override;

  eCommandState Start() override;
  eCommandState WordParameter(const QString& text) override;
  eCommandState QuotedParameter(const QString& text) override;
  eCommandState AfterParameters() override;
  eCommandState Click(int32_t x, int32_t y, uint32_t flags) override;

  const tNetBreakoutOptions& GetOptions() const { return m_options; }
  // The dialog while it is open.
  cCmdNetPinBreakoutDialog* GetDialog() const { return m_dialog.get(); }

private:
  // A valid net name that combines with the command's net end; the checks report.
  bool CheckCustomLabel(const QString& label);
  void BreakoutAt(int32_t x, int32_t y);
  // The words the next NETBREAKOUT of the chain starts with.
  QStringList FollowUpWords() const;

  tNetBreakoutOptions m_options;
  bool m_showDialog = true;
  bool m_started = false;
  bool m_queued = false;
  bool m_pinsLayerHidden = false;
  int32_t m_grid = 0;
  bool m_xref = false;
  tPinBreakoutValues m_saved;
  std::unique_ptr<cNetEnd> m_netEnd;
  std::unique_ptr<cCmdNetPinBreakoutDialog> m_dialog;
};
