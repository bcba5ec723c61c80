// The design rules dialog: one working copy of a rule set edited on tabs of bound
// fields, each field with a drawing of its parameter that the tab shows while the field
// has the focus; the rules' name carries " *" while they differ from what was loaded,
// saved or given. Opened by the DRC command it also starts the check.
#pragma once

#include "checks/designrules.h"
#include "dialogs/u_dialog.h"

#include <QAbstractTableModel>
#include <QFont>
#include <QModelIndex>
#include <QPixmap>
#include <QSignalBlocker>
#include <QString>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QVariant>
#include <QVector>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>

class cDrawWindow;
class QComboBox;
class QFocusEvent;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QTableView;

// The embedded PNG drawing of one rule parameter.
struct RulePicture {
  int64_t size;
  const unsigned char* data;
};

// The drawing of the parameter with this ".dru" key; null when there is none. The
// record lives as long as the program.
const RulePicture* GetRulePicture(const QString& key);

class cDesignRulesDialog : public cDialog {
  Q_OBJECT
public:
  // Without an editor window there is nothing to apply rules to, nor to check: the
  // dialog then only edits the rules (and the File page offers no files).
  cDesignRulesDialog(QWidget* parent, cDesignRules* rules, cDrawWindow* editorWindow, bool checkMode);
  ~cDesignRulesDialog() override;

  // The fields, then the plausibility question, then the modified mark.
  bool AcceptItems(bool apply) override;

  // Closed by Select rather than Check.
  bool IsSelectRequested() const { return selectFlag != 0; }
  bool IsMerging() const { return mergeFlag != 0; }
  const cDesignRules& GetReferenceRules() const { return *referenceRules; }
  QTabWidget* GetTabWidget() const { return tabWidget; }

public slots:
  void SelectArea();
  void ApplyRules();
  void Load();
  void CheckMergeFlag(int v);
  void Save();

private:
  void UpdateTitle();
  void UpdateModifiedMark();
  // The name without its modified mark.
  QString GetRulesName() const;

  cDesignRules* rules;
  std::unique_ptr<cDesignRules> referenceRules;
  cDrawWindow* editorWindow;
  uint8_t checkMode;
  uint8_t mergeFlag = 0;
  uint8_t selectFlag = 0;
  QTabWidget* tabWidget = nullptr;
};

// Edits a copy of the rules; only when the dialog is accepted do the rules take the
// copy. saveAsText names the OK button "Save as...".
bool ShowDesignRulesDialog(QWidget* parent, cDesignRules& rules, cDrawWindow* editorWindow, bool saveAsText);

// A tab of parameters: the drawing of the parameter being edited, the tab's fields,
// and a description below them.
class cDesignRulesPage : public QWidget {
  Q_OBJECT
public:
  cDesignRulesPage(QTabWidget* tabWidget, const QString& title, bool withPicture, bool withoutDescription);

  // Shows the parameter's drawing and remembers the field for the next visit of the tab.
  virtual void ShowParameter(QWidget* field, const RulePicture* picture);
  void SetPicture(const QPixmap& pixmap);

  int GetTabIndex() const { return tabIndex; }
  const QString& GetTitle() const { return title; }
  const RulePicture* GetCurrentPicture() const { return currentPicture; }
  // Null on a page without picture or description.
  QLabel* GetPictureLabel() const { return pictureLabel; }
  QLabel* GetDescriptionLabel() const { return descriptionLabel; }
  QWidget* GetContentWidget() const { return contentWidget; }
  QWidget* GetFocusedField() const { return focusedField; }

public slots:
  void SetCurrent(int Index);

protected:
  void SetFocusedField(QWidget* field) { focusedField = field; }
  void SetDescription(const QString& text);

private:
  int tabIndex;
  QString title;
  const RulePicture* currentPicture = nullptr;
  QLabel* pictureLabel = nullptr;
  QWidget* contentWidget;
  QLabel* descriptionLabel = nullptr;
  QWidget* focusedField = nullptr;
};

// Tells the page that holds the field that the field got the focus; false when the
// field is on no page.
bool NotifyParameterFocus(QWidget* field, const RulePicture* picture);

// ---------------------------------------------------------------------------------
// The fields of the pages, each bound to one parameter of the working rules.

