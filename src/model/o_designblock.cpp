/*
 * Keeps a schematic and its boards together with a description and attributes, and moves that set
 * between memory and an XML file. Loading runs from the text of the file through the document and
 * block readers, which hand each finished drawing to the block; saving refreshes the computed
 * attributes and then writes the same structure back. The board list and the list of ownership
 * flags run in parallel, so both must change together. A drawing can be referenced without being
 * owned, and only owned ones are deleted here. The untitled state and the file name are passed on
 * to the drawings held at that moment, so the name must be set again after drawings are added.
 */
#include "model/o_designblock.h"

#include "checks/consist.h"
#include "checks/o_projec.h"
#include "commands/undo.h"
#include "cstools.h"
#include "files.h"
#include "filelocation.h"
#include "geometry/units.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/drawfile.h"
#include "model/o_attribute.h"
#include "model/o_drawin.h"
#include "model/parsexml.h"

#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <utility>

// The extern declaration in the header gives this constant external linkage; a const at namespace
// scope would otherwise be private to its source file.
const QChar DesignBlockUntitledMark(1);

namespace DesignBlock {

QString WithoutMark(const QString& name)
{
  QString clean = name;
  clean.remove(DesignBlockUntitledMark);
  return clean;
}

// "%.*lf" without trailing zeros after the decimal point, and without the point then.
QString FormatLength(double value, int decimals)
{
  QString text = QString::asprintf("%.*f", decimals, value);
  if (text.contains(QLatin1Char('.'))) {
    while (text.endsWith(QLatin1Char('0')))
      text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
      text.chop(1);
  }
  return text;
}

bool InProject(const oDrawing* drawing)
{
  return drawing && drawing->Parent() && drawing->Parent()->ToProject();
}

// The four markers whose presence ends a header-only reading.
bool HasHeader(const QString& text)
{
  for (const char* marker : {"<attributes>", "</attributes>", "<description>", "</description>"})
    if (!text.contains(QLatin1String(marker)))
      return false;
  return true;
}

// The file's lines without line breaks and without its drawings, up to where the
// description and the attributes are complete.
QString ReadHeaderText(QTextStream& stream)
{
  QString text;
  bool inDrawings = false;
  while (!stream.atEnd()) {
    const QString line = stream.readLine();
    if (!inDrawings && line.contains(QLatin1String("<drawings>")))
      inDrawings = true;
    // Tested after the opening tag was looked for in the same line, so a line that opens and
    // closes the drawings is dropped whole and reading goes on normally after it.
    if (inDrawings) {
      if (line.contains(QLatin1String("</drawings>")))
        inDrawings = false;
      continue;
    }
    text += line;
    if (HasHeader(text)) {
      // Stopping early leaves the two outer elements open; closing them here keeps the shortened
      // text well-formed for the XML reader. At the end of the stream the file's own closing tags
      // have been read already.
      if (!stream.atEnd())
        text += QStringLiteral("</designblock></kelvo>");
      break;
    }
  }
  return text;
}

// Each drawing is read without an owner and finished before the block sees it, since adding it may
// run the consistency check. Until the block accepts it, it belongs to this function, which
// deletes it on a read error, when it is neither board nor schematic, or when the block refuses
// it.
void ReadDrawings(cXmlReadContext& reader, oDesignblock* block)
{
  ReadXmlListElement(reader, QStringLiteral("drawing"), [&] {
    oDrawing* drawing = ReadXmlDrawing(reader, nullptr, QString(), cFileLocation());
    if (reader.hasError()) {
      delete drawing;
      return;
    }
    FinishLoadedDrawing(drawing);
    bool kept = false;
    if (drawing->GetBoard())
      kept = block->AddDrawing(drawing, true);
    else if (drawing->GetSchematic())
      kept = block->SetSchematic(drawing, true);
    if (!kept)
      delete drawing;
  });
}

} // namespace DesignBlock

