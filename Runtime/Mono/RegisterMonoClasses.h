#pragma once

// References the force-include function of every class in Runtime/Mono, so
// that linking the static library keeps each class's registration.
void RegisterMonoClasses();
