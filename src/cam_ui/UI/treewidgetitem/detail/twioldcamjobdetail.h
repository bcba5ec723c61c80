// One section of a legacy CAM job in the job tree. A section whose device has a JSON
// counterpart (a Gerber RS-274X photoplotter or an Excellon drill station) can be
// turned into an output of the JSON job and carries a mark that says so.
#pragma once

#include "cam_ui/UI/treewidgetitem/job.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

class TWIOldCamJobDetail : public Job {
public:
  // The object is ignored.
  TWIOldCamJobDetail(const QJsonObject& json, QTreeWidgetItem* container);

  void SetJson(const QJsonObject& json) override;
  QJsonObject GetJson() const override;
  void ConvertUnits(const UnitConverterPair& converter) override;

  void SetSectionName(const QString& name);
  void SetSectionIndex(size_t index) { sectionIndex = index; }
  size_t GetSectionIndex() const { return sectionIndex; }
  void SetLayers(std::vector<unsigned int> numbers) { layers = std::move(numbers); }
  // Draws the convertible mark when the device has a JSON counterpart.
  void SetDevice(const QString& name);
  void SetOutputFile(const QString& name) { outputFile = name; }
  void SetMirror(bool on) { mirror = on; }
  void SetRotate(bool on) { rotate = on; }
  void SetUpsideDown(bool on) { upsideDown = on; }
  // In internal units.
  void SetOffsetX(int offset) { offsetX = offset; }
  void SetOffsetY(int offset) { offsetY = offset; }

  bool IsConvertible() const { return convertible; }
  // Moving an item in the tree loses its item widget, so the window calls this again
  // afterwards. A mark is only ever added: a section that is not convertible keeps
  // whatever widget it has.
  bool UpdateConvertibleMark();
  bool IsGerberDevice() const;
  bool IsExcellonDevice() const;
  // The output the section turns into, offsets in the pair's display unit; empty for a
  // device of neither kind.
  QJsonObject ToJson(const UnitConverterPair& converter) const;

private:
  bool convertible = false;
  bool mirror = false;
  bool rotate = false;
  bool upsideDown = false;
  int32_t offsetX = 0;
  int32_t offsetY = 0;
  QString outputFile;
  QString device;
  QString sectionName;
  uint64_t sectionIndex = 0;
  std::vector<unsigned int> layers;
};
