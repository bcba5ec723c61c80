// What the four containers of the JSON job share: the group's JSON, read back with
// the outputs of their children.
#pragma once

#include "cam_ui/UI/treewidgetitem/job.h"

#include <QString>

class JsonJobContainer : public JobContainer {
public:
  // An empty group object takes only the defaults' keys (replacing them and keeping the
  // others); any other replaces the JSON unchanged.
  void SetJson(const QJsonObject& group) override;
  // The group with "outputs" built from the children, in child order.
  QJsonObject GetJson() const override;

  QString GetFilenamePrefix() const;
  void SetFilenamePrefix(const QString& prefix);
  // The group with the child's output alone, for processing one output; the stored
  // group keeps that one-element "outputs" until the next GetJson replaces it.
  QJsonObject GetJsonWithChild(QTreeWidgetItem* child);

protected:
  JsonJobContainer(int type, QTreeWidget* view, const QJsonObject& defaults);
  // Shared by the constructors of the containers: flags, JSON and text.
  void Initialise(const QJsonObject& group, const QString& text);
  void ConvertChildren(const UnitConverterPair& converter);

  QJsonObject json;

private:
  QJsonObject defaults;
};
