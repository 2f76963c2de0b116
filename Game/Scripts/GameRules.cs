using System;
using System.Globalization;

// How the game's scripts index their lists: a negative index counts from the
// end (index + length, never below 0); an index at or beyond the length is
// the runtime's index error, which ends the handler at that step.
public static class GameList
{
    public static int Index(Array list, int index)
    {
        if (list == null)
            throw new NullReferenceException();
        if (index < 0)
        {
            index += list.Length;
            if (index < 0)
                index = 0;
        }
        if (index >= list.Length)
            throw new IndexOutOfRangeException();
        return index;
    }

    public static int Get(int[] list, int index)
    {
        return list[Index(list, index)];
    }

    public static void Set(int[] list, int index, int value)
    {
        list[Index(list, index)] = value;
    }

    public static T Get<T>(T[] list, int index)
    {
        return list[Index(list, index)];
    }

    public static void Set<T>(T[] list, int index, T value)
    {
        list[Index(list, index)] = value;
    }
}

// Numbers as the game writes and reads them, in texts and in the save files:
// plain decimal digits with a leading '-' for negative values, whatever the
// user's locale.
public static class GameNumber
{
    public static string Text(int value)
    {
        return value.ToString(CultureInfo.InvariantCulture);
    }

    // Only an optional '-' and digits, in the 32-bit range.
    public static bool TryParse(string text, out int value)
    {
        value = 0;
        if (string.IsNullOrEmpty(text))
            return false;
        for (int i = 0; i < text.Length; i++)
        {
            char c = text[i];
            bool digit = c >= '0' && c <= '9';
            if (!digit && !(c == '-' && i == 0 && text.Length > 1))
                return false;
        }
        return int.TryParse(text, NumberStyles.AllowLeadingSign, CultureInfo.InvariantCulture, out value);
    }
}
