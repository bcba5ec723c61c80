// Reading and writing helpers shared by every element reader and writer of the XML
// design files: the reading context with its reports, the attribute value parsers,
// the writer stream with its feature flags and the attribute formatters.
#pragma once

#include "geometry/primitiv.h"

#include <QHash>
#include <QIODevice>
#include <QMap>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringRef>
#include <QTextStream>
#include <QVector>
#include <QXmlStreamReader>

#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

class cXmlAttributeTaker;
class cXmlQuickScan;
class oAny;
class oContact;
class oElement;
class oPackage;

// The name tables of a reading context. Each element reader picks the table of the
// kind of object it enters and looks up; the tables never own what they point to.
enum eXmlNameTable : int {
  xntGates,
  xntPackages,
  xntPads,
  xntSymbols,
  xntPins,
  xntParts,
  xntVariants,
  xntDeviceSets,
  xntLibraries,
  xntNets,
  xntModules,
  xntCount  // eleven tables; the elements and signals of a board have flat ones
};

// A name table for the many objects of one kind that a file holds, laid out flat: the
// names' characters in one block and an open hash of their indexes beside it, so that a
// lookup touches few places in memory and letting go of the table frees a few blocks.
// Names are only added. The hash is seeded per process as Qt's own tables are, so that
// no file can choose names that all fall in one bucket.
class cXmlNameIndex {
public:
  cXmlNameIndex();
  // The index the name was added under, or -1.
  int Find(const QString& name) const;
  // Adds a name that is not in the table yet; answers its index, the count before.
  int Add(const QString& name);
  int Count() const { return int(starts.size()) - 1; }
  // The hash a lookup of the name starts from.
  uint32_t Hash(const QString& name) const;

private:
  // A bucket holds the hash and the index only: the tables of a large board are held
  // while the whole board is read, and a lookup that meets the hash reads the name in
  // the block of characters.
  struct cBucket {
    uint32_t hash;
    int32_t index;  // -1 for a free bucket
  };
  int Find(const QChar* text, int size, uint32_t hash) const;
  static void Place(uint32_t hash, int32_t index, std::vector<cBucket>& into);
  void Grow();

  uint32_t seed;
  // A power of two, at most three quarters of them taken, so that a lookup that misses
  // still ends within a few buckets.
  std::vector<cBucket> buckets;
  std::vector<QChar> characters;
  std::vector<size_t> starts = {0};  // where each name begins; the last entry is the end
};

// An element of a board read so far, for the contact references the signals make after,
// with its contacts as they were when it was read. The entry heads a record of its own:
// the hashes of its contacts' names, its name and its contacts' pointers follow it in the
// table's block, so that a reference finds its element and contact in few cache lines.
struct cXmlReadElement {
  oElement* element = nullptr;
  // The count of package replacements when it was read: while that count stays the same,
  // the element places the package it was read with, whose contacts are the ones listed;
  // once it has changed they may be gone, and the element itself is asked.
  uint64_t stamp = 0;
  uint32_t contactCount = 0;
  uint32_t nameSize = 0;
};

// The elements of a board read so far by name, laid out for the lookups of the contact
// references, which come in no order the elements have: an open hash whose buckets point
// straight at each element's record, the records in blocks that never move. Names are
// only added. The hash is seeded per process as Qt's own tables are.
class cXmlElementTable {
public:
  cXmlElementTable();
  cXmlElementTable(cXmlElementTable&&) = default;
  cXmlElementTable& operator=(cXmlElementTable&&) = default;
  const cXmlReadElement* Find(const QString& name) const;
  // A name not in the table yet; the contacts in the order of the placed package's lists,
  // the first of a name being the one found.
  void Add(const QString& name, oElement* element, const std::vector<oAny*>& contacts, uint64_t stamp);
  // The first contact of that name listed with the element, or null.
  oContact* FindContact(const cXmlReadElement& element, const QString& name) const;
  // Starts the fetch of the bucket a lookup of the name reads first.
  void Prefetch(const QString& name) const;
  int Count() const { return count; }

private:
  struct cBucket {
    uint32_t hash;
    const cXmlReadElement* record;  // null for a free bucket
  };
  // The parts of a record after its entry.
  static const uint32_t* HashesOf(const cXmlReadElement& record);
  static const QChar* NameOf(const cXmlReadElement& record);
  static oContact* const* ContactsOf(const cXmlReadElement& record);
  static size_t RecordSize(size_t contactCount, size_t nameSize);
  void* TakeRecordRoom(size_t size);
  void Grow();

