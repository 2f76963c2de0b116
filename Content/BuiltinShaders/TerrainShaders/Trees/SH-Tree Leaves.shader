// Tree leaves, lit per vertex, cut out by the texture's alpha, both faces
// drawn.
// The soft occlusion stored in the vertex colour's alpha needs a vertex
// program to reach the lighting; this device lights the tree plainly.
Shader "Nature/Tree Leaves" {
    Properties {
        _Color ("Main Color", Color) = (1,1,1,1)
        _MainTex ("Base (RGB) Alpha (A)", 2D) = "white" {}
        _Cutoff ("Alpha Cutoff", Range (0,1)) = 0.5
    }
    SubShader {
        Cull Off
        AlphaTest GEqual [_Cutoff]
        ColorMask RGB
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
    Fallback "Transparent/Cutout/VertexLit"
}
