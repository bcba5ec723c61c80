#include "webapi/usersession.h"
#include "operations/async/libraryassets.h"
#include "operations/async/networktransaction.h"
#include "operations/async/updatemanagedfoldersinformation.h"
#include "webapi/assetrecords.h"
#include "webapi/contentserver.h"
#include "webapi/webapi.h"

#include "library_service_fake.h"
#include "transaction_probes.h"
#include "wait_until.h"

#include <QPointer>
#include <QStringList>

#include <gtest/gtest.h>

namespace NetworkTransactionTest {

// One GET of an address; its reading of a good reply counts, and may go through the
// REST client's JSON reader without catching what it throws.
class tProbe : public cNetworkTransaction {
public:
  tProbe(const QString& probeName, const QUrl& url, bool readJson = false) : url(url), readJson(readJson)
  {
    SetName(probeName);
  }
  int handled = 0;
  QByteArray body;

  void Start() override { StartGet(url); }
  QVariant GetResult() override { return body; }
  void HandleNoErrorReply() override
  {
    ++handled;
    if (readJson)
      ParseJsonReply(reply);
    body = reply->readAll();
    SucceedWithStep();
  }

private:
  QUrl url;
  bool readJson;
};

// What a transaction said, in order.
struct tEndings {
  explicit tEndings(cTransaction* t)
  {
    QObject::connect(t, &cTransaction::Success, [this] { said << QStringLiteral("Success"); });
    QObject::connect(t, &cTransaction::Canceled, [this] { said << QStringLiteral("Canceled"); });
    QObject::connect(t, &cTransaction::Fail, [this](const QString& text) { said << QStringLiteral("Fail:") + text; });
    QObject::connect(t, &cTransaction::Step, [this](int size) { steps << size; });
    if (auto* n = qobject_cast<cNetworkTransaction*>(t))
      QObject::connect(n, &cNetworkTransaction::FailExtended, [this](QNetworkReply::NetworkError id, const QString& text) {
        said << QStringLiteral("FailExtended:%1:").arg(int(id)) + text;
      });
  }
  bool Ended() const
  {
    for (const QString& s : said)
      if (s == QLatin1String("Success") || s == QLatin1String("Canceled") || s.startsWith(QLatin1String("Fail:")))
        return true;
    return false;
  }
  QStringList said;
  QList<int> steps;
};

TEST(NetworkTransaction, AGoodReplyIsReadOnceAndEndsTheProgressRange)
{
  tLibraryServiceFake service;
  service.SetFolders({{5, QStringLiteral("Team"), true, false, false}});
  tProbe probe(QStringLiteral("Probe"), QUrl(cContentServer::MemberOrOwnerHubsUrl()));
  probe.SetStartProgress(10);
  probe.SetEndProgress(40);
  tEndings endings(&probe);
  probe.Start();
  ASSERT_TRUE(ProcessEventsUntil([&] { return endings.Ended(); }, 5000));
  EXPECT_EQ(endings.said, QStringList{QStringLiteral("Success")});
  EXPECT_EQ(probe.handled, 1);
  EXPECT_EQ(endings.steps, QList<int>{40});
  EXPECT_EQ(probe.GetProgress(), 40);
  EXPECT_TRUE(probe.body.contains("Team"));
  ASSERT_EQ(service.Recorded().size(), 1);
  EXPECT_EQ(service.Recorded()[0].method, QByteArray("GET"));
  EXPECT_TRUE(service.Recorded()[0].headers.contains("User-Agent: Kelvo/")) << service.Recorded()[0].headers.constData();
}

// Failed requests: the text names the transaction and the network layer's error, and
// FailExtended follows with the code.
TEST(NetworkTransaction, AFailedRequestFailsWithItsNameAndThenTheCode)
{
  struct tCase {
    const char* what;
    int status;       // the fake's answer; 0: nobody listens; -1: the connection is dropped
    QNetworkReply::NetworkError code;
  };
  const tCase cases[] = {
      {"connection refused", 0, QNetworkReply::ConnectionRefusedError},
      {"server error", 500, QNetworkReply::InternalServerError},
      {"not found", 404, QNetworkReply::ContentNotFoundError},
      {"connection dropped", -1, QNetworkReply::RemoteHostClosedError},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    tLibraryServiceFake service;
    QUrl url = QUrl(cContentServer::MemberOrOwnerHubsUrl());
    if (c.status == 0)
      url = QUrl(QStringLiteral("http://127.0.0.1:%1/api/v1/folders").arg(UnusedLocalPort()));
    else if (c.status == -1)
      service.DropConnections(tLibraryServiceFake::FoldersPath());
    else
      service.SetFailure(tLibraryServiceFake::FoldersPath(), c.status);
    tProbe probe(QStringLiteral("Status Check"), url);
    tEndings endings(&probe);
    probe.Start();
    ASSERT_TRUE(ProcessEventsUntil([&] { return endings.said.size() >= 2; }, 10000));
    ASSERT_EQ(endings.said.size(), 2) << endings.said.join('|').toStdString();
    const QString prefix = QStringLiteral("Fail:Transaction Status Check failed: ");
    EXPECT_TRUE(endings.said[0].startsWith(prefix)) << endings.said[0].toStdString();
    EXPECT_GT(endings.said[0].size(), prefix.size()) << "the network layer's text follows";
    const QString text = endings.said[0].mid(5);
    EXPECT_EQ(endings.said[1], QStringLiteral("FailExtended:%1:").arg(int(c.code)) + text);
    EXPECT_EQ(probe.handled, 0);
  }
}

TEST(NetworkTransaction, CancelInFlightEndsCanceledBeforeItReturnsAndNeverFails)
{
  tLibraryServiceFake service;
  service.HoldAll(true);
  tProbe probe(QStringLiteral("Probe"), QUrl(cContentServer::MemberOrOwnerHubsUrl()));
  tEndings endings(&probe);
  probe.Start();
  ASSERT_TRUE(ProcessEventsUntil([&] { return service.HeldCount() == 1; }, 5000));
  probe.Cancel();
  EXPECT_EQ(endings.said, QStringList{QStringLiteral("Canceled")});
  service.Release();
  RunPast(100);
  EXPECT_EQ(endings.said, QStringList{QStringLiteral("Canceled")});
  EXPECT_EQ(probe.handled, 0);
  // Once more on the ended transaction: nothing.
  probe.Cancel();
  EXPECT_EQ(endings.said.size(), 1);
}

TEST(NetworkTransaction, CancelBeforeTheStartEmitsNothing)
{
  tLibraryServiceFake service;
  tProbe probe(QStringLiteral("Probe"), QUrl(cContentServer::MemberOrOwnerHubsUrl()));
  tEndings endings(&probe);
  probe.Cancel();
  RunPast(50);
  EXPECT_TRUE(endings.said.isEmpty());
  EXPECT_TRUE(service.Recorded().isEmpty());
}

// A reader that lets the REST client's exception through still ends the transaction
// with Fail; nothing reaches the event loop.
TEST(NetworkTransaction, AJsonReaderThatThrowsEndsInFail)
{
  tLibraryServiceFake service;
  service.SetFoldersBody("[]"); // a JSON array: no object
  tProbe probe(QStringLiteral("Probe"), QUrl(cContentServer::MemberOrOwnerHubsUrl()), true);
  tEndings endings(&probe);
  probe.Start();
  ASSERT_TRUE(ProcessEventsUntil([&] { return endings.Ended(); }, 5000));
  ASSERT_EQ(endings.said.size(), 1);
  EXPECT_EQ(endings.said[0], QStringLiteral("Fail:Transaction Probe failed: Expected JSON"));
  EXPECT_EQ(probe.handled, 1);
}

TEST(NetworkTransaction, SignedOutItFailsFromTheEventLoopAndSendsNothing)
{
  tLibraryServiceFake service;
  cUserSession::Instance().SignOut();
  tProbe probe(QStringLiteral("Probe"), QUrl(cContentServer::MemberOrOwnerHubsUrl()));
  tEndings endings(&probe);
  probe.Start();
  EXPECT_TRUE(endings.said.isEmpty()) << "not inside Start";
  ASSERT_TRUE(ProcessEventsUntil([&] { return endings.Ended(); }, 5000));
  ASSERT_EQ(endings.said.size(), 1);
  EXPECT_TRUE(endings.said[0].startsWith(QLatin1String("Fail:"))) << endings.said[0].toStdString();
  RunPast(100);
  EXPECT_TRUE(service.Recorded().isEmpty());
}

// A transaction dropped while its request runs takes the request along and says
// nothing.
TEST(NetworkTransaction, DeletedInFlightItSaysNothing)
{
  tLibraryServiceFake service;
  service.HoldAll(true);
  auto* probe = new tProbe(QStringLiteral("Probe"), QUrl(cContentServer::MemberOrOwnerHubsUrl()));
  QStringList said;
  QObject::connect(probe, &cTransaction::Canceled, [&] { said << QStringLiteral("Canceled"); });
  QObject::connect(probe, &cTransaction::Fail, [&](const QString& t) { said << t; });
  probe->Start();
  ASSERT_TRUE(ProcessEventsUntil([&] { return service.HeldCount() == 1; }, 5000));
  delete probe;
  service.Release();
  RunPast(100);
  EXPECT_TRUE(said.isEmpty());
}

TEST(NetworkTransaction, FreshTransactionsReportTheDefaultRangeAndCannotBeCancelledIfPossible)
{
  tLibraryServiceFake service;
  cUpdateManagedFolderInformation folders;
  cDownloadAssetList list(QStringLiteral("packages"), {QStringLiteral("1")});
  tProbe probe(QStringLiteral("Probe"), QUrl(cContentServer::MemberOrOwnerHubsUrl()));
  for (cTransaction* t : QList<cTransaction*>{&folders, &list, &probe}) {
    SCOPED_TRACE(t->GetName().toStdString());
    EXPECT_EQ(t->GetProgress(), 0);
    EXPECT_EQ(t->GetStartProgress(), 0);
    EXPECT_EQ(t->GetEndProgress(), 100);
    EXPECT_FALSE(t->IsCancelable());
    tEndings endings(t);
    EXPECT_FALSE(t->CancelIfPossible());
    RunPast(20);
    EXPECT_TRUE(endings.said.isEmpty());
  }
  EXPECT_TRUE(service.Recorded().isEmpty()) << "nothing was started";
  cSequencedTransaction sequence(QStringLiteral("S"));
  sequence.Add(new tScriptedTransaction(0, 10));
  EXPECT_FALSE(sequence.CancelIfPossible());
}

// The folder refresh stores the folders and gives them as its result.
TEST(NetworkTransaction, TheFolderRefreshGivesTheFoldersByIdAsItsResult)
{
  tLibraryServiceFake service;
  service.SetFolders({{5, QStringLiteral("Team"), true, false, false}, {6, QStringLiteral("Gone"), true, true, true}});
  cUpdateManagedFolderInformation folders;
  tEndings endings(&folders);
  folders.Start();
  ASSERT_TRUE(ProcessEventsUntil([&] { return endings.Ended(); }, 5000));
  EXPECT_EQ(endings.said, QStringList{QStringLiteral("Success")});
  const QVariantMap result = folders.GetResult().toMap();
  EXPECT_EQ(result.keys(), QStringList{QStringLiteral("5")});
  EXPECT_EQ(result.value(QStringLiteral("5")).toString(), QStringLiteral("Team"));
}

} // namespace NetworkTransactionTest
