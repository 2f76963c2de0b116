using System;
using TorvuEngine;

namespace TorvuTests
{
    public class MathVectorTests
    {
        [Test]
        public void ToUnitLengthGivesZeroForShortOrBrokenVectors()
        {
            Vector3[] degenerate = {
                new Vector3(0.0F, 0.0F, 0.0F), new Vector3(1e-6F, 0.0F, 0.0F), new Vector3(1e-5F, 0.0F, 0.0F),
                new Vector3(float.NaN, 1.0F, 1.0F), new Vector3(0.0F, -1e-6F, 5e-6F),
            };
            foreach (Vector3 v in degenerate)
            {
                Vector3 unit = Vector3.ToUnitLength(v);
                Assert.IsTrue(unit.x == 0.0F && unit.y == 0.0F && unit.z == 0.0F, "ToUnitLength" + v.x + "," + v.y + "," + v.z);
                Assert.AreEqual(Vector3.allZero, v.unitLength, "unitLength");
            }
            Vector3 u = Vector3.ToUnitLength(new Vector3(3.0F, 0.0F, 4.0F));
            MathCheck.SameBits(0.6F, u.x, "x");
            MathCheck.SameBits(0.0F, u.y, "y");
            MathCheck.SameBits(0.8F, u.z, "z");
        }

        [Test]
        public void LengthsAreSinglePrecisionThroughDoubleSquareRoot()
        {
            Vector3 v = new Vector3(1.0F, 2.0F, 3.0F);
            MathCheck.SameBits(0x406F7751u, Vector3.LengthOf(v), "LengthOf");
            MathCheck.SameBits(0x406F7751u, v.length, "length");
            MathCheck.SameBits(0x406F7751u, Vector3.Separation(new Vector3(2.0F, 4.0F, 6.0F), v), "Separation");
            MathCheck.SameBits(14.0F, Vector3.SquaredLengthOf(v), "SquaredLengthOf");
            Vector3 unit = v.unitLength;
            MathCheck.SameBits(0x3E88D677u, unit.x, "unit x");
            MathCheck.SameBits(0x3F08D677u, unit.y, "unit y");
            MathCheck.SameBits(0x3F4D41B2u, unit.z, "unit z");
        }

        [Test]
        public void Vector2NearlyEqualIsBelowTheSquaredThreshold()
        {
            Vector2 origin = Vector2.allZero;
            Assert.IsTrue(Vector2.NearlyEqual(origin, new Vector2(0.000005F, 0.0F)), "2.5e-11 apart");
            Assert.IsFalse(Vector2.NearlyEqual(origin, new Vector2(0.00002F, 0.0F)), "4e-10 apart");
            Assert.IsFalse(Vector2.NearlyEqual(origin, new Vector2(float.NaN, 0.0F)), "NaN");
            Assert.IsTrue(Vector2.NearlyEqual(new Vector2(5.0F, -5.0F), new Vector2(5.0F, -5.0F)), "same");
        }

        [Test]
        public void Vector3NotNearlyEqualTreatsNaNAsUnchanged()
        {
            Vector3 a = new Vector3(1.0F, 2.0F, 3.0F);
            Assert.IsFalse(Vector3.NotNearlyEqual(a, new Vector3(float.NaN, 2.0F, 3.0F)), "NaN difference");
            Assert.IsFalse(Vector3.NotNearlyEqual(a, new Vector3(1.000001F, 2.0F, 3.0F)), "tiny difference");
            Assert.IsTrue(Vector3.NotNearlyEqual(a, new Vector3(1.001F, 2.0F, 3.0F)), "small difference");
            Assert.IsTrue(Vector3.NotNearlyEqual(a, new Vector3(1.0F, float.PositiveInfinity, 3.0F)), "infinite difference");
        }

