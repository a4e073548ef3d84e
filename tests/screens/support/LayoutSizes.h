#pragma once

#include "platform/graphics/Geometry.h"

// The window sizes the editor's layouts are checked at, in points: from the smallest window the
// app allows to a 4K screen at one pixel a point (the pad layouts), and the screens of phones,
// held sideways as the phone layouts are made for.
namespace LayoutSizes {

inline Platform::Size const desktop[] = {{480, 320},  {480, 800},   {800, 600},   {1024, 440},
                                         {1024, 573}, {1024, 768},  {768, 1024},  {1280, 1024},
                                         {1366, 1024}, {1920, 1080}, {2560, 1440}, {3840, 2160}};
inline Platform::Size const phone[] = {{568, 320}, {667, 375}, {736, 414}, {896, 414}};

} // namespace LayoutSizes
