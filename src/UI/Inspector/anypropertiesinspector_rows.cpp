// The rows of the properties panel: a label in column 0 and an editor bound to a field
// of the page's record in column 1. Every builder looks for its kinds in the set it is
// handed, so the panel's order is the order of the calls in AddRows whatever the
// object reports.
#include "UI/Inspector/anypropertiesinspector.h"

#include "checks/designrules.h"
#include "commands/d_class.h"
#include "comboboxsetups/comboboxsetups.h"
#include "dialogs/u_dialog.h"
#include "editor/drawwindow.h"
#include "kelvoassert.h"
#include "model/o_any.h"
#include "model/o_drawin.h"
#include "model/o_pad.h"
#include "model/o_text.h"
#include "model/objecttypes.h"
#include "model/properties.h"
#include "settings.h"
#include "texttools.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QStyle>

#include <algorithm>

namespace AnyPropertiesInspectorRows {

// The border list's index is the border's bit set: bottom 1, right 2, top 4, left 8.
const char* const BorderTexts[] = {"none",
                                   "bottom",
                                   "right",
                                   "bottom right",
                                   "top",
                                   "bottom top",
                                   "right top",
                                   "bottom right top",
                                   "left",
                                   "bottom left",
                                   "right left",
                                   "bottom right left",
                                   "top left",
                                   "bottom top left",
                                   "right top left",
                                   "all",
                                   nullptr};

// The description's first plain line as the row shows it: a word too long for the
// panel's width gets a hyphen in its middle so that the label can wrap it.
QString WrappableDescription(const QString& description)
{
  // Splitting at single spaces turns a run of spaces into empty words, so the loop puts every
  // space back. The result ends in one extra space after the last word.
  const QStringList words = GetFirstPlainTextLine(description).split(QLatin1Char(' '));
  QString text;
  for (QString word : words) {
    // A word of 50 characters passes unchanged, while one of 51 is cut at 51 / 2 = 25 and becomes
    // 25 characters, a hyphen and 26 more. A word gets one hyphen however long it is, so 200
    // characters still leave two halves of 100. The loop variable is a copy because the insertion
    // changes it.
    if (word.size() > 50)
      word.insert(word.size() / 2, QLatin1Char('-'));
    text += word + QLatin1Char(' ');
  }
  return text;
}

} // namespace AnyPropertiesInspectorRows

using namespace AnyPropertiesInspectorRows;

// Builds all rows of one page. Each builder takes the next free grid row through the shared
// counter and moves it past the rows it adds, and most leave it alone when their kinds are missing
// from the set. The object is null when the rows stand for several objects, so builders that are
// handed it must cope with that.
void cAnyPropertiesInspector::AddRows(const cLayerSet& kinds, QGridLayout* grid, int& row, oAny* object)
{
  AddNameRow(kinds, grid, row, object);
  AddAttributeRows(kinds, grid, row);
  AddOffsetRow(kinds, grid, row, object);
  AddVariantRow(kinds, grid, row, object);
  AddPointRows(kinds, grid, row);
  AddInfoRows(kinds, grid, row);
  // This call also moves the angle between two fields. Where angles are not free, the builder puts
  // int(angleReal) into angleInt and sets angleReal to 0, so 90.0 becomes 90 and 0. A second call
  // without loading angleReal again would therefore show 0.
  AddRotationRows(kinds, grid, row, AllowsFreeAngles());
  AddLineRows(kinds, grid, row);
  AddTextRows(kinds, grid, row);
  AddLayerRows(kinds, grid, row);
  AddCurveRow(kinds, grid, row);
  AddModuleRows(kinds, grid, row, object);
  // The radius row belongs to this builder because it stands between the arc's center and its
  // angles. It appears for its own kind even when the object reports no arc.
  AddArcRows(kinds, grid, row);
  AddPolygonRows(kinds, grid, row);
  AddPinRows(kinds, grid, row, object);
  AddPadRows(kinds, grid, row);
  AddNetClassRow(kinds, grid, row);
  AddViaLengthRow(kinds, grid, row);
  AddFrameRows(kinds, grid, row);
  AddDimensionRows(kinds, grid, row);
  AddXrefRow(kinds, grid, row);
  AddLibraryRows(kinds, grid, row);
  AddValueRow(kinds, grid, row);
  AddFlagRows(kinds, grid, row);
  AddDescriptionRow(kinds, grid, row);
  AddGroupOptionRows(kinds, grid, row);
  AddGroupsRow(kinds, grid, row, object);
}

