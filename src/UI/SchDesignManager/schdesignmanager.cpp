/*
 * Builds the schematic design manager's widget tree and switches it between the browser page and
 * the filter tab. Clicks on the mode bar and restored settings take the same path: the value is
 * checked, the matching page is raised, the check mark follows and the shown page is refreshed.
 * Design changes are passed on to the pages according to the current mode. The two option buttons
 * write flags that live outside this object, so a check mark and its flag are set in separate
 * steps.
 */
#include "UI/SchDesignManager/schdesignmanager.h"

#include "UI/Common/designmanagerfiltertab.h"
#include "UI/SchDesignManager/navigatorpage.h"
#include "UI/SchDesignManager/showrowsindesign.h"
#include "controls/iconset.h"
#include "model/o_drawin.h"
#include "commands/commands.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QMetaEnum>
#include <QMetaObject>
#include <QStackedWidget>
#include <QVBoxLayout>

void Ui::SchDesignManager::setupUi(QWidget* form)
{
  if (form->objectName().isEmpty())
    form->setObjectName(QStringLiteral("SchDesignManager"));
  form->resize(300, 615);
  form->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  verticalLayout = new QVBoxLayout(form);
  verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
  verticalLayout->setSpacing(6);
  verticalLayout->setContentsMargins(0, 0, 0, 0);

  dockWidgetContents = new QWidget(form);
  dockWidgetContents->setObjectName(QStringLiteral("dockWidgetContents"));
  dockWidgetContents->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  layoutMain = new QVBoxLayout(dockWidgetContents);
  layoutMain->setObjectName(QStringLiteral("layoutMain"));
  layoutMain->setContentsMargins(0, 0, 0, 0);

  scrollArea = new cVerticalScrollArea(dockWidgetContents);
  scrollArea->setObjectName(QStringLiteral("scrollArea"));
  scrollArea->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  scrollArea->setWidgetResizable(true);
  // Created without a parent, because setWidget below hands it to the scroll area; the two pages
  // likewise get their parent from the stacked widget's addWidget.
  scrollAreaWidgetContents = new QWidget();
  scrollAreaWidgetContents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
  scrollAreaWidgetContents->setGeometry(QRect(0, 0, 298, 613));
  verticalLayout_2 = new QVBoxLayout(scrollAreaWidgetContents);
  verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
  verticalLayout_2->setSpacing(6);
  verticalLayout_2->setContentsMargins(4, 4, 4, 4);

  layoutTopBar = new QHBoxLayout();
  layoutTopBar->setObjectName(QStringLiteral("layoutTopBar"));
  layoutTopBar->setSpacing(6);
  headerWidget = new QWidget(scrollAreaWidgetContents);
  headerWidget->setObjectName(QStringLiteral("headerWidget"));
  headerWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  headerWidget->setMinimumSize(QSize(2, 25));
  layoutTopBar->addWidget(headerWidget);
  verticalLayout_2->addLayout(layoutTopBar);

  stackedWidget = new QStackedWidget(scrollAreaWidgetContents);
  stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
  stackedWidget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  browserPage = new ::NavigatorPage(nullptr, nullptr);
  browserPage->setObjectName(QStringLiteral("browserPage"));
  // The order of the two addWidget calls matters: ApplyMode finds the pages by position, the
  // browser at 0 and the filter at 1.
  stackedWidget->addWidget(browserPage);
  filterPage = new DesignManagerFilterTab();
  filterPage->setObjectName(QStringLiteral("filterPage"));
  filterPage->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  stackedWidget->addWidget(filterPage);
  verticalLayout_2->addWidget(stackedWidget);

  scrollArea->setWidget(scrollAreaWidgetContents);
  layoutMain->addWidget(scrollArea);
  verticalLayout->addWidget(dockWidgetContents);

  form->setWindowTitle(QCoreApplication::translate("SchDesignManager", "SchDesignManager"));
  stackedWidget->setCurrentIndex(0);
  QMetaObject::connectSlotsByName(form);
}

SchDesignManager::SchDesignManager(IDesignDocument* newDocument, cEditorWindow* editorWindow, QWidget* parent)
  : BaseDesignManager(parent), form(new Ui::SchDesignManager), window(editorWindow)
{
  // SetupUi has to come first, since everything after it reaches the pages and the header widget
  // through the form. The header's actions do not exist until CreateHeader has run.
  SetupUi();
  form->filterPage->SetOwner(this);
  form->filterPage->Initialise(newDocument, QString());
  // The tab names itself as it builds its form; in the manager it is the filter page.
  form->filterPage->setObjectName(QStringLiteral("filterPage"));
  SetDocument(newDocument);
  CreateHeader();
  // Setting Browser beforehand makes SyncModeFromPage find no difference, as setupUi left page 0
  // current. The page is therefore refreshed once, by the call at the end, and not twice.
  mode = Browser;
  SyncModeFromPage();
  RefreshCurrentPage();
}

