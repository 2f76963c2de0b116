// The cheapest lit shader: the texture times the per-vertex diffuse light,
// one texture stage and nothing else.
Shader "Diffuse Fast" {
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
                combine texture * primary DOUBLE
            }
        }
    }
    Fallback "VertexLit"
}
