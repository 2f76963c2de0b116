// The base texture tinted by the main colour, without lights, and a cube
// map reflection added over it, masked by the base alpha. The normal map
// is not sampled (no per-pixel work on this device), and this device has
// no cube maps, so the second subshader draws the unlit base alone.
Shader "Reflective/Bumped Unlit" {
    Properties {
        _Color ("Main Color", Color) = (1,1,1,1)
        _ReflectColor ("Reflection Color", Color) = (1,1,1,0.5)
        _MainTex ("Base (RGB) Reflection Mask (A)", 2D) = "white" {}
        _Cube ("Reflection Cubemap", Cube) = "_Skybox" { TexGen CubeReflect }
        _BumpMap ("Normal Map", 2D) = "bump" {}
    }
    SubShader {
        Pass {
            Lighting Off
            SetTexture [_MainTex] {
                constantColor [_Color]
                combine texture * constant
            }
        }
        Pass {
            // The reflection, masked by the base alpha and tinted by the
            // reflection colour, added over the lit pass.
            Lighting Off
            ZWrite Off
            Blend One One
            Fog { Color (0,0,0,0) }
            SetTexture [_MainTex] {
                constantColor [_ReflectColor]
                combine constant * texture alpha
            }
            SetTexture [_Cube] {
                combine texture * previous
            }
        }
    }
    SubShader {
        Pass {
            Lighting Off
            SetTexture [_MainTex] {
                constantColor [_Color]
                combine texture * constant
            }
        }
    }
    Fallback "VertexLit"
}
