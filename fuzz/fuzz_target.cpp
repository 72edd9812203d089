// SPDX-License-Identifier: GPL-3.0-or-later
// One libFuzzer target; KELVARO_FUZZ_ENTRY names the entry it drives.
#include "entries.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return kelvaro::fuzz::KELVARO_FUZZ_ENTRY(data, size);
}
