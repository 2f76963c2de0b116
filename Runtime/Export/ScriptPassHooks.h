#pragma once

// The scripting side of the shader language's script passes: script objects
// made from the pass's script name (hidden ScriptableObject instances), their
// two fields set to the material and renderer being drawn, and their methods
// called by name. Installed with the internal calls
// (InstallInternalCallRegistration).
void InstallScriptPassHooks();
