// The base of the program's dialogs and the controls that bind to program variables.
//
// A dialog finds its bound controls by walking its children, so a control takes part
// once it is a child of the dialog, directly or inside containers. Controls write
// their value through while the dialog is open; OK closes only when every control
// accepts what the user entered, and every other way of closing puts the initial
// values back.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPoint>
#include <QPushButton>
#include <QRect>
#include <QSignalBlocker>
#include <QSize>
#include <QSpinBox>
#include <QString>
#include <QStringList>
#include <QTextEdit>
#include <QValidator>
#include <functional>
#include <map>
#include <type_traits>
#include <utility>

class cGridSnap;
class cTextBrowser;
class cTreeWidget;
class QBoxLayout;
class QButtonGroup;
class QEvent;
class QFocusEvent;
class QIntValidator;
class QKeyEvent;
class QMouseEvent;
class QPaintEvent;
class QListWidget;
class QProgressBar;
class QPushButton;
class QShowEvent;
class QUrl;
class QVBoxLayout;

class cDialog : public QDialog {
  Q_OBJECT
public:
  // Construction flags.
  enum : int {
    DialogModeless = 1,  // not modal, neither OK nor Cancel
    DialogNoCancel = 2,
    DialogNoOk = 4,
    DialogNoButtons = 8,  // neither OK nor Cancel
  };

  // A null parent means the active main window (or none). Without layout the dialog
  // lays out its own widgets and must not ask for buttons.
  cDialog(QWidget* parent, const QString& title, int flags = 0, bool withLayout = true);
  // A named dialog remembers its size, however it was closed.
  ~cDialog() override;

  // Add a button to the button box, which is created on the first request.
  QPushButton* AddButton(const QString& text, QDialogButtonBox::ButtonRole role);
  QPushButton* AddStandardButton(QDialogButtonBox::StandardButton button);
  // The OK button's caption; a null text gives back the one it was created with.
  void SetOptionalButtonText(const QString& text);
  // The screen rectangle of what the dialog is about: it opens beside it.
  void SetSavedRect(const QRect& rect) { savedRect = rect; }

public slots:
  // The OK button: accepts the dialog.
  virtual void Ok();
  virtual void resize(int width, int height);

public:
  // True when every bound control accepts its text; a refusing control keeps its text,
  // and reports when asked. Never stops early.
  virtual bool AcceptItems(bool report);
  // Runs the dialog modally; (-1, -1) places it automatically. True when accepted. A
  // busy cursor gives way to the normal one while the dialog is open, and cancelling
  // a dialog that a running script opened stops the script.
  virtual bool Execute(const QPoint& position = QPoint(-1, -1));
  // Where nobody can see a window (a run without a display) the dialog is rejected at
  // once, says so on standard error and stops nothing: the caller takes its refusal
  // path and the commands that wait go on.
  int exec() override;
  // Names the dialog "Dialog." + name for the settings, and takes the size remembered
  // under that name, else the default size.
  virtual void SetDialogName(const QString& name, const QSize& defaultSize);
  // Shows the bound variables again after the dialog changed them itself.
  virtual void RefreshItems();
  // Puts the initial values back into the controls and their variables.
  void RestoreItems();
  QString GetDialogName() const { return objectName(); }

  // The area derived dialogs fill; null without layout.
  QVBoxLayout* GetContentLayout() const { return contentLayout; }
  QPushButton* GetOkButton() const { return okButton; }
  QPushButton* GetCancelButton() const { return cancelButton; }
  QDialogButtonBox* GetButtonBox() const { return buttonBox; }
  // Whether a size was set explicitly; otherwise the dialog takes its natural size
  // when it is placed.
  bool IsSizeGiven() const { return sizeGiven; }

public slots:
  // Accepted only when every bound control accepts; otherwise the dialog stays open.
  // Any other result restores the initial values first.
  void done(int result) override;
  void resize(const QSize& size) { resize(size.width(), size.height()); }

protected:
  bool event(QEvent* event) override;

private:
  QDialogButtonBox* EnsureButtonBox();

  QVBoxLayout* outerLayout = nullptr;
  QDialogButtonBox* buttonBox = nullptr;
  QString okCaption;
  QRect savedRect;
  bool sizeGiven = false;
  QPushButton* okButton = nullptr;
  QPushButton* cancelButton = nullptr;
  int flags = 0;
  QVBoxLayout* contentLayout = nullptr;
};

