// Answers the popup menu that code under test opens and waits on: the menu has no test
// hook of its own, so the answer comes from a timer that finds the open popup.
#pragma once

// Shortly after, chooses the entry of this action index (titles and separators count)
// of the open popup with the keyboard, or dismisses the popup for -1. A test fails when
// no popup is open by then.
void AnswerPopup(int actionIndex);