        [Test]
        public void HashCodesUseRawBitsWithArithmeticShifts()
        {
            Assert.AreEqual(unchecked((int)0x42C00000u), new Vector2(-1.5F, 0.75F).GetHashCode(), "Vector2");
            Assert.AreEqual(unchecked((int)0xCF900000u), new Vector3(1.0F, -2.0F, -3.0F).GetHashCode(), "Vector3");
            Vector4 v4 = new Vector4();
            v4.x = -1.0F;
            v4.y = 2.0F;
            v4.z = -3.0F;
            v4.w = -4.0F;
            Assert.AreEqual(unchecked((int)0xAFD00000u), v4.GetHashCode(), "Vector4");
            // The class library folds -0 into 0; raw bits keep them apart.
            Assert.AreEqual(unchecked((int)0x80000000u), new Vector3(-0.0F, 0.0F, 0.0F).GetHashCode(), "-0");
        }

        [Test]
        public void EqualsComparesComponentsWithFloatEquals()
        {
            Vector3 a = new Vector3(1.0F, float.NaN, 0.0F);
            Assert.IsTrue(a.Equals(new Vector3(1.0F, float.NaN, -0.0F)), "NaN equals NaN, 0 equals -0");
            Assert.IsFalse(a.Equals(new Vector3(1.0F, float.NaN, 1e-30F)), "z differs");
            Assert.IsFalse(a.Equals(new Vector2(1.0F, float.NaN)), "other type");
            Assert.IsFalse(a.Equals(null), "null");
            Assert.IsTrue(new Vector2(1.0F, 2.0F).Equals(new Vector2(1.0F, 2.0F)), "Vector2");
            Assert.IsFalse(new Vector2(1.0F, 2.0F).Equals(new Vector2(1.0F, 2.5F)), "Vector2 y differs");
            Vector4 p = new Vector4();
            Vector4 q = new Vector4();
            q.w = 1.0F;
            Assert.IsFalse(p.Equals(q), "Vector4 w differs");
            Assert.IsFalse(p.Equals(new Quaternion(0.0F, 0.0F, 0.0F, 0.0F)), "Vector4 against Quaternion");
        }

        [Test]
        public void ArithmeticIsComponentWise()
        {
            Vector2 a = new Vector2(1.5F, -2.0F);
            Vector2 b = new Vector2(0.25F, 4.0F);
            Assert.AreEqual(new Vector2(1.75F, 2.0F), Vector2.Sum(a, b), "Vector2.Sum");
            Assert.AreEqual(new Vector2(1.25F, -6.0F), Vector2.Difference(a, b), "Vector2.Difference");
            Assert.AreEqual(new Vector2(-1.5F, 2.0F), Vector2.Negated(a), "Negated");
            Assert.AreEqual(new Vector2(3.0F, -4.0F), Vector2.Scaled(a, 2.0F), "Vector2.Scaled");
            MathCheck.SameBits(6.25F, a.squaredLength, "squaredLength");
            MathCheck.SameBits(16.0625F, Vector2.SquaredLengthOf(b), "SquaredLengthOf");
            Assert.AreEqual(new Vector2(1.0F, 2.0F), Vector2.FromVector3(new Vector3(1.0F, 2.0F, 3.0F)), "FromVector3");
            Assert.AreEqual(new Vector3(1.5F, -2.0F, 0.0F), Vector2.ToVector3(a), "ToVector3");

            Vector3 c = new Vector3(1.0F, 2.0F, 3.0F);
            Vector3 d = new Vector3(-4.0F, 0.5F, 8.0F);
            Assert.AreEqual(new Vector3(-3.0F, 2.5F, 11.0F), Vector3.Sum(c, d), "Vector3.Sum");
            Assert.AreEqual(new Vector3(5.0F, 1.5F, -5.0F), Vector3.Difference(c, d), "Vector3.Difference");
            Assert.AreEqual(new Vector3(-2.0F, -4.0F, -6.0F), Vector3.Scaled(c, -2.0F), "Vector3.Scaled");
            Assert.AreEqual(new Vector3(0.5F, 1.0F, 1.5F), Vector3.Divided(c, 2.0F), "Divided");
            Vector3 byZero = Vector3.Divided(c, 0.0F);
            Assert.IsTrue(float.IsPositiveInfinity(byZero.x) && float.IsPositiveInfinity(byZero.z), "no guard against 0");
        }

