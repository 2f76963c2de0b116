using System;
using System.Globalization;
using System.Text;
using TorvuEngine;

// Scripts whose fields the data builder's tests set from scene descriptions;
// each probe prints what it holds when its scene starts, one field a line.

public enum ProbeStage { Idle = 0, Running = 1, Over = 2 }

[Flags]
public enum ProbeMarks : byte { None = 0, Red = 1, Green = 2, Blue = 4 }

[Serializable]
public class ProbeTier
{
    public string title = "tier";
    public int cost = 5;
    public bool locked = true;
}

public class FieldPeer : MonoBehaviour
{
    public int id = -1;
}

public class FieldPeerChild : FieldPeer
{
}

public class FieldProbe : MonoBehaviour
{
    public int count = 7;
    public float ratio = 0.25f;
    public double precise;
    public bool flag = true;
    public byte small;
    public string label = "from the constructor";
    public string untouched = "kept";
    public ProbeStage stage;
    public Vector3 offset;
    public int[] numbers;
    public float[] weights;
    public bool[] switches;
    public string[] names;
    public Texture texture;
    public Texture[] textures;
    public AudioClip clip;
    public GameObject target;
    public Transform targetTransform;
    public FieldPeer peer;
    public FieldPeer[] peers;
    public ProbeTier tier;
    public ProbeTier[] tiers;
    public AnimationCurve curve;
    public ProbeMarks marks;
    public ProbeStage[] stages;
    public static int shared;
    public readonly int fixedValue = 3;
    private int hidden = 4;
    [NonSerialized] public int transientValue;

    static string Text(object value)
    {
        if (value == null)
            return "null";
        if (value is float)
            return ((float)value).ToString("R", CultureInfo.InvariantCulture);
        if (value is double)
            return ((double)value).ToString("R", CultureInfo.InvariantCulture);
        if (value is bool)
            return (bool)value ? "true" : "false";
        if (value is string)
            return "\"" + value + "\"";
        TorvuEngine.Object engineObject = value as TorvuEngine.Object;
        if (engineObject != null)
        {
            FieldPeer peerValue = value as FieldPeer;
            return peerValue != null ? "peer " + peerValue.id : engineObject.name;
        }
        ProbeTier tierValue = value as ProbeTier;
        if (tierValue != null)
            return "{" + Text(tierValue.title) + " " + tierValue.cost + " " + Text(tierValue.locked) + "}";
        Array array = value as Array;
        if (array != null)
        {
            StringBuilder builder = new StringBuilder("[");
            for (int i = 0; i < array.Length; i++)
                builder.Append(i == 0 ? "" : ", ").Append(Text(array.GetValue(i)));
            return builder.Append("]").ToString();
        }
        if (value is Vector3)
        {
            Vector3 v = (Vector3)value;
            return Text(v.x) + " " + Text(v.y) + " " + Text(v.z);
        }
        return value.ToString();
    }

    static void Show(string name, object value)
    {
        Debug.Print("FieldProbe " + name + " = " + Text(value));
    }

    void Start()
    {
        Show("count", count);
        Show("ratio", ratio);
        Show("precise", precise);
        Show("flag", flag);
        Show("small", (int)small);
        Show("label", label);
        Show("untouched", untouched);
        Show("stage", stage);
        Show("offset", offset);
        Show("numbers", numbers);
        Show("weights", weights);
        Show("switches", switches);
        Show("names", names);
        Show("texture", texture);
        Show("textures", textures);
        Show("clip", clip);
        Show("target", target);
        Show("targetTransform", targetTransform);
        Show("peer", peer);
        Show("peers", peers);
        Show("tier", tier);
        Show("tiers", tiers);
        Show("marks", marks);
        Show("stages", stages);
        Show("hidden", hidden);
        Debug.Print("FieldProbe done");
    }
}

// Looks objects up by the game's tags.
public class TagProbe : MonoBehaviour
{
    void Start()
    {
        GameObject found = GameObject.FindGameObjectWithTag("Pickup");
        Debug.Print("TagProbe Pickup = " + (found != null ? found.name : "null"));
        Debug.Print("TagProbe Board count = " + GameObject.FindGameObjectsWithTag("Board").Length);
        Debug.Print("TagProbe own tag = " + gameObject.tag);
        Debug.Print("TagProbe compares = " + (gameObject.CompareTag("Board") ? "true" : "false"));
    }
}
