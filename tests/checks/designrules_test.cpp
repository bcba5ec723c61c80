#include "checks/designrules.h"
#include "model/o_drawin.h"

#include "file_contents.h"
#include "message_answers.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <functional>

TEST(DesignRules, NewRulesAreTheDefaultTwoLayerSet)
{
  oDrawing drawing;
  cDesignRules rules(&drawing);
  EXPECT_EQ(rules.GetName(), QStringLiteral("default"));
  EXPECT_EQ(rules.GetLayerSetup(), QStringLiteral("(1*16)"));
  EXPECT_TRUE(rules.GetDescription().isEmpty());
  EXPECT_FALSE(rules.IsLibraryMode());
  EXPECT_EQ(rules.GetOwner(), &drawing);
}

TEST(DesignRules, DifferenceAndCopy)
{
  struct Case {
    const char* what;
    std::function<void(cDesignRules&)> change;
    bool differs;
  } cases[] = {
      {"nothing", [](cDesignRules&) {}, false},
      {"name", [](cDesignRules& r) { r.SetName(QStringLiteral("fab")); }, true},
      {"name case", [](cDesignRules& r) { r.SetName(QStringLiteral("Default")); }, true},
      {"description", [](cDesignRules& r) { r.SetDescription(QStringLiteral("x")); }, true},
      {"layer setup", [](cDesignRules& r) { r.SetLayerSetup(QStringLiteral("(1*2*15*16)")); }, true},
      {"library mode", [](cDesignRules& r) { r.SetLibraryMode(true); }, false},
  };
  oDrawing a, b;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cDesignRules mine(&a), other(&b);
    c.change(other);
    EXPECT_EQ(mine.Differs(other), c.differs);
    EXPECT_EQ(other.Differs(mine), c.differs);
    mine.CopyRulesOnly(other);
    EXPECT_FALSE(mine.Differs(other));
    EXPECT_EQ(mine.IsLibraryMode(), other.IsLibraryMode());
    EXPECT_EQ(mine.GetOwner(), &a) << "the owner stays";
  }
  // The net classes are the drawing's own and stay.
  cDesignRules withClasses(&a), without(&b);
  withClasses.AddNetClass(QStringLiteral("default"));
  withClasses.CopyRulesOnly(without);
  EXPECT_EQ(withClasses.GetNetClassCount(), 1);
  cDesignRules self(&a);
  self.CopyRulesOnly(self);
  EXPECT_EQ(self.GetName(), QStringLiteral("default"));
}

struct DruCase {
  const char* what;
  QByteArray content;
  bool loaded;
  const char* description;
  const char* layerSetup;
};

TEST(DesignRulesFile, TheDescriptionAndLayerSetUpAreTakenFromTheEntries)
{
  const DruCase cases[] = {
    {"plain", "description = Two layers\nlayerSetup = (1*16)\nmtCopper = 0.035mm 0.035mm\n", true, "Two layers",
     "(1*16)"},
    {"language and line breaks", "description[de] = Zwei \xc3\x84nderungen\\nmehr\r\nlayerSetup=(1+2*15+16)\r\n", true,
     "Zwei \xc3\x84nderungen\nmehr", "(1+2*15+16)"},
    {"a value holding =", "description = a = b\n", true, "a = b", "(1*16)"},
    {"no entry on a line", "description = x\nbroken line\n", false, "", "(1*16)"},
  };
  QTemporaryDir folder;
  for (const DruCase& c : cases) {
    SCOPED_TRACE(c.what);
    const QString path = folder.filePath(QStringLiteral("rules.dru"));
    ASSERT_TRUE(WriteFileBytes(path, c.content));
    cMessageAnswers answers;
    cDesignRules rules;
    EXPECT_EQ(rules.Load(path), c.loaded);
    EXPECT_EQ(rules.GetDescription(), QString::fromUtf8(c.description));
    EXPECT_EQ(rules.GetLayerSetup(), QLatin1String(c.layerSetup));
    EXPECT_EQ(rules.GetName(), c.loaded ? QStringLiteral("rules") : QStringLiteral("default"));
    EXPECT_EQ(answers.Texts(), c.loaded ? QStringList()
                                        : QStringList{QStringLiteral("Error in line 2 of file '%1'").arg(path)});
  }
  cMessageAnswers answers;
  cDesignRules rules;
  EXPECT_FALSE(rules.Load(folder.filePath(QStringLiteral("none.dru"))));
  EXPECT_EQ(answers.Texts(), QStringList{QStringLiteral("Can't open '%1'").arg(folder.filePath(QStringLiteral("none.dru")))});
}

TEST(DesignRules, MicroViaSpans)
{
  // The minimum drill is 112000; micro vias have no drill of their own by default.
  struct Case {
    const char* what;
    uint8_t span;
    cLayerSet layers;
    int drill;
    int microViaDrill;
    bool micro;
  };
  const Case cases[] = {
      {"one layer of the set", 0x10, {1, 16, cLayerSet::BSEND}, 96000, 3196800, true},
      {"two layers of the set", 0x20, {1, 2, 16, cLayerSet::BSEND}, 96000, 3196800, true},
      {"three layers of the set", 0x20, {1, 2, 3, 16, cLayerSet::BSEND}, 96000, 3196800, false},
      {"the full span", 0xF0, {1, 16, cLayerSet::BSEND}, 96000, 3196800, false},
      {"drill at the minimum", 0x10, {1, 16, cLayerSet::BSEND}, 112000, 3196800, false},
      {"drill 0 takes the micro-via drill", 0x10, {1, 16, cLayerSet::BSEND}, 0, 3196800, false},
      {"... which may be below the minimum", 0x10, {1, 16, cLayerSet::BSEND}, 0, 100000, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cDesignRules rules;
    rules.msMicroVia = c.microViaDrill;
    EXPECT_EQ(rules.IsMicroViaSpan(c.span, c.layers, c.drill), c.micro);
  }
}

TEST(DesignRules, ViaShapesAndStopFrames)
{
  cDesignRules rules;
  for (int layer : {1, 16, 29, 30})
    EXPECT_EQ(rules.GetViaShape(layer, 2), 2) << layer;
  for (int layer : {2, 15, 18, 20})
    EXPECT_EQ(rules.GetViaShape(layer, 0), 1) << layer;

  rules.mvStopFrame = 0.1;
  rules.mlMinStopFrame = 10000;
  rules.mlMaxStopFrame = 50000;
  struct Frame {
    int size, frame;
  };
  for (const Frame& f : {Frame{50000, 10000}, Frame{200005, 20001}, Frame{200004, 20000}, Frame{900000, 50000}})
    EXPECT_EQ(rules.GetStopMaskFrame(f.size), f.frame) << f.size;
  // A lower limit above the upper one gives the upper one.
  rules.mlMinStopFrame = 60000;
  EXPECT_EQ(rules.GetStopMaskFrame(50000), 50000);
}
