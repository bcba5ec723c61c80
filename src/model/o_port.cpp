#include "model/o_port.h"

#include <QRegularExpression>

void oPort::ParseName()
{
  static const QRegularExpression busForm(QStringLiteral("^([^,\\[\\]]+)\\[(\\d+)\\.\\.(\\d+)\\]$"));
  m_memberNames.clear();
  const QRegularExpressionMatch match = busForm.match(m_name);
  if (!match.hasMatch())
    return;
  bool firstValid = false, lastValid = false;
  const qlonglong first = match.captured(2).toLongLong(&firstValid);
  const qlonglong last = match.captured(3).toLongLong(&lastValid);
  if (!firstValid || !lastValid)
    return;
  for (qlonglong index = first; index <= last; ++index)
    m_memberNames << match.captured(1) + QString::number(index);
}

void oPort::Exchange(oAny* other)
{
  ExchangeAssignable(*this, other ? other->ToPort() : nullptr);
}
