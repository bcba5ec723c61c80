/*
 * Runs the library search behind FindMatches: typed words become case-insensitive regular
 * expressions, the records of each visited library are tested against them, and hits become rows
 * of a tree. A description search may leave one word for the object's name to supply, and that
 * word's 1-based position travels from FindUnmatchedWord through WordToMatch to NameMatches. One
 * tMatchRun per library holds that library's row, so a library without hits adds none.
 * RestrictToLibrary narrows the next search to a single entry; FindMatches clears the restriction
 * when it ends, so it has to be set again before each narrowed search.
 */
#include "library/lbrtocmatch.h"

#include "library/devicetreeview.h"
#include "library/lbrtoc.h"
#include "library/u_lbr.h"
#include "urns.h"

#include <QBrush>
#include <QStringList>
#include <QTreeWidget>

namespace {

// Has to be passed at every compile: MatchesWhole and ContainsWord rebuild an expression from its
// pattern text, which does not carry the options.
const QRegularExpression::PatternOptions Options = QRegularExpression::CaseInsensitiveOption;

QRegularExpression Compile(const QString& pattern)
{
  return QRegularExpression(pattern, Options);
}

bool MatchesWhole(const QRegularExpression& expression, const QString& text)
{
  // No blanks are put around the text here, unlike in ContainsPattern: the anchors alone demand
  // the whole text, so VAL does not match an attribute named VALUE.
  return QRegularExpression(QRegularExpression::anchoredPattern(expression.pattern()), Options).match(text).hasMatch();
}

// Compared as text in AttributesMatch and not run as an expression there.
const QString OrMarker = QStringLiteral("|");

// What one run of the matcher was asked for besides the words.
struct tMatchFlags {
  bool pads;
  bool smds;
  bool description;
  bool exact;
  bool grey;
  QString filter3d;
};

} // namespace

// LM?17* becomes LM\S17\S*, and 1.5 becomes 1\.5. Since wildcards expand to \S, a match cannot run
// over a blank into the next word of a description.
QString SearchWordPattern(const QString& word)
{
  static const QString special = QStringLiteral(".^$[](){}+\\");
  QString pattern;
  pattern.reserve(word.size() * 2);
  for (const QChar c : word) {
    if (c == QLatin1Char('?'))
      pattern += QStringLiteral("\\S");
    else if (c == QLatin1Char('*'))
      pattern += QStringLiteral("\\S*");
    else {
      if (special.contains(c))
        pattern += QLatin1Char('\\');
      pattern += c;
    }
  }
  return pattern;
}

tSearchPatterns CompileSearchPatterns(const QString& words, const QString& attributeWords, bool withinNames)
{
  tSearchPatterns patterns;
  for (const QString& word : words.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    const QString pattern = SearchWordPattern(word);
    const bool wildcards = word.contains(QLatin1Char('*')) || word.contains(QLatin1Char('?'));
    // The blanks in the whole-name form are the ones ContainsPattern puts around the text. With
    // withinNames, 0805 finds R0805 because the pattern stays unanchored; 0805* still needs a name
    // that starts with 0805.
    if (withinNames && !wildcards)
      patterns.names << Compile(pattern);
    else
      patterns.names << Compile(QStringLiteral("^ ") + pattern + QStringLiteral(" $"));
    // A non-word character is needed on both sides: 0805 is found in "chip (0805)" but not in
    // "R0805".
    patterns.descriptions << Compile(QStringLiteral("\\W") + pattern + QStringLiteral("\\W"));
  }
  for (const QString& word : attributeWords.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    const QString pattern = SearchWordPattern(word);
    // The equals sign is not escaped by SearchWordPattern, so the finished pattern can be split at
    // the first one. A=B=C gives the name A and the value B=C; TOL= leaves the value empty.
    const int equals = pattern.indexOf(QLatin1Char('='));
    if (equals < 0) {
      patterns.attributes << Compile(OrMarker) << Compile(pattern);
    } else {
      patterns.attributes << Compile(pattern.left(equals)) << Compile(pattern.mid(equals + 1));
    }
  }
  return patterns;
}

