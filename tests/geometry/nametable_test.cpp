/*
 * Checks how names are generated, taken, released and rewritten, from a hash table and number
 * ranges to name tables and the process-wide tables. A cNameRange keeps the taken numbers of a
 * prefix as merged intervals, and a cNameTable answers a request with the wanted name, the lowest
 * free number or a free letter. Requests to one table build on each other, because a name handed
 * out is taken for the next request, so the order of steps in a case matters. Free functions add
 * and strip instance offsets, parent prefixes and ampersands.
 */
#include "geometry/nametable.h"

#include <gtest/gtest.h>

namespace {

using Intervals = std::vector<std::pair<int, int>>;

// A request to a name table: name (may be null), prefix (may be null), probe, and the
// expected answer (null when none).
struct NameRequest {
  QString name;
  QString prefix;
  // A probe asks whether the name is taken and does not take it: the answer is the name itself
  // when taken and null when free.
  bool probe;
  QString expected;
};

// Sends the requests to one table in order, so a later step sees the names that earlier steps
// took. The step number in the message tells which one failed.
void RunRequests(cNameTable& table, const std::vector<NameRequest>& requests, const char* label)
{
  for (size_t i = 0; i < requests.size(); ++i) {
    const NameRequest& r = requests[i];
    const QString got = table.MakeNextFreeName(r.name, r.prefix, r.probe);
    EXPECT_EQ(got, r.expected) << label << " step " << i;
    // QString treats null and empty as equal under ==, so the comparison above cannot tell "no
    // name" from an empty name.
    EXPECT_EQ(got.isNull(), r.expected.isNull()) << label << " step " << i;
  }
}

// As a prefix the two mean different things when the wanted name is taken: null gives up and
// answers null, while empty asks for a free number after the name's own letters, so a taken R5
// yields R1.
const QString kNull;
const QString kEmpty = QStringLiteral("");

} // namespace

TEST(HashTable, KeepsRingsOfCollidingItems)
{
  // With a single bucket each lookup has to walk the ring, and keys come out in the order of
  // insertion.
  cHashTable table(1); // every item in the one bucket
  auto* a = new cName(QStringLiteral("A"));
  auto* b = new cName(QStringLiteral("B"));
  auto* c = new cName(QStringLiteral("C"));
  EXPECT_EQ(table.Insert(a), a);
  EXPECT_EQ(table.Insert(b), b);
  EXPECT_EQ(table.Insert(c), c);
  // Insert returns the item that is in the table: the new one, or the one already there with the
  // same key. The duplicate can live on the stack because the table does not keep it.
  cName duplicate(QStringLiteral("B"));
  EXPECT_EQ(table.Insert(&duplicate), b); // the caller keeps its duplicate

  QStringList keys;
  table.CollectKeys(keys);
  EXPECT_EQ(keys, (QStringList{"A", "B", "C"}));

  // Removing the head is the delicate case: the bucket must point to B afterwards, or B and C
  // would be lost with A.
  table.Remove(a); // the head: its successor becomes the head
  keys.clear();
  table.CollectKeys(keys);
  EXPECT_EQ(keys, (QStringList{"B", "C"}));
  EXPECT_EQ(table.Find(cName(QStringLiteral("A"))), nullptr);
  EXPECT_EQ(table.Find(cName(QStringLiteral("C"))), c);

  // C goes first and B last, so the final removal takes the sole item of a ring and must leave the
  // bucket empty.
  table.Remove(c);
  table.Remove(b);
  EXPECT_TRUE(table.IsEmpty());
  EXPECT_EQ(table.Find(cName(QStringLiteral("B"))), nullptr);
}

TEST(HashTable, CollectsBucketsInAscendingOrderAndClears)
{
  // Keys come out by bucket, neither alphabetically nor in insertion order: 101 modulo 100 puts
  // "e" in bucket 1, before "A" in 65 and "B" in 66.
  cHashTable table(100);
  // "B" hashes to 66, "A" to 65, "e" to 101 (bucket 1).
  for (const char* name : {"B", "A", "e"})
    table.Insert(new cName(QString::fromLatin1(name)));
  QStringList keys;
  table.CollectKeys(keys);
  EXPECT_EQ(keys, (QStringList{"e", "A", "B"}));
  table.Clear();
  EXPECT_TRUE(table.IsEmpty());
  // The hash is the sum of the character codes, not reduced to a bucket count: 131 for "AB".
  EXPECT_EQ(cName(QStringLiteral("AB")).GetHash(), 65 + 66);
}