// The item walks of cDialog for any window that holds bound controls: accept (one ok
// flag per container), show the variables again, back to the initial values.
bool AcceptDialogItems(QWidget* widget, bool report);
void RefreshDialogItems(QWidget* widget);
void RestoreDialogItems(QWidget* widget);

// The mix-in of every control bound to a program variable. The hooks run around each
// key press and loss of focus of the editing controls; the other controls keep them.
class cDialogItem {
public:
  cDialogItem() = default;
  cDialogItem(const cDialogItem&) = delete;
  cDialogItem& operator=(const cDialogItem&) = delete;

  // Checks what the user entered and stores it. A refusal sets *ok to false; a control
  // whose *ok is already false skips its check.
  virtual void Accept(bool* ok, bool report);
  // Back to the initial value, stored.
  virtual void Restore();
  virtual ~cDialogItem();
  // Shows the bound variable's value again.
  virtual void Refresh();
  virtual void SetReadOnly(bool readOnly);
  virtual bool IsReadOnly() const;
  virtual void SetBeforeEditHook(std::function<void()> hook);
  virtual void SetAfterEditHook(std::function<void()> hook);
  // The property inspector's pair: its owner's updates are held off before an edit
  // and taken up again after it. They are the before-edit and after-edit hooks, so a
  // control that handles those itself also gets these.
  void SetSuspendHook(std::function<void()> hook) { SetBeforeEditHook(std::move(hook)); }
  void SetResumeHook(std::function<void()> hook) { SetAfterEditHook(std::move(hook)); }

protected:
  // A key press or loss of focus of an editing control, between the hooks: one that
  // accepts checks the text (and reports) before the control handles the event.
  void RunEdit(bool accepts, const std::function<void()>& handling);

private:
  std::function<void()> beforeEditHook;
  std::function<void()> afterEditHook;
};

// Holds a class-wide counter raised for one check, so that focus changes caused by a
// message box do not start a second check of the same class.
class cReentryGuard {
public:
  explicit cReentryGuard(int& counter) : counter(counter) { ++counter; }
  ~cReentryGuard() { --counter; }
  cReentryGuard(const cReentryGuard&) = delete;
  cReentryGuard& operator=(const cReentryGuard&) = delete;

private:
  int& counter;
};

// A Qt control that takes part in the dialog's walks.
template <typename QtControl>
class cItemWidget : public QtControl, public cDialogItem {
public:
  using QtControl::QtControl;
};

// What every control bound to a variable of type Value shares: the value it started
// with, which Restore puts back and stores, and the variable, which Refresh shows again
// without telling anyone. Control, the control itself, gives the slot SetValue, the
// virtual StoreValue and the signal ValueChanged.
template <typename Control, typename Widget, typename Value>
class cBoundControl : public Widget {
public:
  using Argument = std::conditional_t<std::is_scalar<Value>::value, Value, const Value&>;

  using Widget::Widget;

  // Without a check of its own the control stores what it shows.
  void Accept(bool* ok, bool report) override
  {
    Q_UNUSED(report);
    Guarded(ok, [this]() { Self()->StoreValue(); });
  }
  void Restore() override
  {
    Self()->SetValue(initial);
    Self()->StoreValue();
  }
  void Refresh() override
  {
    const QSignalBlocker blocker(this);
    if (variable)
      Self()->SetValue(*variable);
  }
  virtual void SetInitialValue(Argument value)
  {
    initial = value;
    Self()->SetValue(value);
  }

protected:
  Control* Self() { return static_cast<Control*>(this); }
  // Runs a check unless an earlier control of the same parent refused (*ok false) or
  // a check of the same kind of control is running.
  template <typename Check>
  void Guarded(bool* ok, const Check& check)
  {
    if ((ok && !*ok) || reentry)
      return;
    cReentryGuard guard(reentry);
    check();
  }

  Value initial{};
  Value* variable = nullptr;

private:
  static inline int reentry = 0;
};

// A bound control that holds its value apart from what it shows: the value is taken
// when the control accepts, stored into the variable and told.
template <typename Control, typename Widget, typename Value>
class cValueControl : public cBoundControl<Control, Widget, Value> {
public:
  using cBoundControl<Control, Widget, Value>::cBoundControl;

