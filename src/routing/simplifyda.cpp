// The bridge to the quick-route engine: one job writes its script, exports the board
// and restarts the engine when the engine does not hold the current design, runs the
// script, waits for the engine and merges its result into the board under undo.
#include "routing/simplifyda.h"

#include "checks/connectivitygraph.h"
#include "cstools.h"
#include "editor/editorwindow.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/o_board.h"
#include "model/o_connec.h"
#include "model/o_contac.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_list.h"
#include "model/o_signal.h"
#include "model/o_wire.h"
#include "routing/quickrouteengine.h"
#include "routing/routetoolutils.h"
#include "settings.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <set>

namespace {

// Shared by every bridge: the engine holds the design the last export described.
iQuickRouteEngine* simplifyDA = nullptr;
// Starts false, yet the first job still exports, because NeedsExport also answers true while there
// is no engine.
bool needsExport = false;

// Does nothing: RunEngine learns of the end of a job by polling IsFinished.
void EngineCallback() {}

void ReportNoEngine()
{
  const QString text = TR("No quick-route engine is installed: the program has none of its own. Name the "
                          "engine's library in the environment variable %1.")
                         .arg(QLatin1String(QuickRouteEngineVariable));
  ShowStatusMessage(text);
  ShowError(text);
  EndUnattendedRunUnsaved();
}

void CreateEngine()
{
  // An engine already loaded is kept together with the design it holds, so RunEngine releases it
  // first when it wants a fresh one.
  if (simplifyDA)
    return;
  simplifyDA = CreateQuickRouteEngine();
  if (!simplifyDA) {
    // simplifyDA stays null here, which RunEngine tests in order to give up the job.
    ReportNoEngine();
    return;
  }
  simplifyDA->SetCallback(&EngineCallback);
}

// May be called with no engine loaded. Clearing the pointer makes NeedsExport answer true and lets
// CreateEngine load an engine again.
void ReleaseEngine()
{
  if (!simplifyDA)
    return;
  ReleaseQuickRouteEngine(simplifyDA);
  simplifyDA = nullptr;
}

// A routed wire, not an airwire, meets the contact.
bool HasRoutedWire(const oContact* contact)
{
  const oSignal* signal = contact->Signal();
  if (!signal)
    return false;
  std::vector<oAny*> connected;
  signal->GetConnectivityGraph().GetObjectsConnectedTo(contact, connected);
  for (const oAny* object : connected)
    if (const oWire* wire = object->ToWire(); wire && !wire->IsAirWire())
      return true;
  return false;
}

std::vector<oContact*> ContactsOf(const oElement* element)
{
  std::vector<oContact*> contacts;
  for (oAny* object : element->GetContacts())
    if (oContact* contact = object->ToContact())
      contacts.push_back(contact);
  return contacts;
}

// The references of the elements' contacts that the job hides from the engine; with
// mustExist a contact's signal must hold its reference.
std::vector<oAny*> ReferencesToHide(const std::vector<oElement*>& elements,
                                    const std::function<bool(oContact* contact, oSignal* signal)>& hide, bool mustExist)
{
  std::vector<oAny*> hidden;
  for (const oElement* element : elements)
    for (oContact* contact : ContactsOf(element)) {
      oSignal* signal = contact->Signal();
      // A contact without a signal has no reference to look up, and hide may rely on a signal that
      // is not null.
      if (!signal || !hide(contact, signal))
        continue;
      // A reference that is not found is left out of the list either way; mustExist only adds the
      // assertion.
      oAny* ContactRef = signal->FindContactRef(element, contact);
      if (ContactRef)
        hidden.push_back(ContactRef);
      else if (mustExist)
        KELVO_ASSERT(ContactRef);
    }
  return hidden;
}

// Keeps the order of first appearance and drops null, so an element reached through several
// contacts is listed once.
void AppendOnce(std::vector<oElement*>& elements, oElement* element)
{
  if (element && std::find(elements.begin(), elements.end(), element) == elements.end())
    elements.push_back(element);
}

} // namespace

