// Answers the popup menu that code under test opens and waits on: the menu has no test
// hook of its own, so the answer comes from a timer that finds the open popup.
#pragma once

#include <QStringList>

// Shortly after, chooses the entry of this action index (titles and separators count)
// of the open popup with the keyboard, or dismisses the popup for -1. A test fails when
// no popup is open by then.
void AnswerPopup(int actionIndex);
// Shortly after, goes through the open popup by the texts of its entries as a user
// does with the keyboard: each text but the last opens its submenu, the last entry is
// chosen. A test fails when a popup or an entry is not found.
void AnswerPopupPath(const QStringList& texts);
