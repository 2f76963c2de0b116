/*
 * Drives the AudioManager through device start-up and clean-up, stored settings, pause and resume,
 * reuse of source names and the order of an update, largely by comparing the OpenAL calls that a
 * RecordingOpenAL logs. Tests that open or close the device do so inside WithManagerDeviceClosed,
 * apart from the exit test, which runs in a child process. The pool of released names and the
 * pause flag outlive a single test, so the fixture resets both. Tests that play sources stop them
 * again while their recorder is still in place.
 */
#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/OpenALTable.h"
#include "Runtime/Audio/PlayingSource.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Audio/AudioTestEnvironment.h"
#include "Tests/Audio/AudioTestSupport.h"
#include "Tests/Audio/RecordingOpenAL.h"
#include "Tests/BaseClasses/ObjectSerializationTestSupport.h"
#include "Tests/TestSupport/LogCapture.h"

namespace
{
typedef std::vector<std::string> Lines;

AudioManager& Manager()
{
    return GetAudioManager();
}

// Runs `body` with the manager's device closed, so the start-up and clean-up
// can be driven under a recorder; afterwards the manager holds a fresh
// loopback device again.
template<class Body>
void WithManagerDeviceClosed(Body body)
{
    AudioManager::CloseAudioDevice();
    ASSERT_FALSE(AudioManager::HasAudio());
    // A failed ASSERT inside the body returns from the body alone, so the check below still runs.
    // If that check finds a device left open, this function returns without opening another one
    // over it.
    body();
    ASSERT_FALSE(AudioManager::HasAudio()) << "the test must close what it opened";
    // A recorder local to the body is gone by now, so this opens the device through the table that
    // was in place before.
    AudioManager::OpenAudioDevice();
    ASSERT_TRUE(AudioManager::HasAudio());
}

// Resets the state that the tests share through the manager's static name pool and its pause flag.
class AudioManagerTest : public ::testing::Test
{
protected:
    // A pooled name means something only to the OpenAL table that generated it. Left in the pool,
    // a name from one recorder would be handed to a Play running under another table. Clearing
    // just forgets the names and makes no OpenAL call.
    void SetUp() override { AudioManager::m_ReusableOpenALSourceIDs.clear(); }
    void TearDown() override
    {
        // The pause is lifted here as well, for a test that stopped at a failed ASSERT between
        // pausing and resuming.
        AudioManager::m_ReusableOpenALSourceIDs.clear();
        if (Manager().IsPaused())
            Manager().SetPause(false);
    }
};
} // namespace

// Compares complete call logs, so an extra, missing or reordered call fails. TakeCalls also
// empties the log, which is why the second comparison holds the clean-up calls alone.
TEST_F(AudioManagerTest, StartUpAndCleanUpCallOpenALInOrder)
{
    WithManagerDeviceClosed(
        []
        {
            RecordingOpenAL al;
            StdoutCapture output;
            AudioManager::OpenAudioDevice();
            EXPECT_EQ("", output.Stop());
            EXPECT_TRUE(AudioManager::HasAudio());
            EXPECT_EQ((Lines{"alcOpenDevice(null) = device", "alcCreateContext(device, null) = context",
                             "alcMakeContextCurrent(context) = 1", "alcProcessContext(context)"}),
                      al.TakeCalls());

            // Released source names are deleted one by one and never handed out again.
            AudioManager::m_ReusableOpenALSourceIDs = {4, 9};
            AudioManager::CleanupClass();
            // The order matters: names are deleted while their context is still current, the
            // context is released before it is destroyed, and its device is looked up while the
            // context still exists. The error query comes before the close because its result
            // decides whether the device is closed at all.
            EXPECT_EQ((Lines{"alDeleteSources(1, 4)", "alDeleteSources(1, 9)", "alcMakeContextCurrent(null) = 1",
                             "alcGetContextsDevice(context) = device", "alcDestroyContext(context)",
                             "alcGetError(device) = 0x0", "alcCloseDevice(device)"}),
                      al.TakeCalls());
            EXPECT_TRUE(AudioManager::m_ReusableOpenALSourceIDs.empty());
            EXPECT_FALSE(AudioManager::HasAudio());
        });
}

