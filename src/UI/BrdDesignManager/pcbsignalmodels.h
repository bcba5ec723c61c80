// The three lists of the signals mode of the board design manager: the board's net
// classes, the signals of the chosen classes and the copper items of the chosen
// signals.
#pragma once

#include "UI/BrdDesignManager/pcbitemlistmodel.h"
#include "UI/kelvobasemodel.h"

#include <array>

class cNetClass;

class PcbNetClassCollectionModel : public KelvoBaseModelClass {
  Q_OBJECT
public:
  PcbNetClassCollectionModel(IDesignDocument* document, QObject* parent);

  void UpdateHeaders() override;
  void Rebuild(QItemSelectionModel* master) override;
  // The rows of a signal's class.
  QItemSelection SelectionFor(oAny* object) override;
  ObjectTypeSet ShownTypes() const override { return {otNone}; }
  void ApplyNetClassesUpdate(const std::vector<int>& added, const std::vector<int>& removed,
                             const std::vector<int>& changed) override;
  void FillNetClassRow(const cNetClass* netClass, int row, int index);

private:
  void AppendNetClassRow(int index);
};

class PcbNetClassModel : public KelvoBaseModelClass {
  Q_OBJECT
public:
  // The class numbers the list can choose; a signal of a higher class is never listed.
  static constexpr int ClassTableSize = 16;

  PcbNetClassModel(IDesignDocument* document, QObject* parent, QItemSelectionModel* master);

  void UpdateHeaders() override;
  void Rebuild(QItemSelectionModel* master) override;
  void CollectSelection(QItemSelectionModel* selection) override;
  bool Accepts(oAny* object) override;
  void AppendSignalRow(oSignal* signal) override;
  void FillSignalRow(int row, oSignal* signal) override;
  QItemSelection SelectionFor(oAny* object) override;
  ObjectTypeSet ShownTypes() const override { return {otSignal}; }

private:
  std::array<bool, ClassTableSize> selectedClasses{};
};

class PcbNetItemsModel : public PcbItemListModel {
  Q_OBJECT
public:
  PcbNetItemsModel(IDesignDocument* document, QObject* parent, QItemSelectionModel* master);

  void Rebuild(QItemSelectionModel* master) override;
  void AppendContactRefRow(oContactRef* object) override;
  void FillContactRefRow(int row, oContactRef* object) override;
  void FillViaRow(int row, oVia* object) override;
  void FillWireRow(int row, oWire* object) override;
  ObjectTypeSet ShownTypes() const override { return {otSmd, otPad, otVia, otAirwire, otWire}; }

private:
  void FillCommonCells(int row, oAny* object, DesignManagerContextActions::Actions actions, const QString& device,
                       const QString& name);
};
