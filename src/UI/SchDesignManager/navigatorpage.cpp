/*
 * Builds and drives a panel that lists the contents of a design in one of three views: parts, nets
 * or groups. The view is held in currentView; SetView gives the sections their titles and models
 * and rewires their signals, and Refresh then fills the models. A choice in an upper section
 * rebuilds the models below it, and Show carries the choice of parts, nets, groups and items to
 * the canvas. The counter busy is raised while the page itself changes the sheet or the selection,
 * so that slots which test it ignore the echo. Design changes arrive through OnObjectsChanged and
 * OnNetClassesChanged, and ReapplySelection shows the chosen rows again.
 */
#include "UI/SchDesignManager/navigatorpage.h"

#include "UI/SchDesignManager/schdesignmanagergroupitemsmodel.h"
#include "UI/SchDesignManager/schdesignmanagergroupsmodel.h"
#include "UI/SchDesignManager/schdesignmanageritemsmodel.h"
#include "UI/SchDesignManager/schdesignmanagernetclassandbusmodel.h"
#include "UI/SchDesignManager/schdesignmanagernetitemsmodel.h"
#include "UI/SchDesignManager/schdesignmanagernetsmodel.h"
#include "UI/SchDesignManager/schdesignmanagerpartsmodel.h"
#include "UI/SchDesignManager/schdesignmanagersectionview.h"
#include "UI/SchDesignManager/schdesignmanagersheetsmodel.h"
#include "UI/SchDesignManager/schdesignmanagertreeview.h"
#include "UI/SchDesignManager/showrowsindesign.h"
#include "UI/kelvobasemodel.h"
#include "commands/commands.h"
#include "commands/groupmenus.h"
#include "controls/iconset.h"
#include "editor/drawwindow.h"
#include "editor/editorwindow.h"
#include "help.h"
#include "messages.h"
#include "model/o_drawin.h"
#include "model/o_schema.h"
#include "model/o_sheet.h"
#include "u_ctrl/objectproperties.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelection>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QMetaEnum>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace Ui {

// Holds plain pointers to the widgets of the page. setupUi creates them below the given form,
// whose Qt object tree owns them, so deleting this object frees no widget.
class NavigatorPage {
public:
  QVBoxLayout* verticalLayout;
  QHBoxLayout* titleLayout;
  QLabel* label;
  QComboBox* viewOptionsDrop;
  QPushButton* btnNavigatorHelp;
  QHBoxLayout* horizontalLayout_2;
  QStackedWidget* stackedWidget;
  // Serves both the parts and the nets view; section3 is hidden while parts are shown.
  QWidget* partsStackPage;
  QVBoxLayout* verticalLayout_3;
  QSplitter* splitterNavigator;
  ::SchDesignManagerSectionView* sectionSheetsList;
  ::SchDesignManagerSectionView* section1;
  ::SchDesignManagerSectionView* section2;
  ::SchDesignManagerSectionView* section3;
  QWidget* groupsStackPage;
  QVBoxLayout* verticalLayout_4;
  QSplitter* splitter;
  ::SchDesignManagerSectionView* sectionGroups;
  ::SchDesignManagerSectionView* sectionGroupItems;