// Intersects the allowed layers of all inspected objects, skipping null entries, so that a layer
// on offer suits each of them. Objects that allow {1, 16} and {16, 17} leave {16}. With no object
// at all the result is an empty set.
cLayerSet cAnyPropertiesInspector::GetAllowedLayers() const
{
  cLayerSet layers;
  bool first = true;
  for (const oAny* object : GetObjects()) {
    if (!object)
      continue;
    // The first object's set has to be copied, not intersected: the set starts out empty, and an
    // intersection with it would stay empty whatever the objects allow.
    if (first)
      layers = object->GetAllowedLayers();
    else
      layers &= object->GetAllowedLayers();
    first = false;
  }
  return layers;
}

// Adds one labelled editor and moves the row counter on by one. The grid must already be installed
// on a widget, since that widget becomes the label's parent and, through the layout, the editor's.
void cAnyPropertiesInspector::PlaceEditorRow(QGridLayout* grid, int& row, const QString& label, cDialogItem* editor,
                                             int kind, bool forceReadOnly)
{
  // cDialogItem is the binding side of an editor and need not be a widget itself, hence the cast
  // at run time. When it fails, the row counter stays where it was and nothing is registered, so
  // the grid gets no gap.
  auto* widget = dynamic_cast<QWidget*>(editor);
  if (!widget) {
    KELVO_ASSERT(widget);
    return;
  }
  const int at = row++;
  grid->addWidget(widget, at, 1);
  RegisterRowEditor(editor, kind, forceReadOnly);
  grid->addWidget(new cBuddyLabel(label, widget, grid->parentWidget()), at, 0);
}

// Adds a row with a plain label on the left and the check box on the right, optionally with text
// of its own beside the box. The box is returned so that a caller such as AddFlagRows can still
// change its enabled state after it has been registered.
cCheckBox* cAnyPropertiesInspector::PlaceCheckRow(QGridLayout* grid, int& row, const QString& label, bool* field,
                                                  int kind, const QString& boxText)
{
  const int at = row++;
  QWidget* parent = grid->parentWidget();
  grid->addWidget(new QLabel(label, parent), at, 0);
  auto* box = new cCheckBox(field, boxText);
  auto* line = new QHBoxLayout();
  // A style may answer -1 when it has no single spacing to give, so the value is clamped before it
  // is used: -1 gives 0 and 6 gives 12.
  const int spacing = parent->style()->layoutSpacing(QSizePolicy::LineEdit, QSizePolicy::LineEdit, Qt::Horizontal);
  line->setSpacing(2 * std::max(spacing, 0));
  line->addWidget(box);
  line->addStretch(1);
  // The box is created without a parent. Adding the line to the grid makes it a child of the
  // grid's widget, which then owns it and deletes it with the page.
  grid->addLayout(line, at, 1);
  RegisterRowEditor(box, kind, false);
  return box;
}

// Places the name and value of an attribute by hand and not through PlaceEditorRow, because the
// labels here are plain ones without a buddy. Each row depends on its own kind, so either can
// appear without the other.
void cAnyPropertiesInspector::AddAttributeRows(const cLayerSet& kinds, QGridLayout* grid, int& row)
{
  QWidget* parent = grid->parentWidget();
  if (kinds.Contains(pkAttributeName)) {
    auto* edit = new cStringEdit(&properties.attributeName);
    // Editable only where the kind may change: the registration decides.
    edit->SetReadOnly(true);
    const int at = row++;
    grid->addWidget(new QLabel(QStringLiteral("Name"), parent), at, 0);
    grid->addWidget(edit, at, 1);
    RegisterRowEditor(edit, pkAttributeName, false);
  }
  if (kinds.Contains(pkAttributeValue)) {
    auto* edit = new cStringEdit(&properties.attributeValue);
    const int at = row++;
    grid->addWidget(new QLabel(QStringLiteral("Value"), parent), at, 0);
    grid->addWidget(edit, at, 1);
    RegisterRowEditor(edit, pkAttributeValue, true);
  }
}

