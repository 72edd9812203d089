// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <string_view>

namespace kelvaro {

// The first characters of a UTF-8 text on one line, cut on a character boundary and ended
// with "…" when there is more; line breaks become spaces. A list row or a one-line field
// never lays out a text of megabytes, which would freeze the page.
QString textPreview(std::string_view utf8, int maxCharacters);

// Whether the UTF-8 text has more than maxCharacters characters, without converting it.
bool hasMoreCharactersThan(std::string_view utf8, int maxCharacters);

} // namespace kelvaro
