/*
 * Runs the application's dialogs: a base window, input controls that check and store their own
 * values, ready-made prompts, and the palette colour and fill choosers. Controls are not
 * registered; a dialog finds them by walking its child objects. Closing goes through done(), which
 * calls Accept on the controls and keeps the window open on a refusal, or calls Restore for
 * another result. Text fields also accept on Enter and on loss of focus. The colour dialog edits
 * its own copy of a palette, passes colours between its parts by signals, and writes the copy back
 * in Ok().
 */
#include "dialogs/u_dialog.h"

#include "commands/scriptreader.h"
#include "cstools.h"
#include "dialogs/placewidget.h"
#include "dialogs/widgets/splitter.h"
#include "dialogs/widgets/treewidget.h"
#include "editor/currentwindow.h"
#include "editor/palettes.h"
#include "geometry/gridsnap.h"
#include "geometry/units.h"
#include "kelvoassert.h"
#include "kelvorc.h"
#include "languages.h"
#include "messages.h"
#include "model/namecheck.h"
#include "texttools.h"
#include "u_ctrl/textbrowser.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QDesktopServices>
#include <QEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <qdrawutil.h>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QLocale>
#include <QPalette>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTextEdit>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

namespace DialogItems {
// Calls the function on every bound control below the object. Containers are walked
// on their own; the children of a bound control are not visited.
template <typename Function>
void ForEachItem(QObject* parent, const Function& function)
{
  // A copy: message boxes shown on the way become children of the dialog.
  const QObjectList children = parent->children();
  for (QObject* child : children) {
    // A cross-cast from the widget to its cDialogItem side. Anything else, such as a group box or
    // a plain frame, counts as a container and is searched further down.
    if (auto* item = dynamic_cast<cDialogItem*>(child))
      function(item);
    else
      ForEachItem(child, function);
  }
}

// The accept walk: within one parent the controls after a refusal find *ok false and
// skip their check, while every other container starts afresh.
bool AcceptChildren(QObject* parent, bool report)
{
  bool ok = true;
  const QObjectList children = parent->children();
  for (QObject* child : children) {
    if (auto* item = dynamic_cast<cDialogItem*>(child))
      item->Accept(&ok, report);
    else if (!AcceptChildren(child, report))
      ok = false;
  }
  return ok;
}

// Qt reports the main Enter key as Key_Return and the keypad one as Key_Enter; both have to count.
bool IsEnterKey(const QKeyEvent* event)
{
  return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

// Loss of focus accepts the text unless the window merely went inactive or a popup
// opened over it.
bool FocusLossAccepts(const QFocusEvent* event)
{
  return event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason;
}

QString NotANumber(const QString& text)
{
  return TR("'%1' is not a valid number").arg(text);
}

QString OutOfRange(const QString& text, const QString& minimum, const QString& maximum)
{
  return TR("'%1' is not in the valid\nrange '%2..%3'").arg(text, minimum, maximum);
}
}  // namespace DialogItems

// ---------------------------------------------------------------------------
// cDialog

cDialog::cDialog(QWidget* parent, const QString& title, int flags, bool withLayout)
    : QDialog(parent ? parent : GetDialogParent()), flags(flags)
{
  // The parameter hides the member of the same name. The extra bits go into the member, and the
  // button tests below read the member, so DialogNoButtons suppresses both buttons there.
  if (flags & DialogNoButtons)
    this->flags |= DialogNoCancel | DialogNoOk;
  setWindowTitle(title);
  setModal(!(flags & DialogModeless));
  // Without a layout the derived dialog arranges everything itself, and EnsureButtonBox() then
  // creates the button box without placing it.
  if (withLayout) {
    // The content has a layout of its own inside the outer one, so widgets added after the
    // constructor still land above the button box. Both layouts must exist before the first button
    // is added, because EnsureButtonBox() looks at outerLayout only when it creates the box.
    outerLayout = new QVBoxLayout(this);
    contentLayout = new QVBoxLayout;
    outerLayout->addLayout(contentLayout);
  }
  // A modeless dialog gets neither standard button, whatever the other flags say; it has to supply
  // its own way to close.
  if (!(this->flags & DialogModeless)) {
    if (!(this->flags & DialogNoOk)) {
      okButton = AddStandardButton(QDialogButtonBox::Ok);
      // Kept so that SetOptionalButtonText() can bring back the caption the platform gave the
      // button.
      okCaption = okButton->text();
      connect(okButton, &QPushButton::clicked, this, &cDialog::Ok);
      okButton->setDefault(true);
    }
    if (!(this->flags & DialogNoCancel)) {
      cancelButton = AddStandardButton(QDialogButtonBox::Cancel);
      connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    }
  }
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  // An unnamed dialog never reads or writes a remembered size.
  setObjectName(QStringLiteral(""));
}

cDialog::~cDialog()
{
  // Done on destruction, so the size is kept however the dialog was closed. The object name set by
  // SetDialogName() decides whether and under which name it is stored.
  SaveWidgetSize(this);
}

// Creates the box with the first button, so a dialog without buttons has neither an empty box nor
// the spacing above it. Every button goes through here.
QDialogButtonBox* cDialog::EnsureButtonBox()
{
  if (!buttonBox) {
    buttonBox = new QDialogButtonBox(this);
    if (outerLayout) {
      outerLayout->addSpacing(10);
      outerLayout->addWidget(buttonBox);
    }
  }
  return buttonBox;
}

QPushButton* cDialog::AddButton(const QString& text, QDialogButtonBox::ButtonRole role)
{
  return EnsureButtonBox()->addButton(text, role);
}

QPushButton* cDialog::AddStandardButton(QDialogButtonBox::StandardButton button)
{
  return EnsureButtonBox()->addButton(button);
}

void cDialog::SetOptionalButtonText(const QString& text)
{
  // A null string restores the original caption, while an empty but non-null string really blanks
  // the button. Nothing happens in a dialog without an OK button.
  if (okButton)
    okButton->setText(text.isNull() ? okCaption : text);
}

// Gives the dialog the name under which its size is remembered and restores that size at once; the
// destructor saves under the same name. The name has to be unique among dialogs, or they share one
// size.
void cDialog::SetDialogName(const QString& name, const QSize& defaultSize)
{
  setObjectName(QStringLiteral("Dialog.") + name);
  RestoreWidgetSize(this, defaultSize);
}

void cDialog::resize(int width, int height)
{
  // Tells Execute() that the size was chosen by the caller. QWidget::resize() is not virtual, so a
  // call through a QWidget pointer bypasses this and leaves the flag unset.
  sizeGiven = true;
  QDialog::resize(width, height);
}

// Shows the dialog and returns true only if it was accepted. The position (-1, -1) stands for no
// position: PlaceWidgetOnScreen() then finds the place. A point given by the caller is used as it
// is.
bool cDialog::Execute(const QPoint& position)
{
  // Placing and the cursor change are skipped, since exec() returns a rejection at once. The
  // return here also means that such a rejection does not reach CancelActivity() below.
  if (IsUnattendedRun())
    return exec() == QDialog::Accepted;
  cBusyCursor normalCursor(false);
  if (position == QPoint(-1, -1))
    PlaceWidgetOnScreen(this, !sizeGiven, savedRect);
  else
    move(position);
  const int result = exec();
  // A user who cancels a dialog opened by a script stops the script as well, rather than letting
  // it go on without the answer.
  if (result == QDialog::Rejected && IsScriptRunning())
    CancelActivity();
  return result == QDialog::Accepted;
}

// Covers callers that use exec() directly as well as those coming through Execute(). In an
// unattended run the result is set by hand and done() is not called, so the controls are not
// restored and no closing signal is sent.
int cDialog::exec()
{
  if (!IsUnattendedRun())
    return QDialog::exec();
  // The event loop of a modal dialog nobody sees would wait for ever.
  WriteOnConsole(TR("Dialog '%1' rejected: no window can be shown.").arg(windowTitle()));
  setResult(QDialog::Rejected);
  return QDialog::Rejected;
}

bool cDialog::AcceptItems(bool report)
{
  return DialogItems::AcceptChildren(this, report);
}

void cDialog::RefreshItems()
{
  DialogItems::ForEachItem(this, [](cDialogItem* item) { item->Refresh(); });
}

void cDialog::RestoreItems()
{
  DialogItems::ForEachItem(this, [](cDialogItem* item) { item->Restore(); });
}

bool AcceptDialogItems(QWidget* widget, bool report)
{
  return DialogItems::AcceptChildren(widget, report);
}

void RefreshDialogItems(QWidget* widget)
{
  DialogItems::ForEachItem(widget, [](cDialogItem* item) { item->Refresh(); });
}

void RestoreDialogItems(QWidget* widget)
{
  DialogItems::ForEachItem(widget, [](cDialogItem* item) { item->Restore(); });
}

// accept(), reject() and the window's close button all end up here. On a refusal the base class is
// not called, so the dialog stays open for a correction. Any result other than Accepted, not just
// Rejected, puts the controls back to their starting values.
void cDialog::done(int result)
{
  if (result == QDialog::Accepted) {
    if (!AcceptItems(true))
      return;
  } else {
    RestoreItems();
  }
  QDialog::done(result);
}

void cDialog::Ok()
{
  accept();
}

bool cDialog::event(QEvent* event)
{
  // Polish arrives once, before the window first appears. Selecting the text of the focused line
  // edit then lets the user type over the preset. Only QLineEdit is handled, so cTextDialog
  // selects its text itself.
  if (event->type() == QEvent::Polish)
    if (auto* edit = qobject_cast<QLineEdit*>(focusWidget()))
      edit->selectAll();
  return QDialog::event(event);
}

// ---------------------------------------------------------------------------
// cDialogItem

cDialogItem::~cDialogItem() = default;

// By default there is nothing to check or store. Leaving *ok untouched counts as acceptance, and
// keeps a refusal made earlier in the walk.
void cDialogItem::Accept(bool* ok, bool report)
{
  Q_UNUSED(ok);
  Q_UNUSED(report);
}

void cDialogItem::Restore()
{
}

void cDialogItem::Refresh()
{
}

void cDialogItem::SetReadOnly(bool readOnly)
{
  Q_UNUSED(readOnly);
}

// A control without a read-only state reports itself as editable, matching the SetReadOnly() above
// that ignores the request.
bool cDialogItem::IsReadOnly() const
{
  return false;
}

void cDialogItem::SetBeforeEditHook(std::function<void()> hook)
{
  beforeEditHook = std::move(hook);
}

void cDialogItem::SetAfterEditHook(std::function<void()> hook)
{
  afterEditHook = std::move(hook);
}

// Wraps the handling of a key press or focus loss: hook, acceptance, the widget's own handling,
// hook. The lambda holds the call of the base class, so each control keeps its normal behaviour.
void cDialogItem::RunEdit(bool accepts, const std::function<void()>& handling)
{
  if (beforeEditHook)
    beforeEditHook();
  // Accepting comes before the handling, so the value is already taken when the widget signals
  // Enter or the key travels on to the dialog. The null pointer says that no walk is in progress;
  // an override of Accept must cope with it.
  if (accepts)
    Accept(nullptr, true);
  handling();
  if (afterEditHook)
    afterEditHook();
}

// ---------------------------------------------------------------------------
// cLineEdit

cLineEdit::cLineEdit()
{
  // The numeric fields derived from this class replace this validator with their own in their
  // constructors.
  setValidator(cStringPrintableValidator::Instance());
  setAttribute(Qt::WA_MacShowFocusRect, false);
}

QSize cLineEdit::sizeHint() const
{
  QSize hint = QLineEdit::sizeHint();
  // A preferred width of 0 means none was set, and Qt's own hint is used.
  if (preferredWidth != 0)
    hint.setWidth(preferredWidth);
  return hint;
}

// Makes a read-only field look like a label: no background of its own and the text in the colour
// of window text. All three colour groups are set, or the look would change when the window goes
// inactive or the field is disabled.
void cLineEdit::SetReadOnly(bool readOnly)
{
  setReadOnly(readOnly);
  if (!readOnly)
    return;
  QPalette look = palette();
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    look.setColor(group, QPalette::Base, Qt::transparent);
    look.setColor(group, QPalette::Text, look.color(group, QPalette::WindowText));
  }
  setPalette(look);
}