void cAnyPropertiesInspector::AddInfoRows(const cLayerSet& kinds, QGridLayout* grid, int& row)
{
  // The rows appear in the order of this table, whatever the order of the kinds in the set. The
  // fields are texts already, so the editors need no number format or unit. To add such a row, add
  // an entry here.
  const struct {
    int kind;
    const char* label;
    QString* field;
  } infos[] = {{pkWireLength, "Length", &properties.wireLength},
               {pkWireDirection, "Angle", &properties.wireAngle},
               {pkWidthText, "Width", &properties.rectWidth},
               {pkHeightText, "Height", &properties.rectHeight},
               {pkGateName, "Gate", &properties.gate}};
  for (const auto& info : infos)
    if (kinds.Contains(info.kind))
      PlaceEditorRow(grid, row, QString::fromLatin1(info.label), new cStringEdit(info.field), info.kind,
                     IsReadOnlyKind(info.kind));
  if (kinds.Contains(pkSymbolName)) {
    // The editor is handed a function in place of a field, so its text comes from GetReferenceText
    // when the editor asks for it. The lambda holds this, so the editor must not outlive the
    // inspector.
    auto* edit = new cShadowEdit([this] { return GetReferenceText(pkSymbolName); }, nullptr);
    if (kinds.Contains(pkSymbolUrn))
      edit->setToolTip(properties.symbolUrn);
    PlaceEditorRow(grid, row, QStringLiteral("Symbol"), edit, pkSymbolName, IsReadOnlyKind(pkSymbolName));
  }
}

void cAnyPropertiesInspector::AddLineRows(const cLayerSet& kinds, QGridLayout* grid, int& row)
{
  oDrawing* drawing = GetDrawing();
  // The width row is left out when there is no drawing, because its list of sizes is a member of
  // the drawing's settings. The SMD size row below is still built in that case and gets a null
  // list.
  if (kinds.Contains(pkWidth) && drawing)
    PlaceEditorRow(grid, row, QStringLiteral("&Width"),
                   new cComboBox4Sizes(true, &drawing->GetSettings().wireWidth, &properties.width), pkWidth);
  if (kinds.Contains(pkStyle))
    PlaceEditorRow(grid, row, QStringLiteral("&Style"),
                   new cComboBox4Strings(true, WireStyleWords, &properties.style, -1), pkStyle);
  if (kinds.Contains(pkCap))
    PlaceEditorRow(grid, row, QStringLiteral("&Cap"), new cComboBox4Strings(true, WireCapWords, &properties.cap, -1),
                   pkCap);
  if (kinds.Contains(pkSmd))
    PlaceEditorRow(grid, row, QStringLiteral("&Smd Size"),
                   new cComboBox4Sizes2(true, drawing ? &drawing->GetSettings().smdSize : nullptr,
                                        &properties.smdWidth),
                   pkSmd);
}

void cAnyPropertiesInspector::AddTextRows(const cLayerSet& kinds, QGridLayout* grid, int& row)
{
  oDrawing* drawing = GetDrawing();
  // Text size and title size offer the same list from the drawing's settings. Without a drawing
  // both combo boxes are built with a null list.
  cParameterList* sizes = drawing ? &drawing->GetSettings().textSize : nullptr;
  if (kinds.Contains(pkSize))
    PlaceEditorRow(grid, row, QStringLiteral("&Size"), new cComboBox4Sizes(true, sizes, &properties.textSize),
                   pkSize);
  if (kinds.Contains(pkTitleSize))
    PlaceEditorRow(grid, row, QStringLiteral("&Title Size"),
                   new cComboBox4Sizes(true, sizes, &properties.titleSize), pkTitleSize);
  if (kinds.Contains(pkRatio))
    PlaceEditorRow(grid, row, QStringLiteral("&Ratio"),
                   new cComboBox4Numbers(true, 0, 31, properties.ratio, &properties.ratio, "%", 1), pkRatio,
                   IsReadOnlyKind(pkRatio));
  if (kinds.Contains(pkLineDistance))
    PlaceEditorRow(grid, row, QStringLiteral("Line Distance"),
                   new cComboBox4Numbers(true, 0, 250, properties.lineDistance, &properties.lineDistance, "%", 1),
                   pkLineDistance);
  if (kinds.Contains(pkFont)) {
    // In this branch the line is neither bound to properties.font nor registered, so the row
    // cannot change the stored font. The other branch edits the field as the rows around it do.
    if (IsReadOnlyKind(pkFont)) {
      // Every text is drawn in the vector font: the stored font is not worth an editor.
      auto* edit = new QLineEdit(QString::fromLatin1(TextFontWords[0]), grid->parentWidget());
      edit->setReadOnly(true);
      const int at = row++;
      grid->addWidget(edit, at, 1);
      grid->addWidget(new cBuddyLabel(QStringLiteral("&Font"), edit, grid->parentWidget()), at, 0);
    } else {
      PlaceEditorRow(grid, row, QStringLiteral("&Font"),
                     new cComboBox4Strings(true, TextFontWords, &properties.font, -1), pkFont);
    }
  }
  if (kinds.Contains(pkTitleFont))
    PlaceEditorRow(grid, row, QStringLiteral("&Title Font"),
                   new cComboBox4Strings(true, TextFontWords, &properties.titleFont, -1), pkTitleFont);
  if (kinds.Contains(pkAlign))
    PlaceEditorRow(grid, row, QStringLiteral("&Align"),
                   new cComboBox4Strings(true, TextAlignNames, &properties.align, 9), pkAlign);
}

