/*
 * Pins down the element syntax table, the regular expressions it is composed of, and two lists of
 * model names. The tests ask the table through its lookup functions and share no state, so they
 * can run in whatever order. First come the letters and the data of their first forms, then the
 * composed patterns against texts written out in full, then the two uses of the table: offering
 * letters by pin count, and finding the form that accepts a netlist line, which AcceptingForm
 * does. A form added to the table needs its row among the written-out patterns and a higher form
 * count in two tests.
 */
#include "spice_simulation/spiceelements.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace SpiceElementsTest {

using namespace SpicePattern;

// The netlist check's test of one line against the forms of its letter: enough words,
// and the pattern found in the text from the instance name's last character on.
const tSpiceElementSyntax* AcceptingForm(const QString& line, QList<tSpiceElementSyntax>& forms)
{
  // The list belongs to the caller because the returned pointer points into it; the caller must
  // keep it alive and unchanged while using the result. The letter is upper-cased since the keys
  // are: "r1" finds the forms of R.
  forms = GetSpiceElementForms(line.left(1).toUpper());
  // The instance name is counted as a word too, hence the + 1 in the comparison with minFields
  // below.
  const int words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts).size();
  const int blank = line.indexOf(QLatin1Char(' '));
  // For "R1 1 2 10k" blank is 2 and the line has 10 characters, so the last 9 remain: "1 1 2 10k".
  // The name's final character thus serves as the first field of the pattern. A line without a
  // blank gives -1 and stays whole.
  const QString rest = line.right(line.size() - blank + 1);
  for (const tSpiceElementSyntax& form : forms) {
    // Matching is done on a copy, as a QRegExp keeps the captures of its last match in itself.
    QRegExp pattern = form.pattern;
    // Both tests are needed. "R1 1 2" leaves "1 1 2", which the three fields of the resistor
    // pattern accept, but its 3 words fall short of the 4 required. The search is not anchored at
    // the end, so text after the match does not matter.
    if (words >= form.minFields + 1 && pattern.indexIn(rest, 0) >= 0)
      return &form;
  }
  // Also reached when the letter has no forms, since the loop then has nothing to run over.
  return nullptr;
}

