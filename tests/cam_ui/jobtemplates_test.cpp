// The ready-made CAM jobs in the resource bundle.
#include "cam_ui/parser/ioutputparser.h"
#include "output/camjob.h"
#include "output/jsonloader.h"
#include "qt_print.h"

#include "../output/cam_demo.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

namespace JobTemplatesTest {
// The slash at the end lets LoadTemplate append a bare file name, while QDir lists the same folder
// with the same constant.
const QString kTemplates = QStringLiteral(":/cam/job_templates/");

// Reads one template through cJsonLoader and returns its root object as it stands; checks of the
// content are left to the callers. The loader's errors are joined into the failure message.
QJsonObject LoadTemplate(const QString& name)
{
  QFile file(kTemplates + name);
  cJsonLoader loader;
  // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and do not compile
  // in a function that returns an object. A failed load marks the test as failed, and the caller
  // still goes on with the root object the loader has.
  EXPECT_TRUE(loader.LoadFile(file)) << name.toStdString() << ": " << loader.GetErrors().join(' ').toStdString();
  return loader.GetRootObject();
}

// The section of a job with that "output_type".
QJsonObject Section(const QJsonObject& job, const char* type)
{
  // A job without "outputs" gives an empty array here, so the loop does not run. Of several
  // sections with the same type the first one is returned.
  for (const QJsonValue& section : job.value("outputs").toArray()) {
    if (section.toObject().value("output_type").toString() == QLatin1String(type))
      return section.toObject();
  }
  // A missing section comes back as an empty object, whose values are all undefined. Comparing one
  // with a concrete value then fails in the caller, but a check for emptiness passes, so the layer
  // test compares the list of section types before it relies on this function.
  return {};
}
}  // namespace JobTemplatesTest
using namespace JobTemplatesTest;

TEST(CamJobTemplates, EveryTemplateLoadsAndPassesTheHeaderChecks)
{
  // Both sides are sets, so the order of the listing does not matter, but a template added to or
  // dropped from the folder fails here until the list agrees. It also guards the loop below, which
  // an empty listing would skip without a failure.
  const QStringList names = QDir(kTemplates).entryList(QDir::Files, QDir::Name);
  EXPECT_EQ(QSet<QString>(names.begin(), names.end()),
            QSet<QString>({"template_empty.cam", "template_1_layer.cam", "template_2_layer.cam", "template_4_layer.cam",
                           "template_6_layer.cam", "template_8_layer.cam", "template_10_layer.cam",
                           "template_12_layer.cam", "template_14_layer.cam", "template_16_layer.cam"}));
  for (const QString& name : names) {
    cCamJob job;
    // The header is parsed from the object set here, so ParseHeader has to come between this call
    // and the getters that are checked after it.
    job.SetHeaderObject(LoadTemplate(name));
    EXPECT_TRUE(job.ParseHeader()) << name.toStdString();
    EXPECT_EQ(job.GetHeaderErrors(), QStringList()) << name.toStdString();
    EXPECT_EQ(job.GetUnits(), QStringLiteral("metric")) << name.toStdString();
    EXPECT_FALSE(job.GetOutputsArray().isEmpty()) << name.toStdString();
    EXPECT_FALSE(job.GetDescription().isEmpty()) << name.toStdString();
  }
}