bool cLineEdit::IsReadOnly() const
{
  return isReadOnly();
}

void cLineEdit::keyPressEvent(QKeyEvent* event)
{
  RunEdit(DialogItems::IsEnterKey(event), [&]() { QLineEdit::keyPressEvent(event); });
}

void cLineEdit::focusOutEvent(QFocusEvent* event)
{
  RunEdit(DialogItems::FocusLossAccepts(event), [&]() { QLineEdit::focusOutEvent(event); });
}

// Returns true when the user chose OK, to keep the refused text and correct it, and false on
// Cancel. The focus comes back to the field in both cases.
bool cLineEdit::ReportRefusal(const QString& message)
{
  const bool keepText = ShowMessage(mkError | mbOk | mbCancel, message) == mbOk;
  TakeFocusBackLater();
  return keepText;
}

// The focus is set a little later because this can run from within focusOutEvent(), while the
// focus is still moving to another widget.
void cLineEdit::TakeFocusBackLater()
{
  // The field may be gone by then: the timer dies with it.
  QTimer::singleShot(100, this, [this]() { setFocus(); });
}

// ---------------------------------------------------------------------------
// cIntEdit

cIntEdit::cIntEdit(int value, int minimum, int maximum) : validator(new QIntValidator(minimum, maximum, this))
{
  setValidator(validator);
  SetInitialValue(value);
}

cIntEdit::cIntEdit(int* variable, int minimum, int maximum) : cIntEdit(variable ? *variable : 0, minimum, maximum)
{
  this->variable = variable;
}

// The number is compared as a long before it is cut down to int. Where long has 64 bits,
// "4294967297" is therefore refused as out of range instead of becoming 1. The caller must hand in
// an empty refusal, because an empty one means success at the end; *value is written even when the
// text is refused.
bool cIntEdit::Read(const QString& typed, int* value, QString* refusal)
{
  bool converted = false;
  const long number = typed.toLong(&converted, 10);
  if (!converted)
    *refusal = DialogItems::NotANumber(typed);
  else if (number < Minimum() || number > Maximum())
    *refusal = DialogItems::OutOfRange(QString::number(number), QString::number(Minimum()), QString::number(Maximum()));
  *value = int(number);
  return refusal->isEmpty();
}

void cIntEdit::SetRange(int minimum, int maximum)
{
  validator->setRange(minimum, maximum);
}

int cIntEdit::Minimum() const
{
  // Without a validator the whole range of int is allowed.
  return validator ? validator->bottom() : INT_MIN;
}

int cIntEdit::Maximum() const
{
  return validator ? validator->top() : INT_MAX;
}

void cIntEdit::SetValue(int value)
{
  current = value;
  setText(QString::number(value));
}

// ---------------------------------------------------------------------------
// cRealValidator and cRealEdit

cRealValidator::cRealValidator(double minimum, double maximum, QObject* parent, const QString& unit,
                               double* lastParsed, double scale)
    : QDoubleValidator(minimum, maximum, 2, parent), unit(unit), lastParsed(lastParsed), scale(scale)
{
}

// Judges unit and number apart and returns the worse state, which works because QValidator orders
// Invalid below Intermediate below Acceptable. With the unit "%", "50%" is split into "50" and "%"
// and is Acceptable, while "50%%" is Invalid. The range is not tested here but in
// cRealEdit::Read().
QValidator::State cRealValidator::validate(QString& text, int& position) const
{
  Q_UNUSED(position);
  text.replace(locale().decimalPoint(), QLatin1Char('.'));
  if (text.isEmpty() || text == QLatin1String(".") || text == QLatin1String("-") || text == QLatin1String("-."))
    return Intermediate;
  State unitState = Acceptable;
  QString number = text;
  // The unit is found by its first character, so a half-typed unit is recognised too. With a unit
  // "mm", "5m" would give the tail "m", which is Intermediate until the second letter follows.
  const int unitStart = unit.isEmpty() ? -1 : text.indexOf(unit.at(0));
  if (unitStart >= 0) {
    const QString tail = text.mid(unitStart);
    if (!unit.contains(tail))
      unitState = Invalid;
    else
      unitState = tail.startsWith(unit) ? Acceptable : Intermediate;
    number = text.left(unitStart);
  }
  // Stays Intermediate when only the unit is left, so the user can delete the digits before typing
  // new ones.
  State numberState = Intermediate;
  if (!number.isEmpty()) {
    bool converted = false;
    const double value = number.toDouble(&converted);
    // Hands the number out to cRealEdit, so Read() need not parse the text again. The value is
    // still in the displayed scale and is left unchanged when no number could be read.
    if (converted && lastParsed)
      *lastParsed = value;
    numberState = converted ? Acceptable : Invalid;
  }
  return std::min(unitState, numberState);
}

cRealEdit::cRealEdit(double value, double minimum, double maximum)
{
  Init(value, minimum, maximum, QString(), 1);
}

cRealEdit::cRealEdit(double* variable, const QString& unit, double minimum, double maximum)
{
  this->variable = variable;
  double scale = 1;
  // The percent sign is the one unit with a scale: a variable of 0.25 is shown as "25%", and "30%"
  // is read back as 0.3. Any other unit is reported on the console and serves as a mere suffix
  // with scale 1.
  if (unit == QLatin1String("%"))
    scale = 100;
  else
    std::fprintf(stderr, "Unknown unit '%s'\n", unit.toLocal8Bit().constData());
  Init(variable ? *variable : 0, minimum, maximum, unit, scale);
}

cRealEdit::cRealEdit(double* variable, double minimum, double maximum)
{
  this->variable = variable;
  Init(variable ? *variable : 0, minimum, maximum, QString(), 1);
}

void cRealEdit::Init(double value, double minimum, double maximum, const QString& unit, double scale)
{
  // The validator gets the address of lastParsed and writes to it on each successful parse. The
  // field is its parent, so the two live and die together.
  validator = new cRealValidator(minimum, maximum, this, unit, &lastParsed, scale);
  setValidator(validator);
  SetInitialValue(value);
}

// Lets the validator parse the text and converts its result back to the variable's scale. The
// limits are kept unscaled: with "%" and a range of 0 to 1, "150%" gives 1.5 and is refused. On a
// refusal *value may hold a leftover from an earlier parse and must not be used.
bool cRealEdit::Read(const QString& entered, double* value, QString* refusal)
{
  // A copy, because validate() replaces the decimal point in the string it is given.
  QString typed = entered;
  int position = 0;
  const QValidator::State state = validator->validate(typed, position);
  *value = lastParsed / validator->GetScale();
  if (state == QValidator::Acceptable && *value >= Minimum() && *value <= Maximum())
    return true;
  // The message multiplies the limits by the scale, so the user sees them as typed: '150' against
  // '0..100%' rather than 0..1.
  if (state == QValidator::Acceptable)
    *refusal = TR("'%1' is not in the valid\nrange '%2..%3%4'")
                   .arg(QString::number(lastParsed, 'g', 12),
                        QString::number(Minimum() * validator->GetScale(), 'g', 12),
                        QString::number(Maximum() * validator->GetScale(), 'g', 12), validator->GetUnit());
  else
    *refusal = DialogItems::NotANumber(typed);
  return false;
}

void cRealEdit::SetRange(double minimum, double maximum)
{
  // The three-argument form is needed to keep the number of decimals as it is.
  validator->setRange(minimum, maximum, validator->decimals());
}

