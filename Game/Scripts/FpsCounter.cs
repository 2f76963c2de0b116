using System.Globalization;
using TorvuEngine;

// The frame-rate readout: frames counted over half-second intervals of real
// time. It shows in every run state, unless the keeper turned it off.
public class FpsCounter : MonoBehaviour
{
    public float interval = 0.5F;
    public double lastTime;
    public int frames = 0;
    public float rate = 0.0F;

    // The rate whose text the element shows, so that the text is looked up
    // only when the rate changes (once an interval).
    private float m_ShownRate = float.NaN;
    // The rates' texts by the rate's bits: a steady frame rate comes back to
    // the same few values.
    private const int MostTextsKept = 64;
    private static readonly TextCache s_Texts = new TextCache(MostTextsKept);

    void Awake()
    {
        DisableLayout();
    }

    void Start()
    {
        Connect();
    }

    void Update()
    {
        Count();
        ShowRate();
    }

    public void DisableLayout()
    {
        useGUILayout = false;
    }

    public void Connect()
    {
        lastTime = Time.realtimeSinceStartup;
        frames = 0;
        GameStateKeeper keeper = (GameStateKeeper)Object.FirstObjectOfType(typeof(GameStateKeeper));
        if (keeper != null && !keeper.showFrameRate)
            gameObject.active = false;
    }

    public void Count()
    {
        frames += 1;
        double now = Time.realtimeSinceStartup;
        if (now > lastTime + interval)
        {
            rate = (float)(frames / (now - lastTime));
            frames = 0;
            lastTime = now;
        }
    }

    public void ShowRate()
    {
        if (rate.Equals(m_ShownRate))
            return;
        m_ShownRate = rate;
        int bits = System.BitConverter.SingleToInt32Bits(rate);
        guiText.text = s_Texts.Find(bits, null, 0) ?? s_Texts.Keep(bits, null, 0, Text(rate));
    }

    public static string Text(float rate)
    {
        return GameTexts.FpsPrefix + rate.ToString(GameTexts.FpsFormat, CultureInfo.InvariantCulture);
    }
}
