/*
 * Builds the table of accepted netlist lines from regular expressions joined out of small text
 * pieces. The SpicePattern constants come first, the helpers in SpiceElements repeat and combine
 * them into one form per element variant, and BuildTable files the forms by letter. Static objects
 * in one source file are initialised in the order of their definitions, so a piece must stand
 * above the pieces and the table that use it. Initialisers of static objects in other source files
 * cannot rely on the table being filled yet. The query functions only read the finished table.
 */
#include "spice_simulation/spiceelements.h"

namespace SpicePattern {

namespace {

// Builds an IC clause with the given number of comma-separated words: IcClause(2) takes IC=a,b
// after at least one blank. The closing star lets the clause be absent, so a line without it still
// matches.
QString IcClause(int values)
{
  QString clause = QStringLiteral("(") + QStringLiteral("[\\s]+") + QStringLiteral("(") +
                   QStringLiteral("IC") + QStringLiteral("[\\s]*") + QStringLiteral("[=]{1}") +
                   QStringLiteral("[\\s]*") + QStringLiteral("([\\s]*([\\w]+))");
  // The first value is already in the clause, so the loop adds one less than the count: for 3 it
  // runs twice.
  for (int i = 1; i < values; ++i)
    clause += QStringLiteral("[\\s]*") + QStringLiteral("[,]{1}") + QStringLiteral("[\\s]*") +
              QStringLiteral("([\\s]*([\\w]+))");
  return clause + QStringLiteral("){1})*");
}

// The count argument must begin with the parenthesis that closes the value group opened here:
// "){7}" asks for seven words between the brackets. Without that parenthesis the expression would
// be unbalanced.
QString SourceFunction(const char* keyword, const char* count)
{
  return QStringLiteral("(") + QStringLiteral("[\\s]+") + QLatin1String(keyword) + QStringLiteral("[\\s]*") +
         QStringLiteral("\\(") + QStringLiteral("(") + QStringLiteral("[\\s]*") + QStringLiteral("([\\w]+)") +
         QStringLiteral("[\\s]*") + QLatin1String(count) + QStringLiteral("[\\s]*") + QStringLiteral("\\)") +
         QStringLiteral("){1}");
}

} // namespace

// The blanks before the word are optional, so two Field pieces also match the single word ab. The
// pattern therefore does not count words; that number is held separately in minFields.
const QString Field =
    QStringLiteral("(") + QStringLiteral("[\\s]*") + QStringLiteral("([\\w]+)") + QStringLiteral(")");
// The star allows none, one or several words, not just one.
const QString OptField =
    QStringLiteral("(") + QStringLiteral("[\\s]*") + QStringLiteral("([\\w]+)") + QStringLiteral(")*");
// Blanks are required on both sides of the equals sign: W = 5 is taken as a pair, W=5 is not. The
// whole piece may also match nothing.
const QString Params = QStringLiteral("(") + QStringLiteral("[\\s]*") +
                       QStringLiteral("(([\\w]+)[\\s]+[=]{1}[\\s]+([\\w]+))*") + QStringLiteral(")*");
const QString Param1 = QStringLiteral("(") + QStringLiteral("[\\s]*") +
                       QStringLiteral("(([\\w]+)[\\s]+[=]{1}[\\s]+([\\w]+)){1}") + QStringLiteral("){1}");
const QString NodeList = QStringLiteral("(?!") + QStringLiteral("(") + QStringLiteral("[\\s]+") +
                         QStringLiteral("(") + QStringLiteral("([\\w]+)") + QStringLiteral("){1})*") +
                         QStringLiteral("$)*");
// Either a word alone, or a word followed by at least one pair, as in model L = 5.
const QString SemiValue =
    QStringLiteral("(") + Field + QStringLiteral("|") + Field + Param1 + Params + QStringLiteral("){1}");
const QString ParamGroups = QStringLiteral("(") + QStringLiteral("[\\s]+") + QStringLiteral("(") + Param1 +
                            Params + QStringLiteral("){1})*");
const QString IcClause2 = IcClause(2);
const QString IcClause3 = IcClause(3);
const QString IcClause4 = IcClause(4);
// Seven words are needed, so PULSE(0 5 0 1 1 4 9) fits. The keyword is upper case and Form
// compares case-sensitively, so this piece does not match pulse.
const QString PulseFunction = SourceFunction("PULSE", "){7}");
const QString SinFunction = SourceFunction("SIN", "){5}");
const QString ExpFunction = SourceFunction("EXP", "){6}");
const QString SffmFunction = SourceFunction("SFFM", "){5}");
// The words are taken in pairs of time and value, one pair or more: PWL(0 0 1 5) fits as two
// pairs.
const QString PwlFunction = QStringLiteral("(") + QStringLiteral("[\\s]+") + QStringLiteral("PWL") +
                            QStringLiteral("[\\s]*") + QStringLiteral("\\(") + QStringLiteral("((") +
                            QStringLiteral("[\\s]*") + QStringLiteral("([\\w]+)") + QStringLiteral("[\\s]*") +
                            QStringLiteral("){2})+") + QStringLiteral("[\\s]*") + QStringLiteral("\\)") +
                            QStringLiteral("){1}");
// The DC and transient part and the AC part each end in a star, so a source line with its two
// nodes alone is accepted. The words DC and AC each need a blank right after them.
const QString SourceSpec =
    QStringLiteral("(") + QStringLiteral("(") + QStringLiteral("[\\s]*") + QStringLiteral("DC )*") +
    QStringLiteral("[\\s]*") + OptField + QStringLiteral("(") + PulseFunction + QStringLiteral("|") +
    SinFunction + QStringLiteral("|") + ExpFunction + QStringLiteral("|") + PwlFunction +
    QStringLiteral("|") + SffmFunction + QStringLiteral(")*") + QStringLiteral(")*") + QStringLiteral("(") +
    QStringLiteral("(") + QStringLiteral("[\\s]*") + QStringLiteral("AC ){1}") + QStringLiteral("[\\s]*") +
    OptField + OptField + QStringLiteral(")*");

} // namespace SpicePattern

