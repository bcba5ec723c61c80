/*
 * Tests how a BGA job turns its via span table into via types, and the lookups and filters the job
 * relies on. The via type tests write runs of span bytes into the table, set rules and settings,
 * and only then call BuildBgaViaTypes, which takes all of them into account; the result is
 * compared as a list of spans in order. The other tests use small pad fields, one real board and
 * hand-made records to check margins, signal names, net filters and first-match searches.
 */
#include "ar_bga_fixture.h"

#include "autorouter/arbga.h"
#include "autorouter/arbga_settings.h"
#include "checks/dfvias.h"
#include "model/o_board.h"
#include "model/o_connec.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_librar.h"
#include "model/o_signal.h"

#include "../model/library_objects.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <vector>

namespace {

// The spans of the job's via types in list order, micro types marked by a "m".
QStringList BgaViaTypeSpans(const cAutoBGAMain& job)
{
  // The order is part of the result, because FindViaType searches the same list.
  QStringList spans;
  for (const cBgaViaType* type : job.viaTypes)
    spans << QStringLiteral("%1-%2%3")
                 .arg(type->FirstLayer())
                 .arg(type->LastLayer())
                 .arg(type->microVia ? "m" : "");
  return spans;
}

// Writes the run for higher layer index i and lower index j. The upper half of a span byte is the
// last layer and the lower half the first, so 0x21 means layers 1 to 2. The remaining bytes up to
// sixteen are filled with the invalid span, which ends the run and wipes longer earlier content.
void BgaSetRun(cAutoBGAMain& job, int i, int j, const std::vector<uint8_t>& run)
{
  uint8_t* entry = job.ViaSpanTable().spanLists[i][j];
  for (size_t k = 0; k < 16; ++k)
    entry[k] = k < run.size() ? run[k] : InvalidViaSpan;
}

struct tBgaViaTypeJob : public tBgaFieldJob {
  explicit tBgaViaTypeJob(int layers = 4, bool micro = true) : tBgaFieldJob(layers, micro)
  {
    // Runs that a test does not write have to be empty, so the table is initialised before any is
    // set.
    InitViaSpanTable(job.ViaSpanTable());
    rules.msDrill = 112000;
    // Smaller than the drill above, so micro types are possible unless a test changes the rule.
    rules.msMicroVia = 64000;
  }
};

} // namespace

TEST(BgaViaTypes, MicroTypesNeedTheRuleAndTheElementSettings)
{
  // Micro types need a micro drill strictly below the normal 112000, so the equal value already
  // gives none. The element's own setting can switch them off in spite of a fitting rule.
  struct tCase {
    int32_t microDrill;
    bool settingsOn;
    bool micro;
  } cases[] = {
      {64000, true, true},
      {112000, true, false},
      {200000, true, false},
      {64000, false, false},
  };
  for (const tCase& c : cases) {
    tBgaViaTypeJob f;
    f.rules.msMicroVia = c.microDrill;
    f.job.bgaSettings->microVias = c.settingsOn;
    BgaSetRun(f.job, 1, 0, {0x10});
    BuildBgaViaTypes(f.job);
    EXPECT_EQ(f.job.microVias != 0, c.micro) << c.microDrill << " " << c.settingsOn;
    EXPECT_EQ(BgaViaTypeSpans(f.job), c.micro ? QStringList({"0-1", "0-1m"}) : QStringList({"0-1"}))
        << c.microDrill << " " << c.settingsOn;
  }
}

TEST(BgaViaTypes, RunsAreReadUpToTheirFirstInvalidSpan)
{
  // A byte whose first layer lies above its last is invalid and ends the run. 0x01 does so at
  // once, and in the second row 0x23 keeps 0x20 from being read. Equal halves are valid and give a
  // type on one layer. A micro type is added only between neighbouring layers: 0x10 gets one, 0x20
  // and 0x30 do not.
  struct tCase {
    const char* name;
    std::vector<uint8_t> run;
    QStringList spans;
  } cases[] = {
      {"first byte invalid", {0x01, 0x10}, {}},
      {"ends at the invalid byte", {0x10, 0x23, 0x20}, {"0-1", "0-1m"}},
      {"equal halves go on", {0x11, 0x10}, {"1-1", "0-1", "0-1m"}},
      {"wide spans get no micro type", {0x20, 0x30}, {"0-2", "0-3"}},
  };
  for (const tCase& c : cases) {
    tBgaViaTypeJob f;
    BgaSetRun(f.job, 1, 0, c.run);
    BuildBgaViaTypes(f.job);
    EXPECT_EQ(BgaViaTypeSpans(f.job), c.spans) << c.name;
  }
}

