// The DXF output of a board for mechanical CAD: the outline and its cut-outs, the
// copper of the two outer layers as closed outlines with arcs, and every drill hole as
// a circle, each kind on DXF layers of its own.
#pragma once

#include "geometry/contour.h"
#include "output/camjob.h"

#include <QString>
#include <QStringList>
#include <clipper.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QFile;
class cDxfFile;
struct cDxfCopperWork;
class cFile;
class oAny;
class oDrawing;

// What one DXF output writes, filled by its creator and handed to the exporter with
// the output file.
struct cDxfOptions {
  // 0 millimetres, any other value inches.
  int32_t unit = 0;
  // One DXF layer per signal and copper layer.
  bool signalsOnIndividualLayers = false;
  // Also the united contacts of all elements, per outer layer.
  bool exportElements = false;
  // The output file, named and not open.
  QFile* device = nullptr;
};

// Called once the text is written and before the output is closed; tests use it to
// make the write fail.
using cDxfWriteHook = std::function<void(cFile& output)>;
cDxfWriteHook SetDxfWriteHook(cDxfWriteHook hook);

struct cDxfCopperWorkDeleter {
  void operator()(cDxfCopperWork* work) const;
};

class cDxf : public CamExporter::ICamExporter {
public:
  // Takes the options and their output file over.
  cDxf(oDrawing* drawing, cDxfOptions* options);
  ~cDxf() override;
  cDxf(const cDxf&) = delete;
  cDxf& operator=(const cDxf&) = delete;

  // Builds the document and writes it in one piece. The earlier file stays when the
  // output cannot be written; nothing is written when the board's pours cannot be
  // calculated.
  void Export() override;
  // Gathers the copper of the contacts and of the signals without polygons on a layer,
  // and has their unions found in the background while the pours are calculated.
  void BeginBeforePours() override;
  // The output file's name once SetOutputFileName has taken it, else one empty text.
  QStringList GetOutputFiles() const override;
  void SetOutputFileName() override;

  // Each adds entities to the document; none adds anything unless the drawing is a
  // board's.
  void ExportOutline();
  // False, with nothing added, when the pours of the board cannot be calculated.
  bool ExportCopper();
  void ExportDrills();

  // The copper of a pad or an SMD on the layer as counter-clockwise paths.
  ClipperLib::Paths GetCopperPaths(const oAny* object, int layer) const;
  // The same as contour lists: the contact (merged with an attached polygon when it
  // has one) and the blocking outlines of its attached wires.
  std::vector<tContourList> GetCopperContours(const oAny* object, int layer) const;

  cDxfFile* GetDocument() const { return document.get(); }
  const cDxfOptions* GetOptions() const { return options.get(); }

private:
  // Writes the text through a file of its own that replaces the output only when
  // complete; says so when it cannot.
  void WriteDocument();

  std::unique_ptr<cDxfOptions> options;
  oDrawing* drawing;
  std::unique_ptr<cDxfFile> document;
  QString outputFileName;
  // What BeginBeforePours began, until the copper is exported.
  std::unique_ptr<cDxfCopperWork, cDxfCopperWorkDeleter> copperWork;
};

// The signal's name without the characters a DXF layer name cannot carry.
QString CleanDxfLayerName(const QString& name);
