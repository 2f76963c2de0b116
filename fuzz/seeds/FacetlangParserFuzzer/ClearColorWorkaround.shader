Shader "__ClearColorWorkaround" {
 SubShader { ZWrite Off Cull Off ZTest Always Fog { Mode Off } Pass { } }
}