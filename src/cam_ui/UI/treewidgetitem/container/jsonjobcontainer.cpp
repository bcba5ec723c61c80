/*
 * Holds a group's own keys in one JSON object, while the outputs live in the child items and are
 * collected when the group is read. A derived constructor passes its defaults up and then calls
 * Initialise, which fills the group through SetJson.
 */
#include "cam_ui/UI/treewidgetitem/container/jsonjobcontainer.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QLatin1String>

namespace {
const QLatin1String GroupOutputsKey("outputs");
const QLatin1String GroupPrefixKey("filename_prefix");
} // namespace

JsonJobContainer::JsonJobContainer(int type, QTreeWidget* view, const QJsonObject& defaults)
    : JobContainer(type, view), defaults(defaults)
{
}

void JsonJobContainer::Initialise(const QJsonObject& group, const QString& text)
{
  // The window makes a container selectable when it looks it up.
  setFlags(Qt::ItemIsEnabled);
  SetJson(group);
  setText(0, text);
}

void JsonJobContainer::SetJson(const QJsonObject& group)
{
  if (!group.isEmpty()) {
    json = group;
    return;
  }
  // In a new container the JSON is still empty, so it becomes exactly the defaults. Later, keys
  // outside the defaults survive an empty group.
  for (auto it = defaults.begin(); it != defaults.end(); ++it)
    json.insert(it.key(), it.value());
}

QJsonObject JsonJobContainer::GetJson() const
{
  QJsonArray outputs;
  for (int i = 0; i < childCount(); ++i) {
    // A child that is not a Job adds an empty object, so output i still belongs to child i.
    const Job* job = dynamic_cast<const Job*>(child(i));
    outputs.append(job ? job->GetJson() : QJsonObject());
  }
  // The outputs go into a copy; the stored group stays as it was.
  QJsonObject group = json;
  group.insert(GroupOutputsKey, outputs);
  return group;
}

QString JsonJobContainer::GetFilenamePrefix() const
{
  return json.value(GroupPrefixKey).toString();
}

void JsonJobContainer::SetFilenamePrefix(const QString& prefix)
{
  json.insert(GroupPrefixKey, prefix);
}

QJsonObject JsonJobContainer::GetJsonWithChild(QTreeWidgetItem* child)
{
  const Job* job = dynamic_cast<const Job*>(child);
  // This changes the stored group, but GetJson is not affected, because it overwrites "outputs" in
  // its copy.
  json.insert(GroupOutputsKey, QJsonArray{job ? job->GetJson() : QJsonObject()});
  return json;
}

void JsonJobContainer::ConvertChildren(const UnitConverterPair& converter)
{
  for (int i = 0; i < childCount(); ++i)
    if (Job* job = dynamic_cast<Job*>(child(i)))
      job->ConvertUnits(converter);
}
