#include "commands/d_sourcesetup.h"

#include "commands/spicepicking.h"
#include "commands/d_simulate.h"
#include "editor/editorwindow.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/o_any.h"
#include "model/o_device.h"
#include "model/o_drawin.h"
#include "model/o_instan.h"
#include "model/o_part.h"
#include "model/o_sheet.h"
#include "texttools.h"

#include <QComboBox>
#include <QEvent>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPoint>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace SourceSetup {

constexpr int InstancePick = 116;
const char* const FormContext = "cSourceSetupDialog";

QString FormText(const char* text)
{
  return Translate(FormContext, text);
}

// Adds one grid row with a label and an edit box. Both are children of the page, which deletes
// them, so the returned pointer is only for access.
QLineEdit* AddField(QWidget* page, QGridLayout* grid, int row, const char* label, const char* name,
                    const char* initial)
{
  grid->addWidget(new QLabel(FormText(label), page), row, 0);
  auto* edit = new QLineEdit(QString::fromLatin1(initial), page);
  edit->setObjectName(QLatin1String(name));
  grid->addWidget(edit, row, 1);
  return edit;
}

// Empty pieces are dropped so that repeated blanks do not shift the word positions: "DC  5" still
// gives two words.
QStringList Words(const QString& text)
{
  return text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// The word after the first one equal to key, ignoring case; empty when there is none.
QString WordAfter(const QStringList& words, const char* key)
{
  for (int i = 0; i < words.size(); ++i)
    if (words[i].compare(QLatin1String(key), Qt::CaseInsensitive) == 0)
      return i + 1 < words.size() ? words[i + 1] : QString();
  return QString();
}

// The first match decides. In "AC 1 DC" the key DC is the last word, so the answer is false, and
// the caller can keep the field's text instead of blanking it.
bool HasWordAfter(const QStringList& words, const char* key)
{
  for (int i = 0; i < words.size(); ++i)
    if (words[i].compare(QLatin1String(key), Qt::CaseInsensitive) == 0)
      return i + 1 < words.size();
  return false;
}

// A field counts as a number when its plain form is one single-precision number.
bool ToNumber(const QString& text, float& number)
{
  const QString plain = NormalizeSpiceValue(text);
  bool ok = false;
  // The C locale keeps the dot as decimal separator whatever language the user has set.
  number = QLocale::c().toFloat(plain, &ok);
  return ok;
}

// One check for one field. The member pointer lets a constant table name the fields without a form
// at hand; SetValues applies it to its own form.
struct tFieldRule
{
  QLineEdit* Ui::cSourceSetupDialog::*field;
  // Index of the transient function for which the rule counts; -1 means for every choice.
  int page;
  bool atLeastZero;
  // Blanks around the text are removed before the check. BuildValueText trims the same field, so
  // the text that was checked is the one written.
  bool trimmed;
  const char* message;
};

// Checked from top to bottom, and the first failing field gives the message. Pages 1, 2 and 3 are
// sine, exponential and pulse. With atLeastZero set, 0 passes and -1 is refused.
const tFieldRule FieldRules[] = {
  {&Ui::cSourceSetupDialog::dcValue, -1, false, false, "DC value must be a number."},
  {&Ui::cSourceSetupDialog::acValue, -1, false, false, "AC value must be a number."},
  {&Ui::cSourceSetupDialog::offset, 1, false, false, "Offset value must be a number"},
  {&Ui::cSourceSetupDialog::amplitude, 1, true, false, "Amplitude must be a positive number or zero."},
  {&Ui::cSourceSetupDialog::frequency, 1, true, false, "Frequency must be a positive number or zero"},
  {&Ui::cSourceSetupDialog::delay, 1, true, true, "Delay must be a positive number or zero"},
  {&Ui::cSourceSetupDialog::theta, 1, false, false, "Theta value must be a number."},
  {&Ui::cSourceSetupDialog::val1, 2, false, false, "Initial value must be a number."},
  {&Ui::cSourceSetupDialog::val2, 2, false, false, "Pulsed value must be a number."},
  {&Ui::cSourceSetupDialog::td1, 2, false, false, "Rise delay time must be a number."},
  {&Ui::cSourceSetupDialog::tau1, 2, false, false, "Rise time constant must be a number."},
  {&Ui::cSourceSetupDialog::td2, 2, false, false, "Fall delay time must be a number."},
  {&Ui::cSourceSetupDialog::tau2, 2, false, false, "Fall time constant must be a number."},
  {&Ui::cSourceSetupDialog::pulseVal1, 3, false, false, "Initial value must be a number."},
  {&Ui::cSourceSetupDialog::pulseVal2, 3, false, false, "Pulsed value must be a number."},
  {&Ui::cSourceSetupDialog::pulseDelay, 3, true, false, "Delay time must be a positive number."},
  {&Ui::cSourceSetupDialog::pulseRise, 3, true, false, "Rise time must be a positive number."},
  {&Ui::cSourceSetupDialog::pulseFall, 3, true, false, "Fall time must be a positive number."},
  {&Ui::cSourceSetupDialog::pulseWidth, 3, true, false, "Pulse width must be a positive number."},
  {&Ui::cSourceSetupDialog::pulsePeriod, 3, true, false, "Pulse period must be a positive number."},
};

} // namespace SourceSetup

