/*
 * Fills a drawing's layer table with defaults, edits its flag bytes, and turns a sequence text
 * into the order in which layers are walked. ParseLayerSequence splits the text at spaces, has
 * ParsePart append the entries of each part, and then writes the result into one table shared by
 * the whole program. An entry holds the layer number in its low byte and the optional "t" or "b"
 * mark in the bits above. Constructing a cLayerSequence refills that table, so a walker still in
 * use then reads the newer sequence.
 */
#include "model/dflayers.h"

#include "kelvoassert.h"
#include "kelvorc.h"
#include "messages.h"
#include "model/layerset.h"

#include <QRegularExpression>
#include <QStringList>
#include <QVector>

#include <cstdio>
#include <cstring>

namespace dflayers {

// The inner copper layers count their colours up: layers 2..5 take 16..19.
struct LayerColour {
  int first;
  int last;
  uint8_t colour;
  uint8_t step;
};

// Both ends of a row are included, and the step is added for each layer past the first: {6, 11,
// 25, 1} gives layer 8 the colour 25 + 2 = 27. Layers in no row keep the general default that Init
// sets first.
const LayerColour kDefaultColours[] = {
  {0, 0, 15, 0},   {1, 1, 4, 0},    {2, 5, 16, 1},   {6, 11, 25, 1},  {12, 15, 20, 1},
  {16, 16, 1, 0},  {17, 18, 2, 0},  {19, 19, 6, 0},  {20, 20, 24, 0}, {23, 24, 15, 0},
  {33, 34, 6, 0},  {39, 39, 4, 0},  {41, 41, 4, 0},  {40, 40, 1, 0},  {42, 42, 1, 0},
  {43, 43, 2, 0},  {46, 46, 3, 0},  {88, 89, 9, 0},  {90, 90, 5, 0},  {91, 91, 2, 0},
  {93, 93, 2, 0},  {92, 92, 1, 0},  {94, 94, 4, 0},  {98, 98, 6, 0},
};

const uint8_t kBottomLayers[] = {16, 22, 24, 26, 28, 30, 32, 34, 36, 38, 40, 42, 52};
const uint8_t kMirrorPairs[][2] = {
  {1, 16},  {21, 22}, {23, 24}, {25, 26}, {27, 28}, {29, 30}, {31, 32}, {33, 34}, {35, 36},
  {37, 38}, {39, 40}, {41, 42}, {51, 52}, {53, 54}, {55, 56}, {57, 58}, {59, 60},
};
const uint8_t kFills[][2] = {
  {29, 3}, {33, 3}, {30, 6}, {34, 6}, {31, 4}, {35, 4}, {32, 5},
  {36, 5}, {39, 11}, {40, 11}, {41, 10}, {42, 10}, {43, 10},
};

// One more than the entries: the end mark of a full table needs its own place.
int16_t sequenceTable[lsMaxEntries + 2] = {0};

// Layers such as 17 stand here twice, as 17t near the start and 17b further on. A forward walk
// passes over 17t and takes 17b; a backward walk does the opposite.
const char kDefaultSequenceText[] =
  "48t 49t 19t 47t 20t 46t 23 27 25 59 57 55 53 50 51 21 44t 45t 37 35 31 29 33 39 41 "
  "43t 18t 17t 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17b 18b 43b 42 40 34 30 32 36 38 "
  "45b 44b 22 52 54 56 58 60 26 28 24 46b 20b 47b 19b 49b 48b 61-99";

enum class ParseResult { Ok, Invalid, TooMany };

// Appends the entries of one part of a sequence text. The table never takes more than
// lsMaxEntries entries: a part that would go beyond is refused as a whole.
ParseResult ParsePart(const QString& part, int excluded, QVector<int16_t>& entries,
                      const QVector<int16_t>* defaults)
{
  static const QRegularExpression single(QStringLiteral("^(\\d{1,3})([tb])?$"));
  static const QRegularExpression range(QStringLiteral("^(\\d{1,3})-(\\d{1,3})([tb])?$"));
  const auto markOf = [](const QString& mark) {
    return mark == QLatin1String("t") ? int(lsTopOnly) : mark == QLatin1String("b") ? int(lsBottomOnly) : 0;
  };
  // An excluded entry counts as success and uses no room. The comparison includes the mark:
  // excluding 17 drops "17" but not "17t", which is 17 + 256 = 273.
  const auto append = [&](int entry) {
    if (entry == excluded)
      return true;
    if (entries.size() >= lsMaxEntries)
      return false;
    entries.append(int16_t(entry));
    return true;
  };
  const int before = entries.size();
  bool fits = true;
  if (part == QLatin1String("*") && defaults) {
    for (int16_t entry : *defaults)
      fits = fits && append(entry);
  } else if (const QRegularExpressionMatch one = single.match(part); one.hasMatch()) {
    const int layer = one.captured(1).toInt();
    if (layer < 1 || layer > 255)
      return ParseResult::Invalid;
    fits = append(layer | markOf(one.captured(2)));
  } else if (const QRegularExpressionMatch m = range.match(part); m.hasMatch()) {
    const int from = m.captured(1).toInt();
    const int to = m.captured(2).toInt();
    if (from < 1 || from > 255 || to < 1 || to > 255 || from == to)
      return ParseResult::Invalid;
    const int mark = markOf(m.captured(3));
    const int step = to > from ? 1 : -1;
    // Ranges run either way, so the end is tested by equality after the append: "5-2b" gives 5, 4,
    // 3, 2, each marked for the bottom.
    for (int layer = from; fits; layer += step) {
      fits = append(layer | mark);
      if (layer == to)
        break;
    }
  } else {
    return ParseResult::Invalid;
  }
  if (!fits) {
    entries.resize(before);
    return ParseResult::TooMany;
  }
  return ParseResult::Ok;
}

const QVector<int16_t>& DefaultSequence()
{
  // Parsed once, on first use. ParsePart gets no defaults here, because "*" would otherwise ask
  // for this list while it is still being built.
  static const QVector<int16_t> entries = [] {
    QVector<int16_t> result;
    const QStringList parts = QString::fromLatin1(kDefaultSequenceText).split(QLatin1Char(' '));
    for (const QString& part : parts)
      ParsePart(part, 0, result, nullptr);
    return result;
  }();
  return entries;
}

}  // namespace dflayers

