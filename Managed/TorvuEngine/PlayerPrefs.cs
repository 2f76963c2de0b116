using System;

namespace TorvuEngine
{
    // A preference could not be stored.
    public class PlayerPrefsException : Exception
    {
        public PlayerPrefsException(string message)
            : base(message)
        {
        }
    }

    public partial class PlayerPrefs
    {
        public static void SetInt(string key, int value)
        {
            if (!TrySetInt(key, value))
                throw new PlayerPrefsException("Could not store preference value");
        }

        public static void SetFloat(string key, float value)
        {
            if (!TrySetFloat(key, value))
                throw new PlayerPrefsException("Could not store preference value");
        }

        public static void SetString(string key, string value)
        {
            if (!TrySetSetString(key, value))
                throw new PlayerPrefsException("Could not store preference value");
        }
    }
}
