// The dialogs of a user program. A dlgDialog expression builds its window by running
// its block: every layout and control statement creates its widget at that moment, in
// the place the process-wide build state points to, and binds it to program
// variables. The window is then shown modally, and the controls' statements ("actions")
// run from its event loop, one at a time.
#pragma once

#include "dialogs/u_dialog.h"
#include "dialogs/widgets/treewidget.h"
#include "u_ctrl/textbrowser.h"
#include "ulp/ul_nodes.h"

#include <QByteArray>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QListView>
#include <QModelIndex>
#include <QObject>
#include <QPointer>
#include <QRadioButton>
#include <QSize>
#include <QSpinBox>
#include <QString>
#include <QStringList>
#include <QTextEdit>
#include <QTreeWidgetItem>
#include <QUrl>

#include <vector>

class QBoxLayout;
class QButtonGroup;
class QCloseEvent;
class QGridLayout;
class QKeyEvent;
class QPushButton;
class QStringListModel;
class QTabWidget;
class QWidget;
class cUlpDlgSelectionChanged;
class cUlpListNode;

// ---------------------------------------------------------------------------------
// Framework

// The base of every layout and control statement. Both checks report at the node.
class cUlpDlgNode : public cUlpNode {
public:
  cUlpDlgNode();
  // A parent widget is current.
  virtual bool CheckDialogContext();
  // A box layout is current.
  virtual bool CheckLayoutContext();

protected:
  // The layout check runs only once the widget check has passed, so a statement with neither
  // reports the missing parent widget and stops there. Both calls are virtual: a class with its
  // own CheckLayoutContext is held to its own rule here.
  bool CheckContexts() { return CheckDialogContext() && CheckLayoutContext(); }
};

// The dialog window.
class cUlpDlgBase : public QDialog {
  Q_OBJECT
public:
  // The level is handed in and stays with the window, so the dialog can later be told apart from
  // one opened by its own actions.
  cUlpDlgBase(QWidget* parent, int level);

  // 0, kwDlgAccept or kwDlgReject.
  int pendingAction = 0;
  // Stays at -1 until a result is set.
  int resultValue = -1;
  // This pointer and the next turn null by themselves when their widget is destroyed, for instance
  // by a rebuild of the window, so they are tested before use.
  QPointer<QPushButton> escapeButton;
  QPointer<QWidget> firstFocusWidget;
  // The action depth when the dialog was made: its actions run only at this depth.
  int level;

public slots:
  // QDialog's accept() and reject() both end in done(), so this override sees either way of
  // finishing.
  void done(int result) override;

protected:
  // QDialog itself turns Escape into reject() and Enter into a click on the default button; the
  // override gets the key before that happens.
  void keyPressEvent(QKeyEvent* event) override;
  // QDialog answers a close request with reject(); the override decides before that.
  void closeEvent(QCloseEvent* event) override;
};

// Where the next widget goes, as a dialog saves it while it runs.
struct cUlpDlgBuildState {
  // Plain pointers, unlike the QPointer members of cUlpDlgBase: they do not turn null when a
  // widget dies. The struct can be copied as a whole, which is what makes saving and putting back
  // the place a single assignment.
  QWidget* parentWidget = nullptr;
  QTabWidget* tabWidget = nullptr;
  // Box and grid are kept apart because they are filled differently: a QBoxLayout appends, a
  // QGridLayout needs a row and a column for each widget.
  QBoxLayout* boxLayout = nullptr;
  QGridLayout* gridLayout = nullptr;
  QButtonGroup* buttonGroup = nullptr;
  cUlpDlgBase* dialog = nullptr;
  QLabel* pendingLabel = nullptr;
  int dialogLevel = 0;
};

// The build state of the process, and the number of actions running.
cUlpDlgBuildState& GetDialogBuildState();
// Compared with cUlpDlgBase::level. A dialog made outside an action has level 0. While one of its
// actions runs the depth is 1, so a dialog opened there gets level 1 and its actions may run,
// while those of the outer dialog may not.
int GetDialogActionDepth();

// Derived from cUlpNode and not from cUlpDlgNode: it makes a window of its own, so it has no need
// of a current parent widget or layout.
class cUlpDialog : public cUlpNode {
public:
  cUlpDialog(cUlpNode* title, cUlpNode* block);
  ~cUlpDialog() override;
  bool Execute() override;

private:
  cUlpNode* title;
  cUlpNode* block;
};

