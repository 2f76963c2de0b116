using System;

namespace TorvuEngine
{
    // Assets of the resource folders. The one-argument forms ask for any
    // engine object.
    public sealed partial class Resources
    {
        private Resources()
        {
        }

        public static Object Load(string path)
        {
            return Load(path, typeof(Object));
        }

        public static Object[] LoadAll(string path)
        {
            return LoadAll(path, typeof(Object));
        }
    }

    // A downloaded archive of assets; the one-argument forms ask for any
    // engine object.
    public sealed partial class AssetBundle : Object
    {
        public Object Load(string name)
        {
            return Load(name, typeof(Object));
        }

        public Object[] LoadAll()
        {
            return LoadAll(typeof(Object));
        }
    }

    public sealed partial class AssetUtility
    {
        private AssetUtility()
        {
        }
    }

    public partial class TextAsset : Object
    {
        public override string ToString()
        {
            return text;
        }
    }
}
