/*
 * Tests audio sources against a recorded OpenAL call table, checking which calls are sent, in what
 * order and with what values, instead of listening to sound. Each test builds a source on its own
 * game object, drives it through play, update, stop or awake, then compares the recorded state
 * with hand-computed numbers. The main sound and the one-shots are checked separately, because
 * they follow different rules for stopping and for taking an OpenAL name. Names given back gather
 * in the audio manager's static reuse list, so the fixture empties that list before each test. A
 * derived fixture adds a delayed-call manager for the tests in which a source starts by itself.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/MusicTrack.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectSerialization.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Misc/WorldPlaying.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Tests/Audio/AudioTestSupport.h"
#include "Tests/Audio/RecordingOpenAL.h"

using AudioTest::ObjectScope;

namespace
{
// Sources over a recording OpenAL table, with frames of exactly 1/60 s (the
// time manager's capture rate) so velocities are predictable.
class AudioSourceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Static and global state is put into a known condition first. An emptied reuse list means
        // a new sound has to generate its name, which the tests that expect exact names or exact
        // list contents depend on.
        PlayingSource::SetPauseStreaming(true);
        AudioManager::m_ReusableOpenALSourceIDs.clear();
        GetAudioManager().SetVolume(1.0F);
        GetTimeManager()->SetCaptureFramerate(60);
        // Runs one update after the rate is set, so the frame time used for velocities is already
        // 1/60 s when a test body starts.
        GetTimeManager()->Update();
        // 2205 samples at 22050 Hz make 0.1 s of sound. At two bytes a sample that is 4410 bytes,
        // the size expected in the recorded buffer upload.
        clip = objects.Clip(AudioClip::kFormatMono16, 22050, AudioTest::SineMono16(440.0F, 22050, 2205));
    }
    void TearDown() override
    {
        // The time and audio managers outlive the fixture, so the capture rate and the volume are
        // put back here; otherwise they would carry over into whichever test runs next.
        GetTimeManager()->SetCaptureFramerate(0);
        GetAudioManager().SetVolume(1.0F);
    }

    // A per-frame source at `position` holding the test clip.
    AudioSource& MakeSource(const Vector3f& position = Vector3f(0.0F, 0.0F, 0.0F), bool playOnAwake = false)
    {
        // The source is configured before it joins the game object, so the play-on-awake flag and
        // the clip are already in place when the component is added. Reset comes before the
        // setters, since it would otherwise overwrite their values. Mode 2 selects the per-frame
        // update, so tests can move the source by calling Update.
        Torvu::GameObject& go = objects.Make("source", {}, position);
        AudioSource* source = static_cast<AudioSource*>(Object::Produce(ClassID(AudioSource)));
        source->Reset();
        source->SetPlayOnAwake(playOnAwake);
        source->SetVelocityUpdateMode(2);
        source->SetAudioClip(clip);
        go.AddComponent(source);
        return *source;
    }

    static Transform& TransformOf(AudioSource& source) { return *source.QueryComponent<Transform>(); }
    // Returns 0 while the source holds no main sound, which is how tests tell that nothing was
    // started or that Stop gave the name back.
    static ALuint Main(const AudioSource& source) { return source.GetMainPlayingSource().GetSourceID(); }
    // Copies the names out in list order. Tests take this copy before a one-shot ends or is
    // stopped, because the entries leave the list while their OpenAL state still has to be looked
    // up by name.
    std::vector<ALuint> OneShotNames(const AudioSource& source)
    {
        std::vector<ALuint> names;
        for (const AudioSource::OneShotSound* shot : source.GetOneShots())
            names.push_back(shot->m_Source.GetSourceID());
        return names;
    }
    static bool IsRegistered(AudioSource& source)
    {
        return GetAudioManager().GetSources().count(PPtr<AudioSource>(&source)) != 0;
    }

    // Declaration order matters here: members are destroyed in reverse, so the objects, with any
    // sources still holding names, go before the recording table that their calls reach.
    RecordingOpenAL al;
    ObjectScope objects;
    AudioClip* clip = nullptr;
};

void ExpectFloats(const std::vector<float>& expected, const std::vector<float>& actual, float tolerance = 1e-3F)
{
    // A size mismatch returns from this helper before the loop, so no index runs past the shorter
    // vector. The calling test carries on, because a fatal assertion only leaves the function it
    // is in.
    ASSERT_EQ(expected.size(), actual.size());
    for (size_t i = 0; i < expected.size(); i++)
        EXPECT_NEAR(expected[i], actual[i], tolerance) << "value " << i;
}

TEST_F(AudioSourceTest, StoredFieldsInOrderWithTheirFlags)
{
    AudioSource& source = MakeSource();
    TypeTree tree;
    GenerateTypeTree(source, tree);
    struct Field
    {
        const char* name;
        const char* type;
        int flags;
    };
    // Order is part of the check, since fields are compared with the tree's children one by one. A
    // null type skips both the type and the flag comparison, which is used for the game object
    // reference.
    const Field fields[] = {
        {"m_GameObject", nullptr, 0},          {"m_Enabled", "bool", 0},
        {"m_audioClip", "PPtr<AudioClip>", 2}, {"m_PlayOnAwake", "bool", 0x800},
        {"m_Volume", "float", 0x800},          {"m_Pitch", "float", 0x800},
        {"m_MinVolume", "float", 0},           {"m_MaxVolume", "float", 0},
        {"m_RolloffFactor", "float", 0},       {"Loop", "bool", 0},
    };
    // Must be fatal: the loop below advances the child iterator once per expected field and would
    // run past the end of a shorter tree.
    ASSERT_EQ(sizeof(fields) / sizeof(fields[0]), tree.m_Children.size()) << tree.DebugString();
    auto child = tree.m_Children.begin();
    for (const Field& field : fields)
    {
        EXPECT_EQ(field.name, child->m_FieldName);
        if (field.type != nullptr)
        {
            EXPECT_EQ(field.type, child->m_TypeName) << field.name;
            // Only the bits 0x800 and 0x2 are compared. Any other flag on a field may change
            // without failing this test.
            EXPECT_EQ(field.flags, child->m_MetaFlags & 0x802) << field.name;
        }
        ++child;
    }
}

TEST_F(AudioSourceTest, StoredFieldsRoundTripAndTheOthersAreNotStored)
{
    AudioSource& stored = MakeSource();
    stored.SetVolume(0.3F);
    stored.SetPitch(2.0F);
    stored.SetMinVolume(0.1F);
    stored.SetMaxVolume(0.9F);
    stored.SetRolloffFactor(0.5F);
    stored.SetLoop(true);
    stored.SetPlayOnAwake(false);
    // These two are not stored. They get values that differ from what Reset gives, true against
    // false and 1 against 0, so the checks at the end would notice if either travelled through the
    // bytes.
    stored.SetIgnoreListenerVolume(true);
    stored.SetVelocityUpdateMode(1);
    std::vector<uint8_t> bytes;
    WriteObjectToVector(stored, bytes);

    AudioSource* read = objects.Keep(static_cast<AudioSource*>(Object::Produce(ClassID(AudioSource))));
    // Reset gives the new object its defaults before reading, so a member absent from the bytes
    // has a defined value to be compared.
    read->Reset();
    ReadObjectFromVector(*read, bytes);
    EXPECT_EQ(clip, read->GetAudioClip());
    EXPECT_FLOAT_EQ(0.3F, read->GetVolume());
    EXPECT_FLOAT_EQ(2.0F, read->GetPitch());
    EXPECT_FLOAT_EQ(0.1F, read->GetMinVolume());
    EXPECT_FLOAT_EQ(0.9F, read->GetMaxVolume());
    EXPECT_FLOAT_EQ(0.5F, read->GetRolloffFactor());
    EXPECT_TRUE(read->GetLoop());
    EXPECT_FALSE(read->GetPlayOnAwake());
    EXPECT_FALSE(read->GetIgnoreListenerVolume());
    EXPECT_EQ(0, read->GetVelocityUpdateMode());
}

TEST_F(AudioSourceTest, PitchIsKeptWithinATenthAndTen)
{
    AudioSource& source = MakeSource();
    source.Play();
    source.PlayOneShot(clip, 1.0F);
    const ALuint shot = OneShotNames(source).at(0);
    // Each row is the value set and the value expected. 20 is cut to 10, while 0.05, 0 and -3 are
    // raised to 0.1; the bounds themselves pass unchanged. The limited value must also reach the
    // main sound and the running one-shot at once, without another Play.
    const std::pair<float, float> rows[] = {{20.0F, 10.0F}, {10.0F, 10.0F}, {1.0F, 1.0F},  {0.1F, 0.1F},
                                            {0.05F, 0.1F},  {0.0F, 0.1F},   {-3.0F, 0.1F}, {9.99F, 9.99F}};
    for (const auto& row : rows)
    {
        source.SetPitch(row.first);
        EXPECT_FLOAT_EQ(row.second, source.GetPitch()) << row.first;
        EXPECT_FLOAT_EQ(row.second, al.GetSourceFloat(Main(source), AL_PITCH)) << row.first;
        EXPECT_FLOAT_EQ(row.second, al.GetSourceFloat(shot, AL_PITCH)) << row.first;
    }
}

TEST_F(AudioSourceTest, StoredPitchOutOfRangeIsClampedWhenChecked)
{
    // Find where the pitch is stored by writing two sources that differ only there.
    AudioSource& a = MakeSource();
    AudioSource& b = MakeSource();
    a.SetPitch(1.0F);
    b.SetPitch(2.0F);
    std::vector<uint8_t> bytesA, bytesB;
    WriteObjectToVector(a, bytesA);
    WriteObjectToVector(b, bytesB);
    ASSERT_EQ(bytesA.size(), bytesB.size());
    // The game objects differ too, but they are stored first: the last
    // differing byte belongs to the pitch.
    size_t offset = bytesA.size();
    // Scans back from the end, past the equal bytes of the fields stored after the pitch, and
    // stops with the offset one past the last differing byte.
    while (offset > 0 && bytesA[offset - 1] == bytesB[offset - 1])
        offset--;
    ASSERT_GT(offset, 0u);
    // Rounds the differing byte down to the start of its four-byte float. If the pitch began at
    // byte 40 and byte 43 differed, the scan would stop at 44 and this gives 43 - 3 = 40. It
    // relies on the float being stored on a four-byte boundary.
    offset = (offset - 1) - (offset - 1) % 4;
    ASSERT_LE(offset + 4, bytesA.size());

    const std::pair<float, float> rows[] = {{50.0F, 10.0F}, {0.01F, 0.1F}, {-1.0F, 0.1F}, {3.0F, 3.0F}};
    for (const auto& row : rows)
    {
        // Writes the raw float into the bytes, going round SetPitch, which would have limited it.
        std::memcpy(&bytesA[offset], &row.first, 4);
        AudioSource* read = objects.Keep(static_cast<AudioSource*>(Object::Produce(ClassID(AudioSource))));
        read->Reset();
        ReadObjectFromVector(*read, bytesA);
        // Reading alone keeps the out-of-range value; it is CheckConsistency that brings it into
        // range. Code that uses the pitch between the two steps would see the raw number.
        EXPECT_FLOAT_EQ(row.first, read->GetPitch());
        read->CheckConsistency();
        EXPECT_FLOAT_EQ(row.second, read->GetPitch()) << row.first;
    }
}

TEST_F(AudioSourceTest, MovingUpdateSendsPositionWithZNegatedAndClampsVelocity)
{
    AudioSource& source = MakeSource(Vector3f(1.0F, 2.0F, 3.0F));
    // Play itself does a moving update, so the last position already equals the start position and
    // the first row measures only its own move.
    source.Play();
    const ALuint name = Main(source);
    ExpectFloats({1.0F, 2.0F, -3.0F}, al.GetSourceFloats(name, AL_POSITION));

    const float perSecond = GetTimeManager()->GetInvDeltaTime();
    ASSERT_NEAR(60.0F, perSecond, 0.01F);
    struct Row
    {
        Vector3f move;
        Vector3f velocity; // in OpenAL's axes; zero when the move is a jump
    };
    // Velocity is the move times 60, with z negated: 10 units along z give -600. A move of 16
    // units gives 960 and is kept, while 17 units would give 1020 and is sent as zero, not as a
    // capped speed. The rows add up, each starting where the previous one ended.
    const Row rows[] = {
        {Vector3f(0.0F, 0.0F, 10.0F), Vector3f(0.0F, 0.0F, -600.0F)},
        {Vector3f(100.0F, 0.0F, 0.0F), Vector3f(0.0F, 0.0F, 0.0F)},
        {Vector3f(-16.0F, 0.0F, 0.0F), Vector3f(-960.0F, 0.0F, 0.0F)},
        {Vector3f(0.0F, 17.0F, 0.0F), Vector3f(0.0F, 0.0F, 0.0F)},
        {Vector3f(10.0F, 10.0F, 0.0F), Vector3f(600.0F, 600.0F, 0.0F)},
        {Vector3f(0.0F, 0.0F, 0.0F), Vector3f(0.0F, 0.0F, 0.0F)},
    };
    for (const Row& row : rows)
    {
        Transform& transform = TransformOf(source);
        const Vector3f position = transform.GetPosition() + row.move;
        transform.SetPosition(position);
        source.Update();
        ExpectFloats({position.x, position.y, -position.z}, al.GetSourceFloats(name, AL_POSITION));
        ExpectFloats({row.velocity.x, row.velocity.y, row.velocity.z}, al.GetSourceFloats(name, AL_VELOCITY), 0.1F);
        // The last position is kept in OpenAL's axes, with z already negated, so it must not be
        // compared directly with a transform position.
        EXPECT_EQ(Vector3f(position.x, position.y, -position.z), source.GetLastPosition());
    }
}

TEST_F(AudioSourceTest, UpdateModeDecidesWhichUpdateMovesTheSource)
{
    struct Row
    {
        int mode;
        bool movedPerFrame;
        bool movedPerFixedStep;
    };
    // Mode 2 moves the source in Update and mode 1 in FixedUpdate. Unknown values such as 7 or -1
    // are stored as given, and then neither update moves the source.
    const Row rows[] = {{2, true, false}, {1, false, true}, {7, false, false}, {-1, false, false}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.mode);
        AudioSource& source = MakeSource();
        source.Play();
        source.SetVelocityUpdateMode(row.mode);
        // Play has already sent position and velocity through alSourcefv, so the record is emptied
        // first; after that, a call to it can only come from the update under test.
        al.ClearCalls();
        source.Update();
        EXPECT_EQ(row.movedPerFrame, !al.CallsTo({"alSourcefv"}).empty());
        al.ClearCalls();
        source.FixedUpdate();
        EXPECT_EQ(row.movedPerFixedStep, !al.CallsTo({"alSourcefv"}).empty());
        EXPECT_EQ(row.mode, source.GetVelocityUpdateMode());
        source.Stop();
    }
}

TEST_F(AudioSourceTest, AutomaticModeIsResolvedOnceAndKept)
{
    AudioSource& source = MakeSource();
    // Mode 0 asks for the choice to be made automatically. The source is not playing here, so the
    // choice does not depend on a running sound, and the result replaces the stored 0.
    source.SetVelocityUpdateMode(0);
    source.Update();
    // No Rigidbody anywhere above: per frame.
    EXPECT_EQ(2, source.GetVelocityUpdateMode());
}

TEST_F(AudioSourceTest, AnIdleSourceIsNotMovedAndKeepsItsLastPosition)
{
    AudioSource& source = MakeSource(Vector3f(5.0F, 0.0F, 0.0F));
    al.ClearCalls();
    // Although the source sits at x = 5, neither update records that while it is idle. A later
    // Play therefore measures its first velocity from the old last position, not from where the
    // source has been waiting.
    source.Update();
    source.FixedUpdate();
    EXPECT_EQ(Vector3f(0.0F, 0.0F, 0.0F), source.GetLastPosition());
    EXPECT_TRUE(al.Calls().empty());
}

TEST_F(AudioSourceTest, GainsCombineTheSourceVolumeWithTheGlobalVolume)
{
    AudioSource& source = MakeSource();
    source.SetMinVolume(0.2F);
    source.SetMaxVolume(0.6F);
    source.Play();
    source.SetVolume(0.8F);
    source.PlayOneShot(clip, 0.5F);
    const ALuint name = Main(source);
    const ALuint shot = OneShotNames(source).at(0);
    // The gain is sent as 0.8 although the maximum is 0.6: the limit is passed on as a separate
    // value and not applied to the gain here. A one-shot multiplies its own scale into the source
    // volume, 0.8 * 0.5 = 0.4.
    EXPECT_FLOAT_EQ(0.8F, al.GetSourceFloat(name, AL_GAIN));
    EXPECT_FLOAT_EQ(0.4F, al.GetSourceFloat(shot, AL_GAIN));

    // The global volume scales the gain and both limits: 0.8, 0.2 and 0.6 become 0.4, 0.1 and 0.3.
    // The one-shot drops from 0.4 to 0.2 and shares the same scaled maximum. Running sounds follow
    // at once, with no update in between.
    GetAudioManager().SetVolume(0.5F);
    EXPECT_FLOAT_EQ(0.4F, al.GetSourceFloat(name, AL_GAIN));
    EXPECT_FLOAT_EQ(0.1F, al.GetSourceFloat(name, AL_MIN_GAIN));
    EXPECT_FLOAT_EQ(0.3F, al.GetSourceFloat(name, AL_MAX_GAIN));
    EXPECT_FLOAT_EQ(0.2F, al.GetSourceFloat(shot, AL_GAIN));
    EXPECT_FLOAT_EQ(0.3F, al.GetSourceFloat(shot, AL_MAX_GAIN));

    // With the global volume ignored, the gains return to 0.8 and 0.4 even though the manager is
    // still at 0.5.
    source.SetIgnoreListenerVolume(true);
    EXPECT_FLOAT_EQ(0.8F, al.GetSourceFloat(name, AL_GAIN));
    EXPECT_FLOAT_EQ(0.4F, al.GetSourceFloat(shot, AL_GAIN));
    // The limits follow only when the listener volume is applied again.
    source.SetMaxVolume(0.7F);
    EXPECT_FLOAT_EQ(0.7F, al.GetSourceFloat(name, AL_MAX_GAIN));
}

TEST_F(AudioSourceTest, PlaySetsUpTheMainSourceWithItsState)
{
    AudioSource& source = MakeSource(Vector3f(0.0F, 0.0F, 4.0F));
    source.SetPitch(1.5F);
    source.SetRolloffFactor(0.25F);
    source.SetLoop(true);
    EXPECT_FALSE(source.IsPlaying());
    source.Play();
    const ALuint name = Main(source);
    ASSERT_NE(0u, name);
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_FLOAT_EQ(1.5F, al.GetSourceFloat(name, AL_PITCH));
    EXPECT_FLOAT_EQ(0.25F, al.GetSourceFloat(name, AL_ROLLOFF_FACTOR));
    EXPECT_EQ(AL_TRUE, al.GetSourceInt(name, AL_LOOPING));
    EXPECT_EQ(static_cast<ALint>(clip->GetBufferID()), al.GetSourceInt(name, AL_BUFFER));
    ExpectFloats({0.0F, 0.0F, -4.0F}, al.GetSourceFloats(name, AL_POSITION));

    // A paused sound keeps its OpenAL name, unlike a stopped one, which is why the next Play can
    // resume it instead of setting up a new one.
    source.Pause();
    EXPECT_EQ(AL_PAUSED, al.GetSourceState(name));
    EXPECT_FALSE(source.IsPlaying());
    // Play again resumes the same OpenAL source.
    source.Play();
    EXPECT_EQ(name, Main(source));
    EXPECT_EQ(AL_PLAYING, al.GetSourceState(name));
}

TEST_F(AudioSourceTest, PlaySetsTheSourceUpInOrder)
{
    AudioSource& source = MakeSource(Vector3f(1.0F, 2.0F, 3.0F));
    source.SetVolume(0.5F);
    source.SetMinVolume(0.25F);
    source.SetPitch(2.0F);
    source.SetRolloffFactor(0.75F);
    GetAudioManager().SetVolume(0.5F);
    // Cleared after the setters, so the expected list begins with Play. The clip's buffer shows up
    // in it too, because it is generated and filled on first use.
    al.ClearCalls();
    source.Play();
    // The whole list is compared, so an extra, missing or reordered call fails. The gain is 0.5 *
    // 0.5 = 0.25 and the minimum 0.25 * 0.5 = 0.125, both scaled by the global volume. State and
    // position go out before alSourcePlay, so the sound does not begin with old values, and the
    // gain is sent once more after it.
    const std::vector<std::string> expected = {
        "alGenSources(1) = 1",
        "alGenBuffers(1) = 1001",
        "alBufferData(1001, 0x1101, 4410, 22050)",
        "alSourcei(1, 0x1009, 1001)",
        "alSourcef(1, 0x100A, 0.25)",
        "alSourcef(1, 0x100D, 0.125)",
        "alSourcef(1, 0x100E, 0.5)",
        "alSourcef(1, 0x1021, 0.75)",
        "alSourcef(1, 0x1003, 2)",
        "alSourcei(1, 0x1007, 0)",
        // The first moving update measures from where the source last moved
        // (never: the origin), over a 1/60 s frame.
        "alSourcefv(1, 0x1004, 1 2 -3)",
        "alSourcefv(1, 0x1006, 60 120 -180)",
        "alSourcefv(1, 0x1004, 1 2 -3)",
        "alSourcePlay(1)",
        "alSourcef(1, 0x100A, 0.25)",
    };
    EXPECT_EQ(expected, al.Calls());
}

TEST_F(AudioSourceTest, PlayWithoutAPlayableClipDoesNothing)
{
    AudioSource& source = MakeSource();
    source.SetAudioClip(nullptr);
    source.Play();
    source.PlayOneShot(nullptr, 1.0F);
    EXPECT_EQ(0u, Main(source));
    EXPECT_TRUE(source.GetOneShots().empty());

    // This clip has bytes but no playable format. Play must give up before taking a name, so the
    // main name stays 0.
    source.SetAudioClip(objects.Clip(AudioClip::kFormatNone, 22050, std::vector<uint8_t>(16)));
    source.Play();
    EXPECT_EQ(0u, Main(source));
    EXPECT_FALSE(source.IsPlaying());
}

TEST_F(AudioSourceTest, OneShotOfANativeClipIsDiscarded)
{
    AudioClip* native = objects.Clip(AudioClip::kFormatNone, 44100, std::vector<uint8_t>());
    native->SetAppleNative(1);

    AudioSource& source = MakeSource();
    al.ClearCalls();
    source.PlayOneShot(native, 1.0F);
    EXPECT_TRUE(source.GetOneShots().empty());
    EXPECT_EQ(nullptr, SoundEngine_GetBackgroundMusicClip()) << "nothing reaches the music track";
    EXPECT_TRUE(al.CallsTo({"alGenSources", "alSourcePlay"}).empty());
    // An empty reuse list, together with no alGenSources call, shows that no name was taken and
    // handed back along the way.
    EXPECT_TRUE(AudioManager::m_ReusableOpenALSourceIDs.empty());
}

TEST_F(AudioSourceTest, OneShotsPlayTogetherAndAreRetiredAsTheyEnd)
{
    AudioSource& source = MakeSource(Vector3f(1.0F, 0.0F, 2.0F));
    for (int i = 0; i < 3; i++)
        source.PlayOneShot(clip, 1.0F);
    const std::vector<ALuint> names = OneShotNames(source);
    ASSERT_EQ(3u, names.size());
    EXPECT_EQ(3u, std::set<ALuint>(names.begin(), names.end()).size());
    // One-shots take names of their own and leave the main sound unset, so playing them does not
    // make the source hold a main name.
    EXPECT_EQ(0u, Main(source));
    for (ALuint name : names)
    {
        EXPECT_EQ(AL_PLAYING, al.GetSourceState(name));
        EXPECT_EQ(AL_FALSE, al.GetSourceInt(name, AL_LOOPING));
        ExpectFloats({1.0F, 0.0F, -2.0F}, al.GetSourceFloats(name, AL_POSITION));
    }

    // The middle one ends first.
    al.SetSourceState(names[1], AL_STOPPED);
    source.Update();
    std::vector<ALuint> left = OneShotNames(source);
    // Sorted because the order left after a removal is not part of the contract. The comparison
    // assumes that the first name is lower than the third, as when names are handed out in rising
    // order.
    std::sort(left.begin(), left.end());
    EXPECT_EQ((std::vector<ALuint>{names[0], names[2]}), left);
    EXPECT_EQ(std::vector<unsigned>{names[1]}, AudioManager::m_ReusableOpenALSourceIDs);

    al.SetSourceState(names[0], AL_STOPPED);
    al.SetSourceState(names[2], AL_STOPPED);
    source.Update();
    EXPECT_TRUE(source.GetOneShots().empty());
    EXPECT_EQ(3u, AudioManager::m_ReusableOpenALSourceIDs.size());
}

TEST_F(AudioSourceTest, StopLeavesOneShotsButDeactivatingStopsEverything)
{
    AudioSource& source = MakeSource();
    source.Play();
    source.PlayOneShot(clip, 1.0F);
    source.PlayOneShot(clip, 0.5F);
    const ALuint main = Main(source);
    const std::vector<ALuint> shots = OneShotNames(source);

    source.Stop();
    EXPECT_EQ(0u, Main(source));
    EXPECT_FALSE(source.IsPlaying());
    // Stop gives back only the main name; both one-shots keep theirs and go on playing.
    EXPECT_EQ(std::vector<unsigned>{main}, AudioManager::m_ReusableOpenALSourceIDs);
    ASSERT_EQ(2u, source.GetOneShots().size());
    for (ALuint shot : shots)
        EXPECT_EQ(AL_PLAYING, al.GetSourceState(shot));

    // A level load's deactivation changes nothing.
    source.Play();
    source.GetGameObject().Deactivate(Torvu::kDeactivateForLevelLoad);
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_EQ(2u, source.GetOneShots().size());
    EXPECT_TRUE(IsRegistered(source));
    // Makes the object active again, so the plain Deactivate below starts from an active object.
    source.GetGameObject().Activate();

    source.GetGameObject().Deactivate();
    EXPECT_EQ(0u, Main(source));
    EXPECT_TRUE(source.GetOneShots().empty());
    for (ALuint shot : shots)
        EXPECT_EQ(AL_INITIAL, al.GetSourceState(shot));
    EXPECT_FALSE(IsRegistered(source));
    // The main name and two one-shot names make three. The second Play must have taken the
    // returned main name again, since a newly generated one would leave four in the list.
    EXPECT_EQ(3u, AudioManager::m_ReusableOpenALSourceIDs.size());
}

TEST_F(AudioSourceTest, AssigningTheSameClipKeepsTheSoundAndAnotherClipStopsIt)
{
    AudioSource& source = MakeSource();
    source.Play();
    const ALuint name = Main(source);
    source.PlayOneShot(clip, 1.0F);
    // Assigning the clip already held must be a complete no-op, so not a single OpenAL call is
    // accepted, and the sound is not restarted.
    al.ClearCalls();
    source.SetAudioClip(clip);
    EXPECT_EQ(name, Main(source));
    EXPECT_TRUE(al.Calls().empty());

    // A different clip stops the main sound but leaves the one-shot running, since that was
    // started with its own clip. The value 128 is silence in unsigned 8-bit samples.
    AudioClip* other = objects.Clip(AudioClip::kFormatMono8, 8000, std::vector<uint8_t>(800, 128));
    source.SetAudioClip(other);
    EXPECT_EQ(0u, Main(source));
    EXPECT_EQ(other, source.GetAudioClip());
    EXPECT_EQ(1u, source.GetOneShots().size());
    source.Play();
    EXPECT_EQ(static_cast<ALint>(other->GetBufferID()), al.GetSourceInt(Main(source), AL_BUFFER));
}

TEST_F(AudioSourceTest, PlayPositionInSamplesOfTheClip)
{
    AudioSource& source = MakeSource();
    // Without a main sound the position reads as 0.
    EXPECT_FLOAT_EQ(0.0F, source.GetSecPosition());
    source.Play();
    const ALuint name = Main(source);
    // Seconds are turned into samples with the clip's rate: 1.5 * 22050 = 33075. That lies beyond
    // the 2205 samples of this clip, so the setter does not limit the offset to the clip's length.
    source.SetSecPosition(1.5F);
    EXPECT_EQ(33075, al.GetSourceInt(name, AL_SAMPLE_OFFSET));
    // 0.0999 * 22050 is about 2202.8, and the fraction is dropped, not rounded.
    source.SetSecPosition(0.0999F);
    EXPECT_EQ(2202, al.GetSourceInt(name, AL_SAMPLE_OFFSET));
    al.SetSourceInt(name, AL_SAMPLE_OFFSET, 11025);
    EXPECT_FLOAT_EQ(0.5F, source.GetSecPosition());

    // An offset no sample index can hold is not sent.
    al.ClearCalls();
    // Converting a float to an integer that cannot hold it is undefined in C++, so a huge value
    // and NaN have to be turned away before the conversion.
    source.SetSecPosition(1e30F);
    source.SetSecPosition(std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE(al.CallsTo({"alSourcei"}).empty());
}

TEST_F(AudioSourceTest, PlayPositionOfAStreamGoesThroughItsDecoder)
{
    // The test decoder lets plain PCM bytes serve as the contents of a clip marked Ogg Vorbis;
    // here they are three seconds of a sine at 44100 Hz.
    AudioTest::ScopedPcmDecoder decoder;
    AudioClip* stream =
        objects.Clip(AudioClip::kFormatOggVorbis, 44100, AudioTest::SineMono16(440.0F, 44100, 44100 * 3));
    AudioSource& source = MakeSource();
    source.SetAudioClip(stream);
    source.Play();
    ASSERT_TRUE(source.GetMainPlayingSource().IsStream());
    source.SetSecPosition(1.25F);
    // The seek reaches the decoder in seconds. 1.25 has an exact binary form, so widening it from
    // float to double loses nothing.
    EXPECT_DOUBLE_EQ(1.25, AudioTest::PcmDecoder().seekedTo);
    EXPECT_FLOAT_EQ(1.25F, source.GetSecPosition());
    // Ends the stream while the scoped decoder is still installed. The source belongs to the
    // fixture and outlives this local object.
    source.Stop();
}

TEST_F(AudioSourceTest, ReawakingAppliesChangedStateAndStopsOneShots)
{
    AudioSource& source = MakeSource();
    source.Play();
    source.PlayOneShot(clip, 1.0F);
    const ALuint name = Main(source);
    // The line the table records when a pitch of 1 is sent, built with the current name so that it
    // does not depend on which number was handed out.
    const std::string pitchLine = "alSourcef(" + std::to_string(name) + ", 0x1003, 1)";

    // Loaded from a file: nothing to apply, but one-shots still stop.
    al.ClearCalls();
    source.AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_TRUE(al.CallsTo({"alSourcef"}).empty());
    EXPECT_TRUE(source.GetOneShots().empty());

    source.PlayOneShot(clip, 1.0F);
    al.ClearCalls();
    // An ordinary awake sends the state again to the sound that is already there: the pitch is
    // among the calls and the main name stays the same, while the one-shot is stopped as before.
    source.AwakeFromLoad(kDefaultAwakeFromLoad);
    const std::vector<std::string> calls = al.CallsTo({"alSourcef"});
    EXPECT_NE(calls.end(), std::find(calls.begin(), calls.end(), pitchLine)) << ::testing::PrintToString(calls);
    EXPECT_TRUE(source.GetOneShots().empty());
    EXPECT_EQ(name, Main(source));
}

TEST_F(AudioSourceTest, DestroyingASourceGivesEveryNameBackAndUnregistersIt)
{
    AudioSource& source = MakeSource();
    source.Play();
    source.PlayOneShot(clip, 1.0F);
    // The id is taken while the object exists. After DestroyObject the reference may no longer be
    // touched, so the final lookup is made by id.
    const int id = source.GetInstanceID();
    ASSERT_TRUE(IsRegistered(source));
    // Taken off its game object before being destroyed, so that the object, which lives on in the
    // fixture, does not keep a destroyed component.
    source.GetGameObject().RemoveComponent(&source);
    DestroyObject(&source);
    EXPECT_EQ(2u, AudioManager::m_ReusableOpenALSourceIDs.size());
    EXPECT_EQ(0u, GetAudioManager().GetSources().count(PPtr<AudioSource>(id)));
}

// Play on awake runs at the delayed-call manager's per-frame point, so the
// fixture gets one for these tests.
class PlayOnAwakeTest : public AudioSourceTest
{
protected:
    void SetUp() override
    {
        // The base set-up runs first. The current manager is remembered before the replacement
        // goes into the context, so that TearDown can put it back.
        AudioSourceTest::SetUp();
        m_Previous = GetDelayedCallManager();
        m_Manager = Object::Produce(ClassID(DelayedCallManager));
        m_Manager->Reset();
        SetManagerPtrInContext(ManagerContext::kDelayedCallManager, m_Manager);
        m_Manager->AwakeFromLoad(kDefaultAwakeFromLoad);
    }
    void TearDown() override
    {
        // Restored here as well, because a test changes this global and it must not stay false for
        // later tests.
        gIsWorldPlaying = true;
        // The previous manager goes back before the temporary one is destroyed, so the context
        // does not point at a dead object.
        SetManagerPtrInContext(ManagerContext::kDelayedCallManager, m_Previous);
        DestroyObject(m_Manager);
        AudioSourceTest::TearDown();
    }
    static void RunFramePoint() { GetDelayedCallManager()->Update(kRunDynamicFrameRate); }

    Object* m_Manager = nullptr;
    Object* m_Previous = nullptr;
};

TEST_F(PlayOnAwakeTest, StartsAtTheNextFramePointNotWhenActivated)
{
    AudioSource& source = MakeSource(Vector3f(0.0F, 0.0F, 0.0F), true);
    EXPECT_FALSE(source.IsPlaying());
    // Runs the manager at a different update point. The waiting start must stay pending there and
    // not be used up.
    GetDelayedCallManager()->Update(4);
    EXPECT_FALSE(source.IsPlaying());
    RunFramePoint();
    EXPECT_TRUE(source.IsPlaying());
    // Once only.
    const ALuint name = Main(source);
    al.ClearCalls();
    // A second frame point must neither start the sound again nor take another name, so the
    // pending call is gone once it has run.
    RunFramePoint();
    EXPECT_EQ(name, Main(source));
    EXPECT_TRUE(al.CallsTo({"alSourcePlay"}).empty());
}

TEST_F(PlayOnAwakeTest, SkippedWhenTheFlagOrTheWorldSaysNo)
{
    AudioSource& off = MakeSource(Vector3f(0.0F, 0.0F, 0.0F), false);
    AudioSource& clearedLater = MakeSource(Vector3f(0.0F, 0.0F, 0.0F), true);
    // The flag was set when the source was added, and clearing it before the frame point still
    // prevents the start. Having been true at activation is not enough.
    clearedLater.SetPlayOnAwake(false);
    AudioSource& deactivated = MakeSource(Vector3f(0.0F, 0.0F, 0.0F), true);
    deactivated.GetGameObject().Deactivate();
    // Here the world is stopped only while the source is added and runs again before the frame
    // point. The source still stays silent, so the world's state counts at the moment of
    // activation.
    gIsWorldPlaying = false;
    AudioSource& stoppedWorld = MakeSource(Vector3f(0.0F, 0.0F, 0.0F), true);
    gIsWorldPlaying = true;
    RunFramePoint();
    EXPECT_FALSE(off.IsPlaying());
    EXPECT_FALSE(clearedLater.IsPlaying());
    EXPECT_FALSE(deactivated.IsPlaying());
    EXPECT_FALSE(stoppedWorld.IsPlaying());
}
} // namespace
