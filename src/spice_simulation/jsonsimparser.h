// The structure check of a simulation settings document, for reading and for writing:
// at most one message per call, since checking stops at the first failure.
#pragma once

#include <QJsonObject>
#include <QStringList>

class JsonSimParser {
public:
  bool Parse(const QJsonObject& object);
  QStringList GetErrors() const { return errors; }

private:
  bool CheckSection(const QJsonValue& section, const char* const* keys, int count);

  QStringList errors;
};

// The members of the document's sections, in their order.
namespace SimConfigKeys {
extern const char* const Dc[3];
extern const char* const Ac[3];
extern const char* const Tran[3];
} // namespace SimConfigKeys
