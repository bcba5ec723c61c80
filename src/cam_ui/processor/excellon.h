// The drill file of a board in the Excellon format (the format 2 command set): a
// header with the tool table, then every chosen hole, largest tools first.
#pragma once

#include "geometry/primitiv.h"
#include "output/camjob.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

class QFile;
class oDrawing;
struct tDrill;

// What one drill file holds and how it is written, filled by its creator from the job.
struct ExcellonSettings {
  // 0 millimetres, any other value inches.
  uint32_t units = 0;
  uint32_t integerDigits = 3;
  // Also the resolution of the coordinates.
  uint32_t decimalDigits = 3;
  // The drill span; 255 matches any layer.
  uint32_t fromLayer = 1;
  uint32_t toLayer = 16;
  bool vias = true;
  bool nonPlatedHoles = true;
  bool platedHoles = true;
  bool rotate = false;
  bool mirror = false;
  bool upsideDown = false;
  // Added to every position, internal units.
  int32_t offsetX = 0;
  int32_t offsetY = 0;
  // The output file, named and not open.
  QFile* outputDevice = nullptr;
};

class cExcellon : public CamExporter::ICamExporter {
public:
  // Takes the settings and their output file over. A format wider than the format can
  // carry is reported here; the file is still written.
  cExcellon(oDrawing* drawing, ExcellonSettings* settings);
  ~cExcellon() override;
  cExcellon(const cExcellon&) = delete;
  cExcellon& operator=(const cExcellon&) = delete;

  // Collects the holes again and writes the whole file through a file of its own that
  // replaces the output only when complete; an earlier file stays when it cannot.
  void Export() override;
  // The output file's name once SetOutputFileName has taken it, else one empty text.
  QStringList GetOutputFiles() const override;
  void SetOutputFileName() override;

  // The file's text, lines joined by "\n" without one after the last. Its format line
  // has the integer digits of the settings, or more where a hole needs them; when a
  // hole fits no format of the file the text is empty and the refusal says so.
  QString BuildText(QString* refusal = nullptr);
  // "X%1Y%2" of the hole's transformed and scaled position.
  QString FormatPoint(const tDrill& drill) const;
  // Internal units to output units, halves away from zero.
  int32_t ScaleCoordinate(int32_t value) const;
  // The integer digits the hole's coordinates take in the file; -1 when they lie
  // beyond the numbers of a coordinate.
  int IntegerDigitsFor(const tDrill& drill) const;

  double GetScale() const { return scale; }
  const cTransformation& GetTransformation() const { return transformation; }
  const ExcellonSettings* GetSettings() const { return settings.get(); }

private:
  oDrawing* drawing;
  std::unique_ptr<ExcellonSettings> settings;
  double scale = 0;
  cTransformation transformation;
  QString outputFileName;
};