  virtual void StoreValue()
  {
    if (this->variable)
      *this->variable = current;
    emit this->Self()->ValueChanged(current);
  }
  virtual Value GetValue() const { return current; }

protected:
  // A changed value is stored and told; the same value again is not.
  void Take(Value value)
  {
    if (value != current) {
      current = value;
      StoreValue();
    }
  }

  Value current{};
};

// A bound control whose Qt control holds the value itself: each change it reports is
// taken, stored and told at once (Init connects it to MakeAcceptable).
template <typename Control, typename QtControl, typename Value>
class cLiveControl : public cValueControl<Control, cItemWidget<QtControl>, Value> {
public:
  using cValueControl<Control, cItemWidget<QtControl>, Value>::cValueControl;

  // Takes the shown value unless an earlier control of the same parent refused.
  void Accept(bool* ok, bool report) override
  {
    Q_UNUSED(report);
    if (!ok || *ok)
      MakeAcceptable();
  }
  virtual void MakeAcceptable()
  {
    this->current = Shown();
    this->StoreValue();
  }

protected:
  virtual Value Shown() const = 0;
};

// The line edit of the bound fields: printable text only, an optional preferred
// width, and Enter or loss of focus accepting the text.
class cLineEdit : public QLineEdit, public cDialogItem {
  Q_OBJECT
public:
  cLineEdit();

  // 0 leaves the width to the style.
  void SetPreferredWidth(int width) { preferredWidth = width; }
  QSize sizeHint() const override;

  // Read-only fields look like labels.
  void SetReadOnly(bool readOnly) override;
  bool IsReadOnly() const override;

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  // Shows the refusal and gives the focus back to the field 100 ms later. Returns
  // true when the user kept the typed text (Ok), false for Cancel.
  bool ReportRefusal(const QString& message);
  void TakeFocusBackLater();

private:
  int preferredWidth = 0;
};

// The check of the number fields. An empty field is left as it is. An accepted number
// is taken and, when the check reports, shown again in the field's own form; a refused
// one keeps the typed text, and Cancel in the report shows the value held again. A
// check that does not report gives the focus back to the field instead.
template <typename Control, typename Value>
class cNumberEdit : public cValueControl<Control, cLineEdit, Value> {
public:
  using cValueControl<Control, cLineEdit, Value>::cValueControl;

  static constexpr bool showsAccepted = true;
  static constexpr bool refocusesSilently = true;

  void Accept(bool* ok, bool report) override
  {
    this->Guarded(ok, [&]() {
      const QString typed = this->text();
      if (typed.isEmpty())
        return;
      Value value = this->current;
      QString refusal;
      if (Read(typed, &value, &refusal)) {
        this->Take(value);
        if (report && Control::showsAccepted)
          this->Self()->SetValue(this->current);
        return;
      }
      if (report) {
        if (!this->ReportRefusal(refusal))
          this->Self()->SetValue(this->current);
      } else if (Control::refocusesSilently) {
        this->TakeFocusBackLater();
      }
      if (ok)
        *ok = false;
    });
  }

protected:
  // The number the text means, or false and the message of the refusal.
  virtual bool Read(const QString& typed, Value* value, QString* refusal) = 0;
};

class cIntEdit : public cNumberEdit<cIntEdit, int> {
  Q_OBJECT
public:
  cIntEdit(int value, int minimum, int maximum);
  cIntEdit(int* variable, int minimum, int maximum);

  // An accepted number keeps the text as typed, and a check that does not report
  // leaves the focus where it went.
  static constexpr bool showsAccepted = false;
  static constexpr bool refocusesSilently = false;

  virtual void SetRange(int minimum, int maximum);
  virtual int Minimum() const;
  virtual int Maximum() const;

signals:
  void ValueChanged(int value);

public slots:
  virtual void SetValue(int value);

protected:
  bool Read(const QString& typed, int* value, QString* refusal) override;

private:
  QIntValidator* validator;
};

// Validates a real number with an optional unit text after it; the field shows the
// number scaled (a percentage by 100).
class cRealValidator : public QDoubleValidator {
  Q_OBJECT
public:
  cRealValidator(double minimum, double maximum, QObject* parent, const QString& unit, double* lastParsed,
                 double scale);

