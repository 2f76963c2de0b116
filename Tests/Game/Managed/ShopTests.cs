using System;
using TorvuEngine;

namespace TorvuTests
{
    // Buying and equipping, the trick slots, the previews, the list index rule.
    public static class ShopTests
    {
        static GameStateKeeper ShopKeeper()
        {
            GameStateKeeper keeper = Game.Keeper();
            Game.Previews(keeper);
            return keeper;
        }

        public static void BuyingARiderTextureWearsIt()
        {
            GameStateKeeper keeper = ShopKeeper();
            keeper.points = 500;
            keeper.riderTexturePrices[3] = 200;
            Check.IsTrue(keeper.BuyRiderTexture(3), "bought");
            Check.AreEqual(300, keeper.points, "the price is paid");
            Check.AreEqual(GameStateKeeper.Equipped, keeper.riderTextureStates[3], "worn");
            Check.AreEqual(GameStateKeeper.Owned, keeper.riderTextureStates[0], "the previous one is owned");
            Check.AreEqual(3, keeper.riderTextureIndex, "the index");
            Check.IsTrue(Game.Shown(GameTexts.PreviewRiderObject) == keeper.riderTextures[3], "the rider shows it");
            Check.Logged("buying");
        }

        public static void BuyingABoardRidesIt()
        {
            GameStateKeeper keeper = ShopKeeper();
            keeper.points = 1000;
            Check.IsTrue(keeper.BuyBoard(5), "bought");
            Check.AreEqual(1000 - keeper.boardPrices[5], keeper.points, "the price is paid");
            Check.AreEqual(GameStateKeeper.Equipped, keeper.boardStates[5], "ridden");
            Check.AreEqual(GameStateKeeper.Owned, keeper.boardStates[0], "the previous one is owned");
            Check.IsTrue(Game.Shown(GameTexts.PreviewBoardObject) == keeper.boardTextures[5], "the board shows it");
            Check.IsTrue(Game.RiderPlays("Stance5"), "the rider takes its stance");
            Check.Logged("buying");
        }

        class Refusal
        {
            public string what;
            public int item;
            public int points;
            public int state = GameStateKeeper.Locked;
        }

        // The shop checks what the menu offers: a locked item that is not
        // special and that the points pay for.
        public static void PurchasesTheShopRefuses()
        {
            Refusal[] rows = {
                new Refusal { what = "too dear", item = 4, points = 499 },
                new Refusal { what = "owned", item = 4, points = 100000, state = GameStateKeeper.Owned },
                new Refusal { what = "equipped", item = 4, points = 100000, state = GameStateKeeper.Equipped },
                new Refusal { what = "the special item", item = GameStateKeeper.SpecialItem, points = 100000 },
                new Refusal { what = "the special item from the end", item = -1, points = 100000 },
            };
            GameStateKeeper keeper = ShopKeeper();
            foreach (Refusal row in rows)
            {
                int[] riders = (int[])keeper.riderTextureStates.Clone();
                int[] boards = (int[])keeper.boardStates.Clone();
                int index = row.item < 0 ? row.item + GameStateKeeper.ItemCount : row.item;
                riders[index] = row.state;
                boards[index] = row.state;
                keeper.riderTextureStates = (int[])riders.Clone();
                keeper.boardStates = (int[])boards.Clone();
                keeper.riderTexturePrices[index] = 500;
                keeper.boardPrices[index] = 500;
                keeper.points = row.points;
                Check.IsFalse(keeper.BuyRiderTexture(row.item), row.what + ": rider texture");
                Check.IsFalse(keeper.BuyBoard(row.item), row.what + ": board");
                Check.AreEqual(row.points, keeper.points, row.what + ": the points");
                Check.Lists(riders, keeper.riderTextureStates, row.what + ": rider textures");
                Check.Lists(boards, keeper.boardStates, row.what + ": boards");
                Check.AreEqual(0, keeper.riderTextureIndex, row.what + ": the rider texture worn");
                Check.AreEqual(0, keeper.boardIndex, row.what + ": the board ridden");
            }
            keeper.points = 100000;
            Check.IsFalse(keeper.BuyAnimation(GameStateKeeper.SpecialAnimation), "the special animation");
            Check.IsFalse(keeper.BuyAnimation(0), "an animation in a slot");
            keeper.animationStates[6] = GameStateKeeper.Owned;
            Check.IsFalse(keeper.BuyAnimation(6), "an owned animation");
            keeper.points = keeper.animationPrices[7] - 1;
            Check.IsFalse(keeper.BuyAnimation(7), "an animation too dear");
            keeper.points = keeper.animationPrices[7];
            Check.IsTrue(keeper.BuyAnimation(7), "an animation just paid for");
            Check.AreEqual(0, keeper.points, "all points spent");
            Check.AreEqual(GameStateKeeper.Owned, keeper.animationStates[7], "owned");
            Check.Logged("refusals");
        }