  static constexpr size_t BlockSize = 64 * 1024;
  uint32_t seed;
  // A power of two, at most three quarters of them taken.
  std::vector<cBucket> buckets;
  std::vector<std::unique_ptr<uint64_t[]>> blocks;
  size_t blockUsed = BlockSize;  // bytes taken of the last block
  int count = 0;
};

struct cXmlFileVersion {
  uint8_t major = 0;
  uint8_t minor = 0;
  uint8_t patch = 0;
};

// Distinct warning texts a reading context keeps.
constexpr int MaxXmlWarnings = 100;

// The reader of one file or text: the stream reader itself plus the file version, the
// warnings found so far and the name tables. Raising an error on it stops reading.
//
// A context made over a quick scan (see xmlquickscan.h) reads with it as long as the file
// is of the plain kind it takes and loads without a remark: at the first thing it does
// not take, and at the first warning or error, it gives up, and the caller reads the
// file again with a context of the stream reader, whose answers then stand.
class cXmlReadContext : private QXmlStreamReader {
public:
  explicit cXmlReadContext(const QString& text);
  explicit cXmlReadContext(const QByteArray& data);
  // Reads the device in pieces as it goes, decoding as the file's declaration says.
  explicit cXmlReadContext(QIODevice* device);
  explicit cXmlReadContext(std::unique_ptr<cXmlQuickScan> scan);
  ~cXmlReadContext();
  cXmlReadContext(const cXmlReadContext&) = delete;
  cXmlReadContext& operator=(const cXmlReadContext&) = delete;

  // Whether a quick scan gave up: nothing read from this context is then to be used, and
  // no report is to be made of it.
  bool GaveUp() const;
  // Whether the loads of the program may read with a quick scan (on by default); the
  // tests read each file both ways.
  static void SetQuickScanning(bool on);
  static bool QuickScanning();
  // Whether an attribute value read so far may hold a control character: false only
  // where a quick scan read every value and decoded none.
  bool MayHaveReadControlCharacters() const;

  // The stream reader's calls the element readers use, answered by the quick scan when
  // it reads.
  using QXmlStreamReader::TokenType;
  TokenType readNext();
  TokenType tokenType() const;
  bool atEnd() const;
  bool hasError() const;
  bool isStartElement() const { return tokenType() == StartElement; }
  bool isEndElement() const { return tokenType() == EndElement; }
  QStringRef name() const;
  QStringRef text() const;
  QXmlStreamAttributes attributes() const;
  void skipCurrentElement();
  bool readNextStartElement();
  qint64 lineNumber() const;
  using QXmlStreamReader::columnNumber;
  using QXmlStreamReader::errorString;

