/*
 * Shows and edits a board's design rules in a tabbed dialog whose fields point straight into one
 * set of rules and write to it when the dialog accepts its items. A second copy of the rules
 * serves as the reference for the mark that ends a modified name. A field that gets the focus
 * looks up the page around it, which then shows the drawing that belongs to the field. On the
 * layers page the setup text is the source: a change of it is parsed into the layer stack, from
 * which the tables, the picture and the thickness are made. The buttons and tables there change
 * the stack first and then write its text back, which runs through the same path and builds the
 * tables anew.
 */
#include "checks/d_drc.h"

#include "checks/designrules.h"
#include "controls/uiresources.h"
#include "dialogs/filedialog.h"
#include "directories.h"
#include "editor/drawwindow.h"
#include "geometry/units.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/o_drawin.h"
#include "model/o_pad.h"
#include "settings.h"
#include "UI/textwindow.h"

#include <QAbstractItemView>
#include <QBrush>
#include <QByteArray>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPainter>
#include <QPair>
#include <QPalette>
#include <QPen>
#include <QPoint>
#include <QPolygon>
#include <QPushButton>
#include <QRect>
#include <QSizePolicy>
#include <QSpacerItem>
#include <QResource>
#include <QSize>
#include <QStackedWidget>
#include <QStringList>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <limits>
#include <map>

namespace DesignRulesDialog {

// Ends the name of rules that differ from the reference copy. GetRulesName takes it off again, so
// file names and comparisons work with the bare name.
const QString ModifiedMark = QStringLiteral(" *");

// The bytes of the compiled-in drawings, kept for the program's life so that the
// records may point into them.
struct cPictureEntry {
  // Either a view of the resource's own memory or the unpacked data itself. The address in picture
  // holds just as long as this array is neither changed nor moved.
  QByteArray bytes;
  // Size and address of bytes, handed out by pointer to the fields.
  RulePicture picture;
};

}  // namespace DesignRulesDialog

