// The Gerber X2 file functions of a Gerber layer output: the readers of its "config"
// object, the names they give and the attribute values the model objects write.
#include "cam_ui/parser/item/filefunctionjsonparser.h"

#include "message_answers.h"
#include "qt_print.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace FileFunctionTest {

// Text that does not parse, or whose top level is no object, comes out as an empty object. A typo
// in a row's JSON therefore behaves like "{}" and shows up as a reader's error about a missing
// value, not as a parse failure.
QJsonObject Config(const char* json)
{
  return QJsonDocument::fromJson(QByteArray(json)).object();
}

// One row of the reader table. The fields are filled by position in Good and Bad, so a new or
// moved field has to be followed in both.
struct tCase {
  // The word as a job may spell it, in any case; the test lowers it before the lookup.
  const char* fileFunction;
  const char* config;
  // Selects which of the fields below count: the attribute, name and shown texts for a valid row.
  // The errors are compared for both sorts of row.
  bool valid;
  // For a valid reader: the attribute value and the name; otherwise the one error.
  QString attribute;
  QString name;
  QStringList errors;
  // What writing the attribute value shows.
  QStringList shown;
};

// A row the reader accepts. It must leave no errors, and with the default for shown the writing of
// the attribute value must raise no message either.
tCase Good(const char* fileFunction, const char* config, const char* attribute, const char* name,
           QStringList shown = {})
{
  return {fileFunction, config, true, QString::fromLatin1(attribute), QString::fromLatin1(name), {}, shown};
}

// A row the reader refuses with exactly one error. The attribute and name stay empty and are not
// compared, because the test leaves the row before it reaches them.
tCase Bad(const char* fileFunction, const char* config, const char* error)
{
  return {fileFunction, config, false, QString(), QString(), {QString::fromLatin1(error)}, {}};
}

// Shared by the reader table and the model test, as both reach the same check when the attribute
// value is written.
const QString kIndices = QStringLiteral("Plated layer indices should be strictly positive");

