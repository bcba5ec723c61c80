// The SPICE element lines the program accepts in a netlist, by element letter, and the
// two name lists that tell which parts need a model and which models are digital. All
// are built at static initialisation and never written afterwards.
#pragma once

#include <QList>
#include <QMap>
#include <QRegExp>
#include <QString>
#include <QStringList>

// One form of an element: the words after the instance name and the part pins it takes.
struct tSpiceElementSyntax {
  QString name;
  // Shown beside the value; empty where the element has no single value.
  QString unit;
  // Least number of blank-separated words after the instance name.
  int minFields = 0;
  // Searched (not matched whole) in the text after the instance name.
  QRegExp pattern;
  int minPins = 0;
  // -1: no upper bound.
  int maxPins = 0;
  // The node labels in netlist order.
  QStringList nodeNames;
};

// Letter (upper case) to its forms, letters ascending, forms in their order.
extern const QMap<QString, QList<tSpiceElementSyntax>> SpiceElementSyntaxTable;

// Exact, case-sensitive: a lower-case letter is no key.
bool IsSpiceElementLetter(const QString& letter);
// A copy of the letter's forms; none for a letter that is no key.
QList<tSpiceElementSyntax> GetSpiceElementForms(const QString& letter);
QStringList GetSpiceElementLetters();

// The letters of elements written with a value alone, needing no model (compare
// ignoring case).
extern const QStringList SpiceValueOnlyPrefixes;
// The XSPICE digital code-model types.
extern const QStringList SpiceDigitalModelNames;

// The pieces the patterns are made of.
namespace SpicePattern {
extern const QString Field;
extern const QString OptField;
extern const QString Params;
extern const QString Param1;
extern const QString NodeList;
extern const QString SemiValue;
extern const QString ParamGroups;
extern const QString IcClause2;
extern const QString IcClause3;
extern const QString IcClause4;
extern const QString PulseFunction;
extern const QString SinFunction;
extern const QString ExpFunction;
extern const QString SffmFunction;
extern const QString PwlFunction;
extern const QString SourceSpec;
} // namespace SpicePattern
