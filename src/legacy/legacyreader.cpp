/*
 * Loads an older drawing: records first, then the tagged blocks behind them, read from the same
 * stream at the position where record loading left it. ReadLegacyFile drives the sequence of
 * header check, records, blocks, update, clean-ups and extension check. cTrailingBlockReader
 * yields one checksummed block at a time, and ReadTrailingBlocks routes it by tag. The pass list,
 * the long strings and the conversion flag live outside the drawing, so they are reset before a
 * load uses them. A null drawing.record marks failure.
 */
#include "legacy/legacyreader.h"

#include "files.h"
#include "kelvoassert.h"
#include "legacy/autorouterpasses.h"
#include "legacy/legacyobjects.h"
#include "legacy/legacyrules.h"
#include "legacy/recordtypes.h"
#include "legacy/updatechain.h"
#include "legacy/updatereport.h"

#include <array>
#include <memory>
#include <set>

namespace Update60Functions {

// The result depends on byte order as well as content, because each step mixes the running sum
// with itself shifted. The bytes 1, 0 give 6 and then 10, while 0, 1 give 3 and then 12. Empty
// input gives 1, and overflow simply wraps at 32 bits.
std::uint32_t BlockChecksum(const unsigned char* data, std::size_t n)
{
  std::uint32_t sum = 1;
  for (std::size_t i = 0; i < n; ++i) {
    sum += data[i];
    sum ^= sum << 1;
  }
  return sum;
}

// Assembles the word low byte first whatever the host's byte order: 13 12 99 19 in the file
// becomes 0x19991213. On a short read word keeps its old value.
bool cTrailingBlockReader::ReadWord(std::uint32_t& word)
{
  unsigned char bytes[4];
  if (std::fread(bytes, 1, sizeof bytes, stream) != sizeof bytes)
    return false;
  word = std::uint32_t(bytes[0]) | (std::uint32_t(bytes[1]) << 8) | (std::uint32_t(bytes[2]) << 16) |
         (std::uint32_t(bytes[3]) << 24);
  return true;
}

// A block is laid out as tag, length, data and checksum, each but the data being one word. The
// data is replaced on every call, so pointers into it last only until the next one.
bool cTrailingBlockReader::ReadNextBlock()
{
  // Set before anything is read, so a null stream or a file that stops before a full tag counts as
  // a normal end, just like an explicit end tag.
  status = BlockEnd;
  data.clear();
  std::uint32_t tag = 0;
  if (!stream || !ReadWord(tag) || tag == BlockEnd)
    return false;
  std::uint32_t length = 0;
  if (!ReadWord(length)) {
    status = BlockTruncated;
    return false;
  }
  // A length beyond what the file still holds is a cut-off block: nothing is
  // allocated for what cannot be there.
  const long here = std::ftell(stream);
  // Stays -1 when the position or size cannot be found, which the check below refuses.
  long size = -1;
  if (here >= 0 && std::fseek(stream, 0, SEEK_END) == 0) {
    size = std::ftell(stream);
    // Measuring moved the position to the end; without going back, the data would be read from
    // there.
    std::fseek(stream, here, SEEK_SET);
  }
  // A block without data has none that could be read.
  if (length == 0 || size < 0 || std::uint64_t(length) + 4 > std::uint64_t(size - here)) {
    // The 4 added to the length is the checksum word: a length of 10 needs 14 bytes left, so 13
    // are too few. The sum is taken in 64 bits so that a length near the 32-bit limit cannot wrap
    // to a small one.
    status = BlockTruncated;
    return false;
  }
  data.resize(int(length));
  if (data.size() != int(length)) {
    data.clear();
    status = BlockNoMemory;
    return false;
  }
  std::uint32_t checksum = 0;
  if ((length && std::fread(data.data(), 1, length, stream) != length) || !ReadWord(checksum)) {
    data.clear();
    status = BlockTruncated;
    return false;
  }
  // The checksum covers the data alone, not the tag or length.
  if (checksum != BlockChecksum(data)) {
    data.clear();
    status = BlockBadChecksum;
    return false;
  }
  status = tag;
  return true;
}

namespace {

// Binds the long-string fields of every record, in store order, to the strings of
// the block one after another.
bool BindLongStrings(DrawingObject& drawing, const QByteArray& block)
{
  drawing.AdoptBlock(block);
  if (!drawing.record)
    return true;
  const long count = long(tDrawingRec(*drawing.record).TotalRecords());
  // Position in the string block, handed from record to record: each SetLongStrings call returns
  // where the next one starts, or a negative value on failure.
  std::int32_t cursor = 0;
  tPrimitive* record = drawing.record;
  for (long i = 0; i < count && record && !record->IsEndRecord(); ++i) {
    // Arc records are passed over and leave the cursor where it was.
    if (record->Type() != ArcType) {
      cursor = GetRecVirt(record)->SetLongStrings(cursor);
      if (cursor < 0)
        return false;
    }
    tPrimitive* next = drawing.NextRecord(record);
    // A record that is its own successor would otherwise be bound again and move the cursor on
    // wrongly.
    if (next == record)
      break;
    record = next;
  }
  return true;
}

} // namespace

bool ReadTrailingBlocks(cFile& file, DrawingObject& drawing)
{
  ClearPassList();
  cTrailingBlockReader reader(file.stream);
  bool netClassReported = false;
  bool autorouterRefused = false;
  while (reader.ReadNextBlock()) {
    const char* data = reader.data.constData();
    const std::size_t n = std::size_t(reader.data.size());
    switch (reader.status) {
    case LongStringBlockTag:
      if (!BindLongStrings(drawing, reader.data))
        return false;
      break;
    case DesignRulesBlockTag: {
      // Decoded into a local first, so a refused block leaves the drawing's rules untouched.
      tDesignRules rules;
      if (ReadDesignRulesBlock(rules, data, n))
        SetDesignRules(drawing.DesignRules(), rules);
      else
        AddReportMessage(QString(), TR("Invalid data in design rules block - using default design rules"));
      break;
    }
    case NetClassBlockTag: {
      tNetClass netClass;
      // A negative number means the block was refused; otherwise it is the slot the class is
      // stored under.
      const int number = ReadNetClassBlock(netClass, data, n);
      if (number >= 0) {
        SetNetClass(drawing.DesignRules(), netClass, number);
      } else if (!netClassReported) {
        AddReportMessage(QString(), TR("Invalid data in net class block - using default net class"));
        // Limits the message to one per file; later net class blocks are still read and stored if
        // valid.
        netClassReported = true;
      }
      break;
    }
    case AutorouterBlockTag:
      if (autorouterRefused)
        break;
      if (tAutorouterPass* pass = ReadAutorouterBlock(data, n)) {
        AppendBlockPass(pass);
      } else {
        // Passes that refer to a damaged one mean nothing without it.
        ClearPassList();
        AddReportMessage(QString(), TR("Invalid data in autorouter block - using default autorouter settings"));
        autorouterRefused = true;
      }
      break;
    // An unknown block has already passed its length and checksum tests, so a damaged one still
    // fails the file.
    default:
      break;
    }
  }
  // The loop also stops on damage, so only the end status counts as success.
  return reader.status == BlockEnd;
}

bool ReadLegacyFile(DrawingObject& drawing, const QString& path, bool forOutput)
{
  SetConversionOk(true);
  tUpdateProgress progress;
  progress.forOutput = forOutput;
  // Cleared up front so that a refused header also ends in a false result.
  drawing.record = nullptr;
  // When the header check fills this in, reading goes on from that file and path is not opened
  // again.
  std::unique_ptr<cFile> substitute;
  if (CheckLegacyHeader(progress, path, substitute)) {
    std::unique_ptr<cFile> opened = substitute ? nullptr : std::make_unique<cFile>(path, "rbW");
    cFile& file = substitute ? *substitute : *opened;
    if (file.stream && LoadLegacyRecords(file, drawing, path)) {
      drawing.record = drawing.FirstRecord();
      // The records themselves have no texts behind their long-string fields.
      LongStrings().Reset();
      bool ok = ReadTrailingBlocks(file, drawing);
      if (!ok)
        ShowConversionError(TR("Error while reading file %1!").arg(path));
      drawing.name = StripFileExtension(GetFileNamePart(path));
      drawing.path = path;
      drawing.fileVersion = progress.fileVersion;
      if (ok)
        ok = UpdateLegacyDrawing(progress, drawing);
      if (ok) {
        drawing.SetRecordFlags(0, 0xFF);
        // A library carries no rules of its own; those of the rules folder's
        // "default.dru" stand for them. Without that file the built-in ones stay.
        if (drawing.GetLibrary())
          LoadDefaultDru(drawing);
        if (SchematicObject* schematic = drawing.GetSchematic())
          RemoveDuplicatePinRefs(*schematic);
        if (BoardObject* board = drawing.GetBoard()) {
          RemoveDuplicateContactRefs(*board);
          RemoveEmptySignals(*board);
        }
        AnyObject* top = drawing.GetTopObject();
        if (!top) {
          ShowConversionError(TR("No useful data in file %1!").arg(path));
          ok = false;
        } else if (!CheckLegacyExtension(path, top->RecordType())) {
          ok = false;
        }
      }
      // Drops the records after any failed step, which makes the final return false.
      if (!ok)
        drawing.record = nullptr;
    } else {
      drawing.record = nullptr;
    }
  }
  if (progress.announced)
    ShowConversionStatus(QString());
  return drawing.record && ConversionOk();
}

namespace {

// Deletes every child of type among those that parent walks whose key was seen
// before; key gives the fields that name what the child refers to.
template <class Child, class Key>
void RemoveRepeatedChildren(AnyObject& parent, int type, Key key)
{
  // Lives for one call, so repeats are found only within one parent: the same pin referenced in
  // two segments stays in both.
  std::set<std::array<std::uint16_t, 3>> seen;
  Child child;
  for (bool found = parent.FirstChild(type, child); found;) {
    // A deleted child is left ready to go on to the sibling after it.
    if (!seen.insert(key(*child.record)).second)
      parent.DeleteChild(child, false, nullptr);
    found = child.Next();
  }
}

} // namespace

void RemoveDuplicatePinRefs(SchematicObject& schematic)
{
  SheetObject sheet;
  for (bool sheetFound = schematic.FirstSheet(sheet); sheetFound; sheetFound = sheet.Next()) {
    NetObject net;
    for (bool netFound = sheet.FirstNet(net); netFound; netFound = net.Next()) {
      SegmentObject segment;
      for (bool segmentFound = net.FirstChild(SegmentType, segment); segmentFound; segmentFound = segment.Next())
        RemoveRepeatedChildren<PinRefObject>(segment, PinRefType, [](tPrimitive& record) {
          const tPinRefRec reference(record);
          return std::array<std::uint16_t, 3>{{reference.Part(), reference.Instance(), reference.Pin()}};
        });
    }
  }
}

void RemoveDuplicateContactRefs(BoardObject& board)
{
  SignalObject signal;
  for (bool found = board.FirstSignal(signal); found; found = signal.Next())
    RemoveRepeatedChildren<ConnectObject>(signal, ConnectType, [](tPrimitive& record) {
      const tConnectRec reference(record);
      // Two fields identify a contact; the constant 0 only fills the shared three-part key and
      // never tells two references apart.
      return std::array<std::uint16_t, 3>{{reference.Element(), reference.Contact(), 0}};
    });
}

void RemoveEmptySignals(BoardObject& board)
{
  SignalObject signal;
  for (bool found = board.FirstSignal(signal); found;) {
    // The count includes the signal's own record, so 1 means it has no children.
    if (signal.RecordCount() == 1)
      board.DeleteChild(signal, false, nullptr);
    found = signal.Next();
  }
}

} // namespace Update60Functions
