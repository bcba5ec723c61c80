// The properties that query filter conditions name, with the form each condition takes
// and the drawings it applies to.
#pragma once

#include <QString>
#include <QStringList>

#include <map>

struct FilterPropertyInfo {
  enum eForm { fpComparison = 0, fpMembership = 1, fpFlag = 2 };
  enum eApplicability { faSchematic = 1, faBoard = 2, faBoth = 64 };

  int code = 0;
  int form = fpComparison;
  int applicability = faBoth;
  // 3 for "Value", 0 otherwise.
  int valueType = 0;
  // What the filter tab offers between name and value.
  QStringList operators;
};

class FilterPropertyRegistry
{
public:
  static const FilterPropertyRegistry& Instance();

  // Exact name; null for none.
  const FilterPropertyInfo* Find(const QString& name) const;
  // The registry's spelling of the first name equal to this one ignoring case, in the
  // registry's order; the name itself when none is.
  QString Spelling(const QString& name) const;
  // Ordered by name.
  const std::map<QString, FilterPropertyInfo>& GetProperties() const { return m_properties; }

private:
  FilterPropertyRegistry();

  std::map<QString, FilterPropertyInfo> m_properties;
};