// ---------------------------------------------------------------------------------
// The command.

cCmdSourceSetup::cCmdSourceSetup()
{
}

cCmdSourceSetup::~cCmdSourceSetup()
{
  // The QPointer turns null when the parent window has already deleted the dialog, and deleting
  // null does nothing.
  delete dialog.data();
}

cCommand::eCommandState cCmdSourceSetup::Start()
{
  drawing = GetDrawing();
  // Kept for both undo steps this command can open: the one for the prefix and the one for the
  // value.
  undoDescription = GetCommandLine(QString());
  SetPrompt(TR("Select a SPICE-compatible voltage or current source."));
  return csContinue;
}

cCommand::eCommandState cCmdSourceSetup::Click(int32_t x, int32_t y, uint32_t flags)
{
  Q_UNUSED(flags);
  oAny* pending = nullptr;
  oAny* picked = PickObject(x, y, cLayerSet(), cLayerSet(), 0, SourceSetup::InstancePick, false, &pending);
  // A click that picks nothing leaves the command waiting for the next one.
  if (!picked)
    return csContinue;
  return CheckSource(picked->ToInstance());
}

cCommand::eCommandState cCmdSourceSetup::WordParameter(const QString& text)
{
  eCommandState state = csError;
  // The state filled in here counts only when no instance comes back; otherwise CheckSource
  // decides.
  oInstance* placed = SpicePicking::FindNamedInstance(*this, text, state);
  return placed ? CheckSource(placed) : state;
}

cCommand::eCommandState cCmdSourceSetup::CheckSource(oInstance* picked)
{
  // An object that is not an instance arrives here as null. The command stays active, so the user
  // can click again, while the later refusals end in csError.
  if (!picked) {
    ShowError(TR("You must select a part instance to use this feature"));
    return csContinue;
  }
  instance = picked;
  part = instance->GetPart();
  if (!part || !drawing)
    return csError;
  const oDeviceSet* set = part->GetDeviceSet();
  // A part with its own pin mapping, or with a device set that is mapped completely, skips the
  // preparation. For others the prefix is ensured and checked inside an undo step.
  if (!part->HasOwnSpicePinMapping() && !(set && set->HasCompleteSpiceMapping())) {
    drawing->BeginUndoStep(undoDescription);
    const bool valid = part->EnsureSpicePrefix(false) && part->CheckSpicePrefix();
    // Closed before the result is looked at, so that a failed check does not leave the step open.
    drawing->EndUndoStep();
    if (!valid)
      return csError;
  }
  const QString prefix = part->GetSpicePrefix();
  // The comparison is exact: a longer prefix or a lower-case letter is refused.
  if (prefix != QLatin1String("V") && prefix != QLatin1String("I")) {
    ShowError(TR("You must select a part with SPICEPREFIX attribute value of V or I to use this feature. Use "
                 "MAKESPICE to make changes"));
    return csError;
  }
  // A dialog left from an earlier pick is removed before its pointer is overwritten.
  delete dialog.data();
  QWidget* parent = editorWindow ? static_cast<QWidget*>(editorWindow) : nullptr;
  dialog = new cCmdSourceSetupDialog(this, parent, part);
  // Must come before Execute, as it connects the button and the list and fills the fields.
  dialog->Init();
  // SetValues closes the dialog with 1 and Escape closes it with 0; a zero result gives csError.
  return dialog->Execute(QPoint(-1, -1)) ? csFinished : csError;
}

