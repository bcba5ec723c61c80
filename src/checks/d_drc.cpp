#include "checks/d_drc.h"

#include "checks/designrules.h"
#include "dialogs/filedialog.h"
#include "directories.h"
#include "editor/drawwindow.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/o_drawin.h"
#include "model/o_pad.h"
#include "settings.h"
#include "UI/textwindow.h"

#include <QByteArray>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QResource>
#include <QSize>
#include <QStringList>
#include <QTabWidget>
#include <QVBoxLayout>

#include <map>

namespace DesignRulesDialog {

const QString ModifiedMark = QStringLiteral(" *");

// The bytes of the compiled-in drawings, kept for the program's life so that the
// records may point into them.
struct cPictureEntry {
  QByteArray bytes;
  RulePicture picture;
};

}  // namespace DesignRulesDialog

const RulePicture* GetRulePicture(const QString& key)
{
  using DesignRulesDialog::cPictureEntry;
  static std::map<QString, cPictureEntry> pictures;
  const auto found = pictures.find(key);
  if (found != pictures.end())
    return &found->second.picture;
  const QResource resource(QStringLiteral(":/designrules/") + key + QStringLiteral(".png"));
  if (!resource.isValid() || resource.size() <= 0)
    return nullptr;
  cPictureEntry& entry = pictures[key];
  entry.bytes = resource.compressionAlgorithm() == QResource::NoCompression
                    ? QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()), int(resource.size()))
                    : resource.uncompressedData();
  entry.picture = {entry.bytes.size(), reinterpret_cast<const unsigned char*>(entry.bytes.constData())};
  return &entry.picture;
}

// ---------------------------------------------------------------------------------
// cDesignRulesDialog

cDesignRulesDialog::cDesignRulesDialog(QWidget* parent, cDesignRules* rules, cDrawWindow* editorWindow,
                                       bool checkMode)
    : cDialog(parent, QString(), checkMode ? DialogNoOk : 0), rules(rules),
      referenceRules(std::make_unique<cDesignRules>(*rules)), editorWindow(editorWindow),
      checkMode(checkMode ? 1 : 0)
{
  UpdateTitle();
  tabWidget = new QTabWidget(this);
  GetContentLayout()->addWidget(tabWidget);
  new cDesignRulesPageFile(tabWidget, rules, editorWindow != nullptr);
  new cDesignRulesPageClearance(tabWidget, rules);
  new cDesignRulesPageDistance(tabWidget, rules);
  if (editorWindow) {
    if (checkMode) {
      QPushButton* check = AddButton(TR("Check"), QDialogButtonBox::AcceptRole);
      check->setDefault(true);
      check->setFocus();
      connect(check, &QPushButton::clicked, this, &cDialog::Ok);
      QPushButton* select = AddButton(TR("Select"), QDialogButtonBox::AcceptRole);
      connect(select, &QPushButton::clicked, this, &cDesignRulesDialog::SelectArea);
    }
    QPushButton* apply = AddButton(TR("Apply"), QDialogButtonBox::ApplyRole);
    connect(apply, &QPushButton::clicked, this, &cDesignRulesDialog::ApplyRules);
  }
  SetDialogName(QStringLiteral("DrcRules"), QSize(768, 576));
}

cDesignRulesDialog::~cDesignRulesDialog() = default;

bool cDesignRulesDialog::AcceptItems(bool apply)
{
  if (!cDialog::AcceptItems(apply) || !rules->CheckPlausibility())
    return false;
  UpdateModifiedMark();
  return true;
}

void cDesignRulesDialog::SelectArea()
{
  // Stays set when a field refuses, so that the Check that follows still selects.
  selectFlag = 1;
  accept();
}

void cDesignRulesDialog::ApplyRules()
{
  oDrawing* drawing = editorWindow ? editorWindow->GetDrawing() : nullptr;
  if (!drawing)
    return;
  drawing->BeginUndoStep(QStringLiteral("Design Rules"));
  if (AcceptItems(true))
    drawing->ChangeDesignRules(*rules, false);
  drawing->EndUndoStep();
}

