using System;
using TorvuEngine;

namespace TorvuTests
{
    // The keeper's run flow: start-up, the end of a run with its
    // requirements, medal, best score, unlock and points, the result stages,
    // level preparation, level start, pause and resume.
    public static class RunFlowTests
    {
        class RunEnd
        {
            public string name;
            // The level.
            public int levelIndex = 3;
            public float timeLimit = 60.0F;
            public int requiredScore;
            public int requiredGates;
            // The run.
            public int runState = GameStateKeeper.Running;
            public float remaining;
            public string boardState = GameTexts.BoardIdle;
            public bool noBoard;
            public int runScore;
            public int gates;
            public int bestBefore;
            public bool nextOpenBefore;
            // The outcome.
            public bool ends = true;
            public string page = GameTexts.PageResults;
            public int medal;
            public string hint = "";
            public string message = "";
            public bool newBest;
            public bool newUnlock;
        }

        static string ScoreShort(int required, int got)
        {
            return GameTexts.ScoreShortPrefix + required + GameTexts.ScoreShortMiddle + got + GameTexts.RunMessageEnd;
        }

        static string GatesShort(int required, int got)
        {
            return GameTexts.GateShortPrefix + required + GameTexts.GateShortSpace + "gates" + GameTexts.GateShortMiddle +
                   got + GameTexts.RunMessageEnd;
        }

        static readonly RunEnd[] s_RunEnds = {
            new RunEnd { name = "gold at its threshold", runScore = 10000, medal = 1, newBest = true, newUnlock = true },
            new RunEnd { name = "one point short of gold", runScore = 9999, medal = 2, hint = GameTexts.GoldHint + "10000",
                         newBest = true, newUnlock = true },
            new RunEnd { name = "silver at its threshold", runScore = 5000, medal = 2, hint = GameTexts.GoldHint + "10000",
                         newBest = true, newUnlock = true },
            new RunEnd { name = "one point short of silver", runScore = 4999, medal = 3,
                         hint = GameTexts.SilverHint + "5000", newBest = true, newUnlock = true },
            new RunEnd { name = "bronze at its threshold", runScore = 2000, medal = 3,
                         hint = GameTexts.SilverHint + "5000", newBest = true, newUnlock = true },
            new RunEnd { name = "below bronze", runScore = 1999, medal = 0, newBest = true, newUnlock = true },
            new RunEnd { name = "a zero score is no new best", runScore = 0, medal = 0, newUnlock = true },
            new RunEnd { name = "a tie with the best", runScore = 6000, bestBefore = 6000, medal = 2,
                         hint = GameTexts.GoldHint + "10000", newUnlock = true },
            new RunEnd { name = "next level already open", runScore = 6000, nextOpenBefore = true, medal = 2,
                         hint = GameTexts.GoldHint + "10000", newBest = true },
            new RunEnd { name = "the third last level opens the second last", levelIndex = 27, runScore = 100,
                         newBest = true, newUnlock = true },
            new RunEnd { name = "the second last level opens the last", levelIndex = 28, runScore = 100, newBest = true,
                         newUnlock = true },
            new RunEnd { name = "the last level opens nothing", levelIndex = 29, runScore = 100, newBest = true },
            new RunEnd { name = "score requirement met", requiredScore = 3000, runScore = 3000, medal = 3,
                         hint = GameTexts.SilverHint + "5000", newBest = true, newUnlock = true },
            new RunEnd { name = "score requirement failed", requiredScore = 3000, runScore = 2999,
                         page = GameTexts.PageRunFailed, message = ScoreShort(3000, 2999) },
            new RunEnd { name = "gate requirement met", requiredGates = 4, gates = 4, runScore = 10, newBest = true,
                         newUnlock = true },
            new RunEnd { name = "gate requirement failed", requiredGates = 4, gates = 3, runScore = 10,
                         page = GameTexts.PageRunFailed, message = GatesShort(4, 3) },
            new RunEnd { name = "both requirements failed", requiredScore = 50, requiredGates = 4, gates = 1,
                         runScore = 10, page = GameTexts.PageRunFailed, message = ScoreShort(50, 10) + GatesShort(4, 1) },
            new RunEnd { name = "time up in the air", boardState = GameTexts.BoardAir, runScore = 10, ends = false },
            new RunEnd { name = "time up during a trick", boardState = GameTexts.BoardTrick, runScore = 10, ends = false },
            new RunEnd { name = "time up after a crash", boardState = GameTexts.BoardCrash, runScore = 10, newBest = true,
                         newUnlock = true },
            new RunEnd { name = "time left", remaining = 0.01F, runScore = 10, ends = false },
            new RunEnd { name = "paused", runState = GameStateKeeper.NotRunning, runScore = 10, ends = false },
            new RunEnd { name = "already over", runState = GameStateKeeper.RunOver, runScore = 10, ends = false },
            new RunEnd { name = "no time limit", timeLimit = 0.0F, runScore = 10, ends = false },
            new RunEnd { name = "no board", noBoard = true, runScore = 10, newBest = true, newUnlock = true },
        };

