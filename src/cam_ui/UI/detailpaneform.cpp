/*
 * Supplies the building blocks the detail panes assemble their forms from, and the base classes of
 * the group header panes. The helpers depend on call order: AddRows gives the pane its layout, the
 * row helpers find the pane through the returned form layout, and AddExportButton appends to the
 * layout AddRows made. The advanced controls travel as a struct of pointers to widgets owned by
 * their Qt parents, with Load and Store translating between buttons and item.
 */
#include "cam_ui/UI/detailpaneform.h"

#include "cam_ui/UI/treewidgetitem/container/jsonjobcontainer.h"
#include "cam_ui/UI/treewidgetitem/detail/jsonjobdetail.h"
#include "cam_ui/unitsviewerwidget.h"
#include "kelvoassert.h"
#include "cam_ui/UI/zoomablegraphicsview.h"

#include <QCheckBox>
#include <QFont>
#include <QFormLayout>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

#include <initializer_list>

namespace CamDetailPaneForm {

QFormLayout* AddRows(QWidget* pane, const char* formName)
{
  pane->setObjectName(QLatin1String(formName));
  auto* outer = new QVBoxLayout(pane);
  outer->setObjectName(QStringLiteral("verticalLayout"));
  auto* rows = new QFormLayout;
  rows->setObjectName(QStringLiteral("formLayout"));
  rows->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // The form layout must be inside the pane's layout before rows are added, since AddLine and
  // AddCheck get their parent from rows->parentWidget().
  outer->addLayout(rows);
  // The stretch keeps the rows at the top and pushes what is appended later, such as the export
  // button, to the bottom.
  outer->addStretch();
  return rows;
}

QLineEdit* AddLine(QFormLayout* rows, const char* context, const char* label, const char* objectName)
{
  auto* line = new QLineEdit(rows->parentWidget());
  line->setObjectName(QLatin1String(objectName));
  rows->addRow(Translate(context, label), line);
  return line;
}

QCheckBox* AddCheck(QFormLayout* rows, const char* context, const char* text, const char* objectName)
{
  auto* check = new QCheckBox(Translate(context, text), rows->parentWidget());
  check->setObjectName(QLatin1String(objectName));
  // With an empty label the box sits in the field column, in line with the text fields.
  rows->addRow(QString(), check);
  return check;
}

QPushButton* AddExportButton(QWidget* pane, const char* context, const char* text)
{
  auto* button = new QPushButton(Translate(context, text), pane);
  button->setObjectName(QStringLiteral("btnExportFile"));
  button->setEnabled(false);
  auto* row = new QHBoxLayout;
  row->setObjectName(QStringLiteral("hLayoutExport"));
  row->addStretch();
  row->addWidget(button);
  // The cast is unchecked: the pane must already have a QVBoxLayout as its layout, as AddRows sets
  // it.
  static_cast<QVBoxLayout*>(pane->layout())->addLayout(row);
  return button;
}

QString HeadedToolTip(const char* context, const char* heading, const char* text)
{
  // One arg call with two values replaces both markers in one pass, so a %2 inside the heading
  // stays as it is.
  return QStringLiteral("<b>%1</b><br>%2").arg(Translate(context, heading), Translate(context, text));
}

void ShowPreviewPicture(QGraphicsScene* scene, cZoomableGraphicsView* view, const QPixmap& picture)
{
  // clear deletes the previous picture item, which the scene owns; a null picture then leaves the
  // scene empty.
  scene->clear();
  if (picture.isNull())
    return;
  auto* item = scene->addPixmap(picture);
  item->setShapeMode(QGraphicsPixmapItem::BoundingRectShape);
  item->setTransformationMode(Qt::SmoothTransformation);
  // Set explicitly because an automatic scene rectangle grows but does not shrink: a 200 by 100
  // picture shown after one of 800 by 600 would otherwise keep the larger area.
  scene->setSceneRect(0, 0, picture.width(), picture.height());
  view->ZoomFit();
}

namespace {
QToolButton* AdvancedButton(QWidget* parent, const char* context, bool htmlToolTip, const char* objectName,
                            const char* text, const char* icon, const char* toolTip)
{
  auto* button = Named(new QToolButton(parent), objectName);
  button->setText(Translate(context, text));
  const QString tip = Translate(context, toolTip);
  button->setToolTip(htmlToolTip ? QStringLiteral("<html><head/><body><p>%1</p></body></html>").arg(tip) : tip);
  button->setIcon(QIcon(QLatin1String(icon)));
  button->setCheckable(true);
  button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  return button;
}
} // namespace

// Kept untranslated here, as AdvancedButton translates the texts when a pane is built, under that
// pane's context.
const tAdvancedToolTips ExcellonAdvancedToolTips = {"Mirrors Excellon output horizontally.",
                                                    "Mirrors Excellon output vertically.",
                                                    "Rotates Excellon output 90 degrees counterclockwise."};
const tAdvancedToolTips GerberAdvancedToolTips = {"Mirrors Gerber output horizontally.",
                                                  "Mirrors Gerber output vertically.",
                                                  "Rotates Gerber output 90 degrees counterclockwise."};

tAdvancedOptions AddAdvancedOptions(QWidget* pane, QBoxLayout* column, const char* context, bool htmlToolTips,
                                    const QString& offsetXLabel, const QString& offsetYLabel,
                                    const tAdvancedToolTips& toolTips)
{
  tAdvancedOptions controls;
  controls.tbtnAdvancedOptions = Named(new QToolButton(pane), "tbtnAdvancedOptions");
  controls.tbtnAdvancedOptions->setText(Translate(context, "Advanced"));
  controls.tbtnAdvancedOptions->setCheckable(true);
  controls.tbtnAdvancedOptions->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  controls.tbtnAdvancedOptions->setArrowType(Qt::RightArrow);
  controls.tbtnAdvancedOptions->setStyleSheet(QStringLiteral("border: none; background: none;"));
  QFont font = controls.tbtnAdvancedOptions->font();
  font.setPointSize(8);
  controls.tbtnAdvancedOptions->setFont(font);
  column->addWidget(controls.tbtnAdvancedOptions);

  QWidget* row = controls.wAdvanceOptionsContainer = Named(new QWidget(pane), "wAdvanceOptionsContainer");
  // Show hides the controls but not this container, whose minimum height keeps the row's place in
  // the column.
  row->setMinimumHeight(28);
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 0);
  controls.cbMirrorHorizontal =
      AdvancedButton(row, context, htmlToolTips, "cbMirrorHorizontal", "Mirror Horizontally",
                     ":/cam/icons/MirrorHorizontal.svg", toolTips.mirrorHorizontal);
  controls.cbMirrorVertical = AdvancedButton(row, context, htmlToolTips, "cbMirrorVertical", "Mirror Vertically",
                                             ":/cam/icons/MirrorVertical.svg", toolTips.mirrorVertical);
  controls.cbRotate = AdvancedButton(row, context, htmlToolTips, "cbRotate", "Rotate", ":/cam/icons/Rotate.svg",
                                     toolTips.rotate);
  for (QToolButton* button : {controls.cbMirrorHorizontal, controls.cbMirrorVertical, controls.cbRotate})
    line->addWidget(button);
  auto* hOffsetX = Named(new QHBoxLayout, "HLOffsetX");
  auto* hOffsetY = Named(new QHBoxLayout, "HLOffsetY");
  line->addLayout(hOffsetX);
  line->addLayout(hOffsetY);
  line->addStretch();
  column->addWidget(row);

