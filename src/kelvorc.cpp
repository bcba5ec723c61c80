#include "kelvorc.h"
#include "webapi/credentialstore.h"
#include "webapi/webapi.h"

#include "application/kelvoapp.h"
#include "application/version.h"
#include "cstools.h"
#include "directories.h"
#include "files.h"
#include "kelvoassert.h"
#include "legacyobserverhelper.h"
#include "messages.h"
#include "model/dflayers.h"
#include "selectversion.h"
#include "texttools.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <QVariantMap>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <vector>

// The variables come first: the main store below writes them into itself when it is
// constructed.
cCachedOptions CachedOptions;

namespace KelvoRcOptions {
enum Kind { Flag, Number, Text };

struct cCachedOption {
  const char* key;
  Kind kind;
  int defaultValue;
  bool cCachedOptions::*flag;
  int cCachedOptions::*number;
  QString cCachedOptions::*text;
};

constexpr cCachedOption F(const char* key, int defaultValue, bool cCachedOptions::*member)
{
  return {key, Flag, defaultValue, member, nullptr, nullptr};
}
constexpr cCachedOption N(const char* key, int defaultValue, int cCachedOptions::*member)
{
  return {key, Number, defaultValue, nullptr, member, nullptr};
}
constexpr cCachedOption T(const char* key, QString cCachedOptions::*member)
{
  return {key, Text, 0, nullptr, nullptr, member};
}

const cCachedOption Table[] = {
    F("Cmd.Delete.WireJointsWithoutCtrl", 0, &cCachedOptions::deleteWireJointsWithoutCtrl),
    F("Cmd.Wire.IgnoreCtrlForRadiusMode", 0, &cCachedOptions::wireIgnoreCtrlForRadiusMode),
    F("Cmd.LegacyRightClickWireBendStyle", 0, &cCachedOptions::legacyRightClickWireBendStyle),
    F("ControlPanel.View.AutoOpenProjectFolder", 1, &cCachedOptions::autoOpenProjectFolder),
    F("Erc.AllowUserOverrideConsistencyCheck", 0, &cCachedOptions::allowUserOverrideConsistencyCheck),
    T("Interface.ExternalTextEditor", &cCachedOptions::externalTextEditor),
    N("Interface.PreferredUnit", 0, &cCachedOptions::preferredUnit),
    F("Interface.UseCtrlForPanning", 0, &cCachedOptions::useCtrlForPanning),
    F("Option.DrawUnprocessedPolygonEdgesContinuous", 0, &cCachedOptions::drawUnprocessedPolygonEdgesContinuous),
    T("Option.LayerSequence", &cCachedOptions::layerSequence),
    N("Option.RatsnestLimit", 0, &cCachedOptions::ratsnestLimit),
    F("Option.RepositionMouseCursorAfterContextMenu", 0, &cCachedOptions::repositionMouseCursorAfterContextMenu),
    F("Option.ShowPartOrigins", 1, &cCachedOptions::showPartOrigins),
    F("Option.ShowTextOrigins", 1, &cCachedOptions::showTextOrigins),
    F("Option.ToggleCtrlForGroupSelectionAndContextMenu", 0,
      &cCachedOptions::toggleCtrlForGroupSelectionAndContextMenu),
    F("Sch.Cmd.Add.AlwaysUseDeviceNameAsValue", 0, &cCachedOptions::alwaysUseDeviceNameAsValue),
    F("Warning.PartHasNoUserDefinableValue", 1, &cCachedOptions::warnPartHasNoUserDefinableValue),
    F("Warning.SupplyPinAutoOverwriteGeneratedNetName", 0, &cCachedOptions::warnSupplyPinAutoOverwriteGeneratedNetName),
    N("Dialog.Add.Sch.Popularity.Threshold", 8, &cCachedOptions::addPopularityThreshold),
};

QString Key(const char* key)
{
  return QString::fromLatin1(key);
}

QString IntText(int value)
{
  return QString::number(value, 10).toUpper();
}

QString DoubleText(double value)
{
  return QString::number(value, 'g', 6);
}

// One line of a parameter file, its line end included.
QString Line(const QString& key, QString value)
{
  value.replace(QLatin1Char('\n'), QLatin1Char(' '));
  // Only a "#" in the first column makes a comment, and keys are read trimmed: a
  // blank in front keeps such a key a key when the file is read again.
  const QString written = key.startsWith(QLatin1Char('#')) ? QLatin1Char(' ') + key : key;
  return QStringLiteral("%1 = \"%2\"\n").arg(written, value);
}

// The entry of one line of a parameter file, its line end removed; false for an empty
// line, a comment or a line without "=".
bool SplitLine(const QString& line, QString& key, QString& value)
{
  if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
    return false;
  // The value is written in quotes and may hold "=", a key may hold one too (the name
  // of a global filter): the key ends at the last "=" before the value's quote.
  const int quote = line.indexOf(QLatin1Char('"'));
  int equals = quote > 0 ? line.lastIndexOf(QLatin1Char('='), quote - 1) : -1;
  if (equals < 0)
    equals = line.indexOf(QLatin1Char('='));
  if (equals < 0)
    return false;
  key = line.left(equals).trimmed();
  value = line.mid(equals + 1).trimmed();
  if (value.startsWith(QLatin1Char('"')))
    value.remove(0, 1);
  if (value.endsWith(QLatin1Char('"')))
    value.chop(1);
  return true;
}

}  // namespace KelvoRcOptions

