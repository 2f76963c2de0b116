// Particles whose texture colour is already multiplied by its alpha.
Shader "Particles/Alpha Blended Premultiply" {
    Properties {
        _MainTex ("Particle Texture", 2D) = "white" {}
    }
    SubShader {
        Tags { "Queue" = "Transparent" "IgnoreProjector" = "True" }
        Cull Off
        Lighting Off
        ZWrite Off
        BindChannels {
            Bind "Color", color
            Bind "Vertex", vertex
            Bind "TexCoord", texcoord
        }
        Blend One OneMinusSrcAlpha
        Fog { Color (0,0,0,0) }
        Pass {
            SetTexture [_MainTex] {
                combine texture * primary
            }
        }
    }
}
