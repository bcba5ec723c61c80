// Asynchronous operations of the program, nearly all of them requests to the library
// service. Every operation ends with exactly one of Success, Fail and Canceled, which is
// what sequences and the transaction manager advance on; whoever runs a transaction
// deletes it (deleteLater) after that signal, never the transaction itself.
#pragma once

#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <QVariant>

#include <QList>

class cTransaction : public QObject {
  Q_OBJECT
public:
  cTransaction();
  ~cTransaction() override;

  const QString& GetName() const { return name; }
  const QString& GetStatusText() const { return statusText; }
  void SetStatusText(const QString& text) { statusText = text; }
  // The range the operation's progress steps cover; set before the start.
  int GetStartProgress() const { return startProgress; }
  void SetStartProgress(int value) { startProgress = value; }
  int GetEndProgress() const { return endProgress; }
  void SetEndProgress(int value) { endProgress = value; }
  // The share of a sequence's progress units the operation stands for.
  int GetWeight() const { return weight; }
  void SetWeight(int value) { weight = value; }

signals:
  void Status(const QString& Info);
  void Step(int Size);
  void Success();
  void Fail(const QString& ErrorInfo);
  void Canceled();

public slots:
  virtual bool IsCancelable();
  virtual void Start() = 0;
  virtual bool CancelIfPossible();
  virtual void Cancel() = 0;
  virtual QVariant GetResult() = 0;
  virtual int GetProgress();

protected:
  void SetName(const QString& text) { name = text; }

  QString name;
  QString statusText;
  int startProgress = 0;
  int endProgress = 100;
  int currentProgress = 0;
  int weight = 100;
};

// An operation that is exactly one request. The service serves signed-in users only:
// without a session the request fails at once (from the event loop, like any other
// failure) and nothing goes out. A request the service leaves unanswered for 30 seconds
// fails as well, so that a silent service never holds a caller for ever.
class cNetworkTransaction : public cTransaction {
  Q_OBJECT
public:
  cNetworkTransaction();
  ~cNetworkTransaction() override;

  static constexpr int AnswerTimeoutMs = 30000;

signals:
  void FailExtended(QNetworkReply::NetworkError id, const QString& ErrorInfo);

public slots:
  void Cancel() override;
  virtual void HandleNoErrorReply() = 0;
  void Finished();

protected:
  // The common start of every concrete transaction: a GET of the address through the
  // REST client, its end connected to Finished. False, with the failure on its way,
  // when nobody is signed in.
  bool StartGet(const QUrl& url);
  // Takes a reply the REST client has just started (for requests other than a GET).
  void TakeRequest(QNetworkReply* started);
  // The usual good ending: progress at its end, the step reported, Success.
  void SucceedWithStep();
  // A failure found in a good reply, with the concrete transaction's own text.
  void FailWith(const QString& text);
  bool RefuseWithoutSession();

  // The reply of the request in flight; it belongs to the REST client's network
  // manager, and a guarded pointer because its deletion is only scheduled.
  QPointer<QNetworkReply> reply;

private:
  QTimer answerTimer;
  bool timedOut = false;
};

// Members that run one after another: each starts when the one before has succeeded,
// the first failure ends the chain. The chain's progress adds the members' ranges.
class cSequencedTransaction : public cTransaction {
  Q_OBJECT
public:
  explicit cSequencedTransaction(const QString& name);
  ~cSequencedTransaction() override;

  void Add(cTransaction* member);

public slots:
  void Start() override;
  void Cancel() override;
  QVariant GetResult() override { return result; }
  int GetProgress() override;
  void TransactionFinished();
  void TransactionFailure(const QString& ErrorInfo);

private:
  void RelayStep(int size);

  QList<cTransaction*> members;
  QVariant result;
  bool running = false;
};
