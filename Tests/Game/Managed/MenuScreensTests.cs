using System;
using System.Reflection;
using TorvuEngine;

namespace TorvuTests
{
    // The menu driven as a player drives it: GUI events sent through its
    // OnGUI by the engine (a press and a release on a button), the pages and
    // the keeper's fields checked after.
    public static class MenuScreensTests
    {
        const int PointerDown = 0;
        const int PointerUp = 1;
        const int PointerMove = 2;
        const int Repaint = 7;

        static readonly Rect LeftButton1 = new Rect(30, 120, 220, 60);
        static readonly Rect LeftButton2 = new Rect(30, 180, 220, 60);
        static readonly Rect LeftButton3 = new Rect(30, 240, 220, 60);
        static readonly Rect RightButton1 = new Rect(290, 250, 180, 60);
        static readonly Rect RightButton2 = new Rect(290, 190, 180, 60);
        static readonly Rect RightButton3 = new Rect(290, 130, 180, 60);
        static readonly Rect RightButton4 = new Rect(290, 70, 180, 60);
        static readonly Rect TopRight = new Rect(385, 0, 95, 60);
        static readonly Rect Prev = new Rect(30, 250, 100, 60);
        static readonly Rect Action = new Rect(140, 250, 200, 60);
        static readonly Rect Next = new Rect(350, 250, 100, 60);
        static readonly Rect[] SlotButtons = { new Rect(120, 78, 100, 70), new Rect(250, 78, 100, 70),
                                               new Rect(120, 160, 100, 70), new Rect(250, 160, 100, 70) };

        // The keeper with its content and the preview objects, and the menu
        // object with its audio source, styles and medal pictures, started.
        static MenuScreens Menu(out GameStateKeeper keeper)
        {
            Native.SetScreenSize(480, 320);
            Native.SetTilt(0, 0, -1);
            Game.LinkStyleInSkin();
            keeper = Game.Keeper();
            Game.Previews(keeper);
            GameObject holder = new GameObject("MenuScreens");
            holder.AddComponent("AudioSource");
            MenuScreens menu = (MenuScreens)holder.AddComponent("MenuScreens");
            Check.AreEqual(1, Native.TakeKeptCount(), "the menu is kept across loads");
            menu.FillTables();
            menu.buttonStyle = new GUIStyle();
            menu.inactiveStyle = new GUIStyle();
            menu.panelStyle = new GUIStyle();
            menu.frameStyle = new GUIStyle();
            menu.textStyle = new GUIStyle();
            menu.titleStyle = new GUIStyle();
            menu.smallStyle = new GUIStyle();
            menu.bodyStyle = new GUIStyle();
            menu.medalIcons = Game.Textures(3);
            menu.medalBanners = Game.Textures(3);
            menu.chimeSound = Game.Beep();
            menu.resultSound = Game.Beep();
            menu.failSound = Game.Beep();
            return menu;
        }

        // A press and a release at the middle of the rectangle.
        static void Press(MenuScreens menu, Rect button)
        {
            float x = button.left + button.width / 2;
            float y = button.top + button.height / 2;
            Native.SendGUIEvent(menu, PointerDown, x, y);
            Native.SendGUIEvent(menu, PointerUp, x, y);
        }

        // A GUI pass that no control takes.
        static void Pass(MenuScreens menu)
        {
            Native.SendGUIEvent(menu, PointerMove, 1, 1);
        }

        delegate void Arrange(GameStateKeeper keeper, MenuScreens menu);

        class Row
        {
            public string from;
            public string what;
            public Rect button;
            public Arrange arrange;
            public string to;
            // The scenes asked for, in order (none when null).
            public string[] loads;
            public Arrange check;
            public string opened;
        }

        static Rect R(float x, float y, float width, float height)
        {
            return new Rect(x, y, width, height);
        }