// Loads a drawing at the first request for its key and returns the same address for that key from
// then on, which lets ShowParameter compare pointers instead of images. The key "mdDrill" stands
// for ":/designrules/mdDrill.png". A key without a usable resource gives null and is not
// remembered, so the next request looks it up again.
const RulePicture* GetRulePicture(const QString& key)
{
  using DesignRulesDialog::cPictureEntry;
  // A std::map leaves its nodes in place when others are added, so pointers returned earlier stay
  // good. A container that moves its elements would break them.
  static std::map<QString, cPictureEntry> pictures;
  const auto found = pictures.find(key);
  if (found != pictures.end())
    return &found->second.picture;
  const QResource resource(QStringLiteral(":/designrules/") + key + QStringLiteral(".png"));
  if (!resource.isValid() || resource.size() <= 0)
    return nullptr;
  cPictureEntry& entry = pictures[key];
  // An uncompressed resource can be used where it lies, without a copy. A compressed one has to be
  // unpacked, and the entry then owns the result.
  entry.bytes = resource.compressionAlgorithm() == QResource::NoCompression
                    ? QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()), int(resource.size()))
                    : resource.uncompressedData();
  // Taken after bytes has its final place in the map, since the address must be that of the stored
  // array.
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
  // The base class was given an empty title; this one depends on checkMode and rules, which the
  // initializer list has set by now.
  UpdateTitle();
  tabWidget = new QTabWidget(this);
  GetContentLayout()->addWidget(tabWidget);
  // Each page adds itself to the tab widget in its constructor, so the order of these lines is the
  // order of the tabs. The tab widget owns the pages, which is why no pointer is kept here.
  new cDesignRulesPageFile(tabWidget, rules, editorWindow != nullptr);
  new cDesignRulesPageLayers(tabWidget, rules);
  new cDesignRulesPageClearance(tabWidget, rules);
  new cDesignRulesPageDistance(tabWidget, rules);
  new cDesignRulesPageSizes(tabWidget, rules);
  new cDesignRulesPageRestring(tabWidget, rules);
  new cDesignRulesPageShapes(tabWidget, rules);
  new cDesignRulesPageSupply(tabWidget, rules);
  new cDesignRulesPageMasks(tabWidget, rules);
  new cDesignRulesPageMisc(tabWidget, rules);
  // Checking, selecting and applying need an editor window, so without one these buttons are left
  // out, in check mode too.
  if (editorWindow) {
    if (checkMode) {
      // The base dialog was made with DialogNoOk in this mode; this button, being the default one
      // and having the focus, runs the base's Ok in its place.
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

// The order matters: the base deals with the fields first, so that the plausibility check sees the
// values just entered. If either refuses, the result is false and the name keeps the mark it had.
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

// Hands the rules to the drawing without closing the dialog. The undo step is opened before the
// fields are accepted and closed on both outcomes, so the two calls stay paired when a field
// refuses. The reference copy is left alone here, so rules that were applied but not saved still
// count as modified.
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

// Reads into a separate object and takes it over after the whole file was read, so a cancelled or
// failed load leaves rules and fields as they were.
void cDesignRulesDialog::Load()
{
  QString path;
  if (!AskFileName(path, TR("Load"), QStringLiteral("Directories.Dru"), GetDesignRulesDirectories(), QString(),
                   QStringLiteral(".dru"), afMustExist | afCheckExtension))
    return;
  // What the file does not set keeps the value this object starts with: that of new rules, or that
  // of the current rules when merging.
  cDesignRules loaded(editorWindow ? editorWindow->GetDrawing() : nullptr);
  if (mergeFlag)
    loaded = *rules;
  // Kept before reading, since the reader may give the rules another name. It is used further down
  // when merging.
  const QString previousName = loaded.GetName();
  // The reader may have changed some of the copy before it failed.
  if (!loaded.ReadDruFile(path))
    return;
  // Merged rules are neither the old ones nor those of the file, so they go on under the old name
  // with the mark added once: "default" becomes "default *", and "default *" stays as it is.
  if (mergeFlag)
    loaded.SetName(previousName.endsWith(DesignRulesDialog::ModifiedMark) ? previousName
                                                                           : previousName + DesignRulesDialog::ModifiedMark);
  *rules = loaded;
  *referenceRules = *rules;
  // The object behind rules was assigned in place, so the addresses held by the fields are still
  // right and the fields just have to read their values again.
  UpdateTitle();
  RefreshItems();
}

// Takes a Qt::CheckState; a partly checked box counts as off. The flag has its effect at the next
// Load.
void cDesignRulesDialog::CheckMergeFlag(int v)
{
  mergeFlag = v == Qt::Checked ? 1 : 0;
}

// The file is written from rules, so the fields are stored there first. A refused value ends the
// matter before a file name is asked for.
void cDesignRulesDialog::Save()
{
  if (!AcceptItems(true))
    return;
  QString path;
  // The suggested name goes without the mark: rules called "default *" are offered as
  // "default.dru".
  if (AskFileName(path, TR("Save as"), QStringLiteral("Directories.Dru"), GetDesignRulesDirectories(),
                  GetRulesName() + QStringLiteral(".dru"), QStringLiteral(".dru"),
                  afCheckExtension | afShowDialog | afSave | afAskOverwrite)) {
    const QString previousName = rules->GetName();
    // Once written, the rules become the new reference, so later changes are measured against what
    // the file holds.
    if (rules->WriteDruFile(path)) {
      *referenceRules = *rules;
      NotifyFileChanged(path);
    } else {
      // The writer names the rules after the file once it opened it; a file that was
      // not written leaves the name and its mark as they were.
      rules->SetName(previousName);
    }
  }
  // Reached after success, failure and cancelling alike, because the writer or the restoring of
  // the name may have changed what the title shows.
  UpdateTitle();
}

// With check mode on and rules named "default *" the title reads "DRC (default *)".
void cDesignRulesDialog::UpdateTitle()
{
  const QString prefix = checkMode ? QStringLiteral("DRC") : TR("Design Rules");
  setWindowTitle(prefix + QStringLiteral(" (") + rules->GetName() + QLatin1Char(')'));
}

// The bare name is set first, so repeated calls do not pile up marks, and the mark goes away again
// once the values are back at those of the reference.
void cDesignRulesDialog::UpdateModifiedMark()
{
  rules->SetName(GetRulesName());
  if (rules->Differs(*referenceRules))
    rules->SetName(rules->GetName() + DesignRulesDialog::ModifiedMark);
  UpdateTitle();
}

// Takes off one mark at the end, two characters long, and returns a name without it unchanged.
QString cDesignRulesDialog::GetRulesName() const
{
  const QString& name = rules->GetName();
  return name.endsWith(DesignRulesDialog::ModifiedMark) ? name.chopped(DesignRulesDialog::ModifiedMark.size()) : name;
}

// Works on a copy and assigns it to rules once the dialog was accepted. False means that it was
// cancelled and that nothing was assigned here.
bool ShowDesignRulesDialog(QWidget* parent, cDesignRules& rules, cDrawWindow* editorWindow, bool saveAsText)
{
  cDesignRules working(rules);
  cDesignRulesDialog dialog(parent, &working, editorWindow, false);
  if (saveAsText)
    dialog.SetOptionalButtonText(TR("Save as..."));
  if (!dialog.Execute(QPoint(-1, -1)))
    return false;
  rules = working;
  // Comes after the assignment, so that an update of the window finds the new rules.
  UpdateActiveWindow(ParameterDisplayAspect);
  return true;
}

// ---------------------------------------------------------------------------------
// cDesignRulesPage

cDesignRulesPage::cDesignRulesPage(QTabWidget* tabWidget, const QString& title, bool withPicture,
                                   bool withoutDescription)
    : title(title), contentWidget(new QWidget)
{
  // SetCurrent compares this index with the tab that comes up. It is taken once, so the tabs must
  // keep their order afterwards.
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
    // Set for each colour group, as the background would otherwise change when the window loses
    // the focus or the page is disabled.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
      look.setColor(group, pictureLabel->backgroundRole(), Qt::white);
    pictureLabel->setPalette(look);
    pictureLabel->setAutoFillBackground(true);
    row->addWidget(pictureLabel, 0, Qt::AlignTop);
  } else {
    // Keeps the row at least 200 pixels high, the height the picture label would give it.
    row->addStrut(200);
  }
  auto* column = new QVBoxLayout;
  row->addLayout(column, 1);
  // On pages with a description the stretches above and below centre the fields; without one the
  // content gets the full height of the column.
  if (!withoutDescription)
    column->addStretch(1);
  column->addWidget(contentWidget);
  if (!withoutDescription) {
    column->addStretch(1);
    descriptionLabel = new QLabel;
    descriptionLabel->setWordWrap(true);
    outer->addWidget(descriptionLabel, 2);
    // At 1000 against 2 this stretch takes nearly all the spare height, which holds the
    // description close beneath the fields.
    outer->addStretch(1000);
  }
  // Every page hears of every tab change and sorts out by its index whether it is meant.
  connect(tabWidget, &QTabWidget::currentChanged, this, &cDesignRulesPage::SetCurrent);
}

// Called when a field gets the focus. A null picture leaves the last drawing in place.
// GetRulePicture gives one address per key, so equal pointers mean the same drawing, and moving
// between the fields of one row does not decode it again.
void cDesignRulesPage::ShowParameter(QWidget* field, const RulePicture* picture)
{
  if (pictureLabel && picture && picture != currentPicture) {
    currentPicture = picture;
    QPixmap pixmap;
    // The bytes stay in the picture cache; the pixmap holds the decoded image and does not need
    // them afterwards.
    pixmap.loadFromData(picture->data, uint(picture->size), "PNG");
    SetPicture(pixmap);
  }
  // Remembered for pages without a picture as well, since SetCurrent returns the focus to this
  // field.
  focusedField = field;
}

void cDesignRulesPage::SetPicture(const QPixmap& pixmap)
{
  if (pictureLabel)
    pictureLabel->setPixmap(pixmap);
}

// Puts the focus back on the field last used when this page comes up. Without the index check each
// page would try to take the focus at every change of tab.
void cDesignRulesPage::SetCurrent(int Index)
{
  if (focusedField && Index == tabIndex)
    focusedField->setFocus(Qt::OtherFocusReason);
}

// Does nothing on a page made without a description, as there is no label for the text.
void cDesignRulesPage::SetDescription(const QString& text)
{
  if (descriptionLabel)
    descriptionLabel->setText(text);
}

// Climbs from the field's parent to the nearest page around it, so a field may sit at any depth,
// such as an editor inside a table. False means that the field is null or stands on no such page.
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

// For a field bound to no parameter: it starts with a plain number, and whoever made it reads the
// result through GetValue.
cDesignRulesUnitVal::cDesignRulesUnitVal(int value, const RulePicture* picture, int minimum, int maximum)
    : cUnitEdit(value, minimum, maximum), picture(picture)
{
}

// The base class gets the event first for the edit's own focus handling; then the page is told
// which drawing to show. The other fields below do the same.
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

// The parameter is a fraction while the field shows percent, so value and limits are multiplied by
// 100: 0.25 appears as 25, and the limits 0 and 1 become 0 and 100. The base gets a number and not
// the parameter's address, which leaves the conversion to StoreValue and Refresh.
cDesignRulesPercent::cDesignRulesPercent(double* parameter, const RulePicture* picture, double minimum,
                                         double maximum)
    : cRealEdit(*parameter * 100, minimum * 100, maximum * 100), parameter(parameter), picture(picture)
{
}

// The base has to take over the entered text first, since GetValue reads the result: 25 goes back
// into the parameter as 0.25.
void cDesignRulesPercent::StoreValue()
{
  cRealEdit::StoreValue();
  *parameter = GetValue() / 100;
}

// Signals are blocked so that showing the stored value is not taken for an input of the user.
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

// The limits are cut to a byte, so they have to lie in 0..255: 200 passes unchanged, while 256
// would turn into 0.
cDesignRulesUchar::cDesignRulesUchar(uint8_t* parameter, const RulePicture* picture, int minimum, int maximum)
    : cIntEdit(*parameter, uint8_t(minimum), uint8_t(maximum)), parameter(parameter), picture(picture)
{
}

// The cast loses nothing as long as the value lies within the limits, which fit into a byte.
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
  // The drawing follows the focus, and a mouse press does not give a check box the focus on every
  // platform, so pressing sets it explicitly.
  connect(this, &QAbstractButton::pressed, this, qOverload<>(&QWidget::setFocus));
}

void cDesignRulesCheckBox::focusInEvent(QFocusEvent* event)
{
  cCheckBox::focusInEvent(event);
  NotifyParameterFocus(this, picture);
}

// The parameter runs one behind the list: -1 stands for the first item and 0 to 2 for the pad
// shapes. A parameter of 1 thus selects index 2, which is PadShapeNames[1].
cDesignRulesShapeComboBox::cDesignRulesShapeComboBox(int* parameter, const RulePicture* picture,
                                                     const QString& firstItem)
    : cComboBox(*parameter + 1, QStringList{firstItem, QString::fromLatin1(PadShapeNames[0]),
                                            QString::fromLatin1(PadShapeNames[1]),
                                            QString::fromLatin1(PadShapeNames[2])}),
      parameter(parameter), picture(picture)
{
}

// Undoes the shift of the constructor: the first item, index 0, is stored as -1.
void cDesignRulesShapeComboBox::StoreValue()
{
  cComboBox::StoreValue();
  *parameter = GetValue() - 1;
}

