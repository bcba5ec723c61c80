/*
 * NETBREAKOUT is prepared from words or from its dialog, both of which fill one set of options,
 * and then turns a click on an unconnected pin into a queued script. Start saves the drawing
 * values and shows the Pins layer, and the destructor puts back what the script does not. A click
 * finds the pin, builds the net name, measures it for the stub length and checks that the points
 * are free before anything is queued. The script's last command starts NETBREAKOUT anew with words
 * made from the options, so WordParameter must understand whatever FollowUpWords writes.
 */
#include "commands/d_netpinbreakout.h"

#include "commands/d_busbreakout.h"
#include "commands/d_label.h"
#include "commands/netstuff.h"
#include "editor/drawwindow.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/dflayers.h"
#include "model/layerset.h"
#include "model/namecheck.h"
#include "model/o_drawin.h"
#include "model/o_instan.h"
#include "model/o_pin.h"
#include "model/o_schema.h"
#include "model/o_sheet.h"
#include "model/o_text.h"
#include "texttools.h"

#include <QCheckBox>
#include <QFont>
#include <QFrame>
#include <QHBoxLayout>
#include <QLatin1Char>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <climits>
#include <utility>

namespace NetPinBreakoutDetail {

// The Pins layer, which shows where the pins' connection points are.
constexpr int PinsLayer = 93;
// Both bounds are allowed: 3 and 50 pass, 2 and 51 are refused. LengthMessage spells the same
// numbers out in its text, so they have to change together.
constexpr int MinimumLength = 3;
constexpr int MaximumLength = 50;
// Trailing numbers are measured with at least this many digits.
const QString MeasuredDigits = QStringLiteral("0000");

// Counts from the end and stops at the first character that is no digit: "NET09" gives 2, "A1B"
// gives 0, and a text of digits alone gives its full size.
int TrailingDigits(const QString& text)
{
  int count = 0;
  while (count < text.size() && text.at(text.size() - 1 - count).isDigit())
    ++count;
  return count;
}

// The test for empty text is needed because all_of is true for an empty range. Signs, spaces and
// decimal points fail, so "+5" and "5.0" are no lengths.
bool IsDigits(const QString& text)
{
  return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
}

// Shared by the LENGTH= word and the dialog, so that both refuse a length with the same text.
QString LengthMessage()
{
  return TR("Length of wire must be a whole number between 3 and 50");
}

void SetPointSize(QWidget* widget, int size)
{
  QFont font = widget->font();
  font.setPointSize(size);
  widget->setFont(font);
}

} // namespace NetPinBreakoutDetail

namespace NPB = NetPinBreakoutDetail;

// Only the digits are replaced and the text before them stays: "NET09" splits into "NET" and 9 and
// becomes "NET10". Digits inside the label do not count, so "A1B" comes back as it is.
QString IncrementLabelNumber(const QString& label)
{
  const int digits = NPB::TrailingDigits(label);
  if (digits == 0)
    return label;
  bool ok = false;
  const int number = label.right(digits).toInt(&ok);
  // INT_MAX is left alone as well, because adding one to it would overflow.
  if (!ok || number == INT_MAX)
    return label;
  return label.left(label.size() - digits) + QString::number(number + 1);
}

// With auto-increment "NET9" is measured as "NET0000", so NET9 and NET10 get the same text width.
// "NET1234" already has four digits and is measured as it stands, as is a label without a trailing
// number.
QString BreakoutMeasuredLabel(const QString& label, bool autoIncrement)
{
  const int digits = NPB::TrailingDigits(label);
  if (!autoIncrement || digits == 0 || digits >= NPB::MeasuredDigits.size())
    return label;
  return label.left(label.size() - digits) + NPB::MeasuredDigits;
}

// The length is written only on success, so the caller's value survives a refused text. The digits
// test comes first because toInt alone would also take a sign or surrounding spaces.
bool ParseBreakoutLength(const QString& text, int& length)
{
  if (!NPB::IsDigits(text))
    return false;
  bool ok = false;
  const int value = text.toInt(&ok);
  if (!ok || value < NPB::MinimumLength || value > NPB::MaximumLength)
    return false;
  length = value;
  return true;
}

// ---------------------------------------------------------------------------------
// The dialog

