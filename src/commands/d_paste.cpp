/*
 * Inserts the clipboard, a board or schematic file, or a design block into the edited drawing. The
 * parameter words choose mode and source, PasteFromFile or LoadContent supplies the source
 * drawing, and AfterParameters hangs its content on the cursor or lets the command finish at once.
 * PlaceAttached only stores the spot; Finish inserts, through MergePastedSchematic when a file or
 * block brings a schematic, otherwise through PasteSingle. An array is built in the source drawing
 * while an undo step is open. A one-sheet block for a pair takes two runs, linked by PendingDrop,
 * and the second one pastes both halves.
 */
#include "commands/d_paste.h"

#include "application/kelvoapp.h"
#include "checks/consist.h"
#include "checks/designrules.h"
#include "checks/o_projec.h"
#include "checks/sch2brd.h"
#include "commands/pastedbldialog.h"
#include "commands/pastenetnames.h"
#include "commands/scriptreader.h"
#include "commands/undo.h"
#include "cstools.h"
#include "dialogs/filedialog.h"
#include "directories.h"
#include "editor/basewindow.h"
#include "editor/drawwindow.h"
#include "editor/editorwindow.h"
#include "editor/windowfiles.h"
#include "files.h"
#include "geometry/nametable.h"
#include "geometry/units.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/o_board.h"
#include "model/o_connec.h"
#include "model/o_contac.h"
#include "model/o_drawin.h"
#include "model/o_designblock.h"
#include "model/o_device.h"
#include "model/o_elemen.h"
#include "model/o_gate.h"
#include "model/o_grid.h"
#include "model/o_instan.h"
#include "model/o_librar.h"
#include "model/o_macro.h"
#include "model/o_modinst.h"
#include "model/o_module.h"
#include "model/o_net.h"
#include "model/o_part.h"
#include "model/o_pin.h"
#include "model/o_pinref.h"
#include "model/o_schema.h"
#include "model/o_sheet.h"
#include "model/o_signal.h"
#include "model/o_symbol.h"
#include "model/writereq.h"
#include "settings.h"
#include "texttools.h"

#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QString>
#include <QVector>

#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

namespace PasteDetail {

// Farthest that an array copy may land from the content it copies.
constexpr int64_t ArrayOffsetLimit = 640000000;
// Most copies (columns times rows) one array paste makes.
constexpr int64_t ArrayCopiesLimit = 9999;
// Most objects the copies of one array paste hold together, each element counted with
// the objects of its package: a board object with its live check's record and its undo
// event takes a few kilobytes, and copies laid on one spot make the check meet every
// copy as a neighbour of every other.
constexpr int64_t ArrayObjectsLimit = 250000;

// The object with every object it holds, an element with those of its package.
int64_t CountObjects(const oAny* object)
{
  // The count starts at 1 for the object itself. The package's own object is subtracted again, so
  // only its contents are added: an element without children whose package holds 8 simple objects
  // counts 1 + (9 - 1) = 9.
  int64_t count = 1;
  for (cObjectList* list : const_cast<oAny*>(object)->GetChildLists())
    for (cObjectListIterator it(*list); const oAny* child = it.Current(); it.Next())
      count += CountObjects(child);
  if (const oElement* element = object->ToElement())
    if (const oPackage* package = element->GetPlacedPackage())
      count += CountObjects(package) - 1;
  return count;
}

// The live entries of a list, taken before the list changes.
std::vector<oAny*> Entries(const cObjectList& list)
{
  // The vector owns nothing. It lets callers add to the list, or take and delete the current
  // entry, without disturbing the iterator; an empty list gives an empty vector.
  std::vector<oAny*> entries;
  for (cObjectListIterator it(const_cast<cObjectList&>(list)); oAny* object = it.Current(); it.Next())
    entries.push_back(object);
  return entries;
}

// The pin and port references of a net copied for an array lead to the copies of their
// instances made for the same row and column, as its contact references do on a board:
// the originals go once the array is made. One whose instance has no copy there is left
// out of the copy.
void RedirectNetReferences(oAny* net, const QHash<const oAny*, oAny*>& placed)
{
  // The net's lists hold segments and the segments' lists hold the references. Both levels are
  // walked over snapshots because a reference may be taken out and deleted on the way.
  for (cObjectList* list : net->GetChildLists())
    for (oAny* segment : Entries(*list))
      for (cObjectList* children : segment->GetChildLists())
        for (oAny* child : Entries(*children)) {
          if (oPinRef* reference = child->ToPinRef()) {
            // The lookup gives null for an instance that was not copied in this cell of the array;
            // the reference then falls through to the removal at the end of the loop.
            oAny* copy = placed.value(reference->GetInstance());
            if (oInstance* instance = copy ? copy->ToInstance() : nullptr) {
              reference->Set(instance, reference->GetPin());
              continue;
            }
          } else if (oPortRef* reference = child->ToPortRef()) {
            oAny* copy = placed.value(reference->GetModInst());
            if (oModInst* instance = copy ? copy->ToModInst() : nullptr) {
              reference->Set(instance, reference->GetPort());
              continue;
            }
          } else {
            // Children that are no references, such as wires, must skip the removal below.
            continue;
          }
          // The segment has to let go of the reference before it is deleted, or its list would
          // keep a dangling entry.
          segment->Take(child);
          delete child;
        }
}

oBoard* BoardOf(const oDrawing* drawing)
{
  // Accepts a null drawing and a drawing of another kind; both give null. The callers use that to
  // tell boards from schematics without further checks.
  oAny* root = drawing ? drawing->GetRootObject() : nullptr;
  return root ? root->ToBoard() : nullptr;
}

oSchematic* SchematicOf(const oDrawing* drawing)
{
  oAny* root = drawing ? drawing->GetRootObject() : nullptr;
  return root ? root->ToSchematic() : nullptr;
}

// A net class as one row of the conflict question.
QString ClassRow(const cNetClass& netClass)
{
  // The name is escaped because the row becomes part of an HTML message, where a name with "<" or
  // "&" would otherwise be read as markup.
  return QStringLiteral("<td>%1</td><td>%2</td><td>%3</td>")
      .arg(netClass.GetName().toHtmlEscaped(), FormatLengthAuto(netClass.GetWidth()),
           FormatLengthAuto(netClass.GetDrill()));
}

// A board's bounding box as the place below which a board half goes; false for an
// empty board, whose box has no edges.
bool HasEdges(const cBox& box)
{
  // A box with equal edges still passes; only reversed edges count as empty.
  return box.left <= box.right && box.bottom <= box.top;
}

// Adds the layers of the source's drawing that the target lacks. Only then: the merge
// also reaches a schematic's board.
void MergeMissingLayers(oDrawing* target, oDrawing* source)
{
  if (!target || !source || !source->GetRootObject())
    return;
  // One missing layer is enough: the merge takes the source's root object and so handles all
  // layers at once, and the loop ends there.
  for (oAny* layer : Entries(source->GetLayers()))
    if (!target->FindLayer(layer->GetLayer())) {
      target->MergeLayers(source->GetRootObject());
      return;
    }
}

// Names of the power pins of the schematic that no net reaches: of every gate's symbol
// whose gate is not placed, or whose placed pin lies on no net segment of its sheet.
QSet<QString> CollectUnconnectedPowerPinNames(const oSchematic* schematic)
{
  // MergePastedSchematic uses these names to leave the signals of such pins alone, as no pasted
  // net accounts for them. A name shared by several pins appears once.
  QSet<QString> names;
  for (oAny* entry : Entries(schematic->GetParts())) {
    const oPart* part = entry->ToPart();
    const oDeviceSet* set = part->GetDeviceSet();
    if (!set)
      continue;
    for (oAny* object : Entries(set->GetGates())) {
      oGate* gate = object->ToGate();
      const oSymbol* symbol = gate->GetSymbol();
      if (!symbol)
        continue;
      const oInstance* instance = schematic->FindInstance(part, gate);
      const oSheet* sheet = instance ? instance->GetSheet() : nullptr;
      // An unplaced gate has no sheet, so all its power pins are counted. For a placed gate the
      // pin must also be missing from every net segment of its sheet.
      for (oPin* pin : symbol->GetPins())
        if (pin->GetDirection() == pdPwr && (!sheet || !sheet->FindSegmentOfPinRef(instance, pin)))
          names.insert(pin->GetName());
    }
  }
  return names;
}

// Annotation between the drawings of a pair waits while both halves of a file are
// pasted, so that the schematic half makes no board elements of its own.
class cAnnotationPause
{
public:
  explicit cAnnotationPause(oAny* schematic) : schematic(schematic)
  {
    // The pause lasts as long as this object. A null schematic makes it do nothing, and copying is
    // ruled out so that each suspend is matched by exactly one resume, on early returns too.
    if (schematic) {
      cProjectEvent event(peSuspendAnnotation);
      schematic->HandleEvent(event);
    }
  }
  ~cAnnotationPause()
  {
    if (schematic) {
      cProjectEvent event(peResumeAnnotation);
      schematic->HandleEvent(event);
    }
  }
  cAnnotationPause(const cAnnotationPause&) = delete;
  cAnnotationPause& operator=(const cAnnotationPause&) = delete;

private:
  oAny* schematic;
};

} // namespace PasteDetail

