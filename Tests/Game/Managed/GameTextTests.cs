using System;
using System.Collections.Generic;
using System.Reflection;

namespace TorvuTests
{
    // Every text of GameTexts: the fixed ones at their lengths, the shared
    // ones the same, the ones compared by value distinct.
    public static class GameTextTests
    {
        // The texts whose length the game is made for.
        static readonly object[] s_Lengths = {
            "PageReset", 5, "PageMedalStage", 8, "PageNewBestStage", 10, "PageUnlockStage", 11,
            "BoardIdle", 5, "BoardAir", 5, "BoardTrick", 4, "BoardCrash", 7, "BoardLanded", 4, "BoardCharge", 5,
            "InAirWord", 4, "PauseButton", 5,
            "BriefingPlaceholder", 9, "GateWordDefault", 5, "DuplicateKeeper", 24, "MenuTag", 11,
            "ScoreShortPrefix", 19, "ScoreShortMiddle", 13, "RunMessageEnd", 2,
            "GateShortPrefix", 9, "GateShortSpace", 1, "GateShortMiddle", 10,
            "GoldHint", 14, "SilverHint", 16,
            "RewardRiderTexture", 5, "RewardBoard", 4, "RewardTrick", 4, "LetterGateNoun", 7, "GateLabelDefault", 7,
            "BriefingLevelPrefix", 8, "BriefingLevelSuffix", 2, "BriefingScorePrefix", 11, "BriefingScoreSuffix", 8,
            "BriefingGateSpace", 1, "BriefingGateEnd", 1, "BriefingTimeLimit", 20,
            "RewardPrefix", 5, "RewardSeparator", 1, "TrainingLevelName", 8, "TrainingBriefing", 56,
            "PreviewBoardObject", 11, "PreviewRiderObject", 5, "PreviewAnimatedRider", 12,
            "SteerClipPositive", 4, "SteerClipNegative", 5, "RiseClip", 8, "FallClip", 10,
            "CrashMessage", 8, "PointsSuffix", 8, "TrickSeparator", 1, "MultiplierPrefix", 2,
            "LoopTriggerName", 11, "CrashTriggerName", 4, "IgnoredObjectName", 4, "NormalSurfaceName", 5,
            "StartObjectName", 10, "UpperLoopMarker", 5, "LowerLoopMarker", 5, "MeasureMethod", 9,
            "TimerPlaceholder", 4, "TimerWholeSuffix", 2, "TimerWithoutSetup", 17, "FaderTargetDefault", 5,
            "SaveFolder", 9, "SaveIndexFile", 13, "SaveSlotPrefix", 10, "SaveSlotSuffix", 4,
            "MarkerPoints", 8, "MarkerUnlocked", 10, "MarkerBestScores", 8, "MarkerMedals", 8,
            "MarkerRiderTextures", 8, "MarkerBoards", 9, "MarkerAnimations", 7,
            "FlightToggleButton", 4, "FlightForwardButton", 5, "FlightBackwardButton", 5, "FlightYawAxis", 7,
            "FlightPitchAxis", 7, "FlightSpeedAxis", 8, "FlightSuspended", 41, "FlightDriving", 27, "SceneryTag", 4,
            "PlayerObject", 7, "FpsPrefix", 5, "FpsFormat", 2, "TrickScorePrefix", 1, "ReadoutStart", 1,
            "GateSeparator", 4,
            "MenuNext", 4, "MenuBackA", 4, "MenuBackB", 4, "MenuPrevious", 4, "MenuContinue", 4, "MenuMainMenu", 9,
            "MenuRetry", 9, "MenuCustomise", 11, "MenuUse", 6, "MenuUnavailable", 6, "MenuLockedHeading", 25,
            "MenuPointsPrefix", 12, "MenuPricePrefix", 5, "MenuJoiner", 2, "MenuNameSuffix", 1,
            "MenuScorePrefix", 7, "LinkStyleName", 5, "LevelA", 8, "LevelB", 5, "RewardNoticeText", 92,
            "Help1Title", 11, "Help2Title", 15, "Help3Title", 10, "Help4Title", 17, "Help5Title", 21,
            "Help6Title", 19, "HelpLinkAddress", 43, "LinksHeading", 44, "LinkPrefix", 66, "LinkSuffix1", 9,
            "LinkSuffix2", 9, "LinkSuffix3", 9, "LinkSuffix4", 9, "LinkSuffix5", 9, "LinkSuffix6", 9,
            "LinkSuffix7", 9, "LinkSuffix8", 9, "LinkSuffix9", 9, "LinkSuffix10", 9, "LinkSuffix11", 9,
            "LinkSuffix12", 9, "MenuPlay", 4, "MenuOptions", 9, "MenuQuickStart", 9, "MenuLevelList", 8,
            "MenuHelp", 12, "OptionsPointsLabel", 16, "OptionsClosing", 29, "SlotCurrent1", 13, "SlotChoose1", 10,
            "SlotCurrent2", 13, "SlotChoose2", 10, "SlotCurrent3", 13, "SlotChoose3", 10, "ResetQuestion", 46,
            "ResetYes", 3, "ResetNo", 2, "CustomisePointsLabel", 15, "CustomiseClosing", 44, "CustomiseRiders", 6,
            "CustomiseBoards", 5, "CustomiseMoves", 5, "MoveInSlot", 6, "BoardEquip", 7, "MoveLockedText", 19,
            "RiderLockedText", 20, "BoardLockedText", 19, "MoveBuy", 8, "RiderBuy", 9, "BoardBuy", 8,
            "MoveNameSuffix", 2, "SlotsTitle", 20, "SlotsChange", 6, "SlotsPrompt", 28, "ListDragHint", 33,
            "ListLevelLabel", 8, "ListLockedLabel", 9, "BriefingStart", 5, "HowToPlayOk", 2, "PauseRestart", 7,
            "PauseResume", 8, "FailedTitle", 6, "MedalHintOpen", 1, "MedalHintClose", 1, "AfterRunNextLevel", 12,
            "Help2Body", 818, "Help3Body", 650, "Help4Body", 736, "Help5Body", 740, "Help6Body", 473,
        };