// Takes each row through the whole path: word to reader, config to function object, function
// object to attribute text. Errors come from reading and messages from writing, so a config can be
// accepted and still raise a message, as copper layer 0 does.
TEST(FileFunctionReaders, ReadTheConfigAndWriteTheAttributeValue)
{
  // Numbers that are accepted end up in eight bits: copper layer 257 is 256 + 1 and writes L1, a
  // plated j of 258 writes 2, and a nonplated i of -1 writes 255. The limits differ by kind:
  // plated refuses an i of 0 as an error, while nonplated accepts it and only shows the index
  // message on writing. Index 0 on a mask or legend counts as no index, so it is left out of the
  // text.
  const std::vector<tCase> cases = {
      Good("Copper", R"({"layer": 1, "layer_details": "mixed", "layer_type": "top"})", "Copper,L1,Top,Mixed",
           "copper_l1"),
      Good("copper", R"({"layer": 2, "layer_details": "none", "layer_type": "inner"})", "Copper,L2,Inr",
           "copper_l2"),
      Good("copper", R"({"layer": 16, "layer_details": "Plane", "layer_type": "bottom"})",
           "Copper,L16,Bot,Plane", "copper_l16"),
      Good("copper", R"({"layer": 3, "layer_details": "signal", "layer_type": "inner"})",
           "Copper,L3,Inr,Signal", "copper_l3"),
      Good("copper", R"({"layer": 4, "layer_details": "hatched", "layer_type": "inner"})",
           "Copper,L4,Inr,Hatched", "copper_l4"),
      Bad("copper", R"({"layer": 1, "layer_type": "top"})", "invalid layer detail for function copper"),
      Bad("copper", R"({"layer": "1", "layer_details": "none", "layer_type": "top"})",
          "wrong value for layer of FileFunctionCopper, should be an integer"),
      Bad("copper", R"({"layer": 1, "layer_details": "none", "layer_type": "middle"})",
          "invalid layer type for function copper"),
      Good("copper", R"({"layer": 257, "layer_details": "none", "layer_type": "top"})", "Copper,L1,Top",
           "copper_l1"),
      Good("copper", R"({"layer": 0, "layer_details": "none", "layer_type": "top"})", "Copper,L0,Top",
           "copper_l0", {QStringLiteral("Copper layer index must be strictly larger than 0.")}),

      Good("Plated", R"({"drill_type": "PTH", "drill_label": "route", "i": 1, "j": 2})",
           "Plated,1,2,PTH,Route", "Plated_1_2"),
      Good("plated", R"({"drill_type": "blind", "drill_label": "none", "i": 1, "j": 258})",
           "Plated,1,2,Blind", "Plated_1_2"),
      Good("plated", R"({"drill_type": "buried", "drill_label": "mixed", "i": 2, "j": 3})",
           "Plated,2,3,Buried,Mixed", "Plated_2_3"),
      Bad("plated", R"({"drill_type": "pth", "drill_label": "drill", "i": 0, "j": 2})",
          "wrong value for layer i on Plated FileFunction, should be an integer"),
      Bad("plated", R"({"drill_type": "pth", "drill_label": "drill", "i": 1, "j": -2})",
          "wrong value for layer j on Plated FileFunction, should be an integer"),
      Good("plated", R"({"drill_type": "npth", "drill_label": "drill", "i": 1, "j": 2})", "Plated,1,2,Drill",
           "Plated_1_2", {QStringLiteral("Plated layer drill type should be PTH, Blind or Buried.")}),
      Bad("plated", R"({"drill_type": "Sideways", "drill_label": "drill", "i": "x", "j": 2})",
          "Invalid Drill Type Sideways"),
      Bad("plated", R"({"drill_type": "pth", "i": 1, "j": 2})",
          "Invalid Drill Label on file function Plated"),

      Good("NonPlated", R"({"drill_type": "npth", "drill_label": "none", "i": 0, "j": 2})",
           "NonPlated,0,2,NPTH", "NonPlated_0_2", {kIndices}),
      Good("nonplated", R"({"drill_type": "npth", "drill_label": "route", "i": -1, "j": 2})",
           "NonPlated,255,2,NPTH,Route", "NonPlated_255_2"),
      Good("nonplated", R"({"drill_type": "pth", "drill_label": "drill", "i": 1, "j": 2})",
           "NonPlated,1,2,Drill", "NonPlated_1_2",
           {QStringLiteral("Non-plated layer drill type should be NPTH, Blind or Buried.")}),
      Bad("nonplated", R"({"drill_type": "bad", "drill_label": "none", "i": true, "j": 2})",
          "Invalid Drill Type bad"),
      Bad("nonplated", R"({"drill_type": "npth", "i": 1, "j": 2})", "Invalid Drill Label"),
      Bad("nonplated", R"({"drill_type": "npth", "drill_label": "none", "i": "1", "j": 2})",
          "wrong value for layer i on NonPlated FileFunction, should be an integer"),
      Bad("nonplated", R"({"drill_type": "npth", "drill_label": "none", "i": 1})",
          "wrong value for layer j on NonPlated FileFunction, should be an integer"),

      Good("Profile", R"({"plating": "Plated"})", "Profile,P", "Profile_P"),
      Good("profile", R"({"plating": "non-plated"})", "Profile,NP", "Profile_NP"),
      Bad("profile", R"({"plating": "half"})", "Invalid Profile Type"),

      Good("Soldermask", R"({"layer_type": "bottom"})", "Soldermask,Bot", "Soldermask_Bot"),
      Good("soldermask", R"({"layer_type": "TOP"})", "Soldermask,Top", "Soldermask_Top"),
      Bad("soldermask", R"({"layer_type": "inner"})",
          "Invalid layer type for SolderMask, should be top or bottom"),
      Bad("soldermask", R"({"layer_type": "top", "index": null})",
          "wrong value for index on Soldermask FileFunction, should be an integer"),
      Good("Legend", R"({"layer_type": "top", "index": 1})", "Legend,Top,1", "Legend_Top"),
      Good("legend", R"({"layer_type": "top", "index": 0})", "Legend,Top", "Legend_Top"),
      Good("legend", R"({"layer_type": "top"})", "Legend,Top", "Legend_Top"),
      Good("legend", R"({"layer_type": "top", "index": 2})", "Legend,Top,2", "Legend_Top"),
      Bad("legend", R"({"layer_type": "top", "index": "2"})",
          "wrong value for index on Legend FileFunction, should be an integer"),
      Bad("legend", R"({})", "invalid layer type for Legend, should be top or bottom"),
      Good("Heatsinkmask", R"({"layer_type": "bottom", "index": 3})", "Heatsinkmask,Bot,3",
           "Heatsinkmask_Bot"),
      Bad("heatsinkmask", R"({"layer_type": "bottom", "index": [3]})",
          "wrong value for index on Heatsinkmask FileFunction, should be an integer"),
      Bad("heatsinkmask", R"({"layer_type": "inner"})",
          "invalid layer type for Heatsinkmask, should be top or bottom"),
      Good("goldmask", R"({"layer_type": "top", "index": 2})", "Goldmask,Top,2", "Goldmask_Top"),
      Bad("goldmask", R"({"layer_type": "inner"})",
          "invalid layer type for Goldmask, should be top or bottom"),
      Good("silvermask", R"({"layer_type": "bottom"})", "Silvermask,Bot", "Silvermask_Bot"),
      Bad("silvermask", R"({"layer_type": "top", "index": false})",
          "wrong value for index on Silvermask FileFunction, should be an integer"),
      Good("tinmask", R"({"layer_type": "top"})", "Tinmask,Top", "Tinmask_Top"),
      Bad("tinmask", R"({"layer_type": "side"})", "invalid layer type for Tinmask, should be top or bottom"),
      Good("carbonmask", R"({"layer_type": "bottom", "index": 1})", "Carbonmask,Bot,1", "Carbonmask_Bot"),
      Bad("carbonmask", R"({"layer_type": "top", "index": {}})",
          "wrong value for index on Carbonmask FileFunction, should be an integer"),
      Good("PeelableSoldermask", R"({"layer_type": "top"})", "Peelablesoldermask,Top",
           "PeelableSoldermask_Top"),
      Bad("peelablesoldermask", R"({"layer_type": "inner"})",
          "invalid layer type for PeelableSoldermask, should be top or bottom"),

      Good("glue", R"({"layer_type": "bottom"})", "Glue,Bot", "Glue_Bot"),
      Bad("glue", R"({"layer_type": "inner"})", "invalid layer type for Glue, should be top or bottom"),
      Good("paste", R"({"layer_type": "top"})", "Paste,Top", "Paste_Top"),
      Bad("paste", R"({})", "invalid layer type for Paste, should be top or bottom"),
      Good("Keep-out", R"({"layer_type": "top"})", "Keep-out,Top", "KeepOut_Top"),
      Good("keep-out", R"({"layer_type": "top"})", "Keep-out,Top", "KeepOut_Top"),
      Good("KeepOut", R"({"layer_type": "top"})", "Keep-out,Top", "KeepOut_Top"),
      Good("keepout", R"({"layer_type": "bottom"})", "Keep-out,Bot", "KeepOut_Bot"),
      Bad("keepout", R"({"layer_type": "inner"})", "invalid layer type for KeepOut, should be top or bottom"),
      Good("pads", R"({"layer_type": "bottom"})", "Pads,Bot", "Pads_Bot"),
      Bad("pads", R"({"layer_type": 1})", "invalid layer type for Pads, should be top or bottom"),
      Good("AssemblyDrawing", R"({"layer_type": "bottom"})", "AssemblyDrawing,Bot", "AssemblyDrawing_Bot"),
      Bad("assemblydrawing", R"({"layer_type": "inner"})",
          "invalid layer type for AssemblyDrawing, should be top or bottom"),

      Good("Other", R"({"description": "x"})", "Other,x", "Other"),
      Good("other", R"({"description": " a, b "})", "Other, a, b ", "Other"),
      Bad("other", R"({"description": ""})", "Invalid Layer description for Other"),
      Bad("other", R"({"description": 5})", "Invalid Layer description for Other"),
      Good("OtherDrawing", R"({"description": "Milling"})", "OtherDrawing,Milling", "OtherDrawing"),
      Bad("otherdrawing", R"({})", "Invalid Layer description for OtherDrawing"),

      Good("DrillMap", R"({})", "Drillmap", "drillmap"),
      Good("drillmap", R"({"layer": "junk", "layer_type": "inner"})", "Drillmap", "drillmap"),
      Good("ArrayDrawing", R"({})", "ArrayDrawing", "ArrayDrawing"),
      Good("FabricationDrawing", R"({})", "FabricationDrawing", "FabricationDrawing"),
      Good("Vcut", R"({})", "Vcut", "Vcut"),
      Good("ViaFill", R"({})", "ViaFill", "ViaFill"),
  };
  // One factory serves all rows; the readers it makes are new for each row, so errors and verdicts
  // cannot carry over from one to the next.
  const cFileFunctionParserFactory factory = MakeFileFunctionParserFactory();
  for (const tCase& c : cases) {
    // Both texts go in with a single arg call, so a percent sign inside the config would not be
    // taken for a placeholder.
    const QString label = QStringLiteral("%1 %2").arg(QLatin1String(c.fileFunction), QLatin1String(c.config));
    // The factory's keys are in lower case and matched exactly, so the caller has to lower the
    // word first. "Keep-out" becomes "keep-out" and is found; unlowered it would give no reader.
    const auto reader = CreateFileFunctionParser(factory, QString::fromLatin1(c.fileFunction).toLower());
    // Ends the whole test on a missing reader, as the next lines would dereference null.
    ASSERT_TRUE(reader) << qPrintable(label);
    EXPECT_FALSE(reader->IsValid()) << "not valid before Parse: " << qPrintable(label);
    const auto function = reader->Parse(Config(c.config));
    // Holds for refused rows too: Parse returns a function object either way, so a non-null result
    // says nothing about success. The verdict is in IsValid.
    ASSERT_TRUE(function) << qPrintable(label);
    EXPECT_EQ(reader->IsValid(), c.valid) << qPrintable(label);
    // The full list is compared, which pins that a reader stops at its first fault. The plated row
    // with "Sideways" also has "x" for i, yet only the drill type is reported.
    EXPECT_EQ(reader->GetErrors(), c.errors) << qPrintable(label);
    if (!c.valid)
      continue;
    // The name is shorter than the attribute value and drops what does not tell files apart by
    // side or layer: a legend with index 2 writes "Legend,Top,2" but is named "Legend_Top".
    EXPECT_EQ(reader->GetFileFunctionName(), c.name) << qPrintable(label);
    // Must exist before GetAttributeValue is called, since that call is what shows the messages.
    // It lives for one row, so each row is compared with its own messages only.
    cMessageAnswers answers;
    EXPECT_EQ(function->GetAttributeValue(), c.attribute) << qPrintable(label);
    EXPECT_EQ(answers.Texts(), c.shown) << qPrintable(label);
  }
}

