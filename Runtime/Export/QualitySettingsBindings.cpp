// Hand-written internal calls of TorvuEngine.QualitySettings. Without quality
// settings the level and its values read 0 and the setters do nothing.

#include "Runtime/Export/Generated/Graphics.h"

#include "Runtime/Misc/QualitySettings.h"

int QualitySettings_Get_Custom_PropCurrentLevel()
{
    QualitySettings* settings = GetQualitySettings();
    return settings != nullptr ? settings->GetCurrentIndex() : 0;
}

void QualitySettings_Set_Custom_PropCurrentLevel(int value)
{
    if (QualitySettings* settings = GetQualitySettings())
        settings->SetCurrentIndex(value);
}

namespace
{
// The level in use, within the selectable ones even where loaded data left
// the stored index outside them, so that a step never overflows.
int CurrentSelectableLevel(const QualitySettings& settings)
{
    const int index = settings.GetCurrentIndex();
    return index < 0 ? 0
                     : (index > QualitySettings::kMaxSelectableLevel ? QualitySettings::kMaxSelectableLevel : index);
}
} // namespace

// SetCurrentIndex keeps the level within the selectable ones.
void QualitySettings_CUSTOM_IncreaseLevel()
{
    if (QualitySettings* settings = GetQualitySettings())
        settings->SetCurrentIndex(CurrentSelectableLevel(*settings) + 1);
}

void QualitySettings_CUSTOM_DecreaseLevel()
{
    if (QualitySettings* settings = GetQualitySettings())
        settings->SetCurrentIndex(CurrentSelectableLevel(*settings) - 1);
}

int QualitySettings_Get_Custom_PropPixelLightCount()
{
    QualitySettings* settings = GetQualitySettings();
    return settings != nullptr ? settings->GetCurrent().pixelLightCount : 0;
}

void QualitySettings_Set_Custom_PropPixelLightCount(int value)
{
    if (QualitySettings* settings = GetQualitySettings())
        settings->SetPixelLightCount(value);
}

int QualitySettings_Get_Custom_PropShadowCascades()
{
    QualitySettings* settings = GetQualitySettings();
    return settings != nullptr ? settings->GetCurrent().shadowCascades : 0;
}

void QualitySettings_Set_Custom_PropShadowCascades(int value)
{
    if (QualitySettings* settings = GetQualitySettings())
        settings->SetShadowCascades(value);
}

float QualitySettings_Get_Custom_PropShadowDistance()
{
    QualitySettings* settings = GetQualitySettings();
    return settings != nullptr ? settings->GetCurrent().shadowDistance : 0.0F;
}

void QualitySettings_Set_Custom_PropShadowDistance(float value)
{
    if (QualitySettings* settings = GetQualitySettings())
        settings->SetShadowDistance(value);
}

ScriptingBoolResult QualitySettings_Get_Custom_PropSoftVegetation()
{
    QualitySettings* settings = GetQualitySettings();
    return settings != nullptr && settings->GetCurrent().softVegetation ? 1 : 0;
}

void QualitySettings_Set_Custom_PropSoftVegetation(ScriptingBool value)
{
    if (QualitySettings* settings = GetQualitySettings())
        settings->SetSoftVegetation(value != 0);
}
