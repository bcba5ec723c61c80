// Bringing one library object into a library that may already hold a local version of
// it: the options of such a copy, the conflict test and the backup of local assets,
// the single-asset mappers of footprints and symbols with their decision and apply
// steps, the decision of a 3D package copy, the pairing of old pads, pins and gates with
// new ones (by names or by coordinates, asked where it is not clear), and the context
// of one update of a schematic's embedded library from another library.
#pragma once

#include "dialogs/u_dialog.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QButtonGroup;
class QRadioButton;
class QWidget;
class oAny;
class oDevice;
class oDeviceSet;
class oGate;
class oLibrary;
class oLibraryAsset;
class oPackage;
class oPackage3d;
class oPart;
class oBoard;
class oPin;
class oSchematic;
class oSegment;
class oSheet;
class oSignal;
class oSymbol;

// The result bits of a mapping. Each mapper and each 3D package copy keeps its own
// word, so that a mapper made while another decides cannot wipe its result.
enum : int {
  lufApplied = 0x4,         // a copy of the new asset was added to the target library
  lufApply = 0x100,         // the apply step still has to run / ran
  lufRetained = 0x200,      // the user kept the local asset
  lufRefused = 0x1000,      // refused or cancelled by the user
  lufImpossible = 0x2000,   // a used pad or pin has no counterpart in the new asset
  lufNoCandidate = 0x8000,  // the apply step found nothing to replace
  lufFailed = lufRefused | lufImpossible | lufNoCandidate,
  lufStop = lufFailed | lufRetained,
};

// The options of one copy of a library object into a library.
struct tUpdateOptions {
  using tDeclined = std::function<bool(const QString& name, const QString& description)>;

  // Interactive: a conflict of two local assets is asked about.
  tUpdateOptions() { SetInteractive(true); }

  // Interactive: the retain-local question; otherwise a callable that never declines.
  void SetInteractive(bool on);
  tUpdateOptions& SetCheckLocal(uint8_t on)
  {
    checkLocalCopies = on;
    return *this;
  }
  // Asks about a local copy that would lose local edits, a newer version or another
  // URN, when local copies are checked. False when the user cancelled.
  bool ConfirmLocalCopyUpdate(const oLibraryAsset* local, const oLibraryAsset* incoming, bool& backup,
                              bool& retain) const;
  // 0 update and back up, 1 update and overwrite, 2 retain the local copy, -1 cancelled.
  int AskLocalCopyUpdate(const oLibraryAsset* local, const oLibraryAsset* incoming, const QString& description) const;

  uint8_t mode = 1;
  uint8_t checkLocalCopies = 0;
  tDeclined declined;
  uint8_t offerRetain = 0;
  uint32_t index = 0;
  uint32_t count = 0;
  QString kind;
};

// ---- pad, pin and gate mapping ----

// Old pad, pin or gate name to the name of its counterpart in the new object, an empty
// text where there is none.
using tNameMap = QHash<QString, QString>;

// At least one entry and no empty value.
bool IsCompleteMapping(const tNameMap& map);
// Every key maps to itself; an empty map is the identity.
bool IsIdentityMapping(const tNameMap& map);
// Chooses between the map by names and the map by coordinates of one object: by
// itself where the answer is clear, through the mode dialog where both work or force
// asks for it. kind is the object's kind as shown ("symbol", "device", "package"),
// name its name, what the plural of the things mapped ("pins", "gates", "pads"); an
// empty message gives the standard heading. Answers one of the two maps given, or null
// when neither works (an error box) or the user refused; both set 0x1000 in the
// update's word. The asked flag is set whenever a question or a message was shown.
const tNameMap* ChooseNameMapping(const QString& message, const QString& kind, const QString& name,
                                  const QString& what, const tNameMap& names, const tNameMap& coordinates, bool force,
                                  bool* asked);
// The pad or pin mapping dialog for the old object against the new one, with the
// unconnected names hidden; " (index of count)" follows the title when count is not 0,
// and mode 0 lets it answer by itself where exactly one map is complete. A new map
// owned by the caller, or null when the user cancelled.
QHash<QString, QString>* RunMergeDialog(const tUpdateOptions& options, oLibraryAsset* oldObject, oLibraryAsset* newObject,
                                        const tNameMap& names, const tNameMap& coordinates,
                                        const QSet<QString>& ignored);