void cDesignRulesShapeComboBox::Refresh()
{
  // With its four items the list ends at parameter 2; a parameter of 3 or more leaves the
  // selection as it is.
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
  // cDesignRulesPercent multiplies its limits by 100. The largest double itself would become
  // infinite there.
  return new cDesignRulesPercent(&parameter, Picture(pictureKey), 0, std::numeric_limits<double>::max() / 101);
}

// The layout is installed on the page's content widget, which then owns it. A widget takes one
// layout, so this is called once per page.
QGridLayout* ContentGrid(cDesignRulesPage* page)
{
  auto* grid = new QGridLayout(page->GetContentWidget());
  grid->setContentsMargins(0, 0, 0, 0);
  return grid;
}

}  // namespace DesignRulesDialog

// Adds its tab itself and has no drawing. The label is given the address of the description inside
// rules, so after a change or a load it has to be refreshed and not replaced.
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
  // Merging, loading and saving are offered along with an editor window; without one the page ends
  // here.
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
  // The buttons work through the dialog's slots, so the tab widget has to be a direct child of the
  // dialog. Under another parent they would be shown without a connection.
  if (auto* dialog = qobject_cast<cDesignRulesDialog*>(tabWidget->parentWidget())) {
    connect(merge, &QCheckBox::stateChanged, dialog, &cDesignRulesDialog::CheckMergeFlag);
    connect(load, &QPushButton::clicked, dialog, &cDesignRulesDialog::Load);
    connect(save, &QPushButton::clicked, dialog, &cDesignRulesDialog::Save);
  }
}

// The text goes into the rules if the editor was accepted and changed something, so merely opening
// it does not make the rules differ. The label holds on to the same string and is told to read it
// again.
void cDesignRulesPageFile::Change()
{
  const QString title = TR("Description of Design Rules '%1'").arg(rules->GetName(), 0, QLatin1Char(' '));
  cHtmlEditor editor(this, title, rules->GetDescription(), true);
  if (editor.Execute(QPoint(-1, -1)) && editor.IsModified()) {
    rules->SetDescription(editor.GetText());
    descriptionLabel->Refresh();
  }
}

// The order of a pair does not matter, so each one is entered once: wire against pad stands in the
// row of Pad and the column of Wire. The fields keep the addresses of the members in rules, which
// must outlive the page.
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
  // Kept in a variable because it is the field that has the focus when the page comes up first.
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
  // A matrix of its own follows with new column headings; it has the single row Smd, since the
  // checks within a signal all involve an smd.
  grid->addWidget(new QLabel(QStringLiteral("<br><b>Same&nbsp;Signals</b>")), 5, 1, 1, 3, Qt::AlignCenter);
  grid->addWidget(CentredLabel(QStringLiteral("Smd")), 6, 1);
  grid->addWidget(CentredLabel(QStringLiteral("Pad")), 6, 2);
  grid->addWidget(CentredLabel(QStringLiteral("Via")), 6, 3);
  grid->addWidget(new QLabel(QStringLiteral("Smd")), 7, 0);
  grid->addWidget(DistanceField(rules->mdSmdSmd, "mdSmdSmd"), 7, 1);
  grid->addWidget(DistanceField(rules->mdSmdPad, "mdSmdPad"), 7, 2);
  grid->addWidget(DistanceField(rules->mdSmdVia, "mdSmdVia"), 7, 3);
  // The rows with the two headings take the spare height, which keeps the rows of fields close
  // together.
  grid->setRowStretch(0, 1);
  grid->setRowStretch(5, 1);
  // Until the user has been in another field, SetCurrent sends the focus here, which also brings
  // up the first drawing.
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
  // An empty label gives the row the height of a line of text, which sets the two distances apart.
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
  // The ratio is neither a length nor a percentage, so a plain number field takes it and 0.5 is
  // stored as 0.5.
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

// Column 0 holds the kind of object, column 1 the layer, columns 2 to 4 the minimum, the
// percentage and the maximum, and column 5 the Diameter option, which just the inner rows of pads
// and vias have.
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
    // The parameters come in by reference because the fields keep their addresses; taken by value
    // they would be gone after the call. The first field is returned so that one of them can
    // become the focused field.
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
  // The two Diameter boxes share the byte useDiameter, with bit 0x02 here and 0x10 for the inner
  // layers of vias. This is why the class takes a mask along with the address.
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

// The fields of the smds and those of the pads share one grid, so the columns for minimum,
// percentage and maximum return below as the width of the shape lists.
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
  // Limited to 0..100 percent, unlike the fields from PercentField, which have practically no
  // upper limit.
  grid->addWidget(new cDesignRulesPercent(&rules->srRoundness, Picture("srRoundness"), 0, 1), 1, 3);
  grid->addWidget(LengthField(rules->srMaxRoundness, "srRoundness"), 1, 4);
  grid->addWidget(new QLabel, 2, 0);
  grid->addWidget(new QLabel(QStringLiteral("<b>Pads</b>")), 3, 0);
  grid->addWidget(CentredLabel(QStringLiteral("Shape")), 3, 3, Qt::AlignHCenter);
  grid->addWidget(new QLabel(QStringLiteral("Top")), 4, 1);
  // The list spans columns 2 to 4. Its first item is the one stored as -1; the text for it differs
  // between the lists, the stored value does not.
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
  // The limit of 200 fits into the byte that the field writes.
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
  // Uses the drawing of the isolation field, so the picture stays as it is when the focus moves
  // between the two.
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
  // Minimum and maximum have no drawings of their own and use that of the percentage in their row,
  // as the key shows.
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

// Made without a picture, so the plain field classes do here; they carry no drawing.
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
  // The factor multiplies the clearance of the pair, so with a lower limit of 1 the loops come no
  // closer than that clearance.
  pairs->addWidget(new cRealEdit(&rules->dpGapFactor, 1.0, 20.0), 1, 1);
  SetFocusedField(lengthDifference);
  SetDescription(TR("The <b>Gap factor</b> is multiplied with the clearance used in the differential pair and "
                    "determines the distance between the loops of the meander."));
}

// ---------------------------------------------------------------------------------
// The Layers tab

namespace LayersPage {

const QColor CopperColour(255, 0, 0);
const QColor CoreColour(0, 157, 0);
const QColor PrepregColour(205, 198, 205);

// Thickness limits of the stackup table's editor: 1 mm of copper, 8 mm of isolation.
constexpr int MaxCopperThickness = 320000;
// Both limits follow from 320000 units per millimetre: 8 * 320000 = 2560000.
constexpr int MaxIsolationThickness = 2560000;

// Halves away from zero.
int Round(double value)
{
  return int(std::lround(value));
}

// Gives 0 for an empty stack, which cannot be mistaken for a layer, as their numbers start at 1.
int LastPresentLayer(const cLayerStack& stack)
{
  int last = 0;
  for (int layer = 1; layer <= 16; ++layer)
    if (stack.IsPresent(layer))
      last = layer;
  return last;
}

// Holds for the rows as cLayerStackupTableModel::Fill lays them out: copper in rows 0, 2, 4 and so
// on, with the isolation between. Another order of rows there would break it.
bool IsCopperRow(int row)
{
  return row % 2 == 0;
}

}  // namespace LayersPage

// ---- cMultiLayerDisplay ----

cMultiLayerDisplay::cMultiLayerDisplay(int width, int height, const cDesignRules* rules)
    : QPixmap(width, height), rules(rules)
{
  // A new QPixmap has undefined contents until it is filled.
  fill(Qt::white);
}