// Loads nothing itself: an engine already loaded answers at once, otherwise the installation is
// looked for and its absence reported.
bool CheckQuickRouteEngine()
{
  if (simplifyDA || IsQuickRouteEngineInstalled())
    return true;
  ReportNoEngine();
  return false;
}

iRouter* CreateSimplifyDA(oBoard* board)
{
  // A failed allocation gives null instead of an exception, so the result needs a test before use.
  return new (std::nothrow) cSimplifyDA(board);
}

// ---------------------------------------------------------------------------------------
// Life and engine

cSimplifyDA::cSimplifyDA(oBoard* aBoard) : board(aBoard), tempDir(std::make_unique<QTemporaryDir>())
{
  // Without a temporary folder the three paths stay empty; RunEngine then returns at once and
  // RemoveScript does nothing.
  if (tempDir->isValid()) {
    dsnPath = tempDir->path() + QStringLiteral("/temp.dsn");
    ntoPath = tempDir->path() + QStringLiteral("/temp.nto");
    scmdPath = tempDir->path() + QStringLiteral("/SDA.scmd");
    // The flag outlives any one bridge, but the name map and the folder are this bridge's own, so
    // its first job has to export again.
    needsExport = true;
  } else {
    ShowError(TR("Temporary folder creation failure, unable to route."));
  }
}

cSimplifyDA::~cSimplifyDA()
{
  // The shared engine goes with the bridge, before the folder with the files it worked on is
  // removed.
  ReleaseEngine();
  tempDir->remove();
}

void cSimplifyDA::SetDesignChanged()
{
  needsExport = true;
}

bool cSimplifyDA::NeedsExport()
{
  // An engine not yet created holds no design, so its absence counts as a change.
  return needsExport || !simplifyDA;
}

QString cSimplifyDA::GetTempPath() const
{
  return tempDir->isValid() ? tempDir->path() : QString();
}

// Runs the script that the job has already written to scmdPath and leaves the result, if there is
// one, at ntoPath for ReadResult. The extra vias reach the engine only through the export, so they
// have no effect when none is needed.
void cSimplifyDA::RunEngine(const std::vector<ExtraVia>& extraVias)
{
  if (!tempDir->isValid())
    return;
  // If the engine writes no result, the one of the job before would otherwise be read as this
  // job's.
  QFile::remove(ntoPath);
  if (NeedsExport()) {
    // The map belongs to one export: it is emptied before cDsnExport gets it, and the readers of
    // the result are given the same map.
    nameMap.clear();
    cDsnExport(board, dsnPath, 1, &nameMap, extraVias, virtualPins).Write();
    // The engine is replaced, not updated, so that the one created next starts without the old
    // design.
    ReleaseEngine();
    CreateEngine();
    // Without an engine nothing runs: the result stays missing and the job merges
    // nothing.
    if (!simplifyDA)
      return;
    // Cleared only once an engine is there; after a failed start the next job exports and tries
    // again.
    needsExport = false;
  }
  // A script the job could not write must not leave an earlier job's script to run.
  if (!QFile::exists(scmdPath))
    return;
  const std::u16string path = scmdPath.toStdU16String();
  // The callers read ntoPath as soon as this method returns, so the loop holds the job here until
  // the engine reports its end.
  simplifyDA->RunScript(path.c_str());
  while (!simplifyDA->IsFinished()) {
  }
}

void cSimplifyDA::RemoveScript() const
{
  if (!scmdPath.isEmpty())
    QFile::remove(scmdPath);
}

bool cSimplifyDA::CheckAirWireLimit(size_t count)
{
  // A count equal to the limit still passes. A refusal also removes the script, so none is left
  // for a later RunEngine.
  if (count <= maxAirWires)
    return true;
  ShowError(QStringLiteral("Quick Route ") +
            TR("supports a maximum of %1 airwires to route simultaneously").arg(maxAirWires));
  RemoveScript();
  return false;
}