// The internal error of a library update: shows the code with the program version and
// sets 0x8000 in the update's word. Always false.
bool ReportUpdateError(int code);

// Asks whether the drawing's object is to be updated with its new version and, where
// both work, whether its parts are paired by names or by coordinates.
class cLibraryUpdateDialog : public cDialog
{
  Q_OBJECT
public:
  // kind and name are not shown: the heading holds them.
  cLibraryUpdateDialog(const QString& heading, const QString& kind, const QString& name, const QString& what,
                       bool namesPossible, bool coordinatesPossible);
  // -1 without a choice to make, 0 while none is checked, 1 names, 2 coordinates.
  int GetMode() const;

public slots:
  // Refuses to close while both ways are open and none is chosen.
  void Ok() override;

private:
  QButtonGroup* modeGroup = nullptr;
  QRadioButton* namesButton = nullptr;
  QRadioButton* coordinatesButton = nullptr;
};

// The caption of an asset's preview: which, " - ", its name and its version text, the
// version marked as edited when markEdits is set and the asset has a URN and local
// edits.
QString FormatAssetCaption(const QString& which, const oLibraryAsset* asset, bool markEdits);

// Whether replacing the local asset by the incoming one needs the user: true unless
// it is an older, unedited (or equal) version of the same asset; phrase receives
// "with local edits", "at a newer version" or "with a different URN".
bool DescribeLocalConflict(const oLibraryAsset* local, const oLibraryAsset* incoming, QString* phrase);
// Renames the asset under undo to the first free "%1-BACKUP%2" name of its kind and
// takes its URN and update state away.
void BackupLocalAsset(oLibraryAsset* asset);

// The single-asset mapper: finds the local versions of the incoming asset in the target
// library, decides what becomes of each, and applies that.
class cAssetMapper
{
public:
  cAssetMapper(oLibraryAsset* asset, oLibrary* targetLibrary, const tUpdateOptions& options);
  virtual ~cAssetMapper() = default;
  cAssetMapper(const cAssetMapper&) = delete;
  cAssetMapper& operator=(const cAssetMapper&) = delete;

  // The maps by names and by coordinates of the old asset's pads or pins against the
  // new asset's, without the ones no device of the target library connects (those go
  // to ignored). False, with the outputs untouched, when the target library holds no
  // device set: nothing there needs the pairing.
  virtual bool BuildMappingsForUpdate(const oLibraryAsset* old, tNameMap& names, tNameMap& coordinates,
                                      QSet<QString>& ignored) = 0;
  // The decision run; the result word.
  virtual int Run();
  // Adds a copy of the new asset at the place of the first candidate and moves every
  // user of the candidates onto it; the candidates are backed up or removed.
  virtual int Apply() = 0;
  // The candidate the user kept, primary first.
  virtual oLibraryAsset* GetRetainedAsset() const;
  oLibraryAsset* GetAsset() const { return asset; }
  oLibrary* GetTargetLibrary() const { return targetLibrary; }
  const tUpdateOptions& GetOptions() const { return options; }

protected:
  // The decision about one candidate; its maps by names and coordinates are kept for
  // the merge dialog, the contact map receives the mapping chosen there.
  int MapCandidate(oLibraryAsset* candidate, bool& backup, bool& retain, tNameMap& byNames, tNameMap& byCoordinates,
                   QHash<QString, QString>& contactMap);
  using tReplace = std::function<void(oLibraryAsset* copy, oLibraryAsset* old, bool backup,
                                      const QHash<QString, QString>* contactMap)>;
  // The apply step on the kind's list: the copy goes in front of the candidates and
  // replaces each.
  int ApplyTo(const QList<oLibraryAsset*>& list, const tReplace& replace);
  // Adds the copy of the new asset in front of the candidate that comes first in the
  // list; answers it.
  oLibraryAsset* AddCopyBeforeCandidates(const QList<oLibraryAsset*>& list);

  oLibraryAsset* asset;
  tUpdateOptions options;
  oLibraryAsset* primaryCandidate = nullptr;
  oLibraryAsset* secondCandidate = nullptr;
  oLibrary* targetLibrary;
  bool backupPrimary = false, backupSecond = false;
  bool retainPrimary = false, retainSecond = false;
  tNameMap primaryByNames, primaryByCoordinates;
  tNameMap secondByNames, secondByCoordinates;
  QHash<QString, QString> primaryContactMap;
  QHash<QString, QString> secondContactMap;
  int flags = 0;
};

