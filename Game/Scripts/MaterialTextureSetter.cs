using TorvuEngine;

// Puts a texture on its object's renderer as the main texture of the
// renderer's own material; called by name with the texture.
public class MaterialTextureSetter : MonoBehaviour
{
    public void ApplyTexture(Texture texture)
    {
        renderer.material.mainTexture = texture;
    }
}
