#include "legacyfilewriter.h"

#include <QFile>

#include <cstring>

using Update60Functions::tPrimitive;

namespace {

void PutLittleEndian32(unsigned char* at, std::uint32_t value)
{
  for (int i = 0; i < 4; ++i)
    at[i] = static_cast<unsigned char>(value >> (8 * i));
}

} // namespace

cLegacyFileWriter::cLegacyFileWriter(int major, int minor)
{
  tPrimitive& header = AddRecord(0x10, 0);
  std::memset(header.bytes, 0, sizeof header.bytes);
  header.bytes[0] = 0x10;
  header.bytes[8] = static_cast<unsigned char>(major);
  header.bytes[9] = static_cast<unsigned char>(minor);
}

tPrimitive& cLegacyFileWriter::AddRecord(int type, std::uint32_t tag)
{
  records.emplace_back();
  tPrimitive& record = records.back();
  std::memset(record.bytes, 0, sizeof record.bytes);
  record.bytes[0] = static_cast<unsigned char>(type);
  SetTag(record, tag);
  return record;
}

tPrimitive& cLegacyFileWriter::AddRecord(int type)
{
  return AddRecord(type, std::uint32_t(records.size()));
}

std::uint32_t cLegacyFileWriter::Tag(const tPrimitive& record)
{
  std::uint32_t tag = 0;
  for (int i = 0; i < 4; ++i)
    tag |= std::uint32_t(record.bytes[16 + i]) << (8 * i);
  return tag;
}

void cLegacyFileWriter::SetTag(tPrimitive& record, std::uint32_t tag)
{
  PutLittleEndian32(record.bytes + 16, tag);
}

QByteArray cLegacyFileWriter::Bytes() const
{
  std::vector<tPrimitive> out = records;
  PutLittleEndian32(out[0].bytes + 4, overrideCount ? headerCount : std::uint32_t(out.size()));
  QByteArray bytes(reinterpret_cast<const char*>(out.data()), int(out.size() * sizeof(tPrimitive)));
  return bytes + trailer;
}

bool cLegacyFileWriter::Write(const QString& path) const
{
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly))
    return false;
  const QByteArray bytes = Bytes();
  return file.write(bytes) == bytes.size() && file.flush();
}
