/*
 * Lets the user build a filter over a design, run it and keep it under a name, and shows the
 * matching objects in a result list. The same filter exists in three forms: the text in the
 * editor, storedExpression, and the condition rows of the composer. RunFilter carries typed text
 * to the other two and to the results model, while UpdateFromComposerWith carries the composer's
 * text back to the editor. Since either direction raises signals that would start the other,
 * updateCounter is raised around programmatic changes, and the entry points return while it is
 * above zero. Initialise must come first, as it creates the widgets and models that the rest works
 * on.
 */
#include "UI/Common/designmanagerfiltertab.h"

#include "Document/DesignDocument.h"
#include "UI/BrdDesignManager/boarddesignmanageroptions.h"
#include "UI/Common/filtercomposer.h"
#include "UI/Common/filterconditionrow.h"
#include "UI/Common/filterresultsitemmodel.h"
#include "UI/Common/filtertabsyntaxhighlighter.h"
#include "UI/SchDesignManager/navigatorpage.h"
#include "UI/SchDesignManager/schdesignmanagersectionview.h"
#include "UI/SchDesignManager/schdesignmanagertreeview.h"
#include "UI/SchDesignManager/showrowsindesign.h"
#include "UI/kelvobasemodel.h"
#include "commands/d_newgroup.h"
#include "controls/iconset.h"
#include "dialogs/widgets/userrole.h"
#include "editor/drawwindow.h"
#include "editor/editorwindow.h"
#include "geometry/primitiv.h"
#include "help.h"
#include "kelvorc.h"
#include "messages.h"
#include "model/namecheck.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_schema.h"
#include "model/objecttypes.h"
#include "UI/QueryFilter/o_queryfilter.h"
#include "u_ctrl/objectproperties.h"

#include <QComboBox>
#include <QFont>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSizePolicy>
#include <QSplitter>
#include <QStandardItem>
#include <QStandardItemModel>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace FilterTabDetail {

// The expression editor's tool tip: what an expression is made of, with examples.
QString ExpressionHelpText()
{
  // Using the class's own tr keeps these strings in the translation context of
  // DesignManagerFilterTab, although this is a free function.
  const auto tr = [](const char* text) { return DesignManagerFilterTab::tr(text); };
  // Blue marks criteria types, red their targets and green the operators. Calling arg returns a
  // new string, so each template can be filled again and again.
  const QString blue = QStringLiteral("<span style=\"color:#0000ff\">%1</span>");
  const QString red = QStringLiteral("<span style=\"color:#800002\">%1</span>");
  const QString keyword = QStringLiteral("<b><span style=\"color:#108001\">%1</span></b>");
  // The text is glued together from small translated pieces that begin or end with spaces. The pre
  // setting keeps those spaces and leaves line breaks to the explicit break tags.
  QString html = QStringLiteral("<p style=\"white-space:pre\">");
  html += tr("A ") + QStringLiteral("<b>") + tr("Filter Expression ") + QStringLiteral("</b>") +
          tr("is made from one or more ") + QStringLiteral("<b>") + tr("Filter Criteria ") + QStringLiteral("</b>") +
          tr("connected together ") + QStringLiteral("<br>");
  html += tr("with parenthesis and ") + keyword.arg(QStringLiteral("AND")) + tr(" and ") +
          keyword.arg(QStringLiteral("OR")) + tr(" operators.  ") + QStringLiteral("<br><br>");
  html += QStringLiteral("<b>") + tr("Filter Criteria") + QStringLiteral("</b>") +
          tr(" can be in one of 3 different formats, depending on the CriteriaType:") + QStringLiteral("<br>");
  html += QStringLiteral("<b>F") + tr("ormat 1") + QStringLiteral("</b>:") + tr(" (CriteriaType Operator Target),  ") +
          QStringLiteral("<i>e") + tr(".g (") + blue.arg(QStringLiteral("ObjectType")) + QStringLiteral(" = ") +
          red.arg(QStringLiteral("Part")) + QStringLiteral(") or (") + blue.arg(QStringLiteral("Name")) +
          QStringLiteral(" = ") + red.arg(QStringLiteral("R*")) + QStringLiteral(")</i><br>");
  html += QStringLiteral("<b>F") + tr("ormat 2") + QStringLiteral("</b>:") +
          tr(" (CriteriaType Target) or !(CriteriaType Target), ") + QStringLiteral("<i>e") + tr(".g (") +
          blue.arg(QStringLiteral("HasPin")) + QLatin1Char(' ') + red.arg(QStringLiteral("MOSI")) +
          QStringLiteral(") and !(") + blue.arg(QStringLiteral("OnNet")) + QLatin1Char(' ') +
          red.arg(QStringLiteral("GND")) + QStringLiteral(")</i><br>");
  html += QStringLiteral("<b>F") + tr("ormat 3") + QStringLiteral("</b>:") + tr(" (CriteriaType) or !(CriteriaType), ") +
          QStringLiteral("<i>e") + tr(".g (") + blue.arg(QStringLiteral("IsLocked")) + QStringLiteral(") and !(") +
          blue.arg(QStringLiteral("IsMirrored")) + QStringLiteral(")</i><br><br>");
  html += QStringLiteral("<i>") + tr("More details can be found in help under ") + QStringLiteral("<b>") +
          tr("Design Manager ") + QStringLiteral("</b>") + tr("/ ") + QStringLiteral("<b>") + tr("Filter Tab") +
          QStringLiteral("</b></i></p>");
  return html;
}

// "None" is the text of the first list entry, and SlotViewOptionChanged takes that text as a
// request to clear, so a filter saved under it could not be chosen. The comparison ignores case,
// so "none" is refused as well.
bool IsReservedFilterName(const QString& name)
{
  return name.compare(QLatin1String("None"), Qt::CaseInsensitive) == 0 ||
         name.compare(QLatin1String("G"), Qt::CaseInsensitive) == 0;
}

