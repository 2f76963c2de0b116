using System;
using System.Collections.Generic;

namespace TorvuEngine
{
    // Attribute queries the engine makes on script classes. Both walks stop at
    // MonoBehaviour, which is not examined.
    public class AttributeHelperEngine
    {
        public static Type[] GetRequiredComponents(Type klass)
        {
            List<Type> required = null;
            while (klass != null && klass != typeof(MonoBehaviour))
            {
                object[] attributes = klass.GetCustomAttributes(typeof(ComponentRequirement), false);
                Type baseType = klass.BaseType;
                if (required == null && attributes.Length == 1 && baseType == typeof(MonoBehaviour))
                {
                    ComponentRequirement only = (ComponentRequirement)attributes[0];
                    return new Type[] { only.m_Type0, only.m_Type1, only.m_Type2 };
                }
                foreach (ComponentRequirement attribute in attributes)
                {
                    if (required == null)
                        required = new List<Type>();
                    if (attribute.m_Type0 != null)
                        required.Add(attribute.m_Type0);
                    if (attribute.m_Type1 != null)
                        required.Add(attribute.m_Type1);
                    if (attribute.m_Type2 != null)
                        required.Add(attribute.m_Type2);
                }
                klass = baseType;
            }
            return required == null ? null : required.ToArray();
        }

        public static bool CheckIsEditorScript(Type klass)
        {
            while (klass != null && klass != typeof(MonoBehaviour))
            {
                if (klass.GetCustomAttributes(typeof(EditorScript), false).Length != 0)
                    return true;
                klass = klass.BaseType;
            }
            return false;
        }
    }
}
