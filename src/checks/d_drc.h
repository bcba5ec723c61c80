// The design rules dialog: one working copy of a rule set edited on tabs of bound
// fields, each field with a drawing of its parameter that the tab shows while the field
// has the focus; the rules' name carries " *" while they differ from what was loaded,
// saved or given. Opened by the DRC command it also starts the check.
#pragma once

#include "dialogs/u_dialog.h"

#include <QPixmap>
#include <QSignalBlocker>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <memory>

class cDesignRules;
class cDrawWindow;
class QFocusEvent;
class QLabel;
class QTabWidget;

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