TEST(CamJobTemplates, TheEmptyTemplateHoldsTheHeaderAndThreeEmptySections)
{
  const QJsonObject job = LoadTemplate("template_empty.cam");
  const QStringList keys = job.keys();
  // The whole key set is compared, so an additional key in the template fails as much as a missing
  // one.
  EXPECT_EQ(QSet<QString>(keys.begin(), keys.end()),
            QSet<QString>({"type", "version", "timestamp", "units", "output_type", "author", "description", "outputs"}));
  // For these three keys only the JSON type is fixed; their contents can change without touching
  // this test.
  EXPECT_TRUE(job.value("type").isString());
  EXPECT_TRUE(job.value("timestamp").isString());
  EXPECT_TRUE(job.value("author").isObject());
  EXPECT_EQ(job.value("version"), QJsonValue("9.2.0"));
  EXPECT_EQ(job.value("units"), QJsonValue("metric"));
  EXPECT_EQ(job.value("output_type"), QJsonValue("directory"));
  EXPECT_EQ(job.value("description"), QJsonValue(QJsonObject{{"EN", "CAM job description goes here."}}));
  // The sections are compared as one array, which fixes their order, their keys and their values.
  // The two number formats differ: the drill section has 3 decimals, the gerber section 4.
  const QJsonArray sections{
      QJsonObject{{"output_type", "drill"},
                  {"filename_prefix", "CAMOutputs/DrillFiles"},
                  {"format_specifier", QJsonObject{{"integer", 3}, {"decimal", 3}}},
                  {"outputs", QJsonArray()}},
      QJsonObject{{"output_type", "gerber"},
                  {"filename_prefix", "CAMOutputs/GerberFiles"},
                  {"format_specifier", QJsonObject{{"integer", 3}, {"decimal", 4}}},
                  {"generate_job_file", true},
                  {"version", "RS274X"},
                  {"outputs", QJsonArray()}},
      QJsonObject{{"output_type", "drawing"}, {"filename_prefix", "CAMOutputs/DrawingFiles"}, {"outputs", QJsonArray()}},
  };
  EXPECT_EQ(job.value("outputs"), QJsonValue(sections));
}