cPendingDrop& PendingDrop()
{
  // One record for the whole program, made on first use. The two runs of a design block drop
  // happen in different windows with different command objects, and this is where they meet.
  static cPendingDrop drop;
  return drop;
}

using namespace PasteDetail;

cCmdPaste::cCmdPaste()
{
}

cCmdPaste::~cCmdPaste()
{
  // An array that was never placed still has its undo step open; the step is closed and taken back
  // here. m_committed says that this has been settled already.
  if (m_arrayMode && !m_committed)
    AbandonOpenStep();
  // The cursor must release the content before the drawings that own it are destroyed.
  if (attached)
    SetCurrentObject(nullptr, 0, 0, DefaultRotation, false, 0, false);
  ClearFileContent();
}

void cCmdPaste::ClearFileContent()
{
  // The source falls back to the clipboard's drawing, or to null. m_pastedBoard and
  // m_pastedSchematic are plain pointers into what m_ownedBoard, m_ownedSchematic or m_block own,
  // so they are cleared along with the owners.
  m_sourceDrawing = m_clipboardDrawing.get();
  m_pastedBoard = m_pastedSchematic = nullptr;
  m_ownedBoard.reset();
  m_ownedSchematic.reset();
  m_block.reset();
}

// ---- Parameters ----

cCommand::eCommandState cCmdPaste::Start()
{
  oDrawing* drawing = GetDrawing();
  m_targetDrawing = drawing;
  if (!drawing)
    return csError;
  if (drawing->GetCurrentDeviceSet())
    return Error(TR("Can't Cut/Paste devices!"));
  m_contentObject = nullptr;
  // -1 stands for a value not given. ReplicateArray turns it into 0 where it is needed.
  m_arrayColumns = m_arrayRows = m_arrayColumnStep = m_arrayRowStep = -1;
  m_arrayValues = 0;
  m_arrayColumnsLeft = m_arrayRowsUp = false;
  m_committed = false;
  m_designBlockMode = m_arrayMode = false;
  m_intoCurrentSheet = m_secondDrop = m_firstDrop = m_boardHalfSkipped = false;
  // Whichever half is being edited, both members end up pointing at the pair. The partner may be
  // null, and later code takes that as "no such half to paste into".
  if (BoardOf(drawing)) {
    m_boardDrawing = drawing;
    m_schematicDrawing = drawing->GetPartner();
  } else if (SchematicOf(drawing)) {
    m_schematicDrawing = drawing;
    m_boardDrawing = drawing->GetPartner();
  }
  // Carrying from the start: a point on the command line pastes at once.
  SetCurrentObject(&m_placeholder, 0, 0, drawing->GetSettings().rotation, true, 0, false);
  return csContinue;
}

cCommand::eCommandState cCmdPaste::WordParameter(const QString& text)
{
  // After @array@ each word is a value by position: columns, rows, column step, row step, then "1"
  // for columns to the left and "1" for rows upward. Any other option must therefore come before
  // @array@.
  if (m_arrayMode) {
    ++m_arrayValues;
    if (m_arrayValues > 4) {
      if (m_arrayValues == 5)
        m_arrayColumnsLeft = text == QLatin1String("1");
      else
        m_arrayRowsUp = text == QLatin1String("1");
      return csContinue;
    }
    bool ok = false;
    const int value = text.toInt(&ok);
    // Columns and rows come before the steps, so a step is known to be too large for
    // its count as soon as it is read.
    const auto outOfRange = [&value](int count) {
      // A step is measured over the whole array. With 3 columns and a step of 400000000 the last
      // copy would lie 800000000 away, past the limit of 640000000. The product is formed in 64
      // bits, and a single column or row never uses its step.
      return count > 1 && std::llabs(int64_t(count - 1) * value) > ArrayOffsetLimit;
    };
    if (ok && m_arrayValues == 3 && outOfRange(m_arrayColumns))
      ok = false;
    if (ok && m_arrayValues == 4 && outOfRange(m_arrayRows))
      ok = false;
    // So many copies would run the program out of memory before the first is shown:
    // the array is refused before anything is copied.
    if (ok && m_arrayValues == 2 && int64_t(std::max(m_arrayColumns, 0)) * std::max(value, 0) > ArrayCopiesLimit)
      ok = false;
    // The undo step may already be open at this point, so it has to be taken back before the error
    // ends the command.
    if (!ok) {
      AbandonOpenStep();
      return Error(TR("Invalid option: %1").arg(text));
    }
    // The order of the pointers is the order of the words on the command line.
    int* const fields[] = {&m_arrayColumns, &m_arrayRows, &m_arrayColumnStep, &m_arrayRowStep};
    *fields[m_arrayValues - 1] = value;
    return csContinue;
  }
  // QueueDrop puts this word into the partner window's queue. Without a stored first half there
  // would be no context or placement to finish the drop with.
  if (text.compare(QLatin1String("@secondDrop@"), Qt::CaseInsensitive) == 0) {
    if (!PendingDrop().pending)
      return Error(TR("There is no Design Block to drop here!"));
    m_secondDrop = true;
    return csContinue;
  }
  if (text.compare(QLatin1String("dbl"), Qt::CaseInsensitive) == 0) {
    if (!m_boardDrawing && !m_schematicDrawing)
      return Error(TR("PASTE DBL is only possible in a board or a schematic!"));
    m_designBlockMode = true;
    return csContinue;
  }
  cRotation rotation;
  if (ParseRotation(text, rotation)) {
    if (oDrawing* drawing = GetDrawing()) {
      ParseOrthogonalRotation(drawing->GetSettings(), text);
      QueueEvent(evParameterChanged);
    }
    return csContinue;
  }
  // A whole number is the name offset and never a file name. The sign is matched as well, so "-5"
  // is refused as an option instead of being looked up as a file.
  static const QRegularExpression number(QStringLiteral("^[+-]?[0-9]+$"));
  if (number.match(text).hasMatch()) {
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < 0)
      return Error(TR("Invalid option: %1").arg(text));
    m_nameOffset = value;
    return csContinue;
  }
  if (text.compare(QLatin1String("@array@"), Qt::CaseInsensitive) == 0) {
    m_arrayMode = true;
    // The array is undone as a whole when it is abandoned, so it needs a step to
    // undo; a caller that opened none gets one of its own.
    if (m_targetDrawing && m_targetDrawing->GetWindowUndoHandler() &&
        !m_targetDrawing->GetWindowUndoHandler()->IsRecording()) {
      m_targetDrawing->BeginUndoStep(GetCommandLine(QString()));
    }
    return csContinue;
  }
  // Whatever is left is a file name. The option words are tested first, so a file named like one
  // of them has to be given in quotes.
  return QuotedParameter(text);
}

cCommand::eCommandState cCmdPaste::QuotedParameter(const QString& text)
{
  // A quoted text comes here directly and is never read as an option or an array value.
  if (!m_boardDrawing && !m_schematicDrawing)
    return Error(TR("PASTE from a file is only possible in a board or a schematic!"));
  // For a design block a wildcard opens the block dialog, which supplies the file name; otherwise
  // the text goes through ResolveFileName.
  if (m_designBlockMode && HasWildcards(text)) {
    cPasteDblDialog dialog(drawWindow);
    if (!dialog.Execute(QPoint(-1, -1)))
      return Error(QString());
    m_fileName = dialog.GetFileName();
    return PasteFromFile();
  }
  if (!ResolveFileName(text))
    return Error(QString());
  return PasteFromFile();
}

bool cCmdPaste::ResolveFileName(const QString& text)
{
  // m_fileName is set only on success. False means that no name was chosen or that the file is of
  // the wrong kind, and the caller then ends the command.
  QString name;
  if (m_designBlockMode) {
    // Without a design block of that name the paste ends: a board or schematic file of
    // the name is no design block and must not be read as one.
    if (!AskFileName(name, TR("Paste from file"), QStringLiteral("Directories.Dbl"), GetDesignBlockDirectories(),
                     text, QStringLiteral(".dbl"), afMustExist) ||
        name.isEmpty())
      return false;
    m_fileName = name;
    return true;
  }
  const bool toBoard = BoardOf(m_targetDrawing) != nullptr;
  const QString own = toBoard ? QStringLiteral(".brd") : QStringLiteral(".sch");
  const QString other = toBoard ? QStringLiteral(".sch") : QStringLiteral(".brd");
  // The other kind is allowed here only so that the refusal below can name the file.
  if (!AskFileName(name, TR("Paste from file"), QStringLiteral("Project.Dir"), GetProjectDirectory(), text,
                   own + other, afMustExist) ||
      name.isEmpty())
    return false;
  if (GetFileExtension(text).compare(other, Qt::CaseInsensitive) == 0) {
    Error(toBoard ? TR("Can't paste file %1 into a board!").arg(name)
                  : TR("Can't paste file %1 into a schematic!").arg(name));
    return false;
  }
  m_fileName = AddFileExtension(name, own);
  return true;
}

cEditorWindow* cCmdPaste::FindPartnerWindow() const
{
  // The editor's own partner comes first; without one, a window showing a file of the opposite
  // kind is looked for. The result can be null, and the callers check it.
  if (editorWindow)
    if (cEditorWindow* partner = editorWindow->GetPartnerWindow())
      return partner;
  const bool toBoard = BoardOf(m_targetDrawing) != nullptr;
  return qobject_cast<cEditorWindow*>(
      FindWindowForFile(toBoard ? QStringLiteral(".sch") : QStringLiteral(".brd"), false));
}

