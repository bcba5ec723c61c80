// BUS and BUSFROMSEL: draw a bus. Every wire goes onto the Busses layer with the bus
// wire width and into a segment of a bus through the bus connection rules; the name
// (a bus text, typed, braced for a predefined bus, taken from the bus clicked
// first or from the selected nets) is checked against its scope, and a bus ends with
// the bus dialog, which may label it.
#pragma once

#include "commands/d_drawline.h"

#include <QString>

#include <cstdint>
#include <memory>

class cCmdBusDialog;
class cEditorWindow;
class cMenuCommandPopup;
class cDrawWindow;
class oBus;
class oSegment;
class oSheet;

// The command popup of the window's BUS button, which lists the predefined buses;
// null without a window.
cMenuCommandPopup* FindBusCommandPopup(cEditorWindow* window);

class cCmdBus : public cCmdDrawLine
{
public:
  // fromSelection: BUSFROMSEL, which names the bus after the selected nets.
  explicit cCmdBus(int fromSelection = 0);
  // Commits the name of a bus under way, as when the command finishes.
  ~cCmdBus() override;

  eCommandState Start() override;
  eCommandState WordParameter(const QString& text) override;
  eCommandState QuotedParameter(const QString& text) override;
  eCommandState Click(int32_t x, int32_t y, uint32_t flags) override;
  eCommandState PlaceAttached(int32_t x, int32_t y, uint32_t flags, cRotation rotation) override;
  // Escape: a bus named by a word or the selection takes its own name for good.
  void DropInteraction() override;
  void Reset(bool first, bool discard) override;
  // A bus under way without its dialog gets the command's name, or goes when the name
  // cannot be applied.
  void Finish() override;
  // Bus wires: layer 92, the bus wire width, the drawing's wire style and bend style.
  void UpdateTempWire(bool reset) override;

  // Shows the bus dialog for the command's name and answers the command's state.
  eCommandState ShowBusDialog(cDrawWindow* parent);
  // Tells whether a bus lies at the point and whether the command's name fits it,
  // taking the bus's name when the command has none or adopt is set; false after the
  // error when the two names cannot be connected.
  bool CheckBusAtPoint(int32_t x, int32_t y, bool adopt);

  int GetMode() const { return m_fromSelection ? 1 : 0; }
  const QString& GetBusName() const { return m_busName; }
  void SetBusName(const QString& name) { m_busName = name; }
  oBus* GetBus() const { return m_bus; }
  oSegment* GetSegment() const { return m_segment; }
  cCmdBusDialog* GetDialog() const { return m_dialog.get(); }
  bool IsNameFromSelection() const { return m_nameFromSelection; }
  // The dialog was asked for with "?": it only manages the predefined buses.
  bool IsDialogByQuestionMark() const { return m_dialogByQuestionMark; }

  // The words that are options, not bus alias names; closed by a null pointer and
  // shared with the command's popup.
  static const char* const OptionKeywords[];

private:
  oSheet* GetSheet() const;
  // The word in braces: {ALIAS} takes a predefined bus, {ALIAS=bus text} defines one.
  eCommandState BracedWord(const QString& text);
  // The nets of the selected net wires, in the order of the sheet's nets.
  QString CollectSelectedNetNames() const;
  // Whether the bus goes on after a wire that ended at the point.
  bool GoesOnAt(int32_t x, int32_t y) const;
  // Takes the step of the last wire back: nets that are no members touch the bus.
  eCommandState UndoBusStep();
  // The bus is over; the next click starts another of the same name.
  eCommandState EndBus();
  // Queues LABEL for the current segment at the last click.
  void QueueLabel();
  void CommitName();

  std::unique_ptr<cCmdBusDialog> m_dialog;
  QString m_busName;
  oBus* m_bus = nullptr;
  oSegment* m_segment = nullptr;
  bool m_fromSelection = false;
  bool m_nameGiven = false;
  bool m_nameFixed = false;
  bool m_nameCommitted = false;
  bool m_nameFromSelection = false;
  bool m_firstPickDone = false;
  bool m_dialogByQuestionMark = false;
  int32_t m_lastX = 0;
  int32_t m_lastY = 0;
};
