#include "controls/iconset.h"

#include <QFileInfo>
#include <QHash>
#include <QIcon>
#include <QtGlobal>

namespace IconSetState {
// File names (without ".svg") of the icon table; the editors' controls add theirs.
const QStringList& IconTable()
{
  static const QStringList table;
  return table;
}

QHash<QString, QIcon>& LoadedIcons()
{
  static QHash<QString, QIcon> icons;
  return icons;
}
}  // namespace IconSetState

bool LoadSvgIconFiles(const QString& folder, const QStringList& fileNames)
{
  int missing = 0;
  for (const QString& name : fileNames) {
    const QString path = folder + name + QStringLiteral(".svg");
    if (!QFileInfo::exists(path)) {
      ++missing;
      if (missing <= 4)
        qWarning("Missing SVG icon: %s", qUtf8Printable(path));
      else if (missing == 5)
        qWarning("Missing SVG icon: ...");
      continue;
    }
    QIcon icon(path);
    const QString disabled = folder + name + QStringLiteral("_D.svg");
    if (QFileInfo::exists(disabled))
      icon.addFile(disabled, QSize(), QIcon::Disabled);
    IconSetState::LoadedIcons().insert(name, icon);
  }
  return missing == 0;
}

bool LoadSvgIconSet(const QString& programFolder)
{
  return LoadSvgIconFiles(programFolder + QStringLiteral("/bin/icons/"), IconSetState::IconTable());
}

QIcon GetSvgIcon(const QString& name)
{
  return IconSetState::LoadedIcons().value(name);
}
