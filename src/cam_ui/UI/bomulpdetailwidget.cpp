/*
 * Binds one output and loads it in the same call, then writes the user's clicks and typing back
 * into it. The resolved file name makes a round trip: the pane emits RequestParseFileName with the
 * template, and FileNameResolutionSolved receives the result and appends the extension of the
 * bound output's format. Since that extension is read from the item and not from the radio
 * buttons, a changed format has to be stored before the name is requested again.
 */
#include "cam_ui/UI/bomulpdetailwidget.h"

#include "cam_ui/UI/detailpaneform.h"
#include "cam_ui/UI/outputpanedefaults.h"
#include "cam_ui/UI/treewidgetitem/detail/twibomjobulpdetail.h"
#include "kelvoassert.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace BomPane {
constexpr const char* formName = "BOMULPDetailWidget";

QString FormText(const char* text)
{
  return Translate(formName, text);
}

using CamDetailPaneForm::Named;

// The three texts have the same type, so swapped arguments would still compile. The name field's
// lineName must be leName for on_leName_textEdited to be connected.
QLineEdit* AddLine(QFormLayout* rows, QWidget* pane, const char* labelName, const char* text, const char* lineName)
{
  QLineEdit* line = Named(new QLineEdit(pane), lineName);
  rows->addRow(Named(new QLabel(FormText(text), pane), labelName), line);
  return line;
}

// Radio buttons with the same parent exclude one another, so the box passed here decides which set
// the button belongs to; list type and file format stay independent that way.
QRadioButton* AddRadio(QBoxLayout* column, QWidget* box, const char* objectName, const char* text)
{
  QRadioButton* button = Named(new QRadioButton(FormText(text), box), objectName);
  column->addWidget(button);
  return button;
}
}  // namespace BomPane

BOMULPDetailWidget::BOMULPDetailWidget(QWidget* parent) : QWidget(parent)
{
  using namespace BomPane;
  setObjectName(QLatin1String(formName));
  resize(772, 465);
  auto* outer = new QVBoxLayout(this);
  auto* rows = new QFormLayout;
  leName = AddLine(rows, this, "lblName", "Name", "leName");
  leFilename = AddLine(rows, this, "label_2", "BOM Filename", "leFilename");
  leFilenameResolution = AddLine(rows, this, "label", "Filename Resolution", "leFilenameResolution");
  leFilenameResolution->setReadOnly(true);
  outer->addLayout(rows);

  auto* gbListTypes = Named(new QGroupBox(FormText("List Types"), this), "gbListTypes");
  auto* listColumn = new QVBoxLayout(gbListTypes);
  rdbParts = AddRadio(listColumn, gbListTypes, "rdbParts", "&Parts");
  rdbValues = AddRadio(listColumn, gbListTypes, "rdbValues", "&Values");
  cbListAttributes = Named(new QCheckBox(FormText("List &attributes"), gbListTypes), "cbListAttributes");
  listColumn->addWidget(cbListAttributes);
  outer->addWidget(gbListTypes);

  auto* gbOutput = Named(new QGroupBox(FormText("Ouput Type"), this), "gbOutput");
  auto* outputColumn = new QVBoxLayout(gbOutput);
  rdbHTML = AddRadio(outputColumn, gbOutput, "rdbHTML", "HTML");
  rdbCSV = AddRadio(outputColumn, gbOutput, "rdbCSV", "CSV");
  rdbText = AddRadio(outputColumn, gbOutput, "rdbText", "Text");
  outer->addWidget(gbOutput);
  outer->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

  auto* buttonRow = new QHBoxLayout;
  buttonRow->addStretch();
  btnExportFile = Named(new QPushButton(FormText("Export File"), this), "btnExportFile");
  buttonRow->addWidget(btnExportFile);
  outer->addLayout(buttonRow);

  leFilename->setToolTip(CamOutputPaneDefaults::BomFilenameToolTip());
  rdbParts->setToolTip(CamOutputPaneDefaults::BomPartsToolTip());
  rdbValues->setToolTip(CamOutputPaneDefaults::BomValuesToolTip());
  cbListAttributes->setToolTip(CamOutputPaneDefaults::BomAttributesToolTip());
  rdbCSV->setToolTip(CamOutputPaneDefaults::CsvToolTip());
  rdbText->setToolTip(CamOutputPaneDefaults::TabSeparatedToolTip());

  // Finds on_leName_textEdited and on_btnExportFile_clicked by object name; the slots connected
  // below do not follow that naming pattern and need explicit connections.
  QMetaObject::connectSlotsByName(this);
  for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{rdbParts, rdbValues, cbListAttributes})
    connect(button, &QAbstractButton::clicked, this, &BOMULPDetailWidget::onClickedGBListType);
  for (QRadioButton* button : {rdbCSV, rdbHTML, rdbText})
    connect(button, &QRadioButton::clicked, this, &BOMULPDetailWidget::onClikedOutputType);
  // textChanged also fires when LoadFromJob calls setText, unlike the name field's textEdited, so
  // OnFileNameChanged has to cope with both loading and typing.
  connect(leFilename, &QLineEdit::textChanged, this, &BOMULPDetailWidget::OnFileNameChanged);
  btnExportFile->setEnabled(false);
}

