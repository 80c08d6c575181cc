/*
 * Plays sounds through the framework and reads what was played from a log, which VRAK_SOUND_RECORD
 * switches on. SDL's dummy driver stands in for a sound device. Sounds that do play are waited out
 * before the next begins, so that none is cut off or refused, and the log is read once the last
 * has ended.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "TestFolders.h"
#include "framework/FrameworkUtil.h"
#include "plat/sound.h"
#include "win/mmsystem.h"

namespace {

TEST(Sounds, BuiltInSoundsPlayFromMemoryAndSharedOnesFromTheHallsFolder)
{
  testutil::TestFolders folders;
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setenv("VRAK_SOUND_RECORD", folders.host("sounds.log").c_str(), 1);
  folders.write_hall_ini();
  std::filesystem::create_directories(folders.host("hall/share/sound/ddz"));
  std::filesystem::copy_file(std::string(VRAK_SOURCE_DIR) + "/res/sounds/2005.wav",
                             folders.host("hall/share/sound/ddz/win.wav"));

  PlayResourceSound(2005);
  ASSERT_TRUE(plat::sound::wait_system_voice_idle(10000));
  PlayResourceSoundEx(2005, SND_ASYNC);
  ASSERT_TRUE(plat::sound::wait_system_voice_idle(10000));
  PlayResourceSound(1);  // no such sound: nothing, not even the default
  PlayShareSound("ddz", "win.wav", SND_ASYNC);
  ASSERT_TRUE(plat::sound::wait_system_voice_idle(10000));
  unsetenv("VRAK_SOUND_RECORD");

  std::string log = folders.read("sounds.log");
  // 0x17 is SND_ASYNC 1 + SND_NODEFAULT 2 + SND_MEMORY 4 + SND_NOSTOP 0x10. The Ex call, given
  // SND_ASYNC, goes without SND_NOSTOP: 0x07.
  EXPECT_NE(log.find("system play memory flags=0x00000017"), std::string::npos) << log;
  EXPECT_NE(log.find("system play memory flags=0x00000007"), std::string::npos) << log;
  std::string shared = "system play file=" + folders.windows("hall") + "\\share\\sound\\ddz\\win.wav flags=0x00020001";
  EXPECT_NE(log.find(shared), std::string::npos) << log;
  EXPECT_EQ(log.find("default"), std::string::npos) << log;
}

}  // namespace
