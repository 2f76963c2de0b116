using System.Collections;

namespace TorvuEngine
{
    // The members scripts build on top of the transform's internal calls.
    // Spaces: 0 is world space, 1 the transform's own space.
    public partial class Transform : IEnumerable
    {
        // Euler angles in degrees of the world rotation.
        public Vector3 rotationDegrees
        {
            get { return rotation.anglesDegrees; }
            set { rotation = Quaternion.FromAnglesDegrees(value); }
        }

        // Euler angles in degrees of the rotation relative to the parent.
        public Vector3 localRotationDegrees
        {
            get { return localRotation.anglesDegrees; }
            set { localRotation = Quaternion.FromAnglesDegrees(value); }
        }

        // Points +z along the direction, keeping up as near world up as it can.
        public Vector3 facing
        {
            set { rotation = Quaternion.LookRotation(value); }
        }

        public void Move(Vector3 offset, int space)
        {
            if (space != 0)
                position = Vector3.Sum(position, TransformDirection(offset));
            else
                position = Vector3.Sum(position, offset);
        }

        public void Move(Vector3 offset)
        {
            Move(offset, 1);
        }

        public void Turn(Vector3 eulerAngles, int space)
        {
            Quaternion turn = Quaternion.FromAnglesDegrees(eulerAngles);
            if (space == 1)
            {
                localRotation = Quaternion.Product(localRotation, turn);
            }
            else
            {
                // Conjugating by the current rotation expresses the world-space
                // turn in the transform's own space before applying it.
                Quaternion current = rotation;
                rotation = Quaternion.Product(current, Quaternion.Product(Quaternion.Product(Quaternion.Inverse(current), turn), current));
            }
        }

        public void Turn(Vector3 eulerAngles)
        {
            Turn(eulerAngles, 1);
        }

        public void Turn(float x, float y, float z, int space)
        {
            Turn(new Vector3(x, y, z), space);
        }

        public void Turn(float x, float y, float z)
        {
            Turn(new Vector3(x, y, z), 1);
        }

        // Swings the transform round the axis through the point, turning it
        // with the swing.
        public void OrbitAbout(Vector3 point, Vector3 axis, float degrees)
        {
            Quaternion swing = Quaternion.AngleAxis(degrees, axis);
            position = Vector3.Sum(point, Quaternion.RotateVector(swing, Vector3.Difference(position, point)));
            RotateAround(axis, degrees * 0.017453292F);
        }

        // Turns the transform so that +z points at the target; a dead or
        // missing target leaves it as it is.
        public void FaceTowards(Transform target, Vector3 up)
        {
            if (target)
                LookAt(target.position, up);
        }

        public void FaceTowards(Transform target)
        {
            FaceTowards(target, new Vector3(0.0F, 1.0F, 0.0F));
        }

        // Walks the children in order. The count is read on every step, so
        // children added during the walk are visited too.
        public IEnumerator GetEnumerator()
        {
            return new ChildCursor(this);
        }

        private sealed class ChildCursor : IEnumerator
        {
            private Transform m_Outer;
            private int m_CurrentIndex = -1;

            internal ChildCursor(Transform outer)
            {
                m_Outer = outer;
            }

            public object Current
            {
                get { return m_Outer.GetChild(m_CurrentIndex); }
            }

            public bool MoveNext()
            {
                int childCount = m_Outer.childCount;
                return ++m_CurrentIndex < childCount;
            }

            public void Reset()
            {
                m_CurrentIndex = -1;
            }
        }
    }
}
