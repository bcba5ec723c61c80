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
#include <QSizePolicy>
#include <QSpacerItem>
#include <QResource>
#include <QSize>
#include <QStringList>
#include <QTabWidget>
#include <QVBoxLayout>

#include <limits>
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
  new cDesignRulesPageSizes(tabWidget, rules);
  new cDesignRulesPageRestring(tabWidget, rules);
  new cDesignRulesPageShapes(tabWidget, rules);
  new cDesignRulesPageSupply(tabWidget, rules);
  new cDesignRulesPageMasks(tabWidget, rules);
  new cDesignRulesPageMisc(tabWidget, rules);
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

const RulePicture* Picture(const char* key)
{
  return GetRulePicture(QString::fromLatin1(key));
}

// A length field with the drawing of another key (a row's fields share one).
cDesignRulesUnitVal* LengthField(int& parameter, const char* pictureKey)
{
  return new cDesignRulesUnitVal(&parameter, Picture(pictureKey), 0, 2147483647);
}

// A fraction typed in percent; it may grow to any size that still fits times 101.
cDesignRulesPercent* PercentField(double& parameter, const char* pictureKey)
{
  return new cDesignRulesPercent(&parameter, Picture(pictureKey), 0, std::numeric_limits<double>::max() / 101);
}

QGridLayout* ContentGrid(cDesignRulesPage* page)
{
  auto* grid = new QGridLayout(page->GetContentWidget());
  grid->setContentsMargins(0, 0, 0, 0);
  return grid;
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

cDesignRulesPageSizes::cDesignRulesPageSizes(QTabWidget* tabWidget, cDesignRules* rules)
    : cDesignRulesPage(tabWidget, QStringLiteral("Sizes"), true, false)
{
  using namespace DesignRulesDialog;
  QGridLayout* grid = ContentGrid(this);
  grid->addWidget(new QLabel(QStringLiteral("Minimum Width")), 0, 0);
  cDesignRulesUnitVal* width = LengthField(rules->msWidth, "msWidth");
  grid->addWidget(width, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("Minimum Drill")), 1, 0);
  grid->addWidget(LengthField(rules->msDrill, "msDrill"), 1, 1);
  grid->addWidget(new QLabel(QStringLiteral("Min. Micro Via")), 2, 0);
  grid->addWidget(LengthField(rules->msMicroVia, "msMicroVia"), 2, 1);
  grid->addWidget(new QLabel(QStringLiteral("Min. Blind Via Ratio")), 3, 0);
  grid->addWidget(new cDesignRulesReal(&rules->msBlindViaRatio, Picture("msBlindViaRatio"), 0,
                                       std::numeric_limits<double>::max()),
                  3, 1);
  SetFocusedField(width);
  SetDescription(
      TR("<hr><b>Minimum Sizes</b> of objects in signal layers and of drill holes.<p><b>Minimum Width</b> and "
         "<b>Minimum Drill</b> may be overwritten by larger values in the net classes for specific signals.<p>"
         "<b>Min. Micro Via</b> applies to blind vias that are exactly one layer deep. Typical values are in the "
         "range 50..100 micron. The value has to be smaller than <b>Minimum Drill</b>, otherwise (as with the "
         "default of 9.99mm) no micro vias are defined.<p><b>Min. Blind Via Ratio</b> defines the minimum drill "
         "diameter <i>d</i> a blind via must have if it goes through a layer of thickness <i>t</i>. Manufacturers "
         "usually give this as an aspect ratio in the form 1:0.5, where 0.5 is the value to enter here."));
}