double cRealEdit::Minimum() const
{
  return validator ? validator->bottom() : -1.7976931348623157e308;
}

double cRealEdit::Maximum() const
{
  return validator ? validator->top() : 1.7976931348623157e308;
}

void cRealEdit::SetValue(double value)
{
  current = value;
  // Nine significant digits are shown, so reading the text back can differ from the value in later
  // digits.
  const double scale = validator ? validator->GetScale() : 1;
  const QString shown = QString::number(value * scale, 'g', 9) + (validator ? validator->GetUnit() : QString());
  // setText() moves the cursor to the end and clears the undo history, so it is called only for a
  // text that really differs.
  if (shown != text())
    setText(shown);
}

// ---------------------------------------------------------------------------
// cUnitValidator and cUnitEdit

QValidator::State cUnitValidator::validate(QString& text, int& position) const
{
  // An empty field is unfinished, not wrong; otherwise the user could not clear it to type a new
  // length.
  if (text.isEmpty())
    return Intermediate;
  const QChar decimalPoint = locale().decimalPoint();
  text.replace(decimalPoint, QLatin1Char('.'));
  const QString unit = GetUnitSuffix(text);
  const double factor = GetUnitFactor(unit.toLatin1(), unitMm);
  // A negative factor means that no unit matches, zero that the letters do not yet settle on one.
  // Zero must stay Intermediate, or the user could not type the first letter of a longer unit.
  const State unitState = factor < 0 ? Invalid : factor == 0 ? Intermediate : Acceptable;
  QString number = text.left(text.size() - unit.size());
  // The base class reads numbers in the locale's notation, so the dot put in above is turned back
  // for it. This happens only in the copy; the field's text keeps the dot.
  number.replace(QLatin1Char('.'), decimalPoint);
  // The cursor may stand within the unit, beyond the end of the bare number.
  int numberPosition = std::min(position, number.size());
  return std::min(unitState, QDoubleValidator::validate(number, numberPosition));
}

// The limits are kept here and not in the validator, because the validator sees the number in
// whatever unit was typed, while the limits are internal lengths.
cUnitEdit::cUnitEdit(int value, int minimum, int maximum)
    : validator(new cUnitValidator(this)), minimum(minimum), maximum(maximum)
{
  setValidator(validator);
  SetInitialValue(value);
}

cUnitEdit::cUnitEdit(int* variable, int minimum, int maximum)
    : cUnitEdit(variable ? *variable : 0, minimum, maximum)
{
  this->variable = variable;
}

// Splits the text into number and unit, multiplies by the unit's factor and tests the rounded
// internal length against the limits. With success *value holds the length; otherwise refusal
// holds the message.
bool cUnitEdit::Read(const QString& typed, int* value, QString* refusal)
{
  QString unit = GetUnitSuffix(typed);
  const QString number = typed.left(typed.size() - unit.size());
  // A bare number takes the display unit if the field has a fixed unit source. Otherwise it takes
  // the unit used last in this field, and inch if there has been none.
  if (unit.isEmpty()) {
    if (!fixedUnitSource)
      unit = lastUnit;
    if (unit.isEmpty())
      unit = QString::fromLatin1(fixedUnitSource ? GetUnitName(fixedUnitSource->GetDisplayUnit()) : "inch");
  }
  const double factor = GetUnitFactor(unit.toLatin1(), unitInch);
  // An ambiguous unit, and also one that is no unit at all: a negative factor would
  // turn the length's sign.
  if (factor <= 0) {
    *refusal = TR("'%1' is not a valid unit'").arg(unit);
    return false;
  }
  bool converted = false;
  const double product = ParseDouble(number, &converted) * factor;
  // The range is tested before the conversion to 32 bits, so that a huge length is
  // refused (or clamped) rather than wrapped into range.
  const double rounded = product >= 0 ? std::floor(product + 0.5) : std::ceil(product - 0.5);
  // Rounding goes half away from zero, so 2.5 becomes 3 and -2.5 becomes -3. The comparison is
  // made in double, and only a length that passed it is converted to int.
  bool accepted = converted && rounded >= minimum && rounded <= maximum;
  *value = accepted ? int(rounded) : 0;
  // Even with clampFlag a number too large for a double stays refused: an infinite product is no
  // length that a limit could stand in for.
  if (converted && !accepted && clampFlag && std::isfinite(rounded)) {
    accepted = true;
    if (rounded <= 0)
      *value = minimum;
    else if (rounded > maximum)
      *value = maximum;
    else
      *value = int(rounded);
  }
  if (accepted) {
    // A changed length remembers its unit for the bare numbers typed next.
    if (*value != current)
      lastUnit = unit;
    return true;
  }
  // The limits are divided by the factor, so that they appear in the unit the user typed and not
  // in internal units.
  if (converted)
    *refusal = DialogItems::OutOfRange(typed, QString::number(minimum / factor, 'g', 6),
                                       QString::number(maximum / factor, 'g', 6));
  else
    *refusal = DialogItems::NotANumber(typed);
  return false;
}

void cUnitEdit::SetRange(int minimum, int maximum)
{
  this->minimum = minimum;
  this->maximum = maximum;
}

// Shows the length through the fixed unit source or as a general length, then takes lastUnit from
// the text just formed. A bare number typed next is thus read in the unit the user sees.
void cUnitEdit::SetValue(qint32 value)
{
  const QString shown = fixedUnitSource ? fixedUnitSource->FormatUnitValue(value) : FormatLength(value, inchFlag);
  current = value;
  if (shown != text())
    setText(shown);
  lastUnit = GetUnitSuffix(shown);
}

// ---------------------------------------------------------------------------
// cCheckBox

cCheckBox::cCheckBox(const QString& label) : cLiveControl(label)
{
  Init(false);
}

cCheckBox::cCheckBox(const QString& settingsKey, bool defaultValue, const QString& label)
    : cLiveControl(label), settingsKey(settingsKey)
{
  // The setting is read as a number, where anything but 0 counts as checked; StoreValue() writes
  // it back as "1" or "0".
  Init(KelvoRc.GetInt(settingsKey, defaultValue ? 1 : 0, true) != 0);
}

cCheckBox::cCheckBox(bool* variable, const QString& label) : cLiveControl(label)
{
  this->variable = variable;
  Init(variable && *variable);
}

cCheckBox::cCheckBox(bool value, const QString& label) : cLiveControl(label)
{
  Init(value);
}

void cCheckBox::Init(bool value)
{
  SetInitialValue(value);
  // Connected only after the first value is set, so filling the box does not count as an edit by
  // the user.
  connect(this, &QCheckBox::stateChanged, this, &cCheckBox::MakeAcceptable);
}

// A bound variable takes precedence over a settings key. A box with neither still reports its
// state through ValueChanged, so listeners work for every kind.
void cCheckBox::StoreValue()
{
  if (variable)
    *variable = current;
  else if (!settingsKey.isEmpty())
    KelvoRc.Set(settingsKey, current ? QStringLiteral("1") : QStringLiteral("0"));
  emit ValueChanged(current);
}

void cCheckBox::SetValue(bool value)
{
  current = value;
  setChecked(value);
}

void cCheckBox::Refresh()
{
  // Without the blocker, setChecked() would send stateChanged and run MakeAcceptable as if the
  // user had clicked. A box bound to neither a variable nor a setting keeps its state.
  const QSignalBlocker blocker(this);
  // A settings-bound box shows the value it started with, not the current setting.
  if (variable)
    SetValue(*variable);
  else if (!settingsKey.isEmpty())
    SetValue(initial);
}

// ---------------------------------------------------------------------------
// cComboBox

cComboBox::cComboBox()
{
  Init(-1);
}

cComboBox::cComboBox(int index, const QStringList& texts)
{
  addItems(texts);
  // With no texts there is nothing to select, so the index given is replaced by -1.
  Init(texts.isEmpty() ? -1 : index);
}

cComboBox::cComboBox(int index, const char* const* texts)
{
  AddTexts(texts);
  Init(index);
}

cComboBox::cComboBox(int* variable, const char* const* texts)
{
  this->variable = variable;
  // The texts go in before Init(): the index can be selected only once its entry exists. Adding
  // the first entry also makes Qt select it, and at this point no slot is connected that could
  // take that for a choice.
  AddTexts(texts);
  Init(variable ? *variable : -1);
}

void cComboBox::AddTexts(const char* const* texts)
{
  // The array ends with a null pointer instead of carrying a count; a null array adds nothing.
  for (; texts && *texts; ++texts)
    addItem(QString::fromUtf8(*texts));
}

void cComboBox::Init(int value)
{
  SetInitialValue(value);
  connect(this, qOverload<int>(&QComboBox::currentIndexChanged), this, &cComboBox::MakeAcceptable);
}

void cComboBox::SetValue(int value)
{
  current = value;
  // An index past the end is remembered in current but leaves the selection alone. A value of -1
  // passes the test and clears the selection.
  if (value < count())
    setCurrentIndex(value);
}

void cComboBox::SetReadOnly(bool readOnly)
{
  // A combo box has no read-only mode in Qt, so it is disabled instead, and IsReadOnly() reads the
  // same state back.
  setEnabled(!readOnly);
}

bool cComboBox::IsReadOnly() const
{
  return !isEnabled();
}

int SelectComboText(QComboBox* combo, const QString& text)
{
  // Searches from the end, so among equal texts the last one is selected. If none matches, the
  // selection stays as it is and -1 is returned.
  for (int i = combo->count() - 1; i >= 0; --i)
    if (combo->itemText(i) == text) {
      combo->setCurrentIndex(i);
      return i;
    }
  return -1;
}

// ---------------------------------------------------------------------------
// cSpinBox

cSpinBox::cSpinBox(int value, int minimum, int maximum, int step)
{
  Init(value, minimum, maximum, step);
}