class cMapSinglePackage : public cAssetMapper
{
public:
  cMapSinglePackage(oPackage* package, oLibrary* targetLibrary, const tUpdateOptions& options);
  bool BuildMappingsForUpdate(const oLibraryAsset* old, tNameMap& names, tNameMap& coordinates,
                              QSet<QString>& ignored) override;
  int Apply() override;
};

class cMapSingleSymbol : public cAssetMapper
{
public:
  cMapSingleSymbol(oSymbol* symbol, oLibrary* targetLibrary, const tUpdateOptions& options);
  bool BuildMappingsForUpdate(const oLibraryAsset* old, tNameMap& names, tNameMap& coordinates,
                              QSet<QString>& ignored) override;
  int Apply() override;
};

// Moves every user of the old package (devices, 3D packages) onto the new one and backs
// the old one up or removes it.
void ReplacePackageInLibrary(oLibrary* library, oPackage* newPackage, oPackage* oldPackage, bool backup,
                             const QHash<QString, QString>* padMap);
void ReplaceSymbolInLibrary(oLibrary* library, oSymbol* newSymbol, oSymbol* oldSymbol, bool backup,
                            const QHash<QString, QString>* pinMap);

// The package variant of the new device set that takes the place of the old variant of
// that name: REPLACE's target device decides when there is one; else the namesake;
// else, for an update from a library file, the user picks one of the set in the ADD
// dialog, and in a schematic or board the reason is shown. Null when there is none.
oDevice* ChoosePackageVariant(oDeviceSet* newDeviceSet, const QString& oldVariantName);
// The 3D package of the new device that takes the place of the old device's one (URN
// and name empty when it had none in use): REPLACE's target 3D package; else the last
// one of the same asset; else the only one; else the user picks one of several. Null
// when there is none or the choice was cancelled; an old 3D package that finds no
// replacement at all is said to be removed.
oPackage3d* ChoosePackage3d(QWidget* parent, const oDevice* oldDevice, oDevice* newDevice, const QString& oldUrn,
                            const QString& oldName);

// One change of a device's package, made on the stack by the device's change and
// applied once the pads are paired. It keeps a word of its own, as the mappers do, so
// that a change asked for during an update cannot wipe the update's result.
struct tPackageChange {
  tPackageChange(oPackage* package, oDevice* changed) : newPackage(package), device(changed) {}
  oPackage* newPackage;
  oDevice* device;
  tNameMap padsByNames;
  tNameMap padsByCoordinates;
  // The pairing the user confirmed; none before the question or after a cancel.
  std::unique_ptr<QHash<QString, QString>> chosenPadMap;
  int flags = 0;
};

// Pairs the pads of the device's current package with the new package's, the pads no
// connect of the device uses left out, in the package merge dialog. 0x0100 when the
// device can take the package (at once for a device without one), 0x1000 when the
// user cancelled. The record's word.
int AskDevicePackageChange(tPackageChange& change);
// Gives the device the new package with the confirmed pairing, under undo.
int ApplyDevicePackage(tPackageChange& change);

// One copy of a 3D package into a library.
struct tPackage3dCopy {
  tPackage3dCopy(oPackage3d* package3d, oLibrary* library, int update)
      : newPackage3d(package3d), targetLibrary(library), updateMode(update)
  {
  }
  oPackage3d* newPackage3d;
  oLibrary* targetLibrary;
  int updateMode;
  std::vector<std::unique_ptr<cMapSinglePackage>> footprintMappers;
  QSet<oPackage*> keptFootprints;
  int flags = 0;
};

// Decides what becomes of the local 3D package and of the local versions of its
// footprints, and prepares a mapper for each footprint to update. Changes nothing.
int DecidePackage3dCopy(tPackage3dCopy& copy, int mode);
// Carries out a decision that replaces an existing 3D package.
int ReplacePackage3dInLibrary(tPackage3dCopy& copy);
// The target library's 3D package of the new one's URN, versions ignored.
oPackage3d* FindExistingPackage3d(const tPackage3dCopy& copy);

// ---- the library update context ----

class cTransformation;

