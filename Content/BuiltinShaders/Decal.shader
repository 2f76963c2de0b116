// A lit base texture with a second texture laid over it by the decal's
// alpha. Two stages cannot also take the light, so the first pass writes
// the combined texture and the second multiplies in the per-vertex light
// twice over (destination times source, plus source times destination),
// which doubles the half-strength lights.
Shader "Decal" {
    Properties {
        _Color ("Main Color", Color) = (1,1,1,1)
        _MainTex ("Base (RGB)", 2D) = "white" {}
        _DecalTex ("Decal (RGBA)", 2D) = "black" {}
    }
    SubShader {
        Pass {
            Lighting Off
            SetTexture [_MainTex] {
                combine texture
            }
            SetTexture [_DecalTex] {
                combine texture lerp (texture) previous
            }
        }
        Pass {
            Blend DstColor SrcColor
            ZWrite Off
            Fog { Color (0.5,0.5,0.5,0.5) }
            Material {
                Diffuse [_Color]
                Ambient [_Color]
            }
            Lighting On
        }
    }
    Fallback "Diffuse"
}
