#include "cam_ui/UI/gerberjobdetailswidget.h"

#include "cam_ui/UI/detailpaneform.h"
#include "cam_ui/UI/treewidgetitem/detail/twigerberjobdetail.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMap>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>

namespace GerberPaneDefaults {

constexpr const char* formName = "GerberJobDetailsWidget";

struct tFunction {
  const char* name;
  const char* stored;
  QJsonArray layers;
  QJsonObject config;
};

// What a new output of each file function holds besides the keys every one has.
const std::vector<tFunction>& Functions()
{
  const QJsonObject top{{"layer_type", "top"}};
  const QJsonObject topFirst{{"layer_type", "top"}, {"index", 1}};
  static const std::vector<tFunction> functions = {
      {"Copper", "Copper", {}, {{"layer", 1}, {"layer_details", "mixed"}, {"layer_type", "top"}}},
      {"Plated", "Plated", {17, 18}, {{"drill_type", "PTH"}, {"drill_label", "route"}, {"i", 1}, {"j", 2}}},
      {"NonPlated",
       "NonPlated",
       {45},
       {{"drill_type", "NPTH"}, {"drill_label", "drill"}, {"i", 1}, {"j", 2}}},
      {"Soldermask",
       "Soldermask",
       {},
       {{"polarity", "positive"}, {"layers", QJsonArray()}, {"layer_type", "top"}}},
      {"Profile", "Profile", {20}, {{"plating", "plated"}}},
      {"Legend", "Legend", {}, topFirst},
      {"Other", "Other", {}, {{"description", "Other"}}},
      {"ArrayDrawing", "ArrayDrawing", {}, {}},
      {"AssemblyDrawing", "AssemblyDrawing", {}, top},
      {"Carbonmask", "Carbonmask", {}, topFirst},
      {"DrillMap", "DrillMap", {}, {}},
      {"FabricationDrawing", "FabricationDrawing", {}, {}},
      {"Glue", "Glue", {}, top},
      {"Goldmask", "Goldmask", {}, topFirst},
      {"Heatsinkmask", "Heatsinkmask", {}, topFirst},
      {"OtherDrawing", "OtherDrawing", {}, {{"description", ""}}},
      {"Keepout", "Keep-out", {}, top},
      {"Pads", "Pads", {}, top},
      {"Paste", "Paste", {}, top},
      {"PeelableSoldermask", "Peelablesoldermask", {}, topFirst},
      {"Vcut", "Vcut", {}, {}},
      {"Silvermask", "Silvermask", {}, topFirst},
      {"Tinmask", "Tinmask", {}, topFirst},
      {"ViaFill", "ViaFill", {}, {}},
  };
  return functions;
}

} // namespace GerberPaneDefaults

GerberJobDetailsWidget::GerberJobDetailsWidget(QWidget* parent) : QWidget(parent)
{
  using namespace CamDetailPaneForm;
  const char* form = GerberPaneDefaults::formName;
  QFormLayout* rows = AddRows(this, form);
  leSectionName = AddLine(rows, form, "Name: ", "leSectionName");
  leFilename = AddLine(rows, form, "   Gerber filename:", "leFilename");
  leFilePathResolution = AddLine(rows, form, "Resolved file path:", "leFilePathResolution");
  cbIncludeBoardShape = AddCheck(rows, form, "Board Shape", "cbIncludeBoardShape");
  cbIncludeMillingInfo = AddCheck(rows, form, "Cutouts", "cbIncludeMillingInfo");
  for (QLineEdit* line : {leSectionName, leFilename, leFilePathResolution})
    line->setReadOnly(true);
  for (QCheckBox* check : {cbIncludeBoardShape, cbIncludeMillingInfo})
    check->setEnabled(false);
  btnEditLayer = new QToolButton(this);
  btnEditLayer->setObjectName(QStringLiteral("btnEditLayer"));
  btnEditLayer->setText(Translate(form, "Edit Layers..."));
  btnEditLayer->hide();
  rows->addRow(QString(), btnEditLayer);
  connect(btnEditLayer, &QToolButton::clicked, this, [this]() { emit NewEditLayerWindow(layers); });
  btnExportFile = AddExportButton(this, form);
  connect(btnExportFile, &QPushButton::clicked, this, [this]() {
    if (job)
      emit RequestProcessJobDetails();
  });
}

QString GerberJobDetailsWidget::GetDefaultOutputJson(const QString& fileFunction)
{
  for (const GerberPaneDefaults::tFunction& function : GerberPaneDefaults::Functions()) {
    if (fileFunction != QLatin1String(function.name))
      continue;
    QJsonObject config = function.config;
    config.insert(QStringLiteral("file_function"), QLatin1String(function.stored));
    const QJsonObject output{{"filename_format", "%PREFIX/%FF.gbr"},
                             {"polarity", "positive"},
                             {"name", ""},
                             {"board_outline", false},
                             {"milling", false},
                             {"type", "gerber_layer"},
                             {"layers", function.layers},
                             {"config", config}};
    return QString::fromUtf8(QJsonDocument(output).toJson(QJsonDocument::Compact));
  }
  return QString();
}

void GerberJobDetailsWidget::SetJob(Job* item)
{
  job = dynamic_cast<TWIGerberJobDetail*>(item);
}

void GerberJobDetailsWidget::LoadFromJob()
{
  ClearFields();
  if (!job)
    return;
  const QJsonObject output = job->GetJson();
  leSectionName->setText(job->text(0));
  leFilename->setText(output.value(QLatin1String("filename_format")).toString());
  cbIncludeBoardShape->setChecked(output.value(QLatin1String("board_outline")).toBool());
  cbIncludeMillingInfo->setChecked(output.value(QLatin1String("milling")).toBool());
  for (const QJsonValue& layer : output.value(QLatin1String("layers")).toArray())
    if (layer.isDouble())
      layers.push_back(static_cast<unsigned int>(layer.toInt()));
  btnExportFile->setEnabled(true);
  emit RequestParsedLayersInfo(layers);
  emit RequestParseFileName(leFilename->text());
}

void GerberJobDetailsWidget::ClearJob()
{
  job = nullptr;
  ClearFields();
}

void GerberJobDetailsWidget::ClearFields()
{
  layers.clear();
  for (QLineEdit* line : {leSectionName, leFilename, leFilePathResolution})
    line->clear();
  cbIncludeBoardShape->setChecked(false);
  cbIncludeMillingInfo->setChecked(false);
  btnExportFile->setEnabled(false);
}

bool GerberJobDetailsWidget::IsBoardShapeIncluded() const
{
  return cbIncludeBoardShape->isChecked();
}

bool GerberJobDetailsWidget::IsCutoutsIncluded() const
{
  return cbIncludeMillingInfo->isChecked();
}

void GerberJobDetailsWidget::SetEditLayersEnabled(bool enabled)
{
  btnEditLayer->setEnabled(enabled);
}

void GerberJobDetailsWidget::FileNameResolutionSolved(QString FileNameSolved)
{
  leFilePathResolution->setText(FileNameSolved);
}

void GerberJobDetailsWidget::ApplyLayerSelection(const QVector<Layers::Layers_Ui::LayerInfo>& entries)
{
  layers.clear();
  QJsonArray numbers;
  for (const Layers::Layers_Ui::LayerInfo& entry : entries) {
    layers.push_back(entry.number.toUInt());
    numbers.append(entry.number.toInt());
  }
  layerEntries = entries;
  if (job) {
    QJsonObject output = job->GetJson();
    output.insert(QStringLiteral("layers"), numbers);
    job->SetJson(output);
  }
}