  // Creates the title row first, then the two stacked pages. The order in which sections are added
  // to a splitter is their order from top to bottom on screen.
  void setupUi(QWidget* form)
  {
    form->setObjectName(QStringLiteral("NavigatorPage"));
    form->resize(429, 700);
    form->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    verticalLayout = new QVBoxLayout(form);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setContentsMargins(4, 4, 4, 4);
    titleLayout = new QHBoxLayout();
    titleLayout->setObjectName(QStringLiteral("titleLayout"));
    // These four variables are reused for each nested layout below: the current margins are read,
    // and only the sides that would add space between title and lists are set to 0.
    int left = 0, top = 0, right = 0, bottom = 0;
    titleLayout->getContentsMargins(&left, &top, &right, &bottom);
    titleLayout->setContentsMargins(left, top, right, 0);
    const QString titleStyle =
        QStringLiteral("QLabel, QComboBox { padding-left: 10; margin-top: 8; vertical-align: middle; }");
    label = new QLabel(form);
    label->setObjectName(QStringLiteral("label"));
    label->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    QFont font = label->font();
    font.setPointSize(13);
    font.setWeight(75);
    label->setFont(font);
    label->setStyleSheet(titleStyle);
    titleLayout->addWidget(label);
    viewOptionsDrop = new QComboBox(form);
    viewOptionsDrop->setObjectName(QStringLiteral("viewOptionsDrop"));
    // The three rows start empty because retranslateUi fills them by index, and setItemText has no
    // effect on a row that does not exist.
    viewOptionsDrop->addItem(QString());
    viewOptionsDrop->addItem(QString());
    viewOptionsDrop->addItem(QString());
    viewOptionsDrop->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    viewOptionsDrop->setStyleSheet(titleStyle);
    titleLayout->addWidget(viewOptionsDrop);
    btnNavigatorHelp = new QPushButton(form);
    btnNavigatorHelp->setObjectName(QStringLiteral("btnNavigatorHelp"));
    btnNavigatorHelp->setFlat(true);
    btnNavigatorHelp->setStyleSheet(QStringLiteral("QPushButton { vertical-align: middle; border: none; margin-top: 8; }"));
    titleLayout->addWidget(btnNavigatorHelp);
    verticalLayout->addLayout(titleLayout);

    horizontalLayout_2 = new QHBoxLayout();
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    horizontalLayout_2->getContentsMargins(&left, &top, &right, &bottom);
    horizontalLayout_2->setContentsMargins(left, 0, right, bottom);
    stackedWidget = new QStackedWidget(form);
    stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    stackedWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    // Created without a parent; stackedWidget takes ownership when the page is added to it further
    // down.
    partsStackPage = new QWidget();
    partsStackPage->setObjectName(QStringLiteral("partsStackPage"));
    verticalLayout_3 = new QVBoxLayout(partsStackPage);
    verticalLayout_3->setObjectName(QStringLiteral("verticalLayout_3"));
    verticalLayout_3->getContentsMargins(&left, &top, &right, &bottom);
    verticalLayout_3->setContentsMargins(left, 0, right, bottom);
    splitterNavigator = new QSplitter(Qt::Vertical, partsStackPage);
    splitterNavigator->setObjectName(QStringLiteral("splitterNavigator"));
    // Keeps the user from dragging a section down to nothing, from where it would be hard to find
    // again.
    splitterNavigator->setChildrenCollapsible(false);
    // Makes one section as a child of the splitter and names it. The parameter hides the member
    // called splitter, so the same helper serves both pages.
    const auto section = [](QSplitter* splitter, const char* name) {
      auto* view = new ::SchDesignManagerSectionView(splitter);
      view->setObjectName(QLatin1String(name));
      splitter->addWidget(view);
      return view;
    };
    sectionSheetsList = section(splitterNavigator, "sectionSheetsList");
    section1 = section(splitterNavigator, "section1");
    section2 = section(splitterNavigator, "section2");
    section3 = section(splitterNavigator, "section3");
    verticalLayout_3->addWidget(splitterNavigator);
    stackedWidget->addWidget(partsStackPage);

    groupsStackPage = new QWidget();
    groupsStackPage->setObjectName(QStringLiteral("groupsStackPage"));
    verticalLayout_4 = new QVBoxLayout(groupsStackPage);
    verticalLayout_4->setObjectName(QStringLiteral("verticalLayout_4"));
    verticalLayout_4->getContentsMargins(&left, &top, &right, &bottom);
    verticalLayout_4->setContentsMargins(left, 0, right, bottom);
    splitter = new QSplitter(Qt::Vertical, groupsStackPage);
    splitter->setObjectName(QStringLiteral("splitter"));
    sectionGroups = section(splitter, "sectionGroups");
    sectionGroupItems = section(splitter, "sectionGroupItems");
    verticalLayout_4->addWidget(splitter);
    stackedWidget->addWidget(groupsStackPage);

    horizontalLayout_2->addWidget(stackedWidget);
    verticalLayout->addLayout(horizontalLayout_2);
    // Has to follow the creation of the widgets, since it writes through label, viewOptionsDrop
    // and btnNavigatorHelp.
    retranslateUi(form);
    stackedWidget->setCurrentIndex(0);
  }

  void retranslateUi(QWidget* form)
  {
    // SlotViewOptionChanged compares the combo text with translations from this same context, so
    // context and source texts must stay equal in both places.
    const auto tr = [](const char* text) { return QCoreApplication::translate("NavigatorPage", text); };
    form->setWindowTitle(tr("Form"));
    label->setText(tr("View:"));
    viewOptionsDrop->setItemText(0, tr("Parts"));
    viewOptionsDrop->setItemText(1, tr("Nets"));
    viewOptionsDrop->setItemText(2, tr("Groups"));
    // This text does not stay: SetupHelpButton clears it and sets an icon instead.
    btnNavigatorHelp->setText(tr("?"));
  }
};

}  // namespace Ui

namespace NavigatorPageDetail {

// The help topic the design manager panels share.
constexpr int DesignManagerHelpTopic = 33;

// Gives the enumerator's name as text, for example "VIEW_Nets", which SaveState stores and
// RestoreState turns back into a value. The result is null for a number that is not an enumerator.
const char* ViewKey(NavigatorPage::NavigatorViews view)
{
  return QMetaEnum::fromType<NavigatorPage::NavigatorViews>().valueToKey(view);
}

// The combo row of each view.
int ComboRow(NavigatorPage::NavigatorViews view)
{
  // The numbers must follow the row order that retranslateUi fills: Parts in row 0, Nets in row 1,
  // and every other value in row 2, Groups.
  return view == NavigatorPage::VIEW_Parts ? 0 : view == NavigatorPage::VIEW_Nets ? 1 : 2;
}

// Follows drawing, canvas and editor window in turn and gives null as soon as one is absent, so
// callers need a single test before they send anything to the window.
cEditorWindow* EditorWindowOf(const oDrawing* drawing)
{
  cDrawWindow* canvas = drawing ? drawing->GetWindow() : nullptr;
  return canvas ? canvas->GetEditorWindow() : nullptr;
}

// The first index at or below the parent whose sheet context is the sheet; counts the
// hits so that only a sheet found exactly once is chosen.
void FindSheetRows(const QAbstractItemModel* model, const QModelIndex& parent, const oSheet* sheet,
                   QModelIndexList& found)
{
  // Walks depth first through the children of column 0 and does not stop at a hit. A sheet that
  // appears under two nodes therefore leaves two entries in found, and SelectSheetRow then chooses
  // neither.
  for (int row = 0; row < model->rowCount(parent); ++row) {
    const QModelIndex index = model->index(row, 0, parent);
    if (AnyObjectFromVariant(index.data(UserRole::SchematicSheetContextRole)) == sheet)
      found << index;
    FindSheetRows(model, index, sheet, found);
  }
}

}  // namespace NavigatorPageDetail