TEST(SpiceElementSyntaxTable, LettersInKeyOrderWithTheirFirstForms)
{
  // Joining the letters checks their order and the gaps in one comparison.
  EXPECT_EQ(GetSpiceElementLetters().join(QString()), QStringLiteral("ABCDEFGHIJKLMOQRSTUVWXZ"));
  int forms = 0;
  for (const QString& letter : GetSpiceElementLetters())
    forms += GetSpiceElementForms(letter).size();
  // 23 letters with one form each, plus a second form for three of them.
  EXPECT_EQ(forms, 26);
  struct tFirst {
    const char* letter;
    const char* name;
    const char* unit;
    // minFields counts the words after the instance name. A maxPins of -1 means no upper limit,
    // which is how the pin count test below reads it.
    int minFields, minPins, maxPins;
    // The number of names need not equal the pin count: K has four pins but two names, and A and X
    // describe an open-ended list with two entries.
    QStringList nodes;
  };
  const QList<tFirst> cases{
      {"A", "CodeModel", "", 2, 1, -1, {"N1", "<N2, N3 ...>"}},
      {"B", "Arbitrary Source", "", 3, 2, 2, {"N+", "N-"}},
      {"C", "Capacitor", "farad [F]", 3, 2, 2, {"N+", "N-"}},
      {"D", "Diode", "", 3, 2, 2, {"N+", "N-"}},
      {"E", "Voltage-Controlled Voltage Source", "volt / volt", 5, 4, 4, {"N+", "N-", "NC+", "NC-"}},
      {"F", "Current-Controlled Current Source", "ampere / ampere", 4, 2, 2, {"N+", "N-"}},
      {"G", "Voltage-Controlled Current Source", "ampere / volt", 5, 4, 4, {"N+", "N-", "NC+", "NC-"}},
      {"H", "Current-Controlled Voltage Source", "volt / ampere", 4, 2, 2, {"N+", "N-"}},
      {"I", "Independent Current Source", "ampere [A]", 2, 2, 2, {"N+", "N-"}},
      {"J", "Junction Field-Effect Transistor", "", 4, 3, 3, {"ND", "NG", "NS"}},
      {"K", "Coupled Inductors", "", 3, 4, 4, {"LYYYYYYY", "LZZZZZZZ"}},
      {"L", "Inductor", "henry [H]", 3, 2, 2, {"N+", "N-"}},
      {"M", "MOSFET", "", 5, 3, 4, {"ND", "NG", "NS", "NB"}},
      {"O", "Lossy Transmission Line", "", 5, 4, 4, {"N1", "N2", "N3", "N4"}},
      {"Q", "Bipolar Junction Transistor", "", 4, 3, 4, {"NC", "NB", "NE", "NS"}},
      {"R", "Resistor", "ohm", 3, 2, 2, {"N1", "N2"}},
      {"S", "Voltage-Controlled Switch", "", 5, 4, 4, {"N+", "N-", "NC+", "NC-"}},
      {"T", "Lossless Transmission Line", "", 5, 4, 4, {"N1", "N2", "N3", "N4"}},
      {"U", "Uniform Distributed RC Line", "", 5, 3, 3, {"N1", "N2", "N3"}},
      {"V", "Independent Voltage Source", "volt [V]", 2, 2, 2, {"N+", "N-"}},
      {"W", "Current-Controlled Switch", "", 4, 2, 2, {"N+", "N-"}},
      {"X", "Subcircuit", "", 2, 1, -1, {"N1", "<N2, N3 ...>"}},
      {"Z", "MESFET", "", 4, 3, 3, {"ND", "NG", "NS"}},
  };
  for (const tFirst& c : cases) {
    // Names the letter in a failure message, as the comparisons below look alike for each row.
    SCOPED_TRACE(c.letter);
    const QList<tSpiceElementSyntax> forms = GetSpiceElementForms(QLatin1String(c.letter));
    // An assertion rather than an expectation, because forms[0] on an empty list would be out of
    // bounds.
    ASSERT_FALSE(forms.isEmpty());
    EXPECT_EQ(forms[0].name, QLatin1String(c.name));
    EXPECT_EQ(forms[0].unit, QLatin1String(c.unit));
    EXPECT_EQ(forms[0].minFields, c.minFields);
    EXPECT_EQ(forms[0].minPins, c.minPins);
    EXPECT_EQ(forms[0].maxPins, c.maxPins);
    EXPECT_EQ(forms[0].nodeNames, c.nodes);
  }
  // The second forms of R, C and X.
  EXPECT_EQ(GetSpiceElementForms(QStringLiteral("R"))[1].name, QStringLiteral("Semiconductor Resistor"));
  EXPECT_EQ(GetSpiceElementForms(QStringLiteral("C"))[1].name, QStringLiteral("Semiconductor Capacitor"));
  EXPECT_EQ(GetSpiceElementForms(QStringLiteral("X"))[1].minFields, 3);
  // Exact lookups: no N, P or Y; a lower-case letter is no key.
  for (const char* absent : {"N", "P", "Y", "r", "", "RR"}) {
    EXPECT_FALSE(IsSpiceElementLetter(QLatin1String(absent))) << absent;
    // An unknown key gives an empty list; AcceptingForm relies on this to reject lines such as "N1
    // 1 2 3".
    EXPECT_TRUE(GetSpiceElementForms(QLatin1String(absent)).isEmpty()) << absent;
  }
  EXPECT_TRUE(IsSpiceElementLetter(QStringLiteral("R")));
}

