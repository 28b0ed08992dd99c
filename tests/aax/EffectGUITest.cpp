/*
 * Exercises the AAX_CEffectGUI base through TestGUI, which records the hook calls and parameter
 * announcements the base makes. The fixture initializes the effect from EffectFixtureBase and
 * holds one reference to a fresh TestGUI, which TearDown releases. The tests follow the base's
 * life cycle. Initialize with a host takes a reference on the effect and builds the contents,
 * SetViewContainer attaches or replaces the view and announces every parameter, and Uninitialize
 * or destruction detaches the view and drops the effect. The fixed return values and the interface
 * IDs answered are checked last.
 */
#include "EffectTestDoubles.h"

#include <gtest/gtest.h>

using namespace effect_tests;

namespace
{
class TestGUI : public AAX_CEffectGUI
{
public:
    void CreateViewContents() override { calls.push_back ("contents"); }
    // Records the container type as a number; the HWND views used below record create:3.
    void CreateViewContainer() override { calls.push_back ("create:" + std::to_string (GetViewContainerType())); }
    void DeleteViewContainer() override { calls.push_back ("delete"); }

    // Collects each identifier the base announces, in order.
    AAX_Result ParameterUpdated (AAX_CParamID id) override
    {
        updated.emplace_back (id);
        return AAX_SUCCESS;
    }

    std::vector<std::string> calls;
    std::vector<std::string> updated;
};

// A host object that offers no effect interface.
class BareHost : public IACFUnknown
{
public:
    // Refuses every interface and clears the output; the counts are constant because the object
    // lives on the stack and is never freed through Release.
    ACFRESULT QueryInterface (const acfIID&, void** out) override { *out = nullptr; return ACF_E_NOINTERFACE; }
    acfUInt32 AddRef() override { return 1; }
    acfUInt32 Release() override { return 1; }
};

class EffectGUI : public EffectFixtureBase, public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ (AAX_SUCCESS, effect->Initialize (&host));
        gui = new TestGUI();
        // A new TestGUI starts with no references, so this AddRef gives the fixture the only one
        // and TearDown's Release frees it.
        gui->AddRef();
    }

    void TearDown() override { gui->Release(); }

    // The effect's reference count, read without changing it.
    acfUInt32 effectReferences()
    {
        // Relies on Release returning the count left after it. The pair cancels out, so the value
        // returned is the count before the pair.
        effect->AddRef();
        return effect->Release();
    }

    TestGUI* gui = nullptr;
    FakeViewContainer view;
};
} // namespace

TEST_F (EffectGUI, InitializeNeedsAHostObject)
{
    EXPECT_EQ (AAX_ERROR_NOT_INITIALIZED, gui->Initialize (nullptr));
    EXPECT_TRUE (gui->calls.empty());
    // A refused Initialize leaves no effect interface behind.
    EXPECT_EQ (nullptr, gui->GetEffectParameters());
}

TEST_F (EffectGUI, InitializeHoldsTheEffectAndBuildsTheContents)
{
    const auto before = effectReferences();
    EXPECT_EQ (AAX_SUCCESS, gui->Initialize (&host));
    EXPECT_EQ ((std::vector<std::string> { "contents" }), gui->calls);
    EXPECT_EQ (static_cast<AAX_IEffectParameters*> (effect), gui->GetEffectParameters());
    // While initialized, the GUI holds exactly one extra reference on the effect, and Uninitialize
    // gives it back.
    EXPECT_EQ (before + 1, effectReferences());

    EXPECT_EQ (AAX_SUCCESS, gui->Uninitialize());
    EXPECT_EQ (before, effectReferences());
    EXPECT_EQ (nullptr, gui->GetEffectParameters());
}

TEST_F (EffectGUI, AttachingAViewAnnouncesEveryParameterInRegistryOrder)
{
    ASSERT_EQ (AAX_SUCCESS, gui->Initialize (&host));
    // Before a view is attached, the container type is NULL and the pointer is null.
    EXPECT_EQ (AAX_eViewContainer_Type_NULL, gui->GetViewContainerType());
    EXPECT_EQ (nullptr, gui->GetViewContainerPtr());

    EXPECT_EQ (AAX_SUCCESS, gui->SetViewContainer (&view));
    EXPECT_EQ ((std::vector<std::string> { "contents", "create:3" }), gui->calls);
    EXPECT_EQ (AAX_eViewContainer_Type_HWND, gui->GetViewContainerType());
    // The container pointer is the window held by the fake view, not the view object itself.
    EXPECT_EQ (&view.window, gui->GetViewContainerPtr());
    EXPECT_NE (nullptr, gui->GetViewContainer());

    // Eleven announcements: the ten test parameters in registry order, then the master bypass,
    // which the effect registers last.
    ASSERT_EQ (11u, gui->updated.size());

    for (size_t i = 0; i < 10; ++i)
        EXPECT_EQ (kParameterIDs[i], gui->updated[i]);

    EXPECT_EQ ("MasterBypassID", gui->updated[10]);

    EXPECT_EQ (AAX_SUCCESS, gui->SetViewContainer (nullptr));
    // Detaching runs DeleteViewContainer and resets the type to NULL.
    EXPECT_EQ ("delete", gui->calls.back());
    EXPECT_EQ (AAX_eViewContainer_Type_NULL, gui->GetViewContainerType());
    EXPECT_EQ (nullptr, gui->GetViewContainer());
}