// The partner window reads: PASTE, dbl, @secondDrop@ if this is the second run, the file name, end
// of line. The mode words must stand before the name, because the name loads the file at once and
// the load depends on both modes.
void cCmdPaste::QueueDrop(cEditorWindow* window, bool second) const
{
  if (!window)
    return;
  // In front of the queue, so the entries go in from the last to the first.
  window->QueueEventFirst(new cEvent(evEndOfLine));
  window->QueueEventFirst(new cEvent(evWord, m_fileName));
  if (second)
    window->QueueEventFirst(new cEvent(evWord, QStringLiteral("@secondDrop@")));
  window->QueueEventFirst(new cEvent(evWord, QStringLiteral("dbl")));
  window->QueueEventFirst(new cEvent(cmdPaste));
  ActivateWindow(window, false);
}

void cCmdPaste::GetPlacementBelowBoard(int32_t& x, int32_t& y) const
{
  // Aligns the left edge's position with the board's and puts the pasted top edge on the board's
  // bottom edge. With a board bottom of 0 and a pasted top of 500, y becomes -500. If either box
  // is empty, the result stays (0, 0).
  x = y = 0;
  const oBoard* target = BoardOf(m_boardDrawing);
  const oBoard* pasted = BoardOf(m_pastedBoard);
  if (!target || !pasted)
    return;
  const cBox box = target->GetBoundingBox();
  const cBox pastedBox = pasted->GetBoundingBox();
  // An empty board or board half has no edge to go below; the half stays where it is.
  if (!HasEdges(box) || !HasEdges(pastedBox))
    return;
  x = box.left;
  // Formed in 64 bits because the two edges may have opposite signs and large values.
  y = int32_t(int64_t(box.bottom) - pastedBox.top);
  m_boardGrid.SnapPoint(x, y, 0);
}

cCommand::eCommandState cCmdPaste::PasteFromFile()
{
  // Drops what an earlier file word loaded, so that one command never mixes halves of two files.
  ClearFileContent();
  const bool toBoard = BoardOf(m_targetDrawing) != nullptr;
  if (m_designBlockMode) {
    m_block.reset(LoadDesignBlockFile(m_fileName, false));
    if (!m_block)
      return Error(QString());
    oDrawing* blockBoard = m_block->GetBoard(0, false);
    oDrawing* blockSchematic = m_block->GetSchematic(false);
    // A half is taken only when the target side has a drawing for it. m_block keeps ownership of
    // both.
    m_pastedBoard = m_boardDrawing ? blockBoard : nullptr;
    m_pastedSchematic = m_schematicDrawing ? blockSchematic : nullptr;
    // The block lacks the half for the drawing being edited. If the other half fits the partner,
    // the whole paste is handed to the partner's window and this command ends; otherwise the
    // message names the kind of drawing the block needs.
    if (toBoard ? !m_pastedBoard : !m_pastedSchematic) {
      const bool partnerHalf = m_targetDrawing->GetPartner() && (toBoard ? blockSchematic : blockBoard);
      cEditorWindow* partner = partnerHalf ? FindPartnerWindow() : nullptr;
      if (partner) {
        // The block belongs to the other editor: it runs the paste there.
        QueueDrop(partner, false);
        return Error(QString());
      }
      return Error(blockBoard ? TR("%1 can only be added to a %2 or a consistent pair.").arg(TR("Board"), TR("board"))
                              : TR("%1 can only be added to a %2 or a consistent pair.")
                                    .arg(TR("Schematic"), TR("schematic")));
    }
    m_sourceDrawing = toBoard ? m_pastedBoard : m_pastedSchematic;
    const oSchematic* schematic = SchematicOf(blockSchematic);
    const bool oneSheet = schematic && schematic->GetTotalSheetCount() == 1;
    // A block with exactly one sheet goes into the sheet being edited; one with more sheets does
    // not.
    if (!toBoard && oneSheet)
      m_intoCurrentSheet = true;
    // The two-run drop needs both halves in the block, both drawings in the target and a single
    // sheet. The second run must not set this again, or the two windows would keep queueing each
    // other.
    if (!m_secondDrop && m_boardDrawing && m_schematicDrawing && blockBoard && blockSchematic && oneSheet)
      m_firstDrop = true;
  } else {
    oDrawing* file = Application::OpenDrawingFile(m_fileName, 0, 0);
    if (!file)
      return Error(QString());
    if (toBoard ? !file->GetBoard() : !file->GetSchematic()) {
      // Nothing owns the file yet, so it has to be deleted by hand; from the resets below on, the
      // smart pointers take care of it.
      delete file;
      return Error(toBoard ? TR("Can't paste file %1 into a board!").arg(m_fileName)
                           : TR("Can't paste file %1 into a schematic!").arg(m_fileName));
    }
    if (toBoard) {
      m_ownedBoard.reset(file);
      m_pastedBoard = file;
      // The other half is looked for under the same base name: "a.brd" brings "a.sch". If it does
      // not exist, the file is pasted alone; if it exists but cannot be opened, the whole paste
      // ends.
      const QString companion = ReplaceFileExtension(m_fileName, QStringLiteral(".sch"));
      if (m_schematicDrawing && QFileInfo::exists(companion)) {
        m_ownedSchematic.reset(Application::OpenDrawingFile(companion, 0, 0));
        m_pastedSchematic = m_ownedSchematic.get();
        if (!m_pastedSchematic)
          return Error(QString());
      }
    } else {
      m_ownedSchematic.reset(file);
      m_pastedSchematic = file;
      const QString companion = ReplaceFileExtension(m_fileName, QStringLiteral(".brd"));
      if (m_boardDrawing && QFileInfo::exists(companion)) {
        m_ownedBoard.reset(Application::OpenDrawingFile(companion, 0, 0));
        m_pastedBoard = m_ownedBoard.get();
        if (!m_pastedBoard)
          return Error(QString());
      }
    }
    m_sourceDrawing = file;
  }

  // ---- The halves ----
  oModule* module = m_schematicDrawing ? m_schematicDrawing->GetCurrentModule() : nullptr;
  // Inside a module only the schematic half can go in. In a board window m_sourceDrawing points at
  // the board being dropped here, so it has to be cleared with it.
  if (m_pastedBoard && m_pastedSchematic && module) {
    m_pastedBoard = nullptr;
    m_ownedBoard.reset();
    if (toBoard)
      m_sourceDrawing = nullptr;
    // The second run does not ask again, as the first one has put the question.
    if (!m_secondDrop) {
      const QString question =
          TR("A schematic/board pair cannot be imported into a module ('%1' currently edited). Import of a pair is "
             "only possible to main schematic. If you continue, the import of the board will be skipped.")
              .arg(module->GetName());
      if (ShowMessage(mbOk | mbCancel, question) != mbOk)
        return Error(QString());
    }
    // In a board window this leaves nothing to carry, and AfterParameters and Finish skip loading
    // content. In a schematic window the drop becomes an ordinary one, because there is no board
    // half left to place in the partner.
    if (toBoard)
      m_boardHalfSkipped = true;
    else
      m_firstDrop = false;
  }
  // The halves must agree with each other before they enter a pair, or that pair would lose its
  // own consistency.
  if (m_pastedBoard && m_pastedSchematic &&
      !cConsistencyChecker(m_pastedBoard, m_pastedSchematic, nullptr).RunConsistencyCheck()) {
    ShowError(TR("The files\n\n  %1\n\nand\n\n  %2\n\nare inconsistent and can't be pasted!")
                  .arg(m_pastedBoard->GetFilePath(), m_pastedSchematic->GetFilePath()));
    return Error(QString());
  }
  if (m_pastedSchematic && !m_schematicDrawing) {
    ShowError(TR("No schematic loaded to paste file to!"));
    return Error(QString());
  }
  if (m_pastedBoard && !m_boardDrawing) {
    ShowError(TR("No board loaded to paste file to!"));
    return Error(QString());
  }
  if (!m_boardHalfSkipped && m_boardDrawing && m_schematicDrawing && m_sourceDrawing) {
    m_contentObject = FindContentObject();
    if (m_contentObject && !CheckBackannotation())
      return Error(QString());
  }

  // ---- Carried, or pasted at once ----
  if (m_intoCurrentSheet)
    return csContinue;
  // csContinue leaves the content to be carried by the cursor. csFinished goes on without asking
  // for a point.
  if (toBoard && m_pastedBoard)
    return csContinue;
  if (!m_pastedBoard || !m_boardDrawing)
    return csFinished;
  // A schematic with its board: the board half goes below the board without a click.
  GetPlacementBelowBoard(m_placeX, m_placeY);
  m_placeRotation = DefaultRotation;
  return csFinished;
}

