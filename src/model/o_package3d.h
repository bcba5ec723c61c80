// 3D packages: the identity of a component's three-dimensional model in the library
// service, with the packages (footprints) it fits.
#pragma once

#include "model/o_any.h"

#include <QList>
#include <QString>

class cXmlReadContext;

class oPackage3d : public oAny
{
public:
  explicit oPackage3d(oAny* owner = nullptr) : oAny(owner) {}
  oPackage3d(const oPackage3d& other) = default;
  oPackage3d& operator=(const oPackage3d& other) = default;

  KELVO_OBJECT_CAST(Package3d)

  QString GetName() const override { return m_name; }
  void SetName(const QString& name) override { m_name = name; }
  QString GetDescription() const override { return m_description; }
  oAny* Duplicate() const override { return new oPackage3d(*this); }
  bool Equals(const oAny* other) const override;
  void Exchange(oAny* other) override;
  QString GetFileExtension() const override { return QStringLiteral(".p3d"); }
  QString GetTypeName() const override { return QStringLiteral("Package3d"); }
  void WriteXml(cXmlWriter& writer) const override;

  QString GetUrn() const { return m_urn; }
  void SetUrn(const QString& urn) { m_urn = urn; }
  // Undoable; nothing for the present URN.
  void ChangeUrn(const QString& urn);
  void SetDescription(const QString& text) { m_description = text; }

  // The packages the model fits, and whether the file listed them.
  const QList<oPackage*>& GetPackages() const { return m_packages; }
  void SetPackages(const QList<oPackage*>& packages) { m_packages = packages; }
  bool HasInstances() const { return m_hasInstances; }
  void SetHasInstances(bool on) { m_hasInstances = on; }

private:
  QString m_name;
  QString m_description;
  QString m_urn;
  bool m_hasInstances = false;
  QList<oPackage*> m_packages;
};

// Reads one <package3d> element into the library.
void ReadXmlPackage3d(cXmlReadContext& reader, oLibrary* library);