        static Row[] TransitionRows()
        {
            return new Row[] {
                new Row { from = GameTexts.PageBriefing, what = "start in the tutorial", button = RightButton1,
                          arrange = (s, m) => Native.SetLoadedLevelName(GameTexts.LevelA),
                          to = GameTexts.PageHowToPlay },
                new Row { from = GameTexts.PageBriefing, what = "start in the second how-to level", button = RightButton1,
                          arrange = (s, m) => Native.SetLoadedLevelName(GameTexts.LevelB),
                          to = GameTexts.PageHowToPlay },
                new Row { from = GameTexts.PageBriefing, what = "start elsewhere", button = RightButton1,
                          arrange = (s, m) => {
                              Native.SetLoadedLevelName("Level3");
                              m.arrivalSoundPending = false;
                              m.medalSoundPending = false;
                          },
                          to = GameTexts.PagePause, check = (s, m) => {
                              Check.AreEqual(GameStateKeeper.Running, s.runState, "the run starts");
                              Check.IsTrue(m.arrivalSoundPending && m.medalSoundPending, "both sounds are due");
                          } },
                new Row { from = GameTexts.PageRewardNotice, what = "next", button = RightButton1,
                          to = GameTexts.PageMainMenu },
                new Row { from = GameTexts.PageHowToPlay, what = "OK", button = RightButton1,
                          arrange = (s, m) => {
                              m.arrivalSoundPending = false;
                              m.medalSoundPending = false;
                          },
                          to = GameTexts.PagePause, check = (s, m) => {
                              Check.AreEqual(GameStateKeeper.Running, s.runState, "the run starts");
                              Check.IsTrue(m.arrivalSoundPending && m.medalSoundPending, "both sounds are due");
                          } },
                new Row { from = GameTexts.PageCredits, what = "next", button = TopRight, to = GameTexts.PageLinks },
                new Row { from = GameTexts.PageHelp1, what = "next", button = TopRight, to = GameTexts.PageHelp2 },
                new Row { from = GameTexts.PageHelp2, what = "next", button = TopRight, to = GameTexts.PageHelp3 },
                new Row { from = GameTexts.PageHelp3, what = "next", button = TopRight, to = GameTexts.PageHelp4 },
                new Row { from = GameTexts.PageHelp4, what = "next", button = TopRight, to = GameTexts.PageHelp5 },
                new Row { from = GameTexts.PageHelp5, what = "next", button = TopRight, to = GameTexts.PageHelp6 },
                new Row { from = GameTexts.PageHelp6, what = "the help link", button = R(90, 255, 130, 30),
                          to = GameTexts.PageHelp6, opened = GameTexts.HelpLinkAddress },
                new Row { from = GameTexts.PageHelp6, what = "next", button = TopRight, to = GameTexts.PageLinks },
                new Row { from = GameTexts.PageLinks, what = "the first link", button = R(97, 44, 57, 57),
                          to = GameTexts.PageLinks, opened = GameTexts.LinkPrefix + GameTexts.LinkSuffix1 },
                new Row { from = GameTexts.PageLinks, what = "row 2, column 3", button = R(97 + 76 * 2, 44 + 88, 57, 57),
                          to = GameTexts.PageLinks, opened = GameTexts.LinkPrefix + GameTexts.LinkSuffix7 },
                new Row { from = GameTexts.PageLinks, what = "the last link", button = R(97 + 76 * 3, 44 + 88 * 2, 57, 57),
                          to = GameTexts.PageLinks, opened = GameTexts.LinkPrefix + GameTexts.LinkSuffix12 },
                new Row { from = GameTexts.PageLinks, what = "between two links", button = R(154, 44, 19, 57),
                          to = GameTexts.PageLinks },
                new Row { from = GameTexts.PageLinks, what = "next", button = TopRight, to = GameTexts.PageMainMenu },
                new Row { from = GameTexts.PageMainMenu, what = "credits", button = R(370, 10, 105, 33),
                          arrange = (s, m) => m.creditsScroll = -400, to = GameTexts.PageCredits,
                          check = (s, m) => Check.AreEqual(0.0F, m.creditsScroll, "the credits start again") },
                new Row { from = GameTexts.PageMainMenu, what = "play", button = LeftButton1, to = GameTexts.PagePlay },
                new Row { from = GameTexts.PageMainMenu, what = "customise", button = LeftButton2,
                          to = GameTexts.PageCustomise },
                new Row { from = GameTexts.PageMainMenu, what = "options", button = LeftButton3,
                          to = GameTexts.PageOptions },
                new Row { from = GameTexts.PageOptions, what = "back", button = TopRight, to = GameTexts.PageMainMenu },
                new Row { from = GameTexts.PageOptions, what = "another slot", button = LeftButton3,
                          to = GameTexts.PageOptions,
                          check = (s, m) => Check.AreEqual(2, s.saveSlot, "the third slot is current") },
                new Row { from = GameTexts.PageOptions, what = "reset slot 1", button = R(260, 120, 95, 60),
                          to = GameTexts.PageReset },
                new Row { from = GameTexts.PageOptions, what = "reset slot 2", button = R(260, 180, 95, 60),
                          arrange = (s, m) => s.saveSlot = 1, to = GameTexts.PageReset },
                new Row { from = GameTexts.PageOptions, what = "reset slot 3, held flat", button = R(260, 240, 95, 60),
                          arrange = (s, m) => s.saveSlot = 2, to = GameTexts.PageReset },
                new Row { from = GameTexts.PageOptions, what = "reset slot 3, held upright", button = R(260, 240, 95, 60),
                          arrange = (s, m) => {
                              s.saveSlot = 2;
                              Native.SetTilt(1.0F, 0, 0);
                          },
                          to = GameTexts.PageReset,
                          check = (s, m) => Check.AreEqual(100, s.points, "nothing is rebuilt before the question") },
                new Row { from = GameTexts.PageReset, what = "yes", button = R(260, 170, 95, 60),
                          arrange = (s, m) => s.boardIndex = 1, to = GameTexts.PageOptions,
                          check = (s, m) => Check.AreEqual(0, s.boardIndex, "the slot's selections are reset") },
                new Row { from = GameTexts.PageReset, what = "no", button = R(140, 170, 95, 60),
                          arrange = (s, m) => s.boardIndex = 1, to = GameTexts.PageOptions,
                          check = (s, m) => Check.AreEqual(1, s.boardIndex, "nothing changes") },
                new Row { from = GameTexts.PageCustomise, what = "back", button = TopRight,
                          to = GameTexts.PageMainMenu },
                new Row { from = GameTexts.PageCustomise, what = "riders", button = LeftButton1,
                          arrange = (s, m) => s.riderTextureIndex = 1, to = GameTexts.PageRiderShop,
                          check = (s, m) => Check.AreEqual(1, m.riderTextureCursor, "the cursor on the equipped one") },
                new Row { from = GameTexts.PageCustomise, what = "boards", button = LeftButton2,
                          arrange = (s, m) => s.boardIndex = 1, to = GameTexts.PageBoardShop,
                          check = (s, m) => Check.AreEqual(1, m.boardCursor, "the cursor on the equipped one") },
                new Row { from = GameTexts.PageCustomise, what = "animations", button = LeftButton3,
                          arrange = (s, m) => m.animationCursor = 5, to = GameTexts.PageMoveSlots,
                          check = (s, m) => {
                              Check.AreEqual(0, m.animationCursor, "the first animation");
                              Check.IsTrue(Game.RiderPlays(s.animationClipNames[0]), "previewed");
                          } },
                new Row { from = GameTexts.PageMoveShop, what = "use an owned animation", button = Action,
                          arrange = (s, m) => {
                              s.animationStates[6] = GameStateKeeper.Owned;
                              m.animationCursor = 6;
                          },
                          to = GameTexts.PageMoveAssign },
                new Row { from = GameTexts.PageMoveShop, what = "an animation in a slot", button = Action,
                          arrange = (s, m) => m.animationCursor = 1, to = GameTexts.PageMoveShop },
                new Row { from = GameTexts.PageMoveShop, what = "buy", button = Action,
                          arrange = (s, m) => {
                              s.points = 300;
                              m.animationCursor = 4;
                          },
                          to = GameTexts.PageMoveShop, check = (s, m) => {
                              Check.AreEqual(GameStateKeeper.Owned, s.animationStates[4], "bought");
                              Check.AreEqual(300 - 250, s.points, "paid");
                          } },
                new Row { from = GameTexts.PageMoveShop, what = "next", button = Next,
                          arrange = (s, m) => m.animationCursor = 7, to = GameTexts.PageMoveShop,
                          check = (s, m) => {
                              Check.AreEqual(8, m.animationCursor, "the cursor");
                              Check.IsTrue(Game.RiderPlays(s.animationClipNames[8]), "previewed");
                          } },
                new Row { from = GameTexts.PageMoveShop, what = "back", button = TopRight, to = GameTexts.PageMainMenu,
                          arrange = (s, m) => s.PreviewAnimation(9),
                          check = (s, m) => Check.IsTrue(Game.RiderPlays(s.boardStanceClips[0]),
                                                         "the rider stands again") },
                new Row { from = GameTexts.PageMoveSlots, what = "back", button = TopRight,
                          to = GameTexts.PageCustomise },
                new Row { from = GameTexts.PageMoveSlots, what = "change", button = R(140, 250, 200, 60),
                          to = GameTexts.PageMoveShop },
                new Row { from = GameTexts.PageMoveSlots, what = "a slot", button = SlotButtons[2],
                          to = GameTexts.PageMoveSlots,
                          check = (s, m) => Check.IsTrue(Game.RiderPlays(s.slotClipNames[2]), "the slot's clip plays") },
                new Row { from = GameTexts.PageMoveAssign, what = "back", button = TopRight,
                          to = GameTexts.PageMoveSlots },
                new Row { from = GameTexts.PageMoveAssign, what = "the fourth slot", button = SlotButtons[3],
                          arrange = (s, m) => {
                              s.animationStates[6] = GameStateKeeper.Owned;
                              m.animationCursor = 6;
                          },
                          to = GameTexts.PageMoveSlots, check = (s, m) => {
                              Check.AreEqual(40, s.animationStates[6], "in the fourth slot");
                              Check.AreEqual(GameStateKeeper.Owned, s.animationStates[3], "the slot's animation freed");
                              Check.AreEqual(s.animationClipNames[6], s.slotClipNames[3], "the slot's clip");
                          } },
                new Row { from = GameTexts.PageRiderShop, what = "use", button = Action,
                          arrange = (s, m) => m.riderTextureCursor = 1, to = GameTexts.PageCustomise,
                          check = (s, m) => Check.AreEqual(1, s.riderTextureIndex, "worn") },
                new Row { from = GameTexts.PageRiderShop, what = "buy", button = Action,
                          arrange = (s, m) => {
                              s.points = 300;
                              m.riderTextureCursor = 2;
                          },
                          to = GameTexts.PageRiderShop, check = (s, m) => {
                              Check.AreEqual(0, s.points, "paid, all of it");
                              Check.AreEqual(2, s.riderTextureIndex, "worn at once");
                          } },
                new Row { from = GameTexts.PageRiderShop, what = "previous", button = Prev,
                          arrange = (s, m) => m.riderTextureCursor = 3, to = GameTexts.PageRiderShop,
                          check = (s, m) => {
                              Check.AreEqual(2, m.riderTextureCursor, "the cursor");
                              Check.AreEqual(s.riderTextures[2], Game.Shown(GameTexts.PreviewRiderObject), "shown");
                          } },
                new Row { from = GameTexts.PageRiderShop, what = "back", button = TopRight,
                          arrange = (s, m) => s.SelectRiderTexture(5), to = GameTexts.PageCustomise,
                          check = (s, m) => Check.AreEqual(s.riderTextures[0], Game.Shown(GameTexts.PreviewRiderObject),
                                                           "the equipped one is shown again") },
                new Row { from = GameTexts.PageBoardShop, what = "ride an owned board", button = Action,
                          arrange = (s, m) => m.boardCursor = 1, to = GameTexts.PageCustomise,
                          check = (s, m) => Check.AreEqual(1, s.boardIndex, "ridden") },
                new Row { from = GameTexts.PageBoardShop, what = "next", button = Next,
                          arrange = (s, m) => m.boardCursor = 4, to = GameTexts.PageBoardShop,
                          check = (s, m) => {
                              Check.AreEqual(5, m.boardCursor, "the cursor");
                              Check.AreEqual(s.boardTextures[5], Game.Shown(GameTexts.PreviewBoardObject), "shown");
                          } },
                new Row { from = GameTexts.PageBoardShop, what = "back", button = TopRight,
                          arrange = (s, m) => s.SelectBoard(5), to = GameTexts.PageCustomise,
                          check = (s, m) => Check.AreEqual(s.boardTextures[0], Game.Shown(GameTexts.PreviewBoardObject),
                                                           "the equipped one is shown again") },
                new Row { from = GameTexts.PagePicture, what = "back", button = TopRight, to = GameTexts.PageMainMenu },
                new Row { from = GameTexts.PagePlay, what = "back", button = TopRight, to = GameTexts.PageMainMenu },
                new Row { from = GameTexts.PagePlay, what = "quick start", button = LeftButton1,
                          arrange = (s, m) => s.returnPage = GameTexts.PageLevelList, to = GameTexts.PagePlay,
                          loads = new string[] { GameTexts.LevelA },
                          check = (s, m) => Check.AreEqual(GameTexts.PageMainMenu, s.returnPage, "back to the hub") },
                new Row { from = GameTexts.PagePlay, what = "the level list", button = LeftButton2,
                          to = GameTexts.PageLevelList,
                          check = (s, m) => Check.AreEqual(GameTexts.PageLevelList, s.returnPage, "back to the list") },
                new Row { from = GameTexts.PagePlay, what = "help", button = LeftButton3, to = GameTexts.PageHelp1 },
                new Row { from = GameTexts.PageLevelList, what = "back", button = TopRight,
                          to = GameTexts.PageMainMenu },
                new Row { from = GameTexts.PageLevelList, what = "an unlocked level", button = R(47, 100 - 22, 200, 60),
                          arrange = (s, m) => s.levelUnlocked[1] = 1, to = GameTexts.PageLevelList,
                          loads = new string[] { "Level1" },
                          check = (s, m) => Check.AreEqual(1, s.levelIndex, "the level index") },
                new Row { from = GameTexts.PageLevelList, what = "a locked level", button = R(47, 100 - 22, 200, 60),
                          to = GameTexts.PageLevelList,
                          check = (s, m) => Check.AreEqual(0, s.levelIndex, "the level index stays") },
                new Row { from = GameTexts.PagePause, what = "menu", button = RightButton1, to = GameTexts.PagePause,
                          loads = new string[] { GameTexts.MenuSceneName } },
                new Row { from = GameTexts.PagePause, what = "restart", button = RightButton2, to = GameTexts.PagePause,
                          loads = new string[] { "Level0" } },
                new Row { from = GameTexts.PagePause, what = "resume", button = RightButton3, to = GameTexts.PagePause,
                          arrange = (s, m) => {
                              Time.timeScale = 0.0F;
                              AudioListener.volume = 0.0F;
                          },
                          check = (s, m) => {
                              Check.AreEqual(GameStateKeeper.Running, s.runState, "running");
                              Check.AreEqual(1.0F, Time.timeScale, "time runs");
                              Check.AreEqual(1.0F, AudioListener.volume, "sound plays");
                          } },
                new Row { from = GameTexts.PageRunFailed, what = "continue", button = RightButton1,
                          to = GameTexts.PageRetryChoice },
                new Row { from = GameTexts.PageRetryChoice, what = "menu", button = RightButton1,
                          to = GameTexts.PageRetryChoice, loads = new string[] { GameTexts.MenuSceneName } },
                new Row { from = GameTexts.PageRetryChoice, what = "retry", button = RightButton2,
                          to = GameTexts.PageRetryChoice, loads = new string[] { "Level0" } },
                new Row { from = GameTexts.PageResults, what = "continue before 3 s", button = RightButton1,
                          arrange = (s, m) => s.stageTimer = 2.9F, to = GameTexts.PageResults },
                new Row { from = GameTexts.PageResults, what = "continue after 3 s", button = RightButton1,
                          arrange = (s, m) => s.stageTimer = 3.0F, to = GameTexts.PageAfterRun },
                new Row { from = GameTexts.PageAfterRun, what = "menu", button = RightButton1,
                          to = GameTexts.PageAfterRun, loads = new string[] { GameTexts.MenuSceneName } },
                new Row { from = GameTexts.PageAfterRun, what = "customise", button = RightButton2,
                          to = GameTexts.PageAfterRun, loads = new string[] { GameTexts.MenuSceneName },
                          check = (s, m) => Check.AreEqual(GameTexts.PageCustomise, s.returnPage, "the return page") },
                new Row { from = GameTexts.PageAfterRun, what = "retry", button = RightButton3,
                          to = GameTexts.PageAfterRun, loads = new string[] { "Level0" } },
                new Row { from = GameTexts.PageAfterRun, what = "the next level, unlocked", button = RightButton4,
                          arrange = (s, m) => s.levelUnlocked[1] = 1, to = GameTexts.PageAfterRun,
                          loads = new string[] { "Level1" },
                          check = (s, m) => Check.AreEqual(1, s.levelIndex, "the level index") },
                new Row { from = GameTexts.PageAfterRun, what = "the next level, locked", button = RightButton4,
                          to = GameTexts.PageAfterRun,
                          check = (s, m) => Check.AreEqual(0, s.levelIndex, "the level index stays") },
                new Row { from = GameTexts.PageAfterRun, what = "the last level", button = RightButton4,
                          arrange = (s, m) => {
                              s.levelIndex = s.levelNames.Length - 1;
                              s.levelUnlocked = Game.Filled(GameStateKeeper.LevelCount, 1);
                          },
                          to = GameTexts.PageAfterRun,
                          check = (s, m) => Check.AreEqual(s.levelNames.Length - 1, s.levelIndex, "no level after it") },
            };
        }

