/*
 * Runs the CHANGE command: a keyword picks a property, further words or a popup give its value,
 * and each left click or group click then writes that value to objects. Values do not travel
 * directly: ParseValue stores them in the drawing's settings (text, package names and the part
 * mask stay in the command), and ApplyToObject reads them back inside one undo step, so parsing
 * has to come before applying. The package, 3D package and technology kinds go another way,
 * through ChangePackage to the schematic part, with a chooser dialog when no name was given. The
 * popup menu encodes the kind in the data of its actions and hands back kind and text, which the
 * command parses as if typed.
 */
#include "commands/d_change.h"

#include "checks/designrules.h"
#include "checks/dfvias.h"
#include "commands/menuchange.h"
#include "cstools.h"
#include "dialogs/u_dialog.h"
#include "editor/displaydevice.h"
#include "dialogs/widgets/splitter.h"
#include "editor/drawwindow.h"
#include "editor/objectviewer.h"
#include "editor/editorwindow.h"
#include "geometry/primitiv.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/layerset.h"
#include "model/o_any.h"
#include "model/o_device.h"
#include "model/o_drawin.h"
#include "model/o_macro.h"
#include "model/o_package3d.h"
#include "model/o_elemen.h"
#include "model/o_group.h"
#include "model/o_instan.h"
#include "model/o_part.h"
#include "model/o_schema.h"
#include "model/o_sheet.h"
#include "model/o_text.h"
#include "model/properties.h"
#include "settings.h"
#include "texttools.h"
#include "u_ctrl/textbrowser.h"

#include <QAction>
#include <QCheckBox>
#include <QDesktopServices>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <QElapsedTimer>
#include <QList>
#include <QMenu>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>
#include <QStringList>

namespace {

// Marks that no keyword has been read yet. The popup uses the same value as its AllKinds, so a
// command without a keyword gets the full menu.
constexpr int NoKind = pkSelf;
// The popup menu's codes for the four parts of a dimension's lines.
constexpr int FirstDlinePart = 44;
// The keyword table below has 44 rows, so keywords take the codes 0 to 43 and the four parts
// follow directly with 44 to 47. One more keyword would collide with the first part unless these
// codes move, together with DlineWidthCode in the popup.
constexpr int LastDlinePart = 47;

// Short names for the editor bits, so that a row of the table can be read as a set of editors.
enum : int { kB = emBoard, kS = emSchematic, kY = emSymbol, kF = emFootprint, kD = emDeviceSet };

// The editors of each keyword, in kind order; 0 where the command checks none.
const int KeywordEditors[] = {
  kB | kS | kY | kF, // Layer
  kB | kS | kY | kF, // Width
  kB | kS | kY | kF, // Style
  kB | kS | kY | kF, // Cap
  kB | kF,         // Diameter
  kB | kF,         // Drill
  kB | kF,         // Shape
  kF,             // Smd
  kB | kS | kY | kF, // Spacing
  kB,             // Isolate
  kB | kS | kY | kF, // Pour
  kB,             // Rank
  kB | kF,         // Thermals
  kB,             // Orphans
  kF,             // Cream
  kB | kF,         // Stop
  kF,             // First
  kB | kS | kY | kF, // Size
  kB | kS | kY | kF, // Ratio
  kB | kS | kY | kF, // Font
  kB | kS | kY | kF, // Text
  kB | kS | kY | kF, // Align
  kY,             // Direction
  kY,             // Function
  kY,             // Length
  kY,             // Visible
  kY | kD,         // SwapLevel
  kD,             // AddLevel
  kF,             // Roundness
  kB | kS,         // Class
  kB | kS,         // Package
  kB | kS,         // Package3d
  kB | kS,         // Technology
  kB,             // Via
  kB | kS,         // Display
  kB | kS | kY | kF, // Columns
  kB | kS | kY | kF, // Rows
  kB | kS | kY | kF, // Border
  kS,             // Xref
  kB | kS | kY | kF, // Dtype
  kB | kS | kY | kF, // Dline
  kB | kS | kY | kF, // Dunit
  kB | kS | kY | kF, // LineDistance
  0,             // Populate
};
// Catches a missing or surplus row when keywords are added, but not rows in the wrong order: the
// index into the table is the kind itself.
static_assert(sizeof KeywordEditors / sizeof KeywordEditors[0] == pkLastKeyword + 1, "one editor mask per keyword");

// "Board", "Board and Footprint", "Board, Schematic and Symbol".
QString JoinEditorNames(int mask)
{
  const QStringList names = GetEditorKindNames(mask);
  // With one name the join returns that name, and with an empty mask an empty string; the line
  // below needs at least two names.
  if (names.size() < 2)
    return names.join(QString());
  return names.mid(0, names.size() - 1).join(QStringLiteral(", ")) + TR(" and ") + names.last();
}

// These kinds are handled apart throughout: they change a schematic part rather than the clicked
// object, their names are kept in m_variant instead of the settings, and they are refused outside
// the default assembly variant.
bool IsPackageKind(int kind)
{
  return kind == pkPackage || kind == pkPackage3d || kind == pkTechnology;
}

// The message of a failed parse for the kinds whose parser reports nothing itself.
QString InvalidValueMessage(int kind)
{
  // The cases correspond to those in ParseValue that assign ok instead of returning directly. A
  // kind added there needs a message here as well, or its failure is reported with an empty text.
  switch (kind) {
  case pkShape:
    return TR("Invalid pad shape: %1");
  case pkPour:
    return TR("Invalid polygon pour: %1");
  case pkThermals:
    return TR("Invalid thermals: %1");
  case pkOrphans:
    return TR("Invalid polygon orphans: %1");
  case pkCream:
    return TR("Invalid cream: %1");
  case pkStop:
    return TR("Invalid stop: %1");
  case pkFirst:
    return TR("Invalid first: %1");
  case pkDirection:
    return TR("Invalid pin direction: %1");
  case pkFunction:
    return TR("Invalid pin function: %1");
  case pkLength:
    return TR("Invalid pin length: %1");
  case pkVisible:
    return TR("Invalid pin visible: %1");
  case pkAddLevel:
    return TR("Invalid add level: %1");
  case pkDisplay:
    return TR("Invalid attribute display: %1");
  case pkXref:
    return TR("Invalid xref: %1");
  case pkPopulate:
    return TR("Invalid populate: %1");
  default:
    return QString();
  }
}

// Where the object shows on the screen, so the text prompt opens over it.
QRect ObjectScreenRect(cDrawWindow& canvas, QWidget& host, const oAny& object)
{
  const cBox box = object.GetBoundingBox();
  const cDisplayDevice* device = canvas.GetDisplayDevice();
  // A left edge beyond the right one means the object has no extent; the null rectangle then
  // leaves the dialog without an object to lie over.
  if (!device || box.left > box.right)
    return QRect();
  const QPoint a(RoundToInt(device->WorldToPixelX(box.left)), RoundToInt(device->WorldToPixelY(box.top)));
  const QPoint b(RoundToInt(device->WorldToPixelX(box.right)), RoundToInt(device->WorldToPixelY(box.bottom)));
  // The rectangle is normalised because top and bottom may swap when world coordinates become
  // pixels, and a QRect with negative height would be invalid.
  return QRect(host.mapToGlobal(a), host.mapToGlobal(b)).normalized();
}

} // namespace

cCmdChange::cCmdChange() = default;

// The position in PropertyKeywords is the kind used everywhere else. WordParameter takes a
// negative result as an unknown word.
int cCmdChange::FindKeyword(const QString& word)
{
  return FindStringInTablePrefix(PropertyKeywords, word);
}

int cCmdChange::GetKeywordEditors(int kind)
{
  // The range check keeps the codes 44 to 47 of the dimension line parts from reading past the
  // table. A result of 0 means that the caller skips the editor check.
  return kind >= 0 && kind <= pkLastKeyword ? KeywordEditors[kind] : 0;
}

// The drawing's mode serves as a bit to test against the masks of KeywordEditors. Without a
// drawing it is 0, which matches no editor.
int cCmdChange::GetEditorBit() const
{
  const oDrawing* drawing = GetDrawing();
  return drawing ? drawing->GetSettings().GetMode() : 0;
}

