/*
 * Builds the board panel that lists devices, signals and groups, and carries the rows chosen there
 * over to the drawing and its canvas. Three aspect helpers serve the section views, and SetView
 * lets the signals of at most one of them through. A selection change runs from that helper
 * through CollectSelected into selectedObjects, and ApplySelectionToEditor then zooms, selects or
 * clears according to the two shared option flags. Deletions and several ripups go through
 * EditInStep, which wraps them in one undo step. The form and the helpers must exist before
 * SetMode, SetView or SetDocument runs.
 */
#include "UI/BrdDesignManager/brddesignmanager.h"

#include "Document/DesignDocument.h"
#include "UI/BrdDesignManager/boarddesignmanageroptions.h"
#include "UI/BrdDesignManager/designaspecthelper.h"
#include "UI/BrdDesignManager/designmanagersectionview.h"
#include "UI/BrdDesignManager/designmanagertreeview.h"
#include "UI/Common/designmanagerfiltertab.h"
#include "commands/commands.h"
#include "controls/iconset.h"
#include "editor/drawwindow.h"
#include "editor/runcommandbycode.h"
#include "help.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/o_basegroup.h"
#include "model/o_board.h"
#include "model/o_boardgroup.h"
#include "model/o_connec.h"
#include "model/o_contac.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_group.h"
#include "model/o_signal.h"
#include "model/o_wire.h"
#include "routing/ripuptoolutils.h"
#include "routing/routetoolutils.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QDataStream>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIODevice>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMetaEnum>
#include <QMetaType>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <set>

static_assert(cmdClass == 43, "the net class command keeps its code");

namespace BrdDesignManagerDetail {

// These constants exist for their initialisers, which make the types known to Qt's metatype system
// by name while the program loads.
const int ModeTypeId = qRegisterMetaType<BrdDesignManager::Mode>("BrdDesignManager::Mode");
const int ObjectVectorTypeId = qRegisterMetaType<std::vector<oAny*>>("std::vector<oAny*>");
const int ContextActionTypeId =
    qRegisterMetaType<DesignManagerContextActions::Action>("DesignManagerContextActions::Action");

DesignManagerSectionView* NewSection(const char* name, QWidget* parent)
{
  auto* section = new DesignManagerSectionView(parent);
  section->setObjectName(QString::fromLatin1(name));
  section->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  return section;
}

QSplitter* NewSplitter(const char* name, QWidget* parent)
{
  auto* splitter = new QSplitter(Qt::Vertical, parent);
  splitter->setObjectName(QString::fromLatin1(name));
  splitter->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  // Keeps the user from dragging a section down to nothing.
  splitter->setChildrenCollapsible(false);
  return splitter;
}

QWidget* NewPage(const char* name, const char* layoutName, QVBoxLayout*& layout, QWidget* parent)
{
  auto* page = new QWidget(parent);
  page->setObjectName(QString::fromLatin1(name));
  // The page's layout goes back to the caller through the reference, so that the splitter can be
  // added to it later.
  layout = new QVBoxLayout(page);
  layout->setObjectName(QString::fromLatin1(layoutName));
  layout->setContentsMargins(9, 0, 9, 0);
  return page;
}

// The drawing whose owner chain holds the object.
oDrawing* DrawingOf(oAny* object)
{
  return object ? object->GetOwnerDrawing() : nullptr;
}

void CollectVisible(oAny* object, std::vector<oAny*>& out)
{
  // A signal is collected itself when visible, and its children are looked at either way: a hidden
  // signal with two visible wires gives the two wires. Child signals recurse, so their own
  // children are reached too. The object must not be null.
  if (object->IsVisible(nullptr))
    out.push_back(object);
  if (oSignal* signal = object->ToSignal())
    for (cObjectList* list : signal->GetChildLists())
      for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next()) {
        if (child->ToSignal())
          CollectVisible(child, out);
        else if (child->IsVisible(nullptr))
          out.push_back(child);
      }
}

}  // namespace BrdDesignManagerDetail

namespace Detail = BrdDesignManagerDetail;

// ---- The form ----