// Pins the complete set of words, so adding or dropping a reader has to be matched here. "keepout"
// and "keep-out" are two words for one kind, which makes 25 words for 24 kinds.
TEST(FileFunctionReaders, TheFactoryKnowsTwentyFiveWordsAndNoneForViaTenting)
{
  const cFileFunctionParserFactory factory = MakeFileFunctionParserFactory();
  // A set makes the comparison independent of the order in which the factory lists its entries.
  std::set<QString> keys;
  for (const auto& entry : factory)
    keys.insert(entry.first);
  const std::set<QString> expected = {
      "copper",       "drillmap",     "profile",    "nonplated",       "plated",     "soldermask",
      "legend",       "goldmask",     "silvermask", "tinmask",         "carbonmask", "peelablesoldermask",
      "glue",         "heatsinkmask", "paste",      "keepout",         "pads",       "fabricationdrawing",
      "arraydrawing", "otherdrawing", "other",      "assemblydrawing", "keep-out",   "vcut",
      "viafill"};
  EXPECT_EQ(keys, expected);
  // "Copper" fails although "copper" is a key, which shows that the lookup does not fold case
  // itself. Via tenting has no reader in either spelling; only the model knows it.
  for (const char* key : {"viatenting", "ViaTenting", "Copper", "", "unknown"})
    EXPECT_FALSE(CreateFileFunctionParser(factory, QString::fromLatin1(key))) << key;
}

