// The properties that query filter conditions name, with the form each condition takes,
// the drawings it applies to and what the filter tab's condition row offers for it.
#pragma once

#include <QString>
#include <QStringList>

#include <map>

class oDrawing;

struct FilterPropertyInfo {
  enum eForm { fpComparison = 0, fpMembership = 1, fpFlag = 2 };
  enum eApplicability { faSchematic = 1, faBoard = 2, faBoth = 64 };
  // What the condition row offers for the value.
  enum eInputKind { fiNone = 0, fiText = 1, fiList = 2 };
  // flFixedList: object types and shapes, chosen from a list of their own.
  enum eListKind { flNone = 0, flFixedList = 2 };
  // Only fvComponentValue changes how a condition is decided; the others tell the user
  // interface what kind of text to expect.
  enum eValueType { fvNone = 0, fvNumber = 1, fvLength = 2, fvComponentValue = 3, fvName = 5 };

  int code = 0;
  int form = fpComparison;
  int applicability = faBoth;
  int inputKind = fiNone;
  int listKind = flNone;
  int valueType = fvNone;
  // One of the registry's two shared lists: equality ("=", "!=") or all six.
  const QStringList* operators = nullptr;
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

  // "=", "!="
  const QStringList& EqualityOperators() const { return m_equality; }
  // "=", "!=", "<", "<=", ">", ">="
  const QStringList& OrderingOperators() const { return m_ordering; }

private:
  FilterPropertyRegistry();

  const QStringList m_equality;
  const QStringList m_ordering;
  std::map<QString, FilterPropertyInfo> m_properties;
};

// The registry as the filter tab, the composer and the highlighter read it.
const FilterPropertyInfo* GetFilterPropertyInfo(const QString& name);
// -1 for a name the registry does not hold.
int GetFilterPropertyInputKind(const QString& name);
QString CanonicalFilterPropertyName(const QString& name);
// The object type names a drawing's conditions may use, without blanks, sorted ignoring
// case; none without a schematic or board.
QStringList GetFilterObjectTypeNames(const oDrawing* drawing);
