#pragma once

#include "AAX.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class AAX_IAutomationDelegate;
class AAX_IParameter;

// The effect's registry of host parameters, in the order they were added: the
// order that index-based host calls and the controls chunk follow.
class AAX_CParameterManager
{
public:
    AAX_CParameterManager();
    ~AAX_CParameterManager();

    AAX_CParameterManager (const AAX_CParameterManager&) = delete;
    AAX_CParameterManager& operator= (const AAX_CParameterManager&) = delete;

    // The delegate that every parameter added from now on registers with.
    void Initialize (AAX_IAutomationDelegate* iAutomationDelegate);

    // Takes ownership; a null parameter or an already registered identifier is ignored.
    void AddParameter (AAX_IParameter* iParameter);
    void RemoveAllParameters();

    int32_t NumParameters() const;
    AAX_IParameter* GetParameter (int32_t iIndex);
    const AAX_IParameter* GetParameter (int32_t iIndex) const;
    AAX_IParameter* GetParameterByID (AAX_CParamID iIdentifier);
    const AAX_IParameter* GetParameterByID (AAX_CParamID iIdentifier) const;

private:
    AAX_IAutomationDelegate* mAutomationDelegate = nullptr;
    std::vector<std::unique_ptr<AAX_IParameter>> mParameters;
    std::map<std::string, AAX_IParameter*, std::less<>> mParametersByID;
};
