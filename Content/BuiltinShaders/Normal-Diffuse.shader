// Diffuse lighting per vertex, tinted by the main colour.
// Lights arrive at half strength, so the lit colour is doubled in the
// texture stage.
Shader "Diffuse" {
    Properties {
        _Color ("Main Color", Color) = (1,1,1,1)
        _MainTex ("Base (RGB)", 2D) = "white" {}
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
    }
    Fallback "VertexLit"
}
