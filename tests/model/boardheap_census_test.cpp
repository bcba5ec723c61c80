// Where the heap of a loaded board goes, kind by kind: a record beside the load benchmark's
// figure of the heap against the file, so that a change meant to make a board smaller can
// be aimed at the largest shares and its effect on each share read off.
#include "file_contents.h"
#include "filelocation.h"
#include "message_answers.h"
#include "model/drawfile.h"
#include "model/o_board.h"
#include "model/o_connec.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_list.h"
#include "model/o_macro.h"
#include "model/o_pad.h"
#include "model/o_polygo.h"
#include "model/o_signal.h"
#include "model/o_smd.h"
#include "model/o_via.h"
#include "model/o_wire.h"
#include "seeded_board.h"

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <typeindex>

namespace {

long long HeapInUseBytes()
{
  const struct mallinfo2 info = mallinfo2();
  return static_cast<long long>(info.uordblks + info.hblkhd);
}

// The size of each kind of object the seeded board holds; the kinds not listed are
// counted without a size.
size_t SizeOfKind(const oAny* object)
{
  static const std::map<std::type_index, size_t> sizes = {
      {typeid(oElement), sizeof(oElement)}, {typeid(oPackage), sizeof(oPackage)},
      {typeid(oSmd), sizeof(oSmd)},         {typeid(oPad), sizeof(oPad)},
      {typeid(oWire), sizeof(oWire)},       {typeid(oSignal), sizeof(oSignal)},
      {typeid(oContactRef), sizeof(oContactRef)}, {typeid(oVia), sizeof(oVia)},
      {typeid(oPolygon), sizeof(oPolygon)}};
  const auto found = sizes.find(typeid(*object));
  return found == sizes.end() ? 0 : found->second;
}

// Each object's bytes, and those of the blocks and entries of its child lists (list
// blocks are cut at their size, entries as reserved or grown: the entries counted here
// are the least they take), under the share it is counted in.
struct cShare {
  long long objects = 0, bytes = 0, unsized = 0;
};

class cCensus
{
public:
  std::map<std::string, cShare> shares;

  void Count(const std::string& share, oAny* object)
  {
    cShare& into = shares[share + " " + object->GetTypeName().toStdString()];
    ++into.objects;
    const size_t size = SizeOfKind(object);
    into.bytes += static_cast<long long>(size);
    into.unsized += size == 0;
    for (cObjectList* list : object->GetChildLists()) {
      if (list->IsEmpty())
        continue;
      cShare& lists = shares[share + " child lists (block and entries)"];
      ++lists.objects;
      lists.bytes += static_cast<long long>(sizeof(cObjectListBlock) + 16 * size_t(list->Count()));
      for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next())
        Count(share, child);
    }
  }
};

// The seeded board of elementCount elements: what its kinds take, and the heap the whole
// load held at its end. The heap's rest is names, values and the drawing's indexes.
void RunHeapCensus(int elementCount)
{
  cMessageAnswers answers;
  QTemporaryDir folder;
  const QString source = folder.filePath(QStringLiteral("seeded.brd"));
  const QByteArray text = MakeSeededBoardText(1, elementCount, elementCount / 250).toUtf8();
  ASSERT_TRUE(WriteFileBytes(source, text));
  // A first load runs code that takes memory once per process; the one measured follows.
  {
    const QString warmUp = folder.filePath(QStringLiteral("warm-up.brd"));
    ASSERT_TRUE(WriteFileBytes(warmUp, MakeSeededBoardText(2, 40, 2).toUtf8()));
    std::unique_ptr<oDrawing> drawing(LoadDrawingFile(warmUp, cFileLocation(warmUp), false, true));
    ASSERT_TRUE(drawing);
  }
  const long long start = HeapInUseBytes();
  std::unique_ptr<oDrawing> drawing(LoadDrawingFile(source, cFileLocation(source), false, true));
  const long long heap = HeapInUseBytes() - start;
  ASSERT_TRUE(drawing && drawing->GetBoard());
  const oBoard* board = drawing->GetBoard();

  cCensus census;
  int elements = 0;
  long long placedContacts = 0;
  ForEachObject(board->GetElements(), [&](oAny* object) {
    ++elements;
    census.Count("element:", object);
    if (oPackage* placed = object->ToElement()->GetPlacedPackage()) {
      census.Count("element's placed package:", placed);
      placedContacts += static_cast<long long>(object->ToElement()->GetContacts().size());
    }
  });
  ForEachObject(board->GetSignals(), [&](oAny* object) { census.Count("signal:", object); });

  const double fileBytes = double(text.size());
  long long counted = 0;
  std::printf("seeded board of %d elements: file %lld kB, heap held at the load's end %lld kB (%.2fx the file)\n",
              elementCount, static_cast<long long>(text.size() / 1024), heap / 1024, double(heap) / fileBytes);
  for (const auto& [name, share] : census.shares) {
    counted += share.bytes;
    std::printf("  %-60s %8lld objects %8lld kB  %5.1f%% of the heap, %.2fx the file%s\n", name.c_str(),
                share.objects, share.bytes / 1024, 100.0 * double(share.bytes) / double(heap),
                double(share.bytes) / fileBytes, share.unsized ? " (size not known)" : "");
  }
  std::printf("  %-60s %17lld kB  %5.1f%% of the heap, %.2fx the file\n", "the rest: names, values, indexes",
              (heap - counted) / 1024, 100.0 * double(heap - counted) / double(heap),
              double(heap - counted) / fileBytes);
  std::printf("  per element: heap %lld bytes, of it %.0f bytes in its placed package\n", heap / elementCount,
              double(census.shares["element's placed package: Package"].bytes +
                     census.shares["element's placed package: Smd"].bytes +
                     census.shares["element's placed package: Pad"].bytes +
                     census.shares["element's placed package: Wire"].bytes +
                     census.shares["element's placed package: child lists (block and entries)"].bytes) /
                  elementCount);

  // The census must have found the board the text holds, and can count no more than the
  // load held.
  EXPECT_EQ(elements, elementCount);
  EXPECT_EQ(census.shares["element's placed package: Smd"].objects +
                census.shares["element's placed package: Pad"].objects,
            placedContacts);
  EXPECT_GT(placedContacts, 2LL * elementCount);
  EXPECT_LE(counted, heap);
}

} // namespace

TEST(BoardHeap, DISABLED_CensusOfTheLoadedBoard)
{
  RunHeapCensus(2000);
  RunHeapCensus(20000);
}
