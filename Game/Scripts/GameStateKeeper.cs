using System;
using TorvuEngine;

// The game's one persistent game state: a behaviour of the start-up scene
// that survives every scene load. It holds the menu's page, the run state
// that every ride script consults (0 no run going, 1 running, 2 run over),
// the counters and the result of the run, the player's progression that the
// save file stores, and the scripts of the loaded level. Each scene's
// LevelSetup configures it when the scene starts. The shop, equipment and
// preview operations are in GameStateKeeper.Shop.cs.
public partial class GameStateKeeper : MonoBehaviour
{
    // Sizes of the progression lists, as the save file's defaults make them.
    public const int LevelCount = 30;
    public const int ItemCount = 13;
    public const int AnimationCount = 16;
    // The rider texture and board that no purchase gives, and the animation
    // likewise: rewards for a gold medal on every level.
    public const int SpecialItem = 12;
    public const int SpecialAnimation = 15;

    // Item states: locked, owned, equipped (rider textures and boards) or in
    // the first trick slot (animations; the others are 20, 30 and 40).
    public const int Locked = 0;
    public const int Owned = 1;
    public const int Equipped = 10;

    public const int NotRunning = 0;
    public const int Running = 1;
    public const int RunOver = 2;

    // Medals: none, gold, silver, bronze.
    public const int NoMedal = 0;
    public const int Gold = 1;
    public const int Silver = 2;
    public const int Bronze = 3;

    // Frames in which a level's reward text is shown after it loads.
    public const int IntroFrames = 90;

    public string page = GameTexts.PageSplash;
    public AudioClip stageSound;
    public string briefingText = GameTexts.BriefingPlaceholder;
    public string runMessage = "";
    public string medalHint = "";
    public int[] levelUnlocked;
    public int[] riderTextureStates;
    public int[] boardStates;
    public int[] animationStates;
    public int[] bestScores;
    public int[] medals;
    public string returnPage = GameTexts.PageMainMenu;
    public Texture[] riderTextures;
    public Texture[] boardTextures;
    public string[] slotClipNames;
    public string[] itemNames;
    public string[] animationClipNames;
    public string[] levelNames;
    public string[] boardStanceClips;
    public int[] riderTexturePrices;
    public int[] boardPrices;
    public int[] animationPrices;
    public string rewardText = "";
    public string bonusTrickClip = "";
    public string gateWord = GameTexts.GateWordDefault;
    public RunTimer runTimer;
    public GameObject menuObject;
    public BoardController board;
    public int runState = NotRunning;
    public bool showFrameRate = true;
    public int levelIndex = 0;
    public int runScore = 0;
    public int gatesPassed = 0;
    public int requiredScore = 0;
    public int requiredGates = 0;
    public float stageTimer = 0.0F;
    public bool newUnlock = false;
    public int medal = NoMedal;
    public bool newBest = false;
    public int points = 0;
    public int boardIndex = 0;
    public int riderTextureIndex = 0;
    public int stanceBoardIndex = 0;
    public int saveSlot = 0;
    public int introFrames = 0;
    public int multiplierBase = 1;
    public bool gateWordLevel = false;
    public bool allGold = false;
    public float startTime = 0.0F;

    // The loaded scene's set-up record, found when the scene is prepared.
    private LevelSetup m_Setup;

    void Awake()
    {
        EnsureSingle();
    }

    void Update()
    {
        Tick();
    }

    void OnLevelWasLoaded(int level)
    {
        OnLevelLoaded();
    }

    // The first keeper stays; a second one (its scene loaded again) removes
    // its own game object. The first keeps itself across scene loads and
    // opens the menu.
    public void EnsureSingle()
    {
        if (FindObjectsOfType(typeof(GameStateKeeper)).Length > 1)
        {
            Debug.Print(GameTexts.DuplicateKeeper);
            Destroy(gameObject);
            return;
        }
        DontDestroyOnLoad(this);
        iPhoneSettings.verticalOrientation = false;
        iPhoneSettings.screenCanDarken = false;
        startTime = Time.time;
        menuObject = FindMenuObject();
        Application.LoadLevel(GameTexts.MenuSceneName);
    }

    // A scene without the menu's tag (or whose tag list lacks it) leaves the
    // menu object unset; the rest of the start-up still runs.
    private static GameObject FindMenuObject()
    {
        try
        {
            return GameObject.FindOneWithTag(GameTexts.MenuTag);
        }
        catch (TorvuException e)
        {
            Debug.PrintLevel2(GameTexts.MenuTagMissing + GameTexts.MenuTag + " (" + e.Message + ")");
            return null;
        }
    }

    public void OnLevelLoaded()
    {
        introFrames = IntroFrames;
    }