TEST(CamJobTemplates, LayerTemplatesMakeEveryCopperLayerMasksDrillsAndAssemblyData)
{
  // One row for each layer template: the number of copper layers, the board's numbers for them
  // from top to bottom, and the English description.
  struct Case {
    int copper;
    QList<int> boardLayers;
    const char* description;
  };
  // From two layers on, the board numbers fill up from both ends of 1 to 16: a job of n layers
  // takes 1 to n/2 and 17 - n/2 to 16. Six layers give 1, 2, 3 and 14, 15, 16. The one-layer job
  // has just layer 1.
  const Case cases[] = {
      {1, {1}, "Kelvo default single layer CAM job."},
      {2, {1, 16}, "Kelvo default 2 layer CAM job."},
      {4, {1, 2, 15, 16}, "Kelvo default 4 layer CAM job."},
      {6, {1, 2, 3, 14, 15, 16}, "Kelvo default 6 layer CAM job."},
      {8, {1, 2, 3, 4, 13, 14, 15, 16}, "Kelvo default 8 layer CAM job."},
      {10, {1, 2, 3, 4, 5, 12, 13, 14, 15, 16}, "Kelvo default 10 layer CAM job."},
      {12, {1, 2, 3, 4, 5, 6, 11, 12, 13, 14, 15, 16}, "Kelvo default 12 layer CAM job."},
      {14, {1, 2, 3, 4, 5, 6, 7, 10, 11, 12, 13, 14, 15, 16}, "Kelvo default 14 layer CAM job."},
      {16, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}, "Kelvo default 16 layer CAM job."},
  };
  for (const Case& c : cases) {
    const QString name = QStringLiteral("template_%1_layer.cam").arg(c.copper);
    SCOPED_TRACE(name.toStdString());
    const QJsonObject job = LoadTemplate(name);
    EXPECT_EQ(job.value("type"), QJsonValue("Kelvo CAM job"));
    EXPECT_EQ(job.value("description"), QJsonValue(QJsonObject{{"EN", c.description}}));
    EXPECT_EQ(job.value("author").toObject().value("name"), QJsonValue("Velmonte Kelvo"));
    // Only the one-layer job names a prefix of its own.
    EXPECT_EQ(job.contains("job_prefix"), c.copper == 1);
    QStringList groups;
    for (const QJsonValue& group : job.value("outputs").toArray())
      groups << group.toObject().value("output_type").toString();
    // The order counts here. The demonstration board test below reads the first section as the
    // gerber one, and the check for empty drawings at the end of this loop means something only
    // because the drawing section is known to exist.
    EXPECT_EQ(groups, QStringList({"gerber", "drill", "assembly", "drawing"}));

    const QJsonObject gerber = Section(job, "gerber");
    EXPECT_EQ(gerber.value("filename_prefix"), QJsonValue("CAMOutputs/GerberFiles"));
    QStringList outputs;
    // Filled as copper outputs come by, so its size is also the number of copper outputs seen so
    // far.
    QList<int> boardLayers;
    QStringList files;
    for (const QJsonValue& value : gerber.value("outputs").toArray()) {
      const QJsonObject item = value.toObject();
      const QJsonObject config = item.value("config").toObject();
      const QString function = config.value("file_function").toString();
      // One line of text per output, as name|function/layer type. Absent values turn into empty
      // strings, so the unnamed profile reads "|Profile/".
      outputs << item.value("name").toString() + "|" + function + "/" + config.value("layer_type").toString();
      files << item.value("filename_format").toString();
      EXPECT_EQ(item.value("polarity"), QJsonValue("positive"));
      // Holds in both directions: the profile output has the board outline, and every other output
      // has it switched off.
      EXPECT_EQ(item.value("board_outline"), QJsonValue(function == QLatin1String("Profile")));
      if (function == QLatin1String("Copper")) {
        // "layer" counts positions in the copper stack, not board layer numbers. In the four-layer
        // job the output for board layer 15 comes third, when two layers are already collected, so
        // its "layer" is 2 + 1 = 3. The check has to run before the layer is appended below.
        EXPECT_EQ(config.value("layer"), QJsonValue(boardLayers.size() + 1));
        EXPECT_EQ(config.value("layer_details"), QJsonValue("mixed"));
        const QJsonArray layers = item.value("layers").toArray();
        boardLayers << layers.at(0).toInt();
        // The expected array borrows its first entry from the actual one, so this line checks only
        // that 17 and 18 follow and nothing else does. The first entry is checked after the loop,
        // through boardLayers.
        EXPECT_EQ(layers, QJsonArray({layers.at(0), 17, 18}));
      }
      if (function == QLatin1String("Profile")) {
        EXPECT_FALSE(item.contains("name"));
        EXPECT_EQ(item.value("milling"), QJsonValue(true));
        EXPECT_EQ(item.value("layers"), QJsonValue(QJsonArray()));
        EXPECT_EQ(config.value("plating"), QJsonValue("non-plated"));
      }
      // The shipped jobs hand the plated slots over as plated routes through the board.
      if (function == QLatin1String("Plated")) {
        // The span from "i" to "j" is counted in copper positions, like "layer" above: 1 to 2 in
        // the two-layer job, 1 to 4 in the four-layer job. The non-plated drill further down uses
        // board layer numbers instead.
        EXPECT_EQ(item.value("milling"), QJsonValue(true));
        EXPECT_EQ(item.value("layers"), QJsonValue(QJsonArray()));
        EXPECT_EQ(config.value("drill_type"), QJsonValue("pth"));
        EXPECT_EQ(config.value("drill_label"), QJsonValue("route"));
        EXPECT_EQ(config.value("i"), QJsonValue(1));
        EXPECT_EQ(config.value("j"), QJsonValue(c.copper));
      }
    }
    EXPECT_EQ(boardLayers, c.boardLayers);
    // Built in the order of the outputs in the template, since the lists are compared entry by
    // entry.
    QStringList expected;
    for (int position = 1; position <= c.copper; ++position) {
      // Positions start at 1 and the list at 0. Inner outputs are named by board layer, not by
      // position: position 3 of the four-layer job is board layer 15, so "Copper Layer
      // 15|Copper/Inner" is expected.
      const int layer = c.boardLayers[position - 1];
      expected << (position == 1        ? QStringLiteral("Top Copper|Copper/top")
                   : position == c.copper ? QStringLiteral("Bottom Copper|Copper/bottom")
                                          : QStringLiteral("Copper Layer %1|Copper/Inner").arg(layer));
    }
    // True for the two-layer and four-layer jobs, which differ from the others in having plated
    // slots and a second drill output.
    const bool shipped = c.copper == 2 || c.copper == 4;
    expected << "|Profile/";
    if (shipped)
      expected << "Plated Slots|Plated/";
    expected << "Soldermask Top|Soldermask/top";
    if (c.copper > 1)
      expected << "Soldermask Bottom|Soldermask/bottom" << "Solderpaste Top|Paste/top"
               << "Solderpaste Bottom|Paste/bottom";
    expected << "Silkscreen Top|Legend/top";
    if (c.copper > 1)
      expected << "Silkscreen Bottom|Legend/bottom";
    EXPECT_EQ(outputs, expected);
    // The file names of the table; from six layers on the file function names them.
    QStringList names;
    // For six layers and more none of the branches applies and the list stays empty, so their
    // expected names come from the loop below alone.
    if (c.copper == 1)
      names = QStringList{"copper_top", "profile", "soldermask_top", "silkscreen_top"};
    else if (c.copper == 2)
      names = QStringList{"copper_top", "copper_bottom"};
    else if (c.copper == 4)
      names = QStringList{"copper_top_l1", "copper_inner_l2", "copper_inner_l3", "copper_bottom_l4"};
    if (shipped)
      names << "profile" << "plated_slots" << "soldermask_top" << "soldermask_bottom" << "solderpaste_top" << "solderpaste_bottom"
            << "silkscreen_top" << "silkscreen_bottom";
    QStringList expectedFiles;
    for (const QString& file : names)
      expectedFiles << "%PREFIX/" + file + ".gbr";
    // The count is taken from the files found, so this part checks the pattern and not the number.
    // The number is covered by the comparison of outputs above, as both lists grow by one per
    // output.
    if (c.copper >= 6)
      for (int i = 0; i < files.size(); ++i)
        expectedFiles << "%PREFIX/%FF.gbr";
    EXPECT_EQ(files, expectedFiles);

    const QJsonObject drill = Section(job, "drill");
    const QJsonArray drills = drill.value("outputs").toArray();
    // The shipped jobs keep the plated holes and vias of every span apart from the
    // non-plated holes, which reach through the board.
    ASSERT_EQ(drills.size(), shipped ? 2 : 1);
    EXPECT_EQ(drills[0].toObject().value("type"), QJsonValue("autodrills"));
    EXPECT_EQ(drills[0].toObject().value("name"), QJsonValue(shipped ? "Plated Drill" : "Auto Drill"));
    EXPECT_EQ(drills[0].toObject().value("filename_format"), QJsonValue("%DRILLPREFIX/drill_%FROM_%TO.xln"));
    if (shipped) {
      // JSON objects compare by content, so the order of the keys does not matter, but a further
      // kind of hole in the template would fail.
      EXPECT_EQ(drills[0].toObject().value("drills"), QJsonValue(QJsonObject{{"NPTH", false}, {"PTH", true}, {"VIA", true}}));
      const QJsonObject holes = drills[1].toObject();
      EXPECT_EQ(holes.value("type"), QJsonValue("excellon"));
      EXPECT_EQ(holes.value("name"), QJsonValue("Non-plated Drill"));
      EXPECT_EQ(holes.value("filename_format"), QJsonValue("%DRILLPREFIX/drill_%FROM_%TO_npth.xln"));
      EXPECT_EQ(holes.value("drills"), QJsonValue(QJsonObject{{"NPTH", true}, {"PTH", false}, {"VIA", false}}));
      // Board layer numbers, so the span is 1 to 16 for the two-layer and the four-layer job
      // alike.
      EXPECT_EQ(holes.value("layers"), QJsonValue(QJsonObject{{"from", 1}, {"to", 16}}));
    } else {
      // The other jobs make one drill output and do not name the kinds of holes at all.
      EXPECT_FALSE(drills[0].toObject().contains("drills"));
    }

    const QJsonObject assembly = Section(job, "assembly");
    EXPECT_EQ(assembly.value("filename_prefix"), QJsonValue("CAMOutputs/Assembly"));
    QStringList items;
    for (const QJsonValue& item : assembly.value("outputs").toArray())
      items << item.toObject().value("type").toString();
    EXPECT_EQ(items, QStringList({"bom", "pick_and_place"}));

    const QJsonArray drawings = Section(job, "drawing").value("outputs").toArray();
    // Only the one-layer job has a drawing output; its object is compared whole, so each further
    // setting has to be added here too.
    if (c.copper == 1)
      EXPECT_EQ(drawings, QJsonArray({QJsonObject{{"type", "DXF"},
                                                  {"name", "dxf"},
                                                  {"filename_format", "%DRAWINGPREFIX/%N.dxf"},
                                                  {"signals_on_individual_layers", false}}}));
    else
      EXPECT_TRUE(drawings.isEmpty());
  }
}

