// The table pane's sound road, once per sound library the program folder holds: none, the
// newer generation, the older one, one that lacks an entry point the engine calls, and the newer
// one without a device to play on. VRAK_SOUND_SCENARIO names the case; VRAK_SOUND_LIBRARY the
// library file linked into the program folder.
#include <gtest/gtest.h>

#include <string>

#include "engine/CResourceManager.h"
#include "engine/CSoundPlayer.h"
#include "engine/EngineUtil.h"
#include "engine/SoundTestSupport.h"
#include "win/mmsystem.h"

// These are macros because the #if lines below compare them with VRAK_SOUND_SCENARIO; the
// preprocessor would read enumerators as 0. Only NEWER and OLDER compile the tests that need a
// ready library. The other three share the #else branch.
#define SCENARIO_NONE 0
#define SCENARIO_NEWER 1
#define SCENARIO_OLDER 2
#define SCENARIO_BROKEN 3
#define SCENARIO_NO_DEVICE 4

using testutil::HostPath;
using testutil::SoundRecord;
using testutil::WindowsPath;

namespace {

// Registered during static initialisation, so the library link is in place before the first test
// runs. GoogleTest owns the environment and deletes it, so nothing here may.
testing::Environment* const g_folder =
    testing::AddGlobalTestEnvironment(new testutil::SoundLibraryEnvironment(VRAK_SOUND_LIBRARY));

// The wave is written through the host path, while the player is given the Windows form of the
// same relative path.
std::string SoundFile(const std::string& relative, int milliseconds)
{
  testutil::WriteFile(HostPath(relative), testutil::Wave(milliseconds));
  return WindowsPath(relative);
}

// The fallback scenarios compile no caller of this helper, hence the attribute.
[[maybe_unused]] bool Contains(const std::string& line, const std::string& part)
{
  return line.find(part) != std::string::npos;
}

}  // namespace

#if VRAK_SOUND_SCENARIO == SCENARIO_NEWER || VRAK_SOUND_SCENARIO == SCENARIO_OLDER

// The record is opened before Init, because the first two expected lines are the library's own
// start-up.
TEST(SoundPlayer, StartsTheLibraryAndPlaysThroughItsGeneration)
{
  SoundRecord record("start");
  CSoundPlayer player;
  player.Init();
  ASSERT_TRUE(player.IsBassReady());
  const bool bOlder = VRAK_SOUND_SCENARIO == SCENARIO_OLDER;
  // The older generation shows one more bit than the newer: 3 is 1 + 2.
  EXPECT_EQ(CResourceManager::Instance().GetFlags(), bOlder ? 3u : 1u);
  const std::string path = SoundFile("cards/throw.wav", 50);
  player.Play(path.c_str());

  const std::vector<std::string> lines = record.Lines();
  // An ASSERT, since the indexing below would run past the end of a shorter list. The older
  // library plays in one call and needs four lines; the newer one first gets a channel and then
  // plays it, which makes five.
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], "bass BASS_Init device=-1 freq=44100 flags=0");
  EXPECT_EQ(lines[1], "bass BASS_Start");
  EXPECT_EQ(lines[2], "bass BASS_SampleLoad mem=0 file=" + path + " offset=0 length=0 max=3 flags=0x20000 sample=1");
  if (bOlder) {
    // The player's volume, the sample's own frequency, pan and loop.
    EXPECT_EQ(lines[3].rfind("bass BASS_SamplePlayEx sample=1 start=0 freq=-1 volume=50 pan=-101 loop=-1 channel=", 0),
              0u)
        << lines[3];
  } else {
    ASSERT_GE(lines.size(), 5u);
    // Only the beginning is compared, because the channel number at the end is not fixed by the
    // test.
    EXPECT_EQ(lines[3].rfind("bass BASS_SampleGetChannel sample=1 onlynew=0 channel=", 0), 0u) << lines[3];
    EXPECT_TRUE(Contains(lines[4], "BASS_ChannelPlay") && Contains(lines[4], "restart=1 result=1")) << lines[4];
  }
}

// The wave lasts 3000 ms so that the plays overlap. With max=3 in the load, plays one to three
// take a channel each and the fourth must override one: one load, one override, four plays.
TEST(SoundPlayer, LoadsEachPathOnceAndOverridesTheLongestPlayingOfThree)
{
  CSoundPlayer player;
  player.Init();
  ASSERT_TRUE(player.IsBassReady());
  const std::string path = SoundFile("cards/long.wav", 3000);
  // Opened after Init, so the start-up calls stay out of this record.
  SoundRecord record("cache");
  for (int i = 0; i < 4; ++i)
    player.Play(path.c_str());
  EXPECT_EQ(record.Starting({"bass BASS_SampleLoad"}).size(), 1u);
  EXPECT_EQ(record.Starting({"bass override"}).size(), 1u);
  const std::vector<std::string> plays = record.Starting({"bass BASS_SamplePlayEx", "bass BASS_ChannelPlay"});
  EXPECT_EQ(plays.size(), 4u);

  // The same file under another letter case is another cache entry.
  std::string upper = path;
  // The last eight characters are "long.wav", so only the file name changes case, not the folders.
  upper.replace(upper.size() - 8, 8, "LONG.WAV");
  player.Play(upper.c_str());
  EXPECT_EQ(record.Starting({"bass BASS_SampleLoad"}).size(), 2u);
  EXPECT_NE(CResourceManager::Instance().FindSample(upper.c_str()),
            CResourceManager::Instance().FindSample(path.c_str()));
}

