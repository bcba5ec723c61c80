// The board and schematic of one design as a project pair, and the events that design
// objects send up their owner chain to it.
#pragma once

#include <QString>

class oAny;

// Event types handled by the project.
enum : int {
  peReevaluateLink = 1,
  peDrawingDestroyed = 3,
  peBoardAttributeChanged = 4,
  pePartAttributeChanged = 21,
  peResumeAnnotation = 35,
  peSuspendAnnotation = 38,
};

class cProjectEvent
{
public:
  explicit cProjectEvent(int type, oAny* object = nullptr) : type(type), object(object) {}

  int type;
  oAny* object;
  QString text1;
  QString text2;
  QString text3;
};