cCommand::eCommandState cCmdPaste::AfterParameters()
{
  // Reset sets this when the user gives up, so that the rest of the line cannot start carrying
  // again.
  if (m_cancelled)
    return csError;
  // Without its board half a pair pasted in the board window has nothing to carry
  // there: its schematic half is pasted at once.
  if (m_boardHalfSkipped)
    return csFinished;
  // The second drop found its content when it loaded the block again.
  if (!m_secondDrop && !LoadContent())
    return csError;
  if (!m_sourceDrawing)
    return csFinished;
  const oBoard* sourceBoard = BoardOf(m_sourceDrawing);
  const oSchematic* sourceSchematic = SchematicOf(m_sourceDrawing);
  // An empty board or schematic has nothing to show on the cursor, so the command goes straight to
  // Finish.
  if (sourceBoard ? sourceBoard->Empty() : sourceSchematic && sourceSchematic->Empty())
    return csFinished;
  // Content from a file is carried in two cases only: into the current sheet, or as the board half
  // in a board window.
  if (!m_fileName.isEmpty() && !m_intoCurrentSheet && (!BoardOf(m_targetDrawing) || !m_pastedBoard))
    return csFinished;
  m_contentObject = FindContentObject();
  if (!m_contentObject)
    return csFinished;
  // The copies are made before the content is attached, so the cursor carries the complete array.
  if (m_arrayMode && !m_arrayReplicated && !ReplicateArray())
    return ArrayTooLarge();
  mirrorOnMiddleClick = true;
  SetPrompt(TR("Left-click to place objects"));
  oDrawing* drawing = GetDrawing();
  if (m_designBlockMode && drawing) {
    // The block is held at its lower left corner, on the grid.
    const cBox box = m_contentObject->GetBoundingBox();
    cGridSnap grid;
    grid.SetFromGrid(drawing->GetGrid());
    // A step of 0 must not reach the remainder below, which would divide by it.
    const int64_t step = std::llround(grid.GetStep(0));
    if (HasEdges(box) && step > 0) {
      const int64_t x = int64_t(m_pasteContext.x) + box.left;
      const int64_t y = int64_t(m_pasteContext.y) + box.bottom;
      // The remainder moves the corner toward zero onto a multiple of the step: with a step of
      // 100, 1050 becomes 1000 and -1050 becomes -1000.
      m_pasteContext.x = int32_t(x - x % step);
      m_pasteContext.y = int32_t(y - y % step);
    }
  }
  SetCurrentObject(m_contentObject, m_pasteContext.x, m_pasteContext.y,
                   drawing ? drawing->GetSettings().rotation : DefaultRotation, false,
                   uint32_t(m_pasteContext.m) | pmUnsnapped, true);
  return csContinue;
}

cCommand::eCommandState cCmdPaste::PlaceAttached(int32_t x, int32_t y, uint32_t, cRotation rotation)
{
  // The drawing is not changed here; Finish reads the three values through CompletePlacement.
  m_placeX = x;
  m_placeY = y;
  m_placeRotation = rotation;
  return csFinished;
}

void cCmdPaste::Reset(bool, bool discard)
{
  // Only a real discard counts. The array's open step is taken back and the content is forgotten,
  // without deleting the drawing that holds it.
  if (!discard)
    return;
  if (m_arrayMode && !m_committed)
    AbandonOpenStep();
  m_contentObject = nullptr;
  m_cancelled = true;
}

// ---- Content ----

bool cCmdPaste::LoadContent()
{
  // The clipboard is read only if no file was named and nothing is loaded. Finish calls this
  // method again, and by then the drawing is there and is not read twice.
  if (!m_sourceDrawing && m_fileName.isEmpty()) {
    m_clipboardDrawing.reset(m_pasteContext.ReadClipboard(m_targetDrawing));
    m_sourceDrawing = m_clipboardDrawing.get();
  }
  if (m_sourceDrawing) {
    if (!m_contentObject)
      m_contentObject = FindContentObject();
    if (m_contentObject && !CheckBackannotation()) {
      Error(QString());
      return false;
    }
  }
  if (!m_sourceDrawing || !m_contentObject) {
    // A file without content pastes nothing; that is no clipboard matter.
    if (!m_fileName.isEmpty())
      return false;
    const QString text = m_pasteContext.GetErrorText();
    Error(text.isEmpty() ? TR("Clipboard buffer is empty!") : text);
    return false;
  }
  return true;
}

oAny* cCmdPaste::FindContentObject() const
{
  // Chooses what the cursor carries: the whole board, the first sheet of a schematic, or the first
  // device set, else symbol, else package of a library. Null means there is nothing to paste.
  oAny* root = m_sourceDrawing ? m_sourceDrawing->GetRootObject() : nullptr;
  if (!root)
    return nullptr;
  if (root->ToBoard())
    return root;
  if (oSchematic* schematic = root->ToSchematic()) {
    if (oSheet* sheet = schematic->GetSheet(1))
      return sheet;
    // A schematic without sheets of its own is entered through its last module's first sheet.
    const std::vector<oAny*> modules = Entries(schematic->GetModules());
    return modules.empty() ? nullptr : modules.back()->ToModule()->GetSheet(1);
  }
  if (oLibrary* library = root->ToLibrary()) {
    if (!library->GetDeviceSets().isEmpty())
      return library->GetDeviceSets().first();
    if (!library->GetSymbols().isEmpty())
      return library->GetSymbols().first();
    if (!library->GetPackages().isEmpty())
      return library->GetPackages().first();
  }
  return nullptr;
}

bool cCmdPaste::CheckBackannotation()
{
  const oBoard* source = BoardOf(m_sourceDrawing);
  // True lets the paste go on. The question arises only when a board without its schematic half
  // goes into a board.
  if (!source || m_pastedSchematic || !BoardOf(m_boardDrawing))
    return true;
  bool contacts = false;
  for (oAny* entry : Entries(source->GetElements())) {
    const oPackage* package = entry->ToElement()->GetPackage();
    if (package && package->HasContacts())
      contacts = true;
  }
  for (oAny* entry : Entries(source->GetSignals()))
    for (oAny* child : Entries(entry->ToSignal()->GetChildren()))
      if (child->ToContactRef())
        contacts = true;
  // Content without contacts passes at once. Otherwise RefuseBackAnnotation, given the target
  // board's drawing, supplies the answer.
  return !contacts || RefuseBackAnnotation(m_boardDrawing);
}

void cCmdPaste::ApplyNameOffset()
{
  // Renames the parts and elements in the source drawing, never in the target. An offset of 0
  // leaves the names alone. MergePastedSchematic applies the offset by itself and does not call
  // this.
  if (m_nameOffset < 1)
    return;
  if (oSchematic* schematic = SchematicOf(m_sourceDrawing))
    for (oAny* part : Entries(schematic->GetParts()))
      part->SetName(AddNameOffset(part->GetName(), m_nameOffset));
  if (oBoard* board = BoardOf(m_sourceDrawing))
    for (oAny* element : Entries(board->GetElements()))
      element->SetName(AddNameOffset(element->GetName(), m_nameOffset));
}

cCommand::eCommandState cCmdPaste::ArrayTooLarge()
{
  // Called after ReplicateArray has returned false, which is when m_arrayObjects holds the count
  // the message needs. The open step is undone first.
  AbandonOpenStep();
  return Error(TR("Too many objects: %1 copies of %2 objects would make more than %3 objects in one paste.")
                   .arg(int64_t(std::max(m_arrayRows, 0)) * std::max(m_arrayColumns, 0))
                   .arg(m_arrayObjects)
                   .arg(ArrayObjectsLimit));
}