// Puts the command back to where the next word is read as a keyword, and drops values, part names
// and texts left by an earlier run.
cCommand::eCommandState cCmdChange::Start()
{
  m_kind = NoKind;
  m_valueValid = false;
  m_groupMode = false;
  m_pendingValue.clear();
  m_pendingPart.clear();
  m_variant.clear();
  m_text.clear();
  m_clickTimer.invalidate();
  if (oDrawing* drawing = GetDrawing())
    drawing->GetSettings().ResetChangeFlags();
  return csContinue;
}

// True for the first 100 ms after the popup was closed without a choice, so the mouse click that
// dismissed it does not also change an object. The timer is started in AfterParameters; while it
// is invalid, clicks pass.
bool cCmdChange::IsClickTooSoon() const
{
  return m_clickTimer.isValid() && m_clickTimer.elapsed() <= 100;
}

// The first accepted word sets the kind; later words are its value. A text is kept as it is,
// package kinds pair words into part and variant, and other values are gathered until ParsePending
// reads them in one go.
cCommand::eCommandState cCmdChange::WordParameter(const QString& word)
{
  oDrawing* drawing = GetDrawing();
  if (!drawing)
    return csError;
  if (m_kind == NoKind) {
    const int kind = FindKeyword(word);
    if (kind < 0)
      return Error(TR("Unknown change option: %1").arg(word));
    // Populate has the mask 0 and so passes here; its own condition is checked further down.
    const int editors = GetKeywordEditors(kind);
    if (editors && !(editors & GetEditorBit()))
      return Error(TR("Parameter '%1' is only valid in %2 Editor")
                     .arg(QString::fromLatin1(PropertyKeywords[kind]).toLower(), JoinEditorNames(editors)));
    const bool paired = drawing->GetPartner() != nullptr;
    const bool board = GetEditorBit() == emBoard;
    if (IsPackageKind(kind)) {
      // Packages belong to the schematic part, so a board can change them only when a partner
      // drawing is there to hold it.
      if (board && !paired)
        return Error(TR("This operation is only possible with active f/b annotation!\n\nUse the REPLACE command "
                        "instead if you don't have a schematic."));
      if (!CheckDefaultVariant(false))
        return Error(TR("Change of package, 3d package, or technology is only possible in the default assembly "
                        "variant!"));
    }
    // The condition holds just for a board without a partner. The other editors and a paired board
    // get the message, which is why the table lists no editors for this kind.
    if (kind == pkPopulate && !(board && !paired))
      return Error(TR("This operation is only possible in a board without active f/b annotation!\n\nThe VARIANT "
                      "command has to be used in the schematic instead."));
    // Set only after the checks, so a rejected keyword leaves the kind unset and the next word is
    // again taken as a keyword.
    m_kind = kind;
    return csContinue;
  }
  if (m_kind == pkText) {
    // A later word replaces an earlier one; a text with spaces has to arrive as one quoted
    // parameter.
    m_text = word;
    return csContinue;
  }
  if (IsPackageKind(m_kind)) {
    // Two orders are understood. In PACKAGE 'FK' R1 R2 the variant is known first, so R1 and R2
    // are each changed as soon as they are read. In PACKAGE R1 FK the word R1 waits in
    // m_pendingPart until FK arrives and completes the pair.
    if (!m_variant.isEmpty() || m_pendingPart.isEmpty()) {
      m_pendingPart = ToUpperAscii(word);
      // A lone part name is applied without a variant only when it ends an interactive line;
      // ApplyToObject then leads to the chooser. Otherwise the name stays pending, because the
      // next word may be its variant.
      if (!m_variant.isEmpty() || (IsInteractive() && GetQueue() && !HasMoreParameters(*GetQueue()))) {
        const QString name = m_pendingPart;
        m_pendingPart.clear();
        if (oPart* part = FindPart(name, true))
          ApplyToObject(part);
        else
          return csError;
      }
    } else {
      // The second word of a pair is the variant. Names of 3D packages keep their case, while
      // package and technology names are compared in upper case.
      m_variant = m_kind == pkPackage3d ? word : ToUpperAscii(word);
      const QString name = m_pendingPart;
      m_pendingPart.clear();
      oPart* part = FindPart(name, true);
      if (part)
        ApplyToObject(part);
      // Cleared before the error return too, so that in R1 FK R2 N the word R2 starts a new pair
      // instead of being changed to FK.
      m_variant.clear();
      if (!part)
        return csError;
    }
    return csContinue;
  }
  // The pour word with index 2 exists only for boards and footprints. Build keeps to the same rule
  // by cutting the list to its first two words in the other editors, so both places have to change
  // together.
  if (m_kind == pkPour && !(GetEditorBit() & (emBoard | emFootprint)) &&
      FindStringInTablePrefix(PolygonPourWords, word) == 2)
    return Error(TR("Parameter '%1' is only valid in %2 Editor").arg(word, JoinEditorNames(emBoard | emFootprint)));
  // The words of one value are joined by single spaces, so a size pair typed as 1 2 reaches the
  // parser as the one text "1 2".
  if (!m_pendingValue.isEmpty())
    m_pendingValue += QLatin1Char(' ');
  m_pendingValue += word;
  return csContinue;
}

// A quoted name in front of the parts is the variant for those that follow, typed or clicked, and
// stays in force after each of them. For other kinds quotes make no difference here.
cCommand::eCommandState cCmdChange::QuotedParameter(const QString& text)
{
  if (!IsPackageKind(m_kind))
    return WordParameter(text);
  // An empty quoted name is a name too: the device whose variant name is empty.
  const QString name = text.isEmpty() ? QStringLiteral("''") : text;
  // A part is already waiting, as in PACKAGE R1 'FK', so the name completes that pair. The two
  // quote marks standing for an empty name keep it from looking like no variant at all;
  // ApplyToPart turns them back into an empty string.
  if (!m_pendingPart.isEmpty())
    return WordParameter(name);
  m_variant = m_kind == pkPackage3d ? name : ToUpperAscii(name);
  return csContinue;
}

// Reads a value that is still pending, so that it reaches the settings even if no object was
// changed with it.
void cCmdChange::Finish()
{
  ParsePending();
}

// Tells whether a valid value is at hand. Only a pending text is parsed; with none pending the
// result of the last parse stands, so one value serves for several clicks.
bool cCmdChange::ParsePending()
{
  if (m_pendingValue.isEmpty())
    return m_valueValid;
  const QString text = ToUpperAscii(m_pendingValue);
  // Emptied before parsing, so a rejected text is neither tried again nor joined with the words
  // that come next.
  m_pendingValue.clear();
  m_valueValid = ParseValue(m_kind, text);
  return m_valueValid;
}

