/*
 * Fills the parameter bar's drop-down lists and sends the user's choice on. The Fill functions
 * rebuild a box from the settings or a parameter list and select the current entry. In
 * cParameterComboBox the creator's UpdateChildren runs Update(), which in the derived boxes
 * refills the list, moves the selection or does nothing, while a picked or typed text leaves
 * through slotParameterSet() for the editor window. The picture-only boxes also write the choice
 * into the settings themselves. Pointers to settings, lists and values are kept, so their targets
 * must outlive the boxes.
 */
#include "u_ctrl/parametercombobox.h"

#include "UI/decorationitemdelegate.h"
#include "checks/designrules.h"
#include "checks/dfvias.h"
#include "commands/d_rotate.h"
#include "controls/iconset.h"
#include "editor/drawwindow.h"
#include "editor/editorwindow.h"
#include "editor/palettes.h"
#include "kelvoassert.h"
#include "model/o_drawin.h"
#include "model/o_list.h"
#include "u_ctrl/parameterbuttons.h"
#include "u_ctrl/toolbar.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QIcon>
#include <QPixmap>
#include <QRegularExpression>
#include <QSize>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QVariant>

#include <algorithm>
#include <cmath>

// ---------------------------------------------------------------------------------
// Fill routines

void FillNetClassList(QComboBox* box, const cDrawingSettings& settings, const cDesignRules* rules,
                      const int* classNumber)
{
  box->clear();
  // A class number passed in takes precedence over the one in the settings. When no listed class
  // has the number, or rules is null, selected stays -1 and the box shows no choice.
  const int wanted = classNumber ? *classNumber : settings.netClass;
  int selected = -1;
  if (rules) {
    for (const QSharedPointer<cNetClass>& netClass : rules->GetNetClassVector()) {
      if (!netClass || netClass->GetName().isEmpty())
        continue;
      // Skipped classes make the box positions differ from those in the vector, so the position is
      // taken from count() just before the entry is added.
      if (netClass->GetNumber() == wanted)
        selected = box->count();
      box->addItem(QStringLiteral("%1 %2").arg(netClass->GetNumber()).arg(netClass->GetName()));
    }
  }
  box->setCurrentIndex(selected);
}

void AddNumberItem(QComboBox* box, int number, const char* suffix)
{
  QString text = QString::number(number);
  if (suffix)
    text += QLatin1Char(' ') + QLatin1String(suffix);
  box->addItem(text);
}

void FillNumberRange(QComboBox* box, int min, int max, int current, const int* value, const char* suffix,
                     int step)
{
  box->clear();
  // Only a step of 1 lets the user type a number. The completer is removed because it would extend
  // typed digits to a list entry, and it belongs to the line edit, which only an editable box has.
  box->setEditable(step == 1);
  if (box->isEditable())
    box->setCompleter(nullptr);
  // Counted in 64 bits: a range that ends near the largest int, or the step of a
  // two-entry list, would overflow an int and never end.
  int64_t increment = step;
  // A step of 0 or less lists just the two ends: 5 and 20 give an increment of 15, so the loop
  // adds 5 and 20. Equal ends use 1, because an increment of 0 would never leave the loop. With
  // max below min the loop body does not run and the list stays empty.
  if (increment <= 0)
    increment = max != min ? int64_t(max) - int64_t(min) : 1;
  const int wanted = value ? *value : current;
  int selected = -1;
  for (int64_t number = min; number <= max; number += increment) {
    if (number == wanted && selected < 0)
      selected = box->count();
    AddNumberItem(box, int(number), suffix);
  }
  box->setCurrentIndex(selected);
}

void FillSizeList(QComboBox* box, const cParameterList& list, const int* value)
{
  box->clear();
  int index = 0;
  const QStringList texts = list.GetTexts(&index, value);
  box->addItems(texts);
  // index keeps its initial 0 unless GetTexts() sets it, so an empty list needs the explicit -1.
  box->setCurrentIndex(texts.isEmpty() ? -1 : index);
}

void FillSizePairList(QComboBox* box, const cParameterPairList& list, const int* pair)
{
  box->clear();
  int index = 0;
  const QStringList texts = list.GetTexts(&index, pair);
  box->addItems(texts);
  box->setCurrentIndex(texts.isEmpty() ? -1 : index);
}

