using System;
using TorvuEngine;

namespace TorvuTests
{
    public class MathRotationTests
    {
        static readonly Quaternion kLeft = new Quaternion(0.1F, 0.2F, 0.3F, 0.9273618F);
        static readonly Quaternion kRight = new Quaternion(-0.35F, 0.45F, 0.15F, 0.8062258F);

        static void SameRotation(Quaternion expected, Quaternion actual, string what)
        {
            MathCheck.SameBits(expected.x, actual.x, what + " x");
            MathCheck.SameBits(expected.y, actual.y, what + " y");
            MathCheck.SameBits(expected.z, actual.z, what + " z");
            MathCheck.SameBits(expected.w, actual.w, what + " w");
        }

        static void NearVector(Vector3 expected, Vector3 actual, string what)
        {
            MathCheck.Near(expected.x, actual.x, 1e-5F, what + " x");
            MathCheck.Near(expected.y, actual.y, 1e-5F, what + " y");
            MathCheck.Near(expected.z, actual.z, 1e-5F, what + " z");
        }

        static Matrix4x4 Numbered(float scale, float diagonal)
        {
            Matrix4x4 m = Matrix4x4.unitMatrix;
            float[] values = new float[16];
            for (int r = 0; r < 4; r++)
                for (int c = 0; c < 4; c++)
                    values[r * 4 + c] = scale * (r * 4 + c) + diagonal * (r == c ? 1 : 0);
            SetRows(ref m, values);
            return m;
        }

        static void SetRows(ref Matrix4x4 m, float[] v)
        {
            m.m00 = v[0]; m.m01 = v[1]; m.m02 = v[2]; m.m03 = v[3];
            m.m10 = v[4]; m.m11 = v[5]; m.m12 = v[6]; m.m13 = v[7];
            m.m20 = v[8]; m.m21 = v[9]; m.m22 = v[10]; m.m23 = v[11];
            m.m30 = v[12]; m.m31 = v[13]; m.m32 = v[14]; m.m33 = v[15];
        }

        static float[] Rows(Matrix4x4 m)
        {
            return new float[] { m.m00, m.m01, m.m02, m.m03, m.m10, m.m11, m.m12, m.m13,
                                 m.m20, m.m21, m.m22, m.m23, m.m30, m.m31, m.m32, m.m33 };
        }

        [Test]
        public void ProductAndRotationFollowTheFixedOperationOrder()
        {
            Quaternion p = Quaternion.Product(kLeft, kRight);
            MathCheck.SameBits(0xBEB2AA1Au, p.x, "Product x");
            MathCheck.SameBits(0x3EEAC81Cu, p.y, "Product y");
            MathCheck.SameBits(0x3EFDF00Bu, p.z, "Product z");
            MathCheck.SameBits(0x3F25CD3Eu, p.w, "Product w");

            Vector3 v = Quaternion.RotateVector(kLeft, new Vector3(1.5F, -2.25F, 3.75F));
            MathCheck.SameBits(0x4078D4AEu, v.x, "RotateVector x");
            MathCheck.SameBits(0xBF93508Du, v.y, "RotateVector y");
            MathCheck.SameBits(0x400E294Au, v.z, "RotateVector z");

            MathCheck.SameBits(0x3F590070u, Quaternion.InnerProduct(kLeft, kRight), "InnerProduct");
            MathCheck.SameBits(0x42802A9Eu, Quaternion.AngleBetweenDegrees(kLeft, kRight), "AngleBetweenDegrees");
        }

        [Test]
        public void AngleBetweenIgnoresTheSignOfTheRotation()
        {
            Quaternion identity = Quaternion.noRotation;
            MathCheck.SameBits(0.0F, Quaternion.AngleBetweenDegrees(identity, identity), "with itself");
            MathCheck.SameBits(0.0F, Quaternion.AngleBetweenDegrees(identity, new Quaternion(0.0F, 0.0F, 0.0F, -1.0F)), "q and -q");
            Quaternion half = new Quaternion(1.0F, 0.0F, 0.0F, 0.0F);
            MathCheck.SameBits(0.0F, Quaternion.AngleBetweenDegrees(half, half), "half turn with itself");
            MathCheck.Near(180.0F, Quaternion.AngleBetweenDegrees(identity, half), 1e-3F, "half turn");
        }