cSettingsStore KelvoRc(false);

cSettingsStore::cSettingsStore(bool auxiliary) : auxiliary(auxiliary)
{
  if (!auxiliary)
    StoreCachedOptions();
}

void cSettingsStore::Insert(const QString& key, const QString& value, bool persistent)
{
  cSettingsEntry& entry = entries[key];
  entry.value = value.isNull() ? QStringLiteral("") : value;
  entry.persistent = persistent;
}

bool cSettingsStore::Read(const QString& path)
{
  fileName = path;
  if (!QFileInfo::exists(path))
    return false;
  cFile file(path, "rt");
  if (!file.stream)
    return false;
  for (QString line = ReadTextLine(file.stream); !line.isNull(); line = ReadTextLine(file.stream)) {
    QString key, value;
    if (KelvoRcOptions::SplitLine(line, key, value))
      Insert(key, value, true);
  }
  file.Close();

  if (!auxiliary)
    Set(QStringLiteral("KELVO.Version"), QString::asprintf("%d.%d", KelvoVersionMajor, KelvoVersionMinor));
  if (GetStringWithDefault(QStringLiteral("Brd.Palette"), "").isEmpty())
    Set(QStringLiteral("Brd.Palette"), GetInt(QStringLiteral("Brd.WhiteBackground"), 0, true) ? QStringLiteral("1")
                                                                                                 : QStringLiteral("0"));
  if (GetStringWithDefault(QStringLiteral("Sch.Palette"), "").isEmpty())
    Set(QStringLiteral("Sch.Palette"), GetInt(QStringLiteral("Sch.WhiteBackground"), 1, true) ? QStringLiteral("1")
                                                                                                 : QStringLiteral("0"));
  RefreshCachedOptions();
  return true;
}

bool cSettingsStore::Save()
{
  if (fileName == QLatin1String("-"))
    return true;
  if (!modified && QFileInfo::exists(fileName))
    return true;
  // The user's own settings (account and proxy names among them): readable by the user
  // alone, also through the temporary file of the safe write.
  cFile file(fileName, "wtS", 0600);
  if (!file.stream)
    return false;
  QByteArray text = QStringLiteral("# KELVO Parameter File (generated by KELVO Version %1 - DO NOT EDIT!)\n\n")
                        .arg(GetVersionString())
                        .toUtf8();
  QStringList keys;
  for (const auto& entry : entries)
    keys << entry.first;
  for (const QString& key : SortNaturally(keys)) {
    const auto it = entries.find(key);
    if (it == entries.end() || !it->second.persistent)
      continue;
    text += KelvoRcOptions::Line(key, it->second.value).toUtf8();
  }
  file.Write(text.constData(), 1, size_t(text.size()));
  return file.Close() == feNone;
}

bool cSettingsStore::IsStorableKey(const QString& key)
{
  // Nothing in the file's line marks where a key ends: it is found as the reader finds it.
  QString line = KelvoRcOptions::Line(key, QString());
  line.chop(1);
  if (line.contains(QLatin1Char('\n')) || line.contains(QLatin1Char('\r')))
    return false;
  QString read, value;
  return KelvoRcOptions::SplitLine(line, read, value) && read == key && value.isEmpty();
}