int FindUnmatchedWord(const QString& text, const QList<QRegularExpression>& expressions)
{
  int unmatched = -1;
  // With three words of which only the second is missing, i is 1 at the miss and the answer is 2.
  // A second miss ends the loop with 0, since a name can make up for one word only.
  for (int i = expressions.size() - 1; i >= 0; --i) {
    if (ContainsPattern(text, expressions.at(i)))
      continue;
    if (unmatched > 0)
      return 0;
    unmatched = i + 1;
  }
  return unmatched;
}

bool ContainsPattern(const QString& text, const QRegularExpression& expression)
{
  return expression.match(QLatin1Char(' ') + text + QLatin1Char(' ')).hasMatch();
}

bool ContainsWord(const QString& text, const QRegularExpression& value)
{
  // 10k is found in "10k 1%" but not in "110k". The underscore is a word character, so it does not
  // end a word.
  return ContainsPattern(text, Compile(QStringLiteral("\\W") + value.pattern() + QStringLiteral("\\W")));
}

// The attributes are searched afresh for each pair, so one attribute may meet several pairs. A
// device without attributes fails as soon as there is one pair, even one with both halves empty.
bool AttributesMatch(const QHash<QString, QString>& attributes, const QList<QRegularExpression>& pairs)
{
  for (int i = 0; i + 1 < pairs.size(); i += 2) {
    const QRegularExpression& name = pairs.at(i);
    const QRegularExpression& value = pairs.at(i + 1);
    const bool either = name.pattern() == OrMarker;
    bool met = false;
    for (auto attribute = attributes.cbegin(); !met && attribute != attributes.cend(); ++attribute) {
      if (either)
        met = MatchesWhole(value, attribute.key()) || ContainsWord(attribute.value(), value);
      else
        met = (name.pattern().isEmpty() || MatchesWhole(name, attribute.key())) &&
              (value.pattern().isEmpty() || ContainsWord(attribute.value(), value));
    }
    if (!met)
      return false;
  }
  return true;
}

bool DeviceHasPads(const tTocDevice& device)
{
  return device.package && device.package->hasPads;
}

bool DeviceHasSmds(const tTocDevice& device)
{
  return device.package && device.package->hasSmds;
}

bool Package3dMatchesFilter(const QString& filter, const QString& name, const QString& urn)
{
  if (IsUrn(filter))
    return UrnsMatch(filter, urn, true);
  return filter.compare(name, Qt::CaseInsensitive) == 0;
}

// ---------------------------------------------------------------------------------
// The matcher

namespace {

// Which word the names must match: -1 none (the description holds them all), 0 the
// object is out, else the 1-based word.
int WordToMatch(const QString& description, const tSearchPatterns& patterns, int words, bool byDescription)
{
  // For the words "SMD 0805" and the description "SMD resistor" the answer is 2, so the name has
  // to match 0805. No words at all give -1, which lets every object through.
  if (byDescription)
    return FindUnmatchedWord(description, patterns.descriptions);
  return words == 1 ? 1 : 0;
}

bool NameMatches(const QString& name, const tSearchPatterns& patterns, int word)
{
  return word == -1 || (word > 0 && word <= patterns.names.size() && ContainsPattern(name, patterns.names.at(word - 1)));
}

// A run of the matcher over one tree: the library row of the entry being visited,
// made on its first match.
struct tMatchRun {
  QTreeWidget* tree;
  cLbrTocLibrary* library = nullptr;
  QTreeWidgetItem* libraryRow = nullptr;

