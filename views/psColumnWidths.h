#pragma once

class wxWindow;

// The column sets declare their widths in pixels as they fitted the Windows
// system font they were chosen for, 8 points at 96 dots an inch ("MS Shell
// Dlg", Tahoma). The pages scale them by how much wider the same text is in
// the default GUI font here, so that what fitted there fits here and the
// columns keep their proportions.
//
// The measure is the ten digits "0123456789": 60 pixels in both of those
// fonts (each digit 6 pixels wide), and digits are what most columns hold.

// The factor for a window's screen: the digits' width in the default GUI
// font over 60 pixels.
double psColumnWidthScale(const wxWindow& window);

// A declared width scaled by that factor, rounded to a pixel.
int psScaledColumnWidth(int declared, double scale);