cSpinBox::cSpinBox(int* variable, int minimum, int maximum, int step)
{
  this->variable = variable;
  Init(variable ? *variable : 0, minimum, maximum, step);
}

void cSpinBox::Init(int value, int minimum, int maximum, int step)
{
  // The range is set before the value, because Qt limits a spin box to its range and would cut 500
  // down to 99 under the default one. The signal is connected last, so none of this setup runs
  // MakeAcceptable.
  setRange(minimum, maximum);
  setSingleStep(step);
  SetInitialValue(value);
  connect(this, qOverload<int>(&QSpinBox::valueChanged), this, &cSpinBox::MakeAcceptable);
}

void cSpinBox::SetValue(int value)
{
  current = value;
  setValue(value);
}

// Takes the number directly from the spin box, which keeps it within range by itself. There is
// nothing to refuse, hence ok and report are unused.
void cSpinBox::Accept(bool* ok, bool report)
{
  Q_UNUSED(ok);
  Q_UNUSED(report);
  Take(value());
}

// ---------------------------------------------------------------------------
// cButtonGroup, cLabel, cColNumEdit

cButtonGroup::cButtonGroup(const QString& title, QWidget* parent, bool horizontal, bool exclusive)
    : QGroupBox(title, parent),
      boxLayout(new QBoxLayout(horizontal ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, this)),
      group(new QButtonGroup(this))
{
  group->setExclusive(exclusive);
}

void cButtonGroup::AddButton(QAbstractButton* button, int id)
{
  boxLayout->addWidget(button);
  // The id is known only to the QButtonGroup. GetValue() and SetValue() count positions among the
  // buttons, so both agree only if ids are given in the order of adding.
  group->addButton(button, id);
}

// Collects the buttons in the order they became children: radio buttons in an exclusive group,
// check boxes in any other. A button of the other kind is shown but does not count in the value.
QList<QAbstractButton*> cButtonGroup::Buttons() const
{
  QList<QAbstractButton*> buttons;
  if (group->exclusive()) {
    for (QRadioButton* button : findChildren<QRadioButton*>())
      buttons << button;
  } else {
    for (QCheckBox* button : findChildren<QCheckBox*>())
      buttons << button;
  }
  return buttons;
}

// An exclusive group gives the position of its checked button or the bit for it: the third button
// is 2 as an index and 4 otherwise. Check boxes always give a bit mask, so the first and third
// checked make 5. Nothing checked gives 0, which as an index looks the same as the first button.
int cButtonGroup::GetValue(bool asIndex) const
{
  const QList<QAbstractButton*> buttons = Buttons();
  int value = 0;
  for (int i = 0; i < buttons.size(); ++i) {
    if (!buttons[i]->isChecked())
      continue;
    if (group->exclusive())
      return asIndex ? i : 1 << i;
    value |= 1 << i;
  }
  return value;
}

void cButtonGroup::SetValue(int value, bool asIndex)
{
  const QList<QAbstractButton*> buttons = Buttons();
  for (int i = 0; i < buttons.size(); ++i) {
    // Buttons from the 32nd on have no bit in the value. The test keeps the shift within the width
    // of an int and treats them as not set.
    const bool bit = i < 31 && (value & (1 << i));
    if (group->exclusive()) {
      // The first match is checked, and the group unchecks the former one by itself. If a mask has
      // several bits, the lowest wins; if nothing matches, the present choice stays.
      if (asIndex ? i == value : bit) {
        buttons[i]->setChecked(true);
        return;
      }
    } else {
      buttons[i]->setChecked(bit);
    }
  }
}

// The label keeps the pointer, not the text, so that Refresh() can show later changes. The string
// must therefore outlive the label.
cLabel::cLabel(const QString* text, bool multiLanguage) : shownText(text), multiLanguage(multiLanguage)
{
  Refresh();
}

void cLabel::Refresh()
{
  if (!shownText)
    return;
  const QSignalBlocker blocker(this);
  SetFileBorneLabelText(this, multiLanguage ? SelectLanguageText(*shownText) : *shownText);
}

cColNumEdit::cColNumEdit(QWidget* parent, int minimum, int maximum) : QSpinBox(parent)
{
  setRange(minimum, maximum);
}

// ---------------------------------------------------------------------------
// Text fields

cStringEdit::cStringEdit(QString* variable, int maximumLength)
{
  this->variable = variable;
  if (maximumLength != 0)
    setMaxLength(maximumLength);
  // The text is copied into initial so that it can be put back later, even after the variable was
  // changed.
  if (variable)
    initial = *variable;
  SetValue(initial);
}

void cStringEdit::StoreValue()
{
  if (variable)
    *variable = text();
  emit ValueChanged(text());
}

void cStringEdit::SetValue(const QString& value)
{
  setText(value);
}

cStringEditI18N::cStringEditI18N(QString* variable) : cStringEdit(variable, 0)
{
  // The base constructor has already called SetValue(), but during construction that is the base
  // version, which shows the raw text with all languages. This second call shows the selected
  // language only.
  SetValue(initial);
}

void cStringEditI18N::StoreValue()
{
  // The field shows one language out of the stored text, so what was typed is merged into the
  // variable. A plain assignment, as in cStringEdit, would drop the other languages.
  if (variable)
    MergeLanguageText(*variable, text());
  emit ValueChanged(text());
}

void cStringEditI18N::SetValue(const QString& value)
{
  setText(SelectLanguageText(value));
}

cTextEdit::cTextEdit(QString* variable)
{
  this->variable = variable;
  // Tab moves on to the next control as in a line edit, so a tab character cannot be typed here.
  setTabChangesFocus(true);
  setAttribute(Qt::WA_MacShowFocusRect, false);
  if (variable) {
    initial = *variable;
    SetValue(initial);
  }
}

void cTextEdit::StoreValue()
{
  const QString value = toPlainText();
  if (variable)
    *variable = value;
  emit ValueChanged(value);
}

void cTextEdit::SetValue(const QString& value)
{
  setPlainText(value);
}

void cTextEdit::keyPressEvent(QKeyEvent* event)
{
  // Plain Enter confirms, Shift+Enter starts a new line.
  const bool confirms = DialogItems::IsEnterKey(event) && !(event->modifiers() & Qt::ShiftModifier);
  RunEdit(confirms, [&]() {
    // Ignored, the key reaches the dialog and its default button.
    if (confirms)
      event->ignore();
    else
      QTextEdit::keyPressEvent(event);
  });
}

void cTextEdit::focusOutEvent(QFocusEvent* event)
{
  RunEdit(DialogItems::FocusLossAccepts(event), [&]() { QTextEdit::focusOutEvent(event); });
}

// A read-only field whose text comes from a function. It is asked once here and again on each
// Refresh(), so everything the function refers to must live as long as the field.
cShadowEdit::cShadowEdit(std::function<QString()> source, QWidget* parent)
    : QLineEdit(parent), source(std::move(source))
{
  setReadOnly(true);
  if (this->source)
    setText(this->source());
}

void cShadowEdit::Refresh()
{
  const QSignalBlocker blocker(this);
  if (source)
    setText(source());
}

cBuddyLabel::cBuddyLabel(const QString& text, QWidget* buddy, QWidget* parent) : QLabel(text, parent)
{
  setBuddy(buddy);
}

// ---------------------------------------------------------------------------
// Standard prompts

namespace DialogItems {
// A vertical group of exclusive radio buttons, the one of the checked index checked.
cButtonGroup* MakeOptionGroup(const QString& title, const QStringList& options, int checked)
{
  // The group has no parent yet; it gets one when the caller puts it into a dialog's layout.
  auto* group = new cButtonGroup(title, nullptr, false, true);
  for (int i = 0; i < options.size(); ++i) {
    auto* button = new QRadioButton(options[i]);
    group->AddButton(button, i);
    // An index outside the list leaves all buttons unchecked, and GetValue(true) then returns 0
    // until the user picks one.
    button->setChecked(i == checked);
  }
  return group;
}
}  // namespace DialogItems

// Builds a prompt for one line of text, with a group of options and a check box if they are asked
// for. The check box is bound to the caller's variable, while text and option have to be fetched
// with GetText() and GetOption() afterwards.
cStringDialog::cStringDialog(QWidget* parent, const QString& title, const QString& label, const QString& text,
                             int maximumLength, QValidator* validator, const QStringList& options,
                             const QString& optionsTitle, int checkedOption, bool nameCheck,
                             const QString& checkBoxText, bool* checkBoxVariable)
    : cDialog(parent, title), edit(new cLineEdit), nameCheck(nameCheck)
{
  QVBoxLayout* content = GetContentLayout();
  content->addWidget(new cBuddyLabel(label, edit));
  edit->setText(text);
  // A negative length means no limit. Because the text is already in the field, a preset that is
  // too long is cut to the limit here.
  if (maximumLength >= 0)
    edit->setMaxLength(maximumLength);
  // setValidator() does not take ownership, so the caller's validator must live as long as the
  // dialog.
  if (validator)
    edit->setValidator(validator);
  content->addWidget(edit);
  if (!options.isEmpty()) {
    optionGroup = DialogItems::MakeOptionGroup(optionsTitle, options, checkedOption);
    content->addWidget(optionGroup);
  }
  if (checkBoxVariable) {
    checkBox = new cCheckBox(checkBoxVariable, checkBoxText);
    content->addWidget(checkBox);
  }
  edit->setFocus();
}

QString cStringDialog::GetText() const
{
  return edit->text();
}

int cStringDialog::GetOption() const
{
  return optionGroup ? optionGroup->GetValue(true) : 0;
}

void cStringDialog::Ok()
{
  // An unusable name ends the attempt here: the dialog does not close and the user can correct the
  // text.
  if (nameCheck && !IsValidObjectName(edit->text(), TR("name"), nullptr, ncmPlain))
    return;
  cDialog::Ok();
}