// Clears the flag on every way out of a save.
class tSavingGuard {
public:
  // The flag is a plain bool and not a count: an inner guard on the same flag would clear it while
  // the outer one still runs. Copying is disabled for the same reason, since the first copy to go
  // would end the save state early.
  explicit tSavingGuard(bool& flag) : flag(flag) { flag = true; }
  ~tSavingGuard() { flag = false; }
  tSavingGuard(const tSavingGuard&) = delete;
  tSavingGuard& operator=(const tSavingGuard&) = delete;

private:
  bool& flag;
};

// The "!" that stand before groups: the conditions carry their own in their operators.
int GroupNegations(const QString& text, const oDrawing* drawing)
{
  QString skeleton;
  QList<FilterCondition> conditions;
  ExtractFilterConditions(text, skeleton, drawing, conditions);
  return int(skeleton.count(QLatin1Char('!')));
}

}  // namespace FilterTabDetail

// No widget exists after construction. The form is built by the first call of Initialise.
DesignManagerFilterTab::DesignManagerFilterTab(QWidget* parent) : QWidget(parent) {}

DesignManagerFilterTab::~DesignManagerFilterTab()
{
  // The rows belong to the composer's layout; the list only points at them.
  conditionRows.clear();
}

void DesignManagerFilterTab::BuildForm()
{
  setObjectName(QStringLiteral("DesignManagerFilterTab"));
  resize(302, 386);
  setMinimumWidth(284);
  setSizePolicy(QSizePolicy::Expanding, sizePolicy().verticalPolicy());
  setWindowTitle(tr("Form"));
  auto* outer = new QVBoxLayout(this);

  auto* top = new QHBoxLayout;
  label = new QLabel(tr("Filters:"), this);
  label->setObjectName(QStringLiteral("label"));
  QFont bold = label->font();
  bold.setBold(true);
  label->setFont(bold);
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  label->setMinimumHeight(30);
  dropFilters = new QComboBox(this);
  dropFilters->setObjectName(QStringLiteral("dropFilters"));
  // The entry stays untranslated because SlotViewOptionChanged recognises it by its text.
  dropFilters->addItem(QStringLiteral("None"));
  dropFilters->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  btnDeleteFilter = new QPushButton(QStringLiteral("T"), this);
  btnDeleteFilter->setObjectName(QStringLiteral("btnDeleteFilter"));
  btnFilterHelp = new QPushButton(QStringLiteral("?"), this);
  btnFilterHelp->setObjectName(QStringLiteral("btnFilterHelp"));
  for (QPushButton* button : {btnDeleteFilter, btnFilterHelp}) {
    button->setFlat(true);
    button->setFixedSize(25, 25);
    button->setStyleSheet(QStringLiteral("vertical-align: middle; border: none; margin-top: 8;"));
  }
  top->addWidget(label);
  top->addWidget(dropFilters);
  top->addWidget(btnDeleteFilter);
  top->addWidget(btnFilterHelp);
  outer->addLayout(top);

  splitter = new QSplitter(Qt::Vertical, this);
  splitter->setObjectName(QStringLiteral("splitter"));
  splitter->setChildrenCollapsible(false);
  splitter->setMinimumWidth(284);
  builderScrollWidget = new QScrollArea(splitter);
  builderScrollWidget->setObjectName(QStringLiteral("builderScrollWidget"));
  builderScrollWidget->setWidgetResizable(true);
  builderScrollWidget->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  builderScrollWidget->setStyleSheet(QStringLiteral("QScrollArea#builderWidget { padding: 8; }"));
  // Created without a parent; the scroll area takes ownership when setWidget is called below.
  builderContents = new QWidget;
  builderContents->setObjectName(QStringLiteral("builderContents"));
  auto* builderLayout = new QVBoxLayout(builderContents);
  composer = new FilterComposer(builderContents);
  composer->setObjectName(QStringLiteral("composerWidget"));
  composer->setMinimumWidth(284);
  builderLayout->addWidget(composer);

  expressionWidget = new QWidget(builderContents);
  expressionWidget->setObjectName(QStringLiteral("expressionWidget"));
  expressionWidget->setMinimumHeight(100);
  expressionWidget->setMaximumHeight(160);
  auto* grid = new QGridLayout(expressionWidget);
  expressionLabel = new QLabel(tr("Expression: "), expressionWidget);
  expressionLabel->setObjectName(QStringLiteral("expressionLabel"));
  expressionLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  expressionLabel->setMaximumWidth(90);
  lineExpression = new QTextEdit(expressionWidget);
  lineExpression->setObjectName(QStringLiteral("lineExpression"));
  lineExpression->setMaximumHeight(68);
  // Pasted text arrives without formatting, which fits the rest of the class: it reads the editor
  // through toPlainText.
  lineExpression->setAcceptRichText(false);
  lineExpression->setToolTip(FilterTabDetail::ExpressionHelpText());
  btnClear = new QPushButton(tr("Clear"), expressionWidget);
  btnClear->setObjectName(QStringLiteral("btnClear"));
  btnApply = new QPushButton(tr("Apply"), expressionWidget);
  btnApply->setObjectName(QStringLiteral("btnApply"));
  auto* buttons = new QVBoxLayout;
  for (QPushButton* button : {btnClear, btnApply}) {
    button->setMinimumSize(60, 20);
    button->setMaximumSize(70, 30);
    buttons->addWidget(button);
  }
  grid->addWidget(expressionLabel, 0, 0);
  grid->addWidget(lineExpression, 0, 1);
  grid->addLayout(buttons, 0, 2);
  auto* dirtyRow = new QVBoxLayout;
  dirtyLabel = new QLabel(tr("Change detected, click Apply"), expressionWidget);
  dirtyLabel->setObjectName(QStringLiteral("dirtyLabel"));
  dirtyLabel->setFixedHeight(20);
  dirtyLabel->setStyleSheet(QStringLiteral("margin-left: 4;"));
  dirtyLabel->setIndent(98);
  line = new QFrame(expressionWidget);
  line->setObjectName(QStringLiteral("line"));
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  dirtyRow->addWidget(dirtyLabel);
  dirtyRow->addSpacing(12);
  dirtyRow->addWidget(line);
  grid->addLayout(dirtyRow, 1, 0, 1, 3);
  saveAsLabel = new QLabel(tr("Save As:"), expressionWidget);
  saveAsLabel->setObjectName(QStringLiteral("saveAsLabel"));
  saveAsLabel->setMaximumSize(60, 30);
  lineSaveName = new QLineEdit(expressionWidget);
  lineSaveName->setObjectName(QStringLiteral("lineSaveName"));
  lineSaveName->setFixedHeight(30);
  lineSaveName->setMinimumWidth(50);
  btnSave = new QPushButton(tr("In Design"), expressionWidget);
  btnSave->setObjectName(QStringLiteral("btnSave"));
  btnSaveGlobal = new QPushButton(tr("Globally"), expressionWidget);
  btnSaveGlobal->setObjectName(QStringLiteral("btnSaveGlobal"));
  auto* saveRow = new QHBoxLayout;
  saveRow->addWidget(lineSaveName);
  for (QPushButton* button : {btnSave, btnSaveGlobal}) {
    button->setFixedSize(80, 30);
    saveRow->addWidget(button);
  }
  grid->addWidget(saveAsLabel, 2, 0);
  grid->addLayout(saveRow, 2, 1, 1, 2);
  builderLayout->addWidget(expressionWidget);
  // Set after the layout has been filled. A scroll area sizes its widget from the layout, so the
  // layout has to be in place by now.
  builderScrollWidget->setWidget(builderContents);

  resultsWidgetContainer = new QWidget(splitter);
  resultsWidgetContainer->setObjectName(QStringLiteral("resultsWidgetContainer"));
  resultsWidgetContainer->setMinimumSize(284, 30);
  auto* resultsLayout = new QVBoxLayout(resultsWidgetContainer);
  resultsLayout->setContentsMargins(0, 0, 0, 0);
  resultsWidget = new SchDesignManagerSectionView(resultsWidgetContainer);
  resultsWidget->setObjectName(QStringLiteral("resultsWidget"));
  resultsLayout->addWidget(resultsWidget);
  // Both panes already have the splitter as parent; adding them here fixes their order, with the
  // builder above the results.
  splitter->addWidget(builderScrollWidget);
  splitter->addWidget(resultsWidgetContainer);
  outer->addWidget(splitter);
}

