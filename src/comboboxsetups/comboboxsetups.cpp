/*
 * Binds drop-down boxes to variables that their creator owns and moves values both ways. A
 * constructor fills the box with the bound value selected and connects the user's choice to
 * SetValue, which writes the variable and tells listeners through the signals. Where a box has an
 * Accept, it checks the shown text once more when the dialog is confirmed; Refresh brings the
 * shown entry back in line with the variable. The boxes hold bare pointers, so variables, settings
 * and lists have to outlive them, and with a null variable nothing is stored.
 */
#include "comboboxsetups/comboboxsetups.h"

#include "checks/designrules.h"
#include "editor/drawwindow.h"
#include "editor/palettes.h"
#include "kelvoassert.h"
#include "kelvorc.h"
#include "messages.h"
#include "model/o_drawin.h"
#include "model/o_list.h"
#include "settings.h"
#include "u_ctrl/parametercombobox.h"

#include <QByteArray>
#include <QIcon>
#include <QPixmap>
#include <QSignalBlocker>
#include <QSize>

#include <algorithm>
#include <cstdlib>

namespace {

// The text read as a leading decimal integer, as the C library reads it: a text
// without leading digits counts as 0.
int LeadingInt(const QString& text)
{
  const QByteArray latin = text.toLatin1();
  const long number = std::strtol(latin.constData(), nullptr, 10);
  // The clamp matters where long has 64 bits: "3000000000" is read in full and becomes 2147483647
  // here, where a bare cast would wrap it to a negative number.
  return int(std::max<long>(std::min<long>(number, INT32_MAX), INT32_MIN));
}

// The decimal integer the text begins with (after blanks); false when it begins with
// none, as "abc" does, which LeadingInt reads as 0.
bool ReadLeadingInt(const QString& text, int& number)
{
  const QByteArray latin = text.toLatin1();
  char* end = nullptr;
  const long read = std::strtol(latin.constData(), &end, 10);
  number = int(std::max<long>(std::min<long>(read, INT32_MAX), INT32_MIN));
  // strtol leaves end at the start of the text when it found no number, so "12 mil" gives 12 and
  // true, while "abc" gives 0 and false.
  return end != latin.constData();
}

// The first word of the trimmed text as a decimal integer.
bool FirstWordNumber(const QString& text, int& number)
{
  bool valid = false;
  // The whole first word has to be a number: "  1 Top" gives 1, "1Top" fails. On failure number
  // becomes 0, so callers look at the result before they use it.
  number = text.trimmed().section(QLatin1Char(' '), 0, 0).toInt(&valid, 10);
  return valid;
}

// The number is right-aligned in three places: layer 1 gives "  1 " and layer 21 gives " 21 ".
// FillLayerList writes this prefix and cComboBox4Layers::Refresh searches for it, so both depend
// on the same format.
QString LayerPrefix(int layer)
{
  return QString::asprintf("%3u ", unsigned(layer));
}

} // namespace

// ---------------------------------------------------------------------------------
// Fill routines

void FillLayerList(QComboBox* box, cDrawWindow* window, const cLayerSet& layers, const uint8_t* layer)
{
  oDrawing* drawing = window ? window->GetDrawing() : nullptr;
  // Without a drawing the box is left as it is, not even cleared.
  if (!drawing)
    return;
  const cDrawingSettings& settings = drawing->GetSettings();
  const cLayerInfo& table = settings.GetLayerInfo();
  box->setMaxVisibleItems(16);
  box->clear();
  const int size = KelvoRc.GetInt(QStringLiteral("Interface.IconSize"), 20);
  box->setIconSize(QSize(size, size));
  const int wanted = layer ? *layer : settings.GetCurrentLayer() & 0xFF;
  // Stays -1 when the wanted layer is not listed, and the box then shows no selection.
  int selected = -1;
  auto& list = const_cast<cObjectList&>(drawing->GetLayers());
  for (cObjectListIterator it(list); oAny* object = it.Current(); it.Next()) {
    const oLayer* entry = object->ToLayer();
    if (!entry)
      continue;
    const int number = entry->GetLayer() & 0xFF;
    // Bits 0 and 1 of the flags: the layer exists in the drawing.
    if ((table.flags[number] & 0x03) != 0x03 || !layers.Contains(number))
      continue;
    // count() is taken before the entry is added, so it is the index this entry is about to get.
    // With duplicates the first one stays selected.
    if (number == wanted && selected < 0)
      selected = box->count();
    const QPixmap swatch = MakeLayerSwatch(size, table.colour[number], table.fill[number], window->GetPaletteType());
    box->addItem(QIcon(swatch), LayerPrefix(number) + entry->GetName());
  }
  box->setCurrentIndex(selected);
}

