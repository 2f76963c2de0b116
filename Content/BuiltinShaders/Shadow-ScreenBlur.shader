// Screen-space shadow filtering. This device renders no shadows and its
// fixed-function stages cannot take the several offset samples a blur
// needs, so the pass copies the collected shadow image unfiltered.
Shader "Hidden/Shadow-ScreenBlur" {
    Properties {
        _MainTex ("Shadows", 2D) = "white" {}
    }
    SubShader {
        Pass {
            ZTest Always
            Cull Off
            ZWrite Off
            Lighting Off
            Fog { Mode Off }
            SetTexture [_MainTex] {
                combine texture
            }
        }
    }
    Fallback Off
}