// The steps depend on each other: setupUi creates the sections, the models come next because
// SetView hands them to those sections, and Refresh loads them last.
NavigatorPage::NavigatorPage(IDesignDocument* newDocument, QWidget* parent)
    : QWidget(parent), form(new Ui::NavigatorPage), document(newDocument)
{
  // Gives null when the document is null or is not an oDrawing. The lists can still exist then,
  // but methods that touch the canvas return early.
  drawing = dynamic_cast<oDrawing*>(document);
  form->setupUi(this);
  form->label->setAttribute(Qt::WA_TranslucentBackground);
  sectionSheetsList = form->sectionSheetsList;
  section1 = form->section1;
  section2 = form->section2;
  section3 = form->section3;
  sectionGroups = form->sectionGroups;
  sectionGroupItems = form->sectionGroupItems;
  // sectionSheetsList is left out of this list because it stays in place across the parts and nets
  // views and has its own slots, while these sections change their role.
  sheetViewSections = {section1, section2, section3};
  groupViewSections = {sectionGroups, sectionGroupItems};
  sectionSheetsList->AddExpandCollapseActions();
  sectionGroups->AddExpandCollapseActions();

  sheetsModel = new cSchDesignManagerSheetsModel(document, this);
  partsModel = new cSchDesignManagerPartsModel(document, this);
  itemsModel = new cSchDesignManagerItemsModel(document, this);
  netClassAndBusModel = new cSchDesignManagerNetClassAndBusModel(document, this);
  netsModel = new cSchDesignManagerNetsModel(document, this);
  netItemsModel = new cSchDesignManagerNetItemsModel(document, this);
  groupsModel = new cSchDesignManagerGroupsModel(document, this);
  groupItemsModel = new cSchDesignManagerGroupItemsModel(document, this);
  // Detail lists come before the lists that feed them: items before parts, net items before nets,
  // and the sheets last. SetDocument, OnSheetOrganisation and OnObjectsChanged walk the models in
  // this order.
  sheetViewModels = {itemsModel, partsModel, netItemsModel, netsModel, netClassAndBusModel, sheetsModel};
  groupViewModels = {groupsModel, groupItemsModel};
  checkboxDelegate = new cCenterAlignCheckboxDelegate(this);
  // A view does not take ownership of its delegate, so the page is given as the delegate's parent.
  sectionGroups->GetTreeView()->setItemDelegate(checkboxDelegate);

  SetupHelpButton();
  SetView(VIEW_Parts);
  // Connected only after the first SetView, so that call cannot come back through the slot. The
  // overload with the text is chosen because the slot decides by the row's text, not its number.
  connect(form->viewOptionsDrop, qOverload<const QString&>(&QComboBox::currentIndexChanged), this,
          &NavigatorPage::SlotViewOptionChanged);
  Refresh();
  SizeSectionsToContents();
}

NavigatorPage::~NavigatorPage()
{
  // Deleting a null pointer does nothing, so a menu pointer that is null needs no test here.
  delete addToMenu;
  delete removeFromMenu;
  // Frees only the structure of pointers; the widgets go later, when the QWidget base destroys its
  // children.
  delete form;
}

void NavigatorPage::SetupHelpButton()
{
  QPushButton* button = form->btnNavigatorHelp;
  button->setText(QString());
  button->setIcon(SvgIcons::Help);
  button->setIconSize(QSize(16, 16));
  button->setFixedSize(25, 25);
  button->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
  connect(button, &QPushButton::clicked, this, &NavigatorPage::SlotBtnFilterHelpClicked);
}

// Replaces the document in the page and in all eight models, so that no list keeps working on the
// previous one. It does not call Refresh itself.
void NavigatorPage::SetDocument(IDesignDocument* newDocument)
{
  document = newDocument;
  drawing = dynamic_cast<oDrawing*>(document);
  for (cSchDesignManagerBaseModel* model : sheetViewModels)
    model->SetDocument(document);
  for (cSchDesignManagerBaseModel* model : groupViewModels)
    model->SetDocument(document);
}

// ---- Views ----

void NavigatorPage::SetupSection(SchDesignManagerSectionView* section, const QString& title,
                                 cSchDesignManagerBaseModel* model, bool typeFilter)
{
  // The steps shared by all sections. Callers that want other tree settings apply them after this
  // call, as SetupSheetsList does with sorting, because the last setting wins.
  section->SetTitle(title);
  section->SetModel(model, typeFilter);
  section->SizeToContentsOnNextLoad();
  // With a delay of 0 a closed node opens at once when something is dragged over it; a negative
  // delay would turn that off.
  section->GetTreeView()->setAutoExpandDelay(0);
  section->GetTreeView()->setSortingEnabled(true);
}

