// The three lists of the components mode of the board design manager, a chain of
// master and details: the device sets, the devices of the chosen sets and the texts,
// contacts, vias and wires of the chosen devices.
#pragma once

#include "UI/BrdDesignManager/pcbitemlistmodel.h"
#include "UI/kelvobasemodel.h"

#include <functional>
#include <vector>

class PcbComponentSetsModel : public KelvoBaseModelClass {
  Q_OBJECT
public:
  PcbComponentSetsModel(IDesignDocument* document, QObject* parent);

  void UpdateHeaders() override;
  // The three fixed rows, whatever the selection.
  void Rebuild(QItemSelectionModel* master) override;
  ObjectTypeSet ShownTypes() const override { return {otNone}; }
  bool Accepts(oAny* object) override { return true; }
  void CollectSelection(QItemSelectionModel* selection) override {}
  // Every element lies in "<All Devices>".
  QItemSelection SelectionFor(oAny* object) override;
};

class PcbComponentSetModel : public KelvoBaseModelClass {
  Q_OBJECT
public:
  using DeviceSetFilter = std::function<bool(const oAny*)>;

  PcbComponentSetModel(IDesignDocument* document, QObject* parent, QItemSelectionModel* master);

  void UpdateHeaders() override;
  void Rebuild(QItemSelectionModel* master) override;
  ObjectTypeSet ShownTypes() const override { return {otDevice}; }
  // An element that one of the chosen device sets takes.
  bool Accepts(oAny* object) override;
  void CollectSelection(QItemSelectionModel* selection) override;
  QItemSelection SelectionFor(oAny* object) override;
  void AppendElementRow(oElement* element) override;
  void FillElementRow(int row, oElement* element) override;

private:
  std::vector<DeviceSetFilter> deviceSetFilters;
};

class PcbComponentItemsModel : public PcbItemListModel {
  Q_OBJECT
public:
  PcbComponentItemsModel(IDesignDocument* document, QObject* parent, QItemSelectionModel* master);

  void Rebuild(QItemSelectionModel* master) override;
  ObjectTypeSet ShownTypes() const override { return {otSmd, otPad, otWire, otText}; }
  void AppendContactRow(oContact* object) override;
  void AppendTextRow(oText* object) override;
  void FillContactRow(int row, oContact* object) override;
  void FillViaRow(int row, oVia* object) override;
  void FillWireRow(int row, oWire* object) override;
  void FillTextRow(int row, oText* object) override;

private:
  // The cells every kind shares; false without an owning element.
  bool FillCommonCells(int row, oAny* object, const QString& name, const QVariant& signal);
};
