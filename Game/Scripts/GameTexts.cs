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

    // ---------------------------------------------------------------------
    // The menu's texts: labels, titles, the help pages, the credits and the
    // link addresses. Their lengths are what the 480 x 320 layout is made for.

    // Next: P04, the corner of the help pages and credits, the browsers.
    public const string MenuNext = "Next";
    // Back from the options, the customisation pages and the slots.
    public const string MenuBackA = "Back";
    // Back from the browsers, the play menu, the list and the picture page.
    public const string MenuBackB = "Exit";
    // The browsers' previous item.
    public const string MenuPrevious = "Prev";
    // On from the failed run and the results.
    public const string MenuContinue = "More";
    // Back to the menu scene: pause, retry choice, after the results.
    public const string MenuMainMenu = "Main menu";
    // The same level again: retry choice, after the results.
    public const string MenuRetry = "Try again";
    // The customisation hub: from the hub and after the results.
    public const string MenuCustomise = "Change gear";
    // An owned animation or rider texture.
    public const string MenuUse = "Use it";
    // In place of a buy button.
    public const string MenuUnavailable = "Cannot";
    // Over a special item not yet won.
    public const string MenuLockedHeading = "Win every gold to unlock.";
    // The browsers: "Points now: 1200"
    public const string MenuPointsPrefix = "Points now: ";
    // The browsers: "Cost 300"
    public const string MenuPricePrefix = "Cost ";
    // Between the points total and the closing text.
    public const string MenuJoiner = ". ";
    // After an item name.
    public const string MenuNameSuffix = ".";
    // The run's score on the results.
    public const string MenuScorePrefix = "Score: ";
    // The skin's style of the invisible link buttons.
    public const string LinkStyleName = "Ghost";
    // The quick start's level, which shows how to play before its run.
    public const string LevelA = TrainingLevelName;
    // A level that shows how to play before its run.
    public const string LevelB = "First";
    public const string MenuUnknownPage = "The menu has no page named: ";
    public const string MenuNoPage = "(none)";
    public const string MenuLinkRefused = "The menu opens only http and https addresses; not opened: ";
    public const string HttpScheme = "http://";
    public const string HttpsScheme = "https://";
    // P04.
    public const string RewardNoticeText = "Gold on every descent! The secret rider style, deck and move are yours now. Go and show off.";
    public const string Help1Title = "How to play";
    public const string Help2Title = "Steer your ride";
    public const string Help3Title = "Jump high!";
    public const string Help4Title = "Moves and scoring";
    public const string Help5Title = "Gates, letters, goals";
    public const string Help6Title = "Medals and rewards.";
    // Opened from the last help page.
    public const string HelpLinkAddress = "https://downhill.torvu.example/help/rider/1";
    // Over the link grid.
    public const string LinksHeading = "Tap a picture to visit one of our friends...";
    // Before each suffix.
    public const string LinkPrefix = "https://downhill.torvu.example/friends/of/the/mountain/link?visit=";
    public const string LinkSuffix1 = "lift-huts";
    public const string LinkSuffix2 = "pine-camp";
    public const string LinkSuffix3 = "snow-news";
    public const string LinkSuffix4 = "wax-rooms";
    public const string LinkSuffix5 = "ice-caves";
    public const string LinkSuffix6 = "ridge-bar";
    public const string LinkSuffix7 = "gear-shed";
    public const string LinkSuffix8 = "slope-cam";
    public const string LinkSuffix9 = "fog-forum";
    public const string LinkSuffix10 = "peak-maps";
    public const string LinkSuffix11 = "melt-shop";
    public const string LinkSuffix12 = "sled-club";
    public const string MenuPlay = "Play";
    public const string MenuOptions = "Save data";
    public const string MenuQuickStart = "Quick run";
    public const string MenuLevelList = "All runs";
    public const string MenuHelp = "Riding guide";
    public const string OptionsPointsLabel = "Points you have ";
    public const string OptionsClosing = "Pick a save slot to play from";
    public const string SlotCurrent1 = "Slot 1 in use";
    public const string SlotChoose1 = "Use slot 1";
    public const string SlotCurrent2 = "Slot 2 in use";
    public const string SlotChoose2 = "Use slot 2";
    public const string SlotCurrent3 = "Slot 3 in use";
    public const string SlotChoose3 = "Use slot 3";
    public const string ResetQuestion = "Really erase this slot and start from scratch?";
    public const string ResetYes = "Yes";
    public const string ResetNo = "No";
    public const string CustomisePointsLabel = "You have saved ";
    public const string CustomiseClosing = "Spend them on riders, decks and trick moves.";
    public const string CustomiseRiders = "Riders";
    public const string CustomiseBoards = "Decks";
    public const string CustomiseMoves = "Moves";
    public const string MoveInSlot = "In use";
    public const string BoardEquip = "Ride it";
    public const string MoveLockedText = "A move for the best";
    public const string RiderLockedText = "A style for the best";
    public const string BoardLockedText = "A deck for the best";
    public const string MoveBuy = "Buy move";
    public const string RiderBuy = "Buy style";
    public const string BoardBuy = "Buy deck";
    public const string MoveNameSuffix = " !";
    public const string SlotsTitle = "The four trick slots";
    public const string SlotsChange = "Change";
    public const string SlotsPrompt = "Choose a slot to hold trick ";
    public const string ListDragHint = "Drag the list to see more runs...";
    public const string ListLevelLabel = "Descent ";
    public const string ListLockedLabel = "Locked # ";
    public const string BriefingStart = "Start";
    public const string HowToPlayOk = "OK";
    public const string PauseRestart = "Restart";
    public const string PauseResume = "Continue";
    public const string FailedTitle = "Failed";
    public const string MedalHintOpen = "(";
    public const string MedalHintClose = ")";
    public const string AfterRunNextLevel = "Next descent";

    // The help pages' bodies.
    public const string Help2Body =
        "Hold the device flat in both hands, screen up, like a tray. Tilt it gently to the left and your " +
        "rider leans left and carves to the left; tilt it to the right and the board turns right. The " +
        "further you tilt, the tighter the turn, so small movements are enough on the open slope. Keep " +
        "the device perfectly level to run straight down the fall line and pick up speed. The board " +
        "slows a little in every turn, and a lot when you turn hard, so plan your racing line and avoid " +
        "zig-zagging when the clock is short. Rocks and fir trees end a run in a wipeout: the rider gets " +
        "up again soon, but the lost seconds are gone. At the bottom of a slope the track loops back to " +
        "the top, so a long time limit means several laps. Pause at any moment by tapping the top corner " +
        "of the screen; from the pause you can resume, restart or quit.";
    public const string Help3Body =
        "Kickers are the ramps of hard snow along the track. Ride over one fast and the board leaves the " +
        "ground. Tap the screen hard just before the lip to crouch and spring: the jump goes up higher " +
        "and lasts long. While the rider is in the air the board steers less, so line up before you take " +
        "off. A jump gives points for the time spent off the ground; a counter over the rider shows them " +
        "as they grow and adds them to your score when the board lands cleanly. Land the board pointing " +
        "down the slope. A landing across the slope, or on top of a rock, is a wipeout and the points of " +
        "that jump are lost. Big kickers need more speed but they give longer flights.";
    public const string Help4Body =
        "While the board is in the air, touch one of the four corners of the screen to do a trick. Each " +
        "corner now plays the move in one of your four trick slots, and every move multiplies the points " +
        "of the jump. Hold the corner to keep the move going; let go in time to land it, or the rider " +
        "lands mid-move and wipes out. Different moves in one jump count for more than one move twice. " +
        "New moves are bought in the customisation shop with the points you have earned, and put into " +
        "the slots on the trick slots page: pick a slot and the move takes it, and the move that held " +
        "the slot returns to your collection. Some levels give a move as their reward. Points also come " +
        "from the coins along the track, which return after some time on the next lap.";
    public const string Help5Body =
        "Many levels ask for more than a score. Gate levels put flags on the track: ride between the two " +
        "poles of a gate to collect it, and the counter at the top of the screen shows how many you have " +
        "and how many are needed. Some gates only count once; others swing back up after a moment and " +
        "can be taken again on the next lap. Letter levels spell a word with their gates: take the " +
        "letters in turn to complete the word before the time runs out. A level is won when every goal " +
        "of its briefing is met when the clock stops; if a goal is missing the run fails and the menu " +
        "tells you what was short. The briefing before each run lists the goals, the time limit and the " +
        "reward, so read it before you press the start button and set off down the mountain.";
    public const string Help6Body =
        "Every won level gives a medal by its score: bronze, silver or gold. The level list shows your " +
        "best medal and best score for each descent, and winning a level unlocks the next one. The " +
        "points earned in every run add up and buy rider styles, decks and trick moves. Win gold on all " +
        "thirty descents to receive the secret style, deck and move. For news of the game, updates, " +
        "answers and more tips, tap the blue link just here, which opens our help pages in your own web " +
        "browser.";

    // The credits, one piece a line; the menu joins them in this order.
    public const string Credits01 = "Torvu Downhill\n";
    public const string Credits02 = "\n";
    public const string Credits03 = "Game design\n";
    public const string Credits04 = "Mara Lindqvist\n";
    public const string Credits05 = "Tomas Reyes\n";
    public const string Credits06 = "\n";
    public const string Credits07 = "Programming\n";
    public const string Credits08 = "Jonah Feld\n";
    public const string Credits09 = "Ines Okafor\n";
    public const string Credits10 = "Pavel Hruska\n";
    public const string Credits11 = "\n";
    public const string Credits12 = "Art and animation\n";
    public const string Credits13 = "Sofie Brandt\n";
    public const string Credits14 = "Kenji Mori\n";
    public const string Credits15 = "\n";
    public const string Credits16 = "Levels\n";
    public const string Credits17 = "Ada Nwosu\n";
    public const string Credits18 = "Lars Eklund\n";
    public const string Credits19 = "\n";
    public const string Credits20 = "Music and sound\n";
    public const string Credits21 = "Rosa Delgado\n";
    public const string Credits22 = "\n";
    public const string Credits23 = "Testing\n";
    public const string Credits24 = "The Friday night riders of the valley club\n";
    public const string Credits25 = "Our families, partners and friends\n";
    public const string Credits26 = "\n";
    public const string Credits27 = "Engine and tools\n";
    public const string Credits28 = "Torvu runtime team\n";
    public const string Credits29 = "\n";
    public const string Credits30 = "Special thanks\n";
    public const string Credits31 = "Everyone at the mountain huts who lent us their snow, their coffee and their patience\n";
    public const string Credits32 = "\n";
    public const string Credits33 = "Thank you so much for playing!\n";
    public const string Credits34 = "\n";
    public const string Credits35 = "See you again on the slope.\n";
    public const string Credits36 = "\n";
    public const string Credits37 = "\n";
    public const string Credits38 = "The End";
}
