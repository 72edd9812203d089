// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <thread>

using FcConfig = struct _FcConfig;

namespace kelvaro {

// Draws a font whose configuration turns its hinting off unhinted, as the desktop's other
// programs do. Qt reads only the hint style, which such a font keeps at its default: it
// would be hinted lightly, and FreeType's automatic hinter studies some two hundred glyphs
// of a Chinese font before it draws the first (the lunar date), touching megabytes of it.
// Adds a rule to `config`; false when fontconfig refused it.
bool honourHintingOff(FcConfig* config);

// Prepares the font configuration for the window's first text. Reading it takes several
// milliseconds, which a thread of its own spends while the start is busy elsewhere (the
// display connection); the rules of honourHintingOff are added once it is read.
class FontSetup {
public:
    // Starts reading the configuration. Returns at once.
    FontSetup();
    FontSetup(const FontSetup&) = delete;
    FontSetup& operator=(const FontSetup&) = delete;
    ~FontSetup();

    // Waits for the reading and adds the rules. Call it on the thread that draws, before
    // the first text; nothing else may use fontconfig meanwhile. Only the first call works.
    void finish();

private:
    std::thread reading_;
    bool finished_ = false;
};

} // namespace kelvaro