QString cSettingsStore::GetString(const QString& key, const QString& defaultValue)
{
  const auto it = entries.find(key);
  if (it != entries.end())
    return it->second.value;
  if (!defaultValue.isEmpty()) {
    Insert(key, defaultValue, true);
    modified = true;
  }
  return defaultValue;
}

QString cSettingsStore::GetStringWithDefault(const QString& key, const char* defaultValue)
{
  // An empty default gives a null text, so that a missing text option stays missing
  // when the cached options are written back.
  return GetString(key, defaultValue && *defaultValue ? QString::fromLocal8Bit(defaultValue) : QString());
}

void cSettingsStore::GetStringAndFlag(const QString& key, const QString& defaultValue, QString& value,
                                      bool& persistent)
{
  const auto it = entries.find(key);
  if (it != entries.end()) {
    value = it->second.value;
    persistent = it->second.persistent;
    return;
  }
  value = GetString(key, defaultValue);
  persistent = !defaultValue.isEmpty();
}

int cSettingsStore::GetInt(const QString& key, int defaultValue, bool storeDefault)
{
  const auto it = entries.find(key);
  if (it != entries.end()) {
    bool ok = false;
    const int value = it->second.value.toInt(&ok, 10);
    return ok ? value : 0;
  }
  if (storeDefault) {
    Insert(key, KelvoRcOptions::IntText(defaultValue), true);
    modified = true;
  }
  return defaultValue;
}

double cSettingsStore::GetDouble(const QString& key, double defaultValue)
{
  const auto it = entries.find(key);
  if (it != entries.end())
    return it->second.value.toDouble();
  const QString text = KelvoRcOptions::DoubleText(defaultValue);
  Insert(key, text, true);
  modified = true;
  return text.toDouble();
}

bool cSettingsStore::GetBool(const QString& key, bool defaultValue)
{
  return GetInt(key, defaultValue ? 1 : 0, true) != 0;
}

int cSettingsStore::GetScaledInt(const QString& key, int defaultValue, int step, bool storeDefault)
{
  const int64_t value = int64_t(step) * GetInt(key, defaultValue / step, storeDefault);
  // A stored number too large for the unit is as unusable as one that is no number.
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
    return defaultValue;
  return int(value);
}

QStringList cSettingsStore::GetList(const QString& prefix) const
{
  QStringList rests;
  for (auto it = entries.lower_bound(prefix); it != entries.end() && it->first.startsWith(prefix); ++it)
    rests << it->first.mid(prefix.length());
  return rests;
}

bool cSettingsStore::Set(const QString& key, const QString& value, bool fromCommand, bool persistent)
{
  const auto it = entries.find(key);
  if (it != entries.end() && !value.isNull() && it->second.value == value && it->second.persistent == persistent)
    return false;
  if (value.isNull())
    entries.erase(key);
  else
    Insert(key, value, persistent);
  modified = true;
  RefreshCachedOptions();
  if (fromCommand && key == QLatin1String("Option.LayerSequence"))
    ParseLayerSequence(CachedOptions.layerSequence, 0);
  emit GetSettingsObserver()->KelvoRcChanged(this);
  return true;
}

bool cSettingsStore::SetInt(const QString& key, int value)
{
  return Set(key, KelvoRcOptions::IntText(value), false, true);
}

bool cSettingsStore::SetBool(const QString& key, bool value)
{
  return Set(key, value ? QStringLiteral("1") : QStringLiteral("0"), false, true);
}

bool cSettingsStore::SetString(const QString& key, const char* value)
{
  return Set(key, QString::fromLocal8Bit(value), false, true);
}

bool cSettingsStore::SetDouble(const QString& key, double value)
{
  return Set(key, KelvoRcOptions::DoubleText(value), false, true);
}

bool cSettingsStore::SetScaledInt(const QString& key, int value, int step)
{
  return SetInt(key, value / step);
}

void cSettingsStore::Remove(const QString& key)
{
  entries.erase(key);
  modified = true;
}

void cSettingsStore::RemoveWithPrefix(const QString& prefix)
{
  const QStringList rests = GetList(prefix);
  for (const QString& rest : rests)
    Remove(prefix + rest);
}

