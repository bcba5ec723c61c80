// The colours of the manufacturing preview that a board keeps with it and stores in its
// file as <mfgpreviewcolors>.
#pragma once

#include <QColor>
#include <QString>

class cXmlReadContext;

// The five colours in their fixed order: solder mask, silkscreen, background, copper,
// substrate; the order of the file's elements and of the name lookup. The setters only
// assign: whoever changes a colour marks the board and repaints the previews.
class cMfgPreviewColors {
public:
  cMfgPreviewColors() = default;

  // Green mask, translucent so that copper under it shows dimmed; nearly white
  // silkscreen; dark grey around the board and in its holes; gold copper; brown FR4.
  static QColor DefaultSoldermaskColor() { return QColor(0, 128, 0, 200); }
  static QColor DefaultSilkscreenColor() { return QColor(254, 254, 254, 255); }
  static QColor DefaultBackgroundColor() { return QColor(40, 40, 40, 255); }
  static QColor DefaultCopperColor() { return QColor(255, 191, 0, 255); }
  static QColor DefaultSubstrateColor() { return QColor(120, 110, 70, 255); }

  QColor GetSoldermaskColor() const { return m_soldermask; }
  QColor GetSilkscreenColor() const { return m_silkscreen; }
  QColor GetBackgroundColor() const { return m_background; }
  QColor GetCopperColor() const { return m_copper; }
  QColor GetSubstrateColor() const { return m_substrate; }

  // An invalid colour is stored as it is.
  void SetSolderMaskColor(const QColor& colour) { m_soldermask = colour; }
  void SetSilkscreenColor(const QColor& colour) { m_silkscreen = colour; }
  void SetBackgroundColor(const QColor& colour) { m_background = colour; }
  void SetCopperColor(const QColor& colour) { m_copper = colour; }
  void SetSubstrateColor(const QColor& colour) { m_substrate = colour; }
  // By the keyword "SOLDERMASKCOLOR", "SILKSCREENCOLOR", "BACKGROUNDCOLOR",
  // "COPPERCOLOR" or "SUBSTRATECOLOR" in any case; another keyword changes nothing.
  void SetColor(const QString& keyword, const QColor& colour);

  // The five <mfgpreviewcolor> lines, each ending in a line break; the board writes the
  // element around them.
  QString WriteXml() const;
  // The content of the <mfgpreviewcolors> element the reader stands on. Colours the
  // element does not name keep their values; nothing in it ends the reading.
  static void ReadXml(cMfgPreviewColors& colours, cXmlReadContext& reader);

private:
  QColor m_soldermask = DefaultSoldermaskColor();
  QColor m_silkscreen = DefaultSilkscreenColor();
  QColor m_background = DefaultBackgroundColor();
  QColor m_copper = DefaultCopperColor();
  QColor m_substrate = DefaultSubstrateColor();
};