// Stores the value in the settings and returns whether it was accepted. The cases that return
// directly leave error messages to their parser, while those that set ok are reported at the end.
// Callers pass upper case, except for net classes chosen in the popup.
bool cCmdChange::ParseValue(int kind, const QString& text)
{
  oDrawing* drawing = GetDrawing();
  if (!drawing)
    return false;
  cDrawingSettings& settings = drawing->GetSettings();
  bool ok = true;
  switch (kind) {
  case pkLayer: {
    int layer = 0;
    bool number = false;
    const int value = text.toInt(&number);
    // Text that reads as a number is looked up as a layer number only, not as a name. The layer
    // has to exist in the drawing; 0 stands for not found and so can't be chosen.
    if (number) {
      if (drawing->FindLayer(value))
        layer = value;
    } else if (const oLayer* named = drawing->FindLayerByName(text, false)) {
      layer = named->GetLayer();
    }
    if (!layer) {
      Error(TR("Unknown layer: %1").arg(text));
      return false;
    }
    SetCurrentLayer(layer, true);
    return true;
  }
  case pkWidth:
    return SetWireWidth(settings, text);
  case pkStyle:
    return SetWireStyle(settings, text);
  case pkCap:
    return SetWireCap(settings, text);
  case pkDiameter:
    return SetDiameter(settings, text);
  case pkDrill:
    return SetDrill(settings, text);
  case pkShape:
    ok = SetShape(settings, text, false);
    break;
  case pkSmd:
    return SetSmdSize(settings, text);
  case pkSpacing:
    return SetPolygonSpacing(settings, text);
  case pkIsolate:
    return SetPolygonIsolate(settings, text);
  case pkPour:
    ok = SetPolygonPour(settings, text);
    break;
  case pkRank:
    return SetPolygonRank(settings, text);
  case pkThermals:
    ok = SetThermals(settings, text);
    break;
  case pkOrphans:
    ok = SetOrphans(settings, text);
    break;
  case pkCream:
    ok = SetCream(settings, text);
    break;
  case pkStop:
    ok = SetStop(settings, text);
    break;
  case pkFirst:
    ok = SetFirst(settings, text);
    break;
  case pkSize:
    return SetTextSize(settings, text);
  case pkRatio:
    return SetTextRatio(settings, text);
  case pkFont:
    return SetFont(settings, text);
  case pkAlign:
    return SetTextAlign(settings, text);
  case pkDirection:
    ok = SetPinDirection(settings, text);
    break;
  case pkFunction:
    ok = SetPinFunction(settings, text);
    break;
  case pkLength:
    ok = SetPinLength(settings, text);
    break;
  case pkVisible:
    ok = SetPinVisible(settings, text);
    break;
  case pkSwapLevel:
    return SetSwapLevel(settings, text);
  case pkAddLevel:
    ok = SetAddLevel(settings, text);
    break;
  case pkRoundness:
    return SetRoundness(settings, text);
  case pkClass:
    return SetNetClass(settings, text, drawing->GetDesignRules());
  case pkVia:
    return SetViaLayers(settings, text);
  case pkDisplay:
    ok = SetAttributeDisplay(settings, text);
    break;
  case pkColumns:
    return SetFrameColumns(settings, text);
  case pkRows:
    return SetFrameRows(settings, text);
  case pkBorder:
    return SetFrameBorder(settings, text);
  case pkXref:
    ok = SetXref(settings, text);
    break;
  case pkDtype:
    return SetDimensionType(settings, text);
  case pkDline:
    // The mask starts at zero so that parts of an earlier Dline value are not carried along.
    // ApplyToObject passes it on to ChangeDline with the widths and lengths, and Dunit uses it in
    // the same way.
    m_partMask = 0;
    return SetDimensionLines(settings, text, &m_partMask, 0);
  case pkDunit:
    m_partMask = 0;
    return SetDimensionUnit(settings, text, &m_partMask);
  case pkLineDistance:
    return SetLineDistance(settings, text);
  case pkPopulate:
    ok = SetPopulate(settings, text);
    break;
  default:
    // Values picked in the popup carry the code of their part, which becomes an index: 44 gives 0
    // for the line width, 45 gives 1 for the extension line width, 46 gives 2 for its length and
    // 47 gives 3 for its offset.
    if (kind >= FirstDlinePart && kind <= LastDlinePart) {
      m_partMask = 0;
      return SetDimensionLines(settings, text, &m_partMask, kind - FirstDlinePart);
    }
    // Text, the package kinds and no kind at all take their words unparsed.
    return true;
  }
  if (!ok)
    Error(InvalidValueMessage(kind).arg(text));
  return ok;
}

// Decides at the end of a line whether the user still has to be asked. A valid value goes straight
// to the prompt; otherwise the popup opens, filtered to the kind if one was typed. Choices that
// the popup can't hold, such as layers or free numbers, are asked for in a dialog of their own.
cCommand::eCommandState cCmdChange::AfterParameters()
{
  oDrawing* drawing = GetDrawing();
  if (!drawing)
    return csError;
  if (!ParsePending()) {
    // For a kind without a value list, such as Ratio or Package, the filtered menu stays empty.
    // Exec then returns true without showing anything, and the branches below ask in their own
    // way.
    cMenuChange menu(drawing->GetSettings(), m_kind, drawing);
    const bool chosen = menu.Exec(GetPopupPosition());
    // Taken over before looking at the result, so a popup closed without a choice also hands back
    // its kind, which hovering over items may have changed.
    m_kind = menu.GetKind();
    if (!chosen) {
      m_clickTimer.start();
      return csContinue;
    }
    // A value chosen here leaves value-valid alone: the next end of the line asks again.
    const QString value = menu.GetValue();
    if (m_kind == pkLayer) {
      ChooseLayer(GetLayerSet(), drawing->GetSettings().GetCurrentLayer());
    } else if (IsPackageKind(m_kind)) {
      // Repeated here because a kind picked in the popup has not passed the checks in
      // WordParameter.
      if (!CheckDefaultVariant(false))
        return Error(TR("Change of package, 3d package, or technology is only possible in the default assembly "
                        "variant!"));
    } else if (m_kind >= FirstDlinePart && m_kind <= LastDlinePart) {
      // The part code is needed only for parsing. The command itself continues with Dline, the
      // kind that ApplyToObject and the prompt know.
      const int part = m_kind;
      m_kind = pkDline;
      ParseValue(part, ToUpperAscii(value));
    } else if (m_kind != pkText) {
      const cDrawingSettings& settings = drawing->GetSettings();
      // The kinds whose menu entry has no list of values and which take a plain number. The dialog
      // opens with the number now in the settings.
      struct {
        int kind;
        const char* title;
        const char* label;
        int value;
      } const prompts[] = {
        {pkRatio, "Change Ratio", "New Ratio:", settings.textRatio},
        {pkSwapLevel, "Change SwapLevel", "New SwapLevel:", settings.swapLevel},
        {pkRoundness, "Change Roundness", "New Roundness:", settings.roundness},
        {pkColumns, "Change Columns", "New Columns:", settings.frameColumns},
        {pkRows, "Change Rows", "New Rows:", settings.frameRows},
        {pkLineDistance, "Change Line Distance", "New Line Distance:", settings.lineDistance},
      };
      // Kinds missing from the table keep the text of the chosen menu item, and the loop leaves it
      // untouched.
      QString text = value;
      for (const auto& prompt : prompts) {
        if (prompt.kind != m_kind)
          continue;
        cStringDialog dialog(editorWindow, TR(prompt.title), TR(prompt.label), QString::number(prompt.value));
        // Cancelling the number dialog ends with an error state, unlike a dismissed popup, after
        // which the command waits for more input.
        if (!dialog.Execute(GetPopupPosition()))
          return csError;
        text = dialog.GetText();
        break;
      }
      // A class entry reads "number name" and names keep their case, so it is matched as shown.
      if (m_kind != NoKind)
        ParseValue(m_kind, m_kind == pkClass ? text : ToUpperAscii(text));
    }
  }
  // The kind is used as an index into PropertyKeywords, so values outside the table, such as an
  // unset kind, must not get there.
  if (m_kind >= 0 && m_kind <= pkLastKeyword)
    SetPrompt(TR("Left-click on object to change %1").arg(QString::fromLatin1(PropertyKeywords[m_kind])));
  return csContinue;
}

cCommand::eCommandState cCmdChange::Click(int32_t x, int32_t y, uint32_t)
{
  if (IsClickTooSoon())
    return csContinue;
  // Words that no end of line has parsed yet are read now. If they are no valid value the click is
  // dropped, so the object is not changed with an older setting.
  if (!m_pendingValue.isEmpty() && !ParsePending())
    return csContinue;
  // The kind goes into the pick as well, and ApplyToObject may still pass the change on from the
  // picked object to the owner of the property.
  if (oAny* object = PickObject(x, y, cLayerSet(), cLayerSet(), 0, m_kind, false))
    ApplyToObject(object);
  return csContinue;
}

// A command run inside CHANGE may have changed the settings the value went to, so the
// value is asked for again at the next end of a line.
void cCmdChange::Reset(bool, bool discard)
{
  if (!discard)
    return;
  SetPrompt(QStringLiteral(""));
  m_valueValid = false;
}

// Applies the value to the whole group in a single call, and so in a single undo step.
cCommand::eCommandState cCmdChange::RightClick(int32_t, int32_t, uint32_t)
{
  if (!CheckGroup(false))
    return csContinue;
  // Without a given text ChangeText would have to prompt, and it does so only for a single text
  // object. With a text on the command line the group is accepted.
  if (m_kind == pkText && m_text.isEmpty())
    return Error(TR("Can't do this with groups!"));
  ParsePending();
  oDrawing* drawing = GetDrawing();
  // Set only around this call. It makes ChangePackage go through the members of the group instead
  // of expecting one part.
  m_groupMode = true;
  ApplyToObject(drawing->GetGroup());
  m_groupMode = false;
  return csContinue;
}