// dlgHBoxLayout, dlgVBoxLayout and dlgGroup.
class cUlpBoxLayout : public cUlpDlgNode {
public:
  // The body comes before the title, the reverse of cUlpDialog and cUlpTabPage. Both have the same
  // type, so a swapped pair still compiles.
  cUlpBoxLayout(int keyword, cUlpNode* body, cUlpNode* title);
  ~cUlpBoxLayout() override;
  bool Execute() override;

private:
  int keyword;
  cUlpNode* body;
  cUlpNode* title;
};

// Keeps the inherited layout check, so the rule for the grid statement itself is that of a box
// layout; the cells inside follow a rule of their own.
class cUlpGridLayout : public cUlpDlgNode {
public:
  explicit cUlpGridLayout(cUlpNode* body);
  ~cUlpGridLayout() override;
  bool Execute() override;

private:
  cUlpNode* body;
};

class cUlpGridCell : public cUlpDlgNode {
public:
  cUlpGridCell(cUlpNode* arguments, cUlpNode* body);
  ~cUlpGridCell() override;
  bool Execute() override;
  // CheckContexts() reaches this through the virtual call, so a cell is not measured by the box
  // layout rule of the base.
  bool CheckLayoutContext() override;

private:
  cUlpNode* arguments;
  cUlpNode* body;
};

// A program node that is a QObject as well, so that a signal of the tab widget can reach it.
// QObject has to stay the first base, because moc relies on that.
class cUlpTabWidget : public QObject, public cUlpDlgNode {
  Q_OBJECT
public:
  cUlpTabWidget(cUlpNode* block, cUlpNode* index);
  ~cUlpTabWidget() override;
  bool Execute() override;

public slots:
  // Has the signature of QTabWidget::currentChanged(int), which passes -1 when no tab is current.
  void SlotCurrentChanged(int index);

private:
  cUlpNode* block;
  // The constructor takes a general node, but what is kept is a variable reference, the kind of
  // node that can be written to. Null when there is none.
  cUlpVarRef* index = nullptr;
  cUlpVarRefInstance* variable = nullptr;
};

class cUlpTabPage : public cUlpDlgNode {
public:
  cUlpTabPage(cUlpNode* title, cUlpNode* body);
  ~cUlpTabPage() override;
  bool Execute() override;
  // Replaces the box layout rule, as in cUlpGridCell, since a page is added to a tab widget and
  // not to a layout.
  bool CheckLayoutContext() override;

private:
  cUlpNode* title;
  cUlpNode* body;
};

// dlgStretch, dlgSpacing, dlgAccept, dlgReject, dlgReset and dlgRedisplay.
class cUlpDlgFunction : public cUlpDlgNode {
public:
  // One class serves six keywords, so the argument has a meaning only for those that take one.
  cUlpDlgFunction(int keyword, cUlpNode* argument);
  ~cUlpDlgFunction() override;
  bool Execute() override;

private:
  int keyword;
  cUlpNode* argument;
};

// Like cUlpDialog it carries no place checks, as a message box is a window of its own and not a
// part of the layout.
class cUlpMessageBox : public cUlpNode {
public:
  explicit cUlpMessageBox(cUlpNode* arguments);
  ~cUlpMessageBox() override;
  bool Execute() override;

private:
  cUlpNode* arguments;
};

// 1 while the action of its list runs because the list's current entry changed.
class cUlpDlgSelectionChanged : public cUlpNode {
public:
  cUlpDlgSelectionChanged();
  bool Execute() override;
  // The call is parsed inside the list's statement, before the node of the list exists. It
  // therefore waits in the nesting stack, and its list stays null until this is called.
  void SetListNode(cUlpListNode* node) { listNode = node; }

private:
  cUlpListNode* listNode = nullptr;
};

// The parser's stack of open dialog blocks and list statements, each with the
// dlgSelectionChanged calls found in it so far.
void PushDialogNesting();
// Undoes one PushDialogNesting(). A push without its pop would leave later calls assigned to the
// wrong list.
void PopDialogNesting();
void ClearDialogNesting();
// Hands out a pointer and not a copy, so changes made through it are seen by the next caller.
std::vector<cUlpDlgSelectionChanged*>* GetDialogNesting();
bool AddPendingSelectionChanged(cUlpDlgSelectionChanged* node);

// Runs an action of the current dialog, unless another one runs.
void RunDialogAction(cUlpNode* statement);
void FinishDialogAction(cUlpDlgBase* dialog);
// "\&" is a literal ampersand, "\x" the character x.
QString UnescapeDialogText(const QString& text);
// A QLabel with a buddy passes the focus on to it when the label's ampersand shortcut is typed.
void SetPendingLabelBuddy(QWidget* widget);
void SetFirstFocusWidget(cUlpDlgBase* dialog, QWidget* widget);
// Relative image sources of a label's text, made absolute in the folder.
QString ResolveLabelImageSources(const QString& text, const QString& folder);

