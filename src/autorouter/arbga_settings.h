// The escape settings of one BGA element: which of its signals are escaped, which
// signal layers each may use and whether micro vias may be used. The element carries
// them as the text of its "BGA" attribute; a BGA job owns the record it was made with.
#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class cAutoBGAMain;
class cDrawWindow;
class cLayerInfo;
class oBoard;
class oElement;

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

// The element attributes that carry the settings text.
extern const char* const BgaAttributeName;       // "BGA": an active BGA
extern const char* const BgaBackupAttributeName; // "BGA_BACKUP": escape routing switched off
extern const char* const BgaOldAttributeName;    // "BGA_OLD": taken out of the BGA list

// Reads a settings text such as "(-NETS CLK)(LAYERS (1 A B)(-16 C))(MICROVIAS OFF)" into
// a record that still holds its defaults. The error text (left empty on success) names the
// first fault; what was read before it stays in the record.
bool ParseBgaSettings(tBgaSettings& settings, const QString& text, QString& error);
// The settings text of the record; a record with the defaults gives the empty text.
QString ComposeBgaSettings(const tBgaSettings& settings);
// Writes the records into the elements' attributes: an element with a record gets its
// text as "BGA" (or "BGA_BACKUP" when inactive), an element without one loses its "BGA"
// (or "BGA_BACKUP") attribute. "BGA_OLD" is never touched. Runs inside the caller's undo step.
void ApplyBgaSettings(oBoard* board, const QHash<const oElement*, const tBgaSettings*>& records);

// The records of a board's BGA elements, as the BGA settings dialog edits them.
using tBgaSettingsMap = std::map<const oElement*, std::unique_ptr<tBgaSettings>>;
void ApplyBgaSettings(oBoard* board, const tBgaSettingsMap& records);

// The first element of the board, in element order, with that name; null without one.
oElement* FindElementByName(const oBoard* board, const QString& name);

// The signal layers 1 to 16 that are both used and active in the layer table.
bool IsBgaLayerAvailable(const cLayerInfo& layerTable, int layer);

// The available layers, ascending, that the signal may use under the record, and how many
// layers are available. Unlike the router, an empty include list admits every signal here.
void GetBgaSignalLayers(const tBgaSettings& settings, const cLayerInfo& layerTable, const QString& name,
                        std::vector<int32_t>& layers, int& available);

// The signal view's layer column: "NONE", "ALL" when every available layer is listed, else
// each layer number followed by one blank.
QString BgaLayerText(const std::vector<int32_t>& layers, int available);

// One signal as the BGA signal view holds it.
struct tBgaSignalLayers {
  QString name;
  std::vector<int32_t> layers; // empty: the signal is not escaped
};

// Writes the signals' layer lists into the record with the shorter lists: an exclude list
// of the signals without layers when they are fewer than the others, else an include list,
// and for every available layer the shorter of its refusing and admitting lists. Entries of
// layers that are not available stay as they are.
void StoreSignalLayers(tBgaSettings& settings, const cLayerInfo& layerTable,
                       const std::vector<tBgaSignalLayers>& rows);

// One BGA escape job per element of the window's board, in element order, whose "BGA"
// text reads without fault (switched-off BGAs carry "BGA_BACKUP" and get none). Each job
// takes the next job number and its own record, a copy of the board's parameter list and
// the job file "<board>_%02d.bga", is set up from the board and has written its file;
// it is then detached from the window, shows through a display object of its own and is
// not deleted by the pool. The caller owns the jobs. Runs inside the caller's undo step.
void CreateBgaJobs(cDrawWindow* window, QList<cAutoBGAMain*>& jobs);
