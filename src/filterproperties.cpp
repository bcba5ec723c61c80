/*
 * Builds a fixed table of filter properties once and answers name lookups from it. The constructor
 * copies each row of a static array into a map keyed by name and picks the operators from the
 * row's form and code. Callers share one const instance, so nothing changes after construction.
 * Find is case-sensitive; Spelling turns a loosely typed name into the key that Find needs.
 */
#include "filterproperties.h"

#include <QString>
#include <QStringList>

#include <map>

FilterPropertyRegistry::FilterPropertyRegistry()
{
  using P = FilterPropertyInfo;
  const QStringList equality{QStringLiteral("="), QStringLiteral("!=")};
  const QStringList ordering{QStringLiteral("="),  QStringLiteral("!="), QStringLiteral("<"),
                             QStringLiteral("<="), QStringLiteral(">"),  QStringLiteral(">=")};
  struct tRow {
    const char* name;
    int code;
    int form;
    int applicability;
  };
  // The codes steer the loop below: 2 sets valueType, and 1, 3 and 4 keep a comparison row from
  // getting the ordering operators. Renumbering a row therefore changes more than its code.
  static const tRow rows[] = {
    {"ObjectType", 1, P::fpComparison, P::faBoth},
    {"Value", 2, P::fpComparison, P::faBoth},
    {"Name", 3, P::fpComparison, P::faBoth},
    {"DeviceName", 4, P::fpComparison, P::faSchematic},
    {"Width", 5, P::fpComparison, P::faBoth},
    {"Length", 6, P::fpComparison, P::faBoth},
    {"PositionX", 7, P::fpComparison, P::faBoth},
    {"PositionY", 8, P::fpComparison, P::faBoth},
    {"Rotation", 9, P::fpComparison, P::faBoth},
    {"PadCount", 10, P::fpComparison, P::faBoard},
    {"ViaShape", 11, P::fpComparison, P::faBoard},
    {"PadShape", 12, P::fpComparison, P::faBoard},
    {"InLibrary", 13, P::fpMembership, P::faBoth},
    {"InNetClass", 14, P::fpMembership, P::faBoth},
    {"InFilter", 15, P::fpMembership, P::faBoth},
    {"IsLocked", 16, P::fpFlag, P::faBoard},
    {"IsMemberOfBus", 17, P::fpMembership, P::faBoth},
    {"IsSimReady", 18, P::fpFlag, P::faBoth},
    {"RequiresSpiceModel", 19, P::fpFlag, P::faBoth},
    {"IsMirrored", 20, P::fpFlag, P::faBoth},
    {"OnLayer", 21, P::fpMembership, P::faBoard},
    {"InNet", 22, P::fpMembership, P::faSchematic},
    {"OnSignal", 23, P::fpMembership, P::faBoard},
    {"OnSheet", 24, P::fpMembership, P::faSchematic},
    {"InModule", 25, P::fpMembership, P::faSchematic},
    {"HasAttribute", 26, P::fpMembership, P::faBoth},
    {"HasSpiceModel", 27, P::fpMembership, P::faBoth},
    {"HasFootprint", 28, P::fpMembership, P::faBoth},
    {"Has3dModel", 29, P::fpFlag, P::faBoth},
    {"HasPin", 30, P::fpMembership, P::faSchematic},
    {"HasPad", 31, P::fpMembership, P::faBoard},
  };
  for (const tRow& row : rows) {
    FilterPropertyInfo info;
    info.code = row.code;
    info.form = row.form;
    info.applicability = row.applicability;
    info.valueType = row.code == 2 ? 3 : 0;
    // Names and sets compare for equality only; sizes, positions and angles order.
    const bool ordered = row.form == P::fpComparison && row.code != 1 && row.code != 3 && row.code != 4;
    info.operators = ordered ? ordering : equality;
    // emplace keeps the first entry when a name occurs twice, so a duplicate row would vanish
    // silently. The map sorts by name, which makes the row order irrelevant.
    m_properties.emplace(QString::fromLatin1(row.name), info);
  }
}

const FilterPropertyRegistry& FilterPropertyRegistry::Instance()
{
  // Built on the first call and kept until the program ends, so pointers returned by Find stay
  // valid until then.
  static const FilterPropertyRegistry registry;
  return registry;
}

const FilterPropertyInfo* FilterPropertyRegistry::Find(const QString& name) const
{
  const auto it = m_properties.find(name);
  return it == m_properties.end() ? nullptr : &it->second;
}

QString FilterPropertyRegistry::Spelling(const QString& name) const
{
  // The map's order is case-sensitive, so a caseless match needs a scan: "width" misses in Find
  // but yields "Width" here.
  for (const auto& entry : m_properties)
    if (entry.first.compare(name, Qt::CaseInsensitive) == 0)
      return entry.first;
  // An unknown name comes back unchanged, and Find then returns null for it.
  return name;
}
