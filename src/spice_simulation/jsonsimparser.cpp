/*
 * Checks a settings object member by member and collects a message for the first rule broken.
 * Parse runs one test per known member in a fixed order, and CheckSection handles the nested
 * sections against a key list. Messages are appended to errors and not cleared, so a parser used
 * twice still holds those of its first call.
 */
#include "spice_simulation/jsonsimparser.h"

#include "kelvoassert.h"
#include "model/o_simparams.h"

#include <QJsonValue>

namespace SimConfigKeys {
const char* const Dc[3] = {"dc source", "dc start value", "dc end value"};
const char* const Ac[3] = {"ac sweep type", "ac start value", "ac end value"};
const char* const Tran[3] = {"tran start value", "tran stop value", "tran tmax"};
} // namespace SimConfigKeys

bool JsonSimParser::CheckSection(const QJsonValue& section, const char* const* keys, int count)
{
  // A section that is no object fails without a message.
  if (!section.isObject())
    return false;
  const QJsonObject object = section.toObject();
  for (int i = 0; i < count; ++i) {
    const QString key = QLatin1String(keys[i]);
    // A missing key yields an undefined value, which is not a string, so each listed key is
    // required.
    const QJsonValue value = object.value(key);
    // The sweep type may be empty, but otherwise matches by exact case: "Dec" passes, "dec" fails.
    if (key == QLatin1String("ac sweep type")) {
      const QString text = value.toString();
      if (!value.isString() ||
          !(text.isEmpty() || text == QLatin1String("Lin") || text == QLatin1String("Dec"))) {
        errors << TR("Invalid AC type.");
        return false;
      }
      continue;
    }
    if (!value.isString()) {
      errors << TR("Invalid %1 should be a string").arg(key);
      return false;
    }
  }
  return true;
}

bool JsonSimParser::Parse(const QJsonObject& object)
{
  // An empty object is invalid, without a message.
  bool valid = object.contains(QLatin1String("simulation type")) || !object.isEmpty();
  // An absent member passes, and after a failure the remaining tests are skipped.
  const auto check = [&](const char* key, const auto& test) {
    const auto it = object.constFind(QLatin1String(key));
    if (it == object.constEnd() || !valid)
      return;
    valid = test(it.value());
  };
  check("simulation type", [this](const QJsonValue& value) {
    const QString type = value.toString();
    if (value.isString() && (type == QLatin1String("OP") || type == QLatin1String("DC") ||
                             type == QLatin1String("AC") || type == QLatin1String("TRAN")))
      return true;
    errors << TR("Invalid Simulation type.");
    return false;
  });
  check("temperature", [this](const QJsonValue& value) {
    // Unlike the section values, the temperature has to be a JSON number: -273 passes, the string
    // "27" fails.
    if (value.isDouble() && value.toDouble() >= -273.0)
      return true;
    errors << TR("Invalid Temperature.");
    return false;
  });
  check("dc parameters",
        [this](const QJsonValue& value) { return CheckSection(value, SimConfigKeys::Dc, 3); });
  check("ac parameters",
        [this](const QJsonValue& value) { return CheckSection(value, SimConfigKeys::Ac, 3); });
  check("tran parameters",
        [this](const QJsonValue& value) { return CheckSection(value, SimConfigKeys::Tran, 3); });
  check("settings", [this](const QJsonValue& value) {
    return CheckSection(value, tSimulationParameters::SolverSettingKeys,
                        tSimulationParameters::SolverSettingCount);
  });
  return valid;
}
