// The colours of the manufacturing preview that a board keeps with it.
#pragma once

#include <QColor>
#include <QString>

struct cMfgPreviewColors {
  QColor solderMask{0x1f, 0x6b, 0x2a, 0xc0};
  QColor silkscreen{0xf5, 0xf5, 0xf0};
  QColor background{0x30, 0x30, 0x30};
  QColor copper{0xc8, 0x8a, 0x3c};
  QColor substrate{0x9c, 0x8a, 0x5a};

  // The content of a board file's <mfgpreviewcolors> as read; written back as it came.
  QString xmlText;
};