        public static void RunEndTable()
        {
            foreach (RunEnd row in s_RunEnds)
            {
                GameStateKeeper keeper = Game.Keeper();
                keeper.levelIndex = row.levelIndex;
                keeper.bestScores[row.levelIndex] = row.bestBefore;
                keeper.medals[row.levelIndex] = 3;
                if (row.levelIndex + 1 < GameStateKeeper.LevelCount)
                    keeper.levelUnlocked[row.levelIndex + 1] = row.nextOpenBefore ? 1 : 0;
                LevelSetup setup = Game.Level(keeper, row.remaining, row.noBoard ? null : row.boardState);
                setup.gateNoun = "gates";
                setup.timeLimit = row.timeLimit;
                keeper.requiredScore = row.requiredScore;
                keeper.requiredGates = row.requiredGates;
                keeper.runState = row.runState;
                keeper.runScore = row.runScore;
                keeper.gatesPassed = row.gates;
                keeper.points = 100;
                keeper.medal = 7;
                keeper.runMessage = "earlier";
                keeper.medalHint = "earlier";
                keeper.newBest = true;
                keeper.newUnlock = true;
                Time.timeScale = 0.5F;

                keeper.Tick();

                string what = row.name;
                if (!row.ends)
                {
                    Check.AreEqual(row.runState, keeper.runState, what + ": the run state");
                    Check.AreEqual(100, keeper.points, what + ": the points");
                    Check.AreEqual(0.5F, Time.timeScale, what + ": the time scale");
                    Check.AreEqual("earlier", keeper.runMessage, what + ": the message");
                }
                else
                {
                    bool won = row.page == GameTexts.PageResults;
                    Check.AreEqual(GameStateKeeper.RunOver, keeper.runState, what + ": the run state");
                    Check.AreEqual(0.0F, keeper.stageTimer, what + ": the stage timer");
                    Check.AreEqual(row.page, keeper.page, what + ": the page");
                    Check.AreEqual(row.message, keeper.runMessage, what + ": the message");
                    Check.AreEqual(1.0F, Time.timeScale, what + ": the time scale");
                    Check.AreEqual(won ? 100 + row.runScore : 100, keeper.points, what + ": the points");
                    if (won)
                    {
                        Check.AreEqual(row.medal, keeper.medal, what + ": the medal");
                        Check.AreEqual(row.hint, keeper.medalHint, what + ": the medal hint");
                        Check.AreEqual(row.newBest, keeper.newBest, what + ": a new best");
                        Check.AreEqual(row.newBest ? row.runScore : row.bestBefore, keeper.bestScores[row.levelIndex],
                                       what + ": the best score");
                        Check.AreEqual(row.newBest ? row.medal : 3, keeper.medals[row.levelIndex],
                                       what + ": the level's medal");
                        Check.AreEqual(row.newUnlock, keeper.newUnlock, what + ": the next level unlocked");
                        if (row.levelIndex + 1 < GameStateKeeper.LevelCount)
                            Check.AreEqual(row.newUnlock || row.nextOpenBefore ? 1 : 0,
                                           keeper.levelUnlocked[row.levelIndex + 1], what + ": the next level");
                    }
                    else
                    {
                        Check.AreEqual(7, keeper.medal, what + ": the medal stays");
                        Check.AreEqual(row.bestBefore, keeper.bestScores[row.levelIndex], what + ": the best score");
                        Check.AreEqual(0, keeper.levelUnlocked[row.levelIndex + 1], what + ": the next level");
                    }
                }
                Check.Logged(what);
                Game.Clear();
            }
        }