void cAnyPropertiesInspector::AddLayerRows(const cLayerSet& kinds, QGridLayout* grid, int& row)
{
  oDrawing* drawing = GetDrawing();
  cDrawWindow* window = drawing ? drawing->GetWindow() : nullptr;
  // Both layer rows start from the same allowed set, and each adds just its own current layer. If
  // the objects allow {1, 16} and the field holds 21, the list offers 1, 16 and 21. If several
  // objects share no layer, the current one is all that is left.
  const auto add = [&](int kind, const char* label, uint8_t* field) {
    if (!kinds.Contains(kind))
      return;
    // The current layer stays on offer even where the objects may not go now.
    cLayerSet layers = GetAllowedLayers();
    // The insertion goes into a local copy, so the layer added for one row does not turn up in the
    // list of the other.
    layers.Insert(*field);
    PlaceEditorRow(grid, row, QString::fromLatin1(label), new cComboBox4Layers(true, window, layers, field), kind);
  };
  add(pkLayer, "&Layer", &properties.layer);
  add(pkGroupLayer, "&Annotation Layer", &properties.groupLayer);
}

void cAnyPropertiesInspector::AddPolygonRows(const cLayerSet& kinds, QGridLayout* grid, int& row)
{
  oDrawing* drawing = GetDrawing();
  if (kinds.Contains(pkPour))
    PlaceEditorRow(grid, row, QStringLiteral("&Polygon Pour"),
                   new cComboBox4Strings(true, PolygonPourWords, &properties.pour, -1), pkPour);
  // Spacing and isolate draw on two separate lists of the drawing's settings. Both rows are built
  // even without a drawing, then with a null list.
  if (kinds.Contains(pkSpacing))
    PlaceEditorRow(grid, row, QStringLiteral("&Spacing"),
                   new cComboBox4Sizes(true, drawing ? &drawing->GetSettings().polygonSpacing : nullptr,
                                       &properties.spacing),
                   pkSpacing);
  if (kinds.Contains(pkIsolate))
    PlaceEditorRow(grid, row, QStringLiteral("&Isolate"),
                   new cComboBox4Sizes(true, drawing ? &drawing->GetSettings().polygonIsolate : nullptr,
                                       &properties.isolate),
                   pkIsolate);
  // Ranks run from 1 to 6 in steps of 1, so 0 is not among the values this list offers.
  if (kinds.Contains(pkRank))
    PlaceEditorRow(grid, row, QStringLiteral("&Rank"),
                   new cComboBox4Numbers(true, 1, 6, properties.rank, &properties.rank, nullptr, 1), pkRank);
}