// May be called again for another document: the form, the highlighter and the results model are
// made once and reused, while the rows, the expression and the filter list are loaded anew. An
// expression that does not validate is dropped and the tab starts empty.
void DesignManagerFilterTab::Initialise(IDesignDocument* newDocument, const QString& expression)
{
  if (!composer) {
    BuildForm();
    lineExpression->setObjectName(QStringLiteral("FilterLineExpression"));
    expressionWidget->setObjectName(QStringLiteral("FilterExpressionWidget"));
    composer->setObjectName(QStringLiteral("ComposerWidget"));
  }
  dirtyLabel->setText(QStringLiteral(" "));
  // Comes before the highlighter and the validation below, since both use the drawing that is set
  // here.
  SetDocument(newDocument);
  updateCounter = 0;
  conditionRows.clear();
  if (!highlighter)
    highlighter = new FilterTabSyntaxHighlighter(drawing, lineExpression->document());
  // Needs the highlighter to exist already, because validating also switches it on or off.
  storedExpression = ValidateExpression(expression) ? expression : QString();
  if (!resultsModel) {
    resultsModel = new FilterResultsItemModel(newDocument, this);
    resultsModel->SetExpression(storedExpression);
    SetupResultsView();
  }
  SetupIconButton(btnDeleteFilter, SvgIcons::Delete);
  SetupIconButton(btnFilterHelp, SvgIcons::Help);
  composer->SetFilterTab(this);
  composer->SetDocument(newDocument);
  // The blank row of an empty tab stands for no condition yet: it does not write its
  // default into the editor before the user touches it.
  const bool blank = storedExpression.isEmpty();
  // The raised counter keeps the editor and the composer from answering each other while both are
  // loaded from storedExpression.
  if (!blank) {
    ++updateCounter;
    SyncEditorText();
    QString skeleton;
    QList<FilterCondition> conditions;
    ExtractFilterConditions(storedExpression, skeleton, drawing, conditions);
    composer->LoadExpression(conditions, skeleton);
    --updateCounter;
  }
  composer->BuildLayout();
  // On the first call initialised is still false, so the expression reaches the results model but
  // the filter is not run yet. On a later call it runs here.
  UpdateFromComposerWith(!blank);
  // Must be set before RefreshFilterList, which returns at once on a tab that is not initialised.
  initialised = true;
  RefreshFilterList();
  // Connected last, so that filling the widgets for the first time does not set off the slots.
  ConnectSignals();
}

