// Tree leaves. Draws the tree into the texture of its distant billboard: the texture
// times the colour baked into each vertex, without lights.
// Cut out by the texture's alpha.
Shader "Hidden/TerrainEngine/Tree Leaves Rendertex" {
    Properties {
        _Color ("Main Color", Color) = (1,1,1,1)
        _MainTex ("Base (RGB) Alpha (A)", 2D) = "white" {}
        _Cutoff ("Alpha Cutoff", Range (0,1)) = 0.5
    }
    SubShader {
        Lighting Off
        Cull Off
        Fog { Mode Off }
        AlphaTest GEqual [_Cutoff]
        BindChannels {
            Bind "Vertex", vertex
            Bind "Color", color
            Bind "TexCoord", texcoord
        }
        Pass {
            SetTexture [_MainTex] {
                combine texture * primary DOUBLE, texture
            }
        }
    }
}