// Scales the stack to the height between the margins, draws copper and isolation from top to
// bottom and marks one band. A highlight of n means the nth copper layer present, -n the isolation
// beneath it and 0 none. The band edges are stored under the layer number minus one, and
// DrawGroupVias relies on them, so this has to run first.
void cMultiLayerDisplay::DrawStack(const cLayerStack& stack, int highlight)
{
  using namespace LayersPage;
  const int h = height();
  const int w = width();
  const int m = Margin;
  const int lastLayer = LastPresentLayer(stack);
  int order[16];
  int n = 0;
  double total = 0;
  for (int layer = 1; layer <= 16; ++layer) {
    if (!stack.IsPresent(layer))
      continue;
    order[n++] = layer - 1;
    total += rules->mtCopper[layer - 1];
    // The last layer has no isolation beneath it. The sum has to match what the loop below adds to
    // y, or the bands would not fill the height.
    if (layer != lastLayer && layer != 16)
      total += rules->mtIsolate[layer - 1];
  }
  // An empty stack leaves the old picture as it is. Going on would divide the height by a count of
  // zero for the label font.
  if (n == 0)
    return;
  // A lone layer is shown with the first isolation, whichever layer it is, as in the table.
  if (n == 1)
    total += rules->mtIsolate[0];
  // Keeps the scale finite when the thicknesses are all zero.
  if (total < 2)
    total = 1;
  const double scale = (h - 2 * m) / total;
  // y counts in thickness units and starts where the scaled value gives the margin. If m were 10
  // and the scale 0.0002, y would start at 50000, and 50000 * 0.0002 is 10 again.
  double y = Round(m / scale);
  for (int k = 0; k < n; ++k) {
    const int index = order[k];
    // Each edge is rounded from the running sum, not from the single thickness, so rounding errors
    // do not add up down the stack.
    bandTop[index] = Round(y * scale);
    y += rules->mtCopper[index];
    bandBottom[index] = Round(y * scale);
    if (k < n - 1)
      y += rules->mtIsolate[index];
  }
  if (n == 1 && order[0] != 0) {
    // A lone bottom-side layer lies under its isolation.
    const int shift = h - 2 * m - (bandBottom[order[0]] - bandTop[order[0]]);
    // The band began at the upper margin m, so after the shift it ends at the lower one, h - m.
    bandTop[order[0]] += shift;
    bandBottom[order[0]] += shift;
  }
  count = n;

  fill(Qt::white);
  labelFont = *cUiResourcesTools::Instance().GetCamFont();
  // A label gets at most the share of one layer in the height and no more than 12 pixels: 200
  // pixels and 16 layers give 12. The lower bound of 1 is there because a font needs a positive
  // pixel size.
  labelFont.setPixelSize(std::max(1, std::min(h / count, 12)));
  QPainter painter(this);
  painter.setFont(labelFont);
  painter.setPen(Qt::black);
  const int bandWidth = w - LabelWidth - 2 * m;
  // The loop paints isolation between two layers, so with a single one it would paint none. The
  // whole height is filled here and the copper goes over it.
  if (n == 1)
    painter.fillRect(LabelWidth, m, bandWidth, h - 2 * m, CoreColour);
  const int textHeight = QFontMetrics(labelFont).height();
  for (int k = 0; k < n; ++k) {
    const int index = order[k];
    if (k < n - 1) {
      const int below = bandBottom[index];
      // Filled from the bottom of this band to the top of the next one, so no gap is left between
      // them by rounding.
      painter.fillRect(LabelWidth, below, bandWidth, bandTop[order[k + 1]] - below,
                       stack.IsCoreAfter(index + 1) ? CoreColour : PrepregColour);
    }
    // Copper that is thin enough to be rounded away still gets one pixel; a thickness of zero
    // draws nothing. The stored band edges stay as they are.
    int bandHeight = bandBottom[index] - bandTop[index];
    if (bandHeight == 0 && rules->mtCopper[index] != 0)
      bandHeight = 1;
    painter.fillRect(LabelWidth, bandTop[index], bandWidth, bandHeight, CopperColour);
    const int centre = (bandTop[index] + bandBottom[index]) / 2;
    // The number stands in the strip left of the bands, level with the middle of its copper. index
    // counts from 0, the layers from 1.
    painter.drawText(QRect(0, centre - textHeight / 2, LabelWidth - 2, textHeight), Qt::AlignRight | Qt::AlignVCenter,
                     QString::number(index + 1));
  }

  // A highlight of 3 and one of -3 both give k = 2: the third copper layer or the isolation
  // beneath it. k counts the layers present, so order[] is needed to get at the band.
  const int k = std::abs(highlight) - 1;
  bool marked = highlight != 0;
  int t = 0;
  int b = 0;
  if (highlight > 0 && k < n) {
    // t is the row just above the band and b the one just below it, so the two lines enclose the
    // copper without covering it.
    t = bandTop[order[k]] - 1;
    b = bandBottom[order[k]];
  } else if (highlight < 0 && n == 1) {
    // The isolation of a lone layer reaches from the copper to the far margin, downwards for the
    // first layer and upwards for any other.
    if (order[0] == 0) {
      t = bandBottom[0] - 1;
      b = h - m;
    } else {
      t = m - 1;
      b = bandTop[order[0]];
    }
  } else if (highlight < 0 && k + 1 < n) {
    t = bandBottom[order[k]] - 1;
    b = bandTop[order[k + 1]];
  } else {
    // Reached with highlight 0, but also with an ordinal beyond the stack, such as 5 with four
    // layers or -4, as nothing lies beneath the last of them. This can happen after layers were
    // removed.
    marked = false;
  }
  if (marked) {
    // Draws a dimension mark at the right edge. The arrows come from outside, the upper one
    // pointing down to t and the lower one up to b, so they have room even when the band is one
    // pixel high.
    painter.drawLine(w - 2 * m - 3, t, w - 6, t);
    painter.drawLine(w - 2 * m - 3, b, w - 6, b);
    const int xm = w - m;
    painter.drawLine(xm, t, xm, t - 2 * m);
    painter.drawLine(xm, b, xm, b + 2 * m);
    painter.setBrush(Qt::black);
    painter.drawPolygon(QPolygon({QPoint(xm, t), QPoint(xm + 3, t - m), QPoint(xm - 3, t - m)}));
    painter.drawPolygon(QPolygon({QPoint(xm, b), QPoint(xm + 3, b + m), QPoint(xm - 3, b + m)}));
  }
  // Lets CrossOut work once on this picture.
  drawn = true;
}

// Paints the vias of one step over the picture of the same stack, using the band edges that
// DrawStack left. A depth of 0 means that there is no blind via from that side.
void cMultiLayerDisplay::DrawGroupVias(const cLayerStack::cStep& group)
{
  using namespace LayersPage;
  // Keeps numbers outside 1..16 away from the band edges, which exist for these layers.
  const auto isLayer = [](int layer) { return layer >= 1 && layer <= 16; };
  QPainter painter(this);
  // A red bar with a white core, from its left edge.
  const auto bar = [&painter](int left, int top, int bottom) {
    painter.fillRect(left, top, 10, bottom - top, CopperColour);
    painter.fillRect(left + 2, top, 6, bottom - top, Qt::white);
  };
  // Each nesting level moves the bar 20 pixels to the right, so the vias of inner and outer groups
  // do not cover each other.
  const int x = LabelWidth + 20 * group.level;
  // Goes from the upper edge of the top layer to the lower edge of the bottom one and is centred
  // on x, as the bar is 10 pixels wide.
  if (group.throughOrBuried && isLayer(group.layerT) && isLayer(group.layerB))
    bar(x - 5, GetBandTop(group.layerT), GetBandBottom(group.layerB));
  // Blind vias from both sides that reach past each other stand apart.
  const int offset = group.depthT && group.depthB && group.depthT >= group.depthB ? 7 : 0;
  // With depthT 3 and depthB 2 the offset is 7: this bar covers x - 9 to x + 1 and the next one x
  // + 5 to x + 15, which leaves 4 pixels between them. It ends where the copper of its target
  // layer begins.
  if (isLayer(group.depthT) && isLayer(group.layerT))
    bar(x - offset - 2, GetBandTop(group.layerT), GetBandTop(group.depthT));
  if (isLayer(group.depthB) && isLayer(group.layerB))
    bar(x + offset - 2, GetBandBottom(group.depthB), GetBandBottom(group.layerB));
}

