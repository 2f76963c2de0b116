// Detail meshes on the terrain: lit per vertex, each vertex's colour
// taking the place of the material colour.
Shader "Hidden/TerrainEngine/Details/Vertexlit" {
    Properties {
        _MainTex ("Main Texture", 2D) = "white" {}
    }
    SubShader {
        Tags { "Queue" = "Geometry+200" "IgnoreProjector" = "True" }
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
                combine texture * primary DOUBLE, texture
            }
        }
    }
}
