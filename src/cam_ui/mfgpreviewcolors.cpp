/*
 * Turns the five preview colours into XML lines and back. Writing puts out a name and a
 * hexadecimal ARGB number per colour; reading walks the child elements, gathers both attributes
 * and hands them to SetColor, which picks the setter. The lower-case names written match the
 * upper-case ones compared because SetColor folds the case, so a further colour needs an entry in
 * both places.
 */
#include "cam_ui/mfgpreviewcolors.h"

#include "model/parsexml.h"

#include <QXmlStreamAttributes>

void cMfgPreviewColors::SetColor(const QString& keyword, const QColor& colour)
{
  const QString key = keyword.toUpper();
  if (key == QLatin1String("SOLDERMASKCOLOR"))
    SetSolderMaskColor(colour);
  else if (key == QLatin1String("SILKSCREENCOLOR"))
    SetSilkscreenColor(colour);
  else if (key == QLatin1String("BACKGROUNDCOLOR"))
    SetBackgroundColor(colour);
  else if (key == QLatin1String("COPPERCOLOR"))
    SetCopperColor(colour);
  else if (key == QLatin1String("SUBSTRATECOLOR"))
    SetSubstrateColor(colour);
}

QString cMfgPreviewColors::WriteXml() const
{
  const struct {
    const char* name;
    QColor colour;
  } entries[] = {
      {"soldermaskcolor", m_soldermask}, {"silkscreencolor", m_silkscreen}, {"backgroundcolor", m_background},
      {"coppercolor", m_copper},         {"substratecolor", m_substrate},
  };
  QString text;
  // rgba() holds alpha in the top byte: the default mask colour (0, 128, 0, 200) becomes
  // 0xC8008000. %06X sets a minimum width, so eight digits are not cut.
  for (const auto& entry : entries)
    text += QString::asprintf("<mfgpreviewcolor name=\"%s\" color=\"0x%06X\"/>\n", entry.name,
                              unsigned(entry.colour.rgba()));
  return text;
}

void cMfgPreviewColors::ReadXml(cMfgPreviewColors& colours, cXmlReadContext& reader)
{
  reader.ReportXmlUnknownAttributes();
  while (!reader.hasError() && reader.ReadNextXmlChild()) {
    if (!reader.isStartElement())
      continue;
    if (reader.name() != QLatin1String("mfgpreviewcolor")) {
      reader.SkipUnexpectedXmlElement(true);
      continue;
    }
    QString name;
    QColor colour;
    const QXmlStreamAttributes attributes = reader.attributes();
    for (const QXmlStreamAttribute& attribute : attributes) {
      const QStringRef key = attribute.qualifiedName();
      if (key == QLatin1String("name")) {
        name = attribute.value().toString();
      } else if (key == QLatin1String("color")) {
        // Not a hexadecimal number: 0, a fully transparent black, applied as read.
        const quint32 argb = attribute.value().toUInt(nullptr, 16);
        // fromRgba() keeps the alpha byte, which the QColor constructor taking a QRgb would
        // ignore.
        colour = QColor::fromRgba(argb);
      } else {
        reader.WarnXmlUnknownAttribute(key.toString());
      }
    }
    reader.SkipXmlElement();
    // Applied after the loop because the attributes may come in either order; without a color
    // attribute the QColor is still invalid and nothing changes.
    if (!name.isEmpty() && colour.isValid())
      colours.SetColor(name, colour);
  }
}