void cDesignRulesDialog::Load()
{
  QString path;
  if (!AskFileName(path, TR("Load"), QStringLiteral("Directories.Dru"), GetDesignRulesDirectories(), QString(),
                   QStringLiteral(".dru"), afMustExist | afCheckExtension))
    return;
  cDesignRules loaded(editorWindow ? editorWindow->GetDrawing() : nullptr);
  if (mergeFlag)
    loaded = *rules;
  const QString previousName = loaded.GetName();
  // The reader may have changed some of the copy before it failed.
  if (!loaded.ReadDruFile(path))
    return;
  if (mergeFlag)
    loaded.SetName(previousName.endsWith(DesignRulesDialog::ModifiedMark) ? previousName
                                                                           : previousName + DesignRulesDialog::ModifiedMark);
  *rules = loaded;
  *referenceRules = *rules;
  UpdateTitle();
  RefreshItems();
}

void cDesignRulesDialog::CheckMergeFlag(int v)
{
  mergeFlag = v == Qt::Checked ? 1 : 0;
}

void cDesignRulesDialog::Save()
{
  if (!AcceptItems(true))
    return;
  QString path;
  if (AskFileName(path, TR("Save as"), QStringLiteral("Directories.Dru"), GetDesignRulesDirectories(),
                  GetRulesName() + QStringLiteral(".dru"), QStringLiteral(".dru"),
                  afCheckExtension | afShowDialog | afSave | afAskOverwrite)) {
    const QString previousName = rules->GetName();
    if (rules->WriteDruFile(path)) {
      *referenceRules = *rules;
      NotifyFileChanged(path);
    } else {
      // The writer names the rules after the file once it opened it; a file that was
      // not written leaves the name and its mark as they were.
      rules->SetName(previousName);
    }
  }
  UpdateTitle();
}

void cDesignRulesDialog::UpdateTitle()
{
  const QString prefix = checkMode ? QStringLiteral("DRC") : TR("Design Rules");
  setWindowTitle(prefix + QStringLiteral(" (") + rules->GetName() + QLatin1Char(')'));
}

void cDesignRulesDialog::UpdateModifiedMark()
{
  rules->SetName(GetRulesName());
  if (rules->Differs(*referenceRules))
    rules->SetName(rules->GetName() + DesignRulesDialog::ModifiedMark);
  UpdateTitle();
}

QString cDesignRulesDialog::GetRulesName() const
{
  const QString& name = rules->GetName();
  return name.endsWith(DesignRulesDialog::ModifiedMark) ? name.chopped(DesignRulesDialog::ModifiedMark.size()) : name;
}

bool ShowDesignRulesDialog(QWidget* parent, cDesignRules& rules, cDrawWindow* editorWindow, bool saveAsText)
{
  cDesignRules working(rules);
  cDesignRulesDialog dialog(parent, &working, editorWindow, false);
  if (saveAsText)
    dialog.SetOptionalButtonText(TR("Save as..."));
  if (!dialog.Execute(QPoint(-1, -1)))
    return false;
  rules = working;
  UpdateActiveWindow(ParameterDisplayAspect);
  return true;
}

// ---------------------------------------------------------------------------------
// cDesignRulesPage

cDesignRulesPage::cDesignRulesPage(QTabWidget* tabWidget, const QString& title, bool withPicture,
                                   bool withoutDescription)
    : title(title), contentWidget(new QWidget)
{
  tabIndex = tabWidget->addTab(this, title);
  auto* outer = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  outer->addLayout(row);
  if (withPicture) {
    pictureLabel = new QLabel;
    pictureLabel->setFixedSize(200, 200);
    pictureLabel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    pictureLabel->setLineWidth(2);
    pictureLabel->setAlignment(Qt::AlignCenter);
    QPalette look = pictureLabel->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
      look.setColor(group, pictureLabel->backgroundRole(), Qt::white);
    pictureLabel->setPalette(look);
    pictureLabel->setAutoFillBackground(true);
    row->addWidget(pictureLabel, 0, Qt::AlignTop);
  } else {
    row->addStrut(200);
  }
  auto* column = new QVBoxLayout;
  row->addLayout(column, 1);
  if (!withoutDescription)
    column->addStretch(1);
  column->addWidget(contentWidget);
  if (!withoutDescription) {
    column->addStretch(1);
    descriptionLabel = new QLabel;
    descriptionLabel->setWordWrap(true);
    outer->addWidget(descriptionLabel, 2);
    outer->addStretch(1000);
  }
  connect(tabWidget, &QTabWidget::currentChanged, this, &cDesignRulesPage::SetCurrent);
}

