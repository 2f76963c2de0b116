using System;
using System.Collections;
using System.Threading;
using TorvuEngine;

namespace TorvuTests
{
    static class Downloads
    {
        // The download runs on a thread of its own; a test that reads it
        // outside a coroutine waits here (bounded) for it to end.
        public static WWW Done(WWW www)
        {
            for (int i = 0; i < 2000 && !www.isDone; i++)
                Thread.Sleep(5);
            Check.True(www.isDone, "the download of " + www.url + " did not end");
            return www;
        }
    }

    // Set by the native test before the tests run.
    public static class WWWServer
    {
        static string s_BaseUrl = "";

        public static void SetBaseUrl(string url)
        {
            s_BaseUrl = url;
        }

        public static string Url(string path)
        {
            return s_BaseUrl + path;
        }
    }

    // A behaviour that fetches one address in a coroutine and records when it
    // resumed and what it saw.
    public class WWWFetcher : MonoBehaviour
    {
        public static WWW s_Current;
        public static bool s_Resumed;
        public static int s_ResumedFrame;
        public static string s_Text;
        public static string s_Error;

        public static void Reset()
        {
            s_Current = null;
            s_Resumed = false;
            s_ResumedFrame = -1;
            s_Text = null;
            s_Error = null;
        }

        public IEnumerator Fetch(string url)
        {
            WWW www = new WWW(url);
            s_Current = www;
            yield return www;
            s_Resumed = true;
            s_ResumedFrame = Time.frameCount;
            s_Text = www.data;
            s_Error = www.error;
        }
    }

    // Called by the native test to set up and inspect what the tests did.
    public static class WWWProbes
    {
        public static void SetBaseUrl(string url)
        {
            WWWServer.SetBaseUrl(url);
        }

        public static WWWFetcher StartFetch(string url)
        {
            WWWFetcher.Reset();
            GameObject go = new GameObject("fetcher");
            WWWFetcher fetcher = (WWWFetcher)go.AddComponent("WWWFetcher");
            fetcher.StartCoroutine(fetcher.Fetch(url));
            return fetcher;
        }

        public static WWW CurrentFetch()
        {
            return WWWFetcher.s_Current;
        }

        public static bool Resumed()
        {
            return WWWFetcher.s_Resumed;
        }

        public static string ResumedText()
        {
            return WWWFetcher.s_Text;
        }

        public static WWW NewDownload(string path)
        {
            return new WWW(WWWServer.Url(path));
        }

        public static AssetBundle BundleOf(string path)
        {
            return Downloads.Done(new WWW(WWWServer.Url(path))).assetBundle;
        }
    }

    // Run one by one from Tests/Export/WWWBindingsTests.cpp against a local
    // server that answers the paths used here.
    public static class WWWScriptTests
    {
        public static void TextBytesAndSizeOfAFinishedDownload()
        {
            string url = WWWServer.Url("/text");
            WWW www = Downloads.Done(new WWW(url));
            Check.Equal(null, www.error, "error");
            Check.Equal("h\u00e9llo, world", www.data, "data");
            Check.Equal(13, www.size, "size");
            byte[] bytes = www.bytes;
            Check.Equal(13, bytes.Length, "bytes");
            Check.Equal((byte)'h', bytes[0], "first byte");
            Check.Equal((byte)0xC3, bytes[1], "second byte");
            Check.Equal(1.0f, www.progress, "progress");
            Check.Equal(1.0f, www.uploadProgress, "upload progress");
            Check.Equal(url, www.url, "url");
            Check.True(www.movie == null, "no movie");
            www.Dispose();
        }

        public static void PostedBodyAndHeadersReachTheServer()
        {
            Hashtable headers = new Hashtable();
            headers["X-Torvu-Test"] = "posted";
            byte[] body = new byte[] { (byte)'a', 0, (byte)'b' };
            WWW www = Downloads.Done(new WWW(WWWServer.Url("/echo"), body, headers));
            Check.Equal(null, www.error, "error");
            Check.Equal(3, www.size, "echoed size");
            Check.Equal((byte)'b', www.bytes[2], "echoed last byte");
        }

        public static void RefusedRequestsAreDoneWithTheirError()
        {
            Hashtable headers = new Hashtable();
            headers["X-Torvu-Test"] = "get";
            object[][] cases =
            {
                new object[] { new WWW(WWWServer.Url("/echo"), new byte[0]),
                               "Error when creating request. POST request with a zero-sized post buffer is not supported." },
                new object[] { new WWW(WWWServer.Url("/text"), null, headers),
                               "Error when creating request. GET request with custom headers is not supported." },
            };
            foreach (object[] c in cases)
            {
                WWW www = (WWW)c[0];
                Check.True(www.isDone, "a refused request is done at once");
                Check.Equal(c[1], www.error, "error");
                Check.Equal(1.0f, www.progress, "progress");
            }
        }

