// Libraries and the references under which designs know them.
#pragma once

#include "filelocation.h"
#include "model/o_any.h"

#include <QString>

// A library reference as design files store it; either text may be empty. A managed
// library is known by its URN, a local one by its name.
class cLibraryRef {
public:
  cLibraryRef() = default;
  cLibraryRef(const QString& name, const QString& urn) : urn(urn), name(name) {}

  QString GetUrn() const { return urn; }
  QString GetName() const { return name; }
  bool IsSet() const { return !urn.isEmpty() || !name.isEmpty(); }

private:
  QString urn;
  QString name;
};

// A library: packages, 3D packages, symbols and device sets, with the identity of the
// file or managed item it comes from.
class oLibrary : public oAny
{
public:
  explicit oLibrary(oAny* owner = nullptr) : oAny(owner) {}
  // Shares the four lists with the source.
  oLibrary(const oLibrary& other) = default;

  KELVO_OBJECT_CAST(Library)

  // The name of the library reference when it has one, else the file's base name.
  QString GetName() const override;
  QString GetDescription() const override { return m_description; }
  QString GetTypeName() const override { return QStringLiteral("Library"); }
  oAny* Duplicate() const override { return new oLibrary(*this); }
  void Exchange(oAny* other) override;
  void WriteXml(cXmlWriter& writer) const override {}
  cObjectList* FindList(const oAny* object) override;
  cObjectListList GetChildLists() override { return {&m_packages, &m_packages3d, &m_symbols, &m_deviceSets}; }
  bool Empty() const override;

  const cFileLocation& GetFileLocation() const { return m_location; }
  void SetFileLocation(const cFileLocation& location) { m_location = location; }
  const cLibraryRef& GetReference() const { return m_reference; }
  void SetReference(const cLibraryRef& reference) { m_reference = reference; }
  void SetDescription(const QString& text) { m_description = text; }

private:
  cFileLocation m_location;
  cLibraryRef m_reference;
  QString m_description;
  cObjectList m_packages;
  cObjectList m_packages3d;
  cObjectList m_symbols;
  cObjectList m_deviceSets;
};