namespace ParameterComboBoxState {
// The exact text behind an entry shown rounded: the text the window is sent.
constexpr int ExactTextRole = Qt::UserRole + 1;

void FillShown(QComboBox* box, const QStringList& exact, const QStringList& shown, int index)
{
  box->clear();
  for (int i = 0; i < exact.size(); ++i) {
    // Both lists are matched by position; where shown is the shorter one, the exact text is
    // displayed instead.
    box->addItem(shown.value(i, exact.at(i)));
    box->setItemData(i, exact.at(i), ExactTextRole);
  }
  box->setCurrentIndex(exact.isEmpty() ? -1 : index);
}
}  // namespace ParameterComboBoxState

void FillShownSizeList(QComboBox* box, const cParameterList& list)
{
  int index = 0;
  // Sets index as well, so it must run before index is passed by value to FillShown().
  const QStringList exact = list.GetTexts(&index);
  ParameterComboBoxState::FillShown(box, exact, list.GetShownTexts(), index);
}

void FillShownSizePairList(QComboBox* box, const cParameterPairList& list)
{
  int index = 0;
  const QStringList exact = list.GetTexts(&index);
  ParameterComboBoxState::FillShown(box, exact, list.GetShownTexts(), index);
}

void FillStringList(QComboBox* box, const char* const* texts, const int* index, int maxCount)
{
  box->clear();
  // Ends at the null pointer that closes the array or after maxCount entries, whichever comes
  // first. A negative maxCount leaves only the null pointer as the end, so such an array must have
  // one.
  for (int i = 0; texts && texts[i] && (maxCount < 0 || i < maxCount); ++i)
    box->addItem(QString::fromLatin1(texts[i]));
  box->setCurrentIndex(index && *index >= 0 && *index < box->count() ? *index : -1);
}

void FillViaSpanList(QComboBox* box, const cDrawingSettings& settings, const cViaSpan* span)
{
  box->clear();
  const cViaSpan wanted = span ? *span : settings.viaLayers;
  int selected = -1;
  // InvalidViaSpan is the start value of the enumeration; each call of NextViaType() moves next on
  // to the following span until it returns false.
  cViaSpan next = InvalidViaSpan;
  while (NextViaType(settings.viaSpans, next)) {
    if (next == wanted && selected < 0)
      selected = box->count();
    box->addItem(FormatViaSpan(next));
  }
  // A span passed in by the caller is always shown, if need be as an extra last entry with a
  // remark. The span from the settings gets no such entry: if it is not listed, nothing is
  // selected.
  if (span && selected < 0) {
    selected = box->count();
    box->addItem(FormatViaSpan(*span) + TR(" (not in layer setup)"));
  }
  box->setCurrentIndex(selected);
}

// ---------------------------------------------------------------------------------
// The base

cParameterComboBox::cParameterComboBox(bool editable, QWidget* creator, ePrimitiveAttributes code,
                                       const QString& toolTip, const QString& statusTip)
  : code(code)
{
  setEditable(editable);
  if (editable)
    setCompleter(nullptr);
  setSizeAdjustPolicy(QComboBox::AdjustToContents);
  const int iconSize = cToolBar::GetSharedIconSize();
  setMinimumHeight(iconSize + 2);
  // The two extra pixels match the minimum height of the box: an icon size of 24 gives rows of 26
  // pixels.
  setStyleSheet(QStringLiteral("cParameterComboBox QAbstractItemView::item { height:%1px; }").arg(iconSize + 2));
  // textActivated comes only from the user's choice, not from setCurrentIndex(), so a refill in
  // Update() sends nothing to the window.
  connect(this, &QComboBox::textActivated, this, &cParameterComboBox::slotParameterSet);
  if (cEditorWindow* window = creator ? qobject_cast<cEditorWindow*>(creator->parentWidget()) : nullptr)
    connect(this, &cParameterComboBox::ParameterSet, window, &cEditorWindow::slotParameterSet);
  ConnectUpdateChildren(creator, this, SLOT(Update()));
  setToolTip(toolTip);
  setStatusTip(statusTip.isEmpty() ? toolTip : statusTip);
  // A delegate of its own makes the style sheet's item height take effect.
  plainDelegate = new QStyledItemDelegate(this);
  setItemDelegate(plainDelegate);
  installEventFilter(this);
}