// Covers what no config can reach through a reader: the via tenting kind, and a span with two
// faults at once.
TEST(FileFunctionModel, ViaTentingAndTheSidesOfTheOtherKindsWriteTheirWords)
{
  // No side is set before the first check, so it also pins Top as the starting side.
  GerberX2FileFunction tenting(eGerberX2FileFunction::ViaTenting);
  EXPECT_EQ(tenting.GetAttributeValue(), "Viatenting,Top");
  tenting.side = eGerberX2Side::Bottom;
  EXPECT_EQ(tenting.GetAttributeValue(), "Viatenting,Bot");

  // Both faults of a span at once are both shown, and the text still follows.
  cMessageAnswers answers;
  // Both indices of a new plated function start at 0, which is the first of the two faults.
  GerberX2FileFunction plated(eGerberX2FileFunction::Plated);
  // The second fault: NPTH does not belong to a plated span. The writer shows a message and leaves
  // the drill type word out, but still writes the label, hence "Plated,0,0,Mixed" with nothing
  // between the indices and the label.
  plated.drillType = eGerberX2DrillType::NPTH;
  plated.drillLabel = eGerberX2DrillLabel::Mixed;
  EXPECT_EQ(plated.GetAttributeValue(), "Plated,0,0,Mixed");
  // The order counts: the indices are checked before the drill type.
  EXPECT_EQ(answers.Texts(),
            QStringList({kIndices, "Plated layer drill type should be PTH, Blind or Buried."}));
}

