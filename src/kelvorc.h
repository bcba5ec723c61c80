// The settings store: the program's parameters as text values under dotted keys,
// kept in parameter files between runs and handed out through typed getters.
#pragma once

#include <QString>
#include <QStringList>
#include <QVersionNumber>
#include <map>

struct cSettingsEntry {
  QString value;  // never null inside a store
  bool persistent = true;
};

class cSettingsStore {
public:
  // The main store (auxiliary false) mirrors the cached options and records the
  // version that read it; every other store is auxiliary.
  explicit cSettingsStore(bool auxiliary);
  cSettingsStore(const cSettingsStore&) = delete;
  cSettingsStore& operator=(const cSettingsStore&) = delete;

  // Reads a parameter file over the current values; the store's file becomes path
  // either way. False when the file does not exist or cannot be opened.
  bool Read(const QString& path);
  // Writes the persistent entries when the store changed or its file is missing;
  // the file name "-" means never. False when the file could not be written.
  bool Save();

  // Whether a key reads back as it is from the file Save writes. The file escapes
  // nothing: a key that holds both a double quote and "=", a line end, or blanks at
  // its ends does not.
  static bool IsStorableKey(const QString& key);

  // A missing key with a non-empty default stores the default.
  QString GetString(const QString& key, const QString& defaultValue = QString());
  QString GetStringWithDefault(const QString& key, const char* defaultValue);
  void GetStringAndFlag(const QString& key, const QString& defaultValue, QString& value, bool& persistent);
  // 0 when the value is not a decimal integer.
  int GetInt(const QString& key, int defaultValue, bool storeDefault = true);
  // A missing key stores the default with 6 significant digits and returns that.
  double GetDouble(const QString& key, double defaultValue);
  bool GetBool(const QString& key, bool defaultValue);
  // For values kept in coarser steps than their unit: step times the stored number;
  // the default when that product does not fit an int.
  int GetScaledInt(const QString& key, int defaultValue, int step, bool storeDefault = true);
  // The rest of every key that begins with prefix, in key order.
  QStringList GetList(const QString& prefix) const;

  // A null value removes the key. From command: the SET command or a user program,
  // which makes a new layer sequence take effect at once. False when nothing changed.
  bool Set(const QString& key, const QString& value, bool fromCommand = false, bool persistent = true);
  bool SetInt(const QString& key, int value);
  bool SetBool(const QString& key, bool value);
  bool SetString(const QString& key, const char* value);
  bool SetDouble(const QString& key, double value);
  bool SetScaledInt(const QString& key, int value, int step);
  void Remove(const QString& key);
  // Plain text prefix: "Directories" also removes "DirectoriesOld".
  void RemoveWithPrefix(const QString& prefix);

  void RefreshCachedOptions();
  void StoreCachedOptions();

  const QString& GetFileName() const { return fileName; }
  void SetFileName(const QString& name) { fileName = name; }
  bool IsModified() const { return modified; }
  bool IsAuxiliary() const { return auxiliary; }
  bool Contains(const QString& key) const { return entries.count(key) != 0; }

private:
  // Stored without Set: marks nothing modified and tells no one.
  void Insert(const QString& key, const QString& value, bool persistent);

  std::map<QString, cSettingsEntry> entries;
  QString fileName;
  bool modified = false;
  const bool auxiliary;
};

// The settings that other parts read without a lookup, mirrored by the main store
// whenever one of them changes. Booleans are stored as "0" or "1".
struct cCachedOptions {
  bool deleteWireJointsWithoutCtrl = false;          // Cmd.Delete.WireJointsWithoutCtrl
  bool wireIgnoreCtrlForRadiusMode = false;          // Cmd.Wire.IgnoreCtrlForRadiusMode
  bool legacyRightClickWireBendStyle = false;        // Cmd.LegacyRightClickWireBendStyle
  bool autoOpenProjectFolder = true;                 // ControlPanel.View.AutoOpenProjectFolder
  bool allowUserOverrideConsistencyCheck = false;    // Erc.AllowUserOverrideConsistencyCheck
  QString externalTextEditor;                        // Interface.ExternalTextEditor
  int preferredUnit = 0;                             // Interface.PreferredUnit
  bool useCtrlForPanning = false;                    // Interface.UseCtrlForPanning
  bool drawUnprocessedPolygonEdgesContinuous = false;  // Option.DrawUnprocessedPolygonEdgesContinuous
  QString layerSequence;                             // Option.LayerSequence
  int ratsnestLimit = 0;                             // Option.RatsnestLimit
  bool repositionMouseCursorAfterContextMenu = false;  // Option.RepositionMouseCursorAfterContextMenu
  bool showPartOrigins = true;                       // Option.ShowPartOrigins
  bool showTextOrigins = true;                       // Option.ShowTextOrigins
  bool toggleCtrlForGroupSelectionAndContextMenu = false;  // Option.ToggleCtrlForGroupSelectionAndContextMenu
  bool alwaysUseDeviceNameAsValue = false;           // Sch.Cmd.Add.AlwaysUseDeviceNameAsValue
  bool warnPartHasNoUserDefinableValue = true;       // Warning.PartHasNoUserDefinableValue
  bool warnSupplyPinAutoOverwriteGeneratedNetName = false;  // Warning.SupplyPinAutoOverwriteGeneratedNetName
  int addPopularityThreshold = 8;                    // Dialog.Add.Sch.Popularity.Threshold
};

extern cCachedOptions CachedOptions;

// The program's main store, there before main runs.
extern cSettingsStore KelvoRc;

// A scratch store that lives until the program ends; it has no file.
cSettingsStore& GetDefaultSettingsStore();

// Fills the main store at start-up. optionValue is the -U file of the command line:
// empty for the usual files, "-" for none at all.
void LoadSettings(const QString& optionValue);
// A proxy password that a settings file still holds moves into the credential store and
// leaves the settings.
void MoveSecretsToCredentialStore(cSettingsStore& store);
// The earlier versions' user file "kelvorc.usr".
QString GetUserSettingsFileName();
// The per-version folder of the user's parameter file (created when missing).
QString GetSettingsVersionFolder();
void SetLocaleCodecUtf8();

// Offers the parameter files of earlier versions (cSelectVersion) and reads the chosen
// one into the main store, adapted to this version. False when none was chosen.
bool ImportEarlierSettings(const QString& settingsFolder);

// Adapts imported values whose meaning changed since the version they came from; an
// empty version (a file chosen by browsing) counts as the oldest.
void MigrateImportedSettings(const QVersionNumber& version);
