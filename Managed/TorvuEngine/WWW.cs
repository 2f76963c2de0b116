using System;
using System.Collections;
using System.Runtime.InteropServices;

namespace TorvuEngine
{
    // An HTTP download. Yield it from a coroutine to resume once it is done;
    // then read its text, bytes, texture or asset bundle. The download holds
    // native resources: Dispose it when done, or leave it to the finalizer.
    [StructLayout(LayoutKind.Sequential)]
    public sealed partial class WWW : IDisposable
    {
        // The native download; this object holds one reference to it. Null
        // once disposed.
        internal IntPtr m_Ptr;

        // A GET request.
        public WWW(string url)
        {
            InitWWW(this, url, null, null);
        }

        // A POST request with the body; null is a GET.
        public WWW(string url, byte[] postData)
        {
            InitWWW(this, url, postData, null);
        }

        // A POST request with extra request headers (names and values as
        // strings). Headers on a GET request are refused by the download,
        // which then reports it as its error.
        public WWW(string url, byte[] postData, Hashtable headers)
        {
            InitWWW(this, url, postData, FlattenHeaders(headers));
        }

        public void Dispose()
        {
            DestroyWWW();
        }

        // Runs on the runtime's finalizer thread: the native side leaves the
        // release to the main thread, and releases at most once.
        ~WWW()
        {
            DestroyWWW();
        }

        static string[] FlattenHeaders(Hashtable headers)
        {
            if (headers == null)
                return null;
            string[] flat = new string[headers.Count * 2];
            int i = 0;
            foreach (DictionaryEntry entry in headers)
            {
                flat[i++] = entry.Key == null ? null : entry.Key.ToString();
                flat[i++] = entry.Value == null ? null : entry.Value.ToString();
            }
            return flat;
        }
    }
}
