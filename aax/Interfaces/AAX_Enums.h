// Enumerations shared by the host layer and the host. Four-character codes are written in
// hexadecimal, most significant character first.
#pragma once

#include "AAX.h"

// The trailing comments show the packing. The first argument lands in the upper 16 bits, with -1
// as 0xFFFF and -100 as 0xFF9C, and the second in the lower 16 bits.
enum AAX_EStemFormat : int32_t
{
    // The second argument matches the channel count the name implies. For example, mono is 1,
    // stereo 2, 5.1 is 6 and third-order ambisonics is 16.
    AAX_eStemFormat_Mono = AAX_STEM_FORMAT (0, 1),
    AAX_eStemFormat_Stereo = AAX_STEM_FORMAT (1, 2),
    AAX_eStemFormat_LCR = AAX_STEM_FORMAT (2, 3),
    AAX_eStemFormat_LCRS = AAX_STEM_FORMAT (3, 4),
    AAX_eStemFormat_Quad = AAX_STEM_FORMAT (4, 4),
    AAX_eStemFormat_5_0 = AAX_STEM_FORMAT (5, 5),
    AAX_eStemFormat_5_1 = AAX_STEM_FORMAT (6, 6),
    AAX_eStemFormat_6_0 = AAX_STEM_FORMAT (7, 6),
    AAX_eStemFormat_6_1 = AAX_STEM_FORMAT (8, 7),
    AAX_eStemFormat_7_0_SDDS = AAX_STEM_FORMAT (9, 7),
    AAX_eStemFormat_7_1_SDDS = AAX_STEM_FORMAT (10, 8),
    AAX_eStemFormat_7_0_DTS = AAX_STEM_FORMAT (11, 7),
    AAX_eStemFormat_7_1_DTS = AAX_STEM_FORMAT (12, 8),
    AAX_eStemFormat_7_0_2 = AAX_STEM_FORMAT (13, 9),
    AAX_eStemFormat_7_1_2 = AAX_STEM_FORMAT (14, 10),
    AAX_eStemFormat_Ambi_1_ACN = AAX_STEM_FORMAT (15, 4),
    AAX_eStemFormat_Ambi_2_ACN = AAX_STEM_FORMAT (16, 9),
    AAX_eStemFormat_Ambi_3_ACN = AAX_STEM_FORMAT (17, 16),
    // Reserved entries take indexes 18 to 20 with a count of 0.
    AAX_eStemFormat_Reserved_1 = AAX_STEM_FORMAT (18, 0),
    AAX_eStemFormat_Reserved_2 = AAX_STEM_FORMAT (19, 0),
    AAX_eStemFormat_Reserved_3 = AAX_STEM_FORMAT (20, 0),
    // The number of indexes in use, 0 through 20. It is a plain count, not a packed format.
    AAX_eStemFormatNum = 21,
    // Negative indexes lie outside the 0 to 20 range, so None and Any cannot collide with a real
    // format.
    AAX_eStemFormat_None = AAX_STEM_FORMAT (-1, 0),   // 0xFFFF0000
    AAX_eStemFormat_Any = AAX_STEM_FORMAT (-100, 0),  // 0xFF9C0000
    // The largest int32 value, which no packed format above reaches.
    AAX_eStemFormat_INT32_MAX = 0x7FFFFFFF
};

// Index of the last stem format that a host without a description-host interface knows.
constexpr uint16_t kAAX_LastStemFormatIndexOfOlderHosts = 12;

// The values are not contiguous. The gaps, such as 12 and 16 to 35, hold no property here.
enum AAX_EProperty : int32_t
{
    AAX_eProperty_NoID = 0,
    AAX_eProperty_ManufacturerID = 10,
    AAX_eProperty_ProductID = 11,
    AAX_eProperty_PlugInID_Native = 13,
    AAX_eProperty_PlugInID_AudioSuite = 14,
    AAX_eProperty_PlugInID_TI = 15,
    AAX_eProperty_NativeProcessProc = 36,
    AAX_eProperty_NativeInstanceInitProc = 37,
    AAX_eProperty_NativeBackgroundProc = 38,
    AAX_eProperty_TIDLLFileName = 39,
    AAX_eProperty_TIProcessProc = 40,
    AAX_eProperty_TIInstanceInitProc = 41,
    AAX_eProperty_TIBackgroundProc = 42,
    // Stem format properties take AAX_EStemFormat values.
    AAX_eProperty_InputStemFormat = 51,
    AAX_eProperty_OutputStemFormat = 52,
    AAX_eProperty_NativeAudioBufferLength = 54,
    // The 100 to 106 block are constraint and capability flags; the 200 block covers meters.
    AAX_eProperty_CanBypass = 100,
    AAX_eProperty_Constraint_AlwaysProcess = 101,
    AAX_eProperty_Constraint_MultiMonoSupport = 102,
    AAX_eProperty_Constraint_DoNotApplyDefaultSettings = 103,
    AAX_eProperty_SupportsSaveRestore = 104,
    AAX_eProperty_SupportsSideChainInput = 105,
    AAX_eProperty_ObservesTransportState = 106,
    AAX_eProperty_Meter_Type = 200,
    AAX_eProperty_Meter_Orientation = 201,

