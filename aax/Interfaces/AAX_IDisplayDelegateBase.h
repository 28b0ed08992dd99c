// Root of the display delegates, which convert between real values and text.
#pragma once

class AAX_IDisplayDelegateBase
{
public:
    virtual ~AAX_IDisplayDelegateBase() = default;
};
