#include "autorouter/armain.h"
#include "checks/designrules.h"
#include "editor/drawwindow.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// What a job told its user interface, in order.
struct tJobListener {
  QStringList heard;
  explicit tJobListener(cAutoMain& job)
  {
    QObject::connect(&job, &cAutoMain::MsgActivitySignal, [this](const QString& text) {
      heard << QStringLiteral("activity '%1'%2").arg(text, text.isNull() ? QStringLiteral(" null") : QString());
    });
    QObject::connect(&job, &cAutoMain::MsgHeaderSignal,
                     [this](const QString& text) { heard << QStringLiteral("header '%1'").arg(text); });
    QObject::connect(&job, &cAutoMain::MsgProgressSignal,
                     [this](int total, int done) { heard << QStringLiteral("progress %1/%2").arg(total).arg(done); });
    QObject::connect(&job, &cAutoMain::UpdateList, [this] { heard << QStringLiteral("list"); });
  }
};

} // namespace

TEST(ArJob, JobNumbersComeFromTheCounterUnlessGiven)
{
  cAutoMain::ResetJobCounter();
  cAutoMain first;
  cAutoMain given(7);
  cAutoMain next;
  EXPECT_EQ(first.JobNumber(), 0);
  EXPECT_EQ(given.JobNumber(), 7);
  EXPECT_EQ(next.JobNumber(), 2) << "a given number advances the counter too";
  cAutoMain::ResetJobCounter();
  EXPECT_EQ(cAutoMain().JobNumber(), 0);
}

TEST(ArJob, TextsAreStoredAlwaysAndSignalledOnlyWithAWindow)
{
  cAutoMain job(0);
  tJobListener listener(job);
  job.SetHeader(QStringLiteral("Route"));
  EXPECT_TRUE(job.ReportActivity(QStringLiteral("working")));
  job.ReportProgress(10, 4);
  EXPECT_EQ(listener.heard, QStringList{QStringLiteral("list")}) << "without a window only the job list hears";
  EXPECT_EQ(job.HeaderText(), QStringLiteral("Route: "));
  EXPECT_EQ(job.ActivityText(), QStringLiteral("working"));
  EXPECT_EQ(job.ProgressTotal(), 10);
  EXPECT_EQ(job.ProgressDone(), 4);

  cDrawWindow window;
  job.SetRouterDrawWindow(&window);
  EXPECT_EQ(listener.heard.mid(1), (QStringList{QStringLiteral("activity 'working'"), QStringLiteral("header 'Route: '"),
                                                QStringLiteral("progress 10/4")}))
      << "a window attached hears the stored texts";
  listener.heard.clear();
  job.SetHeader(QString());
  EXPECT_EQ(job.HeaderText(), QString()) << "no \": \" after an empty header";
  EXPECT_EQ(listener.heard,
            (QStringList{QStringLiteral("header ''"), QStringLiteral("activity '' null"), QStringLiteral("list")}));

  listener.heard.clear();
  job.SetRouterDrawWindow(nullptr);
  EXPECT_TRUE(listener.heard.isEmpty());
  EXPECT_EQ(job.RouterDrawWindow(), nullptr);
  EXPECT_TRUE(job.PollStop());
  job.RequestStop();
  EXPECT_FALSE(job.PollStop());
  EXPECT_FALSE(job.ReportActivity(QStringLiteral("stopping")));
  EXPECT_EQ(job.GetCurrentSignalName(1), QString()) << "no window shows a board";
}

TEST(ArJob, NetClassValuesLoadOncePerClassAndTheBudgetFollowsTheGrid)
{
  cDesignRules rules;
  rules.msWidth = 1000;
  rules.msDrill = 2000;
  rules.mdDrill = 7000;
  rules.GetNetClass(1)->SetWidth(9000);
  rules.GetNetClass(1)->SetDrill(5000);
  cAutoMain job(0);
  job.designRules = &rules;
  EXPECT_TRUE(job.SelectNetClass(1));
  EXPECT_EQ(job.classWireWidth, 9000);
  EXPECT_EQ(job.classDrill, 5000);
  EXPECT_EQ(job.classViaDiameter1, rules.GetViaDiameter(1, 5000, 0, false));
  EXPECT_EQ(job.classViaDiameter2, rules.GetViaDiameter(2, 5000, 0, false));
  EXPECT_EQ(job.ruleDrillDistance, 7000);
  rules.GetNetClass(1)->SetWidth(1);
  EXPECT_FALSE(job.SelectNetClass(1)) << "the current class is not loaded again";
  EXPECT_EQ(job.classWireWidth, 9000);
  job.ResetNetClass();
  EXPECT_TRUE(job.SelectNetClass(1));
  EXPECT_EQ(job.classWireWidth, 1000) << "the rules' minimum width holds";

  job.SetSearchBudgetForGrid(99, 49, 1);
  EXPECT_EQ(job.searchBudget.baseLimit, 100 * 50 * 2 / 50);
  EXPECT_EQ(job.searchBudget.limit, 200);
  EXPECT_EQ(job.searchBudget.count, 0);
  job.SetSearchBudget(0);
  EXPECT_EQ(job.searchBudget.limit, 200) << "a base of 0 keeps the base limit";
}