// Each case fails one step later than the one before, and the expected calls show that exactly the
// steps that succeeded are undone, newest first. With a context that cannot be made current, the
// context is destroyed and then the device closed; with no device there is nothing to undo.
TEST_F(AudioManagerTest, StartUpFailuresSayWhyAndLeaveAudioOff)
{
    struct Case
    {
        const char* name;
        RecordingOpenAL::Options options;
        std::string message;
        Lines calls;
    };
    RecordingOpenAL::Options noDevice;
    noDevice.deviceOpens = false;
    RecordingOpenAL::Options noContext;
    noContext.contextCreates = false;
    RecordingOpenAL::Options notCurrent;
    notCurrent.contextMakesCurrent = false;
    const Case cases[] = {
        {"no device", noDevice, "Failed OpenAL device initialization\n", {"alcOpenDevice(null) = null"}},
        {"no context",
         noContext,
         "Failed OpenAL context initialization\n",
         {"alcOpenDevice(null) = device", "alcCreateContext(device, null) = null", "alcCloseDevice(device)"}},
        {"context not current",
         notCurrent,
         "Failed openal making context active initialization\n",
         {"alcOpenDevice(null) = device", "alcCreateContext(device, null) = context",
          "alcMakeContextCurrent(context) = 0", "alcDestroyContext(context)", "alcCloseDevice(device)"}},
    };
    WithManagerDeviceClosed(
        [&]
        {
            for (const Case& c : cases)
            {
                SCOPED_TRACE(c.name);
                // Built anew for each case, so every case starts with its own options and an empty
                // log.
                RecordingOpenAL al(c.options);
                StdoutCapture output;
                AudioManager::OpenAudioDevice();
                EXPECT_EQ(c.message, output.Stop());
                EXPECT_FALSE(AudioManager::HasAudio());
                EXPECT_EQ(c.calls, al.TakeCalls());
                // Clean-up leaves a device that never opened alone.
                AudioManager::CloseAudioDevice();
                // After a failed start the manager must hold no device or context, so closing
                // makes no OpenAL call.
                EXPECT_TRUE(al.Calls().empty());
            }
        });
}

TEST_F(AudioManagerTest, CleanUpThatCannotReleaseTheContextLogsAndKeepsTheDevice)
{
    WithManagerDeviceClosed(
        []
        {
            RecordingOpenAL::Options options;
            // Makes the device report an error during clean-up, after the context has been dealt
            // with, which is the point where the manager decides whether to close the device.
            options.deviceError = ALC_INVALID_DEVICE;
            RecordingOpenAL al(options);
            AudioManager::OpenAudioDevice();
            // Drops the start-up calls, leaving the log with what the clean-up does.
            al.ClearCalls();
            LogCapture log;
            AudioManager::CloseAudioDevice();
            EXPECT_EQ(1, log.CountExact("OpenAL cleanup failed", kError)) << log.Dump();
            ASSERT_EQ(1U, log.Count());
            EXPECT_EQ("Runtime/Audio/AudioManager", log.Entries()[0].file);
            // File and line are part of the expectation: an entry with the same text but another
            // location fails here.
            EXPECT_EQ(137, log.Entries()[0].line);
            EXPECT_TRUE(al.CallsTo({"alcCloseDevice"}).empty());
            EXPECT_TRUE(AudioManager::HasAudio()) << "the device stays open";

            // Once the device reports no error it closes.
            options.deviceError = 0;
            // The device has to close before the body ends, because WithManagerDeviceClosed
            // asserts that no audio is left open.
            al.SetOptions(options);
            AudioManager::OpenAudioDevice();
            AudioManager::CloseAudioDevice();
        });
}

namespace
{
// Kept at namespace scope because the log hook is a plain function pointer and cannot carry state
// of its own.
int g_CleanupFailures = 0;

// A second clean-up failure in the same process ends it with code 2.
void CountCleanupFailures(const std::string& message, int, const char*, int, int, const Object*, int)
{
    // The counter moves only for this one message, since the comparison comes first. _exit is used
    // because the second failure would arrive from within the exit handlers, where calling exit
    // again is undefined.
    if (message == "OpenAL cleanup failed" && ++g_CleanupFailures == 2)
        _exit(2);
}
} // namespace

