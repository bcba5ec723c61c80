/*
 * Translates the type numbers of design objects to names and icons, and names back to numbers,
 * from one constant table indexed by type number. Look-ups by number check the range before they
 * touch a row, while both name searches share one linear scan. The icons come from a map filled
 * from the same table on first use.
 */
#include "model/objecttypes.h"

#include "application/kelvoapp.h"

#include <QCoreApplication>
#include <QMap>

namespace ObjectTypeDetail {

struct cTypeEntry {
  const char* name;
  const char* icon; // null when the type has none
};

// Row order must match eObjectType, as the number is the index: row 4 is otBusWire. Leaving a row
// out shifts all later ones and gives the last a null name.
const cTypeEntry Types[otNone] = {
    {"Airwire", "Signal.svg"},
    {"Attribute", "Attribute.svg"},
    {"Board", nullptr},
    {"Bus", "Bus.svg"},
    {"Bus Wire", "Bus.svg"},
    {"Circle", "Circle.svg"},
    {"Dimension", "Dimension.svg"},
    {"Drawing", nullptr},
    {"Device", "Package.svg"},
    {"Frame", "Frame.svg"},
    {"Gate", "OpenSym.svg"},
    {"Group", "PersistentGroup.svg"},
    {"Hole", "Hole.svg"},
    {"Part", "OpenSym.svg"},
    {"Junction", "Junction.svg"},
    {"Label", "Label.svg"},
    {"Line", "Wire.svg"},
    {"Module Instance", "Module.svg"},
    {"Module", nullptr},
    {"Net", "Route.svg"},
    {"NetClass", nullptr},
    {"Pad", "Pad.svg"},
    {"Part", "OpenSym.svg"},
    {"Pin", "Pin.svg"},
    {"Port", "Port.svg"},
    {"Polygon", "Polygon.svg"},
    {"Polygon Edge", "Polygon.svg"},
    {"Probe", "SimCurrentProbe.svg"},
    {"Rectangle", "Rect.svg"},
    {"Schematic", nullptr},
    {"Sheet", nullptr},
    {"Signal", "Signal.svg"},
    {"Smd", "Smd.svg"},
    {"Spline", "Spline.svg"},
    {"Text", "Text.svg"},
    {"Via", "Via.svg"},
    {"Wire", "Route.svg"},
};

bool IsKnownType(int type)
{
  return type >= 0 && type < otNone;
}

int FindType(const QString& text, bool compact)
{
  for (int type = 0; type < otNone; ++type) {
    QString name = QString::fromLatin1(Types[type].name);
    // Only the table's name loses its blanks, not the text: in compact mode "buswire" gives 4, but
    // "Bus Wire" gives 37.
    if (compact)
      name.remove(QLatin1Char(' '));
    if (name.compare(text, Qt::CaseInsensitive) == 0)
      return type;
  }
  return otNone;
}

} // namespace ObjectTypeDetail

using namespace ObjectTypeDetail;

QString GetObjectTypeName(int type)
{
  return QString::fromLatin1(IsKnownType(type) ? Types[type].name : "None");
}

int FindObjectTypeByName(const QString& name)
{
  return FindType(name, false);
}

int FindObjectTypeByCompactName(const QString& name)
{
  return FindType(name, true);
}

QString GetObjectTypeIconFile(int type)
{
  if (!IsKnownType(type) || !Types[type].icon)
    return QString();
  return QString::fromLatin1(Types[type].icon);
}

QIcon GetObjectTypeIcon(int type)
{
  // Built on first use; function-local statics are initialised thread-safely.
  static const QMap<int, QIcon> icons = [] {
    QMap<int, QIcon> map;
    // The first call settles the folder for the rest of the run, including the fallback taken
    // without an application object.
    const Application::cKelvoApp* application = Application::GetApplicationObject();
    const QString programFolder =
        application ? application->GetProgramDirectory() : QCoreApplication::applicationDirPath();
    const QString folder = programFolder + QStringLiteral("/bin/icons/");
    for (int n = 0; n < otNone; ++n)
      if (Types[n].icon)
        map.insert(n, QIcon(folder + QString::fromLatin1(Types[n].icon)));
    return map;
  }();
  // Numbers out of range have no key, so value() returns an empty QIcon without a range check.
  return icons.value(type);
}