// ---------------------------------------------------------------------------------
// Layer table

void cLayerInfo::Init()
{
  // Sets the usable, active and both display bits for every layer; layer 0 then loses them and so
  // starts out invisible.
  std::memset(flags, 0x0F, sizeof flags);
  flags[0] = 0;
  for (uint8_t layer : dflayers::kBottomLayers)
    flags[layer] |= lfBottom;

  // Unpaired layers mirror to themselves. Pairs are entered in both directions, so mirroring twice
  // leads back to the same layer.
  for (int layer = 0; layer < 256; ++layer)
    mirror[layer] = uint8_t(layer);
  for (const auto& pair : dflayers::kMirrorPairs) {
    mirror[pair[0]] = pair[1];
    mirror[pair[1]] = pair[0];
  }

  std::memset(colour, 7, sizeof colour);
  for (const dflayers::LayerColour& c : dflayers::kDefaultColours) {
    for (int layer = c.first; layer <= c.last; ++layer)
      colour[layer] = uint8_t(c.colour + (layer - c.first) * c.step);
  }

  std::memset(fill, 1, sizeof fill);
  for (const auto& f : dflayers::kFills)
    fill[f[0]] = f[1];

  // Flags saved before an Init can no longer be restored.
  depth = 0;
}

void cLayerInfo::Save()
{
  // The depth also counts a Save that is too deep and stores nothing, so that its Restore stays
  // paired: going from 3 to 2 copies nothing, and the next one, from 2 to 1, brings back the
  // second level.
  ++depth;
  if (depth > 2) {
    std::fprintf(stderr, "Internal error in cLayerInfo!\n");
    return;
  }
  std::memcpy(saved[depth - 1], flags, sizeof flags);
}

void cLayerInfo::Restore()
{
  // A Restore without its Save leaves everything as it is.
  if (depth <= 0)
    return;
  --depth;
  if (depth <= 1)
    std::memcpy(flags, saved[depth], sizeof flags);
}

void UpdateLayerFlags(uint8_t* flags, const cLayerSet& layers, uint8_t bits, uint8_t mask,
                      uint8_t condition)
{
  for (int layer = 0; layer < 256; ++layer) {
    // The mask is cleared before the bits are set, so a bit in both ends up set. A condition of 0
    // accepts every layer of the set.
    if (layers.Contains(layer) && (flags[layer] & condition) == condition)
      flags[layer] = uint8_t(bits | (flags[layer] & ~mask));
  }
}

void SetFromFlagTable(const uint8_t* flags, cLayerSet& layers, uint8_t mask)
{
  layers.Clear();
  for (int layer = 0; layer < 256; ++layer) {
    if ((flags[layer] & mask) == mask)
      layers.Insert(layer);
  }
}

