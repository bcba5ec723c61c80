// The bend: what a line-drawing command makes of its template wire, from the last fixed
// point to the cursor, by the current bend style: up to three pieces (to a corner, the
// rounded or cut corner, on to the cursor), one arc from a typed curve, radius or
// centre, or the rounded corner between two existing wires (MITER). The auto bend of
// the wire, net, bus and line commands also switches its style as the cursor moves
// round the start point. Neither is ever stored.
#pragma once

#include "model/o_any.h"
#include "model/o_wire.h"

class cDrawingSettings;

class oBend : public oAnyPseudo
{
public:
  explicit oBend(oAny* owner = nullptr) : oAnyPseudo(owner) {}
  oBend(const oBend&) = delete;
  oBend& operator=(const oBend&) = delete;

  KELVO_OBJECT_CAST(Bend)

  // Forgets the tangent and every pending value.
  void Clear();
  // A new segment of the wire, line, net, bus or split command.
  void Attach(oWire* aTemplate, oWire* aFollowOn, int aStyle, bool reset);
  // The ARC command's wire: one arc of its curve.
  void AttachArc(oWire* wire);
  // MITER: the corner where two wires meet; false when their lines do not meet beyond
  // the corner ends.
  bool AttachCorner(oWire* a, oWire* b);
  // "+90" or "-90": a curve in degrees; "@+5": a radius in the drawing's unit.
  bool ParseCurveOption(const QString& text);
  void SetCentre(int32_t x, int32_t y);
  // A right click turns the typed arc the other way; false when there is none, or for
  // Ctrl while the old right-click behaviour is off.
  bool FlipCurve(int modifiers);

  // A typed curve, radius or radius point, taken out before a reset and put back after
  // it, so that it holds for the following segments of a chain.
  struct tPending {
    int mode = 0;
    double curve = 0;
    double radius = 0;
    int centreSign = 0;
    tPoint centre;
  };
  tPending GetPending() const;
  void RestorePending(const tPending& pending);

  // The pieces one by one in the work wire, which the next call overwrites (callers
  // duplicate what they keep); then the follow-on wire; null at the end.
  oWire* FirstPiece();
  oWire* NextPiece();
  void ComputeBend(tPoint p1, tPoint p2);
  // With apply, remembers the direction and layer at the path's end (so that a tangent
  // arc continues from it) and answers the layer; without, forgets the direction.
  int FinishPath(bool apply);

  // The style the automatic rule would pick; nothing in a plain bend.
  virtual void UpdateStyle() {}

  // The wire from the last fixed point to the cursor that the pieces are made from.
  oWire* GetMainWire() const { return templateWire; }
  int GetStyle() const { return style; }
  int GetPendingMode() const { return pendingMode; }
  double GetPendingCurve() const { return pendingCurve; }
  double GetPendingRadius() const { return pendingRadius; }
  int GetPendingCentreSign() const { return pendingCentreSign; }
  double GetCurve() const { return curve; }
  int32_t GetMiterRadius() const { return miterRadius; }
  tPoint GetCorner() const { return corner; }

  // ---- oAny ----
  void Draw(AnyPlotDevice& device, const cDrawingSettings* settings, const cTransformation& transformation) override;
  cBox GetBoundingBox() const override;
  int32_t SetSecondPoint(int32_t x, int32_t y) override;
  // Carried by a line command: the cursor end follows the mouse.
  void DragTo(int32_t x, int32_t y, int) override { SetSecondPoint(x, y); }
  QString GetTypeName() const override { return QStringLiteral("Bend"); }

protected:
  oWire* GetTemplate() const { return templateWire; }

  int style = 255;

private:
  enum ePieceState : int { psFirst = 0, psSecond = 1, psThird = 2, psFollowOn = 9, psDone = 99 };

  void TakePending();
  void TakeMiterSettings();
  // Style 7: the direction of the one wire that leaves the start point, unless several do.
  void SearchTangent();
  // The work wire as a piece from a to b: an arc about the corner centre, or straight.
  oWire* MakePiece(tPoint a, tPoint b, bool arc);

  int pieceState = psDone;
  tPoint p1, p2, corner, t1, t2, centre;
  int32_t miterRadius = 0;
  bool straightMiter = false;
  tPoint tangent, lastTangent;
  int turn = 2;
  bool tangentSearched = false;
  int mode = 0;
  double curve = 0;
  double radius = 0;
  tPoint arcCentre;
  int centreSign = 0;
  int pendingMode = 0;
  double pendingCurve = 0;
  double pendingRadius = 0;
  int pendingCentreSign = 0;
  tPoint pendingCentre;
  oWire work;
  oWire* templateWire = nullptr;
  oWire* followOn = nullptr;
  int lastLayer = 0;
};

class oAutoBend : public oBend
{
public:
  explicit oAutoBend(oAny* owner = nullptr) : oBend(owner) {}

  // 0 and 4, 1 and 3 change places.
  void ToggleStyle();
  // A new style goes to the drawing's settings too; the cursor's place is remembered.
  void SetStyle(int aStyle, int32_t dx, int32_t dy, int sector);
  // Follows the cursor round the start point: crossing an axis or a diagonal switches
  // between the two styles of a pair.
  void UpdateStyle() override;

private:
  int previousSector = 0;
  int32_t previousDx = 0;
  int32_t previousDy = 0;
};
