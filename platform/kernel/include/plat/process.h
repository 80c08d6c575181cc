// The program's start: main hands its arguments to the kernel before anything reads them.
//
//   int main(int argc, char** argv) { plat::set_command_line(argc, argv); ... }
//
// GetCommandLine then answers the arguments after the program's name, each as CreateProcess
// would need it to split it back (quoted when it holds a blank, a tab or a quote, quotes and the
// backslashes before them escaped), joined by single blanks. The hall passes the '|' list as one
// argument, so GetCommandLine answers that list as it was given (in quotes only if it holds a
// blank). Without this call GetCommandLine answers "".
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace plat {

void set_command_line(int argc, char** argv);

// The Windows runtime's split of a command line into arguments (what CreateProcess does):
// blanks and tabs separate; "..." groups; 2n backslashes before a quote give n backslashes and
// the quote acts; 2n+1 give n backslashes and a literal quote; "" inside quotes is one quote.
std::vector<std::string> split_command_line(std::string_view command_line);
// The inverse for one argument.
std::string quote_argument(std::string_view argument);

}  // namespace plat
