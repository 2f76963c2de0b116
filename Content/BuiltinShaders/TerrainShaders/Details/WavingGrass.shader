// Grass meshes: the texture times the colour baked into each vertex,
// cut out by the texture's alpha, both faces drawn. Waving needs a vertex program, which this device lacks: the grass
// stands still.
Shader "Hidden/TerrainEngine/Details/WavingDoublePass" {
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