  // Shows "." whatever decimal point the locale types; fills the last parsed number.
  State validate(QString& text, int& position) const override;
  double GetScale() const { return scale; }
  const QString& GetUnit() const { return unit; }

private:
  QString unit;
  double* lastParsed;
  double scale;
};

class cRealEdit : public cNumberEdit<cRealEdit, double> {
  Q_OBJECT
public:
  cRealEdit(double value, double minimum, double maximum);
  // The unit "%" shows the value as a percentage; another unit text is only shown.
  cRealEdit(double* variable, const QString& unit, double minimum, double maximum);
  cRealEdit(double* variable, double minimum, double maximum);

  virtual void SetRange(double minimum, double maximum);
  virtual double Minimum() const;
  virtual double Maximum() const;

signals:
  void ValueChanged(double value);

public slots:
  virtual void SetValue(double value);

protected:
  bool Read(const QString& typed, double* value, QString* refusal) override;

private:
  void Init(double value, double minimum, double maximum, const QString& unit, double scale);

  cRealValidator* validator = nullptr;
  double lastParsed = 0;
};

// Validates a number followed by an optional length unit.
class cUnitValidator : public QDoubleValidator {
  Q_OBJECT
public:
  explicit cUnitValidator(QObject* parent) : QDoubleValidator(parent) {}
  State validate(QString& text, int& position) const override;
};

// A length in internal units, typed and shown with a unit.
class cUnitEdit : public cNumberEdit<cUnitEdit, int> {
  Q_OBJECT
public:
  cUnitEdit(int value, int minimum, int maximum);
  cUnitEdit(int* variable, int minimum, int maximum);

  virtual void SetRange(int minimum, int maximum);
  virtual int Minimum() const { return minimum; }
  virtual int Maximum() const { return maximum; }

  // Owners set these right after construction. Inch: imperial lengths in inch rather
  // than mil. Clamp: a length out of range becomes the nearest bound instead of being
  // refused (a positive length below the minimum stays as typed). A fixed unit source
  // shows and reads bare numbers in its unit.
  bool inchFlag = false;
  bool clampFlag = false;
  const cGridSnap* fixedUnitSource = nullptr;

signals:
  void ValueChanged(qint32 value);

public slots:
  virtual void SetValue(qint32 value);

protected:
  bool Read(const QString& typed, int* value, QString* refusal) override;

private:
  cUnitValidator* validator;
  QString lastUnit;
  int minimum;
  int maximum;
};

class cCheckBox : public cLiveControl<cCheckBox, QCheckBox, bool> {
  Q_OBJECT
public:
  explicit cCheckBox(const QString& label);
  // Bound to a settings key, stored as "0" or "1"; the default is stored when the key
  // is missing.
  cCheckBox(const QString& settingsKey, bool defaultValue, const QString& label);
  cCheckBox(bool* variable, const QString& label);
  cCheckBox(bool value, const QString& label);

  void Refresh() override;
  void StoreValue() override;

public slots:
  virtual void SetValue(bool value);

signals:
  void ValueChanged(bool value);

private:
  void Init(bool value);
  bool Shown() const override { return isChecked(); }

  QString settingsKey;
};

// A choice by index.
class cComboBox : public cLiveControl<cComboBox, QComboBox, int> {
  Q_OBJECT
public:
  cComboBox();
  // An empty list starts at -1.
  cComboBox(int index, const QStringList& texts);
  // The arrays end with a null entry and may be null.
  cComboBox(int index, const char* const* texts);
  cComboBox(int* variable, const char* const* texts);

  void SetReadOnly(bool readOnly) override;
  bool IsReadOnly() const override;

public slots:
  // An index beyond the items only becomes the current value.
  virtual void SetValue(int value);

signals:
  void ValueChanged(int value);

private:
  void AddTexts(const char* const* texts);
  void Init(int value);
  int Shown() const override { return currentIndex(); }
};

class cSpinBox : public cLiveControl<cSpinBox, QSpinBox, int> {
  Q_OBJECT
public:
  cSpinBox(int value, int minimum, int maximum, int step);
  cSpinBox(int* variable, int minimum, int maximum, int step);