// Six plays leave a single load line, for the missing wave. The failure is remembered per path,
// and the MIDI path never reaches BASS_SampleLoad at all.
TEST(SoundPlayer, DoesNotRetryASoundThatFailedToLoad)
{
  CSoundPlayer player;
  player.Init();
  SoundRecord record("retry");
  const std::string missing = WindowsPath("cards/missing.wav");
  const std::string midi = WindowsPath("cards/tune.mid");
  // The MIDI file does exist, so its lack of a load line cannot come from a missing file.
  testutil::WriteFile(HostPath("cards/tune.mid"), "MThd");
  for (int i = 0; i < 3; ++i) {
    player.Play(missing.c_str());
    player.Play(midi.c_str());
  }
  EXPECT_EQ(record.Starting({"bass BASS_SampleLoad"}),
            std::vector<std::string>{"bass BASS_SampleLoad mem=0 file=" + missing + " missing"});
  EXPECT_TRUE(record.Starting({"system"}).empty());  // no fallback while the library is ready
}

TEST(SoundPlayer, TakesASoundItemWhenTheFileIsNotThere)
{
  CSoundPlayer player;
  player.Init();
  testutil::WriteFile(HostPath("items/voice.wav"), testutil::Wave(40));
  const std::string itemPath = WindowsPath("items/voice.wav");
  const char* name = "Voice.sound";  // the base name as written, then ".sound"
  // The item is registered under three hashes of the same name, and the lookup has to arrive at
  // this exact spelling from a path that ends in "Voice.SOUND".
  const DWORD rs = HashRS(name), js = HashJS(name), h = HashH31(name);
  ResourceItem item{rs, js, h, HashRS(".wav"), HashRS(".sound"), 0, itemPath.c_str(), 0, 0, nullptr};
  CResourceManager& rm = CResourceManager::Instance();
  ASSERT_TRUE(rm.RegisterItem(item));

  SoundRecord record("item");
  const std::string path = WindowsPath("nowhere/Voice.SOUND");
  player.Play(path.c_str());
  // Two loads are expected in order: the path as a file, which is missing, then the item's bytes
  // from memory with the full length of the wave.
  const std::vector<std::string> loads = record.Starting({"bass BASS_SampleLoad"});
  ASSERT_EQ(loads.size(), 2u);
  EXPECT_EQ(loads[0], "bass BASS_SampleLoad mem=0 file=" + path + " missing");
  EXPECT_TRUE(Contains(loads[1], "mem=1 file=memory offset=0 length=" + std::to_string(testutil::Wave(40).size())))
      << loads[1];
  // The sample is kept under the path that was asked for, not under the item's own file path.
  EXPECT_NE(rm.FindSample(path.c_str()), 0u);
  rm.Release();  // the item was unloaded after the load; releasing it again is harmless
}

TEST(SoundPlayer, UsesSystemPlaybackAfterUninitWhileTheLibraryStaysLoaded)
{
  CSoundPlayer player;
  player.Init();
  const std::string path = SoundFile("cards/after.wav", 30);
  player.Play(path.c_str());
  player.Uninit();
  // Opened after Uninit, so comparing all its lines also proves that no library call follows,
  // although the sample is still cached.
  SoundRecord record("uninit");
  player.Play(path.c_str());
  EXPECT_EQ(record.Lines(), std::vector<std::string>{"system play file=" + path + " flags=0x00020011"});
  EXPECT_EQ(CResourceManager::Instance().GetFlags() & RM_BASS_LOADED, (DWORD)RM_BASS_LOADED);
  EXPECT_NE(CResourceManager::Instance().FindSample(path.c_str()), 0u);
  // The system voice plays on after Play returns; waiting here keeps it from making a later system
  // sound busy.
  plat::sound::wait_system_voice_idle(2000);
}

#else  // no usable library: every sound goes to system playback

// Not ready, not loaded and no module must hold together, even without a device, where the library
// was loaded far enough for BASS_Init to be called.
TEST(SoundPlayer, PlaysThroughTheSystemWithoutAUsableLibrary)
{
  SoundRecord record("fallback");
  CSoundPlayer player;
  player.Init();
  EXPECT_FALSE(player.IsBassReady());
  EXPECT_EQ(CResourceManager::Instance().GetFlags() & RM_BASS_LOADED, 0u);
  EXPECT_EQ(CResourceManager::Instance().GetBassModule(), nullptr);
#if VRAK_SOUND_SCENARIO == SCENARIO_NO_DEVICE
  EXPECT_EQ(record.Starting({"bass"}),
            std::vector<std::string>{"bass BASS_Init device=-1 freq=44100 flags=0 no-device"});
#else
  EXPECT_TRUE(record.Starting({"bass"}).empty());  // nothing of the library was called
#endif
  // 1500 ms keeps the first sound playing when the second arrives, which is then recorded as busy
  // and not played later.
  const std::string first = SoundFile("cards/first.wav", 1500);
  const std::string second = SoundFile("cards/second.wav", 30);
  player.Play(first.c_str());
  // No-stop: a sound that comes while the first plays is not played.
  player.Play(second.c_str());
  EXPECT_EQ(record.Starting({"system"}), (std::vector<std::string>{"system play file=" + first + " flags=0x00020011",
                                                                   "system busy " + second + " flags=0x00020011"}));
  // A null sound name stops the first wave, which would otherwise still be playing when the test
  // ends.
  PlaySoundA(NULL, NULL, 0);
}

#endif

// Compiled in every scenario. The inner scope destroys the player before the record is read, so
// calls made by its destructor would show up.
TEST(SoundPlayer, ClosesNothingWhenNoMusicIsOpen)
{
  SoundRecord record("close");
  {
    CSoundPlayer player;
  }
  EXPECT_TRUE(record.Starting({"system mci"}).empty());
}
