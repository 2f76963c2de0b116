// Particles lit by the scene's lights per vertex, their colour taking
// the place of the material colour; blended by alpha.
Shader "Particles/VertexLit Blended" {
    Properties {
        _MainTex ("Particle Texture", 2D) = "white" {}
    }
    SubShader {
        Tags { "Queue" = "Transparent" "IgnoreProjector" = "True" }
        Cull Off
        ZWrite Off
        Blend SrcAlpha OneMinusSrcAlpha
        Lighting On
        ColorMaterial AmbientAndDiffuse
        BindChannels {
            Bind "Vertex", vertex
            Bind "Normal", normal
            Bind "Color", color
            Bind "TexCoord", texcoord
        }
        Pass {
            SetTexture [_MainTex] {
                combine texture * primary DOUBLE, texture * primary
            }
        }
    }
    Fallback "Particles/Alpha Blended"
}
