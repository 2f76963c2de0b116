using System;
using TorvuEngine;

namespace TorvuTests
{
    // The clips the native test makes before each test: "Tone", half a second
    // of 16-bit mono at 22050 Hz, and "Spare", a copy a test may destroy.
    static class Sound
    {
        public static AudioClip Clip(string name)
        {
            foreach (TorvuEngine.Object found in TorvuEngine.Object.FindObjectsOfTypeIncludingAssets(typeof(AudioClip)))
            {
                if (found.name == name)
                    return (AudioClip)found;
            }
            throw new ScriptCheckFailed("no clip " + name);
        }

        public static AudioClip Tone()
        {
            return Clip("Tone");
        }

        public static AudioSource Source(string name)
        {
            GameObject go = new GameObject(name);
            return (AudioSource)go.AddComponent("AudioSource");
        }
    }

    // Run one by one from Tests/Export/AudioScriptTests.cpp; what reaches
    // OpenAL is checked there, through the recording table.
    public static class AudioTests
    {
        public static void ClipKnowsItsLengthAndIsReady()
        {
            AudioClip tone = Sound.Tone();
            Check.Same(0.5F, tone.length, "length");
            Check.True(tone.isReadyToPlay, "a clip of samples is ready");
        }

        public static void PlayStartsAndStopEnds()
        {
            AudioSource source = Sound.Source("speaker");
            source.clip = Sound.Tone();
            Check.True(!source.isPlaying, "not playing before Play");
            source.Play();
            Check.True(source.isPlaying, "playing after Play");
            source.Stop();
            Check.True(!source.isPlaying, "stopped");
            // Stopping gave the OpenAL source back; playing sets it up again.
            source.Play();
            Check.True(source.isPlaying, "playing again");
        }

        public static void PauseHoldsAndPlayResumes()
        {
            AudioSource source = Sound.Source("speaker");
            source.clip = Sound.Tone();
            source.Play();
            source.Pause();
            Check.True(!source.isPlaying, "paused");
            source.Play();
            Check.True(source.isPlaying, "resumed");
        }

        public static void WithoutAClipNothingPlays()
        {
            AudioSource source = Sound.Source("silent");
            Check.Equal(null, source.clip, "no clip");
            source.Play();
            Check.True(!source.isPlaying, "nothing to play");
            Check.Same(0.0F, source.time, "time without a source");
            source.time = 3.0F;
            Check.Same(0.0F, source.time, "seeking without a clip does nothing");
        }

        public static void ClipChangesStopTheSoundAndNullClears()
        {
            AudioClip tone = Sound.Tone();
            AudioSource source = Sound.Source("speaker");
            source.clip = tone;
            Check.True(source.clip == tone, "the clip reads back");
            source.Play();
            // The clip already set: the sound goes on.
            source.clip = tone;
            Check.True(source.isPlaying, "same clip keeps playing");
            source.clip = null;
            Check.Equal(null, source.clip, "cleared");
            Check.True(!source.isPlaying, "a cleared clip stops the sound");
        }

        public static void VolumeIsKeptAndPitchIsClamped()
        {
            AudioSource source = Sound.Source("speaker");
            Check.Same(1.0F, source.volume, "default volume");
            Check.Same(1.0F, source.pitch, "default pitch");
            source.volume = 0.25F;
            Check.Same(0.25F, source.volume, "volume");
            // Volumes are not limited here.
            source.volume = 3.0F;
            Check.Same(3.0F, source.volume, "a loud volume");
            float[,] pitches = {{2.0F, 2.0F}, {20.0F, 10.0F}, {10.0F, 10.0F}, {0.0F, 0.1F}, {-4.0F, 0.1F},
                                {0.1F, 0.1F}, {0.5F, 0.5F}};
            for (int i = 0; i < pitches.GetLength(0); i++)
            {
                source.pitch = pitches[i, 0];
                Check.Same(pitches[i, 1], source.pitch, "pitch set to " + pitches[i, 0]);
            }
        }

