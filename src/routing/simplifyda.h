// The bridge to the external quick-route engine: the records of its jobs, the command
// scripts that tell the engine what to do, the reader of its result file with the merge
// of the routed copper into the board, and the bridge object that runs one job from
// script through DSN export and engine to the merge.
#pragma once

#include "geometry/primitiv.h"
#include "routing/export_dsn.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class QTemporaryDir;
class oAny;
class oBoard;
class oContact;
class oDrawing;
class oElement;
class oSignal;
class oWire;

// ---- Job records

// One contact whose fanout is made again, with the wire width and the via it had.
struct ContactData {
  oContact* contact = nullptr;
  int width = 0;
  int viaDrill = 0;
  int viaShape = 0;
  int viaDiameter = 0;

  ExtraVia GetExtraVia() const { return {viaDrill, viaShape, viaDiameter}; }
};

// One connection to route: from a contact to another contact or, without one, to a
// point (point is read only then).
struct PinPairs {
  oContact* oneContact = nullptr;
  oContact* otherContact = nullptr;
  tPoint point;
  int width = 0;
  int layer = 0;
};

namespace SimplifyDaDetail {
// The contact itself, or the contact of a contact reference.
const oContact* AsContact(const oAny* object);
tPoint ContactPosition(const oContact* contact);
} // namespace SimplifyDaDetail

// "V" + n + "_" + x + "_" + y, the position in millimetres with six significant digits.
QString MakeVirtualPinName(int number, int32_t x, int32_t y);

// ---- Command scripts

class cScmdWriter
{
public:
  cScmdWriter(oDrawing* drawing, const std::vector<VirtualPin>& virtualPins = {});

protected:
  // "openfile" and, when the job protects nets, one "merge_wire net" per signal of the
  // list and "protect all net"; nothing without openDsn.
  QByteArray OpeningLines(const QString& dsnPath, bool openDsn, const std::vector<oSignal*>& signalList,
                          bool protectNets) const;
  QByteArray ClosingLines(const QString& ntoPath) const;
  // "rule net" with the width, or the signal's route width for none or one below 1.
  QByteArray WidthRule(const oSignal* signal, int width = 0) const;
  // "unselect all", "set route_type all off" and the current layer's route type.
  QByteArray RouteTypeLines() const;
  // "element"-"contact" through the contact's package and element.
  QByteArray PinReference(const oContact* contact) const;
  QByteArray PinReference(const VirtualPin& pin) const;
  // Both pin references of the airwire's ends with a blank between, or empty.
  QByteArray AirWireFromTo(const oWire* airWire) const;
  // The text replaces the file; false when it cannot be opened.
  static bool WriteFile(const QString& path, const QByteArray& text);
  // The signal's net and the layer as the export names them, quoted.
  QByteArray NetName(const oSignal* signal) const;
  QByteArray LayerName(int layer) const;

  std::vector<VirtualPin> virtualPins;
  oDrawing* drawing;

private:
  // An exporter of the drawing's board that writes nothing: the export's names.
  cDsnExport& Names() const;
  mutable std::unique_ptr<cDsnExport> names;
};

class cAirWireScmdWriter : public cScmdWriter
{
public:
  cAirWireScmdWriter(oDrawing* drawing, oWire* airWire) : cScmdWriter(drawing), airWire(airWire) {}
  void Write(const QString& scmdPath, const QString& dsnPath, const QString& ntoPath, bool openDsn);

private:
  oWire* airWire;
};

class cSignalScmdWriter : public cScmdWriter
{
public:
  cSignalScmdWriter(oDrawing* drawing, oSignal* signal) : cScmdWriter(drawing), signal(signal) {}
  void Write(const QString& scmdPath, const QString& dsnPath, const QString& ntoPath, bool openDsn);

private:
  oSignal* signal;
};

class cSignalsScmdWriter : public cScmdWriter
{
public:
  cSignalsScmdWriter(oDrawing* drawing, const std::vector<oSignal*>& signalList) : cScmdWriter(drawing), signalList(signalList) {}
  // No file at all for an empty list.
  void Write(const QString& scmdPath, const QString& dsnPath, const QString& ntoPath, bool openDsn);

private:
  std::vector<oSignal*> signalList;
};