// An ordered list of owned records and a cursor: the find-or-add operations leave the
// cursor at the record they answer, and later phases walk from 0.
template <class T> struct tUpdateList {
  std::vector<std::unique_ptr<T>> records;
  int cursor = 0;

  int Size() const { return int(records.size()); }
  T* At(int index) const { return index >= 0 && index < Size() ? records[size_t(index)].get() : nullptr; }
  T* Current() const { return At(cursor); }
  void Reset() { cursor = 0; }
  void Next() { ++cursor; }
  T* Append(std::unique_ptr<T> record)
  {
    records.push_back(std::move(record));
    cursor = Size() - 1;
    return records.back().get();
  }
};

struct tPinPair {
  oPin* oldPin = nullptr;
  oPin* newPin = nullptr;
};

struct tSymbolUpdate {
  // The pins were paired by names rather than by coordinates; meaningful only while
  // there are pairs.
  bool mappedByNames = false;
  // The pin mapping may run; cleared while it runs and set again only on success, so a
  // symbol whose pins could not be mapped is neither mapped nor asked about again.
  bool mappable = true;
  bool identical = false;
  oSymbol* oldSymbol = nullptr;
  oSymbol* newSymbol = nullptr;
  tUpdateList<tPinPair> pinPairs;
};

// A footprint or 3D package pair; keepOld when both are equal and come from libraries
// of one reference, so that nothing needs copying.
template <class T> struct tAssetUpdate {
  bool keepOld = false;
  T* oldObject = nullptr;
  T* newObject = nullptr;
};
using tPackageUpdate = tAssetUpdate<oPackage>;
using tPackage3dUpdate = tAssetUpdate<oPackage3d>;

struct tGateUpdate {
  bool ok = false;
  oGate* oldGate = nullptr;
  // Null when the drawing does not use the old gate.
  oGate* newGate = nullptr;
  tSymbolUpdate* symbolUpdate = nullptr;
};

struct tDeviceUpdate {
  bool ok = false;
  oDevice* oldDevice = nullptr;
  oDevice* newDevice = nullptr;
  tPackageUpdate* packageUpdate = nullptr;
  tUpdateList<tPackage3dUpdate> package3dUpdates;
  QHash<QString, QString> technologyMap;
  // A pin's old connection text to its new one.
  QHash<QString, QString> connectionMap;
};

struct tDeviceSetUpdate {
  bool ok = false;
  // No new device set, or the new one equals the old one.
  bool identical = false;
  oDeviceSet* oldDeviceSet = nullptr;
  oDeviceSet* newDeviceSet = nullptr;
  // The pair is identical, or the gate question was asked or ended in a message.
  bool mappingSettled = false;
  tUpdateList<tGateUpdate> gateUpdates;
  tUpdateList<tDeviceUpdate> deviceUpdates;
};

struct tSupplyPin {
  oPart* part = nullptr;
  oGate* gate = nullptr;
  oPin* pin = nullptr;
};

// A pin whose place in the drawing moves with the update.
struct tMovedContact {
  int counter = 0;
  oAny* segment = nullptr;
  int32_t oldX = 0, oldY = 0, newX = 0, newY = 0;
};

class tLibraryUpdateContext;

// The state of the one library update under way; the context resets it.
extern tLibraryUpdateContext* ActiveLibraryUpdate;
// The update was started for one device set: the gate question is always shown.
extern bool SingleAssetUpdate;
// REPLACE: the device and 3D package the part shall get.
extern oDevice* ReplaceTargetDevice;
extern oPackage3d* ReplaceTarget3dPackage;
// The technology the user chose last in this update.
extern QString LastChosenTechnology;
// The result word of the update under way (the active context's own), or of the
// mapping questions asked outside one.
int& LibraryUpdateFlags();

// Appends the mapper unless one for the same asset and target library is listed;
// answers the listed one.
template <class T> T* AddMapperOnce(std::vector<std::unique_ptr<T>>& list, std::unique_ptr<T> mapper)
{
  for (const std::unique_ptr<T>& listed : list)
    if (listed->GetAsset() == mapper->GetAsset() && listed->GetTargetLibrary() == mapper->GetTargetLibrary())
      return listed.get();
  list.push_back(std::move(mapper));
  return list.back().get();
}

// Pairs the marked pins of the old symbol with the new one's, asking where the pairing
// is not clear; a failure leaves the record unmappable for good.
void MapSymbolPins(tSymbolUpdate* update, oSymbol* oldSymbol, oSymbol* newSymbol);