        public static void EquippingNeedsAnItemThePlayerHas()
        {
            GameStateKeeper keeper = ShopKeeper();
            Check.IsFalse(keeper.EquipBoard(4), "a locked board");
            Check.IsFalse(keeper.EquipRiderTexture(4), "a locked rider texture");
            Check.AreEqual(0, keeper.boardIndex, "the board stays");
            Check.IsTrue(keeper.EquipBoard(1), "an owned board");
            Check.AreEqual(1, keeper.boardIndex, "ridden");
            Check.AreEqual(GameStateKeeper.Owned, keeper.boardStates[0], "the previous one");
            Check.IsTrue(keeper.EquipBoard(1), "the board ridden");
            Check.AreEqual(GameStateKeeper.Equipped, keeper.boardStates[1], "stays equipped");
            Check.IsTrue(keeper.EquipRiderTexture(1), "an owned rider texture");
            Check.AreEqual(GameStateKeeper.Equipped, keeper.riderTextureStates[1], "worn");
            Check.AreEqual(GameStateKeeper.Owned, keeper.riderTextureStates[0], "the previous one");
            Check.Logged("equipping");
        }

        public static void AnAnimationTakesTheSlotOfAnother()
        {
            GameStateKeeper keeper = ShopKeeper();
            keeper.animationStates[5] = GameStateKeeper.Owned;
            keeper.animationStates[1] = 30;
            keeper.animationStates[2] = GameStateKeeper.Owned;
            keeper.slotClipNames[2] = "Trick1";
            Check.IsTrue(keeper.AssignAnimation(5, 2), "assigned");
            Check.AreEqual(GameStateKeeper.Owned, keeper.animationStates[1], "the animation that held the slot");
            Check.AreEqual(30, keeper.animationStates[5], "the new one");
            Check.AreEqual("Trick5", keeper.slotClipNames[2], "the slot's clip");
            Check.Logged("assigning");
        }

        // An animation already in a slot moves: it swaps with the one that
        // held the new slot, and no animation shows in two slots.
        public static void AnAnimationInASlotMoves()
        {
            GameStateKeeper keeper = ShopKeeper();
            Check.IsTrue(keeper.AssignAnimation(0, 2), "slot 1's animation into slot 3");
            Check.Lists(new[] { "Trick2", "Trick1", "Trick0", "Trick3" }, keeper.slotClipNames, "the slots");
            Check.AreEqual(30, keeper.animationStates[0], "animation 0");
            Check.AreEqual(10, keeper.animationStates[2], "animation 2");
            string[] before = (string[])keeper.slotClipNames.Clone();
            keeper.ApplyAnimationSlots();
            Check.Lists(before, keeper.slotClipNames, "the states say the same");
            Check.IsTrue(keeper.AssignAnimation(1, 1), "into its own slot");
            Check.Lists(before, keeper.slotClipNames, "nothing changes");
            Check.IsFalse(keeper.AssignAnimation(9, 0), "a locked animation");
            Check.Lists(before, keeper.slotClipNames, "still nothing");
            Check.Logged("moving");
        }