bool cCmdPaste::ReplicateArray()
{
  if (!m_contentObject)
    return true;
  // Set before any work, so that of AfterParameters and Finish, which both may call this, only the
  // first builds the array.
  m_arrayReplicated = true;
  const int rows = std::max(m_arrayRows, 0);
  const int columns = std::max(m_arrayColumns, 0);
  QSet<oAny*> copies;
  std::vector<oAny*> originals;
  for (cObjectList* list : m_contentObject->GetChildLists())
    for (oAny* child : Entries(*list))
      if (!child->ToSignal())
        originals.push_back(child);
  oBoard* board = m_contentObject->ToBoard();
  // Signals are kept apart because their contact references can be led to the copied elements only
  // once those exist.
  const std::vector<oAny*> signalList = board ? Entries(board->GetSignals()) : std::vector<oAny*>();
  m_arrayObjects = 0;
  for (const oAny* original : originals)
    m_arrayObjects += CountObjects(original);
  for (const oAny* entry : signalList)
    m_arrayObjects += CountObjects(entry);
  // The check runs before the first copy is made. An array of 10 by 10 with 3000 objects each
  // would give 300000, over the limit of 250000, and is refused with the source unchanged.
  if (int64_t(rows) * columns * m_arrayObjects > ArrayObjectsLimit)
    return false;
  // The steps are signed lengths; one not given (the third and fourth values) is 0.
  const int64_t columnStep = m_arrayValues >= 3 ? m_arrayColumnStep : 0;
  // The field itself still holds -1 when no value was given, which would shift the copies by one
  // unit.
  const int64_t rowStep = m_arrayValues >= 4 ? m_arrayRowStep : 0;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      // With a column step of 1000 and columns to the left, column 2 lies at dx = -2000; with a
      // row step of 500 and rows not upward, row 1 lies at dy = -500. Row 0, column 0 has no shift
      // and takes the place of the original.
      int64_t dx = c * columnStep;
      int64_t dy = r * rowStep;
      if (m_arrayColumnsLeft)
        dx = -dx;
      if (!m_arrayRowsUp)
        dy = -dy;
      const cTransformation shift(DefaultRotation, int32_t(dx), int32_t(dy));
      // Both maps lead from originals to the copies of this one cell. They must start empty for
      // each cell, or references would reach into a neighbouring copy.
      QHash<const oElement*, oElement*> elements;
      QHash<const oAny*, oAny*> placed;
      std::vector<std::pair<oAny*, oAny*>> made;
      for (oAny* original : originals) {
        oAny* copy = original->CopyTo(shift);
        // The copy must not claim the original's owner; it gets one when it is added in the second
        // loop.
        copy->SetOwner(nullptr);
        if (oInstance* instance = copy->ToInstance()) {
          oPart* part = instance->GetPart();
          if (part) {
            // The copied instance gets a part of its own instead of sharing the original's. The
            // part is named and added to the schematic before the instance is pointed at it.
            oPart* fresh = part->DuplicateBare();
            fresh->SetOwner(nullptr);
            if (oSchematicBase* schematic = part->Parent() ? part->Parent()->ToSchematicBase() : nullptr) {
              fresh->SetName(schematic->GetNextFreeName(fresh, part->GetName(), part->GetName()));
              schematic->Add(fresh);
            }
            instance->SetPartAndGate(fresh, instance->GetGate());
          }
        }
        if (oElement* element = copy->ToElement())
          elements.insert(original->ToElement(), element);
        if (copy->ToInstance() || copy->ToModInst())
          placed.insert(original, copy);
        made.emplace_back(original, copy);
      }
      // A second pass, since a net may stand before an instance it refers to; only now does the
      // map hold every copy of the cell.
      for (const auto& [original, copy] : made) {
        if (copy->ToNet())
          RedirectNetReferences(copy, placed);
        original->Parent()->Add(copy);
        copies.insert(copy);
      }
      for (oAny* entry : signalList) {
        oAny* copy = entry->CopyTo(shift);
        copy->SetOwner(nullptr);
        for (oAny* child : Entries(copy->ToSignal()->GetChildren()))
          if (oContactRef* reference = child->ToContactRef()) {
            // The copied signal's reference still names the original element. The map gives the
            // copied element, and the contact is found in its package by name, as it is a
            // different object there.
            oElement* element = elements.value(reference->GetElement());
            oPackage* placed = element ? element->GetPlacedPackage() : nullptr;
            oContact* contact = placed && reference->GetContact()
                                    ? placed->FindContact(reference->GetContact()->GetName())
                                    : nullptr;
            if (contact)
              reference->Set(element, contact, reference->GetRouteTag());
          }
        board->Add(copy);
        copies.insert(copy);
      }
    }
  // The signals go first: taking one lets its contacts go of its contact references,
  // and those contacts belong to the original elements. They leave through the drawing
  // that holds them, whose index took them and their copies in: taken from their owners
  // alone, they stayed in it after they were deleted.
  oDrawing* holder = m_contentObject->GetOwnerDrawing();
  const auto takeOut = [holder](oAny* object) {
    if (holder)
      holder->TakeObject(object, true);
    else
      object->Parent()->Take(object);
    delete object;
  };
  for (oAny* entry : signalList)
    takeOut(entry);
  for (oAny* original : originals)
    takeOut(original);
  // Connections are applied only after the originals are gone, so the copies cannot be joined to
  // them.
  for (oAny* copy : copies)
    copy->ApplyConnections(nullptr);
  return true;
}

// ---- The insertion ----

void cCmdPaste::AbandonOpenStep()
{
  if (m_committed)
    return;
  // Set before the undo, so the destructor and Reset may both call this and the step is still
  // taken back only once.
  m_committed = true;
  oDrawing* drawing = m_targetDrawing;
  cUndoHandler* undo = drawing ? drawing->GetWindowUndoHandler() : nullptr;
  // Without an open step there is nothing of the paste's to undo; undoing anyway
  // would take back somebody else's step.
  if (!undo || !undo->IsRecording())
    return;
  // The step has to be closed before it can be undone. Its redo entry is dropped afterwards, so
  // that redo cannot bring back an abandoned array.
  drawing->EndUndoStep(0);
  undo->Undo(false);
  drawing->NotifyObservers(1);
  undo->DropRedoSteps();
}

void cCmdPaste::CompletePlacement()
{
  // Builds the transformation from the point at which the content is held to the point where it
  // was placed, with the chosen rotation. It must run before m_placement is used by PasteSingle or
  // the merge.
  m_placement.Init(m_placeRotation, m_placeX, m_placeY, m_pasteContext.x, m_pasteContext.y);
}

void cCmdPaste::RenameCollidingPins()
{
  const QStringList* names = m_pasteContext.GetExistingPinNames();
  oSymbol* symbol = m_targetDrawing ? m_targetDrawing->GetCurrentSymbol() : nullptr;
  if (!m_pasteContext.toSymbol || !names || !symbol)
    return;
  // It is the target symbol's own pin that gives way here. The change is noted in the context as
  // well, next to the name it had.
  for (const QString& name : *names) {
    oPin* pin = symbol->FindPin(name);
    if (!pin)
      continue;
    QString renamed = name;
    // A new name must be free in the symbol and must not be on the list either, or a later entry
    // of the list would meet the pin just renamed.
    do
      renamed = MakeUniqueNameSuffix(renamed);
    while (symbol->FindPin(renamed) || names->contains(renamed));
    m_pasteContext.AddPreexistingPinChange(name, renamed);
    pin->ChangeName(renamed);
  }
  if (!names->isEmpty())
    ResetLookupTables();
}

void cCmdPaste::PasteSingle()
{
  cGroupBuffer& context = m_pasteContext;
  oDrawing* target = m_targetDrawing;
  oAny* current = target->GetCurrentObject();
  oSheet* currentSheet = target->GetCurrentSheet();
  // These flags tell the shared paste code what kind of place receives the content. They are taken
  // from the target, not from the source.
  context.toBoard = BoardOf(target) != nullptr;
  context.toSheet = currentSheet != nullptr;
  context.toPackage = target->GetCurrentPackage() != nullptr;
  context.toSymbol = target->GetCurrentSymbol() != nullptr;
  // Pasted signalList keep their contact references, which now lead to the pasted
  // elements.
  context.copyContactRefs = context.toBoard;
  // Only for layers the target lacks: the merge also reaches a schematic's board,
  // which would take the schematic's layers outside the undo step.
  bool lacksLayers = false;
  for (oAny* layer : Entries(m_sourceDrawing->GetLayers()))
    lacksLayers = lacksLayers || !target->FindLayer(layer->GetLayer());
  if (lacksLayers)
    target->MergeLayers(m_contentObject);
  // The libraries come before the content, and a failed update ends the paste before any object
  // goes in.
  if (!UpdateLibrariesFromPastedDrawing(m_sourceDrawing, target))
    return;
  CompletePlacement();
  ApplyNameOffset();
  oSheet* contentSheet = m_contentObject->ToSheet();
  // Sheet onto sheet goes through the schematic, so that parts and nets come along from the
  // sheet's container, be it the schematic or a module.
  if (contentSheet && currentSheet) {
    oAny* sourceContainer = contentSheet->Parent();
    context.sourceModule = sourceContainer ? sourceContainer->ToModule() : nullptr;
    context.targetModule = target->GetCurrentModule();
    if (context.targetModule && !oModule::CanPasteToModule(context.targetModule, sourceContainer, true))
      return;
    // Set for the length of the copy only. It is cleared right after, so the context does not
    // carry it into later use.
    context.receivingContainer = context.targetModule;
    if (oSchematic* schematic = target->GetSchematic())
      schematic->CopyContentFrom(context, sourceContainer, m_placement);
    context.receivingContainer = nullptr;
  } else if ((context.toBoard && !m_contentObject->ToBoard()) || (context.toSheet && !contentSheet)) {
    // A board's content has no place on a sheet, nor a sheet's on a board.
    context.skippedUnsuitable = true;
  } else {
    RenameCollidingPins();
    // A board is edited as a whole: its editor may have no current object.
    if (oBoard* board = context.toBoard ? BoardOf(target) : nullptr)
      current = board;
    if (current)
      current->PasteFrom(context, m_contentObject, m_placement);
    context.ShowPinListReport();
  }
  if (currentSheet) {
    currentSheet->UpdatePinJunctions();
    // If the instances cannot be reconnected, the whole paste is undone. Clearing m_stepOpen keeps
    // Finish from closing the step a second time, and m_committed keeps AbandonOpenStep from
    // undoing a step that is not this paste's.
    if (!currentSheet->ReconnectInstances()) {
      target->EndUndoStep(0);
      m_stepOpen = false;
      if (cUndoHandler* undo = target->GetWindowUndoHandler()) {
        undo->Undo(false);
        target->NotifyObservers(1);
        undo->DropRedoSteps();
      }
      m_committed = true;
      return;
    }
  }
  AfterMerge();
}

void cCmdPaste::AfterMerge()
{
  // Runs after either way of inserting, while the undo step is still open, so moving new elements
  // is undone together with the paste.
  PlaceNewElements();
  if (editorWindow) {
    editorWindow->EmitVariantOrganisation();
    if (cEditorWindow* partner = editorWindow->GetPartnerWindow())
      partner->EmitVariantOrganisation();
  }
  if (m_pasteContext.skippedUnsuitable)
    ShowMessage(mkWarning | mbOk, TR("Skipped unsuitable objects!"));
}

