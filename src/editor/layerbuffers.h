// The off-screen layers of the screen display device: a one-bit mask for every layer
// 1 to 255 and a full-colour image for layer 0, made on first use, and the blend that
// lays a mask onto a picture in a translucent colour.
#pragma once

#include "editor/matrixpainter.h"

#include <QColor>
#include <QBrush>
#include <QImage>
#include <QMatrix>
#include <QPen>
#include <QPoint>
#include <QRect>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

class cLayerInfo;

struct cLayerBuffers {
  cLayerBuffers();
  ~cLayerBuffers();
  cLayerBuffers(const cLayerBuffers&) = delete;
  cLayerBuffers& operator=(const cLayerBuffers&) = delete;

  // Frees every buffer and takes the new size and drawing.
  void Setup(int w, int h, const cLayerInfo* layerTables, const QMatrix& matrix, bool highRes);
  void Resize(int w, int h);
  // Ends painting on every layer; what was drawn stays.
  void EndPainters();
  void Free();
  void SetOrigin(int x, int y);

  // The painter of the layer's buffer, made with its image when needed. After a
  // buffer could not be made, every layer draws on one shared scrap painter whose
  // picture nobody looks at.
  // Draws says whether the caller draws with it, or only asks for its brush.
  cMatrixPainter* GetLayerPainter(int layer, bool draws = true);
  // Whether the painter is the shared scrap painter.
  static bool IsScrapPainter(const cMatrixPainter* painter);
  // Takes a full-colour layer image that is no longer needed, to be cleared and used
  // again for the next layer 0 of its size: a picture as large as the view is slow to
  // make and clear, and mostly holds a few labels.
  void KeepSpare(std::unique_ptr<cImage> image);
  // Where layer 0 may hold pixels, kept for its image for as long as nothing but texts
  // that tell where they fall draw on it: a text raises TextReachFollows before it
  // takes the painter and adds its reach after drawing. Anything else that draws on
  // layer 0, or takes its painter out of the device, leaves the image to be looked at.
  void TextReachFollows() { m_textReachFollows = true; }
  void AddTextReach(const QRect& reach);
  void ForgetLayerZeroReach() { m_reach.known = false; }
  // The bands of rows of the full-colour image that may hold pixels that are not clear,
  // top to bottom: from the reach kept for it, or else looked for.
  const std::vector<QRect>& GetUsedBands(const QImage& image);

  int width = 0;
  int height = 0;
  const cLayerInfo* tables = nullptr;
  QMatrix viewMatrix;
  int originX = 0;
  int originY = 0;
  std::array<std::unique_ptr<cImage>, 256> images;
  std::array<std::unique_ptr<cMatrixPainter>, 256> painters;
  // How many painters each layer has had, so that what is known of one is not taken for
  // a later one made at the same address.
  std::array<uint32_t, 256> painterSerials{};
  bool highResolution = false;
  bool valid = true;
  bool mirrored = false;

  // The runs of the rows of a circle as the raster engine sets them with a one-pixel
  // pen and a solid brush or none, relative to the top-left of its square: circles of
  // one size and fill come out alike wherever they lie, and a board has thousands of
  // a few sizes. Kept for the life of the buffers.
  struct cRun {
    int y, from, to;
  };
  const std::vector<cRun>& GetCircleRuns(int size, const QPen& pen, const QBrush& brush);

  // A write of set pixels into a layer's mask, as DrawMaskLine, DrawMaskWideLine,
  // DrawMaskBlock (from a to b, both included) or DrawMaskRuns (moved by a) makes it.
  struct cMaskWrite {
    enum tKind : uint8_t { ThinLine, WideLine, Block, FilledBlock, Runs } kind;
    QPoint a, b;
    int width = 0;
    const std::vector<cRun>* runs = nullptr;
  };
  // Writes into the mask of the layer, which must have its image: at once, or, in large
  // buffers, later on a thread of their own while the drawing goes on. Such writes only
  // set pixels, so their order does not matter; the layer's painter waits for them
  // before it draws, and so does everything that ends the painters or frees the images.
  void WriteMask(int layer, const cMaskWrite& write);
  // Every write of the layer, or of all layers (-1), is in its mask on return.
  void SettleWrites(int layer = -1);
  // The layer's painter is handed to others, who may draw with it at any time: its
  // writes are done at once until it has a new painter.
  void WriteAtOnce(int layer);

private:
  struct cWriteBatch;
  class cWriter;
  static void BeforePainterDraws(void* buffers, int layer);
  // The writes of the layer waiting go to the helper thread.
  void HandOver(int layer);
  std::array<std::vector<cMaskWrite>, 256> m_waiting;
  std::array<int, 256> m_waitingCost{};
  std::array<bool, 256> m_writeAtOnce{};
  std::unique_ptr<cWriter> m_writer;
  std::map<std::tuple<int, bool, int>, std::vector<cRun>> m_circles;
  std::unique_ptr<cImage> m_spare;
  // What is known of one full-colour image: its key while it stays unchanged, and the
  // rectangles that may hold pixels.
  struct cReach {
    qint64 key = 0;
    bool known = false;
    std::vector<QRect> rects;
  };
  cReach m_reach;
  bool m_textReachFollows = false;
  qint64 m_bandsKey = 0;
  std::vector<QRect> m_bands;
};