    // Properties that a duplicated property map carries over, both ends included.
    AAX_eProperty_MinProp = 10,
    // Lies past the highest listed property, 201, so every entry from ManufacturerID upward falls
    // within the carried range.
    AAX_eProperty_MaxProp = 401
};

// InitializeNumberOfSteps in AAX_CParameter picks 2 steps for Discrete and 128 for Continuous.
enum AAX_EParameterType : int32_t
{
    AAX_eParameterType_Discrete = 0,
    AAX_eParameterType_Continuous = 1
};

// Orientation is a word of flags; 0 is the default orientation.
typedef int32_t AAX_EParameterOrientation;

// These bits are combined with OR into an AAX_EParameterOrientation word. All the names with 0
// describe the default and add nothing to a combination.
enum AAX_EParameterOrientationBits : int32_t
{
    AAX_eParameterOrientation_Default = 0,
    AAX_eParameterOrientation_BottomMinTopMax = 0,
    AAX_eParameterOrientation_LeftMinRightMax = 0,
    AAX_eParameterOrientation_RotarySingleDotMode = 0,
    AAX_eParameterOrientation_RotaryLeftMinRightMax = 0,
    // Each nonzero value is a separate bit: 1, 2, 4, 8 and 16.
    AAX_eParameterOrientation_RightMinLeftMax = 1,
    AAX_eParameterOrientation_TopMinBottomMax = 2,
    AAX_eParameterOrientation_RotaryBoostCutMode = 4,
    AAX_eParameterOrientation_RotaryWrapMode = 8,
    AAX_eParameterOrientation_RotaryRightMinLeftMax = 16
};

// Taken as the value of AAX_eProperty_Meter_Type.
enum AAX_EMeterType : int32_t
{
    AAX_eMeterType_Input = 0,
    AAX_eMeterType_Output = 1,
    AAX_eMeterType_CLGain = 2,
    AAX_eMeterType_EGGain = 3,
    AAX_eMeterType_Analysis = 4,
    AAX_eMeterType_Other = 5
};

// Taken as the value of AAX_eProperty_Meter_Orientation.
enum AAX_EMeterOrientation : int32_t
{
    AAX_eMeterOrientation_BottomLeft = 0,
    AAX_eMeterOrientation_TopRight = 1
};

enum AAX_EHighlightColor : int32_t
{
    AAX_eHighlightColor_Red = 0,
    AAX_eHighlightColor_Blue = 1,
    AAX_eHighlightColor_Green = 2,
    AAX_eHighlightColor_Yellow = 3,
    // A count of the colors before it, not a color.
    AAX_eHighlightColor_Num = 4
};

// Single-bit flags that combine with OR. None is the empty set.
enum AAX_EModifiers : uint32_t
{
    AAX_eModifiers_None = 0,
    AAX_eModifiers_Shift = 1u << 0,
    AAX_eModifiers_Control = 1u << 1,
    AAX_eModifiers_Option = 1u << 2,
    // Alt shares the Option bit, so a test for one also matches the other.
    AAX_eModifiers_Alt = AAX_eModifiers_Option,
    AAX_eModifiers_Command = 1u << 3,
    AAX_eModifiers_SecondaryButton = 1u << 4
};

// Each value is four ASCII characters packed most significant first, as the comments show. For
// example, 0x41 is 'A'.
enum AAX_ENotificationEvent : AAX_CTypeID
{
    AAX_eNotificationEvent_EnteringOfflineMode = 0x41454f66,         // 'AEOf'
    AAX_eNotificationEvent_ExitingOfflineMode = 0x41584f66,          // 'AXOf'
    AAX_eNotificationEvent_ASProcessingState = 0x41535073,           // 'ASPs'
    AAX_eNotificationEvent_ASPreviewState = 0x41535076,              // 'ASPv'
    AAX_eNotificationEvent_TrackNameChanged = 0x41544e63,            // 'ATNc'
    AAX_eNotificationEvent_SideChainBeingConnected = 0x41534363,     // 'ASCc'
    AAX_eNotificationEvent_SideChainBeingDisconnected = 0x41534364,  // 'ASCd'
    AAX_eNotificationEvent_TransportStateChanged = 0x41545363        // 'ATSc'
};

enum AAX_EProcessingState : int32_t
{
    AAX_eProcessingState_StartPass = 0,
    AAX_eProcessingState_EndPass = 1,
    AAX_eProcessingState_BeginPassGroup = 2,
    AAX_eProcessingState_EndPassGroup = 3
};

// None is 0, unlike the other entries, which are four-character codes.
enum AAX_ECurveType : AAX_CTypeID
{
    AAX_eCurveType_None = 0,
    AAX_eCurveType_EQ = 0x41586571,         // 'AXeq'
    AAX_eCurveType_Dynamics = 0x41586479,   // 'AXdy'
    AAX_eCurveType_Reduction = 0x41587264   // 'AXrd'
};