cDesignRulesPageRestring::cDesignRulesPageRestring(QTabWidget* tabWidget, cDesignRules* rules)
    : cDesignRulesPage(tabWidget, QStringLiteral("Annular Ring"), true, false)
{
  using namespace DesignRulesDialog;
  QGridLayout* grid = ContentGrid(this);
  grid->addWidget(CentredLabel(QStringLiteral("Min")), 0, 2, Qt::AlignHCenter);
  grid->addWidget(CentredLabel(QStringLiteral("%")), 0, 3, Qt::AlignHCenter);
  grid->addWidget(CentredLabel(QStringLiteral("Max")), 0, 4, Qt::AlignHCenter);
  grid->addWidget(CentredLabel(QStringLiteral("Diameter")), 0, 5, Qt::AlignHCenter);
  // The three fields of a row share the row's drawing.
  const auto ring = [grid](int row, int& minimum, double& fraction, int& maximum, const char* pictureKey) {
    cDesignRulesUnitVal* first = LengthField(minimum, pictureKey);
    grid->addWidget(first, row, 2);
    grid->addWidget(PercentField(fraction, pictureKey), row, 3);
    grid->addWidget(LengthField(maximum, pictureKey), row, 4);
    return first;
  };
  const auto spacer = [grid](int row) {
    grid->addItem(new QSpacerItem(0, 10, QSizePolicy::Minimum, QSizePolicy::Minimum), row, 0);
  };
  grid->addWidget(new QLabel(QStringLiteral("<b>Pads</b>")), 1, 0);
  grid->addWidget(new QLabel(QStringLiteral("Top")), 1, 1);
  cDesignRulesUnitVal* padTop = ring(1, rules->rlMinPadTop, rules->rvPadTop, rules->rlMaxPadTop, "rvPadTop");
  grid->addWidget(new QLabel(QStringLiteral("Inner")), 2, 1);
  ring(2, rules->rlMinPadInner, rules->rvPadInner, rules->rlMaxPadInner, "rvPadInner");
  grid->addWidget(new cCheckBoxBit<unsigned char>(&rules->useDiameter, 0x02, QString()), 2, 5, Qt::AlignCenter);
  grid->addWidget(new QLabel(QStringLiteral("Bottom")), 3, 1);
  ring(3, rules->rlMinPadBottom, rules->rvPadBottom, rules->rlMaxPadBottom, "rvPadBottom");
  spacer(5);
  grid->addWidget(new QLabel(QStringLiteral("<b>Vias</b>")), 6, 0);
  grid->addWidget(new QLabel(QStringLiteral("Outer")), 6, 1);
  ring(6, rules->rlMinViaOuter, rules->rvViaOuter, rules->rlMaxViaOuter, "rvViaOuter");
  grid->addWidget(new QLabel(QStringLiteral("Inner")), 7, 1);
  ring(7, rules->rlMinViaInner, rules->rvViaInner, rules->rlMaxViaInner, "rvViaInner");
  grid->addWidget(new cCheckBoxBit<unsigned char>(&rules->useDiameter, 0x10, QString()), 7, 5, Qt::AlignCenter);
  spacer(8);
  grid->addWidget(new QLabel(QStringLiteral("<b>Micro&nbsp;Vias</b>")), 9, 0);
  grid->addWidget(new QLabel(QStringLiteral("Outer")), 9, 1);
  ring(9, rules->rlMinMicroViaOuter, rules->rvMicroViaOuter, rules->rlMaxMicroViaOuter, "rvMicroViaOuter");
  grid->addWidget(new QLabel(QStringLiteral("Inner")), 10, 1);
  ring(10, rules->rlMinMicroViaInner, rules->rvMicroViaInner, rules->rlMaxMicroViaInner, "rvMicroViaInner");
  SetFocusedField(padTop);
  SetDescription(
      TR("<hr><b>Annular Rings</b> for pads and vias are defined in percent of the drill diameter (limited by "
         "<b>Min</b> and <b>Max</b>).<p>If the diameter of an actual pad or via results in a larger annular ring, "
         "that value will be used in the outer layers.<p>If the <b>Diameter</b> option is checked, the actual pad "
         "or via diameter will be taken into account in the inner layers, too.<p><b>Micro Vias</b> are blind vias "
         "that are exactly one layer deep and have a drill diameter that is smaller than the <b>Minimum Drill</b> "
         "value defined in the Sizes page (which may be overwritten by a larger drill value in the net classes)."));
}