void NavigatorPage::SetupSheetsList()
{
  SetupSection(sectionSheetsList, QStringLiteral("Project Documents"), sheetsModel, false);
  QTreeView* tree = sectionSheetsList->GetTreeView();
  tree->setRootIsDecorated(true);
  tree->setSelectionBehavior(QAbstractItemView::SelectRows);
  tree->header()->resizeSections(QHeaderView::ResizeToContents);
  tree->header()->setStretchLastSection(true);
  // The model's own order shows until the section turns sorting on again.
  tree->setSortingEnabled(false);
}

// Switches the page to a view without loading data. Take a call with VIEW_Nets while Parts is
// shown, once the combo is connected: setCurrentIndex(1) emits "Nets", SlotViewOptionChanged calls
// SetView(VIEW_Nets) again and refreshes, and the inner setCurrentIndex(1) changes nothing, so it
// emits nothing and the recursion ends. currentView is set first so that the nested Refresh
// already takes the branch of the new view.
void NavigatorPage::SetView(NavigatorViews view)
{
  currentView = view;
  // The combo reports a change of its text, and the page answers it with the same view.
  const int comboRow = NavigatorPageDetail::ComboRow(view);
  if (view == VIEW_Groups) {
    form->stackedWidget->setCurrentWidget(form->groupsStackPage);
    form->viewOptionsDrop->setCurrentIndex(comboRow);
    SetupSection(sectionGroups, QStringLiteral("Groups"), groupsModel, false);
    QTreeView* tree = sectionGroups->GetTreeView();
    tree->setRootIsDecorated(true);
    tree->header()->resizeSections(QHeaderView::ResizeToContents);
    tree->header()->setStretchLastSection(true);
    tree->setSortingEnabled(true);
    // A double click on a group opens its properties through SlotPropertiesFromSelection, so it
    // must not open or close the node as well.
    tree->setExpandsOnDoubleClick(false);
    SetupSection(sectionGroupItems, QStringLiteral("Items"), groupItemsModel, true);
  } else if (view == VIEW_Nets) {
    form->stackedWidget->setCurrentWidget(form->partsStackPage);
    form->viewOptionsDrop->setCurrentIndex(comboRow);
    // Undoes the hide() of the parts view, which shares this page.
    section3->show();
    SetupSheetsList();
    SetupSection(section1, QStringLiteral("Net Classes/Busses"), netClassAndBusModel, false);
    SetupSection(section2, QStringLiteral("Nets"), netsModel, true);
    SetupSection(section3, QStringLiteral("Items"), netItemsModel, true);
  } else {
    form->stackedWidget->setCurrentWidget(form->partsStackPage);
    form->viewOptionsDrop->setCurrentIndex(comboRow);
    SetupSheetsList();
    SetupSection(section1, QStringLiteral("Parts"), partsModel, true);
    SetupSection(section2, QStringLiteral("Items"), itemsModel, true);
    // Parts need only two lists. The third loses its model and its slots before it is hidden, so
    // that no net items stay behind in it.
    section3->SetModel(nullptr, false);
    disconnect(section3, nullptr, this, nullptr);
    disconnect(section3->GetTreeView(), nullptr, this, nullptr);
    section3->hide();
  }
  // Comes last, when the sections have their models for the view, and replaces the connections of
  // the view before.
  SetupCurrentViewSlots();
}

// The loop in SetupCurrentViewSlots does not disconnect the sheets list, and this runs on each
// switch to parts or nets. Without Qt::UniqueConnection every switch would add another copy, and
// one click would open the sheet several times.
void NavigatorPage::ConnectSheetsList()
{
  // The sheets list keeps its connections across views: each is made once.
  QTreeView* tree = sectionSheetsList->GetTreeView();
  connect(tree, &QTreeView::expanded, this, &NavigatorPage::SlotSheetViewTreeExpanded, Qt::UniqueConnection);
  connect(sectionSheetsList, &SchDesignManagerSectionView::CurrentChanged, this, &NavigatorPage::SlotCurrentChanged,
          Qt::UniqueConnection);
  connect(tree, &QAbstractItemView::clicked, this, &NavigatorPage::SlotSheetClicked, Qt::UniqueConnection);
}

