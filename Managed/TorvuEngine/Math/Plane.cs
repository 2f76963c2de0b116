using System;
using System.Runtime.InteropServices;

namespace TorvuEngine
{
    // The points p with dot(normal, p) + distance = 0; the positive side is
    // where the normal points. Laid out as the engine's Plane.
    [StructLayout(LayoutKind.Sequential)]
    public struct Plane
    {
        public Vector3 normal;
        public float distance;

        public Plane(Vector3 inNormal, float d)
        {
            normal = Vector3.ToUnitLength(inNormal);
            distance = d;
        }

        // Through the point.
        public Plane(Vector3 inNormal, Vector3 inPoint)
        {
            normal = Vector3.ToUnitLength(inNormal);
            distance = -(normal.x * inPoint.x + normal.y * inPoint.y + normal.z * inPoint.z);
        }

        // Signed: positive on the side the normal points to.
        public float GetDistanceToPoint(Vector3 inPt)
        {
            return normal.x * inPt.x + normal.y * inPt.y + normal.z * inPt.z + distance;
        }

        public bool GetSide(Vector3 inPt)
        {
            return GetDistanceToPoint(inPt) > 0.0F;
        }

        public override string ToString()
        {
            return String.Format("(normal:{0}, distance:{1})", normal, distance);
        }
    }
}