cDesignRulesPageShapes::cDesignRulesPageShapes(QTabWidget* tabWidget, cDesignRules* rules)
    : cDesignRulesPage(tabWidget, QStringLiteral("Shapes"), true, false)
{
  using namespace DesignRulesDialog;
  QGridLayout* grid = ContentGrid(this);
  grid->addWidget(new QLabel(QStringLiteral("<b>Smds</b>")), 0, 0);
  grid->addWidget(CentredLabel(QStringLiteral("Min")), 0, 2, Qt::AlignHCenter);
  grid->addWidget(CentredLabel(QStringLiteral("%")), 0, 3, Qt::AlignHCenter);
  grid->addWidget(CentredLabel(QStringLiteral("Max")), 0, 4, Qt::AlignHCenter);
  grid->addWidget(new QLabel(QStringLiteral("Roundness")), 1, 1);
  cDesignRulesUnitVal* minRoundness = LengthField(rules->srMinRoundness, "srRoundness");
  grid->addWidget(minRoundness, 1, 2);
  grid->addWidget(new cDesignRulesPercent(&rules->srRoundness, Picture("srRoundness"), 0, 1), 1, 3);
  grid->addWidget(LengthField(rules->srMaxRoundness, "srRoundness"), 1, 4);
  grid->addWidget(new QLabel, 2, 0);
  grid->addWidget(new QLabel(QStringLiteral("<b>Pads</b>")), 3, 0);
  grid->addWidget(CentredLabel(QStringLiteral("Shape")), 3, 3, Qt::AlignHCenter);
  grid->addWidget(new QLabel(QStringLiteral("Top")), 4, 1);
  grid->addWidget(new cDesignRulesShapeComboBox(&rules->psTop, Picture("psTop"), QStringLiteral("As in library")), 4,
                  2, 1, 3);
  grid->addWidget(new QLabel(QStringLiteral("Bottom")), 5, 1);
  grid->addWidget(
      new cDesignRulesShapeComboBox(&rules->psBottom, Picture("psBottom"), QStringLiteral("As in library")), 5, 2, 1,
      3);
  grid->addWidget(new QLabel(QStringLiteral("First")), 6, 1);
  grid->addWidget(new cDesignRulesShapeComboBox(&rules->psFirst, Picture("psFirst"), QStringLiteral("Not special")),
                  6, 2, 1, 3);
  grid->addWidget(CentredLabel(QStringLiteral("Long")), 7, 2, Qt::AlignHCenter);
  grid->addWidget(CentredLabel(QStringLiteral("Offset")), 7, 3, Qt::AlignHCenter);
  grid->addWidget(new QLabel(QStringLiteral("Elongation %")), 8, 1);
  grid->addWidget(new cDesignRulesUchar(&rules->psElongationLong, Picture("psElongationLong"), 0, 200), 8, 2);
  grid->addWidget(new cDesignRulesUchar(&rules->psElongationOffset, Picture("psElongationOffset"), 0, 200), 8, 3);
  SetFocusedField(minRoundness);
  SetDescription(TR("<hr><b>Shapes</b> of pads and smds."));
}

cDesignRulesPageSupply::cDesignRulesPageSupply(QTabWidget* tabWidget, cDesignRules* rules)
    : cDesignRulesPage(tabWidget, QStringLiteral("Supply"), true, false)
{
  using namespace DesignRulesDialog;
  QGridLayout* grid = ContentGrid(this);
  grid->addWidget(new QLabel(QStringLiteral("Thermal isolation")), 0, 0);
  cDesignRulesUnitVal* isolation = LengthField(rules->slThermalIsolate, "slThermalIsolate");
  grid->addWidget(isolation, 0, 1);
  grid->addWidget(new QLabel, 1, 0);
  grid->setRowStretch(1, 1);
  grid->addWidget(new cDesignRulesCheckBox(&rules->slThermalsForVias, Picture("slThermalIsolate"),
                                           QStringLiteral("Generate thermals for vias")),
                  2, 0, 1, 4);
  SetFocusedField(isolation);
  SetDescription(TR("<hr>The <b>Thermal isolation</b> parameter is used when subtracting pad shapes from signal "
                    "polygons.<p>If <b>Generate thermals for vias</b> is checked, vias will be connected to signal "
                    "polygons via thermals."));
}

