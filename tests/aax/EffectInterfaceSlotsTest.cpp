// The host calls the effect and GUI interfaces by position in their virtual tables, so
// the order of operations is a binary contract. Under the Itanium C++ ABI (GCC and
// Clang here) a pointer to a virtual member function holds 1 + the byte offset of its
// slot, which lets the test read each operation's position.

#include "AAX_IACFEffectGUI.h"
#include "AAX_IACFEffectParameters.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace
{
// Mirrors the two-word layout of a member function pointer: the code word, then the adjustment
// added to this before the call.
struct MemberFunctionPointer
{
    uintptr_t pointerOrOffset;
    ptrdiff_t thisAdjustment;
};

// With 8-byte pointers, the first operation after QueryInterface, AddRef and Release sits at byte
// offset 24 and is stored as 25; (25 - 1) / 8 - 2 gives 1.
template <typename Function>
long slotOf (Function function)
{
    // Fails to compile if the member pointer is not two words wide, as under an ABI that lays
    // these pointers out differently.
    static_assert (sizeof (Function) == sizeof (MemberFunctionPointer), "expects the Itanium member pointer layout");
    MemberFunctionPointer representation;
    // memcpy reads the raw bytes, since the language offers no conversion from a member function
    // pointer to integers.
    std::memcpy (&representation, &function, sizeof (representation));
    // A low bit of zero would mean a plain function address, which holds no slot.
    EXPECT_EQ (1u, representation.pointerOrOffset & 1u) << "not a virtual operation";
    // A nonzero adjustment would mean the function is reached through a secondary base, whose
    // table the offset would count from instead.
    EXPECT_EQ (0, representation.thisAdjustment);
    // Operation k of the interface follows QueryInterface, AddRef and Release.
    return static_cast<long> ((representation.pointerOrOffset - 1) / sizeof (void*)) - 2;
}
} // namespace

// Each pair is the position the host expects and the position the compiler gave. Reserved entries
// hold their places so that later operations keep theirs.
TEST (EffectInterfaceSlots, EffectParametersOperationsStandInTheHostsOrder)
{
    using I = AAX_IACFEffectParameters_V4;

    const std::pair<long, long> slots[] = {
        { 1, slotOf (&I::Initialize) },
        { 2, slotOf (&I::Uninitialize) },
        { 3, slotOf (&I::NotificationReceived) },
        { 4, slotOf (&I::GetNumberOfParameters) },
        { 5, slotOf (&I::GetMasterBypassParameter) },
        { 6, slotOf (&I::GetParameterIsAutomatable) },
        { 7, slotOf (&I::GetParameterNumberOfSteps) },
        { 8, slotOf (&I::GetParameterName) },
        { 9, slotOf (&I::GetParameterNameOfLength) },
        { 10, slotOf (&I::GetParameterDefaultNormalizedValue) },
        { 11, slotOf (&I::SetParameterDefaultNormalizedValue) },
        { 12, slotOf (&I::GetParameterType) },
        { 13, slotOf (&I::GetParameterOrientation) },
        { 14, slotOf (&I::GetParameter) },
        { 15, slotOf (&I::GetParameterIndex) },
        { 16, slotOf (&I::GetParameterIDFromIndex) },
        { 17, slotOf (&I::GetParameterValueInfo) },
        { 18, slotOf (&I::GetParameterValueFromString) },
        { 19, slotOf (&I::GetParameterStringFromValue) },
        { 20, slotOf (&I::GetParameterValueString) },
        { 21, slotOf (&I::GetParameterNormalizedValue) },
        { 22, slotOf (&I::SetParameterNormalizedValue) },
        { 23, slotOf (&I::SetParameterNormalizedRelative) },
        { 24, slotOf (&I::TouchParameter) },
        { 25, slotOf (&I::ReleaseParameter) },
        { 26, slotOf (&I::Reserved26) },
        { 27, slotOf (&I::UpdateParameterNormalizedValue) },
        { 28, slotOf (&I::UpdateParameterNormalizedRelative) },
        { 29, slotOf (&I::GenerateCoefficients) },
        { 30, slotOf (&I::ResetFieldData) },
        { 31, slotOf (&I::GetNumberOfChunks) },
        { 32, slotOf (&I::GetChunkIDFromIndex) },
        { 33, slotOf (&I::GetChunkSize) },
        { 34, slotOf (&I::GetChunk) },
        { 35, slotOf (&I::SetChunk) },
        { 36, slotOf (&I::CompareActiveChunk) },
        { 37, slotOf (&I::GetNumberOfChanges) },
        { 38, slotOf (&I::Reserved38) },
        { 39, slotOf (&I::GetCurveData) },
        { 40, slotOf (&I::GetCustomData) },
        { 41, slotOf (&I::Reserved41) },
        { 42, slotOf (&I::Reserved42) },
        { 43, slotOf (&I::Reserved43) },
        { 44, slotOf (&I::Reserved44) },
        { 45, slotOf (&I::Reserved45) },
        { 46, slotOf (&I::GetCurveDataMeterIds) },
        { 47, slotOf (&I::GetCurveDataDisplayRange) },
        { 48, slotOf (&I::UpdatePageTable) },
    };

    // Each mismatch is reported separately, so one moved declaration shows every slot it shifts.
    for (const auto& slot : slots)
        EXPECT_EQ (slot.first, slot.second);
}

// The GUI interface is checked the same way, against its own ten positions.
TEST (EffectInterfaceSlots, GUIOperationsStandInTheHostsOrder)
{
    using I = AAX_IACFEffectGUI;

    const std::pair<long, long> slots[] = {
        { 1, slotOf (&I::Initialize) },
        { 2, slotOf (&I::Uninitialize) },
        { 3, slotOf (&I::Reserved3) },
        { 4, slotOf (&I::SetViewContainer) },
        { 5, slotOf (&I::GetViewSize) },
        { 6, slotOf (&I::Reserved6) },
        { 7, slotOf (&I::Reserved7) },
        { 8, slotOf (&I::ParameterUpdated) },
        { 9, slotOf (&I::GetCustomLabel) },
        { 10, slotOf (&I::SetControlHighlightInfo) },
    };

    for (const auto& slot : slots)
        EXPECT_EQ (slot.first, slot.second);
}