QString BOMULPDetailWidget::DefaultJson()
{
  // The template carries no extension, because FileNameResolutionSolved appends it.
  return QStringLiteral(
      "{\"name\": \"Bill of Material\",\"type\": \"bom\",\"list_type\": \"values\",\"output_format\": "
      "\"txt\",\"filename_format\": \"%ASSEMBLYPREFIX/BOM_%N\",\"list_attribute\": true}");
}

void BOMULPDetailWidget::SetJob(Job* item)
{
  // The item is bound before loading, as filling the file-name field calls OnFileNameChanged,
  // which compares against the item bound at that moment.
  job = dynamic_cast<TWIBOMULPJobDetail*>(item);
  LoadFromJob();
}

void BOMULPDetailWidget::LoadFromJob()
{
  // A detached pane keeps its last contents, and the editing slots ignore input until an item is
  // bound.
  if (!job)
    return;
  (job->GetListType() == QLatin1String("parts") ? rdbParts : rdbValues)->setChecked(true);
  // setChecked does not emit clicked, so selecting the buttons here writes nothing into the item.
  const QString format = job->GetOutputFormat().toLower();
  if (format == QLatin1String("txt"))
    rdbText->setChecked(true);
  else if (format == QLatin1String("csv"))
    rdbCSV->setChecked(true);
  else
    rdbHTML->setChecked(true);
  cbListAttributes->setChecked(job->GetListAttribute());
  leName->setText(job->GetName());
  leFilename->setText(job->GetFilenameFormat());
  SetExportEnabled(job->IsSchematicAvailable());
  // Needed although setText may already have sent the request: if the previous output had the same
  // template, textChanged stays silent, yet the format and with it the extension may differ.
  emit RequestParseFileName(job->GetFilenameFormat());
}

void BOMULPDetailWidget::SetExportEnabled(bool enabled)
{
  btnExportFile->setEnabled(enabled);
}

bool BOMULPDetailWidget::IsExportEnabled() const
{
  return btnExportFile->isEnabled();
}

QString BOMULPDetailWidget::CurrentExtension() const
{
  const QString format = job ? job->GetOutputFormat().toLower() : QString();
  return format == QLatin1String("html") || format == QLatin1String("csv") ? format : QStringLiteral("txt");
}

void BOMULPDetailWidget::onClickedGBListType(bool)
{
  if (!job)
    return;
  // Both values are written whichever control was clicked. A list type other than parts was loaded
  // as Values, so ticking the attribute box then stores values.
  job->SetListType(rdbValues->isChecked() ? QStringLiteral("values") : QStringLiteral("parts"));
  job->SetListAttribute(cbListAttributes->isChecked());
}

void BOMULPDetailWidget::onClikedOutputType(bool)
{
  if (!job)
    return;
  job->SetOutputFormat(rdbCSV->isChecked()    ? QStringLiteral("csv")
                       : rdbHTML->isChecked() ? QStringLiteral("html")
                                              : QStringLiteral("txt"));
  emit RequestParseFileName(job->GetFilenameFormat());
}

void BOMULPDetailWidget::on_leName_textEdited(QString NewName)
{
  if (job)
    job->SetName(NewName);
}

void BOMULPDetailWidget::OnFileNameChanged(QString newValue)
{
  if (!job)
    return;
  // Loading an output without a template shows an empty field; that must not add the key.
  if (job->GetFilenameFormat() != newValue)
    job->SetFilenameFormat(newValue);
  emit RequestParseFileName(newValue);
}

void BOMULPDetailWidget::on_btnExportFile_clicked(bool)
{
  emit RequestProcessJobDetails();
}

void BOMULPDetailWidget::FileNameResolutionSolved(QString FileNameSolved)
{
  // With a csv output bound, out/BOM_1 is shown as out/BOM_1.csv.
  leFilenameResolution->setText(FileNameSolved + QLatin1Char('.') + CurrentExtension());
}