// The patterns as the pieces give them, and as they read written out in full.
TEST(SpiceElementSyntaxTable, PatternsAreThePiecesInOrder)
{
  // The blanks before a word are optional, so two Fields in a row can also split a single word:
  // "12" satisfies both. The pattern therefore can't stand in for the word count in AcceptingForm.
  EXPECT_EQ(Field, QStringLiteral("([\\s]*([\\w]+))"));
  EXPECT_EQ(OptField, QStringLiteral("([\\s]*([\\w]+))*"));
  // Params wants blanks on both sides of the equals sign: "W = 5" is a pair, "W=5" is not. Being
  // repeated zero or more times, it also matches nothing at all, whereas Param1 demands one pair.
  EXPECT_EQ(Params, QStringLiteral("([\\s]*(([\\w]+)[\\s]+[=]{1}[\\s]+([\\w]+))*)*"));
  EXPECT_EQ(Param1, QStringLiteral("([\\s]*(([\\w]+)[\\s]+[=]{1}[\\s]+([\\w]+)){1}){1}"));
  EXPECT_EQ(NodeList, QStringLiteral("(?!([\\s]+(([\\w]+)){1})*$)*"));
  // Unlike Params, the IC clause leaves the blanks round its equals sign optional, but it needs a
  // blank before IC.
  EXPECT_EQ(
      IcClause2,
      QStringLiteral("([\\s]+(IC[\\s]*[=]{1}[\\s]*([\\s]*([\\w]+))[\\s]*[,]{1}[\\s]*([\\s]*([\\w]+))){1})*"));
  // PULSE repeats its value seven times, as in "PULSE(0 5 0 1n 1n 5u 10u)"; PWL takes one or more
  // pairs, so "PWL(0 0 1n 5)" holds two.
  EXPECT_EQ(PulseFunction, QStringLiteral("([\\s]+PULSE[\\s]*\\(([\\s]*([\\w]+)[\\s]*){7}[\\s]*\\)){1}"));
  EXPECT_EQ(PwlFunction, QStringLiteral("([\\s]+PWL[\\s]*\\((([\\s]*([\\w]+)[\\s]*){2})+[\\s]*\\)){1}"));

  struct tFull {
    QStringList forms; // letter and form index, e.g. "R0"
    const char* pattern;
  };
  // Forms with the same pattern share a row. The texts are raw strings, so backslashes stand as
  // the expression has them; a raw string ends at the first closing parenthesis followed by a
  // quote.
  const QList<tFull> full{
      {{"A0", "X0"}, R"(([\s]*([\w]+))(?!([\s]+(([\w]+)){1})*$)*([\s]*([\w]+)))"},
      {{"X1"},
       R"(([\s]*([\w]+))(?!([\s]+(([\w]+)){1})*$)*([\s]*([\w]+))([\s]*(([\w]+)[\s]+[=]{1}[\s]+([\w]+))*)*)"},
      {{"R0", "K0"}, R"(([\s]*([\w]+))([\s]*([\w]+))([\s]*([\w]+)))"},
      {{"R1", "C1"},
       R"(([\s]*([\w]+))([\s]*([\w]+))(([\s]*([\w]+))|([\s]*([\w]+))([\s]*(([\w]+)[\s]+[=]{1}[\s]+([\w]+)){1}){1}([\s]*(([\w]+)[\s]+[=]{1}[\s]+([\w]+))*)*){1})"},
      {{"C0", "L0"},
       R"(([\s]*([\w]+))([\s]*([\w]+))([\s]*([\w]+))([\s]*(([\w]+)[\s]+[=]{1}[\s]+([\w]+))*)*)"},
      {{"S0"},
       R"(([\s]*([\w]+))([\s]*([\w]+))([\s]*([\w]+))([\s]*([\w]+))([\s]*([\w]+))([\s]*([\w]+))*([\s]*([\w]+))*)"},
      {{"W0"}, R"(([\s]*([\w]+))([\s]*([\w]+))([\s]*([\w]+))([\s]*([\w]+))([\s]*([\w]+))*([\s]*([\w]+))*)"},
      {{"V0", "I0"},
       R"(([\s]*([\w]+))([\s]*([\w]+))(([\s]*DC )*[\s]*([\s]*([\w]+))*(([\s]+PULSE[\s]*\(([\s]*([\w]+)[\s]*){7}[\s]*\)){1}|([\s]+SIN[\s]*\(([\s]*([\w]+)[\s]*){5}[\s]*\)){1}|([\s]+EXP[\s]*\(([\s]*([\w]+)[\s]*){6}[\s]*\)){1}|([\s]+PWL[\s]*\((([\s]*([\w]+)[\s]*){2})+[\s]*\)){1}|([\s]+SFFM[\s]*\(([\s]*([\w]+)[\s]*){5}[\s]*\)){1})*)*(([\s]*AC ){1}[\s]*([\s]*([\w]+))*([\s]*([\w]+))*)*)"},
      {{"G0", "E0", "O0"}, R"(([\s]*([\w]+))([\s]*([\w]+))([\s]*([\w]+))([\s]*([\w]+))([\s]*([\w]+)))"},
      {{"F0", "H0"}, R"(([\s]*([\w]+))([\s]*([\w]+))([\s]*([\w]+))([\s]*([\w]+)))"},
      {{"B0"}, R"(([\s]*([\w]+))([\s]*([\w]+))([\s]*(([\w]+)[\s]+[=]{1}[\s]+([\w]+))*)*)"},
      {{"T0"},
       R"(([\s]*([\w]+))([\s]*([\w]+))([\s]*([\w]+))([\s]*([\w]+))([\s]*(([\w]+)[\s]+[=]{1}[\s]+([\w]+)){1}){1}([\s]*(([\w]+)[\s]+[=]{1}[\s]+([\w]+))*)*([\s]+(([\s]*(([\w]+)[\s]+[=]{1}[\s]+([\w]+)){1}){1}([\s]*(([\w]+)[\s]+[=]{1}[\s]+([\w]+))*)*){1})*([\s]+(IC[\s]*[=]{1}[\s]*([\s]*([\w]+))[\s]*[,]{1}[\s]*([\s]*([\w]+))[\s]*[,]{1}[\s]*([\s]*([\w]+))[\s]*[,]{1}[\s]*([\s]*([\w]+))){1})*)"},
      {{"U0"},
       R"(([\s]*([\w]+))([\s]*([\w]+))([\s]*([\w]+))([\s]*([\w]+))([\s]*(([\w]+)[\s]+[=]{1}[\s]+([\w]+)){1}){1}([\s]*(([\w]+)[\s]+[=]{1}[\s]+([\w]+))*)*)"},
      {{"D0"},
       R"(([\s]*([\w]+))([\s]*([\w]+))([\s]*([\w]+))([\s]*([\w]+))*([\s]*([\w]+))*([\s]*(([\w]+)[\s]+[=]{1}[\s]+([\w]+))*)*([\s]*([\w]+))*)"},
      {{"Q0"},
       R"(([\s]*([\w]+))([\s]*([\w]+))([\s]*([\w]+))([\s]*([\w]+))*([\s]*([\w]+))([\s]*([\w]+))*([\s]*([\w]+))*([\s]+(IC[\s]*[=]{1}[\s]*([\s]*([\w]+))[\s]*[,]{1}[\s]*([\s]*([\w]+))){1})*([\s]*(([\w]+)[\s]+[=]{1}[\s]+([\w]+))*)*)"},
      {{"J0"},
       R"(([\s]*([\w]+))([\s]*([\w]+))([\s]*([\w]+))([\s]*([\w]+))([\s]*([\w]+))*([\s]*([\w]+))*([\s]+(IC[\s]*[=]{1}[\s]*([\s]*([\w]+))[\s]*[,]{1}[\s]*([\s]*([\w]+))){1})*([\s]*([\w]+))*)"},
      {{"M0"},
       R"(([\s]*([\w]+))([\s]*([\w]+))([\s]*([\w]+))([\s]*([\w]+))([\s]*([\w]+))([\s]*(([\w]+)[\s]+[=]{1}[\s]+([\w]+))*)*([\s]*([\w]+))*([\s]+(IC[\s]*[=]{1}[\s]*([\s]*([\w]+))[\s]*[,]{1}[\s]*([\s]*([\w]+))[\s]*[,]{1}[\s]*([\s]*([\w]+))){1})*([\s]*(([\w]+)[\s]+[=]{1}[\s]+([\w]+))*)*)"},
      {{"Z0"},
       R"(([\s]*([\w]+))([\s]*([\w]+))([\s]*([\w]+))([\s]*([\w]+))([\s]*([\w]+))*([\s]*([\w]+))*([\s]+(IC[\s]*[=]{1}[\s]*([\s]*([\w]+))[\s]*[,]{1}[\s]*([\s]*([\w]+))){1})*)"},
  };
  int checked = 0;
  for (const tFull& f : full)
    for (const QString& form : f.forms) {
      // "R1" splits into the letter R and index 1, the second form of R.
      const QList<tSpiceElementSyntax> forms = GetSpiceElementForms(form.left(1));
      const int index = form.mid(1).toInt();
      // Stops the test before a missing form would be indexed out of bounds.
      ASSERT_LT(index, forms.size()) << form.toStdString();
      EXPECT_EQ(forms[index].pattern.pattern(), QString::fromLatin1(f.pattern)) << form.toStdString();
      // Equal text does not prove that the expression compiles, so validity is checked separately.
      EXPECT_TRUE(forms[index].pattern.isValid()) << form.toStdString();
      // Keywords inside the patterns, such as PULSE and IC, match in upper case only;
      // AcceptingForm raises the element letter, not the rest of the line.
      EXPECT_EQ(forms[index].pattern.caseSensitivity(), Qt::CaseSensitive);
      ++checked;
    }
  // Shows that the rows above cover the whole table: the number equals the sum of forms in the
  // first test. Without it a form left out of the rows would go unnoticed.
  EXPECT_EQ(checked, 26) << "every form has its written-out pattern";
}

