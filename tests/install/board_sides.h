// What each side of a board carries, for the tests of its manufacturing files: a side
// without parts has an empty placement list, and a side none of whose lands takes paste
// an empty paste file, which the Gerber writer leaves without an aperture; a board
// without plated slots an empty plated route file, one without non-plated holes an
// empty non-plated drill file.
#pragma once

#include "cam_ui/processor/drillcollector.h"
#include "file_contents.h"
#include "model/drawfile.h"
#include "model/o_board.h"
#include "model/o_boardshape.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_macro.h"
#include "model/o_smd.h"

#include <QFileInfo>
#include <QString>

#include <memory>

struct tBoardSides {
  bool partsBelow = false;
  bool pasteAbove = false;
  bool pasteBelow = false;
  int platedSlots = 0;
  // Vias and pads; holes.
  int platedHoles = 0;
  int nonPlatedHoles = 0;
  bool readable = false;
};

inline tBoardSides SidesOfBoard(const QString& path)
{
  tBoardSides sides;
  QString report;
  const std::unique_ptr<oDrawing> drawing(
      LoadDrawingFromXml(QFileInfo(path).fileName(), QString::fromUtf8(ReadFileBytes(path)), &report));
  if (!drawing || !drawing->GetBoard())
    return sides;
  sides.readable = true;
  sides.platedSlots = int(drawing->GetBoard()->GetBoardShape()->GetPlatedSlots().size());
  for (const tDrillGroup& group : cDrillCollector(drawing.get()).GetDrillGroups(-1, {VIA, PTH, NPTH}, 255, 255))
    for (const tDrill& drill : group)
      ++(drill.type == NPTH ? sides.nonPlatedHoles : sides.platedHoles);
  ForEachObject(drawing->GetBoard()->GetElements(), [&](oAny* object) {
    const oElement* element = object->ToElement();
    if (!element || !element->GetPackage())
      return;
    const bool mirrored = element->GetRotation().IsMirrored();
    sides.partsBelow |= mirrored;
    for (cObjectList* list : element->GetPackage()->GetChildLists())
      ForEachObject(*list, [&](oAny* child) {
        const oSmd* smd = dynamic_cast<const oSmd*>(child);
        if (!smd || !smd->GetCream())
          return;
        // A land of the top layer is on the bottom of a mirrored element.
        ((smd->GetLayer() == 1) != mirrored ? sides.pasteAbove : sides.pasteBelow) = true;
      });
  });
  return sides;
}
