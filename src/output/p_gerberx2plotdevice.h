// The Gerber writer of JSON CAM jobs: one RS-274X file, optionally with X2 file
// attributes, per layer output. The board draws itself on the device; every shape
// becomes apertures numbered as they are first needed, and solid polygon pours become
// regions. The body is written into a temporary file while the board is drawn and the
// real file is assembled when the device finishes.
#pragma once

#include "output/aperture.h"
#include "output/p_device.h"
#include "output/polygondrawer.h"
#include "output/regionwork.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <clipper.hpp>

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

class GerberX2FileFunctionType;
class oBoard;
class oDrawing;
class QFile;

// The settings of one Gerber output, shared by all of its layer files.
struct cGerberX2ConfigHeader {
  enum : int32_t {
    X2 = 0,
    RS274X = 1,
    RS274X_X2COMMENTS = 2,
  };
  enum : int32_t {
    Metric = 0,
    Imperial = 1,
  };
  enum : int32_t {
    PartSingle = 0,
    PartArray = 1,
    PartFabricationPanel = 2,
    PartCoupon = 3,
    PartOther = 4,
  };

  int32_t outputType = X2;
  int32_t unit = Metric;
  // Coordinate format: valid are 0 to 6 integer and 4 to 6 decimal digits.
  uint8_t integerDigits = 0;
  uint8_t decimalDigits = 4;
  int32_t part = PartSingle;
  // What follows "Other," when the part is PartOther.
  QString partText;
  bool exportFileAttributes = true;
  // Solid polygons are filled by strokes instead of regions.
  bool keepOldTechnique = false;
  bool generateJobFile = true;
  bool jobOwner = true;
  bool jobProjectId = true;
  bool jobBoardThickness = false;
  std::shared_ptr<QFile> jobFile;
};

// One layer file of a Gerber output.
struct cGerberX2LayerConfig {
  std::shared_ptr<GerberX2FileFunctionType> fileFunction;
  // The file to write; only its name is used.
  std::shared_ptr<QFile> output;
  bool drawCutOuts = false;
  // Another file of the same output routes the plated slots (a file whose function is
  // plated that draws the milling): this file's milling leaves them out.
  bool platedSlotsRoutedElsewhere = false;
  QString imageName;
  bool drawOutline = false;
  int32_t negative = 0;
  bool rotate = false;
  bool mirror = false;
  bool upsideDown = false;
  int32_t offsetX = 0;
  int32_t offsetY = 0;
  std::vector<uint32_t> layers;
};

class GerberX2PlotDevice;
class cCamWorkQueue;
class cGerberTextRecorder;
struct cGerberTextPrograms;

// The pen of one solid pour's region: the region is what that round pen leaves when it
// strokes the outline and fills the inside.
class cGerberX2PolygonDrawer : public cPolygonDrawer {
public:
  cGerberX2PolygonDrawer(const cContour* outline, int32_t width, uint16_t layer, GerberX2PlotDevice& device);
  ~cGerberX2PolygonDrawer() override;

  // Draws a line of the pour's width when it lies within the clip box.
  void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
  // The width of the pen whose covered area is the pour's region.
  int32_t RegionPen(int pourMode, int spacing) const;

  int32_t width;
  int32_t overlap;
  uint16_t layer;

private:
  GerberX2PlotDevice& device;
};

class GerberX2PlotDevice : public DrawingDevice {
public:
  GerberX2PlotDevice(oDrawing& drawing, const cGerberX2ConfigHeader& header,
                     const cGerberX2LayerConfig& layerConfig);
  ~GerberX2PlotDevice() override;

