// Tree trunks and branches, lit per vertex.
// The soft occlusion stored in the vertex colour's alpha needs a vertex
// program to reach the lighting; this device lights the tree plainly.
Shader "Nature/Tree Bark" {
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
    Fallback "Diffuse"
}
