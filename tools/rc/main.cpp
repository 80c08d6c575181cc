// vrak-rc: compiles a resource script into C++ that registers its resources at start-up.
//
//   vrak-rc [-I dir]... [-D NAME[=value]]... [--symbol NAME] [--depfile FILE] -o OUT.cpp SCRIPT.rc
//
// Faults in the script are reported as "file:line: error: ..." with exit status 1; the output
// and the dependency file are written only when the whole script compiled.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "CppWriter.h"
#include "Diagnostics.h"
#include "Lexer.h"
#include "ResourceScript.h"

namespace {

void usage()
{
  std::fputs("usage: vrak-rc [-I dir]... [-D NAME[=value]]... [--symbol NAME] [--depfile FILE] -o OUT.cpp SCRIPT.rc\n",
             stderr);
  std::exit(2);
}

void write_file(const std::string& path, const std::string& text)
{
  // The text goes to a temporary file beside the target and is renamed over it, so a failed write
  // leaves the earlier output whole.
  std::string temporary = path + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text;
    // Closing flushes the buffer, so a full disk shows in the stream's state before the test.
    out.close();
    if (!out)
      rc::fail_without_location("cannot write '%s'", temporary.c_str());
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0)
    rc::fail_without_location("cannot write '%s'", path.c_str());
}

bool valid_symbol(const std::string& s)
{
  // The cast to uint8_t matters: the character tests are undefined for negative values, which a
  // plain char may hold.
  if (s.empty() || !(std::isalpha(uint8_t(s[0])) || s[0] == '_'))
    return false;
  for (char c : s)
    if (!(std::isalnum(uint8_t(c)) || c == '_'))
      return false;
  return true;
}

}  // namespace

int main(int argc, char** argv)
{
  std::vector<std::string> include_dirs;
  std::vector<std::pair<std::string, long>> defines;
  std::string output, depfile, script, symbol = "vrak";
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](const char* option) -> std::string {
      // A short option may carry its value attached: "-DX=3" gives "X=3", while "-D" takes the
      // next argument and moves i past it. Long options take the next argument only.
      if (a.size() > std::strlen(option) && a.compare(0, std::strlen(option), option) == 0 && option[1] != '-')
        return a.substr(std::strlen(option));
      if (i + 1 >= argc)
        usage();
      return argv[++i];
    };
    if (a.compare(0, 2, "-I") == 0) {
      include_dirs.push_back(value("-I"));
    } else if (a.compare(0, 2, "-D") == 0) {
      std::string d = value("-D");
      size_t eq = d.find('=');
      // Without '=' the whole text is the name and the value is 1. Base 0 lets the prefix choose
      // the base: "A=0x10" defines A as 16.
      defines.emplace_back(d.substr(0, eq), eq == std::string::npos ? 1 : std::strtol(d.c_str() + eq + 1, nullptr, 0));
    } else if (a == "-o") {
      output = value("-o");
    } else if (a == "--depfile") {
      depfile = value("--depfile");
    } else if (a == "--symbol") {
      symbol = value("--symbol");
    } else if (!a.empty() && a[0] == '-') {
      // Reached only after the known options were compared, so an unknown one ends here and is not
      // taken for the script's name.
      usage();
    } else if (script.empty()) {
      script = a;
    } else {
      usage();
    }
  }
  if (script.empty() || output.empty() || !valid_symbol(symbol))
    usage();

  rc::Lexer lexer(include_dirs);
  // Command-line definitions go in before the script is opened, so they are in place whatever the
  // lexer reads first.
  for (const auto& [name, value] : defines)
    lexer.define(name, value);
  lexer.open(script);
  rc::ResourceScript parser(lexer);
  parser.parse();

  write_file(output, rc::generate_cpp(parser.resources(), symbol, script));
  if (!depfile.empty()) {
    std::vector<std::string> files = lexer.files();
    // Pictures, icons and sounds are read by the parser, not the lexer, so their paths are added
    // here; otherwise a changed picture would not cause a rebuild.
    files.insert(files.end(), parser.data_files().begin(), parser.data_files().end());
    write_file(depfile, rc::generate_depfile(output, files));
  }
  return 0;
}