        public static void OneShotNeedsAClip()
        {
            AudioSource source = Sound.Source("speaker");
            Check.RaisesNull(() => source.PlayOneShot(null), "PlayOneShot(null)");
            Check.RaisesNull(() => source.PlayOneShot(null, 0.5F), "PlayOneShot(null, 0.5)");
            // A one-shot is no main playback.
            source.PlayOneShot(Sound.Tone());
            Check.True(!source.isPlaying, "the main playback stays idle");
        }

        public static void SettingsRoundTrip()
        {
            AudioSource source = Sound.Source("speaker");
            Check.True(!source.loop, "no loop by default");
            Check.True(!source.ignoreListenerVolume, "follows the listener volume by default");
            Check.True(source.playOnAwake, "plays on awake by default");
            Check.Same(0.0F, source.minVolume, "default min volume");
            Check.Same(1.0F, source.maxVolume, "default max volume");
            Check.Same(0.1F, source.rolloffFactor, "default rolloff");
            Check.Equal(0, source.velocityUpdateMode, "automatic mode by default");

            source.loop = true;
            source.ignoreListenerVolume = true;
            source.playOnAwake = false;
            source.minVolume = 0.2F;
            source.maxVolume = 0.9F;
            source.rolloffFactor = 2.5F;
            // Stored as given, even a mode that is never updated.
            source.velocityUpdateMode = 7;
            Check.True(source.loop, "loop");
            Check.True(source.ignoreListenerVolume, "ignore listener volume");
            Check.True(!source.playOnAwake, "play on awake");
            Check.Same(0.2F, source.minVolume, "min volume");
            Check.Same(0.9F, source.maxVolume, "max volume");
            Check.Same(2.5F, source.rolloffFactor, "rolloff");
            Check.Equal(7, source.velocityUpdateMode, "mode");

            AudioListener listener = (AudioListener)new GameObject("ears").AddComponent("AudioListener");
            // Joining the manager updated it once, which resolved the
            // automatic mode: per frame, as no rigid body moves it.
            Check.Equal(2, listener.velocityUpdateMode, "listener's resolved mode");
            listener.velocityUpdateMode = 1;
            Check.Equal(1, listener.velocityUpdateMode, "listener's fixed-step mode");
            listener.velocityUpdateMode = -3;
            Check.Equal(-3, listener.velocityUpdateMode, "listener's odd mode");
        }

        public static void ListenerVolumeAndPauseReadBack()
        {
            Check.Same(1.0F, AudioListener.volume, "global volume");
            Check.True(!AudioListener.pause, "not paused");
            try
            {
                AudioListener.volume = 0.5F;
                Check.Same(0.5F, AudioListener.volume, "half");
                AudioListener.pause = true;
                Check.True(AudioListener.pause, "paused");
                AudioListener.pause = true;
                Check.True(AudioListener.pause, "paused twice");
                AudioListener.pause = false;
                Check.True(!AudioListener.pause, "resumed");
            }
            finally
            {
                AudioListener.volume = 1.0F;
                AudioListener.pause = false;
            }
        }

