// For AUTO BGA runs: the generated ball-grid board with its BGA declared, and the copper
// a board's signals hold.
#pragma once

#include "model/o_board.h"
#include "model/o_list.h"
#include "model/o_signal.h"
#include "model/o_wire.h"

#include "bga_board.h"

#include <QRegularExpression>
#include <QString>

// The generated BGA board with U1 declared a BGA by its attribute holding the settings.
inline QString DeclaredBgaBoardText(const tBgaBoardShape& shape, const QString& settings)
{
  QString text = MakeBgaBoardText(shape);
  const QRegularExpression u1(QStringLiteral("(<element name=\"U1\"[^>]*)/>\n"));
  text.replace(u1, QStringLiteral("\\1>\n<attribute name=\"BGA\" value=\"%1\" x=\"0\" y=\"0\" size=\"1\" "
                                  "layer=\"27\" display=\"off\"/>\n</element>\n")
                       .arg(settings));
  return text;
}

struct tBoardCopper {
  // Wires on copper layers; airwires are counted apart.
  int wires = 0;
  int vias = 0;
  int airwires = 0;
};

inline tBoardCopper CountBoardCopper(oBoard& board)
{
  tBoardCopper copper;
  ForEachObject(board.GetSignals(), [&](oAny* object) {
    if (const oSignal* signal = object->ToSignal())
      for (cObjectListIterator it(const_cast<cObjectList&>(signal->GetChildren())); oAny* child = it.Current();
           it.Next()) {
        if (const oWire* wire = child->ToWire()) {
          copper.airwires += wire->IsAirWire();
          copper.wires += !wire->IsAirWire() && wire->GetLayer() >= 1 && wire->GetLayer() <= 16;
        }
        copper.vias += child->ToVia() != nullptr;
      }
  });
  return copper;
}