// Leaves the last good stack visible under a yellow cross. While the text stays wrong, further
// calls return at once, until DrawStack has made a new picture.
void cMultiLayerDisplay::CrossOut()
{
  if (!drawn)
    return;
  QPainter painter(this);
  painter.setPen(QPen(QBrush(Qt::yellow), 3, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
  painter.drawLine(0, 0, width() - 1, height() - 1);
  painter.drawLine(0, height() - 1, width() - 1, 0);
  drawn = false;
}

// ---- cLayerStackupTableModel ----

namespace {
// headerData reads sections 0 to 2 from these arrays, so each needs three entries, in the order in
// which Fill appends its columns.
const char* const kStackupTitles[] = {"Layer", "Material", "Thickness"};
const char* const kViaPairTitles[] = {"Type", "From", "To"};
}  // namespace

// Keeps the pointer to the titles, so they must outlive the model, as the static arrays above do.
// The rows are left to the constructors of the derived classes, because a virtual call of Fill
// made here would not reach their versions.
cLayerStackTextModel::cLayerStackTextModel(cLayerStack* stack, cDesignRules* rules, const char* const* titles,
                                           QObject* parent)
    : QAbstractTableModel(parent), rules(rules), stack(stack), titles(titles)
{
}

int cLayerStackTextModel::rowCount(const QModelIndex& parent) const
{
  // In a table no cell has children, so a valid parent gets 0, as the Qt models demand.
  return parent.isValid() ? 0 : rows.size();
}

int cLayerStackTextModel::columnCount(const QModelIndex& parent) const
{
  return parent.isValid() ? 0 : 3;
}

QVariant cLayerStackTextModel::data(const QModelIndex& index, int role) const
{
  // Nothing is given for the edit role, so the delegate takes its start values from the shown text
  // or from GetThickness.
  if (role != Qt::DisplayRole)
    return QVariant();
  if (!index.isValid() || index.row() >= rows.size() || index.column() >= 3)
    return QString();
  return rows[index.row()][index.column()];
}

QVariant cLayerStackTextModel::headerData(int section, Qt::Orientation orientation, int role) const
{
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= 3)
    return QVariant();
  return QString::fromLatin1(titles[section]);
}

// The two calls around Fill tell the attached views to drop their indexes and read again; without
// them a changed number of rows would go unnoticed.
void cLayerStackTextModel::Reset()
{
  beginResetModel();
  Fill();
  endResetModel();
}

cLayerStackupTableModel::cLayerStackupTableModel(cLayerStack* stack, cDesignRules* rules, QObject* parent)
    : cLayerStackTextModel(stack, rules, kStackupTitles, parent)
{
  Fill();
}

Qt::ItemFlags cLayerStackupTableModel::flags(const QModelIndex& index) const
{
  if (!index.isValid())
    return Qt::NoItemFlags;
  const Qt::ItemFlags base = QAbstractTableModel::flags(index);
  // A thickness can be edited in every row, for an asymmetric stack too, as it is kept in the
  // rules and not in the setup text.
  if (index.column() == 2)
    return base | Qt::ItemIsEditable;
  // The material belongs to the set-up text, which only a symmetric stack rewrites.
  if (index.column() == 1 && !LayersPage::IsCopperRow(index.row()) && !stack->IsAsymmetric())
    return base | Qt::ItemIsEditable;
  return base;
}

bool cLayerStackupTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
  if (!index.isValid() || role != Qt::EditRole || index.row() >= rows.size())
    return false;
  // Any text but "Core" counts as prepreg. In the branch for the thickness GetThickness cannot
  // give null, as the row was checked above.
  if (index.column() == 1)
    stack->SetCoreAfter(rowLayer[index.row()], value.toString() == QLatin1String("Core"));
  else if (index.column() == 2)
    *GetThickness(index.row()) = value.toInt();
  else
    return false;
  // The rows are made anew before the signal goes out, so those who receive it read the finished
  // table.
  Reset();
  // This leads to StackupChanged, which may replace the widget that owns this model. The model is
  // still there on return because that widget is deleted later, from the event loop.
  emit dataChanged(index, index);
  return true;
}

// Finds the number behind a row. With layers 1, 2, 15 and 16, row 2 is the copper of layer 2,
// mtCopper[1], and row 3 the isolation beneath it, mtIsolate[1]. A row outside the table gives
// null. Two rows in all mean a lone layer with its isolation.
int* cLayerStackupTableModel::GetThickness(int row) const
{
  if (row < 0 || row >= rows.size())
    return nullptr;
  const int layer = rowLayer[row];
  if (LayersPage::IsCopperRow(row))
    return &rules->mtCopper[layer - 1];
  // A lone layer shows the first isolation, wherever the layer is.
  return &rules->mtIsolate[rows.size() == 2 ? 0 : layer - 1];
}

// Each layer present gives a copper row, followed by the isolation beneath it except after the
// last of several layers. Layers 1, 2, 15 and 16 give seven rows with the ordinals 1, -1, 2, -2,
// 3, -3 and 4. The three lists grow together, so one row number fits them all.
void cLayerStackupTableModel::Fill()
{
  rows.clear();
  rowLayer.clear();
  rowOrdinal.clear();
  const int last = LayersPage::LastPresentLayer(*stack);
  int present = 0;
  for (int layer = 1; layer <= 16; ++layer)
    present += stack->IsPresent(layer);
  int n = 0;
  for (int layer = 1; layer <= 16; ++layer) {
    if (!stack->IsPresent(layer))
      continue;
    ++n;
    rows.append({QString::number(layer), QStringLiteral("Copper"), FormatLength(rules->mtCopper[layer - 1])});
    rowLayer.append(layer);
    rowOrdinal.append(n);
    // A lone layer is also the last one, but it does get its isolation row.
    if (layer == last && present != 1)
      continue;
    // The last layer comes this far when it stands alone, and then shows the first isolation, the
    // same entry that GetThickness gives for editing.
    const int isolation = layer == last ? 0 : layer - 1;
    rows.append({QString(), stack->IsCoreAfter(layer) ? QStringLiteral("Core") : QStringLiteral("Prepreg"),
                 FormatLength(rules->mtIsolate[isolation])});
    rowLayer.append(layer);
    // A negative ordinal means the isolation beneath the nth copper layer. DrawStack takes this
    // number as its highlight, so both have to count the layers present and not use their numbers.
    rowOrdinal.append(-n);
  }
}

// ---- cViaPairsTableModel ----

cViaPairsTableModel::cViaPairsTableModel(cLayerStack* stack, cDesignRules* rules, QObject* parent)
    : cLayerStackTextModel(stack, rules, kViaPairTitles, parent)
{
  Fill();
}

Qt::ItemFlags cViaPairsTableModel::flags(const QModelIndex& index) const
{
  return index.isValid() ? QAbstractTableModel::flags(index) : Qt::NoItemFlags;
}

