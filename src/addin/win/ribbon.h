// The add-in's ribbon: a group "Vantrel" on the Home tab with one large button, which does
// what the toolbar's button does, and the button's picture.
#pragma once

#include <string>

#include "platform/win/windows_lean.h"
// After windows.h, which it needs.
#include <oaidl.h>

namespace addin::win {

// The customUI the host asks for (IRibbonExtensibility::GetCustomUI), for every kind of
// window: the 2006 schema, which Word 2007 and every later Word read.
std::wstring RibbonXml();

// The button's picture, 32 by 32 with its own transparency, as the host's loadImage callback
// returns it (an IPictureDisp, one reference for the caller); null when it cannot be made.
IDispatch* RibbonPicture();

}  // namespace addin::win
