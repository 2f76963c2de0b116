// The terrain's first splat pass under realtime lights, which this device
// applies per vertex. The control texture's channels weigh four layers, but this device's
// texture stages cannot pick one channel of a texture as a weight, so
// splatting is not possible here.
// The first layer covers the whole terrain instead.
Shader "Hidden/TerrainEngine/Splatmap/Realtime-FirstPass" {
    Properties {
        _Control ("Control (RGBA)", 2D) = "black" {}
        _Splat3 ("Layer 3 (A)", 2D) = "white" {}
        _Splat2 ("Layer 2 (B)", 2D) = "white" {}
        _Splat1 ("Layer 1 (G)", 2D) = "white" {}
        _Splat0 ("Layer 0 (R)", 2D) = "white" {}
    }
    SubShader {
        Pass {
            Material {
                Diffuse (1,1,1,1)
                Ambient (1,1,1,1)
            }
            Lighting On
            SetTexture [_Splat0] {
                combine texture * primary DOUBLE
            }
        }
    }
    Fallback "Hidden/TerrainEngine/Splatmap/Realtime-BaseMap"
}
