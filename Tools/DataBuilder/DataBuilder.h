#pragma once

#include <string>

// Writes the player's data folder: "mainData" (the global managers at file ID
// slot + 1, the script assets, then the first scene), "level%d" for the other
// scenes, the built-in resource file and the assemblies the scenes run. The
// scenes come from the content folder's descriptions; a mistake in any of
// them fails the build before anything is written.
struct DataBuilderOptions
{
    // The folder to write. It is built beside itself under a hidden name and
    // takes the old folder's place only when every file was written, so a
    // failed build leaves an existing folder untouched. Since the old folder
    // goes as a whole, only a missing or empty folder, or one holding nothing
    // but the builder's own files (mainData with them, or the assemblies in
    // their own folder), is replaced: any other, or one holding the content
    // or assemblies folder, fails the build before anything is written.
    std::string outputFolder;
    // Where the compiled assemblies are (TorvuEngine.dll, TorvuDomainLoad.exe
    // and the game's GameScripts.dll and GameSupport.dll); copied into the
    // output, which may be this same folder, with their digests beside them
    // (AssemblyDigests.h).
    // The scenes' script components are checked against the copies' classes
    // (ScriptClasses.h); empty: nothing is copied or checked, and scripts'
    // own fields can't be set.
    std::string assemblyFolder;
    // The scene that becomes level 0; empty for the first of the list.
    std::string firstScene;
    // The content folder (Content/ of the source tree): "Scenes.json", the
    // scene descriptions under "Scenes/" and the files they name.
    std::string contentFolder;
    // Another list of the content folder's scenes to build (SceneList.h) in
    // place of its "Scenes.json"; empty for that one.
    std::string sceneList;
    // Where the built-in shaders' texts are, each under its built-in
    // resource name; empty for the content folder's "BuiltinShaders".
    std::string shaderFolder;
    // The font file the built-in font is drawn from; empty for the face found
    // when the build was configured (GetDefaultBuiltinFontFile).
    std::string fontFile;
};

// Registers the engine's classes and binds the manager slots; once per
// process, before BuildDataFolder.
void InitializeDataBuilderClasses();

// False, with the reason logged, when something could not be written.
bool BuildDataFolder(const DataBuilderOptions& options);

// The scene reference (docs/SceneReference.md): the built-in resources a
// scene can refer to, made as a build makes them from the options' shaders and
// font, and the enumerated fields with their values. False, with the reason
// logged, when the built-in resources could not be made.
bool WriteSceneReference(const DataBuilderOptions& options, std::string& text);

// The game assembly that holds a script class: the support assembly for its
// one class, the frame-rate limiter; GameScripts.dll for every other. A build
// that reads the assemblies takes the one the class is found in instead.
const char* ScriptAssemblyOf(const std::string& className);

// Names in the data folder.
extern const char* const kGameScriptsAssembly;     // "GameScripts.dll"
extern const char* const kGameSupportAssembly;     // "GameSupport.dll"
extern const char* const kBuiltinResourceFileName; // "torvu default resources"
