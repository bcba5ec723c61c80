// What the board design manager's two lists of items share, the items of the chosen
// devices and the items of the chosen signals: nine columns (type, device, name,
// signal, layer, size, position, angle and length) and a row for every contact or
// contact reference, via and wire of the chosen objects that lies on a shown layer.
#pragma once

#include "UI/kelvobasemodel.h"

class PcbItemListModel : public KelvoBaseModelClass {
  Q_OBJECT
public:
  // The header texts are translated in the context; the column hides while all its
  // cells agree.
  PcbItemListModel(IDesignDocument* document, QObject* parent, const char* context, int autoHideColumn);

  // The type sorts by its tool tip, the next four columns by their texts.
  void UpdateHeaders() override;
  void AppendViaRow(oVia* object) override;
  void AppendWireRow(oWire* object) override;

protected:
  // Every column of an item row but the length, which stays empty for the filler.
  void FillItemCells(int row, oAny* object, const QString& device, const QString& name, const QVariant& signal);
  // Columns 0 to 4 left, 5 to 8 right; the end of every fill of an item row.
  void AlignItemColumns(int row);
  // The rows of the list's contacts and contact references, then its vias, then its
  // wires, each kind in the list's order.
  void AppendCopperRows(const cObjectList& children);

private:
  const char* context;
  int autoHideColumn;
};
