// Tree trunks. Draws the tree into the texture of its distant billboard: the texture
// times the colour baked into each vertex, without lights.
Shader "Hidden/TerrainEngine/Tree Bark Rendertex" {
    Properties {
        _Color ("Main Color", Color) = (1,1,1,1)
        _MainTex ("Base (RGB)", 2D) = "white" {}
    }
    SubShader {
        Lighting Off
        Fog { Mode Off }
        BindChannels {
            Bind "Vertex", vertex
            Bind "Color", color
            Bind "TexCoord", texcoord
        }
        Pass {
            SetTexture [_MainTex] {
                constantColor [_Color]
                combine texture * primary DOUBLE, constant
            }
        }
    }
}