        public static void DestroyedObjectsRaise()
        {
            AudioSource source = Sound.Source("doomed");
            AudioListener listener = (AudioListener)new GameObject("doomed ears").AddComponent("AudioListener");
            AudioClip spare = Sound.Clip("Spare");
            TorvuEngine.Object.DestroyImmediate(source);
            TorvuEngine.Object.DestroyImmediate(listener);
            TorvuEngine.Object.DestroyImmediate(spare);
            Check.RaisesNull(() => { float v = source.volume; }, "volume of a destroyed source");
            Check.RaisesNull(() => source.pitch = 2.0F, "pitch of a destroyed source");
            Check.RaisesNull(() => source.Play(), "Play on a destroyed source");
            Check.RaisesNull(() => { bool p = source.isPlaying; }, "isPlaying of a destroyed source");
            Check.RaisesNull(() => source.PlayOneShot(Sound.Tone()), "PlayOneShot on a destroyed source");
            Check.RaisesNull(() => { int m = listener.velocityUpdateMode; }, "mode of a destroyed listener");
            Check.RaisesNull(() => { float l = spare.length; }, "length of a destroyed clip");
            Check.RaisesNull(() => { bool r = spare.isReadyToPlay; }, "readiness of a destroyed clip");

            AudioSource live = Sound.Source("alive");
            Check.RaisesNull(() => live.PlayOneShot(spare), "PlayOneShot with a destroyed clip");
            // A destroyed clip assigned clears the clip, as null does.
            live.clip = Sound.Tone();
            live.clip = spare;
            Check.Equal(null, live.clip, "a destroyed clip assigns none");
        }
    }

    // Steps the native test runs one at a time, looking at what reached
    // OpenAL in between.
    public static class AudioScenes
    {
        static AudioSource s_First;
        static AudioSource s_Second;

        // Two one-shots at volume 0.8 and pitch 20 (kept as 10): the short
        // form plays at scale 1.0, the long one at 0.5.
        public static AudioSource OneShots()
        {
            AudioSource source = Sound.Source("shots");
            source.volume = 0.8F;
            source.pitch = 20.0F;
            source.PlayOneShot(Sound.Tone());
            source.PlayOneShot(Sound.Tone(), 0.5F);
            return source;
        }

        // A source at 0.8 following the global volume and one ignoring it,
        // both playing, then the global volume halved.
        public static AudioSource GlobalVolume_Start()
        {
            s_First = Sound.Source("follows");
            s_First.clip = Sound.Tone();
            s_First.volume = 0.8F;
            s_First.Play();
            s_Second = Sound.Source("ignores");
            s_Second.clip = Sound.Tone();
            s_Second.volume = 0.8F;
            s_Second.ignoreListenerVolume = true;
            s_Second.Play();
            AudioListener.volume = 0.5F;
            return s_First;
        }

        public static AudioSource GlobalVolume_Second()
        {
            return s_Second;
        }

        // Silence leaves the sources' own volumes as they were.
        public static void GlobalVolume_Silence()
        {
            AudioListener.volume = 0.0F;
            Check.Same(0.8F, s_First.volume, "own volume kept");
            Check.Same(0.8F, s_Second.volume, "own volume kept");
            Check.True(s_First.isPlaying, "still playing");
        }

        public static void GlobalVolume_Restore()
        {
            AudioListener.volume = 1.0F;
        }

        // Two playing sources; the second paused by the script before the
        // global pause.
        public static AudioSource Pause_Start()
        {
            s_First = Sound.Source("playing");
            s_First.clip = Sound.Tone();
            s_First.Play();
            s_Second = Sound.Source("paused by script");
            s_Second.clip = Sound.Tone();
            s_Second.Play();
            s_Second.Pause();
            AudioListener.pause = true;
            Check.True(AudioListener.pause, "paused");
            Check.True(!s_First.isPlaying, "the playing source is paused");
            return s_First;
        }

        public static AudioSource Pause_Second()
        {
            return s_Second;
        }

        public static void Pause_Resume()
        {
            AudioListener.pause = false;
            Check.True(!AudioListener.pause, "resumed");
            Check.True(s_First.isPlaying, "the source paused by the global pause plays again");
            Check.True(!s_Second.isPlaying, "the source the script paused stays paused");
        }

        // A playing source moved to a quarter second.
        public static AudioSource Time_Seek()
        {
            s_First = Sound.Source("seeker");
            s_First.clip = Sound.Tone();
            s_First.Play();
            s_First.time = 0.25F;
            return s_First;
        }

        public static float Time_Tell()
        {
            return s_First.time;
        }
    }
}