        public static void StartUpOpensTheMenuAndKeepsTheKeeper()
        {
            GameObject menu = Game.Menu();
            GameObject state = new GameObject("GameState");
            GameStateKeeper keeper = (GameStateKeeper)state.AddComponent("GameStateKeeper");
            Check.LevelRequests("start-up", GameTexts.MenuSceneName);
            Check.AreEqual(1, Native.TakeKeptCount(), "objects kept across loads");
            Check.IsTrue(keeper.menuObject == menu, "the menu object is found by its tag");
            Check.AreEqual(Time.time, keeper.startTime, "the start time");
            Check.IsFalse(iPhoneSettings.verticalOrientation, "vertical orientation");
            Check.IsFalse(iPhoneSettings.screenCanDarken, "screen dimming");
            Check.AreEqual(GameTexts.PageSplash, keeper.page, "the first page");
            Check.AreEqual(GameTexts.BriefingPlaceholder, keeper.briefingText, "the briefing");
            Check.Logged("start-up");
        }

        public static void ASecondKeeperRemovesItself()
        {
            GameStateKeeper first = Game.Keeper();
            GameObject second = new GameObject("GameState");
            second.AddComponent("GameStateKeeper");
            Check.Logged("the second keeper", Check.Log(GameTexts.DuplicateKeeper));
            Check.LevelRequests("the second keeper");
            Check.AreEqual(0, Native.TakeKeptCount(), "objects kept across loads");
            Check.IsTrue(TorvuEngine.Object.IsAlive(first), "the first keeper stays");
        }

        public static void WithoutAMenuObjectTheStartUpGoesOn()
        {
            Native.RegisterTag(GameTexts.MenuTag);
            GameStateKeeper keeper = (GameStateKeeper)new GameObject("GameState").AddComponent("GameStateKeeper");
            Check.IsTrue(keeper.menuObject == null, "no menu object");
            Check.LevelRequests("start-up", GameTexts.MenuSceneName);
            keeper.runState = GameStateKeeper.Running;
            keeper.Tick();
            Check.AreEqual(-1, keeper.introFrames, "the frame ran");
            Check.Logged("start-up");
        }

        public static void TheMenuShowsWheneverNoRunIsGoing()
        {
            GameStateKeeper keeper = Game.Keeper();
            int[] states = { GameStateKeeper.Running, GameStateKeeper.NotRunning, GameStateKeeper.Running,
                             GameStateKeeper.RunOver };
            foreach (int state in states)
            {
                keeper.runState = state;
                keeper.Tick();
                Check.AreEqual(state != GameStateKeeper.Running, keeper.menuObject.active, "menu active in state " + state);
            }
        }

        public static void IntroFramesCountDownFromEveryLoad()
        {
            GameStateKeeper keeper = Game.Keeper();
            keeper.OnLevelLoaded();
            Check.AreEqual(GameStateKeeper.IntroFrames, keeper.introFrames, "after a load");
            for (int i = 0; i < 100; i++)
                keeper.Tick();
            Check.AreEqual(GameStateKeeper.IntroFrames - 100, keeper.introFrames, "it keeps falling below 0");
        }

        public static void PointsAndGatesCountOnlyWhileRunning()
        {
            GameStateKeeper keeper = Game.Keeper();
            int[] states = { GameStateKeeper.NotRunning, GameStateKeeper.Running, GameStateKeeper.RunOver };
            foreach (int state in states)
            {
                keeper.runState = state;
                keeper.runScore = 10;
                keeper.gatesPassed = 1;
                keeper.AddScore(5);
                keeper.AddGate(2);
                bool counts = state == GameStateKeeper.Running;
                Check.AreEqual(counts ? 15 : 10, keeper.runScore, "score in state " + state);
                Check.AreEqual(counts ? 3 : 1, keeper.gatesPassed, "gates in state " + state);
            }
        }

        public static void ResumeStartsTheRun()
        {
            GameStateKeeper keeper = Game.Keeper();
            Time.timeScale = 0.0F;
            AudioListener.volume = 0.0F;
            keeper.Resume();
            Check.AreEqual(GameStateKeeper.Running, keeper.runState, "the run state");
            Check.AreEqual(GameTexts.PagePause, keeper.page, "the page");
            Check.AreEqual(1.0F, Time.timeScale, "the time scale");
            Check.AreEqual(1.0F, AudioListener.volume, "the listener volume");
        }

