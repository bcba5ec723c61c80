/*
 * Stands in for the program's message hook while in scope: a question takes the oldest queued
 * answer or a default button, and the earlier hook comes back at the end.
 */
#include "message_answers.h"

cMessageAnswers::cMessageAnswers()
{
  previous = SetMessageHook([this](int flags, const QString& text) { return Respond(flags, text); });
}

cMessageAnswers::~cMessageAnswers()
{
  SetMessageHook(previous);
}

QStringList cMessageAnswers::Texts() const
{
  QStringList texts;
  for (const Shown& s : shown)
    texts << s.text;
  return texts;
}

bool cMessageAnswers::Contains(const QString& fragment) const
{
  for (const Shown& s : shown)
    if (s.text.contains(fragment))
      return true;
  return false;
}

int cMessageAnswers::Respond(int flags, const QString& text)
{
  shown.push_back({flags, text});
  if (!answers.empty()) {
    const int answer = answers.front();
    answers.pop_front();
    return answer;
  }
  static const int order[] = {mbOk, mbYes, mbYesToAll, mbNo, mbCancel, mbAbort, mbRetry, mbIgnore};
  // The order of this table decides, not the bit values: mbNo | mbYes gives mbYes.
  for (int button : order)
    if (flags & button)
      return button;
  return 0;
}
