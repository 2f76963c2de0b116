#pragma once

class Object;

// Keeping an object across level loads belongs to the level loader, which is
// built above the bindings; the player installs its operation at start-up.
typedef void DontDestroyOnLoadFunction(Object& object);

// Null uninstalls.
void SetDontDestroyOnLoadFunction(DontDestroyOnLoadFunction* function);
DontDestroyOnLoadFunction* GetDontDestroyOnLoadFunction();

// Marks the object (and what it references) to survive level loads through
// the installed operation; an error without one, since the object would then
// silently go with the next load.
void KeepObjectAcrossLevelLoads(Object& object);