void cSettingsStore::RefreshCachedOptions()
{
  if (auxiliary)
    return;
  using namespace KelvoRcOptions;
  for (const cCachedOption& option : Table) {
    switch (option.kind) {
    case Flag:
      CachedOptions.*option.flag = GetInt(Key(option.key), option.defaultValue, true) != 0;
      break;
    case Number:
      CachedOptions.*option.number = GetInt(Key(option.key), option.defaultValue, true);
      break;
    case Text:
      CachedOptions.*option.text = GetStringWithDefault(Key(option.key), "");
      break;
    }
  }
}

void cSettingsStore::StoreCachedOptions()
{
  if (auxiliary)
    return;
  using namespace KelvoRcOptions;
  for (const cCachedOption& option : Table) {
    switch (option.kind) {
    case Flag:
      SetInt(Key(option.key), CachedOptions.*option.flag ? 1 : 0);
      break;
    case Number:
      SetInt(Key(option.key), CachedOptions.*option.number);
      break;
    case Text:
      Set(Key(option.key), CachedOptions.*option.text, false, true);
      break;
    }
  }
}

cSettingsStore& GetDefaultSettingsStore()
{
  static cSettingsStore store(true);
  return store;
}

QString GetUserSettingsFileName()
{
  QString folder = GetEnvironmentText(QStringLiteral("HOME"));
  if (folder.isEmpty())
    folder = GetLegacyAppDataFolder();
  QString path = folder + QStringLiteral("/kelvorc.usr");
  return path.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

QString GetSettingsVersionFolder()
{
  const QString folder = GetAppDataDirectory() + QStringLiteral("/settings/") + GetVersionString();
  QDir().mkpath(folder);
  return folder;
}

void SetLocaleCodecUtf8()
{
  Application::cKelvoApp::UseUtf8ForLocalText();
}

void LoadSettings(const QString& optionValue)
{
  if (optionValue == QLatin1String("-")) {
    KelvoRc.SetFileName(optionValue);
  } else if (!optionValue.isEmpty()) {
    if (!KelvoRc.Read(optionValue)) {
      KelvoRc.SetInt(QStringLiteral("Directories.UseDefault"), 1);
      std::fputs(TR("Can't open '%1'\n").arg(optionValue).toLocal8Bit().constData(), stderr);
    }
  } else {
    KelvoRc.Read(MakeAbsolutePath(QStringLiteral("kelvorc"), GetProgramFolder()));
    const QString settingsFolder = GetAppDataDirectory() + QStringLiteral("/settings");
    const QString userFile = MakeAbsolutePath(QStringLiteral("kelvorc"), GetSettingsVersionFolder());
    if (!QFileInfo::exists(userFile)) {
      // Only a run with windows can ask; every other start begins with default folders.
      const Application::cKelvoApp* app = Application::GetApplicationObject();
      if (!app || !app->IsGuiMode() || !ImportEarlierSettings(settingsFolder))
        KelvoRc.SetInt(QStringLiteral("Directories.UseDefault"), 1);
    }
    KelvoRc.Read(userFile);
  }
  MoveSecretsToCredentialStore(KelvoRc);
  SetLocaleCodecUtf8();
}

void MoveSecretsToCredentialStore(cSettingsStore& store)
{
  // Written by earlier versions in clear; from now on it lives only in the store.
  const QString key = ProxyPasswordName();
  if (!store.Contains(key))
    return;
  cCredentialStore::Instance().Store(key, store.GetString(key));
  store.Remove(key);
}

namespace KelvoRcImport {
struct cCandidate {
  QVersionNumber version;
  QString file;
};

// The version of an earlier versions' user file: the one that last read it, else the
// one in its header line; none when neither is readable.
QVersionNumber UserFileVersion(const QString& path)
{
  cSettingsStore store(true);
  if (!store.Read(path))
    return QVersionNumber();
  QVersionNumber version = QVersionNumber::fromString(store.GetString(QStringLiteral("KELVO.Version"), QString()));
  if (!version.isNull())
    return version;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
    return version;
  static const QRegularExpression header(QStringLiteral("KELVO Version (\\d+.\\d+.\\d+)"));
  const QRegularExpressionMatch match = header.match(QString::fromUtf8(file.readLine()));
  if (match.hasMatch())
    version = QVersionNumber::fromString(match.captured(1));
  return version;
}

std::vector<cCandidate> FindCandidates(const QString& settingsFolder)
{
  std::vector<cCandidate> candidates;
  static const QRegularExpression versionFolder(QStringLiteral("^[0-9]+\\.[0-9]+\\.[0-9]+$"));
  const QStringList folders = QDir(settingsFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
  for (const QString& folder : folders) {
    const QString file = QStringLiteral("%1/%2/%3").arg(settingsFolder, folder, QStringLiteral("kelvorc"));
    if (versionFolder.match(folder).hasMatch() && QFileInfo::exists(file))
      candidates.push_back({QVersionNumber::fromString(folder), file});
  }
  const QString userFile = GetUserSettingsFileName();
  if (QFileInfo::exists(userFile)) {
    const QVersionNumber version = UserFileVersion(userFile);
    if (version.segmentCount() > 0)
      candidates.push_back({version, userFile});
  }
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const cCandidate& a, const cCandidate& b) { return a.version < b.version; });
  return candidates;
}
}  // namespace KelvoRcImport

