// PINTOBUS: connects the pins of schematic parts to the selected buses. Every pin
// whose name is a member net of a selected bus and which faces that bus gets a short
// net stub to the bus with a label; ordinary NET, LABEL and CHANGE commands draw them as
// one undo step.
#pragma once

#include "commands/commands.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <cstdint>
#include <vector>

class oInstance;
class oWire;

// The stubs of the pins of one or more parts, in pin order.
struct tPinStubs {
  // The pin, P1 and P2, three per stub.
  QVector<tPoint> stubPoints;
  QStringList names;
  QStringList rotations;
  // At P1.
  QVector<tPoint> labelPoints;
  QVector<QStringList> alignments;

  void Clear();
};

class cCmdPinToBus : public cCommand
{
public:
  cCmdPinToBus();

  eCommandState Start() override;
  eCommandState WordParameter(const QString& text) override;
  eCommandState Click(int32_t x, int32_t y, uint32_t flags) override;
  // Escape, and the cancel the script ends with: the options the run turned off come
  // back.
  void DropInteraction() override;

  // Adds the stubs of the instance's pins towards the bus wires (the bus name of each
  // given alongside); answers how many it added. Pins that have a net already go to
  // skipped.
  static int ComputePinStubs(const oInstance* instance, const std::vector<oWire*>& busWires, int32_t grid,
                             const cDrawWindow* window, tPinStubs& stubs, QStringList& skipped);
  // Whether the run's Optimizing and AUTO_END_NET are still to be put back.
  static bool HasSavedOptions();

private:
  eCommandState Connect(oAny* object);
  void QueueScript();

  oAny* m_picked = nullptr;
  std::vector<oInstance*> m_instances;
  std::vector<oWire*> m_busWires;
  int32_t m_grid = 0;
  tPinStubs m_stubs;
  int m_savedBend = 0;
  int m_savedAlign = 0;
  bool m_savedXref = false;
  bool m_savedGroupDefault = true;
};
