// The terrain's first splat pass, lit by the terrain lightmap, which
// spans the terrain on the same UVs as the control texture.
// The control texture's channels weigh four layers, but this device's
// texture stages cannot pick one channel of a texture as a weight, so
// splatting is not possible here.
// The first layer covers the whole terrain instead.
Shader "Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass" {
    Properties {
        _Control ("Control (RGBA)", 2D) = "black" {}
        _Splat3 ("Layer 3 (A)", 2D) = "white" {}
        _Splat2 ("Layer 2 (B)", 2D) = "white" {}
        _Splat1 ("Layer 1 (G)", 2D) = "white" {}
        _Splat0 ("Layer 0 (R)", 2D) = "white" {}
        _LightMap ("Lightmap (RGB)", 2D) = "black" {}
    }
    SubShader {
        Pass {
            BindChannels {
                Bind "Vertex", vertex
                Bind "texcoord", texcoord0
                Bind "texcoord", texcoord1
            }
            Lighting Off
            SetTexture [_LightMap] {
                combine texture
            }
            SetTexture [_Splat0] {
                combine texture * previous
            }
        }
    }
    Fallback "Hidden/TerrainEngine/Splatmap/Lightmap-BaseMap"
}
