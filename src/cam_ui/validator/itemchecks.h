// The check list that the validators of assembly output items run over one item.
#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace ItemChecks {

struct tCheck {
  std::function<bool(const QJsonObject&)> passes;
  // Untranslated; the validator translates it with its own context.
  const char* message;
};

// Runs the checks in order; from the first that fails on, every message is kept,
// the later checks unasked, so that the user sees all that may be wrong with it.
// True when all passed.
inline bool Run(const std::vector<tCheck>& checks, const QJsonObject& item,
                const std::function<QString(const char*)>& translate, QStringList& messages)
{
  messages.clear();
  bool failed = false;
  for (const tCheck& check : checks) {
    if (!failed && check.passes(item))
      continue;
    failed = true;
    messages << translate(check.message);
  }
  return !failed;
}

inline bool IsString(const QJsonObject& item, const char* key)
{
  return item.value(QLatin1String(key)).isString();
}

inline bool IsStringEqual(const QJsonObject& item, const char* key, const char* value)
{
  const QJsonValue stored = item.value(QLatin1String(key));
  return stored.isString() && stored.toString() == QLatin1String(value);
}

// A text whose lower-case form is one of the words.
inline bool IsWordOf(const QJsonObject& item, const char* key, const QSet<QString>& words)
{
  const QJsonValue stored = item.value(QLatin1String(key));
  return stored.isString() && words.contains(stored.toString().toLower());
}

// The text as written; empty when missing or no text.
inline QString Text(const QJsonObject& item, const char* key)
{
  return item.value(QLatin1String(key)).toString();
}

}  // namespace ItemChecks