  // Stores the shown value even after an earlier control of the same parent refused.
  void Accept(bool* ok, bool report) override;

public slots:
  virtual void SetValue(int value);

signals:
  void ValueChanged(int value);

private:
  void Init(int value, int minimum, int maximum, int step);
  int Shown() const override { return value(); }
};

// A titled group of radio buttons (exclusive) or check boxes, read and set as the
// index of the checked button or as a bit mask. It holds no value of its own.
class cButtonGroup : public QGroupBox {
  Q_OBJECT
public:
  cButtonGroup(const QString& title, QWidget* parent, bool horizontal, bool exclusive);

  void AddButton(QAbstractButton* button, int id);
  int GetValue(bool asIndex) const;
  void SetValue(int value, bool asIndex);
  QButtonGroup* GetGroup() const { return group; }

private:
  QList<QAbstractButton*> Buttons() const;

  QBoxLayout* boxLayout;
  QButtonGroup* group;
};

// Shows a text variable, or its section of the user-interface language. Rich text reads
// no picture or style sheet itself (SetFileBorneLabelText): the variable may come from a
// file.
class cLabel : public QLabel, public cDialogItem {
  Q_OBJECT
public:
  cLabel(const QString* text, bool multiLanguage);
  void Refresh() override;

private:
  const QString* shownText;
  bool multiLanguage;
};

// A colour component field.
class cColNumEdit : public QSpinBox {
  Q_OBJECT
public:
  cColNumEdit(QWidget* parent, int minimum, int maximum);
};

// Makes the last item with exactly this text current and returns its index; -1 and
// no change when there is none.
int SelectComboText(QComboBox* combo, const QString& text);

// A one-line text bound to a string; it never refuses.
class cStringEdit : public cBoundControl<cStringEdit, cLineEdit, QString> {
  Q_OBJECT
public:
  // A maximum length of 0 sets none.
  explicit cStringEdit(QString* variable, int maximumLength = 0);

  virtual void StoreValue();

signals:
  void ValueChanged(const QString& value);

public slots:
  virtual void SetValue(const QString& value);
};

// Edits the section of the user-interface language of a multi-language text; the
// other sections stay as they are.
class cStringEditI18N : public cStringEdit {
  Q_OBJECT
public:
  explicit cStringEditI18N(QString* variable);

  void StoreValue() override;

public slots:
  void SetValue(const QString& value) override;
};

// A multi-line text bound to a string. Enter accepts and closes the dialog through
// its default button; Shift+Enter starts a new line.
class cTextEdit : public cBoundControl<cTextEdit, cItemWidget<QTextEdit>, QString> {
  Q_OBJECT
public:
  explicit cTextEdit(QString* variable);

  virtual void StoreValue();

public slots:
  virtual void SetValue(const QString& value);

public:
  virtual QString GetValue() const { return toPlainText(); }

signals:
  void ValueChanged(const QString& value);

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
};

// A read-only line that shows a value computed when the dialog refreshes.
class cShadowEdit : public QLineEdit, public cDialogItem {
  Q_OBJECT
public:
  cShadowEdit(std::function<QString()> source, QWidget* parent);
  void Refresh() override;

private:
  std::function<QString()> source;
};

// A label for the widget it names: its mnemonic moves the focus there.
class cBuddyLabel : public QLabel {
  Q_OBJECT
public:
  cBuddyLabel(const QString& text, QWidget* buddy, QWidget* parent = nullptr);
};

// ---------------------------------------------------------------------------
// Standard prompts. Callers construct one, run it with Execute and read it when that
// returned true.

// A line of text, optionally with a choice of options and a check box.
class cStringDialog : public cDialog {
  Q_OBJECT
public:
  // A negative maximum length sets none; a validator replaces the printable one. With
  // the name check the text must be a valid object name. The check box writes its
  // variable when the prompt is confirmed.
  cStringDialog(QWidget* parent, const QString& title, const QString& label, const QString& text,
                int maximumLength = -1, QValidator* validator = nullptr, const QStringList& options = QStringList(),
                const QString& optionsTitle = QString(), int checkedOption = 0, bool nameCheck = false,
                const QString& checkBoxText = QString(), bool* checkBoxVariable = nullptr);

  QString GetText() const;
  // 0 without options or when none is checked.
  int GetOption() const;

public slots:
  void Ok() override;

private:
  cLineEdit* edit;
  cButtonGroup* optionGroup = nullptr;
  cCheckBox* checkBox = nullptr;
  bool nameCheck;
};

