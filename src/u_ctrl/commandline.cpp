#include "u_ctrl/commandline.h"

#include <QHBoxLayout>

cCommandLine::cCommandLine(QWidget* parent) : QComboBox(parent)
{
  setObjectName(QStringLiteral("CommandLine"));
  setEditable(true);
  setInsertPolicy(QComboBox::NoInsert);
  setFocusPolicy(Qt::StrongFocus);
}

void cCommandLine::SetActive(bool on)
{
  active = on;
  if (on)
    setFocus(Qt::OtherFocusReason);
  else
    clearFocus();
  emit CommandLineInterface(active);
}

cCommandLineBar::cCommandLineBar(QWidget* parent) : QWidget(parent), commandLine(new cCommandLine(this))
{
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(commandLine, 1);
}
