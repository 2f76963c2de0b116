using System;
using System.Collections.Generic;
using System.Runtime.InteropServices;
using TorvuEngine;

// Scripts whose fields exercise every field kind of the script-field
// serializer. Global namespace: the tests find them by name.

public enum ByteEnum : byte { Zero = 0, Big = 200 }
public enum ShortEnum : short { Negative = -2, Large = 300 }
public enum PlainEnum { First = 5, Second = 70000 }
public enum LongEnum : long { Huge = 0x100000007 }

[Serializable]
public class Inner
{
    public int number = 3;
    public string text = "inner";
    public Transform target;
}

[Serializable]
public class ThrowingInner
{
    public int number = 4;

    public ThrowingInner()
    {
        throw new InvalidOperationException("inner constructor failed");
    }
}

public class NotMarkedSerializable
{
    public int number = 6;
}

[Serializable]
public class SelfHolder
{
    public int level = 1;
    public SelfHolder same;
    public SelfHolder[] children;
    public Deeper deeper;
}

[Serializable]
public class Deeper : SelfHolder
{
    public int extra = 2;
}

[Serializable]
public class MutualA
{
    public int a = 1;
    public MutualB b;
}

[Serializable]
public class MutualB
{
    public int b = 2;
    public MutualA a;
}

// Narrow enums between guard bytes, laid out in declaration order.
[Serializable]
[StructLayout(LayoutKind.Sequential)]
public class EnumGuards
{
    public ByteEnum small = ByteEnum.Zero;
    public byte guard1 = 0x11;
    public byte guard2 = 0x22;
    public byte guard3 = 0x33;
    public ShortEnum medium = ShortEnum.Negative;
    public short guard4 = 0x4444;
    public LongEnum wide = LongEnum.Huge;
}

public class WorkedExample : MonoBehaviour
{
    public float speed;
    public Transform target;
    public Vector3[] points;
    private bool flag;

    public bool GetFlag() { return flag; }
    public void SetFlag(bool value) { flag = value; }
}

public class AllKinds : MonoBehaviour
{
    public bool boolean;
    public byte single;
    public int integer;
    public float real;
    public double precise;
    public string text;
    public Vector2 v2;
    public Vector3 v3;
    public Vector4 v4;
    public Quaternion rotation;
    public Color color;
    public ByteEnum byteEnum;
    public ShortEnum shortEnum;
    public PlainEnum plainEnum;
    public LongEnum longEnum;
    public Transform target;
    public AllKinds other;
    public AnimationCurve curve;
    public Inner inner;
    public int[] integers;
    public float[] reals;
    public byte[] bytes;
    public bool[] booleans;
    public string[] texts;
    public Vector2[] v2s;
    public Vector3[] v3s;
    public Vector4[] v4s;
    public Quaternion[] rotations;
    public Color[] colors;
    public ByteEnum[] byteEnums;
    public PlainEnum[] plainEnums;
    public Transform[] targets;
    public Inner[] inners;
    public Rect rect;
    public Matrix4x4 matrix;
    public Rect[] rects;
    public Matrix4x4[] matrices;

    // None of these is transferred.
    public long int64;
    public short int16;
    public char character;
    public uint unsigned32;
    public sbyte signed8;
    public double[] doubles;
    public List<int> list;
    public NotMarkedSerializable notMarked;
    public Exception fromCoreLibrary;
    public PlainStruct structOther;
}

public struct PlainStruct
{
    public float a;
}

public class FieldFilter : MonoBehaviour
{
    public int visible = 1;
    [NonSerialized] public int notSerialized = 2;
    public static int shared = 3;
    public readonly int readOnly = 4;
    public const int constant = 5;
    private int hidden = 6;
    protected int familyOnly = 7;
    internal int assemblyOnly = 8;
    protected internal int familyOrAssembly = 9;

    public int Sum() { return hidden + familyOnly; }
}

[SerializePrivateVariables]
public class PrivateBase : MonoBehaviour
{
    private int basePrivate = 10;
    public int basePublic = 11;

    public int GetBasePrivate() { return basePrivate; }
}

public class PrivateMiddle : PrivateBase
{
    private int middlePrivate = 12;
    public int middlePublic = 13;

    public int GetMiddlePrivate() { return middlePrivate; }
}

[SerializePrivateVariables]
public class PrivateLeaf : PrivateMiddle
{
    private int leafPrivate = 14;
    protected int leafProtected = 15;
    internal int leafInternal = 16;

    public int GetLeafPrivate() { return leafPrivate; }
}

public class Nesting : MonoBehaviour
{
    public SelfHolder holder;
    public MutualA mutual;
    public int after = 99;
}

public class GuardHolder : MonoBehaviour
{
    public EnumGuards guards;
    public ByteEnum[] smallEnums;
    public ShortEnum[] mediumEnums;
    public LongEnum[] wideEnums;
    public int after = 0x7777;
}

public class Throwing : MonoBehaviour
{
    public ThrowingInner inner;
    public ThrowingInner[] inners;
}

public class OldLayout : MonoBehaviour
{
    public float value = 1.25f;
    public int removed = 5;
    public int kept = 6;
    public string renamedType = "x";
    public Inner inner;
    public Vector3 shape = new Vector3(1, 2, 3);
    public Transform anchor;
}

public class NewLayout : MonoBehaviour
{
    public double value = 9.0;
    public int kept = 60;
    public int added = 77;
    public int renamedType = 88;
    public Inner inner;
    public Vector4 shape = new Vector4 { x = 0, y = 0, z = 0, w = 9 };
    public Component anchor;
}

public class ArrayHolder : MonoBehaviour
{
    public int[] values;
    public Transform[] targets;
    public Inner[] inners;
    public string[] texts;
}

public class References : MonoBehaviour
{
    public Transform target;
    public GameObject owner;
    public References partner;
    public Transform[] targets;
}

public class MatrixHolder : MonoBehaviour
{
    public Matrix4x4 matrix;
    public Rect rect;
    public Matrix4x4[] matrices;
}

public class TextHolder : MonoBehaviour
{
    public string text;
    public string[] texts;
}