void Ui::BrdDesignManager::setupUi(QWidget* form)
{
  form->setObjectName(QStringLiteral("BrdDesignManager"));
  form->setWindowTitle(QStringLiteral("Form"));
  form->resize(413, 560);
  form->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  horizontalLayout = new QHBoxLayout(form);
  horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
  horizontalLayout->setSpacing(0);
  horizontalLayout->setContentsMargins(0, 0, 0, 0);

  scrollArea = new cVerticalScrollArea(form);
  scrollArea->setObjectName(QStringLiteral("scrollArea"));
  scrollArea->setFrameShape(QFrame::NoFrame);
  scrollArea->setLineWidth(0);
  scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scrollArea->setWidgetResizable(true);
  scrollArea->setStyleSheet(QString());
  scrollAreaWidgetContents = new QWidget();
  scrollAreaWidgetContents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
  scrollAreaWidgetContents->setGeometry(0, 0, 413, 560);
  scrollAreaWidgetContents->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  verticalLayout_3 = new QVBoxLayout(scrollAreaWidgetContents);
  verticalLayout_3->setObjectName(QStringLiteral("verticalLayout_3"));
  verticalLayout_3->setSpacing(0);

  horizontalLayout_2 = new QHBoxLayout();
  horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
  const int side = form->style()->pixelMetric(QStyle::PM_LayoutLeftMargin);
  horizontalLayout_2->setContentsMargins(side, 0, side, 10);
  HeaderSection = new QWidget(scrollAreaWidgetContents);
  HeaderSection->setObjectName(QStringLiteral("HeaderSection"));
  horizontalLayout_2->addWidget(HeaderSection);
  verticalLayout_3->addLayout(horizontalLayout_2);

  viewDropHeader = new QHBoxLayout();
  viewDropHeader->setObjectName(QStringLiteral("viewDropHeader"));
  viewDropHeader->setContentsMargins(10, 0, 10, 10);
  label = new QLabel(scrollAreaWidgetContents);
  label->setObjectName(QStringLiteral("label"));
  label->setText(Translate("BrdDesignManager", "View", nullptr));
  label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
  label->setMinimumWidth(50);
  QFont bold = label->font();
  bold.setWeight(75);
  label->setFont(bold);
  viewDropHeader->addWidget(label);
  viewOptionsDrop = new QComboBox(scrollAreaWidgetContents);
  viewOptionsDrop->setObjectName(QStringLiteral("viewOptionsDrop"));
  // The order is fixed: SyncViewSelector and SlotViewOptionChanged take index 0 as devices, 1 as
  // signals and 2 as groups.
  for (const char* item : {"Devices", "Signals", "Groups"})
    viewOptionsDrop->addItem(Translate("BrdDesignManager", item, nullptr));
  viewOptionsDrop->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  viewOptionsDrop->setFrame(false);
  viewDropHeader->addWidget(viewOptionsDrop);
  btnHelp = new QPushButton(scrollAreaWidgetContents);
  btnHelp->setObjectName(QStringLiteral("btnHelp"));
  btnHelp->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  btnHelp->setMinimumSize(25, 25);
  btnHelp->setMaximumSize(25, 25);
  btnHelp->setStyleSheet(QStringLiteral("QPushButton { vertical-align: middle; border: none; }"));
  btnHelp->setFlat(true);
  btnHelp->setText(QStringLiteral("?"));
  viewDropHeader->addWidget(btnHelp);
  verticalLayout_3->addLayout(viewDropHeader);

  stackedWidget = new QStackedWidget(scrollAreaWidgetContents);
  stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
  stackedWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  stackedWidget->setFrameShape(QFrame::NoFrame);

  componentPage = Detail::NewPage("componentPage", "verticalLayout", verticalLayout, stackedWidget);
  splitterComponent = Detail::NewSplitter("splitterComponent", componentPage);
  sectionComponentClass = Detail::NewSection("sectionComponentClass", splitterComponent);
  sectionComponent = Detail::NewSection("sectionComponent", splitterComponent);
  sectionComponentItem = Detail::NewSection("sectionComponentItem", splitterComponent);
  for (QWidget* section : {sectionComponentClass, sectionComponent, sectionComponentItem})
    splitterComponent->addWidget(section);
  verticalLayout->addWidget(splitterComponent);
  stackedWidget->addWidget(componentPage);

  netPage = Detail::NewPage("netPage", "verticalLayout_2", verticalLayout_2, stackedWidget);
  splitterNet = Detail::NewSplitter("splitterNet", netPage);
  sectionNetClass = Detail::NewSection("sectionNetClass", splitterNet);
  sectionNet = Detail::NewSection("sectionNet", splitterNet);
  sectionNetItem = Detail::NewSection("sectionNetItem", splitterNet);
  for (QWidget* section : {sectionNetClass, sectionNet, sectionNetItem})
    splitterNet->addWidget(section);
  verticalLayout_2->addWidget(splitterNet);
  stackedWidget->addWidget(netPage);

  groupsPage = Detail::NewPage("groupsPage", "verticalLayout1", verticalLayout1, stackedWidget);
  splitterGroup = Detail::NewSplitter("splitterGroup", groupsPage);
  sectionGroup = Detail::NewSection("sectionGroup", splitterGroup);
  sectionGroupItem = Detail::NewSection("sectionGroupItem", splitterGroup);
  for (QWidget* section : {sectionGroup, sectionGroupItem})
    splitterGroup->addWidget(section);
  verticalLayout1->addWidget(splitterGroup);
  stackedWidget->addWidget(groupsPage);

  groupsPage1 = new QWidget(stackedWidget);
  groupsPage1->setObjectName(QStringLiteral("groupsPage1"));
  stackedWidget->addWidget(groupsPage1);

  filterPage = new DesignManagerFilterTab(stackedWidget);
  filterPage->setObjectName(QStringLiteral("filterPage"));
  stackedWidget->addWidget(filterPage);

  verticalLayout_3->addWidget(stackedWidget);
  scrollArea->setWidget(scrollAreaWidgetContents);
  horizontalLayout->addWidget(scrollArea);
  QMetaObject::connectSlotsByName(form);
  stackedWidget->setCurrentIndex(0);
}

// ---- Construction ----

BrdDesignManager::BrdDesignManager(IDesignDocument* document, QObject* editorWindow, QWidget* parent)
  : BaseDesignManager(parent), editorWindow(editorWindow), form(std::make_unique<Ui::BrdDesignManager>())
{
  BoardSelectInDesignEnabled = false;
  BoardZoomToSelectionEnabled = false;
  // The order matters. The helpers are given sections of the form, and their setup calls SetMode,
  // which needs the mode actions. SetDocument then hands the document to the helpers, so it has to
  // find them in place.
  SetupUserInterface();
  CreateAspectHelpers();
  if (document)
    SetDocument(document);
  SetupHelpButton();
  form->filterPage->SetOwner(this);
  form->filterPage->Initialise(document, QString());
}

BrdDesignManager::~BrdDesignManager()
{
  // The helpers and sections go with the panel's children; the chosen objects are
  // not owned.
  selectedObjects.Clear();
}

