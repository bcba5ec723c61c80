// NET: draw an electrical connection. Every wire goes onto the Nets layer with the net
// wire width; the net being drawn keeps its identity from click to click, so that each
// point joins, names or merges the right net. A wire that meets something ends the net
// by itself (Option.AutoEndNet), a wire ending on a bus picks its member name there, and
// the cursor snaps to pin ends near it.
#pragma once

#include "commands/d_drawline.h"

#include <QMenu>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

class cEditorWindow;
class cNetEnd;
class oBus;
class oDrawing;
class oCircle;
class oSheet;

// The sheet a schematic window shows, made the edited one when the window was never told
// of a sheet (it shows the first then, as a window run from the command line does); null
// outside schematics.
oSheet* EditShownSheet(cEditorWindow* window, oDrawing* drawing);

// The member names of one bus to choose from: plain members directly, ranged members as
// submenus of their nets, the nets of a single member as the menu itself.
class cMenuNet : public QMenu
{
  Q_OBJECT
public:
  // A bus name that does not parse is reported at once and leaves the menu invalid.
  explicit cMenuNet(const oBus* bus, QWidget* parent = nullptr);

  bool IsValid() const { return m_valid; }
  // Shows the menu at the point and waits; false when it is invalid or nothing was
  // chosen.
  bool Execute(const QPoint& position);
  // The chosen member's net name.
  QString GetChosen() const { return m_chosen; }

private:
  QString m_busName;
  bool m_valid = true;
  QString m_chosen;
};

class cCmdNet : public cCmdDrawLine
{
public:
  cCmdNet();
  ~cCmdNet() override;

  eCommandState Start() override;
  eCommandState AfterParameters() override;
  eCommandState QuotedParameter(const QString& text) override;
  eCommandState WordParameter(const QString& text) override;
  eCommandState Click(int32_t x, int32_t y, uint32_t flags) override;
  eCommandState PlaceAttached(int32_t x, int32_t y, uint32_t flags, cRotation rotation) override;
  eCommandState Release(int32_t x, int32_t y, uint32_t flags, cRotation rotation, int button) override;
  void Reset(bool first, bool discard) override;
  void SnapHookMove(int32_t rawX, int32_t rawY, int32_t snappedX, int32_t snappedY, uint32_t modifiers) override;
  void SnapHookAttached(int32_t rawX, int32_t rawY, int32_t snappedX, int32_t snappedY, uint32_t modifiers) override;
  // Net wires: layer 91, the net wire width, the drawing's wire style and bend style.
  void UpdateTempWire(bool reset) override;

  const cNetEnd* GetNetEnd() const { return m_netEnd.get(); }
  const oCircle* GetSnapMarker() const { return m_marker.get(); }
  // The drawing's net class before the net being drawn changed it; -1 when none.
  int GetSavedNetClass() const { return m_savedClass; }

private:
  oSheet* GetSheet() const;
  // Describes what lies at the point and takes it into the net; false when refused.
  bool JoinPoint(int32_t x, int32_t y);
  // Pins and ports of the finished net join what lies at them; the step goes back when
  // they cannot.
  eCommandState EndNet();
  // Forgets the net: a new one starts at the next click.
  void ResetNet();
  // The sheet's net of the name the description holds, shown highlighted.
  void HighlightNet();
  void SnapToPin(int32_t rawX, int32_t rawY, int32_t snappedX, int32_t snappedY);
  // The entries that hand NET BREAKOUT with its words over to NETBREAKOUT.
  void HandOverBreakout(bool withPoint, int32_t x, int32_t y, uint32_t flags);

  std::unique_ptr<cNetEnd> m_netEnd;
  std::unique_ptr<oCircle> m_marker;
  int m_savedClass = -1;
  bool m_plainEnd = true;
  oBus* m_bus = nullptr;
  QString m_member;
  bool m_breakout = false;
  QStringList m_breakoutWords;
};
