using System;
using System.Globalization;
using System.IO;
using System.Text;
using System.Threading;
using TorvuEngine;

namespace TorvuTests
{
    // The save files: paths, the index and slot files, the sections in any
    // order, defaults, unlock-all, slot switching, damaged files, saves cut
    // short, the user's locale.
    public static class SaveFileTests
    {
        const string P = GameTexts.MarkerPoints + "\n";
        const string U = GameTexts.MarkerUnlocked + "\n";
        const string S = GameTexts.MarkerBestScores + "\n";
        const string M = GameTexts.MarkerMedals + "\n";
        const string R = GameTexts.MarkerRiderTextures + "\n";
        const string B = GameTexts.MarkerBoards + "\n";
        const string A = GameTexts.MarkerAnimations + "\n";

        static string Lines(params int[] values)
        {
            StringBuilder text = new StringBuilder();
            foreach (int value in values)
                text.Append(value).Append('\n');
            return text.ToString();
        }

        static string Lines(int[] values, int from, int count)
        {
            int[] part = new int[count];
            Array.Copy(values, from, part, 0, count);
            return Lines(part);
        }

        // The defaults' file, section by section.
        static string DefaultPoints() { return P + Lines(100); }
        static string DefaultUnlocked() { int[] v = new int[30]; v[0] = 1; return U + Lines(v); }
        static string DefaultScores() { return S + Lines(new int[30]); }
        static string DefaultMedals() { return M + Lines(new int[30]); }
        static string DefaultRiders() { int[] v = new int[13]; v[0] = 10; v[1] = 1; return R + Lines(v); }
        static string DefaultBoards() { int[] v = new int[13]; v[0] = 10; v[1] = 1; return B + Lines(v); }
        static string DefaultMoves() { int[] v = new int[16]; v[0] = 10; v[1] = 20; v[2] = 30; v[3] = 40; return A + Lines(v); }

        static string DefaultFile()
        {
            return DefaultPoints() + DefaultUnlocked() + DefaultScores() + DefaultMedals() + DefaultRiders() +
                   DefaultBoards() + DefaultMoves();
        }

        static void InFolder(Action<string> test)
        {
            string folder = Game.SaveFolder();
            try
            {
                test(folder);
            }
            finally
            {
                SaveFile.stopAfterTemporaryFile = false;
                Game.Clear();
                Game.RemoveSaveFolder(folder);
            }
        }

        public static void TheFirstStartWritesTheIndexAndTheDefaults()
        {
            InFolder(folder =>
            {
                GameStateKeeper keeper = Game.Keeper();
                keeper.points = 5;
                keeper.slotClipNames = new string[4];
                SaveFile save = Game.Save(keeper);
                Check.AreEqual(folder, save.basePath, "the folder named by the variable");
                Check.AreEqual(Game.IndexPath(folder), save.indexPath, "the index file");
                save.Begin();
                Check.AreEqual("0\n", File.ReadAllText(Game.IndexPath(folder)), "the index file names slot 0");
                Check.AreEqual(Game.SlotPath(folder, 0), save.slotPath, "the slot file");
                Check.AreEqual(DefaultFile(), File.ReadAllText(save.slotPath), "the slot file holds the defaults");
                Check.AreEqual(100, keeper.points, "the points");
                Check.AreEqual(1, keeper.levelUnlocked[0], "the first level is open");
                Check.AreEqual(0, keeper.levelUnlocked[1], "the second is not");
                Check.AreEqual(0, keeper.riderTextureIndex, "rider texture 0 is worn");
                Check.AreEqual(0, keeper.boardIndex, "board 0 is ridden");
                Check.Lists(new[] { "Trick0", "Trick1", "Trick2", "Trick3" }, keeper.slotClipNames, "the trick slots");
                Check.IsFalse(keeper.allGold, "not all gold");
                Check.IsFalse(File.Exists(save.slotPath + GameTexts.TemporarySuffix), "no temporary file is left");
                Check.Logged("the first start");
            });
        }

