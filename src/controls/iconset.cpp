/*
 * Defines the global icons and fills them from SVG files under the program directory. One key
 * list, expanded by macros, yields both the icon variables and the name table, so lookups by key
 * and file names derive from the same entries. LoadSvgIcons walks the sorted file list and adds
 * each file to its icon; until then the lookups return icons without pictures. The missing-file
 * count and the hook are shared by the whole program.
 */
#include "controls/iconset.h"

#include <QFileInfo>
#include <QHash>
#include <QSize>
#include <QtGlobal>

#include <algorithm>
#include <utility>
#include <vector>

namespace SvgIcons {
#define KELVO_DEFINE_SVG_ICON(key) QIcon key;
KELVO_SVG_ICON_KEYS(KELVO_DEFINE_SVG_ICON)
#undef KELVO_DEFINE_SVG_ICON
}  // namespace SvgIcons

namespace IconSetState {
struct Key {
  const char* name;
  QIcon* icon;
};

#define KELVO_SVG_ICON_ENTRY(key) {#key, &SvgIcons::key},
const Key keys[] = {KELVO_SVG_ICON_KEYS(KELVO_SVG_ICON_ENTRY)};
#undef KELVO_SVG_ICON_ENTRY
// Stops the build when the key list and the published count drift apart.
static_assert(sizeof keys / sizeof keys[0] == SvgIconKeyCount, "one entry per key");

// The keys that have a picture of their own for the disabled look.
QIcon* const disabledKeys[] = {
  &SvgIcons::AlignBottom, &SvgIcons::AlignHorizontal, &SvgIcons::AlignLeft, &SvgIcons::AlignRight,
  &SvgIcons::AlignTop, &SvgIcons::AlignVertical, &SvgIcons::Back, &SvgIcons::DistributeHorizontal,
  &SvgIcons::DistributeVertical, &SvgIcons::Forward, &SvgIcons::Go, &SvgIcons::Modified,
  &SvgIcons::Redo, &SvgIcons::SheetNew, &SvgIcons::SheetRemove, &SvgIcons::Stop,
  &SvgIcons::Undo,
};

struct File {
  QString name;
  QIcon* icon;
  int mode;
};

// Finds the key by the icon's address, not its content; null for an icon outside the table.
const char* NameOf(const QIcon* icon)
{
  for (const Key& key : keys)
    if (key.icon == icon)
      return key.name;
  return nullptr;
}

// All 361 files in ascending byte order of their names, so that "Undo_D.svg" follows
// "UndoDelimiter.svg".
std::vector<File> Files()
{
  std::vector<File> files;
  for (const Key& key : keys)
    files.push_back({QString::fromLatin1(key.name) + QStringLiteral(".svg"), key.icon, QIcon::Normal});
  for (QIcon* icon : disabledKeys)
    files.push_back({QString::fromLatin1(NameOf(icon)) + QStringLiteral("_D.svg"), icon, QIcon::Disabled});
  files.push_back({QStringLiteral("Annotation_A.svg"), &SvgIcons::Annotation, QIcon::Active});
  files.push_back({QStringLiteral("Annotation_S.svg"), &SvgIcons::Annotation, QIcon::Selected});
  // Comparing Latin-1 bytes keeps the order independent of locale. "Undo.svg" precedes
  // "Undo_D.svg" because '.' is 46 and '_' is 95.
  std::sort(files.begin(), files.end(),
            [](const File& a, const File& b) { return a.name.toLatin1() < b.name.toLatin1(); });
  return files;
}

const QHash<QString, QIcon*>& ByKey()
{
  // Built on first use; it holds addresses of the globals, so it stays valid when icons are loaded
  // afterwards.
  static const QHash<QString, QIcon*> table = [] {
    QHash<QString, QIcon*> byKey;
    for (const Key& key : keys)
      byKey.insert(QString::fromLatin1(key.name), key.icon);
    return byKey;
  }();
  return table;
}

// Only grows: later loads stay quiet once five files were reported.
int missingFiles = 0;
cSvgIconFileHook fileHook;
}  // namespace IconSetState

void AddSvgIconFile(QIcon& icon, const QString& path, int mode)
{
  // QIcon::addFile returns nothing, so a missing file has to be detected beforehand.
  if (QFileInfo::exists(path)) {
    icon.addFile(path, QSize(), QIcon::Mode(mode), QIcon::Off);
    return;
  }
  // With seven files missing, four are named, the fifth prints the ellipsis and the last two are
  // only counted.
  const int count = ++IconSetState::missingFiles;
  if (count <= 4)
    qWarning("Missing SVG icon: %s", qUtf8Printable(path));
  else if (count == 5)
    qWarning("Missing SVG icon: ...");
}

bool LoadSvgIcons(const QString& programDirectory)
{
  const QString folder = programDirectory + QStringLiteral("/bin/icons/");
  for (const IconSetState::File& file : IconSetState::Files()) {
    const QString path = folder + file.name;
    // Runs before the existence check, so the hook also sees paths of missing files.
    if (IconSetState::fileHook)
      IconSetState::fileHook(path, file.mode);
    AddSvgIconFile(*file.icon, path, file.mode);
  }
  // The count spans all loads and direct AddSvgIconFile calls, so an earlier miss still gives
  // false.
  return IconSetState::missingFiles == 0;
}

int GetMissingSvgIconCount()
{
  return IconSetState::missingFiles;
}

QIcon* FindSvgIcon(const QString& key)
{
  return IconSetState::ByKey().value(key, nullptr);
}

const QIcon& GetSvgIcon(const QString& key)
{
  // Static, so the reference returned for an unknown key stays valid.
  static const QIcon none;
  const QIcon* icon = FindSvgIcon(key);
  return icon ? *icon : none;
}

QStringList GetSvgIconKeys()
{
  QStringList keys;
  for (const IconSetState::Key& key : IconSetState::keys)
    keys << QString::fromLatin1(key.name);
  return keys;
}

cSvgIconFileHook SetSvgIconFileHook(cSvgIconFileHook hook)
{
  // Hands back the previous hook, which lets the caller restore it later.
  return std::exchange(IconSetState::fileHook, std::move(hook));
}
