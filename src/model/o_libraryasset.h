// The common base of the library objects a user edits as a drawing of their own:
// footprints, symbols and device sets. It holds the name, the cloud identity (a URN
// whose last part is the version), the description and the bookkeeping of managed
// libraries, and gives every asset the same rename, comparison and copy operations.
#pragma once

#include "model/o_multip.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

class cXmlChildReaders;
class cXmlReadContext;
class cXmlWriter;
enum eXmlNameTable : int;

class oLibraryAsset : public oEditable
{
public:
  explicit oLibraryAsset(oAny* owner = nullptr) : oEditable(owner) {}
  // Copies every field, the copying flag included; CopyTo resets it.
  oLibraryAsset(const oLibraryAsset& other) = default;

  KELVO_OBJECT_CAST(LibraryAsset)

  QString GetDescription() const override { return m_description; }
  QString GetName() const override { return m_name; }
  void SetName(const QString& name) override { m_name = name; }
  void ChangeDescription(const QString& text) override;
  void ChangeName(const QString& name) override;
  // The structured copy; the source counts as being copied meanwhile, so the copy's
  // insertions mark nothing as locally modified.
  oAny* CopyTo(const cTransformation& transformation) const override;
  // Of the same class, with the same name, URN, description, locally-modified flag and
  // children.
  bool Equals(const oAny* other) const override;
  // Swaps the whole state with another asset of the same class.
  void Exchange(oAny* other) override;
  // A second named child of one name is refused.
  bool AcceptsChild(const oAny* object, const QString& name) const override;
  // Named children: whether a device of the library connects them, which the library
  // answers; anything else: whether a child holds it.
  bool ContainsObject(const oAny* object, bool direct) const override;
  // The visitor sees the asset first and decides whether its children follow.
  bool Accept(cDecomposer& visitor, const cTransformation& transformation) override;
  // Edits of an asset of a library file mark it as locally modified.
  void NotifyChanged(oAny* object) override;
  // A copy of a named child (a pad, a pin, a gate) takes the next free name of its
  // kind, as pasting does; two children of one name make the library unreadable.
  QString MakeUniqueName(const oAny* object, const QString& proposed) const override;

  // The same asset, maybe of another version of its library: the class, name, URN
  // without version, description and children. An asset without URN is never the same
  // as another.
  virtual bool IsSameAsset(const oAny* other) const;
  // A copy that belongs to no library and keeps no managed state.
  virtual oLibraryAsset* DetachedCopy(const cTransformation& transformation = IdentityTransformation) const;
  // The owning library; null outside one.
  virtual oLibrary* GetLibrary() const;

  QString GetUrn() const { return m_urn; }
  // A version followed by "+" sets the locally-modified flag and is stored without it.
  void SetUrn(const QString& urn);
  // The version from the URN, -1 without one.
  int GetVersionNumber() const;
  // The asset's own library version, else its library's.
  int GetLibraryVersion() const;
  bool IsLibraryLocallyModified() const;
  bool HasLibraryVersion() const { return m_libraryVersion != -1; }
  // The plain fields as the readers and writers see them.
  int GetOwnLibraryVersion() const { return m_libraryVersion; }
  void SetLibraryVersion(int version) { m_libraryVersion = version; }
  bool GetOwnLibraryLocallyModified() const { return m_libraryLocallyModified; }
  void SetLibraryLocallyModified(bool on) { m_libraryLocallyModified = on; }
  void SetDescription(const QString& text) { m_description = text; }

  bool IsLocallyModified() const { return m_locallyModified; }
  void SetLocallyModified(bool on) { m_locallyModified = on; }
  bool IsUpdateAvailable() const { return m_updateAvailable; }
  void SetUpdateAvailable(bool on) { m_updateAvailable = on; }
  int GetLatestVersion() const { return m_latestVersion; }
  void SetLatestVersion(int version) { m_latestVersion = version; }
  int GetDeclinedVersion() const { return m_declinedVersion; }
  void SetDeclinedVersion(int version) { m_declinedVersion = version; }

  // Places a deep copy into the library, in front of before when that lies in the same
  // library. A library file keeps the URN only of footprints unless keepUrn is set.
  oLibraryAsset* CopyIntoLibrary(oLibrary* library, oAny* before, bool keepUrn) const;

  // The attributes every asset element carries: name, urn, locally_modified,
  // library_version and library_locally_modified. False for an attribute of another name.
  bool ReadXmlAssetAttribute(const QString& name, const QString& value, bool& valid);
  // The element readers of packages and symbols: the attributes every asset carries,
  // then the description and the children. A child whose tag is one of the asset's
  // goes to its reader, which refuses the file while that kind has none yet (saving
  // the file again would lose those children); any other child is skipped with a
  // warning. False after an error.
  bool ReadXmlContent(cXmlReadContext& reader, const cXmlChildReaders& readers, const QStringList& tags);
  // The element of a package or symbol: the tag with the asset attributes, the
  // description and every child in list order.
  void WriteXmlElement(cXmlWriter& writer, const char* tag, int urnOmission) const;

