// A check finding the user approved: the three numbers that identify it, kept with the
// board so that the next check run leaves it out.
#pragma once

#include <QString>

#include <cstdint>

class cApprovedError
{
public:
  cApprovedError() = default;
  cApprovedError(uint64_t first, uint32_t second, uint8_t third) : first(first), second(second), third(third) {}

  uint64_t GetFirst() const { return first; }
  uint32_t GetSecond() const { return second; }
  uint8_t GetThird() const { return third; }
  // "first,second,third": two decimals and a hexadecimal, made once and kept.
  const QString& GetKey() const;

  bool operator==(const cApprovedError& other) const
  {
    return first == other.first && second == other.second && third == other.third;
  }
  bool operator!=(const cApprovedError& other) const { return !(*this == other); }

private:
  uint64_t first = 0;
  uint32_t second = 0;
  uint8_t third = 0;
  mutable QString key;
};