void cAnyPinDialog::SetupUi(QWidget* dialog, QVBoxLayout* layout)
{
  auto* column = new QVBoxLayout;
  radioPinNames = new QRadioButton(QLatin1String(PinBreakoutPinNames), dialog);
  radioPinNames->setObjectName(QStringLiteral("radioPinNames"));
  radioUnique = new QRadioButton(QLatin1String(PinBreakoutUnique), dialog);
  radioUnique->setObjectName(QStringLiteral("radioUnique"));
  radioCustom = new QRadioButton(TR("Custom Label"), dialog);
  radioCustom->setObjectName(QStringLiteral("radioCustom"));
  customValue = new QLineEdit(dialog);
  customValue->setObjectName(QStringLiteral("customValue"));
  customValue->setToolTip(TR("Include a number at end of custom label value if auto-increment is enabled"));
  autoIncCheckBox = new QCheckBox(TR("Auto-increment numeric suffix"), dialog);
  autoIncCheckBox->setObjectName(QStringLiteral("autoIncCheckBox"));
  autoIncCheckBox->setToolTip(TR("Auto-increment numeric suffix when placing multiple instances of net"));
  line = new QFrame(dialog);
  line->setObjectName(QStringLiteral("line"));
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  wireLenCheckBox = new QCheckBox(TR("Min. Wire Length (# Grid Units)         "), dialog);
  wireLenCheckBox->setObjectName(QStringLiteral("wireLenCheckBox"));
  numGrids = new QLineEdit(dialog);
  numGrids->setObjectName(QStringLiteral("numGrids"));
  numGrids->setMinimumWidth(20);
  numGrids->setToolTip(TR("Wire length will be the value entered here or the calculated text width for the label "
                          "format selected, whichever is larger"));

  column->addWidget(radioPinNames);
  column->addWidget(radioUnique);
  auto* custom = new QHBoxLayout;
  custom->addWidget(radioCustom);
  custom->addWidget(customValue, 1);
  column->addLayout(custom);
  auto* increment = new QHBoxLayout;
  increment->addStretch(1);
  increment->addWidget(autoIncCheckBox);
  column->addLayout(increment);
  column->addWidget(line);
  auto* length = new QHBoxLayout;
  length->addWidget(wireLenCheckBox);
  length->addWidget(numGrids, 1);
  column->addLayout(length);

  backPane = new QWidget(dialog);
  backPane->setObjectName(QStringLiteral("backPane"));
  NPB::SetPointSize(backPane, 13);
  auto* middle = new QHBoxLayout;
  middle->addLayout(column);
  middle->addWidget(backPane, 1);
  layout->addLayout(middle);
  layout->addStretch(1);

  auto* buttons = new QHBoxLayout;
  // Sets btn_ok and btn_cancel, which are null until then, so it must run before the loop and the
  // layout calls that use them.
  MakeBreakoutButtons(dialog, btn_ok, btn_cancel);
  for (QPushButton* button : {btn_ok, btn_cancel})
    NPB::SetPointSize(button, 13);
  buttons->addStretch(1);
  buttons->addWidget(btn_ok);
  buttons->addWidget(btn_cancel);
  layout->addLayout(buttons);
}

// Keeps the options pointer without owning it, so the options must outlive the dialog. They are
// written in OkBtn alone.
cCmdNetPinBreakoutDialog::cCmdNetPinBreakoutDialog(cDrawWindow* parent, tNetBreakoutOptions* options,
                                                   std::function<bool(const QString&)> checkLabel)
    : cDialog(parent, TR("Breakout Pins"), DialogNoButtons), options(options), checkLabel(std::move(checkLabel))
{
  form.SetupUi(this, GetContentLayout());
  // The length row's padded text needs more room than the usual width in larger fonts.
  resize(std::max(336, sizeHint().width()), 251);
  setMinimumSize(330, 250);
  // Qt makes push buttons in a dialog auto-default, which would let Cancel answer the Enter key
  // while it has the focus.
  form.btn_cancel->setAutoDefault(false);
  // Checked before the signals are connected, so RadioChanged does not run here. The label field
  // and the auto-increment box start enabled, which already fits a custom label.
  form.radioCustom->setChecked(true);
  form.customValue->setFocus();
  for (QRadioButton* radio : {form.radioPinNames, form.radioUnique, form.radioCustom})
    connect(radio, &QRadioButton::toggled, this, &cCmdNetPinBreakoutDialog::RadioChanged);
  connect(form.numGrids, &QLineEdit::textEdited, this, &cCmdNetPinBreakoutDialog::NumGridsChanged);
  connect(form.wireLenCheckBox, &QCheckBox::stateChanged, this, &cCmdNetPinBreakoutDialog::MinLengthCheckboxChanged);
  connect(form.btn_ok, &QPushButton::released, this, &cCmdNetPinBreakoutDialog::OkBtn);
  connect(form.btn_cancel, &QPushButton::released, this, &cCmdNetPinBreakoutDialog::CancelBtn);
}