void cCmdSourceSetup::ApplyValue(oPart* target, const QString& text)
{
  if (!target || !drawing)
    return;
  drawing->BeginUndoStep(undoDescription);
  target->ChangeValue(text);
  drawing->EndUndoStep();
}

// ---------------------------------------------------------------------------------
// The form.

void Ui::cSourceSetupDialog::setupUi(QWidget* form)
{
  using SourceSetup::AddField;
  using SourceSetup::FormText;
  form->resize(429, 500);
  form->setMinimumSize(429, 500);
  verticalLayout = new QVBoxLayout(form);

  groupBox = new QGroupBox(FormText("Analog Source Setup"), form);
  QFont font = groupBox->font();
  font.setPointSize(14);
  groupBox->setFont(font);
  gridLayout = new QGridLayout(groupBox);
  // The initial texts of the fields on the form are all numbers that pass FieldRules, so an
  // untouched form can be accepted.
  dcValue = AddField(groupBox, gridLayout, 0, "DC Value", "dcValue", "0");
  acValue = AddField(groupBox, gridLayout, 1, "AC Value", "acValue", "0");
  gridLayout->addWidget(new QLabel(FormText("Transient Function"), groupBox), 2, 0);
  tranFunctionDrop = new QComboBox(groupBox);
  tranFunctionDrop->setObjectName(QStringLiteral("tranFunctionDrop"));
  tranFunctionDrop->addItems(
    {FormText("None"), FormText("Sinusoidal"), FormText("Exponential"), FormText("Pulse")});
  gridLayout->addWidget(tranFunctionDrop, 2, 1);
  verticalLayout->addWidget(groupBox);

  functionParamsStacked = new QStackedWidget(form);
  functionParamsStacked->setObjectName(QStringLiteral("functionParamsStacked"));
  functionParamsStacked->setMinimumSize(371, 233);
  // addWidget gives the page the next free index, so the order of the calls below decides the
  // numbering.
  const auto page = [this](const char* name) {
    auto* widget = new QWidget(functionParamsStacked);
    widget->setObjectName(QLatin1String(name));
    functionParamsStacked->addWidget(widget);
    return widget;
  };
  // Same order as the list entries: 0 blank, 1 sine, 2 exponential, 3 pulse.
  // HandleSelectionChanged passes the list index on unchanged, so a new function needs its page at
  // the same position.
  blankStackPage = page("blankStackPage");
  sineStackPage = page("sineStackPage");
  expStackPage = page("expStackPage");
  pulseStackPage = page("pulseStackPage");

  auto* sine = new QGridLayout(sineStackPage);
  offset = AddField(sineStackPage, sine, 0, "Offset", "offset", "0");
  amplitude = AddField(sineStackPage, sine, 1, "Amplitude", "amplitude", "1");
  frequency = AddField(sineStackPage, sine, 2, "Frequency", "frequency", "1");
  delay = AddField(sineStackPage, sine, 3, "Delay", "delay", "0");
  theta = AddField(sineStackPage, sine, 4, "Theta", "theta", "0");

  auto* exp = new QGridLayout(expStackPage);
  val1 = AddField(expStackPage, exp, 0, "VAL1", "val1", "0");
  val2 = AddField(expStackPage, exp, 1, "VAL2", "val2", "0");
  td1 = AddField(expStackPage, exp, 2, "TD1", "td1", "0");
  tau1 = AddField(expStackPage, exp, 3, "TAU1", "tau1", "1");
  td2 = AddField(expStackPage, exp, 4, "TD2", "td2", "1");
  tau2 = AddField(expStackPage, exp, 5, "TAU2", "tau2", "1");

  auto* pulse = new QGridLayout(pulseStackPage);
  pulseVal1 = AddField(pulseStackPage, pulse, 0, "VAL1", "pulseVal1", "0");
  pulseVal2 = AddField(pulseStackPage, pulse, 1, "VAL2", "pulseVal2", "0");
  pulseDelay = AddField(pulseStackPage, pulse, 2, "Delay", "pulseDelay", "0");
  pulseRise = AddField(pulseStackPage, pulse, 3, "Rise", "pulseRise", "1");
  pulseFall = AddField(pulseStackPage, pulse, 4, "Fall", "pulseFall", "1");
  pulseWidth = AddField(pulseStackPage, pulse, 5, "Width", "pulseWidth", "1");
  pulsePeriod = AddField(pulseStackPage, pulse, 6, "Period", "pulsePeriod", "1");
  verticalLayout->addWidget(functionParamsStacked);

  hint = new QLabel(FormText("Multipliers (f,p,n,u,m,K,Meg,G,T) and units (V,A,H,F,Hz,s) may be used along with "
                             "scientific notation (e.g., 1e-10V or 2.4KHz)."),
                    form);
  hint->setWordWrap(true);
  verticalLayout->addWidget(hint);
  setValueBtn = new QPushButton(FormText("Set Value"), form);
  setValueBtn->setObjectName(QStringLiteral("setValueBtn"));
  verticalLayout->addWidget(setValueBtn);
}

