namespace TorvuEngine
{
    // A shader asset. Shaders are found by name among those the project was
    // built with; a shader made from text at run time has no name to find.
    public sealed partial class Shader : Object
    {
    }
}
