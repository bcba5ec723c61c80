#include <QCoreApplication>

int main(int argc, char* argv[])
{
  QCoreApplication application(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("Kelvo"));
  return 0;
}