oDesignblock::oDesignblock(oAny* owner, bool headerOnly) : oAny(owner), m_headerOnly(headerOnly) {}

oDesignblock::~oDesignblock()
{
  if (m_schematicOwned)
    delete m_schematic;
  for (int i = 0; i < m_boards.size(); ++i)
    if (m_boardOwned[i])
      delete m_boards[i];
}

// ---- Drawings ----

bool oDesignblock::CheckConsistency(oDrawing* board, oDrawing* schematic) const
{
  cConsistencyChecker checker(board, schematic, nullptr);
  if (checker.RunConsistencyCheck())
    return true;
  ShowError(TR("Can not add a inconsistent drawing to Design Block %1").arg(m_fileName));
  return false;
}

// Without a schematic there is nothing to compare with, and the board is accepted unchecked. On
// refusal the block takes no ownership, and the caller still has to deal with the drawing.
bool oDesignblock::AddDrawing(oDrawing* board, bool owned)
{
  if (m_schematic && !CheckConsistency(board, m_schematic))
    return false;
  m_boards.append(board);
  m_boardOwned.append(owned);
  return true;
}

bool oDesignblock::SetSchematic(oDrawing* schematic, bool owned)
{
  // The check comes before the old schematic is deleted, so a refusal leaves the block as it was.
  // Only the first board is compared.
  if (!m_boards.isEmpty() && !CheckConsistency(m_boards.first(), schematic))
    return false;
  // Setting the same schematic again must not delete it; then only the ownership flag changes.
  if (m_schematicOwned && m_schematic != schematic)
    delete m_schematic;
  m_schematic = schematic;
  m_schematicOwned = owned;
  return true;
}

oDrawing* oDesignblock::GetBoard(int index, bool take)
{
  if (index < 0 || index >= m_boards.size())
    return nullptr;
  if (!take)
    return m_boards[index];
  if (!m_boardOwned[index])
    return nullptr;
  // Only the flag is cleared; the pointer stays in the list so the block can still name, save and
  // query the board. The new owner must therefore keep it alive as long as the block uses it. A
  // second take finds the flag cleared and returns null.
  m_boardOwned[index] = false;
  return m_boards[index];
}

oDrawing* oDesignblock::GetSchematic(bool take)
{
  if (!take)
    return m_schematic;
  if (!m_schematicOwned)
    return nullptr;
  // As with boards, the block keeps pointing at the schematic it has handed over and merely no
  // longer deletes it.
  m_schematicOwned = false;
  return m_schematic;
}

bool oDesignblock::HasDrawing(const oDrawing* drawing) const
{
  // The null test matters because a block without a schematic holds a null pointer, which a null
  // argument would match. The cast only satisfies the element type of the list; nothing is
  // changed.
  return drawing && (drawing == m_schematic || m_boards.contains(const_cast<oDrawing*>(drawing)));
}

// Boards that are not owned are only forgotten. Both lists are emptied so that their indexes keep
// matching for boards added later.
void oDesignblock::DeleteBoards()
{
  for (int i = 0; i < m_boards.size(); ++i)
    if (m_boardOwned[i])
      delete m_boards[i];
  m_boards.clear();
  m_boardOwned.clear();
}

// ---- Description, attributes, state ----

void oDesignblock::ChangeDescription(const QString& text)
{
  if (text == m_description)
    return;
  m_description = text;
  m_modified = true;
}

void oDesignblock::SetAttributes(const QHash<QString, QString>& attributes)
{
  if (attributes == m_attributes)
    return;
  m_attributes = attributes;
  m_modified = true;
}

// Drawings are asked through their undo handlers, so an edit in a drawing counts without the block
// being told of it.
bool oDesignblock::IsModified() const
{
  if (m_modified)
    return true;
  if (m_schematic && m_schematic->GetUndoHandler()->IsModified())
    return true;
  for (const oDrawing* board : m_boards)
    if (board->GetUndoHandler()->IsModified())
      return true;
  return false;
}