// Drops the connections from the five changing sections to the page and then makes those of the
// current view. section1, for instance, lists parts in one view and net classes in another;
// without the disconnect a click would run both SlotPartClicked and SlotNetClassOrBusClicked.
void NavigatorPage::SetupCurrentViewSlots()
{
  for (SchDesignManagerSectionView* section : {section1, section2, section3, sectionGroups, sectionGroupItems}) {
    disconnect(section, nullptr, this, nullptr);
    disconnect(section->GetTreeView(), nullptr, this, nullptr);
  }
  // The menu is a sender of its own, so disconnecting the section and its tree does not cover it.
  disconnect(sectionGroups->MoreMenu(), nullptr, this, nullptr);
  if (currentView == VIEW_Groups) {
    QTreeView* groupsTree = sectionGroups->GetTreeView();
    connect(groupsTree, &QTreeView::expanded, this, &NavigatorPage::SlotResizeGroupsViewTree);
    connect(groupsTree, &QTreeView::collapsed, this, &NavigatorPage::SlotResizeGroupsViewTree);
    connect(sectionGroups, &SchDesignManagerSectionView::CurrentChanged, this, &NavigatorPage::SlotGroupClicked);
    connect(sectionGroupItems, &SchDesignManagerSectionView::CurrentChanged, this,
            &NavigatorPage::SlotGroupItemClicked);
    for (SchDesignManagerSectionView* section : groupViewSections)
      connect(section->GetTreeView(), &QAbstractItemView::doubleClicked, this,
              &NavigatorPage::SlotPropertiesFromSelection);
    connect(sectionGroups->MoreMenu(), &QMenu::aboutToShow, this,
            &NavigatorPage::SlotAboutToShowGroupsSectionMoreMenu);
    RebuildMoreMenu(sectionGroups);
    RebuildMoreMenu(sectionGroupItems);
    // The context menu is only emptied here; the slot connected next is told the index under the
    // pointer when a right click comes.
    sectionGroups->GetContextMenu()->Clear();
    connect(sectionGroups->GetTreeView(), &ContextMenuTreeView::ContextMenuRequestedAtIndex, this,
            &NavigatorPage::SlotSetupRightClickContextForGroupsSection);
    sectionGroupItems->GetContextMenu()->Clear();
    connect(sectionGroupItems->GetTreeView(), &ContextMenuTreeView::ContextMenuRequestedAtIndex, this,
            &NavigatorPage::SlotSetupRightClickContextForGroupItemsSection);
    return;
  }
  ConnectSheetsList();
  if (currentView == VIEW_Nets) {
    connect(section1, &SchDesignManagerSectionView::CurrentChanged, this, &NavigatorPage::SlotNetClassOrBusClicked);
    connect(section2, &SchDesignManagerSectionView::CurrentChanged, this, &NavigatorPage::SlotNetClicked);
    connect(section3, &SchDesignManagerSectionView::CurrentChanged, this, &NavigatorPage::SlotNetItemClicked);
    for (SchDesignManagerSectionView* section : sheetViewSections)
      connect(section->GetTreeView(), &QAbstractItemView::doubleClicked, this,
              &NavigatorPage::SlotPropertiesFromSelection);
    // No right-click slot is connected in this view, so entries left from the parts view have to
    // be removed here.
    section1->GetContextMenu()->Clear();
    return;
  }
  connect(section1, &SchDesignManagerSectionView::CurrentChanged, this, &NavigatorPage::SlotPartClicked);
  connect(section2, &SchDesignManagerSectionView::CurrentChanged, this, &NavigatorPage::SlotItemClicked);
  for (SchDesignManagerSectionView* section : {section1, section2})
    connect(section->GetTreeView(), &QAbstractItemView::doubleClicked, this,
            &NavigatorPage::SlotPropertiesFromSelection);
  section1->GetContextMenu()->Clear();
  connect(section1->GetTreeView(), &ContextMenuTreeView::ContextMenuRequestedAtIndex, this,
          &NavigatorPage::SlotSetupRightClickContextForPartsSection);
}

void NavigatorPage::SlotViewOptionChanged(QString ViewName)
{
  const auto tr = [](const char* text) { return QCoreApplication::translate("NavigatorPage", text); };
  // Any text other than the translated "Parts" and "Nets" selects the groups view.
  const NavigatorViews view =
      ViewName == tr("Parts") ? VIEW_Parts : ViewName == tr("Nets") ? VIEW_Nets : VIEW_Groups;
  SetView(view);
  Refresh();
}

void NavigatorPage::SlotBtnFilterHelpClicked()
{
  ShowHelp(NavigatorPageDetail::DesignManagerHelpTopic);
}

void NavigatorPage::TEMPSLOT()
{
  ShowError(QStringLiteral("Nothing implemented here yet!"));
}

// ---- Loading ----

void NavigatorPage::Refresh()
{
  if (currentView == VIEW_Groups)
    LoadGroupView();
  else
    OnSheetOrganisation();
}

void NavigatorPage::OnSheetOrganisation()
{
  // A call that arrives while the page itself is changing the sheet or the selection is dropped,
  // not queued.
  if (!document || busy != 0 || currentView == VIEW_Groups)
    return;
  // The test above leaves only 0 possible here, so this raises the counter by one, and the
  // decrement at the end brings it back to 0.
  busy = 1;
  for (cSchDesignManagerBaseModel* model : sheetViewModels)
    model->Refresh();
  QTreeView* tree = sectionSheetsList->GetTreeView();
  tree->setItemsExpandable(true);
  tree->setSelectionBehavior(QAbstractItemView::SelectRows);
  // Still runs with busy raised: the row is chosen to follow the sheet in the editor, and must not
  // cause that sheet to be opened again.
  SelectCurrentSheet();
  --busy;
}

void NavigatorPage::LoadGroupView()
{
  if (!document || currentView != VIEW_Groups)
    return;
  groupsModel->Refresh();
  groupItemsModel->Refresh();
  QTreeView* tree = sectionGroups->GetTreeView();
  // The index comes from the model the tree holds, since a view cannot use an index of another
  // model. Only the first top-level row is opened.
  if (QAbstractItemModel* model = tree->model())
    tree->expand(model->index(0, 0));
}

void NavigatorPage::SelectCurrentSheet()
{
  oSheet* sheet = document && drawing ? drawing->GetCurrentSheet() : nullptr;
  if (sheet)
    SelectSheetRow(sheet);
}