        [Test]
        public void AngleAxisTakesDegreesAndFallsBackForAZeroAxis()
        {
            Assert.AreEqual(Quaternion.noRotation, Quaternion.AngleAxis(90.0F, Vector3.allZero), "zero axis");
            Quaternion half = Quaternion.AngleAxis(180.0F, new Vector3(0.0F, 2.0F, 0.0F));
            MathCheck.SameBits(0.0F, half.x, "x");
            MathCheck.SameBits(1.0F, half.y, "y");
            MathCheck.SameBits(0.0F, half.z, "z");
            MathCheck.SameBits(0xB33BBD2Eu, half.w, "w is the cosine of half of 3.1415927");
            NearVector(new Vector3(0.0F, 0.0F, -1.0F),
                       Quaternion.RotateVector(Quaternion.AngleAxis(90.0F, Vector3.axisY), Vector3.axisX), "90 about y");
        }

        [Test]
        public void LookRotationTurnsPlusZOntoTheDirection()
        {
            Assert.AreEqual(Quaternion.noRotation, Quaternion.LookRotation(Vector3.allZero), "zero direction");
            Quaternion right = Quaternion.LookRotation(new Vector3(2.0F, 0.0F, 0.0F));
            NearVector(Vector3.axisX, Quaternion.RotateVector(right, Vector3.axisZ), "forward");
            NearVector(Vector3.axisY, Quaternion.RotateVector(right, Vector3.axisY), "up kept");
            // Looking straight up leaves no use for the up vector; +z must still turn onto +y.
            Quaternion up = Quaternion.LookRotation(new Vector3(0.0F, 5.0F, 0.0F));
            NearVector(Vector3.axisY, Quaternion.RotateVector(up, Vector3.axisZ), "along up");
        }

        [Test]
        public void SlerpClampsItsFactor()
        {
            SameRotation(Quaternion.Slerp(kLeft, kRight, 1.0F), Quaternion.Slerp(kLeft, kRight, 1.5F), "t = 1.5");
            SameRotation(Quaternion.Slerp(kLeft, kRight, 0.0F), Quaternion.Slerp(kLeft, kRight, -0.5F), "t = -0.5");
            Quaternion lerpOne = (Quaternion)MathCheck.CallPrivate(typeof(Quaternion), "Lerp", new object[] { kLeft, kRight, 1.0F });
            Quaternion lerpOver = (Quaternion)MathCheck.CallPrivate(typeof(Quaternion), "Lerp", new object[] { kLeft, kRight, 1.5F });
            Quaternion lerpZero = (Quaternion)MathCheck.CallPrivate(typeof(Quaternion), "Lerp", new object[] { kLeft, kRight, 0.0F });
            Quaternion lerpUnder = (Quaternion)MathCheck.CallPrivate(typeof(Quaternion), "Lerp", new object[] { kLeft, kRight, -0.5F });
            SameRotation(lerpOne, lerpOver, "Lerp t = 1.5");
            SameRotation(lerpZero, lerpUnder, "Lerp t = -0.5");
            Quaternion mid = Quaternion.Slerp(Quaternion.noRotation, Quaternion.AngleAxis(90.0F, Vector3.axisY), 0.5F);
            MathCheck.Near(45.0F, Quaternion.AngleBetweenDegrees(Quaternion.noRotation, mid), 1e-3F, "halfway");
        }

        [Test]
        public void InverseFlipsTheSignsOfTheVectorPart()
        {
            SameRotation(new Quaternion(-1.0F, -2.0F, -3.0F, 4.0F), Quaternion.Inverse(new Quaternion(1.0F, 2.0F, 3.0F, 4.0F)), "(1, 2, 3, 4)");
            Quaternion inverse = Quaternion.Inverse(Quaternion.noRotation);
            MathCheck.SameBits(0x80000000u, inverse.x, "x is -0");
            MathCheck.SameBits(0x80000000u, inverse.y, "y is -0");
            MathCheck.SameBits(0x80000000u, inverse.z, "z is -0");
            MathCheck.SameBits(1.0F, inverse.w, "w");
        }

