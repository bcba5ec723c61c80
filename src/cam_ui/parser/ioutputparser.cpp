/*
 * Looks up a parser's factory by key; an empty function counts as unknown.
 */
#include "cam_ui/parser/ioutputparser.h"

JSONParser::IOutputParser* CreateOutputParser(const JSONParser::cOutputParserFactory& factory, const QString& key)
{
  const auto found = factory.find(key);
  if (found == factory.end() || !found->second)
    return nullptr;
  return found->second();
}
