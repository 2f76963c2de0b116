// Hand-written internal calls of TorvuEngine.TextMesh.

#include "Runtime/Export/Generated/Graphics.h"

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Mono/MonoStrings.h"
#include "Runtime/Mono/MonoWrapper.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextMesh.h"

MonoString* TextMesh_Get_Custom_PropText(Reference<TextMesh> self)
{
    return MonoStringNew(self.GetReference()->GetText());
}

void TextMesh_Set_Custom_PropText(Reference<TextMesh> self, MonoString* value)
{
    TextMesh* textMesh = self.GetReference();
    textMesh->SetText(MonoStringToCpp(value));
}

void TextMesh_SetFont(Reference<TextMesh> self, MonoObject* value)
{
    TextMesh* textMesh = self.GetReference();
    textMesh->SetFont(PPtr<Font>(value != nullptr ? GetWrapperInstanceID(value) : 0));
}