        // Every row of the page machine: the page reached, the scenes asked
        // for, the links opened and the keeper's fields.
        public static void EveryTransition()
        {
            foreach (Row row in TransitionRows())
            {
                string what = row.from + ", " + row.what;
                GameStateKeeper keeper;
                MenuScreens menu = Menu(out keeper);
                Native.SetLoadedLevelName("Level0");
                keeper.page = row.from;
                if (row.arrange != null)
                    row.arrange(keeper, menu);
                Press(menu, row.button);
                Check.AreEqual(row.to, keeper.page, what + ": the page");
                Check.LevelRequests(what, row.loads != null ? row.loads : new string[0]);
                Check.AreEqual(row.opened != null ? row.opened + "\n" : "", Native.TakeOpenedURLs(), what + ": opened");
                if (row.check != null)
                    row.check(keeper, menu);
                Check.Logged(what);
                Native.SetTilt(0, 0, -1);
                Time.timeScale = 1.0F;
                AudioListener.volume = 1.0F;
                Game.Clear();
            }
        }
        // Every page draws in a repaint with the scene's pictures and styles
        // set, on every row of the level list and in every browser state,
        // without a report.
        public static void EveryPageRepaints()
        {
            GameStateKeeper keeper;
            MenuScreens menu = Menu(out keeper);
            Texture[] pictures = Game.Textures(11);
            menu.logoTexture = pictures[0];
            menu.creditsButtonTexture = pictures[1];
            menu.cornerBadgeTexture = pictures[2];
            menu.linksTexture = pictures[3];
            menu.controlsTexture = pictures[4];
            menu.warningTexture = pictures[5];
            menu.lockTexture = pictures[6];
            menu.shopBackground = pictures[7];
            menu.resultBadgeTexture = pictures[8];
            menu.newBestTexture = pictures[9];
            menu.levelUnlockTexture = pictures[10];
            keeper.medals[0] = 2;
            keeper.levelUnlocked[2] = 1;
            keeper.medal = 3;
            keeper.medalHint = GameTexts.SilverHint + "2000";
            keeper.newBest = true;
            keeper.newUnlock = true;
            keeper.stageTimer = 5.0F;
            string[] pages = {
                GameTexts.PageSplash, GameTexts.PageBriefing, GameTexts.PageRewardNotice, GameTexts.PageHowToPlay,
                GameTexts.PageCredits, GameTexts.PageHelp1, GameTexts.PageHelp2, GameTexts.PageHelp3,
                GameTexts.PageHelp4, GameTexts.PageHelp5, GameTexts.PageHelp6, GameTexts.PageLinks,
                GameTexts.PageMainMenu, GameTexts.PageOptions, GameTexts.PageReset, GameTexts.PageCustomise,
                GameTexts.PageMoveShop, GameTexts.PageMoveSlots, GameTexts.PageMoveAssign, GameTexts.PageRiderShop,
                GameTexts.PageBoardShop, GameTexts.PagePicture, GameTexts.PagePlay, GameTexts.PageLevelList,
                GameTexts.PagePause, GameTexts.PageRunFailed, GameTexts.PageRetryChoice, GameTexts.PageResults,
                GameTexts.PageAfterRun,
            };
            foreach (string page in pages)
            {
                for (int cursor = 0; cursor < GameStateKeeper.AnimationCount; cursor++)
                {
                    menu.animationCursor = cursor;
                    menu.riderTextureCursor = cursor % GameStateKeeper.ItemCount;
                    menu.boardCursor = cursor % GameStateKeeper.ItemCount;
                    keeper.page = page;
                    Native.SendGUIEvent(menu, Repaint, 1, 1);
                    Check.AreEqual(page, keeper.page, page + ": a repaint changes no page");
                    Check.Logged(page + " at " + cursor);
                }
            }
            for (float scroll = 0; scroll >= -1530; scroll -= 45)
            {
                keeper.page = GameTexts.PageLevelList;
                menu.listScroll = scroll;
                menu.listVelocity = 0;
                Native.SendGUIEvent(menu, Repaint, 1, 1);
                Check.Logged("the list at " + scroll);
            }
            Game.Clear();
        }