  cXmlFileVersion GetFileVersion() const { return version; }
  // The warnings in the order first met. A text that came more than once is listed
  // once with " (N times)"; past MaxXmlWarnings distinct texts the rest are only
  // counted, in a last line "... and N more".
  QStringList GetWarnings() const;
  QHash<QString, oAny*>& GetNameTable(eXmlNameTable table) { return nameTables[table]; }
  // The elements of the board read so far, by name, each with its contacts.
  const cXmlReadElement* FindElement(const QString& name) const { return elements.Find(name); }
  // Starts fetching what a lookup of the element's name reads first.
  void PrefetchElement(const QString& name) const { elements.Prefetch(name); }
  // A name not taken yet; the contacts in the order of the placed package's lists.
  void AddElement(const QString& name, oElement* element, const std::vector<oAny*>& contacts, uint64_t stamp);
  // The first contact of that name listed with the element, or null.
  oContact* FindElementContact(const cXmlReadElement& element, const QString& name) const
  {
    return elements.FindContact(element, name);
  }
  cXmlNameIndex& GetSignalNames() { return signalNames; }
  // Lets go of the tables of a board's elements and signals, which serve only the
  // references inside the board.
  void ReleaseBoardTables();
  // The parts read so far that no gate instance places yet, with the line of their
  // element: the part reader enters them, the instance reader takes them out.
  void AddUnplacedPart(oAny* part, qint64 line) { unplacedParts.insert(part, line); }
  void RemoveUnplacedPart(oAny* part) { unplacedParts.remove(part); }
  // In the order of their lines.
  QVector<QPair<qint64, oAny*>> GetUnplacedParts() const;
  // The tables of objects already read, kept under the object: the pads of each
  // package and the pins of each symbol, which the devices read later look names up in.
  QHash<QString, oAny*> GetObjectNameTable(eXmlNameTable table, const oAny* object) const
  {
    return objectNameTables[table].value(object);
  }
  void SetObjectNameTable(eXmlNameTable table, const oAny* object, const QHash<QString, oAny*>& names)
  {
    objectNameTables[table].insert(object, names);
  }
  void ClearObjectNameTables(eXmlNameTable table) { objectNameTables[table].clear(); }
  // The names of the variant entries read for the part being read; the part reader
  // empties it for each part.
  QSet<QString>& GetVariantNamesOfPart() { return variantNamesOfPart; }
  // The objects of a kind under one owner by name, the parts of a schematic or module
  // and the nets of a sheet, for the checks and references of what is read after them;
  // `filled` tells whether the owner's list was taken in already.
  QHash<QString, oAny*>& GetOwnedNames(eXmlNameTable table, const oAny* owner, bool*& filled)
  {
    tOwnedNames& names = ownedNames[table][owner];
    filled = &names.filled;
    return names.names;
  }
  // The gates placed so far by part and gate, in the owners whose instances were taken
  // in once (`filled`, as above).
  QSet<QPair<const oAny*, const oAny*>>& GetPlacedGates(const oAny* owner, bool*& filled)
  {
    filled = &placedGatesFilled[owner];
    return placedGates;
  }

  // Fatal errors: reading stops at the first one.
  void RaiseXmlError(const QString& text);
  void ReportXmlInvalidAttribute(const QString& attribute);
  void ReportXmlRedefinition(const QString& name);
  void ReportXmlUndefinedReference(const QString& attribute, const QString& name);

  // Warnings: reading goes on. With the line flag the text gets a "line N: " prefix,
  // N being the given line or, for 0, the line the reader stands on.
  void AddXmlWarning(const QString& text, bool withLine = true, qint64 line = 0);
  void ReportXmlInvalidValue(const QString& attribute, const QString& value);
  void WarnXmlMissingAttribute(const QString& attribute);
  void WarnXmlUnknownAttribute(const QString& attribute);
  void WarnXmlIgnoredRedefinition(const QString& what);
  void WarnXmlUndefinedReference(const QString& attribute, const QString& name);
  void WarnXmlIgnoredAttribute(const QString& attribute);
  // For elements that take no attributes: every attribute present is unknown.
  void ReportXmlUnknownAttributes();

  // The loop over the children of the current element: false at the end of the input
  // and at the end tag of the current element.
  bool ReadNextXmlChild();
  void SkipUnexpectedXmlElement(bool warn);
  // Skips the rest of the current element; only the first child gets a warning.
  void SkipXmlElement();
  QString ReadXmlElementText();
  // The rest of the current element as XML text, for the elements that a reader keeps
  // unread: the children as they stand (an element without content as "<tag/>") and,
  // with the outer flag, the element's own tags with its attributes around them.
  QString ReadXmlElementRaw(bool outer);

  // Takes the version attribute of the root element; false after a fatal error.
  bool CheckXmlFileVersion(const QString& text);

  // The text shown after reading: the warnings, then the error with its position.
  QString GetXmlReadReport() const;

  // The name of a tag or an attribute as a text. A file uses few names, each on
  // thousands of elements: each is made once and shared after.
  QString XmlNameText(const QStringRef& name);

private:
  QString CurrentTag() const { return name().toString(); }
  // Gives up the quick scan, which the caller's reading then stops at.
  void GiveUpScan();

  std::unique_ptr<cXmlQuickScan> scan;