void NavigatorPage::SelectSheetRow(oSheet* sheet)
{
  QTreeView* tree = sectionSheetsList->GetTreeView();
  tree->setSelectionBehavior(QAbstractItemView::SelectRows);
  QAbstractItemModel* model = tree->model();
  QItemSelectionModel* selection = tree->selectionModel();
  // Without a model there is nothing to search, and without a selection model nothing to select
  // in.
  if (!model || !selection)
    return;
  QModelIndexList found;
  NavigatorPageDetail::FindSheetRows(model, QModelIndex(), sheet, found);
  // A sheet that is not listed, or is listed more than once, leaves the selection as it is.
  if (found.size() != 1)
    return;
  const QModelIndex row = found.first();
  // Opens the row and then each of its ancestors up to the root, so that the row is visible.
  for (QModelIndex index = row; index.isValid(); index = index.parent())
    tree->expand(index);
  // While this is above 0, SlotCurrentChanged skips ReapplySheetClick. When called from
  // OnSheetOrganisation the counter goes from 1 to 2 and back to 1.
  ++busy;
  // The range covers the found column and the one after it, because selectedRows(), on which
  // ReapplySheetClick relies, counts a row only if all its columns are selected. The Select flag
  // adds to the selection and clears nothing.
  selection->select(QItemSelection(row, row.sibling(row.row(), row.column() + 1)), QItemSelectionModel::Select);
  --busy;
}

// ---- Clicks ----

void NavigatorPage::SlotCurrentChanged(const QItemSelectionModel* Selection)
{
  auto* selection = const_cast<QItemSelectionModel*>(Selection);
  if (document) {
    if (currentView == VIEW_Nets) {
      for (SchDesignManagerSectionView* section : {sectionSheetsList, section1, section2, section3})
        RebuildMoreMenu(section);
      // The first list is rebuilt from the chosen sheets, and the lists below it are emptied
      // because their contents belonged to a choice that no longer exists.
      netClassAndBusModel->RebuildInOneReset(sectionSheetsList->GetTreeView()->selectionModel());
      netsModel->Clear();
      netItemsModel->Clear();
    } else if (currentView == VIEW_Parts) {
      for (SchDesignManagerSectionView* section : {sectionSheetsList, section1, section2})
        RebuildMoreMenu(section);
      partsModel->RebuildInOneReset(sectionSheetsList->GetTreeView()->selectionModel());
      itemsModel->Clear();
    } else {
      RebuildMoreMenu(sectionGroups);
      RebuildMoreMenu(sectionGroupItems);
      groupItemsModel->RebuildInOneReset(selection);
      sectionGroupItems->SetModel(groupItemsModel, true);
    }
  }
  // Opens the chosen sheet only if the change came from outside the page's own work, such as a
  // user's choice.
  if (busy == 0)
    ReapplySheetClick();
}

// Treats the chosen sheet row as if it had been clicked. With no row or several rows chosen there
// is no single sheet to open, so nothing happens.
void NavigatorPage::ReapplySheetClick()
{
  const QItemSelectionModel* selection = sectionSheetsList->GetTreeView()->selectionModel();
  const QModelIndexList rows = selection ? selection->selectedRows(0) : QModelIndexList();
  if (rows.size() == 1)
    SlotSheetClicked(rows.first());
}

void NavigatorPage::SlotSheetClicked(QModelIndex SelectedIndex)
{
  if (SelectInDesignEnabled)
    EditSheetOfRow(SelectedIndex);
}

void NavigatorPage::EditSheetOfRow(const QModelIndex& index)
{
  if (!index.isValid() || !drawing)
    return;
  oAny* object = ObjectOfRow(index);
  oSheet* sheet = object ? object->ToSheet() : nullptr;
  cEditorWindow* window = NavigatorPageDetail::EditorWindowOf(drawing);
  if (!sheet || !window)
    return;
  // Changing the sheet can lead back into this page; with busy raised, OnSheetOrganisation and the
  // part, net and item slots return at once.
  ++busy;
  window->EditSheet(sheet->GetSheetID());
  --busy;
}

void NavigatorPage::SlotSheetViewTreeExpanded(QModelIndex)
{
  sectionSheetsList->GetTreeView()->header()->resizeSections(QHeaderView::ResizeToContents);
}

void NavigatorPage::SlotResizeGroupsViewTree(QModelIndex)
{
  sectionGroups->GetTreeView()->header()->resizeSections(QHeaderView::ResizeToContents);
}

// Passes the selection to the canvas together with the two user options for zooming and selecting.
// busy is raised so that reactions to the new canvas selection do not start another round.
void NavigatorPage::Show(const QItemSelectionModel* selection)
{
  if (!drawing)
    return;
  ++busy;
  ShowRowsInDesign(drawing, selection, ZoomToSelectionEnabled, SelectInDesignEnabled);
  --busy;
}

// Removes the button's old connections and menu before building the new one, so that they do not
// pile up with each click. A section without such a button goes straight to RebuildMoreMenu.
void NavigatorPage::RenewSectionMenu(SchDesignManagerSectionView* section)
{
  if (auto* button = section->findChild<QPushButton*>(QStringLiteral("dmsvMoreButton"))) {
    disconnect(button, nullptr, nullptr, nullptr);
    button->setMenu(nullptr);
  }
  RebuildMoreMenu(section);
}

void NavigatorPage::SizeSectionsToContents()
{
  for (SchDesignManagerSectionView* section : {section1, section2, section3, sectionGroups, sectionGroupItems}) {
    section->SizeToContentsOnNextLoad();
    section->ResizeColumnsIfPending();
  }
}