// Sends a text that was typed but not confirmed with Return. The text at focus-in is remembered
// and compared at focus-out, so merely passing through the box emits nothing. The event is not
// consumed; the base class still gets it.
bool cParameterComboBox::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == this) {
    if (event->type() == QEvent::FocusIn) {
      rememberedText = currentText();
    } else if (event->type() == QEvent::FocusOut) {
      const QString text = currentText();
      if (text != rememberedText)
        slotParameterSet(text);
    }
  }
  return QComboBox::eventFilter(watched, event);
}

void cParameterComboBox::slotParameterSet(const QString& Value)
{
  // An entry shown rounded stands for its exact value, which a parse of the rounded
  // text would change.
  const int index = currentIndex();
  const QVariant exact = index >= 0 ? itemData(index, ParameterComboBoxState::ExactTextRole) : QVariant();
  // currentIndex() can still point to the old entry while the user types something else, so the
  // text must match too. If an entry shows 0.33 for an exact 0.3302, choosing it sends 0.3302,
  // whereas a typed 0.35 goes out as typed. Boxes that set no ExactTextRole take the last line.
  if (exact.isValid() && Value == itemText(index)) {
    emit ParameterSet(code, exact.toString());
    return;
  }
  emit ParameterSet(code, Value);
}

// The minimum width only grows, so the controls beside the box do not jump when a refill brings
// shorter entries. With a minimum of 80, a width of 95 raises it to 95, and a later 70 leaves it
// there. Before the box is visible its width() says nothing useful, so the size hint is used.
void cParameterComboBox::LockWidth()
{
  const int shown = isVisible() ? width() : sizeHint().width();
  setMinimumWidth(std::max(minimumWidth(), shown));
}

// ---------------------------------------------------------------------------------
// Layers

cParameterComboBox4Layers2::cParameterComboBox4Layers2(QWidget* creator, cDrawWindow* window,
                                                       const cLayerSet& allowed, const QString& toolTip)
  : cParameterComboBox(false, creator, ocLayer, toolTip, QString()), allowed(allowed), window(window)
{
  Setup();
}

void cParameterComboBox4Layers2::Update()
{
  Setup();
}

void cParameterComboBox4Layers2::Setup()
{
  oDrawing* drawing = window ? window->GetDrawing() : nullptr;
  // Leaves before clear(), so without a drawing the box keeps the entries it had.
  if (!drawing)
    return;
  const cDrawingSettings& settings = drawing->GetSettings();
  const cLayerInfo& table = settings.GetLayerInfo();
  setMaxVisibleItems(16);
  clear();
  const int size = cToolBar::GetSharedIconSize();
  setIconSize(QSize(size, size));
  const int current = settings.GetCurrentLayer() & 0xFF;
  // A board's signal layers are those of its layer stack: the others of the table
  // ("2 Route2" ... "15 Route15" on a two-layer board) carry nothing that is made. The
  // current layer stays listed, whichever it is.
  const cLayerSet* stack = drawing->GetBoard() && settings.copperLayers.Any() ? &settings.copperLayers : nullptr;
  int selected = -1;
  // The iterator wants a list that is not const; the loop only reads from it.
  auto& layers = const_cast<cObjectList&>(drawing->GetLayers());
  for (cObjectListIterator it(layers); oAny* object = it.Current(); it.Next()) {
    const oLayer* layer = object->ToLayer();
    if (!layer)
      continue;
    const int number = layer->GetLayer() & 0xFF;
    // Bits 0 and 1 of the flags: the layer exists in the drawing.
    if ((table.flags[number] & 0x03) != 0x03 || !allowed.Contains(number))
      continue;
    // The stack filters only numbers 1 to 16. With layers 1 and 16 in the stack, layer 2 is left
    // out unless it is current, while layer 17 stays. The tests above apply to the current layer
    // as well; if it fails them, selected remains -1.
    if (stack && number >= 1 && number <= 16 && !stack->Contains(number) && number != current)
      continue;
    if (number == current)
      selected = count();
    const QPixmap swatch = MakeLayerSwatch(size, table.colour[number], table.fill[number], window->GetPaletteType());
    // The number is stored under Qt::UserRole, not ExactTextRole, so slotParameterSet() sends the
    // visible text, such as "1 Top", and not the bare number.
    addItem(QIcon(swatch), QStringLiteral("%1 %2").arg(number).arg(layer->GetName()), number);
  }
  setCurrentIndex(selected);
}