enum AAX_EResourceType : int32_t
{
    AAX_eResourceType_None = 0,
    AAX_eResourceType_PageTable = 1,
    AAX_eResourceType_PageTableDir = 2
};

enum AAX_EMIDINodeType : int32_t
{
    AAX_eMIDINodeType_LocalInput = 0,
    AAX_eMIDINodeType_LocalOutput = 1,
    AAX_eMIDINodeType_Global = 2,
    AAX_eMIDINodeType_Transport = 3
};

// Uninitialized is 0, so a zero-filled field reads as not yet set.
enum AAX_ESupportLevel : int32_t
{
    AAX_eSupportLevel_Uninitialized = 0,
    AAX_eSupportLevel_Unsupported = 1,
    AAX_eSupportLevel_Supported = 2,
    AAX_eSupportLevel_Disabled = 3,
    AAX_eSupportLevel_ByProperty = 4
};

enum AAX_EViewContainer_Type : int32_t
{
    // NULL is 0, so a zero-filled field names no container.
    AAX_eViewContainer_Type_NULL = 0,
    AAX_eViewContainer_Type_NSView = 1,
    AAX_eViewContainer_Type_UIView = 2,
    AAX_eViewContainer_Type_HWND = 3
};

enum AAX_EUpdateSource : int32_t
{
    AAX_eUpdateSource_Unspecified = 0,
    AAX_eUpdateSource_Parameter = 1,
    AAX_eUpdateSource_Chunk = 2,
    AAX_eUpdateSource_Delay = 3
};

// Each value n stands for a length of 1 << n samples. For example, 7 gives 128 and the top value,
// 10, gives 1024.
enum AAX_EAudioBufferLength : int32_t
{
    // -1 lies outside the shift range and marks a length that has not been set.
    AAX_eAudioBufferLength_Undefined = -1,
    AAX_eAudioBufferLength_1 = 0,
    AAX_eAudioBufferLength_2 = 1,
    AAX_eAudioBufferLength_4 = 2,
    AAX_eAudioBufferLength_8 = 3,
    AAX_eAudioBufferLength_16 = 4,
    AAX_eAudioBufferLength_32 = 5,
    AAX_eAudioBufferLength_64 = 6,
    AAX_eAudioBufferLength_128 = 7,
    AAX_eAudioBufferLength_256 = 8,
    AAX_eAudioBufferLength_512 = 9,
    AAX_eAudioBufferLength_1024 = 10,
    // Max is an alias of the 1024 entry, not a further length.
    AAX_eAudioBufferLength_Max = AAX_eAudioBufferLength_1024
};

enum AAX_EFrameRate : int32_t
{
    // Undeclared is 0; the named rates start at 1.
    AAX_eFrameRate_Undeclared = 0,
    AAX_eFrameRate_24Frame = 1,
    AAX_eFrameRate_25Frame = 2,
    AAX_eFrameRate_2997NonDrop = 3,
    AAX_eFrameRate_2997DropFrame = 4,
    AAX_eFrameRate_30NonDrop = 5,
    AAX_eFrameRate_30DropFrame = 6,
    AAX_eFrameRate_23976 = 7,
    AAX_eFrameRate_47952 = 8,
    AAX_eFrameRate_48Frame = 9,
    AAX_eFrameRate_50Frame = 10,
    AAX_eFrameRate_5994NonDrop = 11,
    AAX_eFrameRate_5994DropFrame = 12,
    AAX_eFrameRate_60NonDrop = 13,
    AAX_eFrameRate_60DropFrame = 14,
    AAX_eFrameRate_100Frame = 15,
    AAX_eFrameRate_11988NonDrop = 16,
    AAX_eFrameRate_11988DropFrame = 17,
    AAX_eFrameRate_120NonDrop = 18,
    AAX_eFrameRate_120DropFrame = 19
};

enum AAX_EFeetFramesRate : int32_t
{
    AAX_eFeetFramesRate_23976 = 0,
    AAX_eFeetFramesRate_24 = 1,
    AAX_eFeetFramesRate_25 = 2
};

enum AAX_EDataInPortType : int32_t
{
    AAX_eDataInPortType_Unbuffered = 0,
    AAX_eDataInPortType_Buffered = 1,
    AAX_eDataInPortType_Incremental = 2
};

enum AAX_ETextEncoding : int32_t
{
    // UTF-8 is the only encoding listed.
    AAX_eTextEncoding_UTF8 = 0
};

// Values 0 to 2 cover adding, removing and resetting an instance.
enum AAX_EComponentInstanceInitAction : int32_t
{
    AAX_eComponentInstanceInitAction_AddingNewInstance = 0,
    AAX_eComponentInstanceInitAction_RemovingInstance = 1,
    AAX_eComponentInstanceInitAction_ResetInstance = 2
};
