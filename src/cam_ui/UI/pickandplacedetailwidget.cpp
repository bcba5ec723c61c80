/*
 * Builds the form of one pick-and-place output and keeps it in step with the bound item. Refresh
 * loads the item into the widgets, and the slots write the user's edits back into it. A new
 * template or file type also sends RequestParseFileName; the answer is expected in
 * FileNameResolutionSolved, which fills the two read-only name fields. The slots that write do
 * nothing without an item, and ClearJob relies on that when it empties the fields.
 */
#include "cam_ui/UI/pickandplacedetailwidget.h"

#include "cam_ui/UI/detailpaneform.h"
#include "cam_ui/UI/outputpanedefaults.h"
#include "cam_ui/UI/treewidgetitem/detail/twipickandplacejobdetail.h"
#include "kelvoassert.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace PickAndPlacePane {
// Serves both as the widget's object name and as the translation context of its texts.
constexpr const char* formName = "PickAndPlaceDetailWidget";
// Fixed, as the pane has always shown it; the other panes build theirs from the shared list.
constexpr const char* filenameToolTip =
    "<html><head / ><body><p><span style = \" font-weight:600;\">Filename</span></p><p>"
    "Enter a filename for the selected Pick and Place.</p><p>"
    "This field supports the following placeholders : </p>%N: The name of the board file<br/>"
    "%NAME: The value of the name field<br/>"
    "%ASSEMBLYPREFIX: The prefix as specified in the assembly output section<br/>"
    "%BOARDSIDE: Front/Back side<br/>"
    "%DATE and %DATEUTC: The current date formatted as yyyymmdd(local / UTC)<br/>"
    "%TIME and %TIMEUTC: The current time formatted as hhmmss(local / UTC)</p></body></html>";

QString FormText(const char* text)
{
  return Translate(formName, text);
}

using CamDetailPaneForm::Named;

// A labelled line edit in its own row.
QLineEdit* AddRow(QBoxLayout* parent, QWidget* pane, const char* layoutName, const char* labelName,
                  const char* text, const char* lineName)
{
  // The label and the field get the pane as parent at once, because the row belongs to no widget
  // until it is added to the parent layout.
  auto* row = Named(new QHBoxLayout, layoutName);
  row->addWidget(Named(new QLabel(FormText(text), pane), labelName));
  QLineEdit* line = Named(new QLineEdit(pane), lineName);
  row->addWidget(line);
  parent->addLayout(row);
  return line;
}
}  // namespace PickAndPlacePane

PickAndPlaceDetailWidget::PickAndPlaceDetailWidget(QWidget* parent) : QWidget(parent)
{
  using namespace PickAndPlacePane;
  setObjectName(QLatin1String(formName));
  resize(772, 465);
  setWindowTitle(FormText("Form"));
  auto* outer = Named(new QVBoxLayout(this), "verticalLayout_3");

  auto* nameRow = Named(new QHBoxLayout, "horizontalLayout_2");
  nameRow->setSpacing(4);
  nameRow->addWidget(Named(new QLabel(FormText("Name"), this), "lblName"));
  leName = Named(new QLineEdit(this), "leName");
  nameRow->addWidget(leName);
  outer->addLayout(nameRow);

  auto* gbOutput = Named(new QGroupBox(FormText("Ouput Type"), this), "gbOutput");
  auto* typeColumn = Named(new QVBoxLayout(gbOutput), "verticalLayout_2");
  rdbCSV = Named(new QRadioButton(FormText("CSV"), gbOutput), "rdbCSV");
  rdbText = Named(new QRadioButton(FormText("Text"), gbOutput), "rdbText");
  typeColumn->addWidget(rdbCSV);
  typeColumn->addWidget(rdbText);
  outer->addWidget(gbOutput);

  auto* fileRows = Named(new QVBoxLayout, "verticalLayout_4");
  // -1 keeps the style's margin on that side.
  fileRows->setContentsMargins(-1, 0, -1, 4);
  leFilename = AddRow(fileRows, this, "horizontalLayout_5", "label_2", "Filename Format", "leFilename");
  leFrontFilename = AddRow(fileRows, this, "horizontalLayout_3", "label", "Front Filename", "leFrontFilename");
  leBackFilename = AddRow(fileRows, this, "horizontalLayout_7", "label_3", "Back Filename ", "leBackFilename");
  leFrontFilename->setReadOnly(true);
  leBackFilename->setReadOnly(true);
  // Rows are addressed by the order of the AddRow calls above: 0 is the template, 2 the back file
  // name. Another row put before them would shift these margins to the wrong one.
  fileRows->itemAt(0)->layout()->setContentsMargins(-1, 0, -1, 0);
  fileRows->itemAt(2)->layout()->setContentsMargins(-1, -1, -1, 0);
  outer->addLayout(fileRows);
  outer->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

  auto* buttonRow = Named(new QHBoxLayout, "horizontalLayout");
  buttonRow->setContentsMargins(0, -1, -1, -1);
  buttonRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
  btnExportFile = Named(new QPushButton(FormText("Export File"), this), "btnExportFile");
  buttonRow->addWidget(btnExportFile);
  outer->addLayout(buttonRow);

  // The temporary byte array lives until the end of the full statement, so the pointer stays valid
  // during the call to Translate.
  rdbCSV->setToolTip(Translate(formName, CamOutputPaneDefaults::CsvToolTip().toLatin1().constData()));
  rdbText->setToolTip(Translate(formName, CamOutputPaneDefaults::TabSeparatedToolTip().toLatin1().constData()));
  leFilename->setToolTip(QString::fromLatin1(PickAndPlacePane::filenameToolTip));

  // Connects on_btnExportFile_clicked and on_leName_textEdited by object name, so it has to run
  // after the children exist and carry their names. Renaming one of these widgets or slots
  // silently breaks its connection.
  QMetaObject::connectSlotsByName(this);
  // A click reports only the user's choice; setChecked in Refresh does not emit it, so loading an
  // item never writes its format back.
  for (QRadioButton* button : {rdbCSV, rdbText})
    connect(button, &QRadioButton::clicked, this, &PickAndPlaceDetailWidget::onClikedOutputType);
  // Unlike textEdited, textChanged also fires on setText and clear, so the slot has to cope with
  // changes made by Refresh and ClearJob.
  connect(leFilename, &QLineEdit::textChanged, this, &PickAndPlaceDetailWidget::OnFileNameChanged);
}

