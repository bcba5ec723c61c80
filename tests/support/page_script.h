// Runs a script in a web view's page and waits for its answer, as a user's click
// would wait for the page: the result, or an invalid variant when the page never
// answered within ten seconds.
#pragma once

#include "dialog_driver.h"

#include <QString>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineView>

inline QVariant RunPageScript(QWebEngineView* view, const QString& script)
{
  QVariant result;
  bool done = false;
  view->page()->runJavaScript(script, [&](const QVariant& value) {
    result = value;
    done = true;
  });
  ProcessEventsUntil([&done] { return done; }, 10000);
  return result;
}
