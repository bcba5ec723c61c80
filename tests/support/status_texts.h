// Records every status text shown while it lives, in order.
#pragma once

#include "messages.h"

#include <QString>
#include <QStringList>

class cStatusTexts {
public:
  cStatusTexts()
  {
    previous = SetStatusTextHook([this](const QString& text) { texts << text; });
  }
  ~cStatusTexts() { SetStatusTextHook(previous); }
  cStatusTexts(const cStatusTexts&) = delete;
  cStatusTexts& operator=(const cStatusTexts&) = delete;

  QStringList texts;

private:
  cStatusTextHook previous;
};
