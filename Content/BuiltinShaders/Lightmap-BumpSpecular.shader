// Baked light from a lightmap on the second UV set, with the dynamic
// lights added per vertex in a second pass.
//
// The normal map is not sampled: bump mapping needs per-pixel light
// directions, which the fixed-function pipeline of this device cannot
// produce. The surface is lit per vertex like its plain form.
Shader "Lightmapped/Bumped Specular" {
    Properties {
        _Color ("Main Color", Color) = (1,1,1,1)
        _SpecColor ("Specular Color", Color) = (0.5,0.5,0.5,1)
        _Shininess ("Shininess", Range (0.01, 1)) = 0.08
        _MainTex ("Base (RGB) Gloss (A)", 2D) = "white" {}
        _BumpMap ("Normal Map", 2D) = "bump" {}
        _LightMap ("Lightmap (RGB)", 2D) = "black" {}
    }
    SubShader {
        Pass {
            // The baked light: base texture times the lightmap, which uses the
            // second UV set.
            BindChannels {
                Bind "Vertex", vertex
                Bind "texcoord1", texcoord0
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
        Pass {
            // Dynamic lights on top, only when the object has any; the ambient
            // is already in the lightmap.
            Tags { "LightMode" = "Vertex" }
            Blend One One
            ZWrite Off
            Fog { Color (0,0,0,0) }
            Material {
                Diffuse [_Color]
                Specular [_SpecColor]
                Shininess [_Shininess]
            }
            Lighting On
            SetTexture [_MainTex] {
                combine texture * primary DOUBLE
            }
        }
    }
    Fallback "Lightmapped/Specular"
}
