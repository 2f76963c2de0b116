using TorvuEngine;

// Plays the rider's clips from the board's state: it sits on the rider,
// whose Animation holds a clip for each board state but Charge, the two
// steer clips, the rise and fall clips and the trick clips. The landing and
// crash clips play once on a layer of their own over the others; while the
// landing clip plays, the board stays in its Landed state.
public class RiderAnimator : MonoBehaviour
{
    public const int OverlayLayer = 2;
    // Frames after a landing before the ground clips take over again.
    public const int SettleFrames = 10;
    // Frames the rise clip holds after a trick ends in the air.
    public const int RiseHoldFrames = 5;
    // Vertical speeds and air steps that choose the rise and fall clips.
    public const float RiseSpeed = 5.0F;
    public const float FallSpeed = -10.0F;
    public const int ClimbAirSteps = 30;

    public GameObject boardObject;
    public BoardController board;
    public int framesSinceLanding = 0;
    public int riseHold = 0;

    private Animation m_Animation;
    private Rigidbody m_BoardBody;

    void Awake()
    {
        SetUpLayers();
    }

    void Update()
    {
        Animate();
    }

    public void SetUpLayers()
    {
        board = (BoardController)boardObject.GetComponent(typeof(BoardController));
        m_BoardBody = boardObject.rigidbody;
        m_Animation = animation;
        PlayOnceOnTop(GameTexts.BoardCrash);
        PlayOnceOnTop(GameTexts.BoardLanded);
        m_Animation.Stop();
        m_Animation.Play(GameTexts.BoardIdle);
    }

    private void PlayOnceOnTop(string clip)
    {
        AnimationState clipState = m_Animation[clip];
        if (clipState == null)
            return;
        clipState.layer = OverlayLayer;
        clipState.wrapMode = WrapMode.Once;
    }

    // The first rule that matches chooses the clip.
    public void Animate()
    {
        framesSinceLanding += 1;
        string state = board.state;

        if (state == GameTexts.BoardLanded)
        {
            m_Animation.CrossFade(GameTexts.BoardIdle, 0.5F);
            m_Animation.Rewind(GameTexts.BoardLanded);
            m_Animation.CrossFade(GameTexts.BoardLanded, 0.1F);
            return;
        }
        // The landing clip runs to its end with the board held in Landed.
        if (m_Animation.IsPlaying(GameTexts.BoardLanded))
        {
            framesSinceLanding = 0;
            board.state = GameTexts.BoardLanded;
            return;
        }
        if (state == GameTexts.BoardCrash)
        {
            m_Animation.CrossFade(GameTexts.BoardIdle, 0.5F);
            m_Animation.CrossFade(GameTexts.BoardCrash, 0.5F);
            return;
        }
        if (state == GameTexts.BoardIdle && framesSinceLanding > SettleFrames)
        {
            string steer = board.steerClip;
            m_Animation.CrossFade(steer.Length != 0 ? steer : GameTexts.BoardIdle, 0.3F);
            return;
        }
        if (state == GameTexts.BoardAir)
        {
            AnimateAir();
            return;
        }
        if (state == GameTexts.BoardTrick)
        {
            m_Animation.CrossFade(board.trickClip, 0.5F);
            return;
        }
        // The other states that have a clip of their name (Charge has none).
        if (state != board.previousState && m_Animation[state] != null)
            m_Animation.CrossFade(state, 0.5F);
    }

    private void AnimateAir()
    {
        riseHold -= 1;
        if (board.previousState == GameTexts.BoardTrick)
        {
            m_Animation.CrossFade(GameTexts.RiseClip, 0.5F);
            riseHold = RiseHoldFrames;
            return;
        }
        if (riseHold > 0)
            return;
        float climb = m_BoardBody.velocity.y;
        if (climb > RiseSpeed && board.airFrames > ClimbAirSteps)
            m_Animation.CrossFade(GameTexts.RiseClip, 0.5F);
        else if (climb < FallSpeed && board.airFrames > ClimbAirSteps)
            m_Animation.CrossFade(GameTexts.FallClip, 0.5F);
        else
            m_Animation.CrossFade(GameTexts.BoardAir, 0.5F);
    }
}
