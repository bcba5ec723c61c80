// What identifies a design-rule finding across check runs: a hash of its outline, its
// kind and its layer. A board keeps the signatures of the findings the user approved.
#pragma once

#include <QString>

#include <cstdint>

class cErrorSignature
{
public:
  cErrorSignature() = default;
  cErrorSignature(uint64_t hash, int kind, uint8_t layer) : hash(hash), kind(kind), layer(layer) {}

  uint64_t GetHash() const { return hash; }
  int GetKind() const { return kind; }
  uint8_t GetLayer() const { return layer; }
  // "kind,layer,hash": two decimals and the hash in 16 lower-case hexadecimal digits.
  QString ToString() const;
  // The text is kept as the signature's text. False, leaving the signature as it was,
  // for a text of another form.
  bool FromString(const QString& text);

  // The text takes no part.
  bool operator==(const cErrorSignature& other) const
  {
    return hash == other.hash && kind == other.kind && layer == other.layer;
  }
  bool operator!=(const cErrorSignature& other) const { return !(*this == other); }

private:
  uint64_t hash = 0;
  int kind = 0;
  uint8_t layer = 0;
  mutable QString text;
};
