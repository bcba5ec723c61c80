/*
 * Edits one Excellon output: its name, file-name template, layer span, drill kinds and advanced
 * options, beside a board preview. SetJob only keeps the pointer, and LoadFromJob then fills the
 * widgets from the JSON. User edits end in StoreSpan, StoreDrillKind, StoreText or
 * StoreAdvancedOptions, which write the job before they signal. The pane draws no board and
 * resolves no names itself: it sends requests, and the answers arrive through SetPreviewImage and
 * FileNameResolutionSolved. Programmatic changes also fire the checkbox and list signals, so the
 * order of steps in LoadFromJob matters.
 */
#include "cam_ui/UI/excellondetailswidget.h"

#include "cam_ui/UI/detailpaneform.h"
#include "cam_ui/UI/outputpanedefaults.h"
#include "cam_ui/UI/treewidgetitem/detail/twiexcellonjobdetail.h"
#include "cam_ui/unitsviewerwidget.h"
#include "cam_ui/validator/camvalidatorfactory.h"
#include "kelvoassert.h"
#include "cam_ui/UI/zoomablegraphicsview.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QFormLayout>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPainter>
#include <QPushButton>
#include <QRegExpValidator>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace ExcellonPane {
constexpr const char* formName = "ExcellonDetailsWidget";
// The To list holds layers 2 to 16, which is 15 entries, so index 14 is "Layer 16 Bottom". It has
// to follow any change to that list.
constexpr int lastToIndex = 14;

QString FormText(const char* text)
{
  return Translate(formName, text);
}

QString ToolTip(const char* heading, const char* text)
{
  return CamDetailPaneForm::HeadedToolTip(formName, heading, text);
}

QLabel* Label(QWidget* parent, const char* objectName, const char* text)
{
  auto* label = new QLabel(FormText(text), parent);
  label->setObjectName(QLatin1String(objectName));
  return label;
}

}  // namespace ExcellonPane

