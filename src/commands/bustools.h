// What BUS, its dialog and its braced words share: checking a typed bus name, giving a
// bus (or one of its segments) a name within the scope of its schematic or module, and
// the predefined buses that the user keeps by alias in the settings store.
#pragma once

#include <QString>
#include <QVector>

class cMenuCommandPopup;
class oBus;
class oDrawing;
class oSegment;

// Parses a non-empty text and replaces it by its normalised form. False for an empty
// text, a text that does not parse, and (unless membersOptional) a text without
// members; unless quiet, the reason is shown in an error box.
bool ValidateBusSpecification(QString& text, bool membersOptional, bool quiet);

// Gives the bus the name, or moves the segment into the bus of that name, checked
// against the scope of the schematic or module of the drawing's current sheet, in one
// undo step with the description. A clashing alias is refused (reported when ask is
// set); a name that another bus of the scope already has is a new instance of it,
// which ask lets the user decline (an empty step then, and false). With keepSegment
// the segment stays where it is.
bool ApplyBusName(oDrawing* drawing, oBus* bus, oSegment* segment, const QString& description, const QString& name,
                  bool ask, bool keepSegment);

// The refusal of a bus that nets touch which are no members of its name.
QString ForeignNetsMessage();

// ---- Predefined buses

// The entries are "<key>.<n>" for n from 1 to the number of keys that begin with the
// key, each the alias, ";" and the bus text. A removal moves the entries above it down, so the
// numbers always run from 1 without a gap, as the command popup of the BUS button
// writes them too.
extern const char* const PredefinedBusKey;

struct tPredefinedBus {
  QString alias;
  QString busText;
};

// The built-in set, in alias order, as their stored values would read.
QVector<tPredefinedBus> DefaultPredefinedBuses();
// The number of stored entries.
int CountPredefinedBuses();
// The bus text of the first well-formed entry whose alias is exactly the alias;
// the default when there is none.
QString FindPredefinedBusSpec(const QString& alias, const QString& defaultValue);
// The number of the first entry whose bus text has the alias as its synonym; the
// count plus one when none has, which is where a new entry of that alias goes.
int FindPredefinedBusIndex(const QString& alias);
// Stores "alias;bus text" under the number.
void StorePredefinedBus(int number, const QString& alias, const QString& busText);
// Removes the entry and moves those above it down by one; false for a number that is
// not stored.
bool RemovePredefinedBus(int number);
// What the bus dialog lists: each well-formed stored entry once per alias, its
// bus text normalised, then every built-in bus whose alias is missing, which is
// stored at the next free number (and given to the popup, when there is one, so that
// the popup and the store keep the same entries).
QVector<tPredefinedBus> ListPredefinedBuses(cMenuCommandPopup* popup);
