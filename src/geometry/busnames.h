// Bus names: "SYNONYM:D[0..7],A,B". Parsing with the first error and its
// column, expansion into net names, membership, conflicts and normalised texts.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

class oDrawing;

// Highest index a bus member may carry (512 indexes, 0 to 511).
constexpr int kMaxBusIndex = 511;

class cBusMember {
public:
  cBusMember(const QString& name, int low = -1, int high = -1) : name(name), low(low), high(high) {}

  const QString& GetName() const { return name; }
  void SetName(const QString& newName) { name = newName; }
  int GetLow() const { return low; }
  int GetHigh() const { return high; }
  bool HasIndex() const { return low >= 0; }
  // "D", "D[3]" or "D[0..7]".
  QString GetText() const;
  // The nets the member carries: D[0..2] gives D0, D1, D2.
  QStringList GetNetNames() const;
  // Same name and this member's range includes the other's; a plain member covers
  // only a plain member of the same name.
  bool Covers(const cBusMember& other) const;

private:
  QString name;
  int low;
  int high;
};

class cBusName {
public:
  explicit cBusName(const QString& text);
  cBusName(const cBusName&) = delete;
  cBusName& operator=(const cBusName&) = delete;

  // Parses the text once; on failure the error text and column are set and the
  // members read before the error stay.
  bool Parse();

  const QString& GetText() const { return text; }
  const QString& GetSynonym() const { return synonym; }
  const QString& GetErrorText() const { return errorText; }
  int GetErrorPosition() const { return errorPosition; }
  const std::vector<std::unique_ptr<cBusMember>>& GetMembers() const { return members; }
  bool HasSeveralMembers() const { return members.size() > 1; }

  bool HasNet(const QString& netName) const;
  static bool ContainsNet(const QString& netName, const QString& busText);
  bool ContainsAll(const QString& busText) const;
  static bool IsContainedIn(const QString& innerText, const QString& busText);
  static bool IsNested(const QString& textA, const QString& textB);
  bool HasSameNets(const cBusName& other) const;
  // Same non-empty synonym for different nets. A text that does not parse is shown
  // as an error with a caret under the offending character.
  static bool Conflicts(const QString& textA, const QString& textB);
  static bool ConflictsWithAny(const QString& text, const QStringList& others);

  // The member texts, a member whose text is oldMemberText renamed to newName, plus
  // extraText, without repeats, in natural order, after the synonym. Each argument may
  // be a null string.
  QString ComposeText(const QString& oldMemberText, const QString& newName, const QString& extraText);
  // The member texts with the net oldNet taken out of the member that carries it (a
  // range around it stays as the ranges or single nets left over) and newNet added,
  // without repeats, in natural order, after the synonym. A net the bus does not carry
  // leaves the texts as they are.
  QString RenameNet(const QString& oldNet, const QString& newNet) const;
  QStringList GetMemberTexts() const;
  QStringList GetRangedMemberNames() const;
  // Folds runs of consecutively numbered nets into ranges, for the bases that the
  // reference bus carries as ranged members.
  QString CompactText(const cBusName& reference) const;
  // Every net name of the bus, in member order.
  QStringList GetAllNetNames() const;
  // Width of the widest net name as a new text of the drawing would be laid out with
  // its current text parameters; only names in filter count when filter is not empty.
  // 0 when no name counts.
  int32_t GetMaxLabelWidth(oDrawing& drawing, const QStringList& filter) const;

  // The "<pre>text\n   ^</pre><br>error" rich text that shows where a parse failed;
  // the texts are escaped, since a bus name may hold "<" or "&".
  QString FormatParseError() const;

private:
  bool Fail(int column, const QString& message);
  bool ParseMember(const QString& part, int start);
  bool ParseRange(const QString& name, const QString& rest, int start);
  bool ParseIndex(const QString& digits, int column, int& value);

  QString text;
  QString synonym;
  std::vector<std::unique_ptr<cBusMember>> members;
  int errorPosition = 0;
  QString errorText;
};

// Natural order of bus member texts: numeric collation of the default locale that
// ignores punctuation, so D2 comes before D10.
QStringList SortNatural(const QStringList& texts);
