// Reading an older drawing from its file: the records into the drawing's store, the
// tagged blocks that follow them, and the clean-ups after the reading.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdio>

class cFile;

namespace Update60Functions {

class BoardObject;
class DrawingObject;
class SchematicObject;

enum : std::uint32_t {
  LongStringBlockTag = 0x19991213u,
  DesignRulesBlockTag = 0x20000410u,
  NetClassBlockTag = 0x20000425u,
  AutorouterBlockTag = 0x20000523u,
  // Status values of ReadNextBlock besides a block's tag.
  BlockEnd = 0x99999999u,
  BlockNoMemory = 0x99999998u,
  BlockTruncated = 0x99999997u,
  BlockBadChecksum = 0x99999996u,
};

std::uint32_t BlockChecksum(const unsigned char* data, std::size_t n);
inline std::uint32_t BlockChecksum(const QByteArray& data)
{
  return BlockChecksum(reinterpret_cast<const unsigned char*>(data.constData()), std::size_t(data.size()));
}

// Reads the tagged blocks that follow the records, one at a time.
class cTrailingBlockReader {
public:
  explicit cTrailingBlockReader(std::FILE* stream) : stream(stream) {}

  // The next block: true with its tag in status and its data; false at the end
  // (status BlockEnd) or on a damaged block (status says how).
  bool ReadNextBlock();

  std::uint32_t status = BlockEnd;
  QByteArray data;

private:
  bool ReadWord(std::uint32_t& word);

  std::FILE* stream;
};

// Reads every trailing block from the file's position; the long-string block binds the
// records' long-string fields in order, design rules and net classes go into the
// drawing's rules, autorouter passes into the pass list (emptied first). A block of
// these whose content is wrong is reported and left out; blocks of other tags are
// passed over. False when a block is damaged or the long strings do not match the
// records.
bool ReadTrailingBlocks(cFile& file, DrawingObject& drawing);

// Fills drawing from the file at path and checks it: records, trailing blocks,
// clean-ups, content against the extension. Every failure is shown while a
// conversion reports; the result is false then.
bool ReadLegacyFile(DrawingObject& drawing, const QString& path, bool forOutput);

// A segment keeps the first of several references to one pin.
void RemoveDuplicatePinRefs(SchematicObject& schematic);
// A signal keeps the first of several references to one contact.
void RemoveDuplicateContactRefs(BoardObject& board);
// Signals that hold nothing but their own record go.
void RemoveEmptySignals(BoardObject& board);

} // namespace Update60Functions