namespace SpiceElements {

using namespace SpicePattern;

QString Times(int count, const QString& piece)
{
  QString text;
  for (int i = 0; i < count; ++i)
    text += piece;
  return text;
}

// The pattern gets no anchors here, so a search can find it anywhere in the text. The field and
// pin limits are only stored in the form; whoever uses it has to check them besides the pattern.
tSpiceElementSyntax Form(const char* name, const char* unit, int minFields, int minPins, int maxPins,
                         const QStringList& nodes, const QString& pattern)
{
  tSpiceElementSyntax form;
  form.name = QString::fromLatin1(name);
  form.unit = QString::fromLatin1(unit);
  form.minFields = minFields;
  form.pattern = QRegExp(pattern, Qt::CaseSensitive, QRegExp::RegExp);
  form.minPins = minPins;
  form.maxPins = maxPins;
  form.nodeNames = nodes;
  return form;
}

QMap<QString, QList<tSpiceElementSyntax>> BuildTable()
{
  const QStringList twoPlus{QStringLiteral("N+"), QStringLiteral("N-")};
  const QStringList controlled{QStringLiteral("N+"), QStringLiteral("N-"), QStringLiteral("NC+"),
                               QStringLiteral("NC-")};
  const QStringList n12{QStringLiteral("N1"), QStringLiteral("N2")};
  const QStringList n1234{QStringLiteral("N1"), QStringLiteral("N2"), QStringLiteral("N3"),
                          QStringLiteral("N4")};
  const QStringList open{QStringLiteral("N1"), QStringLiteral("<N2, N3 ...>")};
  const QStringList fet{QStringLiteral("ND"), QStringLiteral("NG"), QStringLiteral("NS")};
  QMap<QString, QList<tSpiceElementSyntax>> table;
  // The map creates an empty list on a letter's first use, so further calls for the same letter,
  // as with C, R and X, append their forms in call order.
  const auto add = [&table](const char* letter, const tSpiceElementSyntax& form) {
    table[QString::fromLatin1(letter)].append(form);
  };
  add("A", Form("CodeModel", "", 2, 1, -1, open, Field + NodeList + Field));
  add("B", Form("Arbitrary Source", "", 3, 2, 2, twoPlus, Times(2, Field) + Params));
  add("C", Form("Capacitor", "farad [F]", 3, 2, 2, twoPlus, Times(3, Field) + Params));
  add("C", Form("Semiconductor Capacitor", "farad [F]", 3, 2, 2, n12, Times(2, Field) + SemiValue));
  add("D", Form("Diode", "", 3, 2, 2, twoPlus, Times(3, Field) + Times(2, OptField) + Params + OptField));
  add("E", Form("Voltage-Controlled Voltage Source", "volt / volt", 5, 4, 4, controlled, Times(5, Field)));
  // The controlling current is that of a named voltage source, so the line holds two nodes, that
  // name and the gain: four fields but only two pins.
  add("F", Form("Current-Controlled Current Source", "ampere / ampere", 4, 2, 2, twoPlus, Times(4, Field)));
  add("G", Form("Voltage-Controlled Current Source", "ampere / volt", 5, 4, 4, controlled, Times(5, Field)));
  add("H", Form("Current-Controlled Voltage Source", "volt / ampere", 4, 2, 2, twoPlus, Times(4, Field)));
  add("I", Form("Independent Current Source", "ampere [A]", 2, 2, 2, twoPlus, Times(2, Field) + SourceSpec));
  add("J", Form("Junction Field-Effect Transistor", "", 4, 3, 3, fet,
                Times(4, Field) + Times(2, OptField) + IcClause2 + OptField));
  // The line names two inductors and a coefficient, which makes three fields, while the part has
  // four pins. The node labels are therefore inductor names, not nodes.
  add("K", Form("Coupled Inductors", "", 3, 4, 4, {QStringLiteral("LYYYYYYY"), QStringLiteral("LZZZZZZZ")},
                Times(3, Field)));
  add("L", Form("Inductor", "henry [H]", 3, 2, 2, twoPlus, Times(3, Field) + Params));
  add("M", Form("MOSFET", "", 5, 3, 4, fet + QStringList{QStringLiteral("NB")},
                Times(5, Field) + Params + OptField + IcClause3 + Params));
  add("O", Form("Lossy Transmission Line", "", 5, 4, 4, n1234, Times(5, Field)));
  // The substrate node is optional: three nodes and a model name are enough, which gives four
  // fields and three pins at least.
  add("Q", Form("Bipolar Junction Transistor", "", 4, 3, 4,
                {QStringLiteral("NC"), QStringLiteral("NB"), QStringLiteral("NE"), QStringLiteral("NS")},
                Times(3, Field) + OptField + Field + Times(2, OptField) + IcClause2 + Params));
  add("R", Form("Resistor", "ohm", 3, 2, 2, n12, Times(3, Field)));
  add("R", Form("Semiconductor Resistor", "ohm", 3, 2, 2, n12, Times(2, Field) + SemiValue));
  add("S", Form("Voltage-Controlled Switch", "", 5, 4, 4, controlled, Times(5, Field) + Times(2, OptField)));
  add("T", Form("Lossless Transmission Line", "", 5, 4, 4, n1234,
                Times(4, Field) + Param1 + Params + ParamGroups + IcClause4));
  add("U", Form("Uniform Distributed RC Line", "", 5, 3, 3,
                {QStringLiteral("N1"), QStringLiteral("N2"), QStringLiteral("N3")},
                Times(4, Field) + Param1 + Params));
  add("V", Form("Independent Voltage Source", "volt [V]", 2, 2, 2, twoPlus, Times(2, Field) + SourceSpec));
  add("W", Form("Current-Controlled Switch", "", 4, 2, 2, twoPlus, Times(4, Field) + Times(2, OptField)));
  // Both forms of X leave the pin count open with -1; the second one asks for a third field and
  // allows pairs after the subcircuit name.
  add("X", Form("Subcircuit", "", 2, 1, -1, open, Field + NodeList + Field));
  add("X", Form("Subcircuit", "", 3, 1, -1, open, Field + NodeList + Field + Params));
  add("Z", Form("MESFET", "", 4, 3, 3, fet, Times(4, Field) + Times(2, OptField) + IcClause2));
  return table;
}

} // namespace SpiceElements