SchDesignManager::~SchDesignManager()
{
  // Frees just the struct of pointers; the widgets themselves are children of this widget and go
  // with it in the QWidget destructor.
  delete form;
}

void SchDesignManager::SetupUi()
{
  form->setupUi(this);
}

void SchDesignManager::CreateHeader()
{
  auto* header = new QHBoxLayout(form->headerWidget);
  header->setSpacing(0);
  header->setContentsMargins(0, 0, 0, 0);
  header->addWidget(CreateModeBar());
  header->addStretch(1);
  header->addWidget(CreateOptionsBar());
}

QWidget* SchDesignManager::CreateModeBar()
{
  auto* bar = new HToolBar(form->headerWidget);
  bar->setObjectName(QStringLiteral("ModeBar"));
  bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  actionGroup = new QActionGroup(this);
  actionGroup->setExclusive(true);
  browserAction = bar->addAction(SvgIcons::Package, tr("Browser"));
  // The action carries its mode as an integer, which the triggered handler passes on and ApplyMode
  // compares to find the button to check.
  browserAction->setData(int(Browser));
  filterAction = bar->addAction(SvgIcons::ConnectRouteAll, tr("Filter"));
  filterAction->setData(int(Filter));
  for (QAction* action : {browserAction, filterAction}) {
    action->setCheckable(true);
    actionGroup->addAction(action);
  }
  browserAction->setChecked(true);
  // The triggered signal comes from a user's activation and not from setChecked, so checking a
  // button in code does not switch the mode again.
  connect(actionGroup, &QActionGroup::triggered, this,
          [this](QAction* action) { OnModeSelected(action->data().toInt()); });
  return bar;
}

QWidget* SchDesignManager::CreateOptionsBar()
{
  auto* bar = new HToolBar(form->headerWidget);
  bar->setObjectName(QStringLiteral("OptionsBar"));
  bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
  selectAction = bar->addAction(SvgIcons::SelectOnBoard, tr("Select in design"));
  zoomAction = bar->addAction(SvgIcons::ZoomSelect, tr("Zoom to selection"));
  for (QAction* action : {selectAction, zoomAction}) {
    action->setCheckable(true);
    // Both marks start on. This emits toggled but not triggered, so building the bar leaves the
    // shared option flags as they are.
    action->setChecked(true);
  }
  connect(selectAction, &QAction::triggered, this, &SchDesignManager::OnSelectInDesignToggled);
  connect(zoomAction, &QAction::triggered, this, &SchDesignManager::OnZoomToSelectionToggled);
  return bar;
}

void SchDesignManager::SetDocument(IDesignDocument* newDocument)
{
  document = newDocument;
  // Null when there is no document or when it is not a drawing; code that uses the drawing has to
  // test for that.
  drawing = dynamic_cast<oDrawing*>(document);
  form->browserPage->SetDocument(document);
  form->filterPage->SetDocument(document);
}

// ---- Modes ----

void SchDesignManager::SetMode(int value)
{
  // Changes the stored mode alone; the page shown and the check mark follow in ApplyMode. A value
  // of 7, for example, becomes None.
  mode = value == Browser || value == Filter ? Mode(value) : None;
}

void SchDesignManager::ApplyMode(Mode value)
{
  // Filter gives index 1 and raises the filter tab. None gives -1, so no page is looked up, the
  // visible page stays and the refresh at the end does nothing.
  const int pageIndex = value == Browser ? 0 : value == Filter ? 1 : -1;
  QWidget* page = pageIndex >= 0 ? form->stackedWidget->widget(pageIndex) : nullptr;
  if (page) {
    form->stackedWidget->setCurrentWidget(page);
    mode = value;
  } else {
    mode = None;
  }
  // The group is null until the header has been built. As it is exclusive, checking the action of
  // the new mode unchecks the other one; in mode None no action matches and the marks stay as they
  // were.
  if (actionGroup) {
    const bool blocked = actionGroup->blockSignals(true);
    for (QAction* action : actionGroup->actions())
      if (action->data().toInt() == int(mode) && !action->isChecked()) {
        action->setChecked(true);
        break;
      }
    actionGroup->blockSignals(blocked);
  }
  RefreshCurrentPage();
}

void SchDesignManager::OnModeSelected(int value)
{
  SetMode(value);
  ApplyMode(mode);
}