// ---------------------------------------------------------------------------------
// Net classes, numbers, lengths, keywords, via spans

cParameterComboBox4NetClasses::cParameterComboBox4NetClasses(QWidget* creator, cDrawingSettings* settings,
                                                             const cDesignRules* rules, ePrimitiveAttributes code,
                                                             const QString& toolTip)
  : cParameterComboBox(false, creator, code, toolTip, QString()), settings(settings), rules(rules)
{
  FillNetClassList(this, *settings, rules);
}

void cParameterComboBox4NetClasses::Update()
{
  FillNetClassList(this, *settings, rules);
  // Follows the refill so that a size hint taken here already covers the new entries. The
  // constructor only fills, so the width is first locked by an update.
  LockWidth();
}

cParameterComboBox4Numbers::cParameterComboBox4Numbers(QWidget* creator, cDrawingSettings* settings,
                                                       ePrimitiveAttributes code, int min, int max, int* value,
                                                       const QString& toolTip, const QString& statusTip,
                                                       const char* suffix, int step)
  : cParameterComboBox(step == 1, creator, code, toolTip, statusTip), value(value)
{
  Q_UNUSED(settings);
  // value is dereferenced here and in each Update(), so it must not be null. The suffix becomes
  // part of the entry's text, and therefore of the text sent to the window.
  FillNumberRange(this, min, max, *value, nullptr, suffix, step);
}

// Moves the selection without rebuilding the list, because the range is fixed at construction. The
// number is parsed back from the entry, so "12 mil" matches 12. If no entry matches, the selection
// stays as it was.
void cParameterComboBox4Numbers::Update()
{
  static const QRegularExpression leadingNumber(QStringLiteral("^\\s*([+-]?\\d+)"));
  for (int i = 0; i < count(); ++i) {
    const QRegularExpressionMatch match = leadingNumber.match(itemText(i));
    bool ok = false;
    // toInt() returns 0 when it fails, so ok is tested as well; otherwise digits too large for an
    // int would match a value of 0.
    if (match.hasMatch() && match.captured(1).toInt(&ok) == *value && ok) {
      setCurrentIndex(i);
      return;
    }
  }
}

cParameterComboBox4Sizes::cParameterComboBox4Sizes(QWidget* creator, cDrawingSettings* settings,
                                                   ePrimitiveAttributes code, cParameterList* list,
                                                   const QString& toolTip)
  : cParameterComboBox(true, creator, code, toolTip, QString()), list(list)
{
  Q_UNUSED(settings);
  FillShownSizeList(this, *list);
}

void cParameterComboBox4Sizes::Update()
{
  // Refilling also puts the list's current entry into the edit field, replacing a text typed there
  // but not taken over.
  FillShownSizeList(this, *list);
  LockWidth();
}

cParameterComboBox4Sizes2::cParameterComboBox4Sizes2(QWidget* creator, cDrawingSettings* settings,
                                                     ePrimitiveAttributes code, cParameterPairList* list,
                                                     const QString& toolTip)
  : cParameterComboBox(true, creator, code, toolTip, QString()), list(list)
{
  Q_UNUSED(settings);
  FillShownSizePairList(this, *list);
}

void cParameterComboBox4Sizes2::Update()
{
  FillShownSizePairList(this, *list);
  LockWidth();
}

cParameterComboBox4Strings::cParameterComboBox4Strings(QWidget* creator, cDrawingSettings* settings,
                                                       ePrimitiveAttributes code, const char* const* texts,
                                                       const int* index, const QString& toolTip, int maxCount)
  : cParameterComboBox(false, creator, code, toolTip, QString())
{
  Q_UNUSED(settings);
  FillStringList(this, texts, index, maxCount);
}

// The index pointer is read only during construction and not kept, so there is nothing to show
// again: the box stays on the user's last choice.
void cParameterComboBox4Strings::Update() {}

cParameterComboBox4ViaLength::cParameterComboBox4ViaLength(QWidget* creator, cDrawingSettings* settings)
  : cParameterComboBox(false, creator, ocVia, TR("Select via layers"), QString()), settings(settings)
{
  FillViaSpanList(this, *settings);
}

void cParameterComboBox4ViaLength::Update()
{
  // No span is passed, so the one in the settings is selected.
  FillViaSpanList(this, *settings);
  LockWidth();
}

