/*
 * Runs the dialog statements of a program: tree nodes check their arguments when constructed, and
 * their Execute builds the matching Qt window, layout or control. A shared build state holds the
 * dialog, parent widget and current layout; container statements change it for their body and a
 * guard puts it back. Controls are bound to program variables, write user input into them and show
 * them again after an action. User actions pass through RunDialogAction, which accepts the
 * controls' input, runs the statement and then closes or refreshes the dialog. A depth counter
 * keeps a second action of the same dialog from starting meanwhile.
 */
#include "ulp/ul_dlg.h"

#include "cstools.h"
#include "dialogs/placewidget.h"
#include "editor/currentwindow.h"
#include "editor/editorwindow.h"
#include "kelvoassert.h"
#include "messages.h"
#include "texttools.h"
#include "ulp/ul_main.h"
#include "ulp/ul_scan.h"
#include "ulp/ul_sym.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QCompleter>
#include <QCryptographicHash>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalBlocker>
#include <QStringListModel>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWindow>

#include <cfloat>
#include <climits>
#include <cstdlib>
#include <memory>

namespace UlpDialog {

// Where the next control goes and which dialog is being built or shown. It holds plain pointers
// that own nothing, and container statements change it under a cStateGuard, so it fits the
// statement now executing.
cUlpDlgBuildState state;
// Number of actions now running, counted across nested dialogs. A dialog notes this number when it
// opens and starts its own actions only while the number is unchanged.
int actionDepth = 0;
// One level per PushDialogNesting. A level collects the selection calls constructed while it is on
// top, until a cUlpListNode constructor links them to itself. The nodes are not owned here.
std::vector<std::vector<cUlpDlgSelectionChanged*>> nesting;

QString KeywordName(int keyword)
{
  const cUlpSymbolTable* symbols = GetUlpSymbolTable();
  return symbols ? symbols->GetKeywordName(keyword) : QString();
}

// The nodes of an argument list in order.
std::vector<cUlpNode*> ListItems(cUlpNode* list)
{
  std::vector<cUlpNode*> items;
  if (!list)
    return items;
  // A single argument comes as a plain node and several come as a sequence node, so only the
  // latter is unpacked. A null list gives an empty vector, which callers read as no arguments.
  cUlpNode* first = list->GetFlags() & ufSequence ? static_cast<cUlpSequence*>(list)->GetFirst() : list;
  for (cUlpNode* item = first; item; item = item->GetNext())
    items.push_back(item);
  return items;
}

bool IsIntegralNode(const cUlpNode* node)
{
  return node && (node->GetType() == utChar || node->GetType() == utInt);
}

bool IsStringArray(const cUlpNode* node)
{
  return node && node->IsArray() && node->GetType() == utString;
}

QString StringOf(cUlpNode* node)
{
  const QString* text = node ? node->GetStringValue() : nullptr;
  return text ? *text : QString();
}

// Fetches the bound variable, gives it the text and stores it back.
void StoreString(cUlpVarRefInstance* variable, const QString& text)
{
  // A variable without a string value is left untouched: both the assignment and the store depend
  // on GetStringValue returning a pointer.
  variable->FetchValue();
  if (QString* value = variable->GetStringValue()) {
    *value = text;
    variable->StoreValue();
  }
}

QString EvaluateString(cUlpNode* node)
{
  if (!node)
    return QString();
  node->Execute();
  return StringOf(node);
}

int EvaluateInt(cUlpNode* node)
{
  if (!node)
    return 0;
  node->Execute();
  return node->GetInt(false);
}

// The element store behind a whole-array argument.
cUlpNode* ArrayDefinition(cUlpNode* node)
{
  // Two kinds of node can stand for a whole array. Other nodes give null, which callers take as no
  // array: ArrayItems then returns an empty list and IsNumericArray returns false.
  if (auto* reference = dynamic_cast<cUlpReference*>(node))
    return reference->GetVariable();
  if (auto* reference = dynamic_cast<cUlpVarRef*>(node))
    return reference->GetWholeArray();
  return nullptr;
}

// The items of a string array: its elements up to the first empty one.
QStringList ArrayItems(cUlpNode* array)
{
  QStringList items;
  cUlpNode* definition = ArrayDefinition(array);
  const cUlpElementStore* store = definition ? definition->GetElementStore() : nullptr;
  if (!store || store->GetType() != utString)
    return items;
  // Elements "a", "b", "", "c" give just "a" and "b". No element is skipped before the end, so a
  // position in the result is also the array index, and the list controls store it in their
  // variables as such.
  for (const QString& element : store->strings) {
    if (element.isEmpty())
      break;
    items << element;
  }
  return items;
}

bool IsNumericArray(cUlpNode* array)
{
  cUlpNode* definition = ArrayDefinition(array);
  const cUlpElementStore* store = definition ? definition->GetElementStore() : nullptr;
  return store && store->IsNumeric();
}

// A reference bound to its variable now, with the value it has now.
cUlpVarRefInstance* Bind(cUlpNode* reference)
{
  auto* variable = dynamic_cast<cUlpVarRef*>(reference);
  if (!variable)
    return nullptr;
  // The reference is executed before the instance is made from it. The caller owns the returned
  // instance; the controls delete theirs in their destructors. Null means the node is no variable
  // reference, and callers then create no control.
  variable->Execute();
  return new cUlpVarRefInstance(variable);
}

cUlpContext* Context()
{
  return GetUlpContext();
}

bool HasError()
{
  cUlpContext* context = Context();
  return context && (context->GetRunFlags() & urError);
}

// The depth rule: an action of the current dialog may start now.
bool ActionAllowed()
{
  // A dialog opened at depth 0 has level 0. Its action raises the depth to 1, so further signals
  // of that dialog are refused. A dialog opened by that action gets level 1 and may run its own
  // actions at depth 1.
  return state.dialog && actionDepth == state.dialogLevel;
}

// Asked when Escape or the escape button comes while an action of the dialog runs.
void AskToAbort()
{
  const int answer =
      ShowMessage(mkWarning | mbYes | mbNo | mkSecondIsDefault, TR("Abort the currently running DAZ?"));
  if (answer != mbYes)
    return;
  if (cUlpContext* context = Context()) {
    // The action still running sees urExit when its statement returns: RunDialogAction then
    // rejects the dialog and takes the error level, here -2, as its result.
    context->SetRunFlags(urExit);
    context->SetErrorLevel(-2);
  }
}

// Adds a new control to the current box layout.
void Place(QWidget* widget, int stretch)
{
  if (state.boxLayout)
    state.boxLayout->addWidget(widget, stretch);
}

// Undoes every change of the build state on the way out of a statement.
class cStateGuard {
public:
  // The whole struct is copied, so a statement may change several fields and leave by an early
  // return. The copy is public because cUlpDialog reads the enclosing dialog from it.
  cStateGuard() : saved(state) {}
  ~cStateGuard() { state = saved; }
  cStateGuard(const cStateGuard&) = delete;
  cStateGuard& operator=(const cStateGuard&) = delete;
  const cUlpDlgBuildState saved;
};

// Holds ProgressEventLock raised for one scope. Being a counter, it may be held by nested dialogs
// at the same time.
class cProgressLock {
public:
  cProgressLock() { ++ProgressEventLock; }
  ~cProgressLock() { --ProgressEventLock; }
  cProgressLock(const cProgressLock&) = delete;
  cProgressLock& operator=(const cProgressLock&) = delete;
};

} // namespace UlpDialog

cUlpDlgBuildState& GetDialogBuildState()
{
  return UlpDialog::state;
}

int GetDialogActionDepth()
{
  return UlpDialog::actionDepth;
}

// ---------------------------------------------------------------------------------
// Nesting stack

void PushDialogNesting()
{
  UlpDialog::nesting.emplace_back();
}

void PopDialogNesting()
{
  if (!UlpDialog::nesting.empty())
    UlpDialog::nesting.pop_back();
}

void ClearDialogNesting()
{
  UlpDialog::nesting.clear();
}

// Gives the innermost level or null when none is open. The pointer is good only until the next
// push, pop or clear, as those may move or destroy the level.
std::vector<cUlpDlgSelectionChanged*>* GetDialogNesting()
{
  return UlpDialog::nesting.empty() ? nullptr : &UlpDialog::nesting.back();
}

// False means that no level is open, that is, the call stands outside a list statement; the
// calling constructor reports this as an error.
bool AddPendingSelectionChanged(cUlpDlgSelectionChanged* node)
{
  if (UlpDialog::nesting.empty())
    return false;
  UlpDialog::nesting.back().push_back(node);
  return true;
}

// ---------------------------------------------------------------------------------
// Services

QString UnescapeDialogText(const QString& text)
{
  // A backslash makes the next character literal. For an ampersand this takes two of them, because
  // Qt reads a single one as the shortcut mark: "Cut \& Paste" becomes "Cut && Paste" and is shown
  // with one. An ampersand without backslash stays a shortcut mark.
  QString shown;
  shown.reserve(text.size());
  for (int k = 0; k < text.size(); ++k) {
    if (text[k] != QLatin1Char('\\')) {
      shown += text[k];
      continue;
    }
    // A backslash at the very end has nothing to escape and is dropped.
    if (++k >= text.size())
      break;
    if (text[k] == QLatin1Char('&'))
      shown += QStringLiteral("&&");
    else
      shown += text[k];
  }
  return shown;
}

// Ties the latest label to this control, so that the label's shortcut key moves the focus here.
// The label is then forgotten, so a following control does not take it over. Without a waiting
// label nothing happens.
void SetPendingLabelBuddy(QWidget* widget)
{
  if (!UlpDialog::state.pendingLabel)
    return;
  UlpDialog::state.pendingLabel->setBuddy(widget);
  UlpDialog::state.pendingLabel = nullptr;
}

