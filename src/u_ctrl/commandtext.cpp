/*
 * Converts between names and their written form in command text, and reads single values off
 * library objects. It keeps no state, and every function takes its object as present: pointers are
 * used without a null test.
 */
#include "u_ctrl/commandtext.h"

#include "model/o_device.h"
#include "model/o_elemen.h"
#include "model/o_part.h"

namespace CommandTextState {
const QString emptyName = QStringLiteral("''");
}  // namespace CommandTextState

QString QuoteEmptyText(const QString& text)
{
  return text.isEmpty() ? CommandTextState::emptyName : text;
}

QString UnquoteEmptyText(const QString& text)
{
  // Only the exact two-apostrophe text is changed; it becomes a null QString, for which isEmpty()
  // is true.
  return text == CommandTextState::emptyName ? QString() : text;
}

QString GetPairSecond(const cLibraryRef& pair)
{
  return pair.GetName();
}

cLibraryRef GetNamePair(const oLibrary* library)
{
  if (library->GetLibraryRef().IsSet())
    return library->GetLibraryRef();
  return library->GetFileLocation().ToLibraryRef();
}

QString GetDevicePrefix(const oDeviceSet* deviceSet)
{
  return deviceSet->GetPrefix();
}

QString GetAssetRefPrimaryText(const oElement* element)
{
  return element->GetOverridePackage3dUrn();
}

QString GetAssetRefSecondaryText(const oPart* part)
{
  return part->GetOverridePackage3dUrn();
}