        [Test]
        public void DegreeAnglesConvertWithTheSinglePrecisionConstants()
        {
            Quaternion fromFloats = Quaternion.FromAnglesDegrees(30.0F, 45.0F, 60.0F);
            Quaternion fromVector = Quaternion.FromAnglesDegrees(new Vector3(30.0F, 45.0F, 60.0F));
            Quaternion assigned = Quaternion.noRotation;
            assigned.anglesDegrees = new Vector3(30.0F, 45.0F, 60.0F);
            Quaternion fromRadians = (Quaternion)MathCheck.CallPrivate(typeof(Quaternion), "Internal_FromEulerRad", new object[] {
                new Vector3(BitConverter.ToSingle(BitConverter.GetBytes(0x3F060A92), 0),
                            BitConverter.ToSingle(BitConverter.GetBytes(0x3F490FDB), 0),
                            BitConverter.ToSingle(BitConverter.GetBytes(0x3F860A92), 0)) });
            SameRotation(fromRadians, fromFloats, "three floats");
            SameRotation(fromRadians, fromVector, "vector");
            SameRotation(fromRadians, assigned, "set_anglesDegrees");
            NearVector(new Vector3(30.0F, 45.0F, 60.0F), fromFloats.anglesDegrees, "round trip");
        }

        [Test]
        public void AnglesOfAnUnnormalisedRotationAreThoseOfItsNormalisedForm()
        {
            Quaternion unit = new Quaternion(0.0F, 0.70710677F, 0.0F, 0.70710677F);
            Quaternion scaled = new Quaternion(0.0F, 0.70710677F * 4.0F, 0.0F, 0.70710677F * 4.0F);
            Assert.AreEqual(unit.anglesDegrees, scaled.anglesDegrees, "four times as long");
            NearVector(new Vector3(0.0F, 90.0F, 0.0F), unit.anglesDegrees, "90 about y");
        }

        [Test]
        public void AxisAngleRowsWriteThroughTheirOutArguments()
        {
            object[] arguments = { Quaternion.noRotation, new Vector3(5.0F, 5.0F, 5.0F), 7.0F };
            MathCheck.CallPrivate(typeof(Quaternion), "Internal_ToAxisAngleRad", arguments);
            Assert.AreEqual(new Vector3(1.0F, 0.0F, 0.0F), arguments[1], "no rotation gives the x axis");
            Assert.AreEqual(0.0F, arguments[2], "no angle");

            arguments = new object[] { Quaternion.AngleAxis(90.0F, new Vector3(0.0F, 0.0F, 3.0F)), Vector3.allZero, 0.0F };
            MathCheck.CallPrivate(typeof(Quaternion), "Internal_ToAxisAngleRad", arguments);
            NearVector(Vector3.axisZ, (Vector3)arguments[1], "axis");
            MathCheck.Near(1.5707964F, (float)arguments[2], 1e-5F, "angle in radians");

            Quaternion radians = (Quaternion)MathCheck.CallPrivate(typeof(Quaternion), "AxisAngle",
                                                                   new object[] { new Vector3(0.0F, 2.0F, 0.0F), 3.1415927F });
            SameRotation(Quaternion.AngleAxis(180.0F, new Vector3(0.0F, 2.0F, 0.0F)), radians, "AxisAngle in radians");
            Quaternion fromTo = (Quaternion)MathCheck.CallPrivate(typeof(Quaternion), "FromToRotation",
                                                                  new object[] { Vector3.axisX, new Vector3(0.0F, 4.0F, 0.0F) });
            NearVector(Vector3.axisY, Quaternion.RotateVector(fromTo, Vector3.axisX), "FromToRotation");
        }

        [Test]
        public void QuaternionHashEqualsAndText()
        {
            Quaternion q = new Quaternion(-1.0F, 2.0F, -3.0F, -4.0F);
            Assert.AreEqual(unchecked((int)0xAFD00000u), q.GetHashCode(), "hash");
            Assert.IsTrue(q.Equals(new Quaternion(-1.0F, 2.0F, -3.0F, -4.0F)), "same");
            Assert.IsFalse(q.Equals(new Quaternion(-1.0F, 2.0F, -3.0F, 4.0F)), "w differs");
            Assert.IsFalse(q.Equals(new Vector3(-1.0F, 2.0F, -3.0F)), "other type");
            using (new InvariantCultureScope())
                Assert.AreEqual("(-1.0, 2.0, -3.0, -4.0)", q.ToString(), "text");
        }