  QTreeWidgetItem* LibraryRow()
  {
    // Made on demand, so callers ask for it only once an object has passed all tests; asking
    // earlier would show libraries without hits.
    if (!libraryRow)
      libraryRow = new cDeviceListItemLibrary(tree, library);
    return libraryRow;
  }
};

int MatchDevices(tMatchRun& run, const QString& words, const tSearchPatterns& patterns, int wordCount,
                 const tMatchFlags& flags)
{
  int count = 0;
  for (tTocDeviceSet* set : run.library->deviceSets) {
    int word = -1;
    if (flags.exact) {
      // Compared with the unsplit words and with case, so a set name holding blanks can be found.
      // The word stays -1, and the patterns are empty in this mode, so attribute words play no
      // part.
      if (set->name != words)
        continue;
    } else {
      // Without descriptions a name has only one word to match, so two or more words find nothing.
      if (!flags.description && wordCount > 1)
        continue;
      word = WordToMatch(set->description, patterns, wordCount, flags.description);
      if (word == 0 && flags.description)
        continue;
      // No words to match by name: a device can then get in through its attributes only.
      if (!flags.description && wordCount == 0)
        word = 0;
    }
    QTreeWidgetItem* setRow = nullptr;
    // Counts all records of the set, not the matching ones: a set of three with one hit still gets
    // its own row. One device listed in two technologies counts as two.
    const bool several = set->devices.size() > 1;
    for (tTocDevice* device : set->devices) {
      // A package with both pads and smds needs both flags; a device without a package passes
      // either way.
      if ((!flags.pads && DeviceHasPads(*device)) || (!flags.smds && DeviceHasSmds(*device)))
        continue;
      const bool named = flags.exact || NameMatches(device->fullName, patterns, word);
      if (!patterns.attributes.isEmpty()) {
        // With both kinds of words given, name and attributes must both fit. With attribute words
        // alone, the failed name test is ignored.
        if (!named && wordCount > 0)
          continue;
        if (!AttributesMatch(device->attributes, patterns.attributes))
          continue;
      } else if (!named) {
        continue;
      }
      QList<tTocPackage3d*> packages3d;
      for (tTocPackage3d* package3d : device->packages3d)
        if (flags.filter3d.isEmpty() || Package3dMatchesFilter(flags.filter3d, package3d->name, package3d->urn))
          packages3d << package3d;
      if (!flags.filter3d.isEmpty() && packages3d.isEmpty())
        continue;
      QTreeWidgetItem* parent = run.LibraryRow();
      if (several) {
        if (!setRow)
          setRow = new cDeviceListItem(parent, set);
        parent = setRow;
      }
      count += AddDeviceRows(parent, several ? nullptr : set, device, packages3d, flags.grey);
    }
  }
  // Reads the field rather than calling LibraryRow(), which would create a row for a library
  // without hits.
  if (run.libraryRow)
    run.libraryRow->setExpanded(true);
  return count;
}

// Packages and symbols: the description word rule, then the name.
bool ObjectMatches(const QString& name, const QString& description, const QString& words,
                   const tSearchPatterns& patterns, int wordCount, const tMatchFlags& flags)
{
  if (flags.exact)
    return name == words;
  // An empty search lists nothing here, whereas with descriptions on it lists every object.
  if (!flags.description && wordCount != 1)
    return false;
  const int word = WordToMatch(description, patterns, wordCount, flags.description);
  return word != 0 && (word < 0 || NameMatches(name, patterns, word));
}

int MatchPackages(tMatchRun& run, const QString& words, const tSearchPatterns& patterns, int wordCount,
                  const tMatchFlags& flags)
{
  int count = 0;
  for (tTocPackage* package : run.library->packages) {
    if (!ObjectMatches(package->name, package->description, words, patterns, wordCount, flags))
      continue;
    if ((!flags.pads && package->hasPads) || (!flags.smds && package->hasSmds))
      continue;
    // A 3D package is reached through the devices that use this package. Several devices or
    // technologies can share one, hence the duplicate check.
    QList<tTocPackage3d*> collected;
    for (const tTocDeviceSet* set : run.library->deviceSets)
      for (const tTocDevice* device : set->devices) {
        if (device->package != package)
          continue;
        for (tTocPackage3d* package3d : device->packages3d)
          if (!collected.contains(package3d) &&
              (flags.filter3d.isEmpty() || Package3dMatchesFilter(flags.filter3d, package3d->name, package3d->urn)))
            collected << package3d;
      }
    if (!flags.filter3d.isEmpty() && collected.isEmpty())
      continue;
    QTreeWidgetItem* libraryRow = run.LibraryRow();
    libraryRow->setExpanded(true);
    count += AddPackageRows(libraryRow, package, collected);
  }
  return count;
}

int MatchSymbols(tMatchRun& run, const QString& words, const tSearchPatterns& patterns, int wordCount,
                 const tMatchFlags& flags)
{
  // The pad, smd and 3D-package filters are not consulted for symbols.
  int count = 0;
  for (tTocSymbol* symbol : run.library->symbols) {
    if (!ObjectMatches(symbol->name, symbol->description, words, patterns, wordCount, flags))
      continue;
    QTreeWidgetItem* libraryRow = run.LibraryRow();
    libraryRow->setExpanded(true);
    new cDeviceListItemSymbol(libraryRow, symbol);
    ++count;
  }
  return count;
}

// The 3D packages that serve a package, by their names and descriptions; rows as the
// 3D-package mode of the full tree lays them out.
int MatchPackages3d(tMatchRun& run, const QString& words, const tSearchPatterns& patterns, int wordCount,
                    const tMatchFlags& flags)
{
  int count = 0;
  for (tTocPackage3d* package3d : run.library->packages3d) {
    // A 3D package linked to no package of the library is left out, whatever its name.
    if (package3d->packages.isEmpty() ||
        !ObjectMatches(package3d->name, package3d->description, words, patterns, wordCount, flags))
      continue;
    QTreeWidgetItem* libraryRow = run.LibraryRow();
    libraryRow->setExpanded(true);
    count += Add3dPackageRows(libraryRow, package3d);
  }
  return count;
}

} // namespace