TEST(BgaViaTypes, PlainTypesAreMergedMicroTypesAreNot)
{
  tBgaViaTypeJob f;
  BgaSetRun(f.job, 1, 0, {0x10});
  BgaSetRun(f.job, 2, 0, {0x10, 0x20});
  BgaSetRun(f.job, 2, 1, {0x21});
  // Above the job's highest layer index: never read.
  BgaSetRun(f.job, 3, 0, {0x30});
  // With 2 as the last layer index, the run stored for index 3 is out of reach.
  f.job.SetLastRouterLayer(2);
  BuildBgaViaTypes(f.job);
  // 0x10 stands in two runs: its plain type is made once, its micro type once per run. Run 1-0
  // gives the first two entries, run 2-0 adds the second 0-1m and 0-2, and run 2-1 the last two.
  EXPECT_EQ(BgaViaTypeSpans(f.job), QStringList({"0-1", "0-1m", "0-1m", "0-2", "1-2", "1-2m"}));
  EXPECT_EQ(FindViaType(f.job, 0x10), f.job.viaTypes[0]);
  // Entry 4 is the plain 1-2, which precedes its micro twin at 5.
  EXPECT_EQ(FindViaType(f.job, 0x21), f.job.viaTypes[4]);
  EXPECT_EQ(FindViaType(f.job, 0x31), nullptr);
}

TEST(BgaViaTypes, TheSpanOverAllSixteenLayersIsAPlainTypeOnly)
{
  tBgaViaTypeJob f(16);
  // Both bytes have 15 as their last layer, the highest a half byte can hold. Only the second
  // joins neighbours and gets a micro type.
  BgaSetRun(f.job, 15, 0, {0xF0});
  BgaSetRun(f.job, 15, 14, {0xFE});
  BuildBgaViaTypes(f.job);
  EXPECT_EQ(BgaViaTypeSpans(f.job), QStringList({"0-15", "14-15", "14-15m"}));
  EXPECT_EQ(f.job.viaTypes[0]->layers.size(), 16);
  EXPECT_EQ(f.job.viaTypes[0]->layerPairs.size(), 15);
}

TEST(BgaViaTypes, LayersAndPairsOfASpan)
{
  // A layer pair joins two neighbouring layers and has the index of the lower one, so 0x21 uses
  // pair 1 alone and a span on a single layer has no pair.
  struct tCase {
    uint8_t span;
    std::vector<int> layers;
    std::vector<int> pairs;
  } cases[] = {
      {0x21, {1, 2}, {1}},
      {0x30, {0, 1, 2, 3}, {0, 1, 2}},
      {0x22, {2}, {}},
  };
  for (const tCase& c : cases) {
    tBgaViaTypeJob f;
    cBgaViaType type(c.span, 10.0, 0);
    // An entry from before must not survive: for 0x21 the result is layers 1 and 2, without this
    // 0.
    type.layers.append(f.job.layers[0]);
    FillViaTypeLayers(f.job, type);
    std::vector<int> layers, pairs;
    for (const cRouterLayer* layer : type.layers)
      layers.push_back(f.job.layers.indexOf(const_cast<cRouterLayer*>(layer)));
    for (const cLayerPair* pair : type.layerPairs)
      pairs.push_back(f.job.layerPairs.indexOf(const_cast<cLayerPair*>(pair)));
    EXPECT_EQ(layers, c.layers) << int(c.span);
    EXPECT_EQ(pairs, c.pairs) << int(c.span);
  }
}