        [Test]
        public void MatrixProductAndProjectionFollowTheFixedOperationOrder()
        {
            Matrix4x4 a = Numbered(0.1F, 0.05F);
            Matrix4x4 b = Matrix4x4.unitMatrix;
            float[] bValues = new float[16];
            for (int r = 0; r < 4; r++)
                for (int c = 0; c < 4; c++)
                    bValues[r * 4 + c] = 1.0F / (1 + r + 2 * c) - 0.3F * (r == 3 ? 1 : 0);
            SetRows(ref b, bValues);
            uint[] expected = {
                0x3E1B4E82u, 0x3D2AAAABu, 0x3B337190u, 0xBC948FB2u, 0x3F570A3Du, 0x3E9851ECu, 0x3E0A1E3Cu, 0x3D5748A8u,
                0x3FC5C28Fu, 0x3F0E147Au, 0x3E88F5C2u, 0x3DFCD498u, 0x400F4E82u, 0x3F4C5F92u, 0x3EC55556u, 0x3E37CAAEu,
            };
            float[] product = Rows(Matrix4x4.Product(a, b));
            for (int i = 0; i < 16; i++)
                MathCheck.SameBits(expected[i], product[i], "element (" + i / 4 + ", " + i % 4 + ")");

            Vector3 projected = a.ProjectPoint(new Vector3(0.7F, -1.3F, 2.9F));
            MathCheck.SameBits(0x3E28DFBCu, projected.x, "ProjectPoint x");
            MathCheck.SameBits(0x3ED7A9F3u, projected.y, "ProjectPoint y");
            MathCheck.SameBits(0x3F3E1E1Fu, projected.z, "ProjectPoint z");
        }

        [Test]
        public void ProjectPointEdgeCases()
        {
            Vector3 p = new Vector3(1.25F, -7.5F, 3.0F);
            Assert.AreEqual(p, Matrix4x4.unitMatrix.ProjectPoint(p), "identity");
            Matrix4x4 flat = Matrix4x4.unitMatrix;
            flat.m33 = 0.0F;
            Vector3 broken = flat.ProjectPoint(p);
            Assert.IsTrue(float.IsInfinity(broken.x) && float.IsInfinity(broken.y) && float.IsInfinity(broken.z), "w = 0");
            Vector3 origin = flat.ProjectPoint(Vector3.allZero);
            MathCheck.IsNaN(origin.x, "0 times infinity");
        }

        [Test]
        public void UnitMatrixAndIdentityTestAreStrict()
        {
            float[] unit = Rows(Matrix4x4.unitMatrix);
            for (int i = 0; i < 16; i++)
                MathCheck.SameBits(i % 5 == 0 ? 1.0F : 0.0F, unit[i], "element " + i);
            Assert.AreEqual(true, MathCheck.GetPrivateProperty(Matrix4x4.unitMatrix, "isIdentity"), "identity");
            float[,] offsets = { { 0.00001F, 0.0F }, { 0.0000099F, 1.0F }, { -0.00001F, 0.0F }, { float.NaN, 0.0F } };
            for (int i = 0; i < offsets.GetLength(0); i++)
            {
                Matrix4x4 m = Matrix4x4.unitMatrix;
                m.m01 = offsets[i, 0];
                Assert.AreEqual(offsets[i, 1] != 0.0F, MathCheck.GetPrivateProperty(m, "isIdentity"), "off-diagonal " + offsets[i, 0]);
                m = Matrix4x4.unitMatrix;
                m.m33 = 1.0F + offsets[i, 0];
                Assert.AreEqual(offsets[i, 1] != 0.0F, MathCheck.GetPrivateProperty(m, "isIdentity"), "last diagonal " + offsets[i, 0]);
            }
        }