class cFanoutScmdWriter : public cScmdWriter
{
public:
  cFanoutScmdWriter(oDrawing* drawing, const std::vector<oElement*>& devices, const std::vector<ContactData>& contacts)
    : cScmdWriter(drawing), devices(devices), contacts(contacts)
  {
  }
  // No file at all without devices.
  void Write(const QString& scmdPath, const QString& dsnPath, const QString& ntoPath, bool openDsn);

private:
  std::vector<oElement*> devices;
  std::vector<ContactData> contacts;
};

// Jobs of several connections routed together.
class cMultiScmdWriter : public cScmdWriter
{
public:
  using cScmdWriter::cScmdWriter;
  virtual ~cMultiScmdWriter() = default;
  void Write(const QString& scmdPath, const QString& dsnPath, const QString& ntoPath, bool openDsn, bool protectNets);

protected:
  virtual void CollectSignals(std::vector<oSignal*>& signalList) const = 0;
  virtual void WriteWidthRules(QByteArray& out) const = 0;
  // The connections after "select fromto ", ending the line.
  virtual void WriteFromToList(QByteArray& out) const = 0;
};

class cMultiAirWireScmdWriter : public cMultiScmdWriter
{
public:
  cMultiAirWireScmdWriter(oDrawing* drawing, const std::vector<VirtualPin>& virtualPins,
                          const std::vector<oWire*>& airWires)
    : cMultiScmdWriter(drawing, virtualPins), airWires(airWires)
  {
  }

protected:
  void CollectSignals(std::vector<oSignal*>& signalList) const override;
  void WriteWidthRules(QByteArray& out) const override;
  void WriteFromToList(QByteArray& out) const override;

private:
  std::vector<oWire*> airWires;
};

class cMultiPinPairsScmdWriter : public cMultiScmdWriter
{
public:
  cMultiPinPairsScmdWriter(oDrawing* drawing, const std::vector<VirtualPin>& virtualPins,
                           const std::vector<PinPairs>& pinPairs)
    : cMultiScmdWriter(drawing, virtualPins), pinPairs(pinPairs)
  {
  }

protected:
  void CollectSignals(std::vector<oSignal*>& signalList) const override;
  void WriteWidthRules(QByteArray& out) const override;
  void WriteFromToList(QByteArray& out) const override;

private:
  std::vector<PinPairs> pinPairs;
};

// ---- The engine's result

struct NtoWire {
  int32_t width = 0;
  std::vector<tPoint> points;
  int layer = 0;
};

struct NtoVia {
  int32_t x = 0;
  int32_t y = 0;
  int32_t drill = 0;
};

struct NtoNet {
  oSignal* signal = nullptr;
  std::vector<NtoWire> wires;
  std::vector<NtoVia> vias;
};

// Reads the result file the engine writes: per net the wires and vias it added, names
// as the DSN has them (translated back through the export's name map), lengths in
// internal units. The reader consumes text at every step; what it cannot read (a record
// without a blank after its keyword, a sub-record other than wire and via, a wire or via
// whose numbers do not read or lie outside the coordinate range) is skipped.
class cNtoReader
{
public:
  cNtoReader(oBoard* board, const QString& path, const tDsnNameMap* nameMap);
  // In file order; empty when the file cannot be opened or holds no net.
  std::vector<NtoNet> Read() const;
  // The records of the text as Read gives them for a file of that text.
  std::vector<NtoNet> ReadText(const QByteArray& text) const;
  // Adds the net's wires and vias to its signal in a nested undo step; whether anything
  // was added (never for a net without signal).
  bool MergeNet(const NtoNet& net, oDrawing* drawing) const;

private:
  oBoard* board;
  QString path;
  const tDsnNameMap* nameMap;
};

// ---- The bridge

class iRouter
{
public:
  virtual ~iRouter() = default;
  virtual bool IsAvailable() = 0;
  virtual void SetDesignChanged() = 0;
  virtual bool RouteAirWire(oWire* airWire, oDrawing* drawing) = 0;
  virtual bool RouteSignal(oSignal* signal, oDrawing* drawing) = 0;
  virtual bool FanoutDevices(const std::vector<oElement*>& elements, oDrawing* drawing) = 0;
  virtual bool FanoutSignals(const std::vector<oSignal*>& signalList, oDrawing* drawing) = 0;
  virtual bool FanoutContacts(const std::vector<ContactData>& contacts, oDrawing* drawing) = 0;
  virtual bool RouteAirWires(const std::vector<oWire*>& airWires, oDrawing* drawing) = 0;
  virtual bool RoutePinPairs(const std::vector<PinPairs>& pinPairs, oDrawing* drawing) = 0;
  virtual bool RouteSignals(const std::vector<oSignal*>& signalList, oDrawing* drawing) = 0;
  virtual unsigned GetMaxAirWires() = 0;
};

