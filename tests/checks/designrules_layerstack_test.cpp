/*
 * Checks cLayerStack, which parses a layer set-up text into the layers present, the cores between
 * them and a list of via steps, and formats these back into text. A stack can be given a via span
 * table and a layer set, which it fills on parsing and keeps up to date on later edits. The tests
 * cover the error texts, the parsed steps and spans, the round trip through FormatSetup, and the
 * editing of via and layer pairs. A table has to go through InitViaSpanTable before a stack fills
 * it, and a stack has to be parsed before it is queried or edited.
 */
#include "checks/designrules.h"
#include "checks/dfvias.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace designrules_layerstack_test {

// The first line of an error text: the message without the echoed set-up.
QString Message(const cLayerStack& stack)
{
  // Errors without an echo contain no <p>, and the section is then the whole text.
  return stack.GetErrorText().section(QStringLiteral("<p>"), 0, 0);
}

// Wraps the inner text in pairs of parentheses: Nested(2, "1*16") gives ((1*16)). Each pair adds a
// via step.
QString Nested(int pairs, const char* inner)
{
  return QString(pairs, QLatin1Char('(')) + QLatin1String(inner) + QString(pairs, QLatin1Char(')'));
}

TEST(LayerSetup, ErrorsInTheText)
{
  struct Case {
    QString text;
    const char* message;
  };
  // Which error is reported depends on how far the parser gets. "(1*)" is blamed on the star
  // without a layer behind it, not on the bracket. In "(1*2)*(2*3)" layer 2 comes twice, which
  // breaks the ascending order. A blind depth must be a layer of the stack other than the
  // outermost one, so in 1+2*15+16 the depths 3 and 1 from the top and 16 from the bottom are
  // refused.
  const Case cases[] = {
      {"", "empty setup string"},
      {"+1*16", "unexpected '+'"},
      {"1*16*", "unexpected '*'"},
      {"1**16", "unexpected '*'"},
      {"(1*)", "unexpected '*'"},
      {"1 *16", "unexpected ' '"},
      {"1*16 ", "unexpected ' '"},
      {"1*16;", "unexpected ';'"},
      {"16*2", "layers must be given in ascending order"},
      {"(1*2)*(2*3)", "layers must be given in ascending order"},
      {"0*16", "invalid layer number"},
      {"1*17", "invalid layer number"},
      {"(1*16)2", "missing '+' or '*'"},
      {"1(2*16)", "missing '+' or '*'"},
      {"(1*16", "missing ')'"},
      {"[2:1*2*16", "missing ']'"},
      {"[1*2*16]", "missing blind via depth"},
      {"()", "a via requires at least two layers"},
      {"(1)", "a via requires at least two layers"},
      {"[2:1+2]", "too few layers for blind vias"},
      {"[3:1+2*15+16]", "invalid blind vias"},
      {"[1:1+2*15+16]", "invalid blind vias"},
      {"[2:1+2*15+16:16]", "invalid blind vias"},
      {"[2:3]", "a via requires at least two layers"},
      {Nested(65, "1*16"), "too many layer steps"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.left(40).toStdString());
    cViaSpanTable table;
    InitViaSpanTable(table);
    // Starts with layers in it, so that the check below can tell an emptied set from one that was
    // not touched. BSEND closes the list of layers.
    cLayerSet layers{1, 2, cLayerSet::BSEND};
    cLayerStack stack(c.text, &table, &layers);
    EXPECT_FALSE(stack.ParseSetup());
    EXPECT_EQ(Message(stack), QLatin1String(c.message));
    EXPECT_TRUE(layers.IsEmpty()) << "nothing is refilled";
    // Holds even for "(1*16)2", where the via from 1 to 16 is complete before the error is met:
    // spans of a failed set-up do not get into the table.
    EXPECT_EQ(GetViaSpanEntry(table, 1, 16, 0), InvalidViaSpan);
  }
}

