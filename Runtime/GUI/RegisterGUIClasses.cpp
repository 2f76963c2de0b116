/*
 * Keeps one constant table that pairs each GUI class's force-include function with its name, group
 * and a number. The table is handed out as a list, to callers directly or to ForceIncludeClasses.
 */
#include "Runtime/GUI/RegisterGUIClasses.h"

void ForceIncludeClass_GUIElement();
void ForceIncludeClass_GUILayer();
void ForceIncludeClass_GUIText();
void ForceIncludeClass_GUITexture();

namespace
{
const ClassRegistration kGUIClasses[] = {
    {&ForceIncludeClass_GUIElement, "GUIElement", PlayerClassGroup::kGUI, 0},
    {&ForceIncludeClass_GUILayer, "GUILayer", PlayerClassGroup::kGUI, 1},
    {&ForceIncludeClass_GUIText, "GUIText", PlayerClassGroup::kGUI, 2},
    {&ForceIncludeClass_GUITexture, "GUITexture", PlayerClassGroup::kGUI, 3},
};
} // namespace

ClassRegistrationList GetGUIClasses()
{
    return MakeClassRegistrationList(kGUIClasses);
}

void RegisterGUIClasses()
{
    ForceIncludeClasses(GetGUIClasses());
}