// A new bridge for the board, or null; deleted through iRouter.
iRouter* CreateSimplifyDA(oBoard* board);

// Whether a quick-route engine is installed. When not, the user is told (on the status
// line and as an error, which a run without windows writes to its error output), and
// such a run stops there: what it would still do is dropped and it ends with exit 1.
bool CheckQuickRouteEngine();

class cSimplifyDA : public iRouter
{
public:
  explicit cSimplifyDA(oBoard* board);
  // Releases the engine (every bridge shares it) and removes the temporary folder.
  ~cSimplifyDA() override;
  cSimplifyDA(const cSimplifyDA&) = delete;
  cSimplifyDA& operator=(const cSimplifyDA&) = delete;

  bool IsAvailable() override { return true; }
  void SetDesignChanged() override;
  bool RouteAirWire(oWire* airWire, oDrawing* drawing) override;
  bool RouteSignal(oSignal* signal, oDrawing* drawing) override;
  bool FanoutDevices(const std::vector<oElement*>& elements, oDrawing* drawing) override;
  bool FanoutSignals(const std::vector<oSignal*>& signalList, oDrawing* drawing) override;
  bool FanoutContacts(const std::vector<ContactData>& contacts, oDrawing* drawing) override;
  bool RouteAirWires(const std::vector<oWire*>& airWires, oDrawing* drawing) override;
  bool RoutePinPairs(const std::vector<PinPairs>& pinPairs, oDrawing* drawing) override;
  bool RouteSignals(const std::vector<oSignal*>& signalList, oDrawing* drawing) override;
  unsigned GetMaxAirWires() override { return maxAirWires; }

  // The next job exports the DSN and starts a fresh engine.
  static bool NeedsExport();
  QString GetTempPath() const;

private:
  // Refuses a job of more airwires than the engine takes at once: the message, the
  // script removed, false.
  bool CheckAirWireLimit(size_t count);
  // Before each job: a script the job cannot write must not leave an older one to run.
  void RemoveScript() const;
  // Exports the board and restarts the engine when needed, then runs the script and
  // waits for the engine. Nothing without a temporary folder or with no engine.
  void RunEngine(const std::vector<ExtraVia>& extraVias);
  std::vector<NtoNet> ReadResult() const;
  // Every net of the result inside one step "Quick Route " + the word; whether any merged.
  bool MergeAllNets(const std::vector<NtoNet>& nets, oDrawing* drawing, const char* stepWord) const;
  // One net, or both nets of a differential pair in one step; other counts merge nothing.
  bool MergePair(const std::vector<NtoNet>& nets, const oSignal* signal, oDrawing* drawing,
                 const char* stepWord) const;
  void MakeAirWirePins(const std::vector<oWire*>& airWires, oDrawing* drawing);
  // Script, engine and merge of all nets for several connections; the virtual pins
  // are used up.
  bool RunMultiJob(cMultiScmdWriter& writer, bool protectNets, oDrawing* drawing);
  bool RoutePinPairBatch(const std::vector<PinPairs>& batch, oDrawing* drawing);
  bool RunFanout(const std::vector<oElement*>& elements, const std::vector<ContactData>& contacts,
                 oDrawing* drawing);
  // The common fanout frame: the references taken out for the job, the undo step, the
  // references back at the end of their signalList.
  bool FanoutWithout(const std::vector<oElement*>& elements, const std::vector<ContactData>& contacts,
                     const std::vector<oAny*>& hiddenReferences, oDrawing* drawing, const char* stepName);

  unsigned maxAirWires = 16;
  oBoard* board;
  QString dsnPath, ntoPath, scmdPath;
  std::unique_ptr<QTemporaryDir> tempDir;
  std::vector<VirtualPin> virtualPins;
  tDsnNameMap nameMap;
};
