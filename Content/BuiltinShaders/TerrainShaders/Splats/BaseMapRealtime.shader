// Distant terrain under realtime lights, which this device applies per
// vertex: the precomputed blend of all layers.
Shader "Hidden/TerrainEngine/Splatmap/Realtime-BaseMap" {
    Properties {
        _Color ("Main Color", Color) = (1,1,1,1)
        _MainTex ("Base (RGB) Specular (A)", 2D) = "white" {}
    }
    SubShader {
        Pass {
            Material {
                Diffuse [_Color]
                Ambient [_Color]
            }
            Lighting On
            SetTexture [_MainTex] {
                constantColor [_Color]
                combine texture * primary DOUBLE, texture * constant
            }
        }
    }
}