std::vector<NtoNet> cSimplifyDA::ReadResult() const
{
  return cNtoReader(board, ntoPath, &nameMap).Read();
}

bool cSimplifyDA::MergeAllNets(const std::vector<NtoNet>& nets, oDrawing* drawing, const char* stepWord) const
{
  // Nets the board does not know add nothing; no step is left empty for them.
  if (std::none_of(nets.begin(), nets.end(), [](const NtoNet& net) { return net.signal != nullptr; }))
    return false;
  const cNtoReader reader(board, ntoPath, &nameMap);
  drawing->BeginUndoStep(QStringLiteral("Quick Route ") + Translate(KELVO_SOURCE_FILE, stepWord));
  bool merged = false;
  // MergeNet stands before the || so that it runs for each net; the other way round, the first
  // success would skip the nets after it.
  for (const NtoNet& net : nets)
    merged = reader.MergeNet(net, drawing) || merged;
  drawing->EndUndoStep();
  return merged;
}

bool cSimplifyDA::MergePair(const std::vector<NtoNet>& nets, const oSignal* signal, oDrawing* drawing,
                            const char* stepWord) const
{
  // A signal with a partner can come back as two nets, which are merged under one undo step. A
  // single net is merged without a step being opened here, partner or not. Any other result merges
  // nothing: two nets for a signal without a partner answer false, as does an empty result.
  const oSignal* partner = signal ? signal->GetDiffPairPartner() : nullptr;
  if (partner && nets.size() == 2)
    return MergeAllNets(nets, drawing, stepWord);
  if (nets.size() == 1)
    return cNtoReader(board, ntoPath, &nameMap).MergeNet(nets.front(), drawing);
  return false;
}

// ---------------------------------------------------------------------------------------
// Routing jobs

bool cSimplifyDA::RouteAirWire(oWire* airWire, oDrawing* drawing)
{
  if (!airWire || !drawing)
    return false;
  cBusyCursor busy;
  RemoveScript();
  // NeedsExport has to be asked before RunEngine, which clears the flag; asked afterwards, it
  // would answer for the new design and not for the one this script starts from.
  cAirWireScmdWriter(drawing, airWire).Write(scmdPath, dsnPath, ntoPath, NeedsExport());
  RunEngine({});
  return MergePair(ReadResult(), airWire->Signal(), drawing, QT_TRANSLATE_NOOP("simplifyda", "Airwire"));
}

bool cSimplifyDA::RouteSignal(oSignal* signal, oDrawing* drawing)
{
  if (!signal || !drawing)
    return false;
  // The limit is tested before the script is replaced or the engine touched, so a refused signal
  // leaves the loaded design as it was.
  if (!CheckAirWireLimit(size_t(signal->CountAirwires())))
    return false;
  cBusyCursor busy;
  RemoveScript();
  cSignalScmdWriter(drawing, signal).Write(scmdPath, dsnPath, ntoPath, NeedsExport());
  RunEngine({});
  return MergePair(ReadResult(), signal, drawing, QT_TRANSLATE_NOOP("simplifyda", "Signal"));
}

void cSimplifyDA::MakeAirWirePins(const std::vector<oWire*>& airWires, oDrawing* drawing)
{
  virtualPins.clear();
  // Numbers start again with each job and advance only when a pin is made, so skipped ends leave
  // no gaps.
  int number = 1;
  const int layer = drawing->GetSettings().GetCurrentLayer();
  for (oWire* airWire : airWires) {
    const tPoint ends[2] = {tPoint(airWire->x1, airWire->y1), tPoint(airWire->x2, airWire->y2)};
    for (const tPoint end : ends) {
      tObjectList touching;
      GetConnectedObjects(airWire, end, layer, touching);
      const bool onContactOrVia = std::any_of(touching.begin(), touching.end(), [](const oAny* object) {
        return object->ToContact() || object->ToContactRef() || object->ToVia();
      });
      // An end gets a pin only where it meets something other than contacts, their references and
      // vias. For an airwire from a pad to the bare end of a track, the pad end is skipped and the
      // track end gets number 1. An end that touches nothing is skipped too.
      if (touching.empty() || onContactOrVia)
        continue;
      VirtualPin pin;
      pin.name = MakeVirtualPinName(number++, end.x, end.y);
      pin.x = end.x;
      pin.y = end.y;
      pin.signal = airWire->Signal();
      pin.airWire = airWire;
      virtualPins.push_back(pin);
    }
  }
}