// A reader made by its name reads as the one the factory makes for its word.
template <typename Reader> void ExpectReadsAsTheFactorysReader(const char* key, const char* config)
{
  // Runs one config through both ways of getting a reader and compares verdict, errors, name and
  // written value. The key has to be the lower case word for the same kind as Reader, or the two
  // sides would describe different things.
  const cFileFunctionParserFactory factory = MakeFileFunctionParserFactory();
  const auto fromFactory = CreateFileFunctionParser(factory, QString::fromLatin1(key));
  // Inside this helper a failed assertion returns from the helper only; the calls after it in the
  // test still run.
  ASSERT_TRUE(fromFactory) << key;
  // Needs no argument, so each named reader type must be default constructible and know its own
  // kind.
  Reader named;
  // Each reader parses an object of its own, built from the same text.
  const auto expected = fromFactory->Parse(Config(config));
  const auto function = named.Parse(Config(config));
  EXPECT_EQ(named.IsValid(), fromFactory->IsValid()) << key << " " << config;
  EXPECT_EQ(named.GetErrors(), fromFactory->GetErrors()) << key << " " << config;
  EXPECT_EQ(named.GetFileFunctionName(), fromFactory->GetFileFunctionName()) << key << " " << config;
  // Takes the messages of both writes below. They are not compared; only the resulting texts are.
  cMessageAnswers answers;
  // Compared for refused configs as well, since Parse gives a function object for those too. Both
  // sides must then hold the same partly filled values.
  EXPECT_EQ(function->GetAttributeValue(), expected->GetAttributeValue()) << key << " " << config;
}