void cDesignRulesPage::ShowParameter(QWidget* field, const RulePicture* picture)
{
  if (pictureLabel && picture && picture != currentPicture) {
    currentPicture = picture;
    QPixmap pixmap;
    pixmap.loadFromData(picture->data, uint(picture->size), "PNG");
    SetPicture(pixmap);
  }
  focusedField = field;
}

void cDesignRulesPage::SetPicture(const QPixmap& pixmap)
{
  if (pictureLabel)
    pictureLabel->setPixmap(pixmap);
}

void cDesignRulesPage::SetCurrent(int Index)
{
  if (focusedField && Index == tabIndex)
    focusedField->setFocus(Qt::OtherFocusReason);
}

void cDesignRulesPage::SetDescription(const QString& text)
{
  if (descriptionLabel)
    descriptionLabel->setText(text);
}

bool NotifyParameterFocus(QWidget* field, const RulePicture* picture)
{
  for (QWidget* parent = field ? field->parentWidget() : nullptr; parent; parent = parent->parentWidget())
    if (auto* page = qobject_cast<cDesignRulesPage*>(parent)) {
      page->ShowParameter(field, picture);
      return true;
    }
  return false;
}

// ---------------------------------------------------------------------------------
// The fields

cDesignRulesUnitVal::cDesignRulesUnitVal(int* parameter, const RulePicture* picture, int minimum, int maximum)
    : cUnitEdit(parameter, minimum, maximum), picture(picture)
{
}

cDesignRulesUnitVal::cDesignRulesUnitVal(int value, const RulePicture* picture, int minimum, int maximum)
    : cUnitEdit(value, minimum, maximum), picture(picture)
{
}

void cDesignRulesUnitVal::focusInEvent(QFocusEvent* event)
{
  cUnitEdit::focusInEvent(event);
  NotifyParameterFocus(this, picture);
}

cDesignRulesReal::cDesignRulesReal(double* parameter, const RulePicture* picture, double minimum, double maximum)
    : cRealEdit(parameter, minimum, maximum), picture(picture)
{
}

void cDesignRulesReal::focusInEvent(QFocusEvent* event)
{
  cRealEdit::focusInEvent(event);
  NotifyParameterFocus(this, picture);
}

cDesignRulesPercent::cDesignRulesPercent(double* parameter, const RulePicture* picture, double minimum,
                                         double maximum)
    : cRealEdit(*parameter * 100, minimum * 100, maximum * 100), parameter(parameter), picture(picture)
{
}

void cDesignRulesPercent::StoreValue()
{
  cRealEdit::StoreValue();
  *parameter = GetValue() / 100;
}

void cDesignRulesPercent::Refresh()
{
  const QSignalBlocker blocker(this);
  SetValue(*parameter * 100);
}

void cDesignRulesPercent::focusInEvent(QFocusEvent* event)
{
  cRealEdit::focusInEvent(event);
  NotifyParameterFocus(this, picture);
}

cDesignRulesUchar::cDesignRulesUchar(uint8_t* parameter, const RulePicture* picture, int minimum, int maximum)
    : cIntEdit(*parameter, uint8_t(minimum), uint8_t(maximum)), parameter(parameter), picture(picture)
{
}

void cDesignRulesUchar::StoreValue()
{
  cIntEdit::StoreValue();
  *parameter = uint8_t(GetValue());
}

void cDesignRulesUchar::Refresh()
{
  const QSignalBlocker blocker(this);
  SetValue(*parameter);
}

void cDesignRulesUchar::focusInEvent(QFocusEvent* event)
{
  cIntEdit::focusInEvent(event);
  NotifyParameterFocus(this, picture);
}

cDesignRulesCheckBox::cDesignRulesCheckBox(bool* parameter, const RulePicture* picture, const QString& text)
    : cCheckBox(parameter, text), picture(picture)
{
  connect(this, &QAbstractButton::pressed, this, qOverload<>(&QWidget::setFocus));
}

