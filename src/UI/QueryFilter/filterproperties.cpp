/*
 * Holds a fixed table of filter properties, built once, and answers questions about them by name.
 * The constructor turns the rows into a sorted map whose entries point at one of two shared
 * operator lists; after that nothing changes. The free functions all go through the one instance.
 * Lookup is by exact case, so a name typed by a user should pass through
 * CanonicalFilterPropertyName() before it is looked up.
 */
#include "UI/QueryFilter/filterproperties.h"

#include <QString>
#include <QStringList>

#include <map>

// The two lists are members, complete before the body takes their addresses. The entries point
// into this very object, so a copied registry would still refer to the lists of the original.
FilterPropertyRegistry::FilterPropertyRegistry()
    : m_equality{QStringLiteral("="), QStringLiteral("!=")},
      m_ordering{QStringLiteral("="),  QStringLiteral("!="), QStringLiteral("<"),
                 QStringLiteral("<="), QStringLiteral(">"),  QStringLiteral(">=")}
{
  using P = FilterPropertyInfo;
  // One line of the table; ordered chooses between the operator lists, the other numbers go into
  // FilterPropertyInfo as they are.
  struct tRow {
    const char* name;
    int code;
    int form;
    int applicability;
    int inputKind;
    int listKind;
    int valueType;
    bool ordered;
  };
  // Names and sets compare for equality only; values, sizes, positions and counts order.
  static const tRow rows[] = {
    {"ObjectType", 1, P::fpComparison, P::faBoth, P::fiList, P::flFixedList, P::fvNone, false},
    {"Value", 2, P::fpComparison, P::faBoth, P::fiText, P::flNone, P::fvComponentValue, true},
    {"Name", 3, P::fpComparison, P::faBoth, P::fiText, P::flNone, P::fvName, false},
    {"DeviceName", 4, P::fpComparison, P::faSchematic, P::fiText, P::flNone, P::fvName, false},
    {"Width", 5, P::fpComparison, P::faBoth, P::fiText, P::flNone, P::fvLength, true},
    {"Length", 6, P::fpComparison, P::faBoth, P::fiText, P::flNone, P::fvLength, true},
    {"PositionX", 7, P::fpComparison, P::faBoth, P::fiText, P::flNone, P::fvLength, true},
    {"PositionY", 8, P::fpComparison, P::faBoth, P::fiText, P::flNone, P::fvLength, true},
    {"Rotation", 9, P::fpComparison, P::faBoth, P::fiText, P::flNone, P::fvNumber, true},
    {"PadCount", 10, P::fpComparison, P::faBoard, P::fiText, P::flNone, P::fvNumber, true},
    {"ViaShape", 11, P::fpComparison, P::faBoard, P::fiList, P::flFixedList, P::fvNone, false},
    {"PadShape", 12, P::fpComparison, P::faBoard, P::fiList, P::flFixedList, P::fvNone, false},
    {"InLibrary", 13, P::fpMembership, P::faBoth, P::fiText, P::flNone, P::fvName, false},
    {"InNetClass", 14, P::fpMembership, P::faBoth, P::fiText, P::flNone, P::fvName, false},
    {"InFilter", 15, P::fpMembership, P::faBoth, P::fiText, P::flNone, P::fvName, false},
    {"IsLocked", 16, P::fpFlag, P::faBoard, P::fiNone, P::flNone, P::fvNone, false},
    {"IsMemberOfBus", 17, P::fpMembership, P::faBoth, P::fiText, P::flNone, P::fvName, false},
    {"IsSimReady", 18, P::fpFlag, P::faBoth, P::fiNone, P::flNone, P::fvNone, false},
    {"RequiresSpiceModel", 19, P::fpFlag, P::faBoth, P::fiNone, P::flNone, P::fvNone, false},
    {"IsMirrored", 20, P::fpFlag, P::faBoth, P::fiNone, P::flNone, P::fvNone, false},
    {"OnLayer", 21, P::fpMembership, P::faBoard, P::fiText, P::flNone, P::fvName, false},
    {"InNet", 22, P::fpMembership, P::faSchematic, P::fiText, P::flNone, P::fvName, false},
    {"OnSignal", 23, P::fpMembership, P::faBoard, P::fiText, P::flNone, P::fvName, false},
    {"OnSheet", 24, P::fpMembership, P::faSchematic, P::fiText, P::flNone, P::fvName, false},
    {"InModule", 25, P::fpMembership, P::faSchematic, P::fiText, P::flNone, P::fvName, false},
    {"HasAttribute", 26, P::fpMembership, P::faBoth, P::fiText, P::flNone, P::fvName, false},
    {"HasSpiceModel", 27, P::fpMembership, P::faBoth, P::fiText, P::flNone, P::fvName, false},
    {"HasFootprint", 28, P::fpMembership, P::faBoth, P::fiText, P::flNone, P::fvName, false},
    {"Has3dModel", 29, P::fpFlag, P::faBoth, P::fiNone, P::flNone, P::fvNone, false},
    {"HasPin", 30, P::fpMembership, P::faSchematic, P::fiText, P::flNone, P::fvName, false},
    {"HasPad", 31, P::fpMembership, P::faBoard, P::fiText, P::flNone, P::fvName, false},
  };
  for (const tRow& row : rows) {
    FilterPropertyInfo info;
    info.code = row.code;
    info.form = row.form;
    info.applicability = row.applicability;
    info.inputKind = row.inputKind;
    info.listKind = row.listKind;
    info.valueType = row.valueType;
    // "Width" thus offers all six operators and "Name" only two. Flags such as "IsLocked" get the
    // equality list too, so the pointer is set for each registered property.
    info.operators = row.ordered ? &m_ordering : &m_equality;
    // emplace() keeps the first entry for a name: a second row with the same name would be dropped
    // without a word.
    m_properties.emplace(QString::fromLatin1(row.name), info);
  }
}

const FilterPropertyRegistry& FilterPropertyRegistry::Instance()
{
  // Built at the first call, which the language makes safe across threads. Pointers from Find()
  // stay valid as long as this object, until the program's static objects are destroyed.
  static const FilterPropertyRegistry registry;
  return registry;
}

const FilterPropertyInfo* FilterPropertyRegistry::Find(const QString& name) const
{
  // The comparison respects case: "width" finds nothing although "Width" is there.
  const auto it = m_properties.find(name);
  return it == m_properties.end() ? nullptr : &it->second;
}

QString FilterPropertyRegistry::Spelling(const QString& name) const
{
  // The map is sorted with regard to case, so a search that ignores case has to walk through the
  // entries: "padcount" comes back as "PadCount".
  for (const auto& entry : m_properties)
    if (entry.first.compare(name, Qt::CaseInsensitive) == 0)
      return entry.first;
  return name;
}

// The result belongs to the registry and must not be deleted; it is null for an unknown name.
const FilterPropertyInfo* GetFilterPropertyInfo(const QString& name)
{
  return FilterPropertyRegistry::Instance().Find(name);
}

int GetFilterPropertyInputKind(const QString& name)
{
  const FilterPropertyInfo* info = GetFilterPropertyInfo(name);
  // -1 keeps an unknown name apart from fiNone, which is 0: "IsLocked" gives 0, "Value" 1,
  // "ObjectType" 2 and "Foo" -1.
  return info ? info->inputKind : -1;
}

// An unknown name comes back unchanged, so the result alone does not show that the property
// exists; GetFilterPropertyInfo() does.
QString CanonicalFilterPropertyName(const QString& name)
{
  return FilterPropertyRegistry::Instance().Spelling(name);
}