// The first caller wins; later edits leave the choice alone. cUlpDialog::Execute gives this widget
// the focus just before the window is shown.
void SetFirstFocusWidget(cUlpDlgBase* dialog, QWidget* widget)
{
  if (dialog && !dialog->firstFocusWidget)
    dialog->firstFocusWidget = widget;
}

QString ResolveLabelImageSources(const QString& text, const QString& folder)
{
  QString resolved = text;
  static const QRegularExpression unquoted(QStringLiteral("\\ssrc=([^/\"'\\s:][^\"'\\s:]*)"));
  resolved.replace(unquoted, QStringLiteral(" src=") + folder + QStringLiteral("/\\1"));
  // The quoted form allows blanks around the equals sign and within the name. With folder "/d",
  // src = 'a b.png' becomes src="/d/a b.png". A name that starts with a slash or contains a colon
  // does not match and stays as it is.
  static const QRegularExpression quoted(QStringLiteral("\\ssrc\\s*=\\s*[\"']([^/\"':][^\"':]*)[\"']"));
  resolved.replace(quoted, QStringLiteral(" src=\"") + folder + QStringLiteral("/\\1\""));
  return resolved;
}

// The single way from a control's signal to the program's statement. A null statement, or a call
// while another action of this dialog runs, returns before anything is changed, so controls may
// call it without checks of their own.
void RunDialogAction(cUlpNode* statement)
{
  if (!statement || !UlpDialog::ActionAllowed())
    return;
  cUlpDlgBase* dialog = UlpDialog::state.dialog;
  ++UlpDialog::actionDepth;
  QWidget* parent = UlpDialog::state.parentWidget;
  // Without a parent widget the control statements fail with the missing dialog error, so an
  // action cannot add controls to the finished window. A dlgDialog inside the action sets its own
  // parent and works.
  UlpDialog::state.parentWidget = nullptr;
  // The controls hand their input to the variables first, so the statement works with what the
  // user sees. If that is refused the statement is skipped, but the steps below still run.
  if (AcceptDialogItems(dialog, true))
    statement->Execute();
  // An error or exit in the statement overrides whatever it asked for by dlgAccept or dlgReject.
  // Exit is tested last, so with both flags set the error level replaces the -1.
  if (cUlpContext* context = UlpDialog::Context()) {
    if (context->GetRunFlags() & urError) {
      dialog->pendingAction = kwDlgReject;
      dialog->resultValue = -1;
    }
    if (context->GetRunFlags() & urExit) {
      dialog->pendingAction = kwDlgReject;
      dialog->resultValue = context->GetErrorLevel();
    }
  }
  // Done while the depth is still raised: refreshing the controls can send change signals, and
  // these must not start further actions.
  FinishDialogAction(dialog);
  --UlpDialog::actionDepth;
  UlpDialog::state.parentWidget = parent;
}

// Carries out what the action asked for. Accept closes and keeps the variables as they are, reject
// puts back their captured values before closing, and without a request the controls are shown
// anew from the variables.
void FinishDialogAction(cUlpDlgBase* dialog)
{
  if (!dialog)
    return;
  switch (dialog->pendingAction) {
  case kwDlgAccept:
    dialog->done(QDialog::Accepted);
    break;
  case kwDlgReject:
    // No control's action may run while the variables are put back.
    ++UlpDialog::actionDepth;
    RestoreDialogItems(dialog);
    --UlpDialog::actionDepth;
    dialog->done(QDialog::Rejected);
    break;
  default:
    RefreshDialogItems(dialog);
    break;
  }
}

// ---------------------------------------------------------------------------------
// cUlpDlgNode

cUlpDlgNode::cUlpDlgNode() : cUlpNode(MakeUlpKind(utVoid, 0)) {}

bool cUlpDlgNode::CheckDialogContext()
{
  if (UlpDialog::state.parentWidget)
    return true;
  ReportError(TR("Missing 'dlgDialog' context"));
  return false;
}

// Grid and tab statements clear the box layout for their body, so a control placed directly in one
// of them ends up here. The container that is set tells which statement is lacking in between.
bool cUlpDlgNode::CheckLayoutContext()
{
  if (UlpDialog::state.boxLayout)
    return true;
  if (UlpDialog::state.tabWidget)
    ReportError(TR("Missing 'dlgTabPage' context"));
  else if (UlpDialog::state.gridLayout)
    ReportError(TR("Missing 'dlgCell' context"));
  else
    ReportError(TR("Missing 'dlgLayout' context"));
  return false;
}

// ---------------------------------------------------------------------------------
// cUlpDlgBase

cUlpDlgBase::cUlpDlgBase(QWidget* parent, int level) : QDialog(parent), level(level)
{
  setModal(true);
}

void cUlpDlgBase::done(int result)
{
  // Cleared before closing, so that a close event or Escape key coming from here on takes the
  // normal path of the base class and does not click the button once more.
  escapeButton = nullptr;
  QDialog::done(result);
}

// Plain Escape clicks the escape button if the dialog has one, so the program's own statement
// decides what happens. With a modifier key, or without such a button, the user is asked about
// aborting when an action is running.
void cUlpDlgBase::keyPressEvent(QKeyEvent* event)
{
  if (event->key() == Qt::Key_Escape) {
    if (escapeButton && event->modifiers() == Qt::NoModifier) {
      escapeButton->animateClick(100);
      return;
    }
    if (UlpDialog::actionDepth != level)
      UlpDialog::AskToAbort();
  }
  QDialog::keyPressEvent(event);
}