        [Test]
        public void NamedConstants()
        {
            Assert.AreEqual(new Vector3(0.0F, 0.0F, 0.0F), Vector3.allZero, "allZero");
            Assert.AreEqual(new Vector3(1.0F, 1.0F, 1.0F), Vector3.allOne, "allOne");
            Assert.AreEqual(new Vector3(1.0F, 0.0F, 0.0F), Vector3.axisX, "axisX");
            Assert.AreEqual(new Vector3(0.0F, 1.0F, 0.0F), Vector3.axisY, "axisY");
            Assert.AreEqual(new Vector3(0.0F, 0.0F, 1.0F), Vector3.axisZ, "axisZ");
            Assert.AreEqual(new Vector2(0.0F, 0.0F), Vector2.allZero, "Vector2.allZero");
        }

        [Test]
        public void ToStringFormatsEveryComponent()
        {
            using (new InvariantCultureScope())
            {
                Assert.AreEqual("(1.5, -2.0)", new Vector2(1.5F, -2.0F).ToString(), "Vector2");
                Assert.AreEqual("(1.0, 2.0, 3.5)", new Vector3(1.0F, 2.0F, 3.5F).ToString(), "Vector3");
                Vector4 v = new Vector4();
                v.w = 4.0F;
                Assert.AreEqual("(0.0, 0.0, 0.0, 4.0)", v.ToString(), "Vector4");
            }
        }

        [Test]
        public void ScalarMinimumMaximumAndClampsPassNaNAsTheRuntimeCompares()
        {
            MathCheck.SameBits(1.0F, Mathf.Smaller(float.NaN, 1.0F), "Smaller(NaN, 1)");
            MathCheck.IsNaN(Mathf.Smaller(1.0F, float.NaN), "Smaller(1, NaN)");
            MathCheck.SameBits(1.0F, Mathf.Larger(float.NaN, 1.0F), "Larger(NaN, 1)");
            MathCheck.IsNaN(Mathf.Larger(1.0F, float.NaN), "Larger(1, NaN)");
            MathCheck.SameBits(-3.0F, Mathf.Smaller(-3.0F, 2.0F), "Smaller");
            MathCheck.SameBits(2.0F, Mathf.Larger(-3.0F, 2.0F), "Larger");
            Assert.AreEqual(-3, Mathf.Smaller(-3, 2), "Smaller int");
            Assert.AreEqual(2, Mathf.Larger(-3, 2), "Larger int");

            MathCheck.IsNaN(Mathf.ClampToUnit(float.NaN), "ClampToUnit(NaN)");
            MathCheck.IsNaN(Mathf.ClampToRange(float.NaN, 0.0F, 1.0F), "ClampToRange(NaN)");
            float[,] unit = { { -0.5F, 0.0F }, { 2.0F, 1.0F }, { 0.25F, 0.25F }, { 0.0F, 0.0F }, { 1.0F, 1.0F } };
            for (int i = 0; i < unit.GetLength(0); i++)
                MathCheck.SameBits(unit[i, 1], Mathf.ClampToUnit(unit[i, 0]), "ClampToUnit(" + unit[i, 0] + ")");
            float[,] range = { { -7.0F, -2.0F }, { 9.0F, 3.0F }, { 1.5F, 1.5F } };
            for (int i = 0; i < range.GetLength(0); i++)
                MathCheck.SameBits(range[i, 1], Mathf.ClampToRange(range[i, 0], -2.0F, 3.0F), "ClampToRange(" + range[i, 0] + ")");
            Assert.AreEqual(-2, Mathf.ClampToRange(-7, -2, 3), "int below");
            Assert.AreEqual(3, Mathf.ClampToRange(9, -2, 3), "int above");
            Assert.AreEqual(0, Mathf.ClampToRange(0, -2, 3), "int inside");
        }

