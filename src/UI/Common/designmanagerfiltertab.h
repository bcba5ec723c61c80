// The Filter page that the schematic and the board design manager share: condition rows
// and the expression text kept in step, a run against the design with its results
// listed, the results shown in the drawing, deleted or grouped, and named filters saved
// in the design or in the settings and loaded again from a list.
#pragma once

#include <QList>
#include <QModelIndex>
#include <QString>
#include <QWidget>

class FilterComposer;
class FilterConditionRow;
class FilterResultsItemModel;
class FilterTabSyntaxHighlighter;
class IDesignDocument;
class QComboBox;
class QFrame;
class QItemSelectionModel;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QSplitter;
class QTextEdit;
class SchDesignManagerSectionView;
class oBoard;
class oDrawing;
class oQueryFilter;
class oSchematic;

class DesignManagerFilterTab : public QWidget {
  Q_OBJECT
public:
  explicit DesignManagerFilterTab(QWidget* parent = nullptr);
  ~DesignManagerFilterTab() override;

  // ---- The hosts' operations ----
  void SetOwner(QObject* host) { owner = host; }
  QObject* GetOwner() const { return owner; }
  void Initialise(IDesignDocument* document, const QString& expression);
  void SetDocument(IDesignDocument* document);
  // The design changed since the results were computed: they are emptied until the
  // next run. Nothing while a save writes to the design.
  void SetChangeDetected(bool changed);
  void MarkDesignChanged() { SetChangeDetected(true); }
  // Runs the expression again, quietly.
  void Refresh();

  // ---- Expression, composer and run ----
  bool ValidateExpression(const QString& text);
  // False when the text did not run: refused, invalid or circular.
  bool RunFilter(bool showMessages);
  // Text to composer.
  void SetExpression(const QString& text);
  // Composer to text; every row edit ends here.
  void UpdateFromComposer();
  void SyncEditorText();

  // ---- Saved filters ----
  void RefreshFilterList();
  void SelectSavedFilter(const QString& name, bool global);
  int FindFilterIndex(const QString& name, bool global) const;
  void LoadFilter(const QString& name, bool global);
  // The normalised save name; false, with its message, for an empty or reserved one or
  // one no design object could carry.
  bool GetSaveName(QString& name);
  bool HasCircularReference(oQueryFilter* filter);
  QString GetSettingsPrefix() const;

  // ---- Parts, for the composer, the rows and the hosts ----
  FilterComposer* GetComposer() const { return composer; }
  QList<FilterConditionRow*>& GetConditionRows() { return conditionRows; }
  FilterResultsItemModel* GetResultsModel() const { return resultsModel; }
  FilterTabSyntaxHighlighter* GetHighlighter() const { return highlighter; }
  SchDesignManagerSectionView* GetResultsView() const { return resultsWidget; }
  QTextEdit* GetExpressionEdit() const { return lineExpression; }
  QLineEdit* GetSaveNameEdit() const { return lineSaveName; }
  QComboBox* GetFilterList() const { return dropFilters; }
  QLabel* GetDirtyLabel() const { return dirtyLabel; }
  QPushButton* GetDeleteFilterButton() const { return btnDeleteFilter; }
  const QString& GetStoredExpression() const { return storedExpression; }
  // The last text meant for the editor's status line, whether or not a window took it.
  const QString& GetStatusText() const { return statusText; }
  int GetGlobalSeparatorIndex() const { return globalSeparatorIndex; }
  bool IsChangeDetected() const { return changed; }
  bool IsInitialised() const { return initialised; }

public slots:
  void SlotPropertiesFromSelection(const QModelIndex& Index);
  void SlotViewOptionChanged(const QString& FilterName);
  void SlotBtnClearClicked();
  void SlotBtnSaveClicked();
  void SlotBtnSaveGloballyClicked();
  void SlotBtnApplyClicked();
  void SlotBtnFilterHelpClicked();
  void SlotBtnFilterDelClicked();
  void SlotExpressionTextChanged();
  void SlotResultRowClicked(const QItemSelectionModel* Selection);
  void SlotDeleteSelectedItem();
  void SlotCreateNewGroup();

private:
  // takeComposerText: the rows' text replaces the stored expression when it differs.
  void UpdateFromComposerWith(bool takeComposerText);
  void BuildForm();
  void SetupResultsView();
  void SetupIconButton(QPushButton* button, const QIcon& icon);
  void ConnectSignals();
  void ReportInvalidExpression(bool showMessage, bool circular);
  // An empty expression: no results and an empty status line.
  void ShowNoExpression();
  bool CheckCircularReference(bool showMessage);
  void SetStatus(const QString& text);
  void FitResultsColumns();
  void BuildResultsMenu(const QItemSelectionModel* selection);
  std::vector<class oAny*> SelectedResultObjects() const;
  void NormaliseSaveName();
  void AddSectionHeader(const QString& text);
  void AddDesignFilters();
  void AddGlobalFilters();
  void ShowDeleteButton();
  void HideDeleteButton();
  void StartDeferredUpdate();
  QString ExpressionText() const;

  // Form
  QLabel* label = nullptr;
  QComboBox* dropFilters = nullptr;
  QPushButton* btnDeleteFilter = nullptr;
  QPushButton* btnFilterHelp = nullptr;
  QSplitter* splitter = nullptr;
  QScrollArea* builderScrollWidget = nullptr;
  QWidget* builderContents = nullptr;
  FilterComposer* composer = nullptr;
  QWidget* expressionWidget = nullptr;
  QLabel* expressionLabel = nullptr;
  QTextEdit* lineExpression = nullptr;
  QPushButton* btnClear = nullptr;
  QPushButton* btnApply = nullptr;
  QLabel* dirtyLabel = nullptr;
  QFrame* line = nullptr;
  QLabel* saveAsLabel = nullptr;
  QLineEdit* lineSaveName = nullptr;
  QPushButton* btnSave = nullptr;
  QPushButton* btnSaveGlobal = nullptr;
  QWidget* resultsWidgetContainer = nullptr;
  SchDesignManagerSectionView* resultsWidget = nullptr;

  QObject* owner = nullptr;
  IDesignDocument* document = nullptr;
  oDrawing* drawing = nullptr;
  oSchematic* schematic = nullptr;
  oBoard* board = nullptr;
  FilterResultsItemModel* resultsModel = nullptr;
  FilterTabSyntaxHighlighter* highlighter = nullptr;
  QList<FilterConditionRow*> conditionRows;
  QString storedExpression;
  QString pendingStatusMessage;
  QString statusText;
  int globalSeparatorIndex = -1;
  int updateCounter = 0;
  bool initialised = false;
  bool rehighlighting = false;
  bool saving = false;
  bool changed = false;
  bool applying = false;
};
