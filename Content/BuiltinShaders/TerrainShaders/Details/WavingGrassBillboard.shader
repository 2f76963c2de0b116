// Grass billboards: as the grass meshes. Turning the quads towards the
// camera and waving both need a vertex program, which this device lacks:
// the quads stay as the terrain laid them out.
Shader "Hidden/TerrainEngine/Details/BillboardWavingDoublePass" {
    Properties {
        _MainTex ("Grass Texture", 2D) = "white" {}
        _Cutoff ("Alpha Cutoff", Range (0,1)) = 0.5
    }
    SubShader {
        Tags { "Queue" = "Geometry+200" "IgnoreProjector" = "True" }
        Cull Off
        Lighting Off
        AlphaTest Greater [_Cutoff]
        ColorMask RGB
        BindChannels {
            Bind "Vertex", vertex
            Bind "Color", color
            Bind "TexCoord", texcoord
        }
        Pass {
            SetTexture [_MainTex] {
                combine texture * primary DOUBLE, texture * primary
            }
        }
    }
}