class cIntDialog : public cDialog {
  Q_OBJECT
public:
  cIntDialog(QWidget* parent, const QString& title, const QString& label, int value, int minimum, int maximum);
  int GetValue() const;

private:
  cIntEdit* edit;
};

// Several lines of text; Enter confirms, Shift+Enter starts a new line.
class cTextDialog : public cDialog {
  Q_OBJECT
public:
  cTextDialog(QWidget* parent, const QString& title, const QString& label, const QString& text);
  QString GetText() const;

private:
  cTextEdit* edit;
};

// One entry of a list; activating an entry confirms.
class cPromptListDialog : public cDialog {
  Q_OBJECT
public:
  cPromptListDialog(QWidget* parent, const QString& title, const QString& text, const QStringList& items,
                    int currentRow);
  // -1 when none.
  int GetCurrentRow() const;

public slots:
  void slotSelected();

private:
  QListWidget* list;
};

// One of several options; callers may add widgets below them.
class cOptionsDialog : public cDialog {
  Q_OBJECT
public:
  cOptionsDialog(QWidget* parent, const QString& title, const QString& groupTitle, const QStringList& options,
                 int checkedOption);
  void AddWidget(QWidget* widget);
  int GetOption() const;

private:
  cButtonGroup* optionGroup = nullptr;
};

// One of several buttons; a click confirms. No OK and no Cancel.
class cButtonsOptionDialog : public cDialog {
  Q_OBJECT
public:
  cButtonsOptionDialog(QWidget* parent, const QString& title, const QString& text, const QStringList& buttons);
  // False at once, showing nothing, without buttons.
  bool Execute(const QPoint& position = QPoint(-1, -1)) override;
  // The index of the clicked button; meaningful when Execute returned true.
  int GetChoice() const { return choice; }

private:
  void Choose();

  int choice = -1;
  int buttonCount;
};

class cCheckBoxDialog : public cDialog {
  Q_OBJECT
public:
  cCheckBoxDialog(QWidget* parent, const QString& title, const QString& text, const QString& checkBoxText,
                  bool checked);
  bool IsChecked() const;

private:
  cCheckBox* checkBox;
};

// One entry of a sortable one-column tree that the caller fills; activating an entry
// confirms.
class cSelect : public cDialog {
  Q_OBJECT
public:
  cSelect(QWidget* parent, const QString& title);
  cTreeWidget* GetTree() const { return tree; }
  // The first column of the current entry; empty when there is none.
  QString GetCurrentText() const;

public slots:
  void SelectItem();

protected:
  void showEvent(QShowEvent* event) override;

private:
  cTreeWidget* tree;
};

// A bulleted list of items between a header and a footer paragraph (rich text).
class cItemList : public cDialog {
  Q_OBJECT
public:
  cItemList(const QString& title, const QString& header, const QString& footer);
  // Texts go in as they are: they may hold markup.
  void AddItem(const QString& text);
  void AddItems(const QStringList& texts);
  bool Execute(const QPoint& position = QPoint(-1, -1)) override;

private:
  QString header;
  QString list;
  QString footer;
};

// ---------------------------------------------------------------------------
// Progress dialogs, driven by work that runs elsewhere.

// Counts steps of a known total; only its Cancel button closes it.
class cProgressBarDialog : public cDialog {
  Q_OBJECT
public:
  cProgressBarDialog(QWidget* parent, const QString& title, const QString& message, int totalSteps);
  QProgressBar* GetProgressBar() const { return bar; }
  QLabel* GetMessageLabel() const { return message; }
  QPushButton* GetCancelButton() const { return cancel; }
  bool IsCanceled() const { return canceled; }

signals:
  void DownloadCanceled();

public slots:
  void ProgressStep(int value, const QString& status);
  // Ignored until Cancel was clicked, so that Escape cannot stop the work.
  void reject() override;

private:
  QLabel* message;
  QProgressBar* bar;
  QPushButton* cancel;
  bool canceled = false;
};

// A message, a percentage bar, and finally success or an error.
class cProgressDialog : public cDialog {
  Q_OBJECT
public:
  explicit cProgressDialog(const QString& title);