TEST_F (EffectGUI, ANewViewReplacesTheOldOneWithoutDeletingTheContents)
{
    FakeViewContainer other;
    ASSERT_EQ (AAX_SUCCESS, gui->Initialize (&host));
    gui->SetViewContainer (&view);
    gui->SetViewContainer (&other);

    // Replacing a view calls CreateViewContainer again with no DeleteViewContainer in between,
    // while CreateViewContents still ran only once, from Initialize.
    EXPECT_EQ ((std::vector<std::string> { "contents", "create:3", "create:3" }), gui->calls);
    EXPECT_EQ (&other.window, gui->GetViewContainerPtr());
}

TEST_F (EffectGUI, UninitializeDetachesAnAttachedView)
{
    ASSERT_EQ (AAX_SUCCESS, gui->Initialize (&host));
    gui->SetViewContainer (&view);
    EXPECT_EQ (AAX_SUCCESS, gui->Uninitialize());
    EXPECT_EQ ("delete", gui->calls.back());
    EXPECT_EQ (nullptr, gui->GetViewContainerPtr());
}

TEST_F (EffectGUI, DestroyingWithAViewAttachedIsSafe)
{
    const auto before = effectReferences();
    auto* other = new TestGUI();
    other->AddRef();
    ASSERT_EQ (AAX_SUCCESS, other->Initialize (&host));
    other->SetViewContainer (&view);
    // Release returns zero, so the GUI is destroyed while still attached; the effect's count
    // returning to its earlier value shows the destructor dropped its reference.
    EXPECT_EQ (0u, other->Release());
    EXPECT_EQ (before, effectReferences());
}

TEST_F (EffectGUI, WithoutAnEffectInterfaceNothingIsAnnounced)
{
    BareHost bare;
    // Initialize still succeeds when the host offers no effect interface, but then there is
    // nothing to announce on attach.
    ASSERT_EQ (AAX_SUCCESS, gui->Initialize (&bare));
    EXPECT_EQ (nullptr, gui->GetEffectParameters());
    gui->SetViewContainer (&view);
    EXPECT_TRUE (gui->updated.empty());
}

TEST_F (EffectGUI, FixedAnswersAndInterfaceIDs)
{
    AAX_Point size { 1.0f, 2.0f };
    AAX_CString label;
    EXPECT_EQ (AAX_SUCCESS, gui->GetViewSize (&size));
    EXPECT_EQ (AAX_ERROR_NULL_OBJECT, gui->GetCustomLabel (0, &label));
    EXPECT_EQ (AAX_SUCCESS, gui->SetControlHighlightInfo ("ZBQX_000000", 1, AAX_eHighlightColor_Red));
    EXPECT_EQ (AAX_SUCCESS, gui->Reserved3());
    EXPECT_EQ (AAX_SUCCESS, gui->Reserved6());
    EXPECT_EQ (AAX_SUCCESS, gui->Reserved7());
    // Qualified to reach the base's ParameterUpdated instead of TestGUI's recording override.
    EXPECT_EQ (AAX_SUCCESS, gui->AAX_CEffectGUI::ParameterUpdated ("ZBQX_000000"));

    void* out = nullptr;
    EXPECT_EQ (ACF_OK, gui->QueryInterface (IID_IAAXEffectGUIV1, &out));
    EXPECT_EQ (static_cast<AAX_IACFEffectGUI*> (gui), out);
    // QueryInterface added a reference to the fixture's one, so this Release leaves one.
    EXPECT_EQ (1u, gui->Release());

    // Nowhere to put the interface: refused, and no reference is taken.
    EXPECT_EQ (ACF_E_POINTER, gui->QueryInterface (IID_IAAXEffectGUIV1, nullptr));
    // The AddRef and Release pair returning one shows that the refused query took no reference.
    gui->AddRef();
    EXPECT_EQ (1u, gui->Release());

    for (const acfIID& iid : { IID_IAAXEffectParametersV1, IID_IAAXEffectParametersV4 })
    {
        // out is preset to a non-null address so that clearing it on refusal is visible.
        out = &out;
        EXPECT_EQ (ACF_E_NOINTERFACE, gui->QueryInterface (iid, &out));
        EXPECT_EQ (nullptr, out);
    }
}