// One drawing in a project is enough; SetFileName then renames all drawings of the block, not just
// that one.
bool oDesignblock::BelongsToProject() const
{
  if (DesignBlock::InProject(m_schematic))
    return true;
  for (const oDrawing* board : m_boards)
    if (DesignBlock::InProject(board))
      return true;
  return false;
}

void oDesignblock::SetFileName(const QString& name)
{
  m_fileName = name;
  // The untitled state reaches the drawings in every case; only the renaming below is limited to
  // blocks that belong to a project.
  SetUntitled(name.contains(DesignBlockUntitledMark));
  if (!BelongsToProject())
    return;
  const QString clean = DesignBlock::WithoutMark(name);
  const auto rename = [](oDrawing* drawing, const QString& path) {
    drawing->SetFilePath(path);
    drawing->SetName(StripFileExtension(GetFileNamePart(path)));
  };
  if (m_schematic)
    rename(m_schematic, clean + QStringLiteral(".sch"));
  for (oDrawing* board : m_boards)
    rename(board, clean + QStringLiteral(".brd"));
}

void oDesignblock::SetUntitled(bool on)
{
  m_untitled = on;
  if (m_schematic)
    m_schematic->SetFileNameUnconfirmed(on);
  for (oDrawing* board : m_boards)
    board->SetFileNameUnconfirmed(on);
}

// Writes straight into the table instead of through SetAttributes, so refreshing these values does
// not mark the block modified.
void oDesignblock::UpdateAttributes()
{
  // Removed before the board count is tested, so a block with no board or several does not carry
  // values from an earlier state.
  for (const char* name : {"BOARDSIZE", "LAYERS", "AIRWIRES"})
    m_attributes.remove(QLatin1String(name));
  if (m_boards.size() != 1)
    return;
  const oDrawing* drawing = m_boards.first();
  if (const oAny* root = drawing->GetRootObject()) {
    // Indexed by the grid's unit, so this table must stay in step with the unit numbering. It
    // gives the most decimals shown before trailing zeros are cut.
    static const int decimals[unitCount] = {0, 1, 0, 3};
    const int unit = drawing->GetGrid().GetUnit();
    // The coordinates are widened to 64 bits before subtracting: edges at -2000000000 and
    // 2000000000 are 4000000000 apart, which does not fit into 32 bits.
    const cBox box = root->GetBoundingBox();
    const QString width = DesignBlock::FormatLength(InternalToUnit(double(int64_t(box.right) - box.left), unit), decimals[unit]);
    const QString height = DesignBlock::FormatLength(InternalToUnit(double(int64_t(box.top) - box.bottom), unit), decimals[unit]);
    m_attributes.insert(QStringLiteral("BOARDSIZE"),
                        QStringLiteral("%1 x %2 %3").arg(width, height, QLatin1String(GetUnitName(unit))));
  }
  QStringList layers;
  // Only layers 1 to 16 that the drawing has objects on are listed. With objects on 1 and 16 the
  // text becomes "2: 1, 16"; with none it is "0:".
  for (cObjectListIterator it(const_cast<cObjectList&>(drawing->GetLayers())); oAny* layer = it.Current(); it.Next())
    if (layer->GetLayer() >= 1 && layer->GetLayer() <= 16 && drawing->ContainsObject(layer, false))
      layers << QString::number(layer->GetLayer());
  QString text = QStringLiteral("%1:").arg(layers.size());
  if (!layers.isEmpty())
    text += QLatin1Char(' ') + layers.join(QStringLiteral(", "));
  m_attributes.insert(QStringLiteral("LAYERS"), text);
  // The attribute exists only with the value YES; its absence means that nothing was found on the
  // layer.
  const oLayer* airwires = drawing->FindLayer(19);
  if (airwires && drawing->ContainsObject(airwires, false))
    m_attributes.insert(QStringLiteral("AIRWIRES"), QStringLiteral("YES"));
}

// ---- Files ----