// Can be called with null, and before the form exists, so each part is passed the document only if
// it has been created.
void DesignManagerFilterTab::SetDocument(IDesignDocument* newDocument)
{
  document = newDocument;
  // Without a document the drawing goes too: the host lets go of a drawing that is
  // about to be deleted.
  drawing = dynamic_cast<oDrawing*>(newDocument);
  // Both are set before the filter list is refreshed: the list reads its names from the drawing,
  // and GetSettingsPrefix chooses the group of global filters by the schematic.
  schematic = drawing ? drawing->GetSchematic() : nullptr;
  board = drawing ? drawing->GetBoard() : nullptr;
  if (initialised)
    RefreshFilterList();
  if (highlighter)
    highlighter->SetDrawing(drawing);
  for (FilterConditionRow* row : conditionRows)
    row->SetDocument(newDocument);
  if (composer)
    composer->SetDocument(newDocument);
  if (resultsModel) {
    resultsModel->SetDocument(newDocument);
    // The listed results belong to the previous document. Marking a change clears them and blocks
    // Delete and Create New Group until the filter has run again.
    SetChangeDetected(true);
  }
}

void DesignManagerFilterTab::SetupResultsView()
{
  resultsWidget->SetTitle(QStringLiteral("Results"));
  resultsWidget->SetModel(resultsModel, false);
  resultsWidget->ClearMoreMenu();
  SchDesignManagerTreeView* tree = resultsWidget->GetTreeView();
  tree->setAutoExpandDelay(0);
  tree->setItemsExpandable(false);
  // BuildResultsMenu and SelectedResultObjects ask for selectedRows, which reports a row only if
  // it is selected across all its columns. Selecting whole rows makes a click on one cell enough.
  tree->setSelectionBehavior(QAbstractItemView::SelectRows);
}

void DesignManagerFilterTab::SetupIconButton(QPushButton* button, const QIcon& icon)
{
  button->setText(QString());
  button->setIcon(icon);
  button->setIconSize(QSize(16, 16));
  button->setFixedSize(25, 25);
  button->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
}

// Runs on each Initialise. UniqueConnection makes a repeated connect do nothing, where a plain one
// would make the slots run twice per signal. It works with member functions but not with lambdas,
// so new connections here should name a slot.
void DesignManagerFilterTab::ConnectSignals()
{
  const auto unique = Qt::UniqueConnection;
  connect(resultsWidget->GetTreeView(), &QAbstractItemView::doubleClicked, this,
          &DesignManagerFilterTab::SlotPropertiesFromSelection, unique);
  connect(dropFilters, qOverload<const QString&>(&QComboBox::currentIndexChanged), this,
          &DesignManagerFilterTab::SlotViewOptionChanged, unique);
  connect(btnClear, &QPushButton::clicked, this, &DesignManagerFilterTab::SlotBtnClearClicked, unique);
  connect(btnSave, &QPushButton::clicked, this, &DesignManagerFilterTab::SlotBtnSaveClicked, unique);
  connect(btnSaveGlobal, &QPushButton::clicked, this, &DesignManagerFilterTab::SlotBtnSaveGloballyClicked, unique);
  connect(btnApply, &QPushButton::clicked, this, &DesignManagerFilterTab::SlotBtnApplyClicked, unique);
  connect(btnFilterHelp, &QPushButton::clicked, this, &DesignManagerFilterTab::SlotBtnFilterHelpClicked, unique);
  connect(btnDeleteFilter, &QPushButton::clicked, this, &DesignManagerFilterTab::SlotBtnFilterDelClicked, unique);
  connect(lineExpression, &QTextEdit::textChanged, this, &DesignManagerFilterTab::SlotExpressionTextChanged, unique);
  connect(resultsWidget, &SchDesignManagerSectionView::CurrentChanged, this,
          &DesignManagerFilterTab::SlotResultRowClicked, unique);
}

QString DesignManagerFilterTab::ExpressionText() const
{
  return lineExpression ? lineExpression->toPlainText() : QString();
}

// The text is kept in statusText even when there is no drawing, canvas or editor window to show
// it.
void DesignManagerFilterTab::SetStatus(const QString& text)
{
  statusText = text;
  if (drawing)
    if (cDrawWindow* canvas = drawing->GetWindow())
      if (cEditorWindow* window = canvas->GetEditorWindow())
        window->SetStatusDetail(text);
}

void DesignManagerFilterTab::FitResultsColumns()
{
  resultsWidget->SizeToContentsOnNextLoad();
  resultsWidget->ResizeColumnsIfPending();
}

// Waits 50 ms so that the caller can return first: RunFilter is often called from the editor's own
// textChanged signal, and the update may replace the editor's text. Calls are not merged, so each
// one gets its own timer and works on the state it finds when it fires. With this as the context
// object, a timer still pending when the tab is destroyed does not fire.
void DesignManagerFilterTab::StartDeferredUpdate()
{
  QTimer::singleShot(50, this, [this] {
    // The composer holds conditions and their nesting, but no "!" before a group: the
    // text it composes would drop one, and the expression would turn into its opposite.
    const bool keepsNegations =
      !composer || FilterTabDetail::GroupNegations(composer->ComposeText(), drawing) >=
                     FilterTabDetail::GroupNegations(storedExpression, drawing);
    UpdateFromComposerWith(keepsNegations);
  });
}

// Turns "  my filter " into "MY_FILTER": the ends are trimmed first, so that outer spaces do not
// become underscores.
void DesignManagerFilterTab::NormaliseSaveName()
{
  QString name = lineSaveName->text().trimmed();
  name.replace(QLatin1Char(' '), QLatin1Char('_'));
  lineSaveName->setText(name.toUpper());
}

// Empty text counts as invalid, so callers that want to treat it as "nothing typed yet" test for
// it themselves. Besides answering, this switches the editor's highlighter, even when the text
// being checked is not the one in the editor.
bool DesignManagerFilterTab::ValidateExpression(const QString& text)
{
  const bool valid = !text.isEmpty() && IsValidFilterExpression(text, drawing);
  if (highlighter) {
    highlighter->SetEnabled(valid);
    // Rehighlighting changes formats, and the editor reports that as textChanged too. Without this
    // flag SlotExpressionTextChanged would run the filter, which validates and rehighlights again
    // without end.
    rehighlighting = true;
    highlighter->rehighlight();
    rehighlighting = false;
  }
  return valid;
}

