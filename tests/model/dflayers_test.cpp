/*
 * Checks the default layer table with its save, restore and flag functions, then the parsing and
 * walking of layer sequences. ParseLayerSequence writes one shared table that
 * GetLayerSequenceTable exposes, and TableEntries copies it out so that a test can compare it.
 * Walkers read the same table, so any later parse, including the one hidden in DefaultEntries,
 * changes what they and the next comparison see. Tests therefore parse first and copy the result
 * before asking for the default. Expected complaints are collected by a cMessageAnswers object
 * that has to exist before the faulty text is parsed.
 */
#include "model/dflayers.h"

#include "kelvorc.h"
#include "message_answers.h"
#include "model/layerset.h"

#include <gtest/gtest.h>

#include <QVector>

namespace dflayers_test {

TEST(LayerTable, Defaults)
{
  const cLayerInfo info;
  // 15 is the low four bits, and 31 adds the bottom bit 0x10, as on layers 16, 22, 42 and 52.
  // Layer 0 starts with no flags at all, which is also why it is not visible further down.
  struct Flag {
    int layer;
    int flags;
  } flagCases[] = {{0, 0}, {1, 15}, {2, 15}, {15, 15}, {16, 31}, {21, 15}, {22, 31},
                   {42, 31}, {44, 15}, {51, 15}, {52, 31}, {54, 15}, {91, 15}, {255, 15}};
  for (const Flag& c : flagCases)
    EXPECT_EQ(info.flags[c.layer], c.flags) << c.layer;

  // Counts layers, not pairs: 1 and 16 add one each, so 34 means 17 swapped pairs. A layer that is
  // its own partner, such as 2, adds nothing but still passes the round trip.
  int mirrored = 0;
  for (int layer = 0; layer < 256; ++layer) {
    EXPECT_EQ(info.mirror[info.mirror[layer]], layer) << "pairs map both ways";
    mirrored += info.mirror[layer] != layer;
  }
  EXPECT_EQ(mirrored, 34);
  struct Mirror {
    int layer, partner;
  } mirrorCases[] = {{1, 16}, {16, 1}, {2, 2}, {15, 15}, {21, 22}, {41, 42}, {43, 43},
                     {52, 51}, {60, 59}, {61, 61}};
  for (const Mirror& c : mirrorCases)
    EXPECT_EQ(info.mirror[c.layer], c.partner) << c.layer;

  const int colours[][2] = {
    {0, 15}, {1, 4},   {2, 16},  {5, 19},  {6, 25},  {11, 30}, {12, 20}, {15, 23},
    {16, 1}, {17, 2},  {18, 2},  {19, 6},  {20, 24}, {21, 7},  {23, 15}, {24, 15},
    {33, 6}, {34, 6},  {39, 4},  {40, 1},  {41, 4},  {42, 1},  {43, 2},  {46, 3},
    {88, 9}, {89, 9},  {90, 5},  {91, 2},  {92, 1},  {93, 2},  {94, 4},  {98, 6},
    {95, 7}, {100, 7}, {255, 7},
  };
  for (const auto& c : colours)
    EXPECT_EQ(info.colour[c[0]], c[1]) << c[0];

  const int fills[][2] = {{1, 1},   {29, 3},  {33, 3}, {30, 6},  {34, 6},  {31, 4},
                          {35, 4},  {32, 5},  {36, 5}, {39, 11}, {40, 11}, {41, 10},
                          {42, 10}, {43, 10}, {44, 1}, {0, 1}};
  for (const auto& c : fills)
    EXPECT_EQ(info.fill[c[0]], c[1]) << c[0];

  EXPECT_TRUE(info.IsVisible(1));
  EXPECT_FALSE(info.IsVisible(0));
  EXPECT_EQ(info.GetSaveDepth(), 0);
}

TEST(LayerTable, SaveAndRestoreNestTwoLevels)
{
  // A different number is written at each level, so the value that comes back tells which level
  // was restored.
  cLayerInfo info;
  info.flags[1] = 1;
  info.Save();
  info.flags[1] = 2;
  info.Save();
  info.flags[1] = 3;
  info.Restore();
  EXPECT_EQ(info.flags[1], 2);
  info.Restore();
  EXPECT_EQ(info.flags[1], 1);
  EXPECT_EQ(info.GetSaveDepth(), 0);

  // Only two levels have storage. The third Save prints the error and saves nothing, yet the depth
  // still rises to 3, so that its matching Restore is used up without touching the flags. That is
  // why 7 survives the first Restore, and 5 and 1 then come back from the two real levels.
  testing::internal::CaptureStderr();
  info.Save();
  info.flags[1] = 5;
  info.Save();
  info.flags[1] = 6;
  info.Save();
  info.flags[1] = 7;
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Internal error in cLayerInfo!\n");
  EXPECT_EQ(info.GetSaveDepth(), 3);
  info.Restore();
  EXPECT_EQ(info.flags[1], 7) << "the third level saved nothing";
  info.Restore();
  EXPECT_EQ(info.flags[1], 5);
  info.Restore();
  EXPECT_EQ(info.flags[1], 1);
}

TEST(LayerTable, RestoreWithoutSaveKeepsLaterPairsWorking)
{
  // Unmatched Restore calls must leave the depth at 0. If it went negative, the Save that follows
  // would no longer pair with its own Restore and the 9 would be lost.
  cLayerInfo info;
  info.flags[3] = 9;
  info.Restore();
  info.Restore();
  EXPECT_EQ(info.GetSaveDepth(), 0);
  EXPECT_EQ(info.flags[3], 9);
  info.Save();
  info.flags[3] = 0;
  info.Restore();
  EXPECT_EQ(info.flags[3], 9);
}

TEST(LayerTable, FlagFunctions)
{
  cLayerInfo info;
  info.flags[5] = 0x01;  // only bit 0
  info.flags[6] = 0x02;  // only bit 1
  info.flags[7] = 0x13;  // bits 0, 1 and bottom
  info.flags[8] = 0x0F;
  // A layer changes only if it has both bit 0 and bit 1, so 0x01 and 0x02 stay as they are. For
  // the others the low four bits become 3 and the bottom bit is kept: 0x0F turns into 0x03, and
  // layer 16 goes from 0x1F to 0x13.
  UpdateLayerFlags(info.flags, AllLayers, 3, 15, 3);
  EXPECT_EQ(info.flags[5], 0x01);
  EXPECT_EQ(info.flags[6], 0x02);
  EXPECT_EQ(info.flags[7], 0x13);
  EXPECT_EQ(info.flags[8], 0x03);
  EXPECT_EQ(info.flags[16], 0x13);
  EXPECT_EQ(info.flags[0], 0x00) << "layer 0 is not in AllLayers";

  cLayerSet shown;
  info.Init();
  info.flags[3] = 0x03;
  // A layer is put in the set when it has all bits of the mask. Layer 3 with 0x03 lacks bit 2 and
  // layer 0 has no bits, which leaves 256 - 2 = 254. With mask 0 there is nothing to lack, so the
  // second call puts in all 256, layer 0 included.
  SetFromFlagTable(info.flags, shown, 7);
  EXPECT_TRUE(shown.Contains(1));
  EXPECT_FALSE(shown.Contains(3));
  EXPECT_FALSE(shown.Contains(0));
  EXPECT_EQ(shown.CountInRange(0, 255), 254);
  SetFromFlagTable(info.flags, shown, 0);
  EXPECT_EQ(shown.CountInRange(-10, 300), 256);
  EXPECT_TRUE(shown.Contains(0));

  info.Init();
  // An empty set takes the usable bit only from layers 1 to 80 and 88 to 99. The rest, such as 81
  // or 100, keep theirs whatever the set holds, and layer 0 never had it.
  SetUsableLayers(info.flags, cLayerSet());
  for (int layer = 0; layer < 256; ++layer) {
    const bool cleared = (layer >= 1 && layer <= 80) || (layer >= 88 && layer <= 99);
    EXPECT_EQ(info.flags[layer] & lfUsable, (cleared || layer == 0) ? 0 : 1) << layer;
  }
  SetUsableLayers(info.flags, AllLayers.Without(SchematicLayers));
  EXPECT_EQ(info.flags[1] & lfUsable, 1);
  EXPECT_EQ(info.flags[91] & lfUsable, 0);
  EXPECT_EQ(info.flags[100] & lfUsable, 1);

  // A layer number past 255 wraps round, so 276 reaches layer 20.
  SetLayerFlagBits(info.flags, 256 + 20, lfBottom, true);
  EXPECT_EQ(info.flags[20], 0x1F);
  // Clearing touches just the given bits: 0x1F without the two display bits, together 0x0C, leaves
  // 0x13.
  SetLayerFlagBits(info.flags, 20, lfDisplay | lfDisplay2, false);
  EXPECT_EQ(info.flags[20], 0x13);
}

// The table has a 0 in front and a 0 behind the entries, so reading starts at index 1 and ends at
// the next 0. The entries keep their mark bits, which means that 48 | T and 48 compare as
// different.
QVector<int> TableEntries()
{
  QVector<int> entries;
  const int16_t* table = GetLayerSequenceTable();
  EXPECT_EQ(table[0], 0);
  for (int i = 1; table[i] != 0; ++i)
    entries.append(table[i]);
  return entries;
}

// Overwrites the shared table with the default. Copy the result of an earlier parse before calling
// this, or it is gone.
QVector<int> DefaultEntries()
{
  ParseLayerSequence(QString(), 0);
  return TableEntries();
}

// Drains the walker until it returns -1. The limit of 300 is above the 256 layers there can be, so
// a walker that repeats itself gives a failed comparison instead of an endless loop.
QVector<int> Walk(cLayerSequence& walker)
{
  QVector<int> layers;
  for (int layer = walker.Next(); layer != -1 && layers.size() < 300; layer = walker.Next())
    layers.append(layer);
  return layers;
}

// Mark bits that are combined with the layer number in a table entry. An entry marked T is skipped
// going forwards, one marked B going backwards.
constexpr int T = lsTopOnly;
constexpr int B = lsBottomOnly;

TEST(LayerSequence, DefaultSequence)
{
  const QVector<int> entries = DefaultEntries();
  ASSERT_EQ(entries.size(), 110);
  EXPECT_EQ(entries.mid(0, 8), (QVector<int>{48 | T, 49 | T, 19 | T, 47 | T, 20 | T, 46 | T, 23, 27}));
  // Positions count from 0. Layers 46, 20, 47, 19, 49 and 48 are listed twice, marked T at 0 to 5
  // and marked B in reverse order at 65 to 70, so a walk in either direction uses one of the two
  // listings.
  EXPECT_EQ(entries.mid(28, 3), (QVector<int>{1, 2, 3}));
  EXPECT_EQ(entries.mid(43, 5), (QVector<int>{16, 17 | B, 18 | B, 43 | B, 42}));
  EXPECT_EQ(entries.mid(65, 7), (QVector<int>{46 | B, 20 | B, 47 | B, 19 | B, 49 | B, 48 | B, 61}));
  EXPECT_EQ(entries.last(), 99);
}

TEST(LayerSequence, ParsesEntriesRangesAndMarks)
{
  cMessageAnswers answers;
  // Ranges run in either direction, and a mark behind a range applies to each of its entries. The
  // excluded value is compared with the whole entry, mark included: excluding 1 | T drops "1t" but
  // keeps the plain 1.
  struct Case {
    const char* text;
    int excluded;
    QVector<int> entries;
  } cases[] = {
    {"5-1", 0, {5, 4, 3, 2, 1}},
    {"1-3t", 0, {1 | T, 2 | T, 3 | T}},
    {"  7b   200  ", 0, {7 | B, 200}},
    {"255-253b 1", 0, {255 | B, 254 | B, 253 | B, 1}},
    {"1 2 3", 1, {2, 3}},
    {"3-1", 2, {3, 1}},
    {"1t 1", 1 | T, {1}},
  };
  for (const Case& c : cases) {
    ParseLayerSequence(QLatin1String(c.text), c.excluded);
    EXPECT_EQ(TableEntries(), c.entries) << c.text;
  }
  ParseLayerSequence(QStringLiteral("40 * 41"), 0);
  const QVector<int> withDefault = TableEntries();
  // 40, the 110 default entries and 41 make 112.
  ASSERT_EQ(withDefault.size(), 112);
  EXPECT_EQ(withDefault.first(), 40);
  EXPECT_EQ(withDefault.mid(1, 110), DefaultEntries());
  EXPECT_EQ(withDefault.last(), 41);
  EXPECT_TRUE(answers.Messages().isEmpty());

  ParseLayerSequence(QStringLiteral("*"), 16);
  QVector<int> withoutBottom = DefaultEntries();
  withoutBottom.removeAll(16);
  // DefaultEntries has just replaced the table, so the text is parsed again before the comparison.
  ParseLayerSequence(QStringLiteral("*"), 16);
  EXPECT_EQ(TableEntries(), withoutBottom);
  ParseLayerSequence(QStringLiteral("16"), 16);
  EXPECT_EQ(TableEntries(), withoutBottom) << "nothing stored: the default without the excluded entry";
}

TEST(LayerSequence, FaultyTextsFallBackToTheDefaultWithOneMessage)
{
  const QVector<int> defaults = DefaultEntries();
  struct Case {
    const char* text;
    const char* message;  // nullptr: no message
  } cases[] = {
    {"", nullptr},
    {"   ", nullptr},
    {"0", "Invalid layer sequence entry '0'"},
    {"256", "Invalid layer sequence entry '256'"},
    {"1000", "Invalid layer sequence entry '1000'"},
    {"5-5", "Invalid layer sequence entry '5-5'"},
    {"0-3", "Invalid layer sequence entry '0-3'"},
    {"12T", "Invalid layer sequence entry '12T'"},
    {"1 2 x", "Invalid layer sequence entry 'x'"},
    {"1 2-", "Invalid layer sequence entry '2-'"},
    {"1,2", "Invalid layer sequence entry '1,2'"},
    {"1tb", "Invalid layer sequence entry '1tb'"},
    {"**", "Invalid layer sequence entry '**'"},
  };
  for (const Case& c : cases) {
    cMessageAnswers answers;
    // Fills the table with something other than the default first, so that a parse which merely
    // left the old table in place would be noticed.
    ParseLayerSequence(QStringLiteral("1 2 3"), 0);
    ParseLayerSequence(QLatin1String(c.text), 0);
    EXPECT_EQ(TableEntries(), defaults) << c.text;
    if (c.message) {
      // The message names the faulty word only, and the good entries before it are dropped too: "1
      // 2 x" reports 'x' and gives the plain default.
      ASSERT_EQ(answers.Messages().size(), 1) << c.text;
      EXPECT_EQ(answers.Messages()[0].text, QLatin1String(c.message));
      EXPECT_EQ(answers.Messages()[0].flags & mkError, mkError);
    } else {
      EXPECT_TRUE(answers.Messages().isEmpty()) << c.text;
    }
  }
}

TEST(LayerSequence, AtMost511Entries)
{
  QStringList parts;
  // Cycles through 1 to 255, so repeated layers count towards the limit as well. The last one is
  // 510 % 255 + 1 = 1.
  for (int i = 0; i < 511; ++i)
    parts.append(QString::number(i % 255 + 1));
  const QString full = parts.join(QLatin1Char(' '));
  cMessageAnswers answers;
  ParseLayerSequence(full, 0);
  EXPECT_TRUE(answers.Messages().isEmpty());
  const QVector<int> entries = TableEntries();
  ASSERT_EQ(entries.size(), 511);
  EXPECT_EQ(entries.last(), 1);

  const QVector<int> defaults = DefaultEntries();
  // These come to 512, 255 + 255 + 2 = 512 and 255 + 200 + 110 = 565 entries. Unlike the message
  // for a faulty entry, this one quotes the whole text.
  const QString tooMany[] = {
    full + QStringLiteral(" 7"),
    QStringLiteral("1-255 1-255 1-2"),  // a range that would pass the limit
    QStringLiteral("1-255 1-200 *"),     // so would the default
  };
  for (const QString& text : tooMany) {
    answers.Clear();
    ParseLayerSequence(text, 0);
    EXPECT_EQ(TableEntries(), defaults);
    EXPECT_EQ(answers.Texts(), QStringList{QStringLiteral("Too many layers in layer sequence '%1'").arg(text)});
  }
  answers.Clear();
  // 255 + 255 + 1 = 511 just fits, so a range may end close to the limit.
  ParseLayerSequence(QStringLiteral("1-255 1-255 1"), 0);
  EXPECT_EQ(TableEntries().size(), 511);
  EXPECT_TRUE(answers.Messages().isEmpty());
}

QVector<int> Range(int from, int to)
{
  QVector<int> layers;
  for (int layer = from; layer <= to; ++layer)
    layers.append(layer);
  return layers;
}

TEST(LayerSequence, WalksHandOutEveryLayerOnce)
{
  {
    // The listed entries come first, then the layers not yet handed out in ascending order.
    cLayerSequence walker(QStringLiteral("1 16"), true, false);
    EXPECT_EQ(Walk(walker), QVector<int>({1, 16}) + Range(2, 15) + Range(17, 255));
    EXPECT_EQ(walker.Next(), -1);
  }
  {
    // Marked "t": left out going forwards, so they come among the leftovers.
    cLayerSequence walker(QStringLiteral("1-3t 5"), true, false);
    EXPECT_EQ(Walk(walker), QVector<int>({5, 1, 2, 3, 4}) + Range(6, 255));
  }
  {
    // Going backwards the table is read from its end: 3, 2, 1 come out despite their "t", and 4 is
    // skipped for its "b" and follows with the leftovers.
    cLayerSequence walker(QStringLiteral("4b 1-3t"), false, false);
    EXPECT_EQ(Walk(walker), QVector<int>({3, 2, 1}) + Range(4, 255));
  }
  {
    // An excluded layer is not suppressed. It only loses its place in the sequence and turns up
    // among the leftovers.
    cLayerSequence walker(QStringLiteral("1 2 3"), true, false, 1);
    EXPECT_EQ(Walk(walker), QVector<int>({2, 3, 1}) + Range(4, 255));
  }
  for (bool forward : {true, false}) {
    cLayerSequence walker(QString(), forward, false);
    QVector<int> layers = Walk(walker);
    // Only completeness matters here, so the order is sorted away. A missing or repeated layer
    // would still show.
    std::sort(layers.begin(), layers.end());
    EXPECT_EQ(layers, Range(1, 255)) << forward;
  }
}

TEST(LayerSequence, BackwardWalkOfTheDefault)
{
  cLayerSequence walker(QString(), false, false);
  QVector<int> expected;
  // The last 39 entries of the default, at positions 71 to 109, are layers 61 to 99 in ascending
  // order.
  for (int layer = 99; layer >= 61; --layer)
    expected.append(layer);
  // 48b to 46b are skipped going backwards.
  expected += QVector<int>{24, 28, 26, 60, 58, 56, 54, 52, 22};
  EXPECT_EQ(Walk(walker).mid(0, expected.size()), expected);

  cLayerSequence starred(QStringLiteral("1 *"), false, false);
  const QVector<int> layers = Walk(starred);
  ASSERT_EQ(layers.size(), 255);
  // Layer 1 comes where the default lists it, walking up from 16; the leading 1 of the
  // text is then already handed out.
  const int at16 = layers.indexOf(16);
  EXPECT_EQ(layers.mid(at16, 16), QVector<int>({16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}));
  EXPECT_EQ(layers.mid(at16 + 16, 3), QVector<int>({17, 18, 43}));
}

TEST(LayerSequence, LayerZeroOnceAtTheEnd)
{
  // The third argument asks for layer 0, which comes after all leftovers and makes 255 + 1 = 256.
  // Further calls keep returning -1 until Reset, after which layer 0 is due once more.
  cLayerSequence walker(QStringLiteral("7"), true, true);
  QVector<int> layers = Walk(walker);
  ASSERT_EQ(layers.size(), 256);
  EXPECT_EQ(layers.first(), 7);
  EXPECT_EQ(layers.last(), 0);
  EXPECT_EQ(walker.Next(), -1);
  EXPECT_EQ(walker.Next(), -1);
  walker.Reset();
  layers = Walk(walker);
  ASSERT_EQ(layers.size(), 256);
  EXPECT_EQ(layers.last(), 0);

  cLayerSequence without(QStringLiteral("7"), true, false);
  EXPECT_EQ(Walk(without).size(), 255);
}

TEST(LayerSequence, WalkersFollowTheSetting)
{
  cMessageAnswers answers;
  const QString key = QStringLiteral("Option.LayerSequence");
  const QString before = KelvoRc.GetString(key);
  // Setting the option parses it at once, so the table can be checked before any walker exists.
  KelvoRc.Set(key, QStringLiteral("200 3-1"), true);
  EXPECT_EQ(TableEntries(), QVector<int>({200, 3, 2, 1}));
  cLayerSequence walker(true, false);
  EXPECT_EQ(Walk(walker).mid(0, 6), QVector<int>({200, 3, 2, 1, 4, 5}));
  cLayerSequence withoutTwo(true, false, 2);
  EXPECT_EQ(Walk(withoutTwo).mid(0, 6), QVector<int>({200, 3, 1, 2, 4, 5}));

  // A faulty setting is reported when it is set, and the walkers paint in default order.
  KelvoRc.Set(key, QStringLiteral("3 x"), true);
  EXPECT_EQ(answers.Texts(), QStringList{QStringLiteral("Invalid layer sequence entry 'x'")});
  cLayerSequence fallback(false, false);
  // 99 is the last default entry. Had the valid part of "3 x" been kept, the backward walk would
  // start with 3.
  EXPECT_EQ(fallback.Next(), 99);
  // KelvoRc outlives this test, so the earlier value is put back.
  KelvoRc.Set(key, before.isNull() ? QString() : before, true);
}

TEST(LayerSequence, AWalkerSeesANewTableAndStopsAtItsEnd)
{
  cLayerSequence walker(QStringLiteral("1 2 3 4 5 6"), true, false);
  EXPECT_EQ(walker.Next(), 1);
  ParseLayerSequence(QStringLiteral("9"), 0);
  // The walker keeps its position and its record of handed-out layers but reads the new table. It
  // is already past the single entry 9, so it finds the end and goes on to the leftovers, with 9
  // in its numeric place and 1 not repeated.
  EXPECT_EQ(Walk(walker), Range(2, 255));
}

}  // namespace dflayers_test