        // The menu with every picture set, as the start-up scene has it.
        static MenuScreens PicturedMenu(out GameStateKeeper keeper)
        {
            MenuScreens menu = Menu(out keeper);
            Texture[] pictures = Game.Textures(11);
            menu.logoTexture = pictures[0];
            menu.creditsButtonTexture = pictures[1];
            menu.cornerBadgeTexture = pictures[2];
            menu.linksTexture = pictures[3];
            menu.controlsTexture = pictures[4];
            menu.warningTexture = pictures[5];
            menu.lockTexture = pictures[6];
            menu.shopBackground = pictures[7];
            menu.resultBadgeTexture = pictures[8];
            menu.newBestTexture = pictures[9];
            menu.levelUnlockTexture = pictures[10];
            return menu;
        }

        // The managed bytes a frame's GUI events (two input events and a
        // repaint, each a GUI pass of the engine) allocate on the page,
        // averaged over 50 frames after 5 that make the page's texts.
        static long BytesPerFrame(MenuScreens menu, GameStateKeeper keeper, string page)
        {
            keeper.page = page;
            for (int i = 0; i < 5; i++)
                Frame(menu, 2);
            long before = GC.GetAllocatedBytesForCurrentThread();
            for (int i = 0; i < 50; i++)
                Frame(menu, 2);
            return (GC.GetAllocatedBytesForCurrentThread() - before) / 50;
        }

