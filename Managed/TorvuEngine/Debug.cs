namespace TorvuEngine
{
    public partial class Debug
    {
        // What Print logs for a null object.
        private const string kNullText = "Null";

        public static void Print(object message)
        {
            Internal_Log(0, message != null ? message.ToString() : kNullText, null);
        }

        // Logs as a warning.
        public static void PrintLevel1(object message, Object context)
        {
            Internal_Log(1, message.ToString(), context);
        }

        public static void PrintLevel1(object message)
        {
            Internal_Log(1, message.ToString(), null);
        }

        // Logs as an error.
        public static void PrintLevel2(object message, Object context)
        {
            Internal_Log(2, message.ToString(), context);
        }

        public static void PrintLevel2(object message)
        {
            Internal_Log(2, message.ToString(), null);
        }
    }
}
