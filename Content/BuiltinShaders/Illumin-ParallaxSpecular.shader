// The alpha of the illumination texture makes the base texture glow in
// the main colour, whatever the lights do.
//
// Neither the normal map nor the height map is sampled: per-pixel
// lighting and texture offsets need programmable hardware, which this
// device lacks. The surface is lit per vertex like its plain form.
Shader "Self-Illumin/Parallax Specular" {
    Properties {
        _Color ("Main Color", Color) = (1,1,1,1)
        _SpecColor ("Specular Color", Color) = (0.5,0.5,0.5,1)
        _Shininess ("Shininess", Range (0.01, 1)) = 0.08
        _Parallax ("Height", Range (0.005, 0.08)) = 0.02
        _MainTex ("Base (RGB) Gloss (A)", 2D) = "white" {}
        _Illum ("Illumination (A)", 2D) = "white" {}
        _BumpMap ("Normal Map", 2D) = "bump" {}
        _ParallaxMap ("Height Map (A)", 2D) = "black" {}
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
            // The glow: the base texture again, scaled by the main colour and
            // the illumination mask, added over the lit pass.
            Lighting Off
            ZWrite Off
            Blend One One
            Fog { Color (0,0,0,0) }
            SetTexture [_Illum] {
                constantColor [_Color]
                combine constant * texture alpha
            }
            SetTexture [_MainTex] {
                combine texture * previous
            }
        }
    }
    Fallback "Self-Illumin/Bumped Specular"
}
