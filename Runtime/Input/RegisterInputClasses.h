#pragma once

// References the force-include function of every class in Runtime/Input, so
// that linking the static library keeps each class's registration.
void RegisterInputClasses();