        // A page that stands allocates nothing in its GUI passes: its texts
        // are made when what they show changes, not in every pass, and the
        // engine hands every pass the same event object. Each page
        // in each of its states (the shop's items for sale, owned, locked; a
        // list with scores, medals and locks, moving), with the points, the
        // scores and the names it shows changing in between.
        public static void AStandingPageAllocatesNothing()
        {
            GameStateKeeper keeper;
            MenuScreens menu = PicturedMenu(out keeper);
            keeper.medals[0] = 2;
            keeper.bestScores[0] = 1234;
            keeper.levelUnlocked[2] = 1;
            keeper.bestScores[2] = 77;
            keeper.medal = 3;
            keeper.medalHint = GameTexts.SilverHint + "2000";
            keeper.newBest = true;
            keeper.newUnlock = true;
            keeper.stageTimer = 5.0F;
            keeper.runScore = 4321;
            keeper.points = 350;
            string[] pages = {
                GameTexts.PageSplash, GameTexts.PageBriefing, GameTexts.PageRewardNotice, GameTexts.PageHowToPlay,
                GameTexts.PageCredits, GameTexts.PageHelp1, GameTexts.PageHelp2, GameTexts.PageHelp6,
                GameTexts.PageLinks, GameTexts.PageMainMenu, GameTexts.PageOptions, GameTexts.PageReset,
                GameTexts.PageCustomise, GameTexts.PageMoveShop, GameTexts.PageMoveSlots, GameTexts.PageMoveAssign,
                GameTexts.PageRiderShop, GameTexts.PageBoardShop, GameTexts.PagePicture, GameTexts.PagePlay,
                GameTexts.PageLevelList, GameTexts.PagePause, GameTexts.PageRunFailed, GameTexts.PageRetryChoice,
                GameTexts.PageResults, GameTexts.PageAfterRun,
            };
            // Items for sale, too dear, owned and locked, in each browser.
            int[] cursors = { 3, 6, 1, 12, 15 };
            string report = "";
            // A page that draws nothing: the engine's own part of a pass.
            long empty = BytesPerFrame(menu, keeper, GameTexts.PageMedalStage);
            if (empty != 0)
                report += " no page: " + empty + ";";
            foreach (string page in pages)
            {
                foreach (int cursor in cursors)
                {
                    menu.animationCursor = cursor;
                    menu.riderTextureCursor = cursor % GameStateKeeper.ItemCount;
                    menu.boardCursor = cursor % GameStateKeeper.ItemCount;
                    keeper.points += 10;
                    keeper.runScore += 10;
                    keeper.bestScores[0] += 10;
                    menu.listScroll = -40;
                    menu.listVelocity = -1;
                    long bytes = BytesPerFrame(menu, keeper, page);
                    if (bytes != 0)
                        report += " " + page + " at " + cursor + ": " + bytes + ";";
                }
            }
            Check.AreEqual("", report, "bytes allocated per frame");
            Check.Logged("standing pages");
            Game.Clear();
        }

        // A page the menu does not know draws nothing and is reported once,
        // by name; the keeper's result stages draw nothing without a word.
        public static void AMistypedPageIsReportedOnce()
        {
            GameStateKeeper keeper;
            MenuScreens menu = Menu(out keeper);
            foreach (string stage in new string[] { GameTexts.PageMedalStage, GameTexts.PageNewBestStage,
                                                    GameTexts.PageUnlockStage })
            {
                keeper.page = stage;
                Pass(menu);
                Press(menu, RightButton1);
                Check.Logged(stage);
            }
            keeper.page = "Mainmenu";
            for (int i = 0; i < 4; i++)
                Press(menu, LeftButton1);
            Check.AreEqual("Mainmenu", keeper.page, "nothing pressed");
            Check.Logged("a mistyped page", Check.Error(GameTexts.MenuUnknownPage + "Mainmenu"));
            keeper.page = null;
            Pass(menu);
            Pass(menu);
            Check.Logged("no page", Check.Error(GameTexts.MenuUnknownPage + GameTexts.MenuNoPage));
            Game.Clear();
        }

        // A keeper that is gone is looked for again: the menu follows the
        // new one instead of drawing from a dead reference.
        public static void AKeeperThatIsGoneIsFoundAgain()
        {
            GameStateKeeper first;
            MenuScreens menu = Menu(out first);
            TorvuEngine.Object.DestroyImmediate(first.gameObject);
            Check.IsTrue(menu.keeper == null, "the old keeper is dead");
            Pass(menu);
            Check.Logged("no keeper: nothing drawn");

            GameObject state = new GameObject("GameState2");
            GameStateKeeper second = (GameStateKeeper)state.AddComponent("GameStateKeeper");
            Native.TakeLevelRequests();
            Native.TakeKeptCount();
            second.page = GameTexts.PageMainMenu;
            Press(menu, LeftButton1);
            Check.IsTrue(menu.keeper == second, "the new keeper");
            Check.AreEqual(GameTexts.PagePlay, second.page, "the button acts on it");

            second.page = GameTexts.PageCredits;
            menu.creditsScroll = 0;
            TorvuEngine.Object.DestroyImmediate(menu.keeper.gameObject);
            Native.AdvanceTime(0.5F);
            menu.Slide();
            Check.AreEqual(0.0F, menu.creditsScroll, "no keeper, no scrolling");
            Check.Logged("the keeper gone again");
            Game.Clear();
        }