        [Test]
        public void InverseOfASingularMatrixLeavesItAlone()
        {
            Matrix4x4 zero = new Matrix4x4();
            float[] inverse = Rows(Matrix4x4.Inverse(zero));
            for (int i = 0; i < 16; i++)
                MathCheck.SameBits(0.0F, inverse[i], "element " + i);
            Matrix4x4 sentinel = Numbered(1.0F, 0.0F);
            object[] arguments = { zero, sentinel };
            Assert.AreEqual(false, MathCheck.CallPrivate(typeof(Matrix4x4), "Invert", arguments), "Invert fails");
            Assert.AreEqual(sentinel, arguments[1], "output untouched");
        }

        [Test]
        public void TrsAndItsInverseCrossAsWholeMatrices()
        {
            Vector3 position = new Vector3(1.0F, -2.0F, 3.0F);
            Quaternion rotation = Quaternion.AngleAxis(90.0F, Vector3.axisY);
            Vector3 scale = new Vector3(2.0F, 3.0F, 4.0F);
            Matrix4x4 trs = Matrix4x4.TRS(position, rotation, scale);
            MathCheck.SameBits(1.0F, trs.m03, "translation x in row 0, column 3");
            MathCheck.SameBits(-2.0F, trs.m13, "translation y");
            MathCheck.SameBits(3.0F, trs.m23, "translation z");
            MathCheck.SameBits(1.0F, trs.m33, "corner");
            NearVector(new Vector3(1.0F, -2.0F, 1.0F), trs.ProjectPoint(new Vector3(1.0F, 0.0F, 0.0F)), "x scaled and turned onto -z");

            Matrix4x4 round = Matrix4x4.Product(trs, trs.invertedMatrix);
            float[] rows = Rows(round);
            for (int i = 0; i < 16; i++)
                MathCheck.Near(i % 5 == 0 ? 1.0F : 0.0F, rows[i], 1e-5F, "TRS times its inverse, element " + i);

            object[] arguments = { trs, new Matrix4x4() };
            Assert.AreEqual(true, MathCheck.CallPrivate(typeof(Matrix4x4), "Invert", arguments), "Invert succeeds");
            Assert.AreEqual(Matrix4x4.Inverse(trs), arguments[1], "Invert agrees with Inverse");

            Matrix4x4 transposed = (Matrix4x4)MathCheck.CallPrivate(typeof(Matrix4x4), "Transpose", new object[] { trs });
            MathCheck.SameBits(1.0F, transposed.m30, "transposed translation");
        }

        [Test]
        public void OrthoAndPerspectiveTakeTheirArgumentsInOrder()
        {
            Matrix4x4 ortho = (Matrix4x4)MathCheck.CallPrivate(typeof(Matrix4x4), "Ortho",
                                                                new object[] { 0.0F, 4.0F, -1.0F, 1.0F, 1.0F, 3.0F });
            MathCheck.SameBits(0.5F, ortho.m00, "2 / (right - left)");
            MathCheck.SameBits(-1.0F, ortho.m03, "-(right + left) / (right - left)");
            MathCheck.SameBits(1.0F, ortho.m11, "2 / (top - bottom)");
            MathCheck.SameBits(-1.0F, ortho.m22, "-2 / (far - near)");
            MathCheck.SameBits(-2.0F, ortho.m23, "-(far + near) / (far - near)");
            Matrix4x4 perspective = (Matrix4x4)MathCheck.CallPrivate(typeof(Matrix4x4), "Perspective",
                                                                      new object[] { 90.0F, 2.0F, 1.0F, 3.0F });
            MathCheck.Near(0.5F, perspective.m00, 1e-6F, "cot / aspect");
            MathCheck.Near(1.0F, perspective.m11, 1e-6F, "cot");
            MathCheck.SameBits(-2.0F, perspective.m22, "(near + far) / (near - far)");
            MathCheck.SameBits(-3.0F, perspective.m23, "2 far near / (near - far)");
            MathCheck.SameBits(-1.0F, perspective.m32, "-1");
            MathCheck.SameBits(0.0F, perspective.m33, "0");
        }

