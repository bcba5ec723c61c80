#include "checks/designrules.h"
#include "model/o_drawin.h"

#include <gtest/gtest.h>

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
