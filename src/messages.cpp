#include "messages.h"

#include <cstdio>
#include <cstdlib>

namespace {
cMessageHook& MessageHook()
{
  static cMessageHook hook;
  return hook;
}
}  // namespace

cMessageHook SetMessageHook(cMessageHook hook)
{
  cMessageHook previous = std::move(MessageHook());
  MessageHook() = std::move(hook);
  return previous;
}

int ShowMessage(int flags, const QString& text, bool richText)
{
  if (MessageHook())
    return MessageHook()(flags, text);
  std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
  return (flags & mbOk) ? mbOk : 0;
}

int ShowError(const QString& text)
{
  return ShowMessage(mkError | mbOk, text, false);
}

bool ConfirmWarning(const QString& text)
{
  return ShowMessage(mkWarning | mbOk | mbCancel, text, false) != mbCancel;
}

void Abort(const QString& text)
{
  std::fprintf(stderr, "ABORT: %s\n", text.toLocal8Bit().constData());
  std::fflush(stderr);
  std::exit(1);
}
