// The UTF-8 a design file may hold: the whole-text check before a load and the quick
// scan must take and refuse the same sequences, or a file would read one way from one
// and another way from the other.
#pragma once

#include <cstdint>

// The byte count of the sequence a lead byte of two to four bytes begins; 0 for a byte
// that begins none (plain ASCII, a trail byte, an overlong two-byte lead, beyond U+10FFFF).
inline int StrictUtf8SequenceLength(unsigned lead)
{
  if (lead >= 0xC2 && lead <= 0xDF)
    return 2;
  if (lead >= 0xE0 && lead <= 0xEF)
    return 3;
  if (lead >= 0xF0 && lead <= 0xF4)
    return 4;
  return 0;
}

// The character of the sequence of `length` bytes at p, whose lead gave that length; 0
// where the bytes are not one character (a bad trail byte, an overlong form, a
// surrogate, beyond U+10FFFF) or are one the design files refuse (a noncharacter, the
// byte order mark).
inline uint32_t DecodeStrictUtf8(const unsigned char* p, int length)
{
  static constexpr unsigned char leadBits[] = {0, 0, 0x1F, 0x0F, 0x07};
  uint32_t code = p[0] & leadBits[length];
  for (int i = 1; i < length; ++i) {
    if ((p[i] & 0xC0) != 0x80)
      return 0;
    code = (code << 6) | (p[i] & 0x3F);
  }
  if ((length == 3 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) ||
      (length == 4 && (code < 0x10000 || code > 0x10FFFF)))
    return 0;
  if ((code & 0xFFFE) == 0xFFFE || (code >= 0xFDD0 && code <= 0xFDEF) || code == 0xFEFF)
    return 0;
  return code;
}
