/*
 * Keeps a named filter expression as an object of a drawing: it can be copied, compared,
 * exchanged, renamed and carried through the drawing's XML. SetDrawing() derives the schematic or
 * board from the drawing, and the three pointers are kept in step. Reading starts from a
 * registration made at program start, which leads "filter" elements to ReadXml(); a filter enters
 * the drawing only once it has been read without error.
 */
#include "UI/QueryFilter/o_queryfilter.h"

#include "kelvoassert.h"
#include "model/drawfile.h"
#include "model/namecheck.h"
#include "model/o_drawin.h"
#include "model/parsexml.h"
#include "model/properties.h"

oQueryFilter::oQueryFilter(oDrawing* drawing, const QString& expression, oAny* owner)
    : oAny(owner ? owner : drawing), m_expression(expression)
{
  SetDrawing(drawing);
  CheckDrawing();
}

oQueryFilter::oQueryFilter(const oQueryFilter& other)
    : oAny(other), m_expression(other.m_expression), m_name(other.m_name)
{
  // The copy belongs to nobody, whatever the base class took over, until someone inserts it.
  SetOwner(nullptr);
  SetDrawing(other.m_drawing);
  CheckDrawing();
}

oQueryFilter& oQueryFilter::operator=(const oQueryFilter& other)
{
  if (this == &other)
    return *this;
  oAny::operator=(other);
  m_drawing = other.m_drawing;
  m_schematic = other.m_schematic;
  m_board = other.m_board;
  m_expression = other.m_expression;
  m_name = other.m_name;
  m_recursionDetected = other.m_recursionDetected;
  return *this;
}

// Null is ignored and leaves the earlier pointers. When the root object is neither schematic nor
// board, both of those become null and CheckDrawing() reports it.
void oQueryFilter::SetDrawing(oDrawing* drawing)
{
  if (!drawing)
    return;
  m_drawing = drawing;
  oAny* root = drawing->GetRootObject();
  m_schematic = root ? root->ToSchematic() : nullptr;
  m_board = root ? root->ToBoard() : nullptr;
}

void oQueryFilter::CheckDrawing() const
{
  // Only storage works without them: an evaluation would find nothing.
  if (!(m_drawing && (m_schematic || m_board)))
    ReportAssertion(QStringLiteral("drawing && (schematic || board)"), QStringLiteral("o_queryfilter"), __LINE__);
}

// The name can be changed at any time; other properties are up to the parent, and without a parent
// the answer is no.
bool oQueryFilter::CanChangeProperty(int kind) const
{
  if (kind == pkName)
    return true;
  return Parent() && Parent()->CanChangeProperty(kind);
}

void oQueryFilter::ChangeName(const QString& name)
{
  // An unchanged name returns here, so the drawing records no modification for it.
  if (GetName() == name)
    return;
  if (oDrawing* drawing = GetOwnerDrawing())
    drawing->ModifyObject(this, [this, name] { SetName(name); });
  else
    SetName(name);
}

// Only name and expression count: filters of two different drawings can be equal.
bool oQueryFilter::Equals(const oAny* other) const
{
  const oQueryFilter* filter = other ? other->ToQueryFilter() : nullptr;
  return filter && filter->m_name == m_name && filter->m_expression == m_expression;
}

void oQueryFilter::Exchange(oAny* other)
{
  oQueryFilter* filter = other ? other->ToQueryFilter() : nullptr;
  if (!filter || filter == this)
    return;
  // Copies have no owner: the filter in the drawing's list must stay there.
  oAny* owner = Parent();
  oAny* otherOwner = filter->Parent();
  // The owners were saved beforehand and are put back afterwards, so only the contents change
  // places: a filter in the drawing's list stays there with the copy's name and expression.
  ExchangeAssignable(*this, filter);
  SetOwner(owner);
  filter->SetOwner(otherOwner);
}

cLayerSet oQueryFilter::GetSupportedProperties() const
{
  static const cLayerSet properties(pkName);
  return properties;
}

cLayerSet oQueryFilter::GetContextCommands() const
{
  // The inspector's "Library Name" number, which as a context command is NAME.
  static const cLayerSet commands(pkLibraryName);
  return commands;
}

void oQueryFilter::WriteXml(cXmlWriter& writer) const
{
  if (XmlWriterSkipsObject(writer, this, false))
    return;
  writer << "<filter" << XmlStringAttribute("name", m_name) << XmlStringAttribute("expression", m_expression)
         << "/>\n";
}

void oQueryFilter::ReadXml(cXmlReadContext& reader, oAny* owner)
{
  oDrawing* drawing = owner ? owner->ToDrawing() : nullptr;
  if (!drawing) {
    // The element must be consumed even when it is not used, or the reader would go on inside it.
    reader.skipCurrentElement();
    return;
  }
  // Until Insert() below, this function alone holds the filter and has to delete it on failure.
  auto* filter = new oQueryFilter(drawing, QString(), drawing);
  ReadXmlAttributes(reader, [&](const QString& name, const QString& value, bool& valid) {
    if (name == QLatin1String("expression")) {
      // Expressions were once stored with their comparison signs escaped twice.
      QString expression = value;
      // A file's "&amp;lt;5" reaches this point as "&lt;5", since the XML reader undoes one level,
      // and becomes "<5" here.
      expression.replace(QLatin1String("&lt;"), QLatin1String("<"));
      expression.replace(QLatin1String("&gt;"), QLatin1String(">"));
      filter->SetExpression(expression);
    } else if (name == QLatin1String("name")) {
      QString parsed;
      valid = ParseXmlName(value, parsed, ncmPlain);
      if (valid)
        filter->SetName(parsed);
    } else {
      return false;
    }
    return true;
  });
  reader.SkipXmlElement();
  // Checked only without an earlier error, so that one is not overlaid. A missing attribute leaves
  // its text empty and is treated like an empty one.
  if (!reader.hasError()) {
    if (filter->GetName().isEmpty())
      reader.ReportXmlInvalidAttribute(QStringLiteral("name"));
    else if (filter->GetExpression().isEmpty())
      reader.ReportXmlInvalidAttribute(QStringLiteral("expression"));
  }
  if (reader.hasError()) {
    delete filter;
    return;
  }
  drawing->Insert(filter);
}

namespace QueryFilterDetail {

// The constant exists for its initialiser, which registers the reader during static
// initialisation.
const bool QueryFilterReaderRegistered = [] {
  RegisterDrawingElementReader(QStringLiteral("filter"),
                               [](cXmlReadContext& reader, oDrawing* drawing, const cFileLocation&) {
                                 oQueryFilter::ReadXml(reader, drawing);
                               });
  return true;
}();

} // namespace QueryFilterDetail
