// The drill station of the legacy CAM run: a tool table and, per tool, a selection
// followed by the positions of its holes. A first pass collects the drill diameters
// and the layer spans of the holes; then every span gets a file of its own, written
// in one pass per used tool. An info file (".dri") lists the settings and the tools.
#pragma once

#include "output/drill.h"
#include "output/p_device.h"

#include <QString>

#include <cstdint>
#include <memory>

class cFile;

class DrillStationDevice : public DrawingDevice {
public:
  // Report categories of the drill report.
  enum : int32_t {
    rcWithinTolerance = 1,
    rcMissing = 2,
  };

  DrillStationDevice();
  ~DrillStationDevice() override;

  // Collects the spans of the holes met in the first pass.
  void SelectDrillSpan(uint8_t span) override;
  // The end of a pass: false while another pass is needed.
  bool FlushItems() override;
  void RawDrill(int x, int y, int diameter, uint16_t layer) override;
  bool Open(const QString& drawingFileName, void* layerFlags, int left, int bottom, int right,
            int top) override;
  bool ParseParameter(const QString& name, const QString& value, const QString& index) override;

  virtual void WriteSelect(int index);
  // The drill template at a device position, with the tool code after a selection.
  virtual void WriteDrill(int x, int y);

  // The tool for a diameter, or -1 (reported missing).
  int FindDrill(int diameter);
  // Whether the hole that asked for this tool is to be drilled now.
  bool SelectDrill(int index);

  // Automatic tools need both the pattern and the tool table template.
  bool AutomaticDrills() const { return !autoPattern.IsEmpty() && !drillSizeCommand.IsEmpty(); }

  cBinaryString selectCommand;
  cBinaryString drillCommand;
  cBinaryString drillSizeCommand;
  cBinaryString beginDataCommand;
  cBinaryString infoCommand;
  cBinaryString autoPattern;
  int32_t firstDrill = 1;
  int32_t nextDrill = 1;
  double divide = 1.0;
  QString rackName;
  QString rackPath;

  cDrillRack drills;
  cDrillRack report;
  bool collecting = false;
  // Every span has had its passes.
  bool finished = false;
  int32_t passTool = -1;
  int32_t selectedTool = -1;
  QString pendingCode;
  uint8_t currentSpan = InvalidViaSpan;
  std::unique_ptr<cFile> infoFile;

protected:
  void WriteInfoText(const QString& text);
  void WriteReport();
  bool EndCollecting();
  // Steps to the next span with a tool pass; false when every span is done.
  bool NextPass();
};