        class Stages
        {
            public int medal;
            public bool newBest;
            public bool newUnlock;
            public string[] pages;
        }

        public static void ResultStagesSkipWhatWasNotEarned()
        {
            Stages[] rows = {
                new Stages { pages = new[] { GameTexts.PageAfterRun } },
                new Stages { medal = 3, pages = new[] { GameTexts.PageMedalStage, GameTexts.PageAfterRun } },
                new Stages { newBest = true, pages = new[] { GameTexts.PageNewBestStage, GameTexts.PageAfterRun } },
                new Stages { newUnlock = true, pages = new[] { GameTexts.PageUnlockStage, GameTexts.PageAfterRun } },
                new Stages { medal = 1, newBest = true, newUnlock = true,
                             pages = new[] { GameTexts.PageMedalStage, GameTexts.PageNewBestStage,
                                             GameTexts.PageUnlockStage, GameTexts.PageAfterRun } },
            };
            GameStateKeeper keeper = Game.Keeper();
            keeper.stageSound = null;
            foreach (Stages row in rows)
            {
                string what = "medal " + row.medal + ", best " + row.newBest + ", unlock " + row.newUnlock;
                keeper.page = GameTexts.PageResults;
                keeper.medal = row.medal;
                keeper.newBest = row.newBest;
                keeper.newUnlock = row.newUnlock;
                foreach (string expected in row.pages)
                {
                    keeper.stageTimer = 5.0F;
                    keeper.AdvanceResultStage();
                    Check.AreEqual(expected, keeper.page, what);
                    if (expected != GameTexts.PageAfterRun)
                        Check.AreEqual(0.0F, keeper.stageTimer, what + ": the stage timer");
                }
            }
            keeper.page = GameTexts.PagePause;
            keeper.AdvanceResultStage();
            Check.AreEqual(GameTexts.PageAfterRun, keeper.page, "from any other page");
        }

        class Briefing
        {
            public int score;
            public int gates;
            public float time;
            public string text;
        }

        public static void TheBriefingNamesTheRequirements()
        {
            string level = GameTexts.BriefingLevelPrefix + "4" + GameTexts.BriefingLevelSuffix;
            string score = GameTexts.BriefingScorePrefix + "2500" + GameTexts.BriefingScoreSuffix;
            string gates = GameTexts.GateLabelDefault + " 6 flags" + GameTexts.BriefingGateEnd;
            Briefing[] rows = {
                new Briefing { text = level },
                new Briefing { score = 2500, text = level + score },
                new Briefing { gates = 6, text = level + gates },
                new Briefing { time = 30.0F, text = level + GameTexts.BriefingTimeLimit },
                new Briefing { score = 2500, gates = 6, time = 30.0F,
                               text = level + score + gates + GameTexts.BriefingTimeLimit },
            };
            GameStateKeeper keeper = Game.Keeper();
            keeper.levelIndex = 3;
            LevelSetup setup = Game.Level(keeper, 10.0F, GameTexts.BoardIdle);
            foreach (Briefing row in rows)
            {
                setup.gateNoun = "flags";
                setup.requiredScore = row.score;
                setup.requiredGates = row.gates;
                setup.timeLimit = row.time;
                setup.Apply();
                Check.AreEqual(row.text, keeper.briefingText, "score " + row.score + ", gates " + row.gates);
                Check.AreEqual(row.score, keeper.requiredScore, "the score requirement");
                Check.AreEqual(row.gates, keeper.requiredGates, "the gate requirement");
            }
            Check.Logged("briefings");
        }

        public static void ALetterGateLevelSpellsItsWord()
        {
            GameStateKeeper keeper = Game.Keeper();
            LevelSetup setup = Game.Level(keeper, 10.0F, GameTexts.BoardIdle);
            setup.gateNoun = GameTexts.LetterGateNoun;
            setup.gateWordText = "BOARD";
            setup.requiredGates = 2;
            setup.Apply();
            Check.IsTrue(keeper.gateWordLevel, "a letter-gate level");
            Check.AreEqual("BOARD", keeper.gateWord, "the word");
            Check.AreEqual(5, keeper.requiredGates, "one gate per letter");
            Check.AreEqual(GameTexts.BriefingLevelPrefix + "1" + GameTexts.BriefingLevelSuffix + GameTexts.GateLabelDefault +
                               " 5 " + GameTexts.LetterGateNoun + GameTexts.BriefingGateEnd,
                           keeper.briefingText, "the briefing");
            setup.gateNoun = "gates";
            setup.Apply();
            Check.IsFalse(keeper.gateWordLevel, "an ordinary level");
        }