  void SetText(const QString& text);
  void SetProgress(int value);
  void RemoveProgressBar();
  QLabel* GetTextLabel() const { return text; }
  QProgressBar* GetProgressBar() const { return bar; }

public slots:
  // Progress / Total is the percentage shown; -1 progress or a total of 0 or -1 is
  // not given.
  void UpdateProgressStatus(int Progress, int Total);
  // Only OK stays to close the dialog.
  void ShowError(const QString& Msg);

private:
  QLabel* text = nullptr;
  QProgressBar* bar = nullptr;
};

// A busy indicator while something loads.
class cLoadingDialog : public cDialog {
  Q_OBJECT
public:
  cLoadingDialog(QWidget* parent, const QString& text);
};

// ---------------------------------------------------------------------------
// The description editor: HTML typed as plain text with a live preview, the headline
// that lists will show, and for descriptions in several languages a choice of the
// section being edited.

class cHtmlEditor : public cDialog {
  Q_OBJECT
public:
  // Flag DialogNoButtons (8) makes the form that other dialogs embed: no buttons, and
  // rejecting closes nothing.
  cHtmlEditor(QWidget* parent, const QString& title, const QString& text, bool headline, int flags = 0);

  // Relative images and links of the preview are found in this folder.
  void SetSearchPath(const QString& directory);
  // With languages, the whole description again, sections left empty dropped.
  QString GetText();
  bool IsModified();

  QTextEdit* GetEdit() const { return edit; }
  cTextBrowser* GetPreview() const { return preview; }
  QLabel* GetHeadline() const { return headline; }
  QComboBox* GetLanguageBox() const { return languageBox; }

public slots:
  void SlotTextChanged();
  void SlotLanguageChanged(const QString& item);
  void SlotAnchorClicked(const QUrl& Url);
  // Asks before discarding a changed description.
  void reject() override;

private:
  // The edit's text goes into the section of the current language.
  void StoreSection();

  QString openingText;
  std::map<QString, QString> openingSections;
  std::map<QString, QString> sections;
  QString currentLanguage;
  QLabel* headline = nullptr;
  cTextBrowser* preview;
  QTextEdit* edit;
  QComboBox* languageBox = nullptr;
  bool embedded;
};

// ---------------------------------------------------------------------------
// Colour and fill dialogs. Layers are drawn with a colour index into a display palette
// and a fill style; the colour dialog picks another entry or changes the colour of the
// entry itself (and so of every layer that uses it).

// One swatch: the colour of an entry in a fill style on the palette's background.
class cColorSample : public QPushButton {
  Q_OBJECT
public:
  // Without entries the colour comes from the display palette.
  cColorSample(int index, int fillStyle, int palette, const QRgb* entries = nullptr);
  ~cColorSample() override;
  int GetIndex() const { return index; }
  // The swatch that had the focus last, for the whole program.
  static cColorSample* Marked();

signals:
  void CurrentChanged(int index, int fillStyle);
  void SelectionChanged(int index, int fillStyle);
  void DoubleClicked(int index, int fillStyle);

public slots:
  void slotSelection();

protected:
  void paintEvent(QPaintEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
  QColor SampleColor(int entry) const;

  int paletteNumber;
  quint8 index;
  quint8 fillStyle;
  const QRgb* entries;
};

// The swatches of a palette, 8 per row.
class cColorArray : public QWidget {
  Q_OBJECT
public:
  cColorArray(QWidget* parent, const QRgb* entries, int count, int palette, int initialIndex);
  cColorSample* GetSample(int index) const { return samples.value(index); }
  int GetFocused() const { return focused; }
  int GetClicked() const { return clicked; }

signals:
  void Current(int Index);
  void Selected(int Index);

public slots:
  void CurrentChanged(int Index);
  void SelectionChanged(int Index);

private:
  QList<cColorSample*> samples;
  int focused;
  // The swatch clicked last; before any click the one the dialog started on.
  int clicked;
};

// Hue across, saturation down, at value 200.
class cColorPicker : public QFrame {
  Q_OBJECT
public:
  explicit cColorPicker(QWidget* parent = nullptr);
  // Where the cross stands.
  QPoint GetCrossPoint() const;

signals:
  void newCol(int h, int s, QRgb rgb, bool exact);

public slots:
  // With exact, rgb travels along as the colour to show.
  void setCol(int h, int s, QRgb rgb = 0, bool exact = false);

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

private:
  void PickAt(const QPoint& point);