// ---------------------------------------------------------------------------------
// Controls

class cUlpLabelNode : public cUlpDlgNode {
public:
  // A statement that runs several times, as in a loop, makes a widget each time. What the widgets
  // share stays in the node, and what differs goes into the cUlpLabel.
  cUlpLabelNode(cUlpNode* text, cUlpNode* update);
  ~cUlpLabelNode() override;
  bool Execute() override;

private:
  cUlpNode* text;
  cUlpNode* update;
};

// Holds the text as an expression and not as a string, which is what lets Refresh() evaluate it
// again. The label declares no destructor and so leaves the text node alone. The same split
// between node and widget recurs in the controls below.
class cUlpLabel : public QLabel, public cDialogItem {
  Q_OBJECT
public:
  // The update argument is a plain flag here, so its expression has been evaluated before the
  // label is made.
  cUlpLabel(QWidget* parent, cUlpNode* text, bool update);
  void Refresh() override;

private:
  void Show(const QString& shown);

  cUlpNode* text;
  int elementIndex;
  bool update;
};

// The node itself receives the click, so there is no button subclass: running the statement needs
// nothing that differs from button to button.
class cUlpPushButton : public QObject, public cUlpDlgNode {
  Q_OBJECT
public:
  cUlpPushButton(cUlpNode* text, cUlpNode* statement);
  ~cUlpPushButton() override;
  bool Execute() override;

public slots:
  void executeStatement();

private:
  cUlpNode* text;
  cUlpNode* statement;
  bool escape = false;
};

// dlgCheckBox and dlgRadioButton.
class cUlpAdjustButton : public cUlpDlgNode {
public:
  // The variable is still an expression here. The two widget classes take a cUlpVarRefInstance, so
  // it is resolved before the widget is made.
  cUlpAdjustButton(int keyword, cUlpNode* text, cUlpNode* variable, cUlpNode* statement);
  ~cUlpAdjustButton() override;
  bool Execute() override;

private:
  int keyword;
  cUlpNode* text;
  cUlpNode* variable;
  cUlpNode* statement;
};

class cUlpCheckBox : public QCheckBox, public cDialogItem {
  Q_OBJECT
public:
  cUlpCheckBox(QWidget* parent, const QString& text, cUlpVarRefInstance* variable, cUlpNode* statement);
  ~cUlpCheckBox() override;
  void Restore() override;
  void Refresh() override;

public slots:
  // Has the signature of QCheckBox::stateChanged(int), whose values are those of Qt::CheckState: 0
  // for unchecked and 2 for checked, not 1. That signal also comes when code changes the box, not
  // just on a click.
  void Changed(int state);

private:
  cUlpVarRefInstance* variable;
  cUlpNode* statement;
};

class cUlpRadioButton : public QRadioButton, public cDialogItem {
  Q_OBJECT
public:
  cUlpRadioButton(QWidget* parent, const QString& text, QButtonGroup* group, cUlpVarRefInstance* variable,
                  cUlpNode* statement);
  ~cUlpRadioButton() override;
  void Restore() override;
  void Refresh() override;

public slots:
  // Gets no state with the call, unlike the check box; whether the button is on has to be read
  // from the button.
  void Changed();

private:
  QButtonGroup* group;
  int index;
  cUlpVarRefInstance* variable;
  cUlpNode* statement;
};

class cUlpComboBoxNode : public cUlpDlgNode {
public:
  cUlpComboBoxNode(cUlpNode* array, cUlpNode* variable, cUlpNode* statement);
  ~cUlpComboBoxNode() override;
  bool Execute() override;

private:
  cUlpNode* array;
  cUlpNode* variable;
  cUlpNode* statement;
};

class cUlpComboBox : public QComboBox, public cDialogItem {
  Q_OBJECT
public:
  cUlpComboBox(QWidget* parent, cUlpNode* array, cUlpVarRefInstance* variable, cUlpNode* statement);
  ~cUlpComboBox() override;
  void Restore() override;
  void Refresh() override;

public slots:
  // QComboBox uses the index -1 for no current entry, as in an empty list.
  void Changed(int index);

private:
  cUlpNode* array;
  cUlpVarRefInstance* variable;
  cUlpNode* statement;
};

