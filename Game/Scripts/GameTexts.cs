// Every text of the game in one place: page identifiers, scene, object, tag,
// button and clip names, save-file names and markers, and what the game shows
// or prints. Most are fixed in length (the menu's layout, the save format and
// the content are made for them; GameTextTests checks every length). Where
// one constant serves several roles, the roles must stay the same text.
public static class GameTexts
{
    // ---------------------------------------------------------------------
    // Menu pages. The keeper holds the page to show; the menu draws all but
    // the three result stages.

    public const string PageSplash = "Splash";                 // the start picture, the keeper's first page
    public const string PageBriefing = "Briefing";             // a level's introduction
    public const string PageAllGold = "AllGold";               // the reward chime
    public const string PageRewardNotice = "RewardNotice";     // the reward notice
    public const string PageHowToPlay = "HowToPlay";           // how to play
    public const string PageCredits = "Credits";               // the credits
    public const string PageHelp1 = "Help1";                   // first help page
    public const string PageHelp2 = "Help2";                   // help page 2
    public const string PageHelp3 = "Help3";                   // help page 3
    public const string PageHelp4 = "Help4";                   // help page 4
    public const string PageHelp5 = "Help5";                   // help page 5
    public const string PageHelp6 = "Help6";                   // help page 6
    public const string PageLinks = "Links";                   // the link grid
    // The hub. Also the name of the menu scene: the keeper loads the
    // menu by this name, and StartLevel with it returns to the menu.
    public const string PageMainMenu = "MainMenu";
    public const string MenuSceneName = PageMainMenu;
    public const string PageOptions = "Options";               // the options and save slots
    // The reset confirmation; also the label of the reset buttons.
    public const string PageReset = "Reset";
    public const string PageCustomise = "Customise";           // the customisation hub
    public const string PageMoveShop = "MoveShop";             // the animation shop
    public const string PageMoveSlots = "MoveSlots";           // the animation slots
    public const string PageMoveAssign = "MoveAssign";         // a slot for the chosen animation
    public const string PageRiderShop = "RiderShop";           // the rider texture shop
    public const string PageBoardShop = "BoardShop";           // the board shop
    public const string PagePicture = "Picture";               // the picture page
    public const string PagePlay = "Play";                     // the play menu
    public const string PageLevelList = "LevelList";           // the level list
    public const string PagePause = "Pause";                   // the pause
    public const string PageRunFailed = "RunFailed";           // a failed run
    public const string PageRetryChoice = "RetryChoice";       // the retry choice
    public const string PageResults = "Results";               // the results
    public const string PageAfterRun = "AfterRun";             // after the results
    public const string PageMedalStage = "MedalWon";           // result stage: a medal
    public const string PageNewBestStage = "NewBestRun";       // result stage: a new best score
    public const string PageUnlockStage = "LevelOpened";       // result stage: the next level unlocked

    // ---------------------------------------------------------------------
    // Board states; each but Charge is also a rider clip. Trick is also the
    // set-up record's reward kind of a trick animation.

    public const string BoardIdle = "Stand";
    public const string BoardAir = "InAir";
    public const string BoardTrick = "Move";
    public const string BoardCrash = "Wipeout";
    public const string BoardLanded = "Land";
    public const string BoardCharge = "Squat";

    // The rider's other clips: steering with positive and negative tilt,
    // rising and falling fast in the air.
    public const string SteerClipPositive = "Heel";
    public const string SteerClipNegative = "Carve";
    public const string RiseClip = "Floating";
    public const string FallClip = "Plummeting";

    // The trick message: "120 Jump", "120 Backflip x2", "360 points!", "Crashed!".
    public const string CrashMessage = "Crashed!";
    public const string PointsSuffix = " points!";
    public const string TrickSeparator = " ";
    public const string MultiplierPrefix = " x";

    // Objects of a level the board knows by name: the loop trigger, the crash
    // triggers, an object whose touch is no ground, the surface with the
    // normal drag, where the board starts, and the two loop markers (the
    // lower one also gives the height below which the board starts again).
    public const string LoopTriggerName = "LoopTrigger";
    public const string CrashTriggerName = "Rock";
    public const string IgnoredObjectName = "Rail";
    public const string NormalSurfaceName = "Piste";
    public const string StartObjectName = "StartPoint";
    public const string UpperLoopMarker = "Upper";
    public const string LowerLoopMarker = "Lower";
    // The board's measuring step, by the name it is called by.
    public const string MeasureMethod = "Calibrate";

    // The word after the trick score while in the air; also the virtual
    // button that switches the free-flight controller.
    public const string InAirWord = "Jump";
    // The virtual button of the pause corner; also the free-flight
    // controller's forward button.
    public const string PauseButton = "Fire1";

    // ---------------------------------------------------------------------
    // Game state and run flow.

    public const string BriefingPlaceholder = "Get ready";
    public const string GateWordDefault = "SLOPE";
    public const string DuplicateKeeper = "Extra game state removed";
    // The tag of the object that carries the menu.
    public const string MenuTag = "MenuControl";

    // A failed run: "You needed a score 2000 but you got 1500. "
    public const string ScoreShortPrefix = "You needed a score ";
    public const string ScoreShortMiddle = " but you got ";
    public const string RunMessageEnd = ". ";
    // "You need 5 gates, you got 3. "
    public const string GateShortPrefix = "You need ";
    public const string GateShortSpace = " ";
    public const string GateShortMiddle = ", you got ";