// The message box is for explicit actions such as Apply or Save. While the user types, showMessage
// is false and a half-written expression just empties the results and sets the status line.
void DesignManagerFilterTab::ReportInvalidExpression(bool showMessage, bool circular)
{
  if (resultsModel)
    resultsModel->ClearResults();
  if (showMessage)
    ShowError(circular ? tr("The filter expression contains a circular reference and cannot be run or saved")
                       : tr("The filter expression is invalid"));
  SetStatus(tr("Invalid Expression"));
}

void DesignManagerFilterTab::ShowNoExpression()
{
  // Nothing typed yet (a new tab, or after Clear) is no error: the status line stays
  // empty until an expression does not parse.
  if (resultsModel)
    resultsModel->ClearResults();
  SetStatus(QString());
}

// Callers ask this right after running the results model. If it returns true, the results have
// been cleared and the error reported, and the caller must not mark the expression as applied.
bool DesignManagerFilterTab::CheckCircularReference(bool showMessage)
{
  if (!resultsModel || !resultsModel->IsCircular())
    return false;
  ReportInvalidExpression(showMessage, true);
  return true;
}

// Takes the text from the editor, and is called both while typing and by Apply. It returns true
// only if the filter ran without a circular reference; a failed validation leaves storedExpression
// and the composer as they were.
bool DesignManagerFilterTab::RunFilter(bool showMessages)
{
  if (updateCounter > 0 || !initialised)
    return false;
  const QString text = ExpressionText();
  NormaliseSaveName();
  const QString name = lineSaveName->text();
  if (!ValidateExpression(text)) {
    if (text.trimmed().isEmpty())
      ShowNoExpression();
    else
      ReportInvalidExpression(showMessages, false);
    return false;
  }
  // Puts the typed text into storedExpression and the composer before the run. The editor already
  // holds this text, so it is not rewritten and the cursor stays put.
  SetExpression(text);
  resultsModel->SetExpression(text);
  resultsModel->SetFilterName(name);
  resultsModel->RunFilter();
  if (CheckCircularReference(showMessages)) {
    // Replaces the general "Invalid Expression" that CheckCircularReference has just put in the
    // status line.
    SetStatus(QStringLiteral("Error running filter, circular reference"));
    return false;
  }
  SetChangeDetected(false);
  SetStatus(QString());
  StartDeferredUpdate();
  return true;
}

// Copies storedExpression into the editor. Equal text is left alone, which spares the cursor and
// the undo history of the editor.
void DesignManagerFilterTab::SyncEditorText()
{
  if (!lineExpression || lineExpression->toPlainText() == storedExpression)
    return;
  // setPlainText raises textChanged, which would otherwise run the filter from within this update.
  ++updateCounter;
  const int position = lineExpression->textCursor().position();
  lineExpression->setPlainText(storedExpression);
  QTextCursor cursor = lineExpression->textCursor();
  // setPlainText moves the cursor to the start, so the old position is restored, limited to the
  // new length: position 12 in a text that is now 8 characters long becomes 8.
  cursor.setPosition(std::min(position, int(storedExpression.size())));
  lineExpression->setTextCursor(cursor);
  --updateCounter;
}

// Makes the text the current expression in all three places: storedExpression, editor and
// composer. It neither validates nor runs anything; the callers validate beforehand and pass the
// text to the results model themselves.
void DesignManagerFilterTab::SetExpression(const QString& text)
{
  storedExpression = text;
  SyncEditorText();
  QString skeleton;
  QList<FilterCondition> conditions;
  ExtractFilterConditions(text, skeleton, drawing, conditions);
  ++updateCounter;
  // The old rows go first, so that the composer holds the conditions of this text alone.
  composer->ClearRows();
  composer->LoadExpression(conditions, skeleton);
  composer->BuildLayout();
  --updateCounter;
}

void DesignManagerFilterTab::UpdateFromComposer()
{
  UpdateFromComposerWith(true);
}

// With takeComposerText false, storedExpression is kept and merely validated and run again.
// Callers choose that when the composer cannot speak for the expression: for a lone blank row, or
// when its text would lose a group's negation.
void DesignManagerFilterTab::UpdateFromComposerWith(bool takeComposerText)
{
  if (updateCounter > 0 || !composer)
    return;
  if (takeComposerText) {
    const QString composed = composer->ComposeText();
    // Blanks around the stored text do not count as a difference, so they do not cause the editor
    // to be rewritten.
    if (storedExpression.trimmed() != composed) {
      storedExpression = composed;
      SyncEditorText();
    }
  }
  if (!ValidateExpression(storedExpression)) {
    if (storedExpression.trimmed().isEmpty())
      ShowNoExpression();
    else
      ReportInvalidExpression(false, false);
    return;
  }
  resultsModel->SetExpression(storedExpression);
  if (initialised) {
    resultsModel->RunFilter();
    // A waiting status message means the user has just saved a filter, so a circular reference is
    // then reported in a message box and not just in the status line.
    if (!CheckCircularReference(!pendingStatusMessage.isEmpty())) {
      FitResultsColumns();
      SetChangeDetected(false);
    }
  }
  // A save leaves its confirmation here, and it is shown once in place of the usual text.
  if (!pendingStatusMessage.isEmpty()) {
    SetStatus(pendingStatusMessage);
    pendingStatusMessage.clear();
  } else {
    SetStatus(QStringLiteral("Expression Updated"));
  }
}

