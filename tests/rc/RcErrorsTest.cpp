// vrak-rc run as the build runs it: faults in a script name the file and line, fail the tool,
// and leave no output behind; a good script writes its output and a dependency file.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Runs the resource compiler as a child process and judges it by its exit status, its error text
// and the files it leaves. Each test gets its own scratch directory from the fixture, writes
// scripts there when it needs them, then calls compile, which sends the output to out.cpp and
// returns a ToolRun. A table of faulty scripts drives one test; the others cover a fault inside an
// included header and a successful run.
struct ToolRun {
  int status = -1;
  std::string errors;
};

class ResourceCompilerRun : public ::testing::Test {
protected:
  void SetUp() override
  {
    char pattern[] = "/tmp/vrak-rc-test-XXXXXX";
    // mkdtemp replaces the X's in place, so the pattern has to be a writable array and not a
    // pointer to a literal.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_dir = pattern;
  }
  void TearDown() override { fs::remove_all(m_dir); }

  void write(const std::string& name, const std::string& text)
  {
    // The stream closes on return, so the text is on disk before the tool starts.
    std::ofstream out(m_dir / name, std::ios::binary);
    out << text;
  }

  ToolRun compile(const std::string& script, const std::string& extra = "")
  {
    // The paths are quoted for the shell, but extra goes in raw so that it can carry several
    // options; callers quote any path inside it. The redirection truncates errors.txt, so a run
    // never sees the messages of the one before.
    std::string command = std::string(VRAK_RC_TOOL) + " " + extra + " -o '" + (m_dir / "out.cpp").string() + "' '" +
                          script + "' 2>'" + (m_dir / "errors.txt").string() + "'";
    ToolRun run;
    int raw = std::system(command.c_str());
    // system() gives a wait status, not an exit code. Anything but a normal exit becomes -1, which
    // matches neither the 0 nor the 1 the tests expect.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream in(m_dir / "errors.txt");
    std::stringstream text;
    text << in.rdbuf();
    run.errors = text.str();
    return run;
  }

  fs::path m_dir;
};

struct BadScript {
  const char* what;
  const char* script;
  int line;
  const char* message;
};

const BadScript kBadScripts[] = {
    {"unterminated string", "1 DIALOGEX 0, 0, 10, 10\nBEGIN\n  LTEXT \"abc, 1, 2, 3, 4, 5\nEND\n", 3,
     "unterminated string"},
    {"unknown control",
     "1 DIALOGEX 0, 0, 10, 10\nBEGIN\n  LTEXT \"a\", 1, 2, 3, 4, 5\n  FOOBAR \"x\", 2, 1, 1, 1, 1\nEND\n", 4,
     "unknown control 'FOOBAR'"},
    {"undefined id",
     "#define IDC_HERE 5\n1 DIALOGEX 0, 0, 10, 10\nBEGIN\n  LTEXT \"x\", IDC_HERE, 1, 1, 1, 1\n"
     "  LTEXT \"x\", IDC_NOWHERE, 1, 1, 1, 1\nEND\n",
     5, "undefined identifier 'IDC_NOWHERE'"},
    {"missing file", "// pictures\n\n7 BITMAP \"missing.bmp\"\n", 3, "cannot open file 'missing.bmp'"},
    {"missing include", "\n#include \"nothere.h\"\n", 2, "cannot open include file 'nothere.h'"},
    {"#if without #endif", "#ifdef X\n1 sound \"a.wav\"\n", 1, "#if without #endif"},
    {"duplicate resource", "1 sound \"a.wav\"\n2 sound \"a.wav\"\n1 SOUND \"a.wav\"\n", 3, "duplicate resource"},
    {"character outside GBK", "STRINGTABLE\nBEGIN\n  1 \"ok\"\n  2 \"\xF0\x9F\x98\x80\"\nEND\n", 4,
     "GBK cannot express"},
    {"a text file as an icon", "1 ICON \"a.wav\"\n", 1, "not an icon file"},
    {"another code page", "#pragma code_page(936)\n", 1, "UTF-8"},
    {"unknown menu option", "1 MENU\nBEGIN\n  MENUITEM \"a\", 1, SHINY\nEND\n", 3, "unknown menu option 'SHINY'"},
    {"dialog without END", "1 DIALOGEX 0, 0, 10, 10\nBEGIN\n  LTEXT \"a\", 1, 2, 3, 4, 5\n", 4, "no END"},
    {"coordinate out of range", "1 DIALOGEX 0, 0, 40000, 10\nBEGIN\nEND\n", 1, "out of range"},
    {"string defined twice", "STRINGTABLE\nBEGIN\n  1 \"a\"\n  1 \"b\"\nEND\n", 4, "defined twice"},
    {"missing comma", "1 DIALOGEX 0, 0, 10, 10\nBEGIN\n  PUSHBUTTON \"a\" 1, 2, 3, 4, 5\nEND\n", 3, "expected ','"},
    {"#error", "#ifndef SOMETHING\n#error needs SOMETHING\n#endif\n", 2, "needs SOMETHING"},
};

TEST_F(ResourceCompilerRun, ReportsTheFileAndLineOfEveryFault)
{
  // Four bytes are enough: the scripts need a file that opens, and one that is not an icon.
  write("a.wav", "RIFF");
  for (const BadScript& bad : kBadScripts) {
    SCOPED_TRACE(bad.what);
    write("bad.rc", bad.script);
    // Keeps an output wrongly written for one entry from failing the next.
    fs::remove(m_dir / "out.cpp");
    ToolRun run = compile((m_dir / "bad.rc").string());
    EXPECT_EQ(run.status, 1);
    std::string where = (m_dir / "bad.rc").string() + ":" + std::to_string(bad.line) + ": error: ";
    EXPECT_NE(run.errors.find(where), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find(bad.message), std::string::npos) << run.errors;
    EXPECT_FALSE(fs::exists(m_dir / "out.cpp"));
  }
}

TEST_F(ResourceCompilerRun, NamesTheIncludedFileWhereTheFaultIs)
{
  write("ids.h", "#define A 1\n#define B (A +\n");
  write("main.rc", "#include \"ids.h\"\n1 DIALOGEX 0, 0, 10, 10\nBEGIN\n  LTEXT \"x\", B, 1, 1, 1, 1\nEND\n");
  ToolRun run = compile((m_dir / "main.rc").string());
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.errors.find((m_dir / "ids.h").string() + ":2: error: "), std::string::npos) << run.errors;
}

TEST_F(ResourceCompilerRun, WritesTheDependenciesOfAGoodScript)
{
  std::string depfile = (m_dir / "out.d").string();
  ToolRun run = compile(std::string(VRAK_RC_DATA) + "/all.rc",
                        "-I " + std::string(VRAK_RC_DATA) + "/include --symbol probe --depfile '" + depfile + "'");
  ASSERT_EQ(run.status, 0) << run.errors;
  std::ifstream in(depfile);
  std::stringstream text;
  text << in.rdbuf();
  std::string deps = text.str();
  // Searching backwards from position 0 can match only at the very start, so the output must be
  // the rule's target.
  EXPECT_EQ(deps.rfind((m_dir / "out.cpp").string() + ":", 0), 0u) << deps;
  for (const char* name : {"all.rc", "include/test_ids.h", "beep.wav", "two.ico", "one.bmp"})
    EXPECT_NE(deps.find(name), std::string::npos) << name;
  std::ifstream out(m_dir / "out.cpp");
  std::stringstream code;
  code << out.rdbuf();
  EXPECT_NE(code.str().find("void probe_register_resources()"), std::string::npos);
}

}  // namespace
