#pragma once

// The product's display name, used in window titles and on the start page.
#define VELLOX_DISPLAY_NAME "Vellox"
// The program's version text, shown by --version and on the start page.
#define VELLOX_VERSION_TEXT "8.11"
