using System;

namespace TorvuEngine
{
    // Raised by the engine's internal calls; always carries a message.
    public class TorvuException : Exception
    {
        public TorvuException()
            : base("A Torvu Runtime error occurred!")
        {
        }

        public TorvuException(string message)
            : base(message)
        {
        }

        public TorvuException(string message, Exception innerException)
            : base(message, innerException)
        {
        }
    }
}