void SetUsableLayers(uint8_t* flags, const cLayerSet& layers)
{
  for (int layer = 0; layer < 256; ++layer) {
    // Clearing comes first, so a layer of the set ends up usable whether or not it is a board or
    // schematic layer.
    if (BoardAndSchematicLayers.Contains(layer))
      flags[layer] &= uint8_t(~lfUsable);
    if (layers.Contains(layer))
      flags[layer] |= lfUsable;
  }
}

void SetLayerFlagBits(uint8_t* flags, int layer, uint8_t bits, bool on)
{
  uint8_t& f = flags[layer & 0xFF];
  f = on ? uint8_t(f | bits) : uint8_t(f & ~bits);
}

// ---------------------------------------------------------------------------------
// Layer sequence

void ParseLayerSequence(const QString& text, int excluded)
{
  QVector<int16_t> entries;
  const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  for (const QString& part : parts) {
    dflayers::ParseResult result = dflayers::ParseResult::TooMany;
    // Once the table is full, any further part is reported as too many without being parsed.
    if (entries.size() < lsMaxEntries)
      result = dflayers::ParsePart(part, excluded, entries, &dflayers::DefaultSequence());
    if (result == dflayers::ParseResult::Ok)
      continue;
    if (result == dflayers::ParseResult::TooMany)
      ShowError(TR("Too many layers in layer sequence '%1'").arg(text));
    else
      ShowError(TR("Invalid layer sequence entry '%1'").arg(part));
    entries.clear();
    break;
  }
  // Reached after an error, but also silently for an empty text or one whose entries were all
  // excluded.
  if (entries.isEmpty()) {
    for (int16_t entry : dflayers::DefaultSequence()) {
      if (entry != excluded)
        entries.append(entry);
    }
  }
  int16_t* table = dflayers::sequenceTable;
  // Everything behind the end mark is cleared too, so that a walker of an earlier,
  // longer table stops at the new end.
  std::memset(table, 0, sizeof dflayers::sequenceTable);
  // Entries start at index 1; the 0 before them stops a backward walk. A full 511 entries end at
  // index 511, leaving index 512 as the end mark.
  std::memcpy(table + 1, entries.constData(), size_t(entries.size()) * sizeof(int16_t));
}

const int16_t* GetLayerSequenceTable()
{
  return dflayers::sequenceTable;
}

cLayerSequence::cLayerSequence(bool forward, bool includeLayer0, int excluded)
  : cLayerSequence(CachedOptions.layerSequence, forward, includeLayer0, excluded)
{
}

cLayerSequence::cLayerSequence(const QString& sequence, bool forward, bool includeLayer0,
                               int excluded)
  : direction(forward ? 1 : -1), layer0Mode(includeLayer0 ? 1 : 0), excluded(excluded)
{
  // Must precede Reset, which looks for the end of the table to start a backward walk.
  ParseLayerSequence(sequence, excluded);
  Reset();
}

void cLayerSequence::Reset()
{
  std::memset(visited, 0, sizeof visited);
  if (direction > 0) {
    position = 1;
  } else {
    int end = 1;
    while (end <= lsMaxEntries && dflayers::sequenceTable[end] != 0)
      ++end;
    position = end - 1;
  }
  nextLeftover = 1;
  // Mode 0 never hands out layer 0, 2 means it is still due, and 1 that it has been handed out in
  // this walk.
  if (layer0Mode == 1)
    layer0Mode = 2;
}

int cLayerSequence::Next()
{
  const int16_t* table = dflayers::sequenceTable;
  while (position > 0 && position <= lsMaxEntries && table[position] != 0) {
    const int entry = table[position];
    // Moves on before the checks, since each "continue" would otherwise meet the same entry
    // forever.
    position += direction;
    const int layer = entry & 0xFF;
    if (visited[layer])
      continue;
    // An entry skipped for its mark is not noted as visited, so another entry of the same layer
    // can still supply it.
    if ((entry & lsTopOnly) && direction > 0)
      continue;
    if ((entry & lsBottomOnly) && direction < 0)
      continue;
    visited[layer] = true;
    return layer;
  }
  // Layers the table did not yield follow in ascending order, whatever the direction, including
  // one listed only with a mark this direction skips.
  while (nextLeftover <= 255) {
    const int layer = nextLeftover++;
    if (!visited[layer]) {
      visited[layer] = true;
      return layer;
    }
  }
  if (layer0Mode == 2) {
    layer0Mode = 1;
    return 0;
  }
  return -1;
}
