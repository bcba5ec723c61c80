// The overbar syntax of older drawings brought to the current one: names and values
// marked an overbar with a backslash after the overlined part and took "!" as an
// ordinary character; now "!" switches the overbar and a backslash makes the next
// character literal.
#pragma once

#include <QString>
#include <QVector>

#include <cstdint>

namespace Update60Functions {

class AnyObject;
class DrawingObject;
struct tUpdateProgress;

struct tBusMember {
  QString base;
  // Both -1 for a member without index.
  std::int32_t first = -1;
  std::int32_t last = -1;
};

struct tBusName {
  QString name;
  QString prefix;
  QVector<tBusMember> members;
};

// The update step: names of pins, parts, elements, nets, signals and buses, values of
// parts and elements, texts of symbols, packages, sheets and boards.
void ConvertNameSyntax(tUpdateProgress& progress, DrawingObject& drawing);

// One name or value in the current syntax.
QString ConvertNameText(const QString& text);
// The pins' names of one symbol, package, sheet or board converted, its texts escaped.
void EscapeTextSyntax(AnyObject& container);
// Store the converted name or value only when it changed.
void ConvertObjectName(AnyObject& object);
void ConvertObjectValue(AnyObject& object);

bool ParseBusName(const QString& text, tBusName& bus);
bool ParseBusMemberList(const QString& text, tBusName& bus);
bool ParseBusMember(const QString& text, tBusName& bus);
// "[n]" or "[n..m]" with n <= m.
bool ParseBusRange(const QString& text, std::int32_t& first, std::int32_t& last);
QString FormatBusName(const tBusName& bus);
QString FormatBusMember(const tBusMember& member);

} // namespace Update60Functions