void BrdDesignManager::SetupUserInterface()
{
  form->setupUi(this);

  auto* modeBar = new HToolBar(form->HeaderSection);
  modeBar->setObjectName(QStringLiteral("ModeBar"));
  modeBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  modeActions = new QActionGroup(this);
  modeActions->setExclusive(true);
  browserAction = modeBar->addAction(TR("Browser"));
  browserAction->setData(QVariant::fromValue(Mode::Browser));
  filterAction = modeBar->addAction(TR("Filter"));
  filterAction->setData(QVariant::fromValue(Mode::Filter));
  for (QAction* action : {browserAction, filterAction}) {
    action->setCheckable(true);
    modeActions->addAction(action);
  }
  // The triggered signal comes from the user's choice and not from setChecked, so SetMode can set
  // the check marks itself without being called again.
  connect(modeActions, &QActionGroup::triggered, this,
          [this](QAction* action) { SetMode(action->data().value<Mode>()); });

  auto* optionsBar = new HToolBar(form->HeaderSection);
  optionsBar->setObjectName(QStringLiteral("OptionsBar"));
  optionsBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
  selectAction = optionsBar->addAction(SvgIcons::SelectOnBoard, TR("Select on board"));
  zoomAction = optionsBar->addAction(SvgIcons::ZoomSelect, TR("Zoom to selection"));
  selectAction->setCheckable(true);
  zoomAction->setCheckable(true);
  // The shared flag is written first because ApplySelectionToEditor(false) reads it. Switching the
  // option thus takes effect on the rows already chosen: on, they are selected in the drawing;
  // off, the temporary object is cleared.
  connect(selectAction, &QAction::triggered, this, [this](bool checked) {
    BoardSelectInDesignEnabled = checked;
    ApplySelectionToEditor(false);
  });
  connect(zoomAction, &QAction::triggered, this, [this](bool checked) {
    BoardZoomToSelectionEnabled = checked;
    ApplySelectionToEditor(false);
  });

  auto* header = new QHBoxLayout(form->HeaderSection);
  header->setSpacing(0);
  header->setContentsMargins(0, 0, 0, 0);
  header->addWidget(modeBar);
  header->addStretch(1);
  header->addWidget(optionsBar);

  connect(form->viewOptionsDrop, QOverload<const QString&>::of(&QComboBox::currentIndexChanged), this,
          &BrdDesignManager::SlotViewOptionChanged);
  // The groups splitter is not entered, as it has two sections where these have three. A lookup
  // for the groups view gives null, which the size functions accept, so a switch to or from groups
  // carries no sizes over.
  splitters.insert(PCBComponents, form->splitterComponent);
  splitters.insert(PCBNets, form->splitterNet);
}

void BrdDesignManager::CreateAspectHelpers()
{
  const std::pair<DesignManagerSectionView*, const char*> titles[] = {
      {form->sectionComponentClass, "Device Sets"}, {form->sectionComponent, "Devices"},
      {form->sectionComponentItem, "Items"},        {form->sectionNetClass, "Net Classes"},
      {form->sectionNet, "Signals"},                {form->sectionNetItem, "Items"},
      {form->sectionGroup, "Groups"},               {form->sectionGroupItem, "Items"}};
  for (const auto& entry : titles) {
    DesignManagerSectionView* section = entry.first;
    section->SetTitle(TR(entry.second));
    section->SizeToContentsOnNextLoad();
    section->TreeView()->setAutoExpandDelay(0);
    section->TreeView()->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    section->TreeView()->header()->setStretchLastSection(true);
  }
  form->sectionGroup->TreeView()->setRootIsDecorated(true);

  // A helper starts with its signals blocked, and SetView unblocks the one it shows. Without this,
  // a selection change in a hidden aspect would reach OnAspectSelectionChanged and replace the
  // chosen objects. The groups aspect has no class section and passes null for it.
  const auto add = [this](View which, DesignAspectHelper* helper, DesignManagerSectionView* classSection,
                          DesignManagerSectionView* objectSection, DesignManagerSectionView* itemSection) {
    helper->blockSignals(true);
    helper->SetViews(classSection, objectSection, itemSection);
    connect(helper, &DesignAspectHelper::SelectionChanged, this, &BrdDesignManager::OnAspectSelectionChanged);
    aspectHelpers.insert(which, helper);
  };
  add(PCBComponents, new ComponentAspectHelper(this), form->sectionComponentClass, form->sectionComponent,
      form->sectionComponentItem);
  add(PCBNets, new SignalAspectHelper(this), form->sectionNetClass, form->sectionNet, form->sectionNetItem);
  add(PCBGroups, new GroupAspectHelper(this), nullptr, form->sectionGroup, form->sectionGroupItem);

  // Set before SetMode, which calls SetView with this value in browser mode.
  view = PCBComponents;
  SetMode(Mode::Browser);
  SetView(PCBComponents);
}

void BrdDesignManager::SetupHelpButton()
{
  QPushButton* button = form->btnHelp;
  button->setText(QString());
  button->setIcon(SvgIcons::Help);
  button->setIconSize(QSize(16, 16));
  button->setFixedSize(25, 25);
  button->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
  connect(button, &QPushButton::clicked, this, &BrdDesignManager::SlotBtnFilterHelpClicked);
}

// ---- Mode and view ----

