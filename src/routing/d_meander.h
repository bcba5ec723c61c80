// MEANDER: replace a part of a wire with a meander, and the meander object that the
// command carries with the mouse.
#pragma once

#include "commands/commands.h"
#include "geometry/primitiv.h"
#include "model/o_wire.h"

#include <QPointer>
#include <QString>

#include <cstdint>

class cDrawWindow;

// A straight stretch of one wire, or of the two parallel wires of a differential pair,
// laid out as quarter arcs and straights that add the length the signal lacks. The
// pieces are regenerated on every call into one embedded wire.
class oMeander : public oWire
{
public:
  // Length one quarter arc of radius 1 saves against the right-angled corner.
  static constexpr double K = 0.42920367320510344;
  static constexpr double K2 = 0.8584073464102069;

  explicit oMeander(oAny* owner = nullptr);
  ~oMeander() override;
  oAny* Duplicate() const override { return new oMeander(*this); }

  void Draw(AnyPlotDevice& device, const cDrawingSettings* settings, const cTransformation& transformation) override;
  cBox GetBoundingBox() const override;
  void MoveTo(tPoint point);
  // How the command framework moves a carried object with the mouse.
  void DragTo(int32_t x, int32_t y, int) override { MoveTo(tPoint(x, y)); }

  void Init(oWire* selected, oWire* partner, tPoint click, int32_t target, int32_t length1, int32_t length2);
  void SetTarget(int32_t t);
  tPoint ProjectPoint(tPoint p, bool init);
  // The first piece of the wire, or null when it is neither of the meander's wires.
  oWire* Begin(oWire* wire);
  oWire* Next();
  void Reset();
  // The status text that Draw gives the draw window, for the pieces as they are now.
  QString StatusText();

  oWire* w1 = nullptr;
  oWire* w2 = nullptr;
  bool noTarget = false;
  int32_t target = 0;
  int32_t length1 = 0, length2 = 0;
  int32_t rest1 = 0, rest2 = 0;
  int32_t extraLength = 0;
  int32_t needDifference = 0;
  oWire* current = nullptr;
  oWire piece;
  tPoint regionStart, regionEnd;
  bool oneSided = false;
  int32_t pairDist = 0;
  int32_t regionDirectionX = 0, regionDirectionY = 0;
  int32_t regionLength = 0;
  int32_t lengthAdjust = 0;
  double axisCos = 0, axisSin = 0;
  tPoint cursor;
  int32_t amplitude = 0;
  int32_t minAmplitude = 0;
  int32_t maxAmplitude = 0;
  int32_t side = 0;
  int32_t halfPitch = 0;
  int32_t offset = 0;
  int32_t innerPeriods = 0;
  int32_t periods = 0;
  int32_t pieceCount = 0;
  double straightLength = 0;
  bool reversed = false;
  bool w1Reversed = false;
  int32_t pieceIndex = -1;

private:
  // The largest amplitude whose loops keep clear of other signals' copper, worked out
  // once for each place of the mouse; below the smallest amplitude the loops are left
  // out and the wire stays straight. The pieces of the two wires of a pair do not count
  // against each other (they are made concentric), nor do the wires they replace.
  int32_t ClearCeiling();
  bool PiecesKeepClear();
  bool PieceViolates(const oWire& candidate) const;
  void ForgetClearance() { clearKnown = false; }

  // Where Draw last showed the status, for Reset to clear.
  QPointer<cDrawWindow> infoWindow;
  bool clearKnown = false;
  bool measuring = false;
  int32_t clearCeiling = INT32_MAX;
  int32_t trialCeiling = INT32_MAX;
};

// MEANDER: the first click selects a straight wire of a signal (with the parallel wire
// of a differential pair's partner) and where the meander starts, the meander follows
// the mouse, and the second click puts its pieces in place of the wires.
class cCmdMeander : public cCommand
{
  Q_OBJECT
public:
  cCmdMeander();
  ~cCmdMeander() override;
  eCommandState Start() override;
  eCommandState WordParameter(const QString& word) override;
  eCommandState Click(int32_t x, int32_t y, uint32_t flags) override;
  // The placing click: the framework has moved the meander to the point.
  eCommandState PlaceAttached(int32_t x, int32_t y, uint32_t flags, cRotation rotation) override;
  eCommandState RightClick(int32_t x, int32_t y, uint32_t flags) override;
  void Suspend(bool takesCanvas) override;
  void Resume() override;
  void LayerChanged() override;

  // A nested command starts (suspended) or has ended; keepDisplay: it takes the canvas.
  void SuspendChanged(bool suspended, bool keepDisplay);
  void SetupMeander(tPoint point, uint32_t flags);
  void MarkSelected();

  // 0: match the longer signal of a pair.
  int32_t target = 0;
  oMeander* meander = nullptr;
  oWire* selectedWire = nullptr;
  oWire* partnerWire = nullptr;
  // Set exactly while a meander is being placed.
  oAny* pickedObject = nullptr;

private:
  void SetMarks(bool on);
  void SelectingPrompt();
  // Whether the nested command that suspended this one took the canvas.
  bool suspendedKeepingDisplay = false;
};