// An interval holds both of its ends, intervals are in ascending order, and neighbouring numbers
// share one interval.
TEST(NameRange, KeepsDisjointMergedIntervals)
{
  struct Case {
    const char* label;
    std::vector<int> add;
    std::vector<int> remove;
    Intervals expected;
  };
  // Adding 2 between 1 and 3 must join both sides into {1, 3}, while removing 2 from {1, 4} must
  // leave two pieces, {1, 1} and {3, 4}. Removing a number that is not there changes nothing.
  const Case cases[] = {
      {"adjacent merge up", {1, 2, 3}, {}, {{1, 3}}},
      {"fill a gap", {1, 3, 2}, {}, {{1, 3}}},
      {"extend downwards", {5, 4}, {}, {{4, 5}}},
      {"insert in front", {5, 2}, {}, {{2, 2}, {5, 5}}},
      {"insert between", {1, 9, 5}, {}, {{1, 1}, {5, 5}, {9, 9}}},
      {"join next from below", {1, 5, 4}, {}, {{1, 1}, {4, 5}}},
      {"remove high", {1, 2, 3}, {3}, {{1, 2}}},
      {"remove low", {1, 2, 3}, {1}, {{2, 3}}},
      {"split", {1, 2, 3, 4}, {2}, {{1, 1}, {3, 4}}},
      {"remove single", {1, 5}, {5}, {{1, 1}}},
      {"remove absent", {1, 5}, {3}, {{1, 1}, {5, 5}}},
  };
  for (const auto& c : cases) {
    cNameRange range(QStringLiteral("R"));
    for (int n : c.add)
      EXPECT_TRUE(range.Add(n)) << c.label;
    for (int n : c.remove)
      range.Remove(n);
    EXPECT_EQ(range.GetIntervals(), c.expected) << c.label;
  }
  cNameRange range(QStringLiteral("R"));
  range.Add(3);
  // A number that is already taken makes Add return false, which is how a caller learns that the
  // name exists.
  EXPECT_FALSE(range.Add(3));
  EXPECT_TRUE(range.Contains(3));
  EXPECT_FALSE(range.Contains(4));
}

TEST(NameRange, AllocatesTheLowestNumberFromOne)
{
  cNameRange range(QStringLiteral("R"));
  // Zero can be added by hand, but allocation starts at 1 and does not hand it out.
  range.Add(0);
  EXPECT_EQ(range.AllocateLowest(), 1);
  // A taken number at the upper limit must not disturb the search for the lowest gap. With 0, 2
  // and the limit taken, the next two answers are 1 and 3, which also shows that allocating a
  // number takes it.
  range.Add(cNameRange::kLimit);
  range.Remove(1);
  range.Add(2);
  EXPECT_EQ(range.AllocateLowest(), 1);
  EXPECT_EQ(range.AllocateLowest(), 3);

  cNameRange full(QStringLiteral("F"));
  full.Add(1);
  for (int n = 2; n <= 5; ++n)
    full.Add(n);
  full.Add(6);
  EXPECT_EQ(full.GetIntervals(), (Intervals{{1, 6}}));
}

