using System;
using System.Runtime.InteropServices;

namespace TorvuEngine
{
    // Non-public fields of a class carrying this are serialized too.
    [AttributeUsage(AttributeTargets.Class, Inherited = false)]
    public sealed class SerializePrivateVariables : Attribute
    {
    }

    // A serialized field that the inspector does not show.
    [AttributeUsage(AttributeTargets.Field, Inherited = true)]
    public sealed class HideInInspector : Attribute
    {
    }

    // Marks a method that network messages may call.
    [AttributeUsage(AttributeTargets.Method, AllowMultiple = false)]
    public sealed class RPC : Attribute
    {
    }

    // The render queues at which a script's OnRenderObject runs. Native code
    // reads the first field.
    [StructLayout(LayoutKind.Sequential)]
    [AttributeUsage(AttributeTargets.Method)]
    public sealed class RenderBeforeQueues : Attribute
    {
        public int[] queues;

        public RenderBeforeQueues(params int[] args)
        {
            queues = args;
        }
    }

    // The component types a script needs on its game object (up to three).
    [AttributeUsage(AttributeTargets.Class, AllowMultiple = true)]
    public sealed class ComponentRequirement : Attribute
    {
        public Type m_Type0;
        public Type m_Type1;
        public Type m_Type2;

        public ComponentRequirement(Type requiredComponent)
        {
            m_Type0 = requiredComponent;
        }

        public ComponentRequirement(Type requiredComponent, Type requiredComponent2)
        {
            m_Type0 = requiredComponent;
            m_Type1 = requiredComponent2;
        }

        public ComponentRequirement(Type requiredComponent, Type requiredComponent2, Type requiredComponent3)
        {
            m_Type0 = requiredComponent;
            m_Type1 = requiredComponent2;
            m_Type2 = requiredComponent3;
        }
    }

    // Marks a script class (or a base of it) as belonging to the editor.
    [AttributeUsage(AttributeTargets.Class, Inherited = false)]
    public sealed class EditorScript : Attribute
    {
    }
}