void cAnyPropertiesInspector::AddPinRows(const cLayerSet& kinds, QGridLayout* grid, int& row, oAny* object)
{
  // The last argument is the number of words on offer. A count of 9 covers indexes 0 to 8, while 8
  // stops at index 7 and so drops the last word for a port.
  if (kinds.Contains(pkDirection)) {
    // A port cannot supply: "sup", the last direction, is a pin's only. The rows of several
    // objects have no object of their own; their shared type tells.
    const bool port = object ? object->GetTypeId() == otPort : GetObjectType() == otPort;
    PlaceEditorRow(grid, row, QStringLiteral("&Direction"),
                   new cComboBox4Strings(true, PinDirectionWords, &properties.direction, port ? 8 : 9),
                   pkDirection);
  }
  // The upper bound is the largest 32-bit signed integer, so in effect a swap level is limited
  // only from below, at 0.
  if (kinds.Contains(pkSwapLevel))
    PlaceEditorRow(grid, row, QStringLiteral("&Swap Level"), new cSpinBox(&properties.swapLevel, 0, 2147483647, 1),
                   pkSwapLevel);
  // These five rows differ just in kind, label, word list and field, so a table drives them and
  // its order is their order on the panel. The editors store an index into the word list, which
  // ties the order of the words to the stored values.
  const struct {
    int kind;
    const char* label;
    const char* const* texts;
    int* field;
  } lists[] = {{pkLength, "&Length", PinLengthWords, &properties.length},
               {pkFunction, "&Function", PinFunctionWords, &properties.function},
               {pkVisible, "&Visible", PinVisibleWords, &properties.visible},
               {pkDisplay, "&Display", AttributeDisplayWords, &properties.display},
               {pkAddLevel, "A&dd Level", AddLevelWords, &properties.addLevel}};
  for (const auto& list : lists)
    if (kinds.Contains(list.kind))
      PlaceEditorRow(grid, row, QString::fromLatin1(list.label),
                     new cComboBox4Strings(true, list.texts, list.field, -1), list.kind);
}

void cAnyPropertiesInspector::AddPadRows(const cLayerSet& kinds, QGridLayout* grid, int& row)
{
  oDrawing* drawing = GetDrawing();
  cDrawingSettings* settings = drawing ? &drawing->GetSettings() : nullptr;
  // The type picks the lists and counts below. It comes from the inspector and not from a single
  // object, so it also serves when several objects are inspected together.
  const int type = GetObjectType();
  // A pad offers the pad diameters, and any other type falls back to the via diameters. Without a
  // drawing the list is null.
  if (kinds.Contains(pkDiameter))
    PlaceEditorRow(grid, row, QStringLiteral("Dia&meter"),
                   new cComboBox4Sizes(true,
                                       settings ? (type == otPad ? &settings->padDiameter : &settings->viaDiameter)
                                                : nullptr,
                                       &properties.diameter),
                   pkDiameter);
  if (kinds.Contains(pkViaDiameters)) {
    // Two rows, each a plain label beside its line: the diameters are derived, not edited.
    QWidget* parent = grid->parentWidget();
    const struct {
      const char* label;
      QString* field;
    } diameters[] = {{"Outer Layer Diam.", &properties.viaOuterDiameter},
                     {"Inner Layer Diam.", &properties.viaInnerDiameter}};
    for (const auto& diameter : diameters) {
      auto* line = new cStringEdit(diameter.field);
      // The label takes the current row and the line beneath takes the same row and then advances
      // it. The increment has to stay with the second call, or label and line would land in
      // different rows.
      grid->addWidget(new QLabel(QString::fromLatin1(diameter.label), parent), row, 0);
      grid->addWidget(line, row++, 1);
      RegisterRowEditor(line, pkViaDiameters, IsReadOnlyKind(pkViaDiameters));
    }
  }
  if (kinds.Contains(pkDrill)) {
    cParameterList* list = nullptr;
    // Pads and vias have drill lists of their own, and every other type gets the list for holes.
    // The list stays null without a drawing, but the row is still built.
    if (settings)
      list = type == otPad ? &settings->padDrill : type == otVia ? &settings->viaDrill : &settings->holeDrill;
    PlaceEditorRow(grid, row, QStringLiteral("&Drill"), new cComboBox4Sizes(true, list, &properties.drill), pkDrill);
  }
  // The count limits the shapes on offer: a via gets the first three names of the list and other
  // types get five. This relies on the shapes a via can have standing first in PadShapeNames.
  if (kinds.Contains(pkShape))
    PlaceEditorRow(grid, row, QStringLiteral("&Shape"),
                   new cComboBox4Strings(true, PadShapeNames, &properties.shape, type == otVia ? 3 : 5), pkShape);
  if (kinds.Contains(pkRoundness))
    PlaceEditorRow(grid, row, QStringLiteral("&Roundness"),
                   new cComboBox4Numbers(true, 0, 100, properties.roundness, &properties.roundness, "%", 1),
                   pkRoundness);
}