// One update of a schematic's embedded library from another library: each device-set
// pair is prepared (analysed, asking where the pairing is not clear), then one run
// brings the new sets in beside the old ones. Every part, placed gate and pin reference
// moves onto the device, gate and pin the analysis paired it with (wire ends and
// junctions following moved pins), keeps the attributes its technology gives, and the
// partner board follows each part (footprint through the pad mapping, value, 3D package,
// supply connections); the old set goes, and so does every symbol and package that the
// update left unused. The caller holds the undo step.
//
// Made for one part (REPLACE), the run moves that part alone onto the chosen device of
// another device set, copied into the schematic's library of the chosen one's library.
class tLibraryUpdateContext
{
public:
  // The result bits of a run.
  enum : int {
    lucSchematicModified = 0x1,
    lucBoardModified = 0x2,
    lucCanceled = 0x1000,
    lucImpossible = 0x2000,
    lucFailed = 0x8000,
  };

  // container: the schematic; embedded: one of its libraries; library: the new version;
  // single: only one device set is to be updated.
  //
  // One context at a time: while another is under way the new one reports internal
  // error 864 and stays invalid. Otherwise it becomes the active one, the update's word
  // starts at 0 and the in-use marks of both libraries are cleared.
  tLibraryUpdateContext(oAny* container, oLibrary* embedded, const oLibrary* library, bool single);
  // The part moves onto the device (of a library file or another embedded library) and
  // takes the 3D package of the device of that URN.
  tLibraryUpdateContext(oSchematic* schematic, oPart* part, const oDevice* device, const oPackage3d* package3d);
  // The active context resets the process-wide state of the update.
  ~tLibraryUpdateContext();
  tLibraryUpdateContext(const tLibraryUpdateContext&) = delete;
  tLibraryUpdateContext& operator=(const tLibraryUpdateContext&) = delete;

  // False when the run cannot be set up (no schematic, no new library, an embedded
  // library that is not the schematic's own, another update under way) or a
  // preparation failed.
  bool IsValid() const { return valid; }
  // Analyses one device-set pair (either may be null, not both): the parts that use the
  // old set must find their device, placed gates and connected pins in the new one,
  // else the reason is shown. Changes nothing. out receives the update's word.
  bool Prepare(oDeviceSet* old, const oDeviceSet* incoming, int* out = nullptr);
  // The whole library is brought up to date: the embedded library also takes the new
  // one's description when the run is finished, and the symbols, footprints and 3D
  // packages of the new library are paired with the old library's namesakes (3D
  // packages by URN) that differ from them.
  void PrepareWholeLibrary();
  // The replacement run, inside the caller's undo step: makes room for the new objects,
  // copies them in, moves gates, pin references, wire ends and junctions onto them,
  // brings parts and (through the partner board) elements onto the new devices,
  // removes what was replaced and checks board and schematic. A run that an internal
  // error broke takes its changes back before it says so. out receives the result
  // word, also when nothing ran.
  bool Execute(int& out);
  int GetFlags() const { return m_flags; }
  bool IsSingleDeviceSet() const { return m_single; }

  // Brings the new objects of every prepared pair into the drawing's library of the new
  // library's reference, made when missing, and points the records at the copies.
  // Pairs that are identical between libraries of one reference copy nothing.
  bool CopyNewObjectsIntoDrawing();
  // Records the pin's move when its place under the instance's transformation differs
  // between the old and the new symbol.
  void RecordMovedContact(oAny* segment, const tPinPair& pair, const cTransformation& transformation);

  static tSymbolUpdate* FindOrAddSymbolUpdate(tUpdateList<tSymbolUpdate>& list, oSymbol* oldSymbol,
                                              oSymbol* newSymbol, bool mapPins);
  static tPackageUpdate* FindOrAddPackageUpdate(tUpdateList<tPackageUpdate>& list, oPackage* oldPackage,
                                                oPackage* newPackage);
  static tPackage3dUpdate* FindOrAddPackage3dUpdate(tUpdateList<tPackage3dUpdate>& list, oPackage3d* oldPackage3d,
                                                    oPackage3d* newPackage3d);

