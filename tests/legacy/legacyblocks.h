// The data of the trailing blocks that carry an older board's design rules, net
// classes and autorouter passes, in file order, and the older design-rules and
// autorouter control texts, for the converter's tests.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

namespace Update60Functions {
struct tAutorouterPass;
struct tDesignRules;
} // namespace Update60Functions

namespace legacyblocks {

// A little-endian parameter area that tests fill field by field at the file's offsets.
class cBlockBytes {
public:
  explicit cBlockBytes(int size) : bytes(size, '\0') {}
  cBlockBytes& Word(int offset, std::uint32_t value);
  cBlockBytes& Real(int offset, double value);
  cBlockBytes& Byte(int offset, unsigned value);
  QByteArray bytes;
};

// A design-rules block of the current layout: name, description and layer setup,
// each NUL-terminated, then the 430 bytes of params.
QByteArray DesignRulesBlock(const QByteArray& name, const QByteArray& description, const QByteArray& layerSetup,
                            const QByteArray& params);
// The same from rules, its parameters brought to file order.
QByteArray DesignRulesBlock(const Update60Functions::tDesignRules& rules);
// The older layout: name and description, then the 323 bytes of old.
QByteArray OldDesignRulesBlock(const QByteArray& name, const QByteArray& description, const QByteArray& old);
// 323 bytes of the older layout with both its markers.
cBlockBytes OldRulesParams();

// A net class block: the name, the class number and the payload words.
QByteArray NetClassBlock(const QByteArray& name, std::int32_t number, const std::vector<std::uint32_t>& payload);
// The payload of a full net class.
std::vector<std::uint32_t> NetClassPayload(std::int32_t width, std::int32_t drill,
                                           const std::vector<std::int32_t>& clearances);

// An autorouter block of pass (202 bytes; 198 in the older form, whose types count
// one lower from Busses on and which has no marker).
QByteArray AutorouterBlock(const Update60Functions::tAutorouterPass& pass, bool olderForm = false);

// Lines "key = value" of a design-rules text file.
QByteArray DruText(std::initializer_list<std::pair<const char*, const char*>> lines);
// Sections "[label]" with their lines of an autorouter control file.
QByteArray CtlText(std::initializer_list<std::pair<const char*, std::vector<const char*>>> sections);

} // namespace legacyblocks