    // Every frame: the menu shows whenever no run is going, the result stage
    // clock runs after a run, and a run ends when its time is up and the
    // board is on the ground.
    public void Tick()
    {
        if (menuObject != null)
        {
            bool showMenu = runState != Running;
            if (menuObject.active != showMenu)
                menuObject.active = showMenu;
        }
        introFrames -= 1;
        if (runState == RunOver)
            stageTimer += Time.deltaTime;
        if (TimeIsUp())
            EndRun();
    }

    // A time limit of 0 means no limit, so its timer (which shows 0) ends
    // nothing. A scene without a board has nothing in the air to wait for.
    private bool TimeIsUp()
    {
        if (runTimer == null || runTimer.remaining != 0.0F || runState != Running)
            return false;
        LevelSetup setup = LoadedSetup();
        if (setup != null && !(setup.timeLimit > 0.0F))
            return false;
        if (board == null)
            return true;
        string state = board.state;
        return state != GameTexts.BoardAir && state != GameTexts.BoardTrick;
    }

    private LevelSetup LoadedSetup()
    {
        if (m_Setup == null)
            m_Setup = (LevelSetup)FirstObjectOfType(typeof(LevelSetup));
        return m_Setup;
    }

    // The end of a run: the requirements decide between the failed page and
    // the results; a successful run earns its points, a medal, maybe a new
    // best score and the next level.
    public void EndRun()
    {
        runState = RunOver;
        stageTimer = 0.0F;
        page = GameTexts.PageResults;
        runMessage = "";
        try
        {
            if (requiredScore > 0 && runScore < requiredScore)
            {
                page = GameTexts.PageRunFailed;
                runMessage += GameTexts.ScoreShortPrefix + GameNumber.Text(requiredScore) +
                              GameTexts.ScoreShortMiddle + GameNumber.Text(runScore) + GameTexts.RunMessageEnd;
            }
            LevelSetup setup = (LevelSetup)FirstObjectOfType(typeof(LevelSetup));
            if (requiredGates > 0 && gatesPassed < requiredGates)
            {
                page = GameTexts.PageRunFailed;
                string noun = setup != null ? setup.gateNoun : "";
                runMessage += GameTexts.GateShortPrefix + GameNumber.Text(requiredGates) + GameTexts.GateShortSpace +
                              noun + GameTexts.GateShortMiddle + GameNumber.Text(gatesPassed) +
                              GameTexts.RunMessageEnd;
            }
            if (page == GameTexts.PageResults)
                RecordSuccess(setup);
        }
        finally
        {
            // Whatever the outcome: the run may have ended in slow motion.
            Time.timeScale = 1.0F;
        }
    }

    private void RecordSuccess(LevelSetup setup)
    {
        points += runScore;
        runMessage = "";
        medalHint = "";

        int goldScore = setup != null ? setup.goldScore : LevelSetup.DefaultGoldScore;
        int silverScore = setup != null ? setup.silverScore : LevelSetup.DefaultSilverScore;
        int bronzeScore = setup != null ? setup.bronzeScore : LevelSetup.DefaultBronzeScore;
        if (runScore >= goldScore)
        {
            medal = Gold;
        }
        else if (runScore >= silverScore)
        {
            medal = Silver;
            medalHint = GameTexts.GoldHint + GameNumber.Text(goldScore);
        }
        else if (runScore >= bronzeScore)
        {
            medal = Bronze;
            medalHint = GameTexts.SilverHint + GameNumber.Text(silverScore);
        }
        else
        {
            medal = NoMedal;
        }

        // Only a better score counts: the medal list keeps the medal of the
        // best-scoring run.
        newBest = false;
        if (GameList.Get(bestScores, levelIndex) < runScore)
        {
            GameList.Set(bestScores, levelIndex, runScore);
            GameList.Set(medals, levelIndex, medal);
            newBest = true;
        }

        // Winning a level opens the next one, the last included.
        newUnlock = false;
        int next = levelIndex + 1;
        int levels = levelNames != null ? levelNames.Length : 0;
        if (next < levels && GameList.Get(levelUnlocked, next) == 0)
        {
            GameList.Set(levelUnlocked, next, 1);
            newUnlock = true;
        }
    }

    // The result stages after the results page: a medal, a new best score,
    // the next level unlocked, each skipped when not earned and otherwise
    // announced with the stage sound; then the page after the results.
    public void AdvanceResultStage()
    {
        if (page == GameTexts.PageResults)
            EnterStage(GameTexts.PageMedalStage, medal != NoMedal);
        else if (page == GameTexts.PageMedalStage)
            EnterStage(GameTexts.PageNewBestStage, newBest);
        else if (page == GameTexts.PageNewBestStage)
            EnterStage(GameTexts.PageUnlockStage, newUnlock);
        else
            page = GameTexts.PageAfterRun;
    }

