// Distant trees drawn as billboards from their rendered texture, tinted by
// the vertex colour and cut out by alpha.
Shader "Hidden/TerrainEngine/BillboardTree" {
    Properties {
        _MainTex ("Base (RGB) Alpha (A)", 2D) = "white" {}
    }
    SubShader {
        Tags { "Queue" = "Transparent-100" "IgnoreProjector" = "True" }
        Cull Off
        Lighting Off
        ZWrite On
        AlphaTest Greater 0.5
        ColorMask RGB
        BindChannels {
            Bind "Vertex", vertex
            Bind "Color", color
            Bind "TexCoord", texcoord
        }
        Pass {
            SetTexture [_MainTex] {
                combine texture * primary, texture
            }
        }
    }
}
