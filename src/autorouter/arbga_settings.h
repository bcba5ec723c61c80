// The escape settings of one BGA element: which of its signals are escaped, which
// signal layers each may use and whether micro vias may be used. The element carries
// them as the text of its "BGA" attribute; a BGA job owns the record it was made with.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

// The signals allowed or refused on one signal layer.
struct tBgaLayerEntry {
  // 1 to 16.
  int32_t layer = 0;
  // The names are refused (set) or the only ones allowed (clear).
  bool exclude = false;
  QStringList nets;
};

struct tBgaSettings {
  // Kept under "BGA_BACKUP": the element gets no escape job.
  bool inactive = false;
  bool microVias = true;
  // The net list refuses the names it holds (set) or admits only them (clear); an empty
  // refusing list admits every signal.
  bool excludeNets = true;
  QStringList nets;
  // In the order read or created.
  std::vector<std::unique_ptr<tBgaLayerEntry>> layers;

  // Names compare exactly, case included.
  bool AdmitsSignal(const QString& name) const;
  // A layer without an entry is open to every escaped signal.
  bool AllowsLayer(int layer, const QString& name) const;
  // The entry of that signal layer, or null.
  const tBgaLayerEntry* FindLayer(int layer) const;
};
