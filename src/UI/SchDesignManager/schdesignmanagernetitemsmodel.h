// The pieces of the nets chosen in the nets section: every wire, label and junction of
// their segments and every pin they connect, one row each, with the net it belongs to.
#pragma once

#include "UI/SchDesignManager/schdesignmanagerbasemodel.h"

class cSchDesignManagerNetItemsModel : public cSchDesignManagerBaseModel {
  Q_OBJECT
public:
  explicit cSchDesignManagerNetItemsModel(IDesignDocument* document = nullptr, QObject* parent = nullptr);
  ~cSchDesignManagerNetItemsModel() override;

  // The sheet is not used; a pin row without a net shows "--" for it.
  void FillPinRefRow(int row, oSheet* sheet, oPinRef* reference, oNet* net) override;
  void AddJunction(oJunction* junction) override;
  void AddLabel(oLabel* label) override;
  void AddPinRef(oSheet* sheet, oPinRef* reference, oNet* net) override;
  void AddWire(oWire* wire) override;
  void Populate(QItemSelectionModel* netSelection) override;
  ObjectTypeSet GetObjectTypes() const override;

  virtual void AppendNetWireRow(oWire* wire, oNet* net);
  virtual void FillNetWireRow(int row, oWire* wire, oNet* net);
  virtual void AppendNetLabelRow(oLabel* label, oNet* net);
  virtual void FillNetLabelRow(int row, oLabel* label, oNet* net);
  virtual void AppendNetJunctionRow(oJunction* junction, oNet* net);
  virtual void FillNetJunctionRow(int row, oJunction* junction, oNet* net);

private:
  // The common row of a wire, label or junction.
  void FillPieceRow(int row, oAny* piece, oNet* net);
};