// A request with a name gets that name if it is free. Without a name, the prefix of the request,
// the seed or the default prefix supplies the letters, and the number is the lowest free one.
TEST(NameTable, GeneratesFreeNames)
{
  struct Case {
    const char* label;
    const char* defaultPrefix;
    const char* seed;
    std::vector<NameRequest> requests;
  };
  // Some answers need care. After R007 the numbers of R are padded to three digits, so the next is
  // R001. A number in a prefix or seed is dropped: IC12 gives IC1, and seed R10 starts at R1. Seed
  // A hands out single letters and skips D once it is taken, while LED and Z fall back to the
  // default prefix. Probing R1 leaves it free, so the next request for R still gets R1.
  const Case cases[] = {
      {"default prefix", "E$", "", {{kEmpty, kNull, false, "E$1"}, {kEmpty, kNull, false, "E$2"}}},
      {"zero is never generated", "U$", "", {{"U$0", kNull, false, "U$0"}, {kEmpty, kNull, false, "U$1"}}},
      {"zero padding after R007", "E$", "",
       {{"R007", kNull, false, "R007"}, {kEmpty, "R", false, "R001"}, {kEmpty, "R", false, "R002"}}},
      {"gaps filled", "E$", "",
       {{"R1", kNull, false, "R1"},
        {"R2", kNull, false, "R2"},
        {"R4", kNull, false, "R4"},
        {kEmpty, "R", false, "R3"},
        {kEmpty, "R", false, "R5"}}},
      {"taken with empty prefix", "E$", "", {{"R5", kNull, false, "R5"}, {"R5", kEmpty, false, "R1"}}},
      {"taken with null prefix", "E$", "", {{"R5", kNull, false, "R5"}, {"R5", kNull, false, kNull}}},
      {"taken with a prefix", "E$", "", {{"R5", kNull, false, "R5"}, {"R5", "C7", false, "C1"}}},
      {"plain taken", "E$", "",
       {{"LED", kNull, false, "LED"}, {"LED", kNull, false, kNull}, {"LED", "D", false, "D1"}}},
      {"prefix with a number", "E$", "", {{kEmpty, "IC12", false, "IC1"}}},
      {"letter seed", "G$", "A",
       {{kEmpty, kNull, false, "A"}, {kEmpty, kNull, false, "B"}, {"D", kNull, false, "D"},
        {kEmpty, kNull, false, "C"}, {kEmpty, kNull, false, "E"}}},
      {"seed continues numbering", "E$", "R10", {{kEmpty, kNull, false, "R1"}, {kEmpty, kEmpty, false, "R2"}}},
      {"long seed without number", "E$", "LED", {{kEmpty, kNull, false, "E$1"}}},
      {"seed Z is not a letter seed", "G$", "Z", {{kEmpty, kNull, false, "G$1"}}},
      {"probe free", "E$", "",
       {{"R1", kNull, true, kNull}, {"X", kNull, true, kNull}, {kEmpty, "R", false, "R1"}, {"X", kNull, false, "X"}}},
      {"probe taken", "E$", "",
       {{"X", kNull, false, "X"}, {"X", kNull, true, "X"}, {"R3", kNull, false, "R3"}, {"R3", kNull, true, "R3"},
        {"R4", kNull, true, kNull}}},
  };
  for (const auto& c : cases) {
    cNameTable table(QString::fromLatin1(c.defaultPrefix));
    // The seed has to be set before the first request, since it decides what a request without
    // name and prefix yields.
    table.SetSeed(QString::fromLatin1(c.seed));
    RunRequests(table, c.requests, c.label);
  }
}

TEST(NameTable, LetterSeedFallsBackWhenAllLettersAreTaken)
{
  cNameTable gates(QStringLiteral("G$"));
  gates.SetSeed(QStringLiteral("A"));
  for (char letter = 'A'; letter <= 'Z'; ++letter)
    EXPECT_EQ(gates.MakeNextFreeName(QString(), QString(), false), QString(QLatin1Char(letter)));
  // The 26 calls above used up A to Z, so the 27th goes over to the default prefix and its first
  // number.
  EXPECT_EQ(gates.MakeNextFreeName(QString(), QString(), false), QStringLiteral("G$1"));
}

TEST(NameTable, ReleasesNamesAndListsThem)
{
  cNameTable nets(QStringLiteral("N$"));
  for (const char* expected : {"N$1", "N$2", "N$3"})
    EXPECT_EQ(nets.MakeNextFreeName(QString(), QString(), false), QString::fromLatin1(expected));
  // A released number is the lowest free one again, so N$2 comes back before N$4. The last name
  // follows the latest request, not the highest number.
  nets.Remove(QStringLiteral("N$2"));
  EXPECT_EQ(nets.MakeNextFreeName(QString(), QString(), false), QStringLiteral("N$2"));
  EXPECT_EQ(nets.GetLastName(), QStringLiteral("N$2"));

  nets.MakeNextFreeName(QStringLiteral("GND"), QString(), false);
  nets.Remove(QStringLiteral("GND"));
  EXPECT_TRUE(nets.MakeNextFreeName(QStringLiteral("GND"), QString(), true).isNull());
  // Removing names the table does not hold, with or without a number, must do no harm.
  nets.Remove(QStringLiteral("UNKNOWN"));
  nets.Remove(QStringLiteral("Q7"));

  cNameTable parts(QStringLiteral("U$"));
  parts.MakeNextFreeName(QStringLiteral("R1"), QString(), false);
  parts.MakeNextFreeName(QStringLiteral("R007"), QString(), false);
  parts.MakeNextFreeName(QStringLiteral("VCC"), QString(), false);
  // Names without a number come first. R1 is listed as R001: the range of R keeps numbers and one
  // width, and R007 raised that width to 3 for all of them.
  EXPECT_EQ(parts.GetAllNames(), (QStringList{"VCC", "R001", "R007"}));
}

