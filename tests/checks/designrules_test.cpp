#include "checks/designrules.h"
#include "model/o_drawin.h"

#include <gtest/gtest.h>

#include <functional>

TEST(DesignRules, NewRulesAreTheDefaultTwoLayerSet)
{
  oDrawing drawing;
  cDesignRules rules(&drawing);
  EXPECT_EQ(rules.name, QStringLiteral("default"));
  EXPECT_EQ(rules.layerSetup, QStringLiteral("(1*16)"));
  EXPECT_TRUE(rules.description.isEmpty());
  EXPECT_FALSE(rules.libraryMode);
  EXPECT_EQ(rules.owner, &drawing);
}

TEST(DesignRules, DifferenceAndCopy)
{
  struct Case {
    const char* what;
    std::function<void(cDesignRules&)> change;
    bool differs;
  } cases[] = {
      {"nothing", [](cDesignRules&) {}, false},
      {"name", [](cDesignRules& r) { r.name = QStringLiteral("fab"); }, true},
      {"name case", [](cDesignRules& r) { r.name = QStringLiteral("Default"); }, true},
      {"description", [](cDesignRules& r) { r.description = QStringLiteral("x"); }, true},
      {"layer setup", [](cDesignRules& r) { r.layerSetup = QStringLiteral("(1*2*15*16)"); }, true},
      {"library mode", [](cDesignRules& r) { r.libraryMode = true; }, false},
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
    EXPECT_EQ(mine.libraryMode, other.libraryMode);
    EXPECT_EQ(mine.owner, &a) << "the owner stays";
  }
  cDesignRules self(&a);
  self.CopyRulesOnly(self);
  EXPECT_EQ(self.name, QStringLiteral("default"));
}