void BrdDesignManager::SetMode(Mode newMode)
{
  // Stored first, because SetView below does nothing unless the mode is already Browser.
  mode = newMode;
  if (mode == Mode::Browser) {
    filterAction->setChecked(false);
    browserAction->setChecked(true);
    form->viewOptionsDrop->show();
    form->label->show();
    form->btnHelp->show();
    form->viewDropHeader->setContentsMargins(10, 0, 10, 10);
    // The filter page may still be on top of the stack; SetView brings the page of the remembered
    // view back and unblocks its helper.
    SetView(view);
  } else {
    form->viewOptionsDrop->hide();
    form->label->hide();
    form->btnHelp->hide();
    form->viewDropHeader->setContentsMargins(0, 0, 0, 0);
    form->stackedWidget->setCurrentWidget(form->filterPage);
  }
  {
    // In filter mode no check mark has been set yet when the mode comes from a restored state.
    // Checking the matching action here unchecks the other one, as the group is exclusive.
    const QSignalBlocker blocker(modeActions);
    for (QAction* action : modeActions->actions())
      if (action->data().value<Mode>() == mode && !action->isChecked()) {
        action->setChecked(true);
        break;
      }
  }
  Refresh();
}

QList<int> BrdDesignManager::GetSplitterSizes(QSplitter* splitter)
{
  return splitter ? splitter->sizes() : QList<int>();
}

void BrdDesignManager::SetSplitterSizes(QSplitter* splitter, const QList<int>& sizes)
{
  if (splitter)
    splitter->setSizes(sizes);
}

void BrdDesignManager::SetView(View newView)
{
  // In filter mode the remembered view stays as it is, so returning to the browser shows the same
  // lists again.
  if (mode != Mode::Browser)
    return;
  if (newView == None)
    newView = PCBComponents;
  // The old helper falls silent before the new one may speak, so two aspects never report at once.
  // When old and new view are the same, the helper is blocked and unblocked again and ends up
  // unblocked.
  if (DesignAspectHelper* current = aspectHelpers.value(view, nullptr))
    current->blockSignals(true);
  // The section heights move along with the user: with 100, 200 and 300 set for devices, the
  // signals view opens with the same three. An empty list means that the old view has no entry in
  // splitters.
  const QList<int> sizes = GetSplitterSizes(splitters.value(view, nullptr));
  if (!sizes.isEmpty())
    SetSplitterSizes(splitters.value(newView, nullptr), sizes);
  view = newView;
  if (DesignAspectHelper* shown = aspectHelpers.value(view, nullptr))
    shown->blockSignals(false);
  SyncViewSelector();
}

void BrdDesignManager::SyncViewSelector()
{
  // Setting the index makes the combo box report a change, which calls SlotViewOptionChanged. For
  // a switch from devices to signals made by code, the index goes from 0 to 1 and the slot returns
  // because the depth is 1. Without the counter it would enter SetView a second time from within
  // the first.
  ++updateDepth;
  QComboBox* selector = form->viewOptionsDrop;
  switch (view) {
  case PCBNets:
    selector->setCurrentIndex(1);
    form->stackedWidget->setCurrentWidget(form->netPage);
    break;
  case PCBGroups:
    selector->setCurrentIndex(2);
    form->stackedWidget->setCurrentWidget(form->groupsPage);
    break;
  default:
    selector->setCurrentIndex(0);
    form->stackedWidget->setCurrentWidget(form->componentPage);
    break;
  }
  --updateDepth;
}

void BrdDesignManager::SlotViewOptionChanged(const QString& ViewName)
{
  if (updateDepth > 0)
    return;
  // The entries are translated, so the text is turned back into its position before it is
  // compared. A text that is not in the list gives -1 and changes nothing.
  const int index = form->viewOptionsDrop->findText(ViewName);
  if (index == 0)
    SetView(PCBComponents);
  else if (index == 1)
    SetView(PCBNets);
  else if (index == 2)
    SetView(PCBGroups);
}

void BrdDesignManager::SlotBtnFilterHelpClicked()
{
  ShowHelp(33);
}

// ---- Document and changes ----

void BrdDesignManager::SetDocument(IDesignDocument* newDocument)
{
  document = newDocument;
  // Chosen objects of another drawing are nothing to mirror; the list joins the next
  // drawing with its next object.
  selectedObjects.Clear();
  selectedObjects.SetOwner(nullptr);
  // A null document is passed on as well, so the helpers and the filter tab let go of the former
  // one.
  for (DesignAspectHelper* helper : aspectHelpers)
    helper->SetDocument(document);
  form->filterPage->SetDocument(document);
}

// ---- View state ----

namespace {
// A QDataStream of the default version: the count, then one 32-bit size each.
QString EncodeDesignManagerSizes(const QList<int>& sizes)
{
  QByteArray bytes;
  QDataStream out(&bytes, QIODevice::WriteOnly);
  // The sizes 100 and 200 become the numbers 2, 100 and 200 in 12 bytes, or 16 Base64 characters.
  // An empty list still writes its count of 0, so the text is not empty.
  out << qint32(sizes.size());
  for (int size : sizes)
    out << qint32(size);
  return QString::fromLatin1(bytes.toBase64());
}

// A text that does not decode, or a short stream, gives what could be read.
QList<int> DecodeDesignManagerSizes(const QString& text)
{
  const QByteArray bytes = QByteArray::fromBase64(text.toLatin1());
  QDataStream in(bytes);
  QList<int> sizes;
  qint32 count = 0;
  in >> count;
  // The count is read from the text and may not match it. A count of 5 followed by two sizes ends
  // at the third read with two sizes kept; a negative count gives an empty list.
  for (qint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
    qint32 size = 0;
    in >> size;
    // A failed read leaves 0 in size, which must not pass for a stored height.
    if (in.status() != QDataStream::Ok)
      break;
    sizes.append(size);
  }
  return sizes;
}

// The enumeration value of a stored key name; -1 for a missing or unknown name.
template <typename Enum>
int DesignManagerEnumFromKey(const QVariant& stored)
{
  if (!stored.isValid())
    return -1;
  bool known = false;
  const int value = QMetaEnum::fromType<Enum>().keyToValue(stored.toString().toLatin1().constData(), &known);
  return known ? value : -1;
}
}  // namespace