// Closing the window counts as a click on the escape button. The event is ignored, so the window
// stays open until that button's statement accepts or rejects the dialog.
void cUlpDlgBase::closeEvent(QCloseEvent* event)
{
  if (escapeButton) {
    escapeButton->animateClick(100);
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

// ---------------------------------------------------------------------------------
// cUlpDialog

cUlpDialog::cUlpDialog(cUlpNode* titleNode, cUlpNode* blockNode)
    : cUlpNode(MakeUlpKind(utInt, ufFunction)), title(titleNode), block(blockNode)
{
  if (title && title->GetType() != utString)
    title->ReportError(TR("Argument of 'dlgDialog' must be a string"));
}

cUlpDialog::~cUlpDialog()
{
  delete title;
  delete block;
}

// Builds the window from the block, shows it modally and returns the value left by the dialog
// functions. The dialog object lives only during this call, and its child widgets go with it,
// while the tree nodes stay and can be executed again.
bool cUlpDialog::Execute()
{
  const QString text = UlpDialog::EvaluateString(title);
  UlpDialog::cStateGuard guard;
  UlpDialog::state.tabWidget = nullptr;
  UlpDialog::state.gridLayout = nullptr;
  UlpDialog::state.buttonGroup = nullptr;
  UlpDialog::state.pendingLabel = nullptr;
  // Taken before the block runs: controls built below may already start an action, and
  // ActionAllowed compares the depth with this level.
  UlpDialog::state.dialogLevel = UlpDialog::actionDepth;
  // A dialog opened from another dialog's action gets that dialog as its parent. Otherwise the
  // window the program runs in is used, and then the general dialog parent. The saved copy is read
  // here because the guard keeps the outer state.
  QWidget* parent = guard.saved.dialog;
  cUlpContext* context = UlpDialog::Context();
  if (!parent && context && context->GetWindow())
    parent = context->GetWindow();
  if (!parent)
    parent = GetDialogParent();
  std::unique_ptr<cUlpDlgBase> dialog(new cUlpDlgBase(parent, UlpDialog::actionDepth));
  dialog->setWindowTitle(QStringLiteral("Kelvo: ") + text);
  QScreen* screen = parent && parent->window()->windowHandle() ? parent->window()->windowHandle()->screen()
                                                               : QGuiApplication::primaryScreen();
  // Keeps a dialog with many controls from growing beyond the usable area of the screen its parent
  // is on.
  if (screen)
    dialog->setMaximumSize(screen->availableGeometry().size());
  UlpDialog::state.dialog = dialog.get();
  UlpDialog::state.parentWidget = dialog.get();
  UlpDialog::state.boxLayout = new QVBoxLayout(dialog.get());
  {
    // The lock covers just the building of the window. It ends with this scope, so it is no longer
    // held while exec() waits for the user.
    UlpDialog::cProgressLock lock;
    if (block)
      block->Execute();
  }
  // A block that stopped the program (an error, exit or the user's stop) leaves its
  // window unseen.
  if (IsUnattendedRun()) {
    // Nobody sees the window to close it: it counts as closed at once.
    if (!context || !(context->GetRunFlags() & urStopping))
      WriteOnConsole(TR("Dialog '%1' rejected: no window can be shown.").arg(dialog->windowTitle()));
  } else if (!context || !(context->GetRunFlags() & urStopping)) {
    // The busy cursor is switched off while the user works in the window and comes back when this
    // scope ends.
    cBusyCursor normalCursor(false);
    if (QWidget* focus = dialog->firstFocusWidget) {
      focus->setFocus();
      if (auto* edit = qobject_cast<QLineEdit*>(focus))
        edit->selectAll();
    }
    dialog->exec();
  }
  // The value comes from dlgAccept, dlgReject or a stopped action, not from what exec() returns,
  // which could tell no more than accepted or rejected.
  SetInt(dialog->resultValue, false);
  return IsTrue();
}

// ---------------------------------------------------------------------------------
// Layouts

cUlpBoxLayout::cUlpBoxLayout(int keywordToken, cUlpNode* bodyNode, cUlpNode* titleNode)
    : keyword(keywordToken), body(bodyNode), title(titleNode)
{
  if (keyword == kwDlgGroup && (!title || title->GetType() != utString))
    ReportError(TR("Argument of '%1' must be a string").arg(UlpDialog::KeywordName(keyword)));
}

cUlpBoxLayout::~cUlpBoxLayout()
{
  delete body;
  delete title;
}

// A group box is a widget and becomes the parent of the controls inside it. A plain box layout is
// no widget, so the parent stays the same and just the current layout changes.
bool cUlpBoxLayout::Execute()
{
  if (!CheckContexts())
    return false;
  UlpDialog::cStateGuard guard;
  QBoxLayout* layout = nullptr;
  if (keyword == kwDlgGroup) {
    const QString text = UlpDialog::EvaluateString(title);
    auto* box = new QGroupBox(UnescapeDialogText(text), UlpDialog::state.parentWidget);
    // Radio buttons find their group through the state, so those in layouts nested inside this box
    // share one group and one numbering. The group is a child of the box and is deleted with it.
    UlpDialog::state.buttonGroup = new QButtonGroup(box);
    UlpDialog::state.boxLayout->addWidget(box, 0);
    UlpDialog::state.parentWidget = box;
    layout = new QVBoxLayout(box);
  } else {
    layout = new QBoxLayout(keyword == kwDlgHBoxLayout ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    UlpDialog::state.boxLayout->addLayout(layout, 0);
  }
  UlpDialog::state.boxLayout = layout;
  if (body)
    body->Execute();
  return false;
}

cUlpGridLayout::cUlpGridLayout(cUlpNode* bodyNode) : body(bodyNode) {}

cUlpGridLayout::~cUlpGridLayout()
{
  delete body;
}

bool cUlpGridLayout::Execute()
{
  if (!CheckContexts())
    return false;
  UlpDialog::cStateGuard guard;
  auto* grid = new QGridLayout;
  UlpDialog::state.boxLayout->addLayout(grid, 0);
  UlpDialog::state.gridLayout = grid;
  // Cleared so that a control directly in the grid is reported as lacking dlgCell. The cell sets a
  // box layout again for its own body.
  UlpDialog::state.boxLayout = nullptr;
  if (body)
    body->Execute();
  return false;
}

cUlpGridCell::cUlpGridCell(cUlpNode* argumentList, cUlpNode* bodyNode)
    : arguments(argumentList), body(bodyNode)
{
  const std::vector<cUlpNode*> items = UlpDialog::ListItems(arguments);
  for (size_t k = 0; k < items.size(); ++k) {
    if (k >= 4) {
      ReportError(TR("Too many arguments in call to 'dlgCell'"));
      break;
    }
    if (!UlpDialog::IsIntegralNode(items[k]))
      ReportError(TR("Parameter %1 for 'dlgCell' must be integral").arg(k + 1));
  }
  if (items.size() != 2 && items.size() != 4)
    ReportError(TR("'dlgCell' must have either 2 or 4 parameters"));
}

cUlpGridCell::~cUlpGridCell()
{
  delete arguments;
  delete body;
}

// A cell needs a grid where other statements need a box layout, so it replaces the base check.
bool cUlpGridCell::CheckLayoutContext()
{
  if (UlpDialog::state.gridLayout)
    return true;
  ReportError(TR("Missing 'dlgGridLayout' context"));
  return false;
}

bool cUlpGridCell::Execute()
{
  if (!CheckContexts())
    return false;
  // The arguments are evaluated on each execution, so a loop in the program can place cells by its
  // counter.
  std::vector<int> values;
  for (cUlpNode* item : UlpDialog::ListItems(arguments))
    values.push_back(UlpDialog::EvaluateInt(item));
  UlpDialog::cStateGuard guard;
  auto* cell = new QHBoxLayout;
  if (values.size() == 4) {
    // The spans below count both ends, so an end before its start would give a span of zero or
    // less. The cell has no owner yet and must be deleted here.
    if (values[2] < values[0] || values[3] < values[1]) {
      delete cell;
      ReportError(TR("Rows/columns in 'dlgCell' must be ordered top/left to bottom/right"));
      return false;
    }
    // Four values are top, left, bottom and right, both ends included, while Qt wants a start and
    // a span. Cell (1, 0, 2, 3) starts at row 1, column 0 and spans 2 - 1 + 1 = 2 rows and 3 - 0 +
    // 1 = 4 columns.
    UlpDialog::state.gridLayout->addLayout(cell, values[0], values[1], values[2] - values[0] + 1,
                                           values[3] - values[1] + 1);
  } else if (values.size() == 2) {
    UlpDialog::state.gridLayout->addLayout(cell, values[0], values[1]);
  } else {
    delete cell;
    return false;
  }
  UlpDialog::state.boxLayout = cell;
  // Inside the cell the grid is hidden, so a further dlgCell needs a grid of its own and cannot
  // land in this one.
  UlpDialog::state.gridLayout = nullptr;
  if (body)
    body->Execute();
  return false;
}

cUlpTabWidget::cUlpTabWidget(cUlpNode* blockNode, cUlpNode* indexNode)
    : block(blockNode), index(dynamic_cast<cUlpVarRef*>(indexNode))
{
  // The cast gives null for anything but a variable reference. The node would then have no owner,
  // so it is deleted at once, and the tab widget works as if no index had been given.
  if (indexNode && !index)
    delete indexNode;
  if (index && index->GetType() != utInt)
    index->ReportError(TR("Argument 1 of 'dlgTabWidget' must be a integer variable"));
}

cUlpTabWidget::~cUlpTabWidget()
{
  delete variable;
  delete index;
  delete block;
}

bool cUlpTabWidget::Execute()
{
  if (!CheckContexts())
    return false;
  UlpDialog::cStateGuard guard;
  auto* tabs = new QTabWidget(UlpDialog::state.parentWidget);
  UlpDialog::state.tabWidget = tabs;
  UlpDialog::state.parentWidget = tabs;
  UlpDialog::state.boxLayout->addWidget(tabs, 0);
  UlpDialog::state.boxLayout = nullptr;
  if (block)
    block->Execute();
  if (index) {
    // The bound instance belongs to this node and not to the widget, so one left from an earlier
    // execution has to go first.
    delete variable;
    variable = UlpDialog::Bind(index);
    tabs->setCurrentIndex(variable->GetInt(true));
    connect(tabs, &QTabWidget::currentChanged, this, &cUlpTabWidget::SlotCurrentChanged);
    // QTabWidget ignores an index it has no page for, so the page really shown is written back.
    // With three pages and a variable of 7, the first page stays current and the variable becomes
    // 0.
    variable->SetInt(tabs->currentIndex(), true);
  }
  return false;
}

// Writes the page into the variable at once, without running an action.
void cUlpTabWidget::SlotCurrentChanged(int page)
{
  if (variable)
    variable->SetInt(page, true);
}

cUlpTabPage::cUlpTabPage(cUlpNode* titleNode, cUlpNode* bodyNode) : title(titleNode), body(bodyNode)
{
  if (title && title->GetType() != utString)
    title->ReportError(TR("Argument of 'dlgTabPage' must be a string"));
}

cUlpTabPage::~cUlpTabPage()
{
  delete title;
  delete body;
}

bool cUlpTabPage::CheckLayoutContext()
{
  if (UlpDialog::state.tabWidget)
    return true;
  ReportError(TR("Missing 'dlgTabWidget' context"));
  return false;
}

bool cUlpTabPage::Execute()
{
  if (!CheckContexts())
    return false;
  const QString text = UlpDialog::EvaluateString(title);
  UlpDialog::cStateGuard guard;
  auto* page = new QWidget;
  UlpDialog::state.tabWidget->addTab(page, UnescapeDialogText(text));
  UlpDialog::state.parentWidget = page;
  UlpDialog::state.boxLayout = new QVBoxLayout(page);
  // Cleared so that a dlgTabPage directly within this page is reported; it needs a dlgTabWidget of
  // its own.
  UlpDialog::state.tabWidget = nullptr;
  if (body)
    body->Execute();
  return false;
}

// ---------------------------------------------------------------------------------
// Dialog functions

cUlpDlgFunction::cUlpDlgFunction(int keywordToken, cUlpNode* argumentNode)
    : keyword(keywordToken), argument(argumentNode)
{
  if (argument && !UlpDialog::IsIntegralNode(argument))
    ReportError(TR("Parameter 1 in call to '%1()' must be integral").arg(UlpDialog::KeywordName(keyword)));
}

cUlpDlgFunction::~cUlpDlgFunction()
{
  delete argument;
}

// These functions need just a dialog, not a parent widget, which is why they work inside an
// action, where RunDialogAction has cleared the parent.
bool cUlpDlgFunction::Execute()
{
  cUlpDlgBase* dialog = UlpDialog::state.dialog;
  if (!dialog) {
    ReportError(TR("Missing 'dlgDialog' context"));
    return false;
  }
  const int n = UlpDialog::EvaluateInt(argument);
  switch (keyword) {
  case kwDlgStretch:
  case kwDlgSpacing:
    if (!CheckLayoutContext())
      return false;
    if (keyword == kwDlgStretch)
      UlpDialog::state.boxLayout->addStretch(n);
    else
      UlpDialog::state.boxLayout->addSpacing(n);
    break;
  case kwDlgAccept:
  case kwDlgReject:
    // This merely notes the request. The rest of the statement still runs, a later call replaces
    // the earlier one, and FinishDialogAction closes the window at the end of the action.
    dialog->pendingAction = keyword;
    // dlgAccept() gives 1 and dlgReject() gives 0, while an explicit argument wins, so
    // dlgAccept(5) makes the dialog return 5.
    dialog->resultValue = argument ? n : keyword == kwDlgAccept ? 1 : 0;
    break;
  case kwDlgReset:
    RestoreDialogItems(dialog);
    break;
  case kwDlgRedisplay:
    RefreshDialogItems(dialog);
    break;
  default:
    break;
  }
  return false;
}

cUlpMessageBox::cUlpMessageBox(cUlpNode* argumentList)
    : cUlpNode(MakeUlpKind(utInt, ufFunction)), arguments(argumentList)
{
  const std::vector<cUlpNode*> items = UlpDialog::ListItems(arguments);
  for (size_t k = 0; k < items.size(); ++k) {
    if (k >= 4)
      ReportError(TR("Too many arguments in call to 'messagebox()'"));
    else if (items[k]->GetType() != utString)
      items[k]->ReportError(TR("Argument %1 in call to 'messagebox()' must be a string").arg(k + 1));
  }
}

cUlpMessageBox::~cUlpMessageBox()
{
  delete arguments;
}

// The result is the position of the chosen button, counted from 0 in the order of the arguments
// after the message. So "!Save?", "+Yes", "-No" shows a warning with Yes as default and No for
// Escape, and gives 0 for Yes and 1 for No.
bool cUlpMessageBox::Execute()
{
  QStringList texts;
  for (cUlpNode* item : UlpDialog::ListItems(arguments))
    texts << UlpDialog::EvaluateString(item);
  QString message = texts.value(0);
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  if (message.startsWith(QLatin1Char('!')))
    icon = QMessageBox::Warning;
  else if (message.startsWith(QLatin1Char(':')))
    icon = QMessageBox::Critical;
  else if (message.startsWith(QLatin1Char(';')))
    icon = QMessageBox::Information;
  // The mark is removed only if it chose an icon; other first characters belong to the text.
  if (icon != QMessageBox::NoIcon)
    message.remove(0, 1);
  QStringList buttons = texts.mid(1);
  int defaultButton = 0;
  // Without a mark the last button answers Escape. For an empty button list this is -1, which is
  // corrected below when the OK button is added.
  int escapeButton = buttons.size() - 1;
  for (int k = 0; k < buttons.size(); ++k) {
    if (buttons[k].startsWith(QLatin1Char('+'))) {
      defaultButton = k;
      buttons[k].remove(0, 1);
    } else if (buttons[k].startsWith(QLatin1Char('-'))) {
      escapeButton = k;
      buttons[k].remove(0, 1);
    }
    buttons[k] = UnescapeDialogText(buttons[k]);
  }
  if (buttons.isEmpty()) {
    buttons << TR("OK");
    escapeButton = 0;
  }
  // Nobody can answer a box where no window is seen: its text goes to the console and
  // the escape button is the answer, so that the run goes on to its end.
  if (IsUnattendedRun()) {
    WriteOnConsole(UnescapeDialogText(message));
    SetInt(escapeButton, false);
    return IsTrue();
  }
  const cUlpContext* context = UlpDialog::Context();
  QMessageBox box(icon,
                  QStringLiteral("Kelvo: ") +
                      QFileInfo(context ? context->GetProgramFileName() : QString()).fileName(),
                  UnescapeDialogText(message), QMessageBox::NoButton, GetDialogParent(),
                  Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
  QList<QAbstractButton*> added;
  for (const QString& text : buttons)
    added << box.addButton(text, QMessageBox::ActionRole);
  box.setDefaultButton(qobject_cast<QPushButton*>(added[defaultButton]));
  box.setEscapeButton(added[escapeButton]);
  PlaceWidgetOnScreen(&box, true, QRect());
  {
    cBusyCursor normalCursor(false);
    box.exec();
  }
  const int clicked = added.indexOf(box.clickedButton());
  // If none of the added buttons was clicked, indexOf gives -1 and the escape button counts as the
  // answer.
  SetInt(clicked >= 0 ? clicked : escapeButton, false);
  return IsTrue();
}

// When this call is constructed its list node does not exist yet, since a list's arguments include
// the statement. It therefore waits in the nesting level until the list node claims it.
cUlpDlgSelectionChanged::cUlpDlgSelectionChanged() : cUlpNode(MakeUlpKind(utInt, ufFunction))
{
  if (!AddPendingSelectionChanged(this))
    ReportError(TR("Missing 'dlgListBox/dlgListView' context"));
}

// Gives 1 just while the list runs its statement because of a changed selection, and 0 for a
// double click. This lets one statement tell the two apart.
bool cUlpDlgSelectionChanged::Execute()
{
  SetInt(listNode && listNode->IsChangedNow() ? 1 : 0, false);
  return IsTrue();
}

// ---------------------------------------------------------------------------------
// Label

cUlpLabelNode::cUlpLabelNode(cUlpNode* textNode, cUlpNode* updateNode) : text(textNode), update(updateNode)
{
  if (text && text->GetType() != utString)
    text->ReportError(TR("Parameter 1 of 'dlgLabel' must be a string"));
  else if (update && !UlpDialog::IsIntegralNode(update))
    update->ReportError(TR("Parameter 2 of 'dlgLabel' must be integral"));
}

cUlpLabelNode::~cUlpLabelNode()
{
  delete text;
  delete update;
}

bool cUlpLabelNode::Execute()
{
  if (!CheckContexts())
    return false;
  // Runs the text expression before the label is built, because the label's constructor reads the
  // node's string and element index.
  text->Execute();
  const bool updating = update && UlpDialog::EvaluateInt(update) != 0;
  auto* label = new cUlpLabel(UlpDialog::state.parentWidget, text, updating);
  UlpDialog::Place(label, 0);
  // The next list, combo box, edit or text view takes this label as its own. Buttons leave it
  // waiting. A label at the end of a nested layout is forgotten when that layout's guard puts the
  // state back.
  UlpDialog::state.pendingLabel = label;
  return false;
}

cUlpLabel::cUlpLabel(QWidget* parent, cUlpNode* textNode, bool updating)
    : QLabel(parent), text(textNode), elementIndex(textNode->GetElementIndex()), update(updating)
{
  setOpenExternalLinks(true);
  Show(UnescapeDialogText(UlpDialog::StringOf(text)));
}

void cUlpLabel::Show(const QString& shown)
{
  const cUlpContext* context = UlpDialog::Context();
  const QString folder = context ? context->GetIncludeDirectories().value(0) : QString();
  const QString resolved = ResolveLabelImageSources(shown, folder);
  // Only text that looks like rich text wraps. A plain label keeps its line breaks and asks for
  // the width of its longest line.
  setWordWrap(Qt::mightBeRichText(resolved));
  setText(resolved);
}

// A label is fixed unless its second argument was non-zero when it was built. An updating one
// reads the array element again whose index it noted then, whatever the shared node was used for
// in between.
void cUlpLabel::Refresh()
{
  if (!update)
    return;
  text->LoadValue(elementIndex);
  const cUlpContext* context = UlpDialog::Context();
  const QString folder = context ? context->GetIncludeDirectories().value(0) : QString();
  const QString shown = UnescapeDialogText(ResolveLabelImageSources(UlpDialog::StringOf(text), folder));
  setWordWrap(Qt::mightBeRichText(shown));
  setText(shown);
}

// ---------------------------------------------------------------------------------
// Push button

cUlpPushButton::cUlpPushButton(cUlpNode* textNode, cUlpNode* statementNode)
    : text(textNode), statement(statementNode)
{
  if (text && text->GetType() != utString)
    text->ReportError(TR("Argument of 'dlgPushButton' must be a string"));
}

cUlpPushButton::~cUlpPushButton()
{
  delete text;
  delete statement;
}

// One leading mark is taken from the caption: "+OK" is the default button and "-Cancel" the escape
// button. The mark is read on each execution, so it may come from a computed string.
bool cUlpPushButton::Execute()
{
  if (!CheckContexts())
    return false;
  QString caption = UlpDialog::EvaluateString(text);
  const bool isDefault = caption.startsWith(QLatin1Char('+'));
  escape = caption.startsWith(QLatin1Char('-'));
  if (isDefault || escape)
    caption.remove(0, 1);
  auto* button = new QPushButton(UnescapeDialogText(caption), UlpDialog::state.parentWidget);
  // In a dialog Qt makes push buttons auto-default, so the focused one would take over the Enter
  // key. Switched off, Enter stays with the button marked "+".
  button->setAutoDefault(false);
  if (isDefault)
    button->setDefault(true);
  // The dialog clicks this button when the user presses Escape or closes the window. If several
  // are marked, the last one built is used.
  if (escape && UlpDialog::state.dialog)
    UlpDialog::state.dialog->escapeButton = button;
  UlpDialog::Place(button, 0);
  if (statement)
    connect(button, &QPushButton::clicked, this, &cUlpPushButton::executeStatement);
  return false;
}

// During a running action the escape button asks whether to abort it. The call below then returns
// at once, since the depth does not fit, so the button's own statement does not run in the middle
// of the other one.
void cUlpPushButton::executeStatement()
{
  if (escape && UlpDialog::state.dialog && UlpDialog::actionDepth != UlpDialog::state.dialogLevel)
    UlpDialog::AskToAbort();
  RunDialogAction(statement);
}

// ---------------------------------------------------------------------------------
// Check box and radio button

cUlpAdjustButton::cUlpAdjustButton(int keywordToken, cUlpNode* textNode, cUlpNode* variableNode,
                                   cUlpNode* statementNode)
    : keyword(keywordToken), text(textNode), variable(variableNode), statement(statementNode)
{
  if (text && text->GetType() != utString)
    text->ReportError(TR("Argument 1 of '%1' must be a string").arg(UlpDialog::KeywordName(keyword)));
  else if (variable && variable->GetType() != utInt)
    variable->ReportError(
        TR("Argument 2 of '%1' must be a integer variable").arg(UlpDialog::KeywordName(keyword)));
}

cUlpAdjustButton::~cUlpAdjustButton()
{
  delete text;
  delete variable;
  delete statement;
}

bool cUlpAdjustButton::Execute()
{
  if (!CheckContexts())
    return false;
  const QString caption = UnescapeDialogText(UlpDialog::EvaluateString(text));
  // Tested before the button is made, because the radio button's constructor uses the group
  // without a check.
  if (keyword == kwDlgRadioButton && !UlpDialog::state.buttonGroup) {
    variable->ReportError(TR("Missing 'dlgGroup' context"));
    return false;
  }
  cUlpVarRefInstance* bound = UlpDialog::Bind(variable);
  if (!bound)
    return false;
  QWidget* button = nullptr;
  if (keyword == kwDlgCheckBox)
    button = new cUlpCheckBox(UlpDialog::state.parentWidget, caption, bound, statement);
  else
    button = new cUlpRadioButton(UlpDialog::state.parentWidget, caption, UlpDialog::state.buttonGroup, bound,
                                 statement);
  UlpDialog::Place(button, 0);
  return false;
}

// The widget owns the bound variable and deletes it, while the statement belongs to the tree node
// and is just borrowed.
cUlpCheckBox::cUlpCheckBox(QWidget* parent, const QString& text, cUlpVarRefInstance* variableRef,
                           cUlpNode* statementNode)
    : QCheckBox(text, parent), variable(variableRef), statement(statementNode)
{
  // The first value is set before the signal is connected, so building the box does not run its
  // statement.
  Refresh();
  connect(this, &QCheckBox::stateChanged, this, &cUlpCheckBox::Changed);
}

cUlpCheckBox::~cUlpCheckBox()
{
  delete variable;
}

void cUlpCheckBox::Refresh()
{
  setChecked(variable->GetInt(true) != 0);
}

void cUlpCheckBox::Restore()
{
  variable->RestoreCapturedValue();
  Refresh();
}

void cUlpCheckBox::Changed(int checkState)
{
  // The variable is stored before the statement runs, so the statement sees the new state. When a
  // refresh within an action changes the box, this slot is called as well; the value is then
  // written again, but RunDialogAction refuses to start.
  variable->SetInt(checkState == Qt::Checked ? 1 : 0, true);
  RunDialogAction(statement);
}

// The button's value is its place in the group: the count of buttons before it is added, so the
// first gets 0 and the second 1. The buttons normally share one variable, and the one whose number
// it holds is checked.
cUlpRadioButton::cUlpRadioButton(QWidget* parent, const QString& text, QButtonGroup* buttonGroup,
                                 cUlpVarRefInstance* variableRef, cUlpNode* statementNode)
    : QRadioButton(text, parent), group(buttonGroup), index(buttonGroup->buttons().size()),
      variable(variableRef), statement(statementNode)
{
  group->addButton(this, index);
  Refresh();
  connect(this, &QRadioButton::clicked, this, &cUlpRadioButton::Changed);
}

cUlpRadioButton::~cUlpRadioButton()
{
  delete variable;
}

// Compares the shared variable with this button's own number and touches the group only when the
// state must change. A value that fits no button leaves the whole group unchecked.
void cUlpRadioButton::Refresh()
{
  const bool on = variable->GetInt(true) == index;
  if (on == isChecked())
    return;
  // An exclusive group never unchecks its checked button by itself.
  group->setExclusive(false);
  setChecked(on);
  group->setExclusive(true);
}

void cUlpRadioButton::Restore()
{
  variable->RestoreCapturedValue();
  Refresh();
}

void cUlpRadioButton::Changed()
{
  variable->SetInt(index, true);
  RunDialogAction(statement);
}

// ---------------------------------------------------------------------------------
// Combo box

cUlpComboBoxNode::cUlpComboBoxNode(cUlpNode* arrayNode, cUlpNode* variableNode, cUlpNode* statementNode)
    : array(arrayNode), variable(variableNode), statement(statementNode)
{
  if (!UlpDialog::IsStringArray(array))
    array->ReportError(
        TR("Argument 1 of '%1' must be an array of strings").arg(QStringLiteral("dlgComboBox")));
  else if (variable && variable->GetType() != utInt)
    variable->ReportError(
        TR("Argument 2 of '%1' must be a integer variable").arg(QStringLiteral("dlgComboBox")));
}

cUlpComboBoxNode::~cUlpComboBoxNode()
{
  delete array;
  delete variable;
  delete statement;
}

bool cUlpComboBoxNode::Execute()
{
  if (!CheckContexts())
    return false;
  cUlpVarRefInstance* bound = UlpDialog::Bind(variable);
  if (!bound)
    return false;
  auto* box = new cUlpComboBox(UlpDialog::state.parentWidget, array, bound, statement);
  UlpDialog::Place(box, 0);
  SetPendingLabelBuddy(box);
  return false;
}

cUlpComboBox::cUlpComboBox(QWidget* parent, cUlpNode* arrayNode, cUlpVarRefInstance* variableRef,
                           cUlpNode* statementNode)
    : QComboBox(parent), array(arrayNode), variable(variableRef), statement(statementNode)
{
  setEditable(false);
  Refresh();
  connect(this, qOverload<int>(&QComboBox::activated), this, &cUlpComboBox::Changed);
}

cUlpComboBox::~cUlpComboBox()
{
  delete variable;
}

// Reads the array anew, so an action may change the items as well as the choice. The activated
// signal comes from the user only, so filling the box here does not run the statement.
void cUlpComboBox::Refresh()
{
  const QStringList items = UlpDialog::ArrayItems(array);
  clear();
  addItems(items);
  // Grows for longer items, never shrinks.
  const int width = isVisible() ? this->width() : sizeHint().width();
  setSizeAdjustPolicy(QComboBox::AdjustToContents);
  int chosen = variable->GetInt(true);
  // An index outside the items is replaced by 0 in the variable too, so the program and the box
  // agree. With 3 items a stored 5 becomes 0; for an empty array the variable is also set to 0.
  if (chosen < 0 || chosen >= items.size()) {
    chosen = 0;
    variable->SetInt(0, true);
  }
  setCurrentIndex(chosen);
  // The old width still holds the new items, so the policy goes back and the box keeps its size.
  // With a width of 120 and a new hint of 90 it stays; with a hint of 150 the adjusting policy
  // remains and the box grows.
  if (width >= sizeHint().width())
    setSizeAdjustPolicy(QComboBox::AdjustToContentsOnFirstShow);
}

void cUlpComboBox::Restore()
{
  variable->RestoreCapturedValue();
  Refresh();
}

void cUlpComboBox::Changed(int chosen)
{
  variable->SetInt(chosen, true);
  RunDialogAction(statement);
}

// ---------------------------------------------------------------------------------
// Lists

cUlpListNode::cUlpListNode(cUlpNode* headerNode, cUlpNode* arrayNode, cUlpNode* variableNode,
                           cUlpNode* sortVariableNode, cUlpNode* statementNode)
    : header(headerNode), array(arrayNode), variable(variableNode), sortVariable(sortVariableNode),
      statement(statementNode)
{
  const bool isView = header != nullptr;
  const QString name = isView ? QStringLiteral("dlgListView") : QStringLiteral("dlgListBox");
  // The array's argument number.
  const int first = isView ? 2 : 1;
  if (isView && header->GetType() != utString)
    header->ReportError(TR("Argument 1 of '%1' must be a string").arg(name));
  else if (!UlpDialog::IsStringArray(array))
    array->ReportError(TR("Argument %1 of '%2' must be an array of strings").arg(first).arg(name));
  else if (variable && variable->GetType() != utInt)
    variable->ReportError(TR("Argument %1 of '%2' must be a integer variable").arg(first + 1).arg(name));
  else if (sortVariable && sortVariable->GetType() != utInt)
    sortVariable->ReportError(TR("Argument %1 of '%2' must be a integer variable").arg(first + 2).arg(name));
  // The selection calls inside this list's statement were constructed earlier and wait in the top
  // level. Linking them here lets each ask this list about its state. Popping the level is left to
  // the code that pushed it.
  if (std::vector<cUlpDlgSelectionChanged*>* calls = GetDialogNesting()) {
    for (cUlpDlgSelectionChanged* call : *calls)
      call->SetListNode(this);
    hasCall = !calls->empty();
  }
}

cUlpListNode::~cUlpListNode()
{
  delete header;
  delete array;
  delete variable;
  delete sortVariable;
  delete statement;
}

bool cUlpListNode::Execute()
{
  if (!CheckContexts())
    return false;
  if (header)
    header->Execute();
  cUlpVarRefInstance* bound = UlpDialog::Bind(variable);
  if (!bound)
    return false;
  QWidget* list = nullptr;
  if (header) {
    cUlpVarRefInstance* sortBound = sortVariable ? UlpDialog::Bind(sortVariable) : nullptr;
    list = new cUlpListView(UlpDialog::state.parentWidget, header, array, statement, bound, sortBound, this);
  } else {
    list = new cUlpListBox(UlpDialog::state.parentWidget, array, statement, bound, this);
  }
  // Lists get stretch 1, as do the edits, while buttons and combo boxes get 0; so the lists and
  // edits take the room left over in a layout.
  UlpDialog::Place(list, 1);
  SetPendingLabelBuddy(list);
  return false;
}

// The part shared by list box and list view. It owns the bound variable but borrows the array, the
// statement and the list node from the tree.
cUlpListData::cUlpListData(cUlpNode* arrayNode, cUlpNode* statementNode, cUlpVarRefInstance* variableRef,
                           cUlpListNode* listNode)
    : array(arrayNode), statement(statementNode), variable(variableRef),
      numeric(UlpDialog::IsNumericArray(arrayNode)), node(listNode)
{
}

cUlpListData::~cUlpListData()
{
  delete variable;
}

// Runs the statement for a changed selection, but only if that statement contains a call that can
// ask about it. Without one the list reacts to double clicks alone. The mark is set just for the
// duration of the run.
void cUlpListData::RunChanged()
{
  if (!node || !node->HasSelectionCall())
    return;
  node->SetChangedNow(true);
  RunDialogAction(statement);
  node->SetChangedNow(false);
}

void cUlpListData::RunDoubleClick()
{
  // Tested before the mark is cleared: a double click that comes while the selection action still
  // runs must not change what that action reads.
  if (!UlpDialog::ActionAllowed())
    return;
  if (node)
    node->SetChangedNow(false);
  RunDialogAction(statement);
}

cUlpListBox::cUlpListBox(QWidget* parent, cUlpNode* arrayNode, cUlpNode* statementNode,
                         cUlpVarRefInstance* variableRef, cUlpListNode* listNode)
    : QListView(parent), cUlpListData(arrayNode, statementNode, variableRef, listNode),
      model(new QStringListModel(this))
{
  setUniformItemSizes(true);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setModel(model);
  // The model is set and the first row chosen before the signals are connected, so that choice is
  // not reported by currentChanged. The selection model also exists only after setModel.
  Refresh();
  connect(selectionModel(), &QItemSelectionModel::currentChanged, this, &cUlpListBox::CurrentChanged);
  connect(this, &QListView::doubleClicked, this, &cUlpListBox::Action);
  // Reports the initial state once to a statement that asks for selection changes, so other
  // controls can be set to fit it while the dialog is still being built.
  NotifySelectionChanged();
}

QSize cUlpListBox::minimumSizeHint() const
{
  return QSize(50, 50);
}

void cUlpListBox::Refresh()
{
  const QStringList items = UlpDialog::ArrayItems(array);
  // Setting the strings resets the model and loses the current row, so it is done only for a real
  // change.
  if (model->stringList() != items)
    model->setStringList(items);
  // The user picked another row while the action for the earlier one ran. The variable still holds
  // the earlier row, and showing it would undo the pick; the loop in CurrentChanged takes care of
  // the newer row.
  if (processing && latestRow != processedRow)
    return;
  const int row = variable->GetInt(true);
  setCurrentIndex(row >= 0 && row < items.size() ? model->index(row) : QModelIndex());
}

void cUlpListBox::Restore()
{
  variable->RestoreCapturedValue();
  Refresh();
}

// Signals that come during an action only note the row, and the loop handles it afterwards. If row
// 2's action is running when row 5 is picked, the nested call sets latestRow to 5 and returns; the
// loop then stores 5 and runs once more. A row set by the statement itself is handled in the same
// way.
void cUlpListBox::CurrentChanged(const QModelIndex& current)
{
  latestRow = current.isValid() ? current.row() : -1;
  if (!UlpDialog::ActionAllowed())
    return;
  processing = true;
  do {
    processedRow = latestRow;
    variable->SetInt(processedRow, true);
    NotifySelectionChanged();
  } while (latestRow != processedRow);
  processing = false;
}

void cUlpListBox::NotifySelectionChanged()
{
  if (UlpDialog::ActionAllowed())
    RunChanged();
}

void cUlpListBox::Action(const QModelIndex& index)
{
  Q_UNUSED(index);
  RunDoubleClick();
}

// Enter is passed on to the dialog, where it works the default button, instead of being used up by
// the list.
void cUlpListBox::keyPressEvent(QKeyEvent* event)
{
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    event->ignore();
    return;
  }
  QListView::keyPressEvent(event);
}

cUlpListViewItem::cUlpListViewItem(int arrayIndex, bool isNumeric) : index(arrayIndex), numeric(isNumeric) {}

// A list over a numeric array compares natural sort keys and other lists use Qt's comparison.
// Without a valid sort column there is no text to compare, so Qt's version is used then too.
bool cUlpListViewItem::operator<(const QTreeWidgetItem& other) const
{
  const int column = treeWidget() ? treeWidget()->sortColumn() : -1;
  if (numeric && column >= 0)
    return MakeNaturalSortKey(text(column)) < MakeNaturalSortKey(other.text(column));
  return QTreeWidgetItem::operator<(other);
}

namespace UlpDialog {

QByteArray ContentHash(const QStringList& items)
{
  QCryptographicHash hash(QCryptographicHash::Md5);
  for (const QString& item : items)
    hash.addData(item.toLatin1());
  return hash.result();
}

void SetColumns(QTreeWidgetItem* row, const QString& element)
{
  // An element holds one row with its columns separated by tabs. Columns beyond the parts keep the
  // text they had.
  const QStringList parts = element.split(QLatin1Char('\t'));
  for (int column = 0; column < parts.size(); ++column)
    row->setText(column, parts[column]);
}

} // namespace UlpDialog

cUlpListView::cUlpListView(QWidget* parent, cUlpNode* headerNode, cUlpNode* arrayNode,
                           cUlpNode* statementNode, cUlpVarRefInstance* variableRef,
                           cUlpVarRefInstance* sortVariableRef, cUlpListNode* listNode)
    : cTreeWidget(parent, QString()), cUlpListData(arrayNode, statementNode, variableRef, listNode),
      header(headerNode), headerElement(headerNode->GetElementIndex()), sortVariable(sortVariableRef)
{
  setRootIsDecorated(false);
  setAlternatingRowColors(true);
  QTreeWidget::header()->setStretchLastSection(false);
  setSelectionMode(QAbstractItemView::SingleSelection);
  QTreeWidget::header()->setSortIndicator(0, Qt::AscendingOrder);
  setSortingEnabled(true);
  setColumnCount(0);
  connect(this, &QTreeWidget::itemSelectionChanged, this, &cUlpListView::SelectionChanged);
  Refresh();
  connect(this, &QTreeWidget::itemDoubleClicked, this, &cUlpListView::Action);
  // Connected after the first Refresh, so the sorting done there does not reach LayoutChanged and
  // the sort variable is not rewritten during setup.
  connect(model(), &QAbstractItemModel::layoutChanged, this, &cUlpListView::LayoutChanged);
  const int selected = variable->GetInt(true);
  if (selected >= UlpDialog::ArrayItems(array).size())
    variable->SetInt(-1, true);
  else if (selected >= 0)
    SelectionChanged();
}

cUlpListView::~cUlpListView()
{
  delete sortVariable;
}

int cUlpListView::CurrentIndex() const
{
  const auto* row = static_cast<cUlpListViewItem*>(currentItem());
  return row ? row->GetIndex() : -1;
}

// Sorting moves the rows about, so a row's place in the widget says nothing about its array index.
// The rows carry that index, and this looks through them for it.
cUlpListViewItem* cUlpListView::FindRow(int index) const
{
  for (int k = 0; k < topLevelItemCount(); ++k) {
    auto* row = static_cast<cUlpListViewItem*>(topLevelItem(k));
    if (row->GetIndex() == index)
      return row;
  }
  return nullptr;
}

// Brings titles, rows, sorting and selection in line with the variables. The costly part runs only
// if the sort code or the array's content changed; otherwise just the selection is moved. Existing
// rows are reused where possible.
void cUlpListView::Refresh()
{
  const int selected = variable->GetInt(true);
  const int sort = sortVariable ? sortVariable->GetInt(true) : appliedSort;
  const QStringList items = UlpDialog::ArrayItems(array);
  const QByteArray hash = UlpDialog::ContentHash(items);
  const bool contentChanged = hash != contentHash;
  contentHash = hash;
  if (sort != appliedSort || contentChanged) {
    header->LoadValue(headerElement);
    QString titles = UlpDialog::StringOf(header);
    headerRows = 0;
    // With an empty title string the first array element supplies the titles, and the rows then
    // start at index 1. Row indexes are always positions in the array, so the selection variable
    // counts the title element too.
    if (titles.isEmpty()) {
      titles = items.value(0);
      headerRows = 1;
    }
    lastIndex = items.size() - 1;
    QStringList present;
    for (int column = 0; column < columnCount(); ++column)
      present << headerItem()->text(column);
    if (titles != present.join(QLatin1Char('\t'))) {
      // Other titles may mean other columns, so the old rows are dropped and built again below.
      clear();
      const QStringList parts = titles.split(QLatin1Char('\t'));
      setColumnCount(parts.size());
      setHeaderLabels(parts);
    }
    // With sorting on, each changed text could move its row while the loops below count by
    // position.
    setSortingEnabled(false);
    QTreeWidgetItem* noted = nullptr;
    // Walks backwards, because deleting a row shifts the ones after it, and those are already
    // done.
    for (int k = topLevelItemCount() - 1; k >= 0; --k) {
      auto* row = static_cast<cUlpListViewItem*>(topLevelItem(k));
      if (row->GetIndex() > lastIndex) {
        delete row;
        continue;
      }
      UlpDialog::SetColumns(row, items.value(row->GetIndex()));
      if (row->GetIndex() == selected)
        noted = row;
    }
    // The remaining rows cover the indexes from headerRows on without a gap, so their number gives
    // the next one. With a title element, 5 array elements and 2 rows left for indexes 1 and 2,
    // adding starts at 1 + 2 = 3 and ends at 4.
    for (int index = headerRows + topLevelItemCount(); index <= lastIndex; ++index) {
      auto* row = new cUlpListViewItem(index, numeric);
      UlpDialog::SetColumns(row, items[index]);
      addTopLevelItem(row);
      if (index == selected)
        noted = row;
    }
    if (noted)
      setCurrentItem(noted);
    else
      clearSelection();
    // Sorting switched on again orders the rows by the header's indicator, which
    // stands for the applied code.
    appliedSort = sort;
    // The sort code is the column counted from 1, negative for descending, with 0 for unsorted. So
    // -3 sorts column index 2 in descending order.
    if (sort != 0)
      QTreeWidget::header()->setSortIndicator(std::abs(sort) - 1,
                                              sort > 0 ? Qt::AscendingOrder : Qt::DescendingOrder);
    else
      QTreeWidget::header()->setSortIndicator(-1, Qt::AscendingOrder);
    setSortingEnabled(true);
    for (int column = 0; column < columnCount(); ++column)
      resizeColumnToContents(column);
  } else if (CurrentIndex() != selected) {
    cUlpListViewItem* row = selected < 0 ? nullptr : FindRow(selected);
    if (row)
      setCurrentItem(row);
    else
      clearSelection();
  }
  // The value -2 asks for the first row as displayed, whatever its array index. It is replaced by
  // -1 beforehand, so an empty list ends up as having no selection.
  if (selected == -2) {
    variable->SetInt(-1, true);
    if (QTreeWidgetItem* first = topLevelItem(0)) {
      // A refresh during an action runs one above the dialog's level. Lowering the depth for this
      // one call lets SelectionChanged store the row and run the statement, which it would
      // otherwise refuse. The two changes must stay paired.
      --UlpDialog::actionDepth;
      setCurrentItem(first);
      ++UlpDialog::actionDepth;
    }
  }
  if (currentItem())
    scrollToItem(currentItem());
}

void cUlpListView::Restore()
{
  variable->RestoreCapturedValue();
  Refresh();
}

// Signals during the statement are refused by the depth check, so the current item is compared
// afterwards. If the user or the statement chose another row meanwhile, the loop stores that one
// and runs again until the row stays the same.
void cUlpListView::SelectionChanged()
{
  if (!UlpDialog::ActionAllowed())
    return;
  for (;;) {
    QTreeWidgetItem* handled = currentItem();
    variable->SetInt(CurrentIndex(), true);
    RunChanged();
    if (currentItem() == handled)
      break;
  }
}

void cUlpListView::Action(QTreeWidgetItem* item)
{
  Q_UNUSED(item);
  RunDoubleClick();
}

// A click on a column title sorts the rows and ends here, where the new order is written to the
// program's variable. No action is run for it.
void cUlpListView::LayoutChanged()
{
  if (!sortVariable)
    return;
  const int column = QTreeWidget::header()->sortIndicatorSection();
  const int code = column < 0                                                          ? 0
                   : QTreeWidget::header()->sortIndicatorOrder() == Qt::AscendingOrder ? column + 1
                                                                                       : -(column + 1);
  // The inverse of the code used in Refresh: column index 2 in descending order gives -3. Noting
  // it as applied keeps the next Refresh from taking the user's own sorting for a change by the
  // program.
  appliedSort = code;
  sortVariable->SetInt(code, true);
}

// Asks for enough width to show the columns in full plus the frame on both sides; the height is
// left to the base class.
QSize cUlpListView::sizeHint() const
{
  int width = 2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
  for (int column = 0; column < columnCount(); ++column)
    width += columnWidth(column);
  return QSize(width, QAbstractScrollArea::sizeHint().height());
}

// ---------------------------------------------------------------------------------
// Edits

namespace UlpDialog {

QString TypeWord(uint8_t type)
{
  switch (type) {
  case utInt:
    return QStringLiteral("integer");
  case utReal:
    return QStringLiteral("real");
  default:
    return QStringLiteral("string");
  }
}

uint8_t RequiredType(int keyword)
{
  switch (keyword) {
  case kwDlgIntEdit:
  case kwDlgSpinBox:
    return utInt;
  case kwDlgRealEdit:
    return utReal;
  default:
    return utString;
  }
}

} // namespace UlpDialog

cUlpSimpleEditNode::cUlpSimpleEditNode(int keywordToken, cUlpNode* variableNode, cUlpNode* argumentList)
    : keyword(keywordToken), variable(variableNode), arguments(argumentList)
{
  const QString name = UlpDialog::KeywordName(keyword);
  const uint8_t required = UlpDialog::RequiredType(keyword);
  if (variable && variable->GetType() != required)
    variable->ReportError(
        TR("Argument 1 of '%1' must be a %2 variable").arg(name, UlpDialog::TypeWord(required)));
  const std::vector<cUlpNode*> extra = UlpDialog::ListItems(arguments);
  for (size_t k = 0; k < extra.size(); ++k) {
    // The variable is argument 1, so the first extra argument counts as number 2 in messages.
    const int number = static_cast<int>(k) + 2;
    if (k >= 2 || keyword == kwDlgTextEdit) {
      ReportError(TR("Too many arguments for '%1'").arg(name));
      break;
    }
    const uint8_t type = extra[k]->GetType();
    const bool isNumber = type == utChar || type == utInt || type == utReal;
    // A real limit would lose its fraction in an integer field and is refused. Whole numbers are
    // accepted as limits of a real field.
    if (!isNumber || (type == utReal && required == utInt)) {
      ReportError(TR("Parameter %1 for '%2' must be a %3 number")
                      .arg(number)
                      .arg(name, UlpDialog::TypeWord(required)));
      break;
    }
  }
}

cUlpSimpleEditNode::~cUlpSimpleEditNode()
{
  delete variable;
  delete arguments;
}

bool cUlpSimpleEditNode::Execute()
{
  if (!CheckContexts())
    return false;
  const std::vector<cUlpNode*> extra = UlpDialog::ListItems(arguments);
  for (cUlpNode* item : extra)
    item->Execute();
  const bool ranged = UlpDialog::RequiredType(keyword) != utString;
  cUlpVarRefInstance* bound = UlpDialog::Bind(variable);
  if (!bound)
    return false;
  QWidget* edit = nullptr;
  switch (keyword) {
  case kwDlgRealEdit: {
    // A missing limit leaves that side open. The lower bound is -DBL_MAX, as DBL_MIN would be the
    // smallest positive number.
    const double minimum = ranged && extra.size() > 0 ? extra[0]->GetReal() : -DBL_MAX;
    const double maximum = ranged && extra.size() > 1 ? extra[1]->GetReal() : DBL_MAX;
    edit = new cUlpRealEdit(bound, minimum, maximum);
    break;
  }
  case kwDlgIntEdit:
  case kwDlgSpinBox: {
    const int minimum = ranged && extra.size() > 0 ? extra[0]->GetInt(false) : INT_MIN;
    const int maximum = ranged && extra.size() > 1 ? extra[1]->GetInt(false) : INT_MAX;
    if (keyword == kwDlgIntEdit)
      edit = new cUlpIntEdit(bound, minimum, maximum);
    else
      edit = new cUlpSpinEdit(nullptr, bound, minimum, maximum);
    break;
  }
  case kwDlgTextEdit:
    edit = new cUlpTextEdit(nullptr, bound);
    break;
  default:
    edit = new cUlpStringEdit(bound);
    break;
  }
  // Not all of the edit classes take a parent in their constructor, so the parent is set here for
  // each kind alike.
  edit->setParent(UlpDialog::state.parentWidget);
  UlpDialog::Place(edit, 1);
  SetPendingLabelBuddy(edit);
  SetFirstFocusWidget(UlpDialog::state.dialog, edit);
  return false;
}

// The start value is brought into the range before it reaches the base class; with limits 1 to 10
// a variable of 50 is shown as 10. The variable itself is not changed by this.
cUlpIntEdit::cUlpIntEdit(cUlpVarRefInstance* variableRef, int minimumValue, int maximumValue)
    : cIntEdit(qBound(minimumValue, variableRef->GetInt(true), maximumValue), minimumValue, maximumValue),
      variable(variableRef), minimum(minimumValue), maximum(maximumValue)
{
}

cUlpIntEdit::~cUlpIntEdit()
{
  delete variable;
}

void cUlpIntEdit::Refresh()
{
  // Showing the program's value is no user input, so no change signal may leave the field here.
  const QSignalBlocker blocker(this);
  SetValue(qBound(minimum, variable->GetInt(true), maximum));
}

void cUlpIntEdit::Restore()
{
  variable->RestoreCapturedValue();
  Refresh();
}

// Writes the variable before telling others, so a receiver of the signal already finds the new
// value in it.
void cUlpIntEdit::StoreValue()
{
  variable->SetInt(GetValue(), true);
  emit ValueChanged(GetValue());
}

cUlpRealEdit::cUlpRealEdit(cUlpVarRefInstance* variableRef, double minimumValue, double maximumValue)
    : cRealEdit(qBound(minimumValue, variableRef->GetReal(), maximumValue), minimumValue, maximumValue),
      variable(variableRef), minimum(minimumValue), maximum(maximumValue)
{
}

cUlpRealEdit::~cUlpRealEdit()
{
  delete variable;
}

void cUlpRealEdit::Refresh()
{
  const QSignalBlocker blocker(this);
  variable->FetchValue();
  SetValue(qBound(minimum, variable->GetReal(), maximum));
}

void cUlpRealEdit::Restore()
{
  variable->RestoreCapturedValue();
  Refresh();
}

void cUlpRealEdit::StoreValue()
{
  variable->SetReal(GetValue());
  variable->StoreValue();
  emit ValueChanged(GetValue());
}

cUlpSpinEdit::cUlpSpinEdit(QWidget* parent, cUlpVarRefInstance* variableRef, int minimum, int maximum)
    : QSpinBox(parent), variable(variableRef)
{
  // The range comes before the value, since a QSpinBox starts with 0 to 99 and would cut other
  // values down to that.
  setRange(minimum, maximum);
  Refresh();
  connect(this, qOverload<int>(&QSpinBox::valueChanged), this, &cUlpSpinEdit::PropagateValue);
}

cUlpSpinEdit::~cUlpSpinEdit()
{
  delete variable;
}

// The signal is not blocked here. Once connected, a value that had to be limited is also written
// back to the variable through PropagateValue.
void cUlpSpinEdit::Refresh()
{
  setValue(qBound(minimum(), variable->GetInt(true), maximum()));
}

void cUlpSpinEdit::Restore()
{
  variable->RestoreCapturedValue();
  Refresh();
}

void cUlpSpinEdit::PropagateValue(int value)
{
  variable->SetInt(value, true);
}

cUlpStringEdit::cUlpStringEdit(cUlpVarRefInstance* variableRef) : variable(variableRef)
{
  // Any text, unlike the kit's printable-only fields.
  setValidator(nullptr);
  Refresh();
}

cUlpStringEdit::~cUlpStringEdit()
{
  delete variable;
}

// If the flag is already false nothing is stored; a null flag counts as true. The text reaches the
// variable here and not while typing, and RunDialogAction accepts the controls before it runs a
// statement.
void cUlpStringEdit::Accept(bool* ok, bool report)
{
  Q_UNUSED(report);
  if (ok && !*ok)
    return;
  UlpDialog::StoreString(variable, text());
}

void cUlpStringEdit::Refresh()
{
  variable->FetchValue();
  setText(UlpDialog::StringOf(variable));
}

void cUlpStringEdit::Restore()
{
  variable->RestoreCapturedValue();
  Refresh();
}

cUlpTextEdit::cUlpTextEdit(QWidget* parent, cUlpVarRefInstance* variableRef)
    : QTextEdit(parent), variable(variableRef)
{
  setAcceptRichText(false);
  Refresh();
}

cUlpTextEdit::~cUlpTextEdit()
{
  delete variable;
}

// Works as in cUlpStringEdit, with line breaks kept in the stored plain text.
void cUlpTextEdit::Accept(bool* ok, bool report)
{
  Q_UNUSED(report);
  if (ok && !*ok)
    return;
  UlpDialog::StoreString(variable, toPlainText());
}

void cUlpTextEdit::Refresh()
{
  variable->FetchValue();
  setPlainText(UlpDialog::StringOf(variable));
}

void cUlpTextEdit::Restore()
{
  variable->RestoreCapturedValue();
  Refresh();
}

// ---------------------------------------------------------------------------------
// String edit with history

cUlpHistoryEditNode::cUlpHistoryEditNode(int keywordToken, cUlpNode* variableNode, cUlpNode* historyNode,
                                         cUlpNode* sizeNode)
    : keyword(keywordToken), variable(variableNode), history(historyNode), size(sizeNode)
{
  const QString name = UlpDialog::KeywordName(keyword);
  if (variable && variable->GetType() != utString)
    variable->ReportError(TR("Argument 1 of '%1' must be a %2 variable").arg(name, QStringLiteral("string")));
  else if (!UlpDialog::ArrayDefinition(history) || history->GetType() != utString)
    history->ReportError(
        TR("Argument 2 of '%1' must be a %2 array variable").arg(name, QStringLiteral("string")));
  else if (size)
    CheckArgument(keyword, 3, utInt, size);
}

cUlpHistoryEditNode::~cUlpHistoryEditNode()
{
  delete variable;
  delete history;
  delete size;
}

bool cUlpHistoryEditNode::Execute()
{
  if (!CheckContexts())
    return false;
  // Without a size argument the count is -1, and the checks for a size above 0 then leave the
  // history unlimited.
  const int count = size ? UlpDialog::EvaluateInt(size) : -1;
  cUlpVarRefInstance* bound = UlpDialog::Bind(variable);
  if (!bound)
    return false;
  auto* edit = new cUlpStringEditHist(bound, history, count);
  edit->setParent(UlpDialog::state.parentWidget);
  UlpDialog::Place(edit, 1);
  SetPendingLabelBuddy(edit);
  SetFirstFocusWidget(UlpDialog::state.dialog, edit);
  return false;
}

cUlpStringEditHist::cUlpStringEditHist(cUlpVarRefInstance* variableRef, cUlpNode* historyNode, int count)
    : variable(variableRef), history(historyNode), historySize(count)
{
  setEditable(true);
  setInsertPolicy(QComboBox::InsertAtTop);
  // Qt's own completer ignores case and completes in place, so it could turn what the user types
  // into an older entry of different case.
  if (completer())
    completer()->setCaseSensitivity(Qt::CaseSensitive);
  Refresh();
}

cUlpStringEditHist::~cUlpStringEditHist()
{
  delete variable;
}

void cUlpStringEditHist::Refresh()
{
  cUlpNode* definition = UlpDialog::ArrayDefinition(history);
  cUlpElementStore* store = definition ? definition->GetElementStore() : nullptr;
  // The array itself is cut to the allowed size before the box is filled, so surplus entries
  // vanish for the program as well.
  if (store && historySize > 0)
    store->ClearFrom(historySize);
  const QSignalBlocker blocker(this);
  clear();
  addItems(UlpDialog::ArrayItems(history));
  variable->FetchValue();
  setEditText(UlpDialog::StringOf(variable));
}

// Puts the typed text first, then the older entries without a second copy of it. Entries "a", "b",
// "c" with "b" typed and a size of 2 become "b", "a". An empty text is not recorded, but the
// variable still receives it.
void cUlpStringEditHist::WriteHistory()
{
  const QString typed = currentText();
  cUlpNode* definition = UlpDialog::ArrayDefinition(history);
  if (definition && definition->GetElementStore()) {
    QStringList entries;
    if (!typed.isEmpty())
      entries << typed;
    for (int k = 0; k < count(); ++k)
      if (itemText(k) != typed)
        entries << itemText(k);
    if (historySize > 0)
      entries = entries.mid(0, historySize);
    cUlpNode element(MakeUlpKind(utString, ufExpression));
    for (int k = 0; k < entries.size(); ++k) {
      *element.GetStringValue() = entries[k];
      definition->WriteElement(k, &element);
    }
    // Clears what lies behind the new entries. ArrayItems reads up to the first empty element, so
    // old ones left there would show up again.
    definition->GetElementStore()->ClearFrom(entries.size());
  }
  UlpDialog::StoreString(variable, typed);
}

void cUlpStringEditHist::Accept(bool* ok, bool report)
{
  Q_UNUSED(report);
  if (ok && !*ok)
    return;
  WriteHistory();
}

void cUlpStringEditHist::Restore()
{
  cComboBox::Restore();
  // No item current: the edit is empty also when the box had none to leave.
  clearEditText();
  WriteHistory();
}

// The arrow keys open the list of entries; the default would step through the items and replace
// the typed text at once.
void cUlpStringEditHist::keyPressEvent(QKeyEvent* event)
{
  if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
    showPopup();
    return;
  }
  cComboBox::keyPressEvent(event);
}

// ---------------------------------------------------------------------------------
// Text view

cUlpTextViewNode::cUlpTextViewNode(cUlpNode* textNode, cUlpNode* linkNode, cUlpNode* statementNode)
    : text(textNode), link(linkNode), statement(statementNode)
{
  // The link is checked only after the text has passed, so a wrong text argument does not bring a
  // second message.
  if (CheckArgument(kwDlgTextView, 1, utString, text) && link)
    CheckArgument(kwDlgTextView, 2, utString, link);
}

cUlpTextViewNode::~cUlpTextViewNode()
{
  delete text;
  delete link;
  delete statement;
}

bool cUlpTextViewNode::Execute()
{
  if (!CheckContexts())
    return false;
  text->Execute();
  cUlpVarRefInstance* bound = link ? UlpDialog::Bind(link) : nullptr;
  auto* view = new cUlpTextBrowser(UlpDialog::state.parentWidget, text, bound, statement);
  UlpDialog::Place(view, 0);
  SetPendingLabelBuddy(view);
  return false;
}

cUlpTextBrowser::cUlpTextBrowser(QWidget* parent, cUlpNode* textNode, cUlpVarRefInstance* linkRef,
                                 cUlpNode* statementNode)
    : cTextBrowser(parent), text(textNode), elementIndex(textNode->GetElementIndex()), link(linkRef),
      statement(statementNode)
{
  const cUlpContext* context = UlpDialog::Context();
  if (context)
    setSearchPaths(context->GetIncludeDirectories());
  // Links are followed here, never by the browser itself.
  setOpenLinks(false);
  if (link) {
    link->FetchValue();
    const QString source = UlpDialog::StringOf(link);
    if (!source.isEmpty())
      setSource(QUrl(source));
  }
  Refresh();
}

cUlpTextBrowser::~cUlpTextBrowser()
{
  delete link;
}

// Sets the text only when the program changed it. Setting it again after each action would throw
// away the scroll position and a page the user reached through a link.
void cUlpTextBrowser::Refresh()
{
  text->LoadValue(elementIndex);
  const QString current = UlpDialog::StringOf(text);
  if (current == shownText)
    return;
  setText(current);
  shownText = current;
}

// Without a link variable the address is opened by the desktop. With one, the program gets the
// address first, and its statement can decide what is shown.
void cUlpTextBrowser::AnchorClicked(const QUrl& url)
{
  if (!link) {
    QDesktopServices::openUrl(url);
    return;
  }
  UlpDialog::StoreString(link, url.toString());
  RunDialogAction(statement);
  // Read again because the statement may have changed the variable: another address is followed in
  // place of the clicked one, and an empty string means that no page is opened here.
  link->FetchValue();
  const QString source = UlpDialog::StringOf(link);
  if (!source.isEmpty())
    setSource(QUrl(source));
}
