using System.Collections;

namespace TorvuEngine
{
    // Which states a play or cross-fade stops: those of the target's layer, or
    // those of every layer.
    public enum PlayMode
    {
        StopSameLayer = 0,
        StopAll = 4
    }

    // When a queued animation starts: once the others of its layer (or of all
    // layers, with PlayMode.StopAll) have stopped, or at once.
    public enum QueueMode
    {
        CompleteOthers = 0,
        PlayNow = 2
    }

    // How a state's pose combines with the states below it.
    public enum AnimationBlendMode
    {
        Blend = 0,
        Additive = 1
    }

    // Plays animation clips by name on its game object and the transforms
    // below it. Enumerating it walks its states.
    public sealed partial class Animation : Behaviour, IEnumerable
    {
        // Plays the default clip.
        public bool Play()
        {
            return PlayDefaultAnimation(PlayMode.StopSameLayer);
        }

        public bool Play(PlayMode mode)
        {
            return PlayDefaultAnimation(mode);
        }

        public void Stop(string name)
        {
            Internal_StopByName(name);
        }

        public void Rewind(string name)
        {
            Internal_RewindByName(name);
        }

        // Attaches the whole clip under a name (the clip itself when the name
        // is its own).
        public void AddClip(AnimationClip clip, string newName)
        {
            AddClip(clip, newName, int.MinValue, int.MaxValue);
        }

        public void RemoveClip(string clipName)
        {
            RemoveClip2(clipName);
        }

        // The state of that name, or null.
        public AnimationState StateNamed(string name)
        {
            return GetState(name);
        }

        public AnimationState this[string name]
        {
            get { return StateNamed(name); }
        }

        public IEnumerator GetEnumerator()
        {
            return new StateCursor(this);
        }

        // Reads the state count afresh at every step: scripts may add or remove
        // clips while they walk.
        private sealed class StateCursor : IEnumerator
        {
            Animation m_Outer;
            int m_CurrentIndex = -1;

            internal StateCursor(Animation outer)
            {
                m_Outer = outer;
            }

            public object Current
            {
                get { return m_Outer.GetStateAtIndex(m_CurrentIndex); }
            }

            public bool MoveNext()
            {
                int count = m_Outer.GetStateCount();
                m_CurrentIndex++;
                return m_CurrentIndex < count;
            }

            public void Reset()
            {
                m_CurrentIndex = -1;
            }
        }
    }
}