void BrdDesignManager::SaveState(Writer writer)
{
  // One set of sizes is kept, that of the current view, and RestoreState applies it to the view
  // stored with it. In filter mode this is the view last shown in the browser.
  writer(QStringLiteral("SplitterSizes"), EncodeDesignManagerSizes(GetSplitterSizes(splitters.value(view, nullptr))));
  writer(QStringLiteral("Mode"), QString::fromLatin1(QMetaEnum::fromType<Mode>().valueToKey(int(mode))));
  writer(QStringLiteral("View"), QString::fromLatin1(QMetaEnum::fromType<View>().valueToKey(int(view))));
  // QVariant::toBool ignores case when it reads a text, so FALSE comes back as false in
  // RestoreState.
  const auto flag = [](bool on) { return on ? QStringLiteral("TRUE") : QStringLiteral("FALSE"); };
  writer(QStringLiteral("Zoom"), flag(zoomAction->isChecked()));
  writer(QStringLiteral("Select"), flag(selectAction->isChecked()));
  for (View which : {PCBNets, PCBComponents, PCBGroups})
    if (DesignAspectHelper* helper = aspectHelpers.value(which, nullptr))
      helper->SaveState(writer);
}

bool BrdDesignManager::RestoreState(Reader reader)
{
  const QString onByDefault = QStringLiteral("true");
  // setChecked does not emit triggered, so the handlers that normally write the shared flags do
  // not run; each flag is copied from its action by hand.
  zoomAction->setChecked(reader(QStringLiteral("Zoom"), onByDefault).toBool());
  BoardZoomToSelectionEnabled = zoomAction->isChecked();
  selectAction->setChecked(reader(QStringLiteral("Select"), onByDefault).toBool());
  BoardSelectInDesignEnabled = selectAction->isChecked();

  const int storedMode = DesignManagerEnumFromKey<Mode>(reader(QStringLiteral("Mode"), QVariant()));
  const int storedView = DesignManagerEnumFromKey<View>(reader(QStringLiteral("View"), QVariant()));
  // The answer tells whether some stored state turned up: a mode, a view, a helper's state or
  // splitter sizes. The two options do not count, since their default makes a missing value look
  // like a stored one.
  bool found = storedMode >= 0 || storedView >= 0;
  // The view is replaced directly here, so SetView will no longer know the old one and could not
  // block its helper. With a stored filter mode SetView does nothing, and the helpers stay blocked
  // until the browser is shown.
  if (DesignAspectHelper* current = aspectHelpers.value(view, nullptr))
    current->blockSignals(true);
  view = storedView >= 0 ? View(storedView) : PCBComponents;
  SetMode(storedMode >= 0 ? Mode(storedMode) : Mode::Browser);
  // The sections come after the mode: its refresh sizes the columns to their contents,
  // which would undo a restored header.
  for (View which : {PCBNets, PCBComponents, PCBGroups})
    if (DesignAspectHelper* helper = aspectHelpers.value(which, nullptr))
      found |= helper->RestoreState(reader);

  const QString sizes = reader(QStringLiteral("SplitterSizes"), QString()).toString();
  if (sizes.isEmpty())
    return found;
  // Applied last and to the restored view. For the groups view the lookup gives null and the sizes
  // are ignored.
  SetSplitterSizes(splitters.value(view, nullptr), DecodeDesignManagerSizes(sizes));
  return true;
}

void BrdDesignManager::Refresh()
{
  for (DesignAspectHelper* helper : aspectHelpers)
    helper->Refresh();
  form->filterPage->Refresh();
}

void BrdDesignManager::DesignChanged(const ObjectSet& inserted, const ObjectSet& removed, const ObjectSet& changed,
                                     bool undone)
{
  // A removed object may be freed with its undo step: it is mirrored no more.
  for (oAny* object : removed)
    while (selectedObjects.Contains(object))
      selectedObjects.RemoveFirst(object);
  // Blocked helpers are updated too, so a hidden view is current when it is shown.
  for (DesignAspectHelper* helper : aspectHelpers)
    helper->PartialUpdate(inserted, removed, changed, undone);
  // The filter tab is told that something changed, not what.
  if (!inserted.empty() || !removed.empty() || !changed.empty())
    form->filterPage->SetChangeDetected(true);
}

void BrdDesignManager::NetClassesChanged(const std::vector<int>& added, const std::vector<int>& removed,
                                         const std::vector<int>& changed)
{
  if (DesignAspectHelper* signalHelper = aspectHelpers.value(PCBNets, nullptr))
    signalHelper->NetClassesUpdate(added, removed, changed);
}

void BrdDesignManager::SelectionChanged(QItemSelectionModel* selection)
{
  UpdateEditorSelectionFromView(QModelIndex(), selection);
}

void BrdDesignManager::OnParameterChanged()
{
  for (DesignAspectHelper* helper : aspectHelpers)
    helper->OnParameterChanged();
}

// ---- Selection mirroring ----

oDrawing* BrdDesignManager::Drawing() const
{
  // Null both without a document and for a document that is not a drawing; callers test this one
  // result for both cases.
  return dynamic_cast<oDrawing*>(document);
}

