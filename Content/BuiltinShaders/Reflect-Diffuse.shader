// A cube map reflection added over the lit surface, masked by the base
// texture's alpha. This device has no cube maps: the reflection pass
// cannot run, the subshader is dropped and the fallback draws the
// surface without its reflection.
Shader "Reflective/Diffuse" {
    Properties {
        _Color ("Main Color", Color) = (1,1,1,1)
        _ReflectColor ("Reflection Color", Color) = (1,1,1,0.5)
        _MainTex ("Base (RGB) Reflection Mask (A)", 2D) = "white" {}
        _Cube ("Reflection Cubemap", Cube) = "_Skybox" { TexGen CubeReflect }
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
    Fallback "Diffuse"
}