// Clicks, group clicks and part names typed on the command line meet here. The value is taken from
// the settings and members as they are, so it has to be parsed beforehand.
void cCmdChange::ApplyToObject(oAny* object)
{
  oDrawing* drawing = GetDrawing();
  if (!drawing || !object)
    return;
  if (drawWindow)
    drawWindow->SetPseudoObject(nullptr, false, false, IdentityTransformation, false);
  const bool group = object == drawing->GetGroup();
  // Opens the undo step that the last line closes. The code in between has no early return; one
  // added there would leave the step open.
  drawing->BeginUndoStep(GetCommandLine(group ? QStringLiteral("Group") : QString()));
  // A property can belong to another object than the one picked. When no owner is named, the
  // object itself takes the change.
  oAny* target = object->GetPropertyOwner(m_kind, false);
  if (!target)
    target = object;
  const cDrawingSettings& s = drawing->GetSettings();
  switch (m_kind) {
  case pkLayer:
    target->ChangeLayer(s.GetCurrentLayer());
    break;
  case pkWidth:
    target->ChangeWidth(s.wireWidth.GetCurrent());
    break;
  case pkStyle:
    target->ChangeStyle(s.wireStyle);
    break;
  case pkCap:
    target->ChangeCap(s.wireCap);
    break;
  case pkDiameter:
    target->ChangeDiameter(s.padDiameter.GetCurrent());
    break;
  case pkDrill:
    target->ChangeDrill(s.padDrill.GetCurrent());
    break;
  case pkShape:
    target->ChangeShape(s.padShape);
    break;
  case pkSmd:
    target->ChangeSmdSize(s.smdSize.GetCurrentX(), s.smdSize.GetCurrentY());
    break;
  case pkSpacing:
    target->ChangeSpacing(s.polygonSpacing.GetCurrent());
    break;
  case pkIsolate:
    target->ChangeIsolate(s.polygonIsolate.GetCurrent());
    break;
  case pkPour:
    target->ChangePour(s.polygonPour);
    break;
  case pkRank:
    target->ChangeRank(s.polygonRank);
    break;
  case pkThermals:
    target->ChangeThermals(s.thermals);
    break;
  case pkOrphans:
    target->ChangeOrphans(s.polygonOrphans);
    break;
  case pkCream:
    target->ChangeCream(s.cream);
    break;
  case pkStop:
    target->ChangeStop(s.stop);
    break;
  case pkFirst:
    target->ChangeFirst(s.first);
    break;
  case pkSize:
    target->ChangeSize(s.textSize.GetCurrent());
    break;
  case pkRatio:
    target->ChangeRatio(s.textRatio);
    break;
  case pkFont:
    target->ChangeFont(s.textFont);
    break;
  case pkText:
    ChangeText(target);
    break;
  case pkAlign:
    target->ChangeAlign(s.textAlign);
    break;
  case pkDirection:
    target->ChangeDirection(s.pinDirection);
    break;
  case pkFunction:
    target->ChangeFunction(s.pinFunction);
    break;
  case pkLength:
    target->ChangeLength(s.pinLength);
    break;
  case pkVisible:
    target->ChangeVisible(s.pinVisible);
    break;
  case pkSwapLevel:
    target->ChangeSwapLevel(s.swapLevel);
    break;
  case pkAddLevel:
    target->ChangeAddLevel(s.addLevel);
    break;
  case pkRoundness:
    target->ChangeRoundness(s.roundness);
    break;
  case pkClass:
    // Some nets refuse a new class, as the message explains for hierarchical structures, so the
    // target is asked first.
    if (target->CanChangeProperty(pkClass))
      target->ChangeNetClass(s.netClass);
    else
      ShowError(TR("Can't change net class. Nets in hierarchical structures have to be changed in the schematic!"));
    break;
  case pkVia:
    target->ChangeViaLength(s.viaLayers);
    break;
  case pkDisplay:
    target->ChangeDisplay(s.attributeDisplay);
    break;
  case pkColumns:
    target->ChangeColumns(s.frameColumns);
    break;
  case pkRows:
    target->ChangeRows(s.frameRows);
    break;
  case pkBorder:
    target->ChangeBorder(s.frameBorder);
    break;
  case pkXref:
    target->ChangeXref(s.xref);
    break;
  case pkDtype:
    target->ChangeDtype(s.dimensionType);
    break;
  case pkDline:
    target->ChangeDline(s.dimensionLineWidth.GetCurrent(), s.extensionLineWidth.GetCurrent(),
                        s.extensionLineLength.GetCurrent(), s.extensionLineOffset.GetCurrent(), m_partMask);
    break;
  case pkDunit:
    target->ChangeDunit(s.dimensionUnit, s.dimensionUnitShown, s.dimensionPrecision, m_partMask);
    break;
  case pkLineDistance:
    target->ChangeLineDistance(s.lineDistance);
    break;
  case pkPopulate:
    target->ChangePopulate(s.populate);
    break;
  case pkPackage:
  case pkPackage3d:
  case pkTechnology:
    ChangePackage(target, m_kind);
    break;
  default:
    break;
  }
  // The flash confirms a change, so it is limited to targets that list the property among those
  // they support.
  if (target->GetSupportedProperties().Contains(m_kind))
    FlashObject(target);
  drawing->EndUndoStep();
}

// With a text from the command line any target is handed that text. Without one, a dialog offers
// the present text for editing, which needs a real text object; other targets are left as they
// are.
void cCmdChange::ChangeText(oAny* target)
{
  if (!m_text.isEmpty()) {
    target->ChangeText(m_text);
    return;
  }
  oText* text = dynamic_cast<oText*>(target);
  if (!text)
    return;
  const QString old = text->GetText();
  cTextDialog dialog(editorWindow, TR("Change Text"), TR("New text:"), old);
  dialog.SetDialogName(QStringLiteral("Text"), QSize(408, 408));
  if (drawWindow && editorWindow)
    dialog.SetSavedRect(ObjectScreenRect(*drawWindow, *editorWindow, *target));
  // Cancelling, clearing the field or leaving the text as it was changes nothing.
  if (dialog.Execute() && !dialog.GetText().isEmpty() && dialog.GetText() != old)
    target->ChangeText(dialog.GetText());
}

// Looks in one schematic only: the current one of the drawing, else the drawing's main schematic,
// else that of the partner, which is how a board finds its parts. Callers with a more fitting
// message of their own pass report as false.
oPart* cCmdChange::FindPart(const QString& name, bool report)
{
  oDrawing* drawing = GetDrawing();
  if (!drawing)
    return nullptr;
  const oSchematicBase* schematic = drawing->GetCurrentSchematicBase();
  if (!schematic)
    schematic = drawing->GetSchematic();
  if (!schematic)
    if (const oDrawing* partner = drawing->GetPartner())
      schematic = partner->GetSchematic();
  if (oPart* part = schematic ? schematic->FindPart(name) : nullptr)
    return part;
  if (report)
    Error(TR("Part '%1' not found!").arg(name));
  return nullptr;
}

namespace {

// Whether the name is that of a part inside a module instance only.
bool IsHierarchicalPartName(const oDrawing* drawing, const QString& name)
{
  const oDrawing* partner = drawing ? drawing->GetPartner() : nullptr;
  const oSchematic* schematic = partner ? partner->GetSchematic() : nullptr;
  // A part found directly under the name takes precedence, so the hierarchical lookup counts only
  // when the plain one fails. Drawings without a partner schematic give false.
  return schematic && !schematic->FindPart(name) && schematic->FindPartByHierarchicalName(name);
}

QString UpperKeyword(int kind)
{
  return QString::fromLatin1(PropertyKeywords[kind]).toUpper();
}

} // namespace

