// The colours of the manufacturing preview that a board keeps with it.
#pragma once

#include <QColor>
#include <QString>

// The five colours in their fixed order: solder mask, silkscreen, background, copper,
// substrate. The setters only assign: whoever changes a colour repaints the previews.
struct cMfgPreviewColors {
  QColor solderMask{0x1f, 0x6b, 0x2a, 0xc0};
  QColor silkscreen{0xf5, 0xf5, 0xf0};
  QColor background{0x30, 0x30, 0x30};
  QColor copper{0xc8, 0x8a, 0x3c};
  QColor substrate{0x9c, 0x8a, 0x5a};

  // The content of a board file's <mfgpreviewcolors> as read; written back as it came.
  QString xmlText;

  QColor GetSolderMaskColor() const { return solderMask; }
  QColor GetSilkscreenColor() const { return silkscreen; }
  QColor GetBackgroundColor() const { return background; }
  QColor GetCopperColor() const { return copper; }
  QColor GetSubstrateColor() const { return substrate; }

  // An invalid colour is stored as it is.
  void SetSolderMaskColor(const QColor& colour) { solderMask = colour; }
  void SetSilkscreenColor(const QColor& colour) { silkscreen = colour; }
  void SetBackgroundColor(const QColor& colour) { background = colour; }
  void SetCopperColor(const QColor& colour) { copper = colour; }
  void SetSubstrateColor(const QColor& colour) { substrate = colour; }
  // By the keyword "SOLDERMASKCOLOR", "SILKSCREENCOLOR", "BACKGROUNDCOLOR",
  // "COPPERCOLOR" or "SUBSTRATECOLOR" in any case; another keyword changes nothing.
  void SetColor(const QString& keyword, const QColor& colour);
};
