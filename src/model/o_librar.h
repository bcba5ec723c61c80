// Libraries and the references under which designs know them.
#pragma once

#include <QString>

// A library reference as design files store it; either text may be empty. A managed
// library is known by its URN, a local one by its name.
class cLibraryRef {
public:
  cLibraryRef() = default;
  cLibraryRef(const QString& name, const QString& urn) : urn(urn), name(name) {}

  QString GetUrn() const { return urn; }
  QString GetName() const { return name; }

private:
  QString urn;
  QString name;
};
