// Particles that add light softly: the brighter the scene behind, the
// less they add, so overlaps do not burn out to white.
Shader "Particles/Additive (Soft)" {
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
        Blend One OneMinusSrcColor
        Fog { Color (0,0,0,0) }
        Pass {
            SetTexture [_MainTex] {
                combine texture * primary
            }
        }
    }
}
