// Builds files of the older record format for the converter's tests, record by
// record, so that no test spells out a file's bytes.
#pragma once

#include "legacy/memorymanager.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

class cLegacyFileWriter {
public:
  // A drawing record (the header) of the given version; its record count is filled
  // in when the file is written unless SetHeaderCount overrides it.
  explicit cLegacyFileWriter(int major = 5, int minor = 50);

  // Appends a record of the given type; its bytes 16 to 19 carry a tag (the record's
  // number unless given), which lets tests follow records through the store.
  Update60Functions::tPrimitive& AddRecord(int type, std::uint32_t tag);
  Update60Functions::tPrimitive& AddRecord(int type);
  Update60Functions::tPrimitive& Header() { return records.front(); }
  void SetHeaderCount(std::uint32_t count) { headerCount = count; overrideCount = true; }
  // Bytes written after the records (trailing blocks, or a cut-off record).
  void AppendTrailer(const QByteArray& bytes) { trailer += bytes; }

  int RecordCount() const { return int(records.size()); }
  QByteArray Bytes() const;
  bool Write(const QString& path) const;

  static std::uint32_t Tag(const Update60Functions::tPrimitive& record);
  static void SetTag(Update60Functions::tPrimitive& record, std::uint32_t tag);

private:
  std::vector<Update60Functions::tPrimitive> records;
  QByteArray trailer;
  std::uint32_t headerCount = 0;
  bool overrideCount = false;
};