int cLbrToc::FindMatches(const QString& words, const QString& attributes, bool pads, bool smds, bool description,
                         QTreeWidget* tree, bool devices, bool packages, bool exact, bool grey,
                         const QString& filter3d, bool packages3d, bool withinNames)
{
  // Must split as CompileSearchPatterns does, because the word positions index its lists.
  const int wordCount = words.split(QLatin1Char(' '), Qt::SkipEmptyParts).size();
  const tSearchPatterns patterns = exact ? tSearchPatterns() : CompileSearchPatterns(words, attributes, withinNames);
  const tMatchFlags flags{pads, smds, description, exact, grey, filter3d};
  // Sorting while rows are inserted would reorder the tree again and again; switching it back on
  // below sorts once. Rows already in the tree are kept, so clearing it is up to the caller.
  tree->setSortingEnabled(false);
  int count = 0;
  const QList<cLbrTocLibrary*> visited = restriction ? QList<cLbrTocLibrary*>{restriction} : libraries;
  for (cLbrTocLibrary* library : visited) {
    // A restriction is searched even when its library is out of use.
    if (!restriction && !library->inUse)
      continue;
    // Has to come before matching: a rescan drops the old records, and the rows are built from
    // record pointers.
    library->Refresh();
    tMatchRun run{tree, library};
    if (devices)
      count += MatchDevices(run, words, patterns, wordCount, flags);
    else if (packages)
      count += MatchPackages(run, words, patterns, wordCount, flags);
    else if (packages3d)
      count += MatchPackages3d(run, words, patterns, wordCount, flags);
    else
      count += MatchSymbols(run, words, patterns, wordCount, flags);
  }
  tree->setSortingEnabled(true);
  FitIconColumn(tree);
  restriction = nullptr;
  return count;
}

int cLbrToc::RestrictToLibrary(const QString& name, bool restrict)
{
  const QList<cLibraryUniqueIdentifier> locations = FindLibraries(name, false, true);
  cLibraryUniqueIdentifier chosen;
  const int picked = PickLibrary(locations, nullptr, QStringLiteral("Select Library"),
                                 QStringLiteral("There are multiple libraries named %1!\nPick one.").arg(name), chosen);
  if (picked != 1)
    return picked;
  cLbrTocLibrary* library = FindLibrary(chosen);
  // The choice may be a library file the table does not hold yet; it enters as one that is not
  // from a library directory.
  if (!library)
    library = Append(new cLbrTocLibrary(this, chosen, false));
  library->Refresh();
  // With restrict false the call still adds and scans the library, and leaves an earlier
  // restriction as it was.
  if (restrict)
    restriction = library;
  return 1;
}
