// vrak-hall: the stand-in game hall. Prints "vrak-hall window <handle>" once its window exists
// and one line per thing it does (also into --log); ends by a step, when its window is closed,
// or with --exit-when-done once its steps are done and its clients have ended.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "plat/path.h"
#include "plat/process.h"
#include "plat/text.h"
#include "tools/hall/GameHall.h"

#ifndef VRAK_HALL_SHARE_DIR
#define VRAK_HALL_SHARE_DIR ""
#endif
#ifndef VRAK_HALL_VERSION
#define VRAK_HALL_VERSION "1.0"
#endif

int main(int argc, char** argv)
{
  plat::set_command_line(argc, argv);
  // Options come from the host in UTF-8; the hall's texts (the room name) are GBK, as the
  // client's. Bytes that are not UTF-8 are taken as they are.
  std::vector<std::string> texts(argv, argv + argc);
  std::vector<char*> args;
  for (std::string& text : texts) {
    std::string gbk;
    if (plat::utf8_to_gbk(text, gbk))
      text = gbk;
    args.push_back(text.data());
  }
  args.push_back(nullptr);
  hall::HallOptions options;
  options.shareSource = VRAK_HALL_SHARE_DIR;
  std::string error;
  switch (hall::ParseHallOptions(argc, args.data(), &options, &error)) {
  case hall::Parse::Error:
    fprintf(stderr, "vrak-hall: %s\n%s", error.c_str(), hall::HallUsage());
    return 2;
  case hall::Parse::Help:
    fputs(hall::HallUsage(), stdout);
    return 0;
  case hall::Parse::Version:
    printf("vrak-hall %s\n", VRAK_HALL_VERSION);
    return 0;
  case hall::Parse::Run:
    break;
  }
  // The hall's own folder is the one it was started from (a link there counts), as a hall
  // started through hxqe.ini's ExePath finds its files again.
  std::string program = argv[0];
  if (options.folder.empty()) {
    std::filesystem::path started(program);
    options.folder = started.has_parent_path() ? started.parent_path().string() : plat::program_folder();
  }
  if (program.find('/') == std::string::npos)
    program = plat::program_folder() + plat::program_file_name();
  hall::HallFolder folder(options.folder, program);
  if (!folder.Prepare(options, &error)) {
    fprintf(stderr, "vrak-hall: %s\n", error.c_str());
    return 1;
  }
  if (!options.clientHome.empty())
    setenv("VRAK_HOME", options.clientHome.c_str(), 1);  // the clients inherit it
  hall::GameHall hall(options, folder);
  if (!hall.Create(&error)) {
    fprintf(stderr, "vrak-hall: %s\n", error.c_str());
    return 1;
  }
  printf("vrak-hall window %u\n", unsigned(reinterpret_cast<uintptr_t>(hall.window())));
  fflush(stdout);
  hall.LogLine("hall folder %s, table %d, server %s:%d", folder.folder().c_str(), options.tableNo,
               options.serverHost.c_str(), options.serverPort);
  return hall.Run();
}