void cCmdPaste::Finish()
{
  // The content leaves the cursor first, since it is about to be used as the source and its
  // drawing may be changed.
  SetCurrentObject(nullptr, 0, 0, DefaultRotation, false, 0, false);
  if (!m_boardHalfSkipped && !LoadContent())
    return;
  oDrawing* target = m_targetDrawing;
  if (!target)
    return;
  // An array paste closes the step that is open when it is placed; any other paste
  // has a step of its own.
  if (m_arrayMode) {
    // A point on the command line places the array before the line's end has
    // built it.
    if (!m_arrayReplicated && !ReplicateArray()) {
      ArrayTooLarge();
      return;
    }
    // From here on the array counts as placed, and the destructor no longer undoes it.
    m_committed = true;
    cUndoHandler* undo = target->GetWindowUndoHandler();
    // The step may have been opened by a caller or by WordParameter. It is closed below only if it
    // is really recording.
    m_stepOpen = undo && undo->IsRecording();
  } else {
    target->BeginUndoStep(GetCommandLine(QString()));
    m_stepOpen = true;
  }
  // Both questions come before anything in the target is changed. ConfirmCoarseGrid also records
  // the board's state that PlaceNewElements needs, so it must run even when it has nothing to ask.
  if (CheckNetClassConflicts() == 1 && ConfirmCoarseGrid()) {
    const cBusyCursor busy;
    OverwriteNetClasses();
    if (m_pastedSchematic) {
      CompletePlacement();
      if (MergePastedSchematic(m_placement, m_intoCurrentSheet))
        AfterMerge();
      else
        ResetLookupTables();
    } else {
      PasteSingle();
    }
  }
  // Reached after a refusal as well, so no step is left open.
  if (m_stepOpen)
    target->EndUndoStep(0);
  m_stepOpen = false;
}

// ---- Libraries ----

bool cCmdPaste::UpdateLibrariesFromPastedDrawing(oDrawing* source, oDrawing* target)
{
  // Only like goes to like: schematic to schematic or board to board. Any other pairing returns
  // true without touching a library.
  if (oSchematic* to = SchematicOf(target))
    if (const oSchematic* from = SchematicOf(source)) {
      ShowStatusMessage(TR("Updating libraries from pasted drawing..."));
      for (oAny* library : Entries(from->GetLibraries())) {
        int flags = 0;
        if (!to->UpdateLibraryAsset(library->ToLibrary(), nullptr, flags, true, nullptr))
          return false;
      }
      ShowStatusMessageResetProgress(QString());
      return true;
    }
  if (oBoard* to = BoardOf(target))
    if (const oBoard* from = BoardOf(source)) {
      ShowStatusMessage(TR("Updating libraries from pasted drawing..."));
      // The result bits of all libraries are gathered, so the user gets the DRC reminder once at
      // the end and not for every library.
      uint32_t combined = 0;
      for (oAny* library : Entries(from->GetLibraries())) {
        uint32_t counter = 0;
        QStringList packageConflicts, package3dConflicts;
        if (!to->UpdateLibraryPackage(library->ToLibrary(), nullptr, nullptr, counter, packageConflicts,
                                      package3dConflicts))
          return false;
        combined |= counter;
      }
      if (combined & 2)
        ShowMessage(mkWarning | mbOk, TR("The library update from the pasted drawing has modified the board.\n\n"
                                         "Please run a Design Rule Check (DRC)."));
      ShowStatusMessageResetProgress(QString());
      return true;
    }
  return true;
}

// ---- Net classes ----

int cCmdPaste::CheckNetClassConflicts()
{
  oDrawing* target = m_targetDrawing;
  oDrawing* source = m_sourceDrawing;
  // 1 means go on and 0 means stop. The first run of a block drop skips the question, because it
  // pastes nothing and the second run will ask.
  if (m_firstDrop || !target || !source || (!BoardOf(target) && !target->GetCurrentSheet()))
    return 1;
  const cDesignRules* targetRules = target->GetDesignRules();
  const cDesignRules* sourceRules = source->GetDesignRules();
  if (!targetRules || !sourceRules)
    return 1;
  // Classes are compared by number, as far as both sides have them, and a class the source does
  // not use cannot conflict.
  const int count = std::min(targetRules->GetNetClassCount(), sourceRules->GetNetClassCount());
  for (int i = 0; i < count; ++i) {
    if (!source->IsNetClassInUse(i))
      continue;
    const cNetClass& mine = *targetRules->GetNetClassConst(i);
    const cNetClass& theirs = *sourceRules->GetNetClassConst(i);
    if (mine == theirs)
      continue;
    // The same name under another number cannot be resolved by overwriting one row. If the buffer
    // has class 2 "POWER" and the drawing has class 3 "power", the paste stops, since case is
    // ignored.
    for (int j = 0; j < targetRules->GetNetClassCount() && !theirs.GetName().isEmpty(); ++j) {
      const cNetClass& other = *targetRules->GetNetClassConst(j);
      if (j == i || theirs.GetName().compare(other.GetName(), Qt::CaseInsensitive) != 0)
        continue;
      ShowMessage(mkError | mbOk,
                  QStringLiteral("<html><nobr><b>%1</b></nobr><br><br><table><tr><td></td><td><b>%2</b></td><td><b>%3</b>"
                                 "</td></tr><tr><td><b>%4</b> </td><td>%5</td><td>%6</td></tr><tr><td><b>%7</b></td>"
                                 "<td>%8</td><td>%9</td></tr></table></html>")
                      .arg(TR("Can't paste due to conflicting net class numbers/names!"), TR("Nr"), TR("Name"),
                           TR("Buffer:"), QString::number(i), theirs.GetName().toHtmlEscaped(), TR("Drawing:"),
                           QString::number(j), other.GetName().toHtmlEscaped()),
                  true);
      return 0;
    }
    // An unnamed class in the drawing is regarded as free and taken over without a question.
    if (mine.GetName().isEmpty()) {
      m_overwriteClasses.insert(i);
      continue;
    }
    const QString question =
        TR("<html><nobr><b>Conflicting net class %1!</b></nobr><br><br><table cellspacing=\"8\"><tr><td></td>"
           "<td><b>Name</b></td><td><b>Width</b></td><td><b>Drill</b></td><td colspan=\"8\"><b>Clearance(s)</b>"
           "</td></tr><tr><td><b>Buffer:</b></td>%2</tr><tr><td><b>Drawing:</b></td>%3</tr></table><br>"
           "Overwrite net class in drawing with net class from buffer?</html>")
            .arg(i)
            .arg(ClassRow(theirs), ClassRow(mine));
    const int answer = ShowMessage(mkWarning | mkSecondIsDefault | mbYes | mbNo | mbCancel, question, true);
    // Yes takes the buffer's class, No keeps the drawing's and goes on to the next one, and any
    // other answer ends the paste.
    if (answer == mbYes)
      m_overwriteClasses.insert(i);
    else if (answer != mbNo)
      return 0;
  }
  return 1;
}

void cCmdPaste::OverwriteNetClasses()
{
  const cDesignRules* sourceRules = m_sourceDrawing ? m_sourceDrawing->GetDesignRules() : nullptr;
  if (m_overwriteClasses.isEmpty() || !sourceRules)
    return;
  // Both halves of the target get the same classes, so that a pair does not drift apart.
  for (oDrawing* drawing : {m_boardDrawing, m_schematicDrawing}) {
    const cDesignRules* rules = drawing ? drawing->GetDesignRules() : nullptr;
    if (!rules)
      continue;
    std::vector<cNetClass> replaced;
    replaced.reserve(size_t(rules->GetNetClassCount()));
    for (int i = 0; i < rules->GetNetClassCount(); ++i) {
      const bool fromSource = m_overwriteClasses.contains(i) && i < sourceRules->GetNetClassCount();
      replaced.push_back(fromSource ? *sourceRules->GetNetClassConst(i) : *rules->GetNetClassConst(i));
      // The position in the list is the class number, so the number is set again after copying.
      replaced.back().SetNumber(i);
    }
    // The pointers are taken only once the vector is complete; taken while it was being filled,
    // they would rely on it never moving its elements.
    QVector<const cNetClass*> classes;
    for (const cNetClass& netClass : replaced)
      classes.append(&netClass);
    drawing->ChangeNetClasses(classes);
  }
}

// ---- The board around a paste ----

bool cCmdPaste::ConfirmCoarseGrid()
{
  // Besides asking, this stores the board's box, element count and grid as they are before the
  // paste. PlaceNewElements compares against them afterwards, when they could no longer be found
  // out.
  m_elementCountBefore = 0;
  const oBoard* board = BoardOf(m_boardDrawing);
  if (!board)
    return true;
  m_boardBoxBefore = board->GetBoundingBox();
  m_elementCountBefore = int(Entries(board->GetElements()).size());
  m_boardGrid.SetFromGrid(m_boardDrawing->GetGrid());
  const cGridSnap::cBlock& grid = m_boardGrid.GetBlock(0);
  // A board half brings its footprints' places along: only elements made by forward
  // annotation go onto the grid.
  if (m_targetDrawing && m_targetDrawing->GetCurrentSheet() && !m_pastedBoard && grid.step > 406400) {
    const QString step = QString::number(InternalToUnit(grid.step, grid.distanceUnit)) +
                         QLatin1String(GetUnitName(grid.distanceUnit));
    const int answer = ShowMessage(mkWarning | mbYes | mbNo,
                                   TR("The current grid in your board window is '%1', which is larger than '50 mil'.\n"
                                      "Do you really want to place the footprints in such a coarse grid?")
                                       .arg(step));
    if (answer != mbYes)
      return false;
  }
  return true;
}

