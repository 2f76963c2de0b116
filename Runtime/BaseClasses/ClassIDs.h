#pragma once

// Every engine class has a fixed class ID: it is written into serialized files,
// indexes the derived-from matrix and the message tables, and names the class
// to scripts. This is the one list of them; a class registers itself (with the
// same ID, name and base) when its own source file is linked.

#define ClassID(x) ClassID_##x

enum ClassIDType
{
    ClassID_Object = 0,
    ClassID_GameObject = 1,
    ClassID_Component = 2,
    ClassID_LevelGameManager = 3,
    ClassID_Transform = 4,
    ClassID_TimeManager = 5,
    ClassID_GlobalGameManager = 6,
    ClassID_BehaviourManager = 7,
    ClassID_Behaviour = 8,
    ClassID_GameManager = 9,
    ClassID_AudioManager = 11,
    ClassID_ParticleAnimator = 12,
    ClassID_InputManager = 13,
    ClassID_EllipsoidParticleEmitter = 15,
    ClassID_Filter = 16,
    ClassID_Pipeline = 17,
    ClassID_EditorExtension = 18,
    ClassID_Camera = 20,
    ClassID_Material = 21,
    ClassID_MeshRenderer = 23,
    ClassID_Renderer = 25,
    ClassID_ParticleRenderer = 26,
    ClassID_Texture = 27,
    ClassID_Texture2D = 28,
    ClassID_Scene = 29,
    ClassID_RenderManager = 30,
    ClassID_PipelineManager = 31,
    ClassID_MeshFilter = 33,
    ClassID_BaseBehaviourManager = 34,
    ClassID_LateBehaviourManager = 35,
    ClassID_Mesh = 43,
    ClassID_Skybox = 45,
    ClassID_FixedBehaviourManager = 46,
    ClassID_QualitySettings = 47,
    ClassID_Shader = 48,
    ClassID_TextAsset = 49,
    ClassID_NotificationManager = 52,
    ClassID_Rigidbody = 54,
    ClassID_PhysicsManager = 55,
    ClassID_Collider = 56,
    ClassID_Joint = 57,
    ClassID_HingeJoint = 59,
    ClassID_UpdateManager = 63,
    ClassID_MeshCollider = 64,
    ClassID_BoxCollider = 65,
    ClassID_RenderLayer = 67,
    ClassID_AnimationManager = 71,
    ClassID_AnimationClip = 74,
    ClassID_ConstantForce = 75,
    ClassID_WorldParticleCollider = 76,
    ClassID_TagManager = 78,
    ClassID_AudioListener = 81,
    ClassID_AudioSource = 82,
    ClassID_AudioClip = 83,
    ClassID_RenderTexture = 84,
    ClassID_MeshParticleEmitter = 87,
    ClassID_ParticleEmitter = 88,
    ClassID_Cubemap = 89,
    ClassID_GUILayer = 92,
    ClassID_TextureRect = 93,
    ClassID_ScriptMapper = 94,
    ClassID_TrailRenderer = 96,
    ClassID_DelayedCallManager = 98,
    ClassID_TextMesh = 102,
    ClassID_RenderSettings = 104,
    ClassID_Light = 108,
    ClassID_CGProgram = 109,
    ClassID_Animation = 111,
    ClassID_MonoBehaviour = 114,
    ClassID_MonoScript = 115,
    ClassID_MonoManager = 116,
    ClassID_Texture3D = 117,
    ClassID_Projector = 119,
    ClassID_LineRenderer = 120,
    ClassID_Flare = 121,
    ClassID_Halo = 122,
    ClassID_LensFlare = 123,
    ClassID_FlareLayer = 124,
    ClassID_HaloLayer = 125,
    ClassID_HaloManager = 127,
    ClassID_Font = 128,
    ClassID_PlayerSettings = 129,
    ClassID_NamedObject = 130,
    ClassID_GUITexture = 131,
    ClassID_GUIText = 132,
    ClassID_GUIElement = 133,
    ClassID_PhysicMaterial = 134,
    ClassID_SphereCollider = 135,
    ClassID_CapsuleCollider = 136,
    ClassID_SkinnedMeshRenderer = 137,
    ClassID_FixedJoint = 138,
    ClassID_RaycastCollider = 140,
    ClassID_BuildSettings = 141,
    ClassID_AssetBundle = 142,
    ClassID_CharacterController = 143,
    ClassID_CharacterJoint = 144,
    ClassID_SpringJoint = 145,
    ClassID_WheelCollider = 146,
    ClassID_ResourceManager = 147,
    ClassID_ConfigurableJoint = 153,
    ClassID_MasterServerInterface = 155,
    ClassID_LightmapSettings = 157,

    kLargestEngineClassID = 157,
};

struct ClassIDTableEntry
{
    int classID;
    const char* className;
    int baseClassID; // -1 for the root
    bool isAbstract;
};

enum
{
    kClassIDTableSize = 102
};

// Ascending by class ID.
extern const ClassIDTableEntry kClassIDTable[kClassIDTableSize];

// The table entry of a class ID, or null when no engine class has that ID.
const ClassIDTableEntry* FindClassIDTableEntry(int classID);
