// The speed of reading and merging an engine result on the seeded board of 2,000
// elements: a generated result of one net record per signal (up to 2,000), each with a
// three-point path from its first contact and every fifth with a via, read and merged
// as the bridge does; beside it, in the same run, a bare pass that only joins the file's
// lines and splits them into tokens.
#include "route_board.h"

#include "model/o_board.h"
#include "model/o_connec.h"
#include "model/o_signal.h"
#include "routing/anypolymap.h"
#include "routing/simplifyda.h"

#include "seeded_board.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

namespace SimplifyDaBenchmark {

using namespace RouteBoard;

// Joined lines split at blanks and parentheses: the least any reader of the file does.
size_t CountTokens(const QString& path)
{
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
    return 0;
  QByteArray joined;
  while (!file.atEnd())
    joined += file.readLine().trimmed();
  size_t tokens = 0;
  bool inToken = false;
  for (const char c : joined) {
    const bool separator = c == ' ' || c == '(' || c == ')';
    tokens += separator && c != ' ';
    if (!separator && !inToken)
      ++tokens;
    inToken = !separator;
  }
  return tokens;
}

TEST(SimplifyDaBenchmark, DISABLED_SeededBoardResultReadAndMerged)
{
  oAnyPolyMap::Instance().Clear();
  tRouteBoard b(MakeSeededBoardText(1, 2000, 8).toUtf8());
  ASSERT_TRUE(b.board());

  // One record per signal with a contact, from that contact's centre.
  QByteArray result;
  int nets = 0;
  for (cObjectListIterator it(const_cast<cObjectList&>(b.board()->GetSignals())); oAny* entry = it.Current();
       it.Next()) {
    const oSignal* signal = entry->ToSignal();
    const oContactRef* reference = nullptr;
    for (cObjectListIterator c(const_cast<cObjectList&>(signal->GetChildren())); oAny* child = c.Current(); c.Next())
      if ((reference = child->ToContactRef()))
        break;
    if (!reference || nets == 2000)
      continue;
    int32_t x = 0, y = 0;
    reference->GetContact()->GetCenter(x, y);
    result += "(net \"" + SanitizeDsnName(signal->GetName()) + "\"\n  (wire (path \"Top\" 48000 " +
              QByteArray::number(x) + " " + QByteArray::number(y) + " " + QByteArray::number(x + 160000) + " " +
              QByteArray::number(y) + "\n " + QByteArray::number(x + 160000) + " " + QByteArray::number(y + 160000) +
              "))\n";
    if (nets % 5 == 0)
      result += "  (via \"Round$0.4OD0.8ID0.8L1-16\" " + QByteArray::number(x + 160000) + " " +
                QByteArray::number(y + 160000) + ")\n";
    result += ")\n";
    ++nets;
  }
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("temp.nto"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(result);
  file.close();

  QElapsedTimer timer;
  timer.start();
  const size_t tokens = CountTokens(path);
  const qint64 bareNs = timer.nsecsElapsed();

  timer.restart();
  const cNtoReader reader(b.board(), path, nullptr);
  const std::vector<NtoNet> records = reader.Read();
  const qint64 readNs = timer.nsecsElapsed();
  b.drawing()->BeginUndoStep(QStringLiteral("Quick Route Signals"));
  int merged = 0;
  for (const NtoNet& net : records)
    merged += reader.MergeNet(net, b.drawing());
  b.drawing()->EndUndoStep();
  const qint64 mergeNs = timer.nsecsElapsed();

  size_t wires = 0, vias = 0;
  for (const NtoNet& net : records) {
    for (const NtoWire& wire : net.wires)
      wires += wire.points.size() - 1;
    vias += net.vias.size();
  }
  const uint64_t hash = HashText(b.BoardXml());
  std::printf("read and merge of %d nets (%zu wires, %zu vias): %.2f ms, of which reading %.2f ms; board hash "
              "%016llx\n",
              merged, wires, vias, mergeNs / 1e6, readNs / 1e6, static_cast<unsigned long long>(hash));
  std::printf("bare token pass over the same %lld bytes: %.2f ms, %zu tokens; ratio %.2f (reading alone %.2f)\n",
              static_cast<long long>(result.size()), bareNs / 1e6, tokens,
              bareNs > 0 ? double(mergeNs) / double(bareNs) : 0.0, bareNs > 0 ? double(readNs) / double(bareNs) : 0.0);
  EXPECT_EQ(merged, nets);
  EXPECT_EQ(records.size(), size_t(nets));
  EXPECT_GT(tokens, size_t(nets) * 10);
  oAnyPolyMap::Instance().Clear();
}

} // namespace SimplifyDaBenchmark
