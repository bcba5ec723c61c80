/*
 * Shows which files will be published and which are in the cloud already. The upper half keeps
 * Next disabled while manufacturing files are wanted but no valid CAM job is chosen; the name in
 * camFileLabel is the record of that choice. The lower half is a table that PublishLineageUpdated
 * rebuilds from the board and schematic models whenever the publish model reports new lineage data
 * or a failure. RefreshLineage starts such an update, and the results also set the web, location
 * and close buttons.
 */
#include "synchalcyn_ui/publishmainpage.h"

#include "files.h"
#include "kelvoassert.h"
#include "synchalcyn_ui/kilnornode.h"
#include "messages.h"
#include "synchalcyn_ui/o_halcynteammodel.h"
#include "output/jsonloader.h"
#include "dialogs/filedialog.h"
#include "synchalcyn_ui/publishwindow.h"

#include <QCheckBox>
#include <QDateTime>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

// ---- cFileInfoModel ----

int cFileInfoModel::rowCount(const QModelIndex& parent) const
{
  if (parent.isValid())
    return 0;
  // The table has at least three rows, so it keeps its shape with fewer files: with one file, rows
  // 1 and 2 are blank. Callers that need the number of files must use FileCount.
  return qMax(rows.size(), 3);
}

int cFileInfoModel::columnCount(const QModelIndex& parent) const
{
  if (parent.isValid())
    return 0;
  return headers.size();
}

QVariant cFileInfoModel::data(const QModelIndex& index, int role) const
{
  // Padding rows from rowCount have no entry behind them, so this bound must be checked before
  // rows is indexed.
  if (!index.isValid() || index.row() >= rows.size())
    return QVariant();
  if (role == Qt::TextAlignmentRole)
    return index.column() == 0 ? int(Qt::AlignLeft | Qt::AlignVCenter) : int(Qt::AlignCenter);
  if (role != Qt::DisplayRole)
    return QVariant();
  const FileInfoRow& row = rows[index.row()];
  switch (index.column()) {
  case 0:
    return row.file;
  case 1:
    return row.version;
  case 2:
    return row.lastEdited;
  case 3:
    return row.location;
  default:
    return QVariant();
  }
}

QVariant cFileInfoModel::headerData(int section, Qt::Orientation orientation, int role) const
{
  // The same texts would answer for the vertical header, which the page hides.
  Q_UNUSED(orientation);
  if (role == Qt::DisplayRole && section >= 0 && section < headers.size())
    return headers[section];
  return QVariant();
}

// ---- cPublishMainPageWidget ----

namespace PublishMainPageDetail {

QString CamExamplesFolder()
{
  return GetProgramFolder() + QStringLiteral("/examples/cam/examples");
}

} // namespace PublishMainPageDetail