bool oDesignblock::WriteFile(const QString& name, bool backup)
{
  UpdateAttributes();
  cFile file(name, backup ? "wbOSB" : "wbOS");
  if (!file.stream)
    return false;
  {
    // The inner block ends the writer's life before the file is closed, so nothing can write to
    // the stream afterwards.
    cBusyCursor busy;
    cXmlWriter writer(file.stream, false);
    writer.Reset();
    writer.setCodec("UTF-8");
    writer.setGenerateByteOrderMark(false);
    WriteDocument(writer);
    writer.flush();
    // A value that could not be written spoils the whole file: closing it must not put
    // it in the place of the good one.
    if (!writer.GetFormatError().isEmpty())
      ShowError(writer.GetFormatError());
    if (writer.status() != QTextStream::Ok)
      file.SetError(feWrite);
  }
  // The write is only done when the file is closed and in its place: a failure there
  // leaves the block as unsaved as before.
  if (file.Close() != feNone)
    return false;
  if (backup)
    return true;
  m_modified = false;
  SetUntitled(false);
  if (BelongsToProject()) {
    // A copy of the list, so putting the schematic in front does not touch the block's own boards.
    QList<oDrawing*> drawings = m_boards;
    if (m_schematic)
      drawings.prepend(m_schematic);
    for (oDrawing* drawing : drawings) {
      cUndoHandler* undo = drawing->GetUndoHandler();
      undo->SetSavedPosition();
      undo->UpdateUndoState(0);
    }
  }
  return true;
}

void oDesignblock::WriteDocument(cXmlWriter& writer) const
{
  writer << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
  writer << "<!DOCTYPE kelvo SYSTEM \"kelvo.dtd\">\n";
  writer << QStringLiteral("<kelvo version=\"%1.%2.%3\">\n").arg(DesignFileMajor).arg(DesignFileMinor).arg(DesignFilePatch);
  writer << "<designblock>\n";
  WriteXml(writer);
  writer << "</designblock>\n";
  writer << "</kelvo>\n";
}

// The schematic goes out before the boards, so on reading it is already in place and each board is
// checked against it as it is added.
void oDesignblock::WriteXml(cXmlWriter& writer) const
{
  writer << "<description>" << XmlEscapeText(m_description) << "</description>\n";
  writer << "<attributes>\n";
  WriteXmlAttributeList(writer, m_attributes);
  writer << "</attributes>\n";
  writer << "<drawings>\n";
  if (m_schematic)
    m_schematic->WriteXml(writer);
  for (const oDrawing* board : m_boards)
    board->WriteXml(writer);
  writer << "</drawings>\n";
}

void oDesignblock::Exchange(oAny* other)
{
  // Another kind of object, null or the block itself leaves everything unchanged. Boards and their
  // ownership flags are swapped together, which keeps each drawing from being deleted twice.
  oDesignblock* block = other ? other->ToDesignblock() : nullptr;
  if (!block || block == this)
    return;
  std::swap(m_boards, block->m_boards);
  std::swap(m_boardOwned, block->m_boardOwned);
  std::swap(m_schematicOwned, block->m_schematicOwned);
  std::swap(m_modified, block->m_modified);
  std::swap(m_headerOnly, block->m_headerOnly);
  std::swap(m_untitled, block->m_untitled);
  std::swap(m_schematic, block->m_schematic);
  std::swap(m_attributes, block->m_attributes);
  std::swap(m_description, block->m_description);
  std::swap(m_fileName, block->m_fileName);
}

// ---- Creating and reading ----

