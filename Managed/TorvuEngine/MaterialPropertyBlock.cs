using System;
using System.Runtime.InteropServices;

namespace TorvuEngine
{
    // Property values for one draw, written over the material's values just
    // before it draws. Holds at most 144 bytes of records: 12 floats, 6
    // vectors or colours, or 2 matrices; what does not fit is dropped.
    [StructLayout(LayoutKind.Sequential)]
    public sealed partial class MaterialPropertyBlock
    {
        // The native block; the managed block holds one reference to it.
        internal IntPtr m_Ptr;

        public MaterialPropertyBlock()
        {
            InitBlock(this);
        }

        // Runs on the runtime's finalizer thread; the native side releases
        // the reference at most once.
        ~MaterialPropertyBlock()
        {
            DestroyBlock(this);
        }

        public void Clear()
        {
            Clear(this);
        }

        public void AddFloat(string name, float value)
        {
            AddFloat(this, Shader.PropertyToID(name), value);
        }

        public void AddFloat(int nameID, float value)
        {
            AddFloat(this, nameID, value);
        }

        public void AddVector(string name, Vector4 value)
        {
            AddVector(this, Shader.PropertyToID(name), value);
        }

        public void AddVector(int nameID, Vector4 value)
        {
            AddVector(this, nameID, value);
        }

        public void AddColor(string name, Color value)
        {
            AddColor(this, Shader.PropertyToID(name), value);
        }

        public void AddColor(int nameID, Color value)
        {
            AddColor(this, nameID, value);
        }

        public void AddMatrix(string name, Matrix4x4 value)
        {
            AddMatrix(this, Shader.PropertyToID(name), value);
        }

        public void AddMatrix(int nameID, Matrix4x4 value)
        {
            AddMatrix(this, nameID, value);
        }
    }
}
