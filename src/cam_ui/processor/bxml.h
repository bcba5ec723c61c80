// The board exchange document that a push sends to the mechanical CAD side: the copper
// of every layer as closed paths with their arcs, the drills, the board outline with its
// cut-outs, the placed packages grouped by library and package, five preview colours
// and a hash per group. The exporter gathers everything into one cBxmlBoard first (the
// copper on one worker thread per layer), then writes the text from it alone.
#pragma once

#include "cam_ui/processor/coppershapes.h"
#include "geometry/contour.h"
#include "geometry/polywrapper.h"
#include "model/o_boardshape.h"
#include "output/camjob.h"

#include <QByteArray>
#include <QColor>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <clipper.hpp>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

class cBxml;
class cDesignRules;
class cObjectList;
class oAny;
class oDrawing;
class oSpline;

struct tBxmlConfig {
  // Only reported to the usage statistics: the document is always in millimetres.
  int32_t unit = 0;
  // Every signal's copper on a layer as a group of its own.
  bool signalsOnIndividualLayers = false;
  // The copper of all element contacts of the outer layers as groups of their own.
  bool elementsOutline = false;
};

struct tBxmlCircle {
  int32_t x = 0;
  int32_t y = 0;
  QVariant groupName;
  int32_t diameter = 0;
};

struct tBxmlPolygon {
  QVariant groupName;
  std::vector<ClipperLib::IntPoint> vertices;
  // One per vertex: for the edge starting there, tan of a quarter of its arc's angle.
  std::vector<double> bulges;
};

struct tBxmlOutlineWire {
  int32_t x1 = 0;
  int32_t y1 = 0;
  int32_t x2 = 0;
  int32_t y2 = 0;
  // Degrees; 0 for a straight line.
  double curve = 0;
};

struct tBxmlOutlineCircle {
  int32_t x = 0;
  int32_t y = 0;
  int32_t diameter = 0;
};

struct tBxmlOutlineHole {
  int32_t x = 0;
  int32_t y = 0;
  int32_t drill = 0;
};

struct tBxmlOutlineSpline {
  int32_t count = 4;
  std::array<tPoint, 4> points;
};

struct tBxmlPlacement {
  QString name;
  double x = 0;
  double y = 0;
  QString rotation;
  std::map<QString, QString> attributes;
};

struct tBxmlHashEntry {
  uint32_t hash = 0;
  QStringList ids;
};

// Group names compare without regard to letter case, code unit by code unit, so that
// a name differing from a filed one only in case joins that group.
struct cBxmlGroupNameLess {
  bool operator()(const QVariant& a, const QVariant& b) const;
};

// The vertices approximating a spline of the board outline, to that spline.
using tBxmlSplineTable = oBoardShape::tSplineTable;

class cBxmlBoard {
public:
  explicit cBxmlBoard(const QString& latestRevisionId);
  virtual ~cBxmlBoard();
  cBxmlBoard(const cBxmlBoard&) = delete;
  cBxmlBoard& operator=(const cBxmlBoard&) = delete;

  // Safe from any worker thread.
  void AddPolygon(const tBxmlPolygon& polygon);
  void AddCircle(const tBxmlCircle& circle);

  void AddOutlineWire(const tBxmlOutlineWire& wire) { outlineWires.push_back(wire); }
  void AddOutlineCircle(const tBxmlOutlineCircle& circle) { outlineCircles.push_back(circle); }
  void AddOutlineHole(const tBxmlOutlineHole& hole) { outlineHoles.push_back(hole); }
  void AddOutlineSpline(const tBxmlOutlineSpline& spline) { outlineSplines.push_back(spline); }
  void SetOutlineDetected(bool detected) { outlineDetected = detected; }
  bool IsOutlineDetected() const { return outlineDetected; }
  void SetSplineTable(const tBxmlSplineTable& table) { splineTable = table; }
  // Solder mask, silkscreen, background, copper, substrate.
  void SetColors(const std::array<QColor, 5>& colours) { colors = colours; }
  void SetDesignRules(const cDesignRules* rules) { designRules = rules; }
  void SetLibraries(const cObjectList* list) { libraries = list; }
  void SetName(const QString& text) { name = text; }
  // Records every element of the list under its package group.
  void CollectElements(const cObjectList* list);

  // The whole document; reads the collected data only.
  QString WriteDocument();
  QString WriteLayerGroups();
  QString WriteCopperPaths(const QVariant& group);
  QString WriteDrillCircles(const QVariant& group);
  QString WriteOutlinePaths(const QVariant& group);
  QString WriteHoleCircles() const;
  QString WriteOutlineWires() const;
  QString WriteOutlineCircles() const;
  QString WriteOutlineSplines() const;
  QString WriteColors() const;
  QString WriteLibraries();
  QString WriteHashes() const;

  QString Escape(const QString& text) const;
  // The ids of the document: the text's UTF-8 bytes, and a list of texts, through the
  // 64-bit hash combination the receiver computes too, cut to 32 bits.
  static uint64_t HashText64(const QString& text);
  static uint32_t HashText(const QString& text);
  static uint32_t HashIdList(const QStringList& ids);