// The signal comes from the button switched off as well as from the one switched on, so the slot
// reads the state of radioCustom instead of asking who sent it. Running twice for one change gives
// the same result.
void cCmdNetPinBreakoutDialog::RadioChanged()
{
  const bool custom = form.radioCustom->isChecked();
  if (custom) {
    form.customValue->setEnabled(true);
    form.customValue->setFocus();
  } else {
    form.customValue->clear();
    form.customValue->setEnabled(false);
  }
  // Auto-increment goes off with each change of format, also on the way back to the custom label,
  // and has to be ticked again.
  form.autoIncCheckBox->setChecked(false);
  form.autoIncCheckBox->setEnabled(custom);
}

// Typing a length ticks the box and emptying the field unticks it. The connection uses textEdited,
// which Qt emits for the user's typing only, so the clear() calls in this dialog do not come back
// here.
void cCmdNetPinBreakoutDialog::NumGridsChanged(const QString& text)
{
  form.wireLenCheckBox->setChecked(!text.trimmed().isEmpty());
}

// The counterpart of NumGridsChanged: unticking the box drops the number, so a length the user has
// switched off does not stay in the field.
void cCmdNetPinBreakoutDialog::MinLengthCheckboxChanged(int state)
{
  if (state == Qt::Unchecked)
    form.numGrids->clear();
}

// Each refusal returns without done(), which leaves the dialog open for a correction. The label is
// checked first, then its trailing digit, then the length.
void cCmdNetPinBreakoutDialog::OkBtn()
{
  const bool custom = form.radioCustom->isChecked();
  const QString label = form.customValue->text().trimmed();
  if (custom) {
    if (checkLabel && !checkLabel(label))
      return;
    // Auto-increment needs a number to raise: "NET1" passes, while "NET" and "1A" are refused.
    if (form.autoIncCheckBox->isChecked() && !(label.size() > 0 && label.back().isDigit())) {
      ShowError(TR("Custom label value must end with a whole number when auto-increment is enabled"));
      options->autoIncrement = false;
      return;
    }
    options->autoIncrement = form.autoIncCheckBox->isChecked();
  } else {
    options->autoIncrement = false;
  }
  const QString grids = form.numGrids->text().trimmed();
  if (form.wireLenCheckBox->isChecked()) {
    int length = 0;
    if (!ParseBreakoutLength(grids, length)) {
      ShowError(NPB::LengthMessage());
      options->minLengthOn = false;
      form.numGrids->clear();
      return;
    }
    options->minLength = length;
    options->minLengthOn = true;
  } else {
    options->minLengthOn = false;
    if (!grids.isEmpty())
      ShowError(TR("Either check the box to use min length or leave the min length field blank"));
  }
  // The format is stored last, so a label or length refused above leaves the previous format in
  // the options.
  if (custom)
    options->format = label;
  else
    options->format = QLatin1String(form.radioPinNames->isChecked() ? PinBreakoutPinNames : PinBreakoutUnique);
  done(1);
}

void cCmdNetPinBreakoutDialog::CancelBtn()
{
  done(0);
}

// ---------------------------------------------------------------------------------
// The command

cCmdNetPinBreakout::cCmdNetPinBreakout() = default;

