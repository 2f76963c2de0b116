using System.Runtime.InteropServices;

namespace TorvuEngine
{
    // The skinning of one vertex: up to four bones and their weights, laid
    // out as the engine's bone influence (four weights, then four indices).
    [StructLayout(LayoutKind.Sequential)]
    public struct BoneWeight
    {
        public float weight0;
        public float weight1;
        public float weight2;
        public float weight3;
        public int boneIndex0;
        public int boneIndex1;
        public int boneIndex2;
        public int boneIndex3;
    }
}