bool cSimplifyDA::RouteAirWires(const std::vector<oWire*>& airWires, oDrawing* drawing)
{
  if (!drawing || !CheckAirWireLimit(airWires.size()))
    return false;
  // The whole list is checked first because MakeAirWirePins reads the ends of each airwire without
  // a test.
  for (const oWire* AirWire : airWires)
    if (!KELVO_ASSERT(AirWire))
      return false;
  // The pins must be in place before the writer is built and RunMultiJob looks at the list; both
  // work from virtualPins.
  MakeAirWirePins(airWires, drawing);
  cMultiAirWireScmdWriter writer(drawing, virtualPins, airWires);
  return RunMultiJob(writer, true, drawing);
}

bool cSimplifyDA::RunMultiJob(cMultiScmdWriter& writer, bool protectNets, oDrawing* drawing)
{
  // Virtual pins change the design the engine must hold, for this job and the next.
  const bool pins = !virtualPins.empty();
  if (pins)
    needsExport = true;
  cBusyCursor busy;
  RemoveScript();
  writer.Write(scmdPath, dsnPath, ntoPath, NeedsExport(), protectNets);
  RunEngine({});
  // The engine still holds a design with this job's pins. The list is emptied only after script
  // and export have used it, and the flag makes the next job export without them.
  if (pins) {
    needsExport = true;
    virtualPins.clear();
  }
  return MergeAllNets(ReadResult(), drawing, QT_TRANSLATE_NOOP("simplifyda", "Airwires"));
}

bool cSimplifyDA::RoutePinPairBatch(const std::vector<PinPairs>& batch, oDrawing* drawing)
{
  if (!CheckAirWireLimit(batch.size()))
    return false;
  // Starts from an empty list so that no pins of another job are exported with this batch.
  virtualPins.clear();
  int number = 1;
  // A pair without a second contact ends at a bare point, which gets a virtual pin on the first
  // contact's signal, or on no signal when that contact is missing too. If the second and third of
  // three pairs lack otherContact, their pins are numbered 1 and 2.
  for (const PinPairs& pair : batch)
    if (!pair.otherContact) {
      VirtualPin pin;
      pin.name = MakeVirtualPinName(number++, pair.point.x, pair.point.y);
      pin.x = pair.point.x;
      pin.y = pair.point.y;
      pin.signal = pair.oneContact ? pair.oneContact->Signal() : nullptr;
      virtualPins.push_back(pin);
    }
  cMultiPinPairsScmdWriter writer(drawing, virtualPins, batch);
  return RunMultiJob(writer, false, drawing);
}