TEST(LayerSetup, TheErrorEchoesTheTextWithACaret)
{
  struct Case {
    QString text;
    QString errorText;
  };
  // The caret stands under the offending character, or at the start of an offending number: in
  // (1*17 it is offset 3. For a missing bracket it stands one past the end, at offset 15 of a text
  // of 15 characters. The two long texts show that the echo has a limit: with 994 + 5 = 999
  // characters it is still there, with 1005 only the message is left. Leading zeros do not change
  // a layer number.
  const Case cases[] = {
      {"1*16*", "unexpected '*'<p><pre>1*16*\n    ^\n</pre>"},
      // Inside brackets the text ends at the bracket's partner.
      {"(1*17)+", "invalid layer number<p><pre>(1*17\n   ^\n</pre>"},
      {"[2:1+2*15+16:15", "missing ']'<p><pre>[2:1+2*15+16:15\n               ^\n</pre>"},
      {"", "empty setup string"},
      {Nested(65, "1*16"), "too many layer steps"},
      {QString(994, QLatin1Char('0')) + "1*16x", "unexpected 'x'<p><pre>" + QString(994, QLatin1Char('0')) +
                                                     "1*16x\n" + QString(998, QLatin1Char(' ')) + "^\n</pre>"},
      {QString(1000, QLatin1Char('0')) + "1*16x", "unexpected 'x'"},
  };
  for (const Case& c : cases) {
    // The table and the layer set are optional. The text alone is enough for parsing.
    cLayerStack stack(c.text);
    EXPECT_FALSE(stack.ParseSetup());
    EXPECT_EQ(stack.GetErrorText(), c.errorText);
  }
}

TEST(LayerSetup, SixtyFourNestedSpansAreTheMost)
{
  cLayerStack stack(Nested(64, "1*16"));
  ASSERT_TRUE(stack.ParseSetup()) << stack.GetErrorText().toStdString();
  // All 64 steps describe the same via from 1 to 16, and equal steps are not merged while parsing.
  EXPECT_EQ(stack.GetStepCount(), 64);
  EXPECT_EQ(stack.GetLayerCount(), 2);
}

TEST(LayerSetup, BuriedAndBlindViasOfASixLayerBoard)
{
  cViaSpanTable table;
  InitViaSpanTable(table);
  cLayerSet layers;
  cLayerStack stack(QStringLiteral("[2:(1+(2*3)+(14*15)+16):15]"), &table, &layers);
  ASSERT_TRUE(stack.ParseSetup()) << stack.GetErrorText().toStdString();
  EXPECT_TRUE(stack.GetErrorText().isEmpty());
  EXPECT_EQ(stack.GetLayerCount(), 6);
  EXPECT_EQ(layers, cLayerSet({1, 2, 3, 14, 15, 16, cLayerSet::BSEND}));
  // A star marks a core after the layer to its left, a plus does not. Here stars follow only
  // layers 2 and 14.
  for (int layer = 1; layer <= 16; ++layer)
    EXPECT_EQ(stack.IsCoreAfter(layer), layer == 2 || layer == 14) << layer;

  struct Step {
    int level, layerT, layerB, depthT, depthB;
    bool throughOrBuried;
  };
  // Steps come in the order their brackets close, so inner ones are first and the level grows
  // outwards. The blind step of the square brackets has the outer layers 1 and 16 with the depths
  // 2 and 15, while through and buried steps have depth 0.
  const Step expected[] = {
      {1, 2, 3, 0, 0, true}, {1, 14, 15, 0, 0, true}, {2, 1, 16, 0, 0, true}, {3, 1, 16, 2, 15, false}};
  ASSERT_EQ(stack.GetStepCount(), 4);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const cLayerStack::cStep& step = stack.GetStep(i);
    EXPECT_EQ(step.level, expected[i].level);
    EXPECT_EQ(step.layerT, expected[i].layerT);
    EXPECT_EQ(step.layerB, expected[i].layerB);
    EXPECT_EQ(step.depthT, expected[i].depthT);
    EXPECT_EQ(step.depthB, expected[i].depthB);
    EXPECT_EQ(step.throughOrBuried, expected[i].throughOrBuried);
  }

  struct Pair {
    int a, b;
    cViaSpan span;
    bool blind;
  };
  // A span keeps the upper layer minus 1 in its low four bits and the lower layer minus 1 in its
  // high four: 2-3 gives 0x21 and 14-15 gives 0xED. The pair 3-14 has no step of its own and gets
  // 0xF0, the through via from 1 to 16 that passes both layers.
  const Pair pairs[] = {{2, 3, 0x21, false}, {14, 15, 0xED, false}, {1, 16, 0xF0, false},
                        {1, 2, 0x10, true},  {15, 16, 0xFE, true},   {3, 14, 0xF0, false}};
  for (const Pair& p : pairs) {
    SCOPED_TRACE(QStringLiteral("%1-%2").arg(p.a).arg(p.b).toStdString());
    EXPECT_EQ(GetViaSpanEntry(table, p.a, p.b, 0), p.span);
    // The order of the two layers must not matter to the lookup.
    EXPECT_EQ(GetViaSpanEntry(table, p.b, p.a, 0), p.span);
    EXPECT_EQ(GetViaSpanEntry(table, p.a, p.b, 1), InvalidViaSpan) << "one via type per pair";
    EXPECT_EQ(IsBlindViaSpan(table, p.span), p.blind);
  }
  // Four spans in this set-up do not go through the whole board, yet the value is 1, so it is no
  // count of them.
  EXPECT_EQ(table.nonThrough, 1);

  // Written back, the blind brackets stand inside the outer parentheses.
  const QString text = stack.FormatSetup();
  // The text differs from the one parsed, where the parentheses stood inside the square brackets.
  // Only the meaning has to be kept, which the second parse checks.
  EXPECT_EQ(text, QStringLiteral("([2:1+(2*3)+(14*15)+16:15])"));
  EXPECT_EQ(stack.FormatLayers(), QStringLiteral("1+2*3+14*15+16"));
  cViaSpanTable again;
  InitViaSpanTable(again);
  cLayerSet againLayers;
  cLayerStack reparsed(text, &again, &againLayers);
  ASSERT_TRUE(reparsed.ParseSetup()) << reparsed.GetErrorText().toStdString();
  EXPECT_EQ(againLayers, layers);
  // Compares the raw bytes of both tables, which is why the second one was also initialised before
  // its stack was parsed.
  EXPECT_EQ(std::memcmp(&again, &table, sizeof table), 0) << "the same via pairs";
  EXPECT_EQ(reparsed.FormatSetup(), text);
}