// ---------------------------------------------------------------------------------
// Rotation

namespace ParameterComboBoxState {
// Shared by every rotation box for the life of the program; it only grows.
QList<double>& Angles()
{
  static QList<double> angles;
  return angles;
}
}  // namespace ParameterComboBoxState

cParameterComboBoxRotation::cParameterComboBoxRotation(QWidget* creator, cDrawingSettings* settings)
  : cParameterComboBox(true, creator, ocRotation, TR("Select or enter rotation angle"), QString()),
    settings(settings)
{
  QList<double>& angles = ParameterComboBoxState::Angles();
  // Only the first rotation box seeds the list; later ones find it filled, including the angles
  // added meanwhile.
  if (angles.isEmpty())
    angles << 0 << 90 << 180 << 270;
  Fill(false);
}

const QList<double>& cParameterComboBoxRotation::GetSharedAngles()
{
  return ParameterComboBoxState::Angles();
}

QString cParameterComboBoxRotation::FormatAngle(double degrees)
{
  // Six significant digits without trailing zeros: 90 gives "90" and 22.5 gives "22.5".
  return QString::number(degrees, 'g', 6);
}

void cParameterComboBoxRotation::Update()
{
  Fill(true);
}

void cParameterComboBoxRotation::Fill(bool lockWidth)
{
  const cRotation rotation = settings->rotation;
  // Rounded to tenths, so 22.46 becomes 22.5. Angles that round to the same tenth give the
  // identical double, which is what lets contains() compare them exactly.
  const double degrees = std::round(rotation.GetDegrees() * 10.0) / 10.0;
  QList<double>& angles = ParameterComboBoxState::Angles();
  if (rotation.word & 0x03FF) {
    if (cCmdRotate::DragActive) {
      // The angle of a drag changes with every step of the mouse: it shows in the
      // edit field, and the list neither grows nor changes.
      insertItem(0, FormatAngle(degrees));
      // The angle is in the list only for this call, so that a size hint used by LockWidth() takes
      // its text into account.
      LockWidth();
      removeItem(0);
      setEditText(FormatAngle(degrees));
      return;
    }
    // Inserting at the lower bound keeps the shared list in ascending order: 22.5 goes between 0
    // and 90. Other rotation boxes show the new angle once they are filled again.
    if (!angles.contains(degrees))
      angles.insert(std::lower_bound(angles.begin(), angles.end(), degrees), degrees);
  }
  clear();
  int selected = -1;
  const QString wanted = FormatAngle(degrees);
  for (double angle : angles) {
    const QString text = FormatAngle(angle);
    // Compared as text, the form in which the user sees the angles.
    if (text == wanted && selected < 0)
      selected = count();
    addItem(text);
  }
  setCurrentIndex(selected);
  if (lockWidth)
    LockWidth();
}

// ---------------------------------------------------------------------------------
// Picture-only boxes

cParameterComboBoxWithIcons::cParameterComboBoxWithIcons(QWidget* creator, cDrawingSettings* settings,
                                                         const QString& toolTip)
  : cParameterComboBox(false, creator, paIconParameter, toolTip, QString()),
    decorationDelegate(new cDecorationItemDelegate(this)),
    settings(settings)
{
}

// Called from the constructors of the derived boxes: virtual calls made during the base
// constructor would not reach their AddIconItems() and Update().
void cParameterComboBoxWithIcons::Setup()
{
  clear();
  view()->setItemDelegate(decorationDelegate);
  const int size = cToolBar::GetSharedIconSize();
  setIconSize(QSize(size, size));
  // The entries must exist before Update(), which checks the setting against count(); in an empty
  // box no position would be valid.
  AddIconItems();
  Update();
}

void cParameterComboBoxWithIcons::AddIconItem(const char* key)
{
  // Without a text the choice reaches slotParameterSet() as an empty string. What was picked is
  // known only from the position that activated(int) delivers.
  addItem(GetSvgIcon(QString::fromLatin1(key)), QString());
}

cParameterComboBox4ViaPattern::cParameterComboBox4ViaPattern(QWidget* creator, cDrawingSettings* settings,
                                                             const QString& toolTip)
  : cParameterComboBoxWithIcons(creator, settings, toolTip)
{
  // activated(int) is emitted for the user's choice only, so setCurrentIndex() in Update() does
  // not write the setting back.
  connect(this, qOverload<int>(&QComboBox::activated), this, &cParameterComboBox4ViaPattern::SetViaPattern);
  Setup();
}