void cDesignRulesCheckBox::focusInEvent(QFocusEvent* event)
{
  cCheckBox::focusInEvent(event);
  NotifyParameterFocus(this, picture);
}

cDesignRulesShapeComboBox::cDesignRulesShapeComboBox(int* parameter, const RulePicture* picture,
                                                     const QString& firstItem)
    : cComboBox(*parameter + 1, QStringList{firstItem, QString::fromLatin1(PadShapeNames[0]),
                                            QString::fromLatin1(PadShapeNames[1]),
                                            QString::fromLatin1(PadShapeNames[2])}),
      parameter(parameter), picture(picture)
{
}

void cDesignRulesShapeComboBox::StoreValue()
{
  cComboBox::StoreValue();
  *parameter = GetValue() - 1;
}

void cDesignRulesShapeComboBox::Refresh()
{
  if (*parameter + 1 >= count())
    return;
  const QSignalBlocker blocker(this);
  SetValue(*parameter + 1);
}

void cDesignRulesShapeComboBox::focusInEvent(QFocusEvent* event)
{
  cComboBox::focusInEvent(event);
  NotifyParameterFocus(this, picture);
}

// ---------------------------------------------------------------------------------
// The tabs

namespace DesignRulesDialog {

// A length field of a clearance or distance: never negative.
cDesignRulesUnitVal* DistanceField(int& parameter, const char* key)
{
  return new cDesignRulesUnitVal(&parameter, GetRulePicture(QString::fromLatin1(key)), 0, 2147483647);
}

QLabel* CentredLabel(const QString& text)
{
  auto* label = new QLabel(text);
  label->setAlignment(Qt::AlignCenter);
  return label;
}

}  // namespace DesignRulesDialog

cDesignRulesPageFile::cDesignRulesPageFile(QTabWidget* tabWidget, cDesignRules* rules, bool withEditorWindow)
    : rules(rules), descriptionLabel(new cLabel(&rules->GetDescription(), true))
{
  tabWidget->addTab(this, TR("File"));
  auto* box = new QVBoxLayout(this);
  descriptionLabel->setWordWrap(true);
  descriptionLabel->setOpenExternalLinks(true);
  box->addWidget(descriptionLabel);
  box->addStretch();
  auto* editRow = new QHBoxLayout;
  editRow->addStretch();
  auto* edit = new QPushButton(TR("Edit Description..."));
  editRow->addWidget(edit);
  box->addLayout(editRow);
  connect(edit, &QPushButton::clicked, this, &cDesignRulesPageFile::Change);
  if (!withEditorWindow)
    return;
  box->addWidget(new QLabel(QStringLiteral("<hr>")));
  auto* fileRow = new QHBoxLayout;
  fileRow->addStretch();
  auto* merge = new QCheckBox(TR("merge into current settings"));
  auto* load = new QPushButton(TR("Load..."));
  auto* save = new QPushButton(TR("Save as..."));
  fileRow->addWidget(merge);
  fileRow->addWidget(load);
  fileRow->addWidget(save);
  box->addLayout(fileRow);
  if (auto* dialog = qobject_cast<cDesignRulesDialog*>(tabWidget->parentWidget())) {
    connect(merge, &QCheckBox::stateChanged, dialog, &cDesignRulesDialog::CheckMergeFlag);
    connect(load, &QPushButton::clicked, dialog, &cDesignRulesDialog::Load);
    connect(save, &QPushButton::clicked, dialog, &cDesignRulesDialog::Save);
  }
}

void cDesignRulesPageFile::Change()
{
  const QString title = TR("Description of Design Rules '%1'").arg(rules->GetName(), 0, QLatin1Char(' '));
  cHtmlEditor editor(this, title, rules->GetDescription(), true);
  if (editor.Execute(QPoint(-1, -1)) && editor.IsModified()) {
    rules->SetDescription(editor.GetText());
    descriptionLabel->Refresh();
  }
}