cIntDialog::cIntDialog(QWidget* parent, const QString& title, const QString& label, int value, int minimum,
                       int maximum)
    : cDialog(parent, title), edit(new cIntEdit(value, minimum, maximum))
{
  GetContentLayout()->addWidget(new cBuddyLabel(label, edit));
  GetContentLayout()->addWidget(edit);
  edit->setFocus();
}

int cIntDialog::GetValue() const
{
  return edit->GetValue();
}

cTextDialog::cTextDialog(QWidget* parent, const QString& title, const QString& label, const QString& text)
    : cDialog(parent, title), edit(new cTextEdit(nullptr))
{
  // The field was created without a variable and is therefore empty; the text has to be given to
  // it separately.
  edit->SetInitialValue(text);
  GetContentLayout()->addWidget(new cBuddyLabel(label, edit));
  GetContentLayout()->addWidget(edit);
  GetContentLayout()->addWidget(new QLabel(TR("Shift+Enter to add a new line")));
  edit->setFocus();
  edit->selectAll();
}

QString cTextDialog::GetText() const
{
  return edit->toPlainText();
}

cPromptListDialog::cPromptListDialog(QWidget* parent, const QString& title, const QString& text,
                                     const QStringList& items, int currentRow)
    : cDialog(parent, title), list(new QListWidget)
{
  auto* label = new QLabel(text);
  label->setWordWrap(true);
  label->setOpenExternalLinks(true);
  GetContentLayout()->addWidget(label);
  list->addItems(items);
  // A row outside the list, for instance -1, is not passed on to the list.
  if (currentRow >= 0 && currentRow < list->count())
    list->setCurrentRow(currentRow);
  GetContentLayout()->addWidget(list);
  // Activating an entry, by double click or Enter according to the platform, closes the dialog as
  // OK would.
  connect(list, &QListWidget::itemActivated, this, &cPromptListDialog::slotSelected);
  list->setFocus();
}

int cPromptListDialog::GetCurrentRow() const
{
  return list->currentRow();
}

void cPromptListDialog::slotSelected()
{
  Ok();
}

cOptionsDialog::cOptionsDialog(QWidget* parent, const QString& title, const QString& groupTitle,
                               const QStringList& options, int checkedOption)
    : cDialog(parent, title)
{
  if (!options.isEmpty()) {
    optionGroup = DialogItems::MakeOptionGroup(groupTitle, options, checkedOption);
    GetContentLayout()->addWidget(optionGroup);
  }
}

// Extra widgets are placed below the options. If they are bound controls, the dialog finds them in
// its walk and accepts or restores them with the rest.
void cOptionsDialog::AddWidget(QWidget* widget)
{
  GetContentLayout()->addWidget(widget);
}

int cOptionsDialog::GetOption() const
{
  return optionGroup ? optionGroup->GetValue(true) : 0;
}

cButtonsOptionDialog::cButtonsOptionDialog(QWidget* parent, const QString& title, const QString& text,
                                           const QStringList& buttons)
    : cDialog(parent, title, DialogNoButtons), buttonCount(buttons.size())
{
  GetContentLayout()->addWidget(new QLabel(text));
  auto* row = new QHBoxLayout;
  for (int i = 0; i < buttons.size(); ++i) {
    auto* button = new QPushButton(buttons[i]);
    // Each button carries its position as a property, so one slot serves them all; Choose() reads
    // the property back from the sender.
    button->setProperty("option_value", i);
    connect(button, &QPushButton::clicked, this, &cButtonsOptionDialog::Choose);
    row->addWidget(button);
  }
  GetContentLayout()->addLayout(row);
}

bool cButtonsOptionDialog::Execute(const QPoint& position)
{
  // With no buttons there would be nothing to choose and no way to accept, so the dialog is not
  // shown at all.
  if (buttonCount == 0)
    return false;
  return cDialog::Execute(position);
}

void cButtonsOptionDialog::Choose()
{
  // sender() is valid only during a signal, so this must not be called directly. The choice is
  // stored before accept() ends the dialog.
  choice = sender()->property("option_value").toInt();
  accept();
}

cCheckBoxDialog::cCheckBoxDialog(QWidget* parent, const QString& title, const QString& text,
                                 const QString& checkBoxText, bool checked)
    : cDialog(parent, title), checkBox(new cCheckBox(checked, checkBoxText))
{
  GetContentLayout()->addWidget(new QLabel(text));
  GetContentLayout()->addWidget(checkBox);
}

bool cCheckBoxDialog::IsChecked() const
{
  return checkBox->GetValue();
}

cSelect::cSelect(QWidget* parent, const QString& title) : cDialog(parent, title), tree(new cTreeWidget)
{
  tree->setColumnCount(1);
  tree->setHeaderLabels({QStringLiteral("Name")});
  tree->setRootIsDecorated(false);
  tree->setSortingEnabled(true);
  tree->sortByColumn(0, Qt::AscendingOrder);
  GetContentLayout()->addWidget(tree);
  connect(tree, &QTreeWidget::itemActivated, this, &cSelect::SelectItem);
}

QString cSelect::GetCurrentText() const
{
  const QTreeWidgetItem* item = tree->currentItem();
  return item ? item->text(0) : QString();
}

void cSelect::SelectItem()
{
  Ok();
}

void cSelect::showEvent(QShowEvent* event)
{
  // The current item may have been set before the window was shown; scrolling here brings it into
  // view.
  if (tree->currentItem())
    tree->scrollToItem(tree->currentItem());
  cDialog::showEvent(event);
}

// Gathers its content as HTML pieces. The list tag opened here is closed by Execute(), where the
// widgets are made as well.
cItemList::cItemList(const QString& title, const QString& header, const QString& footer)
    : cDialog(nullptr, title), header(QStringLiteral("<p>") + header + QStringLiteral("</p>")),
      list(QStringLiteral("<ul>")), footer(QStringLiteral("<p>") + footer + QStringLiteral("</p>"))
{
}

void cItemList::AddItem(const QString& text)
{
  // The text is placed between the tags as it is, so it may carry markup of its own.
  list += QStringLiteral("<li>") + text + QStringLiteral("</li>");
}

void cItemList::AddItems(const QStringList& texts)
{
  for (const QString& text : texts)
    AddItem(text);
}

// Add all items before this call: it closes the list and builds the labels from the finished text.
// Since the tag and widgets are added on each call, an object serves for one run.
bool cItemList::Execute(const QPoint& position)
{
  list += QStringLiteral("</ul>");
  QVBoxLayout* content = GetContentLayout();
  content->addWidget(new QLabel(header));
  auto* items = new QLabel(list);
  items->setTextInteractionFlags(Qt::TextSelectableByMouse);
  items->setAlignment(Qt::AlignLeft);
  auto* scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidget(items);
  scroll->setAlignment(Qt::AlignCenter);
  // The stretch gives all spare height to the list, so header and footer keep their size and a
  // long list scrolls.
  content->addWidget(scroll, 1);
  content->addWidget(new QLabel(footer));
  return cDialog::Execute(position);
}

// ---------------------------------------------------------------------------
// Progress dialogs

cProgressBarDialog::cProgressBarDialog(QWidget* parent, const QString& title, const QString& message,
                                       int totalSteps)
    : cDialog(parent, title, DialogModeless), message(new QLabel(message)), bar(new QProgressBar),
      cancel(new QPushButton(QLatin1Char(' ') + TR("Cancel") + QLatin1Char(' ')))
{
  QVBoxLayout* content = GetContentLayout();
  // The constructor's parameter hides the member; the label is reached through this.
  this->message->setAlignment(Qt::AlignCenter);
  content->addWidget(this->message);
  bar->setRange(0, totalSteps);
  bar->setValue(0);
  content->addWidget(bar);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(cancel);
  row->addStretch(1);
  content->addLayout(row);
  // No close button: only Cancel stops the work.
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
  connect(cancel, &QPushButton::clicked, this, [this]() {
    // The flag must be set before reject(), which ignores every call until then. Listeners get
    // DownloadCanceled while the dialog is still open.
    canceled = true;
    emit DownloadCanceled();
    reject();
  });
}

void cProgressBarDialog::ProgressStep(int value, const QString& status)
{
  // The value is a step and not a position: steps of 30 and 20 out of 100 leave the bar at 50.
  bar->setValue(bar->value() + value);
  message->setText(status);
}

// Escape also arrives here and is swallowed, so the window cannot disappear while the work goes
// on.
void cProgressBarDialog::reject()
{
  if (canceled)
    cDialog::reject();
}

cProgressDialog::cProgressDialog(const QString& title) : cDialog(nullptr, title)
{
}

// The label is made on first use, as is the bar in SetProgress(). Whichever is needed first
// therefore stands on top.
void cProgressDialog::SetText(const QString& text)
{
  if (!this->text) {
    this->text = new QLabel;
    this->text->setWordWrap(true);
    this->text->setOpenExternalLinks(true);
    this->text->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    GetContentLayout()->addWidget(this->text);
  }
  this->text->setText(text);
}

void cProgressDialog::SetProgress(int value)
{
  if (!bar) {
    bar = new QProgressBar;
    GetContentLayout()->addWidget(bar);
  }
  bar->setValue(value);
}

void cProgressDialog::RemoveProgressBar()
{
  delete bar;
  // Cleared so that a later SetProgress() builds a new bar instead of using the deleted one.
  bar = nullptr;
}

void cProgressDialog::UpdateProgressStatus(int Progress, int Total)
{
  if (Progress == -1 || Total == 0 || Total == -1)
    return;
  SetProgress(Progress / Total);
}

// Turns the progress window into an error message: the bar goes, the text replaces the status, and
// OK takes the place of Cancel. Either button may be absent, depending on the dialog's flags.
void cProgressDialog::ShowError(const QString& Msg)
{
  RemoveProgressBar();
  SetText(Msg);
  if (GetCancelButton())
    GetCancelButton()->hide();
  if (GetOkButton())
    GetOkButton()->show();
}

