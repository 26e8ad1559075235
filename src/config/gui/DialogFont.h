#pragma once
#include <wx/font.h>

// The one fixed-pitch font of the program's dialogs, at the desktop's normal size (the paper
// list of the Printing Setup dialog shows its aligned size columns in it). Created on first use;
// needs the GUI toolkit to be running.
const wxFont& DialogFont();