  cXmlFileVersion version;
  // A damaged or hostile file can hold millions of warnings: the texts kept are
  // bounded, however many come.
  QStringList warnings;
  QVector<qint64> warningCounts;
  QHash<QString, int> warningIndex;
  qint64 moreWarnings = 0;
  QHash<QString, oAny*> nameTables[xntCount];
  // In blocks that never move: a board's table grows to many thousands of entries, and
  // a single array would be copied whole at each growth and left up to half unused,
  // megabytes held only while the file is read.
  cXmlElementTable elements;
  cXmlNameIndex signalNames;
  QHash<oAny*, qint64> unplacedParts;
  QHash<const oAny*, QHash<QString, oAny*>> objectNameTables[xntCount];
  QSet<QString> variantNamesOfPart;
  struct tOwnedNames {
    QHash<QString, oAny*> names;
    bool filled = false;
  };
  QHash<const oAny*, tOwnedNames> ownedNames[xntCount];
  QSet<QPair<const oAny*, const oAny*>> placedGates;
  QHash<const oAny*, bool> placedGatesFilled;
  // The names met so far, open-addressed by hash: two names a file uses by turns (the
  // "y1" and "width" of every wire) would otherwise evict each other and be made anew
  // at each element.
  static constexpr int NameSlots = 256;
  static constexpr int NameProbes = 8;
  QString attributeNames[NameSlots];
  // The buffer each attribute value of a walk is copied into: one allocation serves a
  // whole file unless a taker keeps a value, which then owns the text it shares.
  QString attributeValue;
  friend void ReadXmlAttributes(cXmlReadContext& reader, cXmlAttributeTaker take);
};

// The readers of the child elements of one kind of element, by tag. The model classes
// that a container holds arrive one by one, each registering its own reader.
using cXmlChildReader = std::function<void(cXmlReadContext& reader, oAny* owner)>;
class cXmlChildReaders {
public:
  // An empty reader removes the tag's reader; the previous one is returned.
  cXmlChildReader Register(const QString& tag, cXmlChildReader reader);
  bool Has(const QString& tag) const { return readers.contains(tag); }
  // Hands the current element to the reader of its tag. A tag without a reader
  // refuses the file: reading it without its content and saving it again would lose
  // that content.
  void Read(cXmlReadContext& reader, oAny* owner) const;

private:
  QHash<QString, cXmlChildReader> readers;
};

// The children of an element that takes no attributes and holds elements of one tag;
// an element of another tag is skipped with a warning.
void ReadXmlListElement(cXmlReadContext& reader, const QString& childTag, const std::function<void()>& readChild);

// The callback of an attribute walk, referred to for the time of the walk. The walk runs
// for every element of a file, and a function object made of a lambda with more than two
// captures would be allocated for each.
class cXmlAttributeTaker {
public:
  template <class Take, class = std::enable_if_t<!std::is_same<std::decay_t<Take>, cXmlAttributeTaker>::value>>
  cXmlAttributeTaker(Take&& take)
    : object(const_cast<void*>(static_cast<const void*>(&take))),
      call([](void* object, const QString& name, const QString& value, bool& valid) {
        return bool((*static_cast<std::remove_reference_t<Take>*>(object))(name, value, valid));
      })
  {
  }
  bool operator()(const QString& name, const QString& value, bool& valid) const
  {
    return call(object, name, value, valid);
  }

private:
  void* object;
  bool (*call)(void* object, const QString& name, const QString& value, bool& valid);
};

// Whether a tag or attribute name of the file is the given word of the format. The
// readers ask it for nearly every attribute of a file, several times: inline, a name of
// another length costs one comparison and no call.
inline bool IsXmlNameText(const QChar* text, int size, const char* word, int length)
{
  if (size != length)
    return false;
  for (int i = 0; i < length; ++i)
    if (text[i].unicode() != static_cast<unsigned char>(word[i]))
      return false;
  return true;
}
template <size_t N>
inline bool IsXmlName(const QString& name, const char (&word)[N])
{
  return IsXmlNameText(name.constData(), name.size(), word, int(N - 1));
}
template <size_t N>
inline bool IsXmlName(const QStringRef& name, const char (&word)[N])
{
  return IsXmlNameText(name.unicode(), name.size(), word, int(N - 1));
}

// Walks the attributes of the current element from the last to the first. The callback
// takes one attribute: it answers false for a name it does not know, which gets a warning,
// and clears the valid flag for a value it rejects, which is reported. A fatal error
// raised while taking an attribute ends the walk.
void ReadXmlAttributes(cXmlReadContext& reader, cXmlAttributeTaker take);

