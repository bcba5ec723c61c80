// The placement data of a board's surface-mount parts for assembly machines: one file
// per side, a header naming the columns and their units, then a line per part with its
// origin, its rotation, value and package. Values and population come from the
// schematic's default assembly variant.
#pragma once

#include "output/camjob.h"

#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>

#include <cstdint>

class oBoard;
class oDrawing;
class oElement;

struct PickAndPlaceEntry {
  QString name;
  QString package;
  QString value;
  double rotation = 0;
  // The layer of the SMD that stored the entry, 1 or 16.
  int32_t side = 0;
  // The element's origin, internal units: the centre the package is drawn about, which
  // is the body's, wherever its lands lie (a receptacle's contacts sit at one edge).
  int32_t x = 0;
  int32_t y = 0;
  // The box of the element's SMDs, internal units.
  int32_t maxX = INT32_MIN;
  int32_t maxY = INT32_MIN;
  int32_t minX = INT32_MAX;
  int32_t minY = INT32_MAX;
};

class cPickAndPlaceProcessor : public CamExporter::ICamExporter {
public:
  explicit cPickAndPlaceProcessor(oDrawing* drawing);

  // The file name without extension, relative to the output folder; may hold folders
  // and "%BOARDSIDE".
  void SetName(const QString& name) { this->name = name; }
  void SetOutputFolder(const QString& folder) { outputFolder = folder; }
  // The format word: it chooses the separator and is the file extension.
  void SetOutputFormat(const QString& format) { outputFormat = format; }

  // Both files through files of their own that replace the outputs only when
  // complete; a side that cannot be written is reported and keeps its earlier file.
  void Export() override;
  // The front file, then the back file.
  QStringList GetOutputFiles() const override;
  void SetOutputFileName() override {}

  // "%BOARDSIDE" becomes "back" for side 16 and "front" for any other.
  QString GetOutputPath(int32_t side) const;
  // ", " for "csv", a tab for every other word.
  QString GetSeparator() const;
  // The first line of each file: the columns with their units, joined by the separator.
  QString GetHeader() const;
  // The angle of the element's rotation to a tenth of a degree, without mirror or spin.
  static double GetRotationDegrees(const oElement* element);
  // Takes values and populate flags of the parts in the default assembly variant of
  // the schematic beside the board into the board's elements (without undo) and leaves
  // the board in its default variant; without a loadable schematic the board stays as
  // it is. Returns the board.
  oBoard* SyncFromSchematic();

  // The entries of a side collected by the last export, by name.
  QMap<QString, PickAndPlaceEntry> GetEntries(int32_t side) const { return sides.value(side); }

private:
  void Collect();
  void WriteSide(int32_t side, const QMap<QString, PickAndPlaceEntry>& entries) const;

  oDrawing* drawing;
  QString outputFolder;
  QString name;
  QString outputFormat;
  QHash<int32_t, QMap<QString, PickAndPlaceEntry>> sides;
};