cDrawWindow* BrdDesignManager::Canvas() const
{
  oDrawing* drawing = Drawing();
  return drawing ? drawing->GetWindow() : nullptr;
}

oAny* BrdDesignManager::IndexObject(const QModelIndex& index)
{
  // The object is stored in column 0, so a click on another cell of the row is led back to it.
  return index.isValid() ? AnyObjectFromVariant(index.sibling(index.row(), 0).data(UserRole::AnyObjectRole))
                         : nullptr;
}

std::vector<oAny*> BrdDesignManager::CollectSelected(const QItemSelectionModel* selectionModel) const
{
  std::vector<oAny*> list;
  if (!selectionModel)
    return list;
  for (const QModelIndex& index : selectionModel->selectedIndexes()) {
    // The selection holds one index for each selected cell: a selected row of four columns comes
    // four times but must give its object once.
    if (index.column() != 0)
      continue;
    const QVariant value = index.data(UserRole::AnyObjectRole);
    if (oAny* object = AnyObjectFromVariant(value)) {
      oBoardGroup* group = object->ToBoardGroup();
      // A group that cannot be selected itself is replaced by its members, one level deep. A
      // selectable group stays a single entry.
      if (group && !group->IsSelectable()) {
        for (oAny* member : group->GetMembers())
          list.push_back(member);
      } else {
        list.push_back(object);
      }
    } else if (value.canConvert<std::vector<oAny*>>()) {
      // A row can also stand for several objects at once; null entries are left out, as the
      // callers use the objects unchecked.
      for (oAny* entry : value.value<std::vector<oAny*>>())
        if (entry)
          list.push_back(entry);
    }
  }
  return list;
}

void BrdDesignManager::OnAspectSelectionChanged(QItemSelectionModel* selectionModel)
{
  if (!document)
    return;
  // An empty selection is carried through to ApplySelectionToEditor, so that clearing the rows
  // also clears what they had selected in the drawing. UpdateEditorSelectionFromView differs here
  // and returns early.
  const std::vector<oAny*> list = CollectSelected(selectionModel);
  selectedObjects.Clear();
  oDrawing* drawing = Drawing();
  const bool onBoard = drawing && drawing->GetRootObject() && drawing->GetRootObject()->ToBoard();
  if (!list.empty() && onBoard)
    for (oAny* object : list) {
      // A contact reference is replaced by the contact it refers to, and a reference without one
      // is skipped.
      oContactRef* reference = object->ToContactRef();
      oAny* shown = reference ? static_cast<oAny*>(reference->GetContact()) : object;
      if (shown)
        selectedObjects.Add(shown);
    }
  ApplySelectionToEditor(false);
}

void BrdDesignManager::UpdateEditorSelectionFromView(const QModelIndex& Index, QItemSelectionModel* SelectionModel)
{
  Q_UNUSED(Index);
  if (!document)
    return;
  const std::vector<oAny*> list = CollectSelected(SelectionModel);
  selectedObjects.Clear();
  oDrawing* drawing = Drawing();
  const bool onBoard = drawing && drawing->GetRootObject() && drawing->GetRootObject()->ToBoard();
  // With nothing chosen the editor keeps its zoom and selection.
  if (list.empty() || !onBoard)
    return;
  for (oAny* object : list)
    selectedObjects.Add(object);
  // Forced, so the objects are zoomed to and selected even when both options are off.
  ApplySelectionToEditor(true);
}

void BrdDesignManager::ClearTemporaryObject()
{
  if (cDrawWindow* canvas = Canvas()) {
    canvas->SetPseudoObject(nullptr, false, false, IdentityTransformation, false);
    canvas->Redraw(false);
  }
}

void BrdDesignManager::ApplySelectionToEditor(bool force)
{
  oDrawing* drawing = Drawing();
  if (!document || !drawing)
    return;
  cDrawWindow* canvas = Canvas();
  // This filtered list serves the zoom alone; the selection below works on the full
  // selectedObjects.
  oContainer shown;
  for (oAny* object : selectedObjects.GetItems()) {
    // A selectable group of nothing but groups has no place to zoom to.
    if (oBaseGroup* group = object->ToBaseGroup())
      if (group->IsSelectable() && group->GetObjectsRecursive().isEmpty())
        continue;
    shown.Add(object);
  }
  // The option or a forced call allows the zoom, but it also needs an object left in the list and
  // an open window.
  if ((BoardZoomToSelectionEnabled || force) && shown.Count() > 0 && canvas)
    canvas->ZoomToObjects(&shown, QMap<const oAny*, oAny*>(), 0.3);
  if (BoardSelectInDesignEnabled || force)
    MirrorSelectionIntoDrawing();
  else
    ClearTemporaryObject();
  drawing->NotifyObserversOfObject(cEvent(evNone));
}

void BrdDesignManager::SelectInDrawing(oAny* object)
{
  std::vector<oAny*> collected;
  // Works on the drawing that owns the object, found through the object itself. An object without
  // a drawing selects nothing.
  Detail::CollectVisible(object, collected);
  if (oDrawing* owner = Detail::DrawingOf(object))
    owner->SelectObjects(collected);
}