// Puts the class list and a button that opens the net class dialog into one cell. Just the list is
// bound and registered; the button changes no field of the record itself.
void cAnyPropertiesInspector::AddNetClassRow(const cLayerSet& kinds, QGridLayout* grid, int& row)
{
  if (!kinds.Contains(pkClass))
    return;
  oDrawing* drawing = GetDrawing();
  QWidget* parent = grid->parentWidget();
  auto* combo = new cComboBox4NetClasses(true, drawing ? &drawing->GetSettings() : nullptr,
                                         drawing ? drawing->GetDesignRules() : nullptr, &properties.netClass);
  auto* button = new QPushButton(QStringLiteral("..."), parent);
  // The drawing is asked for again at the click and not captured when the row is built, so the
  // dialog opens on whatever is inspected by then. If there is no drawing, the click does nothing.
  connect(button, &QPushButton::clicked, this, [this] {
    if (oDrawing* shown = GetDrawing())
      OpenNetClassDialog(shown);
  });
  auto* line = new QHBoxLayout();
  // The stretch of 1 against 0 gives all spare width to the list and leaves the button at its
  // natural size.
  line->addWidget(combo, 1);
  line->addWidget(button, 0);
  const int at = row++;
  grid->addLayout(line, at, 1);
  RegisterRowEditor(combo, pkClass, false);
  grid->addWidget(new cBuddyLabel(QStringLiteral("&Net Class"), combo, parent), at, 0);
}

// The label reads the same as in AddLayerRows, but the kind is pkVia and the bound field is
// viaSpan. An edit in this row does not touch properties.layer.
void cAnyPropertiesInspector::AddViaLengthRow(const cLayerSet& kinds, QGridLayout* grid, int& row)
{
  if (!kinds.Contains(pkVia))
    return;
  oDrawing* drawing = GetDrawing();
  PlaceEditorRow(grid, row, QStringLiteral("&Layer"),
                 new cComboBox4ViaLength(true, drawing ? &drawing->GetSettings() : nullptr, &properties.viaSpan),
                 pkVia);
}

void cAnyPropertiesInspector::AddFrameRows(const cLayerSet& kinds, QGridLayout* grid, int& row)
{
  // Both ranges pass through zero into negative numbers, so whatever reads these fields has to
  // expect columns from -127 to 127 and rows from -26 to 26.
  if (kinds.Contains(pkColumns))
    PlaceEditorRow(grid, row, QStringLiteral("&Columns"),
                   new cComboBox4Numbers(true, -127, 127, properties.columns, &properties.columns, nullptr, 1),
                   pkColumns);
  if (kinds.Contains(pkRows))
    PlaceEditorRow(grid, row, QStringLiteral("&Rows"),
                   new cComboBox4Numbers(true, -26, 26, properties.rows, &properties.rows, nullptr, 1), pkRows);
  // The chosen index is the stored bit set itself: 5 is 1 + 4 and shows "bottom top", 13 is 1 + 4
  // + 8 and shows "bottom top left". The texts must therefore not be reordered or sorted. No count
  // is given here, and the table ends in a null entry.
  if (kinds.Contains(pkBorder))
    PlaceEditorRow(grid, row, QStringLiteral("&Border"),
                   new cComboBox4Strings(true, BorderTexts, &properties.border, -1), pkBorder);
  // The dimension type is placed here, and AddRows calls AddDimensionRows next, so this row comes
  // directly above a dimension's line and unit rows.
  if (kinds.Contains(pkDtype))
    PlaceEditorRow(grid, row, QStringLiteral("&DType"),
                   new cComboBox4Strings(true, DimensionTypeWords, &properties.dimensionType, -1), pkDtype);
}

void cAnyPropertiesInspector::AddXrefRow(const cLayerSet& kinds, QGridLayout* grid, int& row)
{
  if (!kinds.Contains(pkXref))
    return;
  PlaceCheckRow(grid, row, QStringLiteral("Xref"), &properties.xref, pkXref);
}