        public static void TheFolderIsMadeWhenMissing()
        {
            InFolder(folder =>
            {
                string nested = folder + "deeper/still/";
                Environment.SetEnvironmentVariable(GameTexts.SaveFolderVariable, nested);
                GameStateKeeper keeper = Game.Keeper();
                SaveFile save = Game.Save(keeper);
                Check.AreEqual(nested, save.basePath, "the folder");
                Check.IsFalse(Directory.Exists(folder), "no folder yet");
                save.Begin();
                Check.IsTrue(File.Exists(Game.IndexPath(nested)), "the index file");
                Check.IsTrue(File.Exists(Game.SlotPath(nested, 0)), "the slot file");
                Check.Logged("a missing folder");
            });
        }

        public static void WrittenSlotsReadBackTheSame()
        {
            InFolder(folder =>
            {
                GameStateKeeper keeper = Game.Keeper();
                SaveFile save = Game.Save(keeper);
                save.Begin();
                keeper.points = -42;
                keeper.levelUnlocked[7] = 1;
                keeper.bestScores[29] = 123456;
                keeper.medals[3] = 2;
                keeper.riderTextureStates[0] = 1;
                keeper.riderTextureStates[6] = 10;
                keeper.riderTextureIndex = 6;
                keeper.boardStates[1] = 10;
                keeper.boardStates[0] = 1;
                keeper.boardIndex = 1;
                keeper.animationStates[0] = 1;
                keeper.animationStates[9] = 10;
                int[] unlocked = (int[])keeper.levelUnlocked.Clone();
                int[] scores = (int[])keeper.bestScores.Clone();
                int[] medals = (int[])keeper.medals.Clone();
                int[] riders = (int[])keeper.riderTextureStates.Clone();
                int[] boards = (int[])keeper.boardStates.Clone();
                int[] moves = (int[])keeper.animationStates.Clone();
                Check.IsTrue(save.WriteSlot(), "written");

                SaveFile.SetDefaultProgression(keeper);
                save.ReadSlot();
                Check.AreEqual(-42, keeper.points, "the points");
                Check.Lists(unlocked, keeper.levelUnlocked, "unlocked levels");
                Check.Lists(scores, keeper.bestScores, "best scores");
                Check.Lists(medals, keeper.medals, "medals");
                Check.Lists(riders, keeper.riderTextureStates, "rider textures");
                Check.Lists(boards, keeper.boardStates, "boards");
                Check.Lists(moves, keeper.animationStates, "animations");
                Check.AreEqual(6, keeper.riderTextureIndex, "the rider texture worn");
                Check.AreEqual(1, keeper.boardIndex, "the board ridden");
                keeper.ApplyAnimationSlots();
                Check.AreEqual("Trick9", keeper.slotClipNames[0], "the first slot follows the states");
                Check.Logged("round trip");
            });
        }

        class Crafted
        {
            public string name;
            public string text;
            public int points = 100;
            public int[] unlocked;
            public int[] medals;
            public int[] riders;
            public int[] moves;
            public int riderIndex;
            public int boardIndex;
            public string[] warnings = new string[0];
        }

        static int[] With(int[] list, int index, int value)
        {
            int[] changed = (int[])list.Clone();
            changed[index] = value;
            return changed;
        }

