// PINBREAKOUT: gives the unconnected pins of a clicked or named gate (or of all selected
// gates) straight net stubs with labels in one undo step. Also what it shares with
// NETBREAKOUT: the label formats, the stub layout for each pin direction, the refusal
// of stubs that would land on nets and the script of ordinary NET, LABEL, CHANGE and SET
// commands that draws them.
#pragma once

#include "commands/commands.h"
#include "dialogs/u_dialog.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class QWidget;
class cCommandScriptBuilder;
class cDrawWindow;
class oDrawing;
class oInstance;
class oPin;
class oSheet;

// ---------------------------------------------------------------------------------
// What both pin breakouts share

// The label formats, compared by their texts.
extern const char* const PinBreakoutUnique;
extern const char* const PinBreakoutPinNames;
extern const char* const PinBreakoutDefault;
extern const char* const PinBreakoutNone;
// What the gate's context menu asks PINBREAKOUT for besides a format: the dialog.
extern const char* const PinBreakoutSelectPins;
// The four formats, in the order the dialog lists them and format numbers count them.
QStringList PinBreakoutFormats();

// The label format the object context menu chose for the next PINBREAKOUT: empty,
// PinBreakoutSelectPins or one of the formats. Every PINBREAKOUT empties it as it ends.
extern QString PinBreakoutFormat;

// The net name a stub of the pin gets in the format: the part and (for devices of
// more than one gate) gate and pin joined by "_", the pin name, no name for the
// default and none formats, and any other format text itself.
QString PinBreakoutNetName(const QString& format, const oInstance* instance, const oPin* pin);
// The text the stub is made long enough for: the net name, "N$100" where the NET
// command names the net.
QString PinBreakoutMeasuredText(const QString& format, const QString& netName);
// Whether the format places labels.
bool PinBreakoutHasLabels(const QString& format);

// The stubs of one breakout, kept in step: two wire points per stub (the pin, the far
// end); a net name per stub when the format names them; per label its rotation word,
// its alignment words and its point.
struct tPinBreakoutLists {
  QVector<tPoint> wirePoints;
  QStringList names;
  QStringList rotations;
  QVector<QStringList> alignments;
  QVector<tPoint> labelPoints;

  void Clear();
  bool IsEmpty() const { return wirePoints.isEmpty(); }
};

// Stub length in grid steps for a label of the width: 2 with the cross-reference flag
// (the label sits at the end), else room for the label and two steps.
int PinBreakoutStubLength(int32_t labelWidth, int32_t grid, bool xref);
// Appends the stub of a pin at the point whose placed direction is the angle (in
// 4096ths of a turn) and, with a label, the label's rotation, alignment and point.
// False, and nothing appended, for a direction that is no multiple of a quarter turn:
// such a pin has no side to leave from.
bool ComputeBreakoutGeometry(tPoint pin, int angle, int length, int32_t grid, bool xref, bool withLabel,
                             tPinBreakoutLists& lists);
// Whether none of the wire points lies on a net of the sheet (a bus there is fine).
bool ArePinBreakoutPointsFree(const tPinBreakoutLists& lists, const oSheet* sheet);
// Queues at the front of the window's queue, in one undo step of the description, one
// NET for all stubs and one LABEL for all labels with a CHANGE of alignment per label;
// after the step the saved wire bend and text alignment come back, then the tail adds
// what the command needs to follow.
void QueuePinBreakoutScript(oDrawing* drawing, CommandQueue* queue, const tPinBreakoutLists& lists,
                            const QString& description, int savedBend, int savedAlign,
                            const std::function<void(cCommandScriptBuilder&)>& tail);

// The values a breakout switches for its work: Option.Optimizing in the settings
// store, the drawing's wire bend (straight) and text alignment (bottom left).
struct tPinBreakoutValues {
  bool optimizing = true;
  int wireBend = 0;
  int textAlign = 0;

  // Saves the present values and sets the breakout's.
  void SaveAndSet(oDrawing* drawing);
  // Writes the saved Optimizing back.
  void RestoreOptimizing() const;
  // Puts back the saved wire bend and alignment.
  void RestoreDrawing(oDrawing* drawing) const;
};

// ---------------------------------------------------------------------------------
// PINBREAKOUT's pin chooser

class cPinbreakoutDialog
{
public:
  void SetupUi(QWidget* dialog, QVBoxLayout* layout);

  QTreeWidget* tree_avail = nullptr;
  QPushButton* btn_availAdd1 = nullptr;
  QPushButton* btn_availRemove1 = nullptr;
  QPushButton* btn_availAddAll = nullptr;
  QPushButton* btn_availRemoveAll = nullptr;
  QTreeWidget* tree_included = nullptr;
  QLabel* lbl_name_2 = nullptr;
  QComboBox* drop_labelType = nullptr;
  QPushButton* btn_ok = nullptr;
  QPushButton* btn_cancel = nullptr;
};

// The unconnected pins of one gate on the left, the ones to break out on the right,
// and the label format below.
class cCmdPinBreakoutDialog : public cDialog
{
  Q_OBJECT
public:
  // Lists the pins of the instance that have no net on the window's sheet.
  cCmdPinBreakoutDialog(cDrawWindow* parent, const oInstance* instance);

  // The Selected Pins from top to bottom.
  QStringList GetSelectedPins() const;
  QStringList GetAvailablePins() const;
  const cPinbreakoutDialog& Form() const { return form; }

public slots:
  void AddObjects();
  void RemoveObjects();
  void AddAllObjects();
  void RemoveAllObjects();
  void LabelTypeChanged(int index);
  void OkBtn();
  void CancelBtn();

private:
  cPinbreakoutDialog form;
};

// ---------------------------------------------------------------------------------
// PINBREAKOUT

class cCmdPinBreakout : public cCommand
{
public:
  cCmdPinBreakout();
  // The context menu's format holds for one command only.
  ~cCmdPinBreakout() override;

  eCommandState Start() override;
  eCommandState WordParameter(const QString& text) override;
  eCommandState Click(int32_t x, int32_t y, uint32_t flags) override;

  // In the order of the stubs: every name that a net of the sheet already has, once
  // per stub that carries it; then every name that more than one stub carries, once.
  static QStringList FindDuplicateNames(const QStringList& names, const oSheet* sheet);

private:
  eCommandState ClickInstance(oInstance* instance);
  // Breaks out the pins of the instances that pass the pin filter in the format of
  // PinBreakoutFormat.
  void Breakout();
  // Adds the stubs of the instance's unconnected pins to the lists.
  void LayOut(const oInstance* instance, const QString& format, bool xref, tPinBreakoutLists& lists);

  oInstance* m_chosen = nullptr;
  std::vector<oInstance*> m_instances;
  QStringList m_filter;
  int32_t m_grid = 0;
  std::unique_ptr<cCmdPinBreakoutDialog> m_dialog;
};