// Attribute value parsers. Each answers whether the value is valid; callers report an
// invalid one with ReportXmlInvalidValue.
//
// The four basic readers write their result even for a value they refuse: false for a
// word other than "yes", 0 for a text that is no decimal integer, and for a length the
// rounded value (-2147483648 beyond 32 bits, 0 for no number). A caller whose field
// must keep its default reads into a scratch value. Each also takes the reference into
// the stream reader's text that the attribute list hands out.
bool ParseXmlBool(const QString& value, bool& result);
bool ParseXmlBool(const QStringRef& value, bool& result);
bool ParseXmlInt(const QString& value, int& result);
bool ParseXmlInt(const QStringRef& value, int& result);
// The same, but the field changes only when the value is valid: an object keeps the
// default of an attribute whose value is refused.
bool ParseXmlBoolKeeping(const QString& value, bool& field);
bool ParseXmlIntKeeping(const QString& value, int& field);
// Copies the value into the target, keeping the target's block when it has it alone.
void AssignXmlRef(QString& target, const QStringRef& value);
// The value as an object keeps it: the reading buffers grow their blocks ahead of the
// text, and a value kept by sharing one would hold that room for the object's life, so a
// value in a larger block is copied into one of its own size.
QString KeptXmlText(const QString& value);
// A copy of the value; always true.
bool XmlRefToString(const QStringRef& value, QString& result);
bool XmlRefToString(const QString& value, QString& result);
// Stores the number also when it is not valid (0 then); only finite numbers are valid.
bool ParseXmlReal(const QString& value, double& result);
// Lengths in millimetres into internal units. The rounded value is stored even when it
// is out of range; a text that is no finite number, or one beyond 32 bits, leaves the
// result as it was.
bool ParseXmlCoordinate(const QString& value, int& result);
// Valid from 0 to the maximum, both included.
bool ParseXmlDistance(const QString& value, int& result, int maximum);
bool ParseXmlDistance(const QStringRef& value, int& result, int maximum);
// The same, but the result changes only when the value is valid: object sizes keep
// their defaults rather than take an out-of-range length.
bool ParseXmlSize(const QString& value, int& result, int maximum);
// A coordinate that changes the result only when it is valid: an object placed beyond
// the drawing area keeps its default position.
bool ParseXmlPosition(const QString& value, int& result);
bool ParseXmlRadius(const QString& value, int& result);
// A keyword of a table ended by a null pointer, compared exactly; the result is its index.
bool ParseXmlEnum(const QString& value, const char* const table[], int& result);
// An object name, upper-cased in a to z, checked in the given name check mode.
bool ParseXmlName(const QString& value, QString& result, int mode);
// The same for the name of an object the load renames when its name holds a control
// character (elements, signals, parts, nets, library objects and the others the load
// lists), and for the references to it: the control characters are kept, and the rest
// is checked.
bool ParseXmlObjectName(const QString& value, QString& result, int mode);
bool ParseXmlString(const QString& value, QString& result);
// A layer number above 0 that the object may lie on in its drawing.
bool ParseXmlLayerOf(const oAny* object, const QString& value, int& layer);
bool AssignXmlText(const QString& text, QString& result);

// The end of reading an object that must lie on a layer: without one it is refused
// with an error and deleted; otherwise it joins the named groups once the file is read
// and goes to the end of the owner's list.
void InsertXmlLayerObject(cXmlReadContext& reader, oAny* owner, oAny* object, const QString& groupRefs);

// Newer file features that the writers leave out (all of them for an old-format file).
enum eXmlOmit {
  xoPackageUrns,
  xoSymbolUrns,
  xoOnlineLibraryIds,
  xoPackages3d,
  xoPersistentGroups,
  xoMcadSync,
  xoMcadTeamSpace,
  xoKeepOldVectorFont,
  xoLabelAlign,
  xoSplines,
  xoSpice,
  xoQueryFilters,
  xoLocked,
  xoCount
};

// Newer file features the writers wrote; the compatibility notes are made from them.
enum eXmlUsed {
  xuUrns,
  xuOnlineLibraryIds,
  xuPackages3d,
  xuPersistentGroups,
  xuOverridden3dPackages,
  xuMcadSync,
  xuMcadTeamSpace,
  xuSpice,
  xuQueryFilters,
  xuLocked,
  xuLabelAlign,
  xuMultiLineText,
  xuCount
};

// The stream every object writes its XML into.
class cXmlWriter : public QTextStream {
public:
  cXmlWriter(FILE* file, bool selectionOnly = false);
  cXmlWriter(QIODevice* device, bool selectionOnly = false);
  cXmlWriter(QString* text, bool selectionOnly = false);
  ~cXmlWriter() override;
  cXmlWriter(const cXmlWriter&) = delete;
  cXmlWriter& operator=(const cXmlWriter&) = delete;