class cDesignRulesUnitVal : public cUnitEdit {
  Q_OBJECT
public:
  cDesignRulesUnitVal(int* parameter, const RulePicture* picture, int minimum, int maximum);
  cDesignRulesUnitVal(int value, const RulePicture* picture, int minimum, int maximum);

protected:
  void focusInEvent(QFocusEvent* event) override;

private:
  const RulePicture* picture;
};

class cDesignRulesReal : public cRealEdit {
  Q_OBJECT
public:
  cDesignRulesReal(double* parameter, const RulePicture* picture, double minimum, double maximum);

protected:
  void focusInEvent(QFocusEvent* event) override;

private:
  const RulePicture* picture;
};

// A fraction shown and typed in percent; the limits are fractions.
class cDesignRulesPercent : public cRealEdit {
  Q_OBJECT
public:
  cDesignRulesPercent(double* parameter, const RulePicture* picture, double minimum, double maximum);

  void StoreValue() override;
  void Refresh() override;

protected:
  void focusInEvent(QFocusEvent* event) override;

private:
  double* parameter;
  const RulePicture* picture;
};

// The limits are cut to bytes.
class cDesignRulesUchar : public cIntEdit {
  Q_OBJECT
public:
  cDesignRulesUchar(uint8_t* parameter, const RulePicture* picture, int minimum, int maximum);

  void StoreValue() override;
  void Refresh() override;

protected:
  void focusInEvent(QFocusEvent* event) override;

private:
  uint8_t* parameter;
  const RulePicture* picture;
};

// A pressed box takes the focus, so that a click alone shows its drawing.
class cDesignRulesCheckBox : public cCheckBox {
  Q_OBJECT
public:
  cDesignRulesCheckBox(bool* parameter, const RulePicture* picture, const QString& text);

protected:
  void focusInEvent(QFocusEvent* event) override;

private:
  const RulePicture* picture;
};

// One bit (or bits) of a flag word; the other bits stay as they are. No drawing.
template <typename T>
class cCheckBoxBit : public cCheckBox {
public:
  cCheckBoxBit(T* variable, int mask, const QString& text)
      : cCheckBox((int(*variable) & mask) != 0, text), variable(variable), mask(mask)
  {
  }

  void StoreValue() override
  {
    *variable = GetValue() ? T(int(*variable) | mask) : T(int(*variable) & ~mask);
    cCheckBox::StoreValue();
  }
  void Refresh() override
  {
    const QSignalBlocker blocker(this);
    SetValue((int(*variable) & mask) != 0);
  }

private:
  T* variable;
  int mask;
};

// A pad shape: the first item (-1) leaves the shape to the library, then square (0),
// round (1) and octagon (2).
class cDesignRulesShapeComboBox : public cComboBox {
  Q_OBJECT
public:
  cDesignRulesShapeComboBox(int* parameter, const RulePicture* picture, const QString& firstItem);

  void StoreValue() override;
  void Refresh() override;

protected:
  void focusInEvent(QFocusEvent* event) override;

private:
  int* parameter;
  const RulePicture* picture;
};
// ---------------------------------------------------------------------------------
// The tabs.

// The description of the rules and, for a board in an editor window, the files.
class cDesignRulesPageFile : public QWidget {
  Q_OBJECT
public:
  cDesignRulesPageFile(QTabWidget* tabWidget, cDesignRules* rules, bool withEditorWindow);

  cLabel* GetDescriptionLabel() const { return descriptionLabel; }

public slots:
  // Edits the description.
  void Change();

private:
  cDesignRules* rules;
  cLabel* descriptionLabel;
};

class cDesignRulesPageClearance : public cDesignRulesPage {
  Q_OBJECT
public:
  cDesignRulesPageClearance(QTabWidget* tabWidget, cDesignRules* rules);
};

class cDesignRulesPageDistance : public cDesignRulesPage {
  Q_OBJECT
public:
  cDesignRulesPageDistance(QTabWidget* tabWidget, cDesignRules* rules);
};

class cDesignRulesPageSizes : public cDesignRulesPage {
  Q_OBJECT
public:
  cDesignRulesPageSizes(QTabWidget* tabWidget, cDesignRules* rules);
};

// The annular rings.
class cDesignRulesPageRestring : public cDesignRulesPage {
  Q_OBJECT
public:
  cDesignRulesPageRestring(QTabWidget* tabWidget, cDesignRules* rules);
};