        [Test]
        public void MatrixTextIsRowByRow()
        {
            Matrix4x4 m = Matrix4x4.unitMatrix;
            m.m01 = 2.0F;
            m.m30 = -3.0F;
            using (new InvariantCultureScope())
                Assert.AreEqual("1.00000\t2.00000\t0.00000\t0.00000\n0.00000\t1.00000\t0.00000\t0.00000\n" +
                                "0.00000\t0.00000\t1.00000\t0.00000\n-3.00000\t0.00000\t0.00000\t1.00000\n", m.ToString(), "text");
        }

        [Test]
        public void RectEdgesMoveAsTheirSettersSay()
        {
            Rect r = new Rect(0.0F, 0.0F, 10.0F, 10.0F);
            r.lowX = 2.0F;
            Assert.AreEqual(new Rect(2.0F, 0.0F, 8.0F, 10.0F), r, "lowX keeps the right edge");
            r.lowY = -5.0F;
            Assert.AreEqual(new Rect(2.0F, -5.0F, 8.0F, 15.0F), r, "lowY keeps the bottom edge");
            r.highX = 20.0F;
            Assert.AreEqual(new Rect(2.0F, -5.0F, 18.0F, 15.0F), r, "highX keeps the left edge");
            r.highY = 0.0F;
            Assert.AreEqual(new Rect(2.0F, -5.0F, 18.0F, 5.0F), r, "highY keeps the top edge");
            r.posX = 7.0F;
            r.posY = 8.0F;
            Assert.AreEqual(new Rect(7.0F, 8.0F, 18.0F, 5.0F), r, "position keeps the size");
            r.sizeX = 1.0F;
            r.sizeY = 2.0F;
            Assert.AreEqual(new Rect(7.0F, 8.0F, 1.0F, 2.0F), r, "size keeps the position");
            Assert.AreEqual(7.0F, r.posX, "posX");
            Assert.AreEqual(8.0F, r.lowY, "lowY");
            Assert.AreEqual(8.0F, r.highX, "highX");
            Assert.AreEqual(10.0F, r.highY, "highY");
            Assert.AreEqual(1.0F, r.sizeX, "sizeX");
            Assert.AreEqual(2.0F, r.sizeY, "sizeY");
            r.Assign(1.0F, 2.0F, 3.0F, 4.0F);
            Assert.AreEqual(new Rect(1.0F, 2.0F, 3.0F, 4.0F), r, "Assign");
            Assert.AreEqual(1.0F, r.left, "left field");
            Assert.AreEqual(2.0F, r.top, "top field");
        }

        [Test]
        public void RectEnclosesItsLowEdgesOnly()
        {
            Rect r = new Rect(0.0F, 0.0F, 10.0F, 10.0F);
            object[,] cases = {
                { new Vector2(10.0F, 5.0F), false }, { new Vector2(0.0F, 0.0F), true }, { new Vector2(5.0F, 10.0F), false },
                { new Vector2(9.999F, 9.999F), true }, { new Vector2(-0.001F, 5.0F), false }, { new Vector2(5.0F, -0.001F), false },
                { new Vector2(float.NaN, 5.0F), false }, { new Vector2(5.0F, float.NaN), false },
            };
            for (int i = 0; i < cases.GetLength(0); i++)
                Assert.AreEqual(cases[i, 1], r.Encloses((Vector2)cases[i, 0]), "Encloses " + cases[i, 0]);
            Rect nan = new Rect(float.NaN, 0.0F, 10.0F, 10.0F);
            Assert.IsFalse(nan.Encloses(new Vector2(5.0F, 5.0F)), "NaN rectangle");
        }

        [Test]
        public void RectComparisonsAndHash()
        {
            Rect r = new Rect(-1.0F, -2.0F, 3.0F, -4.0F);
            Assert.AreEqual(unchecked((int)0xAEC00000u), r.GetHashCode(), "hash of left, width, top, height");
            Assert.IsFalse(Rect.Differs(r, new Rect(-1.0F, -2.0F, 3.0F, -4.0F)), "same");
            Assert.IsTrue(Rect.Differs(r, new Rect(-1.0F, -2.0F, 3.0F, 4.0F)), "height");
            Assert.IsTrue(Rect.Differs(r, new Rect(-1.0F, 2.0F, 3.0F, -4.0F)), "top");
            Rect nan = new Rect(float.NaN, 0.0F, 0.0F, 0.0F);
            Assert.IsTrue(Rect.Differs(nan, nan), "NaN differs from itself");
            Assert.IsTrue(nan.Equals(nan), "yet Equals uses float Equals");
            Assert.IsFalse(r.Equals(new Color(-1.0F, -2.0F, 3.0F, -4.0F)), "other type");
            using (new InvariantCultureScope())
                Assert.AreEqual("(left:-1.00, top:-2.00, width:3.00, height:-4.00)", r.ToString(), "text");
        }