        // The list follows no finger here: it coasts with its velocity, which
        // loses a 25th in every frame, and stops at 0 and at -1530.
        public static void TheLevelListCoastsAndStopsAtItsEnds()
        {
            GameStateKeeper keeper;
            MenuScreens menu = Menu(out keeper);
            keeper.page = GameTexts.PageLevelList;

            menu.listScroll = 0;
            menu.listVelocity = 10;
            Pass(menu);
            Check.AreEqual(0.0F, menu.listScroll, "held at the top");
            Check.AreEqual(Decayed(10.0F), menu.listVelocity, "the velocity is kept, less a 25th");

            menu.listVelocity = -50;
            Pass(menu);
            Check.AreEqual(-48.0F, menu.listVelocity, "a 25th less");
            Check.AreEqual(-48.0F, menu.listScroll, "moved by it");
            Pass(menu);
            float velocity = Decayed(-48.0F);
            Check.IsTrue(Math.Abs(velocity - (-46.08F)) < 1e-4F, "a 25th less again");
            Check.AreEqual(velocity, menu.listVelocity, "again");
            Check.AreEqual(-48.0F + velocity, menu.listScroll, "moved again");

            // Ever more slowly, never to a stop, until an end holds it.
            menu.listScroll = -700;
            menu.listVelocity = -1;
            for (int i = 0; i < 400; i++)
                Pass(menu);
            Check.IsTrue(menu.listVelocity < 0 && menu.listVelocity > -0.0001F, "creeping");
            Check.IsTrue(menu.listScroll < -723.9F && menu.listScroll > -724.01F, "about 24 units further");

            menu.listScroll = -1500;
            menu.listVelocity = -400;
            Pass(menu);
            Check.AreEqual(-1530.0F, menu.listScroll, "held at the bottom");
            Check.AreEqual(-384.0F, menu.listVelocity, "the velocity is kept");
            for (int i = 0; i < 20; i++)
                Pass(menu);
            Check.AreEqual(-1530.0F, menu.listScroll, "still at the bottom");

            // At the bottom the last row's button covers 228 to 288.
            keeper.levelUnlocked[29] = 1;
            menu.listVelocity = 0;
            Press(menu, R(47, 230, 200, 10));
            Check.LevelRequests("the last row", "Level29");
            Check.AreEqual(29, keeper.levelIndex, "the last level");
            Check.Logged("the list");
            Game.Clear();
        }

        // The GUI events of one frame: input events and then the frame's one
        // repaint.
        static void Frame(MenuScreens menu, int inputEvents)
        {
            for (int i = 0; i < inputEvents; i++)
                Native.SendGUIEvent(menu, PointerMove, 1 + i, 1);
            Native.SendGUIEvent(menu, Repaint, 1, 1);
        }

        // The list steps in every GUI pass, input events and repaints alike:
        // a frame of n input events and its repaint moves it n + 1 times.
        public static void TheLevelListStepsInEveryGUIPass()
        {
            GameStateKeeper keeper;
            MenuScreens menu = Menu(out keeper);
            keeper.page = GameTexts.PageLevelList;
            int[] eventsPerFrame = { 0, 1, 6 };
            foreach (int events in eventsPerFrame)
            {
                menu.listScroll = -600;
                menu.listVelocity = -20;
                for (int frame = 0; frame < 3; frame++)
                    Frame(menu, events);
                float velocity = -20;
                float scroll = -600;
                for (int pass = 0; pass < 3 * (events + 1); pass++)
                {
                    velocity = Decayed(velocity);
                    scroll += velocity;
                }
                string what = events + " input events a frame";
                Check.IsTrue(Math.Abs(scroll - menu.listScroll) < 1e-3F, what + ": a step in each pass");
                Check.AreEqual(velocity, menu.listVelocity, what + ": a decay in each pass");
            }
            Game.Clear();
        }

        // A finger's touch record, as the engine fills it.
        static iPhoneTouch Finger(iPhoneTouchPhase phase, float dy)
        {
            object touch = new iPhoneTouch();
            BindingFlags field = BindingFlags.NonPublic | BindingFlags.Instance;
            typeof(iPhoneTouch).GetField("m_Phase", field).SetValue(touch, (int)phase);
            typeof(iPhoneTouch).GetField("m_PositionDelta", field).SetValue(touch, new Vector2(3, dy));
            return (iPhoneTouch)touch;
        }

        // Moving fingers drag the list by a quarter of their movement (up on
        // the screen moves it up); fingers that do not move leave it coasting.
        public static void FingersDragTheList()
        {
            GameStateKeeper keeper;
            MenuScreens menu = Menu(out keeper);
            menu.listScroll = -100;
            menu.listVelocity = -8;
            Check.IsFalse(menu.MoveList(new iPhoneTouch[] { Finger(iPhoneTouchPhase.Moved, 40) }), "not at the top");
            Check.AreEqual(-10.0F, menu.listVelocity, "a quarter of the finger's way up");
            Check.AreEqual(-110.0F, menu.listScroll, "moved");

            menu.MoveList(new iPhoneTouch[] { Finger(iPhoneTouchPhase.Moved, 40), Finger(iPhoneTouchPhase.Moved, -8),
                                              Finger(iPhoneTouchPhase.Stationary, 100),
                                              Finger(iPhoneTouchPhase.Began, 100) });
            Check.AreEqual(-8.0F, menu.listVelocity, "the moving fingers add up");
            Check.AreEqual(-118.0F, menu.listScroll, "moved");

            menu.MoveList(new iPhoneTouch[] { Finger(iPhoneTouchPhase.Ended, 50) });
            Check.AreEqual(-8.0F + 8.0F / 25.0F, menu.listVelocity, "a lifted finger drags nothing: coasting");

            // Two fingers whose movements cancel out leave it coasting too.
            menu.listVelocity = 5;
            menu.MoveList(new iPhoneTouch[] { Finger(iPhoneTouchPhase.Moved, 4), Finger(iPhoneTouchPhase.Moved, -4) });
            Check.AreEqual(Decayed(5.0F), menu.listVelocity, "no drag");

            menu.listScroll = -10;
            Check.IsTrue(menu.MoveList(new iPhoneTouch[] { Finger(iPhoneTouchPhase.Moved, -200) }), "at the top");
            Check.AreEqual(0.0F, menu.listScroll, "held at the top");
            Check.AreEqual(50.0F, menu.listVelocity, "the drag's velocity is kept");
            Check.Logged("drag");
            Game.Clear();
        }