// The dialog points at m_options and its check calls back into this command, so it goes first.
// Without a completed Start there are no saved values, and nothing may be restored.
cCmdNetPinBreakout::~cCmdNetPinBreakout()
{
  m_dialog.reset();
  if (!m_started)
    return;
  m_saved.RestoreOptimizing();
  oDrawing* drawing = GetDrawing();
  if (drawing && m_pinsLayerHidden) {
    cLayerInfo& table = drawing->GetSettings().GetLayerInfo();
    // Clears both display bits of the one layer and keeps its other flags. The table is only the
    // source, so UpdateLayersFromTable has to follow before the redraw shows the change.
    table.flags[NPB::PinsLayer] &= uint8_t(~(lfDisplay | lfDisplay2));
    drawing->UpdateLayersFromTable();
    if (drawWindow)
      drawWindow->Redraw(false);
  }
  // A queued script puts them back itself, after its step.
  if (!m_queued)
    m_saved.RestoreDrawing(drawing);
}

cCommand::eCommandState cCmdNetPinBreakout::Start()
{
  oDrawing* drawing = GetDrawing();
  oSheet* sheet = drawing && drawing->GetSchematic() ? drawing->GetCurrentSheet() : nullptr;
  if (!sheet)
    return Error(TR("This command can only be used in schematic!"));
  m_netEnd = std::make_unique<cNetEnd>(sheet);
  m_grid = ComputeGridStep(drawing->GetGrid());
  m_xref = drawing->GetSettings().xref;
  m_saved.SaveAndSet(drawing);
  // Set only after SaveAndSet, because the destructor takes this flag as proof that m_saved holds
  // real values.
  m_started = true;
  if (drawing->FindLayer(NPB::PinsLayer)) {
    // The state must be read before ShowLayers turns the layer on; afterwards it would count as
    // shown and the destructor would leave it on.
    m_pinsLayerHidden = !drawing->GetSettings().GetLayerInfo().IsShown(NPB::PinsLayer);
    if (drawWindow)
      drawWindow->ShowLayers(cLayerSet(NPB::PinsLayer));
  }
  SetPrompt(TR("Left-click to select pins to breakout."));
  return csContinue;
}

// Serves both the words and the dialog. The name rules are tested first, then whether a net end of
// that name combines with the command's own, which exists only after Start. The label is put in
// upper case here because the dialog hands it over as typed.
bool cCmdNetPinBreakout::CheckCustomLabel(const QString& label)
{
  if (!IsValidObjectName(label, TR("net name"), nullptr, ncmNoColon))
    return false;
  if (!m_netEnd)
    return false;
  cNetEnd given(m_netEnd->GetSheet(), ToUpperAscii(label), false);
  return m_netEnd->Combine(given);
}

// Words may come in any order, and one accepted word is enough to skip the dialog. "LENGTH=10"
// sets the minimum length and "LENGTH=60" is an error, but "LENGTH=AB" has no digits after the
// sign and is taken as a custom label.
cCommand::eCommandState cCmdNetPinBreakout::WordParameter(const QString& text)
{
  const QString word = ToUpperAscii(text.trimmed());
  const QString lengthWord = QStringLiteral("LENGTH=");
  if (word == QLatin1String("PIN")) {
    m_options.format = QLatin1String(PinBreakoutPinNames);
  } else if (word == QLatin1String("UNIQUE")) {
    m_options.format = QLatin1String(PinBreakoutUnique);
  } else if (word == QLatin1String("AUTOINCR")) {
    m_options.autoIncrement = true;
  } else if (word.startsWith(lengthWord) && NPB::IsDigits(word.mid(lengthWord.size()))) {
    int length = 0;
    if (!ParseBreakoutLength(word.mid(lengthWord.size()), length))
      return Error(NPB::LengthMessage());
    m_options.minLength = length;
    m_options.minLengthOn = true;
  } else {
    // The check has already told the user what is wrong, so the error carries no text of its own.
    if (!CheckCustomLabel(word))
      return Error(QString());
    m_options.format = word;
  }
  m_showDialog = false;
  return csContinue;
}

cCommand::eCommandState cCmdNetPinBreakout::QuotedParameter(const QString& text)
{
  return WordParameter(text);
}

// Runs the dialog only when no word set an option. That is what lets the NETBREAKOUT started by
// the script go straight on to the next pin.
cCommand::eCommandState cCmdNetPinBreakout::AfterParameters()
{
  if (!m_showDialog)
    return csContinue;
  m_dialog = std::make_unique<cCmdNetPinBreakoutDialog>(drawWindow, &m_options,
                                                        [this](const QString& label) { return CheckCustomLabel(label); });
  if (!m_dialog->Execute())
    return Error(QString());
  return csContinue;
}