bool cSimplifyDA::RoutePinPairs(const std::vector<PinPairs>& pinPairs, oDrawing* drawing)
{
  if (pinPairs.empty() || !drawing)
    return false;
  // Each batch holds pairs of one layer and runs with that layer as the drawing's current one.
  // With a batch size of 3 and pairs on layers 1, 1, 1, 1 and 16, three batches run: three pairs
  // on layer 1, the fourth pair on layer 1, then the last on 16.
  const size_t batchSize = GetMaxAirWires();
  cDrawingSettings& settings = drawing->GetSettings();
  const int oldLayer = settings.GetCurrentLayer();
  // Sorting a copy brings the pairs of a layer together and leaves the caller's list in its order.
  std::vector<PinPairs> sorted = pinPairs;
  std::sort(sorted.begin(), sorted.end(), [](const PinPairs& a, const PinPairs& b) { return a.layer < b.layer; });
  bool merged = false;
  std::vector<PinPairs> batch;
  settings.SetCurrentLayer(sorted.front().layer);
  for (const PinPairs& pair : sorted) {
    if (pair.layer != settings.GetCurrentLayer()) {
      // The batch is empty here for the first pair, or when the pair before filled a batch that
      // has already run.
      if (!batch.empty())
        merged = RoutePinPairBatch(batch, drawing) || merged;
      batch.clear();
      settings.SetCurrentLayer(pair.layer);
    }
    batch.push_back(pair);
    if (batch.size() == batchSize) {
      merged = RoutePinPairBatch(batch, drawing) || merged;
      batch.clear();
    }
  }
  // Runs the remainder that neither a layer change nor a full batch has sent off.
  if (!batch.empty())
    merged = RoutePinPairBatch(batch, drawing) || merged;
  // The current layer is the user's setting and was only borrowed for the batches.
  settings.SetCurrentLayer(oldLayer);
  return merged;
}

bool cSimplifyDA::RouteSignals(const std::vector<oSignal*>& signalList, oDrawing* drawing)
{
  // Nothing to route writes no script, and no earlier script may run instead.
  if (signalList.empty() || !drawing)
    return false;
  // The limit holds for the sum, since one script routes all the signals: signals with 3 and 4
  // airwires count as 7.
  size_t airWires = 0;
  for (const oSignal* signal : signalList)
    airWires += size_t(signal->CountAirwires());
  if (!CheckAirWireLimit(airWires))
    return false;
  cBusyCursor busy;
  RemoveScript();
  cSignalsScmdWriter(drawing, signalList).Write(scmdPath, dsnPath, ntoPath, NeedsExport());
  RunEngine({});
  return MergeAllNets(ReadResult(), drawing, QT_TRANSLATE_NOOP("simplifyda", "Signals"));
}

// ---------------------------------------------------------------------------------------
// Fanouts

bool cSimplifyDA::RunFanout(const std::vector<oElement*>& elements, const std::vector<ContactData>& contacts,
                            oDrawing* drawing)
{
  cBusyCursor busy;
  // Hidden pins and extra vias reach the engine only through a new export. The flag must be set
  // before the script is written, which is told about it.
  SetDesignChanged();
  RemoveScript();
  cFanoutScmdWriter(drawing, elements, contacts).Write(scmdPath, dsnPath, ntoPath, NeedsExport());
  std::vector<ExtraVia> extraVias;
  for (const ContactData& record : contacts)
    extraVias.push_back(record.GetExtraVia());
  RunEngine(extraVias);
  const std::vector<NtoNet> nets = ReadResult();
  // The nets are merged directly and not through MergeAllNets, because FanoutWithout has already
  // opened the undo step around this call.
  const cNtoReader reader(board, ntoPath, &nameMap);
  bool merged = false;
  for (const NtoNet& net : nets)
    merged = reader.MergeNet(net, drawing) || merged;
  return merged;
}

bool cSimplifyDA::FanoutWithout(const std::vector<oElement*>& elements, const std::vector<ContactData>& contacts,
                                const std::vector<oAny*>& hiddenReferences, oDrawing* drawing, const char* stepName)
{
  // The DSN shows the hidden pins without a net, so the engine leaves them alone. Each
  // reference goes back before the child that followed it, so that undoing the fanout
  // gives the signal's list back as it was.
  std::vector<std::pair<oAny*, oAny*>> places;
  // The references are taken before the undo step begins and put back after it ends, so the step
  // holds only what the fanout merges.
  for (oAny* reference : hiddenReferences)
    places.emplace_back(reference, reference->Parent()->Take(reference));
  drawing->BeginUndoStep(Translate(KELVO_SOURCE_FILE, stepName));
  const bool merged = RunFanout(elements, contacts, drawing);
  drawing->EndUndoStep();
  // Backwards, because a reference may have been followed by one taken after it. From A, B, C with
  // A and B hidden, the places are A before B and B before C; B returns first, then A finds it.
  // Forwards, A would look for B while B is still out.
  for (auto place = places.rbegin(); place != places.rend(); ++place) {
    oAny* ContactRef = place->first;
    if (!KELVO_ASSERT(ContactRef->Parent()) || !KELVO_ASSERT(ContactRef->Parent()->ToSignal()))
      continue;
    oSignal* signal = ContactRef->Parent()->ToSignal();
    oAny* next = place->second;
    // Merging may have removed the child that followed, so the pointer is only compared with the
    // present children, never followed. If it is gone, the reference is inserted with no
    // successor.
    bool stillThere = false;
    for (cObjectListIterator it(const_cast<cObjectList&>(signal->GetChildren())); next && !stillThere && it.Current();
         it.Next())
      stillThere = it.Current() == next;
    signal->Insert(ContactRef, stillThere ? next : nullptr);
  }
  return merged;
}

