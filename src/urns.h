// Asset identifiers of the library service (URNs): the text form
// "urn:velm.kelvo:<type>:<asset id>/<version>", where a trailing "+" on the version
// marks local edits and "@<n>" on the asset id a renumbered local duplicate. Plain
// functions over texts; they keep no state and may run on any thread.
#pragma once

#include <QString>

// The namespace every URN this program builds starts with.
extern const char* const UrnNamespace;  // "urn:velm.kelvo"

// Whether the text starts with "urn:" in any letter case.
bool IsUrn(const QString& text);
QString BuildUrn(const QString& type, const QString& assetId, int version);
// The base: everything before the last "/", the whole text without one.
QString GetUrnWithoutVersion(const QString& urn);
// The text after the last "/", a null text without one.
QString GetUrnVersionText(const QString& urn);
// The version with trailing non-digits ("+" among them) cut off; -1 when it does not
// read as a number.
int GetUrnVersion(const QString& urn);
bool UrnHasLocalEdits(const QString& urn);
QString RemoveLocalEditsMark(const QString& urn);
// The asset id between the last ":" and the last "/", without an "@" suffix; a null
// text when there is none.
QString SplitAssetIdFromUrn(const QString& urn);
// The URN whose asset id carries the next "@" number: .../1234/5 gives .../1234@1/5.
QString MakeNextUrnVariant(const QString& urn);
// "urn:velm.kelvo:library:" followed by the library id.
QString MakeLibraryUrn(const QString& id);
// The text after that prefix (a "/" and version included), the prefix taken in any
// letter case; a null text for a URN without it.
QString GetLibraryIdFromUrn(const QString& urn);
bool UrnsEqual(const QString& a, const QString& b);
// Both name the same asset; with compareVersions and versions on both sides, also the
// same version (edits mark included).
bool UrnsMatch(const QString& a, const QString& b, bool compareVersions);
// "5", or " (Version 5 + Edits)" parenthesised with edits; empty for version -1.
QString FormatVersionText(int version, bool edits, bool parenthesised);
QString FormatAssetVersionText(const QString& urn, bool edits, bool parenthesised);
