#pragma once

#include "TovrikLookAndFeel.h"

namespace Tovrik::Zemplar::Menu
{
// The preset popup's own look-and-feel object; it draws exactly as the base does.
class LookAndFeel : public Tovrik::LookAndFeel
{
};
} // namespace Tovrik::Zemplar::Menu