        class Reward
        {
            public string kind;
            public int index;
            public int rider;
            public int board;
            public string text;
            public int multiplierBase = 1;
            public string bonus = "";
        }

        public static void TheRewardSetsTheTextAndTheMultiplierBase()
        {
            Reward[] rows = {
                new Reward { kind = GameTexts.RewardTrick, index = 5, text = "Trick5", bonus = "Trick5" },
                new Reward { kind = GameTexts.RewardRiderTexture, index = 3, text = "Item3" },
                new Reward { kind = GameTexts.RewardRiderTexture, index = 3, rider = 3, text = "Item3", multiplierBase = 2 },
                new Reward { kind = GameTexts.RewardBoard, index = 4, rider = 4, text = "Item4" },
                new Reward { kind = GameTexts.RewardBoard, index = 4, board = 4, text = "Item4", multiplierBase = 2 },
                new Reward { kind = GameTexts.RewardBoard, index = 4, rider = GameStateKeeper.SpecialItem, text = "Item4",
                             multiplierBase = 2 },
                new Reward { kind = GameTexts.RewardTrick, index = 2, board = GameStateKeeper.SpecialItem, text = "Trick2",
                             bonus = "Trick2", multiplierBase = 2 },
            };
            GameStateKeeper keeper = Game.Keeper();
            LevelSetup setup = Game.Level(keeper, 10.0F, GameTexts.BoardIdle);
            foreach (Reward row in rows)
            {
                string what = row.kind + " " + row.index + " riding " + row.rider + "/" + row.board;
                keeper.riderTextureIndex = row.rider;
                keeper.boardIndex = row.board;
                setup.rewardKind = row.kind;
                setup.rewardIndex = row.index;
                setup.Apply();
                Check.AreEqual(GameTexts.RewardPrefix + row.text + GameTexts.RewardSeparator + row.kind, keeper.rewardText,
                               what + ": the reward text");
                Check.AreEqual(row.multiplierBase, keeper.multiplierBase, what + ": the multiplier base");
                Check.AreEqual(row.bonus, keeper.bonusTrickClip, what + ": the bonus trick");
            }
            Check.Logged("rewards");
        }

        // A scene without its preview objects reports each one missing, and
        // the run still gets this scene's requirements.
        public static void MissingPreviewsAreReportedAndTheSetUpCompletes()
        {
            GameStateKeeper keeper = Game.Keeper();
            keeper.requiredScore = 999;
            keeper.requiredGates = 9;
            Game.Timer(20.0F);
            Native.SetLoadedLevelName("Level0");
            GameObject record = new GameObject("Setup");
            ((LevelSetup)record.AddComponent("LevelSetup")).Apply();
            string[] missing = {
                Check.Error(GameTexts.PreviewMissing + GameTexts.PreviewBoardObject),
                Check.Error(GameTexts.PreviewMissing + GameTexts.PreviewAnimatedRider),
                Check.Error(GameTexts.PreviewMissing + GameTexts.PreviewRiderObject),
            };
            Check.Logged("a scene without previews", missing);
            Check.AreEqual(0, keeper.requiredScore, "the score requirement of this scene");
            Check.AreEqual(0, keeper.requiredGates, "the gate requirement of this scene");
            Check.IsTrue(keeper.runTimer != null, "the timer is found all the same");
            Check.AreEqual(GameStateKeeper.Equipped, keeper.animationStates[0], "the slots are applied");
        }

        public static void ASceneWithoutTheKeeperOpensTheStartUpScene()
        {
            Native.SetLoadedLevelName("Level3");
            ((LevelSetup)new GameObject("Setup").AddComponent("LevelSetup")).Apply();
            Check.LevelRequests("no keeper", "#0");
            Check.Logged("no keeper");
        }

