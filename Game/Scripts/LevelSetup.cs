using TorvuEngine;

// The set-up record of a scene the keeper loads (the menu scene included):
// when the scene starts it gives the keeper the page to show, the briefing,
// the run's requirements, the reward and the multiplier base, and has the
// keeper prepare the scene.
public class LevelSetup : MonoBehaviour
{
    public const int DefaultGoldScore = 10000;
    public const int DefaultSilverScore = 5000;
    public const int DefaultBronzeScore = 2000;

    public string startPage = "";
    // GameTexts.RewardTrick, RewardRiderTexture or RewardBoard.
    public string rewardKind = "";
    // What the gates are called in the briefing and the failure text;
    // GameTexts.LetterGateNoun makes the level a letter-gate level.
    public string gateNoun = "";
    public string gateLabel = GameTexts.GateLabelDefault;
    public string gateWordText = GameTexts.GateWordTextDefault;
    public int rewardIndex = 0;
    // Seconds of the run; 0 is no limit.
    public float timeLimit = 0.0F;
    public int requiredScore = 0;
    public int requiredGates = 0;
    public int goldScore = DefaultGoldScore;
    public int silverScore = DefaultSilverScore;
    public int bronzeScore = DefaultBronzeScore;

    // At start, not at start-up: while a level loads, the objects kept across
    // the load (the keeper among them) are switched off, so a lookup made
    // while the scene wakes up would not find the keeper and would send the
    // player back to the start-up scene for ever.
    void Start()
    {
        Apply();
    }

    public void Apply()
    {
        GameStateKeeper keeper = (GameStateKeeper)Object.FirstObjectOfType(typeof(GameStateKeeper));
        if (keeper == null)
        {
            // Opened without the start-up scene.
            Application.LoadLevel(0);
            Destroy(this);
            return;
        }
        try
        {
            Configure(keeper);
            keeper.PrepareLevel();
        }
        finally
        {
            // Whatever failed before, the run gets this level's requirements
            // and never the previous level's.
            keeper.requiredGates = requiredGates;
            keeper.requiredScore = requiredScore;
        }
    }

    private void Configure(GameStateKeeper keeper)
    {
        keeper.page = startPage;

        if (gateNoun == GameTexts.LetterGateNoun)
        {
            keeper.gateWordLevel = true;
            keeper.gateWord = gateWordText;
            requiredGates = gateWordText.Length;
        }
        else
        {
            keeper.gateWordLevel = false;
        }

        keeper.briefingText = Briefing(keeper.levelIndex);

        bool trickReward = rewardKind == GameTexts.RewardTrick;
        string rewardName = trickReward ? GameList.Get(keeper.animationClipNames, rewardIndex)
                                        : GameList.Get(keeper.itemNames, rewardIndex);
        keeper.rewardText = GameTexts.RewardPrefix + rewardName + GameTexts.RewardSeparator + rewardKind;

        // Riding with the level's reward doubles the multiplier's start, and
        // so does the special rider texture or board.
        keeper.multiplierBase = 1;
        keeper.bonusTrickClip = "";
        if ((rewardKind == GameTexts.RewardRiderTexture && keeper.riderTextureIndex == rewardIndex) ||
            (rewardKind == GameTexts.RewardBoard && keeper.boardIndex == rewardIndex))
            keeper.multiplierBase = 2;
        if (trickReward)
            keeper.bonusTrickClip = GameList.Get(keeper.animationClipNames, rewardIndex);
        if (keeper.riderTextureIndex == GameStateKeeper.SpecialItem || keeper.boardIndex == GameStateKeeper.SpecialItem)
            keeper.multiplierBase = 2;
    }

    public string Briefing(int levelIndex)
    {
        string text = GameTexts.BriefingLevelPrefix + GameNumber.Text(levelIndex + 1) + GameTexts.BriefingLevelSuffix;
        if (requiredScore > 0)
            text += GameTexts.BriefingScorePrefix + GameNumber.Text(requiredScore) + GameTexts.BriefingScoreSuffix;
        if (requiredGates > 0)
            text += gateLabel + GameTexts.BriefingGateSpace + GameNumber.Text(requiredGates) +
                    GameTexts.BriefingGateSpace + gateNoun + GameTexts.BriefingGateEnd;
        if (timeLimit > 0.0F)
            text += GameTexts.BriefingTimeLimit;
        return text;
    }
}