cSelectVersion::cSelectVersion(const QString& settingsFolder, const QString& message, QWidget* parent)
    : cDialog(parent, TR("Import Settings"), 0, true), settingsFolder(settingsFolder)
{
  auto* box = new QVBoxLayout;
  GetContentLayout()->addLayout(box);
  if (!message.isEmpty())
    box->addWidget(new QLabel(message, this));
  versions = new QComboBox(this);
  box->addWidget(versions);
  const QVersionNumber current = QVersionNumber::fromString(GetVersionString());
  for (const KelvoRcImport::cCandidate& candidate : KelvoRcImport::FindCandidates(settingsFolder)) {
    QVariantMap data;
    data.insert(QStringLiteral("version"), candidate.version.toString());
    data.insert(QStringLiteral("file"), candidate.file);
    versions->addItem(QIcon(), QStringLiteral("KELVO ") + candidate.version.toString(), data);
    // The newest version below this one is the likely wish.
    if (candidate.version < current)
      versions->setCurrentIndex(versions->count() - 1);
  }
  box->addStretch();
  layout()->setSizeConstraint(QLayout::SetFixedSize);
  QPushButton* browse = AddButton(TR("&Browse..."), QDialogButtonBox::ActionRole);
  connect(browse, &QPushButton::clicked, this, &cSelectVersion::Browse);
}

int cSelectVersion::exec()
{
  if (versions->count() == 0)
    return QDialog::Rejected;
  return cDialog::exec();
}

void cSelectVersion::accept()
{
  const QVariantMap data = versions->currentData().toMap();
  selectedVersion = data.value(QStringLiteral("version")).toString();
  selectedFile = data.value(QStringLiteral("file")).toString();
  cDialog::accept();
}

void cSelectVersion::Browse()
{
  const QString chosen = QFileDialog::getOpenFileName(this, TR("Choose kelvorc file ..."),
                                                      ExpandPathVariables(GetUserDataRoot()), QString(), nullptr,
                                                      QFileDialog::ReadOnly);
  if (chosen.isEmpty() || !QFileInfo::exists(chosen))
    return;
  selectedVersion = QString();
  selectedFile = chosen;
  // The list's choice does not count.
  cDialog::done(QDialog::Accepted);
}

bool ImportEarlierSettings(const QString& settingsFolder)
{
  cSelectVersion select(settingsFolder,
                        TR("Your settings can be imported from a previous KELVO version.\n Choose a version "
                           "below, browse for a specific .kelvorc file, or cancel to use default settings."),
                        nullptr);
  if (!select.Execute(QPoint(-1, -1)))
    return false;
  KelvoRc.Read(select.GetSelectedFile());
  MigrateImportedSettings(select.GetSelectedVersion());
  return true;
}

void MigrateImportedSettings(const QVersionNumber& version)
{
  if (version.isNull() || version < QVersionNumber(9, 1, 0)) {
    KelvoRc.RemoveWithPrefix(QStringLiteral("Directories"));
    KelvoRc.SetInt(QStringLiteral("Directories.UseDefault"), 1);
    KelvoRc.SetInt(QStringLiteral("Interface.IconSize"), 20);
  }
  if (version.isNull() || version < QVersionNumber(9, 4, 0))
    KelvoRc.Remove(QStringLiteral("Interface.MouseButtonReleaseTimeout"));
}