        static float Decayed(float velocity)
        {
            return velocity + (0.0F - velocity) / 25.0F;
        }

        // A row exists (is drawn and can be pressed) only while its y lies
        // strictly between -20 and 325, even where part of it is off screen.
        public static void ListRowsExistStrictlyInsideTheirLimits()
        {
            GameStateKeeper keeper;
            MenuScreens menu = Menu(out keeper);
            keeper.page = GameTexts.PageLevelList;
            keeper.levelUnlocked = Game.Filled(GameStateKeeper.LevelCount, 1);
            object[] cases = {
                // scroll, press at y, the level started (-1 for none)
                -120.0F, 10.0F, -1,  // row 1 at y = -20
                -119.0F, 10.0F, 1,   // row 1 at y = -19
                -15.0F, 310.0F, -1,  // row 5 at y = 325
                -16.0F, 310.0F, 5,   // row 5 at y = 324
            };
            for (int i = 0; i < cases.Length; i += 3)
            {
                float scroll = (float)cases[i];
                float y = (float)cases[i + 1];
                int level = (int)cases[i + 2];
                string what = "scroll " + scroll + ", pressed at " + y;
                menu.listScroll = scroll;
                menu.listVelocity = 0;
                keeper.levelIndex = 0;
                Press(menu, R(147, y, 0, 0));
                if (level < 0)
                    Check.LevelRequests(what);
                else
                    Check.LevelRequests(what, "Level" + level);
                Check.AreEqual(level < 0 ? 0 : level, keeper.levelIndex, what + ": the level index");
            }
            Check.Logged("rows");
            Game.Clear();
        }

        // An edited save may hold any medal: the row shows none it has no
        // icon for and the list still works.
        public static void AMedalAboveThreeIsGuardedInTheRow()
        {
            GameStateKeeper keeper;
            MenuScreens menu = Menu(out keeper);
            keeper.page = GameTexts.PageLevelList;
            keeper.medals[0] = 7;
            keeper.medals[1] = -2;
            keeper.levelUnlocked[1] = 1;
            Pass(menu);
            Press(menu, R(47, 40 - 22, 200, 60));
            Check.LevelRequests("the first row still starts", "Level0");
            Check.Logged("no index error");
            Game.Clear();
        }

        // Each row tests the current slot itself: the current one shows its
        // caption and reset, the others switch; for a slot out of range all
        // three switch.
        public static void TheSlotRowsAndTheirConfirmation()
        {
            GameStateKeeper keeper;
            MenuScreens menu = Menu(out keeper);
            Rect[] rows = { LeftButton1, LeftButton2, LeftButton3 };
            for (int current = 0; current < 3; current++)
            {
                for (int k = 0; k < 3; k++)
                {
                    string what = "slot " + current + " current, row " + k;
                    keeper.saveSlot = current;
                    keeper.page = GameTexts.PageOptions;
                    Press(menu, rows[k]);
                    Check.AreEqual(k, keeper.saveSlot, what + ": the slot");
                    Check.AreEqual(GameTexts.PageOptions, keeper.page, what + ": the page");

                    keeper.saveSlot = current;
                    Press(menu, R(260, 120 + 60 * k, 95, 60));
                    Check.AreEqual(k == current ? GameTexts.PageReset : GameTexts.PageOptions, keeper.page,
                                   what + ": the reset button");
                }
            }
            keeper.saveSlot = 5;
            keeper.page = GameTexts.PageOptions;
            Press(menu, R(260, 240, 95, 60));
            Check.AreEqual(GameTexts.PageOptions, keeper.page, "no reset beside any row");
            Press(menu, LeftButton2);
            Check.AreEqual(1, keeper.saveSlot, "every row switches");

            // Whatever the tilt, the third slot's reset asks first; only yes
            // resets it.
            foreach (float tilt in new float[] { 0.9F, 0.95F, 1.0F })
            {
                Native.SetTilt(tilt, 0, 0);
                keeper.saveSlot = 2;
                keeper.points = 100;
                keeper.page = GameTexts.PageOptions;
                Press(menu, R(260, 240, 95, 60));
                Check.AreEqual(GameTexts.PageReset, keeper.page, "tilt " + tilt + ": the question");
                Check.AreEqual(100, keeper.points, "tilt " + tilt + ": nothing rebuilt");
                Press(menu, R(140, 170, 95, 60));
                Check.AreEqual(GameTexts.PageOptions, keeper.page, "tilt " + tilt + ": no");
            }
            Native.SetTilt(0, 0, -1);
            Check.Logged("slots");
            Game.Clear();
        }

        // Previous from the first item shows the last, next from the last
        // shows the first, in each browser; the preview follows.
        public static void EveryBrowserWrapsAround()
        {
            GameStateKeeper keeper;
            MenuScreens menu = Menu(out keeper);
            int items = GameStateKeeper.ItemCount;
            int animations = GameStateKeeper.AnimationCount;

            keeper.page = GameTexts.PageRiderShop;
            menu.riderTextureCursor = 0;
            Press(menu, Prev);
            Check.AreEqual(items - 1, menu.riderTextureCursor, "riders: to the last");
            Check.AreEqual(keeper.riderTextures[items - 1], Game.Shown(GameTexts.PreviewRiderObject), "riders: shown");
            Press(menu, Next);
            Check.AreEqual(0, menu.riderTextureCursor, "riders: to the first");

            keeper.page = GameTexts.PageBoardShop;
            menu.boardCursor = items - 1;
            Press(menu, Next);
            Check.AreEqual(0, menu.boardCursor, "boards: to the first");
            Check.AreEqual(keeper.boardTextures[0], Game.Shown(GameTexts.PreviewBoardObject), "boards: shown");
            Press(menu, Prev);
            Check.AreEqual(items - 1, menu.boardCursor, "boards: to the last");

            keeper.page = GameTexts.PageMoveShop;
            menu.animationCursor = 0;
            Press(menu, Prev);
            Check.AreEqual(animations - 1, menu.animationCursor, "animations: to the last");
            Check.IsTrue(Game.RiderPlays(keeper.animationClipNames[animations - 1]), "animations: previewed");
            Press(menu, Next);
            Check.AreEqual(0, menu.animationCursor, "animations: to the first");
            Check.Logged("browsers");
            Game.Clear();
        }