// Shows the parts first and then fills the items list from the same selection. The column widths
// come after the rebuild, because they depend on the new rows.
void NavigatorPage::SlotPartClicked(const QItemSelectionModel* Selection)
{
  if (!document || busy != 0)
    return;
  Show(Selection);
  itemsModel->RebuildInOneReset(const_cast<QItemSelectionModel*>(Selection));
  SizeSectionsToContents();
  RenewSectionMenu(section1);
}

void NavigatorPage::SlotItemClicked(const QItemSelectionModel* Selection)
{
  if (!document || busy != 0)
    return;
  Show(Selection);
  SizeSectionsToContents();
  RenewSectionMenu(section2);
}

// Unlike SlotNetClicked this does not call Show, so choosing a class or bus changes only the
// lists. The items are cleared because they belonged to a net of the previous list.
void NavigatorPage::SlotNetClassOrBusClicked(const QItemSelectionModel* Selection)
{
  if (!document)
    return;
  netsModel->RebuildInOneReset(const_cast<QItemSelectionModel*>(Selection));
  netItemsModel->Clear();
  SizeSectionsToContents();
  RenewSectionMenu(section1);
}

void NavigatorPage::SlotNetClicked(const QItemSelectionModel* Selection)
{
  if (!document || busy != 0)
    return;
  Show(Selection);
  netItemsModel->RebuildInOneReset(const_cast<QItemSelectionModel*>(Selection));
  SizeSectionsToContents();
  RenewSectionMenu(section2);
}

void NavigatorPage::SlotNetItemClicked(const QItemSelectionModel* Selection)
{
  if (!document || busy != 0)
    return;
  Show(Selection);
  SizeSectionsToContents();
  RenewSectionMenu(section3);
}

void NavigatorPage::SlotGroupClicked(const QItemSelectionModel* Selection)
{
  // The test here is whether the groups model is ready, not busy: while the model is not ready its
  // rows are not used as a choice.
  if (!document || !groupsModel->IsReady())
    return;
  Show(Selection);
  // Has to follow Show, since it adds the objects of ungrouped rows to what is shown.
  SelectUngroupedInDesign(Selection);
  groupItemsModel->RebuildInOneReset(const_cast<QItemSelectionModel*>(Selection));
  sectionGroupItems->SetModel(groupItemsModel, true);
  SizeSectionsToContents();
  RenewSectionMenu(sectionGroups);
}

void NavigatorPage::SlotGroupItemClicked(const QItemSelectionModel* Selection)
{
  if (!document)
    return;
  Show(Selection);
  SizeSectionsToContents();
  RenewSectionMenu(sectionGroupItems);
}

// Selects the objects of the chosen ungrouped rows that lie on the current sheet. With exactly one
// row the page first goes to the schematic that owns it; with two or more it stays on the current
// sheet, as the rows may belong to different schematics.
void NavigatorPage::SelectUngroupedInDesign(const QItemSelectionModel* selection)
{
  if (!SelectInDesignEnabled || !document || !drawing || !selection)
    return;
  const bool single = selection->selectedRows(0).size() == 1;
  for (const QModelIndex& index : selection->selectedIndexes()) {
    // selectedIndexes() yields one index per column, so only column 0 is taken; otherwise a row
    // with three columns would be handled three times.
    if (!index.isValid() || index.column() != 0 || !cSchDesignManagerGroupsModel::IsUngroupedRow(index))
      continue;
    if (single) {
      ShowOwnerOfUngroupedRow(index);
      StartShownSelection(drawing);
    }
    // Read after ShowOwnerOfUngroupedRow, which may have changed the current sheet.
    const oSheet* sheet = drawing->GetCurrentSheet();
    if (sheet)
      for (oAny* object : index.data(UserRole::AnyObjectRole).value<std::vector<oAny*>>())
        if (object && object->GetSheet() == sheet)
          drawing->SelectTree(object);
    if (single)
      FinishShownSelection(drawing);
  }
}

void NavigatorPage::ShowOwnerOfUngroupedRow(const QModelIndex& index)
{
  if (!index.isValid() || !document || !drawing || !drawing->GetCurrentSheet())
    return;
  oAny* parent = AnyObjectFromVariant(index.sibling(index.row(), 0).data(UserRole::ParentObjectRole));
  oSchematicBase* owner = parent ? parent->ToSchematicBase() : nullptr;
  // If the owner is already open, the user's current sheet stays, even when it is not the first
  // one.
  if (!owner || owner == drawing->GetCurrentSchematicBase())
    return;
  oSheet* first = owner->GetSheet(1);
  cEditorWindow* window = NavigatorPageDetail::EditorWindowOf(drawing);
  if (!first || !window)
    return;
  ++busy;
  window->EditSheet(first->GetSheetID());
  --busy;
}

// ---- Double click and commands ----

int NavigatorPage::NetClassNumberOfRow(const QModelIndex& index) const
{
  if (!drawing)
    return -1;
  const QModelIndex first = index.sibling(index.row(), 0);
  if (!first.isValid() || !cSchDesignManagerNetClassAndBusModel::NetClassOf(first))
    return -1;
  // The cast keeps the result within 0 to 255, so it can never be mistaken for the -1 that means
  // "no net class": 7 stays 7, while a stored -1 would come back as 255.
  return uint8_t(first.data(UserRole::NetClassIndexRole).toInt());
}

