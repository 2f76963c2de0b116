// Particles that darken or brighten: the scene times twice the particle
// colour, faded towards grey 0.5 (no change) where alpha is low.
Shader "Particles/Multiply (Double)" {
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
        Blend DstColor SrcColor
        Fog { Color (0.5,0.5,0.5,0.5) }
        Pass {
            SetTexture [_MainTex] {
                combine texture * primary
            }
            SetTexture [_MainTex] {
                constantColor (0.5,0.5,0.5,0.5)
                combine previous lerp (previous) constant
            }
        }
    }
}
