/*
 * Runs the rules that link part pins to SPICE model inputs and checks both what they return and
 * what they tell the user. Small helpers turn arguments and results into one string, so a case in
 * the big table is just a callable, an expected string and the expected message fragments. The
 * table loop collects the messages of a case with a message recorder created right before the case
 * runs. The remaining tests compare values directly: the model kind chosen from a prefix, the
 * reading and tidying of model text, and the rows and stored map of a device set built in a
 * library.
 */
#include "model/spicemappingrules.h"

#include "library_objects.h"
#include "message_answers.h"
#include "model/o_device.h"
#include "model/o_librar.h"
#include "model/o_spicepinmapping.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <functional>

namespace SpiceMappingRulesTest {

// An empty list and a list holding one empty string both give "", so an expected "" does not tell
// them apart.
QString Joined(const QStringList& list)
{
  return list.join(QLatin1Char('|'));
}

// Splits each entry at its first dot: "G1.1" gives gate "G1" and pin "1". Later dots stay in the
// pin name, and an entry without a dot gets an empty pin.
QList<tSpicePinRow> Rows(const QStringList& gatePins)
{
  QList<tSpicePinRow> rows;
  for (const QString& entry : gatePins)
    rows.push_back({entry.section(QLatin1Char('.'), 0, 0), entry.section(QLatin1Char('.'), 1)});
  return rows;
}

// A refusal shows up as "" just like an empty input list; the messages expected by the case tell
// the two apart.
QString Inputs(eSpiceModelKind kind, const QString& text, const QString& prefix, int pins)
{
  return Joined(GetModelInputs(kind, text, prefix, pins));
}

// The names of the inputs preselected per row, or "refused".
QString Preselected(const QStringList& gatePins, const QStringList& inputs, const oSpicePinMapping* mapping,
                    int gates)
{
  QList<int> chosen;
  if (!AssignDefaultModelInputs(Rows(gatePins), inputs, mapping, gates, chosen))
    return QStringLiteral("refused");
  QStringList names;
  // The chosen numbers are zero-based positions in the input list, one per row. value() gives an
  // empty string for a position out of range, so a bad index shows up as a failed comparison
  // instead of an assertion inside the list.
  for (int index : chosen)
    names << inputs.value(index);
  return Joined(names);
}

// "refused", or the saved name and text.
QString Saved(eSpiceModelKind kind, const QString& name, const QString& text)
{
  // Both are filled by the call below and read only when it returns true.
  QString savedName, savedText;
  if (!VerifySpiceModelForSaving(kind, name, text, savedName, savedText))
    return QStringLiteral("refused");
  return savedName + QStringLiteral(" => ") + savedText;
}

// The pin map as "gate.pin=n" in row order with the flags and strings, or "refused".
QString Built(const QStringList& gatePins, const QStringList& chosen, bool forDeviceSet, bool requiresModel,
              const QString& previousPrefix)
{
  const QList<tSpicePinRow> rows = Rows(gatePins);
  // The model name, with blanks around it, and the model text are passed in every case. Empty
  // brackets in an expected string therefore mean that the rule dropped them, not that they were
  // missing from the call.
  const auto mapping = BuildSpicePinMapping(rows, chosen, forDeviceSet, requiresModel, previousPrefix,
                                            QStringLiteral(" M1 "), QStringLiteral(".MODEL M1 D"));
  // A refused mapping comes back as a null pointer, so this test has to precede every use of it
  // below.
  if (!mapping)
    return QStringLiteral("refused");
  QStringList parts;
  for (const tSpicePinRow& row : rows)
    parts << QStringLiteral("%1.%2=%3").arg(row.gate, row.pin).arg(mapping->GetPinOrder(row.gate, row.pin));
  // The flags are printed as 1 or 0, hence "user=1 wide=0" in the expected strings.
  parts << QStringLiteral("user=%1 wide=%2").arg(mapping->IsUserMap()).arg(mapping->IsDeviceWide());
  parts << QStringLiteral("[%1][%2][%3]")
               .arg(mapping->GetSpicePrefix(), mapping->GetModelName(), mapping->GetModelText());
  return Joined(parts);
}

// Gives only the verdict; the reason for a refusal is compared through the case's messages.
QString Check(eSpiceModelKind kind, const QString& prefix)
{
  return CheckSpiceModelKind(kind, prefix) ? QStringLiteral("ok") : QStringLiteral("refused");
}

// The number in brackets is one-based and is the one that ends up in the pin map. Both lists have
// static storage, so the lambdas in the table use them without capturing them.
const QStringList SubcktInputs{QStringLiteral("[1] Model Input: IN"), QStringLiteral("[2] Model Input: OUT"),
                               QStringLiteral("[3] Model Input: GND")};
const QStringList ResistorInputs{QStringLiteral("[1] Model Input: N1"),
                                 QStringLiteral("[2] Model Input: N2")};

// One row of the table: a label for failure output, the call to make, its result as a string and
// the messages it may raise.
struct tRuleCase {
  const char* name;
  // Kept as a callable so that the rule runs inside the loop, after the message recorder for that
  // case exists, and not while the table is being built.
  std::function<QString()> run;
  QString expected;
  // Fragments of the messages shown, in order; none when the rule passes silently.
  QStringList messages;
};

TEST(SpiceMappingRules, TableOfCases)
{
  // Swaps the first two inputs and has no entry for a pin C, which the case on stored maps relies
  // on. That case captures it by reference, which holds because the table is run before this
  // function returns.
  oSpicePinMapping stored;
  stored.SetPinOrder(QStringLiteral("G"), QStringLiteral("A"), 2);
  stored.SetPinOrder(QStringLiteral("G"), QStringLiteral("B"), 1);
  // Both sample texts end in a line break that is absent from the expected saved texts, so the
  // cases also show that it is removed on saving.
  const QString ModelCardText = QStringLiteral("* diode\n* 1N4148\n.MODEL D1 D(IS=1e-14)\n");
  const QString SubcktText = QStringLiteral("* amp\n.SUBCKT AMP IN OUT GND\nR1 IN OUT 1k\n.ENDS\n");

  const QList<tRuleCase> cases{
      {"lower-case indented subcircuit line with five nodes",
       [] {
         // Neither the indentation nor the lower case hides the keyword. The first word after it
         // is the subcircuit's name and is not counted as a node.
         return Inputs(eSpiceModelKind::Subcircuit, QStringLiteral("* m\n   .subckt amp a b c d e\n.ends"),
                       "X", 5);
       },
       "[1] Model Input: a|[2] Model Input: b|[3] Model Input: c|[4] Model Input: d|[5] Model Input: e",
       {}},
      {"continuation line with blanks and tabs before the plus",
       [] {
         // The tab and the runs of blanks count as single separators, and the plus line is joined
         // to the one before it, giving a b c plus d e. The R1 line adds nothing.
         return Inputs(eSpiceModelKind::Subcircuit,
                       QStringLiteral(".SUBCKT\tOP  a b c\n  \t + d   e\nR1 a b 1\n.ENDS"), "X", 5);
       },
       "[1] Model Input: a|[2] Model Input: b|[3] Model Input: c|[4] Model Input: d|[5] Model Input: e",
       {}},
      {"a comment line holding the keyword supplies the inputs",
       [] {
         // The first line that holds the keyword wins, even behind a *. Three pins are asked for
         // but two inputs come back without a message: for a subcircuit the text sets the length
         // of the list, and the pin count is compared later, when inputs are assigned.
         return Inputs(eSpiceModelKind::Subcircuit,
                       QStringLiteral("*.SUBCKT OLD p q\n.SUBCKT NEW a b c\n.ENDS"), "X", 3);
       },
       "[1] Model Input: p|[2] Model Input: q",
       {}},
      {"no subcircuit line (keyword without blank)",
       [] { return Inputs(eSpiceModelKind::Subcircuit, QStringLiteral(".SUBCKTAMP a b\n"), "X", 2); },
       "",
       {"Could not find .SUBCKT line in model."}},
      {"model card without .MODEL still gets the table's inputs",
       [] { return Inputs(eSpiceModelKind::ModelCard, QStringLiteral("D1 D"), "D", 2); },
       "[1] Model Input: N+|[2] Model Input: N-",
       {"Could not find .MODEL line in model."}},
      {"intrinsic resistor with its two pins",
       [] { return Inputs(eSpiceModelKind::Intrinsic, QString(), "r", 2); },
       "[1] Model Input: N1|[2] Model Input: N2",
       {}},
      {"intrinsic resistor with three pins",
       [] { return Inputs(eSpiceModelKind::Intrinsic, QString(), "R", 3); },
       "",
       {"Part should have 2 pins for this model type."}},
      {"intrinsic with prefix X",
       [] { return Inputs(eSpiceModelKind::Intrinsic, QString(), "X", 3); },
       "",
       {"Parts with prefix of X require models."}},
      {"open node list",
       [] { return Inputs(eSpiceModelKind::ModelCard, QStringLiteral(".model c1 d_and"), "A", 3); },
       "[1] Model Input: N0|[2] Model Input: N1|[3] Model Input: N2",
       {}},
      {"bounded list takes the first pins",
       [] { return Inputs(eSpiceModelKind::ModelCard, QStringLiteral(".model q1 npn"), "Q", 3); },
       "[1] Model Input: NC|[2] Model Input: NB|[3] Model Input: NE",
       {}},
      {"prefix without table entry",
       [] { return Inputs(eSpiceModelKind::ModelCard, QStringLiteral(".model n1 x"), "N", 2); },
       "",
       {}},

      {"one gate: names matched whatever the pin order",
       [] {
         // GND is the first row but the third input, so the name decides and not the position.
         return Preselected({"G.GND", "G.IN", "G.OUT"}, SubcktInputs, nullptr, 1);
       },
       "[3] Model Input: GND|[1] Model Input: IN|[2] Model Input: OUT",
       {}},
      {"one gate: an unmatched name takes its own row",
       [] {
         // VCC matches no input and is the second row, so it takes input 2, which the OUT row
         // already has by name. A preselection may thus repeat an input; such a repeat is refused
         // when the map is built.
         return Preselected({"G.OUT", "G.VCC", "G.IN"}, SubcktInputs, nullptr, 1);
       },
       "[2] Model Input: OUT|[2] Model Input: OUT|[1] Model Input: IN",
       {}},
      {"two gates: row order even when names match",
       [] {
         // A.OUT would match input 2 by name, yet as the first row it gets input 1. With more than
         // one gate the names are not looked at.
         return Preselected({"A.OUT", "B.IN", "B.GND"}, SubcktInputs, nullptr, 2);
       },
       "[1] Model Input: IN|[2] Model Input: OUT|[3] Model Input: GND",
       {}},
      {"stored complete map wins; a missing entry takes input 1",
       [&stored] {
         // The stored numbers are one-based: A=2 picks OUT, B=1 picks IN, and C, which has no
         // entry, falls back to the first input.
         return Preselected({"G.A", "G.B", "G.C"}, SubcktInputs, &stored, 1);
       },
       "[2] Model Input: OUT|[1] Model Input: IN|[1] Model Input: IN",
       {}},
      {"count mismatch",
       [] {
         // Three rows against two inputs are refused before anything is preselected.
         return Preselected({"G.A", "G.B", "G.C"}, ResistorInputs, nullptr, 1);
       },
       "refused",
       {"The # of pins on the part (3) must match the # of pins in the model definition (2)."}},
      {"no inputs: no second message", [] { return Preselected({"G.A"}, {}, nullptr, 1); }, "refused", {}},

      {"part map: user map, device-wide for an intrinsic prefix, no strings",
       [] {
         // The inputs are chosen in reverse, so the expected 2 and 1 show that the numbers follow
         // the chosen input and not the row. The device-wide flag is set although this is no
         // device-set map, because no model is needed.
         return Built({"G1.1", "G1.2"}, {ResistorInputs[1], ResistorInputs[0]}, false, false, "R");
       },
       "G1.1=2|G1.2=1|user=1 wide=1|[][][]",
       {}},
      {"part map that needs a model is not device-wide",
       [] {
         // Differs from the case above in needing a model, which clears the device-wide flag.
         return Built({"G1.1", "G1.2"}, ResistorInputs, false, true, QString());
       },
       "G1.1=1|G1.2=2|user=1 wide=0|[][][]",
       {}},
      {"device-set map keeps the prefix, trims the name, keeps the text",
       [] {
         return Built({"A.1", "B.1"}, ResistorInputs, true, true, "D");
       },
       "A.1=1|B.1=2|user=0 wide=1|[D][M1][.MODEL M1 D]",
       {}},
      {"device-set map with an intrinsic prefix has no model strings",
       [] {
         // The prefix is kept as typed, in lower case, while the name and text passed by the
         // helper are dropped because no model is required.
         return Built({"A.1", "A.2"}, ResistorInputs, true, false, "r");
       },
       "A.1=1|A.2=2|user=0 wide=1|[r][][]",
       {}},
      {"a repeated input across gates",
       [] {
         // The inputs must be unique over all rows together: A.1 and B.1 belong to different gates
         // and still may not share input 1.
         return Built({"A.1", "B.1"}, {ResistorInputs[0], ResistorInputs[0]}, true, true, "D");
       },
       "refused",
       {"You can only use each model pin once."}},
      {"an empty assignment is never complete",
       [] { return Built({}, {}, false, false, "R"); },
       "refused",
       {"Mapping failed - invalid map!"}},

      {"kind checks: r is intrinsic", [] { return Check(eSpiceModelKind::Intrinsic, "r"); }, "ok", {}},
      {"kind checks: intrinsic with D",
       [] { return Check(eSpiceModelKind::Intrinsic, "D"); },
       "refused",
       {"This device requires a model."}},
      {"kind checks: lower-case x is no subcircuit",
       [] { return Check(eSpiceModelKind::Subcircuit, "x"); },
       "refused",
       {"Only Subcircuit type parts can use subcircuit models."}},
      {"kind checks: lower-case x is a model card prefix",
       [] { return Check(eSpiceModelKind::ModelCard, "x"); },
       "ok",
       {}},
      {"kind checks: model card with X",
       [] { return Check(eSpiceModelKind::ModelCard, "X"); },
       "refused",
       {"Model cards are for devices that require models, but are not subcircuits.  Change"}},

      {"a trailing .mdl is dropped, a leading line break too",
       [SubcktText] {
         // The blanks around the name go as well as the ending, and the text loses the line breaks
         // at both ends.
         return Saved(eSpiceModelKind::Subcircuit, QStringLiteral(" amp.mdl "), "\n\n" + SubcktText);
       },
       "amp => * amp\n.SUBCKT AMP IN OUT GND\nR1 IN OUT 1k\n.ENDS",
       {}},
      {".MDL stays in the name",
       [SubcktText] { return Saved(eSpiceModelKind::Subcircuit, QStringLiteral("AMP.MDL"), SubcktText); },
       "AMP.MDL => * amp\n.SUBCKT AMP IN OUT GND\nR1 IN OUT 1k\n.ENDS",
       {}},
      {"a text starting with .SUBCKT gets a * line",
       [] {
         // SPICE reads the first line of a netlist as its title, so the added * line keeps .SUBCKT
         // from being taken for one.
         return Saved(eSpiceModelKind::Subcircuit, QStringLiteral("a"),
                      QStringLiteral(".SUBCKT A p q\nR1 p q 1\n.ENDS"));
       },
       "a => *\n.SUBCKT A p q\nR1 p q 1\n.ENDS",
       {}},
      {"a blank in the name",
       [SubcktText] { return Saved(eSpiceModelKind::Subcircuit, QStringLiteral("my amp"), SubcktText); },
       "refused",
       {"Model name cannot include spaces"}},
      {"an empty name",
       [SubcktText] { return Saved(eSpiceModelKind::Subcircuit, QStringLiteral("  "), SubcktText); },
       "refused",
       {"Model name field cannot be empty."}},
      {"a name that is only the extension",
       [SubcktText] { return Saved(eSpiceModelKind::Subcircuit, QStringLiteral(".mdl"), SubcktText); },
       "refused",
       {"Model name field cannot be empty."}},
      {"a name climbing out of the model folder",
       [SubcktText] { return Saved(eSpiceModelKind::Subcircuit, QStringLiteral("../x"), SubcktText); },
       "refused",
       {"Model name cannot include path separators."}},
      {"a name with a folder",
       [SubcktText] { return Saved(eSpiceModelKind::Subcircuit, QStringLiteral("a/b.mdl"), SubcktText); },
       "refused",
       {"Model name cannot include path separators."}},
      {"a name with a backslash",
       [SubcktText] { return Saved(eSpiceModelKind::Subcircuit, QStringLiteral("a\\b"), SubcktText); },
       "refused",
       {"Model name cannot include path separators."}},
      {"the parent folder's name",
       [SubcktText] { return Saved(eSpiceModelKind::Subcircuit, QStringLiteral("..mdl"), SubcktText); },
       "refused",
       {"Model name cannot include path separators."}},
      {"a model card",
       [ModelCardText] { return Saved(eSpiceModelKind::ModelCard, QStringLiteral("D1"), ModelCardText); },
       "D1 => * diode\n* 1N4148\n.MODEL D1 D(IS=1e-14)",
       {}},
      {"the netlist check wants more than two lines",
       [] {
         // Only two lines have content; the empty ones at the end do not help to pass the minimum.
         return Saved(eSpiceModelKind::ModelCard, QStringLiteral("D1"),
                      QStringLiteral("* d\n.MODEL D1 D\n\n"));
       },
       "refused",
       {"Netlist does not contain enough information to simulate."}},
      {"a model card holding a subcircuit",
       [] {
         return Saved(eSpiceModelKind::ModelCard, QStringLiteral("D1"),
                      QStringLiteral("* d\n.MODEL D1 D\n.SUBCKT A p q\nR1 p q 1\n.ENDS"));
       },
       "refused",
       {"The model card cannot include subcircuit definitions."}},
      {"a model card whose .MODEL lies only in a comment",
       [] {
         // Here a keyword behind a * does not count, unlike the search for subcircuit inputs
         // above. The text has three lines, so it gets past the length check and reaches this
         // rule.
         return Saved(eSpiceModelKind::ModelCard, QStringLiteral("D1"),
                      QStringLiteral("* .MODEL D1 D\n* more\nR1 a b 1\n"));
       },
       "refused",
       {"The model card does not include the required .MODEL line"}},
      {"a comment holding .SUBCKT does not spoil a model card",
       [] {
         // The counterpart of the refused card with a real .SUBCKT line: the keyword is ignored in
         // a comment, and the comment itself is saved unchanged.
         return Saved(eSpiceModelKind::ModelCard, QStringLiteral("D1"),
                      QStringLiteral("* .SUBCKT old\n* d\n.MODEL D1 D"));
       },
       "D1 => * .SUBCKT old\n* d\n.MODEL D1 D",
       {}},
      {"a subcircuit model without .SUBCKT and .ENDS",
       [ModelCardText] { return Saved(eSpiceModelKind::Subcircuit, QStringLiteral("A"), ModelCardText); },
       "refused",
       {"The subcircuit model does not include the required .SUBCKT and .ENDS lines"}},
      {"a subcircuit without .ENDS fails the netlist check first",
       [] {
         // An opened but unclosed subcircuit is caught by the netlist check. The case before it
         // has neither keyword, so nothing is unbalanced and it gets as far as the message about
         // the required lines.
         return Saved(eSpiceModelKind::Subcircuit, QStringLiteral("A"),
                      QStringLiteral("* a\n.SUBCKT A p q\nR1 p q 1\n"));
       },
       "refused",
       {"Invalid SUBCKT stack in netlist"}},

      {"digital source with lower-case x",
       [] { return QString::number(CheckDigitalSourcePrefix(true, "x")); },
       "1",
       {}},
      {"digital source with Y",
       [] { return QString::number(CheckDigitalSourcePrefix(true, "Y")); },
       "0",
       {"This part has a digital source SPICE model, but the prefix is not set correctly.  You must use "
        "subcircuit "
        "type (X) when mapping this model. "}},
      {"no digital source, any prefix",
       [] { return QString::number(CheckDigitalSourcePrefix(false, "Y")); },
       "1",
       {}},
      {"digital-source text, upper case, after other lines",
       [] {
         // The card is found below the first line and in upper case. The case after this one shows
         // that the d_source type alone is not enough without an input file.
         return QString::number(
             IsDigitalSourceModelText(QStringLiteral("* s\n.MODEL SRC D_SOURCE (INPUT_FILE=\"a.txt\")")));
       },
       "1",
       {}},
      {"a d_source card without an input file",
       [] { return QString::number(IsDigitalSourceModelText(QStringLiteral(".model src d_source (x=1)"))); },
       "0",
       {}},
  };
  for (const tRuleCase& c : cases) {
    // All cases fail at the same source lines, so the case name is needed in the output to tell
    // them apart.
    SCOPED_TRACE(c.name);
    // Has to exist before the case runs, and a new one per case keeps messages from carrying over
    // to the next.
    cMessageAnswers answers;
    EXPECT_EQ(c.run(), c.expected);
    const QStringList shown = answers.Texts();
    // Stops the test on a different count, because the loop below indexes both lists with the same
    // number. For a case without messages this is the check that nothing was shown.
    ASSERT_EQ(shown.size(), c.messages.size()) << qPrintable(shown.join(QStringLiteral(" / ")));
    for (int i = 0; i < shown.size(); ++i)
      EXPECT_TRUE(shown[i].contains(c.messages[i])) << qPrintable(shown[i]);
  }
}

// The kind for a part depends on the prefix and on whether a model is required; the kind for a
// device set depends on the prefix alone. They agree except for the empty prefix. Only a capital X
// means subcircuit, while the intrinsic letters are accepted in either case.
TEST(SpiceMappingRules, KindFromThePrefix)
{
  struct {
    const char* prefix;
    bool requiresModel;
    eSpiceModelKind part;
    eSpiceModelKind deviceSet;
  } const cases[] = {
      {"X", true, eSpiceModelKind::Subcircuit, eSpiceModelKind::Subcircuit},
      {"x", true, eSpiceModelKind::ModelCard, eSpiceModelKind::ModelCard},
      {"D", true, eSpiceModelKind::ModelCard, eSpiceModelKind::ModelCard},
      {"R", false, eSpiceModelKind::Intrinsic, eSpiceModelKind::Intrinsic},
      {"c", false, eSpiceModelKind::Intrinsic, eSpiceModelKind::Intrinsic},
      // A part without prefix attribute whose name starts with an intrinsic letter.
      {"", false, eSpiceModelKind::Subcircuit, eSpiceModelKind::ModelCard},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.prefix);
    EXPECT_EQ(SpiceKindForPart(QString::fromLatin1(c.prefix), c.requiresModel), c.part);
    EXPECT_EQ(SpiceKindForDeviceSet(QString::fromLatin1(c.prefix)), c.deviceSet);
  }
  EXPECT_EQ(SpiceModelKindText(eSpiceModelKind::Intrinsic), QStringLiteral("Intrinsic Device / No Model"));
}