// Rectangles gathered into bands of rows: the rectangles whose rows overlap or touch
// share a band as wide as all of them; top to bottom.
std::vector<QRect> GatherIntoBands(std::vector<QRect> rects);

// The bands of rows of a full-colour picture that hold pixels that are not clear,
// top to bottom, each as wide as those pixels reach in its rows.
std::vector<QRect> FindUsedBands(const QImage& image);

// Lays the set pixels of a one-bit mask onto the target at the origin: red, green and
// blue become colour x alpha / 255 + pixel x (255 - alpha) / 255, the result opaque.
void BlendMask(QImage& target, const QImage& mask, const QPoint& origin, const QColor& colour);
// A mask and the colour it is laid in.
struct cMaskColour {
  const QImage* mask;
  QColor colour;
};
// Lays the masks onto the target at the origin one after the other, each as BlendMask
// lays it; the picture comes out the same, but its rows are shared among threads.
void BlendMasks(QImage& target, const std::vector<cMaskColour>& masks, const QPoint& origin);
// BlendMasks on a target whose rectangle of the given size at the origin is first to be
// filled with the ground colour, made opaque: the picture is that of the fill and then
// BlendMasks, but the rectangle's old pixels are not read, and it is filled band by band
// with the masks while its rows are in the cache.
void BlendMasksOnGround(QImage& target, const std::vector<cMaskColour>& masks, const QPoint& origin,
                        const QSize& size, const QColor& ground);
// At most this many threads lay the masks of BlendMasks (1: all on the calling thread;
// 0, the default: the processors the program may run on). Returns the limit before.
int SetBlendThreads(int count);
// How many threads BlendMasks has started since the program began: they stay for the
// pictures that follow.
int BlendThreadsStarted();
// Whether BlendMask lays eight pixels at once in the wide registers where the processor
// has them (the default), or four; the result is the same. True when it now does.
bool SetWideBlend(bool on);

// Sets the pixels of a one-bit least-significant-first mask that the raster engine sets
// for a solid line of a one-pixel pen with round caps between the two pixels, which
// must differ: the line clipped to one pixel around the mask, stepped along its longer
// axis in fixed point, half a pixel added at each end. Thin lines are most of what a
// board draws, and the raster engine takes each pixel of a one-bit image on its slow
// path.
void DrawMaskLine(QImage& mask, const QPoint& a, const QPoint& b);
// Sets the pixels of a one-bit least-significant-first mask that the raster engine sets
// for a solid line of a round-capped pen of the width (2 or more pixels) between the two
// pixels, which must differ: the pen's outline as its stroker builds it, filled at pixel
// centres as its scan converter fills it. Wires zoomed in are mostly such lines, and the
// raster engine strokes and fills each through several passes and sets each pixel of a
// one-bit image on its slow path. False, with nothing set, when the line reaches so far
// out that the raster engine would clip its outline first.
bool DrawMaskWideLine(QImage& mask, const QPoint& a, const QPoint& b, int width);
// Whether DrawMaskWideLine sets the line's pixels rather than refusing it.
bool WideLineFitsMask(const QPoint& a, const QPoint& b, int width);
// Whether large layer buffers may write their masks on a thread of their own (the
// default) or always at once; the pictures are the same. Returns the choice before.
bool SetMaskWriter(bool on);
// Sets the pixels of a rectangle from its left and top up to and including its right
// and bottom pixel, or only those of its edges: what the raster engine sets for a
// rectangle with a one-pixel pen, filled solid or not filled.
void DrawMaskBlock(QImage& mask, const QRect& block, bool filled);
// Sets the runs, each from and to included, moved by the offset; they must lie inside
// the mask.
void DrawMaskRuns(QImage& mask, const std::vector<cLayerBuffers::cRun>& runs, const QPoint& offset);