    private void EnterStage(string stage, bool earned)
    {
        page = stage;
        stageTimer = 0.0F;
        if (!earned)
        {
            AdvanceResultStage();
            return;
        }
        AudioSource source = audio;
        if (source != null && stageSound != null)
            source.PlayOneShot(stageSound);
    }

    // Every scene start, from the scene's LevelSetup: no run, normal time and
    // sound, the menu's page, the level's scripts, the equipment shown.
    public void PrepareLevel()
    {
        runState = NotRunning;
        Time.timeScale = 1.0F;
        AudioListener.volume = 1.0F;
        m_Setup = (LevelSetup)FirstObjectOfType(typeof(LevelSetup));

        if (Application.loadedLevelName == GameTexts.MenuSceneName)
        {
            ScreenFader fader = (ScreenFader)FirstObjectOfType(typeof(ScreenFader));
            if (fader != null)
                fader.FadeIn();
            if (!allGold && AllMedalsGold())
            {
                allGold = true;
                page = GameTexts.PageAllGold;
                PutOnRiderTexture(SpecialItem);
                PutOnBoard(SpecialItem);
                GameList.Set(animationStates, SpecialAnimation, Owned);
            }
            else
            {
                page = returnPage;
            }
            SelectRiderAnimation();
        }

        runScore = 0;
        gatesPassed = 0;
        IsInLevel();
        runTimer = (RunTimer)FirstObjectOfType(typeof(RunTimer));
        board = (BoardController)FirstObjectOfType(typeof(BoardController));

        SelectBoard(boardIndex);
        SelectRiderTexture(riderTextureIndex);
        ApplyAnimationSlots();
    }

    // The training level has a fixed briefing.
    public void IsInLevel()
    {
        if (Application.loadedLevelName == GameTexts.TrainingLevelName)
            briefingText = GameTexts.TrainingBriefing;
    }

    // Saves, then loads the named scene: from the menu through a fade, from
    // anywhere else at once. A level of the level list becomes the current
    // level, whichever button started it.
    public void StartLevel(string name)
    {
        SelectLevel(name);
        SaveFile save = (SaveFile)FirstObjectOfType(typeof(SaveFile));
        if (save != null)
            save.WriteSlot();
        // The keeper outlives the load and so would everything it refers to:
        // the level's board and run timer must go with their scene.
        board = null;
        runTimer = null;
        if (Application.loadedLevelName == GameTexts.MenuSceneName)
        {
            ScreenFader fader = (ScreenFader)FirstObjectOfType(typeof(ScreenFader));
            if (fader != null)
            {
                fader.FadeOut(name);
                return;
            }
        }
        Application.LoadLevel(name);
    }

    // The current level stays when it has the name (a list may name a scene
    // twice); otherwise the first entry with the name becomes current.
    private void SelectLevel(string name)
    {
        if (levelNames == null)
            return;
        if (levelIndex >= 0 && levelIndex < levelNames.Length && levelNames[levelIndex] == name)
            return;
        int found = Array.IndexOf(levelNames, name);
        if (found >= 0)
            levelIndex = found;
    }

    public void Resume()
    {
        runState = Running;
        Time.timeScale = 1.0F;
        AudioListener.volume = 1.0F;
        page = GameTexts.PagePause;
    }

    // Points and gates count only while the run is going.
    public void AddScore(int amount)
    {
        if (runState == Running)
            runScore += amount;
    }

    public void AddGate(int amount)
    {
        if (runState == Running)
            gatesPassed += amount;
    }

    public bool AllMedalsGold()
    {
        if (medals == null)
            return false;
        foreach (int each in medals)
        {
            if (each != Gold)
                return false;
        }
        return true;
    }

    // ---------------------------------------------------------------------
    // Save hooks. Without a save file object only the selections are shown.

    private static SaveFile FindSaveFile()
    {
        return (SaveFile)FirstObjectOfType(typeof(SaveFile));
    }

    // Writes the current slot, makes `slot` current and reads it.
    public void SaveAndReload(int slot)
    {
        SaveFile save = FindSaveFile();
        if (save != null)
            save.WriteSlot();
        saveSlot = slot;
        if (save != null)
        {
            save.CreateIndex();
            save.ReadSlot();
        }
        SelectBoard(boardIndex);
        SelectRiderTexture(riderTextureIndex);
        ApplyAnimationSlots();
    }

    // The default progression in the current slot, written.
    public void ResetSave()
    {
        SaveFile save = FindSaveFile();
        if (save != null)
            save.CreateDefaults();
        riderTextureIndex = 0;
        boardIndex = 0;
        stanceBoardIndex = 0;
        SelectBoard(0);
        SelectRiderTexture(0);
        ApplyAnimationSlots();
    }

    // Everything unlocked; written with the next slot write.
    public void RebuildSave()
    {
        SaveFile save = FindSaveFile();
        if (save != null)
            save.ResetArrays();
    }
}