// Turns the steps of the parsed setup into one row per via pair. The layers in columns 1 and 2 are
// read back as numbers by RemoveViaPairs.
void cViaPairsTableModel::Fill()
{
  rows.clear();
  const auto add = [this](const QString& type, int from, int to) {
    rows.append({type, QString::number(from), QString::number(to)});
  };
  const QString blind = QStringLiteral("Blind");
  const QString buried = QStringLiteral("Buried");
  for (int s = 0; s < stack->GetStepCount(); ++s) {
    const cLayerStack::cStep& step = stack->GetStep(s);
    // Without depths the step joins its two outer layers; one that lacks either of them gives no
    // row.
    if (!step.depthT && !step.depthB) {
      if (!step.layerT || !step.layerB)
        continue;
      const bool outerTop = stack->IsOutermostLayer(step.layerT);
      const bool outerBottom = stack->IsOutermostLayer(step.layerB);
      // Through needs both ends on the outside and the flag of the step. A pair with one end
      // outside is blind, and one with none is buried.
      add(step.throughOrBuried && outerTop && outerBottom ? QStringLiteral("Through")
          : outerTop || outerBottom                       ? blind
                                                          : buried,
          step.layerT, step.layerB);
      continue;
    }
    // A step with depths has up to two pairs, one from each side. For the outer layers 1 and 16
    // with depths 2 and 15 the rows are 1 to 2 and 15 to 16, so that From holds the upper layer in
    // both.
    if (step.depthT && step.layerT)
      add(stack->IsOutermostLayer(step.layerT) ? blind : buried, step.layerT, step.depthT);
    if (step.depthB && step.layerB)
      add(stack->IsOutermostLayer(step.layerB) ? blind : buried, step.depthB, step.layerB);
  }
}

// ---- cLayerStackupDelegate and cMultiLayerDataField ----

cLayerStackupDelegate::cLayerStackupDelegate(cLayerStackupTableModel* model, QObject* parent)
    : QStyledItemDelegate(parent), model(model)
{
}

QWidget* cLayerStackupDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                             const QModelIndex& index) const
{
  if (index.column() == 1) {
    auto* box = new QComboBox(parent);
    // These are the texts that Fill writes and setData compares, so all three places have to
    // agree.
    box->addItems({QStringLiteral("Core"), QStringLiteral("Prepreg")});
    return box;
  }
  // The upper limit depends on the row, since copper is far thinner than isolation. The field is
  // bound to no parameter: setEditorData fills it and setModelData carries the result to the
  // model.
  if (index.column() == 2)
    return new cMultiLayerDataField(model->GetRowOrdinal(index.row()), 0,
                                    LayersPage::IsCopperRow(index.row()) ? LayersPage::MaxCopperThickness
                                                                         : LayersPage::MaxIsolationThickness,
                                    parent);
  return QStyledItemDelegate::createEditor(parent, option, index);
}

void cLayerStackupDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
  if (index.column() == 1) {
    if (auto* box = qobject_cast<QComboBox*>(editor))
      box->setCurrentIndex(box->findText(index.data(Qt::DisplayRole).toString()));
    return;
  }
  if (index.column() == 2) {
    // The cell shows a formatted length, so the field gets the exact number from the rules and not
    // the text.
    const int* thickness = model->GetThickness(index.row());
    if (auto* field = qobject_cast<cMultiLayerDataField*>(editor))
      if (thickness)
        field->SetInitialValue(*thickness);
    return;
  }
  QStyledItemDelegate::setEditorData(editor, index);
}

// The parameter hides the member of the same name; the values go to the model that the view passes
// in.
void cLayerStackupDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                         const QModelIndex& index) const
{
  if (index.column() == 1) {
    if (auto* box = qobject_cast<QComboBox*>(editor))
      model->setData(index, box->currentText(), Qt::EditRole);
    return;
  }
  if (index.column() == 2) {
    // Passes the number in the units of the rules, which setData stores without converting it.
    if (auto* field = qobject_cast<cMultiLayerDataField*>(editor))
      model->setData(index, field->GetValue(), Qt::EditRole);
    return;
  }
  QStyledItemDelegate::setModelData(editor, model, index);
}

// The literal 0 picks the base constructor that takes a value, not the one that takes a pointer,
// so the field writes to no parameter of its own.
cMultiLayerDataField::cMultiLayerDataField(int ordinal, int minimum, int maximum, QWidget* parent)
    : cDesignRulesUnitVal(0, nullptr, minimum, maximum), ordinal(ordinal)
{
  // The base constructor takes no parent. As a child of the table the editor appears in its cell,
  // and NotifyParameterFocus can climb from it to the page.
  setParent(parent);
  connect(this, &QLineEdit::textChanged, this, &cMultiLayerDataField::Process);
}

// Runs at each change of the text. The input is tested with report off, so a half-typed number
// brings up no message; a valid one is reported to the page, with null since the field has no
// drawing.
void cMultiLayerDataField::Process(const QString& Text)
{
  Q_UNUSED(Text);
  bool ok = true;
  Accept(&ok, false);
  if (ok)
    NotifyParameterFocus(this, nullptr);
}

// ---- cMultiLayerSetup ----

int cMultiLayerSetup::reentry = 0;

// The base gets no string to work on, because the text goes through the getter and setter of
// rules. StoreValue and Refresh do this in its place.
cMultiLayerSetup::cMultiLayerSetup(cDesignRules* rules) : cStringEdit(nullptr), rules(rules)
{
  SetInitialValue(rules->GetLayerSetup());
}

void cMultiLayerSetup::Accept(bool* ok, bool report)
{
  // The error box takes the focus, which would accept the field once more.
  if ((ok && !*ok) || reentry)
    return;
  // The counter is static, so it blocks this method for all fields of the class and not just for
  // the one that opened the message.
  cReentryGuard guard(reentry);
  cStringEdit::Accept(ok, report);
  if (!ok || !*ok)
    return;
  // Parsed in a stack of its own, so that the test does not disturb the one the page shows.
  cLayerStack check(text());
  *ok = check.ParseSetup();
  if (!*ok && report)
    ShowMessage(mkError | mbOk,
                QStringLiteral("<nobr>") + TR("Error in layer setup: ") + check.GetErrorText() +
                    QStringLiteral("</nobr>"),
                true);
}

// The rules are set before the signal goes out, so whoever receives it finds them up to date.
void cMultiLayerSetup::StoreValue()
{
  rules->SetLayerSetup(text());
  emit ValueChanged(text());
}

// Signals are not blocked here, unlike in the number fields, so that a changed text can reach the
// page and rebuild its tables.
void cMultiLayerSetup::Refresh()
{
  SetValue(rules->GetLayerSetup());
}

// ---- cDesignRulesPageLayers ----