  int hue = 0;
  int saturation = 0;
  QPixmap pixmap;
};

// The value strip of the chosen hue and saturation.
class cLuminancePicker : public QWidget {
  Q_OBJECT
public:
  explicit cLuminancePicker(QWidget* parent = nullptr);
  void SetValue(int value);
  int GetValue() const { return value; }
  // The y of the marker's tip.
  int GetMarkerY() const;

signals:
  void newHsv(int h, int s, int v, QRgb rgb, bool exact);

public slots:
  void setCol(int h, int s, QRgb rgb, bool exact);

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

private:
  int hue = 100;
  int saturation = 100;
  int value = 100;
  QPixmap strip;
};

// A sample of a translucent colour over a background.
class cColorShowLabel : public QFrame {
  Q_OBJECT
public:
  explicit cColorShowLabel(QWidget* parent = nullptr);
  void SetColors(const QColor& background, const QColor& sample);

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QColor background;
  QColor sample;
};

// The colour as hue, saturation, value, red, green, blue and alpha boxes.
class cColorShower : public QWidget {
  Q_OBJECT
public:
  explicit cColorShower(QWidget* parent = nullptr);
  void SetBackground(const QColor& colour);
  void SetAlpha(int alpha, bool enabled);
  QRgb GetColor() const { return current; }
  QSpinBox* GetBox(int which) const { return boxes[which]; }
  // Boxes by GetBox index.
  enum { Hue, Saturation, Value, Red, Green, Blue, Alpha };

signals:
  void newCol(QRgb rgb);

public slots:
  void setHsv(int h, int s, int v, QRgb rgb, bool exact);
  void hsvEd();
  void rgbEd();

private:
  void ShowSample();
  void SetQuietly(int which, int value);
  void Tell();

  int hue = 0;
  int saturation = 0;
  int value = 0;
  QRgb current = 0;
  bool guard = false;
  cColorShowLabel* sample;
  QSpinBox* boxes[7];
};

// Picks another palette entry for a layer, or changes the colour of the focused entry.
class cColorDialog : public cDialog {
  Q_OBJECT
public:
  // Without an index variable only the palette is edited.
  cColorDialog(QWidget* parent, quint8* index, int palette);

  cColorArray* GetArray() const { return array; }
  cColorPicker* GetPicker() const { return picker; }
  cLuminancePicker* GetLuminance() const { return luminance; }
  cColorShower* GetShower() const { return shower; }

public slots:
  void SetColor(int Index);
  void SetColor(QRgb Rgb);
  // The shower's colour into the entry of the focused swatch and its highlight.
  void SetColor();
  // Writes the palette, saves it, and the index clicked last when the focus moved.
  void Ok() override;

private:
  quint8* index;
  int paletteNumber;
  QRgb entries[128];
  bool indexChanged = false;
  cColorArray* array;
  cColorPicker* picker;
  cLuminancePicker* luminance;
  cColorShower* shower;
};

// One of 16 fill styles in the layer colour, or without a fill variable one of the 64
// palette entries; a click chooses and closes.
class cFillDialog : public QDialog {
  Q_OBJECT
public:
  cFillDialog(QWidget* parent, quint8* colour, int palette, quint8* fill = nullptr);
  cColorSample* GetSample(int index) const { return samples.value(index); }

public slots:
  void NewSelection(int c, int f);
  void Ok();

private:
  quint8* colour;
  quint8* fill;
  QList<cColorSample*> samples;
};

// Shows a layer's colour and fill and opens the fitting dialog when clicked. As a
// bound control it gives the value back when the surrounding dialog is cancelled.
class cColorButton : public QPushButton, public cDialogItem {
  Q_OBJECT
public:
  cColorButton(quint8* colour, int palette, quint8* fill = nullptr, cColorButton* partner = nullptr,
               bool displayOnly = false);

  void Accept(bool* ok, bool report) override;
  void Restore() override;
  void Refresh() override;
  void UpdateIcon();

signals:
  void updateIcons();

public slots:
  void Change();

private:
  quint8 ownColour;
  quint8* colour;
  quint8* fill;
  cColorButton* partner;
  int paletteNumber;
  quint8 initial;
  bool ownsColour;
};
