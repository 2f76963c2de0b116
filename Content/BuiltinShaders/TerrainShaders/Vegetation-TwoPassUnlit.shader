// Foliage without lights in two passes: the solid parts first, cut out
// and writing depth; then the soft edges, blended by alpha without
// writing depth, so that they need no sorting against the solid parts.
Shader "Nature/Vegetation Two Pass Unlit" {
    Properties {
        _Color ("Main Color", Color) = (1,1,1,1)
        _MainTex ("Base (RGB) Alpha (A)", 2D) = "white" {}
        _Cutoff ("Alpha Cutoff", Range (0,1)) = 0.5
    }
    SubShader {
        Cull Off
        Lighting Off
        ColorMask RGB
        Pass {
            AlphaTest GEqual [_Cutoff]
            Color [_Color]
            SetTexture [_MainTex] {
                combine texture * primary, texture
            }
        }
        Pass {
            Tags { "RequireOptions" = "SoftVegetation" }
            ZWrite Off
            AlphaTest Less [_Cutoff]
            Blend SrcAlpha OneMinusSrcAlpha
            Color [_Color]
            SetTexture [_MainTex] {
                combine texture * primary, texture
            }
        }
    }
}