TEST(SpiceMappingRules, InputNumbersAndNormalisation)
{
  // All digits between the brackets count, so the result is 12 and not 1. A missing opening
  // bracket or a non-number gives -1, which cannot clash with the one-based input numbers.
  EXPECT_EQ(SpiceModelInputNumber(QStringLiteral("[12] Model Input: A")), 12);
  EXPECT_EQ(SpiceModelInputNumber(QStringLiteral("12] Model Input: A")), -1);
  EXPECT_EQ(SpiceModelInputNumber(QStringLiteral("[x] Model Input: A")), -1);
  // Blanks and tabs shrink to one and vanish at the start of a line. A line break followed by a
  // plus becomes one blank: "+d" gives "c d", while "+ e" keeps its own blank too and leaves two
  // before the e.
  EXPECT_EQ(NormalizeSpiceModelText(QStringLiteral("a\t\t  b\n \t c\n  +d\n+ e")),
            QStringLiteral("a b\nc d  e"));
}

TEST(SpiceMappingRules, ADeviceSetsRowsRunGateByGateAndOnlyAFullMappingCounts)
{
  oLibrary library;
  // OUT is added before IN, so rows sorted by name would differ from rows in the order of adding.
  oSymbol* amp = LibraryObjects::AddSymbol(library, QStringLiteral("AMP"));
  LibraryObjects::AddPin(*amp, QStringLiteral("OUT"));
  LibraryObjects::AddPin(*amp, QStringLiteral("IN"));
  oSymbol* power = LibraryObjects::AddSymbol(library, QStringLiteral("PWR"));
  LibraryObjects::AddPin(*power, QStringLiteral("V+"));
  oDeviceSet* set = LibraryObjects::AddDeviceSet(library, QStringLiteral("OP"), {amp, power}, {nullptr});
  QStringList rows;
  // The rows list all pins of the first gate before those of the second, under the gate names G1
  // and G2 and not the symbol names.
  for (const tSpicePinRow& row : SpicePinRows(set))
    rows << row.gate + QLatin1Char('.') + row.pin;
  EXPECT_EQ(rows, (QStringList{"G1.OUT", "G1.IN", "G2.V+"}));

  EXPECT_FALSE(set->HasCompleteSpiceMapping());
  auto mapping = std::make_shared<oSpicePinMapping>();
  // The set shares this map with the test, so the numbers set below take effect without assigning
  // it again.
  set->AssignSpicePinMapping(mapping);
  EXPECT_FALSE(set->HasCompleteSpiceMapping()) << "an empty map";
  mapping->SetPinOrder(QStringLiteral("G1"), QStringLiteral("OUT"), 1);
  mapping->SetPinOrder(QStringLiteral("G2"), QStringLiteral("V+"), 1);
  // As when a map is built, numbers are compared across gates: 1 for both G1.OUT and G2.V+ makes
  // the map incomplete, and a null pointer is returned instead of it.
  EXPECT_EQ(set->GetCompleteSpicePinMapping(), nullptr) << "one number twice across gates";
  mapping->SetPinOrder(QStringLiteral("G2"), QStringLiteral("V+"), 2);
  // Compares pointers: the set hands back the very map it was given, not a copy.
  EXPECT_EQ(set->GetCompleteSpicePinMapping(), mapping);
}

} // namespace SpiceMappingRulesTest
