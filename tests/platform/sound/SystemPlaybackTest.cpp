// System playback's rules, seen through the recording sink: one voice, no-stop, loop, stop by a
// null name, the default sound, memory and resource sounds, synchronous play, and the media
// command "close".
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "plat/path.h"
#include "plat/resources.h"
#include "plat/sound.h"
#include "win/kernel.h"
#include "win/mmsystem.h"

namespace {

// Folder::SetUp fills this in with a trailing slash, so a file name can be appended directly. It
// is empty until then, so nothing built at static initialisation may use it.
std::string g_folder;

// Googletest calls SetUp before the tests and TearDown after them, so the tests share one folder
// and must use file names that don't clash.
class Folder : public testing::Environment {
public:
  void SetUp() override
  {
    // mkdtemp overwrites the X's in place, which is why the pattern is a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/vrak-sound-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    g_folder = std::string(pattern) + "/";
  }
  void TearDown() override
  {
    // The error_code overload keeps a failed removal from throwing out of the teardown.
    std::error_code ec;
    std::filesystem::remove_all(g_folder, ec);
  }
};
// The variable exists only to make the registration run before main. Googletest takes ownership of
// the object, so it must not be deleted here.
testing::Environment* const g_environment = testing::AddGlobalTestEnvironment(new Folder);

// Builds a silent mono 16-bit PCM file in memory. The sample count rounds down: 30 ms gives 22050
// * 30 / 1000 = 661 samples, so 1322 data bytes after a 44-byte header.
std::string Wave(int milliseconds)
{
  const int rate = 22050, n = rate * milliseconds / 1000;
  std::string out;
  // Writes the lowest byte first, as RIFF needs: put(16, 4) appends 10 00 00 00 in hex.
  auto put = [&out](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
      out.push_back((char)(v >> (8 * i)));
  };
  out += "RIFF";
  // The RIFF size leaves out its own eight leading bytes: 4 for "WAVE", 24 for the format chunk
  // and 8 for the data chunk's header make the 36.
  put(36 + n * 2, 4);
  out += "WAVEfmt ";
  put(16, 4);
  put(1, 2);
  put(1, 2);
  put(rate, 4);
  put(rate * 2, 4);
  put(2, 2);
  put(16, 2);
  out += "data";
  put(n * 2, 4);
  out.append((size_t)n * 2, '\0');
  return out;
}

// A sound file in the test folder, by its Windows path.
std::string SoundFile(const std::string& name, int milliseconds)
{
  // The temporary stream is destroyed at the end of this statement, so the file is flushed and
  // closed before a test plays it.
  std::ofstream(g_folder + name, std::ios::binary) << Wave(milliseconds);
  return plat::windows_path(g_folder + name);
}

// Each test records into a file named after itself, so its expected lines hold nothing from the
// tests before it.
class SystemPlayback : public testing::Test {
protected:
  void SetUp() override
  {
    m_record = g_folder + testing::UnitTest::GetInstance()->current_test_info()->name() + ".record";
    setenv("VRAK_SOUND_RECORD", m_record.c_str(), 1);
  }
  void TearDown() override
  {
    // Ends a sound the test left playing or looping, so the next test starts with an idle voice.
    PlaySoundA(NULL, NULL, 0);
    unsetenv("VRAK_SOUND_RECORD");
  }
  std::vector<std::string> Lines() const
  {
    // If the record was never created, the first getline fails and the result is an empty list.
    std::ifstream in(m_record);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
      lines.push_back(line);
    return lines;
  }
  std::string m_record;
};

}  // namespace

TEST_F(SystemPlayback, NoStopRefusesWhileTheVoicePlaysAndANewSoundReplacesOtherwise)
{
  const std::string longer = SoundFile("long.wav", 2000), shorter = SoundFile("short.wav", 30);
  EXPECT_TRUE(sndPlaySoundA(longer.c_str(), SND_FILENAME | SND_ASYNC));
  EXPECT_TRUE(plat::sound::system_voice_busy());
  EXPECT_FALSE(sndPlaySoundA(shorter.c_str(), SND_FILENAME | SND_ASYNC | SND_NOSTOP));
  EXPECT_TRUE(sndPlaySoundA(shorter.c_str(), SND_FILENAME | SND_ASYNC));
  // The 30 ms sound has replaced the 2000 ms one, so the voice falls idle long before this limit.
  EXPECT_TRUE(plat::sound::wait_system_voice_idle(2000));
  EXPECT_TRUE(sndPlaySoundA(shorter.c_str(), SND_FILENAME | SND_ASYNC | SND_NOSTOP));  // idle again
  // The refused call leaves a "busy" line and no "play" line. The flags are those of the call:
  // SND_FILENAME 0x20000, SND_ASYNC 0x1 and SND_NOSTOP 0x10 add up to 0x00020011.
  EXPECT_EQ(Lines(), (std::vector<std::string>{
                         "system play file=" + longer + " flags=0x00020001",
                         "system busy " + shorter + " flags=0x00020011",
                         "system play file=" + shorter + " flags=0x00020001",
                         "system play file=" + shorter + " flags=0x00020011",
                     }));
}