void BrdDesignManager::MirrorSelectionIntoDrawing()
{
  oDrawing* drawing = Drawing();
  if (!drawing)
    return;
  // The canvas may still show the group that an earlier run set at the end of this method, so it
  // is taken off before SetGroup replaces that group.
  ClearTemporaryObject();
  oAny* edited = drawing->GetCurrentObject();
  // Without a current object there is no group, and the block at the end then shows neither a
  // temporary object nor a marker.
  drawing->SetGroup(edited ? new oGroup(edited, true) : nullptr);
  drawing->ClearSelection();
  // Comes after ClearSelection, which would otherwise undo it, and before the bounding box is
  // read, so that the box is taken once the objects are selected.
  for (oAny* object : selectedObjects.GetItems())
    SelectInDrawing(object);
  if (edited)
    edited->SetFlags(0x400);
  cDrawWindow* canvas = Canvas();
  if (canvas && drawing->GetGroup()) {
    canvas->SetPseudoObject(drawing->GetGroup(), false, false, IdentityTransformation, false);
    const cBox box = drawing->GetGroup()->GetBoundingBox();
    canvas->SetMarkerRectangle(box.left, box.bottom, box.right, box.top);
  }
}

// ---- Jumps from a contact ----

void BrdDesignManager::ShowComponent(oAny* element)
{
  if (DesignAspectHelper* helper = aspectHelpers.value(PCBComponents, nullptr))
    helper->SelectObject(element);
}

void BrdDesignManager::ShowSignal(oAny* signal)
{
  if (DesignAspectHelper* helper = aspectHelpers.value(PCBNets, nullptr))
    helper->SelectObject(signal);
}

void BrdDesignManager::ContactToComponent(const QModelIndex& Index, QItemSelectionModel* SelectionModel)
{
  Q_UNUSED(SelectionModel);
  oAny* object = IndexObject(Index);
  oContactRef* reference = object ? object->ToContactRef() : nullptr;
  if (!reference)
    return;
  if (oElement* element = reference->GetElement()) {
    // The view changes first: that unblocks the device helper, so that a selection change caused
    // by ShowComponent can reach the editor.
    SetView(PCBComponents);
    ShowComponent(element);
    return;
  }
  ShowTitledMessage(mkWarning | mbOk, TR("Device not found"), TR("Contact does not belong to any device"), this);
}

void BrdDesignManager::ContactToSignal(const QModelIndex& Index, QItemSelectionModel* SelectionModel)
{
  Q_UNUSED(SelectionModel);
  oAny* object = IndexObject(Index);
  // This jump starts from a contact, while ContactToComponent needs a contact reference; a row
  // holding anything else is ignored without a message.
  oContact* contact = object ? object->ToContact() : nullptr;
  if (!contact)
    return;
  if (oSignal* signal = contact->Signal()) {
    SetView(PCBNets);
    ShowSignal(signal);
    return;
  }
  ShowTitledMessage(mkWarning | mbOk, TR("Signal not found"), TR("Contact is not connected to any signal"), this);
}

// ---- Editing slots ----

std::vector<oAny*> BrdDesignManager::RowObjects(const QItemSelectionModel* selectionModel)
{
  std::vector<oAny*> objects;
  if (!selectionModel)
    return objects;
  // selectedRows gives a row once, and only if all its columns are selected. Unlike
  // CollectSelected, this leaves groups whole, so an edit applies to the row's own object.
  for (const QModelIndex& index : selectionModel->selectedRows(0))
    if (oAny* object = AnyObjectFromVariant(index.data(UserRole::AnyObjectRole)))
      objects.push_back(object);
  return objects;
}

void BrdDesignManager::EditInStep(int command, QItemSelectionModel* selectionModel, bool clearTemporary,
                                  const std::function<void(const std::vector<oAny*>&)>& work)
{
  oDrawing* drawing = Drawing();
  if (!document || !drawing)
    return;
  // The rows are read before the step begins, because the work may change the lists they come
  // from.
  const std::vector<oAny*> objects = RowObjects(selectionModel);
  // The step takes the command's name and encloses the whole work, so one undo takes back the edit
  // of all chosen rows. The work has to return normally for the step to be closed.
  drawing->BeginUndoStep(GetCommandName(command));
  work(objects);
  drawing->EndUndoStep();
  // The objects the temporary object showed may be gone.
  if (clearTemporary && BoardSelectInDesignEnabled)
    ClearTemporaryObject();
}

std::vector<oElement*> BrdDesignManager::ChosenElements(const QItemSelectionModel* selectionModel)
{
  std::vector<oElement*> elements;
  // Rows of other kinds drop out and the order of the selection is kept.
  for (oAny* object : RowObjects(selectionModel))
    if (oElement* element = object->ToElement())
      elements.push_back(element);
  return elements;
}

std::vector<oSignal*> BrdDesignManager::ChosenSignals(const QItemSelectionModel* selectionModel)
{
  std::vector<oSignal*> signalList;
  for (oAny* object : RowObjects(selectionModel))
    if (oSignal* signal = object->ToSignal())
      signalList.push_back(signal);
  return signalList;
}

void BrdDesignManager::DeleteObjects(const QModelIndex& Index, QItemSelectionModel* SelectionModel)
{
  Q_UNUSED(Index);
  EditInStep(cmdDelete, SelectionModel, true, [](const std::vector<oAny*>& objects) {
    for (oAny* object : objects) {
      oAny* owner = object->Parent();
      // Deletion goes through the parent, and the first object that has none or is refused ends
      // the loop. If the second of three fails, the first stays deleted and the third is not
      // tried.
      if (!owner || owner->DeleteChild(object) != 1)
        break;
    }
  });
}

void BrdDesignManager::RipupSignals(const QModelIndex& Index, QItemSelectionModel* SelectionModel)
{
  Q_UNUSED(Index);
  EditInStep(cmdRipup, SelectionModel, true, [](const std::vector<oAny*>& objects) {
    for (oAny* object : objects)
      if (object->ToSignal())
        RipupToolUtils::RipupSignal(object);
  });
}