cPublishMainPageWidget::cPublishMainPageWidget(oHalcynTeamModel* model, cPublishHalcynWindow* window)
  : QWidget(window), publishModel(model)
{
  auto* mainLayout = new QVBoxLayout(this);
  mainLayout->setObjectName(QStringLiteral("MainLayout"));

  // What is published.
  auto* choice = new QVBoxLayout;
  choice->setObjectName(QStringLiteral("StackedLayout"));
  auto* title = new QLabel(TR("<b>Select files</b>"), this);
  title->setObjectName(QStringLiteral("TitleLabel"));
  choice->addWidget(title);
  choice->addSpacing(10);
  choice->addStretch();
  auto* filesBox = new QGroupBox(TR("Select files to publish to Halcyn Team"), this);
  filesBox->setFixedHeight(120);
  auto* filesLayout = new QVBoxLayout(filesBox);
  auto* grid = new QGridLayout;
  // Checked and disabled, the box merely informs the user, who cannot clear it.
  designBox = new QCheckBox(TR("Include design files"), filesBox);
  // The design files always go.
  designBox->setChecked(true);
  designBox->setEnabled(false);
  designStatusLabel = new QLabel(filesBox);
  designStatusLabel->setObjectName(QStringLiteral("DESIGNFileLable"));
  manufacturingBox = new QCheckBox(TR("Include manufacturing files"), filesBox);
  camButton = new QPushButton(QStringLiteral("Select CAM job..."), filesBox);
  camButton->setEnabled(false);
  camButton->setMinimumSize(125, 25);
  grid->addWidget(designBox, 0, 0);
  grid->addWidget(new QLabel(filesBox), 0, 1);
  grid->addWidget(designStatusLabel, 0, 2);
  grid->addWidget(manufacturingBox, 2, 0);
  grid->addWidget(camButton, 2, 2, Qt::AlignLeft);
  filesLayout->addLayout(grid);
  camFileLabel = new QLabel(filesBox);
  filesLayout->addWidget(camFileLabel);
  choice->addWidget(filesBox);
  choice->addSpacing(10);
  choice->addStretch();
  mainLayout->addLayout(choice);

  // What is published already.
  auto* publishedBox = new QGroupBox(TR("Files in Halcyn Team"), this);
  publishedBox->setFixedHeight(280);
  auto* publishedLayout = new QVBoxLayout(publishedBox);
  infoLabel = new QLabel(TR("The files haven't been published to Halcyn Team.<br/>"), publishedBox);
  infoLabel->setObjectName(QStringLiteral("StdLabel"));
  publishedLayout->addWidget(infoLabel, 0, Qt::AlignTop);
  table = new QTableView(publishedBox);
  table->setAlternatingRowColors(true);
  table->setSelectionMode(QAbstractItemView::NoSelection);
  table->setFocusPolicy(Qt::NoFocus);
  table->hide();
  fileModel = new cFileInfoModel(this);
  fileModel->SetHeaders({TR("File"), TR("Version"), TR("Last Edited"), TR("Location")});
  table->setModel(fileModel);
  table->setColumnWidth(1, 60);
  table->setColumnWidth(2, 135);
  table->horizontalHeader()->setHighlightSections(false);
  table->horizontalHeader()->setStretchLastSection(true);
  table->verticalHeader()->hide();
  publishedLayout->addWidget(table);
  auto* webRow = new QHBoxLayout;
  webRow->addStretch();
  editLocationButton = new QPushButton(TR("Edit Location..."), publishedBox);
  editLocationButton->setMinimumWidth(100);
  viewOnWebButton = new QPushButton(TR("View on Web"), publishedBox);
  viewOnWebButton->setMinimumWidth(100);
  webRow->addWidget(editLocationButton);
  webRow->addWidget(viewOnWebButton);
  publishedLayout->addLayout(webRow);
  editLocationButton->setEnabled(model && !model->urn.isEmpty());
  viewOnWebButton->setEnabled(false);
  mainLayout->addWidget(publishedBox);
  if (model)
    model->RefreshPublishFolder();

  mainLayout->addStretch();

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  cancelButton = new QPushButton(TR("Cancel"), this);
  cancelButton->setAutoDefault(false);
  cancelButton->setMinimumWidth(75);
  nextButton = new QPushButton(TR("Next >"), this);
  nextButton->setDefault(true);
  nextButton->setMinimumWidth(75);
  buttons->addWidget(cancelButton);
  buttons->addWidget(nextButton);
  mainLayout->addLayout(buttons);
  // Once the board has been published there is nothing left to cancel, so the button is named for
  // closing. PublishLineageUpdated makes the same change when files turn up later.
  if (model && model->GetBoardModel()->GetPublishedItem())
    cancelButton->setText(TR("Close"));

  // Written with this-> because the constructor's parameter hides QWidget::window(), which gives
  // the top-level window to close.
  connect(cancelButton, &QPushButton::clicked, this, [this] { this->window()->close(); });
  connect(nextButton, &QPushButton::clicked, window, &cPublishHalcynWindow::NextFromMainPage);
  connect(editLocationButton, &QPushButton::clicked, window, &cPublishHalcynWindow::EditLocation);
  connect(viewOnWebButton, &QPushButton::clicked, this, &cPublishMainPageWidget::ButtonViewOnWebClicked);
  if (model) {
    connect(model, &oHalcynTeamModel::PublishLineageUpdated, this, &cPublishMainPageWidget::PublishLineageUpdated);
    // A failure rebuilds the table too, so that items whose lineage failed drop out of it.
    connect(model, &oHalcynTeamModel::PublishLineageError, this,
            [this](std::exception_ptr) { PublishLineageUpdated(); });
  }
  connect(manufacturingBox, &QCheckBox::stateChanged, this, [this](int) { ManufacturingChanged(); });
  connect(camButton, &QPushButton::clicked, this, [this] { ChooseCamJob(); });
}

// Asks for the lineage of both designs; a schematic model may be absent. Answers from the publish
// model arrive later, through the signals connected in the constructor.
void cPublishMainPageWidget::RefreshLineage()
{
  if (!publishModel)
    return;
  publishModel->RefreshPublishLineage();
  if (oHalcynTeamModel* schematic = publishModel->GetSchematicModel())
    schematic->RefreshPublishLineage();
}

bool cPublishMainPageWidget::IsDesignChecked() const
{
  return designBox->isChecked();
}

bool cPublishMainPageWidget::IsManufacturingChecked() const
{
  return manufacturingBox->isChecked();
}

// The location can be edited when the choice of files is complete, which an enabled Next button
// stands for, and something has been published. It must therefore run after Next has been updated,
// as both callers do.
void cPublishMainPageWidget::UpdateEditLocation()
{
  editLocationButton->setEnabled(nextButton->isEnabled() && publishModel && publishModel->GetPublishedItem());
}

void cPublishMainPageWidget::ManufacturingChanged()
{
  const bool withCam = manufacturingBox->isChecked();
  // Ticking the box with no job chosen disables Next, and clearing it enables Next again. A job
  // chosen earlier keeps its name in the label, so ticking the box once more leaves Next enabled.
  nextButton->setEnabled(!withCam || !camFileLabel->text().isEmpty());
  camButton->setEnabled(withCam);
  UpdateEditLocation();
}