void cParameterComboBox4ViaPattern::AddIconItems()
{
  // The position in this list is the number stored in viaPattern, 0 for the first key and 3 for
  // the last. Reordering the keys would change what stored numbers show, and another key needs a
  // higher limit in SetViaPattern().
  for (const char* key :
       {"ViaPatternPerpendicular", "ViaPatternAngleRight", "ViaPatternAngleLeft", "ViaPatternStagger"})
    AddIconItem(key);
}

void cParameterComboBox4ViaPattern::Update()
{
  setCurrentIndex(settings->viaPattern >= 0 && settings->viaPattern < count() ? settings->viaPattern : -1);
}

void cParameterComboBox4ViaPattern::SetViaPattern(int Index)
{
  // A position outside the four pictures is reported, and pattern 0 is then stored in its place.
  if (Index < 0 || Index > 3) {
    ReportAssertion(QStringLiteral("false"), QString::fromLatin1(KELVO_SOURCE_FILE), __LINE__);
    Index = 0;
  }
  settings->viaPattern = Index;
}

cParameterComboBox4ViaShapes::cParameterComboBox4ViaShapes(QWidget* creator, cDrawingSettings* settings,
                                                           const QString& toolTip)
  : cParameterComboBoxWithIcons(creator, settings, toolTip)
{
  connect(this, qOverload<int>(&QComboBox::activated), this, &cParameterComboBox4ViaShapes::SetViaShape);
  Setup();
}

void cParameterComboBox4ViaShapes::AddIconItems()
{
  // As with the patterns, the order is the stored number: 0 square, 1 round, 2 octagon. The limit
  // in SetViaShape() must agree with the number of keys.
  for (const char* key : {"ShapeSquare", "ShapeRound", "ShapeOctagon"})
    AddIconItem(key);
}

void cParameterComboBox4ViaShapes::Update()
{
  // A stored number without a picture clears the selection and leaves the setting alone.
  setCurrentIndex(settings->viaShape >= 0 && settings->viaShape < count() ? settings->viaShape : -1);
}

void cParameterComboBox4ViaShapes::SetViaShape(int Index)
{
  if (Index < 0 || Index > 2) {
    ReportAssertion(QStringLiteral("false"), QString::fromLatin1(KELVO_SOURCE_FILE), __LINE__);
    Index = 0;
  }
  settings->viaShape = Index;
}

cParameterComboBox4WireBendShapes::cParameterComboBox4WireBendShapes(QWidget* creator,
                                                                     cDrawingSettings* settings,
                                                                     const QString& toolTip,
                                                                     const cWireBendTable& table)
  : cParameterComboBoxWithIcons(creator, settings, toolTip), wireBendTable(table)
{
  connect(this, qOverload<int>(&QComboBox::activated), this, &cParameterComboBox4WireBendShapes::SetWireBend);
  Setup();
}

void cParameterComboBox4WireBendShapes::AddIconItems()
{
  // One entry for each table row, so a position in the box is also an index into wireBendTable.
  for (const tWireBendEntry& entry : wireBendTable)
    addItem(GetSvgIcon(entry.iconKey), QString());
}

void cParameterComboBox4WireBendShapes::Update()
{
  // One picture can stand for several bends, so each row is searched for the current one. The loop
  // runs on after a hit: if two rows contain the bend, the later one is selected. If none does,
  // the selection does not move.
  for (int i = 0; i < wireBendTable.size() && i < count(); ++i)
    if (wireBendTable.at(i).bends.contains(settings->wireBend))
      setCurrentIndex(i);
}

void cParameterComboBox4WireBendShapes::SetWireBend(int Index)
{
  // Unlike the via boxes, a bad position changes nothing here, as there may be no row to fall back
  // on.
  if (Index < 0 || Index >= wireBendTable.size()) {
    ReportAssertion(QStringLiteral("Index < wireBendTable.size()"), QString::fromLatin1(KELVO_SOURCE_FILE),
                    __LINE__);
    return;
  }
  // Each row needs at least one bend, since first() requires a list that is not empty. If a row
  // holds bends 4 and 5, a setting of 5 shows its picture, and choosing that picture stores 4.
  settings->wireBend = wireBendTable.at(Index).bends.first();
}
