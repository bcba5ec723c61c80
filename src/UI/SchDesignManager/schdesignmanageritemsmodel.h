// The items of the gate and module instances chosen in the parts section: the
// attributes of each gate instance, every pin of its gate with the net it connects to,
// and every port of each module instance with its net on the instance's sheet.
#pragma once

#include "UI/SchDesignManager/schdesignmanagerbasemodel.h"

class cSchDesignManagerItemsModel : public cSchDesignManagerBaseModel {
  Q_OBJECT
public:
  explicit cSchDesignManagerItemsModel(IDesignDocument* document = nullptr, QObject* parent = nullptr);
  ~cSchDesignManagerItemsModel() override;

  void FillAttributeRow(int row, oAttribute* attribute) override;
  void FillPinRefRow(int row, oSheet* sheet, oPinRef* reference, oNet* unused) override;
  void FillPinRow(int row, oAny* sheet, oPin* pin, oAny* instance) override;
  void FillPortRefRow(int row, oSheet* sheet, oPortRef* reference, oAny* unused) override;
  void FillPortRow(int row, oAny* sheet, oPort* port, oAny* instance) override;
  // Reserved attribute names get no row.
  void AddAttribute(oAttribute* attribute) override;
  void AddPinRef(oSheet* sheet, oPinRef* reference, oNet* unused) override;
  void AddPin(oAny* sheet, oPin* pin, oAny* instance) override;
  void AddPortRef(oSheet* sheet, oPortRef* reference, oAny* unused) override;
  void AddPort(oAny* sheet, oPort* port, oAny* instance) override;
  void Populate(QItemSelectionModel* partSelection) override;
  ObjectTypeSet GetObjectTypes() const override;

private:
  void AddInstanceItems(oInstance* instance);
  void AddModInstItems(oModInst* instance);
  // Type, name, parent, value and net of a pin or port row, with its three roles.
  void FillConnectionRow(int row, oAny* sheet, oAny* object, oAny* parent, const oAny* reference);
};