void FillNumberList(QComboBox* box, const QVector<int>& values, int current, const int* value, const char* suffix)
{
  box->setEditable(false);
  box->clear();
  // The bound variable takes precedence; current counts only for a box without one.
  const int wanted = value ? *value : current;
  int selected = -1;
  for (int number : values) {
    if (number == wanted && selected < 0)
      selected = box->count();
    AddNumberItem(box, number, suffix);
  }
  box->setCurrentIndex(selected);
}

void FillQStringList(QComboBox* box, const QStringList& texts, const int* index)
{
  box->clear();
  box->addItems(texts);
  // A null index or one outside the entries selects nothing: with three texts, 0 to 2 are accepted
  // and 3 gives -1.
  box->setCurrentIndex(index && *index >= 0 && *index < box->count() ? *index : -1);
}

// ---------------------------------------------------------------------------------
// The base

cComboBoxSetup::cComboBoxSetup(bool enabled, bool editable)
{
  setEditable(editable);
  // Qt gives an editable box a completer that completes inline, so typing 1 could turn into the
  // entry 10 before the text is read.
  if (editable)
    setCompleter(nullptr);
  setEnabled(enabled);
}

// ---------------------------------------------------------------------------------
// Layers and net classes

cComboBox4Layers::cComboBox4Layers(bool enabled, cDrawWindow* window, const cLayerSet& layers, uint8_t* layer)
  : cComboBoxSetup(enabled, false), layer(layer)
{
  FillLayerList(this, window, layers, layer);
  // textActivated is sent for a choice of the user and not for setCurrentIndex, so filling the box
  // does not write to the variable.
  if (layer)
    connect(this, &QComboBox::textActivated, this, &cComboBox4Layers::SetValue);
}

void cComboBox4Layers::SetValue(const QString& Value)
{
  int number = 0;
  // SetValue receives the entry's full text, such as " 21 " and a name, and takes the layer from
  // its first word. A text without a leading number leaves the variable alone.
  if (layer && FirstWordNumber(Value, number))
    *layer = uint8_t(number);
  emit ValueChanged();
}

void cComboBox4Layers::Refresh()
{
  if (!layer)
    return;
  // Setting the index from code would otherwise emit the index signals, as if the shown value had
  // just changed.
  const QSignalBlocker blocker(this);
  const QString prefix = LayerPrefix(*layer);
  // The fixed width keeps layer 1 from matching the entry of layer 21. A layer that has no entry
  // leaves the selection as it was.
  for (int i = 0; i < count(); ++i)
    if (itemText(i).startsWith(prefix)) {
      setCurrentIndex(i);
      return;
    }
}

cComboBox4NetClasses::cComboBox4NetClasses(bool enabled, cDrawingSettings* settings, const cDesignRules* rules,
                                           int* classNumber)
  : cComboBoxSetup(enabled, false), settings(settings), rules(rules), classNumber(classNumber)
{
  if (settings)
    FillNetClassList(this, *settings, rules, classNumber);
  if (classNumber)
    connect(this, &QComboBox::textActivated, this, &cComboBox4NetClasses::SetValue);
}

void cComboBox4NetClasses::SetValue(const QString& Value)
{
  int number = 0;
  if (classNumber && FirstWordNumber(Value, number))
    *classNumber = number;
  emit ValueChanged();
}

void cComboBox4NetClasses::Refresh()
{
  if (!classNumber || !settings)
    return;
  const QSignalBlocker blocker(this);
  // The list is filled again from the settings instead of being searched, so the entries follow
  // the net classes as they are now.
  FillNetClassList(this, *settings, rules, classNumber);
}

// ---------------------------------------------------------------------------------
// Numbers

cComboBox4Numbers::cComboBox4Numbers(bool enabled, int min, int max, int current, int* value, const char* suffix,
                                     int step)
  : cComboBoxSetup(enabled, step == 1), value(value), min(min), max(max)
{
  // Only a step of 1 makes the box editable, because then each whole number in the range is a
  // legal entry; with a larger step a typed number could fall between the steps.
  FillNumberRange(this, min, max, current, value, suffix, step);
  if (value)
    connect(this, &QComboBox::textActivated, this, &cComboBox4Numbers::SetValue);
}