// dlgListBox and dlgListView.
class cUlpListNode : public cUlpDlgNode {
public:
  // The header and the sort variable concern dlgListView: cUlpListBox takes neither. All five
  // arguments have one type, so their order is not checked by the compiler.
  cUlpListNode(cUlpNode* header, cUlpNode* array, cUlpNode* variable, cUlpNode* sortVariable,
               cUlpNode* statement);
  ~cUlpListNode() override;
  bool Execute() override;

  bool HasSelectionCall() const { return hasCall; }
  bool IsChangedNow() const { return changedNow; }
  // Set around a run and cleared after it. If it stayed on, a later double click would look like a
  // change of the current entry to dlgSelectionChanged.
  void SetChangedNow(bool on) { changedNow = on; }

private:
  cUlpNode* header;
  cUlpNode* array;
  cUlpNode* variable;
  cUlpNode* sortVariable;
  cUlpNode* statement;
  bool hasCall = false;
  bool changedNow = false;
};

// What the two list widgets share.
class cUlpListData {
public:
  // The statement comes before the variable here, unlike in cUlpListNode.
  cUlpListData(cUlpNode* array, cUlpNode* statement, cUlpVarRefInstance* variable, cUlpListNode* node);
  virtual ~cUlpListData();
  // A copy would share the raw pointers below, and two destructors would then run on them.
  cUlpListData(const cUlpListData&) = delete;
  cUlpListData& operator=(const cUlpListData&) = delete;

protected:
  // Runs the statement as the list's reaction to a new current entry.
  void RunChanged();
  // Runs the same statement as RunChanged(), but not as a reaction to a new entry, so
  // dlgSelectionChanged does not yield 1 in it.
  void RunDoubleClick();

  QByteArray contentHash;
  cUlpNode* array;
  cUlpNode* statement;
  cUlpVarRefInstance* variable;
  bool numeric;
  cUlpListNode* node;
};

// Bases are destroyed in reverse order, so the list data is gone before the QListView part;
// nothing that happens in the view's destructor may use it.
class cUlpListBox : public QListView, public cUlpListData, public cDialogItem {
  Q_OBJECT
public:
  cUlpListBox(QWidget* parent, cUlpNode* array, cUlpNode* statement, cUlpVarRefInstance* variable,
              cUlpListNode* node);
  void Restore() override;
  void Refresh() override;
  QSize minimumSizeHint() const override;

public slots:
  // The selection model's signal also carries the previous index, which Qt lets a slot leave out.
  // An invalid index has row -1.
  void CurrentChanged(const QModelIndex& current);
  void Action(const QModelIndex& index);

protected:
  void keyPressEvent(QKeyEvent* event) override;

private:
  void NotifySelectionChanged();

  QStringListModel* model;
  // Both rows start at -1, the row of an invalid index, so even the first entry, row 0, differs
  // from the start value.
  int latestRow = -1;
  int processedRow = -1;
  bool processing = false;
};

// Carries its array index because sorting moves rows: element 5 sorted to the top is row 0 but
// still has index 5.
class cUlpListViewItem : public QTreeWidgetItem {
public:
  cUlpListViewItem(int index, bool numeric);
  // QTreeWidget calls this to sort. It has to be a strict order, in which equal rows compare false
  // both ways.
  bool operator<(const QTreeWidgetItem& other) const override;
  int GetIndex() const { return index; }

private:
  int index;
  bool numeric;
};

class cUlpListView : public cTreeWidget, public cUlpListData, public cDialogItem {
  Q_OBJECT
public:
  cUlpListView(QWidget* parent, cUlpNode* header, cUlpNode* array, cUlpNode* statement,
               cUlpVarRefInstance* variable, cUlpVarRefInstance* sortVariable, cUlpListNode* node);
  ~cUlpListView() override;
  void Restore() override;
  void Refresh() override;
  QSize sizeHint() const override;

public slots:
  void SelectionChanged();
  // Takes the item alone; the column that QTreeWidget's click signals also pass is dropped.
  void Action(QTreeWidgetItem* item);
  void LayoutChanged();

private:
  int CurrentIndex() const;
  // Leads from an array index back to its item, which the position in a sorted tree cannot tell.
  cUlpListViewItem* FindRow(int index) const;

  cUlpNode* header;
  int headerElement;
  int headerRows = 0;
  int lastIndex = -1;
  cUlpVarRefInstance* sortVariable;
  int appliedSort = 1;
};

// dlgIntEdit, dlgRealEdit, dlgSpinBox, dlgStringEdit and dlgTextEdit.
class cUlpSimpleEditNode : public cUlpDlgNode {
public:
  cUlpSimpleEditNode(int keyword, cUlpNode* variable, cUlpNode* arguments);
  ~cUlpSimpleEditNode() override;
  bool Execute() override;

private:
  int keyword;
  cUlpNode* variable;
  cUlpNode* arguments;
};