void cAnyPropertiesInspector::AddLibraryRows(const cLayerSet& kinds, QGridLayout* grid, int& row)
{
  QWidget* parent = grid->parentWidget();
  // Builds a row for a library reference and shows its URN as a tool tip when the object reports
  // the URN's kind as well. The inner lambda takes the kind by value because the editor may call
  // it after this function has returned; the outer one may use references since it runs only
  // within this call.
  const auto reference = [&](int kind, const char* label, int urnKind, const QString& urn) {
    if (!kinds.Contains(kind))
      return;
    auto* edit = new cShadowEdit([this, kind] { return GetReferenceText(kind); }, nullptr);
    if (kinds.Contains(urnKind))
      edit->setToolTip(urn);
    PlaceEditorRow(grid, row, QString::fromLatin1(label), edit, kind, IsReadOnlyKind(kind));
  };
  // A note is a bare label in column 1 with nothing beside it in column 0. It has no field and is
  // not registered, so it cannot be edited; the tool tip carries the detail.
  const auto note = [&](int kind, const char* text, const QString& tip) {
    if (!kinds.Contains(kind))
      return;
    auto* label = new QLabel(QString::fromLatin1(text), parent);
    label->setToolTip(tip);
    grid->addWidget(label, row++, 1);
  };
  reference(pkDeviceName, "Device", pkDeviceSetUrn, properties.deviceSetUrn);
  if (kinds.Contains(pkModuleLocation))
    PlaceEditorRow(grid, row, QStringLiteral("Part@Module"),
                   new cShadowEdit([this] { return GetHierarchyText(); }, nullptr), pkModuleLocation,
                   IsReadOnlyKind(pkModuleLocation));
  reference(pkPackageName, "Footprint", pkPackageUrn, properties.packageUrn);
  reference(pkPackage3dName, "3D Package", pkPackage3dUrn, properties.package3dUrn);
  note(pkCustom3dPackage, "Using Custom 3D Package", properties.customPackage3d);
  note(pkOverridden3dPackage, "Overridden in Design", properties.libraryPackage3d);
  reference(pkLibraryName, "Library", pkLibraryUrn, properties.libraryUrn);
}

void cAnyPropertiesInspector::AddFlagRows(const cLayerSet& kinds, QGridLayout* grid, int& row)
{
  oDrawing* drawing = GetDrawing();
  if (kinds.Contains(pkAirwiresHidden))
    PlaceCheckRow(grid, row, QStringLiteral("Airwires hidden"), &properties.airwiresHidden, pkAirwiresHidden);
  // Without a drawing this box is enabled, whereas the lock box below is disabled in the same
  // case.
  if (kinds.Contains(pkPopulate)) {
    cCheckBox* box = PlaceCheckRow(grid, row, QStringLiteral("Populate"), &properties.populate, pkPopulate);
    // With a schematic beside it the schematic's variants decide what is populated.
    box->setEnabled(!drawing || !drawing->GetPartner());
  }
  if (kinds.Contains(pkLocked)) {
    cCheckBox* box = PlaceCheckRow(grid, row, QStringLiteral("Locked"), &properties.locked, pkLocked);
    const oAny* root = drawing ? drawing->GetRootObject() : nullptr;
    // Locking is offered on a drawing whose root is anything but a schematic. With no drawing at
    // all the box is disabled too.
    const bool enabled = drawing && !(root && root->GetTypeId() == otSchematic);
    box->setEnabled(enabled);
    // PlaceCheckRow has already advanced the counter, so the label is one row back: a box placed
    // in row 7 leaves the counter at 8 and its label at row 7, column 0. The label is dimmed along
    // with the box so that the whole row looks disabled.
    if (QLayoutItem* label = grid->itemAtPosition(row - 1, 0))
      if (label->widget())
        label->widget()->setEnabled(enabled);
  }
  if (kinds.Contains(pkOrphans))
    PlaceCheckRow(grid, row, QStringLiteral("Orphans"), &properties.orphans, pkOrphans);
  if (kinds.Contains(pkThermals))
    PlaceCheckRow(grid, row, QStringLiteral("Thermals"), &properties.thermals, pkThermals);
  if (kinds.Contains(pkStop)) {
    QString text;
    // Just vias get the extra text, which names the drill limit from the design rules in the unit
    // of the drawing's grid. Without rules the limit shown is 0. For other types the box stands
    // without the remark.
    if (GetObjectType() == otVia && drawing) {
      const cDesignRules* rules = drawing->GetDesignRules();
      const int limit = rules ? rules->mlViaStopLimit : 0;
      text = TR(" (not applicable if drill > %1)")
                 .arg(drawing->GetSettings().GetGridSnap().FormatUnitValue(int32_t(limit)));
    }
    PlaceCheckRow(grid, row, QStringLiteral("Stop"), &properties.stop, pkStop, text);
  }
  if (kinds.Contains(pkCream))
    PlaceCheckRow(grid, row, QStringLiteral("Cream"), &properties.cream, pkCream);
  if (kinds.Contains(pkFirst))
    PlaceCheckRow(grid, row, QStringLiteral("First"), &properties.first, pkFirst);
}

