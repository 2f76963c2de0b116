// The terrain's further splat passes add layers 4 and up by the control
// texture's weights. This device cannot weigh layers by one channel of
// a texture, so the pass changes no colour.
Shader "Hidden/TerrainEngine/Splatmap/Lightmap-AddPass" {
    Properties {
        _Control ("Control (RGBA)", 2D) = "black" {}
        _Splat3 ("Layer 3 (A)", 2D) = "white" {}
        _Splat2 ("Layer 2 (B)", 2D) = "white" {}
        _Splat1 ("Layer 1 (G)", 2D) = "white" {}
        _Splat0 ("Layer 0 (R)", 2D) = "white" {}
    }
    SubShader {
        Tags { "IgnoreProjector" = "True" }
        Pass {
            ColorMask 0
            ZWrite Off
            Lighting Off
        }
    }
}