TEST(BgaViaTypes, ClearingEmptiesEveryList)
{
  tBgaViaTypeJob f;
  BgaSetRun(f.job, 1, 0, {0x10});
  BuildBgaViaTypes(f.job);
  f.AddField(2, 2, kBgaMillimetre);
  // Makes sure there is something to clear, or the checks below would prove nothing.
  ASSERT_FALSE(f.job.viaTypes.isEmpty());
  // The via types go first, as they hold pointers to the layer pairs cleared next.
  ClearViaTypes(f.job);
  ClearLayerPairs(f.job);
  ClearBgaPads(f.job);
  EXPECT_TRUE(f.job.viaTypes.isEmpty());
  EXPECT_TRUE(f.job.layerPairs.isEmpty());
  EXPECT_TRUE(f.job.bgaPads.isEmpty());
}

TEST(BgaViaTypes, EveryRunSetsTheViaSiteMarginsFromItsOwnPitch)
{
  tBgaFieldJob f(2);
  f.rules.mdWirePad = 100000;
  // 0.5 mm pitch: no wire with 2 x 100000 clearance fits.
  f.AddField(3, 3, kBgaMillimetre / 2, 0, false);
  ASSERT_TRUE(f.Connect());
  EXPECT_EQ(f.job.wireFits, 0);
  EXPECT_EQ(std::vector<int32_t>(
                {f.job.viaMarginLeft, f.job.viaMarginTop, f.job.viaMarginRight, f.job.viaMarginBottom}),
            std::vector<int32_t>({1, 1, 2, 2}));
  // The same job on a wide field, as the next run finds it.
  f.NewRun();
  f.AddField(3, 3, 2 * kBgaMillimetre, 0, false);
  ASSERT_TRUE(f.Connect());
  EXPECT_EQ(f.job.wireFits, 1);
  EXPECT_EQ(std::vector<int32_t>(
                {f.job.viaMarginLeft, f.job.viaMarginTop, f.job.viaMarginRight, f.job.viaMarginBottom}),
            std::vector<int32_t>({3, 3, 4, 4}));
  // Another job keeps its own.
  tBgaFieldJob other(2);
  EXPECT_EQ(other.job.viaMarginLeft, 3);
}

TEST(BgaSignalNames, TheBoardSignalReferringToAPadOfTheSignalNamesIt)
{
  oDrawing drawing;
  drawing.InitNewDrawing(QStringLiteral("x"), emBoard);
  oLibrary library;
  oPackage* package = LibraryObjects::AddPackage(library, QStringLiteral("BGA4"));
  LibraryObjects::AddSmd(*package, QStringLiteral("A1"), 0, 0);
  LibraryObjects::AddSmd(*package, QStringLiteral("A2"), 1000, 0);
  auto* element = new oElement(drawing.GetBoard());
  element->SetName(QStringLiteral("U1"));
  element->ApplyPackage(package);
  drawing.GetBoard()->Insert(element);
  const std::vector<oAny*> contacts = element->GetContacts();
  ASSERT_EQ(contacts.size(), 2u);
  // A null contact gives a signal without any reference.
  const auto addSignal = [&](const QString& name, oAny* contact) {
    auto* signal = new oSignal(drawing.GetBoard());
    signal->SetName(name);
    drawing.GetBoard()->Insert(signal);
    if (contact != nullptr) {
      auto* reference = new oContactRef(signal);
      reference->Set(element, contact->ToContact());
      signal->Insert(reference);
    }
  };
  // EMPTY comes first and has to be passed over. VCC is inserted before GND while the router
  // signals are made the other way round, so matching by position would return the wrong names.
  addSignal(QStringLiteral("EMPTY"), nullptr);
  addSignal(QStringLiteral("VCC"), contacts[1]);
  addSignal(QStringLiteral("GND"), contacts[0]);

  tBgaFieldJob f(1);
  f.job.bgaElement = element;
  cRouterSignal* gnd = f.AddSignal();
  cRouterSignal* vcc = f.AddSignal();
  cRouterSignal* none = f.AddSignal();
  // The pad's contact links the router signal to the board: the name is that of the board signal
  // whose reference points to the same contact.
  f.AddPad(0, 0, 0, gnd)->contact = contacts[0];
  f.AddPad(1000, 0, 0, vcc)->contact = contacts[1];
  EXPECT_EQ(BgaSignalName(f.job, gnd), QStringLiteral("GND"));
  EXPECT_EQ(BgaSignalName(f.job, vcc), QStringLiteral("VCC"));
  // Without pads there is nothing to match, and the name stays empty.
  EXPECT_TRUE(BgaSignalName(f.job, none).isEmpty());
}