  void Reset();

  bool IsSelectionOnly() const { return selectionOnly; }

  void SetOmit(eXmlOmit feature, bool omit = true) { omits[feature] = omit; }
  void SetOmitAll(bool omit = true);
  bool Omits(eXmlOmit feature) const { return omits[feature] != 0; }

  void SetUsed(eXmlUsed feature) { used[feature] = 1; }
  bool WasUsed(eXmlUsed feature) const { return used[feature] != 0; }

  void SetLibraryAlias(const QString& library, const QString& urn, const QString& writtenName);
  bool IsLibraryAliasTaken(const QString& writtenName) const;
  QString GetLibraryAlias(const QString& library, const QString& urn) const;

  // A value a formatter could not write makes the whole write fail: the stream's status
  // turns to WriteFailed, which the save checks before it replaces the file.
  void SetFormatError(const QString& text);
  const QString& GetFormatError() const { return formatError; }

  // The writer the formatters report to: the innermost one alive.
  static cXmlWriter* Current() { return current; }

  // While a record is set, every length attribute written is also noted there with its
  // name, in the order written.
  using tCoordinateRecord = std::vector<std::pair<const char*, int>>;
  void RecordCoordinates(tCoordinateRecord* record) { coordinates = record; }
  void NoteCoordinate(const char* name, int coordinate)
  {
    if (coordinates)
      coordinates->emplace_back(name, coordinate);
  }

private:
  void Register();

  bool selectionOnly;
  uint8_t omits[xoCount];
  uint8_t used[xuCount];
  QMap<QPair<QString, QString>, QString> libraryAliases;
  QString formatError;
  tCoordinateRecord* coordinates = nullptr;
  cXmlWriter* previous = nullptr;
  static cXmlWriter* current;
};

// The exact decimal text of a coordinate in millimetres: 320000 gives 1, 1 gives
// 0.000003125. It always reads back to the same value.
QString FormatXmlCoordinate(int value);
QString FormatXmlReal(double value);
QString FormatXmlRealPrecision(double value, int decimals);

// Attribute formatters: each returns " name=\"value\"", or an empty text when the value
// equals the default.
QString m2s(const char* name, int coordinate);
QString XmlCoordinateAttributeDefault(const char* name, int coordinate, int defaultValue);
QString XmlIntAttribute(const char* name, int value);
QString XmlIntAttributeDefault(const char* name, int value, int defaultValue);
// A default of -1 means the attribute is always written.
QString XmlBoolAttribute(const char* name, int value, int defaultValue);
// The table ends with a null entry; an index outside it writes nothing.
QString XmlEnumAttributeFromTable(const char* name, int index, const char* const table[],
                                  int defaultIndex);
QString XmlRealAttribute(const char* name, double value);
QString XmlRealAttributePrecision(const char* name, double value, int decimals);
QString XmlRealAttributeDefault(const char* name, double value, double defaultValue);
// Left out for R0. The text is the shortest that reads back as the same word: R90,
// MR180, SR45.5 as the rotation's usual text, and more decimals only where those would
// read back as a neighbouring angle.
QString XmlRotationAttribute(const char* name, cRotation rotation);
// A null default: always written; an empty default: left out when the text is empty.
QString XmlStringAttribute(const char* name, const QString& text,
                           const QString& defaultText = QString());
// The names of the object's persistent groups joined by the separator's first
// character; left out when the object is in no group.
QString XmlGroupRefsAttribute(const char* name, const QString& separator, const oAny* object);

// True when the writer writes the selection only and the object is not part of it.
// Placed objects (elements, part and module instances) do not count their inner
// selection marks.
bool XmlWriterSkipsObject(const cXmlWriter& writer, const oAny* object, bool placed);

class cObjectList;
// "<tag>", the element of every object of the list, "</tag>", each on its own lines.
void WriteXmlObjectList(cXmlWriter& writer, const char* tag, const cObjectList& list);

// Text made safe for an attribute value or for element content. Control characters
// XML cannot hold are dropped with a note on standard error.
QString XmlEscapeAttribute(const QString& text);
QString XmlEscapeText(const QString& text);
QString XmlUnescapeText(const QString& text);