        // Texts of free length: the other page identifiers, names of our
        // own, and the errors and warnings.
        static readonly string[] s_FreeLength = {
            "PageSplash", "PageBriefing", "PageAllGold", "PageRewardNotice", "PageHowToPlay", "PageCredits",
            "PageHelp1", "PageHelp2", "PageHelp3", "PageHelp4", "PageHelp5", "PageHelp6", "PageLinks",
            "PageMainMenu", "MenuSceneName", "PageOptions", "PageCustomise", "PageMoveShop", "PageMoveSlots",
            "PageMoveAssign", "PageRiderShop", "PageBoardShop", "PagePicture", "PagePlay", "PageLevelList",
            "PagePause", "PageRunFailed", "PageRetryChoice", "PageResults", "PageAfterRun",
            "GateWordTextDefault", "SaveProductFolder", "SaveFolderVariable", "TemporarySuffix",
            "MenuTagMissing", "PreviewMissing", "PreviewIncomplete", "SaveIndexUnreadable", "SaveLineUnreadable",
            "SaveSectionTooLong", "SaveMedalOutOfRange", "SaveReadFailed", "SaveWriteFailed", "SaveFolderUnusable",
            "AtLine",
            "MenuUnknownPage", "MenuNoPage", "MenuLinkRefused", "HttpScheme", "HttpsScheme", "Credits01",
            "Credits02", "Credits03", "Credits04", "Credits05", "Credits06", "Credits07", "Credits08", "Credits09",
            "Credits10", "Credits11", "Credits12", "Credits13", "Credits14", "Credits15", "Credits16", "Credits17",
            "Credits18", "Credits19", "Credits20", "Credits21", "Credits22", "Credits23", "Credits24", "Credits25",
            "Credits26", "Credits27", "Credits28", "Credits29", "Credits30", "Credits31", "Credits32", "Credits33",
            "Credits34", "Credits35", "Credits36", "Credits37", "Credits38",
        };

