// A sky from one cube map, looked up by the direction of each box vertex.
// This device has no cube maps: the subshader cannot run and, with the
// fallback off, the shader reports itself unsupported (materials using it
// draw with the default shader; skies should use the six-sided form).
Shader "RenderFX/Skybox Cubed" {
    Properties {
        _Tint ("Tint Color", Color) = (0.5,0.5,0.5,0.5)
        _Tex ("Cubemap", Cube) = "white" {}
    }
    SubShader {
        Tags { "Queue" = "Background" }
        Cull Off
        ZWrite Off
        Lighting Off
        Fog { Mode Off }
        Color [_Tint]
        Pass {
            SetTexture [_Tex] {
                combine texture * primary DOUBLE
            }
        }
    }
    Fallback Off
}
