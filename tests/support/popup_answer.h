// Answers the popup menu that code under test opens and waits on: the menu has no test
// hook of its own, so the answer comes from a timer that finds the open popup.
#pragma once

#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>

class QMenu;

// Calls act with the popup menu once one is open (other than notThis), looking every few
// milliseconds: a fixed delay fails on a loaded machine, when the code under test opens its
// menu later than the delay, and then nothing closes the menu and the test never returns.
// A test fails when no popup opens within timeoutMs. A caller whose act refers to its own
// locals deletes the returned watch before they go.
QPointer<QTimer> WhenPopupOpens(std::function<void(QMenu*)> act, const QMenu* notThis = nullptr, int timeoutMs = 10000);

// Once the popup is open, chooses the entry of this action index (titles and separators count)
// of the open popup with the keyboard, or dismisses the popup for -1.
void AnswerPopup(int actionIndex);
// Once the popup is open, goes through the open popup by the texts of its entries as a user
// does with the keyboard: each text but the last opens its submenu, the last entry is
// chosen. A test fails when a popup or an entry is not found.
void AnswerPopupPath(const QStringList& texts);
