// The Gerber group of the job: format, version and whether the Gerber job file is
// written too.
#pragma once

#include "cam_ui/UI/treewidgetitem/container/jsonjobcontainer.h"

class TWIGerberJobContainer : public JsonJobContainer {
public:
  TWIGerberJobContainer(const QJsonObject& group, QTreeWidget* view);

  // Checks the group as a whole: copper layers of the board that no item draws.
  std::unique_ptr<JSONParser::IOutputParser> CreateParser() const override;
  void ConvertUnits(const UnitConverterPair& converter) override;

  // Digits of the coordinates; 0 without a "format_specifier" object or number.
  int GetIntegerDigits() const;
  int GetDecimalDigits() const;
  // Only into an existing "format_specifier" object: none is created.
  void SetIntegerDigits(int digits);
  void SetDecimalDigits(int digits);
  bool GetGenerateJobFile() const;
  void SetGenerateJobFile(bool generate);
  QString GetVersion() const;
  void SetVersion(const QString& version);

private:
  int GetDigits(const QString& key) const;
  void SetDigits(const QString& key, int digits);
};