void cCmdPaste::PlaceNewElements()
{
  oBoard* board = BoardOf(m_boardDrawing);
  if (!board)
    return;
  const std::vector<oAny*> all = Entries(board->GetElements());
  std::vector<oElement*> added;
  // Relies on new elements being added at the end of the list. With 12 elements before and 15 now,
  // indexes 12 to 14 are the new ones.
  for (size_t i = size_t(std::max(m_elementCountBefore, 0)); i < all.size(); ++i)
    added.push_back(all[i]->ToElement());
  if (added.empty())
    return;
  // In a board the user has chosen the place, so nothing is moved. Signals are snapped to the
  // contacts only when the placement or the element is turned by something other than a right
  // angle.
  if (BoardOf(m_targetDrawing)) {
    for (oElement* element : added)
      if (!m_placement.rotation.IsRightAngle() || !element->GetRotation().IsRightAngle())
        board->SnapSignalsToContacts(element);
    return;
  }
  // Elements of a pasted board half have their places already.
  if (m_pastedBoard)
    return;
  cPlacementList boxes;
  for (oElement* element : added) {
    int32_t x = 0, y = 0;
    element->GetCenter(x, y);
    const cBox box = element->GetBoundingBox();
    // The box is stored relative to the element's centre: with the centre at x = 100 and the left
    // edge at 80, the left value is -20. FindPlacement can then answer with a place for the
    // centre.
    boxes.Add(element->GetName(), box.left - x, box.bottom - y, box.right - x, box.top - y);
  }
  const cBox& before = m_boardBoxBefore;
  // New elements normally start at the board's bottom edge. If that lies below -320000000 and the
  // top is nearer to zero, they start at the top: a board from -400000000 to 100000000 is handled
  // that way, which keeps them away from the far negative end.
  const bool upward = before.bottom < -320000000 && before.top < std::llabs(int64_t(before.bottom));
  boxes.Arrange(before.left, upward ? before.top : before.bottom, upward ? 1 : 4, m_boardGrid, 0);
  for (oElement* element : added) {
    int32_t x = 0, y = 0, placeX = 0, placeY = 0;
    element->GetCenter(x, y);
    // An element for which no place was found stays where it is.
    if (!boxes.FindPlacement(element->GetName(), placeX, placeY))
      continue;
    // The shift is the difference between the place found and the present centre, and the same one
    // is used for the element and its texts.
    const cTransformation shift(DefaultRotation, placeX - x, placeY - y);
    element->TransformUndoable(shift, false);
    // Its smashed texts go along.
    for (cObjectList* list : element->GetChildLists())
      for (oAny* child : Entries(*list))
        child->TransformUndoable(shift, true);
    element->Redraw(IdentityTransformation, nullptr);
  }
}

// ---- Merging a pasted schematic and its board ----

