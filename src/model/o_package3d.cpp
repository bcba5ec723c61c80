#include "model/o_package3d.h"

#include "kelvoassert.h"
#include "model/o_macro.h"
#include "model/parsexml.h"

#include <QHash>

bool oPackage3d::Equals(const oAny* other) const
{
  const oPackage3d* package = other ? other->ToPackage3d() : nullptr;
  if (!package || package->m_name != m_name || package->m_urn != m_urn || package->m_description != m_description ||
      package->m_hasInstances != m_hasInstances)
    return false;
  // The packages are compared as a set of names, each with an equal package.
  QHash<QString, const oPackage*> mine;
  for (const oPackage* fit : m_packages)
    mine.insert(fit->GetName(), fit);
  for (const oPackage* fit : package->m_packages) {
    const oPackage* counterpart = mine.value(fit->GetName());
    if (!counterpart || !counterpart->Equals(fit))
      return false;
    mine.remove(fit->GetName());
  }
  return mine.isEmpty();
}

void oPackage3d::Exchange(oAny* other)
{
  oPackage3d* package = other ? other->ToPackage3d() : nullptr;
  if (!package || package == this)
    return;
  const oPackage3d saved(*this);
  *this = *package;
  *package = saved;
}

void oPackage3d::ChangeUrn(const QString& urn)
{
  ChangeFieldUndoable(this, m_urn, urn);
}

void oPackage3d::WriteXml(cXmlWriter& writer) const
{
  if (XmlWriterSkipsObject(writer, this, false))
    return;
  writer << "<package3d" << XmlStringAttribute("name", m_name) << XmlStringAttribute("urn", m_urn, QStringLiteral(""))
         << ">\n";
  if (!m_description.isEmpty())
    writer << "<description>" << XmlEscapeText(m_description) << "</description>\n";
  if (m_hasInstances) {
    writer << "<packageinstances>\n";
    for (const oPackage* package : m_packages)
      writer << "<packageinstance" << XmlStringAttribute("name", package->GetName()) << "/>\n";
    writer << "</packageinstances>\n";
  }
  writer << "</package3d>\n";
}

void ReadXmlPackage3d(cXmlReadContext& reader, oLibrary*)
{
  reader.RaiseXmlError(TR("can't read <%1> elements with this version").arg(reader.name().toString()));
}