TEST(BgaSettings, NetFilterAndLayerEntries)
{
  tBgaSettings settings;
  EXPECT_TRUE(settings.AdmitsSignal(QStringLiteral("ANY"))) << "an empty exclude list admits every signal";
  settings.excludeNets = false;
  EXPECT_FALSE(settings.AdmitsSignal(QStringLiteral("ANY"))) << "an empty include list admits none";
  settings.nets << QStringLiteral("GND");
  EXPECT_TRUE(settings.AdmitsSignal(QStringLiteral("GND")));
  EXPECT_FALSE(settings.AdmitsSignal(QStringLiteral("gnd"))) << "names compare with their case";
  // The same list now refuses what it admitted before.
  settings.excludeNets = true;
  EXPECT_FALSE(settings.AdmitsSignal(QStringLiteral("GND")));

  settings.layers.emplace_back(new tBgaLayerEntry{1, false, {QStringLiteral("A")}});
  settings.layers.emplace_back(new tBgaLayerEntry{16, true, {QStringLiteral("A")}});
  // Layer 1 admits just the names in its entry, layer 16 refuses just those, and layer 2 has no
  // entry and admits both.
  struct tCase {
    int layer;
    const char* name;
    bool allowed;
  } cases[] = {
      {1, "A", true}, {1, "B", false}, {16, "A", false}, {16, "B", true}, {2, "A", true}, {2, "B", true},
  };
  for (const tCase& c : cases)
    EXPECT_EQ(settings.AllowsLayer(c.layer, QString::fromLatin1(c.name)), c.allowed) << c.layer << c.name;
  EXPECT_EQ(settings.FindLayer(16), settings.layers[1].get());
  EXPECT_EQ(settings.FindLayer(3), nullptr);
}

TEST(BgaLookups, FirstMatchInListOrder)
{
  tBgaFieldJob f(1);
  cRouterSignal* signal = f.AddSignal();
  BgaPadRecord* first = f.AddPad(0, 0, 0, signal);
  BgaPadRecord* second = f.AddPad(1000, 0, 0, signal);
  cContactPoint* p1 = first->smdContact->point;
  cContactPoint* p2 = second->smdContact->point;
  EXPECT_EQ(FindPartOfContactPoint(*signal, p2), signal->parts[1]);
  cContactPoint stray(5, 5);
  EXPECT_EQ(FindPartOfContactPoint(*signal, &stray), nullptr);

  // p1 is in both clusters and must be found in the first; p2 is in the second alone.
  f.job.padClusters = {{p1}, {p2, p1}};
  EXPECT_EQ(FindPadCluster(f.job, p1), &f.job.padClusters[0]);
  EXPECT_EQ(FindPadCluster(f.job, p2), &f.job.padClusters[1]);
  EXPECT_EQ(FindPadCluster(f.job, &stray), nullptr);

  // Cleared first, so the flag seen on the second part can only come from the call below.
  for (cSignalPart* part : signal->parts)
    part->bgaFlag = 0;
  SetBgaFlagOfSmdContact(*signal, second->smdContact);
  EXPECT_EQ(signal->parts[0]->bgaFlag, 0);
  EXPECT_EQ(signal->parts[1]->bgaFlag, 1);

  WorkGraph graph;
  cRouterVertex* a = f.job.routerGraph.AddRouterVertex(nullptr, nullptr);
  cRouterVertex* b = f.job.routerGraph.AddRouterVertex(nullptr, nullptr);
  WorkVertex* wa = AddWorkVertex(graph, a);
  // A second work vertex for the same router vertex: the search must return the earlier one. b
  // exists in the router graph but was never added to the work graph, so it is not found.
  AddWorkVertex(graph, a);
  EXPECT_EQ(FindWorkVertex(graph, a), wa);
  EXPECT_EQ(FindWorkVertex(graph, b), nullptr);
}
