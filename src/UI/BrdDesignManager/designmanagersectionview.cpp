/*
 * Runs one section of the board design manager: a tree of rows with a search field, an actions
 * button and a status label. Rows pass through the search proxy, whose source DetachModel swaps
 * for an empty placeholder and ReattachModel puts back. SourceModelChanged records the column
 * texts that ShowsColumnsOf later compares. SaveOptions turns the header layout, search options
 * and hidden types into strings, and RestoreOptions reads them back under the same keys.
 */
#include "UI/BrdDesignManager/designmanagersectionview.h"

#include "UI/BrdDesignManager/designmanagertreeview.h"
#include "controls/iconset.h"
#include "dialogs/widgets/multicolumnfilterproxymodel.h"
#include "dialogs/widgets/searchwidget.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QHeaderView>
#include <QSizePolicy>
#include <QSpacerItem>
#include <QStandardItemModel>
#include <QToolButton>

// The text is not translated, so it is the same in every interface language.
QString UngroupedRowText()
{
  return QStringLiteral("[Ungrouped]");
}

namespace Ui {

// Holds pointers to the form's widgets. DataView is created under a parent widget, so deleting
// this object leaves the tree alive.
class DesignManagerSectionView : public DesignManagerSectionHead {
public:
  DesignManagerTreeView* DataView;

  void setupUi(QWidget* form)
  {
    SetupHead(form, QStringLiteral("DesignManagerSectionView"), 204);
    SetupSearchRow(9, QSizePolicy::Preferred, new QSpacerItem(9, 0, QSizePolicy::Maximum, QSizePolicy::Minimum));
    DataView = new DesignManagerTreeView(widget);
    SetupTree(DataView, 0);
    retranslateUi(form);
  }

  void retranslateUi(QWidget* form) { RetranslateHead(form, "DesignManagerSectionView"); }
};

}  // namespace Ui

// ---------------------------------------------------------------------------

DesignManagerSectionView::DesignManagerSectionView(QWidget* parent)
    : DesignManagerSectionBase(parent), ui(new Ui::DesignManagerSectionView), placeholder(new QStandardItemModel)
{
  // Creates the widgets, so it has to come before every other use of ui.
  ui->setupUi(this);
  ui->sectionActions->setIcon(SvgIcons::MoreMenu);
  ui->DataView->setRootIsDecorated(false);
  AttachForm(ui, ui->DataView);
}

DesignManagerSectionView::~DesignManagerSectionView()
{
  // The tree view goes with the widgets; it must not look at the proxies or the
  // placeholder on its way.
  ui->DataView->setModel(nullptr);
  delete ui;
  delete placeholder;
}

// The keys must match the literals in RestoreOptions and SaveOptions. HiddenTypes is read and
// written only when the section has a type filter.
QStringList DesignManagerSectionView::OptionKeys()
{
  return {QStringLiteral("Header"), QStringLiteral("FilterOptions"), QStringLiteral("HiddenTypes")};
}

DesignManagerTreeView* DesignManagerSectionView::TreeView() const
{
  return ui->DataView;
}

ContextMenuTreeView::Menu* DesignManagerSectionView::ContextMenu() const
{
  return ui->DataView->GetMenu();
}

SearchWidget* DesignManagerSectionView::Search() const
{
  return ui->filterWidget;
}

QLabel* DesignManagerSectionView::StatusLabel() const
{
  return ui->statusMessage;
}

QToolButton* DesignManagerSectionView::ActionsButton() const
{
  return ui->sectionActions;
}

void DesignManagerSectionView::NotifyCurrentChanged(QItemSelectionModel* selection)
{
  emit CurrentChanged(selection);
}

// The parameters come in another order than the placeholders: 2 selected, 5 filtered and 40 in
// total give "5 of 40 shown (2 selected)".
QString DesignManagerSectionView::CountsMessage(int selected, int totalFiltered, int total) const
{
  return tr("%1 of %2 shown (%3 selected)").arg(totalFiltered).arg(total).arg(selected);
}

namespace {

// Keeps column order, so an added, removed, renamed or moved column makes two lists differ. The
// model must not be null.
QStringList SectionHeaderTexts(const QAbstractItemModel* model)
{
  QStringList texts;
  for (int column = 0; column < model->columnCount(); ++column)
    texts << model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
  return texts;
}

} // namespace

void DesignManagerSectionView::SourceModelChanged(QAbstractItemModel* model)
{
  // A source remembered by DetachModel is dropped here, so a later ReattachModel cannot bring back
  // the previous model.
  rememberedSource = nullptr;
  sourceColumns = model ? SectionHeaderTexts(model) : QStringList();
}

// True only for the current source, and only while its header texts equal those recorded by
// SourceModelChanged.
bool DesignManagerSectionView::ShowsColumnsOf(const QAbstractItemModel* model) const
{
  return model && SourceModel() == model && SearchProxy() && SectionHeaderTexts(model) == sourceColumns;
}

// Pairs with ReattachModel: a second call in between would remember the placeholder instead of the
// real list.
void DesignManagerSectionView::DetachModel()
{
  MultiColumnFilterProxyModel* searchProxy = SearchProxy();
  if (!searchProxy)
    return;
  rememberedSource = searchProxy->sourceModel();
  searchProxy->setSourceModel(placeholder);
}