cDesignRulesPageLayers::cDesignRulesPageLayers(QTabWidget* tabWidget, cDesignRules* rules)
    : cDesignRulesPage(tabWidget, QStringLiteral("Layers"), true, true), rules(rules),
      stack(std::make_unique<cLayerStack>(QString()))
{
  auto* box = new QVBoxLayout(GetContentWidget());
  box->setContentsMargins(0, 0, 0, 0);
  // Shows either the error label or the tables. The label stays for good, while the widget with
  // the tables is replaced at each rebuild.
  stackedWidget = new QStackedWidget;
  errorLabel = new QLabel;
  stackedWidget->addWidget(errorLabel);
  box->addWidget(stackedWidget, 4);
  auto* setupRow = new QHBoxLayout;
  auto* setupLabel = new QLabel(QStringLiteral("Setup"));
  setupField = new cMultiLayerSetup(rules);
  setupRow->addWidget(setupLabel);
  setupRow->addWidget(setupField);
  box->addLayout(setupRow, 4);
  auto* totalRow = new QHBoxLayout;
  totalRow->addWidget(new QLabel(QStringLiteral("Total Board Thickness: ")));
  thicknessLabel = new QLabel(QStringLiteral("0"));
  totalRow->addWidget(thicknessLabel);
  totalRow->addStretch();
  box->addLayout(totalRow, 0);
  // As large as the picture label of the page, so the drawing fills it without scaling.
  display = std::make_unique<cMultiLayerDisplay>(200, 200, rules);
  // The field got its first text before this connection, so the constructor has to start the first
  // build itself at its end.
  connect(setupField, &QLineEdit::textChanged, this, &cDesignRulesPageLayers::Process);
  SetFocusedField(setupField);
  const QString tip =
      TR("Layers are combined through either <i>core</i> or <i>prepreg</i> material. <b>a*b</b> combines layers "
         "<i>a</i> and <i>b</i> with a <i>core</i>, while <b>a+b</b> does the same with <i>prepreg</i>.<br><b>Buried</b> "
         "and <b>through</b> vias are defined by writing <tt><b>(...)</b></tt>.<br><b>Blind</b> vias are defined by "
         "writing <tt><b>[t:...:b]</b></tt>, which defines a blind via from top to layer <i>t</i> and from bottom to "
         "layer <i>b</i>.<br><b>Example:</b> <tt>[2:(1+(2*3)+(14*15)+16):15]</tt> is a multilayer setup with two "
         "cores, combining layers 2/3 and 14/15, respectively, with buried vias going through both cores. The cores "
         "are combined through a prepreg and buried vias are produced through the resulting stack. Finally layers 1 "
         "and 16 are added, with blind vias going from layer 1 to 2 and layer 15 to 16.");
  setupField->setToolTip(tip);
  setupLabel->setToolTip(tip);
  stack->SetSetup(setupField->text());
  RebuildStackup(true, 0);
}

cDesignRulesPageLayers::~cDesignRulesPageLayers() = default;

// Typing, refreshing and WriteSetup all lead here when the text changes, which makes the text the
// one source for the stack. The highlight starts over at 0.
void cDesignRulesPageLayers::Process(const QString& Text)
{
  Q_UNUSED(Text);
  if (setupField->text().isEmpty()) {
    // Comes back here with the default text.
    setupField->setText(QStringLiteral("(1*16)"));
    return;
  }
  stack->SetSetup(setupField->text());
  RebuildStackup(true, 0);
}

// The picture of this page is drawn from the stack, so field and drawing are ignored and just the
// setup is tested. The focused field is not changed either and stays the setup field.
void cDesignRulesPageLayers::ShowParameter(QWidget* field, const RulePicture* picture)
{
  Q_UNUSED(field);
  Q_UNUSED(picture);
  stack->Reset();
  if (!stack->ParseSetup())
    ShowError();
}

// Parses the setup and, if it is right, replaces the tables with all their buttons. If it is
// wrong, the error label covers the old tables, which stay until a later text can be parsed.
void cDesignRulesPageLayers::RebuildStackup(bool rebuild, int highlight)
{
  stack->Reset();
  if (!stack->ParseSetup()) {
    ShowError();
    return;
  }
  // With rebuild off the call ends here, after the test of the setup.
  if (!rebuild)
    return;
  if (stackupWidget) {
    // Deletion waits for the event loop, since a rebuild can start inside a signal of this very
    // widget: a click on one of its buttons changes the text, which leads here, and the button has
    // to outlive its own signal.
    stackedWidget->removeWidget(stackupWidget);
    stackupWidget->deleteLater();
  }
  stackupWidget = new QWidget;
  // The view must have its model by the time of the call, as the columns are measured by their
  // contents.
  const auto setUpView = [](QTableView* view) {
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->resizeColumnsToContents();
    view->verticalHeader()->hide();
    view->horizontalHeader()->setHighlightSections(false);
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    view->horizontalHeader()->setStretchLastSection(true);
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setDefaultSectionSize(20);
  };

  auto* left = new QVBoxLayout;
  left->setContentsMargins(0, 0, 0, 0);
  left->addWidget(new QLabel(QStringLiteral("Layer Pairs:")));
  stackupView = new QTableView;
  // Owned by the widget, so the model goes away together with its view. It points to the page's
  // one stack object, which is parsed anew in place and not replaced.
  stackupModel = new cLayerStackupTableModel(stack.get(), rules, stackupWidget);
  stackupView->setModel(stackupModel);
  auto* delegate = new cLayerStackupDelegate(stackupModel, stackupView);
  // Serves the material and the thickness; the layer numbers in column 0 cannot be edited.
  stackupView->setItemDelegateForColumn(1, delegate);
  stackupView->setItemDelegateForColumn(2, delegate);
  stackupView->setSelectionMode(QAbstractItemView::SingleSelection);
  setUpView(stackupView);
  left->addWidget(stackupView);
  auto* layerRow = new QWidget;
  auto* layerButtons = new QHBoxLayout(layerRow);
  layerButtons->setContentsMargins(0, 0, 0, 0);
  layerCountBox = new QComboBox;
  // Index i stands for 2 * i + 2 layers; SetLayerCount and UpdateLayerCountBox count on this.
  for (int layers = 2; layers <= 16; layers += 2)
    layerCountBox->addItem(QString::number(layers) + QStringLiteral(" layers"));
  layerButtons->addWidget(layerCountBox);
  layerButtons->addStretch();
  removeLayersButton = new QPushButton(QStringLiteral(" - "));
  addLayersButton = new QPushButton(QStringLiteral(" + "));
  layerButtons->addWidget(removeLayersButton);
  layerButtons->addWidget(addLayersButton);
  left->addWidget(layerRow);

  auto* right = new QVBoxLayout;
  right->setContentsMargins(0, 0, 0, 0);
  right->addWidget(new QLabel(QStringLiteral("Via Pairs:")));
  viaView = new QTableView;
  viaModel = new cViaPairsTableModel(stack.get(), rules, stackupWidget);
  viaView->setModel(viaModel);
  viaView->setSelectionMode(QAbstractItemView::ExtendedSelection);
  setUpView(viaView);
  right->addWidget(viaView);
  auto* viaRow = new QWidget;
  auto* viaButtons = new QHBoxLayout(viaRow);
  viaButtons->setContentsMargins(0, 0, 0, 0);
  viaButtons->addStretch();
  removeViaButton = new QPushButton(QStringLiteral(" - "));
  addViaButton = new QPushButton(QStringLiteral(" + "));
  viaButtons->addWidget(removeViaButton);
  viaButtons->addWidget(addViaButton);
  right->addWidget(viaRow);

  auto* columns = new QHBoxLayout(stackupWidget);
  columns->setContentsMargins(0, 0, 0, 0);
  columns->addLayout(left);
  columns->addLayout(right);
  stackedWidget->addWidget(stackupWidget);
  // Comes before the connections, so that setting the first index does not count as a choice of
  // the user.
  UpdateLayerCountBox();

  connect(layerCountBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
          &cDesignRulesPageLayers::SetLayerCount);
  connect(addLayersButton, &QPushButton::clicked, this, &cDesignRulesPageLayers::AddLayerPair);
  connect(removeLayersButton, &QPushButton::clicked, this, &cDesignRulesPageLayers::RemoveLayerPair);
  connect(stackupModel, &QAbstractItemModel::dataChanged, this, &cDesignRulesPageLayers::StackupChanged);
  // The selection model comes into being with setModel, so this connection has to follow it and
  // would be lost if another model were set.
  connect(stackupView->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          &cDesignRulesPageLayers::CurrentLayerRowChanged);
  connect(addViaButton, &QPushButton::clicked, this, &cDesignRulesPageLayers::AddViaPair);
  connect(removeViaButton, &QPushButton::clicked, this, &cDesignRulesPageLayers::RemoveViaPairs);

  UpdateThickness();
  Redraw(highlight);
  // Also brings the tables back after the error label was shown.
  stackedWidget->setCurrentWidget(stackupWidget);
  // The buttons change layers and vias in ways that an asymmetric stack has no place for, so they
  // are switched off. Thicknesses can still be edited in the table, and the setup field still
  // takes any text.
  if (stack->IsAsymmetric()) {
    const QString why = TR("Layer Stackup GUI is disabled due to complex/custom layer stackup,\nwhich is a missing Top "
                           "or Bottom layer, odd-number of layers,\nor unsymetrical layers.\nCustom Layer Stackup can "
                           "be edited in the Setup edit box");
    for (QWidget* control : std::initializer_list<QWidget*>{layerCountBox, removeLayersButton, addLayersButton,
                                                            removeViaButton, addViaButton}) {
      control->setEnabled(false);
      control->setToolTip(why);
    }
  }
}

