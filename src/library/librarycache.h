// The library cache of the installation: managed libraries that come with the program,
// a JSON list and one library file each in "cache/lbr" beside the program. Installing
// it makes each of them a downloaded managed library, exactly as a download would.
#pragma once

#include <QJsonDocument>
#include <QString>

class QJsonObject;

// Where the cache lies: "cache/lbr" in the program folder, unless a folder was set.
QString GetLibraryCacheDirectory();
// An empty folder gives back the one beside the program.
void SetLibraryCacheDirectory(const QString& folder);

// The parsed "libraries.json"; an empty document when the file is missing, does not
// open or parse, or holds no array.
QJsonDocument LoadLibraryCacheList();
// The types of a cache entry: version a number, name and author texts, id a text or a
// number, hub_id a number and hub_name a text.
bool IsValidCacheEntry(const QJsonObject& entry);

// Result codes of InstallLibraryCache.
enum : int {
  lcDevelopmentBackEnd = 0,
  lcListNotLoaded = 1,
  lcStoreFailed = 2,
};

// Installs every library of the cache that is newer than its installed copy (or as new,
// when only the cache's copy carries URNs). False with the code and its message when a
// development back end is selected, the list does not load, or a library could not be
// stored (the others are stored all the same; that code has no message).
bool InstallLibraryCache(int& code, QString& message);
// Whether the cache of this program version counts as installed.
bool IsLibraryCacheInstalled();
// Sets the installed mark of this program version's cache and the automatic
// installation (1 or 0; -1 leaves a value as it is), and saves the main settings.
void MarkLibraryCacheInstalled(int installed, int automatic);
// Deletes the local copies of the cache's libraries whose recorded version is still the
// cache's (an updated one stays) and takes them out of use; then marks the cache not
// installed and the automatic installation off. False with the message when the list
// does not load.
bool RemoveLibraryCache(QString& message);