TEST(FileFunctionReaders, EachKindsReaderByItsNameReadsAsTheFactorysReader)
{
  ExpectReadsAsTheFactorysReader<cFileFunctionCopperJsonParser>(
      "copper", R"({"layer": 2, "layer_details": "plane", "layer_type": "inner"})");
  // A refused config: the details and the layer type are missing and the layer is text. Both
  // readers must stop at the same fault with the same words.
  ExpectReadsAsTheFactorysReader<cFileFunctionCopperJsonParser>("copper", R"({"layer": "x"})");
  ExpectReadsAsTheFactorysReader<cFileFunctionPlatedJsonParser>(
      "plated", R"({"drill_type": "blind", "drill_label": "drill", "i": 1, "j": 2})");
  ExpectReadsAsTheFactorysReader<cFileFunctionNonPlatedJsonParser>(
      "nonplated", R"({"drill_type": "npth", "drill_label": "route", "i": 1, "j": 2})");
  ExpectReadsAsTheFactorysReader<cFileFunctionProfileJsonParser>("profile", R"({"plating": "plated"})");
  // The index reaches the value but not the name, so both comparisons in the helper matter for
  // this one.
  ExpectReadsAsTheFactorysReader<cFileFunctionSoldermaskJsonParser>("soldermask",
                                                                    R"({"layer_type": "bottom", "index": 2})");
  ExpectReadsAsTheFactorysReader<cFileFunctionGoldMaskJsonParser>("goldmask", R"({"layer_type": "top"})");
  ExpectReadsAsTheFactorysReader<cFileFunctionPasteJsonParser>("paste", R"({"layer_type": "bottom"})");
  ExpectReadsAsTheFactorysReader<cFileFunctionOtherJsonParser>("other", R"({"description": "Notes"})");
  // The empty config is refused here, because the description is required.
  ExpectReadsAsTheFactorysReader<cFileFunctionOtherDrawingJsonParser>("otherdrawing", R"({})");
  // The same empty config is accepted here and for viafill below: these kinds read nothing from
  // it.
  ExpectReadsAsTheFactorysReader<cFileFunctionDrillMapJsonParser>("drillmap", R"({})");
  ExpectReadsAsTheFactorysReader<cFileFunctionViaFillJsonParser>("viafill", R"({})");
}

// Constructs the kinds directly, without reader or config, so what is checked is the starting
// state of each type.
TEST(FileFunctionModel, AKindMadeByItsNameStartsAsTheTablesKind)
{
  EXPECT_EQ(GerberX2FileFunctionViaTenting().GetAttributeValue(), "Viatenting,Top");
  // The plated and nonplated kinds start with different drill types, each one that its own writer
  // accepts. A new object therefore raises no drill type message.
  EXPECT_EQ(GerberX2FileFunctionPlated().drillType, eGerberX2DrillType::PTH);
  EXPECT_EQ(GerberX2FileFunctionNonPlated().drillType, eGerberX2DrillType::NPTH);
  GerberX2FileFunctionCopper copper;
  // Only the layer and side are set. The layer details start as none, so the text ends after the
  // side with no fourth word.
  copper.layer = 16;
  copper.side = eGerberX2Side::Bottom;
  EXPECT_EQ(copper.GetAttributeValue(), "Copper,L16,Bot");
  // Without a plating value a profile counts as non-plated.
  EXPECT_EQ(GerberX2FileFunctionProfile().GetAttributeValue(), "Profile,NP");
}

} // namespace FileFunctionTest
