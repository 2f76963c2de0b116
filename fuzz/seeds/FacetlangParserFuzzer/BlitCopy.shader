Shader "Hidden/BlitCopy" {
	SubShader { Pass {
 		ZTest Always Cull Off ZWrite Off
		SetTexture [_CopyTex] { combine texture }	}}
}