// Opaque where the texture's alpha times the main colour's alpha is
// above the cutoff, a hole elsewhere; no blending, so no sorting.
Shader "Transparent/Cutout/Diffuse" {
    Properties {
        _Color ("Main Color", Color) = (1,1,1,1)
        _MainTex ("Base (RGB) Transparency (A)", 2D) = "white" {}
        _Cutoff ("Alpha Cutoff", Range (0,1)) = 0.5
    }
    SubShader {
        Tags { "Queue" = "Geometry+50" }
        AlphaTest Greater [_Cutoff]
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
    Fallback "Transparent/Cutout/VertexLit"
}