bool cCmdPaste::MergePastedSchematic(const cTransformation& placement, bool intoCurrentSheet)
{
  oSchematic* targetSchematic = SchematicOf(m_schematicDrawing);
  oBoard* targetBoard = BoardOf(m_boardDrawing);
  oSchematic* pasted = SchematicOf(m_pastedSchematic);
  // A board half goes only into a board.
  oBoard* pastedBoard = targetBoard ? BoardOf(m_pastedBoard) : nullptr;
  // False tells Finish that the merge did not go through, and AfterMerge is then left out. The
  // board half is ignored if there is no target board.
  if (!pasted || !targetSchematic)
    return false;

  // 1. The container the parts and nets go into.
  oModule* module = m_schematicDrawing->GetCurrentModule();
  if (module && !pasted->GetModules().IsEmpty()) {
    ShowError(TR("Can't paste hierarchical schematics into a module!"));
    return false;
  }
  // Inside a module all name checks run against that module, otherwise against the schematic
  // itself.
  oSchematicBase* container = module ? static_cast<oSchematicBase*>(module) : targetSchematic;

  // 2. Layers.
  MergeMissingLayers(m_schematicDrawing, m_pastedSchematic);
  if (pastedBoard)
    MergeMissingLayers(m_boardDrawing, m_pastedBoard);

  // 3. Parts. The renames act on the pasted drawings only, so a failure before the
  // halves are pasted leaves the target as it was.
  QHash<QString, QString> partMap;
  for (oAny* part : Entries(pasted->GetParts())) {
    QString name = part->GetName();
    if (m_nameOffset >= 1) {
      // With an offset the user has chosen the names, so a clash is an error. Without one,
      // MakeUniqueName below settles clashes on its own.
      name = AddNameOffset(name, m_nameOffset);
      if (!container->CheckNameWithInstances(part, name, nullptr)) {
        ShowError(TR("Part naming conflict: '%1' already exists!").arg(name));
        return false;
      }
    }
    const QString unique = container->MakeUniqueName(part, name);
    // The map must be filled before the part is renamed, because its key is the old name. Step 5
    // uses it to give the elements the same new names.
    partMap.insert(part->GetName(), unique);
    part->SetName(unique);
  }

  // 4. Module instances; the board's elements inside them follow their new names.
  for (oAny* sheet : Entries(pasted->GetSheets()))
    for (oAny* entry : Entries(sheet->ToSheet()->GetModInsts())) {
      oModInst* instance = entry->ToModInst();
      // A copy made before the renaming keeps the old name, which RenameForModInstChange needs to
      // find the board elements that belong to the instance.
      std::unique_ptr<oAny> before(instance->Duplicate());
      instance->SetName(container->MakeUniqueName(instance, instance->GetName()));
      instance->SetOffset(0);
      if (pastedBoard)
        pasted->RenameForModInstChange(pastedBoard, instance, before->ToModInst(), true);
    }

  // 5. Elements.
  if (pastedBoard) {
    cHierarchicalPartMap hierarchical;
    pasted->CollectHierarchicalParts(hierarchical, nullptr, nullptr, nullptr);
    for (oAny* element : Entries(pastedBoard->GetElements())) {
      const QString old = element->GetName();
      // An element with a part of the same old name follows that part, so the halves keep
      // matching.
      if (partMap.contains(old)) {
        element->SetName(partMap.value(old));
        continue;
      }
      QString name = old;
      // Elements of parts inside module instances take no offset, since their names derive from
      // the instance, which step 4 has dealt with. Others do, and a clash then ends the paste.
      if (m_nameOffset >= 1 && hierarchical.find(old) == hierarchical.end()) {
        name = AddNameOffset(name, m_nameOffset);
        if (!targetBoard->AcceptsChild(element, name)) {
          ShowError(TR("Element naming conflict: '%1' already exists!").arg(name));
          return false;
        }
      }
      element->SetName(targetBoard->MakeUniqueName(element, name));
    }
  }

  // 6. The names of the target's nets and signals, with their classes.
  QHash<QString, int> existing;
  // For a name that occurs more than once the later entry wins, so the board signal's class
  // replaces that of a net with the same name.
  for (oAny* sheet : Entries(container->GetSheets()))
    for (oAny* net : Entries(sheet->ToSheet()->GetNets()))
      existing.insert(net->GetName(), net->ToNet()->GetNetClass());
  if (targetBoard)
    for (oAny* signal : Entries(targetBoard->GetSignals()))
      existing.insert(signal->GetName(), signal->ToSignal()->netClass);

  // 7. Nets that keep their names: with a label, a supply pin or in a bus.
  cNetNameMap netMap;
  QSet<QString> labelNets, supplyNets, busNets;
  const std::vector<oAny*> pastedSheets = Entries(pasted->GetSheets());
  for (oAny* sheet : pastedSheets)
    for (oAny* entry : Entries(sheet->ToSheet()->GetNets())) {
      const oNet* net = entry->ToNet();
      const QString name = net->GetName();
      const bool label = net->HasLabel();
      const bool supply = net->HasSupplyPin();
      const bool bus = pasted->IsBusMemberName(name);
      if (label)
        labelNets.insert(name);
      if (supply)
        supplyNets.insert(name);
      if (bus)
        busNets.insert(name);
      // Mapped to itself, the net joins a net of the same name in the target. All sheets are
      // searched before step 8, because a net may have its label on one sheet and only plain
      // segments on another.
      if (label || supply || bus)
        netMap.insert(name, name);
    }

  // 8. The other nets get names of their own.
  for (oAny* sheet : pastedSheets)
    for (oAny* net : Entries(sheet->ToSheet()->GetNets())) {
      // This also skips a net met again on a further sheet, so all its parts get the one new name
      // chosen the first time.
      if (netMap.contains(net->GetName()))
        continue;
      QString name = net->GetName();
      if (m_nameOffset >= 1) {
        name = AddNameOffset(name, m_nameOffset);
        if (!container->CheckNameWithInstances(net, name, nullptr)) {
          ShowError(TR("Net naming conflict: '%1' already exists!").arg(name));
          return false;
        }
      }
      netMap.insert(net->GetName(), container->MakeUniqueName(net, name));
    }

  // 9. Signals of the board half that no pasted net names.
  QSet<QString> powerPins;
  if (pastedBoard) {
    powerPins = CollectUnconnectedPowerPinNames(pasted);
    for (oAny* signal : Entries(pastedBoard->GetSignals())) {
      const QString old = signal->GetName();
      // A signal whose net is already mapped takes over that net's new name in step 11.
      if (netMap.contains(old))
        continue;
      QString name = old;
      // Signals from inside modules and those of unconnected power pins keep their names; renaming
      // them would part them from the pins or instances they come from.
      if (!pasted->HasHierarchicalName(old) && !powerPins.contains(old)) {
        if (m_nameOffset >= 1) {
          name = AddNameOffset(name, m_nameOffset);
          if (!targetBoard->AcceptsChild(signal, name)) {
            ShowError(TR("Signal naming conflict: '%1' already exists!").arg(name));
            return false;
          }
        }
        name = targetBoard->MakeUniqueName(signal, name);
      }
      netMap.insert(old, name);
    }
  }

  // 10. The user reviews the names.
  const bool interactive = !IsScriptRunning() && !m_firstDrop;
  if (interactive) {
    QSet<QString> existingNames;
    for (auto it = existing.constBegin(); it != existing.constEnd(); ++it)
      existingNames.insert(it.key());
    cPasteFromFileDialog dialog(drawWindow, existingNames, netMap, labelNets, supplyNets, busNets, powerPins);
    if (!dialog.Execute(QPoint(-1, -1)))
      return false;
    // The user's map replaces the proposed one, so a name changed in the dialog can join a net of
    // the target in the next step.
    netMap = dialog.GetNetNameMap();
  }

  // 11. The names are given; a net that joins one of the target takes its class.
  bool classChanged = false;
  for (oAny* sheet : pastedSheets)
    for (oAny* entry : Entries(sheet->ToSheet()->GetNets())) {
      oNet* net = entry->ToNet();
      const QString name = netMap.value(net->GetName(), net->GetName());
      int netClass = net->GetNetClass();
      // The target's class wins. A pasted net of class 0 that is now called "GND" gets class 2 if
      // the target's "GND" has class 2.
      if (existing.contains(name) && existing.value(name) != netClass) {
        netClass = existing.value(name);
        classChanged = true;
      }
      net->SetNameAndClass(name, uint8_t(netClass));
    }
  if (pastedBoard)
    for (oAny* entry : Entries(pastedBoard->GetSignals())) {
      oSignal* signal = entry->ToSignal();
      const QString name = netMap.value(signal->GetName(), signal->GetName());
      signal->SetName(name);
      if (existing.contains(name) && existing.value(name) != signal->netClass) {
        signal->netClass = uint8_t(existing.value(name));
        classChanged = true;
      }
    }
  // Cancelling here is still possible because only the pasted drawings have been renamed; neither
  // half is in the target yet.
  if (classChanged && interactive &&
      ShowMessage(mkWarning | mbOk | mbCancel,
                  TR("The paste buffer contains nets/signals that will change their netclass due to connection with "
                     "existing net/signal !")) != mbOk)
    return false;

  // 12. Libraries; the first drop leaves them to the second, which pastes.
  if (!m_firstDrop && !UpdateLibrariesFromPastedDrawing(m_pastedSchematic, m_schematicDrawing))
    return false;
  if (!m_firstDrop && pastedBoard && !UpdateLibrariesFromPastedDrawing(m_pastedBoard, m_boardDrawing))
    return false;

  // 13. The schematic half.
  cGroupBuffer& context = m_pasteContext;
  context.toSheet = true;
  context.keepNames = true;
  context.withBoardHalf = pastedBoard != nullptr;
  context.intoCurrentSheet = intoCurrentSheet;
  context.targetModule = module;
  context.sourceModule = nullptr;
  oSheet* contentSheet = m_contentObject ? m_contentObject->ToSheet() : nullptr;
  oAny* schematicSource = pasted;
  if (intoCurrentSheet && contentSheet && m_targetDrawing->GetCurrentSheet()) {
    // For a drop into the current sheet the source is the container of the carried sheet, which
    // may be a module and not the pasted schematic itself.
    schematicSource = contentSheet->Parent();
    context.sourceModule = schematicSource ? schematicSource->ToModule() : nullptr;
    context.targetModule = m_targetDrawing->GetCurrentModule();
    if (context.targetModule && !oModule::CanPasteToModule(context.targetModule, schematicSource, true))
      return false;
  }
  // The clicked place counts only inside the current sheet. Sheets that come in whole keep their
  // own coordinates.
  const cTransformation schematicPlacement = intoCurrentSheet ? placement : IdentityTransformation;
  // Both halves go in before the pair compares them again.
  std::optional<cAnnotationPause> pause;
  // Needed only when two halves go in. Otherwise the annotation has to run, since it creates the
  // board elements that PlaceNewElements arranges.
  if (pastedBoard)
    pause.emplace(targetSchematic);
  const auto pasteSchematic = [&](cGroupBuffer& buffer, const cTransformation& transformation, oAny* source) {
    // The flags are set anew at each call because one buffer can serve both halves, and the stored
    // one comes from the other window with its own settings.
    buffer.toBoard = false;
    buffer.toSheet = true;
    buffer.keepNames = true;
    buffer.receivingContainer = buffer.targetModule;
    targetSchematic->CopyContentFrom(buffer, source, transformation);
    buffer.receivingContainer = nullptr;
  };
  const auto pasteBoard = [&](cGroupBuffer& buffer, const cTransformation& transformation) {
    buffer.toBoard = true;
    buffer.toSheet = false;
    buffer.keepNames = true;
    buffer.copyContactRefs = true;
    targetBoard->PasteFrom(buffer, pastedBoard, transformation);
  };
  const bool secondWithBoard = m_secondDrop && pastedBoard;
  // The first run pastes nothing, and a second run with a board half does both in step 14, where
  // the order depends on the window.
  if (!m_firstDrop && !secondWithBoard)
    pasteSchematic(context, schematicPlacement, schematicSource);
  // The module concerns the schematic half only and must not be seen by the board paste that
  // follows.
  context.targetModule = nullptr;
  // After whole sheets have been added, the schematic's window goes to the last sheet of the
  // container.
  if (!intoCurrentSheet && !m_firstDrop && !m_secondDrop && m_schematicDrawing->GetWindow())
    if (cEditorWindow* window = m_schematicDrawing->GetWindow()->GetEditorWindow())
      if (oSheet* last = container->GetSheet(container->GetSheetCount()))
        window->EditSheet(last->GetSheetID());

  // 14. The board half.
  if (pastedBoard) {
    cTransformation boardPlacement = placement;
    if (intoCurrentSheet) {
      int32_t x = 0, y = 0;
      // The clicked point belongs to the sheet, so the board half gets a place of its own below
      // the board.
      GetPlacementBelowBoard(x, y);
      boardPlacement = cTransformation(DefaultRotation, x, y);
    }
    if (!m_firstDrop && !m_secondDrop) {
      pasteBoard(context, boardPlacement);
    } else if (m_secondDrop) {
      // This run's placement is for its own window, while the stored context and placement come
      // from the first run in the other one. In a board window the board half therefore uses the
      // new placement and the schematic half the stored one; in a schematic window it is the other
      // way round.
      cGroupBuffer stored = PendingDrop().context;
      const cTransformation storedPlacement = PendingDrop().placement;
      if (BoardOf(m_targetDrawing)) {
        pasteBoard(context, boardPlacement);
        stored.targetModule = nullptr;
        pasteSchematic(stored, storedPlacement, pasted);
      } else {
        pasteSchematic(context, schematicPlacement, schematicSource);
        pasteBoard(stored, storedPlacement);
      }
      // The stored drop is used up, so a further @secondDrop@ is refused.
      PendingDrop().pending = false;
    }
  }
  // Annotation resumes here, when both halves are in, and before the pair is checked for
  // consistency.
  pause.reset();
  if (!m_firstDrop) {
    if (pastedBoard && !cConsistencyChecker(m_boardDrawing, m_schematicDrawing, nullptr).RunConsistencyCheck()) {
      m_boardDrawing->PostProjectEvent(false);
      ShowError(TR("Consistency lost during PASTE from file!\nNo forward-/backannotation will be performed!\n\n"
                   "Please contact Velmonte."));
      return false;
    }
    return true;
  }

  // 15. The first drop: the partner's window drops the other half.
  if (m_targetDrawing->GetPartner()) {
    cPendingDrop& drop = PendingDrop();
    // The record must be complete and marked pending before the partner's queue runs, because
    // @secondDrop@ looks at it at once.
    drop.pending = true;
    drop.fileName = m_fileName;
    drop.context = context;
    drop.placement = placement;
    if (cEditorWindow* partner = FindPartnerWindow()) {
      QueueDrop(partner, true);
      return true;
    }
    // No window was found for the other half, so the record is withdrawn and the command ends with
    // the message below.
    drop.pending = false;
  }
  Error(TR("No consistent schematic board pair loaded. Command was canceled."));
  return false;
}