void DesignManagerSectionView::ReattachModel()
{
  MultiColumnFilterProxyModel* searchProxy = SearchProxy();
  if (!searchProxy || !rememberedSource)
    return;
  searchProxy->setSourceModel(rememberedSource);
  // Sets the search columns again from the popup: a searchable column with an unchecked box stays
  // out of the search.
  for (int column = 0; column < rememberedSource->columnCount(); ++column)
    searchProxy->FilterSetColumnEnabled(column, IsSearchableColumn(column) && IsColumnBoxChecked(column));
  rememberedSource = nullptr;
}

// The button ids in the popup's group are column numbers. A column without a button counts as
// unchecked.
bool DesignManagerSectionView::IsColumnBoxChecked(int column) const
{
  const QAbstractButton* box = ui->filterWidget->GetPopup()->GetIncludeGroup()->button(column);
  return box && box->isChecked();
}

// Each option is restored on its own, and an empty value leaves the current setting alone. Returns
// true when at least one was applied.
bool DesignManagerSectionView::RestoreOptions(const OptionGetter& get)
{
  bool applied = false;
  const QString header = get(QStringLiteral("Header"), QVariant()).toString();
  // The column sizes are kept only after the header has accepted the decoded state.
  if (!header.isEmpty() && ui->DataView->header()->restoreState(QByteArray::fromBase64(header.toLatin1()))) {
    KeepColumnSizes();
    applied = true;
  }
  const QString filterOptions = get(QStringLiteral("FilterOptions"), QVariant()).toString();
  if (!filterOptions.isEmpty()) {
    SearchWidget::Options options = SearchWidget::OptionNone;
    // One unknown key discards the whole value: "OptionRegExp|OptionWholeWord" sets both options,
    // while "OptionRegExp|Other" changes nothing. "OptionNone" alone clears both and counts as
    // applied.
    bool known = true;
    for (const QString& key : filterOptions.split(QLatin1Char('|'))) {
      if (key == QLatin1String("OptionNone"))
        continue;
      if (key == QLatin1String("OptionRegExp"))
        options |= SearchWidget::OptionRegExp;
      else if (key == QLatin1String("OptionWholeWord"))
        options |= SearchWidget::OptionWholeWord;
      else
        known = false;
    }
    if (known) {
      ui->filterWidget->SetOptions(options);
      applied = true;
    }
  }
  if (TypeFilter()) {
    const QString hidden = get(QStringLiteral("HiddenTypes"), QVariant()).toString();
    if (!hidden.isEmpty()) {
      ObjectTypeSet types;
      for (const QString& name : hidden.split(QLatin1Char('|')))
        types.insert(eObjectType(FindObjectTypeByName(name)));
      SetHiddenTypes(types);
      applied = true;
    }
  }
  return applied;
}

// Empty choices are written as words, "OptionNone" or "None", because RestoreOptions skips empty
// strings as if nothing had been saved.
void DesignManagerSectionView::SaveOptions(const OptionSetter& set) const
{
  set(QStringLiteral("Header"), QString::fromLatin1(ui->DataView->header()->saveState().toBase64()));
  const SearchWidget::Options options = ui->filterWidget->GetOptions();
  QStringList keys;
  if (options & SearchWidget::OptionRegExp)
    keys << QStringLiteral("OptionRegExp");
  if (options & SearchWidget::OptionWholeWord)
    keys << QStringLiteral("OptionWholeWord");
  set(QStringLiteral("FilterOptions"), keys.isEmpty() ? QStringLiteral("OptionNone") : keys.join(QLatin1Char('|')));
  if (TypeFilter()) {
    QStringList names;
    for (eObjectType type : HiddenTypes())
      names << GetObjectTypeName(type);
    set(QStringLiteral("HiddenTypes"), names.isEmpty() ? QStringLiteral("None") : names.join(QLatin1Char('|')));
  }
}

// An empty result can also mean that the section has no type filter.
DesignManagerSectionView::ObjectTypeSet DesignManagerSectionView::VisibleTypes() const
{
  return TypeFilter() ? TypeFilter()->VisibleTypes() : ObjectTypeSet();
}

// Subtracts the visible types from those the source model shows: with A, B and C shown and A and C
// visible, B is hidden. Empty when the source is not a KelvoBaseModelClass.
DesignManagerSectionView::ObjectTypeSet DesignManagerSectionView::HiddenTypes() const
{
  const auto* listing = qobject_cast<const KelvoBaseModelClass*>(SourceModel());
  if (!listing)
    return ObjectTypeSet();
  ObjectTypeSet hidden = listing->ShownTypes();
  for (eObjectType type : VisibleTypes())
    hidden.erase(type);
  return hidden;
}


void DesignManagerSectionView::SetVisibleTypes(const ObjectTypeSet& types)
{
  // The selection is cleared before the filter changes, so no row of a type that is about to
  // vanish stays selected.
  if (TypeFilter())
    ui->DataView->clearSelection();
  DesignManagerSectionBase::SetVisibleTypes(types);
}