  // ---- what else the update of a device set pulls in ----
  // Each answers false when an analysis it started failed. In a REPLACE (a part is set)
  // none of them analyses or records anything.
  // The device sets of the drawing's library that share a symbol, a footprint or a 3D
  // package with the new set are analysed too.
  bool CollectDependentDeviceSets(oDeviceSet* incoming);
  // The device sets that use an old footprint of the new one's name (directly or through
  // a 3D package) are analysed.
  bool CollectPackageUsers(oPackage* incoming);
  // Pairs the drawing library's symbols, footprints and 3D packages (by URN) that differ
  // from the new set's namesakes.
  bool CollectSymbolUpdates(oDeviceSet* incoming);
  bool CollectPackageUpdates(oDeviceSet* incoming);
  bool CollectPackage3dUpdates(oDeviceSet* incoming);
  bool CollectPackage3dFootprintUpdates(oPackage3d* incoming);
  // A record without old object when only the partner board's library holds a differing
  // copy.
  bool CollectBoardPackageUpdate(oPackage* incoming);
  bool CollectBoardPackage3dUpdate(oPackage3d* incoming);
  // Marks the symbol and its power pins in use; whether it has any.
  static bool MarkPowerPins(oSymbol* symbol);
  // The record of the old set's pair, made when missing: mapped against the new set, or
  // kept (no new set) against the new library.
  tDeviceSetUpdate* FindOrAddDeviceSetUpdate(oDeviceSet* old, oDeviceSet* incoming,
                                             const QHash<oDevice*, QHash<QString, bool>>& technologies,
                                             const QHash<oDevice*, QHash<QString, bool>>& packages3d);
  static tPinPair* FindOrAddPinPair(tUpdateList<tPinPair>& list, oPin* oldPin, oPin* newPin);

  // ---- steps of the run ----
  // The drawing's library, and the board's, give their namesakes of the new objects that
  // differ from them free names (3D packages: URN variants). Fails (1297) when the
  // partner drawing holds no board.
  bool RenameClashingAssets();
  // Per sheet: the wires and junctions of the moved contacts follow their pins, then
  // the pin references take the new pins (1652, 1659).
  bool UpdatePinReferences(oSheet* sheet);
  bool MoveSegmentContacts(oSegment* segment);
  // The placed gates of the parts to update take their new gates.
  bool UpdateGateInstances(oSheet* sheet);
  // The parts take their new devices, values, technologies and 3D packages; with a
  // board their elements follow (footprint with the pad mapping, a new element where
  // the old device had no footprint, 3D package, value, supply connections).
  bool UpdateParts(oSchematic* schematic);
  bool MarkBoardChanged();
  // The parts of the schematic and its modules that use the set.
  std::vector<oPart*> PartsUsing(const oDeviceSet* set) const;

  oSchematic* GetDrawing() const { return m_schematic; }
  oLibrary* GetOldLibrary() const { return m_embedded; }
  oLibrary* GetNewLibrary() const { return const_cast<oLibrary*>(m_library); }
  oPart* GetPart() const { return m_part; }

  // Name of the first device set prepared.
  QString subjectName;
  tUpdateList<tSymbolUpdate> symbolUpdates;
  tUpdateList<tPackageUpdate> packageUpdates;
  tUpdateList<tPackage3dUpdate> package3dUpdates;
  tUpdateList<tDeviceSetUpdate> deviceSetUpdates;
  tUpdateList<tSupplyPin> supplyPins;
  tUpdateList<tMovedContact> movedContacts;
  QSet<oSignal*> touchedSignals;

private:
  friend int& LibraryUpdateFlags();
  // Takes its place as the active update, or reports the one under way.
  void Begin();

  oSchematic* m_schematic = nullptr;
  oPart* m_part = nullptr;
  const oDevice* m_device = nullptr;
  const oPackage3d* m_package3d = nullptr;
  oLibrary* m_embedded = nullptr;
  const oLibrary* m_library = nullptr;
  bool m_single = false;
  bool m_whole = false;
  bool valid = false;
  int m_flags = 0;
};

// ---- the analysis of a device-set pair ----

// Device to the set of technology names, or of 3D package URNs ("" for a use without a
// 3D package), that the drawing uses with it.
using tInUse = QHash<oDevice*, QHash<QString, bool>>;

