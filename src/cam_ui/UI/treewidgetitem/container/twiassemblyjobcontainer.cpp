/*
 * Supplies the assembly group's type and defaults, among them the prefix "CAMOutputs/Assembly"
 * that a group created from an empty object starts with, and passes unit changes on to its
 * children.
 */
#include "cam_ui/UI/treewidgetitem/container/twiassemblyjobcontainer.h"

namespace {
QJsonObject AssemblyDefaults()
{
  return QJsonObject{{QStringLiteral("output_type"), QStringLiteral("assembly")},
                     {QStringLiteral("filename_prefix"), QStringLiteral("CAMOutputs/Assembly")}};
}
} // namespace

TWIAssemblyJobContainer::TWIAssemblyJobContainer(const QJsonObject& group, QTreeWidget* view)
    : JsonJobContainer(CamItemAssemblyContainer, view, AssemblyDefaults())
{
  Initialise(group, QStringLiteral("Assembly"));
}

void TWIAssemblyJobContainer::ConvertUnits(const UnitConverterPair& converter)
{
  ConvertChildren(converter);
}
