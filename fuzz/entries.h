// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// One entry per parser of user files. The libFuzzer targets call them with generated
// inputs; the regression test calls them with every input that once found a fault. An
// entry returns normally for any input the program would report as an error, and aborts
// when an invariant breaks (a crash, a round trip that changes a document).
namespace kelvaro::fuzz {

using Entry = int (*)(const std::uint8_t* data, std::size_t size);

int lineFile(const std::uint8_t* data, std::size_t size);
int placesDocument(const std::uint8_t* data, std::size_t size);
int anniversaries(const std::uint8_t* data, std::size_t size);
int dayLog(const std::uint8_t* data, std::size_t size);
int settingsTexts(const std::uint8_t* data, std::size_t size);
int sayings(const std::uint8_t* data, std::size_t size);
int jobsDocument(const std::uint8_t* data, std::size_t size);
int diaryPage(const std::uint8_t* data, std::size_t size);
int icalendar(const std::uint8_t* data, std::size_t size);
// A calendar server's multistatus answer and the hrefs in it.
int multistatus(const std::uint8_t* data, std::size_t size);

// The entry of a target by its name (the folder of its saved inputs); null when unknown.
Entry entryNamed(std::string_view name);

} // namespace kelvaro::fuzz