TEST(NameTable, ResetKeepsPrefixAndSeedWhenAsked)
{
  cNameTable table(QStringLiteral("B$"));
  EXPECT_TRUE(table.TakeStale(true));
  // The stale mark is down after the call above, and Reset raises it again.
  EXPECT_FALSE(table.TakeStale(false));
  table.SetSeed(QStringLiteral("X5"));
  table.MakeNextFreeName(QStringLiteral("B$1"), QString(), false);
  // Reset(false) drops the names but keeps the seed; Reset(true) drops the seed as well. The
  // default prefix survives both, and B$1 is free again although it was taken above.
  table.Reset(false);
  EXPECT_TRUE(table.TakeStale(false));
  EXPECT_EQ(table.GetSeed(), QStringLiteral("X5"));
  EXPECT_TRUE(table.GetAllNames().isEmpty());
  table.Reset(true);
  EXPECT_TRUE(table.GetSeed().isEmpty());
  EXPECT_EQ(table.MakeNextFreeName(QString(), QString(), false), QStringLiteral("B$1"));
}

TEST(NameTable, AmpersandNamesAndDerivedNames)
{
  cNameTable nets(QStringLiteral("N$"));
  nets.MakeNextFreeName(QStringLiteral("N$1"), QString(), false);
  // The ampersand goes in front of the number, or at the end when there is none. The result is
  // taken at once, so asking again for the same name adds a second ampersand.
  EXPECT_EQ(nets.MakeProvisionalName(QStringLiteral("N$1")), QStringLiteral("N$&1"));
  EXPECT_EQ(nets.MakeProvisionalName(QStringLiteral("N$1")), QStringLiteral("N$&&1"));
  EXPECT_EQ(nets.MakeProvisionalName(QStringLiteral("GND")), QStringLiteral("GND&"));
  EXPECT_EQ(nets.MakeProvisionalName(QStringLiteral("GND")), QStringLiteral("GND&&"));

  // A positive offset is added to the number, 3 + 2 = 5, while offset 0 puts the parent and a
  // colon in front.
  EXPECT_EQ(nets.DeriveName(QStringLiteral("M3"), QStringLiteral("TOP"), 2, false), QStringLiteral("M5"));
  EXPECT_EQ(nets.DeriveName(QStringLiteral("M3"), QStringLiteral("TOP"), 2, true), QStringLiteral("M5"));
  EXPECT_EQ(nets.DeriveName(QStringLiteral("M3"), QStringLiteral("TOP"), 0, false), QStringLiteral("TOP:M3"));
  // The 1 is the index where the digits of "M5" start. A range for M must exist by now, but
  // nothing has entered a name starting with Q.
  EXPECT_TRUE(nets.FindRange(QStringLiteral("M5"), 1) != nullptr);
  EXPECT_EQ(nets.FindRange(QStringLiteral("Q5"), 1), nullptr);
}

