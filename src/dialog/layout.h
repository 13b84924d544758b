// Where the conversion dialog's controls stand, in twips (1/1440 inch), as every front end
// draws them: left and top inside the control's container, then width and height.
#pragma once

#include <array>

#include "dialog/frmaddin.h"

namespace dialog {

struct TwipsRect {
  int left, top, width, height;
};

namespace layout {

inline constexpr const char* kCaption = "Vantrel格式转换";
inline constexpr int kClientWidth = 6930;
inline constexpr int kClientHeight = 5790;

inline constexpr const char* kOKCaption = "确定(&O)";
inline constexpr TwipsRect kOKButton = {5250, 315, 1455, 435};
inline constexpr const char* kCancelCaption = "取消(&C)";
inline constexpr TwipsRect kCancelButton = {5265, 840, 1455, 435};

inline constexpr const char* kFrameCaption = "转换类型选择";
inline constexpr TwipsRect kFrame1 = {210, 210, 4800, 3450};

// Inside the frame.
inline constexpr std::array<const char*, 2> kSelectCaptions = {"全选(&A)", "反选(&F)"};
inline constexpr std::array<TwipsRect, 2> kCmdSelectAll = {
    {{3675, 420, 855, 435}, {3675, 945, 855, 435}}};

// Four leading spaces, an ASCII space after "原因", full-width comma and exclamation mark.
inline constexpr const char* kWarning =
    "    限于技术原因 部分功能不是很完美，甚至有可能出错，请备份后再转换！";
inline constexpr TwipsRect kLabel1 = {5250, 1470, 1515, 975};  // wraps; pure red

inline constexpr const char* kReady = "就绪";
inline constexpr TwipsRect kLabtip = {210, 5430, 4695, 195};

// Inside the frame, in index order; captions and defaults are in Boxes().
inline constexpr int kBoxHeight = 255;
inline constexpr std::array<TwipsRect, kBoxCount> kChkType = {{
    {240, 360, 1095, kBoxHeight},
    {2280, 360, 1215, kBoxHeight},
    {240, 720, 1215, kBoxHeight},
    {2280, 720, 1215, kBoxHeight},
    {240, 1080, 1215, kBoxHeight},
    {2280, 1080, 1215, kBoxHeight},
    {240, 1440, 1455, kBoxHeight},
    {2280, 1785, 1575, kBoxHeight},
    {240, 1800, 1215, kBoxHeight},
    {2280, 2940, 1215, kBoxHeight},
    {240, 2160, 1215, kBoxHeight},
    {2280, 2160, 1815, kBoxHeight},
    {240, 2520, 1215, kBoxHeight},
    {2280, 2520, 1215, kBoxHeight},
    {240, 2925, 1215, kBoxHeight},
    {2280, 1440, 1455, kBoxHeight},
}};

// The second group, "更多", below the first and as wide, for the extra options; inside it,
// their boxes in the first group's two columns and row pitch.
inline constexpr const char* kFrame2Caption = "更多";
inline constexpr TwipsRect kFrame2 = {210, 3765, 4800, 1455};
inline constexpr std::array<TwipsRect, kExtraCount> kExtraBox = {{
    {240, 360, 1455, kBoxHeight},
    {2280, 360, 1575, kBoxHeight},
    {240, 720, 1815, kBoxHeight},
    {2280, 720, 1215, kBoxHeight},
    {240, 1080, 1815, kBoxHeight},
    {2280, 1080, 1575, kBoxHeight},
}};

// Twips per pixel on a 96-dpi screen.
inline constexpr int kTwipsPerPixel = 15;

}  // namespace layout
}  // namespace dialog
