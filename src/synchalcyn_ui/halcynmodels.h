// What a board keeps of its link with the mechanical CAD product. It lives as long as
// the board and its undo copies, which share it. The editor shows its sync state on the
// side tool bar and reports the outcome of pushes.
#pragma once

#include "model/o_any.h"
// The exceptions of cloud requests, passed on as exception pointers.
#include "webapi/contentserver.h"

#include <QObject>
#include <QString>

#include <exception>
#include <memory>

class QTimer;

class oHalcynSyncModel : public QObject, public oAnyPseudo
{
  Q_OBJECT
public:
  // Whether a push or a pull is needed, as the MCAD side reports it.
  enum eActionRequired : int {
    arRequired = 0,
    arNotRequired = 1,
    arNotLinked = 2,
    arDocumentUnchanged = 3,
    arDocumentNeedsPush = 4,
    arPending = 5,
  };
  Q_ENUM(eActionRequired)

  explicit oHalcynSyncModel(oAny* owner);
  ~oHalcynSyncModel() override;

  QString GetTypeName() const override { return QStringLiteral("HalcynSyncModel"); }
  // The <halcynsync> element as read; a board that was never linked writes nothing.
  void WriteXml(cXmlWriter& writer) const override;
  void SetXmlText(const QString& text) { m_xmlText = text; }
  // Linked once the board carries a sync record.
  bool IsLinked() const { return !m_xmlText.isEmpty(); }

  // Not empty while a push job is outstanding.
  const QString& GetPushJobId() const { return m_pushJobId; }
  void SetPushJobId(const QString& id) { m_pushJobId = id; }

  // The status is polled while the MCAD buttons are shown; hiding them stops it.
  void StartSyncStatusPolling();
  void StopPollingTimer();
  bool IsPolling() const;

signals:
  void SyncStateChanged(oHalcynSyncModel::eActionRequired PushState, oHalcynSyncModel::eActionRequired PullState,
                        bool SyncLineageError);
  void PushToHalcynFinished();
  void PushToHalcynError(std::exception_ptr eptr);
  void PollPushStatusError(std::exception_ptr eptr);
  void DataChangeStateChanged(bool Undo, bool Redo, bool Modified);

private:
  void RequestSyncLineage();

  QString m_xmlText;
  QString m_pushJobId;
  // Made on the first start, so that it belongs to the thread of the editor that polls.
  std::unique_ptr<QTimer> m_pollTimer;
};
