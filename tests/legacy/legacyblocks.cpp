/*
 * Builds the byte blocks and text files that tests feed to the readers of design rules, net
 * classes, autorouter passes and control files. Binary numbers are laid out with the lowest byte
 * first whatever the host, and names and descriptions come before them, each ended by a zero byte.
 */
#include "legacyblocks.h"

#include "legacy/autorouterpasses.h"
#include "legacy/byteorder.h"
#include "legacy/legacyrules.h"

#include <QDataStream>
#include <QIODevice>

#include <cstring>

using namespace Update60Functions;

namespace legacyblocks {

// Shifts the value out byte by byte, so 0x11223344 becomes 44 33 22 11 on any host. The offset
// needs no alignment, but four bytes have to fit behind it.
cBlockBytes& cBlockBytes::Word(int offset, std::uint32_t value)
{
  for (int i = 0; i < 4; ++i)
    bytes[offset + i] = char(value >> (8 * i));
  return *this;
}

cBlockBytes& cBlockBytes::Real(int offset, double value)
{
  // Copies the bit pattern of the double and stores its low half first.
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  Word(offset, std::uint32_t(bits));
  return Word(offset + 4, std::uint32_t(bits >> 32));
}

cBlockBytes& cBlockBytes::Byte(int offset, unsigned value)
{
  bytes[offset] = char(value);
  return *this;
}

QByteArray DesignRulesBlock(const QByteArray& name, const QByteArray& description, const QByteArray& layerSetup,
                            const QByteArray& params)
{
  return name + '\0' + description + '\0' + layerSetup + '\0' + params;
}

QByteArray DesignRulesBlock(const tDesignRules& rules)
{
  // Works on a copy, because SwapDesignRules changes the bytes in place and the rules are const.
  unsigned char params[tDesignRules::ParamsSize];
  std::memcpy(params, rules.params, sizeof params);
  if (HostNeedsSwap())
    SwapDesignRules(params);
  return DesignRulesBlock(rules.name.toUtf8(), rules.description.toUtf8(), rules.layerSetup.toUtf8(),
                          QByteArray(reinterpret_cast<const char*>(params), int(sizeof params)));
}

// This form has no layer setup string between the description and the parameters.
QByteArray OldDesignRulesBlock(const QByteArray& name, const QByteArray& description, const QByteArray& old)
{
  return name + '\0' + description + '\0' + old;
}

cBlockBytes OldRulesParams()
{
  // The end marker takes the last four bytes, 319 to 322, and so lies unaligned.
  cBlockBytes old(323);
  old.Word(0, DesignRulesStartMarker).Word(319, DesignRulesEndMarker);
  return old;
}

QByteArray NetClassBlock(const QByteArray& name, std::int32_t number, const std::vector<std::uint32_t>& payload)
{
  cBlockBytes words(int(4 + 4 * payload.size()));
  words.Word(0, std::uint32_t(number));
  for (std::size_t i = 0; i < payload.size(); ++i)
    words.Word(int(4 + 4 * i), payload[i]);
  return name + '\0' + words.bytes;
}

// Gives 12 words: start marker, width, drill, eight clearances and end marker. Missing clearances
// become 0 and those beyond the eighth are dropped.
std::vector<std::uint32_t> NetClassPayload(std::int32_t width, std::int32_t drill,
                                           const std::vector<std::int32_t>& clearances)
{
  std::vector<std::uint32_t> payload{NetClassStartMarker, std::uint32_t(width), std::uint32_t(drill)};
  for (int i = 0; i < 8; ++i)
    payload.push_back(std::uint32_t(i < int(clearances.size()) ? clearances[std::size_t(i)] : 0));
  payload.push_back(NetClassEndMarker);
  return payload;
}

QByteArray AutorouterBlock(const tAutorouterPass& pass, bool olderForm)
{
  QByteArray bytes;
  QDataStream out(&bytes, QIODevice::WriteOnly);
  // QDataStream writes the highest byte first unless told otherwise.
  out.setByteOrder(QDataStream::LittleEndian);
  out.setFloatingPointPrecision(QDataStream::DoublePrecision);
  // The older form numbers the types one lower and, further down, leaves out the version marker at
  // the end. The order of the fields is the layout itself, so none may be moved.
  out << qint32(0) << quint8(pass.active) << qint32(olderForm ? pass.type - 1 : pass.type) << pass.routingGrid;
  for (std::uint8_t code : pass.prefDir)
    out << quint8(code);
  out << quint8(pass.viaShape);
  for (std::int32_t word : pass.spare)
    out << qint32(word);
  for (std::int32_t cost : {pass.cfVia, pass.cfNonPref, pass.cfChangeDir, pass.cfOrthStep, pass.cfDiagStep,
                            pass.cfExtdStep, pass.cfBonusStep, pass.cfMalusStep, pass.cfPadImpact, pass.cfSmdImpact,
                            pass.cfBusImpact, pass.cfPolygon, pass.cfHugging, pass.cfAvoid})
    out << qint32(cost);
  for (std::int32_t cost : pass.cfBase)
    out << qint32(cost);
  for (std::int32_t maximum :
       {pass.mnVias, pass.mnSegments, pass.mnExtdSteps, pass.mnRipupLevel, pass.mnRipupSteps, pass.mnRipupTotal})
    out << qint32(maximum);
  if (!olderForm)
    out << quint32(pass.versionMarker);
  return bytes;
}

// Keeps the order of the pairs and repeated keys; {"mdDrill", "0.01"} becomes the line "mdDrill =
// 0.01".
QByteArray DruText(std::initializer_list<std::pair<const char*, const char*>> lines)
{
  QByteArray text;
  for (const auto& line : lines)
    text += QByteArray(line.first) + " = " + line.second + '\n';
  return text;
}

QByteArray CtlText(std::initializer_list<std::pair<const char*, std::vector<const char*>>> sections)
{
  QByteArray text;
  for (const auto& section : sections) {
    text += QByteArray("[") + section.first + "]\n";
    for (const char* line : section.second)
      text += QByteArray(line) + '\n';
  }
  return text;
}

} // namespace legacyblocks