// Pairs the gates (by names or by coordinates, asking where it is not clear), the used
// devices with their technologies, 3D packages, package and pin connections of the old
// set with the new one. The record's ok tells the outcome; nothing changes.
bool MapDeviceSet(tDeviceSetUpdate* record, oDeviceSet* old, oDeviceSet* incoming, const tInUse& technologies,
                  const tInUse& packages3d, tUpdateList<tSymbolUpdate>& symbols, tUpdateList<tPackageUpdate>& packages,
                  tUpdateList<tPackage3dUpdate>& packageList3d);
// A set that stays the same object: its symbols are paired with the new library's
// namesakes.
bool MapKeptDeviceSet(tDeviceSetUpdate* record, oDeviceSet* deviceSet, oLibrary* newLibrary,
                      tUpdateList<tSymbolUpdate>& symbols);
bool MapGate(tGateUpdate* record, oGate* old, oGate* incoming, tUpdateList<tSymbolUpdate>& symbols);
bool MapDevice(tDeviceUpdate* record, oDevice* old, oDevice* incoming, const tInUse& technologies,
               const tInUse& packages3d, tUpdateList<tGateUpdate>& gateUpdates, tUpdateList<tPackageUpdate>& packages,
               tUpdateList<tPackage3dUpdate>& packageList3d);

// Marks what the schematic uses of the old set, records its technologies and 3D
// packages, and pairs the sets with what they pull in. Either set may be null. Each new
// set is analysed once per update.
bool AnalyseDeviceSetPair(tLibraryUpdateContext* context, oDeviceSet* old, oDeviceSet* incoming,
                          tInUse& technologies, tInUse& packages3d);
// The question before an update of one device set that is not settled yet; false (and
// 0x1000) when the user declines.
bool ConfirmDeviceSetUpdate(tLibraryUpdateContext* context);

// Look-ups over the update lists: the first record of the object, the cursor left on it.
tDeviceSetUpdate* FindDeviceSetUpdate(tLibraryUpdateContext* context, const oDeviceSet* old);
tGateUpdate* FindGateUpdate(tDeviceSetUpdate* record, const oGate* old);
tDeviceUpdate* FindDeviceUpdate(tDeviceSetUpdate* record, const oDevice* old);
tPinPair* FindPinPair(tSymbolUpdate* record, const oPin* old);
tPinPair* FindPinPairOfGate(tGateUpdate* record, const oPin* old);
template <class T> T* FindUpdateByNewObject(tUpdateList<T>& list, const oAny* newObject)
{
  for (list.Reset(); T* record = list.Current(); list.Next())
    if (static_cast<const oAny*>(record->newObject) == newObject)
      return record;
  return nullptr;
}

// ---- what the replacement run does around the exchange ----

// Records in the active update the power pins that join their supply nets only by
// name. Always true.
bool RecordSupplyPins(oSchematic* schematic);
// Records in the active update the pins of the sheet's gates whose places move with the
// new symbols (1533).
bool CollectMovedContacts(oSheet* sheet);
bool IsSupplyPinRecorded(tUpdateList<tSupplyPin>& supplyPins, const oPart* part, const oGate* gate, const oPin* pin);
// Whether an implicit supply connection of the old pin no longer holds after the
// update; failed is set after an internal error (745, 748).
bool IsSupplyPinRemapped(const oGate* gate, const oPin* pin, tDeviceSetUpdate* record, bool* failed = nullptr);
// Takes the part's pads out of the supply signals its old pins no longer join (786).
bool DropStaleSupplyConnections(tUpdateList<tSupplyPin>& supplyPins, oBoard* board, oPart* part,
                                tDeviceSetUpdate* record, QSet<oSignal*>& touchedSignals);
// The part's implicit supply pins join their supply signals on the board, made where
// missing (845).
bool ConnectImplicitSupplyPins(oBoard* board, oPart* part, QSet<oSignal*>& touchedSignals);
// The old device sets go, or, in a REPLACE whose old set other parts still use, only the
// symbols and packages nothing uses any more. Always true.
bool RemoveReplacedDeviceSets();
// Board and schematic of the active update still agree; otherwise annotation between
// them ends and the update counts as failed.
bool CheckUpdateConsistency();

// Faults the tests make happen inside a run.
namespace LibraryUpdateHooks {
struct tHooks {
  // The part update fails as an internal error at the part of this name.
  QString failPartUpdate;
};
tHooks& Get();
} // namespace LibraryUpdateHooks