void cPublishMainPageWidget::ChooseCamJob()
{
  const char* const context = "cPublishMainPageWidget";
  // Named as a folder, so that the dialog opens in it even where it does not exist
  // rather than proposing a file of that name in its parent.
  const QString file = AskOneFile(Translate(context, "Open File"), PublishMainPageDetail::CamExamplesFolder() + '/',
                                  Translate(context, "CAM (*.cam)"), false);
  // Cancelling the file dialog leaves an earlier choice and the buttons as they were.
  if (file.isEmpty())
    return;
  camFileLabel->setIndent(20);
  QFile job(file);
  cJsonLoader loader;
  // The job is loaded just to find out whether it can be read; the loader is dropped afterwards,
  // and the path and the name shown are what is kept.
  if (loader.LoadFile(job)) {
    camJobPath = file;
    camFileLabel->setText(GetFileNamePart(file));
    camFileLabel->setWordWrap(true);
    // With its horizontal hint ignored, a long file name wraps within the page instead of widening
    // it.
    camFileLabel->setSizePolicy(QSizePolicy::Ignored, camFileLabel->sizePolicy().verticalPolicy());
    nextButton->setEnabled(true);
  } else {
    // The emptied label makes ManufacturingChanged treat the job as not chosen, so toggling the
    // box does not enable Next again.
    camFileLabel->setText(QString());
    nextButton->setEnabled(false);
    ShowError(TR("This CAM job is invalid or includes a legacy CAM processor. Please select a different CAM file and "
                 "try again."));
  }
  UpdateEditLocation();
}

// Both pointers must be set, which PublishLineageUpdated checks before each call. Version 3 is
// shown as "v3".
FileInfoRow cPublishMainPageWidget::RowOf(const cKilnorWipItem* file, const cKilnorNode* folder) const
{
  FileInfoRow row;
  row.file = file->GetName();
  row.version = QStringLiteral("v%1").arg(file->GetVersionNumber());
  // Converted to local time before the date is taken, as the day can differ: 23:30 UTC is already
  // the next day at UTC+1. The date follows the system's short format.
  row.lastEdited = QLocale::system().toString(file->GetCreateTime().toLocalTime().date(), QLocale::ShortFormat);
  row.location = folder->GetDisplayName();
  return row;
}

// Rebuilds the table from nothing on each report, so repeated reports add no duplicates. Rows come
// in the order board, schematic, CAM job, and an item that is missing or whose lineage failed is
// left out. They share the publish model's folder as location, so without a folder the table stays
// empty.
void cPublishMainPageWidget::PublishLineageUpdated()
{
  if (!publishModel)
    return;
  // Both buttons are turned off first and come back only if at least one file is listed.
  viewOnWebButton->setEnabled(false);
  editLocationButton->setEnabled(false);
  table->setUpdatesEnabled(false);
  const cKilnorFolder* folder = publishModel->GetFolder();
  fileModel->ClearRows();
  const oHalcynTeamModel* board = publishModel->GetBoardModel();
  if (folder && board->GetPublishedItem() && !board->HasLineageFailed())
    fileModel->AddRow(RowOf(board->GetPublishedItem(), folder));
  const oHalcynTeamModel* schematic = publishModel->GetSchematicModel();
  if (folder && schematic && schematic->GetPublishedItem() && !schematic->HasLineageFailed())
    fileModel->AddRow(RowOf(schematic->GetPublishedItem(), folder));
  if (folder && board->GetCamItem() && !board->HasCamLineageFailed())
    fileModel->AddRow(RowOf(board->GetCamItem(), folder));
  table->setUpdatesEnabled(true);

  // FileCount is asked because rowCount never falls below three and could not show that the table
  // is empty.
  if (fileModel->FileCount() == 0) {
    infoLabel->setText(TR("The files haven't been published to Halcyn Team.<br/>"));
    table->hide();
  } else {
    infoLabel->setText(QString());
    table->show();
    editLocationButton->setEnabled(true);
    viewOnWebButton->setEnabled(true);
    cancelButton->setText(TR("Close"));
  }

  // Once shown, "Up to date" stays: a later answer that is not up to date leaves it.
  oHalcynTeamModel* schematicModel = publishModel->GetSchematicModel();
  // With a schematic, both statuses must be up to date; without one, that of the publish model
  // decides alone.
  if (publishModel->GetPublishStatus() == oHalcynTeamModel::PublishUpToDate &&
      (!schematicModel || schematicModel->GetPublishStatus() == oHalcynTeamModel::PublishUpToDate)) {
    designStatusLabel->setText(TR("Up to date"));
    designStatusLabel->setStyleSheet(QStringLiteral("color: green"));
  }
}

void cPublishMainPageWidget::ButtonViewOnWebClicked()
{
  // Without a recorded hub there is no page to open, so the click does nothing.
  if (publishModel && !publishModel->hubUrn.isEmpty())
    cPublishHalcynWindow::OpenOnWeb(publishModel->hubUrn, publishModel->folderUrn);
}