cLoadingDialog::cLoadingDialog(QWidget* parent, const QString& text) : cDialog(parent, QStringLiteral("Loading..."), DialogNoOk)
{
  auto* busy = new QProgressBar;
  // An empty range makes Qt show a bar that moves without end, for work whose length is unknown.
  busy->setRange(0, 0);
  GetContentLayout()->addWidget(busy);
  GetContentLayout()->addWidget(new QLabel(text));
}

// ---------------------------------------------------------------------------
// cHtmlEditor

cHtmlEditor::cHtmlEditor(QWidget* parent, const QString& title, const QString& text, bool withHeadline, int flags)
    : cDialog(parent, title, flags), preview(new cTextBrowser), edit(new QTextEdit),
      embedded((flags & DialogNoButtons) != 0)
{
  // Splits the description into its languages. No sections means plain text: the editor then has
  // no language box, and openingText rather than openingSections serves for the comparison in
  // IsModified().
  sections = SplitLanguageSections(text);
  if (sections.empty())
    openingText = text;
  openingSections = sections;
  QStringList languages;
  for (const auto& section : sections)
    languages << section.first;
  // English and the language of the user interface are offered even if the text has no section for
  // them, so a translation can be started. A section comes into being when its language is
  // selected.
  for (const QString& language : {QStringLiteral("en"), GetUiLanguage()})
    if (!languages.contains(language))
      languages << language;
  // Starts with the user's own language if the text has it, otherwise with the first one listed.
  currentLanguage = sections.count(GetUiLanguage()) ? GetUiLanguage() : languages.first();

  QVBoxLayout* content = GetContentLayout();
  if (withHeadline) {
    auto* row = new QHBoxLayout;
    headline = new QLabel;
    row->addWidget(new QLabel(TR("Headline: ")));
    row->addWidget(headline, 1);
    content->addLayout(row);
  }
  auto* splitter = new cSplitter(Qt::Vertical, nullptr, QStringLiteral("Dialog.HtmlEditor.Splitter"));
  preview->setReadOnly(true);
  // Links never lead the preview away from the description; the slot opens them.
  preview->setOpenLinks(false);
  preview->setPlaceholderText(TR("<Here you will see a preview of your description.>"));
  edit->setAcceptRichText(false);
  edit->setPlaceholderText(TR("<Enter your html description here.>"));
  splitter->addWidget(preview);
  splitter->addWidget(edit);
  content->addWidget(splitter, 1);
  connect(preview, &QTextBrowser::anchorClicked, this, &cHtmlEditor::SlotAnchorClicked);

  const bool withLanguages = !sections.empty();
  edit->setPlainText(withLanguages ? sections[currentLanguage] : text);
  // Called by hand because the signal is not connected yet; it fills the preview and the headline
  // for the opening text.
  SlotTextChanged();
  connect(edit, &QTextEdit::textChanged, this, &cHtmlEditor::SlotTextChanged);
  if (withLanguages) {
    auto* row = new QHBoxLayout;
    languageBox = new QComboBox;
    for (const QString& language : languages)
      languageBox->addItem(language + QStringLiteral(" (%1)").arg(QLocale::languageToString(QLocale(language).language())));
    // Set before the signal is connected, so choosing the first language does not run the switch
    // in SlotLanguageChanged().
    languageBox->setCurrentIndex(languages.indexOf(currentLanguage));
    row->addWidget(new QLabel(TR("Language")));
    row->addWidget(languageBox, 1);
    content->addLayout(row);
    connect(languageBox, &QComboBox::currentTextChanged, this, &cHtmlEditor::SlotLanguageChanged);
  }
  // The buttons start disabled, as there is nothing to undo yet, and then follow the editor's
  // signals. An embedded editor gets none, since AddButton() would create a button box for it.
  if (!embedded) {
    QPushButton* undo = AddButton(TR("&Undo"), QDialogButtonBox::ActionRole);
    QPushButton* redo = AddButton(TR("&Redo"), QDialogButtonBox::ActionRole);
    undo->setEnabled(false);
    redo->setEnabled(false);
    connect(undo, &QPushButton::clicked, edit, &QTextEdit::undo);
    connect(redo, &QPushButton::clicked, edit, &QTextEdit::redo);
    connect(edit, &QTextEdit::undoAvailable, undo, &QPushButton::setEnabled);
    connect(edit, &QTextEdit::redoAvailable, redo, &QPushButton::setEnabled);
  }
  edit->setFocus();
  SetDialogName(QStringLiteral("HtmlEditor"), QSize(768, 576));
}

void cHtmlEditor::SetSearchPath(const QString& directory)
{
  preview->setSearchPaths({directory});
}

void cHtmlEditor::StoreSection()
{
  if (languageBox)
    sections[currentLanguage] = edit->toPlainText();
}

// Brings the section on screen into the map before joining, because the map otherwise holds the
// text from the last change of language. That is why this reading method is not const.
QString cHtmlEditor::GetText()
{
  if (!languageBox)
    return edit->toPlainText();
  StoreSection();
  return JoinLanguageSections(sections);
}

bool cHtmlEditor::IsModified()
{
  if (!languageBox)
    return edit->toPlainText() != openingText;
  StoreSection();
  // A section that was only looked at and left empty is no change.
  const auto filled = [](const std::map<QString, QString>& all) {
    std::map<QString, QString> kept;
    for (const auto& section : all)
      if (!section.second.isEmpty())
        kept.insert(section);
    return kept;
  };
  return filled(sections) != filled(openingSections);
}

void cHtmlEditor::SlotTextChanged()
{
  const QString text = edit->toPlainText();
  if (headline)
    headline->setText(GetFirstPlainTextLine(text));
  preview->setHtml(text);
}

// The text on screen belongs to the language being left, so it is stored before currentLanguage
// changes; the other order would write it over the new section. "en (English)" gives the code
// "en".
void cHtmlEditor::SlotLanguageChanged(const QString& item)
{
  StoreSection();
  // The code is all before " (", whatever its length.
  const int end = item.indexOf(QStringLiteral(" ("));
  currentLanguage = end >= 0 ? item.left(end) : item;
  // A language without a section gets an empty one here. setPlainText() also clears the undo
  // history, so undo cannot bring back text of another language.
  edit->setPlainText(sections[currentLanguage]);
}

void cHtmlEditor::SlotAnchorClicked(const QUrl& Url)
{
  QDesktopServices::openUrl(Url);
}

void cHtmlEditor::reject()
{
  // An embedded editor does not close itself. It only sends the signal and leaves the decision to
  // its surroundings, without asking about changes.
  if (embedded) {
    emit rejected();
    return;
  }
  if (IsModified() && ShowMessage(mkWarning | mbYes | mbNo, TR("Discard changes?")) != mbYes)
    return;
  cDialog::reject();
}

// ---------------------------------------------------------------------------
// Colour and fill dialogs

namespace ColorDialogs {
// One marker for the whole program, so at most one swatch is marked across all dialogs. Being a
// QPointer it does not keep a swatch alive.
QPointer<cColorSample>& MarkedSample()
{
  static QPointer<cColorSample> marked;
  return marked;
}

// Hue, saturation and value of a colour; a grey has hue 0.
void ToHsv(QRgb rgb, int& h, int& s, int& v)
{
  // Qt gives a grey the hue -1, which neither the pickers nor the hue box can hold; hence the
  // correction to 0.
  QColor::fromRgb(rgb).getHsv(&h, &s, &v);
  if (h < 0)
    h = 0;
}
}  // namespace ColorDialogs

// With entries the swatch reads its colours from the caller's array on each repaint, without them
// from the program's palette. The array is not copied, so it must outlive the swatch, and a change
// in it shows after an update().
cColorSample::cColorSample(int index, int fillStyle, int palette, const QRgb* entries)
    : paletteNumber(palette), index(quint8(index)), fillStyle(quint8(fillStyle)), entries(entries)
{
  setFixedSize(26, 26);
  setCheckable(true);
  setAutoExclusive(true);
  connect(this, &QPushButton::clicked, this, &cColorSample::slotSelection);
}

cColorSample::~cColorSample()
{
  if (ColorDialogs::MarkedSample() == this)
    ColorDialogs::MarkedSample() = nullptr;
}

cColorSample* cColorSample::Marked()
{
  return ColorDialogs::MarkedSample();
}

QColor cColorSample::SampleColor(int entry) const
{
  return entries ? QColor::fromRgba(entries[entry]) : PaletteColor(paletteNumber, entry, false);
}

void cColorSample::paintEvent(QPaintEvent* event)
{
  Q_UNUSED(event);
  QPainter painter(this);
  const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
  qDrawShadePanel(&painter, QRect(2, 2, 22, 22), palette(), true, frame);
  if (hasFocus() || Marked() == this) {
    QStyleOptionFocusRect option;
    option.initFrom(this);
    option.rect = QRect(0, 0, 26, 26);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
  }
  // The panel is 22 pixels wide at offset 2, and its frame is taken off on both sides. A frame of
  // 2 leaves a field of 18 by 18 at (4, 4).
  const QRect inner(2 + frame, 2 + frame, 22 - 2 * frame, 22 - 2 * frame);
  painter.fillRect(inner, SampleColor(0));
  // The entry's own colour; its alpha shows in the colour shower.
  QColor colour = SampleColor(index);
  colour.setAlpha(255);
  // Style 1 is a solid fill and style 0 an outline only; the others are patterns. In patterns and
  // outlines, entry 0, painted before, shows through as the background.
  if (fillStyle == 1) {
    painter.fillRect(inner, colour);
  } else {
    painter.setPen(colour);
    painter.setBrush(fillStyle == 0 ? QBrush() : QBrush(colour, MakeFillPattern(fillStyle, false, 1)));
    // With a pen, drawRect() draws one pixel beyond the rectangle's width and height, so one is
    // taken off.
    painter.drawRect(inner.adjusted(0, 0, -1, -1));
  }
}

