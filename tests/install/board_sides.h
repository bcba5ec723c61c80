// What each side of a board carries, for the tests of its manufacturing files: a side
// without parts has an empty placement list, and a side none of whose lands takes paste
// an empty paste file, which the Gerber writer leaves without an aperture.
#pragma once

#include "file_contents.h"
#include "model/drawfile.h"
#include "model/o_board.h"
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