// Leads from a board element to its schematic part. A null result has been reported already, so
// callers just stop.
oPart* cCmdChange::FindPartOfElement(const oElement* element, int kind)
{
  if (IsHierarchicalPartName(GetDrawing(), element->GetName())) {
    Error(TR("CHANGE %1 is not possible for element %2. \nParts in hierarchical structures have to be changed in "
             "the schematic!")
            .arg(UpperKeyword(kind), element->GetName()));
    return nullptr;
  }
  // The silent form of the search is used because the message below tells more, namely that
  // REPLACE is the way for elements without a part.
  oPart* part = FindPart(element->GetName(), false);
  if (!part)
    Error(TR("The element '%1' has no corresponding part in the schematic!\n\nUse the REPLACE command instead.")
            .arg(element->GetName()));
  return part;
}

void cCmdChange::ApplyToPart(oPart* part, int kind)
{
  const QString name = m_variant == QLatin1String("''") ? QString() : m_variant;
  if (kind == pkPackage)
    part->ChangePackageVariant(name);
  else if (kind == pkPackage3d)
    part->ChangePackage3d(name);
  else
    part->ChangeTechnology(name);
}

// Brings groups, board elements and parts down to schematic parts and changes those. A known
// variant is applied directly. Without one a single part gets the chooser, and a group gets an
// error, since one choice can't fit parts of different device sets.
void cCmdChange::ChangePackage(oAny* target, int kind)
{
  oDrawing* drawing = GetDrawing();
  if (!drawing || !target)
    return;
  if (m_groupMode) {
    if (m_variant.isEmpty()) {
      Error(TR("<nobr>The 'CHANGE %1' command can only work with groups<br>if a package variant is given in quotes, "
               "as in<br><br><tt>CHANGE %2 'FK'</tt></nobr>")
              .arg(UpperKeyword(kind), UpperKeyword(kind)));
      return;
    }
    const oGroup* group = dynamic_cast<const oGroup*>(target);
    if (!group)
      return;
    // A local vector, so the loops do not depend on the group's own list while parts are being
    // changed.
    const std::vector<oAny*> members = group->GetMembers();
    if (drawing->GetCurrentSheet()) {
      // The group lies on the current sheet; a part with several gates in it takes the
      // name once per gate.
      for (oAny* member : members)
        if (const oInstance* instance = member->ToInstance())
          if (oPart* part = instance->GetPart())
            ApplyToPart(part, kind);
      return;
    }
    // The whole group is checked before the first change, so one hierarchical element rejects the
    // command with no part changed yet.
    for (oAny* member : members)
      if (const oElement* element = member->ToElement(); element && IsHierarchicalPartName(drawing, element->GetName())) {
        Error(TR("The group contains hierarchical elements.\nCHANGE %1 has to be done for the corresponding parts in "
                 "schematic")
                .arg(UpperKeyword(kind)));
        return;
      }
    // Elements without a schematic part are passed over silently here, whereas a single clicked
    // element is reported by FindPartOfElement.
    for (oAny* member : members)
      if (const oElement* element = member->ToElement())
        if (oPart* part = FindPart(element->GetName(), false))
          ApplyToPart(part, kind);
    return;
  }
  // From here on the target is the schematic part, so the code below is the same for boards and
  // schematics.
  if (const oElement* element = target->ToElement()) {
    target = FindPartOfElement(element, kind);
    if (!target)
      return;
  }
  oPart* part = target->ToPart();
  if (!part)
    return;
  if (!m_variant.isEmpty()) {
    ApplyToPart(part, kind);
    return;
  }
  if (oDrawing* owner = part->GetOwnerDrawing())
    owner->SyncBoardLayersFromPartner();
  cMenuPackageVariant chooser(drawWindow, part, kind);
  if (!chooser.Execute())
    return;
  const cMenuPackageVariant::Selection chosen = chooser.GetSelection();
  // The chooser hands back device, technology and 3D package together, whatever kind was asked
  // for, so they are applied as one combination.
  if (chosen.device)
    part->ChangeFootprint(chosen.device, chosen.technology, chosen.package3d);
}

// ---------------------------------------------------------------------------------
// The popup menu

namespace {

// As the filter of the popup it lets entries of any kind through; any other kind limits the menu
// to its own values.
constexpr int AllKinds = pkSelf;
// Marks the "..." items, whose value is typed in a dialog. It lies just above the low eight bits
// that hold the kind.
constexpr int TypedValueBit = 0x100;
// The running counter grows in steps of 512 and so touches neither the kind in the low eight bits
// nor the flag 0x100. For example, kind 1 with the flag and a counter of 1024 gives 1281: masked
// with 0xFF that is 1, the flag is set, and the number differs from that of other items.
constexpr int CounterStep = 512;
// Has to equal FirstDlinePart, since AfterParameters recognises the chosen part by that code.
constexpr int DlineWidthCode = 44;

QStringList Words(const char* const* table)
{
  QStringList words;
  // The tables end with a null pointer; no length is passed.
  for (; *table; ++table)
    words << QString::fromLatin1(*table);
  return words;
}

// The order matters: callers mark the current entry with 0 for off and 1 for on.
QStringList OffOn()
{
  return {QStringLiteral("off"), QStringLiteral("on")};
}

QString Keyword(int kind)
{
  return QString::fromLatin1(GetPropertyKeyword(kind));
}

// Looks at the direct children only. Build uses it to offer columns, rows and borders just where a
// frame is present.
bool HoldsFrame(oAny* object)
{
  for (cObjectList* list : object->GetChildLists())
    for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next())
      if (child->ToFrame())
        return true;
  return false;
}

} // namespace

// Values are added to m_submenu, which starts as the popup itself. That is why a menu filtered to
// one kind shows its values at the top level, without a submenu around them.
cMenuChange::cMenuChange(cDrawingSettings& settings, int kind, oDrawing* drawing)
    : m_settings(&settings), m_kind(kind), m_submenu(this)
{
  connect(this, &QMenu::hovered, this, &cMenuChange::SetChangeType);
  Build(drawing);
}

// Follows the mouse so that GetKind is known even without a choice. The mask removes the
// typed-value flag and the counter from the data of the item.
void cMenuChange::SetChangeType(QAction* action)
{
  m_kind = action ? action->data().toInt() & 0xFF : 0;
}

// Keeps the top level in alphabetical order regardless of case, whatever the order of the calls in
// Build. The result is the first entry that sorts after the title, so Font lands in front of
// Layer; null makes Qt append at the end.
QAction* cMenuChange::FindInsertPosition(const QString& title) const
{
  for (QAction* action : actions())
    if (action->text().compare(title, Qt::CaseInsensitive) > 0)
      return action;
  return nullptr;
}

void cMenuChange::AddSubmenu(const QString& title, int)
{
  // In a filtered menu no submenu is made, and m_submenu goes on pointing at the popup.
  if (m_kind != AllKinds)
    return;
  auto* menu = new QMenu(title, this);
  connect(menu, &QMenu::hovered, this, &cMenuChange::SetChangeType);
  insertMenu(FindInsertPosition(title), menu);
  // Value items added from now on land in this submenu until another one takes its place.
  m_submenu = menu;
}

// Adds a kind that has no list of values. A filtered menu skips it and leaves the counter at zero,
// from which Exec knows that there is nothing to show.
void cMenuChange::AddEntry(const QString& title, int kind)
{
  if (m_kind != AllKinds)
    return;
  m_counter += CounterStep;
  auto* action = new QAction(title, this);
  action->setData(kind + m_counter);
  insertAction(FindInsertPosition(title), action);
}

void cMenuChange::AddValueItem(const QString& text, bool marked, int code)
{
  // Comparing only the low eight bits lets the "..." item through with the values of its kind,
  // although its code has the flag set.
  if (m_kind != AllKinds && m_kind != (code & 0xFF))
    return;
  m_counter += CounterStep;
  QAction* action = m_submenu->addAction(text);
  action->setData(code + m_counter);
  if (marked) {
    action->setCheckable(true);
    action->setChecked(true);
  }
}

// Lists the values remembered in the settings and ends with an item for typing another. A nested
// list goes into the submenu its caller has already prepared.
void cMenuChange::AddValueList(const cParameterList& list, int kind, bool nested)
{
  if (!nested)
    AddSubmenu(Keyword(kind), kind);
  // Stays at -1 if the list reports no current value, and then no item is marked.
  int current = -1;
  const QStringList texts = list.GetTexts(&current);
  for (int i = 0; i < texts.size(); ++i)
    AddValueItem(texts[i], i == current, kind);
  AddValueItem(QStringLiteral("..."), false, kind | TypedValueBit);
}