// A row with an object opens the properties dialog, except for a pin, where a double click does
// nothing. Only a row without an object is tried as a net class.
void NavigatorPage::SlotPropertiesFromSelection(QModelIndex Index)
{
  if (!document || !drawing)
    return;
  const int netClass = NetClassNumberOfRow(Index);
  if (oAny* object = ObjectOfRow(Index)) {
    if (object->GetTypeId() == otPin)
      return;
    cMenuObjectProperties dialog(nullptr, object);
    dialog.Execute(QPoint(-1, -1));
    return;
  }
  // For net class 3 the text sent is "CLASS 3;CLASS".
  if (netClass != -1)
    SendCommand(drawing, QStringLiteral("CLASS %1;CLASS").arg(netClass));
}

void NavigatorPage::SendCommand(oDrawing* drawing, const QString& text)
{
  if (cEditorWindow* window = NavigatorPageDetail::EditorWindowOf(drawing))
    window->slotCommand(text);
}

// The object is stored in column 0, so an index from any column is first moved there. An invalid
// index, or a row without an object, gives null.
oAny* NavigatorPage::ObjectOfRow(const QModelIndex& index)
{
  const QModelIndex first = index.sibling(index.row(), 0);
  return first.isValid() ? AnyObjectFromVariant(first.data(UserRole::AnyObjectRole)) : nullptr;
}

// Rows without an object are skipped, so the result can be shorter than the number of chosen rows;
// a null selection gives an empty vector. The pointers are not owned by the caller.
std::vector<oAny*> NavigatorPage::CollectSelectedRowObjects(const QItemSelectionModel* selection)
{
  std::vector<oAny*> objects;
  if (!selection)
    return objects;
  for (const QModelIndex& index : selection->selectedRows(0))
    if (index.isValid())
      if (oAny* object = ObjectOfRow(index))
        objects.push_back(object);
  return objects;
}

// ---- Changes ----

void NavigatorPage::OnObjectsChanged(const ObjectSet& added, const ObjectSet& removed, const ObjectSet& changed)
{
  if (added.empty() && removed.empty() && changed.empty())
    return;
  // Every list finds the same owners: gathered once, not walked through the whole step
  // again for each list.
  KelvoBaseModelClass::ParentSet owners;
  KelvoBaseModelClass::CollectChangedParents(added, removed, changed, owners);
  for (cSchDesignManagerBaseModel* model : groupViewModels)
    model->ProcessChanges(added, removed, changed, owners);
  // The chosen group items may have changed or gone, so the choice is dropped once both group
  // models are up to date.
  sectionGroupItems->GetTreeView()->clearSelection();
  for (cSchDesignManagerBaseModel* model : sheetViewModels) {
    model->ProcessChanges(added, removed, changed, owners);
    if (model->rebuildPending) {
      // Cleared before the rebuild, so that a request made during the rebuild is kept for the next
      // change.
      model->rebuildPending = false;
      model->RebuildInOneReset(nullptr);
    }
  }
}

void NavigatorPage::OnNetClassesChanged(const std::vector<int>& added, const std::vector<int>& removed,
                                        const std::vector<int>& changed)
{
  // Net classes are reported by number and not as objects, so they do not pass through
  // OnObjectsChanged.
  netClassAndBusModel->ProcessNetClassChanges(added, removed, changed);
}

// Goes through the sections from top to bottom, so the lowest one with chosen rows is shown last.
// In the parts and nets views the chosen sheet is opened first, because the rows are then shown on
// top of it.
void NavigatorPage::ReapplySelection()
{
  QList<SchDesignManagerSectionView*> sections;
  if (currentView == VIEW_Groups) {
    sections = groupViewSections;
  } else {
    ReapplySheetClick();
    sections = currentView == VIEW_Nets ? sheetViewSections : QList<SchDesignManagerSectionView*>{section1, section2};
  }
  // A section without chosen rows would clear what the sections before it showed; it
  // only clears when no section has any.
  bool shown = false;
  for (SchDesignManagerSectionView* section : sections) {
    const QItemSelectionModel* selection = section->GetTreeView()->selectionModel();
    if (selection && selection->hasSelection()) {
      Show(selection);
      shown = true;
    }
  }
  // No section has chosen rows, so one call with the empty selection of the last section is enough
  // to clear the canvas.
  if (!shown)
    Show(sections.last()->GetTreeView()->selectionModel());
}

// ---- State ----

void NavigatorPage::RestoreState(BaseDesignManager::Reader reader)
{
  if (!reader)
    return;
  // The view is stored by name, so the enumerators can change their order, but a renamed one is no
  // longer recognised in old settings. A missing entry gives an empty key; it and an unknown name
  // both lead to VIEW_Parts.
  const QByteArray key = reader(QStringLiteral("View"), QVariant()).toString().toLatin1();
  bool known = false;
  const int value = QMetaEnum::fromType<NavigatorViews>().keyToValue(key.constData(), &known);
  SetView(known && !key.isEmpty() ? NavigatorViews(value) : VIEW_Parts);
}

void NavigatorPage::SaveState(BaseDesignManager::Writer writer)
{
  if (writer)
    writer(QStringLiteral("View"), QString::fromLatin1(NavigatorPageDetail::ViewKey(currentView)));
}