  // What the collection gathered, for its readers.
  QString GetName() const { return name; }
  QString GetLatestRevisionId() const { return latestRevisionId; }
  const std::map<QVariant, std::vector<tBxmlPolygon>, cBxmlGroupNameLess>& GetPolygonGroups() const
  {
    return polygonGroups;
  }
  const std::map<QVariant, std::vector<tBxmlCircle>, cBxmlGroupNameLess>& GetCircleGroups() const
  {
    return circleGroups;
  }
  const std::set<QVariant, cBxmlGroupNameLess>& GetGroupNames() const { return groupNames; }
  const std::array<QColor, 5>& GetColors() const { return colors; }
  const cDesignRules* GetDesignRules() const { return designRules; }
  const cObjectList* GetLibraries() const { return libraries; }
  const std::vector<tBxmlOutlineWire>& GetOutlineWires() const { return outlineWires; }
  const std::vector<tBxmlOutlineCircle>& GetOutlineCircles() const { return outlineCircles; }
  const std::vector<tBxmlOutlineHole>& GetOutlineHoles() const { return outlineHoles; }
  const std::vector<tBxmlOutlineSpline>& GetOutlineSplines() const { return outlineSplines; }
  const tBxmlSplineTable& GetSplineTable() const { return splineTable; }
  const std::map<QString, std::vector<tBxmlPlacement>>& GetPackageGroups() const { return packageGroups; }
  const std::map<QVariant, tBxmlHashEntry, cBxmlGroupNameLess>& GetGroupHashes() const { return groupHashes; }
  const std::map<QString, tBxmlHashEntry>& GetComponentHashes() const { return componentHashes; }

private:
  QString BulgeText(const tBxmlPolygon& polygon, size_t vertex) const;
  void AddGroupId(const QVariant& group, uint32_t id);

  QString name;
  QString latestRevisionId;
  std::mutex groupLock;
  std::map<QVariant, std::vector<tBxmlPolygon>, cBxmlGroupNameLess> polygonGroups;
  std::map<QVariant, std::vector<tBxmlCircle>, cBxmlGroupNameLess> circleGroups;
  std::set<QVariant, cBxmlGroupNameLess> groupNames;
  std::array<QColor, 5> colors;
  const cDesignRules* designRules = nullptr;
  const cObjectList* libraries = nullptr;
  const cObjectList* elements = nullptr;
  std::map<QString, std::vector<tBxmlPlacement>> packageGroups;
  std::set<QString> packageGroupKeys;
  std::map<QString, tBxmlHashEntry> componentHashes;
  std::set<QString> componentIds;
  std::map<QVariant, tBxmlHashEntry, cBxmlGroupNameLess> groupHashes;
  std::vector<tBxmlOutlineWire> outlineWires;
  std::vector<tBxmlOutlineCircle> outlineCircles;
  std::vector<tBxmlOutlineHole> outlineHoles;
  std::vector<tBxmlOutlineSpline> outlineSplines;
  bool outlineDetected = false;
  tBxmlSplineTable splineTable;
  // Entity text to character, in the order the escaping applies them.
  std::map<QString, QChar> xmlEntities;
};

class cBxml : public CamExporter::ICamExporter {
public:
  cBxml(oDrawing* drawing, const tBxmlConfig* configuration, const QString& latestRevisionId);
  ~cBxml() override;
  cBxml(const cBxml&) = delete;
  cBxml& operator=(const cBxml&) = delete;

  // The document is built by BuildDocument; there is no file to write.
  void Export() override {}
  QStringList GetOutputFiles() const override { return {outputFileName}; }
  void SetOutputFileName() override {}
  void SetOutputFileName(const QString& fileName) { outputFileName = fileName; }

  // Collects the board and fills the bytes with the document as UTF-8.
  void BuildDocument(QByteArray& document);

  void CollectOutline();
  void CollectCopper();
  void CollectDrills();
  void CollectColors();
  void CollectDesignRules();
  void CollectLibraries();
  void CollectElements();

  cBxmlBoard* GetBoard() const { return board.get(); }
  const tBxmlConfig* GetConfiguration() const { return configuration; }
  // The worker layers of the copper collection, in start order.
  std::vector<int> GetCopperLayers() const;
  // Runs each pass's workers one after the other on the calling thread.
  static void SetSerialCopperWorkers(bool serial);

private:
  const tBxmlConfig* configuration;
  oDrawing* drawing;
  std::unique_ptr<cBxmlBoard> board;
  QString outputFileName;
};

// The worker bodies of the two copper passes.
void CollectUnconnectedCopper(int layer, const oDrawing* drawing, cBxmlBoard* board, const tBxmlConfig* configuration,
                              const cBxml* exporter);
void CollectSignalCopper(int layer, const oDrawing* drawing, cBxmlBoard* board, const tBxmlConfig* configuration,
                         const cBxml* exporter);
// Whether the contour (closed, vertex list) follows one of the circles; the first
// fitting circle then.
bool MatchCircle(const cContour& contour, const std::vector<ArcCircle>& candidates, ArcCircle& match);

// Lengths in millimetres, six significant digits, shortest form.
QString BxmlLength(double internalUnits);
QString BxmlReal(double value);
QString BxmlRotation(uint16_t rotationWord);