class cDesignRulesPageShapes : public cDesignRulesPage {
  Q_OBJECT
public:
  cDesignRulesPageShapes(QTabWidget* tabWidget, cDesignRules* rules);
};

class cDesignRulesPageSupply : public cDesignRulesPage {
  Q_OBJECT
public:
  cDesignRulesPageSupply(QTabWidget* tabWidget, cDesignRules* rules);
};

class cDesignRulesPageMasks : public cDesignRulesPage {
  Q_OBJECT
public:
  cDesignRulesPageMasks(QTabWidget* tabWidget, cDesignRules* rules);
};

// The optional checks and the differential pair parameters; no drawings.
class cDesignRulesPageMisc : public cDesignRulesPage {
  Q_OBJECT
public:
  cDesignRulesPageMisc(QTabWidget* tabWidget, cDesignRules* rules);
};

// ---------------------------------------------------------------------------------
// The Layers tab: the layer set-up text, and for symmetric stacks a graphical editor
// built from it. The text stays the one source of truth: every graphical edit writes
// the stack's text into the set-up field, and each change of the text rebuilds the
// editor from it.

// A to-scale cross-section of the stack: copper red, core green, prepreg grey, the
// layer numbers at the left, the vias as bars, and a marker at the right around the
// selected layer or isolation.
class cMultiLayerDisplay : public QPixmap {
public:
  cMultiLayerDisplay(int width, int height, const cDesignRules* rules);

  // highlight: 0 nothing, +n the n-th present copper layer from the top, -n the
  // isolation below it.
  void DrawStack(const cLayerStack& stack, int highlight);
  void DrawGroupVias(const cLayerStack::cStep& group);
  // Marks the drawing on the pixmap as no longer valid; once only.
  void CrossOut();

  bool IsDrawn() const { return drawn; }
  int GetCount() const { return count; }
  const QFont& GetLabelFont() const { return labelFont; }
  // The pixel rows of a layer's copper band in the last drawing.
  int GetBandTop(int layer) const { return bandTop[layer - 1]; }
  int GetBandBottom(int layer) const { return bandBottom[layer - 1]; }

  static constexpr int Margin = 10;
  static constexpr int LabelWidth = 20;

private:
  const cDesignRules* rules;
  int count = 0;
  int bandTop[16] = {};
  int bandBottom[16] = {};
  bool drawn = false;
  QFont labelFont;
};

// The two layer tables of the page: rows of three texts filled from the stack, with
// fixed column titles.
class cLayerStackTextModel : public QAbstractTableModel {
  Q_OBJECT
public:
  cLayerStackTextModel(cLayerStack* stack, cDesignRules* rules, const char* const* titles, QObject* parent);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  // Refills every row from the stack.
  void Reset();

protected:
  virtual void Fill() = 0;

  cDesignRules* rules;
  QVector<QStringList> rows;
  cLayerStack* stack;

private:
  const char* const* titles;
};

// The copper layers with the isolation below each: layer, material, thickness.
// Materials go into the stack, thicknesses into the rules.
class cLayerStackupTableModel : public cLayerStackTextModel {
  Q_OBJECT
public:
  cLayerStackupTableModel(cLayerStack* stack, cDesignRules* rules, QObject* parent = nullptr);

  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  // Copper rows are the even ones; the layer of an isolation row is the one above it.
  int GetRowLayer(int row) const { return rowLayer.value(row); }
  // +n for the n-th copper row, -n for the isolation below it.
  int GetRowOrdinal(int row) const { return rowOrdinal.value(row); }
  // The rules' entry that the row's thickness shows.
  int* GetThickness(int row) const;

private:
  void Fill() override;

  QVector<int> rowLayer;
  QVector<int> rowOrdinal;
};

// The via pairs of the set-up: kind, from, to.
class cViaPairsTableModel : public cLayerStackTextModel {
  Q_OBJECT
public:
  cViaPairsTableModel(cLayerStack* stack, cDesignRules* rules, QObject* parent = nullptr);

  Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
  void Fill() override;
};

// Edits a material with a choice of the two, a thickness with a length field.
class cLayerStackupDelegate : public QStyledItemDelegate {
  Q_OBJECT
public:
  explicit cLayerStackupDelegate(cLayerStackupTableModel* model, QObject* parent = nullptr);

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
  cLayerStackupTableModel* model;
};