cComboBox4Numbers::cComboBox4Numbers(bool enabled, const QVector<int>& values, int current, int* value,
                                     const char* suffix)
  : cComboBoxSetup(enabled, false), value(value), min(0), max(0)
{
  FillNumberList(this, values, current, value, suffix);
  // An empty list keeps the range 0 to 0, since the iterators below would point at no element. The
  // values may come in any order: 8, 2, 4 gives the range 2 to 8.
  if (!values.isEmpty()) {
    min = *std::min_element(values.begin(), values.end());
    max = *std::max_element(values.begin(), values.end());
  }
  if (value)
    connect(this, &QComboBox::textActivated, this, &cComboBox4Numbers::SetValue);
}

bool cComboBox4Numbers::ReadNumber(const QString& text, int& number) const
{
  // The number is written even when the text is refused, so callers pass a local and copy it to
  // the variable after success. A unit behind the number is ignored: "12 mil" counts as 12.
  if (!ReadLeadingInt(text, number) || number < min || number > max) {
    ShowError(TR("Invalid value: '%1'\n\n(valid range is %2..%3)").arg(text).arg(min).arg(max));
    return false;
  }
  return true;
}

void cComboBox4Numbers::SetValue(const QString& Value)
{
  if (!value) {
    emit ValueChanged();
    return;
  }
  // The box's own text: an edited entry arrives here with what was typed.
  int number = 0;
  if (!ReadNumber(currentText(), number)) {
    // ReadNumber has shown the message already. The old value is put back before ValueRefused goes
    // out, so a listener finds box and variable in agreement.
    Refresh();
    emit ValueRefused();
    return;
  }
  *value = number;
  emit ValueChanged();
}

void cComboBox4Numbers::Accept(bool* ok, bool report)
{
  // A flag that is already false means an earlier check failed; this box then stays silent and the
  // user sees one message instead of several.
  if (!value || (ok && !*ok))
    return;
  const QString text = currentText();
  int number = 0;
  // Unlike SetValue, a refusal here keeps the typed text in the box, where the user can correct
  // it.
  if (!ReadNumber(text, number)) {
    if (ok)
      *ok = false;
    return;
  }
  *value = number;
}

void cComboBox4Numbers::Refresh()
{
  if (!value)
    return;
  const QSignalBlocker blocker(this);
  // Entries are compared by their leading number, so a suffix does not matter: "12 mil" matches
  // 12.
  for (int i = 0; i < count(); ++i)
    if (LeadingInt(itemText(i)) == *value) {
      setCurrentIndex(i);
      // The index may be the one shown already, under a text typed over it.
      if (isEditable())
        setEditText(itemText(i));
      return;
    }
}

// ---------------------------------------------------------------------------------
// Keywords

cComboBox4QStrings::cComboBox4QStrings(bool enabled, const QStringList& texts, int* index)
  : cComboBoxSetup(enabled, false), index(index)
{
  FillQStringList(this, texts, index);
  connect(this, QOverload<int>::of(&QComboBox::activated), this, &cComboBox4QStrings::SetValue);
}

// Connected even without a variable, hence the null test: such a box neither stores nor announces
// a choice.
void cComboBox4QStrings::SetValue(int Index)
{
  if (!index)
    return;
  *index = Index;
  emit ValueChanged();
}

cComboBox4Strings::cComboBox4Strings(bool enabled, const char* const* texts, int* index, int maxCount)
  : cComboBoxSetup(enabled, false), index(index)
{
  FillStringList(this, texts, index, maxCount);
  connect(this, QOverload<int>::of(&QComboBox::activated), this, &cComboBox4Strings::SetValue);
}

void cComboBox4Strings::SetValue(int Index)
{
  if (!index)
    return;
  *index = Index;
  emit ValueChanged();
}

void cComboBox4Strings::Refresh()
{
  if (!index)
    return;
  const QSignalBlocker blocker(this);
  // A variable outside the entries shows an empty selection instead of keeping an entry that no
  // longer applies.
  setCurrentIndex(*index >= 0 && *index < count() ? *index : -1);
}

// ---------------------------------------------------------------------------------
// Lengths and pairs

