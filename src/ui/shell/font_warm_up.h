#pragma once

namespace kelvaro {

// Loads the font configuration on a thread of its own. The window's first text needs it,
// and reading it takes several milliseconds that the start until then spends elsewhere (the
// display connection, the window's widgets); Qt then finds it loaded. Returns at once.
void warmUpFontConfiguration();

} // namespace kelvaro