        public static void TextureFromAPngBody()
        {
            WWW www = Downloads.Done(new WWW(WWWServer.Url("/png")));
            Texture2D first = www.texture;
            Texture2D second = www.texture;
            Check.True(first != null && second != null, "textures made");
            Check.True(first != second, "each read makes a new texture");
            Check.Equal(4, first.width, "width");
            Check.Equal(2, first.height, "height");
            // Bottom row first: red, green, blue, white; the top row black.
            Check.Equal(new Color(1, 0, 0, 1), first.GetPixel(0, 0), "red probe");
            Check.Equal(new Color(0, 0, 1, 1), first.GetPixel(2, 0), "blue probe");
            Check.Equal(new Color(0, 0, 0, 1), first.GetPixel(1, 1), "black probe");

            Texture2D target = new Texture2D(16, 16);
            www.LoadImageIntoTexture(target);
            Check.Equal(4, target.width, "loaded into a texture: width");
            Check.Equal(new Color(0, 1, 0, 1), target.GetPixel(1, 0), "loaded into a texture: green probe");
            Check.Raises(typeof(NullReferenceException), "", () => www.LoadImageIntoTexture(null), "no texture");
        }

        public static void AssetBundleFromAnArchive()
        {
            WWW www = Downloads.Done(new WWW(WWWServer.Url("/bundle")));
            Check.Equal(null, www.error, "error");
            AssetBundle bundle = www.assetBundle;
            Check.True(bundle != null, "a bundle");
            Check.Equal("served bundle", bundle.name, "the bundle of file ID 1");
            Check.True(www.assetBundle == bundle, "asked again: the same bundle");
        }

        public static void ArchiveWithoutABundleGivesAnEmptyOne()
        {
            WWW www = Downloads.Done(new WWW(WWWServer.Url("/archive-without-bundle")));
            AssetBundle bundle = www.assetBundle;
            Check.True(bundle != null, "a bundle");
            Check.Equal("", bundle.name, "a new empty bundle");
            Check.True(www.assetBundle == bundle, "asked again: the same bundle");
        }

        public static void DataThatIsNoArchiveGivesNoBundle()
        {
            WWW www = Downloads.Done(new WWW(WWWServer.Url("/text")));
            Check.True(www.assetBundle == null, "no bundle");
        }

        public static void DisposedDownloadRaisesAndReportsCancelled()
        {
            WWW www = Downloads.Done(new WWW(WWWServer.Url("/text")));
            www.Dispose();
            www.Dispose();
            string message = "WWW class has already been disposed.";
            Check.Equal("WWW request was cancelled", www.error, "error");
            Check.True(www.movie == null, "no movie");
            Action[] reads =
            {
                () => { bool b = www.isDone; },
                () => { float f = www.progress; },
                () => { float f = www.uploadProgress; },
                () => { string s = www.url; },
                () => { string s = www.data; },
                () => { byte[] b = www.bytes; },
                () => { int i = www.size; },
                () => { Texture2D t = www.texture; },
                () => { AudioClip c = www.audioClip; },
                () => { AudioClip c = www.oggVorbis; },
                () => { AssetBundle a = www.assetBundle; },
                () => www.LoadTorvuWeb(),
                () => www.LoadImageIntoTexture(null),
            };
            for (int i = 0; i < reads.Length; i++)
                Check.Raises(typeof(NullReferenceException), message, reads[i], "member " + i);
        }

        public static void UnfinishedDownloadReadsAsEmpty()
        {
            // The server holds this answer back until the test has ended.
            WWW www = new WWW(WWWServer.Url("/gated"));
            Check.True(!www.isDone, "still downloading");
            Check.Equal(0, www.size, "size");
            Check.Equal("", www.data, "data");
            Check.Equal(0, www.bytes.Length, "bytes");
            Check.True(www.assetBundle == null, "no bundle");
            Check.True(www.oggVorbis == null, "no clip");
            // A texture all the same, filled from no data: the 8 x 8 error image.
            Texture2D texture = www.texture;
            Check.True(texture != null, "a texture");
            Check.Equal(8, texture.width, "error image width");
            Check.Equal(8, texture.height, "error image height");
            Check.True(!www.isDone, "reading did not wait for the download");
            www.Dispose();
        }

        // A clip bound to a download is never ready (nothing tells it the
        // sound's duration); data that is no Ogg Vorbis file gives no clip.
        public static void AudioClipsFromDownloads()
        {
            WWW www = Downloads.Done(new WWW(WWWServer.Url("/text")));
            AudioClip bound = www.audioClip;
            AudioClip another = www.audioClip;
            Check.True(bound != null, "a clip bound to the download");
            Check.True(another != bound, "a new clip every time");
            Check.True(!bound.isReadyToPlay, "not ready without a duration");
            Check.Same(0.0F, bound.length, "no length yet");
            Check.True(www.oggVorbis == null, "text is no Ogg Vorbis file");
            // The clips keep the download alive past its disposal.
            www.Dispose();
            Check.True(!bound.isReadyToPlay, "still bound");
            TorvuEngine.Object.DestroyImmediate(bound);
            TorvuEngine.Object.DestroyImmediate(another);
        }

        public static void GetURLReturnsTheBody()
        {
            Check.Equal("h\u00e9llo, world", WWW.GetURL(WWWServer.Url("/text")), "body");
        }
    }
}