// The thickness of one row of the stackup table, bound to nothing: the table writes it.
class cMultiLayerDataField : public cDesignRulesUnitVal {
  Q_OBJECT
public:
  cMultiLayerDataField(int ordinal, int minimum, int maximum, QWidget* parent);

  int GetOrdinal() const { return ordinal; }

public slots:
  // Every acceptable typed value redraws the stack.
  void Process(const QString& Text);

private:
  int ordinal;
};

// The set-up field: OK and the other buttons that take the rules refuse a text that
// does not parse.
class cMultiLayerSetup : public cStringEdit {
  Q_OBJECT
public:
  explicit cMultiLayerSetup(cDesignRules* rules);

  // The text goes into the rules first, so that the rules keep what was typed.
  void Accept(bool* ok, bool report) override;
  void StoreValue() override;
  // Not silent: the page follows the text it is shown.
  void Refresh() override;

private:
  static int reentry;
  cDesignRules* rules;
};

class cDesignRulesPageLayers : public cDesignRulesPage {
  Q_OBJECT
public:
  cDesignRulesPageLayers(QTabWidget* tabWidget, cDesignRules* rules);
  ~cDesignRulesPageLayers() override;

  // A thickness field changed: only a text that no longer parses shows.
  void ShowParameter(QWidget* field, const RulePicture* picture) override;
  // Parses the stack's text again; rebuild makes a new graphical editor from it.
  void RebuildStackup(bool rebuild, int highlight);

  cMultiLayerSetup* GetSetupField() const { return setupField; }
  QStackedWidget* GetStackedWidget() const { return stackedWidget; }
  QLabel* GetErrorLabel() const { return errorLabel; }
  QLabel* GetThicknessLabel() const { return thicknessLabel; }
  const cMultiLayerDisplay& GetDisplay() const { return *display; }
  const cLayerStack& GetStack() const { return *stack; }
  // The graphical editor of the last rebuild; null before the first text that parsed.
  QWidget* GetStackupWidget() const { return stackupWidget; }
  QTableView* GetStackupView() const { return stackupView; }
  QTableView* GetViaView() const { return viaView; }
  cLayerStackupTableModel* GetStackupModel() const { return stackupModel; }
  cViaPairsTableModel* GetViaModel() const { return viaModel; }
  QComboBox* GetLayerCountBox() const { return layerCountBox; }
  QPushButton* GetRemoveLayersButton() const { return removeLayersButton; }
  QPushButton* GetAddLayersButton() const { return addLayersButton; }
  QPushButton* GetRemoveViaButton() const { return removeViaButton; }
  QPushButton* GetAddViaButton() const { return addViaButton; }

public slots:
  void Process(const QString& Text);
  void SetLayerCount(int index);
  void AddLayerPair();
  void RemoveLayerPair();
  void AddViaPair();
  void RemoveViaPairs();

private:
  void StackupChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);
  void CurrentLayerRowChanged(const QModelIndex& current);
  void ShowError();
  void Redraw(int highlight);
  void UpdateThickness();
  void UpdateLayerCountBox();
  void WriteSetup();
  // Shows a stack whose copper layers were edited and writes its text; the count box
  // follows when the edit did not come from it.
  void ShowEditedStack(bool updateCountBox);
  // Runs an edit that adds or removes copper layers (true when it did), keeping the
  // board's thickness, and shows the stack.
  void EditLayerCount(const std::function<bool()>& edit, bool updateCountBox);

  cDesignRules* rules;
  std::unique_ptr<cLayerStack> stack;
  cMultiLayerSetup* setupField = nullptr;
  QStackedWidget* stackedWidget = nullptr;
  QLabel* errorLabel = nullptr;
  QWidget* stackupWidget = nullptr;
  std::unique_ptr<cMultiLayerDisplay> display;
  QLabel* thicknessLabel = nullptr;
  int highlight = 0;
  QTableView* stackupView = nullptr;
  QTableView* viaView = nullptr;
  cLayerStackupTableModel* stackupModel = nullptr;
  cViaPairsTableModel* viaModel = nullptr;
  QComboBox* layerCountBox = nullptr;
  QPushButton* removeLayersButton = nullptr;
  QPushButton* addLayersButton = nullptr;
  QPushButton* removeViaButton = nullptr;
  QPushButton* addViaButton = nullptr;
};
