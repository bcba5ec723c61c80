// The program's style sheet on the application while it lives, as the running program
// has it; the sheet before is put back afterwards.
#pragma once

#include "controls/uiresources.h"

#include <QApplication>
#include <QString>

struct tApplicationSheet {
  tApplicationSheet() : old(qApp->styleSheet()) { ApplyApplicationStyleSheet(qApp); }
  ~tApplicationSheet() { qApp->setStyleSheet(old); }
  tApplicationSheet(const tApplicationSheet&) = delete;
  tApplicationSheet& operator=(const tApplicationSheet&) = delete;
  QString old;
};