cComboBox4Sizes::cComboBox4Sizes(bool enabled, cParameterList* list, int* value)
  : cComboBoxSetup(enabled, true), list(list), value(value)
{
  if (list)
    FillSizeList(this, *list, value);
  // The index is dropped because SetValue parses the text, which covers typed lengths as well as
  // listed ones.
  connect(this, QOverload<int>::of(&QComboBox::activated), this, [this](int) { SetValue(); });
}

void cComboBox4Sizes::SetValue()
{
  // A refused text shows the list's message and leaves the variable: announcing a
  // change would apply the value in force to every object the box stands for.
  if (list && value && !list->Parse(currentText(), false, value)) {
    Refresh();
    emit ValueRefused();
    return;
  }
  emit ValueChanged();
}

void cComboBox4Sizes::Accept(bool* ok, bool report)
{
  if (!list || !value || (ok && !*ok))
    return;
  // Parse writes the variable itself, so nothing is copied afterwards.
  const bool valid = list->Parse(currentText(), false, value);
  if (ok)
    *ok = valid;
}

void cComboBox4Sizes::Refresh()
{
  if (!list || !value)
    return;
  const QSignalBlocker blocker(this);
  // The entries are the list's values and the variable's: a variable that took a value
  // outside the list has no entry yet, and the index counts the new entries.
  FillSizeList(this, *list, value);
}

cComboBox4Sizes2::cComboBox4Sizes2(bool enabled, cParameterPairList* list, int* pair)
  : cComboBoxSetup(enabled, true), list(list), pair(pair)
{
  if (list)
    FillSizePairList(this, *list, pair);
  connect(this, QOverload<int>::of(&QComboBox::activated), this, [this](int) { SetValue(); });
}

// Works like the single lengths, but Parse fills two neighbouring integers: pair has to point to
// at least two.
void cComboBox4Sizes2::SetValue()
{
  // As for single sizes: a refused pair is not announced as a change.
  if (list && pair && !list->Parse(currentText(), false, pair)) {
    Refresh();
    emit ValueRefused();
    return;
  }
  emit ValueChanged();
}

void cComboBox4Sizes2::Accept(bool* ok, bool report)
{
  if (!list || !pair || (ok && !*ok))
    return;
  const bool valid = list->Parse(currentText(), false, pair);
  if (ok)
    *ok = valid;
}

void cComboBox4Sizes2::Refresh()
{
  if (!list || !pair)
    return;
  const QSignalBlocker blocker(this);
  // As for single lengths: a pair outside the list needs its own entry.
  FillSizePairList(this, *list, pair);
}

// ---------------------------------------------------------------------------------
// Via spans

cComboBox4ViaLength::cComboBox4ViaLength(bool enabled, cDrawingSettings* settings, cViaSpan* span)
  : cComboBoxSetup(enabled, false), settings(settings), span(span)
{
  if (settings)
    FillViaSpanList(this, *settings, span);
  connect(this, QOverload<int>::of(&QComboBox::activated), this, [this](int) { SetValue(); });
}

void cComboBox4ViaLength::SetValue()
{
  if (!span)
    return;
  const cViaSpan chosen = ParseViaSpan(currentText());
  // Choosing the span that is already bound sends no signal, so listeners do not apply an
  // unchanged value.
  if (chosen != *span) {
    *span = chosen;
    emit ValueChanged();
  }
}

void cComboBox4ViaLength::Accept(bool* ok, bool report)
{
  if (!span || (ok && !*ok))
    return;
  const QString text = currentText();
  const cViaSpan chosen = ParseViaSpan(text);
  // Comes before the validity check on purpose of order: a bound span that the layer setup does
  // not allow is still accepted as long as the user leaves it alone.
  if (chosen == *span)
    return;
  if (IsValidViaSpan(chosen)) {
    *span = chosen;
    return;
  }
  ShowError(TR("Invalid via layers: '%1'").arg(text));
  if (ok)
    *ok = false;
}

void cComboBox4ViaLength::Refresh()
{
  if (!span)
    return;
  const QSignalBlocker blocker(this);
  // The entries are compared as whole texts, so they have to be written in the format of
  // FormatViaSpan to be found.
  const QString wanted = FormatViaSpan(*span);
  for (int i = 0; i < count(); ++i)
    if (itemText(i) == wanted) {
      setCurrentIndex(i);
      return;
    }
}
