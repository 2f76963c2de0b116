// Distant terrain: the precomputed blend of all layers times the terrain
// lightmap, both on the terrain's one UV set.
Shader "Hidden/TerrainEngine/Splatmap/Lightmap-BaseMap" {
    Properties {
        _Color ("Main Color", Color) = (1,1,1,1)
        _MainTex ("Base (RGB) Specular (A)", 2D) = "white" {}
        _LightMap ("Lightmap (RGB)", 2D) = "black" {}
    }
    SubShader {
        Pass {
            BindChannels {
                Bind "Vertex", vertex
                Bind "texcoord", texcoord0
                Bind "texcoord", texcoord1
            }
            Lighting Off
            SetTexture [_LightMap] {
                constantColor [_Color]
                combine texture * constant
            }
            SetTexture [_MainTex] {
                combine texture * previous
            }
        }
    }
}
