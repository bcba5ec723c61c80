// The validators of the CAM window's text fields: folder prefixes, output names and
// file name formats with their placeholders. The validator belongs to the parent
// handed in, normally the line edit it guards.
#pragma once

class QObject;
class QRegExpValidator;

class CamValidatorFactory {
public:
  static CamValidatorFactory& Instance();

  QRegExpValidator* CreatePrefixValidator(QObject* parent, bool allowEmpty, bool allowPercent, bool allowSlash);
  // A name of 1 to 250 characters, a point and an extension of 1 to 5 letters or digits.
  QRegExpValidator* CreateFileNameValidator(QObject* parent, bool allowPercent, bool allowSlash);
  QRegExpValidator* CreateNameValidator(QObject* parent);

private:
  CamValidatorFactory() = default;
  CamValidatorFactory(const CamValidatorFactory&) = delete;
  CamValidatorFactory& operator=(const CamValidatorFactory&) = delete;
};