// An object without a description gets no row at all. The label is for reading only and is not
// registered, and the shortened text is not written back, so properties.description keeps its full
// content.
void cAnyPropertiesInspector::AddDescriptionRow(const cLayerSet& kinds, QGridLayout* grid, int& row)
{
  if (!kinds.Contains(pkDescription) || properties.description.isEmpty())
    return;
  QWidget* parent = grid->parentWidget();
  // The first line is plain already; read as rich text, a tag it decoded would make the
  // label read what the tag names.
  auto* text = new QLabel(parent);
  text->setTextFormat(Qt::PlainText);
  text->setText(WrappableDescription(properties.description));
  text->setWordWrap(true);
  const int at = row++;
  grid->addWidget(new QLabel(QStringLiteral("Description"), parent), at, 0);
  grid->addWidget(text, at, 1);
}

void cAnyPropertiesInspector::AddGroupOptionRows(const cLayerSet& kinds, QGridLayout* grid, int& row)
{
  // Unlike the rows of PlaceCheckRow, these boxes go straight into the cell and get a buddy label,
  // as any other editor does.
  const auto add = [&](int kind, const QString& label, bool* field) {
    if (!kinds.Contains(kind))
      return;
    PlaceEditorRow(grid, row, label, new cCheckBox(field, QString()), kind);
  };
  add(pkShowAnnotations, TR("Show Annotations"), &properties.showAnnotations);
  add(pkGroupSelectable, TR("Selectable"), &properties.selectable);
}

// Lists the groups the object belongs to and lets the user remove the one shown. The row needs a
// single object, so it is left out when several are inspected together.
void cAnyPropertiesInspector::AddGroupsRow(const cLayerSet& kinds, QGridLayout* grid, int& row, oAny* object)
{
  if (!kinds.Contains(pkGroupRefs) || !object)
    return;
  QWidget* parent = grid->parentWidget();
  // This sorts the record's own list and not a copy, so the order of properties.groups changes as
  // soon as the row is built. The combo box is filled afterwards and shows the same order.
  std::sort(properties.groups.begin(), properties.groups.end());
  auto* container = new QWidget(parent);
  auto* line = new QHBoxLayout(container);
  line->setContentsMargins(0, 0, 0, 0);
  auto* combo = new cComboBox(0, properties.groups);
  auto* remove = new QPushButton(TR("Remove"), container);
  line->addWidget(combo, 2);
  line->addWidget(remove);
  connect(remove, &QPushButton::clicked, this, [this, combo] {
    // The entry is found by its text, so the code does not depend on both lists having the same
    // indexes. A text that is not in the list gives -1 and nothing is removed. If a name occurred
    // twice, one click would take out its first occurrence.
    const int index = properties.groups.indexOf(combo->currentText());
    if (index < 0)
      return;
    // The record has to change before the combo box does, because removing the current item makes
    // the box signal a new one, and whatever reacts to that should find the group gone. With A, B
    // and C listed and B shown, the record holds A and C before the item disappears.
    properties.groups.removeAt(index);
    // The combo's new current item is applied as the edit of the row.
    combo->removeItem(combo->currentIndex());
  });
  const int at = row++;
  grid->addWidget(container, at, 1);
  // The combo box is registered as the row's editor, while the label below is tied to the
  // container that holds both the box and the button.
  RegisterRowEditor(combo, pkGroupRefs, false);
  grid->addWidget(new cBuddyLabel(TR("Groups"), container, parent), at, 0);
}
