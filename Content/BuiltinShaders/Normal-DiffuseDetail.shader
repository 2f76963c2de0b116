// Diffuse lighting per vertex with a detail texture multiplied in. The
// detail texture is centred on grey: 0.5 leaves the base as it is.
Shader "Diffuse Detail" {
    Properties {
        _Color ("Main Color", Color) = (1,1,1,1)
        _MainTex ("Base (RGB)", 2D) = "white" {}
        _Detail ("Detail (RGB)", 2D) = "gray" {}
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
            SetTexture [_Detail] {
                combine previous * texture DOUBLE, previous
            }
        }
    }
    Fallback "Diffuse"
}