// Records whether the results still match the expression and document; the actions on result rows
// refuse to work while changed is true. During a save the call does nothing, so the state from
// before the save is kept.
void DesignManagerFilterTab::SetChangeDetected(bool isChanged)
{
  if (saving)
    return;
  // Recorded even before the tab is initialised; the label and the results follow from then on.
  changed = isChanged;
  if (!initialised)
    return;
  if (isChanged) {
    dirtyLabel->setText(tr("Change detected, click Apply"));
    resultsModel->ClearResults();
  } else {
    dirtyLabel->setText(QStringLiteral(" "));
  }
}

void DesignManagerFilterTab::Refresh()
{
  if (document)
    RunFilter(false);
}

void DesignManagerFilterTab::SlotExpressionTextChanged()
{
  if (!rehighlighting)
    RunFilter(false);
}

void DesignManagerFilterTab::SlotBtnApplyClicked()
{
  // The error box in RunFilter can process events while it is open, so a second Apply arriving
  // meanwhile is ignored.
  if (applying)
    return;
  applying = true;
  RunFilter(true);
  FitResultsColumns();
  applying = false;
}

// Empties expression, save name and rows, and returns the list to "None". It also serves as the
// action for choosing "None" and as the reset after a delete.
void DesignManagerFilterTab::SlotBtnClearClicked()
{
  // Selecting entry 0 below raises the signal behind SlotViewOptionChanged, which would call this
  // method again for "None".
  ++updateCounter;
  composer->ClearRows();
  storedExpression.clear();
  lineSaveName->clear();
  // Must follow the clearing of storedExpression, as it copies that text into the editor.
  SyncEditorText();
  dropFilters->setCurrentIndex(0);
  HideDeleteButton();
  composer->BuildLayout();
  --updateCounter;
  // The one blank row stands for no condition yet.
  UpdateFromComposerWith(false);
  if (drawing)
    if (cDrawWindow* canvas = drawing->GetWindow())
      canvas->SetPseudoObject(nullptr, false, false, IdentityTransformation, false);
}

void DesignManagerFilterTab::SlotBtnFilterHelpClicked()
{
  ShowHelp(34);
}

void DesignManagerFilterTab::SlotResultRowClicked(const QItemSelectionModel* selection)
{
  // Schematic and board keep separate settings for zooming to and selecting the clicked rows.
  const bool isSchematic = drawing && drawing->GetSchematic();
  const bool zoom = isSchematic ? ZoomToSelectionEnabled : BoardZoomToSelectionEnabled;
  const bool select = isSchematic ? SelectInDesignEnabled : BoardSelectInDesignEnabled;
  ShowRowsInDesign(drawing, selection, zoom, select);
  BuildResultsMenu(selection);
}

// The menu is rebuilt for each selection. One pin, pad or SMD among the chosen rows is enough to
// leave out Delete and Create New Group, so three parts plus one pad offer neither.
void DesignManagerFilterTab::BuildResultsMenu(const QItemSelectionModel* selection)
{
  resultsWidget->ClearMoreMenu();
  const QModelIndexList rows = selection ? selection->selectedRows(0) : QModelIndexList();
  if (!rows.isEmpty()) {
    bool contacts = false;
    for (const QModelIndex& row : rows)
      if (oAny* object = AnyObjectFromVariant(row.data(UserRole::AnyObjectRole)))
        if (object->GetTypeId() == otPin || object->GetTypeId() == otPad || object->GetTypeId() == otSmd)
          contacts = true;
    if (!contacts) {
      resultsWidget->AddMoreAction(tr("Delete"), this, SLOT(SlotDeleteSelectedItem()));
      resultsWidget->AddMoreAction(tr("Create New Group"), this, SLOT(SlotCreateNewGroup()));
    }
  }
  resultsWidget->UpdateMoreButton();
}

std::vector<oAny*> DesignManagerFilterTab::SelectedResultObjects() const
{
  std::vector<oAny*> objects;
  const QItemSelectionModel* selection = resultsWidget->GetTreeView()->selectionModel();
  if (!selection)
    return objects;
  for (const QModelIndex& row : selection->selectedRows(0))
    if (oAny* object = AnyObjectFromVariant(row.data(UserRole::AnyObjectRole)))
      objects.push_back(object);
  return objects;
}

void DesignManagerFilterTab::SlotPropertiesFromSelection(const QModelIndex& Index)
{
  if (!document || !Index.isValid())
    return;
  // The object is attached to column 0, so a double click on another column is first led back to
  // that cell of the row.
  oAny* object = AnyObjectFromVariant(Index.sibling(Index.row(), 0).data(UserRole::AnyObjectRole));
  if (!object || object->GetTypeId() == otPad || object->GetTypeId() == otSmd)
    return;
  cMenuObjectProperties dialog(nullptr, object);
  dialog.Execute();
}

void DesignManagerFilterTab::SlotDeleteSelectedItem()
{
  // After a change the list may not match the expression or document, so nothing is deleted on the
  // strength of it.
  if (changed) {
    ShowError(tr("Change detected, click Apply"));
    return;
  }
  if (!drawing || SelectedResultObjects().empty())
    return;
  NavigatorPage::DeleteSelected(drawing, resultsWidget);
  // Runs the filter again, so that the list is rebuilt after the deletion.
  SlotBtnApplyClicked();
}

void DesignManagerFilterTab::SlotCreateNewGroup()
{
  if (changed) {
    ShowError(tr("Change detected, click Apply"));
    return;
  }
  const std::vector<oAny*> objects = SelectedResultObjects();
  if (!drawing || objects.empty())
    return;
  drawing->BeginUndoStep(QStringLiteral("New Group"));
  RunNewGroupCommand(drawing, objects);
  drawing->EndUndoStep();
}

