// Choosing a service address by the development environment the program runs in.
#include "webapi/webapiengine.h"

#include "scoped_environment.h"

#include <gtest/gtest.h>

#include <QList>
#include <QPair>
#include <QString>

namespace {

using Table = QList<QPair<QString, QString>>;

const QString kDefault = QStringLiteral("https://production.example");

Table Services()
{
  return {{QStringLiteral("ALPHA.*"), QStringLiteral("alpha")},
          {QStringLiteral("BETA.*"), QStringLiteral("beta")},
          {QStringLiteral("STAGING"), QStringLiteral("staging")},
          {QStringLiteral("LOCAL"), QStringLiteral("local")}};
}

} // namespace

TEST(SelectForDevEnvironment, TakesTheFirstMatchingPairOrTheDefault)
{
  const struct {
    const char* what;
    const char* environment; // null: unset
    Table table;
    QString expected;
  } cases[] = {
    {"unset, the services", nullptr, Services(), kDefault},
    {"unset, any set environment", nullptr, {{QStringLiteral(".+"), QStringLiteral("any")}}, kDefault},
    {"beta with local editors takes beta before local", "BETA_WITH_LOCAL_EDITORS",
     {{QStringLiteral("ALPHA.*"), QStringLiteral("alpha")},
      {QStringLiteral("BETA.*"), QStringLiteral("beta")},
      {QStringLiteral("LOCAL"), QStringLiteral("local")}},
     QStringLiteral("beta")},
    {"the search is not anchored", "ALPHA_WITH_LOCAL_EDITORS", {{QStringLiteral("LOCAL"), QStringLiteral("local")}},
     QStringLiteral("local")},
    {"a lower-case known name is unknown", "staging", Services(), kDefault},
    {"patterns are case-sensitive", "STAGING", {{QStringLiteral("staging"), QStringLiteral("lower")}}, kDefault},
    {"an empty table", "BETA", {}, kDefault},
    {"a matching pair with an empty value", "BETA", {{QStringLiteral("BETA"), QString()}}, kDefault},
    {"an invalid pattern is passed over", "BETA",
     {{QStringLiteral("BETA("), QStringLiteral("broken")}, {QStringLiteral("BET"), QStringLiteral("beta")}},
     QStringLiteral("beta")},
    {"an empty-matching pattern matches a null name", nullptr, {{QStringLiteral("^$"), QStringLiteral("empty")}},
     QStringLiteral("empty")},
    {"an unknown name counts as none", "GAMMA", {{QStringLiteral("GAMMA"), QStringLiteral("gamma")}}, kDefault},
  };
  for (const auto& c : cases) {
    cScopedEnvironment scope("KELVODEVENVIRONMENT", c.environment ? QString::fromLatin1(c.environment) : QString());
    EXPECT_EQ(SelectForDevEnvironment(QStringLiteral("KELVO_NEWS_SERVER_URL"), kDefault, c.table), c.expected)
        << c.what;
  }
}

TEST(SelectForDevEnvironment, TheVariableNameTakesNoPartInTheChoice)
{
  cScopedEnvironment environment("KELVODEVENVIRONMENT", QStringLiteral("LOCAL"));
  cScopedEnvironment override("KELVO_TEST_OVERRIDE_URL", QStringLiteral("https://override.example"));
  const Table table = {{QStringLiteral("LOCAL"), QStringLiteral("local")}};
  EXPECT_EQ(SelectForDevEnvironment(QStringLiteral("KELVO_TEST_OVERRIDE_URL"), kDefault, table),
            QStringLiteral("local"));
  EXPECT_EQ(SelectForDevEnvironment(QString(), kDefault, table), QStringLiteral("local"));
}