ExcellonDetailsWidget::ExcellonDetailsWidget(QWidget* parent) : QWidget(parent)
{
  using namespace ExcellonPane;
  // Creates the widgets the connections below use, so it has to come first.
  BuildForm();

  connect(advanced.offsetX, &UnitsViewerWidget::onValueUpdated, this, &ExcellonDetailsWidget::onOffsetXUpdated);
  connect(advanced.offsetY, &UnitsViewerWidget::onValueUpdated, this, &ExcellonDetailsWidget::onOffsetYUpdated);

  // From offers layers 1 to 15 and To offers 2 to 16, so each list leaves room for a partner. The
  // item data is the layer number, and the index is that number less 1 for From and less 2 for To.
  // LoadFromJob relies on this spacing. The lists are filled before the span rule is connected, so
  // filling does not set it off.
  cbFromLayer->addItem(TR("Layer 1 Top"), 1u);
  for (unsigned int layer = 2; layer <= 15; ++layer)
    cbFromLayer->addItem(TR("Layer %1 Inner").arg(layer), layer);
  cbFromLayer->setCurrentIndex(0);
  for (unsigned int layer = 2; layer <= 15; ++layer)
    cbTo->addItem(TR("Layer %1 Inner").arg(layer), layer);
  cbTo->addItem(TR("Layer 16 Bottom"), 16u);
  cbTo->setCurrentIndex(lastToIndex);

  // The span never closes: a From at or past To sends To to the bottom, a To at or
  // before From sends From to the top. These only move the lists.
  connect(cbFromLayer, qOverload<int>(&QComboBox::currentIndexChanged), cbFromLayer, [this](int index) {
    // With To at 5, choosing From 9 gives 9 >= 5 and To moves to 16. That change runs the handler
    // of To in turn, where 9 >= 16 fails, so the exchange ends there.
    const unsigned int layer = index >= 0 ? cbFromLayer->itemData(index).toUInt() : 0;
    if (layer >= GetToLayer())
      cbTo->setCurrentIndex(lastToIndex);
  });
  connect(cbTo, qOverload<int>(&QComboBox::currentIndexChanged), cbTo, [this](int index) {
    // With From at 7, choosing To 3 gives 7 >= 3 and From moves to layer 1. The handler of From
    // then tests 1 >= 3 and stops.
    const unsigned int layer = index >= 0 ? cbTo->itemData(index).toUInt() : 0;
    if (GetFromLayer() >= layer)
      cbFromLayer->setCurrentIndex(0);
  });
  // Qt emits activated after currentIndexChanged, so the span rule has already moved the other
  // list when it is read here. Choosing From 9 while To is 5 therefore stores 9 to 16 in one
  // write. As activated reports only user choices, filling the lists from code stores no span.
  connect(cbFromLayer, qOverload<int>(&QComboBox::activated), cbFromLayer,
          [this](int index) { StoreSpan(cbFromLayer->itemData(index).toUInt(), GetToLayer()); });
  connect(cbTo, qOverload<int>(&QComboBox::activated), cbTo,
          [this](int index) { StoreSpan(GetFromLayer(), cbTo->itemData(index).toUInt()); });

  connect(btnExportFile, &QPushButton::clicked, actionExport_Excellon, &QAction::trigger);
  connect(actionExport_Excellon, &QAction::triggered, this, &ExcellonDetailsWidget::RequestProcessJobDetails);
  connect(leName, &QLineEdit::textEdited, this, &ExcellonDetailsWidget::OnNameChanged);
  connect(leFilename, &QLineEdit::textEdited, this, &ExcellonDetailsWidget::OnFileNameChanged);
  // Unlike textEdited, stateChanged also fires when code changes a box, so setChecked on a bound
  // pane writes to the job. LoadFromJob is ordered with that in mind.
  connect(cbVias, &QCheckBox::stateChanged, this, &ExcellonDetailsWidget::OnViaSelectionChanged);
  connect(cbPTH, &QCheckBox::stateChanged, this, &ExcellonDetailsWidget::OnPthSelectionChanged);
  connect(cbNPTH, &QCheckBox::stateChanged, this, &ExcellonDetailsWidget::OnNpthSelectionChanged);

  ShowAdvancedOptions(false);

  leName->setValidator(CamValidatorFactory::Instance().CreateNameValidator(leName));
  leFilename->setValidator(CamValidatorFactory::Instance().CreateFileNameValidator(leFilename, true, true));
  leFilename->setToolTip(CamOutputPaneDefaults::ExcellonFilenameToolTip());
  SetUpPreview();
}