        [Test]
        public void BoundsRowsTestPointsAndRays()
        {
            Bounds box = new Bounds();
            box.center = new Vector3(1.0F, 0.0F, 0.0F);
            box.extents = new Vector3(1.0F, 2.0F, 3.0F);
            Assert.AreEqual(true, MathCheck.CallPrivate(typeof(Bounds), "Internal_Contains", new object[] { box, new Vector3(2.0F, 2.0F, -3.0F) }), "corner");
            Assert.AreEqual(false, MathCheck.CallPrivate(typeof(Bounds), "Internal_Contains", new object[] { box, new Vector3(2.1F, 0.0F, 0.0F) }), "outside");
            Assert.AreEqual(4.0F, MathCheck.CallPrivate(typeof(Bounds), "Internal_SqrDistance", new object[] { box, new Vector3(4.0F, 0.0F, 0.0F) }), "2 units off");
            Assert.AreEqual(0.0F, MathCheck.CallPrivate(typeof(Bounds), "Internal_SqrDistance", new object[] { box, box.center }), "inside");

            Ray ray = new Ray();
            ray.origin = new Vector3(-5.0F, 0.0F, 0.0F);
            ray.direction = Vector3.axisX;
            object[] arguments = { ray, box, -1.0F };
            Assert.AreEqual(true, MathCheck.CallPrivate(typeof(Bounds), "Internal_IntersectRay", arguments), "hit");
            Assert.AreEqual(5.0F, arguments[2], "entry distance");
            ray.direction = Vector3.axisY;
            arguments = new object[] { ray, box, -1.0F };
            Assert.AreEqual(false, MathCheck.CallPrivate(typeof(Bounds), "Internal_IntersectRay", arguments), "miss");
        }

        [Test]
        public void ShapesAndColoursFormatTheirFields()
        {
            Ray ray = new Ray();
            ray.origin = new Vector3(1.0F, 2.0F, 3.0F);
            ray.direction = Vector3.axisZ;
            Bounds box = new Bounds();
            box.extents = Vector3.allOne;
            using (new InvariantCultureScope())
            {
                Assert.AreEqual("Origin: (1.0, 2.0, 3.0), Dir: (0.0, 0.0, 1.0)", ray.ToString(), "Ray");
                Assert.AreEqual("Center: (0.0, 0.0, 0.0), Extents: (1.0, 1.0, 1.0)", box.ToString(), "Bounds");
                Assert.AreEqual("RGBA(1.000, 0.000, 0.000, 1.000)", Color.opaqueRed.ToString(), "Color");
            }
        }

        [Test]
        public void ColourConstructorsAndConstants()
        {
            Color c = new Color(0.25F, 0.5F, 0.75F);
            Assert.AreEqual(1.0F, c.a, "three components give an opaque colour");
            Assert.AreEqual(new Color(0.25F, 0.5F, 0.75F, 1.0F), c, "fields in order");
            Color d = new Color(0.1F, 0.2F, 0.3F, 0.4F);
            Assert.IsTrue(d.r == 0.1F && d.g == 0.2F && d.b == 0.3F && d.a == 0.4F, "four components");
            Assert.AreEqual(new Color(1.0F, 0.0F, 0.0F, 1.0F), Color.opaqueRed, "red");
            Assert.AreEqual(new Color(1.0F, 1.0F, 1.0F, 1.0F), Color.opaqueWhite, "white");
            Assert.AreEqual(new Color(0.0F, 0.0F, 0.0F, 1.0F), Color.opaqueBlack, "black");
        }
    }
}