// ---------------------------------------------------------------------------------
// The dialog.

cCmdSourceSetupDialog::cCmdSourceSetupDialog(cCmdSourceSetup* command, QWidget* parent, oPart* part)
  : cDialog(parent, SourceSetup::FormText("Source Setup"), DialogNoCancel | DialogNoOk, false),
    command(command),
    part(part)
{
  form.setupUi(this);
}

void cCmdSourceSetupDialog::Init()
{
  // Connected before the fields are filled, so that choosing a function in FillFromValue also
  // turns to its page.
  connect(form.tranFunctionDrop, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
          &cCmdSourceSetupDialog::HandleSelectionChanged);
  connect(form.setValueBtn, &QPushButton::released, this, &cCmdSourceSetupDialog::SetValues);
  // The dialog filters its own events, so eventFilter sees a key press before the dialog's normal
  // key handling does.
  installEventFilter(this);
  if (part)
    FillFromValue(part->GetValue());
}

void cCmdSourceSetupDialog::HandleSelectionChanged(int index)
{
  form.functionParamsStacked->setCurrentIndex(index);
}

// For "DC 5 AC 1 SIN(0 1 1K 0 0)" the DC field gets 5, the AC field gets 1, and the five arguments
// go to the sine page. What is not recognized keeps the text it had.
void cCmdSourceSetupDialog::FillFromValue(const QString& value)
{
  using SourceSetup::HasWordAfter;
  using SourceSetup::WordAfter;
  const QString text = value.trimmed();
  if (text.isEmpty())
    return;
  const QStringList words = SourceSetup::Words(text);
  const auto contains = [&text](const char* key) { return text.contains(QLatin1String(key), Qt::CaseInsensitive); };
  const bool hasDc = words.size() >= 2 && contains("DC ");
  const bool hasAc = words.size() >= 2 && contains("AC ");
  // The words are counted over the whole text, DC and AC parts included. This is only a first
  // test; the number of arguments is compared exactly further down.
  const bool hasFunction = (words.size() >= 6 && (contains("SIN(") || contains("EXP("))) ||
                           (words.size() >= 7 && contains("PULSE("));
  // The key must also stand as a word of its own with another word behind it, or the field is left
  // alone.
  if (hasDc && HasWordAfter(words, "DC"))
    form.dcValue->setText(WordAfter(words, "DC"));
  if (hasAc && HasWordAfter(words, "AC"))
    form.acValue->setText(WordAfter(words, "AC"));
  if (hasFunction) {
    int start = text.indexOf(QLatin1String("SIN"), 0, Qt::CaseInsensitive);
    if (start < 0)
      start = text.indexOf(QLatin1String("EXP"), 0, Qt::CaseInsensitive);
    if (start < 0)
      start = text.indexOf(QLatin1String("PULSE"), 0, Qt::CaseInsensitive);
    QString function = start < 0 ? QString() : text.mid(start);
    const int close = function.indexOf(QLatin1Char(')'));
    // Cut after the first closing parenthesis, so that text behind the function is ignored.
    // Without one the function becomes empty, no name matches below, and the page stays as it is.
    function = close < 0 ? QString() : function.left(close + 1);
    const int open = function.indexOf(QLatin1Char('('));
    const QString name = (open < 0 ? function : function.left(open)).trimmed();
    // Still begins with the opening parenthesis: "SIN(0 1 1K 0 0)" gives the name "SIN" and "(0 1
    // 1K 0 0)", from which both parentheses are then removed.
    QString arguments = open < 0 ? QString() : function.mid(open).trimmed();
    if (arguments.startsWith(QLatin1Char('(')))
      arguments = arguments.mid(1).trimmed();
    if (arguments.endsWith(QLatin1Char(')')))
      arguments.chop(1);
    const QStringList list = SourceSetup::Words(arguments.trimmed());
    // Reads the list by position without checking its length, so each caller first compares the
    // size with the number of fields it passes.
    const auto fill = [&list](std::initializer_list<QLineEdit*> edits) {
      int i = 0;
      for (QLineEdit* edit : edits)
        edit->setText(list[i++]);
    };
    // Name and number of arguments must both match. A SIN with three arguments changes neither the
    // page nor its fields.
    if (name.compare(QLatin1String("SIN"), Qt::CaseInsensitive) == 0 && list.size() == 5) {
      form.tranFunctionDrop->setCurrentIndex(1);
      fill({form.offset, form.amplitude, form.frequency, form.delay, form.theta});
    } else if (name.compare(QLatin1String("EXP"), Qt::CaseInsensitive) == 0 && list.size() == 6) {
      form.tranFunctionDrop->setCurrentIndex(2);
      fill({form.val1, form.val2, form.td1, form.tau1, form.td2, form.tau2});
    } else if (name.compare(QLatin1String("PULSE"), Qt::CaseInsensitive) == 0 && list.size() == 7) {
      form.tranFunctionDrop->setCurrentIndex(3);
      fill({form.pulseVal1, form.pulseVal2, form.pulseDelay, form.pulseRise, form.pulseFall, form.pulseWidth,
            form.pulsePeriod});
    }
  } else {
    form.tranFunctionDrop->setCurrentIndex(0);
  }
  // A text without any key, such as "5V", is taken whole as the DC value.
  if (!hasDc && !hasAc && !hasFunction)
    form.dcValue->setText(text);
}

