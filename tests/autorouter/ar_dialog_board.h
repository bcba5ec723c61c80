// A board editor for the autorouter's setup dialogs: a drawing that has only the given
// signal layers, all of them used and active in its layer table, in the grid unit given,
// with elements of SMD (or through-hole) pads and signals that reach them.
#pragma once

#include "Document/DocumentManager.h"
#include "autorouter/arparams.h"
#include "editor/editorwindow.h"
#include "geometry/units.h"
#include "model/dflayers.h"
#include "model/o_board.h"
#include "model/o_connec.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_grid.h"
#include "model/o_librar.h"
#include "model/o_signal.h"

#include "../model/library_objects.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

class cArDialogBoard
{
public:
  explicit cArDialogBoard(const std::vector<int>& layers, int unit = unitMm) : window(wkBoard)
  {
    drawing = new oDrawing;
    for (int layer : layers) {
      const QByteArray name = layer == 1 ? QByteArray("Top")
                              : layer == 16 ? QByteArray("Bottom")
                                            : QByteArray("Route") + QByteArray::number(layer);
      drawing->AddDefaultLayer(layer, name.constData(), true, 1, 4);
    }
    drawing->GetGrid().Set(1, 1, unit, unit, 0.1, unit, unit);
    drawing->SetName(QStringLiteral("/nonexistent/setup.brd"));
    drawing->SetBoard(new oBoard(drawing));
    cLayerInfo& table = drawing->GetSettings().GetLayerInfo();
    for (int layer = 1; layer <= 16; ++layer)
      table.flags[layer] = 0;
    for (int layer : layers)
      table.flags[layer] = 0x0F;
    document = cDocumentManager::Instance().CreateDocument(drawing, cDocumentManager::Instance().FindTypeById("board"));
    window.SetDocument(document);
  }

  oBoard* Board() const { return drawing->GetBoard(); }
  tArPassList& Passes() { return Board()->GetAutorouterParams().Passes(); }

  // An element with that many SMD pads "P1", "P2", ... (through-hole pads with smd false).
  oElement* AddElement(const QString& name, int pads, bool smd = true)
  {
    oPackage* package = LibraryObjects::AddPackage(library, QStringLiteral("PKG_%1").arg(name));
    for (int i = 0; i < pads; ++i) {
      const QString pad = QStringLiteral("P%1").arg(i + 1);
      if (smd)
        LibraryObjects::AddSmd(*package, pad, i * 100000, 0);
      else
        LibraryObjects::AddPad(*package, pad, i * 100000, 0);
    }
    auto* element = new oElement(Board());
    element->SetName(name);
    element->ApplyPackage(package);
    Board()->Insert(element);
    return element;
  }

  // A signal with contact references "element.pad".
  oSignal* AddSignal(const QString& name, const QStringList& contacts)
  {
    auto* signal = new oSignal(Board());
    signal->SetName(name);
    Board()->Insert(signal);
    for (const QString& contact : contacts) {
      const QStringList parts = contact.split(QLatin1Char('.'));
      oElement* element = Board()->FindElement(parts[0]);
      auto* reference = new oContactRef(signal);
      reference->Set(element, element->GetPlacedPackage()->FindContact(parts[1]));
      signal->Insert(reference);
    }
    return signal;
  }

  // The library outlives the board whose elements refer to its packages.
  oLibrary library;
  oDrawing* drawing;
  ManagedRef document;
  cEditorWindow window;
};
