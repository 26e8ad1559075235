#pragma once

// The paper size of the locale's LC_PAPER category (from the environment: LC_ALL, LC_PAPER,
// LANG) in whole millimetres: 210 x 297 (A4) in the C locale, 216 x 279 (Letter) in en_US.
// false when the locale does not say.
bool LocalePaperSize(double& widthMm, double& heightMm);
