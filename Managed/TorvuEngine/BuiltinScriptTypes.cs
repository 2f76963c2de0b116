using System;
using System.Runtime.InteropServices;

// Classes the runtime looks up by name at start-up, and the built-in scripts
// of the resource file, for which this platform has no subsystem: there is
// no terrain system and no occlusion areas. They exist so that the lookups
// and the built-in scripts resolve; nothing in the engine drives them.

namespace TorvuEngine
{
    // A kind of detail (grass, small meshes) painted on a terrain.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class DetailPrototype
    {
        GameObject m_Prototype;
        Texture2D m_PrototypeTexture;
        float m_MinWidth = 1.0F;
        float m_MaxWidth = 2.0F;
        float m_MinHeight = 1.0F;
        float m_MaxHeight = 2.0F;
        float m_NoiseSpread = 0.1F;
        float m_BendFactor = 0.1F;
        Color m_HealthyColor = new Color(67 / 255.0F, 249 / 255.0F, 42 / 255.0F, 1.0F);
        Color m_DryColor = new Color(205 / 255.0F, 188 / 255.0F, 26 / 255.0F, 1.0F);

        public GameObject prototype { get { return m_Prototype; } set { m_Prototype = value; } }
        public Texture2D prototypeTexture { get { return m_PrototypeTexture; } set { m_PrototypeTexture = value; } }
        public float minWidth { get { return m_MinWidth; } set { m_MinWidth = value; } }
        public float maxWidth { get { return m_MaxWidth; } set { m_MaxWidth = value; } }
        public float minHeight { get { return m_MinHeight; } set { m_MinHeight = value; } }
        public float maxHeight { get { return m_MaxHeight; } set { m_MaxHeight = value; } }
        public float noiseSpread { get { return m_NoiseSpread; } set { m_NoiseSpread = value; } }
        public float bendFactor { get { return m_BendFactor; } set { m_BendFactor = value; } }
        public Color healthyColor { get { return m_HealthyColor; } set { m_HealthyColor = value; } }
        public Color dryColor { get { return m_DryColor; } set { m_DryColor = value; } }
    }

    // A kind of tree placed on a terrain.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class TreePrototype
    {
        GameObject m_Prefab;
        float m_BendFactor;

        public GameObject prefab { get { return m_Prefab; } set { m_Prefab = value; } }
        public float bendFactor { get { return m_BendFactor; } set { m_BendFactor = value; } }
    }

    // One tree placed on a terrain.
    [StructLayout(LayoutKind.Sequential)]
    public struct TreeInstance
    {
        public Vector3 position;
        public float widthScale;
        public float heightScale;
        public Color color;
        public Color lightmapColor;
        public int prototypeIndex;
    }

    // A texture layer painted on a terrain.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class SplatPrototype
    {
        Texture2D m_Texture;
        Vector2 m_TileSize = new Vector2(15, 15);
        Vector2 m_TileOffset = new Vector2(0, 0);

        public Texture2D texture { get { return m_Texture; } set { m_Texture = value; } }
        public Vector2 tileSize { get { return m_TileSize; } set { m_TileSize = value; } }
        public Vector2 tileOffset { get { return m_TileOffset; } set { m_TileOffset = value; } }
    }

    // The terrain script. Without a terrain system there is never a terrain
    // to cull: the static hooks the runtime may look up do nothing.
    public sealed class Terrain : MonoBehaviour
    {
        public static void CullAllTerrains(int cullingMask)
        {
        }

        public static void CullAllTerrainsShadowCaster(int cullingMask)
        {
        }
    }

    // Occlusion area scripts of the built-in resources; occlusion culling is
    // not part of this platform.
    public sealed class ViewArea : MonoBehaviour
    {
    }

    public sealed class BoundingVolumeArea : MonoBehaviour
    {
    }
}