  void DrawDeviceLine(int x1, int y1, int x2, int y2) override;
  int ScaleX(int value) override;
  int ScaleY(int value) override;
  int UnscaleX(int value) override;
  int UnscaleY(int value) override;
  void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width, uint16_t layer,
            const QBrush& brush = QBrush()) override;
  void Polygon(const cContour* contours, int width, int spacing, uint16_t layer, int fillMode) override;
  void Text(int size, uint8_t ratio, int font, const cTransformation& transformation, const QString& text,
            uint16_t layer, int alignment, int pitch, const QBrush& brush = QBrush()) override;
  void RawLine(int x1, int y1, int x2, int y2, int width, uint16_t layer) override;
  void RawRectangle(int x, int y, int width, int height, uint16_t layer, uint8_t roundness,
                    const cTransformation& transformation) override;
  void RawCircle(int x, int y, int radius, int width, uint16_t layer) override;
  void RawArc(int x, int y, int radius, int width, double start, double sweep, uint8_t cap,
              uint16_t layer) override;
  void RawPie(int x, int y, int diameter, uint16_t layer) override;
  void RawOctagon(int x, int y, int diameter, uint16_t layer, const cTransformation& transformation) override;
  void RawSpline(const tPoint controls[4], int width, uint16_t layer,
                 const cTransformation& transformation) override;

  // Draws the board's contours, closes the body and writes the output file.
  virtual void Finish();
  virtual int64_t ScaleX64(int64_t value);
  virtual int64_t ScaleY64(int64_t value);
  virtual int64_t UnscaleX64(int64_t value);
  virtual int64_t UnscaleY64(int64_t value);
  // The aperture for the request, created when it is new; -1 (shown) when it cannot be.
  virtual int FindAperture(int shape, int size, int size2, int extra);
  virtual bool SelectAperture(int index);
  virtual void WriteApertureSelect(int index);
  virtual void WriteFlash(int x, int y);
  void MoveTo(int x, int y) override;
  void DrawTo(int x, int y) override;

  // Pour areas begun before the board is drawn, which this device takes where they fit;
  // they must outlive the device's Finish.
  void SetEarlyPourAreas(cEarlyPourAreas* areas) { earlyAreas = areas; }
  // Whether a solid pour becomes a region of this device.
  bool TakesRegions() const;
  // Begins in the early areas the area this device will ask for when it draws the
  // solid pour's fill (whose rings are given) with the width, spacing and pour mode.
  void BeginEarlyPourArea(const cContour* fill, const ClipperLib::Paths& rings, int32_t width, int spacing,
                          int pourMode);

  // Keeps the area of a solid pour for the region block.
  void AddPolygonRegion(const cContour* outline, int width, int spacing, uint16_t layer, int pourMode);
  // The lines of the region block: the united pours, largest contour first, holes in
  // clear polarity.
  QByteArray CollectRegionLines();
  void WriteRegionBlock(const QByteArray& lines);

  // The integer digits of the coordinate format the file states: those of the header,
  // or as many as the farthest coordinate written needs; -1 when one lies beyond any
  // format of the file (beyond six integer digits, or beyond the device's numbers).
  int StatedIntegerDigits() const;

  // False when the device could not start its body file: it then draws nothing and
  // writes nothing.
  bool IsReady() const { return ready; }

  // Texts drawn by helper threads. While texts are collected, Text only notes what it
  // is asked to draw; once the collection ends, helpers of the queue make each noted
  // text's commands, for either end the pen may start from, and the walk that then
  // draws writes them where it draws a text that is the next one noted (the same text,
  // size, placement and device state), choosing the end as the pen then stands. Any
  // other text is drawn as ever. The queue must outlive the device's use of it.
  void BeginTextCollection();
  void EndTextCollection(cCamWorkQueue& queue);
  // Lets go of the commands not taken.
  void DropTextPrograms();
  // How many texts were written from the helpers' commands.
  size_t TextsWrittenByHelpers() const { return textsFromPrograms; }

  const cApertureTable& GetApertures() const { return apertures; }

  cBinaryString flashCommand;
  cBinaryString apertureSelectCommand;
  cBinaryString circleDefinition;
  cBinaryString rectangleDefinition;
  cBinaryString polygonDefinition;
  cBinaryString commentLine;

protected:
  // A recorder of a helper thread: draws as the device does, into its own bytes.
  GerberX2PlotDevice(const GerberX2PlotDevice& source, bool textRecorder);

private:
  friend class cGerberTextRecorder;
  // Writes the commands the helpers made for the text when it is the next one noted;
  // false when the text is to be drawn as ever.
  bool WriteTextProgram(int size, uint8_t ratio, int font, const cTransformation& textTransformation,
                        const QString& text, uint16_t layer, int alignment, int pitch);
  // The device state a text's commands depend on, besides the pen.
  bool TextStateIsNoted() const;

  // A pour kept for the region block: its area, found by helper threads while the
  // board is drawn, in the list of areas.
  struct cRegion {
    double boxArea = 0;
    size_t area = 0;
    // The entry of the early areas that holds the area; null for one in the list.
    const void* early = nullptr;
  };

  // FindAperture and SelectAperture; false when there is no aperture to draw with.
  bool UseAperture(int shape, int size, int size2 = 0);
  void Flash(int x, int y);
  // Transformed and scaled to device units.
  void DevicePoint(const tPoint& p, int& x, int& y);
  void DrawBoardContour(const cContour* contour);
  void DrawBoardContours();
  // A plated slot as the path of a round tool of the slot's width.
  void RouteSlot(const cContour* slot);
  // Whether the file's function says it is a plated drill or route file.
  bool IsPlatedFile() const;
  // A rotated box as one filled area of the device.
  void FillRotatedBox(int x, int y, int width, int height, uint16_t layer,
                      const cTransformation& rotationOnly);
  QByteArray AttributeLines() const;
  // The header statements, the coordinate format with these integer digits.
  QByteArray InitStatements(int integerDigits) const;
  // Keeps the magnitude of a written coordinate for the file's coordinate format.
  void NoteCoordinates(int x, int y);
  void WriteApertureDefinitions(cFile* file);
  void RestoreOutputName();
  void DiscardBody();

  oDrawing& drawing;
  const cGerberX2ConfigHeader& header;
  const cGerberX2LayerConfig& layerConfig;
  cBox boardBox;
  cApertureTable apertures;
  QString namePattern = QStringLiteral("D%d");
  int nextApertureNumber = 10;
  int selectedAperture = -1;
  int currentAperture = -1;
  // The select line of each aperture by its index, once it was written.
  std::vector<QByteArray> selectLines;
  // Kept in ascending order of box area.
  std::vector<cRegion> regions;
  // In the order the pours came; each stays where it is while its area is found.
  std::deque<tPourArea> pourAreas;
  // Declared after the areas it writes, so that it ends first.
  std::unique_ptr<cCamWorkQueue> regionWork;
  cEarlyPourAreas* earlyAreas = nullptr;
  QString bodyName;
  QString savedOutputName;
  bool outputNameSwapped = false;
  bool ready = false;
  bool finished = false;
  // The output being assembled while Finish writes it.
  cFile* assembling = nullptr;
  // The largest magnitude of a coordinate written, in device units; whether one came
  // out beyond the device's numbers (which scaling marks with the smallest int).
  uint32_t farthestCoordinate = 0;
  bool coordinateBeyondNumbers = false;
  bool collectingTexts = false;
  size_t textsFromPrograms = 0;
  std::unique_ptr<cGerberTextPrograms> textPrograms;
};
