// <windows.h> for files that also see host/: its RGB macro would swallow host::RGB.
#pragma once

#include <windows.h>

#undef RGB