        public static void PreparingALevelStopsTheRunAndShowsTheEquipment()
        {
            GameStateKeeper keeper = Game.Keeper();
            keeper.runState = GameStateKeeper.RunOver;
            keeper.runScore = 300;
            keeper.gatesPassed = 4;
            keeper.boardStates[5] = GameStateKeeper.Equipped;
            keeper.boardStates[0] = GameStateKeeper.Owned;
            keeper.boardIndex = 5;
            keeper.riderTextureIndex = 1;
            keeper.animationStates[7] = 20;
            keeper.animationStates[1] = GameStateKeeper.Owned;
            Time.timeScale = 0.0F;
            AudioListener.volume = 0.0F;
            Game.Previews(keeper);
            RunTimer timer = Game.Timer(20.0F);
            BoardController board = Game.Board(GameTexts.BoardIdle);
            LevelSetup setup = Game.Setup("Level0");
            Check.AreEqual(GameStateKeeper.NotRunning, keeper.runState, "the run state");
            Check.AreEqual(0, keeper.runScore, "the score");
            Check.AreEqual(0, keeper.gatesPassed, "the gates");
            Check.AreEqual(1.0F, Time.timeScale, "the time scale");
            Check.AreEqual(1.0F, AudioListener.volume, "the listener volume");
            Check.IsTrue(keeper.runTimer == timer, "the level's timer");
            Check.IsTrue(keeper.board == board, "the level's board");
            Check.AreEqual("", keeper.page, "the set-up record's page");
            Check.IsTrue(Game.Shown(GameTexts.PreviewBoardObject) == keeper.boardTextures[5], "the board shown");
            Check.IsTrue(Game.Shown(GameTexts.PreviewRiderObject) == keeper.riderTextures[1], "the rider shown");
            Check.AreEqual(5, keeper.stanceBoardIndex, "the stance board");
            Check.IsTrue(Game.RiderPlays("Stance5"), "the rider takes the board's stance");
            Check.AreEqual("Trick7", keeper.slotClipNames[1], "the slots follow the states");
            Check.Logged("a level");
            Check.IsTrue(setup != null, "the record");
        }

        public static void TheMenuSceneShowsTheReturnPageAndFadesIn()
        {
            GameStateKeeper keeper = Game.Keeper();
            keeper.returnPage = GameTexts.PageCustomise;
            Game.Previews(keeper);
            ScreenFader fader = (ScreenFader)new GameObject("Fader").AddComponent("ScreenFader");
            fader.FadeOut("Level2");
            Game.Setup(GameTexts.MenuSceneName);
            Check.AreEqual(GameTexts.PageCustomise, keeper.page, "the return page");
            Check.AreEqual(1.0F, fader.alpha, "the fader starts opaque");
            Check.AreEqual(-1, fader.direction, "and fades in");
            Check.IsFalse(keeper.allGold, "not every medal is gold");
            Check.Logged("the menu");
        }

        public static void EveryGoldMedalGivesTheSpecialItemsOnce()
        {
            GameStateKeeper keeper = Game.Keeper();
            keeper.medals = Game.Filled(GameStateKeeper.LevelCount, GameStateKeeper.Gold);
            keeper.riderTextureStates[4] = GameStateKeeper.Equipped;
            keeper.riderTextureStates[0] = GameStateKeeper.Owned;
            keeper.riderTextureIndex = 4;
            Game.Previews(keeper);
            Game.Setup(GameTexts.MenuSceneName);
            Check.AreEqual(GameTexts.PageAllGold, keeper.page, "the reward page");
            Check.IsTrue(keeper.allGold, "the flag");
            Check.AreEqual(GameStateKeeper.SpecialItem, keeper.riderTextureIndex, "the special rider texture is worn");
            Check.AreEqual(GameStateKeeper.SpecialItem, keeper.boardIndex, "the special board is ridden");
            Check.AreEqual(GameStateKeeper.Equipped, keeper.riderTextureStates[GameStateKeeper.SpecialItem], "its state");
            Check.AreEqual(GameStateKeeper.Owned, keeper.riderTextureStates[4], "the previous one is owned");
            Check.AreEqual(GameStateKeeper.Owned, keeper.boardStates[0], "so is the previous board");
            Check.AreEqual(GameStateKeeper.Owned, keeper.animationStates[GameStateKeeper.SpecialAnimation], "the animation");
            Check.IsTrue(Game.Shown(GameTexts.PreviewRiderObject) == keeper.riderTextures[GameStateKeeper.SpecialItem],
                         "the rider shows it");

            Game.Setup(GameTexts.MenuSceneName);
            Check.AreEqual(GameTexts.PageMainMenu, keeper.page, "the second time: the return page");
            Check.IsTrue(keeper.allGold, "the flag stays");
            Check.Logged("all gold");
        }