// ---- Saved filters ----

QString DesignManagerFilterTab::GetSettingsPrefix() const
{
  // Also the first part of the settings key: on a schematic, a filter named R_ONLY is stored under
  // "Sch.Filter.R_ONLY". Without a schematic the board prefix is used.
  return schematic ? QStringLiteral("Sch.Filter") : QStringLiteral("Brd.Filter");
}

// A header is an ordinary entry with its enabled flag removed, so the user cannot pick it, yet it
// takes up an index like the others.
void DesignManagerFilterTab::AddSectionHeader(const QString& text)
{
  dropFilters->addItem(text);
  if (auto* model = qobject_cast<QStandardItemModel*>(dropFilters->model()))
    if (QStandardItem* item = model->item(dropFilters->count() - 1))
      item->setFlags(item->flags() & ~Qt::ItemIsEnabled);
}

void DesignManagerFilterTab::AddDesignFilters()
{
  dropFilters->insertSeparator(dropFilters->count());
  AddSectionHeader(QStringLiteral("---- This Design ----"));
  if (drawing)
    dropFilters->addItems(drawing->GetQueryFilterNames());
}

void DesignManagerFilterTab::AddGlobalFilters()
{
  // This index divides the list: lower entries are "None" and the design's filters, higher ones
  // are global. Loading, finding and deleting all rely on it, so it has to be taken before the
  // separator is inserted. With two design filters at 4 and 5 it is 6, the header is 7 and the
  // first global filter is 8.
  globalSeparatorIndex = dropFilters->count();
  dropFilters->insertSeparator(dropFilters->count());
  AddSectionHeader(QStringLiteral("---- Global ----"));
  for (QString name : KelvoRc.GetList(GetSettingsPrefix())) {
    // A leading dot is what remains between prefix and name. It is removed because the key is
    // later built again as prefix, dot and name.
    if (name.startsWith(QLatin1Char('.')))
      name.remove(0, 1);
    dropFilters->addItem(name);
  }
}

void DesignManagerFilterTab::ShowDeleteButton()
{
  btnDeleteFilter->show();
  btnDeleteFilter->setEnabled(true);
}

void DesignManagerFilterTab::HideDeleteButton()
{
  btnDeleteFilter->hide();
  btnDeleteFilter->setEnabled(false);
}

// Rebuilds the list from the drawing and the settings and leaves "None" selected with the delete
// button hidden. The current expression is not touched; a caller that wants a filter selected must
// choose it afterwards.
void DesignManagerFilterTab::RefreshFilterList()
{
  if (!initialised)
    return;
  // Clearing and refilling a combo box changes its current index, and the signal would otherwise
  // clear or load a filter in the middle of the rebuild.
  ++updateCounter;
  dropFilters->clear();
  dropFilters->addItem(QStringLiteral("None"));
  dropFilters->insertSeparator(dropFilters->count());
  AddDesignFilters();
  AddGlobalFilters();
  --updateCounter;
  ++updateCounter;
  dropFilters->setCurrentIndex(0);
  --updateCounter;
  HideDeleteButton();
}

// The same name may exist both in the design and globally, so just the wanted part of the list is
// searched. Case is ignored, the last match wins, and -1 means not found.
int DesignManagerFilterTab::FindFilterIndex(const QString& name, bool global) const
{
  int found = -1;
  const int first = global ? globalSeparatorIndex + 1 : 0;
  const int end = global ? dropFilters->count() : std::min(globalSeparatorIndex, dropFilters->count());
  for (int i = first; i < end; ++i)
    if (dropFilters->itemText(i).compare(name, Qt::CaseInsensitive) == 0)
      found = i;
  return found;
}

void DesignManagerFilterTab::SelectSavedFilter(const QString& name, bool global)
{
  RefreshFilterList();
  const int index = FindFilterIndex(name, global);
  if (index < 0)
    return;
  // The refresh has reset the selection to entry 0, so this is a real change of index and raises
  // the signal. SlotViewOptionChanged then loads and runs the filter, which means this must not be
  // called with updateCounter raised.
  dropFilters->setCurrentIndex(index);
  ShowDeleteButton();
}

void DesignManagerFilterTab::SlotViewOptionChanged(const QString& FilterName)
{
  if (updateCounter > 0)
    return;
  if (FilterName.compare(QLatin1String("None"), Qt::CaseInsensitive) == 0) {
    SlotBtnClearClicked();
    HideDeleteButton();
    return;
  }
  // The position and not the name tells a global filter from one of the design, since both may
  // bear the same name.
  LoadFilter(FilterName, dropFilters->currentIndex() >= globalSeparatorIndex);
  ShowDeleteButton();
}

// The expression is looked up and validated before anything is replaced, so a filter that is
// absent or has errors leaves the current expression in place.
void DesignManagerFilterTab::LoadFilter(const QString& name, bool global)
{
  QString expression;
  if (!global) {
    if (oQueryFilter* filter = drawing ? drawing->FindQueryFilter(name) : nullptr)
      expression = filter->GetExpression();
  } else {
    expression = oQueryFilter::FindGlobalFilter(drawing, name);
  }
  if (expression.isEmpty()) {
    ShowError(tr("This filter could not be found. [%1]").arg(name));
    return;
  }
  if (!ValidateExpression(expression)) {
    ShowError(tr("This filter has errors and could not be loaded. [%1]").arg(expression));
    return;
  }
  SetExpression(expression);
  // With the loaded name in the field, a later save goes to the same filter after the overwrite
  // question.
  lineSaveName->setText(name);
  resultsModel->SetExpression(expression);
  resultsModel->RunFilter();
  FitResultsColumns();
}