cDesignRulesPageMasks::cDesignRulesPageMasks(QTabWidget* tabWidget, cDesignRules* rules)
    : cDesignRulesPage(tabWidget, QStringLiteral("Masks"), true, false)
{
  using namespace DesignRulesDialog;
  QGridLayout* grid = ContentGrid(this);
  grid->addWidget(CentredLabel(QStringLiteral("Min")), 0, 1, Qt::AlignHCenter);
  grid->addWidget(CentredLabel(QStringLiteral("%")), 0, 2, Qt::AlignHCenter);
  grid->addWidget(CentredLabel(QStringLiteral("Max")), 0, 3, Qt::AlignHCenter);
  grid->addWidget(new QLabel(QStringLiteral("Stop")), 1, 0);
  cDesignRulesUnitVal* minStop = LengthField(rules->mlMinStopFrame, "mvStopFrame");
  grid->addWidget(minStop, 1, 1);
  grid->addWidget(PercentField(rules->mvStopFrame, "mvStopFrame"), 1, 2);
  grid->addWidget(LengthField(rules->mlMaxStopFrame, "mvStopFrame"), 1, 3);
  grid->addWidget(new QLabel(QStringLiteral("Cream")), 2, 0);
  grid->addWidget(LengthField(rules->mlMinCreamFrame, "mvCreamFrame"), 2, 1);
  grid->addWidget(PercentField(rules->mvCreamFrame, "mvCreamFrame"), 2, 2);
  grid->addWidget(LengthField(rules->mlMaxCreamFrame, "mvCreamFrame"), 2, 3);
  grid->addWidget(new QLabel, 3, 0);
  grid->addWidget(new QLabel(QStringLiteral("Limit")), 4, 0);
  grid->addWidget(LengthField(rules->mlViaStopLimit, "mlViaStopLimit"), 4, 1);
  SetFocusedField(minStop);
  SetDescription(
      TR("<hr><b>Mask</b> values are defined in percent of the smaller dimension of smds, pads and vias (limited by "
         "<b>Min</b> and <b>Max</b>).<p><b>Stop</b> masks are generated for smds, pads and those vias that have a "
         "drill diameter that exceeds <b>Limit</b>.<p><b>Cream</b> masks are generated for smds only."));
}

cDesignRulesPageMisc::cDesignRulesPageMisc(QTabWidget* tabWidget, cDesignRules* rules)
    : cDesignRulesPage(tabWidget, QStringLiteral("Misc"), false, false)
{
  auto* box = new QVBoxLayout(GetContentWidget());
  box->setContentsMargins(0, 0, 0, 0);
  box->addWidget(new cCheckBox(&rules->checkFont, TR("Check font")));
  box->addWidget(new cCheckBox(&rules->checkAngle, TR("Check angle")));
  box->addWidget(new cCheckBox(&rules->checkRestrict, TR("Check restrict")));
  box->addWidget(new cCheckBox(&rules->checkStop, TR("Check stop mask")));
  box->addWidget(new cCheckBox(&rules->checkValues, TR("Check values layers")));
  box->addWidget(new cCheckBox(&rules->checkNames, TR("Check names layers")));
  box->addWidget(new cCheckBox(&rules->checkWireStubs, TR("Check for wire stubs")));
  box->addWidget(new cCheckBox(&rules->checkPolygonWidth, TR("Check width of polygons")));
  box->addWidget(new QLabel, 1);
  auto* pairs = new QGridLayout;
  box->addLayout(pairs);
  pairs->addWidget(new QLabel(TR("Max. length difference in differential pairs")), 0, 0);
  auto* lengthDifference = new cUnitEdit(&rules->dpMaxLengthDifference, 0, 2147483647);
  pairs->addWidget(lengthDifference, 0, 1);
  pairs->addWidget(new QLabel(TR("Gap factor for meanders in differential pairs")), 1, 0);
  pairs->addWidget(new cRealEdit(&rules->dpGapFactor, 1.0, 20.0), 1, 1);
  SetFocusedField(lengthDifference);
  SetDescription(TR("The <b>Gap factor</b> is multiplied with the clearance used in the differential pair and "
                    "determines the distance between the loops of the meander."));
}