// The new output starts as "txt", for which Refresh checks the Text button. "%BOARDSIDE" in the
// template is what makes the front and back names differ.
QString PickAndPlaceDetailWidget::DefaultJobJson()
{
  return QStringLiteral("{\"name\" : \"Pick and Place\",\"type\" : \"pick_and_place\",\"output_format\" : "
                        "\"txt\",\"filename_format\" : \"%ASSEMBLYPREFIX/PnP_%N_%BOARDSIDE\"}");
}

// The pane keeps a plain pointer and does not own the item, so it must be detached before the item
// is deleted. A null item leaves the old texts in the fields; ClearJob empties them.
void PickAndPlaceDetailWidget::SetJobItem(TWIPickAndPlaceJobDetail* item)
{
  job = item;
  Refresh();
}

// The cast also gives null for a null item. The fields keep the previous texts until LoadFromJob
// or ClearJob is called.
void PickAndPlaceDetailWidget::SetJob(Job* item)
{
  job = dynamic_cast<TWIPickAndPlaceJobDetail*>(item);
}

void PickAndPlaceDetailWidget::Refresh()
{
  if (!job)
    return;
  // The comparison ignores case. A format other than "txt" or "csv" leaves the buttons as they
  // were.
  const QString format = job->GetOutputFormat().toLower();
  if (format == QLatin1String("txt"))
    rdbText->setChecked(true);
  else if (format == QLatin1String("csv"))
    rdbCSV->setChecked(true);
  leName->setText(job->GetName());
  leFilename->setText(job->GetFilenameFormat());
  // Needed although setText may already have sent a request through OnFileNameChanged: an item
  // with the same template as the last one changes no text and so emits no textChanged, yet its
  // format may differ.
  emit RequestParseFileName(job->GetFilenameFormat());
}

void PickAndPlaceDetailWidget::ClearJob()
{
  // Must come before the loop: clearing leFilename calls OnFileNameChanged, which would otherwise
  // write an empty template into the item.
  job = nullptr;
  for (QLineEdit* line : {leName, leFilename, leFrontFilename, leBackFilename})
    line->clear();
}

void PickAndPlaceDetailWidget::OnFileNameChanged(QString newValue)
{
  if (!job)
    return;
  // Loading an output without a template shows an empty field; that must not add the key.
  if (job->GetFilenameFormat() != newValue)
    job->SetFilenameFormat(newValue);
  emit RequestParseFileName(newValue);
}

void PickAndPlaceDetailWidget::onClikedOutputType(bool)
{
  if (!job)
    return;
  // Both buttons lead here, so the state of rdbCSV decides and not the sender. The format is
  // stored before the request because FileNameResolutionSolved takes the extension from the item.
  job->SetOutputFormat(rdbCSV->isChecked() ? QStringLiteral("csv") : QStringLiteral("txt"));
  emit RequestParseFileName(job->GetFilenameFormat());
}

void PickAndPlaceDetailWidget::on_btnExportFile_clicked()
{
  // The signal names no output; GetJob tells a receiver which one is bound.
  emit RequestProcessJobDetails();
}

void PickAndPlaceDetailWidget::on_leName_textEdited(QString NewName)
{
  if (job)
    job->SetName(NewName);
}

void PickAndPlaceDetailWidget::FileNameResolutionSolved(QString FileNameSolved)
{
  // Without an item the extension is ".txt", as for each format but "csv".
  const bool csv = job && job->GetOutputFormat().toLower() == QLatin1String("csv");
  const QString base = FileNameSolved + (csv ? QStringLiteral(".csv") : QStringLiteral(".txt"));
  // The replacement works on a copy, since replace changes the string itself and the back name
  // still needs the placeholder. With "csv", "PnP_main_%BOARDSIDE" becomes "PnP_main_front.csv"
  // here and "PnP_main_back.csv" below. A template without the placeholder gives the same name
  // twice.
  leFrontFilename->setText(QString(base).replace(QLatin1String("%BOARDSIDE"), QLatin1String("front")));
  leBackFilename->setText(QString(base).replace(QLatin1String("%BOARDSIDE"), QLatin1String("back")));
}