TEST(CamJobTemplates, EveryTemplateParsesOnTheDemonstrationBoard)
{
  QString report;
  // The board is held outside the loop, so it outlives each job that gets the bare pointer from
  // get(). The report is printed if no board comes back.
  const auto board = output_test::LoadBoardText(output_test::CamDemoText(), &report);
  ASSERT_TRUE(board) << qPrintable(report);
  for (const QString& name : QDir(kTemplates).entryList(QDir::Files, QDir::Name)) {
    SCOPED_TRACE(name.toStdString());
    const QJsonObject root = LoadTemplate(name);
    cCamJob job;
    job.SetBoard(board.get());
    // A fixed root that the file names are compared with below. The loop asks the exporters only
    // to set and return their names.
    job.SetOutputDirectory(QStringLiteral("/out"));
    // Stops at the first template that does not parse, since the parsers and warnings read below
    // come from this call.
    ASSERT_TRUE(job.Parse(root)) << qPrintable(job.GetErrors().join('|'));
    EXPECT_TRUE(job.GetErrors().isEmpty());
    // Each section has its parser, and each names files below the output folder.
    EXPECT_EQ(job.GetOutputParsers().size(), size_t(root.value("outputs").toArray().size()));
    for (const auto& parser : job.GetOutputParsers()) {
      EXPECT_TRUE(parser->IsValid());
      for (const auto& exporter : parser->CreateExporters()) {
        ASSERT_NE(exporter, nullptr);
        // Comes before GetOutputFiles so that the names returned are the ones built for this job's
        // output folder.
        exporter->SetOutputFileName();
        for (const QString& file : exporter->GetOutputFiles())
          EXPECT_TRUE(file.startsWith(QStringLiteral("/out/CAMOutputs/"))) << qPrintable(file);
      }
      EXPECT_TRUE(parser->GetErrors().isEmpty()) << qPrintable(parser->GetErrors().join('|'));
    }
    // The layer templates draw both copper layers of the board, except the one-layer
    // template; the empty one draws neither, drills no span and leaves the holes of
    // each kind (vias, plated and non-plated) out of every drill file. Those of more
    // layers name the inner layers the board lacks, whose files they leave out.
    const bool moreLayers = name.contains(QRegularExpression(QStringLiteral("^template_([4-9]|1[0-6])_layer\\.cam$")));
    // The empty template's six are two undrawn copper layers, one undrilled span and three kinds
    // of holes left out: 2 + 1 + 3. The one-layer template's single warning is for the copper
    // layer it does not draw.
    const size_t warnings = name == QLatin1String("template_empty.cam")     ? 6
                            : name == QLatin1String("template_1_layer.cam") ? 1
                            : moreLayers                                    ? 1
                                                                            : 0;
    // Ends the test on a wrong count, so that the first warning can be read by index below.
    ASSERT_EQ(job.GetWarnings().size(), warnings);
    if (moreLayers) {
      EXPECT_EQ(job.GetWarnings()[0].kind, JSONParser::WarningAbsentCopper);
      // An X2 job tells of its bottom copper numbered for more layers than the board has.
      const bool x2 = root.value("outputs").toArray()[0].toObject().value("version").toString() == QLatin1String("X2");
      // The four-layer job's plated slot routes too.
      const QString bottom =
          x2 ? QStringLiteral("; the file function of \"Bottom Copper\" names it copper layer \\d+, "
                              "the board's bottom is copper layer 2") +
                   (name == QLatin1String("template_4_layer.cam")
                        ? QStringLiteral("; the file function of \"Plated Slots\" names the span from copper layer 1 "
                                         "to 4, the board's bottom is copper layer 2")
                        : QString())
             : QString();
      // Anchored at both ends, so further text in the warning fails. The repeated group needs at
      // least one more layer after 2, which the four-layer job meets with 2 and 15. The layer
      // numbers and output names themselves are left open.
      EXPECT_TRUE(QRegularExpression(QStringLiteral("^Copper layers 2(, \\d+)+ of the job are not in the board's layer "
                                                    "stack \\(layers 1, 16\\); not written: \"[^\"]+\"(, \"[^\"]+\")+") +
                                     bottom + QStringLiteral("$"))
                      .match(job.GetWarnings()[0].text)
                      .hasMatch())
          << qPrintable(job.GetWarnings()[0].text);
    }
  }
}