        // A price above the points total shows no buy button; a price equal
        // to it buys; the special items stay locked until every gold.
        public static void BuyingWithTooFewPointsIsRefused()
        {
            string[] pages = { GameTexts.PageRiderShop, GameTexts.PageBoardShop, GameTexts.PageMoveShop };
            foreach (string page in pages)
            {
                GameStateKeeper keeper;
                MenuScreens menu = Menu(out keeper);
                keeper.page = page;
                int[] states = page == GameTexts.PageRiderShop  ? keeper.riderTextureStates
                               : page == GameTexts.PageBoardShop ? keeper.boardStates
                                                                 : keeper.animationStates;
                int[] prices = page == GameTexts.PageRiderShop  ? keeper.riderTexturePrices
                               : page == GameTexts.PageBoardShop ? keeper.boardPrices
                                                                 : keeper.animationPrices;
                int special = page == GameTexts.PageMoveShop ? GameStateKeeper.SpecialAnimation
                                                             : GameStateKeeper.SpecialItem;
                menu.riderTextureCursor = 5;
                menu.boardCursor = 5;
                menu.animationCursor = 5;
                keeper.points = prices[5] - 1;
                Press(menu, Action);
                Check.AreEqual(GameStateKeeper.Locked, states[5], page + ": one point short");
                Check.AreEqual(prices[5] - 1, keeper.points, page + ": nothing paid");

                keeper.points = prices[5];
                Press(menu, Action);
                Check.IsTrue(states[5] >= GameStateKeeper.Owned, page + ": the exact price buys");
                Check.AreEqual(0, keeper.points, page + ": all points spent");

                menu.riderTextureCursor = special;
                menu.boardCursor = special;
                menu.animationCursor = special;
                keeper.points = 1000000;
                Press(menu, Action);
                Check.AreEqual(GameStateKeeper.Locked, states[special], page + ": the special item is not for sale");
                Check.AreEqual(1000000, keeper.points, page + ": nothing paid for it");
                Check.Logged(page);
                Game.Clear();
            }
        }

        // Only web addresses go to the opener; anything else is refused
        // with a warning.
        public static void OnlyWebAddressesAreOpened()
        {
            object[] cases = {
                "http://example.org", true, "https://example.org/a?b=c", true, "HTTPS://Example.org", true,
                "mailto:someone@example.org", false, "file:///etc/passwd", false, "javascript:alert(1)", false,
                "ftp://example.org", false, "http://", false, "https:///path", false, "https://a b", false,
                "https://a\nb", false, "https://a;\u0001", false, "", false, null, false, "example.org", false,
                "xdg-open http://a", false,
            };
            for (int i = 0; i < cases.Length; i += 2)
            {
                string address = (string)cases[i];
                bool web = (bool)cases[i + 1];
                Check.AreEqual(web, MenuScreens.IsWebAddress(address), "<" + address + ">");
                MenuScreens.OpenLink(address);
                Check.AreEqual(web ? address + "\n" : "", Native.TakeOpenedURLs(), "<" + address + "> opened");
                if (web)
                    Check.Logged(address);
                else
                    Check.Logged(address, Check.Warning(GameTexts.MenuLinkRefused + address));
            }
        }

        // The tables start-up fills: the credits from their pieces, the link
        // addresses all web addresses.
        public static void TheStartUpTables()
        {
            GameStateKeeper keeper;
            MenuScreens menu = Menu(out keeper);
            Check.IsTrue(menu.keeper == keeper, "the keeper");
            Check.AreEqual(503, menu.creditsText.Length, "the credits");
            Check.AreEqual(12, menu.linkSuffixes.Length, "the links");
            foreach (string suffix in menu.linkSuffixes)
            {
                Check.AreEqual(9, suffix.Length, suffix);
                Check.IsTrue(MenuScreens.IsWebAddress(GameTexts.LinkPrefix + suffix), suffix + ": a web address");
            }
            Check.IsTrue(MenuScreens.IsWebAddress(GameTexts.HelpLinkAddress), "the help link");
            Check.IsFalse(menu.useGUILayout, "no automatic layout");

            // The credits rise 30 units a second on their page only.
            keeper.page = GameTexts.PageMainMenu;
            Native.AdvanceTime(0.5F);
            menu.Slide();
            Check.AreEqual(0.0F, menu.creditsScroll, "not on the hub");
            keeper.page = GameTexts.PageCredits;
            menu.Slide();
            Check.AreEqual(-30.0F * Time.deltaTime, menu.creditsScroll, "on the credits");
            Check.Logged("start-up");
            Game.Clear();
        }

        // The arrival sounds play once per run; the medal's pitch stays on
        // the menu's source after the results.
        public static void ResultSoundsAndThePitchByMedal()
        {
            object[] medals = { 0, 1.0F, 1, 0.9F, 2, 0.8F, 3, 0.7F };
            for (int i = 0; i < medals.Length; i += 2)
            {
                int medal = (int)medals[i];
                float pitch = (float)medals[i + 1];
                GameStateKeeper keeper;
                MenuScreens menu = Menu(out keeper);
                keeper.page = GameTexts.PageResults;
                keeper.medal = medal;
                keeper.stageTimer = 1.0F;
                Pass(menu);
                Check.IsFalse(menu.arrivalSoundPending, medal + ": the arrival sound played");
                Check.IsTrue(menu.medalSoundPending, medal + ": no medal sound before 3 s");
                keeper.stageTimer = 3.0F;
                Pass(menu);
                Check.AreEqual(medal == 0, menu.medalSoundPending, medal + ": the medal sound");
                Check.AreEqual(pitch, menu.audio.pitch, medal + ": the pitch");
                Press(menu, RightButton1);
                Check.AreEqual(GameTexts.PageAfterRun, keeper.page, medal + ": on");
                Check.AreEqual(pitch, menu.audio.pitch, medal + ": the pitch stays");

                // A failed run after it, without a start button: no sound
                // is due any more.
                keeper.page = GameTexts.PageRunFailed;
                Pass(menu);
                Check.IsFalse(menu.arrivalSoundPending, medal + ": nothing due");
                keeper.page = GameTexts.PageHowToPlay;
                Press(menu, RightButton1);
                Check.IsTrue(menu.arrivalSoundPending && menu.medalSoundPending, medal + ": due again");
                Check.Logged("results " + medal);
                Game.Clear();
            }
        }

        // The reward chime lasts one pass and leads to the reward notice.
        public static void TheRewardChimeLastsOnePass()
        {
            GameStateKeeper keeper;
            MenuScreens menu = Menu(out keeper);
            keeper.page = GameTexts.PageAllGold;
            Pass(menu);
            Check.AreEqual(GameTexts.PageRewardNotice, keeper.page, "the notice follows");
            Pass(menu);
            Check.AreEqual(GameTexts.PageRewardNotice, keeper.page, "and stays");
            Check.Logged("chime");
            Game.Clear();
        }
    }
}