TEST(NameText, NumberSuffixesAndOffsets)
{
  struct Suffix {
    const char* text;
    int index;
  };
  // The index is where the trailing digits start, and -1 means the name does not end in a digit.
  // "X0123456789" answers 2, not 1, leaving nine digits, which fit in an int.
  for (const Suffix& c : {Suffix{"A12", 1}, Suffix{"A12B", -1}, Suffix{"X0123456789", 2}, Suffix{"", -1},
                          Suffix{"42", 0}, Suffix{"N$", -1}})
    EXPECT_EQ(FindNumberSuffix(QString::fromLatin1(c.text)), c.index) << c.text;

  // The result is the full number of digits when the first is a zero, otherwise 0, meaning no
  // padding.
  EXPECT_EQ(LeadingZeroWidth(QStringLiteral("007")), 3);
  EXPECT_EQ(LeadingZeroWidth(QStringLiteral("70")), 0);

  struct Offset {
    const char* text;
    const char* parent;
    int offset;
    const char* result;
  };
  for (const Offset& c : {Offset{"M3", "TOP", 2, "M5"}, Offset{"M", "TOP", 2, "M2"}, Offset{"M3", "TOP", 0, "TOP:M3"},
                          Offset{"A:M3", "TOP", 2, "TOP:A:M3"}})
    EXPECT_EQ(MakeHierarchicalName(QString::fromLatin1(c.text), QString::fromLatin1(c.parent), c.offset),
              QString::fromLatin1(c.result))
        << c.text;

  struct Unoffset {
    const char* text;
    int offset;
    QString result;
  };
  // Taking off the offset is refused with null when the number is smaller than the offset, when
  // the offset is 0, or when the name has a colon or no number. A number equal to the offset gives
  // the bare letters: M2 less 2 is M, since M with offset 2 became M2.
  for (const Unoffset& c : {Unoffset{"M5", 2, "M3"}, Unoffset{"M2", 2, "M"}, Unoffset{"M1", 2, kNull},
                            Unoffset{"M5", 0, kNull}, Unoffset{"A:M5", 2, kNull}, Unoffset{"M", 2, kNull}}) {
    const QString got = StripInstanceOffset(QString::fromLatin1(c.text), c.offset);
    EXPECT_EQ(got, c.result) << c.text;
    EXPECT_EQ(got.isNull(), c.result.isNull()) << c.text;
  }

  struct Difference {
    const char* text;
    const char* other;
    int offset;
  };
  // A colon in the first name answers 0, the prefix form. Otherwise the answer is the difference
  // of the numbers, a missing number counting as 0, and -1 unless it is positive. The letters are
  // not compared: M5 against X gives 5.
  for (const Difference& c : {Difference{"A:M5", "M1", 0}, Difference{"M", "M1", -1}, Difference{"M0", "M", -1},
                              Difference{"M5", "M2", 3}, Difference{"M5", "X", 5}, Difference{"M2", "M5", -1},
                              Difference{"M2", "M2", -1}})
    EXPECT_EQ(GetOffsetBetweenNames(QString::fromLatin1(c.text), QString::fromLatin1(c.other)), c.offset) << c.text;
}

TEST(NameText, Ampersands)
{
  // The name itself comes first, then the name without the whole stretch from first to last
  // ampersand, then with ever more characters cut from the start of that stretch. For "A&B&C" the
  // stretch is "&B&", so the cuts give AC, AB&C and A&C.
  EXPECT_EQ(AmpersandVariants(QStringLiteral("N$&&1")), (QStringList{"N$&&1", "N$1", "N$&1"}));
  EXPECT_EQ(AmpersandVariants(QStringLiteral("A&B&C")), (QStringList{"A&B&C", "AC", "AB&C", "A&C"}));
  EXPECT_EQ(AmpersandVariants(QStringLiteral("GND")), QStringList{"GND"});
  EXPECT_TRUE(HasAmpersand(QStringLiteral("A&")));
  EXPECT_FALSE(HasAmpersand(QStringLiteral("A")));
  EXPECT_EQ(RemoveAmpersands(QStringLiteral("&N$&&1")), QStringLiteral("N$1"));
}

TEST(ProcessNameTables, SelectionFollowsTheBoardSchematicLink)
{
  // The tables are shared by the whole process, and this switch decides which pair the Current
  // functions return. The answers ending in 1 hold only while that number is still free in them.
  SelectSharedNameTables(false);
  EXPECT_EQ(&CurrentPartTable(), &ElementNameTable());
  EXPECT_EQ(&CurrentNetTable(), &SignalNameTable());
  EXPECT_EQ(CurrentPartTable().MakeNextFreeName(QString(), QString(), false), QStringLiteral("E$1"));
  EXPECT_EQ(CurrentNetTable().MakeNextFreeName(QString(), QString(), false), QStringLiteral("S$1"));

  SelectSharedNameTables(true);
  EXPECT_EQ(&CurrentPartTable(), &PartNameTable());
  EXPECT_EQ(&CurrentNetTable(), &NetNameTable());
  EXPECT_EQ(CurrentPartTable().MakeNextFreeName(QString(), QString(), false), QStringLiteral("U$1"));
  EXPECT_EQ(CurrentNetTable().MakeNextFreeName(QString(), QString(), false), QStringLiteral("N$1"));

  const std::pair<cNameTable*, const char*> defaults[] = {
      {&BusNameTable(), "B$1"}, {&GateNameTable(), "G$1"}, {&PadNameTable(), "P$1"}, {&PinNameTable(), "P$1"}};
  // A seed of several letters without a number does not change the generated names, so the pin
  // table still answers P$1. Pads and pins can both get P$1 because their tables are separate.
  PinNameTable().SetSeed(QStringLiteral("VCC"));
  for (const auto& entry : defaults) {
    entry.first->TakeStale(true);
    EXPECT_EQ(entry.first->MakeNextFreeName(QString(), QString(), false), QString::fromLatin1(entry.second));
  }

  // Clearing ModInst also clears Part, as the check below shows, while Bus is not named here and
  // stays stale.
  ClearKindStale(QStringLiteral("ModInst"));
  ClearKindStale(QStringLiteral("Net"));
  EXPECT_FALSE(IsKindStale(QStringLiteral("Part")));
  EXPECT_FALSE(IsKindStale(QStringLiteral("Net")));
  EXPECT_TRUE(IsKindStale(QStringLiteral("Bus")));

  // This marks the kinds and the tables stale again and empties the part names, but the pin seed
  // survives.
  ResetLookupTables();
  EXPECT_TRUE(IsKindStale(QStringLiteral("Part")));
  EXPECT_TRUE(IsKindStale(QStringLiteral("Net")));
  EXPECT_TRUE(PinNameTable().TakeStale(false));
  EXPECT_EQ(PinNameTable().GetSeed(), QStringLiteral("VCC"));
  EXPECT_TRUE(PartNameTable().GetAllNames().isEmpty());
  // The pin seed and the table selection would otherwise carry over into later tests.
  PinNameTable().SetSeed(QString());
  SelectSharedNameTables(false);
}

