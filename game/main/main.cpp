// The game client's program: the application object and the class library's start.
#include "afx/afxwin.h"
#include "game/CCardApp.h"
#include "plat/process.h"

CCardApp theApp;

int main(int argc, char** argv)
{
  plat::set_command_line(argc, argv);
  return AfxWinMain(NULL, NULL, GetCommandLineA(), SW_SHOW);
}