// MAKESPICE's offer for a part of c pins: A never; a letter whose first form takes c.
TEST(SpiceElementSyntaxTable, LettersOfferedByPinCount)
{
  const auto offered = [](int pins) {
    QString letters;
    for (const QString& letter : GetSpiceElementLetters()) {
      // A has no upper pin limit, so without this skip it would be offered for each pin count.
      if (letter == QLatin1String("A"))
        continue;
      const tSpiceElementSyntax form = GetSpiceElementForms(letter).first();
      // An unlimited form is taken without a look at its minimum. Otherwise the count must lie in
      // the range, ends included: M with 3 to 4 pins is offered for both 3 and 4, K with 4 to 4
      // just for 4.
      if ((form.minPins == pins && form.maxPins == pins) || form.maxPins == -1 ||
          (form.minPins <= pins && pins <= form.maxPins))
        letters += letter;
    }
    return letters;
  };
  EXPECT_EQ(offered(2), QStringLiteral("BCDFHILRVWX"));
  EXPECT_EQ(offered(3), QStringLiteral("JMQUXZ"));
  EXPECT_EQ(offered(4), QStringLiteral("EGKMOQSTX"));
}

// Runs whole lines through AcceptingForm. The rejected ones fail for two different reasons: "R1 1
// 2" has too few words, while N and Y have no forms.
TEST(SpiceElementSyntaxTable, NetlistLinesFindTheirForm)
{
  struct tLine {
    const char* line;
    const char* form; // the accepting form's name, or null
  };
  const tLine cases[] = {
      {"R1 1 2 10k", "Resistor"},
      {"r1 1 0 5", "Resistor"},
      {"C1 a b 1u ic = 0", "Capacitor"},
      {"V1 in 0 DC 0 AC 1", "Independent Voltage Source"},
      {"V1 1 0 PULSE(0 5 0 1n 1n 5u 10u)", "Independent Voltage Source"},
      {"Q1 c b e mod", "Bipolar Junction Transistor"},
      {"X1 a b c sub", "Subcircuit"},
      {"R1 1 2", nullptr},
      {"N1 1 2 3", nullptr},
      {"Y1 1 2 3", nullptr},
  };
  for (const tLine& c : cases) {
    // Declared here and not inside AcceptingForm, so that the form pointed to is still there when
    // its name is read.
    QList<tSpiceElementSyntax> forms;
    const tSpiceElementSyntax* form = AcceptingForm(QLatin1String(c.line), forms);
    if (!c.form) {
      EXPECT_EQ(form, nullptr) << c.line;
      continue;
    }
    // An expectation with a separate null test lets the loop go on to the remaining lines after a
    // failure.
    EXPECT_NE(form, nullptr) << c.line;
    if (form)
      EXPECT_EQ(form->name, QLatin1String(c.form)) << c.line;
  }
}