void ExcellonDetailsWidget::BuildForm()
{
  using namespace ExcellonPane;
  setObjectName(QLatin1String(formName));
  resize(556, 629);
  setMinimumWidth(500);
  auto* outer = new QVBoxLayout(this);
  outer->setObjectName(QStringLiteral("verticalLayout"));

  auto* groupBox = new QGroupBox(FormText("Excellon Drill File"), this);
  groupBox->setObjectName(QStringLiteral("groupBox"));
  auto* drillRows = new QVBoxLayout(groupBox);
  auto* nameRows = new QFormLayout;
  leName = new QLineEdit(groupBox);
  leName->setObjectName(QStringLiteral("leName"));
  leName->setMinimumWidth(200);
  leName->setToolTip(ToolTip("Excellon Output Name", "Enter a name for the selected Excellon file. This name will "
                                                     "appear in the Output Files list."));
  nameRows->addRow(Label(groupBox, "lblSectionName", "Name: "), leName);
  drillRows->addLayout(nameRows);
  drillRows->addWidget(Label(groupBox, "label_2", "Include drills spanning Kelvo layers:"));
  auto* spanRows = new QFormLayout;
  cbFromLayer = new QComboBox(groupBox);
  cbFromLayer->setObjectName(QStringLiteral("cbFromLayer"));
  cbFromLayer->setToolTip(ToolTip("From:", "Selects the first Kelvo copper layer to include in the Excellon file."));
  cbTo = new QComboBox(groupBox);
  cbTo->setObjectName(QStringLiteral("cbTo"));
  cbTo->setToolTip(ToolTip("To:", "Selects the final Kelvo copper layer to include in the Excellon file."));
  spanRows->addRow(Label(groupBox, "lblFunction", "From:"), cbFromLayer);
  spanRows->addRow(Label(groupBox, "lblFunction_2", "To:"), cbTo);
  drillRows->addLayout(spanRows);

  auto* includeRow = new QHBoxLayout;
  includeRow->addStretch();
  includeRow->addWidget(Label(groupBox, "label", "Include:"));
  const struct {
    // A reference to the member pointer, so the loop below assigns cbVias, cbPTH and cbNPTH
    // themselves.
    QCheckBox*& box;
    const char* objectName;
    const char* text;
    const char* toolTip;
  } switches[] = {
      {cbVias, "cbVias", "Vias", "Includes vias in the Excellon file."},
      {cbPTH, "cbPTH", "PTH", "Includes plated drills (except for vias) in the Excellon file."},
      {cbNPTH, "cbNPTH", "Holes", "Includes non-plated drills (Holes/NPTH) in the Excellon file."},
  };
  for (const auto& entry : switches) {
    entry.box = new QCheckBox(FormText(entry.text), groupBox);
    entry.box->setObjectName(QLatin1String(entry.objectName));
    entry.box->setToolTip(ToolTip(entry.text, entry.toolTip));
    includeRow->addWidget(entry.box);
  }
  drillRows->addLayout(includeRow);

  auto* previewContainer = new QWidget(groupBox);
  previewContainer->setObjectName(QStringLiteral("previewContainer"));
  auto* previewLayout = new QVBoxLayout(previewContainer);
  previewLayout->setContentsMargins(0, 0, 0, 0);
  // Only holds the place in the layout; SetUpPreview finds it by its name and swaps it for the
  // zoomable view.
  auto* placeholder = new QGraphicsView(previewContainer);
  placeholder->setObjectName(QStringLiteral("preview"));
  previewLayout->addWidget(placeholder);
  drillRows->addWidget(previewContainer, 1);
  auto* shapeRow = new QHBoxLayout;
  shapeRow->addStretch();
  cbBoardShape = new QCheckBox(FormText("Preview board shape"), groupBox);
  cbBoardShape->setObjectName(QStringLiteral("cbBoardShape"));
  shapeRow->addWidget(cbBoardShape);
  drillRows->addLayout(shapeRow);
  outer->addWidget(groupBox, 1);

  auto* gbOutput = new QGroupBox(FormText("Output"), this);
  gbOutput->setObjectName(QStringLiteral("gbOutput"));
  gbOutput->setFlat(true);
  auto* outputRows = new QFormLayout(gbOutput);
  leFilename = new QLineEdit(gbOutput);
  leFilename->setObjectName(QStringLiteral("leFilename"));
  leFilename->setMinimumWidth(200);
  btnExportFile = new QPushButton(FormText("Export File"), gbOutput);
  btnExportFile->setObjectName(QStringLiteral("btnExportFile"));
  btnExportFile->setToolTip(ToolTip("Export File", "Export the selected Excellon file."));
  // There is nothing to export yet; LoadFromJob enables the button once a job is bound.
  btnExportFile->setEnabled(false);
  auto* fileRow = new QHBoxLayout;
  fileRow->addWidget(leFilename, 1);
  fileRow->addWidget(btnExportFile);
  outputRows->addRow(Label(gbOutput, "lblFilename", "Excellon Filename:"), fileRow);
  leFilePathResolution = new QLineEdit(gbOutput);
  leFilePathResolution->setObjectName(QStringLiteral("leFilePathResolution"));
  leFilePathResolution->setReadOnly(true);
  outputRows->addRow(Label(gbOutput, "label_3", "Resolved file path: "), leFilePathResolution);
  outer->addWidget(gbOutput);

  advanced = CamDetailPaneForm::AddAdvancedOptions(this, outer, formName, false, TR("Offset X:"), TR("Offset Y:"));

  actionExport_Excellon = new QAction(FormText("Export Excellon"), this);
  actionExport_Excellon->setObjectName(QStringLiteral("actionExport_Excellon"));
  // Connects slots such as on_cbBoardShape_clicked to children by object name. It stands at the
  // end because a child created or named later would stay unconnected.
  QMetaObject::connectSlotsByName(this);
}

