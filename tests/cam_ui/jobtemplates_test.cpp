// The ready-made CAM jobs in the resource bundle.
#include "output/camjob.h"
#include "output/jsonloader.h"
#include "qt_print.h"

#include "../output/cam_demo.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <gtest/gtest.h>

namespace JobTemplatesTest {
const QString kTemplates = QStringLiteral(":/cam/job_templates/");

QJsonObject LoadTemplate(const QString& name)
{
  QFile file(kTemplates + name);
  cJsonLoader loader;
  EXPECT_TRUE(loader.LoadFile(file)) << name.toStdString() << ": " << loader.GetErrors().join(' ').toStdString();
  return loader.GetRootObject();
}

// The section of a job with that "output_type".
QJsonObject Section(const QJsonObject& job, const char* type)
{
  for (const QJsonValue& section : job.value("outputs").toArray()) {
    if (section.toObject().value("output_type").toString() == QLatin1String(type))
      return section.toObject();
  }
  return {};
}
}  // namespace JobTemplatesTest
using namespace JobTemplatesTest;

TEST(CamJobTemplates, EveryTemplateLoadsAndPassesTheHeaderChecks)
{
  const QStringList names = QDir(kTemplates).entryList(QDir::Files, QDir::Name);
  EXPECT_EQ(QSet<QString>(names.begin(), names.end()),
            QSet<QString>({"template_empty.cam", "template_1_layer.cam", "template_2_layer.cam", "template_4_layer.cam",
                           "template_6_layer.cam", "template_8_layer.cam", "template_10_layer.cam",
                           "template_12_layer.cam", "template_14_layer.cam", "template_16_layer.cam"}));
  for (const QString& name : names) {
    cCamJob job;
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
  EXPECT_EQ(QSet<QString>(keys.begin(), keys.end()),
            QSet<QString>({"type", "version", "timestamp", "units", "output_type", "author", "description", "outputs"}));
  EXPECT_TRUE(job.value("type").isString());
  EXPECT_TRUE(job.value("timestamp").isString());
  EXPECT_TRUE(job.value("author").isObject());
  EXPECT_EQ(job.value("version"), QJsonValue("9.2.0"));
  EXPECT_EQ(job.value("units"), QJsonValue("metric"));
  EXPECT_EQ(job.value("output_type"), QJsonValue("directory"));
  EXPECT_EQ(job.value("description"), QJsonValue(QJsonObject{{"EN", "CAM job description goes here."}}));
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
  for (int copperLayers : {1, 2, 4, 6, 8, 10, 12, 14, 16}) {
    const QString name = QStringLiteral("template_%1_layer.cam").arg(copperLayers);
    SCOPED_TRACE(name.toStdString());
    const QJsonObject job = LoadTemplate(name);

    const QJsonObject gerber = Section(job, "gerber");
    EXPECT_EQ(gerber.value("filename_prefix"), QJsonValue("CAMOutputs/GerberFiles"));
    QStringList functions;
    QList<int> stackPositions;
    QSet<int> boardLayers;
    QStringList files;
    for (const QJsonValue& value : gerber.value("outputs").toArray()) {
      const QJsonObject item = value.toObject();
      const QJsonObject config = item.value("config").toObject();
      const QString function = config.value("file_function").toString();
      functions << function + "/" + config.value("layer_type").toString();
      files << item.value("filename_format").toString();
      EXPECT_FALSE(item.value("name").toString().isEmpty());
      EXPECT_EQ(item.value("polarity"), QJsonValue("positive"));
      if (function == QLatin1String("copper")) {
        stackPositions << config.value("layer").toInt();
        const int layer = item.value("layers").toArray().at(0).toInt();
        EXPECT_TRUE(layer >= 1 && layer <= 16) << layer;
        boardLayers << layer;
      }
    }
    QStringList expected;
    QList<int> positions;
    for (int position = 1; position <= copperLayers; ++position) {
      positions << position;
      expected << (position == 1 ? "copper/top" : position == copperLayers ? "copper/bottom" : "copper/inner");
    }
    expected << "soldermask/top" << "soldermask/bottom" << "paste/top" << "paste/bottom" << "legend/top"
             << "legend/bottom" << "profile/";
    EXPECT_EQ(functions, expected);
    EXPECT_EQ(stackPositions, positions);
    // Each copper file draws a layer of its own.
    EXPECT_EQ(boardLayers.size(), copperLayers);
    EXPECT_EQ(QSet<QString>(files.begin(), files.end()).size(), files.size());
    EXPECT_EQ(files.first(), QStringLiteral("%PREFIX/copper_top.gbr"));

    const QJsonObject drill = Section(job, "drill");
    const QJsonArray drills = drill.value("outputs").toArray();
    ASSERT_EQ(drills.size(), 1);
    EXPECT_EQ(drills[0].toObject().value("type"), QJsonValue("autodrills"));
    EXPECT_EQ(drills[0].toObject().value("name"), QJsonValue("Auto Drill"));
    EXPECT_EQ(drills[0].toObject().value("filename_format"), QJsonValue("%DRILLPREFIX/drill_%FROM_%TO.xln"));

    const QJsonObject assembly = Section(job, "assembly");
    EXPECT_EQ(assembly.value("filename_prefix"), QJsonValue("CAMOutputs/Assembly"));
    QStringList items;
    for (const QJsonValue& item : assembly.value("outputs").toArray())
      items << item.toObject().value("type").toString();
    EXPECT_EQ(items, QStringList({"bom", "pick_and_place"}));
  }
}

TEST(CamJobTemplates, EveryTemplateParsesOnTheDemonstrationBoard)
{
  QString report;
  const auto board = output_test::LoadBoardText(output_test::CamDemoText(), &report);
  ASSERT_TRUE(board) << qPrintable(report);
  for (const QString& name : QDir(kTemplates).entryList(QDir::Files, QDir::Name)) {
    SCOPED_TRACE(name.toStdString());
    const QJsonObject root = LoadTemplate(name);
    cCamJob job;
    job.SetBoard(board.get());
    job.SetOutputDirectory(QStringLiteral("/out"));
    ASSERT_TRUE(job.Parse(root)) << qPrintable(job.GetErrors().join('|'));
    EXPECT_TRUE(job.GetErrors().isEmpty());
    // Each section has its parser, and each names files below the output folder.
    EXPECT_EQ(job.GetOutputParsers().size(), size_t(root.value("outputs").toArray().size()));
    for (const auto& parser : job.GetOutputParsers()) {
      EXPECT_TRUE(parser->IsValid());
      for (const auto& exporter : parser->CreateExporters()) {
        ASSERT_NE(exporter, nullptr);
        exporter->SetOutputFileName();
        for (const QString& file : exporter->GetOutputFiles())
          EXPECT_TRUE(file.startsWith(QStringLiteral("/out/CAMOutputs/"))) << qPrintable(file);
      }
      EXPECT_TRUE(parser->GetErrors().isEmpty()) << qPrintable(parser->GetErrors().join('|'));
    }
    // The layer templates draw both copper layers of the board, except the one-layer
    // template; the empty one draws neither, drills no span and leaves the holes of
    // each kind (vias, plated and non-plated) out of every drill file.
    const size_t warnings = name == QLatin1String("template_empty.cam")     ? 6
                            : name == QLatin1String("template_1_layer.cam") ? 1
                                                                            : 0;
    EXPECT_EQ(job.GetWarnings().size(), warnings);
  }
}
