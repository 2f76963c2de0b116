using TorvuEngine;

namespace TorvuTests
{
    public class ObjectTests
    {
        [Test]
        void LiveWrapperIsNotNull()
        {
            Object gameObject = Native.CreateGameObject();
            Assert.IsTrue(gameObject != null, "a live object differs from null");
            Assert.IsFalse(gameObject == null, "a live object is not null");
            Assert.IsTrue(gameObject, "a live object converts to true");
            Assert.IsTrue(gameObject.GetInstanceID() != 0, "the wrapper holds the instance ID");
            Native.DestroyObject(gameObject.GetInstanceID());
        }

        [Test]
        void DestroyedWrapperEqualsNull()
        {
            Object gameObject = Native.CreateGameObject();
            int instanceID = gameObject.GetInstanceID();
            Native.DestroyObject(instanceID);
            Assert.IsTrue(gameObject == null, "a destroyed object's wrapper compares equal to null");
            Assert.IsFalse(gameObject != null, "and does not differ from null");
            Assert.IsFalse(gameObject, "and converts to false");
            Assert.IsTrue(gameObject.Equals(null), "Equals(null) agrees");
            Assert.AreEqual(instanceID, gameObject.GetInstanceID(), "the instance ID stays in the wrapper");
        }

        [Test]
        void TwoWrappersOfOneDestroyedObjectAreEqual()
        {
            Object gameObject = Native.CreateGameObject();
            Object same = gameObject;
            Native.DestroyObject(gameObject.GetInstanceID());
            Assert.IsTrue(gameObject == same, "both count as null, so they are equal");
        }

        [Test]
        void DistinctLiveObjectsDiffer()
        {
            Object first = Native.CreateGameObject();
            Object second = Native.CreateGameObject();
            Assert.IsTrue(first != second, "two live objects differ");
            Object alias = first;
            Assert.IsTrue(first == alias, "an object equals itself");
            Assert.AreEqual(first.GetInstanceID(), first.GetHashCode(), "the hash is the instance ID");
            Native.DestroyObject(first.GetInstanceID());
            Native.DestroyObject(second.GetInstanceID());
        }

        [Test]
        void NullReferencesAreEqual()
        {
            Object none = null;
            Assert.IsTrue(none == null, "null equals null");
            Assert.IsFalse(none, "null converts to false");
        }
    }
}