        public static void TheTrainingLevelHasItsOwnBriefing()
        {
            GameStateKeeper keeper = Game.Keeper();
            Game.Previews(keeper);
            Game.Setup(GameTexts.TrainingLevelName);
            Check.AreEqual(GameTexts.TrainingBriefing, keeper.briefingText, "the fixed briefing");
            Game.Setup("Level1");
            Check.AreEqual(GameTexts.BriefingLevelPrefix + "1" + GameTexts.BriefingLevelSuffix, keeper.briefingText,
                           "any other level");
        }

        public static void StartingALevelSavesAndLoadsIt()
        {
            string folder = Game.SaveFolder();
            try
            {
                GameStateKeeper keeper = Game.Keeper();
                SaveFile save = Game.Save(keeper);
                Native.SetLoadedLevelName("Level4");
                keeper.points = 4321;
                keeper.StartLevel("Level6");
                Check.LevelRequests("from a level", "Level6");
                Check.IsTrue(System.IO.File.ReadAllText(Game.SlotPath(folder, 0)).Contains("\n4321\n"), "the slot is written");
                Check.AreEqual(6, keeper.levelIndex, "the level started is the current one");

                // From the menu the fader loads it once the screen is dark.
                Native.SetLoadedLevelName(GameTexts.MenuSceneName);
                ScreenFader fader = (ScreenFader)new GameObject("Fader").AddComponent("ScreenFader");
                keeper.StartLevel("Level8");
                Check.LevelRequests("from the menu");
                Check.AreEqual("Level8", fader.targetLevel, "the fader's target");
                Check.AreEqual(1, fader.direction, "fading out");
                Check.IsTrue(save.WriteSlot(), "writing again");
                Check.Logged("starting levels");
            }
            finally
            {
                Game.RemoveSaveFolder(folder);
            }
        }

        // Quick start names the level; its results must go to that level.
        public static void TheLevelStartedBecomesTheCurrentLevel()
        {
            GameStateKeeper keeper = Game.Keeper();
            Native.SetLoadedLevelName("Level4");
            keeper.levelIndex = 7;
            keeper.StartLevel("Level0");
            Check.AreEqual(0, keeper.levelIndex, "quick start");
            keeper.StartLevel(GameTexts.MenuSceneName);
            Check.AreEqual(0, keeper.levelIndex, "the menu is no level");
            keeper.levelNames[3] = "Twice";
            keeper.levelNames[9] = "Twice";
            keeper.levelIndex = 9;
            keeper.StartLevel("Twice");
            Check.AreEqual(9, keeper.levelIndex, "a name listed twice keeps the current entry");
            Check.LevelRequests("starts", "Level0", GameTexts.MenuSceneName, "Twice");
            Check.Logged("starts");
        }

        // The keeper survives a load with everything it refers to: leaving a
        // level must not carry the level's board and timer into the next.
        public static void StartingALevelLetsGoOfTheLevelsBoardAndTimer()
        {
            GameStateKeeper keeper = Game.Keeper();
            Native.SetLoadedLevelName("Level4");
            keeper.board = (BoardController)new GameObject("Board").AddComponent("BoardController");
            keeper.runTimer = (RunTimer)new GameObject("Timer").AddComponent("RunTimer");
            keeper.StartLevel(GameTexts.MenuSceneName);
            Check.IsTrue(keeper.board == null, "the board is let go");
            Check.IsTrue(keeper.runTimer == null, "the run timer is let go");
            Check.LevelRequests("leaving", GameTexts.MenuSceneName);
            Check.Logged("leaving");
        }

        public static void TheFaderLoadsItsTargetOnceOpaque()
        {
            ScreenFader fader = (ScreenFader)new GameObject("Fader").AddComponent("ScreenFader");
            fader.FadeOut("Level5");
            Event before = Event.active;
            Event.active = new Event();
            Event.active.kind = EventType.Repaint;
            int events = 0;
            try
            {
                while (fader.direction == 1 && events < 100)
                {
                    fader.DrawFade();
                    events++;
                }
            }
            finally
            {
                Event.active = before;
            }
            Check.AreEqual(34, events, "repaints to opaque at speed 0.3");
            Check.LevelRequests("the fade", "Level5");
        }
    }
}