void cColorSample::focusInEvent(QFocusEvent* event)
{
  QPushButton::focusInEvent(event);
  // update() only requests a repaint. The former swatch is painted after the marker has moved, and
  // so loses its frame although it is asked first.
  if (cColorSample* previous = Marked())
    previous->update();
  ColorDialogs::MarkedSample() = this;
  emit CurrentChanged(index, fillStyle);
}

void cColorSample::mouseDoubleClickEvent(QMouseEvent* event)
{
  QPushButton::mouseDoubleClickEvent(event);
  emit DoubleClicked(index, fillStyle);
}

void cColorSample::slotSelection()
{
  emit SelectionChanged(index, fillStyle);
}

// Keeps two positions: focused follows the keyboard or mouse focus, clicked changes only with a
// real click. cColorDialog edits the colour of the first and stores the second as the new index.
cColorArray::cColorArray(QWidget* parent, const QRgb* entries, int count, int palette, int initialIndex)
    : QWidget(parent), focused(initialIndex), clicked(initialIndex)
{
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(0);
  for (int i = 0; i < count; ++i) {
    auto* sample = new cColorSample(i, 1, palette, entries);
    // Eight swatches to a row: entry 10 stands in row 1, column 2.
    grid->addWidget(sample, i / 8, i % 8);
    connect(sample, &cColorSample::CurrentChanged, this, &cColorArray::CurrentChanged);
    connect(sample, &cColorSample::SelectionChanged, this, &cColorArray::SelectionChanged);
    samples << sample;
  }
  // value() gives null for an index outside the list, so no swatch gets the focus then.
  if (cColorSample* initial = samples.value(initialIndex))
    initial->setFocus();
}

void cColorArray::CurrentChanged(int Index)
{
  focused = Index;
  emit Current(Index);
}

void cColorArray::SelectionChanged(int Index)
{
  clicked = Index;
  emit Selected(Index);
}

cColorPicker::cColorPicker(QWidget* parent) : QFrame(parent), pixmap(200, 200)
{
  setFrameStyle(QFrame::Panel | QFrame::Sunken);
  setFixedSize(200 + 2 * frameWidth(), 200 + 2 * frameWidth());
  QImage image(200, 200, QImage::Format_RGB32);
  // The field is painted once and kept. Hue runs from 0 at the left to 359 at the right,
  // saturation from 255 at the top to 0 at the bottom, all at a fixed brightness of 200.
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x)
      image.setPixel(x, y, QColor::fromHsv(x * 359 / 199, 255 - y * 255 / 199, 200).rgb());
  pixmap = QPixmap::fromImage(image);
}

// The reverse of PickAt(): hue 359 gives x 199, saturation 255 gives y 0, each within the frame. A
// change of scale must be made in both and in the picture.
QPoint cColorPicker::GetCrossPoint() const
{
  const QRect contents = contentsRect();
  return QPoint(contents.left() + hue * 199 / 359, contents.top() + (255 - saturation) * 199 / 255);
}

void cColorPicker::setCol(int h, int s, QRgb rgb, bool exact)
{
  // Dragging with the button held also reports points outside the widget; limiting them keeps the
  // cross at the edge.
  hue = qBound(0, h, 359);
  saturation = qBound(0, s, 255);
  update();
  emit newCol(hue, saturation, rgb, exact);
}

void cColorPicker::PickAt(const QPoint& point)
{
  const QPoint p = point - contentsRect().topLeft();
  setCol(p.x() * 359 / 199, 255 - p.y() * 255 / 199);
}

void cColorPicker::mousePressEvent(QMouseEvent* event)
{
  PickAt(event->pos());
}

void cColorPicker::mouseMoveEvent(QMouseEvent* event)
{
  PickAt(event->pos());
}

void cColorPicker::paintEvent(QPaintEvent* event)
{
  QFrame::paintEvent(event);
  QPainter painter(this);
  painter.drawPixmap(contentsRect().topLeft(), pixmap);
  const QPoint cross = GetCrossPoint();
  painter.fillRect(cross.x() - 9, cross.y(), 20, 2, Qt::black);
  painter.fillRect(cross.x(), cross.y() - 9, 2, 20, Qt::black);
}

cLuminancePicker::cLuminancePicker(QWidget* parent) : QWidget(parent)
{
  setFixedWidth(20);
}

int cLuminancePicker::GetMarkerY() const
{
  // Value 255 lies at y 4 and value 0 at height() - 5. With a height of 200 that is 4 + 255 * 191
  // / 255 = 195. mousePressEvent() computes the reverse.
  return 4 + (255 - value) * (height() - 9) / 255;
}

void cLuminancePicker::SetValue(int v)
{
  value = qBound(0, v, 255);
  strip = QPixmap();
  update();
  emit newHsv(hue, saturation, value, 0, false);
}

// Takes over hue and saturation but keeps its own value. The colour and the exact mark are passed
// through, so the shower can show the given RGB numbers without the rounding of a conversion from
// HSV.
void cLuminancePicker::setCol(int h, int s, QRgb rgb, bool exact)
{
  hue = h;
  saturation = s;
  strip = QPixmap();
  update();
  emit newHsv(hue, saturation, value, rgb, exact);
}

void cLuminancePicker::mousePressEvent(QMouseEvent* event)
{
  // Dividing by at least 1 guards against a widget too low to hold the strip. Clicks above or
  // below it give values out of range, which SetValue() limits.
  SetValue((4 - event->pos().y()) * 255 / std::max(1, height() - 9) + 255);
}

void cLuminancePicker::mouseMoveEvent(QMouseEvent* event)
{
  mousePressEvent(event);
}

void cLuminancePicker::paintEvent(QPaintEvent* event)
{
  Q_UNUSED(event);
  QPainter painter(this);
  const int stripWidth = width() - 5;
  const int top = 4;
  const int bottom = height() - 5;
  // The strip is built only after hue, saturation or value changed, which throws the old one away.
  // With no height to paint on, it stays empty.
  if (strip.isNull() && bottom > top) {
    QImage image(stripWidth, bottom - top + 1, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
      const QRgb line = QColor::fromHsv(hue, saturation, 255 - y * 255 / std::max(1, bottom - top)).rgb();
      for (int x = 0; x < stripWidth; ++x)
        image.setPixel(x, y, line);
    }
    strip = QPixmap::fromImage(image);
  }
  qDrawShadePanel(&painter, QRect(0, top - 1, stripWidth, bottom - top + 3), palette(), true);
  painter.drawPixmap(0, top, strip);
  const int y = GetMarkerY();
  painter.setPen(Qt::NoPen);
  painter.setBrush(palette().windowText());
  const QPoint triangle[] = {QPoint(width() - 5, y), QPoint(width(), y - 5), QPoint(width(), y + 5)};
  painter.drawPolygon(triangle, 3);
}

cColorShowLabel::cColorShowLabel(QWidget* parent) : QFrame(parent)
{
  setFrameStyle(QFrame::Panel | QFrame::Sunken);
}

void cColorShowLabel::SetColors(const QColor& newBackground, const QColor& newSample)
{
  background = newBackground;
  sample = newSample;
  update();
}

void cColorShowLabel::paintEvent(QPaintEvent* event)
{
  QFrame::paintEvent(event);
  QPainter painter(this);
  painter.fillRect(contentsRect(), background);
  painter.fillRect(contentsRect().adjusted(8, 8, -8, -8), sample);
}

cColorShower::cColorShower(QWidget* parent) : QWidget(parent), sample(new cColorShowLabel)
{
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(6, 6, 6, 6);
  grid->setSpacing(6);
  sample->setMinimumWidth(60);
  grid->addWidget(sample, 0, 0, 4, 1);
  // The order must match the enum that indexes boxes: hue, saturation and value first, then red,
  // green and blue, and alpha last.
  const char* const labels[] = {QT_TR_NOOP("&Hue:"), QT_TR_NOOP("&Sat:"), QT_TR_NOOP("&Val:"),
                                QT_TR_NOOP("&Red:"), QT_TR_NOOP("&Green:"), QT_TR_NOOP("&Blue:"),
                                QT_TR_NOOP("&Alpha channel:")};
  for (int i = 0; i < 7; ++i) {
    boxes[i] = new QSpinBox;
    boxes[i]->setRange(0, i == Hue ? 359 : 255);
    auto* label = new QLabel(TR(labels[i]));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setBuddy(boxes[i]);
    if (i == Alpha) {
      grid->addWidget(label, 3, 1, 1, 3);
      grid->addWidget(boxes[i], 3, 4);
    } else {
      // Two columns of three rows: green, number 4, comes into row 1 with its label in column 3
      // and its box in column 4. Alpha has a row of its own below.
      grid->addWidget(label, i % 3, i < 3 ? 1 : 3);
      grid->addWidget(boxes[i], i % 3, i < 3 ? 2 : 4);
    }
    // The first three boxes recompute RGB, the others, alpha included, recompute HSV.
    connect(boxes[i], qOverload<int>(&QSpinBox::valueChanged), this,
            i <= Value ? &cColorShower::hsvEd : &cColorShower::rgbEd);
  }
}

void cColorShower::SetQuietly(int which, int newValue)
{
  // Without this, setting a box from the program would run hsvEd() or rgbEd() and start another
  // round of conversions.
  const QSignalBlocker blocker(boxes[which]);
  boxes[which]->setValue(newValue);
}

void cColorShower::ShowSample()
{
  sample->SetColors(sample->palette().window().color(), QColor::fromRgba(current));
}

