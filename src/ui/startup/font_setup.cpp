// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/startup/font_setup.h"

#include <fontconfig/fontconfig.h>
#include <system_error>

namespace kelvaro {

namespace {

// Matched against the font itself, after the rules of the system and of the font's own
// package have set its hinting.
constexpr char hintingOffRule[] = R"(<?xml version="1.0"?>
<fontconfig>
  <match target="font">
    <test name="hinting"><bool>false</bool></test>
    <edit name="hintstyle" mode="assign"><const>hintnone</const></edit>
  </match>
</fontconfig>
)";

} // namespace

bool honourHintingOff(FcConfig* config) {
    return FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(hintingOffRule),
                                          FcFalse) == FcTrue;
}

FontSetup::FontSetup() {
    try {
        // Fontconfig makes its configuration once, whichever thread asks first.
        reading_ = std::thread([] { FcInit(); });
    } catch (const std::system_error&) {
        // No thread to be had: finish() reads the configuration itself.
    }
}

FontSetup::~FontSetup() {
    // Only when finish() was never called: the thread is waited for, not left to read while
    // the program ends.
    if (reading_.joinable())
        reading_.join();
}

void FontSetup::finish() {
    if (finished_)
        return;
    finished_ = true;
    if (reading_.joinable())
        reading_.join();
    // A configuration that cannot be read leaves Qt to its own fallback fonts; the rule is a
    // refinement, and a refusal of it changes nothing else.
    if (FcInit() == FcTrue)
        honourHintingOff(FcConfigGetCurrent());
}

} // namespace kelvaro
