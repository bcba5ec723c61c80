#include "application/kelvoapp.h"

int main(int argc, char* argv[])
{
  Application::cKelvoApp application(argc, argv, Application::amGui);
  return application.Execute();
}