        [Test]
        public void RoundingAndRootsGoThroughDouble()
        {
            float[,] nearest = { { 2.5F, 2.0F }, { 3.5F, 4.0F }, { -2.5F, -2.0F }, { 0.5F, 0.0F }, { 1.4999999F, 1.0F }, { -0.7F, -1.0F } };
            for (int i = 0; i < nearest.GetLength(0); i++)
                MathCheck.SameBits(nearest[i, 1], Mathf.RoundNearest(nearest[i, 0]), "RoundNearest(" + nearest[i, 0] + ")");
            float[,] down = { { -0.5F, -1.0F }, { 2.999F, 2.0F }, { -3.0F, -3.0F } };
            for (int i = 0; i < down.GetLength(0); i++)
                MathCheck.SameBits(down[i, 1], Mathf.RoundDown(down[i, 0]), "RoundDown(" + down[i, 0] + ")");
            MathCheck.SameBits(3.0F, Mathf.SquareRoot(9.0F), "SquareRoot");
            MathCheck.IsNaN(Mathf.SquareRoot(-1.0F), "SquareRoot(-1)");
            MathCheck.SameBits(2.5F, Mathf.AbsoluteValue(-2.5F), "AbsoluteValue");
            MathCheck.SameBits((float)Math.Acos(0.25), Mathf.ArcCosine(0.25F), "ArcCosine");
            MathCheck.IsNaN(Mathf.ArcCosine(1.5F), "ArcCosine(1.5)");
        }

        [Test]
        public void BlendsClampTheirFactor()
        {
            MathCheck.SameBits(10.0F, Mathf.Blend(0.0F, 10.0F, 1.5F), "Blend t=1.5");
            MathCheck.SameBits(0.0F, Mathf.Blend(0.0F, 10.0F, -1.0F), "Blend t=-1");
            MathCheck.SameBits(0x3FD0624Eu, Mathf.Blend(1.1F, 2.7F, 0.33F), "Blend order");
            MathCheck.SameBits(360.0F, Mathf.BlendAngle(350.0F, 10.0F, 0.5F), "BlendAngle 350 to 10");
            MathCheck.SameBits(0.0F, Mathf.BlendAngle(10.0F, 350.0F, 0.5F), "BlendAngle 10 to 350");
            MathCheck.SameBits(0xC0CC7AC6u, Mathf.BlendAngle(12.3F, 345.6F, 0.7F), "BlendAngle order");
            MathCheck.SameBits(0.5F, Mathf.SmoothBlend(0.0F, 1.0F, 0.5F), "SmoothBlend 0.5");
            MathCheck.SameBits(0.15625F, Mathf.SmoothBlend(0.0F, 1.0F, 0.25F), "SmoothBlend 0.25");
            MathCheck.SameBits(1.0F, Mathf.SmoothBlend(0.0F, 1.0F, 7.0F), "SmoothBlend clamped");
            MathCheck.SameBits(0x4019D928u, Mathf.SmoothBlend(0.3F, 7.1F, 0.37F), "SmoothBlend order");
        }

        [Test]
        public void WrapKeepsTheRemainderPositive()
        {
            MathCheck.SameBits(359.0F, Mathf.Wrap(-1.0F, 360.0F), "Wrap(-1)");
            MathCheck.SameBits(5.0F, Mathf.Wrap(725.0F, 360.0F), "Wrap(725)");
            MathCheck.SameBits(0.0F, Mathf.Wrap(360.0F, 360.0F), "Wrap(360)");
            MathCheck.SameBits(0x434D6EA8u, Mathf.Wrap(-1234.5678F, 360.0F), "Wrap order");
        }

        [Test]
        public void ClosestPowerOfTwoRoundsHalfwayUp()
        {
            int[,] cases = {
                { 0, 0 }, { -1, 0 }, { -5, 0 }, { -1073741824, 0 }, { int.MinValue, 0 }, { 1, 1 }, { 2, 2 }, { 3, 4 },
                { 5, 4 }, { 6, 8 }, { 7, 8 }, { 100, 128 }, { 1610612735, 1073741824 },
                { 1610612736, int.MinValue }, { int.MaxValue, int.MinValue },
            };
            for (int i = 0; i < cases.GetLength(0); i++)
            {
                object result = MathCheck.CallPrivate(typeof(Mathf), "ClosestPowerOfTwo", new object[] { cases[i, 0] });
                Assert.AreEqual(cases[i, 1], result, "ClosestPowerOfTwo(" + cases[i, 0] + ")");
            }
        }