void ExcellonDetailsWidget::SetUpPreview()
{
  scene = new QGraphicsScene(this);
  // Looked up before the new view takes the same name, while "preview" still means the
  // placeholder.
  auto* placeholder = findChild<QGraphicsView*>(QStringLiteral("preview"));
  previewView = new cZoomableGraphicsView(placeholder);
  previewView->setObjectName(QStringLiteral("preview"));
  QWidget* container = findChild<QWidget*>(QStringLiteral("previewContainer"));
  // Entering the container's layout also makes the container the parent of the new view, so the
  // later deletion of the placeholder does not take the view with it.
  container->layout()->replaceWidget(placeholder, previewView, Qt::FindChildrenRecursively);
  placeholder->hide();
  // deleteLater waits for the event loop. Until then the old view still exists, and without its
  // name it cannot be found in place of the new one.
  placeholder->setObjectName(QString());
  placeholder->deleteLater();
  previewView->setRenderHint(QPainter::HighQualityAntialiasing);
  previewView->setScene(scene);
  // Qt hides a widget when its parent changes, hence the explicit show.
  previewView->show();
}

// The values equal the cleared form: the full span of layers 1 to 16 and the three drill kinds
// switched on. The template uses %FROM and %TO, which is why a new span has to resolve the file
// name again.
QString ExcellonDetailsWidget::DefaultJson()
{
  return QStringLiteral(
      "{\"name\": \"Excellon\",\"filename_format\": \"%DRILLPREFIX/drills_%FROM_%TO.xln\",\"type\": "
      "\"excellon\",\"layers\": {\"from\": 1,\"to\": 16},\"drills\": {\"VIA\": true,\"NPTH\": true,\"PTH\": "
      "true}}");
}

void ExcellonDetailsWidget::SetJob(Job* item)
{
  // Null or another kind of job gives null, and the storing methods then do nothing. The widgets
  // stay as they are until LoadFromJob runs.
  job = dynamic_cast<TWIExcellonJobDetail*>(item);
}

// Zero means that no entry is selected; real layers start at 1.
unsigned int ExcellonDetailsWidget::GetFromLayer() const
{
  return cbFromLayer->currentIndex() >= 0 ? cbFromLayer->currentData().toUInt() : 0;
}

unsigned int ExcellonDetailsWidget::GetToLayer() const
{
  return cbTo->currentIndex() >= 0 ? cbTo->currentData().toUInt() : 0;
}

bool ExcellonDetailsWidget::IsBoardShapeChecked() const
{
  return cbBoardShape->isChecked();
}