TEST(HierarchicalNames, OffsetAndPrefixFormsAndTheirInverses)
{
  struct Forward {
    const char* name;
    const char* instance;
    int offset;
    const char* result;
  };
  // The offset form needs a positive offset and a name without a colon; otherwise the instance
  // goes in front. Adding drops the padding: R0012 with 100 becomes R112.
  for (const Forward& c : {Forward{"R1", "M1", 0, "M1:R1"}, Forward{"R1", "M1", 100, "R101"},
                           Forward{"X", "M1", 100, "X100"}, Forward{"N1:R1", "M1", 100, "M1:N1:R1"},
                           Forward{"R1", "M1", -100, "M1:R1"}, Forward{"R0012", "M1", 100, "R112"}})
    EXPECT_EQ(MakeHierarchicalName(QString::fromLatin1(c.name), QString::fromLatin1(c.instance), c.offset),
              QString::fromLatin1(c.result))
        << c.name << " " << c.offset;

  struct Strip {
    const char* name;
    int offset;
    QString result;
  };
  for (const Strip& c : {Strip{"R101", 100, "R1"}, Strip{"R100", 100, "R"}, Strip{"R50", 100, kNull},
                         Strip{"R101", 0, kNull}, Strip{"M1:R101", 100, kNull}, Strip{"R", 100, kNull},
                         Strip{"C200", 200, "C"}}) {
    const QString got = StripInstanceOffset(QString::fromLatin1(c.name), c.offset);
    EXPECT_EQ(got, c.result) << c.name;
    EXPECT_EQ(got.isNull(), c.result.isNull()) << c.name;
  }
  // Stripping undoes the offset form wherever the result is a name with a number.
  for (const char* name : {"R1", "C7", "U12"})
    EXPECT_EQ(StripInstanceOffset(MakeHierarchicalName(QString::fromLatin1(name), QString("M"), 300), 300),
              QString::fromLatin1(name));

  struct Between {
    const char* hierarchical;
    const char* own;
    int offset;
  };
  for (const Between& c : {Between{"R101", "R1", 100}, Between{"M1:R1", "R1", 0}, Between{"R1", "R5", -1},
                           Between{"X100", "X", 100}, Between{"R0", "R", -1}, Between{"R", "R1", -1}})
    EXPECT_EQ(GetOffsetBetweenNames(QString::fromLatin1(c.hierarchical), QString::fromLatin1(c.own)), c.offset)
        << c.hierarchical;
}

// The name offset of a pasted file: the trailing number goes up, a name without one
// gets the offset, and unlike the hierarchical form a ':' stays where it is.
TEST(NameTable, AddNameOffsetRaisesTheTrailingNumber)
{
  struct Offset {
    const char* name;
    int n;
    const char* result;
  };
  // Padding is lost, so R007 plus 1 is R8, and an empty name becomes the bare number.
  for (const Offset& c : {Offset{"R5", 100, "R105"}, Offset{"GND", 100, "GND100"}, Offset{"R007", 1, "R8"},
                          Offset{"N$1", 100, "N$101"}, Offset{"M1:R1", 100, "M1:R101"}, Offset{"12", 3, "15"},
                          Offset{"", 4, "4"}})
    EXPECT_EQ(AddNameOffset(QString::fromLatin1(c.name), c.n), QString::fromLatin1(c.result)) << c.name;
}