        [Test]
        public void PerlinNoiseCrossesAsTwoFloats()
        {
            float a = (float)MathCheck.CallPrivate(typeof(Mathf), "PerlinNoise", new object[] { 0.3F, 0.7F });
            float b = (float)MathCheck.CallPrivate(typeof(Mathf), "PerlinNoise", new object[] { 0.3F, 0.7F });
            float c = (float)MathCheck.CallPrivate(typeof(Mathf), "PerlinNoise", new object[] { 0.7F, 0.3F });
            MathCheck.SameBits(a, b, "the same point twice");
            Assert.IsTrue(a != c, "x and y arrive in order");
            Assert.IsTrue(a > -0.5F && a < 1.5F, "normalised range");
        }

        [Test]
        public void Vector3SlerpClampsItsFactorNatively()
        {
            Vector3 from = new Vector3(1.0F, 0.0F, 0.0F);
            Vector3 to = new Vector3(0.0F, 0.0F, 2.0F);
            object atOne = MathCheck.CallPrivate(typeof(Vector3), "Slerp", new object[] { from, to, 1.0F });
            object atTwo = MathCheck.CallPrivate(typeof(Vector3), "Slerp", new object[] { from, to, 2.0F });
            object atZero = MathCheck.CallPrivate(typeof(Vector3), "Slerp", new object[] { from, to, 0.0F });
            object atMinus = MathCheck.CallPrivate(typeof(Vector3), "Slerp", new object[] { from, to, -1.0F });
            Assert.AreEqual(atOne, atTwo, "t = 2 as t = 1");
            Assert.AreEqual(atZero, atMinus, "t = -1 as t = 0");
            Vector3 half = (Vector3)MathCheck.CallPrivate(typeof(Vector3), "Slerp", new object[] { from, to, 0.5F });
            MathCheck.Near(1.5F, half.length, 1e-5F, "length blends");
            MathCheck.Near(half.x, half.z, 1e-5F, "halfway round");
        }

        [Test]
        public void OrthoNormalizeWritesBackThroughTheReferences()
        {
            object[] two = { new Vector3(0.0F, 0.0F, 3.0F), new Vector3(1.0F, 0.0F, 1.0F) };
            MathCheck.CallPrivate(typeof(Vector3), "Internal_OrthoNormalize2", two);
            Assert.AreEqual(new Vector3(0.0F, 0.0F, 1.0F), two[0], "first normalised");
            Assert.AreEqual(new Vector3(1.0F, 0.0F, 0.0F), two[1], "second made orthogonal");

            object[] three = { new Vector3(2.0F, 0.0F, 0.0F), new Vector3(1.0F, 1.0F, 0.0F), new Vector3(1.0F, 1.0F, 1.0F) };
            MathCheck.CallPrivate(typeof(Vector3), "Internal_OrthoNormalize3", three);
            Assert.AreEqual(new Vector3(1.0F, 0.0F, 0.0F), three[0], "three: first");
            Assert.AreEqual(new Vector3(0.0F, 1.0F, 0.0F), three[1], "three: second");
            Assert.AreEqual(new Vector3(0.0F, 0.0F, 1.0F), three[2], "three: third");
        }

        [Test]
        public void RotateTowardsTakesItsArgumentsInOrder()
        {
            Vector3 current = new Vector3(1.0F, 0.0F, 0.0F);
            Vector3 target = new Vector3(0.0F, 0.0F, 3.0F);
            Vector3 turned = (Vector3)MathCheck.CallPrivate(typeof(Vector3), "RotateTowards",
                                                            new object[] { current, target, 0.0F, 0.5F });
            Assert.AreEqual(new Vector3(1.5F, 0.0F, 0.0F), turned, "no turn, length grows by 0.5");
            Vector3 reached = (Vector3)MathCheck.CallPrivate(typeof(Vector3), "RotateTowards",
                                                             new object[] { current, target, 10.0F, 10.0F });
            MathCheck.Near(0.0F, reached.x, 1e-5F, "reached x");
            MathCheck.Near(3.0F, reached.z, 1e-5F, "reached z");
        }
    }
}
