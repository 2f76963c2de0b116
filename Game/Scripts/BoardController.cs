using TorvuEngine;

// The player's board in a level. So far only what the game state reads: the
// board's state, whose Air and Trick values keep a timed-out run going until
// the board is back on the ground. Steering, jumps, tricks, scoring and the
// sounds join this class with the ride; its fields keep their order.
public class BoardController : MonoBehaviour
{
    public AudioClip loopSound;
    public AudioClip crashSound;
    public AudioClip landSound;
    public string contactName = "";
    public string state = GameTexts.BoardIdle;
    // What the heads-up display reads: the trick message, the multiplier of
    // the jump and its points.
    public string message = "";
    public int multiplier = 1;
    public int trickScore = 0;
}