bool cSimplifyDA::FanoutDevices(const std::vector<oElement*>& elements, oDrawing* drawing)
{
  if (elements.empty() || !drawing)
    return false;
  // Contacts that already have a routed wire are hidden, so only the unrouted ones of the devices
  // get a fanout.
  const std::vector<oAny*> hidden =
    ReferencesToHide(elements, [](oContact* contact, oSignal*) { return HasRoutedWire(contact); }, false);
  return FanoutWithout(elements, {}, hidden, drawing, QT_TRANSLATE_NOOP("simplifyda", "Fanout Device"));
}

bool cSimplifyDA::FanoutSignals(const std::vector<oSignal*>& signalList, oDrawing* drawing)
{
  if (!drawing)
    return false;
  // The signals are turned into the elements they touch, since the fanout script is written for
  // elements; contacts of other signals on them are hidden below.
  std::vector<oElement*> elements;
  for (const oSignal* signal : signalList)
    for (cObjectListIterator it(const_cast<cObjectList&>(signal->GetChildren())); oAny* child = it.Current(); it.Next())
      if (const oContactRef* reference = child->ToContactRef())
        AppendOnce(elements, reference->GetElement());
  if (elements.empty())
    return false;
  const std::vector<oAny*> hidden = ReferencesToHide(
    elements,
    [&signalList](oContact* contact, oSignal* signal) {
      // An element usually has pins on signals nobody asked for; these are hidden along with the
      // pins that are already routed.
      return std::find(signalList.begin(), signalList.end(), signal) == signalList.end() || HasRoutedWire(contact);
    },
    true);
  return FanoutWithout(elements, {}, hidden, drawing, QT_TRANSLATE_NOOP("simplifyda", "Fanout Signal"));
}

bool cSimplifyDA::FanoutContacts(const std::vector<ContactData>& contacts, oDrawing* drawing)
{
  if (!drawing)
    return false;
  std::vector<oElement*> elements;
  for (const ContactData& record : contacts) {
    const oContact* Contact = record.contact;
    // A record without a contact is passed over silently, one whose contact lacks a signal or a
    // reference with an assertion; the others still run.
    if (!Contact || !KELVO_ASSERT(Contact->Signal()) || !KELVO_ASSERT(Contact->GetContactRef()))
      continue;
    if (const oContactRef* reference = Contact->GetContactRef()->ToContactRef())
      AppendOnce(elements, reference->GetElement());
  }
  if (elements.empty())
    return false;
  const std::vector<oAny*> hidden = ReferencesToHide(
    elements,
    [&contacts](oContact* contact, oSignal*) {
      // Whatever was not asked for is hidden. Unlike the other two fanouts, a contact that was
      // asked for stays visible even when it already has a routed wire.
      return std::none_of(contacts.begin(), contacts.end(),
                          [contact](const ContactData& record) { return record.contact == contact; });
    },
    false);
  return FanoutWithout(elements, contacts, hidden, drawing, QT_TRANSLATE_NOOP("simplifyda", "Fanout Contact"));
}
