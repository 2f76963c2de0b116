#pragma once

// Re-registers the tilt source until its first sample arrives: the phone's
// accelerometer sometimes stayed silent after launch, so the shell asks again
// on the first tick and then every 90 ticks (1.5 s).
class AccelerometerWatchdog
{
public:
    // Called after each tick's input and frame. `sourceRegistered` says
    // whether the tilt source still has its receiver. True when it asked the
    // caller to register again (after printing "-> force accelerometer registration").
    bool Tick(bool sourceRegistered);

    // A sample arrived; the watchdog stands down while the source stays registered.
    void OnSample() { m_AccelerometerIsActive = true; }
    bool IsAccelerometerActive() const { return m_AccelerometerIsActive; }

private:
    bool m_AccelerometerIsActive = false;
    int m_FrameCounter = 0;
};
