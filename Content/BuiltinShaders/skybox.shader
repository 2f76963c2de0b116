// A sky of six textures, one per side of the box around the camera, in
// the order the sky box draws its faces: +Z, -Z, +X, -X, +Y, -Y. A tint
// of grey 0.5 leaves the textures as they are.
Shader "RenderFX/Skybox" {
    Properties {
        _Tint ("Tint Color", Color) = (0.5,0.5,0.5,0.5)
        _FrontTex ("Front (+Z)", 2D) = "white" {}
        _BackTex ("Back (-Z)", 2D) = "white" {}
        _RightTex ("Right (+X)", 2D) = "white" {}
        _LeftTex ("Left (-X)", 2D) = "white" {}
        _UpTex ("Up (+Y)", 2D) = "white" {}
        _DownTex ("Down (-Y)", 2D) = "white" {}
    }
    SubShader {
        Tags { "Queue" = "Background" }
        Cull Off
        ZWrite Off
        Lighting Off
        Fog { Mode Off }
        Color [_Tint]
        Pass {
            SetTexture [_FrontTex] {
                combine texture * primary DOUBLE
            }
        }
        Pass {
            SetTexture [_BackTex] {
                combine texture * primary DOUBLE
            }
        }
        Pass {
            SetTexture [_RightTex] {
                combine texture * primary DOUBLE
            }
        }
        Pass {
            SetTexture [_LeftTex] {
                combine texture * primary DOUBLE
            }
        }
        Pass {
            SetTexture [_UpTex] {
                combine texture * primary DOUBLE
            }
        }
        Pass {
            SetTexture [_DownTex] {
                combine texture * primary DOUBLE
            }
        }
    }
}