void cColorShower::SetBackground(const QColor& colour)
{
  QPalette look = sample->palette();
  // The background is kept in the label's palette, where ShowSample() reads it again for each new
  // colour.
  look.setColor(QPalette::Window, colour);
  sample->setPalette(look);
  ShowSample();
}

void cColorShower::SetAlpha(int alpha, bool enabled)
{
  SetQuietly(Alpha, alpha);
  boxes[Alpha]->setEnabled(enabled);
  current = qRgba(qRed(current), qGreen(current), qBlue(current), alpha);
  ShowSample();
}

void cColorShower::Tell()
{
  // newCol reaches the dialog, which sets both pickers, and they send the colour back to setHsv().
  // The guard makes setHsv() ignore that echo; otherwise it would overwrite the numbers the user
  // is just typing with converted ones.
  guard = true;
  emit newCol(current);
  guard = false;
}

void cColorShower::setHsv(int h, int s, int v, QRgb rgb, bool exact)
{
  if (guard)
    return;
  hue = h;
  saturation = s;
  value = v;
  // The alpha comes from its box, as the pickers know nothing of it. SetAlpha() must therefore be
  // called before a new colour is sent through the pickers.
  current = QColor::fromHsv(h, s, v, boxes[Alpha]->value()).rgba();
  SetQuietly(Hue, h);
  SetQuietly(Saturation, s);
  SetQuietly(Value, v);
  // For a colour taken from the palette the boxes show its own RGB numbers, since a trip through
  // HSV can change them slightly.
  const QRgb shown = exact ? rgb : current;
  SetQuietly(Red, qRed(shown));
  SetQuietly(Green, qGreen(shown));
  SetQuietly(Blue, qBlue(shown));
  ShowSample();
}

void cColorShower::hsvEd()
{
  hue = boxes[Hue]->value();
  saturation = boxes[Saturation]->value();
  value = boxes[Value]->value();
  current = QColor::fromHsv(hue, saturation, value, boxes[Alpha]->value()).rgba();
  SetQuietly(Red, qRed(current));
  SetQuietly(Green, qGreen(current));
  SetQuietly(Blue, qBlue(current));
  ShowSample();
  Tell();
}

void cColorShower::rgbEd()
{
  current = qRgba(boxes[Red]->value(), boxes[Green]->value(), boxes[Blue]->value(), boxes[Alpha]->value());
  ColorDialogs::ToHsv(current, hue, saturation, value);
  SetQuietly(Hue, hue);
  SetQuietly(Saturation, saturation);
  SetQuietly(Value, value);
  ShowSample();
  Tell();
}

cColorDialog::cColorDialog(QWidget* parent, quint8* index, int palette)
    : cDialog(parent, TR("Color")), index(index), paletteNumber(qBound(0, palette, 2))
{
  // A working copy: the swatches read it and edits go into it, so cancelling leaves the program's
  // palette as it was.
  std::copy(std::begin(DisplayPalettes[paletteNumber]), std::end(DisplayPalettes[paletteNumber]), entries);
  // The index may be null when only the palette is to be edited; the dialog then starts at entry 0
  // and never reports a new index.
  const int start = index ? *index : 0;
  array = new cColorArray(nullptr, entries, 64, paletteNumber, start);
  array->setToolTip(
    TR("Tip: Changing the color within the selected square \nchanges all layers that point to this place in the "
       "palette.\nClicking onto a different swatch will change the \nindex of this layer within the palette (no "
       "affect on other layers)."));
  picker = new cColorPicker;
  luminance = new cLuminancePicker;
  shower = new cColorShower;
  auto* row = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  left->addWidget(array);
  left->addStretch(1);
  row->addLayout(left);
  auto* right = new QVBoxLayout;
  auto* pickers = new QHBoxLayout;
  pickers->setContentsMargins(0, 3, 0, 3);
  pickers->addWidget(picker);
  pickers->addWidget(luminance);
  right->addLayout(pickers);
  right->addWidget(shower);
  row->addLayout(right);
  GetContentLayout()->addLayout(row);
  // A colour runs from the picker through the luminance strip to the shower. Numbers typed in the
  // shower go back through SetColor(QRgb), and a newly focused swatch enters through
  // SetColor(int).
  connect(picker, &cColorPicker::newCol, luminance, &cLuminancePicker::setCol);
  connect(luminance, &cLuminancePicker::newHsv, shower, &cColorShower::setHsv);
  connect(shower, &cColorShower::newCol, this, qOverload<QRgb>(&cColorDialog::SetColor));
  connect(array, &cColorArray::Current, this, qOverload<int>(&cColorDialog::SetColor));
  shower->SetAlpha(200, true);
  luminance->SetValue(200);
  if (index)
    SetColor(QRgb(entries[*index]));
  if (cColorSample* initial = array->GetSample(start))
    initial->setFocus();
}

void cColorDialog::SetColor(int Index)
{
  shower->SetBackground(QColor::fromRgba(entries[0]));
  // Alpha is set before the colour, because the shower takes it from the box when the colour
  // arrives. Entry 0 is the background, so its alpha cannot be edited.
  shower->SetAlpha(qAlpha(entries[Index]), Index != 0);
  SetColor(QRgb(entries[Index]));
  indexChanged = index && Index != *index;
}

void cColorDialog::SetColor(QRgb Rgb)
{
  int h = 0, s = 0, v = 0;
  ColorDialogs::ToHsv(Rgb, h, s, v);
  // The luminance goes first. Its signal still carries the old hue, and the picker's signal then
  // sends the complete colour with the exact RGB; in the other order the last signal would be the
  // converted one.
  luminance->SetValue(v);
  picker->setCol(h, s, Rgb, true);
}

void cColorDialog::SetColor()
{
  const int focused = array->GetFocused();
  const QRgb colour = shower->GetColor();
  entries[focused] = colour;
  // The upper half of the palette holds the highlight colours: entry 5 has its highlight at 69. It
  // is derived from the opaque colour, without the alpha chosen by the user.
  entries[focused + 64] = HighlightColor(colour | 0xFF000000u);
  array->update();
  for (int i = 0; i < 64; ++i)
    array->GetSample(i)->update();
  shower->SetBackground(QColor::fromRgba(entries[0]));
}

void cColorDialog::Ok()
{
  // Puts the colour on show into the working copy; it must happen before the copy is written to
  // the program's palette and saved.
  SetColor();
  std::copy(std::begin(entries), std::end(entries), DisplayPalettes[paletteNumber]);
  SavePalettes();
  // indexChanged is false whenever index is null, so the pointer is valid here.
  if (indexChanged)
    *index = quint8(array->GetClicked());
  cDialog::Ok();
}

// Offers 16 fill styles in the given colour if fill is set, otherwise 64 colours. The colour
// pointer is read in both cases and must not be null. There are no buttons: one click stores the
// choice and closes.
cFillDialog::cFillDialog(QWidget* parent, quint8* colour, int palette, quint8* fill)
    : QDialog(parent), colour(colour), fill(fill)
{
  setModal(true);
  setWindowTitle(fill ? TR("Fill") : TR("Color"));
  auto* grid = new QGridLayout(this);
  grid->setSpacing(2);
  const int columns = fill ? 4 : 8;
  const int count = fill ? 16 : 64;
  for (int i = 0; i < count; ++i) {
    auto* sample = fill ? new cColorSample(*colour, i, palette) : new cColorSample(i, 1, palette);
    grid->addWidget(sample, i / columns, i % columns);
    connect(sample, &cColorSample::SelectionChanged, this, &cFillDialog::NewSelection);
    samples << sample;
  }
  if (cColorSample* current = samples.value(fill ? *fill : *colour))
    current->setFocus();
  setFixedSize(sizeHint());
}

void cFillDialog::NewSelection(int c, int f)
{
  if (fill)
    *fill = quint8(f);
  else
    *colour = quint8(c);
  Ok();
}

void cFillDialog::Ok()
{
  accept();
}

// Without a variable the button uses a colour of its own, and Change() then passes null so that
// the dialog edits the palette only.
cColorButton::cColorButton(quint8* colour, int palette, quint8* fill, cColorButton* partner, bool displayOnly)
    : ownColour(fill ? 15 : 0), colour(colour ? colour : &ownColour), fill(fill), partner(partner),
      paletteNumber(palette), ownsColour(!colour)
{
  // Remembers the one value this button can change, the fill if there is one and the colour
  // otherwise, for Restore().
  initial = fill ? *fill : *this->colour;
  UpdateIcon();
  if (!displayOnly)
    connect(this, &QPushButton::clicked, this, &cColorButton::Change);
}

void cColorButton::UpdateIcon()
{
  emit updateIcons();
  const int size = iconSize().width();
  // A button without a fill variable shows its colour in style 1, solid.
  setIcon(QIcon(MakeLayerSwatch(size, *colour, fill ? *fill : 1, paletteNumber)));
}

void cColorButton::Change()
{
  if (fill) {
    cFillDialog dialog(this, colour, paletteNumber, fill);
    if (dialog.exec() == QDialog::Accepted)
      UpdateIcon();
    return;
  }
  cColorDialog dialog(this, ownsColour ? nullptr : colour, paletteNumber);
  if (dialog.Execute()) {
    UpdateIcon();
    // The partner is redrawn too, because a changed colour or palette entry can alter its icon as
    // well.
    if (partner)
      partner->UpdateIcon();
  }
}

// There is nothing left to store: the dialogs opened by Change() write straight into the variable.
void cColorButton::Accept(bool* ok, bool report)
{
  Q_UNUSED(ok);
  Q_UNUSED(report);
}

// Undoes the choice when the surrounding dialog is cancelled. It puts back only the colour or fill
// number; palette entries changed in the colour dialog were saved there and stay.
void cColorButton::Restore()
{
  *(fill ? fill : colour) = initial;
  UpdateIcon();
}

void cColorButton::Refresh()
{
  UpdateIcon();
}