void cMenuChange::AddSmdSizeList(const cParameterPairList& list)
{
  AddSubmenu(Keyword(pkSmd), pkSmd);
  int current = -1;
  const QStringList texts = list.GetTexts(&current);
  for (int i = 0; i < texts.size(); ++i)
    AddValueItem(texts[i], i == current, pkSmd);
  AddValueItem(QStringLiteral("..."), false, pkSmd | TypedValueBit);
}

// The current value is a position in the list, so the order of the words has to match the
// numbering of the setting.
void cMenuChange::AddWordList(const QString& title, int kind, const QStringList& words, int current)
{
  AddSubmenu(title, kind);
  for (int i = 0; i < words.size(); ++i)
    AddValueItem(words[i], i == current, kind);
}

// Builds two levels: Width, and below Extension its width, length and offset. For a command that
// already has the keyword Dline the level of that name is dropped and the parts sit directly in
// the popup.
void cMenuChange::AddDlineMenu()
{
  if (m_kind != AllKinds && m_kind != pkDline)
    return;
  const int filter = m_kind;
  QMenu* top = m_submenu;
  // The four parts carry their own codes, which the filter of Dline would not pass.
  m_kind = AllKinds;
  QMenu* dline = this;
  if (filter == AllKinds) {
    AddSubmenu(QStringLiteral("Dline"), pkDline);
    dline = m_submenu;
  }
  auto addPart = [&](QMenu* parent, const QString& title, const cParameterList& list, int code) {
    // AddValueItem writes to m_submenu, so it is pointed at the menu of the part before the list
    // is added.
    m_submenu = parent->addMenu(title);
    connect(m_submenu, &QMenu::hovered, this, &cMenuChange::SetChangeType);
    AddValueList(list, code, true);
  };
  addPart(dline, QStringLiteral("Width"), m_settings->dimensionLineWidth, DlineWidthCode);
  QMenu* extension = dline->addMenu(TR("Extension"));
  addPart(extension, QStringLiteral("Width"), m_settings->extensionLineWidth, DlineWidthCode + 1);
  addPart(extension, QStringLiteral("Length"), m_settings->extensionLineLength, DlineWidthCode + 2);
  addPart(extension, QStringLiteral("Offset"), m_settings->extensionLineOffset, DlineWidthCode + 3);
  // Filter and target menu are restored for the calls that follow in Build; otherwise a menu for
  // Dline alone would also pick up the later kinds.
  m_kind = filter;
  m_submenu = top;
}

// Unlike the parts of Dline, the three groups share the code pkDunit, so only the text of the
// item, such as mm, 3 or on, tells which one was meant. For the keyword Dunit alone the groups sit
// directly in the popup.
void cMenuChange::AddDunitMenu()
{
  if (m_kind != AllKinds && m_kind != pkDunit)
    return;
  QMenu* top = m_submenu;
  QMenu* dunit = this;
  if (m_kind == AllKinds) {
    AddSubmenu(QStringLiteral("Dunit"), pkDunit);
    dunit = m_submenu;
  }
  auto addPart = [&](const QString& title, const QStringList& words, int current) {
    m_submenu = dunit->addMenu(title);
    connect(m_submenu, &QMenu::hovered, this, &cMenuChange::SetChangeType);
    for (int i = 0; i < words.size(); ++i)
      AddValueItem(words[i], i == current, pkDunit);
  };
  // The position is the number of the unit in the settings: 0 for mic, 1 for mm, 2 for mil and 3
  // for inch.
  addPart(QStringLiteral("Unit"),
          {QStringLiteral("mic"), QStringLiteral("mm"), QStringLiteral("mil"), QStringLiteral("inch")},
          m_settings->dimensionUnit);
  QStringList digits;
  for (int i = 0; i <= 9; ++i)
    digits << QString::number(i);
  addPart(QStringLiteral("Precision"), digits, m_settings->dimensionPrecision);
  addPart(QStringLiteral("Show"), OffOn(), m_settings->dimensionUnitShown ? 1 : 0);
  m_submenu = top;
}

