// The check of a SPICE netlist: ground and end, element lines against the element
// table, control blocks, and the subcircuit definitions and calls.
#include "print/expnet.h"
#include "message_answers.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace SpiceCheckTest {

// The ground flag as a netlist collection leaves it, put back afterwards.
class GroundSeen
{
public:
  // Saves both flags before changing them. The digital flag is cleared because a digital model
  // also counts as ground, and a flag left over from an earlier export would hide a missing
  // ground.
  explicit GroundSeen(bool seen) : ground(SpiceGroundSeen), digital(SpiceDigitalModelSeen)
  {
    SpiceGroundSeen = seen;
    SpiceDigitalModelSeen = false;
  }
  ~GroundSeen()
  {
    SpiceGroundSeen = ground;
    SpiceDigitalModelSeen = digital;
  }

private:
  bool ground;
  bool digital;
};

} // namespace SpiceCheckTest

TEST(SpiceNetlistCheck, TextsToResultAndMessages)
{
  // The messages are compared word for word, so a changed wording in the check has to be changed
  // here as well.
  const QString noGround = QStringLiteral("No ground node in netlist.");
  const QString noEnd = QStringLiteral(".END line missing in netlist");
  const struct {
    const char* what;
    // The first line is the title and is not read as part of the circuit: an .END there does not
    // count as the end line.
    const char* text;
    // Turns on the tests for ground and for the .END line. With false, a netlist without either of
    // them passes.
    bool full;
    bool ground;
    bool passes;
    // In the stack messages the number is the count of .subckt minus .ends lines at the end, and N
    // marks that it fell below zero on the way. An .ends followed by a .subckt goes to -1 and back
    // to 0, giving [N 0]; an unclosed definition gives [ 1].
    QStringList messages;
  } cases[] = {
      {"a divider", "title\nV1 in 0 DC 10\nR1 in out 1k\nR2 out 0 1k\n.op\n.end\n", true, true, true, {}},
      {"no ground part met", "title\nR1 a 0 1k\n.end\n", true, false, false, {noGround}},
      {"no ground needed without full checks", "title\nR1 a 0 1k\n", false, false, true, {}},
      {".END without a line end", "title\nR1 a 0 1k\n.END", true, true, false, {noEnd}},
      {".END as the title line", ".END\nR1 a 0 1k\n", true, true, false, {noEnd}},
      {"too few lines", "title\nR1 a 0 1k", false, true, false,
       {QStringLiteral("Netlist does not contain enough information to simulate.  If this was entered manually, check "
                       "that the netlist is correct, or consider re-generating a new netlist from the configuration "
                       "tab.")}},
      {"a resistor short of a node", "title\nR1 a 10k\n.end\n", true, true, false,
       {QStringLiteral("Part R1 cannot be simulated, check value and connections!")}},
      {"a line of no element", "title\n1 2 3\n.end\n", true, true, false,
       {QStringLiteral("Invalid line in netlist: '1 2 3'")}},
      {"a continuation line joins the line before", "title\nR1 a 0\n+ 10k\n.end\n", true, true, true, {}},
      {"tabs and blanks around = are normalised", "title\nR1\ta 0 10k\n.param  r = 1k\n.end\n", true, true, true, {}},
      {"a call of a missing subcircuit", "title\nX1 a b AMP\n.end\n", true, true, false,
       {QStringLiteral("Missing SUBCKT: 'AMP'")}},
      {"a call of a subcircuit defined in another case", "title\nX1 a b AMP\n.subckt amp a b\nR1 a b 1k\n.ends\n.end\n",
       true, true, true, {}},
      {".ENDS before .SUBCKT", "title\n.ends\n.subckt amp a b\n.end\n", true, true, false,
       {QStringLiteral("Invalid SUBCKT stack in netlist [N 0].")}},
      {"an unclosed subcircuit", "title\n.subckt amp a b\nR1 a b 1k\n.end\n", true, true, false,
       {QStringLiteral("Invalid SUBCKT stack in netlist [ 1].")}},
      {"the stack and the missing subcircuit both report", "title\nX1 a b AMP\n.ends\n.end\n", true, true, false,
       {QStringLiteral("Invalid SUBCKT stack in netlist [N -1]."), QStringLiteral("Missing SUBCKT: 'AMP'")}},
      {"a control block is not tested", "title\nR1 a 0 1k\n.control\nshell rm -f out\nrun\n.endc\n.end\n", true, true,
       true, {}},
      {"comments are not tested", "title\n* 1 2 3\nR1 a 0 1k\n.end\n", true, true, true, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Set before the check runs, since the ground flag is not an argument but a global that
    // CheckSpiceNetlist reads.
    SpiceCheckTest::GroundSeen flag(c.ground);
    cMessageAnswers answers;
    EXPECT_EQ(CheckSpiceNetlist(QString::fromLatin1(c.text), c.full), c.passes);
    // The order counts too: the case with two findings expects the stack message before the
    // missing subcircuit.
    EXPECT_EQ(answers.Texts(), c.messages);
  }
}

TEST(SpiceNetlistCheck, ADigitalModelStandsInForTheGround)
{
  SpiceCheckTest::GroundSeen flag(false);
  // Has to follow the construction of flag, which clears this value. The destructor of flag also
  // puts it back, so nothing leaks into later tests.
  SpiceDigitalModelSeen = true;
  cMessageAnswers answers;
  EXPECT_TRUE(CheckSpiceNetlist(QStringLiteral("title\nR1 a 0 1k\n.end\n"), true));
  EXPECT_EQ(answers.Texts(), QStringList());
}