// Hands back the name in its normalised form, which is also put into the field, so the user sees
// the name that will be used. On false the reason has been reported for an empty or reserved name.
bool DesignManagerFilterTab::GetSaveName(QString& name)
{
  NormaliseSaveName();
  name = lineSaveName->text();
  if (name.isEmpty()) {
    ShowError(tr("Error: Filter Name field is empty.  Enter a name for the filter then save"));
    return false;
  }
  if (FilterTabDetail::IsReservedFilterName(name)) {
    ShowError(tr("Error: %1 is a reserved name and cannot be used.  Enter a new name for the filter then click save")
                  .arg(name));
    return false;
  }
  // A name the design file's reader refuses would make the whole design unreadable.
  return IsValidObjectName(name, tr("name"), nullptr, ncmPlain);
}

// Finds out by a trial run: the flag is read after Apply, and the results themselves are thrown
// away.
bool DesignManagerFilterTab::HasCircularReference(oQueryFilter* filter)
{
  QList<FilterResult> results;
  filter->Apply(results);
  return filter->IsRecursionDetected();
}

void DesignManagerFilterTab::SlotBtnSaveClicked()
{
  FilterTabDetail::tSavingGuard guard(saving);
  QString name;
  if (!drawing || !GetSaveName(name))
    return;
  const QString text = ExpressionText();
  if (!ValidateExpression(text)) {
    ReportInvalidExpression(true, false);
    return;
  }
  // Owned here until release hands it to the drawing, so the early returns below free it.
  std::unique_ptr<oQueryFilter> filter(new oQueryFilter(drawing, text));
  filter->SetName(name);
  if (HasCircularReference(filter.get())) {
    ReportInvalidExpression(true, true);
    return;
  }
  // Removing the old filter and adding the new one share one undo step, so a single undo brings
  // the old one back.
  drawing->BeginUndoStep(QStringLiteral("Save Filter"));
  if (oQueryFilter* old = drawing->FindQueryFilter(name)) {
    if (ShowMessage(mkWarning | mbOk | mbCancel,
                    tr("A filter already exists in this design with this name, overwrite filter?")) != mbOk) {
      // The step is already open and must be closed on this way out too.
      drawing->EndUndoStep();
      return;
    }
    drawing->DeleteChild(old);
  }
  drawing->AddQueryFilter(filter.release());
  drawing->EndUndoStep();
  // Done after the filter is in the drawing, as the list is rebuilt from there.
  SelectSavedFilter(name, false);
  // Left for the deferred update, which would otherwise write "Expression Updated" over it.
  pendingStatusMessage = tr("Filter %1 saved in design").arg(name);
  StartDeferredUpdate();
}

void DesignManagerFilterTab::SlotBtnSaveGloballyClicked()
{
  FilterTabDetail::tSavingGuard guard(saving);
  QString name;
  if (!drawing || !GetSaveName(name))
    return;
  // The settings file escapes nothing: a name it would give back as another is refused
  // now, not lost at the next start.
  const QString key = GetSettingsPrefix() + QLatin1Char('.') + name;
  if (!cSettingsStore::IsStorableKey(key)) {
    ShowError(tr("Error: %1 cannot be saved in the settings and read back.  Enter a name without '\"' or '=' for "
                 "the filter then click save")
                  .arg(name));
    return;
  }
  const QString text = ExpressionText();
  if (!ValidateExpression(text)) {
    ReportInvalidExpression(true, false);
    return;
  }
  // Serves just for the circular check. What is stored is the text, under the key.
  oQueryFilter filter(drawing, text);
  filter.SetName(name);
  if (HasCircularReference(&filter)) {
    ReportInvalidExpression(true, true);
    return;
  }
  // An empty value counts as no such filter. A saved filter cannot look like that, because empty
  // text has failed validation above.
  if (!KelvoRc.GetString(key).isEmpty() &&
      ShowMessage(mkWarning | mbOk | mbCancel,
                  tr("A filter named %1 already exists.  Would you like to overwrite it?").arg(name)) != mbOk)
    return;
  KelvoRc.Set(key, text);
  SelectSavedFilter(name, true);
  pendingStatusMessage = tr("Filter %1 saved in settings").arg(name);
  StartDeferredUpdate();
}

void DesignManagerFilterTab::SlotBtnFilterDelClicked()
{
  // Position and text are read first, since rebuilding the list below resets the selection.
  const int position = dropFilters->currentIndex();
  const QString text = dropFilters->currentText();
  bool deleted = false;
  if (position > globalSeparatorIndex) {
    if (ShowMessage(mkWarning | mbOk | mbCancel, tr("Delete global filter %1?").arg(text)) == mbOk) {
      const QString key = GetSettingsPrefix() + QLatin1Char('.') + text;
      if (!KelvoRc.GetString(key).isEmpty()) {
        KelvoRc.Remove(key);
        deleted = true;
      }
    }
  } else if (position >= 1) {
    if (ShowMessage(mkWarning | mbOk | mbCancel, tr("Delete local filter %1?").arg(text)) == mbOk && drawing)
      if (oQueryFilter* filter = drawing->FindQueryFilter(text)) {
        drawing->BeginUndoStep(QStringLiteral("Delete local filter"));
        drawing->DeleteChild(filter);
        drawing->EndUndoStep();
        deleted = true;
      }
  }
  RefreshFilterList();
  // Runs whether or not something was deleted: the refresh has moved the list to "None", and the
  // editor and composer have to match.
  SlotBtnClearClicked();
  // After a cancelled question the list has the same entries as before, so the old position still
  // names the same filter. Selecting it loads that filter again through SlotViewOptionChanged.
  if (!deleted && position > 0 && position < dropFilters->count()) {
    dropFilters->setCurrentIndex(position);
    ShowDeleteButton();
  }
}
