namespace TorvuEngine
{
    // Bones per vertex of a skinned mesh; Auto takes the quality level's
    // setting.
    public enum SkinQuality
    {
        Auto = 0,
        Bone1 = 1,
        Bone2 = 2,
        Bone4 = 4
    }

    // Draws its mesh deformed by a list of bone transforms.
    public sealed partial class SkinnedMeshRenderer : Renderer
    {
    }
}
