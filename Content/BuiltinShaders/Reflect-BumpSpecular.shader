// A cube map reflection added over the lit surface, masked by the base
// texture's alpha. This device has no cube maps: the reflection pass
// cannot run, the subshader is dropped and the fallback draws the
// surface without its reflection.
//
// The normal map is not sampled: bump mapping needs per-pixel light
// directions, which the fixed-function pipeline of this device cannot
// produce. The surface is lit per vertex like its plain form.
Shader "Reflective/Bumped Specular" {
    Properties {
        _Color ("Main Color", Color) = (1,1,1,1)
        _SpecColor ("Specular Color", Color) = (0.5,0.5,0.5,1)
        _Shininess ("Shininess", Range (0.01, 1)) = 0.08
        _ReflectColor ("Reflection Color", Color) = (1,1,1,0.5)
        _MainTex ("Base (RGB) Reflection Mask (A)", 2D) = "white" {}
        _Cube ("Reflection Cubemap", Cube) = "_Skybox" { TexGen CubeReflect }
        _BumpMap ("Normal Map", 2D) = "bump" {}
    }
    SubShader {
        Pass {
            Material {
                Diffuse [_Color]
                Ambient [_Color]
                Specular [_SpecColor]
                Shininess [_Shininess]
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
    Fallback "Reflective/Specular"
}
