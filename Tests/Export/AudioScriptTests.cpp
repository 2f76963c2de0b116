/*
 * Runs the C# audio tests one by one, then plays short C# scenes and checks the sources, gains and
 * offsets that the engine set in a recording OpenAL table. A scene step is a static C# method; it
 * returns a managed AudioSource, which is traced back to its native object and from there to its
 * OpenAL source name, the key for reading the table. The table, the audio manager and the clip
 * "Tone" are made once and shared, so every test must leave the global volume and pause state as
 * it found them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/RegisterAudioClasses.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoWrapper.h"
#include "Tests/Audio/RecordingOpenAL.h"
#include "Tests/Export/ExportRuntimeEnvironment.h"
#include "Tests/Export/ScriptTestSupport.h"
#include "Tests/TestSupport/LogCapture.h"

// The audio scripting API driven from C# in AudioTests.dll
// (Tests/Export/Managed/AudioTests.cs) against the engine assembly, over a
// recording OpenAL table: no sound device is needed, and what the rows made
// the engine tell OpenAL is checked here.

#ifdef AUDIO_TESTS_AOT_MODULE
extern "C" void* AUDIO_TESTS_AOT_MODULE;
#endif

namespace
{
// The function-local static loads the assembly at the first call and gives every later caller the
// same one. A precompiled module is passed only when the build defines its symbol.
ScriptTestAssembly& TestsAssembly()
{
#ifdef AUDIO_TESTS_AOT_MODULE
    static ScriptTestAssembly assembly(AUDIO_TESTS_ASSEMBLY, "AudioTests.dll", AUDIO_TESTS_AOT_MODULE);
#else
    static ScriptTestAssembly assembly(AUDIO_TESTS_ASSEMBLY, "AudioTests.dll", nullptr);
#endif
    return assembly;
}

const int kToneFrequency = 22050;
const double kPi = 3.14159265358979323846;

// Half a second of a 440 Hz sine, 16-bit mono.
std::vector<int16_t> ToneSamples()
{
    // 22050 / 2 = 11025 samples, which is half a second. The peak of 8000 stays well within the
    // 16-bit range.
    std::vector<int16_t> samples(kToneFrequency / 2);
    for (size_t i = 0; i < samples.size(); i++)
        samples[i] = static_cast<int16_t>(std::lround(8000.0 * std::sin(2.0 * kPi * 440.0 * i / kToneFrequency)));
    return samples;
}

AudioClip* MakeClip(const char* name)
{
    AudioClip* clip = static_cast<AudioClip*>(Object::Produce(ClassID(AudioClip)));
    clip->Reset();
    clip->SetName(name);
    const std::vector<int16_t> samples = ToneSamples();
    // The size is in bytes: 11025 samples of two bytes make 22050. The 0.5F is the length in
    // seconds and must agree with the sample count and frequency.
    EXPECT_TRUE(clip->SetData(AudioClip::kFormatMono16, kToneFrequency, static_cast<int>(samples.size() * 2), 0.5F,
                              samples.data()));
    clip->AwakeFromLoad(kDefaultAwakeFromLoad);
    return clip;
}

// Goes from the managed wrapper to the native object by instance ID. The checks do not stop the
// test, and a null wrapper gives null, so callers assert the result before using it.
AudioSource* NativeSource(MonoObject* managed)
{
    EXPECT_NE(nullptr, managed);
    if (managed == nullptr)
        return nullptr;
    Object* object = Object::IDToPointer(GetWrapperInstanceID(managed));
    EXPECT_TRUE(object != nullptr && object->GetClassID() == ClassID(AudioSource));
    return static_cast<AudioSource*>(object);
}

// An audio manager in slot 3 over a recording OpenAL table for the whole
// program, the clips "Tone" (kept) and "Spare" (made for every test, which
// may destroy it).
class AudioScriptTest : public ::testing::Test
{
public:
    static void SetUpTestSuite()
    {
        // Links the audio classes in, as the player's class list does.
        RegisterAudioClasses();
        // This runs once for each suite built on the fixture, so every shared object is made only
        // if it is still missing. They are not deleted here and last until the program ends.
        if (s_OpenAL == nullptr)
            s_OpenAL = new RecordingOpenAL();
        if (GetAudioManagerPtr() == nullptr)
        {
            Object* manager = Object::Produce(ClassID(AudioManager));
            manager->Reset();
            // The manager takes its slot before it awakes, and the OpenAL table already exists by
            // then.
            SetManagerPtrInContext(ManagerContext::kAudioManager, manager);
            manager->AwakeFromLoad(kDefaultAwakeFromLoad);
        }
        if (s_Tone == nullptr)
            s_Tone = MakeClip("Tone");
    }

protected:
    void SetUp() override
    {
        // The fixture's members are constructed before SetUp, so "Spare" counts as a new clip and
        // goes with the test. "Tone" is older than they are and stays. The calls are cleared
        // afterwards so that making the clip does not show up in a test's record.
        MakeClip("Spare");
        s_OpenAL->ClearCalls();
    }

    void TearDown() override
    {
        // Every test leaves the global state as it found it.
        EXPECT_FALSE(GetAudioManager().IsPaused());
        // An exact comparison, so a scene that changes the global volume has to set it back to
        // precisely 1.0. A test that does not is reported here and not through a later one.
        EXPECT_EQ(1.0F, GetAudioManager().GetVolume());
    }

    MonoClass* Scenes() { return TestsAssembly().GetClass("AudioScenes"); }

    static RecordingOpenAL* s_OpenAL;
    static AudioClip* s_Tone;
    // C++ destroys members in reverse order of declaration, so m_Clips ends before m_GameObjects.
    // Changing the order of these two lines changes which objects go first.
    DestroyNewGameObjects m_GameObjects;
    DestroyNewObjectsOf m_Clips{ClassID(AudioClip)};
};

RecordingOpenAL* AudioScriptTest::s_OpenAL = nullptr;
AudioClip* AudioScriptTest::s_Tone = nullptr;

// ---------------------------------------------------------------------------
// C# tests on their own.

const char* const kScriptTests[] = {
    "ClipKnowsItsLengthAndIsReady",
    "PlayStartsAndStopEnds",
    "PauseHoldsAndPlayResumes",
    "WithoutAClipNothingPlays",
    "ClipChangesStopTheSoundAndNullClears",
    "VolumeIsKeptAndPitchIsClamped",
    "OneShotNeedsAClip",
    "SettingsRoundTrip",
    "ListenerVolumeAndPauseReadBack",
    "DestroyedObjectsRaise",
};

// Adds the parameter to the shared fixture, so each C# test gets the same set-up and the same
// checks on the global state as the scene tests.
class AudioScript : public AudioScriptTest, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(AudioScript, Passes)
{
    // The empty list means that the case expects no log messages.
    RunScriptCase(TestsAssembly().GetClass("AudioTests"), ScriptCase{GetParam(), {}}, ClassID(AudioSource));
}

// The C# method name becomes the test name, so entries must be unique and consist of letters,
// digits and underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Api, AudioScript, ::testing::ValuesIn(kScriptTests),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

TEST_F(AudioScriptTest, EveryTestIsListed)
{
    // The list is kept by hand. Without this comparison, a test added in C# but not listed would
    // never run, and nobody would notice.
    std::set<std::string> listed(std::begin(kScriptTests), std::end(kScriptTests));
    ExpectEveryTestListed(TestsAssembly().GetClass("AudioTests"), listed);
}

TEST_F(AudioScriptTest, EverySceneStepIsRun)
{
    // A new step in AudioScenes needs an entry here as well as a CallStatic in the test that uses
    // it; this check compares names and cannot see whether a step is called.
    const std::set<std::string> steps = {"OneShots",
                                         "GlobalVolume_Start",
                                         "GlobalVolume_Second",
                                         "GlobalVolume_Silence",
                                         "GlobalVolume_Restore",
                                         "Pause_Start",
                                         "Pause_Second",
                                         "Pause_Resume",
                                         "Time_Seek",
                                         "Time_Tell"};
    ExpectEveryTestListed(Scenes(), steps);
}

// ---------------------------------------------------------------------------
// What the rows make the engine tell OpenAL.

TEST_F(AudioScriptTest, OneShotsPlayAtTheirScaleOfTheSourceVolume)
{
    LogCapture log;
    AudioSource* source = NativeSource(CallStatic(Scenes(), "OneShots"));
    ASSERT_NE(nullptr, source);
    // Source ID 0 means that no OpenAL source is in use. One-shots have their own list and leave
    // the main playback alone.
    EXPECT_EQ(0u, source->GetMainPlayingSource().GetSourceID()) << "the main playback stays idle";
    ASSERT_EQ(2u, source->GetOneShots().size());
    // PlayOneShot(clip) plays at scale 1.0, PlayOneShot(clip, 0.5) at half.
    const float scales[] = {1.0F, 0.5F};
    std::set<unsigned> names;
    for (size_t i = 0; i < 2; i++)
    {
        SCOPED_TRACE(i);
        const AudioSource::OneShotSound& shot = *source->GetOneShots()[i];
        const unsigned name = shot.m_Source.GetSourceID();
        ASSERT_NE(0u, name);
        names.insert(name);
        EXPECT_EQ(scales[i], shot.m_VolumeScale);
        // The gain is the source's volume times the shot's scale: 0.8 * 1.0 = 0.8 for the first
        // and 0.8 * 0.5 = 0.4 for the second.
        EXPECT_FLOAT_EQ(0.8F * scales[i], s_OpenAL->GetSourceFloat(name, AL_GAIN));
        EXPECT_EQ(10.0F, s_OpenAL->GetSourceFloat(name, AL_PITCH)) << "pitch 20 is kept at 10";
        EXPECT_EQ(AL_PLAYING, s_OpenAL->GetSourceState(name));
        // Both shots play from the buffer of "Tone" itself; only their sources differ.
        EXPECT_EQ(static_cast<ALint>(s_Tone->GetBufferID()), s_OpenAL->GetSourceInt(name, AL_BUFFER));
    }
    EXPECT_EQ(2u, names.size()) << "each one-shot has a source of its own";
    EXPECT_EQ(0u, log.Count()) << log.Dump();
}

TEST_F(AudioScriptTest, GlobalVolumeScalesEveryGainButTheIgnoringOnes)
{
    LogCapture log;
    AudioSource* follows = NativeSource(CallStatic(Scenes(), "GlobalVolume_Start"));
    AudioSource* ignores = NativeSource(CallStatic(Scenes(), "GlobalVolume_Second"));
    ASSERT_TRUE(follows != nullptr && ignores != nullptr);
    const unsigned followsName = follows->GetMainPlayingSource().GetSourceID();
    const unsigned ignoresName = ignores->GetMainPlayingSource().GetSourceID();
    ASSERT_NE(0u, followsName);
    ASSERT_NE(0u, ignoresName);
    // Both sources have a volume of 0.8. A global volume of one half brings the first to 0.4,
    // while the second ignores it and stays at 0.8.
    EXPECT_FLOAT_EQ(0.4F, s_OpenAL->GetSourceFloat(followsName, AL_GAIN));
    EXPECT_FLOAT_EQ(0.8F, s_OpenAL->GetSourceFloat(ignoresName, AL_GAIN));
    EXPECT_EQ(1.0F, GetAudioManager().GetStoredVolume()) << "the stored volume is not the one in force";

    CallStatic(Scenes(), "GlobalVolume_Silence");
    EXPECT_EQ(0.0F, s_OpenAL->GetSourceFloat(followsName, AL_GAIN, -1.0F));
    EXPECT_FLOAT_EQ(0.8F, s_OpenAL->GetSourceFloat(ignoresName, AL_GAIN));
    // The global volume is a factor of the sources' gains, not the listener's.
    EXPECT_EQ(1.0F, s_OpenAL->GetListenerFloat(AL_GAIN, 1.0F));

    CallStatic(Scenes(), "GlobalVolume_Restore");
    // The gain returns to the full 0.8 after the silence, so the source's own volume was kept
    // apart from the global factor and not overwritten by it.
    EXPECT_FLOAT_EQ(0.8F, s_OpenAL->GetSourceFloat(followsName, AL_GAIN));
    EXPECT_EQ(0u, log.Count()) << log.Dump();
}

TEST_F(AudioScriptTest, PauseStopsWhatPlaysAndResumeRestartsOnlyThat)
{
    LogCapture log;
    AudioSource* playing = NativeSource(CallStatic(Scenes(), "Pause_Start"));
    // The two sources are both silent for different reasons: the first was stopped by the global
    // pause, the second by its script.
    AudioSource* pausedByScript = NativeSource(CallStatic(Scenes(), "Pause_Second"));
    ASSERT_TRUE(playing != nullptr && pausedByScript != nullptr);
    const unsigned playingName = playing->GetMainPlayingSource().GetSourceID();
    const unsigned pausedName = pausedByScript->GetMainPlayingSource().GetSourceID();
    ASSERT_NE(0u, playingName);
    ASSERT_NE(0u, pausedName);
    EXPECT_EQ(AL_PAUSED, s_OpenAL->GetSourceState(playingName));
    EXPECT_EQ(0.0F, s_OpenAL->GetListenerFloat(AL_GAIN, -1.0F));
    // The manager remembers only the sources it paused itself. The resume relies on this set to
    // leave the other one alone.
    EXPECT_EQ(std::set<int>{static_cast<int>(playingName)}, GetAudioManager().GetPausedSourceIDs());

    // Drops the play calls that started the scene, so those found below come from the resume.
    s_OpenAL->ClearCalls();
    CallStatic(Scenes(), "Pause_Resume");
    const std::vector<std::string> plays = s_OpenAL->CallsTo({"alSourcePlay"});
    // Exactly one play call, for the source that the global pause had stopped. A second entry
    // would mean that the script's own pause had been undone.
    EXPECT_EQ(std::vector<std::string>{"alSourcePlay(" + std::to_string(playingName) + ")"}, plays);
    EXPECT_EQ(AL_PLAYING, s_OpenAL->GetSourceState(playingName));
    EXPECT_EQ(AL_PAUSED, s_OpenAL->GetSourceState(pausedName));
    EXPECT_EQ(1.0F, s_OpenAL->GetListenerFloat(AL_GAIN, -1.0F)) << "exactly 1.0 after the resume";
    EXPECT_EQ(0u, log.Count()) << log.Dump();
}

TEST_F(AudioScriptTest, TimeSeeksAndTellsInSamplesOfTheClip)
{
    // The clip has 22050 samples a second, so 0.25 s is sample 5512.5. The offset is a whole
    // number and the fraction is dropped, which gives 5512.
    AudioSource* source = NativeSource(CallStatic(Scenes(), "Time_Seek"));
    ASSERT_NE(nullptr, source);
    const unsigned name = source->GetMainPlayingSource().GetSourceID();
    ASSERT_NE(0u, name);
    // A quarter second of a 22050 Hz clip.
    EXPECT_EQ(5512, s_OpenAL->GetSourceInt(name, AL_SAMPLE_OFFSET));

    // Moves the recorded position by hand, as playback would. Sample 11025 of 22050 a second is
    // exactly 0.5 s, so the float can be compared without a tolerance.
    s_OpenAL->SetSourceInt(name, AL_SAMPLE_OFFSET, 11025);
    MonoObject* told = CallStatic(Scenes(), "Time_Tell");
    ASSERT_NE(nullptr, told);
    EXPECT_EQ(0.5F, *static_cast<float*>(mono_object_unbox(told)));
}
} // namespace
