// Bringing one library object into a library that may already hold a local version of
// it: the options of such a copy, the conflict test and the backup of local assets,
// the single-asset mappers of footprints and symbols with their decision and apply
// steps, the decision of a 3D package copy, and the update of a schematic's embedded
// library from another library.
//
// Pads and pins of a replaced asset are paired with the new one's by name; a used pad
// or pin without counterpart makes the mapping impossible. The pairing dialog of the
// library manager is not there yet.
#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class oAny;
class oDevice;
class oDeviceSet;
class oLibrary;
class oLibraryAsset;
class oPackage;
class oPackage3d;
class oPart;
class oSchematic;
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

  // Pairs the candidate's pads or pins with the new asset's by name; true when a used
  // one has no counterpart.
  virtual bool BuildMappingsForUpdate(const oLibraryAsset* candidate, QHash<QString, QString>& byNames) = 0;
  // The decision run; the result word.
  virtual int Run();
  // Adds a copy of the new asset at the place of the first candidate and moves every
  // user of the candidates onto it; the candidates are backed up or removed.
  virtual int Apply() = 0;
  // The candidate the user kept, primary first.
  virtual oLibraryAsset* GetRetainedAsset() const;

protected:
  // The decision about one candidate.
  int MapCandidate(oLibraryAsset* candidate, bool& backup, bool& retain, QHash<QString, QString>& contactMap);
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
  QHash<QString, QString> primaryContactMap;
  QHash<QString, QString> secondContactMap;
  int flags = 0;
};

class cMapSinglePackage : public cAssetMapper
{
public:
  cMapSinglePackage(oPackage* package, oLibrary* targetLibrary, const tUpdateOptions& options);
  bool BuildMappingsForUpdate(const oLibraryAsset* candidate, QHash<QString, QString>& byNames) override;
  int Apply() override;
};

class cMapSingleSymbol : public cAssetMapper
{
public:
  cMapSingleSymbol(oSymbol* symbol, oLibrary* targetLibrary, const tUpdateOptions& options);
  bool BuildMappingsForUpdate(const oLibraryAsset* candidate, QHash<QString, QString>& byNames) override;
  int Apply() override;
};

// Moves every user of the old package (devices, 3D packages) onto the new one and backs
// the old one up or removes it.
void ReplacePackageInLibrary(oLibrary* library, oPackage* newPackage, oPackage* oldPackage, bool backup,
                             const QHash<QString, QString>* padMap);
void ReplaceSymbolInLibrary(oLibrary* library, oSymbol* newSymbol, oSymbol* oldSymbol, bool backup,
                            const QHash<QString, QString>* pinMap);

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

// The final map of an update's pads or pins, from the proposal by name and the one by
// position (old name to new name, a null text where there is no counterpart): kind is
// "package", full name the asset's name, "@" and its library's name, item "pads".
// Nothing when the user cancelled. Until the pairing dialog exists the pairs by name
// are taken.
using tPadMappingStep = std::function<std::optional<QHash<QString, QString>>(
    const QString& kind, const QString& fullName, const QString& item, const QHash<QString, QString>& byName,
    const QHash<QString, QString>& byPosition, int compareMode)>;
std::optional<QHash<QString, QString>> MapPadsForUpdate(const QString& kind, const QString& fullName,
                                                        const QString& item, const QHash<QString, QString>& byName,
                                                        const QHash<QString, QString>& byPosition, int compareMode);
// Puts another step in place of the mapping (a script, a test); a null step restores
// the one by name. Answers the step that was in place.
tPadMappingStep SetPadMappingStep(tPadMappingStep step);

// One update of a schematic's embedded library from another library: device sets of the
// embedded library are exchanged for their namesakes, the parts that use them keep their
// places. Every part, placed gate and pin reference moves onto the device, gate and pin of
// the same name in the new set, keeps the attributes its technology gives, and the
// partner board follows each part (its element takes the new device's footprint); the
// old set goes, and so does every symbol and package that the exchange left unused. The
// caller holds the undo step.
//
// Made for one part (REPLACE), the run moves that part alone onto the chosen device of
// another device set, copied into the schematic's library of the chosen one's library.
class cLibraryUpdateContext
{
public:
  // The result bits of a run.
  enum : int {
    lucSchematicModified = 0x1,
    lucBoardModified = 0x2,
    lucCanceled = 0x1000,
    lucFailed = 0x8000,
  };

  // container: the schematic; embedded: one of its libraries; library: the new version;
  // single: only one device set is to be updated.
  cLibraryUpdateContext(oAny* container, oLibrary* embedded, const oLibrary* library, bool single);
  // The part moves onto the device (of a library file or another embedded library) and
  // takes the 3D package of the device of that URN.
  cLibraryUpdateContext(oSchematic* schematic, oPart* part, const oDevice* device, const oPackage3d* package3d);
  cLibraryUpdateContext(const cLibraryUpdateContext&) = delete;
  cLibraryUpdateContext& operator=(const cLibraryUpdateContext&) = delete;

  // False when the run cannot be set up: no schematic, no new library, or an embedded
  // library that is not the schematic's own.
  bool IsValid() const { return m_schematic != nullptr; }
  // Exchanges the embedded set for a copy of the incoming one (for one part: the part's
  // set for the chosen one). Nothing changes, and the answer is false with the reason
  // shown, when a part's device, a placed gate or a connected pin has no namesake in the
  // incoming set. An equal set is no change.
  bool UpdateDeviceSet(oDeviceSet* old, const oDeviceSet* incoming);
  // The whole library is brought up to date: the embedded library also takes the new
  // one's description when the run is finished.
  void PrepareWholeLibraryUpdate() { m_whole = true; }
  // Drops what the exchanges left unused and answers the result bits; true unless an
  // exchange failed or was cancelled.
  bool Finish(int& flags);
  int GetFlags() const { return m_flags; }
  bool IsSingleDeviceSet() const { return m_single; }

private:
  struct tMovedPart;
  // The parts of the schematic and its modules that use the set.
  std::vector<oPart*> PartsUsing(const oDeviceSet* set) const;
  // The reason the parts cannot move onto the incoming set; empty when they can.
  QString CheckMapping(const std::vector<oPart*>& parts, const oDeviceSet* incoming) const;
  // Renames the embedded assets of the incoming set's symbol and package names out of
  // the way when they differ, and remembers them.
  void MakeRoomFor(const oDeviceSet* incoming);
  // The part and its placed gates onto the device of that name in the set.
  tMovedPart MovePart(oPart* part, oDeviceSet* set, const QString& deviceName);
  // The pin references of gates of the set onto the set's pins of their names.
  void RemapPinReferences(const oDeviceSet* set);
  // Annotation carries each device change to the partner board, while the old devices
  // are still there to pair the pads.
  void TellPartner(const std::vector<tMovedPart>& moved);
  bool ReplacePartDeviceSet(oDeviceSet* old, const oDeviceSet* incoming);

  oSchematic* m_schematic = nullptr;
  oPart* m_part = nullptr;
  const oDevice* m_device = nullptr;
  const oPackage3d* m_package3d = nullptr;
  oLibrary* m_embedded = nullptr;
  const oLibrary* m_library = nullptr;
  bool m_single = false;
  bool m_whole = false;
  int m_flags = 0;
  // Assets set aside or left behind by an exchange; the unused ones go at the end.
  QList<oAny*> m_leftBehind;
};
