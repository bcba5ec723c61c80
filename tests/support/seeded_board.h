// Boards of seeded content for speed records: the same seed always gives the same
// board, written as the program writes it, so that loading and saving it gives the
// text back.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>

// A board with a library of three packages (a chip resistor, an eight-lead SMD and an
// eight-pin DIP), the elements on a grid, two-to-four-contact signals with wires on
// both copper layers and vias, and the pours as polygons of the signal GND.
// With supplies, GND and the two supply signals VCC and VDD also take several hundred of
// the contacts left over, partly routed; without, the text is the same as ever.
// With drcContent the board also gets what the design rule check's record needs: an
// outline, a name in the vector font in every package, the stop-mask and angle checks
// switched on, and below the elements one fault of each kind the check finds; without
// it the text stays as it was.
QString MakeSeededBoardText(uint32_t seed, int elementCount, int pourCount, bool supplies = false,
                            bool drcContent = false);

// A two-layer board for routing of about netCount signals: the seeded library's SMD and
// through-hole packages on a 12 mm grid inside an outline, every signal of net class 0
// with two or three contact references and no copper of its own. With groundPour the
// board also has a signal GND: the first free contact of every third element and a pour
// over the whole bottom layer inside the outline; without, the text is the same as ever.
QString MakeSeededRoutingBoardText(uint32_t seed, int netCount, bool groundPour = false);

// The other forms of the routing board, for the cost of a pour that does not block it.
struct tRoutingBoardForm {
  enum ePour {
    // No polygon.
    pourNone,
    // One pour over the whole pour layer inside the outline.
    pourWholeLayer,
    // A square island under each element whose GND contact is a through-hole pad, in the
    // 12 mm cell of the element, so that the channels between the rows and the columns
    // stay free.
    pourUnderElements,
  };
  // The inner layers 2 and 15 in the layer setup "(1*2*15*16)" and routed in automatic
  // direction at the outer layers' base cost, so that the router takes all four copper
  // layers: at the inner layers' default cost it leaves them nearly empty.
  bool fourLayers = false;
  ePour pour = pourNone;
  int pourLayer = 16;
  // The signal GND with the contacts of the pour but without its polygons: the board
  // without its pour, the same board less the polygons.
  bool leavePolygonsOut = false;
  // Not 0: every second contact of GND goes to a signal VCC instead, with a pour of its
  // own over the whole of this layer inside the outline (pourWholeLayer only).
  int supplyLayer = 0;
  // The pours hatched instead of solid.
  bool hatched = false;
};

// With the default form the text of the call above without groundPour, with
// {false, pourWholeLayer, 16} that with groundPour. The GND signal takes the first free
// contact of every third element, for pourUnderElements the first free pad of every
// element with a through-hole package instead.
QString MakeSeededRoutingBoardText(uint32_t seed, int netCount, const tRoutingBoardForm& form);

// A regular board as large boards are often laid out: one two-pad package (names and
// values in the vector font) on a 5.08 mm grid in rows of about the square root of the
// count, a signal on the top layer between neighbours of a row, every fifth of them
// through a via and on along the bottom, and a pour of GND on the bottom layer under
// each row. The same count always gives the same text.
QString MakeGridBoardText(int elementCount);

// FNV-1a over the UTF-8 of the text: a short fingerprint to print beside a time.
uint64_t HashText(const QString& text);

// The best of a few rounds of the step, in milliseconds: other work shares the machine.
double BestOf(int rounds, const std::function<void()>& step);

// A bare pass of the XML reader over the text, the reference a loader's time is measured
// against; the number of tokens read.
int CountXmlTokens(const QByteArray& xml);

// The <layer> lines of a board with the signal layers 1, 2, 15 and 16 and the pad, via,
// unrouted, dimension, placement, restrict and hole layers.
QString FourSignalLayerLines();
