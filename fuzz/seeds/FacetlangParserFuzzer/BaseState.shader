Shader "__BaseState__" { 
SubShader { 
  Fog { 
Mode [_FogMode] range [_FogStart], [_FogEnd] density [_FogDensity] Color [_FogColor] 
} 
  Cull Back ZTest Lequal Lighting Off 
  Pass {}}}