// Lens flare elements: the flare texture times the element's vertex
// colour, added to the screen on top of everything.
Shader "FX/Flare" {
    Properties {
        _MainTex ("Flare Texture", 2D) = "black" {}
    }
    SubShader {
        Tags { "Queue" = "Transparent" "IgnoreProjector" = "True" "RenderType" = "Overlay" }
        Cull Off
        Lighting Off
        ZWrite Off
        ZTest Always
        Fog { Mode Off }
        Blend One One
        ColorMask RGB
        BindChannels {
            Bind "Vertex", vertex
            Bind "Color", color
            Bind "TexCoord", texcoord
        }
        Pass {
            SetTexture [_MainTex] {
                combine texture * primary, texture
            }
        }
    }
}