// Continues even when BreakoutAt refused the pin, so a missed click costs the user only the
// message.
cCommand::eCommandState cCmdNetPinBreakout::Click(int32_t x, int32_t y, uint32_t)
{
  BreakoutAt(x, y);
  return csContinue;
}

void cCmdNetPinBreakout::BreakoutAt(int32_t x, int32_t y)
{
  oDrawing* drawing = GetDrawing();
  oSheet* sheet = drawing ? drawing->GetCurrentSheet() : nullptr;
  if (!sheet)
    return;
  // Happens when the only words were a length or AUTOINCR. Filling it in here also makes
  // FollowUpWords write UNIQUE instead of an empty word.
  if (m_options.format.isEmpty())
    m_options.format = QLatin1String(PinBreakoutUnique);
  oInstance* instance = nullptr;
  const oPin* pin = sheet->FindPinAt(x, y, false, true, &instance);
  tPoint point;
  cRotation rotation;
  if (pin && instance)
    oSheet::GetPinPlacement(pin, instance, point.x, point.y, rotation);
  // A pin of a gate turned by other angles has no side to leave from, so it is not
  // one to break out.
  if (!pin || !instance || rotation.GetAngle() % cRotation::QuarterTurn != 0) {
    ShowError(TR("You must select part pins"));
    return;
  }
  if (IsPinConnectedOnSheet(instance, pin, drawWindow)) {
    ShowError(TR("Can only add nets on unconnected pins"));
    return;
  }
  const QString name = PinBreakoutNetName(m_options.format, instance, pin);
  int32_t width = MeasureNewTextWidth(*drawing, BreakoutMeasuredLabel(name, m_options.autoIncrement));
  // The minimum is in grid steps and the width in drawing units, hence the product. The larger one
  // wins, so a long label still gets a wire as long as its text.
  if (m_options.minLengthOn)
    width = std::max(width, m_grid * m_options.minLength);
  const int length = PinBreakoutStubLength(width, m_grid, m_xref);
  tPinBreakoutLists lists;
  ComputeBreakoutGeometry(point, rotation.GetAngle(), length, m_grid, m_xref, true, lists);
  lists.names << name;
  // Tested before the script is queued, so a refused pin leaves the drawing untouched.
  if (!ArePinBreakoutPointsFree(lists, sheet)) {
    ShowError(TR("Net breakout not allowed here. Cannot place new nets on top of existing nets."));
    return;
  }
  // The script callback holds these words by reference, so the script has to be built before this
  // function returns.
  const QStringList words = FollowUpWords();
  // No description: the script's step carries none of its own.
  QueuePinBreakoutScript(drawing, queue, lists, QString(), m_saved.wireBend, m_saved.textAlign,
                         [&words](cCommandScriptBuilder& script) {
                           // No ";": the new NETBREAKOUT waits for the next pin.
                           script.AddCommand(cmdNetbreakout);
                           for (const QString& word : words)
                             script.AddWord(word);
                         });
  // From here on the destructor leaves wire bend and text alignment to the script; it still
  // restores Optimizing and the Pins layer.
  m_queued = true;
}

// Writes the options in the form WordParameter reads. After placing NET1 with auto-increment and a
// minimum of 10, the words are AUTOINCR, NET2 and LENGTH=10, so the number advances from one
// command to the next and not inside m_options.
QStringList cCmdNetPinBreakout::FollowUpWords() const
{
  QStringList words;
  const QString& format = m_options.format;
  if (format == QLatin1String(PinBreakoutPinNames)) {
    words << QStringLiteral("PIN");
  } else if (format == QLatin1String(PinBreakoutUnique)) {
    words << QStringLiteral("UNIQUE");
  } else {
    if (m_options.autoIncrement)
      words << QStringLiteral("AUTOINCR");
    words << (m_options.autoIncrement ? IncrementLabelNumber(format) : format);
  }
  if (m_options.minLengthOn)
    words << QStringLiteral("LENGTH=%1").arg(m_options.minLength);
  return words;
}