    public const string GoldHint = "Gold medal at ";
    public const string SilverHint = "Silver medal at ";

    // Set-up records: reward kinds, the letter-gate noun and the defaults.
    public const string RewardRiderTexture = "Style";
    public const string RewardBoard = "Deck";
    public const string RewardTrick = BoardTrick;
    public const string LetterGateNoun = "letters";
    public const string GateLabelDefault = "Collect";
    public const string GateWordTextDefault = "SNOW";

    // The briefing: "Descent 3.\nEarn total 2000 points\nCollect 5 gates\n
    // Mind the time limit."
    public const string BriefingLevelPrefix = "Descent ";
    public const string BriefingLevelSuffix = ".\n";
    public const string BriefingScorePrefix = "Earn total ";
    public const string BriefingScoreSuffix = " points\n";
    public const string BriefingGateSpace = " ";
    public const string BriefingGateEnd = "\n";
    public const string BriefingTimeLimit = "Mind the time limit.";

    // The level's reward: "Win: Backflip Move".
    public const string RewardPrefix = "Win: ";
    public const string RewardSeparator = " ";

    // The level whose briefing is fixed.
    public const string TrainingLevelName = "Tutorial";
    public const string TrainingBriefing = "Tilt to steer, tap to jump, hold a corner to do a trick.";

    // ---------------------------------------------------------------------
    // Shop and previews: the objects that show the equipment, by name.

    public const string PreviewBoardObject = "PreviewDeck";
    public const string PreviewRiderObject = "Rider";
    // Also the menu camera's preview object.
    public const string PreviewAnimatedRider = "PreviewRider";

    // ---------------------------------------------------------------------
    // Heads-up display and screen fader.

    public const string TimerPlaceholder = "40.0";
    // After whole seconds on the timer: "12.0".
    public const string TimerWholeSuffix = ".0";
    public const string TimerWithoutSetup = "No set-up record.";
    public const string FaderTargetDefault = "Start";

    // ---------------------------------------------------------------------
    // Save files. The folder is appended to the data path less its last 4
    // characters ("Data"); the file names are appended to the folder.

    public const string SaveFolder = "savedata/";
    public const string SaveIndexFile = "saveindex.txt";
    public const string SaveSlotPrefix = "save-slot-";
    public const string SaveSlotSuffix = ".txt";
    public const string MarkerPoints = "[Points]";
    public const string MarkerUnlocked = "[Unlocked]";
    public const string MarkerBestScores = "[Scores]";
    public const string MarkerMedals = "[Medals]";
    public const string MarkerRiderTextures = "[Riders]";
    public const string MarkerBoards = "[Gliders]";
    public const string MarkerAnimations = "[Moves]";

    // Where saves go when the folder beside the data cannot be written: this
    // folder under $XDG_DATA_HOME (or ~/.local/share).
    public const string SaveProductFolder = "torvu-downhill";
    // An absolute folder that holds the save files instead (tests, CI).
    public const string SaveFolderVariable = "TORVU_SAVE_DIR";
    // Beside a file while it is written; renamed over it when complete.
    public const string TemporarySuffix = ".tmp";

    // ---------------------------------------------------------------------
    // Support scripts.

    public const string FlightToggleButton = InAirWord;
    public const string FlightForwardButton = PauseButton;
    public const string FlightBackwardButton = "Fire2";
    public const string FlightYawAxis = "Mouse X";
    public const string FlightPitchAxis = "Mouse Y";
    public const string FlightSpeedAxis = "Vertical";
    public const string FlightSuspended = "Free camera paused: hold Jump to drive it";
    public const string FlightDriving = "Free camera on; Jump stops.";
    public const string SceneryTag = "Cull";

    // ---------------------------------------------------------------------
    // Errors and warnings.

    public const string MenuTagMissing = "The menu object could not be found by its tag: ";
    public const string PreviewMissing = "A preview object is missing from the scene: ";
    public const string PreviewIncomplete = "A preview object has no part to show the equipment on: ";
    public const string SaveIndexUnreadable = "The save index does not name a slot; slot 0 is used: ";
    public const string SaveLineUnreadable = "A save slot line is not a number and is skipped: ";
    public const string SaveSectionTooLong = "A save slot section holds more values than the game keeps; the rest are skipped: ";
    public const string SaveMedalOutOfRange = "A save slot holds a medal outside 0 to 3; it is clamped: ";
    public const string SaveReadFailed = "The save slot could not be read: ";
    public const string SaveWriteFailed = "The save file could not be written: ";
    public const string SaveFolderUnusable = "No folder for the save files could be made: ";
    public const string AtLine = " line ";

    // ---------------------------------------------------------------------
    // The ride's world: pickups and gates, the heads-up display.

    // The object whose distance takes pickups and gates.
    public const string PlayerObject = "Boarder";
    // The frame-rate readout: "FPS: 59.9".
    public const string FpsPrefix = "FPS: ";
    public const string FpsFormat = "F1";
    // Before the points of the jump: "+120".
    public const string TrickScorePrefix = "+";
    // What the gates and score readouts show before the run.
    public const string ReadoutStart = "0";
    // The gates readout: "3 of 5".
    public const string GateSeparator = " of ";
}