// The exit code tells the outcomes apart: 0 when the exit handlers try no second clean-up, 2 when
// they do and it fails again, 3 when the explicit clean-up did not log exactly one failure.
TEST(AudioManagerExitTest, ExitAfterAFailedCleanUpDoesNotTryAgain)
{
    // The statement runs in a child process, so the recorder left installed, the replaced log hook
    // and the counter do not reach the other tests. It leaves through std::exit because _exit
    // would skip the very handlers under test.
    EXPECT_EXIT(
        {
            RecordingOpenAL::Options options;
            options.releaseSucceeds = false;
            // Left installed for the exit handlers.
            new RecordingOpenAL(options);
            SetLogToConsoleFunc(&CountCleanupFailures);
            AudioManager::CleanupClass();
            if (g_CleanupFailures != 1)
                _exit(3);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(AudioManagerTest, ConstructionSetsTheListenerAndGlobalStateInOrder)
{
    RecordingOpenAL al;
    // A second manager, separate from the one behind GetAudioManager, so that its construction
    // runs under the recorder.
    ObjectHandle manager(Object::Produce(ClassID(AudioManager)));
    EXPECT_EQ((Lines{"alIsExtensionPresent(AL_EXT_vorbis) = 0", "alListenerfv(0x1004, 0 0 0)",
                     "alListenerfv(0x1006, 0 0 0)", "alListenerfv(0x100F, 0 0 -1 0 1 0)", "alSpeedOfSound(343.3)",
                     "alDopplerFactor(0)", "alDistanceModel(0xD002)"}),
              al.TakeCalls());

    // Speed of sound and Doppler factor are stored fields, so loading may have changed them and
    // they are sent again. The listener vectors are not repeated either.
    manager->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ((Lines{"alSpeedOfSound(343.3)", "alDopplerFactor(0)"}), al.TakeCalls())
        << "the distance model is set once";
}

// Field names, their order and the float type together make up the stored layout, so a rename
// counts as a format change. That includes "Doppler Factor", which has a space and no prefix.
TEST_F(AudioManagerTest, StoredFormIsTheVolumeTheSpeedOfSoundAndTheDopplerFactor)
{
    RecordingOpenAL al;
    ObjectHandle manager(Object::Produce(ClassID(AudioManager)));
    TypeTree tree;
    GenerateTypeTree(*manager, tree);
    ASSERT_EQ(3U, tree.m_Children.size());
    const char* const names[] = {"m_Volume", "m_SpeedOfSound", "Doppler Factor"};
    const int flags[] = {0x800, 0, 0};
    int i = 0;
    for (TypeTree::const_iterator child = tree.m_Children.begin(); child != tree.m_Children.end(); ++child, ++i)
    {
        EXPECT_EQ(names[i], child->m_FieldName);
        EXPECT_EQ("float", child->m_TypeName);
        // The mask leaves one bit to compare, so other meta flags may change without failing the
        // test. Only the volume carries this bit.
        EXPECT_EQ(flags[i], child->m_MetaFlags & 0x800);
    }
    const Bytes data = WriteNative(*manager);
    // Three floats of four bytes each, with no header or padding. The size is asserted before the
    // copy below reads 12 bytes.
    ASSERT_EQ(12U, data.size());
    float values[3];
    std::memcpy(values, data.data(), sizeof values);
    EXPECT_EQ(1.0F, values[0]);
    EXPECT_FLOAT_EQ(343.3F, values[1]);
    EXPECT_EQ(0.0F, values[2]);
}

// The manager keeps a current volume beside the stored one. SetVolume changes the current one, and
// AwakeFromLoad puts the stored one back in its place.
TEST_F(AudioManagerTest, SetVolumeLeavesTheStoredVolumeUntilTheNextLoad)
{
    AudioTest::ObjectScope scope;
    AudioClip* clip = scope.Clip(AudioClip::kFormatMono16, 22050, AudioTest::SineMono16(440.0F, 22050, 2205));
    Torvu::GameObject& go = scope.Make("Source", {ClassID(AudioSource)});
    AudioSource* source = go.QueryComponent<AudioSource>();
    source->SetAudioClip(clip);
    source->SetVolume(0.8F);

    // Installed before Play, so that the source's name comes from this recorder and its gain can
    // be read back.
    RecordingOpenAL al;
    source->Play();
    const unsigned name = source->GetMainPlayingSource().GetSourceID();
    ASSERT_NE(0U, name);
    EXPECT_FLOAT_EQ(0.8F, al.GetSourceFloat(name, AL_GAIN));

    Manager().SetVolume(0.5F);
    EXPECT_FLOAT_EQ(0.5F, Manager().GetVolume());
    EXPECT_EQ(1.0F, Manager().GetStoredVolume());
    // The gain is the source's volume times the manager's: 0.8 * 0.5 = 0.4. After the reload below
    // it is 0.8 * 1.0 again.
    EXPECT_FLOAT_EQ(0.4F, al.GetSourceFloat(name, AL_GAIN)) << "every source follows at once";

    Manager().AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(1.0F, Manager().GetVolume());
    EXPECT_FLOAT_EQ(0.8F, al.GetSourceFloat(name, AL_GAIN));
    // The recorder is declared after the scope and so destroyed before it. The source therefore
    // has to give its name back here, while the recorder still answers.
    source->Stop();
}

// Brings four sources into different states: the first plays and also has a one-shot, the second
// is paused by hand, the third has run out and the fourth plays. The global pause may record just
// the first, its one-shot and the fourth.
TEST_F(AudioManagerTest, PauseAndResumeRestartOnlyWhatWasPlayingInAscendingOrder)
{
    AudioTest::ObjectScope scope;
    AudioClip* clip = scope.Clip(AudioClip::kFormatMono16, 22050, AudioTest::SineMono16(440.0F, 22050, 2205));
    RecordingOpenAL al;
    std::vector<AudioSource*> sources;
    for (int i = 0; i < 4; i++)
    {
        Torvu::GameObject& go = scope.Make("Source" + std::to_string(i), {ClassID(AudioSource)});
        sources.push_back(go.QueryComponent<AudioSource>());
        sources.back()->SetAudioClip(clip);
    }
    // Names handed out in the reverse of the sources' order, so the
    // manager's set order and the ascending order of names differ.
    for (int i = 3; i >= 0; i--)
        sources[i]->Play();
    sources[1]->Pause(); // paused by a script before the global pause
    sources[0]->PlayOneShot(clip, 1.0F);
    std::vector<unsigned> names;
    for (AudioSource* source : sources)
        names.push_back(source->GetMainPlayingSource().GetSourceID());
    ASSERT_EQ(1U, sources[0]->GetOneShots().size());
    const unsigned oneShot = sources[0]->GetOneShots()[0]->m_Source.GetSourceID();
    // Changes the state in OpenAL alone, without telling the AudioSource, so the manager has to go
    // by what OpenAL reports.
    al.SetSourceState(names[2], AL_STOPPED); // ran out by itself
    // Being a std::set, this iterates in ascending order, and the expected alSourcePlay lines
    // further down are built from it in that order.
    const std::set<int> expected = {static_cast<int>(names[0]), static_cast<int>(names[3]), static_cast<int>(oneShot)};
    al.ClearCalls();

    Manager().SetPause(true);
    EXPECT_TRUE(Manager().IsPaused());
    EXPECT_EQ(expected, Manager().GetPausedSourceIDs());
    EXPECT_EQ(3U, al.CallsTo({"alSourcePause"}).size());
    EXPECT_EQ(0.0F, al.GetListenerFloat(AL_GAIN, -1.0F));
    EXPECT_EQ((Lines{"alcSuspendContext(context)"}), al.CallsTo({"alcSuspendContext"}));
    EXPECT_FALSE(PlayingSource::IsStreamingThreadRunning());

    // A second pause keeps the record of the first.
    Manager().SetPause(true);
    // By now nothing is playing any more, so collecting the names again would replace the record
    // with an empty set and the resume would restart nothing.
    EXPECT_EQ(expected, Manager().GetPausedSourceIDs());
    al.ClearCalls();

    Manager().SetPause(false);
    EXPECT_FALSE(Manager().IsPaused());
    Lines plays;
    for (int name : expected)
        plays.push_back("alSourcePlay(" + std::to_string(name) + ")");
    EXPECT_EQ(plays, al.CallsTo({"alSourcePlay"}));
    EXPECT_EQ(AL_PAUSED, al.GetSourceState(names[1])) << "a script's pause outlasts the global one";
    EXPECT_EQ(AL_STOPPED, al.GetSourceState(names[2]));
    EXPECT_EQ(AL_PLAYING, al.GetSourceState(names[0]));
    EXPECT_EQ(1.0F, al.GetListenerFloat(AL_GAIN, -1.0F));
    // CallsTo keeps the order across both functions: the context runs again before the listener
    // gain returns from 0 to the manager's volume of 1.
    EXPECT_EQ((Lines{"alcProcessContext(context)", "alListenerf(0x100A, 1)"}),
              al.CallsTo({"alcProcessContext", "alListenerf"}));
    EXPECT_TRUE(Manager().GetPausedSourceIDs().empty());

    for (AudioSource* source : sources)
    {
        // One-shots play on source names of their own, so they are stopped separately from the
        // main sound.
        source->StopOneShots();
        source->Stop();
    }
}

// A name recorded at the pause may have changed hands before the resume, so its state at that
// moment decides. Restarting every recorded name would start a reused one over from the beginning
// and set a pooled one going that no playback holds.
TEST_F(AudioManagerTest, ResumeRestartsOnlyNamesThatAreStillPaused)
{
    AudioTest::ObjectScope scope;
    // A tenth of a second of silence: 800 samples at 8000 Hz, with 128 as the midpoint of unsigned
    // 8-bit sound.
    AudioClip* clip = scope.Clip(AudioClip::kFormatMono8, 8000, std::vector<uint8_t>(800, 128));
    RecordingOpenAL al;
    std::vector<AudioSource*> sources;
    for (int i = 0; i < 4; i++)
    {
        Torvu::GameObject& go = scope.Make("Source" + std::to_string(i), {ClassID(AudioSource)});
        sources.push_back(go.QueryComponent<AudioSource>());
        sources.back()->SetAudioClip(clip);
    }
    AudioSource& stoppedAndReused = *sources[0];
    AudioSource& stillPaused = *sources[1];
    AudioSource& stoppedAndPooled = *sources[2];
    AudioSource& startedDuringPause = *sources[3];
    stoppedAndReused.Play();
    stillPaused.Play();
    stoppedAndPooled.Play();
    const unsigned reused = stoppedAndReused.GetMainPlayingSource().GetSourceID();
    const unsigned paused = stillPaused.GetMainPlayingSource().GetSourceID();
    Manager().SetPause(true);
    ASSERT_EQ(3U, Manager().GetPausedSourceIDs().size());

    // While paused, one name goes back to the pool and straight to another
    // playback, which starts; another goes back to the pool and stays there.
    stoppedAndReused.Stop();
    startedDuringPause.Play();
    // The pool held just this one name, so the new playback must have taken it. The third source
    // is stopped only after that Play; stopped earlier, its name would have been on top and been
    // taken instead.
    ASSERT_EQ(reused, startedDuringPause.GetMainPlayingSource().GetSourceID());
    stoppedAndPooled.Stop();
    al.ClearCalls();

    Manager().SetPause(false);
    // Three names were recorded, but one is playing for another source and one is stopped in the
    // pool, which leaves a single name to restart.
    EXPECT_EQ((Lines{"alSourcePlay(" + std::to_string(paused) + ")"}), al.CallsTo({"alSourcePlay"}));
    EXPECT_EQ(AL_PLAYING, al.GetSourceState(paused));
    EXPECT_TRUE(Manager().GetPausedSourceIDs().empty());
    for (AudioSource* source : sources)
        source->Stop();
}

// Released names are appended to the pool and taken from its end. After stopping the first and
// then the second source, the next Play gets the second's name and the one after it the first's.
TEST_F(AudioManagerTest, ReleasedSourceNamesAreReusedLastInFirstOut)
{
    AudioTest::ObjectScope scope;
    AudioClip* clip = scope.Clip(AudioClip::kFormatMono8, 8000, std::vector<uint8_t>(800, 128));
    RecordingOpenAL al;
    std::vector<AudioSource*> sources;
    for (int i = 0; i < 3; i++)
    {
        Torvu::GameObject& go = scope.Make("Source" + std::to_string(i), {ClassID(AudioSource)});
        sources.push_back(go.QueryComponent<AudioSource>());
        sources.back()->SetAudioClip(clip);
    }
    sources[0]->Play();
    sources[1]->Play();
    const unsigned first = sources[0]->GetMainPlayingSource().GetSourceID();
    const unsigned second = sources[1]->GetMainPlayingSource().GetSourceID();
    sources[0]->Stop();
    sources[1]->Stop();
    EXPECT_EQ((std::vector<unsigned>{first, second}), AudioManager::m_ReusableOpenALSourceIDs);

    al.ClearCalls();
    sources[2]->Play();
    sources[0]->Play();
    EXPECT_EQ(second, sources[2]->GetMainPlayingSource().GetSourceID());
    EXPECT_EQ(first, sources[0]->GetMainPlayingSource().GetSourceID());
    EXPECT_TRUE(al.CallsTo({"alGenSources"}).empty()) << "no new name while the pool has one";
    sources[1]->Play();
    // Both pooled names are in use again, so this Play finds the pool empty and has to generate
    // one.
    EXPECT_EQ(1U, al.CallsTo({"alGenSources"}).size());
    for (AudioSource* source : sources)
        source->Stop();
}

// Asks for the active listener without running an update, so the role has to move as soon as a
// listener is enabled or disabled.
TEST_F(AudioManagerTest, OnlyTheFirstRegisteredListenerIsUpdated)
{
    AudioTest::ObjectScope scope;
    Torvu::GameObject& first = scope.Make("First", {ClassID(AudioListener)}, Vector3f(1.0F, 2.0F, 3.0F));
    Torvu::GameObject& second = scope.Make("Second", {ClassID(AudioListener)}, Vector3f(7.0F, 8.0F, 9.0F));
    AudioListener* firstListener = first.QueryComponent<AudioListener>();
    EXPECT_EQ(firstListener, Manager().GetActiveListener());

    firstListener->SetEnabled(false);
    EXPECT_EQ(second.QueryComponent<AudioListener>(), Manager().GetActiveListener())
        << "disabling the first hands the role to the next";
    firstListener->SetEnabled(true);
    EXPECT_EQ(second.QueryComponent<AudioListener>(), Manager().GetActiveListener())
        << "re-enabled, it queues at the end";
}

// The mode is 1 when the object itself or an ancestor has a Rigidbody, and 2 when the search
// passes the root without finding one. The child reaches its Rigidbody only by way of a parent
// that has none.
TEST_F(AudioManagerTest, AutomaticUpdateModeFollowsRigidbodiesUpTheHierarchy)
{
    AudioTest::ObjectScope scope;
    Torvu::GameObject& grandparent = scope.Make("Grandparent", {ClassID(Rigidbody)});
    Torvu::GameObject& parent =
        scope.Make("Parent", {}, Vector3f(0.0F, 0.0F, 0.0F), grandparent.QueryComponent<Transform>());
    Torvu::GameObject& child = scope.Make("Child", {}, Vector3f(0.0F, 0.0F, 0.0F), parent.QueryComponent<Transform>());
    Torvu::GameObject& loner = scope.Make("Loner", {});
    EXPECT_EQ(1, Manager().GetAutomaticUpdateMode(&grandparent));
    EXPECT_EQ(1, Manager().GetAutomaticUpdateMode(&child));
    EXPECT_EQ(2, Manager().GetAutomaticUpdateMode(&loner));
}

TEST_F(AudioManagerTest, UpdateMovesTheFirstListenerThenTheSourcesInInstanceIDOrder)
{
    AudioTest::ObjectScope scope;
    AudioClip* clip = scope.Clip(AudioClip::kFormatMono8, 8000, std::vector<uint8_t>(800, 128));
    RecordingOpenAL al;
    std::vector<AudioSource*> sources;
    for (int i = 0; i < 3; i++)
    {
        // The x position equals the source's index, so the recorded position shows which source a
        // call belongs to.
        Torvu::GameObject& go =
            scope.Make("Source" + std::to_string(i), {ClassID(AudioSource)}, Vector3f(static_cast<float>(i), 0, 0));
        sources.push_back(go.QueryComponent<AudioSource>());
        sources.back()->SetAudioClip(clip);
        sources.back()->Play();
    }
    // Created after the sources and still expected first, so the order cannot simply be that of
    // creation.
    scope.Make("Listener", {ClassID(AudioListener)});
    // Sorted as a copy, since instance IDs need not rise in the order the sources were made.
    std::vector<AudioSource*> byID = sources;
    std::sort(byID.begin(), byID.end(),
              [](AudioSource* a, AudioSource* b) { return a->GetInstanceID() < b->GetInstanceID(); });
    // Negating a z of 0 gives negative zero, which the recorder prints as -0.
    Lines expected = {"alListenerfv(0x1004, 0 0 -0)"};
    for (AudioSource* source : byID)
    {
        const unsigned name = source->GetMainPlayingSource().GetSourceID();
        const float x = source->QueryComponent<Transform>()->GetPosition().x;
        expected.push_back("alSourcefv(" + std::to_string(name) + ", 0x1004, " + std::to_string(static_cast<int>(x)) +
                           " 0 -0)");
    }
    al.ClearCalls();
    Manager().Update();
    Lines positions;
    // The same two functions also carry other vectors such as velocity and orientation, so only
    // the lines for the position parameter are kept, in the order they were logged.
    for (const std::string& line : al.CallsTo({"alListenerfv", "alSourcefv"}))
    {
        if (line.find("0x1004") != std::string::npos)
            positions.push_back(line);
    }
    EXPECT_EQ(expected, positions);
    for (AudioSource* source : sources)
        source->Stop();
}