  controls.offsetX = new UnitsViewerWidget(row);
  controls.offsetY = new UnitsViewerWidget(row);
  hOffsetX->addWidget(controls.offsetX);
  hOffsetY->addWidget(controls.offsetY);
  controls.offsetX->SetLabelText(offsetXLabel);
  controls.offsetY->SetLabelText(offsetYLabel);
  // Starts folded, matching the right arrow and the unchecked toggle.
  controls.Show(false);
  return controls;
}

void tAdvancedOptions::Show(bool show) const
{
  tbtnAdvancedOptions->setArrowType(show ? Qt::DownArrow : Qt::RightArrow);
  for (QWidget* control :
       std::initializer_list<QWidget*>{cbMirrorHorizontal, cbMirrorVertical, cbRotate, offsetX, offsetY})
    control->setVisible(show);
}

bool tAdvancedOptions::IsShown() const
{
  // The arrow holds the state; isVisible would report false for open controls while the pane
  // itself is hidden.
  return tbtnAdvancedOptions->arrowType() == Qt::DownArrow;
}

void tAdvancedOptions::Load(const AdvancedOptionsJobDetail& item) const
{
  cbRotate->setChecked(item.GetRotate());
  // Upside-down alone (mirror false, upside-down true) checks both buttons; mirror with
  // upside-down checks Vertical alone, since true != true is false.
  cbMirrorHorizontal->setChecked(item.GetMirror() != item.GetUpsideDown());
  cbMirrorVertical->setChecked(item.GetUpsideDown());
  offsetX->SetValue(item.GetOffsetX());
  offsetX->SetUnit(item.GetUnit());
  offsetY->SetValue(item.GetOffsetY());
  offsetY->SetUnit(item.GetUnit());
}

void tAdvancedOptions::Store(AdvancedOptionsJobDetail& item) const
{
  item.SetRotate(cbRotate->isChecked());
  // Applying the same inequality again undoes the one in Load: both buttons down give mirror false
  // and upside-down true, so storing unchanged buttons keeps the loaded pair.
  item.SetMirror(cbMirrorHorizontal->isChecked() != cbMirrorVertical->isChecked());
  item.SetUpsideDown(cbMirrorVertical->isChecked());
  item.SetOffsetY(offsetY->GetValue());
  item.SetOffsetX(offsetX->GetValue());
}

} // namespace CamDetailPaneForm

CamGroupHeaderPane::CamGroupHeaderPane(QWidget* parent, bool loadWhenSet) : QWidget(parent), loadWhenSet(loadWhenSet)
{
}

void CamGroupHeaderPane::SetJob(Job* item)
{
  // LoadFromJob is virtual, so a derived pane's own loading runs here. With loadWhenSet false the
  // caller has to load in a separate step. The derived constructor must have made leFilePrefix by
  // then, for the base leaves it null.
  group = dynamic_cast<JsonJobContainer*>(item);
  if (loadWhenSet)
    LoadFromJob();
}

void CamGroupHeaderPane::LoadFromJob()
{
  if (group)
    leFilePrefix->setText(group->GetFilenamePrefix());
}

void CamGroupHeaderPane::on_leFilePrefix_textEdited(QString Text)
{
  if (group)
    group->SetFilenamePrefix(Text);
}

CamPrefixHeaderPane::CamPrefixHeaderPane(QWidget* parent, const char* formName, QSize size, const char* labelName,
                                         const char* labelText, bool loadWhenSet)
    : CamGroupHeaderPane(parent, loadWhenSet)
{
  using CamDetailPaneForm::Named;
  QFormLayout* rows = CamDetailPaneForm::AddRows(this, formName);
  resize(size);
  leFilePrefix = Named(new QLineEdit(this), "leFilePrefix");
  rows->addRow(Named(new QLabel(Translate(formName, labelText), this), labelName), leFilePrefix);
  // Runs here and not in the base constructor, because on_leFilePrefix_textEdited can be matched
  // only after the field exists under that name.
  QMetaObject::connectSlotsByName(this);
}
