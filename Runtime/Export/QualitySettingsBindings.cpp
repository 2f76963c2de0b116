// Hand-written internal calls of TorvuEngine.QualitySettings. Without quality
// settings the level and its values read 0 and the setters do nothing.

#include "Runtime/Export/Generated/Graphics.h"

#include "Runtime/Misc/QualitySettings.h"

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
