/*
 * Starts the engine once for a whole test program with an OpenAL table in which opening a device
 * and creating a context go to loopback hooks, which note their results in globals. The
 * environment installs that table before the object model starts, then makes four managers and
 * puts each in its context slot; its tear-down takes them away in reverse. Tests pull mixed audio
 * out through RenderLoopback, which calls the default table directly and so does not depend on the
 * table a test has installed.
 */
#include "Tests/Audio/AudioTestEnvironment.h"

#include <AL/alext.h>
#include <gtest/gtest.h>

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/OpenALTable.h"
#include "Runtime/Audio/RegisterAudioClasses.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/BaseClasses/RegisterBaseClasses.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/RegisterDynamicsClasses.h"
#include "Runtime/Filters/RegisterFiltersClasses.h"
#include "Runtime/Graphics/RegisterGraphicsClasses.h"
#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/Misc/RegisterMiscClasses.h"
#include "Runtime/Misc/TimeManager.h"

namespace
{
ALCdevice* g_LoopbackDevice = nullptr;
ALCcontext* g_LoopbackContext = nullptr;
// Its address is handed to InstallOpenAL, so it has static storage and stays valid for as long as
// the table can be in force.
OpenALTable g_LoopbackTable;

// "The default device" of the test programs.
ALCdevice* OpenLoopbackDevice(const ALCchar*)
{
    const OpenALTable& real = GetDefaultOpenAL();
    if (real.alcLoopbackOpenDeviceSOFT == nullptr)
        return nullptr;
    g_LoopbackDevice = real.alcLoopbackOpenDeviceSOFT(nullptr);
    return g_LoopbackDevice;
}

// A loopback context needs its render format up front.
ALCcontext* CreateLoopbackContext(ALCdevice* device, const ALCint*)
{
    // Key and value pairs closed by a 0. The caller's own list is ignored, and the format has to
    // match RenderLoopback, which reads 16-bit samples with kLoopbackChannels per frame.
    const ALCint attributes[] = {ALC_FREQUENCY,
                                 AudioTest::kLoopbackFrequency,
                                 ALC_FORMAT_CHANNELS_SOFT,
                                 ALC_STEREO_SOFT,
                                 ALC_FORMAT_TYPE_SOFT,
                                 ALC_SHORT_SOFT,
                                 0};
    // Goes through the default table; the installed one would lead straight back into this
    // function.
    ALCcontext* context = GetDefaultOpenAL().alcCreateContext(device, attributes);
    if (device == g_LoopbackDevice)
        g_LoopbackContext = context;
    return context;
}

class AudioEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        g_LoopbackTable = GetDefaultOpenAL();
        g_LoopbackTable.alcOpenDevice = &OpenLoopbackDevice;
        g_LoopbackTable.alcCreateContext = &CreateLoopbackContext;
        // Has to precede InitializeObjectModel: the context check right after it already expects
        // the device to have been opened through these hooks.
        InstallOpenAL(&g_LoopbackTable);

        InitializeObjectModel({&RegisterBaseClassesClasses, &RegisterGraphicsClasses, &RegisterMiscClasses,
                               &RegisterFiltersClasses, &RegisterDynamicsClasses, &RegisterAudioClasses},
                              kObjectModelRunning);
        ASSERT_NE(nullptr, g_LoopbackContext) << "OpenAL Soft's loopback device did not open";
        ASSERT_TRUE(AudioManager::HasAudio());

        m_TimeManager = Object::Produce(ClassID(TimeManager));
        m_TimeManager->Reset();
        // The slot is filled before AwakeFromLoad, so code run by it can already find the manager
        // through the context. The three managers below follow the same order.
        SetManagerPtrInContext(ManagerContext::kTimeManager, m_TimeManager);
        m_TimeManager->AwakeFromLoad(kDefaultAwakeFromLoad);

        // Play-on-awake runs as a delayed call.
        m_DelayedCallManager = Object::Produce(ClassID(DelayedCallManager));
        m_DelayedCallManager->Reset();
        SetManagerPtrInContext(ManagerContext::kDelayedCallManager, m_DelayedCallManager);
        m_DelayedCallManager->AwakeFromLoad(kDefaultAwakeFromLoad);

        m_PhysicsManager = Object::Produce(ClassID(PhysicsManager));
        m_PhysicsManager->Reset();
        SetManagerPtrInContext(ManagerContext::kPhysicsManager, m_PhysicsManager);
        m_PhysicsManager->AwakeFromLoad(kDefaultAwakeFromLoad);

        m_AudioManager = Object::Produce(ClassID(AudioManager));
        m_AudioManager->Reset();
        SetManagerPtrInContext(ManagerContext::kAudioManager, m_AudioManager);
        m_AudioManager->AwakeFromLoad(kDefaultAwakeFromLoad);
    }

    void TearDown() override
    {
        // Each slot is emptied before its object is destroyed, so a lookup during destruction does
        // not get a dying manager.
        SetManagerPtrInContext(ManagerContext::kAudioManager, nullptr);
        DestroyObject(m_AudioManager);
        SetManagerPtrInContext(ManagerContext::kPhysicsManager, nullptr);
        DestroyObject(m_PhysicsManager);
        SetManagerPtrInContext(ManagerContext::kDelayedCallManager, nullptr);
        DestroyObject(m_DelayedCallManager);
        SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
        DestroyObject(m_TimeManager);

        // The real library again, whatever a test left installed.
        InstallOpenAL(&g_LoopbackTable);
        AudioManager::CleanupClass();
        // A test that restarted the manager's device under a recorder took
        // the loopback context out of the manager's hands.
        const OpenALTable& real = GetDefaultOpenAL();
        // When CleanupClass has already released the context, it is no longer current and this
        // block is skipped, which avoids destroying it twice.
        if (g_LoopbackContext != nullptr && real.alcGetCurrentContext() == g_LoopbackContext)
        {
            // OpenAL wants a context released before it is destroyed, and a device closed only
            // once its contexts are gone.
            real.alcMakeContextCurrent(nullptr);
            real.alcDestroyContext(g_LoopbackContext);
            real.alcCloseDevice(g_LoopbackDevice);
        }
        g_LoopbackContext = nullptr;
        g_LoopbackDevice = nullptr;
        InstallOpenAL(nullptr);
    }

private:
    Object* m_TimeManager = nullptr;
    Object* m_PhysicsManager = nullptr;
    Object* m_DelayedCallManager = nullptr;
    Object* m_AudioManager = nullptr;
};

::testing::Environment* const gAudioEnvironment = ::testing::AddGlobalTestEnvironment(new AudioEnvironment);
} // namespace

namespace AudioTest
{
ALCdevice* GetLoopbackDevice()
{
    return g_LoopbackDevice;
}

ALCcontext* GetLoopbackContext()
{
    return g_LoopbackContext;
}

// The loopback device mixes only when asked, so this call is also what moves playback forward.
// 1024 frames give 2048 samples; zero or negative frames give an empty vector, and a missing
// device gives silence of the full length.
std::vector<int16_t> RenderLoopback(int frames)
{
    std::vector<int16_t> samples(static_cast<size_t>(frames > 0 ? frames : 0) * kLoopbackChannels);
    const OpenALTable& real = GetDefaultOpenAL();
    if (g_LoopbackDevice != nullptr && real.alcRenderSamplesSOFT != nullptr && frames > 0)
        real.alcRenderSamplesSOFT(g_LoopbackDevice, samples.data(), frames);
    return samples;
}
} // namespace AudioTest