void BrdDesignManager::RipupContactSignals(const QModelIndex& Index, QItemSelectionModel* SelectionModel)
{
  Q_UNUSED(Index);
  EditInStep(cmdRipup, SelectionModel, true, [](const std::vector<oAny*>& objects) {
    for (oAny* object : objects)
      if (oContact* contact = object->ToContact())
        if (oSignal* signal = contact->Signal())
          RipupToolUtils::RipupSignal(signal);
  });
}

void BrdDesignManager::RipupObjects(const QModelIndex& Index, QItemSelectionModel* SelectionModel)
{
  Q_UNUSED(Index);
  EditInStep(cmdRipup, SelectionModel, true, [](const std::vector<oAny*>& objects) {
    // The owners are taken first: a ripped via leaves its signal.
    std::vector<oSignal*> owners;
    for (oAny* object : objects) {
      // Owners are listed once each: three wires of one signal give one owner, and its wires are
      // optimized once, after all three are ripped up.
      oSignal* signal = object->Parent() ? object->Parent()->ToSignal() : nullptr;
      if (signal && std::find(owners.begin(), owners.end(), signal) == owners.end())
        owners.push_back(signal);
    }
    for (oAny* object : objects)
      RipupToolUtils::RipupObject(object);
    for (oSignal* signal : owners)
      RipupToolUtils::OptimizeWires(signal);
  });
}

void BrdDesignManager::RipupConnectedCopper(const QModelIndex& Index, QItemSelectionModel* SelectionModel)
{
  Q_UNUSED(Index);
  EditInStep(cmdRipup, SelectionModel, false, [](const std::vector<oAny*>& objects) {
    // The flag is what separates this from RipupConnectedCopperOnLayer, which passes true.
    RipupToolUtils::RipupConnectedCopperOfObjects(objects, false);
  });
}

void BrdDesignManager::RipupConnectedCopperOnLayer(const QModelIndex& Index, QItemSelectionModel* SelectionModel)
{
  Q_UNUSED(Index);
  EditInStep(cmdRipup, SelectionModel, false, [](const std::vector<oAny*>& objects) {
    RipupToolUtils::RipupConnectedCopperOfObjects(objects, true);
  });
}

void BrdDesignManager::RipupBetweenComponents(const QModelIndex& Index, QItemSelectionModel* SelectionModel)
{
  Q_UNUSED(Index);
  if (!document || !Drawing())
    return;
  const std::vector<oElement*> elements = ChosenElements(SelectionModel);
  // The call below takes a pair. Rows that are not devices have been dropped already, so two
  // devices and one other row still pass.
  if (elements.size() != 2) {
    ShowError(TR("Ripup between devices only works for selections of two devices"));
    return;
  }
  if (!RipupToolUtils::RipupBetweenComponents(elements[0], elements[1]))
    ShowMessage(mkInfo | mbOk, QStringLiteral("Nothing to ripup!"));
}

void BrdDesignManager::QuickRouteAirwires(const QModelIndex& Index, QItemSelectionModel* SelectionModel)
{
  Q_UNUSED(Index);
  if (!document || !Drawing())
    return;
  std::vector<oWire*> airWires;
  // Wires that are already routed are skipped, so a mixed selection routes its airwires alone.
  for (oAny* object : RowObjects(SelectionModel))
    if (oWire* wire = object->ToWire(); wire && wire->IsAirWire())
      airWires.push_back(wire);
  if (airWires.size() == 1)
    RunRouteAirWire(airWires.front());
  else
    RunRouteAirWires(airWires);
}

void BrdDesignManager::QuickRouteSignals(const QModelIndex& Index, QItemSelectionModel* SelectionModel)
{
  Q_UNUSED(Index);
  if (!document || !Drawing())
    return;
  std::vector<oSignal*> signalList;
  for (oAny* object : RowObjects(SelectionModel)) {
    // A contact row stands for its signal, any other row for itself if it is a signal. An
    // unconnected contact gives null and is skipped.
    oContact* contact = object->ToContact();
    oSignal* signal = contact ? contact->Signal() : object->ToSignal();
    // Keeps signals that still have airwires, once each. Two contacts of the same unrouted signal
    // give one entry and so take the single-signal call below.
    if (signal && signal->GetAirwireLength() > 0 &&
        std::find(signalList.begin(), signalList.end(), signal) == signalList.end())
      signalList.push_back(signal);
  }
  if (signalList.size() == 1) {
    RunRouteSignal(signalList.front());
  } else if (!signalList.empty()) {
    RunRouteSignals(signalList);
  } else {
    // Reached when no chosen row leads to a signal with airwires left.
    Beep();
    ShowError(TR("Signal(s) routed."));
  }
}

void BrdDesignManager::FanoutDevices(const QModelIndex& Index, QItemSelectionModel* SelectionModel)
{
  Q_UNUSED(Index);
  if (!document || !Drawing())
    return;
  const std::vector<oElement*> elements = ChosenElements(SelectionModel);
  // Without a device among the rows no command is started.
  if (!elements.empty())
    RunFanoutDevices(elements);
}

void BrdDesignManager::FanoutSignals(const QModelIndex& Index, QItemSelectionModel* SelectionModel)
{
  Q_UNUSED(Index);
  if (!document || !Drawing())
    return;
  const std::vector<oSignal*> signalList = ChosenSignals(SelectionModel);
  if (!signalList.empty())
    RunFanoutSignals(signalList);
}

void BrdDesignManager::EditNetClasses()
{
  // Goes to the editor window as a command code and depends on neither the document nor the chosen
  // rows. The assertion at the top stops the build if the code changes.
  RunCommandByCode(editorWindow, cmdClass);
}