TEST(LayerSetup, FormattedTextsParseBack)
{
  struct Case {
    const char* setup;
    const char* formatted;
  };
  // The formatted text may differ from the input, but parsing it must give the same layers and the
  // same span table. In the last case the bracket begins at layer 2, while depth 15 belongs to
  // layer 16. The formatted bracket starts at layer 1, the mirror of 16.
  const Case cases[] = {
      {"(1*16)", "(1*16)"},
      {"1", "1"},
      {"1+16", "1+16"},
      {"(1*2)+(15*16)", "(1*2)+(15*16)"},
      {"((1*2)+(15*16))", "((1*2)+(15*16))"},
      {"[2:1+2*15+16:15]", "[2:1+2*15+16:15]"},
      {"(1*2*3*4*5*6*7*8*9*10*11*12*13*14*15*16)", "(1*2*3*4*5*6*7*8*9*10*11*12*13*14*15*16)"},
      {"[3:1+2+3*14+15+16]", "[3:1+2+3*14+15+16]"},
      // Blind vias from the bottom alone: the bracket reaches over the mirrored layer.
      {"1+[2*15+16:15]", "[1+2*15+16:15]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setup);
    cViaSpanTable table;
    InitViaSpanTable(table);
    cLayerSet layers;
    cLayerStack stack(QString::fromLatin1(c.setup), &table, &layers);
    ASSERT_TRUE(stack.ParseSetup()) << stack.GetErrorText().toStdString();
    EXPECT_EQ(stack.FormatSetup(), QLatin1String(c.formatted));
    cViaSpanTable again;
    InitViaSpanTable(again);
    cLayerSet againLayers;
    cLayerStack reparsed(stack.FormatSetup(), &again, &againLayers);
    ASSERT_TRUE(reparsed.ParseSetup()) << reparsed.GetErrorText().toStdString();
    EXPECT_EQ(againLayers, layers);
    EXPECT_EQ(std::memcmp(&again, &table, sizeof table), 0);
  }
}

TEST(LayerSetup, OneLayerHasNoSteps)
{
  cLayerStack stack(QStringLiteral("1"));
  ASSERT_TRUE(stack.ParseSetup());
  EXPECT_EQ(stack.GetLayerCount(), 1);
  EXPECT_EQ(stack.GetStepCount(), 0);
  EXPECT_EQ(stack.FormatSetup(), QStringLiteral("1"));
}

// Provides a parsed stack of four layers with one core in the middle and no via steps, attached to
// a table and a layer set that the tests can watch while they edit.
class FourLayers : public ::testing::Test
{
protected:
  FourLayers() : stack(QStringLiteral("1+2*15+16"), &table, &layers)
  {
    // Must come before ParseSetup, which fills the table. A failed parse is only noted by an
    // EXPECT, since the ASSERT macros cannot be used in a constructor.
    InitViaSpanTable(table);
    EXPECT_TRUE(stack.ParseSetup());
  }

  cViaSpanTable table;
  cLayerSet layers;
  // Declared last because it is given the addresses of the two members above: they are constructed
  // before it and destroyed after it.
  cLayerStack stack;
};

TEST_F(FourLayers, MirrorsAndOutermostLayers)
{
  EXPECT_FALSE(stack.IsAsymmetric());
  // In this symmetric stack a layer and its mirror add up to 17. Layer 3 is not present and gets
  // 0.
  const std::pair<int, int> mirrors[] = {{1, 16}, {2, 15}, {15, 2}, {16, 1}, {3, 0}};
  for (const auto& m : mirrors)
    EXPECT_EQ(stack.GetMirrorLayer(m.first), m.second) << m.first;
  for (int layer : {1, 16})
    EXPECT_TRUE(stack.IsOutermostLayer(layer)) << layer;
  for (int layer : {2, 3, 15})
    EXPECT_FALSE(stack.IsOutermostLayer(layer)) << layer;

  // Having pairs that add up to 17 is not enough: 2*15 counts as asymmetric because the outer
  // layers 1 and 16 are missing.
  for (const char* text : {"1*2*16", "1*2*3*16", "2*15", "1*15*16"}) {
    cLayerStack other{QString::fromLatin1(text)};
    ASSERT_TRUE(other.ParseSetup()) << text;
    EXPECT_TRUE(other.IsAsymmetric()) << text;
  }
  cLayerStack odd(QStringLiteral("1*2*16"));
  ASSERT_TRUE(odd.ParseSetup());
  // Layer 16 is present here, but an asymmetric stack has no mirrors at all.
  EXPECT_EQ(odd.GetMirrorLayer(1), 0);
}

TEST_F(FourLayers, ViaPairsBecomeBlindBracketsAndSpans)
{
  // The layers may be given in either order. The pair touches outer layer 1, so it becomes a blind
  // step from the top with depth 2, and layerB 0 says that the bottom side is unused.
  ASSERT_TRUE(stack.AddViaPair(2, 1));
  EXPECT_EQ(stack.GetStepCount(), 1);
  EXPECT_EQ(stack.GetStep(0).layerT, 1);
  EXPECT_EQ(stack.GetStep(0).depthT, 2);
  EXPECT_EQ(stack.GetStep(0).layerB, 0);
  EXPECT_EQ(stack.FormatSetup(), QStringLiteral("[2:1+2*15+16]"));
  EXPECT_TRUE(IsBlindViaSpan(table, 0x10)) << "the attached table follows every edit";
  EXPECT_FALSE(stack.AddViaPair(1, 2)) << "already there";

  // Depth 15 from the bottom mirrors depth 2 from the top, so the pair fills the free side of the
  // existing step instead of adding another.
  ASSERT_TRUE(stack.AddViaPair(15, 16));
  EXPECT_EQ(stack.GetStepCount(), 1) << "the mirrored step takes both sides";
  EXPECT_EQ(stack.FormatSetup(), QStringLiteral("[2:1+2*15+16:15]"));
  EXPECT_EQ(GetViaSpanEntry(table, 15, 16, 0), 0xFE);

  ASSERT_TRUE(stack.AddViaPair(1, 16));
  ASSERT_TRUE(stack.AddViaPair(2, 15));
  // The pairs 1-16 and 2-15 cannot join the blind step and are appended in the order they were
  // added. FormatSetup still nests them properly, with 2-15 inside and 1-16 outside.
  ASSERT_EQ(stack.GetStepCount(), 3);
  EXPECT_TRUE(stack.GetStep(1).throughOrBuried);
  EXPECT_TRUE(stack.GetStep(2).throughOrBuried);
  EXPECT_EQ(stack.GetStep(2).layerT, 2);
  const QString text = stack.FormatSetup();
  EXPECT_EQ(text, QStringLiteral("([2:1+(2*15)+16:15])"));
  cLayerStack reparsed(text);
  ASSERT_TRUE(reparsed.ParseSetup()) << reparsed.GetErrorText().toStdString();
  // FindViaPair gives the index of a step, so both blind pairs lead to the same one.
  EXPECT_EQ(reparsed.FindViaPair(1, 2), reparsed.FindViaPair(16, 15));
  EXPECT_GE(reparsed.FindViaPair(2, 15), 0);
  EXPECT_GE(reparsed.FindViaPair(1, 16), 0);

  EXPECT_FALSE(stack.AddViaPair(1, 3)) << "layer 3 is not in the stack";
  EXPECT_FALSE(stack.AddViaPair(2, 2));
  EXPECT_FALSE(stack.AddViaPair(0, 2));

  // Taking the top part away leaves the bottom part.
  ASSERT_TRUE(stack.RemoveViaPair(1, 2));
  EXPECT_EQ(stack.GetStep(0).layerT, 0);
  EXPECT_EQ(stack.GetStep(0).layerB, 16);
  EXPECT_EQ(stack.GetStep(0).depthB, 15);
  EXPECT_EQ(stack.FindViaPair(1, 2), -1);
  EXPECT_FALSE(IsBlindViaSpan(table, 0x10));
  EXPECT_EQ(stack.FormatSetup(), QStringLiteral("([1+(2*15)+16:15])"));
  ASSERT_TRUE(stack.RemoveViaPair(16, 15));
  EXPECT_EQ(stack.GetStepCount(), 2) << "an empty step goes";
  ASSERT_TRUE(stack.RemoveViaPair(1, 16));
  EXPECT_EQ(stack.GetStepCount(), 1);
  EXPECT_EQ(stack.FormatSetup(), QStringLiteral("1+(2*15)+16"));
  EXPECT_FALSE(stack.RemoveViaPair(3, 4));
}

TEST_F(FourLayers, LayerPairsComeAndGoFromTheMiddle)
{
  // New layers go in at the middle: 3 and 14 between 2 and 15. The cores are laid out anew, so the
  // single core 2*15 gives way to 2*3 and 14*15, with a plus between the new layers.
  ASSERT_TRUE(stack.AddLayerPair());
  EXPECT_EQ(stack.GetLayerCount(), 6);
  EXPECT_TRUE(stack.IsPresent(3));
  EXPECT_TRUE(stack.IsPresent(14));
  EXPECT_EQ(stack.FormatLayers(), QStringLiteral("1+2*3+14*15+16"));
  EXPECT_EQ(layers, cLayerSet({1, 2, 3, 14, 15, 16, cLayerSet::BSEND}));
  // Going from 6 to 16 layers takes five more pairs. At 16 every layer number is in use, and the
  // next call is refused.
  while (stack.GetLayerCount() < 16)
    ASSERT_TRUE(stack.AddLayerPair());
  EXPECT_FALSE(stack.AddLayerPair());
  EXPECT_EQ(stack.FormatLayers(), QStringLiteral("1+2*3+4*5+6*7+8*9+10*11+12*13+14*15+16"));
  // Takes the innermost pair again, which is 8 and 9 in a full stack.
  stack.RemoveLayerPair();
  EXPECT_FALSE(stack.IsPresent(8));
  EXPECT_FALSE(stack.IsPresent(9));
  EXPECT_EQ(stack.GetLayerCount(), 14);
}

TEST(LayerSetup, RemovingALayerPairTakesItsStepsAlong)
{
  cLayerStack stack(QStringLiteral("[2:(1+(2*3)+(14*15)+16):15]"));
  ASSERT_TRUE(stack.ParseSetup());
  stack.RemoveLayerPair();
  EXPECT_EQ(stack.GetLayerCount(), 4);
  EXPECT_FALSE(stack.IsPresent(3));
  EXPECT_FALSE(stack.IsPresent(14));
  // The vias 2-3 and 14-15 lose a layer each and go. The through via and the blind step remain, as
  // 1, 2, 15 and 16 are all still there, and they move up to the indexes 0 and 1.
  ASSERT_EQ(stack.GetStepCount(), 2);
  EXPECT_EQ(stack.GetStep(0).layerT, 1);
  EXPECT_EQ(stack.GetStep(0).depthT, 0);
  EXPECT_EQ(stack.GetStep(1).depthT, 2);
  EXPECT_EQ(stack.FormatLayers(), QStringLiteral("1+2*15+16"));

  cLayerStack two(QStringLiteral("(1*16)"));
  ASSERT_TRUE(two.ParseSetup());
  // Two layers are the least: the pair 1 and 16 is not removed, and its via step stays too.
  two.RemoveLayerPair();
  EXPECT_EQ(two.GetLayerCount(), 2);
  EXPECT_EQ(two.FormatSetup(), QStringLiteral("(1*16)"));
  // Turns the star after layer 1 into a plus while the via step keeps its parentheses. The call
  // for layer 2 has no effect, because that layer is not in this stack.
  two.SetCoreAfter(1, false);
  two.SetCoreAfter(2, true);
  EXPECT_EQ(two.FormatSetup(), QStringLiteral("(1+16)"));
  EXPECT_FALSE(two.IsCoreAfter(2)) << "only present layers change";
}

}  // namespace designrules_layerstack_test