// Chooses the entries by the type of the object being edited and marks the current settings. The
// helpers apply the filter, so the method runs the same way for one kind and for the full menu.
// Its conditions should agree with KeywordEditors and the checks in WordParameter.
void cMenuChange::Build(oDrawing* drawing)
{
  oAny* e = drawing ? drawing->GetCurrentObject() : nullptr;
  m_editObject = e;
  // Without an edited object the menu stays empty, and Exec returns an empty value.
  if (!e)
    return;
  cDrawingSettings& s = *m_settings;
  const bool deviceSet = e->ToDeviceSet() != nullptr;
  const bool board = e->ToBoard() != nullptr;
  const bool package = e->ToPackage() != nullptr;
  const bool sheet = e->ToSheet() != nullptr;
  const bool symbol = e->ToSymbol() != nullptr;
  oDrawing* partner = drawing->GetPartner();

  if (!deviceSet) {
    AddEntry(QStringLiteral("Layer..."), pkLayer);
    AddValueList(s.wireWidth, pkWidth, false);
    AddWordList(Keyword(pkStyle), pkStyle, Words(WireStyleWords), s.wireStyle);
    AddWordList(Keyword(pkCap), pkCap, Words(WireCapWords), s.wireCap);
    AddValueList(s.textSize, pkSize, false);
    AddWordList(Keyword(pkFont), pkFont, Words(TextFontWords), s.textFont);
    AddEntry(QStringLiteral("Ratio..."), pkRatio);
    AddEntry(QStringLiteral("Line Distance..."), pkLineDistance);
    AddEntry(QStringLiteral("Text"), pkText);
    // The nine positions run from bottom-left as 0 to top-right as 8, the order in which the text
    // alignment of the settings is counted here.
    AddWordList(Keyword(pkAlign), pkAlign,
                {QStringLiteral("bottom-left"), QStringLiteral("bottom-center"), QStringLiteral("bottom-right"),
                 QStringLiteral("center-left"), QStringLiteral("center"), QStringLiteral("center-right"),
                 QStringLiteral("top-left"), QStringLiteral("top-center"), QStringLiteral("top-right")},
                s.textAlign);
    AddWordList(Keyword(pkDtype), pkDtype, Words(DimensionTypeWords), s.dimensionType);
    AddDlineMenu();
    AddDunitMenu();
    if (HoldsFrame(e)) {
      AddEntry(QStringLiteral("Columns..."), pkColumns);
      AddEntry(QStringLiteral("Rows..."), pkRows);
      static const char* const sides[] = {"bottom", "right", "top", "left"};
      QStringList borders;
      // The position doubles as a bit set of sides, so it can be compared with the frame border of
      // the settings. The value 5 has bits 0 and 2 and reads "bottom top"; 0 and 15 get the words
      // none and all.
      for (int set = 0; set < 16; ++set) {
        QStringList names;
        for (int bit = 0; bit < 4; ++bit)
          if (set & (1 << bit))
            names << QString::fromLatin1(sides[bit]);
        borders << (set == 0 ? QStringLiteral("none") : set == 15 ? QStringLiteral("all") : names.join(' '));
      }
      AddWordList(Keyword(pkBorder), pkBorder, borders, s.frameBorder);
    }
  }
  if (board || package) {
    // The same keyword means pads in a footprint and vias in a board, so the list comes from
    // different settings; drill and shape below follow suit.
    AddValueList(package ? s.padDiameter : s.viaDiameter, pkDiameter, false);
    AddValueList(package ? s.padDrill : s.viaDrill, pkDrill, false);
    QStringList shapes = {QStringLiteral("square"), QStringLiteral("round"), QStringLiteral("octagon")};
    // Only pads know these two shapes. They are appended last so that the first three keep their
    // positions for vias.
    if (package)
      shapes << QStringLiteral("long") << QStringLiteral("offset");
    AddWordList(Keyword(pkShape), pkShape, shapes, package ? s.padShape : s.viaShape);
    if (board) {
      AddSubmenu(Keyword(pkVia), pkVia);
      QList<cViaSpan> spans;
      // Goes through the 136 pairs with first not above last among 16 layers and takes the entries
      // of each until the invalid span ends them. The same span may turn up under several pairs,
      // so duplicates are left out.
      for (int first = 1; first <= 16; ++first)
        for (int last = first; last <= 16; ++last)
          for (int index = 0;; ++index) {
            const cViaSpan span = GetViaSpanEntry(s.viaSpans, first, last, index);
            if (span == InvalidViaSpan)
              break;
            if (!spans.contains(span))
              spans << span;
          }
      for (const cViaSpan span : spans)
        AddValueItem(FormatViaSpan(span), span == s.viaLayers, pkVia);
    }
  }
  if (package) {
    AddWordList(Keyword(pkCream), pkCream, OffOn(), s.cream ? 1 : 0);
    AddWordList(Keyword(pkStop), pkStop, OffOn(), s.stop ? 1 : 0);
    AddWordList(Keyword(pkFirst), pkFirst, OffOn(), s.first ? 1 : 0);
    AddSmdSizeList(s.smdSize);
    AddEntry(QStringLiteral("Roundness..."), pkRoundness);
  } else if (board) {
    AddWordList(Keyword(pkStop), pkStop, OffOn(), s.stop ? 1 : 0);
  }
  if (!deviceSet) {
    QStringList pours = Words(PolygonPourWords);
    // Must agree with WordParameter, which refuses the word at index 2 in these editors.
    if (!board && !package)
      pours = pours.mid(0, 2);
    AddWordList(Keyword(pkPour), pkPour, pours, s.polygonPour);
    if (board) {
      QStringList ranks;
      for (int rank = 1; rank <= 6; ++rank)
        ranks << QString::number(rank);
      // Ranks count from 1 and list positions from 0, so rank 3 marks position 2.
      AddWordList(Keyword(pkRank), pkRank, ranks, s.polygonRank - 1);
      AddValueList(s.polygonIsolate, pkIsolate, false);
    }
    AddValueList(s.polygonSpacing, pkSpacing, false);
  }
  if (board || package) {
    AddWordList(Keyword(pkThermals), pkThermals, OffOn(), s.thermals ? 1 : 0);
    if (board) {
      AddWordList(Keyword(pkOrphans), pkOrphans, OffOn(), s.polygonOrphans ? 1 : 0);
      // Follows the rule in WordParameter: with a schematic as partner, population is decided
      // there by VARIANT.
      if (!partner)
        AddWordList(Keyword(pkPopulate), pkPopulate, OffOn(), s.populate ? 1 : 0);
    }
  }
  if (board || sheet) {
    AddSubmenu(Keyword(pkClass), pkClass);
    if (const cDesignRules* rules = drawing->GetDesignRules())
      for (int i = 0; i < rules->GetNetClassCount(); ++i) {
        const cNetClass* netClass = rules->GetNetClassConst(i);
        // Unnamed classes are left out. The item reads "number name", and the mark goes by the
        // class number rather than the position, since skipped classes would shift positions.
        if (netClass && !netClass->GetName().isEmpty())
          AddValueItem(QStringLiteral("%1 %2").arg(netClass->GetNumber()).arg(netClass->GetName()),
                       netClass->GetNumber() == s.netClass, pkClass);
      }
    AddWordList(Keyword(pkDisplay), pkDisplay, Words(AttributeDisplayWords), s.attributeDisplay);
    // These kinds change schematic parts, so a board offers them only if its partner has a
    // schematic.
    if (sheet || (partner && partner->GetSchematic())) {
      AddEntry(QStringLiteral("3D Package"), pkPackage3d);
      AddEntry(QStringLiteral("Package"), pkPackage);
      AddEntry(QStringLiteral("Technology"), pkTechnology);
    }
  }
  if (symbol) {
    AddWordList(Keyword(pkDirection), pkDirection, Words(PinDirectionWords), s.pinDirection);
    AddWordList(Keyword(pkFunction), pkFunction, Words(PinFunctionWords), s.pinFunction);
    AddWordList(Keyword(pkLength), pkLength, Words(PinLengthWords), s.pinLength);
    AddWordList(Keyword(pkVisible), pkVisible, Words(PinVisibleWords), s.pinVisible);
  }
  if (symbol || deviceSet)
    AddEntry(QStringLiteral("SwapLevel..."), pkSwapLevel);
  if (deviceSet)
    AddWordList(Keyword(pkAddLevel), pkAddLevel, Words(AddLevelWords), s.addLevel);
  if (sheet)
    AddWordList(Keyword(pkXref), pkXref, OffOn(), s.xref ? 1 : 0);
}

// Gives the titles of the top level in menu order; items inside submenus are not included.
QStringList cMenuChange::GetEntryTexts() const
{
  QStringList texts;
  for (const QAction* action : actions())
    texts << action->text();
  return texts;
}

// Returns false when nothing was chosen. Otherwise GetKind and GetValue hold the result, where an
// empty value means that the caller has to ask for it.
bool cMenuChange::Exec(const QPoint& position)
{
  // No item was added, so there is nothing to pick from. This comes before the test for an
  // unattended run, which therefore rejects only menus that would really open.
  if (m_counter == 0) {
    m_value.clear();
    return true;
  }
  // A menu nobody sees would wait for ever: nothing is chosen.
  if (IsUnattendedRun()) {
    WriteOnConsole(TR("Menu rejected: no window can be shown."));
    return false;
  }
  QAction* chosen = exec(position);
  if (!chosen)
    return false;
  const int code = chosen->data().toInt();
  m_kind = code & 0xFF;
  // For a plain item the visible text is the value, and it is parsed like typed input.
  if (!(code & TypedValueBit)) {
    m_value = chosen->text();
    return true;
  }
  QString title = Keyword(m_kind);
  // The codes 44 to 47 are not keywords, so their title is put together here, such as "Dline
  // extension line length" for 46.
  if (m_kind >= DlineWidthCode && m_kind <= DlineWidthCode + 3) {
    const QString parts[] = {TR("width"), TR("extension line width"), TR("extension line length"),
                             TR("extension line offset")};
    title = QStringLiteral("Dline ") + parts[m_kind - DlineWidthCode];
  }
  cStringDialog dialog(parentWidget(), QStringLiteral("Change ") + title, TR("New %1:").arg(title), QString());
  // An empty input counts as no choice, just like cancelling.
  if (!dialog.Execute() || dialog.GetText().isEmpty())
    return false;
  m_value = dialog.GetText();
  return true;
}

// ---------------------------------------------------------------------------------
// The package-variant chooser

namespace {

QString ChangeObjectWord(int kind)
{
  if (kind == pkPackage)
    return TR("package");
  if (kind == pkPackage3d)
    return TR("3d package");
  return TR("technology");
}

} // namespace

// Makes a top-level row. The base constructor inserts it into the tree, which then owns it, so
// SetList keeps no list of its rows.
cPackageVariantListItem::cPackageVariantListItem(QTreeWidget* parent, oDevice* device, oPackage3d* package3d,
                                                 const QString& technology)
    : QTreeWidgetItem(parent), device(device), package3d(package3d), technology(technology)
{
  SetTexts();
}

// Makes a row below a device row, one for each 3D package.
cPackageVariantListItem::cPackageVariantListItem(QTreeWidgetItem* parent, oDevice* device, oPackage3d* package3d,
                                                 const QString& technology)
    : QTreeWidgetItem(parent), device(device), package3d(package3d), technology(technology)
{
  SetTexts();
}

// Missing objects give empty cells. The device name includes the technology, so rows of one device
// stay distinct when several technologies are listed.
void cPackageVariantListItem::SetTexts()
{
  setText(0, device ? device->GetFullName(technology, false) : QString());
  setText(1, device && device->GetPackage() ? device->GetPackage()->GetName() : QString());
  setText(2, package3d ? package3d->GetName() : QString());
}