const QMap<QString, QList<tSpiceElementSyntax>> SpiceElementSyntaxTable = SpiceElements::BuildTable();

const QStringList SpiceValueOnlyPrefixes{QStringLiteral("R"), QStringLiteral("L"), QStringLiteral("C"),
                                         QStringLiteral("K"), QStringLiteral("V"), QStringLiteral("I"),
                                         QStringLiteral("G"), QStringLiteral("E"), QStringLiteral("F"),
                                         QStringLiteral("H"), QStringLiteral("B"), QStringLiteral("T")};

const QStringList SpiceDigitalModelNames{
    QStringLiteral("d_buffer"), QStringLiteral("d_inverter"), QStringLiteral("d_and"),
    QStringLiteral("d_nand"),   QStringLiteral("d_or"),       QStringLiteral("d_nor"),
    QStringLiteral("d_xor"),    QStringLiteral("d_xnor"),     QStringLiteral("d_tristate"),
    QStringLiteral("d_pullup"), QStringLiteral("d_pulldown"), QStringLiteral("d_dff"),
    QStringLiteral("d_jkff"),   QStringLiteral("d_tff"),      QStringLiteral("d_srff"),
    QStringLiteral("d_dlatch"), QStringLiteral("d_srlatch"),  QStringLiteral("d_state"),
    QStringLiteral("d_fdiv"),   QStringLiteral("d_ram"),      QStringLiteral("d_source")};

bool IsSpiceElementLetter(const QString& letter)
{
  return SpiceElementSyntaxTable.contains(letter);
}

QList<tSpiceElementSyntax> GetSpiceElementForms(const QString& letter)
{
  // QRegExp keeps the state of its last match in the object, so matching on the returned copy
  // leaves the table's expressions untouched.
  return SpiceElementSyntaxTable.value(letter);
}

QStringList GetSpiceElementLetters()
{
  return SpiceElementSyntaxTable.keys();
}
