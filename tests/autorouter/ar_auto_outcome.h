// AUTO typed on a board text in a folder of its own, on a pool of a given size: how long
// it took and what it left (the routed board, the last progress text, the statistics
// file, the vias and, when asked for, the design rule check's findings).
#pragma once

#include "model/o_board.h"
#include "model/o_list.h"
#include "model/o_signal.h"

#include "ar_drc_findings.h"
#include "ar_run_board.h"
#include "message_answers.h"
#include "status_texts.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QThreadPool>

#include <functional>
#include <map>

struct tArAutoOutcome {
  double ms = 0;
  // The last "% finished" text, empty when there was none.
  QString finished;
  int vias = 0;
  // The board's text from its signals on: the routed copper.
  QString signalText;
  // The statistics file with the board's path and the clock times blanked, which differ
  // from run to run.
  QString statistics;
  std::map<int, int> findings;
  int Findings() const
  {
    int count = 0;
    for (const auto& kind : findings)
      count += kind.second;
    return count;
  }
};

// The statistics text without what depends on the folder and the clock.
inline QString ArStatisticsWithoutTimes(QString text)
{
  for (const char* label : {"Job           :", "Start at      :", "End at        :"})
    text.replace(QRegularExpression(QStringLiteral("(^|\n)(%1)[^\n]*").arg(QRegularExpression::escape(QLatin1String(label)))),
                 QStringLiteral("\\1\\2 -"));
  text.replace(QRegularExpression(QStringLiteral("(\\d+d )?\\d\\d:\\d\\d(:\\d\\d)?")), QStringLiteral("--:--"));
  return text;
}

// Effort Low, the board's other parameters; threads 0 leaves the pool as it is. prepare
// may change the board before AUTO, inspect read it after (the clock stopped).
inline tArAutoOutcome ArRunAuto(const QString& text, int threads, bool drc,
                                const std::function<void(ArRunBoard::tArRunBoard&)>& prepare = {},
                                const std::function<void(ArRunBoard::tArRunBoard&)>& inspect = {})
{
  tArAutoOutcome outcome;
  QThreadPool* pool = QThreadPool::globalInstance();
  const int saved = pool->maxThreadCount();
  ArRunBoard::tArRunBoard board(text, QStringLiteral("seeded.brd"), 0);
  tArPassList passes = board.board()->GetAutorouterParams().GetPasses();
  if (!passes.empty()) {
    passes.front().Efforts = 0;
    board.board()->GetAutorouterParams().SetPasses(passes);
  }
  if (prepare)
    prepare(board);
  cMessageAnswers answers;
  cStatusTexts status;
  if (threads > 0)
    pool->setMaxThreadCount(threads);
  QElapsedTimer clock;
  clock.start();
  board.Type(QStringLiteral("AUTO;"));
  outcome.ms = double(clock.nsecsElapsed()) / 1e6;
  pool->setMaxThreadCount(saved);
  const QStringList finished = status.texts.filter(QStringLiteral("% finished"));
  if (!finished.isEmpty())
    outcome.finished = finished.last();
  ForEachObject(board.board()->GetSignals(), [&](oAny* object) {
    if (const oSignal* signal = object->ToSignal())
      for (cObjectListIterator it(const_cast<cObjectList&>(signal->GetChildren())); oAny* child = it.Current();
           it.Next())
        outcome.vias += child->ToVia() != nullptr;
  });
  const QString written = board.Text();
  outcome.signalText = written.mid(written.indexOf(QStringLiteral("<signals>")));
  QFile statistics(board.File(QStringLiteral("seeded.pro")));
  if (statistics.open(QIODevice::ReadOnly))
    outcome.statistics = ArStatisticsWithoutTimes(QString::fromLocal8Bit(statistics.readAll()));
  if (drc)
    outcome.findings = ArDrcFindingsByKind(*board.drawing());
  if (inspect)
    inspect(board);
  return outcome;
}