        public static void TheSlotsFollowTheStates()
        {
            GameStateKeeper keeper = ShopKeeper();
            keeper.slotClipNames = new[] { "a", "b", "c", "d" };
            keeper.ApplyAnimationSlots();
            Check.Lists(new[] { "Trick0", "Trick1", "Trick2", "Trick3" }, keeper.slotClipNames, "after the defaults");
            keeper.animationStates = Game.Filled(GameStateKeeper.AnimationCount, GameStateKeeper.Owned);
            keeper.animationStates[4] = 20;
            keeper.animationStates[9] = 20;
            keeper.slotClipNames = new[] { "a", "b", "c", "d" };
            keeper.ApplyAnimationSlots();
            Check.Lists(new[] { "a", "Trick9", "c", "d" }, keeper.slotClipNames, "the later one wins, the others stay");
        }

        public static void PreviewsPlayTheChosenClips()
        {
            GameStateKeeper keeper = ShopKeeper();
            keeper.SelectBoard(7);
            Check.IsTrue(Game.Shown(GameTexts.PreviewBoardObject) == keeper.boardTextures[7], "the board");
            Check.AreEqual(7, keeper.stanceBoardIndex, "the stance board");
            Check.IsTrue(Game.RiderPlays("Stance7"), "the stance");
            keeper.PreviewAnimation(11);
            Check.IsTrue(Game.RiderPlays("Trick11"), "a trick");
            keeper.PlayPreviewClip("Stance2");
            Check.IsTrue(Game.RiderPlays("Stance2"), "a clip by name");
            keeper.SelectRiderTexture(9);
            Check.IsTrue(Game.Shown(GameTexts.PreviewRiderObject) == keeper.riderTextures[9], "the rider");
            Check.Logged("previews");
        }

        public static void AMissingPreviewIsReportedAndTheStateStillChanges()
        {
            GameStateKeeper keeper = Game.Keeper();
            keeper.points = 1000;
            Check.IsTrue(keeper.BuyBoard(2), "bought");
            Check.AreEqual(GameStateKeeper.Equipped, keeper.boardStates[2], "ridden");
            Check.AreEqual(2, keeper.stanceBoardIndex, "the stance board");
            Check.Logged("no previews", Check.Error(GameTexts.PreviewMissing + GameTexts.PreviewBoardObject),
                         Check.Error(GameTexts.PreviewMissing + GameTexts.PreviewAnimatedRider));
            new GameObject(GameTexts.PreviewRiderObject);
            keeper.SelectRiderTexture(1);
            Check.Logged("a rider without a renderer", Check.Error(GameTexts.PreviewIncomplete + GameTexts.PreviewRiderObject));
        }

        public static void ListsCountNegativeIndicesFromTheEnd()
        {
            int[] list = { 10, 20, 30 };
            Check.AreEqual(30, GameList.Get(list, -1), "-1 is the last");
            Check.AreEqual(10, GameList.Get(list, -3), "-3 is the first");
            Check.AreEqual(10, GameList.Get(list, -7), "further back stays at the first");
            Check.Raises<IndexOutOfRangeException>(() => GameList.Get(list, 3), "the length");
            Check.Raises<IndexOutOfRangeException>(() => GameList.Get(new int[0], -1), "an empty list");
            Check.Raises<NullReferenceException>(() => GameList.Get((int[])null, 0), "no list");
            GameList.Set(list, -2, 5);
            Check.Lists(new[] { 10, 5, 30 }, list, "set from the end");

            GameStateKeeper keeper = ShopKeeper();
            Check.IsTrue(keeper.EquipBoard(-12), "board 1 counted from the end");
            Check.AreEqual(1, keeper.boardIndex, "stored as its index");
            Check.Raises<IndexOutOfRangeException>(() => keeper.SelectBoard(13), "beyond the boards");
            Check.Logged("indices");
        }
    }
}