TEST(SpiceModelNameLists, ValueOnlyPrefixesAndDigitalModels)
{
  // The order is part of the check, and it is not the key order of the table.
  EXPECT_EQ(SpiceValueOnlyPrefixes.join(QString()), QStringLiteral("RLCKVIGEFHBT"));
  EXPECT_TRUE(SpiceValueOnlyPrefixes.contains(QStringLiteral("t"), Qt::CaseInsensitive));
  EXPECT_FALSE(SpiceValueOnlyPrefixes.contains(QStringLiteral("X"), Qt::CaseInsensitive));
  // Every other letter of the table needs a model card or, for X, a subcircuit.
  QString needing;
  // The letters not in the list are gathered in key order: 23 letters less these 12 leave 11. A
  // letter added to the table shows up here until it is put on one side or the other.
  for (const QString& letter : GetSpiceElementLetters())
    if (!SpiceValueOnlyPrefixes.contains(letter))
      needing += letter;
  EXPECT_EQ(needing, QStringLiteral("ADJMOQSUWXZ"));
  // Ends the test before first() and last() are called on a list that might be empty. The names
  // between the two ends are covered by the count alone.
  ASSERT_EQ(SpiceDigitalModelNames.size(), 21);
  EXPECT_EQ(SpiceDigitalModelNames.first(), QStringLiteral("d_buffer"));
  EXPECT_EQ(SpiceDigitalModelNames.last(), QStringLiteral("d_source"));
  EXPECT_FALSE(SpiceDigitalModelNames.contains(QStringLiteral("dac_bridge")));
}

} // namespace SpiceElementsTest
