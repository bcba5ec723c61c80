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