TEST_F(SystemPlayback, LoopsUntilANullNameStopsIt)
{
  const std::string tick = SoundFile("tick.wav", 40);
  EXPECT_FALSE(PlaySoundA(tick.c_str(), NULL, SND_FILENAME | SND_LOOP));  // a loop must be asynchronous
  EXPECT_TRUE(PlaySoundA(tick.c_str(), NULL, SND_FILENAME | SND_ASYNC | SND_LOOP));
  usleep(200 * 1000);  // five times its length
  EXPECT_TRUE(plat::sound::system_voice_busy());
  EXPECT_TRUE(PlaySoundA(NULL, NULL, 0));
  EXPECT_FALSE(plat::sound::system_voice_busy());
  // The lines are read before TearDown, so the only stop among them is the test's own.
  EXPECT_EQ(Lines(), (std::vector<std::string>{"system refuse loop-without-async flags=0x00020008",
                                               "system play file=" + tick + " flags=0x00020009 loop", "system stop"}));
}

TEST_F(SystemPlayback, PlaysTheDefaultSoundForAMissingFileUnlessTold)
{
  const std::string missing = plat::windows_path(g_folder + "missing.wav");
  EXPECT_FALSE(PlaySoundA(missing.c_str(), NULL, SND_FILENAME | SND_ASYNC | SND_NODEFAULT));
  EXPECT_TRUE(PlaySoundA(missing.c_str(), NULL, SND_FILENAME | SND_ASYNC));
  // A file that exists but holds no wave data is treated as a missing one and gives the default
  // sound.
  std::ofstream(g_folder + "noise.wav") << "not a sound";
  EXPECT_TRUE(PlaySoundA(plat::windows_path(g_folder + "noise.wav").c_str(), NULL, SND_FILENAME | SND_ASYNC));
  // A default play is recorded without the name asked for, so the last two lines are equal
  // although their files differ.
  EXPECT_EQ(Lines(),
            (std::vector<std::string>{"system missing file=" + missing + " flags=0x00020003",
                                      "system play default flags=0x00020001", "system play default flags=0x00020001"}));
}

TEST_F(SystemPlayback, PlaysMemoryAndResourceSoundsAndWaitsForASynchronousOne)
{
  // Static, so the bytes outlive the test body for the asynchronous play and for the two
  // registrations.
  static const std::string bytes = Wave(60);
  plat::register_resource("sound", "CLAP", bytes.data(), bytes.size());
  plat::register_resource("sound", MAKEINTRESOURCE(130), bytes.data(), bytes.size());
  EXPECT_TRUE(PlaySoundA(bytes.data(), NULL, SND_MEMORY | SND_ASYNC));
  // Registered as "CLAP" and asked for as "clap": resource names match whatever their case.
  EXPECT_TRUE(PlaySoundA("clap", NULL, SND_RESOURCE | SND_ASYNC));
  EXPECT_TRUE(PlaySoundA(MAKEINTRESOURCE(130), NULL, SND_RESOURCE));
  EXPECT_FALSE(plat::sound::system_voice_busy());  // synchronous: it has played
  EXPECT_FALSE(PlaySoundA("nothing", NULL, SND_RESOURCE | SND_NODEFAULT));
  // SND_RESOURCE is 0x40004 and so contains the SND_MEMORY bit 0x4, which is why resource plays
  // end in 4 or 5. The play without SND_ASYNC is marked "sync".
  EXPECT_EQ(Lines(), (std::vector<std::string>{"system play memory flags=0x00000005",
                                               "system play resource=clap flags=0x00040005",
                                               "system play resource=#130 flags=0x00040004 sync",
                                               "system missing resource=nothing flags=0x00040006"}));
}

TEST_F(SystemPlayback, CloseNamesNoOpenMediaItem)
{
  // Starts non-empty, so the check for a zero first byte shows that the failing command cleared
  // the reply.
  char reply[16] = "x";
  EXPECT_EQ(mciSendStringA("close music1", reply, sizeof(reply), NULL), (MCIERROR)MCIERR_INVALID_DEVICE_NAME);
  EXPECT_EQ(reply[0], 0);
  EXPECT_EQ(mciSendStringA("open x.mp3 alias m", NULL, 0, NULL), (MCIERROR)MCIERR_UNRECOGNIZED_COMMAND);
}
