#include "operations/async/networktransaction.h"

#include "transaction_probes.h"
#include "wait_until.h"

#include <QPointer>
#include <QStringList>

#include <gtest/gtest.h>

namespace SequencedTransactionTest {

using tScript = tScriptedTransaction;

// What the sequence said, in order, with the steps it relayed.
struct tHeard {
  explicit tHeard(cSequencedTransaction& s)
  {
    QObject::connect(&s, &cTransaction::Success, &s, [this] { said << QStringLiteral("Success"); });
    QObject::connect(&s, &cTransaction::Canceled, &s, [this] { said << QStringLiteral("Canceled"); });
    QObject::connect(&s, &cTransaction::Fail, &s, [this](const QString& t) { said << QStringLiteral("Fail:") + t; });
    QObject::connect(&s, &cTransaction::Status, &s, [this](const QString& t) { said << QStringLiteral("Status:") + t; });
    QObject::connect(&s, &cTransaction::Step, &s, [this](int size) { steps << size; });
  }
  QStringList said;
  QList<int> steps;
};

TEST(SequencedTransaction, WithoutMembersItSucceedsAtOnce)
{
  cSequencedTransaction sequence(QStringLiteral("Empty"));
  EXPECT_EQ(sequence.GetName(), QStringLiteral("Empty"));
  EXPECT_EQ(sequence.GetEndProgress(), 0);
  tHeard heard(sequence);
  sequence.Start();
  EXPECT_EQ(heard.said, QStringList{QStringLiteral("Success")});
  EXPECT_EQ(sequence.GetProgress(), 0);
  EXPECT_FALSE(sequence.GetResult().isValid());
}

// The worked examples: the members' ranges add up, and each member's steps are relayed
// on top of what the members before it completed.
TEST(SequencedTransaction, StepsAreRelayedOnTheProgressOfTheMembersBefore)
{
  struct tMember {
    int start, end;
    QList<int> steps;
  };
  struct tCase {
    const char* what;
    QList<tMember> members;
    int start, end;
    QList<int> relayed;
  };
  const QList<tCase> cases{
      {"A B C", {{0, 0, {0}}, {0, 10, {10}}, {10, 100, {10, 55, 100}}}, 0, 110, {0, 10, 20, 65, 110}},
      {"D E F G", {{5, 10, {10}}, {0, 80, {0, 40, 80}}, {0, 10, {0, 10}}, {0, 0, {0}}}, 5, 100, {15, 10, 50, 90, 90, 100, 100}},
      {"one member", {{20, 50, {30, 50}}}, 20, 50, {50, 70}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    cSequencedTransaction sequence(QString::fromLatin1(c.what));
    QList<tScript*> members;
    for (const tMember& m : c.members) {
      auto* member = new tScript(m.start, m.end);
      member->steps = m.steps;
      member->result = QStringLiteral("result of %1").arg(members.size());
      members << member;
      sequence.Add(member);
    }
    EXPECT_EQ(sequence.GetStartProgress(), c.start);
    EXPECT_EQ(sequence.GetEndProgress(), c.end);
    EXPECT_EQ(sequence.GetProgress(), c.start);
    tHeard heard(sequence);
    sequence.Start();
    ASSERT_TRUE(ProcessEventsUntil([&] { return !heard.said.isEmpty(); }, 5000));
    EXPECT_EQ(heard.said, QStringList{QStringLiteral("Success")});
    EXPECT_EQ(heard.steps, c.relayed);
    EXPECT_EQ(sequence.GetResult().toString(), QStringLiteral("result of %1").arg(members.size() - 1));
  }
}

TEST(SequencedTransaction, ProgressDuringAMemberIsThePastPlusTheMembersOwn)
{
  cSequencedTransaction sequence(QStringLiteral("S"));
  auto* b = new tScript(0, 10);
  auto* c = new tScript(10, 100, tScript::Wait);
  sequence.Add(b);
  sequence.Add(c);
  tHeard heard(sequence);
  sequence.Start();
  ASSERT_TRUE(ProcessEventsUntil([&] { return c->starts == 1; }, 5000));
  c->SetProgress(40);
  EXPECT_EQ(sequence.GetProgress(), 50);
  c->Finish(tScript::Succeed);
  EXPECT_EQ(heard.said, QStringList{QStringLiteral("Success")});
  EXPECT_EQ(sequence.GetProgress(), 100) << "10 completed by B, then C's 90";
}

TEST(SequencedTransaction, TheFirstFailureEndsTheChainAndAllMembersGo)
{
  auto* sequence = new cSequencedTransaction(QStringLiteral("S"));
  QPointer<tScript> a = new tScript(0, 10);
  QPointer<tScript> b = new tScript(0, 10, tScript::Failure, QStringLiteral("B broke"));
  QPointer<tScript> c = new tScript(0, 10);
  sequence->Add(a);
  sequence->Add(b);
  sequence->Add(c);
  tHeard heard(*sequence);
  sequence->Start();
  ASSERT_TRUE(ProcessEventsUntil([&] { return !heard.said.isEmpty(); }, 5000));
  EXPECT_EQ(heard.said, QStringList{QStringLiteral("Fail:B broke")});
  RunPast(20);
  EXPECT_TRUE(a.isNull() && b.isNull() && c.isNull()) << "every member is deleted";
  // The third was never started: it would have said Success.
  EXPECT_EQ(heard.said.size(), 1);
  // Nothing more to cancel.
  sequence->Cancel();
  EXPECT_EQ(heard.said.size(), 1);
  delete sequence;
}

TEST(SequencedTransaction, CancelOnAnEndedOrEmptySequenceDoesNothing)
{
  cSequencedTransaction empty(QStringLiteral("E"));
  tHeard heardEmpty(empty);
  empty.Cancel();
  EXPECT_TRUE(heardEmpty.said.isEmpty());

  cSequencedTransaction done(QStringLiteral("D"));
  done.Add(new tScript(0, 10));
  tHeard heard(done);
  done.Start();
  ASSERT_TRUE(ProcessEventsUntil([&] { return !heard.said.isEmpty(); }, 5000));
  done.Cancel();
  EXPECT_EQ(heard.said, QStringList{QStringLiteral("Success")});
}

// Cancel ends a running chain exactly once: through the member's own Canceled while
// its request is in flight, by the chain itself while the member waits between two
// requests and has nothing to abort.
TEST(SequencedTransaction, CancelEndsARunningChainOnceWhetherOrNotTheMemberHasARequestInFlight)
{
  for (const bool inFlight : {true, false}) {
    SCOPED_TRACE(inFlight ? "request in flight" : "between two requests");
    cSequencedTransaction sequence(QStringLiteral("S"));
    QPointer<tScript> first = new tScript(0, 10, tScript::Wait);
    first->nothingInFlight = !inFlight;
    QPointer<tScript> second = new tScript(0, 10);
    sequence.Add(first);
    sequence.Add(second);
    tHeard heard(sequence);
    sequence.Start();
    sequence.Cancel();
    EXPECT_EQ(heard.said, QStringList{QStringLiteral("Canceled")});
    EXPECT_EQ(first->cancels, 1);
    RunPast(20);
    EXPECT_TRUE(first.isNull() && second.isNull());
    EXPECT_EQ(heard.said.size(), 1);
  }
  // A chain that never started has nothing to end.
  cSequencedTransaction idle(QStringLiteral("I"));
  idle.Add(new tScript(0, 10));
  tHeard heard(idle);
  idle.Cancel();
  EXPECT_TRUE(heard.said.isEmpty());
}

// A user's slot on a member runs before the next member starts and can hand on the
// result; the members' status lines reach the chain's users.
TEST(SequencedTransaction, AUsersSlotOnAMemberRunsBeforeTheNextMemberStarts)
{
  cSequencedTransaction sequence(QStringLiteral("S"));
  auto* create = new tScript(0, 10);
  create->result = QStringLiteral("asset 42");
  auto* upload = new tScript(10, 100);
  int uploadStartsSeen = -1;
  QObject::connect(create, &cTransaction::Success, create, [&] {
    uploadStartsSeen = upload->starts;
    upload->result = create->GetResult();
  });
  QObject::connect(create, &cTransaction::Step, create, [create](int) { emit create->Status(QStringLiteral("creating")); });
  sequence.Add(create);
  sequence.Add(upload);
  tHeard heard(sequence);
  sequence.Start();
  ASSERT_TRUE(ProcessEventsUntil([&] { return heard.said.contains(QStringLiteral("Success")); }, 5000));
  EXPECT_EQ(uploadStartsSeen, 0);
  EXPECT_EQ(sequence.GetResult().toString(), QStringLiteral("asset 42"));
  EXPECT_EQ(heard.said, (QStringList{QStringLiteral("Status:creating"), QStringLiteral("Success")}));
}

// Members that end inside their own Start run the chain through inside the first Start.
TEST(SequencedTransaction, MembersEndingInsideStartRunTheChainThrough)
{
  cSequencedTransaction sequence(QStringLiteral("S"));
  for (int i = 0; i < 3; ++i) {
    auto* member = new tScript(0, 10);
    member->synchronous = true;
    sequence.Add(member);
  }
  tHeard heard(sequence);
  sequence.Start();
  EXPECT_EQ(heard.said, QStringList{QStringLiteral("Success")});
  EXPECT_EQ(heard.steps, (QList<int>{10, 20, 30}));
}

// A member that is cancelled by someone else ends the chain as Canceled; nothing
// further starts.
TEST(SequencedTransaction, AMemberCancelledOnItsOwnEndsTheChain)
{
  cSequencedTransaction sequence(QStringLiteral("S"));
  auto* first = new tScript(0, 10, tScript::Wait);
  auto* second = new tScript(0, 10);
  sequence.Add(first);
  sequence.Add(second);
  tHeard heard(sequence);
  sequence.Start();
  first->Cancel();
  RunPast(20);
  EXPECT_EQ(heard.said, QStringList{QStringLiteral("Canceled")});
  EXPECT_EQ(second->starts, 0);
  sequence.Cancel(); // takes the members along
}

} // namespace SequencedTransactionTest