oDesignblock* CreateDesignBlock(const QString& name)
{
  const bool marked = name.contains(DesignBlockUntitledMark);
  const QString clean = DesignBlock::WithoutMark(name);
  // A marked name is only provisional, so an existing file does not stand in its way.
  if (!marked && QFileInfo::exists(name))
    return nullptr;
  oDrawing* board = CreateNewDrawing(clean, dkBoard, marked);
  oDrawing* schematic = board ? CreateNewDrawing(clean, dkSchematic, marked) : nullptr;
  if (!schematic) {
    delete board;
    return nullptr;
  }
  auto* block = new oDesignblock(nullptr, false);
  block->AddDrawing(board, true);
  block->SetSchematic(schematic, true);
  block->SetFileName(clean);
  // Must follow SetFileName, which got the name without the mark and so has just set the block to
  // not untitled.
  block->SetUntitled(marked);
  return block;
}

// Each section is taken once, in whatever order they come; a repeated one is skipped as
// unexpected, as are the drawings of a header-only reading. The content goes in through the plain
// assigning setters, so a freshly read block does not count as modified.
oDesignblock* ReadXmlDesignblock(cXmlReadContext& reader, oAny* owner, bool headerOnly, const QString& fileName)
{
  auto* block = new oDesignblock(owner, headerOnly);
  // Messages while reading name the file; the caller gives the block its name after.
  block->SetFileName(fileName);
  bool description = false;
  bool attributes = false;
  bool drawings = false;
  while (reader.ReadNextXmlChild()) {
    if (!reader.isStartElement())
      continue;
    const QStringRef tag = reader.name();
    if (tag == QLatin1String("drawings") && !drawings && !headerOnly) {
      drawings = true;
      DesignBlock::ReadDrawings(reader, block);
    } else if (tag == QLatin1String("attributes") && !attributes) {
      attributes = true;
      QHash<QString, QString> list;
      ReadXmlListElement(reader, QStringLiteral("attribute"), [&] { ReadXmlAttributeList(reader, list); });
      block->AssignAttributes(list);
    } else if (tag == QLatin1String("description") && !description) {
      description = true;
      block->AssignDescription(reader.ReadXmlElementText());
    } else {
      reader.SkipUnexpectedXmlElement(true);
    }
    if (headerOnly && description && attributes) {
      // The rest is not looked at: a header-only reading never parses drawings.
      while (reader.ReadNextXmlChild())
        if (reader.isStartElement())
          reader.skipCurrentElement();
      break;
    }
  }
  return block;
}

// The first design block wins and later ones are skipped. A block may come back although the
// reader holds an error; the caller has to check for that and owns the result.
oDesignblock* ReadDesignBlockDocument(cXmlReadContext& reader, bool headerOnly, const QString& fileName)
{
  oDesignblock* block = nullptr;
  while (!reader.hasError() && reader.ReadNextXmlChild()) {
    if (!reader.isStartElement())
      continue;
    if (!ReadXmlRootStart(reader, false))
      break;
    while (!reader.hasError() && reader.ReadNextXmlChild()) {
      if (!reader.isStartElement())
        continue;
      if (reader.name() == QLatin1String("designblock") && !block)
        block = ReadXmlDesignblock(reader, nullptr, headerOnly, fileName);
      else
        reader.SkipUnexpectedXmlElement(true);
    }
  }
  return block;
}

oDesignblock* LoadDesignBlockFile(const QString& name, bool headerOnly)
{
  QFile file(name);
  if (!file.open(QIODevice::ReadOnly))
    return nullptr;
  QTextStream stream(&file);
  stream.setCodec("UTF-8");
  const QString text = headerOnly ? DesignBlock::ReadHeaderText(stream) : stream.readAll();
  cXmlReadContext reader(text);
  oDesignblock* block = ReadDesignBlockDocument(reader, headerOnly, name);
  // A header-only load tolerates errors and returns whatever was found, since its text was cut
  // short on purpose. A full load rejects the whole block.
  if (!headerOnly && reader.hasError()) {
    ShowError(TR("Can't load Design Block file:\n %1").arg(reader.GetXmlReadReport()));
    delete block;
    return nullptr;
  }
  // Named a second time because the drawings did not exist yet when the reader set the name; now
  // they receive the untitled state and, in a project, their paths.
  if (block)
    block->SetFileName(name);
  return block;
}