void ExcellonDetailsWidget::LoadFromJob()
{
  if (job) {
    // Read before ClearFields, because resetting the boxes to checked runs StoreDrillKind on the
    // bound job. If VIA is stored as false and its box was unchecked, the reset writes true. The
    // value kept in this copy then unchecks the box again below, which writes false back.
    const QJsonObject output = job->GetJson();
    ClearFields();
    // Blocks what this pane emits, not what its child widgets emit. The checkbox slots still run
    // and store, but the preview requests they raise are dropped.
    const bool wasBlocked = blockSignals(true);
    leName->setText(output.value(QLatin1String("name")).toString());
    leFilename->setText(output.value(QLatin1String("filename_format")).toString());
    const QJsonObject span = output.value(QLatin1String("layers")).toObject();
    // A layer the lists do not hold leaves its list without an entry.
    const auto index = [](const QJsonValue& layer, int first, int count) {
      // Layer 16 in To gives 16 - 2 = 14, the last entry. Layer 20 gives 18, past the 15 entries,
      // and becomes -1. A missing or non-numeric layer reads as 0, which falls below either list
      // and also gives -1.
      const int at = layer.toInt() - first;
      return at >= 0 && at < count ? at : -1;
    };
    // The span rule is active here as well. After the reset To stands at 16, so a stored span of 3
    // to 5 passes both steps unchanged: 3 lies before 16, then 5 lies after 3.
    cbFromLayer->setCurrentIndex(index(span.value(QLatin1String("from")), 1, cbFromLayer->count()));
    cbTo->setCurrentIndex(index(span.value(QLatin1String("to")), 2, cbTo->count()));
    btnExportFile->setEnabled(true);
    const QJsonObject drills = output.value(QLatin1String("drills")).toObject();
    // A missing drill kind reads as false and leaves its box unchecked.
    cbPTH->setChecked(drills.value(QLatin1String("PTH")).toBool());
    cbNPTH->setChecked(drills.value(QLatin1String("NPTH")).toBool());
    cbVias->setChecked(drills.value(QLatin1String("VIA")).toBool());
    advanced.Load(*job);
    // Puts back the earlier state instead of plain false, so a block set by the caller stays in
    // force.
    blockSignals(wasBlocked);
  } else {
    ClearFields();
  }
  // Comes after the block is lifted, or the request would be lost. Without a job it sends the
  // emptied template.
  emit RequestParseFileName(leFilename->text());
  if (advanced.IsShown())
    ShowAdvancedOptions(true);
}

void ExcellonDetailsWidget::ClearJob()
{
  ClearFields();
  job = nullptr;
}

void ExcellonDetailsWidget::ClearFields()
{
  // Only this pane's own signals are held back; the slots connected to the child widgets still
  // run.
  const bool wasBlocked = blockSignals(true);
  for (QLineEdit* line : {leFilename, leFilePathResolution, leName})
    line->clear();
  cbFromLayer->setCurrentIndex(0);
  cbTo->setCurrentIndex(cbTo->count() - 1);
  btnExportFile->setEnabled(false);
  for (QCheckBox* box : {cbPTH, cbNPTH, cbVias})
    box->setChecked(true);
  blockSignals(wasBlocked);
}

// Takes both ends, so the stored span is replaced as a whole. The signals follow the write, and
// their receivers find the new span in the job.
void ExcellonDetailsWidget::StoreSpan(unsigned int from, unsigned int to)
{
  if (!job)
    return;
  QJsonObject output = job->GetJson();
  // QJsonValue has no constructor for unsigned numbers, so the layers are converted to int.
  output.insert(QStringLiteral("layers"), QJsonObject{{"from", int(from)}, {"to", int(to)}});
  job->SetJson(output);
  emit LayerSelectionChanged();
  RequestPreview();
  // The template may hold %FROM or %TO, so the resolved name can change with the span.
  UpdateResolvedFileName();
}

void ExcellonDetailsWidget::StoreDrillKind(const QString& key, int state)
{
  if (!job)
    return;
  QJsonObject output = job->GetJson();
  // toObject returns a copy, so the changed object has to be inserted again below. The other drill
  // kinds in it are kept.
  QJsonObject drills = output.value(QLatin1String("drills")).toObject();
  // Only a full check counts as true; a partial state would store false.
  drills.insert(key, state == Qt::Checked);
  output.insert(QStringLiteral("drills"), drills);
  job->SetJson(output);
  RequestPreview();
}

void ExcellonDetailsWidget::OnViaSelectionChanged(int State)
{
  StoreDrillKind(QStringLiteral("VIA"), State);
}

