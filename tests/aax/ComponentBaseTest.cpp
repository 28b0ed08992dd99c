/*
 * Checks the reference counting and interface queries of CACFUnknown through a subclass whose
 * destructor sets a flag. sLiveObjectCount rises on construction and falls on destruction.
 * InternalQueryInterface hands out the IACFUnknown interface with one reference, and refuses
 * unknown identifiers and a null out pointer without taking one.
 */
#include <gtest/gtest.h>

#include "AAX_UIDs.h"
#include "CACFUnknown.h"

namespace
{

// Records its own deletion, so a test sees when the last release destroyed it.
class Counted : public CACFUnknown
{
public:
    explicit Counted (bool& deleted) : mDeleted (deleted) {}
    ~Counted() override { mDeleted = true; }

private:
    bool& mDeleted;
};

TEST (ComponentBaseTest, LiveObjectsAreCounted)
{
    // The count is shared by all objects, so each check is made relative to the value read at the
    // start.
    const int32_t before = sLiveObjectCount.load();
    bool deletedA = false, deletedB = false;

    auto* a = new Counted (deletedA);
    EXPECT_EQ (sLiveObjectCount.load(), before + 1);
    auto* b = new Counted (deletedB);
    EXPECT_EQ (sLiveObjectCount.load(), before + 2);

    delete a;
    EXPECT_EQ (sLiveObjectCount.load(), before + 1);
    delete b;
    EXPECT_EQ (sLiveObjectCount.load(), before);
}

TEST (ComponentBaseTest, BaseInterfaceQueryHandsOutTheInnerInterfaceWithAReference)
{
    bool deleted = false;
    auto* object = new Counted (deleted);

    void* out = nullptr;
    ASSERT_EQ (object->InternalQueryInterface (IID_IACFUnknown, &out), ACF_OK);
    ASSERT_NE (out, nullptr);

    auto* unknown = static_cast<IACFUnknown*> (out);
    // A fresh object holds no references, so AddRef returning 2 shows that the query added exactly
    // one.
    EXPECT_EQ (unknown->AddRef(), 2u);  // the query took the first reference
    EXPECT_EQ (unknown->Release(), 1u);

    // Its inner interface forwards to the object: a second query through it counts too.
    void* again = nullptr;
    ASSERT_EQ (unknown->QueryInterface (IID_IACFUnknown, &again), ACF_OK);
    EXPECT_EQ (again, out);
    EXPECT_EQ (unknown->Release(), 1u);

    const int32_t live = sLiveObjectCount.load();
    // The release that reaches zero deletes the object; both the flag and the live count show it.
    EXPECT_EQ (unknown->Release(), 0u);
    EXPECT_TRUE (deleted);
    EXPECT_EQ (sLiveObjectCount.load(), live - 1);
}

TEST (ComponentBaseTest, UnknownInterfaceIsRefusedWithoutAReference)
{
    bool deleted = false;
    auto* object = new Counted (deleted);

    // The non-null start value shows that a refusal writes nullptr to the out pointer.
    void* out = reinterpret_cast<void*> (0x1);
    EXPECT_EQ (object->InternalQueryInterface (IID_IAAXEffectParametersV1, &out), ACF_E_NOINTERFACE);
    EXPECT_EQ (out, nullptr);

    // AddRef going from 0 to 1 shows that the refused query took no reference; the release then
    // frees the object.
    EXPECT_EQ (object->InternalAddRef(), 1u);
    EXPECT_EQ (object->InternalRelease(), 0u);
    EXPECT_TRUE (deleted);
}

TEST (ComponentBaseTest, NullOutPointerIsRefused)
{
    bool deleted = false;
    auto* object = new Counted (deleted);

    EXPECT_NE (object->InternalQueryInterface (IID_IACFUnknown, nullptr), ACF_OK);
    EXPECT_EQ (object->InternalAddRef(), 1u);
    object->InternalRelease();
    EXPECT_TRUE (deleted);
}

} // namespace