        static Dictionary<string, string> Texts()
        {
            Dictionary<string, string> texts = new Dictionary<string, string>();
            foreach (FieldInfo field in typeof(GameTexts).GetFields(BindingFlags.Public | BindingFlags.Static))
            {
                Check.IsTrue(field.IsLiteral && field.FieldType == typeof(string), field.Name + " is a text constant");
                texts[field.Name] = (string)field.GetValue(null);
            }
            return texts;
        }

        public static void EveryTextHasItsLength()
        {
            Dictionary<string, string> texts = Texts();
            Dictionary<string, bool> listed = new Dictionary<string, bool>();
            for (int i = 0; i < s_Lengths.Length; i += 2)
            {
                string name = (string)s_Lengths[i];
                int length = (int)s_Lengths[i + 1];
                Check.IsTrue(texts.ContainsKey(name), name + " is a text");
                Check.AreEqual(length, texts[name].Length, name + " <" + texts[name] + ">");
                Check.IsFalse(listed.ContainsKey(name), name + " listed once");
                listed[name] = true;
            }
            foreach (string name in s_FreeLength)
            {
                Check.IsTrue(texts.ContainsKey(name), name + " is a text");
                Check.IsTrue(texts[name].Length > 0, name + " is not empty");
                Check.IsFalse(listed.ContainsKey(name), name + " listed once");
                listed[name] = true;
            }
            foreach (string name in texts.Keys)
                Check.IsTrue(listed.ContainsKey(name), name + " is listed with its length or as free");
        }

        public static void SharedRolesAreOneText()
        {
            Check.AreEqual(GameTexts.PageMainMenu, GameTexts.MenuSceneName, "the hub page names the menu scene");
            Check.AreEqual(GameTexts.BoardTrick, GameTexts.RewardTrick, "the trick state is the trick reward kind");
            Check.AreEqual(GameTexts.InAirWord, GameTexts.FlightToggleButton, "the in-air word is the toggle button");
            Check.AreEqual(GameTexts.PauseButton, GameTexts.FlightForwardButton, "the pause button is the forward button");
        }

        static void Distinct(string what, params string[] texts)
        {
            Dictionary<string, bool> seen = new Dictionary<string, bool>();
            foreach (string text in texts)
                {
                Check.IsFalse(seen.ContainsKey(text), what + ": <" + text + "> twice");
                seen[text] = true;
            }
        }