// Builds the list on the left and, on the right, the previews above the description. Sorting, the
// check box and the selection are connected before the list is filled for the first time.
cMenuPackageVariant::cMenuPackageVariant(QWidget* parent, oPart* part, int kind)
    : cDialog(parent, TR("Change %1 of %2").arg(ChangeObjectWord(kind), part ? part->GetName() : QString())),
      part(part), kind(kind)
{
  auto* horizontal = new cSplitter(Qt::Horizontal, this, QStringLiteral("Dialog.ChangePackage.Splitter1"));
  GetContentLayout()->addWidget(horizontal, 1);
  auto* left = new QWidget(horizontal);
  auto* leftLayout = new QVBoxLayout(left);
  leftLayout->setContentsMargins(0, 0, 0, 0);
  tree = new QTreeWidget(left);
  tree->setColumnCount(3);
  tree->setHeaderLabels({TR("Device"), TR("Footprint"), TR("3D Package")});
  tree->setSortingEnabled(true);
  tree->sortByColumn(0, Qt::AscendingOrder);
  tree->setAlternatingRowColors(true);
  leftLayout->addWidget(tree);
  showAll = new QCheckBox(TR("&Show all device variations"), left);
  leftLayout->addWidget(showAll);
  horizontal->addWidget(left);
  auto* right = new cSplitter(Qt::Vertical, horizontal, QStringLiteral("Dialog.ChangePackage.Splitter2"));
  auto* previews = new cSplitter(right);
  previews->setOrientation(Qt::Horizontal);
  viewer = new cObjectViewer(nullptr, false, 0, 0);
  previews->addWidget(viewer);
  thumbnail = new cAssetThumbnailViewer(previews);
  previews->addWidget(thumbnail);
  previews->setSizes({1, 1});
  right->addWidget(previews);
  description = new cTextBrowser(right);
  description->setOpenExternalLinks(true);
  // The link goes out through OpenLink alone; the view itself never navigates.
  description->setOpenLinks(false);
  right->addWidget(description);
  horizontal->addWidget(right);
  connect(showAll, &QCheckBox::toggled, this, &cMenuPackageVariant::SetList);
  connect(tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) { SetViewer(item); });
  connect(tree, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) { DoubleClicked(item); });
  connect(description, &QTextBrowser::anchorClicked, this, &cMenuPackageVariant::OpenLink);
  tree->setFocus();
  // Comes after the widgets and connections because filling the list selects the current row,
  // which already writes to the viewer, the thumbnail and the description.
  SetList(false);
  SetDialogName(QStringLiteral("ChangePackage"), QSize(576, 768));
}

// Lists combinations of device, technology and 3D package and selects the one the part has now.
// Without ShowAll only rows that fit the kind appear: for a package, devices offering the present
// technology; for a technology, those of the present device; for a 3D package, the models of the
// present device.
void cMenuPackageVariant::SetList(bool ShowAll)
{
  tree->clear();
  // The expanders stay hidden until a row really gets children.
  tree->setRootIsDecorated(false);
  oDevice* currentDevice = part ? part->GetDevice() : nullptr;
  oDeviceSet* deviceSet = currentDevice ? currentDevice->GetDeviceSet() : nullptr;
  if (!deviceSet)
    return;
  const QString currentTechnology = part->GetTechnology();
  oPackage3d* currentPackage3d = part->GetPackage3d();
  const QString currentName = currentDevice->GetFullName(currentTechnology, false);
  std::vector<oDevice*> devices;
  for (cObjectListIterator it(deviceSet->GetDevices()); oAny* object = it.Current(); it.Next())
    if (oDevice* device = object->ToDevice())
      devices.push_back(device);
  // The number is needed before the first row is made, because it decides whether models are
  // grouped under their device.
  const int deviceCount = int(devices.size());
  QTreeWidgetItem* current = nullptr;
  for (oDevice* device : devices) {
    const bool takeDevice = ShowAll || (kind == pkPackage ? device->HasTechnology(currentTechnology)
                                                          : device == currentDevice);
    if (!takeDevice)
      continue;
    const QStringList technologies = device->GetTechnologies();
    for (const QString& technology : technologies) {
      // Only a change of technology, or the full list, shows technologies other than the present
      // one.
      if (!ShowAll && kind != pkTechnology && technology != currentTechnology)
        continue;
      const QString name = device->GetFullName(technology, false);
      const QList<oPackage3d*>& packages = device->GetPackages3d();
      const int count = packages.size();
      // Decides whether the device gets a row of its own. For a package change, a device without
      // models needs it as its only row, one with a single model is shown flat, and two or more
      // models are grouped when the set has several devices. For a technology the device row is
      // the only one, and for a 3D package it is absent.
      bool withParent = false;
      if (ShowAll)
        withParent = !(count == 1 || (count >= 2 && technologies.size() <= 1 && deviceCount <= 1));
      else if (kind == pkPackage)
        withParent = count == 0 || (count >= 2 && deviceCount >= 2);
      else if (kind == pkTechnology)
        withParent = true;
      cPackageVariantListItem* parentRow = nullptr;
      if (withParent) {
        oPackage3d* shown = nullptr;
        // Models are compared by URN here to find the device's own entry for the one the part
        // uses.
        if (currentPackage3d)
          for (oPackage3d* package : packages)
            if (package->GetUrn() == currentPackage3d->GetUrn()) {
              shown = package;
              break;
            }
        if (!currentPackage3d && count == 1)
          shown = packages.first();
        parentRow = new cPackageVariantListItem(tree, device, shown, technology);
        parentRow->setExpanded(true);
        if (name == currentName && shown == currentPackage3d)
          current = parentRow;
      }
      if (ShowAll || kind != pkTechnology) {
        for (oPackage3d* package : packages) {
          cPackageVariantListItem* row = parentRow ? new cPackageVariantListItem(parentRow, device, package, technology)
                                                   : new cPackageVariantListItem(tree, device, package, technology);
          // With children the row is only a heading, so its footprint and model cells are emptied,
          // and Ok does not accept it.
          if (parentRow) {
            tree->setRootIsDecorated(true);
            parentRow->setText(1, QString());
            parentRow->setText(2, QString());
          }
          // Runs after the same test for the parent row, so a matching model row wins over its
          // heading.
          if (name == currentName && package == currentPackage3d)
            current = row;
        }
      }
    }
  }
  if (current) {
    tree->setCurrentItem(current);
    SetViewer(current);
    tree->scrollToItem(current);
  }
  for (int column = 0; column < tree->columnCount(); ++column)
    tree->resizeColumnToContents(column);
  tree->sortByColumn(0, Qt::AscendingOrder);
}

void cMenuPackageVariant::SetViewer(QTreeWidgetItem* Item)
{
  const auto* row = dynamic_cast<cPackageVariantListItem*>(Item);
  // Also covers a null item, which the signal delivers when no row is current.
  if (!row)
    return;
  if (oPackage* package = row->GetDevice() ? row->GetDevice()->GetPackage() : nullptr) {
    viewer->SetObject(package);
    description->setHtml(package->GetDescription());
  }
  SetPackage3dThumbnail(row->GetPackage3d());
}

void cMenuPackageVariant::SetPackage3dThumbnail(oPackage3d* Package3d)
{
  // Only entries of the type "model" have a thumbnail requested; for others, and for rows without
  // a 3D package, the pane is hidden.
  if (Package3d && Package3d->GetType() == QLatin1String("model")) {
    thumbnail->show();
    RequestThumbnail(thumbnail, Package3d->GetUrn());
  } else {
    thumbnail->hide();
  }
}

// Goes through Ok, so activating a heading row doesn't close the dialog.
void cMenuPackageVariant::DoubleClicked(QTreeWidgetItem*)
{
  Ok();
}

void cMenuPackageVariant::OpenLink(const QUrl& Link)
{
  QDesktopServices::openUrl(Link);
  description->setSource(QUrl());
}

// Accepts only a row without children. A heading stands for several 3D packages and leaves the
// choice open, so the dialog stays.
void cMenuPackageVariant::Ok()
{
  QTreeWidgetItem* row = tree->currentItem();
  if (row && row->childCount() == 0)
    cDialog::Ok();
}

// Reads the current row. ChangePackage tests the device before applying, since without a current
// row nothing is filled in.
cMenuPackageVariant::Selection cMenuPackageVariant::GetSelection() const
{
  Selection selection;
  if (const auto* row = dynamic_cast<const cPackageVariantListItem*>(tree->currentItem())) {
    selection.device = row->GetDevice();
    selection.package3d = row->GetPackage3d();
    selection.technology = row->GetTechnology();
  }
  return selection;
}
