// The reference's fixture: one of each kind of declaration the reflector
// writes and the comment reader attaches to, compiled with mcs like the
// engine assembly.
using System;
using System.Collections;
using System.Runtime.CompilerServices;

namespace TorvuFixture
{
    public enum Mode
    {
        // The first mode.
        Off = 0,
        On = 2,

        Blink = 7
    }

    [Flags]
    public enum Bits : byte
    {
        None = 0,
        Low = 1,
        High = 128
    }

    // A small value with a few operators. This second sentence stays out.
    public struct Pair
    {
        public float a;
        public float b;

        public Pair(float a, float b)
        {
            this.a = a;
            this.b = b;
        }

        /// <summary>The sum of <paramref name="x"/> and <paramref name="y"/>.</summary>
        public static Pair operator +(Pair x, Pair y)
        {
            return new Pair(x.a + y.a, x.b + y.b);
        }

        public static Pair operator -(Pair x)
        {
            return new Pair(-x.a, -x.b);
        }

        public static implicit operator Pair(float value)
        {
            return new Pair(value, value);
        }

        public override string ToString()
        {
            return "{ // not a comment";
        }
    }

    public interface IPoked
    {
        // Called on a poke.
        void Poke(int strength);
    }

    // The fixture's main class.
    public partial class Widget : IPoked, IEnumerable
    {
        public const float kLimit = 0.25F;
        public const string kName = "say \"hi\"";
        public static readonly Pair origin = new Pair(0, 0);
        // Shared by several fields.
        public int width, height;
        private int m_Hidden;
        internal int notListed;

        // Whether a widget counts.
        public delegate bool Filter(Widget widget, ref int score);

        public class Part
        {
            // The part's label.
            public string label;
        }

        // Spaces, not a member comment.

        public Widget()
        {
            // Inside a body: attached to nothing.
            m_Hidden = 1;
        }

        public Widget(string name, params object[] extra)
        {
        }

        // Reads the count; never negative.
        public int count { get { return m_Hidden; } protected set { m_Hidden = value; } }

        // The part at the index.
        public Part this[int index]
        {
            get { return null; }
        }

        public event Action changed;

        // Moves the widget.
        [System.Diagnostics.DebuggerStepThrough]
        public void Move(float x, float y, Mode mode = Mode.On, string why = null, bool quick = true, double by = 1)
        {
        }

        public void Move(float x, float y)
        {
            Move(x, y, Mode.On);
        }

        public void Move()
        {
        }

        public bool TryGet(out int value, ref Pair pair)
        {
            value = 0;
            return true;
        }

        public T Find<T>(string name) where T : class
        {
            return null;
        }

        public void Poke(int strength)
        {
        }

        IEnumerator IEnumerable.GetEnumerator()
        {
            return null;
        }

        protected virtual void OnChanged()
        {
            if (changed != null)
                changed();
        }

        protected internal static int Shared() => 3;

        private void Secret()
        {
        }

        public extern int Native
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Rebuild(int level);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Rebuild(int level, bool deep);
    }

    // A sealed leaf.
    public sealed class Gadget : Widget
    {
        public override string ToString()
        {
            return @"verbatim "" { text";
        }
    }

    public static class Tools
    {
        public static string Quote(string text, char mark = '\'', float scale = 1.5F)
        {
            return text;
        }
    }

    public abstract class Shape
    {
        public abstract float Area();
    }

    internal class Internal
    {
        public int x = 1;
    }
}
