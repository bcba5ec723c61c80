// Builds files of 12-byte records, the form drawings had before 2.90, for the tests
// of their conversion: records are added in tree order, names and attached records
// through the builders, and every count a structural record keeps is set from the
// records added after it, so that no test spells out a file's bytes.
#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

class cShortRecordWriter {
public:
  using tRecord = std::array<std::uint8_t, 12>;

  // The drawing record of the version; its frame count is set by EndFrame, its total
  // when the file is written (unless SetTotal overrides it).
  explicit cShortRecordWriter(int major = 2, int minor = 75);

  // A record of the type with every other byte zero; its index.
  std::size_t Add(int type);
  tRecord& Record(std::size_t index) { return records.at(index); }
  std::size_t Mark() const { return records.size(); }
  void Put8(std::size_t index, int offset, int value);
  void Put16(std::size_t index, int offset, int value);
  void PutName(std::size_t index, int offset, int width, const QByteArray& text);

  // Sets owner's 16-bit field at offset to the number of records added from index
  // from on.
  void CountFrom(std::size_t owner, int offset, std::size_t from);
  // A structural record named at 4 (when a name is given): its index. Close sets its
  // count at 2 to every record added after it.
  std::size_t Open(int type, const QByteArray& name = QByteArray());
  void Close(std::size_t owner) { CountFrom(owner, 2, owner + 1); }
  // The frame ends here: the drawing's count at 2 covers what was added so far.
  void EndFrame() { CountFrom(0, 2, 1); }
  void SetTotal(std::uint32_t records) { total = records; overrideTotal = true; }

  // An attached name record of the type, the text at 2.
  std::size_t AddName(int type, const QByteArray& text);
  std::size_t AddLayer(int number, const QByteArray& name, int flags = 0x0E);
  std::size_t AddWire(int x1, int y1, int x2, int y2, int width, int layer);
  // A pad (type 3) or smd (type 4) with its name record.
  std::size_t AddPad(int x, int y, int diameter, int drill, int shape, const QByteArray& name);
  std::size_t AddSmd(int x, int y, int width, int height, int layer, const QByteArray& name);
  std::size_t AddVia(int x, int y, int diameter, int drill, int shape);
  // A text with its pieces of ten characters.
  std::size_t AddText(int x, int y, int size, int ratio, int layer, const QByteArray& text);
  // A label (36), name text (43) or value text (44).
  std::size_t AddPlaceholder(int type, int x, int y, int size, int ratio, int rotation, int layer);
  std::size_t AddArc(int x1, int y1, int rayX, int rayY, int cx, int cy, int width, int layer, int direction);
  std::size_t AddPin(int x, int y, int flags, int direction, int swap, const QByteArray& name);
  // A gate with its detail record and pad table pieces (five contacts each, the last
  // one filled with zeros); its count is set.
  std::size_t AddGate(const QByteArray& name, int x, int y, const std::vector<int>& contacts, int symbol = 1);
  // An element with its name and value records; Close it after its children.
  std::size_t OpenElement(const QByteArray& name, const QByteArray& value, int x, int y, int rotation);
  // A part with its name record and (when value is not null) its value record.
  std::size_t OpenPart(const QByteArray& name, const QByteArray& value, int deviceSet, int device);
  // A device with its name record; the gates follow.
  std::size_t OpenDevice(const QByteArray& name, const QByteArray& prefix, int package);
  // A bus with its member records (start and end 255 print as no range); the prefix,
  // when not empty, is the first member record.
  struct tBusMember {
    QByteArray name;
    int start = 255;
    int end = 255;
  };
  std::size_t OpenBus(const QByteArray& prefix, const std::vector<tBusMember>& members);

  int RecordCount() const { return int(records.size()); }
  QByteArray Bytes() const;
  bool Write(const QString& path) const;

private:
  std::vector<tRecord> records;
  std::uint32_t total = 0;
  bool overrideTotal = false;
};