        public static void CraftedSlotFilesReadAsTheyShould()
        {
            int[] defaultUnlocked = With(new int[30], 0, 1);
            int[] defaultRiders = With(With(new int[13], 0, 10), 1, 1);
            int[] defaultMoves = With(With(With(With(new int[16], 0, 10), 1, 20), 2, 30), 3, 40);
            int[] twoMedals = With(With(new int[30], 0, 2), 1, 3);
            string slot = "";
            Crafted[] rows = {
                new Crafted { name = "the written order", text = DefaultFile() },
                new Crafted { name = "reverse order",
                              text = P + Lines(7) + DefaultMoves() + B + Lines(1, 10) + R + Lines(1, 10, 1) +
                                     M + Lines(2, 3) + DefaultScores() + U + Lines(1, 1, 1),
                              points = 7, unlocked = With(With(defaultUnlocked, 1, 1), 2, 1), medals = twoMedals,
                              riders = With(With(With(defaultRiders, 0, 1), 1, 10), 2, 1), riderIndex = 1, boardIndex = 1 },
                new Crafted { name = "a missing section keeps the defaults",
                              text = DefaultPoints() + DefaultUnlocked() + DefaultRiders() + DefaultBoards() + DefaultMoves(),
                              medals = new int[30] },
                new Crafted { name = "a short section keeps the defaults after it", text = M + Lines(2, 3),
                              medals = twoMedals },
                new Crafted { name = "a repeated section is stored again from the start",
                              text = M + Lines(1, 1, 1) + DefaultPoints() + M + Lines(2, 3), medals = With(twoMedals, 2, 1) },
                new Crafted { name = "the last points line counts", text = P + Lines(5, 6, 7), points = 7 },
                new Crafted { name = "value lines before the first marker",
                              text = Lines(9, 9, 9) + "noise\n" + M + Lines(2, 3), medals = twoMedals },
                new Crafted { name = "a line that is no number",
                              text = M + Lines(2) + "two\n" + Lines(3) + P + Lines(8), points = 8,
                              medals = With(With(new int[30], 0, 2), 2, 3),
                              warnings = new[] { Check.Warning(GameTexts.SaveLineUnreadable + "{slot}" + GameTexts.AtLine + "3") } },
                new Crafted { name = "numbers with spaces or signs are no numbers",
                              text = M + " 2\n+3\n2.0\n1e1\n--1\n\n" + Lines(3), medals = With(new int[30], 6, 3),
                              warnings = new[] { Check.Warning(GameTexts.SaveLineUnreadable + "{slot}" + GameTexts.AtLine + "2") } },
                new Crafted { name = "more values than the list keeps",
                              text = R + Lines(1, 10, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 5) + P + Lines(3), points = 3,
                              riders = With(With(With(defaultRiders, 0, 1), 1, 10), 2, 1), riderIndex = 1,
                              warnings = new[] { Check.Warning(GameTexts.SaveSectionTooLong + "{slot}" + GameTexts.AtLine + "15") } },
                new Crafted { name = "two equipped rider textures: the first counts",
                              text = R + Lines(1, 10, 10, 1),
                              riders = With(With(With(With(defaultRiders, 0, 1), 1, 10), 2, 1), 3, 1),
                              riderIndex = 1 },
                new Crafted { name = "no equipped rider texture", text = R + Lines(1, 1), riders = With(defaultRiders, 0, 1) },
                new Crafted { name = "medals outside 0 to 3 are clamped", text = M + Lines(4, -1, 3),
                              medals = With(With(new int[30], 0, 3), 2, 3),
                              warnings = new[] { Check.Warning(GameTexts.SaveMedalOutOfRange + "{slot}" + GameTexts.AtLine + "2") } },
                new Crafted { name = "line ends with carriage returns", text = "[Medals]\r\n2\r\n3\r\n", medals = twoMedals },
                new Crafted { name = "markers of another wording are value lines",
                              text = "[medals]\n" + M + Lines(2, 3) + "[Points]x\n",
                              medals = twoMedals,
                              warnings = new[] { Check.Warning(GameTexts.SaveLineUnreadable + "{slot}" + GameTexts.AtLine + "5") } },
                new Crafted { name = "an empty file", text = "" },
                new Crafted { name = "animations", text = A + Lines(1, 1, 30, 40, 10, 20), moves = new[] { 1, 1, 30, 40, 10, 20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
            };
            InFolder(folder =>
            {
                GameStateKeeper keeper = Game.Keeper();
                SaveFile save = Game.Save(keeper);
                save.Begin();
                slot = save.slotPath;
                foreach (Crafted row in rows)
                {
                    // What the previous slot left must not show through.
                    keeper.points = 55555;
                    keeper.medals = Game.Filled(30, 1);
                    keeper.levelUnlocked = Game.Filled(30, 1);
                    keeper.riderTextureStates = Game.Filled(13, 1);
                    keeper.riderTextureIndex = 7;
                    keeper.boardIndex = 7;
                    File.WriteAllText(save.slotPath, row.text);
                    save.ReadSlot();
                    string what = row.name;
                    Check.AreEqual(row.points, keeper.points, what + ": the points");
                    Check.Lists(row.unlocked ?? defaultUnlocked, keeper.levelUnlocked, what + ": unlocked levels");
                    Check.Lists(row.medals ?? new int[30], keeper.medals, what + ": medals");
                    Check.Lists(row.riders ?? defaultRiders, keeper.riderTextureStates, what + ": rider textures");
                    Check.Lists(row.moves ?? defaultMoves, keeper.animationStates, what + ": animations");
                    Check.AreEqual(row.riderIndex, keeper.riderTextureIndex, what + ": the rider texture worn");
                    Check.AreEqual(row.boardIndex, keeper.boardIndex, what + ": the board ridden");
                    Check.IsFalse(keeper.allGold, what + ": not all gold");
                    string[] warnings = new string[row.warnings.Length];
                    for (int i = 0; i < warnings.Length; i++)
                        warnings[i] = row.warnings[i].Replace("{slot}", slot);
                    Check.Logged(what, warnings);
                    // The reader let go of the file.
                    using (new FileStream(save.slotPath, FileMode.Open, FileAccess.ReadWrite, FileShare.None))
                    {
                    }
                }
            });
        }

        public static void AllGoldIsRecomputedFromTheMedalsRead()
        {
            InFolder(folder =>
            {
                GameStateKeeper keeper = Game.Keeper();
                SaveFile save = Game.Save(keeper);
                save.Begin();
                Game.Write(save.slotPath, M + Lines(Game.Filled(30, 1)));
                save.ReadSlot();
                Check.IsTrue(keeper.allGold, "every medal gold");
                Game.Write(save.slotPath, M + Lines(Game.Filled(29, 1)));
                save.ReadSlot();
                Check.IsFalse(keeper.allGold, "the last is missing");
            });
        }

        public static void AnIndexThatNamesNoSlotFallsBackToSlotZero()
        {
            string[] indexTexts = { "", "slot one\n", "\n2\n", "99999999999\n" };
            foreach (string indexText in indexTexts)
            {
                InFolder(folder =>
                {
                    Game.Write(Game.IndexPath(folder), indexText);
                    Game.Write(Game.SlotPath(folder, 0), P + Lines(777));
                    GameStateKeeper keeper = Game.Keeper();
                    keeper.saveSlot = 2;
                    SaveFile save = Game.Save(keeper);
                    save.Begin();
                    Check.Logged("index <" + indexText + ">",
                                 Check.Error(GameTexts.SaveIndexUnreadable + Game.IndexPath(folder)));
                    Check.AreEqual(0, keeper.saveSlot, "slot 0");
                    Check.AreEqual(777, keeper.points, "slot 0 is read");
                    Check.AreEqual("0\n", File.ReadAllText(Game.IndexPath(folder)), "the index is written again");
                    Check.IsTrue(save.WriteSlot(), "later writes work");
                });
            }
        }

        public static void TheIndexNamesTheSlotToRead()
        {
            InFolder(folder =>
            {
                Game.Write(Game.IndexPath(folder), "-3\r\nrest\n");
                Game.Write(Game.SlotPath(folder, -3), P + Lines(31));
                GameStateKeeper keeper = Game.Keeper();
                SaveFile save = Game.Save(keeper);
                save.Begin();
                Check.AreEqual(-3, keeper.saveSlot, "the slot");
                Check.AreEqual(31, keeper.points, "its file is read");
                Check.Logged("slot -3");
            });
        }

        public static void SwitchingSlotsWritesReadsAndKeepsThemApart()
        {
            InFolder(folder =>
            {
                GameStateKeeper keeper = Game.Keeper();
                Game.Previews(keeper);
                SaveFile save = Game.Save(keeper);
                save.Begin();
                keeper.points = 2500;
                keeper.medals[4] = 2;
                keeper.SaveAndReload(1);
                Check.IsTrue(File.ReadAllText(Game.SlotPath(folder, 0)).StartsWith(P + Lines(2500)), "slot 0 written first");
                Check.AreEqual("1\n", File.ReadAllText(Game.IndexPath(folder)), "the index names slot 1");
                Check.AreEqual(DefaultFile(), File.ReadAllText(Game.SlotPath(folder, 1)), "slot 1 made with the defaults");
                Check.AreEqual(100, keeper.points, "slot 1's points");
                Check.AreEqual(0, keeper.medals[4], "nothing of slot 0 shows through");
                keeper.SaveAndReload(0);
                Check.AreEqual(2500, keeper.points, "back to slot 0");
                Check.AreEqual(2, keeper.medals[4], "its medal");
                Check.Logged("switching");
            });
        }

        public static void ResetAndUnlockAll()
        {
            InFolder(folder =>
            {
                GameStateKeeper keeper = Game.Keeper();
                Game.Previews(keeper);
                SaveFile save = Game.Save(keeper);
                save.Begin();
                keeper.slotClipNames[0] = "Kept";
                keeper.riderTextureIndex = 3;
                keeper.boardIndex = GameStateKeeper.SpecialItem;
                keeper.RebuildSave();
                Check.AreEqual(100000, keeper.points, "unlock-all points");
                Check.Lists(Game.Filled(30, 1), keeper.levelUnlocked, "every level open");
                Check.Lists(With(Game.Filled(30, 1), 0, 3), keeper.medals, "gold but the first");
                Check.Lists(new int[30], keeper.bestScores, "no best scores");
                Check.Lists(new[] { 1, 1, 1, 10, 1, 1, 1, 1, 1, 1, 1, 1, 0 }, keeper.riderTextureStates,
                            "rider textures, the one worn still worn");
                Check.Lists(new[] { 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 10 }, keeper.boardStates,
                            "boards, the special one ridden still ridden");
                Check.Lists(new[] { 10, 20, 30, 40, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0 }, keeper.animationStates, "animations");
                Check.AreEqual("Kept", keeper.slotClipNames[0], "the slots stay");
                Check.AreEqual(3, keeper.riderTextureIndex, "the equipment stays");
                Check.AreEqual(DefaultFile(), File.ReadAllText(save.slotPath), "nothing written yet");

                keeper.ResetSave();
                Check.AreEqual(DefaultFile(), File.ReadAllText(save.slotPath), "the defaults written");
                Check.AreEqual(100, keeper.points, "default points");
                Check.AreEqual(0, keeper.riderTextureIndex, "rider texture 0");
                Check.AreEqual("Trick0", keeper.slotClipNames[0], "the first slot");
                Check.IsTrue(Game.RiderPlays("Stance0"), "the rider stands on board 0");
                Check.Logged("reset");
            });
        }

        // A process killed while saving leaves the slot it had before.
        public static void ASaveCutShortKeepsTheOldSlot()
        {
            InFolder(folder =>
            {
                GameStateKeeper keeper = Game.Keeper();
                SaveFile save = Game.Save(keeper);
                save.Begin();
                string before = File.ReadAllText(save.slotPath);
                keeper.points = 555;
                SaveFile.stopAfterTemporaryFile = true;
                Check.IsFalse(save.WriteSlot(), "the write did not complete");
                SaveFile.stopAfterTemporaryFile = false;
                Check.IsTrue(File.Exists(save.slotPath + GameTexts.TemporarySuffix), "the temporary file is there");
                Check.AreEqual(before, File.ReadAllText(save.slotPath), "the slot is as it was");
                save.ReadSlot();
                Check.AreEqual(100, keeper.points, "and reads as before");

                keeper.points = 556;
                Check.IsTrue(save.WriteSlot(), "the next write");
                Check.IsFalse(File.Exists(save.slotPath + GameTexts.TemporarySuffix), "replaces the slot");
                save.ReadSlot();
                Check.AreEqual(556, keeper.points, "with the new points");
                Check.Logged("cut short");
            });
        }

        // The end of the game writes what changed since the slot was read or
        // written: a purchase in the menu, a run's result. An unchanged slot,
        // or a damaged one read as far as it goes, stays as it is.
        public static void TheEndOfTheGameSavesWhatChanged()
        {
            InFolder(folder =>
            {
                GameStateKeeper keeper = Game.Keeper();
                SaveFile save = Game.Save(keeper);
                Check.IsFalse(save.SaveChanges(), "nothing read yet");
                save.Begin();
                Check.IsFalse(save.SaveChanges(), "the defaults just written");
                keeper.points = 40;
                keeper.boardStates[0] = 1;
                keeper.boardStates[2] = 10;
                Check.IsTrue(save.SaveChanges(), "a purchase");
                Check.AreEqual(DefaultFile().Replace(P + Lines(100), P + Lines(40))
                                   .Replace(DefaultBoards(), B + Lines(1, 1, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)),
                               File.ReadAllText(save.slotPath), "the purchase written");
                Check.IsFalse(save.SaveChanges(), "written once");

                string damaged = P + Lines(70) + M + "gold\n";
                File.WriteAllText(save.slotPath, damaged);
                save.ReadSlot();
                Check.IsFalse(save.SaveChanges(), "a damaged slot, unchanged");
                Check.AreEqual(damaged, File.ReadAllText(save.slotPath), "left as it was");
                keeper.points = 71;
                Check.IsTrue(save.SaveChanges(), "changed after all");
                Check.IsTrue(File.ReadAllText(save.slotPath).StartsWith(P + Lines(71)), "its points");
                Check.Logged("the end of the game",
                             Check.Warning(GameTexts.SaveLineUnreadable + save.slotPath + GameTexts.AtLine + "4"));
            });
        }

        public static void AnUnwritableFolderIsReported()
        {
            InFolder(folder =>
            {
                GameStateKeeper keeper = Game.Keeper();
                SaveFile save = Game.Save(keeper);
                save.Begin();
                // A folder where the slot file should be.
                File.Delete(save.slotPath);
                Directory.CreateDirectory(save.slotPath);
                Check.IsFalse(save.WriteSlot(), "the write fails");
                string log = Native.TakeLog();
                Check.IsTrue(log.StartsWith(Check.Error(GameTexts.SaveWriteFailed + save.slotPath)), "reported: " + log);
                Check.IsTrue(Directory.Exists(save.slotPath), "nothing else changed");
            });
        }

        // Numbers read and write the same under a locale with a decimal
        // comma and another minus sign.
        public static void TheUsersLocaleChangesNothing()
        {
            CultureInfo saved = Thread.CurrentThread.CurrentCulture;
            CultureInfo odd = (CultureInfo)new CultureInfo("de-DE").Clone();
            odd.NumberFormat.NegativeSign = "~";
            odd.NumberFormat.NumberGroupSeparator = "'";
            Thread.CurrentThread.CurrentCulture = odd;
            try
            {
                Check.AreEqual("~5", (-5).ToString(), "the locale is in force");
                InFolder(folder =>
                {
                    GameStateKeeper keeper = Game.Keeper();
                    SaveFile save = Game.Save(keeper);
                    save.Begin();
                    keeper.points = -1234567;
                    keeper.bestScores[0] = 1234567;
                    save.WriteSlot();
                    string text = File.ReadAllText(save.slotPath);
                    Check.IsTrue(text.StartsWith(P + "-1234567\n"), "the points as plain digits");
                    Check.IsTrue(text.Contains(S + "1234567\n"), "the best score as plain digits");
                    keeper.points = 0;
                    save.ReadSlot();
                    Check.AreEqual(-1234567, keeper.points, "read back");
                    Check.AreEqual(1234567, keeper.bestScores[0], "read back");

                    LevelSetup setup = Game.Level(keeper, 0.0F, GameTexts.BoardIdle);
                    keeper.SaveAndReload(-2);
                    Check.AreEqual("-2\n", File.ReadAllText(Game.IndexPath(folder)), "the index");
                    Check.AreEqual(Game.SlotPath(folder, 0).Replace("0.txt", "-2.txt"), save.slotPath, "the slot path");

                    setup.requiredScore = 12000;
                    setup.timeLimit = 2.5F;
                    setup.Apply();
                    Check.IsTrue(keeper.briefingText.Contains("12000"), "the briefing: " + keeper.briefingText);
                    keeper.runState = GameStateKeeper.Running;
                    keeper.runScore = 11999;
                    keeper.Tick();
                    Check.AreEqual(GameTexts.ScoreShortPrefix + "12000" + GameTexts.ScoreShortMiddle + "11999" +
                                       GameTexts.RunMessageEnd,
                                   keeper.runMessage, "the run message");
                    Check.Logged("locale");
                });
            }
            finally
            {
                Thread.CurrentThread.CurrentCulture = saved;
            }
        }
    }
}