// DC and AC are written in every case, and the function only when one is chosen. With the initial
// texts and the sine page this gives "DC 0 AC 0 SIN(0 1 1 0 0)". The argument order must match the
// fill calls in FillFromValue, which reads the text back.
QString cCmdSourceSetupDialog::BuildValueText() const
{
  QString text = QStringLiteral("DC ") + form.dcValue->text() + QStringLiteral(" AC ") + form.acValue->text();
  const auto join = [](const char* name, std::initializer_list<QString> parts) {
    return QStringLiteral(" ") + QLatin1String(name) + QStringLiteral("(") + QStringList(parts).join(QLatin1Char(' ')) +
           QStringLiteral(")");
  };
  switch (form.tranFunctionDrop->currentIndex()) {
  case 1:
    text += join("SIN", {form.offset->text(), form.amplitude->text(), form.frequency->text(),
                         form.delay->text().trimmed(), form.theta->text()});
    break;
  case 2:
    text += join("EXP", {form.val1->text(), form.val2->text(), form.td1->text(), form.tau1->text(),
                         form.td2->text(), form.tau2->text()});
    break;
  case 3:
    text += join("PULSE", {form.pulseVal1->text(), form.pulseVal2->text(), form.pulseDelay->text(),
                           form.pulseRise->text(), form.pulseFall->text(), form.pulseWidth->text(),
                           form.pulsePeriod->text()});
    break;
  default:
    break;
  }
  return text;
}

// Returns false after the first message and leaves the dialog open, with nothing applied.
bool cCmdSourceSetupDialog::SetValues()
{
  const int page = form.tranFunctionDrop->currentIndex();
  for (const SourceSetup::tFieldRule& rule : SourceSetup::FieldRules) {
    // Fields on pages that are not chosen are not checked, so a bad entry there does not block the
    // button.
    if (rule.page >= 0 && rule.page != page)
      continue;
    QString text = (form.*rule.field)->text();
    if (rule.trimmed)
      text = text.trimmed();
    // Used for the check only. The part gets the text as typed, so "2.4KHz" keeps its multiplier
    // and unit.
    float number = 0;
    if (!SourceSetup::ToNumber(text, number) || (rule.atLeastZero && number < 0)) {
      ShowError(SourceSetup::FormText(rule.message));
      return false;
    }
  }
  // Without a command the checked text goes nowhere, but the dialog still closes as accepted.
  if (command)
    command->ApplyValue(part, BuildValueText());
  done(1);
  return true;
}

bool cCmdSourceSetupDialog::eventFilter(QObject* object, QEvent* event)
{
  // Fields pass Return and Escape on to the dialog; neither may close it as accepted.
  if (object == this && event->type() == QEvent::KeyPress) {
    if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
      done(0);
    // Swallows every key press that reaches the dialog itself, Return included, so the default
    // handling cannot press a button or close it.
    return true;
  }
  return cDialog::eventFilter(object, event);
}