        public static void TextsComparedByValueAreDistinct()
        {
            List<string> pages = new List<string>();
            foreach (KeyValuePair<string, string> text in Texts())
            {
                if (text.Key.StartsWith("Page"))
                    pages.Add(text.Value);
            }
            Check.AreEqual(33, pages.Count, "every page");
            Distinct("pages", pages.ToArray());
            Distinct("board states", GameTexts.BoardIdle, GameTexts.BoardAir, GameTexts.BoardTrick, GameTexts.BoardCrash,
                     GameTexts.BoardLanded, GameTexts.BoardCharge);
            Distinct("rider clips", GameTexts.BoardIdle, GameTexts.BoardAir, GameTexts.BoardTrick, GameTexts.BoardCrash,
                     GameTexts.BoardLanded, GameTexts.SteerClipPositive, GameTexts.SteerClipNegative,
                     GameTexts.RiseClip, GameTexts.FallClip);
            // The level's objects the board knows by name; the normal surface
            // is also compared ignoring case.
            string[] levelObjects = { GameTexts.LoopTriggerName, GameTexts.CrashTriggerName, GameTexts.IgnoredObjectName,
                                      GameTexts.NormalSurfaceName, GameTexts.StartObjectName,
                                      GameTexts.UpperLoopMarker, GameTexts.LowerLoopMarker };
            Distinct("level objects", levelObjects);
            foreach (string name in levelObjects)
            {
                if (name != GameTexts.NormalSurfaceName)
                    Check.IsFalse(string.Equals(name, GameTexts.NormalSurfaceName, StringComparison.OrdinalIgnoreCase),
                                  name + " is no normal surface in any case");
            }
            Check.IsTrue(typeof(BoardController).GetMethod(GameTexts.MeasureMethod, Type.EmptyTypes) != null,
                         "the measuring step is a method of the board by that name");
            Distinct("reward kinds", GameTexts.RewardTrick, GameTexts.RewardRiderTexture, GameTexts.RewardBoard);
            Distinct("preview objects", GameTexts.PreviewBoardObject, GameTexts.PreviewRiderObject,
                     GameTexts.PreviewAnimatedRider);
            Distinct("tags", GameTexts.MenuTag, GameTexts.SceneryTag);
            string[] markers = { GameTexts.MarkerPoints, GameTexts.MarkerUnlocked, GameTexts.MarkerBestScores,
                                 GameTexts.MarkerMedals, GameTexts.MarkerRiderTextures, GameTexts.MarkerBoards,
                                 GameTexts.MarkerAnimations };
            Distinct("markers", markers);
            foreach (string marker in markers)
            {
                int value;
                Check.IsFalse(GameNumber.TryParse(marker, out value), marker + " is no number");
            }
            Check.IsTrue(GameTexts.SaveFolder.EndsWith("/"), "the folder ends with a separator");
        }
    }

    // The bounded cache of texts by their parts.
    public static class TextCacheTests
    {
        public static void TextsAreKeptByAllTheirParts()
        {
            TextCache cache = new TextCache(16);
            // Each key differs from the first in one part.
            object[] keys = { 12, "Jump", 1, 13, "Jump", 1, 12, "Spin", 1, 12, "Jump", 2, 12, null, 1, 12, "", 1 };
            for (int i = 0; i < keys.Length; i += 3)
            {
                string text = "text " + i;
                Check.IsTrue(cache.Find((int)keys[i], (string)keys[i + 1], (int)keys[i + 2]) == null, "new: " + text);
                Check.AreEqual(text, cache.Keep((int)keys[i], (string)keys[i + 1], (int)keys[i + 2], text), "kept");
            }
            Check.AreEqual(keys.Length / 3, cache.Count, "one text per key");
            for (int i = 0; i < keys.Length; i += 3)
                Check.AreEqual("text " + i, cache.Find((int)keys[i], (string)keys[i + 1], (int)keys[i + 2]),
                               "found by key " + i);
            // A word equal to a kept one, made separately.
            string word = new string(new char[] { 'J', 'u', 'm', 'p' });
            Check.AreEqual("text 0", cache.Find(12, word, 1), "a word by its value");
            cache.Keep(12, word, 1, "again");
            Check.AreEqual("again", cache.Find(12, "Jump", 1), "a key kept again replaces its text");
            Check.AreEqual(keys.Length / 3, cache.Count, "and adds none");
            Check.Logged("the cache's keys");
        }

        // However many values come, the cache keeps at most its capacity:
        // a full cache starts again.
        public static void AFullCacheStartsAgain()
        {
            TextCache cache = new TextCache(100);
            for (int value = 0; value < 1000; value++)
            {
                cache.Keep(value, null, 0, value.ToString());
                Check.IsTrue(cache.Count <= cache.Capacity, "at most 100 kept, at " + value);
                Check.AreEqual(value.ToString(), cache.Find(value, null, 0), "the newest found");
            }
            Check.IsTrue(cache.Find(0, null, 0) == null, "the oldest gone");
            Check.AreEqual("999", cache.Find(999, null, 0), "the newest kept");
            try
            {
                new TextCache(0);
                Check.IsTrue(false, "a cache of no text");
            }
            catch (ArgumentOutOfRangeException)
            {
            }
            Check.Logged("a full cache");
        }
    }
}