  // Makes a write of marked objects carry the package or symbol and its library: one
  // already written for a marked child keeps only those children, any other goes whole.
  void PropagateMarks();

  // Reads a package or symbol element into the asset, new and owned by the library, with
  // the readers and tags of its class. The names of its children go to the reader's
  // name table of their kind, which the asset keeps. An element without a name, or
  // with a name that taken finds in the library, refuses the file: the asset is deleted
  // then, as after any error, and the answer is null. Otherwise the asset is ready for
  // the library to take.
  static oLibraryAsset* ReadXmlAsset(cXmlReadContext& reader, oLibraryAsset* asset,
                                     const cXmlChildReaders& readers, const QStringList& tags,
                                     eXmlNameTable names, const std::function<bool(const QString&)>& taken);
  // The readers of the drawing objects by tag, as packages, symbols, boards and sheets
  // all hold them.
  static cXmlChildReaders DrawingChildReaders();

protected:
  // The children whose names must differ within the asset, such as a package's contacts
  // and a symbol's pins: the library says which of them a device connects, and the
  // user finds them by name. The base has none.
  virtual bool IsNamedChild(const oAny* object) const { return false; }
  virtual oAny* FindNamedChild(const QString& name) const { return nullptr; }
  // Deletes the child as DeleteChildUnlessUsed does, a named child that a device connects
  // being the one in use; the refusal takes the child's name for its %1.
  int DeleteNamedChild(oAny* child, int single, const QString& refusal, const QString& groupHint);
  // The named child of that name; without one the message tells, unknown with the name
  // for its %1.
  oAny* LookUpNamedChild(const QString& name, QString& message, const QString& unknown) const;
  // SelectChildrenByPattern over the named children.
  QString SelectNamedChildren(const QString& pattern, oContainer* container, const QString& format) const;
  // Places a copy without owner into the library as CopyIntoLibrary does: the managed
  // state it keeps there, and the position.
  void PlaceCopyInLibrary(oLibraryAsset* copy, oLibrary* library, oAny* before, bool keepUrn) const;
  // The children of the list that the predicate takes and whose names match the
  // wildcard pattern (whole name, ignoring case), each added to the container when one
  // is given. The answer: the first one's info text, or for several the format filled
  // with the pattern, their number and their names sorted, five at the most.
  QString SelectChildrenByPattern(const cObjectList& list, const std::function<bool(oAny*)>& takes,
                                  const QString& pattern, oContainer* container, const QString& format) const;
  // Deletes the child unless the asset's users still need it: then the refusal is shown,
  // with OK only for a single deletion (-1), and within a group deletion with the hint
  // and a Cancel button that stops the rest of the group (-2; OK skips the child, -1).
  int DeleteChildUnlessUsed(oAny* child, bool single, bool used, const QString& refusal, const QString& groupHint);
  // Swaps the whole state with another asset: the oAny part, the asset fields and the
  // child lists, pairwise.
  void ExchangeAsset(oLibraryAsset& other);
  // The same four attributes after the name, each left out as the writer and the
  // defaults say. urnOmission: the writer's switch for this kind of asset.
  void WriteXmlAssetAttributes(cXmlWriter& writer, int urnOmission) const;
  // "<description>...</description>\n" when there is one.
  void WriteXmlDescription(cXmlWriter& writer) const;
  // What an asset without contents shows: the area around the origin while it is the
  // drawing's edit object, else just its origin.
  cBox GetEmptyBox(int32_t halfWidth, int32_t halfHeight) const;

private:
  int32_t m_libraryVersion = -1;
  bool m_libraryLocallyModified = false;
  QString m_name;
  QString m_urn;
  QString m_description;
  bool m_updateAvailable = false;
  int32_t m_latestVersion = -1;
  int32_t m_declinedVersion = -1;
  bool m_locallyModified = false;
  mutable bool m_copying = false;
};

namespace LibraryLists {

// The objects of a list that holds objects of one class only, in list order.
template <class T>
QList<T*> Of(const cObjectList& list)
{
  QList<T*> result;
  for (cObjectListIterator it(const_cast<cObjectList&>(list)); oAny* object = it.Current(); it.Next())
    result << static_cast<T*>(object);
  return result;
}

// The first of them whose name is the given one exactly, or null.
template <class T>
T* Named(const cObjectList& list, const QString& name)
{
  // Walked in place: each element of a board being read asks for its package here.
  for (cObjectListIterator it(const_cast<cObjectList&>(list)); oAny* object = it.Current(); it.Next())
    if (T* typed = static_cast<T*>(object); typed->GetName() == name)
      return typed;
  return nullptr;
}

} // namespace LibraryLists