void ExcellonDetailsWidget::OnPthSelectionChanged(int State)
{
  StoreDrillKind(QStringLiteral("PTH"), State);
}

void ExcellonDetailsWidget::OnNpthSelectionChanged(int State)
{
  // The box labelled "Holes" is the one stored under NPTH.
  StoreDrillKind(QStringLiteral("NPTH"), State);
}

// Sends the layers shown in the lists together with the job, so the lists have to be settled
// before the call. Without a job no request goes out.
void ExcellonDetailsWidget::RequestPreview()
{
  if (job)
    emit RequestDrillBoardPreview(GetFromLayer(), GetToLayer(), job);
}

void ExcellonDetailsWidget::ShowAdvancedOptions(bool show)
{
  advanced.Show(show);
}

// The mirror, rotate and offset slots meet here. They ignore their argument because the option
// group is stored as a whole, followed by one preview request.
void ExcellonDetailsWidget::StoreAdvancedOptions()
{
  if (!job)
    return;
  advanced.Store(*job);
  RequestPreview();
}

void ExcellonDetailsWidget::on_cbMirrorHorizontal_clicked(bool)
{
  StoreAdvancedOptions();
}

void ExcellonDetailsWidget::on_cbMirrorVertical_clicked(bool)
{
  StoreAdvancedOptions();
}

void ExcellonDetailsWidget::on_cbRotate_clicked(bool)
{
  StoreAdvancedOptions();
}

void ExcellonDetailsWidget::onOffsetXUpdated(double)
{
  StoreAdvancedOptions();
}

void ExcellonDetailsWidget::onOffsetYUpdated(double)
{
  StoreAdvancedOptions();
}

// Only opens or closes the option group; the job is not touched.
void ExcellonDetailsWidget::on_tbtnAdvancedOptions_clicked(bool Checked)
{
  ShowAdvancedOptions(Checked);
}

// The board shape choice is a matter of display and is not stored. The request does not carry it
// either; a receiver can ask IsBoardShapeChecked.
void ExcellonDetailsWidget::on_cbBoardShape_clicked(bool)
{
  RequestPreview();
}

// Name and template differ only in their key. The store has to come before the resolution, which
// reads the job again.
void ExcellonDetailsWidget::StoreText(const QString& key, const QString& value)
{
  if (!job)
    return;
  QJsonObject output = job->GetJson();
  output.insert(key, value);
  job->SetJson(output);
  // Either may change the file name: the template may hold %NAME.
  UpdateResolvedFileName();
}

void ExcellonDetailsWidget::OnFileNameChanged(QString NewValue)
{
  StoreText(QStringLiteral("filename_format"), NewValue);
}

void ExcellonDetailsWidget::OnNameChanged(QString NewValue)
{
  StoreText(QStringLiteral("name"), NewValue);
}

// Takes the template from the job and not from the argument of an edit, so a changed name or span
// also sends the full template. A missing template is sent as an empty string.
void ExcellonDetailsWidget::UpdateResolvedFileName()
{
  if (job)
    emit RequestParseFileName(job->GetJson().value(QLatin1String("filename_format")).toString());
}

void ExcellonDetailsWidget::FileNameResolutionSolved(QString FileNameSolved)
{
  leFilePathResolution->setText(FileNameSolved);
}

void ExcellonDetailsWidget::SetPreviewImage(const QPixmap& picture)
{
  // The kept picture tells resizeEvent whether there is anything to fit.
  preview = picture;
  CamDetailPaneForm::ShowPreviewPicture(scene, previewView, preview);
}

void ExcellonDetailsWidget::resizeEvent(QResizeEvent* event)
{
  QWidget::resizeEvent(event);
  // Fits the picture to the new size after the base class has handled the event. Before the first
  // picture arrives there is nothing to fit, so the view is left alone.
  if (!preview.isNull())
    previewView->ZoomFit();
}