class cUlpIntEdit : public cIntEdit {
  Q_OBJECT
public:
  // Takes no parent widget, unlike the spin box. In Qt such a widget gets its parent when it is
  // added to a layout that is installed on one.
  cUlpIntEdit(cUlpVarRefInstance* variable, int minimum, int maximum);
  ~cUlpIntEdit() override;
  void Restore() override;
  void Refresh() override;
  void StoreValue() override;

private:
  cUlpVarRefInstance* variable;
  int minimum;
  int maximum;
};

class cUlpRealEdit : public cRealEdit {
  Q_OBJECT
public:
  cUlpRealEdit(cUlpVarRefInstance* variable, double minimum, double maximum);
  ~cUlpRealEdit() override;
  void Restore() override;
  void Refresh() override;
  void StoreValue() override;

private:
  cUlpVarRefInstance* variable;
  double minimum;
  double maximum;
};

class cUlpSpinEdit : public QSpinBox, public cDialogItem {
  Q_OBJECT
public:
  // QSpinBox forces its value into the range: with 0 to 10, a variable holding 15 would show as
  // 10.
  cUlpSpinEdit(QWidget* parent, cUlpVarRefInstance* variable, int minimum, int maximum);
  ~cUlpSpinEdit() override;
  void Restore() override;
  void Refresh() override;

public slots:
  // Has the signature of QSpinBox::valueChanged(int), which is also emitted when code sets a
  // different value.
  void PropagateValue(int value);

private:
  cUlpVarRefInstance* variable;
};

class cUlpStringEdit : public cLineEdit {
  Q_OBJECT
public:
  explicit cUlpStringEdit(cUlpVarRefInstance* variable);
  ~cUlpStringEdit() override;
  // The string edit hooks into Accept() itself, where the integer and real edits override
  // StoreValue().
  void Accept(bool* ok, bool report) override;
  void Restore() override;
  void Refresh() override;

private:
  cUlpVarRefInstance* variable;
};

class cUlpTextEdit : public QTextEdit, public cDialogItem {
  Q_OBJECT
public:
  cUlpTextEdit(QWidget* parent, cUlpVarRefInstance* variable);
  ~cUlpTextEdit() override;
  void Accept(bool* ok, bool report) override;
  void Restore() override;
  void Refresh() override;

private:
  cUlpVarRefInstance* variable;
};

class cUlpHistoryEditNode : public cUlpDlgNode {
public:
  cUlpHistoryEditNode(int keyword, cUlpNode* variable, cUlpNode* history, cUlpNode* size);
  ~cUlpHistoryEditNode() override;
  bool Execute() override;

private:
  int keyword;
  cUlpNode* variable;
  cUlpNode* history;
  cUlpNode* size;
};

class cUlpStringEditHist : public cComboBox {
  Q_OBJECT
public:
  // The size is a finished number, while the history stays an array expression, so that the widget
  // can still reach the program's array.
  cUlpStringEditHist(cUlpVarRefInstance* variable, cUlpNode* history, int size);
  ~cUlpStringEditHist() override;
  void Accept(bool* ok, bool report) override;
  void Restore() override;
  void Refresh() override;

protected:
  void keyPressEvent(QKeyEvent* event) override;

private:
  void WriteHistory();

  cUlpVarRefInstance* variable;
  cUlpNode* history;
  int historySize;
};

class cUlpTextViewNode : public cUlpDlgNode {
public:
  cUlpTextViewNode(cUlpNode* text, cUlpNode* link, cUlpNode* statement);
  ~cUlpTextViewNode() override;
  bool Execute() override;

private:
  cUlpNode* text;
  cUlpNode* link;
  cUlpNode* statement;
};

class cUlpTextBrowser : public cTextBrowser, public cDialogItem {
  Q_OBJECT
public:
  cUlpTextBrowser(QWidget* parent, cUlpNode* text, cUlpVarRefInstance* link, cUlpNode* statement);
  ~cUlpTextBrowser() override;
  void Refresh() override;

public slots:
  void AnchorClicked(const QUrl& link) override;

private:
  cUlpNode* text;
  int elementIndex;
  cUlpVarRefInstance* link;
  cUlpNode* statement;
  // Kept beside the browser's own content because QTextBrowser returns its HTML rewritten, so it
  // cannot be compared with the string that was set.
  QString shownText;
};