// Index 3 means 8 layers; with 4 in the stack the difference is 4, so two pairs are added. A
// negative difference removes pairs. The box already shows the choice and is not set again.
void cDesignRulesPageLayers::SetLayerCount(int index)
{
  const int difference = 2 * index + 2 - stack->GetLayerCount();
  EditLayerCount(
    [this, difference] {
      // One pair that could be added or removed is enough to count as a change, even if the stack
      // refused the others.
      bool changed = false;
      for (int i = 0; i < std::abs(difference) / 2; ++i)
        if (difference > 0 ? stack->AddLayerPair() : stack->RemoveLayerPair())
          changed = true;
      return changed;
    },
    false);
}

void cDesignRulesPageLayers::EditLayerCount(const std::function<bool()>& edit, bool updateCountBox)
{
  // Both are read before the edit, as afterwards the stack would give the values of the new layer
  // count.
  const int thickness = rules->GetBoardThickness(*stack);
  const bool builtIn = rules->HasBuiltInThicknesses(*stack);
  // A refused edit changed nothing, so neither thicknesses nor display need an update.
  if (!edit())
    return;
  // More layers make no thicker board: the one ordered stays as thick as it was.
  if (!builtIn)
    rules->KeepBoardThickness(*stack, thickness);
  ShowEditedStack(updateCountBox);
}

// Brings the display in line with a stack that has already been changed. WriteSetup has to come
// last, because a new text rebuilds the tables and replaces the model and the box used before it.
void cDesignRulesPageLayers::ShowEditedStack(bool updateCountBox)
{
  stackupModel->Reset();
  Redraw(highlight);
  UpdateThickness();
  if (updateCountBox)
    UpdateLayerCountBox();
  WriteSetup();
}

// The count box knows nothing of this change, so it is set along, unlike in SetLayerCount.
void cDesignRulesPageLayers::AddLayerPair()
{
  EditLayerCount([this] { return stack->AddLayerPair(); }, true);
}

void cDesignRulesPageLayers::RemoveLayerPair()
{
  EditLayerCount([this] { return stack->RemoveLayerPair(); }, true);
}

void cDesignRulesPageLayers::AddViaPair()
{
  auto* dialog = new QDialog(this);
  dialog->setWindowTitle(QStringLiteral("Add Via Pair"));
  auto* outer = new QVBoxLayout(dialog);
  auto* columns = new QHBoxLayout;
  outer->addLayout(columns);
  const QString titles[] = {TR("From:"), TR("To:")};
  QComboBox* boxes[2];
  for (int i = 0; i < 2; ++i) {
    auto* column = new QVBoxLayout;
    auto* label = new QLabel(titles[i]);
    boxes[i] = new QComboBox;
    label->setBuddy(boxes[i]);
    // Offers just the layers present, so the texts read back below are numbers of layers in the
    // stack.
    for (int layer = 1; layer <= 16; ++layer)
      if (stack->IsPresent(layer))
        boxes[i]->addItem(QString::number(layer));
    column->addWidget(label);
    column->addWidget(boxes[i]);
    columns->addLayout(column);
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  outer->addWidget(buttons);
  // The stack is asked after OK was pressed, and it may refuse the pair; in both cases a false
  // result leaves everything as it was.
  if (dialog->exec() == QDialog::Accepted &&
      stack->AddViaPair(boxes[0]->currentText().toInt(), boxes[1]->currentText().toInt())) {
    // The table and the picture are renewed first, since WriteSetup may replace the table and its
    // model.
    viaModel->Reset();
    Redraw(highlight);
    WriteSetup();
  }
  dialog->deleteLater();
}

void cDesignRulesPageLayers::RemoveViaPairs()
{
  // The pairs are read before the first removal changes the stack.
  QVector<QPair<int, int>> pairs;
  for (const QModelIndex& row : viaView->selectionModel()->selectedRows())
    pairs.append(qMakePair(viaModel->index(row.row(), 1).data().toInt(), viaModel->index(row.row(), 2).data().toInt()));
  bool changed = false;
  // Pairs are named by their layers and not by their rows, because a removal shifts the rows
  // behind it.
  for (const auto& pair : pairs)
    if (stack->RemoveViaPair(pair.first, pair.second))
      changed = true;
  if (!changed)
    return;
  viaModel->Reset();
  Redraw(highlight);
  WriteSetup();
}

// Follows an edit in the stack table. The setup is written last for the same reason as in
// ShowEditedStack.
void cDesignRulesPageLayers::StackupChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight)
{
  Redraw(highlight);
  UpdateThickness();
  UpdateLayerCountBox();
  // A thickness lives in the rules, not in the set-up text.
  if (!(topLeft == bottomRight && topLeft.column() == 2))
    WriteSetup();
}

// Marks the band of the chosen row while the user works in the table. A change that comes without
// the focus, or one that leaves no row, marks the first isolation, which is what -1 stands for.
void cDesignRulesPageLayers::CurrentLayerRowChanged(const QModelIndex& current)
{
  if (stackupView->hasFocus() && current.isValid())
    Redraw(stackupModel->GetRowOrdinal(current.row()));
  else
    Redraw(-1);
}

// The tables and the last picture are kept: the label covers the one and a cross the other until
// the setup can be parsed again.
void cDesignRulesPageLayers::ShowError()
{
  errorLabel->setText(QStringLiteral("<center><table cellpadding=20><tr><td bgcolor=yellow><font color=red><b>") +
                      TR("Error: ") + QStringLiteral("</font>") + stack->GetErrorText() +
                      QStringLiteral("</td></tr></table></center>"));
  stackedWidget->setCurrentWidget(errorLabel);
  display->CrossOut();
  SetPicture(*display);
}

void cDesignRulesPageLayers::Redraw(int highlight)
{
  // Remembered so that a redraw after an edit marks the same band again.
  this->highlight = highlight;
  // Has to come before the vias: it clears the picture and sets the band edges by which they are
  // placed.
  display->DrawStack(*stack, highlight);
  for (int s = 0; s < stack->GetStepCount(); ++s)
    display->DrawGroupVias(stack->GetStep(s));
  // The label holds a pixmap of its own, so what is painted into display shows up after this call
  // and not before.
  SetPicture(*display);
}

void cDesignRulesPageLayers::UpdateThickness()
{
  thicknessLabel->setText(FormatLength(rules->GetBoardThickness(*stack)));
}

// Four layers give index 1. Fewer than two would give -1, so the box is left alone then. Signals
// are blocked because the new index would otherwise run SetLayerCount and edit the stack.
void cDesignRulesPageLayers::UpdateLayerCountBox()
{
  if (stack->GetLayerCount() < 2)
    return;
  const QSignalBlocker blocker(layerCountBox);
  layerCountBox->setCurrentIndex(stack->GetLayerCount() / 2 - 1);
}

// A different text goes through Process, which parses it and builds new tables, so callers must
// not hold on to the old widgets or models after this. The rules themselves get the text when the
// field is stored.
void cDesignRulesPageLayers::WriteSetup()
{
  const QString text = stack->FormatSetup();
  if (text != setupField->text())
    setupField->setText(text);
}