void SchDesignManager::RefreshCurrentPage()
{
  if (mode == Browser)
    form->browserPage->Refresh();
  else if (mode == Filter)
    form->filterPage->Refresh();
}

void SchDesignManager::SyncModeFromPage()
{
  QWidget* shown = form->stackedWidget->currentWidget();
  const Mode previous = mode;
  // Works in the opposite direction to ApplyMode: the visible page decides the mode, and a refresh
  // follows only if that changed it.
  mode = shown == form->browserPage ? Browser : shown == form->filterPage ? Filter : None;
  if (mode != previous)
    RefreshCurrentPage();
}

void SchDesignManager::Refresh()
{
  if (document)
    RefreshCurrentPage();
}

// ---- Options ----

void SchDesignManager::OnSelectInDesignToggled(bool checked)
{
  // The flag is set before the page is asked to reapply its selection, because the page shows rows
  // according to this option.
  SelectInDesignEnabled = checked;
  if (!checked && drawing) {
    // Only the highlight goes: the selection and the current group stay for the
    // commands that work on them.
    DropShownHighlight(drawing);
    drawing->NotifyObserversOfObject(cEvent(evNone));
  }
  // Rows chosen while the option was off have not been shown in the drawing, so the browser's
  // current choice is applied now.
  if (checked && mode == Browser)
    form->browserPage->ReapplySelection();
}

void SchDesignManager::OnZoomToSelectionToggled(bool checked)
{
  ZoomToSelectionEnabled = checked;
}

// ---- Changes ----

void SchDesignManager::DesignChanged(const ObjectSet& inserted, const ObjectSet& removed, const ObjectSet& changed,
                                     bool)
{
  // In the other modes the browser skips the batch; ApplyMode calls its Refresh when the user
  // comes back to it.
  if (document && mode == Browser)
    form->browserPage->OnObjectsChanged(inserted, removed, changed);
  // A batch with three empty sets does not mark the filter tab as out of date.
  if (!inserted.empty() || !removed.empty() || !changed.empty())
    form->filterPage->SetChangeDetected(true);
}

void SchDesignManager::NetClassesChanged(const std::vector<int>& added, const std::vector<int>& removed,
                                         const std::vector<int>& changed)
{
  if (mode == Browser)
    form->browserPage->OnNetClassesChanged(added, removed, changed);
}

void SchDesignManager::SheetOrganisation(eSheetOrganisation, const cSheetID&, const cSheetID&, const oSchematic*)
{
  if (document && mode == Browser)
    form->browserPage->OnSheetOrganisation();
}

// ---- Stored state ----

void SchDesignManager::SaveState(Writer writer)
{
  if (!writer)
    return;
  const auto flag = [](const QAction* action) {
    // RestoreState reads these texts back through QVariant's conversion to bool, which ignores
    // case, so "FALSE" turns into false and "TRUE" into true.
    return action->isChecked() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
  };
  writer(QStringLiteral("Mode"), QString::fromLatin1(QMetaEnum::fromType<Mode>().valueToKey(mode)));
  writer(QStringLiteral("Zoom"), flag(zoomAction));
  writer(QStringLiteral("Select"), flag(selectAction));
  form->browserPage->SaveState(writer);
}

bool SchDesignManager::RestoreState(Reader reader)
{
  if (!reader)
    return false;
  // A stored text is false when empty, "0" or "false" in any case, as the variant
  // converts it.
  const QString onByDefault = QStringLiteral("true");
  // setChecked does not emit triggered, so the toggle handlers do not run here and each shared
  // flag has to be copied from its action by hand.
  zoomAction->setChecked(reader(QStringLiteral("Zoom"), onByDefault).toBool());
  ZoomToSelectionEnabled = zoomAction->isChecked();
  selectAction->setChecked(reader(QStringLiteral("Select"), onByDefault).toBool());
  SelectInDesignEnabled = selectAction->isChecked();
  const QByteArray name = reader(QStringLiteral("Mode"), QVariant()).toString().toLatin1();
  bool known = false;
  const int value = QMetaEnum::fromType<Mode>().keyToValue(name.constData(), &known);
  // An absent key arrives as an empty name and counts as unknown, which selects Browser and
  // returns false. "Filter" gives 2 and true. "None", which SaveState can write, is a known name
  // too: it returns true and keeps the page shown.
  known = known && !name.isEmpty();
  // The page's view first: the mode's refresh then fills the view that is shown, with
  // the editor's sheet chosen.
  form->browserPage->RestoreState(reader);
  OnModeSelected(known ? value : int(Browser));
  return known;
}
