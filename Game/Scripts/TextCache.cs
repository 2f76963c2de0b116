using System;

// Texts made from a number, a word and a second number (a jump's points, the
// trick shown and the multiplier, say), kept by those parts so that a text
// that comes back is not made again: the points of a jump count up the same
// way jump after jump, and a ride repeats ride after ride. At most `capacity`
// texts are kept: a full cache is emptied and fills again, so that a long
// session's new values cannot make it grow.
public sealed class TextCache
{
    private readonly int m_Capacity;
    // Open addressing over a power-of-two table at most half full.
    private readonly int m_Mask;
    private readonly int[] m_Numbers;
    private readonly string[] m_Words;
    private readonly int[] m_Seconds;
    private readonly string[] m_Texts;
    private int m_Count;

    public TextCache(int capacity)
    {
        if (capacity < 1)
            throw new ArgumentOutOfRangeException("capacity");
        m_Capacity = capacity;
        int size = 2;
        while (size < capacity * 2)
            size *= 2;
        m_Mask = size - 1;
        m_Numbers = new int[size];
        m_Words = new string[size];
        m_Seconds = new int[size];
        m_Texts = new string[size];
    }

    public int Count
    {
        get { return m_Count; }
    }

    public int Capacity
    {
        get { return m_Capacity; }
    }

    // The text kept for these parts, or null.
    public string Find(int number, string word, int second)
    {
        for (int slot = Slot(number, word, second);; slot = (slot + 1) & m_Mask)
        {
            string text = m_Texts[slot];
            if (text == null)
                return null;
            if (m_Numbers[slot] == number && m_Seconds[slot] == second && string.Equals(m_Words[slot], word))
                return text;
        }
    }

    // Keeps `text` for these parts (in place of one kept before) and gives it
    // back.
    public string Keep(int number, string word, int second, string text)
    {
        if (text == null)
            throw new ArgumentNullException("text");
        int slot = Slot(number, word, second);
        for (; m_Texts[slot] != null; slot = (slot + 1) & m_Mask)
        {
            if (m_Numbers[slot] == number && m_Seconds[slot] == second && string.Equals(m_Words[slot], word))
            {
                m_Texts[slot] = text;
                return text;
            }
        }
        if (m_Count == m_Capacity)
        {
            Clear();
            slot = Slot(number, word, second);
        }
        m_Numbers[slot] = number;
        m_Words[slot] = word;
        m_Seconds[slot] = second;
        m_Texts[slot] = text;
        m_Count++;
        return text;
    }

    // Empties the cache unless `count` more texts fit in it.
    public void EnsureRoom(int count)
    {
        if (m_Count + count > m_Capacity)
            Clear();
    }

    public void Clear()
    {
        Array.Clear(m_Words, 0, m_Words.Length);
        Array.Clear(m_Texts, 0, m_Texts.Length);
        m_Count = 0;
    }

    private int Slot(int number, string word, int second)
    {
        unchecked
        {
            int hash = number * -1640531535 + second * 40503;
            if (word != null)
                hash ^= word.GetHashCode();
            hash ^= hash >> 15;
            return hash & m_Mask;
        }
    }
}
