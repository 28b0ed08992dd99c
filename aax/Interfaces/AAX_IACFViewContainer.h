// The host's window for an effect's view, versions 1 and 2.
#pragma once

#include "AAX.h"
#include "IACFUnknown.h"

// GetType and GetPtr return their values directly instead of an AAX_Result. The native handle from
// GetPtr can only be read according to the type that GetType reports. SetViewSize takes its size
// by non-const reference.
class AAX_IACFViewContainer : public IACFUnknown
{
public:
    // 1: an AAX_EViewContainer_Type
    virtual int32_t GetType() = 0;
    // 2: the native handle
    virtual void* GetPtr() = 0;
    // 3
    virtual AAX_Result GetModifiers (uint32_t* outModifiers) = 0;
    // 4
    virtual AAX_Result SetViewSize (AAX_Point& inSize) = 0;
    // 5
    virtual AAX_Result HandleParameterMouseDown (AAX_CParamID inParamID, uint32_t inModifiers) = 0;
    // 6
    virtual AAX_Result HandleParameterMouseDrag (AAX_CParamID inParamID, uint32_t inModifiers) = 0;
    // 7
    virtual AAX_Result HandleParameterMouseUp (AAX_CParamID inParamID, uint32_t inModifiers) = 0;

protected:
    ~AAX_IACFViewContainer() = default;
};

// Each multiple-parameter handler takes an array of inNumOfParams IDs, with one set of modifier
// flags for them all.
class AAX_IACFViewContainer_V2 : public AAX_IACFViewContainer
{
public:
    // 8
    virtual AAX_Result HandleMultipleParametersMouseDown (const AAX_CParamID* inParamIDs, uint32_t inNumOfParams,
                                                          uint32_t inModifiers) = 0;
    // 9
    virtual AAX_Result HandleMultipleParametersMouseDrag (const AAX_CParamID* inParamIDs, uint32_t inNumOfParams,
                                                          uint32_t inModifiers) = 0;
    // 10
    virtual AAX_Result HandleMultipleParametersMouseUp (const AAX_CParamID* inParamIDs, uint32_t inNumOfParams,
                                                        uint32_t inModifiers) = 0;

protected:
    ~AAX_IACFViewContainer_V2() = default;
};
