using TorvuEngine;

// Fades the screen in when the menu scene starts, and out before a level
// loads from the menu: a texture drawn over the whole screen with a changing
// alpha, one step per repaint (a frame has one, however many input and
// layout events come with it, so the fade takes the same number of frames
// whether the pointer moves or not). A fade-in that has reached alpha 0
// would go on drawing a transparent texture in every GUI pass: the fader
// switches itself off instead, until the next fade starts, so that a scene
// that stands costs no GUI passes for it.
public class ScreenFader : MonoBehaviour
{
    public Texture fadeTexture;
    public string targetLevel = GameTexts.FaderTargetDefault;
    public float speed = 0.3F;
    public int depth = 1;
    public float alpha = 1.0F;
    public int direction = -1;
    // 1 while the fader draws (hides the component's active flag, which the
    // fader does not use).
    public new int active = 1;

    void Awake()
    {
        FadeIn();
    }

    void OnGUI()
    {
        DrawFade();
    }

    public void FadeIn()
    {
        enabled = true;
        active = 1;
        direction = -1;
        alpha = 1.0F;
    }

    // Loads the named scene once the screen is opaque.
    public void FadeOut(string name)
    {
        targetLevel = name;
        direction = 1;
        alpha = 0.0F;
        active = 1;
        enabled = true;
    }

    public void DrawFade()
    {
        if (active != 1)
            return;
        GUI.depth = depth;
        Event current = Event.active;
        if (current == null || current.kind != EventType.Repaint)
            return;
        alpha = Mathf.ClampToUnit(alpha + direction * speed * 0.1F);
        Color tint = GUI.GetTintColor();
        tint.a = alpha;
        GUI.SetTintColor(tint);
        if (fadeTexture != null)
            GUI.PaintTexture(new Rect(0, 0, Screen.width, Screen.height), fadeTexture);
        if (direction == 1 && !(alpha < 1.0F))
        {
            direction = -1;
            Application.LoadLevel(targetLevel);
        }
        else if (direction == -1 && !(alpha > 0.0F))
        {
            enabled = false;
        }
    }
}