cDesignRulesPageClearance::cDesignRulesPageClearance(QTabWidget* tabWidget, cDesignRules* rules)
    : cDesignRulesPage(tabWidget, QStringLiteral("Clearance"), true, false)
{
  using namespace DesignRulesDialog;
  auto* grid = new QGridLayout(GetContentWidget());
  grid->setContentsMargins(0, 0, 0, 0);
  grid->addWidget(new QLabel(QStringLiteral("<b>Different&nbsp;Signals</b>")), 0, 1, 1, 3,
                  Qt::AlignHCenter | Qt::AlignTop);
  // The matrix is triangular: each column's heading stands just above its first field.
  grid->addWidget(CentredLabel(QStringLiteral("Wire")), 1, 1);
  grid->addWidget(new QLabel(QStringLiteral("Wire")), 2, 0);
  cDesignRulesUnitVal* wireWire = DistanceField(rules->mdWireWire, "mdWireWire");
  grid->addWidget(wireWire, 2, 1);
  grid->addWidget(CentredLabel(QStringLiteral("Pad")), 2, 2);
  grid->addWidget(new QLabel(QStringLiteral("Pad")), 3, 0);
  grid->addWidget(DistanceField(rules->mdWirePad, "mdWirePad"), 3, 1);
  grid->addWidget(DistanceField(rules->mdPadPad, "mdPadPad"), 3, 2);
  grid->addWidget(CentredLabel(QStringLiteral("Via")), 3, 3);
  grid->addWidget(new QLabel(QStringLiteral("Via")), 4, 0);
  grid->addWidget(DistanceField(rules->mdWireVia, "mdWireVia"), 4, 1);
  grid->addWidget(DistanceField(rules->mdPadVia, "mdPadVia"), 4, 2);
  grid->addWidget(DistanceField(rules->mdViaVia, "mdViaVia"), 4, 3);
  grid->addWidget(new QLabel(QStringLiteral("<br><b>Same&nbsp;Signals</b>")), 5, 1, 1, 3, Qt::AlignCenter);
  grid->addWidget(CentredLabel(QStringLiteral("Smd")), 6, 1);
  grid->addWidget(CentredLabel(QStringLiteral("Pad")), 6, 2);
  grid->addWidget(CentredLabel(QStringLiteral("Via")), 6, 3);
  grid->addWidget(new QLabel(QStringLiteral("Smd")), 7, 0);
  grid->addWidget(DistanceField(rules->mdSmdSmd, "mdSmdSmd"), 7, 1);
  grid->addWidget(DistanceField(rules->mdSmdPad, "mdSmdPad"), 7, 2);
  grid->addWidget(DistanceField(rules->mdSmdVia, "mdSmdVia"), 7, 3);
  grid->setRowStretch(0, 1);
  grid->setRowStretch(5, 1);
  SetFocusedField(wireWire);
  SetDescription(
      TR("<hr><b>Minimum Clearance</b> between objects in signal layers.<p>The <b>Same Signals</b> check between "
         "<i>Smd</i> and <i>Via</i> does not apply to <i>Micro Vias</i>.<p>The <b>Same Signals</b> check does not "
         "apply if an <i>Smd</i> and <i>Smd/Pad</i> are in the same footprint.<p>Setting the values for the "
         "<b>Same Signals</b> checks to 0 disables the respective check."));
}

cDesignRulesPageDistance::cDesignRulesPageDistance(QTabWidget* tabWidget, cDesignRules* rules)
    : cDesignRulesPage(tabWidget, QStringLiteral("Distance"), true, false)
{
  using namespace DesignRulesDialog;
  auto* grid = new QGridLayout(GetContentWidget());
  grid->setContentsMargins(0, 0, 0, 0);
  grid->addWidget(new QLabel(QStringLiteral("Copper/Dimension")), 0, 0);
  cDesignRulesUnitVal* copperDimension = DistanceField(rules->mdCopperDimension, "mdCopperDimension");
  grid->addWidget(copperDimension, 0, 1);
  grid->addWidget(new QLabel, 1, 0);
  grid->addWidget(new QLabel(QStringLiteral("Drill/Hole")), 2, 0);
  grid->addWidget(DistanceField(rules->mdDrill, "mdDrill"), 2, 1);
  SetFocusedField(copperDimension);
  SetDescription(
      TR("<hr><b>Minimum Distance</b> between objects in signal layers (pads, smds and any copper connected to "
         "them) and the board dimensions, and between drill holes.<p>Setting the value for the "
         "<b>Copper/Dimension</b> check to 0 disables that check."));
}
